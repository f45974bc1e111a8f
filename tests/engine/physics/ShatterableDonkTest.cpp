#include "engine/physics/ShatterableDonk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "d3d/D3D.h"
#include "engine/mesh/ShatterableRenderUnit.h"
#include "engine/render/PlatformGraphicsBuffers.h"
#include "tests/d3d/D3DDeviceFixture.h"

#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/PhysicsActors.h"
#include "engine/physics/PhysicsRuntime.h"
#include "engine/world/StockEntities.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/io/IniCache.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tests/engine/physics/PhysicsRuntimeSupport.h"
#include "tests/engine/physics/ShatterableTestSupport.h"
#include "tests/engine/world/WorldFixture.h"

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
  ZOTetraMesh* ball = ZTShatterBallTetra();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZOShatterableDonk* donk = ZTMakeShatterBall(c.mStaticZ, nullptr, ball);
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
  ZOTetraMesh* ball = ZTShatterBallTetra();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZOShatterableDonk* donk = ZTMakeShatterBall(-0.8f, nullptr, ball);
    ASSERT_EQ(donk->mSubDonks.GetLength(), 1);
    const int32 total = donk->mSubDonks[0].mTetraMeshData.mUsedTetraCount;
    gLastShatterTime = c.mLastShatter;
    donk->Shatter(c.mSubIndex, ZCVector3(0.0f, -1.0f, 0.0f), ZCVector3(0.0f, 1.0f, 0.0f), 500.0f, nullptr);
    EXPECT_EQ(gLastShatterTime == gTotalTime, c.mExpectShatter);
    // No tetrahedron is lost or doubled, whatever the pieces.
    EXPECT_EQ(SumUsedTetras(donk), total);
    if (!c.mExpectShatter)
    {
      EXPECT_EQ(donk->mSubDonks.GetLength(), 1);
    }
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

// On a recording device: the shared buffers hold every piece's vertices as 72-byte records under
// the piece's pose (rotation for the frame vectors), and each piece's indices offset by the
// vertices of the pieces before it.
TEST_F(ShatterableDonkTest, TheSharedBuffersHoldEveryPieceUnderItsPose)
{
  ASSERT_NO_FATAL_FAILURE(D3DCreateRecordingTestDevice(D3DCREATE_HARDWARE_VERTEXPROCESSING));
  ZOShatterableDonk* donk = ZFCreateObjectOfClass<ZOShatterableDonk>(ZUID(), nullptr);
  donk->mStaticZ = -2.0f;
  donk->CreateRenderUnit();
  ASSERT_NE(donk->mRenderUnit, nullptr);
  ZOTetraMesh* tetra = ZTShatterBallTetra();
  donk->mObjectToWorld.SetIdentity();
  donk->InitFromTetra(tetra);
  // The second piece: a quarter turn about Z, then moved along X.
  ZCMatrix pose;
  pose.SetIdentity();
  pose.mElements[0] = 0.0f;
  pose.mElements[1] = -1.0f;
  pose.mElements[4] = 1.0f;
  pose.mElements[5] = 0.0f;
  pose.mElements[3] = 10.0f;
  donk->mObjectToWorld = pose;
  donk->InitFromTetra(tetra);
  ASSERT_EQ(donk->mSubDonks.GetLength(), 2);
  const int32 first = donk->mSubDonks[0].mVerts.GetLength();
  ASSERT_EQ(donk->mTotalVertCount, 2 * first);
  EXPECT_EQ(donk->mRenderUnit->mMaxVertexIndex, donk->mTotalVertCount - 1);
  EXPECT_EQ(donk->mRenderUnit->mPrimitiveCount, donk->mTotalIndexCount / 3);

  ZUPlatformVertexBuffer* vertices = donk->mRenderUnit->mVertexBuffer;
  ASSERT_EQ(vertices->mElementSize, 72);
  ASSERT_EQ(vertices->Lock(0, 0, 1), 0);
  std::vector<ZCSubShatterableDonkVert> written(donk->mTotalVertCount);
  std::memcpy(written.data(), vertices->mLockedBufferArea, written.size() * sizeof(ZCSubShatterableDonkVert));
  vertices->Unlock();
  for (int32 p = 0; p < 2; ++p)
  {
    const ZCSubShatterableDonk& piece = donk->mSubDonks[p];
    for (int32 i = 0; i < piece.mVerts.GetLength(); i += 37)
    {
      const ZCSubShatterableDonkVert& source = piece.mVerts[i];
      const ZCSubShatterableDonkVert& got = written[p * first + i];
      const ZCVector3 position = piece.mSubDonkToWorld.TransformPoint(source.mPosition);
      const ZCVector3 normal = piece.mSubDonkToWorld.TransformDirection(source.mNormal);
      EXPECT_NEAR((got.mPosition - position).GetLength(), 0.0f, 1e-5f) << p << " " << i;
      EXPECT_NEAR((got.mNormal - normal).GetLength(), 0.0f, 1e-5f) << p << " " << i;
      EXPECT_EQ(got.mUV.mX, source.mUV.mX);
      EXPECT_EQ(got.mUV.mY, source.mUV.mY);
      EXPECT_EQ(got.mColor, ZCVector3(0.0f, 0.0f, 0.0f));
    }
  }
  // The second piece is the first turned: its first vertex (x, y) lies at (10 - y, x).
  const ZCVector3 a = donk->mSubDonks[0].mVerts[0].mPosition;
  EXPECT_NEAR(written[first].mPosition.mX, 10.0f - a.mY, 1e-5f);
  EXPECT_NEAR(written[first].mPosition.mY, a.mX, 1e-5f);

  ZUPlatformIndexBuffer* indices = donk->mRenderUnit->mIndexBuffer;
  ASSERT_EQ(indices->Lock(0, 0, 1), 0);
  std::vector<uint16> index(donk->mTotalIndexCount);
  std::memcpy(index.data(), indices->mLockedBufferArea, index.size() * 2);
  indices->Unlock();
  const int32 firstIndices = donk->mSubDonks[0].mIndices.GetLength();
  for (int32 i = 0; i < firstIndices; ++i)
  {
    EXPECT_EQ(index[i], donk->mSubDonks[0].mIndices[i]);
    EXPECT_EQ(index[firstIndices + i], donk->mSubDonks[1].mIndices[i] + first);
  }
  // The buffers go before the device.
  ZFFreeShatterableRenderUnit(donk->mRenderUnit);
  gD3DDevice->Release();
  gD3DDevice = nullptr;
  if (gD3D)
    gD3D->Release();
  gD3D = nullptr;
}

