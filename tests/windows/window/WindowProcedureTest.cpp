// The SDL window manager's windows and window procedure on the dummy driver: titles, cascading,
// keys and characters, the mouse, pop-up chains, closing and quitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compat/CompatTime.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/core/MainLoop.h"
#include "engine/core/TestInput.h"
#include "tests/common/LogCapture.h"
#include "tests/windows/window/SDLWindowFixture.h"
#include "foundation/core/RunningFlag.h"

namespace
{
class WindowProcedureTest : public ZTSDLWindowTest
{
protected:
  // inElement's tool over the main window's corner and the pointer resting on it past the
  // system's delay: its tip shows.
  void ShowTipOf(ZOUIElement* inElement)
  {
    mMain->AddTooltip(inElement, ZCRect(0.0f, 0.0f, 50.0f, 50.0f));
    int64_t ticks = 0, perSecond = 1;
    ASSERT_TRUE(CompatGetCounterFrequency(&perSecond) && CompatReadCounter(&ticks));
    const double t0 = double(ticks) / double(perSecond) + 1000.0;
    mMain->TrackTooltip(10.0f, 10.0f, t0);
    mMain->UpdateTooltip(t0 + 1.0);
    ASSERT_TRUE(CompatTooltipIsShown(mMain->mTooltipProviderHWnd));
  }
};

TEST_F(WindowProcedureTest, WindowsCarryTheTitleAndCascadeOffExistingOnes)
{
  ZChar title[128] = {};
  mMain->GetTitle(title);
  EXPECT_EQ(std::u16string(title), u"Voxaran: Q\u00B7L\u00B7M");
  // GetTitle gives at most 100 characters.
  std::u16string longTitle(150, u'\u00E9');
  mMain->SetTitle(longTitle.c_str());
  mMain->GetTitle(title);
  EXPECT_EQ(std::u16string(title), longTitle.substr(0, 100));

  ZCVector2 at;
  mMain->GetPosition(at, true);
  ZUPlatformWindow* second = mManager->CreatePlatformWindow(at, 100, 100, ZUString(), 0);
  ZUPlatformWindow* third = mManager->CreatePlatformWindow(at, 100, 100, ZUString(), 0);
  ZCVector2 secondAt, thirdAt;
  second->GetPosition(secondAt, true);
  third->GetPosition(thirdAt, true);
  EXPECT_EQ(secondAt.mX, at.mX + 25.0f);
  EXPECT_EQ(secondAt.mY, at.mY + 25.0f);
  EXPECT_EQ(thirdAt.mX, at.mX + 50.0f);
  // Pop-up menus are not cascaded.
  ZUPlatformWindow* menu = mManager->CreatePlatformWindow(at, 50, 50, ZUString(), EWF_PopUpMenu);
  ZCVector2 menuAt;
  menu->GetPosition(menuAt, true);
  EXPECT_EQ(menuAt.mX, at.mX);
}

struct ZTKeyCase
{
  SDL_Scancode mScanCode;
  SDL_Keycode mSymbol;
  int32 mCode;
};

TEST_F(WindowProcedureTest, KeysGiveVirtualKeyCodesLettersAndDigitsBySymbol)
{
  const ZTKeyCase cases[] = {
      {SDL_SCANCODE_A, SDLK_a, 65},
      // An AZERTY A key (position Q) is still A.
      {SDL_SCANCODE_Q, SDLK_a, 65},
      {SDL_SCANCODE_Z, SDLK_z, 90},
      {SDL_SCANCODE_1, SDLK_1, 49},
      {SDL_SCANCODE_0, SDLK_0, 48},
      // A digit row key whose symbol is no digit goes by position.
      {SDL_SCANCODE_1, SDLK_AMPERSAND, 49},
      {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 192},
      {SDL_SCANCODE_GRAVE, SDLK_CARET, 192},
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 16},
      {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 16},
      {SDL_SCANCODE_LCTRL, SDLK_LCTRL, 17},
      {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 17},
      {SDL_SCANCODE_LALT, SDLK_LALT, 18},
      {SDL_SCANCODE_RALT, SDLK_RALT, 18},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, 96},
      {SDL_SCANCODE_KP_9, SDLK_KP_9, 105},
      {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 106},
      {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 107},
      {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 109},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 110},
      {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 111},
      {SDL_SCANCODE_F1, SDLK_F1, 112},
      {SDL_SCANCODE_F4, SDLK_F4, 115},
      {SDL_SCANCODE_F12, SDLK_F12, 123},
      {SDL_SCANCODE_F24, SDLK_F24, 135},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, 32},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, 37},
      {SDL_SCANCODE_UP, SDLK_UP, 38},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 39},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, 40},
      {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 33},
      {SDL_SCANCODE_HOME, SDLK_HOME, 36},
      {SDL_SCANCODE_INSERT, SDLK_INSERT, 45},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, 46},
      {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 186},
      {SDL_SCANCODE_MINUS, SDLK_MINUS, 189},
      {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, 219},
      {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 222},
      {SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, 144},
      {SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, 145},
  };
  for (const ZTKeyCase& key : cases)
  {
    PushKey(mMain, true, key.mScanCode, key.mSymbol);
    PushKey(mMain, true, key.mScanCode, key.mSymbol, 0, true);
    PushKey(mMain, false, key.mScanCode, key.mSymbol);
    const std::vector<ZTInputRecord> expected = {Input(key.mCode, 0), Input(key.mCode, 2), Input(key.mCode, 1)};
    EXPECT_EQ(Pump(), expected) << "scan code " << key.mScanCode;
  }
}

