/*
 * Tests a sphere against a triangle that a matrix places in the sphere's space. The function finds
 * the closest point of the placed face and reports the distance to it, the direction from it to
 * the centre, and whether the radius reaches that far. Distance and normal are expected on misses
 * as well, so the loops compare them for each row. A second test covers faces collapsed to a line
 * or a point.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/math/Geometry.h"
#include "foundation/math/IntersectionTests.h"
#include "tests/common/GeometryExpect.h"

namespace
{
// The matrices take the translation from the fourth value of each of the first three rows, as
// kTurnedAndMoved shows with its 10.
const ZCMatrix kIdentityMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
// A quarter turn about z (x onto y), then a move by (10, 0, 0).
const ZCMatrix kTurnedAndMoved(0, -1, 0, 10, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
const ZCMatrix kDoubled(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
const float kRootHalf = std::sqrt(0.5f);
}  // namespace

TEST(SphereFaceTest, MeasuresFromTheClosestPointOfThePlacedFace)
{
  // The right triangle (0,0,0), (4,0,0), (0,4,0) facing +z, in its own space.
  const ZCTriangle3 face(ZCVector3(0, 0, 0), ZCVector3(4, 0, 0), ZCVector3(0, 4, 0), true);
  struct Case
  {
    const char* name;
    const ZCMatrix* placing;
    ZCVector3 center;
    float radius;
    bool touches;
    float distance;
    ZCVector3 normal;
  };
  // The normal points towards the centre whichever way the face looks, so it is -z below the face.
  // With the centre on the face there is no such direction, and the face's own +z is expected. A
  // distance equal to the radius touches. The long edge lies on x + y = 4, so (3, 3, 0) is (6 - 4)
  // / sqrt 2 = sqrt 2 away. In the scaled row the distance is 3 in the placed space, and the
  // radius is not scaled with the face.
  const Case cases[] = {
      {"above the inside", &kIdentityMatrix, {1, 1, 2}, 3, true, 2, {0, 0, 1}},
      {"below the inside, out of reach", &kIdentityMatrix, {1, 1, -2}, 1, false, 2, {0, 0, -1}},
      {"beyond an edge, just in reach", &kIdentityMatrix, {2, -3, 0}, 3, true, 3, {0, -1, 0}},
      {"beyond the long edge", &kIdentityMatrix, {3, 3, 0}, 1, false, std::sqrt(2.0f), {kRootHalf, kRootHalf, 0}},
      {"beyond a corner",
       &kIdentityMatrix,
       {6, -1, 0},
       3,
       true,
       std::sqrt(5.0f),
       {2 / std::sqrt(5.0f), -1 / std::sqrt(5.0f), 0}},
      {"on the face", &kIdentityMatrix, {1, 1, 0}, 0, true, 0, {0, 0, 1}},
      {"turned and moved", &kTurnedAndMoved, {9, 1, 2}, 2.5f, true, 2, {0, 0, 1}},
      // Corner (0,4,0) is placed at (6,0,0).
      {"turned, beyond the placed corner",
       &kTurnedAndMoved,
       {5, -1, 0},
       1,
       false,
       std::sqrt(2.0f),
       {-kRootHalf, -kRootHalf, 0}},
      {"scaled", &kDoubled, {2, 2, 3}, 2, false, 3, {0, 0, 1}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZCVector3 normal(-9, -9, -9);
    float distance = -9;
    EXPECT_EQ(ZFSphereFaceTest(face, *c.placing, c.center, c.radius, normal, distance), c.touches);
    EXPECT_NEAR(distance, c.distance, 1e-5f);
    EXPECT_TRUE(ZTestVectorNear(normal, c.normal));
  }
}

TEST(SphereFaceTest, FacesWithoutAreaStillGiveAFiniteAnswer)
{
  struct Case
  {
    const char* name;
    ZCTriangle3 face;
    ZCVector3 center;
    float distance;
    ZCVector3 normal;
  };
  const Case cases[] = {
      {"corners on a line", {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, false}, {3, 1, 0}, 1, {0, 1, 0}},
      {"corners on one point", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, false}, {1, 1, 3}, 2, {0, 0, 1}},
      // A centre on such a face has no direction to report.
      {"centre on a point face", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, false}, {1, 1, 1}, 0, {0, 0, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZCVector3 normal;
    float distance;
    // The radius of 5 exceeds the distances in the table, so a touch is expected throughout and
    // the rows differ only in distance and normal.
    EXPECT_TRUE(ZFSphereFaceTest(c.face, kIdentityMatrix, c.center, 5, normal, distance));
    // A NaN fails this comparison, so a division by a zero length or area inside the function
    // would show up here.
    EXPECT_NEAR(distance, c.distance, 1e-5f);
    EXPECT_TRUE(ZTestVectorNear(normal, c.normal));
  }
}
