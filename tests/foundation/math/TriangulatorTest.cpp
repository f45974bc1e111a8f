#include <gtest/gtest.h>

#include "foundation/math/Triangulator.h"

#include <cmath>
#include <vector>

namespace
{

typedef std::vector<int> Indices;

Indices Triangulate(const std::vector<ZCVector2>& inCorners)
{
  ZUTriangulator triangulator(inCorners.data(), int(inCorners.size()));
  ZUArray<int16> out;
  triangulator.Triangulate(out);
  return Indices(out.begin(), out.end());
}

// Twice the signed area, positive for counter-clockwise with y up.
double TwiceArea(const ZCVector2& inA, const ZCVector2& inB, const ZCVector2& inC)
{
  return double(inB.mX - inA.mX) * double(inC.mY - inA.mY) -
         double(inB.mY - inA.mY) * double(inC.mX - inA.mX);
}

double TwicePolygonArea(const std::vector<ZCVector2>& inCorners)
{
  double sum = 0.0;
  for (size_t i = 0; i < inCorners.size(); ++i)
  {
    const ZCVector2& a = inCorners[i];
    const ZCVector2& b = inCorners[(i + 1) % inCorners.size()];
    sum += double(a.mX) * double(b.mY) - double(b.mX) * double(a.mY);
  }
  return sum;
}

// A full triangulation of a simple clockwise polygon: count - 2 triangles, each wound like the
// polygon, together covering exactly its area, with no other corner strictly inside any of them.
void ExpectFullTriangulation(const std::vector<ZCVector2>& inCorners, const Indices& inIndices)
{
  ASSERT_EQ(inIndices.size(), (inCorners.size() - 2) * 3);
  double covered = 0.0;
  for (size_t t = 0; t < inIndices.size(); t += 3)
  {
    const ZCVector2& a = inCorners[size_t(inIndices[t])];
    const ZCVector2& b = inCorners[size_t(inIndices[t + 1])];
    const ZCVector2& c = inCorners[size_t(inIndices[t + 2])];
    const double area = TwiceArea(a, b, c);
    EXPECT_LT(area, 0.0) << "triangle " << t / 3;
    covered += area;
    for (size_t k = 0; k < inCorners.size(); ++k)
    {
      const ZCVector2& r = inCorners[k];
      const bool inside = TwiceArea(a, b, r) < 0 && TwiceArea(b, c, r) < 0 && TwiceArea(c, a, r) < 0;
      EXPECT_FALSE(inside) << "corner " << k << " inside triangle " << t / 3;
    }
  }
  const double expected = TwicePolygonArea(inCorners);
  EXPECT_NEAR(covered, expected, std::fabs(expected) * 1e-6);
}

TEST(TriangulatorTest, SmallPolygonsGiveTheExpectedTriangles)
{
  const struct
  {
    const char* name;
    std::vector<ZCVector2> corners;
    Indices expected;
  } cases[] = {
      {"clockwise square", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {3, 0, 1, 3, 1, 2}},
      {"clockwise triangle", {{0, 0}, {0, 10}, {10, 0}}, {2, 0, 1}},
      // Run the other way, only the notch (5, 5) counts as convex: one triangle, then no ear.
      {"reverse-wound pentagon", {{10, 10}, {0, 10}, {0, 0}, {5, 5}, {10, 0}}, {2, 3, 4}},
      {"counter-clockwise square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {}},
      {"one corner", {{1, 1}}, {}},
      {"two corners", {{1, 1}, {2, 2}}, {}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Triangulate(c.corners), c.expected);
  }
}

TEST(TriangulatorTest, OneOrTwoCornersLeaveTheOutputWithoutStorage)
{
  const std::vector<ZCVector2> corners = {{1, 1}, {2, 2}};
  ZUArray<int16> out;
  out.Append(5);
  ZUTriangulator triangulator(corners.data(), 2);
  triangulator.Triangulate(out);
  EXPECT_EQ(out.GetLength(), 0);
  EXPECT_EQ(out.GetCapacity(), 0);
}

TEST(TriangulatorTest, ClockwisePolygonsTriangulateFully)
{
  std::vector<ZCVector2> star;
  for (int i = 0; i < 40; ++i)
  {
    const double angle = -2.0 * M_PI * i / 40;  // clockwise
    const double radius = i % 2 ? 4.0 : 10.0;
    star.push_back({float(radius * std::cos(angle)), float(radius * std::sin(angle))});
  }
  std::vector<ZCVector2> comb = {{0, 0}, {0, 10}};
  for (int tooth = 0; tooth < 6; ++tooth)
  {
    const float x = float(tooth * 4);
    comb.insert(comb.end(), {{x + 2, 10}, {x + 2, 3}, {x + 4, 3}, {x + 4, 10}});
  }
  comb.push_back({26, 10});
  comb.push_back({26, 0});

  const struct
  {
    const char* name;
    std::vector<ZCVector2> corners;
  } cases[] = {
      {"star", star},
      {"comb", comb},
      {"L shape", {{0, 0}, {0, 10}, {4, 10}, {4, 4}, {10, 4}, {10, 0}}},
      // A reflex corner exactly on the base of the apex's triangle blocks that ear.
      {"apex over a notch", {{5, 10}, {10, 0}, {10, -10}, {5, 0}, {0, -10}, {0, 0}}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ExpectFullTriangulation(c.corners, Triangulate(c.corners));
  }
}

// Corner 0 sits a hair off the straight line between its neighbours: convex, but it cuts no
// real area, so it is not clipped while it stays straight. Once its neighbours change it is an
// ordinary corner and the polygon still triangulates fully.
TEST(TriangulatorTest, StraightCornerIsNotClipped)
{
  const std::vector<ZCVector2> corners = {{-0.00001f, 5}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
  const Indices indices = Triangulate(corners);
  ExpectFullTriangulation(corners, indices);
  for (size_t t = 0; t < indices.size(); t += 3)
    EXPECT_NE(indices[t + 1], 0) << "straight corner clipped by triangle " << t / 3;
}

// A square with a triangular hole, joined by a bridge whose two ends appear twice. Corner 8
// repeats corner 5, which is reflex; being a duplicate of corner 0's neighbour, it does not
// block the ear at corner 0.
TEST(TriangulatorTest, BridgedHoleDuplicatesDoNotBlockEars)
{
  const std::vector<ZCVector2> corners = {{10, 10}, {10, 0}, {0, 0}, {0, 10}, {10, 10},
                                          {5, 7},   {3, 3},  {7, 3}, {5, 7}};
  const Indices indices = Triangulate(corners);
  ExpectFullTriangulation(corners, indices);
  ASSERT_GE(indices.size(), 3u);
  EXPECT_EQ(Indices(indices.begin(), indices.begin() + 3), (Indices{8, 0, 1}));
}

TEST(TriangulatorDeathTest, CornerCountOutsideSixteenBitIndicesAsserts)
{
  const ZCVector2 corner(0, 0);
  EXPECT_DEATH(ZUTriangulator(&corner, 0), "inVertCount > 0");
  EXPECT_DEATH(ZUTriangulator(&corner, -3), "inVertCount > 0");
  // 65537 corners would wrap to 1 as a 16-bit index.
  EXPECT_DEATH(ZUTriangulator(&corner, 65537), "inVertCount <= 32767");
}

}  // namespace

namespace
{
// A comb of inTeeth narrow teeth pointing up, clockwise with y up: every valley is reflex, so each
// ear test reads half the outline.
std::vector<ZCVector2> Comb(int inTeeth)
{
  std::vector<ZCVector2> corners;
  for (int i = 0; i < inTeeth; ++i)
  {
    corners.push_back(ZCVector2(float(2 * i), 0.0f));
    corners.push_back(ZCVector2(float(2 * i + 1), 10.0f));
  }
  corners.push_back(ZCVector2(float(2 * inTeeth), 0.0f));
  corners.push_back(ZCVector2(float(2 * inTeeth), -1.0f));
  corners.push_back(ZCVector2(0.0f, -1.0f));
  return corners;
}
}  // namespace

// Ear clipping costs the corners times the reflex corners: past its work limit an outline stops
// with what it has and says so, instead of running for minutes; an ordinary outline is far from
// the limit and clips as before.
TEST(TriangulatorTest, AnOutlineThatNeedsTooMuchWorkStopsAndSaysSo)
{
  struct Case
  {
    int teeth;
    bool runsOut;
  } const cases[] = {{200, false}, {16000, true}};
  for (const Case& c : cases)
  {
    const std::vector<ZCVector2> corners = Comb(c.teeth);
    ZUTriangulator triangulator(corners.data(), int(corners.size()));
    ZUArray<int16> out;
    triangulator.Triangulate(out);
    EXPECT_EQ(triangulator.RanOutOfWork(), c.runsOut) << c.teeth;
    if (!c.runsOut)
    {
      EXPECT_GE(out.GetLength(), c.teeth * 3) << c.teeth;  // every tooth clipped
    }
  }
}
