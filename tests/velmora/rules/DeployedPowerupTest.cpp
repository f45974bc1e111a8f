// The deployed powerups: whom the astral storm strikes and pushes (and its replicated effect),
// the warp buffer's field and the slowdown it hands out once, the mines' placement and faction,
// the trip wire's buoys (their drift, their stop strictly beyond the distance, the wire that
// catches every ship crossing it in one frame) and a buoy left without its partner; the two
// uses that assert the authority.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/net/NetRole.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "tests/engine/mesh/RigidMeshTestSupport.h"
#include "tests/velmora/weapons/MineWorldFixture.h"
#include "velmora/rules/DeployedPowerups.h"
#include "velmora/rules/Pickups.h"
#include "velmora/rules/PowerupEffects.h"

namespace
{
// Compares the three angles exactly, with no tolerance and no wrap-around, so two numbers for the
// same direction count as different. That suits these tests, which expect a rotation to be copied
// or set unchanged.
bool SameRotation(const ZCEulerRot& inA, const ZCEulerRot& inB)
{
  return inA.mPitch == inB.mPitch && inA.mYaw == inB.mYaw && inA.mRoll == inB.mRoll;
}

// Some tests write to the class templates of the slowdown and the buoy, because the powerup or
// field under test creates those objects itself and leaves no instance to set up beforehand. The
// templates outlive a test, so SetUp saves the changed values and TearDown puts them back; a test
// that changes another template value must add it to both.
class DeployedPowerupTest : public ZTMineWorldTest
{
protected:
  void SetUp() override
  {
    ZTMineWorldTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so the failure has to be
    // asked for here before the class templates are touched.
    if (HasFatalFailure())
      return;
    mSlowdownDefault = static_cast<WarpBufferSpeedPowerup*>(WarpBufferSpeedPowerup::sClass->mObjectTemplate);
    mBooeyDefault = static_cast<TripWireBooey*>(TripWireBooey::sClass->mObjectTemplate);
    ASSERT_NE(mSlowdownDefault, nullptr);
    ASSERT_NE(mBooeyDefault, nullptr);
    // Factor first, timer second: TearDown reads them back by these positions.
    mSavedSlowdown = {mSlowdownDefault->mFactor, mSlowdownDefault->mTimer};
    mSavedSpeed = mBooeyDefault->mMovementSpeed;
  }

  void TearDown() override
  {
    // Googletest runs TearDown even after a fatal failure in SetUp, so this pointer can still be
    // null here.
    if (mSlowdownDefault)
    {
      mSlowdownDefault->mFactor = mSavedSlowdown[0];
      mSlowdownDefault->mTimer = mSavedSlowdown[1];
    }
    if (mBooeyDefault)
      mBooeyDefault->mMovementSpeed = mSavedSpeed;
    ZTMineWorldTest::TearDown();
  }

