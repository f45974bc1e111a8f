// Where a window's input goes: an open pop-up menu swallows it, a closing window refuses it, a
// key waiting to be bound goes to the player's brain, the top screen is offered it, then (main
// window only) the engine object, then the main window's own keys. Analog input reaches the
// engine object from every window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/RunningFlag.h"
#include "tests/engine/EngineTypesFixture.h"
#include "windows/window/HeadlessWindowManager.h"

namespace
{
// What each stage did, in order.
std::vector<std::string> sSteps;
// These switches stand for the world's answers. Prepare sets them from the case's flags and the
// hook functions below read them.
bool sScreenConsumes = false;
int32 sEngineConsumes = 0;
bool sHasBrain = true;
int32 sBoundCode = -1;

// Takes the place of the screen's own input handling through gUIScreenHooks. The step is written
// before the answer, so a screen that consumes the event is still seen in the list.
bool ScreenInput(ZOUIScreen*, int32, int32, int32, float)
{
  sSteps.push_back("screen");
  return sScreenConsumes;
}
bool ScreenAnalog(ZOUIScreen*, int32, int32, int32, float)
{
  sSteps.push_back("screen analog");
  return sScreenConsumes;
}
int32 EngineInput(ZOObject*, int32, int32, int32, float)
{
  sSteps.push_back("engine");
  return sEngineConsumes;
}
int32 EngineAnalog(ZOObject*, int32, int32, int32, float)
{
  sSteps.push_back("engine analog");
  return sEngineConsumes;
}
// Without a brain it answers false and writes no step, and the window then keeps the waiting
// action. With one, the code is kept so a test can check which key was bound.
bool BindKey(int32, int32 inCode, const ZUString&)
{
  if (!sHasBrain)
    return false;
  sSteps.push_back("bind");
  sBoundCode = inCode;
  return true;
}
// Permission is fixed, so whether a "scoreboard" step appears depends on the routing of the key
// alone.
bool ScoreBoardAllowed(ZUPlatformWindow*)
{
  return true;
}
void ToggleScoreBoard(ZOObject*)
{
  sSteps.push_back("scoreboard");
}
// This and the next hook give the pause code fixed answers under which it goes on to PauseMenu, so
// a "pause" step marks a key that got that far.
int32 StageOne(ZOObject*)
{
  return 1;
}
int32 NoScoreBoardShowing(ZOObject*)
{
  return 0;
}
void PauseMenu(ZOObject*)
{
  sSteps.push_back("pause");
}

// Conditions of one routing case.
enum ERoutingSetup
{
  // The values are single bits, so a case combines conditions with | and 0 means a plain main
  // window with one screen.
  ERS_OtherWindow = 1 << 0,
  ERS_OpenMenu = 1 << 1,        // a pop-up menu is the last window
  ERS_OwnedMenu = 1 << 2,       // ... and belongs to a screen's menu chain
  ERS_CloseRequested = 1 << 3,  // of the receiving window
  ERS_ScreenConsumes = 1 << 4,
  ERS_EngineConsumes = 1 << 5,
  ERS_AwaitingKey = 1 << 6,
  ERS_NoBrain = 1 << 7,
  ERS_Commander = 1 << 8,
  ERS_Shift = 1 << 9,
  ERS_Alt = 1 << 10,
  ERS_CommanderStacked = 1 << 11,
  ERS_NoScreen = 1 << 12,
  ERS_ToMenu = 1 << 13,  // the open menu receives the event
};

class InputRoutingTest : public ZTEngineTypesTest
{
protected:
  // Puts recording functions behind the screen, engine, window and pause hooks, so a test sees the
  // order of the stages without the real handlers running.
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    ASSERT_EQ(gWindowManager, nullptr);
    mManager = new ZUHeadlessWindowManager;
    gZarnith = CreateEngineObject();
    ASSERT_TRUE(gZarnith);
    // Plain objects are enough for the game logic and the input handler, as the hooks answer in
    // their place. They still have to be there: without a handler the engine object consumes
    // nothing, which a test below checks.
    mGameLogic = Root(ZFCreateObject(ZOObject::sClass, ZUID(), nullptr, ZO_NO_TEMPLATE, nullptr, 0));
    mInputHandler = Root(ZFCreateObject(ZOObject::sClass, ZUID(), nullptr, ZO_NO_TEMPLATE, nullptr, 0));
    gZarnith->mGameLogic = mGameLogic;
    gZarnith->mInputHandler = mInputHandler;
    gZarnith->mCommanderScreen = MakeScreen();
    // The tick hook stays the default one; just the two input hooks are replaced.
    gUIScreenHooks = {kDefaultUIScreenHooks.mTick, ScreenInput, ScreenAnalog};
    gInputHandlerHooks = {EngineInput, EngineAnalog};
    gWindowInputHooks = {BindKey, ScoreBoardAllowed, ToggleScoreBoard};
    gGameLogicPauseHooks = {StageOne, NoScoreBoardShowing, PauseMenu};
    // Controller 1 is the playing one, so cases that send from controller 2 or 3 are the "other
    // pad" ones.
    gPlayingControllerIndex = 1;
    gIsRunning = 1;
    gExitCode = 0;
  }

