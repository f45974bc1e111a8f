// The engine's render targets over the recording device: the scene format chosen from [Display]
// and what the device renders to (with the configuration corrected), the sizes at start-up and
// after a resize, the multisample level, and the pass targets bound by number.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "d3d/D3D.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/EngineTextures.h"
#include "engine/render/FrameSeams.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/Shaders.h"
#include "engine/render/Textures.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/d3d/D3DDeviceFixture.h"
#include "tests/engine/EngineTypesFixture.h"

namespace
{
// Holds the switches the tests change. The reader is installed as the address of a free function
// with no fixture behind it, so the state has to live at namespace scope, and SetUp resets it
// because it outlives each test.
ZCShaderEngineSwitches sTargetSwitches;
ZCShaderEngineSwitches ReadTargetSwitches()
{
  return sTargetSwitches;
}
}  // namespace

// Runs the real render target functions against a recording device and an engine object made for
// each test. Tests set their inputs through the ini text, globals and sTargetSwitches, then check
// the resulting textures and the recorded device calls. SetUp saves the globals it touches and
// TearDown puts them back, so no test depends on the one before.
class ZTRenderTargetTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(D3DCreateRecordingTestDevice(D3DCREATE_MULTITHREADED, D3DFMT_X8R8G8B8));
    // A second view of the device in gD3DDevice, not an extra reference: TearDown releases the
    // device only through gD3DDevice, and this pointer must not be used after that.
    mRecording = D3DAsRecordingDevice(gD3DDevice);
    ZRGetBackBufferSurfaces();
    mSavedIni = gIniCache;
    // Slots 0 to 3 hold editor flag, multisample level, shadow map width and shadow map height.
    // TearDown reads them back by the same numbers, so both lists must change together.
    mSaved[0] = gIsEditor;
    mSaved[1] = gMSAALevel;
    mSaved[2] = gShadowMapWidth;
    mSaved[3] = gShadowMapHeight;
    mSavedReady = gIsRendererReady;
    gIsRendererReady = true;
    gIsEditor = 0;
    gMSAALevel = 0;
    sTargetSwitches = ZCShaderEngineSwitches();
    ZRSetShaderEngineSwitchesReader(&ReadTargetSwitches);
    // TearDown sets gZarnith to null instead of restoring it, so an engine object already in place
    // would be lost. The assert stops the test before that can happen.
    ASSERT_EQ(gZarnith, nullptr);
    gZarnith = CreateEngineObject();
    ASSERT_NE(gZarnith, nullptr);
  }

  void TearDown() override
  {
    // These textures sit in globals and are rooted, so they would survive the collection below.
    // They must lose their root flag before ZFCollectGarbage runs.
    for (ZOTexture*& texture : gPixelVelocityTextures)
      Unroot(texture);
    for (ZOTexture*& texture : gBloomTextures)
      Unroot(texture);
    Unroot(gBrightPassFilterTexture);
    gZarnith->SetIsRoot(false);
    gZarnith = nullptr;
    // Collects while the device still exists, because the textures carry platform data made on it.
    // The device and the D3D object are released further down.
    ZFCollectGarbage();
    ZRSetShaderEngineSwitchesReader(nullptr);
    gIniCache = mSavedIni;
    gIsEditor = mSaved[0];
    gMSAALevel = mSaved[1];
    gShadowMapWidth = mSaved[2];
    gShadowMapHeight = mSaved[3];
    gIsRendererReady = mSavedReady;
    for (IDirect3DSurface9** surface : {&gBackBuffer, &gBackBufferDepthSurface})
    {
      if (*surface)
        (*surface)->Release();
      *surface = nullptr;
    }
    gD3DDevice->Release();
    gD3DDevice = nullptr;
    gD3D->Release();
    gD3D = nullptr;
    ZTEngineTypesTest::TearDown();
  }

  // Takes the pointer by reference so that the global itself becomes null. Clearing the root flag
  // deletes nothing; the object goes at the next collection.
  static void Unroot(ZOTexture*& ioTexture)
  {
    if (ioTexture)
      ioTexture->SetIsRoot(false);
    ioTexture = nullptr;
  }

  // Replaces the whole Config text, so keys written by an earlier case are gone. The multisample
  // test relies on this when it expects MSAALevel to be missing again.
  static void SetDisplay(const char16_t* inText) { gIniCache.LoadText(u"Config", ZUString(inText)); }
  // Gives -1 for a missing key, which lets a test tell "never written" from a stored 0.
  static int32 Display(const ZChar* inKey) { return gIniCache.GetInt(u"Config", u"Display", inKey, -1); }
  static ZCEngineTextures& Textures() { return gZarnith->mEngineTextures; }
  // Forgets the made targets, so that the next ones can take their names.
  static void DropTargets()
  {
    // Only the references in the engine's own struct are dropped. The rooted bloom, velocity and
    // bright pass textures stay as they are.
    Textures() = ZCEngineTextures();
    ZFCollectGarbage();
  }
  static ZO2DTexture* As2D(ZOTexture* inTexture) { return DynamicCast<ZO2DTexture>(inTexture); }

  // Counts calls whose text starts with the prefix, since rfind from position 0 can match only
  // there. A bare name counts the call with any arguments, while "Reset(800, 600" counts only
  // resets to that size.
  int32 CountCalls(const std::string& inPrefix) const
  {
    const std::vector<std::string> calls = mRecording->GetRecorder().GetCallTexts();
    return static_cast<int32>(std::count_if(calls.begin(), calls.end(), [&](const std::string& inCall)
                                            { return inCall.rfind(inPrefix, 0) == 0; }));
  }

  D3DRecordingDevice* mRecording = nullptr;
  ZUIniCache mSavedIni;
  int32 mSaved[4] = {};
  bool mSavedReady = false;
};

