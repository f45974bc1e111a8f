/*
 * Times three kinds of query against one fixed box: a line segment, a moving box and a moving
 * sphere. Each benchmark draws its 1024 queries from a freshly seeded generator before the timed
 * loop, so the inputs do not depend on which benchmarks run or in what order. The hit total
 * accumulates over the iterations, so divide it by the iteration count before comparing two runs.
 */
#include <benchmark/benchmark.h>

#include "foundation/math/Geometry.h"

#include <cstdint>
#include <vector>

namespace
{
// Fixed pseudo-random queries around a unit box, so every run measures the same mix of hits,
// misses and early rejections.
struct QueryGen
{
  uint32_t mState = 12345u;
  float Next(float inLow, float inHigh)
  {
    mState = mState * 1664525u + 1013904223u;
    // The shift keeps the upper 24 bits, which a float holds exactly, and the last factor is
    // 2^-24, so the fraction stays below 1. A state of 0x80000000 gives 8388608, a fraction of
    // 0.5, and so 0 for the range -4 to 4.
    return inLow + (inHigh - inLow) * float(mState >> 8) * (1.0f / 16777216.0f);
  }
  ZCVector3 Vector(float inLow, float inHigh)
  {
    // Separate statements fix the draw order as x, y, z; C++ leaves the order of calls within an
    // argument list open.
    float x = Next(inLow, inHigh);
    float y = Next(inLow, inHigh);
    float z = Next(inLow, inHigh);
    return ZCVector3(x, y, z);
  }
};

const int kQueries = 1024;
const ZCBox3 kBox(-1, -1, -1, 1, 1, 1);

void BM_SegmentBox(benchmark::State& state)
{
  QueryGen gen;
  std::vector<ZCVector3> starts, ends;
  for (int i = 0; i < kQueries; ++i)
  {
    starts.push_back(gen.Vector(-4, 4));
    ends.push_back(gen.Vector(-4, 4));
  }
  int64_t hits = 0;
  for (auto _ : state)
  {
    for (int i = 0; i < kQueries; ++i)
    {
      ZCVector3 point, normal;
      float t;
      hits += kBox.PerformAALineSegIntersectCheck(starts[i], ends[i], point, t, normal);
      benchmark::DoNotOptimize(t);
    }
  }
  state.counters["hits"] = double(hits);
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_SegmentBox);

void BM_SweptBoxBox(benchmark::State& state)
{
  QueryGen gen;
  std::vector<ZCBox3> boxes;
  std::vector<ZCVector3> moves;
  for (int i = 0; i < kQueries; ++i)
  {
    // Centre, size and move come from one stream, so an added or reordered draw changes the later
    // queries and breaks comparison with earlier results.
    ZCVector3 c = gen.Vector(-5, 5);
    float h = gen.Next(0.2f, 1.0f);
    boxes.push_back(ZCBox3(c, h));
    moves.push_back(gen.Vector(-6, 6));
  }
  const ZCVector3 still(0, 0, 0);
  int64_t hits = 0;
  for (auto _ : state)
  {
    for (int i = 0; i < kQueries; ++i)
    {
      ZCVector3 w, normal;
      float t;
      hits += boxes[i].PerformSweptBoxCheck(moves[i], kBox, still, t, w, normal);
      benchmark::DoNotOptimize(t);
    }
  }
  state.counters["hits"] = double(hits);
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_SweptBoxBox);

void BM_SweptSphereBox(benchmark::State& state)
{
  QueryGen gen;
  std::vector<ZCVector3> centers, moves;
  std::vector<float> radii;
  for (int i = 0; i < kQueries; ++i)
  {
    centers.push_back(gen.Vector(-4, 4));
    moves.push_back(gen.Vector(-6, 6));
    radii.push_back(gen.Next(0.1f, 1.0f));
  }
  int64_t hits = 0;
  for (auto _ : state)
  {
    for (int i = 0; i < kQueries; ++i)
    {
      ZCVector3 normal;
      float t;
      hits += kBox.PerformSweptSphereCheck(centers[i], radii[i], moves[i], 0.0f, t, normal, 1.0f);
      benchmark::DoNotOptimize(t);
    }
  }
  state.counters["hits"] = double(hits);
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_SweptSphereBox);
}  // namespace
