#include "engine/render/PostEffects.h"

float gShadowDistance = 100.0f;
int32 gDepthOfFieldEnabled = 0;
int32 gMotionBlurEnabled = 0;
