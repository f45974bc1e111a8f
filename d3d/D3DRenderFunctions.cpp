// Draw functions, render states, the sampler-stage cache and picking (see D3DRenderFunctions.h).
#include "d3d/D3DRenderFunctions.h"

#include <cstring>

#include "d3d/D3D.h"
#include "d3d/D3DShaders.h"
#include "d3d/D3DTextures.h"
#include "engine/render/FrameSeams.h"
#include "engine/render/Textures.h"
#include "engine/core/Zarnith.h"
#include "foundation/core/GlobalFunctions.h"

// Turns the engine's own numbers for primitives, render states and sampler states into Direct3D 9
// calls, and reads identifiers back from rendered pixels for picking. Texture bindings and direct
// sampler changes share this cache, one word per stage, so that a binding can skip states the
// stage already has; sampler states changed by another route would leave a word stale. The
// viewport function keeps a similar cache for its shader constants. Picking copies a render target
// to system memory, reads the pixel under the point and, if that is empty, searches around it.
// Apart from ZRSetTexture, ZRUnbindAllFromDevice and ZRReadDonkIDAtPoint, the functions that call
// the device do so without a null check.
int32 gSamplerStateCache[kSamplerStageCacheSize] = {};

namespace
{
constexpr const char* kRenderFunctionsFile = "D3DRenderFunctions";
constexpr DWORD kFalse = 0;
constexpr DWORD kTrue = 1;

// The order of this table and the ones after it is the engine's numbering, so entries cannot be
// moved or inserted without changing what callers' numbers mean.
constexpr D3DPRIMITIVETYPE kPrimitiveTypes[] = {D3DPT_POINTLIST,    D3DPT_LINELIST,      D3DPT_LINESTRIP,
                                                D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN};
constexpr D3DZBUFFERTYPE kDepthTests[] = {D3DZB_FALSE, D3DZB_TRUE, D3DZB_USEW};
// Each entry is its index plus one in Direct3D's numbering (LESSEQUAL is index 3, device value 4).
// ZRGetDepthState relies on this when it subtracts one.
constexpr D3DCMPFUNC kCompareFuncs[] = {D3DCMP_NEVER,        D3DCMP_LESS,    D3DCMP_EQUAL,
                                        D3DCMP_LESSEQUAL,    D3DCMP_GREATER, D3DCMP_NOTEQUAL,
                                        D3DCMP_GREATEREQUAL, D3DCMP_ALWAYS};
constexpr D3DBLEND kBlendFactors[] = {D3DBLEND_ZERO,         D3DBLEND_ONE,          D3DBLEND_SRCCOLOR,
                                      D3DBLEND_INVSRCCOLOR,  D3DBLEND_SRCALPHA,     D3DBLEND_INVSRCALPHA,
                                      D3DBLEND_DESTALPHA,    D3DBLEND_INVDESTALPHA, D3DBLEND_DESTCOLOR,
                                      D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCALPHASAT};
constexpr D3DSTENCILOP kStencilOps[] = {D3DSTENCILOP_KEEP,    D3DSTENCILOP_ZERO,    D3DSTENCILOP_REPLACE,
                                        D3DSTENCILOP_INCRSAT, D3DSTENCILOP_DECRSAT, D3DSTENCILOP_INVERT,
                                        D3DSTENCILOP_INCR,    D3DSTENCILOP_DECR};
constexpr D3DCULL kCullModes[] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};
constexpr D3DTEXTUREADDRESS kAddressing[] = {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP};
constexpr D3DTEXTUREFILTERTYPE kFilters[] = {D3DTEXF_NONE, D3DTEXF_POINT, D3DTEXF_LINEAR,
                                             D3DTEXF_ANISOTROPIC};

// N is deduced from the table, so the range check follows a table's size by itself. If execution
// continues past the assertion, an out-of-range value gives the table's first entry.
template <typename T, int32 N>
T Lookup(const T (&inTable)[N], int32 inValue)
{
  ZFAssert(inValue >= 0 && inValue < N);
  return (inValue >= 0 && inValue < N) ? inTable[inValue] : inTable[0];
}

// Where each sampler state kind lands in the stage's cached word: word = (word & mask) |
// (value << shift). Kinds whose state the word does not hold (W addressing, mip filter, LOD
// bias, max anisotropy) make the word unknown instead, so the next texture sets its states.
struct ZCSamplerWordField
{
  // The bits to keep, so the complement of the field's own bits: ~0x1C0 clears bits 6-8 and leaves
  // the rest of the word.
  uint32 mMask;
  int32 mShift;
  // When false, the mask and shift are not used and the whole word is replaced by
  // kUnknownSamplerWord.
  bool mIsKnown;
};
constexpr ZCSamplerWordField kSamplerWordFields[] = {
    {~0x1C0u, 6, true}, {~0xE00u, 9, true}, {0, 0, false}, {~3u, 0, true},    {~3u, 0, true},
    {~3u, 0, true},     {0, 0, false},      {0, 0, false}, {~0x3Cu, 2, true}, {0, 0, false},
};

