// Anchor for the octree's queries: the hashed uniform grid (bench/anchors/HashedGrid.h) of the same
// boxes (bench/anchors/BoxLayouts.h) answering the same box and segment queries. Ranges: layout
// (0 cube, 1 flat), box count. Counters: hits per query (equal to the octree's on the same
// layout) and boxes tested.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/anchors/BoxLayouts.h"
#include "bench/anchors/HashedGrid.h"

namespace
{
using namespace zbench;

void RunQueries(benchmark::State& ioState, bool inSegment)
{
  const int layout = int(ioState.range(0));
  const int count = int(ioState.range(1));
  ZBGrid grid(LayoutBoxes(layout, count));
  const std::vector<ZBLayoutBox> points = LayoutQueries(layout, count);
  std::vector<int32_t> hits;
  const auto query = [&](const ZBLayoutBox& inPoint)
  {
    float lo[3];
    float hi[3];
    QueryReach(inPoint, inSegment, lo, hi);
    return grid.Query(lo, hi, hits);
  };
  size_t next = 0;
  for (auto _ : ioState)
  {
    hits.clear();
    query(points[next++ & 1023]);
    benchmark::DoNotOptimize(hits.data());
  }
  // Over all the query points, whatever the number of iterations: the octree's figure.
  hits.clear();
  int64_t tested = 0;
  for (const ZBLayoutBox& point : points)
    tested += query(point);
  ioState.counters["hits/query"] = double(hits.size()) / double(points.size());
  ioState.counters["tested/query"] = double(tested) / double(points.size());
  ioState.counters["boxes"] = double(count);
}

void BM_GridBoxQuery(benchmark::State& ioState)
{
  RunQueries(ioState, false);
}
void BM_GridSegmentQuery(benchmark::State& ioState)
{
  RunQueries(ioState, true);
}

void LayoutArgs(benchmark::internal::Benchmark* ioBenchmark)
{
  for (int layout : {EBL_Cube, EBL_Flat})
    for (int count : {1000, 10000, 100000})
      ioBenchmark->Args({layout, count});
  ioBenchmark->ArgNames({"layout", "boxes"});
}
BENCHMARK(BM_GridBoxQuery)->Apply(LayoutArgs);
BENCHMARK(BM_GridSegmentQuery)->Apply(LayoutArgs);
}  // namespace
