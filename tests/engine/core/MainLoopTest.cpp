// The main loop and the engine tick: the clocks while paused, the countdown back to the start
// sector, the pacing of the garbage collector, the typed test commands, the quit requests, the
// in-game message box of another thread, a quit during the start-up pictures, and the window
// passes with the full-screen switch another thread asks for.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/core/EngineStartup.h"
#include "engine/core/MainLoop.h"
#include "engine/core/TestInput.h"
#include "engine/core/Zarnith.h"
#include "engine/platform/PlatformForceFeedbackManager.h"
#include "engine/platform/PlatformProfileManager.h"
#include "tests/engine/platform/TestProfileManager.h"
#include "engine/ui/HeadlessDevice.h"
#include "engine/ui/UIElements.h"
#include "engine/world/Universe.h"
#include "foundation/core/Clock.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/core/RunningFlag.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/engine/EngineTypesFixture.h"
#include "windows/window/HeadlessWindowManager.h"

namespace
{
class CountingProfileManager : public ZTBaseProfileManager
{
public:
  void Update() override { ++mUpdates; }
  int mUpdates = 0;
};

class CountingForceFeedbackManager : public ZUPlatformForceFeedbackManager
{
public:
  void Update() override { ++mUpdates; }
  int mUpdates = 0;
};

std::vector<std::u16string> sBoxes;
int RecordLoopBox(const ZChar* inText, const ZChar*, uint32)
{
  sBoxes.push_back(inText);
  return EMBA_Yes;
}

// An engine object as start-up makes it, with the clocks on a fixed step so that a pass takes
// no frame wait and no real time.
class MainLoopTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartEngineObject());
    mProfile = new CountingProfileManager;
    mForceFeedback = new CountingForceFeedbackManager;
    gIsRunning = 1;
    gExitCode = 0;
    gFixedFrameTime = 0.05f;
    gTotalTime = 10.0f;
    gGameTime = 0.0f;
  }
  void TearDown() override
  {
    ZFClearTestAids();
    ZFDeleteProfileManager();
    ZFDeleteForceFeedbackManager();
    if (gZarnith)
    {
      gZarnith->SetIsRoot(false);
      gZarnith = nullptr;
    }
    gFixedFrameTime = 0.0f;
    gIsRunning = 1;
    gExitCode = 0;
    ZTEngineTypesTest::TearDown();
  }

  void Passes(int inCount)
  {
    for (int i = 0; i < inCount; ++i)
      ZFMainLoopPass(0);
  }

  CountingProfileManager* mProfile = nullptr;
  CountingForceFeedbackManager* mForceFeedback = nullptr;
};

TEST_F(MainLoopTest, PausedGameClockStandsStillWhileTheTotalClockRuns)
{
  gZarnith->mIsPaused = 1;
  Passes(10);
  EXPECT_FLOAT_EQ(gGameTime, 0.0f);
  EXPECT_NEAR(gTotalTime, 10.5f, 1e-4f);
  gZarnith->mIsPaused = 0;
  Passes(4);
  EXPECT_NEAR(gGameTime, 0.2f, 1e-5f);
  EXPECT_NEAR(gTotalTime, 10.7f, 1e-4f);
}

TEST_F(MainLoopTest, ReturnCountdownSkipsTheNetworkAndPlatformStepForItsFrames)
{
  ZTestLogCapture log;
  gZarnith->mNextGame->mWantsToReturnToStartSector = 10;
  Passes(10);
  EXPECT_EQ(gZarnith->mNextGame->mWantsToReturnToStartSector, 0);
  EXPECT_EQ(mProfile->mUpdates, 0);
  EXPECT_EQ(mForceFeedback->mUpdates, 0);
  int countdownLines = 0;
  for (const std::u16string& line : log.Lines())
    countdownLines += line == u"Zarnith::Tick() Wants To ReturnToStartSector.";
  EXPECT_EQ(countdownLines, 10);
  Passes(1);
  EXPECT_EQ(mProfile->mUpdates, 1);
  EXPECT_EQ(mForceFeedback->mUpdates, 1);
}