struct ZCViewportCache
{
  int32 mX, mY, mWidth, mHeight;
  float mMinZ, mMaxZ;
};
// The viewport whose transform was last sent to the vertex constants. It starts with a maximum
// depth of 0 while ZRSetViewport uses 1, so the first call never matches and does send the
// transform.
ZCViewportCache sViewportCache = {};
float sAlphaReference = 0.0f;

// Direct3D 9 takes float render states as the raw bits in a DWORD. A numeric cast would turn a
// small bias such as 0.001 into 0.
DWORD FloatBits(float inValue)
{
  DWORD bits;
  std::memcpy(&bits, &inValue, sizeof(bits));
  return bits;
}

// Guards each index into gSamplerStateCache. Stages past its end can still be set on the device,
// but nothing is remembered for them.
bool IsCachedStage(uint32 inStage)
{
  return inStage < static_cast<uint32>(kSamplerStageCacheSize);
}

// Reads one 32-bit pixel without checking bounds, so the caller must. The pitch is the row length
// in bytes and can be more than width times 4; the offset is computed in 64 bits so that the
// products cannot overflow an int32.
uint32 ReadPixel(const uint8* inBits, int32 inPitch, int32 inX, int32 inY)
{
  uint32 pixel;
  std::memcpy(&pixel, inBits + static_cast<int64>(inY) * inPitch + static_cast<int64>(inX) * 4,
              sizeof(pixel));
  return pixel;
}
}  // namespace

// Zeroes each word, so the next texture bound to a stage sends its sampler states again unless its
// own word is 0 as well.
void ZRClearSamplerStateCache()
{
  for (int32& word : gSamplerStateCache)
    word = 0;
}

uint32 ZRTranslatePrimitiveType(int32 inPrimitiveType)
{
  return Lookup(kPrimitiveTypes, inPrimitiveType);
}

// Draws straight from the caller's memory. Direct3D 9 leaves stream 0 unbound after such a call,
// so a vertex buffer used before it must be bound again.
void ZRDrawPrimitiveUP(int32 inPrimitiveType, int32 inNumPrims, const void* inVerts, int32 vertSize)
{
  ZR_CHECK_D3D(
      gD3DDevice->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(ZRTranslatePrimitiveType(inPrimitiveType)),
                                  static_cast<UINT>(inNumPrims), inVerts, static_cast<UINT>(vertSize)),
      "gD3DDevice->DrawPrimitiveUP( ZRTranslatePrimitiveType( inPrimitiveType ), inNumPrims, inVerts, "
      "vertSize )",
      kRenderFunctionsFile);
}

// Indices are 16-bit here. Besides stream 0, Direct3D 9 also drops the bound index buffer after
// this call, so both must be set again before a buffered draw.
void ZRDrawIndexedPrimitiveUP(int32 inPrimitiveType, int32 minVertIndex, int32 maxVertIndex, int32 inNumPrims,
                              const uint16* inIndices, const void* inVerts, int32 vertSize)
{
  ZR_CHECK_D3D(
      gD3DDevice->DrawIndexedPrimitiveUP(
          static_cast<D3DPRIMITIVETYPE>(ZRTranslatePrimitiveType(inPrimitiveType)),
          static_cast<UINT>(minVertIndex), static_cast<UINT>(maxVertIndex + 1), static_cast<UINT>(inNumPrims),
          inIndices, D3DFMT_INDEX16, inVerts, static_cast<UINT>(vertSize)),
      "gD3DDevice->DrawIndexedPrimitiveUP( ZRTranslatePrimitiveType( inPrimitiveType ), minVertIndex, "
      "maxVertIndex + 1, inNumPrims, inIndices, D3DFMT_INDEX16, inVerts, vertSize )",
      kRenderFunctionsFile);
}

