/*
 * Checks spheres, resting and moving, against boxes that are turned, moved or scaled, starting
 * from a single box face and working up to the whole hull, the sweep under a matrix and finally a
 * box attached to a placed owner. Expected values are worked out by hand from a cube reaching from
 * -1 to 1, so a contact distance is an offset from a plane at 1. Tests on literal matrices use
 * plain TEST, while those that pass Euler angles run under the AngleTablesTest fixture. Sweep
 * times are fractions of the move vector.
 */
#include <gtest/gtest.h>

#include "foundation/math/Geometry.h"
#include "tests/common/AngleTablesFixture.h"
#include "tests/common/GeometryExpect.h"

namespace
{
const ZCBox3 kCube(-1, -1, -1, 1, 1, 1);
const ZCMatrix kIdentity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
// A quarter turn that carries the box's +x axis onto world -y, then 10 along x.
const ZCMatrix kTurned(0, 1, 0, 10, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

// The +x face of the cube: P0 (1,-1,-1), P1 (1,1,-1), P2 (1,1,1), P3 (1,-1,1).
ZCBoxFace3 PlusXFace()
{
  // Returns the face by value, because the hull it is taken from is a temporary that ends with
  // this statement.
  return ZCBoxHull3(kCube, kIdentity, false).mFaces[0];
}
}  // namespace

// The diagonal y + z = 0 splits the face into two triangles, with P0 on one side and P2 on the
// other. Points on it are interior to the face and must count, or a hit at the exact centre would
// be lost. Points on the outline, corners included, do not count. The x coordinate has no
// influence, as the row with x = 7 shows.
TEST(OrientedSweepTest, FaceContainmentCountsTheDiagonalAsInside)
{
  const ZCBoxFace3 face = PlusXFace();
  struct Case
  {
    const char* name;
    ZCVector3 point;
    bool inside;
  };
  const Case cases[] = {
      {"centre (on the diagonal P1-P3)", {1, 0, 0}, true},
      {"on the diagonal P1-P3 off centre", {1, 0.5f, -0.5f}, true},
      {"on the diagonal, off the plane", {7, -0.25f, 0.25f}, true},
      {"in the first triangle", {1, -0.5f, -0.2f}, true},
      {"in the second triangle", {1, 0.5f, 0.5f}, true},
      {"corner P1", {1, 1, -1}, false},
      {"corner P3", {1, -1, 1}, false},
      {"corner P0", {1, -1, -1}, false},
      {"on the outline", {1, 1, 0}, false},
      {"on the outline near P3", {1, -0.5f, 1}, false},
      {"outside", {1, 1.5f, 0}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(face.ContainsProjectedPoint(c.point), c.inside) << c.name;
}

// Over the face the normal is the face's own; otherwise it points from the nearest part of the
// outline to the sphere's centre. From corner P1 to (1.3, 1.4, -1) the offset is (0.3, 0.4, 0),
// which divided by its length 0.5 gives (0.6, 0.8, 0). A centre exactly on a corner has no offset
// to normalise and gets the face normal.
TEST(OrientedSweepTest, FaceContactNormal)
{
  const ZCBoxFace3 face = PlusXFace();
  struct Case
  {
    const char* name;
    ZCVector3 centre;
    bool contact;
    ZCVector3 normal;
  };
  const Case cases[] = {
      {"over the face", {1.3f, 0.2f, 0.1f}, true, {1, 0, 0}},
      {"at a corner", {1, 1, -1}, true, {1, 0, 0}},
      {"near a corner", {1.3f, 1.4f, -1}, true, {0.6f, 0.8f, 0}},
      {"near an edge", {1.3f, 0, 1.4f}, true, {0.6f, 0, 0.8f}},
      {"corner preferred to a nearer edge", {1, 1.2f, -0.8f}, true, {0, 0.70710677f, 0.70710677f}},
      {"out of reach", {1.4f, 1.4f, 0}, false, {}},
  };
  // In the row that prefers the corner, the edge is 0.2 away and P1 about 0.28, yet the normal
  // comes from P1. Corners therefore take precedence over edges, whichever is nearer.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZCVector3 normal(9, 9, 9);
    // The third argument is the centre's signed distance from the face's plane, here x - 1 because
    // the plane lies at x = 1.
    ASSERT_EQ(face.GetSphereContactNormal(c.centre, 0.5f, c.centre.mX - 1, normal), c.contact);
    if (c.contact)
    {
      EXPECT_TRUE(ZTestVectorNear(normal, c.normal, 1e-6f));
    }
  }
}

TEST(OrientedSweepTest, HullSphereContact)
{
  const ZCBoxHull3 hull(kCube, kIdentity, false);
  struct Case
  {
    const char* name;
    ZCVector3 centre;
    float radius;
    bool contact;
    ZCVector3 normal;
    float distance;
  };
  const Case cases[] = {
      {"centre inside, nearest face +x", {0.5f, 0, 0}, 0.25f, true, {1, 0, 0}, -0.5f},
      {"centre inside, nearest face -z", {0, 0.2f, -0.9f}, 0.25f, true, {0, 0, -1}, -0.1f},
      {"exactly touching face 0's plane", {1.5f, 0, 0}, 0.5f, true, {1, 0, 0}, 0.5f},
      {"overlapping an edge", {1.3f, 1.4f, 0}, 0.5f, true, {0.6f, 0.8f, 0}, 0.4f},
      {"beside an edge, out of reach", {1.4f, 1.4f, 0}, 0.5f, false, {}, 0},
      {"exactly touching face 3's plane", {-1.5f, 0, 0}, 0.5f, false, {}, 0},
      {"far outside", {3, 0, 0}, 0.5f, false, {}, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZCVector3 normal(9, 9, 9);
    // The 9s match no expected value, so a contact that leaves an output unwritten fails the
    // comparisons below.
    float distance = 9;
    ASSERT_EQ(hull.GetSphereContact(c.centre, c.radius, normal, distance), c.contact);
    if (!c.contact)
      continue;
    EXPECT_TRUE(ZTestVectorNear(normal, c.normal, 1e-6f));
    EXPECT_NEAR(distance, c.distance, 1e-6f);
  }

  // The same test through a box under a matrix.
  ZCVector3 normal;
  float distance;
  // World -y is the box's +x, so the centre is 1.3 along that axis and 0.3 beyond the face. At
  // -1.6 the gap is 0.6, more than the radius of 0.5.
  ASSERT_TRUE(kCube.IntersectsSphereOriented(ZCVector3(10, -1.3f, 0), 0.5f, kTurned, normal, distance));
  EXPECT_TRUE(ZTestVectorNear(normal, ZCVector3(0, -1, 0), 1e-6f));
  EXPECT_NEAR(distance, 0.3f, 1e-6f);
  EXPECT_FALSE(kCube.IntersectsSphereOriented(ZCVector3(10, -1.6f, 0), 0.5f, kTurned, normal, distance));
}

// A sphere that already overlaps the box reports time 0, even when it is moving away, as in the
// row that starts at x = 1.2 and moves along +x.
TEST(OrientedSweepTest, MovingSphereAgainstBoxUnderMatrix)
{
  struct Case
  {
    const char* name;
    ZCMatrix boxToWorld;
    ZCVector3 centre, move;
    bool hit;
    float t;
    ZCVector3 normal;
  };
  // Contact times of the sphere's surface (radius 0.5) with the face, an edge and a corner.
  const float faceT = 0.375f;
  // The face is reached once the centre has gone from x = 3 to 1.5, which is 1.5 of 4 or 0.375.
  // Towards the edge, x and y both stand 1 - 2t beyond it, and the distance √2 * (1 - 2t) equals
  // 0.5 when 1 - 2t is 0.35355. The corner has three such components, so √3 replaces √2.
  const float edgeT = (1.0f - 0.35355339f) / 2.0f;
  const float cornerT = (1.0f - 0.28867513f) / 2.0f;
  // One component of the unit vector along the cube's diagonal, 1 / √3.
  const float d = 0.57735026f;
  // Hits found during the move are expected 0.0001 before the exact contact time, while overlaps
  // at the start are expected at exactly 0. In the last row the centre is 0.49978 from the edge,
  // inside the radius but outside the 0.4995 left by the margin.
  const Case cases[] = {
      {"straight at the face centre", kIdentity, {3, 0, 0}, {-4, 0, 0}, true, faceT - 0.0001f, {1, 0, 0}},
      {"at a point of the diagonal",
       kIdentity,
       {3, 0.5f, -0.5f},
       {-4, 0, 0},
       true,
       faceT - 0.0001f,
       {1, 0, 0}},
      {"at a point off the diagonal",
       kIdentity,
       {3, 0.2f, 0.6f},
       {-4, 0, 0},
       true,
       faceT - 0.0001f,
       {1, 0, 0}},
      {"at the face centre, box turned", kTurned, {10, -3, 0}, {0, 4, 0}, true, faceT - 0.0001f, {0, -1, 0}},
      {"overlapping the face region", kIdentity, {1.2f, 0, 0}, {1, 0, 0}, true, 0, {1, 0, 0}},
      {"centre inside", kIdentity, {0, 0, 0.6f}, {0, 1, 0}, true, 0, {0, 0, 1}},
      {"overlapping an edge",
       kIdentity,
       {1.25f, 1.35f, 0},
       {1, 0, 0},
       true,
       0,
       {0.58123819f, 0.81373347f, 0}},
      {"at an edge", kIdentity, {2, 2, 0}, {-2, -2, 0}, true, edgeT - 0.0001f, {0.70710677f, 0.70710677f, 0}},
      {"at a corner", kIdentity, {2, 2, 2}, {-2, -2, -2}, true, cornerT - 0.0001f, {d, d, d}},
      {"moving past", kIdentity, {3, 3, 0}, {0, 0, 1}, false, 0, {}},
      {"stopping short", kIdentity, {4, 0, 0}, {-2, 0, 0}, false, 0, {}},
      // Within reach of an edge by less than the 0.1 % overlap margin and moving along it: the
      // edge stage skips a parallel move, and the corner ahead is reached only after the move.
      {"along an edge within the margin", kIdentity, {1.3534f, 1.3534f, 0}, {0, 0, 0.5f}, false, 0, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    float t = -1;
    ZCVector3 normal(9, 9, 9);
    ASSERT_EQ(kCube.PerformSweptSphereOrientedCheck(c.boxToWorld, c.centre, 0.5f, c.move, t, normal), c.hit);
    if (!c.hit)
      continue;
    EXPECT_NEAR(t, c.t, 2e-6f);
    EXPECT_TRUE(ZTestVectorNear(normal, c.normal, 2e-6f));
  }
}

// Holds one placement for the tests below. Scale applies before rotation and location, so the
// box's +x face, 2 from its centre, lies at world y = -4.
class AttachedBoxTest : public AngleTablesTest
{
protected:
  // Placed at (10, 0, 0), turned a quarter (+x onto -y), scaled 2 along its own x, offset 1
  // along its own x (2 once scaled): the box's centre sits at (10, -2, 0).
  const ZCVector3 kLocation{10, 0, 0};
  const ZCEulerRot kRotation{0, 16384, 0};
  const ZCVector3 kScale{2, 1, 1};
  const ZCVector3 kOffset{1, 0, 0};
  const ZCEulerRot kNoRotation{0, 0, 0};
};

TEST_F(AttachedBoxTest, LocalFrame)
{
  ZCBox3 box;
  ZCVector3 local;
  ZCMatrix matrix, inverse;
  // The scale goes into the returned box, which grows to ±2 in x, and not into the matrix. Lengths
  // are thus the same in both frames and a sphere keeps its radius. The point is 2.5 below the
  // box's centre in world y, hence 2.5 along local x.
  kCube.GetLocalFrame(ZCVector3(10, -4.5f, 1), kLocation, kRotation, kScale, kOffset, kNoRotation, box, local,
                      matrix, inverse);
  EXPECT_TRUE(ZTestVectorNear(local, ZCVector3(2.5f, 0, 1), 1e-5f));
  EXPECT_TRUE(ZTestVectorNear(matrix.TransformPoint(local), ZCVector3(10, -4.5f, 1), 1e-5f));
  EXPECT_TRUE(ZTestVectorNear(box.mMin, ZCVector3(-2, -1, -1), 0));
  EXPECT_TRUE(ZTestVectorNear(box.mMax, ZCVector3(2, 1, 1), 0));

  // A box off the origin is scaled about its own centre.
  const ZCBox3 offCentre(2, 0, 0, 4, 2, 2);
  // In x the box has centre 3 and half width 1, so a scale of 3 gives 0 to 6; scaling about the
  // origin would give 6 to 12. In z, centre 1 and half width 0.5 give 0.5 to 1.5.
  offCentre.GetLocalFrame(ZCVector3(1, 2, 3), ZCVector3(0, 0, 0), kNoRotation, ZCVector3(3, 1, 0.5f),
                          ZCVector3(0, 0, 0), kNoRotation, box, local, matrix, inverse);
  EXPECT_TRUE(ZTestVectorNear(local, ZCVector3(1, 2, 3), 0));
  EXPECT_TRUE(ZTestVectorNear(box.mMin, ZCVector3(0, 0, 0.5f), 0));
  EXPECT_TRUE(ZTestVectorNear(box.mMax, ZCVector3(6, 2, 1.5f), 0));
}

TEST_F(AttachedBoxTest, StaticSphere)
{
  // World (10, -4.3, 0) is 0.3 beyond the scaled box's +x face.
  const ZCVector3 centre(10, -4.3f, 0);
  EXPECT_TRUE(
      kCube.IntersectsSphereTransformed(centre, 0.5f, kLocation, kRotation, kScale, kOffset, kNoRotation));
  // The same gap of 0.3 is now larger than the radius, so there is no contact.
  EXPECT_FALSE(
      kCube.IntersectsSphereTransformed(centre, 0.25f, kLocation, kRotation, kScale, kOffset, kNoRotation));

  ZCVector3 offset;
  EXPECT_TRUE(kCube.IntersectsSphereTransformedGetOffset(centre, 0.5f, kLocation, kRotation, kScale, kOffset,
                                                         kNoRotation, offset));
  // The offset leads from the sphere's centre to the box and is expressed in the box's frame: -0.3
  // along local x, which in the world would be +0.3 along y.
  EXPECT_TRUE(ZTestVectorNear(offset, ZCVector3(-0.3f, 0, 0), 1e-5f));
}

TEST_F(AttachedBoxTest, MovingSphere)
{
  // With the identity frame the test is the plain axis-aligned sweep.
  const ZCVector3 centre(3, 0.2f, 0.1f), move(-4, 0, 0);
  float plainT, t;
  ZCVector3 plainNormal, normal;
  ASSERT_TRUE(kCube.PerformSweptSphereCheck(centre, 0.5f, move, 0, plainT, plainNormal, 1));
  // Zero rotation, unit scale and no offsets must not disturb the numbers at all, so the time is
  // compared for equality.
  ASSERT_TRUE(kCube.PerformSweptSphereCheckTransformed(centre, 0.5f, ZCVector3(0, 0, 0), kNoRotation,
                                                       ZCVector3(1, 1, 1), ZCVector3(0, 0, 0), kNoRotation,
                                                       move, 0, t, normal, 1));
  EXPECT_EQ(t, plainT);
  EXPECT_TRUE(ZTestVectorNear(normal, plainNormal, 0));

  // Attached: world -y is the box's +x, and the normal comes back into world space.
  const ZCBox3 scaled(-2, -1, -1, 2, 1, 1);
  // Builds the attached case by hand in the box's own frame. World y = -6 is 4 from the box's
  // centre, and the move of +4 in y is -4 along local x, so both sweeps must give the same time.
  ASSERT_TRUE(scaled.PerformSweptSphereCheck(ZCVector3(4, 0, 0), 0.5f, ZCVector3(-4, 0, 0), 0, plainT,
                                             plainNormal, 1));
  ASSERT_TRUE(kCube.PerformSweptSphereCheckTransformed(ZCVector3(10, -6, 0), 0.5f, kLocation, kRotation,
                                                       kScale, kOffset, kNoRotation, ZCVector3(0, 4, 0), 0, t,
                                                       normal, 1));
  EXPECT_NEAR(t, plainT, 1e-5f);
  EXPECT_TRUE(ZTestVectorNear(normal, ZCVector3(0, -1, 0), 1e-5f));

  // The same start with the move reversed leads away from the box and must miss.
  EXPECT_FALSE(kCube.PerformSweptSphereCheckTransformed(ZCVector3(10, -6, 0), 0.5f, kLocation, kRotation,
                                                        kScale, kOffset, kNoRotation, ZCVector3(0, -4, 0), 0,
                                                        t, normal, 1));
}
