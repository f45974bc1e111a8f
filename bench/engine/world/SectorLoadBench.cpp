// Loading a generated sector of 1,000 and 10,000 entities (each with one donk) on the load
// thread up to the hand-over (the thread's finished flag, then HandleSectorFinishedLoading; the
// engine tick's fixed 100 ms poll is left out), and UnloadAllSectors + ResetForNewGame after it.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "bench/engine/world/WorldBench.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/core/Zarnith.h"
#include "engine/physics/Octree.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/Reflection.h"
#include "tools/zsectorgen/SectorWriter.h"

namespace
{
// The engine types, a thread manager, the octree, angle tables, an engine object and the
// universe, made once for every benchmark here.
void StartWorldOnce()
{
  static bool sStarted = false;
  if (sStarted)
    return;
  sStarted = true;
  ZBEngineWorld();
  if (!gThreadManager)
  {
    ZFCreateThreadManager();
    gThreadManager->CreateManagerLock();
  }
  if (!gZarnith)
  {
    gZarnith = static_cast<ZOZarnith*>(
        ZFCreateObject(ZFFindClass(u"Engine.ZOZarnith"), ZUID(), nullptr, nullptr, nullptr, 0));
    gZarnith->SetIsRoot(true);
  }
}

// Writes the generated sector of inCount entities once; its container name, empty with outError.
std::u16string GeneratedSector(int32 inCount, std::string& outError)
{
  static std::set<int32> sWritten;
  const std::string name = "BenchLoaded" + std::to_string(inCount);
  const std::u16string container = ZBWide(name);
  if (sWritten.count(inCount))
    return container;
  const std::string source = ZFMakeGeneratedSectorText(name.c_str(), inCount);
  ZCSectorText text;
  const std::string file = (std::filesystem::temp_directory_path() / (name + ".zsc")).string();
  if (!ZFParseSectorText(source.data(), source.size(), text, outError) ||
      !ZFWriteSectorFile(container.c_str(), text, ZBWide(file).c_str(), outError))
    return std::u16string();
  std::atexit(
      []
      {
        std::error_code ignored;
        for (int32 count : {1000, 10000})
          std::filesystem::remove(
              std::filesystem::temp_directory_path() / ("BenchLoaded" + std::to_string(count) + ".zsc"),
              ignored);
      });
  gFileManager->SetContainerFileName(ZUID(container.c_str(), 1), ZUString(ZBWide(file).c_str()));
  sWritten.insert(inCount);
  return container;
}

void LoadToHandOver(const std::u16string& inName)
{
  gUniverse->LoadSector(ZUString(inName.c_str()));
  // The engine tick lets the load thread's body start from outside the frame that asked for it.
  ZFLetLoadThreadStart();
  while (!std::atomic_ref<int32>(gZarnith->mDidFinishLoadingThreaded).load(std::memory_order_acquire))
    ZFSleep(1);
  gZarnith->HandleSectorFinishedLoading();
  ZFWaitForLoadThread(100000);
}

// The entities of the loaded sectors.
int64_t EntitiesInWorld()
{
  int64_t entities = 0;
  for (const ZOSector* sector : gUniverse->mSectors)
    if (sector)
      entities += sector->mEntities.GetLength();
  return entities;
}

void UnloadAndReset()
{
  gUniverse->UnloadAllSectors();
  gUniverse->ResetForNewGame();
}

void BM_LoadSector(benchmark::State& ioState)
{
  StartWorldOnce();
  const int32 count = int32(ioState.range(0));
  std::string error;
  const std::u16string name = GeneratedSector(count, error);
  if (name.empty())
  {
    ioState.SkipWithError(error.c_str());
    return;
  }
  int64_t loaded = 0;
  for (auto _ : ioState)
  {
    LoadToHandOver(name);
    ioState.PauseTiming();
    loaded += EntitiesInWorld();
    UnloadAndReset();
    ioState.ResumeTiming();
  }
  ioState.counters["entities"] = double(count);
  ioState.counters["entities_loaded"] = double(loaded);
}
BENCHMARK(BM_LoadSector)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnloadAllSectorsAndReset(benchmark::State& ioState)
{
  StartWorldOnce();
  const int32 count = int32(ioState.range(0));
  std::string error;
  const std::u16string name = GeneratedSector(count, error);
  if (name.empty())
  {
    ioState.SkipWithError(error.c_str());
    return;
  }
  int64_t unloaded = 0;
  for (auto _ : ioState)
  {
    ioState.PauseTiming();
    LoadToHandOver(name);
    const int64_t before = EntitiesInWorld();
    ioState.ResumeTiming();
    UnloadAndReset();
    ioState.PauseTiming();
    unloaded += before - EntitiesInWorld();
    ioState.ResumeTiming();
  }
  ioState.counters["entities"] = double(count);
  ioState.counters["entities_unloaded"] = double(unloaded);
}
BENCHMARK(BM_UnloadAllSectorsAndReset)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
