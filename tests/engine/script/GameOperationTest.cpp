// The game-state, presentation and input operations: pause and scoreboard only while a game
// runs, the game's duration from the option tables (replicated from the host only), volumes put
// aside and given back, camera rendering, the mouse-driven rotator on the headless window's
// cursor, the deprecated operation's boxes, the level-time trigger the game logic fires, and
// the classes' bound names, display names and colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/AudioDriver.h"
#include "engine/net/NetManager.h"
#include "engine/script/StrudelEntityOperations.h"
#include "engine/script/StrudelGameOperations.h"
#include "engine/script/StrudelMathOperations.h"
#include "engine/world/GameConfiguration.h"
#include "foundation/core/FoundationInit.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/script/StrudelOpsFixture.h"
#include "windows/window/HeadlessWindowManager.h"

// A game logic counting its scoreboard toggles.
#define ZTOPSSCORELOGIC_MEMBERS(X)
class ZTOpsScoreLogic : public ZOGameLogic
{
public:
  void ToggleScoreBoard() override { ++sToggles; }
  // The count is static, so it outlives any one logic object; a test that reads it has to set it
  // to zero first.
  static inline int32 sToggles = 0;
  ZREFL_REFLECTED_CLASS(ZTOpsScoreLogic)
};
ZREFL_DEFINE_CLASS(ZTOpsScoreLogic, ZTOPSSCORELOGIC_MEMBERS)

