// The renderer's records held by the engine object: its render-target and auxiliary textures
// (mEngineTextures) and one record per render target of the device (mRenderTargets).
#pragma once

#include "foundation/object/Reflection.h"

// Every reference below becomes a texture (ZOTexture) when the texture class lands.
#define ZCENGINETEXTURES_MEMBERS(X)                                          \
  X(Member, ZOObject*, mSceneTexture, ZR_CLASS(ZOObject), 0x0)               \
  X(Member, ZOObject*, mSceneDepthBuffer, ZR_CLASS(ZOObject), 0x0)           \
  X(Member, ZOObject*, mPostProcessSceneTexture, ZR_CLASS(ZOObject), 0x0)    \
  X(Member, ZOObject*, mDistortionPassSceneTexture, ZR_CLASS(ZOObject), 0x0) \
  X(Member, ZOObject*, mDistortionOffsetTexture, ZR_CLASS(ZOObject), 0x0)    \
  X(Member, ZOObject*, mShadowMapTexture, ZR_CLASS(ZOObject), 0x0)           \
  X(Member, ZOObject*, mShadowMapDepthTexture, ZR_CLASS(ZOObject), 0x0)      \
  X(Member, ZOObject*, mDonkIDTexture, ZR_CLASS(ZOObject), 0x0)              \
  X(Member, ZOObject*, mDonkIDResolveTexture, ZR_CLASS(ZOObject), 0x0)

struct ZCEngineTextures
{
  ZR_DECLARE_MEMBERS(ZCENGINETEXTURES_MEMBERS)
  ZR_REFLECTED_RECORD(ZCEngineTextures)
};

// The texture bound as one render target, and the cube face when it is a cube texture.
#define ZCRENDERTARGET_MEMBERS(X)                         \
  X(Member, ZOObject*, mTexture, ZR_CLASS(ZOObject), 0x0) \
  X(Member, int32, mFaceIndex, ZR_PRIM(Int), 0x0)

struct ZCRenderTarget
{
  ZR_DECLARE_MEMBERS(ZCRENDERTARGET_MEMBERS)
  ZR_REFLECTED_RECORD(ZCRenderTarget)
};
