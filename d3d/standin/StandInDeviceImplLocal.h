// The member definitions of D3DStandInDevice (see StandInDevice.h), included by the two devices'
// sources only: they need the devices' complete resource classes.
#pragma once

#include "d3d/standin/ShaderByteCode.h"
#include "d3d/standin/StandInDevice.h"
#include "d3d/standin/StandInDeviceLocal.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// Every call takes the device lock, then lets the device see it (the recording device logs it and
// answers an injected result in its place).
#define D3D_STANDIN_ENTER(...)                                        \
  std::lock_guard<std::recursive_mutex> guard(*mLock);                \
  if (HRESULT entered = Self().Enter(__VA_ARGS__); entered != D3D_OK) \
  return entered

// ---------------------------------------------------------------------------------------------
// Life and bookkeeping

template <class Types>
D3DStandInDevice<Types>::D3DStandInDevice(IDirect3D9* inOwner, std::shared_ptr<std::recursive_mutex> inLock,
                                          const D3DPRESENT_PARAMETERS& inParameters)
    : mOwner(inOwner), mLock(std::move(inLock))
{
  // The device keeps a count on its owner for as long as it lives; the destructor gives it back.
  mOwner->AddRef();
  mParameters = inParameters;
}

template <class Types>
D3DStandInDevice<Types>::~D3DStandInDevice()
{
  mOwner->Release();
}

template <class Types>
uint32_t D3DStandInDevice<Types>::AddRef()
{
  // The mutex is recursive, so a thread that is already inside a device call can come here again,
  // as Register does when it counts a new resource.
  std::lock_guard<std::recursive_mutex> guard(*mLock);
  return ++mRefs;
}

template <class Types>
uint32_t D3DStandInDevice<Types>::Release()
{
  // Deletion is passed as a callback, so the helper that lowers the count under the lock also
  // decides when the device goes. The mLock member belongs to the object being deleted and dies
  // with it.
  return D3DReleaseUnderLock(mLock, mRefs, [this] { delete this; });
}

// Ties a resource to this device without counting it. Implicit surfaces and texture levels get
// only this step; resources the caller owns go through Register, which adds the bookkeeping.
// OnAdopt runs last, so it sees the device and pool already set.
template <class Types>
void D3DStandInDevice<Types>::Adopt(Resource* inResource, D3DPOOL inPool)
{
  inResource->mDevice = &Self();
  inResource->mPool = inPool;
  Self().OnAdopt(inResource);
}

// Adopts the resource, lists it in mLive with its kind and pool, and takes one count on the
// device. While that count stands, a device whose creator has let go stays alive for its
// resources.
template <class Types>
void D3DStandInDevice<Types>::Register(Resource* inResource, uint32_t inKind, D3DPOOL inPool)
{
  Adopt(inResource, inPool);
  mLive[inResource] = {inKind, inPool};
  AddRef();
}

// Takes the resource out of mLive and out of every slot it is bound to. The count that Register
// took on the device is not dropped here.
template <class Types>
void D3DStandInDevice<Types>::Unregister(Resource* inResource)
{
  mLive.erase(inResource);
  Unbind(inResource);
}

// Counts registered resources only: the back buffer, the automatic depth surface and the levels
// inside textures are adopted without entering mLive.
template <class Types>
size_t D3DStandInDevice<Types>::GetLiveResourceCount() const
{
  std::lock_guard<std::recursive_mutex> guard(*mLock);
  return mLive.size();
}

// The binding slots hold plain pointers without a count, so a resource that goes away has to be
// wiped from them or a later draw would follow a dead pointer. One object may sit in several
// slots, which is why no loop stops at its first match. Target and texture slots also report the
// change through a hook; the others are just emptied. A stream's offset, stride and frequency stay
// as they were.
template <class Types>
void D3DStandInDevice<Types>::Unbind(Resource* inObject)
{
  // Slots have different static types, so each pointer is converted to Resource* before comparing;
  // the conversion may shift the address when Resource is not the first base.
  auto same = [inObject](auto* inSlot) { return inSlot && static_cast<Resource*>(inSlot) == inObject; };
  for (Surface*& target : mRenderTargets)
    if (same(target))
    {
      target = nullptr;
      Self().OnTargetsChanged();
    }
  if (same(mDepthStencil))
  {
    mDepthStencil = nullptr;
    Self().OnTargetsChanged();
  }
  for (uint32_t slot = 0; slot < kStandInSamplerSlots; ++slot)
    if (same(mTextures[slot]))
    {
      mTextures[slot] = nullptr;
      Self().OnTextureUnbound(slot);
    }
  for (VertexBuffer*& stream : mStreams)
    if (same(stream))
      stream = nullptr;
  if (same(mIndices))
    mIndices = nullptr;
  if (same(mDeclaration))
    mDeclaration = nullptr;
  if (same(mVertexShader))
    mVertexShader = nullptr;
  if (same(mPixelShader))
    mPixelShader = nullptr;
}

// Builds a surface that belongs to nobody yet: the caller still has to Adopt or Register it.
// Returns null when Allocate fails, with the half-made surface already deleted.
template <class Types>
typename Types::Surface* D3DStandInDevice<Types>::NewSurface(UINT inWidth, UINT inHeight, D3DFORMAT inFormat,
                                                             DWORD inUsage, D3DMULTISAMPLE_TYPE inMultiSample,
                                                             bool inLockable)
{
  Surface* surface = new Surface();
  surface->mWidth = inWidth;
  surface->mHeight = inHeight;
  surface->mFormat = inFormat;
  surface->mUsage = inUsage;
  surface->mMultiSample = inMultiSample;
  surface->mLockable = inLockable;
  // Size, format, usage and sampling are filled in before Allocate. The device pointer is not: it
  // is set only when the caller adopts the surface.
  if (!surface->Allocate())
  {
    delete surface;
    return nullptr;
  }
  return surface;
}

