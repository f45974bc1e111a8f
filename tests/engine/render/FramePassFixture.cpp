/*
 * Runs frame passes against a recording device and turns what happened into one ordered list of
 * short texts. ZTRecordingDonk::Draw and RecordSeam write into the same recorder as the device
 * calls, so the order between draws, seams and state changes is kept until Events reads it back.
 * The hooks are plain functions that reach the running test through sCurrent, which is valid from
 * SetUp to TearDown. SetUp saves the engine globals it replaces, and TearDown puts them back
 * before the world fixture is taken down.
 */
#include "tests/engine/render/FramePassFixture.h"

#include <cstdio>

#include "tests/d3d/D3DDeviceFixture.h"

ZREFL_DEFINE_CLASS(ZTRecordingDonk, ZTRECORDINGDONK_MEMBERS)

ZTFramePassTest* ZTFramePassTest::sCurrent = nullptr;
// Static, so it outlives a single test; SetUp assigns a default-constructed value to keep one
// test's switches out of the next.
ZCShaderEngineSwitches ZTFramePassTest::sSwitches;

namespace
{
constexpr int32 kPaintSize = 4;

// The recorder keeps arguments as doubles, which hold any 32-bit integer exactly, so the bits of a
// float passed as a DWORD survive. For example, 1065353216 (0x3F800000) comes back as 1.0f.
float FloatFromBits(double inBits)
{
  const uint32 bits = static_cast<uint32>(inBits);
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

std::string Number(double inValue)
{
  char text[64];
  // %g drops trailing zeros, so 1.0 becomes "1" and 0.5 stays "0.5". It keeps six significant
  // digits, so larger values are rounded.
  std::snprintf(text, sizeof(text), "%g", inValue);
  return text;
}
}  // namespace

void ZTRecordingDonk::Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind)
{
  ZTFramePassTest* test = ZTFramePassTest::sCurrent;
  const int32 number = test->mNumbers[this];
  // 0 is the fixture's own view and 1 is any other, such as one built by the pass under test.
  const int32 view = inView == &test->mView ? 0 : 1;
  test->mRecording->GetRecorder().Record(
      "Draw", {double(number), double(view), double(inLight->mLightType), double(inLight->mShadowType),
               double(inPickIndex), double(inPassKind)});
  if (inLight->mLightType > 3)
    test->mLitDrawPlanes.emplace_back(inView->mNearPlane, inView->mFarPlane);
  if (inLight->mLightType == 2)
    test->mVelocityRects.push_back(inView->mViewportRect);
  if (inPickIndex > 0)
  {
    // The square's place comes from the donk's number and its colour from the pick index, so a
    // pixel read there tells which index was drawn. Number 2 covers x 16 to 19 and y 8 to 11;
    // squares are 8 apart and 4 wide, so they do not touch. This Clear is recorded too and shows
    // up in Events.
    const RECT square = {8 * number, 8, 8 * number + kPaintSize, 8 + kPaintSize};
    gD3DDevice->Clear(1, &square, D3DCLEAR_TARGET, static_cast<DWORD>(inPickIndex), 1.0f, 0);
  }
}

