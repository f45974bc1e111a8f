// Anchor for the idle tick: the plain record loop (PlainRecordLoop.h) alone (ranges: count, entity
// bytes, donk bytes; the project's benchmark reports the sizes it has).
#include <benchmark/benchmark.h>

#include "bench/anchors/PlainRecordLoop.h"

namespace
{
void BM_PlainRecordLoop(benchmark::State& ioState)
{
  const int64_t count = ioState.range(0);
  ZBPlainRecordLoop loop(count, size_t(ioState.range(1)), size_t(ioState.range(2)));
  int64_t updated = 0;
  for (auto _ : ioState)
  {
    updated += loop.Run();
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
