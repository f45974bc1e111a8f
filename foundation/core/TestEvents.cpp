// The test lists' event keys (see TestEvents.h): the names, the key parser and the record of
// the frames each event was seen on.
#include "foundation/core/TestEvents.h"

#include <atomic>
#include <mutex>

#include "foundation/core/TextWriter.h"

namespace
{
// An event's position here is its index in sCounts, sFrames and ZCTestFrameKey::mEvent. Names use
// lower-case letters alone, because ZFLooksLikeTestEventKey accepts nothing else before the '.' or
// '/'.
const ZChar* const kEventNames[] = {u"loaded",  u"shipselect", u"spawned", u"died",
                                    u"gameend", u"menu",       u"joined",  u"left"};
constexpr int32 kEventCount = static_cast<int32>(sizeof(kEventNames) / sizeof(kEventNames[0]));

std::atomic<bool> sWatching{false};
// Stored without sLock; relaxed order is enough because the number itself is all that is passed
// between threads.
std::atomic<uint32> sFrame{0};
// Guards sCounts, sFrames and sToldUnknown, and is held for each change of sWatching.
std::mutex sLock;
// Per event: how often it was seen, and the frames of the first kMaxTestEventOccurrence times.
uint32 sCounts[kEventCount] = {};
// Slot k holds the frame of occurrence k + 1 and means something only while k is below the event's
// count.
uint32 sFrames[kEventCount][kMaxTestEventOccurrence] = {};
bool sToldUnknown = false;

bool IsDigit(ZChar inChar)
{
  return inChar >= u'0' && inChar <= u'9';
}

bool IsLetter(ZChar inChar)
{
  return inChar >= u'a' && inChar <= u'z';
}

}  // namespace

// Reads only inLength units, so inName may point into a longer text and needs no terminator.
// Comparing lengths first keeps a mere prefix such as "spawn" from matching.
int32 ZFFindTestEvent(const ZChar* inName, int32 inLength)
{
  for (int32 i = 0; i < kEventCount; ++i)
  {
    int32 length = 0;
    while (kEventNames[i][length])
      ++length;
    if (length != inLength)
      continue;
    int32 same = 0;
    while (same < length && kEventNames[i][same] == inName[same])
      ++same;
    if (same == length)
      return i;
  }
  return -1;
}

const ZChar* ZFGetTestEventName(int32 inEvent)
{
  return inEvent >= 0 && inEvent < kEventCount ? kEventNames[inEvent] : u"";
}

// For "spawned.2/30" the letters end at the '.', then "2", the '/' and "30" must use up the whole
// span. Neither the name nor the numbers' ranges are checked, so "foo.999/5" has the shape
// although ZFParseTestFrameKey refuses it.
bool ZFLooksLikeTestEventKey(const ZChar* inBegin, const ZChar* inEnd)
{
  const ZChar* p = inBegin;
  while (p != inEnd && IsLetter(*p))
    ++p;
  if (p == inBegin || p == inEnd)
    return false;
  if (*p == u'.')
  {
    const ZChar* digits = ++p;
    while (p != inEnd && IsDigit(*p))
      ++p;
    if (p == digits)
      return false;
  }
  if (p == inEnd || *p != u'/')
    return false;
  const ZChar* digits = ++p;
  while (p != inEnd && IsDigit(*p))
    ++p;
  return p != digits && p == inEnd;
}

bool ZFParseTestFrameKey(const ZChar* inBegin, const ZChar* inEnd, ZCTestFrameKey& outKey)
{
  // Filled locally so that outKey keeps its old value when any part is refused.
  ZCTestFrameKey key;
  const ZChar* slash = inBegin;
  while (slash != inEnd && *slash != u'/')
    ++slash;
  if (slash != inEnd)
  {
    const ZChar* dot = inBegin;
    while (dot != slash && *dot != u'.')
      ++dot;
    key.mEvent = ZFFindTestEvent(inBegin, static_cast<int32>(dot - inBegin));
    if (key.mEvent < 0)
      return false;
    // Without a '.', dot equals slash and the occurrence stays at its default of 1. The number is
    // parsed before its range is tested; ".0" and ".65" are both refused.
    if (dot != slash &&
        (!ZFParseTestFrameNumber(dot + 1, slash, key.mOccurrence) || key.mOccurrence < 1 ||
         key.mOccurrence > kMaxTestEventOccurrence))
      return false;
    inBegin = slash + 1;
  }
  if (!ZFParseTestFrameNumber(inBegin, inEnd, key.mFrame))
    return false;
  outKey = key;
  return true;
}

