// The particle draw tests' fixture on the GL device: a 32 x 32 target cleared to kClear, seen by a
// camera 10 units down +x with a 90-degree view, the engine on the device, and materials whose
// pair for a layout is a small shader of the test's own (vertex colour out). The particle shader
// templates are not part of these checks, so the pixels show what the engine's buffers, indices,
// layouts and instancing put on the screen.
#pragma once

#include "tests/d3d/gl/MaterialGLFixture.h"

#include "d3d/D3D.h"
#include "d3d/D3DGraphicsBuffers.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "engine/render/CameraView.h"
#include "engine/render/FramePasses.h"
#include "engine/render/RenderStateCache.h"
#include "foundation/object/GarbageCollecting.h"

#include <memory>
#include <vector>

// One sprite instance (centre, colour, size and rotation) over the shared quad corner, spread
// along the camera's right and up axes.
inline const char16_t* const kZTSpriteInstanceVertexSource = uR"(
float4x4 gViewProjection : register(c1);
float4 gCameraRight : register(c7);
float4 gCameraUp : register(c8);
struct VSOut { float4 pos : POSITION; float4 color : COLOR0; };
VSOut main(float3 centre : POSITION, float4 color : COLOR0, float3 sizeAndRotation : TEXCOORD0,
           float2 corner : TEXCOORD1)
{
  VSOut o;
  float2 offset = (corner - 0.5) * sizeAndRotation.xy;
  float3 world = centre + offset.x * gCameraRight.xyz + offset.y * gCameraUp.xyz;
  o.pos = mul(float4(world, 1), gViewProjection);
  o.color = color;
  return o;
}
)";

class ZTParticleGLTest : public ZTMaterialGLTest
{
protected:
  static constexpr UINT kSize = 32;
  static constexpr uint32_t kClear = 0xFF102030u;

  void SetUp() override
  {
    ZTMaterialGLTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    mEngine = std::make_unique<ZTEngineOnGLDevice>(mDevice);
    mTarget = MakeTarget(kSize, kSize);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0), D3D_OK);
    mPixelShader = Compile<ESK_Pixel>(u"float4 main(float4 color : COLOR0) : COLOR0 { return color; }");
    ASSERT_TRUE(mPixelShader);
    mView.SetProjection(ECPK_Perspective, ZCRect(0.0f, 0.0f, float(kSize), float(kSize)), 1.5707963f, 1.0f,
                        1000.0f);
    mView.SetLocationAndRotation(ZCVector3(-10.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
    mView.mRenderMode = ECVL_Lit;
    ZRResetBlendCache();
    ZRSetDepthState(0, 0, 7);
    ZRSetViewConstants(&mView);
  }

  void TearDown() override
  {
    if (mEngine)
    {
      ZRBindShaders(nullptr, nullptr, nullptr);
      mDevice->SetVertexDeclaration(nullptr);
      ZRSetVertexBuffer(0, nullptr);
      ZRSetVertexBuffer(1, nullptr);
      ZRSetIndexBuffer(nullptr);
      // The materials point at the test's shaders, which go first.
      for (ZOMaterial* material : mMaterials)
        ZTForgetShaderPairs(material);
      for (ZOObject* object : mRooted)
        object->SetIsRoot(false);
      ZFCollectGarbage();
      mVertexShaders.clear();
      mPixelShader.reset();
      mEngine.reset();
    }
    ZTMaterialGLTest::TearDown();
  }

  template <int32 Kind>
  std::unique_ptr<ZUShader<Kind>> Compile(const char16_t* inSource)
  {
    std::unique_ptr<ZUShader<Kind>> shader(new ZUShader<Kind>());
    if (!ZRCompileShader<Kind>(shader.get(), inSource, ZUString(inSource).GetStringLength(), nullptr))
      return nullptr;
    shader->CreatePlatformData();
    shader->mPlatformData->CreateDeviceShader();
    return shader;
  }

  // A vertex shader the fixture keeps until the materials using it are gone; null when it does
  // not compile.
  ZUVertexShader* AddVertexShader(const char16_t* inSource)
  {
    std::unique_ptr<ZUVertexShader> shader = Compile<ESK_Vertex>(inSource);
    mVertexShaders.push_back(std::move(shader));
    return mVertexShaders.back().get();
  }

  template <class T>
  T* Make()
  {
    T* object = ZFCreateObjectOfClass<T>(ZUID(), nullptr);
    object->SetIsRoot(true);
    mRooted.push_back(object);
    return object;
  }

  // A material that draws layout inVdaType with inVertexShader and the fixture's colour shader,
  // every face shown.
  ZOMaterial* MakeMaterial(int32 inVdaType, ZUVertexShader* inVertexShader)
  {
    ZOMaterial* material = Make<ZOMaterial>();
    material->mCullMode = 0;
    ZCShaderPair& pair = material->GetShaderPair(inVdaType, ELT_AmbientEmissive, EST_NoShadow);
    pair.mVertexShader = inVertexShader;
    pair.mPixelShaders[0] = mPixelShader.get();
    mMaterials.push_back(material);
    return material;
  }

  uint32_t Pixel(const std::vector<uint32_t>& inPixels, int inX, int inY) const
  {
    return inPixels[size_t(inY) * kSize + size_t(inX)] & 0xFFFFFFu;
  }

  std::unique_ptr<ZTEngineOnGLDevice> mEngine;
  IDirect3DSurface9* mTarget = nullptr;
  std::vector<std::unique_ptr<ZUVertexShader>> mVertexShaders;
  std::unique_ptr<ZUPixelShader> mPixelShader;
  ZUCameraView mView;
  ZCRenderLight mLight = {nullptr, ZCFloatColor(1, 1, 1, 1), ZCVector4(), ZCVector4(), ELT_AmbientEmissive,
                          EST_NoShadow, 0};
  std::vector<ZOObject*> mRooted;
  std::vector<ZOMaterial*> mMaterials;
};