  // A piloted ship of inFaction with a 2-unit box hull that segments hit; with inBrain, a local
  // brain that takes pushes.
  SkirmishShip* MakeFlownShip(int32 inFaction, const ZCVector3& inLocation, bool inBrain = false)
  {
    SkirmishShip* ship = MakePilotedShip(inFaction, inLocation);
    ship->mCanBlock = 1;
    ship->mEverMoves = 1;
    ZORigidMeshDonk* hull = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), ship);
    // The box reaches 1 unit to either side of the ship's centre. The wire tests rely on that
    // size: a hull centred on the wire is crossed, one centred 10 units beside it is not.
    hull->mIsMovementBlocking = 1;
    hull->mIsMovementColliding = 1;
    hull->SetRigidMesh(ZTMakeBoxMesh(mSkirmish, ZCVector3(1.0f, 1.0f, 1.0f)));
    ship->AddVisibleDonk(hull);
    ship->mMainDonk = hull;
    // Comes after the hull is attached and made the main donk, so that the update covers the hull
    // too and it stands where the ship was spawned.
    ship->UpdateTransforms();
    if (!inBrain)
      return ship;
    // Brain and avatar are linked both ways. The storm's push depends on this: a ship whose avatar
    // has no brain is expected to be damaged but to keep its velocity.
    ZOLocalBrain* brain = ZFCreateObjectOfClass<ZOLocalBrain>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    brain->mAvatar = ship->mAvatar;
    ship->mAvatar->mBrain = brain;
    return ship;
  }

  // The spawned, live entities of inClass.
  std::vector<ZEEntity*> Spawned(ZOClass* inClass)
  {
    std::vector<ZEEntity*> found;
    // The class must match exactly, so a derived class is not found: asking for SkirmishMine
    // leaves out a SkirmishDisguiseMine. Empty slots and destroyed entities still in the list are
    // skipped. The result follows the order of the sector's list, and callers should not read a
    // meaning into it.
    for (ZEEntity* entity : mUniverse->mSpawnSector->mEntities)
      if (entity && entity->mClass == inClass && !entity->IsAnyFlags(EOF_IsDestroyed))
        found.push_back(entity);
    return found;
  }

  // A buoy of inAvatar's at inLocation.
  TripWireBooey* MakeBooey(const ZCVector3& inLocation, ZOAvatar* inAvatar = nullptr)
  {
    return static_cast<TripWireBooey*>(
        mUniverse->SpawnEntity(TripWireBooey::sClass, inLocation, ZCEulerRot(0, 0, 0), inAvatar, nullptr));
  }

  // Two paired buoys at inA (the primary) and inB.
  void MakeWire(const ZCVector3& inA, const ZCVector3& inB, ZOAvatar* inAvatar, TripWireBooey*& outA,
                TripWireBooey*& outB)
  {
    outA = MakeBooey(inA, inAvatar);
    outB = MakeBooey(inB, inAvatar);
    outA->mOtherBooey = outB;
    outB->mOtherBooey = outA;
    // Only the primary gets the debuff's duration and rotation, so a test of catching ships must
    // tick outA.
    outA->mPrimaryBooey = 1;
    outA->mDurationOfDebuff = 4.0f;
    outA->mDesiredShipRotations = ZCEulerRot(100, 200, 300);
    // Far more than the gaps the tests lay, the widest being 101 units, so a buoy stops for
    // distance only where a test lowers its limit.
    outA->mMaxDistanceBetweenBooeys = 1000.0f;
    outB->mMaxDistanceBetweenBooeys = 1000.0f;
  }

  // A beam donk on inBooey, not spawning.
  ZOParticleSystemDonk* GiveBeam(TripWireBooey* inBooey)
  {
    ZOParticleSystemDonk* beam = ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), inBooey);
    inBooey->mWireBeam = beam;
    return beam;
  }

  // Tells whether the ship holds an EMPDebuff, as 1 or 0; it is not a count. A second debuff would
  // still give 1, so tests that must rule out a duplicate check the inventory's length instead.
  static int32 Emps(SkirmishShip* inShip)
  {
    int32 index = -1;
    return inShip->mInventory.FindItemOfClass(EMPDebuff::sClass, &index) ? 1 : 0;
  }

  // Searches the recorded fatal messages for inText as a substring, so the rest of the message may
  // vary. The text is widened one char at a time, which is right for plain ASCII only.
  bool FatalSaid(const char* inText)
  {
    const std::u16string wanted(inText, inText + std::char_traits<char>::length(inText));
    for (const std::u16string& fatal : Fatals())
      if (fatal.find(wanted) != std::u16string::npos)
        return true;
    return false;
  }

  // The class templates, not spawned objects; null until SetUp has found them.
  WarpBufferSpeedPowerup* mSlowdownDefault = nullptr;
  TripWireBooey* mBooeyDefault = nullptr;
  std::vector<float> mSavedSlowdown;
  float mSavedSpeed = 0.0f;
};

// ---- Astral storm ----

