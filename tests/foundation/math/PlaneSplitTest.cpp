/*
 * Checks how a plane classifies, mirrors and cuts triangles and polygons. Most tests walk a table
 * of named cases against a plane whose distances can be read straight off the coordinates, and
 * compare a side code (0 on the plane, 1 behind, 2 in front, 3 cut) together with the pieces. The
 * splitting tests pin down corner order, the carried normal and the texture coordinates. The last
 * two leave the tables: one drives the cut into rounding trouble far from the origin, the other
 * checks area, winding and side over generated triangles.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "foundation/math/Plane3.h"
#include "tests/common/GeometryExpect.h"

namespace
{
// The plane z = 0 facing +Z, so a point's signed distance is simply its z coordinate and the
// expected values in the tables can be read from the corners.
const ZCPlane3 kGround(ZCVector3(0, 0, 0), ZCVector3(0, 0, 1));

typedef std::array<ZCVector3, 3> Corners;

Corners CornersOf(const ZCTriangle3& inTriangle)
{
  return {inTriangle.A, inTriangle.B, inTriangle.C};
}

::testing::AssertionResult PiecesMatch(const ZUArray<ZCTriangle3>& inPieces,
                                       const std::vector<Corners>& inExpected, const ZCVector3& inNormal)
{
  // Checked before the loop, because the loop indexes inExpected by the length of inPieces.
  if (inPieces.GetLength() != int(inExpected.size()))
    return ::testing::AssertionFailure() << inPieces.GetLength() << " pieces, expected " << inExpected.size();
  for (int i = 0; i < inPieces.GetLength(); ++i)
  {
    const Corners got = CornersOf(inPieces[i]);
    for (int k = 0; k < 3; ++k)
    {
      const ::testing::AssertionResult same = ZTestVectorNear(got[k], inExpected[i][k], 1e-6f);
      if (!same)
        return ::testing::AssertionFailure() << "piece " << i << " corner " << k << ": " << same.message();
    }
    // Compared exactly: a piece has to carry the source triangle's normal unchanged, not one
    // worked out again from its own corners.
    if (!(inPieces[i].normal == inNormal))
      return ::testing::AssertionFailure() << "piece " << i << " lost the triangle's normal";
  }
  return ::testing::AssertionSuccess();
}
}  // namespace

TEST(PlaneSplitTest, MirrorsPointsAndDirections)
{
  // The plane lies at z = 1, not through the origin, so points and directions mirror differently.
  // The point at z = 3 is 2 above the plane and lands 2 below it, at -1; the direction ignores the
  // plane's position and only flips z to -3.
  const ZCPlane3 plane(ZCVector3(0, 0, 1), ZCVector3(0, 0, 1));
  ZCVector3 out;
  EXPECT_TRUE(ZTestVectorNear(plane.MirrorPoint(ZCVector3(1, 2, 3), out), ZCVector3(1, 2, -1), 0));
  EXPECT_TRUE(ZTestVectorNear(plane.MirrorDirection(ZCVector3(1, 2, 3), out), ZCVector3(1, 2, -3), 0));
  EXPECT_FLOAT_EQ(plane.GetDistance(ZCVector3(5, 5, -2)), -3.0f);
}

TEST(PlaneSplitTest, SignHelpers)
{
  // Sign codes number the sides the other way round from the classification codes below: positive
  // is 1 here, while a triangle in front is 2.
  EXPECT_EQ(ZFGetSignCode(0.5f), 1);
  EXPECT_EQ(ZFGetSignCode(-0.5f), 2);
  EXPECT_EQ(ZFGetSignCode(0.0f), 0);
  EXPECT_EQ(ZFGetSignCode(-0.0f), 0);
  // Spanning needs both a positive and a negative distance. A zero counts for neither side, so (0,
  // 1, 2) and (-1, 0, 0) do not span.
  EXPECT_TRUE(ZFIsSpanning(ZCVector3(0, 1, -1)));
  EXPECT_FALSE(ZFIsSpanning(ZCVector3(0, 1, 2)));
  EXPECT_FALSE(ZFIsSpanning(ZCVector3(-1, 0, 0)));

  float value = 1.00005f;
  // 1.00005 is within 0.0001 of the target and becomes exactly 1, which is why the check uses
  // plain equality. 1.001 is ten tolerances away and must stay as it was.
  ZFSnapToValue(value, 1.0f, 0.0001f);
  EXPECT_EQ(value, 1.0f);
  value = 1.001f;
  ZFSnapToValue(value, 1.0f, 0.0001f);
  EXPECT_EQ(value, 1.001f);
}

TEST(PlaneSplitTest, ClassifiesTrianglesWithSnappedDistances)
{
  struct Case
  {
    const char* name;
    Corners corners;
    int code;
    ZCVector3 distances;
  };
  // Distances up to 0.0001 from the plane are snapped to zero before the sides are judged. A
  // corner at 0.00009 therefore leaves the first triangle in front (2) rather than cut, and the
  // triangle with corners at 0.0001 and -0.0001 counts as lying in the plane (0).
  const Case cases[] = {
      {"near corner counts as on the plane", {{{0, 0, 0.00009f}, {1, 0, 1}, {0, 1, 1}}}, 2, {0, 1, 1}},
      {"spanning", {{{0, 0, -1}, {1, 0, 1}, {0, 1, 1}}}, 3, {-1, 1, 1}},
      {"spanning through a corner", {{{0, 0, 0}, {1, 0, 1}, {1, 0, -1}}}, 3, {0, 1, -1}},
      {"behind, touching", {{{0, 0, 0}, {1, 0, -1}, {0, 1, -2}}}, 1, {0, -1, -2}},
      {"in front", {{{0, 0, 3}, {1, 0, 1}, {0, 1, 2}}}, 2, {3, 1, 2}},
      {"in the plane", {{{0, 0, 0}, {1, 0, 0.0001f}, {0, 1, -0.0001f}}}, 0, {0, 0, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZCVector3 distances;
    EXPECT_EQ(kGround.ClassifyTriangle(c.corners.data(), distances), c.code);
    // Zero tolerance: the returned distances must hold the snapped values, so 0.00009 has to come
    // back as exactly 0.
    EXPECT_TRUE(ZTestVectorNear(distances, c.distances, 0));
  }
}

TEST(PlaneSplitTest, ClassifiesPolygons)
{
  struct Case
  {
    const char* name;
    std::vector<float> heights;
    int code;
  };
  // Points near the plane vote for neither side, so {0, 0.00005, -2} is purely behind. An empty
  // polygon has no votes at all and gets the same code as one lying in the plane. The two mixed
  // cases make sure the answer does not depend on which side is met first.
  const Case cases[] = {
      {"near points are ignored", {0, 0.00005f, -2}, 1},
      {"empty", {}, 0},
      {"all on the plane", {0, 0.00009f, -0.00009f}, 0},
      {"front only", {1, 0, 2}, 2},
      {"front then back", {1, 0, -1}, 3},
      {"back then front", {-1, -3, 0.5f}, 3},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZUArray<ZCVector3> points;
    // Only z affects the distance to kGround; x and y just keep the points apart.
    for (size_t i = 0; i < c.heights.size(); ++i)
      points.Append(ZCVector3(float(i), 1.0f, c.heights[i]));
    EXPECT_EQ(kGround.ClassifyPolygon(points), c.code);
  }
}

TEST(PlaneSplitTest, SplitsTrianglesIntoPiecesOnEachSide)
{
  // c0, c1, c2 named per case; P and Q are the crossing points.
  struct Case
  {
    const char* name;
    Corners corners;
    // Flipping this normal swaps the two sides without moving a corner, so the second case expects
    // the first one's lists exchanged.
    ZCVector3 planeNormal;
    int code;
    std::vector<Corners> front;
    std::vector<Corners> back;
  };
  // Heights are -1 and 1 at the ends of each crossed edge, so every cut falls at the midpoint:
  // between a and b it is (0.5, 0, 0).
  const ZCVector3 a(0, 0, -1), b(1, 0, 1), c(0, 1, 1);  // lone corner c0 behind
  const ZCVector3 p(0.5f, 0, 0), q(0, 0.5f, 0);         // on edges 0-1 and 2-0
  const ZCVector3 d(0, 0, 1), e(1, 0, -1), f(0, 1, 1);  // lone corner c1 behind
  const ZCVector3 de(0.5f, 0, 0), ef(0.5f, 0.5f, 0);
  const ZCVector3 g(0, 0, 1), h(1, 0, 1), k(0, 1, -1);  // lone corner c2 behind
  const ZCVector3 hk(0.5f, 0.5f, 0), kg(0, 0.5f, 0);
  const ZCVector3 o(0, 0, 0), x(1, 0, 0);  // corner on the plane
  // A lone corner leaves one triangle on its side and a four-cornered rest on the other, which is
  // divided in two. For c0 the rest is c, q, p, b, split along c-p into (c, q, p) and (c, p, b).
  // With a corner on the plane only the opposite edge is cut, giving one piece per side. An uncut
  // triangle is passed on whole, and one lying in the plane goes to neither list.
  const Case cases[] = {
      {"lone corner c0", {{a, b, c}}, {0, 0, 1}, 3, {{{c, q, p}}, {{c, p, b}}}, {{{q, a, p}}}},
      {"lone corner c0 in front", {{a, b, c}}, {0, 0, -1}, 3, {{{q, a, p}}}, {{{c, q, p}}, {{c, p, b}}}},
      {"lone corner c1", {{d, e, f}}, {0, 0, 1}, 3, {{{d, de, ef}}, {{d, ef, f}}}, {{{de, e, ef}}}},
      {"lone corner c2", {{g, h, k}}, {0, 0, 1}, 3, {{{h, hk, kg}}, {{h, kg, g}}}, {{{hk, k, kg}}}},
      {"corner on the plane",
       {{o, {1, 0, 1}, {1, 0, -1}}},
       {0, 0, 1},
       3,
       {{{o, {1, 0, 1}, x}}},
       {{{o, x, {1, 0, -1}}}}},
      {"corner on the plane, far side first",
       {{o, {1, 0, -1}, {1, 0, 1}}},
       {0, 0, 1},
       3,
       {{{o, x, {1, 0, 1}}}},
       {{{o, {1, 0, -1}, x}}}},
      {"whole in front",
       {{{0, 0, 0.00009f}, {1, 0, 1}, {0, 1, 1}}},
       {0, 0, 1},
       2,
       {{{{0, 0, 0.00009f}, {1, 0, 1}, {0, 1, 1}}}},
       {}},
      {"whole behind", {{a, e, k}}, {0, 0, 1}, 1, {}, {{{a, e, k}}}},
      {"in the plane", {{o, x, {0, 1, 0}}}, {0, 0, 1}, 0, {}, {}},
  };
  for (const Case& cs : cases)
  {
    SCOPED_TRACE(cs.name);
    const ZCPlane3 plane(ZCVector3(0, 0, 0), cs.planeNormal);
    // The normal is deliberately unrelated to the corners and not of unit length, so a split that
    // recomputed or normalised it would be noticed by PiecesMatch.
    const ZCTriangle3 triangle(cs.corners[0], cs.corners[1], cs.corners[2], ZCVector3(0.25f, 0.5f, 0.75f));
    ZUArray<ZCTriangle3> front, back;
    EXPECT_EQ(plane.SplitTriangle(triangle, front, back), cs.code);
    EXPECT_TRUE(PiecesMatch(front, cs.front, triangle.normal));
    EXPECT_TRUE(PiecesMatch(back, cs.back, triangle.normal));
  }
}

// Callers can gather the pieces of many triangles in the same lists, so existing entries must
// survive in front of the new ones. With one marker in each, the cut adds two pieces in front and
// one behind, giving lengths 3 and 2.
TEST(PlaneSplitTest, SplitAppendsWithoutClearing)
{
  const ZCTriangle3 marker(ZCVector3(9, 9, 9), ZCVector3(9, 9, 9), ZCVector3(9, 9, 9), ZCVector3(0, 0, 1));
  ZUArray<ZCTriangle3> front, back;
  front.Append(marker);
  back.Append(marker);
  const ZCTriangle3 triangle(ZCVector3(0, 0, -1), ZCVector3(1, 0, 1), ZCVector3(0, 1, 1), true);
  EXPECT_EQ(kGround.SplitTriangle(triangle, front, back), 3);
  ASSERT_EQ(front.GetLength(), 3);
  ASSERT_EQ(back.GetLength(), 2);
  EXPECT_TRUE(front[0].A == marker.A);
  EXPECT_TRUE(back[0].A == marker.A);
}

TEST(PlaneSplitTest, TexturedSplitCarriesTextureCoordinates)
{
  const ZCTexturedTriangle3 triangle(
      ZCTriangle3(ZCVector3(0, 0, -1), ZCVector3(1, 0, 1), ZCVector3(0, 1, 1), true), ZCVector2(0, 0),
      ZCVector2(1, 0), ZCVector2(0, 1));
  ZUArray<ZCTexturedTriangle3> front, back;
  ASSERT_EQ(kGround.SplitTexturedTriangle(triangle, front, back), 3);
  ASSERT_EQ(back.GetLength(), 1);
  ASSERT_EQ(front.GetLength(), 2);
  // Back (Q, c0, P); front (c2, Q, P) and (c2, P, c1).
  const ZCVector2 wq(0, 0.5f), wp(0.5f, 0);
  const ZCVector2 expected[3][3] = {{wq, {0, 0}, wp}, {{0, 1}, wq, wp}, {{0, 1}, wp, {1, 0}}};
  const ZCTexturedTriangle3* pieces[3] = {&back[0], &front[0], &front[1]};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_TRUE(ZTestVector2Near(pieces[i]->texCoords[k], expected[i][k], 1e-6f))
          << "piece " << i << " corner " << k;

  // One corner on the plane: the cut point's coordinate runs from w1 to w2.
  const ZCTexturedTriangle3 onPlane(
      ZCTriangle3(ZCVector3(0, 0, 0), ZCVector3(1, 0, 1), ZCVector3(1, 0, -3), true), ZCVector2(0, 0),
      ZCVector2(1, 0), ZCVector2(1, 1));
  // Needed because splitting appends; the earlier pieces would otherwise be counted again.
  front.Clear();
  back.Clear();
  ASSERT_EQ(kGround.SplitTexturedTriangle(onPlane, front, back), 3);
  ASSERT_EQ(front.GetLength(), 1);
  ASSERT_EQ(back.GetLength(), 1);
  EXPECT_TRUE(ZTestVector2Near(front[0].texCoords[2], ZCVector2(1, 0.25f), 1e-6f));
  EXPECT_TRUE(ZTestVector2Near(back[0].texCoords[1], ZCVector2(1, 0.25f), 1e-6f));
  EXPECT_TRUE(ZTestVector2Near(back[0].texCoords[2], ZCVector2(1, 1), 0));
}

TEST(PlaneSplitTest, RoundingThatRejectsACutKeepsTheTriangleWhole)
{
  // Far from the origin the plane-line parameter is formed from large dot products and lands
  // past the end of the edge, so the crossing that the distances promise is not found.
  const ZCPlane3 plane(ZCVector3(1e7f, 0, 0), ZCVector3(0.6f, 0, 0.8f));
  const ZCTriangle3 triangle(ZCVector3(1e7f, 0, -1), ZCVector3(1e7f, 0, 0.001f), ZCVector3(1e7f, 1, 0.001f),
                             ZCVector3(0, 0, 1));
  ZCVector3 distances;
  const ZCVector3 corners[3] = {triangle.A, triangle.B, triangle.C};
  // Establishes the premise: the distances are about -0.8, 0.0008 and 0.0008, all beyond the
  // snapping tolerance, so the triangle does classify as cut. The different code from
  // SplitTriangle below then comes from the failed cut alone.
  ASSERT_EQ(plane.ClassifyTriangle(corners, distances), 3);

  ZUArray<ZCTriangle3> front, back;
  EXPECT_EQ(plane.SplitTriangle(triangle, front, back), 1);  // the side of c0
  EXPECT_EQ(front.GetLength(), 0);
  EXPECT_TRUE(PiecesMatch(back, {CornersOf(triangle)}, triangle.normal));
}

TEST(PlaneSplitTest, PiecesKeepWindingAreaAndSide)
{
  // A fixed pseudo-random set of triangles against tilted planes: whatever the case, the
  // pieces must cover the triangle exactly, keep its winding and lie on their own side.
  uint32 state = 12345;
  auto next = [&state]()
  {
    // Unsigned arithmetic wraps, which keeps the sequence well defined. The top 24 bits fit a
    // float exactly, and dividing by 2^24 gives [0, 1), which is stretched to [-2, 2).
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / float(1 << 24) * 4.0f - 2.0f;
  };
  // Half the length of the cross product of two edges, which does not depend on winding.
  auto area = [](const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC)
  { return ((inB - inA) ^ (inC - inA)).GetLength() * 0.5f; };
  int splits = 0;
  for (int n = 0; n < 300; ++n)
  {
    ZCTriangle3 triangle(ZCVector3(next(), next(), next()), ZCVector3(next(), next(), next()),
                         ZCVector3(next(), next(), next()), true);
    ZCVector3 normal(next(), next(), next());
    normal.Normalize();
    // Scaled to within half a unit of the origin on each axis, so that the plane passes near the
    // middle of the triangles and cuts many of them.
    const ZCPlane3 plane(ZCVector3(next() * 0.25f, next() * 0.25f, next() * 0.25f), normal);
    ZUArray<ZCTriangle3> front, back;
    if (plane.SplitTriangle(triangle, front, back) != 3)
      continue;
    ++splits;
    float total = 0.0f;
    const ZCVector3 winding = (triangle.B - triangle.A) ^ (triangle.C - triangle.A);
    for (int side = 0; side < 2; ++side)
    {
      const ZUArray<ZCTriangle3>& pieces = side == 0 ? front : back;
      for (const ZCTriangle3& piece : pieces)
      {
        total += area(piece.A, piece.B, piece.C);
        // Two cross products pointing the same way have a non-negative dot product. The small
        // allowance is for slivers, whose cross product is close to zero and may round to either
        // sign.
        EXPECT_GE(((piece.B - piece.A) ^ (piece.C - piece.A)).Dot(winding), -1e-4f) << "case " << n;
        for (const ZCVector3* corner : {&piece.A, &piece.B, &piece.C})
        {
          const float distance = plane.GetDistance(*corner);
          // Cut points lie on the plane and belong to pieces on both sides, so each side accepts a
          // small distance of the wrong sign.
          EXPECT_TRUE(side == 0 ? distance >= -1e-4f : distance <= 1e-4f)
              << "case " << n << " distance " << distance;
        }
      }
    }
    // Gaps would make the sum too small and overlaps too large.
    EXPECT_NEAR(total, area(triangle.A, triangle.B, triangle.C), 1e-4f) << "case " << n;
  }
  // Guards against an empty pass: if the generator or the classification changed so that few
  // triangles were cut, the checks in the loop would hardly run.
  EXPECT_GT(splits, 50);
}
