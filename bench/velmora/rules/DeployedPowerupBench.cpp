// The astral storm among 200 entities, 30 of them in its reach. BM_AstralStorm: one use by a
// piloted ship (the sphere query, then the push and the blow with its hit test for each touched
// donk; donks struck counted); anchor BM_StormReachQuery, the same sphere query alone (donks
// found counted), so the ratio shows what striking costs over finding.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/velmora/ships/ShipWorldBench.h"
#include "engine/physics/Broadphase.h"
#include "engine/world/DestructibleEntity.h"
#include "velmora/rules/DeployedPowerups.h"

namespace
{
constexpr float kStormRadius = 40.0f;

struct StormField
{
  SkirmishShip* mUser = nullptr;
  std::vector<ZEEntity*> mEntities;
};

// The rocks' health: each blow takes 1, which this float counts exactly far beyond any run.
constexpr float kRockHealth = 1.0e7f;

// The user at 20000 on x; 30 rocks on a ring of radius 20 around it, 170 more far outside the
// reach.
void MakeStormField(StormField& outField)
{
  const ZCVector3 centre(20000.0f, 0.0f, 0.0f);
  outField.mUser = ZBSpawnShip(centre);
  ZBGiveShipHull(outField.mUser);
  ZBGiveAvatar(outField.mUser, 1);
  outField.mEntities.push_back(outField.mUser);
  for (int32 i = 0; i < 200; ++i)
  {
    const bool near = i < 30;
    const float angle = float(i) * 0.2094395f;
    const ZCVector3 place = near ? centre + ZCVector3(20.0f * std::cos(angle), 20.0f * std::sin(angle), 0.0f)
                                 : centre + ZCVector3(200.0f + float(i % 20) * 10.0f, float(i / 20) * 10.0f, 0.0f);
    ZEEntity* rock = gUniverse->SpawnEntity(ZEDestructibleRigidMeshEntity::sClass, place, ZCEulerRot(0, 0, 0),
                                            nullptr, nullptr);
    rock->mIsDamageable = 1;
    rock->mHealth = kRockHealth;
    static_cast<ZEDestructibleRigidMeshEntity*>(rock)->mMaxHealth = kRockHealth;
    static_cast<ZEDestructibleRigidMeshEntity*>(rock)->mFaction = 2;
    ZBGiveBody(rock, 1.0f);
    outField.mEntities.push_back(rock);
  }
}

void BM_AstralStorm(benchmark::State& ioState)
{
  ZBShipWorld();
  StormField field;
  MakeStormField(field);
  AstralStormPowerup* storm =
      static_cast<AstralStormPowerup*>(ZFCreateObject(AstralStormPowerup::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  storm->mRadiusToDamage = kStormRadius;
  storm->mDamageToDispense = 1.0f;
  storm->mExplosionKnockbackVelocity = 10.0f;
  for (auto _ : ioState)
    storm->Use(field.mUser);
  // Every blow took one point of health.
  int64_t struck = 0;
  for (size_t i = 1; i < field.mEntities.size(); ++i)
    struck += int64_t(kRockHealth - field.mEntities[i]->mHealth);
  ioState.counters["struck"] = benchmark::Counter(double(struck), benchmark::Counter::kAvgIterations);
  ZBRetire(field.mEntities);
}
BENCHMARK(BM_AstralStorm)->Unit(benchmark::kMicrosecond);

void BM_StormReachQuery(benchmark::State& ioState)
{
  ZBShipWorld();
  StormField field;
  MakeStormField(field);
  int64_t found = 0;
  for (auto _ : ioState)
  {
    ZUArray<ZOVisibleDonk*> touched;
    ZUDynOctreeNode::sRootOctree->CollectDonksInSphere(nullptr, nullptr, field.mUser->mLocation, kStormRadius,
                                                       EQF_MovementColliding, touched);
    found += touched.GetLength();
  }
  ioState.counters["found"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
  ZBRetire(field.mEntities);
}
BENCHMARK(BM_StormReachQuery)->Unit(benchmark::kMicrosecond);
}  // namespace
