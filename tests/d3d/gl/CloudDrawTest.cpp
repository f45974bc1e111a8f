// The cloud donk's instanced draw on the GL device: three particles written by a recording
// physics runtime become three camera-facing quads at their projected positions, each as wide
// as its particle's fourth value. A camera 10 units down +x looks at a 32 x 32 target; the
// material's pair for the sprite layout is the test's own small shader (the instance's centre
// spread along the camera's axes by its size, vertex colour out), so the pixels show what the
// donk's instance records and instancing put on the screen.
#include "tests/d3d/gl/MaterialGLFixture.h"

#include "d3d/D3D.h"
#include "d3d/D3DGraphicsBuffers.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "engine/mesh/FluidDonk.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/render/CameraView.h"
#include "engine/render/FramePasses.h"
#include "engine/render/RenderStateCache.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/engine/physics/RecordingPhysicsScene.h"

#include <cmath>
#include <memory>

namespace cloud_draw
{
const char16_t* const kSpriteVertexSource = uR"(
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

const char16_t* const kColorPixelSource = u"float4 main(float4 color : COLOR0) : COLOR0 { return color; }";

constexpr UINT kSize = 32;
constexpr uint32_t kClear = 0xFF102030u;

class CloudDrawTest : public ZTMaterialGLTest
{
protected:
  void SetUp() override
  {
    ZTMaterialGLTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    mSavedDevice = gD3DDevice;
    mSavedReady = gIsRendererReady;
    mSavedExternal = gUseExternalPhysicsEngine;
    gD3DDevice = mDevice;
    gIsRendererReady = true;
    gUseExternalPhysicsEngine = 1;
    if (!gCosTable)
      ZFInitTrigTables();
    mTarget = MakeTarget(kSize, kSize);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0), D3D_OK);
    mVertexShader = Compile<ESK_Vertex>(kSpriteVertexSource);
    mPixelShader = Compile<ESK_Pixel>(kColorPixelSource);
    ASSERT_TRUE(mVertexShader && mPixelShader);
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
    if (mDevice && gD3DDevice == mDevice)
    {
      ZRBindShaders(nullptr, nullptr, nullptr);
      mDevice->SetVertexDeclaration(nullptr);
      ZRSetVertexBuffer(0, nullptr);
      ZRSetVertexBuffer(1, nullptr);
      ZRSetIndexBuffer(nullptr);
      if (mMaterial)
      {
        for (ZCShaderShadowSet& shadowSet : mMaterial->mShaderShadowSets)
          for (ZCShaderLightSet& lightSet : shadowSet.mShaderLightSets)
            for (ZCShaderPair& pair : lightSet.mShaderPairs)
              pair = ZCShaderPair();
      }
      for (ZOObject* object : mRooted)
        object->SetIsRoot(false);
      ZFCollectGarbage();
      mVertexShader.reset();
      mPixelShader.reset();
      gUseExternalPhysicsEngine = mSavedExternal;
      gIsRendererReady = mSavedReady;
      gD3DDevice = mSavedDevice;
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

  template <class T>
  T* Make()
  {
    T* object = ZFCreateObjectOfClass<T>(ZUID(), nullptr);
    object->SetIsRoot(true);
    mRooted.push_back(object);
    return object;
  }

  uint32_t Pixel(const std::vector<uint32_t>& inPixels, int inX, int inY) const
  {
    return inPixels[size_t(inY) * kSize + size_t(inX)] & 0xFFFFFFu;
  }

  IDirect3DDevice9* mSavedDevice = nullptr;
  bool mSavedReady = false;
  int32 mSavedExternal = 0;
  IDirect3DSurface9* mTarget = nullptr;
  std::unique_ptr<ZUVertexShader> mVertexShader;
  std::unique_ptr<ZUPixelShader> mPixelShader;
  ZOMaterial* mMaterial = nullptr;
  ZUCameraView mView;
  ZCRenderLight mLight = {nullptr, ZCFloatColor(1, 1, 1, 1), ZCVector4(), ZCVector4(), ELT_AmbientEmissive,
                          EST_NoShadow, 0};
  std::vector<ZOObject*> mRooted;
};

// Particles 10 units away under a 90-degree view: a size of s covers 1.6 s pixels around the
// particle's projection, in white (the instance colour).
TEST_F(CloudDrawTest, ThreeParticlesDrawThreeQuadsSizedByTheirFourthValue)
{
  ZRCreateParticleBuffers();
  ASSERT_TRUE(gBillboardSpriteBuffers.mCorner && gBillboardSpriteBuffers.mQuadIndex);
  ZTRecordingScene scene;
  mMaterial = Make<ZOMaterial>();
  mMaterial->mCullMode = 0;
  ZCShaderPair& pair = mMaterial->GetShaderPair(1, ELT_AmbientEmissive, EST_NoShadow);
  pair.mVertexShader = mVertexShader.get();
  pair.mPixelShaders[0] = mPixelShader.get();

  ZOPhysicsEngineFluidParticleSystem* system = Make<ZOPhysicsEngineFluidParticleSystem>();
  system->mFluidParams.mMaxParticles = 3;
  system->mMaterial = mMaterial;
  ZOCloudDonk* cloud = Make<ZOCloudDonk>();
  cloud->mPhParticleSystem = system;
  cloud->mObjectToWorld.SetIdentity();
  cloud->mWorldToObject.SetIdentity();
  cloud->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  cloud->mPhysicsEnvironment = &scene;
  ZUSpriteParticleVertexDeclarationAssembler assembler(nullptr, 0, 0);
  cloud->mVertexDeclaration = assembler.Assemble();
  cloud->CreateInstanceBuffer();
  cloud->AddToPhysics();
  ASSERT_NE(cloud->mFluid, nullptr);

  const struct
  {
    ZCVector3 mAt;
    float mSize;
  } particles[] = {{ZCVector3(0.0f, 0.0f, 0.0f), 2.0f}, {ZCVector3(0.0f, 5.0f, 5.0f), 4.0f},
                   {ZCVector3(0.0f, -6.0f, -5.0f), 1.0f}};
  std::vector<ZCPhysicsFluidParticle> written;
  for (const auto& p : particles)
    written.push_back(ZCPhysicsFluidParticle{p.mAt, p.mSize, 0});
  static_cast<ZTRecordingFluid*>(cloud->mFluid)->WriteParticles(written);
  ASSERT_EQ(cloud->mCurrentParticleCount, 3);

  ZRSetDonkConstants(&mView, &mLight, cloud);
  cloud->Draw(&mView, &mLight, 0, 1);
  const std::vector<uint32_t> pixels = Read(mTarget);
  const uint32_t white = 0xFFFFFFu;
  for (const auto& p : particles)
  {
    float x = 0.0f;
    float y = 0.0f;
    ASSERT_TRUE(mView.WorldToScreen(p.mAt, x, y));
    const int px = int(std::floor(x));
    const int py = int(std::floor(y));
    SCOPED_TRACE(std::to_string(px) + "," + std::to_string(py));
    // Covered at the projection, clear past half the quad's width.
    EXPECT_EQ(Pixel(pixels, px, py), white);
    const int reach = int(std::ceil(0.8f * p.mSize)) + 1;
    if (px + reach < int(kSize))
      EXPECT_EQ(Pixel(pixels, px + reach, py), kClear & 0xFFFFFFu);
    if (px - reach >= 0)
      EXPECT_EQ(Pixel(pixels, px - reach, py), kClear & 0xFFFFFFu);
  }
  // The 4-unit quad is wider than the 1-unit one.
  float bigX = 0.0f;
  float bigY = 0.0f;
  mView.WorldToScreen(particles[1].mAt, bigX, bigY);
  EXPECT_EQ(Pixel(pixels, int(bigX) + 2, int(bigY)), white);

  cloud->RemoveFromPhysics();
  ZRSetVertexBuffer(0, nullptr);
  ZRSetVertexBuffer(1, nullptr);
  ZRSetIndexBuffer(nullptr);
  ZRReleaseParticleBuffers();
}
}  // namespace cloud_draw
