// The noise tables and the fractal noise: golden values for the tables built from seed 1,
// the octave sum's edge cases, and inputs no lattice index can be taken of.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/particles/NoiseSpec.h"
#include "foundation/core/Random.h"

namespace
{
class NoiseSpecTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ZCNoiseSpec::FreeNoiseTables();
    ZFSRand(1);
    ZCNoiseSpec::InitNoiseTables();
  }
};

ZCMatrix Identity()
{
  ZCMatrix matrix;
  matrix.SetIdentity();
  return matrix;
}

ZCNoiseSpec MakeSpec(int32 inIterations, bool inTurbulence)
{
  ZCNoiseSpec spec{};
  spec.mScale = 4.0f;
  spec.mThreshLow = 0.25f;
  spec.mThreshHigh = 0.75f;
  spec.mTurbulence = inTurbulence;
  spec.mAlpha = 2.0f;
  spec.mBeta = 2.0f;
  spec.mIterations = inIterations;
  spec.mMatrix = Identity();
  return spec;
}

// Golden values from this independent script (single precision by rounding after every step):
//
//   import struct, math
//   f = lambda x: struct.unpack('f', struct.pack('f', x))[0]
//   s = 1
//   def rand():
//       global s; s = (s * 214013 + 2531011) & 0xffffffff; return (s >> 16) & 0x7fff
//   p = list(range(256))
//   for j in range(255):
//       k = rand() % 256; p[255 - j], p[k] = p[k], p[255 - j]
//   p += p[:258]
//   g1 = [f(f(2 * f(rand() / 32768)) - 1) for i in range(256)]
//   def noise1(x):
//       t = f(x + 4096); w = math.trunc(t); b0 = int(w) & 255; b1 = (b0 + 1) & 255
//       r0 = f(t - w); r1 = f(r0 - 1)
//       u = f(r0 * g1[p[b0]]); v = f(r1 * g1[p[b1]]); sx = f(f(r0 * r0) * f(3 - f(2 * r0)))
//       return f(u + f(sx * f(v - u)))
//   def ev1(x, scale=4.0, it=3, alpha=2.0, beta=2.0, low=0.25, high=0.75):
//       q = f(x / scale); sm = 0.0; a = 1.0
//       for i in range(it):
//           sm = f(sm + f(noise1(q) / a)); a = f(a * alpha); q = f(q * beta)
//       v = f(sm + 0.5); return f(low + f(f(high - low) * min(abs(v), 1.0)))
//   print(p[:8], g1[0], [ev1(x) for x in (0.3, 1.7, -5.25)])
TEST_F(NoiseSpecTest, TablesAndOneDimensionalNoiseMatchTheReference)
{
  const int32 expectedP[8] = {91, 8, 226, 168, 38, 124, 116, 52};
  const int32* p = ZCNoiseSpec::GetPermutation();
  for (int32 i = 0; i < 8; ++i)
    EXPECT_EQ(expectedP[i], p[i]) << i;
  EXPECT_EQ(0.3822021484375f, ZCNoiseSpec::GetGradients1()[0]);
  // Entries 256 to 513 repeat 0 to 257.
  for (int32 i = 0; i < 258; ++i)
  {
    ASSERT_EQ(p[i], p[256 + i]) << i;
    ASSERT_EQ(ZCNoiseSpec::GetGradients1()[i], ZCNoiseSpec::GetGradients1()[256 + i]) << i;
  }

  const ZCNoiseSpec spec = MakeSpec(3, false);
  EXPECT_FLOAT_EQ(0.4456138610839844f, spec.Evaluate1D(0.3f));
  EXPECT_FLOAT_EQ(0.48870983719825745f, spec.Evaluate1D(1.7f));
  EXPECT_FLOAT_EQ(0.4683350622653961f, spec.Evaluate1D(-5.25f));
}

TEST_F(NoiseSpecTest, InitOnceKeepsTheTables)
{
  const int32 first = ZCNoiseSpec::GetPermutation()[0];
  ZFSRand(999);
  ZCNoiseSpec::InitNoiseTables();
  EXPECT_EQ(first, ZCNoiseSpec::GetPermutation()[0]);
}

