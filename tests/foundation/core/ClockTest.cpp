#include <gtest/gtest.h>

#include "foundation/core/Clock.h"

#include <climits>
#include <cmath>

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

TEST(ClockTest, FloatToIntTruncatesTowardZero)
{
  struct Case
  {
    float value;
    int32 expected;
  };
  const Case cases[] = {
      {2.9f, 2},
      {-2.9f, -2},
      {-0.5f, 0},
      {0.0f, 0},
      {-2147483648.0f, INT32_MIN},
      {2147483520.0f, 2147483520},  // largest float below 2^31
      {2147483648.0f, INT32_MIN},   // out of range: the processor's "indefinite" value
      {-3e9f, INT32_MIN},
      {NAN, INT32_MIN},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(ZFFloatToInt(c.value), c.expected) << c.value;
  }
}

TEST(ClockTest, FracKeepsTheSignOfTheValue)
{
  EXPECT_EQ(ZFFrac(3.75f), 0.75f);
  EXPECT_EQ(ZFFrac(-1.25f), -0.25f);
  EXPECT_EQ(ZFFrac(5.0f), 0.0f);
}