  // The hooks and flags are globals that outlive the fixture, so each is put back to its default
  // here or later tests would run with the recording functions. The windows go first, before the
  // screens they show lose their root mark.
  void TearDown() override
  {
    ZFDeleteWindowManager();
    for (ZOObject* object : mRooted)
      object->SetIsRoot(false);
    // SetUp may have stopped before the engine object was created.
    if (gZarnith)
      gZarnith->SetIsRoot(false);
    gZarnith = nullptr;
    gUIScreenHooks = kDefaultUIScreenHooks;
    gInputHandlerHooks = kDefaultInputHandlerHooks;
    gWindowInputHooks = kDefaultWindowInputHooks;
    gGameLogicPauseHooks = kDefaultGameLogicPauseHooks;
    gPlayingControllerIndex = 0;
    gIsRunning = 1;
    gExitCode = 0;
    ZTEngineTypesTest::TearDown();
  }

  ZOObject* Root(ZOObject* inObject)
  {
    inObject->SetIsRoot(true);
    mRooted.push_back(inObject);
    return inObject;
  }

  ZOUIScreen* MakeScreen()
  {
    return static_cast<ZOUIScreen*>(
        Root(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0)));
  }

  // The window that receives the event, with the conditions of the case applied.
  ZUPlatformWindow* Prepare(int32 inSetup)
  {
    // The recordings and switches are set anew for each case; the windows and screens of the case
    // before must already have been removed by Reset.
    sSteps.clear();
    sBoundCode = -1;
    sScreenConsumes = (inSetup & ERS_ScreenConsumes) != 0;
    sEngineConsumes = (inSetup & ERS_EngineConsumes) ? 1 : 0;
    sHasBrain = !(inSetup & ERS_NoBrain);
    mManager->mIsShiftDown = (inSetup & ERS_Shift) ? 1 : 0;
    mManager->mIsAltDown = (inSetup & ERS_Alt) ? 1 : 0;
    gZarnith->mEnableCommander = (inSetup & ERS_Commander) ? 1 : 0;
    gZarnith->mActionForWhichAwaitingKey = ZUString((inSetup & ERS_AwaitingKey) ? u"Fire" : u"");
    gZarnith->mIsPaused = 0;
    ZUPlatformWindow* window = mManager->mMainWindow;
    if (inSetup & ERS_OtherWindow)
      window = mManager->CreatePlatformWindow(ZCVector2(5, 5), 100, 100, ZUString(), 0);
    // A new screen for each case, so the receiving window starts with one screen unless the case
    // asks for none.
    if (!(inSetup & ERS_NoScreen))
      window->PushScreen(MakeScreen());
    // Pushed after the ordinary screen, so the commander screen ends up on top of it.
    if (inSetup & ERS_CommanderStacked)
      window->PushScreen(static_cast<ZOUIScreen*>(gZarnith->mCommanderScreen));
    if (inSetup & ERS_OpenMenu)
    {
      ZUPlatformWindow* menu = mManager->CreateMenuWindow(ZCRect(0, 0, 10, 10), 10, 10);
      if (inSetup & ERS_OwnedMenu)
        menu->SetPopUpOwnerScreen(MakeScreen());
      // Has an effect together with ERS_OpenMenu alone, since the menu is made in the enclosing
      // branch. The menu gets a screen of its own, which then records the event.
      if (inSetup & ERS_ToMenu)
      {
        window = menu;
        window->PushScreen(MakeScreen());
      }
    }
    // Comes after the window has been chosen, so the flag lands on the one that receives the
    // event, be it the main window, another one or the menu.
    window->mIsCloseRequested = (inSetup & ERS_CloseRequested) ? 1 : 0;
    return window;
  }

  void Reset()
  {
    ZUPlatformWindow* main = mManager->mMainWindow;
    main->PopAllScreens();
    // Relies on a window leaving mWindows when it is deleted; otherwise the loop would not end. It
    // works from the back, so the first entry, the main window, is the one that stays.
    while (mManager->mWindows.GetLength() > 1)
      delete mManager->mWindows.GetLast();
    // The main window lives on through the whole table, so a close request from one case would
    // make it refuse the input of the next.
    main->mIsCloseRequested = 0;
  }

  ZUHeadlessWindowManager* mManager = nullptr;
  ZOObject* mGameLogic = nullptr;
  ZOObject* mInputHandler = nullptr;
  std::vector<ZOObject*> mRooted;
};

