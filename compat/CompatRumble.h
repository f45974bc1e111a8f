// Host stand-in for the pads' vibration motors. No pad hardware is reached here: a pad is
// present only while a test plugs it in, and every motor write is recorded per pad, whether
// it reached a pad or not, so tests can see exactly what the force-feedback code asked for.
//
// Pads are numbered 0..3. Speeds are 0..65535 for the low-frequency (left) and the
// high-frequency (right) motor. All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <vector>

constexpr int32_t kCompatRumblePadCount = 4;

// One motor write as it was asked for; mSucceeded is false when no pad was plugged in there.
struct CompatRumbleWrite
{
  int32_t mPad;
  uint16_t mLeftSpeed;
  uint16_t mRightSpeed;
  bool mSucceeded;
};

// Plugs a pad in or pulls it out; indexes outside 0..3 are ignored.
void CompatRumblePlugPad(int32_t inPad, bool inPlugged);

// Sets both motor speeds of a pad. False (and nothing set) when the index is outside 0..3 or
// no pad is plugged in there; the write is recorded either way.
bool CompatRumbleSetMotors(int32_t inPad, uint16_t inLeftSpeed, uint16_t inRightSpeed);

// The speeds a plugged pad runs at now; false for an absent pad.
bool CompatRumbleGetMotors(int32_t inPad, uint16_t* outLeftSpeed, uint16_t* outRightSpeed);

// The writes recorded since the last call, oldest first; the record is emptied.
std::vector<CompatRumbleWrite> CompatRumbleTakeWrites();

// Unplugs every pad and forgets the recorded writes.
void CompatRumbleReset();
