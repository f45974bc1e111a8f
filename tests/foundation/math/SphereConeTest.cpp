/*
 * Tests spheres against a segment, another moving sphere and a cone, along with the quadratic
 * solver. Times are fractions of the direction or move passed in, not distances. Several outputs
 * are written only in some outcomes, so the tests preset them with a marker value and check that
 * it survives where nothing should be written.
 */
#include <gtest/gtest.h>

#include "foundation/math/IntersectionTests.h"
#include "tests/common/GeometryExpect.h"

namespace
{
// Must stay different from the real results in the tables, otherwise an untouched output could not
// be told from a written one.
const float kUnwritten = -99.0f;
}  // namespace

TEST(SphereConeTest, SegmentAgainstSphere)
{
  // Unit sphere at the origin.
  struct Case
  {
    const char* name;
    ZCVector3 start, direction;
    int crossings;
    float tNear, tFar;  // kUnwritten where the output must stay untouched
  };
  // The count and the times answer different questions. The times are where the whole line crosses
  // the sphere: from x = -4 with direction 2 it reaches x = -1 at 1.5 and x = 1 at 2.5. The count
  // is 0 when that stretch lies outside 0 to 1, yet the times are still written. Starting or
  // ending inside still counts 2, with one time outside the segment. A tangent writes tNear alone.
  const Case cases[] = {
      {"through", {-2, 0, 0}, {4, 0, 0}, 2, 0.25f, 0.75f},
      {"tangent at the start", {0, 1, 0}, {1, 0, 0}, 1, 0, kUnwritten},
      {"tangent beyond the end", {-3, 1, 0}, {1, 0, 0}, 0, 3, kUnwritten},
      {"missing", {-2, 2, 0}, {4, 0, 0}, 0, kUnwritten, kUnwritten},
      {"sphere beyond the end", {-4, 0, 0}, {2, 0, 0}, 0, 1.5f, 2.5f},
      {"sphere behind the start", {2, 0, 0}, {1, 0, 0}, 0, -3, -1},
      {"starting inside", {0.5f, 0, 0}, {2, 0, 0}, 2, -0.75f, 0.25f},
      {"ending inside", {-2, 0, 0}, {2, 0, 0}, 2, 0.5f, 1.5f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    float tNear = kUnwritten, tFar = kUnwritten;
    EXPECT_EQ(ZFSphereLineCheck(c.start, c.direction, ZCVector3(0, 0, 0), 1.0f, tNear, tFar), c.crossings);
    EXPECT_FLOAT_EQ(tNear, c.tNear);
    EXPECT_FLOAT_EQ(tFar, c.tFar);
  }

  // A zero direction crosses nothing (tNear then holds a value the caller must not use).
  float tNear = kUnwritten, tFar = kUnwritten;
  EXPECT_EQ(ZFSphereLineCheck(ZCVector3(-2, 0, 0), ZCVector3(0, 0, 0), ZCVector3(0, 0, 0), 1.0f, tNear, tFar),
            0);
  EXPECT_EQ(tFar, kUnwritten);
}

TEST(SphereConeTest, SolvesQuadratics)
{
  struct Case
  {
    float a, b, c;
    int roots;
    float low, high;
  };
  // The roots come in rising order. A double root counts as one but fills both outputs, and
  // without real roots both stay untouched.
  const Case cases[] = {
      {1, -3, 2, 2, 1, 2},
      {-1, 3, -2, 2, 1, 2},  // a negative leading term still gives the smaller root first
      {1, -2, 1, 1, 1, 1},
      {1, 0, 1, 0, kUnwritten, kUnwritten},
  };
  for (const Case& c : cases)
  {
    float low = kUnwritten, high = kUnwritten;
    EXPECT_EQ(ZFSolveQuadratic(c.a, c.b, c.c, low, high), c.roots) << c.a << " " << c.b << " " << c.c;
    EXPECT_FLOAT_EQ(low, c.low);
    EXPECT_FLOAT_EQ(high, c.high);
  }
}

// Time is the gap divided by the closing speed: centres 4 apart with radii adding to 2, closing at
// 2, gives (4 - 2) / 2 = 1, which still counts. The normal points from B towards A, and is zero
// when the centres coincide. Touching at the start is a hit at t 0, but passing at exactly the sum
// of the radii, as in the grazing row, is a miss.
TEST(SphereConeTest, MovingSpheres)
{
  // Sphere A of radius 1 at the origin, sphere B of radius 1.
  struct Case
  {
    const char* name;
    ZCVector3 centreB, moveA, moveB;
    bool hit;
    float t;
    ZCVector3 normal;
  };
  const Case cases[] = {
      {"closing head on", {4, 0, 0}, {1, 0, 0}, {-1, 0, 0}, true, 1, {-1, 0, 0}},
      {"B alone moving in", {0, 6, 0}, {0, 0, 0}, {0, -8, 0}, true, 0.5f, {0, -1, 0}},
      {"overlapping at the start", {0, 0, 1.5f}, {5, 0, 0}, {0, 0, 0}, true, 0, {0, 0, -1}},
      {"touching at the start", {2, 0, 0}, {0, 0, 0}, {0, 0, 0}, true, 0, {-1, 0, 0}},
      {"same centre", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, true, 0, {0, 0, 0}},
      {"grazing", {4, 2, 0}, {0, 0, 0}, {-8, 0, 0}, false, 0, {}},
      {"moving apart", {4, 0, 0}, {-1, 0, 0}, {1, 0, 0}, false, 0, {}},
      {"too slow", {6, 0, 0}, {1, 0, 0}, {-1, 0, 0}, false, 0, {}},
      {"no relative motion", {4, 0, 0}, {1, 0, 0}, {1, 0, 0}, false, 0, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    float t = kUnwritten;
    ZCVector3 normal(9, 9, 9);
    ASSERT_EQ(ZFSweptSpheresCheck(ZCVector3(0, 0, 0), 1, c.moveA, c.centreB, 1, c.moveB, t, normal), c.hit);
    // A miss promises nothing about t and the normal, so they are compared on hits only.
    if (c.hit)
    {
      EXPECT_FLOAT_EQ(t, c.t);
      EXPECT_TRUE(ZTestVectorNear(normal, c.normal, 1e-6f));
    }
  }
}

TEST(SphereConeTest, SphereAgainstCone)
{
  // Apex at the origin, opening along +X with a half angle of 45 degrees.
  ZCCone cone;
  cone.mAxis = ZCVector3(1, 0, 0);
  cone.mApex = ZCVector3(0, 0, 0);
  cone.mLength = 10;
  // The axis is set first because SetHalfAngle also fills mAxisOverSin, which combines the axis
  // with the sine: 1 / sin 45 degrees = 1.4142135.
  cone.SetHalfAngle(0.78539819f);
  EXPECT_NEAR(cone.mSinSquared, 0.5f, 1e-6f);
  EXPECT_NEAR(cone.mCosSquared, 0.5f, 1e-6f);
  EXPECT_NEAR(cone.mInvSin, 1.4142135f, 1e-5f);
  EXPECT_TRUE(ZTestVectorNear(cone.mAxisOverSin, ZCVector3(1.4142135f, 0, 0)));

  struct Case
  {
    const char* name;
    ZCVector3 centre;
    float radius;
    bool hit;
  };
  // Beside the cone, the distance to the surface decides: (0, 1.2, 0) is 1.2 * 0.7071 = 0.85 away,
  // within radius 1, while (0, 2, 0) is 1.41 away. Behind the apex, the distance to the apex
  // decides: 0.9 is within radius 1, and (-1.2, 0.2, 0) is 1.22 away. The hit at x = 1000 shows
  // that mLength, set to 10, does not limit this test.
  const Case cases[] = {
      {"on the axis", {3, 0, 0}, 0.5f, true},
      {"far along the axis (the cone is infinite)", {1000, 0, 0}, 0.5f, true},
      {"outside, reaching across the surface", {0, 1.2f, 0}, 1, true},
      {"outside, short of the surface", {0, 2, 0}, 1, false},
      {"beside the surface further out", {5, 6, 0}, 0.5f, false},
      {"behind the apex, around it", {-0.9f, 0, 0}, 1, true},
      {"behind the apex, farther than its radius", {-1.2f, 0.2f, 0}, 1, false},
      {"well behind the apex", {-3, 0, 0}, 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cone.IntersectsSphere(c.centre, c.radius), c.hit) << c.name;
}
