// The tube's ring mesh on the recording device: its index list, its vertex layout, the ring
// normals, the visible stretch of the game mesh in its three cases, the editor's preview and the
// draw.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "d3d/D3D.h"
#include "engine/mesh/ShatterableRenderUnit.h"
#include "engine/render/PlatformGraphicsBuffers.h"
#include "foundation/core/FoundationInit.h"
#include "tests/d3d/D3DDeviceFixture.h"
#include "tests/velmora/rules/TubeFixture.h"

namespace
{
class TubeMeshTest : public ZTTubeTest
{
protected:
  void SetUp() override
  {
    ZTTubeTest::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_NO_FATAL_FAILURE(D3DCreateRecordingTestDevice(D3DCREATE_HARDWARE_VERTEXPROCESSING));
  }

  void TearDown() override
  {
    // The buffers go before the device.
    for (SkirmholeDonk* tube : mTubes)
      ZFFreeShatterableRenderUnit(tube->mRenderUnit);
    if (gD3DDevice)
      gD3DDevice->Release();
    gD3DDevice = nullptr;
    if (gD3D)
      gD3D->Release();
    gD3D = nullptr;
    gIsEditor = 0;
    ZTTubeTest::TearDown();
  }

  // A wormhole with a straight tube of inLength along +X, C rings of V vertices, radius 2.
  SkirmholeDonk* MakeMeshTube(float inLength, int32 inRings, int32 inVerts, Skirmhole** outWormhole = nullptr)
  {
    Skirmhole* wormhole = MakeTubeWormhole(ZCVector3(0, 0, 0), inLength);
    SkirmholeDonk* tube = wormhole ? wormhole->GetTube() : nullptr;
    if (!tube)
      return nullptr;
    tube->mCrossSectionCount = inRings;
    tube->mVertsPerCrossSection = inVerts;
    tube->mRadius = 2.0f;
    tube->mMaxSkinDistance = 60.0f;
    tube->mVisibleButNotEnteredSkinDist = 40.0f;
    tube->mSkinDistanceIncreaseSpeed = 10.0f;
    tube->mJumpToFullSkinDistanceAtDistance = 50.0f;
    tube->CreateRenderUnit();
    mTubes.push_back(tube);
    if (outWormhole)
      *outWormhole = wormhole;
    return tube;
  }

  static std::vector<uint16> ReadIndices(SkirmholeDonk* inTube)
  {
    std::vector<uint16> out(inTube->mTotalIndexCount);
    ZUPlatformIndexBuffer* buffer = inTube->mRenderUnit->mIndexBuffer;
    EXPECT_EQ(buffer->Lock(0, 0, 1), 0);
    std::memcpy(out.data(), buffer->mLockedBufferArea, out.size() * sizeof(uint16));
    buffer->Unlock();
    return out;
  }

  static std::vector<uint8> ReadVertexBytes(SkirmholeDonk* inTube)
  {
    ZUPlatformVertexBuffer* buffer = inTube->mRenderUnit->mVertexBuffer;
    std::vector<uint8> out(size_t(inTube->mTotalVertCount) * size_t(buffer->mElementSize));
    EXPECT_EQ(buffer->Lock(0, 0, 1), 0);
    std::memcpy(out.data(), buffer->mLockedBufferArea, out.size());
    buffer->Unlock();
    return out;
  }

  static std::vector<SkirmholeVertex> ReadVertices(SkirmholeDonk* inTube)
  {
    const std::vector<uint8> bytes = ReadVertexBytes(inTube);
    std::vector<SkirmholeVertex> out(inTube->mTotalVertCount);
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(SkirmholeVertex));
    return out;
  }

  std::vector<SkirmholeDonk*> mTubes;
};
}  // namespace

