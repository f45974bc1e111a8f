// The frame passes of a camera view on the recording device: the constants they write, and the
// order of draws, clears, depth states, scissor, depth bias and render-target calls per scene.
#include "tests/engine/render/FramePassFixture.h"

#include <algorithm>

#include "engine/render/RenderView.h"
#include "engine/world/LocalBrain.h"
#include "tests/common/DeathTestText.h"
#include "tests/common/MathMatchers.h"

namespace
{
// Puts the register helpers on top of the fixture. FramePassSceneTest derives from this class, so
// its tests have them too.
class FramePassTest : public ZTFramePassTest
{
protected:
  // Reads 16 floats from inActual, which is four registers in a row, and compares them in the
  // matrix's own storage order, so a transposed upload fails. The trace carries inWhat, because
  // one test compares several matrices and the element number alone would not tell them apart.
  void ExpectRegisters(const float* inActual, const ZCMatrix& inExpected, const char* inWhat)
  {
    SCOPED_TRACE(inWhat);
    for (int32 i = 0; i < 16; ++i)
      EXPECT_NEAR(inActual[i], inExpected.mElements[i], 1e-4f) << "element " << i;
  }
  // Plants a marker value, so that a test can tell a register left alone from one that was
  // written. inCount counts registers of four floats: 4 registers take 16 values.
  void FillRegisters(int32 inFirst, int32 inCount, float inValue)
  {
    std::vector<float> values(static_cast<size_t>(4 * inCount), inValue);
    ZRSetVertexShaderConstants(inFirst, values.data(), inCount);
  }
  static ZCMatrix IdentityMatrix()
  {
    ZCMatrix m;
    m.SetIdentity();
    return m;
  }
};

// Hooks of the engine object that log into the device's calls.
void RecordBeginView(ZUCameraView*)
{
  // The hooks are plain function pointers and carry no state, so they reach the running test
  // through sCurrent, which must be set whenever a view renders with them installed. Recording
  // into the device's log places them in order among the device calls.
  ZTFramePassTest::sCurrent->mRecording->GetRecorder().Record("hook:BeginView", {});
}
void RecordSetUpView(ZUCameraView*)
{
  ZTFramePassTest::sCurrent->mRecording->GetRecorder().Record("hook:SetUpView", {});
}
void RecordOverlay(ZUCameraView*, ZCRenderLight* inLight, int32 inPick)
{
  // Only the red channel of the light's colour is logged. The editor scene expects
  // "hook:Overlay(3, 0, 0)": light type 3, red 0, pick 0.
  ZTFramePassTest::sCurrent->mRecording->GetRecorder().Record(
      "hook:Overlay", {double(inLight->mLightType), double(inLight->mColor.mR), double(inPick)});
}
void RecordViewport(const ZCRect& inRect)
{
  // Logs the bottom right corner only, so a wrong top left corner would not show in the events.
  ZTFramePassTest::sCurrent->mRecording->GetRecorder().Record(
      "hook:Viewport", {inRect.mBottomRight.mX, inRect.mBottomRight.mY});
}
}  // namespace

TEST_F(FramePassTest, ViewConstantsCarryTheFocusDistanceOfTheBrainsMainEntity)
{
  ZOLocalBrain* brain = ZFCreateObjectOfClass<ZOLocalBrain>(ZUID(), nullptr);
  ZOAvatar* avatar = ZFCreateObjectOfClass<ZOAvatar>(ZUID(), nullptr);
  brain->SetIsRoot(true);
  avatar->SetIsRoot(true);
  // 12 from the eye at (-50, 0, 0).
  ZEEntity* target = mEntities[0];
  target->mLocation = ZCVector3(-50.0f, 12.0f, 0.0f);
  avatar->mMainEntity = target;
  brain->mAvatar = avatar;
  mView.mBrain = brain;

  ZRSetViewConstants(&mView);
  ExpectRegisters(VertexRegister(1), mView.mViewProjection, "view-projection");
  EXPECT_FLOAT_EQ(VertexRegister(5)[0], -50.0f);
  EXPECT_FLOAT_EQ(VertexRegister(5)[3], 1.0f);
  EXPECT_NEAR(PixelRegister(5)[3], 12.0f, 1e-4f);
  // The columns of the inverse view-projection come normalised.
  const float* column = VertexRegister(7);
  EXPECT_NEAR(column[0] * column[0] + column[1] * column[1] + column[2] * column[2] + column[3] * column[3], 1.0f,
              1e-4f);

  // The chain brain, avatar, main entity is cut one link at a time from its far end. Each cut has
  // to give the fallback distance of 100, so a missing null check at one link shows up at its own
  // step.
  avatar->mMainEntity = nullptr;
  ZRSetViewConstants(&mView);
  EXPECT_FLOAT_EQ(PixelRegister(5)[3], 100.0f);
  brain->mAvatar = nullptr;
  ZRSetViewConstants(&mView);
  EXPECT_FLOAT_EQ(PixelRegister(5)[3], 100.0f);
  mView.mBrain = nullptr;
  ZRSetViewConstants(&mView);
  EXPECT_FLOAT_EQ(PixelRegister(5)[3], 100.0f);
  // The checks above are all EXPECT, which does not leave the test on failure, so the root flags
  // are taken back even when one of them fails.
  brain->SetIsRoot(false);
  avatar->SetIsRoot(false);
}