TEST_F(WindowProcedureTest, IsKeyCodeAcceptsTheTextKeysOnly)
{
  const std::pair<int32, int32> accepted[] = {{8, 9},     {12, 13},   {27, 27},   {32, 41},   {43, 57},
                                              {65, 90},   {96, 135},  {144, 145}, {160, 165}, {186, 192},
                                              {219, 222}};
  for (int32 code = -1; code < 1100; ++code)
  {
    bool expected = false;
    for (const auto& range : accepted)
      expected = expected || (code >= range.first && code <= range.second);
    // 42 lies between the two ranges 32..41 and 43..47 and is not a text key.
    EXPECT_EQ(mManager->IsKeyCode(code), expected && code != 42) << code;
  }
}

TEST_F(WindowProcedureTest, ModifierKeysSetTheirFlagsAndAltF4ReachesTheEngine)
{
  PushKey(mMain, true, SDL_SCANCODE_RALT, SDLK_RALT);
  PushKey(mMain, true, SDL_SCANCODE_F4, SDLK_F4, KMOD_RALT);
  EXPECT_EQ(Pump(), (std::vector<ZTInputRecord>{Input(18, 0), Input(115, 0)}));
  EXPECT_TRUE(mManager->IsModifierDown(18));
  EXPECT_FALSE(mManager->IsModifierDown(16));
  EXPECT_EQ(gIsRunning, 1);
  PushKey(mMain, false, SDL_SCANCODE_RALT, SDLK_RALT);
  Pump();
  EXPECT_FALSE(mManager->IsModifierDown(18));
}

