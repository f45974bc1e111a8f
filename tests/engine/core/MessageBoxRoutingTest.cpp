// Where a message box goes (the in-game box or the system box), the switch out of full screen
// and back around a system box, and another thread's switch, which waits for the main loop only
// while the main loop runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/particles/Particles.h"
#include "engine/core/EngineStartup.h"
#include "engine/core/MainLoop.h"
#include "engine/core/MessageBoxRouting.h"
#include "engine/core/Zarnith.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/EngineTypesFixture.h"
#include "windows/window/HeadlessWindowManager.h"

namespace
{
std::mutex sEventLock;
std::vector<std::string> sEvents;

void AddEvent(const std::string& inEvent)
{
  std::lock_guard<std::mutex> hold(sEventLock);
  sEvents.push_back(inEvent);
}

std::vector<std::string> Events()
{
  std::lock_guard<std::mutex> hold(sEventLock);
  return sEvents;
}

// The box as the person in front of it sees it: which kind, and whether the system-box flag
// was up meanwhile.
int RecordRoutedBox(const ZChar*, const ZChar*, uint32 inStyle)
{
  std::string event = (inStyle & EMBS_SystemModal) ? "system box" : "in-game box";
  if (gIsSystemMessageBoxUp)
    event += " flagged";
  AddEvent(event);
  return EMBA_No;
}

class RoutingWindowManager : public ZUHeadlessWindowManager
{
public:
  void ToggleFullScreen() override { AddEvent("toggle full screen"); }
  void ToggleCursor() override { AddEvent("toggle cursor"); }
};

const std::vector<std::string> kSwitchedSystemBox = {
    "toggle full screen", "toggle cursor", "system box flagged", "toggle full screen", "toggle cursor"};

class MessageBoxRoutingTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    mOwnsThreadManager = gThreadManager == nullptr;
    if (mOwnsThreadManager)
    {
      ZFCreateThreadManager();
      gThreadManager->CreateManagerLock();
    }
    gZarnith = CreateEngineObject();
    ASSERT_TRUE(gZarnith);
    mManager = new RoutingWindowManager;
    ZFInstallMessageBoxRoute();
    ZFSetMessageBoxResponder(RecordRoutedBox);
    std::lock_guard<std::mutex> hold(sEventLock);
    sEvents.clear();
  }
  void TearDown() override
  {
    ZFSetMessageBoxResponder(nullptr);
    ZFSetMessageBoxRoute(nullptr);
    delete mManager;
    if (gZarnith)
      gZarnith->SetIsRoot(false);
    gZarnith = nullptr;
    // Main-loop passes may have left a collection cycle half done; its condemned objects are
    // freed before the tables go.
    if (!ZFIsGarbageCollectionIdle())
      ZFCollectGarbage();
    gIsEditor = mSavedEditor;
    gFullscreen = mSavedFullscreen;
    gIsMainLoopRunning = 0;
    gFixedFrameTime = 0.0f;
    if (mOwnsThreadManager)
    {
      // The registry may have taken a lock from this manager.
      gNamedObjectRegistry.ReleaseLock();
      ZFDestroyThreadManager();
    }
    ZTEngineTypesTest::TearDown();
  }

  // Runs ZFShowMessageBox on another thread. When that thread has not answered within a few
  // seconds it is waiting for a switch nobody will make: the request is withdrawn for it so
  // that the test ends, and the answer stays -1.
  int ShowFromAnotherThread(const ZChar* inText)
  {
    std::atomic<int> answer{-1};
    std::atomic<bool> done{false};
    std::thread other(
        [&]
        {
          const int result = ZFShowMessageBox(inText, nullptr, 4);
          answer = done.exchange(true) ? -2 : result;
        });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool hung = !done.exchange(true);
    if (hung && gZarnith)
      std::atomic_ref<int32>(gZarnith->mAnotherThreadWantsToToggleFullScreen).store(0);
    other.join();
    return hung ? -1 : answer.load();
  }

  RoutingWindowManager* mManager = nullptr;
  bool mOwnsThreadManager = false;
  int32 mSavedEditor = gIsEditor;
  int32 mSavedFullscreen = gFullscreen;
};

TEST_F(MessageBoxRoutingTest, TheInGameBoxNeedsTheMainWindowAndTheEngineOutsideTheEditorAndRendering)
{
  gFullscreen = 0;
  struct Case
  {
    const char* name;
    bool manager, mainWindow, engine;
    int32 editor, rendering;
    const char* box;
  };
  const Case cases[] = {
      {"all present", true, true, true, 0, 0, "in-game box"},
      {"no window manager", false, false, true, 0, 0, "system box flagged"},
      {"no main window", true, false, true, 0, 0, "system box flagged"},
      {"no engine object", true, true, false, 0, 0, "system box flagged"},
      {"editor", true, true, true, 1, 0, "system box flagged"},
      {"rendering windows", true, true, true, 0, 1, "system box flagged"},
  };
  ZOZarnith* engine = gZarnith;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard<std::mutex> hold(sEventLock);
      sEvents.clear();
    }
    gWindowManager = c.manager ? mManager : nullptr;
    ZUPlatformWindow* mainWindow = mManager->mMainWindow;
    if (!c.mainWindow)
      mManager->mMainWindow = nullptr;
    gZarnith = c.engine ? engine : nullptr;
    gIsEditor = c.editor;
    mManager->mIsRenderingWindows = c.rendering;

    // Outside text is shown as it is, never read as a format.
    EXPECT_EQ(ZFShowMessageBox(u"50%s done %n", u"Caption", 4), 6);
    EXPECT_EQ(Events(), std::vector<std::string>{c.box});
    EXPECT_EQ(gIsSystemMessageBoxUp, 0);

    mManager->mMainWindow = mainWindow;
    mManager->mIsRenderingWindows = 0;
  }
  gWindowManager = mManager;
  gZarnith = engine;
  gIsEditor = 0;
}

