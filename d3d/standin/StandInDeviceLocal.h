// Limits, checks and helpers both devices share, so that callers get the same answers from the
// recording device and from the OpenGL one.
#pragma once

#include "d3d/standin/D3D9StandIn.h"
#include "d3d/standin/StandInDevice.h"
#include "d3d/standin/StandInLocal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

constexpr uint32_t kStandInPitchAlignment = 32;
constexpr uint32_t kStandInMaxBufferBytes = 256u << 20;
constexpr uint32_t kStandInMaxDeclarationElements = 64;

// What each live resource of a device is, for its bookkeeping (Reset, counts).
enum EStandInResourceKind : uint32_t
{
  ESK_Surface,
  ESK_Texture,
  ESK_CubeTexture,
  ESK_VertexBuffer,
  ESK_IndexBuffer,
  ESK_Declaration,
  ESK_Shader,
};

// A back buffer size CreateDevice and Reset take.
inline bool D3DValidBackBufferSize(const D3DPRESENT_PARAMETERS& inParameters)
{
  return inParameters.BackBufferWidth != 0 && inParameters.BackBufferHeight != 0 &&
         inParameters.BackBufferWidth <= kStandInMaxDimension &&
         inParameters.BackBufferHeight <= kStandInMaxDimension;
}

// Reset needs every default-pool resource gone first. inLive maps each live resource to its kind
// and pool.
template <class LiveMap>
bool D3DAnyDefaultPoolResource(const LiveMap& inLive)
{
  for (const auto& [resource, kindAndPool] : inLive)
    if (kindAndPool.second == D3DPOOL_DEFAULT && kindAndPool.first <= ESK_IndexBuffer)
      return true;
  return false;
}

// Reset's preconditions: a valid back buffer, no default-pool resource left, and no caller
// still holding the back buffer or the automatic depth surface.
template <class LiveMap>
bool D3DMayReset(const D3DPRESENT_PARAMETERS* inParameters, const LiveMap& inLive, bool inImplicitSurfaceHeld)
{
  return inParameters && D3DValidBackBufferSize(*inParameters) && !D3DAnyDefaultPoolResource(inLive) &&
         !inImplicitSurfaceHeld;
}

inline bool D3DIsSamplerStage(DWORD inStage)
{
  return inStage < kStandInPixelSamplers ||
         (inStage >= D3DVERTEXTEXTURESAMPLER0 && inStage <= D3DVERTEXTEXTURESAMPLER3);
}

// Pixel samplers first, then the vertex ones.
inline uint32_t D3DSamplerSlot(DWORD inStage)
{
  return inStage < kStandInPixelSamplers ? inStage
                                         : kStandInPixelSamplers + (inStage - D3DVERTEXTEXTURESAMPLER0);
}

// Clips ioRect to inOther; false when nothing is left.
inline bool D3DIntersectRect(RECT& ioRect, const RECT& inOther)
{
  ioRect.left = std::max(ioRect.left, inOther.left);
  ioRect.top = std::max(ioRect.top, inOther.top);
  ioRect.right = std::min(ioRect.right, inOther.right);
  ioRect.bottom = std::min(ioRect.bottom, inOther.bottom);
  return ioRect.left < ioRect.right && ioRect.top < ioRect.bottom;
}

inline uint64_t D3DIndexCount(D3DPRIMITIVETYPE inType, uint64_t inPrimitives)
{
  switch (inType)
  {
    case D3DPT_POINTLIST:
      return inPrimitives;
    case D3DPT_LINELIST:
      return inPrimitives * 2;
    case D3DPT_LINESTRIP:
      return inPrimitives + 1;
    case D3DPT_TRIANGLELIST:
      return inPrimitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      return inPrimitives + 2;
  }
  return 0;
}

inline bool D3DIsPrimitiveType(D3DPRIMITIVETYPE inType)
{
  return inType >= D3DPT_POINTLIST && inType <= D3DPT_TRIANGLEFAN;
}

