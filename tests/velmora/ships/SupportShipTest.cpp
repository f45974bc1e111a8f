// The support ship: the healing bonus, which beam each target gets and who sees it, the pilot's
// aura, and the ships it lets go when it dies.
#include <gtest/gtest.h>

#include "engine/particles/Particles.h"
#include "tests/velmora/ships/SupportWorldFixture.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/rules/SkirmishGameLogic.h"

namespace
{
class SupportShipTest : public ZTSupportWorldTest
{
protected:
  // Every call makes a new system, so a template can be recognised by its pointer alone.
  ZOParticleSystem* MakeSystem()
  {
    return ZFCreateObjectOfClass<ZOParticleSystem>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  }

  // The four beam templates of the gun's level and inCount beams on the ship.
  void GiveBeams(SkirmishSupportShip* inShip, int32 inCount)
  {
    // This is a reference into the gun's own table, so the templates land in the level the ship
    // reads. The ship must already carry a beam gun with at least one level, as MakeSupport gives
    // it.
    BeamGunLevel& level = BeamGun(inShip)->mBeams[0];
    level.mHealBeam = MakeSystem();
    level.mDamageBeam = MakeSystem();
    level.mTargetingHealBeam = MakeSystem();
    level.mTargetingDamageBeam = MakeSystem();
    for (int32 i = 0; i < inCount; ++i)
    {
      ZOParticleSystemDonk* beam = ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), inShip);
      // Each beam starts with a system that is none of the four templates, so a beam whose
      // template was never chosen cannot match the expected one.
      beam->SetParticleSystem(MakeSystem());
      inShip->mBeams.Append(beam);
    }
  }

  // inShip is flown by a skirmish player of faction 1 with its logic, so its score can be read.
  SkirmishAvatarLogic* GiveLogic(SkirmishShip* inShip)
  {
    // This avatar takes the place of the one the ship was made with. Ship and avatar must point at
    // each other, and so must avatar and logic.
    SkirmishAvatar* avatar =
        ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    avatar->mFaction = 1;
    avatar->mMainEntity = inShip;
    mUniverse->mAvatars.Append(avatar);
    inShip->mAvatar = avatar;
    SkirmishAvatarLogic* logic =
        ZFCreateObjectOfClass<SkirmishAvatarLogic>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    logic->mAvatar = avatar;
    avatar->mAvatarLogic = logic;
    // The avatar holds its logic in two fields, and both are set to the same object.
    avatar->mSkirmishAvatarLogic = logic;
    return logic;
  }
};

TEST_F(SupportShipTest, TwelveSecondsOfHealingGiveTheBonusTwiceOnTheAuthority)
{
  // The threshold of 2 seconds is raised to 5: bonuses after 5 and 10 seconds (strictly more).
  mSkirmish->mGameStage = 1;
  for (int32 role : {ENPT_Host, ENPT_Client})
  {
    mEngine->mNetPlayType = role;
    // Without a gun, which would decide mIsHealing itself every frame.
    SkirmishSupportShip* ship =
        static_cast<SkirmishSupportShip*>(MakeFlownShip(1, ZCVector3(0, 0, 0), SkirmishSupportShip::sClass));
    GiveLogic(ship);
    ship->mHealPointsTimeThreshold = 2.0f;
    ship->mHealTimeBonusValue = 7;
    ship->mIsHealing = 1;
    // The game clock below also starts from 100, so the time healed at a step is half the step's
    // number.
    ship->mHealStartTime = 100.0f;
    // The two scores are added up, so the check holds whichever of them the bonus goes to.
    const int32 before = ship->mAvatar->mScore + ship->mAvatar->mCompoundScore;
    int32 bonuses = 0;
    // 24 steps of 0.5 are 12 seconds. At 105.0 exactly 5 seconds have passed, which is not enough;
    // 105.5 gives the first bonus and restarts the count there. 110.5 is again exactly 5 seconds,
    // so the second comes at 111.0, and the last second adds none.
    for (int32 step = 1; step <= 24; ++step)
    {
      gGameTime = 100.0f + 0.5f * static_cast<float>(step);
      const float start = ship->mHealStartTime;
      ship->Tick();
      // A bonus is recognised by the restarted heal time rather than by the score, because on a
      // client the time restarts while the score stays as it was.
      bonuses += ship->mHealStartTime != start ? 1 : 0;
    }
    EXPECT_EQ(bonuses, 2) << "role " << role;
    EXPECT_FLOAT_EQ(ship->mHealStartTime, 111.0f) << "role " << role;
    const int32 gained = ship->mAvatar->mScore + ship->mAvatar->mCompoundScore - before;
    // Two bonuses of 7 make 14 on the host.
    EXPECT_EQ(gained, role == ENPT_Host ? 14 : 0) << "role " << role;
  }
}

