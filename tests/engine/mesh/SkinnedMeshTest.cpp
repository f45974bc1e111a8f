/*
 * Checks CPU skinning, blend shapes, render units and skeleton bookkeeping of a skinned mesh
 * against results worked out by hand. The skinning tests share one path: MakeMesh builds the
 * bones, a hand-filled section is appended to the mesh, MakeDonk supplies the matrices, and Fill
 * returns the written vertices as floats that are read at fixed offsets. The section has to be in
 * the mesh before Fill, which looks it up by index. The remaining tests call the mesh's methods
 * directly and inspect its arrays. Changes to gIsEditor and gIsRendererReady are left for the
 * fixture to undo.
 */
#include <cmath>

#include "tests/engine/mesh/SkinnedMeshFixture.h"

namespace
{
ZCMatrix Translation(float inX, float inY, float inZ)
{
  ZCMatrix m;
  m.SetFromTranslation(ZCVector3(inX, inY, inZ));
  return m;
}

// A rotation of a quarter turn about z with a translation.
ZCMatrix QuarterTurnZ(float inX, float inY, float inZ)
{
  ZCMatrix m;
  // This turn takes (1, 0, 0) to (0, 1, 0), which is where the y values in the skinning cases come
  // from.
  m.SetFromQuatAndTranslation(ZCQuat(0.0f, 0.0f, 0.70710678f, 0.70710678f), ZCVector3(inX, inY, inZ));
  return m;
}

ZUID ZTShapeID(int32 inIndex)
{
  const ZChar name[] = {u'S', u'h', u'a', u'p', u'e', ZChar(u'A' + inIndex), 0};
  return ZUID(name);
}

// Bone indices and weights run in parallel, four per vertex in the usual layout. The lists are
// appended as given, without padding, so a caller can pass empty ones and add its own entries
// later.
ZCMeshSection OneVertexSection(const ZCVector3& inPosition, std::initializer_list<int32> inBones,
                               std::initializer_list<float> inWeights)
{
  ZCMeshSection section{};
  section.mVertPositions.Append(inPosition);
  for (int32 b : inBones)
    section.mBoneIndices.Append(b);
  for (float w : inWeights)
    section.mBoneWeights.Append(w);
  return section;
}
}  // namespace

// The skinning matrix is the weighted sum of all 16 elements of the influencing bones' matrices;
// -1 and bones outside the skeleton add nothing.
TEST_F(ZTSkinnedMeshTest, SkinningSumsTheWeightedBoneMatrices)
{
  struct Case
  {
    const char* mName;
    std::vector<int32> mBones;
    std::vector<float> mWeights;
    float mX, mY, mZ;
  };
  // Bone 0 moves by (10, 0, 0); bone 1 turns a quarter about z and moves by (0, 0, 4).
  // The vertex sits at (1, 0, 0).
  const Case cases[] = {
      {"no influence", {-1, -1, -1, -1}, {1, 1, 1, 1}, 0, 0, 0},
      {"one bone", {0, -1, -1, -1}, {1, 0, 0, 0}, 11, 0, 0},
      {"two bones blended", {0, 1, -1, -1}, {0.5f, 0.5f, 0, 0}, 5.5f, 0.5f, 2},
      {"bone past the skeleton", {7, 0, -1, -1}, {1, 0.5f, 0, 0}, 5.5f, 0, 0},
      {"negative bone", {-5, 1, -1, -1}, {1, 1, 0, 0}, 0, 1, 4},
      {"short arrays", {0, 1}, {1, 1}, 11, 1, 4},
  };
  // Bone 0 takes the vertex to (11, 0, 0) and bone 1 takes it to (0, 1, 4). Half of each gives
  // (5.5, 0.5, 2). Weights are not rescaled: skipping bone 7 leaves 0.5 of bone 0, so x is 5.5,
  // and two full weights add up to (11, 1, 4). With no valid bone the summed matrix is zero and
  // the vertex lands on the origin.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZOSkinnedMesh* mesh = MakeMesh({-1, 0});
    ZCMeshSection section = OneVertexSection(ZCVector3(1, 0, 0), {}, {});
    // The case holds vectors, which cannot be passed as initializer lists, so the entries are
    // appended here.
    for (int32 b : c.mBones)
      section.mBoneIndices.Append(b);
    for (float w : c.mWeights)
      section.mBoneWeights.Append(w);
    mesh->mMeshSections.Append(section);
    ZOSkinnedMeshDonk* donk = MakeDonk(mesh);
    donk->mVertTransformBoneMatrix[0] = Translation(10, 0, 0);
    donk->mVertTransformBoneMatrix[1] = QuarterTurnZ(0, 0, 4);
    const std::vector<float> out = Fill(mesh, 0, donk);
    // The section holds positions only, so its single vertex is three floats.
    ASSERT_EQ(out.size(), 3u);
    ZT_EXPECT_VEC3(out, c.mX, c.mY, c.mZ);
  }
}

