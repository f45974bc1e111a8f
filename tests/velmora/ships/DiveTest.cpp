// The survival dive in and out, its camera zoom, the powerup visuals of mPPFlag and the
// nearest muzzle.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/velmora/ships/ShipFlightFixture.h"

namespace
{
// Runs a ship's dive by hand: a start call fills mDivingInfo, the test overwrites the fields it
// cares about, moves gGameTime and lets Tick or UpdateDive place the ship from the time since
// mDiveStartTime. The order matters, because StartDiveIn writes its own target and duration over
// earlier values. The remaining tests call one ship method each, for the camera height, the
// effects chosen by the bits of mPPFlag and the closest muzzle, and read the result from the ship
// or the argument.
class DiveTest : public ZTShipFlightTest
{
};

TEST_F(DiveTest, StartingADiveInRemembersThePoseAndStopsShooting)
{
  SkirmishShip* ship = MakeFlyingShip(ZCVector3(5.0f, 6.0f, 0.0f));
  ship->SetLocationAndRotation(ship->mLocation, ZCEulerRot(0, 16384, 0), 0);
  ship->mIsShooting = 1;
  // A start time other than 0 lets the check on mDiveStartTime tell a real stamp from a field left
  // at its default.
  gGameTime = 40.0f;
  ship->StartDiveIn();
  const ZCSkirmishShipSurvivalDiveInfo& dive = ship->mDivingInfo;
  EXPECT_NEAR(dive.mStartingAngle.mYaw, 16384, 2);
  EXPECT_FLOAT_EQ(dive.mStartingLocation.mY, 6.0f);
  EXPECT_TRUE(dive.mDesiredLocation.IsZero());
  EXPECT_EQ(dive.mDiveTransitionDuration, 1.0f);
  EXPECT_EQ(dive.mDiveStartTime, 40.0f);
  EXPECT_EQ(dive.mIsDiving, 1);
  EXPECT_EQ(dive.IsDiving(), 1);
  EXPECT_EQ(dive.mIsThisDiveOut, 0);
  EXPECT_EQ(ship->mIsShooting, 0);
}

// A loop runs while its time is above 0: 0, negative and not-a-number times are no loop.
TEST_F(DiveTest, ALoopRunsOnlyWhileItsTimeIsAboveZero)
{
  SkirmishShip* ship = MakeFlyingShip(ZCVector3(0.0f, 0.0f, 0.0f));
  // Not-a-number is in the table because every ordered comparison with it is false: a test for
  // "above 0" gives no loop, while a test written as "not 0 or below" would report one.
  const struct
  {
    float mLoopTime;
    bool mExpected;
  } cases[] = {{0.0f, false}, {-1.0f, false}, {std::nanf(""), false}, {0.001f, true}, {3.0f, true}};
  for (const auto& c : cases)
  {
    ship->mLoopTime = c.mLoopTime;
    EXPECT_EQ(ship->IsLooping(), c.mExpected) << c.mLoopTime;
  }
}

TEST_F(DiveTest, ADiveInGlidesToItsPoseAndHoldsIt)
{
  SkirmishShip* ship = MakeFlyingShip(ZCVector3(10.0f, 0.0f, 0.0f));
  ship->StartDiveIn();
  // Target and duration are set after StartDiveIn, which resets them to the zero vector and 1
  // second.
  ship->mDivingInfo.mDesiredLocation = ZCVector3(0.0f, 0.0f, -20.0f);
  ship->mDivingInfo.mDesiredAngle = ZCEulerRot(-8000, 1000, 0);
  ship->mDivingInfo.mDiveTransitionDuration = 2.0f;
  ship->mDivingInfo.mIsMovingToDesiredLocation = 1;
  // The dive has to clear this velocity; left alone it would add its own movement to the glide.
  ship->mVelocity = ZCVector3(3.0f, 0.0f, 0.0f);

  // 0.5 s of 2 s is a quarter of the way: x goes from 10 to 7.5, z from 0 to -5, pitch to -8000 /
  // 4 = -2000 and yaw to 1000 / 4 = 250.
  gGameTime += 0.5f;
  ship->Tick();
  EXPECT_FLOAT_EQ(ship->mLocation.mX, 7.5f);
  EXPECT_FLOAT_EQ(ship->mLocation.mZ, -5.0f);
  EXPECT_EQ(ship->mRotation.mPitch, -2000);
  EXPECT_EQ(ship->mRotation.mYaw, 250);
  EXPECT_TRUE(ship->mVelocity.IsZero());
  // A dive shows full thrust.
  EXPECT_EQ(ship->mEffectsThrustAmount, 1.0f);

  // Now 5.5 s have passed in a 2 s glide. The fraction must stop at 1, since 2.75 times the way
  // would put z at -55. The second tick shows that the pose is held, and mIsDiving stays set
  // because a dive in does not end by itself.
  gGameTime += 5.0f;
  ship->Tick();
  ship->Tick();
  EXPECT_EQ(ship->mDivingInfo.mIsDiving, 1);
  EXPECT_FLOAT_EQ(ship->mLocation.mZ, -20.0f);
  EXPECT_EQ(ship->mRotation.mPitch, -8000);
}

TEST_F(DiveTest, ADiveOutGlidesForItsDurationThenParksAtTheOrigin)
{
  SkirmishShip* ship = MakeFlyingShip(ZCVector3(0.0f, 0.0f, -20.0f));
  ship->mDivingInfo.mStartingAngle = ZCEulerRot(0, 4000, 0);
  ship->mDivingInfo.mDesiredLocation = ZCVector3(0.0f, 0.0f, -20.0f);
  ship->mDivingInfo.mShouldUseBoosting = 1;
  ship->StartDiveOut();
  ship->mDivingInfo.mDiveTransitionDuration = 2.0f;
  // With no energy cost, an empty energy store cannot be what ends the boost, so the last check
  // sees only the effect of the dive's end.
  ship->mBoostEnergyCost = 0.0f;

  // Half of the 2 s has gone, so the ship is half way from z -20 back to the origin, at -10, and
  // still boosting.
  gGameTime += 1.0f;
  ship->Tick();
  EXPECT_FLOAT_EQ(ship->mLocation.mZ, -10.0f);
  EXPECT_EQ(ship->mDivingInfo.mIsDiving, 1);
  EXPECT_EQ(ship->mCurrentlyEnergyBoosting, 1);

  // 2.5 s is past the duration. Unlike a dive in, this one clears mIsDiving, switches the boost
  // off and leaves the ship at the origin, turned to mStartingAngle.
  gGameTime += 1.5f;
  ship->Tick();
  EXPECT_EQ(ship->mDivingInfo.mIsDiving, 0);
  EXPECT_TRUE(ship->mLocation.IsZero());
  EXPECT_EQ(ship->mRotation.mYaw, 4000);
  EXPECT_EQ(ship->mCurrentlyEnergyBoosting, 0);
  EXPECT_TRUE(ship->mVelocity.IsZero());
}

TEST_F(DiveTest, ADiveOfNoLengthEndsAtOnce)
{
  SkirmishShip* ship = MakeFlyingShip(ZCVector3(0.0f, 0.0f, -20.0f));
  ship->StartDiveOut();
  // The clock has not moved since the start, so dividing elapsed time by duration would be 0 / 0.
  // A duration of 0 has to count as finished before any such division.
  ship->mDivingInfo.mDiveTransitionDuration = 0.0f;
  ship->UpdateDive();
  EXPECT_EQ(ship->mDivingInfo.mIsDiving, 0);
  EXPECT_TRUE(ship->mLocation.IsZero());
}

TEST_F(DiveTest, DiveCamera)
{
  struct Case
  {
    const char* name;
    bool out;
    bool zooming;
    float duration;
    float since;
    bool expectChange;
    // The camera distance plus the ship's height of 2. Half way from 100 to 40 is 70, giving 72;
    // finished is 40 + 2 = 42. A dive out runs from 40 back to 100, so it ends at 102. The -1 of
    // the last case is the height that went in, left untouched.
    float expectedHeight;
  };
  // Ship at height 2, zooming from 100 to 40.
  const Case cases[] = {
      {"dive in, half way", false, true, 2.0f, 1.0f, true, 72.0f},
      {"dive in, done", false, true, 2.0f, 3.0f, true, 42.0f},
      {"dive out, half way back", true, true, 2.0f, 1.0f, true, 72.0f},
      {"dive out, done", true, true, 2.0f, 3.0f, true, 102.0f},
      {"no transition time: done at once", false, true, 0.0f, 0.0f, true, 42.0f},
      {"not zooming", false, false, 2.0f, 1.0f, false, -1.0f},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeFlyingShip(ZCVector3(0.0f, 0.0f, 2.0f));
    ZCSkirmishShipSurvivalDiveInfo& dive = ship->mDivingInfo;
    dive.mIsDiving = 1;
    dive.mIsThisDiveOut = c.out ? 1 : 0;
    dive.mIsZoomingCamera = c.zooming ? 1 : 0;
    dive.mCameraStartingDistance = 100.0f;
    dive.mCameraDesiredDistance = 40.0f;
    dive.mCameraTransitionDuration = c.duration;
    // The start is moved into the past instead of moving the clock forward, so the cases do not
    // shift each other's time.
    dive.mDiveStartTime = gGameTime - c.since;
    ZCVector3 look(1.0f, 2.0f, -1.0f);
    EXPECT_EQ(ship->UpdateDiveCamera(look), c.expectChange) << c.name;
    EXPECT_FLOAT_EQ(look.mZ, c.expectedHeight) << c.name;
    EXPECT_EQ(look.mX, 1.0f) << c.name;
  }
}

TEST_F(DiveTest, PowerupFlagsAttachAndDetachEffectDonks)
{
  SkirmishShip* ship = MakeFlyingShip();
  ship->mHyper9ParticleSystem = MakeParticleSystem();
  ship->mExtraDamageParticleSystem = MakeParticleSystem();
  // The flux donk exists from the start and is only hidden or shown, whereas the other two effects
  // are made and removed as their bits change.
  ship->mEnergyFluxDonk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), ship);
  ship->AddVisibleDonk(ship->mEnergyFluxDonk);
  ship->mEnergyFluxDonk->SetInvisible(1);
  // Counted after the flux donk was added, so later differences come from the warp and extra
  // damage donks alone.
  const int32 donksBefore = ship->mVisibleDonks.GetLength();

  ship->mPPFlag = 0x04;
  ship->ApplyPowerupEffectFlags();
  ASSERT_NE(ship->mWarp, nullptr);
  EXPECT_EQ(ship->mWarp->mParticleSystem, ship->mHyper9ParticleSystem);
  EXPECT_EQ(ship->mExtraDamage, nullptr);
  // Kept because mWarp becomes null on detaching, and the checks below still need this donk.
  ZOParticleSystemDonk* warp = ship->mWarp;

  // The bits are 0x08 for extra damage, 0x04 for the warp and 0x02 for the flux. The warp bit was
  // already set, so its donk must be kept, not replaced; a second one would make the count grow by
  // 3.
  ship->mPPFlag = 0x0C | 0x02;
  ship->ApplyPowerupEffectFlags();
  EXPECT_EQ(ship->mWarp, warp);
  ASSERT_NE(ship->mExtraDamage, nullptr);
  EXPECT_EQ(ship->mExtraDamage->mParticleSystem, ship->mExtraDamageParticleSystem);
  EXPECT_EQ(ship->mEnergyFluxDonk->mInvisible, 0);
  EXPECT_EQ(ship->mVisibleDonks.GetLength(), donksBefore + 2);
  EXPECT_TRUE(ship->mVisibleDonks.Contains(warp));

  ship->mPPFlag = 0;
  ship->ApplyPowerupEffectFlags();
  EXPECT_EQ(ship->mWarp, nullptr);
  EXPECT_EQ(ship->mExtraDamage, nullptr);
  EXPECT_NE(ship->mEnergyFluxDonk->mInvisible, 0);
  EXPECT_EQ(ship->mVisibleDonks.GetLength(), donksBefore);
  EXPECT_FALSE(warp->IsInWorld());
  // Detaching null has to be harmless; getting past this call is the whole check.
  ship->DetachEffectDonk(nullptr);
}

