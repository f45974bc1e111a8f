// The render device as start-up, the main loop and shutdown see it. Until the device exists
// (there is no window to draw into yet) every call here is the no-device form: nothing is
// drawn, the device is never usable, and shutdown has nothing to release.
#pragma once

#include "foundation/core/ZarnithTypes.h"

class ZOObject;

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