// What each vertex writes follows the arrays the section holds; directions go through the 3 x 3
// part of the skinning matrix without renormalising.
TEST_F(ZTSkinnedMeshTest, VertexLayoutAndTangentFrame)
{
  // One row per combination of stored directions. mFloats is 15 for 3 position, 9 direction, 1
  // colour and 2 texture values, and drops to 6 when there are no normals, because then no
  // direction is written at all.
  struct Case
  {
    const char* mName;
    bool mNormals, mTangents, mBinormals;
    ZCVector3 mNormal;
    size_t mFloats;
    float mExpected[9];  // normal, tangent, binormal
  };
  // Where no binormal is used from the section, the expected one is tangent cross normal, halved
  // by the weight. Tangent x with normal z gives (0, -1, 0), hence -0.5 in y; normal -z flips that
  // sign. For a normal along x the generated tangent is z instead, as x would be parallel to the
  // normal.
  const Case cases[] = {
      // Weight 0.5 halves every direction: no renormalising after the transform.
      {"normal z, no tangents", true, false, false, ZCVector3(0, 0, 1), 15, {0, 0, 0.5f, 0.5f, 0, 0, 0, -0.5f, 0}},
      {"normal x, no tangents", true, false, false, ZCVector3(1, 0, 0), 15, {0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0}},
      {"normal -z keeps the x tangent", true, false, false, ZCVector3(0, 0, -1), 15,
       {0, 0, -0.5f, 0.5f, 0, 0, 0, 0.5f, 0}},
      {"stored tangents, no binormals", true, true, false, ZCVector3(0, 0, 1), 15,
       {0, 0, 0.5f, 0, 0.5f, 0, 0.5f, 0, 0}},
      {"stored tangents and binormals", true, true, true, ZCVector3(0, 0, 1), 15,
       {0, 0, 0.5f, 0, 0.5f, 0, 0, 0, 0.5f}},
      {"binormals without tangents are not used", true, false, true, ZCVector3(0, 0, 1), 15,
       {0, 0, 0.5f, 0.5f, 0, 0, 0, -0.5f, 0}},
      {"no normals", false, false, false, ZCVector3(0, 0, 1), 6, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZOSkinnedMesh* mesh = MakeMesh({-1});
    ZCMeshSection section = OneVertexSection(ZCVector3(2, 0, 0), {0, -1, -1, -1}, {0.5f, 0, 0, 0});
    if (c.mNormals)
      section.mVertNormals.Append(c.mNormal);
    if (c.mTangents)
      section.mTextureTangents.Append(ZCVector3(0, 1, 0));
    if (c.mBinormals)
      section.mTextureBinormals.Append(ZCVector3(0, 0, 1));
    section.mVertColors.Append(0xFF102030u);
    section.mTextureCoordinates.Append(ZCVector2(0.25f, 0.75f));
    mesh->mMeshSections.Append(section);
    const std::vector<float> out = Fill(mesh, 0, MakeDonk(mesh));
    ASSERT_EQ(out.size(), c.mFloats);
    // The position is scaled by the weight as well: 0.5 times (2, 0, 0).
    ZT_EXPECT_VEC3(out, 1, 0, 0);
    // Colour follows the position at float 3, or the three directions at float 12 when they are
    // present.
    size_t at = 3;
    if (c.mNormals)
    {
      for (int32 i = 0; i < 9; ++i)
        EXPECT_NEAR(out[3 + i], c.mExpected[i], 1e-4f) << "component " << i;
      at = 12;
    }
    uint32 color = 0;
    // The colour is a packed 32-bit value in a float-sized slot, so its bits are copied rather
    // than converted.
    std::memcpy(&color, &out[at], 4);
    EXPECT_EQ(color, 0xFF102030u);
    EXPECT_EQ(out[at + 1], 0.25f);
    EXPECT_EQ(out[at + 2], 0.75f);
  }
}

// Blend shapes: in the editor the default shape shows, never outside it; a shape moves only the
// vertices its deltas cover, and only what its arrays hold.
TEST_F(ZTSkinnedMeshTest, DefaultBlendShapeMovesItsVerticesInTheEditorOnly)
{
  // Each row varies one condition around the same shape: two deltas of 1 along x at amount 0.5.
  // With start 1 they reach vertices 1 and 2, giving 1.5 and 2.5, while vertex 0 stays put.
  struct Case
  {
    const char* mName;
    int32 mEditor;
    int32 mStart;
    bool mShortNormals;
    bool mHasSection;
    float mMoved[3];  // x of vertices 0..2
  };
  const Case cases[] = {
      {"editor", 1, 1, false, true, {0, 1.5f, 2.5f}},
      {"game", 0, 1, false, true, {0, 1, 2}},
      {"start -1 moves nothing", 1, -1, false, true, {0, 1, 2}},
      {"short normal deltas move the positions", 1, 1, true, true, {0, 1.5f, 2.5f}},
      {"no section for this mesh section", 1, 1, false, false, {0, 1, 2}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    gIsEditor = c.mEditor;
    ZOSkinnedMesh* mesh = MakeMesh({-1});
    ZCMeshSection section{};
    for (int32 v = 0; v < 3; ++v)
    {
      section.mVertPositions.Append(ZCVector3(float(v), 0, 0));
      section.mVertNormals.Append(ZCVector3(0, 0, 1));
      for (int32 k = 0; k < 4; ++k)
      {
        // Every vertex follows bone 0 with full weight, and that matrix is the identity, so any
        // movement in x comes from the blend shape.
        section.mBoneIndices.Append(k == 0 ? 0 : -1);
        section.mBoneWeights.Append(k == 0 ? 1.0f : 0.0f);
      }
    }
    mesh->mMeshSections.Append(section);
    ZCBlendShape shape{};
    shape.mID = ZUID(u"Smile");
    if (c.mHasSection)
    {
      ZCBlendShapeSection delta{};
      delta.mStartVertIndex = c.mStart;
      for (int32 j = 0; j < 2; ++j)
      {
        delta.mVertPositionDeltas.Append(ZCVector3(1, 0, 0));
        // In the short case two position deltas meet one normal delta, so vertex 2 has a position
        // delta but no normal delta.
        if (!c.mShortNormals || j == 0)
          delta.mVertNormalDeltas.Append(ZCVector3(0, 0, 0));
      }
      shape.mSections.Append(delta);
    }
    mesh->AddBlendShape(shape);
    // Set after AddBlendShape, which makes the new shape the default and resets the amount to 1.
    mesh->mDefaultBlendShapeAmount = 0.5f;
    const std::vector<float> out = Fill(mesh, 0, MakeDonk(mesh));
    // Three vertices of 12 floats each: position, normal, tangent and binormal. The loop below
    // therefore steps by 12 to reach each x.
    ASSERT_EQ(out.size(), 36u);
    for (int32 v = 0; v < 3; ++v)
      EXPECT_NEAR(out[size_t(v) * 12], c.mMoved[v], 1e-5f) << "vertex " << v;
  }
}

// Shapes of a playing blend-shape animation: n is normalised after every pair, and only the first
// 16 non-zero channels count.
TEST_F(ZTSkinnedMeshTest, AnimatedBlendShapesNormaliseAfterEveryPairAndStopAtSixteen)
{
  // Eighteen channels are built, and one of them is silent, which leaves 17 that count. The
  // sixteenth of those is channel 16, so channel 17 is dropped. Each counted shape adds 1 to x,
  // giving 16.
  ZOSkinnedMesh* mesh = MakeMesh({-1});
  ZCMeshSection section = OneVertexSection(ZCVector3(0, 0, 0), {0, -1, -1, -1}, {1, 0, 0, 0});
  section.mVertNormals.Append(ZCVector3(1, 0, 0));
  mesh->mMeshSections.Append(section);
  ZCBlendShapeAnim anim{};
  for (int32 s = 0; s < 18; ++s)
  {
    ZCBlendShape shape{};
    shape.mID = ZTShapeID(s);
    ZCBlendShapeSection delta{};
    delta.mStartVertIndex = 0;
    delta.mVertPositionDeltas.Append(ZCVector3(1, 0, 0));
    // Only the first two shapes bend the normal; the later zero deltas leave it unchanged, so the
    // result depends on those two steps alone.
    delta.mVertNormalDeltas.Append(ZCVector3(0, s < 2 ? 1.0f : 0.0f, 0));
    shape.mSections.Append(delta);
    mesh->AddBlendShape(shape);
    ZCBlendShapeAnimChannel channel{};
    channel.mBlendShapeID = shape.mID;
    channel.mBlendShapeIndex = s;
    // The third channel is silent and does not count toward the sixteen.
    channel.mInterpolator = Constant(s == 2 ? 0.0f : 1.0f);
    anim.mChannels.Append(channel);
  }
  ZOSkinnedMeshDonk* donk = MakeDonk(mesh);
  // The donk is given the address of a local, so anim has to stay alive until Fill has run.
  // Position 0.5 lies between the two keys of each constant curve.
  donk->mBlendShapeAnimPtr = &anim;
  donk->mBlendShapeAnimPos = 0.5f;
  const std::vector<float> out = Fill(mesh, 0, donk);
  ASSERT_EQ(out.size(), 12u);
  EXPECT_NEAR(out[0], 16.0f, 1e-4f);
  // (1, 0, 0) + (0, 1, 0) normalised, + (0, 1, 0) normalised again: not (1, 2, 0) / sqrt 5.
  ZT_EXPECT_VEC3(&out[3], 0.38268343f, 0.92387953f, 0.0f);
}

// Follows render units through create, repeated create, release and destroy. Units match sections
// by index, including a section with no geometry.
TEST_F(ZTSkinnedMeshTest, RenderUnitsPerSection)
{
  ZOSkinnedMesh* mesh = MakeMesh({-1});
  ZCMeshSection drawn{};
  for (int32 v = 0; v < 3; ++v)
    drawn.mVertPositions.Append(ZCVector3(float(v), 0, 0));
  // Seven indices make two whole triangles with one left over. The primitive count rounds down to
  // 2, yet the seventh index is still copied to the buffer.
  for (int32 i : {0, 1, 2, 2, 1, 0, 1})
    drawn.mIndices.Append(i);
  mesh->mMeshSections.Append(drawn);
  // An empty section still gets a unit, which keeps the following unit at the index of its own
  // section.
  mesh->mMeshSections.Append(ZCMeshSection{});
  ZCMeshSection large{};
  large.mVertPositions.InsertZeroed(0, 70000);
  // Neither 69999 nor 65536 fits in 16 bits; 65536 cut to 16 bits would read back as 0.
  for (int32 i : {0, 69999, 65536})
    large.mIndices.Append(i);
  mesh->mMeshSections.Append(large);

  mesh->CreatePlatformResources();
  ASSERT_EQ(mesh->mSkinnedMeshRenderUnits.GetLength(), 3);
  const ZCSkinnedMeshRenderUnit* unit = mesh->mSkinnedMeshRenderUnits[0];
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->mPrimitiveType, 3);
  EXPECT_EQ(unit->mPrimitiveCount, 2);
  EXPECT_EQ(unit->mMinVertexIndex, 0);
  EXPECT_EQ(unit->mMaxVertexIndex, 2);
  EXPECT_EQ(unit->mIndexBuffer->mElementSize, 2);
  EXPECT_EQ(unit->mVertexDeclaration->mVdaType, 3);
  ASSERT_EQ(unit->mIndexBuffer->Lock(0, 0, 1), 0);
  // The elements are two bytes wide here, so the locked memory is read as uint16; the wide unit
  // below needs uint32.
  const uint16* shorts = static_cast<const uint16*>(unit->mIndexBuffer->mLockedBufferArea);
  EXPECT_EQ(shorts[1], 1);
  EXPECT_EQ(shorts[6], 1);
  unit->mIndexBuffer->Unlock();

  const ZCSkinnedMeshRenderUnit* empty = mesh->mSkinnedMeshRenderUnits[1];
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->mPrimitiveCount, 0);
  EXPECT_EQ(empty->mMaxVertexIndex, 0);

  // Above 65,536 vertices the indices stay whole.
  const ZCSkinnedMeshRenderUnit* wide = mesh->mSkinnedMeshRenderUnits[2];
  ASSERT_EQ(wide->mIndexBuffer->mElementSize, 4);
  ASSERT_EQ(wide->mIndexBuffer->Lock(0, 0, 1), 0);
  EXPECT_EQ(static_cast<const uint32*>(wide->mIndexBuffer->mLockedBufferArea)[2], 65536u);
  wide->mIndexBuffer->Unlock();

  // Units that exist are kept; a release keeps the slots for the next create.
  mesh->CreatePlatformResources();
  // The same pointer shows that a second create did not rebuild the unit.
  EXPECT_EQ(mesh->mSkinnedMeshRenderUnits[0], unit);
  mesh->ReleasePlatformResources();
  ASSERT_EQ(mesh->mSkinnedMeshRenderUnits.GetLength(), 3);
  EXPECT_EQ(mesh->mSkinnedMeshRenderUnits[0], nullptr);
  mesh->CreatePlatformResources();
  EXPECT_NE(mesh->mSkinnedMeshRenderUnits[0], nullptr);
  // Unlike a release, this empties the array itself, so the zero length after the next create
  // shows that no slots were added either.
  mesh->DestroyRenderUnits();
  EXPECT_EQ(mesh->mSkinnedMeshRenderUnits.GetLength(), 0);

  // Without the device nothing is built.
  gIsRendererReady = false;
  mesh->CreatePlatformResources();
  EXPECT_EQ(mesh->mSkinnedMeshRenderUnits.GetLength(), 0);
}

