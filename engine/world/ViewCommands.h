// The universe's console words that switch the main window's camera views and the renderer's
// debug drawing, and the editor's questions about them (ZOUniverse::QueryViewSetting). Each
// takes the rest of the command line after its word.
#pragma once

#include "foundation/core/ZarnithTypes.h"

// CAMERAPRESET, CP: preset [view index].
void ZFCameraPresetCommand(const ZChar* inRest);
// LIGHTINGTYPE, LT: mode [view index].
void ZFLightingTypeCommand(const ZChar* inRest);
// SHOW: flag [view index].
void ZFShowCommand(const ZChar* inRest);
// FRUSTUM: the first view stops or starts keeping its frustum up to date.
void ZFToggleFrustumUpdate();
// FRUSTUMCULLING: every view of every window.
void ZFToggleFrustumCulling();
// NEARPLANE, NEARCLIP / FARPLANE, FARCLIP: distance, on the first view when given.
void ZFSetFirstViewNearPlane(const ZChar* inRest);
// SHADOWDIST: the next word of inRest, when there is one, becomes the shadow distance.
void ZFSetShadowDistance(const ZChar* inRest);
// DEPTHBIAS and DEPTHSLOPESCALE: the next shadow map's depth bias and slope-scaled bias, when a
// value is given.
void ZFSetShadowDepthBias(const ZChar* inRest);
void ZFSetShadowDepthSlopeScale(const ZChar* inRest);
void ZFSetFirstViewFarPlane(const ZChar* inRest);
// SHOWDEPTH: the velocity and depth texture in place of the frame, or back.
void ZFToggleShowDepth();
// DOF [distance [range [CoC]]]: without a distance a toggle; with one, depth of field on with
// that focus distance, the range (stored as 2 / range; a range of 0 or less, or one whose
// inverse is not a positive finite number, leaves the stored value) and the circle of confusion when given. Logs the result.
void ZFDepthOfFieldCommand(const ZChar* inRest);
// BLOOM [threshold]: without a threshold a toggle; with one, bloom on with that threshold.
void ZFBloomCommand(const ZChar* inRest);
// MOTIONBLUR [constant sleepTime samples]: without a constant a toggle; with one, the three set
// and motion blur on.
void ZFMotionBlurCommand(const ZChar* inRest);
