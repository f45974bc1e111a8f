// A terrain on the GL device: a step heightmap (0 on the left half, 1 on the right, scale z 20)
// with an unlit material, seen obliquely from above and in front. The raised half's far edge
// stands higher in the picture than the low half's, so on a row between the two silhouettes the
// column over the raised half shows the terrain and the column over the low half the clear
// colour (the heights reached the vertex shader).
#include "tests/d3d/gl/MaterialGLFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "d3d/D3D.h"
#include "d3d/D3DGraphicsBuffers.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "engine/mesh/TerrainMesh.h"
#include "engine/render/CameraView.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/FramePasses.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/ShaderTable.h"
#include "engine/render/Textures.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/GarbageCollecting.h"

namespace terrain_draw
{
class TerrainDrawTest : public ZTMaterialGLTest
{
protected:
  void SetUp() override
  {
    ZTMaterialGLTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    gShaderTemplateCache.Set(ZUString(u"TerrainMeshVertexShader.hlsl"),
                             ZUString(ReadShaderCode("TerrainMeshVertexShader.hlsl").c_str()));
  }

  // A packed heightmap of kSamples x kSamples heights (row by row), on the device.
  static ZO2DTexture* MakeHeightmap(const std::vector<float>& inImage, ZOObject* inOuter)
  {
    ZO2DTexture* heightmap = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), inOuter);
    EXPECT_EQ(ZFPackTerrainHeightmap(inImage.data(), kSamples, kSamples, 15, heightmap->mMips), 1);
    heightmap->mPixelFormat = EPF_A32B32G32R32F;
    heightmap->mMipCount = heightmap->mMips.GetLength();
    heightmap->mWidth = kSamples / 2;
    heightmap->mHeight = kSamples;
    heightmap->CreatePlatformResources();
    return heightmap;
  }

  // A terrain donk on its own grid over the heightmap, scaled and drawn in the material.
  static ZOTerrainMeshDonk* MakeDonk(ZO2DTexture* inHeightmap, ZOMaterial* inMaterial, const ZCVector3& inScale)
  {
    ZOTerrainMesh* grid = ZFCreateObjectOfClass<ZOTerrainMesh>(ZUID(), inMaterial);
    grid->mBlockSize = 15;
    grid->CreatePlatformResources();
    ZOTerrainMeshDonk* donk = ZFCreateObjectOfClass<ZOTerrainMeshDonk>(ZUID(), inMaterial);
    donk->mTerrainMesh = grid;
    donk->mHeightmap = inHeightmap;
    donk->UpdateMaxLoD();
    donk->SetScale(inScale);
    donk->SetMaterial(inMaterial);
    donk->UpdateWorldTransform();
    return donk;
  }

  // Unbinds what the draws left on the device and lets the objects go.
  void Release(ZOTerrainMeshDonk* inDonk, ZOShaderTable* inTable, ZOMaterial* inMaterial)
  {
    ZRBindShaders(nullptr, nullptr, nullptr);
    mDevice->SetVertexDeclaration(nullptr);
    mDevice->SetTexture(257, nullptr);
    mDevice->SetTexture(258, nullptr);
    ZRSetVertexBuffer(0, nullptr);
    ZRSetIndexBuffer(nullptr);
    inDonk->mTerrainMesh->ReleasePlatformResources();
    inDonk->mHeightmap->DeletePlatformTextureData();
    if (inDonk->mNormalmap)
      inDonk->mNormalmap->DeletePlatformTextureData();
    ZTForgetShaderPairs(inMaterial);
    inTable->SetIsRoot(false);
    inMaterial->SetIsRoot(false);
    ZFCollectGarbage();
  }

  static constexpr uint32 kSamples = 32;
};

