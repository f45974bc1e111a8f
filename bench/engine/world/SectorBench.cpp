// One sector tick over 1,000 and 10,000 idle entities (no time to live, no movement), without
// donks (the cost of the walk itself) and with one rigid-mesh donk each (the idle tick as a
// sector's entities have it), reported per entity. The idle tick's anchor, the plain record loop of
// bench/anchors over records of the entity's and the donk's sizes, is timed in the same run beside
// the sector's tick: vs_plain_loop is the tick's time over the anchor's, each timed warm and
// alone (vs_plain_loop_in_turns: their passes in turns, each evicting the other's records).
#include <benchmark/benchmark.h>

#include "bench/anchors/PlainRecordLoop.h"
#include "bench/common/WarmPair.h"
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
    // The anchor in the same run: the plain loop over records of the same sizes.
    // vs_plain_loop: each timed warm and alone; vs_plain_loop_in_turns: a pass of each in turns.
    ZBPlainRecordLoop anchor(count, sizeof(ZEEntity), sizeof(ZORigidMeshDonk));
    int64_t anchored = 0;
    const ZBPairTimes times = ZBTimePair(
        20, [&] { sector->Tick(); },
        [&]
        {
          anchored += anchor.Run();
          benchmark::ClobberMemory();
        });
    ioState.counters["anchor_donks_updated"] = double(anchored);
    ioState.counters["anchor_ns_per_entity"] = times.mAnchorNs / double(count);
    ioState.counters["tick_ns_per_entity"] = times.mSubjectNs / double(count);
    ioState.counters["vs_plain_loop"] = times.Ratio();
    ioState.counters["vs_plain_loop_in_turns"] = times.RatioInTurns();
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
