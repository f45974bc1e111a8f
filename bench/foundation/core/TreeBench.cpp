// The index-linked tree against std::multimap: insert, search and delete of N shuffled keys,
// and the node storage across equal delete/insert cycles (counter "nodes" stays at N + 1).
#include <benchmark/benchmark.h>

#include "foundation/core/Tree.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace
{
// Returns inCount distinct keys in a shuffled order that is the same on each call, so the tree and
// the multimap get equal work.
std::vector<uint32> ShuffledKeys(int inCount)
{
  std::vector<uint32> keys(static_cast<size_t>(inCount));
  for (int i = 0; i < inCount; ++i)
    keys[size_t(i)] = uint32(i) * 2654435761u;
  // The fixed seed is what makes the order repeatable.
  std::mt19937 random(12);
  std::shuffle(keys.begin(), keys.end(), random);
  return keys;
}
}  // namespace

// The tree is built from nothing in each iteration, so growing its storage and releasing it are
// timed with the inserts.
static void BM_ZUTree_Insert(benchmark::State& state)
{
  const std::vector<uint32> keys = ShuffledKeys(int(state.range(0)));
  int64_t inserted = 0;
  for (auto _ : state)
  {
    ZUTree<uint32, uint32> tree;
    for (uint32 key : keys)
      tree.Insert(key, key);
    benchmark::DoNotOptimize(tree.mRoot);
    inserted += tree.GetNumNodes();
  }
  state.counters["inserted"] = double(inserted);
  state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}
// Runs with 1,000, 10,000 and 100,000 keys, as do the others below.
BENCHMARK(BM_ZUTree_Insert)->RangeMultiplier(10)->Range(1000, 100000);

static void BM_ZUTree_StdMultimapInsert(benchmark::State& state)
{
  const std::vector<uint32> keys = ShuffledKeys(int(state.range(0)));
  int64_t inserted = 0;
  for (auto _ : state)
  {
    std::multimap<uint32, uint32> map;
    for (uint32 key : keys)
      map.emplace(key, key);
    benchmark::DoNotOptimize(map.size());
    inserted += int64_t(map.size());
  }
  state.counters["inserted"] = double(inserted);
  state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}
BENCHMARK(BM_ZUTree_StdMultimapInsert)->RangeMultiplier(10)->Range(1000, 100000);

static void BM_ZUTree_Search(benchmark::State& state)
{
  const std::vector<uint32> keys = ShuffledKeys(int(state.range(0)));
  ZUTree<uint32, uint32> tree;
  for (uint32 key : keys)
    tree.Insert(key, key);
  int64_t found = 0;
  for (auto _ : state)
  {
    uint64_t sum = 0;
    for (uint32 key : keys)
    {
      // The node's index; 0 for a key not found.
      const int32 node = tree.Search(key);
      // The sum of node indexes has no meaning of its own; it makes the loop use each search
      // result.
      sum += uint64_t(node);
      found += node != 0 ? 1 : 0;
    }
    benchmark::DoNotOptimize(&sum);
  }
  state.counters["found"] = double(found);
  state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}
BENCHMARK(BM_ZUTree_Search)->RangeMultiplier(10)->Range(1000, 100000);

static void BM_ZUTree_StdMultimapSearch(benchmark::State& state)
{
  const std::vector<uint32> keys = ShuffledKeys(int(state.range(0)));
  std::multimap<uint32, uint32> map;
  for (uint32 key : keys)
    map.emplace(key, key);
  // Each value equals its key, so a full round of lookups must add up to this. 100,000 keys of 32
  // bits stay below 2^49, so the sum cannot overflow.
  uint64_t expected = 0;
  for (uint32 key : keys)
    expected += key;
  int64_t found = 0;
  for (auto _ : state)
  {
    uint64_t sum = 0;
    // The iterator is used without a test against end(), which holds only because every key was
    // inserted above.
    for (uint32 key : keys)
      sum += map.find(key)->second;
    benchmark::DoNotOptimize(&sum);
    // All or nothing: a round counts all its keys if the sum matches and none otherwise.
    found += sum == expected ? int64_t(keys.size()) : 0;
  }
  state.counters["found"] = double(found);
  state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}
BENCHMARK(BM_ZUTree_StdMultimapSearch)->RangeMultiplier(10)->Range(1000, 100000);

// Deletes every key and inserts them all again: one cycle per iteration. The tree keeps
// its storage (freed slots are reused), so "nodes" must stay N + 1.
static void BM_ZUTree_DeleteInsertCycle(benchmark::State& state)
{
  const std::vector<uint32> keys = ShuffledKeys(int(state.range(0)));
  ZUTree<uint32, uint32> tree;
  for (uint32 key : keys)
    tree.Insert(key, key);
  // The first fill is not timed; every iteration starts and ends with all the keys in the tree.
  for (auto _ : state)
  {
    for (uint32 key : keys)
      tree.Delete(key);
    for (uint32 key : keys)
      tree.Insert(key, key);
  }
  // Times two, because each key is deleted once and inserted once per cycle.
  state.SetItemsProcessed(state.iterations() * int64_t(keys.size()) * 2);
  // The length of the node storage, not the number of live keys: 1,001 for 1,000 keys. Growth here
  // would mean that freed slots were not reused.
  state.counters["nodes"] = double(tree.mNodes.GetLength());
}
BENCHMARK(BM_ZUTree_DeleteInsertCycle)->RangeMultiplier(10)->Range(1000, 100000);

static void BM_ZUTree_StdMultimapDeleteInsertCycle(benchmark::State& state)
{
  const std::vector<uint32> keys = ShuffledKeys(int(state.range(0)));
  std::multimap<uint32, uint32> map;
  for (uint32 key : keys)
    map.emplace(key, key);
  for (auto _ : state)
  {
    // Erasing through the iterator removes one entry, like one Delete on the tree; erasing by key
    // would remove all equal ones.
    for (uint32 key : keys)
      map.erase(map.find(key));
    for (uint32 key : keys)
      map.emplace(key, key);
  }
  // This is the number of entries, so it shows N where the tree's counter of the same name shows N
  // + 1.
  state.counters["nodes"] = double(map.size());
  state.SetItemsProcessed(state.iterations() * int64_t(keys.size()) * 2);
}
BENCHMARK(BM_ZUTree_StdMultimapDeleteInsertCycle)->RangeMultiplier(10)->Range(1000, 100000);
