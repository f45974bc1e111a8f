// Turning in angle units: the yaw rate from the error or the rudder, the pitch in one frame,
// banking into turns, and frames of no time.
#include <gtest/gtest.h>

#include "tests/velmora/ships/ShipFlightFixture.h"

namespace
{
class ShipTurningTest : public ZTShipFlightTest
{
};

TEST_F(ShipTurningTest, YawRate)
{
  struct Case
  {
    const char* name;
    int32 current;
    int32 desired;
    bool rudder;
    float slowMo;
    bool boosting;
    float frameTime;
    int32 expected;
  };
  // Top rate 16384 a second, boost x2, frames of 0.1 s unless said.
  const Case cases[] = {
      {"small error in one frame", 0, 1000, false, 1.0f, false, 0.1f, 10000},
      {"large error capped", 0, 5000, false, 1.0f, false, 0.1f, 16384},
      {"left turn", 5000, 4000, false, 1.0f, false, 0.1f, -10000},
      {"across the wrap", 65000, 100, false, 1.0f, false, 0.1f, 6360},
      {"half a turn reads as -32768", 0, 32768, false, 1.0f, false, 0.1f, -16384},
      {"slow motion halves a small error's rate", 0, 1000, false, 0.5f, false, 0.1f, 5000},
      {"slow motion halves the top rate", 0, 5000, false, 0.5f, false, 0.1f, 8192},
      {"boost raises the top rate", 0, 5000, false, 1.0f, true, 0.1f, 32768},
      {"rudder half right", 0, 16383, true, 1.0f, false, 0.1f, 8191},
      {"rudder full left", 0, -32767, true, 1.0f, false, 0.1f, -16384},
      {"rudder boosted", 0, 16383, true, 1.0f, true, 0.1f, 16383},
      {"rudder in slow motion", 0, 32767, true, 0.5f, false, 0.1f, 8192},
      {"a frame of no time turns nothing", 0, 1000, false, 1.0f, false, 0.0f, 0},
      {"the rudder does not divide by the frame", 0, 32767, true, 1.0f, false, 0.0f, 16384},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeFlyingShip();
    ship->mRotation = ZCEulerRot(0, c.current, 0);
    ship->mDesiredRotation = ZCEulerRot(0, c.desired, 0);
    ship->mUseRudderControlForTurning = c.rudder ? 1 : 0;
    ship->mSlowMoPowerUpMultiplier = c.slowMo;
    ship->mCurrentlyEnergyBoosting = c.boosting ? 1 : 0;
    gFrameDeltaTime = c.frameTime;
    ship->UpdateTurning();
    EXPECT_EQ(ship->mRotationVelocity.mYaw, c.expected) << c.name;
  }
}

TEST_F(ShipTurningTest, ThePitchReachesItsTargetInOneFrame)
{
  struct Case
  {
    float frameTime;
    int32 current;
    int32 desired;
    int32 expected;
  };
  const Case cases[] = {{0.1f, 0, 100, 1000}, {0.5f, 300, -100, -800}, {0.0f, 0, 100, 0}};
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeFlyingShip();
    ship->mRotation.mPitch = c.current;
    ship->mDesiredRotation.mPitch = c.desired;
    gFrameDeltaTime = c.frameTime;
    ship->UpdateTurning();
    EXPECT_EQ(ship->mRotationVelocity.mPitch, c.expected) << c.current << " -> " << c.desired;
    if (c.frameTime > 0.0f)
    {
      ship->mRotation.mPitch += static_cast<int32>(static_cast<float>(ship->mRotationVelocity.mPitch) * c.frameTime);
      EXPECT_EQ(ship->mRotation.mPitch, c.desired);
    }
  }
}

TEST_F(ShipTurningTest, Banking)
{
  struct Case
  {
    const char* name;
    int32 yawError;
    int32 currentRoll;
    bool shouldRoll;
    int32 rollState;
    float frameTime;
    int32 expected;
  };
  // Max roll 8000, roll rate at most 10000 a second; a previous rate of 555 marks "untouched".
  const Case cases[] = {
      {"right turn banks left, rate capped", 4096, 0, true, 0, 0.1f, -10000},
      {"hard left turn: bank 1", -16384, 0, true, 0, 0.1f, 10000},
      {"small turn, near its target", 819, -700, true, 0, 0.1f, -990},
      {"level flight rolls back upright", 0, 300, true, 0, 0.1f, -3000},
      {"a roll effect owns the roll", 4096, 0, true, 2, 0.1f, 555},
      {"no banking for this ship", 4096, 0, false, 0, 0.1f, 555},
      {"a frame of no time rolls nothing", 4096, 0, true, 0, 0.0f, 0},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeFlyingShip();
    ship->mMaxRoll = 8000;
    ship->mMaxRollSpeed = 10000;
    ship->mShouldRollWhenTurning = c.shouldRoll ? 1 : 0;
    ship->mCurrentRollEffect.mCurrentState = c.rollState;
    ship->mRotation = ZCEulerRot(0, 0, c.currentRoll);
    ship->mDesiredRotation = ZCEulerRot(0, c.yawError, 0);
    ship->mRotationVelocity.mRoll = 555;
    gFrameDeltaTime = c.frameTime;
    ship->UpdateTurning();
    EXPECT_EQ(ship->mRotationVelocity.mRoll, c.expected) << c.name;
  }
}

// Sub-space controls fly flat: a local pilot using them gets no roll rate from the turning (the
// rate it had stays), while the flag means nothing for a ship whose pilot is elsewhere.
TEST_F(ShipTurningTest, SubSpaceControlsLeaveTheRollRateAlone)
{
  struct Case
  {
    const char* name;
    EPilot pilot;
    bool subSpace;
    int32 expected;
  };
  // A right turn of 4096 banks left at the capped rate; 555 marks "untouched".
  const Case cases[] = {
      {"local pilot, sub-space controls", ELocalHuman, true, 555},
      {"local pilot, usual controls", ELocalHuman, false, -10000},
      {"a human's ship on the host", ERemoteHuman, true, -10000},
      {"a bot", EBot, true, -10000},
  };
  int32 controller = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SkirmishShip* ship = c.pilot == ELocalHuman
                             ? MakeLocalPilotFlyingShip(controller++)
                             : MakePilotedFlyingShip(1, ZCVector3(0.0f, 0.0f, 0.0f), c.pilot, controller++);
    // Every pilot on this machine has the case's controls; only its own ship follows them.
    for (ZOAvatar* avatar : mUniverse->mLocalPlayerAvatars)
      if (SkirmishLocalHumanBrain* brain = ZFGetSkirmishLocalHumanBrain(avatar))
        brain->mUseSubSpaceControls = c.subSpace ? 1 : 0;
    ship->mMaxRoll = 8000;
    ship->mMaxRollSpeed = 10000;
    ship->mShouldRollWhenTurning = 1;
    ship->mDesiredRotation = ZCEulerRot(0, 4096, 0);
    ship->mRotationVelocity.mRoll = 555;
    ship->UpdateTurning();
    EXPECT_EQ(ship->mRotationVelocity.mRoll, c.expected);
    // The yaw and pitch rates are set as ever.
    EXPECT_EQ(ship->mRotationVelocity.mYaw, 16384);
  }
}
}  // namespace
