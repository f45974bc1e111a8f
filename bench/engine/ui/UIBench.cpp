// The element tree's costs: routing pointer moves and clicks over a screen of 300 buttons, the
// uber layout of 500 elements each aligned to the one before (goal: at most 1 ms), drawing 300
// elements, and the directional focus search over 500.
#include <benchmark/benchmark.h>

#include "bench/engine/render/GLBenchDevice.h"
#include "bench/engine/world/WorldBench.h"
#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DTextures.h"
#include "engine/render/2DDrawer.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "engine/ui/UILayoutManagers.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/GarbageCollecting.h"
#include "windows/window/HeadlessWindowManager.h"

namespace ui_bench
{
int32 NoCommand(const ZChar*)
{
  return 1;
}

// A rooted screen with a grid of inCount focusable, drawable elements of 20 x 10 pixels.
ZOUIScreen* MakeGrid(int32 inCount)
{
  ZBEngineTypes();
  if (!gCosTable)
    ZFInitTrigTables();
  ZOUIScreen* screen =
      static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  screen->SetIsRoot(true);
  for (int32 i = 0; i < inCount; ++i)
  {
    ZOUIElement* element =
        static_cast<ZOUIElement*>(ZFCreateObject(ZOUIButton::sClass, ZUID(), screen, nullptr, nullptr, 0));
    element->mIsVisible = 1;
    element->mAcceptsFocus = 1;
    element->mShouldBeButtonTracked = 1;
    element->mToExecute = ZUString(u"X");
    const float x = float(i % 20) * 30.0f;
    const float y = float(i / 20) * 15.0f;
    element->SetBounds(ZCRect(x, y, x + 20.0f, y + 10.0f));
    ZCDrawStateInfo& state = element->mDrawStateInfos.mDrawStateInfos[0];
    state.mShouldUseThisStateDrawInfo = 1;
    state.mBackgroundColor = ZCByteColor(10, 20, 30, 255);
    screen->AddUIElement(element, -1);
  }
  return screen;
}

void Release(ZOUIScreen* inScreen)
{
  inScreen->SetIsRoot(false);
  inScreen->SetIsGarbage(true);
  ZFCollectGarbage();
}

// The grid of 300 elements drawn into the drawer and flushed on the shared GL device (1280 x
// 720), waited for each time: the time per screen, in microseconds. Registered first: the
// shared device makes the process's file manager, which the other benchmarks' set-up reuses.
constexpr uint32_t kScreenDrawClear = 0xFF2A5C93u;

void BM_ScreenDraw(benchmark::State& ioState)
{
  if (!post_effects_bench::Start())
  {
    ioState.SkipWithError("no EGL device");
    return;
  }
  ZOUIScreen* screen = MakeGrid(300);
  ZRSetRenderTarget(0, nullptr, 0);
  ZRSetDepthStencilEnabled(0);
  ZRSetViewport(ZCRect(0.0f, 0.0f, 1280.0f, 720.0f));
  ZRSetCullMode(0);
  ZU2DDrawer drawer;
  auto draw = [&] {
    ZRBeginScene();
    screen->Draw(&drawer);
    drawer.Flush();
    ZREndScene();
    post_effects_bench::Finish();
  };
  // Once untimed: the first draw builds the driver's program.
  gD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  draw();
  // A colour no element has: the pixels of another colour at the end are the timed draws'.
  post_effects_bench::ClearBackBuffer(kScreenDrawClear);
  for (auto _ : ioState)
    draw();
  ioState.counters["pixels_drawn"] = post_effects_bench::BackBufferPixelsNotOf(kScreenDrawClear);
  ioState.SetItemsProcessed(ioState.iterations() * 300);
  Release(screen);
}
BENCHMARK(BM_ScreenDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One event: a pointer move, a left press or a left release, in turn, over the grid.
void BM_ScreenInput(benchmark::State& ioState)
{
  ZOUIScreen* screen = MakeGrid(300);
  const ZCUIEngineHooks saved = gUIEngineHooks;
  gUIEngineHooks.mExecuteCommand = NoCommand;
  ZUHeadlessWindowManager* manager = new ZUHeadlessWindowManager;
  ZUPlatformWindow* window = manager->mMainWindow;
  window->PushScreen(screen);
  int32 step = 0;
  for (auto _ : ioState)
  {
    const int32 cell = (step / 3) % 300;
    window->SetMousePosition(int32(cell % 20) * 30 + 5, int32(cell / 20) * 15 + 5);
    switch (step % 3)
    {
      case 0:
        benchmark::DoNotOptimize(screen->HandleAnalogInput(0, 2000, 0, 0.0f));
        break;
      case 1:
        benchmark::DoNotOptimize(screen->HandleInput(0, 2001, 0, 1.0f));
        break;
      default:
        benchmark::DoNotOptimize(screen->HandleInput(0, 2001, 1, 1.0f));
        break;
    }
    ++step;
  }
  // The events reached the element under the pointer: it holds the focus.
  const int32 lastCell = ((step - 1) / 3) % 300;
  ioState.counters["focus_on_pointer"] =
      step > 0 && screen->mFocusedElement == screen->mUIElements[lastCell] ? 1.0 : 0.0;
  window->PopScreen(1);
  ZFDeleteWindowManager();
  gUIEngineHooks = saved;
  Release(screen);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_ScreenInput);

// 500 elements, each 10 pixels right of the one before: the chain resolves from the first.
void BM_UberLayout(benchmark::State& ioState)
{
  ZOUIScreen* screen = MakeGrid(500);
  screen->SetBounds(ZCRect(0, 0, 1280, 720));
  screen->mLayoutManagerClass = ZOUIUberLayoutManager::sClass;
  ZOUIElement* previous = nullptr;
  // Listed last first, so that every element resolves its whole chain on demand.
  for (int32 i = screen->mUIElements.GetLength() - 1; i >= 0; --i)
  {
    ZOUIElement* element = screen->mUIElements[screen->mUIElements.GetLength() - 1 - i];
    element->mSideLayouts[EUIS_Left] = ZCSideLayout{1, 10.0f, previous, previous ? EUIS_Right : 0, 0};
    element->mSideLayouts[EUIS_Top] = ZCSideLayout{0, 0.1f, nullptr, 0, 0};
    element->mSideLayouts[EUIS_Right] = ZCSideLayout{1, 2.0f, element, EUIS_Left, 0};
    element->mSideLayouts[EUIS_Bottom] = ZCSideLayout{1, 12.0f, element, EUIS_Top, 0};
    previous = element;
  }
  for (int32 a = 0, b = screen->mUIElements.GetLength() - 1; a < b; ++a, --b)
    std::swap(screen->mUIElements[a], screen->mUIElements[b]);
  int64_t placed = 0;
  for (auto _ : ioState)
  {
    // Moved off, so each layout has to place the chain again.
    ioState.PauseTiming();
    ZOUIElement* last = screen->mUIElements[0];
    last->mBounds = ZCRect(-1.0f, -1.0f, -1.0f, -1.0f);
    ioState.ResumeTiming();
    screen->Layout(true);
    ioState.PauseTiming();
    placed += last->mBounds.mTopLeft.mX >= 0.0f ? 1 : 0;
    ioState.ResumeTiming();
  }
  ioState.counters["layouts_placed"] = double(placed);
  Release(screen);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_UberLayout)->Unit(benchmark::kMicrosecond);

// The directional search from the middle of 500 elements.
void BM_FindBestInDirection(benchmark::State& ioState)
{
  ZOUIScreen* screen = MakeGrid(500);
  ZOUIElement* from = screen->mUIElements[250];
  int32 direction = 0;
  int64_t found = 0;
  for (auto _ : ioState)
  {
    ZOUIElement* best = nullptr;
    float score = -1000.0f;
    screen->FindBestInDirection(from, from->mBounds, direction, best, score);
    benchmark::DoNotOptimize(best);
    found += best ? 1 : 0;
    direction = (direction + 1) & 3;
  }
  ioState.counters["found"] = double(found);
  Release(screen);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_FindBestInDirection);
}  // namespace ui_bench
