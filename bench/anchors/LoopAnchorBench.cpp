// Anchor for the idle tick: a plain loop over records the size of an entity and of its one donk
// (ranges: count, entity bytes, donk bytes; the project's benchmark reports the sizes it has), each
// allocated on its own as the object system does. Per record it does what an idle entity's tick
// decides and a donk's per-frame update writes: the time to live and movement checks, then the
// donk's skip flags from its own and its owner's state. No virtual call, nothing of the engine.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
struct ZBDonkHead
{
  uint32_t mSkipFlags;
  int32_t mIsMovementColliding;
  int32_t mInvisible;
  void* mAttachmentParent;
  struct ZBEntityHead* mOwner;
};

struct ZBEntityHead
{
  float mTimeToLive;
  int32_t mEverMoves;
  uint32_t mFlags;
  int32_t mInvisible;
  int32_t mEditorInvisible;
  ZBDonkHead* mDonk;
};

void BM_PlainRecordLoop(benchmark::State& ioState)
{
  const int64_t count = ioState.range(0);
  const size_t entityBytes = size_t(ioState.range(1));
  const size_t donkBytes = size_t(ioState.range(2));
  std::vector<std::unique_ptr<char[]>> memory;
  std::vector<ZBEntityHead*> entities;
  for (int64_t i = 0; i < count; ++i)
  {
    memory.emplace_back(new char[entityBytes]());
    auto* entity = new (memory.back().get()) ZBEntityHead{};
    memory.emplace_back(new char[donkBytes]());
    entity->mDonk = new (memory.back().get()) ZBDonkHead{};
    entity->mDonk->mOwner = entity;
    entity->mDonk->mIsMovementColliding = 1;
    entities.push_back(entity);
  }
  int64_t updated = 0;
  for (auto _ : ioState)
  {
    for (ZBEntityHead* entity : entities)
    {
      if (entity->mTimeToLive != 0.0f || entity->mEverMoves || (entity->mFlags & 1u))
        continue;
      ZBDonkHead* donk = entity->mDonk;
      if (!donk)
        continue;
      uint32_t flags = donk->mSkipFlags & 4u;
      if (donk->mOwner)
        flags |= (donk->mOwner->mEditorInvisible ? 512u : 0u) | (donk->mOwner->mInvisible ? 64u : 0u);
      flags |= donk->mIsMovementColliding ? 0u : 32u;
      flags |= donk->mInvisible ? 64u : 0u;
      donk->mSkipFlags = flags;
      ++updated;
    }
    benchmark::ClobberMemory();
  }
  ioState.counters["donks_updated"] = double(updated);
  ioState.counters["per_entity"] =
      benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// The sizes of ZEEntity and ZORigidMeshDonk as BM_SectorTickIdleEntitiesWithDonk reports them.
BENCHMARK(BM_PlainRecordLoop)
    ->Args({1000, 720, 760})
    ->Args({10000, 720, 760})
    ->ArgNames({"entities", "entity_bytes", "donk_bytes"})
    ->Unit(benchmark::kMicrosecond);
}  // namespace
