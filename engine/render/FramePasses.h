// The frame passes' shared pieces: the shader constants of a view, a render-light record, a
// draw's world and donk; the drawing of a donk list; the pick list and the shadow-map depth
// bias; and what the passes ask of the floors above the renderer.
//
// Constant registers (float4; a matrix takes four consecutive rows):
//   vertex 1-4 view-projection, 5 eye (w 1), 7 and 8 the first two columns of the inverse
//   view-projection normalised, 9 the record's position, 10-13 the light view's
//   view-projection, 14-17 world-view-projection, 18-21 object-to-world, 26-29 world-to-object
//   rotation, 30-33 the donk's previous object-to-view, 34-37 the donk's light-space projection;
//   pixel 3 the record's spot parameters, 4 its colour, 5 the selection colour (editor) and the
//   focus distance in w, 63 the ambient colour in single-pass lighting.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"

class ZOObject;
class ZOLightDonk;
class ZOVisibleDonk;
class ZUCameraView;
struct ZCRenderLight;

// The shadow map's depth bias and slope-scaled bias (console "DEPTHBIAS", "DEPTHSLOPESCALE").
extern float gShadowDepthBias;
extern float gShadowDepthSlopeScale;
// The donks of the last pick pass; a donk's index is its pick identifier, 0 is null.
extern ZUArray<ZOVisibleDonk*> gPickDonks;
constexpr int32 kPickDonksCapacity = 4096;

// Pass kinds handed to a donk's Draw; light passes add kPassLit.
constexpr uint32 kPassOpaque = 0x1;
constexpr uint32 kPassTranslucent = 0x2;
constexpr uint32 kPassDistortion = 0x4;
constexpr uint32 kPassLit = 0x400;

// What the passes read of the world (set by the universe at start-up); a null entry answers
// nothing.
struct ZCFrameWorldHooks
{
  // The ambient colour bytes and brightness of the sector the views light with; false when no
  // sector is loaded.
  bool (*mGetSectorAmbient)(ZCByteColor& outColor, float& outBrightness);
  // The world's lights (null: none).
  const ZUArray<ZOLightDonk*>* (*mGetLights)();
  // Where the main entity of the brain's avatar stands; false when a link is missing.
  bool (*mGetFocusLocation)(ZOObject* inBrain, ZCVector3& outLocation);
  // The brain sets or clears mInvisiblePerBrain of each donk of the list.
  void (*mSetInvisiblePerBrain)(ZOObject* inBrain, const ZUArray<ZOVisibleDonk*>& inDonks);
};
extern ZCFrameWorldHooks gFrameWorldHooks;

// What the passes ask of the engine object (set by it at start-up; tests swap them).
struct ZCFrameEngineHooks
{
  // The editor's per-view hooks: before the view's set-up, after it, and its overlay.
  void (*mEditorBeginView)(ZUCameraView* inView);
  void (*mEditorSetUpView)(ZUCameraView* inView);
  void (*mEditorDrawOverlay)(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickPass);
  // The engine object's viewport.
  void (*mSetViewportRect)(const ZCRect& inRect);
  // The first selection colour; false when there is none.
  bool (*mGetSelectionColor)(ZCFloatColor& outColor);
};
extern ZCFrameEngineHooks gFrameEngineHooks;

void ZRSetViewConstants(ZUCameraView* inView);
// Binds the record's registers and, with shadows on, the shadow map on stage 0.
void ZRBindRenderLight(ZCRenderLight* inLight);
void ZRSetWorldConstants(int32 inWorldSpace, ZUCameraView* inView, const ZCMatrix& inObjectToWorld,
                         const ZCMatrix& inWorldToObjectRotation);
void ZRSetDonkConstants(ZUCameraView* inView, ZCRenderLight* inLight, ZOVisibleDonk* inDonk);
// Draws the donks of the list the record lets through, each with its constants set; with the
// pick flag each drawn donk joins gPickDonks and draws its identifier.
void ZRDrawDonkList(const ZUArray<ZOVisibleDonk*>& inDonks, ZUCameraView* inView, ZCRenderLight* inLight,
                    int32 inPickPass, uint32 inPassKind);
// The render view's postponed distortion set, drawn with its first camera view.
void ZRRenderPostponedDistortion(ZUCameraView& inView, const ZUArray<ZOObject*>& inDonks);
