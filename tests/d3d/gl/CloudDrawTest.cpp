// The cloud donk's instanced draw on the GL device: three particles written by a recording
// physics runtime become three camera-facing quads at their projected positions, each as wide
// as its particle's fourth value. A camera 10 units down +x looks at a 32 x 32 target; the
// material's pair for the sprite layout is the test's own small shader (the instance's centre
// spread along the camera's axes by its size, vertex colour out), so the pixels show what the
// donk's instance records and instancing put on the screen.
#include "tests/d3d/gl/ParticleGLFixture.h"

#include "engine/mesh/FluidDonk.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "tests/engine/physics/RecordingPhysicsScene.h"

#include <cmath>
#include <memory>

namespace cloud_draw
{
class CloudDrawTest : public ZTParticleGLTest
{
protected:
  void SetUp() override
  {
    ZTParticleGLTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    mSavedExternal = gUseExternalPhysicsEngine;
    gUseExternalPhysicsEngine = 1;
    mVertexShader = AddVertexShader(kZTSpriteInstanceVertexSource);
    ASSERT_TRUE(mVertexShader);
  }

  void TearDown() override
  {
    if (mEngine)
      gUseExternalPhysicsEngine = mSavedExternal;
    ZTParticleGLTest::TearDown();
  }

  int32 mSavedExternal = 0;
  ZUVertexShader* mVertexShader = nullptr;
};

// Particles 10 units away under a 90-degree view: a size of s covers 1.6 s pixels around the
// particle's projection, in white (the instance colour).
TEST_F(CloudDrawTest, ThreeParticlesDrawThreeQuadsSizedByTheirFourthValue)
{
  ZRCreateParticleBuffers();
  ASSERT_TRUE(gBillboardSpriteBuffers.mCorner && gBillboardSpriteBuffers.mQuadIndex);
  ZTRecordingScene scene;
  ZOMaterial* material = MakeMaterial(1, mVertexShader);

  ZOPhysicsEngineFluidParticleSystem* system = Make<ZOPhysicsEngineFluidParticleSystem>();
  system->mFluidParams.mMaxParticles = 3;
  system->mMaterial = material;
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
    {
      EXPECT_EQ(Pixel(pixels, px + reach, py), kClear & 0xFFFFFFu);
    }
    if (px - reach >= 0)
    {
      EXPECT_EQ(Pixel(pixels, px - reach, py), kClear & 0xFFFFFFu);
    }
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