void ZTFramePassTest::SetUp()
{
  ZTWorldTest::SetUp();
  sCurrent = this;
  static ZOClass* sBound = nullptr;
  // The class is registered once for each ZOObject::sClass seen: if the base class object has
  // changed since the last test, the donk is registered again.
  if (sBound != ZOObject::sClass)
  {
    sBound = ZOObject::sClass;
    ZFRegisterCodeClass<ZTRecordingDonk>(u"ZTRecordingDonk", ZOVisibleDonk::sClass);
  }
  ZFSetFatalErrorHook(&CollectFatal);
  ASSERT_NO_FATAL_FAILURE(D3DCreateRecordingTestDevice(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                                       D3DFMT_X8R8G8B8));
  mRecording = D3DAsRecordingDevice(gD3DDevice);

  sSwitches = ZCShaderEngineSwitches();
  ZRSetShaderEngineSwitchesReader(&ReadSwitches);
  gFrameSeamRecorder = &RecordSeam;
  mSavedLitAlpha = gUseLitAlpha;
  mSavedEditor = gIsEditor;
  mSavedMSAA = gMSAALevel;
  mSavedBias = gShadowDepthBias;
  mSavedSlope = gShadowDepthSlopeScale;
  mSavedEngineHooks = gFrameEngineHooks;
  // These three start from 0 whatever the process had, so the expected events do not depend on
  // earlier tests.
  gUseLitAlpha = 0;
  gIsEditor = 0;
  gMSAALevel = 0;

  mSavedTextures = mEngine->mEngineTextures;
  const std::pair<ZOTexture* ZCEngineTextures::*, const char*> textures[] = {
      {&ZCEngineTextures::mSceneTexture, "Scene"},
      {&ZCEngineTextures::mShadowMapTexture, "ShadowMap"},
      {&ZCEngineTextures::mShadowMapDepthTexture, "ShadowDepth"},
      {&ZCEngineTextures::mDistortionPassSceneTexture, "DistortionScene"},
      {&ZCEngineTextures::mDistortionOffsetTexture, "DistortionOffset"},
      {&ZCEngineTextures::mDonkIDTexture, "DonkID"},
  };
  for (const auto& [member, name] : textures)
  {
    ZOTexture* standIn = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), nullptr);
    mEngine->mEngineTextures.*member = standIn;
    // Names are keyed by texture address. RecordSeam and Events both number the entries by walking
    // this container, so adding one between recording and reading could shift the names.
    mTextureNames[standIn] = name;
  }

  // 50 behind the fixture's first entity, looking along +X; a 320 x 240 viewport.
  mView.SetProjection(ECPK_Perspective, ZCRect(0.0f, 0.0f, 320.0f, 240.0f), 1.5707963f, 1.0f, 1000.0f);
  mView.SetLocationAndRotation(ZCVector3(-50.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  mView.mRenderMode = ECVL_Lit;
  // Last, so that the calls made during set-up do not appear in a test's events.
  ClearCalls();
}

void ZTFramePassTest::TearDown()
{
  mEngine->mEngineTextures = mSavedTextures;
  gFrameSeamRecorder = nullptr;
  ZRSetShaderEngineSwitchesReader(nullptr);
  gFrameEngineHooks = mSavedEngineHooks;
  gUseLitAlpha = mSavedLitAlpha;
  gIsEditor = mSavedEditor;
  gMSAALevel = mSavedMSAA;
  gShadowDepthBias = mSavedBias;
  gShadowDepthSlopeScale = mSavedSlope;
  // SetUp does not save these two, so they go back to 0 and not to an earlier value.
  gDepthOfFieldEnabled = 0;
  gMotionBlurEnabled = 0;
  gPickDonks.Clear();
  // SetUp may have stopped at the device creation, in which case these pointers can be null.
  if (gD3DDevice)
    gD3DDevice->Release();
  gD3DDevice = nullptr;
  if (gD3D)
    gD3D->Release();
  gD3D = nullptr;
  // CollectFatal writes through sCurrent, so the hook is removed before sCurrent is cleared.
  ZFSetFatalErrorHook(nullptr);
  sCurrent = nullptr;
  ZTWorldTest::TearDown();
}

ZTRecordingDonk* ZTFramePassTest::AddDonk(int32 inNumber, uint32 inFlags, int32 inLayer, const ZCVector3& inLocation)
{
  ZEEntity* entity =
      mUniverse->SpawnEntity(ZEEntity::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr);
  ZTRecordingDonk* donk = ZFCreateObjectOfClass<ZTRecordingDonk>(ZUID(), entity);
  donk->mUsedMaterialFlags = inFlags;
  donk->mDrawPlane = inLayer;
  donk->mShouldBeLit = 1;
  donk->mIsShadowCaster = 1;
  donk->mLocalBoundingBox = ZCBox3(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);
  entity->AddVisibleDonk(donk);
  // Runs after the donk has been added, so that the update covers it as well as the entity.
  entity->UpdateTransforms();
  mNumbers[donk] = inNumber;
  return donk;
}

namespace
{
template <class T>
T* AddLight(ZOUniverse* inUniverse, ZOClass* inEntityClass, const ZCVector3& inLocation, float inBrightness)
{
  ZEEntity* entity = inUniverse->SpawnEntity(inEntityClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr);
  T* light = ZFCreateObjectOfClass<T>(ZUID(), entity);
  light->mColor = ZCByteColor(255, 255, 255, 255);
  light->mBrightness = inBrightness;
  light->mIsActive = 1;
  light->mShouldCastShadows = 0;
  light->mUsedMaterialFlags = 0;
  // The light is both the entity's main donk and one of its visible donks; the callers set what is
  // specific to their kind of light.
  entity->mMainDonk = light;
  entity->AddVisibleDonk(light);
  return light;
}
}  // namespace

ZOPointLightDonk* ZTFramePassTest::AddPointLight(const ZCVector3& inLocation, float inRadius, float inBrightness)
{
  ZOPointLightDonk* light = AddLight<ZOPointLightDonk>(mUniverse, ZEPointLight::sClass, inLocation, inBrightness);
  light->mRadius = inRadius;
  // The square is stored beside the radius and has to be kept in step with it: 10 goes with 100.
  light->mRadiusSquared = inRadius * inRadius;
  light->mAreLitDonksInvalid = 1;
  return light;
}

ZODirectionalLightDonk* ZTFramePassTest::AddSun(float inBrightness)
{
  return AddLight<ZODirectionalLightDonk>(mUniverse, ZEEntity::sClass, ZCVector3(0.0f, 0.0f, 0.0f), inBrightness);
}

ZOLightDonk* ZTFramePassTest::AddPlainLight(float inBrightness)
{
  return AddLight<ZOLightDonk>(mUniverse, ZEEntity::sClass, ZCVector3(0.0f, 0.0f, 0.0f), inBrightness);
}

void ZTFramePassTest::RecordSeam(const ZCFrameSeamCall& inCall)
{
  ZTFramePassTest* test = sCurrent;
  double texture = 0.0;
  if (inCall.mTexture)
  {
    // The texture as 1 + its place among the stand-ins (named back by Events).
    int32 index = 1;
    for (const auto& entry : test->mTextureNames)
    {
      // 0 stays for a call without a texture and also for one whose texture is not among the
      // fixture's.
      if (entry.first == inCall.mTexture)
        texture = index;
      ++index;
    }
  }
  D3DCallRecorder& recorder = test->mRecording->GetRecorder();
  const std::string name = std::string("seam:") + inCall.mName;
  // The texture is the last argument in every branch, which is what lets Events find it with
  // a.back(). A count above one records the first two arguments.
  if (inCall.mArgCount == 0)
    recorder.Record(name.c_str(), {texture});
  else if (inCall.mArgCount == 1)
    recorder.Record(name.c_str(), {double(inCall.mArgs[0]), texture});
  else
    recorder.Record(name.c_str(), {double(inCall.mArgs[0]), double(inCall.mArgs[1]), texture});
}

void ZTFramePassTest::CollectFatal(const ZChar* inText)
{
  char utf8[8192];
  CFWideToUtf8(inText, utf8, static_cast<int32>(sizeof(utf8)));
  sCurrent->mFatals.push_back(utf8);
}

std::vector<std::string> ZTFramePassTest::Events(bool inWithTextures) const
{
  // Slot 0 is "-", for no known texture; the names follow from 1, matching the numbers given by
  // RecordSeam.
  std::vector<std::string> names(mTextureNames.size() + 1, "-");
  int32 index = 1;
  for (const auto& entry : mTextureNames)
    names[index++] = entry.second;

  std::vector<std::string> events;
  const std::vector<D3DRecordedCall>& calls = mRecording->GetRecorder().GetCalls();
  for (size_t i = 0; i < calls.size(); ++i)
  {
    const D3DRecordedCall& call = calls[i];
    const std::vector<double>& a = call.mArgs;
    if (call.mName == "Draw" || call.mName.rfind("hook:", 0) == 0)
    {
      events.push_back(call.ToString());
    }
    else if (call.mName == "DrawPrimitiveUP")
    {
      events.push_back("DrawPrimitiveUP");
    }
    else if (call.mName == "Clear")
    {
      events.push_back("Clear(" + Number(a[1]) + ")");
    }
    else if (call.mName.rfind("seam:", 0) == 0)
    {
      // Texture binds are left out unless asked for, so a test of pass order need not list them.
      if (call.mName == "seam:SetTexture" && !inWithTextures)
        continue;
      // substr(5) cuts off "seam:", and the loop stops one short because the last argument is the
      // texture. A seam:X recorded with 3, 7 and 0 becomes X(3, 7, -).
      std::string text = call.mName.substr(5) + "(";
      for (size_t k = 0; k + 1 < a.size(); ++k)
        text += Number(a[k]) + ", ";
      text += names[static_cast<size_t>(a.back())] + ")";
      events.push_back(text);
    }
    else if (call.mName == "SetRenderState")
    {
      const int32 state = static_cast<int32>(a[0]);
      if (state == D3DRS_ZENABLE && i + 1 < calls.size())
      {
        // Depth state is set by consecutive calls, so the value of the call after D3DRS_ZENABLE is
        // folded into the same text and that call is skipped. With depth on, a D3DRS_ZFUNC call
        // that follows is checked and skipped too. Enable 1, then 0, then the compare function
        // gives the single event Depth(1, 0).
        events.push_back("Depth(" + Number(a[1]) + ", " + Number(calls[i + 1].mArgs[1]) + ")");
        ++i;
        if (a[1] != 0 && i + 1 < calls.size() && calls[i + 1].mArgs[0] == double(D3DRS_ZFUNC))
        {
          EXPECT_EQ(calls[i + 1].mArgs[1], double(D3DCMP_LESSEQUAL));
          ++i;
        }
      }
      else if (state == D3DRS_SCISSORTESTENABLE)
      {
        events.push_back("Scissor(" + Number(a[1]) + ")");
      }
      else if (state == D3DRS_DEPTHBIAS && i + 1 < calls.size())
      {
        // Both values are floats passed as bits in a DWORD, so they are converted back before
        // printing. The second comes from the next call, which is then skipped.
        events.push_back("Bias(" + Number(FloatFromBits(a[1])) + ", " + Number(FloatFromBits(calls[i + 1].mArgs[1])) +
                         ")");
        ++i;
      }
      else if (state == D3DRS_COLORWRITEENABLE)
      {
        // Any render state not handled in this chain leaves no event.
        events.push_back("ColorMask(" + Number(a[1]) + ")");
      }
    }
  }
  return events;
}
