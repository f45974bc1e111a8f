// Solid-geometry brush meshes and donks: the box's geometry tables, rebuilding on edits, and the
// triangles and planes a brush hands to the boolean step.
#include <gtest/gtest.h>

#include "engine/mesh/CSGMesh.h"
#include "engine/world/CSGEntity.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/world/WorldFixture.h"

namespace
{
// Checks brush geometry at two stages: the tables a box mesh builds from its half-extents, and the
// world-space triangles and planes a donk derives from mesh sections. Setting the extents fills
// one mesh section, a collision box and a bounding box, and these must agree with each other.
// Writing the extents directly leaves those three stale until the change notification names a
// member that triggers a rebuild. The donk's output follows the section's face order, so the plane
// checks rely on the order fixed by the table test.
class CSGMeshTest : public ZTWorldTest
{
};
}  // namespace

TEST_F(CSGMeshTest, BoxRebuildsFromAbsoluteExtentsInTheFaceOrder)
{
  ZOCSGBoxMesh* mesh = ZFCreateObjectOfClass<ZOCSGBoxMesh>(ZUID(), nullptr);
  // The negative components check that the sign is dropped: (-1, 2, -3) is stored as (1, 2, 3),
  // half the box's size on each axis.
  mesh->SetExtents(ZCVector3(-1, 2, -3));
  EXPECT_EQ(mesh->mExtents, ZCVector3(1, 2, 3));
  ASSERT_EQ(mesh->mMeshSections.GetLength(), 1);
  const ZCMeshSection& section = mesh->mMeshSections[0];
  // Each of the six faces has four vertices of its own, 24 in all, because a corner shared by
  // three faces needs a different normal for each. Two triangles per face give the 36 indices.
  ASSERT_EQ(section.mVertPositions.GetLength(), 24);
  ASSERT_EQ(section.mVertNormals.GetLength(), 24);
  ASSERT_EQ(section.mTextureCoordinates.GetLength(), 24);
  ASSERT_EQ(section.mIndices.GetLength(), 36);
  // Face by face: its first corner, its normal, and the first corner's coordinates (1, 1).
  struct Face
  {
    ZCVector3 firstCorner;
    ZCVector3 normal;
  };
  const Face faces[6] = {{{-1, -2, -3}, {0, 0, -1}}, {{-1, 2, -3}, {0, 1, 0}}, {{1, 2, -3}, {1, 0, 0}},
                         {{-1, -2, 3}, {0, 0, 1}},   {{-1, -2, 3}, {0, -1, 0}}, {{-1, -2, 3}, {-1, 0, 0}}};
  for (int32 f = 0; f < 6; ++f)
  {
    SCOPED_TRACE(f);
    EXPECT_EQ(section.mVertPositions[4 * f], faces[f].firstCorner);
    for (int32 k = 0; k < 4; ++k)
      EXPECT_EQ(section.mVertNormals[4 * f + k], faces[f].normal);
    EXPECT_EQ(section.mTextureCoordinates[4 * f].mX, 1.0f);
    EXPECT_EQ(section.mTextureCoordinates[4 * f + 2].mY, 0.0f);
    // Both triangles of a face start at its first corner and share the diagonal to its third. Face
    // 1, for example, uses 4, 5, 6 and 4, 6, 7.
    const int32 expected[6] = {4 * f, 4 * f + 1, 4 * f + 2, 4 * f, 4 * f + 2, 4 * f + 3};
    for (int32 k = 0; k < 6; ++k)
      EXPECT_EQ(section.mIndices[6 * f + k], expected[k]);
  }
  ASSERT_EQ(mesh->mCollisionShapeDescription.mBoxes.GetLength(), 1);
  EXPECT_EQ(mesh->mCollisionShapeDescription.mBoxes[0].mDimensions, ZCVector3(1, 2, 3));
  EXPECT_EQ(mesh->mBoundingBox.mMin, ZCVector3(-1, -2, -3));
  EXPECT_EQ(mesh->mBoundingBox.mMax, ZCVector3(1, 2, 3));
}