TEST_F(SupportShipTest, BeamTemplatesFollowFactionTriggerAndPilot)
{
  struct Case
  {
    const char* name;
    bool localHuman;
    bool shooting;
    bool friendTarget;
    bool expectSpawning;
    // An index into the templates array below, which must keep this order; -1 marks rows where the
    // beam stays dark and no template is checked.
    int expectedTemplate;  // 0 heal, 1 damage, 2 targeting heal, 3 targeting damage
  };
  const Case cases[] = {
      {"own pilot, firing, friend", true, true, true, true, 0},
      {"own pilot, firing, foe", true, true, false, true, 1},
      {"own pilot, idle, friend", true, false, true, true, 2},
      {"own pilot, idle, foe", true, false, false, true, 3},
      {"remote pilot, firing, friend", false, true, true, true, 0},
      {"remote pilot, firing, foe", false, true, false, true, 1},
      {"remote pilot, idle, friend", false, false, true, false, -1},
      {"remote pilot, idle, foe", false, false, false, false, -1},
  };
  // On a client the gun keeps the list the host sent; the beams follow it.
  ZUNetConnection* fromHost = nullptr;
  ZUNetConnection* fromStranger = nullptr;
  // A fatal failure inside a helper ends just the helper, so this wrapper is needed to stop the
  // test before it goes on without its connections.
  ASSERT_NO_FATAL_FAILURE(ConnectHostAndStranger(fromHost, fromStranger));
  for (const Case& c : cases)
  {
    SkirmishSupportShip* ship = MakeSupport(1);
    GiveBeams(ship, 2);
    if (c.localHuman)
      GiveLocalBrain(ship);
    ship->mIsShooting = c.shooting;
    SkirmishShip* target = MakeFlownShip(c.friendTarget ? 1 : 2, ZCVector3(5.0f, 0.0f, 0.0f));
    // Beams and targets pair up by index: this target belongs to beam 0, and beam 1 is left
    // without one.
    BeamGun(ship)->mTargetedEntities.Append(target);
    ship->Tick();
    ZOParticleSystemDonk* beam = ship->mBeams[0];
    // A beam counts as lit when it is spawning or when the start is still pending, since the
    // switch need not have taken effect by the end of the tick.
    EXPECT_EQ(beam->IsSpawning() || beam->mPendingIsSpawning, c.expectSpawning) << c.name;
    const BeamGunLevel& level = BeamGun(ship)->mBeams[0];
    ZOParticleSystem* templates[] = {level.mHealBeam, level.mDamageBeam, level.mTargetingHealBeam,
                                     level.mTargetingDamageBeam};
    if (c.expectedTemplate >= 0)
    {
      EXPECT_EQ(beam->mParticleSystem, templates[c.expectedTemplate]) << c.name;
    }
    // The second beam has no target.
    EXPECT_FALSE(ship->mBeams[1]->IsSpawning()) << c.name;
  }
}

