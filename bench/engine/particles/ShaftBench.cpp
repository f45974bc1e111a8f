// Flow and shaft units on one thread: a flow unit's frame with 10,000 live particles spawned
// through a noisy nozzle (3D noise per spawn); the ribbon build of 1,000 segments, opaque and
// blended (sorted); a trail update of 64 holders x 4 shafts behind a moving emitter.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/engine/world/WorldBench.h"
#include "engine/particles/ParticleFlowControl.h"
#include "engine/particles/ParticleShaft.h"
#include "engine/particles/ParticleShaftNodes.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/Random.h"

namespace shaft_bench
{
// Times three particle paths by building their objects in code and driving them directly, with no
// ticker or world. Each benchmark makes a unit, fills in its nodes, and asks the unit for the data
// of a fresh donk. It then ticks, builds geometry from or applies a node to that data in the timed
// loop. The unit data is deleted at the end, while the rooted objects are not released here. The
// two benchmarks that advance time set the global frame delta and put it back afterwards.
template <class T>
T* Make()
{
  T* object = ZFCreateObjectOfClass<T>(ZUID(), nullptr);
  object->SetIsRoot(true);
  return object;
}

// Marks the donk as spawning directly in its system data and assigns no particle system, so
// callers create the unit data themselves from the unit they time.
ZOParticleSystemDonk* MakeDonk()
{
  ZOParticleSystemDonk* donk = Make<ZOParticleSystemDonk>();
  donk->mParticleSystemData.mIsSpawning = 1;
  donk->mObjectToWorld.SetIdentity();
  donk->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  return donk;
}

// One set of noise values shared by the flow unit and its nozzle, so a change here alters both
// noise costs in the flow benchmark.
void SetNoise(ZCNoiseSpec& outSpec)
{
  outSpec.mScale = 1.0f;
  outSpec.mThreshLow = 0.5f;
  outSpec.mThreshHigh = 1.0f;
  outSpec.mAlpha = 2.0f;
  outSpec.mBeta = 2.0f;
  outSpec.mIterations = 3;
  outSpec.mMatrix.SetIdentity();
}

// About 10,000 live particles: 10,000 a second living 1 s, 1/60 s frames, after warming up.
void BM_FlowUnitTick(benchmark::State& ioState)
{
  ZBEngineTypes();
  // A fixed seed starts the shared random sequence at the same place each time this function is
  // entered.
  ZFSRand(1);
  if (!ZCNoiseSpec::AreNoiseTablesInitted())
    ZCNoiseSpec::InitNoiseTables();
  ZOParticleSystem* system = Make<ZOParticleSystem>();
  system->mDuration = 1.0e9f;
  system->mTimeScale = 1.0f;
  ZOParticleFlowControlUnit* unit = Make<ZOParticleFlowControlUnit>();
  unit->mParticleSystem = system;
  // Leaves headroom over the roughly 10,000 expected live particles, so the cap does not decide
  // the load.
  unit->mMaxParticleCount = 12000;
  unit->mParticlesPerSecond = 1.0f;
  unit->mLifeSpan = 1.0f;
  SetNoise(unit->mFlowParams.mFlowNoiseSpec);
  unit->mFlowParams.mEmissionRateSeed = 10000.0f;
  unit->mFlowParams.mEmissionASR.mSustainTime = 1.0e9f;
  unit->mFlowParams.mEmissionASR.mSustainLevel = 1.0f;
  ZOPUNNoisyNozzle* nozzle = Make<ZOPUNNoisyNozzle>();
  nozzle->mRadius = 2.0f;
  nozzle->mVelocity = 1.0f;
  nozzle->mColorRed = nozzle->mColorGreen = nozzle->mColorBlue = nozzle->mColorAlpha = 1.0f;
  SetNoise(nozzle->mNoiseSpec);
  unit->mParticleInitNodes.Append(nozzle);
  unit->BakeNodes();
  const float savedDelta = gFrameDeltaTime;
  gFrameDeltaTime = 1.0f / 60.0f;
  ZOParticleSystemDonk* donk = MakeDonk();
  ZUParticleUnitDataBase* data = unit->CreateUnitData(donk);
  // 120 frames of 1/60 s make 2 s, twice the 1 s life span, so deaths already balance births when
  // timing starts.
  for (int32 i = 0; i < 120; ++i)
    unit->Tick(data);
  for (auto _ : ioState)
    unit->Tick(data);
  ioState.counters["live"] = double(data->mLiveCount);
  gFrameDeltaTime = savedDelta;
  delete data;
}
BENCHMARK(BM_FlowUnitTick)->Unit(benchmark::kMicrosecond);

// A static ribbon of 1,001 holders with one point each; arg 1 sorts for a blending material.
void BM_ShaftBuild(benchmark::State& ioState)
{
  ZBEngineTypes();
  ZOShaftParticleUnit* unit = Make<ZOShaftParticleUnit>();
  // A ribbon has one segment fewer than it has holders, so 1,001 holders give 1,000 segments.
  unit->mMaxHolderCount = 1001;
  unit->mMaxShaftCount = 1;
  unit->mFaceCamera = 1;
  unit->mUsedMaterialFlags = ioState.range(1) ? 0x2 : 0;
  ZOPHISphereUserFunction* line = Make<ZOPHISphereUserFunction>();
  line->mSphereLocation.mFunctionType = EUFT_Curve;
  // The linear curve runs from the origin to (1000, 50, 0), so its middle is (500, 25, 0); the
  // view point passed to BuildGeometry lies 75 above that and 300 to the side.
  line->mSphereLocation.mCurveInterpolator.AddPoint(0.0f, ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f),
                                                    EIT_Linear);
  line->mSphereLocation.mCurveInterpolator.AddPoint(1.0f, ZCVector3(1000.0f, 50.0f, 0.0f),
                                                    ZCVector3(0.0f, 0.0f, 0.0f), EIT_Linear);
  ZOPPIOverHolderLength* points = Make<ZOPPIOverHolderLength>();
  points->mPointCount = 1;
  points->mPointSize.mMin = 1.0f;
  unit->mHolderInitNodes.Append(line);
  unit->mPointInitNodes.Append(points);
  ZOParticleSystemDonk* donk = MakeDonk();
  auto* data = static_cast<ZUShaftParticleUnitData*>(unit->CreateUnitData(donk));
  // Both buffers are sized from the data's capacities before the loop, so their allocation is not
  // timed; vertices are raw bytes, hence the factor of the vertex size.
  std::vector<uint8> vertices(size_t(data->mVertexCapacity) * ZUShaftParticleUnitData::kVertexSize);
  std::vector<uint16> indices(size_t(data->mIndexCapacity));
  for (auto _ : ioState)
  {
    data->BuildGeometry(vertices.data(), indices.data(), ZCVector3(500.0f, 100.0f, -300.0f));
    benchmark::DoNotOptimize(vertices.data());
  }
  ioState.counters["segments"] = double(data->mLiveCount);
  delete data;
}
BENCHMARK(BM_ShaftBuild)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMicrosecond);

