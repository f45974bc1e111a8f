// Ear clipping of a thick zigzag stroke: half the corners are reflex, so every ear test walks a
// long reflex list. (A 1000-corner star or circle would stop early by design: its remaining
// corners turn by less than the straight-corner tolerance.)
#include <benchmark/benchmark.h>

#include "foundation/math/Triangulator.h"

#include <vector>

namespace
{

void BM_Triangulate(benchmark::State& state)
{
  const int count = int(state.range(0));
  std::vector<ZCVector2> corners;
  const int half = count / 2;
  for (int i = 0; i < half; ++i)  // top edge, left to right: clockwise with y up
    corners.push_back(ZCVector2(float(i), float(10 + (i % 2) * 10)));
  for (int i = half - 1; i >= 0; --i)
    corners.push_back(ZCVector2(float(i), float((i % 2) * 10)));
  ZUArray<int16> indices;
  for (auto _ : state)
  {
    ZUTriangulator triangulator(corners.data(), count);
    triangulator.Triangulate(indices);
    benchmark::DoNotOptimize(indices.GetBasePtr());
  }
  state.counters["triangles"] = double(indices.GetLength() / 3);
}
BENCHMARK(BM_Triangulate)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
