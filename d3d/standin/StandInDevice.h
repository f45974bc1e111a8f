// The bookkeeping both Direct3D 9 stand-in devices share: live resources, binding slots,
// viewport, scissor, render and sampler states, constants, the implicit surfaces, and every
// device call's argument checks. The recording device and the OpenGL one derive from it and add
// only what differs.
//
// D3DStandInDevice is a template over a Types struct that names the device (Types::Device, the
// class deriving from it) and its resource classes, so that slots hold the device's own types.
// What a device adds to a call it gets through hooks the base calls on Types::Device directly
// (no virtual call): Enter (every call; the recording device logs it and may answer with an
// injected result), On*Changed (the OpenGL device marks what it must send again), and the work
// that is the device's own (show a frame, copy, read back, clear, draw). The base gives each hook
// a default that does nothing.
//
// The member definitions are in StandInDeviceImplLocal.h, for the two devices' sources only.
#pragma once

#include "d3d/standin/D3D9StandIn.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

constexpr uint32_t kStandInVertexConstants = 256;
constexpr uint32_t kStandInPixelConstants = 224;
constexpr uint32_t kStandInRenderTargets = 4;
constexpr uint32_t kStandInPixelSamplers = 16;
constexpr uint32_t kStandInVertexSamplers = 4;
constexpr uint32_t kStandInSamplerSlots = kStandInPixelSamplers + kStandInVertexSamplers;
constexpr uint32_t kStandInStreams = 16;

template <class Types>
class D3DStandInDevice;

// What every resource of a stand-in device keeps: its device, its count and its pool.
template <class Device>
class D3DStandInResource
{
public:
  D3DPOOL GetPool() const { return mPool; }

protected:
  template <class>
  friend class D3DStandInDevice;
  Device* mDevice = nullptr;
  uint32_t mRefs = 1;
  D3DPOOL mPool = D3DPOOL_DEFAULT;
};

template <class Types>
class D3DStandInDevice : public IDirect3DDevice9
{
public:
  using Device = typename Types::Device;
  using Resource = typename Types::Resource;
  using Surface = typename Types::Surface;
  using BoundTexture = typename Types::BoundTexture;  // what a sampler slot holds
  using VertexBuffer = typename Types::VertexBuffer;
  using IndexBuffer = typename Types::IndexBuffer;
  using Declaration = typename Types::Declaration;
  using VertexShader = typename Types::VertexShader;
  using PixelShader = typename Types::PixelShader;

  uint32_t AddRef() override;
  uint32_t Release() override;

