// The render device as start-up, the main loop and shutdown see it. Until the device exists
// (there is no window to draw into yet) every call here is the no-device form: nothing is
// drawn, the device is never usable, and shutdown has nothing to release.
#pragma once

#include "foundation/core/ZarnithTypes.h"

class ZOObject;
struct ZCRect;

// Set once the device exists and again after each reset.
extern bool gIsRendererReady;

// 1 when the device can draw this frame; 0 while it is lost or when there is none.
int32 ZRIsDeviceUsable();
// Releases the device and its surfaces (engine shutdown); nothing without a device.
void ZRShutdownDevice();

// Compiles the few shaders the start-up pictures need.
void ZRInitStartupScreenShaders();
// A texture read from an image file, or null (always null without a device).
ZOObject* ZRCreateTextureFromFile(const ZChar* inPath);
// Draws inTextures[inFirstIndex + i] for inCount x inSecondsPerImage seconds, one frame every
// 100 ms, i being the elapsed time over inSecondsPerImage (clamped to the last picture).
// Without a device nothing can be shown, so it returns at once.
void ZRShowStartupScreens(ZOObject* const* inTextures, int32 inFirstIndex, int32 inCount,
                          float inSecondsPerImage);

// Generates and stores every shader (the "buildshaders" run).
void ZRBuildShaders();
// Empties the frame's debug-draw batch (once per frame).
void ZRResetDebugDraw();

// Total local video memory of the display adapter in bytes; 0 when it cannot be found out.
uint64 ZRQueryVideoMemory();

// Device capabilities the engine object's settings depend on. Without a device there are no
// render targets and no depth textures.
struct ZCDeviceCaps
{
  int32 mRenderTargetCount;
  int32 mSupportsDepthTextures;
};
ZCDeviceCaps ZRQueryDeviceCaps();
// Starts saving every frame as a numbered picture, counting from 0 ("dumpmovie").
void ZRStartFrameCapture();
// Reads the shadow-map and scene render-target settings from [Display].
void ZRConfigureShadowMaps();
// Prepares every derived material for drawing.
void ZRPrepareDerivedMaterials();
// Makes the post-processing textures for a render view of that size.
void ZRCreatePostProcessTextures(int32 inWidth, int32 inHeight);
// Sets the sort key of a material (the donk-picking material's is the largest signed value).
void ZRSetMaterialSortKey(ZOObject* inMaterial, int32 inSortKey);
// Shaders held by a stored shader table; 0 without a device.
int32 ZRGetShaderTableShaderCount(ZOObject* inShaderTable);
// Makes the device shaders of a stored table from its byte code.
void ZRCreateShadersFromTable(ZOObject* inShaderTable);
// Regenerates the default material's shaders into a new, empty table.
void ZRRegenerateDefaultMaterialShaders(ZOObject* inDefaultMaterial);
// Forgets the shaders and constants last set on the device.
void ZRResetShaderState();
// Loads the fonts of the [Fonts] section.
void ZRLoadFonts();
// Pixel size of render target 0; 0 x 0 without a device.
void ZRGetRenderTarget0Size(int32& outWidth, int32& outHeight);
// Sets the device viewport to inPixels and the 2D projection to the same rectangle given as
// fractions of render target 0; nothing without a device.
void ZRSetViewportAnd2DProjection(const ZCRect& inPixels, const ZCRect& inFractions);
