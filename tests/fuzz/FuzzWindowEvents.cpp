// Window events are outside data: arbitrary SDL events (odd types and codes, broken UTF-8, huge
// or non-finite wheel deltas, coordinates past 16 bits, unknown windows) go through compat's
// translation into records and through the window procedure of the SDL window manager, on SDL's
// dummy driver. Every record must carry a code of its kind and the procedure must keep its
// modifier flags 0 or 1.
//
// Input: records of 64 bytes: a type selector, then the fields the selected event reads.
#include "tests/fuzz/FuzzTarget.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <vector>

#include "compat/CompatWindow.h"
#include "d3d/standin/D3D9StandIn.h"
#include "engine/render/DisplaySettings.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/RunningFlag.h"
#include "foundation/math/TrigTables.h"
#include "windows/window/WindowsWindowManager.h"

namespace
{
ZUWindowsWindowManager* ManagerOnce()
{
  static ZUWindowsWindowManager* sManager = nullptr;
  if (!sManager)
  {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    D3DSetBackEnd(ED3DBE_Recording);
    gScreenWidth = 320;
    gScreenHeight = 240;
    // The windows' camera views turn their eyes through the angle tables.
    if (!gCosTable)
      ZFInitTrigTables();
    sManager = new ZUWindowsWindowManager(nullptr);
    // A second window, a menu and a double-click window to aim at.
    sManager->CreatePlatformWindow(ZCVector2(50, 50), 100, 100, ZUString(), 0);
    sManager->CreatePlatformWindow(ZCVector2(60, 60), 100, 100, ZUString(), EWF_DoubleClick);
  }
  return sManager;
}

const uint32_t kTypes[] = {SDL_KEYDOWN,        SDL_KEYUP,       SDL_TEXTINPUT, SDL_MOUSEMOTION,
                           SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_WINDOWEVENT,
                           SDL_QUIT,           SDL_TEXTEDITING, SDL_USEREVENT,  SDL_JOYAXISMOTION};

int FuzzWindowEvents(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  ZUWindowsWindowManager* manager = ManagerOnce();
  ZTFuzzInput input(inData, inSize);
  while (!input.AtEnd())
  {
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    const uint8_t selector = input.Byte();
    event.type = kTypes[selector % (sizeof(kTypes) / sizeof(kTypes[0]))];
    // Most events aim at one of our windows, some at none.
    const uint8_t target = input.Byte();
    uint32_t windowId = 0;
    if (target < 250 && manager->mWindows.GetLength() > 0)
      windowId = CompatWindowGetId(
          static_cast<ZUWindowsWindow*>(manager->mWindows[target % manager->mWindows.GetLength()])->GetHWND());
    else
      windowId = input.Take<uint32_t>();
    switch (event.type)
    {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        event.key.windowID = windowId;
        event.key.keysym.scancode = static_cast<SDL_Scancode>(input.Take<uint16_t>());
        event.key.keysym.sym = input.Take<int32_t>();
        event.key.keysym.mod = input.Take<uint16_t>();
        event.key.repeat = input.Byte();
        break;
      case SDL_TEXTINPUT:
        event.text.windowID = windowId;
        for (size_t i = 0; i + 1 < sizeof(event.text.text); ++i)
          event.text.text[i] = static_cast<char>(input.Byte());
        break;
      case SDL_MOUSEMOTION:
        event.motion.windowID = windowId;
        event.motion.x = input.Take<int32_t>();
        event.motion.y = input.Take<int32_t>();
        event.motion.xrel = input.Take<int32_t>();
        event.motion.yrel = input.Take<int32_t>();
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        event.button.windowID = windowId;
        event.button.button = input.Byte();
        event.button.clicks = input.Byte();
        break;
      case SDL_MOUSEWHEEL:
        event.wheel.windowID = windowId;
        event.wheel.preciseY = input.Take<float>();
        event.wheel.direction = input.Take<uint32_t>();
        break;
      case SDL_WINDOWEVENT:
        event.window.windowID = windowId;
        event.window.event = input.Byte();
        event.window.data1 = input.Take<int32_t>();
        event.window.data2 = input.Take<int32_t>();
        break;
      default:
        break;
    }
    std::vector<CompatWindowEvent> records;
    CompatWindowTranslateEvent(&event, &records);
    for (const CompatWindowEvent& record : records)
    {
      if (record.mKind == ECEK_Char)
        ZT_FUZZ_CHECK(record.mCode > 0 && record.mCode <= 0xFFFF);
      if (record.mKind == ECEK_KeyDown || record.mKind == ECEK_KeyUp)
        ZT_FUZZ_CHECK(record.mCode > 0 && record.mCode < 256);
      if (record.mKind == ECEK_ButtonDown || record.mKind == ECEK_ButtonUp)
        ZT_FUZZ_CHECK(record.mCode >= 0 && record.mCode <= 2);
      manager->WindowProcedure(record);
    }
    ZT_FUZZ_CHECK(manager->mIsShiftDown == 0 || manager->mIsShiftDown == 1);
    ZT_FUZZ_CHECK(manager->mIsControlDown == 0 || manager->mIsControlDown == 1);
    ZT_FUZZ_CHECK(manager->mIsAltDown == 0 || manager->mIsAltDown == 1);
    ZT_FUZZ_CHECK(manager->mMainWindow != nullptr);
  }
  // A close or quit asks the program to end; the next input starts running again. Windows
  // asked to close stay (nothing renders here), so later inputs can still aim at them.
  gIsRunning = 1;
  gExitCode = 0;
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(window_events, FuzzWindowEvents)
