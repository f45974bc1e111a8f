// The one entry point for blending: a material blend mode, an alpha-test threshold and the kind
// of light pass become device blend, alpha-blend and alpha-test states, skipped when the pair
// (mode, threshold) is the one last set. Also the walk that gives every render object its
// device data.
#pragma once

#include "foundation/core/ZarnithTypes.h"

enum EBlendMode : int32
{
  EBM_Opaque = 0,
  EBM_Masked = 1,
  EBM_Translucent = 2,
  EBM_Additive = 3,
  EBM_Modulate = 4,
  EBM_Distortion = 5,
  // The enumeration's reserved last entry: never a material's mode.
  EBM_Max = 0x7FFFFFFF,
};

// The cached pair; after a reset the mode is kNoBlendMode and the threshold -1.
constexpr int32 kNoBlendMode = 2147483647;
extern int32 gLastBlendMode;
extern float gLastAlphaThreshold;

// Forgets the cached pair (device states can change behind the cache).
void ZRResetBlendCache();
// Sets the states of the mode for that light type unless (mode, threshold) is the cached pair;
// a mode above EBM_Distortion is stored and sets nothing.
void ZRSetBlendMode(int32 inBlendMode, float inAlphaThreshold, int32 inLightType);

// Sets gIsRendererReady and calls CreatePlatformResources on every live, non-template
// ZOPlatformRenderObject.
void ZRCreateAllPlatformResources();
// ReleasePlatformResources on every live, non-template ZOPlatformRenderObject.
void ZRReleaseAllPlatformResources();
