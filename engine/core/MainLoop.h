// The main loop: one pass per frame on the main thread, from the end of start-up until a quit
// request clears the running flag.
//
// Test aids drive a headless run (they are not part of the game):
//   ZARNITH_QUIT_AFTER_FRAMES=N   requests quit(0) at the end of frame N, or of the first frame
//                                  after it with no threaded sector load running;
//   ZARNITH_TEST_COMMANDS="a;N:b" types console lines: the next line enters the engine object's
//                                  mTextToExecute when that is empty; "N:" holds a line back
//                                  until frame N;
//   Each frame N above may be keyed to an event, "E/N" or "E.K/N" (foundation/core/TestEvents.h):
//   N frames after the frame of the event's first (K-th) occurrence, never before it;
//   ZARNITH_TEST_INPUT="F[+P]:code:kind:value;..." queues input events (TestInput.h);
//   ZARNITH_FIXED_FRAME_SECONDS=S  advances the game clock S seconds a frame (0 < S <= 0.2), so
//                                  a script's frames mean the same game time on a busy machine.
#pragma once

#include <atomic>

#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

// 1 while the application is in the foreground (set once the foundation is up).
extern int32 gApplicationActive;

// 1 from just before the main loop's first pass until after its last; other threads read it
// to know whether a request to the main loop will be carried out.
extern std::atomic<int32> gIsMainLoopRunning;

// Runs passes until ZFIsRunning reports 0.
void ZFMainLoop();
// One pass. inWaitOutFrame 0 skips the frame wait that stands in for the display's refresh
// while no device can draw (for measuring the pass alone).
void ZFMainLoopPass(int32 inWaitOutFrame = 1);

// Test aids (see above). gQuitAfterFrames 0 with no event: never.
extern uint32 gQuitAfterFrames;
// The event gQuitAfterFrames counts from (-1: start-up), and its occurrence.
extern int32 gQuitAfterEvent;
extern uint32 gQuitAfterOccurrence;

struct ZCTestCommand
{
  uint32 mFrame;  // the frame from which the line may run; 0: at once
  ZUString mLine;
  int32 mEvent = -1;  // the event mFrame counts from; -1: start-up
  uint32 mOccurrence = 1;
};

// At most this many lines, each at most this long.
constexpr int32 kMaxTestCommands = 256;
constexpr int32 kMaxTestCommandLength = 1024;

// Parses "line;N:line;E/N:line;E.K/N:line;...". Empty pieces are skipped. False, with the reason
// logged and nothing stored, for a frame number that is not a decimal below 2^32, a key of the
// form "letters[.digits]/digits" that names no event or an occurrence outside 1 to
// kMaxTestEventOccurrence, more than kMaxTestCommands lines or a line longer than
// kMaxTestCommandLength.
bool ZFParseTestCommands(const ZChar* inText, ZUArray<ZCTestCommand>& outCommands);
// Reads both variables from the environment (start-up of the loop).
void ZFReadTestAidsFromEnvironment();
// Forgets queued test commands and the frame limit.
void ZFClearTestAids();
