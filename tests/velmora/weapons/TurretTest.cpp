// The stand-alone turret: its aim within its range and arc, how fast it turns, its initial pose,
// its muzzle sound, the kind-13 message it sends and the one it takes, and the kill news.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/net/NetMessageKinds.h"
#include "engine/net/NetRole.h"
#include "tests/engine/audio/PlayedSounds.h"
#include "tests/velmora/pilots/TestPilotBrain.h"
#include "tests/velmora/weapons/GunWorldFixture.h"
#include "velmora/weapons/SkirmishTurret.h"

namespace
{
// Fixture for one turret in the gun world. Yaw is in whole-number units, 65536 to a full turn, so
// one degree is about 182.04445 units, 16384 is a quarter turn and 32768 half a turn.
class TurretTest : public ZTGunWorldTest
{
protected:
  // A fatal assertion in the base SetUp leaves only that function, so the check here is what keeps
  // the pilot registration from running on a half-built world.
  void SetUp() override
  {
    ZTGunWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    ZTRegisterTestPilot();
  }

  // A turret of faction 2 at the origin turned by inYaw, range 50, arc inMaxYaw degrees.
  SkirmishTurret* MakeTurret(int32 inYaw = 0, float inMaxYaw = 45.0f)
  {
    // SpawnEntity gets the yaw as the middle angle of the rotation. The fields below are set only
    // after it returns, so nothing done during the spawn can see them.
    SkirmishTurret* turret = static_cast<SkirmishTurret*>(mUniverse->SpawnEntity(
        SkirmishTurret::sClass, ZCVector3(0, 0, 0), ZCEulerRot(0, inYaw, 0), nullptr, nullptr));
    turret->mFaction = 2;
    turret->mTargetingRadius = 50.0f;
    // Zero lifts the limit instead of closing the arc: the table in AimWithinRangeAndArc has a
    // target at 150 degrees that is still fired at.
    turret->mMaxYaw = inMaxYaw;
    turret->mHealth = 100.0f;
    turret->mMaxHealth = 100.0f;
    turret->mCachedShieldRegenMod = 1.0f;
    turret->mCachedEnergyRegenMod = 1.0f;
    return turret;
  }

