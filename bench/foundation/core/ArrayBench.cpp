/*
 * Times growing and emptying the engine's array and finding keys in its map, with std::vector run
 * through the same append loop. The arrays are made inside each iteration, so their allocation and
 * release are part of the time, while the map is filled once before timing starts. Each benchmark
 * also counts what it did and reports that as a counter, so a result can be checked as well as
 * timed.
 */
#include <benchmark/benchmark.h>

#include "foundation/core/Array.h"
#include "foundation/core/Map.h"

#include <vector>

static void BM_ArrayAppend(benchmark::State& state)
{
  const int count = int(state.range(0));
  int64_t appended = 0;
  for (auto _ : state)
  {
    ZUArray<int> array;
    for (int i = 0; i < count; ++i)
      array.Append(i);
    benchmark::DoNotOptimize(array.GetBasePtr());
    appended += array.GetLength();
  }
  state.counters["appended"] = double(appended);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ArrayAppend)->Arg(16)->Arg(1024)->Arg(65536);

// The same loop on the standard vector, for scale.
static void BM_StdVectorPushBack(benchmark::State& state)
{
  const int count = int(state.range(0));
  int64_t appended = 0;
  for (auto _ : state)
  {
    std::vector<int> vector;
    for (int i = 0; i < count; ++i)
      vector.push_back(i);
    benchmark::DoNotOptimize(vector.data());
    appended += int64_t(vector.size());
  }
  state.counters["appended"] = double(appended);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StdVectorPushBack)->Arg(16)->Arg(1024)->Arg(65536);

// Emptying an array from the front: one tail move per removal, plus the shrinks.
static void BM_ArrayRemoveAt(benchmark::State& state)
{
  const int count = int(state.range(0));
  int64_t removed = 0;
  for (auto _ : state)
  {
    ZUArray<int> array;
    array.InsertZeroed(0, count);
    while (!array.IsEmpty())
    {
      // Removing index 0 shifts everything that remains: 16 elements cost 15 + 14 + ... + 0 = 120
      // element moves, so the work grows with the square of count.
      array.RemoveAt(0);
      ++removed;
    }
    benchmark::DoNotOptimize(array.GetBasePtr());
  }
  state.counters["removed"] = double(removed);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ArrayRemoveAt)->Arg(16)->Arg(1024)->Arg(16384);

static void BM_MapFind(benchmark::State& state)
{
  const int count = int(state.range(0));
  ZUMap<int*, int32> map;
  // Sized once and never resized: the map's keys are the addresses of these elements, and a
  // reallocation would change them.
  std::vector<int> keys(count);
  for (int i = 0; i < count; ++i)
    map.Set(&keys[i], i);
  int next = 0;
  int64_t found = 0;
  for (auto _ : state)
  {
    const auto* pair = map.Find(&keys[next]);
    benchmark::DoNotOptimize(pair);
    // Each key was stored with its own index as the value, so this counts only lookups that found
    // the right pair.
    found += pair && pair->mValue == next ? 1 : 0;
    next = next + 1 == count ? 0 : next + 1;
  }
  state.counters["found"] = double(found);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MapFind)->Arg(4)->Arg(16)->Arg(64)->Arg(256);