TEST_F(TerrainDrawTest, TheRaisedHalfStandsAboveTheLowHalfsFarEdge)
{
  // The size of the device's back buffer, so no state of the screen's size clips the picture.
  constexpr UINT kSize = 64;
  const ZTEngineOnGLDevice onDevice(mDevice, int32(kSize));
  IDirect3DSurface9* target = MakeTarget(kSize, kSize);
  const uint32_t clear = 0xFF102030u;

  ZOMaterial* material = MakeUnlitEmissiveMaterial(ZCVector4(0.25f, 0.75f, 0.25f, 1.0f));
  ZOShaderTable* table = MakeRootedShaderTable();
  ASSERT_TRUE(table->GetShaderPair(material, 5, ELT_AmbientEmissive, EST_NoShadow)->mVertexShader);

  // 32 x 32 samples: 0 left of the middle, 1 from it on.
  std::vector<float> image(kSamples * kSamples);
  for (uint32 z = 0; z < kSamples; ++z)
    for (uint32 x = 0; x < kSamples; ++x)
      image[z * kSamples + x] = x < kSamples / 2 ? 0.0f : 1.0f;
  ZO2DTexture* heightmap = MakeHeightmap(image, material);
  ASSERT_NE(heightmap->mPlatformTextureData, nullptr);
  ZOTerrainMeshDonk* donk = MakeDonk(heightmap, material, ZCVector3(20.0f, 20.0f, 20.0f));
  ASSERT_NE(donk->mTerrainMesh->mTerrainMeshRenderUnit, nullptr);
  ASSERT_EQ(donk->mMaxLoD, 1);
  ASSERT_EQ(donk->mUsedMaterialFlags & 1u, 1u);

  // The eye in front of the terrain (low y), above it, looking along +y and down: the raised
  // half (high x) lies on the right of the picture.
  ZUCameraView view;
  view.SetProjection(ECPK_Perspective, ZCRect(0.0f, 0.0f, float(kSize), float(kSize)), 1.5707963f, 1.0f, 1000.0f);
  view.SetLocationAndRotation(ZCVector3(10.0f, -15.0f, 35.0f), ZCEulerRot(-8000, -16384, 0));
  view.mRenderMode = ECVL_Lit;
  // The viewport's screen transform is written only when the viewport changes: a rectangle
  // no view uses first, then the view's own, so the whole target is cleared and drawn.
  ZRSetViewport(ZCRect(0.0f, 0.0f, 1.0f, 1.0f));
  view.ApplyViewStates();
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0), D3D_OK);
  ZCRenderLight light = ZTBeginAmbientEmissivePass();
  ZRSetDonkConstants(&view, &light, donk);
  donk->Draw(&view, &light, 0, 1);
  EXPECT_GT(donk->mLastDrawPatchCount, 0);

  const std::vector<uint32_t> pixels = Read(target);
  auto isTerrain = [&pixels](int32 inX, int32 inY)
  { return (pixels[size_t(inY) * kSize + size_t(inX)] & 0xFFFFFFu) != (clear & 0xFFFFFFu); };
  // The highest terrain row of a column (rows count down the picture), kSize when none.
  auto top = [&](int32 inX)
  {
    for (int32 y = 0; y < int32(kSize); ++y)
      if (isTerrain(inX, y))
        return y;
    return int32(kSize);
  };
  // Columns a quarter in from each side of the terrain's picture: one over each half.
  int32 minX = int32(kSize);
  int32 maxX = -1;
  for (int32 y = 0; y < int32(kSize); ++y)
    for (int32 x = 0; x < int32(kSize); ++x)
      if (isTerrain(x, y))
      {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
  ASSERT_GE(maxX - minX, 8) << "the terrain is not in the picture";
  const int32 left = minX + (maxX - minX) / 4;
  const int32 right = maxX - (maxX - minX) / 4;
  const int32 topLeft = top(left);
  const int32 topRight = top(right);
  ASSERT_LT(topLeft, int32(kSize)) << "no terrain over the left column";
  ASSERT_LT(topRight, int32(kSize)) << "no terrain over the right column";
  const int32 raised = right;
  const int32 low = left;
  // The raised half's far edge stands several rows above the low half's.
  const int32 between = (topLeft + topRight) / 2;
  EXPECT_GE(topLeft - topRight, 4) << topLeft << " " << topRight;
  EXPECT_TRUE(isTerrain(raised, between)) << between;
  EXPECT_FALSE(isTerrain(low, between)) << between;
  const uint32_t inside = pixels[size_t(between) * kSize + size_t(raised)];
  EXPECT_NEAR(Channel(inside, 8), 191, 1);

  Release(donk, table, material);
}

