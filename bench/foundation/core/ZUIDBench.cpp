#include <benchmark/benchmark.h>

#include "foundation/core/CRC.h"
#include "foundation/core/ZUID.h"

#include <string>
#include <vector>

namespace
{
std::vector<std::u16string> MakeNames(const char* inPrefix, int32 inCount)
{
  std::vector<std::u16string> names;
  names.reserve(size_t(inCount));
  for (int32 i = 0; i < inCount; ++i)
  {
    const std::string narrow = inPrefix + std::to_string(i);
    names.emplace_back(narrow.begin(), narrow.end());
  }
  return names;
}

int32 BucketOf(const std::u16string& inName)
{
  const uint32 crc = ZFGetWideStringCRC(inName.c_str(), 0);
  return int32(((crc >> 3) ^ (crc >> 19)) & 0x1FFF);
}

void FreshTable()
{
  ZFInitCRCTable();
  ZFInitIDTable();
}
}  // namespace

// Names already in the table, as loading and lookups by name meet them.
static void BM_ZUIDFromText_Existing(benchmark::State& state)
{
  FreshTable();
  const std::vector<std::u16string> names = MakeNames("StaticMeshDonk", 4096);
  std::vector<int32> indices;
  for (const std::u16string& name : names)
  {
    indices.push_back(ZUID(name.c_str(), 1).mNameIndex);
  }
  size_t i = 0;
  int64_t found = 0;
  for (auto _ : state)
  {
    const ZUID id(names[i].c_str(), 1);
    benchmark::DoNotOptimize(id);
    found += id.mNameIndex == indices[i] ? 1 : 0;
    i = (i + 1) & 4095;
  }
  ZFShutdownIDTable();
  state.counters["found"] = double(found);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZUIDFromText_Existing);

// Names the table has not seen yet: every lookup adds an entry.
static void BM_ZUIDFromText_New(benchmark::State& state)
{
  const int32 kCount = 1 << 16;
  const std::vector<std::u16string> names = MakeNames("Entity", kCount);
  FreshTable();
  int32 i = 0;
  int64_t added = 0;
  for (auto _ : state)
  {
    if (i == kCount)
    {
      state.PauseTiming();
      FreshTable();
      i = 0;
      state.ResumeTiming();
    }
    const ZUID id(names[size_t(i++)].c_str(), 1);
    benchmark::DoNotOptimize(id);
    added += id.mNameIndex > 0 ? 1 : 0;
  }
  ZFShutdownIDTable();
  state.counters["added"] = double(added);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZUIDFromText_New);

// Worst case: every name in one bucket, looked up from the oldest (end of the chain) on.
static void BM_ZUIDFromText_SharedBucket(benchmark::State& state)
{
  FreshTable();
  const int32 chainLength = int32(state.range(0));
  // The first names of "Bucket0"'s bucket, made one by one until the chain is full (a fraction of
  // the 4M candidates that making them all first took).
  std::vector<std::u16string> names;
  int32 target = -1;
  for (int32 i = 0; i < (1 << 22) && int32(names.size()) < chainLength; ++i)
  {
    const std::string narrow = "Bucket" + std::to_string(i);
    const std::u16string candidate(narrow.begin(), narrow.end());
    if (target < 0)
      target = BucketOf(candidate);
    if (BucketOf(candidate) == target)
      names.push_back(candidate);
  }
  for (const std::u16string& name : names)
  {
    ZUID(name.c_str(), 1);
  }
  size_t i = 0;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(ZUID(names[i].c_str(), 1));
    i = (i + 1) % names.size();
  }
  state.counters["chain"] = double(names.size());
  ZFShutdownIDTable();
}
BENCHMARK(BM_ZUIDFromText_SharedBucket)->Arg(8)->Arg(64);

static void BM_ZUIDCompare(benchmark::State& state)
{
  FreshTable();
  const std::vector<std::u16string> names = MakeNames("Actor", 1024);
  std::vector<ZUID> ids;
  for (size_t i = 0; i < names.size(); ++i)
  {
    ids.emplace_back(names[(i * 389) % names.size()].c_str(), 1);
  }
  size_t i = 0;
  int64_t unequal = 0;
  for (auto _ : state)
  {
    const int32 order = ZUID::Compare(ids[i], ids[(i + 1) & 1023]);
    benchmark::DoNotOptimize(order);
    unequal += order != 0 ? 1 : 0;
    i = (i + 1) & 1023;
  }
  ZFShutdownIDTable();
  // Every neighbour pair holds two names: each comparison orders them.
  state.counters["ordered"] = double(unequal);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZUIDCompare);

// Filling an empty table with n new names, per name.
static void BM_ZUIDCreateMany(benchmark::State& state)
{
  const int32 count = int32(state.range(0));
  const std::vector<std::u16string> names = MakeNames("Entity", count);
  // One untimed fill first: the entry blocks are kept by the table, so the timed fills measure
  // the table and not the first touch of fresh memory pages.
  FreshTable();
  for (const std::u16string& name : names)
  {
    ZUID(name.c_str(), 1);
  }
  for (auto _ : state)
  {
    state.PauseTiming();
    FreshTable();
    state.ResumeTiming();
    for (const std::u16string& name : names)
    {
      benchmark::DoNotOptimize(ZUID(name.c_str(), 1));
    }
  }
  state.counters["per_name"] = benchmark::Counter(
      double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  ZFShutdownIDTable();
}
BENCHMARK(BM_ZUIDCreateMany)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