TEST_F(MainLoopTest, ACollectionCycleStartsAtMostEveryTimeBetweenCollections)
{
  // Something for the collector to walk and free.
  for (int i = 0; i < 200; ++i)
    ZFCreateObject(ZOGameConfiguration::sClass, ZUID(), nullptr, nullptr, nullptr, 0);
  gZarnith->mTimeBetweenGC = 5.0f;
  gZarnith->mTimeOfLastGC = gTotalTime;
  std::vector<float> starts;
  for (int i = 0; i < 400; ++i)
  {
    const bool wasIdle = ZFIsGarbageCollectionIdle();
    const float lastStep = gZarnith->mTimeOfLastGC;
    ZFMainLoopPass(0);
    const bool stepped = gZarnith->mTimeOfLastGC != lastStep;
    if (stepped && wasIdle)
      starts.push_back(gTotalTime);
    // A cycle that has started steps on every frame until it is done.
    if (!wasIdle)
    {
      EXPECT_TRUE(stepped) << "frame " << i;
    }
  }
  // 400 frames of 0.05 s: 20 s, so about four cycles.
  ASSERT_GE(starts.size(), 3u);
  EXPECT_GT(starts[0], 15.0f - 1e-3f);
  for (size_t i = 1; i < starts.size(); ++i)
    EXPECT_GT(starts[i] - starts[i - 1], 5.0f - 1e-3f) << "cycle " << i;
}

TEST_F(MainLoopTest, TypedTestCommandsWaitForTheirFrameAndForRoom)
{
  ASSERT_EQ(setenv("ZARNITH_TEST_COMMANDS", "FIRST;3:SECOND;THIRD", 1), 0);
  ZFReadTestAidsFromEnvironment();
  unsetenv("ZARNITH_TEST_COMMANDS");
  std::vector<std::u16string> seen;
  for (int i = 0; i < 6; ++i)
  {
    ZFMainLoopPass(0);
    seen.push_back(gZarnith->mTextToExecute.GetCString());
  }
  // The tick runs a line (and empties it) on the frame after it arrived.
  const std::vector<std::u16string> expected = {u"FIRST", u"", u"SECOND", u"THIRD", u"", u""};
  EXPECT_EQ(seen, expected);
}

// A typed line no engine handler takes goes down the console chain to the object model's
// interpreter, which answers OBJECTCOUNT; a line nobody knows is dropped without effect.
TEST_F(MainLoopTest, TypedLinesReachTheObjectModelsInterpreter)
{
  ZTestLogCapture log;
  gZarnith->mTextToExecute = ZUString(u"objectcount");
  ZFMainLoopPass(0);
  EXPECT_EQ(gZarnith->mTextToExecute.GetStringLength(), 0);
  int counts = 0;
  for (const std::u16string& line : log.Lines())
    counts += line.rfind(u"ObjectCount: ", 0) == 0;
  EXPECT_EQ(counts, 1);
  EXPECT_EQ(gZarnith->ExecuteCommand(u"NOSUCHCOMMAND 1 2"), 0);
  EXPECT_EQ(gZarnith->ExecuteCommand(u"OBJECTCOUNT"), 1);
}

TEST_F(MainLoopTest, QuitAfterFramesEndsTheLoopWithStatusZero)
{
  gQuitAfterFrames = gZarnith->mFrameCount + 5;
  int passes = 0;
  while (ZFIsRunning() && passes < 100)
  {
    ZFMainLoopPass(0);
    ++passes;
  }
  EXPECT_EQ(passes, 5);
  EXPECT_EQ(gExitCode, 0);
}

// Lines and the quit keyed to an event wait for it however many frames pass, then count their
// frames from the frame it was seen on.
TEST_F(MainLoopTest, KeyedLinesAndQuitWaitForTheirEvent)
{
  ASSERT_EQ(setenv("ZARNITH_TEST_COMMANDS", "loaded/2:FIRST;SECOND;spawned/0:THIRD", 1), 0);
  ASSERT_EQ(setenv("ZARNITH_QUIT_AFTER_FRAMES", "loaded.2/3", 1), 0);
  ZFReadTestAidsFromEnvironment();
  unsetenv("ZARNITH_TEST_COMMANDS");
  unsetenv("ZARNITH_QUIT_AFTER_FRAMES");
  auto linesOver = [](int inPasses)
  {
    std::vector<std::u16string> seen;
    for (int i = 0; i < inPasses && ZFIsRunning(); ++i)
    {
      ZFMainLoopPass(0);
      if (gZarnith->mTextToExecute.GetStringLength() > 0)
        seen.push_back(gZarnith->mTextToExecute.GetCString());
    }
    return seen;
  };
  EXPECT_TRUE(linesOver(50).empty());
  // Seen during a frame, as the engine raises it from its tick.
  ZFNoteTestEvent(u"loaded");
  const uint32 seenOn = gZarnith->mFrameCount;
  EXPECT_TRUE(linesOver(1).empty());
  EXPECT_EQ(linesOver(1), std::vector<std::u16string>{u"FIRST"});
  EXPECT_EQ(gZarnith->mFrameCount, seenOn + 2);
  EXPECT_EQ(linesOver(1), std::vector<std::u16string>{u"SECOND"});
  EXPECT_TRUE(linesOver(20).empty());
  ZFNoteTestEvent(u"spawned");
  EXPECT_EQ(linesOver(1), std::vector<std::u16string>{u"THIRD"});
  EXPECT_EQ(ZFIsRunning(), 1);
  ZFNoteTestEvent(u"loaded");
  const uint32 secondOn = gZarnith->mFrameCount;
  linesOver(100);
  EXPECT_EQ(ZFIsRunning(), 0);
  EXPECT_EQ(gZarnith->mFrameCount, secondOn + 3);
  EXPECT_EQ(gExitCode, 0);
}

