// The material usage cache: a lookup in a table of 10,000 pairs, reading and writing the text of
// 10,000 pairs (the file's whole text; the file calls themselves are left out), and the scan of
// 100,000 live objects of which one in ten is a rigid mesh with a material.
#include <benchmark/benchmark.h>

#include "bench/engine/world/WorldBench.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/render/MaterialUsage.h"
#include "engine/render/Materials.h"
#include "engine/world/MaterialUsageScan.h"

namespace
{
constexpr int32 kUsageBenchPairs = 10000;

ZUString UsageBenchPath(int32 inIndex)
{
  return ZUString::Format(u"BenchMaterials.Group%d.Material%d", inIndex % 97, inIndex);
}

void FillUsageBenchTable(ZCMaterialUsageTable& ioTable)
{
  for (int32 i = 0; i < kUsageBenchPairs; ++i)
    ioTable.AddUsage(UsageBenchPath(i), 1 << (i % 8));
}

void BM_MaterialUsageGetUsage(benchmark::State& ioState)
{
  ZCMaterialUsageTable table;
  FillUsageBenchTable(table);
  int32 i = 0;
  const ZUString probes[4] = {UsageBenchPath(17), UsageBenchPath(5000), UsageBenchPath(9999), ZUString(u"BenchMaterials.Missing")};
  int64_t found = 0;
  for (auto _ : ioState)
  {
    const int32 usage = table.GetUsage(probes[i++ & 3]);
    benchmark::DoNotOptimize(usage);
    found += usage != 0 ? 1 : 0;
  }
  // Three of the four probes are in the table.
  ioState.counters["found"] = double(found);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_MaterialUsageGetUsage);

void BM_MaterialUsageLoadAndSaveText(benchmark::State& ioState)
{
  ZCMaterialUsageTable filled;
  FillUsageBenchTable(filled);
  const ZUString text = filled.SaveToText();
  int64_t units = 0;
  for (auto _ : ioState)
  {
    ZCMaterialUsageTable table;
    table.LoadFromText(text);
    const ZUString saved = table.SaveToText();
    benchmark::DoNotOptimize(saved);
    units += saved.GetStringLength();
  }
  ioState.counters["units_saved"] = double(units);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_MaterialUsageLoadAndSaveText)->Unit(benchmark::kMillisecond);

void BM_MaterialUsageScan100kObjects(benchmark::State& ioState)
{
  ZBEngineTypes();
  ZOMaterial* material = ZFCreateObjectOfClass<ZOMaterial>(ZUID(), nullptr);
  material->SetIsRoot(true);
  ZUArray<ZOObject*> made;
  for (int32 i = 0; i < 100000; ++i)
  {
    ZOObject* object;
    if (i % 10 == 0)
    {
      ZORigidMesh* mesh = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), nullptr);
      mesh->mMaterials.Append(material);
      object = mesh;
    }
    else
    {
      object = ZFCreateObjectOfClass<ZOObject>(ZUID(), nullptr);
    }
    object->SetIsRoot(true);
    made.Append(object);
  }
  int64_t counted = 0;
  for (auto _ : ioState)
  {
    ZCMaterialUsageTable table;
    ZFScanLoadedObjectsMaterialUsage(&table);
    benchmark::DoNotOptimize(table.mUsageTable.GetLength());
    counted += table.GetUsage(material);
  }
  ioState.counters["uses_counted"] = double(counted);
  for (ZOObject* object : made)
    object->SetIsRoot(false);
  material->SetIsRoot(false);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_MaterialUsageScan100kObjects)->Unit(benchmark::kMillisecond);
}  // namespace
