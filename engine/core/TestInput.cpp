// The scripted-input test aid (see TestInput.h): a parser of the item list and the per-frame
// feed into the window manager's event queue.
#include "engine/core/TestInput.h"

#include <cmath>
#include <cstdlib>

#include "engine/ui/PlatformWindowManager.h"
#include "foundation/core/TextWriter.h"

namespace
{
ZUArray<ZCTestInput> sInputs;
// Per item: the first frame since start-up once known (a keyed item's event seen); -1 before.
ZUArray<int64> sStarts;
// The last frame ZFCollectDueTestInput handed out; 0 before the first.
uint32 sLastFedFrame = 0;

void Skip(const ZChar* inReason, const ZChar* inBegin, const ZChar* inEnd)
{
  ZUString item;
  for (const ZChar* p = inBegin; p != inEnd && item.GetStringLength() < 64; ++p)
  {
    const ZChar one[2] = {*p, 0};
    item += ZUString(one);
  }
  ZFPrintf(gTextWriter, u"ZARNITH_TEST_INPUT item skipped: %ls ('%ls')", inReason, item.GetCString());
}

// A decimal below 2^31 (with an optional minus sign when inSigned); false for anything else.
bool ParseInt(const ZChar*& ioCursor, const ZChar* inEnd, bool inSigned, int64& outValue)
{
  bool negative = false;
  if (inSigned && ioCursor != inEnd && *ioCursor == u'-')
  {
    negative = true;
    ++ioCursor;
  }
  if (ioCursor == inEnd || *ioCursor < u'0' || *ioCursor > u'9')
    return false;
  int64 value = 0;
  while (ioCursor != inEnd && *ioCursor >= u'0' && *ioCursor <= u'9')
  {
    value = value * 10 + (*ioCursor - u'0');
    if (value > 0x7FFFFFFF)
      return false;
    ++ioCursor;
  }
  outValue = negative ? -value : value;
  return true;
}

bool ParseFloat(const ZChar* inBegin, const ZChar* inEnd, float& outValue)
{
  char buffer[32];
  int32 length = 0;
  for (const ZChar* p = inBegin; p != inEnd; ++p)
  {
    const bool allowed = (*p >= u'0' && *p <= u'9') || *p == u'-' || *p == u'+' || *p == u'.';
    if (!allowed || length >= 31)
      return false;
    buffer[length++] = static_cast<char>(*p);
  }
  if (length == 0)
    return false;
  buffer[length] = 0;
  char* end = nullptr;
  const double value = std::strtod(buffer, &end);
  if (end != buffer + length || !std::isfinite(value) || std::fabs(value) > 1e9)
    return false;
  outValue = static_cast<float>(value);
  return true;
}

bool ParseItem(const ZChar* inBegin, const ZChar* inEnd, ZCTestInput& outInput)
{
  const ZChar* p = inBegin;
  int64 period = 0;
  int64 code = 0;
  int64 kind = 0;
  const ZChar* keyEnd = p;
  while (keyEnd != inEnd && *keyEnd != u'+' && *keyEnd != u':')
    ++keyEnd;
  ZCTestFrameKey key;
  if (!ZFParseTestFrameKey(p, keyEnd, key) || key.mFrame > 0x7FFFFFFFu)
    return false;
  p = keyEnd;
  if (p != inEnd && *p == u'+')
  {
    ++p;
    if (!ParseInt(p, inEnd, false, period) || period == 0)
      return false;
  }
  if (p == inEnd || *p++ != u':' || !ParseInt(p, inEnd, false, code) || p == inEnd || *p++ != u':' ||
      !ParseInt(p, inEnd, true, kind) || p == inEnd || *p++ != u':')
    return false;
  float value = 0.0f;
  if (!ParseFloat(p, inEnd, value))
    return false;
  const bool analog = ZFIsAnalogTestInputCode(static_cast<int32>(code));
  // A digital event is one of the kinds the windows deliver.
  if (!analog && code != 2000 && (kind < 0 || kind > 4))
    return false;
  outInput.mFrame = key.mFrame;
  outInput.mEvent = key.mEvent;
  outInput.mOccurrence = key.mOccurrence;
  outInput.mPeriod = static_cast<uint32>(period);
  outInput.mCode = static_cast<int32>(code);
  outInput.mKind = static_cast<int32>(kind);
  outInput.mValue = value;
  return true;
}
}  // namespace

bool ZFIsAnalogTestInputCode(int32 inCode)
{
  return (inCode >= 1014 && inCode <= 1019) || inCode == 2000;
}

