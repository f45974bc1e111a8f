// One sector tick over 1,000 and 10,000 idle entities (no time to live, no movement), without
// donks (the cost of the walk itself) and with one rigid-mesh donk each (the idle tick as a
// sector's entities have it; its anchor is bench/anchors' plain record loop, which takes the
// entity and donk sizes this benchmark reports), reported per entity.
#include <benchmark/benchmark.h>

#include "bench/engine/world/WorldBench.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/world/Entities.h"
#include "engine/world/Sectors.h"
#include "foundation/object/Reflection.h"

namespace
{
void TickIdleEntities(benchmark::State& ioState, bool inWithDonk)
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
    if (inWithDonk)
    {
      auto* donk = static_cast<ZORigidMeshDonk*>(
          ZFCreateObject(ZORigidMeshDonk::sClass, ZUID(), entity, nullptr, nullptr, 0));
      donk->mOwner = entity;
      donk->mIsMovementColliding = 1;
      entity->mVisibleDonks.Append(donk);
      entity->mMainDonk = donk;
    }
    sector->mEntities.Append(entity);
  }
  int64_t ticked = 0;
  for (auto _ : ioState)
  {
    sector->Tick();
    ticked += sector->mEntities.GetLength();
    benchmark::ClobberMemory();
  }
  ioState.counters["entities_ticked"] = double(ticked);
  ioState.counters["per_entity"] = benchmark::Counter(
      double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  if (inWithDonk)
  {
    ioState.counters["entity_bytes"] = double(sizeof(ZEEntity));
    ioState.counters["donk_bytes"] = double(sizeof(ZORigidMeshDonk));
  }
  // Left for the collector: the benchmark program ends without one.
  sector->mEntities.Clear();
}

void BM_SectorTickIdleEntities(benchmark::State& ioState)
{
  TickIdleEntities(ioState, false);
}
BENCHMARK(BM_SectorTickIdleEntities)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_SectorTickIdleEntitiesWithDonk(benchmark::State& ioState)
{
  TickIdleEntities(ioState, true);
}
BENCHMARK(BM_SectorTickIdleEntitiesWithDonk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
}  // namespace
