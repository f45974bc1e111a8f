#include <benchmark/benchmark.h>

#include "foundation/core/Array.h"
#include "foundation/core/Map.h"

#include <vector>

static void BM_ArrayAppend(benchmark::State& state)
{
  const int count = int(state.range(0));
  for (auto _ : state)
  {
    ZUArray<int> array;
    for (int i = 0; i < count; ++i)
      array.Append(i);
    benchmark::DoNotOptimize(array.GetBasePtr());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ArrayAppend)->Arg(16)->Arg(1024)->Arg(65536);

// The same loop on the standard vector, for scale.
static void BM_StdVectorPushBack(benchmark::State& state)
{
  const int count = int(state.range(0));
  for (auto _ : state)
  {
    std::vector<int> vector;
    for (int i = 0; i < count; ++i)
      vector.push_back(i);
    benchmark::DoNotOptimize(vector.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StdVectorPushBack)->Arg(16)->Arg(1024)->Arg(65536);

// Emptying an array from the front: one tail move per removal, plus the shrinks.
static void BM_ArrayRemoveAt(benchmark::State& state)
{
  const int count = int(state.range(0));
  for (auto _ : state)
  {
    ZUArray<int> array;
    array.InsertZeroed(0, count);
    while (!array.IsEmpty())
      array.RemoveAt(0);
    benchmark::DoNotOptimize(array.GetBasePtr());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ArrayRemoveAt)->Arg(16)->Arg(1024)->Arg(16384);

static void BM_MapFind(benchmark::State& state)
{
  const int count = int(state.range(0));
  ZUMap<int*, int32> map;
  std::vector<int> keys(count);
  for (int i = 0; i < count; ++i)
    map.Set(&keys[i], i);
  int next = 0;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(map.Find(&keys[next]));
    next = next + 1 == count ? 0 : next + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MapFind)->Arg(4)->Arg(16)->Arg(64)->Arg(256);
