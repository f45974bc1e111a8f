// A pickup thrown out of a ship: the common pickup or a depot of the object, beside the ship at its
// bounding radius, moving away at four units a second plus the ship's own horizontal velocity;
// a common pickup looks for a free spot four times and takes the fifth anyway.
#include <gtest/gtest.h>

#include "engine/physics/Octree.h"
#include "foundation/core/Random.h"
#include "tests/velmora/ships/PickupWorldFixture.h"
#include "velmora/ships/ShipPickups.h"

namespace
{
// Every sweep hits: counts them.
class ZTWallEverywhere : public ZISweepOverride
{
public:
  bool Sweep(int32, ZCSweepInfo& ioSweep, uint32) override
  {
    // Each call leaves exactly one hit, half way along the sweep, and returns true, so no spot
    // tested through this override ever counts as free. The start points are kept so that a test
    // can compare them with the place finally taken.
    ++mSweeps;
    mStarts.push_back(ioSweep.mCurLocation);
    ZCHitRecord hit = {};
    hit.mTParam = 0.5f;
    ioSweep.mHits.Reset();
    ioSweep.mHits.Append(hit);
    return true;
  }
  int32 mSweeps = 0;
  std::vector<ZCVector3> mStarts;
};

class SpewTest : public ZTPickupWorldTest
{
protected:
  void TearDown() override
  {
    // The override is a static pointer to a wall that lives on the test body's stack, already
    // destroyed when TearDown runs. It is cleared before the base teardown so that nothing there
    // can call through it.
    ZUDynOctreeNode::sSweepOverride = nullptr;
    ZTPickupWorldTest::TearDown();
  }

  // A ship whose main donk reaches inRadius, moving at inVelocity.
  SkirmishShip* Thrower(float inRadius, const ZCVector3& inVelocity)
  {
    SkirmishShip* ship = Player(1, false, nullptr, ZCVector3(100.0f, 50.0f, 0.0f));
    ZOVisibleDonk* donk = ship->mMainDonk;
    if (!donk)
    {
      donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), ship);
      ship->mMainDonk = donk;
    }
    // The box extends along x only, so its half-diagonal is exactly inRadius; a radius of 0 makes
    // it a point.
    donk->mLocalBoundingBox = ZCBox3(-inRadius, 0.0f, 0.0f, inRadius, 0.0f, 0.0f);
    // Without a pilot the authority steers it: its velocity is its own.
    ship->mAvatar = nullptr;
    ship->mVelocity = inVelocity;
    ship->mDesiredVelocity = inVelocity;
    // Differs from the 5 seconds expected of a depot, so the test can tell which lifetime was
    // used.
    ship->mSpewedObjectsTimeToLive = 7.0f;
    return ship;
  }
};

TEST_F(SpewTest, TheDirectionIsHorizontalAndZeroStaysZero)
{
  // A draw of 0.5 gives no component on its axis, so this pair has no length to normalise by.
  EXPECT_TRUE(ZFSpewDirection(0.5f, 0.5f).IsZero()) << "no NaN from a zero direction";
  const ZCVector3 d = ZFSpewDirection(1.0f, 0.5f);
  EXPECT_NEAR(d.mX, 1.0f, 1e-6f);
  EXPECT_EQ(d.mZ, 0.0f);
  EXPECT_NEAR(ZFSpewDirection(0.0f, 0.9f).GetLength(), 1.0f, 1e-5f);
}

