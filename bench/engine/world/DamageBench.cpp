// Damage, inventories and destructibles: one TakeDamage that leaves the entity alive; one add
// and one remove of a stackable and of a non-stackable item; one frame of 1,000 destructibles
// with a health-parameter material each (per entity); and a death's worth of 10 fragments.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/engine/world/WorldBench.h"
#include "engine/mesh/Donks.h"
#include "engine/render/Materials.h"
#include "engine/world/DestructibleEntity.h"
#include "engine/world/Inventory.h"
#include "foundation/core/FrameClock.h"
#include "foundation/object/GarbageCollecting.h"

namespace
{
ZEDestructibleRigidMeshEntity* SpawnDestructible(const ZCVector3& inLocation)
{
  ZEDestructibleRigidMeshEntity* entity = static_cast<ZEDestructibleRigidMeshEntity*>(gUniverse->SpawnEntity(
      ZEDestructibleRigidMeshEntity::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
  entity->mIsDamageable = 1;
  entity->mMaxHealth = 1.0e30f;
  entity->mHealth = 1.0e30f;
  return entity;
}

// Takes the entities out of the world and the spawn sector, for the collector.
void Discard(const std::vector<ZEEntity*>& inEntities)
{
  for (ZEEntity* entity : inEntities)
  {
    entity->Destroy();
    gUniverse->mSpawnSector->mEntities.Remove(entity);
    entity->SetFlags(EOF_IsGarbage);
  }
}

void BM_TakeDamage(benchmark::State& ioState)
{
  ZBEngineWorld();
  ZEDestructibleRigidMeshEntity* entity = SpawnDestructible(ZCVector3(0.0f, 0.0f, 0.0f));
  // Health whose one-point steps a float still shows (1e30 swallows them), for more hits than a
  // run takes.
  entity->mMaxHealth = 1.0e7f;
  entity->mHealth = 1.0e7f;
  int64_t taken = 0;
  for (auto _ : ioState)
  {
    const float before = entity->mHealth;
    entity->TakeDamage(1.0f, nullptr);
    // Through its address: DoNotOptimize on a float member can lose its value in GCC's
    // optimised code.
    benchmark::DoNotOptimize(&entity->mHealth);
    taken += entity->mHealth < before ? 1 : 0;
  }
  ioState.counters["hits_taken"] = double(taken);
  ioState.SetItemsProcessed(ioState.iterations());
  Discard({entity});
}
BENCHMARK(BM_TakeDamage);

void BM_InventoryAddRemove(benchmark::State& ioState)
{
  ZBEngineWorld();
  const bool stackable = ioState.range(0) != 0;
  ZCInventory inventory;
  // Five other kinds held, so the name lookups walk a few slots.
  std::vector<ZOInventoryObject*> items;
  for (int32 i = 0; i < 6; ++i)
  {
    ZOInventoryObject* item = ZFCreateObjectOfClass<ZOInventoryObject>(ZUID(), nullptr);
    item->SetIsRoot(true);
    item->mName = ZUString::Format(u"Item%d", i);
    item->mIsStackable = stackable;
    items.push_back(item);
    if (i < 5)
      inventory.AddItem(item, 1);
  }
  ZOInventoryObject* item = items.back();
  int64_t added = 0;
  int64_t removed = 0;
  for (auto _ : ioState)
  {
    ZOInventoryObject* held = inventory.AddItem(item, 1);
    benchmark::DoNotOptimize(held);
    const bool taken = inventory.RemoveItems(item->mName, 1);
    benchmark::DoNotOptimize(taken);
    added += held ? 1 : 0;
    removed += taken ? 1 : 0;
  }
  ioState.counters["added"] = double(added);
  ioState.counters["removed"] = double(removed);
  ioState.SetItemsProcessed(ioState.iterations() * 2);
  for (ZOInventoryObject* held : items)
    held->SetIsRoot(false);
}
BENCHMARK(BM_InventoryAddRemove)->Arg(1)->Arg(0)->ArgName("stackable");

void BM_DestructibleTick(benchmark::State& ioState)
{
  ZBEngineWorld();
  gFrameDeltaTime = 1.0f / 60.0f;
  ZOMaterial* material = ZFCreateObjectOfClass<ZOMaterial>(ZUID(), nullptr);
  material->SetIsRoot(true);
  ZCMaterialParam param;
  param.mID = ZUID(kDestructibleHealthParam, 1);
  material->mMaterialParams.Append(param);
  constexpr int32 kCount = 1000;
  std::vector<ZEEntity*> entities;
  for (int32 i = 0; i < kCount; ++i)
  {
    ZEDestructibleRigidMeshEntity* entity = SpawnDestructible(ZCVector3(float(i % 40) * 10.0f, float(i / 40) * 10.0f, 0.0f));
    ZORigidMeshDonk* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), entity);
    donk->mMaterials.Append(material);
    entity->AddVisibleDonk(donk);
    entity->mMainDonk = donk;
    entity->Tick();
    entity->TakeDamage(1.0f, nullptr);
    entities.push_back(entity);
  }
  for (auto _ : ioState)
  {
    for (ZEEntity* entity : entities)
      entity->Tick();
  }
  // The ticked destructibles still standing with their damage materials cached (an idle tick
  // changes nothing else to read back).
  int64_t standing = 0;
  for (ZEEntity* entity : entities)
    standing += !entity->IsAnyFlags(EOF_IsDestroyed) &&
                !static_cast<ZEDestructibleRigidMeshEntity*>(entity)->mCachedMaterials.IsEmpty();
  ioState.counters["destructibles_standing"] = double(standing);
  ioState.SetItemsProcessed(ioState.iterations() * kCount);
  Discard(entities);
  material->SetIsRoot(false);
}
BENCHMARK(BM_DestructibleTick)->Unit(benchmark::kMicrosecond);

void BM_SpawnFragments(benchmark::State& ioState)
{
  ZBEngineWorld();
  ZEDestructibleRigidMeshEntity* entity = SpawnDestructible(ZCVector3(0.0f, 0.0f, 0.0f));
  entity->mFragmentExplosionVelocityMin = 5.0f;
  entity->mFragmentExplosionVelocityMax = 10.0f;
  entity->mFragmentRotationsPerSecondMax = ZCVector3(1.0f, 1.0f, 1.0f);
  entity->mFragmentTimeToLiveMin = 2.0f;
  entity->mFragmentTimeToLiveMax = 3.0f;
  ZEEntity* fragmentTemplate = static_cast<ZEEntity*>(
      ZFCreateObject(ZEEntity::sClass, ZUID(), gUniverse->mSpawnSector, nullptr, nullptr, 0));
  fragmentTemplate->SetFlags(EOF_IsTemplate);
  fragmentTemplate->SetIsRoot(true);
  fragmentTemplate->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  fragmentTemplate->mEverMoves = 1;
  for (int32 i = 0; i < 10; ++i)
  {
    ZCDestructibleFragment record;
    record.mEntity = fragmentTemplate;
    record.mOffset = ZCVector3(float(i) - 4.5f, 1.0f, 0.0f);
    entity->mFragments.Append(record);
  }
  std::vector<ZEEntity*> spawned;
  int64_t rounds = 0;
  int64_t made = 0;
  for (auto _ : ioState)
  {
    for (const ZCDestructibleFragment& record : entity->mFragments)
      spawned.push_back(entity->SpawnFragment(record));
    ioState.PauseTiming();
    for (const ZEEntity* fragment : spawned)
      made += fragment ? 1 : 0;
    Discard(spawned);
    spawned.clear();
    if (++rounds % 1000 == 0)
      ZFCollectGarbage();
    ioState.ResumeTiming();
  }
  fragmentTemplate->SetIsRoot(false);
  Discard({entity});
  ioState.counters["fragments"] = double(made);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_SpawnFragments)->Unit(benchmark::kMicrosecond);
}  // namespace
