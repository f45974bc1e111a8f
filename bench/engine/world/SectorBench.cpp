// One sector tick over 1,000 and 10,000 idle entities (no time to live, no movement, no donks):
// the cost of the walk itself, reported per entity.
#include <benchmark/benchmark.h>

#include "bench/engine/world/WorldBench.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/world/Entities.h"
#include "engine/world/Sectors.h"
#include "foundation/object/Reflection.h"

namespace
{
void BM_SectorTickIdleEntities(benchmark::State& ioState)
{
  ZBEngineTypes();
  const int32 count = int32(ioState.range(0));
  auto* sector =
      static_cast<ZOSector*>(ZFCreateObject(ZOSector::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  for (int32 i = 0; i < count; ++i)
  {
    auto* entity =
        static_cast<ZEEntity*>(ZFCreateObject(ZEEntity::sClass, ZUID(), sector, nullptr, nullptr, 0));
    entity->mTimeToLive = 0.0f;
    entity->mEverMoves = 0;
    sector->mEntities.Append(entity);
  }
  for (auto _ : ioState)
  {
    sector->Tick();
    benchmark::ClobberMemory();
  }
  ioState.counters["per_entity"] = benchmark::Counter(
      double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  // Left for the collector: the benchmark program ends without one.
  sector->mEntities.Clear();
}
BENCHMARK(BM_SectorTickIdleEntities)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
}  // namespace