  HRESULT TestCooperativeLevel() override;
  HRESULT GetDeviceCaps(D3DCAPS9* outCaps) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* ioParameters) override;
  HRESULT Present(const RECT* inSourceRect, const RECT* inDestRect, HWND inDestWindow,
                  const void* inDirtyRegion) override;
  HRESULT GetBackBuffer(UINT inSwapChain, UINT inIndex, D3DBACKBUFFER_TYPE inType,
                        IDirect3DSurface9** outSurface) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT CreateTexture(UINT inWidth, UINT inHeight, UINT inLevels, DWORD inUsage, D3DFORMAT inFormat,
                        D3DPOOL inPool, IDirect3DTexture9** outTexture, HANDLE* inShared) override;
  HRESULT CreateCubeTexture(UINT inEdgeLength, UINT inLevels, DWORD inUsage, D3DFORMAT inFormat,
                            D3DPOOL inPool, IDirect3DCubeTexture9** outTexture, HANDLE* inShared) override;
  HRESULT CreateVertexBuffer(UINT inLength, DWORD inUsage, DWORD inFVF, D3DPOOL inPool,
                             IDirect3DVertexBuffer9** outBuffer, HANDLE* inShared) override;
  HRESULT CreateIndexBuffer(UINT inLength, DWORD inUsage, D3DFORMAT inFormat, D3DPOOL inPool,
                            IDirect3DIndexBuffer9** outBuffer, HANDLE* inShared) override;
  HRESULT CreateRenderTarget(UINT inWidth, UINT inHeight, D3DFORMAT inFormat,
                             D3DMULTISAMPLE_TYPE inMultiSample, DWORD inQuality, BOOL inLockable,
                             IDirect3DSurface9** outSurface, HANDLE* inShared) override;
  HRESULT CreateDepthStencilSurface(UINT inWidth, UINT inHeight, D3DFORMAT inFormat,
                                    D3DMULTISAMPLE_TYPE inMultiSample, DWORD inQuality, BOOL inDiscard,
                                    IDirect3DSurface9** outSurface, HANDLE* inShared) override;
  HRESULT StretchRect(IDirect3DSurface9* inSource, const RECT* inSourceRect, IDirect3DSurface9* inDest,
                      const RECT* inDestRect, D3DTEXTUREFILTERTYPE inFilter) override;
  HRESULT GetRenderTargetData(IDirect3DSurface9* inRenderTarget, IDirect3DSurface9* inDest) override;
  HRESULT SetRenderTarget(DWORD inIndex, IDirect3DSurface9* inSurface) override;
  HRESULT GetRenderTarget(DWORD inIndex, IDirect3DSurface9** outSurface) override;
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* inSurface) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** outSurface) override;
  HRESULT Clear(DWORD inRectCount, const RECT* inRects, DWORD inFlags, DWORD inColor, float inZ,
                DWORD inStencil) override;
  HRESULT SetViewport(const D3DVIEWPORT9* inViewport) override;
  HRESULT GetViewport(D3DVIEWPORT9* outViewport) override;
  HRESULT SetScissorRect(const RECT* inRect) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE inState, DWORD inValue) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE inState, DWORD* outValue) override;
  HRESULT SetTexture(DWORD inStage, IDirect3DBaseTexture9* inTexture) override;
  HRESULT SetSamplerState(DWORD inStage, D3DSAMPLERSTATETYPE inType, DWORD inValue) override;
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* inElements,
                                  IDirect3DVertexDeclaration9** outDeclaration) override;
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* inDeclaration) override;
  HRESULT CreateVertexShader(const void* inByteCode, UINT inSize,
                             IDirect3DVertexShader9** outShader) override;
  HRESULT CreatePixelShader(const void* inByteCode, UINT inSize, IDirect3DPixelShader9** outShader) override;
  HRESULT SetVertexShader(IDirect3DVertexShader9* inShader) override;
  HRESULT SetPixelShader(IDirect3DPixelShader9* inShader) override;
  HRESULT SetVertexShaderConstantF(UINT inStartRegister, const float* inData, UINT inVector4fCount) override;
  HRESULT SetPixelShaderConstantF(UINT inStartRegister, const float* inData, UINT inVector4fCount) override;
  HRESULT SetStreamSource(UINT inStream, IDirect3DVertexBuffer9* inBuffer, UINT inOffset,
                          UINT inStride) override;
  HRESULT SetStreamSourceFreq(UINT inStream, UINT inSetting) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9* inBuffer) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE inType, UINT inPrimitiveCount, const void* inVertices,
                          UINT inStride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE inType, UINT inMinVertexIndex, UINT inVertexCount,
                                 UINT inPrimitiveCount, const void* inIndices, D3DFORMAT inIndexFormat,
                                 const void* inVertices, UINT inStride) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE inType, int32_t inBaseVertexIndex, UINT inMinVertexIndex,
                               UINT inVertexCount, UINT inStartIndex, UINT inPrimitiveCount) override;

  // Inspection for tests and tools (not part of the device interface).
  const float* GetVertexConstants() const { return mVertexConstants; }
  const float* GetPixelConstants() const { return mPixelConstants; }
  DWORD GetSamplerStateValue(DWORD inStage, D3DSAMPLERSTATETYPE inType) const;
  UINT GetStreamFrequency(UINT inStream) const;
  const RECT& GetScissorRect() const { return mScissor; }
  // Resources of any kind alive now (the device's own back buffer and depth surface excluded).
  size_t GetLiveResourceCount() const;
  uint32_t GetPresentCount() const { return mPresentCount; }

  // Internal: the resources call these.
  std::recursive_mutex& GetLock() { return *mLock; }
  const std::shared_ptr<std::recursive_mutex>& GetLockShared() const { return mLock; }
  void Register(Resource* inResource, uint32_t inKind, D3DPOOL inPool);
  void Unregister(Resource* inResource);
  // Clears every binding slot that holds the object (it is going away).
  void Unbind(Resource* inObject);

