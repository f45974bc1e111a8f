// PackageAttack: walking in the plane x = 0 (the desired yaw, the foot acceleration, the drift
// removed), the character's turn rate (signed difference over the frame, clamped, none in a frame
// that took no time), the jump's power by how long the button was held, the take-off and landing
// events as the donk delivers them, the spawn from the template, and the side camera.
#include <gtest/gtest.h>

#include "engine/audio/AudioDriver.h"
#include "engine/mesh/AnimNetwork.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/render/CameraView.h"
#include "tests/velmora/prototypes/PrototypeFixture.h"
#include "velmora/prototypes/PackageAttack.h"
#include "windows/window/HeadlessWindowManager.h"

namespace
{
// The tests set fields on a brain and its character, make one call (an input handler,
// UpdateAvatarNetStats, an animation event or Tick) and read back what changed. SetUp supplies a
// local player with its brain. The character comes separately from GiveCharacter, because some
// tests need the player without one or spawn it through the avatar logic. No frame loop runs
// between the calls, so values stay as the last call left them. Unless a test sets another frame
// time, a frame lasts the base fixture's 0.05 s.
class PackageAttackTest : public ZTPrototypeTest
{
public:
  void SetUp() override
  {
    ZTPrototypeTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // player would be added to a half-built world.
    if (HasFatalFailure())
      return;
    mPlayer = AddLocalPlayer(0, PackageAttackPlayerBrain::sClass);
    mBrain = static_cast<PackageAttackPlayerBrain*>(BrainOf(mPlayer));
    ASSERT_NE(mBrain, nullptr);
  }

  // The character as the avatar's main entity, with a skinned main donk whose network holds the
  // blend the landing turns back.
  PackageAttackPlayerEntity* GiveCharacter(const ZCVector3& inLocation = ZCVector3(0.0f, 0.0f, 0.0f))
  {
    // The last argument is null, so no template supplies the walking values and they are set by
    // hand below.
    auto* character = static_cast<PackageAttackPlayerEntity*>(mUniverse->SpawnEntity(
        PackageAttackPlayerEntity::sClass, inLocation, ZCEulerRot(0, 0, 0), mPlayer, nullptr));
    character->mLandSpeed = 4.0f;
    // At 0.05 s a frame this allows a change of 50 a call, far above the land speed of 4, so the
    // desired velocity reaches its target in one update.
    character->mFootAcceleration = 1000.0f;
    mDonk = ZFCreateObjectOfClass<ZOSkinnedMeshDonk>(ZUID(), character);
    mDonk->mOwner = character;
    character->AddVisibleDonk(mDonk);
    character->mMainDonk = mDonk;
    auto* network = ZFCreateObjectOfClass<ZO3DAnimNetwork>(ZUID(), character);
    mBlend = ZFCreateObjectOfClass<ZO3DAnimNetworkNodeBlend>(ZUID(u"ZO3DAnimNetworkNodeBlend_1"), network);
    // Starts at full weight, so the landing's target of 0 is a real change.
    mBlend->mAlpha = 1.0f;
    network->mAllNodes.Append(mBlend);
    mDonk->m3DAnimNetwork = network;
    // The brain takes input only through a main entity of this class with a skinned donk;
    // WithoutItsCharacterTheInputChangesNothing covers what happens otherwise.
    mPlayer->mMainEntity = character;
    return character;
  }

  ZOAvatar* mPlayer = nullptr;
  PackageAttackPlayerBrain* mBrain = nullptr;
  // Null until GiveCharacter runs, as is mBlend; a second call would point both at the newer
  // character's objects.
  ZOSkinnedMeshDonk* mDonk = nullptr;
  ZO3DAnimNetworkNodeBlend* mBlend = nullptr;
};
}  // namespace

