// The boost switch and the scripted roll effects: start conditions, the states' speeds, and the
// return upright at the next whole turn.
#include <gtest/gtest.h>

#include "tests/velmora/ships/ShipFlightFixture.h"

namespace
{
// Builds one roll entry. Condition 0 is used for boosting and 1 for turning. Rates are in degrees,
// while the ship's rotation speeds are in units of 65536 to a turn. The current state is not set,
// so a test that needs a running effect must set it.
SkirmishShipRollEffect Roll(int32 inCondition, float inAcceleration, float inMaxSpeed, float inDeceleration,
                            bool inUpright, float inMinTurn = 0.0f)
{
  SkirmishShipRollEffect effect;
  effect.mCondition = inCondition;
  effect.mAccelerationDegrees = inAcceleration;
  effect.mMaxSpeedDegrees = inMaxSpeed;
  effect.mDecelerationDegrees = inDeceleration;
  effect.mReturnToUprightOnComplete = inUpright ? 1 : 0;
  effect.mMinTurnSpeedDegrees = inMinTurn;
  return effect;
}

class RollEffectTest : public ZTShipFlightTest
{
};

TEST_F(RollEffectTest, TheBoostSwitchPlaysItsSoundsAtTheShipAndStartsTheBoostRoll)
{
  ZTPlayedSounds sounds;
  SkirmishShip* ship = MakeFlyingShip(ZCVector3(7.0f, 0.0f, 0.0f));
  ship->mEngineBoostStartSound = sounds.MakeSound();
  ship->mEngineBoostEndSound = sounds.MakeSound();
  // With no acceleration the roll skips its speeding-up state, so full speed is expected straight
  // after the switch.
  ship->mBarrelRollEffects.Append(Roll(0, 0.0f, 720.0f, 0.0f, true));
  // The switch must stamp its change time with the game time, so the clock is set to a value that
  // is easy to recognise.
  gGameTime = 12.0f;
  ship->SetCurrentlyEnergyBoosting(1);
  EXPECT_EQ(ship->mCurrentlyEnergyBoosting, 1);
  EXPECT_FLOAT_EQ(ship->mEnergyBoostingChangeTime, 12.0f);
  EXPECT_EQ(ship->mCurrentRollEffect.mCurrentState, ESRS_FullSpeed);
  ship->SetCurrentlyEnergyBoosting(0);
  const std::vector<ZTPlayedSounds::Played> played = sounds.Sounds();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].mSound, ship->mEngineBoostStartSound);
  EXPECT_EQ(played[1].mSound, ship->mEngineBoostEndSound);
  EXPECT_FLOAT_EQ(played[1].mLocation.mX, 7.0f);
}

// Turn entries are tried in list order and the first whose minimum is met is taken. A yaw of 6000
// passes both 5461 and the second entry's 1820, and gets the first; 3000 passes only the second;
// 1000 passes neither. The boost entry needs no turn.
TEST_F(RollEffectTest, StartConditions)
{
  struct Case
  {
    const char* name;
    int32 condition;
    int32 yawSpeed;
    int32 expectedState;
    int32 expectedRoll;
  };
  // Entries: boost {acc 0, 720}; turn {acc 90, 360, min 30}; turn {acc 0, 180, min 10}.
  // 30 degrees a second is 5461 units.
  const Case cases[] = {
      {"boost, no acceleration: full speed at once", 0, 0, ESRS_FullSpeed, 131072},
      {"fast right turn: the first turn entry", 1, 6000, ESRS_Accelerating, 0},
      {"slower turn: the second entry", 1, 3000, ESRS_FullSpeed, 32768},
      {"slower left turn rolls the other way", 1, -3000, ESRS_FullSpeed, -32768},
      {"too slow: nothing", 1, 1000, ESRS_Idle, 0},
  };
  for (const Case& c : cases)
  {
    // A new ship for each case keeps a roll started by one row out of the next.
    SkirmishShip* ship = MakeFlyingShip();
    ship->mBarrelRollEffects.Append(Roll(0, 0.0f, 720.0f, 0.0f, true));
    // Both rates are negative on purpose, as starting the effect must make them positive.
    ship->mBarrelRollEffects.Append(Roll(1, -90.0f, 360.0f, -45.0f, false, 30.0f));
    ship->mBarrelRollEffects.Append(Roll(1, 0.0f, 180.0f, 45.0f, false, 10.0f));
    ship->mRotationVelocity.mYaw = c.yawSpeed;
    ship->StartRollEffect(c.condition, false);
    EXPECT_EQ(ship->mCurrentRollEffect.mCurrentState, c.expectedState) << c.name;
    // At 65536 units to a turn, 720 degrees a second is 131072 and 180 is 32768. The sign follows
    // the yaw. An accelerating effect starts from 0.
    EXPECT_EQ(ship->mRotationVelocity.mRoll, c.expectedRoll) << c.name;
    if (c.expectedState == ESRS_Accelerating)
    {
      // Rates made positive.
      EXPECT_EQ(ship->mCurrentRollEffect.mAccelerationDegrees, 90.0f) << c.name;
      EXPECT_EQ(ship->mCurrentRollEffect.mDecelerationDegrees, 45.0f) << c.name;
    }
  }
}

