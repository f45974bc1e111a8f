/*
 * Pins the exact numbers of the random generator, since code that relies on a seed needs the same
 * sequence each time. ZFSeedRandom sets the calling thread's state, and ZFRand, ZFRandomInt and
 * ZFRandomUnitFloat all draw from it, so the order of calls decides each result.
 */
#include <gtest/gtest.h>

#include "foundation/core/Random.h"

#include <thread>

TEST(RandomTest, SequencesMatchTheClassicRunTime)
{
  struct Case
  {
    uint32 seed;
    int32 values[5];
  };
  const Case cases[] = {
      {1, {41, 18467, 6334, 26500, 19169}},
      {0, {38, 7719, 21238, 2437, 8855}},
      {12, {77, 5628, 6232, 29052, 1558}},  // the test suite's seed
  };
  for (const Case& c : cases)
  {
    ZFSeedRandom(c.seed);
    for (int32 expected : c.values)
    {
      EXPECT_EQ(ZFRand(), expected) << "seed " << c.seed;
    }
  }
}

// Seed 1 draws 41, 18467, 6334: modulo n, and no draw for an empty range.
TEST(RandomTest, RandomIntIsTheNextValueModuloTheCount)
{
  ZFSeedRandom(1);
  EXPECT_EQ(ZFRandomInt(10), 1);
  EXPECT_EQ(ZFRandomInt(0), 0);
  EXPECT_EQ(ZFRandomInt(-5), 0);
  // 18467 % 1000 = 467: the second draw, so the two empty ranges before it used none up.
  EXPECT_EQ(ZFRandomInt(1000), 467);
  // The result can only be 0, but the draw of 6334 is still spent, which is why 26500 follows.
  EXPECT_EQ(ZFRandomInt(1), 0);
  EXPECT_EQ(ZFRand(), 26500);
}

TEST(RandomTest, UnitFloatsAreMultiplesOfOneIn32768BelowOne)
{
  ZFSeedRandom(1);
  EXPECT_EQ(ZFRandomUnitFloat(), 41.0f / 32768.0f);

  ZFSeedRandom(12345);
  for (int i = 0; i < 100000; ++i)
  {
    const float f = ZFRandomUnitFloat();
    ASSERT_GE(f, 0.0f);
    ASSERT_LT(f, 1.0f);
    // A multiple of 1/32768 becomes a whole number when scaled, so the cast to int32 and back
    // changes nothing.
    ASSERT_EQ(f * 32768.0f, float(int32(f * 32768.0f)));
  }
}

TEST(RandomTest, EachThreadHasItsOwnStateStartingAtOne)
{
  ZFSeedRandom(999);
  const int32 mainFirst = ZFRand();
  int32 otherFirst = -1;
  std::thread other([&otherFirst] { otherFirst = ZFRand(); });
  other.join();
  // 41 is the first value for seed 1, so the seed 999 set on the main thread did not reach this
  // one.
  EXPECT_EQ(otherFirst, 41);
  ZFSeedRandom(999);
  EXPECT_EQ(ZFRand(), mainFirst);
}