// Four vertices a ring, three rings: 48 indices; each quad is two triangles, and the last quad of
// a ring closes it onto the ring's first vertex.
TEST_F(TubeMeshTest, TheIndexListClosesEachRing)
{
  SkirmholeDonk* tube = MakeMeshTube(30.0f, 3, 4);
  ASSERT_NE(tube, nullptr);
  ASSERT_NE(tube->mRenderUnit, nullptr);
  EXPECT_EQ(tube->mTotalVertCount, 12);
  ASSERT_EQ(tube->mTotalIndexCount, 48);
  const std::vector<uint16> indices = ReadIndices(tube);
  const std::vector<uint16> firstQuad(indices.begin(), indices.begin() + 6);
  EXPECT_EQ(firstQuad, (std::vector<uint16>{0, 4, 5, 0, 5, 1}));
  const std::vector<uint16> lastOfRing0(indices.begin() + 18, indices.begin() + 24);
  EXPECT_EQ(lastOfRing0, (std::vector<uint16>{3, 7, 4, 3, 4, 0}));
  const std::vector<uint16> lastOfRing1(indices.begin() + 42, indices.begin() + 48);
  EXPECT_EQ(lastOfRing1, (std::vector<uint16>{7, 11, 8, 7, 8, 4}));
  for (uint16 index : indices)
    EXPECT_LT(index, 12);
}