TEST_F(DeployedPowerupTest, TheStormSparesItsUserAndOwnSideMinesAndTurretsAndPushesOnlyEnemyPilotsFlat)
{
  enum Kind
  {
    EK_EnemyPilot,
    EK_AllyPilot,
    EK_EnemyPilotNotMoving,
    EK_EnemyPilotWithoutBrain,
    EK_EnemyPilotsOtherShip,
    EK_OwnMine,
    EK_EnemyMine,
    EK_OwnTurret,
    EK_EnemyTurret,
    EK_EnemyRockOutOfRange,
  };
  struct Case
  {
    const char* mName;
    Kind mKind;
    float mExpectHealth;
    bool mExpectPush;
  };
  // The damage is 30, so 70 means struck once and 100 means spared. The targets at (6, 8, 5) are
  // sqrt(125), about 11.2 units away and inside the radius of 20; the rock at 60 is outside it.
  const Case cases[] = {
      {"enemy pilot's ship: struck and pushed", EK_EnemyPilot, 70.0f, true},
      {"ally's ship: struck, never pushed", EK_AllyPilot, 70.0f, false},
      {"enemy ship that never moves: struck only", EK_EnemyPilotNotMoving, 70.0f, false},
      {"enemy ship without a brain to push it: struck only", EK_EnemyPilotWithoutBrain, 70.0f, false},
      {"enemy's ship that is not the one it flies: struck only", EK_EnemyPilotsOtherShip, 70.0f, false},
      {"own side's mine", EK_OwnMine, 100.0f, false},
      {"enemy mine", EK_EnemyMine, 70.0f, false},
      {"own side's turret", EK_OwnTurret, 100.0f, false},
      {"enemy turret", EK_EnemyTurret, 70.0f, false},
      {"out of range", EK_EnemyRockOutOfRange, 100.0f, false},
  };
  // The target stands above and beside the user: the push must lose its height.
  const ZCVector3 at(6.0f, 8.0f, 5.0f);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishShip* user = MakeFlownShip(1, ZCVector3(0, 0, 0));
    ZEEntity* target = nullptr;
    switch (c.mKind)
    {
      case EK_EnemyPilot:
      case EK_AllyPilot:
      case EK_EnemyPilotNotMoving:
      case EK_EnemyPilotWithoutBrain:
      case EK_EnemyPilotsOtherShip:
      {
        SkirmishShip* ship =
            MakeFlownShip(c.mKind == EK_AllyPilot ? 1 : 2, at, c.mKind != EK_EnemyPilotWithoutBrain);
        // The ally's row expects 70 as well, so the target has to accept damage from its own side.
        ship->mCanBeDamagedByFriendlies = 1;
        ship->mEverMoves = c.mKind == EK_EnemyPilotNotMoving ? 0 : 1;
        // The target keeps its enemy avatar, but that avatar now flies another ship. The
        // replacement stands at 900, far outside the radius, so the storm does not reach it.
        if (c.mKind == EK_EnemyPilotsOtherShip)
          ship->mAvatar->mMainEntity = MakeShip(nullptr, ZCVector3(900, 0, 0));
        target = ship;
        break;
      }
      case EK_OwnMine:
      case EK_EnemyMine:
      {
        SkirmishMine* mine = SpawnFrom(MakeMineTemplate(), at);
        // The mine is spawned without a pilot to take a side from, so its faction is set by hand.
        mine->mFaction = c.mKind == EK_OwnMine ? 1 : 2;
        mine->mIsDamageable = 1;
        mine->mHealth = 100.0f;
        // Only a mine that meets projectiles stands in the blast's query.
        mine->mCanCollideWithProjectiles = 1;
        GiveBody(mine);
        // Has to follow both the projectile flag and the new body, since the skip flags are worked
        // out again from what the mine has at this moment.
        mine->UpdateDonkSkipFlags();
        mine->mReplicationDestroyStage = 4;  // taken away below without its explosion
        target = mine;
        break;
      }
      case EK_OwnTurret:
      case EK_EnemyTurret:
        target = MakeTarget(SkirmishTurret::sClass, c.mKind == EK_OwnTurret ? 1 : 2, at);
        break;
      case EK_EnemyRockOutOfRange:
        target = MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 2, ZCVector3(60.0f, 0.0f, 0.0f));
        break;
    }
    // Starts the target at rest, so that any velocity found afterwards is the storm's doing.
    target->mVelocity = ZCVector3(0, 0, 0);
    AstralStormPowerup* storm = ItemTemplate<AstralStormPowerup>(u"Storm");
    storm->mRadiusToDamage = 20.0f;
    storm->mDamageToDispense = 30.0f;
    storm->mExplosionKnockbackVelocity = 50.0f;
    storm->Use(user);
    EXPECT_FLOAT_EQ(target->mHealth, c.mExpectHealth);
    EXPECT_FLOAT_EQ(user->mHealth, 100.0f) << "the user's own ship is spared";
    EXPECT_FLOAT_EQ(user->mVelocity.GetLength(), 0.0f);
    if (c.mExpectPush)
    {
      // (6, 8, 5) normalised, times 50, height dropped: (6, 8) / sqrt(125) * 50.
      const float scale = 50.0f / std::sqrt(125.0f);
      // The scale is about 4.47, giving roughly (26.8, 35.8). The flat speed is therefore about
      // 44.7 and not 50: the height is dropped after the direction is normalised, and the rest is
      // not stretched to make up for it.
      EXPECT_NEAR(target->mVelocity.mX, 6.0f * scale, 1e-3f);
      EXPECT_NEAR(target->mVelocity.mY, 8.0f * scale, 1e-3f);
      // Compared exactly, because the height is expected to be cleared and not merely to come out
      // small.
      EXPECT_EQ(target->mVelocity.mZ, 0.0f);
    }
    else
    {
      EXPECT_TRUE(target->mVelocity.IsZero());
    }
    EXPECT_GT(storm->mTimeUsed, 0.0f) << "the base use follows";
    // Both go before the next row, whose storm would otherwise find this row's ships or mines
    // within its radius as well.
    target->Destroy();
    user->Destroy();
  }
}

// Damage is dealt for each donk the blast touches, not once for each entity. The rock has its own
// body and gets a second donk here, so a storm of 10 takes 100 down to 100 - 10 - 10 = 80.
TEST_F(DeployedPowerupTest, AnEntityIsStruckOncePerTouchedDonk)
{
  SkirmishShip* user = MakeFlownShip(1, ZCVector3(0, 0, 0));
  ZEEntity* rock = MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 2, ZCVector3(5, 0, 0));
  ZOVisibleDonk* second = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), rock);
  second->mLocalBoundingBox = ZCBox3(-1, -1, -1, 1, 1, 1);
  second->mIsMovementColliding = 1;
  rock->AddVisibleDonk(second);
  // Brings the added donk to the rock's place before the storm looks for what it touches.
  rock->UpdateTransforms();
  AstralStormPowerup* storm = ItemTemplate<AstralStormPowerup>(u"Storm");
  storm->mRadiusToDamage = 20.0f;
  storm->mDamageToDispense = 10.0f;
  storm->Use(user);
  EXPECT_FLOAT_EQ(rock->mHealth, 80.0f);
}

