// The SDL window manager on SDL's dummy video driver with the engine's types bound: the main
// window carries a screen whose input the fixture records, events are pushed into SDL's queue
// and pumped, virtual pads and joysticks are SDL's own.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "compat/CompatInput.h"
#include "compat/CompatWindow.h"
#include "d3d/D3D.h"
#include "d3d/standin/D3D9StandIn.h"
#include "engine/core/MainLoop.h"
#include "engine/core/TestInput.h"
#include "engine/render/DisplaySettings.h"
#include "engine/ui/UIElements.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/RunningFlag.h"
#include "foundation/io/IniCache.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/EngineTypesFixture.h"
#include "windows/window/WindowsWindowManager.h"

// One call of a screen's input hook. Button and analog input share this type and one list, so a
// test can also check the order between them; mAnalog tells which hook was called.
struct ZTInputRecord
{
  bool mAnalog;
  int32 mController;
  int32 mCode;
  int32 mType;
  float mValue;
  // Compares mValue exactly, without tolerance, so an expected value must be the very float the
  // window code produces.
  bool operator==(const ZTInputRecord& inOther) const
  {
    return mAnalog == inOther.mAnalog && mController == inOther.mController && mCode == inOther.mCode &&
           mType == inOther.mType && mValue == inOther.mValue;
  }
};

// Lets GoogleTest print readable records when a comparison fails, for instance "input(0, 5, 1, 1)"
// for controller 0, code 5, type 1 and value 1.
inline std::ostream& operator<<(std::ostream& ioStream, const ZTInputRecord& inRecord)
{
  return ioStream << (inRecord.mAnalog ? "analog(" : "input(") << inRecord.mController << ", " << inRecord.mCode
                  << ", " << inRecord.mType << ", " << inRecord.mValue << ")";
}

// A static inside an inline function gives one list for the whole program. The hooks capture
// nothing and so cannot reach the fixture; they write here instead.
inline std::vector<ZTInputRecord>& ZTRecordedInput()
{
  static std::vector<ZTInputRecord> sRecords;
  return sRecords;
}

// Builds an expected record. The code comes first and the controller last, unlike the field order,
// so that the common case needs only two arguments.
inline ZTInputRecord Input(int32 inCode, int32 inType, float inValue = 1.0f, int32 inController = 0)
{
  return {false, inController, inCode, inType, inValue};
}

inline ZTInputRecord Analog(int32 inCode, int32 inType, float inValue, int32 inController = 0)
{
  return {true, inController, inCode, inType, inValue};
}