// Brings the device to its starting state, both for a new set of parameters and after Reset has
// freed the old implicit surfaces. ResetStates must come before CreateImplicitSurfaces, because it
// empties the target slots that the latter fills. The parameters are stored first since
// ResetStates reads EnableAutoDepthStencil from them.
template <class Types>
void D3DStandInDevice<Types>::StartStates(const D3DPRESENT_PARAMETERS& inParameters)
{
  mParameters = inParameters;
  ResetStates();
  CreateImplicitSurfaces(inParameters);
}

// Makes the back buffer and, if asked for, the automatic depth surface, and binds them as target 0
// and depth target. The member pointers are overwritten without freeing anything, so
// ReleaseImplicitSurfaces must have run if surfaces existed before.
template <class Types>
void D3DStandInDevice<Types>::CreateImplicitSurfaces(const D3DPRESENT_PARAMETERS& inParameters)
{
  mParameters = inParameters;
  UINT width = inParameters.BackBufferWidth, height = inParameters.BackBufferHeight;
  mBackBuffer = NewSurface(width, height, D3DBackBufferFormat(inParameters), D3DUSAGE_RENDERTARGET,
                           D3DMULTISAMPLE_NONE, false);
  // Adopted, not registered: a registered back buffer would hold a count on the device that owns
  // it, and the device could never reach zero. It also stays out of mLive.
  Adopt(mBackBuffer, D3DPOOL_DEFAULT);
  mBackBuffer->mImplicit = true;
  mRenderTargets[0] = mBackBuffer;
  if (inParameters.EnableAutoDepthStencil)
  {
    // A format that is not a depth format does not fail the call; D24S8 is taken in its place.
    D3DFORMAT depth = D3DIsDepthFormat(inParameters.AutoDepthStencilFormat)
                          ? inParameters.AutoDepthStencilFormat
                          : D3DFMT_D24S8;
    mAutoDepth = NewSurface(width, height, depth, D3DUSAGE_DEPTHSTENCIL, D3DMULTISAMPLE_NONE, false);
    Adopt(mAutoDepth, D3DPOOL_DEFAULT);
    mAutoDepth->mImplicit = true;
    mDepthStencil = mAutoDepth;
  }
  // ResetStates leaves the viewport and scissor alone, so this is where they get their starting
  // values, sized to the new back buffer.
  D3DCoverSurface(*mBackBuffer, mViewport, mScissor);
  Self().OnTargetsChanged();
}

// Deletes the implicit surfaces outright, whatever their counts say, so callers must first make
// sure nobody else holds one, as Reset does.
template <class Types>
void D3DStandInDevice<Types>::ReleaseImplicitSurfaces()
{
  for (Surface* surface : {mBackBuffer, mAutoDepth})
  {
    // There is no automatic depth surface when EnableAutoDepthStencil was off.
    if (!surface)
      continue;
    // Unbinding comes first so that no slot still points at the surface when it is deleted;
    // BeforeDeleteSurface then gets it while it is still whole.
    Unbind(surface);
    Self().BeforeDeleteSurface(surface);
    delete surface;
  }
  // Cleared so that a second call finds nothing to delete.
  mBackBuffer = nullptr;
  mAutoDepth = nullptr;
}

// Puts states, bindings and shader constants back to their defaults. The bindings can simply be
// overwritten with null, as the slots own no counts. Scene flag, present count, viewport and
// scissor are not touched.
template <class Types>
void D3DStandInDevice<Types>::ResetStates()
{
  // The defaults depend on the automatic depth surface: in Direct3D 9 depth testing starts enabled
  // only when there is one.
  mRenderStates = D3DDefaultRenderStates(mParameters.EnableAutoDepthStencil);
  for (auto& stage : mSamplerStates)
    D3DResetSamplerStates(stage);
  std::fill(std::begin(mTextures), std::end(mTextures), nullptr);
  std::fill(std::begin(mStreams), std::end(mStreams), nullptr);
  std::fill(std::begin(mStreamOffsets), std::end(mStreamOffsets), 0);
  std::fill(std::begin(mStreamStrides), std::end(mStreamStrides), 0);
  // The neutral frequency is 1, not 0: each vertex is used once, without instancing.
  std::fill(std::begin(mStreamFrequencies), std::end(mStreamFrequencies), 1);
  std::fill(std::begin(mRenderTargets), std::end(mRenderTargets), nullptr);
  mDepthStencil = nullptr;
  mIndices = nullptr;
  mDeclaration = nullptr;
  mVertexShader = nullptr;
  mPixelShader = nullptr;
  std::fill(std::begin(mVertexConstants), std::end(mVertexConstants), 0.0f);
  std::fill(std::begin(mPixelConstants), std::end(mPixelConstants), 0.0f);
  // One hook stands for the whole reset; the hooks for single samplers, constants and targets are
  // not called from here.
  Self().OnStatesReset();
}

// Reads a sampler state directly, without passing through Enter. A bad stage or type gives 0,
// which a caller can't tell from a state whose value is 0.
template <class Types>
DWORD D3DStandInDevice<Types>::GetSamplerStateValue(DWORD inStage, D3DSAMPLERSTATETYPE inType) const
{
  std::lock_guard<std::recursive_mutex> guard(*mLock);
  if (!D3DIsSamplerStage(inStage) || inType < D3DSAMP_ADDRESSU || inType > D3DSAMP_MAXANISOTROPY)
    return 0;
  // Stage numbers are not array indexes; D3DSamplerSlot turns a valid stage into its slot, so
  // D3DIsSamplerStage has to be asked first.
  return mSamplerStates[D3DSamplerSlot(inStage)][inType];
}

// Returns the setting exactly as SetStreamSourceFreq stored it, or 0 for a stream number out of
// range.
template <class Types>
UINT D3DStandInDevice<Types>::GetStreamFrequency(UINT inStream) const
{
  std::lock_guard<std::recursive_mutex> guard(*mLock);
  return inStream < kStandInStreams ? mStreamFrequencies[inStream] : 0;
}