namespace
{
// Adds to the base fixture what these operations reach through globals: a recorder in the camera
// hook, and a teardown that resets the net role, the pause flag and the window manager.
class GameOperationTest : public ZTStrudelOpsTest
{
protected:
  void SetUp() override
  {
    ZTStrudelOpsTest::SetUp();
    static ZOClass* sBound = nullptr;
    // sBound remembers the root class object that the last registration was made against.
    // ZTOpsScoreLogic is therefore registered in the first test and again only if ZOObject::sClass
    // has changed since, not once per test.
    if (sBound != ZOObject::sClass)
    {
      sBound = ZOObject::sClass;
      ZFRegisterCodeClass<ZTOpsScoreLogic>(u"ZTOpsScoreLogic", ZOGameLogic::sClass);
    }
    sCameraFlags.clear();
    // The lambda captures nothing and reaches its record through the static sCameraFlags. The
    // record is cleared just above, so flags from an earlier test cannot count in this one.
    gGameOperationHooks.mSetCameraRenderingWhenFinishedLoading = [](int32 inFlag) { sCameraFlags.push_back(inFlag); };
  }
  void TearDown() override
  {
    // The whole hook table is put back, not only the entry that SetUp replaced, so a test may swap
    // other hooks as well.
    gGameOperationHooks = kDefaultGameOperationHooks;
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    mEngine->mIsPaused = 0;
    // Tests that need a window create the manager and leave its deletion to this line. Deleting a
    // null pointer does nothing, so tests without a window can pass through here too.
    delete gWindowManager;
    ZTStrudelOpsTest::TearDown();
  }
  static inline std::vector<int32> sCameraFlags;
};

TEST_F(GameOperationTest, PauseAndScoreboardOnlyWhileTheGameRuns)
{
  ZOGameLogic* logic = MakeGameLogic(ZTOpsScoreLogic::sClass);
  ASSERT_NE(logic, nullptr);
  ZTOpsScoreLogic::sToggles = 0;
  // Stages 0 and 2 must swallow both operations. Stage 1 comes last, and its single accepted pair
  // is what leaves the pause flag at 1 and the toggle count at 1.
  const int32 stages[] = {0, 2, 1};
  for (int32 stage : stages)
  {
    logic->mGameStage = stage;
    Fire(Op<ZOSOTogglePause>());
    Fire(Op<ZOSOToggleScoreBoard>());
  }
  EXPECT_EQ(mEngine->mIsPaused, 1);
  EXPECT_EQ(ZTOpsScoreLogic::sToggles, 1);
}

TEST_F(GameOperationTest, DurationsComeFromTheOptionTables)
{
  // Both tables are emptied before filling so that the indices are known: valid durations 0 and 1
  // are 300 and 600, and the assault table has the single entry 120 at index 0.
  mGameLogic->mValidGameDurations.Clear();
  mGameLogic->mAssaultStartTimes.Clear();
  mGameLogic->mValidGameDurations.Append(300.0f);
  mGameLogic->mValidGameDurations.Append(600.0f);
  mGameLogic->mAssaultStartTimes.Append(120.0f);
  mUniverse->mGameOptions.Clear();
  // Nineteen entries make 18 the last valid index, which is the highest one the cases write.
  for (int32 i = 0; i < 19; ++i)
    mUniverse->mGameOptions.Append(ZUGameOptionSetting());
  ZOGameConfiguration* next = static_cast<ZOGameConfiguration*>(
      ZFCreateObject(ZOGameConfiguration::sClass, ZUID(u"NextGame", 2), nullptr, nullptr, nullptr, 0));
  // Marked as a root so that a garbage collection keeps it, then added to the fixture's list of
  // rooted objects.
  next->SetIsRoot(true);
  mRootedOps.push_back(next);
  mEngine->mNextGame = next;
  struct Case
  {
    int32 mode, entry0, entry18;
    float written;  // -1: nothing written
  };
  // Mode 2 looks up the assault table with option 18; modes 0 and 1 look up the valid durations
  // with option 0. So {0, 1, 5} takes index 1 and gives 600, and {2, 1, 0} takes index 0 and gives
  // 120. The other three point outside their table: index 1 of one entry, then 2 and -1 of two
  // entries, and the output stays as it was.
  const Case cases[] = {{0, 1, 5, 600.0f}, {2, 1, 0, 120.0f}, {2, 0, 1, -1.0f}, {1, 2, 0, -1.0f}, {1, -1, 0, -1.0f}};
  ZTestLogCapture log;
  for (const Case& c : cases)
  {
    next->mMultiplayerMode = c.mode;
    mUniverse->mGameOptions[0].mIndex = c.entry0;
    mUniverse->mGameOptions[18].mIndex = c.entry18;
    ZOSOGetGameDurationFromOptions* op = Op<ZOSOGetGameDurationFromOptions>();
    // The output starts at -1, which neither table contains, so an operation that writes nothing
    // can be told from one that does.
    ZOSVFloat* out = Float(op, u"GameDuration", -1.0f);
    Fire(op);
    EXPECT_EQ(FloatOf(out), c.written) << c.mode << " " << c.entry0 << " " << c.entry18;
  }
  // A failed lookup also has to leave a log line with the index it tried; this one belongs to the
  // case whose option 0 is 2.
  EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(), u"GetGameDurationFromOptions: no duration at index 2"),
            log.Lines().end());
  // Cleared so that the engine is not left pointing at a configuration made for this test.
  mEngine->mNextGame = nullptr;
}

