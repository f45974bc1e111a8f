// Quit requests and the frame clock (see FrameClock.h).
#include "foundation/core/FrameClock.h"

#include "foundation/core/Clock.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/RunningFlag.h"
#include "foundation/io/IniCache.h"
#include "foundation/math/ZarnithConstants.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

std::atomic<int32> gIsRunning{1};
int32 gExitCode = 0;
float gFrameDeltaTime = 0.0f;
float gGameTime = 0.0f;
float gTotalTime = 0.0f;
double gLastClockTime = 0.0;
float gTimeScale = 1.0f;
float gFixedFrameTime = 0.0f;

void ZFRequestQuit(int32 inExitCode)
{
  if (inExitCode == 0 && !ZFPromptSaveContainersBeforeQuit())
    return;
  gIsRunning = 0;
  gExitCode = inExitCode;
}

int32 ZFIsRunning()
{
  return gIsRunning;
}

void ZFUpdateFrameTime()
{
  float step;
  // While the fixed step is in use gLastClockTime stands still, so the first measured step after
  // it is cleared covers that whole stretch, before the limit below.
  if (gFixedFrameTime != 0.0f)
  {
    step = gFixedFrameTime;
  }
  else
  {
    const double now = ZFGetTime();
    // Subtracted in double and only then narrowed: 10 ms at a time scale of 0.5 gives a step of
    // 0.005.
    step = float((now - gLastClockTime) * double(gTimeScale));
    if (step < 1e-6f && gTotalTime < 3.0f)
    {
      const ZUString text = gIniCache.GetLocalizedString(u"NegativeDeltaTime");
      ZFShowMessageBox(text.GetCString(), nullptr, 0);
      ZFExit(1);
    }
    gLastClockTime = now;
  }
  // A fixed step is limited as well. Time above the limit is dropped, not caught up: after a 0.5 s
  // stall the game moves 0.2 s, and gLastClockTime already stands at the new reading.
  if (!gIsEditor)
  {
    const float limit = 0.2f;
    step = ZFMin(&step, &limit);
  }
  gFrameDeltaTime = step;
  gGameTime += step;
  gTotalTime += step;
  gTimeVector = ZCVector4(gTotalTime, ZFCos(gTotalTime), ZFFrac(gTotalTime), 1.0f);
}
