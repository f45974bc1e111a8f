// The renderer's records held by the engine object: its render-target and auxiliary textures
// (mEngineTextures) and one record per render target of the device (mRenderTargets).
#pragma once

#include "foundation/object/Reflection.h"

// Every reference below becomes a texture (ZOTexture) when the texture class lands.
#define ZCENGINETEXTURES_MEMBERS(X)                                          \
  X(Member, ZOObject*, mSceneTexture, ZREFL_CLASS(ZOObject), 0x0)               \
  X(Member, ZOObject*, mSceneDepthBuffer, ZREFL_CLASS(ZOObject), 0x0)           \
  X(Member, ZOObject*, mPostProcessSceneTexture, ZREFL_CLASS(ZOObject), 0x0)    \
  X(Member, ZOObject*, mDistortionPassSceneTexture, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, ZOObject*, mDistortionOffsetTexture, ZREFL_CLASS(ZOObject), 0x0)    \
  X(Member, ZOObject*, mShadowMapTexture, ZREFL_CLASS(ZOObject), 0x0)           \
  X(Member, ZOObject*, mShadowMapDepthTexture, ZREFL_CLASS(ZOObject), 0x0)      \
  X(Member, ZOObject*, mDonkIDTexture, ZREFL_CLASS(ZOObject), 0x0)              \
  X(Member, ZOObject*, mDonkIDResolveTexture, ZREFL_CLASS(ZOObject), 0x0)

struct ZCEngineTextures
{
  ZREFL_DECLARE_MEMBERS(ZCENGINETEXTURES_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCEngineTextures)
};

// The texture bound as one render target, and the cube face when it is a cube texture.
#define ZCRENDERTARGET_MEMBERS(X)                         \
  X(Member, ZOObject*, mTexture, ZREFL_CLASS(ZOObject), 0x0) \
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