TEST_F(FramePassTest, WorldAndDonkConstantsFollowTheVertexSpaceAndTheRecord)
{
  ZTRecordingDonk* donk = AddDonk(1, 0x401, 1, ZCVector3(5.0f, 2.0f, 1.0f));
  // A translation unlike the donk's location, so that writing the current matrix where the
  // previous one belongs would fail the check on register 30.
  donk->mPrevObjectToView.SetFromTranslation(ZCVector3(7.0f, 0.0f, 0.0f));
  const ZCMatrix& objectToWorld = donk->mObjectToWorld;
  ZCMatrix worldViewProjection;
  worldViewProjection.SetToProduct(mView.mViewProjection, objectToWorld);

  // World-space vertices: identities and the bare view-projection.
  ZRSetWorldConstants(1, &mView, objectToWorld, donk->mWorldToObjectJustRotation);
  ExpectRegisters(VertexRegister(18), IdentityMatrix(), "object-to-world in world space");
  ExpectRegisters(VertexRegister(26), IdentityMatrix(), "rotation in world space");
  ExpectRegisters(VertexRegister(14), mView.mViewProjection, "view-projection in world space");
  // The matrices passed are the same as in the call before. Only the first argument differs, so
  // the change in registers 14 and 18 can come from nothing else.
  ZRSetWorldConstants(0, &mView, objectToWorld, donk->mWorldToObjectJustRotation);
  ExpectRegisters(VertexRegister(18), objectToWorld, "object-to-world");
  ExpectRegisters(VertexRegister(14), worldViewProjection, "world-view-projection");

  // Light-space projection: a light with a view, the shadow-depth record, and neither.
  auto* spotEntity = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(0.0f, 0.0f, 10.0f), ZCEulerRot(0, 0, 0),
                                            nullptr, nullptr);
  auto* spot = ZFCreateObjectOfClass<ZOSpotLightDonk>(ZUID(), spotEntity);
  // The radius and its square are separate fields, and the test sets both by hand: 30 and 900.
  // Change them together.
  spot->mRadius = 30.0f;
  spot->mRadiusSquared = 900.0f;
  spot->mMinFalloffDegrees = 30.0f;
  spot->mMaxFalloffDegrees = 45.0f;
  spotEntity->AddVisibleDonk(spot);
  // An ASSERT, because the light view is dereferenced below to build the expected matrix.
  ASSERT_NE(spot->GetLightView(), nullptr);
  spot->UpdateShadowView(&mView);
  ZOPointLightDonk* point = AddPointLight(ZCVector3(0.0f, 0.0f, 5.0f), 30.0f, 1.0f);
  ZCMatrix spotProjection;
  // Built after UpdateShadowView, so the expected product uses the matrix that the light view
  // holds once it has been updated for this view.
  spotProjection.SetToProduct(spot->GetLightView()->mViewProjection, objectToWorld);

  struct Case
  {
    const char* mName;
    ZOLightDonk* mLight;
    int32 mLightType;
    bool mWritten;
    const ZCMatrix* mExpected;
  };
  // The ambient record shows that a missing light alone does not cause a write; it takes light
  // type 0 as well. The point light shows the opposite side: a light is present, but without a
  // view there is nothing to project with.
  const Case cases[] = {
      {"light with a view", spot, 6, true, &spotProjection},
      {"shadow-depth record", nullptr, 0, true, &worldViewProjection},
      {"ambient record", nullptr, 3, false, nullptr},
      {"light without a view", point, 5, false, nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // Refilled for each case, because a case that writes would otherwise leave its matrix behind
    // for the next one. The unwritten cases compare exactly with -7, as an untouched register goes
    // through no arithmetic.
    FillRegisters(34, 4, -7.0f);
    ZCRenderLight record = {};
    record.mLight = c.mLight;
    record.mLightType = c.mLightType;
    ZRSetDonkConstants(&mView, &record, donk);
    if (c.mWritten)
    {
      ExpectRegisters(VertexRegister(34), *c.mExpected, "light-space projection");
    }
    else
    {
      for (int32 i = 0; i < 16; ++i)
        EXPECT_EQ(VertexRegister(34)[i], -7.0f);
    }
    // Checked outside the branch: the previous object-to-view matrix is due in all four cases,
    // including those that leave the light-space registers alone.
    ExpectRegisters(VertexRegister(30), donk->mPrevObjectToView, "previous object-to-view");
  }
}

TEST_F(FramePassTest, BindingARecordSetsItsRegistersAndTheShadowMapOnlyWithShadows)
{
  auto* spotEntity = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(0.0f, 0.0f, 10.0f), ZCEulerRot(0, 0, 0),
                                            nullptr, nullptr);
  auto* spot = ZFCreateObjectOfClass<ZOSpotLightDonk>(ZUID(), spotEntity);
  spotEntity->AddVisibleDonk(spot);
  ZOPointLightDonk* point = AddPointLight(ZCVector3(0.0f, 0.0f, 5.0f), 30.0f, 1.0f);

  struct Case
  {
    const char* mName;
    ZOLightDonk* mLight;
    int32 mUseShadows;
    int32 mDepthTexture;
    bool mLightView;
    const char* mTexture;  // null: no texture bound
    DWORD mFilter;
  };
  // The two spot cases differ only in the depth texture switch, which decides both the texture
  // bound and the filter. The filter of the last case is not read, because the loop moves on once
  // it has seen that no texture was bound.
  const Case cases[] = {
      {"spot, shadows, depth texture", spot, 1, 1, true, "SetTexture(0, ShadowDepth)", D3DTEXF_LINEAR},
      {"spot, shadows, R32F map", spot, 1, 0, true, "SetTexture(0, ShadowMap)", D3DTEXF_POINT},
      {"point, no shadows", point, 0, 1, false, nullptr, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    sSwitches.mUseShadows = c.mUseShadows;
    sSwitches.mUseDepthTextureShadowMap = c.mDepthTexture;
    FillRegisters(10, 4, -7.0f);
    ClearCalls();
    ZCRenderLight record = {};
    c.mLight->GetRenderLight(record);
    // Set after GetRenderLight, which would otherwise overwrite them. The numbers all differ, so
    // each check below names one component: 3 is the position's z, 7 the last spot parameter and
    // 0.25 the green of the colour.
    record.mPosition = ZCVector4(1.0f, 2.0f, 3.0f, 1.0f);
    record.mSpotParams = ZCVector4(4.0f, 5.0f, 6.0f, 7.0f);
    record.mColor = ZCFloatColor{0.5f, 0.25f, 0.125f, 0.0625f};
    ZRBindRenderLight(&record);
    EXPECT_EQ(VertexRegister(9)[2], 3.0f);
    EXPECT_EQ(PixelRegister(3)[3], 7.0f);
    EXPECT_EQ(PixelRegister(4)[1], 0.25f);
    // Registers 10 to 13 were filled with -7 above. A light without a view has to leave them so,
    // and the first element stands for the rest.
    if (c.mLightView)
      ExpectRegisters(VertexRegister(10), spot->GetLightView()->mViewProjection, "light view");
    else
      EXPECT_EQ(VertexRegister(10)[0], -7.0f);
    // Texture calls are left out of the events by default. Here they are the point of the test, so
    // they are asked for.
    const std::vector<std::string> events = Events(true);
    if (!c.mTexture)
    {
      EXPECT_TRUE(events.empty());
      continue;
    }
    EXPECT_EQ(events, std::vector<std::string>{c.mTexture});
    EXPECT_EQ(mRecording->GetSamplerStateValue(0, D3DSAMP_MINFILTER), c.mFilter);
    EXPECT_EQ(mRecording->GetSamplerStateValue(0, D3DSAMP_MAGFILTER), c.mFilter);
    EXPECT_EQ(mRecording->GetSamplerStateValue(0, D3DSAMP_MIPFILTER), DWORD(D3DTEXF_NONE));
  }
}

