// The nav-mesh interactor: one plan toward an entity (PathToEntity) across the generated NavArena
// sector (the route round the walls' south end, the gate's face switched off) and across a
// 10k-face grid with 20% holes between distant faces; and one frame of following
// (UpdatePathFollowing) with ten way points on NavArena, whose skip sweep meets a wall through the
// world's octree every frame.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/engine/world/WorldBench.h"
#include "engine/ai/AIComponents.h"
#include "engine/ai/NavMeshInteractor.h"
#include "engine/core/Zarnith.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/nav/NavMeshDonk.h"
#include "engine/world/Avatar.h"
#include "engine/world/StockEntities.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/engine/nav/NavMeshFixture.h"

namespace
{
struct BenchBot
{
  ZCAIComponentController mController;
  ZOAvatar* mAvatar = nullptr;
  ZEEntity* mRunner = nullptr;
  ZEEntity* mGoal = nullptr;
  ZOAICNavMeshInteractor* mInteractor = nullptr;
};

// NavArena loaded through the universe, with a bot at (-60, 50) and a goal at (60, 50); null
// when the sector cannot be loaded.
BenchBot* ArenaBot()
{
  static BenchBot* sBot = nullptr;
  static bool sTried = false;
  if (sTried)
    return sBot;
  sTried = true;
  ZBEngineWorld();
  if (!gThreadManager)
  {
    ZFCreateThreadManager();
    gThreadManager->CreateManagerLock();
  }
  if (!gZarnith)
  {
    gZarnith = static_cast<ZOZarnith*>(
        ZFCreateObject(ZFFindClass(u"Engine.ZOZarnith"), ZUID(), nullptr, nullptr, nullptr, 0));
    gZarnith->SetIsRoot(true);
  }
  const std::string objects = std::string(ZB_ENGINE_FOLDER).append("/ObjectFiles/ZarnithObjects.zo");
  const std::string arena = std::string(ZB_GAME_FOLDER).append("/ObjectFiles/Sectors/NavArena.zsc");
  gFileManager->SetContainerFileName(ZUID(u"ZarnithObjects", 1), ZUString(ZBWide(objects).c_str()));
  gFileManager->SetContainerFileName(ZUID(u"NavArena", 1), ZUString(ZBWide(arena).c_str()));
  gUniverse->FinishLoadingSector(ZUString(u"NavArena"));
  if (!gUniverse->mPrimaryNavMesh)
    return nullptr;
  // The gate's face shut: the route goes round the walls.
  if (ZEEntity* gate = ZFFindOrLoadObjectOfClass<ZEEntity>(u"NavArena.Gate"))
  {
    gate->mNavMeshTracker.mShouldTrack = 1;
    gate->mNavMeshTracker.SetEntityBeingTracked(gate);
    gate->mNavMeshTracker.SetCurrentFaceActive(false);
  }
  BenchBot* bot = new BenchBot;
  bot->mRunner = gUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(-60.0f, 50.0f, 0.0f), ZCEulerRot(0, 0, 0),
                                        nullptr, nullptr);
  ZORigidMeshDonk* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), bot->mRunner);
  donk->mOwner = bot->mRunner;
  donk->SetRigidMesh(ZFFindOrLoadObjectOfClass<ZORigidMesh>(u"ZarnithObjects.SphereMesh"));
  donk->mIsMovementColliding = 1;
  bot->mRunner->mVisibleDonks.Append(donk);
  bot->mRunner->mMainDonk = donk;
  donk->AddToWorld();
  bot->mRunner->mNavMeshTracker.mShouldTrack = 1;
  bot->mRunner->mNavMeshTracker.SetEntityBeingTracked(bot->mRunner);
  bot->mGoal =
      gUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(60.0f, 50.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr);
  bot->mAvatar = ZFCreateObjectOfClass<ZOAvatar>(ZUID(), gUniverse->mSpawnSector->GetAbsoluteContainer());
  bot->mAvatar->SetIsRoot(true);
  bot->mAvatar->mMainEntity = bot->mRunner;
  bot->mController.SetAvatar(bot->mAvatar);
  bot->mInteractor = ZFCreateObjectOfClass<ZOAICNavMeshInteractor>(ZUID(), nullptr);
  bot->mInteractor->SetIsRoot(true);
  bot->mInteractor->mPathMiddleWayPointProximityRadiusMultiplier = 2.0f;
  bot->mInteractor->mPathFinalWayPointProximityRadiusMultiplier = 3.0f;
  bot->mInteractor->SetOwnerController(&bot->mController);
  sBot = bot;
  return sBot;
}