TEST_F(MainLoopTest, AStopSignalIsAQuitRequest)
{
  ZFInstallQuitRequestListener();
  std::raise(SIGTERM);
  ZFMainLoopPass(0);
  EXPECT_EQ(ZFIsRunning(), 0);
  EXPECT_EQ(gExitCode, 0);
  // The request is taken once.
  EXPECT_EQ(ZFTakeQuitRequest(), 0);
}

TEST_F(MainLoopTest, AnotherThreadsMessageBoxWaitsForTheMainLoop)
{
  // The main thread is the one that made the thread manager.
  const bool ownsManager = gThreadManager == nullptr;
  if (ownsManager)
  {
    ZFCreateThreadManager();
    gThreadManager->CreateManagerLock();
  }
  sBoxes.clear();
  ZFSetMessageBoxResponder(RecordLoopBox);
  int32 answer = -1;
  std::thread other([&]
                    { answer = gZarnith->mMessageBoxHelper.ShowMessageBox(u"From a loader", u"Title", 4); });
  other.join();
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(sBoxes.empty());
  EXPECT_TRUE(gZarnith->mMessageBoxHelper.HasPendingMessage());
  ZFMainLoopPass(0);
  ZFMainLoopPass(0);
  EXPECT_EQ(sBoxes, std::vector<std::u16string>{u"From a loader"});
  // On the main thread the box is answered at once, with the button pressed.
  EXPECT_EQ(gZarnith->mMessageBoxHelper.ShowMessageBox(u"Main", nullptr, 4), 5);
  EXPECT_EQ(sBoxes.size(), 2u);
  ZFSetMessageBoxResponder(nullptr);
  if (ownsManager)
  {
    // The registry may have taken a lock from this manager.
    gNamedObjectRegistry.ReleaseLock();
    ZFDestroyThreadManager();
  }
}

// A clock a test moves by hand: the real counter when installed, then only what the test adds.
int64 sCounterBase = 0;
int64 sCounterOffset = 0;
int64 InjectedCounter()
{
  return sCounterBase + sCounterOffset;
}

// Shift held at start makes the run an editor run: the engine object comes from the editor's
// class, and a stall is taken as one whole step instead of the game's 0.2 s.
class EditorRunTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    if (gSecondsPerTick == 0.0)
      ZFInitPlatform();
    ZFSetPerformanceCounterSource(nullptr);
    sCounterBase = ZFGetPerformanceCounter();
    sCounterOffset = 0;
    ZFSetPerformanceCounterSource(InjectedCounter);
  }
  void TearDown() override
  {
    ZFSetPerformanceCounterSource(nullptr);
    if (gZarnith)
    {
      gNamedObjectRegistry.Register(u"Zarnith", nullptr);
      gZarnith->SetIsRoot(false);
      gZarnith->SetIsGarbage(true);
      gZarnith = nullptr;
    }
    // The editor's start made the universe; a later test of this process makes its own.
    ZFDestroyUniverse();
    ZFCollectGarbage();
    gIsEditor = mSavedEditor;
    gApplicationActive = mSavedActive;
    ZTEngineTypesTest::TearDown();
  }

  // Two passes with a stall of inSeconds between them; the step the second one took.
  float StepAfterStall(double inSeconds)
  {
    ZFMainLoopPass(0);
    sCounterOffset += static_cast<int64>(inSeconds / gSecondsPerTick);
    ZFMainLoopPass(0);
    return gFrameDeltaTime;
  }

  int32 mSavedEditor = gIsEditor;
  int32 mSavedActive = gApplicationActive;
};

