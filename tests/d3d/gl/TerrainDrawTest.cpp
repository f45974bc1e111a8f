// A terrain on the GL device: a step heightmap (0 on the left half, 1 on the right, scale z 20)
// with an unlit material, seen obliquely from above and in front. The raised half's far edge
// stands higher in the picture than the low half's, so on a row between the two silhouettes the
// column over the raised half shows the terrain and the column over the low half the clear
// colour (the heights reached the vertex shader).
#include "tests/d3d/gl/MaterialGLFixture.h"

#include <algorithm>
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
};

TEST_F(TerrainDrawTest, TheRaisedHalfStandsAboveTheLowHalfsFarEdge)
{
  // The size of the device's back buffer, so no state of the screen's size clips the picture.
  constexpr UINT kSize = 64;
  const ZTEngineOnGLDevice onDevice(mDevice, int32(kSize));
  IDirect3DSurface9* target = MakeTarget(kSize, kSize);
  const uint32_t clear = 0xFF102030u;

  ZOMaterialNodeVectorParam* emissive = nullptr;
  ZOMaterial* material = MakeEmissiveMaterial(emissive);
  emissive->mDefaultValue = ZCVector4(0.25f, 0.75f, 0.25f, 1.0f);
  material->mIsUnlit = 1;
  material->mCullMode = 0;
  ZOShaderTable* table = ZFCreateObjectOfClass<ZOShaderTable>(ZUID(), nullptr);
  table->SetIsRoot(true);
  ASSERT_TRUE(table->GetShaderPair(material, 5, ELT_AmbientEmissive, EST_NoShadow)->mVertexShader);

  // 32 x 32 samples: 0 left of the middle, 1 from it on.
  constexpr uint32 kSamples = 32;
  std::vector<float> image(kSamples * kSamples);
  for (uint32 z = 0; z < kSamples; ++z)
    for (uint32 x = 0; x < kSamples; ++x)
      image[z * kSamples + x] = x < kSamples / 2 ? 0.0f : 1.0f;
  ZO2DTexture* heightmap = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), material);
  ASSERT_EQ(ZFPackTerrainHeightmap(image.data(), kSamples, kSamples, 15, heightmap->mMips), 1);
  heightmap->mPixelFormat = EPF_A32B32G32R32F;
  heightmap->mMipCount = heightmap->mMips.GetLength();
  heightmap->mWidth = kSamples / 2;
  heightmap->mHeight = kSamples;
  heightmap->CreatePlatformResources();
  ASSERT_NE(heightmap->mPlatformTextureData, nullptr);

  ZOTerrainMesh* grid = ZFCreateObjectOfClass<ZOTerrainMesh>(ZUID(), material);
  grid->mBlockSize = 15;
  grid->CreatePlatformResources();
  ASSERT_NE(grid->mTerrainMeshRenderUnit, nullptr);

  ZOTerrainMeshDonk* donk = ZFCreateObjectOfClass<ZOTerrainMeshDonk>(ZUID(), material);
  donk->mTerrainMesh = grid;
  donk->mHeightmap = heightmap;
  donk->UpdateMaxLoD();
  ASSERT_EQ(donk->mMaxLoD, 1);
  donk->SetScale(ZCVector3(20.0f, 20.0f, 20.0f));
  donk->SetMaterial(material);
  donk->UpdateWorldTransform();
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

  ZRBindShaders(nullptr, nullptr, nullptr);
  mDevice->SetVertexDeclaration(nullptr);
  mDevice->SetTexture(257, nullptr);
  ZRSetVertexBuffer(0, nullptr);
  ZRSetIndexBuffer(nullptr);
  grid->ReleasePlatformResources();
  heightmap->DeletePlatformTextureData();
  for (ZCShaderShadowSet& shadowSet : material->mShaderShadowSets)
    for (ZCShaderLightSet& lightSet : shadowSet.mShaderLightSets)
      for (ZCShaderPair& pair : lightSet.mShaderPairs)
        pair = ZCShaderPair();
  table->SetIsRoot(false);
  material->SetIsRoot(false);
  ZFCollectGarbage();
}
}  // namespace terrain_draw