TEST_F(DiveTest, TheEnergyFluxSoundFollowsItsFlag)
{
  struct Case
  {
    const char* name;
    int32 flags;
    bool wasOn;
    bool expectedOn;
  };
  const Case cases[] = {
      {"flux starts the sound", 0x02, false, true},
      {"a playing sound is left playing", 0x02 | 0x04, true, true},
      {"other bits do not start it", 0x04 | 0x08, false, false},
      {"no flux stops it", 0x00, true, false},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeFlyingShip();
    ship->mEnergyFluxSoundDonk = ZFCreateObjectOfClass<ZOAmbientSoundDonk>(ZUID(), ship);
    // The active flag is written directly, so a case can begin with a playing sound without going
    // through the code under test.
    ship->mEnergyFluxSoundDonk->mIsActive = c.wasOn ? 1 : 0;
    ship->mPPFlag = c.flags;
    ship->ApplyPowerupEffectFlags();
    EXPECT_EQ(ship->mEnergyFluxSoundDonk->IsActive() != 0, c.expectedOn) << c.name;
    // Clears the flux bit so that this ship's sound is stopped before the next case makes another
    // ship.
    ship->mPPFlag = 0;
    ship->ApplyPowerupEffectFlags();
  }
}

TEST_F(DiveTest, NearestMuzzle)
{
  // The ship stands far from its muzzles on purpose. If muzzles were shifted by its location, the
  // point (9, 0, 0) would be nearer to (1000, 3, 0) than to (1010, 0, 0), and the answer would be
  // 1 instead of 0.
  SkirmishShip* ship = MakeFlyingShip(ZCVector3(1000.0f, 0.0f, 0.0f));
  // With no muzzles the answer is still 0, so a caller cannot take the index as proof that a
  // muzzle exists.
  EXPECT_EQ(ship->GetNearestMuzzleIndex(ZCVector3(5.0f, 5.0f, 5.0f)), 0);
  AddMuzzle(ship, ZCVector3(10.0f, 0.0f, 0.0f));
  AddMuzzle(ship, ZCVector3(0.0f, 3.0f, 0.0f));
  AddMuzzle(ship, ZCVector3(0.0f, -3.0f, 0.0f));
  // Muzzle locations are taken as stored, not moved to the ship's place.
  EXPECT_EQ(ship->GetNearestMuzzleIndex(ZCVector3(9.0f, 0.0f, 0.0f)), 0);
  // The distances are about 10.2, 1 and 5, so the second muzzle wins.
  EXPECT_EQ(ship->GetNearestMuzzleIndex(ZCVector3(0.0f, 2.0f, 0.0f)), 1);
  // A tie: the first wins.
  EXPECT_EQ(ship->GetNearestMuzzleIndex(ZCVector3(0.0f, 0.0f, 0.0f)), 1);
}
}  // namespace
