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
  std::vector<float> before;
  for (const ZEEntity* entity : entities)
    before.push_back(entity->mVelocity.mX);
  for (auto _ : ioState)
  {
    field->Tick();
    benchmark::DoNotOptimize(entities[0]->mVelocity);
  }
  int64_t pushed = 0;
  for (size_t i = 0; i < entities.size(); ++i)
    pushed += entities[i] != field && entities[i]->mVelocity.mX > before[i] ? 1 : 0;
  ioState.counters["entities_pushed"] = double(pushed);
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
  // Health whose one-point steps a float still shows (1e30 would swallow them), for more ticks
  // than a run takes.
  std::vector<float> before;
  for (ZEEntity* entity : entities)
  {
    if (entity != damage)
      entity->mHealth = 1.0e7f;
    before.push_back(entity->mHealth);
  }
  for (auto _ : ioState)
  {
    gGameTime += 1.0f;
    damage->Tick();
    // Through its address: DoNotOptimize on a float member can lose its value in GCC's
    // optimised code.
    benchmark::DoNotOptimize(&entities[0]->mHealth);
  }
  int64_t hurt = 0;
  for (size_t i = 0; i < entities.size(); ++i)
    hurt += entities[i] != damage && entities[i]->mHealth < before[i] ? 1 : 0;
  ioState.counters["entities_hurt"] = double(hurt);
  ioState.SetItemsProcessed(ioState.iterations() * kTouchingCount);
  gGameTime = savedGame;
  DiscardTouching(entities);
}
BENCHMARK(BM_DamageEntityTick);
}  // namespace
