// The program's main window shows an element's tooltip text: UIFixture runs in this process under
// a virtual X server; the scripted pointer (code 2000) rests on "Confirm" for a second, its tip
// shows the button's text word for word, and the test input's press puts it away.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "compat/CompatWindow.h"
#include "engine/core/EngineStartup.h"
#include "engine/core/MainLoop.h"
#include "engine/core/Zarnith.h"
#include "engine/ui/UIElements.h"
#include "foundation/core/FrameClock.h"
#include "testsuite/TestRunner.h"
#include "testsuite/TestSuiteDataTypeLoader.h"
#include "velmora/bindings/VelmoraDataTypeLoader.h"
#include "velmora/rules/GameStartup.h"
#include "windows/window/WindowsWindowManager.h"

namespace
{
using Clock = std::chrono::steady_clock;

const char16_t kTip[] = u"Asks before it acts";

// Main-loop passes until inDone says so or inSeconds pass; false on timeout or the program's end.
template <class F>
bool RunUntil(double inSeconds, F inDone)
{
  const Clock::time_point end =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(inSeconds));
  while (ZFIsRunning() && Clock::now() < end)
  {
    ZFMainLoopPass(1);
    if (inDone())
      return true;
  }
  return false;
}

// Ends the process: 0 when the tip showed the text and a press hid it; the reason otherwise.
[[noreturn]] void RunTooltipInTheWindow()
{
  setenv("ZARNITH_QUIT_AFTER_FRAMES", "100000", 1);
  setenv("ZARNITH_STARTUP_SECONDS", "0", 1);
  unsetenv("ZARNITH_TEST_INPUT");
  unsetenv("ZARNITH_TEST_COMMANDS");
  gModuleEntries.mGameDataTypeLoader = ZFLoadGameScriptClasses;
  gModuleEntries.mTestSuiteDataTypeLoader = TestSuiteDataTypeLoader;
  gModuleEntries.mRunTestSuite = RunTestSuite;
  gModuleEntries.mGameStartupHook = ZFGameStartupHook;
  const int32 outcome = ZFStartProgram(u"UIFixture");
  ZUWindowsWindow* window =
      outcome == 0 && gWindowManager ? dynamic_cast<ZUWindowsWindow*>(gWindowManager->mMainWindow) : nullptr;
  if (!window)
  {
    std::fprintf(stderr, "no main window (start-up outcome %d)\n", int(outcome));
    std::_Exit(2);
  }
  ZFReadTestAidsFromEnvironment();
  gIsMainLoopRunning = 1;
  std::string failure;
  // The HUD's "Confirm" registers its tool once it is placed.
  const ZUWindowsWindow::ZCTooltip* tool = nullptr;
  RunUntil(120.0, [&] {
    for (const ZUWindowsWindow::ZCTooltip& t : window->mTooltips)
      if (t.mElement && t.mElement->mTooltipText == ZUString(kTip) && t.mRect.mBottomRight.mX > t.mRect.mTopLeft.mX)
        tool = &t;
    return tool != nullptr;
  });
  if (!tool)
    failure = "no tool for Confirm among " + std::to_string(window->mTooltips.size());
  else
  {
    // The pointer onto the tool's centre two frames on, as the test input delivers it.
    const int32 x = int32((tool->mRect.mTopLeft.mX + tool->mRect.mBottomRight.mX) / 2.0f);
    const int32 y = int32((tool->mRect.mTopLeft.mY + tool->mRect.mBottomRight.mY) / 2.0f);
    const std::string input = std::to_string(gZarnith->mFrameCount + 2) + ":2000:" + std::to_string(x) + ":" +
                              std::to_string(y);
    setenv("ZARNITH_TEST_INPUT", input.c_str(), 1);
    ZFReadTestAidsFromEnvironment();
    // Resting there shows the tip (after half a second); a busy machine may take many seconds to
    // deliver the move and run the frames, so the wait is for the tip, with a generous deadline.
    const auto shown = [window] { return CompatTooltipIsShown(window->mTooltipProviderHWnd); };
    if (!RunUntil(120.0, shown))
      failure = "no tip within two minutes on Confirm at " + std::to_string(x) + ", " + std::to_string(y);
    else if (CompatTooltipGetLines(window->mTooltipProviderHWnd) != std::vector<std::u16string>{kTip})
      failure = "the tip's lines are not the button's text";
    else
    {
      // The test input's press (code 2001), as a script gives it.
      const std::string press = std::to_string(gZarnith->mFrameCount + 2) + ":2001:0:1";
      setenv("ZARNITH_TEST_INPUT", press.c_str(), 1);
      ZFReadTestAidsFromEnvironment();
      // Well short of the tip's own time-out, so that only the press can have hidden it.
      if (!RunUntil(20.0, [&shown] { return !shown(); }))
        failure = "the press left the tip shown";
    }
  }
  gIsMainLoopRunning = 0;
  ZFClearTestAids();
  const int32 code = ZFEndProgram(outcome);
  std::fprintf(stderr, "tooltip: %s, exit %d\n", failure.empty() ? "ok" : failure.c_str(), int(code));
  std::_Exit(failure.empty() && code == 0 ? 0 : 3);
}
}  // namespace

TEST(TooltipWindowRun, ConfirmsTipShowsItsTextAndAPressHidesIt)
{
  if (!CompatWindowHasDisplay())
  {
    GTEST_SKIP() << "gl-window skipped: no display";
    return;
  }
  // A process of its own: the program's start-up and shutdown run once per process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunTooltipInTheWindow(), ::testing::ExitedWithCode(0), "tooltip: ok");
}
