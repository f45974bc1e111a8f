// The human pilot around wormhole travel: the camera's glide into the tube from where it was, its
// ride behind the ship inside, its glide back out; the ambient sound while inside and the exit
// sound after; the wormhole's light dark only while the pilot is inside.
#include <cmath>
#include <optional>

#include "engine/audio/AudioSource.h"
#include "engine/mesh/Lights.h"
#include "foundation/core/FrameClock.h"
#include "gtest/gtest.h"
#include "tests/engine/audio/PlayedSounds.h"
#include "tests/velmora/ships/WormholeTravelFixture.h"

namespace
{
class PilotWormholeCameraTest : public ZTWormholeTravelTest
{
protected:
  void SetUp() override
  {
    ZTWormholeTravelTest::SetUp();
    if (HasFatalFailure())
      return;
    mShip->mWormholeCameraOffset = ZCVector3(-20.0f, 0.0f, 5.0f);
    mShip->mCameraZOffset = 100.0f;
  }

  static bool Near(const ZCVector3& inA, const ZCVector3& inB, float inTolerance = 0.05f)
  {
    return (inA - inB).GetLength() < inTolerance;
  }
};
}  // namespace

TEST_F(PilotWormholeCameraTest, TheEntryGlidesFromWhereTheCameraWasToBehindTheEntrance)
{
  mShip->SetLocationAndRotation(ZCVector3(-50.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), 0);
  const ZCVector3 cameraBefore(-50.0f, 0.0f, 100.0f);
  mBrain->mLookLocation = cameraBefore;
  mShip->mEnteringWormholeSpeed = 1.0f;
  mShip->SetEnteringWormholeState(mWormhole);
  EXPECT_TRUE(Near(mBrain->mCachedCamPos, cameraBefore));

  struct Case
  {
    float mProgress;
    float mShare;
  };
  for (const Case& c : {Case{0.0f, 0.0f}, Case{0.5f, 0.5f}, Case{1.0f, 1.0f}})
  {
    SCOPED_TRACE(c.mProgress);
    mShip->mProgressTowardsFinalPos = c.mProgress;
    mBrain->UpdateCamera(mShip);
    const ZCVector3 end = mShip->mEnteringWormholeDesiredFinalPos +
                          ZCMatrix(mShip->mRotation).TransformDirection(mShip->mWormholeCameraOffset);
    EXPECT_TRUE(Near(mBrain->mLookLocation, cameraBefore + (end - cameraBefore) * c.mShare));
  }
  // At the end the camera looks along the tube (+X), no longer straight down.
  EXPECT_GT(ZCMatrix(mBrain->mLookRotation).GetAxis(0).mX, 0.99f);
  mShip->mProgressTowardsFinalPos = 0.0f;
  mBrain->UpdateCamera(mShip);
  EXPECT_LT(ZCMatrix(mBrain->mLookRotation).GetAxis(0).mZ, -0.99f);
}

TEST_F(PilotWormholeCameraTest, InsideTheCameraRidesBehindTheShipTurnedAsTheTube)
{
  Enter(20.0f);
  mShip->mWormholeRoll = 16384.0f;
  mShip->mSkirmholeTraversalDistance = 40.0f;
  mShip->UpdateWormholeTravel();
  mBrain->UpdateWormholeCamera(mShip);
  const ZCVector3 expected =
      mShip->mLocation + mShip->mRotMatForCamera.TransformDirection(mShip->mWormholeCameraOffset);
  EXPECT_TRUE(Near(mBrain->mLookLocation, expected));
  EXPECT_GT(ZCMatrix(mBrain->mLookRotation).GetAxis(0).mX, 0.99f);

  // Waiting past the end for the exit, the camera stays on the tube's last frame.
  mShip->mSkirmholeTraversalDistance = kTubeLength + 50.0f;
  mBrain->UpdateWormholeCamera(mShip);
  EXPECT_GT(ZCMatrix(mBrain->mLookRotation).GetAxis(0).mX, 0.99f);
}

