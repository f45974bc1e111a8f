// The test suite's module binding from a fresh object model, as at start-up (first lookup to
// last check, reading TestSuite.zo included), and a local user-function call found by name.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/common/ObjectModelBench.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/core/Zarnith.h"
#include "foundation/core/CRC.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/ZUID.h"
#include "foundation/object/Reflection.h"
#include "testsuite/TestSuiteDataTypeLoader.h"
#include "testsuite/TestSuiteHeaders.h"
#include "windows/files/WindowsFileManager.h"

namespace
{
// A fresh object model with the engine's types bound (the test suite's classes derive from them).
void StartWithEngineTypes()
{
  ZBStartObjectModel();
  ZBUseCompiledScripts({"Engine", "Editor", "TestSuite"});
  ZFLoadEngineDataTypes();
}

void BM_BindTestSuiteModule(benchmark::State& ioState)
{
  int64_t made = 0;
  for (auto _ : ioState)
  {
    ioState.PauseTiming();
    StartWithEngineTypes();
    const int64_t before = ZOObject::sObjectTable.GetLength();
    ioState.ResumeTiming();
    TestSuiteDataTypeLoader();
    ioState.PauseTiming();
    // The binding makes the module's class objects and their templates.
    made += ZOObject::sObjectTable.GetLength() - before;
    ZBStopObjectModel();
    ioState.ResumeTiming();
  }
  ioState.counters["objects_made/bind"] = double(made) / double(ioState.iterations());
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_BindTestSuiteModule)->Name("BM_BindModule/TestSuite")->Unit(benchmark::kMillisecond);

void BM_SendCallLocal(benchmark::State& ioState)
{
  StartWithEngineTypes();
  TestSuiteDataTypeLoader();
  gZarnith = nullptr;
  ZORPCTesterChild* tester = static_cast<ZORPCTesterChild*>(
      ZFCreateObject(ZORPCTesterChild::sClass, ZUID(u"BenchTester", 1), nullptr, nullptr, nullptr, 0));
  int32 x = 0;
  int64_t answered = 0;
  for (auto _ : ioState)
  {
    int32 index = -1;
    tester->mClass->mReceiveFunctionMap.Get(ZUID(u"GetSum", 1), index);
    ZCPBGetSum block;
    block.inX = ++x;
    block.inY = 3;
    tester->SendCall(index, &block, false);
    benchmark::DoNotOptimize(block.mReturnValue);
    answered += block.mReturnValue == x + 3 ? 1 : 0;
  }
  // Calls that ran the function locally: their block holds the sum.
  ioState.counters["calls_answered"] = double(answered);
  ZBStopObjectModel();
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_SendCallLocal);
}  // namespace