// Ring counts that make no mesh (or one past 16-bit indices) build nothing and draw nothing.
TEST_F(TubeMeshTest, RingCountsOutOfRangeBuildNoMesh)
{
  struct Case
  {
    const char* mName;
    int32 mRings;
    int32 mVerts;
    bool mExpectMesh;
  } const cases[] = {
      {"one ring", 1, 8, false},
      {"two vertices a ring", 8, 2, false},
      {"negative rings", -3, 8, false},
      {"past 65536 vertices", 257, 256, false},
      {"a product that wraps 32 bits", 65536, 65537, false},
      {"exactly 65536 vertices", 256, 256, true},
      {"the smallest mesh", 2, 3, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmholeDonk* tube = MakeMeshTube(30.0f, c.mRings, c.mVerts);
    ASSERT_NE(tube, nullptr);
    EXPECT_EQ(tube->mTotalVertCount > 0, c.mExpectMesh);
    tube->mOpenAnimationRatio = 1.0f;
    tube->RebuildGameMesh();
    const int32 primitives = tube->mRenderUnit ? tube->mRenderUnit->mPrimitiveCount : 0;
    EXPECT_EQ(primitives > 0, c.mExpectMesh);
    if (c.mExpectMesh)
    {
      EXPECT_EQ(primitives, (c.mRings - 1) * c.mVerts * 2);
    }
  }
}

// A tube of fewer than two frames has no length to skin: no mesh.
TEST_F(TubeMeshTest, ATubeWithoutLengthBuildsNoMesh)
{
  SkirmholeDonk* tube = MakeMeshTube(30.0f, 3, 4);
  ASSERT_NE(tube, nullptr);
  tube->mDistBetweenCachedPoints = 0.0f;
  tube->CacheCurvePoints();
  ASSERT_EQ(tube->mCachedPoints.GetLength(), 0);
  tube->RebuildGameMesh();
  EXPECT_EQ(tube->mRenderUnit->mPrimitiveCount, 0);
}

// 72-byte vertices: position, normal, tangent, binormal, a zero field, then the texture
// coordinate at byte 64. Ring vertices sit a radius out from the axis with normals pointing in.
TEST_F(TubeMeshTest, VerticesFollowTheShatterableLayout)
{
  EXPECT_EQ(sizeof(SkirmholeVertex), 72u);
  EXPECT_EQ(offsetof(SkirmholeVertex, mUV), 64u);
  SkirmholeDonk* tube = MakeMeshTube(60.0f, 3, 4);
  ASSERT_NE(tube, nullptr);
  tube->mUVTiling = ZCVector2(2.0f, 3.0f);
  tube->mOpenAnimationRatio = 1.0f;
  tube->RebuildGameMesh();
  EXPECT_EQ(tube->mRenderUnit->mVertexBuffer->mElementSize, 72);
  EXPECT_EQ(tube->mRenderUnit->mMaxVertexIndex, 11);
  EXPECT_EQ(tube->mRenderUnit->mPrimitiveCount, 16);
  const std::vector<uint8> bytes = ReadVertexBytes(tube);
  const std::vector<SkirmholeVertex> vertices = ReadVertices(tube);
  for (int32 i = 0; i < 12; ++i)
  {
    SCOPED_TRACE(i);
    const SkirmholeVertex& v = vertices[i];
    float uv[2];
    std::memcpy(uv, bytes.data() + i * 72 + 64, sizeof(uv));
    const float ring = float(i / 4);
    const float ringX = v.mPosition.mX;
    // The game mesh at the exit end: rings from 20 to 60 in steps of 40 / 3, v = s / L.
    EXPECT_NEAR(ringX, 20.0f + ring * 40.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(uv[0], float(i % 4) / 4.0f * 2.0f, 1e-6f);
    EXPECT_NEAR(uv[1], ringX / 60.0f * 3.0f, 1e-5f);
    const ZCVector3 out(0.0f, v.mPosition.mY, v.mPosition.mZ);
    EXPECT_NEAR(out.GetLength(), 2.0f, 1e-5f);
    EXPECT_TRUE((v.mNormal * 2.0f + out).IsAlmostEqual(ZCVector3(0, 0, 0), 1e-4f));
    EXPECT_TRUE(v.mTangent.IsAlmostEqual(ZCVector3(1, 0, 0), 1e-5f));
    EXPECT_TRUE(v.mBinormal.IsAlmostEqual((out * 0.5f) ^ ZCVector3(1, 0, 0), 1e-4f));
    EXPECT_EQ(v.mZero, ZCVector3(0, 0, 0));
  }
  EXPECT_GT(tube->mBoundingSphereRadius, 0.0f);
}

// Ring normals are (0, -cos a, -sin a) with a = i x 65535 / V in whole angle units: a quarter of
// the way round is one unit short of a quarter turn.
TEST_F(TubeMeshTest, RingNormalsUseWholeAngleUnits)
{
  SkirmholeDonk* tube = MakeMeshTube(30.0f, 3, 4);
  ASSERT_NE(tube, nullptr);
  ASSERT_EQ(tube->mNormalCache.GetLength(), 4);
  EXPECT_TRUE(tube->mNormalCache[0].IsAlmostEqual(ZCVector3(0, -1, 0), 1e-6f));
  // cos(16383 units) = sin(1 unit).
  EXPECT_NEAR(-tube->mNormalCache[1].mY, 9.5874e-5f, 1e-7f);
  EXPECT_NEAR(tube->mNormalCache[1].mZ, -1.0f, 1e-6f);
  EXPECT_NEAR(tube->mNormalCache[2].mY, 1.0f, 1e-6f);
  EXPECT_NEAR(tube->mNormalCache[3].mZ, 1.0f, 1e-6f);
}

// Where the visible stretch starts and how long it is: opening at the entrance, at the exit, and
// around a local pilot travelling the tube.
TEST_F(TubeMeshTest, TheVisibleStretchFollowsTheOpeningAndThePilot)
{
  Skirmhole* wormhole = nullptr;
  SkirmholeDonk* tube = MakeMeshTube(100.0f, 3, 4, &wormhole);
  ASSERT_NE(tube, nullptr);
  auto firstRingX = [&]() { return ReadVertices(tube)[0].mPosition.mX; };
  auto lastRingX = [&]() { return ReadVertices(tube)[8].mPosition.mX; };

  // Opening at the entrance with ratio 0.25: the stretch from 0.75 to 1.0 of the visible length.
  wormhole->mIsCurrentlyControlledByEntranceTrigger = 1;
  tube->mOpenAnimationRatio = 0.25f;
  tube->RebuildGameMesh();
  EXPECT_NEAR(firstRingX(), 30.0f, 1e-3f);
  EXPECT_NEAR(tube->mPrevSkinDistance, 10.0f, 1e-5f);
  EXPECT_NEAR(lastRingX(), 30.0f + 2.0f * 10.0f / 3.0f, 1e-3f);
  // Closed at the entrance: the shortest stretch, 0.1.
  tube->mOpenAnimationRatio = 0.0f;
  tube->RebuildGameMesh();
  EXPECT_NEAR(tube->mPrevSkinDistance, 0.1f, 1e-6f);

  // At the exit: the last visible length of the tube, grown by the ratio from its start.
  wormhole->mIsCurrentlyControlledByEntranceTrigger = 0;
  tube->mOpenAnimationRatio = 0.5f;
  tube->RebuildGameMesh();
  EXPECT_NEAR(firstRingX(), 60.0f, 1e-3f);
  EXPECT_NEAR(tube->mPrevSkinDistance, 20.0f, 1e-5f);

  // A local pilot 30 units in: the stretch starts a tenth of the longest one behind it and grows
  // by its speed each frame, jumping to the longest past the jump length.
  SkirmishShip* ship = MakeShip();
  MakeLocalPilot(ship);
  ship->mSkirmhole = wormhole;
  ship->mSkirmholeTraversalDistance = 30.0f;
  EXPECT_TRUE(tube->IsLocalShipInside());
  gFrameDeltaTime = 0.5f;
  tube->mPrevSkinDistance = 20.0f;
  tube->RebuildGameMesh();
  EXPECT_NEAR(firstRingX(), 24.0f, 1e-3f);
  EXPECT_NEAR(tube->mPrevSkinDistance, 25.0f, 1e-5f);
  tube->mPrevSkinDistance = 51.0f;
  tube->RebuildGameMesh();
  EXPECT_NEAR(tube->mPrevSkinDistance, 60.0f, 1e-5f);
  EXPECT_EQ(wormhole->mInvisible, 0);
  // Near the exit (past L - half the visible length): the visible length before the end.
  ship->mSkirmholeTraversalDistance = 85.0f;
  tube->RebuildGameMesh();
  EXPECT_NEAR(tube->mPrevSkinDistance, 40.0f, 1e-5f);
  EXPECT_NEAR(firstRingX(), 60.0f, 1e-3f);
  ship->mSkirmhole = nullptr;
}

// The editor shows the whole tube: C rings from L / C to L, texture rows i / C, tangents along
// the steps between rings.
TEST_F(TubeMeshTest, TheEditorPreviewSpansTheWholeTube)
{
  SkirmholeDonk* tube = MakeMeshTube(60.0f, 3, 4);
  ASSERT_NE(tube, nullptr);
  gIsEditor = 1;
  tube->RebuildMesh();
  const std::vector<SkirmholeVertex> vertices = ReadVertices(tube);
  for (int32 ring = 0; ring < 3; ++ring)
  {
    const SkirmholeVertex& v = vertices[ring * 4];
    EXPECT_NEAR(v.mPosition.mX, 20.0f * (ring + 1), 1e-3f) << ring;
    EXPECT_NEAR(v.mUV.mY, ring / 3.0f, 1e-6f) << ring;
    EXPECT_TRUE(v.mTangent.IsAlmostEqual(ZCVector3(1, 0, 0), 1e-5f)) << ring;
  }
}

// Nothing is drawn before the first mesh; after it, the tube's list in one call.
TEST_F(TubeMeshTest, TheTubeDrawsOnlyOnceItHasAMesh)
{
  SkirmholeDonk* tube = MakeMeshTube(30.0f, 3, 4);
  ASSERT_NE(tube, nullptr);
  D3DRecordingDevice* recording = D3DAsRecordingDevice(gD3DDevice);
  auto draws = [&]() {
    int32 count = 0;
    for (const std::string& call : recording->GetRecorder().GetCallTexts())
      if (call.rfind("DrawIndexedPrimitive(", 0) == 0)
        ++count;
    return count;
  };
  recording->GetRecorder().ClearCalls();
  tube->Draw(nullptr, nullptr, 0, 0);
  EXPECT_EQ(draws(), 0);
  tube->mOpenAnimationRatio = 1.0f;
  tube->RebuildGameMesh();
  recording->GetRecorder().ClearCalls();
  tube->Draw(nullptr, nullptr, 0, 0);
  EXPECT_EQ(draws(), 1);
}

// A wormhole placed or moved before its first opening builds no mesh: nothing shows until the
// tube first opens; once built, the mesh follows the wormhole's moves.
TEST_F(TubeMeshTest, OnlyABuiltMeshFollowsTheWormholesMoves)
{
  Skirmhole* wormhole = nullptr;
  SkirmholeDonk* tube = MakeMeshTube(30.0f, 3, 4, &wormhole);
  ASSERT_NE(tube, nullptr);
  wormhole->SetLocationAndRotation(ZCVector3(10, 0, 0), ZCEulerRot(0, 0, 0), 0);
  wormhole->OnTransformChanged(false);
  EXPECT_EQ(tube->mHasEverBeenSkinned, 0);
  EXPECT_EQ(tube->mRenderUnit->mPrimitiveCount, 0);
  wormhole->SetAnimationState(EWS_Opening, nullptr, true, 2.0f);
  EXPECT_EQ(tube->mHasEverBeenSkinned, 1);
  tube->mRenderUnit->mPrimitiveCount = 0;
  wormhole->OnTransformChanged(false);
  EXPECT_EQ(tube->mRenderUnit->mPrimitiveCount, 16);
}
