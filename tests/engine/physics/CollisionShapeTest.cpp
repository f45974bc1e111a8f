// Collision shape descriptions: kind and list names, types rewritten from their lists, bounds
// (boxes and spheres only), oriented boxes, support points and the segment test.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/CollisionShapes.h"
#include "engine/render/DebugDraw.h"
#include "tests/common/AngleTablesFixture.h"

namespace
{
// Tries the shape descriptions on small scenes whose answers can be worked out by hand. The static
// helpers build shapes with their kind already set. The tests either query such a shape directly
// or append copies to a description's lists and ask the description for names, bounds, segment
// hits or debug drawing. Shapes built inline with an unset or wrong kind depend on SetShapeTypes,
// which takes the kind from the list a shape is in. The debug drawing test also writes to a global
// call list, so it resets that list before and after use.
class CollisionShapeTest : public AngleTablesTest
{
protected:
  static ZCMatrix Identity()
  {
    ZCMatrix m;
    m.SetIdentity();
    return m;
  }
  // The braces zero all fields first, so the sphere has no rotation. The kind is set here because
  // several tests use the shape without calling SetShapeTypes.
  static ZCCollisionShapeSphere Sphere(const ZCVector3& inOrigin, float inRadius)
  {
    ZCCollisionShapeSphere sphere = {};
    sphere.mOrigin = inOrigin;
    sphere.mRadius = inRadius;
    sphere.mType = ECSK_Sphere;
    return sphere;
  }
  // The dimensions are half extents: (2, 1, 1) makes a box 4 long on x and 2 on y and z, centred
  // on its origin.
  static ZCCollisionShapeBox Box(const ZCVector3& inDimensions)
  {
    ZCCollisionShapeBox box = {};
    box.mDimensions = inDimensions;
    box.mType = ECSK_Box;
    return box;
  }
  // A tetrahedron around the origin.
  static ZCCollisionShapeConvexMesh Tetrahedron()
  {
    ZCCollisionShapeConvexMesh mesh = {};
    mesh.mType = ECSK_ConvexMesh;
    mesh.mVerts.Append(ZCVector3(1.0f, 0.0f, -1.0f));
    mesh.mVerts.Append(ZCVector3(-1.0f, 1.0f, -1.0f));
    mesh.mVerts.Append(ZCVector3(-1.0f, -1.0f, -1.0f));
    mesh.mVerts.Append(ZCVector3(0.0f, 0.0f, 2.0f));
    // Four triangles of three indices each: the base at z = -1, then three sides that share vertex
    // 3, the apex at z = 2. All four wind the same way, so keep that order when changing a face.
    // The debug drawing test counts on four triangles.
    const int16 indices[] = {0, 1, 2, 0, 3, 1, 1, 3, 2, 2, 3, 0};
    for (int16 index : indices)
      mesh.mIndices.Append(index);
    return mesh;
  }
};

TEST_F(CollisionShapeTest, KindsAndListsHaveTheirNames)
{
  struct Case
  {
    int32 kind;
    std::u16string name;
    std::u16string list;
  };
  // The named kinds run from 1 to 7. The rows for 0 and 9 lie on either side of that range and
  // expect empty names, not a failure.
  const Case cases[] = {
      {1, u"box", u"mBoxes"},
      {2, u"sphere", u"mSpheres"},
      {3, u"convex mesh", u"mConvexMeshes"},
      {4, u"nonconvex mesh", u"mNonconvexMeshes"},
      {5, u"capsule", u"mCapsules"},
      {6, u"cylinder", u"mCylinders"},
      {7, u"height field", u"mHeightFields"},
      {0, u"", u""},
      {9, u"", u""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.kind);
    ZCCollisionShapeBase shape = {};
    shape.mType = c.kind;
    EXPECT_EQ(std::u16string(shape.GetKindName()), c.name);
    EXPECT_EQ(std::u16string(ZCCollisionShapeBase::GetListName(c.kind)), c.list);
  }
}

TEST_F(CollisionShapeTest, TypesComeFromTheListsAndAllShapesKeepListOrder)
{
  ZCCollisionShapeDescription description = {};
  EXPECT_TRUE(description.IsEmpty());
  ZCCollisionShapeHeightField field = {};
  // The three shapes start with a wrong kind, another wrong kind and, for the capsule, the zero
  // left by the braces, so a correct result can only come from the lists.
  field.mType = 2;  // wrong in data
  description.mHeightFields.Append(field);
  ZCCollisionShapeBox box = Box(ZCVector3(1.0f, 1.0f, 1.0f));
  box.mType = 7;
  description.mBoxes.Append(box);
  ZCCollisionShapeCapsule capsule = {};
  description.mCapsules.Append(capsule);
  EXPECT_FALSE(description.IsEmpty());
  description.SetShapeTypes();
  ZUArray<ZCCollisionShapeBase*> shapes;
  // The shapes were appended as height field, box, capsule, but come back as box, capsule, height
  // field: the order of the lists counts, not the order of appending.
  description.GetAllShapes(shapes);
  ASSERT_EQ(shapes.GetLength(), 3);
  EXPECT_EQ(shapes[0]->mType, ECSK_Box);
  EXPECT_EQ(shapes[1]->mType, ECSK_Capsule);
  EXPECT_EQ(shapes[2]->mType, ECSK_HeightField);
}

// Bounds cover boxes (turned by their rotation) and spheres (never turned); other kinds add
// nothing, so a description of convex meshes alone has empty bounds but an oriented box.
TEST_F(CollisionShapeTest, BoundsCoverBoxesAndSpheresOnly)
{
  ZCCollisionShapeDescription convexOnly = {};
  convexOnly.mConvexMeshes.Append(Tetrahedron());
  ZCVector3 low;
  ZCVector3 high;
  // Only the result is checked, since low and high carry no meaning once GetBounds has returned
  // false.
  EXPECT_FALSE(convexOnly.GetBounds(low, high, true));
  ZUArray<ZCOrientedBox3> oriented;
  convexOnly.GetOrientedBoxes(oriented, Identity());
  ASSERT_EQ(oriented.GetLength(), 1);
  // The box is the extent of the vertices: x and y run from -1 to 1, z from the base at -1 to the
  // apex at 2.
  EXPECT_EQ(oriented[0].mBox.mMin, ZCVector3(-1.0f, -1.0f, -1.0f));
  EXPECT_EQ(oriented[0].mBox.mMax, ZCVector3(1.0f, 1.0f, 2.0f));

  ZCCollisionShapeDescription mixed = {};
  // Half extents (2, 1, 1) after a quarter turn about z reach 1 on x and 2 on y, which gives the
  // expected low corner of (-1, -2).
  ZCCollisionShapeBox turned = Box(ZCVector3(2.0f, 1.0f, 1.0f));
  turned.mRotation = ZCEulerRot(0, 16384, 0);  // a quarter turn of yaw
  mixed.mBoxes.Append(turned);
  ZCCollisionShapeSphere sphere = Sphere(ZCVector3(10.0f, 0.0f, 0.0f), 1.0f);
  // An eighth of a turn. If the sphere's box were turned with it, its reach on x would grow from 1
  // to about 1.41 and high.mX would be 11.41 instead of 11.
  sphere.mRotation = ZCEulerRot(0, 8192, 0);
  mixed.mSpheres.Append(sphere);
  ZCCollisionShapeCapsule capsule = {};
  // Large enough to push the bounds far beyond the expected values if capsules were counted.
  capsule.mRadius = 100.0f;
  capsule.mLength = 100.0f;
  mixed.mCapsules.Append(capsule);
  mixed.SetShapeTypes();
  ASSERT_TRUE(mixed.GetBounds(low, high, true));
  EXPECT_NEAR(low.mX, -1.0f, 1e-4f);
  EXPECT_NEAR(low.mY, -2.0f, 1e-4f);
  // The sphere sets this side: centre 10 plus radius 1. The box reaches only 1 on x.
  EXPECT_NEAR(high.mX, 11.0f, 1e-4f);
  EXPECT_NEAR(high.mY, 2.0f, 1e-4f);
  EXPECT_NEAR(high.mZ, 1.0f, 1e-4f);

  // Capsule and cylinder boxes run from the origin along local x.
  ZCBox3 local(9, 9, 9, 9, 9, 9);
  // The box starts out filled with nines, so both corners have to be written by the call to pass.
  mixed.mCapsules[0].GetLocalBounds(local);
  EXPECT_EQ(local.mMin, ZCVector3(0.0f, 0.0f, 0.0f));
  // Length 100 on x, and twice the radius of 100 on y and z.
  EXPECT_EQ(local.mMax, ZCVector3(100.0f, 200.0f, 200.0f));
  // Height fields leave the box alone.
  ZCCollisionShapeHeightField field = {};
  field.mType = ECSK_HeightField;
  // The box still holds the capsule's bounds from above. The next check relies on that, so this
  // call has to come after the capsule's.
  field.GetLocalBounds(local);
  EXPECT_EQ(local.mMax, ZCVector3(100.0f, 200.0f, 200.0f));
}

TEST_F(CollisionShapeTest, SupportPointsFollowEachKind)
{
  ZCMatrix identity = Identity();
  ZCCollisionShapeBox box = Box(ZCVector3(1.0f, 2.0f, 3.0f));
  ZCCollisionShapeSphere sphere = Sphere(ZCVector3(0.0f, 0.0f, 0.0f), 2.0f);
  ZCCollisionShapeConvexMesh mesh = Tetrahedron();
  ZCCollisionShapeBase unknown = {};
  unknown.mType = 9;
  ZCMatrix scaled;
  // The scale differs on each axis so that the sphere case can tell the largest factor, 3 on y,
  // from the factor 2 along its own direction z.
  scaled.SetFromTranslationEulerRotAndScale(ZCVector3(5.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0),
                                            ZCVector3(1.0f, 3.0f, 2.0f));
  ZCMatrix scaledInverse;
  // GetSupportPoint takes a matrix and its inverse as separate arguments, so each case has to pair
  // them correctly. Identity serves as its own inverse.
  scaledInverse.SetInverse(scaled);
  struct Case
  {
    const char* name;
    const ZCCollisionShapeBase* shape;
    const ZCMatrix* toWorld;
    const ZCMatrix* toShape;
    ZCVector3 direction;
    ZCVector3 expected;
  };
  // The box takes its sign per axis, and a zero component counts as positive, so the zero
  // direction gives (1, 2, 3). The scaled sphere has radius 2 * 3 = 6 and centre (5, 0, 0); the
  // direction's length of 4 does not matter, so +z gives (5, 0, 6). For a sphere or mesh the zero
  // direction gives the zero vector, not the shape's centre, and an unknown kind does the same.
  const Case cases[] = {
      {"box corner by component signs", &box, &identity, &identity, ZCVector3(5.0f, -0.1f, 0.5f),
       ZCVector3(1.0f, -2.0f, 3.0f)},
      {"box with the zero direction", &box, &identity, &identity, ZCVector3(0.0f, 0.0f, 0.0f),
       ZCVector3(1.0f, 2.0f, 3.0f)},
      {"sphere radius times the largest scale", &sphere, &scaled, &scaledInverse, ZCVector3(0.0f, 0.0f, 4.0f),
       ZCVector3(5.0f, 0.0f, 6.0f)},
      {"sphere with the zero direction", &sphere, &scaled, &scaledInverse, ZCVector3(0.0f, 0.0f, 0.0f),
       ZCVector3(0.0f, 0.0f, 0.0f)},
      {"convex mesh along +z reaches the apex", &mesh, &identity, &identity, ZCVector3(0.0f, 0.0f, 1.0f),
       ZCVector3(0.0f, 0.0f, 2.0f)},
      {"convex mesh with the zero direction", &mesh, &identity, &identity, ZCVector3(0.0f, 0.0f, 0.0f),
       ZCVector3(0.0f, 0.0f, 0.0f)},
      {"unknown kind", &unknown, &identity, &identity, ZCVector3(1.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Filled with a value no case expects, so a kind that left the point unwritten would fail,
    // even where the expected answer is zero.
    ZCVector3 point(99.0f, 99.0f, 99.0f);
    c.shape->GetSupportPoint(point, *c.toWorld, *c.toShape, c.direction);
    EXPECT_NEAR(point.mX, c.expected.mX, 1e-4f);
    EXPECT_NEAR(point.mY, c.expected.mY, 1e-4f);
    EXPECT_NEAR(point.mZ, c.expected.mZ, 1e-4f);
  }
}

// In closest-hit mode a hit is kept only when nearer than every kept one, so the list order
// decides what is appended; the last appended hit is always the nearest.
TEST_F(CollisionShapeTest, SegmentThroughTwoSpheresKeepsTheNearestLast)
{
  // On a segment of length 10 the nearer sphere is entered at x = 1 (t = 0.1) and the farther at x
  // = 5 (t = 0.5).
  const ZCCollisionShapeSphere nearer = Sphere(ZCVector3(2.0f, 0.0f, 0.0f), 1.0f);
  const ZCCollisionShapeSphere farther = Sphere(ZCVector3(6.0f, 0.0f, 0.0f), 1.0f);
  const ZCVector3 start(0.0f, 0.0f, 0.0f);
  const ZCVector3 end(10.0f, 0.0f, 0.0f);
  struct Case
  {
    const char* name;
    bool fartherFirst;
    uint32 flags;
    int32 appended;
  };
  // Flag 1 asks for closest-hit mode. With the farther sphere first, 0.5 is kept and then 0.1
  // beats it, so two hits are appended. With the nearer first, 0.5 loses to 0.1 and one remains.
  // Without the flag both are appended whatever their order.
  const Case cases[] = {
      {"farther listed first, closest mode", true, 1, 2},
      {"nearer listed first, closest mode", false, 1, 1},
      {"every hit without the flag", false, 0, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZCCollisionShapeDescription description = {};
    description.mSpheres.Append(c.fartherFirst ? farther : nearer);
    description.mSpheres.Append(c.fartherFirst ? nearer : farther);
    ZUArray<ZCHitRecord> hits;
    EXPECT_TRUE(description.LineCheck(Identity(), Identity(), start, end, c.flags, hits));
    EXPECT_EQ(hits.GetLength(), c.appended);
    ZCHitRecord nearest = {};
    // The flag is 1 here in every case, so the nearest hit has to come out the same for both list
    // orders.
    ASSERT_TRUE(description.LineCheckNearest(Identity(), Identity(), start, end, 1, nearest));
    EXPECT_FLOAT_EQ(nearest.mTParam, 0.1f);
    EXPECT_FLOAT_EQ(nearest.mLocation.mX, 1.0f);
    // The normal faces back along the segment, towards its start.
    EXPECT_FLOAT_EQ(nearest.mNormal.mX, -1.0f);
    EXPECT_EQ(nearest.mHitDonk, nullptr);
  }
}

TEST_F(CollisionShapeTest, SegmentTestsBoxesAndConvexMeshesInWorldSpace)
{
  ZCCollisionShapeDescription description = {};
  ZCCollisionShapeBox box = Box(ZCVector3(1.0f, 1.0f, 1.0f));
  box.mOrigin = ZCVector3(0.0f, 5.0f, 0.0f);
  description.mBoxes.Append(box);
  ZCCollisionShapeConvexMesh mesh = Tetrahedron();
  mesh.mOrigin = ZCVector3(0.0f, -5.0f, 0.0f);
  description.mConvexMeshes.Append(mesh);
  description.SetShapeTypes();
  // The owner stands at x = 100.
  ZCMatrix ownerToWorld;
  ownerToWorld.SetFromTranslation(ZCVector3(100.0f, 0.0f, 0.0f));
  ZCMatrix worldToOwner;
  // LineCheck takes world-to-owner first. Both arguments have the same type, so the compiler
  // accepts them swapped, but the segment at x = 100 would then move to 200 instead of 0 and miss
  // everything.
  worldToOwner.SetInverse(ownerToWorld);
  struct Case
  {
    const char* name;
    ZCVector3 start;
    ZCVector3 end;
    bool hit;
    float t;
    ZCVector3 normal;
  };
  // The box's top is at z = 1, so going down from 10 over a length of 20 gives t = 9 / 20 = 0.45;
  // the mesh's apex at z = 2 gives 8 / 20 = 0.4. At y = 0 the segment passes between the box (y
  // from 4 to 6) and the mesh (y from -6 to -4).
  const Case cases[] = {
      {"down onto the box", ZCVector3(100.0f, 5.0f, 10.0f), ZCVector3(100.0f, 5.0f, -10.0f), true, 0.45f,
       ZCVector3(0.0f, 0.0f, 1.0f)},
      {"down onto the mesh's apex face", ZCVector3(100.0f, -5.0f, 10.0f), ZCVector3(100.0f, -5.0f, -10.0f), true, 0.4f,
       ZCVector3(0.0f, 0.0f, 0.0f)},
      {"between them", ZCVector3(100.0f, 0.0f, 10.0f), ZCVector3(100.0f, 0.0f, -10.0f), false, 0.0f,
       ZCVector3(0.0f, 0.0f, 0.0f)},
      {"short of the box", ZCVector3(100.0f, 5.0f, 10.0f), ZCVector3(100.0f, 5.0f, 2.0f), false, 0.0f,
       ZCVector3(0.0f, 0.0f, 0.0f)},
      // The mesh's apex lies at t = 1.6 of this segment: past its end, so no hit.
      {"short of the mesh", ZCVector3(100.0f, -5.0f, 10.0f), ZCVector3(100.0f, -5.0f, 5.0f), false, 0.0f,
       ZCVector3(0.0f, 0.0f, 0.0f)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZUArray<ZCHitRecord> hits;
    EXPECT_EQ(description.LineCheck(worldToOwner, ownerToWorld, c.start, c.end, 1, hits), c.hit);
    if (!c.hit)
    {
      EXPECT_EQ(hits.GetLength(), 0);
      continue;
    }
    // Only a minimum is asserted: the segment meets the mesh at its apex, where three faces join.
    // The nearest hit is the last one in any case.
    ASSERT_GE(hits.GetLength(), 1);
    const ZCHitRecord& nearest = hits.GetLast();
    EXPECT_NEAR(nearest.mTParam, c.t, 1e-4f);
    EXPECT_NEAR(nearest.mLocation.mX, 100.0f, 1e-4f);
    EXPECT_NEAR(nearest.mNormal.GetLength(), 1.0f, 1e-4f);
    // A zero normal in the table means the direction is not checked. At the apex it depends on
    // which of the joining faces is reported.
    if (!c.normal.IsZero())
    {
      EXPECT_NEAR(nearest.mNormal.mZ, c.normal.mZ, 1e-4f);
    }
  }
}

TEST_F(CollisionShapeTest, DebugDrawingRecordsEachDrawnKind)
{
  ZCCollisionShapeDescription description = {};
  description.mBoxes.Append(Box(ZCVector3(1.0f, 1.0f, 1.0f)));
  description.mSpheres.Append(Sphere(ZCVector3(0.0f, 0.0f, 0.0f), 0.0f));  // no radius: not drawn
  description.mSpheres.Append(Sphere(ZCVector3(0.0f, 0.0f, 0.0f), 2.0f));
  description.mConvexMeshes.Append(Tetrahedron());
  // The capsule's kind stays zero and the test does not call SetShapeTypes, so drawing cannot
  // count on the caller having set kinds.
  ZCCollisionShapeCapsule capsule = {};
  capsule.mRadius = 1.0f;
  capsule.mLength = 4.0f;
  description.mCapsules.Append(capsule);
  description.mCylinders.Append(ZCCollisionShapeCylinder{});
  ZRResetDebugDraw();
  description.DrawDebug(Identity());
  // One box, one sphere, the mesh's four triangles and one capsule. The sphere without a radius
  // and the cylinder add no call, so the triangles take places 2 to 5 and the capsule place 6.
  ASSERT_EQ(gDebugDrawShapeCalls.GetLength(), 1 + 1 + 4 + 1);
  EXPECT_EQ(gDebugDrawShapeCalls[0].mKind, EDDS_OrientedBox);
  EXPECT_EQ(gDebugDrawShapeCalls[1].mKind, EDDS_Sphere);
  EXPECT_EQ(gDebugDrawShapeCalls[1].mSegments, 16);
  EXPECT_EQ(gDebugDrawShapeCalls[2].mKind, EDDS_Triangle);
  EXPECT_EQ(gDebugDrawShapeCalls[6].mKind, EDDS_Capsule);
  // The length of 4 lies along y in the recorded call.
  EXPECT_EQ(gDebugDrawShapeCalls[6].mB, ZCVector3(0.0f, 4.0f, 0.0f));
  ZRResetDebugDraw();
  EXPECT_TRUE(gDebugDrawShapeCalls.IsEmpty());
}
}  // namespace
