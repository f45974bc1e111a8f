// The engine object's own behaviour: the settings Init takes from the command line and the
// configuration (and which of the two wins), pausing, and the background music's cross-fade on
// a recording audio driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioDriver.h"
#include "engine/audio/Sounds.h"
#include "engine/core/Zarnith.h"
#include "engine/world/GameLogic.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tests/engine/audio/RecordingAudioDriver.h"
#include "tests/engine/platform/TestProfileManager.h"

namespace
{
// Runs one engine object through Init, pausing, network role, sign-out and background music, and
// checks the members and globals each call leaves behind. The fixture makes the engine afresh for
// a test and clears the configuration cache, the command line and the fixed frame step both before
// and after it. Many tests walk a table of cases on that one engine, so they reset what the call
// writes before each row. Tests that swap other globals, such as the localization file, the
// message box responder or the profile manager, put them back at their own end. The music fixture
// adds a recording driver and two rooted sounds, and moves the cross-fade on by calling the update
// once for each simulated frame.
class EngineObjectTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    gIniCache.mFiles.Clear();
    gCommandLine = ZUString();
    gFixedFrameTime = 0.0f;
    mEngine = CreateEngineObject();
    ASSERT_TRUE(mEngine);
  }
  void TearDown() override
  {
    // TearDown also runs when the assertion in SetUp has failed, and then there is no engine to
    // release.
    if (mEngine)
      mEngine->SetIsRoot(false);
    gIniCache.mFiles.Clear();
    gCommandLine = ZUString();
    gFixedFrameTime = 0.0f;
    // The pause test installs hooks that read this file's sPause. Resetting them here covers a
    // test that ends early on a failed assertion, and gives the next test the default hooks.
    gGameLogicPauseHooks = kDefaultGameLogicPauseHooks;
    ZTEngineTypesTest::TearDown();
  }

  void Configure(const char16_t* inText) { gIniCache.LoadText(ZUString(u"Config"), ZUString(inText)); }

  ZOZarnith* mEngine = nullptr;
};

