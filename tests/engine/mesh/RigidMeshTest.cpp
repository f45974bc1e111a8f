// Rigid meshes: render units on the recording device (count, layout, tangents, index width),
// their release and rebuild, bounds, material repair at load, line checks over the render
// triangles, rebuilding from triangles, and the engine meshes made by their generators.
#include <cmath>
#include <cstring>

#include "foundation/object/GarbageCollecting.h"
#include "tests/engine/mesh/RigidMeshFixture.h"
#include "tools/zsectorgen/SectorWriter.h"

namespace
{
// Drives rigid meshes from memory: most tests build sections, call CreatePlatformResources, then
// read the render units and their vertex and index bytes back. Other tests reach the same units
// through PostLoad and SetFromTriangles, or start from sector text and check the generated
// geometry. Line checks work on render units rather than on raw sections, so units must exist
// before a hit can be expected. Two globals, gIsRendererReady and the donk material hook, are
// changed by single tests and put back before they end.
class RigidMeshTest : public ZTRigidMeshTest
{
};

// A right triangle in the plane z = 0. The order kA, kB, kC gives the normal +z, which the rebuild
// test relies on.
const ZCVector3 kA(0.0f, 0.0f, 0.0f);
const ZCVector3 kB(1.0f, 0.0f, 0.0f);
const ZCVector3 kC(0.0f, 1.0f, 0.0f);

// Copies three floats out by memcpy, so the offset needs no alignment. Nothing checks the range:
// the caller must leave 12 bytes after inOffset.
ZCVector3 ReadVector(const std::vector<uint8>& inBytes, size_t inOffset)
{
  ZCVector3 v;
  std::memcpy(&v, inBytes.data() + inOffset, 12);
  return v;
}

// Substring match over the captured log lines. An empty list gives false.
bool Contains(const std::vector<std::u16string>& inLines, const std::u16string& inPart)
{
  for (const std::u16string& line : inLines)
    if (line.find(inPart) != std::u16string::npos)
      return true;
  return false;
}

TEST_F(RigidMeshTest, RenderUnitsStopAtTheFirstSectionWithoutPositions)
{
  const ZCMeshSection full = Section({kA, kB, kC}, {0, 1, 2});
  const ZCMeshSection empty = Section({}, {});
  struct Case
  {
    const char* mName;
    std::vector<ZCMeshSection> mSections;
    int32 mUnits;
  };
  // Building stops at the gap instead of skipping it. In the second case the full section after
  // the empty one gets no unit, so four sections give 2 units, and unit i still belongs to section
  // i.
  const Case cases[] = {
      {"empty first section", {empty, full}, 0},
      {"empty third section", {full, full, empty, full}, 2},
      {"all drawn", {full, full}, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZORigidMesh* mesh = MakeMesh({});
    for (const ZCMeshSection& section : c.mSections)
      mesh->mMeshSections.Append(section);
    mesh->CreatePlatformResources();
    EXPECT_EQ(mesh->mRigidMeshRenderUnits.GetLength(), c.mUnits);
  }
  // Without a device nothing is built, so collision over render triangles finds nothing.
  gIsRendererReady = false;
  ZORigidMesh* mesh = MakeMesh({full});
  mesh->CreatePlatformResources();
  EXPECT_EQ(mesh->mRigidMeshRenderUnits.GetLength(), 0);
  // The flag is global, so it must be set back or later tests would build no units. The check
  // above does not abort the test, so this line is reached even when it fails.
  gIsRendererReady = true;
}

TEST_F(RigidMeshTest, VerticesFollowTheLayoutWithTheTangentRule)
{
  // Positions and coordinates only: 12 + 8 bytes.
  ZORigidMesh* plain = MakeMesh({Section({kA, kB, kC}, {0, 1, 2}, {}, {{0, 0}, {1, 0}, {0, 1}})});
  plain->CreatePlatformResources();
  ASSERT_EQ(plain->mRigidMeshRenderUnits.GetLength(), 1);
  EXPECT_EQ(plain->mRigidMeshRenderUnits[0]->mVertexBuffer->mElementSize, 20);
  const std::vector<uint8> plainBytes = Bytes(plain->mRigidMeshRenderUnits[0]->mVertexBuffer);
  float uv[2];
  // Skips vertex 0 (20 bytes) and the position of vertex 1 (12 bytes), which lands on the
  // coordinates of kB, given as (1, 0).
  std::memcpy(uv, plainBytes.data() + 20 + 12, 8);
  EXPECT_EQ(uv[0], 1.0f);
  EXPECT_EQ(uv[1], 0.0f);

  // Makes (r, 0, r) a unit vector, since r * r + r * r = 1.
  const float r = std::sqrt(0.5f);
  struct Case
  {
    const char* mName;
    ZCVector3 mNormal;
    bool mStoredTangent;
    ZCVector3 mTangent;
  };
  // Without stored tangents the tangent is the z axis made perpendicular to the normal. For the
  // tilted one, z . n = r, so z - r * n = (-0.5, 0, 0.5), which normalises to (-r, 0, r). For a
  // normal along z this difference is zero and has no direction, so +x is expected instead.
  const Case cases[] = {
      {"normal exactly +z", ZCVector3(0, 0, 1), false, ZCVector3(1, 0, 0)},
      {"normal exactly -z", ZCVector3(0, 0, -1), false, ZCVector3(1, 0, 0)},
      {"tilted normal: z minus its part along n", ZCVector3(r, 0, r), false, ZCVector3(-r, 0, r)},
      {"stored tangent", ZCVector3(1, 0, 0), true, ZCVector3(0, 1, 0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // One normal per position; a list of another length would be left out of the layout.
    ZCMeshSection section = Section({kA, kB, kC}, {0, 1, 2}, {c.mNormal, c.mNormal, c.mNormal});
    // The flag sits in the loop condition, so the first three cases append nothing and their
    // tangents must be derived.
    for (int32 i = 0; c.mStoredTangent && i < 3; ++i)
      section.mTextureTangents.Append(c.mTangent);
    ZORigidMesh* mesh = MakeMesh({section});
    mesh->CreatePlatformResources();
    ASSERT_EQ(mesh->mRigidMeshRenderUnits.GetLength(), 1);
    ZCRigidMeshRenderUnit* unit = mesh->mRigidMeshRenderUnits[0];
    // Four vectors of 12 bytes: position, normal, tangent and a third axis. The reads below add 48
    // to look at vertex 1, because vertex 0 lies at the origin and would tell less.
    ASSERT_EQ(unit->mVertexBuffer->mElementSize, 48);
    const std::vector<uint8> bytes = Bytes(unit->mVertexBuffer);
    EXPECT_TRUE(ReadVector(bytes, 48 + 0).IsAlmostEqual(kB));
    EXPECT_TRUE(ReadVector(bytes, 48 + 12).IsAlmostEqual(c.mNormal));
    EXPECT_TRUE(ReadVector(bytes, 48 + 24).IsAlmostEqual(c.mTangent));
    EXPECT_TRUE(ReadVector(bytes, 48 + 36).IsAlmostEqual(c.mTangent ^ c.mNormal));
  }
}

TEST_F(RigidMeshTest, IndicesAreShortUpTo65536VerticesAndWholeAbove)
{
  struct Case
  {
    int32 mVertices;
    int32 mElementSize;
  };
  // With 65536 vertices the highest index is 65535, which still fits 16 bits. One vertex more
  // makes index 65536 possible, and the whole buffer goes to 4 bytes.
  for (const Case& c : {Case{65536, 2}, Case{65537, 4}})
  {
    SCOPED_TRACE(c.mVertices);
    ZORigidMesh* mesh = MakeMesh({Section({}, {})});
    ZCMeshSection& section = mesh->mMeshSections[0];
    section.mVertPositions.InsertZeroed(0, c.mVertices);
    // Seven indices: two whole triangles, the last index beyond them.
    for (int32 index : {0, 1, c.mVertices - 1, 2, 3, 65535, 4})
      section.mIndices.Append(index);
    mesh->CreatePlatformResources();
    ZCRigidMeshRenderUnit* unit = mesh->mRigidMeshRenderUnits[0];
    EXPECT_EQ(unit->mPrimitiveType, 3);
    EXPECT_EQ(unit->mPrimitiveCount, 2);
    EXPECT_EQ(unit->mMinVertexIndex, 0);
    EXPECT_EQ(unit->mMaxVertexIndex, c.mVertices - 1);
    ASSERT_EQ(unit->mIndexBuffer->mElementSize, c.mElementSize);
    const std::vector<uint8> bytes = Bytes(unit->mIndexBuffer);
    // Must start at zero: in the short case memcpy fills only the two low bytes, and the upper two
    // have to stay 0 for the comparison.
    uint32 last = 0;
    std::memcpy(&last, bytes.data() + 2 * c.mElementSize, c.mElementSize);
    EXPECT_EQ(last, uint32(c.mVertices - 1));
  }
}

TEST_F(RigidMeshTest, BadIndicesAndArraysOfTheWrongLengthNeverReachTheDevice)
{
  // The capture has to exist before the resources are created, since the line about the array is
  // logged then.
  ZTestLogCapture log;
  // Of three vertices, index 7 is past the end and -1 is below the start. Both are expected to
  // come out as 0, a valid vertex, with the index count unchanged.
  ZCMeshSection section = Section({kA, kB, kC}, {0, 7, -1}, {ZCVector3(0, 0, 1)});
  ZORigidMesh* mesh = MakeMesh({section, section});
  mesh->CreatePlatformResources();
  ASSERT_EQ(mesh->mRigidMeshRenderUnits.GetLength(), 2);
  // The single normal is no per-vertex list: the layout holds the position alone.
  EXPECT_EQ(mesh->mRigidMeshRenderUnits[0]->mVertexBuffer->mElementSize, 12);
  const std::vector<uint8> bytes = Bytes(mesh->mRigidMeshRenderUnits[0]->mIndexBuffer);
  // Three vertices give the short index format, so the bytes can be read as uint16.
  const uint16* indices = reinterpret_cast<const uint16*>(bytes.data());
  EXPECT_EQ(indices[1], 0);
  EXPECT_EQ(indices[2], 0);
  // Both sections carry the same short normal list, so a message per section would count 2 here.
  int32 arrayLines = 0;
  for (const std::u16string& line : log.Lines())
    arrayLines += line.find(u"vertex array of 1 entries") != std::u16string::npos ? 1 : 0;
  EXPECT_EQ(arrayLines, 1) << "once per mesh";
}

TEST_F(RigidMeshTest, ReleaseKeepsTheSlotsAndTheNextCreateRebuildsEveryUnit)
{
  ZORigidMesh* mesh = MakeMesh({Section({kA, kB, kC}, {0, 1, 2}), Section({kA, kB, kC}, {0, 1, 2})});
  mesh->CreatePlatformResources();
  mesh->ReleasePlatformResources();
  // Release empties the slots but keeps the array length, so code that walks the units after a
  // release meets null entries.
  ASSERT_EQ(mesh->mRigidMeshRenderUnits.GetLength(), 2);
  EXPECT_EQ(mesh->mRigidMeshRenderUnits[0], nullptr);
  EXPECT_EQ(mesh->mRigidMeshRenderUnits[1], nullptr);
  mesh->CreatePlatformResources();
  ASSERT_EQ(mesh->mRigidMeshRenderUnits.GetLength(), 2);
  // A rebuild that looked only at the length would take the two null slots for finished units.
  EXPECT_NE(mesh->mRigidMeshRenderUnits[0], nullptr);
  EXPECT_NE(mesh->mRigidMeshRenderUnits[1], nullptr);
  // Unlike release, this drops the slots themselves.
  mesh->DestroyRenderUnits();
  EXPECT_EQ(mesh->mRigidMeshRenderUnits.GetLength(), 0);
}

TEST_F(RigidMeshTest, BoundsJoinSectionsAndShapesAndKeepStoredBoundsWhileTheRadiusIsSet)
{
  // The sphere below covers (-5, -1, -1) to (-3, 1, 1). Joined with the points it sets the
  // minimum, while the second section sets the maximum (5, 6, 7).
  ZORigidMesh* mesh = MakeMesh({Section({}, {}), Section({ZCVector3(2, 3, 4), ZCVector3(5, 6, 7)}, {})});
  ZCCollisionShapeSphere sphere = {};
  sphere.mRadius = 1.0f;
  sphere.mOrigin = ZCVector3(-4, 0, 0);
  mesh->mCollisionShapeDescription.mSpheres.Append(sphere);
  mesh->ComputeBounds(true);
  // The empty first section leaves the zero box, so the origin stays inside.
  EXPECT_TRUE(mesh->mBoundingBox.mMin.IsAlmostEqual(ZCVector3(-5, -1, -1)));
  EXPECT_TRUE(mesh->mBoundingBox.mMax.IsAlmostEqual(ZCVector3(5, 6, 7)));
  // The test never assigned a type to the shape; computing the bounds is expected to leave it
  // tagged.
  EXPECT_EQ(mesh->mCollisionShapeDescription.mSpheres[0].mType, ECSK_Sphere);

  mesh->UpdateBoundingSphereRadius();
  // The radius reaches from the mesh origin to the farthest box corner, (5, 6, 7), not from the
  // box centre: sqrt(110), about 10.49.
  EXPECT_NEAR(mesh->mBoundingSphereRadius, std::sqrt(25.0f + 36.0f + 49.0f), 1e-4f);
  // A box that the sections would not give. With the radius already set, the unforced call must
  // leave it alone; recomputing would bring back (5, 6, 7).
  mesh->mBoundingBox = ZCBox3(0, 0, 0, 1, 1, 1);
  mesh->ComputeBounds(false);
  EXPECT_TRUE(mesh->mBoundingBox.mMax.IsAlmostEqual(ZCVector3(1, 1, 1)));
}

TEST_F(RigidMeshTest, LoadGrowsAShortMaterialListWithTheDefaultAndNamesTheMesh)
{
  ZTestLogCapture log;
  ZOMaterial* own = MakeMaterial(0, false);
  ZORigidMesh* mesh = MakeMesh({Section({kA, kB, kC}, {0, 1, 2}), Section({kA, kB, kC}, {0, 1, 2}),
                                Section({kA, kB, kC}, {0, 1, 2})});
  mesh->mMaterials.Append(own);
  // Three sections against one material: slot 0 keeps its own and slots 1 and 2 are filled. The
  // same call also creates the units and the bounds, checked further down.
  mesh->PostLoad();
  ASSERT_EQ(mesh->mMaterials.GetLength(), 3);
  EXPECT_EQ(mesh->mMaterials[0], own);
  EXPECT_EQ(mesh->mMaterials[1], mDefault);
  EXPECT_EQ(mesh->mMaterials[2], mDefault);
  EXPECT_TRUE(Contains(log.Lines(), mesh->GetFullPath().GetCString()));
  EXPECT_EQ(mesh->mRigidMeshRenderUnits.GetLength(), 3);
  EXPECT_GT(mesh->mBoundingSphereRadius, 0.0f);

  // Editing the list repairs it the same way.
  mesh->mMaterials.Clear();
  mesh->mMaterials.Append(own);
  // The repair runs on the change notice for this member, not on the Append itself.
  mesh->OnMemberVarChanged(u"mMaterials");
  ASSERT_EQ(mesh->mMaterials.GetLength(), 3);
  EXPECT_EQ(mesh->mMaterials[2], mDefault);
}

// A material turned translucent or unlit reaches the donks that draw with it at once, as the
// start-up hook runs it: live donks take the new draw passes, a class template keeps its own.
TEST_F(RigidMeshTest, ABlendModeChangeRenewsTheFlagsOfLiveDonksOnly)
{
  ZOMaterial* glass = MakeMaterial(EBM_Opaque, false);
  ZORigidMesh* mesh = MakeMesh({Section({kA, kB, kC}, {0, 1, 2})});
  mesh->mMaterials.Append(glass);
  // The material flags are computed before the template flag is set, so both donks start from
  // 0x401 and can only differ through the later update.
  auto makeDonk = [&](bool inTemplate) {
    auto* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), mUniverse);
    donk->mRigidMesh = mesh;
    donk->UpdateMaterials();
    if (inTemplate)
      donk->SetFlags(EOF_IsTemplate);
    return donk;
  };
  ZORigidMeshDonk* live = makeDonk(false);
  ZORigidMeshDonk* stored = makeDonk(true);
  EXPECT_EQ(live->mUsedMaterialFlags, 0x401u);

  // The hook is global. It is saved here and put back below, so that later tests see the one they
  // started with.
  void (*saved)() = gUpdateAllDonkMaterialsHook;
  ZFInstallDonkMaterialUpdate();
  glass->mBlendMode = EBM_Translucent;
  // Assigning the field alone informs nobody; this notice is what leads to the hook and from there
  // to the donks.
  glass->OnMemberVarChanged(u"mBlendMode");
  EXPECT_EQ(live->mUsedMaterialFlags, 0x402u);
  EXPECT_EQ(stored->mUsedMaterialFlags, 0x401u);
  glass->mIsUnlit = 1;
  glass->OnMemberVarChanged(u"mIsUnlit");
  // Going translucent swapped 0x1 for 0x2, and going unlit drops 0x400, leaving 0x2 alone.
  EXPECT_EQ(live->mUsedMaterialFlags, 0x2u);
  gUpdateAllDonkMaterialsHook = saved;
  stored->ClearFlags(EOF_IsTemplate);
}

TEST_F(RigidMeshTest, LineChecksOverTheRenderTriangles)
{
  // Three parallel squares' halves at x = 1, 2, 3 facing the segment from the origin.
  auto wall = [](float inX) {
    // The x axis passes through (inX, 0, 0), well inside the triangle, so no hit depends on how an
    // edge is treated.
    return std::vector<ZCVector3>{ZCVector3(inX, -1, -1), ZCVector3(inX, 1, -1), ZCVector3(inX, 0, 2)};
  };
  ZCMeshSection section = Section({}, {});
  // The storage order 3, 1, 2 is deliberate for the 0x1 check: in the order 1, 2, 3 only the first
  // would count.
  for (float x : {3.0f, 1.0f, 2.0f})
    for (const ZCVector3& p : wall(x))
      section.mVertPositions.Append(p);
  for (int32 i = 0; i < 9; ++i)
    section.mIndices.Append(i);
  ZORigidMesh* mesh = MakeMesh({section});
  ZCMatrix identity;
  identity.SetIdentity();
  // The segment is 10 long and starts at the origin, so a wall at x is hit at mTParam = x / 10.
  const ZCVector3 start(0, 0, 0), end(10, 0, 0);

  ZUArray<ZCHitRecord> hits;
  EXPECT_FALSE(mesh->LineCheckAllHits(identity, identity, start, end, 0, hits)) << "no render units, no hit";
  mesh->CreatePlatformResources();
  EXPECT_TRUE(mesh->LineCheckAllHits(identity, identity, start, end, 0, hits));
  EXPECT_EQ(hits.GetLength(), 3) << "every crossed triangle";
  hits.Clear();
  // With 0x1: 3, then 1 (nearer); 2 is farther than 1 and does not count.
  EXPECT_TRUE(mesh->LineCheckAllHits(identity, identity, start, end, 0x1, hits));
  ASSERT_EQ(hits.GetLength(), 2);
  EXPECT_NEAR(hits[0].mTParam, 0.3f, 1e-5f);
  EXPECT_NEAR(hits[1].mTParam, 0.1f, 1e-5f);
  EXPECT_TRUE(hits[1].mLocation.IsAlmostEqual(ZCVector3(1, 0, 0)));
  // Only the size is compared, because the sign of the normal depends on the winding.
  EXPECT_NEAR(std::fabs(hits[1].mNormal.mX), 1.0f, 1e-5f);
  hits.Clear();

  ZCHitRecord nearest = {};
  EXPECT_TRUE(mesh->LineCheck(identity, identity, start, end, 0, nearest));
  // The nearest wall is stored second, so returning the first triangle found would give 0.3 and
  // fail.
  EXPECT_NEAR(nearest.mTParam, 0.1f, 1e-5f);

  // Two triangles at the same place: the first appended wins.
  ZCMeshSection twins = Section({}, {});
  for (int32 copy = 0; copy < 2; ++copy)
    for (const ZCVector3& p : wall(5.0f))
      twins.mVertPositions.Append(p);
  // The second faces the other way, so the two hits differ in their normals only.
  for (int32 i : {0, 1, 2, 3, 5, 4})
    twins.mIndices.Append(i);
  ZORigidMesh* tie = MakeMesh({twins});
  tie->CreatePlatformResources();
  ZCHitRecord first = {};
  ASSERT_TRUE(tie->LineCheck(identity, identity, start, end, 0, first));
  hits.Clear();
  tie->LineCheckAllHits(identity, identity, start, end, 0, hits);
  ASSERT_EQ(hits.GetLength(), 2);
  // Compared exactly, not with a tolerance: only a true tie leaves the choice to the order of the
  // triangles.
  EXPECT_EQ(hits[0].mTParam, hits[1].mTParam);
  EXPECT_NE(hits[0].mNormal.mX, hits[1].mNormal.mX);
  EXPECT_EQ(first.mNormal.mX, hits[0].mNormal.mX);
  hits.Clear();
}

TEST_F(RigidMeshTest, SetFromTrianglesRebuildsOneSectionWithTheNormalNotRenormalised)
{
  // Starts with two sections to show that the rebuild replaces them instead of adding to them.
  ZORigidMesh* mesh = MakeMesh({Section({kA, kB, kC}, {0, 1, 2}), Section({kA, kB, kC}, {0, 1, 2})});
  ZUArray<ZCTexturedTriangle> triangles;
  ZCTexturedTriangle triangle;
  triangle.mTriangle = ZCTriangle3(kA, kB, kC, true);
  triangle.mUVs[0] = ZCVector2(0, 0);
  triangle.mUVs[1] = ZCVector2(1, 0);
  triangle.mUVs[2] = ZCVector2(0, 1);
  triangles.Append(triangle);
  triangles.Append(triangle);
  // Scales by 2 along the three axes; element 3 moves along x by 10. Vertex 4 is kB of the second
  // triangle, so its x becomes 2 * 1 + 10 = 12.
  ZCMatrix scale;
  scale.SetIdentity();
  scale.mElements[0] = 2.0f;
  scale.mElements[5] = 2.0f;
  scale.mElements[10] = 2.0f;
  scale.mElements[3] = 10.0f;
  mesh->SetFromTriangles(triangles, scale);
  ASSERT_EQ(mesh->mMeshSections.GetLength(), 1);
  const ZCMeshSection& section = mesh->mMeshSections[0];
  ASSERT_EQ(section.mVertPositions.GetLength(), 6);
  // The two triangles are identical, yet no corners are shared: each has three vertices of its own
  // and the indices just count up.
  EXPECT_EQ(section.mIndices[4], 4);
  EXPECT_TRUE(section.mVertPositions[4].IsAlmostEqual(ZCVector3(12, 0, 0)));
  // The normal goes through the scale but not the move, so (0, 0, 1) becomes (0, 0, 2) and keeps
  // that length.
  EXPECT_TRUE(section.mVertNormals[4].IsAlmostEqual(ZCVector3(0, 0, 2)));
  EXPECT_EQ(section.mTextureCoordinates[5].mY, 1.0f);
  EXPECT_TRUE(section.mTextureTangents.IsEmpty());
  EXPECT_EQ(mesh->mRigidMeshRenderUnits.GetLength(), 1);
  triangles.Clear();
}

TEST_F(RigidMeshTest, TheEngineMeshesAreGeneratedFromTheirStatements)
{
  const char* source =
      "[Engine.ZORigidMesh Cube]\n"
      "generate CubeMesh 1\n"
      "[Engine.ZORigidMesh Sphere]\n"
      "generate SphereMesh 1 16 8\n";
  ZCSectorText text;
  std::string error;
  ASSERT_TRUE(ZFParseSectorText(source, std::strlen(source), text, error)) << error;
  ASSERT_NE(ZFBuildSectorContainer(u"Meshes", text, error), nullptr) << error;
  ZORigidMesh* cube = FindRigidMeshByName(u"Meshes.Cube");
  ZORigidMesh* sphere = FindRigidMeshByName(u"Meshes.Sphere");
  ASSERT_TRUE(cube && sphere);
  const ZCMeshSection& box = cube->mMeshSections[0];
  // Six faces with four corners each; corners are not shared between faces, since each face needs
  // its own normal. Two triangles per face give 6 * 2 * 3 = 36 indices.
  EXPECT_EQ(box.mVertPositions.GetLength(), 24);
  EXPECT_EQ(box.mVertNormals.GetLength(), 24);
  EXPECT_EQ(box.mTextureCoordinates.GetLength(), 24);
  EXPECT_EQ(box.mIndices.GetLength(), 36);
  ASSERT_EQ(cube->mCollisionShapeDescription.mBoxes.GetLength(), 1);
  // The 1 in the statement is a half extent: the cube runs from the origin to 1 on each positive
  // side.
  EXPECT_TRUE(cube->mCollisionShapeDescription.mBoxes[0].mDimensions.IsAlmostEqual(ZCVector3(1, 1, 1)));
  EXPECT_TRUE(cube->mBoundingBox.mMax.IsAlmostEqual(ZCVector3(1, 1, 1)));
  // Every triangle's normal points outward, along its corners' stored normal.
  for (int32 i = 0; i < 36; i += 3)
  {
    const ZCTriangle3 t(box.mIndices, box.mVertPositions, i, true);
    // Unit vectors pointing the same way give 1, and a triangle wound the wrong way would give
    // about -1.
    EXPECT_GT(t.normal.Dot(box.mVertNormals[box.mIndices[i]]), 0.99f);
  }
  const ZCMeshSection& round = sphere->mMeshSections[0];
  // 16 segments and 8 rings need one more column and row of vertices: the seam column is stored
  // twice so that its coordinates can differ.
  EXPECT_EQ(round.mVertPositions.GetLength(), 17 * 9);
  // A full grid has 2 * 16 * 8 = 256 triangles. In the rows at the two poles one of each pair
  // collapses to nothing, so 32 are left out and 224 remain.
  EXPECT_EQ(round.mIndices.GetLength(), 3 * (2 * 16 * 8 - 2 * 16));
  ASSERT_EQ(sphere->mCollisionShapeDescription.mSpheres.GetLength(), 1);
  EXPECT_EQ(sphere->mCollisionShapeDescription.mSpheres[0].mRadius, 1.0f);
  // Measured to the corner (1, 1, 1) of the bounding box, so it is larger than the collision
  // radius of 1.
  EXPECT_NEAR(sphere->mBoundingSphereRadius, std::sqrt(3.0f), 1e-4f);
  EXPECT_EQ(FindRigidMeshByName(u"Meshes"), nullptr);

  // A negative size, too few segments, and a class that is not a mesh. All three parse; only
  // building the container rejects them.
  const char* bad[] = {"[Engine.ZORigidMesh C]\ngenerate CubeMesh -1\n",
                       "[Engine.ZORigidMesh C]\ngenerate SphereMesh 1 2 8\n",
                       "[Engine.ZEEntity C]\ngenerate CubeMesh 1\n"};
  for (const char* line : bad)
  {
    SCOPED_TRACE(line);
    ZCSectorText badText;
    ASSERT_TRUE(ZFParseSectorText(line, std::strlen(line), badText, error));
    EXPECT_EQ(ZFBuildSectorContainer(u"BadMeshes", badText, error), nullptr);
    // rfind from position 0 matches only at the start, so the message must begin with the line of
    // the generate statement.
    EXPECT_EQ(error.rfind("line 2", 0), 0u) << error;
    // Each round builds under the name BadMeshes again, so objects left by the failed attempt are
    // collected before the next one.
    ZFCollectGarbage();
  }
}
}  // namespace
