// A generated material on the GL device: the ambient pass of the rigid-mesh templates draws a
// quad whose colour is the material's emissive vector parameter.
#include "tests/d3d/gl/MaterialGLFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/render/MaterialNodes.h"
#include "engine/render/Materials.h"
#include "engine/render/Shaders.h"
#include "engine/render/VertexDeclaration.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/common/FileManagerFixture.h"
#include "tests/common/ReflectionTestSupport.h"

namespace
{
class MaterialDrawTest : public ZTMaterialGLTest
{
};

TEST_F(MaterialDrawTest, AmbientPassDrawsTheEmissiveParameter)
{
  IDirect3DDevice9* savedDevice = gD3DDevice;
  gD3DDevice = mDevice;
  IDirect3DSurface9* target = MakeTarget(8, 8);

  ZOMaterialNodeVectorParam* emissive = nullptr;
  ZOMaterial* material = MakeEmissiveMaterial(emissive);

  ZCShaderPair pair;
  material->CompileShaders(0, ELT_AmbientEmissive, EST_NoShadow, pair);
  ASSERT_TRUE(pair.mVertexShader && pair.mPixelShaders[0] && pair.mLinkedShaders[0]);
  ASSERT_EQ(material->mMaterialParams.GetLength(), 1);
  const int32 emissiveRegister = material->mMaterialParams[0].mPixelRegisterIndex;
  EXPECT_EQ(emissiveRegister, 7);

  {
    ZUVertexDeclaration declaration(0);
    MakeRigidMeshDeclaration(declaration);
    ASSERT_EQ(declaration.mStreamStrides[0], int32(sizeof(RigidMeshVertex)));

    ZRBindShaders(&declaration, pair.mVertexShader, pair.mPixelShaders[0]);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int32 first : {1, 10, 14, 18, 26, 30, 34})
      ZRSetVertexShaderConstants(first, identity, 4);
    const float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ZRSetPixelShaderConstants(4, ambient, 1);
    const float emissiveValue[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    ZRSetPixelShaderConstants(emissiveRegister, emissiveValue, 1);

    const uint32_t white = 0xFFFFFFFFu;
    const RigidMeshVertex quad[4] = {{{-1, 1, 0.5f}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, white, {0, 0}},
                                     {{1, 1, 0.5f}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, white, {1, 0}},
                                     {{-1, -1, 0.5f}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, white, {0, 1}},
                                     {{1, -1, 0.5f}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, white, {1, 1}}};
    ZRDrawPrimitiveUP(4, 2, quad, int32(sizeof(RigidMeshVertex)));

    const uint32_t pixel = Read(target)[4 * 8 + 4];
    EXPECT_NEAR(Channel(pixel, 16), 64, 1);
    EXPECT_NEAR(Channel(pixel, 8), 128, 1);
    EXPECT_NEAR(Channel(pixel, 0), 191, 1);

    ZRBindShaders(nullptr, nullptr, nullptr);
    mDevice->SetVertexDeclaration(nullptr);
  }
  delete pair.mVertexShader;
  delete pair.mPixelShaders[0];
  delete pair.mPixelShaders[1];
  delete pair.mLinkedShaders[0];
  material->SetIsRoot(false);
  ZFCollectGarbage();
  gD3DDevice = savedDevice;
}
}  // namespace