// A surface's rows at the pitch both devices use (rounded up to 32 bytes, so that callers' row
// by row paths are exercised); false for a bad format or size, or more than 2 GiB.
inline bool D3DGetPitchedLayout(D3DFORMAT inFormat, UINT inWidth, UINT inHeight, uint64_t* outRowBytes,
                                uint32_t* outRowCount, uint32_t* outPitch)
{
  if (!D3DGetLevelLayout(inFormat, inWidth, inHeight, outRowBytes, outRowCount))
    return false;
  uint64_t pitch =
      (*outRowBytes + kStandInPitchAlignment - 1) / kStandInPitchAlignment * kStandInPitchAlignment;
  if (pitch > UINT32_MAX || pitch * *outRowCount > ((uint64_t)1 << 31))
    return false;
  *outPitch = (uint32_t)pitch;
  return true;
}

// The checks of CreateTexture and CreateCubeTexture. ioLevels 0 becomes the full chain; with
// automatic mipmaps the chain is the device's business and one level is visible.
inline HRESULT D3DCheckTextureArgs(UINT inWidth, UINT inHeight, UINT& ioLevels, DWORD inUsage,
                                   D3DFORMAT inFormat, D3DPOOL inPool)
{
  uint64_t rowBytes;
  uint32_t rows;
  if (inWidth == 0 || inHeight == 0 || inWidth > kStandInMaxDimension || inHeight > kStandInMaxDimension ||
      !D3DGetLevelLayout(inFormat, inWidth, inHeight, &rowBytes, &rows) || inPool > D3DPOOL_SYSTEMMEM)
    return D3DERR_INVALIDCALL;
  bool target = inUsage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL);
  if (target && inPool != D3DPOOL_DEFAULT)
    return D3DERR_INVALIDCALL;
  if ((inUsage & D3DUSAGE_RENDERTARGET) && (D3DIsBlockFormat(inFormat) || D3DIsDepthFormat(inFormat)))
    return D3DERR_INVALIDCALL;
  if (D3DIsDepthFormat(inFormat) != ((inUsage & D3DUSAGE_DEPTHSTENCIL) != 0))
    return D3DERR_INVALIDCALL;
  uint32_t full = D3DGetFullMipCount(inWidth, inHeight);
  if (inUsage & D3DUSAGE_AUTOGENMIPMAP)
  {
    if (ioLevels > 1 || inPool == D3DPOOL_SYSTEMMEM)
      return D3DERR_INVALIDCALL;
    ioLevels = 1;
    return D3D_OK;
  }
  if (ioLevels == 0)
    ioLevels = full;
  return ioLevels <= full ? D3D_OK : D3DERR_INVALIDCALL;
}

// Elements before the end marker; the list is never read past the largest declaration there can
// be, so a count above kStandInMaxDeclarationElements means "too long".
inline size_t D3DCountDeclarationElements(const D3DVERTEXELEMENT9* inElements)
{
  size_t count = 0;
  if (inElements)
    while (count <= kStandInMaxDeclarationElements && inElements[count].Stream != 0xFF)
      ++count;
  return count;
}

// The elements' own checks: streams, types, methods, usages, aligned offsets, no usage twice.
inline bool D3DCheckDeclarationElements(const D3DVERTEXELEMENT9* inElements, size_t inCount)
{
  for (size_t i = 0; i < inCount; ++i)
  {
    const D3DVERTEXELEMENT9& element = inElements[i];
    if (element.Stream >= kStandInStreams || element.Type >= D3DDECLTYPE_UNUSED ||
        element.Method != D3DDECLMETHOD_DEFAULT || element.Usage > D3DDECLUSAGE_SAMPLE ||
        element.UsageIndex > 15 || (element.Offset & 3))
      return false;
    for (size_t j = 0; j < i; ++j)
      if (inElements[j].Usage == element.Usage && inElements[j].UsageIndex == element.UsageIndex)
        return false;
  }
  return true;
}

