// Steps of a render view's frame beside the post effects (PostEffects.h): the multisample
// resolve, the engine's render targets and textures and the pick read-back. Every seam reports its call to
// gFrameSeamRecorder when one is set, so that tests see the seams in one order with the
// device's own calls; the back end's texture and depth-buffer bindings report there too.
#pragma once

#include "engine/render/EngineTextures.h"
#include "engine/render/PostEffects.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/math/ZarnithMath.h"

class ZOObject;
class ZUCameraView;
struct ZCRenderLight;

// One seam call: its name, up to two numbers and the texture it names (or null).
struct ZCFrameSeamCall
{
  const char* mName;
  int32 mArgs[2];
  int32 mArgCount;
  const ZOObject* mTexture;
};
extern void (*gFrameSeamRecorder)(const ZCFrameSeamCall& inCall);

// Resolves the multisample targets into the scene texture and the back buffer's depth.
void ZRResolveMSAA();

// Binds pass target inPassTarget (0 back buffer, 1 scene, 2 pick, 3 shadow map, 5 velocity,
// 6 distortion offset) as render target inIndex.
void ZRSetEngineRenderTarget(int32 inIndex, int32 inPassTarget);
// The record last bound at render target inIndex (passes restore it with ZRSetRenderTarget).
ZCRenderTarget ZRGetRenderTarget(int32 inIndex);
void ZRSetRenderTarget(int32 inIndex, const ZCRenderTarget& inTarget);
// Copies render target inIndex into the texture's top level (ZRSetTexture and the pick read-back
// are the back end's: d3d/D3DRenderFunctions.h).
void ZRCopyFromRenderTarget(ZOObject* inTexture, int32 inIndex);
// The full-screen vertex shader, its declaration and the distortion composite pixel shader.
void ZRSetDistortionCompositeShaders();
// The physics fluid particle batch: in use only once fluids draw. The particles own it; start-up
// sets the hooks (the render floor does not reach the particles).
struct ZCFluidParticleBatchHooks
{
  bool (*mIsInUse)();
  void (*mDraw)(ZCRenderLight* inLight, ZUCameraView* inView);
};
extern ZCFluidParticleBatchHooks gFluidParticleBatchHooks;
bool ZRIsFluidParticleBatchInUse();
void ZRDrawFluidParticleBatch(ZUCameraView* inView, ZCRenderLight* inLight);
