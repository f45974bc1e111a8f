// The renderer's process-wide post-effect and shadow settings.
#pragma once

#include "foundation/core/ZarnithTypes.h"

// How far shadows reach from the eye (console "SHADOWDIST"); the directional lights' shadow
// cascades end there.
extern float gShadowDistance;
