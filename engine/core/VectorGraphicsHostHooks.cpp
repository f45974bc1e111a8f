// The vector-graphics host's hooks into the engine object and the device
// (engine/ui/VectorGraphicsHost.h): the defaults the host runs with. Without an engine object
// post-processing reads 0 and is not stored, and strokes draw without a texture.
#include "d3d/D3D.h"
#include "engine/audio/AudioDriver.h"
#include "engine/core/Zarnith.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/RenderTargets.h"
#include "engine/ui/VectorGraphicsHost.h"

namespace
{
int32 VGGetPostProcessing()
{
  return gZarnith ? gZarnith->mUsePostProcessing : 0;
}

void VGSetPostProcessing(int32 inValue)
{
  if (gZarnith)
    gZarnith->mUsePostProcessing = inValue;
}

void VGApplyMSAALevel()
{
  ZRResizeRenderTargets(float(gScreenWidth), float(gScreenHeight));
  if (gD3DDevice)
    ZRResetDevice(gScreenWidth, gScreenHeight, true);
}

ZOTexture* VGGetWhiteTexture()
{
  return gZarnith ? gZarnith->mWhiteTexture : nullptr;
}

void VGPlaySound(ZOObject* inSound)
{
  if (gAudioDriver)
    gAudioDriver->PlaySound(inSound, 1.0f, 1.0f, 1);
}
}  // namespace

const ZCVGHostHooks kDefaultVGHostHooks = {VGGetPostProcessing, VGSetPostProcessing, VGApplyMSAALevel, VGGetWhiteTexture,
                                           VGPlaySound};
ZCVGHostHooks gVGHostHooks = kDefaultVGHostHooks;
