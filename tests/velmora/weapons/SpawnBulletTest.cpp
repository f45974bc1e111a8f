// Spawning and aiming projectiles: muzzle placement, the ship's plane, slow motion, the owner's
// motion and its pilot's latency, damage, faction and the designer's stop without a template.
#include <gtest/gtest.h>

#include <limits>

#include "engine/net/NetConnection.h"
#include "tests/velmora/weapons/GunWorldFixture.h"
#include "velmora/weapons/SkirmishTurret.h"

namespace
{
// Drives SkirmishGun::SpawnBullet directly, with no trigger or timing, and reads the result off
// the returned projectile. The usual path is GetMuzzleTransform, which turns a local offset into a
// world one and returns the firing rotation, followed by SpawnBullet, which takes both. Owners are
// bare ships, piloted ships or turrets, because velocity, faction and aim come from different
// places for each. The projectile's speed, damage and life start from a template and are then
// scaled by the owner.
class SpawnBulletTest : public ZTGunWorldTest
{
protected:
  // Without a class this makes a plain SkirmishGun. A class passed in must derive from
  // SkirmishGun, since the cast is unchecked.
  SkirmishGun* MakeGun(ZOClass* inClass = nullptr)
  {
    return static_cast<SkirmishGun*>(ZFCreateObject(inClass ? inClass : SkirmishGun::sClass, ZUID(),
                                                    mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
  }
};

TEST_F(SpawnBulletTest, LaunchFromAShip)
{
  // The lag step uses the projectile's full velocity, ship's share included: 2 + 110 x 0.1 = 13.
  // Slow motion scales speed and life in opposite directions, so the range stays the same: 50 x 4
  // = 100 x 2 = 200. A multiplier of 0 would otherwise stop the shot and divide its life by zero.
  struct Case
  {
    const char* name;
    ZCVector3 shipVelocity;
    float slowMo;
    float latency;  // < 0: no connection
    ZCVector3 expectedVelocity;
    float expectedStartX;  // the muzzle is at x = 2
    float expectedLife;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"still", ZCVector3(0, 0, 0), 1.0f, -1.0f, ZCVector3(100, 0, 0), 2.0f, 2.0f},
      {"moving ship adds its velocity", ZCVector3(10, 0, 0), 1.0f, -1.0f, ZCVector3(110, 0, 0), 2.0f, 2.0f},
      {"latency moves the start along", ZCVector3(10, 0, 0), 1.0f, 0.1f, ZCVector3(110, 0, 0), 13.0f, 2.0f},
      {"no latency", ZCVector3(10, 0, 0), 1.0f, 0.0f, ZCVector3(110, 0, 0), 2.0f, 2.0f},
      {"latency not a number counts as 0", ZCVector3(10, 0, 0), 1.0f, nan, ZCVector3(110, 0, 0), 2.0f, 2.0f},
      {"infinite latency counts as 0", ZCVector3(10, 0, 0), 1.0f, inf, ZCVector3(110, 0, 0), 2.0f, 2.0f},
      {"half slow motion", ZCVector3(0, 0, 0), 0.5f, -1.0f, ZCVector3(50, 0, 0), 2.0f, 4.0f},
      {"slow motion 0 counts as 1", ZCVector3(0, 0, 0), 0.0f, -1.0f, ZCVector3(100, 0, 0), 2.0f, 2.0f},
      {"negative slow motion counts as 1", ZCVector3(0, 0, 0), -1.0f, -1.0f, ZCVector3(100, 0, 0), 2.0f, 2.0f},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakePilotedShip(1, ZCVector3(0, 0, 0));
    ship->mVelocity = c.shipVelocity;
    // Its pilot flies it from another machine: its velocity there is the replicated one.
    ship->mInterpolationState.mLastReplicatedVelocity = c.shipVelocity;
    ship->mSlowMoPowerUpMultiplier = c.slowMo;
    ship->mDamageScaler = 1.0f;
    ZUNetConnection connection(ZFNetAddressFromString(u"127.0.0.1", 7000), nullptr);
    // NaN fails the comparison with 0, so it needs the self-comparison to get a connection; the -1
    // rows stay without one.
    if (c.latency >= 0.0f || c.latency != c.latency || c.latency == inf)
    {
      connection.mLatency = c.latency;
      ship->mAvatar->mConnection = &connection;
    }
    SkirmishGun* gun = MakeGun();
    ZCVector3 offset(2.0f, 0.0f, 0.0f);
    // The call rewrites offset in place, so it must come before SpawnBullet, which expects the
    // turned offset.
    const ZCEulerRot rotation = gun->GetMuzzleTransform(offset, ship);
    SkirmishBullet* bullet = gun->SpawnBullet(ship, MakeBulletTemplate(), offset, rotation);
    // The connection is a local of this round. The avatar must drop its pointer before that ends,
    // and doing it ahead of the ASSERT covers the early return too.
    ship->mAvatar->mConnection = nullptr;
    ASSERT_NE(bullet, nullptr) << c.name;
    EXPECT_NEAR(bullet->mVelocity.mX, c.expectedVelocity.mX, 1e-3f) << c.name;
    EXPECT_NEAR(bullet->mVelocity.mY, c.expectedVelocity.mY, 1e-3f) << c.name;
    EXPECT_NEAR(bullet->mLocation.mX, c.expectedStartX, 1e-3f) << c.name;
    EXPECT_FLOAT_EQ(bullet->mTimeToLive, c.expectedLife) << c.name;
    EXPECT_FLOAT_EQ(bullet->mOriginalTimeToLive, c.expectedLife) << c.name;
    EXPECT_EQ(ship->mShotsFired, 1) << c.name;
  }
}

TEST_F(SpawnBulletTest, ProjectilesStartInTheShipsPlane)
{
  SkirmishShip* ship = MakeShip(nullptr, ZCVector3(0, 0, 5));
  SkirmishGun* gun = MakeGun();
  // The ship is at height 5 and the offset adds 3, yet the projectile starts at 5, not 8: outside
  // a wormhole the offset's height is dropped.
  SkirmishBullet* bullet = gun->SpawnBullet(ship, MakeBulletTemplate(), ZCVector3(1, 0, 3), ZCEulerRot(0, 0, 0));
  ASSERT_NE(bullet, nullptr);
  EXPECT_FLOAT_EQ(bullet->mLocation.mZ, 5.0f);

  // In a wormhole the offset's height is kept.
  ship->mSkirmhole = MakeSkirmhole();
  ASSERT_NE(ship->mSkirmhole, nullptr);
  bullet = gun->SpawnBullet(ship, MakeBulletTemplate(), ZCVector3(1, 0, 3), ZCEulerRot(0, 0, 0));
  ASSERT_NE(bullet, nullptr);
  EXPECT_FLOAT_EQ(bullet->mLocation.mZ, 8.0f);
  ship->mSkirmhole = nullptr;
}

TEST_F(SpawnBulletTest, MuzzleTransformFollowsTheAimOfShipsAndTheRotationOfOthers)
{
  // Ship and turret carry opposite values in the two rotation fields, so reading the wrong field
  // would give yaw 0 instead of 16384. A quarter turn takes (2, 0, 0) to (0, -2, 0).
  SkirmishShip* ship = MakeShip();
  ship->mDesiredAimRotation = ZCEulerRot(0, 16384, 0);
  ship->mRotation = ZCEulerRot(0, 0, 0);
  SkirmishTurret* turret = static_cast<SkirmishTurret*>(
      mUniverse->SpawnEntity(SkirmishTurret::sClass, ZCVector3(0, 0, 0), ZCEulerRot(0, 16384, 0), nullptr, nullptr));
  turret->mDesiredAimRotation = ZCEulerRot(0, 0, 0);
  SkirmishGun* gun = MakeGun();
  const ZCVector3 turned = ZCMatrix(ZCEulerRot(0, 16384, 0)).TransformDirection(ZCVector3(2, 0, 0));
  for (ZEEntity* owner : {static_cast<ZEEntity*>(ship), static_cast<ZEEntity*>(turret)})
  {
    // The offset is changed by the call, so each owner starts from a fresh one.
    ZCVector3 offset(2, 0, 0);
    const ZCEulerRot rotation = gun->GetMuzzleTransform(offset, owner);
    EXPECT_EQ(rotation.mYaw, 16384);
    EXPECT_NEAR(offset.mX, turned.mX, 1e-4f);
    EXPECT_NEAR(offset.mY, turned.mY, 1e-4f);
  }
}

TEST_F(SpawnBulletTest, ATurretAddsItsOwnVelocityAndNeverDryFires)
{
  SkirmishTurret* turret = static_cast<SkirmishTurret*>(
      mUniverse->SpawnEntity(SkirmishTurret::sClass, ZCVector3(0, 0, 0), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  turret->mVelocity = ZCVector3(0, 5, 0);
  // Template damage 10 times this scaler gives the 20 expected below.
  turret->mDamageScaler = 2.0f;
  turret->mFaction = 2;
  turret->mEnergy = 0.0f;
  SkirmishGun* gun = MakeGun();
  // A leftover ID of 7 shows that the turret's projectile really gets -1 and not whatever the gun
  // held before.
  gun->mCurrentTriggerID = 7;
  gun->UpdateTriggerID(turret);
  SkirmishBullet* bullet = gun->SpawnBullet(turret, MakeBulletTemplate(100, 10), ZCVector3(0, 0, 0), ZCEulerRot(0, 0, 0));
  ASSERT_NE(bullet, nullptr);
  EXPECT_NEAR(bullet->mVelocity.mX, 100.0f, 1e-3f);
  EXPECT_NEAR(bullet->mVelocity.mY, 5.0f, 1e-3f);
  EXPECT_EQ(bullet->mFaction, 2);
  EXPECT_FLOAT_EQ(bullet->mDamage, 20.0f);
  EXPECT_EQ(bullet->mTriggerID, -1);
  // With energy 0 the payment is refused.
  EXPECT_FALSE(gun->PayForShot(turret, 1.0f, false));
}

TEST_F(SpawnBulletTest, FactionComesFromTheAvatarFirst)
{
  SkirmishShip* ship = MakePilotedShip(2, ZCVector3(0, 0, 0));
  // The ship's own faction deliberately differs from its avatar's 2, so the result tells which one
  // was used.
  ship->mFaction = 1;
  SkirmishGun* gun = MakeGun();
  SkirmishBullet* bullet = gun->SpawnBullet(ship, MakeBulletTemplate(), ZCVector3(0, 0, 0), ZCEulerRot(0, 0, 0));
  ASSERT_NE(bullet, nullptr);
  EXPECT_EQ(bullet->mFaction, 2);
}

TEST_F(SpawnBulletTest, TheYawFollowsTheVelocityOnlyWhenAsked)
{
  for (bool rotate : {false, true})
  {
    SkirmishShip* ship = MakeShip();
    // Added to the shot's 100 along +x, this makes a diagonal flight. Without the flag the
    // projectile keeps the yaw 0 it was given, although it moves at an angle to it.
    ship->mVelocity = ZCVector3(0, -100, 0);
    SkirmishBullet* bulletTemplate = MakeBulletTemplate();
    bulletTemplate->mRotateBasedOnMovement = rotate;
    SkirmishBullet* bullet =
        MakeGun()->SpawnBullet(ship, bulletTemplate, ZCVector3(0, 0, 0), ZCEulerRot(0, 0, 0));
    ASSERT_NE(bullet, nullptr);
    // Velocity (100, -100): atan2(100, 100) is an eighth of a turn.
    EXPECT_EQ(bullet->mRotation.mYaw, rotate ? 8192 : 0) << rotate;
  }
}

TEST_F(SpawnBulletTest, AMineGunTurnsItsOffsetByTheYawAlone)
{
  SkirmishShip* ship = MakeShip(nullptr, ZCVector3(10, 0, 0));
  // Only the yaw 16384 of this rotation may count. It turns (-3, 0, 0) to (0, 3, 0), so the mine
  // lies at (10, 3, 0). Using the aim rotation instead would put it at (7, 0, 0).
  ship->mRotation = ZCEulerRot(4000, 16384, 0);
  ship->mDesiredAimRotation = ZCEulerRot(0, 0, 0);
  SkirmishGun* gun = MakeGun(SkirmishMineGun::sClass);
  SkirmishBullet* mine = gun->SpawnBullet(ship, MakeBulletTemplate(0), ZCVector3(-3, 0, 0), ZCEulerRot(16384, 0, 0));
  ASSERT_NE(mine, nullptr);
  const ZCVector3 expected =
      ZCVector3(10, 0, 0) + ZCMatrix(ZCEulerRot(0, 16384, 0)).TransformDirection(ZCVector3(-3, 0, 0));
  EXPECT_NEAR(mine->mLocation.mX, expected.mX, 1e-3f);
  EXPECT_NEAR(mine->mLocation.mY, expected.mY, 1e-3f);
}

TEST_F(SpawnBulletTest, NoTemplateStopsTheDesignerAfterCountingTheShot)
{
  SkirmishShip* ship = MakeShip();
  SkirmishGun* gun = static_cast<SkirmishGun*>(ZFCreateObject(
      SkirmishGun::sClass, ZUID(u"EmptyGun", 1), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
  EXPECT_EQ(gun->SpawnBullet(ship, nullptr, ZCVector3(0, 0, 0), ZCEulerRot(0, 0, 0)), nullptr);
  // The shot is counted before the template is looked at, so the count rises even though nothing
  // was spawned.
  EXPECT_EQ(ship->mShotsFired, 1);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], std::u16string(u"DESIGNER: You just tried to spawn a bullet with no template from gun ") +
                            gun->GetName().GetCString());
  // The expected text above is built with GetName itself, so it would match even if the name came
  // out blank. This checks that the gun's given name really appears.
  EXPECT_NE(Boxes()[0].find(u"EmptyGun"), std::u16string::npos);
  ASSERT_EQ(Fatals().size(), 1u);
  EXPECT_EQ(Fatals()[0], Boxes()[0]);
}
}  // namespace
