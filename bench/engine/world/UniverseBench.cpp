// The universe's hot paths on a world built in code: spawning a new entity against taking one
// from the pool, walking 10,000 entities with the entity iterator, and delivering 1,000 contact
// records. Each reports its cost per entity or per record.
#include <benchmark/benchmark.h>

#include "bench/engine/world/WorldBench.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/mesh/Donks.h"
#include "engine/physics/Octree.h"
#include "engine/world/Entities.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/Reflection.h"

namespace
{
// Entities spawned per timed iteration. The per_spawn counters divide by the same constant, so the
// loops and the counters must change together.
constexpr int32 kBatch = 1000;

ZOUniverse* BenchUniverse()
{
  return ZBEngineWorld();
}

// Takes the spawned entities out of the world and the sector, and frees them.
void DropSpawned(ZOUniverse* ioUniverse, bool inCollect)
{
  // A reference to the sector's own list, so the Reset below empties the sector itself and not a
  // copy.
  ZUArray<ZEEntity*>& entities = ioUniverse->mSpawnSector->mEntities;
  for (ZEEntity* entity : entities)
  {
    entity->Destroy();
    // The flag has to be set while the list still names the entities; after the Reset this
    // function has no way to reach them.
    entity->SetFlags(EOF_IsGarbage);
  }
  // Emptied before the collection, so that the sector holds no pointer to an entity about to be
  // freed.
  entities.Reset();
  if (inCollect)
    ZFCollectGarbage();
}

// Times kBatch spawns without a template. The clean-up runs with the clock stopped, so the
// collection is not charged to the spawns and each batch starts from an empty entity list.
void BM_SpawnEntityNew(benchmark::State& ioState)
{
  ZOUniverse* universe = BenchUniverse();
  const ZCVector3 location(1.0f, 2.0f, 3.0f);
  const ZCEulerRot rotation(100, 200, 300);
  for (auto _ : ioState)
  {
    for (int32 i = 0; i < kBatch; ++i)
      benchmark::DoNotOptimize(universe->SpawnEntity(ZEEntity::sClass, location, rotation, nullptr, nullptr));
    ioState.PauseTiming();
    DropSpawned(universe, true);
    ioState.ResumeTiming();
  }
  // The rate flag multiplies the value by the iterations and divides by the time; kInvert turns
  // that into time per entity. If one iteration of 1,000 spawns takes 500 microseconds, the rate
  // is 2,000,000 per second and the counter shows 0.5 microseconds.
  ioState.counters["per_spawn"] = benchmark::Counter(
      double(kBatch), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpawnEntityNew)->Unit(benchmark::kMicrosecond);

// The same batch as above, but spawned from a template marked for pooling. Every batch goes back
// to the pool before the next one, so the timed spawns can be served from it.
void BM_SpawnEntityPooled(benchmark::State& ioState)
{
  ZOUniverse* universe = BenchUniverse();
  ZEEntity* entityTemplate = static_cast<ZEEntity*>(
      ZFCreateObject(ZEEntity::sClass, ZUID(), universe, nullptr, nullptr, EOF_IsTemplate));
  entityTemplate->mShouldPool = 1;
  universe->mPreservedAssets.Append(entityTemplate);
  ZOParticleAndTemplatePool* pool = universe->mParticleAndTemplatePool;
  const ZCVector3 location(1.0f, 2.0f, 3.0f);
  const ZCEulerRot rotation(100, 200, 300);
  // Fill the pool with one batch.
  for (int32 i = 0; i < kBatch; ++i)
    universe->SpawnEntity(ZEEntity::sClass, location, rotation, nullptr, entityTemplate);
  // Unlike DropSpawned, this sets no garbage flag and runs no collection: the destroyed entities
  // go to the pool to be used again.
  auto giveBack = [&]()
  {
    ZUArray<ZEEntity*>& entities = universe->mSpawnSector->mEntities;
    for (ZEEntity* entity : entities)
    {
      entity->Destroy();
      pool->ReturnToPool(entity);
    }
    entities.Reset();
  };
  // The untimed batch must be back in the pool before the loop starts, or the first timed
  // iteration would not find it there.
  giveBack();
  for (auto _ : ioState)
  {
    for (int32 i = 0; i < kBatch; ++i)
      benchmark::DoNotOptimize(
          universe->SpawnEntity(ZEEntity::sClass, location, rotation, nullptr, entityTemplate));
    ioState.PauseTiming();
    giveBack();
    ioState.ResumeTiming();
  }
  ioState.counters["per_spawn"] = benchmark::Counter(
      double(kBatch), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  // The pool and the asset list are emptied before the collection, so that neither still holds the
  // pooled entities or the template when it runs. Clear drops the whole asset list, not just the
  // template added above.
  pool->Clear();
  universe->mPreservedAssets.Clear();
  ZFCollectGarbage();
}
BENCHMARK(BM_SpawnEntityPooled)->Unit(benchmark::kMicrosecond);

void BM_EntityIterator(benchmark::State& ioState)
{
  ZOUniverse* universe = BenchUniverse();
  const int32 count = int32(ioState.range(0));
  ZOSector* sector = universe->mSpawnSector;
  for (int32 i = 0; i < count; ++i)
  {
    // One entity in ten is of another class, so the iterator's class test meets a mixed list: of
    // 10,000 entities 1,000 are particle system entities.
    ZOClass* entityClass = (i % 10 == 0) ? ZEParticleSystemEntity::sClass : ZEEntity::sClass;
    sector->mEntities.Append(
        static_cast<ZEEntity*>(ZFCreateObject(entityClass, ZUID(), sector, nullptr, nullptr, 0)));
  }
  // Adds up over all iterations; it only gives the walk a result that the compiler must keep.
  int64 seen = 0;
  for (auto _ : ioState)
  {
    for (ZUEntityIterator it(ZEEntity::sClass); it.IsValid(); it.Next())
      ++seen;
  }
  benchmark::DoNotOptimize(seen);
  ioState.counters["per_entity"] = benchmark::Counter(
      double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  // The universe is shared with the other benchmarks, so the entities must not stay in its spawn
  // sector.
  DropSpawned(universe, true);
}
BENCHMARK(BM_EntityIterator)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Times only the delivery of the records. They are built once and copied into the universe before
// each dispatch.
void BM_DispatchPhysicsCallbackRecords(benchmark::State& ioState)
{
  ZOUniverse* universe = BenchUniverse();
  const int32 count = int32(ioState.range(0));
  // Sixteen entities with one donk each; every record pairs two of them, so both sides hear.
  constexpr int32 kBodies = 16;
  // Plain pointers to donks of entities in the spawn sector; they are good until DropSpawned at
  // the end.
  ZODonk* bodies[kBodies];
  for (int32 i = 0; i < kBodies; ++i)
  {
    ZEEntity* entity = universe->SpawnEntity(ZEEntity::sClass, ZCVector3(float(i), 0.0f, 0.0f),
                                             ZCEulerRot(0, 0, 0), nullptr, nullptr);
    ZOVisibleDonk* donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), entity);
    entity->AddVisibleDonk(donk);
    bodies[i] = donk;
  }
  ZUArray<ZCPhysicsCallbackRecord> records;
  for (int32 i = 0; i < count; ++i)
  {
    ZCPhysicsCallbackRecord record;
    record.mContactType = 4;
    record.mSumNormalForce = ZCVector3(1.0f, 2.0f, 3.0f);
    // Each body is paired with the next one, and the last wraps to the first: record 0 pairs 0
    // with 1, record 15 pairs 15 with 0, record 16 starts over. No record pairs a body with
    // itself.
    record.mDonkA = bodies[i % kBodies];
    record.mDonkB = bodies[(i + 1) % kBodies];
    record.mSubIndexA = 0;
    record.mSubIndexB = 1;
    records.Append(record);
  }
  for (auto _ : ioState)
  {
    ioState.PauseTiming();
    // Refilled for every iteration with the clock stopped, so each dispatch starts with exactly
    // count records whatever the last one left in the list.
    universe->mPhysicsCallbackRecords.Assign(count, records.GetBasePtr());
    ioState.ResumeTiming();
    universe->DispatchPhysicsCallbackRecords();
  }
  ioState.counters["per_record"] = benchmark::Counter(
      double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  DropSpawned(universe, true);
}
BENCHMARK(BM_DispatchPhysicsCallbackRecords)->Arg(1000)->Unit(benchmark::kMicrosecond);
}  // namespace
