#include "engine/physics/ShatterableDonk.h"

#include <gtest/gtest.h>

#include "tests/engine/EngineTypesFixture.h"
#include "tests/engine/physics/ShatterableTestSupport.h"

namespace
{
class ShatterableDonkTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    gTotalTime = 100.0f;
    gLastShatterTime = 0.0f;
  }
};

int32 CountStaticTetras(const ZCTetraMeshData& inData)
{
  int32 count = 0;
  for (const ZCTetraMeshTetra& tetra : inData.mTetras)
    count += (tetra.mFlags & ETF_Static) ? 1 : 0;
  return count;
}

int32 SumUsedTetras(const ZOShatterableDonk* inDonk)
{
  int32 sum = 0;
  for (const ZCSubShatterableDonk& piece : inDonk->mSubDonks)
    sum += piece.mTetraMeshData.mUsedTetraCount;
  return sum;
}
}  // namespace

// The first piece is static and carries the whole surface; surface triangles whose mean height
// is at or below mStaticZ anchor their tetrahedron.
TEST_F(ShatterableDonkTest, TheFirstPieceIsStaticAndAnchoredBelowStaticZ)
{
  struct Case
  {
    const char* mName;
    float mStaticZ;
    bool mExpectNone;
    bool mExpectSome;
  } const cases[] = {
      {"below the ball", -2.0f, true, false},
      {"lowest tenth", -0.8f, false, true},
      {"above the ball", 2.0f, false, true},
  };
  int32 previous = -1;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZOShatterableDonk* donk = ZTMakeShatterBall(c.mStaticZ);
    ASSERT_EQ(donk->mSubDonks.GetLength(), 1);
    const ZCSubShatterableDonk& piece = donk->mSubDonks[0];
    EXPECT_EQ(piece.mIsStatic, 1);
    EXPECT_EQ(piece.mOwnerDonk, donk);
    EXPECT_EQ(piece.mSubIndex, 0);
    const ZCTetraMeshData& data = piece.mTetraMeshData;
    EXPECT_EQ(data.mUsedTetraCount, data.mTetras.GetLength());
    EXPECT_EQ(piece.mVerts.GetLength(), data.mSurfaceVerts.GetLength());
    EXPECT_EQ(piece.mIndices.GetLength(), 3 * data.mSurfaceTris.GetLength());
    EXPECT_EQ(donk->mTotalVertCount, piece.mVerts.GetLength());
    EXPECT_EQ(donk->mTotalIndexCount, piece.mIndices.GetLength());
    // Colour and padding are zero; the rest is the surface vertex.
    for (int32 i = 0; i < piece.mVerts.GetLength(); ++i)
    {
      EXPECT_EQ(piece.mVerts[i].mColor, ZCVector3(0.0f, 0.0f, 0.0f));
      EXPECT_EQ(piece.mVerts[i].mPaddingToMakeTheXboxHappy, 0.0f);
      EXPECT_EQ(piece.mVerts[i].mPosition, data.mSurfaceVerts[i].mPos);
    }
    // A static piece is one non-convex mesh of the physics positions.
    EXPECT_EQ(piece.mCollisionShapeDescription.mConvexMeshes.GetLength(), 0);
    ASSERT_EQ(piece.mCollisionShapeDescription.mNonconvexMeshes.GetLength(), 1);
    EXPECT_EQ(piece.mCollisionShapeDescription.mNonconvexMeshes[0].mIndices.GetLength(), piece.mIndices.GetLength());
    const int32 anchored = CountStaticTetras(data);
    EXPECT_EQ(anchored == 0, c.mExpectNone);
    EXPECT_EQ(anchored > 0, c.mExpectSome);
    EXPECT_GT(anchored, previous);  // a higher line anchors more
    previous = anchored;
  }
}

// Stored data that fails the check builds no pieces (and nothing stops).
TEST_F(ShatterableDonkTest, BadStoredDataBuildsNoPieces)
{
  ZOTetraMesh* tetra = ZTShatterBallTetra();
  tetra->mData.mTetras[3].mVertIndex[2] = 1 << 20;
  ZOShatterableDonk* donk = ZFCreateObjectOfClass<ZOShatterableDonk>(ZUID(), nullptr);
  donk->mObjectToWorld.SetIdentity();
  donk->InitFromTetra(tetra);
  EXPECT_EQ(donk->mSubDonks.GetLength(), 0);
  EXPECT_EQ(donk->mTotalVertCount, 0);
}