int32 ZFParseTestInput(const ZChar* inText, ZUArray<ZCTestInput>& outInputs)
{
  outInputs.Clear();
  int32 skipped = 0;
  const ZChar* piece = inText ? inText : u"";
  while (*piece)
  {
    const ZChar* end = piece;
    while (*end && *end != u';')
      ++end;
    if (end != piece)
    {
      ZCTestInput input;
      if (outInputs.GetLength() >= kMaxTestInputs)
      {
        Skip(u"too many items", piece, end);
        ++skipped;
      }
      else if (ParseItem(piece, end, input))
        outInputs.Append(input);
      else
      {
        Skip(u"not [E[.K]/]F[+P]:code:kind:value with E a known event", piece, end);
        ++skipped;
      }
    }
    piece = *end ? end + 1 : end;
  }
  return skipped;
}

bool ZFIsTestInputDueBetween(const ZCTestInput& inInput, int64 inAfterFrame, int64 inFrame)
{
  const int64 first = inInput.mFrame;
  if (inFrame < first || inFrame <= inAfterFrame)
    return false;
  if (first > inAfterFrame)
    return true;
  if (inInput.mPeriod == 0)
    return false;
  // The first repeat after inAfterFrame.
  const int64 period = inInput.mPeriod;
  const int64 next = first + ((inAfterFrame - first) / period + 1) * period;
  return next <= inFrame;
}

bool ZFIsTestInputDue(const ZCTestInput& inInput, uint32 inFrame)
{
  return ZFIsTestInputDueBetween(inInput, static_cast<int64>(inFrame) - 1, inFrame);
}

void ZFReadTestInputFromEnvironment()
{
  ZFClearTestInput();
  if (const char* text = std::getenv("ZARNITH_TEST_INPUT"))
  {
    const ZUString wide(text);
    ZFParseTestInput(wide.GetCString(), sInputs);
  }
  for (const ZCTestInput& input : sInputs)
  {
    sStarts.Append(input.mEvent < 0 ? static_cast<int64>(input.mFrame) : -1);
    if (input.mEvent >= 0 && !ZFIsWatchingTestEvents())
      ZFWatchTestEvents(true);
  }
}

void ZFClearTestInput()
{
  sInputs.Clear();
  sStarts.Clear();
  sLastFedFrame = 0;
}

void ZFCollectDueTestInput(uint32 inFrame, ZUArray<ZCTestInput>& outDue)
{
  outDue.Clear();
  // Frames the main loop did not feed (a threaded sector load) hand their items to this one, so
  // a scripted press is late rather than lost. A frame count that went back feeds its own frame.
  const int64 after = inFrame > sLastFedFrame ? static_cast<int64>(sLastFedFrame) : static_cast<int64>(inFrame) - 1;
  sLastFedFrame = inFrame;
  for (int32 i = 0; i < sInputs.GetLength(); ++i)
  {
    if (sStarts[i] < 0)
    {
      const int64 start = ZFResolveTestFrameKey({sInputs[i].mFrame, sInputs[i].mEvent, sInputs[i].mOccurrence});
      if (start < 0)
        continue;
      // The event may have come after the feed of the frame it names: that frame's items come
      // now rather than never.
      sStarts[i] = start > after ? start : after + 1;
    }
    ZCTestInput input = sInputs[i];
    input.mFrame = static_cast<uint32>(sStarts[i] < 0xFFFFFFFFll ? sStarts[i] : 0xFFFFFFFFll);
    if (ZFIsTestInputDueBetween(input, after, inFrame))
      outDue.Append(input);
  }
}

void ZFFeedTestInput(uint32 inFrame)
{
  if (sInputs.IsEmpty() || !gWindowManager || !gWindowManager->mMainWindow)
    return;
  ZUPlatformWindow* window = gWindowManager->mMainWindow;
  ZUArray<ZCTestInput> due;
  ZFCollectDueTestInput(inFrame, due);
  for (const ZCTestInput& input : due)
  {
    if (input.mCode == 2000)
    {
      // As the window delivers a pointer move: the position first, then code 2000 as an
      // analog event of type 2 with the value 1.
      window->SetMousePosition(input.mKind, static_cast<int32>(input.mValue));
      window->mMouseX = static_cast<float>(input.mKind);
      window->mMouseY = input.mValue;
      gWindowManager->QueueAnalogInput(window, 0, input.mCode, 2, 1.0f);
    }
    else if (input.mCode >= 2001 && input.mCode <= 2003 && (input.mKind == EIET_Press || input.mKind == EIET_Release))
      gWindowManager->QueuePointerButton(window, input.mCode, input.mKind);
    else if (ZFIsAnalogTestInputCode(input.mCode))
      gWindowManager->QueueAnalogInput(window, 0, input.mCode, input.mKind, input.mValue);
    else
      gWindowManager->QueueInput(window, 0, input.mCode, input.mKind, input.mValue);
  }
}