TEST_F(CSGMeshTest, EditingTheExtentsRebuilds)
{
  struct Case
  {
    const ZChar* path;
    bool rebuilds;
  };
  const Case cases[] = {{u"mExtents", true}, {u"mX", true}, {u"mY", true}, {u"mZ", true}, {u"mMaterials", false}};
  for (const Case& c : cases)
  {
    ZOCSGBoxMesh* mesh = ZFCreateObjectOfClass<ZOCSGBoxMesh>(ZUID(), nullptr);
    mesh->SetExtents(ZCVector3(1, 1, 1));
    // A direct write, so the shape and bounds still hold 1 from SetExtents. They become 4 only if
    // the path named below causes a rebuild.
    mesh->mExtents.mY = -4;
    mesh->OnMemberVarChanged(c.path);
    EXPECT_EQ(mesh->mCollisionShapeDescription.mBoxes[0].mDimensions.mY, c.rebuilds ? 4.0f : 1.0f);
    EXPECT_EQ(mesh->mBoundingBox.mMax.mY, c.rebuilds ? 4.0f : 1.0f);
  }
}

TEST_F(CSGMeshTest, BrushesHandOverWorldTrianglesAndPlanes)
{
  // A box brush at (10, 0, 0): the same twelve triangles, but its six faces as planes.
  ZECSGMeshEntity* box = ZFCreateCSGBoxEntity(mSpawnSector->GetAbsoluteContainer(), u"PlaneBox", ZCVector3(1, 2, 3),
                                              ZCVector3(10, 0, 0));
  ASSERT_NE(box, nullptr);
  ZUArray<ZCTexturedTriangle3> triangles;
  ZUArray<ZCPlane3> planes;
  static_cast<ZOCSGMeshDonk*>(box->mMainDonk)->GetWorldTrianglesAndPlanes(triangles, planes);
  EXPECT_EQ(triangles.GetLength(), 12);
  ASSERT_EQ(planes.GetLength(), 6);
  // Planes keep the face order of the box table, so index 2 is the +x face, at 10 + 1 = 11, and
  // index 3 is the +z face.
  EXPECT_EQ(planes[2].normal, ZCVector3(1, 0, 0));
  EXPECT_FLOAT_EQ(planes[2].point.mX, 11.0f);
  EXPECT_EQ(planes[3].normal, ZCVector3(0, 0, 1));
  EXPECT_FLOAT_EQ(planes[3].point.mZ, 3.0f);
  EXPECT_FLOAT_EQ(triangles[0].A.mX, 9.0f);

  // A generic brush: one plane per triangle. Its section has a bad index and no coordinates.
  ZECSGMeshEntity* brush =
      ZFCreateCSGMeshEntity(mSpawnSector->GetAbsoluteContainer(), u"PlaneMesh", ZCVector3(0, 0, 0));
  ASSERT_NE(brush, nullptr);
  ZOCSGMeshDonk* donk = static_cast<ZOCSGMeshDonk*>(brush->mMainDonk);
  ZCMeshSection section{};
  for (const ZCVector3& p : {ZCVector3(0, 0, 0), ZCVector3(1, 0, 0), ZCVector3(0, 1, 0)})
    section.mVertPositions.Append(p);
  // With three vertices, index 7 is out of range, so the second triangle must be dropped along
  // with its plane while the first survives.
  for (int32 i : {0, 1, 2, 0, 2, 7})
    section.mIndices.Append(i);
  donk->mRigidMesh->mMeshSections.Append(section);
  triangles.Reset();
  planes.Reset();
  // The capture has to exist before the call below, or the warning would be missed.
  ZTestLogCapture log;
  donk->GetWorldTrianglesAndPlanes(triangles, planes);
  ASSERT_EQ(triangles.GetLength(), 1);
  ASSERT_EQ(planes.GetLength(), 1);
  EXPECT_EQ(triangles[0].texCoords[2].mX, 0.0f);
  EXPECT_EQ(planes[0].normal, ZCVector3(0, 0, 1));
  bool warned = false;
  for (const std::u16string& line : log.Lines())
    warned = warned || line.find(u"with invalid indices") != std::u16string::npos;
  EXPECT_TRUE(warned);

  // Only one material is kept; none gives the default.
  ZOCSGMesh* mesh = static_cast<ZOCSGMesh*>(donk->mRigidMesh);
  mesh->mMaterials.Reset();
  mesh->ResetMaterials();
  ASSERT_EQ(mesh->mMaterials.GetLength(), 1);
}
