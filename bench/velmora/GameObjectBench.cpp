// BM_BlackholeTick: one tick of a blackhole touching 200 loose entities, spread on rings from 5 to
// 45 units out (a fifth inside its damage reach, none inside its fatal one): each is pulled in,
// flattened and capped, and one a second takes the distance damage. Counters: the entities the pull
// moved, and the blows dealt. Anchor BM_BlackholeContactWalk: the same walk over the same contacts
// reading each one's distance to the hole, nothing more (distances summed), so the ratio shows
// what the pull and the damage rules cost over visiting the contacts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/velmora/ships/ShipWorldBench.h"
#include "velmora/objects/GameObjects.h"

namespace
{
constexpr int32 kLooseEntities = 200;
// Health enough that no blow of a run destroys anything: every tick does the same work.
constexpr float kLooseHealth = 1.0e6f;
constexpr float kDamageToDeal = 1.0f;

struct BlackholeField
{
  SkirmishBlackhole* mHole = nullptr;
  std::vector<ZEEntity*> mLoose;
};

void MakeBlackholeField(BlackholeField& outField)
{
  const ZCVector3 centre(-20000.0f, 0.0f, 0.0f);
  outField.mHole = static_cast<SkirmishBlackhole*>(
      gUniverse->SpawnEntity(SkirmishBlackhole::sClass, centre, ZCEulerRot(0, 0, 0), nullptr, nullptr));
  outField.mHole->mPullForce = 500.0f;
  outField.mHole->mFatalDistance = 1.0f;
  outField.mHole->mDamageDistance = 15.0f;
  outField.mHole->mDamageToDeal = kDamageToDeal;
  outField.mHole->mMaxSpeedOfAttractedObjects = 30.0f;
  // The first tick deals a blow: even the shortest run shows the damage rule at work.
  outField.mHole->mLastDamageTime = 1.0f;
  for (int32 i = 0; i < kLooseEntities; ++i)
  {
    const float radius = 5.0f + float(i % 5) * 10.0f;
    const float angle = float(i) * 0.0314159f;
    ZEEntity* loose =
        gUniverse->SpawnEntity(ZEEntity::sClass, centre + ZCVector3(radius * std::cos(angle), radius * std::sin(angle), 0.0f),
                               ZCEulerRot(0, 0, 0), nullptr, nullptr);
    loose->mEverMoves = 1;
    loose->mIsDamageable = 1;
    loose->mHealth = kLooseHealth;
    outField.mHole->mCollidingEntities.Append(loose);
    outField.mLoose.push_back(loose);
  }
}

void BM_BlackholeTick(benchmark::State& ioState)
{
  ZBShipWorld();
  BlackholeField field;
  MakeBlackholeField(field);
  for (auto _ : ioState)
    field.mHole->Tick();
  int64_t pulled = 0;
  double damage = 0.0;
  for (ZEEntity* loose : field.mLoose)
  {
    pulled += loose->mVelocity.GetLengthSquared() > 0.0f ? 1 : 0;
    damage += double(kLooseHealth) - double(loose->mHealth);
  }
  ioState.counters["pulled"] = double(pulled);
  ioState.counters["blows"] = damage / double(kDamageToDeal);
  field.mLoose.insert(field.mLoose.begin(), field.mHole);
  ZBRetire(field.mLoose);
}
BENCHMARK(BM_BlackholeTick)->Unit(benchmark::kMicrosecond);

void BM_BlackholeContactWalk(benchmark::State& ioState)
{
  ZBShipWorld();
  BlackholeField field;
  MakeBlackholeField(field);
  double total = 0.0;
  int64_t visited = 0;
  for (auto _ : ioState)
  {
    const ZCVector3 centre = field.mHole->mLocation;
    for (ZEEntity* entity : field.mHole->mCollidingEntities)
    {
      total += (centre - entity->mLocation).GetLength();
      ++visited;
    }
    benchmark::DoNotOptimize(total);
  }
  ioState.counters["visited"] = benchmark::Counter(double(visited), benchmark::Counter::kAvgIterations);
  field.mLoose.insert(field.mLoose.begin(), field.mHole);
  ZBRetire(field.mLoose);
}
BENCHMARK(BM_BlackholeContactWalk)->Unit(benchmark::kMicrosecond);
}  // namespace
