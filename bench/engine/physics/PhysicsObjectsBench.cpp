// Actors from collision shape descriptions (a box; a convex hull of 64 points, cooked each time)
// made and released through the adapter, and one 1/60 s step of a fluid of 1,000 particles
// falling on a static ground (goal: at most 0.3 ms a step).
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/engine/physics/PhysicsBenchSupport.h"
#include "bench/engine/world/WorldBench.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/CollisionShapes.h"
#include "engine/physics/PhysicsActors.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/platform/PlatformFunctions.h"

namespace
{
// A scene of its own on the platform's runtime, so other benchmarks' bodies stay out of it.
ZUPhysicsScene* ObjectsScene()
{
  ZBEngineWorld();
  static ZUPhysicsScene* sScene = nullptr;
  if (ZBStartPhysicsRuntime() && !sScene)
  {
    ZCPhysicsSceneDescription description;
    description.mGravity = ZCVector3(0.0f, 0.0f, -9.81f);
    description.mMaxTimestep = 1.0f / 60.0f;
    description.mMaxIterations = 8;
    sScene = gPhysicsSDK->CreateScene(description);
  }
  return sScene;
}

void CreateAndRelease(benchmark::State& ioState, ZCCollisionShapeDescription& ioShapes)
{
  ZUPhysicsScene* scene = ObjectsScene();
  if (!scene)
  {
    ioState.SkipWithError("no physics runtime in this build");
    return;
  }
  ZCMatrix pose;
  pose.SetIdentity();
  pose.mElements[11] = 100.0f;
  int64_t shapes = 0;
  for (auto _ : ioState)
  {
    void* actor = ZPhCreateActor(scene, &ioShapes, nullptr, pose, 0, 0, ZCVector3(0.0f, 0.0f, 0.0f));
    benchmark::DoNotOptimize(actor);
    shapes += actor ? static_cast<ZUPhysicsActor*>(actor)->GetShapeCount() : 0;
    ZPhReleaseActor(actor);
  }
  // The shapes the runtime gave each actor (none when it refused them).
  ioState.counters["actor_shapes"] = benchmark::Counter(double(shapes), benchmark::Counter::kAvgIterations);
}

void BM_CreateActorBox(benchmark::State& ioState)
{
  ZCCollisionShapeDescription shapes = {};
  ZCCollisionShapeBox box = {};
  box.mType = ECSK_Box;
  box.mUseInPhysicsEngine = 1;
  box.mDimensions = ZCVector3(1.0f, 2.0f, 0.5f);
  shapes.mBoxes.Append(box);
  CreateAndRelease(ioState, shapes);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_CreateActorBox);

void BM_CreateActorConvex64(benchmark::State& ioState)
{
  ZCCollisionShapeDescription shapes = {};
  ZCCollisionShapeConvexMesh mesh = {};
  mesh.mType = ECSK_ConvexMesh;
  mesh.mUseInPhysicsEngine = 1;
  // 64 points on a sphere (a golden-angle spiral), cooked as a hull.
  for (int i = 0; i < 64; ++i)
  {
    const float z = 1.0f - (2.0f * float(i) + 1.0f) / 64.0f;
    const float r = std::sqrt(1.0f - z * z);
    const float angle = 2.3999632f * float(i);
    mesh.mVerts.Append(ZCVector3(r * std::cos(angle), r * std::sin(angle), z));
  }
  shapes.mConvexMeshes.Append(mesh);
  CreateAndRelease(ioState, shapes);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_CreateActorConvex64);

void BM_FluidStep(benchmark::State& ioState)
{
  ZUPhysicsScene* scene = ObjectsScene();
  if (!scene)
  {
    ioState.SkipWithError("no physics runtime in this build");
    return;
  }
  const int32 count = static_cast<int32>(ioState.range(0));
  ZCPhysicsShapeDescription groundShape;
  groundShape.mDimensions = ZCVector3(50.0f, 50.0f, 0.5f);
  ZCPhysicsActorDescription groundDescription;
  groundDescription.mShapes = &groundShape;
  groundDescription.mShapeCount = 1;
  groundDescription.mPosition = ZCVector3(0.0f, 0.0f, -0.5f);
  ZUPhysicsActor* ground = scene->CreateActor(groundDescription);

  ZCFluidParams params;
  params.mMaxParticles = count;
  params.mForceCreationInSoftware = 1;
  ZUArray<ZCVector3> positions;
  for (int32 i = 0; i < count; ++i)
    positions.Append(ZCVector3(float(i % 32) * 0.2f, float(i / 32 % 32) * 0.2f, 1.0f + float(i / 1024)));
  uint32 particleCount = static_cast<uint32>(count);
  void* data = nullptr;
  void* fluid = ZPhCreateFluid(scene, params, &particleCount, &data, 0, &positions, nullptr, nullptr);
  for (auto _ : ioState)
  {
    scene->Simulate(1.0f / 60.0f);
    scene->FetchResults(true);
  }
  ioState.counters["particles"] = particleCount;
  ZPhReleaseFluid(fluid);
  ZFFree(data);
  scene->ReleaseActor(ground);
}
BENCHMARK(BM_FluidStep)->Arg(1000)->Unit(benchmark::kMicrosecond);
}  // namespace