protected:
  // Holds inOwner until the device goes; the device takes inLock for every call.
  D3DStandInDevice(IDirect3D9* inOwner, std::shared_ptr<std::recursive_mutex> inLock,
                   const D3DPRESENT_PARAMETERS& inParameters);
  ~D3DStandInDevice() override;

  Device& Self() { return static_cast<Device&>(*this); }
  const Device& Self() const { return static_cast<const Device&>(*this); }

  // States after creation and Reset, then the implicit surfaces for inParameters.
  void StartStates(const D3DPRESENT_PARAMETERS& inParameters);
  // The device's own back buffer and depth surface; a device's destructor releases them while
  // its hooks can still run.
  void CreateImplicitSurfaces(const D3DPRESENT_PARAMETERS& inParameters);
  void ReleaseImplicitSurfaces();
  void ResetStates();
  // Makes the resource the device's (no registration): texture levels, implicit surfaces.
  void Adopt(Resource* inResource, D3DPOOL inPool);
  // A surface with its memory, or null when it cannot have it.
  Surface* NewSurface(UINT inWidth, UINT inHeight, D3DFORMAT inFormat, DWORD inUsage,
                      D3DMULTISAMPLE_TYPE inMultiSample, bool inLockable);
  // What CreateRenderTarget and CreateDepthStencilSurface do once their arguments are checked.
  HRESULT MakeStandAloneSurface(UINT inWidth, UINT inHeight, D3DFORMAT inFormat, DWORD inUsage,
                                D3DMULTISAMPLE_TYPE inMultiSample, bool inLockable,
                                IDirect3DSurface9** outSurface);
  template <class Buffer, class Interface>
  HRESULT MakeBuffer(UINT inLength, DWORD inUsage, D3DFORMAT inFormat, D3DPOOL inPool, uint32_t inKind,
                     Interface** outBuffer);
  // Set*ShaderConstantF into ioRegisters (inRegisters of them); false when the range is wrong.
  bool StoreConstants(float* ioRegisters, uint32_t inRegisters, UINT inStartRegister, const float* inData,
                      UINT inVector4fCount);
  template <class Texture>
  HRESULT MakeTexture(UINT inWidth, UINT inHeight, UINT inFaces, UINT inLevels, DWORD inUsage,
                      D3DFORMAT inFormat, D3DPOOL inPool, Texture** outTexture);
  // A shader of byte code for inStage (a D3DShaderByteCode stage).
  template <class Shader, class Interface>
  HRESULT MakeShader(const char* inName, const void* inByteCode, UINT inSize, uint32_t inStage,
                     Interface** outShader);
  // The rectangles a Clear touches (viewport, and scissor when its test is on); false when none.
  bool GetClearRects(DWORD inRectCount, const RECT* inRects, std::vector<RECT>& outRects);

  // Hooks (see the top of the file); a device declares its own to replace one.
  template <class... Args>
  HRESULT Enter(const char* inName, const Args&... inArgs)
  {
    (void)inName;
    ((void)inArgs, ...);
    return D3D_OK;
  }
  void OnAdopt(Resource* inResource) { (void)inResource; }
  void OnTargetsChanged() {}
  void OnStatesChanged() {}
  void OnStatesReset() {}
  void OnSamplerChanged(uint32_t inSlot) { (void)inSlot; }
  void OnTextureUnbound(uint32_t inSlot) { (void)inSlot; }
  void OnVertexConstantsChanged() {}
  void OnPixelConstantsChanged() {}
  template <class Texture>
  void InitTexture(Texture& ioTexture, UINT inFaces, DWORD inUsage, D3DFORMAT inFormat)
  {
    (void)ioTexture, (void)inFaces, (void)inUsage, (void)inFormat;
  }
  template <class Texture>
  void InitLevel(Texture& ioTexture, Surface& ioLevel, UINT inFace, UINT inLevel)
  {
    (void)ioTexture, (void)ioLevel, (void)inFace, (void)inLevel;
  }
  template <class Shader>
  void OnShaderMade(Shader* inShader)
  {
    (void)inShader;
  }
  void BeforeDeleteSurface(Surface* inSurface) { (void)inSurface; }
  HRESULT CheckMultiSample(D3DMULTISAMPLE_TYPE inType) const
  {
    (void)inType;
    return D3D_OK;
  }
  bool AcceptDeclaration(const D3DVERTEXELEMENT9* inElements, size_t inCount) const
  {
    (void)inElements, (void)inCount;
    return true;
  }
  HRESULT ShowFrame(const RECT* inSourceRect, const RECT* inDestRect, HWND inDestWindow)
  {
    (void)inSourceRect, (void)inDestRect, (void)inDestWindow;
    return D3D_OK;
  }
  HRESULT DrawUP(D3DPRIMITIVETYPE inType, UINT inPrimitiveCount, const void* inVertices, UINT inStride)
  {
    (void)inType, (void)inPrimitiveCount, (void)inVertices, (void)inStride;
    return D3D_OK;
  }
  HRESULT DrawIndexedUP(D3DPRIMITIVETYPE inType, UINT inMinVertexIndex, UINT inVertexCount,
                        UINT inPrimitiveCount, const void* inIndices, D3DFORMAT inIndexFormat,
                        const void* inVertices, UINT inStride)
  {
    (void)inType, (void)inMinVertexIndex, (void)inVertexCount, (void)inPrimitiveCount, (void)inIndices;
    (void)inIndexFormat, (void)inVertices, (void)inStride;
    return D3D_OK;
  }
  HRESULT DrawIndexed(D3DPRIMITIVETYPE inType, int32_t inBaseVertexIndex, UINT inMinVertexIndex,
                      UINT inVertexCount, UINT inStartIndex, UINT inPrimitiveCount)
  {
    (void)inType, (void)inBaseVertexIndex, (void)inMinVertexIndex, (void)inVertexCount, (void)inStartIndex;
    (void)inPrimitiveCount;
    return D3D_OK;
  }
  // Without a default (each device does its own): DWORD GetMaxAnisotropy(), and
  // HRESULT CopyRect(Surface*, const RECT&, Surface*, const RECT&, D3DTEXTUREFILTERTYPE),
  // HRESULT ReadBack(Surface* inSource, Surface* inDest),
  // HRESULT ClearTargets(DWORD, const RECT*, DWORD, DWORD, float, DWORD) after the flag checks.

  uint32_t mRefs = 1;
  IDirect3D9* mOwner;
  std::shared_ptr<std::recursive_mutex> mLock;
  // Each live resource with its kind and pool.
  std::map<Resource*, std::pair<uint32_t, D3DPOOL>> mLive;

  D3DPRESENT_PARAMETERS mParameters = {};
  Surface* mBackBuffer = nullptr;
  Surface* mAutoDepth = nullptr;
  bool mInScene = false;
  uint32_t mPresentCount = 0;

  // Bindings hold no reference (a resource holds the device, so that would be a cycle); a
  // resource that goes away is unbound from every slot instead.
  Surface* mRenderTargets[kStandInRenderTargets] = {};
  Surface* mDepthStencil = nullptr;
  BoundTexture* mTextures[kStandInSamplerSlots] = {};
  VertexBuffer* mStreams[kStandInStreams] = {};
  UINT mStreamOffsets[kStandInStreams] = {};
  UINT mStreamStrides[kStandInStreams] = {};
  UINT mStreamFrequencies[kStandInStreams] = {};
  IndexBuffer* mIndices = nullptr;
  Declaration* mDeclaration = nullptr;
  VertexShader* mVertexShader = nullptr;
  PixelShader* mPixelShader = nullptr;

  D3DVIEWPORT9 mViewport = {};
  RECT mScissor = {};
  std::map<uint32_t, DWORD> mRenderStates;
  DWORD mSamplerStates[kStandInSamplerSlots][14] = {};
  float mVertexConstants[kStandInVertexConstants * 4] = {};
  float mPixelConstants[kStandInPixelConstants * 4] = {};
};