TEST_F(InputRoutingTest, HandleInputOffersEachStageInOrderAndActsOnTheMainWindowsKeys)
{
  struct Case
  {
    const char* name;
    int32 setup;
    // Controller 1 is the playing one. Type 0 is a press and 1 a release: code 27 pauses when
    // pressed by controller 1, does nothing when released, and is consumed without a pause when it
    // comes from controller 2.
    int32 controller;
    int32 code;
    int32 type;
    bool consumed;
    std::vector<std::string> steps;
  };
  const std::vector<std::string> toEngine = {"screen", "engine"};
  const Case cases[] = {
      {"open menu swallows", ERS_OpenMenu, 1, 65, 0, true, {}},
      {"other windows blocked too", ERS_OpenMenu | ERS_OtherWindow, 1, 65, 0, true, {}},
      {"the menu's own events pass", ERS_OpenMenu | ERS_ToMenu, 1, 27, 0, false, {"screen"}},
      {"menu of a chain does not", ERS_OpenMenu | ERS_OwnedMenu, 1, 65, 0, false, toEngine},
      {"closing window refuses", ERS_CloseRequested, 1, 65, 0, false, {}},
      {"screen consumes", ERS_ScreenConsumes, 1, 65, 0, true, {"screen"}},
      {"engine consumes", ERS_EngineConsumes, 1, 65, 0, true, toEngine},
      {"no screen: engine", ERS_NoScreen | ERS_EngineConsumes, 1, 65, 0, true, {"engine"}},
      {"other window: no engine", ERS_OtherWindow, 1, 65, 0, false, {"screen"}},
      {"other window: no keys", ERS_OtherWindow, 1, 27, 0, false, {"screen"}},
      {"key bound then routed", ERS_AwaitingKey, 1, 65, 0, false, {"bind", "screen", "engine"}},
      {"bound even when consumed", ERS_AwaitingKey | ERS_ScreenConsumes, 1, 66, 0, true, {"bind", "screen"}},
      {"release binds nothing", ERS_AwaitingKey, 1, 65, 1, false, toEngine},
      {"keys act on presses only", 0, 1, 27, 1, false, toEngine},
      {"escape pauses", 0, 1, 27, 0, true, {"screen", "engine", "pause"}},
      {"escape, other pad", 0, 2, 27, 0, true, toEngine},
      {"start pauses", 0, 1, 1007, 0, true, {"screen", "engine", "pause"}},
      {"back: scoreboard", 0, 1, 1006, 0, true, {"screen", "engine", "scoreboard"}},
      {"back, other pad", 0, 3, 1006, 0, true, toEngine},
      {"tab: scoreboard", 0, 1, 9, 0, false, {"screen", "engine", "scoreboard"}},
      {"tab: commander", ERS_Commander, 1, 9, 0, true, toEngine},
      {"shift tab", ERS_Commander | ERS_Shift, 1, 9, 0, false, toEngine},
      {"tilde without commander", 0, 1, 192, 0, false, toEngine},
      {"shift tilde", ERS_Commander | ERS_Shift, 1, 192, 0, true, toEngine},
      {"alt F4", ERS_Alt, 1, 115, 0, false, toEngine},
      {"F4", 0, 1, 115, 0, false, toEngine},
      {"other key", ERS_Commander, 1, 65, 0, false, toEngine},
  };
  for (const Case& c : cases)
  {
    ZUPlatformWindow* window = Prepare(c.setup);
    // Counted after Prepare, so the commander screen pushed by a key is the one possible
    // difference.
    const int32 screensBefore = window->mUIStack.GetLength();
    EXPECT_EQ(window->HandleInput(c.controller, c.code, c.type, 1.0f), c.consumed) << c.name;
    EXPECT_EQ(sSteps, c.steps) << c.name;
    // Tab (9) and tilde (192) are consumed exactly when they open the commander. Tab without the
    // commander shows the scoreboard and Shift with Tab does nothing; both return false and leave
    // the stack as it was.
    const bool commanderPushed = c.code == 9 || c.code == 192 ? c.consumed : false;
    EXPECT_EQ(window->mUIStack.GetLength(), screensBefore + (commanderPushed ? 1 : 0)) << c.name;
    // PauseMenu records a step and leaves this flag alone, so the check shows that the pause code
    // itself sets it, and does so in the pausing cases alone.
    EXPECT_EQ(gZarnith->mIsPaused, (c.steps.empty() || c.steps.back() != "pause") ? 0 : 1) << c.name;
    // F4 ends the program with Alt held; the "F4" case has the same code without Alt and must
    // leave the flag at 1.
    const bool quits = c.setup == ERS_Alt && c.code == 115;
    EXPECT_EQ(gIsRunning.load(), quits ? 0 : 1) << c.name;
    // The Alt and F4 case has cleared the flag, and the next case expects to start from 1.
    gIsRunning = 1;
    Reset();
  }
}

