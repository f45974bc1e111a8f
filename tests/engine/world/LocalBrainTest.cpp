// The local brain on a game world: the HUD message queue, look input, spawning, achievements,
// the avatar's network figures, and the fatal checks of the HUD and volume operations.
#include <gtest/gtest.h>

#include "compat/CompatRumble.h"

#include <climits>
#include <string>
#include <vector>

#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/platform/PlatformForceFeedbackManager.h"
#include "engine/platform/PlatformProfileSettings.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/render/RenderView.h"
#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "tests/common/DeathTestText.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/world/GameWorldFixture.h"
#include "windows/input/WindowsForceFeedback.h"
#include "windows/window/HeadlessWindowManager.h"

namespace
{
// Records the force-feedback calls the brain makes, in order.
class ZTRecordingForceFeedback : public ZUPlatformForceFeedbackManager
{
public:
  // The caller passes gForceFeedbackManager, which is read before the base constructor runs, so
  // mSaved holds the manager that was current before this recorder existed.
  ZTRecordingForceFeedback(ZUPlatformForceFeedbackManager* inSaved) : mSaved(inSaved) {}
  ~ZTRecordingForceFeedback() override { gForceFeedbackManager = mSaved; }
  void UpdateActiveControllers() override { mCalls.push_back("UpdateActiveControllers"); }
  void StopVibration(int32 inController) override
  {
    // The controller number goes into the text, so StopVibration(-1) is recorded as "StopVibration
    // -1" and one comparison of the vector checks call, argument and order together.
    mCalls.push_back("StopVibration " + std::to_string(inController));
  }
  std::vector<std::string> mCalls;
  // Not owned: the destructor puts this pointer back into the global and never deletes it.
  ZUPlatformForceFeedbackManager* mSaved;
};

// The voice hook is a plain function pointer and cannot capture the fixture, so its answer lives
// here. SetUp resets it to false so that one test's setting does not reach the next.
bool sHasVoiceInput = false;
bool AnswerVoiceInput(int32)
{
  return sHasVoiceInput;
}

// Builds one human-controlled avatar and one brain that point at each other, and adds the avatar
// to the universe's avatars. It is not put among the local player avatars; a test that needs a
// local player fills a slot itself or lets OnSpawned do it.
class ZTLocalBrainTest : public ZTGameWorldTest
{
protected:
  void SetUp() override
  {
    ZTGameWorldTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // the lines below would go on with a half-built world.
    if (HasFatalFailure())
      return;
    ASSERT_NE(ZOLocalBrain::sClass, nullptr);
    sHasVoiceInput = false;
    gVoiceLayerHooks.mHasVoiceInput = &AnswerVoiceInput;
    mAvatar = ZFCreateObjectOfClass<ZOAvatar>(ZUID(), nullptr);
    mAvatar->mIsHumanControlled = 1;
    mBrain = ZFCreateObjectOfClass<ZOLocalBrain>(ZUID(), nullptr);
    mBrain->mAvatar = mAvatar;
    mAvatar->mBrain = mBrain;
    mUniverse->mAvatars.Append(mAvatar);
  }

  void TearDown() override
  {
    // The hook table is global and would otherwise go on pointing at AnswerVoiceInput in later
    // tests.
    gVoiceLayerHooks = kDefaultVoiceLayerHooks;
    // Drops the name before the base class tears the world down, so the registry cannot keep a
    // pointer to this test's avatar.
    gNamedObjectRegistry.Register(u"Player", nullptr);
    ZTGameWorldTest::TearDown();
  }