// A lit terrain under a directional light: a ridge along y (rising at 45 degrees from the left
// edge to the middle, falling at 45 degrees to the right edge) seen from above. Each slope's
// shade is the diffuse colour times N.L with the slope's own normal from the normal map, so a
// light over one slope lights it fully and leaves the other black, and a light from straight
// above lights both alike. A direction's record carries 0 as its colour's fourth component.
TEST_F(TerrainDrawTest, EachSlopeOfALitRidgeIsShadedByItsOwnNormal)
{
  constexpr UINT kSize = 64;
  const ZTEngineOnGLDevice onDevice(mDevice, int32(kSize));
  IDirect3DSurface9* target = MakeTarget(kSize, kSize);

  const ZCVector4 diffuse(0.45f, 0.55f, 0.35f, 1.0f);
  ZOMaterialNodeVectorParam* color = nullptr;
  ZOMaterial* material = MakeEmissiveMaterial(color);
  color->mDefaultValue = diffuse;
  material->mMainNode->mInputs[0].mID = ZUID(u"diffuse");
  material->mIsUnlit = 0;
  material->mCullMode = 0;
  ZOShaderTable* table = ZFCreateObjectOfClass<ZOShaderTable>(ZUID(), nullptr);
  table->SetIsRoot(true);
  ASSERT_TRUE(table->GetShaderPair(material, 5, ELT_Directional, EST_NoShadow)->mVertexShader);

  // Level 0 holds 29 samples per side: the ridge peaks on sample 14. The normal map places
  // sample x at x / 29 of the x scale, so scales (29, 29, 14) make both slopes 45 degrees.
  std::vector<float> image(kSamples * kSamples);
  for (uint32 z = 0; z < kSamples; ++z)
    for (uint32 x = 0; x < kSamples; ++x)
      image[z * kSamples + x] = std::max(0.0f, 1.0f - std::abs(float(x) - 14.0f) / 14.0f);
  ZOTerrainMeshDonk* donk = MakeDonk(MakeHeightmap(image, material), material, ZCVector3(29.0f, 29.0f, 14.0f));
  ASSERT_EQ(donk->mMaxLoD, 1);
  ASSERT_TRUE(donk->IsLightable());
  donk->UpdateNormalmap();
  ASSERT_NE(donk->mNormalmap, nullptr);
  ASSERT_NE(donk->mNormalmap->mPlatformTextureData, nullptr);

  // From above the middle of the near edge, looking along +y and steeply down: +x is to the
  // right of the picture.
  ZUCameraView view;
  view.SetProjection(ECPK_Perspective, ZCRect(0.0f, 0.0f, float(kSize), float(kSize)), 1.5707963f, 1.0f, 1000.0f);
  view.SetLocationAndRotation(ZCVector3(14.5f, 0.0f, 40.0f), ZCEulerRot(-12000, -16384, 0));
  view.mRenderMode = ECVL_Lit;
  ZRSetViewport(ZCRect(0.0f, 0.0f, 1.0f, 1.0f));
  view.ApplyViewStates();

  // Draws the light pass of a light shining from inToLight onto black; the picture.
  auto drawLitBy = [&](const ZCVector3& inToLight)
  {
    EXPECT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    ZRResetBlendCache();
    ZRSetDepthState(0, 0, 7);
    const ZCVector3 l = inToLight.GetNormalized();
    ZCRenderLight light = {nullptr, ZCFloatColor(1, 1, 1, 0), ZCVector4(l.mX, l.mY, l.mZ, 0.0f), ZCVector4(),
                           ELT_Directional, EST_NoShadow, 0};
    ZRBindRenderLight(&light);
    ZRSetDonkConstants(&view, &light, donk);
    donk->Draw(&view, &light, 0, 0x401);
    EXPECT_GT(donk->mLastDrawPatchCount, 0);
    return Read(target);
  };

  // The terrain's columns, from a light straight above (both slopes lit).
  const std::vector<uint32_t> overhead = drawLitBy(ZCVector3(0.0f, 0.0f, 1.0f));
  int32 minX = int32(kSize);
  int32 maxX = -1;
  const int32 row = int32(kSize) / 2;
  for (int32 x = 0; x < int32(kSize); ++x)
    if (Channel(overhead[size_t(row) * kSize + size_t(x)], 8) > 8)
    {
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
    }
  ASSERT_GE(maxX - minX, 16) << "the terrain is not across the picture's middle row";
  const int32 columns[2] = {minX + (maxX - minX) / 4, maxX - (maxX - minX) / 4};
  const ZCVector3 normals[2] = {ZCVector3(-1.0f, 0.0f, 1.0f).GetNormalized(),
                                ZCVector3(1.0f, 0.0f, 1.0f).GetNormalized()};

  const struct
  {
    const char* mName;
    ZCVector3 mToLight;
  } kCases[] = {
      {"straight above", ZCVector3(0.0f, 0.0f, 1.0f)},
      {"over the right slope", ZCVector3(1.0f, 0.0f, 1.0f)},
      {"over the left slope", ZCVector3(-1.0f, 0.0f, 1.0f)},
      {"low from the right", ZCVector3(1.0f, 0.0f, 0.3f)},
      {"from below", ZCVector3(0.0f, 0.0f, -1.0f)},
  };
  for (const auto& c : kCases)
  {
    SCOPED_TRACE(c.mName);
    const std::vector<uint32_t> pixels = drawLitBy(c.mToLight);
    for (int32 side = 0; side < 2; ++side)
    {
      const float nDotL = std::max(0.0f, normals[side].Dot(c.mToLight.GetNormalized()));
      const uint32_t pixel = pixels[size_t(row) * kSize + size_t(columns[side])];
      SCOPED_TRACE(side == 0 ? "left slope" : "right slope");
      EXPECT_NEAR(Channel(pixel, 16), 255.0f * diffuse.mX * nDotL, 6.0f);
      EXPECT_NEAR(Channel(pixel, 8), 255.0f * diffuse.mY * nDotL, 6.0f);
      EXPECT_NEAR(Channel(pixel, 0), 255.0f * diffuse.mZ * nDotL, 6.0f);
    }
  }

  Release(donk, table, material);
}

