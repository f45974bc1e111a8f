#include "compat/CompatTime.h"

#include <sched.h>
#include <time.h>
#include <cerrno>

static const int64_t kNanosecondsPerSecond = 1000000000;

bool CompatGetCounterFrequency(int64_t* outTicksPerSecond)
{
  timespec resolution;
  if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0)
  {
    *outTicksPerSecond = 0;
    return false;
  }
  *outTicksPerSecond = kNanosecondsPerSecond;
  return true;
}

bool CompatReadCounter(int64_t* outTicks)
{
  timespec now;
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
  {
    *outTicks = 0;
    return false;
  }
  *outTicks = int64_t(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
  return true;
}

void CompatSleepMilliseconds(int32_t inMilliseconds)
{
  if (inMilliseconds <= 0)
  {
    // A zero sleep still yields, as the engine's polling loops expect.
    sched_yield();
    return;
  }
  timespec remaining;
  remaining.tv_sec = inMilliseconds / 1000;
  remaining.tv_nsec = long(inMilliseconds % 1000) * 1000000L;
  // A signal cuts the sleep short; sleep the rest.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
  {
  }
}