// Builds a complete window manager for each test and takes it down again. Tests queue events with
// the Push helpers, then call Pump and compare the input it returns.
class ZTSDLWindowTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    // Has to be set before SDL starts its video part, which reads the variable then; the last
    // argument replaces a value already present.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ZTEngineTypesTest::SetUp();
    ASSERT_EQ(gWindowManager, nullptr);
    // Saved before the lines below overwrite them, for TearDown to put back.
    mSavedWidth = gScreenWidth;
    mSavedHeight = gScreenHeight;
    mSavedFullscreen = gFullscreen;
    gScreenWidth = 800;
    gScreenHeight = 600;
    gFullscreen = 0;
    mSavedApplicationActive = gApplicationActive;
    gTotalTime = 100.0f;
    gIsRunning = 1;
    gExitCode = 0;
    gIniCache.LoadText(u"Workspace", u"[Empty]\r\n");
    ZTRecordedInput().clear();
    gUIScreenHooks.mHandleInput = [](ZOUIScreen*, int32 inController, int32 inCode, int32 inType, float inValue)
    {
      ZTRecordedInput().push_back({false, inController, inCode, inType, inValue});
      return true;
    };
    gUIScreenHooks.mHandleAnalogInput = [](ZOUIScreen*, int32 inController, int32 inCode, int32 inType,
                                           float inValue)
    {
      ZTRecordedInput().push_back({true, inController, inCode, inType, inValue});
      return true;
    };
    // The dummy driver has no OpenGL: the main window's device is the recording one.
    D3DSetBackEnd(ED3DBE_Recording);
    // The constructor already makes the main window, so the screen size, the empty Workspace
    // settings, the hooks and the recording back end must all be in place before it.
    mManager = new ZUWindowsWindowManager(nullptr);
    mMain = static_cast<ZUWindowsWindow*>(mManager->mMainWindow);
    ASSERT_TRUE(mMain);
    mScreen = MakeScreen();
    mMain->PushScreen(mScreen);
    // Events of the start (shown, focus) are not the tests'.
    Pump();
  }

  // The cases run shuffled: whatever a case changed outside its fixture goes back here, also
  // when it stopped half-way (events it pushed and never pumped, a tooltip reader, test input,
  // hooks, the process's flags).
  void TearDown() override
  {
    // Queued events carry window ids of this case and would otherwise reach the next case's pump.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    ZFSetTooltipTextReader(nullptr);
    ZFClearTestInput();
    unsetenv("ZARNITH_TEST_INPUT");
    ZFSetFatalErrorHook(nullptr);
    gIsSystemMessageBoxUp = 0;
    gApplicationActive = mSavedApplicationActive;
    // The windows go before the device, and the back end is switched only after the device has
    // been shut down.
    ZFDeleteWindowManager();
    ZRShutdownDevice();
    D3DSetBackEnd(ED3DBE_GL);
    // Screens lose their root mark only now, after the window that had mScreen pushed on it is
    // gone.
    for (ZOObject* object : mRooted)
      object->SetIsRoot(false);
    gUIScreenHooks = kDefaultUIScreenHooks;
    // Ends the use of a list that may belong to a derived fixture, whose members are destroyed
    // after this function.
    CompatWindowSetTestDisplayModes(nullptr);
    gScreenWidth = mSavedWidth;
    gScreenHeight = mSavedHeight;
    gFullscreen = mSavedFullscreen;
    gIniCache.LoadText(u"Workspace", u"[Empty]\r\n");
    gIsRunning = 1;
    gExitCode = 0;
    ZTEngineTypesTest::TearDown();
  }

  // Each object made here is also entered in mRooted, which is how TearDown finds the marks it
  // must remove.
  ZOUIScreen* MakeScreen()
  {
    auto* screen =
        static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    screen->SetIsRoot(true);
    mRooted.push_back(screen);
    return screen;
  }

  // Clears the list before pumping, so input recorded earlier does not leak into the result, and
  // again afterwards; what it returns is a copy.
  std::vector<ZTInputRecord> Pump()
  {
    ZTRecordedInput().clear();
    mManager->PumpMessages();
    std::vector<ZTInputRecord> out = ZTRecordedInput();
    ZTRecordedInput().clear();
    return out;
  }

  // Works like Pump, but for input that comes from asking the controllers instead of from queued
  // events.
  std::vector<ZTInputRecord> Poll()
  {
    ZTRecordedInput().clear();
    mManager->PollControllers();
    std::vector<ZTInputRecord> out = ZTRecordedInput();
    ZTRecordedInput().clear();
    return out;
  }

  // SDL events name their window by number, so the helpers below need this id to reach the
  // intended window. The cast requires a ZUWindowsWindow.
  static uint32_t IdOf(ZUPlatformWindow* inWindow)
  {
    return CompatWindowGetId(static_cast<ZUWindowsWindow*>(inWindow)->GetHWND());
  }

  // Only queues the event; the screen sees nothing until Pump. A failed assertion in this helper
  // leaves the helper, not the calling test.
  void PushKey(ZUPlatformWindow* inWindow, bool inDown, SDL_Scancode inScanCode, SDL_Keycode inSymbol,
               uint16_t inMod = 0, bool inRepeat = false)
  {
    // Zeroed first, so the fields not set below have a defined value.
    SDL_Event event = {};
    event.type = inDown ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = IdOf(inWindow);
    event.key.state = inDown ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = inRepeat ? 1 : 0;
    event.key.keysym.scancode = inScanCode;
    event.key.keysym.sym = inSymbol;
    event.key.keysym.mod = inMod;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  // inClicks is SDL's click count: 1 for a single click, 2 for the second press of a double click.
  void PushButton(ZUPlatformWindow* inWindow, bool inDown, uint8_t inButton, uint8_t inClicks = 1)
  {
    SDL_Event event = {};
    event.type = inDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = IdOf(inWindow);
    event.button.button = inButton;
    event.button.state = inDown ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = inClicks;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  // What the two data values mean depends on inWhat; for SDL_WINDOWEVENT_RESIZED they are the new
  // width and height.
  void PushWindowEvent(ZUPlatformWindow* inWindow, uint8_t inWhat, int32_t inData1 = 0, int32_t inData2 = 0)
  {
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = IdOf(inWindow);
    event.window.event = inWhat;
    event.window.data1 = inData1;
    event.window.data2 = inData2;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  // Not deleted through this pointer; ZFDeleteWindowManager in TearDown ends its life, and that of
  // mMain with it.
  ZUWindowsWindowManager* mManager = nullptr;
  ZUWindowsWindow* mMain = nullptr;
  ZOUIScreen* mScreen = nullptr;
  std::vector<ZOObject*> mRooted;
  int32 mSavedWidth = 0;
  int32 mSavedHeight = 0;
  int32 mSavedFullscreen = 0;
  int32 mSavedApplicationActive = 1;
};
