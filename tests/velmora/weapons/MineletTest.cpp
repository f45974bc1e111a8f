// Minelets: how a mine scatters them, how they slow down and home, which contacts they react
// to.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/core/Random.h"
#include "tests/velmora/weapons/MineWorldFixture.h"
#include "velmora/pilots/SkirmishAvatar.h"

namespace
{
// Follows minelets from the mine that scatters them through slowing, homing and contact. Most
// tests skip the mine and spawn a minelet straight from a template, then set its velocity, target
// or flags by hand. Homing works between players, so the pilots here are built with the game's
// avatar class and registered in the universe. Motion is checked over a single Tick, for which
// gFrameDeltaTime has to be set first.
class MineletTest : public ZTMineWorldTest
{
protected:
  SkirmishMinelet* MakeMineletTemplate(bool inHoming = false)
  {
    SkirmishMinelet* minelet = MakeMineTemplate<SkirmishMinelet>();
    // Replaces the 1 second given by MakeMineTemplate, so that the scatter test can see the life
    // being divided by the slow motion.
    minelet->mTimeToLive = 4.0f;
    minelet->mIsHoming = inHoming;
    minelet->mHomingRadius = 50.0f;
    return minelet;
  }

  // Leaves out the mine itself and the minelets already destroyed. The order of Bullets() is kept,
  // and the scatter test relies on it to match minelets with draws.
  std::vector<SkirmishMinelet*> Minelets()
  {
    std::vector<SkirmishMinelet*> found;
    for (SkirmishBullet* bullet : Bullets())
      if (bullet->IsOfClass(SkirmishMinelet::sClass) && !bullet->IsAnyFlags(EOF_IsDestroyed))
        found.push_back(static_cast<SkirmishMinelet*>(bullet));
    return found;
  }

  // A player of the game's avatar class for inFaction flying a ship with a body at inLocation.
  SkirmishAvatar* MakeSkirmishPilot(int32 inFaction, const ZCVector3& inLocation)
  {
    SkirmishShip* ship = MakeTargetShip(inFaction, inLocation);
    // MakeTargetShip already gave the ship an avatar of the fixture's kind. This one takes its
    // place, so the links have to be set in both directions.
    SkirmishAvatar* avatar =
        ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    avatar->mFaction = inFaction;
    avatar->mMainEntity = ship;
    ship->mAvatar = avatar;
    mUniverse->mAvatars.Append(avatar);
    return avatar;
  }

