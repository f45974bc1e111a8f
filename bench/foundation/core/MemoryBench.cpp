/*
 * Compares the engine's allocator with the C library's in two patterns: an allocate and free pair
 * of one size, and a block grown by doubling. Each engine benchmark has a C library twin, so sizes
 * and loop bounds must stay equal in both for the times to compare.
 */
#include <benchmark/benchmark.h>

#include "foundation/core/MemoryManager.h"

#include <cstdlib>

// An allocate/free pair through the engine's manager against the C library directly.
static void BM_ZFAllocFree(benchmark::State& state)
{
  const int32 size = int32(state.range(0));
  int64_t given = 0;
  for (auto _ : state)
  {
    void* block = ZFAlloc(size, 8);
    benchmark::DoNotOptimize(block);
    given += block ? 1 : 0;
    ZFFree(block);
  }
  state.counters["blocks_given"] = double(given);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZFAllocFree)->Arg(16)->Arg(256)->Arg(65536);

static void BM_MallocFree(benchmark::State& state)
{
  const std::size_t size = std::size_t(state.range(0));
  int64_t given = 0;
  for (auto _ : state)
  {
    void* block = std::malloc(size);
    // Without this use of the pointer the compiler may drop the whole malloc and free pair.
    benchmark::DoNotOptimize(block);
    given += block ? 1 : 0;
    std::free(block);
  }
  state.counters["blocks_given"] = double(given);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MallocFree)->Arg(16)->Arg(256)->Arg(65536);

// Growing one block step by step, as containers do.
static void BM_ZFReallocGrow(benchmark::State& state)
{
  int64_t grown = 0;
  for (auto _ : state)
  {
    void* block = nullptr;
    // Doubling from 64 to 65536 makes 11 calls, the first on a null block, so blocks_grown rises
    // by 11 per iteration.
    for (int32 size = 64; size <= 65536; size *= 2)
    {
      block = ZFRealloc(block, size, 8);
      grown += block ? 1 : 0;
    }
    benchmark::DoNotOptimize(block);
    // The block is given back by asking for size 0.
    ZFRealloc(block, 0, 8);
  }
  state.counters["blocks_grown"] = double(grown);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZFReallocGrow);

static void BM_ReallocGrow(benchmark::State& state)
{
  int64_t grown = 0;
  for (auto _ : state)
  {
    void* block = nullptr;
    for (std::size_t size = 64; size <= 65536; size *= 2)
    {
      block = std::realloc(block, size);
      grown += block ? 1 : 0;
    }
    benchmark::DoNotOptimize(block);
    // Freed with free, because what realloc does with size 0 is left to the C library.
    std::free(block);
  }
  state.counters["blocks_grown"] = double(grown);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReallocGrow);
