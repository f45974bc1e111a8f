// Quit requests and the per-frame clock. The main loop runs while gIsRunning is set and calls
// ZFUpdateFrameTime once per pass; every per-frame update reads gFrameDeltaTime.
//
// The clock is kept in double seconds: a float of seconds since start loses resolution as the
// process runs (after a day its step is about 8 ms), which would give broken frame steps to a
// host left running. Only the frame step itself is a float.
#pragma once

#include "foundation/core/ZarnithTypes.h"

// The running flag itself, gIsRunning, is in RunningFlag.h.
// The code of the accepted quit request; start-up returns it as the process's exit status.
extern int32 gExitCode;

// The current frame's step in seconds.
extern float gFrameDeltaTime;
// Sum of the frame steps since the engine reset it (a paused game takes its steps back out).
extern float gGameTime;
// Sum of all frame steps since the reset; the debugger log writer prints it.
extern float gTotalTime;
// The clock reading of the previous frame (seconds since the first reading).
extern double gLastClockTime;
// Multiplier of the measured clock step.
extern float gTimeScale;
// When not 0, every frame takes exactly this step and the clock is not read.
extern float gFixedFrameTime;

// Asks the main loop to stop. Code 0 first offers the editor's modified containers for
// saving, and a refusal keeps the program running; any other code stops at once.
void ZFRequestQuit(int32 inExitCode);
int32 ZFIsRunning();

// Advances the frame clock: the step from the clock (or the fixed step), limited to 0.2 s
// outside the editor, added to the game and total times; gTimeVector follows the total time.
// A step below 1e-6 in the first 3 seconds of total time means a broken clock: the localised
// "NegativeDeltaTime" text is shown and the process ends with status 1.
void ZFUpdateFrameTime();