// Both vertex bounds are inclusive, hence the +1: a range of 4 to 7 covers 4 vertices. The base
// vertex is 0, so the indices are used as they are stored.
void ZRDrawIndexedPrimitive(int32 inPrimitiveType, int32 inMinVertIndex, int32 inMaxVertIndex,
                            int32 inStartIndex, int32 inNumPrims)
{
  ZR_CHECK_D3D(
      gD3DDevice->DrawIndexedPrimitive(
          static_cast<D3DPRIMITIVETYPE>(ZRTranslatePrimitiveType(inPrimitiveType)), 0,
          static_cast<UINT>(inMinVertIndex), static_cast<UINT>(inMaxVertIndex - inMinVertIndex + 1),
          static_cast<UINT>(inStartIndex), static_cast<UINT>(inNumPrims)),
      "gD3DDevice->DrawIndexedPrimitive( ZRTranslatePrimitiveType( inPrimitiveType ), 0, inMinVertIndex, "
      "inMaxVertIndex - inMinVertIndex + 1, inStartIndex, inNumPrims )",
      kRenderFunctionsFile);
}

// Makes the next indexed draws repeat the geometry in stream 0 inParticleCount times, while stream
// 1 moves on by one element per instance. The setting stays on the device, so
// ZREndParticleInstancing must follow before ordinary geometry is drawn. The count shares its word
// with flags in the top two bits and must stay below them.
void ZRBeginParticleInstancing(int32 inParticleCount)
{
  ZR_CHECK_D3D(
      gD3DDevice->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | static_cast<UINT>(inParticleCount)),
      "gD3DDevice->SetStreamSourceFreq( 0, ( D3DSTREAMSOURCE_INDEXEDDATA | inParticleCount ) )", kRenderFunctionsFile);
  ZR_CHECK_D3D(gD3DDevice->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1),
               "gD3DDevice->SetStreamSourceFreq( 1, ( D3DSTREAMSOURCE_INSTANCEDATA | 1 ) )", kRenderFunctionsFile);
}

void ZREndParticleInstancing()
{
  // A frequency of 1 is the device's default and turns instancing off for the stream.
  gD3DDevice->SetStreamSourceFreq(0, 1);
  gD3DDevice->SetStreamSourceFreq(1, 1);
}

void ZRClear(uint32 inClearFlags, const ZCByteColor& inColor, float inDepth, uint32 inStencil)
{
  // The three lowest bits are Direct3D's target (1), depth (2) and stencil (4) flags and are
  // passed on unchanged; 7 clears all three.
  ZFAssert(inClearFlags < 8);
  // Packs the colour as 0xAARRGGBB: alpha 255, red 16, green 32 and blue 48 give 0xFF102030.
  const DWORD color = (static_cast<DWORD>(inColor.mA) << 24) | (static_cast<DWORD>(inColor.mR) << 16) |
                      (static_cast<DWORD>(inColor.mG) << 8) | static_cast<DWORD>(inColor.mB);
  // With no rectangles given, Direct3D clears the area of the current viewport, not necessarily
  // the whole target, so the viewport must be set first.
  gD3DDevice->Clear(0, nullptr, inClearFlags, color, inDepth, inStencil);
}

