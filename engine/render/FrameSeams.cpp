#include "engine/render/FrameSeams.h"

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "engine/render/RenderEngineFace.h"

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
ZOObject* PassTargetTexture(int32 inIndex, int32 inPassTarget)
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

void ZRSetDepthStencilTexture(ZOObject* inTexture, int32 inEnable)
{
  Report("SetDepthStencilTexture", inEnable, inTexture);
}

void ZRSetDepthStencilEnabled(int32)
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

void ZRSetTexture(uint32 inStage, ZOObject* inTexture)
{
  Report("SetTexture", static_cast<int32>(inStage), inTexture);
}

void ZRCopyFromRenderTarget(ZOObject* inTexture, int32 inIndex)
{
  Report("CopyFromRenderTarget", inIndex, inTexture);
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

int32 ZRReadDonkIDAtPoint(const ZCVector2& inPoint)
{
  if (!gD3DDevice)
    return 0;
  IDirect3DSurface9* target = nullptr;
  if (FAILED(gD3DDevice->GetRenderTarget(0, &target)) || !target)
    return 0;
  int32 id = 0;
  D3DSURFACE_DESC desc = {};
  IDirect3DTexture9* readBack = nullptr;
  IDirect3DSurface9* level = nullptr;
  // The target itself cannot be locked: it is copied into system memory first.
  if (SUCCEEDED(target->GetDesc(&desc)) &&
      SUCCEEDED(gD3DDevice->CreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM, &readBack,
                                          nullptr)) &&
      SUCCEEDED(readBack->GetSurfaceLevel(0, &level)) && SUCCEEDED(gD3DDevice->GetRenderTargetData(target, level)))
  {
    D3DLOCKED_RECT locked = {};
    if (SUCCEEDED(level->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
      // Engine pixel formats 0 (A8R8G8B8) and 3 (X8R8G8B8) hold identifiers; others read as 0.
      const int32 format = desc.Format == D3DFMT_A8R8G8B8 ? 0 : (desc.Format == D3DFMT_X8R8G8B8 ? 3 : -1);
      id = ZRReadDonkIDFromPixels(static_cast<const uint8*>(locked.pBits), locked.Pitch,
                                  static_cast<int32>(desc.Width), static_cast<int32>(desc.Height), format, inPoint);
      level->UnlockRect();
    }
  }
  if (level)
    level->Release();
  if (readBack)
    readBack->Release();
  target->Release();
  return id;
}
