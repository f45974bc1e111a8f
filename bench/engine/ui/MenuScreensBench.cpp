// The game's menu screens, one frame each as the main loop makes it: a pointer move routed through
// the screen (to its graphic's buttons), the screen's tick (its graphic's timeline and scripts, its
// elements' layout) and its drawing at 1280 x 720 on the shared GL device, waited for.
// BM_MenuScreenFrame: FrontEnd's pause, options and match-over graphics from the built container,
// one screen a frame in turn; counter "elements": what a frame draws (the graphics' placed shapes,
// texts and buttons, the screens' elements). Its anchor BM_UIFixtureHUDFrame: the same frame of
// UIFixture's HUD (its labels, widgets and clip, from the built sector). Goal: within 2x of the
// anchor per element drawn.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/engine/render/GLBenchDevice.h"
#include "bench/engine/world/WorldBench.h"
#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "engine/render/2DDrawer.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/VectorGraphicsHost.h"
#include "engine/ui/VectorGraphicsInstances.h"
#include "engine/ui/VectorGraphicsRender.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/ObjectIterators.h"
#include "windows/window/HeadlessWindowManager.h"

namespace menu_screens_bench
{
// The built containers the screens come from, named to the file manager once.
void NameContainers()
{
  static bool sNamed = false;
  if (sNamed)
    return;
  sNamed = true;
  const std::string game(ZB_GAME_FOLDER);
  const std::string engine(ZB_ENGINE_FOLDER);
  const std::pair<const char16_t*, std::string> containers[] = {
      {u"ZarnithObjects", engine + "/ObjectFiles/ZarnithObjects.zo"},
      {u"EngineFonts", engine + "/ObjectFiles/EngineFonts.zo"},
      {u"FrontEnd", game + "/ObjectFiles/VectorGraphics/FrontEnd.zo"},
      {u"UIFixtureGraphics", game + "/ObjectFiles/VectorGraphics/UIFixtureGraphics.zo"},
      {u"UIFixture", game + "/ObjectFiles/Sectors/UIFixture.zsc"},
  };
  for (const auto& container : containers)
    gFileManager->SetContainerFileName(ZUID(container.first, 1), ZUString(ZBWide(container.second).c_str()));
}

// The placed characters a graphic's instance draws this frame, its children's included.
int32 CountDrawn(ZUVGCharacterInstanceData* inInstance)
{
  if (!inInstance || !inInstance->IsSprite())
    return 0;
  ZUVGSpriteInstanceData* sprite = static_cast<ZUVGSpriteInstanceData*>(inInstance);
  int32 count = 0;
  for (int32 i = 0; i < sprite->mDisplayList.GetLength(); ++i)
  {
    const ZCVGDisplayListEntry& entry = sprite->mDisplayList[i];
    if (!entry.mFrameData || !entry.mFrameData->mCharacter)
      continue;
    ++count;
    count += CountDrawn(entry.mChild);
  }
  return count;
}

int32 CountElements(ZOUIContainer* inContainer)
{
  int32 count = 0;
  for (int32 i = 0; inContainer && i < inContainer->mUIElements.GetLength(); ++i)
  {
    ZOUIElement* element = inContainer->mUIElements[i];
    if (!element || !element->mIsVisible)
      continue;
    ++count;
    if (element->IsOfClass(ZOUIContainer::sClass))
      count += CountElements(static_cast<ZOUIContainer*>(element));
  }
  return count;
}

// A screen template showing a FrontEnd graphic as the arenas' menus do: kept at its aspect ratio,
// every key and click to the graphic.
ZOUIScreen* MenuTemplate(const char16_t* inGraphic)
{
  ZOVGSprite* graphic = ZFFindOrLoadObjectOfClass<ZOVGSprite>(inGraphic);
  if (!graphic)
    return nullptr;
  ZOUIScreen* screen =
      static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  screen->SetIsRoot(true);
  screen->SetFlags(EOF_IsTemplate);
  screen->mVGSprite = graphic;
  screen->mShouldShowCursor = 1;
  screen->mSendAllInputToVG = 1;
  screen->mShouldMaintainVGAspectRatio = 1;
  return screen;
}

// The frames of inTemplates' screens (FrontEnd graphics with inMenus) on the headless main window, one screen a frame in turn, the
// pointer moving over the graphic; the elements drawn a frame as the counter.
void RunFrames(benchmark::State& ioState, bool inMenus, const std::vector<const char16_t*>& inTemplates)
{
  if (!post_effects_bench::Start())
  {
    ioState.SkipWithError("no EGL device");
    return;
  }
  ZBEngineTypes();
  if (!gCosTable)
    ZFInitTrigTables();
  if (!gVGInterpreter)
    ZFInitVGScript();
  NameContainers();
  ZUHeadlessWindowManager* manager = new ZUHeadlessWindowManager;
  ZUPlatformWindow* window = manager->mMainWindow;
  std::vector<ZOUIScreen*> screens;
  for (const char16_t* name : inTemplates)
  {
    ZOUIScreen* screen = inMenus ? MenuTemplate(name) : ZFFindOrLoadObjectOfClass<ZOUIScreen>(name);
    if (!screen)
    {
      ZFDeleteWindowManager();
      ioState.SkipWithError("a screen did not load from the built data");
      return;
    }
    window->PushScreenFromTemplate(screen);
    screens.push_back(window->GetTopScreen());
  }
  ZRSetRenderTarget(0, nullptr, 0);
  ZRSetDepthStencilEnabled(0);
  ZRSetViewport(ZCRect(0.0f, 0.0f, 1280.0f, 720.0f));
  ZRSetCullMode(0);
  ZU2DDrawer drawer;
  int64_t drawn = 0;
  int32 step = 0;
  auto frame = [&] {
    ZOUIScreen* screen = screens[size_t(step) % screens.size()];
    window->SetMousePosition(200 + (step * 37) % 880, 100 + (step * 23) % 520);
    benchmark::DoNotOptimize(screen->HandleAnalogInput(0, 2000, 0, 0.0f));
    screen->Tick();
    ZRBeginScene();
    screen->Draw(&drawer);
    drawer.Flush();
    ZREndScene();
    post_effects_bench::Finish();
    drawn += CountDrawn(static_cast<ZUVGCharacterInstanceData*>(screen->mSpriteInstanceData)) + CountElements(screen);
    ++step;
  };
  // Once a screen untimed: the meshes are built and the driver's programs made.
  for (size_t i = 0; i < screens.size(); ++i)
    frame();
  drawn = 0;
  step = 0;
  for (auto _ : ioState)
    frame();
  ioState.counters["elements"] = benchmark::Counter(double(drawn), benchmark::Counter::kAvgIterations);
  while (window->GetTopScreen())
    window->PopScreen(1);
  ZFDeleteWindowManager();
  ZFClearVGRenderCaches();
  ZFCollectGarbage();
}

void BM_MenuScreenFrame(benchmark::State& ioState)
{
  RunFrames(ioState, true, {u"FrontEnd.PauseMenu", u"FrontEnd.Options", u"FrontEnd.MatchOver"});
}
BENCHMARK(BM_MenuScreenFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UIFixtureHUDFrame(benchmark::State& ioState)
{
  RunFrames(ioState, false, {u"UIFixture.HUD"});
}
BENCHMARK(BM_UIFixtureHUDFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace menu_screens_bench