void ZRSetViewport(const ZCRect& inRect)
{
  D3DVIEWPORT9 viewport;
  viewport.X = static_cast<DWORD>(static_cast<int32>(inRect.mTopLeft.mX));
  viewport.Y = static_cast<DWORD>(static_cast<int32>(inRect.mTopLeft.mY));
  viewport.Width = static_cast<DWORD>(static_cast<int32>(inRect.GetWidth()));
  viewport.Height = static_cast<DWORD>(static_cast<int32>(inRect.GetHeight()));
  viewport.MinZ = 0.0f;
  viewport.MaxZ = 1.0f;
  // Set on every call, ahead of the cache test, because Direct3D 9 resets the viewport whenever
  // render target 0 is changed. Only the constant upload below is skipped for an unchanged
  // rectangle, so code that overwrites constants 100-103 would not get them back by setting the
  // same viewport.
  gD3DDevice->SetViewport(&viewport);

  const ZCViewportCache next = {static_cast<int32>(viewport.X),
                                static_cast<int32>(viewport.Y),
                                static_cast<int32>(viewport.Width),
                                static_cast<int32>(viewport.Height),
                                viewport.MinZ,
                                viewport.MaxZ};
  if (next.mX == sViewportCache.mX && next.mY == sViewportCache.mY && next.mWidth == sViewportCache.mWidth &&
      next.mHeight == sViewportCache.mHeight && next.mMinZ == sViewportCache.mMinZ &&
      next.mMaxZ == sViewportCache.mMaxZ)
    return;
  sViewportCache = next;

  // Pixel coordinates of the viewport to clip space, rows as vertex constants 100-103.
  const float width = static_cast<float>(next.mWidth);
  const float height = static_cast<float>(next.mHeight);
  float transform[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  // For X 100 and width 200 the scale is 0.01 and the offset in transform[3][0] is -2, so pixel
  // 100 maps to -1 and pixel 300 to 1. The y scale is negative because pixel rows count downwards
  // while clip space points up: for Y 50 and height 100, row 50 maps to 1 and row 150 to -1. Width
  // and height must not be 0, as both are divisors.
  transform[0][0] = 2.0f / width;
  transform[1][1] = -2.0f / height;
  transform[2][2] = 1.0f / (next.mMaxZ - next.mMinZ);
  transform[3][0] = (-2.0f * static_cast<float>(next.mX) - width) / width;
  transform[3][1] = (2.0f * static_cast<float>(next.mY) + height) / height;
  transform[3][2] = -next.mMinZ;
  ZRSetVertexShaderConstants(100, &transform[0][0], 4);
}

void ZRGetViewport(ZCRect& outRect)
{
  D3DVIEWPORT9 viewport = {};
  gD3DDevice->GetViewport(&viewport);
  outRect = ZCRect(static_cast<float>(viewport.X), static_cast<float>(viewport.Y),
                   static_cast<float>(viewport.X + viewport.Width),
                   static_cast<float>(viewport.Y + viewport.Height));
}

// An index with no target bound gives 0 x 0, because the description starts zeroed and is filled
// only from a real surface.
ZCIntVector2 ZRGetRenderTargetSize(int32 inRenderTargetIndex)
{
  IDirect3DSurface9* target = nullptr;
  gD3DDevice->GetRenderTarget(static_cast<DWORD>(inRenderTargetIndex), &target);
  D3DSURFACE_DESC desc = {};
  if (target)
  {
    target->GetDesc(&desc);
    // GetRenderTarget adds a reference. Keeping it would hold the surface alive and make a later
    // device reset fail.
    target->Release();
  }
  return ZCIntVector2(static_cast<int32>(desc.Width), static_cast<int32>(desc.Height));
}

void ZRSetScissor(const ZCRect& inRect, int32 inEnable)
{
  if (!inEnable)
  {
    ZR_CHECK_D3D(gD3DDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, kFalse),
                 "gD3DDevice->SetRenderState( D3DRS_SCISSORTESTENABLE, FALSE )", kRenderFunctionsFile);
    return;
  }
  // A rectangle without width leaves the device's earlier scissor rectangle in place, and the test
  // is still turned on with it.
  if (inRect.GetWidth() > 0.0f)
  {
    const RECT rect = {static_cast<int32_t>(inRect.mTopLeft.mX), static_cast<int32_t>(inRect.mTopLeft.mY),
                       static_cast<int32_t>(inRect.mBottomRight.mX),
                       static_cast<int32_t>(inRect.mBottomRight.mY)};
    gD3DDevice->SetScissorRect(&rect);
  }
  ZR_CHECK_D3D(gD3DDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, kTrue),
               "gD3DDevice->SetRenderState( D3DRS_SCISSORTESTENABLE, TRUE )", kRenderFunctionsFile);
}

void ZRSetDepthState(int32 inDepthTest, int32 inDepthWrite, int32 inCompareFunc)
{
  gD3DDevice->SetRenderState(D3DRS_ZENABLE, Lookup(kDepthTests, inDepthTest));
  gD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, static_cast<DWORD>(inDepthWrite));
  // With the depth test off the comparison is left alone, so ZRGetDepthState can still return the
  // one set before.
  if (inDepthTest != 0)
    gD3DDevice->SetRenderState(D3DRS_ZFUNC, Lookup(kCompareFuncs, inCompareFunc));
}

void ZRGetDepthState(int32& outDepthTest, int32& outDepthWrite, int32& outCompareFunc)
{
  DWORD enable = 0;
  DWORD write = 0;
  DWORD func = 0;
  gD3DDevice->GetRenderState(D3DRS_ZENABLE, &enable);
  gD3DDevice->GetRenderState(D3DRS_ZWRITEENABLE, &write);
  gD3DDevice->GetRenderState(D3DRS_ZFUNC, &func);
  // The three depth-test values are the same numbers in the engine and the device (0, 1, 2), so no
  // table is needed; anything larger reads back as 0.
  outDepthTest = enable <= D3DZB_USEW ? static_cast<int32>(enable) : 0;
  outDepthWrite = static_cast<int32>(write);
  // NEVER and unknown values both read back as 0.
  outCompareFunc = (func >= D3DCMP_LESS && func <= D3DCMP_ALWAYS) ? static_cast<int32>(func) - 1 : 0;
}

void ZRSetAlphaBlendEnable(int32 inEnable)
{
  gD3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, static_cast<DWORD>(inEnable));
}

void ZRSetBlendFactors(int32 inSource, int32 inDest)
{
  gD3DDevice->SetRenderState(D3DRS_SRCBLEND, Lookup(kBlendFactors, inSource));
  gD3DDevice->SetRenderState(D3DRS_DESTBLEND, Lookup(kBlendFactors, inDest));
}