TEST_F(ZTSkinnedMeshTest, SkeletonLookupsAndAttachments)
{
  // The parents form two branches under bone 0: 1 then 2, and 3 then 4.
  ZOSkinnedMesh* mesh = MakeMesh({-1, 0, 1, 0, 3});
  EXPECT_EQ(mesh->FindBoneIndex(BoneID(3)), 3);
  EXPECT_EQ(mesh->FindBoneIndex(ZUID(u"Nobody")), -1);
  EXPECT_EQ(mesh->FindBlendShapeIndex(ZUID(u"Nobody")), -1);

  ZUArray<uint16> children;
  mesh->GetChildBoneIndices(0, children);
  // Only direct children are listed, in index order; the grandchildren 2 and 4 are left out.
  ASSERT_EQ(children.GetLength(), 2);
  EXPECT_EQ(children[0], 1);
  EXPECT_EQ(children[1], 3);

  // MakeMesh set every mirror index to -1, so finding each bone's own index shows that the reset
  // wrote it.
  mesh->ResetMirrorBoneIndices();
  for (int32 i = 0; i < mesh->mBones.GetLength(); ++i)
    EXPECT_EQ(mesh->mBones[i].mMirrorBoneIndex, i);

  // Bone 2 sits at 3 along x; its inverse undoes that.
  EXPECT_NEAR(mesh->mBones[2].mReferenceObjectSpaceTransform.GetTranslation().mX, 3.0f, 1e-5f);
  EXPECT_NEAR(mesh->mBones[2].mInverseReferenceObjectSpaceTransform.GetTranslation().mX, -3.0f, 1e-5f);
  ZCBone singular{};
  ZCMatrix zero;
  // An all-zero matrix has no inverse. The check with tolerance 0 expects exactly the identity in
  // its place.
  std::memset(zero.mElements, 0, sizeof(zero.mElements));
  ZCMatrix identity;
  identity.SetIdentity();
  singular.SetFromParent(ZUID(u"Flat"), 4, zero, identity);
  // The parent index is stored as passed; this bone is not part of the mesh, and the parent's
  // transform is handed in separately.
  EXPECT_EQ(singular.mParentIndex, 4);
  EXPECT_TRUE(singular.mInverseReferenceObjectSpaceTransform.IsAlmostEqual(identity, 0.0f));

  ZCAttachmentPoint point{};
  point.mID = ZUID(u"Hand");
  point.mBoneID = BoneID(4);
  // Deliberately out of step with the bone ID, so that 4 and -1 below can only come from a fresh
  // lookup by ID. Both points start with this stale 0.
  point.mBoneIndex = 0;
  mesh->mAttachmentPoints.Append(point);
  point.mBoneID = ZUID(u"Nobody");
  mesh->mAttachmentPoints.Append(point);
  // The changed member's name is what is passed in; both attachment points are expected to be
  // resolved again in response.
  mesh->OnMemberVarChanged(u"mBoneID");
  EXPECT_EQ(mesh->mAttachmentPoints[0].mBoneIndex, 4);
  EXPECT_EQ(mesh->mAttachmentPoints[1].mBoneIndex, -1);
}

