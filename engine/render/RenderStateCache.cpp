/*
 * Turns a material's blend mode into device blend and alpha-test states, and walks the render
 * objects to create or release their device data. ZRSetBlendMode compares the requested mode and
 * threshold with the globals kept here and touches the device when either differs. Code that
 * changes these states by another route has to call ZRResetBlendCache first, or the next matching
 * request is skipped.
 */
#include "engine/render/RenderStateCache.h"

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/PlatformRenderObject.h"
#include "engine/render/Shaders.h"
#include "foundation/object/ObjectIterators.h"

ZREFL_DEFINE_CLASS(ZOPlatformRenderObject, ZOPLATFORMRENDEROBJECT_MEMBERS)

int32 gLastBlendMode = kNoBlendMode;
float gLastAlphaThreshold = -1.0f;

namespace
{
// Device blend factors by engine index.
constexpr int32 kBlendZero = 0;
constexpr int32 kBlendOne = 1;
constexpr int32 kBlendSrcAlpha = 4;
constexpr int32 kBlendInvSrcAlpha = 5;
constexpr int32 kBlendDestColor = 8;

// Opaque and masked surfaces add up light by light in multi-pass lighting.
void SetOpaqueBlending(int32 inLightType)
{
  // The first light lays the surface down opaque; in multi-pass lighting the later ones are added,
  // so two lights giving 0.25 and 0.5 sum to 0.75.
  if (inLightType > ELT_AmbientEmissive && !ZRGetShaderEngineSwitches().mUseSinglePassLighting)
  {
    ZRSetAlphaBlendEnable(1);
    ZRSetBlendFactors(kBlendOne, kBlendOne);
  }
  else
  {
    ZRSetAlphaBlendEnable(0);
  }
}

void SetBlending(int32 inSource, int32 inDest)
{
  ZRSetAlphaBlendEnable(1);
  ZRSetBlendFactors(inSource, inDest);
}
}  // namespace

void ZRResetBlendCache()
{
  gLastBlendMode = kNoBlendMode;
  gLastAlphaThreshold = -1.0f;
}

void ZRSetBlendMode(int32 inBlendMode, float inAlphaThreshold, int32 inLightType)
{
  // The light type is not compared: the same pair asked for under another light type sets nothing
  // until the cache is reset.
  if (inBlendMode == gLastBlendMode && inAlphaThreshold == gLastAlphaThreshold)
    return;
  gLastBlendMode = inBlendMode;
  gLastAlphaThreshold = inAlphaThreshold;
  if (inBlendMode < EBM_Opaque || inBlendMode > EBM_Distortion || !gD3DDevice)
    return;
  switch (inBlendMode)
  {
    case EBM_Opaque:
      ZRSetAlphaTest(0);
      SetOpaqueBlending(inLightType);
      break;
    // The cast drops the fraction: a threshold of 0.5 gives 127.5 and so a reference of 127.
    case EBM_Masked:
      // Depth and velocity passes keep the reference they have.
      if (inLightType > ELT_DOFVelocity)
        ZRSetAlphaTest(static_cast<int32>(static_cast<uint8>(inAlphaThreshold * 255.0f)));
      SetOpaqueBlending(inLightType);
      break;
    case EBM_Translucent:
      ZRSetAlphaTest(0);
      if (inLightType == ELT_DepthOnly || inLightType == ELT_AmbientEmissive)
        SetBlending(kBlendSrcAlpha, kBlendInvSrcAlpha);
      else if (inLightType == ELT_DOFVelocity)
        ZRSetAlphaBlendEnable(0);
      else
        SetBlending(kBlendSrcAlpha, gUseLitAlpha ? kBlendInvSrcAlpha : kBlendOne);
      break;
    case EBM_Additive:
      ZRSetAlphaTest(0);
      SetBlending(kBlendOne, kBlendOne);
      break;
    // Source times destination plus nothing: 0.5 drawn over 0.8 leaves 0.4.
    case EBM_Modulate:
      ZRSetAlphaTest(0);
      SetBlending(kBlendDestColor, kBlendZero);
      break;
    case EBM_Distortion:
      ZRSetAlphaTest(0);
      SetBlending(kBlendOne, kBlendOne);
      break;
    default:
      break;
  }
}

void ZRCreateAllPlatformResources()
{
  // Set before the class check, so the renderer counts as ready even when there is no class to
  // walk.
  gIsRendererReady = true;
  if (!ZOPlatformRenderObject::sClass)
    return;
  for (ZUObjectIterator<ZOPlatformRenderObject> it(ZOPlatformRenderObject::sClass, EOF_IsGarbage | EOF_IsTemplate);
       it.IsValid(); it.Next())
    it.GetCurrent()->CreatePlatformResources();
}

void ZRReleaseAllPlatformResources()
{
  if (!ZOPlatformRenderObject::sClass)
    return;
  for (ZUObjectIterator<ZOPlatformRenderObject> it(ZOPlatformRenderObject::sClass, EOF_IsGarbage | EOF_IsTemplate);
       it.IsValid(); it.Next())
    it.GetCurrent()->ReleasePlatformResources();
}
