// Steering the roll around a wormhole's tube: plain, absolute and relative control for a human
// pilot, none for a bot, the wrap of the roll and the tube's drift.
#include <cmath>

#include "gtest/gtest.h"
#include "tests/velmora/ships/WormholeTravelFixture.h"

namespace
{
// With an identity frame the stick's x and y reach the steering unrotated, so expected speeds
// follow from the stick alone.
ZCMatrix IdentityFrame()
{
  ZCMatrix frame;
  frame.SetIdentity();
  return frame;
}

// Picks at most one of the ship's two control flags: plain control is what runs when both are 0.
enum ERollScheme
{
  ERS_Plain,
  ERS_Absolute,
  ERS_Relative,
};
}  // namespace

TEST_F(ZTWormholeTravelTest, EachSchemeSetsTheDesiredRollSpeedOnlyForAHuman)
{
  // Maximum roll speed 8000; the roll starts at 0; 123 marks an untouched desired speed.
  struct Case
  {
    const char* mName;
    ERollScheme mScheme;
    bool mHuman;
    float mStickX;
    float mStickY;
    float mExpectedDesired;
  };
  // Plain gives 0.5 x 8000 = 4000. In absolute control stick up asks for roll 49152, which from 0
  // is 16384 back rather than 49152 forward, hence -8000. Relative control turns against the
  // stick's x: -0.6 gives 0.6 x 8000 = 4800.
  const Case cases[] = {
      {"plain follows the stick's x", ERS_Plain, true, 0.5f, 0.0f, 4000.0f},
      {"plain for a bot", ERS_Plain, false, 0.5f, 0.0f, 123.0f},
      {"absolute, stick up: a quarter turn back", ERS_Absolute, true, 0.0f, 1.0f, -8000.0f},
      {"absolute, stick down-left: the short way forward", ERS_Absolute, true, -1.0f, -1.0f, 8000.0f},
      {"absolute for a bot", ERS_Absolute, false, 0.0f, 1.0f, 123.0f},
      {"relative, stick right: full speed", ERS_Relative, true, 1.0f, 0.0f, -8000.0f},
      {"relative, stick up-left within the band", ERS_Relative, true, -0.6f, 0.8f, 4800.0f},
      {"relative for a bot", ERS_Relative, false, 1.0f, 0.0f, 123.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    Enter(10.0f);
    mAvatar->mIsHumanControlled = c.mHuman ? 1 : 0;
    mShip->mUseAbsoluteWormholeControl = c.mScheme == ERS_Absolute ? 1 : 0;
    mShip->mUseRelativeWormholeControl = c.mScheme == ERS_Relative ? 1 : 0;
    mShip->mValueBeforeMaxingRelativeRotateSpeed = 0.5f;
    // Entering a wormhole zeroes the desired speed, so the marker goes in after Enter.
    mShip->mDesiredWormholeRollVelocity = 123.0f;
    // Relative control reads the movement stick and absolute control the aim stick; giving both
    // the same value lets one table drive them.
    mBrain->mInputDirection = ZCVector3(c.mStickX, c.mStickY, 0.0f);
    mBrain->mAimInputDirection = ZCVector3(c.mStickX, c.mStickY, 0.0f);
    mShip->UpdateWormholeRollControl(IdentityFrame());
    EXPECT_NEAR(mShip->mDesiredWormholeRollVelocity, c.mExpectedDesired, 0.5f);
  }
}

// A full turn is 65536 units. The rows fit a mapping with stick left at 0 that grows through down
// (16384) and right (32768) to up (49152). The speed takes the shorter way: from 60000 to 8192 is
// 13728 forward across zero against 51808 back, so +8000. At roll 8000 the target is 192 away,
// under 550, and the marker stays. The stick (0.1, -0.15) has length 0.18, below the dead zone of
// 0.2.
TEST_F(ZTWormholeTravelTest, AbsoluteControlMapsTheStickAngleAndHoldsNearIt)
{
  struct Case
  {
    const char* mName;
    float mStickX;
    float mStickY;
    float mRoll;
    float mExpectedLocation;
    float mExpectedDesired;
  };
  // 123 marks an untouched desired speed; -1 an untouched desired location.
  const Case cases[] = {
      {"up", 0.0f, 1.0f, 0.0f, 49152.0f, -8000.0f},
      {"up-right", 1.0f, 1.0f, 0.0f, 40960.0f, -8000.0f},
      {"down-left", -1.0f, -1.0f, 0.0f, 8192.0f, 8000.0f},
      {"down-right", 1.0f, -1.0f, 0.0f, 24576.0f, 8000.0f},
      {"within 550 units the speed holds", -1.0f, -1.0f, 8000.0f, 8192.0f, 123.0f},
      {"the short way crosses zero", -1.0f, -1.0f, 60000.0f, 8192.0f, 8000.0f},
      {"inside the dead zone nothing changes", 0.1f, -0.15f, 0.0f, -1.0f, 123.0f},
  };
  mShip->mUseAbsoluteWormholeControl = 1;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    Enter(10.0f);
    mShip->mWormholeRoll = c.mRoll;
    // Without acceleration the roll speed stays 0, so no row hands a moving roll to the next.
    mShip->mWormholeRollAcceleration = 0.0f;
    mShip->mDesiredWormholeRollVelocity = 123.0f;
    mShip->mDesiredRollLocation = -1.0f;
    mBrain->mAimInputDirection = ZCVector3(c.mStickX, c.mStickY, 0.0f);
    mShip->UpdateWormholeRollControl(IdentityFrame());
    EXPECT_NEAR(mShip->mDesiredRollLocation, c.mExpectedLocation, 1.0f);
    EXPECT_EQ(mShip->mDesiredWormholeRollVelocity, c.mExpectedDesired);
  }
}