TEST_F(EngineObjectTest, InitTakesRenderSwitchesFromConfigurationAndCommandLine)
{
  struct Case
  {
    const char16_t* line;
    const char16_t* config;
    int32 postProcessing, distortion, singlePass, shadows;
  };
  // The columns after the configuration text are the values expected after Init. In the first row
  // both words are given and the configuration sets both switches to 1, and the result is 1, 1. In
  // the fourth row "noshadows" meets UseShadows = 1 and the result is 0, so precedence differs
  // from switch to switch.
  const Case cases[] = {
      // [Display] replaces what the words set.
      {u"nopostprocess nodistortionpass", u"[Display]\r\nUsePostProcessing = 1\r\nUseDistortionPass = 1\r\n",
       1, 1, 0, 0},
      {u"pix", u"[Display]\r\nUsePostProcessing = 1\r\nUseDistortionPass = 1\r\n", 1, 1, 0, 0},
      {u"", u"[Display]\r\nUseSinglePassLighting = 1\r\nUseShadows = 1\r\n", 0, 0, 1, 1},
      // "noshadows" wins over the configuration.
      {u"noshadows", u"[Display]\r\nUseShadows = 1\r\n", 0, 0, 0, 0},
      // Read as a float: any non-zero value turns shadows on.
      {u"", u"[Display]\r\nUseShadows = 0.5\r\n", 0, 0, 0, 1},
      {u"", u"", 0, 0, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(ZTestNarrow(std::u16string(c.line) + u" | " + c.config));
    // Without this, a key set by one row would still be found by the next row that leaves it out.
    gIniCache.mFiles.Clear();
    Configure(c.config);
    gCommandLine = ZUString(c.line);
    // All four switches start at 1, so an expected 0 shows that Init wrote the member. The last
    // row, with no words and no configuration, expects four zeros: a missing key turns a switch
    // off and does not keep the old value.
    mEngine->mUsePostProcessing = 1;
    mEngine->mUseDistortionPass = 1;
    mEngine->mUseSinglePassLighting = 1;
    mEngine->mUseShadows = 1;
    // Init appends its colours to whatever the array holds, so calling it once per row would
    // otherwise grow the array by four each time.
    mEngine->mSelectionColors.Clear();
    mEngine->Init();
    EXPECT_EQ(mEngine->mUsePostProcessing, c.postProcessing);
    EXPECT_EQ(mEngine->mUseDistortionPass, c.distortion);
    EXPECT_EQ(mEngine->mUseSinglePassLighting, c.singlePass);
    EXPECT_EQ(mEngine->mUseShadows, c.shadows);
  }
}

TEST_F(EngineObjectTest, InitReadsAudioNetAndInputSettings)
{
  Configure(
      u"[Audio]\r\nMaxFalloffDistance = 80.5\r\nMinFalloffDistance = 2\r\nStandardEarsHeight = 1.5\r\n"
      u"UniverseMapEarsHeight = 30\r\n[Net]\r\nShowDebugText = 1\r\nSimulateInternetConditions = 2\r\n"
      u"[Input]\r\nHandleDebugInputActions = 1\r\nEnableCommander = 1\r\n");
  mEngine->Init();
  EXPECT_FLOAT_EQ(mEngine->mDefaultSoundMaxFalloffDistance, 80.5f);
  EXPECT_FLOAT_EQ(mEngine->mDefaultSoundMinFalloffDistance, 2.0f);
  EXPECT_FLOAT_EQ(mEngine->mStandardEarsHeight, 1.5f);
  EXPECT_FLOAT_EQ(mEngine->mUniverseMapEarsHeight, 30.0f);
  EXPECT_EQ(mEngine->mShouldShowNetDebugText, 1);
  // The configuration says 2 and the member holds 1: the setting is kept as a flag, not as the
  // number given.
  EXPECT_EQ(mEngine->mShouldSimulateInternetConditions, 1);
  EXPECT_EQ(mEngine->mHandleDebugInputActions, 1);
  EXPECT_EQ(mEngine->mEnableCommander, 1);
  // Without a device there are no depth textures and no render targets.
  EXPECT_EQ(mEngine->mUseDepthTextureShadowMap, 0);
  EXPECT_EQ(mEngine->mRenderTargets.GetLength(), 0);
  EXPECT_TRUE(mEngine->mNextGame);
  EXPECT_FALSE(mEngine->mDefaultTerrainMesh);
}

TEST_F(EngineObjectTest, InitAppendsTheSelectionColours)
{
  mEngine->Init();
  // The first colour has a red of 3, above the usual ceiling of 1, so the channels must be stored
  // unclamped. All the values here are exact in binary floating point, which is why plain equality
  // is enough below.
  const ZCFloatColor expected[] = {{3, 1, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0.5f, 0, 0.5f, 1}};
  // A fatal check, because the loop below would read past the end of a shorter array.
  ASSERT_EQ(mEngine->mSelectionColors.GetLength(), 4);
  for (int32 i = 0; i < 4; ++i)
  {
    EXPECT_EQ(mEngine->mSelectionColors[i].mR, expected[i].mR) << i;
    EXPECT_EQ(mEngine->mSelectionColors[i].mG, expected[i].mG) << i;
    EXPECT_EQ(mEngine->mSelectionColors[i].mB, expected[i].mB) << i;
    EXPECT_EQ(mEngine->mSelectionColors[i].mA, expected[i].mA) << i;
  }
}

// Two words have effects outside the engine object. "pix" makes Init append " dumpshaders " to the
// global command line, blanks on both sides included, and "dumpmovie" sets the fixed frame step to
// 0.0166 seconds while leaving the line as it was. The third row has both words and gets both
// effects.
TEST_F(EngineObjectTest, CommandLineWordsChangeTheLineAndTheFrameStep)
{
  struct Case
  {
    const char16_t* line;
    const char16_t* lineAfter;
    float fixedStep;
  };
  const Case cases[] = {
      {u"pix", u"pix dumpshaders ", 0.0f},
      {u"dumpmovie", u"dumpmovie", 0.0166f},
      {u"x dumpmovie pix", u"x dumpmovie pix dumpshaders ", 0.0166f},
      {u"", u"", 0.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(ZTestNarrow(c.line));
    gCommandLine = ZUString(c.line);
    // Init leaves the step alone when "dumpmovie" is absent, so the 0.0166 from the row before
    // would otherwise show up in the last row.
    gFixedFrameTime = 0.0f;
    mEngine->mShaderTable = nullptr;  // the lookup finds or makes the table
    mEngine->Init();
    EXPECT_EQ(std::u16string(gCommandLine.GetCString()), std::u16string(c.lineAfter));
    EXPECT_FLOAT_EQ(gFixedFrameTime, c.fixedStep);
    ASSERT_TRUE(mEngine->mShaderTable);
    EXPECT_TRUE(mEngine->mShaderTable->mIsValid);
    EXPECT_EQ(mEngine->mShaderTable->GetFullPath(), ZUString(u"PCD3DShaderTable.ShaderTable"));
  }
}

TEST_F(EngineObjectTest, ToolRunsStopBeforeTheNextGame)
{
  for (const char16_t* line : {u"compile", u"cacheshaderusage", u"buildshaders"})
  {
    SCOPED_TRACE(ZTestNarrow(line));
    gCommandLine = ZUString(line);
    // Cleared on each pass, so a next game left from earlier cannot be mistaken for one made by
    // this Init. With any of the three words Init must leave the pointer null.
    mEngine->mNextGame = nullptr;
    mEngine->Init();
    EXPECT_FALSE(mEngine->mNextGame);
  }
}

// The first word of the query must be PHYS, in any letter case and after optional blanks. "  Phys"
// matches with nothing behind it, while "PHYSICS x" only begins with the same letters and is
// refused. A match returns 1 and writes 0 to the value; a refusal returns 0 and must not touch it.
TEST_F(EngineObjectTest, QueryViewSettingAnswersPhysicsQueriesWithoutARuntime)
{
  struct Case
  {
    const char16_t* query;
    int32 result, value;
  };
  // 7 marks a value left alone.
  const Case cases[] = {{u"PHYS gravity", 1, 0}, {u"phys x", 1, 0},    {u"  Phys", 1, 0},
                        {u"PHYSICS x", 0, 7},    {u"WIREFRAME", 0, 7}, {u"", 0, 7}};
  for (const Case& c : cases)
  {
    int32 value = 7;
    EXPECT_EQ(mEngine->QueryViewSetting(c.query, value), c.result) << ZTestNarrow(c.query);
    EXPECT_EQ(value, c.value) << ZTestNarrow(c.query);
  }
}

// At file scope because the responder is a plain function and has no fixture to write to. Tests
// clear it before each row.
std::vector<std::u16string> sBoxTexts;
// Stands in for the message box and answers yes at once, so no test waits for a user. A caption
// adds a mark to the recorded text, so an expected text without the mark also proves that the box
// had no caption.
int RecordBox(const ZChar* inText, const ZChar* inCaption, uint32)
{
  sBoxTexts.push_back(std::u16string(inText) + (inCaption ? u"|caption" : u""));
  return EMBA_Yes;
}

TEST_F(EngineObjectTest, SetErrorMessageKeepsTheTextAndShowsTheBoxText)
{
  const ZUString oldFile = gIniCache.mLocalizationFile;
  const ZUString oldSection = gIniCache.mLocalizationSection;
  gIniCache.LoadText(ZUString(u"Loc"), ZUString(u"[Text]\r\nSignedOut = You signed out\r\n"));
  gIniCache.mLocalizationFile = ZUString(u"Loc");
  gIniCache.mLocalizationSection = ZUString(u"Text");
  ZFSetMessageBoxResponder(RecordBox);
  struct Case
  {
    const char16_t* textKey;
    const char16_t* boxKey;
    const char16_t* message;
    std::vector<std::u16string> boxes;
  };
  // The first key fills the stored error message and the second the box, independently of each
  // other. A null box key shows no box, and a null text key empties the message.
  const Case cases[] = {
      {u"SignedOut", u"SignedOut", u"You signed out", {u"You signed out"}},
      {u"SignedOut", nullptr, u"You signed out", {}},
      {nullptr, nullptr, u"", {}},
      // An unknown key shows as itself; a '%' in it is text, not a format.
      {u"Missing%s", u"Box%n%s", u"[Missing%s]", {u"[Box%n%s]"}},
  };
  for (const Case& c : cases)
  {
    sBoxTexts.clear();
    // A non-empty start value, so that the row with two null keys proves the message is cleared
    // and not just left alone.
    mEngine->mErrorMessage = ZUString(u"old");
    mEngine->SetErrorMessage(c.textKey, c.boxKey);
    EXPECT_EQ(std::u16string(mEngine->mErrorMessage.GetCString()), std::u16string(c.message));
    EXPECT_EQ(sBoxTexts, c.boxes);
  }
  // Detaches RecordBox, so that boxes shown by later tests do not land in this test's list.
  ZFSetMessageBoxResponder(nullptr);
  gIniCache.mLocalizationFile = oldFile;
  gIniCache.mLocalizationSection = oldSection;
}

TEST_F(EngineObjectTest, TypedLookupsAnswerOnlyForTheirClass)
{
  ZOContainer* container = ZFCreateContainerAtPath(u"LookupPack", nullptr, nullptr);
  ASSERT_TRUE(container);
  // The root flag is held for the length of the lookups and dropped at the end, so the pack and
  // its object do not outlive the test's use of them.
  container->SetIsRoot(true);
  ZOObject* object = ZFCreateObjectAtPath(ZOObject::sClass, u"LookupPack.Thing", ZO_NO_TEMPLATE, nullptr, 0);
  ASSERT_TRUE(object);
  EXPECT_EQ(ZFFindObjectOfClass(ZOObject::sClass, u"LookupPack.Thing"), object);
  // The path is right and the object exists, but it is a plain object and not a container, so the
  // class filter turns it away. A null class, an unknown path and a wrong class all give the same
  // null answer.
  EXPECT_FALSE(ZFFindObjectOfClass(ZOContainer::sClass, u"LookupPack.Thing"));
  EXPECT_FALSE(ZFFindObjectOfClass(nullptr, u"LookupPack.Thing"));
  EXPECT_FALSE(ZFFindObjectOfClass(ZOObject::sClass, u"LookupPack.Missing"));
  // Classes that are neither meshes, materials nor textures have no stand-in.
  EXPECT_FALSE(ZFGetDefaultObjectForClass(nullptr));
  EXPECT_FALSE(ZFGetDefaultObjectForClass(ZOObject::sClass));
  EXPECT_FALSE(ZFGetDefaultObjectForClass(ZOContainer::sClass));
  container->SetIsRoot(false);
}

// A game logic stand-in answering the pause hooks.
struct PauseState
{
  int32 stage = 1;
  int32 scoreBoard = 0;
  int32 menuCalls = 0;
};
// The hooks below capture nothing, so they can reach the current row only through a variable at
// file scope.
PauseState sPause;

TEST_F(EngineObjectTest, TogglePauseOnlyInStageOneWithoutScoreboardAndOnlyPausesSinglePlayer)
{
  // In order, these answer the stage, answer the scoreboard flag, and count menu requests instead
  // of opening a menu. Each ignores the object it is given.
  gGameLogicPauseHooks = {[](ZOObject*) { return sPause.stage; }, [](ZOObject*) { return sPause.scoreBoard; },
                          [](ZOObject*) { ++sPause.menuCalls; }};
  struct Case
  {
    bool hasLogic;
    int32 stage, scoreBoard, role;
    int32 pausedAfter, menuCalls;
  };
  // The menu and the pause are separate results. Host and client still get one menu call but stay
  // unpaused, since only single player may stop the game. A wrong stage, a showing scoreboard or
  // missing game logic gives neither.
  const Case cases[] = {
      {true, 1, 0, ENPT_SinglePlayer, 1, 1},  {true, 1, 0, ENPT_Host, 0, 1},
      {true, 1, 0, ENPT_Client, 0, 1},        {true, 1, 1, ENPT_SinglePlayer, 0, 0},
      {true, 0, 0, ENPT_SinglePlayer, 0, 0},  {true, 2, 0, ENPT_SinglePlayer, 0, 0},
      {false, 1, 0, ENPT_SinglePlayer, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message()
                 << c.hasLogic << " stage " << c.stage << " board " << c.scoreBoard << " role " << c.role);
    sPause = PauseState{c.stage, c.scoreBoard, 0};
    // Any non-null object will do as game logic here because the hooks never look at it, so the
    // engine stands in for it.
    mEngine->mGameLogic = c.hasLogic ? mEngine : nullptr;
    mEngine->mNetPlayType = c.role;
    mEngine->mIsPaused = 0;
    mEngine->TogglePause();
    EXPECT_EQ(mEngine->mIsPaused, c.pausedAfter);
    EXPECT_EQ(sPause.menuCalls, c.menuCalls);
  }
  // A second toggle resumes.
  sPause = PauseState{};
  mEngine->mGameLogic = mEngine;
  mEngine->mNetPlayType = ENPT_SinglePlayer;
  mEngine->mIsPaused = 0;
  mEngine->TogglePause();
  mEngine->TogglePause();
  EXPECT_EQ(mEngine->mIsPaused, 0);
  mEngine->mGameLogic = nullptr;
}

// The default hooks ask the running game logic itself: its stage, its scoreboard and its
// pause-menu slot; an object of another class never pauses.
TEST_F(EngineObjectTest, TogglePauseAsksTheGameLogic)
{
  // This test installs no hooks, so the defaults answer and a real game logic object is needed for
  // them to read.
  ZOGameLogic* logic = static_cast<ZOGameLogic*>(
      ZFCreateObject(ZOGameLogic::sClass, ZUID(), nullptr, ZO_NO_TEMPLATE, nullptr, 0));
  logic->SetIsRoot(true);
  struct Case
  {
    ZOObject* gameLogic;
    int32 stage, scoreBoard, pausedAfter;
  };
  // In the last row the logic object itself is set to stage 1 with no scoreboard, which would
  // allow a pause, but the engine is passed as the game logic. The pause must be refused because
  // of that object's class alone.
  const Case cases[] = {
      {logic, 1, 0, 1}, {logic, 0, 0, 0}, {logic, 2, 0, 0}, {logic, 1, 1, 0}, {mEngine, 1, 0, 0}};
  mEngine->mNetPlayType = ENPT_SinglePlayer;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "stage " << c.stage << " board " << c.scoreBoard);
    logic->mGameStage = c.stage;
    logic->mIsScoreBoardShowing = c.scoreBoard;
    mEngine->mGameLogic = c.gameLogic;
    mEngine->mIsPaused = 0;
    mEngine->TogglePause();
    EXPECT_EQ(mEngine->mIsPaused, c.pausedAfter);
  }
  mEngine->mGameLogic = nullptr;
  logic->SetIsRoot(false);
}

