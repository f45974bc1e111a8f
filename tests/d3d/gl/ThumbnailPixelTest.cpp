// A thumbnail element drawing the engine's cube on the GL device: its own viewport one pixel in
// from the drawer's origin, cleared to its clear colour, the cube lit in the middle, and nothing
// drawn outside its rectangle.
#include "tests/d3d/gl/MaterialGLFixture.h"

#include "d3d/D3D.h"
#include "d3d/D3DGraphicsBuffers.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/CameraView.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/ShaderTable.h"
#include "engine/ui/UIEngineFace.h"
#include "engine/ui/UIThumbnail.h"
#include "foundation/object/GarbageCollecting.h"
#include "tools/zsectorgen/MeshGenerators.h"

namespace thumbnail_pixel
{
// Renders one thumbnail into a small target and judges it by four pixels: the centre for the mesh,
// one near a corner for the clear colour, and two at the target's extremes for the untouched
// surroundings. The material, its shader pair and the mesh's device resources are prepared before
// the element draws. Afterwards the bindings are dropped first, then the objects that own the
// resources, and the collection comes last.
class ThumbnailPixelTest : public ZTMaterialGLTest
{
};

// Stands in for the engine's hook during the test, so the answer to whether single-pass lighting
// is used is always no.
bool NoSinglePass()
{
  return false;
}

TEST_F(ThumbnailPixelTest, TheCubeFillsTheMiddleAndTheClearColourTheCorners)
{
  const ZTEngineOnGLDevice onDevice(mDevice, 32);
  constexpr UINT kSize = 32;
  IDirect3DSurface9* target = MakeTarget(kSize, kSize);
  const uint32_t outside = 0xFF102030u;
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, outside, 1.0f, 0), D3D_OK);
  const ZCUIEngineObjectHooks saved = gUIEngineObjectHooks;
  gUIEngineObjectHooks.mUseSinglePassLighting = NoSinglePass;

  ZOMaterial* material = MakeUnlitEmissiveMaterial(ZCVector4(0.25f, 0.5f, 0.75f, 1.0f));
  ZOShaderTable* table = MakeRootedShaderTable();
  // Fails early if the ambient-emissive pair has no vertex shader, instead of leaving a wrong
  // centre pixel to explain.
  ASSERT_TRUE(table->GetShaderPair(material, 0, ELT_AmbientEmissive, EST_NoShadow)->mVertexShader);
  ZORigidMesh* cube = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), material);
  std::string error;
  ASSERT_TRUE(ZFGenerateCubeMesh(cube, {"1"}, error)) << error;
  cube->mMaterials.Append(material);
  cube->CreatePlatformResources();

  ZOUIThumbnailElement* thumb = ZFCreateObjectOfClass<ZOUIThumbnailElement>(ZUID(), nullptr);
  thumb->SetIsRoot(true);
  thumb->mIsVisible = 1;
  thumb->mIsLockedCamera = 1;
  thumb->mLockedCameraDist = 8.0f;
  thumb->mLockedCameraRot = ZCEulerRot(0, 0, 0);
  thumb->mShouldClear = 1;
  thumb->mBackgroundColor = ZCByteColor(200, 100, 50, 255);
  // Shifted one pixel in, the 30-pixel square covers columns and rows 1 to 30 of the 32, leaving 0
  // and 31 untouched.
  thumb->SetBounds(ZCRect(0.0f, 0.0f, 30.0f, 30.0f));
  thumb->AddRigidMesh(cube);
  thumb->ResetView();
  ZTBeginAmbientEmissivePass();
  ZU2DDrawer drawer;
  drawer.mOrigin = ZCVector2(0.0f, 0.0f);
  thumb->Draw(&drawer);

  const std::vector<uint32_t> pixels = Read(target);
  const uint32_t centre = pixels[(kSize / 2) * kSize + kSize / 2];
  // The emissive colour scaled to bytes: 0.25 * 255 is about 64, 0.5 gives 128 and 0.75 gives 191.
  // The tolerance of 2 absorbs rounding.
  EXPECT_NEAR(Channel(centre, 16), 64, 2);
  EXPECT_NEAR(Channel(centre, 8), 128, 2);
  EXPECT_NEAR(Channel(centre, 0), 191, 2);
  const uint32_t corner = pixels[2 * kSize + 2];
  // 200, 100 and 50 are 0xC8, 0x64 and 0x32. Pixel (2, 2) lies inside the viewport but beside the
  // cube.
  EXPECT_EQ(corner & 0xFFFFFFu, 0xC86432u) << "the thumbnail's clear colour";
  EXPECT_EQ(pixels[0] & 0xFFFFFFu, outside & 0xFFFFFFu) << "one pixel in from the origin";
  EXPECT_EQ(pixels[kSize * kSize - 1] & 0xFFFFFFu, outside & 0xFFFFFFu);

  gUIEngineObjectHooks = saved;
  // Release the shaders, declaration and buffers from the device state before the mesh and the
  // shader pairs that supplied them are destroyed.
  ZRBindShaders(nullptr, nullptr, nullptr);
  mDevice->SetVertexDeclaration(nullptr);
  ZRSetVertexBuffer(0, nullptr);
  ZRSetIndexBuffer(nullptr);
  thumb->ClearDonks();
  thumb->SetIsRoot(false);
  cube->DestroyRenderUnits();
  ZTForgetShaderPairs(material);
  table->SetIsRoot(false);
  material->SetIsRoot(false);
  ZFCollectGarbage();
}
}  // namespace thumbnail_pixel