TEST_F(PackageAttackTest, WalkingTurnsTheCharacterAlongTheLineAndKeepsItOnThePlane)
{
  // Input scales the speed but not the yaw: 0.5 x 4 gives 2 along -y, still facing the full 16384.
  // Zero input stops the walk and keeps the old yaw.
  const struct
  {
    float mInput;
    int32 mYaw;
    float mVelocityY;
  } cases[] = {{1.0f, 16384, -4.0f}, {-1.0f, -16384, 4.0f}, {0.5f, 16384, -2.0f}, {0.0f, 777, 0.0f}};
  PackageAttackPlayerEntity* character = GiveCharacter(ZCVector3(3.0f, 2.0f, 1.0f));
  for (const auto& c : cases)
  {
    // 777 is neither walking yaw, so it survives only if the brain leaves the yaw alone. Likewise
    // 1.5 shows that the vertical speed is kept, and x = 3 is a drift the update has to remove.
    character->mDesiredRotation.mYaw = 777;
    character->mDesiredVelocity = ZCVector3(0.0f, 0.0f, 1.5f);
    character->mLocation.mX = 3.0f;
    mBrain->mInputDirection = ZCVector3(c.mInput, 0.0f, 0.0f);
    mBrain->UpdateAvatarNetStats();
    EXPECT_EQ(character->mDesiredRotation.mYaw, c.mYaw) << c.mInput;
    EXPECT_NEAR(character->mDesiredVelocity.mY, c.mVelocityY, 1e-4f) << c.mInput;
    EXPECT_EQ(character->mDesiredVelocity.mX, 0.0f);
    EXPECT_EQ(character->mDesiredVelocity.mZ, 1.5f);
    EXPECT_EQ(character->mLocation.mX, 0.0f);
  }
  // The foot acceleration caps the change: 20 a second squared for 0.05 s.
  character->mFootAcceleration = 20.0f;
  // Starting from rest, one call covers only 20 x 0.05 = 1 of the 4 asked for.
  character->mDesiredVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  mBrain->mInputDirection = ZCVector3(1.0f, 0.0f, 0.0f);
  mBrain->UpdateAvatarNetStats();
  EXPECT_NEAR(character->mDesiredVelocity.mY, -1.0f, 1e-5f);
}

TEST_F(PackageAttackTest, TheTurnRateReachesTheDesiredYawWithinTheClamp)
{
  // The rate is the yaw difference divided by the frame time: 100 / 0.05 = 2000. A quarter turn
  // would need 16384 / 0.05 = 327680 and is held to 131000. 65000 lies 536 short of a full 65536,
  // so the turn goes back: -536 / 0.05 = -10720. 1 / 0.03 = 33.3 loses its fraction.
  const struct
  {
    const char* mName;
    float mFrameTime;
    int32 mYaw;
    int32 mDesired;
    int32 mRate;
  } cases[] = {
      {"a small turn in one frame", 0.05f, 0, 100, 2000},
      {"a quarter turn is clamped", 0.05f, 0, 16384, 131000},
      {"the other way, clamped", 0.05f, 0, -16384, -131000},
      {"the short way across the wrap", 0.05f, 0, 65000, -10720},
      {"a frame that took no time", 0.0f, 0, 100, 0},
      {"a rate truncated toward zero", 0.03f, 0, 1, 33},
  };
  PackageAttackPlayerEntity* character = GiveCharacter();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    gFrameDeltaTime = c.mFrameTime;
    character->mRotation = ZCEulerRot(0, c.mYaw, 0);
    character->mDesiredRotation = ZCEulerRot(0, c.mDesired, 0);
    // The velocity is expected to follow the desired one in each case, including the frame that
    // took no time.
    character->mDesiredVelocity = ZCVector3(0.0f, 1.0f, 0.0f);
    character->Tick();
    EXPECT_EQ(character->mRotationVelocity.mYaw, c.mRate);
    EXPECT_TRUE(character->mVelocity.IsAlmostEqual(ZCVector3(0.0f, 1.0f, 0.0f)));
  }
}

TEST_F(PackageAttackTest, TheJumpPowerFollowsHowLongTheButtonWasHeld)
{
  PackageAttackPlayerEntity* character = GiveCharacter();
  ZEEntity* ground = Spawn<ZEEntity>();
  // Not attached: a press starts nothing and is not handled.
  mBrain->mJumpPower = 0.5f;
  EXPECT_EQ(mBrain->HandleInput(0, 32, EIET_Press, 1.0f), 0);
  EXPECT_EQ(mBrain->mJumpPower, 0.5f);
  character->SetAttachmentParent(ground);
  ASSERT_EQ(character->mAttachmentParent, ground);
  // The answer is 0 here too, so only the power, reset from 0.5 to 1, tells an accepted press from
  // an ignored one.
  EXPECT_EQ(mBrain->HandleInput(0, 1000, EIET_Press, 1.0f), 0);
  EXPECT_EQ(mBrain->mJumpPower, 1.0f);

  // In jump state 1 the power is 1 - timer / 0.27, but not below 0.35: a timer of 0.1 gives about
  // 0.63, while 0.27 would give 0 and is raised to 0.35. In state 0 the release leaves the 0.8 set
  // below.
  const struct
  {
    int32 mJumpState;
    float mTimer;
    float mPower;
  } releases[] = {{1, 0.1f, 1.0f - 0.1f / 0.27f}, {1, 0.27f, 0.35f}, {1, 0.5f, 0.35f}, {1, 0.0f, 1.0f}, {0, 0.1f, 0.8f}};
  for (const auto& r : releases)
  {
    mBrain->mJumpPower = 0.8f;
    mBrain->mJumpState = r.mJumpState;
    mBrain->mJumpTimer = r.mTimer;
    EXPECT_EQ(mBrain->HandleInput(0, 32, EIET_Release, 0.0f), 0);
    EXPECT_NEAR(mBrain->mJumpPower, r.mPower, 1e-5f) << r.mJumpState << " " << r.mTimer;
  }
}