namespace
{
// The caller holds sLock. inIndex counts from 0, while the logged K counts from 1.
void LogOccurrence(int32 inEvent, uint32 inIndex)
{
  ZFPrintf(gTextWriter, u"Test event %ls.%u at frame %u", kEventNames[inEvent], inIndex + 1, sFrames[inEvent][inIndex]);
}
}  // namespace

void ZFWatchTestEvents(bool inWatch)
{
  std::lock_guard<std::mutex> lock(sLock);
  // Replays only when watching starts, so a second call with true does not log the same
  // occurrences again.
  if (inWatch && !sWatching)
    for (int32 i = 0; i < kEventCount; ++i)
      for (uint32 k = 0; k < sCounts[i] && k < kMaxTestEventOccurrence; ++k)
        LogOccurrence(i, k);
  sWatching = inWatch;
}

void ZFForgetTestEvents()
{
  std::lock_guard<std::mutex> lock(sLock);
  // The frames can stay as they are: with a count of 0 no slot is read before it is written again.
  for (int32 i = 0; i < kEventCount; ++i)
    sCounts[i] = 0;
  sToldUnknown = false;
}

bool ZFIsWatchingTestEvents()
{
  return sWatching;
}

void ZFSetTestEventFrame(uint32 inFrame)
{
  sFrame.store(inFrame, std::memory_order_relaxed);
}

void ZFNoteTestEvent(const ZChar* inName)
{
  if (!inName)
    return;
  int32 length = 0;
  while (inName[length])
    ++length;
  const int32 event = ZFFindTestEvent(inName, length);
  std::lock_guard<std::mutex> lock(sLock);
  if (event < 0)
  {
    if (!sToldUnknown && sWatching.load(std::memory_order_relaxed))
      ZFPrintf(gTextWriter, u"Test event '%ls' is none the test lists know", inName);
    sToldUnknown = true;
    return;
  }
  if (sCounts[event] < kMaxTestEventOccurrence)
  {
    sFrames[event][sCounts[event]] = sFrame.load(std::memory_order_relaxed);
    // A run's log shows where its keyed frames count from; later occurrences no key can name
    // are not logged.
    if (sWatching.load(std::memory_order_relaxed))
      LogOccurrence(event, sCounts[event]);
  }
  // Stops at the largest count; wrapping to 0 would make past occurrences look as if they had not
  // happened.
  if (sCounts[event] < 0xFFFFFFFFu)
    ++sCounts[event];
}

int64 ZFGetTestEventFrame(int32 inEvent, uint32 inOccurrence)
{
  if (inEvent < 0 || inEvent >= kEventCount || inOccurrence < 1 || inOccurrence > kMaxTestEventOccurrence)
    return -1;
  std::lock_guard<std::mutex> lock(sLock);
  return sCounts[inEvent] >= inOccurrence ? static_cast<int64>(sFrames[inEvent][inOccurrence - 1]) : -1;
}

// If the second "spawned" came at frame 400, "spawned.2/30" gives 430. A plain key has a base of
// 0.
int64 ZFResolveTestFrameKey(const ZCTestFrameKey& inKey)
{
  int64 base = 0;
  if (inKey.mEvent >= 0)
  {
    base = ZFGetTestEventFrame(inKey.mEvent, inKey.mOccurrence);
    if (base < 0)
      return -1;
  }
  const int64 frame = base + inKey.mFrame;
  // Both terms are below 2^32, so the int64 sum cannot overflow before it is capped.
  return frame > 0xFFFFFFFFll ? 0xFFFFFFFFll : frame;
}

// A decimal below 2^32 spanning exactly inBegin to inEnd.
bool ZFParseTestFrameNumber(const ZChar* inBegin, const ZChar* inEnd, uint32& outValue)
{
  if (inBegin == inEnd)
    return false;
  uint64 value = 0;
  for (const ZChar* p = inBegin; p != inEnd; ++p)
  {
    if (!IsDigit(*p))
      return false;
    value = value * 10 + static_cast<uint64>(*p - u'0');
    // Testing after every digit keeps value below 2^32 before the next multiplication, so no
    // length of input overflows the uint64. 4294967295 passes and 4294967296 does not.
    if (value > 0xFFFFFFFFull)
      return false;
  }
  outValue = static_cast<uint32>(value);
  return true;
}