TEST_F(EngineObjectTest, NetworkRole)
{
  struct Case
  {
    int32 role;
    bool host, client, authority;
  };
  // Authority means not being a client. Role 0, single player, therefore has authority without
  // being a host, and role 2 is the one role here that lacks it.
  const Case cases[] = {{0, false, false, true}, {1, true, false, true}, {2, false, true, false}};
  for (const Case& c : cases)
  {
    mEngine->SetNetPlayType(c.role);
    EXPECT_EQ(mEngine->IsHost(), c.host) << c.role;
    EXPECT_EQ(mEngine->IsClient(), c.client) << c.role;
    EXPECT_EQ(mEngine->IsAuthority(), c.authority) << c.role;
  }
}

// The engine and the file manager must choose the same data folders.
TEST_F(EngineObjectTest, CookedFolderSwitchAgreesWithTheFileManager)
{
  const int32 oldCooked = gUseCookedFolder;
  const int32 oldCaching = gIsCachingMaterialUsage;
  struct Case
  {
    int32 cooked, caching, expected;
  };
  // The cooked folder is used only when it is switched on and material usage is not being cached:
  // 1 and 1 gives 0. Both the engine's function and the folder the file manager builds are held to
  // the same expected value.
  const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 0}, {0, 1, 0}};
  for (const Case& c : cases)
  {
    gUseCookedFolder = c.cooked;
    gIsCachingMaterialUsage = c.caching;
    EXPECT_EQ(ZFUseCookedFolder(), c.expected) << c.cooked << c.caching;
    const std::u16string folder = mManager->GetGameObjectFolder().GetCString();
    EXPECT_EQ(folder.ends_with(u"\\CookedForPC"), c.expected != 0) << c.cooked << c.caching;
  }
  gUseCookedFolder = oldCooked;
  gIsCachingMaterialUsage = oldCaching;
}