// Patches near the split distance blend almost wholly into the next coarser level's shape. A
// ridge of coarse samples along the anti-diagonal (x / 2 + z / 2 = 14 on even samples, all else
// 0) lies on the coarser grid's triangle edges, so its morphed top is one straight line; the
// other diagonal through each cell would sag to the ground between every two posts. Seen from
// in front of the ridge, its top is one picture row high across the picture.
TEST_F(TerrainDrawTest, AMorphedRidgeFollowsTheCoarseTrianglesEdges)
{
  constexpr UINT kSize = 64;
  const ZTEngineOnGLDevice onDevice(mDevice, int32(kSize));
  IDirect3DSurface9* target = MakeTarget(kSize, kSize);
  const uint32_t clear = 0xFF102030u;

  ZOMaterial* material = MakeUnlitEmissiveMaterial(ZCVector4(0.25f, 0.75f, 0.25f, 1.0f));
  ZOShaderTable* table = MakeRootedShaderTable();
  ASSERT_TRUE(table->GetShaderPair(material, 5, ELT_AmbientEmissive, EST_NoShadow)->mVertexShader);

  std::vector<float> image(kSamples * kSamples, 0.0f);
  for (uint32 z = 0; z < kSamples; z += 2)
    for (uint32 x = 0; x < kSamples; x += 2)
      if (x / 2 + z / 2 == 14)
        image[z * kSamples + x] = 1.0f;
  ZOTerrainMeshDonk* donk = MakeDonk(MakeHeightmap(image, material), material, ZCVector3(20.0f, 20.0f, 8.0f));
  ASSERT_EQ(donk->mMaxLoD, 1);

  // The eye 49.5 from the terrain's centre: the top patch splits, and each child, 43 or more
  // away, is drawn at level 0 with a coarse weight above 0.97. It looks along (1, 1) and down.
  ZUCameraView view;
  view.SetProjection(ECPK_Perspective, ZCRect(0.0f, 0.0f, float(kSize), float(kSize)), 0.5f, 1.0f, 1000.0f);
  view.SetLocationAndRotation(ZCVector3(-22.0f, -22.0f, 20.0f), ZCEulerRot(-3100, -8192, 0));
  view.mRenderMode = ECVL_Lit;
  ZRSetViewport(ZCRect(0.0f, 0.0f, 1.0f, 1.0f));
  view.ApplyViewStates();
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0), D3D_OK);
  ZCRenderLight light = ZTBeginAmbientEmissivePass();
  ZRSetDonkConstants(&view, &light, donk);
  donk->Draw(&view, &light, 0, 1);
  ASSERT_EQ(donk->mLastDrawPatchCount, 4);

  const std::vector<uint32_t> pixels = Read(target);
  auto top = [&](int32 inX)
  {
    for (int32 y = 0; y < int32(kSize); ++y)
      if ((pixels[size_t(y) * kSize + size_t(inX)] & 0xFFFFFFu) != (clear & 0xFFFFFFu))
        return y;
    return int32(kSize);
  };
  // The middle half of the picture: the ridge spans the whole width.
  int32 highest = int32(kSize);
  int32 lowest = -1;
  for (int32 x = int32(kSize) / 4; x < 3 * int32(kSize) / 4; ++x)
  {
    highest = std::min(highest, top(x));
    lowest = std::max(lowest, top(x));
  }
  ASSERT_GT(highest, 0) << "the ridge reaches the top of the picture";
  ASSERT_LT(lowest, int32(kSize)) << "no terrain in a column";
  EXPECT_LE(lowest - highest, 1) << highest << " " << lowest;

  Release(donk, table, material);
}
}  // namespace terrain_draw
