// The box worlds that the octree benchmarks and the grid anchor share, made the same way in both
// programs (same generator, same seed), so that their hit counts can be compared: n boxes of half
// size 0.5 to 1.5, one per 500 cubic units (a 10-unit query box finds about 4), either through a
// cube ("cube") or over a 20-unit-thick square ("flat", as a sector's donks lie), and the query
// points among them.
#pragma once

#include <cmath>
#include <random>
#include <vector>

namespace zbench
{
enum EBoxLayout
{
  EBL_Cube = 0,
  EBL_Flat = 1,
};

constexpr float kVolumePerBox = 500.0f;
constexpr float kFlatHeight = 20.0f;

struct ZBLayoutBox
{
  float mCenter[3];
  float mHalf;
};

// The side of the layout's square or cube for inCount boxes.
inline float LayoutSide(int inLayout, int inCount)
{
  return inLayout == EBL_Cube ? std::cbrt(float(inCount) * kVolumePerBox)
                              : std::sqrt(float(inCount) * kVolumePerBox / kFlatHeight);
}

inline float LayoutHeight(int inLayout, int inCount)
{
  return inLayout == EBL_Cube ? LayoutSide(inLayout, inCount) : kFlatHeight;
}

inline std::vector<ZBLayoutBox> LayoutBoxes(int inLayout, int inCount)
{
  std::mt19937 random(7u);
  std::uniform_real_distribution<float> across(0.0f, LayoutSide(inLayout, inCount));
  std::uniform_real_distribution<float> up(0.0f, LayoutHeight(inLayout, inCount));
  std::uniform_real_distribution<float> half(0.5f, 1.5f);
  std::vector<ZBLayoutBox> boxes(static_cast<size_t>(inCount));
  for (ZBLayoutBox& box : boxes)
  {
    box.mCenter[0] = across(random);
    box.mCenter[1] = across(random);
    box.mCenter[2] = up(random);
    box.mHalf = half(random);
  }
  return boxes;
}

// 1024 query points inside the layout.
inline std::vector<ZBLayoutBox> LayoutQueries(int inLayout, int inCount)
{
  std::mt19937 random(11u);
  std::uniform_real_distribution<float> across(0.0f, LayoutSide(inLayout, inCount));
  std::uniform_real_distribution<float> up(0.0f, LayoutHeight(inLayout, inCount));
  std::vector<ZBLayoutBox> points(1024);
  for (ZBLayoutBox& point : points)
  {
    point.mCenter[0] = across(random);
    point.mCenter[1] = across(random);
    point.mCenter[2] = up(random);
    point.mHalf = 5.0f;
  }
  return points;
}

// The query box's half size, and the segment's move from its query point.
constexpr float kQueryHalf = 5.0f;
constexpr float kSegmentMove[3] = {12.0f, 12.0f, 11.0f};
}  // namespace zbench
