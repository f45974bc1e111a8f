// The bot ships' spotters: who counts as an enemy, which spotted ship becomes the target, the
// hostile turrets known from the start, the entities worth a detour, the friends a support ship
// sees, and how a wanted direction becomes a snapped heading and a velocity (with the pull back
// into the playing sphere and the push away from obstacles).
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/ai/AIComponents.h"
#include "engine/world/InventoryDepot.h"
#include "tests/velmora/weapons/MineWorldFixture.h"
#include "velmora/bots/ShipSpotters.h"
#include "velmora/objects/GameObjects.h"
#include "velmora/rules/WormholeTrigger.h"

namespace
{
// Fixture with a ship of faction 1 at the origin and a spotter that steers it. Every spotter from
// MakeSpotter shares the one controller, so they all see the world from this ship.
class ShipSpotterTest : public ZTMineWorldTest
{
protected:
  void SetUp() override
  {
    ZTMineWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    mOwn = MakeTargetShip(1, ZCVector3(0.0f, 0.0f, 0.0f));
    mOwn->mAirSpeed = 10.0f;
    mOwn->mBoostAmount = 2.0f;
    mController.SetAvatar(mOwn->mAvatar);
    mSpotter = MakeSpotter<ZOAICSkirmishShipSpotter>();
  }

