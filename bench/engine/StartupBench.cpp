// Headless start-up to the first loop pass, shutdown, and one loop pass with every seam in
// place (without the frame wait that stands in for the display). Run from build/bin, so the
// program's data is found as it would be by the program itself.
#include <benchmark/benchmark.h>

#include "engine/core/EngineStartup.h"
#include "engine/core/MainLoop.h"
#include "foundation/core/FrameClock.h"
#include "testsuite/TestRunner.h"
#include "testsuite/TestSuiteDataTypeLoader.h"
#include "velmora/bindings/VelmoraDataTypeLoader.h"
#include "velmora/rules/GameStartup.h"

namespace
{
// A line that names no sector: the run starts without loading one.
const ZChar* const kCommandLine = u"BenchmarkNoSector";

void SetModuleEntries()
{
  gModuleEntries.mGameDataTypeLoader = VelmoraDataTypeLoader;
  gModuleEntries.mTestSuiteDataTypeLoader = TestSuiteDataTypeLoader;
  gModuleEntries.mRunTestSuite = RunTestSuite;
  gModuleEntries.mGameStartupHook = ZFGameStartupHook;
}

void BM_StartUpToFirstLoopPass(benchmark::State& ioState)
{
  SetModuleEntries();
  for (auto _ : ioState)
  {
    const int32 outcome = ZFStartProgram(kCommandLine);
    ZFMainLoopPass(0);
    ioState.PauseTiming();
    ZFRequestQuit(0);
    ZFEndProgram(outcome);
    ioState.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpToFirstLoopPass)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ShutDown(benchmark::State& ioState)
{
  SetModuleEntries();
  for (auto _ : ioState)
  {
    ioState.PauseTiming();
    const int32 outcome = ZFStartProgram(kCommandLine);
    ZFMainLoopPass(0);
    ZFRequestQuit(0);
    ioState.ResumeTiming();
    ZFEndProgram(outcome);
  }
}
BENCHMARK(BM_ShutDown)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_MainLoopPass(benchmark::State& ioState)
{
  SetModuleEntries();
  const int32 outcome = ZFStartProgram(kCommandLine);
  // A fixed step keeps the frame clock's broken-clock check out of a pass measured alone.
  gFixedFrameTime = 1.0f / 60.0f;
  for (auto _ : ioState)
    ZFMainLoopPass(0);
  gFixedFrameTime = 0.0f;
  ZFRequestQuit(0);
  ZFEndProgram(outcome);
}
BENCHMARK(BM_MainLoopPass)->Unit(benchmark::kMicrosecond);
}  // namespace