// One missing half is enough to replicate nothing: an effect without a sound is dropped just like
// a sound without an effect.
TEST_F(DeployedPowerupTest, TheStormsEffectIsReplicatedOnlyWithBothEffectAndSound)
{
  struct Case
  {
    const char* mName;
    bool mEffect;
    bool mSound;
  };
  const Case cases[] = {
      {"both", true, true},
      {"effect only", true, false},
      {"sound only", false, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishShip* user = MakeFlownShip(1, ZCVector3(3, 4, 5));
    AstralStormPowerup* storm = ItemTemplate<AstralStormPowerup>(u"Storm");
    ZOParticleSystem* effect = ZFCreateObjectOfClass<ZOParticleSystem>(ZUID(), mSkirmish);
    ZODerivedSound* sound = ZFCreateObjectOfClass<ZODerivedSound>(ZUID(), mSkirmish);
    storm->mEffectToReplicate = c.mEffect ? effect : nullptr;
    storm->mSoundToReplicate = c.mSound ? sound : nullptr;
    storm->Use(user);
    const std::vector<ZEEntity*> effects = Spawned(ZEReplicateParticleSystemEntity::sClass);
    if (c.mEffect && c.mSound)
    {
      ASSERT_EQ(effects.size(), 1u);
      ZEReplicateParticleSystemEntity* spawned = static_cast<ZEReplicateParticleSystemEntity*>(effects[0]);
      // The ship stands away from the origin, so an effect spawned at a default location would
      // fail here.
      EXPECT_TRUE(spawned->mLocation == user->mLocation);
      EXPECT_TRUE(SameRotation(spawned->mInitialRotation, ZCEulerRot(16384, 0, 0)));
      EXPECT_EQ(spawned->mParticleSystem, effect);
      EXPECT_EQ(spawned->mSound, sound);
      EXPECT_EQ(spawned->mAvatar, nullptr);
    }
    else
    {
      EXPECT_TRUE(effects.empty());
    }
    // The rows that expect no effect look through the same sector, so the one spawned by the first
    // row must be gone by then.
    for (ZEEntity* entity : effects)
      entity->Destroy();
    user->Destroy();
  }
}

TEST_F(DeployedPowerupTest, StormAndWarpBufferUsedOnAClientStopAtTheAuthorityAssertion)
{
  SkirmishShip* user = MakeFlownShip(1, ZCVector3(0, 0, 0));
  ZEEntity* rock = MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 2, ZCVector3(5, 0, 0));
  AstralStormPowerup* storm = ItemTemplate<AstralStormPowerup>(u"Storm");
  storm->mRadiusToDamage = 20.0f;
  storm->mDamageToDispense = 10.0f;
  WarpBufferPowerup* buffer = ItemTemplate<WarpBufferPowerup>(u"Buffer");
  // A braced list needs one element type, hence the casts of both powerups to their common base.
  for (SkirmishGambitPowerup* powerup : {static_cast<SkirmishGambitPowerup*>(storm),
                                         static_cast<SkirmishGambitPowerup*>(buffer)})
  {
    // Emptied for each powerup, so the storm's message cannot pass for the warp buffer's.
    Fatals().clear();
    mEngine->mNetPlayType = ENPT_Client;
    powerup->Use(user);
    // The role is put back straight after the use, so the checks and the clean-up run with
    // authority again.
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    EXPECT_TRUE(FatalSaid("gZarnith->IsAuthority()")) << (powerup == storm ? "storm" : "warp buffer");
  }
  // The rock is 5 units away and well within the storm's radius, so its full health shows that the
  // use stopped before any damage was dealt.
  EXPECT_FLOAT_EQ(rock->mHealth, 100.0f);
  EXPECT_TRUE(Spawned(WarpBuffer::sClass).empty());
}

// ---- Warp buffer ----

TEST_F(DeployedPowerupTest, TheWarpBufferSpawnsItsFieldAtTheShipForItsTimeToLive)
{
  SkirmishShip* user = MakeFlownShip(1, ZCVector3(7, -2, 3));
  WarpBufferPowerup* buffer = ItemTemplate<WarpBufferPowerup>(u"Buffer");
  buffer->mWarpBufferTimeToLive = 12.5f;
  buffer->Use(user);
  const std::vector<ZEEntity*> fields = Spawned(WarpBuffer::sClass);
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_TRUE(fields[0]->mLocation == user->mLocation);
  EXPECT_TRUE(SameRotation(fields[0]->mRotation, ZCEulerRot(0, 0, 0)));
  EXPECT_EQ(fields[0]->mAvatar, user->mAvatar);
  EXPECT_FLOAT_EQ(fields[0]->mTimeToLive, 12.5f);
  EXPECT_GT(buffer->mTimeUsed, 0.0f);
}

