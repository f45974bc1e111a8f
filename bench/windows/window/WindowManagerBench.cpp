// The SDL window manager on SDL's dummy driver: the pump with its window procedure over pushed
// key and motion events, and the pad poll with four virtual pads plugged in.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "compat/CompatWindow.h"
#include "d3d/D3D.h"
#include "d3d/standin/D3D9StandIn.h"
#include "engine/render/DisplaySettings.h"
#include "foundation/math/TrigTables.h"
#include "windows/window/WindowsWindowManager.h"

namespace
{
struct ZBManager
{
  ZBManager()
  {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    D3DSetBackEnd(ED3DBE_Recording);
    gScreenWidth = 320;
    gScreenHeight = 240;
    // The manager's camera views read the angle tables.
    if (!gCosTable)
      ZFInitTrigTables();
    mManager = new ZUWindowsWindowManager(nullptr);
  }
  ~ZBManager()
  {
    ZFDeleteWindowManager();
    ZRShutdownDevice();
  }
  ZUWindowsWindowManager* mManager;
};

void BM_PumpMessages(benchmark::State& ioState)
{
  ZBManager bench;
  const uint32_t id =
      CompatWindowGetId(static_cast<ZUWindowsWindow*>(bench.mManager->mMainWindow)->GetHWND());
  constexpr int kEvents = 1000;
  ZUPlatformWindow* main = bench.mManager->mMainWindow;
  main->mMouseX = -1.0f;
  main->mMouseY = -1.0f;
  for (auto _ : ioState)
  {
    for (int i = 0; i < kEvents; ++i)
    {
      SDL_Event event = {};
      if (i % 2 == 0)
      {
        event.type = (i % 4 == 0) ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = id;
        event.key.keysym.scancode = SDL_SCANCODE_A;
        event.key.keysym.sym = SDLK_a;
      }
      else
      {
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = id;
        event.motion.x = i % 320;
        event.motion.y = i % 240;
      }
      SDL_PushEvent(&event);
    }
    bench.mManager->PumpMessages();
  }
  // The window procedure moved the main window's pointer to the last motion's place.
  ioState.counters["pointer_at_last_motion"] =
      main->mMouseX == float((kEvents - 1) % 320) && main->mMouseY == float((kEvents - 1) % 240) ? 1.0 : 0.0;
  ioState.SetItemsProcessed(ioState.iterations() * kEvents);
}
BENCHMARK(BM_PumpMessages)->Unit(benchmark::kMicrosecond);

void BM_PollControllers(benchmark::State& ioState)
{
  ZBManager bench;
  std::vector<SDL_Joystick*> pads;
  for (int i = 0; i < 4; ++i)
  {
    SDL_VirtualJoystickDesc desc = {};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "virtual pad";
    pads.push_back(SDL_JoystickOpen(SDL_JoystickAttachVirtualEx(&desc)));
  }
  int16_t value = 0;
  for (auto _ : ioState)
  {
    // One stick moves every call, so events flow as in play.
    value = static_cast<int16_t>(value + 997);
    SDL_JoystickSetVirtualAxis(pads[0], SDL_CONTROLLER_AXIS_LEFTX, value);
    bench.mManager->PollControllers();
  }
  // The pads the last poll read.
  int32 read = 0;
  for (const ZCPadRecord& pad : bench.mManager->mPads)
    read += pad.mConnected ? 1 : 0;
  ioState.counters["pads_read"] = double(read);
  for (SDL_Joystick* pad : pads)
    SDL_JoystickClose(pad);
  while (SDL_NumJoysticks() > 0)
    SDL_JoystickDetachVirtual(0);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_PollControllers)->Unit(benchmark::kMicrosecond);
}  // namespace
