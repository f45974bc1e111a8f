// The renderer's process-wide post-effect and shadow settings.
#pragma once

#include "foundation/core/ZarnithTypes.h"

// How far shadows reach from the eye (console "SHADOWDIST"); the directional lights' shadow
// cascades end there.
extern float gShadowDistance;

// Depth of field and motion blur: either asks the frame passes for the velocity pre-pass.
extern int32 gDepthOfFieldEnabled;
extern int32 gMotionBlurEnabled;

// The bloom blur tables for the bright-pass target's size: a Gaussian of inSigma, the taps off
// the centre scaled by inMultiplier. Built once, after the bloom targets exist.
void ZRBuildBloomConstants(float inSigma, float inMultiplier);

// A quad of a texture's aspect fitted into render target 0 (stage 0 filtered linearly, depth
// off meanwhile): inA is the texture's aspect, inB the target's; the leftover is split evenly
// above and below (or left and right). Needs the user-interface shaders bound.
void ZRDrawFittedQuad(int32 inTextureWidth, int32 inTextureHeight, float inA, float inB);