// A trail of 64 holders x 4 shafts behind an emitter circling at speed.
void BM_TrailApply(benchmark::State& ioState)
{
  ZBEngineTypes();
  ZODynamicShaftParticleUnit* unit = Make<ZODynamicShaftParticleUnit>();
  unit->mMaxHolderCount = 64;
  unit->mMaxShaftCount = 4;
  unit->mTextureScale = 1.0f;
  ZOPHUTrail* trail = Make<ZOPHUTrail>();
  trail->mTrailHolderMaxSpacing = 1.0f;
  trail->mTrailHolderMinSpacing = 0.5f;
  trail->mAdjustSpacingForCurvature = 1;
  trail->mTrailMaxLength = 60.0f;
  trail->mTrailFoldSpeed = 10.0f;
  trail->mShaftCount = 4;
  trail->mPointSize = 0.5f;
  trail->mPointOffsetInHolder.mFunctionType = EUFT_Curve;
  trail->mPointOffsetInHolder.mCurveInterpolator.AddPoint(0.0f, ZCVector3(0.0f, -1.0f, 0.0f),
                                                          ZCVector3(0.0f, 0.0f, 0.0f), EIT_Linear);
  trail->mPointOffsetInHolder.mCurveInterpolator.AddPoint(1.0f, ZCVector3(0.0f, 1.0f, 0.0f),
                                                          ZCVector3(0.0f, 0.0f, 0.0f), EIT_Linear);
  unit->mHolderUpdateNodes.Append(trail);
  ZOParticleSystemDonk* donk = MakeDonk();
  auto* data = static_cast<ZUShaftParticleUnitData*>(unit->CreateUnitData(donk));
  const float savedDelta = gFrameDeltaTime;
  gFrameDeltaTime = 1.0f / 60.0f;
  float angle = 0.0f;
  // Moves the emitter first, then applies the trail node to its new place. A step of 0.02 rad on a
  // radius of 40 is about 0.8 units, between the minimum spacing of 0.5 and the maximum of 1. The
  // angle is captured by reference, so the timed loop carries on where the warm-up stopped.
  auto step = [&]() {
    angle += 0.02f;
    donk->mObjectToWorld.SetFromTranslation(ZCVector3(40.0f * std::cos(angle), 40.0f * std::sin(angle), 0.0f));
    trail->Apply(data);
  };
  // 200 steps of about 0.8 units cover some 160 units, well past the 60-unit maximum length, so
  // the timed steps work on a trail that is no longer growing from nothing.
  for (int32 i = 0; i < 200; ++i)
    step();
  for (auto _ : ioState)
    step();
  ioState.counters["holders"] = double(data->mHolders.GetLength());
  gFrameDeltaTime = savedDelta;
  delete data;
}
BENCHMARK(BM_TrailApply)->Unit(benchmark::kMicrosecond);
}  // namespace shaft_bench
