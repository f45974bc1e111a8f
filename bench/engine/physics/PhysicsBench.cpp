// The physics runtime's step and the contact records it leaves: 200 boxes falling into a pile
// on a static ground, one 1/60 s step per iteration through the adapter's start and fetch (the
// boxes go back up every two seconds of simulated time, so the pile keeps forming), and 1,000
// contact notifications turned into callback records.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/engine/physics/PhysicsBenchSupport.h"
#include "bench/engine/world/WorldBench.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/physics/FakePhysicsRuntime.h"

namespace
{
constexpr float kStep = 1.0f / 60.0f;

// The runtime on the platform's loader with the universe's scene; null without a runtime.
ZUPhysicsScene* StartRuntime()
{
  ZOUniverse* universe = ZBEngineWorld();
  if (!ZBStartPhysicsRuntime())
    return nullptr;
  if (!universe->mPhysicsEnvironment)
    universe->mPhysicsEnvironment = ZPhCreateScene();
  return static_cast<ZUPhysicsScene*>(universe->mPhysicsEnvironment);
}

ZCVector3 StartPosition(int32 inIndex)
{
  // Ten by ten columns, two layers, a little apart so they tumble as they land.
  const int32 column = inIndex % 100;
  const int32 layer = inIndex / 100;
  return ZCVector3(1.1f * float(column % 10) - 5.0f, 1.1f * float(column / 10) - 5.0f,
                   2.0f + 1.5f * float(layer));
}

void BM_PhysicsStep(benchmark::State& ioState)
{
  ZUPhysicsScene* scene = StartRuntime();
  if (!scene)
  {
    ioState.SkipWithError("no physics runtime in this build");
    return;
  }
  ZCPhysicsShapeDescription groundShape;
  groundShape.mDimensions = ZCVector3(20.0f, 20.0f, 0.5f);
  ZCPhysicsActorDescription groundDescription;
  groundDescription.mShapes = &groundShape;
  groundDescription.mShapeCount = 1;
  groundDescription.mPosition = ZCVector3(0.0f, 0.0f, -0.5f);
  ZUPhysicsActor* ground = scene->CreateActor(groundDescription);

  ZCPhysicsShapeDescription boxShape;
  boxShape.mDimensions = ZCVector3(0.5f, 0.5f, 0.5f);
  ZCPhysicsBodyDescription body;
  std::vector<ZUPhysicsActor*> boxes;
  for (int32 i = 0; i < int32(ioState.range(0)); ++i)
  {
    ZCPhysicsActorDescription box;
    box.mShapes = &boxShape;
    box.mShapeCount = 1;
    box.mBody = &body;
    box.mDensity = 1.0f;
    box.mPosition = StartPosition(i);
    boxes.push_back(scene->CreateActor(box));
  }
  ZUArray<ZCPhysicsCallbackRecord>& records = gUniverse->mPhysicsCallbackRecords;
  int32 steps = 0;
  int64_t recordCount = 0;
  for (auto _ : ioState)
  {
    ZPhStartSimulation(scene, kStep);
    ZPhFetchResults(scene);
    ioState.PauseTiming();
    recordCount += records.GetLength();
    records.Reset();
    if (++steps % 120 == 0)
    {
      for (size_t i = 0; i < boxes.size(); ++i)
      {
        boxes[i]->SetGlobalPosition(StartPosition(int32(i)));
        boxes[i]->SetGlobalOrientation(ZCQuat(0.0f, 0.0f, 0.0f, 1.0f));
        boxes[i]->SetLinearVelocity(ZCVector3(0.0f, 0.0f, 0.0f));
        boxes[i]->SetAngularVelocity(ZCVector3(0.0f, 0.0f, 0.0f));
        boxes[i]->WakeUp();
      }
    }
    ioState.ResumeTiming();
  }
  ioState.counters["records_per_step"] = benchmark::Counter(double(recordCount) / double(steps ? steps : 1));
  for (ZUPhysicsActor* box : boxes)
    scene->ReleaseActor(box);
  scene->ReleaseActor(ground);
}
BENCHMARK(BM_PhysicsStep)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_ContactRecords(benchmark::State& ioState)
{
  ZBEngineWorld();
  const int32 count = int32(ioState.range(0));
  // Canned notifications: actors without donks, shapes of sub-index 0 and 1.
  ZTFakePhysicsActor actors[2] = {ZTFakePhysicsActor(nullptr), ZTFakePhysicsActor(nullptr)};
  ZTFakePhysicsShape shapes[2] = {ZTFakePhysicsShape(0), ZTFakePhysicsShape(1)};
  // A box face on the ground: four points in one patch.
  const ZCVector3 points[4] = {ZCVector3(-0.5f, -0.5f, 0.0f), ZCVector3(0.5f, -0.5f, 0.0f),
                               ZCVector3(0.5f, 0.5f, 0.0f), ZCVector3(-0.5f, 0.5f, 0.0f)};
  const ZCPhysicsContactPatch patch = {ZCVector3(0.0f, 0.0f, 1.0f), 0, 4};
  const ZCPhysicsContactShapePair shapePair = {{&shapes[0], &shapes[1]}, 0, 1};
  ZCPhysicsContactPair pair;
  pair.mActors[0] = &actors[0];
  pair.mActors[1] = &actors[1];
  pair.mSumNormalForce = ZCVector3(0.0f, 0.0f, 98.1f);
  pair.mShapePairs = &shapePair;
  pair.mShapePairCount = 1;
  pair.mPatches = &patch;
  pair.mPoints = points;
  ZUAgeiaPhysXContactReport report;
  ZUArray<ZCPhysicsCallbackRecord>& records = gUniverse->mPhysicsCallbackRecords;
  for (auto _ : ioState)
  {
    for (int32 i = 0; i < count; ++i)
      report.OnContactNotify(pair, kPhysicsNotifyOnStartTouch);
    benchmark::DoNotOptimize(records.GetBasePtr());
    records.Reset();
  }
  ioState.counters["per_record"] = benchmark::Counter(
      double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ContactRecords)->Arg(1000)->Unit(benchmark::kMicrosecond);
}  // namespace