  // Makes a spotter of class T that sees 50 units far. Setting the owner already fills the enemy
  // list from the level's turrets, so a test that wants turrets there must list them before
  // calling this.
  template <class T>
  T* MakeSpotter()
  {
    T* spotter = static_cast<T*>(
        ZFCreateObject(T::sClass, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    spotter->SetOwnerController(&mController);
    spotter->mVisibilityRadius = 50.0f;
    return spotter;
  }

  // Steers toward inDirection at full speed without obstacles; the ship's new velocity.
  ZCVector3 Steer(const ZCVector3& inDirection, bool inAvoid = false, float inFraction = 1.0f)
  {
    mSpotter->MoveInDirection(inDirection, inAvoid, inFraction);
    return mOwn->mDesiredVelocity;
  }

  static void ExpectNear(const ZCVector3& inActual, const ZCVector3& inExpected, const char* inWhy)
  {
    EXPECT_NEAR(inActual.mX, inExpected.mX, 1e-4f) << inWhy;
    EXPECT_NEAR(inActual.mY, inExpected.mY, 1e-4f) << inWhy;
    EXPECT_NEAR(inActual.mZ, inExpected.mZ, 1e-4f) << inWhy;
  }

  ZCAIComponentController mController;
  SkirmishShip* mOwn = nullptr;
  ZOAICSkirmishShipSpotter* mSpotter = nullptr;
};

TEST_F(ShipSpotterTest, EnemiesAreUncloakedEnemyShipsAndHostileTurretsAndHubs)
{
  SkirmishShip* cloakedEnemy = MakeTargetShip(2, ZCVector3(5.0f, 0.0f, 0.0f));
  cloakedEnemy->mIsCloaked = 1;
  // It gets the enemy faction by hand, so the missing pilot is the one thing that rules it out.
  SkirmishShip* unpiloted = MakeShip(nullptr, ZCVector3(6.0f, 0.0f, 0.0f));
  unpiloted->mFaction = 2;
  struct Case
  {
    const char* why;
    ZEEntity* entity;
    bool enemy;
  };
  // Faction alone does not decide: the rock is hostile but belongs to none of the accepted
  // classes. A null entity is answered with false.
  const Case cases[] = {
      {"an enemy ship", MakeTargetShip(2, ZCVector3(3.0f, 0.0f, 0.0f)), true},
      {"a friendly ship", MakeTargetShip(1, ZCVector3(4.0f, 0.0f, 0.0f)), false},
      {"a cloaked enemy ship", cloakedEnemy, false},
      {"a ship nobody flies", unpiloted, false},
      {"an enemy turret", MakeTarget(SkirmishTurret::sClass, 2, ZCVector3(7.0f, 0.0f, 0.0f)), true},
      {"an own turret", MakeTarget(SkirmishTurret::sClass, 1, ZCVector3(8.0f, 0.0f, 0.0f)), false},
      {"an enemy hub", MakeTarget(SkirmishSinglePlayerHub::sClass, 2, ZCVector3(9.0f, 0.0f, 0.0f)), true},
      {"an own hub", MakeTarget(SkirmishSinglePlayerHub::sClass, 1, ZCVector3(10.0f, 0.0f, 0.0f)), false},
      {"a hostile rock", MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 2, ZCVector3(11.0f, 0.0f, 0.0f)),
       false},
      {"nothing", nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mSpotter->IsEnemyEntity(c.entity), c.enemy) << c.why;
}

TEST_F(ShipSpotterTest, ChooseTargetTakesTheNearestLiveShipAndTheFirstOfEquals)
{
  EXPECT_FALSE(mSpotter->ChooseTarget());
  EXPECT_EQ(mSpotter->mCurrentTarget, nullptr);

  // The turret at 1 and the wreck at 2 are closer than the expected ship at 6, so picking by
  // distance alone would fail.
  ZEEntity* nearTurret = MakeTarget(SkirmishTurret::sClass, 2, ZCVector3(1.0f, 0.0f, 0.0f));
  SkirmishShip* wreck = MakeTargetShip(2, ZCVector3(2.0f, 0.0f, 0.0f));
  wreck->mFlags |= EOF_IsDestroyed;
  SkirmishShip* first = MakeTargetShip(2, ZCVector3(0.0f, 6.0f, 0.0f));
  SkirmishShip* equal = MakeTargetShip(2, ZCVector3(-6.0f, 0.0f, 0.0f));
  SkirmishShip* far = MakeTargetShip(2, ZCVector3(20.0f, 0.0f, 0.0f));
  // The order of the list matters. The far ship comes before the nearest, so an early candidate
  // must be replaced, and of the two at distance 6 the one added first must stay.
  for (ZEEntity* entity : {nearTurret, static_cast<ZEEntity*>(wreck), static_cast<ZEEntity*>(far),
                           static_cast<ZEEntity*>(first), static_cast<ZEEntity*>(equal)})
    mSpotter->mSpottedEnemies.Append(entity);
  EXPECT_TRUE(mSpotter->ChooseTarget());
  EXPECT_EQ(mSpotter->mCurrentTarget, first);

  // Only turrets and wrecks left: the old target goes.
  mSpotter->mSpottedEnemies.Reset();
  mSpotter->mSpottedEnemies.Append(nearTurret);
  mSpotter->mSpottedEnemies.Append(wreck);
  EXPECT_FALSE(mSpotter->ChooseTarget());
  EXPECT_EQ(mSpotter->mCurrentTarget, nullptr);
}

TEST_F(ShipSpotterTest, HostileTurretsAreSpottedFromTheStartUntilTheFirstRefresh)
{
  SkirmishGameLogic* logic = mSkirmish;
  // Ten times the sight radius away: the seeding from the level's list does not look at distance.
  ZEEntity* enemyTurret = MakeTarget(SkirmishTurret::sClass, 2, ZCVector3(500.0f, 0.0f, 0.0f));
  ZEEntity* ownTurret = MakeTarget(SkirmishTurret::sClass, 1, ZCVector3(5.0f, 0.0f, 0.0f));
  ZEEntity* rock = MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 2, ZCVector3(6.0f, 0.0f, 0.0f));
  // The level's list may hold empty entries, and the seeding has to step over them.
  logic->mTurretsInLevel.Append(nullptr);
  logic->mTurretsInLevel.Append(enemyTurret);
  logic->mTurretsInLevel.Append(ownTurret);
  logic->mTurretsInLevel.Append(rock);

  // A new spotter is needed, because mSpotter was given its owner in SetUp, when the list did not
  // yet hold these turrets.
  ZOAICSkirmishShipSpotter* spotter = MakeSpotter<ZOAICSkirmishShipSpotter>();
  ASSERT_EQ(spotter->mSpottedEnemies.GetLength(), 1);
  EXPECT_EQ(spotter->mSpottedEnemies[0], enemyTurret);

  // A controller without an avatar has no faction to compare: nothing is seeded.
  ZCAIComponentController lonely;
  ZOAICSkirmishShipSpotter* unowned = static_cast<ZOAICSkirmishShipSpotter*>(ZFCreateObject(
      ZOAICSkirmishShipSpotter::sClass, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
  EXPECT_EQ(unowned->SetOwnerController(&lonely), &lonely);
  EXPECT_EQ(unowned->mSpottedEnemies.GetLength(), 0);

  // The timed refresh rebuilds the list from the ships in sight (the turret is far away).
  spotter->mUpdateSpottedEntitiesInterval = 1.0f;
  // Obstacles and entities are refreshed on separate timers. This long interval, counted from now,
  // holds the obstacle refresh back so that the tick concerns entities alone.
  spotter->mUpdateSpottedObstaclesInterval = 1000.0f;
  spotter->mPreviousSpottedObstacleUpdateTime = gGameTime;
  SkirmishShip* enemy = MakeTargetShip(2, ZCVector3(10.0f, 0.0f, 0.0f));
  spotter->Tick();
  ASSERT_EQ(spotter->mSpottedEnemies.GetLength(), 1);
  EXPECT_EQ(spotter->mSpottedEnemies[0], enemy);
  // The refresh notes its time, from which the next interval is counted.
  EXPECT_EQ(spotter->mPreviousSpottedEntitiesUpdateTime, gGameTime);
}

TEST_F(ShipSpotterTest, DepotsAndWormholeTriggersAreOfInterest)
{
  struct Case
  {
    const char* why;
    ZOClass* type;
    bool interesting;
  };
  // Interest goes by class: the four entities are spawned at the same place, so distance cannot
  // explain the different answers.
  const Case cases[] = {
      {"a pickup depot", ZEInventoryObjectDepot::sClass, true},
      {"a wormhole trigger", WormholeTrigger::sClass, true},
      {"a ship", SkirmishShip::sClass, false},
      {"a turret", SkirmishTurret::sClass, false},
  };
  for (const Case& c : cases)
  {
    ZEEntity* entity =
        mUniverse->SpawnEntity(c.type, ZCVector3(30.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr);
    ASSERT_NE(entity, nullptr) << c.why;
    EXPECT_EQ(mSpotter->IsEntityOfInterest(entity), c.interesting) << c.why;
  }
  EXPECT_FALSE(mSpotter->IsEntityOfInterest(nullptr));
}

TEST_F(ShipSpotterTest, SupportSpotterKeepsTheFriendsInSightInAvatarOrder)
{
  ZOAICSkirmishShipSupportSpotter* support = MakeSpotter<ZOAICSkirmishShipSupportSpotter>();
  SkirmishShip* second = MakeTargetShip(1, ZCVector3(-20.0f, 0.0f, 0.0f));
  // Exactly at the radius of 50, which no longer counts as in sight, while the friend at 49.9
  // does.
  SkirmishShip* atTheEdge = MakeTargetShip(1, ZCVector3(50.0f, 0.0f, 0.0f));
  SkirmishShip* wreck = MakeTargetShip(1, ZCVector3(3.0f, 0.0f, 0.0f));
  wreck->mFlags |= EOF_IsDestroyed;
  SkirmishShip* enemy = MakeTargetShip(2, ZCVector3(4.0f, 0.0f, 0.0f));
  SkirmishShip* first = MakeTargetShip(1, ZCVector3(0.0f, 49.9f, 0.0f));
  MakeAvatar(true)->mFaction = 1;  // a friend without a ship
  // The order is that of the avatars, not of distance.
  mUniverse->mAvatars.Remove(second->mAvatar);
  // This ship was made before the other friend and is nearer, 20 against 49.9. With its avatar
  // moved to the end, the expected order differs from both the order of creation and that of
  // distance.
  mUniverse->mAvatars.Append(second->mAvatar);

  support->mUpdateSpottedEntitiesInterval = 1.0f;
  support->mUpdateSpottedObstaclesInterval = 1000.0f;
  support->mPreviousSpottedObstacleUpdateTime = gGameTime;
  support->Tick();
  ASSERT_EQ(support->mFriendlyShips.GetLength(), 2);
  EXPECT_EQ(support->mFriendlyShips[0], first);
  EXPECT_EQ(support->mFriendlyShips[1], second);
  EXPECT_FALSE(support->mFriendlyShips.Contains(atTheEdge));
  // The base refresh ran too.
  EXPECT_TRUE(support->mSpottedEnemies.Contains(enemy));

  // Rebuilt, not kept: a friend who flew away is gone.
  first->mLocation = ZCVector3(0.0f, 80.0f, 0.0f);
  // Longer than the interval of 1, so the next tick refreshes again.
  gGameTime += 2.0f;
  support->Tick();
  ASSERT_EQ(support->mFriendlyShips.GetLength(), 1);
  EXPECT_EQ(support->mFriendlyShips[0], second);
}

TEST_F(ShipSpotterTest, HeadingSnapsToThirtyTwoDirections)
{
  struct Case
  {
    ZCVector3 direction;
    int32 yaw;
  };
  // A turn has 65536 units and a step 2048, with Y counted negatively. (1, 1) is -8192, which
  // wraps to 57344. In the last case the heading is 4095, one unit short of 4096, and still drops
  // to 2048: headings are rounded down, not to the nearest step.
  const Case cases[] = {
      {ZCVector3(1.0f, 0.0f, 0.0f), 0},
      {ZCVector3(1.0f, 1.0f, 0.0f), 57344},
      {ZCVector3(1.0f, -1.0f, 0.0f), 8192},
      {ZCVector3(0.0f, 1.0f, 0.0f), 49152},
      {ZCVector3(-1.0f, 0.0f, 0.0f), 32768},
      {ZCVector3(1.0f, 0.0f, 7.0f), 0},  // flattened first
      // 2047 units below a multiple: the multiple below it.
      {ZCVector3(std::cos(-4095.0f * 6.2831853f / 65536.0f), std::sin(-4095.0f * 6.2831853f / 65536.0f),
                 0.0f),
       2048},
  };
  for (const Case& c : cases)
  {
    mOwn->mDesiredRotation = ZCEulerRot(123, 456, 789);
    mSpotter->MoveInDirection(c.direction, false, 1.0f);
    EXPECT_EQ(mOwn->mDesiredRotation.mYaw, c.yaw) << c.direction.mX << "," << c.direction.mY;
    EXPECT_EQ(mOwn->mDesiredRotation.mPitch, 123);
    EXPECT_EQ(mOwn->mDesiredRotation.mRoll, 789);
  }

  // Any direction: a multiple of 2048 at most one step behind the true heading.
  std::mt19937 generator(1234);
  // The generator above has a fixed seed, so the same 200 directions are tried in each run and a
  // failure can be repeated.
  std::uniform_real_distribution<float> component(-1.0f, 1.0f);
  for (int32 i = 0; i < 200; ++i)
  {
    const ZCVector3 direction(component(generator), component(generator), 0.0f);
    mSpotter->MoveInDirection(direction, false, 1.0f);
    const int32 yaw = mOwn->mDesiredRotation.mYaw;
    ASSERT_EQ(yaw % 2048, 0);
    ASSERT_GE(yaw, 0);
    ASSERT_LT(yaw, 65536);
    const double trueUnits = std::atan2(-direction.mY, direction.mX) / (2.0 * 3.14159265358979) * 65536.0;
    // How far the snapped yaw lags behind the true heading. Two turns are added because std::fmod
    // keeps the sign of its argument and the difference can be negative. A yaw ahead of the
    // heading would come out near 65536 and fail.
    const double behind = std::fmod(trueUnits - yaw + 65536.0 * 2.0, 65536.0);
    // The extra unit allows for rounding when the direction is turned into whole units.
    EXPECT_LT(behind, 2048.0 + 1.0) << direction.mX << "," << direction.mY;
  }
}

TEST_F(ShipSpotterTest, SpeedIsAirSpeedTimesFractionAndBoost)
{
  // The height is dropped before the length is taken: (0, 3, 4) becomes (0, 1, 0), and 10 * 0.5
  // gives 5. Dropping it afterwards would give 3.
  ExpectNear(Steer(ZCVector3(0.0f, 3.0f, 4.0f), false, 0.5f), ZCVector3(0.0f, 5.0f, 0.0f),
             "flattened and scaled");
  mOwn->mCurrentlyEnergyBoosting = 1;
  // The boost multiplies on top of the fraction: 10 * 0.5 * 2 = 10.
  ExpectNear(Steer(ZCVector3(2.0f, 0.0f, 0.0f), false, 0.5f), ZCVector3(10.0f, 0.0f, 0.0f), "boosting");
  mOwn->mCurrentlyEnergyBoosting = 0;
  // Nowhere to go: no velocity and no NaN.
  ExpectNear(Steer(ZCVector3(0.0f, 0.0f, 1.0f)), ZCVector3(0.0f, 0.0f, 0.0f), "straight up only");
  EXPECT_EQ(mOwn->mDesiredRotation.mYaw, 0);
}

TEST_F(ShipSpotterTest, WorldBoundPullsBackAcrossTheBand)
{
  struct Case
  {
    const char* why;
    // Width of the zone inside the world radius where the pull grows. With a width of zero or less
    // there is no slope to divide by: the pull is 0 up to the radius and 1 beyond it.
    float band;
    ZCVector3 location;
    // How far the ship is into the band, divided by its width. At 90 with radius 100 and width 20
    // that is (90 - 80) / 20 = 0.5. It is not capped, so 120 gives 2.
    float weight;  // of the pull toward the origin
  };
  const Case cases[] = {
      {"at the inner edge of the band", 20.0f, ZCVector3(80.0f, 0.0f, 0.0f), 0.0f},
      {"half way through the band", 20.0f, ZCVector3(90.0f, 0.0f, 0.0f), 0.5f},
      {"at the world radius", 20.0f, ZCVector3(100.0f, 0.0f, 0.0f), 1.0f},
      {"beyond it", 20.0f, ZCVector3(120.0f, 0.0f, 0.0f), 2.0f},
      {"a band of no width, at the radius", 0.0f, ZCVector3(100.0f, 0.0f, 0.0f), 0.0f},
      {"a band of no width, beyond", 0.0f, ZCVector3(100.5f, 0.0f, 0.0f), 1.0f},
      {"a negative band, inside", -5.0f, ZCVector3(99.0f, 0.0f, 0.0f), 0.0f},
      {"a negative band, beyond", -5.0f, ZCVector3(101.0f, 0.0f, 0.0f), 1.0f},
  };
  mSpotter->mShouldStayInWorldRadius = 1;
  mSpotter->mWorldRadius = 100.0f;
  for (const Case& c : cases)
  {
    mSpotter->mWorldBoundReturnDistance = c.band;
    mOwn->mLocation = c.location;
    // Wanting to fly sideways: the pull bends the course back toward the origin.
    const ZCVector3 expected = ZCVector3(-c.weight, 1.0f, 0.0f).GetNormalized() * 10.0f;
    ExpectNear(Steer(ZCVector3(0.0f, 1.0f, 0.0f)), expected, c.why);
  }

  // The pull keeps its height; the wanted direction never has any.
  mSpotter->mWorldBoundReturnDistance = 20.0f;
  // At distance 100 the weight is 1. With no wanted direction the pull alone remains, (0, -0.6,
  // -0.8), and it keeps its vertical part.
  mOwn->mLocation = ZCVector3(0.0f, 60.0f, 80.0f);
  ExpectNear(Steer(ZCVector3(0.0f, 0.0f, 0.0f)), ZCVector3(0.0f, -6.0f, -8.0f), "straight back");
  // Switched off: no pull at all.
  mSpotter->mShouldStayInWorldRadius = 0;
  mOwn->mLocation = ZCVector3(500.0f, 0.0f, 0.0f);
  ExpectNear(Steer(ZCVector3(0.0f, 1.0f, 0.0f)), ZCVector3(0.0f, 10.0f, 0.0f), "switched off");
}

TEST_F(ShipSpotterTest, ObstaclesPushByHowCloseTheyAre)
{
  struct Case
  {
    const char* why;
    // The push grows from 0 at a gap of avoid to 1 at a gap of closeness.
    float avoid, closeness;
    float gap;  // from the edge of the own ship's bounds to the hit
    // (avoid - gap) / (avoid - closeness), not capped at either end: a gap of 5 gives 25 / 20 =
    // 1.25 and a gap of 40 gives -10 / 20 = -0.5. When both distances are equal there is nothing
    // to divide by, and the weight is 1 inside and 0 otherwise.
    float weight;
  };
  const Case cases[] = {
      {"closer than the closest allowed", 30.0f, 10.0f, 5.0f, 1.25f},
      {"at the closest allowed", 30.0f, 10.0f, 10.0f, 1.0f},
      {"half way", 30.0f, 10.0f, 20.0f, 0.5f},
      {"at the avoid distance", 30.0f, 10.0f, 30.0f, 0.0f},
      {"farther: pulls toward it", 30.0f, 10.0f, 40.0f, -0.5f},
      {"no ramp, inside", 10.0f, 10.0f, 5.0f, 1.0f},
      {"no ramp, at it", 10.0f, 10.0f, 10.0f, 0.0f},
      {"no ramp, beyond", 10.0f, 10.0f, 20.0f, 0.0f},
  };
  // The own ship's bounds reach this far in every direction (its bounding sphere).
  const float reach = mOwn->mMainDonk->GetWorldRadiusAlong(ZCVector3(1.0f, 0.0f, 0.0f));
  // With a reach of 0 the cases could not tell whether the gap is measured from the ship's edge or
  // from its centre.
  ASSERT_GT(reach, 0.0f);
  for (const Case& c : cases)
  {
    mSpotter->mObstacleAvoidDinstance = c.avoid;
    mSpotter->mMaxObstacleCloseness = c.closeness;
    mSpotter->mSpottedObstaclesHitRecords.Reset();
    ZCHitRecord hit{};
    // The reach is added so that the gap is what remains once the ship's own bounds are taken off.
    hit.mLocation = ZCVector3(reach + c.gap, 0.0f, 0.0f);
    hit.mNormal = ZCVector3(0.0f, 3.0f, 4.0f);  // flattened to (0, 1, 0)
    mSpotter->mSpottedObstaclesHitRecords.Append(hit);
    // The push acts along the flattened normal, here Y, and not along the line to the hit. Its
    // weight is added to the wanted X direction before the sum is normalised.
    const ZCVector3 expected = ZCVector3(1.0f, c.weight, 0.0f).GetNormalized() * 10.0f;
    ExpectNear(Steer(ZCVector3(1.0f, 0.0f, 0.0f), true), expected, c.why);
    // Not asked to avoid: the obstacle is ignored.
    ExpectNear(Steer(ZCVector3(1.0f, 0.0f, 0.0f), false), ZCVector3(10.0f, 0.0f, 0.0f), c.why);
  }

  // Two obstacles add up; a normal of nothing pushes nowhere.
  mSpotter->mObstacleAvoidDinstance = 30.0f;
  mSpotter->mMaxObstacleCloseness = 10.0f;
  mSpotter->mSpottedObstaclesHitRecords.Reset();
  ZCHitRecord left{}, below{}, flat{};
  // This gap and the next are 20, half way between 30 and 10, so each record pushes with a weight
  // of 0.5 along its normal.
  left.mLocation = ZCVector3(0.0f, reach + 20.0f, 0.0f);
  left.mNormal = ZCVector3(0.0f, -1.0f, 0.0f);
  below.mLocation = ZCVector3(-reach - 20.0f, 0.0f, 0.0f);
  below.mNormal = ZCVector3(1.0f, 0.0f, 0.0f);
  flat.mLocation = ZCVector3(5.0f, 0.0f, 0.0f);
  // This normal points straight up and flattens to nothing, so the record adds no push although
  // its hit is the closest of the three.
  flat.mNormal = ZCVector3(0.0f, 0.0f, 1.0f);
  for (const ZCHitRecord& record : {left, below, flat})
    mSpotter->mSpottedObstaclesHitRecords.Append(record);
  // The pushes (0, -0.5) and (0.5, 0) add up to (0.5, -0.5). No direction was asked for, so the
  // obstacles alone set the course, and still at the full speed of 10.
  ExpectNear(Steer(ZCVector3(0.0f, 0.0f, 0.0f), true), ZCVector3(0.5f, -0.5f, 0.0f).GetNormalized() * 10.0f,
             "two pushes");
}
}  // namespace