TEST_F(PilotWormholeCameraTest, TheExitResetsTheCameraAndGlidesBackToTheNormalView)
{
  MakeExit(ZCVector3(200.0f, 0.0f, 0.0f));
  mShip->mMaxWormholeSpeed = 20.0f;
  mShip->mExitingWormholeSpeed = 1.0f;
  Enter(10.0f);
  mShip->mSkirmholeTraversalDistance = kTubeLength;
  mShip->UpdateWormholeTravel();
  mBrain->mCachedCamPos = ZCVector3(1.0f, 2.0f, 3.0f);
  mShip->mCurrentCameraOffset = ZCVector3(30.0f, 40.0f, 0.0f);
  mShip->mCurrentZoomCameraLevel = 12.0f;

  mShip->SetExitingWormholeState();
  EXPECT_TRUE(Near(mBrain->mCachedCamPos, ZCVector3(0.0f, 0.0f, 0.0f)));
  EXPECT_TRUE(Near(mShip->mCurrentCameraOffset, ZCVector3(0.0f, 0.0f, 0.0f)));
  EXPECT_EQ(mShip->mCurrentZoomCameraLevel, 0.0f);

  // At the start the camera is still behind the ship; from half-way on it is the normal one.
  const ZCVector3 behind =
      mShip->mLocation + ZCMatrix(mShip->mRotation).TransformDirection(mShip->mWormholeCameraOffset);
  mBrain->UpdateCamera(mShip);
  EXPECT_TRUE(Near(mBrain->mLookLocation, behind));
  mShip->mProgressTowardsFinalPos = 0.5f;
  mBrain->UpdateCamera(mShip);
  EXPECT_TRUE(Near(mBrain->mLookLocation, mShip->mLocation - ZCVector3(0.0f, 0.0f, 100.0f)));
  mShip->mProgressTowardsFinalPos = 1.0f;
  mBrain->UpdateCamera(mShip);
  EXPECT_LT(ZCMatrix(mBrain->mLookRotation).GetAxis(0).mZ, -0.99f);
}

TEST_F(PilotWormholeCameraTest, TheAmbientSoundPlaysWhileInsideAndTheExitSoundAfter)
{
  std::optional<ZTPlayedSounds> sounds;
  sounds.emplace();
  mBrain->mWormholeEnterAndAmbientSound = sounds->MakeSound();
  mBrain->mWormholeExitSound = sounds->MakeSound();
  ZEEntity* lamp = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(0.0f, 300.0f, 0.0f), ZCEulerRot(0, 0, 0),
                                          nullptr, nullptr);
  ZOPointLightDonk* light = ZFCreateObjectOfClass<ZOPointLightDonk>(ZUID(), lamp);
  light->mIsActive = 1;
  lamp->mVisibleDonks.Append(light);
  mWormhole->mLightToDisable = lamp;

  mShip->SetSkirmhole(mWormhole);
  ASSERT_NE(mBrain->mWormholeAudioSource, nullptr);
  ASSERT_EQ(sounds->Sounds().size(), 1u);
  EXPECT_EQ(sounds->Sounds()[0].mSound, mBrain->mWormholeEnterAndAmbientSound);
  EXPECT_EQ(light->mIsActive, 0);

  // Entering again (a second tube) never leaks the first sound.
  mShip->SetSkirmhole(mWormhole);
  EXPECT_EQ(sounds->Sounds().size(), 1u);

  mShip->SetSkirmhole(nullptr);
  EXPECT_EQ(mBrain->mWormholeAudioSource, nullptr);
  ASSERT_EQ(sounds->Sounds().size(), 1u);
  EXPECT_EQ(sounds->Sounds()[0].mSound, mBrain->mWormholeExitSound);
  EXPECT_EQ(light->mIsActive, 1);

  mWormhole->mLightToDisable = nullptr;
  sounds.reset();
}
