/*
 * Tests moving boxes against intervals, other boxes, oriented boxes, triangles and four-cornered
 * faces. A sweep finds, per axis, when the shapes start and stop overlapping; a hit needs one
 * moment within the move at which no axis separates them. The result is t, the fraction of the
 * move at first contact, and a normal taken from the axis that was entered last. Each table gives
 * hand-computed times, and misses are checked for the flag alone except in the interval test,
 * where the times are checked on misses too.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/math/Geometry.h"
#include "tests/common/GeometryTestHelpers.h"

namespace
{
// Speed belongs to the first interval, and the second stands still.
struct IntervalCase
{
  const char* name;
  float min1, max1, min2, max2, speed;
  bool hit;
  float enter, exit;  // expected, starting from the caller's 0.25 and 0.75
};

TEST(SweptBoxTest, SweepIntervals)
{
  // In the first row the gap closes at (3 - 1) / 4 = 0.5 and the intervals part at (4 - 0) / 4 =
  // 1. The too slow row still writes its times, 2 and 4, and misses because contact comes after 1.
  // Moving apart or standing still while separated gives -1 for both. Intervals that already
  // overlap or touch keep the caller's enter time, and exit may be raised above the caller's 0.75.
  const IntervalCase cases[] = {
      {"approaches from below", 0, 1, 3, 4, 4, true, 0.5f, 1.0f},
      {"approaches from above", 3, 4, 0, 1, -4, true, 0.5f, 1.0f},
      {"too slow to arrive", 0, 1, 3, 4, 1, false, 2.0f, 4.0f},
      {"moves apart", 0, 1, 3, 4, -1, false, -1.0f, -1.0f},
      {"separated and still", 0, 1, 3, 4, 0, false, -1.0f, -1.0f},
      {"touching and still: the caller's times stay", 0, 1, 1, 2, 0, true, 0.25f, 0.75f},
      {"overlapping, moving up: only the exit is decided", 0, 2, 1, 3, 2, true, 0.25f, 1.5f},
      {"overlapping, moving down", 1, 3, 0, 2, -2, true, 0.25f, 1.5f},
      {"touching, moving into it", 0, 1, 1, 2, 1, true, 0.25f, 2.0f},
  };
  for (const IntervalCase& c : cases)
  {
    // Neither preset is 0, 1 or -1, so the rows can tell a time kept from the caller from one the
    // function wrote.
    float enter = 0.25f, exit = 0.75f;
    EXPECT_EQ(ZFSweepIntervals(c.min1, c.max1, c.min2, c.max2, c.speed, enter, exit), c.hit) << c.name;
    EXPECT_FLOAT_EQ(enter, c.enter) << c.name;
    EXPECT_FLOAT_EQ(exit, c.exit) << c.name;
  }
}

struct SweptBoxCase
{
  const char* name;
  ZCVector3 move;
  ZCBox3 other;
  ZCVector3 otherMove;
  bool hit;
  float t;
  ZCVector3 normal;
};

// The first two rows have the same relative motion but opposite normals: -x when this box moves
// towards +x, and +x when it stands still and the other box comes to it. Callers cannot assume
// that the normal depends on relative motion alone.
TEST(SweptBoxTest, MovingBoxAgainstMovingBox)
{
  const ZCBox3 a(0, 0, 0, 1, 1, 1);
  const ZCVector3 still(0, 0, 0);
  const ZCBox3 ahead(3, 0, 0, 4, 1, 1);
  // On ties x beats y, and z beats both. In the row where x is left early, x overlaps from 0.25 to
  // 0.75 while y is entered only at (5 - 1) / 4 = 1, so there is no common moment.
  const SweptBoxCase cases[] = {
      {"this box moves +x", {4, 0, 0}, ahead, still, true, 0.5f, {-1, 0, 0}},
      {"the other box makes the same approach", still, ahead, {-4, 0, 0}, true, 0.5f, {1, 0, 0}},
      {"both move towards each other", {2, 0, 0}, ahead, {-2, 0, 0}, true, 0.5f, {-1, 0, 0}},
      {"too short", {1, 0, 0}, ahead, still, false, 0, {}},
      {"passes beside", {4, 0, 0}, ZCBox3(3, 1.5f, 0, 4, 2, 1), still, false, 0, {}},
      {"x and y enter together: x wins", {4, 4, 2}, ZCBox3(3, 3, 0, 4, 4, 1), still, true, 0.5f, {-1, 0, 0}},
      {"all three enter together: z wins",
       {4, 4, 4},
       ZCBox3(3, 3, 3, 4, 4, 4),
       still,
       true,
       0.5f,
       {0, 0, -1}},
      {"x is left before y is entered", {4, 4, 0}, ZCBox3(2, 5, 0, 3, 6, 1), still, false, 0, {}},
      {"y enters last", {1, 4, 0}, ZCBox3(1.25f, 3, 0, 2, 4, 1), still, true, 0.5f, {0, -1, 0}},
  };
  for (const SweptBoxCase& c : cases)
  {
    float t = 9.0f;
    ZCVector3 w(9, 9, 9), normal(9, 9, 9);
    ASSERT_EQ(a.PerformSweptBoxCheck(c.move, c.other, c.otherMove, t, w, normal), c.hit) << c.name;
    if (!c.hit)
      continue;
    EXPECT_FLOAT_EQ(t, c.t) << c.name;
    EXPECT_TRUE(VectorEq(normal, c.normal)) << c.name;
    EXPECT_TRUE(VectorEq(w, ZCVector3(9, 9, 9))) << c.name << ": W is only written on overlap";
  }

  // Boxes touching at the start: t 0 and three zero vectors.
  float t = 9.0f;
  ZCVector3 w(9, 9, 9), normal(9, 9, 9);
  // Touching at the start is treated as an overlap, and this is the case in which W is written.
  ASSERT_TRUE(a.PerformSweptBoxCheck(ZCVector3(1, 0, 0), ZCBox3(1, 0, 0, 2, 1, 1), still, t, w, normal));
  EXPECT_EQ(t, 0.0f);
  EXPECT_TRUE(VectorEq(w, still));
  EXPECT_TRUE(VectorEq(normal, still));
}

struct OrientedCase
{
  const char* name;
  ZCBox3 other;
  ZCMatrix otherToWorld;
  ZCVector3 move;
  bool hit;
  float t;
  ZCVector3 normal;
};

// Only this box moves; the other is placed by its matrix and stands still. For the turned cube the
// nearest edge is at 5 - 1.414 = 3.586, so the gap from x = 1 is 2.586: a move of 4 hits at about
// 0.646 and a move of 2 falls short.
TEST(SweptBoxTest, MovingBoxAgainstOrientedBox)
{
  const ZCBox3 a(0, 0, 0, 1, 1, 1);
  const float h = std::sqrt(0.5f);
  // A cube of half size 1 turned an eighth about z, centred at (5, 0.5, 0.5): its nearest
  // edge is at x = 5 - sqrt 2.
  const ZCMatrix turned = MatrixFromRows({h, -h, 0, 5, h, h, 0, 0.5f, 0, 0, 1, 0.5f});
  const ZCBox3 cube(-1, -1, -1, 1, 1, 1);
  // A zero column leaves the other box without a direction on that axis, so the axis cannot be
  // used to separate the shapes or to supply a normal. The last two rows flatten the box to the
  // plane x = 0.75, inside this box, and still expect a unit normal.
  const OrientedCase cases[] = {
      {"unturned box ahead", ZCBox3(3, 0, 0, 4, 1, 1), gIdentityMatrix, {4, 0, 0}, true, 0.5f, {-1, 0, 0}},
      {"moved by its matrix",
       ZCBox3(0, 0, 0, 1, 1, 1),
       TranslationMatrix(0, 0, -3),
       {0, 0, -4},
       true,
       0.5f,
       {0, 0, 1}},
      {"turned box: the world x axis decides",
       cube,
       turned,
       {4, 0, 0},
       true,
       (5.0f - std::sqrt(2.0f) - 1.0f) / 4.0f,
       {-1, 0, 0}},
      {"turned box passed beside", cube, turned, {0, 4, 0}, false, 0, {}},
      {"too short", cube, turned, {2, 0, 0}, false, 0, {}},
      {"overlapping at the start: t 0, normal from the other box towards this one",
       ZCBox3(0.5f, 0, 0, 1.5f, 1, 1),
       gIdentityMatrix,
       {1, 0, 0},
       true,
       0.0f,
       {-1, 0, 0}},
      {"flattened box (zero column) overlapping at the start",
       ZCBox3(-1, -1, -1, 1, 1, 1),
       MatrixFromRows({0, 0, 0, 0.75f, 0, 1, 0, 0.5f, 0, 0, 1, 0.5f}),
       {1, 0, 0},
       true,
       0.0f,
       {-1, 0, 0}},
      {"flattened box overlapping, nothing moving: the first usable axis",
       ZCBox3(-1, -1, -1, 1, 1, 1),
       MatrixFromRows({0, 0, 0, 0.75f, 0, 1, 0, 0.5f, 0, 0, 1, 0.5f}),
       {0, 0, 0},
       true,
       0.0f,
       {0, 1, 0}},
  };
  for (const OrientedCase& c : cases)
  {
    float t = 9.0f;
    ZCVector3 normal(9, 9, 9);
    ASSERT_EQ(a.PerformSweptOrientedBoxCheck(c.other, c.otherToWorld, c.move, t, normal), c.hit) << c.name;
    if (!c.hit)
      continue;
    // The tolerance allows for the rounding of the square roots in the turned matrix.
    EXPECT_NEAR(t, c.t, 1e-5f) << c.name;
    EXPECT_TRUE(VectorNear(normal, c.normal, 1e-5f)) << c.name;
  }
}

struct TriangleSweepCase
{
  const char* name;
  ZCVector3 a, b, c;
  ZCVector3 move;
  bool hit;
  float t;
  ZCVector3 normal;
};

// The order of the corners decides which side faces the box: the first two rows have the same
// corners with b and c swapped. On the front side the expected normal is the triangle's own, and
// on the back side it is the entering world axis, even when the triangle is tilted.
TEST(SweptBoxTest, MovingBoxAgainstTriangle)
{
  const ZCBox3 box(0, 0, 0, 1, 1, 1);
  // The long edge row needs the axes built from edges. The triangle's bounds reach y and z of 1.5
  // and its plane is crossed, so those tests alone would report a hit, but its long edge lies on y
  // + z = -2.5 while the box stays at y + z >= 0.
  const TriangleSweepCase cases[] = {
      {"front side, head on", {3, -1, -1}, {3, -1, 3}, {3, 3, -1}, {4, 0, 0}, true, 0.5f, {-1, 0, 0}},
      {"back side: the normal is the entering axis",
       {3, -1, -1},
       {3, 3, -1},
       {3, -1, 3},
       {4, 0, 0},
       true,
       0.5f,
       {1, 0, 0}},
      {"back side of a tilted triangle met at its corner: the entering world axis",
       {3, 0.5f, 0.5f},
       {4, 3, 0.5f},
       {4, 0.5f, 3},
       {4, 0, 0},
       true,
       0.5f,
       {1, 0, 0}},
      {"too short", {3, -1, -1}, {3, -1, 3}, {3, 3, -1}, {1, 0, 0}, false, 0, {}},
      {"passes beside", {3, 2, 2}, {3, 2, 5}, {3, 5, 2}, {4, 0, 0}, false, 0, {}},
      {"beyond the long edge: an edge axis separates",
       {3, -4, -4},
       {3, -4, 1.5f},
       {3, 1.5f, -4},
       {4, 0, 0},
       false,
       0,
       {}},
      {"oblique approach onto the front side",
       {-1, 3, -1},
       {3, 3, -1},
       {-1, 3, 3},
       {0.5f, 4, 0.5f},
       true,
       0.5f,
       {0, -1, 0}},
  };
  for (const TriangleSweepCase& c : cases)
  {
    ZCTriangle3 tri(c.a, c.b, c.c, true);
    float t = 9.0f;
    ZCVector3 normal(9, 9, 9);
    ASSERT_EQ(box.PerformSweptTriangleCheck(tri, c.move, t, normal), c.hit) << c.name;
    if (!c.hit)
      continue;
    EXPECT_NEAR(t, c.t, 1e-6f) << c.name;
    EXPECT_TRUE(VectorNear(normal, c.normal, 1e-6f)) << c.name;
  }

  // A degenerate triangle (zero normal, zero edge axes) still sweeps on the world axes.
  ZCTriangle3 point(ZCVector3(3, 0.5f, 0.5f), ZCVector3(3, 0.5f, 0.5f), ZCVector3(3, 0.5f, 0.5f), true);
  float t = 9.0f;
  ZCVector3 normal(9, 9, 9);
  ASSERT_TRUE(box.PerformSweptTriangleCheck(point, ZCVector3(4, 0, 0), t, normal));
  EXPECT_FLOAT_EQ(t, 0.5f);
  // The direction is left open here and only finiteness is required, since making a zero-length
  // normal unit length would give NaN.
  EXPECT_TRUE(std::isfinite(normal.mX) && std::isfinite(normal.mY) && std::isfinite(normal.mZ));
}

TEST(SweptBoxTest, MovingBoxAgainstFace)
{
  // Square in the plane x = 3 facing -x; it splits along P1-P3 into (P0, P1, P3), covering
  // y + z <= 0, and (P1, P2, P3), covering y + z >= 0.
  ZCBoxFace3 face(ZCVector3(3, -2, -2), ZCVector3(3, -2, 2), ZCVector3(3, 2, 2), ZCVector3(3, 2, -2), true);
  // The first box has y + z from -3 to -1 and can meet only the first triangle; the second has 1
  // to 3 and can meet only the second, so a sweep that stopped after one triangle would fail. The
  // third starts at y = 2.5, past the edge at 2.
  struct
  {
    const char* name;
    ZCBox3 box;
    bool hit;
  } cases[] = {
      {"through the first triangle", ZCBox3(0, -1.5f, -1.5f, 1, -0.5f, -0.5f), true},
      {"through the second triangle only", ZCBox3(0, 0.5f, 0.5f, 1, 1.5f, 1.5f), true},
      {"beside the face", ZCBox3(0, 2.5f, 0, 1, 3.5f, 1), false},
  };
  for (const auto& c : cases)
  {
    float t = 9.0f;
    ZCVector3 normal(9, 9, 9);
    ASSERT_EQ(c.box.PerformSweptFaceCheck(face, ZCVector3(4, 0, 0), t, normal), c.hit) << c.name;
    if (!c.hit)
      continue;
    // Both hitting boxes have their front at x = 1 and move by 4 towards x = 3, so (3 - 1) / 4 =
    // 0.5 holds for either triangle.
    EXPECT_FLOAT_EQ(t, 0.5f) << c.name;
    EXPECT_TRUE(VectorNear(normal, ZCVector3(-1, 0, 0), 1e-6f)) << c.name;
  }
}
}  // namespace
