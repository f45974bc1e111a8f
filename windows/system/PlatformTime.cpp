// The platform's clock set-up, counter and sleep on top of the host's monotonic clock.
#include "compat/CompatTime.h"
#include "foundation/core/Clock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/platform/CompatibilityLayerSupport.h"

// Named after the call whose failure the start-up assertion reports.
static bool QueryPerformanceFrequency(int64* outFrequency)
{
  return CompatGetCounterFrequency(outFrequency) && *outFrequency > 0;
}

void ZFInitPlatform()
{
  int64 perfFreq = 0;
  ZFAssert(QueryPerformanceFrequency( &perfFreq ));
  if (perfFreq > 0)
  {
    gSecondsPerTick = 1.0 / double(perfFreq);
  }
  gCompatibilityLayerSupport.Init();
}

static ZFCounterSource sCounterSource = nullptr;

void ZFSetPerformanceCounterSource(ZFCounterSource inSource)
{
  sCounterSource = inSource;
}

int64 ZFGetPerformanceCounter()
{
  if (sCounterSource)
    return sCounterSource();
  int64 ticks = 0;
  CompatReadCounter(&ticks);
  return ticks;
}

void ZFSleep(int32 inMilliseconds)
{
  CompatSleepMilliseconds(inMilliseconds);
}
