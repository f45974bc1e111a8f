// The octree queries' anchor, a hashed uniform grid of boxes with nothing of the engine: a box is
// filed in every cell it overlaps; a query visits the cells its box overlaps and stamps each box it
// tests, so a box filed in several cells is tested once. The anchor program times it alone; the
// octree's layout benchmarks time it beside the tree.
#pragma once

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "bench/anchors/BoxLayouts.h"

namespace zbench
{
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
            if (lo[0] <= inHi[0] && hi[0] >= inLo[0] && lo[1] <= inHi[1] && hi[1] >= inLo[1] &&
                lo[2] <= inHi[2] && hi[2] >= inLo[2])
              outHits.push_back(index);
          }
        }
    return tested;
  }
};


// Query inPoint's reach: its box, or with inSegment the box of the segment from it by kSegmentMove,
// padded by 0.1 (as the octree pads a segment).
inline void QueryReach(const ZBLayoutBox& inPoint, bool inSegment, float outLo[3], float outHi[3])
{
  for (int axis = 0; axis < 3; ++axis)
  {
    if (inSegment)
    {
      const float a = inPoint.mCenter[axis];
      const float b = a + kSegmentMove[axis];
      outLo[axis] = std::fmin(a, b) - 0.1f;
      outHi[axis] = std::fmax(a, b) + 0.1f;
    }
    else
    {
      outLo[axis] = inPoint.mCenter[axis] - kQueryHalf;
      outHi[axis] = inPoint.mCenter[axis] + kQueryHalf;
    }
  }
}
}  // namespace zbench
