// The flat draw and render-state functions the engine calls instead of the device. Engine
// values (primitive types, compare functions, blend factors, ...) go through fixed tables into
// device values; three draw calls, the instancing frequencies, the scissor switch and the
// unbinding of streams and indices are checked and stop the program through the failure report.
//
// Sampler-stage cache: one word per texture stage 0-15, the sampler state word (filter in bits
// 0-1, anisotropy 2-5, U addressing 6-8, V addressing 9-11) last applied there, so that a
// texture with the same word sets no sampler states. Stages 257 and up (vertex samplers) are
// not cached. ZRPresent clears every word to 0.
#pragma once

#include "foundation/core/ZarnithTypes.h"
#include "foundation/math/ZarnithMath.h"

class IDirect3DBaseTexture9;

constexpr int32 kSamplerStageCacheSize = 16;
// The word a stage holds once one of its states was set outside the word's fields: no texture
// has it (texture words are 12 bits, or -1 before they are computed), so the next texture
// applies all of its states.
constexpr int32 kUnknownSamplerWord = static_cast<int32>(0x80000000u);
extern int32 gSamplerStateCache[kSamplerStageCacheSize];
void ZRClearSamplerStateCache();

// Table lookups, engine value to device value (out-of-range values are assertion failures).
uint32 ZRTranslatePrimitiveType(int32 inPrimitiveType);

// Drawing.
void ZRDrawPrimitiveUP(int32 inPrimitiveType, int32 inNumPrims, const void* inVerts, int32 vertSize);
void ZRDrawIndexedPrimitiveUP(int32 inPrimitiveType, int32 minVertIndex, int32 maxVertIndex, int32 inNumPrims,
                              const uint16* inIndices, const void* inVerts, int32 vertSize);
void ZRDrawIndexedPrimitive(int32 inPrimitiveType, int32 inMinVertIndex, int32 inMaxVertIndex,
                            int32 inStartIndex, int32 inNumPrims);
// Stream 0 holds the shared particle geometry, stream 1 one record per particle.
void ZRBeginParticleInstancing(int32 inParticleCount);
void ZREndParticleInstancing();

// Targets and clears. Clear flags: bit 0 target, bit 1 depth, bit 2 stencil.
void ZRClear(uint32 inClearFlags, const ZCByteColor& inColor, float inDepth, uint32 inStencil);
// Sets the device viewport (truncated to whole pixels, depth 0 to 1); when it differs from the
// last one published, sends the pixel-to-clip transform as vertex constants 100-103.
void ZRSetViewport(const ZCRect& inRect);
// The device viewport as a rectangle; ZRSetViewport of it restores the same viewport.
void ZRGetViewport(ZCRect& outRect);
ZCIntVector2 ZRGetRenderTargetSize(int32 inRenderTargetIndex);
// An enable with an empty rectangle keeps the previous scissor rectangle.
void ZRSetScissor(const ZCRect& inRect, int32 inEnable);

// Render states (depth test 0 off, 1 on, 2 W-buffer; compare 0 never .. 7 always).
void ZRSetDepthState(int32 inDepthTest, int32 inDepthWrite, int32 inCompareFunc);
void ZRGetDepthState(int32& outDepthTest, int32& outDepthWrite, int32& outCompareFunc);
void ZRSetAlphaBlendEnable(int32 inEnable);
void ZRSetBlendFactors(int32 inSource, int32 inDest);
// Keeps the low byte as the current alpha reference; 0 switches the alpha test off.
void ZRSetAlphaTest(int32 inReference);
// The alpha reference last set (0-255), which the blend-mode cache compares.
float ZRGetAlphaReference();
void ZRSetFillMode(int32 inFillMode);
void ZRSetCullMode(int32 inCullMode);
void ZRSetColorWriteMask(uint32 inMask);
void ZRSetDepthBias(float inDepthBias, float inSlopeScaledDepthBias);
// Function, reference and mask are set only when the stencil test is enabled.
void ZRSetStencil(int32 inEnable, int32 inCompareFunc, uint32 inReference, uint32 inMask);
void ZRSetStencilOps(int32 inFail, int32 inDepthFail, int32 inPass);

// Textures and samplers. Kinds: 0 address U, 1 V, 2 W, 3 border colour, 4 mag filter, 5 min
// filter, 6 mip filter, 7 mip LOD bias, 8 max mip level, 9 max anisotropy.
void ZRSetSamplerState(uint32 inStage, int32 inKind, uint32 inValue);
// What a texture's binding needs: its device texture (null binds nothing) and its sampler
// fields. The texture objects' entry point reads these from the texture.
struct ZCTextureBinding
{
  IDirect3DBaseTexture9* mDeviceTexture;
  int32 mSamplerWord;
  int32 mFilterType;
  uint32 mAnisotropicLevel;
  int32 mUAddressing;
  int32 mVAddressing;
};
// Binds the texture; sets its sampler states unless the stage is cached and already holds its word.
void ZRSetTextureBinding(uint32 inStage, const ZCTextureBinding* inTexture);
class ZOTexture;
// Binds a texture object (null: none) through ZRSetTextureBinding with the texture's own
// sampler word and fields; its device texture is null until it has one.
void ZRSetTexture(uint32 inStage, ZOTexture* inTexture);
// Unbinds streams 0 and 1, the indices, stages 0-15, the declaration and both shaders; nothing
// without a device or while the engine classes load on their threads. Installed as the
// foundation's ZRUnbindAll hook while the device exists.
void ZRUnbindAllFromDevice();

// Picking over a locked read-back of the donk-identifier texture: the 24-bit identifier at the
// point, or the nearest one within 10 pixels when that is 0; 0 outside the surface or for a
// pixel format that is not 32-bit RGB (engine formats 0 A8R8G8B8 and 3 X8R8G8B8).
int32 ZRReadDonkIDFromPixels(const uint8* inBits, int32 inPitch, int32 inWidth, int32 inHeight,
                             int32 inPixelFormat, const ZCVector2& inPoint);
// The donk identifier the pick target (the engine's donk-identifier texture) holds at the point,
// read back through its resolve texture; render target 0 is read instead while either has no
// device texture (the pick pass then draws there).
int32 ZRReadDonkIDAtPoint(const ZCVector2& inPoint);
// The neighbourhood search alone (radius inRadius, centre excluded).
int32 ZRFindNearbyDonkID(const uint8* inBits, int32 inPitch, int32 inWidth, int32 inHeight, int32 inX,
                         int32 inY, int32 inRadius);

// Hooks other platforms use around rendering; nothing here. Plain functions called by the
// renderer, not installed at start-up as the foundation's hooks are.
class ZURenderView;
void ZRPreRenderViewHook(ZURenderView* inView);
void ZRStartupWaitHook();
void ZRRenderViewPassHook(int32 inOn);
