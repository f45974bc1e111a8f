// Guided projectiles: the seeking projectile's turn limit and target loss, the weaving dummy
// missile, and the deprecated smart missile's stop.
#include <gtest/gtest.h>

#include "tests/velmora/weapons/GunWorldFixture.h"

namespace
{
// Exercises guided projectiles one step at a time, without a gun. Spawn puts a projectile built
// from a template into the fixture's universe, the test sets its target or shot speed by hand, and
// a direct call of Seek or Tick makes the step whose heading and velocity are then checked. The
// step length comes from the global gFrameDeltaTime, so the tests that expect exact numbers set it
// before the call. Yaw counts 65536 units to a full turn.
class SeekingBulletTest : public ZTGunWorldTest
{
protected:
  template <class T>
  T* Spawn(T* inTemplate, const ZCVector3& inLocation, const ZCEulerRot& inRotation = ZCEulerRot(0, 0, 0))
  {
    return static_cast<T*>(mUniverse->SpawnEntity(inTemplate->mClass, inLocation, inRotation, nullptr, inTemplate));
  }
};

TEST_F(SeekingBulletTest, TurnsTowardItsTargetByAtMostItsRate)
{
  // Half a turn is 32768 units, so rate 1 allows 32768 / 60 = 546 in one frame. The target at
  // (100, -1) is only 104 units off and is reached exactly. From yaw -32000, the target at (-100,
  // -1) has yaw 32664, which is 872 units away across the wrap, so the yaw drops by 546 instead of
  // climbing through 0.
  struct Case
  {
    const char* name;
    float turningSpeed;
    float frameTime;
    ZCVector3 target;
    int32 startYaw;
    int32 expectedYaw;
  };
  // The yaw of a direction (x, y) is atan2(-y, x): a target at -y lies a quarter turn ahead.
  const Case cases[] = {
      {"one half-turn a second at 60 frames: 546 units", 1.0f, 1.0f / 60.0f, ZCVector3(0, -100, 0), 0, 546},
      {"the other way", 1.0f, 1.0f / 60.0f, ZCVector3(0, 100, 0), 0, -546},
      {"close enough to reach this frame", 1.0f, 1.0f / 60.0f, ZCVector3(100, -1, 0), 0, 104},
      {"the short way round across the wrap", 1.0f, 1.0f / 60.0f, ZCVector3(-100, -1, 0), -32000, -32000 - 546},
      {"no turn rate", 0.0f, 1.0f / 60.0f, ZCVector3(0, -100, 0), 0, 0},
      {"target on the projectile keeps the heading", 1.0f, 1.0f / 60.0f, ZCVector3(0, 0, 0), 1234, 1234},
  };
  for (const Case& c : cases)
  {
    gFrameDeltaTime = c.frameTime;
    SeekingBullet* bulletTemplate = MakeBulletTemplate<SeekingBullet>(50.0f);
    bulletTemplate->mTurningSpeed = c.turningSpeed;
    SeekingBullet* bullet = Spawn(bulletTemplate, ZCVector3(0, 0, 0), ZCEulerRot(0, c.startYaw, 0));
    EXPECT_EQ(bullet->mTarget, nullptr) << c.name;
    bullet->mTarget = MakeShip(nullptr, c.target);
    bullet->Seek();
    // Casting to 16 bits compares the yaws modulo a full turn, so a wrapped and an unwrapped
    // result count as equal.
    EXPECT_EQ(static_cast<int16>(bullet->mRotation.mYaw), static_cast<int16>(c.expectedYaw)) << c.name;
    const ZCVector3 forward = ZCMatrix(bullet->mRotation).GetAxis(0);
    EXPECT_NEAR(bullet->mVelocity.mX, forward.mX * 50.0f, 1e-3f) << c.name;
    EXPECT_NEAR(bullet->mVelocity.mY, forward.mY * 50.0f, 1e-3f) << c.name;
    // Only NaN differs from itself. This matters for the target on the projectile, where the
    // direction has length zero and cannot be normalized.
    EXPECT_FALSE(bullet->mVelocity.mX != bullet->mVelocity.mX) << c.name;
    EXPECT_NE(bullet->mTarget, nullptr) << c.name;
  }
}

TEST_F(SeekingBulletTest, LosesACloakedOrDestroyedTarget)
{
  for (int32 kind = 0; kind < 2; ++kind)
  {
    SeekingBullet* bullet = Spawn(MakeBulletTemplate<SeekingBullet>(), ZCVector3(0, 0, 0));
    SkirmishShip* target = MakeShip(nullptr, ZCVector3(0, -100, 0));
    if (kind == 0)
      target->mIsCloaked = 1;
    else
      target->Destroy();
    bullet->mTarget = target;
    // The 7 is a marker: a Seek that still steered would overwrite it with heading times speed.
    bullet->mVelocity = ZCVector3(7, 0, 0);
    bullet->Seek();
    EXPECT_EQ(bullet->mTarget, nullptr) << kind;
    EXPECT_EQ(bullet->mRotation.mYaw, 0) << kind;
    EXPECT_FLOAT_EQ(bullet->mVelocity.mX, 7.0f) << kind;
  }
}

TEST_F(SeekingBulletTest, AMissileWithoutFrequencyFliesStraight)
{
  struct Case
  {
    float frequency;
    float amplitude;
    float expectedY;  // after 0.25 s of flight at 40 units a second along +x
  };
  // Either factor at zero removes the swing, so each row zeroes one and keeps the other.
  const Case cases[] = {{0.0f, 5.0f, 0.0f}, {2.0f, 0.0f, 0.0f}};
  for (const Case& c : cases)
  {
    gFrameDeltaTime = 0.25f;
    SkirmishFighterMissile* missileTemplate = MakeBulletTemplate<SkirmishFighterMissile>(0.0f);
    missileTemplate->mFrequency = c.frequency;
    missileTemplate->mAmplitude = c.amplitude;
    SkirmishFighterMissile* missile = Spawn(missileTemplate, ZCVector3(1, 2, 0));
    missile->mShotSpeed = 40.0f;
    missile->Tick();
    EXPECT_NEAR(missile->mVelocity.mX, 40.0f, 1e-3f) << c.frequency;
    EXPECT_NEAR(missile->mVelocity.mY, c.expectedY, 1e-3f) << c.frequency;
    EXPECT_FLOAT_EQ(missile->mTimeFlying, 0.25f) << c.frequency;
  }
}

TEST_F(SeekingBulletTest, AWeavingMissileSwingsSideways)
{
  gFrameDeltaTime = 0.25f;
  SkirmishFighterMissile* missileTemplate = MakeBulletTemplate<SkirmishFighterMissile>(0.0f);
  missileTemplate->mFrequency = 2.0f;
  missileTemplate->mAmplitude = 4.0f;
  SkirmishFighterMissile* missile = Spawn(missileTemplate, ZCVector3(0, 0, 0));
  missile->mShotSpeed = 40.0f;
  // The flight time is advanced before the sine is taken: 2 x 0.25 gives the 0.5, where the old
  // time 0 would give no swing. The sideways velocity comes to about -7.67.
  missile->Tick();
  // The cross direction of +x with +z is -y; sin(0.5) x 4 of it in 0.25 s.
  EXPECT_NEAR(missile->mVelocity.mY, -4.0f * std::sin(0.5f) / 0.25f, 1e-3f);
}

TEST_F(SeekingBulletTest, TheSmartMissileStopsTheDesigner)
{
  SkirmishFighterSmartMissile* missile =
      Spawn(MakeBulletTemplate<SkirmishFighterSmartMissile>(), ZCVector3(0, 0, 0));
  missile->Tick();
  const std::u16string text =
      u"SkirmishFighterSmartMissile is deprecated please create a template based on SeekingBullet and replace it";
  // The size is asserted first because indexing an empty list would be undefined.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], text);
  ASSERT_EQ(Fatals().size(), 1u);
  EXPECT_EQ(Fatals()[0], text);
}
}  // namespace
