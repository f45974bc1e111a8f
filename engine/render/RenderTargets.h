// The engine's render-target textures: the scene and its copies, the distortion targets, the
// shadow map, the pick targets and the smaller post-effect targets; how big they are, in which
// format (from [Display]), how they follow the window, and how the passes bind them by number.
#pragma once

#include "foundation/core/ZarnithTypes.h"

class ZOTexture;

// Makes the scene, distortion, shadow-map and pick targets of the engine object for a window of
// inWidth x inHeight; reads the shadow-map size and the float-target keys of [Display] and
// corrects them when the device cannot render to the requested format.
void ZRCreateRenderTargets(int32 inWidth, int32 inHeight);
// New sizes for the window-sized targets and the velocity targets; the bloom chain keeps its
// start-up size. Device textures take the sizes at the device reset that follows.
void ZRResizeRenderTargets(float inWidth, float inHeight);
// The main window took a new size: once the renderer is ready, the window-sized targets follow
// the view (inViewWidth x inViewHeight) and a device that can draw is reset at inWidth x
// inHeight (a lost one is reset later, by the frame's device check). True when the renderer is
// ready, so the caller draws the window once; false (nothing done) before that.
bool ZRFollowMainWindowSize(float inViewWidth, float inViewHeight, int32 inWidth, int32 inHeight);
// A main-window size brought into what the device's back buffer can be (a resize event's size is
// outside data; a reset the device refuses would end the program).
void ZRClampMainWindowSize(int32& ioWidth, int32& ioHeight);
// The bright-pass, bloom and pixel-velocity targets for a view of inWidth x inHeight (kept alive
// as roots), then the bloom tables.
void ZRCreatePostProcessTextures(int32 inWidth, int32 inHeight);

extern ZOTexture* gBrightPassFilterTexture;
extern ZOTexture* gBloomTextures[2];
extern ZOTexture* gPixelVelocityTextures[3];
// The velocity texture the velocity pass draws into (pass target 5); the other two are motion
// blur's history and accumulation.
extern int32 gCurrentPixelVelocityTexture;