TEST_F(GameOperationTest, DurationChangesReplicateFromTheHostOnly)
{
  struct Case
  {
    int32 role;
    size_t replications;
  };
  // The host sends one replication for each of the two operations, hence 2. A client and a single
  // player still change their own duration, but send nothing.
  const Case cases[] = {{ENPT_Host, 2}, {ENPT_Client, 0}, {ENPT_SinglePlayer, 0}};
  for (const Case& c : cases)
  {
    mEngine->mNetPlayType = c.role;
    mReplications.Clear();
    // The start value of 10 must disappear: setting gives 200 and increasing gives 230. If the set
    // operation added instead of replacing, the result would be 240.
    mGameLogic->mGameDuration = 10.0f;
    ZOSOSetGameDuration* set = Op<ZOSOSetGameDuration>();
    Float(set, u"GameDuration", 200.0f);
    ZOSOIncreaseGameDuration* increase = Op<ZOSOIncreaseGameDuration>();
    Float(increase, u"TimeToIncrease", 30.0f);
    Fire(set);
    Fire(increase);
    EXPECT_EQ(mGameLogic->mGameDuration, 230.0f) << c.role;
    ASSERT_EQ(mReplications.All().size(), c.replications) << c.role;
    for (const ZTReplication& r : mReplications.All())
      EXPECT_EQ(r, (ZTReplication{mGameLogic, u"mGameDuration", true}));
  }
  // The two values differ because both operations write to a pin of the same name, TimeToIncrease.
  // Only distinct numbers show that each one reads its own field.
  mGameLogic->mGameDurationIncreaseValue = 15.0f;
  mGameLogic->mSuddenDeathIncreaseValue = 5.0f;
  ZOSOGetGameDurationIncreaseIntervalTime* interval = Op<ZOSOGetGameDurationIncreaseIntervalTime>();
  ZOSVFloat* a = Float(interval, u"TimeToIncrease", 0.0f);
  ZOSOGetSuddenDeathIncreaseIntervalTime* sudden = Op<ZOSOGetSuddenDeathIncreaseIntervalTime>();
  ZOSVFloat* b = Float(sudden, u"TimeToIncrease", 0.0f);
  Fire(interval);
  Fire(sudden);
  EXPECT_EQ(FloatOf(a), 15.0f);
  EXPECT_EQ(FloatOf(b), 5.0f);

  // Without a game logic nothing changes.
  ZFSetGameLogic(nullptr);
  ZOSOSetGameDuration* set = Op<ZOSOSetGameDuration>();
  Float(set, u"GameDuration", 1.0f);
  Fire(set);
  // ZFSetGameLogic cleared only the global; the fixture's own pointer still reaches the object.
  // Its duration is the 230 left by the last case of the loop, not the 1 just asked for.
  EXPECT_EQ(mGameLogic->mGameDuration, 230.0f);
}

TEST_F(GameOperationTest, VolumesAreCachedAndGivenBack)
{
  ZOAvatar* player = AddLocalPlayer(0);
  // The volume scalers belong to the local brain object, which is reached from the avatar through
  // the owner of its brain interface.
  ZOLocalBrain* brain = static_cast<ZOLocalBrain*>(player->mBrain->GetInterfaceOwner());
  // Without a driver neither operation does anything.
  Fire(Op<ZOSOCacheSFXAndMusicVolumes>());
  ZUAudioDriver driver;
  gAudioDriver = &driver;
  // Three different values, so that a mix-up between effects, single-player music and multiplayer
  // music would show in the checks.
  brain->mSFXVolumeScaler = 0.25f;
  brain->mSPMusicVolumeScaler = 0.5f;
  brain->mMPMusicVolumeScaler = 0.75f;
  Fire(Op<ZOSOCacheSFXAndMusicVolumes>());
  EXPECT_EQ(driver.mCachedSFXVolume, 0.25f);
  EXPECT_EQ(driver.mCachedMPMusicVolume, 0.75f);
  // With all three set to zero, the values checked after the next operation can only have come
  // from the driver's cached copies.
  brain->mSFXVolumeScaler = brain->mSPMusicVolumeScaler = brain->mMPMusicVolumeScaler = 0.0f;
  Fire(Op<ZOSOResetoreSFxAndMusicVolumes>());
  EXPECT_EQ(brain->mSFXVolumeScaler, 0.25f);
  EXPECT_EQ(brain->mSPMusicVolumeScaler, 0.5f);
  EXPECT_EQ(brain->mMPMusicVolumeScaler, 0.75f);
  // The driver is a local of this test, so the global must stop pointing at it before the function
  // returns.
  gAudioDriver = nullptr;
}

TEST_F(GameOperationTest, CameraRenderingFollowsTheFlagOnlyWithAMainWindow)
{
  ZOSOShouldRenderCameras* op = Op<ZOSOShouldRenderCameras>();
  // There is no window manager yet, so this firing must end before it reaches the hook.
  Fire(op);
  EXPECT_TRUE(sCameraFlags.empty());
  // The result is not kept because the constructor installs the object as gWindowManager, which
  // the next line already uses. TearDown deletes it.
  new ZUHeadlessWindowManager;
  ASSERT_NE(gWindowManager->mMainWindow, nullptr);
  op->mShouldRender = 0;
  Fire(op);
  EXPECT_EQ(gWindowManager->mMainWindow->mShouldRenderCameraViews, 0);
  op->mShouldRender = 1;
  Fire(op);
  EXPECT_EQ(gWindowManager->mMainWindow->mShouldRenderCameraViews, 1);
  // Exactly two entries, in firing order: the first firing, made without a window, has added
  // nothing.
  EXPECT_EQ(sCameraFlags, (std::vector<int32>{0, 1}));
}