TEST_F(ZTWormholeTravelTest, RelativeControlKeepsTheSavedStickWhenCentred)
{
  mShip->mUseRelativeWormholeControl = 1;
  mShip->mWormholeDoesntEffectRelativePosition = 1;
  mShip->mValueBeforeMaxingRelativeRotateSpeed = 0.5f;
  Enter(10.0f);
  // The roll stays at 0, so the ship's axes stay those of the camera.
  mShip->mWormholeRollAcceleration = 0.0f;
  // A stick of length 2 shows that it is saved unscaled and scaled on use: the later result is -1,
  // not -2.
  mBrain->mInputDirection = ZCVector3(2.0f, 0.0f, 0.0f);
  mShip->UpdateWormholeRollControl(IdentityFrame());
  EXPECT_EQ(mShip->mSavedStickPositionForRelativeControl.mX, 2.0f);
  mBrain->mInputDirection = ZCVector3(0.0f, 0.0f, 0.0f);
  mShip->UpdateWormholeRollControl(IdentityFrame());
  // The saved stick, scaled back to length 1.
  EXPECT_NEAR(mShip->mStickDotShip, -1.0f, 0.001f);
  EXPECT_NEAR(mShip->mDesiredWormholeRollVelocity, -8000.0f, 0.5f);

  // With the flag off a centred stick no longer falls back on the saved one, so the dot is 0.
  mShip->mWormholeDoesntEffectRelativePosition = 0;
  mShip->UpdateWormholeRollControl(IdentityFrame());
  EXPECT_EQ(mShip->mStickDotShip, 0.0f);
}

// 65000 + 8000 x 0.5 = 69000, less 65536 is 3464; 100 - 4000 = -3900, plus 65536 is 61636. In the
// last row the speed first steps by 2000 x 0.5 = 1000 and the roll already uses it: 1000 + 500 =
// 1500.
TEST_F(ZTWormholeTravelTest, TheRollApproachesItsSpeedAndWrapsByOneTurn)
{
  struct Case
  {
    const char* mName;
    float mRoll;
    float mVelocity;
    float mDesired;
    float mAcceleration;
    float mExpectedVelocity;
    float mExpectedRoll;
  };
  // Half-second frames.
  const Case cases[] = {
      {"past a full turn", 65000.0f, 8000.0f, 8000.0f, 0.0f, 8000.0f, 3464.0f},
      {"below zero", 100.0f, -8000.0f, -8000.0f, 0.0f, -8000.0f, 61636.0f},
      {"the speed steps by the acceleration", 1000.0f, 0.0f, 8000.0f, 2000.0f, 1000.0f, 1500.0f},
  };
  // A bot's stick does not set the desired speed, so the value of each row survives the call.
  mAvatar->mIsHumanControlled = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    Enter(10.0f);
    mShip->mWormholeRoll = c.mRoll;
    mShip->mWormholeRollVelocity = c.mVelocity;
    mShip->mDesiredWormholeRollVelocity = c.mDesired;
    mShip->mWormholeRollAcceleration = c.mAcceleration;
    mShip->UpdateWormholeRollControl(IdentityFrame());
    EXPECT_NEAR(mShip->mWormholeRollVelocity, c.mExpectedVelocity, 0.01f);
    EXPECT_NEAR(mShip->mWormholeRoll, c.mExpectedRoll, 0.5f);
  }
}

TEST_F(ZTWormholeTravelTest, TrueDriftResetsAWildRollAndClampsItsSpeed)
{
  mAvatar->mIsHumanControlled = 0;
  Enter(10.0f);
  mShip->mWormholeShouldUseTrueDrift = 1;
  mShip->mWormholeDriftStrength = 1.0e6f;
  mShip->mWormholeDriftDistStrengthPow = 1.0f;
  // About 45 turns: taking off a single turn would still leave the roll far above 65536.
  mShip->mWormholeRoll = 3.0e6f;
  mShip->mWormholeRollVelocity = 0.0f;
  mShip->mDesiredWormholeRollVelocity = 0.0f;
  mShip->UpdateWormholeTravel();
  EXPECT_GE(mShip->mWormholeRoll, 0.0f);
  EXPECT_LE(mShip->mWormholeRoll, 65536.0f);
  EXPECT_LE(std::fabs(mShip->mWormholeRollVelocity), 1.5f * mShip->mMaxWormholeRollSpeed);
  EXPECT_FALSE(std::isnan(mShip->mWormholeRollVelocity));
}