// Which float format the scene targets get, and what the configuration says afterwards.
TEST_F(ZTRenderTargetTest, SceneFormatFollowsTheDeviceAndCorrectsTheConfiguration)
{
  // m16 and m32 say whether the device accepts each float format. In the two After fields, -1
  // means the key is still absent.
  struct Case
  {
    const char* mName;
    const char16_t* mIni;
    bool m16;
    bool m32;
    int32 mFormat;
    int32 mBitDepthAfter;
    int32 mUseFloatAfter;
  };
  // In the first row the 32-bit request falls back to 16 and the ini is rewritten from 32 to 16.
  // In the fourth, a refused 16-bit request does not move up to 32 although that would render: the
  // targets become 8-bit, UseFloatingPointRenderTargets becomes 0, and the bit depth key keeps its
  // 16.
  const Case cases[] = {
      {"32 asked, only 16 renders", u"[Display]\r\nShadowMapBitDepth = 32\r\n", true, false, EPF_A16B16G16R16F, 16, -1},
      {"no float key, both render", u"[Display]\r\n", true, true, EPF_A32B32G32R32F, -1, -1},
      {"16 asked and renders", u"[Display]\r\nShadowMapBitDepth = 16\r\n", true, true, EPF_A16B16G16R16F, 16, -1},
      {"16 asked, does not render", u"[Display]\r\nShadowMapBitDepth = 16\r\n", false, true, EPF_A8R8G8B8, 16, 0},
      {"no float target renders", u"[Display]\r\n", false, false, EPF_A8R8G8B8, -1, 0},
      {"float switched off", u"[Display]\r\nUseFloatingPointRenderTargets = 0\r\n", true, true, EPF_A8R8G8B8, -1, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SetDisplay(c.mIni);
    DropTargets();
    // The format checks come first, 16-bit then 32-bit.
    if (!c.m16)
      mRecording->GetRecorder().InjectResult("CheckDeviceFormat", 1, D3DERR_NOTAVAILABLE);
    // The number picks which coming call fails. The 32-bit check is the second call whether or not
    // the first one is refused, so both failures can be set up before any call is made.
    if (!c.m32)
      mRecording->GetRecorder().InjectResult("CheckDeviceFormat", 2, D3DERR_NOTAVAILABLE);
    ZRCreateRenderTargets(320, 240);
    for (ZOTexture* texture : {Textures().mSceneTexture, Textures().mPostProcessSceneTexture,
                               Textures().mDistortionPassSceneTexture})
    {
      ASSERT_NE(texture, nullptr);
      EXPECT_EQ(texture->mPixelFormat, c.mFormat);
      EXPECT_NE(texture->mPlatformTextureData, nullptr);
    }
    EXPECT_EQ(Display(u"ShadowMapBitDepth"), c.mBitDepthAfter);
    EXPECT_EQ(Display(u"UseFloatingPointRenderTargets"), c.mUseFloatAfter);
  }
}

// Start-up sizes, the shadow map's default, the pick targets, and what a resize changes.
TEST_F(ZTRenderTargetTest, SizesAtStartAndAfterAResize)
{
  SetDisplay(u"[Display]\r\n");
  ZRCreateRenderTargets(1280, 720);
  // Drops the calls made while creating the scene targets, so the count below covers the velocity
  // clears alone.
  mRecording->GetRecorder().ClearCalls();
  ZRCreatePostProcessTextures(1280, 720);
  // Each velocity target is cleared (target only) right after it is made.
  EXPECT_EQ(CountCalls("Clear(0, 1, 0,"), 3);

  struct Expect
  {
    ZOTexture* mTexture;
    const char16_t* mName;
    uint32 mWidth;
    uint32 mHeight;
    int32 mFormat;
  };
  // Bloom and bright pass targets are an eighth of the screen (1280 / 8 = 160, 720 / 8 = 90) and
  // velocity targets are half of it. The shadow map ignores the screen size and, with no dimension
  // keys, is 1024 square.
  const Expect atStart[] = {
      {Textures().mSceneTexture, u"RenderSceneTexture", 1280, 720, EPF_A32B32G32R32F},
      {Textures().mDistortionOffsetTexture, u"DistortionOffsetTexture", 1280, 720, EPF_G16R16F},
      {Textures().mShadowMapTexture, u"ShadowMapTexture", 1024, 1024, EPF_R32F},
      {Textures().mDonkIDTexture, u"DonkIDTexture", 1280, 720, EPF_A8R8G8B8},
      {Textures().mDonkIDResolveTexture, u"DonkIDResolveTexture", 1280, 720, EPF_A8R8G8B8},
      {gBrightPassFilterTexture, u"BrightPassFilterTexture", 160, 90, EPF_A8R8G8B8},
      {gBloomTextures[1], u"BloomTexture1", 160, 90, EPF_A8R8G8B8},
      {gPixelVelocityTextures[2], u"PixelVelocityTexture2", 640, 360, EPF_A16B16G16R16F},
  };
  for (const Expect& e : atStart)
  {
    ASSERT_NE(e.mTexture, nullptr);
    EXPECT_TRUE(e.mTexture->GetName() == ZUString(e.mName));
    EXPECT_EQ(e.mTexture->mWidth, e.mWidth);
    EXPECT_EQ(e.mTexture->mHeight, e.mHeight);
    EXPECT_EQ(e.mTexture->mPixelFormat, e.mFormat);
    EXPECT_EQ(e.mTexture->mMipCount, 1);
    EXPECT_NE(e.mTexture->mPlatformTextureData, nullptr);
  }
  // The read-back copy is read by the CPU, never drawn into.
  EXPECT_EQ(Textures().mDonkIDResolveTexture->mIsRenderTarget, 0);
  EXPECT_EQ(Textures().mDonkIDResolveTexture->mIsLockableForReading, 1);
  EXPECT_EQ(Textures().mSceneDepthBuffer, nullptr);
  // The default switches ask for no shadow depth texture, so none is made here.
  EXPECT_EQ(Textures().mShadowMapDepthTexture, nullptr);
  // The root flag keeps this global texture alive through collections, which is why TearDown has
  // to clear it.
  EXPECT_EQ(gBrightPassFilterTexture->mFlags & EOF_IsRoot, static_cast<uint32>(EOF_IsRoot));

  // The dimension keys change after creation, so the new shadow map size can only come from the
  // resize reading the configuration again.
  SetDisplay(u"[Display]\r\nShadowMapDimensionX = 512\r\nShadowMapDimensionY = 256\r\n");
  ZRResizeRenderTargets(640.0f, 360.0f);
  // Names and formats are fillers here, as the loop below compares sizes only. The velocity target
  // follows the new size (640 / 2 = 320), but bloom is expected at 160 by 90, the size seen at
  // start, and not at an eighth of 640 by 360.
  const Expect afterResize[] = {
      {Textures().mSceneTexture, u"", 640, 360, 0},
      {Textures().mPostProcessSceneTexture, u"", 640, 360, 0},
      {Textures().mDonkIDResolveTexture, u"", 640, 360, 0},
      {Textures().mShadowMapTexture, u"", 512, 256, 0},
      {gBloomTextures[0], u"", 160, 90, 0},
      {gPixelVelocityTextures[0], u"", 320, 180, 0},
  };
  for (const Expect& e : afterResize)
  {
    EXPECT_EQ(e.mTexture->mWidth, e.mWidth);
    EXPECT_EQ(e.mTexture->mHeight, e.mHeight);
  }
}

// A new main-window size reaches the targets and the device only once the renderer is ready; a
// device that cannot draw keeps its size until the frame's own check resets it.
TEST_F(ZTRenderTargetTest, TheMainWindowSizeReachesTheTargetsAndTheDevice)
{
  SetDisplay(u"[Display]\r\n");
  ZRCreateRenderTargets(1280, 720);
  struct Case
  {
    const char* mName;
    bool mReady;
    HRESULT mLevel;
    bool mAnswer;
    uint32 mSceneWidth;
    int32 mResets;  // "Reset(800, 600" calls
  } const cases[] = {
      {"before the renderer is ready nothing moves", false, D3D_OK, false, 1280, 0},
      {"a usable device is reset at the new size", true, D3D_OK, true, 800, 1},
      {"a lost device is left to the frame's check", true, D3DERR_DEVICELOST, true, 800, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // Puts back the starting size, since an earlier case may have left the targets at 800 by 600.
    // It comes before ClearCalls so that its own calls are not counted.
    ZRResizeRenderTargets(1280.0f, 720.0f);
    gIsRendererReady = c.mReady;
    mRecording->GetRecorder().ClearCalls();
    // Makes the next cooperative level query report a lost device. The targets must still reach
    // 800 wide and the answer stays true, but no Reset may be recorded.
    if (c.mLevel != D3D_OK)
      mRecording->GetRecorder().InjectResult("TestCooperativeLevel", 1, c.mLevel);
    EXPECT_EQ(ZRFollowMainWindowSize(800.0f, 600.0f, 800, 600), c.mAnswer);
    EXPECT_EQ(Textures().mSceneTexture->mWidth, c.mSceneWidth);
    EXPECT_EQ(CountCalls("Reset(800, 600"), c.mResets);
  }
}

TEST_F(ZTRenderTargetTest, ShadowDepthBufferNeedsShadowsAndTheDepthTextureSwitch)
{
  SetDisplay(u"[Display]\r\nShadowMapDimensionX = 256\r\nShadowMapDimensionY = 128\r\n");
  // Each row is shadows, depth texture switch, and whether a depth texture is expected: only both
  // switches together give one.
  const int32 cases[][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
  for (const auto& c : cases)
  {
    sTargetSwitches.mUseShadows = c[0];
    sTargetSwitches.mUseDepthTextureShadowMap = c[1];
    // Without this, a depth texture from an earlier row could be mistaken for one made by this
    // row.
    DropTargets();
    ZRCreateRenderTargets(320, 240);
    ZOTexture* depth = Textures().mShadowMapDepthTexture;
    EXPECT_EQ(depth != nullptr, c[2] != 0) << c[0] << c[1];
    if (depth)
    {
      // The depth texture takes the shadow map's 256 by 128, not the 320 by 240 of the screen.
      EXPECT_EQ(depth->mPixelFormat, EPF_D24S8);
      EXPECT_EQ(depth->mWidth, 256u);
      EXPECT_EQ(depth->mHeight, 128u);
    }
  }
}

// The multisample level goes to the scene texture alone, never in the editor.
TEST_F(ZTRenderTargetTest, MultisampleOnlyOnTheSceneOutsideTheEditor)
{
  SetDisplay(u"[Display]\r\n");
  for (int32 editor : {0, 1})
  {
    gIsEditor = editor;
    // Set again on each pass, because the end of the loop body leaves the level at 1.
    gMSAALevel = 2;
    DropTargets();
    ZRCreateRenderTargets(320, 240);
    EXPECT_EQ(As2D(Textures().mSceneTexture)->mSamplesCount, editor ? 0 : 2);
    EXPECT_EQ(As2D(Textures().mPostProcessSceneTexture)->mSamplesCount, 0);
    EXPECT_EQ(As2D(Textures().mDonkIDTexture)->mSamplesCount, 0);
    // Changing the level on existing targets shows that a resize applies the current global:
    // outside the editor the scene goes from 2 to 1.
    gMSAALevel = 1;
    ZRResizeRenderTargets(200.0f, 100.0f);
    EXPECT_EQ(As2D(Textures().mSceneTexture)->mSamplesCount, editor ? 0 : 1);
  }
}

// Checks that the level is stepped down one at a time until the device accepts it, and that the
// result and the ini report a change only when the level moved.
TEST_F(ZTRenderTargetTest, ValidateMSAALevelLowersUntilTheFormatTakesIt)
{
  SetDisplay(u"[Display]\r\nUseFloatingPointRenderTargets = 0\r\n");
  ZRCreateRenderTargets(320, 240);
  struct Case
  {
    int32 mLevel;
    int32 mFailures;
    int32 mResult;
    int32 mLevelAfter;
    int32 mChecks;
  };
  // For the first row, 4 and 3 are refused and 2 is accepted: three checks, result 1, level 2.
  // Level 1 refused ends at 0 with no further check, and 0 is never checked. Level 9 is cut to 4
  // before the single check, which counts as a change.
  const Case cases[] = {{4, 2, 1, 2, 3}, {2, 0, 0, 2, 1}, {1, 1, 1, 0, 1}, {0, 0, 0, 0, 0}, {9, 0, 1, 4, 1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mLevel);
    SetDisplay(u"[Display]\r\n");
    gMSAALevel = c.mLevel;
    for (int32 i = 0; i < c.mFailures; ++i)
      mRecording->GetRecorder().InjectResult("CheckDeviceMultiSampleType", 1 + i, D3DERR_NOTAVAILABLE);
    mRecording->GetRecorder().ClearCalls();
    EXPECT_EQ(ZRValidateMSAALevel(), c.mResult);
    EXPECT_EQ(gMSAALevel, c.mLevelAfter);
    EXPECT_EQ(CountCalls("CheckDeviceMultiSampleType"), c.mChecks);
    // The key is written only when the level changed; otherwise it stays absent and reads as -1.
    EXPECT_EQ(Display(u"MSAALevel"), c.mResult ? c.mLevelAfter : -1);
  }
  // Without a scene texture nothing is checked.
  Textures().mSceneTexture = nullptr;
  // A level above 0 would normally cause at least one check, so a count of zero shows that the
  // missing scene texture is what stops it.
  gMSAALevel = 3;
  mRecording->GetRecorder().ClearCalls();
  EXPECT_EQ(ZRValidateMSAALevel(), 0);
  EXPECT_EQ(CountCalls("CheckDeviceMultiSampleType"), 0);
}

// Pass targets by number: 0 the back buffer (none at other indices), 4 and unknown numbers
// nothing at all.
TEST_F(ZTRenderTargetTest, PassTargetsBindByNumber)
{
  SetDisplay(u"[Display]\r\n");
  ZRCreateRenderTargets(320, 240);
  ZRCreatePostProcessTextures(320, 240);
  struct Case
  {
    int32 mIndex;
    int32 mPassTarget;
    ZOTexture* mExpected;
    int32 mDeviceBinds;
  };
  // Bound before every case and expected only where nothing should happen. An untouched binding
  // therefore shows the marker, while the back buffer shows null.
  ZOTexture* const marker = Textures().mPostProcessSceneTexture;
  // Built after both create calls, because the rows copy the texture pointers. Binding the back
  // buffer leaves a null texture but still makes one device call, also at index 1, whereas numbers
  // 4 and 7 make no call and keep the marker.
  const Case cases[] = {
      {0, 1, Textures().mSceneTexture, 1},
      {0, 0, nullptr, 1},
      {0, 2, Textures().mDonkIDTexture, 1},
      {0, 3, Textures().mShadowMapTexture, 1},
      {0, 4, marker, 0},
      {0, 5, gPixelVelocityTextures[1], 1},
      {0, 6, Textures().mDistortionOffsetTexture, 1},
      {0, 7, marker, 0},
      {1, 0, nullptr, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.mIndex << " " << c.mPassTarget);
    // Binding the marker reaches the device too, so the calls are cleared after it and before the
    // bind under test.
    ZRSetRenderTarget(c.mIndex, ZCRenderTarget{marker, 0});
    mRecording->GetRecorder().ClearCalls();
    ZRSetEngineRenderTarget(c.mIndex, c.mPassTarget);
    EXPECT_EQ(ZRGetRenderTarget(c.mIndex).mTexture, c.mExpected);
    EXPECT_EQ(CountCalls("SetRenderTarget"), c.mDeviceBinds);
  }
}