TEST_F(RollEffectTest, ALeftTurnRollsTheOtherWayFromARightTurn)
{
  int32 rolls[2] = {0, 0};
  const int32 yawSpeeds[2] = {6000, -6000};
  for (int32 i = 0; i < 2; ++i)
  {
    SkirmishShip* ship = MakeFlyingShip();
    ship->mBarrelRollEffects.Append(Roll(1, 900.0f, 360.0f, 45.0f, false, 30.0f));
    ship->mRotationVelocity.mYaw = yawSpeeds[i];
    // The first update only notices the turn and starts the effect, with the roll still at 0. The
    // second applies one frame of acceleration.
    ship->UpdateRollEffect();
    ship->UpdateRollEffect();
    rolls[i] = ship->mRotationVelocity.mRoll;
  }
  // 90 degrees a second after one frame of 0.1 s at 900.
  EXPECT_EQ(rolls[0], 16384);
  EXPECT_EQ(rolls[1], -16384);
}

TEST_F(RollEffectTest, AnIdleRollOnlyStartsWhenIdle)
{
  SkirmishShip* ship = MakeFlyingShip();
  ship->mBarrelRollEffects.Append(Roll(1, 0.0f, 180.0f, 45.0f, false, 10.0f));
  ship->mRotationVelocity.mYaw = 3000;
  // The running effect's maximum of 50 differs from the listed 180, so the maximum alone tells
  // which effect is current.
  ship->mCurrentRollEffect = Roll(1, 10.0f, 50.0f, 10.0f, false, 10.0f);
  ship->mCurrentRollEffect.mCurrentState = ESRS_Accelerating;
  // With true, an effect already running is left alone. With false, the call below replaces it
  // even in the middle of a roll.
  ship->StartRollEffect(1, true);
  EXPECT_EQ(ship->mCurrentRollEffect.mMaxSpeedDegrees, 50.0f);
  ship->StartRollEffect(1, false);
  EXPECT_EQ(ship->mCurrentRollEffect.mMaxSpeedDegrees, 180.0f);
}

TEST_F(RollEffectTest, AccelerateHoldDecelerate)
{
  SkirmishShip* ship = MakeFlyingShip();
  // Turn roll: 900 a second up to 180, 450 a second down.
  ship->mBarrelRollEffects.Append(Roll(1, 900.0f, 180.0f, 450.0f, false, 10.0f));
  ship->mRotationVelocity.mYaw = 3000;
  ship->UpdateRollEffect();
  EXPECT_EQ(ship->mCurrentRollEffect.mCurrentState, ESRS_Accelerating);
  ship->UpdateRollEffect();
  EXPECT_EQ(ship->mRotationVelocity.mRoll, 16384);
  // The second 90 degrees a second reaches the limit of 180, and the state changes to full speed
  // in that same frame.
  ship->UpdateRollEffect();
  EXPECT_EQ(ship->mCurrentRollEffect.mCurrentState, ESRS_FullSpeed);
  EXPECT_EQ(ship->mRotationVelocity.mRoll, 32768);
  ship->UpdateRollEffect();
  EXPECT_EQ(ship->mCurrentRollEffect.mCurrentState, ESRS_FullSpeed);

  // The turn slows below its minimum: decelerate to idle.
  ship->mRotationVelocity.mYaw = 100;
  // The minimum of 10 degrees a second is 1820 units, so a yaw of 100 ends the roll. Each frame
  // takes off 45 degrees a second, the first included: 180 falls to 135, 90 and 45 here, and the
  // fourth update below reaches 0 and goes idle.
  for (int32 i = 0; i < 3; ++i)
  {
    ship->UpdateRollEffect();
    EXPECT_EQ(ship->mCurrentRollEffect.mCurrentState, ESRS_Decelerating) << i;
  }
  ship->UpdateRollEffect();
  EXPECT_EQ(ship->mCurrentRollEffect.mCurrentState, ESRS_Idle);
  EXPECT_EQ(ship->mRotationVelocity.mRoll, 0);
}