// Answers a set sign-in state for the active controller (2), and -1 for any other.
class SignInStateProfileManager : public ZTBaseProfileManager
{
public:
  int32 GetActiveController() override { return 2; }
  int32 GetSignInState(int32 inController) override { return inController == 2 ? mState : -1; }
  int32 mState = 1;
};

TEST_F(EngineObjectTest, CheckSignedOutOnlyInOnlineNetworkGamesOfASignedOutPlayer)
{
  gIniCache.LoadText(ZUString(u"Loc"), ZUString(u"[Text]\r\nSignedOut = You signed out\r\n"));
  const ZUString oldFile = gIniCache.mLocalizationFile;
  const ZUString oldSection = gIniCache.mLocalizationSection;
  gIniCache.mLocalizationFile = ZUString(u"Loc");
  gIniCache.mLocalizationSection = ZUString(u"Text");
  ZUPlatformProfileManager* const oldManager = gProfileManager;
  SignInStateProfileManager* manager = new SignInStateProfileManager;  // becomes gProfileManager
  // Init makes the next game, which the rows below write to and read from.
  mEngine->Init();
  ASSERT_TRUE(mEngine->mNextGame);
  ZFSetMessageBoxResponder(RecordBox);
  struct Case
  {
    int32 role, systemLink, signIn, countdown;
    int32 result;
    bool acts;  // error text, box and return
  };
  // The first three rows each fail one condition: not a network game, a system link game, and a
  // player signed in with state 2. States 0 and 1 both count as signed out. The last row has a
  // countdown of 5 already running, so the result is still 1 but there is no message, no box and
  // no new return.
  const Case cases[] = {
      {0, 0, 1, 0, 0, false},
      {1, 1, 1, 0, 0, false},
      {2, 0, 2, 0, 0, false},
      {1, 0, 1, 0, 1, true},
      {2, 0, 0, 0, 1, true},
      // A return already counting down is left alone, but the player is still signed out.
      {2, 0, 1, 5, 1, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.role << c.systemLink << c.signIn << c.countdown);
    sBoxTexts.clear();
    manager->mState = c.signIn;
    mEngine->mErrorMessage = ZUString();
    mEngine->SetNetPlayType(c.role);
    mEngine->mNextGame->mIsSystemLink = c.systemLink;
    mEngine->mNextGame->mWantsToReturnToStartSector = c.countdown;
    // A made-up destination, so that a return shows as the name changing to the start sector, and
    // no return shows as the name surviving.
    mEngine->mNextGame->mNextSectorName = ZUString(u"SomeArena");
    mEngine->mNextGame->mShouldLoadNow = 0;
    EXPECT_EQ(mEngine->CheckSignedOut(), c.result);
    // The return is the next game's: the start sector loads next.
    EXPECT_EQ(mEngine->mNextGame->mShouldLoadNow, c.acts ? 1 : 0);
    EXPECT_EQ(std::u16string(mEngine->mNextGame->mNextSectorName.GetCString()),
              c.acts ? u"SkirmishStart" : u"SomeArena");
    EXPECT_EQ(sBoxTexts,
              c.acts ? std::vector<std::u16string>{u"You signed out"} : std::vector<std::u16string>{});
    EXPECT_EQ(std::u16string(mEngine->mErrorMessage.GetCString()), c.acts ? u"You signed out" : u"");
    // Acting does not start a countdown either: it stays 0 in those rows, because the return is
    // requested through mShouldLoadNow instead.
    EXPECT_EQ(mEngine->mNextGame->mWantsToReturnToStartSector, c.countdown);
  }
  mEngine->SetNetPlayType(0);
  // The old pointer is put back after the delete, so it is what remains whatever the destructor
  // does to the global.
  delete manager;
  gProfileManager = oldManager;
  ZFSetMessageBoxResponder(nullptr);
  gIniCache.mLocalizationFile = oldFile;
  gIniCache.mLocalizationSection = oldSection;
}

