// Shaft ribbons and the billboard sprite donk drawn through their own Draw on the GL device, seen
// by a camera 10 units down +x on a 32 x 32 target. The particle shader templates are not part of
// this check: each material's pair for the layout is a small shader of the test's own (world to
// clip through the view registers, vertex colour out), so the pixels show what the engine's
// buffers, indices, layouts and instancing put on the screen.
#include "tests/d3d/gl/ParticleGLFixture.h"

#include "engine/mesh/SpriteDonks.h"
#include "engine/particles/ParticleShaft.h"
#include "engine/particles/ParticleShaftNodes.h"
#include "engine/particles/Particles.h"

#include <memory>

namespace particle_shaft_draw
{
// The shaft record: position, colour, (u, v); placed by the donk's world-view-projection.
const char16_t* const kShaftVertexSource = uR"(
float4x4 gWorldViewProjection : register(c14);
struct VSOut { float4 pos : POSITION; float4 color : COLOR0; float2 uv : TEXCOORD0; };
VSOut main(float3 pos : POSITION, float4 color : COLOR0, float2 uv : TEXCOORD0)
{
  VSOut o;
  o.pos = mul(float4(pos, 1), gWorldViewProjection);
  o.color = color;
  o.uv = uv;
  return o;
}
)";

class ParticleShaftDrawTest : public ZTParticleGLTest
{
protected:
  void SetUp() override
  {
    ZTParticleGLTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    mShaftShader = AddVertexShader(kShaftVertexSource);
    mSpriteShader = AddVertexShader(kZTSpriteInstanceVertexSource);
    ASSERT_TRUE(mShaftShader && mSpriteShader);
  }

  ZUVertexShader* mShaftShader = nullptr;
  ZUVertexShader* mSpriteShader = nullptr;
};

// A two-holder ribbon from y -10 to y 10 through the origin, 1 unit to each side. Facing the
// camera it lies across the view and crosses the centre; laid flat its sides run along the ribbon
// itself, which leaves nothing to see from here.
TEST_F(ParticleShaftDrawTest, CameraFacingRibbonCrossesTheCentre)
{
  const ZCFloatColor color(0.25f, 0.5f, 0.75f, 1.0f);
  const struct
  {
    bool faceCamera;
    bool covered;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases)
  {
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0), D3D_OK);
    ZOParticleSystem* system = Make<ZOParticleSystem>();
    ZOParticleSystemDonk* donk = Make<ZOParticleSystemDonk>();
    donk->mParticleSystemData.mIsSpawning = 1;
    donk->mObjectToWorld.SetIdentity();
    donk->mWorldToObject.SetIdentity();
    donk->mScale = ZCVector3(1.0f, 1.0f, 1.0f);

    ZOShaftParticleUnit* unit = Make<ZOShaftParticleUnit>();
    unit->mParticleSystem = system;
    unit->mMaxHolderCount = 2;
    unit->mMaxShaftCount = 1;
    unit->mTextureScale = 1.0f;
    unit->mFaceCamera = c.faceCamera ? 1 : 0;
    unit->mMaterial = MakeMaterial(6, mShaftShader);
    ZOPHISphereUserFunction* line = Make<ZOPHISphereUserFunction>();
    line->mSphereLocation.mFunctionType = EUFT_Curve;
    line->mSphereLocation.mCurveInterpolator.AddPoint(0.0f, ZCVector3(0.0f, -10.0f, 0.0f),
                                                      ZCVector3(0.0f, 0.0f, 0.0f), EIT_Linear);
    line->mSphereLocation.mCurveInterpolator.AddPoint(1.0f, ZCVector3(0.0f, 10.0f, 0.0f),
                                                      ZCVector3(0.0f, 0.0f, 0.0f), EIT_Linear);
    ZOPPIOverHolderLength* points = Make<ZOPPIOverHolderLength>();
    points->mPointCount = 1;
    points->mPointSize.mMin = 1.0f;
    points->mPointColor.mMin = color;
    unit->mHolderInitNodes.Append(line);
    unit->mPointInitNodes.Append(points);
    std::unique_ptr<ZUParticleUnitDataBase> data(unit->CreateUnitData(donk));
    ASSERT_TRUE(data);
    ASSERT_EQ(1, data->mLiveCount);

    ZRSetDonkConstants(&mView, &mLight, donk);
    unit->Draw(data.get(), &mView, &mLight, donk, 0);
    const std::vector<uint32_t> pixels = Read(mTarget);
    const uint32_t centre = pixels[(kSize / 2) * kSize + kSize / 2];
    if (c.covered)
    {
      EXPECT_NEAR(Channel(centre, 16), 64, 1);
      EXPECT_NEAR(Channel(centre, 8), 128, 1);
      EXPECT_NEAR(Channel(centre, 0), 191, 1);
      // A band across the whole view: it reaches one edge pair and not the other.
      const uint32_t ribbon = centre & 0xFFFFFFu;
      const UINT middle = kSize / 2;
      EXPECT_NE(Pixel(pixels, 1, middle) == ribbon, Pixel(pixels, middle, 1) == ribbon);
      EXPECT_EQ(Pixel(pixels, 1, middle) == ribbon, Pixel(pixels, kSize - 2, middle) == ribbon);
    }
    else
    {
      EXPECT_EQ(kClear & 0xFFFFFFu, centre & 0xFFFFFFu);
    }
    // The ribbon is 2 units wide at 10 units: the corners stay clear either way.
    EXPECT_EQ(kClear & 0xFFFFFFu, Pixel(pixels, 0, 0));
    EXPECT_EQ(kClear & 0xFFFFFFu, Pixel(pixels, kSize - 1, kSize - 1));
    ZRSetVertexBuffer(0, nullptr);
    ZRSetIndexBuffer(nullptr);
    data.reset();
  }
}

