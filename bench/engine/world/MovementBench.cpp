// Movement's hot paths: one SetLocationAndRotation placed without a sweep, and swept with a
// scripted sweep reporting 0 or 10 hits (the movement code's own cost); one frame of 10,000
// sphere movers through the octree (inserted row by row, which the tree's first splits follow);
// and one obstacle's rotation pushes against 50 candidates with 12 faces.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/common/BenchSmoke.h"
#include "bench/engine/world/WorldBench.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/mesh/Donks.h"
#include "engine/physics/CollisionOverride.h"
#include "engine/physics/Octree.h"
#include "engine/world/Entities.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/Geometry.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/Reflection.h"

namespace
{
// The engine's types, the angle tables and the octree, made once for the whole program.
void StartWorld()
{
  ZBEngineTypes();
  if (!gCosTable)
    ZFInitTrigTables();
  ZFInitOctree();
  gFrameDeltaTime = 1.0f / 60.0f;
}

// Entities made for one benchmark run, taken out of the world and left to the collector after.
class BenchEntities
{
public:
  ~BenchEntities()
  {
    for (ZEEntity* entity : mEntities)
    {
      entity->Destroy();
      entity->SetFlags(EOF_IsGarbage);
    }
  }

  // An entity at the location with a main donk (a cube of the half size) in the world.
  ZEEntity* Body(const ZCVector3& inLocation, float inHalfSize)
  {
    ZEEntity* entity =
        static_cast<ZEEntity*>(ZFCreateObject(ZEEntity::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    entity->mLocation = inLocation;
    entity->mRotation = ZCEulerRot(0, 0, 0);
    entity->UpdateTransforms();
    ZOVisibleDonk* donk = static_cast<ZOVisibleDonk*>(
        ZFCreateObject(ZOVisibleDonk::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    donk->mLocalBoundingBox = ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), inHalfSize);
    donk->mIsMovementBlocking = 1;
    donk->mIsMovementColliding = 1;
    entity->mVisibleDonks.Append(donk);
    entity->mMainDonk = donk;
    entity->AddDonksToWorld();
    mEntities.push_back(entity);
    return entity;
  }

  // A sphere mover of the radius that sweeps and stops at blocking hits.
  ZEEntity* Mover(const ZCVector3& inLocation, float inRadius)
  {
    ZEEntity* entity = Body(inLocation, inRadius);
    entity->mEverMoves = 1;
    entity->mCanBlock = 1;
    entity->mMovementType = 0;
    entity->mAmbulationType = 1;
    entity->mMovementHalfCollisionBoxSize = ZCVector3(inRadius, inRadius, inRadius);
    entity->mShouldCheckForMovementCollisions = 1;
    entity->mShouldSlideOnMovementCollision = 0;
    return entity;
  }

  std::vector<ZEEntity*> mEntities;
};

// Answers every sweep with the same non-blocking hits, so each move is taken whole.
class FixedHits : public ZISweepOverride
{
public:
  bool Sweep(int32, ZCSweepInfo& ioSweep, uint32) override
  {
    ioSweep.mHits.Reset();
    ioSweep.mFirstMovementBlockingHit = ZCSweepInfo::NoBlockingHit();
    for (ZOVisibleDonk* donk : mDonks)
    {
      ZCHitRecord hit;
      hit.mHitDonk = donk;
      hit.mLocation = ioSweep.mCurLocation;
      hit.mNormal = ZCVector3(-1.0f, 0.0f, 0.0f);
      hit.mTParam = 0.5f;
      hit.mBoneIndex = -1;
      ioSweep.mHits.Append(hit);
    }
    return !ioSweep.mHits.IsEmpty();
  }

  std::vector<ZOVisibleDonk*> mDonks;
};

void BM_SetLocationAndRotationNoSweep(benchmark::State& ioState)
{
  StartWorld();
  BenchEntities entities;
  ZEEntity* entity = entities.Mover(ZCVector3(0.0f, 0.0f, 0.0f), 0.5f);
  entity->mAmbulationType = 0;
  const ZCVector3 places[2] = {ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(1.0f, 0.0f, 0.0f)};
  int32 next = 1;
  int64_t arrived = 0;
  for (auto _ : ioState)
  {
    benchmark::DoNotOptimize(entity->SetLocationAndRotation(places[next], entity->mRotation, 1));
    arrived += entity->mLocation.mX == places[next].mX ? 1 : 0;
    next ^= 1;
  }
  ioState.counters["moves"] = double(arrived);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_SetLocationAndRotationNoSweep);

// Argument: the hits each sweep reports, on donks of other entities.
void BM_SetLocationAndRotationSweep(benchmark::State& ioState)
{
  StartWorld();
  BenchEntities entities;
  ZEEntity* entity = entities.Mover(ZCVector3(0.0f, 0.0f, 0.0f), 0.5f);
  FixedHits hits;
  for (int64_t i = 0; i < ioState.range(0); ++i)
    hits.mDonks.push_back(entities.Body(ZCVector3(100.0f + 10.0f * float(i), 0.0f, 0.0f), 1.0f)->mMainDonk);
  ZUDynOctreeNode::sSweepOverride = &hits;
  const ZCVector3 places[2] = {ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(1.0f, 0.0f, 0.0f)};
  int32 next = 1;
  int64_t arrived = 0;
  for (auto _ : ioState)
  {
    benchmark::DoNotOptimize(entity->SetLocationAndRotation(places[next], entity->mRotation, 1));
    arrived += entity->mLocation.mX == places[next].mX ? 1 : 0;
    next ^= 1;
  }
  ioState.counters["moves"] = double(arrived);
  ZUDynOctreeNode::sSweepOverride = nullptr;
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_SetLocationAndRotationSweep)->Arg(0)->Arg(10);

// 1,024 or 10,000 movers of radius 0.5 on a 32 x 32 or 100 x 100 grid two units apart, each
// heading +x at 60 units a second (one unit a frame): each sweep reaches its neighbour's box.
// Locations are put back after each frame so every frame does the same work. Counters: the movers
// and how many of them moved in a frame.
void BM_SphereMoversOneFrame(benchmark::State& ioState)
{
  StartWorld();
  BenchEntities entities;
  const int32 kSide = int32(ioState.range(0));
  std::vector<ZCVector3> starts;
  for (int32 y = 0; y < kSide; ++y)
    for (int32 x = 0; x < kSide; ++x)
    {
      const ZCVector3 start(2.0f * float(x), 2.0f * float(y), 0.0f);
      ZEEntity* mover = entities.Mover(start, 0.5f);
      mover->mVelocity = ZCVector3(60.0f, 0.0f, 0.0f);
      starts.push_back(start);
    }
  int64_t moved = 0;
  for (auto _ : ioState)
  {
    for (ZEEntity* mover : entities.mEntities)
      mover->UpdateMovement();
    ioState.PauseTiming();
    for (size_t i = 0; i < starts.size(); ++i)
    {
      ZEEntity* mover = entities.mEntities[i];
      moved += (mover->mLocation - starts[i]).GetLengthSquared() > 0.0f ? 1 : 0;
      for (int32 j = mover->mCollidingEntities.GetLength() - 1; j >= 0; --j)
        mover->EndCollision(j, mover->mCollidingEntities[j]);
      mover->SetLocationAndRotation(starts[i], mover->mRotation, 0);
      mover->mVelocity = ZCVector3(60.0f, 0.0f, 0.0f);
    }
    ioState.ResumeTiming();
  }
  ioState.counters["movers"] = double(starts.size());
  ioState.counters["moved/frame"] = double(moved) / double(ioState.iterations());
}
BENCHMARK(BM_SphereMoversOneFrame)->Arg(32)->Arg(100)->Unit(benchmark::kMillisecond)
    ->Iterations(ZBIsSmokeRun() ? 1 : 3);

// The twelve triangles of a cube of half size 2 around the donk's origin.
class CubeFaces : public ZICollisionOverride
{
public:
  CubeFaces()
  {
    const float h = 2.0f;
    const ZCVector3 c[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                            {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    const int32 quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                               {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    for (const auto& q : quads)
    {
      mFaces.Append(ZCTriangle3(c[q[0]], c[q[1]], c[q[2]], true));
      mFaces.Append(ZCTriangle3(c[q[0]], c[q[2]], c[q[3]], true));
    }
  }
  ZUArray<ZCTriangle3>* GetCollisionFaces(ZOVisibleDonk* inDonk) override
  {
    return inDonk == mDonk ? &mFaces : nullptr;
  }
  ZOVisibleDonk* mDonk = nullptr;
  ZUArray<ZCTriangle3> mFaces;
};

// 50 sphere movers of radius 0.3 around an obstacle turning a quarter of a turn; the ones its
// faces reach are pushed. Their places and velocities are put back inside the timing (a few
// stores each).
void BM_ResolveRotationPushes(benchmark::State& ioState)
{
  StartWorld();
  BenchEntities entities;
  ZEEntity* obstacle = entities.Body(ZCVector3(0.0f, 0.0f, 0.0f), 2.0f);
  obstacle->mEverMoves = 1;
  obstacle->mMovementType = 1;
  obstacle->mAmbulationType = 3;
  CubeFaces faces;
  faces.mDonk = obstacle->mMainDonk;
  gCollisionOverride = &faces;
  std::vector<ZEEntity*> movers;
  std::vector<ZCVector3> starts;
  for (int32 i = 0; i < 50; ++i)
  {
    // A ring of places from 1.5 to 3.2 units out, so some start inside the turning cube's reach.
    const float angle = 0.125f * float(i);
    const float distance = 1.5f + 1.7f * float(i % 10) / 9.0f;
    const ZCVector3 start(distance * std::cos(angle), distance * std::sin(angle), 0.1f * float(i % 5));
    movers.push_back(entities.Mover(start, 0.3f));
    starts.push_back(start);
  }
  const ZCEulerRot target(0, 16384, 0);
  int64_t pushes = 0;
  for (auto _ : ioState)
  {
    for (size_t i = 0; i < movers.size(); ++i)
    {
      movers[i]->mLocation = starts[i];
      movers[i]->mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
    }
    ZUArray<ZCHitRecord> hits;
    ZCEulerRot rotation;
    ZCEulerRot rotationVelocity;
    obstacle->ResolveRotationPushes(target, 32, rotation, rotationVelocity, hits);
    pushes += hits.GetLength();
  }
  gCollisionOverride = nullptr;
  ioState.counters["pushed"] = benchmark::Counter(double(pushes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ResolveRotationPushes)->Unit(benchmark::kMicrosecond);
}  // namespace
