// Sprite particle units on one thread: a frame's tick of 10 units x 10,000 live particles (colour
// and size by 8-key curves, moving by their velocity), writing their instance records unsorted
// and sorted back to front, and spawning 1,000 particles. Then 1,000 particles through three init
// and three update nodes one particle at a time (as the physics fluid applies them) against the
// same nodes' baked records (the anchor).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/engine/world/WorldBench.h"
#include "engine/particles/ParticleNodes.h"
#include "engine/particles/ParticleSprite.h"
#include "engine/render/CameraView.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/Random.h"

namespace
{
// Builds particle scenes in code and times ticking, filling, spawning and node application on
// them. MakeScene assembles a system, its donk and the units, then ticks each unit once so that
// the scene comes back with its particles spawned. The tick and fill benchmarks work on one shared
// scene, so state left on it carries from one to the next; spawning has a scene of its own.
// NodeScene borrows a system and donk from MakeScene but sets up a separate unit, which the two
// per-particle benchmarks share so that both run the same node objects.
constexpr int32 kUnitCount = 10;
constexpr int32 kPerUnit = 10000;

// The scenes hold their objects through plain pointers in C++ structs, so each object is made a
// root to keep it from being collected.
template <class T>
T* Make()
{
  T* object = ZFCreateObjectOfClass<T>(ZUID(), nullptr);
  object->SetIsRoot(true);
  return object;
}

// Keys sit at i / 7, so the eight span 0 to 1. Even keys hold inLow and odd keys inHigh: with
// sizes 1 and 4 the curve is 1 at 0, 4 at 0.143, 1 at 0.286 and ends on 4 at 1. The interpolation
// mode alternates along with the values, so inputs spread over the range meet both kinds of key.
template <class T>
void AddCurve(ZCUserFunction<T>& ioFunction, const T& inLow, const T& inHigh)
{
  ioFunction.mFunctionType = EUFT_Curve;
  for (int32 i = 0; i < 8; ++i)
  {
    const float t = float(i) / 7.0f;
    ioFunction.mCurveInterpolator.AddPoint(t, (i % 2) ? inHigh : inLow, inLow, i % 2 ? EIT_Linear : EIT_HermiteCurve);
  }
}

// The two vectors run in parallel: mData[u] is what mUnits[u] created for mDonk, so a unit must be
// called with the data of its own index.
struct ZBParticleScene
{
  ZOParticleSystem* mSystem = nullptr;
  ZOParticleSystemDonk* mDonk = nullptr;
  std::vector<ZOParticleUnit*> mUnits;
  std::vector<ZUParticleSimpleSpriteUnitData*> mData;
};

// Units that spurt inCount particles at once with a lifetime longer than any run.
ZBParticleScene* MakeScene(int32 inUnits, int32 inCount, bool inCurves)
{
  ZBEngineTypes();
  ZFSRand(1);
  ZBParticleScene* scene = new ZBParticleScene;
  scene->mSystem = Make<ZOParticleSystem>();
  scene->mSystem->mDuration = 1.0e9f;
  scene->mSystem->mTimeScale = 1.0f;
  scene->mDonk = Make<ZOParticleSystemDonk>();
  scene->mDonk->mParticleSystemData.mIsSpawning = 1;
  scene->mDonk->mObjectToWorld.SetIdentity();
  scene->mDonk->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  for (int32 u = 0; u < inUnits; ++u)
  {
    ZOParticleUnit* unit = Make<ZOParticleUnit>();
    unit->mParticleSystem = scene->mSystem;
    unit->mMaxParticleCount = inCount;
    // At 1/60 second a tick, 1.0e9 seconds would take 6e10 ticks to run out.
    unit->mTimeToLive.mMin = 1.0e9f;
    ZCParticleSpurt spurt;
    spurt.mTime = -1.0f;
    // The spurt is as large as mMaxParticleCount, so a single one is enough to fill the unit.
    spurt.mSpurtCount = inCount;
    unit->mSpurts.Append(spurt);
    ZOPINVelocity* velocity = Make<ZOPINVelocity>();
    velocity->mVelocity.mFunctionType = EUFT_Random;
    velocity->mVelocity.mMin = ZCVector3(-1.0f, -1.0f, -1.0f);
    velocity->mVelocity.mMax = ZCVector3(1.0f, 1.0f, 1.0f);
    ZOPINSpawnInSphere* sphere = Make<ZOPINSpawnInSphere>();
    sphere->mRadius.mMin = 50.0f;
    unit->mParticleInitNodes.Append(velocity);
    unit->mParticleInitNodes.Append(sphere);
    // Without curves the unit has init nodes only, which keeps curve evaluation out of BM_Spawn.
    if (inCurves)
    {
      ZOPUNColorByFunction* color = Make<ZOPUNColorByFunction>();
      AddCurve(color->mColor, ZCFloatColor(0.0f, 0.0f, 0.0f, 0.0f), ZCFloatColor(1.0f, 0.5f, 0.25f, 1.0f));
      ZOPUNSizeByFunction* size = Make<ZOPUNSizeByFunction>();
      AddCurve(size->mSize, ZCVector3(1.0f, 1.0f, 1.0f), ZCVector3(4.0f, 4.0f, 4.0f));
      unit->mParticleUpdateNodes.Append(color);
      unit->mParticleUpdateNodes.Append(size);
    }
    // The limits, spurt and node lists are set before this call, so the data is created for the
    // finished unit.
    ZUParticleSimpleSpriteUnitData* data =
        static_cast<ZUParticleSimpleSpriteUnitData*>(unit->CreateUnitData(scene->mDonk));
    scene->mUnits.push_back(unit);
    scene->mData.push_back(data);
  }
  gFrameDeltaTime = 1.0f / 60.0f;
  // This first tick releases the spurts. With 10 units of 10,000 the shared scene starts out with
  // 100,000 particles, and no benchmark on it has to spawn while timed.
  for (int32 u = 0; u < inUnits; ++u)
    scene->mUnits[size_t(u)]->Tick(scene->mData[size_t(u)]);
  return scene;
}

// The scene is built on the first call and later callers get the same pointer. Callers fetch it
// before their timed loop, so the building is not measured.
ZBParticleScene* SharedScene()
{
  // Lifetimes are long: the particles stay alive through every run.
  static ZBParticleScene* sScene = MakeScene(kUnitCount, kPerUnit, true);
  return sScene;
}

void BM_ParticleUnitTick(benchmark::State& ioState)
{
  ZBParticleScene* scene = SharedScene();
  for (auto _ : ioState)
  {
    for (size_t u = 0; u < scene->mUnits.size(); ++u)
      scene->mUnits[u]->Tick(scene->mData[u]);
  }
  // Items are the nominal 100,000 per iteration, while particles_alive is summed from the data, so
  // particles lost during the run would show as a lower count there.
  ioState.SetItemsProcessed(ioState.iterations() * int64_t(kUnitCount) * kPerUnit);
  int64_t alive = 0;
  for (const ZUParticleSimpleSpriteUnitData* data : scene->mData)
    alive += data->mLiveCount;
  ioState.counters["particles_alive"] = double(alive);
}
BENCHMARK(BM_ParticleUnitTick)->Unit(benchmark::kMillisecond);

void Fill(benchmark::State& ioState, bool inSorted)
{
  ZBParticleScene* scene = SharedScene();
  scene->mSystem->mRequiresSorting = inSorted ? 1 : 0;
  ZUCameraView view;
  view.mLocation = ZCVector3(10.0f, 20.0f, 300.0f);
  for (ZOParticleUnit* unit : scene->mUnits)
    unit->mUsedMaterialFlags = 0x2;
  // What an earlier run filled does not count for this one.
  for (ZUParticleSimpleSpriteUnitData* data : scene->mData)
    data->mFilledRecordCount = 0;
  for (auto _ : ioState)
  {
    for (size_t u = 0; u < scene->mUnits.size(); ++u)
      scene->mUnits[u]->FillVertexData(scene->mData[u], &view);
    // Makes the compiler treat memory as observed, so the writes of a fill that nothing reads
    // afterwards cannot be dropped.
    benchmark::ClobberMemory();
  }
  // The scene outlives this run, so the sort flag is cleared again for whichever benchmark uses it
  // next.
  scene->mSystem->mRequiresSorting = 0;
  ioState.SetItemsProcessed(ioState.iterations() * int64_t(kUnitCount) * kPerUnit);
  // The instance records the last fill wrote.
  int64_t filled = 0;
  for (const ZUParticleSimpleSpriteUnitData* data : scene->mData)
    filled += data->mFilledRecordCount;
  ioState.counters["records_filled"] = double(filled);
}

void BM_FillVertexData(benchmark::State& ioState)
{
  Fill(ioState, false);
}
BENCHMARK(BM_FillVertexData)->Name("BM_FillVertexData/100k")->Unit(benchmark::kMillisecond);

void BM_FillVertexDataSorted(benchmark::State& ioState)
{
  Fill(ioState, true);
}
BENCHMARK(BM_FillVertexDataSorted)->Name("BM_FillVertexDataSorted/100k")->Unit(benchmark::kMillisecond);

void BM_Spawn(benchmark::State& ioState)
{
  static ZBParticleScene* sScene = MakeScene(1, 1000, false);
  ZOParticleUnit* unit = sScene->mUnits[0];
  ZUParticleSimpleSpriteUnitData* data = sScene->mData[0];
  int64_t spawned = 0;
  for (auto _ : ioState)
  {
    // Emptying the data makes room for the spurt to fire again in the tick below. The particles of
    // the previous pass would otherwise still be alive and hold all 1,000 places.
    data->Reset();
    unit->Tick(data);
    benchmark::DoNotOptimize(data->mLiveCount);
    spawned += data->mLiveCount;
  }
  ioState.counters["particles_spawned"] = double(spawned);
  ioState.SetItemsProcessed(ioState.iterations() * 1000);
}
BENCHMARK(BM_Spawn)->Name("BM_Spawn/1000")->Unit(benchmark::kMicrosecond);

// Three init nodes (sphere, velocity, colour) and three update nodes (colour, size and velocity
// by 8-key curves) on one unit of 1,000 particles.
constexpr int32 kNodeParticles = 1000;

// The node vectors point at the same objects as the unit's own lists, in the same order, so the
// nodes can be applied one by one without going through the unit's loops.
struct ZBNodeScene
{
  ZOParticleUnit* mUnit = nullptr;
  ZUParticleSimpleSpriteUnitData* mData = nullptr;
  std::vector<ZOParticleInitNode*> mInit;
  std::vector<ZOParticleUpdateNode*> mUpdate;
};

ZBNodeScene* NodeScene()
{
  static ZBNodeScene* sScene = [] {
    // Only the system and the donk of this scene are used further on. The call also sets up the
    // engine types and seeds the random generator.
    ZBParticleScene* base = MakeScene(1, kNodeParticles, false);
    ZBNodeScene* scene = new ZBNodeScene;
    // This unit gets no spurt: its particles come from explicit SpawnParticle calls.
    ZOParticleUnit* unit = Make<ZOParticleUnit>();
    unit->mParticleSystem = base->mSystem;
    unit->mMaxParticleCount = kNodeParticles;
    unit->mTimeToLive.mMin = 1.0e9f;
    ZOPINSpawnInSphere* sphere = Make<ZOPINSpawnInSphere>();
    sphere->mRadius.mMin = 50.0f;
    ZOPINVelocity* velocity = Make<ZOPINVelocity>();
    velocity->mVelocity.mFunctionType = EUFT_Random;
    velocity->mVelocity.mMin = ZCVector3(-1.0f, -1.0f, -1.0f);
    velocity->mVelocity.mMax = ZCVector3(1.0f, 1.0f, 1.0f);
    ZOPINColor* color = Make<ZOPINColor>();
    color->mColor.mMin = ZCFloatColor(1.0f, 0.5f, 0.25f, 1.0f);
    ZOPUNColorByFunction* colorBy = Make<ZOPUNColorByFunction>();
    AddCurve(colorBy->mColor, ZCFloatColor(0.0f, 0.0f, 0.0f, 0.0f), ZCFloatColor(1.0f, 0.5f, 0.25f, 1.0f));
    colorBy->mShouldMultByOriginal = 1;
    ZOPUNSizeByFunction* sizeBy = Make<ZOPUNSizeByFunction>();
    AddCurve(sizeBy->mSize, ZCVector3(1.0f, 1.0f, 1.0f), ZCVector3(4.0f, 4.0f, 4.0f));
    ZOPUNVelocityByFunction* velocityBy = Make<ZOPUNVelocityByFunction>();
    AddCurve(velocityBy->mVelocity, ZCVector3(-1.0f, 0.0f, 0.0f), ZCVector3(1.0f, 2.0f, 3.0f));
    scene->mInit = {sphere, velocity, color};
    scene->mUpdate = {colorBy, sizeBy, velocityBy};
    for (ZOParticleInitNode* node : scene->mInit)
      unit->mParticleInitNodes.Append(node);
    for (ZOParticleUpdateNode* node : scene->mUpdate)
      unit->mParticleUpdateNodes.Append(node);
    scene->mUnit = unit;
    scene->mData = static_cast<ZUParticleSimpleSpriteUnitData*>(unit->CreateUnitData(base->mDonk));
    return scene;
  }();
  return sScene;
}

// The anchor: the unit's own spawn and update loops over the baked records.
void BM_BakedNodesPerParticle(benchmark::State& ioState)
{
  ZBNodeScene* scene = NodeScene();
  const ZCVector3 origin(0.0f, 0.0f, 0.0f);
  int64_t particles = 0;
  for (auto _ : ioState)
  {
    // The unit is limited to 1,000 particles and each pass spawns 1,000, so those of the previous
    // pass have to go first.
    scene->mData->Reset();
    for (int32 i = 0; i < kNodeParticles; ++i)
      scene->mUnit->SpawnParticle(scene->mData, 1.0e9f, 0.5f, 0.0f, origin);
    scene->mUnit->UpdateParticles(scene->mData, origin, true);
    particles += scene->mData->mLiveCount;
  }
  ioState.counters["particles"] = benchmark::Counter(double(particles));
  ioState.SetItemsProcessed(particles);
}
BENCHMARK(BM_BakedNodesPerParticle)->Unit(benchmark::kMicrosecond);

// The same nodes applied one particle at a time, in list order, to records of the unit's layout.
void BM_FluidNodesPerParticle(benchmark::State& ioState)
{
  ZBNodeScene* scene = NodeScene();
  // Record i starts at i * stride. The buffer is allocated once, ahead of the timed loop, and
  // reused by each pass.
  const int32 stride = scene->mData->mPool.mStride;
  std::vector<uint8> records(size_t(stride) * kNodeParticles);
  int64_t particles = 0;
  for (auto _ : ioState)
  {
    for (int32 i = 0; i < kNodeParticles; ++i)
    {
      uint8* record = records.data() + size_t(i) * size_t(stride);
      // Clears what the nodes wrote in the previous pass, so each particle starts from the same
      // zeroed record.
      std::memset(record, 0, size_t(stride));
      for (ZOParticleInitNode* node : scene->mInit)
        node->InitParticle(scene->mData, record);
      // Set after the init nodes and before the update nodes, so the latter find a particle
      // halfway through its life. As an input to the curves, 0.5 falls between key 3 at 0.429,
      // which holds the high value, and key 4 at 0.571, which holds the low one, so a value has to
      // be interpolated.
      reinterpret_cast<ZCSpriteParticle*>(record)->mLifeFraction = 0.5f;
      for (ZOParticleUpdateNode* node : scene->mUpdate)
        node->UpdateParticle(scene->mData, record);
      ++particles;
    }
    benchmark::ClobberMemory();
  }
  ioState.counters["particles"] = benchmark::Counter(double(particles));
  ioState.SetItemsProcessed(particles);
}
BENCHMARK(BM_FluidNodesPerParticle)->Unit(benchmark::kMicrosecond);
}  // namespace
