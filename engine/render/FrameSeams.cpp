#include "engine/render/FrameSeams.h"

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DTextures.h"
#include "engine/render/RenderEngineFace.h"
#include "engine/render/Textures.h"
#include "foundation/object/ObjectIterators.h"

void (*gFrameSeamRecorder)(const ZCFrameSeamCall& inCall) = nullptr;

namespace
{
constexpr int32 kSeamRenderTargets = 4;
ZCRenderTarget sBoundTargets[kSeamRenderTargets] = {};

void Report(const char* inName, const ZOObject* inTexture = nullptr)
{
  if (gFrameSeamRecorder)
    gFrameSeamRecorder(ZCFrameSeamCall{inName, {0, 0}, 0, inTexture});
}
void Report(const char* inName, int32 inA, const ZOObject* inTexture = nullptr)
{
  if (gFrameSeamRecorder)
    gFrameSeamRecorder(ZCFrameSeamCall{inName, {inA, 0}, 1, inTexture});
}
void Report(const char* inName, int32 inA, int32 inB, const ZOObject* inTexture = nullptr)
{
  if (gFrameSeamRecorder)
    gFrameSeamRecorder(ZCFrameSeamCall{inName, {inA, inB}, 2, inTexture});
}

// The engine texture a pass target stands for (null: the back buffer or nothing).
ZOTexture* PassTargetTexture(int32 inIndex, int32 inPassTarget)
{
  const ZCEngineTextures* textures = ZFGetEngineTextures();
  if (!textures)
    return nullptr;
  switch (inPassTarget)
  {
    case 1:
      return textures->mSceneTexture;
    case 2:
      return textures->mDonkIDTexture;
    case 3:
      return textures->mShadowMapTexture;
    case 6:
      return textures->mDistortionOffsetTexture;
    default:
      (void)inIndex;
      return nullptr;
  }
}
}  // namespace

void ZRSetFrameConstants()
{
}

void ZRApplyPostEffects(int32)
{
}

void ZRResolveMSAA()
{
  Report("ResolveMSAA");
}

void ZRSetEngineRenderTarget(int32 inIndex, int32 inPassTarget)
{
  Report("SetEngineRenderTarget", inIndex, inPassTarget);
  if (inIndex >= 0 && inIndex < kSeamRenderTargets)
    sBoundTargets[inIndex] = ZCRenderTarget{PassTargetTexture(inIndex, inPassTarget), 0};
}

ZCRenderTarget ZRGetRenderTarget(int32 inIndex)
{
  if (inIndex < 0 || inIndex >= kSeamRenderTargets)
    return ZCRenderTarget{nullptr, 0};
  return sBoundTargets[inIndex];
}

void ZRSetRenderTarget(int32 inIndex, const ZCRenderTarget& inTarget)
{
  Report("SetRenderTarget", inIndex, inTarget.mFaceIndex, inTarget.mTexture);
  if (inIndex >= 0 && inIndex < kSeamRenderTargets)
    sBoundTargets[inIndex] = inTarget;
}

void ZRCopyFromRenderTarget(ZOObject* inTexture, int32 inIndex)
{
  Report("CopyFromRenderTarget", inIndex, inTexture);
  ZOTexture* texture = DynamicCast<ZOTexture>(inTexture);
  if (texture && texture->mPlatformTextureData && gD3DDevice)
    texture->mPlatformTextureData->CopyFromRenderTarget(inIndex, 0);
}

void ZRSetDistortionCompositeShaders()
{
  Report("SetDistortionCompositeShaders");
}

void ZRDrawFullScreenQuad()
{
  Report("DrawFullScreenQuad");
}

bool ZRIsFluidParticleBatchInUse()
{
  return false;
}

void ZRDrawFluidParticleBatch(ZUCameraView*, ZCRenderLight*)
{
}
