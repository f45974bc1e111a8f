// The renderer's records held by the engine object: its render-target and auxiliary textures
// (mEngineTextures) and one record per render target of the device (mRenderTargets).
#pragma once

#include "foundation/object/Reflection.h"

class ZOTexture;

#define ZCENGINETEXTURES_MEMBERS(X)                                          \
  X(Member, ZOTexture*, mSceneTexture, ZREFL_CLASS(ZOTexture), 0x0)               \
  X(Member, ZOTexture*, mSceneDepthBuffer, ZREFL_CLASS(ZOTexture), 0x0)           \
  X(Member, ZOTexture*, mPostProcessSceneTexture, ZREFL_CLASS(ZOTexture), 0x0)    \
  X(Member, ZOTexture*, mDistortionPassSceneTexture, ZREFL_CLASS(ZOTexture), 0x0) \
  X(Member, ZOTexture*, mDistortionOffsetTexture, ZREFL_CLASS(ZOTexture), 0x0)    \
  X(Member, ZOTexture*, mShadowMapTexture, ZREFL_CLASS(ZOTexture), 0x0)           \
  X(Member, ZOTexture*, mShadowMapDepthTexture, ZREFL_CLASS(ZOTexture), 0x0)      \
  X(Member, ZOTexture*, mDonkIDTexture, ZREFL_CLASS(ZOTexture), 0x0)              \
  X(Member, ZOTexture*, mDonkIDResolveTexture, ZREFL_CLASS(ZOTexture), 0x0)

struct ZCEngineTextures
{
  ZREFL_DECLARE_MEMBERS(ZCENGINETEXTURES_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCEngineTextures)
};

// The texture bound as one render target, and the cube face when it is a cube texture.
#define ZCRENDERTARGET_MEMBERS(X)                         \
  X(Member, ZOTexture*, mTexture, ZREFL_CLASS(ZOTexture), 0x0) \
  X(Member, int32, mFaceIndex, ZREFL_PRIM(Int), 0x0)

struct ZCRenderTarget
{
  ZREFL_DECLARE_MEMBERS(ZCRENDERTARGET_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCRenderTarget)
};

// The shadow-map size: [Display] ShadowMapDimensionX and ShadowMapDimensionY when the render
// targets are made, 1024 each until then.
extern int32 gShadowMapWidth;
extern int32 gShadowMapHeight;
