// The engine's render targets (see RenderTargets.h). Every target is an ordinary 2D texture
// object made by class under its name; its device texture comes from CreatePlatformResources,
// so a device reset re-creates it at whatever size the last resize set.
#include "engine/render/RenderTargets.h"

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DTextures.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/EngineTextures.h"
#include "engine/render/FrameSeams.h"
#include "engine/render/PostEffects.h"
#include "engine/render/RenderEngineFace.h"
#include "engine/render/Shaders.h"
#include "engine/render/Textures.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/ZUString.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/ObjectIterators.h"

ZOTexture* gBrightPassFilterTexture = nullptr;
ZOTexture* gBloomTextures[2] = {};
ZOTexture* gPixelVelocityTextures[3] = {};
int32 gCurrentPixelVelocityTexture = 1;

namespace
{
// A shadow map needs a size: without the keys it is 1024 square, as before any configuration.
constexpr int32 kDefaultShadowMapDimension = 1024;

int32 DisplayInt(const ZChar* inKey, int32 inDefault)
{
  return gIniCache.GetInt(u"Config", u"Display", inKey, inDefault);
}

void ReadShadowMapSize()
{
  gShadowMapWidth = DisplayInt(u"ShadowMapDimensionX", kDefaultShadowMapDimension);
  gShadowMapHeight = DisplayInt(u"ShadowMapDimensionY", kDefaultShadowMapDimension);
}

// The scene format, falling back (and correcting the configuration) where the device cannot
// render to the requested float format. Without a device nothing is asked or written: the
// textures wait for one anyway.
int32 ChooseSceneFormat()
{
  const int32 bitDepth = DisplayInt(u"ShadowMapBitDepth", 0);
  if (DisplayInt(u"UseFloatingPointRenderTargets", 1) == 0 || !gD3D)
    return EPF_A8R8G8B8;
  const bool supports16 = ZRIsFeatureSupported(1) != 0;
  const bool supports32 = ZRIsFeatureSupported(2) != 0;
  if (bitDepth == 16)
  {
    if (supports16)
      return EPF_A16B16G16R16F;
    gIniCache.SetInt(u"Config", u"Display", u"UseFloatingPointRenderTargets", 0);
    return EPF_A8R8G8B8;
  }
  if (supports32)
    return EPF_A32B32G32R32F;
  if (supports16)
  {
    gIniCache.SetInt(u"Config", u"Display", u"ShadowMapBitDepth", 16);
    return EPF_A16B16G16R16F;
  }
  gIniCache.SetInt(u"Config", u"Display", u"UseFloatingPointRenderTargets", 0);
  return EPF_A8R8G8B8;
}

bool UsesShadowDepthTexture()
{
  const ZCShaderEngineSwitches switches = ZRGetShaderEngineSwitches();
  return switches.mUseShadows != 0 && switches.mUseDepthTextureShadowMap != 0;
}

// The scene texture's sample count: the device's level (lowered to what the format allows)
// outside the editor, none in it.
int32 SceneSamplesCount()
{
  if (gMSAALevel <= 0 || gIsEditor)
    return 0;
  if (gD3D)
    ZRValidateMSAALevel();
  return gMSAALevel > 4 ? 4 : gMSAALevel;
}

ZO2DTexture* MakeTarget(const ZChar* inName, int32 inWidth, int32 inHeight, int32 inFormat)
{
  if (!ZO2DTexture::sClass)
    return nullptr;
  // A target of that name still alive (an earlier engine start in the same process) is taken
  // over rather than made twice under one name.
  ZO2DTexture* texture = DynamicCast<ZO2DTexture>(GetObject(ZUID(inName), nullptr));
  if (texture && !(texture->mFlags & (EOF_IsGarbage | EOF_IsDestroyed)))
    texture->ReleasePlatformResources();
  else
    texture = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(inName), nullptr);
  if (!texture)
    return nullptr;
  texture->mWidth = static_cast<uint32>(inWidth);
  texture->mHeight = static_cast<uint32>(inHeight);
  texture->mPixelFormat = inFormat;
  texture->mMipCount = 1;
  texture->mIsRenderTarget = 1;
  texture->mSamplesCount = 0;
  return texture;
}

void SetSize(ZOTexture* ioTexture, int32 inWidth, int32 inHeight)
{
  if (!ioTexture)
    return;
  ioTexture->mWidth = static_cast<uint32>(inWidth);
  ioTexture->mHeight = static_cast<uint32>(inHeight);
}
}  // namespace