TEST_F(NoiseSpecTest, WithoutOctavesTheSumIsItsOffset)
{
  struct Case
  {
    bool turbulence;
    float expected1D;
    float expected3D;
  };
  const Case cases[] = {{false, 0.25f + 0.5f * 0.5f, 0.5f}, {true, 0.25f, 0.0f}};
  for (const Case& c : cases)
  {
    const ZCNoiseSpec spec = MakeSpec(0, c.turbulence);
    EXPECT_EQ(c.expected1D, spec.Evaluate1D(1.3f));
    EXPECT_EQ(c.expected1D, spec.Evaluate2D(1.3f, -2.0f));
    EXPECT_EQ(c.expected3D, spec.Evaluate3D(ZCVector3(1.0f, 2.0f, 3.0f), Identity()));
  }
}

TEST_F(NoiseSpecTest, NoiseIsZeroOnTheLattice)
{
  for (float x : {-7.0f, -1.0f, 0.0f, 1.0f, 2.0f, 255.0f, 256.0f, 1000.0f})
  {
    EXPECT_EQ(0.0f, ZCNoiseSpec::Noise1(x)) << x;
    EXPECT_EQ(0.0f, ZCNoiseSpec::Noise2(x, x + 3.0f)) << x;
    EXPECT_EQ(0.0f, ZCNoiseSpec::Noise3(x, 5.0f, -x)) << x;
  }
  EXPECT_NE(0.0f, ZCNoiseSpec::Noise1(0.3f));
}

TEST_F(NoiseSpecTest, InputsWithoutALatticeCellGiveZeroNotUndefinedBehaviour)
{
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float x : {inf, -inf, nan})
  {
    EXPECT_EQ(0.0f, ZCNoiseSpec::Noise1(x));
    EXPECT_EQ(0.0f, ZCNoiseSpec::Noise2(x, 0.5f));
    EXPECT_EQ(0.0f, ZCNoiseSpec::Noise3(0.5f, 0.5f, x));
  }
  // Beyond float's integer precision every input lies on the lattice.
  for (float x : {3.0e9f, -3.0e9f, 1.0e30f, -1.0e30f})
  {
    EXPECT_EQ(0.0f, ZCNoiseSpec::Noise1(x)) << x;
    EXPECT_TRUE(std::isfinite(ZCNoiseSpec::Noise3(x, 0.25f, 0.75f))) << x;
  }
  // A zero scale divides the input to infinity: the sum is its offset alone.
  ZCNoiseSpec spec = MakeSpec(3, false);
  spec.mScale = 0.0f;
  EXPECT_EQ(0.5f, spec.Evaluate1D(2.0f));
}

TEST_F(NoiseSpecTest, LatticeCellsRepeatEvery256Units)
{
  // The cell is the integer part modulo 256; an input past the int range that keeps a fraction
  // does not exist in single precision, so compare inputs inside it.
  for (float x : {0.25f, 3.5f, -10.75f})
  {
    EXPECT_EQ(ZCNoiseSpec::Noise1(x), ZCNoiseSpec::Noise1(x + 256.0f)) << x;
    EXPECT_EQ(ZCNoiseSpec::Noise1(x), ZCNoiseSpec::Noise1(x + 256.0f * 20.0f)) << x;
  }
}

TEST_F(NoiseSpecTest, TwoAndThreeDimensionalFormsUseTheirTransforms)
{
  ZCNoiseSpec spec = MakeSpec(2, true);
  // Elements 3 and 7 translate the 2D input.
  ZCNoiseSpec moved = spec;
  moved.mMatrix.mElements[3] = 0.5f;
  moved.mMatrix.mElements[7] = -0.25f;
  EXPECT_EQ(spec.Evaluate2D(4.0f * 0.5f + 2.0f, 4.0f * -0.25f + 1.0f), moved.Evaluate2D(2.0f, 1.0f));
  // The origin's translation adds to the scaled point.
  ZCMatrix origin = Identity();
  origin.mElements[3] = 1.0f;
  origin.mElements[7] = 2.0f;
  origin.mElements[11] = 3.0f;
  EXPECT_NEAR(spec.Evaluate3D(ZCVector3(4.0f + 0.4f, 8.0f + 0.8f, 12.0f + 1.2f), Identity()),
              spec.Evaluate3D(ZCVector3(0.4f, 0.8f, 1.2f), origin), 1e-4f);
  EXPECT_GE(spec.Evaluate3D(ZCVector3(0.4f, 0.8f, 1.2f), origin), 0.0f);
}

TEST(NoiseSpecDeathTest, NoiseBeforeTheTablesIsRefused)
{
  ZCNoiseSpec::FreeNoiseTables();
  EXPECT_DEATH(ZCNoiseSpec::Noise1(0.5f), "sTables != nullptr");
  ZFSRand(1);
  ZCNoiseSpec::InitNoiseTables();
}
}  // namespace