// Shapes are matched by ID. Adding A again overwrites slot 0 instead of appending, so B keeps
// index 1 and indices held elsewhere stay valid.
TEST_F(ZTSkinnedMeshTest, AddBlendShapeReplacesInPlaceAndBecomesTheDefault)
{
  ZOSkinnedMesh* mesh = MakeMesh({-1});
  ZCBlendShape a{};
  a.mID = ZUID(u"A");
  a.mImportTime = 1;
  ZCBlendShape b{};
  b.mID = ZUID(u"B");
  mesh->AddBlendShape(a);
  mesh->AddBlendShape(b);
  EXPECT_EQ(mesh->mDefaultBlendShapeIndex, 1);
  // Moved away from 1 so that the reset done by the next add can be seen.
  mesh->mDefaultBlendShapeAmount = 0.25f;
  a.mImportTime = 7;
  a.mSections.Append(ZCBlendShapeSection{});
  mesh->AddBlendShape(a);
  ASSERT_EQ(mesh->mBlendShapes.GetLength(), 2);
  EXPECT_EQ(mesh->mBlendShapes[0].mImportTime, 7);
  EXPECT_EQ(mesh->mBlendShapes[0].mSections.GetLength(), 1);
  EXPECT_EQ(mesh->mDefaultBlendShapeIndex, 0);
  EXPECT_EQ(mesh->mDefaultBlendShapeAmount, 1.0f);
  EXPECT_EQ(mesh->FindBlendShapeIndex(ZUID(u"B")), 1);
}

