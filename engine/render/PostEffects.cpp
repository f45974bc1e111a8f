#include "engine/render/PostEffects.h"

#include <cmath>
#include <initializer_list>

#include "d3d/D3DRenderFunctions.h"

float gShadowDistance = 100.0f;
int32 gDepthOfFieldEnabled = 0;
int32 gMotionBlurEnabled = 0;

// The bloom pass reads its tables once it draws; until then nothing needs them.
void ZRBuildBloomConstants(float, float)
{
}

namespace
{
// The user-interface layout: a pre-transformed position, a colour and a texture coordinate.
struct ZCFittedQuadVertex
{
  float mX, mY, mZ, mW;
  uint32 mColor;
  float mU, mV;
};
}  // namespace

void ZRDrawFittedQuad(int32 inTextureWidth, int32 inTextureHeight, float inA, float inB)
{
  int32 depthTest = 0;
  int32 depthWrite = 0;
  int32 compare = 0;
  ZRGetDepthState(depthTest, depthWrite, compare);
  ZRSetDepthState(0, 0, compare);
  for (int32 kind : {4, 5})
    ZRSetSamplerState(0, kind, 2);
  const ZCIntVector2 size = ZRGetRenderTargetSize(0);
  const float width = static_cast<float>(size.mX);
  const float height = static_cast<float>(size.mY);
  const float targetAspect = height > 0.0f ? width / height : 0.0f;
  const float textureAspect =
      inTextureHeight > 0 ? static_cast<float>(inTextureWidth) / static_cast<float>(inTextureHeight) : 0.0f;
  const float scale = inA != 0.0f ? inB / inA : 1.0f;
  float left = 0.0f;
  float top = 0.0f;
  float quadWidth = width;
  float quadHeight = height;
  if (targetAspect < textureAspect)
  {
    quadHeight = scale * height;
    top = std::round((height - quadHeight) * 0.5f);
  }
  else
  {
    quadWidth = scale * width;
    left = std::round((width - quadWidth) * 0.5f);
  }
  // Pixel centres sit half a pixel in.
  const float x0 = left - 0.5f;
  const float y0 = top - 0.5f;
  const float x1 = x0 + quadWidth;
  const float y1 = y0 + quadHeight;
  const ZCFittedQuadVertex quad[4] = {{x0, y0, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
                                      {x1, y0, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
                                      {x0, y1, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
                                      {x1, y1, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f}};
  ZRDrawPrimitiveUP(4, 2, quad, static_cast<int32>(sizeof(ZCFittedQuadVertex)));
  ZRSetDepthState(depthTest, depthWrite, compare);
}
