// Pop-up menus and bound texts: showing a 20-entry menu on the headless window manager (the
// screen, its entries, layout, placement and the menu window), and the leaderboard handler's
// bound texts over a page of rows (per text asked).
#include <benchmark/benchmark.h>

#include "bench/engine/world/WorldBench.h"
#include "engine/platform/PlatformLeaderboard.h"
#include "engine/render/DisplaySettings.h"
#include "engine/ui/LeaderboardMenuHandler.h"
#include "engine/ui/UIPopupMenus.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/GarbageCollecting.h"
#include "windows/window/HeadlessWindowManager.h"

namespace menu_bench
{
void ShowPopupMenu(benchmark::State& ioState)
{
  ZBEngineTypes();
  if (!gCosTable)
    ZFInitTrigTables();
  gScreenWidth = 1280;
  gScreenHeight = 1024;
  ZUHeadlessWindowManager* manager = new ZUHeadlessWindowManager;
  ZUArray<ZCPopupMenuItem> items;
  for (int32 i = 0; i < 20; ++i)
  {
    ZCPopupMenuItem item{};
    item.mText = ZUString::Format(u"Entry %d", i);
    item.mShortcutKey = i == 3 ? 83 : 0;
    items.Append(item);
  }
  for (auto _ : ioState)
  {
    ZUPlatformWindow* window =
        manager->ShowPopupMenu(ZCVector2(200, 200), ZCRect(200, 200, 200, 200), items, nullptr, 0, nullptr);
    benchmark::DoNotOptimize(window);
    ioState.PauseTiming();
    window->mIsCloseRequested = 1;
    manager->RenderWindows();
    ZFCollectGarbage();
    ioState.ResumeTiming();
  }
  ZFDeleteWindowManager();
}
BENCHMARK(ShowPopupMenu)->Name("BM_ShowPopupMenu")->Unit(benchmark::kMicrosecond);

class ZBLeaderboard : public ZUPlatformLeaderboard
{
public:
  void ReservedOperation1(int32) override {}
  int32 GetRowCount() override { return 10; }
  int32 GetPageRowCount() override { return 10; }
  int32 GetViewRowCount() override { return 10; }
  int32 GetRowRank(int32 inRow) override { return inRow + 1; }
  ZUString GetRowPlayerName(int32) override { return ZUString(u"<Red>{Leader}"); }
  int64 GetRowScore(int32 inRow) override { return 1000000000000ll - inRow; }
  uint64 GetRowOnlineID(int32 inRow, int32) override { return 76561197960265728ull + inRow; }
  ZUString ReservedText1(int32, int32) override { return ZUString(); }
  ZUString ReservedText2(int32) override { return ZUString(); }
  ZUString GetName() override { return ZUString(u"Kills"); }
  int32 IsIdle() override { return 1; }
  void ReservedOperation2() override {}
  void ReservedOperation3() override {}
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
  const ZChar* const names[] = {u"mfilter", u"mview", u"state", u"3.mrank", u"3.mplayername", u"9.mscore"};
  ZUString text;
  int64 asked = 0;
  for (auto _ : ioState)
  {
    for (const ZChar* name : names)
    {
      handler->GetMemberVarAsString(name, text);
      benchmark::DoNotOptimize(text.GetCString());
      ++asked;
    }
  }
  ioState.SetItemsProcessed(asked);
  handler->mCurrentLeaderboard = nullptr;
  handler->SetIsRoot(false);
}
BENCHMARK(LeaderboardTexts)->Name("BM_LeaderboardTexts");
}  // namespace menu_bench
