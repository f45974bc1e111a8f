// A test aid beside ZARNITH_TEST_COMMANDS (MainLoop.h): scripted input for a headless run.
//
//   ZARNITH_TEST_INPUT="F[+P]:code:kind:value;..." queues, at frame F (the engine object's frame
//   count) and every P frames after, one event of controller 0 into the window manager's queue
//   for the main window, so that it takes the real routing (screens, input handler, brain).
//   F may be keyed to an event, "E/F" or "E.K/F" (foundation/core/TestEvents.h): F frames after
//   the frame of the event's first (K-th) occurrence; the repeats count from there.
//   Codes 1014 to 1019 (the sticks and triggers) are analog events; code 2000 is a pointer
//   move, "F[+P]:2000:x:y", which puts the main window's mouse at (x, y) and then sends code
//   2000 as the window does for a move (an analog event of type 2, value 1). A press or release
//   of a mouse button (codes 2001 to 2003, kind 0 or 1) takes the path of the system's click
//   (QueuePointerButton: pop-ups, modifiers, the tooltip). Other codes are digital events of
//   that kind (0 press, 1 release, 2 repeat).
//
// An item that falls due on a frame the main loop does not feed (a threaded sector load), or
// whose event is seen after the feed of the frame it names, is fed on the next frame the loop
// feeds, after the items of earlier frames: late, never lost.
//
// A malformed item is logged and skipped; the others still run.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/TestEvents.h"
#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

struct ZCTestInput
{
  uint32 mFrame;   // the first frame (counted from the event's frame for a keyed item)
  uint32 mPeriod;  // 0: once
  int32 mCode;
  int32 mKind;
  float mValue;
  int32 mEvent = -1;  // the event the frame counts from; -1: start-up
  uint32 mOccurrence = 1;
};

// At most this many items; longer lists keep the first ones.
constexpr int32 kMaxTestInputs = 256;

// Parses the list; malformed items are logged ("ZARNITH_TEST_INPUT item skipped: ...") and left
// out. Answers the number of items skipped.
int32 ZFParseTestInput(const ZChar* inText, ZUArray<ZCTestInput>& outInputs);
// Whether inInput is due at inFrame (mFrame taken as a frame since start-up).
bool ZFIsTestInputDue(const ZCTestInput& inInput, uint32 inFrame);
// Whether inInput falls due on some frame after inAfterFrame, up to and including inFrame.
bool ZFIsTestInputDueBetween(const ZCTestInput& inInput, int64 inAfterFrame, int64 inFrame);
// Reads ZARNITH_TEST_INPUT (start of the main loop); none clears the list.
void ZFReadTestInputFromEnvironment();
// The items due since the frame last collected, up to inFrame, in list order; a keyed item's
// mFrame is handed out as the frame since start-up it fell due on (or this one, if later).
void ZFCollectDueTestInput(uint32 inFrame, ZUArray<ZCTestInput>& outDue);
// Queues the items due at inFrame, and those held over from frames not fed (each main-loop
// pass, before the messages are pumped).
void ZFFeedTestInput(uint32 inFrame);
void ZFClearTestInput();
// The analog codes of the list's form.
bool ZFIsAnalogTestInputCode(int32 inCode);
