#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "foundation/math/Geometry.h"
#include "tests/common/GeometryTestHelpers.h"

namespace
{
const ZCBox3 kSweptBox(0, 0, 0, 2, 2, 2);
const float kThird = 1.0f / std::sqrt(3.0f);

// Time at which a sphere of radius 1 from (-2, -2, -2) moving (3, 3, 3) is at distance
// sqrt(1 + 0.0001) from the corner at the origin.
float CornerTime()
{
  return (2.0f - std::sqrt(1.0001f / 3.0f)) / 3.0f;
}

// A centre at distance sqrt(1.00005) from the x edge through the origin: outside a unit
// sphere's reach of the box, inside the widened reach of the edge test.
const float kNearEdge = std::sqrt(1.00005f / 2.0f);

struct SweptSphereCase
{
  const char* name;
  ZCBox3 box;
  ZCVector3 center;
  float radius;
  ZCVector3 move;
  float slack;
  float limit;
  bool hit;
  float t;
  ZCVector3 normal;
  float tolerance;  // of t and of the normal
};

const SweptSphereCase kCases[] = {
    {"flat box", ZCBox3(0, 0, 0, 2, 2, 0), {-3, 1, 0}, 1, {4, 0, 0}, 0, 1, false, 0, {}, 0},
    {"straight at a face centre",
     kSweptBox,
     {-3, 1, 1},
     1,
     {4, 0, 0},
     0,
     1,
     true,
     std::max(0.5f - 0.0003f, 0.0f),
     {-1, 0, 0},
     1e-6f},
    {"straight at the top face",
     kSweptBox,
     {1, 1, 5},
     1,
     {0, 0, -4},
     0,
     1,
     true,
     0.5f - 0.0003f,
     {0, 0, 1},
     1e-6f},
    {"touching the face at the start", kSweptBox, {-1, 1, 1}, 1, {4, 0, 0}, 0, 1, true, 0.0f, {-1, 0, 0}, 0},
    {"a later hit beyond the limit", kSweptBox, {-3, 1, 1}, 1, {4, 0, 0}, 0, 0.4f, false, 0, {}, 0},
    {"already overlapping: t 0, least-penetration normal towards the sphere",
     kSweptBox,
     {2.2f, 1, 1},
     0.5f,
     {1, 0, 0},
     0,
     1,
     true,
     0.0f,
     {1, 0, 0},
     0},
    {"already overlapping while moving in",
     kSweptBox,
     {1, -0.3f, 1},
     0.5f,
     {0, 1, 0},
     0,
     1,
     true,
     0.0f,
     {0, -1, 0},
     0},
    {"moving away", kSweptBox, {-3, 1, 1}, 1, {-4, 0, 0}, 0, 1, false, 0, {}, 0},
    {"passing beside, out of the broad phase", kSweptBox, {-3, 5, 1}, 1, {6, 0, 0}, 0, 1, false, 0, {}, 0},
    {"within the widened reach of an edge, moving away",
     kSweptBox,
     {1, -kNearEdge, -kNearEdge},
     1,
     {0, -0.5f, 0},
     0,
     1,
     false,
     0,
     {},
     0},
    {"corner passed diagonally",
     kSweptBox,
     {-2, -2, -2},
     1,
     {3, 3, 3},
     0,
     1,
     true,
     CornerTime() - 0.0001f,
     {-kThird, -kThird, -kThird},
     2e-5f},
    {"edge within reach at the start",
     kSweptBox,
     {1, -kNearEdge, -kNearEdge},
     1,
     {0, 0.5f, 0},
     0,
     1,
     true,
     0.0f,
     {0, -std::sqrt(0.5f), -std::sqrt(0.5f)},
     1e-5f},
};

TEST(SweptSphereTest, SphereAgainstBox)
{
  for (const SweptSphereCase& c : kCases)
  {
    float t = 9.0f;
    ZCVector3 normal(9, 9, 9);
    ASSERT_EQ(c.box.PerformSweptSphereCheck(c.center, c.radius, c.move, c.slack, t, normal, c.limit), c.hit)
        << c.name;
    if (!c.hit)
      continue;
    EXPECT_NEAR(t, c.t, c.tolerance) << c.name;
    EXPECT_TRUE(VectorNear(normal, c.normal, c.tolerance)) << c.name;
  }
}

TEST(SweptSphereTest, FaceSlackDecidesBetweenFaceAndEdge)
{
  // Passing 0.05 beyond the face's y extent: without slack the sphere meets the edge at
  // (0, 2, 1), later and with a tilted normal; a slack of 0.1 keeps it on the face.
  const ZCVector3 center(-3, 2.05f, 1), move(4, 0, 0);
  float t = 9.0f;
  ZCVector3 normal;
  ASSERT_TRUE(kSweptBox.PerformSweptSphereCheck(center, 1.0f, move, 0.1f, t, normal, 1.0f));
  EXPECT_NEAR(t, 0.5f - 0.0003f, 1e-6f);
  EXPECT_TRUE(VectorEq(normal, ZCVector3(-1, 0, 0)));

  ASSERT_TRUE(kSweptBox.PerformSweptSphereCheck(center, 1.0f, move, 0.0f, t, normal, 1.0f));
  // The centre reaches distance sqrt(1.0001) from the edge line.
  float dx = std::sqrt(1.0001f - 0.05f * 0.05f);
  float edgeTime = (3.0f - dx) / 4.0f;
  EXPECT_NEAR(t, edgeTime - 0.0001f, 1e-5f);
  ZCVector3 toCenter(-3 + 4 * t, 0.05f, 0);
  float length = std::sqrt(toCenter.mX * toCenter.mX + toCenter.mY * toCenter.mY);
  EXPECT_TRUE(VectorNear(normal, ZCVector3(toCenter.mX / length, toCenter.mY / length, 0), 1e-5f));
}

TEST(SweptSphereTest, ALaterFaceMustComeClearlyEarlier)
{
  // A small sphere heading for the edge between the -x and -y faces; a slack of 0.1 lets both
  // faces take it. The x face (time 0.5) is found first; the y face replaces it only when it
  // comes in more than 0.0002 earlier.
  struct
  {
    float startY;
    float t;
    ZCVector3 normal;
  } cases[] = {
      {-1.05f, 0.5f - 0.0003f, {-1, 0, 0}},    // equal times
      {-1.0498f, 0.5f - 0.0003f, {-1, 0, 0}},  // y earlier by 0.0001
      {-1.0f, 0.475f - 0.0003f, {0, -1, 0}},   // y earlier by 0.025
  };
  for (const auto& c : cases)
  {
    float t = 9.0f;
    ZCVector3 normal;
    ASSERT_TRUE(kSweptBox.PerformSweptSphereCheck(ZCVector3(-1.05f, c.startY, 1), 0.05f, ZCVector3(2, 2, 0), 0.1f,
                                             t, normal, 1.0f))
        << c.startY;
    EXPECT_NEAR(t, c.t, 1e-6f) << c.startY;
    EXPECT_TRUE(VectorEq(normal, c.normal)) << c.startY;
  }
}
}  // namespace
