// The Jeep brain at the wheel: the jolt on a sudden change of speed, the look that follows the
// chassis (and its wrap across half a turn), the right stick's look, the facing the vehicle is
// asked for, the pad and axes while driving, and a vehicle without a chassis actor, whose
// driving steps do nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/velmora/prototypes/JeepFixture.h"

namespace
{
class JeepDriveTest : public ZTJeepTest
{
public:
  // The vehicle comes first because MakeVehicle sets the brain's mJeepEntity, the one EnterVehicle
  // gets into. Calling EnterVehicle directly skips the run to the door. With inWithChassis false,
  // mChassis stays null and SetChassisYaw must not be called.
  VehicleEntity* Driving(bool inWithChassis = true)
  {
    VehicleEntity* vehicle = MakeVehicle(ZCVector3(0.0f, 0.0f, 0.0f), 0, inWithChassis);
    MakeWalker(ZCVector3(0.0f, 5.0f, 0.0f));
    mBrain->EnterVehicle();
    return vehicle;
  }
};

// Rotation units per radian: a full turn is 65536 units, so 0.5 radians is about 5215 units.
const float kRadian = 65536.0f / (2.0f * 3.14159265358979f);
}  // namespace

TEST_F(JeepDriveTest, ASuddenChangeOfSpeedJoltsThePad)
{
  // The old velocity lies along y and the new one along x, so the rows hold only if speeds are
  // compared, not vectors: from 10 to 15 the vectors differ by about 18, yet the speeds differ by
  // 5 and nothing jolts. The limit is strict both ways. A drop sends a fixed 0.2 for 1000, while a
  // rise sends the new speed as both magnitude and duration.
  const struct
  {
    const char* mName;
    float mOldSpeed;
    float mSpeed;
    bool mJolts;
    float mMagnitude;
    float mDuration;
  } cases[] = {
      {"a sudden stop from 30", 30.0f, 0.0f, true, 0.2f, 1000.0f},
      {"a start to 30", 0.0f, 30.0f, true, 30.0f, 30.0f},
      {"a change of exactly 5", 10.0f, 15.0f, false, 0.0f, 0.0f},
      {"a drop of exactly 5", 15.0f, 10.0f, false, 0.0f, 0.0f},
      {"a rise just above 5", 10.0f, 15.5f, true, 15.5f, 15.5f},
  };
  Driving();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // The recorder only appends, so a jolt left from an earlier row would be counted again here.
    mWindows->mForces.clear();
    mBrain->mOldVelocity = ZCVector3(0.0f, c.mOldSpeed, 0.0f);
    mChassis->mVelocity = ZCVector3(c.mSpeed, 0.0f, 0.0f);
    mBrain->UpdateAvatarNetStats();
    ASSERT_EQ(mWindows->mForces.size(), c.mJolts ? 1u : 0u);
    if (c.mJolts)
    {
      EXPECT_NEAR(mWindows->mForces[0].mMagnitude, c.mMagnitude, 1e-4f);
      EXPECT_NEAR(mWindows->mForces[0].mDuration, c.mDuration, 1e-2f);
    }
    // The old velocity is replaced on calm frames too, so a gradual build-up of speed does not add
    // up to a jolt.
    EXPECT_TRUE(mBrain->mOldVelocity.IsAlmostEqual(mChassis->mVelocity));
  }
}

TEST_F(JeepDriveTest, TheLookFollowsTheChassisAtTheModesRate)
{
  gFrameDeltaTime = 1.0f / 60.0f;
  const struct
  {
    const char* mName;
    int32 mMode;
    float mLook;     // radians
    float mChassis;  // radians
    // Compared directly only in the row that wraps; for the others the loop works out the value
    // from the truncated yaws.
    float mExpected;
  } cases[] = {
      {"bonnet: a fifth of the way", 0, 0.0f, 0.5f, 0.1f},
      {"chase: a tenth of the way", 1, 0.0f, 0.5f, 0.05f},
      {"plain chase: the look stays", 2, 0.0f, 0.5f, 0.0f},
      {"within 0.005: the look stays", 0, 0.3f, 0.304f, 0.3f},
      {"across half a turn: the short way round", 0, 3.0f, -3.0f, 3.0f + (2.0f * 3.14159265f - 6.0f) * 0.2f},
  };
  Driving();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mBrain->mCameraMode = c.mMode;
    mBrain->mLookRotation = ZCEulerRot(0, static_cast<int32>(c.mLook * kRadian), 0);
    SetChassisYaw(static_cast<int32>(c.mChassis * kRadian));
    // Yaws are whole units, so both angles are read back after truncation and the expected value
    // starts from what the brain really sees. The tolerance of 2e-3 radians is about 21 units.
    const float look = static_cast<float>(mBrain->mLookRotation.mYaw) / kRadian;
    const float chassis = static_cast<float>(static_cast<int32>(c.mChassis * kRadian)) / kRadian;
    mBrain->UpdateAvatarNetStats();
    // From 3.0 to -3.0 the plain gap is 6, more than half a turn, so the look goes on upward
    // through the remaining 0.283 instead: a fifth of that gives 3.057. Without the wrap it would
    // swing back to 1.8.
    const float expected = c.mMode == 2 || std::fabs(look - chassis) <= 0.005f
                               ? look
                               : (std::fabs(look - chassis) > 3.14159265f
                                      ? c.mExpected
                                      : look + (chassis - look) * (c.mMode == 0 ? 0.2f : 0.1f));
    EXPECT_NEAR(static_cast<float>(mBrain->mLookRotation.mYaw) / kRadian, expected, 2e-3f);
  }
}