  // The place inDistance away at inDegrees of yaw from the turret's +X (positive yaw turns
  // toward -Y).
  static ZCVector3 At(float inDegrees, float inDistance)
  {
    const double radians = inDegrees * 3.14159265358979323846 / 180.0;
    // The sine is negated because positive yaw turns toward -Y. At(90, 20) is therefore (0, -20,
    // 0), which agrees with the forward direction the initial pose test expects at yaw 16384.
    return ZCVector3(static_cast<float>(std::cos(radians)) * inDistance,
                     -static_cast<float>(std::sin(radians)) * inDistance, 0.0f);
  }
};

// Each row places a ship, runs one tick and checks two results apart: whether the turret shoots,
// and which rotation it wants. A target outside the arc still pulls the aim to the nearer edge,
// while one out of range sends the aim back to the initial rotation. A distance of exactly 50
// still counts as in range.
TEST_F(TurretTest, AimWithinRangeAndArc)
{
  struct Case
  {
    const char* name;
    int32 turretYaw;
    float maxYaw;
    float targetDegrees;  // from the turret's initial direction
    float distance;
    bool expectShooting;
    float expectedYawDegrees;  // of the desired rotation relative to the initial one
  };
  const Case cases[] = {
      {"30 degrees: tracked and fired at", 0, 45.0f, 30.0f, 20.0f, true, 30.0f},
      {"60 degrees: held at the edge of the arc", 0, 45.0f, 60.0f, 20.0f, false, 45.0f},
      {"-60 degrees: the other edge", 0, 45.0f, -60.0f, 20.0f, false, -45.0f},
      {"no limit: any direction", 0, 0.0f, 150.0f, 20.0f, true, 150.0f},
      {"placed facing -x: the arc is around its own direction", 32768, 45.0f, 30.0f, 20.0f, true, 30.0f},
      {"exactly at the range", 0, 45.0f, 0.0f, 50.0f, true, 0.0f},
      {"beyond the range: back to the initial rotation", 0, 45.0f, 30.0f, 50.5f, false, 0.0f},
  };
  for (const Case& c : cases)
  {
    SkirmishTurret* turret = MakeTurret(c.turretYaw, c.maxYaw);
    const float initial = static_cast<float>(c.turretYaw) / 182.04445f;
    // The target angle is added to the turret's own heading. For the turret at 32768 that is 180 +
    // 30 = 210 degrees in the world, yet the expected relative yaw stays 30.
    turret->mCurrentHomingTarget = MakeShip(nullptr, At(initial + c.targetDegrees, c.distance));
    turret->mNeedsHomingTargetUpdate = 0;
    turret->Tick();
    EXPECT_EQ(turret->mIsShooting != 0, c.expectShooting) << c.name;
    // Going through 16 bits brings the difference into -32768..32767, so the check holds whether
    // or not the desired yaw was wrapped. A wanted yaw of 38229 and its wrapped form -27307 both
    // give 5461 from 32768, about 30 degrees.
    const int32 relative =
        static_cast<int16>(static_cast<uint16>(turret->mDesiredRotation.mYaw - c.turretYaw));
    EXPECT_NEAR(relative / 182.04445f, c.expectedYawDegrees, 0.05f) << c.name;
    // 45 x 182.04445 truncated.
    if (c.maxYaw > 0.0f && !c.expectShooting && c.distance <= 50.0f)
    {
      // Only the rows at 60 and -60 degrees get here: the others shoot, have no limit or lie
      // beyond 50. The absolute value lets one number serve both edges.
      EXPECT_EQ(std::abs(relative), 8192) << c.name;
    }
    EXPECT_EQ(turret->mDesiredRotation.mRoll, 0) << c.name;
  }
}

TEST_F(TurretTest, ItsTickFiresItsGunOnlyAtATargetInItsArc)
{
  for (float degrees : {20.0f, 80.0f})
  {
    SkirmishTurret* turret = MakeTurret();
    AddMuzzle(turret, ZCVector3(2, 0, 0));
    SkirmishFighterGun* gun = GiveGun(turret, MakeFighterGun(MakeBulletTemplate()));
    // The last shot is put a second into the past so that the gun's firing interval cannot be what
    // holds it back. The row at 20 degrees proves that a second is enough, which leaves the arc as
    // the reason for the zero at 80.
    gun->mTimeOfLastShot = gGameTime - 1.0f;
    turret->mCurrentHomingTarget = MakeShip(nullptr, At(degrees, 20.0f));
    turret->Tick();
    EXPECT_EQ(turret->mShotsFired, degrees < 45.0f ? 1 : 0) << degrees;
  }
}

// The turret turns by setting a rate that covers the whole remaining angle within the frame.
// Thirty degrees are 5461 units, so in half a second the rate is 10922 units per second. With a
// zero frame time the rate has to be 0, not the result of a division by zero.
TEST_F(TurretTest, TurnsThereInOneFrameAndHoldsWithoutFrameTime)
{
  struct Case
  {
    const char* name;
    float dt;
    int32 expectedYawRate;
  };
  const Case cases[] = {
      {"half a second", 0.5f, 2 * 5461},
      {"no frame time", 0.0f, 0},
  };
  for (const Case& c : cases)
  {
    SkirmishTurret* turret = MakeTurret(0, 0.0f);
    // A roll rate of 77 is planted beforehand, so the test notices if the turn overwrites the
    // whole rotation velocity instead of leaving roll alone.
    turret->mRotationVelocity = ZCEulerRot(0, 0, 77);
    turret->mCurrentHomingTarget = MakeShip(nullptr, At(30.0f, 20.0f));
    gFrameDeltaTime = c.dt;
    turret->Tick();
    // The margin of 4 allows for the angle being cut to whole units, an error that dividing by
    // half a second doubles.
    EXPECT_NEAR(turret->mRotationVelocity.mYaw, c.expectedYawRate, 4) << c.name;
    EXPECT_EQ(turret->mRotationVelocity.mRoll, 77) << "roll untouched: " << c.name;
  }
}

TEST_F(TurretTest, TheInitialPoseIsTakenOnSpawn)
{
  SkirmishTurret* turret = MakeTurret(16384);
  EXPECT_EQ(turret->mInitialRotation.mYaw, 16384);
  EXPECT_NEAR(turret->mInitialForwardDir.mX, 0.0f, 1e-4f);
  EXPECT_NEAR(turret->mInitialForwardDir.mY, -1.0f, 1e-4f);
  EXPECT_EQ(turret->mNavMeshTracker.mEntityBeingTracked, turret);
  EXPECT_TRUE(turret->mNavMeshTracker.mShouldTrack);
}

TEST_F(TurretTest, FiresItsOwnSoundNotTheProjectiles)
{
  ZTPlayedSounds sounds;
  SkirmishTurret* turret = MakeTurret();
  turret->mLocation = ZCVector3(4, 0, 0);
  turret->mFiringSound = sounds.MakeSound();
  SkirmishBullet* bolt = MakeBulletTemplate();
  bolt->mShootSound = sounds.MakeSound();
  turret->FireMuzzleFlash(-1, bolt);
  turret->FireMuzzleFlash(3, nullptr);
  const std::vector<ZTPlayedSounds::Played> played = sounds.Sounds();
  // The count covers both calls together: one sound in all, and it has to be the turret's own
  // although the bolt carries one too. The turret was moved to x = 4 so that the sound's place can
  // be told from the origin.
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].mSound, turret->mFiringSound);
  EXPECT_FLOAT_EQ(played[0].mLocation.mX, 4.0f);
}

