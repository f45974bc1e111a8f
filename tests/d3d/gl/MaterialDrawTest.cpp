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
// Both tests build a material, pass it to DrawAmbient and hand the pixel to ExpectEmissive, so a
// plain graph and a longer one are held to the same colour.
class MaterialDrawTest : public ZTMaterialGLTest
{
protected:
  // Compiles the material's ambient pass, draws a quad with the emissive parameter (0.25, 0.5,
  // 0.75) and returns the pixel at the quad's centre.
  uint32_t DrawAmbient(ZOMaterial* inMaterial)
  {
    // The engine's ZR calls draw through this global. The function uses only non-fatal checks and
    // has a single return, so the old device is put back on each path.
    IDirect3DDevice9* savedDevice = gD3DDevice;
    gD3DDevice = mDevice;
    IDirect3DSurface9* target = MakeTarget(8, 8);
    ZCShaderPair pair;
    inMaterial->CompileShaders(0, ELT_AmbientEmissive, EST_NoShadow, pair);
    uint32_t pixel = 0;
    EXPECT_TRUE(pair.mVertexShader && pair.mPixelShaders[0] && pair.mLinkedShaders[0]);
    EXPECT_EQ(inMaterial->mMaterialParams.GetLength(), 1);
    // Repeats the expectations above because those do not stop the function, and the code below
    // would use null shaders or a missing parameter.
    if (pair.mVertexShader && pair.mPixelShaders[0] && inMaterial->mMaterialParams.GetLength() == 1)
    {
      const int32 emissiveRegister = inMaterial->mMaterialParams[0].mPixelRegisterIndex;
      // Parameter constants are handed out from register 7, so the only parameter gets that one.
      EXPECT_EQ(emissiveRegister, 7);
      ZUVertexDeclaration declaration(0);
      MakeRigidMeshDeclaration(declaration);
      // Twelve floats, a colour and two coordinates make 60 bytes. A mismatch would make the
      // device read the later vertices from the wrong place.
      EXPECT_EQ(declaration.mStreamStrides[0], int32(sizeof(RigidMeshVertex)));

      ZRBindShaders(&declaration, pair.mVertexShader, pair.mPixelShaders[0]);
      const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
      // With identity in each of these four-register blocks the quad's corners act as clip
      // coordinates and fill the target. Identity equals its transpose, so row or column order
      // makes no difference.
      for (int32 first : {1, 10, 14, 18, 26, 30, 34})
        ZRSetVertexShaderConstants(first, identity, 4);
      // Black ambient light adds nothing, which leaves the emissive value alone in the pixel.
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
      pixel = Read(target)[4 * 8 + 4];
      // Unbound before the local declaration goes out of scope and the shaders are deleted below.
      ZRBindShaders(nullptr, nullptr, nullptr);
      mDevice->SetVertexDeclaration(nullptr);
    }
    // Runs after a failed compile too, as deleting a null pointer does nothing.
    delete pair.mVertexShader;
    delete pair.mPixelShaders[0];
    delete pair.mPixelShaders[1];
    delete pair.mLinkedShaders[0];
    // Without its root flag the material can be collected by the next call, so callers must not
    // use it after DrawAmbient returns.
    inMaterial->SetIsRoot(false);
    ZFCollectGarbage();
    gD3DDevice = savedDevice;
    return pixel;
  }
  static void ExpectEmissive(uint32_t inPixel)
  {
    // 0.25, 0.5 and 0.75 times 255 are 63.75, 127.5 and 191.25. The tolerance of 1 accepts either
    // rounding. A pixel of 0, returned when nothing was drawn, fails all three.
    EXPECT_NEAR(Channel(inPixel, 16), 64, 1);
    EXPECT_NEAR(Channel(inPixel, 8), 128, 1);
    EXPECT_NEAR(Channel(inPixel, 0), 191, 1);
  }
};

TEST_F(MaterialDrawTest, AmbientPassDrawsTheEmissiveParameter)
{
  ZOMaterialNodeVectorParam* emissive = nullptr;
  ExpectEmissive(DrawAmbient(MakeEmissiveMaterial(emissive)));
}

// A graph whose long node texts become named locals of the color function compiles and draws as
// the plain one: three lerps, each of the one before with itself, are the parameter again.
TEST_F(MaterialDrawTest, NodeValuesInLocalsDrawAsThePlainGraph)
{
  ZOMaterialNodeVectorParam* emissive = nullptr;
  ZOMaterial* material = MakeEmissiveMaterial(emissive);
  ZOMaterialNode* previous = emissive;
  // The parameter node is read at output 4, as in MakeEmissiveMaterial, and the lerps at output 0,
  // so the index changes after the first round.
  int32 output = 4;
  for (int32 i = 0; i < 3; ++i)
  {
    auto* lerp = ZFCreateObjectOfClass<ZOMaterialNodeLerp>(ZUID(), material);
    material->mAllNodes.Append(lerp);
    // A lerp of a value with itself is that value whatever the weight. Each level uses the
    // previous one three times, so written out in full the parameter would appear 27 times.
    for (const char16_t* name : {u"A", u"B", u"Scalar"})
    {
      ZCEditNetworkNodeIO pin{};
      pin.mID = ZUID(name);
      ZCEditNetworkNodeIOConnection connection;
      connection.mConnectedToNode = previous;
      connection.mConnectedToNodeIndex = output;
      pin.mConnections.Append(connection);
      lerp->mInputs.Append(pin);
    }
    previous = lerp;
    output = 0;
  }
  // Redirects the main node's existing connection from the parameter to the last lerp; the
  // parameter is now reached only through the chain.
  material->mMainNode->mInputs[0].mConnections[0].mConnectedToNode = previous;
  material->mMainNode->mInputs[0].mConnections[0].mConnectedToNodeIndex = 0;
  // A separate generation run, used only to look at the functions it records. DrawAmbient compiles
  // the material again by itself.
  ZCShaderGenEnv env;
  env.mLightType = ELT_AmbientEmissive;
  env.mNextConstantRegister = 7;  // as the pixel shader's generation starts
  env.mNextSamplerRegister = 1;
  material->WriteColorFunction(ZUID(u"emissive"), 3, u"CalcEmissive", u"0.0", env);
  // Shows that a local was really made; otherwise the drawing below could pass without testing
  // one.
  EXPECT_NE(env.mFunctions.Find(u"nodeValue0"), -1);
  ExpectEmissive(DrawAmbient(material));
}
}  // namespace
