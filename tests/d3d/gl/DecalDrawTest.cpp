// A decal on the GL device: a glowing decal (box +-2, lifted 0.001) projected onto a floor of
// another colour, seen from straight above. Every pixel of the decal's inner square shows the
// decal, a pixel 4 units away the floor, the corners the clear colour.
#include "tests/d3d/gl/MaterialGLFixture.h"

#include "d3d/D3D.h"
#include "d3d/D3DGraphicsBuffers.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "engine/mesh/Decals.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/render/CameraView.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/FramePasses.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/ShaderTable.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/GarbageCollecting.h"

namespace decal_draw
{
class DecalDrawTest : public ZTMaterialGLTest
{
};

TEST_F(DecalDrawTest, TheDecalCoversItsBoxOnTheFloorAndNothingBeyond)
{
  // The size of the device's back buffer, so no state of the screen's size clips the picture.
  constexpr UINT kSize = 64;
  const ZTEngineOnGLDevice onDevice(mDevice, int32(kSize));
  IDirect3DSurface9* target = MakeTarget(kSize, kSize);
  const uint32_t clear = 0xFF102030u;

  ZOMaterialNodeVectorParam* floorColour = nullptr;
  ZOMaterial* floorMaterial = MakeEmissiveMaterial(floorColour);
  floorColour->mDefaultValue = ZCVector4(0.25f, 0.25f, 0.25f, 1.0f);
  ZOMaterialNodeVectorParam* glowColour = nullptr;
  ZOMaterial* glow = MakeEmissiveMaterial(glowColour);
  glowColour->mDefaultValue = ZCVector4(1.0f, 0.5f, 0.0f, 1.0f);
  for (ZOMaterial* material : {floorMaterial, glow})
  {
    material->mIsUnlit = 1;
    material->mCullMode = 0;
  }
  ZOShaderTable* table = ZFCreateObjectOfClass<ZOShaderTable>(ZUID(), nullptr);
  table->SetIsRoot(true);
  for (ZOMaterial* material : {floorMaterial, glow})
    ASSERT_TRUE(table->GetShaderPair(material, 0, ELT_AmbientEmissive, EST_NoShadow)->mVertexShader);

  // A floor 16 wide facing +z at height 0, in cells of one unit: the decal keeps whole
  // triangles, so only a fine floor shows where it ends (the cells reaching into the box).
  ZORigidMesh* floorMesh = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), floorMaterial);
  ZCMeshSection section{};
  constexpr int32 kCells = 16;
  for (int32 y = 0; y <= kCells; ++y)
    for (int32 x = 0; x <= kCells; ++x)
    {
      section.mVertPositions.Append(ZCVector3(float(x - kCells / 2), float(y - kCells / 2), 0.0f));
      section.mVertNormals.Append(ZCVector3(0, 0, 1));
      section.mTextureCoordinates.Append(ZCVector2(0, 0));
    }
  for (int32 y = 0; y < kCells; ++y)
    for (int32 x = 0; x < kCells; ++x)
    {
      const int32 a = y * (kCells + 1) + x;
      for (int32 index : {a, a + 1, a + kCells + 2, a, a + kCells + 2, a + kCells + 1})
        section.mIndices.Append(index);
    }
  floorMesh->mMeshSections.Append(section);
  floorMesh->mMaterials.Append(floorMaterial);
  floorMesh->CreatePlatformResources();
  ZORigidMeshDonk* floor = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), floorMaterial);
  floor->SetRigidMesh(floorMesh);
  floor->UpdateWorldTransform();
  ASSERT_EQ(floor->mUsedMaterialFlags & 1u, 1u);

  ZODecalDonk* decal = ZFCreateObjectOfClass<ZODecalDonk>(ZUID(), glow);
  decal->UpdateWorldTransform();
  ZCMatrix frame;
  frame.SetFromTranslation(ZCVector3(0, 0, 0));
  decal->ProjectOntoDonk(floor, ZCBox3(-2, -2, -2, 2, 2, 2), frame, glow, 0.0f, 0.001f);
  ASSERT_NE(decal->mRigidMesh, nullptr);
  // The cells from -2 to 2 each way (those only touching its sides stay out), two triangles each.
  ASSERT_EQ(decal->mRigidMesh->mMeshSections[0].mVertPositions.GetLength(), 4 * 4 * 2 * 3);
  decal->mRigidMesh->CreatePlatformResources();
  ASSERT_EQ(decal->mUsedMaterialFlags & 1u, 1u);

  // Straight down from 10 with a quarter-turn field of view: 10 units from the centre to the
  // edge of the picture, so the floor's corners leave the picture's corners clear.
  ZUCameraView view;
  view.SetProjection(ECPK_Perspective, ZCRect(0.0f, 0.0f, float(kSize), float(kSize)), 1.5707963f, 1.0f, 1000.0f);
  view.SetLocationAndRotation(ZCVector3(0.0f, 0.0f, 10.0f), ZCEulerRot(-16384, 0, 0));
  view.mRenderMode = ECVL_Lit;
  // The viewport's screen transform is written only when the viewport changes: a rectangle
  // no view uses first, then the view's own, so the whole target is cleared and drawn.
  ZRSetViewport(ZCRect(0.0f, 0.0f, 1.0f, 1.0f));
  view.ApplyViewStates();
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0), D3D_OK);
  ZCRenderLight light = ZTBeginAmbientEmissivePass();
  for (ZORigidMeshDonk* donk : {floor, static_cast<ZORigidMeshDonk*>(decal)})
  {
    ZRSetDonkConstants(&view, &light, donk);
    donk->Draw(&view, &light, 0, 1);
  }

  const std::vector<uint32_t> pixels = Read(target);
  auto at = [&pixels](int32 inX, int32 inY) { return pixels[size_t(inY) * kSize + size_t(inX)] & 0xFFFFFFu; };
  const uint32_t floorPixel = 0x404040u;
  // One unit is kSize / 20 pixels; the inner square keeps a pixel off the box's edge.
  const float unit = float(kSize) / 20.0f;
  const int32 centre = int32(kSize / 2);
  const int32 inner = int32(2.0f * unit) - 1;
  for (int32 y = centre - inner; y < centre + inner; ++y)
    for (int32 x = centre - inner; x < centre + inner; ++x)
    {
      const uint32_t pixel = at(x, y);
      ASSERT_NEAR(Channel(pixel, 16), 255, 1) << x << "," << y;
      ASSERT_NEAR(Channel(pixel, 8), 128, 1) << x << "," << y;
      ASSERT_NEAR(Channel(pixel, 0), 0, 1) << x << "," << y;
    }
  const int32 away = int32(4.0f * unit);
  for (const auto& offset : {std::pair<int32, int32>(away, 0), {-away, 0}, {0, away}, {0, -away}})
  {
    const uint32_t pixel = at(centre + offset.first, centre + offset.second);
    EXPECT_NEAR(Channel(pixel, 16), Channel(floorPixel, 16), 1) << offset.first << "," << offset.second;
    EXPECT_NEAR(Channel(pixel, 0), Channel(floorPixel, 0), 1) << offset.first << "," << offset.second;
  }
  EXPECT_NE(at(centre, centre), floorPixel);
  EXPECT_EQ(at(0, 0), clear & 0xFFFFFFu);

  ZRBindShaders(nullptr, nullptr, nullptr);
  mDevice->SetVertexDeclaration(nullptr);
  ZRSetVertexBuffer(0, nullptr);
  ZRSetIndexBuffer(nullptr);
  decal->mRigidMesh->DestroyRenderUnits();
  floorMesh->DestroyRenderUnits();
  for (ZOMaterial* material : {floorMaterial, glow})
  {
    ZTForgetShaderPairs(material);
    material->SetIsRoot(false);
  }
  table->SetIsRoot(false);
  ZFCollectGarbage();
}
}  // namespace decal_draw
