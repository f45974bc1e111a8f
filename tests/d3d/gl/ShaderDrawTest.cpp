// The engine's shader path on the GL device: a pair compiled by ZRCompileShader, device shaders
// from their byte code, a layout built element by element, binding, a pixel constant set by name
// and a quad drawn from memory, read back.
#include "tests/d3d/gl/GLDeviceFixture.h"

#include <cstdlib>

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "engine/render/VertexDeclaration.h"
#include "tests/common/ReflectionTestSupport.h"

namespace
{
// Carries two small HLSL sources through compiling, device shader creation, binding and a draw
// into an 8 x 8 target. The vertex shader hands its input on unchanged, so the quad's corners are
// already clip-space positions, and the pixel shader multiplies the vertex colour by a constant
// that the test finds by name. The engine calls take no device, so the test points the global one
// at the fixture's for its duration.
const char16_t* const kEngineVertexSource = uR"(
struct VSOut { float4 pos : POSITION; float4 color : COLOR0; float2 uv : TEXCOORD0; };
VSOut main(float4 pos : POSITION, float4 color : COLOR0, float2 uv : TEXCOORD0)
{
  VSOut o;
  o.pos = pos;
  o.color = color;
  o.uv = uv;
  return o;
}
)";

// The gScale term is multiplied by 0, so the result doesn't depend on c2, which the test leaves
// unset. With gTint placed at c3, a lookup that merely returned the first register would be
// noticed.
const char16_t* const kEnginePixelSource = uR"(
float4 gScale : register(c2);
float4 gTint : register(c3);
float4 main(float4 color : COLOR0, float2 uv : TEXCOORD0) : COLOR0 { return color * gTint + gScale * uv.x * 0; }
)";

// Searches the shader's constants in order and returns null when the name is absent. The pointer
// leads into the shader's own array, so it is good only while that shader lives.
template <int32 Kind>
const ZUShaderConstant<Kind>* FindConstant(const ZUShader<Kind>& inShader, const ZChar* inName)
{
  const ZUID name(inName, 1);
  for (const ZUShaderConstant<Kind>& constant : inShader.mConstants)
    if (constant.mName == name)
      return &constant;
  return nullptr;
}
}  // namespace

TEST_F(GLDeviceTest, EngineShadersDrawVertexColourTimesAConstant)
{
  ZTInitReflectionOnce();
  IDirect3DDevice9* savedDevice = gD3DDevice;
  gD3DDevice = mDevice;
  IDirect3DSurface9* target = MakeTarget(8, 8);
  {
    // This inner scope destroys the shaders and the declaration while the global device is still
    // the fixture's.
    ZUVertexShader vertexShader;
    ZUPixelShader pixelShader;
    ASSERT_TRUE(ZRCompileShader<ESK_Vertex>(&vertexShader, kEngineVertexSource,
                                            ZUString(kEngineVertexSource).GetStringLength(), nullptr));
    ASSERT_TRUE(ZRCompileShader<ESK_Pixel>(&pixelShader, kEnginePixelSource,
                                           ZUString(kEnginePixelSource).GetStringLength(), nullptr));
    // The platform data has to exist first, as the device shader is created through it.
    vertexShader.CreatePlatformData();
    vertexShader.mPlatformData->CreateDeviceShader();
    pixelShader.CreatePlatformData();
    pixelShader.mPlatformData->CreateDeviceShader();
    ASSERT_TRUE(static_cast<ZUD3DShaderData<ESK_Vertex>*>(vertexShader.mPlatformData)->mDeviceShader);
    ASSERT_TRUE(static_cast<ZUD3DShaderData<ESK_Pixel>*>(pixelShader.mPlatformData)->mDeviceShader);

    ZUVertexDeclaration declaration(-1);
    declaration.AddElement(0, EVET_Float4, 0, EVEU_PositionT, 0);
    declaration.AddElement(0, EVET_D3DColor, 0, EVEU_Color, 0);
    declaration.AddElement(0, EVET_Float2, 0, EVEU_TextureCoordinate, 0);
    declaration.CreatePlatformData();
    // Four floats, a packed colour and two floats make 16 + 4 + 8 = 28 bytes, which must match the
    // vertex struct the quad is drawn from.
    ASSERT_EQ(declaration.mStreamStrides[0], int32(sizeof(GLTestVertex)));
    ASSERT_EQ(declaration.mTransformFlag, 0);

    ZRBindShaders(&declaration, &vertexShader, &pixelShader);
    const ZUPixelShaderConstant* tint = FindConstant(pixelShader, u"gTint");
    ASSERT_TRUE(tint);
    EXPECT_EQ(tint->mRegisterIndex, 3);
    const float tintValue[4] = {0.5f, 0.75f, 2.0f, 1.0f};
    tint->Set(tintValue);

    const uint32_t color = 0x80402010u;  // A 128, R 64, G 32, B 16
    const GLTestVertex quad[4] = {{-1, 1, 0.5f, 1, color, 0, 0},
                                  {1, 1, 0.5f, 1, color, 1, 0},
                                  {-1, -1, 0.5f, 1, color, 0, 1},
                                  {1, -1, 0.5f, 1, color, 1, 1}};
    ZRDrawPrimitiveUP(4, 2, quad, int32(sizeof(GLTestVertex)));

    // Row 4, column 4 of the 8 x 8 target. All four corners share one colour, so interpolation
    // can't change it: R 64 x 0.5 = 32, G 32 x 0.75 = 24, B 16 x 2 = 32, and A stays 128.
    const uint32_t pixel = Read(target)[4 * 8 + 4];
    EXPECT_NEAR(Channel(pixel, 24), 128, 1);
    EXPECT_NEAR(Channel(pixel, 16), 32, 1);
    EXPECT_NEAR(Channel(pixel, 8), 24, 1);
    EXPECT_NEAR(Channel(pixel, 0), 32, 1);

    ZRBindShaders(nullptr, nullptr, nullptr);
    mDevice->SetVertexDeclaration(nullptr);
  }
  gD3DDevice = savedDevice;
}
