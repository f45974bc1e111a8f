// The engine's cube, five times its size, drawn by a rigid mesh donk on the GL device with an
// unlit emissive material through a camera view 30 units away: it covers the middle of the
// picture in the emissive colour and leaves the corners clear.
#include "tests/d3d/gl/MaterialGLFixture.h"

#include "d3d/D3D.h"
#include "d3d/D3DGraphicsBuffers.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/render/CameraView.h"
#include "engine/render/FramePasses.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/ShaderTable.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/GarbageCollecting.h"
#include "tools/zsectorgen/MeshGenerators.h"

namespace rigid_mesh_draw
{
// Takes one mesh through a single ambient emissive pass, from material to read-back pixels. The
// fixture supplies the device, target, material and shader table, and this class adds nothing to
// it. The mesh needs its geometry and material before its render units are made, and the donk
// needs its scale and mesh before its constants are set and it draws. The test ends by unbinding
// what it drew with, then letting the objects go.
class RigidMeshDrawTest : public ZTMaterialGLTest
{
};

TEST_F(RigidMeshDrawTest, TheScaledCubeFillsTheMiddleInItsEmissiveColour)
{
  const ZTEngineOnGLDevice onDevice(mDevice);
  constexpr UINT kSize = 32;
  IDirect3DSurface9* target = MakeTarget(kSize, kSize);
  const uint32_t clear = 0xFF102030u;
  ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0), D3D_OK);

  ZOMaterial* material = MakeUnlitEmissiveMaterial(ZCVector4(0.25f, 0.5f, 0.75f, 1.0f));
  ZOShaderTable* table = MakeRootedShaderTable();
  // Checked ahead of the draw, so a shader that fails to compile is reported here and not as a
  // wrong picture.
  ASSERT_TRUE(table->GetShaderPair(material, 0, ELT_AmbientEmissive, EST_NoShadow)->mVertexShader);

  ZORigidMesh* cube = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), material);
  std::string error;
  ASSERT_TRUE(ZFGenerateCubeMesh(cube, {"1"}, error)) << error;
  cube->mMaterials.Append(material);
  cube->CreatePlatformResources();
  ASSERT_EQ(cube->mRigidMeshRenderUnits.GetLength(), 1);

  ZORigidMeshDonk* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), material);
  donk->SetScale(ZCVector3(5.0f, 5.0f, 5.0f));
  donk->SetRigidMesh(cube);
  ASSERT_EQ(donk->mUsedMaterialFlags & 1u, 1u);

  ZUCameraView view;
  // The angle is a quarter turn, whose half has tangent 1: at 30 units away the half picture of 16
  // pixels spans 30 units, about half a pixel per unit.
  view.SetProjection(ECPK_Perspective, ZCRect(0.0f, 0.0f, float(kSize), float(kSize)), 1.5707963f, 1.0f, 1000.0f);
  view.SetLocationAndRotation(ZCVector3(-30.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  view.mRenderMode = ECVL_Lit;
  ZCRenderLight light = ZTBeginAmbientEmissivePass();
  ZRSetDonkConstants(&view, &light, donk);
  donk->Draw(&view, &light, 0, 1);

  const std::vector<uint32_t> pixels = Read(target);
  const uint32_t centre = pixels[(kSize / 2) * kSize + kSize / 2];
  // The emissive colour times 255: 0.25 gives 63.75, 0.5 gives 127.5 and 0.75 gives 191.25, hence
  // a tolerance of 1 for rounding.
  EXPECT_NEAR(Channel(centre, 16), 64, 1);
  EXPECT_NEAR(Channel(centre, 8), 128, 1);
  EXPECT_NEAR(Channel(centre, 0), 191, 1);
  EXPECT_EQ(pixels[0] & 0xFFFFFFu, clear & 0xFFFFFFu);

  // Bindings are cleared before the render units are destroyed, so the device isn't left pointing
  // at freed buffers.
  ZRBindShaders(nullptr, nullptr, nullptr);
  mDevice->SetVertexDeclaration(nullptr);
  ZRSetVertexBuffer(0, nullptr);
  ZRSetIndexBuffer(nullptr);
  cube->DestroyRenderUnits();
  ZTForgetShaderPairs(material);
  table->SetIsRoot(false);
  material->SetIsRoot(false);
  ZFCollectGarbage();
}
}  // namespace rigid_mesh_draw
