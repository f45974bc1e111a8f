// Foundation start-up and shutdown as the smoke program runs them: the program's own folders
// (build/bin, the game folder with its ini files, build/Log). Run it on its own
// (--benchmark_filter=BM_FoundationStartup): it builds and removes the process's services,
// which other benchmarks make once for the whole program.
#include <benchmark/benchmark.h>

#include "foundation/core/FoundationInit.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/PlatformFileManager.h"

namespace
{
void BM_FoundationStartup(benchmark::State& ioState)
{
  if (gThreadManager || gFileManager || gTextWriter)
  {
    ioState.SkipWithError("another benchmark holds the foundation's services: run this one alone");
    return;
  }
  int64_t started = 0;
  for (auto _ : ioState)
  {
    ZFInitFoundation(u"", u"Velmora");
    benchmark::DoNotOptimize(gIniCache.GetInt(u"Config", u"Display", u"Width", 640));
    ioState.PauseTiming();
    started += gThreadManager && gFileManager && gTextWriter ? 1 : 0;
    ZFShutdownFoundation();
    gIniCache.mFiles.Clear();
    ioState.ResumeTiming();
  }
  ioState.counters["started"] = double(started);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_FoundationStartup)->Unit(benchmark::kMillisecond);

void BM_FoundationStartupAndShutdown(benchmark::State& ioState)
{
  if (gThreadManager || gFileManager || gTextWriter)
  {
    ioState.SkipWithError("another benchmark holds the foundation's services: run this one alone");
    return;
  }
  int64_t started = 0;
  int64_t stopped = 0;
  for (auto _ : ioState)
  {
    ZFInitFoundation(u"", u"Velmora");
    started += gThreadManager && gFileManager && gTextWriter ? 1 : 0;
    ZFShutdownFoundation();
    stopped += !gThreadManager && !gFileManager && !gTextWriter ? 1 : 0;
    gIniCache.mFiles.Clear();
  }
  ioState.counters["started"] = double(started);
  ioState.counters["stopped"] = double(stopped);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_FoundationStartupAndShutdown)->Unit(benchmark::kMillisecond);
}  // namespace