TEST_F(SupportShipTest, ABotThatIsNotFiringShowsNoBeams)
{
  ZUNetConnection* fromHost = nullptr;
  ZUNetConnection* fromStranger = nullptr;
  ASSERT_NO_FATAL_FAILURE(ConnectHostAndStranger(fromHost, fromStranger));
  SkirmishSupportShip* ship = MakeSupport(1);
  GiveBeams(ship, 1);
  GiveLocalBrain(ship);
  // A bot has a local brain just like the player of this machine; this flag is all that sets it
  // apart, and it must be cleared after the brain is given and before the tick.
  ship->mAvatar->mIsHumanControlled = 0;
  BeamGun(ship)->mTargetedEntities.Append(MakeFlownShip(1, ZCVector3(5.0f, 0.0f, 0.0f)));
  ship->Tick();
  EXPECT_FALSE(ship->mBeams[0]->IsSpawning());
  ship->mIsShooting = 1;
  ship->Tick();
  EXPECT_TRUE(ship->mBeams[0]->IsSpawning() || ship->mBeams[0]->mPendingIsSpawning);
  // The target gone: its beam stops.
  BeamGun(ship)->mTargetedEntities.Clear();
  ship->Tick();
  EXPECT_FALSE(ship->mBeams[0]->IsSpawning());
}

TEST_F(SupportShipTest, OnlyTheLocalHumanPilotSeesTheScaledAura)
{
  struct Case
  {
    const char* name;
    bool localBrain;
    bool human;
    bool expectShown;
  };
  const Case cases[] = {
      {"own human pilot", true, true, true},
      {"a bot of this machine", true, false, false},
      {"a remote pilot", false, true, false},
  };
  for (const Case& c : cases)
  {
    SkirmishSupportShip* ship = MakeSupport(1);
    if (c.localBrain)
      GiveLocalBrain(ship);
    ship->mAvatar->mIsHumanControlled = c.human;
    ship->mAuraDonk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), ship);
    // The aura starts hidden and at half size, so both showing and scaling it are visible changes.
    // The starting size is filled in by hand below because OnSpawned, which would record it, is
    // not called here.
    ship->mAuraDonk->SetInvisible(1);
    ship->mAuraDonk->SetScale(ZCVector3(0.5f, 0.5f, 0.5f));
    ship->mStartingAuraDonkSize = ZCVector3(0.5f, 0.5f, 0.5f);
    ship->Tick();
    ship->Tick();
    EXPECT_EQ(ship->mAuraDonk->mInvisible == 0, c.expectShown) << c.name;
    // Scaled once to the lock radius of 30, not again on the next frame.
    const float expectedScale = c.expectShown ? 15.0f : 0.5f;
    // 0.5 * 30 = 15 after the first tick; scaling the result again on the second would give 450.
    EXPECT_FLOAT_EQ(ship->mAuraDonk->mScale.mX, expectedScale) << c.name;
    if (c.expectShown)
    {
      // Dying hides the aura and also puts its starting size back, so a later showing would scale
      // from 0.5 again and not from 15.
      ship->mIsInDeathSequence = 1;
      ship->Tick();
      EXPECT_NE(ship->mAuraDonk->mInvisible, 0) << c.name;
      EXPECT_FLOAT_EQ(ship->mAuraDonk->mScale.mX, 0.5f) << c.name;
    }
  }
}