TEST_F(FramePassTest, DonkListsDrawWhatTheRecordLetsThrough)
{
  ZTRecordingDonk* a = AddDonk(1, 0x1, 1, ZCVector3(0.0f, 0.0f, 0.0f));
  ZTRecordingDonk* b = AddDonk(2, 0x1, 1, ZCVector3(0.0f, 4.0f, 0.0f));
  ZTRecordingDonk* c = AddDonk(3, 0x1, 1, ZCVector3(0.0f, 8.0f, 0.0f));
  // The three donks fail different filters. The record's tag is 5, so a light skips donk 2 with
  // its tag 6; donk 2 is skipped in shadow depth too, as it casts none. Donk 3 has the right tag
  // but is invisible per brain, so it appears in no case. Without a light the tag plays no part,
  // and donk 2 is drawn.
  a->mInVisibilitySetTag = 5;
  b->mInVisibilitySetTag = 6;
  c->mInVisibilitySetTag = 5;
  b->mIsShadowCaster = 0;
  c->mInvisiblePerBrain = 1;
  ZUArray<ZOVisibleDonk*> list;
  list.Append(a);
  list.Append(b);
  list.Append(c);
  ZOPointLightDonk* point = AddPointLight(ZCVector3(0.0f, 0.0f, 5.0f), 30.0f, 1.0f);

  struct Case
  {
    const char* mName;
    ZOLightDonk* mLight;
    int32 mLightType;
    std::vector<std::string> mDraws;
  };
  const Case cases[] = {
      {"a light draws the donks of its tag", point, 5, {"Draw(1, 0, 5, 0, 0, 1)"}},
      {"no light, a light type: all", nullptr, 3, {"Draw(1, 0, 3, 0, 0, 1)", "Draw(2, 0, 3, 0, 0, 1)"}},
      {"shadow depth: casters only", nullptr, 0, {"Draw(1, 0, 0, 0, 0, 1)"}},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.mName);
    ClearCalls();
    ZCRenderLight record = {};
    record.mLight = k.mLight;
    record.mLightType = k.mLightType;
    record.mVisibilityTag = 5;
    ZRDrawDonkList(list, &mView, &record, 0, 1);
    EXPECT_EQ(Events(), k.mDraws);
  }

  // The pick flag appends each drawn donk and hands it its index.
  gPickDonks.Reset();
  // Index 0 is taken by a null entry, so the first drawn donk gets 1 and the second 2. Draws
  // outside a pick pass report 0, and no real donk may share that number.
  gPickDonks.Append(nullptr);
  ClearCalls();
  ZCRenderLight ambient = mView.mAmbientLight;
  ZRDrawDonkList(list, &mView, &ambient, 1, 1);
  // Each draw is followed by the clear with which the test donk paints its identifier. Donk 3 is
  // not drawn, and so it gets no entry in gPickDonks either.
  const std::vector<std::string> picked = {"Draw(1, 0, 3, 0, 1, 1)", "Clear(1)", "Draw(2, 0, 3, 0, 2, 1)",
                                           "Clear(1)"};
  EXPECT_EQ(Events(), picked);
  // The length is asserted first, because the next lines index entries 1 and 2.
  ASSERT_EQ(gPickDonks.GetLength(), 3);
  EXPECT_EQ(gPickDonks[1], a);
  EXPECT_EQ(gPickDonks[2], b);
}

TEST_F(FramePassTest, AmbientColourComesFromSectorOneOrTheOnlySector)
{
  ZTRecordingDonk* donk = AddDonk(1, 0x1, 1, ZCVector3(0.0f, 0.0f, 0.0f));
  (void)donk;
  ZOSector* transient = mUniverse->mSectors[0];
  // Full red at brightness 1 in the other sector: if it were picked or added in, the red expected
  // below would not be 0.4.
  transient->mAmbientLightColor = ZCByteColor(255, 0, 0, 255);
  transient->mAmbientLightBrightness = 1.0f;
  mSpawnSector->mAmbientLightColor = ZCByteColor(51, 102, 255, 0);
  mSpawnSector->mAmbientLightBrightness = 2.0f;
  mView.Render(0);
  // Each channel is byte / 255 times the brightness: 51 / 255 * 2 = 0.4 and 102 / 255 * 2 = 0.8.
  // Blue gives 255 / 255 * 2 = 2, so the colour must not be clamped to 1.
  EXPECT_NEAR(mView.mAmbientLight.mColor.mR, 0.4f, 1e-5f);
  EXPECT_NEAR(mView.mAmbientLight.mColor.mG, 0.8f, 1e-5f);
  EXPECT_NEAR(mView.mAmbientLight.mColor.mB, 2.0f, 1e-5f);
  EXPECT_NEAR(mView.mAmbientLight.mColor.mA, 0.0f, 1e-5f);

  mUniverse->mSectors.Remove(mSpawnSector);
  mView.Render(0);
  EXPECT_NEAR(mView.mAmbientLight.mColor.mR, 1.0f, 1e-5f);
  EXPECT_NEAR(mView.mAmbientLight.mColor.mA, 1.0f, 1e-5f);
  // Appending puts the sector back behind the one that stayed, so the list is complete again for
  // whatever runs after this.
  mUniverse->mSectors.Append(mSpawnSector);

  // No sector at all: the colour the view was made with.
  ZUCameraView fresh;
  // A copy of the list, put back straight after the one Render and before the checks, so the
  // universe is without sectors only for that call.
  ZUArray<ZOSector*> sectors = mUniverse->mSectors;
  mUniverse->mSectors.Reset();
  fresh.Render(0);
  mUniverse->mSectors = sectors;
  EXPECT_FLOAT_EQ(fresh.mAmbientLight.mColor.mR, 0.3f);
  EXPECT_FLOAT_EQ(fresh.mAmbientLight.mColor.mB, 0.3f);
  EXPECT_FLOAT_EQ(fresh.mAmbientLight.mColor.mA, 0.0f);
}

