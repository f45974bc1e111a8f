// Blocked moves along a wall: the reaction of a sliding sphere to a hit (back-off, velocity
// exchange, slide), one per iteration.
#include <benchmark/benchmark.h>

#include "bench/engine/world/WorldBench.h"
#include "engine/mesh/Donks.h"
#include "engine/physics/Octree.h"
#include "engine/world/Entities.h"
#include "foundation/math/IntersectionTests.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/Reflection.h"

namespace
{
ZEEntity* Party(float inMass)
{
  ZEEntity* entity = static_cast<ZEEntity*>(ZFCreateObject(ZEEntity::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  entity->mEverMoves = 1;
  entity->mCanBlock = 1;
  entity->mAmbulationType = 1;
  ZOVisibleDonk* donk =
      static_cast<ZOVisibleDonk*>(ZFCreateObject(ZOVisibleDonk::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  donk->mOwner = entity;
  donk->mAmbulationMass = inMass;
  entity->mMainDonk = donk;
  return entity;
}

void BM_BlockedMoveSlide(benchmark::State& ioState)
{
  ZBEngineTypes();
  if (!gCosTable)
    ZFInitTrigTables();
  ZEEntity* mover = Party(1.0f);
  ZEEntity* wall = Party(0.0f);
  wall->mEverMoves = 0;
  int64_t slid = 0;
  for (auto _ : ioState)
  {
    mover->mVelocity = ZCVector3(10.0f, 10.0f, 0.0f);
    ZCSweepInfo sweep;
    sweep.mCurLocation = ZCVector3(0.0f, 0.0f, 0.0f);
    sweep.mDeltaMove = ZCVector3(0.2f, 0.2f, 0.0f);
    sweep.mDeltaTime = 1.0f / 60.0f;
    ZCHitRecord hit = {};
    hit.mHitDonk = wall->mMainDonk;
    hit.mNormal = ZCVector3(-1.0f, 0.0f, 0.0f);
    hit.mTParam = 0.5f;
    benchmark::DoNotOptimize(mover->HandleBlockedMove(sweep, hit));
    // The slide keeps the move along the wall: no velocity into it is left.
    slid += mover->mVelocity.mX <= 0.0f && mover->mVelocity.mY != 0.0f ? 1 : 0;
  }
  ioState.counters["slides"] = double(slid);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_BlockedMoveSlide);
}  // namespace