// Works out the areas to clear from the caller's rectangles and the current viewport and scissor,
// with a flag telling whether the scissor test is on. It reads these states without taking the
// lock, so the caller should be inside a device call that holds it.
template <class Types>
bool D3DStandInDevice<Types>::GetClearRects(DWORD inRectCount, const RECT* inRects,
                                            std::vector<RECT>& outRects)
{
  return D3DGetClearRects(mViewport, mRenderStates[D3DRS_SCISSORTESTENABLE] != 0, mScissor, inRectCount,
                          inRects, outRects);
}

// Common end of CreateRenderTarget and CreateDepthStencilSurface, which have already checked the
// arguments and set *outSurface to null.
template <class Types>
HRESULT D3DStandInDevice<Types>::MakeStandAloneSurface(UINT inWidth, UINT inHeight, D3DFORMAT inFormat,
                                                       DWORD inUsage, D3DMULTISAMPLE_TYPE inMultiSample,
                                                       bool inLockable, IDirect3DSurface9** outSurface)
{
  // The device's own answer is passed on unchanged, so an unsupported sample count can be reported
  // with a different code from a bad argument.
  if (HRESULT samples = Self().CheckMultiSample(inMultiSample); samples != D3D_OK)
    return samples;
  Surface* surface = NewSurface(inWidth, inHeight, inFormat, inUsage, inMultiSample, inLockable);
  if (!surface)
    return E_OUTOFMEMORY;
  // Registration comes after allocation has succeeded, so a failure leaves neither an entry in
  // mLive nor a count on the device.
  Register(surface, ESK_Surface, D3DPOOL_DEFAULT);
  *outSurface = surface;
  return D3D_OK;
}

// Creates a vertex or index buffer whose bytes all start as zero. The bytes, usage and format are
// set before Register, so OnAdopt, which runs inside it, gets a finished buffer.
template <class Types>
template <class Buffer, class Interface>
HRESULT D3DStandInDevice<Types>::MakeBuffer(UINT inLength, DWORD inUsage, D3DFORMAT inFormat, D3DPOOL inPool,
                                            uint32_t inKind, Interface** outBuffer)
{
  Buffer* buffer = new Buffer();
  buffer->mBytes.assign(inLength, 0);
  buffer->mUsage = inUsage;
  buffer->mFormat = inFormat;
  Register(buffer, inKind, inPool);
  *outBuffer = buffer;
  return D3D_OK;
}

