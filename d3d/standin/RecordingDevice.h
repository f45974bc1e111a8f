// The recording device: a Direct3D 9 stand-in that draws nothing but keeps every call.
//
// Unit tests and tools run the back end against it. Each call is logged with its name and its
// arguments as numbers (resources by their id, null as 0); a result can be injected into the
// nth coming call of a name; buffers, textures and surfaces have CPU memory behind them, with
// rows at a pitch rounded up to 32 bytes so that callers' row-by-row paths are exercised.
// Clears, render-target read-backs and copies really move bytes; draws are only recorded.
// Every call takes the device lock (the engine creates the device multithreaded).
#pragma once

#include "d3d/standin/D3D9StandIn.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct D3DRecordedCall
{
  std::string mName;
  std::vector<double> mArgs;

  // "Name(a, b, c)" with integers printed as integers.
  std::string ToString() const;
};

// Call log and injected results, shared by the Direct3D object and its devices.
class D3DCallRecorder
{
public:
  // The nth coming call (1 = the next one) named inName answers inResult and does nothing.
  void InjectResult(const char* inName, uint32_t inNth, HRESULT inResult);
  const std::vector<D3DRecordedCall>& GetCalls() const { return mCalls; }
  std::vector<std::string> GetCallTexts() const;
  void ClearCalls() { mCalls.clear(); }
  // Logs the call; returns D3D_OK or the injected result for it.
  HRESULT Record(const char* inName, std::initializer_list<double> inArgs);

private:
  struct Injection
  {
    std::string mName;
    uint32_t mRemaining;
    HRESULT mResult;
  };
  std::vector<D3DRecordedCall> mCalls;
  std::vector<Injection> mInjections;
};

constexpr uint32_t kRecordingVertexConstants = 256;
constexpr uint32_t kRecordingPixelConstants = 224;
constexpr uint32_t kRecordingRenderTargets = 4;
constexpr uint32_t kRecordingPixelSamplers = 16;
constexpr uint32_t kRecordingVertexSamplers = 4;
constexpr uint32_t kRecordingMaxDimension = 8192;

// The Direct3D object of the recording back end.
class D3DRecording : public IDirect3D9
{
public:
  D3DRecording();
  uint32_t AddRef() override;
  uint32_t Release() override;
  HRESULT CheckDeviceFormat(UINT inAdapter, D3DDEVTYPE inDeviceType, D3DFORMAT inAdapterFormat, DWORD inUsage,
                            D3DRESOURCETYPE inType, D3DFORMAT inCheckFormat) override;
  HRESULT CheckDeviceMultiSampleType(UINT inAdapter, D3DDEVTYPE inDeviceType, D3DFORMAT inFormat,
                                     BOOL inWindowed, D3DMULTISAMPLE_TYPE inType,
                                     DWORD* outQualityLevels) override;
  HRESULT CreateDevice(UINT inAdapter, D3DDEVTYPE inDeviceType, HWND inFocusWindow, DWORD inFlags,
                       D3DPRESENT_PARAMETERS* ioParameters, IDirect3DDevice9** outDevice) override;

  D3DCallRecorder& GetRecorder() { return *mRecorder; }
  std::recursive_mutex& GetLock() { return *mLock; }
  const std::shared_ptr<D3DCallRecorder>& GetRecorderShared() const { return mRecorder; }
  const std::shared_ptr<std::recursive_mutex>& GetLockShared() const { return mLock; }

private:
  ~D3DRecording() override = default;
  uint32_t mRefs = 1;
  std::shared_ptr<D3DCallRecorder> mRecorder;
  std::shared_ptr<std::recursive_mutex> mLock;
};

class D3DRecordingDevice;

// Shared by every recorded resource: reference count, id for the log, the device lock.
class D3DRecordingResourceBase
{
public:
  uint32_t GetId() const { return mId; }
  D3DPOOL GetPool() const { return mPool; }

protected:
  friend class D3DRecordingDevice;
  // GetDevice of every resource: the caller gets a reference of its own.
  HRESULT HandOutDevice(IDirect3DDevice9** outDevice);

  D3DRecordingDevice* mDevice = nullptr;
  uint32_t mId = 0;
  uint32_t mRefs = 1;
  D3DPOOL mPool = D3DPOOL_DEFAULT;
};

class D3DRecordingSurface;
class D3DRecordingTexture;
class D3DRecordingCubeTexture;
class D3DRecordingVertexBuffer;
class D3DRecordingIndexBuffer;
class D3DRecordingVertexDeclaration;
class D3DRecordingVertexShader;
class D3DRecordingPixelShader;

