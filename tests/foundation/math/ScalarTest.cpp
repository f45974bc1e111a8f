#include <gtest/gtest.h>

#include "foundation/core/Array.h"
#include "foundation/core/Random.h"
#include "foundation/math/ZarnithMath.h"

#include <climits>
#include <cmath>
#include <limits>

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
}  // namespace

TEST(ScalarTest, IsNearlyEqualMeasuresTheFloatDifference)
{
  struct Case
  {
    float a, b, tolerance;
    bool expected;
  };
  const Case cases[] = {
      // 1.0001 is 1.00010002 in single precision: the difference exceeds 0.000099999997.
      {1.0f, 1.0001f, 0.0001f, false},
      {1.0f, 1.00005f, 0.0001f, true},
      {1.00005f, 1.0f, 0.0001f, true},
      // Both ends of the range are inclusive.
      {0.0f, 0.0001f, 0.0001f, true},
      {0.0001f, 0.0f, 0.0001f, true},
      {0.0f, 0.5f, 0.0f, false},
      {2.0f, 2.0f, 0.0f, true},
      {kNaN, 1.0f, 0.0001f, false},
      {1.0f, kNaN, 0.0001f, false},
      {kInf, kInf, 0.0001f, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZFIsNearlyEqual(c.a, c.b, c.tolerance), c.expected) << c.a << " " << c.b << " " << c.tolerance;
}

TEST(ScalarTest, MinAndMaxResolveTiesAndUnorderedValues)
{
  // +0 and -0 compare equal, so the sign shows which argument came back.
  EXPECT_FALSE(std::signbit(ZFMax(0.0f, -0.0f)));
  EXPECT_TRUE(std::signbit(ZFMax(-0.0f, 0.0f)));
  EXPECT_TRUE(std::signbit(ZFMin(0.0f, -0.0f)));
  EXPECT_FALSE(std::signbit(ZFMin(-0.0f, 0.0f)));
  EXPECT_TRUE(std::isnan(ZFMax(kNaN, 1.0f)));
  EXPECT_EQ(ZFMax(1.0f, kNaN), 1.0f);
  EXPECT_EQ(ZFMax(1.0f, 2.0f), 2.0f);
  EXPECT_EQ(ZFMin(1.0f, 2.0f), 1.0f);
  EXPECT_EQ(ZFMax(-3, 7), 7);
  EXPECT_EQ(ZFMin(-3, 7), -3);
}

TEST(ScalarTest, ClampTable)
{
  struct Case
  {
    float value, low, high, expected;
  };
  const Case cases[] = {
      {5.0f, -1.0f, 1.0f, 1.0f},
      {-5.0f, -1.0f, 1.0f, -1.0f},
      {0.25f, -1.0f, 1.0f, 0.25f},
      {1.0f, -1.0f, 1.0f, 1.0f},
      {kNaN, -1.0f, 1.0f, -1.0f},
      {kInf, -1.0f, 1.0f, 1.0f},
      // An empty range gives low.
      {0.0f, 2.0f, 1.0f, 2.0f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZFClamp(c.value, c.low, c.high), c.expected) << c.value << " in " << c.low << ".." << c.high;

  EXPECT_EQ(ZFClamp(12, 0, 10), 10);
  EXPECT_EQ(ZFClamp(-2, 0, 10), 0);
  EXPECT_EQ(ZFClamp(5, 7, 3), 7);
}

TEST(ScalarTest, BitCountsAndNextPowerOfTwo)
{
  struct Case
  {
    uint32 value;
    int leading, trailing;
    uint32 nextPowerOf2;
  };
  const Case cases[] = {
      {0u, 32, 32, 1u},
      {1u, 31, 0, 2u},
      {4u, 29, 2, 8u},
      {5u, 29, 0, 8u},
      {8u, 28, 3, 16u},
      {0x7FFFFFFFu, 1, 0, 0x80000000u},
      // A value with bit 31 set has no power of two above it: the shift wraps to 1.
      {0x80000000u, 0, 31, 1u},
      {0xFFFFFFFFu, 0, 0, 1u},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(ZFCountLeadingZeros(c.value), c.leading) << c.value;
    EXPECT_EQ(ZFCountTrailingZeros(c.value), c.trailing) << c.value;
    EXPECT_EQ(ZFGetNextPowerOf2(c.value), c.nextPowerOf2) << c.value;
  }
}

TEST(ScalarTest, CeilToInt)
{
  struct Case
  {
    float value;
    int expected;
  };
  const Case cases[] = {{1.0f, 1}, {1.1f, 2}, {-1.5f, -1}, {-0.5f, 0}, {0.0f, 0}, {1e-7f, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(ZFCeilToInt(c.value), c.expected) << c.value;
}

TEST(ScalarTest, TrigonometryRoundsTheDoubleResult)
{
  // Evaluated in double on the float argument: sin of the float nearest pi is the float
  // nearest -8.742278e-08, not 0.
  const float pi = 3.14159265358979f;
  EXPECT_EQ(ZFSin(pi), -8.742278e-08f);
  EXPECT_EQ(ZFCos(pi), -1.0f);
  EXPECT_EQ(ZFATan2(1.0f, -1.0f), 2.3561945f);
  EXPECT_EQ(ZFInvSqrt(4.0f), 0.5f);
  EXPECT_TRUE(std::isnan(ZFACos(1.5f)));
}

TEST(ScalarTest, RandomVectorDrawsZThenYThenX)
{
  // With seed 1 the generator gives 41, 18467, 6334: the bounds scale them back to the raw
  // values, so each axis shows which draw it received.
  ZFSeedRandom(1);
  ZCVector3 v;
  ZFRandomVector(v, ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(32768.0f, 32768.0f, 32768.0f));
  EXPECT_EQ(v.mZ, 41.0f);
  EXPECT_EQ(v.mY, 18467.0f);
  EXPECT_EQ(v.mX, 6334.0f);

  // Bounds in either order; the output may be one of the bounds.
  ZFSeedRandom(1);
  ZCVector3 a(10.0f, 10.0f, 10.0f);
  ZFRandomVector(a, a, ZCVector3(10.0f - 32768.0f, 10.0f, 10.0f));
  EXPECT_EQ(a.mX, 10.0f - 6334.0f);
  EXPECT_EQ(a.mY, 10.0f);
  EXPECT_EQ(a.mZ, 10.0f);
}

TEST(ScalarTest, VarianceIsThePopulationVariance)
{
  struct Case
  {
    std::initializer_list<float> values;
    float variance, deviation;
  };
  const Case cases[] = {
      {{1.0f, 2.0f, 3.0f, 4.0f}, 1.25f, 1.118034f},
      {{2.0f, 4.0f, 4.0f, 4.0f, 5.0f, 5.0f, 7.0f, 9.0f}, 4.0f, 2.0f},
      {{-3.0f}, 0.0f, 0.0f},
      {{0.5f, 0.5f}, 0.0f, 0.0f},
  };
  for (const Case& c : cases)
  {
    ZUArray<float> values;
    for (float v : c.values)
      values.Append(v);
    EXPECT_FLOAT_EQ(ZFGetVariance(values), c.variance) << c.values.size();
    EXPECT_FLOAT_EQ(ZFGetStandardDeviation(values), c.deviation) << c.values.size();
  }
}

TEST(ScalarTest, FloatToIntTruncatesTowardZero)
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

TEST(ScalarTest, RoundToIntAddsAHalfAndTruncatesWithinTheRange)
{
  struct Case
  {
    float value;
    int32 expected;
  };
  const Case cases[] = {
      {2.4f, 2},
      {2.5f, 3},
      {-0.4f, 0},  // -0.4 + 0.5 truncates to 0
      {-2.5f, -2},
      {-2.6f, -2},  // truncation toward zero, not the nearest: (int)(-2.1)
      {3e9f, INT32_MAX},
      {-3e9f, INT32_MIN},
      {INFINITY, INT32_MAX},
      {NAN, 0},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(ZFRoundToInt(c.value), c.expected) << c.value;
  }
}

TEST(ScalarTest, FracKeepsTheSignOfTheValue)
{
  EXPECT_EQ(ZFFrac(3.75f), 0.75f);
  EXPECT_EQ(ZFFrac(-1.25f), -0.25f);
  EXPECT_EQ(ZFFrac(5.0f), 0.0f);
}