TEST_F(JeepDriveTest, TheRightStickTurnsTheLookInsteadOfFollowing)
{
  gFrameDeltaTime = 0.05f;
  Driving();
  mBrain->mCameraMode = 0;
  // The chassis is turned away from the look on purpose: if following still ran while the stick is
  // held, it would add to the yaw and the exact 1600 would fail.
  SetChassisYaw(10000);
  mBrain->mLookRotation = ZCEulerRot(0, 0, 0);
  // The stick is stored but answered with 0 while driving; on foot the same axis answers 1.
  EXPECT_EQ(mBrain->HandleAnalogInput(0, 1018, 0, 32767.0f), 0);
  mBrain->UpdateAvatarNetStats();
  // 32767 / 100 x 0.05 = 16.4, truncated: 16 look steps of 100.
  EXPECT_EQ(std::abs(mBrain->mLookRotation.mYaw), 1600);
}

TEST_F(JeepDriveTest, TheVehicleIsAskedToFaceTheHorizontalLook)
{
  VehicleEntity* vehicle = Driving();
  // In this mode the look does not follow the chassis, so the yaw of 16384 survives the call. The
  // pitch of -3000 must drop out, and the axis must still have length 1.
  mBrain->mCameraMode = 2;
  mBrain->mLookRotation = ZCEulerRot(-3000, 16384, 0);
  mBrain->UpdateAvatarNetStats();
  EXPECT_TRUE(vehicle->mDesiredWorldFacingAxis.IsAlmostEqual(ZCMatrix(ZCEulerRot(0, 16384, 0)).GetAxis(0), 1e-4f));
  EXPECT_NEAR(vehicle->mDesiredWorldFacingAxis.GetLength(), 1.0f, 1e-5f);
}

TEST_F(JeepDriveTest, PadAndTriggersWhileDriving)
{
  VehicleEntity* vehicle = Driving();
  // The rows run in order on one vehicle, each starting from the state the last one left.
  // Releasing a trigger clears the drive only if it was the one in force: the left release keeps 1
  // while the right holds, but gives 0 after the left has taken over with -1.
  const struct
  {
    const char* mName;
    int32 mCode;
    int32 mEventType;
    int32 mAnswer;
    float mDrive;
    int32 mHandbrake;
  } steps[] = {
      {"right trigger pressed", 1021, EIET_Press, 1, 1.0f, 0},
      {"left trigger released while right holds", 1020, EIET_Release, 1, 1.0f, 0},
      {"left trigger pressed", 1020, EIET_Press, 1, -1.0f, 0},
      {"left trigger released", 1020, EIET_Release, 1, 0.0f, 0},
      {"B pressed", 1001, EIET_Press, 0, 0.0f, 1},
      {"B released", 1001, EIET_Release, 0, 0.0f, 0},
      {"shoulder", 1004, EIET_Press, 1, 0.0f, 0},
      {"other shoulder", 1005, EIET_Press, 1, 0.0f, 0},
      {"X", 1002, EIET_Press, 0, 0.0f, 0},
      {"Back", 1006, EIET_Repeat, 0, 0.0f, 0},
      {"an unused key", 87, EIET_Press, 0, 0.0f, 0},
  };
  for (const auto& s : steps)
  {
    SCOPED_TRACE(s.mName);
    EXPECT_EQ(mBrain->HandleInput(0, s.mCode, s.mEventType, 1.0f), s.mAnswer);
    EXPECT_EQ(vehicle->mDriveAmount, s.mDrive);
    EXPECT_EQ(vehicle->mIsHandbrakeOn, s.mHandbrake);
  }
  // Pad up cycles the camera on release only; the mode outlives a trip on foot.
  mBrain->mCameraMode = 0;
  // One step is expected for each press and release together, wrapping from 2 back to 0.
  const int32 modes[] = {1, 2, 0, 1};
  for (int32 mode : modes)
  {
    mBrain->HandleInput(0, 1008, EIET_Press, 1.0f);
    EXPECT_EQ(mBrain->HandleInput(0, 1008, EIET_Release, 0.0f), 0);
    EXPECT_EQ(mBrain->mCameraMode, mode);
  }
  mBrain->HandleInput(0, 1000, EIET_Press, 1.0f);
  ASSERT_EQ(mBrain->mIsDriving, 0);
  mBrain->EnterVehicle();
  EXPECT_EQ(mBrain->mCameraMode, 1);
}

