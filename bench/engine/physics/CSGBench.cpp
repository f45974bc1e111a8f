// The solid-geometry fold of a sector build: N overlapping boxes in a row, each a root, united one
// after the other as the build merges its chains (planes of the result so far against the next).
#include <benchmark/benchmark.h>

#include "engine/physics/CSGBoolOps.h"
#include "tests/engine/physics/CSGTestSupport.h"

namespace
{
void BM_CSGBuild(benchmark::State& ioState)
{
  const int32 boxes = static_cast<int32>(ioState.range(0));
  int64_t triangles = 0;
  for (auto _ : ioState)
  {
    ZCCSGTriangles result;
    ZCCSGPlanes unused;
    ZTAppendBoxSoup(ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(1.0f, 1.0f, 1.0f), result, unused);
    for (int32 i = 1; i < boxes; ++i)
    {
      ZCCSGTriangles next;
      ZCCSGPlanes nextPlanes;
      ZTAppendBoxSoup(ZCVector3(1.5f * static_cast<float>(i), 0.25f * static_cast<float>(i % 3), 0.0f),
                      ZCVector3(1.0f, 1.0f, 1.0f), next, nextPlanes);
      ZCCSGPlanes resultPlanes;
      ZFCSGPlanesOfTriangles(result, resultPlanes);
      ZCCSGPlanes listPlanes;
      ZFCSGPlanesOfTriangles(next, listPlanes);
      ZCCSGTriangles merged;
      ZFCSGBoolOp(result, resultPlanes, next, listPlanes, 0, merged);
      result = std::move(merged);
    }
    triangles = result.GetLength();
    benchmark::DoNotOptimize(result.GetBasePtr());
  }
  ioState.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_CSGBuild)->Arg(2)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
}  // namespace
