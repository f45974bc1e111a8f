// The pilot's tick turning the input vectors into the ship's desired heading, aim, fire and
// velocity.
#include <gtest/gtest.h>

#include "tests/velmora/pilots/PilotFixture.h"

namespace
{
class SteeringThrustTest : public ZTPilotTest
{
public:
  void Tick()
  {
    mBrain->ProcessPilotInput(mShip);
    mBrain->UpdateSteering();
    mBrain->UpdateThrust();
  }
};

TEST_F(SteeringThrustTest, LeftStickRightTurnsAQuarterTurn)
{
  Stick(1016, 32767.0f);
  Tick();
  EXPECT_FLOAT_EQ(mBrain->mInputDirection.mX, 32767.0f / 32768.0f);
  EXPECT_FLOAT_EQ(mBrain->mAdjustedInputDirection.mX, 0.0f);
  EXPECT_FLOAT_EQ(mBrain->mAdjustedInputDirection.mY, -32767.0f / 32768.0f);
  // atan2 gives 16383 units, corrected to 0x4000 and kept by the mask.
  EXPECT_EQ(mShip->mDesiredRotation.mYaw, 0x4000);
}

TEST_F(SteeringThrustTest, RudderValuesKeepTheirMaskedPattern)
{
  mShip->mShouldUseRightStickToTurn = 1;
  mShip->mUseRudderControlForTurning = 1;
  const struct
  {
    float aimY;
    int32 yaw;
  } cases[] = {
      {1.0f, 0x8000},                    // -32767 as 16-bit two's complement, masked
      {-1.0f, 0x8000},                   // 0x7FFF becomes 0x8000
      {-5000.0f / 32767.0f, 4096},       // 5000 masked down
      {0.0f, 0},
  };
  for (const auto& c : cases)
  {
    mBrain->mAimInputDirection = ZCVector3(0.0f, c.aimY, 0.0f);
    mBrain->UpdateSteering();
    EXPECT_EQ(mShip->mDesiredRotation.mYaw & 0xFFFF, c.yaw) << c.aimY;
  }
}

TEST_F(SteeringThrustTest, TwinStickFireNeedsMoreThanHalf)
{
  const struct
  {
    float x;
    float y;
    ZPBool shooting;
  } cases[] = {{0.6f, 0.6f, 1}, {0.5f, 0.5f, 0}, {0.0f, 0.0f, 0}, {-0.8f, 0.0f, 1}};
  for (const auto& c : cases)
  {
    mShip->mIsShooting = 1;
    mBrain->mAimInputDirection = ZCVector3(c.x, c.y, 0.0f);
    mBrain->ProcessPilotInput(mShip);
    EXPECT_EQ(mShip->mIsShooting, c.shooting) << c.x << "," << c.y;
  }
  // Mouse aiming leaves the trigger to the button.
  mBrain->mIsMouseBeingUsedForInput = 1;
  mShip->mIsShooting = 1;
  mBrain->mAimInputDirection = ZCVector3(0.0f, 0.0f, 0.0f);
  mBrain->ProcessPilotInput(mShip);
  EXPECT_EQ(mShip->mIsShooting, 1);
}

TEST_F(SteeringThrustTest, ReleasedStickFlagshipHoldsAndFighterKeepsTurning)
{
  mShip->mRotation.mYaw = 2048 * 3;
  mShip->mDesiredRotation.mYaw = 0x4000;
  Tick();
  EXPECT_EQ(mShip->mDesiredRotation.mYaw, 0x4000);

  SkirmishShip* flagship = MakePilotedShip(1, ZCVector3(0.0f, 0.0f, 0.0f), SkirmishFlagShip::sClass);
  mAvatar->mMainEntity = flagship;
  flagship->mRotation.mYaw = 2048 * 3;
  flagship->mDesiredRotation.mYaw = 0x4000;
  mBrain->UpdateSteering();
  EXPECT_EQ(flagship->mDesiredRotation.mYaw, 2048 * 3);
}

TEST_F(SteeringThrustTest, ThrustIsDirectionOverScaleTimesAirSpeedTimesSpeed)
{
  mShip->mScale = ZCVector3(2.0f, 2.0f, 2.0f);
  mShip->mCachedTopSpeed = 3.0f;
  Stick(1017, 16384.0f);  // half up: forward
  Tick();
  EXPECT_FLOAT_EQ(mShip->mDesiredVelocity.mX, 0.5f / 2.0f * 10.0f * 3.0f);
  EXPECT_FLOAT_EQ(mShip->mDesiredVelocity.mY, 0.0f);
}

TEST_F(SteeringThrustTest, AbsoluteThrottleBrakesBeforeReversing)
{
  mShip->mShouldUseLeftStickAsThrottle = 1;
  mShip->mThrottleBrakesBeforeReverse = 1;
  mShip->mUseRelativeThrottle = 0;
  const ZCVector3 forward = mShip->mObjectToWorld.GetAxis(0);
  ASSERT_FLOAT_EQ(forward.mX, 1.0f);
  mShip->mVelocity = ZCVector3(5.0f, 0.0f, 0.0f);
  Stick(1017, -16384.0f);  // half back at speed: half forward thrust
  Tick();
  EXPECT_FLOAT_EQ(mShip->mDesiredVelocity.mX, 0.5f * 10.0f);
  EXPECT_EQ(mShip->mCurrentlyReversing, 0);
  mShip->mVelocity = ZCVector3(0.5f, -0.5f, 0.0f);
  Tick();
  EXPECT_EQ(mShip->mCurrentlyReversing, 1);
  Tick();
  EXPECT_FLOAT_EQ(mShip->mDesiredVelocity.mX, -0.5f * 10.0f);
}

// The engines of this machine's pilot follow the stick (the raw input, not the adjusted one);
// a boost wants full thrust; a ship flown elsewhere follows its speed.
TEST_F(SteeringThrustTest, ThePilotsEngineThrustFollowsTheStick)
{
  struct Case
  {
    const char* name;
    bool ownShip;
    float input;
    bool boosting;
    float expected;
  };
  // Air speed 10 at a speed of 7.5 along x; the acceleration of 10 in frames of 0.1 s reaches
  // the wanted thrust in one frame from 0.
  const Case cases[] = {
      {"stick let go while coasting", true, 0.0f, false, 0.0f},
      {"stick half way", true, 0.5f, false, 0.5f},
      {"stick all the way", true, 1.0f, false, 1.0f},
      {"boosting with the stick let go", true, 0.0f, true, 1.0f},
      {"another ship: its speed", false, 1.0f, false, 0.75f},
  };
  SkirmishShip* other = MakeShip();
  ASSERT_NE(other, nullptr);
  other->mAvatar = MakeAvatar(true);
  other->mAirSpeed = 10.0f;
  gFrameDeltaTime = 0.1f;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SkirmishShip* ship = c.ownShip ? mShip : other;
    // The input leans off the axes: only its length counts; the adjusted one is ignored.
    mBrain->mInputDirection = ZCVector3(0.6f * c.input, -0.8f * c.input, 0.0f);
    mBrain->mAdjustedInputDirection = ZCVector3(1.0f, 0.0f, 0.0f);
    ship->mVelocity = ZCVector3(7.5f, 0.0f, 0.0f);
    ship->mInterpolationState.mLastReplicatedVelocity = ship->mVelocity;
    ship->mEffectsThrustAmount = 0.0f;
    ship->mEffectsThrustAcceleration = 10.0f;
    ship->mCurrentlyEnergyBoosting = c.boosting ? 1 : 0;
    ship->UpdateThrustEffects();
    EXPECT_NEAR(ship->mEffectsThrustAmount, c.expected, 1e-5f);
  }
}
}  // namespace
