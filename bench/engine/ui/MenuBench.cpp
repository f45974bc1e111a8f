// Pop-up menus, thumbnails and bound texts: showing a 20-entry menu on the headless window
// manager (the screen, its entries, layout, placement and the menu window), one thumbnail of the
// engine's cube (an emissive material) drawn at 256 x 256 on the shared GL device, and the
// leaderboard handler's bound texts over a page of rows (per text asked).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "bench/common/ObjectModelBench.h"
#include "bench/engine/render/BenchMaterials.h"
#include "bench/engine/render/GLBenchDevice.h"
#include "bench/engine/world/WorldBench.h"
#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DTextures.h"
#include "engine/core/Zarnith.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/render/ShaderTable.h"
#include "engine/render/Shaders.h"
#include "engine/ui/UIThumbnail.h"
#include "tools/zsectorgen/MeshGenerators.h"
#include "engine/platform/PlatformLeaderboard.h"
#include "engine/render/DisplaySettings.h"
#include "engine/ui/LeaderboardMenuHandler.h"
#include "engine/ui/UIPopupMenus.h"
#include "engine/ui/UIScreen.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/GarbageCollecting.h"
#include "windows/window/HeadlessWindowManager.h"

namespace menu_bench
{

// First in the file: the shared GL device must make the object model itself.
void ThumbnailDraw(benchmark::State& ioState)
{
  if (!post_effects_bench::Start())
  {
    ioState.SkipWithError("no EGL device");
    return;
  }
  // The templates go into the cache under their bare file names before a shader pair is asked for.
  // A file that does not open leaves an empty text, and the loop goes on.
  for (const char* name : {"BaseDefines.hlsl", "RigidMeshVertexShader.hlsl", "RigidMeshPixelShader.hlsl"})
  {
    // Appended, not concatenated: GCC 12 warns falsely on the optimised concatenation.
    std::string path(ZB_ENGINE_FOLDER);
    path.append("/ShaderCode/").append(name);
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    gShaderTemplateCache.Set(ZUString(ZBWide(name).c_str()), ZUString(ZBWide(text.str()).c_str()));
  }
  ZOMaterial* material = ZBEmissiveMaterial(ZCVector4(0.25f, 0.5f, 0.75f, 1.0f));
  // Asked for once before the timing, so a missing vertex shader ends the benchmark with a message
  // instead of timing a draw without the cube.
  if (!gZarnith->mShaderTable->GetShaderPair(material, 0, ELT_AmbientEmissive, EST_NoShadow)->mVertexShader)
  {
    ioState.SkipWithError("the cube's shaders could not be made");
    return;
  }
  ZORigidMesh* cube = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), material);
  std::string error;
  ZFGenerateCubeMesh(cube, {"1"}, error);
  cube->mMaterials.Append(material);
  cube->CreatePlatformResources();
  ZOUIThumbnailElement* thumb = ZFCreateObjectOfClass<ZOUIThumbnailElement>(ZUID(), nullptr);
  thumb->SetIsRoot(true);
  thumb->mIsLockedCamera = 1;
  thumb->mLockedCameraDist = 6.0f;
  // The clear colour is not black, so cleared pixels count as lit too: pixels_drawn can reach 256
  // x 256 = 65,536, more than the cube alone covers.
  thumb->mShouldClear = 1;
  thumb->mBackgroundColor = ZCByteColor(200, 100, 50, 255);
  thumb->SetBounds(ZCRect(0.0f, 0.0f, 256.0f, 256.0f));
  thumb->AddRigidMesh(cube);
  thumb->ResetView();
  ZU2DDrawer drawer;
  // On black: the lit pixels at the end are the thumbnail's.
  post_effects_bench::ClearBackBuffer();
  for (auto _ : ioState)
  {
    // Draw gets the drawer by pointer and can move its origin, so it is set again for each pass
    // and every thumbnail starts at (10, 10).
    drawer.mOrigin = ZCVector2(10.0f, 10.0f);
    thumb->Draw(&drawer);
    // Waiting inside the loop puts the device's work into the measured time, not just the issuing
    // of the calls.
    post_effects_bench::Finish();
  }
  ioState.counters["pixels_drawn"] = post_effects_bench::BackBufferLitPixels();
  // The thumbnail lets go of the cube before the cube's render units are destroyed.
  thumb->ClearDonks();
  thumb->SetIsRoot(false);
  cube->DestroyRenderUnits();
  ioState.SetItemsProcessed(ioState.iterations());
}
// Name gives the reported name, which is also what a benchmark filter matches; the function itself
// has no BM_ prefix.
BENCHMARK(ThumbnailDraw)->Name("BM_ThumbnailDraw")->Unit(benchmark::kMillisecond);

// The menu entries of a shown menu's screen that layout placed below their container's top
// (each below the one before; without a font an entry is one pixel apart).
int64_t LaidOutEntries(ZOUIContainer* inContainer)
{
  int64_t entries = 0;
  for (ZOUIElement* element : inContainer->mUIElements)
  {
    // Each entry is compared with its direct container, and strictly: with the top at 200 and
    // entries at 200, 201 and 202, two count. An entry is tested before the container case, so
    // nothing inside it is searched.
    if (element && element->IsOfClass(ZOUIPopupMenuItem::sClass))
      entries += element->mBounds.mTopLeft.mY > inContainer->mBounds.mTopLeft.mY ? 1 : 0;
    else if (element && element->IsOfClass(ZOUIContainer::sClass))
      entries += LaidOutEntries(static_cast<ZOUIContainer*>(element));
  }
  return entries;
}