// The editor builds no pieces and draws the source rigid mesh's first section in their place.
TEST_F(ShatterableDonkTest, TheEditorDrawsTheSourceMesh)
{
  ASSERT_NO_FATAL_FAILURE(D3DCreateRecordingTestDevice(D3DCREATE_HARDWARE_VERTEXPROCESSING));
  struct Restore
  {
    int32 mEditor = gIsEditor;
    bool mReady = gIsRendererReady;
    ~Restore()
    {
      gIsEditor = mEditor;
      gIsRendererReady = mReady;
    }
  } restore;
  gIsEditor = 1;
  gIsRendererReady = true;
  ZOTetraMesh* tetra = ZTShatterBallTetra();
  ZORigidMesh* mesh = tetra->mSourceRigidMesh;
  mesh->CreatePlatformResources();
  ASSERT_GT(mesh->mRigidMeshRenderUnits.GetLength(), 0);
  const ZCRigidMeshRenderUnit* unit = mesh->mRigidMeshRenderUnits[0];
  ASSERT_NE(unit, nullptr);
  ZOShatterableDonk* donk = ZTMakeShatterBall(-2.0f, nullptr, tetra);
  EXPECT_EQ(donk->mSubDonks.GetLength(), 0);

  D3DRecordingDevice* recording = D3DAsRecordingDevice(gD3DDevice);
  recording->GetRecorder().ClearCalls();
  donk->Draw(nullptr, nullptr, 0, 0);
  std::vector<std::string> draws;
  for (const std::string& call : recording->GetRecorder().GetCallTexts())
    if (call.rfind("DrawIndexedPrimitive(", 0) == 0)
      draws.push_back(call);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_NE(draws[0].find(", " + std::to_string(unit->mPrimitiveCount) + ")"), std::string::npos) << draws[0];

  mesh->ReleasePlatformResources();
  gD3DDevice->Release();
  gD3DDevice = nullptr;
  if (gD3D)
    gD3D->Release();
  gD3D = nullptr;
}