void BM_PathToEntity_NavArena(benchmark::State& ioState)
{
  BenchBot* bot = ArenaBot();
  if (!bot || !bot->mInteractor->PathToEntity(bot->mGoal))
  {
    ioState.SkipWithError("NavArena did not load or plan");
    return;
  }
  for (auto _ : ioState)
    benchmark::DoNotOptimize(bot->mInteractor->PathToEntity(bot->mGoal));
  ioState.counters["points"] = double(bot->mInteractor->mPath.GetLength());
}
BENCHMARK(BM_PathToEntity_NavArena)->Unit(benchmark::kMicrosecond);

// The same bot planning across a 10k-face grid (side 112, 20% holes) between faces at least half
// the grid apart; the trackers name the faces.
void BM_PathToEntity_Grid10k(benchmark::State& ioState)
{
  BenchBot* bot = ArenaBot();
  if (!bot)
  {
    ioState.SkipWithError("NavArena did not load");
    return;
  }
  static ZONavMeshDonk* sGrid = nullptr;
  if (!sGrid)
  {
    sGrid = ZFCreateObjectOfClass<ZONavMeshDonk>(ZUID(), nullptr);
    sGrid->SetIsRoot(true);
    ZTMakeNavGrid(sGrid->mNavMesh, 112, 112, 1.0f, 0.2f, 17);
    sGrid->mNavMesh.BuildQuadTree();
  }
  ZONavMeshDonk* arena = bot->mInteractor->mNavMesh;
  bot->mInteractor->mNavMesh = sGrid;
  ZCNavMesh& mesh = sGrid->mNavMesh;
  ZTNavRandom random(29);
  ZCNavMeshAStar probe;
  int32 from = 0;
  int32 to = 0;
  for (;;)
  {
    from = random.Below(mesh.GetFaceCount());
    to = random.Below(mesh.GetFaceCount());
    if ((mesh.mFaces[from].mCenter - mesh.mFaces[to].mCenter).GetLength() < 56.0f)
      continue;
    probe.Setup(sGrid, from, to, 0.0f);
    if (probe.Search())
      break;
  }
  bot->mRunner->mNavMeshTracker.mCurrentFace = from;
  bot->mGoal->mNavMeshTracker.mCurrentFace = to;
  for (auto _ : ioState)
    benchmark::DoNotOptimize(bot->mInteractor->PathToEntity(bot->mGoal));
  ioState.counters["faces"] = double(mesh.GetFaceCount());
  ioState.counters["points"] = double(bot->mInteractor->mPath.GetLength());
  bot->mInteractor->mNavMesh = arena;
  bot->mRunner->mNavMeshTracker.mCurrentFace = INVALID_NAV_MESH_ID;
  bot->mRunner->mNavMeshTracker.UpdateCurrentFace(bot->mRunner);
  bot->mGoal->mNavMeshTracker.mCurrentFace = INVALID_NAV_MESH_ID;
}
BENCHMARK(BM_PathToEntity_Grid10k)->Unit(benchmark::kMicrosecond);

// Ten way points west and east of the walls: the skip sweep toward the one after the next
// crosses WallA, so each frame sweeps once and keeps every point.
void BM_UpdatePathFollowing(benchmark::State& ioState)
{
  BenchBot* bot = ArenaBot();
  if (!bot)
  {
    ioState.SkipWithError("NavArena did not load");
    return;
  }
  ZOAICNavMeshInteractor* interactor = bot->mInteractor;
  ZUArray<ZCVector3> route;
  route.Append(ZCVector3(60.0f, 50.0f, 0.0f));
  for (int32 i = 0; i < 8; ++i)
    route.Append(ZCVector3(50.0f - 5.0f * float(i), 40.0f - 13.0f * float(i), 0.0f));
  route.Append(ZCVector3(-20.0f, -70.0f, 0.0f));
  gFrameDeltaTime = 1.0f / 60.0f;
  int64_t kept = 0;
  for (auto _ : ioState)
  {
    interactor->mPath = route;
    interactor->mFollowTargetType = ENFT_Face;
    interactor->mApproximateTravelTimeMultiplier = 0.0f;
    benchmark::DoNotOptimize(interactor->UpdatePathFollowing());
    kept += interactor->mPath.GetLength();
  }
  ioState.counters["points_kept"] = benchmark::Counter(double(kept), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UpdatePathFollowing)->Unit(benchmark::kMicrosecond);
}  // namespace
