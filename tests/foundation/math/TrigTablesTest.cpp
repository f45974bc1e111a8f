#include <gtest/gtest.h>

#include "foundation/core/Clock.h"
#include "foundation/core/Random.h"
#include "foundation/math/TrigTables.h"
#include "foundation/platform/PlatformFunctions.h"

#include <cmath>
#include <cstring>
#include <numbers>

class TrigTablesTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    ZFInitPlatform();
    ZFInitTrigTables();
  }
  static void TearDownTestSuite() { ZFFreeTrigTables(); }
};

TEST_F(TrigTablesTest, QuarterTurnsAreBitExact)
{
  EXPECT_EQ(gCosTable[0], 1.0f);
  EXPECT_EQ(gSinTable[0], 0.0f);
  EXPECT_EQ(gTanTable[0], 0.0f);
  // The angle of a quarter turn is a rounded float, so cosines there are tiny, not zero.
  EXPECT_EQ(gCosTable[16384], -4.371139e-08f);
  EXPECT_EQ(gSinTable[16384], 1.0f);
  EXPECT_EQ(gTanTable[16384], -22877334.0f);
  EXPECT_EQ(gSinTable[32768], -8.742278e-08f);
  EXPECT_EQ(gCosTable[32768], -1.0f);
  EXPECT_EQ(gTanTable[49152], -83858280.0f);
  EXPECT_EQ(gSinTable[49152], -1.0f);
}

TEST_F(TrigTablesTest, EveryEntryFollowsTheFloatAngle)
{
  for (int32 i = 0; i < 65536; i += 257)
  {
    const double angle = double(ZFAngleUnitsToRadians(i));
    ASSERT_EQ(gCosTable[i], float(std::cos(angle))) << i;
    ASSERT_EQ(gSinTable[i], float(std::sin(angle))) << i;
    ASSERT_EQ(gTanTable[i], gSinTable[i] / gCosTable[i]) << i;
    ASSERT_TRUE(std::isfinite(gTanTable[i])) << i;
  }
}

TEST_F(TrigTablesTest, AnglesWrapOnTheLow16Bits)
{
  EXPECT_EQ(ZFAngleTableIndex(65536), 0);
  EXPECT_EQ(ZFAngleTableIndex(-1), 65535);
  EXPECT_EQ(ZFAngleTableIndex(-16384), 49152);
  EXPECT_EQ(gCosTable[ZFAngleTableIndex(-16384)], gCosTable[49152]);
}

TEST_F(TrigTablesTest, UnitsAndRadiansConvert)
{
  EXPECT_EQ(ZFAngleUnitsToRadians(16384), 1.5707964f);
  EXPECT_EQ(ZFAngleUnitsToRadians(0), 0.0f);
  EXPECT_EQ(ZFAngleUnitsToRadians(-32768), -std::numbers::pi_v<float>);

  struct Case
  {
    float radians;
    int32 units;
  };
  const Case cases[] = {
      {1.5707964f, 16383},  // not 16384: the constants are float-rounded
      {std::numbers::pi_v<float>, 32767},
      {-0.00009f, 0},
      {0.0f, 0},
      {-1.5707964f, -16383},
      {1e30f, INT32_MIN},  // beyond any angle: no undefined conversion
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(ZFRadianToShort(c.radians), c.units) << c.radians;
  }
}

TEST(TrigTablesLifeTest, FreeingNullsThePointersAndIsSafeTwice)
{
  ZFInitPlatform();
  ZFInitTrigTables();
  ASSERT_NE(gTanTable, nullptr);
  ZFFreeTrigTables();
  EXPECT_EQ(gCosTable, nullptr);
  EXPECT_EQ(gSinTable, nullptr);
  EXPECT_EQ(gTanTable, nullptr);
  ZFFreeTrigTables();
}

// The generator is seeded with the bits of the clock's float reading, not with its value: the
// numbers drawn right after start-up match a seed whose float lies between two readings taken
// around it.
TEST(TrigTablesLifeTest, RandomSeedIsTheBitPatternOfTheClockReading)
{
  ZFInitPlatform();
  const float before = ZFGetPerformanceCounterSeconds();
  ZFInitTrigTables();
  const int32 drawn[3] = {ZFRand(), ZFRand(), ZFRand()};
  const float after = ZFGetPerformanceCounterSeconds();
  ZFFreeTrigTables();
  ASSERT_GT(before, 0.0f);
  ASSERT_GE(after, before);

  uint32 first;
  uint32 last;
  std::memcpy(&first, &before, sizeof(first));
  std::memcpy(&last, &after, sizeof(last));
  bool found = false;
  for (uint32 bits = first; bits <= last && !found; ++bits)
  {
    ZFSeedRandom(bits);
    found = ZFRand() == drawn[0] && ZFRand() == drawn[1] && ZFRand() == drawn[2];
  }
  EXPECT_TRUE(found);
}
