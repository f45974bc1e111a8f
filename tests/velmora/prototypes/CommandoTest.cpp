// The Commando brain: its body, the walk in world directions (axis snap, turn to the walk, foot
// acceleration), its keys and axes, the upper-body animation button, and the camera and ears
// looking straight down.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioDriver.h"
#include "engine/mesh/AnimNetwork.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/net/NetRole.h"
#include "engine/render/CameraView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "tests/velmora/prototypes/PrototypeFixture.h"
#include "velmora/prototypes/CommandoBrain.h"
#include "velmora/prototypes/Vorp.h"

namespace
{
class CommandoTest : public ZTPrototypeTest
{
public:
  void SetUp() override
  {
    ZTPrototypeTest::SetUp();
    if (HasFatalFailure())
      return;
    mPlayer = AddLocalPlayer(0, CommandoPlayerBrain::sClass);
    mBrain = static_cast<CommandoPlayerBrain*>(BrainOf(mPlayer));
    ASSERT_NE(mBrain, nullptr);
  }

  PlayerPackageMan* GiveCharacter(float inLandSpeed = 10.0f, float inFootAcceleration = 1000.0f)
  {
    mBrain->BuildBody(ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
    auto* character = static_cast<PlayerPackageMan*>(mPlayer->mMainEntity);
    character->mLandSpeed = inLandSpeed;
    character->mFootAcceleration = inFootAcceleration;
    return character;
  }

  // A skinned donk whose network holds the upper-body blend, a player on its first input.
  ZO3DAnimNetworkNodeBlend* GiveUpperBody(PlayerPackageMan* inCharacter)
  {
    auto* donk = ZFCreateObjectOfClass<ZOSkinnedMeshDonk>(ZUID(), inCharacter);
    inCharacter->mMainDonk = donk;
    auto* network = ZFCreateObjectOfClass<ZO3DAnimNetwork>(ZUID(), donk);
    donk->m3DAnimNetwork = network;
    auto* blend = static_cast<ZO3DAnimNetworkNodeBlend*>(ZFCreateObject(
        ZO3DAnimNetworkNodeBlendMasked::sClass, ZUID(u"ZO3DAnimNetworkNodeBlendMasked_2"), network, nullptr, nullptr, 0));
    mPlayerNode = ZFCreateObjectOfClass<ZO3DAnimNetworkNodePlayer>(ZUID(), network);
    network->mAllNodes.Append(mPlayerNode);
    network->mAllNodes.Append(blend);
    blend->mInputs.Append(ZCEditNetworkNodeIO());
    ZCEditNetworkNodeIOConnection down;
    down.mConnectedToNode = mPlayerNode;
    down.mConnectedToNodeIndex = 0;
    blend->mInputs[0].mConnections.Append(down);
    mAnim.mDuration = 2.0f;
    mPlayerNode->mAnimPtr = &mAnim;
    mPlayerNode->mAnimPos = 1.5f;
    return blend;
  }

  ZOAvatar* mPlayer = nullptr;
  CommandoPlayerBrain* mBrain = nullptr;
  ZO3DAnimNetworkNodePlayer* mPlayerNode = nullptr;
  ZC3DAnim mAnim{};
};

TEST_F(CommandoTest, TheBodyIsAPlainCharacterOwnedByTheAvatarAndNotSent)
{
  SetRole(ENPT_Host);
  mReplications.Clear();
  mBrain->BuildBody(ZCVector3(1.0f, 2.0f, 3.0f), ZCEulerRot(0, 500, 0));
  SetRole(ENPT_SinglePlayer);
  ASSERT_NE(mPlayer->mMainEntity, nullptr);
  auto* character = static_cast<PlayerPackageMan*>(mPlayer->mMainEntity);
  EXPECT_TRUE(character->IsOfClass(PlayerPackageMan::sClass));
  EXPECT_EQ(character->mLocation, ZCVector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(character->mRotation.mYaw, 500);
  EXPECT_EQ(character->mAvatar, mPlayer);
  EXPECT_EQ(character->mVorpColorIndex, -1);
  EXPECT_TRUE(mReplications.All().empty());
}

// World directions: forward is +x and right is -y whichever way the character faces; one
// component more than twice the other snaps onto its axis; the character turns to the walk.
TEST_F(CommandoTest, TheWalkIsInWorldDirectionsAndTurnsTheCharacter)
{
  const float d = std::sqrt(0.5f) * 10.0f;
  const struct
  {
    float mRight, mForward;
    ZCVector3 mVelocity;
    int32 mYaw;
  } cases[] = {
      {0.0f, 1.0f, {10.0f, 0.0f, 0.0f}, 0},
      {1.0f, 0.0f, {0.0f, -10.0f, 0.0f}, 16384},
      {-1.0f, 0.0f, {0.0f, 10.0f, 0.0f}, -16384},
      {1.0f, 1.0f, {d, -d, 0.0f}, 8192},
      // (0.3, 0.9) snaps to forward only.
      {0.3f, 0.9f, {9.0f, 0.0f, 0.0f}, 0},
      {0.5f, 0.3f, {3.0f, -5.0f, 0.0f}, 10747},
  };
  for (const auto& c : cases)
  {
    PlayerPackageMan* character = GiveCharacter();
    character->mRotation = ZCEulerRot(0, 20000, 0);
    mBrain->mInputDirection = ZCVector3(c.mRight, c.mForward, 0.0f);
    mBrain->UpdateAvatarNetStats();
    EXPECT_TRUE(character->mDesiredVelocity.IsAlmostEqual(c.mVelocity, 1e-3f)) << c.mRight << "," << c.mForward;
    EXPECT_NEAR(character->mRotation.mYaw, c.mYaw, 1) << c.mRight << "," << c.mForward;
  }
}

// Backward: half a turn, truncated from pi in angle units.
TEST_F(CommandoTest, WalkingBackTurnsHalfATurn)
{
  PlayerPackageMan* character = GiveCharacter();
  EXPECT_EQ(mBrain->HandleInput(0, 65, EIET_Press, 1.0f), 1);
  mBrain->UpdateAvatarNetStats();
  EXPECT_EQ(std::abs(character->mRotation.mYaw), 32768) << character->mRotation.mYaw;
  EXPECT_LT(character->mDesiredVelocity.mX, 0.0f);
}

TEST_F(CommandoTest, WithoutInputTheCharacterKeepsItsYawAndSlowsAtItsFootAcceleration)
{
  gFrameDeltaTime = 0.1f;
  PlayerPackageMan* character = GiveCharacter(10.0f, 20.0f);
  character->mRotation = ZCEulerRot(0, 1234, 0);
  character->mDesiredVelocity = ZCVector3(6.0f, 8.0f, 3.0f);
  mBrain->mInputDirection = ZCVector3(0.0f, 0.0f, 0.0f);
  mBrain->UpdateAvatarNetStats();
  EXPECT_EQ(character->mRotation.mYaw, 1234);
  // 2 less of 10 along the walk; the climb is not the walk's.
  EXPECT_TRUE(character->mDesiredVelocity.IsAlmostEqual(ZCVector3(4.8f, 6.4f, 3.0f), 1e-4f));
  // Nothing walks a character of another class.
  mPlayer->mMainEntity = Spawn<Vorp>();
  mBrain->mInputDirection = ZCVector3(0.0f, 1.0f, 0.0f);
  mBrain->UpdateAvatarNetStats();
  EXPECT_TRUE(mPlayer->mMainEntity->mDesiredVelocity.IsZero());
}

TEST_F(CommandoTest, KeysAndAxesSetTheInputDirection)
{
  // No character: the keys are passed on and change nothing.
  EXPECT_EQ(mBrain->HandleInput(0, 65, EIET_Press, 1.0f), 0);
  EXPECT_EQ(mBrain->mInputDirection.mY, 0.0f);
  GiveCharacter();
  const struct
  {
    int32 mCode, mEvent;
    float mBefore, mAfter;
    int32 mAnswer;
  } keys[] = {
      {65, EIET_Press, 0, -1, 1}, {68, EIET_Press, -1, 1, 1},  {65, EIET_Release, 1, 1, 1},
      {68, EIET_Release, 1, 0, 1}, {68, EIET_Repeat, 0, 0, 1}, {87, EIET_Press, 0, 0, 0},
  };
  for (const auto& k : keys)
  {
    mBrain->mInputDirection.mY = k.mBefore;
    EXPECT_EQ(mBrain->HandleInput(0, k.mCode, k.mEvent, 1.0f), k.mAnswer) << k.mCode;
    EXPECT_EQ(mBrain->mInputDirection.mY, k.mAfter) << k.mCode << " event " << k.mEvent;
  }
  mBrain->mInputDirection = ZCVector3(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(mBrain->HandleAnalogInput(0, 1016, 0, 16384.0f), 1);
  EXPECT_EQ(mBrain->HandleAnalogInput(0, 1017, 0, -32768.0f), 1);
  EXPECT_EQ(mBrain->HandleAnalogInput(0, 1018, 0, 8192.0f), 1);
  EXPECT_EQ(mBrain->HandleAnalogInput(0, 1019, 0, 8192.0f), 0);
  EXPECT_EQ(mBrain->mInputDirection, ZCVector3(0.5f, -1.0f, 0.0f));
  EXPECT_TRUE(mBrain->mInputRotation.IsZero());
}

// The button starts the upper-body transition on every event and rewinds its first input,
// unless a transition that may not be cut is running; it is always passed on.
TEST_F(CommandoTest, TheAnimationButtonStartsTheUpperBodyTransitionUnlessOneRuns)
{
  PlayerPackageMan* character = GiveCharacter();
  // Without a skinned donk the button does nothing.
  EXPECT_EQ(mBrain->HandleInput(0, 78, EIET_Press, 1.0f), 0);
  ZO3DAnimNetworkNodeBlend* blend = GiveUpperBody(character);
  for (int32 code : {78, 1001})
  {
    for (int32 event : {EIET_Press, EIET_Release, EIET_Repeat})
    {
      blend->mTransitionTime = 0.0f;
      blend->mTargetAlpha = 0.0f;
      mPlayerNode->mAnimPos = 1.5f;
      EXPECT_EQ(mBrain->HandleInput(0, code, event, 1.0f), 0);
      EXPECT_EQ(blend->mTargetAlpha, 1.0f) << code << " event " << event;
      EXPECT_FLOAT_EQ(blend->mTransitionDuration, 0.1f);
      EXPECT_FLOAT_EQ(blend->mDelayUntilReturn, 1.1f);
      EXPECT_FLOAT_EQ(blend->mReturnTransitionDuration, 0.1f);
      EXPECT_EQ(blend->mIsTransitionInterruptable, 0);
      EXPECT_EQ(mPlayerNode->mAnimPos, 0.0f);
    }
  }
  // Running and not interruptable: neither a new transition nor a rewind.
  blend->mTransitionTime = 0.5f;
  blend->mTargetAlpha = 0.25f;
  mPlayerNode->mAnimPos = 1.5f;
  EXPECT_EQ(mBrain->HandleInput(0, 78, EIET_Press, 1.0f), 0);
  EXPECT_EQ(blend->mTargetAlpha, 0.25f);
  EXPECT_EQ(mPlayerNode->mAnimPos, 1.5f);
  // Running but interruptable: started again.
  blend->mIsTransitionInterruptable = 1;
  EXPECT_EQ(mBrain->HandleInput(0, 78, EIET_Press, 1.0f), 0);
  EXPECT_EQ(blend->mTargetAlpha, 1.0f);
  EXPECT_EQ(mPlayerNode->mAnimPos, 0.0f);
}

TEST_F(CommandoTest, TheCameraLooksStraightDownFromTwentyAboveAndTheEarsFollow)
{
  ZUCameraView view;
  mBrain->mCameraView = &view;
  mBrain->CreateEars();
  ASSERT_NE(mBrain->mEars, nullptr);
  mBrain->Tick();
  EXPECT_EQ(mBrain->mEars->mPosition, ZCVector3(0.0f, 0.0f, 0.0f)) << "no character, no camera";
  PlayerPackageMan* character = GiveCharacter();
  character->mLocation = ZCVector3(3.0f, 4.0f, 1.0f);
  character->mVelocity = ZCVector3(1.0f, 0.0f, 0.0f);
  mBrain->Tick();
  EXPECT_EQ(mBrain->mLookLocation, ZCVector3(3.0f, 4.0f, 21.0f));
  EXPECT_EQ(mBrain->mLookRotation.mPitch, -16384);
  EXPECT_EQ(mBrain->mLookRotation.mYaw, 0);
  EXPECT_EQ(view.mLocation, ZCVector3(3.0f, 4.0f, 21.0f));
  EXPECT_EQ(view.mRotation.mPitch, -16384);
  const ZCMatrix look(ZCEulerRot(-16384, 0, 0));
  EXPECT_EQ(mBrain->mEars->mPosition, ZCVector3(3.0f, 4.0f, 21.0f));
  EXPECT_EQ(mBrain->mEars->mVelocity, ZCVector3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(mBrain->mEars->mFront, ZCVector3(look.mElements[0], look.mElements[1], look.mElements[2]));
  EXPECT_EQ(mBrain->mEars->mTop, ZCVector3(look.mElements[8], look.mElements[9], look.mElements[10]));
  mBrain->mCameraView = nullptr;
}
}  // namespace
