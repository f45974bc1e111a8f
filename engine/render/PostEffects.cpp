#include "engine/render/PostEffects.h"

float gShadowDistance = 100.0f;
