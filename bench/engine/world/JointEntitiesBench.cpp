// One tick of a push field and of a damage entity with 64 touching entities (items: entities,
// so the time per item is the time per touching entity). The damage is due every tick; the
// pushed entities never reach the push velocity.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/engine/world/WorldBench.h"
#include "engine/world/JointEntities.h"
#include "foundation/core/FrameClock.h"

namespace
{
const int32 kTouchingCount = 64;

template <class T>
T* SpawnWithTouching(std::vector<ZEEntity*>& outTouching)
{
  T* field = static_cast<T*>(
      gUniverse->SpawnEntity(T::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  for (int32 i = 0; i < kTouchingCount; ++i)
  {
    ZEEntity* entity = gUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(float(i), 0.0f, 0.0f),
                                              ZCEulerRot(0, 0, 0), nullptr, nullptr);
    entity->mEverMoves = 1;
    entity->mIsDamageable = 1;
    entity->mHealth = 1.0e30f;
    field->mCollidingEntities.Append(entity);
    entity->mCollidingEntities.Append(field);
    outTouching.push_back(entity);
  }
  outTouching.push_back(field);
  return field;
}

void DiscardTouching(const std::vector<ZEEntity*>& inEntities)
{
  for (ZEEntity* entity : inEntities)
  {
    entity->mCollidingEntities.Clear();
    entity->Destroy();
    gUniverse->mSpawnSector->mEntities.Remove(entity);
    entity->SetFlags(EOF_IsGarbage);
  }
}

void BM_PushFieldTick(benchmark::State& ioState)
{
  ZBEngineWorld();
  std::vector<ZEEntity*> entities;
  ZEPushField* field = SpawnWithTouching<ZEPushField>(entities);
  field->mPushVelocity = ZCVector3(1.0e9f, 0.0f, 0.0f);
  field->mMaxAccel = 10.0f;
  const float savedFrame = gFrameDeltaTime;
  gFrameDeltaTime = 0.016f;
  for (auto _ : ioState)
  {
    field->Tick();
    benchmark::DoNotOptimize(entities[0]->mVelocity);
  }
  ioState.SetItemsProcessed(ioState.iterations() * kTouchingCount);
  gFrameDeltaTime = savedFrame;
  DiscardTouching(entities);
}
BENCHMARK(BM_PushFieldTick);

void BM_DamageEntityTick(benchmark::State& ioState)
{
  ZBEngineWorld();
  std::vector<ZEEntity*> entities;
  ZEDamageEntity* damage = SpawnWithTouching<ZEDamageEntity>(entities);
  damage->mDamage = 1.0f;
  damage->mSecondsBetweenDamage = 0.0f;
  damage->mFactionToNotHurt = 7;
  const float savedGame = gGameTime;
  for (auto _ : ioState)
  {
    gGameTime += 1.0f;
    damage->Tick();
    benchmark::DoNotOptimize(entities[0]->mHealth);
  }
  ioState.SetItemsProcessed(ioState.iterations() * kTouchingCount);
  gGameTime = savedGame;
  DiscardTouching(entities);
}
BENCHMARK(BM_DamageEntityTick);
}  // namespace