// The deltas run from the first to the last differing vertex, unchanged ones between included;
// any exact difference in any of the four arrays counts.
TEST_F(ZTSkinnedMeshTest, ComputeBlendShapeSectionCoversFirstToLastDifference)
{
  ZOSkinnedMesh* mesh = MakeMesh({-1});
  ZCMeshSection base{};
  for (int32 v = 0; v < 5; ++v)
  {
    base.mVertPositions.Append(ZCVector3(float(v), 0, 0));
    base.mVertNormals.Append(ZCVector3(0, 0, 1));
    base.mTextureTangents.Append(ZCVector3(1, 0, 0));
    base.mTextureBinormals.Append(ZCVector3(0, 1, 0));
  }
  ZCBlendShapeSection out{};
  // Equal sections give a start of -1 and no deltas, the same start value that makes a shape move
  // nothing when skinning.
  mesh->ComputeBlendShapeSection(out, base, base);
  EXPECT_EQ(out.mStartVertIndex, -1);
  EXPECT_EQ(out.mVertPositionDeltas.GetLength(), 0);

  ZCMeshSection target = base;
  // Vertex 1 differs in position and vertex 3 only in its binormal, so the range is 1 to 3 with
  // three deltas in each checked array. Vertex 2 gets a zero position delta in between.
  target.mVertPositions[1].mY = 2.0f;
  // Small enough that a comparison with a usual tolerance would miss it and end the range at
  // vertex 1.
  target.mTextureBinormals[3].mZ = 1e-7f;
  // The same out is passed again, so the earlier start of -1 has to be overwritten. Deltas are
  // target minus base, hence 2 in y for vertex 1.
  mesh->ComputeBlendShapeSection(out, target, base);
  EXPECT_EQ(out.mStartVertIndex, 1);
  ASSERT_EQ(out.mVertPositionDeltas.GetLength(), 3);
  ASSERT_EQ(out.mTextureBinormalDeltas.GetLength(), 3);
  EXPECT_EQ(out.mVertPositionDeltas[0].mY, 2.0f);
  EXPECT_TRUE(out.mVertPositionDeltas[1].IsZero());
  EXPECT_EQ(out.mTextureBinormalDeltas[2].mZ, 1e-7f);
}
