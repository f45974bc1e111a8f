// Steps of a render view's frame whose owners come later: the per-frame shader constants and the
// post effects, the scene's depth-stencil binding and the multisample resolve. Each does nothing
// until its owner replaces it; until then render target 0 is the back buffer.
#pragma once

#include "foundation/core/ZarnithTypes.h"

class ZOObject;

void ZRSetFrameConstants();
void ZRApplyPostEffects(int32 inClearFirst);
// inTexture null: the back buffer's own depth surface.
void ZRSetDepthStencilTexture(ZOObject* inTexture, int32 inEnable);
void ZRSetDepthStencilEnabled(int32 inEnable);
// Resolves the multisample targets into the scene texture and the back buffer's depth.
void ZRResolveMSAA();