  ZOAvatar* mAvatar = nullptr;
  ZOLocalBrain* mBrain = nullptr;
};

TEST_F(ZTLocalBrainTest, MessagesQueueBehindTheShownOne)
{
  // Without a local player the script functions have nothing to show.
  EXPECT_FALSE(ZFHasMoreBrainMessages());
  EXPECT_FALSE(ZFPopBrainMessage());

  // The script functions find their brain through the local player avatars. Until this slot is
  // filled both of them return false.
  mUniverse->mLocalPlayerAvatars[0] = mAvatar;
  mBrain->ShowMessage(ZUString(u"first"));
  EXPECT_TRUE(mBrain->mBrainMessage == u"first");
  // The message on show does not count as waiting; just those queued behind it do.
  EXPECT_FALSE(ZFHasMoreBrainMessages());
  mBrain->ShowMessage(ZUString(u"second"));
  mBrain->ShowMessage(ZUString(u"third"));
  EXPECT_TRUE(mBrain->mBrainMessage == u"first");
  EXPECT_TRUE(ZFHasMoreBrainMessages());

  EXPECT_TRUE(ZFPopBrainMessage());
  EXPECT_TRUE(mBrain->mBrainMessage == u"second");
  EXPECT_TRUE(ZFPopBrainMessage());
  EXPECT_TRUE(mBrain->mBrainMessage == u"third");
  EXPECT_FALSE(ZFHasMoreBrainMessages());
  // The last pop returns false yet still clears the shown text. The result tells whether another
  // message took the place of the old one, not whether anything changed.
  EXPECT_FALSE(ZFPopBrainMessage());
  EXPECT_TRUE(mBrain->mBrainMessage.GetStringLength() == 0);
}

TEST_F(ZTLocalBrainTest, LookInputClampsPitchAndWrapsYaw)
{
  // One unit of input is worth 100 rotation units, added to the yaw and subtracted from the pitch.
  // From pitch 0, an input of -300 would give 30000 and is held at 4914, while 200 would give
  // -20000 and is held at -14742. From 4000, an input of -5 gives 4500, which is within the limits
  // and stays.
  const struct
  {
    int32 mPitch, mYaw;
    int16 mYawDelta, mPitchDelta;
    // The two rows at the integer limits compute the expected yaw in uint32, because signed
    // overflow is undefined in C++. INT_MAX - 50 plus 3276700 is 2150760297, which becomes
    // -2144206999 as an int32.
    int32 mExpectedPitch, mExpectedYaw;
  } kCases[] = {
      {0, 0, 0, -300, 4914, 0},
      {0, 0, 0, 200, -14742, 0},
      {0, 0, 0, 10, -1000, 0},
      {4000, 0, 0, -5, 4500, 0},
      {0, 1000, 7, 0, 0, 1700},
      {0, 0, -32768, 0, 0, -3276800},
      // Past the 32-bit range the yaw wraps by whole turns (2^32 units).
      {0, INT_MAX - 50, 32767, 0, 0, static_cast<int32>(static_cast<uint32>(INT_MAX - 50) + 3276700u)},
      {0, INT_MIN + 5, -32768, 0, 0, static_cast<int32>(static_cast<uint32>(INT_MIN + 5) - 3276800u)},
  };
  for (const auto& c : kCases)
  {
    // The roll of 77 is a marker: look input must not touch it, and a non-zero value makes a reset
    // visible.
    mBrain->mLookRotation = ZCEulerRot(c.mPitch, c.mYaw, 77);
    mBrain->ApplyLookInput(c.mYawDelta, c.mPitchDelta);
    EXPECT_EQ(mBrain->mLookRotation.mPitch, c.mExpectedPitch) << c.mPitch << " " << c.mPitchDelta;
    EXPECT_EQ(mBrain->mLookRotation.mYaw, c.mExpectedYaw) << c.mYaw << " " << c.mYawDelta;
    EXPECT_EQ(mBrain->mLookRotation.mRoll, 77);
  }
}

TEST_F(ZTLocalBrainTest, SpawnedOnControllerTwoTakesItsSlot)
{
  ZTRecordingForceFeedback forceFeedback(gForceFeedbackManager);
  ASSERT_EQ(gWindowManager, nullptr);
  // The pointer is not kept here because the new manager is reached through gWindowManager, which
  // was null a line earlier and is used on the next one. ZFDeleteWindowManager below removes it.
  new ZUHeadlessWindowManager;
  gWindowManager->mMainWindow->SetCameraViewLayout(1);
  ZUCameraView* camera = &gWindowManager->mMainWindow->mCameraViews[0];
  ZEEntity* startCam = mEntities[2];
  // Values other than zero, so that the later check of the camera's yaw cannot pass on a default
  // rotation.
  startCam->mRotation = ZCEulerRot(100, 200, 0);
  mSpawnSector->mGameStartCam = startCam;
  // Starting from an empty array shows that the spawn grows it just far enough: controller 2 needs
  // three entries, with null in slots 0 and 1.
  mUniverse->mLocalPlayerAvatars.Clear();
  mProfile->mActiveController = 2;
  mAvatar->mScore = 42;
  sHasVoiceInput = true;
  // The watcher has to be among the sector's pieces before OnSpawned runs, or the trigger would
  // have nothing to fire.
  mSpawnSector->mStrudelPieces.Append(mTriggers.Watch(ZOSTLocalBrainSpawned::sClass, mSpawnSector));

  mBrain->OnSpawned();

  EXPECT_EQ(mBrain->mControllerId, 2);
  ASSERT_EQ(mUniverse->mLocalPlayerAvatars.GetLength(), 3);
  EXPECT_EQ(mUniverse->mLocalPlayerAvatars[0], nullptr);
  EXPECT_EQ(mUniverse->mLocalPlayerAvatars[1], nullptr);
  EXPECT_EQ(mUniverse->mLocalPlayerAvatars[2], mAvatar);
  EXPECT_EQ(mProfile->Names(), std::vector<std::string>({"OnLocalPlayerSpawned"}));
  EXPECT_TRUE(mAvatar->mHasHeadset);

  const std::vector<ZTFiredTriggers> fired = mTriggers.All();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].mTriggerClass, u"ZOSTLocalBrainSpawned");
  EXPECT_EQ(fired[0].mEnvironment, &mUniverse->mDefaultStrudelEnvironment);
  EXPECT_EQ(fired[0].mOwner, mBrain);
  EXPECT_EQ(fired[0].mTriggerer, mBrain);

  ZUString score;
  // The name "Player" leads to the spawned avatar, so the 42 stored in mScore above comes back as
  // text through the registry.
  gNamedObjectRegistry.GetValueAsString(u"Player.mScore", score);
  EXPECT_TRUE(score == u"42") << ZTestNarrow(score.GetCString());
  // The main window's camera is this brain's, placed at the sector's game-start camera.
  EXPECT_EQ(mBrain->mCameraView, camera);
  EXPECT_EQ(camera->mBrain, mBrain);
  EXPECT_EQ(camera->mLocation.mX, startCam->mLocation.mX);
  EXPECT_EQ(camera->mRotation.mYaw, 200);
  // Done while the window still exists, because the release writes to the camera view, and the
  // view belongs to the window that is deleted next.
  mBrain->ReleaseLocalState();
  EXPECT_EQ(camera->mBrain, nullptr);
  mBrain->mCameraView = nullptr;
  ZFDeleteWindowManager();

  // Force feedback comes last: the pads of local players are brought up to date, then every
  // pad stops.
  EXPECT_EQ(forceFeedback.mCalls, std::vector<std::string>({"UpdateActiveControllers", "StopVibration -1"}));
}

