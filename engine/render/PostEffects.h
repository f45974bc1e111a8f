// The renderer's process-wide post-effect and shadow settings.
#pragma once

#include "foundation/core/ZarnithTypes.h"

// How far shadows reach from the eye (console "SHADOWDIST"); the directional lights' shadow
// cascades end there.
extern float gShadowDistance;

// Depth of field and motion blur: either asks the frame passes for the velocity pre-pass.
extern int32 gDepthOfFieldEnabled;
extern int32 gMotionBlurEnabled;
