#include "foundation/core/Clock.h"

#include "foundation/platform/PlatformFunctions.h"

int64 gClockStart = 0;
double gSecondsPerTick = 0.0;

double ZFGetTime()
{
  // Not guarded: start-up takes the first reading on the main thread before other threads run.
  if (gClockStart == 0)
  {
    gClockStart = ZFGetPerformanceCounter();
    return 0.0;
  }
  return double(ZFGetPerformanceCounter() - gClockStart) * gSecondsPerTick;
}

float ZFGetPerformanceCounterSeconds()
{
  return float(double(ZFGetPerformanceCounter()) * gSecondsPerTick);
}

float ZFGetTimeFloat()
{
  return static_cast<float>(ZFGetTime());
}