// The recovery rate is what the factor lacks to 1, divided by the timer: (1 - 0.4) / 3 = 0.2 and
// (1 - 0.5) / 2 = 0.25. A timer of 0 must give a rate of 0 instead of a division by zero.
TEST_F(DeployedPowerupTest, TheFieldSlowsAShipOnceWithARecoveryOverTheSlowdownsLife)
{
  struct Case
  {
    const char* mName;
    float mFactor;
    float mTimer;
    int32 mRole;
    float mExpectRate;  // < 0: no slowdown
  };
  const Case cases[] = {
      {"recovers from 0.4 to 1 over 3 s", 0.4f, 3.0f, ENPT_SinglePlayer, 0.2f},
      {"no time to recover in", 0.4f, 0.0f, ENPT_SinglePlayer, 0.0f},
      {"on the host", 0.5f, 2.0f, ENPT_Host, 0.25f},
      {"a client hands out nothing", 0.4f, 3.0f, ENPT_Client, -1.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // The field creates the slowdown itself, so its values can only be given through the class
    // template, and they must be there before the impact.
    mSlowdownDefault->mFactor = c.mFactor;
    mSlowdownDefault->mTimer = c.mTimer;
    SkirmishShip* ship = MakeFlownShip(2, ZCVector3(0, 0, 0));
    WarpBuffer* field = static_cast<WarpBuffer*>(
        mUniverse->SpawnEntity(WarpBuffer::sClass, ZCVector3(0, 0, 0), ZCEulerRot(0, 0, 0), nullptr, nullptr));
    ZCHitRecord hit = {};
    mEngine->mNetPlayType = c.mRole;
    field->HandleImpact(ship, &hit);
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    int32 index = -1;
    WarpBufferSpeedPowerup* held = static_cast<WarpBufferSpeedPowerup*>(
        ship->mInventory.FindItemOfClass(WarpBufferSpeedPowerup::sClass, &index));
    if (c.mExpectRate < 0.0f)
    {
      EXPECT_EQ(held, nullptr);
    }
    else
    {
      ASSERT_NE(held, nullptr);
      EXPECT_FLOAT_EQ(held->mCachedRecoveryRate, c.mExpectRate);
      EXPECT_FLOAT_EQ(held->mFactor, c.mFactor);
      // A ship already slowed is not slowed again, nor its slowdown restarted.
      held->mFactor = 0.9f;
      // Neither number is one a new slowdown would carry, so a restart or a replacement at the
      // second impact would show. The length of 1 rules out a second slowdown beside the first.
      held->mTimer = 0.1f;
      field->HandleImpact(ship, &hit);
      EXPECT_EQ(ship->mInventory.mItems.GetLength(), 1);
      EXPECT_FLOAT_EQ(held->mFactor, 0.9f);
      EXPECT_FLOAT_EQ(held->mTimer, 0.1f);
    }
    field->Destroy();
    ship->Destroy();
  }
}

// ---- Mines ----

TEST_F(DeployedPowerupTest, AProximityMineLiesTenUnitsBehindItsUserAndNeverTimesOut)
{
  SkirmishShip* user = MakeFlownShip(1, ZCVector3(20, 30, 40));
  // Turned away from the X axis, so that a mine placed along a world axis would miss the expected
  // spot.
  user->mRotation = ZCEulerRot(0, 8192, 0);
  user->UpdateTransforms();
  const ZCVector3 forward = user->GetForwardDirection();
  ASSERT_LT(forward.mX, 0.99f) << "the ship must be turned for the test to show the direction";
  ProximityMinePowerup* powerup = ItemTemplate<ProximityMinePowerup>(u"Mine");
  powerup->Use(user);
  const std::vector<ZEEntity*> mines = Spawned(SkirmishMine::sClass);
  ASSERT_EQ(mines.size(), 1u);
  SkirmishMine* mine = static_cast<SkirmishMine*>(mines[0]);
  EXPECT_NEAR((mine->mLocation - user->mLocation).GetLength(), 10.0f, 1e-4f);
  EXPECT_TRUE(mine->mLocation.IsAlmostEqual(user->mLocation - forward * 10.0f));
  EXPECT_TRUE(SameRotation(mine->mRotation, user->mRotation));
  EXPECT_EQ(mine->mAvatar, user->mAvatar);
  EXPECT_EQ(mine->mProximityMine, 1);
  // A time to live of 0 stands for no limit and not for an immediate end; the ticks below confirm
  // it.
  EXPECT_EQ(mine->mTimeToLive, 0.0f);
  for (int32 frame = 0; frame < 20; ++frame)
    mine->Tick();
  EXPECT_FALSE(mine->IsAnyFlags(EOF_IsDestroyed)) << "ten seconds on, still waiting";
  EXPECT_GT(powerup->mTimeUsed, 0.0f);
}

// The choice is faction 1 or else 2, not a copy of the pilot's faction: a pilot of faction 0 and a
// ship without any pilot both give a mine of faction 2.
TEST_F(DeployedPowerupTest, ADisguisedMineIsOfFactionOneOnlyForAFactionOnePilot)
{
  SkirmishDisguiseMine* mineTemplate = MakeMineTemplate<SkirmishDisguiseMine>();
  struct Case
  {
    const char* mName;
    int32 mPilotFaction;  // -1: no pilot
    int32 mExpect;
  };
  const Case cases[] = {
      {"faction 1", 1, 1},
      {"faction 2", 2, 2},
      {"faction 0", 0, 2},
      {"no pilot", -1, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishShip* user = c.mPilotFaction >= 0 ? MakeFlownShip(c.mPilotFaction, ZCVector3(5, 6, 7))
                                              : MakeShip(nullptr, ZCVector3(5, 6, 7));
    DisguisedProximityMinePowerup* powerup = ItemTemplate<DisguisedProximityMinePowerup>(u"Disguise");
    powerup->mProximityMineTemplate = mineTemplate;
    powerup->Use(user);
    const std::vector<ZEEntity*> mines = Spawned(SkirmishDisguiseMine::sClass);
    ASSERT_EQ(mines.size(), 1u);
    EXPECT_EQ(static_cast<SkirmishMine*>(mines[0])->mFaction, c.mExpect);
    // Dropped right at the ship, unlike the proximity mine, which is laid ten units behind.
    EXPECT_TRUE(mines[0]->mLocation == user->mLocation);
    EXPECT_EQ(mines[0]->mAvatar, user->mAvatar);
    mines[0]->mReplicationDestroyStage = 4;  // gone without its explosion
    mines[0]->Destroy();
    user->Destroy();
  }
  // The message for the designer must stay away as long as a template is set; the next test covers
  // the opposite case.
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(DeployedPowerupTest, ADisguisedMineWithoutTemplateTellsTheDesignerAndDropsNothing)
{
  SkirmishShip* user = MakeFlownShip(1, ZCVector3(0, 0, 0));
  DisguisedProximityMinePowerup* powerup = ItemTemplate<DisguisedProximityMinePowerup>(u"Disguise");
  powerup->Use(user);
  ASSERT_EQ(Boxes().size(), 1u);
  // Compared whole, spaces and line breaks included, so a change to the message has to be made
  // here too.
  EXPECT_EQ(Boxes()[0], std::u16string(u"HEY ARTIST/DESIGNER! \n\n DisguisedProximityMinePowerup needs to have a "
                                       u"list of mPossibleDisguises and a mProximityMineTemplate"));
  EXPECT_TRUE(Spawned(SkirmishDisguiseMine::sClass).empty());
  EXPECT_GT(powerup->mTimeUsed, 0.0f) << "the base use follows all the same";
}

// ---- Trip wire ----

TEST_F(DeployedPowerupTest, TheTripWireSendsItsBuoysApartSideways)
{
  // The powerup spawns the buoys itself, so the speed is set on the class template beforehand;
  // TearDown restores it.
  mBooeyDefault->mMovementSpeed = 5.0f;
  SkirmishShip* user = MakeFlownShip(1, ZCVector3(1, 2, 3));
  user->mRotation = ZCEulerRot(0, 8192, 0);
  user->UpdateTransforms();
  TripWirePowerup* powerup = ItemTemplate<TripWirePowerup>(u"Wire");
  powerup->Use(user);
  const std::vector<ZEEntity*> buoys = Spawned(TripWireBooey::sClass);
  ASSERT_EQ(buoys.size(), 2u);
  TripWireBooey* a = static_cast<TripWireBooey*>(buoys[0]);
  TripWireBooey* b = static_cast<TripWireBooey*>(buoys[1]);
  // The order in the sector's list does not say which buoy is the primary; the flag does. From
  // here on a is the primary.
  if (!a->mPrimaryBooey)
    std::swap(a, b);
  EXPECT_EQ(a->mPrimaryBooey, 1);
  EXPECT_EQ(b->mPrimaryBooey, 0);
  EXPECT_EQ(a->mOtherBooey, b);
  EXPECT_EQ(b->mOtherBooey, a);
  // The cross product of the ship's forward direction and the up axis. A ship facing (1, 0, 0)
  // would give (0, -1, 0), sending the primary off at (0, -5, 0) and its partner at (0, 5, 0).
  const ZCVector3 side = user->GetForwardDirection() ^ ZCVector3(0.0f, 0.0f, 1.0f);
  EXPECT_TRUE(a->mVelocity.IsAlmostEqual(side * 5.0f));
  EXPECT_TRUE(b->mVelocity.IsAlmostEqual(side * -5.0f));
  for (TripWireBooey* booey : {a, b})
  {
    EXPECT_TRUE(booey->mLocation == user->mLocation);
    EXPECT_TRUE(SameRotation(booey->mRotation, user->mRotation));
    EXPECT_EQ(booey->mAvatar, user->mAvatar);
  }
  EXPECT_GT(powerup->mTimeUsed, 0.0f);
}

TEST_F(DeployedPowerupTest, ThePrimaryBuoyDrawsTheBeamBetweenTheTwo)
{
  TripWireBooey* a = nullptr;
  TripWireBooey* b = nullptr;
  MakeWire(ZCVector3(1, 2, 3), ZCVector3(4, 5, 6), nullptr, a, b);
  ZOParticleSystemDonk* beam = GiveBeam(a);
  // A leftover parameter: if the tick only added its two ends, the list would hold three.
  beam->SetUserFunctionParam(ZUID(u"Stale", 1), ZCVector4(9, 9, 9, 9));
  a->Tick();
  EXPECT_EQ(beam->mUserFunctionParams.GetLength(), 2) << "emptied before the two ends are added";
  const ZCVector4 pointA = ParticleParam(beam, u"PointA");
  const ZCVector4 pointB = ParticleParam(beam, u"PointB");
  EXPECT_EQ(pointA.mX, a->mLocation.mX);
  EXPECT_EQ(pointA.mZ, a->mLocation.mZ);
  EXPECT_EQ(pointA.mW, 0.0f);
  EXPECT_EQ(pointB.mX, b->mLocation.mX);
  EXPECT_EQ(pointB.mY, b->mLocation.mY);
  EXPECT_EQ(pointB.mW, 0.0f);
}

// The limit itself still counts as within reach: with a maximum of 100, a buoy at 99 or 100 drifts
// on and one at 101 stops. On a client it keeps its velocity even at 101.
TEST_F(DeployedPowerupTest, ABuoyStopsOnlyOnceStrictlyBeyondTheMaximumDistance)
{
  struct Case
  {
    const char* mName;
    float mDistance;
    int32 mRole;
    bool mExpectStopped;
  };
  const Case cases[] = {
      {"short of it", 99.0f, ENPT_SinglePlayer, false},
      {"exactly at it", 100.0f, ENPT_SinglePlayer, false},
      {"beyond it", 101.0f, ENPT_SinglePlayer, true},
      {"beyond it, on a client", 101.0f, ENPT_Client, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    TripWireBooey* a = nullptr;
    TripWireBooey* b = nullptr;
    MakeWire(ZCVector3(500, 0, 0), ZCVector3(500, c.mDistance, 0), nullptr, a, b);
    // Only b gets the short limit and only b is ticked, which shows that the buoy that is not the
    // primary also checks the distance for itself.
    b->mMaxDistanceBetweenBooeys = 100.0f;
    b->mVelocity = ZCVector3(0.0f, 2.0f, 0.0f);
    mEngine->mNetPlayType = c.mRole;
    b->Tick();
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    EXPECT_EQ(b->mVelocity.IsZero(), c.mExpectStopped);
    a->Destroy();
    b->Destroy();
  }
}

TEST_F(DeployedPowerupTest, TheWireCatchesEveryShipCrossingItInOneFrameThenBothBuoysGo)
{
  SkirmishShip* layer = MakeFlownShip(1, ZCVector3(0, 0, 0));
  SkirmishShip* first = MakeFlownShip(2, ZCVector3(0, -5, 0));
  SkirmishShip* second = MakeFlownShip(2, ZCVector3(0, 5, 0));
  SkirmishShip* ally = MakeFlownShip(1, ZCVector3(0, 10, 0));
  SkirmishShip* stunned = MakeFlownShip(2, ZCVector3(0, -10, 0));
  SkirmishShip* aside = MakeFlownShip(2, ZCVector3(10, 0, 0));
  EMPDebuff* earlier = ZFCreateObjectOfClass<EMPDebuff>(ZUID(), stunned);
  earlier->mName = static_cast<EMPDebuff*>(EMPDebuff::sClass->mObjectTemplate)->mName;
  // Differs from the wire's 4 seconds, so a debuff renewed by the wire would be noticed.
  earlier->mTimer = 0.5f;
  stunned->mInventory.AddItem(earlier, 1);
  TripWireBooey* a = nullptr;
  TripWireBooey* b = nullptr;
  // The wire runs along Y from -20 to 20 at X = 0. The ships at Y = -10, -5, 0, 5 and 10 lie on
  // it; the one at X = 10 has a hull from 9 to 11 and is missed.
  MakeWire(ZCVector3(0, -20, 0), ZCVector3(0, 20, 0), layer->mAvatar, a, b);
  a->Tick();
  // The ally shares the layer's faction and is caught all the same: the wire spares the layer's
  // own ship, not its side.
  for (SkirmishShip* caught : {first, second, ally})
  {
    ASSERT_EQ(Emps(caught), 1);
    int32 index = -1;
    EXPECT_FLOAT_EQ(static_cast<EMPDebuff*>(caught->mInventory.FindItemOfClass(EMPDebuff::sClass, &index))->mTimer,
                    4.0f);
    EXPECT_TRUE(SameRotation(caught->mOurEMPRotation, ZCEulerRot(100, 200, 300)));
  }
  EXPECT_EQ(Emps(layer), 0) << "never the layer's own ship";
  EXPECT_EQ(Emps(aside), 0);
  EXPECT_EQ(stunned->mInventory.mItems.GetLength(), 1) << "a stunned ship is not caught again";
  EXPECT_FLOAT_EQ(earlier->mTimer, 0.5f);
  EXPECT_FALSE(SameRotation(stunned->mOurEMPRotation, ZCEulerRot(100, 200, 300)));
  // One tick both catches the ships and removes the buoys, so a ship missed in that tick would not
  // get a second chance.
  EXPECT_TRUE(a->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_TRUE(b->IsAnyFlags(EOF_IsDestroyed));
}

// A wire is used up only by a new catch. A ship that is already stunned leaves it standing, and on
// a client even a fresh ship neither gets the debuff nor takes the buoys away.
TEST_F(DeployedPowerupTest, AWireWithOnlyAStunnedShipOnItOrOnAClientStaysUp)
{
  struct Case
  {
    const char* mName;
    bool mStunned;
    int32 mRole;
  };
  const Case cases[] = {
      {"only a stunned ship on it", true, ENPT_SinglePlayer},
      {"a fresh ship, but on a client", false, ENPT_Client},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishShip* ship = MakeFlownShip(2, ZCVector3(300, 0, 0));
    if (c.mStunned)
    {
      EMPDebuff* held = ZFCreateObjectOfClass<EMPDebuff>(ZUID(), ship);
      held->mName = static_cast<EMPDebuff*>(EMPDebuff::sClass->mObjectTemplate)->mName;
      held->mTimer = 3.0f;
      ship->mInventory.AddItem(held, 1);
    }
    TripWireBooey* a = nullptr;
    TripWireBooey* b = nullptr;
    MakeWire(ZCVector3(300, -20, 0), ZCVector3(300, 20, 0), nullptr, a, b);
    mEngine->mNetPlayType = c.mRole;
    a->Tick();
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    // The stunned ship keeps the one debuff it came with; the fresh ship on a client has nothing.
    EXPECT_EQ(ship->mInventory.mItems.GetLength(), c.mStunned ? 1 : 0);
    EXPECT_FALSE(a->IsAnyFlags(EOF_IsDestroyed));
    EXPECT_FALSE(b->IsAnyFlags(EOF_IsDestroyed));
    a->Destroy();
    b->Destroy();
    ship->Destroy();
  }
}

TEST_F(DeployedPowerupTest, ABuoyWhosePartnerIsGoneHasNoBeamAndCatchesNothing)
{
  SkirmishShip* ship = MakeFlownShip(2, ZCVector3(0, 0, 0));
  TripWireBooey* a = nullptr;
  TripWireBooey* b = nullptr;
  MakeWire(ZCVector3(0, -20, 0), ZCVector3(0, 20, 0), nullptr, a, b);
  ZOParticleSystemDonk* beam = GiveBeam(a);
  // Draws the beam once while the partner still exists, so PointB holds a real end at Y = 20 to
  // compare with later.
  a->UpdateBeam();
  beam->SetIsSpawning(1);
  // Switching a beam on may only be noted as pending at first, so either flag counts as on; the
  // check at the end requires both to be off.
  ASSERT_TRUE(beam->IsSpawning() || beam->mPendingIsSpawning);
  const ZCVector4 before = ParticleParam(beam, u"PointB");
  a->mVelocity = ZCVector3(0.0f, -1.0f, 0.0f);
  // Leaves the buoy drifting with a limit far below the 20 units to the wire's middle, so the tick
  // has to cope with the distance rule when there is no partner to measure to.
  a->mMaxDistanceBetweenBooeys = 1.0f;
  // The ship at the origin lies on the line between the buoys and would be caught if the wire
  // still worked, so the partner must be gone before the tick.
  b->Destroy();
  a->Tick();
  EXPECT_EQ(Emps(ship), 0) << "no wire, no catch";
  EXPECT_FALSE(a->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_EQ(ParticleParam(beam, u"PointB").mY, before.mY) << "the beam is not drawn toward a gone partner";
  EXPECT_FALSE(beam->IsSpawning() || beam->mPendingIsSpawning) << "the beam is switched off";
  EXPECT_EQ(a->GetLivePartner(), nullptr);
}
}  // namespace