namespace
{
// One scene: what it sets up, and the pass events one Render (0) gives.
struct ZTScene
{
  const char* mName;
  // A plain function pointer, so the lambdas in the table cannot capture anything and get the
  // running test as their argument.
  void (*mSetUp)(ZTFramePassTest& ioTest);
  std::vector<std::string> mEvents;
};

class FramePassSceneTest : public FramePassTest
{
public:
  // Donks differ in x only. From the eye at (-50, 0, 0), a larger x means farther away, which
  // decides the order of translucent draws.
  ZTRecordingDonk* Donk(int32 inNumber, uint32 inFlags, int32 inLayer, float inX)
  {
    return AddDonk(inNumber, inFlags, inLayer, ZCVector3(inX, 0.0f, 0.0f));
  }
  ZOPointLightDonk* Point(float inBrightness) { return AddPointLight(ZCVector3(0.0f, 0.0f, 5.0f), 30.0f, inBrightness); }
  using ZTFramePassTest::AddPlainLight;
  using ZTFramePassTest::AddSun;
  using ZTFramePassTest::mView;
  using ZTFramePassTest::sSwitches;
};

FramePassSceneTest& Scene(ZTFramePassTest& ioTest)
{
  // An unchecked downcast. It holds because the set-up functions are called only from tests of
  // FramePassSceneTest, which pass themselves; a test of another class must not use them.
  return static_cast<FramePassSceneTest&>(ioTest);
}

// The shadow map of split s: the casters into pass target 3 with the bias, then restored.
std::vector<std::string> ShadowMapEvents()
{
  // Clear(3) is colour and depth together, 1 + 2. The draw has view 1, the light's view, and light
  // type 0. At the end the depth texture is detached, the target restored and the bias set to
  // zero, so that the lit draw that follows is not shifted in depth.
  return {"SetEngineRenderTarget(0, 3, -)",
          "SetDepthStencilTexture(1, ShadowDepth)",
          "Depth(1, 1)",
          "Bias(1e-05, 5)",
          "Clear(3)",
          "Draw(1, 1, 0, 0, 0, 1)",
          "SetDepthStencilTexture(1, -)",
          "SetRenderTarget(0, 0, -)",
          "Bias(0, 0)"};
}

// One split of the sun: depth is cleared and laid down by the ambient draw, then the sun's draw
// tests against it without writing. Splits use different near and far planes, so their depth
// values cannot be compared, hence a clear for each. The last split has shadow type 0 and no map;
// the other three have type 1, each after its own map.
std::vector<std::string> SplitEvents(int32 inShadowType)
{
  // The pass kind 1025 is 0x401, the same value as the flags of donk 1.
  return {"Depth(1, 1)", "Clear(2)", "Draw(1, 0, 3, 0, 0, 1025)", "Depth(1, 0)",
          "Draw(1, 0, 4, " + std::to_string(inShadowType) + ", 0, 1025)"};
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> inParts)
{
  std::vector<std::string> joined;
  for (const std::vector<std::string>& part : inParts)
    joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// One donk in each of the layers 0 to 2 and a shadow-casting sun. The scenes that switch shadows
// off or change the projection call this first and then alter one thing, so a change here moves
// the expected events of several scenes.
void ShadowScene(ZTFramePassTest& ioTest)
{
  FramePassSceneTest& test = Scene(ioTest);
  test.Donk(1, 0x401, 1, 0.0f);
  test.Donk(2, 0x1, 0, 10.0f);
  test.Donk(3, 0x1, 2, 20.0f);
  ZODirectionalLightDonk* sun = test.AddSun(1.0f);
  sun->mShouldCastShadows = 1;
  test.sSwitches.mUseShadows = 1;
}

// Each event list is compared whole, so an extra, missing or moved call fails its scene. In the
// clears, 1 is colour and 2 is depth.
const ZTScene kScenes[] = {
    {"empty layers: no state, no clear", [](ZTFramePassTest&) {}, {}},
    {"a point light: ambient, then its pass inside the scissor",
     [](ZTFramePassTest& t) {
       // The ambient draw has light type 3 and writes depth. The point light's draw has type 5 and
       // only tests depth, since the surfaces are already laid down. The scissor is on for the
       // light's draw alone.
       Scene(t).Donk(1, 0x401, 1, 0.0f);
       Scene(t).Point(1.0f);
     },
     {"Clear(2)", "Depth(1, 1)", "Draw(1, 0, 3, 0, 0, 1)", "Scissor(1)", "Depth(1, 0)", "Draw(1, 0, 5, 0, 0, 1025)",
      "Scissor(0)", "Depth(1, 0)"}},
    {"wireframe: no light pass",
     [](ZTFramePassTest& t) {
       // The same donk and light as in the scene before; only the render mode differs, and the
       // whole scissored light pass goes away.
       Scene(t).Donk(1, 0x401, 1, 0.0f);
       Scene(t).Point(1.0f);
       Scene(t).mView.mRenderMode = ECVL_Wireframe;
     },
     {"Clear(2)", "Depth(1, 1)", "Draw(1, 0, 3, 0, 0, 1)", "Depth(1, 0)"}},
    {"lights only in layer 1, and only active ones",
     [](ZTFramePassTest& t) {
       // The donk has the flags of the lit scene but stands in layer 0, so the active light gives
       // no pass either.
       Scene(t).Donk(1, 0x401, 0, 0.0f);
       Scene(t).Point(1.0f);
       Scene(t).Point(1.0f)->mIsActive = 0;
     },
     {"Clear(2)", "Depth(1, 1)", "Draw(1, 0, 3, 0, 0, 1)", "Depth(1, 0)"}},
    {"a light neither directional nor point draws without scissor",
     [](ZTFramePassTest& t) {
       // This light's record has type 3, like the ambient one. The two draws are told apart by
       // their pass kind: 1 for ambient, 1025 for the light.
       Scene(t).Donk(1, 0x401, 1, 0.0f);
       Scene(t).AddPlainLight(1.0f);
     },
     {"Clear(2)", "Depth(1, 1)", "Draw(1, 0, 3, 0, 0, 1)", "Depth(1, 0)", "Draw(1, 0, 3, 0, 0, 1025)",
      "Depth(1, 0)"}},
    {"single-pass lighting: opaque only in layer 1, depth written in the light pass",
     [](ZTFramePassTest& t) {
       Scene(t).Donk(1, 0x401, 1, 0.0f);
       // Donk 2 leaves no draw at all: layer 0 shows just its clear and a depth state. In layer 1
       // the light pass runs with Depth(1, 1), where the scene without the switch has Depth(1, 0).
       Scene(t).Donk(2, 0x1, 0, 10.0f);
       Scene(t).Point(1.0f);
       Scene(t).sSwitches.mUseSinglePassLighting = 1;
     },
     {"Clear(2)", "Depth(1, 0)", "Clear(2)", "Depth(1, 1)", "Draw(1, 0, 3, 0, 0, 1)", "Scissor(1)", "Depth(1, 1)",
      "Draw(1, 0, 5, 0, 0, 1025)", "Scissor(0)", "Depth(1, 0)"}},
    {"a shadow-casting sun: per split from last to first, no opaque draw of layers 0 and 2",
     &ShadowScene,
     Join({{"Clear(2)", "Depth(1, 0)", "Clear(2)"},
           SplitEvents(0),
           ShadowMapEvents(),
           SplitEvents(1),
           ShadowMapEvents(),
           SplitEvents(1),
           ShadowMapEvents(),
           SplitEvents(1),
           {"Depth(1, 0)", "Clear(2)", "Depth(1, 0)"}})},
    {"shadows switched off: the sun's pass draws once, without a shadow",
     [](ZTFramePassTest& t) {
       ShadowScene(t);
       // Must come after ShadowScene, which turns shadows on. With them off, the donks of layers 0
       // and 2 get their ambient draws, which the shadowed scene does not have.
       Scene(t).sSwitches.mUseShadows = 0;
     },
     {"Clear(2)", "Depth(1, 1)", "Draw(2, 0, 3, 0, 0, 1)", "Depth(1, 0)", "Clear(2)", "Depth(1, 1)",
      "Draw(1, 0, 3, 0, 0, 1)", "Depth(1, 0)", "Draw(1, 0, 4, 0, 0, 1025)", "Depth(1, 0)", "Clear(2)",
      "Depth(1, 1)", "Draw(3, 0, 3, 0, 0, 1)", "Depth(1, 0)"}},
    {"an orthographic view renders no shadow map",
     [](ZTFramePassTest& t) {
       // Shadows stay switched on, yet the expected list equals that of the scene with shadows
       // off: the projection alone rules out the maps and the splits.
       ShadowScene(t);
       ZUCameraView& view = Scene(t).mView;
       view.SetProjection(ECPK_Orthographic, view.mViewportRect, 0.5f, 1.0f, 1000.0f);
       view.SetLocationAndRotation(view.mLocation, view.mRotation);
     },
     {"Clear(2)", "Depth(1, 1)", "Draw(2, 0, 3, 0, 0, 1)", "Depth(1, 0)", "Clear(2)", "Depth(1, 1)",
      "Draw(1, 0, 3, 0, 0, 1)", "Depth(1, 0)", "Draw(1, 0, 4, 0, 0, 1025)", "Depth(1, 0)", "Clear(2)",
      "Depth(1, 1)", "Draw(3, 0, 3, 0, 0, 1)", "Depth(1, 0)"}},
    {"velocity pre-pass with post-processing and depth of field",
     [](ZTFramePassTest& t) {
       // The draw with light type 2 goes into engine target 5 ahead of the ambient pass. The
       // target is restored and depth cleared before layer 1 draws.
       Scene(t).Donk(1, 0x1, 1, 0.0f);
       Scene(t).sSwitches.mUsePostProcessing = 1;
       gDepthOfFieldEnabled = 1;
     },
     {"Depth(1, 1)", "SetEngineRenderTarget(0, 5, -)", "Draw(1, 0, 2, 0, 0, 1)", "SetRenderTarget(0, 0, -)",
      "Clear(2)", "Depth(1, 1)", "Draw(1, 0, 3, 0, 0, 1)", "Depth(1, 0)"}},
    {"depth the window just cleared: the first drawn layer keeps it, the next layer clears",
     [](ZTFramePassTest& t) {
       // Layer 0 is empty and does not use up the cleared depth; layer 1 draws on it without a
       // Clear(2). Layer 2 then needs a clear, because layer 1 has written depth.
       Scene(t).Donk(1, 0x1, 1, 0.0f);
       Scene(t).Donk(2, 0x1, 2, 10.0f);
       Scene(t).mView.mIsDepthAlreadyClear = 1;
     },
     {"Depth(1, 1)", "Draw(1, 0, 3, 0, 0, 1)", "Depth(1, 0)", "Clear(2)", "Depth(1, 1)", "Draw(2, 0, 3, 0, 0, 1)",
      "Depth(1, 0)"}},
    {"depth the window just cleared, but the velocity pre-pass drew into it: cleared",
     [](ZTFramePassTest& t) {
       Scene(t).Donk(1, 0x1, 1, 0.0f);
       Scene(t).sSwitches.mUsePostProcessing = 1;
       gDepthOfFieldEnabled = 1;
       // The flag no longer holds once the pre-pass has written depth, so the events are the same
       // as in the velocity scene without it.
       Scene(t).mView.mIsDepthAlreadyClear = 1;
     },
     {"Depth(1, 1)", "SetEngineRenderTarget(0, 5, -)", "Draw(1, 0, 2, 0, 0, 1)", "SetRenderTarget(0, 0, -)",
      "Clear(2)", "Depth(1, 1)", "Draw(1, 0, 3, 0, 0, 1)", "Depth(1, 0)"}},
    {"post-processing alone: no velocity pre-pass",
     [](ZTFramePassTest& t) {
       Scene(t).Donk(1, 0x1, 1, 0.0f);
       Scene(t).sSwitches.mUsePostProcessing = 1;
     },
     {"Clear(2)", "Depth(1, 1)", "Draw(1, 0, 3, 0, 0, 1)", "Depth(1, 0)"}},
    {"lit alpha: the brightest shadow-casting active light lights the translucent list, far first",
     [](ZTFramePassTest& t) {
       // Distances from the eye are 50 and 70, so donk 2 is drawn first. Of the brightnesses 1, 5
       // and 9 the light with 5 is chosen, as the only one casting shadows. The three empty
       // scissor pairs are the opaque light passes, one per light with nothing to draw; the fourth
       // holds both translucent draws, with kind 1026, which is 0x402.
       Scene(t).Donk(1, 0x402, 1, 0.0f);
       Scene(t).Donk(2, 0x402, 1, 20.0f);
       Scene(t).Point(1.0f);
       ZOPointLightDonk* chosen = Scene(t).Point(5.0f);
       chosen->mShouldCastShadows = 1;
       Scene(t).Point(9.0f);
       gUseLitAlpha = 1;
     },
     {"Clear(2)", "Depth(1, 1)", "Scissor(1)", "Depth(1, 0)", "Scissor(0)", "Scissor(1)", "Depth(1, 0)",
      "Scissor(0)", "Scissor(1)", "Depth(1, 0)", "Scissor(0)", "Depth(1, 0)", "Scissor(1)", "Depth(1, 0)",
      "Draw(2, 0, 5, 0, 0, 1026)", "Draw(1, 0, 5, 0, 0, 1026)", "Scissor(0)"}},
    {"lit alpha with no visible light: the ambient record draws the translucent list",
     [](ZTFramePassTest& t) {
       // With no light to choose there is no scissor, and the draw has light type 3 and kind 2
       // instead of 1026.
       Scene(t).Donk(1, 0x402, 1, 0.0f);
       gUseLitAlpha = 1;
     },
     {"Clear(2)", "Depth(1, 1)", "Depth(1, 0)", "Draw(1, 0, 3, 0, 0, 2)"}},
    {"distortion outside the editor: the scene is copied first",
     [](ZTFramePassTest& t) {
       // The copy has to come before target 6 is bound and the donk drawn, so that it holds the
       // scene without the distortion. The composite quad is drawn with depth off, and Depth(1, 1)
       // comes back after it.
       Scene(t).Donk(1, 0x4, 1, 0.0f);
       Scene(t).sSwitches.mUseDistortionPass = 1;
     },
     {"Clear(2)", "Depth(1, 1)", "Depth(1, 0)", "CopyFromRenderTarget(0, DistortionScene)",
      "SetEngineRenderTarget(0, 6, -)", "Clear(1)", "Draw(1, 0, 3, 0, 0, 4)", "SetDistortionCompositeShaders(-)",
      "SetEngineRenderTarget(0, 1, -)", "DrawFullScreenQuad(-)", "Depth(0, 0)", "DrawPrimitiveUP", "Depth(1, 1)"}},
    {"distortion in the editor: no copy, the engine viewport, a quad over the view",
     [](ZTFramePassTest& t) {
       Scene(t).Donk(1, 0x4, 1, 0.0f);
       Scene(t).sSwitches.mUseDistortionPass = 1;
       gIsEditor = 1;
       // All four hooks log, so the list shows where each one falls: two before the first clear,
       // the viewport before target 6 is bound, and the overlay last, after the composite.
       gFrameEngineHooks.mEditorBeginView = &RecordBeginView;
       gFrameEngineHooks.mEditorSetUpView = &RecordSetUpView;
       gFrameEngineHooks.mEditorDrawOverlay = &RecordOverlay;
       gFrameEngineHooks.mSetViewportRect = &RecordViewport;
     },
     {"hook:BeginView()", "hook:SetUpView()", "Clear(2)", "Depth(1, 1)", "Depth(1, 0)", "hook:Viewport(320, 240)",
      "SetEngineRenderTarget(0, 6, -)", "Clear(1)", "Depth(0, 0)", "Draw(1, 0, 3, 0, 0, 4)",
      "SetDistortionCompositeShaders(-)", "SetEngineRenderTarget(0, 1, -)", "Depth(0, 0)", "DrawPrimitiveUP",
      "hook:Overlay(3, 0, 0)"}},
    {"distortion without the pass: drawn with the ambient record",
     [](ZTFramePassTest& t) { Scene(t).Donk(1, 0x4, 1, 0.0f); },
     {"Clear(2)", "Depth(1, 1)", "Depth(1, 0)", "Draw(1, 0, 3, 0, 0, 4)"}},
};
}  // namespace

TEST_F(FramePassSceneTest, EachSceneDrawsItsPassesInOrder)
{
  // The test framework has already called SetUp once before this body and calls TearDown once
  // after it. So each round tears down first and sets up second; the other way round, a world
  // would be set up twice and the last one torn down twice.
  for (const ZTScene& scene : kScenes)
  {
    SCOPED_TRACE(scene.mName);
    // Each scene in a world of its own.
    TearDown();
    SetUp();
    scene.mSetUp(*this);
    // Drops whatever the set-up put in the log, so the comparison covers the calls of Render
    // alone.
    ClearCalls();
    mView.Render(0);
    EXPECT_EQ(Events(), scene.mEvents);
    EXPECT_TRUE(mFatals.empty());
  }
}

TEST_F(FramePassSceneTest, ShadowSplitsDrawBetweenTheirPlanesAndTheViewGetsItsPlanesBack)
{
  ShadowScene(*this);
  mView.Render(0);
  ZODirectionalLightDonk* sun = mUniverse->mLights[0]->AsDirectionalLightDonk();
  ASSERT_NE(sun, nullptr);
  ASSERT_EQ(sun->mSplits.GetLength(), 4);
  // Planes are noted only for light types above 3, so the ambient draw of each split does not
  // count. Four entries mean one sun draw per split.
  ASSERT_EQ(mLitDrawPlanes.size(), 4u);
  for (int32 i = 0; i < 4; ++i)
  {
    // Drawn from the last split down to the first.
    const ZCShadowSplit& split = sun->mSplits[3 - i];
    // The first recorded draw, i = 0, is compared with split 3, and i = 3 with split 0.
    EXPECT_FLOAT_EQ(mLitDrawPlanes[size_t(i)].first, split.mNearClip);
    EXPECT_FLOAT_EQ(mLitDrawPlanes[size_t(i)].second, split.mFarClip);
  }
  // The draws above ran with the planes of their splits, so a view left on the last one drawn
  // would end the frame with the planes of split 0.
  EXPECT_FLOAT_EQ(mView.mNearPlane, 1.0f);
  EXPECT_FLOAT_EQ(mView.mFarPlane, 1000.0f);

  // The console's bias reaches the next shadow map; a word without a value changes nothing.
  EXPECT_EQ(mUniverse->ExecuteCommand(u"DEPTHBIAS 0.001"), 1);
  EXPECT_EQ(mUniverse->ExecuteCommand(u"depthslopescale 2"), 1);
  // The bare words run after the values are set and still return 1. Had they reset a value, no
  // event would match "Bias(0.001, 2)" below.
  EXPECT_EQ(mUniverse->ExecuteCommand(u"DEPTHBIAS"), 1);
  EXPECT_EQ(mUniverse->ExecuteCommand(u"DEPTHSLOPESCALE"), 1);
  ClearCalls();
  mView.Render(0);
  int32 biased = 0;
  for (const std::string& event : Events())
    biased += event == "Bias(0.001, 2)" ? 1 : 0;
  // Three shadow maps for four splits, since the last split has none. The reset to Bias(0, 0)
  // after each map is not counted.
  EXPECT_EQ(biased, 3);
}

TEST_F(FramePassSceneTest, TheVelocityPassDrawsAtHalfSizeAndRestoresTheRectangle)
{
  // Flags 0x402 put this donk in the translucent list, which joins the velocity pass only because
  // lit alpha is on. Together with the opaque donk that makes two draws.
  Donk(1, 0x402, 1, 0.0f);
  Donk(2, 0x1, 1, 10.0f);
  sSwitches.mUsePostProcessing = 1;
  gMotionBlurEnabled = 1;
  gUseLitAlpha = 1;
  mView.Render(0);
  ASSERT_EQ(mVelocityRects.size(), 2u) << "the opaque and, with lit alpha, the translucent list";
  for (const ZCRect& rect : mVelocityRects)
  {
    // Half of the view's 320 x 240. The view's own rectangle is changed for the pass, which is why
    // it is checked again after the frame.
    EXPECT_FLOAT_EQ(rect.mBottomRight.mX, 160.0f);
    EXPECT_FLOAT_EQ(rect.mBottomRight.mY, 120.0f);
  }
  EXPECT_FLOAT_EQ(mView.mViewportRect.mBottomRight.mX, 320.0f);
  EXPECT_FLOAT_EQ(mView.mViewportRect.mBottomRight.mY, 240.0f);
}

TEST_F(FramePassSceneTest, SinglePassLightingSetsTheAmbientColourRegister)
{
  Donk(1, 0x401, 1, 0.0f);
  Point(1.0f);
  sSwitches.mUseSinglePassLighting = 1;
  // Bytes divided by 255: 255 gives 1 and 51 gives 0.2, at brightness 1.
  mSpawnSector->mAmbientLightColor = ZCByteColor(255, 51, 0, 255);
  mSpawnSector->mAmbientLightBrightness = 1.0f;
  mView.Render(0);
  EXPECT_FLOAT_EQ(PixelRegister(63)[0], 1.0f);
  EXPECT_FLOAT_EQ(PixelRegister(63)[1], 0.2f);
  EXPECT_FLOAT_EQ(PixelRegister(63)[3], 1.0f);
}

TEST_F(FramePassSceneTest, TheTranslucentLightIsTheFirstUnlessALaterOneQualifiesAndIsBrighter)
{
  Donk(1, 0x402, 1, 0.0f);
  gUseLitAlpha = 1;
  // The first light is the candidate to beat, whatever its state. A later one must be active, cast
  // shadows and be brighter. With 5 it casts none, with 6 it is inactive, and with 0.5 it is
  // dimmer than 1, so the first stays. The choice is read from the front of mVisibleLights.
  ZOPointLightDonk* first = Point(1.0f);
  ZOPointLightDonk* notCasting = Point(5.0f);
  ZOPointLightDonk* inactive = Point(6.0f);
  ZOPointLightDonk* dimmer = Point(0.5f);
  first->mIsActive = 0;
  inactive->mShouldCastShadows = 1;
  inactive->mIsActive = 0;
  dimmer->mShouldCastShadows = 1;
  (void)notCasting;
  mView.Render(0);
  ASSERT_FALSE(mView.mVisibleLights.IsEmpty());
  EXPECT_EQ(mView.mVisibleLights[0], first) << "inactive, yet no later light qualifies";

  // Brightness 2 beats the first light's 1 but not the 5 and 6 of the lights that do not qualify,
  // so its win also shows that those two are not compared.
  ZOPointLightDonk* brighter = Point(2.0f);
  brighter->mShouldCastShadows = 1;
  mView.Render(0);
  EXPECT_EQ(mView.mVisibleLights[0], brighter);
}

TEST_F(FramePassSceneTest, AShadowMapOfALightWithoutAViewStopsTheProgram)
{
  ZOPointLightDonk* point = Point(1.0f);
  ZUArray<ZOVisibleDonk*> casters;
  // The statement runs in a child process, so taking the fatal error hook away there leaves this
  // process's hook in place. Without a hook the failure ends the child, and its text is matched.
  EXPECT_DEATH(
      {
        ZFSetFatalErrorHook(nullptr);
        mView.RenderShadowMap(point, casters);
      },
      ZTEscapeRegex("Failure: inLight->GetLightView() \n") + ".*CameraView\\.cpp\\(");
}

TEST_F(FramePassTest, ShadowsAndPostProcessWordsToggleTheEngineSwitches)
{
  struct Case
  {
    const ZChar* mWord;
    int32 ZOZarnith::*mSwitch;
  };
  const Case cases[] = {{u"SHADOWS", &ZOZarnith::mUseShadows}, {u"PostProcess", &ZOZarnith::mUsePostProcessing}};
  for (const Case& c : cases)
  {
    // The value is read first instead of assumed, so the test works from either setting. The
    // second command has to bring back exactly that value, which also leaves the engine as it was
    // found.
    const int32 before = mEngine->*c.mSwitch;
    EXPECT_EQ(mUniverse->ExecuteCommand(c.mWord), 1);
    EXPECT_EQ(mEngine->*c.mSwitch, before ? 0 : 1);
    EXPECT_EQ(mUniverse->ExecuteCommand(c.mWord), 1);
    EXPECT_EQ(mEngine->*c.mSwitch, before);
  }
}

TEST_F(FramePassSceneTest, TheRenderViewDrawsThePostponedDistortionSetWithItsFirstViewOnce)
{
  ZTRecordingDonk* donk = Donk(1, 0x4, 1, 0.0f);
  sSwitches.mUseDistortionPass = 1;
  ZURenderView window(320.0f, 240.0f);
  window.SetCameraViewLayout(1);
  // With its camera views switched off, the window draws no donk on its own account. The single
  // draw expected below can therefore come only from the postponed set.
  window.mShouldRenderCameraViews = 0;
  mEngine->mPostponedDistortionSet.Append(donk);
  ClearCalls();
  window.Render();
  // The scene goes into the scene texture, which the post effects copy into the back buffer
  // (black first, then the picture fitted in).
  const std::vector<std::string> expected = {"SetEngineRenderTarget(0, 1, -)",
                                             "SetDepthStencilTexture(1, -)",
                                             "Depth(0, 1)",
                                             "Clear(7)",
                                             "CopyFromRenderTarget(0, DistortionScene)",
                                             "SetEngineRenderTarget(0, 6, -)",
                                             "Clear(1)",
                                             "Draw(1, 1, 3, 0, 0, 4)",
                                             "SetDistortionCompositeShaders(-)",
                                             "SetEngineRenderTarget(0, 1, -)",
                                             "DrawFullScreenQuad(-)",
                                             "Depth(0, 0)",
                                             "DrawPrimitiveUP",
                                             "Depth(1, 1)",
                                             "Depth(0, 0)",
                                             "SetRenderTarget(0, 0, -)",
                                             "Clear(1)",
                                             "DrawFittedQuad(-)",
                                             "Depth(0, 0)",
                                             "DrawPrimitiveUP",
                                             "Depth(1, 1)"};
  EXPECT_EQ(Events(), expected);
  // The set must be empty after the frame, or the same donks would be drawn again by the next one.
  EXPECT_TRUE(mEngine->mPostponedDistortionSet.IsEmpty());
}

// The window's own clear of colour, depth and stencil serves its first view: that view's first
// layer draws on it without clearing the depth once more. When the device's viewport (which the
// window's clear covers) leaves part of the view out, the view clears its own depth.
TEST_F(FramePassSceneTest, TheWindowsClearServesItsFirstViewsDepth)
{
  Donk(1, 0x1, 1, 0.0f);
  struct Case
  {
    const char* mName;
    ZCRect mViewportBefore;
    int32 mViewDepthClears;
  };
  // A clear reaches only as far as the viewport. 160 x 120 covers a quarter of the 320 x 240 view,
  // so the rest would keep old depth, and the view has to spend one Clear(2) of its own.
  const Case cases[] = {
      {"the whole window cleared", ZCRect(0.0f, 0.0f, 320.0f, 240.0f), 0},
      {"a corner cleared", ZCRect(0.0f, 0.0f, 160.0f, 120.0f), 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZURenderView window(320.0f, 240.0f);
    window.SetCameraViewLayout(1);
    // The window's view is placed where the test's view stands, so that it sees the donk. It is a
    // different view object, so its draw is logged with view 1.
    window.mCameraViews[0].SetLocationAndRotation(mView.mLocation, mView.mRotation);
    // Set before Render, because the window's clear uses the viewport it finds.
    ZRSetViewport(c.mViewportBefore);
    ClearCalls();
    window.Render();
    const std::vector<std::string> events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "Clear(7)"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Clear(2)"), c.mViewDepthClears);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Draw(1, 1, 3, 0, 0, 1)"), 1);
    // The flag holds for one frame only. Left at 1, it would let a later Render skip a clear that
    // it needs.
    EXPECT_EQ(window.mCameraViews[0].mIsDepthAlreadyClear, 0);
  }
}