// The rotator turns its entity by the cursor movement the mouse events reported.
TEST_F(GameOperationTest, TheRotatorTurnsByCursorMovement)
{
  new ZUHeadlessWindowManager;
  ZUPlatformWindow* window = gWindowManager->mMainWindow;
  ZEEntity* model = mEntities[0];
  struct Case
  {
    int32 axisX, axisY;
    float scalerX, scalerY;
    float moveX, moveY;
    ZCEulerRot change;
  };
  // Axis 1 turns yaw, 2 pitch, 3 roll and 0 nothing; each change is movement times scaler. A move
  // of 3 with scaler 10 gives yaw 30, and 4 with -2 gives pitch -8. Fractions are dropped towards
  // zero: 0.5 turns nothing, and a roll of -1.5 becomes -1, not -2.
  const Case cases[] = {
      {1, 2, 10.0f, 1.0f, 3.0f, 0.0f, ZCEulerRot(0, 30, 0)},
      {1, 2, 10.0f, -2.0f, 0.0f, 4.0f, ZCEulerRot(-8, 0, 0)},
      {3, 1, 1.0f, 1.0f, 0.5f, 0.0f, ZCEulerRot(0, 0, 0)},
      {3, 1, -1.5f, 2.0f, 1.0f, 1.0f, ZCEulerRot(0, 2, -1)},
      {0, 0, 10.0f, 10.0f, 5.0f, 5.0f, ZCEulerRot(0, 0, 0)},
  };
  for (const Case& c : cases)
  {
    ZOSOMouseTrackingRotator* op = Op<ZOSOMouseTrackingRotator>();
    op->mCanHandleInput = 1;
    op->mMouseX = c.axisX;
    op->mMouseY = c.axisY;
    op->mMouseSpeedScalerX = c.scalerX;
    op->mMouseSpeedScalerY = c.scalerY;
    Object(op, u"EntityToRotate", model);
    // The cursor is placed before input 0 because the movement is measured from where it stands
    // when the rotator starts.
    window->SetMousePosition(100, 100);
    op->FireInput(&mEnv, 0);
    // A second start while the rotator is running must not add a second sustained instance, which
    // the length of 1 below checks.
    op->FireInput(&mEnv, 0);
    ASSERT_EQ(mEnv.mSustainedStrudelOperationInstances.GetLength(), 1);
    // The position is written directly as a float vector, which lets the third case move by half a
    // unit.
    static_cast<ZUHeadlessWindow*>(window)->mMousePosition = ZCVector2(100.0f + c.moveX, 100.0f + c.moveY);
    EXPECT_FALSE(mEnv.DispatchInputEventEnd(0, 7, 0, 0.0f)) << "only mouse movement is consumed";
    EXPECT_TRUE(mEnv.DispatchInputEventEnd(0, 2000, 0, 0.0f));
    // Read after the events and before the tick, so the differences below are what the tick alone
    // adds. Differences are needed because every case turns the same model and its rotation
    // carries over.
    const ZCEulerRot before = model->mRotation;
    mEnv.TickSustainedOperations();
    EXPECT_EQ(model->mRotation.mPitch - before.mPitch, c.change.mPitch);
    EXPECT_EQ(model->mRotation.mYaw - before.mYaw, c.change.mYaw);
    EXPECT_EQ(model->mRotation.mRoll - before.mRoll, c.change.mRoll);
    // Still running; input 1 stops it and still chooses output 0.
    EXPECT_EQ(mEnv.mSustainedStrudelOperationInstances.GetLength(), 1);
    ZUArray<int32> outputs;
    op->DoTheStrudel(&mEnv, 1, &outputs);
    EXPECT_EQ(outputs.GetLength(), 1);
    // The instance has to be gone before the next case, which again expects exactly one after
    // starting its own rotator.
    EXPECT_EQ(mEnv.mSustainedStrudelOperationInstances.GetLength(), 0);
  }
}