TEST_F(WindowProcedureTest, TranslatedKeysAndTextGiveCharactersAsUtf16Units)
{
  PushKey(mMain, true, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
  PushKey(mMain, true, SDL_SCANCODE_TAB, SDLK_TAB);
  PushKey(mMain, true, SDL_SCANCODE_RETURN, SDLK_RETURN);
  PushKey(mMain, true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  PushKey(mMain, true, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL);
  PushKey(mMain, true, SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL);
  // Without Control a letter gives its key only; its character is SDL's text.
  PushKey(mMain, false, SDL_SCANCODE_LCTRL, SDLK_LCTRL);
  PushKey(mMain, true, SDL_SCANCODE_E, SDLK_e);
  SDL_Event text = {};
  text.type = SDL_TEXTINPUT;
  text.text.windowID = IdOf(mMain);
  std::strcpy(text.text.text, "\xC3\xA9\xF0\x9F\x98\x80");  // é and U+1F600
  ASSERT_EQ(SDL_PushEvent(&text), 1);
  const std::vector<ZTInputRecord> expected = {
      Input(8, 0),  Input(8, 3),  Input(9, 0),      Input(9, 3),      Input(13, 0),     Input(13, 3),
      Input(27, 0), Input(27, 3), Input(17, 0),     Input(67, 0),     Input(3, 3),      Input(17, 1),
      Input(69, 0), Input(0xE9, 3), Input(0xD83D, 3), Input(0xDE00, 3)};
  EXPECT_EQ(Pump(), expected);
}

TEST_F(WindowProcedureTest, ControlWSwitchesTheApplicationOnlyOnAFreshPress)
{
  ASSERT_EQ(mManager->mIsApplicationActive, 1);
  PushKey(mMain, true, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL);
  PushKey(mMain, true, SDL_SCANCODE_W, SDLK_w, KMOD_LCTRL);
  PushKey(mMain, true, SDL_SCANCODE_W, SDLK_w, KMOD_LCTRL, true);
  Pump();
  EXPECT_EQ(mManager->mIsApplicationActive, 0);
  PushKey(mMain, false, SDL_SCANCODE_W, SDLK_w, KMOD_LCTRL);
  PushKey(mMain, true, SDL_SCANCODE_W, SDLK_w, KMOD_LCTRL);
  Pump();
  EXPECT_EQ(mManager->mIsApplicationActive, 1);
  // W alone does nothing to it.
  PushKey(mMain, false, SDL_SCANCODE_LCTRL, SDLK_LCTRL);
  PushKey(mMain, true, SDL_SCANCODE_W, SDLK_w);
  Pump();
  EXPECT_EQ(mManager->mIsApplicationActive, 1);
}

TEST_F(WindowProcedureTest, MotionSetsTheViewsMousePositionThenSendsWindowModeMotion)
{
  struct
  {
    int32 mX, mY;
    float mExpectedX, mExpectedY;
  } cases[] = {{10, 20, 10.0f, 20.0f}, {-5, 7, -5.0f, 7.0f}, {70000, 65535 + 3, 4464.0f, 2.0f}};
  for (const auto& motion : cases)
  {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = IdOf(mMain);
    event.motion.x = motion.mX;
    event.motion.y = motion.mY;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    EXPECT_EQ(Pump(), (std::vector<ZTInputRecord>{Analog(2000, 2, 1.0f)}));
    EXPECT_EQ(mMain->mMouseX, motion.mExpectedX);
    EXPECT_EQ(mMain->mMouseY, motion.mExpectedY);
  }
}

TEST_F(WindowProcedureTest, DoubleClicksOnlyInWindowsThatAskForThem)
{
  ZUPlatformWindow* tool = mManager->CreatePlatformWindow(ZCVector2(300, 300), 100, 100, ZUString(), EWF_DoubleClick);
  tool->PushScreen(MakeScreen());
  for (ZUPlatformWindow* window : {static_cast<ZUPlatformWindow*>(mMain), tool})
  {
    PushButton(window, true, SDL_BUTTON_LEFT, 1);
    PushButton(window, false, SDL_BUTTON_LEFT, 1);
    PushButton(window, true, SDL_BUTTON_LEFT, 2);
    PushButton(window, false, SDL_BUTTON_LEFT, 2);
    PushButton(window, true, SDL_BUTTON_RIGHT, 2);
    PushButton(window, true, SDL_BUTTON_MIDDLE, 1);
    PushButton(window, false, SDL_BUTTON_MIDDLE, 1);
    const int32 second = window == tool ? 4 : 0;
    const std::vector<ZTInputRecord> expected = {Input(2001, 0),      Input(2001, 1), Input(2001, second),
                                                 Input(2001, 1),      Input(2002, second), Input(2003, 0),
                                                 Input(2003, 1)};
    EXPECT_EQ(Pump(), expected);
  }
}

TEST_F(WindowProcedureTest, WheelNotchesUpArePositiveAndFlippedWheelsAreHonoured)
{
  struct
  {
    float mPrecise;
    uint32_t mDirection;
    std::vector<ZTInputRecord> mExpected;
  } cases[] = {
      {1.0f, SDL_MOUSEWHEEL_NORMAL, {Input(2004, 0, 1.0f)}},
      {-1.0f, SDL_MOUSEWHEEL_NORMAL, {Input(2005, 0, -1.0f)}},
      {0.5f, SDL_MOUSEWHEEL_NORMAL, {Input(2004, 0, 0.5f)}},
      {1.0f, SDL_MOUSEWHEEL_FLIPPED, {Input(2005, 0, -1.0f)}},
      {1.0e30f, SDL_MOUSEWHEEL_NORMAL, {Input(2004, 0, 1.0e30f)}},
      {0.0f, SDL_MOUSEWHEEL_NORMAL, {}},
  };
  for (const auto& wheel : cases)
  {
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = IdOf(mMain);
    event.wheel.preciseY = wheel.mPrecise;
    event.wheel.y = static_cast<Sint32>(wheel.mPrecise > 1e9f ? 1 : wheel.mPrecise);
    event.wheel.direction = wheel.mDirection;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    EXPECT_EQ(Pump(), wheel.mExpected) << wheel.mPrecise;
  }
}

TEST_F(WindowProcedureTest, ClicksElsewhereCloseOpenPopUpMenusButLeftUpDoesNot)
{
  struct
  {
    uint8_t mButton;
    bool mDown;
    bool mCloses;
  } cases[] = {{SDL_BUTTON_LEFT, false, false}, {SDL_BUTTON_LEFT, true, true}, {SDL_BUTTON_RIGHT, false, true},
               {SDL_BUTTON_MIDDLE, true, true}};
  for (const auto& click : cases)
  {
    ZUPlatformWindow* menu = mManager->CreateMenuWindow(ZCRect(10, 10, 60, 60), 50, 50);
    ASSERT_TRUE(menu);
    menu->SetPopUpOwnerScreen(mScreen);
    ASSERT_TRUE(menu->IsInPopUpMenu());
    PushButton(mMain, click.mDown, click.mButton);
    Pump();
    EXPECT_EQ(menu->mIsCloseRequested != 0, click.mCloses) << int(click.mButton) << " " << click.mDown;
    mManager->RenderWindows();
    if (!click.mCloses)
    {
      menu->mIsCloseRequested = 1;
      mManager->RenderWindows();
    }
    ASSERT_EQ(mManager->mWindows.GetLength(), 1);
  }
}

TEST_F(WindowProcedureTest, ClosingAndQuitting)
{
  ZUPlatformWindow* second = mManager->CreatePlatformWindow(ZCVector2(300, 300), 100, 100, ZUString(), 0);
  PushWindowEvent(second, SDL_WINDOWEVENT_CLOSE);
  Pump();
  EXPECT_EQ(second->mIsCloseRequested, 1);
  EXPECT_EQ(gIsRunning, 1);
  // SDL's quit is the main window's close: an orderly end with code 0.
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  Pump();
  EXPECT_EQ(gIsRunning, 0);
  EXPECT_EQ(gExitCode, 0);
}

TEST_F(WindowProcedureTest, QueuedEventsAreDeliveredAfterTheSystemsAndTheirModifiersCount)
{
  PushKey(mMain, true, SDL_SCANCODE_B, SDLK_b);
  mManager->QueueInput(mMain, 0, 16, 0, 1.0f);
  mManager->QueueAnalogInput(mMain, 2, 1016, 0, 99.0f);
  EXPECT_EQ(Pump(), (std::vector<ZTInputRecord>{Input(66, 0), Input(16, 0), Analog(1016, 0, 99.0f, 2)}));
  EXPECT_TRUE(mManager->IsModifierDown(16));
  mManager->QueueClose(mMain);
  Pump();
  EXPECT_EQ(gIsRunning, 0);
}

TEST_F(WindowProcedureTest, TheApplicationIsActiveWhileTheMainWindowHasTheFocus)
{
  ZUPlatformWindow* second = mManager->CreatePlatformWindow(ZCVector2(300, 300), 100, 100, ZUString(), 0);
  const int32 saved = gApplicationActive;
  struct
  {
    ZUPlatformWindow* mWindow;
    uint8_t mWhat;
    int32 mActive;
  } cases[] = {{mMain, SDL_WINDOWEVENT_FOCUS_LOST, 0},
               {second, SDL_WINDOWEVENT_FOCUS_GAINED, 0},
               {mMain, SDL_WINDOWEVENT_FOCUS_GAINED, 1},
               {second, SDL_WINDOWEVENT_FOCUS_LOST, 1}};
  for (const auto& step : cases)
  {
    PushWindowEvent(step.mWindow, step.mWhat);
    Pump();
    EXPECT_EQ(gApplicationActive, step.mActive);
  }
  gApplicationActive = saved;
}

TEST_F(WindowProcedureTest, SavingTheWorkspaceNamesTheWindowsDisplay)
{
  mMain->mWorkspaceName = ZUString(u"MainPlace");
  mMain->SaveWorkspace();
  EXPECT_NE(gIniCache.GetInt(u"Workspace", u"MainPlace", u"Width", -1), -1);
  const char* name = SDL_GetDisplayName(0);
  ASSERT_TRUE(name);
  const ZUString monitor = gIniCache.GetString(u"Workspace", u"MainPlace", u"Monitor", u"");
  std::u16string expected;
  for (const char* c = name; *c; ++c)
    expected += static_cast<char16_t>(*c);
  EXPECT_EQ(std::u16string(monitor.GetCString()), expected);
}

TEST_F(WindowProcedureTest, EventsOfUnknownWindowsAndDuringASystemBoxAreDropped)
{
  PushKey(mMain, true, SDL_SCANCODE_A, SDLK_a);
  gIsSystemMessageBoxUp = 1;
  Pump();
  gIsSystemMessageBoxUp = 0;
  PushWindowEvent(mMain, SDL_WINDOWEVENT_CLOSE);
  gIsSystemMessageBoxUp = 1;
  EXPECT_TRUE(Pump().empty());
  gIsSystemMessageBoxUp = 0;
  EXPECT_EQ(gIsRunning, 1);
  SDL_Event event = {};
  event.type = SDL_KEYDOWN;
  event.key.windowID = 999999;
  event.key.keysym.scancode = SDL_SCANCODE_A;
  event.key.keysym.sym = SDLK_a;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  EXPECT_TRUE(Pump().empty());
}

TEST_F(WindowProcedureTest, AMenuLosingTheFocusClosesUnlessItBelongsToAScreensMenu)
{
  const std::u16string line = u"Closing from losing focus- did we already want to close? no";
  for (bool ownedByScreen : {false, true})
  {
    ZUPlatformWindow* menu = mManager->CreateMenuWindow(ZCRect(10, 10, 60, 60), 50, 50);
    ASSERT_TRUE(menu);
    if (ownedByScreen)
      menu->SetPopUpOwnerScreen(mScreen);
    ZTestLogCapture log;
    PushWindowEvent(menu, SDL_WINDOWEVENT_FOCUS_LOST);
    Pump();
    const bool logged = std::find(log.Lines().begin(), log.Lines().end(), line) != log.Lines().end();
    EXPECT_EQ(logged, !ownedByScreen);
    EXPECT_EQ(menu->mIsCloseRequested != 0, !ownedByScreen);
    menu->mIsCloseRequested = 1;
    mManager->RenderWindows();
  }
}
}  // namespace

namespace
{
ZOUIElement* sTipElements[3] = {};
std::vector<ZOUIElement*> sTipAsked;

// Three tools: a short tip, a long one, and an element without a tip text.
ZUString TipText(ZOUIElement* inElement)
{
  sTipAsked.push_back(inElement);
  if (inElement == sTipElements[0])
    return ZUString(u"Boost: hold Shift");
  if (inElement == sTipElements[1])
  {
    std::u16string text;
    for (int32 i = 0; i < 60; ++i)
      text += u"afterburner ";
    return ZUString(text.c_str());
  }
  return ZUString();
}

// The tip of the tool under the pointer shows after the system's delay with the element's text,
// hides after 30 s and not again until the pointer leaves; leaving, a press and the tool's
// removal put it away. Times are the pump's clock moved ahead, so the pumps in between neither
// show nor hide anything; the test's clock starts on a whole second, so that each step's time
// is exact: on the monotonic clock's own fractions, "now + 30.5" minus "now + 0.5" came out
// below 30 whenever the sum crossed a power of two (the machine up for 17 min, 51 min, ...).
TEST_F(WindowProcedureTest, TooltipsShowTheElementsTextAndHideAgain)
{
  for (ZOUIElement*& element : sTipElements)
    element = MakeScreen();
  ZFSetTooltipTextReader(&TipText);
  mMain->AddTooltip(sTipElements[0], ZCRect(0.0f, 0.0f, 50.0f, 50.0f));
  mMain->AddTooltip(sTipElements[1], ZCRect(100.0f, 0.0f, 150.0f, 50.0f));
  mMain->AddTooltip(sTipElements[2], ZCRect(200.0f, 0.0f, 250.0f, 50.0f));
  // Moved: the tool now lies where the first one's rectangle was registered.
  mMain->SetTooltipRect(sTipElements[2], ZCRect(300.0f, 0.0f, 350.0f, 50.0f));
  int64_t ticks = 0, perSecond = 1;
  ASSERT_TRUE(CompatGetCounterFrequency(&perSecond) && CompatReadCounter(&ticks));
  const double t0 = std::ceil(double(ticks) / double(perSecond)) + 1000.0;

  enum Action
  {
    Move,
    Update,
  };
  struct Step
  {
    const char* mName;
    Action mAction;
    double mTime;  // after t0
    float mX, mY;
    bool mShown;
    ZOUIElement* mAsked;  // the element whose text was asked for, or null
  } const steps[] = {
      {"entering a tool", Move, 0.0, 10.0f, 10.0f, false, nullptr},
      {"before the delay", Update, 0.4, 0, 0, false, nullptr},
      {"after the delay", Update, 0.5, 0, 0, true, sTipElements[0]},
      {"moving inside the tool keeps it", Move, 1.0, 20.0f, 20.0f, true, nullptr},
      {"shown for almost 30 s", Update, 30.4, 0, 0, true, nullptr},
      {"hidden after 30 s", Update, 30.5, 0, 0, false, nullptr},
      {"not again in the same tool", Update, 40.0, 0, 0, false, nullptr},
      {"leaving the tools", Move, 41.0, 90.0f, 10.0f, false, nullptr},
      {"nothing to show outside", Update, 45.0, 0, 0, false, nullptr},
      {"the long tip", Move, 46.0, 120.0f, 10.0f, false, nullptr},
      {"the long tip shows", Update, 46.5, 0, 0, true, sTipElements[1]},
      {"into the moved tool", Move, 47.0, 310.0f, 10.0f, false, nullptr},
      {"no text: no tip, asked once", Update, 47.5, 0, 0, false, sTipElements[2]},
      {"still no tip", Update, 48.0, 0, 0, false, nullptr},
      {"the old place of the moved tool is none", Move, 49.0, 210.0f, 10.0f, false, nullptr},
      {"back to the first tool", Move, 50.0, 10.0f, 10.0f, false, nullptr},
      {"it shows again", Update, 50.5, 0, 0, true, sTipElements[0]},
  };
  for (const Step& step : steps)
  {
    SCOPED_TRACE(step.mName);
    sTipAsked.clear();
    if (step.mAction == Move)
      mMain->TrackTooltip(step.mX, step.mY, t0 + step.mTime);
    else
      mMain->UpdateTooltip(t0 + step.mTime);
    EXPECT_EQ(CompatTooltipIsShown(mMain->mTooltipProviderHWnd), step.mShown);
    EXPECT_EQ(sTipAsked, step.mAsked ? std::vector<ZOUIElement*>{step.mAsked} : std::vector<ZOUIElement*>{});
    if (step.mAsked == sTipElements[1])
    {
      // At most 800 pixels of text a line (plus the margins).
      int32_t width = 0, height = 0;
      CompatTooltipGetSize(mMain->mTooltipProviderHWnd, &width, &height);
      EXPECT_LE(width, kTooltipMaxWidth + 8);
      EXPECT_GT(CompatTooltipGetLines(mMain->mTooltipProviderHWnd).size(), 1u);
    }
  }

  // A press puts the tip away, and it stays away while the pointer rests there.
  ASSERT_TRUE(CompatTooltipIsShown(mMain->mTooltipProviderHWnd));
  PushButton(mMain, true, SDL_BUTTON_LEFT);
  Pump();
  EXPECT_FALSE(CompatTooltipIsShown(mMain->mTooltipProviderHWnd));
  mMain->UpdateTooltip(t0 + 60.0);
  EXPECT_FALSE(CompatTooltipIsShown(mMain->mTooltipProviderHWnd));

  // Removing the tool under the pointer hides its tip; the element is not asked again.
  mMain->TrackTooltip(120.0f, 10.0f, t0 + 61.0);
  mMain->UpdateTooltip(t0 + 62.0);
  ASSERT_TRUE(CompatTooltipIsShown(mMain->mTooltipProviderHWnd));
  mMain->RemoveTooltip(sTipElements[1]);
  EXPECT_FALSE(CompatTooltipIsShown(mMain->mTooltipProviderHWnd));
  sTipAsked.clear();
  mMain->UpdateTooltip(t0 + 63.0);
  mMain->TrackTooltip(121.0f, 10.0f, t0 + 64.0);
  mMain->UpdateTooltip(t0 + 65.0);
  EXPECT_TRUE(sTipAsked.empty());
  EXPECT_FALSE(CompatTooltipIsShown(mMain->mTooltipProviderHWnd));
  ZFSetTooltipTextReader(nullptr);
}

// A mouse button of the test input takes the system click's path: the press puts the tip away
// as a real one does, and the window gets the press and the release as codes 2001 on.
TEST_F(WindowProcedureTest, TestInputClicksTakeTheSystemClicksPath)
{
  sTipElements[0] = MakeScreen();
  ZFSetTooltipTextReader(&TipText);
  ASSERT_NO_FATAL_FAILURE(ShowTipOf(sTipElements[0]));

  setenv("ZARNITH_TEST_INPUT", "7:2001:0:1;8:2001:1:1;9:2002:0:1;9:2002:1:1", 1);
  ZFReadTestInputFromEnvironment();
  unsetenv("ZARNITH_TEST_INPUT");
  const struct
  {
    uint32 mFrame;
    std::vector<ZTInputRecord> mDelivered;
  } frames[] = {
      {7, {Input(2001, 0)}},
      {8, {Input(2001, 1)}},
      {9, {Input(2002, 0), Input(2002, 1)}},
  };
  for (const auto& f : frames)
  {
    ZFFeedTestInput(f.mFrame);
    EXPECT_EQ(Pump(), f.mDelivered) << f.mFrame;
    EXPECT_FALSE(CompatTooltipIsShown(mMain->mTooltipProviderHWnd)) << f.mFrame;
  }
  ZFClearTestInput();
  ZFSetTooltipTextReader(nullptr);
}

// Without a test's reader the tip is the element's own text, word for word: mark-up in it is
// shown, never obeyed.
TEST_F(WindowProcedureTest, TheTipIsTheElementsTooltipTextAsPlainText)
{
  ZOUIElement* element = MakeScreen();
  element->mTooltipText = ZUString(u"<b>Fire</b> [c=ff0000]&amp;%s");
  ASSERT_NO_FATAL_FAILURE(ShowTipOf(element));
  EXPECT_EQ(CompatTooltipGetLines(mMain->mTooltipProviderHWnd),
            std::vector<std::u16string>{u"<b>Fire</b> [c=ff0000]&amp;%s"});
  PushButton(mMain, true, SDL_BUTTON_LEFT);
  Pump();
  EXPECT_FALSE(CompatTooltipIsShown(mMain->mTooltipProviderHWnd));
  mMain->RemoveTooltip(element);
}
}  // namespace

namespace
{
// A new size of the main window reaches the device (reset at that size, then one frame drawn);
// another window's size, or a size while full screen, does not.
TEST_F(WindowProcedureTest, TheMainWindowsNewSizeResetsTheDevice)
{
  ZUPlatformWindow* panel = mManager->CreatePlatformWindow(ZCVector2(40.0f, 40.0f), 200, 100, ZUString(), 0);
  Pump();
  struct Case
  {
    const char* mName;
    bool mMain;
    int32 mFullscreen;
    int32 mResets;  // "Reset(640, 480" calls
    int32 mScreenWidth;
  } const cases[] = {
      {"the main window", true, 0, 1, 640},
      {"another window", false, 0, 0, 800},
      {"full screen keeps its mode", true, 1, 0, 800},
  };
  D3DRecordingDevice* device = D3DAsRecordingDevice(gD3DDevice);
  ASSERT_TRUE(device);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    gScreenWidth = 800;
    gScreenHeight = 600;
    gFullscreen = c.mFullscreen;
    device->GetRecorder().ClearCalls();
    PushWindowEvent(c.mMain ? static_cast<ZUPlatformWindow*>(mMain) : panel, SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
    Pump();
    int32 resets = 0;
    bool drawn = false;  // a scene begun after the reset
    for (const std::string& call : device->GetRecorder().GetCallTexts())
    {
      resets += call.rfind("Reset(640, 480", 0) == 0 ? 1 : 0;
      drawn |= resets > 0 && call.rfind("BeginScene(", 0) == 0;
    }
    EXPECT_EQ(resets, c.mResets);
    EXPECT_EQ(drawn, c.mResets > 0);
    EXPECT_EQ(gScreenWidth, c.mScreenWidth);
  }
  gFullscreen = 0;
}
}  // namespace

namespace
{
// A resize event's size is outside data: the main window, the screen size and the device take it
// only as far as the device's largest back buffer, so the reset that follows is never refused (a
// refused reset ends the program). Sizes the device can make pass unchanged.
TEST_F(WindowProcedureTest, AResizePastTheDevicesLimitIsClampedToIt)
{
  D3DRecordingDevice* device = D3DAsRecordingDevice(gD3DDevice);
  ASSERT_TRUE(device);
  D3DCAPS9 caps = {};
  ASSERT_EQ(gD3DDevice->GetDeviceCaps(&caps), D3D_OK);
  const int32 most = int32(caps.MaxTextureWidth);
  ASSERT_GT(most, 1024);
  struct Case
  {
    int32 mWidth, mHeight;
    int32 mExpectedWidth, mExpectedHeight;
  } const cases[] = {
      // Thin, so the targets of the largest size stay small.
      {1 << 30, 2, most, 2},
      {3, most + 1, 3, most},
      {1024, 768, 1024, 768},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.mWidth << " x " << c.mHeight);
    device->GetRecorder().ClearCalls();
    PushWindowEvent(mMain, SDL_WINDOWEVENT_SIZE_CHANGED, c.mWidth, c.mHeight);
    Pump();
    EXPECT_EQ(gScreenWidth, c.mExpectedWidth);
    EXPECT_EQ(gScreenHeight, c.mExpectedHeight);
    EXPECT_EQ(mMain->mWidth, float(c.mExpectedWidth));
    EXPECT_EQ(mMain->mHeight, float(c.mExpectedHeight));
    const std::string reset =
        "Reset(" + std::to_string(c.mExpectedWidth) + ", " + std::to_string(c.mExpectedHeight);
    int32 resets = 0;
    for (const std::string& call : device->GetRecorder().GetCallTexts())
      resets += call.rfind(reset, 0) == 0 ? 1 : 0;
    EXPECT_EQ(resets, 1);
  }
}
}  // namespace