TEST_F(SupportShipTest, TheAuraFollowsTheShipButNeverTurns)
{
  SkirmishSupportShip* ship = MakeSupport(1);
  ship->mAuraDonk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), ship);
  ship->mAuraDonk->SetScale(ZCVector3(2.0f, 2.0f, 2.0f));
  ship->SetLocationAndRotation(ZCVector3(10.0f, 20.0f, 0.0f), ZCEulerRot(0, 16384, 0), 1);
  ship->UpdateMovement();
  const ZCMatrix& matrix = ship->mAuraDonk->mObjectToWorld;
  const ZCVector3 at = matrix.GetTranslation();
  EXPECT_FLOAT_EQ(at.mX, ship->mLocation.mX);
  EXPECT_FLOAT_EQ(at.mY, ship->mLocation.mY);
  // Subtracting the translation leaves the donk's x axis as it lies in the world. It is still (2,
  // 0) although the ship was turned: the scale is kept and the rotation is not.
  const ZCVector3 x = matrix.TransformPoint(ZCVector3(1.0f, 0.0f, 0.0f)) - at;
  EXPECT_NEAR(x.mX, 2.0f, 1e-4f);
  EXPECT_NEAR(x.mY, 0.0f, 1e-4f);
}

TEST_F(SupportShipTest, DyingLetsGoOfTheShipsItHealsFirst)
{
  mEngine->mNetPlayType = ENPT_Host;
  SkirmishSupportShip* ship = MakeSupport(1);
  SkirmishSupportShip* other = MakeSupport(1, ZCVector3(300.0f, 0.0f, 0.0f));
  SkirmishShip* healed = MakeFlownShip(1, ZCVector3(5.0f, 0.0f, 0.0f));
  SkirmishShip* healedElsewhere = MakeFlownShip(1, ZCVector3(7.0f, 0.0f, 0.0f));
  ZEEntity* rock = MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 2, ZCVector3(9.0f, 0.0f, 0.0f));
  healed->SetSupportShipHealingUs(ship);
  // This ship is in the dying ship's target list but is healed by another one, so its link must
  // survive.
  healedElsewhere->SetSupportShipHealingUs(other);
  SkirmishSupportBeamGun* gun = BeamGun(ship);
  gun->mTargetedEntities.Append(healed);
  gun->mTargetedEntities.Append(healedElsewhere);
  gun->mTargetedEntities.Append(rock);
  ship->Die();
  EXPECT_EQ(healed->mSupportShipHealingUs, nullptr);
  EXPECT_EQ(healedElsewhere->mSupportShipHealingUs, other);
  // Just the ship healed by the dying one leaves the list; the other two stay in their order. The
  // length is asserted because the lines below index the list.
  ASSERT_EQ(gun->mTargetedEntities.GetLength(), 2);
  EXPECT_EQ(gun->mTargetedEntities[0], healedElsewhere);
  EXPECT_EQ(gun->mTargetedEntities[1], rock);
}
TEST_F(SupportShipTest, SpawningFindsTheBeamGunAndKeepsTheAurasSize)
{
  SkirmishSupportShip* ship = MakeSupport(1);
  SkirmishSupportBeamGun* gun = BeamGun(ship);
  // MakeSupport has already set this pointer, so it is cleared to make OnSpawned find the gun
  // among the ship's items.
  ship->mBeamGun = nullptr;
  ship->mAuraDonk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), ship);
  // The three axes differ, so a size copied from the wrong axis would not give 0.5 for y.
  ship->mAuraDonk->SetScale(ZCVector3(0.25f, 0.5f, 0.75f));
  ship->OnSpawned();
  EXPECT_EQ(ship->mBeamGun, gun);
  EXPECT_FLOAT_EQ(ship->mStartingAuraDonkSize.mY, 0.5f);
  // Another gun first: no beam gun, and the ship's tick leaves beams and aura alone.
  SkirmishSupportShip* other = static_cast<SkirmishSupportShip*>(
      MakeFlownShip(1, ZCVector3(50.0f, 0.0f, 0.0f), SkirmishSupportShip::sClass));
  GiveGun(other, ZFCreateObjectOfClass<SkirmishSupportGun>(ZUID(), mSpawnSector->GetAbsoluteContainer()));
  other->OnSpawned();
  EXPECT_EQ(other->mBeamGun, nullptr);
  // There is nothing to compare afterwards: the check is that a tick without a beam gun runs to
  // its end.
  other->Tick();
}
}  // namespace
