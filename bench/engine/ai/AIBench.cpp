// The per-frame costs of the AI: a tracked entity's face refresh when it stays on its face (a
// hexagon) and when it changes face (a leaf of five faces), one spotter refresh over 64 players
// and 32 pickups, and one state-machine tick of a state with 10 tick triggers.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/engine/world/WorldBench.h"
#include "engine/ai/Spotter.h"
#include "engine/ai/StateMachine.h"
#include "engine/mesh/Donks.h"
#include "engine/nav/NavMeshDonk.h"
#include "engine/script/StrudelStateMachine.h"
#include "engine/world/Avatar.h"
#include "engine/world/NavMeshTracker.h"
#include "engine/world/StockEntities.h"
#include "foundation/core/FrameClock.h"

namespace
{
template <class T>
T* Make()
{
  return static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
}

// An entity at the location whose main donk is a cube of half size 0.5 (not in the octree).
ZEEntity* Walker(const ZCVector3& inLocation)
{
  ZEEntity* entity = Make<ZEEntity>();
  entity->mLocation = inLocation;
  entity->mRotation = ZCEulerRot(0, 0, 0);
  entity->UpdateTransforms();
  ZOVisibleDonk* donk = Make<ZOVisibleDonk>();
  donk->mLocalBoundingBox = ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), 0.5f);
  entity->mVisibleDonks.Append(donk);
  entity->mMainDonk = donk;
  donk->mOwner = entity;
  donk->UpdateWorldTransform();
  entity->mNavMeshTracker.mShouldTrack = 1;
  return entity;
}

// The primary nav mesh: a hexagon of radius 10 (face 0), or five 10 x 10 squares along x.
ZCNavMesh& PrimaryMesh(bool inHexagon)
{
  ZOUniverse* universe = ZBEngineWorld();
  ZENavMesh* navEntity = Make<ZENavMesh>();
  ZONavMeshDonk* donk = Make<ZONavMeshDonk>();
  navEntity->mMainDonk = donk;
  universe->mPrimaryNavMesh = navEntity;
  ZCNavMesh& mesh = donk->mNavMesh;
  ZUArray<int32> indices;
  auto vertex = [&mesh](float inX, float inY) {
    ZCNavMeshVertex* v = new (mesh.mVertices.AddEmpty()) ZCNavMeshVertex();
    v->mLocation = ZCVector3(inX, inY, 0.0f);
    return mesh.mVertices.GetLength() - 1;
  };
  if (inHexagon)
  {
    for (int32 i = 0; i < 6; ++i)
      indices.Append(vertex(10.0f * std::cos(float(i) * 1.0471976f), 10.0f * std::sin(float(i) * 1.0471976f)));
    mesh.AddFace(indices);
  }
  else
  {
    for (int32 i = 0; i <= 5; ++i)
    {
      vertex(10.0f * float(i), 0.0f);
      vertex(10.0f * float(i), 10.0f);
    }
    for (int32 i = 0; i < 5; ++i)
    {
      indices.Reset();
      for (int32 v : {2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1})
        indices.Append(v);
      mesh.AddFace(indices);
    }
  }
  mesh.RebuildAdjacency();
  return mesh;
}

void BM_TrackerStayOnFace(benchmark::State& state)
{
  PrimaryMesh(true);
  ZEEntity* walker = Walker(ZCVector3(1.0f, 1.0f, 0.0f));
  walker->mNavMeshTracker.SetEntityBeingTracked(walker);
  for (auto _ : state)
  {
    walker->mNavMeshTracker.UpdateCurrentFace(walker);
    benchmark::DoNotOptimize(walker->mNavMeshTracker.mCurrentFace);
  }
  state.counters["face"] = float(walker->mNavMeshTracker.mCurrentFace);
}
BENCHMARK(BM_TrackerStayOnFace);

void BM_TrackerChangeFace(benchmark::State& state)
{
  PrimaryMesh(false);
  ZEEntity* walker = Walker(ZCVector3(45.0f, 5.0f, 0.0f));
  for (auto _ : state)
  {
    // The stored face is the far one: the stay test fails and the leaf is walked to the last face.
    walker->mNavMeshTracker.mCurrentFace = 0;
    walker->mNavMeshTracker.UpdateCurrentFace(walker);
    benchmark::DoNotOptimize(walker->mNavMeshTracker.mCurrentFace);
  }
  state.counters["face"] = float(walker->mNavMeshTracker.mCurrentFace);
}
BENCHMARK(BM_TrackerChangeFace);

void BM_UpdateSpottedEntities(benchmark::State& state)
{
  ZOUniverse* universe = ZBEngineWorld();
  static ZCAIComponentController controller;
  // The benchmark function runs several times; the players are made once.
  universe->mAvatars.Reset();
  universe->mPickups.Reset();
  for (int32 i = 0; i < 64; ++i)
  {
    ZOAvatar* avatar = Make<ZOAvatar>();
    avatar->mFaction = 1 + (i & 1);
    avatar->mMainEntity = Walker(ZCVector3(float(i), float(i % 8), 0.0f));
    avatar->mMainEntity->mAvatar = avatar;
    universe->mAvatars.Append(avatar);
  }
  for (int32 i = 0; i < 32; ++i)
    universe->mPickups.Append(Walker(ZCVector3(float(i), 0.0f, 0.0f)));
  controller.SetAvatar(universe->mAvatars[0]);
  ZOAICSpotter* spotter = Make<ZOAICSpotter>();
  spotter->SetOwnerController(&controller);
  spotter->mVisibilityRadius = 40.0f;
  for (auto _ : state)
  {
    spotter->UpdateSpottedEntities();
    benchmark::DoNotOptimize(spotter->mSpottedEnemies.GetLength());
  }
  state.counters["enemies"] = float(spotter->mSpottedEnemies.GetLength());
}
BENCHMARK(BM_UpdateSpottedEntities);

void BM_StateMachineTick(benchmark::State& state)
{
  ZBEngineWorld();
  gFrameDeltaTime = 1.0f / 60.0f;
  ZOStateMachine* asset = Make<ZOStateMachine>();
  ZOStrudelStateMachineState* only = Make<ZOStrudelStateMachineState>();
  only->mName = ZUString(u"Only");
  asset->mEntryState = ZUString(u"Only");
  asset->mStrudelStates.Append(only);
  for (int32 i = 0; i < 10; ++i)
  {
    ZOSTStateTick* trigger = Make<ZOSTStateTick>();
    trigger->mIsTriggerable = 1;
    only->mStrudels.Append(trigger);
  }
  static ZCStateMachineInstance instance;
  instance.SetStateMachine(asset);
  instance.Init(asset);
  for (auto _ : state)
    instance.Tick();
  state.SetItemsProcessed(state.iterations());
  // The state's tick triggers that fired on the last tick: each call starts the trigger's count
  // of firings over, and only a firing counts.
  int64 fired = 0;
  for (ZOStrudelPiece* piece : only->mStrudels)
    fired += static_cast<ZOStrudelTrigger*>(piece)->mPrevTriggers > 0 ? 1 : 0;
  state.counters["triggers_fired"] = double(fired);
}
BENCHMARK(BM_StateMachineTick);
} // namespace
