/*
 * Checks axis-aligned boxes and the shapes derived from them: point, box and sphere tests,
 * sweeping, bounds, least penetration, and the corners, faces and edges of a hull. Most tests walk
 * a table of cases around a shared or local box and compare the results with worked values. The
 * fixed corner order links many of them, since the face, edge and outline tables are indices into
 * it. The drawing tests install recording handlers that fill two file-level lists, which the
 * fixture empties before each test and disconnects afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "foundation/core/Array.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/math/Geometry.h"
#include "tests/common/GeometryTestHelpers.h"

namespace
{
// Its sides are 2 long, not 1, with the minimum corner at the origin and the centre at (1, 1, 1).
// The expected values of the tests below rest on these numbers.
const ZCBox3 kUnit2(0, 0, 0, 2, 2, 2);

struct PointCase
{
  ZCVector3 point;
  bool inside;
};

TEST(BoxTest, ContainsPointCountsTheBoundaryAsInside)
{
  // The misses lie only 0.001 outside, so a tolerance of that size or more in the comparison would
  // fail here.
  const PointCase cases[] = {
      {{1, 1, 1}, true}, {{2, 1, 1}, true},       {{2, 2, 1}, true},        {{2, 2, 2}, true},
      {{0, 0, 0}, true}, {{2.001f, 1, 1}, false}, {{1, -0.001f, 1}, false}, {{1, 1, 2.001f}, false},
  };
  for (const PointCase& c : cases)
    EXPECT_EQ(kUnit2.ContainsPoint(c.point), c.inside)
        << c.point.mX << ", " << c.point.mY << ", " << c.point.mZ;
}

struct BoxPairCase
{
  ZCBox3 other;
  // Whether other lies inside kUnit2, not the reverse.
  bool contained;
  bool intersects;
};

TEST(BoxTest, ContainmentAndOverlapCountTouchingAsInside)
{
  const BoxPairCase cases[] = {
      {ZCBox3(0, 0, 0, 2, 2, 2), true, true},          // equal box
      {ZCBox3(1, 1, 1, 2, 2, 2), true, true},          // shares three faces from inside
      {ZCBox3(1, 1, 1, 2.5f, 2, 2), false, true},      // pokes out on x
      {ZCBox3(2, 0, 0, 3, 2, 2), false, true},         // shares a face only
      {ZCBox3(2, 2, 0, 3, 3, 2), false, true},         // shares an edge only
      {ZCBox3(2, 2, 2, 3, 3, 3), false, true},         // shares a corner only
      {ZCBox3(2.01f, 0, 0, 3, 2, 2), false, false},    // gap on x
      {ZCBox3(0, -3, 0, 2, -0.01f, 2), false, false},  // gap on y
      {ZCBox3(0, 0, 2.5f, 2, 2, 3), false, false},     // gap on z
  };
  for (const BoxPairCase& c : cases)
  {
    EXPECT_EQ(kUnit2.ContainsBox(c.other), c.contained) << c.other.mMin.mX << " " << c.other.mMax.mX;
    EXPECT_EQ(kUnit2.Intersects(c.other), c.intersects) << c.other.mMin.mX << " " << c.other.mMax.mX;
    // Overlap must not depend on which box asks. Containment has a direction, so it is checked one
    // way only.
    EXPECT_EQ(c.other.Intersects(kUnit2), c.intersects) << "not symmetric";
  }
}

struct SphereCase
{
  ZCVector3 center;
  float radius;
  bool hit;
  // Per axis, minus the distance by which the centre lies outside the box, or 0 within its range.
  // It is negative on both sides, so it gives the distance but not the direction to the box.
  ZCVector3 offset;
};

TEST(BoxTest, SphereDistanceTest)
{
  // The corner rows bracket the limit: the centre is 1 away on each axis, so the squared distance
  // is 3. 1.7321^2 is just above that and hits, while 1.73^2 = 2.9929 misses.
  const SphereCase cases[] = {
      {{1, 1, 1}, 0.1f, true, {0, 0, 0}},    // centre inside: distance 0
      {{3, 1, 1}, 1.0f, true, {-1, 0, 0}},   // surface exactly on the +x face
      {{-1, 1, 1}, 1.0f, true, {-1, 0, 0}},  // on the -x face: the offset's sign is the same
      {{3, 1, 1}, 0.999f, false, {-1, 0, 0}},
      {{3, 3, 3}, 1.7321f, true, {-1, -1, -1}},  // corner at distance sqrt 3
      {{3, 3, 3}, 1.73f, false, {-1, -1, -1}},
      {{-1, 1, 4}, 2.3f, true, {-1, 0, -2}},  // 5 <= 2.3^2
  };
  for (const SphereCase& c : cases)
  {
    // Filled with 9s because the offset must be written on every axis, on a miss as well as on a
    // hit.
    ZCVector3 offset(9, 9, 9);
    EXPECT_EQ(kUnit2.IntersectsSphere(c.center, c.radius), c.hit) << c.radius;
    // This form takes the squared radius, unlike the call above.
    EXPECT_EQ(kUnit2.IntersectsSphereGetOffset(c.center, c.radius * c.radius, offset), c.hit);
    EXPECT_TRUE(VectorEq(offset, c.offset));
  }
}

TEST(BoxTest, SweptBoxGrowsByTheMoveAndAFixedMargin)
{
  ZCBox3 swept;
  kUnit2.GetSweptBox(swept, ZCVector3(0, 0, 0));
  EXPECT_TRUE(VectorNear(swept.mMin, ZCVector3(-0.1f, -0.1f, -0.1f), 1e-6f));
  EXPECT_TRUE(VectorNear(swept.mMax, ZCVector3(2.1f, 2.1f, 2.1f), 1e-6f));

  // Each axis grows only on the side the move heads for, then by 0.1 on both sides. On x the
  // minimum becomes 0 - 3 - 0.1 = -3.1 while the maximum stays at 2.1; on z the maximum becomes 2
  // + 2 + 0.1 = 4.1.
  kUnit2.GetSweptBox(swept, ZCVector3(-3, 0, 2));
  EXPECT_FLOAT_EQ(swept.mMin.mX, -3.1f);
  EXPECT_FLOAT_EQ(swept.mMax.mX, 2.1f);
  EXPECT_FLOAT_EQ(swept.mMin.mY, -0.1f);
  EXPECT_FLOAT_EQ(swept.mMax.mY, 2.1f);
  EXPECT_FLOAT_EQ(swept.mMin.mZ, -0.1f);
  EXPECT_FLOAT_EQ(swept.mMax.mZ, 4.1f);

  // The result may be written over the box itself.
  ZCBox3 box = kUnit2;
  box.GetSweptBox(box, ZCVector3(1, 0, 0));
  EXPECT_FLOAT_EQ(box.mMax.mX, 3.1f);
  EXPECT_FLOAT_EQ(box.mMin.mX, -0.1f);
}

TEST(BoxTest, CornersStandInTheFixedOrder)
{
  ZCVertexBox3 v;
  ZCBox3(1, 2, 3, 4, 5, 6).GetVertexBox(v);
  // Corners 0 to 3 go round the face at minimum z, and 4 to 7 repeat that ring at maximum z, so
  // corner i + 4 stands above corner i. A change of order would break every index table below.
  const ZCVector3 expected[8] = {{1, 2, 3}, {1, 5, 3}, {4, 5, 3}, {4, 2, 3},
                                 {1, 2, 6}, {1, 5, 6}, {4, 5, 6}, {4, 2, 6}};
  for (int i = 0; i < 8; ++i)
    EXPECT_TRUE(VectorEq(v.mVerts[i], expected[i])) << "corner " << i;
}

TEST(BoxTest, SortMinMaxSwapsOnlyReversedAxes)
{
  // Given as minimum (5, 0, 3) and maximum (1, 2, -1): x and z are reversed and get swapped, y is
  // already in order and stays.
  ZCBox3 box(5, 0, 3, 1, 2, -1);
  box.SortMinMax();
  EXPECT_TRUE(VectorEq(box.mMin, ZCVector3(1, 0, -1)));
  EXPECT_TRUE(VectorEq(box.mMax, ZCVector3(5, 2, 3)));
}

TEST(BoxTest, BoundingRadiusReachesTheFarthestCornerFromTheOrigin)
{
  // Each axis gives the larger magnitude of its two bounds: 3, 2 and 4. The radius is measured
  // from the origin, so for a box that is off centre it is larger than half the diagonal.
  ZCBox3 box(-3, -1, 0, 1, 2, 4);
  EXPECT_FLOAT_EQ(box.GetBoundingRadiusSquared(), 29.0f);  // 3^2 + 2^2 + 4^2
  EXPECT_FLOAT_EQ(box.GetBoundingRadius(), std::sqrt(29.0f));
}

struct BoundPointsCase
{
  const char* name;
  std::vector<ZCVector3> points;
  // True drops the old bounds before the points are taken in; false keeps them and can only widen
  // the box.
  bool reset;
  ZCBox3 expected;
};

TEST(BoxTest, SetToBoundPoints)
{
  const ZCBox3 start(-1, -1, -1, 1, 1, 1);
  // Seeding from the first point matters in the third row: starting from a zero box would pull the
  // minimum to the origin instead of (4, 6, 7).
  const BoundPointsCase cases[] = {
      {"reset, no points: zero box at the origin", {}, true, ZCBox3(0, 0, 0, 0, 0, 0)},
      {"no reset, no points: unchanged", {}, false, start},
      {"reset: the first point seeds the bounds", {{5, 6, 7}, {4, 8, 7}}, true, ZCBox3(4, 6, 7, 5, 8, 7)},
      {"no reset: the box grows", {{5, 0, 0}, {0, -4, 0}}, false, ZCBox3(-1, -4, -1, 5, 1, 1)},
  };
  for (const BoundPointsCase& c : cases)
  {
    ZUArray<ZCVector3> points;
    for (const ZCVector3& p : c.points)
      points.Append(p);
    ZCBox3 box = start;
    box.SetToBoundPoints(points, c.reset);
    EXPECT_TRUE(VectorEq(box.mMin, c.expected.mMin)) << c.name;
    EXPECT_TRUE(VectorEq(box.mMax, c.expected.mMax)) << c.name;
  }
}

TEST(BoxTest, TransformBoundsTheCarriedCorners)
{
  // A quarter turn about z (x -> y, y -> -x) and a move by (10, 0, 5).
  ZCMatrix m = MatrixFromRows({0, -1, 0, 10, 1, 0, 0, 0, 0, 0, 1, 5});
  // The matrix gives x' = 10 - y, y' = x, z' = z + 5. The minimum corner goes to x = 10 and the
  // maximum corner to x = 9, so carrying just those two would reverse the axis; the bounds have to
  // be taken anew from the carried corners.
  ZCBox3 box(0, 0, 0, 2, 1, 3);
  box.Transform(m);
  EXPECT_TRUE(VectorEq(box.mMin, ZCVector3(9, 0, 5)));
  EXPECT_TRUE(VectorEq(box.mMax, ZCVector3(10, 2, 8)));
}

struct PenetrationCase
{
  const char* name;
  ZCBox3 other;
  int axis;
  float depth;
  // True when other is on the minimum side of the first box, which makes the normal point down the
  // axis.
  bool side;
  ZCVector3 normal;
};

TEST(BoxTest, LeastPenetrationAxisAndSeparationNormal)
{
  // The overlap on an axis is the smaller of the two ways out. In the z row, leaving through the
  // minimum side takes 0.5 - 0 = 0.5 and through the maximum side 4 - (-2) = 6, so the depth is
  // 0.5. Separated boxes report depth 0, not the size of the gap.
  const ZCBox3 a(0, 0, 0, 4, 4, 4);
  const PenetrationCase cases[] = {
      {"touching on y returns y at once, though x overlaps less",
       ZCBox3(3.5f, 4, 1, 5, 6, 3),
       1,
       0.0f,
       false,
       {0, 1, 0}},
      {"separated on x", ZCBox3(-3, 1, 1, -1, 3, 3), 0, 0.0f, true, {-1, 0, 0}},
      {"equal overlaps on x and y keep x", ZCBox3(3, 3, 1, 6, 6, 3), 0, 1.0f, false, {1, 0, 0}},
      {"least on z, entering the minimum side", ZCBox3(1, 1, -2, 3, 3, 0.5f), 2, 0.5f, true, {0, 0, -1}},
      {"least on y, entering the maximum side", ZCBox3(0, 3.75f, 0, 4, 9, 4), 1, 0.25f, false, {0, 1, 0}},
  };
  for (const PenetrationCase& c : cases)
  {
    float depth = -1.0f;
    // Starts as the opposite of the expected value, so a side that is never written fails.
    bool side = !c.side;
    EXPECT_EQ(a.GetLeastPenetrationAxis(c.other, depth, side), c.axis) << c.name;
    EXPECT_FLOAT_EQ(depth, c.depth) << c.name;
    EXPECT_EQ(side, c.side) << c.name;

    ZCVector3 normal(9, 9, 9);
    // The first call left the right depth here; without this reset the second call could pass
    // without writing it.
    depth = -1.0f;
    // The normal points from a towards the other box.
    EXPECT_EQ(a.GetSeparationNormal(c.other, normal, depth), c.axis) << c.name;
    EXPECT_TRUE(VectorEq(normal, c.normal)) << c.name;
    EXPECT_FLOAT_EQ(depth, c.depth) << c.name;
  }
}

TEST(BoxTest, HullFacesAndEdges)
{
  const ZCBox3 box(-1, -2, -3, 1, 2, 3);
  ZCBoxHull3 hull(box, gIdentityMatrix, true);
  // Faces 0 to 2 look along +x, +y and +z, and face f + 3 is the opposite of face f.
  const ZCVector3 normals[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
  // Ring orders: splitting a face along P1-P3 relies on them.
  const int faceCorners[6][4] = {{3, 2, 6, 7}, {1, 5, 6, 2}, {7, 6, 5, 4},
                                 {0, 4, 5, 1}, {0, 3, 7, 4}, {0, 1, 2, 3}};
  for (int f = 0; f < 6; ++f)
  {
    EXPECT_TRUE(VectorNear(hull.mFaces[f].normal, normals[f], 1e-6f)) << "face " << f;
    const ZCBoxFace3& face = hull.mFaces[f];
    EXPECT_TRUE(VectorEq(face.P0, hull.mCorners.mVerts[faceCorners[f][0]])) << "face " << f;
    EXPECT_TRUE(VectorEq(face.P1, hull.mCorners.mVerts[faceCorners[f][1]])) << "face " << f;
    EXPECT_TRUE(VectorEq(face.P2, hull.mCorners.mVerts[faceCorners[f][2]])) << "face " << f;
    EXPECT_TRUE(VectorEq(face.P3, hull.mCorners.mVerts[faceCorners[f][3]])) << "face " << f;
    // Every corner of a face lies on the box side its normal names.
    const ZCVector3* corners[4] = {&hull.mFaces[f].P0, &hull.mFaces[f].P1, &hull.mFaces[f].P2,
                                   &hull.mFaces[f].P3};
    for (const ZCVector3* p : corners)
      EXPECT_FLOAT_EQ(hull.mFaces[f].GetPlaneDistance(*p, 0.0f), 0.0f) << "face " << f;
  }
  // The distance is negative on the inner side: the origin lies 1 behind the plane x = 1.
  EXPECT_FLOAT_EQ(hull.mFaces[0].GetPlaneDistance(ZCVector3(0, 0, 0), 0.0f), -1.0f);
  // The second argument is subtracted from the distance: the origin is 3 behind the plane z = -3,
  // and -3 - 0.5 = -3.5.
  EXPECT_FLOAT_EQ(hull.mFaces[5].GetPlaneDistance(ZCVector3(0, 0, 0), 0.5f), -3.5f);

  // Four edges round minimum z, four round maximum z, then four uprights. Start and end are
  // checked separately, so the direction of an edge counts here, unlike in the outline tests.
  const int edgeCorners[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 7}, {5, 4},
                                  {6, 5}, {7, 6}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (int e = 0; e < 12; ++e)
  {
    EXPECT_TRUE(VectorEq(hull.mEdges[e].start, hull.mCorners.mVerts[edgeCorners[e][0]]));
    EXPECT_TRUE(VectorEq(hull.mEdges[e].GetEnd(), hull.mCorners.mVerts[edgeCorners[e][1]]));
  }

  // Carried by a quarter turn about z and a move: the normals turn with the box.
  ZCBoxHull3 turned(box, MatrixFromRows({0, -1, 0, 10, 1, 0, 0, 0, 0, 0, 1, 0}), false);
  EXPECT_TRUE(VectorNear(turned.mFaces[0].normal, ZCVector3(0, 1, 0), 1e-6f));
  EXPECT_TRUE(VectorNear(turned.mFaces[1].normal, ZCVector3(-1, 0, 0), 1e-6f));
  // Corner 6 is (1, 2, 3), which goes to (10 - 2, 1, 3).
  EXPECT_TRUE(VectorNear(turned.mCorners.mVerts[6], ZCVector3(8, 1, 3), 1e-6f));

  // A mirroring matrix turns every normal inwards; nothing corrects it.
  ZCBoxHull3 mirrored(box, MatrixFromRows({-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}), false);
  // The mirror carries the +x face to x = -1 but also reverses the winding of its corners, so the
  // normal is still +x and now points into the box.
  EXPECT_TRUE(VectorNear(mirrored.mFaces[0].normal, ZCVector3(1, 0, 0), 1e-6f));
  EXPECT_TRUE(VectorNear(mirrored.mFaces[0].P0, ZCVector3(-1, -2, -3), 1e-6f));
}

TEST(BoxTest, TriangleAndFaceRecords)
{
  // The sides from A are (2, 0, 0) and (0, 3, 0), whose cross product (0, 0, 6) is scaled to
  // length 1. Swapping two corners would turn the normal round.
  ZCTriangle3 tri(ZCVector3(0, 0, 0), ZCVector3(2, 0, 0), ZCVector3(0, 3, 0), true);
  EXPECT_TRUE(VectorNear(tri.normal, ZCVector3(0, 0, 1), 1e-6f));

  // Three points on one line span no area. Dividing by a length of zero would spoil the normal, so
  // code that uses it must expect a zero vector.
  ZCTriangle3 flat(ZCVector3(1, 1, 1), ZCVector3(2, 2, 2), ZCVector3(3, 3, 3), true);
  EXPECT_TRUE(VectorEq(flat.normal, ZCVector3(0, 0, 0)));  // a zero cross product stays zero

  ZCVector3 low, high;
  ZCTriangle3(ZCVector3(1, -5, 2), ZCVector3(-1, 4, 0), ZCVector3(3, 0, -2), false).GetBounds(low, high);
  EXPECT_TRUE(VectorEq(low, ZCVector3(-1, -5, -2)));
  EXPECT_TRUE(VectorEq(high, ZCVector3(3, 4, 2)));

  // Moves the corners only; a shift does not turn the plane, so the normal must stay.
  tri -= ZCVector3(1, 1, 1);
  EXPECT_TRUE(VectorEq(tri.A, ZCVector3(-1, -1, -1)));
  EXPECT_TRUE(VectorEq(tri.C, ZCVector3(-1, 2, -1)));
  EXPECT_TRUE(VectorNear(tri.normal, ZCVector3(0, 0, 1), 1e-6f));

  ZCBoxFace3 face(ZCVector3(0, 0, 0), ZCVector3(0, 2, 0), ZCVector3(0, 2, 2), ZCVector3(0, 0, 2), true);
  EXPECT_TRUE(VectorNear(face.normal, ZCVector3(1, 0, 0), 1e-6f));
  ZCTriangle3 first, second;
  // The cut runs from P1 to P3: the first triangle ends at P3, the second starts at P1 and goes on
  // to P2. Both lie in the plane of the face, so its normal holds for them.
  face.Split(first, second);
  EXPECT_TRUE(VectorEq(first.C, face.P3));
  EXPECT_TRUE(VectorEq(second.A, face.P1));
  EXPECT_TRUE(VectorEq(second.B, face.P2));
  EXPECT_TRUE(VectorEq(second.normal, face.normal));
}

struct LargestAxisCase
{
  ZCVector3 v;
  int axis;
};

TEST(BoxTest, LargestAxisTieRules)
{
  // Components are compared with their signs, not by magnitude: in the last row -1 is the largest,
  // which gives x.
  const LargestAxisCase cases[] = {
      {{1, 1, 1}, 2},  // z wins a tie with the maximum
      {{2, 2, 1}, 0},  // x wins a tie with y
      {{1, 2, 2}, 2}, {{2, 1, 2}, 2}, {{1, 2, 1}, 1}, {{3, 1, 2}, 0}, {{-1, -2, -3}, 0},
  };
  for (const LargestAxisCase& c : cases)
    EXPECT_EQ(c.v.GetLargestAxis(), c.axis) << c.v.mX << ", " << c.v.mY << ", " << c.v.mZ;
  EXPECT_EQ(ZCVector3(3, -2, 1).GetMinComponent(), -2.0f);
}

TEST(BoxTest, SelectBySignTakesTheFirstAtZero)
{
  const float a = 1.0f, b = 2.0f;
  // Compares addresses, so the function must return a reference to one of its arguments and not a
  // copy. That is also why a and b are named variables.
  EXPECT_EQ(&ZFSelectBySign(0.0f, a, b), &a);
  EXPECT_EQ(&ZFSelectBySign(-0.5f, a, b), &b);
}

// --- Debug drawing -------------------------------------------------------------------------

struct Line
{
  ZCVector3 a, b;
};

// File-level because the draw handlers are plain functions without a context argument.
std::vector<Line> sLines;
// Each entry holds the two opposite corners passed to the box handler, not a drawn line.
std::vector<Line> sBoxes;

// The colour is dropped, so none of these tests checks it.
void RecordLine(const ZCVector3& a, const ZCVector3& b, const ZCByteColor&)
{
  sLines.push_back({a, b});
}

void RecordBox(const ZCVector3& a, const ZCVector3& b, const ZCByteColor&)
{
  sBoxes.push_back({a, b});
}

class BoxDebugDrawTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    sLines.clear();
    sBoxes.clear();
    ZRSetDebugDrawHandlers(RecordLine, RecordBox);
  }
  // The handlers outlive the fixture, so leaving them in place would let later tests draw into
  // these lists.
  void TearDown() override { ZRSetDebugDrawHandlers(nullptr, nullptr); }

  // The recorded lines, each as an unordered pair, must be exactly the twelve edges of the box
  // with these corners (in the fixed corner order).
  static void ExpectEdgesOf(const ZCVector3 (&inCorners)[8])
  {
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    // A failed assertion returns from this helper only, and the calling test goes on. The count is
    // needed as well as the search: with twelve lines and twelve different edges all found, there
    // is no room for an extra or repeated line.
    ASSERT_EQ(sLines.size(), 12u);
    for (const auto& e : edges)
    {
      const ZCVector3& p = inCorners[e[0]];
      const ZCVector3& q = inCorners[e[1]];
      bool found = std::any_of(sLines.begin(), sLines.end(),
                               [&](const Line& l)
                               {
                                 return (VectorNear(l.a, p, 1e-5f) && VectorNear(l.b, q, 1e-5f)) ||
                                        (VectorNear(l.a, q, 1e-5f) && VectorNear(l.b, p, 1e-5f));
                               });
      EXPECT_TRUE(found) << "edge " << e[0] << "-" << e[1];
    }
  }
};

TEST_F(BoxDebugDrawTest, BoxOutlines)
{
  const ZCByteColor red(255, 0, 0, 255);
  const ZCBox3 box(0, 0, 0, 1, 2, 3);

  box.DebugDraw(red);
  // An axis-aligned box goes to the box handler in one call, as its two extreme corners.
  ASSERT_EQ(sBoxes.size(), 1u);
  EXPECT_TRUE(VectorEq(sBoxes[0].a, box.mMin));
  EXPECT_TRUE(VectorEq(sBoxes[0].b, box.mMax));

  // Corners are scaled, then moved: (1, 2, 3) becomes (2, 2, -3) and then (12, 2, -3). A negative
  // scale is not sorted out, so the second corner may lie below the first.
  box.DebugDrawScaled(ZCVector3(10, 0, 0), ZCVector3(2, 1, -1), red);
  ASSERT_EQ(sBoxes.size(), 2u);
  EXPECT_TRUE(VectorEq(sBoxes[1].a, ZCVector3(10, 0, 0)));
  EXPECT_TRUE(VectorEq(sBoxes[1].b, ZCVector3(12, 2, -3)));

  // This one arrives as single lines, since two corners cannot describe a turned box. The count of
  // twelve also shows that the two calls above recorded no lines.
  box.DebugDrawTransformed(TranslationMatrix(5, 0, 0), red);
  ZCVertexBox3 corners;
  ZCBox3(5, 0, 0, 6, 2, 3).GetVertexBox(corners);
  ExpectEdgesOf(corners.mVerts);
}

TEST_F(BoxDebugDrawTest, SpriteFrameOutlineAddsThePivotAndMirrors)
{
  const ZCBox3 box(0, 1, 0, 1, 2, 1);
  // The order matters: mirroring y before adding 3 would give [1, 2] instead of [-5, -4].
  box.DebugDrawSpriteFrame(gIdentityMatrix, true, 3.0f, 10.0f, ZCByteColor(0, 255, 0, 255));
  // y: [1, 2] + 3 = [4, 5], mirrored to [-5, -4]; z: [0, 1] + 10.
  ZCVertexBox3 corners;
  ZCBox3(0, -5, 10, 1, -4, 11).GetVertexBox(corners);
  ExpectEdgesOf(corners.mVerts);
}

// Stands outside the fixture, so no recorder is installed. It has no expectations and passes if
// both calls return.
TEST(BoxDebugDrawDefaultTest, DrawingWithoutARendererDoesNothing)
{
  ZCBox3 box(0, 0, 0, 1, 1, 1);
  box.DebugDraw(ZCByteColor(1, 2, 3, 4));
  box.DebugDrawTransformed(gIdentityMatrix, ZCByteColor(1, 2, 3, 4));
}
}  // namespace