  // A minelet flying at inVelocity, spawned straight from its template.
  SkirmishMinelet* MakeMinelet(const ZCVector3& inVelocity, bool inHoming = false,
                               ZOAvatar* inAvatar = nullptr)
  {
    SkirmishMinelet* minelet = SpawnFrom(MakeMineletTemplate(inHoming), ZCVector3(0, 0, 0), inAvatar);
    minelet->mVelocity = inVelocity;
    return minelet;
  }
};

// Predicts the scatter by drawing the same random numbers beforehand from the same seed. A change
// in the number or order of draws inside SpawnMinelets breaks the match.
TEST_F(MineletTest, AMineScattersItsMineletsInWorldAxes)
{
  struct Case
  {
    const char* name;
    int32 mineYaw;
    float slowMo;
  };
  const Case cases[] = {
      {"unturned", 0, 1.0f},
      {"a mine turned a quarter, in slow motion", 16384, 2.0f},
  };
  for (const Case& c : cases)
  {
    // The minelets of the row before would otherwise be counted too, giving 8 instead of 4.
    for (SkirmishMinelet* old : Minelets())
      old->Destroy();
    SkirmishMine* mineTemplate = MakeMineTemplate();
    mineTemplate->mNumberOfMinelets = 4;
    mineTemplate->mMineletTemplate = MakeMineletTemplate();
    mineTemplate->mMinMineletVelocity = ZCVector2(-5.0f, -5.0f);
    mineTemplate->mMaxMineletVelocity = ZCVector2(5.0f, 5.0f);
    SkirmishMine* mine = SpawnFrom(mineTemplate, ZCVector3(0, 0, 0));
    // The expected velocities below contain no rotation, so the quarter turn (16384 of 65536)
    // shows that the scatter ignores the mine's heading.
    mine->mRotation = ZCEulerRot(0, c.mineYaw, 0);
    mine->mSlowMoMultiplier = c.slowMo;
    mine->mTriggerID = 7;
    mine->mFaction = 2;

    // The same draws the scatter makes: x then y for each minelet.
    ZFSRand(99);
    std::vector<float> draws;
    // Eight draws: x and y for each of four minelets.
    for (int32 i = 0; i < 8; ++i)
      draws.push_back(ZFRandomFloat(-5.0f, 5.0f));
    // Starts the sequence again. Nothing between here and SpawnMinelets may draw a number, or the
    // pairs shift.
    ZFSRand(99);
    mine->SpawnMinelets();

    const std::vector<SkirmishMinelet*> minelets = Minelets();
    ASSERT_EQ(minelets.size(), 4u) << c.name;
    for (size_t i = 0; i < minelets.size(); ++i)
    {
      SkirmishMinelet* minelet = minelets[i];
      // Minelet i takes draws 2i and 2i + 1, so minelet 1 uses draws 2 and 3. In the second row
      // both are doubled.
      EXPECT_FLOAT_EQ(minelet->mVelocity.mX, draws[2 * i] * c.slowMo) << c.name << i;
      EXPECT_FLOAT_EQ(minelet->mVelocity.mY, draws[2 * i + 1] * c.slowMo) << c.name << i;
      EXPECT_GE(draws[2 * i], -5.0f);
      EXPECT_LT(draws[2 * i], 5.0f);
      EXPECT_EQ(minelet->mVelocity.mZ, 0.0f) << c.name << i;
      ZCVector3 forward = ZCMatrix(minelet->mRotation).GetAxis(0);
      // The dot product of two unit vectors is 1 when they agree, so the minelet's nose points
      // along its flight.
      EXPECT_NEAR(forward.Dot(minelet->mVelocity.GetNormalized()), 1.0f, 1e-3f) << c.name << i;
      EXPECT_EQ(minelet->mTriggerID, 7) << c.name << i;
      EXPECT_EQ(minelet->mFaction, 2) << c.name << i;
      // Doubled speed goes with halved life: 4 / 2 = 2 seconds in the second row.
      EXPECT_FLOAT_EQ(minelet->mTimeToLive, 4.0f / c.slowMo) << c.name << i;
      EXPECT_FLOAT_EQ(minelet->mSlowMoMultiplier, c.slowMo) << c.name << i;
    }
  }
}

TEST_F(MineletTest, AHomingMineletLooksForItsTargetBeforeItMoves)
{
  SkirmishAvatar* layer = MakeSkirmishPilot(2, ZCVector3(0, 0, 0));
  SkirmishAvatar* enemy = MakeSkirmishPilot(1, ZCVector3(20, 0, 0));
  SkirmishMine* mineTemplate = MakeMineTemplate();
  mineTemplate->mNumberOfMinelets = 1;
  mineTemplate->mMineletTemplate = MakeMineletTemplate(true);
  SkirmishMine* mine = SpawnFrom(mineTemplate, ZCVector3(0, 0, 0), layer);
  mine->SpawnMinelets();
  ASSERT_EQ(Minelets().size(), 1u);
  // No Tick has run since the scatter, so the target was found during SpawnMinelets. The enemy at
  // 20 is inside the homing radius of 50.
  EXPECT_EQ(Minelets()[0]->mTarget, enemy->mMainEntity);
}

TEST_F(MineletTest, DecelerationTakesItsShareOfEachFrame)
{
  struct Case
  {
    const char* name;
    float dt;
    bool homing;
    float expectedX;
  };
  // The first row loses 1/60 of its speed, from 60 to 59. In the second, a frame of zero length
  // must neither change the velocity nor turn it into NaN or infinity.
  const Case cases[] = {
      {"a sixtieth of a second at deceleration 1", 1.0f / 60.0f, false, 60.0f * (1.0f - 1.0f / 60.0f)},
      {"no frame time: a homing minelet keeps its velocity", 0.0f, true, 60.0f},
  };
  for (const Case& c : cases)
  {
    SkirmishAvatar* layer = MakeSkirmishPilot(2, ZCVector3(0, 500, 0));
    MakeSkirmishPilot(1, ZCVector3(0, 20, 0));
    SkirmishMinelet* minelet = MakeMinelet(ZCVector3(60, 0, 0), c.homing, layer);
    minelet->mMineletDeceleration = 1.0f;
    minelet->mMaxHomingAcceleration = 1000.0f;
    // A minelet spawned straight from its template has not searched yet, as the assertion on the
    // row without homing confirms.
    if (c.homing)
      minelet->FindTarget();
    ASSERT_EQ(minelet->mTarget != nullptr, c.homing) << c.name;
    gFrameDeltaTime = c.dt;
    minelet->Tick();
    EXPECT_FLOAT_EQ(minelet->mVelocity.mX, c.expectedX) << c.name;
    EXPECT_TRUE(std::isfinite(minelet->mVelocity.mY)) << c.name;
  }
}

TEST_F(MineletTest, HomingTurnsTheVelocityWithinItsAcceleration)
{
  // Flying +X at 60 with the target straight to its left (+Y): the wish is the velocity's own
  // length towards the target, and the change is limited.
  struct Case
  {
    const char* name;
    float maxAcceleration;
    ZCVector3 targetAt;
    ZCVector3 expected;
  };
  const float dt = 0.1f;
  // In the limited row 3 / sqrt(2) is about 2.12, so the velocity ends near (57.88, 2.12). In the
  // near row the wish is 2 / 0.1 = 20.
  const Case cases[] = {
      // Wish (0, 60): change (-60, 60), length 84.85 > 30 x 0.1: scaled to 3.
      {"limited", 30.0f, ZCVector3(0, 100, 0),
       ZCVector3(60.0f - 3.0f / std::sqrt(2.0f), 3.0f / std::sqrt(2.0f), 0)},
      // Target 2 away, nearer than a frame's reach (6): the wish is (0, 20).
      {"near target, unlimited", 1e6f, ZCVector3(0, 2, 0), ZCVector3(0, 20, 0)},
  };
  for (const Case& c : cases)
  {
    SkirmishAvatar* layer = MakeSkirmishPilot(2, ZCVector3(0, -500, 0));
    SkirmishMinelet* minelet = MakeMinelet(ZCVector3(60, 0, 0), true, layer);
    minelet->mMaxHomingAcceleration = c.maxAcceleration;
    // Set by hand because a target 100 away lies outside the radius of 50 that FindTarget
    // searches.
    minelet->mTarget = MakeTargetShip(1, c.targetAt);
    gFrameDeltaTime = dt;
    minelet->Tick();
    EXPECT_NEAR(minelet->mVelocity.mX, c.expected.mX, 1e-3f) << c.name;
    EXPECT_NEAR(minelet->mVelocity.mY, c.expected.mY, 1e-3f) << c.name;
    // Yaw grows against the sign of Y, hence the minus. A half turn is 32768, so the velocity (0,
    // 20) gives -16384.
    const int32 expectedYaw = static_cast<int32>(
        std::atan2(-static_cast<double>(c.expected.mY), c.expected.mX) * (32768.0 / 3.14159265358979323846));
    EXPECT_NEAR(minelet->mRotation.mYaw, expectedYaw, 2) << c.name;
  }
}

TEST_F(MineletTest, FindTargetTakesTheNearestEnemyStrictlyInsideTheRadius)
{
  SkirmishAvatar* layer = MakeSkirmishPilot(2, ZCVector3(0, 0, 0));
  // Nearer than any enemy, so it would win if factions were not compared.
  SkirmishAvatar* friendNear = MakeSkirmishPilot(2, ZCVector3(5, 0, 0));
  SkirmishAvatar* atEdge = MakeSkirmishPilot(1, ZCVector3(50, 0, 0));
  (void)friendNear;
  SkirmishMinelet* minelet = MakeMinelet(ZCVector3(0, 0, 0), true, layer);
  minelet->FindTarget();
  EXPECT_EQ(minelet->mTarget, nullptr) << "exactly at the radius is outside";
  SkirmishAvatar* inside = MakeSkirmishPilot(1, ZCVector3(0, 30, 0));
  minelet->FindTarget();
  EXPECT_EQ(minelet->mTarget, inside->mMainEntity);
  (void)atEdge;
  // The target found above is still set at this point, so the null afterwards shows that a search
  // without a player clears the old result.
  minelet->mAvatar = nullptr;
  minelet->FindTarget();
  EXPECT_EQ(minelet->mTarget, nullptr) << "without a player";
}

TEST_F(MineletTest, ReactsOnlyToBlockingDonksOfBlockingEntities)
{
  struct Case
  {
    const char* name;
    bool otherCanBlock;
    bool donkBlocks;
    bool proximity;
    bool expectArmed;
    bool expectDestroyed;
  };
  // Both the entity's and the donk's blocking flag are needed. Unlike a plain proximity mine,
  // which waits for its next Tick, the minelet is already destroyed when HandleImpact returns.
  const Case cases[] = {
      {"blocking contact, proximity: explodes at once", true, true, true, true, true},
      {"blocking contact, not proximity: nothing of its own", true, true, false, false, false},
      {"the donk does not block", true, false, true, false, false},
      {"the entity does not block", false, true, true, false, false},
  };
  for (const Case& c : cases)
  {
    SkirmishMinelet* minelet = MakeMinelet(ZCVector3(0, 0, 0));
    minelet->mProximityMine = c.proximity;
    SkirmishShip* other = MakeTargetShip(1, ZCVector3(0, 5, 0));
    other->mCanBlock = c.otherCanBlock;
    other->mMainDonk->mIsMovementBlocking = c.donkBlocks;
    minelet->HandleImpact(other, nullptr);
    EXPECT_EQ(minelet->mTimeToLive == 0.001f, c.expectArmed) << c.name;
    EXPECT_EQ(minelet->IsAnyFlags(EOF_IsDestroyed) != 0, c.expectDestroyed) << c.name;
  }
}
}  // namespace