void ZRCreateRenderTargets(int32 inWidth, int32 inHeight)
{
  ZCEngineTextures* textures = ZFGetEngineTextures();
  if (!textures || !ZO2DTexture::sClass)
    return;
  ReadShadowMapSize();
  const int32 sceneFormat = ChooseSceneFormat();

  if (ZO2DTexture* scene = MakeTarget(u"RenderSceneTexture", inWidth, inHeight, sceneFormat))
  {
    // The level is validated against the scene format, so the texture must be reachable first.
    textures->mSceneTexture = scene;
    scene->mSamplesCount = SceneSamplesCount();
    scene->CreatePlatformResources();
  }
  const struct
  {
    ZOTexture* ZCEngineTextures::*mMember;
    const ZChar* mName;
    int32 mFormat;
    bool mShadowSized;
  } kTargets[] = {
      {&ZCEngineTextures::mPostProcessSceneTexture, u"PostProcessSceneTexture", sceneFormat, false},
      {&ZCEngineTextures::mDistortionPassSceneTexture, u"DistortionPassSceneTexture", sceneFormat, false},
      {&ZCEngineTextures::mDistortionOffsetTexture, u"DistortionOffsetTexture", EPF_G16R16F, false},
      {&ZCEngineTextures::mShadowMapTexture, u"ShadowMapTexture", EPF_R32F, true},
      // The pick pass draws donk identifiers here; the read-back copies it to the resolve texture.
      {&ZCEngineTextures::mDonkIDTexture, u"DonkIDTexture", EPF_A8R8G8B8, false},
  };
  for (const auto& row : kTargets)
  {
    ZO2DTexture* texture = MakeTarget(row.mName, row.mShadowSized ? gShadowMapWidth : inWidth,
                                      row.mShadowSized ? gShadowMapHeight : inHeight, row.mFormat);
    textures->*row.mMember = texture;
    if (texture)
      texture->CreatePlatformResources();
  }
  if (ZO2DTexture* resolve = MakeTarget(u"DonkIDResolveTexture", inWidth, inHeight, EPF_A8R8G8B8))
  {
    resolve->mIsRenderTarget = 0;
    resolve->mIsLockableForReading = 1;
    textures->mDonkIDResolveTexture = resolve;
    resolve->CreatePlatformResources();
  }
  if (UsesShadowDepthTexture())
  {
    ZO2DTexture* depth = MakeTarget(u"ShadowMapDepthBuffer", gShadowMapWidth, gShadowMapHeight, EPF_D24S8);
    textures->mShadowMapDepthTexture = depth;
    if (depth)
      depth->CreatePlatformResources();
  }
}

void ZRResizeRenderTargets(float inWidth, float inHeight)
{
  ZCEngineTextures* textures = ZFGetEngineTextures();
  if (!textures)
    return;
  ReadShadowMapSize();
  const int32 width = static_cast<int32>(inWidth);
  const int32 height = static_cast<int32>(inHeight);
  if (ZOTexture* scene = textures->mSceneTexture)
  {
    SetSize(scene, width, height);
    if (ZO2DTexture* scene2D = DynamicCast<ZO2DTexture>(scene))
      scene2D->mSamplesCount = SceneSamplesCount();
  }
  SetSize(textures->mPostProcessSceneTexture, width, height);
  SetSize(textures->mDistortionPassSceneTexture, width, height);
  SetSize(textures->mDistortionOffsetTexture, width, height);
  SetSize(textures->mDonkIDTexture, width, height);
  SetSize(textures->mDonkIDResolveTexture, width, height);
  SetSize(textures->mShadowMapTexture, gShadowMapWidth, gShadowMapHeight);
  if (UsesShadowDepthTexture())
    SetSize(textures->mShadowMapDepthTexture, gShadowMapWidth, gShadowMapHeight);
  for (ZOTexture* velocity : gPixelVelocityTextures)
    SetSize(velocity, width / 2, height / 2);
}

void ZRClampMainWindowSize(int32& ioWidth, int32& ioHeight)
{
  ZRClampToDeviceSize(ioWidth, ioHeight);
}

bool ZRFollowMainWindowSize(float inViewWidth, float inViewHeight, int32 inWidth, int32 inHeight)
{
  if (!gIsRendererReady)
    return false;
  ZRResizeRenderTargets(inViewWidth, inViewHeight);
  if (ZRIsDeviceUsable())
    ZRResetDevice(inWidth, inHeight, true);
  return true;
}

void ZRCreatePostProcessTextures(int32 inWidth, int32 inHeight)
{
  if (!ZO2DTexture::sClass)
    return;
  ZOTexture** small[3] = {&gBrightPassFilterTexture, &gBloomTextures[0], &gBloomTextures[1]};
  for (int32 i = 0; i < 3; ++i)
  {
    const ZUString name = i == 0 ? ZUString(u"BrightPassFilterTexture") : ZUString::Format(u"BloomTexture%d", i - 1);
    ZO2DTexture* texture = MakeTarget(name.GetCString(), inWidth / 8, inHeight / 8, EPF_A8R8G8B8);
    *small[i] = texture;
    if (!texture)
      continue;
    texture->SetIsRoot(true);
    texture->CreatePlatformResources();
  }
  for (int32 i = 0; i < 3; ++i)
  {
    const ZUString name = ZUString::Format(u"PixelVelocityTexture%d", i);
    ZO2DTexture* texture = MakeTarget(name.GetCString(), inWidth / 2, inHeight / 2, EPF_A16B16G16R16F);
    gPixelVelocityTextures[i] = texture;
    if (!texture)
      continue;
    texture->SetIsRoot(true);
    texture->CreatePlatformResources();
    // Motion blur reads the history before anything wrote it: start from no motion.
    if (gD3DDevice && texture->mPlatformTextureData)
    {
      ZRSetRenderTarget(0, texture, 0);
      ZRClear(1, ZCByteColor(0, 0, 0, 0), 1.0f, 0);
      if (gBackBuffer)
        ZRSetRenderTarget(0, nullptr, 0);
    }
  }
  gCurrentPixelVelocityTexture = 1;
  ZRBuildBloomConstants(2.5f, 1.5f);
}