// Counts the sources the driver destroys.
class MusicRecordingDriver : public ZTRecordingAudioDriver
{
public:
  void DestroySource(ZUAudioSource* inSource) override
  {
    // Only a source the driver still lists is counted, and it must have been stopped beforehand:
    // destroying one that is still playing fails the test.
    if (mSources.Contains(inSource))
    {
      EXPECT_FALSE(inSource->IsPlaying());
      ++mReleased;
    }
    ZUAudioDriver::DestroySource(inSource);
  }
  int mReleased = 0;
};

// A named root sound whose main node plays one raw sound data.
ZOSound* MakeMusic(const ZChar* inName)
{
  ZOSound* sound = ZFCreateObjectOfClass<ZOSound>(ZUID(inName, 1), nullptr);
  sound->SetIsRoot(true);
  sound->mMainNode = ZFCreateObjectOfClass<ZOSoundNodeMain>(ZUID(), sound);
  // The calculated values are filled in by hand with neutral ones, so the music's volume comes
  // from the fade alone.
  sound->mMainNode->mCalculatedVolume = 1.0f;
  sound->mMainNode->mCalculatedPitch = 1.0f;
  sound->mMainNode->mCalculatedLoopCount = 1;
  ZOSoundNodeRawSoundDataParam* param = ZFCreateObjectOfClass<ZOSoundNodeRawSoundDataParam>(ZUID(), sound);
  param->mDefaultRawSoundData = ZFCreateObjectOfClass<ZORawSoundData>(ZUID(), sound);
  // Wires the raw sound node to the main node's first input. The connection is added to the input
  // already stored in the array, and both nodes are also listed in mAllNodes.
  ZCEditNetworkNodeIOConnection link;
  link.mConnectedToNode = param;
  link.mConnectedToNodeIndex = 0;
  sound->mMainNode->mInputs.Append(ZCEditNetworkNodeIO());
  sound->mMainNode->mInputs[0].mConnections.Append(link);
  sound->mAllNodes.Append(sound->mMainNode);
  sound->mAllNodes.Append(param);
  return sound;
}

