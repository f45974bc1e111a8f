#include "engine/render/FrameSeams.h"

void ZRSetFrameConstants()
{
}

void ZRApplyPostEffects(int32)
{
}

void ZRSetDepthStencilTexture(ZOObject*, int32)
{
}

void ZRSetDepthStencilEnabled(int32)
{
}

void ZRResolveMSAA()
{
}