// Checks the range and copies only if it is good; on false the registers are unchanged.
template <class Types>
bool D3DStandInDevice<Types>::StoreConstants(float* ioRegisters, uint32_t inRegisters, UINT inStartRegister,
                                             const float* inData, UINT inVector4fCount)
{
  if (!D3DValidConstantRange(inData, inStartRegister, inVector4fCount, inRegisters))
    return false;
  // A register is four floats, or 16 bytes. Start 3 with count 2 writes 32 bytes over floats 12 to
  // 19. The casts to size_t come before the multiplications, so these are not done in 32 bits on a
  // 64-bit build.
  std::memcpy(ioRegisters + (size_t)inStartRegister * 4, inData, (size_t)inVector4fCount * 16);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Device calls, in the interface's order

template <class Types>
HRESULT D3DStandInDevice<Types>::TestCooperativeLevel()
{
  // Any answer other than D3D_OK has to come from Enter.
  D3D_STANDIN_ENTER("TestCooperativeLevel");
  return D3D_OK;  // never lost
}

template <class Types>
HRESULT D3DStandInDevice<Types>::GetDeviceCaps(D3DCAPS9* outCaps)
{
  D3D_STANDIN_ENTER("GetDeviceCaps");
  // The values below are matched to the members of D3DCAPS9 by position, so their order must
  // follow the struct's declaration. Both maximum dimensions are the same constant.
  if (!outCaps)
    return D3DERR_INVALIDCALL;
  *outCaps = {Self().GetMaxAnisotropy(), kStandInRenderTargets, kStandInMaxDimension, kStandInMaxDimension};
  return D3D_OK;
}

// Replaces the implicit surfaces and returns all states to their defaults. Every check comes
// before the first change, so a refused Reset leaves the device as it was. Being inside a scene is
// no ground for refusal here: the scene is simply dropped.
template <class Types>
HRESULT D3DStandInDevice<Types>::Reset(D3DPRESENT_PARAMETERS* ioParameters)
{
  D3D_STANDIN_ENTER("Reset", ioParameters ? (double)ioParameters->BackBufferWidth : 0,
                    ioParameters ? (double)ioParameters->BackBufferHeight : 0);
  // The device holds one count of each implicit surface; a second is the caller's.
  const bool implicitSurfaceHeld =
      (mBackBuffer && mBackBuffer->mRefs > 1) || (mAutoDepth && mAutoDepth->mRefs > 1);
  // The check sees each live resource with its kind and pool, and separately whether the caller
  // holds an implicit surface, since those are not in mLive.
  if (!D3DMayReset(ioParameters, mLive, implicitSurfaceHeld))
    return D3DERR_INVALIDCALL;
  // The old surfaces must go first: StartStates overwrites both member pointers and the old ones
  // would be lost.
  ReleaseImplicitSurfaces();
  StartStates(*ioParameters);
  mInScene = false;
  return D3D_OK;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::Present(const RECT* inSourceRect, const RECT* inDestRect, HWND inDestWindow,
                                         const void* inDirtyRegion)
{
  (void)inDirtyRegion;
  // A missing rectangle is logged as -1. The window is logged only as given or not, so the entry
  // does not depend on the value of the handle.
  D3D_STANDIN_ENTER("Present", inSourceRect ? (double)inSourceRect->right : -1,
                    inSourceRect ? (double)inSourceRect->bottom : -1,
                    inDestRect ? (double)inDestRect->right : -1, inDestRect ? (double)inDestRect->bottom : -1,
                    inDestWindow ? 1.0 : 0.0);
  // A frame can't be shown between BeginScene and EndScene; such a call is not counted.
  if (mInScene)
    return D3DERR_INVALIDCALL;
  // Counted before ShowFrame, so the count already includes this frame while it is being shown,
  // and a frame whose ShowFrame fails is counted too.
  ++mPresentCount;
  return Self().ShowFrame(inSourceRect, inDestRect, inDestWindow);
}

template <class Types>
HRESULT D3DStandInDevice<Types>::GetBackBuffer(UINT inSwapChain, UINT inIndex, D3DBACKBUFFER_TYPE inType,
                                               IDirect3DSurface9** outSurface)
{
  // The result is cleared before Enter can return, so the caller finds null even when an injected
  // failure ends the call. The other calls that hand out an object do the same.
  if (outSurface)
    *outSurface = nullptr;
  D3D_STANDIN_ENTER("GetBackBuffer", (double)inSwapChain, (double)inIndex, (double)inType);
  if (!outSurface || !D3DValidBackBufferArgs(inSwapChain, inIndex, inType))
    return D3DERR_INVALIDCALL;
  // This count is the caller's. Until it is released, mRefs stays above 1 and Reset sees the back
  // buffer as held.
  mBackBuffer->AddRef();
  *outSurface = mBackBuffer;
  return D3D_OK;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::BeginScene()
{
  D3D_STANDIN_ENTER("BeginScene");
  // Scenes don't nest: a second BeginScene fails and the first stays open.
  if (mInScene)
    return D3DERR_INVALIDCALL;
  mInScene = true;
  return D3D_OK;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::EndScene()
{
  D3D_STANDIN_ENTER("EndScene");
  // Fails without an open scene, so each successful EndScene matches one BeginScene.
  if (!mInScene)
    return D3DERR_INVALIDCALL;
  mInScene = false;
  return D3D_OK;
}

// Textures own their level surfaces (face-major); the levels' counts are the texture's.
template <class Types>
template <class Texture>
HRESULT D3DStandInDevice<Types>::MakeTexture(UINT inWidth, UINT inHeight, UINT inFaces, UINT inLevels,
                                             DWORD inUsage, D3DFORMAT inFormat, D3DPOOL inPool,
                                             Texture** outTexture)
{
  // Builds the texture first and then its levels one by one. On failure *outTexture is not
  // written, so the callers' local pointer stays null.
  Texture* texture = new Texture();
  texture->mLevelCount = inLevels;
  // InitTexture runs before Register, so the hook called on adoption gets a texture that is
  // already set up.
  Self().InitTexture(*texture, inFaces, inUsage, inFormat);
  // The face count alone decides the kind: 6 makes a cube texture, anything else a plain one.
  Register(texture, inFaces == 6 ? ESK_CubeTexture : ESK_Texture, inPool);
  // Levels are stored one face after another, so a level's index is face * inLevels + level. With
  // 3 levels, level 1 of face 2 is at 2 * 3 + 1 = 7. Swapping the loops would break this layout.
  for (UINT face = 0; face < inFaces; ++face)
    for (UINT level = 0; level < inLevels; ++level)
    {
      Surface* surface = new Surface();
      // Only adopted: a level is not listed in mLive and takes no count on the device, since the
      // texture's registration stands for all its levels.
      Adopt(surface, inPool);
      surface->mContainer = texture;
      // InitLevel runs before the size, format and usage are filled in, so it must not read them
      // from the surface.
      Self().InitLevel(*texture, *surface, face, level);
      // Each level halves the size, rounding down but not below 1. An 8x2 texture with 4 levels
      // gets 8x2, 4x1, 2x1 and 1x1; without the limit the height would be 0 from level 2 on.
      surface->mWidth = std::max(1u, inWidth >> level);
      surface->mHeight = std::max(1u, inHeight >> level);
      surface->mFormat = inFormat;
      surface->mUsage = inUsage;
      // Stored before Allocate is tried, so that a level whose allocation fails already belongs to
      // the texture and goes with it.
      texture->mLevels.push_back(surface);
      if (!surface->Allocate())
      {
        // Gives up the only count on the texture, which is already registered; deleting it
        // directly would skip what its Release does.
        texture->Release();
        return E_OUTOFMEMORY;
      }
    }
  *outTexture = texture;
  return D3D_OK;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::CreateTexture(UINT inWidth, UINT inHeight, UINT inLevels, DWORD inUsage,
                                               D3DFORMAT inFormat, D3DPOOL inPool,
                                               IDirect3DTexture9** outTexture, HANDLE* inShared)
{
  if (outTexture)
    *outTexture = nullptr;
  D3D_STANDIN_ENTER("CreateTexture", (double)inWidth, (double)inHeight, (double)inLevels, (double)inUsage,
                    (double)inFormat, (double)inPool);
  UINT levels = inLevels;
  // Shared handles are refused. Whatever code D3DCheckTextureArgs fails with, the caller gets
  // D3DERR_INVALIDCALL.
  if (!outTexture || inShared ||
      D3DCheckTextureArgs(inWidth, inHeight, levels, inUsage, inFormat, inPool) != D3D_OK)
    return D3DERR_INVALIDCALL;
  // The concrete type is needed because MakeTexture writes a Texture*, which can't go straight
  // through a pointer to an interface pointer. It starts as null, so copying it out after a
  // failure gives the caller null.
  typename Types::Texture* texture = nullptr;
  HRESULT result = MakeTexture(inWidth, inHeight, 1, levels, inUsage, inFormat, inPool, &texture);
  *outTexture = texture;
  return result;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::CreateCubeTexture(UINT inEdgeLength, UINT inLevels, DWORD inUsage,
                                                   D3DFORMAT inFormat, D3DPOOL inPool,
                                                   IDirect3DCubeTexture9** outTexture, HANDLE* inShared)
{
  if (outTexture)
    *outTexture = nullptr;
  D3D_STANDIN_ENTER("CreateCubeTexture", (double)inEdgeLength, (double)inLevels, (double)inUsage,
                    (double)inFormat, (double)inPool);
  UINT levels = inLevels;
  // The argument check is shared with plain textures and is not told that this is a cube, so depth
  // usage is ruled out here. The edge length serves as both width and height.
  if (!outTexture || inShared || (inUsage & D3DUSAGE_DEPTHSTENCIL) ||
      D3DCheckTextureArgs(inEdgeLength, inEdgeLength, levels, inUsage, inFormat, inPool) != D3D_OK)
    return D3DERR_INVALIDCALL;
  typename Types::CubeTexture* texture = nullptr;
  HRESULT result = MakeTexture(inEdgeLength, inEdgeLength, 6, levels, inUsage, inFormat, inPool, &texture);
  *outTexture = texture;
  return result;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::CreateVertexBuffer(UINT inLength, DWORD inUsage, DWORD inFVF, D3DPOOL inPool,
                                                    IDirect3DVertexBuffer9** outBuffer, HANDLE* inShared)
{
  if (outBuffer)
    *outBuffer = nullptr;
  D3D_STANDIN_ENTER("CreateVertexBuffer", (double)inLength, (double)inUsage, (double)inFVF, (double)inPool);
  // inFVF is only logged: it is neither checked nor kept with the buffer.
  if (!outBuffer || inShared || !D3DValidBufferArgs(inLength, inUsage, inPool))
    return D3DERR_INVALIDCALL;
  // Vertex data has no single format, so the buffer's format field is set to D3DFMT_UNKNOWN.
  return MakeBuffer<VertexBuffer>(inLength, inUsage, D3DFMT_UNKNOWN, inPool, ESK_VertexBuffer, outBuffer);
}

template <class Types>
HRESULT D3DStandInDevice<Types>::CreateIndexBuffer(UINT inLength, DWORD inUsage, D3DFORMAT inFormat,
                                                   D3DPOOL inPool, IDirect3DIndexBuffer9** outBuffer,
                                                   HANDLE* inShared)
{
  if (outBuffer)
    *outBuffer = nullptr;
  D3D_STANDIN_ENTER("CreateIndexBuffer", (double)inLength, (double)inUsage, (double)inFormat, (double)inPool);
  // Indexes are 16 or 32 bits wide; any other format is refused before a buffer is made.
  if (!outBuffer || inShared || !D3DValidBufferArgs(inLength, inUsage, inPool) ||
      (inFormat != D3DFMT_INDEX16 && inFormat != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  return MakeBuffer<IndexBuffer>(inLength, inUsage, inFormat, inPool, ESK_IndexBuffer, outBuffer);
}

template <class Types>
HRESULT D3DStandInDevice<Types>::CreateRenderTarget(UINT inWidth, UINT inHeight, D3DFORMAT inFormat,
                                                    D3DMULTISAMPLE_TYPE inMultiSample, DWORD inQuality,
                                                    BOOL inLockable, IDirect3DSurface9** outSurface,
                                                    HANDLE* inShared)
{
  if (outSurface)
    *outSurface = nullptr;
  D3D_STANDIN_ENTER("CreateRenderTarget", (double)inWidth, (double)inHeight, (double)inFormat,
                    (double)inMultiSample, (double)inQuality, (double)inLockable);
  // Only quality 0 is accepted. Depth formats and formats with a pixel size of 0 are refused.
  // D3DMULTISAMPLE_NONE is 0, so the last test rejects a lockable surface with any kind of
  // multisampling.
  if (!outSurface || inShared || !D3DValidSurfaceArgs(inWidth, inHeight, inMultiSample) || inQuality != 0 ||
      D3DBytesPerPixel(inFormat) == 0 || D3DIsDepthFormat(inFormat) || (inLockable && inMultiSample))
    return D3DERR_INVALIDCALL;
  return MakeStandAloneSurface(inWidth, inHeight, inFormat, D3DUSAGE_RENDERTARGET, inMultiSample,
                               inLockable != 0, outSurface);
}

template <class Types>
HRESULT D3DStandInDevice<Types>::CreateDepthStencilSurface(UINT inWidth, UINT inHeight, D3DFORMAT inFormat,
                                                           D3DMULTISAMPLE_TYPE inMultiSample, DWORD inQuality,
                                                           BOOL inDiscard, IDirect3DSurface9** outSurface,
                                                           HANDLE* inShared)
{
  if (outSurface)
    *outSurface = nullptr;
  D3D_STANDIN_ENTER("CreateDepthStencilSurface", (double)inWidth, (double)inHeight, (double)inFormat,
                    (double)inMultiSample, (double)inQuality, (double)inDiscard);
  // inDiscard is only logged and has no effect on the surface that is made.
  if (!outSurface || inShared || !D3DValidSurfaceArgs(inWidth, inHeight, inMultiSample) || inQuality != 0 ||
      !D3DIsDepthFormat(inFormat))
    return D3DERR_INVALIDCALL;
  // The false makes every depth surface created here not lockable.
  return MakeStandAloneSurface(inWidth, inHeight, inFormat, D3DUSAGE_DEPTHSTENCIL, inMultiSample, false,
                               outSurface);
}

template <class Types>
HRESULT D3DStandInDevice<Types>::StretchRect(IDirect3DSurface9* inSource, const RECT* inSourceRect,
                                             IDirect3DSurface9* inDest, const RECT* inDestRect,
                                             D3DTEXTUREFILTERTYPE inFilter)
{
  // The casts take for granted that the surfaces are of this device's own class; a null pointer
  // stays null. They come before Enter so that it receives the concrete type.
  Surface* source = static_cast<Surface*>(inSource);
  Surface* dest = static_cast<Surface*>(inDest);
  D3D_STANDIN_ENTER("StretchRect", source, dest, (double)inFilter);
  // Both rectangles are filled in by the check and hold nothing useful unless it succeeds.
  // CopyRect gets these, not the caller's pointers, which may be null.
  RECT from, to;
  if (!D3DCheckStretchRect(source, inSourceRect, dest, inDestRect, inFilter, from, to))
    return D3DERR_INVALIDCALL;
  return Self().CopyRect(source, from, dest, to, inFilter);
}

template <class Types>
HRESULT D3DStandInDevice<Types>::GetRenderTargetData(IDirect3DSurface9* inRenderTarget,
                                                     IDirect3DSurface9* inDest)
{
  Surface* source = static_cast<Surface*>(inRenderTarget);
  Surface* dest = static_cast<Surface*>(inDest);
  D3D_STANDIN_ENTER("GetRenderTargetData", source, dest);
  // The check covers the pair, since source and destination have to fit each other; ReadBack runs
  // only after it passes.
  if (!D3DValidRenderTargetData(source, dest))
    return D3DERR_INVALIDCALL;
  return Self().ReadBack(source, dest);
}

template <class Types>
HRESULT D3DStandInDevice<Types>::SetRenderTarget(DWORD inIndex, IDirect3DSurface9* inSurface)
{
  Surface* surface = static_cast<Surface*>(inSurface);
  D3D_STANDIN_ENTER("SetRenderTarget", (double)inIndex, surface);
  if (!D3DValidRenderTargetArgs(inIndex, surface))
    return D3DERR_INVALIDCALL;
  // The slot takes no count on the surface. The binding lasts until it is replaced, the states are
  // reset, or Unbind clears it when the surface goes away.
  mRenderTargets[inIndex] = surface;
  Self().OnTargetsChanged();
  // Binding target 0 makes the viewport (and scissor) cover it, as on the real device.
  if (inIndex == 0)
  {
    // The surface is dereferenced here, so this relies on D3DValidRenderTargetArgs refusing null
    // for index 0. Other indexes leave viewport and scissor as they are.
    D3DCoverSurface(*surface, mViewport, mScissor);
    Self().OnStatesChanged();
  }
  return D3D_OK;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::GetRenderTarget(DWORD inIndex, IDirect3DSurface9** outSurface)
{
  if (outSurface)
    *outSurface = nullptr;
  D3D_STANDIN_ENTER("GetRenderTarget", (double)inIndex);
  if (!outSurface || inIndex >= kStandInRenderTargets)
    return D3DERR_INVALIDCALL;
  // A slot may be empty, so the helper is left to choose the result as well as to fill in
  // *outSurface.
  return D3DHandOutBound(mRenderTargets[inIndex], outSurface);
}

template <class Types>
HRESULT D3DStandInDevice<Types>::SetDepthStencilSurface(IDirect3DSurface9* inSurface)
{
  Surface* surface = static_cast<Surface*>(inSurface);
  D3D_STANDIN_ENTER("SetDepthStencilSurface", surface);
  if (!D3DValidDepthStencilArgs(surface))
    return D3DERR_INVALIDCALL;
  // Like the render targets, the depth surface is bound without a count. Both hooks follow,
  // because the change concerns the set of targets as well as the states; viewport and scissor are
  // not changed.
  mDepthStencil = surface;
  Self().OnTargetsChanged();
  Self().OnStatesChanged();
  return D3D_OK;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::GetDepthStencilSurface(IDirect3DSurface9** outSurface)
{
  if (outSurface)
    *outSurface = nullptr;
  D3D_STANDIN_ENTER("GetDepthStencilSurface");
  if (!outSurface)
    return D3DERR_INVALIDCALL;
  return D3DHandOutBound(mDepthStencil, outSurface);
}

template <class Types>
HRESULT D3DStandInDevice<Types>::Clear(DWORD inRectCount, const RECT* inRects, DWORD inFlags, DWORD inColor,
                                       float inZ, DWORD inStencil)
{
  D3D_STANDIN_ENTER("Clear", (double)inRectCount, (double)inFlags, (double)inColor, (double)inZ,
                    (double)inStencil);
  // The bound depth surface is part of the check, because whether depth or stencil can be cleared
  // depends on it.
  if (!D3DCheckClearArgs(inRectCount, inRects, inFlags, mDepthStencil))
    return D3DERR_INVALIDCALL;
  return Self().ClearTargets(inRectCount, inRects, inFlags, inColor, inZ, inStencil);
}

template <class Types>
HRESULT D3DStandInDevice<Types>::SetViewport(const D3DVIEWPORT9* inViewport)
{
  D3D_STANDIN_ENTER("SetViewport", inViewport ? (double)inViewport->X : -1,
                    inViewport ? (double)inViewport->Y : -1, inViewport ? (double)inViewport->Width : -1,
                    inViewport ? (double)inViewport->Height : -1, inViewport ? (double)inViewport->MinZ : -1,
                    inViewport ? (double)inViewport->MaxZ : -1);
  // The viewport is judged against render target 0, so a caller changing both must set the target
  // first; setting target 0 afterwards would also overwrite the viewport.
  if (!D3DValidViewport(inViewport, mRenderTargets[0]))
    return D3DERR_INVALIDCALL;
  mViewport = *inViewport;
  Self().OnStatesChanged();
  return D3D_OK;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::GetViewport(D3DVIEWPORT9* outViewport)
{
  D3D_STANDIN_ENTER("GetViewport");
  if (!outViewport)
    return D3DERR_INVALIDCALL;
  *outViewport = mViewport;
  return D3D_OK;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::SetScissorRect(const RECT* inRect)
{
  D3D_STANDIN_ENTER("SetScissorRect", inRect ? (double)inRect->left : -1, inRect ? (double)inRect->top : -1,
                    inRect ? (double)inRect->right : -1, inRect ? (double)inRect->bottom : -1);
  // Unlike the viewport, the scissor rectangle is checked without regard to the bound target.
  if (!D3DValidScissorRect(inRect))
    return D3DERR_INVALIDCALL;
  mScissor = *inRect;
  Self().OnStatesChanged();
  return D3D_OK;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::SetRenderState(D3DRENDERSTATETYPE inState, DWORD inValue)
{
  D3D_STANDIN_ENTER("SetRenderState", (double)inState, (double)inValue);
  if (!D3DValidRenderStateType(inState))
    return D3DERR_INVALIDCALL;
  mRenderStates[inState] = inValue;
  // Called even when the value is the same as before, unlike in SetSamplerState.
  Self().OnStatesChanged();
  return D3D_OK;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::GetRenderState(D3DRENDERSTATETYPE inState, DWORD* outValue)
{
  D3D_STANDIN_ENTER("GetRenderState", (double)inState);
  if (!outValue || !D3DValidRenderStateType(inState))
    return D3DERR_INVALIDCALL;
  *outValue = D3DGetRenderStateValue(mRenderStates, inState);
  return D3D_OK;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::SetTexture(DWORD inStage, IDirect3DBaseTexture9* inTexture)
{
  // The base interface may stand for a plain or a cube texture, so the device's Types does the
  // conversion instead of a plain static_cast.
  BoundTexture* texture = Types::AsBoundTexture(inTexture);
  D3D_STANDIN_ENTER("SetTexture", (double)inStage, texture);
  if (!D3DIsSamplerStage(inStage))
    return D3DERR_INVALIDCALL;
  // Bound without a count, as the targets are. No hook runs on binding, though Unbind does report
  // a slot it empties.
  mTextures[D3DSamplerSlot(inStage)] = texture;
  return D3D_OK;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::SetSamplerState(DWORD inStage, D3DSAMPLERSTATETYPE inType, DWORD inValue)
{
  D3D_STANDIN_ENTER("SetSamplerState", (double)inStage, (double)inType, (double)inValue);
  if (!D3DIsSamplerStage(inStage) || inType < D3DSAMP_ADDRESSU || inType > D3DSAMP_MAXANISOTROPY)
    return D3DERR_INVALIDCALL;
  uint32_t slot = D3DSamplerSlot(inStage);
  // The hook runs only on a real change, so setting the same value again costs the device nothing.
  if (mSamplerStates[slot][inType] != inValue)
  {
    mSamplerStates[slot][inType] = inValue;
    Self().OnSamplerChanged(slot);
  }
  return D3D_OK;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::CreateVertexDeclaration(const D3DVERTEXELEMENT9* inElements,
                                                         IDirect3DVertexDeclaration9** outDeclaration)
{
  if (outDeclaration)
    *outDeclaration = nullptr;
  // Counted before the lock and before the null test below, because the count is part of the log
  // entry; the counting therefore has to cope with a null array.
  size_t count = D3DCountDeclarationElements(inElements);
  D3D_STANDIN_ENTER("CreateVertexDeclaration", (double)count);
  // The order matters: the null and length tests guard the walk over the elements, and the
  // device's own AcceptDeclaration is asked only about a list that passed the general checks.
  if (!outDeclaration || !inElements || count > kStandInMaxDeclarationElements ||
      !D3DCheckDeclarationElements(inElements, count) || !Self().AcceptDeclaration(inElements, count))
    return D3DERR_INVALIDCALL;
  Declaration* declaration = new Declaration();
  // The elements are copied, so the caller's array need not outlive the call.
  declaration->mElements.assign(inElements, inElements + count);
  // The caller names no pool for a declaration; it is recorded as managed, so the check in Reset
  // does not see it as a default-pool resource.
  Register(declaration, ESK_Declaration, D3DPOOL_MANAGED);
  *outDeclaration = declaration;
  return D3D_OK;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::SetVertexDeclaration(IDirect3DVertexDeclaration9* inDeclaration)
{
  Declaration* declaration = static_cast<Declaration*>(inDeclaration);
  D3D_STANDIN_ENTER("SetVertexDeclaration", declaration);
  // No check is made: null is valid and unbinds the declaration.
  mDeclaration = declaration;
  return D3D_OK;
}

// Does the whole work of both shader calls. inName is the name given to Enter, so each call is
// still logged under its own name.
template <class Types>
template <class Shader, class Interface>
HRESULT D3DStandInDevice<Types>::MakeShader(const char* inName, const void* inByteCode, UINT inSize,
                                            uint32_t inStage, Interface** outShader)
{
  if (outShader)
    *outShader = nullptr;
  D3D_STANDIN_ENTER(inName, (double)inSize);
  D3DShaderByteCode code;
  // The stage is read from the byte code and must match the call, so pixel shader code given to
  // CreateVertexShader fails.
  if (!outShader || !D3DReadShaderByteCode(inByteCode, inSize, code) || code.mStage != inStage)
    return D3DERR_INVALIDCALL;
  Shader* shader = new Shader();
  shader->mCode = std::move(code);
  Register(shader, ESK_Shader, D3DPOOL_MANAGED);
  // Runs after Register, so the device gets a shader that has its code, its device and its place
  // in mLive.
  Self().OnShaderMade(shader);
  *outShader = shader;
  return D3D_OK;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::CreateVertexShader(const void* inByteCode, UINT inSize,
                                                    IDirect3DVertexShader9** outShader)
{
  // There is no D3D_STANDIN_ENTER here because MakeShader does it; a second one would show the
  // call to the device twice.
  return MakeShader<VertexShader>("CreateVertexShader", inByteCode, inSize, ED3DSS_Vertex, outShader);
}

template <class Types>
HRESULT D3DStandInDevice<Types>::CreatePixelShader(const void* inByteCode, UINT inSize,
                                                   IDirect3DPixelShader9** outShader)
{
  return MakeShader<PixelShader>("CreatePixelShader", inByteCode, inSize, ED3DSS_Pixel, outShader);
}

template <class Types>
HRESULT D3DStandInDevice<Types>::SetVertexShader(IDirect3DVertexShader9* inShader)
{
  VertexShader* shader = static_cast<VertexShader*>(inShader);
  D3D_STANDIN_ENTER("SetVertexShader", shader);
  // Null is accepted and leaves no vertex shader bound; as with the other slots, no count is
  // taken.
  mVertexShader = shader;
  return D3D_OK;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::SetPixelShader(IDirect3DPixelShader9* inShader)
{
  PixelShader* shader = static_cast<PixelShader*>(inShader);
  D3D_STANDIN_ENTER("SetPixelShader", shader);
  mPixelShader = shader;
  return D3D_OK;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::SetVertexShaderConstantF(UINT inStartRegister, const float* inData,
                                                          UINT inVector4fCount)
{
  D3D_STANDIN_ENTER("SetVertexShaderConstantF", (double)inStartRegister, (double)inVector4fCount);
  // The log has the start and the count but not the values. The hook below runs after every
  // successful store, even if the values did not change.
  if (!StoreConstants(mVertexConstants, kStandInVertexConstants, inStartRegister, inData, inVector4fCount))
    return D3DERR_INVALIDCALL;
  Self().OnVertexConstantsChanged();
  return D3D_OK;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::SetPixelShaderConstantF(UINT inStartRegister, const float* inData,
                                                         UINT inVector4fCount)
{
  D3D_STANDIN_ENTER("SetPixelShaderConstantF", (double)inStartRegister, (double)inVector4fCount);
  // The same steps as for vertex constants, but with the pixel registers' own array and limit.
  if (!StoreConstants(mPixelConstants, kStandInPixelConstants, inStartRegister, inData, inVector4fCount))
    return D3DERR_INVALIDCALL;
  Self().OnPixelConstantsChanged();
  return D3D_OK;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::SetStreamSource(UINT inStream, IDirect3DVertexBuffer9* inBuffer,
                                                 UINT inOffset, UINT inStride)
{
  VertexBuffer* buffer = static_cast<VertexBuffer*>(inBuffer);
  D3D_STANDIN_ENTER("SetStreamSource", (double)inStream, buffer, (double)inOffset, (double)inStride);
  if (!D3DValidStreamSource(inStream, buffer, inOffset))
    return D3DERR_INVALIDCALL;
  // Buffer, offset and stride change together and only after the check, so a refused call leaves
  // the old binding complete.
  mStreams[inStream] = buffer;
  mStreamOffsets[inStream] = inOffset;
  mStreamStrides[inStream] = inStride;
  return D3D_OK;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::SetStreamSourceFreq(UINT inStream, UINT inSetting)
{
  D3D_STANDIN_ENTER("SetStreamSourceFreq", (double)inStream, (double)inSetting);
  if (!D3DValidStreamFrequency(inStream, inSetting))
    return D3DERR_INVALIDCALL;
  // Kept as given, with any flag bits still in it; whoever reads it has to take them apart.
  mStreamFrequencies[inStream] = inSetting;
  return D3D_OK;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::SetIndices(IDirect3DIndexBuffer9* inBuffer)
{
  IndexBuffer* buffer = static_cast<IndexBuffer*>(inBuffer);
  D3D_STANDIN_ENTER("SetIndices", buffer);
  // Null unbinds the index buffer. DrawIndexedPrimitiveUP also empties this slot, so it has to be
  // set again after such a draw.
  mIndices = buffer;
  return D3D_OK;
}

template <class Types>
HRESULT D3DStandInDevice<Types>::DrawPrimitiveUP(D3DPRIMITIVETYPE inType, UINT inPrimitiveCount,
                                                 const void* inVertices, UINT inStride)
{
  D3D_STANDIN_ENTER("DrawPrimitiveUP", (double)inType, (double)inPrimitiveCount, (double)inStride);
  if (!D3DValidDrawUPArgs(inType, inPrimitiveCount, inVertices, inStride))
    return D3DERR_INVALIDCALL;
  // A user-pointer draw leaves stream 0 unbound on the real device.
  mStreams[0] = nullptr;
  // Stream 0 is already unbound at this point, so it stays so even if DrawUP fails; a call refused
  // by the check above keeps its binding. The stream's offset and stride are not cleared.
  return Self().DrawUP(inType, inPrimitiveCount, inVertices, inStride);
}

template <class Types>
HRESULT D3DStandInDevice<Types>::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE inType, UINT inMinVertexIndex,
                                                        UINT inVertexCount, UINT inPrimitiveCount,
                                                        const void* inIndices, D3DFORMAT inIndexFormat,
                                                        const void* inVertices, UINT inStride)
{
  D3D_STANDIN_ENTER("DrawIndexedPrimitiveUP", (double)inType, (double)inMinVertexIndex, (double)inVertexCount,
                    (double)inPrimitiveCount, (double)inIndexFormat, (double)inStride);
  if (!D3DValidDrawIndexedUPArgs(inType, inVertexCount, inPrimitiveCount, inIndices, inIndexFormat,
                                 inVertices, inStride))
    return D3DERR_INVALIDCALL;
  // Both the vertices and the indexes come from the caller's memory, so the index buffer is
  // unbound together with stream 0.
  mStreams[0] = nullptr;
  mIndices = nullptr;
  return Self().DrawIndexedUP(inType, inMinVertexIndex, inVertexCount, inPrimitiveCount, inIndices,
                              inIndexFormat, inVertices, inStride);
}

template <class Types>
HRESULT D3DStandInDevice<Types>::DrawIndexedPrimitive(D3DPRIMITIVETYPE inType, int32_t inBaseVertexIndex,
                                                      UINT inMinVertexIndex, UINT inVertexCount,
                                                      UINT inStartIndex, UINT inPrimitiveCount)
{
  D3D_STANDIN_ENTER("DrawIndexedPrimitive", (double)inType, (double)inBaseVertexIndex,
                    (double)inMinVertexIndex, (double)inVertexCount, (double)inStartIndex,
                    (double)inPrimitiveCount);
  // The check looks at the index buffer and stream 0 as bound now. Both are null after
  // DrawIndexedPrimitiveUP, until SetIndices and SetStreamSource are called again. The base and
  // minimum vertex index take no part in the check and go on to DrawIndexed as given.
  if (!D3DValidDrawIndexedArgs(inType, inVertexCount, inStartIndex, inPrimitiveCount, mIndices, mStreams[0]))
    return D3DERR_INVALIDCALL;
  return Self().DrawIndexed(inType, inBaseVertexIndex, inMinVertexIndex, inVertexCount, inStartIndex,
                            inPrimitiveCount);
}

#undef D3D_STANDIN_ENTER
