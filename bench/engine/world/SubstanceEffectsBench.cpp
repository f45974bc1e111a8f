// Impact effects: a hit tried against a substance of 16 rules, where only the last one matches
// (15 class lists that do not hold the impacting entity's class, then a rule for everything).
// No audio driver and no effect objects: this is the cost of finding the rule and throttling.
#include <benchmark/benchmark.h>

#include "bench/engine/world/WorldBench.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/Substance.h"
#include "engine/world/Entities.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "engine/world/SubstanceEffects.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/IntersectionTests.h"
#include "foundation/object/Reflection.h"

namespace
{
ZEEntity* EntityWithDonk()
{
  ZEEntity* entity = static_cast<ZEEntity*>(ZFCreateObject(ZEEntity::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  ZOVisibleDonk* donk =
      static_cast<ZOVisibleDonk*>(ZFCreateObject(ZOVisibleDonk::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  donk->mOwner = entity;
  entity->mMainDonk = donk;
  return entity;
}

void BM_PlayImpactEffect(benchmark::State& ioState)
{
  ZBEngineTypes();
  ZFInstallSubstanceImpactEffects();
  ZEEntity* side = EntityWithDonk();
  ZEEntity* impacting = EntityWithDonk();
  ZOSubstance* substance =
      static_cast<ZOSubstance*>(ZFCreateObject(ZOSubstance::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  for (int32 i = 0; i < 15; ++i)
  {
    ZCSubstanceImpactEffect rule;
    rule.mImpactingClasses.Append(ZEParticleSystemEntity::sClass);
    rule.mOwnerIsLocal = 1;
    substance->mImpactEffects.Append(rule);
  }
  substance->mImpactEffects.Append(ZCSubstanceImpactEffect());
  ZCHitRecord hit = {};
  hit.mHitDonk = side->mMainDonk;
  hit.mNormal = ZCVector3(0.0f, 0.0f, 1.0f);
  int64_t played = 0;
  for (auto _ : ioState)
  {
    impacting->mTimeWhenNextImpactCanBeCaused = 0.0f;
    const bool effect = substance->PlayImpactEffect(side, impacting, &hit);
    benchmark::DoNotOptimize(effect);
    played += effect ? 1 : 0;
  }
  ioState.counters["effects_played"] = double(played);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_PlayImpactEffect);
}  // namespace