// On the platform's manager: only the spawned player's pad stays active, and every pad stops.
TEST_F(ZTLocalBrainTest, SpawnedPadIsActiveAndEveryPadStops)
{
  // Put back by hand after the inner block, when pads is already destroyed, so the global cannot
  // be left pointing at a dead local.
  ZUPlatformForceFeedbackManager* saved = gForceFeedbackManager;
  CompatRumbleReset();
  {
    ZUWindowsForceFeedbackManager pads;
    for (int32 pad = 0; pad < 4; ++pad)
    {
      // All four pads are plugged in with running motors, so the zeros read after the spawn show
      // that each was stopped and not merely idle from the start.
      CompatRumblePlugPad(pad, true);
      CompatRumbleSetMotors(pad, 1000, 2000);
    }
    mProfile->mActiveController = 2;
    mBrain->OnSpawned();
    for (int32 pad = 0; pad < 4; ++pad)
    {
      EXPECT_EQ(pads.mControllers[pad].mIsActive, pad == 2 ? 1 : 0) << pad;
      // Starting at 1 makes the zero checks fail if CompatRumbleGetMotors leaves its outputs
      // unwritten.
      uint16 left = 1;
      uint16 right = 1;
      EXPECT_TRUE(CompatRumbleGetMotors(pad, &left, &right)) << pad;
      EXPECT_EQ(left, 0) << pad;
      EXPECT_EQ(right, 0) << pad;
    }
  }
  CompatRumbleReset();
  gForceFeedbackManager = saved;
}