TEST_F(SpewTest, ADepotOfTheObjectOrTheCommonPickup)
{
  PermaShieldPowerup* shield = Perma<PermaShieldPowerup>(u"Shield");
  struct Case
  {
    const char* name;
    bool common;
  };
  for (const Case& c : {Case{"depot", false}, Case{"common pickup", true}})
  {
    SCOPED_TRACE(c.name);
    SkirmishShip* ship = Thrower(0.0f, ZCVector3(3.0f, 0.0f, 9.0f));
    ship->mShouldSpewCommonPickup = c.common ? 1 : 0;
    CommonPickup();
    // Draws the two numbers, then seeds again so that SpewPickup gets the same ones. This holds
    // only while SpewPickup draws the direction first, r1 before r2. CommonPickup is called before
    // the seeding, so making the template cannot shift the sequence.
    ZFSRand(7);
    const float r1 = ZFRandomUnitFloat();
    const float r2 = ZFRandomUnitFloat();
    ZFSRand(7);
    ZEEntity* spewed = ship->SpewPickup(shield, false);
    ASSERT_NE(spewed, nullptr);
    ASSERT_TRUE(spewed->IsOfClass(ZEBaseInventoryObjectDepot::sClass));
    const ZCVector3 d = ZFSpewDirection(r1, r2);
    const ZCVector3 expected = d * 4.0f + ZCVector3(3.0f, 0.0f, 0.0f);
    EXPECT_TRUE(spewed->mVelocity.IsAlmostEqual(expected))
        << spewed->mVelocity.mX << " " << spewed->mVelocity.mY << " vs " << expected.mX << " " << expected.mY;
    EXPECT_TRUE(spewed->mDesiredVelocity.IsAlmostEqual(expected));
    EXPECT_EQ(spewed->mVelocity.mZ, 0.0f) << "the ship's climb is not passed on";
    EXPECT_FLOAT_EQ(spewed->mTimeToLive, c.common ? 7.0f : 5.0f);
    EXPECT_EQ(static_cast<ZEBaseInventoryObjectDepot*>(spewed)->mEverRespawns, 0);
    if (c.common)
    {
      EXPECT_EQ(spewed->mTemplate, static_cast<ZOObject*>(CommonPickup()));
    }
    else
    {
      EXPECT_EQ(static_cast<ZEInventoryObjectDepot*>(spewed)->mDispensedObject,
                static_cast<ZOInventoryObject*>(shield));
    }
  }
}

TEST_F(SpewTest, ACommonPickupAgainstAWallTakesTheFifthSpot)
{
  ASSERT_NE(ZUDynOctreeNode::sRootOctree, nullptr);
  ZTWallEverywhere wall;
  // Installed before the ship is made, so the count of 4 below also relies on Thrower causing no
  // sweeps.
  ZUDynOctreeNode::sSweepOverride = &wall;
  // The radius must not be 0: the spots lie at that distance from the ship, and would otherwise
  // coincide.
  SkirmishShip* ship = Thrower(10.0f, ZCVector3(0.0f, 0.0f, 0.0f));
  ship->mShouldSpewCommonPickup = 1;
  CommonPickup();
  ZEEntity* spewed = ship->SpewPickup(nullptr, false);
  ASSERT_NE(spewed, nullptr);
  EXPECT_EQ(wall.mSweeps, 4) << "four spots tried, the fifth taken unchecked";
  ASSERT_EQ(wall.mStarts.size(), 4u);
  for (const ZCVector3& start : wall.mStarts)
    EXPECT_FALSE(spewed->mLocation.IsAlmostEqual(start)) << "the fifth spot is a new one";
}

TEST_F(SpewTest, NoCommonPickupThrowsNothing)
{
  SkirmishShip* ship = Thrower(0.0f, ZCVector3(0.0f, 0.0f, 0.0f));
  ship->mShouldSpewCommonPickup = 1;
  mSkirmish->mCommonPickupTemplate = nullptr;
  // With the common pickup asked for and its template missing, a valid object does not fall back
  // to a depot.
  EXPECT_EQ(ship->SpewPickup(Perma<PermaShieldPowerup>(u"Shield"), false), nullptr);
  ship->mShouldSpewCommonPickup = 0;
  EXPECT_EQ(ship->SpewPickup(nullptr, false), nullptr) << "a depot of nothing is not thrown";
}
}  // namespace
