// The spotter: which ships and pickups it lists, when it refreshes, the obstacle probe ahead of
// the ship, attackers it adds, and the lead of a moving target.
#include <gtest/gtest.h>

#include "engine/mesh/Donks.h"
#include "tests/engine/ai/AITestWorld.h"

// Drives one bot's spotter through fixed situations: the tests set up ships, boxes or clock
// values, call a single spotter method or Tick, and read the lists, time stamps or output it
// leaves behind. SetUp fixes the radii at 20 for sight and 15 for attackers, and the distances in
// the tests are chosen against these. The spotter keeps its lists between calls, so the loops also
// show that a refresh drops what an earlier one found.
class SpotterTest : public ZTAIWorldTest
{
protected:
  void SetUp() override
  {
    ZTAIWorldTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so the failure is checked
    // here before a spotter is built on a half-made world.
    if (HasFatalFailure())
      return;
    mSpotter = MakeComponent<ZOAICSpotter>();
    mSpotter->mVisibilityRadius = 20.0f;
    mSpotter->mSpotAttackersWithinRadius = 15.0f;
    mSpotter->mPredictionsAccuracy = 1.0f;
  }

  // Gives an entity's first donk a box of half size inHalf and puts it back into the world.
  static ZOVisibleDonk* Box(ZEEntity* inEntity, float inHalf, bool inColliding)
  {
    ZOVisibleDonk* donk = DonkOf(inEntity);
    // The box and the colliding flag change while the donk is out of the world, and its transform
    // is updated before it goes back, so it re-enters with the new bounds.
    donk->RemoveFromWorld();
    donk->mLocalBoundingBox = ZCBox3(-inHalf, -inHalf, -inHalf, inHalf, inHalf, inHalf);
    donk->mIsMovementColliding = inColliding ? 1 : 0;
    donk->UpdateWorldTransform();
    donk->AddToWorld();
    inEntity->mMainDonk = donk;
    return donk;
  }

  ZOAICSpotter* mSpotter = nullptr;
};

TEST_F(SpotterTest, UpdateSpottedEntitiesListsEnemiesInsideTheRadius)
{
  struct Case
  {
    float x;
    int32 faction;
    bool human, destroyed, spotted, spottedIgnoringHumans;
    const char* why;
  };
  // The sight radius is exclusive: 19.9 away is listed, exactly 20 is not. Faction 1 is the bot's
  // own side, so both 0 and 2 count as enemies.
  const Case cases[] = {
      {10.0f, 2, false, false, true, true, "an enemy bot inside"},
      {-19.9f, 2, true, false, true, false, "an enemy human inside"},
      {20.0f, 2, false, false, false, false, "exactly at the radius"},
      {5.0f, 1, false, false, false, false, "a friend"},
      {5.0f, 0, false, false, true, true, "no faction is another faction"},
      {8.0f, 2, false, true, false, false, "destroyed"},
  };
  std::vector<ZEEntity*> ships;
  for (const Case& c : cases)
  {
    ZOAvatar* avatar = MakeShip(ZCVector3(c.x, 0.0f, 0.0f), c.faction, c.human);
    if (c.destroyed)
      avatar->mMainEntity->mFlags |= EOF_IsDestroyed;
    ships.push_back(avatar->mMainEntity);
  }
  MakeAvatar(false)->mFaction = 2;  // a player without a ship
  mUniverse->mPickups.Append(nullptr);
  mUniverse->mPickups.Append(mEntities[1]);  // not a depot: never spotted

  for (int32 ignore = 0; ignore < 2; ++ignore)
  {
    // The second pass keeps the same ships, so the human at -19.9, listed in the first pass, must
    // be gone once humans are ignored.
    mController.mShouldIgnoreHumans = ignore;
    mSpotter->UpdateSpottedEntities();
    for (size_t i = 0; i < ships.size(); ++i)
    {
      const bool expected = ignore ? cases[i].spottedIgnoringHumans : cases[i].spotted;
      EXPECT_EQ(mSpotter->mSpottedEnemies.Contains(ships[i]), expected) << cases[i].why << " ignore " << ignore;
    }
    EXPECT_FALSE(mSpotter->mSpottedEnemies.Contains(Ship()));
    EXPECT_EQ(mSpotter->mSpottedEOI.GetLength(), 0);
  }
  // The lists are emptied, not freed.
  const int32 capacity = mSpotter->mSpottedEnemies.GetCapacity();
  mSpotter->UpdateSpottedEntities();
  EXPECT_EQ(mSpotter->mSpottedEnemies.GetCapacity(), capacity);
}

TEST_F(SpotterTest, TickRefreshesOnceItsIntervalHasPassed)
{
  struct Case
  {
    float interval, previous, clock;
    bool refreshes;
  };
  // More than the interval must have passed: from 2 to 3 is exactly 1 and does nothing, from 2 to
  // 3.01 refreshes. Even an interval of 0 waits until the clock has moved.
  const Case cases[] = {
      {0.0f, 0.0f, 0.0f, false},
      {0.0f, 0.0f, 0.01f, true},
      {1.0f, 2.0f, 3.0f, false},
      {1.0f, 2.0f, 3.01f, true},
  };
  for (const Case& c : cases)
  {
    mSpotter->mUpdateSpottedEntitiesInterval = c.interval;
    mSpotter->mUpdateSpottedObstaclesInterval = c.interval;
    mSpotter->mPreviousSpottedEntitiesUpdateTime = c.previous;
    mSpotter->mPreviousSpottedObstacleUpdateTime = c.previous;
    gGameTime = c.clock;
    mSpotter->Tick();
    const float expected = c.refreshes ? c.clock : c.previous;
    EXPECT_FLOAT_EQ(mSpotter->mPreviousSpottedEntitiesUpdateTime, expected) << c.interval << " " << c.clock;
    EXPECT_FLOAT_EQ(mSpotter->mPreviousSpottedObstacleUpdateTime, expected) << c.interval << " " << c.clock;
  }
  // Without a ship, or with a destroyed one, nothing happens.
  for (int32 destroyed = 0; destroyed < 2; ++destroyed)
  {
    ZEEntity* ship = Ship();
    if (destroyed)
      ship->mFlags |= EOF_IsDestroyed;
    else
      mBot->mMainEntity = nullptr;
    // The interval is still 1 from the last case, so at clock 10 a refresh is overdue; a stamp
    // that stays 0 shows the ship check stopped it.
    mSpotter->mPreviousSpottedEntitiesUpdateTime = 0.0f;
    gGameTime = 10.0f;
    mSpotter->Tick();
    EXPECT_FLOAT_EQ(mSpotter->mPreviousSpottedEntitiesUpdateTime, 0.0f) << destroyed;
    mBot->mMainEntity = ship;
    ship->mFlags &= ~uint32(EOF_IsDestroyed);
  }
}