class BackgroundMusicTest : public EngineObjectTest
{
protected:
  void SetUp() override
  {
    EngineObjectTest::SetUp();
    gAudioDriver = &mDriver;
    mDriver.InitAudioSystem(32);
    // Two seconds at the 60 frames a second set below make a full fade 120 updates long, so each
    // update moves a volume by 1/120. The frame counts in the music tests rest on this.
    mEngine->mBackgroundMusicTransitionTime = 2.0f;
    gFrameDeltaTime = 1.0f / 60.0f;
    mSoundA = MakeMusic(u"SoundA");
    mSoundB = MakeMusic(u"SoundB");
  }
  void TearDown() override
  {
    // The first call moves the current music to the fading slot and the second drops it from there
    // without waiting for silence. Together they must leave the driver with no sources.
    mEngine->PlayBackgroundMusic(nullptr);
    mEngine->PlayBackgroundMusic(nullptr);
    EXPECT_EQ(mDriver.mSources.GetLength(), 0);
    // The driver is a member of this fixture and dies with it, so the global must not go on
    // pointing at it.
    gAudioDriver = nullptr;
    mSoundA->SetIsRoot(false);
    mSoundB->SetIsRoot(false);
    // The sounds are named objects: the suite's next test makes them again under those names.
    ZFCollectGarbage();
    EngineObjectTest::TearDown();
  }
  // One update stands for one frame of gFrameDeltaTime; no real time passes.
  void Frames(int inCount)
  {
    for (int i = 0; i < inCount; ++i)
      mEngine->UpdateBackgroundMusic();
  }
  // The cast holds only for sources made by the recording driver. A null pointer stays null
  // through it, so tests can check the result for presence.
  ZTRecordingSource* Current() { return static_cast<ZTRecordingSource*>(mEngine->mCurrentBackgroundMusic); }
  ZTRecordingSource* Previous() { return static_cast<ZTRecordingSource*>(mEngine->mPreviousBackgroundMusic); }

