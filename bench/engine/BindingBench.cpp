// The class binding from a fresh object model, as at start-up: reading the compiled-script
// container and binding its types. BM_LoadEngineDataTypes binds the build's Engine.zo (and
// Editor.zo): every engine class and record, counted as types and member checks; BM_BindModule
// a generator-written module of N classes of 10 members each, counted as the classes bound.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/ObjectModelBench.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/bindings/EngineTypes.h"
#include "foundation/core/CRC.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/ZUID.h"
#include "foundation/object/ModuleBinding.h"
#include "foundation/object/Reflection.h"
#include "windows/files/WindowsFileManager.h"

#define ZBBENCHCLASS_MEMBERS(X)             \
  X(Member, int32, mA, ZREFL_PRIM(Int), 0x0)   \
  X(Member, int32, mB, ZREFL_PRIM(Int), 0x0)   \
  X(Member, int32, mC, ZREFL_PRIM(Int), 0x0)   \
  X(Member, int32, mD, ZREFL_PRIM(Int), 0x0)   \
  X(Member, int32, mE, ZREFL_PRIM(Int), 0x0)   \
  X(Member, float, mF, ZREFL_PRIM(Float), 0x0) \
  X(Member, float, mG, ZREFL_PRIM(Float), 0x0) \
  X(Member, float, mH, ZREFL_PRIM(Float), 0x0) \
  X(Member, float, mI, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZOObject*, mJ, ZREFL_CLASS(ZOObject), 0x0)
class ZBBenchClass : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZBBENCHCLASS_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZBBenchClass)
};
ZREFL_DEFINE_CLASS(ZBBenchClass, ZBBENCHCLASS_MEMBERS)

namespace
{
// The engine's and the editor's rows: the types bound and the member checks run per binding.
void CountEngineWork(int64_t& outTypes, int64_t& outMemberChecks)
{
  outTypes = 0;
  outMemberChecks = 0;
  for (const ZCModuleTypes* module : {&ZFGetEngineModuleTypes(), &ZFGetEditorModuleTypes()})
  {
    outTypes += module->mCount;
    for (int32 i = 0; i < module->mCount; ++i)
      module->mRows[i].mVisitMembers([](void* ioCount, const ZChar*, uint32) -> bool
                                     { return ++*static_cast<int64_t*>(ioCount) > 0; },
                                     &outMemberChecks);
  }
}

void BM_LoadEngineDataTypes(benchmark::State& ioState)
{
  int64_t types = 0;
  int64_t memberChecks = 0;
  CountEngineWork(types, memberChecks);
  for (auto _ : ioState)
  {
    ioState.PauseTiming();
    ZBStartObjectModel();
    ZBUseCompiledScripts({"Engine", "Editor"});
    ioState.ResumeTiming();
    ZFLoadEngineDataTypes();
    ioState.PauseTiming();
    ZBStopObjectModel();
    ioState.ResumeTiming();
  }
  ioState.SetItemsProcessed(ioState.iterations());
  ioState.counters["types"] = static_cast<double>(types);
  ioState.counters["member_checks"] = static_cast<double>(memberChecks);
}
BENCHMARK(BM_LoadEngineDataTypes)->Unit(benchmark::kMillisecond);

// N classes of the same compiled layout under their own names, each with its own static.
struct SyntheticModule
{
  explicit SyntheticModule(int32 inClasses) : mNames(inClasses), mStatics(inClasses, nullptr)
  {
    for (int32 i = 0; i < inClasses; ++i)
    {
      // Letters only: a container or type name's '_' would start a number.
      for (int32 n = i; n > 0 || mNames[i].empty(); n /= 26)
        mNames[i] += static_cast<char16_t>(u'A' + n % 26);
      mNames[i] = u"ZBClass" + mNames[i];
    }
    for (int32 i = 0; i < inClasses; ++i)
    {
      ZCTypeRow row = ZFClassTypeRow<ZBBenchClass>(mNames[i].c_str(), nullptr);
      row.mStaticType = reinterpret_cast<ZORecord**>(&mStatics[i]);
      mRows.push_back(row);
    }
  }
  ZCModuleTypes Types() const { return {u"BenchModule", mRows.data(), static_cast<int32>(mRows.size())}; }

  std::vector<std::u16string> mNames;
  std::vector<ZOClass*> mStatics;
  std::vector<ZCTypeRow> mRows;
};

void BM_BindModule(benchmark::State& ioState)
{
  SyntheticModule module(static_cast<int32>(ioState.range(0)));
  const std::u16string file =
      ZBWide((std::filesystem::temp_directory_path() / "zarnith-bench-BenchModule.zo").string());
  ZBStartObjectModel();
  ZOContainer* written = ZFBuildModuleTypes(module.Types());
  if (!written)
  {
    ioState.SkipWithError("the synthetic types do not match their compiled layout");
    ZBStopObjectModel();
    return;
  }
  gFileManager->SetContainerFileName(written->mID, ZUString(file.c_str()));
  written->SetFlags(EOF_IsLoadedForEditing);
  const bool saved = written->Save(EFSM_UpdatingContainers);
  ZBStopObjectModel();
  if (!saved)
  {
    ioState.SkipWithError("the synthetic container could not be written");
    return;
  }
  int64_t bound = 0;
  for (auto _ : ioState)
  {
    ioState.PauseTiming();
    ZBStartObjectModel();
    gFileManager->SetContainerFileName(ZUID(u"BenchModule", 1), ZUString(file.c_str()));
    ioState.ResumeTiming();
    ZFBindModule(module.Types(), "BindingBench");
    ioState.PauseTiming();
    // The classes the binding found: each row's static points at its class.
    bound = 0;
    for (ZOClass*& bindingStatic : module.mStatics)
    {
      bound += bindingStatic ? 1 : 0;
      bindingStatic = nullptr;
    }
    ZBStopObjectModel();
    ioState.ResumeTiming();
  }
  std::error_code ignored;
  std::filesystem::remove(std::string(file.begin(), file.end()), ignored);
  ioState.SetItemsProcessed(ioState.iterations());
  ioState.counters["classes_bound"] = double(bound);
}
BENCHMARK(BM_BindModule)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
}  // namespace