TEST_F(SpotterTest, AttackersJoinOnceWhenCloseEnemies)
{
  // Unlike the sight radius, this one is inclusive: an enemy at exactly 15 joins, one at 15.1 does
  // not.
  ZOAvatar* nearEnemy = MakeShip(ZCVector3(15.0f, 0.0f, 0.0f), 2);
  ZOAvatar* farEnemy = MakeShip(ZCVector3(15.1f, 0.0f, 0.0f), 2);
  ZOAvatar* nearFriend = MakeShip(ZCVector3(1.0f, 0.0f, 0.0f), 1);
  ZOAvatar* shipless = MakeAvatar(false);
  shipless->mFaction = 2;
  // The attackers to be refused come first and the accepted one comes twice, so a single entry
  // proves both the filter and the duplicate check.
  for (ZOAvatar* attacker : {nearFriend, farEnemy, shipless, static_cast<ZOAvatar*>(nullptr), nearEnemy, nearEnemy})
    mSpotter->OnAttackedBy(attacker);
  ASSERT_EQ(mSpotter->mSpottedEnemies.GetLength(), 1);
  EXPECT_EQ(mSpotter->mSpottedEnemies[0], nearEnemy->mMainEntity);
}

TEST_F(SpotterTest, PredictTargetLocationLeadsTheTarget)
{
  struct Case
  {
    float speed, accuracy;
    ZCVector3 velocity, expected;
  };
  // The flight time is distance over speed, 10 / 5 = 2, and the lead is velocity times that time
  // times the accuracy: 1 * 2 * 2 = 4 along y. The time is not corrected for the longer way to the
  // led point.
  const Case cases[] = {
      {5.0f, 2.0f, ZCVector3(0, 1, 0), ZCVector3(10, 4, 0)},
      {5.0f, 1.0f, ZCVector3(0, 0, 0), ZCVector3(10, 0, 0)},
      // A shooter that cannot lead aims at the target itself.
      {0.0f, 1.0f, ZCVector3(0, 1, 0), ZCVector3(10, 0, 0)},
  };
  for (const Case& c : cases)
  {
    mSpotter->mPredictionsAccuracy = c.accuracy;
    ZCVector3 out(-1, -1, -1);
    mSpotter->PredictTargetLocation(out, ZCVector3(0, 0, 0), c.speed, ZCVector3(10, 0, 0), c.velocity);
    EXPECT_FLOAT_EQ(out.mX, c.expected.mX);
    EXPECT_FLOAT_EQ(out.mY, c.expected.mY);
    EXPECT_FLOAT_EQ(out.mZ, c.expected.mZ);
  }
}

TEST_F(SpotterTest, ObstacleProbeReachesPastTheShipsFront)
{
  // The ship (box half size 1) faces +x; the wall's box starts at x 9.
  Box(Ship(), 1.0f, true);
  ZEEntity* wall = SpawnWithDonk(ZCVector3(10.0f, 0.0f, 0.0f));
  ZOVisibleDonk* wallDonk = Box(wall, 1.0f, true);
  // Its box spans x 4 to 6, well within the probe at reach 7, yet that case expects no hit: a donk
  // that is not movement colliding is passed over.
  ZEEntity* ghost = SpawnWithDonk(ZCVector3(5.0f, 0.0f, 0.0f));
  Box(ghost, 1.0f, false);
  struct Case
  {
    float reach;
    bool hits;
  };
  // The probe runs from x 0.866 (half the ship's extent, sqrt 3 / 2) to 1.732 + reach.
  const Case cases[] = {{20.0f, true}, {7.5f, true}, {7.0f, false}, {0.0f, false}};
  // Reach 7.5 ends at 9.232 and meets the wall at 9; reach 7 ends at 8.732 and falls short. The
  // hits come first, so the later zero counts also show that old records are dropped.
  for (const Case& c : cases)
  {
    mSpotter->mObstacleAvoidDinstance = c.reach;
    mSpotter->UpdateSpottedObstacles();
    ASSERT_EQ(mSpotter->mSpottedObstaclesHitRecords.GetLength(), c.hits ? 1 : 0) << c.reach;
    if (c.hits)
    {
      EXPECT_EQ(mSpotter->mSpottedObstaclesHitRecords[0].mHitDonk, wallDonk);
    }
  }
  // A ship without a main donk probes nothing.
  mSpotter->mObstacleAvoidDinstance = 20.0f;
  // Reach 20 hit the wall above, so an empty result can only come from the missing main donk.
  Ship()->mMainDonk = nullptr;
  mSpotter->UpdateSpottedObstacles();
  EXPECT_EQ(mSpotter->mSpottedObstaclesHitRecords.GetLength(), 0);
}
