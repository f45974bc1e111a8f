// The renderer's post effects (motion blur, depth of field, bloom, the plain copy to the back
// buffer), their switches and parameters, the per-frame shader constants and the screen-space
// quads every full-screen pass draws.
//
// Screen-space quads are two-triangle strips of four pre-transformed 28-byte vertices
// (x, y, z = 0.5, 1 / w = 1, opaque white, u, v), offset by -0.5 pixel so texel centres meet
// pixel centres. They are drawn with the user-interface vertex shader and its declaration.
#pragma once

#include "foundation/core/ZarnithTypes.h"
#include "foundation/math/ZarnithMath.h"

class ZOTexture;

// How far shadows reach from the eye (console "SHADOWDIST"); the directional lights' shadow
// cascades end there. Shadows fade out over the last gShadowFade of it.
extern float gShadowDistance;
extern float gShadowFade;

// Bloom instead of the plain copy; the bright pass keeps what lies above the threshold; the
// composite weighs the scene and the blurred bright pass.
extern int32 gBloomEnabled;
extern float gBloomThreshold;
extern float gBloomSceneWeight;
extern float gBloomWeight;

// Depth of field and motion blur: either asks the frame passes for the velocity pre-pass.
extern int32 gDepthOfFieldEnabled;
extern int32 gMotionBlurEnabled;
// Motion blur's constant (how much of the history stays) and sample count (as a float).
extern ZCVector2 gMotionBlurParams;
// Milliseconds slept before each blurred frame, to see the blur at low frame rates.
extern int32 gMotionBlurSleepMs;

struct ZCDepthOfFieldParams
{
  float mCircleOfConfusion;
  float mFocusDistance;
  // 2 / range: the shaders want the reciprocal.
  float mTwoOverRange;
};
extern ZCDepthOfFieldParams gDepthOfFieldParams;

// Shows the current velocity and depth texture in place of the frame (console "SHOWDEPTH").
extern int32 gShowDepth;

// Motion blur's two velocity textures besides the current one (indices into
// gPixelVelocityTextures); they trade roles every blurred frame.
extern int32 gHistoryPixelVelocityTexture;
extern int32 gAccumulationPixelVelocityTexture;

// The bloom tables, in register order: the bright pass's 3 x 3 offsets (x, y, 0, 0), and per
// direction fifteen offsets packed two per register and fifteen weights (w, w, w, 1).
struct ZCBloomConstants
{
  float mBrightPassOffsets[9][4];
  float mHorizontalOffsets[8][4];
  float mHorizontalWeights[15][4];
  float mVerticalOffsets[8][4];
  float mVerticalWeights[15][4];
};
extern ZCBloomConstants gBloomConstants;

// The twelve-tap Poisson disc of depth of field, in register order.
extern const ZCVector2 kDepthOfFieldPoissonDisc[12];

// The bloom blur tables for the bright-pass target's size: a Gaussian of inSigma, the taps off
// the centre scaled by inMultiplier. Built once, after the bloom targets exist; without them
// the tables stay as they are.
void ZRBuildBloomConstants(float inSigma, float inMultiplier);

// Once per frame before any camera view: vertex c6 from the scene texture's size, pixel c0,
// c1, c2 (the shader time) and c6 (shadow fade).
void ZRSetFrameConstants();

// The chain from the scene texture to the back buffer (see PostEffects.cpp); inClearFirst
// clears the back buffer to black before the final copy fits the image in.
void ZRApplyPostEffects(int32 inClearFirst);

// Each pass draws into its output and returns it.
ZOTexture* ZRApplyMotionBlur(ZOTexture* inScene, ZOTexture* inOutput);
// A null output draws into the back buffer.
ZOTexture* ZRApplyDepthOfField(ZOTexture* inImage, ZOTexture* inOutput);
void ZRApplyBloom(ZOTexture* inScene, ZOTexture* inTarget);

// Copies a texture with the user-interface shaders into inTarget, or into the back buffer when
// it is null (there, with inClearFirst, black first and the image fitted in).
void ZRCopyToTarget(ZOTexture* inTexture, ZOTexture* inTarget, int32 inClearFirst);
// Copies the region (inLeftU, inTopV)-(inRightU, inBottomV) of inTexture over the whole of
// inTarget (null: the back buffer).
void ZRDrawTextureRegion(ZOTexture* inTexture, ZOTexture* inTarget, float inLeftU, float inTopV, float inRightU,
                         float inBottomV);

// One quad over render target 0 with texture coordinates 0 to 1: depth off meanwhile, stage 0
// point-filtered.
void ZRDrawFullScreenQuad();
// The full-screen pair: the user-interface texture vertex shader and its declaration, no
// culling and a white batch colour; the pass binds its own pixel shader.
void ZRBindFullScreenShaders();
// One quad over the rectangle, texture coordinates 0 to 1; no state changes.
void ZRDrawRectQuad(const ZCRect& inRect);
// A quad of a texture's aspect fitted into render target 0 (stage 0 filtered linearly, depth
// off meanwhile): with s = inB / inA, a target narrower than the texture gets the full width and
// s times its height, centred vertically; otherwise the full height and s times its width,
// centred horizontally.
void ZRDrawFittedQuad(int32 inTextureWidth, int32 inTextureHeight, float inA, float inB);

// Motion blur's switch and parameters; both log the new state.
void ZRToggleMotionBlur();
void ZRSetMotionBlur(float inConstant, int32 inSamples, int32 inSleepMs);