  MusicRecordingDriver mDriver;
  ZOSound* mSoundA = nullptr;
  ZOSound* mSoundB = nullptr;
};

TEST_F(BackgroundMusicTest, NewMusicStartsSilentAndReachesFullVolumeAfterTheTransition)
{
  mEngine->PlayBackgroundMusic(mSoundA);
  ASSERT_TRUE(Current());
  EXPECT_TRUE(Current()->IsPlaying());
  EXPECT_TRUE(Current()->mIsMusic);
  // The engine keeps its own pointer to the source and releases it itself, so the source must not
  // be deleted just because playback has ended.
  EXPECT_FALSE(Current()->mShouldDeleteWhenDone);
  EXPECT_FALSE(Current()->mIsPositional);
  EXPECT_EQ(Current()->mPlayPosition, 0.0f);
  EXPECT_EQ(Current()->mVolume, 0.0f);
  EXPECT_EQ(mEngine->mCurrentBackgroundMusicSound, mSoundA);
  // 119 of 120 steps give about 0.992, still short of full. The next step reaches 1 within
  // rounding, and the five after it show that the volume is held at exactly 1 and does not climb
  // on.
  Frames(119);
  EXPECT_LT(mEngine->mCurrentBackgroundMusicVolume, 1.0f);
  Frames(1);
  EXPECT_NEAR(mEngine->mCurrentBackgroundMusicVolume, 1.0f, 1e-5f);
  Frames(5);
  EXPECT_EQ(mEngine->mCurrentBackgroundMusicVolume, 1.0f);
  EXPECT_EQ(Current()->mVolume, 1.0f);
}

TEST_F(BackgroundMusicTest, CrossFadeStopsAndReleasesTheOldMusicAtSilence)
{
  mEngine->PlayBackgroundMusic(mSoundA);
  // Ten frames more than the fade needs, so the first music is at exactly full volume when the
  // second is asked for.
  Frames(130);
  mEngine->PlayBackgroundMusic(mSoundB);
  EXPECT_EQ(mEngine->mPreviousBackgroundMusicSound, mSoundA);
  EXPECT_EQ(mEngine->mCurrentBackgroundMusicSound, mSoundB);
  EXPECT_EQ(mEngine->mPreviousBackgroundMusicVolume, 1.0f);
  // Half of the 120 steps, so the old music has fallen from 1 to 0.5.
  Frames(60);
  ASSERT_TRUE(Previous());
  EXPECT_NEAR(Previous()->mVolume, 0.5f, 1e-4f);
  // This makes 121 frames in all, one more than the fade needs, so a rounding remainder cannot
  // keep the old music alive.
  Frames(61);
  EXPECT_FALSE(Previous());
  EXPECT_FALSE(mEngine->mPreviousBackgroundMusicSound);
  EXPECT_EQ(mDriver.mReleased, 1);
  EXPECT_EQ(mDriver.mSources.GetLength(), 1);
}

