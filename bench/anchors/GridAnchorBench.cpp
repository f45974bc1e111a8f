// Anchor for the octree's queries: a hashed uniform grid of the same boxes (bench/anchors/
// BoxLayouts.h) answering the same box and segment queries, with nothing of the engine. A box is
// filed in every cell it overlaps; a query visits the cells its box overlaps and stamps each box
// it tests, so a box filed in several cells is tested once. Ranges: layout (0 cube, 1 flat), box
// count. Counters: hits per query (equal to the octree's on the same layout) and boxes tested.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "bench/anchors/BoxLayouts.h"

namespace
{
using namespace zbench;

constexpr float kCellSize = 16.0f;

struct ZBGrid
{
  std::vector<float> mMin;  // 3 per box
  std::vector<float> mMax;
  std::vector<uint32_t> mStamps;
  std::unordered_map<uint64_t, std::vector<int32_t>> mCells;
  uint32_t mStamp = 0;

  static int32_t Cell(float inCoordinate) { return int32_t(std::floor(inCoordinate / kCellSize)); }
  static uint64_t Key(int32_t inX, int32_t inY, int32_t inZ)
  {
    return (uint64_t(uint32_t(inX) & 0x1FFFFF) << 42) | (uint64_t(uint32_t(inY) & 0x1FFFFF) << 21) |
           uint64_t(uint32_t(inZ) & 0x1FFFFF);
  }

  explicit ZBGrid(const std::vector<ZBLayoutBox>& inBoxes)
  {
    mStamps.assign(inBoxes.size(), 0);
    mCells.reserve(inBoxes.size());
    for (size_t i = 0; i < inBoxes.size(); ++i)
    {
      const ZBLayoutBox& box = inBoxes[i];
      for (int axis = 0; axis < 3; ++axis)
      {
        mMin.push_back(box.mCenter[axis] - box.mHalf);
        mMax.push_back(box.mCenter[axis] + box.mHalf);
      }
      const float* lo = &mMin[i * 3];
      const float* hi = &mMax[i * 3];
      for (int32_t x = Cell(lo[0]); x <= Cell(hi[0]); ++x)
        for (int32_t y = Cell(lo[1]); y <= Cell(hi[1]); ++y)
          for (int32_t z = Cell(lo[2]); z <= Cell(hi[2]); ++z)
            mCells[Key(x, y, z)].push_back(int32_t(i));
    }
  }

  // Appends every box touching [inLo, inHi] (touching counts); answers how many were tested.
  int64_t Query(const float inLo[3], const float inHi[3], std::vector<int32_t>& outHits)
  {
    ++mStamp;
    int64_t tested = 0;
    for (int32_t x = Cell(inLo[0]); x <= Cell(inHi[0]); ++x)
      for (int32_t y = Cell(inLo[1]); y <= Cell(inHi[1]); ++y)
        for (int32_t z = Cell(inLo[2]); z <= Cell(inHi[2]); ++z)
        {
          const auto found = mCells.find(Key(x, y, z));
          if (found == mCells.end())
            continue;
          for (int32_t index : found->second)
          {
            if (mStamps[size_t(index)] == mStamp)
              continue;
            mStamps[size_t(index)] = mStamp;
            ++tested;
            const float* lo = &mMin[size_t(index) * 3];
            const float* hi = &mMax[size_t(index) * 3];
            if (lo[0] <= inHi[0] && hi[0] >= inLo[0] && lo[1] <= inHi[1] && hi[1] >= inLo[1] && lo[2] <= inHi[2] &&
                hi[2] >= inLo[2])
              outHits.push_back(index);
          }
        }
    return tested;
  }
};

// inSegment: the box of the segment from the query point by kSegmentMove, padded by 0.1.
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
    for (int axis = 0; axis < 3; ++axis)
    {
      if (inSegment)
      {
        const float a = inPoint.mCenter[axis];
        const float b = a + kSegmentMove[axis];
        lo[axis] = std::fmin(a, b) - 0.1f;
        hi[axis] = std::fmax(a, b) + 0.1f;
      }
      else
      {
        lo[axis] = inPoint.mCenter[axis] - kQueryHalf;
        hi[axis] = inPoint.mCenter[axis] + kQueryHalf;
      }
    }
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