TEST_F(EditorRunTest, TheEditorsEngineObjectTakesAStallAsOneStep)
{
  ASSERT_EQ(setenv("ZARNITH_SHIFT_HELD", "1", 1), 0);
  gIsEditor = ZFIsShiftKeyDown() ? 1 : 0;
  unsetenv("ZARNITH_SHIFT_HELD");
  ASSERT_EQ(gIsEditor, 1);
  ZFPostScriptLoadedInitEngine();
  ASSERT_TRUE(gZarnith);
  EXPECT_EQ(gZarnith->mClass, ZFFindClass(u"Editor.ZOZarnithEditor"));
  EXPECT_EQ(gZarnith->GetFullPath(), ZUString(u"Zarnith"));
  // An inactive editor sleeps a second in every pass; the clock here would not see it.
  gApplicationActive = 1;
  gTotalTime = 10.0f;
  EXPECT_FLOAT_EQ(StepAfterStall(1.0), 1.0f);

  // The same stall in a game run is cut to 0.2 s.
  gIsEditor = 0;
  EXPECT_FLOAT_EQ(StepAfterStall(1.0), 0.2f);
}

// Records the full-screen switch the main loop performs for another thread.
class SwitchRecordingWindowManager : public ZUHeadlessWindowManager
{
public:
  void ToggleFullScreen() override { mSteps.push_back("full screen"); }
  void ToggleCursor() override { mSteps.push_back("cursor"); }
  std::vector<std::string> mSteps;
};

int sMainScreenTicks = 0;
void CountTick(ZOUIScreen*)
{
  ++sMainScreenTicks;
}

TEST_F(MainLoopTest, APassTicksPumpsAndRendersTheWindowsAndSwitchesFullScreenForAnotherThread)
{
  auto* manager = new SwitchRecordingWindowManager;
  ZUPlatformWindow* main = manager->mMainWindow;
  ZUPlatformWindow* panel = manager->CreatePlatformWindow(ZCVector2(0, 0), 10, 10, ZUString(), 0);
  auto* screen =
      static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  screen->SetIsRoot(true);
  main->PushScreen(screen);
  sMainScreenTicks = 0;
  gUIScreenHooks.mTick = CountTick;

  gZarnith->mAnotherThreadWantsToToggleFullScreen = 1;
  manager->QueueClose(panel);
  ZFMainLoopPass(0);
  EXPECT_EQ(manager->mSteps, (std::vector<std::string>{"full screen", "cursor"}));
  EXPECT_EQ(gZarnith->mAnotherThreadWantsToToggleFullScreen, 0);
  EXPECT_EQ(sMainScreenTicks, 1);
  EXPECT_FLOAT_EQ(main->mTimeOfLastRender, gTotalTime);
  // The close was pumped and the render pass removed the window.
  EXPECT_FALSE(manager->mWindows.Contains(panel));

  // While a sector loads on another thread the messages wait; the windows still render.
  panel = manager->CreatePlatformWindow(ZCVector2(0, 0), 10, 10, ZUString(), 0);
  manager->QueueClose(panel);
  gZarnith->mIsLoadingThreaded = 1;
  ZFMainLoopPass(0);
  EXPECT_EQ(panel->mIsCloseRequested, 0);
  EXPECT_FLOAT_EQ(main->mTimeOfLastRender, gTotalTime);
  gZarnith->mIsLoadingThreaded = 0;
  ZFMainLoopPass(0);
  EXPECT_FALSE(manager->mWindows.Contains(panel));

  gUIScreenHooks = kDefaultUIScreenHooks;
  screen->SetIsRoot(false);
  ZFDeleteWindowManager();
}

// The fixed frame step a scripted run asks for: taken only as a number of seconds the frame
// clock could step, and given back when the aids are cleared.
TEST(TestAidFrameStepTest, TakesAPlausibleStepAndUndoesIt)
{
  const struct
  {
    const char* mText;
    float mStep;
  } cases[] = {{"0.0166667", 0.0166667f}, {"0.2", 0.2f}, {"0", 0.0f}, {"-0.01", 0.0f},
               {"0.5", 0.0f}, {"0.01x", 0.0f}, {"", 0.0f}, {"nan", 0.0f}};
  for (const auto& c : cases)
  {
    ASSERT_EQ(setenv("ZARNITH_FIXED_FRAME_SECONDS", c.mText, 1), 0);
    ZFReadTestAidsFromEnvironment();
    unsetenv("ZARNITH_FIXED_FRAME_SECONDS");
    EXPECT_FLOAT_EQ(gFixedFrameTime, c.mStep) << c.mText;
    ZFClearTestAids();
    EXPECT_EQ(gFixedFrameTime, 0.0f) << c.mText;
  }
  // A step the program set itself (a movie dump) is not the aids' to undo.
  gFixedFrameTime = 0.0166f;
  ZFClearTestAids();
  EXPECT_EQ(gFixedFrameTime, 0.0166f);
  gFixedFrameTime = 0.0f;
}