TEST_F(BackgroundMusicTest, AskingForTheFadingTrackSwapsTheTwo)
{
  mEngine->PlayBackgroundMusic(mSoundA);
  Frames(130);
  mEngine->PlayBackgroundMusic(mSoundB);
  // After 30 of 120 steps the first music is near 0.75 and the second near 0.25. The swap must
  // keep both sources and both volumes, so the first climbs again from 0.75 instead of restarting
  // from silence.
  Frames(30);
  ZTRecordingSource* fadingA = Previous();
  ZTRecordingSource* risingB = Current();
  const float volumeA = mEngine->mPreviousBackgroundMusicVolume;
  const float volumeB = mEngine->mCurrentBackgroundMusicVolume;
  mEngine->PlayBackgroundMusic(mSoundA);
  EXPECT_EQ(Current(), fadingA);
  EXPECT_EQ(Previous(), risingB);
  EXPECT_EQ(mEngine->mCurrentBackgroundMusicSound, mSoundA);
  EXPECT_EQ(mEngine->mPreviousBackgroundMusicSound, mSoundB);
  EXPECT_EQ(mEngine->mCurrentBackgroundMusicVolume, volumeA);
  EXPECT_EQ(mEngine->mPreviousBackgroundMusicVolume, volumeB);
  EXPECT_TRUE(fadingA->IsPlaying());
  EXPECT_EQ(mDriver.mReleased, 0);
}

TEST_F(BackgroundMusicTest, AThirdTrackDropsTheFadingOneAtOnce)
{
  ZOSound* soundC = MakeMusic(u"SoundC");
  mEngine->PlayBackgroundMusic(mSoundA);
  Frames(10);
  mEngine->PlayBackgroundMusic(mSoundB);
  Frames(10);
  mEngine->PlayBackgroundMusic(soundC);
  // There are only two slots, current and fading. Once the third sound is current and the second
  // is fading, the first has no place left and must have been released exactly once.
  EXPECT_EQ(mDriver.mReleased, 1);
  EXPECT_EQ(mEngine->mPreviousBackgroundMusicSound, mSoundB);
  EXPECT_EQ(mEngine->mCurrentBackgroundMusicSound, soundC);
  // TearDown knows only the fixture's two sounds, so this one gives up its root here.
  soundC->SetIsRoot(false);
}

TEST_F(BackgroundMusicTest, StopAndUnplayableSoundLeaveNoCurrentMusic)
{
  mEngine->PlayBackgroundMusic(mSoundA);
  // Asking for null is how music is stopped: the current slot empties at once while the old sound
  // stays in the fading slot.
  mEngine->PlayBackgroundMusic(nullptr);
  EXPECT_FALSE(Current());
  EXPECT_FALSE(mEngine->mCurrentBackgroundMusicSound);
  EXPECT_EQ(mEngine->mPreviousBackgroundMusicSound, mSoundA);

  // With no source to be had, the engine must not remember the sound either, or it would name
  // music that is not playing.
  mDriver.mFailCreate = true;
  ZTestLogCapture log;
  mEngine->PlayBackgroundMusic(mSoundB);
  EXPECT_FALSE(Current());
  EXPECT_FALSE(mEngine->mCurrentBackgroundMusicSound);
  const auto& lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), u"Warning: Failed to play background music SoundB"),
            lines.end());
}

// Built on the plain engine fixture, which installs no audio driver. The request must return
// without recording the sound as current.
TEST_F(EngineObjectTest, MusicDoesNothingWithoutAnAudioDriver)
{
  ZOSound* sound = ZFCreateObjectOfClass<ZOSound>(ZUID(u"Sound", 1), nullptr);
  mEngine->PlayBackgroundMusic(sound);
  EXPECT_FALSE(mEngine->mCurrentBackgroundMusic);
  EXPECT_FALSE(mEngine->mCurrentBackgroundMusicSound);
}
}  // namespace