TEST_F(ZTLocalBrainTest, SpawnedWithoutAControllerLeavesTheSlotsAlone)
{
  // With -1 there is no slot to take, so the four entries stay null, yet the profile is still told
  // about the spawn.
  mProfile->mActiveController = -1;
  mBrain->OnSpawned();
  EXPECT_EQ(mBrain->mControllerId, -1);
  EXPECT_EQ(mUniverse->mLocalPlayerAvatars.GetLength(), 4);
  for (int32 i = 0; i < mUniverse->mLocalPlayerAvatars.GetLength(); ++i)
    EXPECT_EQ(mUniverse->mLocalPlayerAvatars[i], nullptr);
  EXPECT_EQ(mProfile->CountOf("OnLocalPlayerSpawned"), 1);
}

TEST_F(ZTLocalBrainTest, SpawnedWithoutAnAvatarDoesNothing)
{
  mBrain->mAvatar = nullptr;
  // The 9 differs from the active controller 1, so it would be overwritten if OnSpawned went on
  // without an avatar. The watcher below likewise makes an empty trigger list mean that nothing
  // fired.
  mBrain->mControllerId = 9;
  mProfile->mActiveController = 1;
  mSpawnSector->mStrudelPieces.Append(mTriggers.Watch(ZOSTLocalBrainSpawned::sClass, mSpawnSector));
  mBrain->OnSpawned();
  EXPECT_EQ(mBrain->mControllerId, 9);
  EXPECT_TRUE(mProfile->mCalls.empty());
  EXPECT_TRUE(mTriggers.All().empty());
}

TEST_F(ZTLocalBrainTest, AchievementsNeedAController)
{
  mBrain->mControllerId = -1;
  EXPECT_EQ(mBrain->UnlockAchievement(7), 0);
  EXPECT_EQ(mProfile->CountOf("UnlockAchievement"), 0);
  mBrain->mControllerId = 1;
  // The result is 0 with or without a controller, so the call recorded by the profile is what
  // tells the two cases apart.
  EXPECT_EQ(mBrain->UnlockAchievement(7), 0);
  ASSERT_EQ(mProfile->CountOf("UnlockAchievement"), 1);
  EXPECT_EQ(mProfile->mCalls[0].mArguments[0], 1);
  EXPECT_EQ(mProfile->mCalls[0].mArguments[1], 7);
}

TEST_F(ZTLocalBrainTest, VelocityGoesToTheMainEntity)
{
  mAvatar->mMainEntity = mEntities[0];
  mEntities[0]->mVelocity = ZCVector3(1.0f, 2.0f, 3.0f);
  // The velocity is added to what the entity already has: 1 + 0.5, 2 - 2 and 3 + 1. These sums are
  // exact in binary floats, which is why plain equality works.
  EXPECT_EQ(mBrain->AddVelocity(ZCVector3(0.5f, -2.0f, 1.0f)), 0);
  EXPECT_EQ(mEntities[0]->mVelocity.mX, 1.5f);
  EXPECT_EQ(mEntities[0]->mVelocity.mY, 0.0f);
  EXPECT_EQ(mEntities[0]->mVelocity.mZ, 4.0f);
}