TEST_F(MessageBoxRoutingTest, ASystemBoxLeavesFullScreenAndReturnsToIt)
{
  gIsEditor = 1;
  gFullscreen = 1;
  gZarnith->mAnotherThreadWantsToToggleFullScreen = 1;
  EXPECT_EQ(ZFShowMessageBox(u"Save first?", nullptr, 4), 6);
  EXPECT_EQ(Events(), kSwitchedSystemBox);
  EXPECT_EQ(gZarnith->mAnotherThreadWantsToToggleFullScreen, 0);

  struct Case
  {
    const char* name;
    int32 editor, fullscreen;
    bool mainWindow;
    const char* box;
  };
  const Case cases[] = {
      {"windowed", 1, 0, true, "system box flagged"},
      {"no main window", 1, 1, false, "system box flagged"},
      {"in-game box", 0, 1, true, "in-game box"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard<std::mutex> hold(sEventLock);
      sEvents.clear();
    }
    gIsEditor = c.editor;
    gFullscreen = c.fullscreen;
    ZUPlatformWindow* mainWindow = mManager->mMainWindow;
    if (!c.mainWindow)
      mManager->mMainWindow = nullptr;
    EXPECT_EQ(ZFShowMessageBox(u"Save first?", nullptr, 4), 6);
    EXPECT_EQ(Events(), std::vector<std::string>{c.box});
    mManager->mMainWindow = mainWindow;
  }
}

// Before the main loop's first pass (during start-up the main thread may be waiting for this
// very thread) and after its last, nobody would make the switch: the box is shown at once.
TEST_F(MessageBoxRoutingTest, AnotherThreadsSystemBoxDoesNotWaitWhileTheMainLoopIsNotRunning)
{
  gIsEditor = 1;
  gFullscreen = 1;
  gIsMainLoopRunning = 0;
  EXPECT_EQ(ShowFromAnotherThread(u"From a loader"), 6);
  EXPECT_EQ(Events(), std::vector<std::string>{"system box flagged"});
  EXPECT_EQ(gZarnith->mAnotherThreadWantsToToggleFullScreen, 0);

  // The loader threads of start-up run before the engine object exists.
  {
    std::lock_guard<std::mutex> hold(sEventLock);
    sEvents.clear();
  }
  ZOZarnith* engine = gZarnith;
  gZarnith = nullptr;
  gIsEditor = 0;
  EXPECT_EQ(ShowFromAnotherThread(u"From a loader"), 6);
  EXPECT_EQ(Events(), std::vector<std::string>{"system box flagged"});
  gZarnith = engine;
}

TEST_F(MessageBoxRoutingTest, AnotherThreadsSystemBoxWaitsForTheMainLoopToSwitch)
{
  gZarnith->Init();
  // No particle ticker outlives the test's thread manager.
  StopParticleTicker();
  // An inactive editor would sleep a second in every pass.
  const int32 wasActive = gApplicationActive;
  gApplicationActive = 1;
  gFixedFrameTime = 0.05f;
  gTotalTime = 10.0f;
  gIsEditor = 1;
  gFullscreen = 1;
  gIsMainLoopRunning = 1;
  std::atomic<int> answer{-1};
  std::thread other([&] { answer = ZFShowMessageBox(u"From a worker", nullptr, 4); });
  // Generous: the wait ends as soon as the answer comes; a loaded machine may be slow to run passes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (answer == -1 && std::chrono::steady_clock::now() < deadline)
  {
    ZFMainLoopPass(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Whatever happened, the other thread must not be left waiting.
  gIsMainLoopRunning = 0;
  other.join();
  gApplicationActive = wasActive;
  EXPECT_EQ(answer, 6);
  EXPECT_EQ(Events(), kSwitchedSystemBox);
  EXPECT_EQ(gZarnith->mAnotherThreadWantsToToggleFullScreen, 0);
}

// A request still open when the loop ends is taken back: the box is shown and nothing is
// switched back afterwards.
TEST_F(MessageBoxRoutingTest, AnotherThreadStopsWaitingWhenTheMainLoopEnds)
{
  gIsEditor = 1;
  gFullscreen = 1;
  gIsMainLoopRunning = 1;
  std::atomic<int> answer{-1};
  std::thread other([&] { answer = ZFShowMessageBox(u"From a worker", nullptr, 4); });
  std::atomic_ref<int32> request(gZarnith->mAnotherThreadWantsToToggleFullScreen);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!request.load() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(request.load(), 1);
  gIsMainLoopRunning = 0;
  other.join();
  EXPECT_EQ(answer, 6);
  EXPECT_EQ(Events(), std::vector<std::string>{"system box flagged"});
  EXPECT_EQ(request.load(), 0);
}
}  // namespace