namespace
{
// A shatterable ball in a world whose universe has a scene of the real runtime.
class ShatterableRuntimeTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    gIniCache.mFiles.Clear();
    if (!ZTStartPhysicsRuntime())
      GTEST_SKIP() << "no physics runtime in this build";
    gPhysicsNoSubstanceLogged = true;
    gTotalTime = 100.0f;
    gLastShatterTime = 0.0f;
    mUniverse->mPhysicsEnvironment = ZPhCreateScene();
    ASSERT_NE(mUniverse->mPhysicsEnvironment, nullptr);
    ASSERT_NO_FATAL_FAILURE(D3DCreateRecordingTestDevice(D3DCREATE_HARDWARE_VERTEXPROCESSING));
  }
  void TearDown() override
  {
    if (mDonk)
    {
      mDonk->ReleasePhysicsActors();
      ZFFreeShatterableRenderUnit(mDonk->mRenderUnit);
    }
    if (gD3DDevice)
      gD3DDevice->Release();
    gD3DDevice = nullptr;
    if (gD3D)
      gD3D->Release();
    gD3D = nullptr;
    ZTStopPhysicsRuntime(mUniverse ? &mUniverse->mPhysicsEnvironment : nullptr);
    gIniCache.mFiles.Clear();
    ZTWorldTest::TearDown();
  }

  ZOShatterableDonk* mDonk = nullptr;
};
}  // namespace

// Sleeping pieces cost no vertex rewrite, however many steps pass; the first frame in which one
// wakes and moves rewrites the shared buffer.
TEST_F(ShatterableRuntimeTest, NoVertexRewriteWhileEveryDynamicPieceSleeps)
{
  // Pieces move only for an owner whose movement is the runtime's (type 1).
  ZEEntity* owner = ZFCreateObjectOfClass<ZEShatterableEntity>(ZUID(), mSpawnSector);
  owner->mMovementType = 1;
  mDonk = ZFCreateObjectOfClass<ZOShatterableDonk>(ZUID(), owner);
  mDonk->mOwner = owner;
  mDonk->mObjectToWorld.SetIdentity();
  mDonk->mStaticZ = -2.0f;
  mDonk->CreateRenderUnit();
  ASSERT_NE(mDonk->mRenderUnit, nullptr);
  mDonk->InitFromTetra(ZTShatterBallTetra());
  mDonk->Shatter(0, ZCVector3(0.0f, 0.0f, 1.0f), ZCVector3(0.0f, 0.0f, -1.0f), 1000.0f, nullptr);
  ASSERT_GE(mDonk->mSubDonks.GetLength(), 1);
  for (ZCSubShatterableDonk& piece : mDonk->mSubDonks)
  {
    ASSERT_EQ(piece.mIsStatic, 0);
    ASSERT_NE(piece.mPhActor, nullptr);
    static_cast<ZUPhysicsActor*>(piece.mPhActor)->PutToSleep();
  }

  // A rewrite sets the primitive count: the mark shows whether one happened.
  constexpr int32 kMark = -7;
  mDonk->mRenderUnit->mPrimitiveCount = kMark;
  const ZCMatrix before = mDonk->mSubDonks[0].mSubDonkToWorld;
  for (int32 frame = 0; frame < 5; ++frame)
  {
    ZPhStepSceneBlocking(mUniverse->mPhysicsEnvironment, 1.0f / 60.0f);
    mDonk->UpdateAttachment();
  }
  EXPECT_EQ(mDonk->mRenderUnit->mPrimitiveCount, kMark);
  EXPECT_EQ(std::memcmp(&before, &mDonk->mSubDonks[0].mSubDonkToWorld, sizeof(ZCMatrix)), 0);

  ZPhWakeUpActor(mDonk->mSubDonks[0].mPhActor, 1.0f);
  ZPhStepSceneBlocking(mUniverse->mPhysicsEnvironment, 1.0f / 60.0f);
  mDonk->UpdateAttachment();
  EXPECT_EQ(mDonk->mRenderUnit->mPrimitiveCount, mDonk->mTotalIndexCount / 3);
  EXPECT_NE(std::memcmp(&before, &mDonk->mSubDonks[0].mSubDonkToWorld, sizeof(ZCMatrix)), 0);
}
