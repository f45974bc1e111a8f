// The window manager's per-frame passes on the headless platform, with 1, 10 and 100 windows
// (the main window, always drawn, and background windows made due every frame, no screens),
// and one key press routed through the main window to the engine object's input handler.
#include <benchmark/benchmark.h>

#include "engine/core/Zarnith.h"
#include "engine/ui/PlatformWindowManager.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/math/TrigTables.h"
#include "windows/window/HeadlessWindowManager.h"

namespace
{
void EnsureThreadManager()
{
  // The windows' camera views turn through the angle tables (run alone, nothing made them yet).
  if (!gCosTable)
    ZFInitTrigTables();
  // The views' screen-stack locks come from it.
  if (!gThreadManager)
  {
    ZFCreateThreadManager();
    gThreadManager->CreateManagerLock();
  }
}

void BM_TickAndRenderWindows(benchmark::State& ioState)
{
  EnsureThreadManager();
  if (gWindowManager)
  {
    ioState.SkipWithError("a window manager exists already");
    return;
  }
  auto* manager = new ZUHeadlessWindowManager;
  const int32 count = int32(ioState.range(0));
  for (int32 i = 1; i < count; ++i)
    manager->CreatePlatformWindow(ZCVector2(float(i), float(i)), 320, 200, ZUString(), 0);
  gTotalTime = 1000.0f;
  for (auto _ : ioState)
  {
    // A second per frame: every background window is due every time.
    gTotalTime += 1.0f;
    manager->TickWindows();
    manager->RenderWindows();
  }
  // The windows the last frame rendered.
  int64_t rendered = 0;
  for (ZUPlatformWindow* window : manager->mWindows)
    rendered += window->mTimeOfLastRender == gTotalTime ? 1 : 0;
  ioState.counters["windows_rendered"] = double(rendered);
  ZFDeleteWindowManager();
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_TickAndRenderWindows)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

int32 ConsumeInput(ZOObject*, int32, int32, int32, float)
{
  return 1;
}

void BM_HandleInputRoutedToEngine(benchmark::State& ioState)
{
  EnsureThreadManager();
  if (gWindowManager || gZarnith)
  {
    ioState.SkipWithError("a window manager or engine object exists already");
    return;
  }
  auto* manager = new ZUHeadlessWindowManager;
  // An engine object outside the object tables: only its input forwarding is used.
  void* memory = ZFAlloc(int32(sizeof(ZOZarnith)), 8);
  ZFMemZero(memory, sizeof(ZOZarnith));
  gZarnith = static_cast<ZOZarnith*>(ZOZarnith::InPlaceConstruct(memory));
  gZarnith->mInputHandler = gZarnith;
  gInputHandlerHooks.mHandleInput = ConsumeInput;
  ZUPlatformWindow* main = manager->mMainWindow;
  int64_t done = 0;
  for (auto _ : ioState)
  {
    const auto result = main->HandleInput(0, 65, 0, 1.0f);
    benchmark::DoNotOptimize(result);
    done += result ? 1 : 0;
  }
  ioState.counters["handled"] = double(done);
  gInputHandlerHooks = kDefaultInputHandlerHooks;
  gZarnith = nullptr;
  ZFDeleteWindowManager();
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_HandleInputRoutedToEngine)->Unit(benchmark::kNanosecond);
}  // namespace