// What lets a hit through: one second since the last shatter anywhere, the low 24 bits of the
// sub index naming a piece, more than 20 tetrahedra.
TEST_F(ShatterableDonkTest, AHitShattersOnlyPastTheGates)
{
  struct Case
  {
    const char* mName;
    float mLastShatter;
    int32 mSubIndex;
    bool mExpectShatter;
  } const cases[] = {
      {"a second and more since the last", 98.9f, 0, true},
      {"exactly one second", 99.0f, 0, false},
      {"within the second", 99.5f, 0, false},
      {"high bits ignored", 0.0f, 0x7F000000, true},
      {"past the pieces", 0.0f, 1, false},
      {"negative", 0.0f, -1, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZOShatterableDonk* donk = ZTMakeShatterBall(-0.8f);
    ASSERT_EQ(donk->mSubDonks.GetLength(), 1);
    const int32 total = donk->mSubDonks[0].mTetraMeshData.mUsedTetraCount;
    gLastShatterTime = c.mLastShatter;
    donk->Shatter(c.mSubIndex, ZCVector3(0.0f, -1.0f, 0.0f), ZCVector3(0.0f, 1.0f, 0.0f), 500.0f, nullptr);
    EXPECT_EQ(gLastShatterTime == gTotalTime, c.mExpectShatter);
    // No tetrahedron is lost or doubled, whatever the pieces.
    EXPECT_EQ(SumUsedTetras(donk), total);
    if (!c.mExpectShatter)
      EXPECT_EQ(donk->mSubDonks.GetLength(), 1);
  }
}

// After a shatter every piece is numbered by its place, its shapes match its kind (one convex
// of four points per kept tetrahedron when dynamic) and the totals add up.
TEST_F(ShatterableDonkTest, ShatteredPiecesAreConsistent)
{
  ZOShatterableDonk* donk = ZTMakeShatterBall(-0.8f);
  const int32 total = donk->mSubDonks[0].mTetraMeshData.mUsedTetraCount;
  donk->Shatter(0, ZCVector3(0.0f, 0.0f, 1.0f), ZCVector3(0.0f, 0.0f, -1.0f), 1000.0f, nullptr);
  ASSERT_GE(donk->mSubDonks.GetLength(), 1);
  EXPECT_EQ(SumUsedTetras(donk), total);
  int32 verts = 0;
  int32 indices = 0;
  for (int32 i = 0; i < donk->mSubDonks.GetLength(); ++i)
  {
    const ZCSubShatterableDonk& piece = donk->mSubDonks[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(piece.mSubIndex, i);
    EXPECT_EQ(piece.mOwnerDonk, donk);
    verts += piece.mVerts.GetLength();
    indices += piece.mIndices.GetLength();
    for (uint16 index : piece.mIndices)
      EXPECT_LT(index, piece.mVerts.GetLength());
    const ZCCollisionShapeDescription& shapes = piece.mCollisionShapeDescription;
    if (piece.mIsStatic)
    {
      EXPECT_GT(piece.mTetraMeshData.mUsedTetraCount, 1);
      EXPECT_EQ(shapes.mNonconvexMeshes.GetLength(), 1);
      EXPECT_EQ(shapes.mConvexMeshes.GetLength(), 0);
    }
    else
    {
      EXPECT_EQ(shapes.mConvexMeshes.GetLength(), piece.mTetraMeshData.mUsedTetraCount);
      for (const ZCCollisionShapeConvexMesh& convex : shapes.mConvexMeshes)
        EXPECT_EQ(convex.mVerts.GetLength(), 4);
    }
  }
  EXPECT_EQ(donk->mTotalVertCount, verts);
  EXPECT_EQ(donk->mTotalIndexCount, indices);
}

// A dynamic piece's convex shrinks each corner a tenth of the way to the centroid.
TEST_F(ShatterableDonkTest, DynamicConvexesAreShrunkTowardTheCentroid)
{
  ZOShatterableDonk* donk = ZTMakeShatterBall(-2.0f);
  ZCSubShatterableDonk& piece = donk->mSubDonks[0];
  piece.mIsStatic = 0;
  donk->BuildSubDonk(piece);
  const ZCTetraMeshData& data = piece.mTetraMeshData;
  ASSERT_EQ(piece.mCollisionShapeDescription.mConvexMeshes.GetLength(), data.mTetras.GetLength());
  const ZCTetraMeshTetra& tetra = data.mTetras[0];
  ZCVector3 centroid(0.0f, 0.0f, 0.0f);
  for (int32 c = 0; c < 4; ++c)
    centroid = centroid + data.mVerts[tetra.mVertIndex[c]].mPos;
  centroid = centroid * 0.25f;
  for (int32 c = 0; c < 4; ++c)
  {
    const ZCVector3 expected = data.mVerts[tetra.mVertIndex[c]].mPos * 0.9f + centroid * 0.1f;
    const ZCVector3 got = piece.mCollisionShapeDescription.mConvexMeshes[0].mVerts[c];
    EXPECT_NEAR((got - expected).GetLength(), 0.0f, 1e-6f) << c;
  }
}