TEST_F(TurretTest, ThePacketGoesOnlyInFramesWithAForcedShot)
{
  constexpr uint16 kChannel = 33;
  HostedShip hosted;
  ASSERT_NO_FATAL_FAILURE(MakeHostedShip(kChannel, hosted));
  SkirmishTurret* turret = MakeTurret();
  turret->mNetChannelIndex = kChannel;
  turret->SendPeriodicReplicationData(hosted.mPlayer);
  // The frames give a message time to arrive, so the empty list below means that nothing was sent
  // and not that it was still on its way.
  StepFrames(2);
  EXPECT_TRUE(Received(hosted.mClient, kChannel).empty());
  turret->mForceReplicateShotFromPrimaryWeapon = 1;
  turret->SendPeriodicReplicationData(hosted.mPlayer);
  // The primary flag is cleared by hand before the secondary one is set, so the second packet
  // shows bit 0x20 alone.
  turret->mForceReplicateShotFromPrimaryWeapon = 0;
  turret->mForceReplicateShotFromSecondaryWeapon = 1;
  turret->SendPeriodicReplicationData(hosted.mPlayer);
  StepFrames(2);
  const std::vector<ZTBytes>& received = Received(hosted.mClient, kChannel);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0], (ZTBytes{PKT_TYPE_ENTITY_MOVEMENT, 0x10}));
  EXPECT_EQ(received[1], (ZTBytes{PKT_TYPE_ENTITY_MOVEMENT, 0x20}));
}

TEST_F(TurretTest, TheClientTakesForcedShotsFromTheHostOnly)
{
  ZUNetConnection* fromHost = nullptr;
  ZUNetConnection* fromStranger = nullptr;
  ASSERT_NO_FATAL_FAILURE(ConnectHostAndStranger(fromHost, fromStranger));
  struct Case
  {
    const char* name;
    ZUNetConnection* connection;
    ZTBytes message;
    int32 expectedShots;
    bool expectRefused;
  };
  // 0xCF has every bit set except 0x10 and 0x20, the two the sending side uses. Only the missing
  // flags byte and the wrong peer count as bad packets; unknown bits and extra bytes do not.
  const Case cases[] = {
      {"a primary shot", fromHost, {PKT_TYPE_ENTITY_MOVEMENT, 0x10}, 1, false},
      {"no shot", fromHost, {PKT_TYPE_ENTITY_MOVEMENT, 0x00}, 0, false},
      {"unknown bits are ignored", fromHost, {PKT_TYPE_ENTITY_MOVEMENT, 0xCF}, 0, false},
      {"trailing bytes are left", fromHost, {PKT_TYPE_ENTITY_MOVEMENT, 0x10, 1, 2, 3}, 1, false},
      {"no flags byte", fromHost, {PKT_TYPE_ENTITY_MOVEMENT}, 0, true},
      {"from another peer", fromStranger, {PKT_TYPE_ENTITY_MOVEMENT, 0x10}, 0, true},
  };
  for (const Case& c : cases)
  {
    SkirmishTurret* turret = MakeTurret();
    AddMuzzle(turret, ZCVector3(2, 0, 0));
    GiveGun(turret, MakeFighterGun(MakeBulletTemplate()));
    // The counter runs on over all rows, so each row compares against the value read just before
    // its own delivery.
    const uint32 bad = BadPackets();
    DeliverDirect(turret, c.connection, c.message);
    EXPECT_EQ(turret->mShotsFired, c.expectedShots) << c.name;
    EXPECT_EQ(BadPackets(), bad + (c.expectRefused ? 1 : 0)) << c.name;
  }
}

TEST_F(TurretTest, ItsDestructionIsNewsForAHumanKillerOnly)
{
  struct Case
  {
    const char* name;
    bool human;
    ZOClass* killerShip;  // null: between lives
    const char* expectedNews;
  };
  // The second number in the text depends on the killer's ship: 2 with the flagship, and equal to
  // the first number when there is no ship.
  const Case cases[] = {
      {"a pilot in a flagship", true, SkirmishFlagShip::sClass, "killed 6 2"},
      {"a pilot between lives", true, nullptr, "killed 6 6"},
      {"a bot", false, SkirmishShip::sClass, nullptr},
  };
  for (const Case& c : cases)
  {
    SkirmishTurret* turret = MakeTurret();
    ZOAvatar* killer = MakeAvatar(c.human);
    if (c.killerShip)
      killer->mMainEntity = MakeShip(c.killerShip);
    // A bot gets no pilot brain and so has no log to look at; its row requires only that Destroy
    // gets through with such a killer.
    ZTTestPilotBrain* pilot =
        c.human ? ZTMakeTestPilot(killer, mSpawnSector->GetAbsoluteContainer()) : nullptr;
    turret->mLastAttacker = killer;
    turret->Destroy();
    if (pilot)
    {
      ASSERT_EQ(pilot->Log().mKillNews.size(), 1u) << c.name;
      EXPECT_EQ(pilot->Log().mKillNews[0], c.expectedNews) << c.name;
    }
  }
}
}  // namespace
