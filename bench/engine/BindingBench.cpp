// The class binding from a fresh object model, as at start-up: reading the compiled-script
// container and binding its types. BM_LoadEngineDataTypes binds the build's Engine.zo (and
// Editor.zo); BM_BindModule a generator-written module of N classes of 10 members each.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/bindings/EngineDataTypeLoader.h"
#include "foundation/core/CRC.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/ZUID.h"
#include "foundation/object/ModuleBinding.h"
#include "foundation/object/Reflection.h"
#include "windows/files/WindowsFileManager.h"

#define ZBBENCHCLASS_MEMBERS(X)             \
  X(Member, int32, mA, ZR_PRIM(Int), 0x0)   \
  X(Member, int32, mB, ZR_PRIM(Int), 0x0)   \
  X(Member, int32, mC, ZR_PRIM(Int), 0x0)   \
  X(Member, int32, mD, ZR_PRIM(Int), 0x0)   \
  X(Member, int32, mE, ZR_PRIM(Int), 0x0)   \
  X(Member, float, mF, ZR_PRIM(Float), 0x0) \
  X(Member, float, mG, ZR_PRIM(Float), 0x0) \
  X(Member, float, mH, ZR_PRIM(Float), 0x0) \
  X(Member, float, mI, ZR_PRIM(Float), 0x0) \
  X(Member, ZOObject*, mJ, ZR_CLASS(ZOObject), 0x0)
class ZBBenchClass : public ZOObject
{
public:
  ZR_DECLARE_MEMBERS(ZBBENCHCLASS_MEMBERS)
  ZR_REFLECTED_CLASS(ZBBenchClass)
};
ZR_DEFINE_CLASS(ZBBenchClass, ZBBENCHCLASS_MEMBERS)

namespace
{
std::u16string Wide(const std::string& inText)
{
  return std::u16string(inText.begin(), inText.end());
}

// A fresh object model and file manager (in the system's temporary folder), as a program
// starts with.
void StartObjectModel()
{
  ZFInitCRCTable();
  ZFInitIDTable();
  ZFInitObjectTables();
  ZUWindowsFileManager* manager =
      new ZUWindowsFileManager(Wide(std::filesystem::temp_directory_path().string()).c_str());
  manager->Init(u"Velmora");
}

void StopObjectModel()
{
  ZFDestroyFileManager();
  ZFShutdownObjectTables();
}

void BM_LoadEngineDataTypes(benchmark::State& ioState)
{
  const std::string folder = std::string(ZB_GAME_FOLDER) + "/ObjectFiles/CompiledScript/";
  for (auto _ : ioState)
  {
    ioState.PauseTiming();
    StartObjectModel();
    for (const char* module : {"Engine", "Editor"})
      gFileManager->SetContainerFileName(ZUID(Wide(module).c_str(), 1),
                                         ZUString(Wide(folder + module + ".zo").c_str()));
    ioState.ResumeTiming();
    ZFLoadEngineDataTypes();
    ioState.PauseTiming();
    StopObjectModel();
    ioState.ResumeTiming();
  }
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
  const SyntheticModule module(static_cast<int32>(ioState.range(0)));
  const std::u16string file =
      Wide((std::filesystem::temp_directory_path() / "zarnith-bench-BenchModule.zo").string());
  StartObjectModel();
  ZOContainer* written = ZFBuildModuleTypes(module.Types());
  if (!written)
  {
    ioState.SkipWithError("the synthetic types do not match their compiled layout");
    StopObjectModel();
    return;
  }
  gFileManager->SetContainerFileName(written->mID, ZUString(file.c_str()));
  written->SetFlags(EOF_IsLoadedForEditing);
  const bool saved = written->Save(EFSM_UpdatingContainers);
  StopObjectModel();
  if (!saved)
  {
    ioState.SkipWithError("the synthetic container could not be written");
    return;
  }
  for (auto _ : ioState)
  {
    ioState.PauseTiming();
    StartObjectModel();
    gFileManager->SetContainerFileName(ZUID(u"BenchModule", 1), ZUString(file.c_str()));
    ioState.ResumeTiming();
    ZFBindModule(module.Types(), "BindingBench");
    ioState.PauseTiming();
    StopObjectModel();
    ioState.ResumeTiming();
  }
  std::error_code ignored;
  std::filesystem::remove(std::string(file.begin(), file.end()), ignored);
}
BENCHMARK(BM_BindModule)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
}  // namespace
