#include "foundation/core/Clock.h"

#include <climits>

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

int32 ZFFloatToInt(float inValue)
{
  // -2^31 is exact in float; 2^31 is the first value past the top of the range.
  if (inValue >= -2147483648.0f && inValue < 2147483648.0f)
  {
    return int32(inValue);
  }
  return INT32_MIN;
}

float ZFFrac(float inValue)
{
  return inValue - float(ZFFloatToInt(inValue));
}