// The host shows the worst loss of all its links, any other machine its first link's.
TEST_F(ZTLocalBrainTest, NetStatsByRole)
{
  mBrain->UpdateAvatarNetStats();  // no net manager: nothing
  EXPECT_EQ(mAvatar->mLatency, 0.0f);

  ZUNetManager::Create();
  ASSERT_NE(ZUNetManager::sInstance, nullptr);
  ZUNetManager* manager = ZUNetManager::sInstance;
  // With a manager but no connections there is no first link to read, and the figures must stay at
  // zero.
  mBrain->UpdateAvatarNetStats();
  EXPECT_EQ(mAvatar->mLatency, 0.0f);
  EXPECT_EQ(mAvatar->mIncomingPacketLoss, 0.0f);

  NetAddress address;
  // Neither link is the worse one in both directions. The host takes each maximum by itself, 5
  // from the second link and 7 from the first, while the other roles show the first link's 2 and
  // 7. The incoming figure is therefore the one that separates the roles.
  const float kLoss[2][2] = {{2.0f, 7.0f}, {5.0f, 1.0f}};  // incoming, outgoing
  for (const auto& loss : kLoss)
  {
    ZUNetConnection* connection = new ZUNetConnection(address, manager);
    connection->mPacketLossPercent = loss[0];
    connection->mRemotePacketLossPercent = loss[1];
    manager->mConnections.Append(connection);
  }
  // The connection's 0.05 shows up on the avatar as 50, a factor of 1000. That product may round,
  // hence the float comparison below.
  manager->mConnections[0]->mLatency = 0.05f;

  const struct
  {
    int32 mRole;
    float mIncoming, mOutgoing;
  } kCases[] = {{ENPT_Host, 5.0f, 7.0f}, {ENPT_Client, 2.0f, 7.0f}, {ENPT_SinglePlayer, 2.0f, 7.0f}};
  for (const auto& c : kCases)
  {
    mEngine->SetNetPlayType(c.mRole);
    mBrain->UpdateAvatarNetStats();
    EXPECT_FLOAT_EQ(mAvatar->mLatency, 50.0f);
    EXPECT_EQ(mAvatar->mIncomingPacketLoss, c.mIncoming) << c.mRole;
    EXPECT_EQ(mAvatar->mOutgoingPacketLoss, c.mOutgoing) << c.mRole;
  }
  mEngine->SetNetPlayType(ENPT_SinglePlayer);

  // The headset follows the voice input of a human's controller.
  sHasVoiceInput = true;
  mBrain->UpdateAvatarNetStats();
  EXPECT_TRUE(mAvatar->mHasHeadset);
  ZUNetManager::Destroy();
}

TEST_F(ZTLocalBrainTest, ReleaseGivesUpTheCameraViewItOwns)
{
  // Both views live on the stack, so the brain must hold no pointer to them when the test ends:
  // the release clears the first and the last line clears the second.
  ZUCameraView mine;
  ZUCameraView other;
  mine.mBrain = mBrain;
  mBrain->mCameraView = &mine;
  mBrain->ReleaseLocalState();
  EXPECT_EQ(mine.mBrain, nullptr);
  EXPECT_EQ(mBrain->mCameraView, nullptr);

  ZOLocalBrain* someoneElse = ZFCreateObjectOfClass<ZOLocalBrain>(ZUID(), nullptr);
  other.mBrain = someoneElse;
  mBrain->mCameraView = &other;
  // This time the release comes in through the avatar. The view names another brain as its user,
  // so it must be left as it is.
  mAvatar->ReleaseLocalBrainState();
  EXPECT_EQ(other.mBrain, someoneElse);
  mBrain->mCameraView = nullptr;
}

// The HUD on the main window: pushed once, kept on the stack, and removed at the game's end or
// when the brain lets go of this machine.
TEST_F(ZTLocalBrainTest, HUDIsPushedAndRemoved)
{
  ASSERT_EQ(gWindowManager, nullptr);
  new ZUHeadlessWindowManager;
  ZURenderView* view = gWindowManager->mMainWindow;
  ZOUIScreen* hudTemplate =
      static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  // Keeps the template alive through any garbage collection during the test; the last line gives
  // the root up again.
  hudTemplate->SetIsRoot(true);
  // Set on the template so that the 0 found on the pushed screen shows that CreateHUDScreen
  // changed its own copy.
  hudTemplate->mCanPopSelfOffStack = 1;
  mBrain->mHUDScreenTemplate = hudTemplate;
  // The depth is compared with this starting value, so the test does not depend on the stack being
  // empty at first.
  const int32 stackedBefore = view->mUIStack.GetLength();

  mBrain->CreateHUDScreen();
  ZOUIScreen* hud = mBrain->GetHUDScreen();
  ASSERT_NE(hud, nullptr);
  EXPECT_NE(hud, hudTemplate);
  EXPECT_TRUE(ZURenderView::IsFromTemplate(hud, hudTemplate));
  EXPECT_EQ(hud->mCanPopSelfOffStack, 0);
  EXPECT_EQ(view->GetTopScreen(), hud);

  mBrain->OnGameEnded();
  EXPECT_EQ(mBrain->mHUDScreen, nullptr);
  EXPECT_EQ(view->mUIStack.GetLength(), stackedBefore);

  // A second HUD can be made because the game's end cleared mHUDScreen; CreateHUDScreen stops the
  // program if one is still set.
  mBrain->CreateHUDScreen();
  EXPECT_NE(mBrain->mHUDScreen, nullptr);
  mBrain->ReleaseLocalState();
  EXPECT_EQ(mBrain->mHUDScreen, nullptr);
  EXPECT_EQ(view->mUIStack.GetLength(), stackedBefore);

  ZFDeleteWindowManager();
  hudTemplate->SetIsRoot(false);
}

