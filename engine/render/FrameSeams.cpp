/*
 * Carries out the steps between a frame's passes: resolving multisampling, binding and remembering
 * render targets, copying them into textures and drawing the fluid batch through hooks. The target
 * functions keep a record per index beside the device's own binding, so a pass can read the
 * record, bind its own target and put the old one back. The steps that report do so before they
 * test for a device, so the recorder sees the same order of calls with or without one.
 */
#include "engine/render/FrameSeams.h"

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DTextures.h"
#include "d3d/D3DShaders.h"
#include "engine/render/FixedShaders.h"
#include "engine/render/PostEffects.h"
#include "engine/render/RenderEngineFace.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/Textures.h"
#include "foundation/object/ObjectIterators.h"

void (*gFrameSeamRecorder)(const ZCFrameSeamCall& inCall) = nullptr;

namespace
{
constexpr int32 kSeamRenderTargets = 4;

// The engine object's record of render target inIndex (grown as needed); null without an engine
// object or for an index outside the device's few targets.
ZCRenderTarget* TargetRecord(int32 inIndex)
{
  ZUArray<ZCRenderTarget>* records = ZFGetRenderTargetRecords();
  if (!records || inIndex < 0 || inIndex >= kSeamRenderTargets)
    return nullptr;
  // Grows the list just far enough: with one record and inIndex 3, three zeroed ones are added at
  // position 1. Growth may move the array, so callers use the returned pointer at once.
  if (inIndex >= records->GetLength())
    records->InsertZeroed(records->GetLength(), inIndex + 1 - records->GetLength());
  return &(*records)[inIndex];
}

void Report(const char* inName, const ZOObject* inTexture = nullptr)
{
  if (gFrameSeamRecorder)
    gFrameSeamRecorder(ZCFrameSeamCall{inName, {0, 0}, 0, inTexture});
}
// The overloads differ in how many numbers they record; mArgCount tells a reader which entries of
// mArgs mean something.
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

// The engine texture a pass target stands for (null: the back buffer, or a target not made).
ZOTexture* PassTargetTexture(int32 inPassTarget)
{
  // The velocity target is whichever of the velocity textures is current, and it needs no engine
  // texture table, so it is answered first.
  if (inPassTarget == 5)
    return gPixelVelocityTextures[gCurrentPixelVelocityTexture];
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
      return nullptr;
  }
}
}  // namespace

void ZRResolveMSAA()
{
  Report("ResolveMSAA");
  const ZCEngineTextures* textures = ZFGetEngineTextures();
  ZOTexture* scene = textures ? textures->mSceneTexture : nullptr;
  if (!gD3DDevice || !gMSAARenderTarget || !scene || !scene->mPlatformTextureData)
    return;
  // Direct3D 9 refuses a StretchRect between depth surfaces inside a scene, so the scene is closed
  // for the copies and opened again afterwards.
  ZREndScene();
  IDirect3DSurface9* sceneSurface = nullptr;
  auto* sceneTexture = static_cast<IDirect3DTexture9*>(scene->mPlatformTextureData->GetDeviceTexture());
  if (sceneTexture && SUCCEEDED(sceneTexture->GetSurfaceLevel(0, &sceneSurface)))
  {
    gD3DDevice->StretchRect(gMSAARenderTarget, nullptr, sceneSurface, nullptr, D3DTEXF_NONE);
    // GetSurfaceLevel added a reference that must be given back here.
    sceneSurface->Release();
  }
  if (gMSAADepthBuffer && gBackBufferDepthSurface)
    gD3DDevice->StretchRect(gMSAADepthBuffer, nullptr, gBackBufferDepthSurface, nullptr, D3DTEXF_NONE);
  ZRBeginScene();
}

void ZRSetEngineRenderTarget(int32 inIndex, int32 inPassTarget)
{
  Report("SetEngineRenderTarget", inIndex, inPassTarget);
  // 4 and unknown numbers name no target: nothing is bound.
  const bool known = inPassTarget >= 0 && inPassTarget <= 6 && inPassTarget != 4;
  if (!known || inIndex < 0 || inIndex >= kSeamRenderTargets)
    return;
  ZOTexture* texture = inPassTarget == 0 ? nullptr : PassTargetTexture(inPassTarget);
  // The record is written before the device is tested, so ZRGetRenderTarget answers the same
  // without a device. A target not made is recorded with a null texture.
  if (ZCRenderTarget* record = TargetRecord(inIndex))
    *record = ZCRenderTarget{texture, 0};
  // Target 0 is the back buffer at index 0 and none elsewhere; a target not made binds nothing.
  if (!gD3DDevice || (inPassTarget != 0 && !texture) || (inIndex == 0 && !texture && !gBackBuffer))
    return;
  ZRSetRenderTarget(inIndex, texture, 0);
}

// Returns a copy, so a saved record survives later binds. An index never bound, or out of range,
// gives a null texture, which at index 0 stands for the back buffer.
ZCRenderTarget ZRGetRenderTarget(int32 inIndex)
{
  const ZCRenderTarget* record = TargetRecord(inIndex);
  return record ? *record : ZCRenderTarget{nullptr, 0};
}

void ZRSetRenderTarget(int32 inIndex, const ZCRenderTarget& inTarget)
{
  Report("SetRenderTarget", inIndex, inTarget.mFaceIndex, inTarget.mTexture);
  if (ZCRenderTarget* record = TargetRecord(inIndex))
    *record = inTarget;
  // Index 0 without a texture is the back buffer, which a device made without one lacks.
  if (gD3DDevice && inIndex >= 0 && (inTarget.mTexture || inIndex != 0 || gBackBuffer))
    ZRSetRenderTarget(inIndex, inTarget.mTexture, inTarget.mFaceIndex);
}

void ZRCopyFromRenderTarget(ZOObject* inTexture, int32 inIndex)
{
  Report("CopyFromRenderTarget", inIndex, inTexture);
  // An object that is not a texture, or has no platform data, is reported but not copied to.
  ZOTexture* texture = DynamicCast<ZOTexture>(inTexture);
  if (texture && texture->mPlatformTextureData && gD3DDevice)
    texture->mPlatformTextureData->CopyFromRenderTarget(inIndex, 0);
}

void ZRSetDistortionCompositeShaders()
{
  Report("SetDistortionCompositeShaders");
  if (!gD3DDevice)
    return;
  ZRBindFullScreenShaders();
  // Set last, so that it holds whatever pixel shader the full-screen bind may leave.
  ZRSetPixelShader(gDistortionPixelShader);
}

ZCFluidParticleBatchHooks gFluidParticleBatchHooks = {};

bool ZRIsFluidParticleBatchInUse()
{
  // Both hooks must be set, so a true answer means that ZRDrawFluidParticleBatch has something to
  // call.
  return gFluidParticleBatchHooks.mIsInUse && gFluidParticleBatchHooks.mDraw && gFluidParticleBatchHooks.mIsInUse();
}

void ZRDrawFluidParticleBatch(ZUCameraView* inView, ZCRenderLight* inLight)
{
  if (gFluidParticleBatchHooks.mDraw)
    gFluidParticleBatchHooks.mDraw(inLight, inView);
}