void ZRSetAlphaTest(int32 inReference)
{
  // Only the low 8 bits count, so 256 acts like 0 and turns the test off. Otherwise a pixel passes
  // when its alpha is at least the reference.
  const DWORD reference = static_cast<DWORD>(inReference) & 0xFF;
  // Kept on the 0-255 scale, not as a fraction, and also updated when the test is turned off, so
  // ZRGetAlphaReference then answers 0.
  sAlphaReference = static_cast<float>(reference);
  if (reference != 0)
  {
    gD3DDevice->SetRenderState(D3DRS_ALPHAREF, reference);
    gD3DDevice->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    gD3DDevice->SetRenderState(D3DRS_ALPHATESTENABLE, kTrue);
  }
  else
  {
    gD3DDevice->SetRenderState(D3DRS_ALPHATESTENABLE, kFalse);
  }
}

float ZRGetAlphaReference()
{
  return sAlphaReference;
}

void ZRSetFillMode(int32 inFillMode)
{
  ZFAssert(inFillMode >= 0 && inFillMode <= 2);
  // Engine modes 0, 1 and 2 become Direct3D's point, wireframe and solid, which are numbered from
  // 1.
  gD3DDevice->SetRenderState(D3DRS_FILLMODE, static_cast<DWORD>(inFillMode + 1));
}

void ZRSetCullMode(int32 inCullMode)
{
  gD3DDevice->SetRenderState(D3DRS_CULLMODE, Lookup(kCullModes, inCullMode));
}

void ZRSetColorWriteMask(uint32 inMask)
{
  gD3DDevice->SetRenderState(D3DRS_COLORWRITEENABLE, inMask);
}

void ZRSetDepthBias(float inDepthBias, float inSlopeScaledDepthBias)
{
  gD3DDevice->SetRenderState(D3DRS_DEPTHBIAS, FloatBits(inDepthBias));
  gD3DDevice->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, FloatBits(inSlopeScaledDepthBias));
}

// Turning the stencil off leaves the comparison, reference and mask on the device as they were.
// The mask applies to the comparison only; the stencil write mask is a separate state that is not
// set here.
void ZRSetStencil(int32 inEnable, int32 inCompareFunc, uint32 inReference, uint32 inMask)
{
  gD3DDevice->SetRenderState(D3DRS_STENCILENABLE, static_cast<DWORD>(inEnable));
  if (!inEnable)
    return;
  gD3DDevice->SetRenderState(D3DRS_STENCILFUNC, Lookup(kCompareFuncs, inCompareFunc));
  gD3DDevice->SetRenderState(D3DRS_STENCILREF, inReference);
  gD3DDevice->SetRenderState(D3DRS_STENCILMASK, inMask);
}

void ZRSetStencilOps(int32 inFail, int32 inDepthFail, int32 inPass)
{
  gD3DDevice->SetRenderState(D3DRS_STENCILFAIL, Lookup(kStencilOps, inFail));
  gD3DDevice->SetRenderState(D3DRS_STENCILZFAIL, Lookup(kStencilOps, inDepthFail));
  gD3DDevice->SetRenderState(D3DRS_STENCILPASS, Lookup(kStencilOps, inPass));
}

// Sets one sampler state directly and keeps the stage's cached word in step, so a later
// ZRSetTextureBinding does not skip states that this call has changed.
void ZRSetSamplerState(uint32 inStage, int32 inKind, uint32 inValue)
{
  ZFAssert(inKind >= 0 && inKind <= 9);
  if (inKind < 0 || inKind > 9)
    return;
  // Kinds 0-2 are addressing modes and 4-6 filters, so their values go through a table; the other
  // kinds reach the device as given.
  DWORD deviceValue = inValue;
  if (inKind <= 2)
    deviceValue = Lookup(kAddressing, static_cast<int32>(inValue));
  else if (inKind >= 4 && inKind <= 6)
    deviceValue = Lookup(kFilters, static_cast<int32>(inValue));
  // Kinds follow Direct3D's sampler state order but count from 0: kind 0 becomes 1, U addressing,
  // and kind 5 becomes 6, the min filter.
  gD3DDevice->SetSamplerState(inStage, static_cast<D3DSAMPLERSTATETYPE>(inKind + 1), deviceValue);

  if (!IsCachedStage(inStage))
    return;
  const ZCSamplerWordField& field = kSamplerWordFields[inKind];
  uint32 word = static_cast<uint32>(gSamplerStateCache[inStage]);
  // The word holds the engine's value, not the translated one. Setting V addressing (kind 1) to
  // clamp (2) on a word of 0x041 clears bits 9-11 and adds 2 << 9, giving 0x441.
  if (field.mIsKnown)
    word = (word & field.mMask) | (inValue << field.mShift);
  else
    word = static_cast<uint32>(kUnknownSamplerWord);
  gSamplerStateCache[inStage] = static_cast<int32>(word);
}