// A 2 x 2 quad 10 units away under a 90-degree view spans a tenth of the target: 3.2 pixels
// around the centre, in the sprite's colour; pixels 2.5 out along either axis stay clear.
TEST_F(ParticleShaftDrawTest, BillboardCoversTheCentreInItsSpriteColour)
{
  ZRCreateParticleBuffers();
  ASSERT_TRUE(gBillboardSpriteBuffers.mCorner && gBillboardSpriteBuffers.mSingleSprite &&
              gBillboardSpriteBuffers.mQuadIndex);
  ZO2DBillboardSpriteDonk* donk = Make<ZO2DBillboardSpriteDonk>();
  donk->mScale = ZCVector3(2.0f, 2.0f, 2.0f);
  donk->mObjectToWorld.SetIdentity();
  donk->mSpriteColor = ZCFloatColor(0.75f, 0.25f, 0.5f, 1.0f);
  donk->mMaterial = MakeMaterial(1, mSpriteShader);
  ZUSpriteParticleVertexDeclarationAssembler assembler(nullptr, 0, 0);
  donk->mVertexDeclaration = assembler.Assemble();
  ASSERT_EQ(1, donk->mVertexDeclaration->mVdaType);

  ZRSetDonkConstants(&mView, &mLight, donk);
  donk->Draw(&mView, &mLight, 0, 0);
  const std::vector<uint32_t> pixels = Read(mTarget);
  const uint32_t centre = pixels[(kSize / 2) * kSize + kSize / 2];
  EXPECT_NEAR(Channel(centre, 16), 191, 1);
  EXPECT_NEAR(Channel(centre, 8), 64, 1);
  EXPECT_NEAR(Channel(centre, 0), 128, 1);
  const UINT middle = kSize / 2;
  const uint32_t sprite = pixels[middle * kSize + middle] & 0xFFFFFFu;
  for (const auto& at : {std::pair<UINT, UINT>{middle - 1, middle}, {middle, middle - 1}, {middle - 1, middle - 1}})
    EXPECT_EQ(sprite, Pixel(pixels, at.first, at.second)) << at.first << "," << at.second;
  for (const auto& at : {std::pair<UINT, UINT>{middle - 3, middle}, {middle + 2, middle}, {middle, middle - 3},
                         {middle, middle + 2}})
    EXPECT_EQ(kClear & 0xFFFFFFu, Pixel(pixels, at.first, at.second)) << at.first << "," << at.second;

  ZRSetVertexBuffer(0, nullptr);
  ZRSetVertexBuffer(1, nullptr);
  ZRSetIndexBuffer(nullptr);
  delete donk->mVertexDeclaration;
  donk->mVertexDeclaration = nullptr;
  ZRReleaseParticleBuffers();
}
}  // namespace particle_shaft_draw
