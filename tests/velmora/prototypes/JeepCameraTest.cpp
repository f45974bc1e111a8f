// The Jeep brain's cameras while driving: the chase camera that keeps clear of walls (comes in to
// 3, then tilts up in steps of 10 until clear or straight down), the plain chase and bonnet
// views, the look-ahead that leans into the steering, and the camera behind the walker.
#include <gtest/gtest.h>

#include "engine/render/CameraView.h"
#include "tests/velmora/prototypes/JeepFixture.h"

namespace
{
class JeepCameraTest : public ZTJeepTest
{
public:
  void SetUp() override
  {
    ZTJeepTest::SetUp();
    if (HasFatalFailure())
      return;
    ZFBindPrototypeCameraView(mBrain);
    ASSERT_NE(mBrain->mCameraView, nullptr);
    mVehicle = MakeVehicle(ZCVector3(0.0f, 0.0f, 0.0f));
    MakeWalker(ZCVector3(0.0f, 5.0f, 0.0f));
    mBrain->EnterVehicle();
  }

  VehicleEntity* mVehicle = nullptr;
};
}  // namespace

TEST_F(JeepCameraTest, TheChaseCameraComesInThenTiltsUpClearOfAWallBehind)
{
  // Looking along +x; a tall wall 1.5 to 2.5 behind: coming in to 3 cannot clear it, tilting up
  // clears it once the eye is above 60 degrees (cos = 0.5 of 3 reaches x = -1.5).
  MakeWall(ZCVector3(-2.0f, 0.0f, 0.0f), ZCVector3(0.5f, 20.0f, 40.0f));
  mBrain->mCameraMode = 1;
  const JeepPlayerBrain::ChaseView view = mBrain->ClearChaseView();
  EXPECT_NEAR(view.mDistance, 3.0f, 0.021f);
  EXPECT_EQ(view.mExtraPitch % 10, 0);
  EXPECT_LT(view.mExtraPitch, -10800);
  EXPECT_GT(view.mExtraPitch, -11100);
  // About 350 tests to come in from 10 to 3 (by float steps), one per tilt, one clear.
  EXPECT_NEAR(view.mSegmentTests, 350 + -view.mExtraPitch / 10 + 1, 1);
  mBrain->Tick();
  EXPECT_EQ(mBrain->mCameraView->mRotation.mPitch, view.mExtraPitch);
  EXPECT_TRUE(mBrain->mCameraView->mLocation.IsAlmostEqual(view.mEye, 1e-3f));
  EXPECT_GT(view.mEye.mZ, 2.5f);
}

TEST_F(JeepCameraTest, TheChaseCameraStopsTiltingStraightDown)
{
  // A roof over the vehicle: nothing is ever clear.
  MakeWall(ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(20.0f, 20.0f, 40.0f));
  mBrain->mCameraMode = 1;
  const JeepPlayerBrain::ChaseView view = mBrain->ClearChaseView();
  EXPECT_EQ(view.mExtraPitch, -16390);
  EXPECT_NEAR(view.mSegmentTests, 350 + 1639, 1);
}

TEST_F(JeepCameraTest, TheCameraModesPlaceTheEye)
{
  const ZCEulerRot look(-2000, 4000, 0);
  const ZCVector3 forward = ZCMatrix(look).GetAxis(0);
  const ZCVector3 above(0.0f, 0.0f, 1.0f);
  const struct
  {
    int32 mMode;
    ZCVector3 mEye;
    int32 mPitch;
  } cases[] = {
      {1, above - forward * 9.0f, -2000},
      {2, above - forward * 10.0f, -2000},
      {0, ZCVector3(1.0f, 0.1f, 1.8f) - forward, 0},
  };
  for (const auto& c : cases)
  {
    mBrain->mCameraMode = c.mMode;
    mBrain->mLookRotation = look;
    mBrain->mLookLocation = ZCVector3(0.0f, 0.0f, 0.0f);
    mBrain->Tick();
    EXPECT_TRUE(mBrain->mCameraView->mLocation.IsAlmostEqual(c.mEye, 1e-3f)) << c.mMode;
    EXPECT_EQ(mBrain->mCameraView->mRotation.mPitch, c.mPitch) << c.mMode;
    EXPECT_EQ(mBrain->mCameraView->mRotation.mYaw, 4000) << c.mMode;
    EXPECT_EQ(mBrain->mLookRotation.mPitch, c.mPitch) << c.mMode;
  }
}

TEST_F(JeepCameraTest, TheLookAheadLeansIntoTheSteering)
{
  gFrameDeltaTime = 1.0f / 60.0f;
  mBrain->mCameraMode = 2;
  mVehicle->mStrafeAmount = 1.0f;
  mChassis->mVelocity = ZCVector3(40.0f, 0.0f, 0.0f);
  mBrain->mLookLocation = ZCVector3(0.0f, 0.0f, 0.0f);
  mBrain->Tick();
  // Toward (0, -2, 0) by 0.02 of the gap per sixtieth of a second.
  EXPECT_TRUE(mBrain->mLookLocation.IsAlmostEqual(ZCVector3(0.0f, -0.04f, 0.0f), 1e-4f));
  // Standing still, the target is the vehicle itself; within 0.05 nothing moves.
  mChassis->mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  mBrain->mLookLocation = ZCVector3(0.03f, 0.0f, 0.0f);
  mBrain->Tick();
  EXPECT_EQ(mBrain->mLookLocation.mX, 0.03f);
}

TEST_F(JeepCameraTest, OnFootTheCameraSitsBehindTheWalker)
{
  mBrain->HandleInput(0, 1000, EIET_Press, 1.0f);
  ASSERT_EQ(mBrain->mIsDriving, 0);
  mBrain->mLookRotation = ZCEulerRot(0, 0, 0);
  mBrain->Tick();
  const ZCVector3 expected = mBrain->mPackageMan->mLocation + ZCVector3(-4.0f, 0.0f, 0.5f);
  EXPECT_TRUE(mBrain->mCameraView->mLocation.IsAlmostEqual(expected, 1e-3f));
}
