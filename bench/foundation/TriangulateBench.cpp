// Ear clipping of a star-shaped polygon (every other corner reflex), the hard case for the
// reflex list.
#include <benchmark/benchmark.h>

#include "Triangulation.h"

#include <cmath>
#include <vector>

namespace
{

void BM_Triangulate(benchmark::State& state)
{
  const int count = int(state.range(0));
  std::vector<ZCVector2> corners;
  for (int i = 0; i < count; ++i)
  {
    const double angle = -2.0 * M_PI * i / count; // clockwise
    const double radius = i % 2 ? 80.0 : 100.0;
    corners.push_back(ZCVector2(float(radius * std::cos(angle)), float(radius * std::sin(angle))));
  }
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

} // namespace
