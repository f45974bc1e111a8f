// Headless start-up to the first loop pass (without a device, and drawing offscreen), shutdown,
// and one loop pass with every seam in place (without the frame wait that stands in for the
// display). Run from build/bin, so the program's data is found as it would be by the program
// itself. A program starts once: each start-up and shutdown runs in a child process of its own
// (timed there, wall and CPU, with its resident memory), so no run inherits what an earlier one
// left in the process. The anchor is a child that starts and ends doing nothing: what a child
// costs before the program does anything.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/core/EngineStartup.h"
#include "engine/core/MainLoop.h"
#include "engine/core/Zarnith.h"
#include "engine/ui/HeadlessDevice.h"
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

double CpuSeconds()
{
  timespec now = {};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The process's resident memory now, in MiB (VmRSS of /proc/self/status; 0 when unreadable).
double ResidentMiB()
{
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status)
    return 0.0;
  char line[256];
  double kib = 0.0;
  while (std::fgets(line, sizeof(line), status))
    if (std::sscanf(line, "VmRSS: %lf kB", &kib) == 1)
      break;
  std::fclose(status);
  return kib / 1024.0;
}

struct ZBStartTimes
{
  double mWall;
  double mCpu;
  double mResidentMiB;  // at the end of the start-up, or of a child that does nothing
  double mResidentGrowthMiB;
  int32 mLoopPasses;
};

// Starts the program in a child process up to its first loop pass and shuts it down; the times
// of the start-up (inShutDown false) or of the shutdown. mLoopPasses 0 when the child failed.
// inWithDevice: the main window draws offscreen, else the run has no device. inDoNothing: the
// anchor's child, which ends at once.
ZBStartTimes TimeInChild(bool inShutDown, bool inWithDevice, bool inDoNothing = false)
{
  ZBStartTimes times = {0.0, 0.0, 0.0, 0.0, 0};
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0)
    return times;
  const pid_t child = fork();
  if (child == 0)
  {
    close(pipeEnds[0]);
    const double residentAtFork = ResidentMiB();
    if (inDoNothing)
    {
      const ZBStartTimes result = {0.0, 0.0, residentAtFork, 0.0, 1};
      const bool written = write(pipeEnds[1], &result, sizeof(result)) == ssize_t(sizeof(result));
      _exit(written ? 0 : 1);
    }
    SetModuleEntries();
    gHeadlessMainWindowMakesDevice = inWithDevice ? 1 : 0;
    auto wall = std::chrono::steady_clock::now();
    double cpu = CpuSeconds();
    const int32 outcome = ZFStartProgram(kCommandLine);
    ZFMainLoopPass(0);
    ZFRequestQuit(0);
    const double resident = ResidentMiB();
    ZBStartTimes result = {0.0, 0.0, resident, resident - residentAtFork, 1};
    if (inShutDown)
    {
      wall = std::chrono::steady_clock::now();
      cpu = CpuSeconds();
    }
    else
    {
      result.mWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
      result.mCpu = CpuSeconds() - cpu;
    }
    ZFEndProgram(outcome);
    if (inShutDown)
    {
      result.mWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
      result.mCpu = CpuSeconds() - cpu;
    }
    const bool written = write(pipeEnds[1], &result, sizeof(result)) == ssize_t(sizeof(result));
    _exit(written ? 0 : 1);
  }
  close(pipeEnds[1]);
  if (child > 0)
  {
    ZBStartTimes result = {};
    if (read(pipeEnds[0], &result, sizeof(result)) == ssize_t(sizeof(result)))
      times = result;
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      times.mLoopPasses = 0;
  }
  close(pipeEnds[0]);
  return times;
}

void TimeStarts(benchmark::State& ioState, bool inShutDown, bool inDoNothing = false)
{
  double cpu = 0.0;
  double resident = 0.0;
  double growth = 0.0;
  int64_t passes = 0;
  for (auto _ : ioState)
  {
    const auto started = std::chrono::steady_clock::now();
    const ZBStartTimes times = TimeInChild(inShutDown, ioState.range(0) != 0, inDoNothing);
    if (times.mLoopPasses == 0)
    {
      ioState.SkipWithError("the program did not start and stop in its child process");
      return;
    }
    // The anchor's time is its child's whole life, seen from here.
    ioState.SetIterationTime(inDoNothing ? std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()
                                         : times.mWall);
    cpu += times.mCpu;
    resident = std::max(resident, times.mResidentMiB);
    growth = std::max(growth, times.mResidentGrowthMiB);
    passes += times.mLoopPasses;
  }
  ioState.counters["resident_mib"] = resident;
  if (inDoNothing)
  {
    ioState.counters["children"] = double(passes);
    return;
  }
  ioState.counters["cpu_ms"] = cpu * 1000.0 / double(ioState.iterations());
  ioState.counters["resident_growth_mib"] = growth;
  ioState.counters["loop_passes"] = double(passes);
}

// Argument: 0 without a device, 1 drawing offscreen (where the machine can make a device).
void BM_StartUpToFirstLoopPass(benchmark::State& ioState)
{
  TimeStarts(ioState, false);
}
BENCHMARK(BM_StartUpToFirstLoopPass)->ArgName("device")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_StartUpAnchorChildDoingNothing(benchmark::State& ioState)
{
  TimeStarts(ioState, false, true);
}
BENCHMARK(BM_StartUpAnchorChildDoingNothing)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ShutDown(benchmark::State& ioState)
{
  TimeStarts(ioState, true);
}
BENCHMARK(BM_ShutDown)->ArgName("device")->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_MainLoopPass(benchmark::State& ioState)
{
  SetModuleEntries();
  const int32 outcome = ZFStartProgram(kCommandLine);
  // A fixed step keeps the frame clock's broken-clock check out of a pass measured alone.
  gFixedFrameTime = 1.0f / 60.0f;
  const uint32 firstFrame = gZarnith ? gZarnith->mFrameCount : 0;
  for (auto _ : ioState)
    ZFMainLoopPass(0);
  ioState.SetItemsProcessed(ioState.iterations());
  ioState.SetLabel("items: loop passes");
  // The frames the engine counted: 0 when the program did not start.
  ioState.counters["engine_frames"] = gZarnith ? double(gZarnith->mFrameCount - firstFrame) : 0.0;
  gFixedFrameTime = 0.0f;
  ZFRequestQuit(0);
  ZFEndProgram(outcome);
}
BENCHMARK(BM_MainLoopPass)->Unit(benchmark::kMicrosecond);
}  // namespace