// A menu's viewer turns its model while the game socket is open (a host in its lobby): only the
// editor broadcasts the turn, so the game goes on.
TEST_F(GameOperationTest, TheRotatorTurnsWithTheGameSocketOpen)
{
  new ZUHeadlessWindowManager;
  ZOSOMouseTrackingRotator* op = Op<ZOSOMouseTrackingRotator>();
  op->mCanHandleInput = 1;
  op->mMouseX = 1;
  op->mMouseSpeedScalerX = 1.0f;
  Object(op, u"EntityToRotate", mEntities[0]);
  // The body runs in a child process, so the environment variable, the net manager and its bound
  // flag do not reach the other tests. The child reports through its exit code: 0 if a cursor move
  // of 7 with scaler 1 turned the yaw by exactly 7, otherwise 1.
  EXPECT_EXIT(
      {
        ZFSetFatalErrorHook(nullptr);
        setenv("ZARNITH_NET_LOOPBACK_ONLY", "1", 1);
        ZUNetManager::Create();
        ZUNetManager::sInstance->mIsBound = 1;
        gWindowManager->mMainWindow->SetMousePosition(0, 0);
        op->FireInput(&mEnv, 0);
        gWindowManager->mMainWindow->SetMousePosition(7, 0);
        mEnv.DispatchInputEventEnd(0, 2000, 0, 0.0f);
        const int32 yaw = mEntities[0]->mRotation.mYaw;
        mEnv.TickSustainedOperations();
        std::exit(mEntities[0]->mRotation.mYaw - yaw == 7 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(GameOperationTest, TheRotatorLogsItsCreationAndInputs)
{
  new ZUHeadlessWindowManager;
  ZOSOMouseTrackingRotator* op = Op<ZOSOMouseTrackingRotator>();
  ZTestLogCapture log;
  op->FireInput(&mEnv, 0);
  op->FireInput(&mEnv, 1);
  // Input 0 logs two lines, the call and then the instance it made, while input 1 logs only the
  // call. This is an assertion because the lines are indexed below.
  ASSERT_EQ(log.Lines().size(), 3u);
  // The addresses differ from run to run, so only the beginning is compared: rfind with position 0
  // can match nowhere but at the start of the line.
  EXPECT_EQ(log.Lines()[0].rfind(u"DoTheStrudel InputIndex: 0, Address: 0x", 0), 0u);
  EXPECT_EQ(log.Lines()[1].rfind(u"toRet: 0x", 0), 0u);
  EXPECT_EQ(log.Lines()[2].rfind(u"DoTheStrudel InputIndex: 1, Address: 0x", 0), 0u);
}

TEST_F(GameOperationTest, TheDeprecatedToggleEffectTellsTheDesigner)
{
  ZOSOToggleEffect* op = Op<ZOSOToggleEffect>();
  Fire(op);
  // PostLoad runs once without and once with the template flag, yet only one box about the map is
  // expected, so the flag decides whether the designer is told.
  op->PostLoad();
  op->SetFlags(EOF_IsTemplate);
  op->PostLoad();
  EXPECT_EQ(sBoxes, (std::vector<std::u16string>{
                        u"ToggleEffect has been deprecated, so triggering it no longer does anythting.  Please get rid "
                        u"of it and replace with ToggleEntity.",
                        u"This map contains a ToggleEffect strudel op.  That's deprecated, so please get rid of it and "
                        u"replace with ToggleEntity."}));
  op->ClearFlags(EOF_IsTemplate);
}

TEST_F(GameOperationTest, TheGameLogicFiresLevelTimeTriggersOnce)
{
  ZOSTLevelTimeReachesValue* trigger = Op<ZOSTLevelTimeReachesValue>();
  trigger->mTimeToTrigger = 60;
  trigger->mIsTriggerable = 1;
  // Counted firings: mPrevTriggers keeps counting while mHasTriggered is set.
  trigger->mHasTriggered = 1;
  mGameLogic->mLevelTimesToTrigger.Clear();
  mGameLogic->mLevelTimesToTrigger.Append(trigger);
  mGameLogic->mNextTimeIndexToTrigger = 0;
  // With a duration of 100 and frames of 20, the four ticks leave 80, 60, 40 and 20 remaining. The
  // last is below 60 as well, but must not fire the trigger again.
  mGameLogic->mGameDuration = 100.0f;
  mGameLogic->mGameTime = 0.0f;
  mGameLogic->mIsTimeRunning = 1;
  const float savedDelta = gFrameDeltaTime;
  gFrameDeltaTime = 20.0f;
  std::vector<size_t> fired;
  for (int32 i = 0; i < 4; ++i)
  {
    mGameLogic->Tick();
    // The running total is recorded after each tick, so the expected list shows in which tick the
    // firing came, not only that it came.
    fired.push_back(static_cast<size_t>(trigger->mPrevTriggers));
  }
  gFrameDeltaTime = savedDelta;
  mGameLogic->mIsTimeRunning = 0;
  mGameLogic->mLevelTimesToTrigger.Clear();
  // 80 and 60 remaining are not below 60; 40 is, once.
  EXPECT_EQ(fired, (std::vector<size_t>{0, 0, 1, 1}));
}

TEST_F(GameOperationTest, ClassesBindWithTheirNamesAndColours)
{
  struct Case
  {
    const char16_t* path;
    const char16_t* name;
  };
  // Display names need not follow the class name, as the getters and the nullify operation show.
  // ResetoreSFxAndMusicVolumes is expected letter for letter, in the path as well as in the name.
  const Case cases[] = {
      {u"Engine.ZOSOIntMath", u"IntMath"},
      {u"Engine.ZOSOObjectVarNullify", u"Nullify Object Var"},
      {u"Engine.ZOSOGetObjectMemberFloat", u"Get Object's Float Member"},
      {u"Engine.ZOSOGetObjectMemberInt", u"Get Object's Int Member"},
      {u"Engine.ZOSOGetObjectMemberVector3", u"Get Object's Vector3 Member"},
      {u"Engine.ZOSOEntityDistanceBetweenSphereBounds", u"Get Distance Between Entity Bounding Spheres"},
      {u"Engine.ZOSOSetCollision", u"SetCollision"},
      {u"Engine.ZOSOMouseTrackingRotator", u"MouseTrackingRotator"},
      {u"Engine.ZOSOChangeID", u"ChangeID"},
      {u"Engine.ZOSTLevelTimeReachesValue", u"LevelTimeReachesValue"},
      {u"Engine.ZOSTRemotePlayerJoined", u"RemotePlayerJoined"},
      {u"Engine.ZOSTSignInOccurred", u"SignInOccurred"},
      {u"Engine.ZOSTContentCacheCompleted", u"ContentCacheCompleted"},
      {u"Engine.ZOSOResetoreSFxAndMusicVolumes", u"ResetoreSFxAndMusicVolumes"},
  };
  for (const Case& c : cases)
  {
    ZOClass* type = ZFFindClass(c.path);
    ASSERT_NE(type, nullptr) << ZTestNarrow(c.path);
    ZOStrudelPiece* node =
        static_cast<ZOStrudelPiece*>(ZFCreateObject(type, ZUID(u"Node", 2), nullptr, nullptr, nullptr, 0));
    ZUString name;
    node->GetDisplayName(name);
    EXPECT_EQ(name, ZUString(c.name)) << ZTestNarrow(c.path);
    ZCByteColor colour{};
    node->GetNodeColor(colour);
    // The channels are widened to int32 so that a mismatch is printed as numbers.
    EXPECT_EQ((std::vector<int32>{colour.mR, colour.mG, colour.mB, colour.mA}), (std::vector<int32>{200, 200, 200, 255}));
  }
  // ChangeID keeps the default body and is not handed to its targets.
  ZOSOChangeID* change = Op<ZOSOChangeID>();
  EXPECT_FALSE(change->ShouldSendToTargets());
  EXPECT_TRUE(Fire(change).empty());
}
}  // namespace