TEST_F(PackageAttackTest, KeysAndTheStick)
{
  GiveCharacter();
  // The keys are pressed in this order and none is released, so the direction checked afterwards
  // is that of 68, which replaced 65's; the later codes leave it alone.
  const struct
  {
    int32 mCode;
    int32 mAnswer;
  } keys[] = {{65, 1}, {68, 1}, {78, 0}, {1001, 0}, {87, 0}, {32, 0}};
  for (const auto& k : keys)
    EXPECT_EQ(mBrain->HandleInput(0, k.mCode, EIET_Press, 1.0f), k.mAnswer) << k.mCode;
  EXPECT_EQ(mBrain->mInputDirection.mX, 1.0f);
  // The stick value is divided by 32768, so -16384 becomes -0.5 and replaces the direction the key
  // left.
  EXPECT_EQ(mBrain->HandleAnalogInput(0, 1016, 0, -16384.0f), 1);
  EXPECT_EQ(mBrain->mInputDirection.mX, -0.5f);
  EXPECT_EQ(mBrain->HandleAnalogInput(0, 1017, 0, 100.0f), 0);
}

TEST_F(PackageAttackTest, WithoutItsCharacterTheInputChangesNothing)
{
  // No main entity; then one of another class; then the character without a skinned donk.
  for (int32 step = 0; step < 3; ++step)
  {
    if (step == 1)
      mPlayer->mMainEntity = Spawn<ZEEntity>();
    if (step == 2)
    {
      auto* bare = Spawn<PackageAttackPlayerEntity>();
      mPlayer->mMainEntity = bare;
    }
    mBrain->mInputDirection = ZCVector3(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(mBrain->HandleInput(0, 68, EIET_Press, 1.0f), 0) << step;
    // With a character this full deflection would give 1, so a direction still at 0 shows the
    // value was dropped.
    EXPECT_EQ(mBrain->HandleAnalogInput(0, 1016, 0, 32768.0f), 0) << step;
    EXPECT_EQ(mBrain->mInputDirection.mX, 0.0f) << step;
  }
}

TEST_F(PackageAttackTest, TheTakeOffLaunchesAndTheLandingBlendsTheJumpOut)
{
  PackageAttackPlayerEntity* character = GiveCharacter();
  // Set beforehand so that the take-off has something to clear and the landing something to
  // restore.
  character->mShouldUseDeltaTranslation = 1;
  mBrain->mJumpPower = 0.5f;
  character->HandleAnimationEvent(ZUID(u"TakeOff"));
  EXPECT_EQ(mDonk->mRootDeltaTransferType, 4);
  EXPECT_EQ(character->mShouldUseDeltaTranslation, 0);
  EXPECT_FLOAT_EQ(character->mDesiredVelocity.mZ, 3.75f);

  // An event between the two must not end the jump's transfer type early.
  character->HandleAnimationEvent(ZUID(u"InAir"));
  EXPECT_EQ(mDonk->mRootDeltaTransferType, 4);
  character->HandleAnimationEvent(ZUID(u"Landing"));
  EXPECT_EQ(mDonk->mRootDeltaTransferType, 3);
  EXPECT_EQ(character->mShouldUseDeltaTranslation, 1);
  EXPECT_EQ(mBlend->mTargetAlpha, 0.0f);
  EXPECT_FLOAT_EQ(mBlend->mTransitionDuration, 0.6f);
  EXPECT_EQ(mBlend->mDelayUntilReturn, -1.0f);
  EXPECT_EQ(mBlend->mIsTransitionInterruptable, 0);
  // No frame has run since the landing, so the 0.6 s transition has begun but not finished.
  EXPECT_TRUE(mBlend->IsBusy());
  // Another event changes nothing.
  character->HandleAnimationEvent(ZUID(u"punch"));
  EXPECT_EQ(mDonk->mRootDeltaTransferType, 3);
}

TEST_F(PackageAttackTest, TheSpawnTakesTheTemplateAndReplicatesNothing)
{
  auto* logic = static_cast<PackageAttackAvatarLogic*>(
      ZFCreateObject(PackageAttackAvatarLogic::sClass, ZUID(), mUniverse, nullptr, nullptr, 0));
  logic->mAvatar = mPlayer;
  // The template does not exist yet, so this spawn must leave the player without a main entity.
  logic->SpawnMainEntity(ZCVector3(0.0f, 1.0f, 2.0f), ZCEulerRot(0, 0, 0));
  EXPECT_EQ(mPlayer->mMainEntity, nullptr);

  // The spawn finds its template by this path, so the object has to be created under that name
  // before the second call.
  auto* characterTemplate = static_cast<PackageAttackPlayerEntity*>(ZFCreateObjectAtPath(
      PackageAttackPlayerEntity::sClass, u"PackageMan.PackageAttackPlayerTemplate", nullptr, nullptr, EOF_IsTemplate));
  ASSERT_NE(characterTemplate, nullptr);
  characterTemplate->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  characterTemplate->mLandSpeed = 9.0f;
  // Drops whatever the setup recorded, so the last check sees only this spawn.
  mReplications.Clear();
  logic->SpawnMainEntity(ZCVector3(0.0f, 1.0f, 2.0f), ZCEulerRot(0, 300, 0));
  ASSERT_NE(mPlayer->mMainEntity, nullptr);
  ASSERT_TRUE(mPlayer->mMainEntity->IsOfClass(PackageAttackPlayerEntity::sClass));
  auto* character = static_cast<PackageAttackPlayerEntity*>(mPlayer->mMainEntity);
  // The template's values come along: the class alone would leave the character unable to walk.
  EXPECT_EQ(character->mLandSpeed, 9.0f);
  EXPECT_EQ(character->mVorpColorIndex, -1);
  EXPECT_EQ(character->mAvatar, mPlayer);
  EXPECT_EQ(character->mRotation.mYaw, 300);
  EXPECT_TRUE(character->mLocation.IsAlmostEqual(ZCVector3(0.0f, 1.0f, 2.0f)));
  EXPECT_TRUE(mReplications.MembersOf(mPlayer).empty());
}

TEST_F(PackageAttackTest, TheCameraWatchesFromTheSideAndTheEarsFollow)
{
  new ZUHeadlessWindowManager;
  ZFBindPrototypeCameraView(mBrain);
  ASSERT_NE(mBrain->mCameraView, nullptr);
  mBrain->CreateEars();
  ASSERT_NE(mBrain->mEars, nullptr);
  PackageAttackPlayerEntity* character = GiveCharacter(ZCVector3(0.0f, 6.0f, 2.0f));
  // The character is turned a quarter so the checks can tell the two apart: the camera keeps yaw
  // 0, while the ears' front follows the character.
  character->mRotation = ZCEulerRot(0, 16384, 0);
  mBrain->Tick();
  // The camera stands 15 back along x and 3 above the character, level with it along y: (0, 6, 2)
  // gives (-15, 6, 5).
  EXPECT_TRUE(mBrain->mCameraView->mLocation.IsAlmostEqual(ZCVector3(-15.0f, 6.0f, 5.0f)));
  EXPECT_EQ(mBrain->mCameraView->mRotation.mYaw, 0);
  EXPECT_EQ(mBrain->mCameraView->mRotation.mPitch, 0);
  EXPECT_TRUE(mBrain->mEars->mPosition.IsAlmostEqual(character->mLocation));
  const ZCMatrix rotation(character->mRotation);
  EXPECT_TRUE(mBrain->mEars->mFront.IsAlmostEqual(
      ZCVector3(rotation.mElements[0], rotation.mElements[1], rotation.mElements[2])));
  EXPECT_TRUE(mBrain->mEars->mTop.IsAlmostEqual(ZCVector3(0.0f, 1.0f, 0.0f)));
  ZFFreePrototypeEars(mBrain);
  EXPECT_EQ(mBrain->mEars, nullptr);
  // The brain lets go of the view before the window manager is deleted, so it keeps no pointer to
  // it through teardown.
  mBrain->mCameraView = nullptr;
  ZFDeleteWindowManager();
}
