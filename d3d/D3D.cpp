// The no-device forms of the device calls (see D3D.h).
#include "d3d/D3D.h"

#include "compat/CompatSystem.h"

bool gIsRendererReady = false;

int32 ZRIsDeviceUsable()
{
  return 0;
}

void ZRShutdownDevice()
{
}

void ZRInitStartupScreenShaders()
{
}

ZOObject* ZRCreateTextureFromFile(const ZChar*)
{
  return nullptr;
}

// Without a device the pictures cannot be shown; the class binding the caller waits for goes
// on regardless, so the start-up is not held up for them.
void ZRShowStartupScreens(ZOObject* const*, int32, int32, float)
{
}

void ZRBuildShaders()
{
}

void ZRResetDebugDraw()
{
}

uint64 ZRQueryVideoMemory()
{
  // The adapter's own query (DirectDraw on Windows) has no counterpart here.
  return static_cast<uint64>(ZCompatQueryVideoMemory());
}

ZCDeviceCaps ZRQueryDeviceCaps()
{
  return ZCDeviceCaps{0, 0};
}

void ZRStartFrameCapture()
{
}

void ZRConfigureShadowMaps()
{
}

void ZRPrepareDerivedMaterials()
{
}

void ZRCreatePostProcessTextures(int32, int32)
{
}

void ZRSetMaterialSortKey(ZOObject*, int32)
{
}

int32 ZRGetShaderTableShaderCount(ZOObject*)
{
  return 0;
}

void ZRCreateShadersFromTable(ZOObject*)
{
}

void ZRRegenerateDefaultMaterialShaders(ZOObject*)
{
}

void ZRResetShaderState()
{
}

void ZRLoadFonts()
{
}

void ZRGetRenderTarget0Size(int32& outWidth, int32& outHeight)
{
  outWidth = 0;
  outHeight = 0;
}

void ZRSetViewportAnd2DProjection(const ZCRect&, const ZCRect&)
{
}
