// Visible donks in the octree: re-placing one donk after its entity moved, and 10,000 donks
// entering and leaving the world.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/engine/world/WorldBench.h"
#include "engine/mesh/Donks.h"
#include "engine/physics/Octree.h"
#include "foundation/math/TrigTables.h"

namespace
{
// Times octree placement two ways: one donk moving among 10,000 that stay put, and the whole set
// going in and out on each iteration. Both benchmarks call StartWorld first, then build their own
// set with MakeDonks and keep it in a static, so the donks outlive a single call. Because of that,
// each benchmark has to take its donks out of the world before it returns.
constexpr int32 kDonkCount = 10000;

void StartWorld()
{
  ZBEngineTypes();
  // Tables and octree left by an earlier benchmark are kept, so this can be called at the start of
  // every run.
  if (!gCosTable)
    ZFInitTrigTables();
  if (!ZUDynOctreeNode::sRootOctree)
    ZFInitOctree();
}

std::vector<ZOVisibleDonk*> MakeDonks(int32 inCount)
{
  // A fixed seed repeats the same layout from run to run, which keeps timings comparable.
  std::mt19937 random(11u);
  std::uniform_real_distribution<float> coordinate(0.0f, 1000.0f);
  std::vector<ZOVisibleDonk*> donks;
  // Only a donk with a local container enters the octree: one holder keeps them all.
  ZOVisibleDonk* holder = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), nullptr);
  holder->SetIsRoot(true);
  for (int32 i = 0; i < inCount; ++i)
  {
    ZOVisibleDonk* donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), holder);
    donk->SetIsRoot(true);
    donk->mLocalBoundingBox = ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), 1.0f);
    donk->mLocation = ZCVector3(coordinate(random), coordinate(random), coordinate(random));
    donks.push_back(donk);
  }
  return donks;
}

void BM_DonkUpdateWorldTransformInOctree(benchmark::State& ioState)
{
  StartWorld();
  // The library may call this function several times while it settles on an iteration count; the
  // static makes the donks once.
  static std::vector<ZOVisibleDonk*> sDonks = MakeDonks(kDonkCount);
  for (ZOVisibleDonk* donk : sDonks)
    donk->AddToWorld();
  ZOVisibleDonk* moving = sDonks[0];
  int32 step = 0;
  int64_t placed = 0;
  for (auto _ : ioState)
  {
    ++step;
    // x runs through 0 to 996, inside the 0 to 1000 range the others were scattered over: step 996
    // gives 996, step 997 jumps back to 0.
    moving->SetLocation(ZCVector3(static_cast<float>(step % 997), 500.0f, 500.0f));
    placed += moving->IsInWorld() ? 1 : 0;
  }
  ioState.counters["donks_placed"] = double(placed);
  // The next call adds the same donks again, so they must leave the octree here.
  for (ZOVisibleDonk* donk : sDonks)
    donk->RemoveFromWorld();
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_DonkUpdateWorldTransformInOctree);

void BM_DonkAddAndRemove10k(benchmark::State& ioState)
{
  StartWorld();
  static std::vector<ZOVisibleDonk*> sDonks = MakeDonks(kDonkCount);
  int64_t placed = 0;
  int64_t removed = 0;
  for (auto _ : ioState)
  {
    for (ZOVisibleDonk* donk : sDonks)
      donk->AddToWorld();
    // What the tree took and gave back, read outside the timed passes.
    ioState.PauseTiming();
    for (const ZOVisibleDonk* donk : sDonks)
      placed += donk->IsInWorld() ? 1 : 0;
    ioState.ResumeTiming();
    for (ZOVisibleDonk* donk : sDonks)
      donk->RemoveFromWorld();
    ioState.PauseTiming();
    for (const ZOVisibleDonk* donk : sDonks)
      removed += donk->IsInWorld() ? 0 : 1;
    ioState.ResumeTiming();
  }
  ioState.counters["donks_placed"] = double(placed);
  ioState.counters["donks_removed"] = double(removed);
  // One item is a full pass over 10,000 donks, whereas the two counters add up donks: three
  // iterations that place them all report 30,000.
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_DonkAddAndRemove10k)->Unit(benchmark::kMillisecond);
}  // namespace
