/*
 * Keeps a plugged flag and two motor speeds for each pad, plus a list of motor writes, all behind
 * one mutex. Setting the motors updates a plugged pad, appends to the list and then calls
 * CompatPadRumble; taking the writes swaps the list out, so each record is handed over once.
 */
#include "compat/CompatRumble.h"

#include "compat/CompatInput.h"

#include <mutex>

namespace
{
struct Pad
{
  bool mPlugged = false;
  uint16_t mLeftSpeed = 0;
  uint16_t mRightSpeed = 0;
};

std::mutex gRumbleLock;
Pad gPads[kCompatRumblePadCount];
std::vector<CompatRumbleWrite> gWrites;

bool IsPadIndex(int32_t inPad)
{
  return inPad >= 0 && inPad < kCompatRumblePadCount;
}
}  // namespace

void CompatRumblePlugPad(int32_t inPad, bool inPlugged)
{
  if (!IsPadIndex(inPad))
    return;
  std::lock_guard<std::mutex> lock(gRumbleLock);
  // Plugging also zeroes both speeds, even for a pad that was already plugged in.
  gPads[inPad] = Pad();
  gPads[inPad].mPlugged = inPlugged;
}

bool CompatRumbleSetMotors(int32_t inPad, uint16_t inLeftSpeed, uint16_t inRightSpeed)
{
  // Held across CompatPadRumble too, so that function must not call back into this file: the mutex
  // is not recursive.
  std::lock_guard<std::mutex> lock(gRumbleLock);
  const bool present = IsPadIndex(inPad) && gPads[inPad].mPlugged;
  if (present)
  {
    gPads[inPad].mLeftSpeed = inLeftSpeed;
    gPads[inPad].mRightSpeed = inRightSpeed;
  }
  // Records presence in gPads only; the result of CompatPadRumble changes just the return value.
  gWrites.push_back({inPad, inLeftSpeed, inRightSpeed, present});
  // A real pad in that slot runs its motors too.
  const bool real = CompatPadRumble(inPad, inLeftSpeed, inRightSpeed);
  return present || real;
}

bool CompatRumbleGetMotors(int32_t inPad, uint16_t* outLeftSpeed, uint16_t* outRightSpeed)
{
  std::lock_guard<std::mutex> lock(gRumbleLock);
  if (!IsPadIndex(inPad) || !gPads[inPad].mPlugged)
    return false;
  *outLeftSpeed = gPads[inPad].mLeftSpeed;
  *outRightSpeed = gPads[inPad].mRightSpeed;
  return true;
}

std::vector<CompatRumbleWrite> CompatRumbleTakeWrites()
{
  std::lock_guard<std::mutex> lock(gRumbleLock);
  std::vector<CompatRumbleWrite> writes;
  writes.swap(gWrites);
  return writes;
}

void CompatRumbleReset()
{
  std::lock_guard<std::mutex> lock(gRumbleLock);
  for (Pad& pad : gPads)
    pad = Pad();
  gWrites.clear();
}
