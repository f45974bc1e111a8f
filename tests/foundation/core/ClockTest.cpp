#include <gtest/gtest.h>

#include "foundation/core/Clock.h"
#include "foundation/platform/PlatformFunctions.h"

TEST(ClockTest, PlatformCounterRunsInNanoseconds)
{
  ZFInitPlatform();
  EXPECT_EQ(gSecondsPerTick, 1e-9);
}

TEST(ClockTest, FirstReadingIsZeroAndLaterReadingsFollowTheCounter)
{
  ZFInitPlatform();
  gClockStart = 0;
  EXPECT_EQ(ZFGetTime(), 0.0);
  EXPECT_NE(gClockStart, 0);

  // A sleep lasts at least its time, so the clock must have moved at least that far.
  ZFSleep(10);
  const double first = ZFGetTime();
  EXPECT_GE(first, 0.010);
  EXPECT_GE(ZFGetTime(), first);
}