TEST_F(ZTLocalBrainTest, GameEndSavesTheSettingsOfALocalPlayer)
{
  mBrain->mControllerId = 2;
  mBrain->OnGameEnded();
  // The extra parentheses keep the preprocessor from splitting the macro's arguments at the commas
  // inside the type and the braces.
  EXPECT_EQ(mProfile->mMemorySettings->mSaves, (std::vector<std::pair<int32, int32>>{{2, 0}}));
}

TEST_F(ZTLocalBrainTest, VolumesTravelThroughTheControllersSettings)
{
  mBrain->mControllerId = 1;
  mBrain->mSFXVolumeScaler = 0.9f;
  mBrain->mSPMusicVolumeScaler = 0.8f;
  mBrain->mMPMusicVolumeScaler = 0.7f;
  // Without the settings the scalers stay as they are.
  mBrain->LoadVolumeSettings();
  EXPECT_EQ(mBrain->mSFXVolumeScaler, 0.9f);

  ZUPlatformProfileSettingsManager* settings = mProfile->GetSettingsManager();
  // Registering supplies the default of 1.0. The single-player music volume is never set for
  // controller 1, so loading replaces the brain's 0.8 with that default, while the other two take
  // their stored values.
  settings->RegisterFloat(kSettingSFXVolume, u"SFXVolume", 1.0f, 0);
  settings->RegisterFloat(kSettingSPMusicVolume, u"SPMusicVolume", 1.0f, 0);
  settings->RegisterFloat(kSettingMPMusicVolume, u"MPMusicVolume", 1.0f, 0);
  settings->GetMap(1).SetFloat(kSettingSFXVolume, 0.25f);
  settings->GetMap(1).SetFloat(kSettingMPMusicVolume, 0.5f);
  mBrain->LoadVolumeSettings();
  EXPECT_EQ(mBrain->mSFXVolumeScaler, 0.25f);
  EXPECT_EQ(mBrain->mSPMusicVolumeScaler, 1.0f);
  EXPECT_EQ(mBrain->mMPMusicVolumeScaler, 0.5f);

  // Now the other direction: the brain's value must arrive in the map of controller 1.
  mBrain->mSPMusicVolumeScaler = 0.125f;
  mBrain->ApplyVolumeSettings();
  float value = 0.0f;
  EXPECT_TRUE(settings->GetMap(1).GetFloat(kSettingSPMusicVolume, value));
  EXPECT_EQ(value, 0.125f);
  // Other controllers keep their own values.
  EXPECT_TRUE(settings->GetMap(0).GetFloat(kSettingSPMusicVolume, value));
  EXPECT_EQ(value, 1.0f);
}

using ZTLocalBrainDeathTest = ZTLocalBrainTest;

TEST_F(ZTLocalBrainDeathTest, FatalChecks)
{
  // In this style each death check starts the test program anew and runs the test up to that
  // statement. Nulling mSettingsManager inside the braces thus happens in the child process, and
  // the parent keeps its manager.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Volumes need the profile's settings manager: a profile without one stops the program.
  EXPECT_DEATH(
      {
        gProfileManager->mSettingsManager = nullptr;
        mBrain->LoadVolumeSettings();
      },
      ZTEscapeRegex("mSettingsManager"));
  EXPECT_DEATH(
      {
        gProfileManager->mSettingsManager = nullptr;
        mBrain->ApplyVolumeSettings();
      },
      ZTEscapeRegex("mSettingsManager"));
  // A second HUD is a fault.
  mBrain->mHUDScreen = reinterpret_cast<ZOUIScreen*>(mBrain);
  // The pointer set above is no real screen, just a value that is not null, so the check has to
  // stop the program before anything reads through it.
  EXPECT_DEATH(mBrain->CreateHUDScreen(), ZTEscapeRegex("!mHUDScreen"));
  mBrain->mHUDScreen = nullptr;
  // Without a template there is nothing to push.
  mBrain->CreateHUDScreen();
  EXPECT_EQ(mBrain->mHUDScreen, nullptr);
}
}  // namespace
