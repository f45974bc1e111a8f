// One console line through the chain's head: GETRES (the engine's last row), GJK (past the
// engine's table, a universe row) and a GET that falls through to the object model's
// interpreter. Cost per line, on the shared engine world with an engine object.
#include <benchmark/benchmark.h>

#include "bench/engine/world/WorldBench.h"
#include "engine/core/Zarnith.h"
#include "engine/world/Universe.h"
#include "foundation/object/Reflection.h"

namespace
{
ZOZarnith* ConsoleEngine()
{
  ZBEngineWorld();
  if (!gZarnith)
  {
    gZarnith = static_cast<ZOZarnith*>(
        ZFCreateObject(ZFFindClass(u"Engine.ZOZarnith"), ZUID(), nullptr, nullptr, nullptr, 0));
    gZarnith->SetIsRoot(true);
  }
  return gZarnith;
}

void BM_ExecuteCommand(benchmark::State& ioState, const ZChar* inLine)
{
  ZOZarnith* engine = ConsoleEngine();
  for (auto _ : ioState)
    benchmark::DoNotOptimize(engine->ExecuteCommand(inLine));
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK_CAPTURE(BM_ExecuteCommand, GETRES, u"GETRES")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ExecuteCommand, GJK, u"GJK")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ExecuteCommand, Reflection, u"GET Universe mNumberOfBotsToSpawn")
    ->Unit(benchmark::kMicrosecond);
}  // namespace