class D3DRecordingDevice : public IDirect3DDevice9
{
public:
  D3DRecordingDevice(D3DRecording* inOwner, const D3DPRESENT_PARAMETERS& inParameters);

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
  D3DCallRecorder& GetRecorder() { return *mRecorder; }
  const float* GetVertexConstants() const { return mVertexConstants; }
  const float* GetPixelConstants() const { return mPixelConstants; }
  DWORD GetSamplerStateValue(DWORD inStage, D3DSAMPLERSTATETYPE inType) const;
  // Ids of what is bound (0 for nothing).
  uint32_t GetTextureId(DWORD inStage) const;
  uint32_t GetStreamSourceId(UINT inStream) const;
  UINT GetStreamFrequency(UINT inStream) const;
  const RECT& GetScissorRect() const { return mScissor; }
  // Resources of any kind alive now (the device's own back buffer and depth surface excluded).
  size_t GetLiveResourceCount() const;
  uint32_t GetPresentCount() const { return mPresentCount; }

  // Internal: the resources call these.
  std::recursive_mutex& GetLock() { return *mLock; }
  const std::shared_ptr<std::recursive_mutex>& GetLockShared() const { return mLock; }
  void Register(D3DRecordingResourceBase* inResource, uint32_t inKind, D3DPOOL inPool);
  void Unregister(D3DRecordingResourceBase* inResource);
  // Clears every binding slot that holds the object (it is going away).
  void Unbind(D3DRecordingResourceBase* inObject);
  HRESULT RecordCall(const char* inName, std::initializer_list<double> inArgs);

private:
  ~D3DRecordingDevice() override;
  friend class D3DRecording;
  void CreateImplicitSurfaces(const D3DPRESENT_PARAMETERS& inParameters);
  void ReleaseImplicitSurfaces();
  void ResetStates();
  void ClearSurface(D3DRecordingSurface* inSurface, const RECT& inRect, DWORD inFlags, DWORD inColor,
                    float inZ, DWORD inStencil);

  uint32_t mRefs = 1;
  D3DRecording* mOwner;
  std::shared_ptr<D3DCallRecorder> mRecorder;
  std::shared_ptr<std::recursive_mutex> mLock;
  uint32_t mNextId = 1;
  std::map<D3DRecordingResourceBase*, std::pair<uint32_t, D3DPOOL>> mLive;

  D3DPRESENT_PARAMETERS mParameters = {};
  D3DRecordingSurface* mBackBuffer = nullptr;
  D3DRecordingSurface* mAutoDepth = nullptr;
  bool mInScene = false;
  uint32_t mPresentCount = 0;

  // Bindings hold no reference (a resource holds the device, so that would be a cycle); a
  // resource that goes away is unbound from every slot instead.
  D3DRecordingSurface* mRenderTargets[kRecordingRenderTargets] = {};
  D3DRecordingSurface* mDepthStencil = nullptr;
  D3DRecordingResourceBase* mTextures[kRecordingPixelSamplers + kRecordingVertexSamplers] = {};
  D3DRecordingVertexBuffer* mStreams[16] = {};
  UINT mStreamOffsets[16] = {};
  UINT mStreamStrides[16] = {};
  UINT mStreamFrequencies[16] = {};
  D3DRecordingIndexBuffer* mIndices = nullptr;
  D3DRecordingVertexDeclaration* mDeclaration = nullptr;
  D3DRecordingVertexShader* mVertexShader = nullptr;
  D3DRecordingPixelShader* mPixelShader = nullptr;

  D3DVIEWPORT9 mViewport = {};
  RECT mScissor = {};
  std::map<uint32_t, DWORD> mRenderStates;
  DWORD mSamplerStates[kRecordingPixelSamplers + kRecordingVertexSamplers][14] = {};
  float mVertexConstants[kRecordingVertexConstants * 4] = {};
  float mPixelConstants[kRecordingPixelConstants * 4] = {};
};

// Injections the next recording Direct3D object starts with, for code that makes its own
// Direct3D object (device creation).
void D3DRecordingInjectAtCreation(const char* inName, uint32_t inNth, HRESULT inResult);

// The recording Direct3D object behind an interface pointer that Direct3DCreate9 gave, or null.
D3DRecording* D3DAsRecording(IDirect3D9* inD3D);
D3DRecordingDevice* D3DAsRecordingDevice(IDirect3DDevice9* inDevice);
