/*
 * Checks how a plane meets a line, a segment and the outline of a convex polygon. The tests build
 * up in that order: first the limits under which a line counts as hitting, then the pair of
 * crossings found on an outline, then the two polygons made from them. The expected points fix
 * both the order of the vertices and the one each result starts with. The last test covers
 * outlines that give no cut, where the split reports false and both outputs stay empty.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/math/Plane3.h"
#include "tests/common/GeometryExpect.h"

namespace
{
ZUArray<ZCVector3> Polygon(const std::vector<ZCVector3>& inPoints)
{
  ZUArray<ZCVector3> polygon;
  for (const ZCVector3& p : inPoints)
    polygon.Append(p);
  return polygon;
}

::testing::AssertionResult SamePoints(const ZUArray<ZCVector3>& inActual,
                                      const std::vector<ZCVector3>& inExpected)
{
  if (inActual.GetLength() != int(inExpected.size()))
    return ::testing::AssertionFailure() << inActual.GetLength() << " points, expected " << inExpected.size();
  for (int i = 0; i < inActual.GetLength(); ++i)
  {
    const ::testing::AssertionResult same = ZTestVectorNear(inActual[i], inExpected[i], 1e-6f);
    if (!same)
      return ::testing::AssertionFailure() << "point " << i << ": " << same.message();
  }
  return ::testing::AssertionSuccess();
}

// Distance to this plane is x - 1, so vertices with x above 1 are in front.
const ZCPlane3 kPlaneX1(ZCVector3(1, 0, 0), ZCVector3(1, 0, 0));
}  // namespace

TEST(PolygonSplitTest, LineIntersectionLimits)
{
  const ZCPlane3 plane(ZCVector3(0, 0, 2), ZCVector3(0, 0, 1));
  struct Case
  {
    const char* name;
    ZCVector3 start, direction;
    float length, tolerance;
    bool hit;
    float t;
  };
  // The parameter t counts multiples of the direction vector: from z = 0 with direction z = 4 the
  // plane at 2 is met at 0.5. The length limits t, and a plane exactly at that limit is hit only
  // if there is some tolerance. The same tolerance rejects nearly parallel lines: a z step of
  // 0.00005 would reach the plane at t = 40000, inside the length of 1e6, yet it is a miss.
  const Case cases[] = {
      {"crossing", {0, 0, 0}, {0, 0, 4}, 1, 0.0001f, true, 0.5f},
      {"parallel within the tolerance", {0, 0, 0}, {1, 0, 0.00005f}, 1e6f, 0.0001f, false, 0},
      {"exactly parallel, no tolerance", {0, 0, 0}, {1, 0, 0}, 1, 0, false, 0},
      {"plane at the length, no tolerance", {0, 0, 0}, {0, 0, 1}, 2, 0, false, 0},
      {"plane at the length, with tolerance", {0, 0, 0}, {0, 0, 1}, 2, 0.0001f, true, 2},
      {"plane behind the start", {0, 0, 3}, {0, 0, 1}, 1, 0.0001f, false, 0},
      {"moving down through it", {0, 0, 3}, {0, 0, -2}, 1, 0.0001f, true, 0.5f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A marker no case can produce, so the check after the call shows that a miss leaves t
    // untouched.
    float t = -7.0f;
    EXPECT_EQ(plane.GetLineIntersection(c.start, c.direction, t, c.length, c.tolerance), c.hit);
    EXPECT_FLOAT_EQ(t, c.hit ? c.t : -7.0f);
  }

  ZCVector3 point(9, 9, 9);
  EXPECT_FALSE(plane.GetSegmentIntersectionPoint(ZCVector3(0, 0, 0), ZCVector3(0, 0, 1), point, 1, 0.0001f));
  EXPECT_TRUE(ZTestVectorNear(point, ZCVector3(9, 9, 9), 0)) << "a miss leaves the point alone";
  // Starting at z = 0 with a z step of 4, t is 0.5, and (1, 1, 0) + 0.5 * (2, 0, 4) gives (2, 1,
  // 2).
  EXPECT_TRUE(plane.GetSegmentIntersectionPoint(ZCVector3(1, 1, 0), ZCVector3(2, 0, 4), point, 1, 0.0001f));
  EXPECT_TRUE(ZTestVectorNear(point, ZCVector3(2, 1, 2), 0));
}

TEST(PolygonSplitTest, CrossingsOfTheSquareAreReorderedIntoVertexOrder)
{
  // Found as edge 3 then edge 1, reported as first = 1, second = 3.
  const ZUArray<ZCVector3> square = Polygon({{2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
  ZCPolygonCrossings x;
  ASSERT_TRUE(kPlaneX1.FindPolygonCrossings(square, x));
  // Edge i starts at vertex i, and the last edge closes the outline back to vertex 0. Edge 1 runs
  // from (2, 2) to (0, 2) and edge 3 from (0, 0) to (2, 0).
  EXPECT_EQ(x.first, 1);
  EXPECT_TRUE(ZTestVectorNear(x.firstPoint, ZCVector3(1, 2, 0), 0));
  EXPECT_FALSE(x.firstAtVertex);
  EXPECT_EQ(x.second, 3);
  EXPECT_TRUE(ZTestVectorNear(x.secondPoint, ZCVector3(1, 0, 0), 0));
  EXPECT_FALSE(x.secondAtVertex);
  // The middle is the run of vertices after the first crossing up to the second. Here these are
  // vertices 2 and 3, both at x = 0 and so behind.
  EXPECT_TRUE(x.middleIsBack);
}

TEST(PolygonSplitTest, SplitsConvexPolygons)
{
  struct Case
  {
    const char* name;
    ZCPlane3 plane;
    std::vector<ZCVector3> polygon;
    std::vector<ZCVector3> front;
    std::vector<ZCVector3> back;
  };
  const float h = 0.70710677f;
  // The middle piece starts at the first crossing and ends at the second; the other piece starts
  // at vertex 0 and jumps from the first crossing to the second. A crossing at a vertex appears
  // once in each piece, with no doubled point, as (1, 3, 0) does in the last two cases.
  const Case cases[] = {
      {"square across two edges",
       kPlaneX1,
       {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}},
       {{2, 0, 0}, {2, 2, 0}, {1, 2, 0}, {1, 0, 0}},
       {{1, 2, 0}, {0, 2, 0}, {0, 0, 0}, {1, 0, 0}}},
      {"square through two opposite corners",
       ZCPlane3(ZCVector3(0, 0, 0), ZCVector3(h, -h, 0)),
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
       {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
      {"through a vertex and an edge",
       kPlaneX1,
       {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 3, 0}, {0, 2, 0}},
       {{1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 3, 0}},
       {{0, 0, 0}, {1, 0, 0}, {1, 3, 0}, {0, 2, 0}}},
      {"the last vertex on the plane",
       kPlaneX1,
       {{0, 2, 0}, {0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 3, 0}},
       {{1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 3, 0}},
       {{0, 2, 0}, {0, 0, 0}, {1, 0, 0}, {1, 3, 0}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZUArray<ZCVector3> front, back;
    // A fatal assertion leaves the whole test, so cases after a failing one do not run; the trace
    // names the one that stopped it.
    ASSERT_TRUE(c.plane.SplitPolygon(Polygon(c.polygon), front, back));
    EXPECT_TRUE(SamePoints(front, c.front));
    EXPECT_TRUE(SamePoints(back, c.back));
  }
}

TEST(PolygonSplitTest, CornerCrossingsAreFlaggedAsVertices)
{
  const float h = 0.70710677f;
  // The distance is h * (x - y): vertices 0 and 2 lie on the plane, (1, 0) is in front and (0, 1)
  // behind. The only vertex strictly between the crossings is in front, hence middleIsBack is
  // false.
  const ZCPlane3 diagonal(ZCVector3(0, 0, 0), ZCVector3(h, -h, 0));
  ZCPolygonCrossings x;
  ASSERT_TRUE(diagonal.FindPolygonCrossings(Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), x));
  EXPECT_EQ(x.first, 0);
  EXPECT_TRUE(x.firstAtVertex);
  EXPECT_EQ(x.second, 2);
  EXPECT_TRUE(x.secondAtVertex);
  EXPECT_FALSE(x.middleIsBack);
}

TEST(PolygonSplitTest, PolygonsThePlaneDoesNotCut)
{
  struct Case
  {
    const char* name;
    std::vector<ZCVector3> polygon;
  };
  // Touching is not cutting: two vertices on the plane are not enough when the rest lie on one
  // side. The two-point case does pass through the plane but encloses nothing to divide.
  const Case cases[] = {
      {"wholly in front", {{2, 0, 0}, {3, 0, 0}, {3, 1, 0}}},
      {"wholly behind", {{0, 0, 0}, {0.5f, 0, 0}, {0, 1, 0}}},
      {"touching at one vertex", {{1, 0, 0}, {2, -1, 0}, {2, 1, 0}}},
      {"touching along an edge", {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}},
      {"wholly in the plane", {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}}},
      {"two points", {{0, 0, 0}, {2, 0, 0}}},
      {"one point", {{0, 0, 0}}},
      {"empty", {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZUArray<ZCVector3> front, back;
    EXPECT_FALSE(kPlaneX1.SplitPolygon(Polygon(c.polygon), front, back));
    // Unlike SplitTriangle, which hands an uncut triangle to its own side, an uncut polygon is put
    // in neither list. A caller has to place it by other means, such as ClassifyPolygon.
    EXPECT_EQ(front.GetLength(), 0);
    EXPECT_EQ(back.GetLength(), 0);
  }
}