TEST_F(JeepDriveTest, AxesWhileDriving)
{
  VehicleEntity* vehicle = Driving();
  // Also in order, since the rows with event type 1 expect the 3001 and 3003 values set just
  // before to stay. The 1016 and 3001 axes are divided by 32768. The 3002 axis runs backwards over
  // its whole range, (32767 - value) / 65535, so its lowest value is full drive and its centre
  // about half; 3003 is the same with the sign turned.
  const struct
  {
    int32 mCode;
    int32 mEventType;
    float mValue;
    float VehicleEntity::*mMember;
    float mExpected;
  } cases[] = {
      {1016, 2, 16384.0f, &VehicleEntity::mStrafeAmount, 0.5f},
      {3001, 0, -32768.0f, &VehicleEntity::mStrafeAmount, -1.0f},
      {3001, 1, 16384.0f, &VehicleEntity::mStrafeAmount, -1.0f},
      {3002, 0, -32768.0f, &VehicleEntity::mDriveAmount, 1.0f},
      {3002, 0, 32767.0f, &VehicleEntity::mDriveAmount, 0.0f},
      {3002, 0, 0.0f, &VehicleEntity::mDriveAmount, 32767.0f / 65535.0f},
      {3003, 0, -32768.0f, &VehicleEntity::mDriveAmount, -1.0f},
      {3003, 1, 0.0f, &VehicleEntity::mDriveAmount, -1.0f},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(mBrain->HandleAnalogInput(0, c.mCode, c.mEventType, c.mValue), 0) << c.mCode;
    EXPECT_FLOAT_EQ(vehicle->*c.mMember, c.mExpected) << c.mCode << " " << c.mValue;
  }
  EXPECT_EQ(mBrain->HandleAnalogInput(0, 1019, 0, 77.0f), 0);
  EXPECT_EQ(mBrain->mRightStick.mY, 77.0f);
  // The mouse is handled even without a captured window; a foreign axis is not.
  EXPECT_EQ(mBrain->HandleAnalogInput(0, 2000, 3, 5.0f), 1);
  EXPECT_EQ(mBrain->HandleAnalogInput(0, 1017, 0, 5.0f), 0);
}

TEST_F(JeepDriveTest, WithoutAChassisActorTheDrivingStepsDoNothing)
{
  Driving(false);
  // Each step is given something to do: mode 0 would pull the look toward a chassis, and an old
  // speed of 30 would jolt if a missing chassis counted as standing still.
  mBrain->mCameraMode = 0;
  mBrain->mOldVelocity = ZCVector3(30.0f, 0.0f, 0.0f);
  mBrain->mLookRotation = ZCEulerRot(0, 5000, 0);
  mBrain->UpdateAvatarNetStats();
  EXPECT_TRUE(mWindows->mForces.empty());
  EXPECT_EQ(mBrain->mLookRotation.mYaw, 5000);
  EXPECT_EQ(mBrain->mOldVelocity.mX, 30.0f);
  mBrain->mLookLocation = ZCVector3(1.0f, 2.0f, 3.0f);
  mBrain->Tick();
  EXPECT_TRUE(mBrain->mLookLocation.IsAlmostEqual(ZCVector3(1.0f, 2.0f, 3.0f)));
  // Getting out leaves the walker where it is, on foot.
  const ZCVector3 before = mBrain->mPackageMan->mLocation;
  mBrain->HandleInput(0, 1000, EIET_Press, 1.0f);
  EXPECT_EQ(mBrain->mIsDriving, 0);
  EXPECT_TRUE(mBrain->mPackageMan->mLocation.IsAlmostEqual(before));
  // On foot again, but the route is laid out from the chassis, so without one no run starts.
  EXPECT_EQ(mBrain->HandleInput(0, 78, EIET_Press, 1.0f), 0);
  EXPECT_EQ(mBrain->mIsRunningTo, 0);
}