TEST(TestCommandParserTest, SplitsLinesAndFramesAndRefusesWhatItCannotHold)
{
  struct Case
  {
    std::u16string mText;
    bool mAccepted;
    std::vector<std::pair<uint32, std::u16string>> mCommands;
  };
  const std::u16string longLine(kMaxTestCommandLength + 1, u'x');
  std::u16string manyLines;
  for (int i = 0; i <= kMaxTestCommands; ++i)
    manyLines += u"L;";
  const Case cases[] = {
      {u"", true, {}},
      {u";;", true, {}},
      {u"A;B", true, {{0, u"A"}, {0, u"B"}}},
      {u"7:loadSector Alpha;", true, {{7, u"loadSector Alpha"}}},
      {u"0:A", true, {{0, u"A"}}},
      {u"4294967295:late", true, {{4294967295u, u"late"}}},
      // Only digits before the first colon make a frame.
      {u"12x:odd", true, {{0, u"12x:odd"}}},
      {u":none", true, {{0, u":none"}}},
      {u"5:", true, {}},
      {u"SET a:b", true, {{0, u"SET a:b"}}},
      // "E/N:" and "E.K/N:" key a line to an event; a key naming no event refuses the list.
      {u"loaded/150:GET Player mHealth;menu.2/0:QUIT", true, {{150, u"GET Player mHealth"}, {0, u"QUIT"}}},
      {u"lodaed/150:GET x", false, {}},
      {u"loaded.0/5:GET x", false, {}},
      {u"loaded/:GET x", true, {{0, u"loaded/:GET x"}}},
      {u"set a/b:c", true, {{0, u"set a/b:c"}}},
      {u"4294967296:x", false, {}},
      {u"99999999999999999999:x", false, {}},
      {longLine, false, {}},
      {std::u16string(kMaxTestCommandLength, u'y'), true, {{0, std::u16string(kMaxTestCommandLength, u'y')}}},
      {manyLines, false, {}},
  };
  ZTestLogCapture log;
  for (const Case& c : cases)
  {
    ZUArray<ZCTestCommand> commands;
    EXPECT_EQ(ZFParseTestCommands(c.mText.c_str(), commands), c.mAccepted)
        << ZTestNarrow(c.mText.substr(0, 40));
    std::vector<std::pair<uint32, std::u16string>> got;
    for (const ZCTestCommand& command : commands)
      got.emplace_back(command.mFrame, command.mLine.GetCString());
    EXPECT_EQ(got, c.mCommands) << ZTestNarrow(c.mText.substr(0, 40));
  }
  ZUArray<ZCTestCommand> keyed;
  ASSERT_TRUE(ZFParseTestCommands(u"5:A;spawned.3/1:B", keyed));
  ASSERT_EQ(keyed.GetLength(), 2);
  EXPECT_EQ(keyed[0].mEvent, -1);
  EXPECT_EQ(keyed[1].mEvent, ZFFindTestEvent(u"spawned", 7));
  EXPECT_EQ(keyed[1].mOccurrence, 3u);
}

// A quit asked for while the start-up pictures show (here by the game's class loader) returns
// its exit code right after them, with nothing shut down: the foundation's log is still there.
void QuitDuringPictures()
{
  ZFRequestQuit(7);
}

TEST(StartupQuitTest, AQuitDuringTheStartupPicturesReturnsAtOnce)
{
  EXPECT_EXIT(
      {
        gModuleEntries.mGameDataTypeLoader = QuitDuringPictures;
        // The pictures' timing is the subject, not the drawing: no device.
        gHeadlessMainWindowMakesDevice = 0;
        const int32 code = ZFMain(u"QuitDuringPictures");
        std::_Exit(gTextWriter && gFileManager ? code : 100);
      },
      ::testing::ExitedWithCode(7), "");
}
}  // namespace
