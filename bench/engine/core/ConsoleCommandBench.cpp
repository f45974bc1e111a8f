// One console line through the chain's head: GETRES (the engine's last row), GJK (past the
// engine's table, a universe row) and a GET that falls through to the object model's
// interpreter. Cost per line, on the shared engine world with an engine object.
#include <benchmark/benchmark.h>

#include "bench/engine/world/WorldBench.h"
#include "engine/core/ConsoleCommands.h"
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

// "lines_run": the lines the engine object counted as given to it; "lines_taken", for a line past
// the engine's own table, those a handler further down the chain said it took (the engine's own
// words answer 0).
void BM_ExecuteCommand(benchmark::State& ioState, const ZChar* inLine, bool inPastEngineTable)
{
  ZOZarnith* engine = ConsoleEngine();
  const uint32 firstLine = gExecutedCommandLines;
  int64 taken = 0;
  for (auto _ : ioState)
    taken += engine->ExecuteCommand(inLine) ? 1 : 0;
  ioState.SetItemsProcessed(ioState.iterations());
  ioState.counters["lines_run"] = double(gExecutedCommandLines - firstLine);
  if (inPastEngineTable)
    ioState.counters["lines_taken"] = double(taken);
}
BENCHMARK_CAPTURE(BM_ExecuteCommand, GETRES, u"GETRES", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ExecuteCommand, GJK, u"GJK", true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ExecuteCommand, Reflection, u"GET Universe mNumberOfBotsToSpawn", true)
    ->Unit(benchmark::kMicrosecond);
}  // namespace
