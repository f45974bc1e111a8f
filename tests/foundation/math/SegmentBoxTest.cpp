/*
 * Tests a box against segments, triangles, convex polygons and a sphere cut by a plane. Most tests
 * walk a table of named rows, call the box method and compare with values worked out by hand, the
 * row name being printed on failure. Segment results share one convention: t is the fraction of
 * the way from start to end, and the point and normal belong to the face met there. The
 * transformed checks repeat an axis-aligned row through a matrix, so their answers follow from
 * that row.
 */
#include <gtest/gtest.h>

#include "foundation/core/Array.h"
#include "foundation/math/Geometry.h"
#include "tests/common/GeometryTestHelpers.h"

namespace
{
// Sits at y 4 to 6, away from the origin, so segments from the origin start outside it and the y
// face gives an easily recognised t.
const ZCBox3 kBox(-1, 4, -1, 1, 6, 1);

// The point, t and normal are compared only when a hit is expected; rows for misses carry
// placeholders there.
struct SegmentCase
{
  const char* name;
  ZCVector3 start;
  ZCVector3 end;
  bool hit;
  ZCVector3 point;
  float t;
  ZCVector3 normal;
};

// A segment that starts outside reports where it enters, one that starts inside and ends outside
// reports where it leaves. The normal opposes the travel in both cases, so on leaving it points
// into the box. In the edge row y reaches 4 at 4/5 and z reaches 1 at (5 - 1)/5, both 0.8, and the
// tie goes to y. With both ends inside, t is 0, the point is the start and the normal is zero.
const SegmentCase kSegmentCases[] = {
    {"enters the minimum y face", {0, 0, 0}, {0, 300, 0}, true, {0, 4, 0}, 4.0f / 300.0f, {0, -1, 0}},
    {"points away", {0, 0, 0}, {0, -300, 0}, false, {}, 0, {}},
    {"stops short", {0, 0, 0}, {0, 1, 0}, false, {}, 0, {}},
    {"passes below", {0, 0, 5}, {0, 0, -5}, false, {}, 0, {}},
    {"meets an edge: the earlier axis (y) names the face",
     {0, 0, 5},
     {0, 5, 0},
     true,
     {0, 4, 1},
     0.8f,
     {0, -1, 0}},
    {"meets a corner: x is the earliest axis", {-2, 3, -2}, {0, 5, 0}, true, {-1, 4, -1}, 0.5f, {-1, 0, 0}},
    {"leaves through the maximum x face", {0, 5, 0}, {3, 5, 0}, true, {1, 5, 0}, 1.0f / 3.0f, {-1, 0, 0}},
    {"leaves through the minimum y face", {0, 5, 0}, {0, 2, 0}, true, {0, 4, 0}, 1.0f / 3.0f, {0, 1, 0}},
    {"both ends inside", {0, 5, 0}, {0.5f, 5.5f, 0.5f}, true, {0, 5, 0}, 0.0f, {0, 0, 0}},
    {"lies in the minimum y plane: only x is tested",
     {-2, 4, 0},
     {2, 4, 0},
     true,
     {-1, 4, 0},
     0.25f,
     {-1, 0, 0}},
    {"runs along the plane beside the box", {-2, 4, 2}, {2, 4, 2}, false, {}, 0, {}},
};

TEST(SegmentBoxTest, AxisAlignedSegments)
{
  for (const SegmentCase& c : kSegmentCases)
  {
    // The outputs start at 9, a value no row expects, so an output left unwritten on a hit fails
    // the comparisons below.
    ZCVector3 point(9, 9, 9), normal(9, 9, 9);
    float t = 9.0f;
    // A wrong hit flag ends the test here, because the outputs compared below have no meaning
    // then.
    ASSERT_EQ(kBox.PerformAALineSegIntersectCheck(c.start, c.end, point, t, normal), c.hit) << c.name;
    if (!c.hit)
      continue;
    EXPECT_TRUE(VectorNear(point, c.point, 1e-5f)) << c.name;
    EXPECT_NEAR(t, c.t, 1e-6f) << c.name;
    EXPECT_TRUE(VectorEq(normal, c.normal)) << c.name;
  }
}

TEST(SegmentBoxTest, TransformedSegmentsReportWorldPointsAndNormals)
{
  // The box is turned a quarter about z and doubled: box-space (x, y) is world (-2y, 2x).
  const ZCMatrix boxToWorld = MatrixFromRows({0, -2, 0, 0, 2, 0, 0, 0, 0, 0, 2, 0});
  // Inverse of boxToWorld: box x is half of world y, and box y is minus half of world x. The two
  // must stay inverse to each other, or points and normals would come back in the wrong place.
  const ZCMatrix worldToBox = MatrixFromRows({0, 0.5f, 0, 0, -0.5f, 0, 0, 0, 0, 0, 0.5f, 0});

  // In box space this is the segment (0, 0, 0) to (0, 300, 0).
  const ZCVector3 start(0, 0, 0), end(-600, 0, 0);
  ZCVector3 point, normal;
  float t = -1.0f;
  // Box space meets the face at (0, 4, 0), which is (-8, 0, 0) in the world. An affine map keeps
  // fractions along a segment, so t is 4/300 as in the untransformed row.
  ASSERT_TRUE(kBox.PerformTransformedLineSegCheck(start, end, worldToBox, point, t));
  EXPECT_NEAR(t, 4.0f / 300.0f, 1e-6f);
  EXPECT_TRUE(VectorNear(point, ZCVector3(-8, 0, 0), 1e-4f));

  // The box-space normal (0, -1, 0) becomes (2, 0, 0) under the doubling matrix, hence the
  // expected unit length shows that it was normalised.
  ASSERT_TRUE(
      kBox.PerformTransformedLineSegCheckWithNormal(start, end, worldToBox, boxToWorld, point, t, normal));
  EXPECT_TRUE(VectorNear(point, ZCVector3(-8, 0, 0), 1e-4f));
  EXPECT_TRUE(VectorNear(normal, ZCVector3(1, 0, 0), 1e-6f));  // carried and made unit length

  // Both ends inside: the zero normal stays zero rather than becoming non-finite.
  ASSERT_TRUE(kBox.PerformTransformedLineSegCheckWithNormal(ZCVector3(-10, 0, 0), ZCVector3(-10.5f, 0.5f, 0),
                                                            worldToBox, boxToWorld, point, t, normal));
  EXPECT_EQ(t, 0.0f);
  EXPECT_TRUE(VectorEq(normal, ZCVector3(0, 0, 0)));

  // The end maps to (0, -300, 0) in box space, so the segment points away from the box.
  EXPECT_FALSE(kBox.PerformTransformedLineSegCheck(start, ZCVector3(600, 0, 0), worldToBox, point, t));
}

struct TriangleOverlapCase
{
  const char* name;
  ZCVector3 a, b, c;
  bool hit;
};

// Touching counts as a hit. The rows separate the possible reasons for a miss: the plane x + y + z
// = 7 passes beyond the box, whose corners sum to 6 at the most, while the triangle with its long
// edge on x + y = -1 lies in a plane that cuts the box but never reaches x + y >= 0.
TEST(SegmentBoxTest, BoxAgainstTriangles)
{
  const ZCBox3 box(0, 0, 0, 2, 2, 2);
  const TriangleOverlapCase cases[] = {
      {"cuts through the middle", {-1, -1, 1}, {4, -1, 1}, {-1, 4, 1}, true},
      {"touches a face from outside", {2, -1, -1}, {2, 4, -1}, {2, -1, 4}, true},
      {"bounds overlap, plane misses", {7, 0, 0}, {0, 7, 0}, {0, 0, 7}, false},
      {"plane cuts the box, the triangle reaches in", {-3, -3, 1}, {4, -3, 1}, {-3, 4, 1}, true},
      {"plane cuts the box, the triangle stays beyond its long edge",
       {-3, -3, 1},
       {2, -3, 1},
       {-3, 2, 1},
       false},
      {"bounds apart", {5, 5, 5}, {6, 5, 5}, {5, 6, 5}, false},
      {"corner of the triangle inside the box", {1, 1, 1}, {5, 1, 1}, {5, 5, 5}, true},
  };
  for (const TriangleOverlapCase& c : cases)
  {
    ZCTriangle3 tri(c.a, c.b, c.c, true);
    EXPECT_EQ(box.IntersectsTriangle(tri.A, tri.B, tri.C, tri.normal), c.hit) << c.name;
  }
}

TEST(SegmentBoxTest, BoxAgainstConvexPolygons)
{
  const ZCBox3 box(0, 0, 0, 2, 2, 2);
  const ZCVector3 up(0, 0, 1);

  // The square's corners have x and y of -1 or 3, outside the box's 0 to 2, so the hit must come
  // from its interior or edges and not from a contained corner.
  ZUArray<ZCVector3> square;
  for (ZCVector3 p : {ZCVector3(-1, -1, 1), ZCVector3(3, -1, 1), ZCVector3(3, 3, 1), ZCVector3(-1, 3, 1)})
    square.Append(p);
  EXPECT_TRUE(box.IntersectsPolygon(square, up));

  // The first fan triangle (p0, p1, p2) passes below the box; only (p0, p2, p3) reaches it.
  ZUArray<ZCVector3> fan;
  for (ZCVector3 p : {ZCVector3(-2, 1, 1), ZCVector3(-1, -3, 1), ZCVector3(3, -3, 1), ZCVector3(1, 1, 1)})
    fan.Append(p);
  // Shows that the first triangle alone misses: its edge from p0 to p2 is already at y = -0.6
  // where x reaches 0. The polygon hit that follows can therefore come only from the second
  // triangle.
  EXPECT_FALSE(box.IntersectsTriangle(ZCVector3(-2, 1, 1), ZCVector3(-1, -3, 1), ZCVector3(3, -3, 1), up));
  EXPECT_TRUE(box.IntersectsPolygon(fan, up));

  ZUArray<ZCVector3> two;
  two.Append(ZCVector3(1, 1, 1));
  two.Append(ZCVector3(1.5f, 1, 1));
  // Both points lie inside the box, so the number of points decides here and not their position.
  EXPECT_FALSE(box.IntersectsPolygon(two, up));  // fewer than three points
  EXPECT_FALSE(box.IntersectsPolygon(ZUArray<ZCVector3>(), up));
}

struct SphereInFrontCase
{
  const char* name;
  ZCVector3 center;
  ZCVector3 dir;
  float radius;
  bool hit;
};

// A hit needs the box within the radius of the centre and at least one corner not behind the plane
// through the centre facing dir. In the second row the box is 1 away with a radius of 2, but its
// corners have x >= 0 while dir looks towards -x from x = -1.
TEST(SegmentBoxTest, SphereInFront)
{
  const ZCBox3 box(0, 0, 0, 2, 2, 2);
  const SphereInFrontCase cases[] = {
      {"box ahead within reach", {-1, 1, 1}, {1, 0, 0}, 2.0f, true},
      {"box wholly behind", {-1, 1, 1}, {-1, 0, 0}, 2.0f, false},
      {"box ahead, out of reach", {-5, 1, 1}, {1, 0, 0}, 2.0f, false},
      {"centre inside, facing anywhere", {1, 1, 1}, {0, -1, 0}, 0.5f, true},
  };
  for (const SphereInFrontCase& c : cases)
    EXPECT_EQ(box.IntersectsSphereInFront(c.center, c.dir, c.radius), c.hit) << c.name;

  // Corners exactly on the plane are not behind it.
  EXPECT_TRUE(box.IntersectsSphereInFront(ZCVector3(0, 1, 1), ZCVector3(-1, 0, 0), 1.0f));
}
}  // namespace
