/*
 * Checks the triangle geometry code: point containment, barycentric weights, corner matching,
 * building triangles from index lists, and sphere, moving-sphere and segment hits. Most tests walk
 * a table of cases, calling the tested function once per row and using the row's name to label a
 * failure. Expected values are worked out by hand from small right triangles, so changing a
 * corner, radius or move means recalculating the times and contacts that depend on it. The tests
 * share only a constant triangle and a helper that fills arrays, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/math/IntersectionTests.h"
#include "foundation/math/Plane3.h"
#include "tests/common/GeometryExpect.h"
#include "tests/common/LogCapture.h"

namespace
{
// T has to be given at the call, as in ArrayOf<int>({0, 1, 2}), because it cannot be deduced from
// a braced list. An empty list gives an empty array.
template <class T>
ZUArray<T> ArrayOf(const std::vector<T>& inItems)
{
  ZUArray<T> array;
  for (const T& item : inItems)
    array.Append(item);
  return array;
}

// Seen from +z the corners run counter-clockwise. The hypotenuse BC is the line x + y = 1, which
// makes it easy to place points on either side of it.
const ZCTriangle3 kUnitRight(ZCVector3(0, 0, 0), ZCVector3(1, 0, 0), ZCVector3(0, 1, 0), true);
}  // namespace

TEST(TriangleTest, ContainsProjectedPointIsStrict)
{
  struct Case
  {
    const char* name;
    ZCVector3 point;
    bool inside;
  };
  // Height above the plane must not matter, hence z values of 5 and -3. Points on the border count
  // as outside: (0.5, 0.5) has x + y = 1 and fails, while (0.1, 0.7) sums to 0.8 and passes.
  const Case cases[] = {
      {"inside, off the plane", {0.25f, 0.25f, 5}, true},
      {"inside, below the plane", {0.1f, 0.7f, -3}, true},
      {"on edge BC", {0.5f, 0.5f, 0}, false},
      {"on edge AB", {0.5f, 0, 0}, false},
      {"corner A", {0, 0, 0}, false},
      {"corner C", {0, 1, 0}, false},
      {"outside", {-0.1f, 0.2f, 0}, false},
      {"beyond BC", {0.6f, 0.6f, 0}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kUnitRight.ContainsProjectedPoint(c.point), c.inside) << c.name;

  // The corners lie on one line, so no normal could be derived from them and one is passed in.
  // Without area there is no strict inside, not even at the middle corner.
  const ZCTriangle3 flat(ZCVector3(0, 0, 0), ZCVector3(1, 1, 1), ZCVector3(2, 2, 2), ZCVector3(0, 0, 1));
  EXPECT_FALSE(flat.ContainsProjectedPoint(ZCVector3(1, 1, 1)));
}

TEST(TriangleTest, BarycentricWeightsInnerPointAndCornerMatching)
{
  const ZCVector3 a(0, 0, 0), b(3, 0, 0), c(0, 3, 0);
  ZCVector3 weights;
  // The weights come back in the order a, b, c. (1, 1, 0) is a third of the way along both legs,
  // which leaves a third for a; the point b itself must give (0, 1, 0).
  EXPECT_TRUE(ZTestVectorNear(ZFGetBarycentricCoordinates(weights, a, b, c, ZCVector3(1, 1, 0)),
                              ZCVector3(1.0f / 3, 1.0f / 3, 1.0f / 3)));
  EXPECT_TRUE(ZTestVectorNear(ZFGetBarycentricCoordinates(weights, a, b, c, b), ZCVector3(0, 1, 0)));
  EXPECT_TRUE(ZTestVectorNear(ZFGetBarycentricCoordinates(weights, a, b, c, ZCVector3(0, 1.5f, 0)),
                              ZCVector3(0.5f, 0, 0.5f)));

  const ZCTriangle3 triangle(ZCVector3(0, 0, 0), ZCVector3(4, 0, 0), ZCVector3(0, 4, 0), true);
  // The inner point is not the centroid, which would be (4/3, 4/3, 0). (1, 1, 0) corresponds to
  // weights of 1/2 for A and 1/4 each for B and C.
  EXPECT_TRUE(ZTestVectorNear(triangle.GetInnerPoint(), ZCVector3(1, 1, 0), 0));

  struct Case
  {
    const char* name;
    ZCVector3 a, b, c;
    float tolerance;
    bool same;
  };
  // Corners match in any rotation. In the boundary case each corner is off by exactly 0.5 on one
  // axis with a tolerance of 0.5, so a difference equal to the tolerance must still match.
  const Case cases[] = {
      {"same order", {0, 0, 0}, {4, 0, 0}, {0, 4, 0}, 0, true},
      {"other order", {0, 4, 0}, {0, 0, 0}, {4, 0, 0}, 0, true},
      {"within the tolerance, boundary included", {0.5f, 0, 0}, {4, 0.5f, 0}, {0, 4, -0.5f}, 0.5f, true},
      {"just outside the tolerance", {0.5f, 0, 0}, {4, 0, 0}, {0, 4, 0}, 0.25f, false},
      {"one corner elsewhere", {0, 0, 0}, {4, 0, 0}, {4, 4, 0}, 0.1f, false},
  };
  for (const Case& cs : cases)
    EXPECT_EQ(triangle.HasSameCorners(cs.a, cs.b, cs.c, cs.tolerance), cs.same) << cs.name;

  // One corner of the other triangle may stand for several of this one.
  const ZCTriangle3 sliver(ZCVector3(0, 0, 0), ZCVector3(0, 0, 0.001f), ZCVector3(1, 0, 0),
                           ZCVector3(0, 0, 1));
  // (0, 0, 0) matches both A and B, which are 0.001 apart, and (1, 0, 0) matches C. The given
  // corner (5, 5, 5) matches nothing and does not spoil the result, so only this triangle's
  // corners need a partner.
  EXPECT_TRUE(sliver.HasSameCorners(ZCVector3(0, 0, 0), ZCVector3(1, 0, 0), ZCVector3(5, 5, 5), 0.01f));
}

TEST(TriangleTest, TrianglesFromIndexAndVertexLists)
{
  const ZUArray<ZCVector3> vertices = ArrayOf<ZCVector3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}});
  const ZUArray<int> indices = ArrayOf<int>({0, 1, 2, 3, -1, 0, 2, 1, 4, 1, 2});

  ZTestLogCapture log;
  // The third argument is a position in the index list, not a triangle number. The log is checked
  // right after this valid triangle, before the bad ones below add their warnings.
  const ZCTriangle3 good(indices, vertices, 0, true);
  EXPECT_TRUE(ZTestVectorNear(good.C, ZCVector3(0, 1, 0), 0));
  EXPECT_TRUE(ZTestVectorNear(good.normal, ZCVector3(0, 0, 1), 0));
  EXPECT_TRUE(log.Lines().empty());

  // A negative index, an index past the vertices, and index positions past the list's end.
  const float third = 0.57735026f;
  // Position 3 reads 3, -1, 0; position 6 reads 2, 1, 4 with only four vertices; position 9 needs
  // entry 11 of a list that ends at entry 10. Each must give the same substitute triangle with its
  // corners on the three axes, and a valid unit normal.
  for (int first : {3, 6, 9})
  {
    SCOPED_TRACE(first);
    const ZCTriangle3 fallback(indices, vertices, first, true);
    EXPECT_TRUE(ZTestVectorNear(fallback.A, ZCVector3(1, 0, 0), 0));
    EXPECT_TRUE(ZTestVectorNear(fallback.B, ZCVector3(0, 1, 0), 0));
    EXPECT_TRUE(ZTestVectorNear(fallback.C, ZCVector3(0, 0, 1), 0));
    EXPECT_TRUE(ZTestVectorNear(fallback.normal, ZCVector3(third, third, third)));
  }
  // One warning per bad triangle. This must be an ASSERT, since the next check reads the first
  // line and would run past an empty log.
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[0],
            u"Warning: Tried to create a triangle from index and vertex buffers with invalid indices");
}

TEST(TriangleTest, AppendTrianglesFromListSkipsAnIncompleteTriple)
{
  const ZUArray<ZCVector3> vertices = ArrayOf<ZCVector3>({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
  // Seven indices make two triples and leave one over. The second triple lists the same corners
  // backwards, so its normal must point to -z.
  const ZUArray<int> indices = ArrayOf<int>({0, 1, 2, 2, 1, 0, 1});
  ZUArray<ZCTriangle3> triangles;
  // An element already in the array shows that the call appends instead of replacing: it stays at
  // position 0 and the new triangles follow at 1 and 2.
  triangles.Append(kUnitRight);
  ZFAppendTrianglesFromList(triangles, indices, vertices);
  ASSERT_EQ(triangles.GetLength(), 3);
  EXPECT_TRUE(ZTestVectorNear(triangles[1].B, ZCVector3(2, 0, 0), 0));
  EXPECT_TRUE(ZTestVectorNear(triangles[1].normal, ZCVector3(0, 0, 1), 0));
  EXPECT_TRUE(ZTestVectorNear(triangles[2].A, ZCVector3(0, 2, 0), 0));
  EXPECT_TRUE(ZTestVectorNear(triangles[2].normal, ZCVector3(0, 0, -1), 0));
}

TEST(TriangleTest, SphereAgainstTriangle)
{
  // A long thin triangle: a sphere beside its long edge is outside although it overlaps the
  // triangle's extent along every edge direction.
  const ZCTriangle3 triangle(ZCVector3(0, 0, 0), ZCVector3(10, 0, 0), ZCVector3(12, 1, 0), true);
  struct Case
  {
    const char* name;
    ZCVector3 centre;
    float radius, maxDistance;
    bool hit;
    float distance;
  };
  // The distance is the unsigned distance to the plane, not to the nearest edge, so a sphere
  // beside the triangle reports 0. In the cut circle case a radius of 0.4 at height 0.3 leaves a
  // circle of radius sqrt(0.16 - 0.09) = 0.265 in the plane, short of the edge 0.3 away. Near
  // corner A the offsets are 0.354 and 0.424 against 0.4.
  const Case cases[] = {
      {"above the inside", {5, 0.2f, 0.3f}, 0.5f, 10, true, 0.3f},
      {"below the inside", {5, 0.2f, -0.3f}, 0.5f, 10, true, 0.3f},
      {"beyond the maximum distance", {5, 0.2f, 0.3f}, 0.5f, 0.2f, false, 0.3f},
      {"too far from the plane", {5, 0.2f, -0.6f}, 0.5f, 10, false, 0.6f},
      {"beside the long edge", {1, -0.5f, 0}, 0.4f, 10, false, 0},
      {"over the long edge", {1, -0.3f, 0}, 0.4f, 10, true, 0},
      {"cut circle short of the edge", {1, -0.3f, 0.3f}, 0.4f, 10, false, 0.3f},
      {"around corner A", {-0.25f, -0.25f, 0}, 0.4f, 10, true, 0},
      {"near corner A", {-0.3f, -0.3f, 0}, 0.4f, 10, false, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // No case expects -1, so a call that returns without writing the distance fails below. The
    // distance is checked for misses too.
    float distance = -1;
    EXPECT_EQ(triangle.IntersectsSphere(c.centre, c.radius, distance, c.maxDistance), c.hit);
    EXPECT_NEAR(distance, c.distance, 1e-6f);
  }
}

TEST(TriangleTest, MovingSphereAgainstTriangle)
{
  const ZCTriangle3 triangle(ZCVector3(0, 0, 0), ZCVector3(4, 0, 0), ZCVector3(0, 4, 0), true);
  struct Case
  {
    const char* name;
    ZCVector3 centre, move;
    bool hit;
    float t;
    ZCVector3 contact;
  };
  // The centre is sqrt(0.18) sideways from the corner, so a sphere of radius 0.5 touches it at
  // height sqrt(0.25 - 0.18) = 0.26457513. It starts at height 2 and falls 4 per unit of t.
  const float cornerT = (2.0f - 0.26457513f) / 4.0f;
  // Over the inside the sphere touches at height 0.5, so t = 1.5 / 4 = 0.375; over the edge, 0.3
  // to the side, at height 0.4, so t = 0.4. The check is one-sided: an approach from -z misses.
  // The parallel case misses although the sphere already overlaps the plane.
  const Case cases[] = {
      {"down onto the inside", {1, 1, 2}, {0, 0, -4}, true, 0.375f, {1, 1, 0}},
      {"down onto an edge", {2, -0.3f, 2}, {0, 0, -4}, true, 0.4f, {2, 0, 0}},
      {"down onto a corner", {-0.3f, -0.3f, 2}, {0, 0, -4}, true, cornerT, {0, 0, 0}},
      {"moving away", {1, 1, 2}, {0, 0, 4}, false, 0, {}},
      {"parallel", {1, 1, 0.2f}, {1, 0, 0}, false, 0, {}},
      {"from behind", {1, 1, -2}, {0, 0, 4}, false, 0, {}},
      {"short of the plane", {1, 1, 6}, {0, 0, -4}, false, 0, {}},
      {"leaving a corner it was near", {-0.3f, -0.3f, 0.3f}, {-2, -2, -0.1f}, false, 0, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZCVector3 contact;
    float t = -1;
    ASSERT_EQ(triangle.PerformSweptSphereCheck(c.centre, 0.5f, c.move, contact, t), c.hit);
    if (c.hit)
    {
      EXPECT_NEAR(t, c.t, 1e-5f);
      EXPECT_TRUE(ZTestVectorNear(contact, c.contact, 1e-5f));
    }
  }
}

TEST(TriangleTest, MovingSphereAgainstFaceWithEdges)
{
  const ZCBoxFace3 face(ZCVector3(0, 0, 0), ZCVector3(4, 0, 0), ZCVector3(4, 4, 0), ZCVector3(0, 4, 0), true);
  struct Case
  {
    const char* name;
    ZCVector3 centre, move;
    bool hit;
    float t;
    ZCVector3 contact;
  };
  const float cornerT = (2.0f - 0.26457513f) / 4.0f;
  // Inside hits come 0.000025 earlier than for a triangle, which is 0.0001 of travel at a move of
  // length 4; edge and corner hits have no such lead. The tolerance of 1e-5 is tight enough to
  // notice if it disappears. A sphere already in reach of an edge, here at distance 0.36, reports
  // t = 0.
  const Case cases[] = {
      {"down onto the inside", {1, 3, 2}, {0, 0, -4}, true, 0.375f - 0.000025f, {1, 3, 0}},
      {"down onto the centre", {2, 2, 2}, {0, 0, -4}, true, 0.375f - 0.000025f, {2, 2, 0}},
      {"down onto an edge", {2, -0.3f, 2}, {0, 0, -4}, true, 0.4f, {2, 0, 0}},
      {"down onto a corner", {-0.3f, -0.3f, 2}, {0, 0, -4}, true, cornerT, {0, 0, 0}},
      {"already within reach of an edge", {2, -0.3f, 0.2f}, {0, 0, -1}, true, 0, {2, 0, 0}},
      {"parallel", {1, 1, 0.2f}, {1, 0, 0}, false, 0, {}},
      {"short of the plane", {1, 1, 6}, {0, 0, -4}, false, 0, {}},
      {"past the side", {6, 2, 2}, {0, 0, -4}, false, 0, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZCVector3 contact;
    float t = -1;
    ASSERT_EQ(face.PerformSweptSphereCheckWithEdges(c.centre, 0.5f, c.move, contact, t), c.hit);
    if (c.hit)
    {
      EXPECT_NEAR(t, c.t, 1e-5f);
      EXPECT_TRUE(ZTestVectorNear(contact, c.contact, 1e-5f));
    }
  }
}

TEST(TriangleTest, SegmentAgainstTriangle)
{
  struct Case
  {
    const char* name;
    ZCVector3 a, b, c, normal, start, direction;
    float maxT;
    bool hit;
    ZCVector3 location;
    float t;
  };
  const ZCVector3 a(1, -5, -5), b(1, 5, -5), c(1, -5, 5), n(100, 0, 0);
  // Unlike the containment test, the border counts as a hit: (1, 0, 0) lies on the hypotenuse and
  // another case passes through corner A. The maximum is excluded: with a direction of 0.5 the
  // plane is at t = 2, which misses for a maximum of 2. The edge-on triangles lie in a plane of
  // constant y, so a check that dropped y's neighbours instead of y would see them as a line.
  const Case cases[] = {
      {"upright triangle", a, b, c, n, {0, 0, 0}, {10, 0, 0}, 1, true, {1, 0, 0}, 0.1f},
      {"normal reversed", a, b, c, {-100, 0, 0}, {0, 0, 0}, {10, 0, 0}, 1, true, {1, 0, 0}, 0.1f},
      {"short segment", a, b, c, n, {0, 0, 0}, {0.5f, 0, 0}, 1, false, {}, 0},
      {"plane exactly at the maximum", a, b, c, n, {0, 0, 0}, {0.5f, 0, 0}, 2, false, {}, 0},
      {"through corner A", a, b, c, n, {0, -5, -5}, {10, 0, 0}, 1, true, {1, -5, -5}, 0.1f},
      {"beside the triangle", a, b, c, n, {0, 6, 0}, {10, 0, 0}, 1, false, {}, 0},
      {"beyond the hypotenuse", a, b, c, n, {0, 1, 1}, {10, 0, 0}, 1, false, {}, 0},
      {"parallel", a, b, c, n, {0, 0, 0}, {0, 1, 0}, 1, false, {}, 0},
      {"starting past the plane", a, b, c, n, {2, 0, 0}, {10, 0, 0}, 1, false, {}, 0},
      {"flat triangle",
       {0, 0, 1},
       {2, 0, 1},
       {0, 2, 1},
       {0, 0, 1},
       {0.5f, 0.5f, 3},
       {0, 0, -4},
       1,
       true,
       {0.5f, 0.5f, 1},
       0.5f},
      {"triangle seen edge-on from above",
       {0, 1, 0},
       {2, 1, 0},
       {0, 1, 2},
       {0, 1, 0},
       {0.5f, 0, 0.5f},
       {0, 2, 0},
       1,
       true,
       {0.5f, 1, 0.5f},
       0.5f},
      {"outside a triangle seen edge-on",
       {0, 1, 0},
       {2, 1, 0},
       {0, 1, 2},
       {0, 1, 0},
       {1.5f, 0, 1.5f},
       {0, 2, 0},
       1,
       false,
       {},
       0},
      {"zero-area triangle",
       {1, 0, 0},
       {1, 1, 0},
       {1, 2, 0},
       {1, 0, 0},
       {0, 0.5f, 0},
       {2, 0, 0},
       1,
       false,
       {},
       0},
  };
  for (const Case& cs : cases)
  {
    SCOPED_TRACE(cs.name);
    ZCHitRecord hit;
    // Any non-null pointer will do, as it is only compared: a hit must clear this field but leave
    // the bone index at 7.
    hit.mHitDonk = reinterpret_cast<ZODonk*>(&hit);
    hit.mBoneIndex = 7;
    ASSERT_EQ(ZFTriangleLineCheck(cs.start, cs.direction, cs.a, cs.b, cs.c, cs.normal, hit, cs.maxT), cs.hit);
    if (!cs.hit)
      continue;
    EXPECT_EQ(hit.mHitDonk, nullptr);
    EXPECT_TRUE(ZTestVectorNear(hit.mLocation, cs.location, 1e-6f));
    // The normal must come back exactly as passed in, neither normalised nor turned towards the
    // segment's start, so a length of 100 survives.
    EXPECT_TRUE(ZTestVectorNear(hit.mNormal, cs.normal, 0));
    EXPECT_FLOAT_EQ(hit.mTParam, cs.t);
    EXPECT_EQ(hit.mBoneIndex, 7);
  }
}

// Without a maximum the segment runs for t in [0, 1), and a miss leaves the record as it was,
// so a caller that starts it zeroed reads zeros after a miss.
TEST(TriangleTest, SegmentAgainstTriangleDefaultsToTheWholeSegment)
{
  const ZCVector3 a(1, -5, -5), b(1, 5, -5), c(1, -5, 5), n(100, 0, 0);
  struct Case
  {
    const char* name;
    ZCVector3 direction;
    bool hit;
  };
  // The plane is at x = 1, so the three directions reach it at t = 0.5, 1 and about 1.11.
  const Case cases[] = {
      {"plane at t 0.5", {2, 0, 0}, true},
      {"plane exactly at the segment's end", {1, 0, 0}, false},
      {"plane past the end", {0.9f, 0, 0}, false},
  };
  for (const Case& cs : cases)
  {
    SCOPED_TRACE(cs.name);
    ZCHitRecord hit{};
    // Sevens match no result expected here, so anything a miss writes to these fields shows up
    // below.
    hit.mTParam = 7.0f;
    hit.mLocation = ZCVector3(7, 7, 7);
    hit.mNormal = ZCVector3(7, 7, 7);
    ASSERT_EQ(ZFTriangleLineCheck(ZCVector3(0, 0, 0), cs.direction, a, b, c, n, hit), cs.hit);
    if (cs.hit)
    {
      EXPECT_EQ(hit.mTParam, 0.5f);
      continue;
    }
    EXPECT_EQ(hit.mTParam, 7.0f);
    EXPECT_TRUE(ZTestVectorNear(hit.mLocation, ZCVector3(7, 7, 7), 0));
    EXPECT_TRUE(ZTestVectorNear(hit.mNormal, ZCVector3(7, 7, 7), 0));
  }
}
