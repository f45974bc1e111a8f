// The particle ticker: a frame of 10 threadable systems of 10,000 live particles each queued and
// drained (ticked and their instance records filled on the ticker), a full ring of 799 donks
// with nothing to tick, and a donk parked in and taken from the pool.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/engine/world/WorldBench.h"
#include "engine/particles/ParticleSprite.h"
#include "engine/particles/Particles.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/core/Random.h"
#include "foundation/platform/PlatformFunctions.h"

namespace
{
constexpr int32 kSystemCount = 10;
constexpr int32 kPerSystem = 10000;

template <class T>
T* MakeRooted()
{
  T* object = ZFCreateObjectOfClass<T>(ZUID(), nullptr);
  object->SetIsRoot(true);
  return object;
}

void StartTicker()
{
  ZBEngineTypes();
  if (!gThreadManager)
  {
    ZFCreateThreadManager();
    gThreadManager->CreateManagerLock();
  }
  if (!ZFIsParticleTickerRunning())
    StartParticleTicker();
}

// A spawning donk of a threadable system; with inParticles, one unit holding that many live
// particles for longer than any run.
ZOParticleSystemDonk* MakeDonk(int32 inParticles)
{
  ZOParticleSystem* system = MakeRooted<ZOParticleSystem>();
  system->mDuration = 1.0e9f;
  system->mTimeScale = 1.0f;
  system->mIsThreadable = 1;
  if (inParticles > 0)
  {
    ZOParticleUnit* unit = MakeRooted<ZOParticleUnit>();
    unit->mParticleSystem = system;
    unit->mMaxParticleCount = inParticles;
    unit->mTimeToLive.mMin = 1.0e9f;
    ZCParticleSpurt spurt;
    spurt.mTime = -1.0f;
    spurt.mSpurtCount = inParticles;
    unit->mSpurts.Append(spurt);
    ZOPINVelocity* velocity = MakeRooted<ZOPINVelocity>();
    velocity->mVelocity.mFunctionType = EUFT_Random;
    velocity->mVelocity.mMin = ZCVector3(-1.0f, -1.0f, -1.0f);
    velocity->mVelocity.mMax = ZCVector3(1.0f, 1.0f, 1.0f);
    unit->mParticleInitNodes.Append(velocity);
    system->mParticleUnits.Append(unit);
  }
  ZOParticleSystemDonk* donk = MakeRooted<ZOParticleSystemDonk>();
  donk->mObjectToWorld.SetIdentity();
  donk->mParticleSystemData.mOwner = donk;
  donk->SetParticleSystem(system);
  donk->ApplyIsSpawning(1);
  return donk;
}

void BM_TickerFrame(benchmark::State& ioState)
{
  StartTicker();
  gFrameDeltaTime = 1.0f / 60.0f;
  static std::vector<ZOParticleSystemDonk*> sDonks;
  if (sDonks.empty())
  {
    for (int32 i = 0; i < kSystemCount; ++i)
      sDonks.push_back(MakeDonk(kPerSystem));
    for (ZOParticleSystemDonk* donk : sDonks)
      QueueParticleSystemTick(donk);
    WaitForParticleTicker();
  }
  for (auto _ : ioState)
  {
    // A new frame: every unit fills its records again.
    ++gParticleEngineFrameCount;
    for (ZOParticleSystemDonk* donk : sDonks)
      QueueParticleSystemTick(donk);
    WaitForParticleTicker();
  }
  ioState.SetItemsProcessed(ioState.iterations() * int64_t(kSystemCount) * kPerSystem);
  // The instance records the ticker filled for the last frame.
  int64_t filled = 0;
  for (ZOParticleSystemDonk* donk : sDonks)
    for (ZUParticleUnitDataBase* data : donk->mParticleSystemData.mUnitData)
      if (data && data->mLastFilledFrame == gParticleEngineFrameCount)
        filled += data->mFilledRecordCount;
  ioState.counters["records_filled"] = double(filled);
}
BENCHMARK(BM_TickerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The donks' passes the ticker made, counted by its pass hook (the ticker's thread alone writes
// it; WaitForParticleTicker orders the reads after).
int64_t sTickerPasses = 0;
void CountTickerPass()
{
  ++sTickerPasses;
}

void BM_QueueDrain(benchmark::State& ioState)
{
  StartTicker();
  const int32 count = int32(ioState.range(0));
  static std::vector<ZOParticleSystemDonk*> sDonks;
  while (int32(sDonks.size()) < count)
    sDonks.push_back(MakeDonk(0));
  const ZFParticleTickerPassHook savedHook = gParticleTickerPassHook.exchange(&CountTickerPass);
  sTickerPasses = 0;
  for (auto _ : ioState)
  {
    for (int32 i = 0; i < count; ++i)
      QueueParticleSystemTick(sDonks[size_t(i)]);
    WaitForParticleTicker();
  }
  gParticleTickerPassHook = savedHook;
  ioState.SetItemsProcessed(ioState.iterations() * count);
  ioState.counters["donks_drained"] = benchmark::Counter(double(sTickerPasses), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_QueueDrain)->Arg(799)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PoolTakeReturn(benchmark::State& ioState)
{
  ZBEngineTypes();
  ZOParticleAndTemplatePool* pool = MakeRooted<ZOParticleAndTemplatePool>();
  ZOParticleSystem* system = MakeRooted<ZOParticleSystem>();
  ZOParticleSystemDonk* donk = MakeRooted<ZOParticleSystemDonk>();
  donk->mParticleSystem = system;
  int64_t taken = 0;
  for (auto _ : ioState)
  {
    pool->ReturnDonk(donk);
    ZOParticleSystemDonk* back = pool->TakeParticleSystemDonk(system);
    benchmark::DoNotOptimize(back);
    if (!back)
    {
      ioState.SkipWithError("the pool gave no donk back");
      break;
    }
    donk = back;
    donk->ClearFlags(EOF_IsDestroyed | EOF_IsPooled);
    ++taken;
  }
  ioState.counters["donks_taken_back"] = double(taken);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_PoolTakeReturn);
}  // namespace