void ZRSetTextureBinding(uint32 inStage, const ZCTextureBinding* inTexture)
{
  gD3DDevice->SetTexture(inStage, inTexture ? inTexture->mDeviceTexture : nullptr);
  // Sampler states belong to the stage and not to the texture, so unbinding changes none of them
  // and the cached word stays valid.
  if (!inTexture)
    return;
  if (IsCachedStage(inStage))
  {
    // An equal word means the stage already has this texture's filter and addressing, so up to six
    // device calls are saved. A stage without a cache entry always goes through the full set
    // below.
    if (gSamplerStateCache[inStage] == inTexture->mSamplerWord)
      return;
    gSamplerStateCache[inStage] = inTexture->mSamplerWord;
  }
  // Min, mag and mip filters per filter type.
  struct ZCFilterStates
  {
    D3DTEXTUREFILTERTYPE mMin, mMag, mMip;
  };
  constexpr ZCFilterStates kFilterStates[] = {
      {D3DTEXF_NONE, D3DTEXF_NONE, D3DTEXF_NONE},
      {D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE},
      {D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
      {D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
  };
  const ZCFilterStates& filter = Lookup(kFilterStates, inTexture->mFilterType);
  gD3DDevice->SetSamplerState(inStage, D3DSAMP_MINFILTER, filter.mMin);
  gD3DDevice->SetSamplerState(inStage, D3DSAMP_MAGFILTER, filter.mMag);
  gD3DDevice->SetSamplerState(inStage, D3DSAMP_MIPFILTER, filter.mMip);
  // Max anisotropy matters only to the anisotropic filter, which is type 3, so the other types
  // leave the stage's old value.
  if (inTexture->mFilterType == 3)
    gD3DDevice->SetSamplerState(inStage, D3DSAMP_MAXANISOTROPY, inTexture->mAnisotropicLevel);
  gD3DDevice->SetSamplerState(inStage, D3DSAMP_ADDRESSU, Lookup(kAddressing, inTexture->mUAddressing));
  gD3DDevice->SetSamplerState(inStage, D3DSAMP_ADDRESSV, Lookup(kAddressing, inTexture->mVAddressing));
}

void ZRUnbindAllFromDevice()
{
  // Also does nothing while the engine is loading on a thread, so callers cannot count on the
  // resources being unbound in that state.
  if (!gD3DDevice || (gZarnith && gZarnith->mIsLoadingThreaded))
    return;
  ZR_CHECK_D3D(gD3DDevice->SetStreamSource(0, nullptr, 0, 0), "gD3DDevice->SetStreamSource( 0, NULL, 0, 0 )",
               kRenderFunctionsFile);
  ZR_CHECK_D3D(gD3DDevice->SetStreamSource(1, nullptr, 0, 0), "gD3DDevice->SetStreamSource( 1, NULL, 0, 0 )",
               kRenderFunctionsFile);
  ZR_CHECK_D3D(gD3DDevice->SetIndices(nullptr), "gD3DDevice->SetIndices( NULL )", kRenderFunctionsFile);
  // The device holds a reference to each bound resource, so these null bindings let the resources
  // really go away when their owners release them. The sampler cache is left alone because the
  // sampler states do not change.
  for (DWORD stage = 0; stage < static_cast<DWORD>(kSamplerStageCacheSize); ++stage)
    gD3DDevice->SetTexture(stage, nullptr);
  gD3DDevice->SetVertexDeclaration(nullptr);
  gD3DDevice->SetVertexShader(nullptr);
  gD3DDevice->SetPixelShader(nullptr);
}

int32 ZRFindNearbyDonkID(const uint8* inBits, int32 inPitch, int32 inWidth, int32 inHeight, int32 inX,
                         int32 inY, int32 inRadius)
{
  // Candidates come in scan order; only a strictly nearer one replaces the best, so the
  // earlier one wins a tie.
  int32 bestId = 0;
  // The limit is twice the radius, a distance only the window's first corner reaches, and the
  // strict comparison below then rejects that corner.
  int32 bestDistance = 2 * inRadius;
  // The window is half open: around column 50 with radius 10 it covers 40 to 59. Columns form the
  // outer loop, so of two identifiers at distance 1, in columns 49 and 51 of the same row, the one
  // in column 49 wins.
  for (int32 i = inX - inRadius; i < inX + inRadius; ++i)
  {
    for (int32 j = inY - inRadius; j < inY + inRadius; ++j)
    {
      if (i < 0 || j < 0 || i >= inWidth || j >= inHeight || (i == inX && j == inY))
        continue;
      // The identifier is the 24 colour bits; the mask drops the alpha byte, so 0xFF000102 reads
      // as 258. An identifier of 0 means nothing was drawn there.
      const int32 id = static_cast<int32>(ReadPixel(inBits, inPitch, i, j) & 0xFFFFFF);
      if (id == 0)
        continue;
      // Distance is counted in horizontal plus vertical steps, so a pixel 3 across and 4 down is 7
      // away, not 5.
      const int32 distance = (i > inX ? i - inX : inX - i) + (j > inY ? j - inY : inY - j);
      if (distance < bestDistance)
      {
        bestDistance = distance;
        bestId = id;
      }
    }
  }
  return bestId;
}

int32 ZRReadDonkIDFromPixels(const uint8* inBits, int32 inPitch, int32 inWidth, int32 inHeight,
                             int32 inPixelFormat, const ZCVector2& inPoint)
{
  constexpr int32 kFormatA8R8G8B8 = 0;
  constexpr int32 kFormatX8R8G8B8 = 3;
  // The cast cuts towards zero, so a coordinate between -1 and 0 counts as the first column or
  // row.
  const int32 x = static_cast<int32>(inPoint.mX);
  const int32 y = static_cast<int32>(inPoint.mY);
  if (x < 0 || x >= inWidth || y < 0 || y >= inHeight ||
      (inPixelFormat != kFormatA8R8G8B8 && inPixelFormat != kFormatX8R8G8B8))
    return 0;
  int32 id = static_cast<int32>(ReadPixel(inBits, inPitch, x, y) & 0xFFFFFF);
  // An empty pixel falls back to the nearest identifier within about 10 pixels, which lets a near
  // miss still pick something thin or small.
  if (id == 0)
    id = ZRFindNearbyDonkID(inBits, inPitch, inWidth, inHeight, x, y, 10);
  return id;
}

void ZRPreRenderViewHook(ZURenderView*)
{
}

void ZRStartupWaitHook()
{
}

void ZRRenderViewPassHook(int32)
{
}

void ZRSetTexture(uint32 inStage, ZOTexture* inTexture)
{
  // The passes' recorder sees every binding in order with the device's own calls.
  if (gFrameSeamRecorder)
    gFrameSeamRecorder(ZCFrameSeamCall{"SetTexture", {static_cast<int32>(inStage), 0}, 1, inTexture});
  // Tested after the recorder has run, so bindings are recorded even when there is no device.
  if (!gD3DDevice)
    return;
  if (!inTexture)
  {
    ZRSetTextureBinding(inStage, nullptr);
    return;
  }
  // A texture without platform data binds null to the device, yet its filter and addressing are
  // still applied, because the binding itself is not null.
  ZCTextureBinding binding;
  binding.mDeviceTexture =
      inTexture->mPlatformTextureData ? inTexture->mPlatformTextureData->GetDeviceTexture() : nullptr;
  binding.mSamplerWord = inTexture->mSamplerStateCache;
  binding.mFilterType = inTexture->mFilterType;
  binding.mAnisotropicLevel = inTexture->mAnisotropicLevel;
  binding.mUAddressing = inTexture->mUAddressing;
  binding.mVAddressing = inTexture->mVAddressing;
  ZRSetTextureBinding(inStage, &binding);
}

namespace
{
// While the pick pass draws into render target 0 (its target is not yet a texture of its own),
// the identifiers are read from there, through a system-memory copy.
int32 ReadDonkIDFromRenderTarget0(const ZCVector2& inPoint)
{
  IDirect3DSurface9* target = nullptr;
  if (FAILED(gD3DDevice->GetRenderTarget(0, &target)) || !target)
    return 0;
  int32 id = 0;
  D3DSURFACE_DESC desc = {};
  IDirect3DTexture9* readBack = nullptr;
  IDirect3DSurface9* level = nullptr;
  // Each step runs only if the one before it succeeded. The copy uses the target's own size and
  // format because GetRenderTargetData requires them to match; any failure, for example with a
  // multisampled target, leaves the identifier at 0.
  if (SUCCEEDED(target->GetDesc(&desc)) &&
      SUCCEEDED(gD3DDevice->CreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM, &readBack,
                                          nullptr)) &&
      SUCCEEDED(readBack->GetSurfaceLevel(0, &level)) && SUCCEEDED(gD3DDevice->GetRenderTargetData(target, level)))
  {
    D3DLOCKED_RECT locked = {};
    if (SUCCEEDED(level->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
      // Translates the device format into the engine numbers ZRReadDonkIDFromPixels accepts; -1
      // makes it answer 0 for any other format.
      const int32 format = desc.Format == D3DFMT_A8R8G8B8 ? 0 : (desc.Format == D3DFMT_X8R8G8B8 ? 3 : -1);
      id = ZRReadDonkIDFromPixels(static_cast<const uint8*>(locked.pBits), locked.Pitch,
                                  static_cast<int32>(desc.Width), static_cast<int32>(desc.Height), format, inPoint);
      level->UnlockRect();
    }
  }
  // Reached on success and on failure alike, so each pointer is tested: any of the steps above may
  // have stopped before filling it.
  if (level)
    level->Release();
  if (readBack)
    readBack->Release();
  target->Release();
  return id;
}
}  // namespace

int32 ZRReadDonkIDAtPoint(const ZCVector2& inPoint)
{
  // Each pointer in this chain may be missing, when there is no engine or a texture has no
  // platform data yet; it then becomes null and leads to the fallback.
  const ZCEngineTextures* textures = gZarnith ? &gZarnith->mEngineTextures : nullptr;
  ZOTexture* target = textures ? textures->mDonkIDTexture : nullptr;
  ZOTexture* resolve = textures ? textures->mDonkIDResolveTexture : nullptr;
  IDirect3DBaseTexture9* targetTexture =
      target && target->mPlatformTextureData ? target->mPlatformTextureData->GetDeviceTexture() : nullptr;
  IDirect3DBaseTexture9* resolveTexture =
      resolve && resolve->mPlatformTextureData ? resolve->mPlatformTextureData->GetDeviceTexture() : nullptr;
  if (!gD3DDevice)
    return 0;
  // The type test must come before the casts below, which are valid only for plain 2D textures and
  // not for cube or volume ones.
  if (!targetTexture || !resolveTexture || targetTexture->GetType() != D3DRTYPE_TEXTURE ||
      resolveTexture->GetType() != D3DRTYPE_TEXTURE)
    return ReadDonkIDFromRenderTarget0(inPoint);
  IDirect3DSurface9* renderTargetSurface = nullptr;
  IDirect3DSurface9* resolvedSurface = nullptr;
  ZR_CHECK_D3D(static_cast<IDirect3DTexture9*>(targetTexture)->GetSurfaceLevel(0, &renderTargetSurface),
               "donkIDTexture->mD3DTexture->GetSurfaceLevel( 0, &renderTargetSurface )", kRenderFunctionsFile);
  ZR_CHECK_D3D(static_cast<IDirect3DTexture9*>(resolveTexture)->GetSurfaceLevel(0, &resolvedSurface),
               "donkIDResolveTexture->mD3DTexture->GetSurfaceLevel( 0, &resolvedSurface )", kRenderFunctionsFile);
  int32 id = 0;
  if (renderTargetSurface && resolvedSurface)
  {
    // Render target memory cannot be read directly, so its pixels are copied into the resolve
    // texture's surface, which has to be in system memory and match the target in size and format.
    // The call waits for the GPU to finish drawing, which makes picking costly.
    ZR_CHECK_D3D(gD3DDevice->GetRenderTargetData(renderTargetSurface, resolvedSurface),
                 "gD3DDevice->GetRenderTargetData( renderTargetSurface, resolvedSurface )", kRenderFunctionsFile);
    D3DLOCKED_RECT rect = {};
    D3DSURFACE_DESC resolvedSurfaceDesc = {};
    ZR_CHECK_D3D(resolvedSurface->LockRect(&rect, nullptr, D3DLOCK_READONLY),
                 "resolvedSurface->LockRect( &rect, NULL, D3DLOCK_READONLY )", kRenderFunctionsFile);
    ZR_CHECK_D3D(resolvedSurface->GetDesc(&resolvedSurfaceDesc), "resolvedSurface->GetDesc( &resolvedSurfaceDesc )",
                 kRenderFunctionsFile);
    if (rect.pBits)
    {
      // The size comes from the copied surface but the format from the target's engine number,
      // since the pixel reader compares engine formats.
      id = ZRReadDonkIDFromPixels(static_cast<const uint8*>(rect.pBits), rect.Pitch,
                                  static_cast<int32>(resolvedSurfaceDesc.Width),
                                  static_cast<int32>(resolvedSurfaceDesc.Height), target->mPixelFormat, inPoint);
      resolvedSurface->UnlockRect();
    }
  }
  // GetSurfaceLevel added a reference to each surface, which has to be given back here, or the
  // textures could not be freed later.
  if (renderTargetSurface)
    renderTargetSurface->Release();
  if (resolvedSurface)
    resolvedSurface->Release();
  return id;
}
