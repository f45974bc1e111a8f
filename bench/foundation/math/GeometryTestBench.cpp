/*
 * Times a triangle against lines, a turned box against moving spheres, and a cone against spheres.
 * Each benchmark builds 256 queries from its own generator before timing starts, and the ranges
 * are placed around the shape so that the queries fall on different sides of it. Results are
 * summed into a counter that grows with the iteration count.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "foundation/math/Geometry.h"
#include "foundation/math/IntersectionTests.h"

namespace
{
// A fixed pseudo-random stream so every run measures the same mix of hits and misses.
class Numbers
{
public:
  float Next(float inLow, float inHigh)
  {
    mState = mState * 1664525u + 1013904223u;
    return inLow + (inHigh - inLow) * (float(mState >> 8) / float(1 << 24));
  }
  ZCVector3 NextVector(float inLow, float inHigh)
  {
    return ZCVector3(Next(inLow, inHigh), Next(inLow, inHigh), Next(inLow, inHigh));
  }

private:
  uint32 mState = 2024;
};

const int kGeometryQueries = 256;
}  // namespace

static void BM_TriangleLineCheck(benchmark::State& state)
{
  const ZCVector3 a(1, -5, -5), b(1, 5, -5), c(0, -5, 5);
  // As a cross product of the edges (0, 10, 0) and (-1, 0, 10) this is (100, 0, 10), not unit
  // length; swapping the edges would flip its sign.
  const ZCVector3 normal = (b - a) ^ (c - a);
  Numbers numbers;
  std::vector<ZCVector3> starts, directions;
  for (int i = 0; i < kGeometryQueries; ++i)
  {
    starts.push_back(numbers.NextVector(-8, -2));
    // The triangle lies in the plane 10x + z = 5. Starts give at most -22 there and each direction
    // adds at least 32, so every line heads for the plane; but a start can be 93 away, so one full
    // direction need not reach it.
    directions.push_back(ZCVector3(numbers.Next(4, 12), numbers.Next(-8, 8), numbers.Next(-8, 8)));
  }
  ZCHitRecord hit;
  int64_t hits = 0;
  for (auto _ : state)
  {
    for (int i = 0; i < kGeometryQueries; ++i)
      hits += ZFTriangleLineCheck(starts[i], directions[i], a, b, c, normal, hit, 1.0f);
    benchmark::DoNotOptimize(&hits);
  }
  state.counters["hits"] = double(hits);
  state.SetItemsProcessed(state.iterations() * kGeometryQueries);
}
BENCHMARK(BM_TriangleLineCheck);

static void BM_SweptSphereOriented(benchmark::State& state)
{
  // A 2 x 1 x 1 box turned 30 degrees about z and moved off the origin.
  const float cosine = std::cos(0.5235988f), sine = std::sin(0.5235988f);
  // The last column, (3, -1, 2), is the box's position. The same offset is added to the sphere
  // centres and targets below and must change with it.
  const ZCMatrix boxToWorld(cosine, -sine, 0, 3, sine, cosine, 0, -1, 0, 0, 1, 2, 0, 0, 0, 1);
  const ZCBox3 box(-2, -1, -1, 2, 1, 1);
  Numbers numbers;
  std::vector<ZCVector3> centres, moves;
  for (int i = 0; i < kGeometryQueries; ++i)
  {
    const ZCVector3 centre = numbers.NextVector(-6, 6) + ZCVector3(3, -1, 2);
    const ZCVector3 target = numbers.NextVector(-2.5f, 2.5f) + ZCVector3(3, -1, 2);
    centres.push_back(centre);
    // Scaling the path to the target makes some sweeps stop short and others run past: a target 4
    // away gives a move of 2 at factor 0.5 and 6 at 1.5.
    moves.push_back((target - centre) * numbers.Next(0.5f, 1.5f));
  }
  float t;
  ZCVector3 normal;
  int64_t hits = 0;
  for (auto _ : state)
  {
    for (int i = 0; i < kGeometryQueries; ++i)
      hits += box.PerformSweptSphereOrientedCheck(boxToWorld, centres[i], 0.5f, moves[i], t, normal);
    benchmark::DoNotOptimize(&hits);
  }
  state.counters["hits"] = double(hits);
  state.SetItemsProcessed(state.iterations() * kGeometryQueries);
}
BENCHMARK(BM_SweptSphereOriented);

static void BM_ConeSphere(benchmark::State& state)
{
  ZCCone cone;
  cone.mAxis = ZCVector3(0.6f, 0.8f, 0);
  cone.mApex = ZCVector3(1, 2, 3);
  cone.mLength = 20;
  cone.SetHalfAngle(0.4f);
  Numbers numbers;
  std::vector<ZCVector3> centres;
  std::vector<float> radii;
  for (int i = 0; i < kGeometryQueries; ++i)
  {
    // Centres lie on both sides of the apex. Along the axis they range from -21 to 21 (15 * 0.6 +
    // 15 * 0.8), so a few can also lie beyond the cone's length of 20.
    centres.push_back(numbers.NextVector(-15, 15) + cone.mApex);
    radii.push_back(numbers.Next(0.1f, 3));
  }
  int64_t hits = 0;
  for (auto _ : state)
  {
    for (int i = 0; i < kGeometryQueries; ++i)
      hits += cone.IntersectsSphere(centres[i], radii[i]);
    benchmark::DoNotOptimize(&hits);
  }
  state.counters["hits"] = double(hits);
  state.SetItemsProcessed(state.iterations() * kGeometryQueries);
}
BENCHMARK(BM_ConeSphere);
