// A root material and a derived one on the GL device, each bound through ApplyForLight for the
// ambient pass: both draw with the one compiled pair, each with its own emissive value.
#include "tests/d3d/gl/MaterialGLFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "compat/CompatText.h"

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/render/CameraView.h"
#include "engine/render/MaterialNodes.h"
#include "engine/render/Materials.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/ShaderTable.h"
#include "engine/render/Shaders.h"
#include "engine/render/VertexDeclaration.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/common/FileManagerFixture.h"
#include "tests/common/ReflectionTestSupport.h"

namespace derived_material_draw
{
// Draws the same quad twice into an 8x8 target, first with a root material and then with one
// derived from it, and checks that both draws use one vertex shader yet show different emissive
// colours. The shader table compiles the pair before the derived material is given its parent and
// its own colour. Each draw then goes through ApplyForLight, gets its matrices and ambient term
// set by hand, and is read back. The engine's global device points at the test's device for the
// whole run.
class DerivedMaterialDrawTest : public ZTMaterialGLTest
{
};

TEST_F(DerivedMaterialDrawTest, RootAndDerivedShareOnePairWithTheirOwnEmissive)
{
  IDirect3DDevice9* savedDevice = gD3DDevice;
  gD3DDevice = mDevice;
  IDirect3DSurface9* target = MakeTarget(8, 8);

  ZOMaterialNodeVectorParam* emissive = nullptr;
  ZOMaterial* material = MakeEmissiveMaterial(emissive);
  emissive->mDefaultValue = ZCVector4(0.25f, 0.5f, 0.75f, 1.0f);
  ZODerivedMaterial* derived = ZFCreateObjectOfClass<ZODerivedMaterial>(ZUID(), material);

  ZOShaderTable* table = ZFCreateObjectOfClass<ZOShaderTable>(ZUID(), nullptr);
  table->SetIsRoot(true);
  // Read before the first request for a pair, so the check for compiles + 1 at the end counts that
  // one compile and would catch a second one made for the derived material.
  const int32 compiles = gShaderGenerationCount;
  ASSERT_TRUE(table->GetShaderPair(material, 0, ELT_AmbientEmissive, EST_NoShadow)->mVertexShader);
  derived->SetParentMaterial(material);
  derived->SetVectorParam(ZUID(u"EmissiveColor"), ZCVector4(0.75f, 0.5f, 0.25f, 1.0f));

  {
    ZUVertexDeclaration declaration(0);
    MakeRigidMeshDeclaration(declaration);
    ZUCameraView view;
    view.mRenderMode = ECVL_Lit;
    const ZCRenderLight light = {
        nullptr, ZCFloatColor(1, 1, 1, 1), ZCVector4(), ZCVector4(), ELT_AmbientEmissive, EST_NoShadow, 0};
    const uint32_t white = 0xFFFFFFFFu;
    const RigidMeshVertex quad[4] = {{{-1, 1, 0.5f}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, white, {0, 0}},
                                     {{1, 1, 0.5f}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, white, {1, 0}},
                                     {{-1, -1, 0.5f}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, white, {0, 1}},
                                     {{1, -1, 0.5f}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, white, {1, 1}}};
    // The expected channels are the emissive values times 255: 0.25 gives 64, 0.5 gives 128 and
    // 0.75 gives 191. The derived colour swaps red and blue, so drawing with the parent's value
    // would fail on both channels.
    const struct
    {
      ZODerivedMaterial* mMaterial;
      int32 mRed, mGreen, mBlue;
    } kDraws[] = {{material, 64, 128, 191}, {derived, 191, 128, 64}};
    ZUVertexShader* shaders[2] = {};
    for (int32 i = 0; i < 2; ++i)
    {
      ZRResetBlendCache();
      int32 cullSet = 0;
      kDraws[i].mMaterial->ApplyForLight(&view, &light, nullptr, &declaration, 0, &cullSet);
      EXPECT_EQ(cullSet, 1);
      shaders[i] = ZRGetCurrentVertexShader();
      // An identity matrix is the same by rows and by columns, so the order the shader reads it in
      // does not matter. Each start index below fills four registers, 34 for example 34 to 37.
      const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
      for (int32 first : {1, 10, 14, 18, 26, 30, 34})
        ZRSetVertexShaderConstants(first, identity, 4);
      const float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
      ZRSetPixelShaderConstants(4, ambient, 1);
      ZRDrawPrimitiveUP(4, 2, quad, int32(sizeof(RigidMeshVertex)));
      const uint32_t pixel = Read(target)[4 * 8 + 4];
      EXPECT_NEAR(Channel(pixel, 16), kDraws[i].mRed, 1) << i;
      EXPECT_NEAR(Channel(pixel, 8), kDraws[i].mGreen, 1) << i;
      EXPECT_NEAR(Channel(pixel, 0), kDraws[i].mBlue, 1) << i;
    }
    EXPECT_EQ(shaders[0], shaders[1]);
    // Two null pointers would also compare equal, so the shared shader must be a real one as well.
    EXPECT_TRUE(shaders[0]);
    EXPECT_EQ(gShaderGenerationCount, compiles + 1);
    // The declaration is a local of this block, so the device has to let go of it before the block
    // ends.
    ZRBindShaders(nullptr, nullptr, nullptr);
    mDevice->SetVertexDeclaration(nullptr);
  }
  ZTForgetShaderPairs(material);
  table->SetIsRoot(false);
  material->SetIsRoot(false);
  ZFCollectGarbage();
  // Put back only after the collection, so objects destroyed there still find the test's device in
  // the global.
  gD3DDevice = savedDevice;
}
}  // namespace derived_material_draw