// Only the call that shows the menu is timed. Counting the entries, closing the menu and
// collecting its objects happen while the timer is paused.
void ShowPopupMenu(benchmark::State& ioState)
{
  ZBEngineTypes();
  if (!gCosTable)
    ZFInitTrigTables();
  gScreenWidth = 1280;
  gScreenHeight = 1024;
  // Taken down by ZFDeleteWindowManager after the loop, not by a delete here.
  ZUHeadlessWindowManager* manager = new ZUHeadlessWindowManager;
  ZUArray<ZCPopupMenuItem> items;
  for (int32 i = 0; i < 20; ++i)
  {
    ZCPopupMenuItem item{};
    item.mText = ZUString::Format(u"Entry %d", i);
    // Entry 3 alone gets a shortcut key; the other 19 keep 0.
    item.mShortcutKey = i == 3 ? 83 : 0;
    items.Append(item);
  }
  int64_t entries = 0;
  for (auto _ : ioState)
  {
    // Both corners of the rectangle are (200, 200), so it has no extent and coincides with the
    // position given.
    ZUPlatformWindow* window =
        manager->ShowPopupMenu(ZCVector2(200, 200), ZCRect(200, 200, 200, 200), items, nullptr, 0, nullptr);
    benchmark::DoNotOptimize(window);
    ioState.PauseTiming();
    if (ZOUIScreen* screen = window ? window->GetBottomScreen() : nullptr)
      entries += LaidOutEntries(screen);
    window->mIsCloseRequested = 1;
    // The pass runs after the close request is set, and the collection after the pass, so that the
    // menus of earlier iterations do not pile up and slow later ones.
    manager->RenderWindows();
    ZFCollectGarbage();
    ioState.ResumeTiming();
  }
  ZFDeleteWindowManager();
  ioState.counters["entries_placed/menu"] = double(entries) / double(ioState.iterations());
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(ShowPopupMenu)->Name("BM_ShowPopupMenu")->Unit(benchmark::kMicrosecond);

// A board with fixed answers, so that the time measured is the handler's own work on the texts.
// Its total, page and view are all ten rows, numbered from 0.
class ZBLeaderboard : public ZUPlatformLeaderboard
{
public:
  void ReservedOperation1(int32) override {}
  int32 GetRowCount() override { return 10; }
  int32 GetPageRowCount() override { return 10; }
  int32 GetViewRowCount() override { return 10; }
  // Ranks start at 1: row 3 has rank 4.
  int32 GetRowRank(int32 inRow) override { return inRow + 1; }
  ZUString GetRowPlayerName(int32) override { return ZUString(u"<Red>{Leader}"); }
  // Scores fall by one a row, from 1,000,000,000,000 to 999,999,999,991 in row 9, and need more
  // than 32 bits.
  int64 GetRowScore(int32 inRow) override { return 1000000000000ll - inRow; }
  uint64 GetRowOnlineID(int32 inRow, int32) override { return 76561197960265728ull + inRow; }
  ZUString ReservedText1(int32, int32) override { return ZUString(); }
  ZUString ReservedText2(int32) override { return ZUString(); }
  ZUString GetName() override { return ZUString(u"Kills"); }
  int32 IsIdle() override { return 1; }
  void ReservedOperation2() override {}
  void ReservedOperation3() override {}
  // The listener is never called back, so no read completes here; the benchmark sets the handler's
  // read status itself.
  void RequestRows(int32, ZILeaderboardListener*, int32, int32) override {}
};

void LeaderboardTexts(benchmark::State& ioState)
{
  ZBEngineTypes();
  ZBLeaderboard board;
  ZOLeaderboardMenuHandler* handler = ZFCreateObjectOfClass<ZOLeaderboardMenuHandler>(ZUID(), nullptr);
  handler->SetIsRoot(true);
  handler->mCurrentLeaderboard = &board;
  handler->mLeaderboardReadStatus = 0;
  handler->mCurrentLeaderboardFilter = 3;
  // Three names without a row and three with a row number before the dot; 3 and 9 both lie within
  // the board's ten rows.
  const ZChar* const names[] = {u"mfilter", u"mview", u"state", u"3.mrank", u"3.mplayername", u"9.mscore"};
  ZUString text;
  int64 asked = 0;
  int64 chars = 0;
  for (auto _ : ioState)
  {
    for (const ZChar* name : names)
    {
      handler->GetMemberVarAsString(name, text);
      benchmark::DoNotOptimize(text.GetCString());
      chars += text.GetStringLength();
      ++asked;
    }
  }
  ioState.counters["chars/text"] = double(chars) / double(asked);
  // Counted per text, not per pass: ten passes over the six names make 60 items.
  ioState.SetItemsProcessed(asked);
  // The board is a local, while the handler lives until a later collection, so the pointer is
  // cleared before the board goes out of scope.
  handler->mCurrentLeaderboard = nullptr;
  handler->SetIsRoot(false);
}
BENCHMARK(LeaderboardTexts)->Name("BM_LeaderboardTexts");
}  // namespace menu_bench
