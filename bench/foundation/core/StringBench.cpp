#include <benchmark/benchmark.h>

#include <cstdio>

#include "foundation/core/TextFormat.h"
#include "foundation/core/ZUString.h"

// Every append with text reallocates to an exact capacity: n appends cost n reallocations
// and copies that grow with the string.
static void BM_StringAppendLoop(benchmark::State& state)
{
  const int count = int(state.range(0));
  const ZUString piece(u"abcd");
  int64_t units = 0;
  for (auto _ : state)
  {
    ZUString text;
    for (int i = 0; i < count; ++i)
      text += piece;
    benchmark::DoNotOptimize(text.GetCString());
    units += text.GetStringLength();
  }
  state.counters["units_built"] = double(units);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StringAppendLoop)->Arg(16)->Arg(256)->Arg(4096);

// A typical log line through the UTF-16 formatter...
static void BM_Format(benchmark::State& state)
{
  ZChar buffer[4096];
  int64_t units = 0;
  for (auto _ : state)
  {
    const int32 written = ZFFormat(buffer, 4096, 2048, u"Loaded %ls in %.3f s (%d objects, %x)", u"Sector01",
                                   1.2345, 4711, 0xBEEFu);
    benchmark::DoNotOptimize(buffer);
    units += written > 0 ? written : 0;
  }
  state.counters["units_written"] = double(units);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Format);

// ...and the same line through the C library's narrow formatter, for scale.
static void BM_FormatSnprintf(benchmark::State& state)
{
  char buffer[4096];
  int64_t units = 0;
  for (auto _ : state)
  {
    const int written = std::snprintf(buffer, sizeof(buffer), "Loaded %s in %.3f s (%d objects, %x)", "Sector01",
                                      1.2345, 4711, 0xBEEFu);
    benchmark::DoNotOptimize(buffer);
    units += written > 0 ? written : 0;
  }
  state.counters["units_written"] = double(units);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatSnprintf);