TEST_F(RollEffectTest, ABoostRollReturnsUprightAtTheNextWholeTurn)
{
  SkirmishShip* ship = MakeFlyingShip();
  ship->mBarrelRollEffects.Append(Roll(0, 0.0f, 720.0f, 0.0f, true));
  // A boost that costs nothing cannot run the ship out of energy, so it lasts until the test
  // switches it off.
  ship->mBoostEnergyCost = 0.0f;
  ship->SetCurrentlyEnergyBoosting(1);
  EXPECT_EQ(ship->mRotationVelocity.mRoll, 131072);

  // 720 degrees a second: 72 a frame. Boost for three frames (216 degrees), then stop.
  for (int32 i = 0; i < 3; ++i)
    ship->Tick();
  EXPECT_EQ(ship->mCurrentRollEffect.mCurrentState, ESRS_FullSpeed);
  // Switching off does not stop the roll. The effect is set to return upright, so it keeps its
  // speed until the next whole turn.
  ship->SetCurrentlyEnergyBoosting(0);
  int32 frames = 0;
  // The limit of 20 makes a roll that never finishes fail the checks below instead of looping for
  // ever.
  while (ship->mCurrentRollEffect.mCurrentState != ESRS_Idle && frames < 20)
  {
    ship->Tick();
    ++frames;
    // Rolling on at full speed until the whole turn.
    if (ship->mCurrentRollEffect.mCurrentState == ESRS_ReturningUpright)
    {
      EXPECT_EQ(ship->mRotationVelocity.mRoll, 131072);
    }
  }
  EXPECT_EQ(ship->mCurrentRollEffect.mCurrentState, ESRS_Idle);
  // The angle is set to exactly 0 and does not keep the overshoot. Each frame adds 13107 units, so
  // five frames give 65535, one short of a turn, and the sixth passes it.
  EXPECT_EQ(ship->mRotation.mRoll, 0);
  EXPECT_EQ(ship->mRotationVelocity.mRoll, 0);
  // From 216 degrees: 288, then a truncated unit short of 360, then past the whole turn.
  EXPECT_EQ(frames, 3);
}

// The effect ends in the frame whose step would reach the next whole turn in the direction of the
// roll. From 300, a step of 50 gives 350 and goes on, while 70 gives 370 and ends. From 700 the
// target is 720, not 360. From 30, a step of -40 passes 0 and ends; from -30, a step of 20 stops
// at -10 and goes on.
TEST_F(RollEffectTest, ReturnUprightTargets)
{
  struct Case
  {
    const char* name;
    float angleDegrees;
    float speedDegrees;
    bool expectDone;
  };
  // One frame of 0.1 s.
  const Case cases[] = {
      {"short of the next turn", 300.0f, 500.0f, false},
      {"reaches the next turn", 300.0f, 700.0f, true},
      {"within the second turn", 700.0f, 100.0f, false},
      {"negative roll, negative speed", -300.0f, -700.0f, true},
      {"positive roll, rolling back to the last whole turn", 30.0f, -400.0f, true},
      {"negative roll rolling back up", -30.0f, 200.0f, false},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeFlyingShip();
    ship->mCurrentRollEffect = Roll(0, 0.0f, c.speedDegrees, 0.0f, true);
    // The returning state is set directly, so no boost has to be played first.
    ship->mCurrentRollEffect.mCurrentState = ESRS_ReturningUpright;
    // Angles and speeds are converted to the ship's integer units; 300 degrees becomes 54613.
    ship->mRotation.mRoll = ZFFloatToInt(c.angleDegrees * kDegreesToAngleUnits);
    ship->mRotationVelocity.mRoll = ZFFloatToInt(c.speedDegrees * kDegreesToAngleUnits);
    // Only the roll effect is updated, not the whole ship, so the ship's own rotation step does
    // not blur the result.
    ship->UpdateRollEffect();
    EXPECT_EQ(ship->mCurrentRollEffect.mCurrentState == ESRS_Idle, c.expectDone) << c.name;
    // No row starts at an angle of 0, so a 0 here means that the effect set the ship upright.
    EXPECT_EQ(ship->mRotation.mRoll == 0, c.expectDone) << c.name;
  }
}
}  // namespace