TEST_F(InputRoutingTest, AWaitingActionIsKeptUntilABrainTakesTheKey)
{
  // BindKey declines without a brain, so the action name must survive the key press. The second
  // half repeats the press with a brain, and the name is then emptied.
  ZUPlatformWindow* window = Prepare(ERS_AwaitingKey | ERS_NoBrain);
  window->HandleInput(1, 70, 0, 1.0f);
  EXPECT_EQ(std::u16string(gZarnith->mActionForWhichAwaitingKey.GetCString()), u"Fire");
  Reset();
  window = Prepare(ERS_AwaitingKey);
  window->HandleInput(1, 70, 0, 1.0f);
  EXPECT_EQ(sBoundCode, 70);
  EXPECT_EQ(gZarnith->mActionForWhichAwaitingKey.GetStringLength(), 0);
}

TEST_F(InputRoutingTest, CommanderScreenIsPushedOnceAndNeverWhenMissing)
{
  // The commander screen is already on top, so the key is still consumed but the stack keeps its
  // two screens.
  ZUPlatformWindow* window = Prepare(ERS_Commander | ERS_CommanderStacked);
  const int32 before = window->mUIStack.GetLength();
  EXPECT_TRUE(window->HandleInput(1, 9, 0, 1.0f));
  EXPECT_EQ(window->mUIStack.GetLength(), before);
  Reset();
  // With no commander screen the tilde key is consumed all the same, and the stack keeps just the
  // one screen from Prepare.
  gZarnith->mCommanderScreen = nullptr;
  window = Prepare(ERS_Commander);
  EXPECT_TRUE(window->HandleInput(1, 192, 0, 1.0f));
  EXPECT_EQ(window->mUIStack.GetLength(), 1);
}

