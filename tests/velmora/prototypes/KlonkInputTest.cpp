// The Klonk brain's control of a built body: keys and stick directions to the ball's amounts,
// the rolling torque, the hop and the throw, the look (facing, right stick, mouse) and the
// camera behind the body.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/CameraView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/StockEntities.h"
#include "foundation/core/RunningFlag.h"
#include "tests/velmora/prototypes/KlonkFixture.h"

namespace
{
class KlonkInputTest : public ZTKlonkTest
{
public:
  void SetUp() override
  {
    ZTKlonkTest::SetUp();
    if (HasFatalFailure())
      return;
    mBrain->BuildBody(ZCVector3(0.0f, 0.0f, 1.0f), ZCEulerRot(0, 0, 0));
    mBall = mBrain->GetBall();
    ASSERT_NE(mBall, nullptr);
  }
  KlonkBall* mBall = nullptr;
};

// Press sets, release clears only its own value, a repeat changes nothing; all are handled.
TEST_F(KlonkInputTest, MovementKeysSetTheBallsAmounts)
{
  const struct
  {
    int32 mCode;
    int32 mEvent;
    float mDriveBefore, mStrafeBefore;
    float mDrive, mStrafe;
  } cases[] = {
      {87, EIET_Press, 0, 0, 1, 0},     {1024, EIET_Press, -1, 0, 1, 0}, {83, EIET_Press, 0, 0, -1, 0},
      {1025, EIET_Press, 0, 0, -1, 0},  {65, EIET_Press, 0, 0, 0, -1},   {1022, EIET_Press, 0, 1, 0, -1},
      {68, EIET_Press, 0, 0, 0, 1},     {1023, EIET_Press, 0, 0, 0, 1},
      // Releasing 'A' while 'D' holds the strafe keeps it.
      {65, EIET_Release, 0, 1, 0, 1},   {68, EIET_Release, 0, 1, 0, 0},  {87, EIET_Release, 1, 0, 0, 0},
      {87, EIET_Release, -1, 0, -1, 0}, {83, EIET_Release, -1, 0, 0, 0},
      // A repeat changes nothing.
      {87, EIET_Repeat, 0, 0, 0, 0},    {65, EIET_Repeat, 0, 1, 0, 1},
  };
  for (const auto& c : cases)
  {
    mBall->mDriveAmount = c.mDriveBefore;
    mBall->mStrafeAmount = c.mStrafeBefore;
    EXPECT_EQ(mBrain->HandleInput(0, c.mCode, c.mEvent, 1.0f), 1) << c.mCode;
    EXPECT_EQ(mBall->mDriveAmount, c.mDrive) << c.mCode << " event " << c.mEvent;
    EXPECT_EQ(mBall->mStrafeAmount, c.mStrafe) << c.mCode << " event " << c.mEvent;
  }
  // Codes the brain does not use are passed on.
  for (int32 code : {66, 1001, 1019})
    EXPECT_EQ(mBrain->HandleInput(0, code, EIET_Press, 1.0f), 0) << code;
}

// 5000 x (strafe x F + drive x -(F x Z)) as one torque impulse a frame, whatever the frame time.
TEST_F(KlonkInputTest, TheBallRollsByTorqueAlongTheFacing)
{
  ZTPushedActor* actor = ActorOfPart(mBall);
  ASSERT_NE(actor, nullptr);
  const float h = std::sqrt(0.5f);
  const struct
  {
    ZCVector3 mFacing;
    float mDrive, mStrafe;
    ZCVector3 mTorque;
  } cases[] = {
      {{1, 0, 0}, 1, 0, {0, 5000, 0}},
      {{1, 0, 0}, -1, 0, {0, -5000, 0}},
      {{1, 0, 0}, 0, 1, {5000, 0, 0}},
      {{0, 1, 0}, 1, 0, {-5000, 0, 0}},
      {{h, h, 0}, 1, -1, {-5000 * h - 5000 * h, 5000 * h - 5000 * h, 0}},
  };
  for (float frameTime : {0.01f, 0.1f})
  {
    gFrameDeltaTime = frameTime;
    for (const auto& c : cases)
    {
      actor->mTorqueImpulses.clear();
      mBall->mDesiredWorldFacingAxis = c.mFacing;
      mBall->mDriveAmount = c.mDrive;
      mBall->mStrafeAmount = c.mStrafe;
      mBall->Tick();
      ASSERT_EQ(actor->mTorqueImpulses.size(), 1u);
      EXPECT_TRUE(actor->mTorqueImpulses[0].IsAlmostEqual(c.mTorque, 0.01f))
          << actor->mTorqueImpulses[0].mX << ", " << actor->mTorqueImpulses[0].mY;
    }
  }
  actor->mTorqueImpulses.clear();
  mBall->mDriveAmount = 0.0f;
  mBall->mStrafeAmount = 0.0f;
  mBall->Tick();
  EXPECT_TRUE(actor->mTorqueImpulses.empty());
}

// The hop pushes the skirt up and is passed on; the throw spawns an unowned physics object
// ahead of the skirt and is handled.
TEST_F(KlonkInputTest, TheHopIsPassedOnAndTheThrowSpawnsAheadOfTheSkirt)
{
  ZTPushedActor* skirt = ActorOfPart(mBrain->mSkirt);
  ASSERT_NE(skirt, nullptr);
  for (int32 code : {32, 1000})
  {
    skirt->mImpulses.clear();
    EXPECT_EQ(mBrain->HandleInput(0, code, EIET_Press, 1.0f), 0);
    ASSERT_EQ(skirt->mImpulses.size(), 1u);
    EXPECT_EQ(skirt->mImpulses[0], ZCVector3(0.0f, 0.0f, 0.5f));
    EXPECT_EQ(mBrain->HandleInput(0, code, EIET_Release, 1.0f), 0);
    EXPECT_EQ(skirt->mImpulses.size(), 1u);
  }
  // The skirt turned a quarter: ahead is +x turned with it, a quarter up 0.25 higher.
  mBrain->mSkirt->mLocation = ZCVector3(2.0f, 3.0f, 4.0f);
  mBrain->mSkirt->mRotation = ZCEulerRot(0, 16384, 0);
  mBrain->mSkirt->UpdateTransforms();
  for (int32 code : {1021, 2001})
  {
    const int32 before = mSpawnSector->mEntities.GetLength();
    EXPECT_EQ(mBrain->HandleInput(0, code, EIET_Release, 1.0f), 1);
    EXPECT_EQ(mSpawnSector->mEntities.GetLength(), before);
    EXPECT_EQ(mBrain->HandleInput(0, code, EIET_Press, 1.0f), 1);
    ASSERT_EQ(mSpawnSector->mEntities.GetLength(), before + 1);
    ZEEntity* thrown = mSpawnSector->mEntities[before];
    EXPECT_TRUE(thrown->IsOfClass(ZEPhysicsEngineRigidMeshEntity::sClass));
    EXPECT_EQ(thrown->mAvatar, nullptr);
    const ZCVector3 ahead = ZCMatrix(ZCEulerRot(0, 16384, 0)).TransformDirection(ZCVector3(1.5f, 0.0f, 0.0f));
    EXPECT_TRUE(thrown->mLocation.IsAlmostEqual(ZCVector3(2.0f, 3.0f, 4.25f) + ahead, 1e-3f))
        << thrown->mLocation.mX << ", " << thrown->mLocation.mY << ", " << thrown->mLocation.mZ;
    EXPECT_EQ(thrown->mScale, ZCVector3(1.0f, 1.0f, 1.0f));
  }
}

// The ball and skirt face the look's flat direction; the right stick turns the look only by
// whole steps of stick / 100 x frame time.
TEST_F(KlonkInputTest, TheLookSetsTheFacingAndTheStickTurnsItInWholeSteps)
{
  mBrain->mLookRotation = ZCEulerRot(-3000, 16384, 0);
  mBrain->UpdateAvatarNetStats();
  const ZCVector3 flat = ZCMatrix(ZCEulerRot(0, 16384, 0)).GetAxis(0);
  EXPECT_TRUE(mBall->mDesiredWorldFacingAxis.IsAlmostEqual(flat, 1e-5f));
  EXPECT_TRUE(mBrain->mSkirt->mDesiredWorldFacingAxis.IsAlmostEqual(flat, 1e-5f));
  EXPECT_EQ(mBrain->mLookRotation.mYaw, 16384) << "no stick, no turn";

  gFrameDeltaTime = 0.05f;
  const struct
  {
    float mStickX, mStickY;
    int32 mYawChange, mPitchChange;
  } cases[] = {
      {1999.0f, 0.0f, 0, 0},      // 0.9995 a frame: nothing
      {2000.0f, 0.0f, 100, 0},    // one step, 100 units of look
      {-6000.0f, 0.0f, -300, 0},
      {0.0f, 2000.0f, 0, 100},    // stick up looks up (pitch turned down by a negative step)
  };
  for (const auto& c : cases)
  {
    mBrain->mLookRotation = ZCEulerRot(-3000, 16384, 0);
    EXPECT_EQ(mBrain->HandleAnalogInput(0, 1018, 0, c.mStickX), 0);
    EXPECT_EQ(mBrain->HandleAnalogInput(0, 1019, 0, c.mStickY), 0);
    EXPECT_EQ(mBrain->mRightStick.mX, c.mStickX);
    mBrain->UpdateAvatarNetStats();
    EXPECT_EQ(mBrain->mLookRotation.mYaw - 16384, c.mYawChange) << c.mStickX << "," << c.mStickY;
    EXPECT_EQ(mBrain->mLookRotation.mPitch + 3000, c.mPitchChange) << c.mStickX << "," << c.mStickY;
  }
}

TEST_F(KlonkInputTest, TheMouseTurnsTheLookOnlyWhileCapturedAndBackAsksToQuit)
{
  mBrain->mLookRotation = ZCEulerRot(0, 0, 0);
  if (gWindowManager)
  {
    ZUPlatformWindow* saved = gWindowManager->mExclusiveMouseWindow;
    gWindowManager->mExclusiveMouseWindow = nullptr;
    EXPECT_EQ(mBrain->HandleAnalogInput(0, 2000, 0, 5.0f), 1);
    EXPECT_EQ(mBrain->mLookRotation.mYaw, 0);
    // Only whether a window holds the mouse is read.
    alignas(8) unsigned char window[8] = {};
    gWindowManager->mExclusiveMouseWindow = reinterpret_cast<ZUPlatformWindow*>(window);
    EXPECT_EQ(mBrain->HandleAnalogInput(0, 2000, 2, 5.0f), 1);
    EXPECT_EQ(mBrain->mLookRotation.mYaw, 500);
    EXPECT_EQ(mBrain->mLookRotation.mPitch, -200);
    gWindowManager->mExclusiveMouseWindow = saved;
  }
  else
  {
    EXPECT_EQ(mBrain->HandleAnalogInput(0, 2000, 0, 5.0f), 1);
    EXPECT_EQ(mBrain->mLookRotation.mYaw, 0);
  }
  EXPECT_EQ(mBrain->HandleAnalogInput(0, 1016, 0, 5.0f), 0);

  gIsRunning = 1;
  EXPECT_EQ(mBrain->HandleInput(0, 1006, EIET_Press, 1.0f), 0);
  EXPECT_EQ(gIsRunning, 0);
}

TEST_F(KlonkInputTest, TheCameraSitsBehindTheBodyAlongTheLook)
{
  ZUCameraView view;
  mBrain->mCameraView = &view;
  mBrain->mLookRotation = ZCEulerRot(0, 16384, 0);
  mBall->mLocation = ZCVector3(1.0f, 2.0f, 3.0f);
  mBrain->Tick();
  const ZCVector3 look = ZCMatrix(ZCEulerRot(0, 16384, 0)).GetAxis(0);
  EXPECT_TRUE(view.mLocation.IsAlmostEqual(ZCVector3(1.0f, 2.0f, 4.0f) - look * 3.0f, 1e-4f));
  EXPECT_EQ(view.mRotation.mYaw, 16384);
  mBrain->mCameraView = nullptr;
}
}  // namespace