// Size and sample count of CreateRenderTarget and CreateDepthStencilSurface.
inline bool D3DValidSurfaceArgs(UINT inWidth, UINT inHeight, D3DMULTISAMPLE_TYPE inMultiSample)
{
  return inWidth > 0 && inHeight > 0 && inWidth <= kStandInMaxDimension && inHeight <= kStandInMaxDimension &&
         (inMultiSample == D3DMULTISAMPLE_NONE || (inMultiSample >= 2 && inMultiSample <= 16));
}

// Length, pool and usage of CreateVertexBuffer and CreateIndexBuffer.
inline bool D3DValidBufferArgs(UINT inLength, DWORD inUsage, D3DPOOL inPool)
{
  return inLength != 0 && inLength <= kStandInMaxBufferBytes && inPool <= D3DPOOL_SYSTEMMEM &&
         !(inUsage & ~(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
}

// The checks of StretchRect both devices make; outFrom and outTo get the rectangles (whole
// surfaces where none is given).
template <class Surface>
bool D3DCheckStretchRect(const Surface* inSource, const RECT* inSourceRect, const Surface* inDest,
                         const RECT* inDestRect, D3DTEXTUREFILTERTYPE inFilter, RECT& outFrom, RECT& outTo)
{
  if (!inSource || !inDest || inSource == inDest || inSource->GetPool() != D3DPOOL_DEFAULT ||
      inDest->GetPool() != D3DPOOL_DEFAULT || inSource->mFormat != inDest->mFormat || inSource->mLocked ||
      inDest->mLocked || inFilter > D3DTEXF_LINEAR)
    return false;
  // Depth copies go whole surface to whole surface of one size, as on the real device.
  if (D3DIsDepthFormat(inSource->mFormat) &&
      (inSourceRect || inDestRect || inSource->mWidth != inDest->mWidth ||
       inSource->mHeight != inDest->mHeight))
    return false;
  outFrom = inSourceRect ? *inSourceRect : RECT{0, 0, (int32_t)inSource->mWidth, (int32_t)inSource->mHeight};
  outTo = inDestRect ? *inDestRect : RECT{0, 0, (int32_t)inDest->mWidth, (int32_t)inDest->mHeight};
  auto inside = [](const RECT& inRect, const Surface* inSurface)
  {
    return inRect.left >= 0 && inRect.top >= 0 && inRect.left < inRect.right && inRect.top < inRect.bottom &&
           inRect.right <= (int32_t)inSurface->mWidth && inRect.bottom <= (int32_t)inSurface->mHeight;
  };
  return inside(outFrom, inSource) && inside(outTo, inDest);
}

// The rectangles a Clear touches: the viewport, and the scissor rectangle when its test is on,
// bound the clear whatever the colour and depth write masks say. False when nothing is left.
inline bool D3DGetClearRects(const D3DVIEWPORT9& inViewport, bool inScissorTest, const RECT& inScissor,
                             DWORD inRectCount, const RECT* inRects, std::vector<RECT>& outRects)
{
  RECT area = {(int32_t)inViewport.X, (int32_t)inViewport.Y, (int32_t)(inViewport.X + inViewport.Width),
               (int32_t)(inViewport.Y + inViewport.Height)};
  if (inScissorTest && !D3DIntersectRect(area, inScissor))
    return false;
  if (inRectCount == 0)
    outRects.push_back(area);
  else
    for (DWORD i = 0; i < inRectCount; ++i)
    {
      RECT rect = inRects[i];
      if (D3DIntersectRect(rect, area))
        outRects.push_back(rect);
    }
  return true;
}

// The flag checks of Clear; depth or stencil without a depth surface fails before anything is
// cleared.
template <class Surface>
bool D3DCheckClearArgs(DWORD inRectCount, const RECT* inRects, DWORD inFlags, const Surface* inDepthStencil)
{
  if ((inFlags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) || (inRectCount && !inRects))
    return false;
  if ((inFlags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !inDepthStencil)
    return false;
  return !(inFlags & D3DCLEAR_STENCIL) || inDepthStencil->mFormat == D3DFMT_D24S8;
}

// Render states after creation and Reset.
inline std::map<uint32_t, DWORD> D3DDefaultRenderStates(bool inAutoDepthStencil)
{
  return {
      {D3DRS_ZENABLE, inAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE},
      {D3DRS_FILLMODE, D3DFILL_SOLID},
      {D3DRS_ZWRITEENABLE, 1},
      {D3DRS_ALPHATESTENABLE, 0},
      {D3DRS_SRCBLEND, D3DBLEND_ONE},
      {D3DRS_DESTBLEND, D3DBLEND_ZERO},
      {D3DRS_CULLMODE, D3DCULL_CCW},
      {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
      {D3DRS_ALPHAREF, 0},
      {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
      {D3DRS_ALPHABLENDENABLE, 0},
      {D3DRS_STENCILENABLE, 0},
      {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
      {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
      {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
      {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
      {D3DRS_STENCILREF, 0},
      {D3DRS_STENCILMASK, 0xFFFFFFFFu},
      {D3DRS_COLORWRITEENABLE, 0xF},
      {D3DRS_SCISSORTESTENABLE, 0},
      {D3DRS_SLOPESCALEDEPTHBIAS, 0},
      {D3DRS_DEPTHBIAS, 0},
  };
}

// One sampler's states after creation and Reset.
inline void D3DResetSamplerStates(DWORD (&outStates)[14])
{
  std::fill(std::begin(outStates), std::end(outStates), 0);
  outStates[D3DSAMP_ADDRESSU] = outStates[D3DSAMP_ADDRESSV] = outStates[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
  outStates[D3DSAMP_MAGFILTER] = outStates[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
  outStates[D3DSAMP_MAXANISOTROPY] = 1;
}

// The Release of an object whose lock may go with it (a device, the recording Direct3D object):
// the lock lives until the count is down and inDelete has run on the last one.
template <class Delete>
uint32_t D3DReleaseUnderLock(std::shared_ptr<std::recursive_mutex> inLock, uint32_t& ioRefs, Delete inDelete)
{
  std::lock_guard<std::recursive_mutex> guard(*inLock);
  uint32_t left = --ioRefs;
  if (left == 0)
    inDelete();
  return left;
}

// Counting of objects owned by their count alone (buffers, textures, declarations, shaders), under
// the device lock. The last Release takes the object off its device's list, deletes it and lets
// go of the device; the lock is held until then.
template <class Device>
uint32_t D3DCountedAddRef(Device* inDevice, uint32_t& ioRefs)
{
  std::lock_guard<std::recursive_mutex> guard(inDevice->GetLock());
  return ++ioRefs;
}

template <class Object, class Device>
uint32_t D3DCountedRelease(Object* inObject, Device* inDevice, uint32_t& ioRefs)
{
  std::shared_ptr<std::recursive_mutex> lock = inDevice->GetLockShared();
  std::lock_guard<std::recursive_mutex> guard(*lock);
  uint32_t left = --ioRefs;
  if (left == 0)
  {
    inDevice->Unregister(inObject);
    delete inObject;
    inDevice->Release();
  }
  return left;
}

template <class Interface, class ResourceBase>
class D3DStandInCountedObject : public Interface, public ResourceBase
{
public:
  uint32_t AddRef() override { return D3DCountedAddRef(this->mDevice, this->mRefs); }
  uint32_t Release() override { return D3DCountedRelease(this, this->mDevice, this->mRefs); }
};

// The range a buffer's Lock covers: offset and size 0 is the whole buffer, size 0 the rest of it
// from inOffset. False when the range is empty or runs past the end.
inline bool D3DGetBufferLockSize(size_t inBufferBytes, UINT inOffset, UINT inSize, uint64_t& outSize)
{
  outSize = (inOffset == 0 && inSize == 0) ? inBufferBytes : inSize;
  if (inSize == 0 && inOffset != 0)
    outSize = inOffset <= inBufferBytes ? inBufferBytes - inOffset : 0;
  return (uint64_t)inOffset + outSize <= inBufferBytes && inOffset < inBufferBytes;
}

// The checks of a surface's LockRect and where inRect (null: the whole surface) starts in its
// bytes. Only memory the CPU owns can be locked; the default pool is the card's. Block formats
// lock whole blocks.
template <class Surface>
bool D3DCheckSurfaceLock(const Surface& inSurface, const RECT* inRect, size_t& outOffset)
{
  D3DPOOL pool = inSurface.GetPool();
  bool cpuMemory = pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM || inSurface.mLockable;
  if (inSurface.mLocked || !cpuMemory || inSurface.mMultiSample != D3DMULTISAMPLE_NONE)
    return false;
  outOffset = 0;
  if (!inRect)
    return true;
  RECT whole = {0, 0, (int32_t)inSurface.mWidth, (int32_t)inSurface.mHeight};
  RECT clipped = *inRect;
  if (inRect->left < 0 || inRect->top < 0 || inRect->right > whole.right || inRect->bottom > whole.bottom ||
      !D3DIntersectRect(clipped, whole))
    return false;
  if (D3DIsBlockFormat(inSurface.mFormat))
  {
    if ((inRect->left & 3) || (inRect->top & 3))
      return false;
    outOffset = (size_t)(inRect->top / 4) * inSurface.mPitch +
                (size_t)(inRect->left / 4) * (inSurface.mFormat == D3DFMT_DXT1 ? 8 : 16);
  }
  else
    outOffset =
        (size_t)inRect->top * inSurface.mPitch + (size_t)inRect->left * D3DBytesPerPixel(inSurface.mFormat);
  return true;
}

// SetViewport: inside the first render target, depths ordered within 0..1 (NaN refused).
template <class Surface>
bool D3DValidViewport(const D3DVIEWPORT9* inViewport, const Surface* inTarget)
{
  return inViewport && inTarget && (uint64_t)inViewport->X + inViewport->Width <= inTarget->mWidth &&
         (uint64_t)inViewport->Y + inViewport->Height <= inTarget->mHeight && inViewport->MinZ >= 0.0f &&
         inViewport->MaxZ <= 1.0f && !(inViewport->MinZ > inViewport->MaxZ);
}

inline bool D3DValidScissorRect(const RECT* inRect)
{
  return inRect && inRect->left <= inRect->right && inRect->top <= inRect->bottom;
}

// Set*ShaderConstantF: the registers written lie within the inRegisters there are.
inline bool D3DValidConstantRange(const float* inData, UINT inStartRegister, UINT inVector4fCount,
                                  uint32_t inRegisters)
{
  return inData && (uint64_t)inStartRegister + inVector4fCount <= inRegisters;
}

template <class Buffer>
bool D3DValidStreamSource(UINT inStream, const Buffer* inBuffer, UINT inOffset)
{
  return inStream < kStandInStreams && !(inBuffer && inOffset >= inBuffer->mBytes.size());
}

// SetStreamSourceFreq: stream 0 holds the geometry, so it can only be the indexed side of
// instancing.
inline bool D3DValidStreamFrequency(UINT inStream, UINT inSetting)
{
  bool indexed = inSetting & D3DSTREAMSOURCE_INDEXEDDATA,
       instanced = inSetting & D3DSTREAMSOURCE_INSTANCEDATA;
  return inStream < kStandInStreams && !(indexed && instanced) && (inSetting & 0x3FFFFFFF) != 0 &&
         !(inStream == 0 && instanced);
}

// The argument checks of the draws.
inline bool D3DValidDrawUPArgs(D3DPRIMITIVETYPE inType, UINT inPrimitiveCount, const void* inVertices,
                               UINT inStride)
{
  return D3DIsPrimitiveType(inType) && inVertices && inStride != 0 && inPrimitiveCount != 0;
}

inline bool D3DValidDrawIndexedUPArgs(D3DPRIMITIVETYPE inType, UINT inVertexCount, UINT inPrimitiveCount,
                                      const void* inIndices, D3DFORMAT inIndexFormat, const void* inVertices,
                                      UINT inStride)
{
  return D3DValidDrawUPArgs(inType, inPrimitiveCount, inVertices, inStride) && inIndices &&
         inVertexCount != 0 && (inIndexFormat == D3DFMT_INDEX16 || inIndexFormat == D3DFMT_INDEX32);
}

// DrawIndexedPrimitive: indices and stream 0 bound, and the indices read lie inside the buffer.
template <class IndexBuffer, class VertexBuffer>
bool D3DValidDrawIndexedArgs(D3DPRIMITIVETYPE inType, UINT inVertexCount, UINT inStartIndex,
                             UINT inPrimitiveCount, const IndexBuffer* inIndices,
                             const VertexBuffer* inStream0)
{
  if (!D3DIsPrimitiveType(inType) || inPrimitiveCount == 0 || inVertexCount == 0 || !inIndices || !inStream0)
    return false;
  uint64_t indexBytes = inIndices->mFormat == D3DFMT_INDEX32 ? 4 : 2;
  return ((uint64_t)inStartIndex + D3DIndexCount(inType, inPrimitiveCount)) * indexBytes <=
         inIndices->mBytes.size();
}

// GetDevice of every resource: the caller gets a reference of its own.
template <class Device>
HRESULT D3DHandOutDevice(Device* inDevice, IDirect3DDevice9** outDevice)
{
  if (!outDevice)
    return D3DERR_INVALIDCALL;
  inDevice->AddRef();
  *outDevice = inDevice;
  return D3D_OK;
}

// A texture's level surface (face-major: face * inLevelCount + level). A level's count is its
// texture's, so handing one out counts on ioRefs.
template <class Surface>
HRESULT D3DHandOutLevel(const std::vector<Surface*>& inLevels, UINT inLevelCount, uint32_t inFaces,
                        UINT inFace, UINT inLevel, uint32_t& ioRefs, IDirect3DSurface9** outSurface)
{
  if (!outSurface || inLevel >= inLevelCount || inFace >= inFaces)
    return D3DERR_INVALIDCALL;
  ++ioRefs;
  *outSurface = inLevels[inFace * inLevelCount + inLevel];
  return D3D_OK;
}

// The back buffer format a device makes of the present parameters: 32-bit colour, alpha or not.
inline D3DFORMAT D3DBackBufferFormat(const D3DPRESENT_PARAMETERS& inParameters)
{
  D3DFORMAT format =
      inParameters.BackBufferFormat == D3DFMT_UNKNOWN ? D3DFMT_X8R8G8B8 : inParameters.BackBufferFormat;
  if (format != D3DFMT_X8R8G8B8 && format != D3DFMT_A8R8G8B8)
    format = D3DFMT_X8R8G8B8;
  return format;
}

// CheckDeviceFormat as far as both devices answer it alike: the format must have a layout, and a
// render target can be neither a block nor a depth format.
inline HRESULT D3DCheckFormatSupport(UINT inAdapter, DWORD inUsage, D3DFORMAT inCheckFormat)
{
  if (inAdapter != D3DADAPTER_DEFAULT)
    return D3DERR_INVALIDCALL;
  uint64_t rowBytes;
  uint32_t rows;
  if (!D3DGetLevelLayout(inCheckFormat, 1, 1, &rowBytes, &rows))
    return D3DERR_NOTAVAILABLE;
  if ((inUsage & D3DUSAGE_RENDERTARGET) &&
      (D3DIsBlockFormat(inCheckFormat) || D3DIsDepthFormat(inCheckFormat)))
    return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

inline bool D3DValidBackBufferArgs(UINT inSwapChain, UINT inIndex, D3DBACKBUFFER_TYPE inType)
{
  return inSwapChain == 0 && inIndex == 0 && inType == D3DBACKBUFFER_TYPE_MONO;
}

// A bound surface for GetRenderTarget and GetDepthStencilSurface, with a reference of the caller's.
template <class Surface>
HRESULT D3DHandOutBound(Surface* inBound, IDirect3DSurface9** outSurface)
{
  if (!inBound)
    return D3DERR_NOTFOUND;
  inBound->AddRef();
  *outSurface = inBound;
  return D3D_OK;
}

// SetRenderTarget: target 0 cannot be unbound, and only render target surfaces bind.
template <class Surface>
bool D3DValidRenderTargetArgs(DWORD inIndex, const Surface* inSurface)
{
  return inIndex < kStandInRenderTargets && !(inIndex == 0 && !inSurface) &&
         !(inSurface && !(inSurface->mUsage & D3DUSAGE_RENDERTARGET));
}

template <class Surface>
bool D3DValidDepthStencilArgs(const Surface* inSurface)
{
  return !inSurface || (inSurface->mUsage & D3DUSAGE_DEPTHSTENCIL);
}

// Binding target 0 makes the viewport (and scissor) cover it, as on the real device.
template <class Surface>
void D3DCoverSurface(const Surface& inSurface, D3DVIEWPORT9& outViewport, RECT& outScissor)
{
  outViewport = {0, 0, inSurface.mWidth, inSurface.mHeight, 0.0f, 1.0f};
  outScissor = {0, 0, (int32_t)inSurface.mWidth, (int32_t)inSurface.mHeight};
}

inline bool D3DValidRenderStateType(D3DRENDERSTATETYPE inState)
{
  return inState != 0 && inState <= 255;
}

// GetRenderState: a state never set reads 0.
inline DWORD D3DGetRenderStateValue(const std::map<uint32_t, DWORD>& inStates, D3DRENDERSTATETYPE inState)
{
  auto found = inStates.find(inState);
  return found == inStates.end() ? 0 : found->second;
}

// GetRenderTargetData: a whole single-sampled render target into a system-memory surface of its
// size and format.
template <class Surface>
bool D3DValidRenderTargetData(const Surface* inSource, const Surface* inDest)
{
  return inSource && inDest && (inSource->mUsage & D3DUSAGE_RENDERTARGET) &&
         inSource->mMultiSample == D3DMULTISAMPLE_NONE && inDest->GetPool() == D3DPOOL_SYSTEMMEM &&
         inSource->mWidth == inDest->mWidth && inSource->mHeight == inDest->mHeight &&
         inSource->mFormat == inDest->mFormat && !inDest->mLocked;
}

// Surface counting, under the device lock. A level of a texture forwards its count to the
// texture. The device's own back buffer and depth surface keep one reference of the device's and
// hold the device only while a caller holds them too. A stand-alone surface is owned by its count;
// inBeforeDelete frees what the device keeps for it.
template <class Surface, class Device>
uint32_t D3DSurfaceAddRef(Surface* inSurface, Device* inDevice, uint32_t& ioRefs)
{
  std::lock_guard<std::recursive_mutex> guard(inDevice->GetLock());
  if (inSurface->mContainer)
    return inSurface->mContainer->AddRef();
  if (++ioRefs == 2 && inSurface->mImplicit)
    inDevice->AddRef();
  return inSurface->mImplicit ? ioRefs - 1 : ioRefs;
}

template <class Surface, class Device, class BeforeDelete>
uint32_t D3DSurfaceRelease(Surface* inSurface, Device* inDevice, uint32_t& ioRefs,
                           BeforeDelete inBeforeDelete)
{
  std::shared_ptr<std::recursive_mutex> lock = inDevice->GetLockShared();
  std::lock_guard<std::recursive_mutex> guard(*lock);
  if (inSurface->mContainer)
    return inSurface->mContainer->Release();
  uint32_t left = --ioRefs;
  if (inSurface->mImplicit)
  {
    if (left == 1)
      inDevice->Release();
    return left - 1;
  }
  if (left == 0)
  {
    inDevice->Unregister(inSurface);
    inBeforeDelete();
    delete inSurface;
    inDevice->Release();
  }
  return left;
}
