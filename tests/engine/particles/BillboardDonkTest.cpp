// The billboard sprite donk: bounds from its and its owner's scale, and one instanced quad drawn
// from the shared single-sprite buffer (selection colour, plain-quad constant, wireframe switch).
#include "engine/mesh/SpriteDonks.h"
#include "engine/render/FramePasses.h"
#include "engine/world/Entities.h"
#include "tests/engine/particles/ParticleUnitFixture.h"

namespace
{
// Builds billboard sprite donks with unit scale, a fixed place and a known colour, and checks
// their bounds and their drawing. The bounds test calls UpdateBounds with and without an owner.
// The draw test swaps in a selection colour hook, draws through the recording device, then
// compares the call log, a shader constant, the fill mode and the bytes left in the shared sprite
// buffer. Both tests walk a small case table and take their donks from MakeBillboard, which
// accepts a null owner.
class BillboardDonkTest : public ZTParticleDrawTest
{
protected:
  ZO2DBillboardSpriteDonk* MakeBillboard(ZEEntity* inOwner)
  {
    ZO2DBillboardSpriteDonk* donk = Make<ZO2DBillboardSpriteDonk>();
    donk->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    donk->mOwner = inOwner;
    donk->mObjectToWorld.SetFromTranslation(ZCVector3(1.0f, 2.0f, 3.0f));
    donk->mSpriteColor = ZCFloatColor(0.25f, 0.5f, 0.75f, 1.0f);
    return donk;
  }
};

// Red is 3, outside the 0 to 1 range and unlike the donk's 0.25, so a clamped or unreplaced colour
// fails the record check.
bool TestSelectionColor(ZCFloatColor& outColor)
{
  outColor = ZCFloatColor(3.0f, 1.0f, 0.0f, 1.0f);
  return true;
}

TEST_F(BillboardDonkTest, BoundsAreTheCubeOfTheScaledSize)
{
  // The radius is the square root of 3 times the combined scale: 1.7320508 for a donk of scale 1
  // without an owner, 3.4641016 when an owner doubles it. The box reaches that same radius along
  // the axes, so it encloses the whole sphere.
  const struct
  {
    float ownerScale;
    float radius;
  } cases[] = {{0.0f, 1.7320508f}, {2.0f, 3.4641016f}};
  for (const auto& c : cases)
  {
    ZEEntity* owner = nullptr;
    if (c.ownerScale != 0.0f)
    {
      owner = Make<ZEEntity>();
      owner->mScale = ZCVector3(c.ownerScale, c.ownerScale, c.ownerScale);
    }
    ZO2DBillboardSpriteDonk* donk = MakeBillboard(owner);
    donk->UpdateBounds();
    EXPECT_FLOAT_EQ(c.radius, donk->GetBoundingSphereRadius());
    EXPECT_FLOAT_EQ(c.radius, donk->GetLocalBoundingBox().mMax.mX);
    EXPECT_FLOAT_EQ(-c.radius, donk->GetLocalBoundingBox().mMin.mZ);
  }
}

TEST_F(BillboardDonkTest, DrawsOneInstancedQuadAndSwitchesFillInWireframe)
{
  const auto savedHook = gFrameEngineHooks.mGetSelectionColor;
  gFrameEngineHooks.mGetSelectionColor = &TestSelectionColor;
  const struct
  {
    bool selected;
    bool wireframe;
  } cases[] = {{false, false}, {true, true}};
  for (const auto& c : cases)
  {
    ZEEntity* owner = Make<ZEEntity>();
    owner->mScale = ZCVector3(2.0f, 2.0f, 2.0f);
    if (c.selected)
      owner->SetFlags(0x40);
    ZO2DBillboardSpriteDonk* donk = MakeBillboard(owner);
    ZUCameraView view;
    view.mRenderMode = c.wireframe ? ECVL_Wireframe : ECVL_Lit;
    // The device starts in the fill mode that fits the view. This must come before ClearCalls, or
    // the setup's own SetRenderState would be in the log that is searched below.
    gD3DDevice->SetRenderState(D3DRS_FILLMODE, c.wireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
    mRecording->GetRecorder().ClearCalls();
    donk->Draw(&view, nullptr, 0, 0);

    std::string all;
    for (const std::string& call : Calls())
      all += call + "\n";
    // The constants are a flat array with four floats to a register, so this is the w of register
    // 39.
    EXPECT_EQ(0.0f, mRecording->GetVertexConstants()[39 * 4 + 3]);
    EXPECT_NE(std::string::npos, all.find("SetStreamSourceFreq(0, 1073741825)")) << all;
    EXPECT_NE(std::string::npos, all.find("DrawIndexedPrimitive(4, 0, 0, 4, 0, 2)")) << all;
    // State 8 is the fill mode and 3 is solid: a wireframe view has the quad drawn solid, while a
    // lit view sets nothing. The check after it proves that the caller's mode is back once Draw
    // returns.
    EXPECT_EQ(c.wireframe, all.find("SetRenderState(8, 3)") != std::string::npos) << all;
    DWORD fill = 0;
    gD3DDevice->GetRenderState(D3DRS_FILLMODE, &fill);
    EXPECT_EQ(DWORD(c.wireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID), fill);

    ZUPlatformVertexBuffer* sprite = ZRGetSingleSpriteInstanceBuffer();
    ASSERT_EQ(0, sprite->Lock(0, 0, 1));
    const float* record = static_cast<const float*>(sprite->mLockedBufferArea);
    const float expected[10] = {1.0f, 2.0f, 3.0f, c.selected ? 3.0f : 0.25f, c.selected ? 1.0f : 0.5f,
                                c.selected ? 0.0f : 0.75f, 1.0f, 2.0f, 2.0f, 0.0f};
    EXPECT_EQ(0, std::memcmp(expected, record, sizeof(expected)));
    sprite->Unlock();
    // The selection colour is the quad's only: the donk keeps its own.
    EXPECT_EQ(0.25f, donk->mSpriteColor.mR);
  }
  gFrameEngineHooks.mGetSelectionColor = savedHook;
}
}  // namespace
