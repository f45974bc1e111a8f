// SaveSector outside the editor: the spawn sector's container, generated with 1,000 and 10,000
// entities (each with one donk) by the sector writer, written to a file in the temporary folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "bench/engine/world/WorldBench.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/object/Reflection.h"
#include "tools/zsectorgen/SectorWriter.h"

namespace
{
// The generated sector of inCount entities, built once per count (the benchmark body runs more
// than once), in a universe object of its own as the spawn sector; null with outError.
ZOUniverse* SectorUniverse(int32 inCount, std::string& outError)
{
  static std::map<int32, ZOUniverse*> sUniverses;
  if (ZOUniverse* universe = sUniverses[inCount])
    return universe;
  const std::string name = "BenchSaved" + std::to_string(inCount);
  const std::string source = ZFMakeGeneratedSectorText(name.c_str(), inCount);
  ZCSectorText text;
  const std::u16string container = ZBWide(name);
  if (!ZFParseSectorText(source.data(), source.size(), text, outError) ||
      !ZFBuildSectorContainer(container.c_str(), text, outError))
    return nullptr;
  const std::string file = (std::filesystem::temp_directory_path() / (name + ".zsc")).string();
  static std::vector<std::string> sFiles;
  if (sFiles.empty())
    std::atexit(
        []
        {
          std::error_code ignored;
          for (const std::string& written : sFiles)
            std::filesystem::remove(written, ignored);
        });
  sFiles.push_back(file);
  gFileManager->SetContainerFileName(ZUID(container.c_str(), 1), ZUString(ZBWide(file).c_str()));
  auto* universe =
      static_cast<ZOUniverse*>(ZFCreateObject(ZOUniverse::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  universe->SetIsRoot(true);
  universe->mSpawnSector = ZFFindOrLoadObjectOfClass<ZOSector>((container + u".Sector").c_str());
  sUniverses[inCount] = universe;
  return universe;
}

void BM_SaveSector(benchmark::State& ioState)
{
  ZBEngineTypes();
  const int32 count = int32(ioState.range(0));
  std::string error;
  ZOUniverse* universe = SectorUniverse(count, error);
  if (!universe)
  {
    ioState.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : ioState)
  {
    if (!universe->SaveSector(false))
    {
      ioState.SkipWithError("save failed");
      break;
    }
  }
  ioState.counters["entities"] = double(count);
}
BENCHMARK(BM_SaveSector)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
}  // namespace
