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
#include "d3d/standin/StandInDevice.h"

#include <atomic>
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

// Shared by every recorded resource: its id for the log (device, count and pool are the
// shared resource's).
class D3DRecordingResourceBase : public D3DStandInResource<D3DRecordingDevice>
{
public:
  uint32_t GetId() const { return mId; }

protected:
  friend class D3DRecordingDevice;
  // GetDevice of every resource: the caller gets a reference of its own.
  HRESULT HandOutDevice(IDirect3DDevice9** outDevice);

  uint32_t mId = 0;
};

class D3DRecordingSurface;
class D3DRecordingTexture;
class D3DRecordingCubeTexture;
class D3DRecordingVertexBuffer;
class D3DRecordingIndexBuffer;
class D3DRecordingVertexDeclaration;
class D3DRecordingVertexShader;
class D3DRecordingPixelShader;

// The recording device's classes, for the shared device.
struct D3DRecordingTypes
{
  using Device = D3DRecordingDevice;
  using Resource = D3DRecordingResourceBase;
  using Surface = D3DRecordingSurface;
  using Texture = D3DRecordingTexture;
  using CubeTexture = D3DRecordingCubeTexture;
  using BoundTexture = D3DRecordingResourceBase;
  using VertexBuffer = D3DRecordingVertexBuffer;
  using IndexBuffer = D3DRecordingIndexBuffer;
  using Declaration = D3DRecordingVertexDeclaration;
  using VertexShader = D3DRecordingVertexShader;
  using PixelShader = D3DRecordingPixelShader;
  static BoundTexture* AsBoundTexture(IDirect3DBaseTexture9* inTexture);
};

// The shared device's members are made once, in RecordingDevice.cpp.
extern template class D3DStandInDevice<D3DRecordingTypes>;

class D3DRecordingDevice : public D3DStandInDevice<D3DRecordingTypes>
{
public:
  D3DRecordingDevice(D3DRecording* inOwner, const D3DPRESENT_PARAMETERS& inParameters);

  // Inspection for tests and tools (not part of the device interface); the shared device has
  // the rest.
  D3DCallRecorder& GetRecorder() { return *mRecorder; }
  // Ids of what is bound (0 for nothing).
  uint32_t GetTextureId(DWORD inStage) const;
  uint32_t GetStreamSourceId(UINT inStream) const;

  // The vertex bytes of the last user-pointer draw (DrawPrimitiveUP or DrawIndexedPrimitiveUP), as
  // the caller gave them.
  const std::vector<uint8_t>& GetLastUPVertices() const { return mLastUPVertices; }

  // The bytes the surfaces hold now. A surface holds its rows only once something draws into it
  // or reads it; until then (new, or cleared whole) it keeps one pixel value, so a target at the
  // largest size costs next to nothing until it is used.
  uint64_t GetSurfaceBytes() const { return mSurfaceBytes; }

  // Internal: the resources call these.
  HRESULT RecordCall(const char* inName, std::initializer_list<double> inArgs);
  void CountSurfaceBytes(int64_t inDelta) { mSurfaceBytes += uint64_t(inDelta); }

private:
  friend class D3DStandInDevice<D3DRecordingTypes>;
  ~D3DRecordingDevice() override;

  // Hooks of the shared device.
  template <class... Args>
  HRESULT Enter(const char* inName, const Args&... inArgs)
  {
    return mRecorder->Record(inName, {LogValue(inArgs)...});
  }
  static double LogValue(double inValue) { return inValue; }
  static double LogValue(const D3DRecordingResourceBase* inResource)
  {
    return inResource ? inResource->GetId() : 0;
  }
  void OnAdopt(D3DRecordingResourceBase* inResource) { inResource->mId = mNextId++; }
  DWORD GetMaxAnisotropy() const { return 16; }
  HRESULT CopyRect(D3DRecordingSurface* inSource, const RECT& inFrom, D3DRecordingSurface* inDest,
                   const RECT& inTo, D3DTEXTUREFILTERTYPE inFilter);
  HRESULT ReadBack(D3DRecordingSurface* inSource, D3DRecordingSurface* inDest);
  HRESULT ClearTargets(DWORD inRectCount, const RECT* inRects, DWORD inFlags, DWORD inColor, float inZ,
                       DWORD inStencil);
  HRESULT DrawUP(D3DPRIMITIVETYPE inType, UINT inPrimitiveCount, const void* inVertices, UINT inStride)
  {
    UINT vertices = inPrimitiveCount + 2;  // strips and fans
    if (inType == D3DPT_POINTLIST)
      vertices = inPrimitiveCount;
    else if (inType == D3DPT_LINELIST)
      vertices = inPrimitiveCount * 2;
    else if (inType == D3DPT_LINESTRIP)
      vertices = inPrimitiveCount + 1;
    else if (inType == D3DPT_TRIANGLELIST)
      vertices = inPrimitiveCount * 3;
    const uint8_t* bytes = static_cast<const uint8_t*>(inVertices);
    mLastUPVertices.assign(bytes, bytes + static_cast<size_t>(vertices) * inStride);
    return D3D_OK;
  }
  // Keeps the first inVertexCount vertices, as DrawUP keeps its own (the engine's indexed draws
  // pass the highest index plus one there).
  HRESULT DrawIndexedUP(D3DPRIMITIVETYPE inType, UINT inMinVertexIndex, UINT inVertexCount, UINT inPrimitiveCount,
                        const void* inIndices, D3DFORMAT inIndexFormat, const void* inVertices, UINT inStride)
  {
    (void)inType, (void)inMinVertexIndex, (void)inPrimitiveCount, (void)inIndices, (void)inIndexFormat;
    const uint8_t* bytes = static_cast<const uint8_t*>(inVertices);
    mLastUPVertices.assign(bytes, bytes + static_cast<size_t>(inVertexCount) * inStride);
    return D3D_OK;
  }
  void ClearSurface(D3DRecordingSurface* inSurface, const RECT& inRect, DWORD inFlags, DWORD inColor,
                    float inZ, DWORD inStencil);

  std::shared_ptr<D3DCallRecorder> mRecorder;
  std::atomic<uint64_t> mSurfaceBytes{0};
  uint32_t mNextId = 1;
  std::vector<uint8_t> mLastUPVertices;
};

// Injections the next recording Direct3D object starts with, for code that makes its own
// Direct3D object (device creation).
void D3DRecordingInjectAtCreation(const char* inName, uint32_t inNth, HRESULT inResult);

// The recording Direct3D object behind an interface pointer that Direct3DCreate9 gave, or null.
D3DRecording* D3DAsRecording(IDirect3D9* inD3D);
D3DRecordingDevice* D3DAsRecordingDevice(IDirect3DDevice9* inDevice);