TEST_F(InputRoutingTest, WithoutAnInputHandlerTheEngineConsumesNothing)
{
  // Prepare leaves the handler alone, so it stays null for the event. The hook would answer 1
  // here, yet no "engine" step is written, which shows that it is not called at all.
  gZarnith->mInputHandler = nullptr;
  ZUPlatformWindow* window = Prepare(ERS_EngineConsumes);
  EXPECT_FALSE(window->HandleInput(1, 65, 0, 1.0f));
  EXPECT_EQ(sSteps, std::vector<std::string>{"screen"});
  EXPECT_EQ(gZarnith->HandleAnalogInput(0, 2000, 0, 1.0f), 0);
}

TEST_F(InputRoutingTest, AnalogInputReachesTheEngineFromEveryWindow)
{
  struct Case
  {
    const char* name;
    int32 setup;
    bool consumed;
    std::vector<std::string> steps;
  };
  // The second and third rows differ from digital input: a window other than the main one still
  // reaches the engine object, and the engine's answer becomes the result. An open menu and a
  // closing window stop the event before the screen, as they do for keys.
  const Case cases[] = {
      {"main window", ERS_EngineConsumes, true, {"screen analog", "engine analog"}},
      {"other window", ERS_OtherWindow | ERS_EngineConsumes, true, {"screen analog", "engine analog"}},
      {"engine declines", ERS_OtherWindow, false, {"screen analog", "engine analog"}},
      {"screen consumes", ERS_OtherWindow | ERS_ScreenConsumes, true, {"screen analog"}},
      {"open menu swallows", ERS_OpenMenu | ERS_EngineConsumes, true, {}},
      {"closing window refuses", ERS_OtherWindow | ERS_CloseRequested | ERS_EngineConsumes, false, {}},
  };
  for (const Case& c : cases)
  {
    ZUPlatformWindow* window = Prepare(c.setup);
    EXPECT_EQ(window->HandleAnalogInput(0, 2000, 0, 0.5f), c.consumed) << c.name;
    EXPECT_EQ(sSteps, c.steps) << c.name;
    Reset();
  }
}

TEST_F(InputRoutingTest, PumpedEventsTrackModifiersAndReachTheirWindow)
{
  ZUPlatformWindow* main = Prepare(0);
  // Code 18 is the Alt key. It is sent as an event instead of setting mIsAltDown, so the test
  // shows that pumping updates the modifier in time for the F4 press queued after it.
  mManager->QueueInput(main, 0, 18, 0, 1.0f);
  mManager->QueueInput(main, 1, 115, 0, 1.0f);
  mManager->QueueAnalogInput(main, 0, 2000, 0, 3.0f);
  mManager->PumpMessages();
  EXPECT_EQ(mManager->mIsAltDown, 1);
  // Alt with F4 has asked the program to end, but the analog event queued behind them is still
  // delivered, as the last two steps show. The Alt press itself is routed like another key.
  EXPECT_EQ(gIsRunning.load(), 0);
  EXPECT_EQ(sSteps, (std::vector<std::string>{"screen", "engine", "screen", "engine", "screen analog",
                                              "engine analog"}));
  // Type 1 is the release, which has to clear the flag again; a modifier that stayed set would
  // turn a later plain F4 into a request to quit.
  mManager->QueueInput(main, 0, 18, 1, 1.0f);
  mManager->PumpMessages();
  EXPECT_EQ(mManager->mIsAltDown, 0);
  EXPECT_FALSE(mManager->IsModifierDown(18));
}
}  // namespace
