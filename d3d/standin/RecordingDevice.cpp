// The recording device (see the header): resources with CPU memory, a call log, injected
// results, and the checks the real device makes where the back end relies on their answers.
#include "d3d/standin/RecordingDevice.h"

#include "d3d/standin/ShaderByteCode.h"
#include "d3d/standin/StandInDeviceLocal.h"
#include "d3d/standin/StandInLocal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// The public limits are the ones both devices share.
static_assert(kRecordingVertexConstants == kStandInVertexConstants &&
              kRecordingPixelConstants == kStandInPixelConstants &&
              kRecordingRenderTargets == kStandInRenderTargets &&
              kRecordingPixelSamplers == kStandInPixelSamplers &&
              kRecordingVertexSamplers == kStandInVertexSamplers &&
              kRecordingMaxDimension == kStandInMaxDimension);

double Id(const D3DRecordingResourceBase* inResource)
{
  return inResource ? inResource->GetId() : 0;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Call log

std::string D3DRecordedCall::ToString() const
{
  std::string out = mName + "(";
  char number[64];
  for (size_t i = 0; i < mArgs.size(); ++i)
  {
    double value = mArgs[i];
    if (value == std::floor(value) && std::fabs(value) < 1e15)
      std::snprintf(number, sizeof(number), "%lld", (long long)value);
    else
      std::snprintf(number, sizeof(number), "%.9g", value);
    out += (i ? ", " : "");
    out += number;
  }
  return out + ")";
}

void D3DCallRecorder::InjectResult(const char* inName, uint32_t inNth, HRESULT inResult)
{
  if (inNth > 0)
    mInjections.push_back({inName, inNth, inResult});
}

std::vector<std::string> D3DCallRecorder::GetCallTexts() const
{
  std::vector<std::string> texts;
  texts.reserve(mCalls.size());
  for (const D3DRecordedCall& call : mCalls)
    texts.push_back(call.ToString());
  return texts;
}

HRESULT D3DCallRecorder::Record(const char* inName, std::initializer_list<double> inArgs)
{
  mCalls.push_back({inName, inArgs});
  HRESULT result = D3D_OK;
  for (size_t i = 0; i < mInjections.size();)
  {
    Injection& injection = mInjections[i];
    if (injection.mName == inName && --injection.mRemaining == 0)
    {
      if (result == D3D_OK)
        result = injection.mResult;
      mInjections.erase(mInjections.begin() + (ptrdiff_t)i);
      continue;
    }
    ++i;
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Resources

HRESULT D3DRecordingResourceBase::HandOutDevice(IDirect3DDevice9** outDevice)
{
  return D3DHandOutDevice(mDevice, outDevice);
}

class D3DRecordingSurface : public IDirect3DSurface9, public D3DRecordingResourceBase
{
public:
  // A stand-alone surface holds the device; a level of a texture forwards its count to it.
  IUnknownStandIn* mContainer = nullptr;
  bool mImplicit = false;
  UINT mWidth = 0, mHeight = 0;
  D3DFORMAT mFormat = D3DFMT_UNKNOWN;
  DWORD mUsage = 0;
  D3DMULTISAMPLE_TYPE mMultiSample = D3DMULTISAMPLE_NONE;
  bool mLockable = false;
  bool mLocked = false;
  uint32_t mPitch = 0;
  uint32_t mRowCount = 0;
  uint64_t mRowBytes = 0;
  std::vector<uint8_t> mBytes;

  bool Allocate()
  {
    if (!D3DGetPitchedLayout(mFormat, mWidth, mHeight, &mRowBytes, &mRowCount, &mPitch))
      return false;
    mBytes.assign((size_t)mPitch * mRowCount, 0);
    return true;
  }

  // The back buffer and the automatic depth surface belong to the device (one reference);
  // while a caller holds them too they hold the device, like every other resource.
  uint32_t AddRef() override { return D3DSurfaceAddRef(this, mDevice, mRefs); }
  uint32_t Release() override
  {
    return D3DSurfaceRelease(this, mDevice, mRefs, [] {});
  }

  D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT GetDevice(IDirect3DDevice9** outDevice) override { return this->HandOutDevice(outDevice); }

  void FillDesc(D3DSURFACE_DESC* outDesc) const
  {
    outDesc->Format = mFormat;
    outDesc->Type = D3DRTYPE_SURFACE;
    outDesc->Usage = mUsage;
    outDesc->Pool = mPool;
    outDesc->MultiSampleType = mMultiSample;
    outDesc->MultiSampleQuality = 0;
    outDesc->Width = mWidth;
    outDesc->Height = mHeight;
  }

  HRESULT GetDesc(D3DSURFACE_DESC* outDesc) override
  {
    std::lock_guard<std::recursive_mutex> guard(mDevice->GetLock());
    HRESULT result = mDevice->RecordCall("GetDesc", {Id(this)});
    if (result != D3D_OK)
      return result;
    if (!outDesc)
      return D3DERR_INVALIDCALL;
    FillDesc(outDesc);
    return D3D_OK;
  }

  HRESULT LockRect(D3DLOCKED_RECT* outLocked, const RECT* inRect, DWORD inFlags) override
  {
    std::lock_guard<std::recursive_mutex> guard(mDevice->GetLock());
    if (outLocked)
      *outLocked = {0, nullptr};
    HRESULT result = mDevice->RecordCall(
        "LockRect",
        {Id(this), inRect ? (double)inRect->left : -1, inRect ? (double)inRect->top : -1,
         inRect ? (double)inRect->right : -1, inRect ? (double)inRect->bottom : -1, (double)inFlags});
    if (result != D3D_OK)
      return result;
    size_t offset;
    if (!outLocked || !D3DCheckSurfaceLock(*this, inRect, offset))
      return D3DERR_INVALIDCALL;
    mLocked = true;
    outLocked->Pitch = (int32_t)mPitch;
    outLocked->pBits = mBytes.data() + offset;
    return D3D_OK;
  }

  HRESULT UnlockRect() override
  {
    std::lock_guard<std::recursive_mutex> guard(mDevice->GetLock());
    HRESULT result = mDevice->RecordCall("UnlockRect", {Id(this)});
    if (result != D3D_OK)
      return result;
    if (!mLocked)
      return D3DERR_INVALIDCALL;
    mLocked = false;
    return D3D_OK;
  }

  ~D3DRecordingSurface() override = default;
};

namespace
{
D3DRecordingSurface* AsRecordingSurface(IDirect3DSurface9* inSurface)
{
  return static_cast<D3DRecordingSurface*>(inSurface);
}
}  // namespace

// Objects owned by their count alone: textures, buffers, declarations, shaders.
template <class Interface>
using D3DRecordingObject = D3DStandInCountedObject<Interface, D3DRecordingResourceBase>;

// Textures own their level surfaces; the levels' counts are the texture's.
template <class Interface, D3DRESOURCETYPE kType, uint32_t kFaces>
class D3DRecordingTextureOf : public D3DRecordingObject<Interface>
{
protected:
  using D3DRecordingObject<Interface>::mDevice;
  using D3DRecordingObject<Interface>::mRefs;

public:
  UINT mLevelCount = 0;
  std::vector<D3DRecordingSurface*> mLevels;  // face-major: face * mLevelCount + level

  ~D3DRecordingTextureOf() override
  {
    for (D3DRecordingSurface* level : mLevels)
    {
      mDevice->Unbind(level);
      delete level;
    }
  }

  D3DRESOURCETYPE GetType() override { return kType; }
  HRESULT GetDevice(IDirect3DDevice9** outDevice) override { return this->HandOutDevice(outDevice); }
  DWORD GetLevelCount() override { return mLevelCount; }

  HRESULT GetLevel(const char* inName, UINT inFace, UINT inLevel, IDirect3DSurface9** outSurface)
  {
    std::lock_guard<std::recursive_mutex> guard(mDevice->GetLock());
    if (outSurface)
      *outSurface = nullptr;
    HRESULT result = kFaces == 1 ? mDevice->RecordCall(inName, {Id(this), (double)inLevel})
                                 : mDevice->RecordCall(inName, {Id(this), (double)inFace, (double)inLevel});
    if (result != D3D_OK)
      return result;
    return D3DHandOutLevel(mLevels, mLevelCount, kFaces, inFace, inLevel, mRefs, outSurface);
  }
};

class D3DRecordingTexture : public D3DRecordingTextureOf<IDirect3DTexture9, D3DRTYPE_TEXTURE, 1>
{
public:
  HRESULT GetSurfaceLevel(UINT inLevel, IDirect3DSurface9** outSurface) override
  {
    return GetLevel("GetSurfaceLevel", 0, inLevel, outSurface);
  }
};

class D3DRecordingCubeTexture : public D3DRecordingTextureOf<IDirect3DCubeTexture9, D3DRTYPE_CUBETEXTURE, 6>
{
public:
  HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES inFace, UINT inLevel, IDirect3DSurface9** outSurface) override
  {
    return GetLevel("GetCubeMapSurface", inFace, inLevel, outSurface);
  }
};

template <class Interface, D3DRESOURCETYPE kType>
class D3DRecordingBufferOf : public D3DRecordingObject<Interface>
{
public:
  std::vector<uint8_t> mBytes;
  DWORD mUsage = 0;
  D3DFORMAT mFormat = D3DFMT_UNKNOWN;
  bool mLocked = false;

  D3DRESOURCETYPE GetType() override { return kType; }
  HRESULT GetDevice(IDirect3DDevice9** outDevice) override { return this->HandOutDevice(outDevice); }

  HRESULT Lock(UINT inOffset, UINT inSize, void** outData, DWORD inFlags) override
  {
    std::lock_guard<std::recursive_mutex> guard(this->mDevice->GetLock());
    if (outData)
      *outData = nullptr;
    HRESULT result =
        this->mDevice->RecordCall("Lock", {Id(this), (double)inOffset, (double)inSize, (double)inFlags});
    if (result != D3D_OK)
      return result;
    uint64_t size;
    if (!D3DGetBufferLockSize(mBytes.size(), inOffset, inSize, size) || !outData || mLocked)
      return D3DERR_INVALIDCALL;
    mLocked = true;
    *outData = mBytes.data() + inOffset;
    return D3D_OK;
  }

  HRESULT Unlock() override
  {
    std::lock_guard<std::recursive_mutex> guard(this->mDevice->GetLock());
    HRESULT result = this->mDevice->RecordCall("Unlock", {Id(this)});
    if (result != D3D_OK)
      return result;
    if (!mLocked)
      return D3DERR_INVALIDCALL;
    mLocked = false;
    return D3D_OK;
  }
};

class D3DRecordingVertexBuffer : public D3DRecordingBufferOf<IDirect3DVertexBuffer9, D3DRTYPE_VERTEXBUFFER>
{
};
class D3DRecordingIndexBuffer : public D3DRecordingBufferOf<IDirect3DIndexBuffer9, D3DRTYPE_INDEXBUFFER>
{
};

class D3DRecordingVertexDeclaration : public D3DRecordingObject<IDirect3DVertexDeclaration9>
{
public:
  std::vector<D3DVERTEXELEMENT9> mElements;
};

class D3DRecordingVertexShader : public D3DRecordingObject<IDirect3DVertexShader9>
{
public:
  D3DShaderByteCode mCode;
};

class D3DRecordingPixelShader : public D3DRecordingObject<IDirect3DPixelShader9>
{
public:
  D3DShaderByteCode mCode;
};

namespace
{
template <class T>
double IdOf(T* inObject)
{
  return inObject ? (double)static_cast<D3DRecordingResourceBase*>(inObject)->GetId() : 0;
}

D3DRecordingResourceBase* RecordingBaseOf(IDirect3DBaseTexture9* inTexture)
{
  if (!inTexture)
    return nullptr;
  if (inTexture->GetType() == D3DRTYPE_TEXTURE)
    return static_cast<D3DRecordingTexture*>(inTexture);
  return static_cast<D3DRecordingCubeTexture*>(inTexture);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Direct3D object

namespace
{
struct D3DPendingInjection
{
  std::string mName;
  uint32_t mNth;
  HRESULT mResult;
};
std::mutex sPendingInjectionLock;
std::vector<D3DPendingInjection> sPendingInjections;
}  // namespace

void D3DRecordingInjectAtCreation(const char* inName, uint32_t inNth, HRESULT inResult)
{
  std::lock_guard<std::mutex> guard(sPendingInjectionLock);
  sPendingInjections.push_back({inName, inNth, inResult});
}

D3DRecording::D3DRecording()
    : mRecorder(std::make_shared<D3DCallRecorder>()), mLock(std::make_shared<std::recursive_mutex>())
{
  std::lock_guard<std::mutex> guard(sPendingInjectionLock);
  for (const D3DPendingInjection& injection : sPendingInjections)
    mRecorder->InjectResult(injection.mName.c_str(), injection.mNth, injection.mResult);
  sPendingInjections.clear();
}

uint32_t D3DRecording::AddRef()
{
  std::lock_guard<std::recursive_mutex> guard(*mLock);
  return ++mRefs;
}

uint32_t D3DRecording::Release()
{
  std::shared_ptr<std::recursive_mutex> lock = mLock;
  std::lock_guard<std::recursive_mutex> guard(*lock);
  uint32_t left = --mRefs;
  if (left == 0)
    delete this;
  return left;
}

HRESULT D3DRecording::CheckDeviceFormat(UINT inAdapter, D3DDEVTYPE inDeviceType, D3DFORMAT inAdapterFormat,
                                        DWORD inUsage, D3DRESOURCETYPE inType, D3DFORMAT inCheckFormat)
{
  std::lock_guard<std::recursive_mutex> guard(*mLock);
  HRESULT result = mRecorder->Record(
      "CheckDeviceFormat", {(double)inAdapter, (double)inDeviceType, (double)inAdapterFormat, (double)inUsage,
                            (double)inType, (double)inCheckFormat});
  if (result != D3D_OK)
    return result;
  return D3DCheckFormatSupport(inAdapter, inUsage, inCheckFormat);
}

HRESULT D3DRecording::CheckDeviceMultiSampleType(UINT inAdapter, D3DDEVTYPE inDeviceType, D3DFORMAT inFormat,
                                                 BOOL inWindowed, D3DMULTISAMPLE_TYPE inType,
                                                 DWORD* outQualityLevels)
{
  std::lock_guard<std::recursive_mutex> guard(*mLock);
  HRESULT result = mRecorder->Record(
      "CheckDeviceMultiSampleType",
      {(double)inAdapter, (double)inDeviceType, (double)inFormat, (double)inWindowed, (double)inType});
  if (result != D3D_OK)
    return result;
  if (outQualityLevels)
    *outQualityLevels = 1;
  return inAdapter == D3DADAPTER_DEFAULT ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT D3DRecording::CreateDevice(UINT inAdapter, D3DDEVTYPE inDeviceType, HWND inFocusWindow, DWORD inFlags,
                                   D3DPRESENT_PARAMETERS* ioParameters, IDirect3DDevice9** outDevice)
{
  std::lock_guard<std::recursive_mutex> guard(*mLock);
  if (outDevice)
    *outDevice = nullptr;
  HRESULT result = mRecorder->Record(
      "CreateDevice", {(double)inAdapter, (double)inDeviceType, inFocusWindow ? 1.0 : 0.0, (double)inFlags,
                       ioParameters ? (double)ioParameters->BackBufferWidth : 0,
                       ioParameters ? (double)ioParameters->BackBufferHeight : 0});
  if (result != D3D_OK)
    return result;
  if (!outDevice || !ioParameters || inAdapter != D3DADAPTER_DEFAULT ||
      !D3DValidBackBufferSize(*ioParameters))
    return D3DERR_INVALIDCALL;
  *outDevice = new D3DRecordingDevice(this, *ioParameters);
  return D3D_OK;
}

D3DRecording* D3DAsRecording(IDirect3D9* inD3D)
{
  return static_cast<D3DRecording*>(inD3D);
}
D3DRecordingDevice* D3DAsRecordingDevice(IDirect3DDevice9* inDevice)
{
  return static_cast<D3DRecordingDevice*>(inDevice);
}

// ---------------------------------------------------------------------------------------------
// Device

D3DRecordingDevice::D3DRecordingDevice(D3DRecording* inOwner, const D3DPRESENT_PARAMETERS& inParameters)
    : mOwner(inOwner), mRecorder(inOwner->GetRecorderShared()), mLock(inOwner->GetLockShared())
{
  mOwner->AddRef();
  mParameters = inParameters;
  ResetStates();
  CreateImplicitSurfaces(inParameters);
}

D3DRecordingDevice::~D3DRecordingDevice()
{
  ReleaseImplicitSurfaces();
  mOwner->Release();
}

uint32_t D3DRecordingDevice::AddRef()
{
  std::lock_guard<std::recursive_mutex> guard(*mLock);
  return ++mRefs;
}

uint32_t D3DRecordingDevice::Release()
{
  std::shared_ptr<std::recursive_mutex> lock = mLock;
  std::lock_guard<std::recursive_mutex> guard(*lock);
  uint32_t left = --mRefs;
  if (left == 0)
    delete this;
  return left;
}

HRESULT D3DRecordingDevice::RecordCall(const char* inName, std::initializer_list<double> inArgs)
{
  return mRecorder->Record(inName, inArgs);
}

void D3DRecordingDevice::Register(D3DRecordingResourceBase* inResource, uint32_t inKind, D3DPOOL inPool)
{
  inResource->mDevice = this;
  inResource->mId = mNextId++;
  inResource->mPool = inPool;
  mLive[inResource] = {inKind, inPool};
  AddRef();
}

void D3DRecordingDevice::Unregister(D3DRecordingResourceBase* inResource)
{
  mLive.erase(inResource);
  Unbind(inResource);
}

size_t D3DRecordingDevice::GetLiveResourceCount() const
{
  std::lock_guard<std::recursive_mutex> guard(*mLock);
  return mLive.size();
}

void D3DRecordingDevice::Unbind(D3DRecordingResourceBase* inObject)
{
  auto same = [inObject](auto* inSlot)
  { return inSlot && static_cast<D3DRecordingResourceBase*>(inSlot) == inObject; };
  for (D3DRecordingSurface*& target : mRenderTargets)
    if (same(target))
      target = nullptr;
  if (same(mDepthStencil))
    mDepthStencil = nullptr;
  for (D3DRecordingResourceBase*& texture : mTextures)
    if (texture == inObject)
      texture = nullptr;
  for (D3DRecordingVertexBuffer*& stream : mStreams)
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

void D3DRecordingDevice::CreateImplicitSurfaces(const D3DPRESENT_PARAMETERS& inParameters)
{
  mParameters = inParameters;
  D3DFORMAT format = D3DBackBufferFormat(inParameters);
  mBackBuffer = new D3DRecordingSurface();
  mBackBuffer->mDevice = this;
  mBackBuffer->mId = mNextId++;
  mBackBuffer->mImplicit = true;
  mBackBuffer->mWidth = inParameters.BackBufferWidth;
  mBackBuffer->mHeight = inParameters.BackBufferHeight;
  mBackBuffer->mFormat = format;
  mBackBuffer->mUsage = D3DUSAGE_RENDERTARGET;
  mBackBuffer->Allocate();
  mRenderTargets[0] = mBackBuffer;
  if (inParameters.EnableAutoDepthStencil)
  {
    mAutoDepth = new D3DRecordingSurface();
    mAutoDepth->mDevice = this;
    mAutoDepth->mId = mNextId++;
    mAutoDepth->mImplicit = true;
    mAutoDepth->mWidth = inParameters.BackBufferWidth;
    mAutoDepth->mHeight = inParameters.BackBufferHeight;
    mAutoDepth->mFormat = D3DIsDepthFormat(inParameters.AutoDepthStencilFormat)
                              ? inParameters.AutoDepthStencilFormat
                              : D3DFMT_D24S8;
    mAutoDepth->mUsage = D3DUSAGE_DEPTHSTENCIL;
    mAutoDepth->Allocate();
    mDepthStencil = mAutoDepth;
  }
  mViewport = {0, 0, inParameters.BackBufferWidth, inParameters.BackBufferHeight, 0.0f, 1.0f};
  mScissor = {0, 0, (int32_t)inParameters.BackBufferWidth, (int32_t)inParameters.BackBufferHeight};
}

void D3DRecordingDevice::ReleaseImplicitSurfaces()
{
  for (D3DRecordingSurface* surface : {mBackBuffer, mAutoDepth})
  {
    if (!surface)
      continue;
    Unbind(surface);
    delete surface;
  }
  mBackBuffer = nullptr;
  mAutoDepth = nullptr;
}

void D3DRecordingDevice::ResetStates()
{
  mRenderStates = D3DDefaultRenderStates(mParameters.EnableAutoDepthStencil);
  for (auto& stage : mSamplerStates)
    D3DResetSamplerStates(stage);
  std::fill(std::begin(mTextures), std::end(mTextures), nullptr);
  std::fill(std::begin(mStreams), std::end(mStreams), nullptr);
  std::fill(std::begin(mStreamOffsets), std::end(mStreamOffsets), 0);
  std::fill(std::begin(mStreamStrides), std::end(mStreamStrides), 0);
  std::fill(std::begin(mStreamFrequencies), std::end(mStreamFrequencies), 1);
  std::fill(std::begin(mRenderTargets), std::end(mRenderTargets), nullptr);
  mDepthStencil = nullptr;
  mIndices = nullptr;
  mDeclaration = nullptr;
  mVertexShader = nullptr;
  mPixelShader = nullptr;
  std::fill(std::begin(mVertexConstants), std::end(mVertexConstants), 0.0f);
  std::fill(std::begin(mPixelConstants), std::end(mPixelConstants), 0.0f);
}

DWORD D3DRecordingDevice::GetSamplerStateValue(DWORD inStage, D3DSAMPLERSTATETYPE inType) const
{
  std::lock_guard<std::recursive_mutex> guard(*mLock);
  if (!D3DIsSamplerStage(inStage) || inType < D3DSAMP_ADDRESSU || inType > D3DSAMP_MAXANISOTROPY)
    return 0;
  return mSamplerStates[D3DSamplerSlot(inStage)][inType];
}

uint32_t D3DRecordingDevice::GetTextureId(DWORD inStage) const
{
  std::lock_guard<std::recursive_mutex> guard(*mLock);
  return D3DIsSamplerStage(inStage) ? (uint32_t)Id(mTextures[D3DSamplerSlot(inStage)]) : 0;
}

uint32_t D3DRecordingDevice::GetStreamSourceId(UINT inStream) const
{
  std::lock_guard<std::recursive_mutex> guard(*mLock);
  return inStream < 16 ? (uint32_t)IdOf(mStreams[inStream]) : 0;
}

UINT D3DRecordingDevice::GetStreamFrequency(UINT inStream) const
{
  std::lock_guard<std::recursive_mutex> guard(*mLock);
  return inStream < 16 ? mStreamFrequencies[inStream] : 0;
}

#define RECORD(...)                                                          \
  std::lock_guard<std::recursive_mutex> guard(*mLock);                       \
  if (HRESULT injected = mRecorder->Record(__VA_ARGS__); injected != D3D_OK) \
  return injected

HRESULT D3DRecordingDevice::TestCooperativeLevel()
{
  RECORD("TestCooperativeLevel", {});
  return D3D_OK;
}

HRESULT D3DRecordingDevice::GetDeviceCaps(D3DCAPS9* outCaps)
{
  RECORD("GetDeviceCaps", {});
  if (!outCaps)
    return D3DERR_INVALIDCALL;
  *outCaps = {16, kRecordingRenderTargets};
  return D3D_OK;
}

HRESULT D3DRecordingDevice::Reset(D3DPRESENT_PARAMETERS* ioParameters)
{
  RECORD("Reset", {ioParameters ? (double)ioParameters->BackBufferWidth : 0,
                   ioParameters ? (double)ioParameters->BackBufferHeight : 0});
  // The device holds one count of each implicit surface; a second is the caller's.
  const bool implicitSurfaceHeld =
      (mBackBuffer && mBackBuffer->mRefs > 1) || (mAutoDepth && mAutoDepth->mRefs > 1);
  if (!D3DMayReset(ioParameters, mLive, implicitSurfaceHeld))
    return D3DERR_INVALIDCALL;
  ReleaseImplicitSurfaces();
  mParameters = *ioParameters;
  ResetStates();
  CreateImplicitSurfaces(*ioParameters);
  mInScene = false;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::Present(const RECT* inSourceRect, const RECT* inDestRect, HWND inDestWindow,
                                    const void* inDirtyRegion)
{
  (void)inDirtyRegion;
  RECORD("Present",
         {inSourceRect ? (double)inSourceRect->right : -1, inSourceRect ? (double)inSourceRect->bottom : -1,
          inDestRect ? (double)inDestRect->right : -1, inDestRect ? (double)inDestRect->bottom : -1,
          inDestWindow ? 1.0 : 0.0});
  if (mInScene)
    return D3DERR_INVALIDCALL;
  ++mPresentCount;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::GetBackBuffer(UINT inSwapChain, UINT inIndex, D3DBACKBUFFER_TYPE inType,
                                          IDirect3DSurface9** outSurface)
{
  if (outSurface)
    *outSurface = nullptr;
  RECORD("GetBackBuffer", {(double)inSwapChain, (double)inIndex, (double)inType});
  if (!outSurface || !D3DValidBackBufferArgs(inSwapChain, inIndex, inType))
    return D3DERR_INVALIDCALL;
  mBackBuffer->AddRef();
  *outSurface = mBackBuffer;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::BeginScene()
{
  RECORD("BeginScene", {});
  if (mInScene)
    return D3DERR_INVALIDCALL;
  mInScene = true;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::EndScene()
{
  RECORD("EndScene", {});
  if (!mInScene)
    return D3DERR_INVALIDCALL;
  mInScene = false;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::CreateTexture(UINT inWidth, UINT inHeight, UINT inLevels, DWORD inUsage,
                                          D3DFORMAT inFormat, D3DPOOL inPool, IDirect3DTexture9** outTexture,
                                          HANDLE* inShared)
{
  if (outTexture)
    *outTexture = nullptr;
  RECORD("CreateTexture", {(double)inWidth, (double)inHeight, (double)inLevels, (double)inUsage,
                           (double)inFormat, (double)inPool});
  UINT levels = inLevels;
  if (!outTexture || inShared ||
      D3DCheckTextureArgs(inWidth, inHeight, levels, inUsage, inFormat, inPool) != D3D_OK)
    return D3DERR_INVALIDCALL;
  D3DRecordingTexture* texture = new D3DRecordingTexture();
  texture->mLevelCount = levels;
  Register(texture, ESK_Texture, inPool);
  for (UINT level = 0; level < levels; ++level)
  {
    D3DRecordingSurface* surface = new D3DRecordingSurface();
    surface->mDevice = this;
    surface->mId = mNextId++;
    surface->mPool = inPool;
    surface->mContainer = texture;
    surface->mWidth = std::max(1u, inWidth >> level);
    surface->mHeight = std::max(1u, inHeight >> level);
    surface->mFormat = inFormat;
    surface->mUsage = inUsage;
    texture->mLevels.push_back(surface);
    if (!surface->Allocate())
    {
      texture->Release();
      return E_OUTOFMEMORY;
    }
  }
  *outTexture = texture;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::CreateCubeTexture(UINT inEdgeLength, UINT inLevels, DWORD inUsage,
                                              D3DFORMAT inFormat, D3DPOOL inPool,
                                              IDirect3DCubeTexture9** outTexture, HANDLE* inShared)
{
  if (outTexture)
    *outTexture = nullptr;
  RECORD("CreateCubeTexture",
         {(double)inEdgeLength, (double)inLevels, (double)inUsage, (double)inFormat, (double)inPool});
  UINT levels = inLevels;
  if (!outTexture || inShared || (inUsage & D3DUSAGE_DEPTHSTENCIL) ||
      D3DCheckTextureArgs(inEdgeLength, inEdgeLength, levels, inUsage, inFormat, inPool) != D3D_OK)
    return D3DERR_INVALIDCALL;
  D3DRecordingCubeTexture* texture = new D3DRecordingCubeTexture();
  texture->mLevelCount = levels;
  Register(texture, ESK_CubeTexture, inPool);
  for (UINT face = 0; face < 6; ++face)
    for (UINT level = 0; level < levels; ++level)
    {
      D3DRecordingSurface* surface = new D3DRecordingSurface();
      surface->mDevice = this;
      surface->mId = mNextId++;
      surface->mPool = inPool;
      surface->mContainer = texture;
      surface->mWidth = surface->mHeight = std::max(1u, inEdgeLength >> level);
      surface->mFormat = inFormat;
      surface->mUsage = inUsage;
      texture->mLevels.push_back(surface);
      if (!surface->Allocate())
      {
        texture->Release();
        return E_OUTOFMEMORY;
      }
    }
  *outTexture = texture;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::CreateVertexBuffer(UINT inLength, DWORD inUsage, DWORD inFVF, D3DPOOL inPool,
                                               IDirect3DVertexBuffer9** outBuffer, HANDLE* inShared)
{
  if (outBuffer)
    *outBuffer = nullptr;
  RECORD("CreateVertexBuffer", {(double)inLength, (double)inUsage, (double)inFVF, (double)inPool});
  if (!outBuffer || inShared || !D3DValidBufferArgs(inLength, inUsage, inPool))
    return D3DERR_INVALIDCALL;
  D3DRecordingVertexBuffer* buffer = new D3DRecordingVertexBuffer();
  buffer->mBytes.assign(inLength, 0);
  buffer->mUsage = inUsage;
  Register(buffer, ESK_VertexBuffer, inPool);
  *outBuffer = buffer;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::CreateIndexBuffer(UINT inLength, DWORD inUsage, D3DFORMAT inFormat,
                                              D3DPOOL inPool, IDirect3DIndexBuffer9** outBuffer,
                                              HANDLE* inShared)
{
  if (outBuffer)
    *outBuffer = nullptr;
  RECORD("CreateIndexBuffer", {(double)inLength, (double)inUsage, (double)inFormat, (double)inPool});
  if (!outBuffer || inShared || !D3DValidBufferArgs(inLength, inUsage, inPool) ||
      (inFormat != D3DFMT_INDEX16 && inFormat != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  D3DRecordingIndexBuffer* buffer = new D3DRecordingIndexBuffer();
  buffer->mBytes.assign(inLength, 0);
  buffer->mUsage = inUsage;
  buffer->mFormat = inFormat;
  Register(buffer, ESK_IndexBuffer, inPool);
  *outBuffer = buffer;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::CreateRenderTarget(UINT inWidth, UINT inHeight, D3DFORMAT inFormat,
                                               D3DMULTISAMPLE_TYPE inMultiSample, DWORD inQuality,
                                               BOOL inLockable, IDirect3DSurface9** outSurface,
                                               HANDLE* inShared)
{
  if (outSurface)
    *outSurface = nullptr;
  RECORD("CreateRenderTarget", {(double)inWidth, (double)inHeight, (double)inFormat, (double)inMultiSample,
                                (double)inQuality, (double)inLockable});
  if (!outSurface || inShared || !D3DValidSurfaceArgs(inWidth, inHeight, inMultiSample) || inQuality != 0 ||
      D3DBytesPerPixel(inFormat) == 0 || D3DIsDepthFormat(inFormat) || (inLockable && inMultiSample))
    return D3DERR_INVALIDCALL;
  D3DRecordingSurface* surface = new D3DRecordingSurface();
  surface->mWidth = inWidth;
  surface->mHeight = inHeight;
  surface->mFormat = inFormat;
  surface->mUsage = D3DUSAGE_RENDERTARGET;
  surface->mMultiSample = inMultiSample;
  surface->mLockable = inLockable != 0;
  if (!surface->Allocate())
  {
    delete surface;
    return E_OUTOFMEMORY;
  }
  Register(surface, ESK_Surface, D3DPOOL_DEFAULT);
  *outSurface = surface;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::CreateDepthStencilSurface(UINT inWidth, UINT inHeight, D3DFORMAT inFormat,
                                                      D3DMULTISAMPLE_TYPE inMultiSample, DWORD inQuality,
                                                      BOOL inDiscard, IDirect3DSurface9** outSurface,
                                                      HANDLE* inShared)
{
  if (outSurface)
    *outSurface = nullptr;
  RECORD("CreateDepthStencilSurface", {(double)inWidth, (double)inHeight, (double)inFormat,
                                       (double)inMultiSample, (double)inQuality, (double)inDiscard});
  if (!outSurface || inShared || !D3DValidSurfaceArgs(inWidth, inHeight, inMultiSample) || inQuality != 0 ||
      !D3DIsDepthFormat(inFormat))
    return D3DERR_INVALIDCALL;
  D3DRecordingSurface* surface = new D3DRecordingSurface();
  surface->mWidth = inWidth;
  surface->mHeight = inHeight;
  surface->mFormat = inFormat;
  surface->mUsage = D3DUSAGE_DEPTHSTENCIL;
  surface->mMultiSample = inMultiSample;
  if (!surface->Allocate())
  {
    delete surface;
    return E_OUTOFMEMORY;
  }
  Register(surface, ESK_Surface, D3DPOOL_DEFAULT);
  *outSurface = surface;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::StretchRect(IDirect3DSurface9* inSource, const RECT* inSourceRect,
                                        IDirect3DSurface9* inDest, const RECT* inDestRect,
                                        D3DTEXTUREFILTERTYPE inFilter)
{
  D3DRecordingSurface* source = AsRecordingSurface(inSource);
  D3DRecordingSurface* dest = AsRecordingSurface(inDest);
  RECORD("StretchRect", {IdOf(source), IdOf(dest), (double)inFilter});
  RECT from, to;
  if (!D3DCheckStretchRect(source, inSourceRect, dest, inDestRect, inFilter, from, to))
    return D3DERR_INVALIDCALL;
  // Nearest sample (the copy is for bookkeeping, not for looks).
  uint32_t bytes = D3DBytesPerPixel(source->mFormat);
  int32_t toWidth = to.right - to.left, toHeight = to.bottom - to.top;
  int32_t fromWidth = from.right - from.left, fromHeight = from.bottom - from.top;
  for (int32_t y = 0; y < toHeight; ++y)
  {
    int32_t sy = from.top + (int32_t)((int64_t)y * fromHeight / toHeight);
    for (int32_t x = 0; x < toWidth; ++x)
    {
      int32_t sx = from.left + (int32_t)((int64_t)x * fromWidth / toWidth);
      std::memcpy(dest->mBytes.data() + (size_t)(to.top + y) * dest->mPitch + (size_t)(to.left + x) * bytes,
                  source->mBytes.data() + (size_t)sy * source->mPitch + (size_t)sx * bytes, bytes);
    }
  }
  return D3D_OK;
}

HRESULT D3DRecordingDevice::GetRenderTargetData(IDirect3DSurface9* inRenderTarget, IDirect3DSurface9* inDest)
{
  D3DRecordingSurface* source = AsRecordingSurface(inRenderTarget);
  D3DRecordingSurface* dest = AsRecordingSurface(inDest);
  RECORD("GetRenderTargetData", {IdOf(source), IdOf(dest)});
  if (!D3DValidRenderTargetData(source, dest))
    return D3DERR_INVALIDCALL;
  dest->mBytes = source->mBytes;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::SetRenderTarget(DWORD inIndex, IDirect3DSurface9* inSurface)
{
  D3DRecordingSurface* surface = AsRecordingSurface(inSurface);
  RECORD("SetRenderTarget", {(double)inIndex, IdOf(surface)});
  if (!D3DValidRenderTargetArgs(inIndex, surface))
    return D3DERR_INVALIDCALL;
  mRenderTargets[inIndex] = surface;
  // Binding target 0 makes the viewport (and scissor) cover it, as on the real device.
  if (inIndex == 0)
  {
    D3DCoverSurface(*surface, mViewport, mScissor);
  }
  return D3D_OK;
}

HRESULT D3DRecordingDevice::GetRenderTarget(DWORD inIndex, IDirect3DSurface9** outSurface)
{
  if (outSurface)
    *outSurface = nullptr;
  RECORD("GetRenderTarget", {(double)inIndex});
  if (!outSurface || inIndex >= kStandInRenderTargets)
    return D3DERR_INVALIDCALL;
  return D3DHandOutBound(mRenderTargets[inIndex], outSurface);
}

HRESULT D3DRecordingDevice::SetDepthStencilSurface(IDirect3DSurface9* inSurface)
{
  D3DRecordingSurface* surface = AsRecordingSurface(inSurface);
  RECORD("SetDepthStencilSurface", {IdOf(surface)});
  if (!D3DValidDepthStencilArgs(surface))
    return D3DERR_INVALIDCALL;
  mDepthStencil = surface;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::GetDepthStencilSurface(IDirect3DSurface9** outSurface)
{
  if (outSurface)
    *outSurface = nullptr;
  RECORD("GetDepthStencilSurface", {});
  if (!outSurface)
    return D3DERR_INVALIDCALL;
  return D3DHandOutBound(mDepthStencil, outSurface);
}

void D3DRecordingDevice::ClearSurface(D3DRecordingSurface* inSurface, const RECT& inRect, DWORD inFlags,
                                      DWORD inColor, float inZ, DWORD inStencil)
{
  RECT rect = inRect;
  if (!D3DIntersectRect(rect, RECT{0, 0, (int32_t)inSurface->mWidth, (int32_t)inSurface->mHeight}))
    return;
  uint32_t bytes = D3DBytesPerPixel(inSurface->mFormat);
  uint8_t pixel[16] = {};
  uint32_t keepMask = 0, valueBits = 0;
  if (D3DIsDepthFormat(inSurface->mFormat))
  {
    float z = std::clamp(inZ, 0.0f, 1.0f);
    if (inSurface->mFormat == D3DFMT_D32)
    {
      if (!(inFlags & D3DCLEAR_ZBUFFER))
        return;
      valueBits = (uint32_t)std::llround((double)z * 4294967295.0);
    }
    else
    {
      uint32_t depthBits = (uint32_t)std::lround(z * 16777215.0f) << 8;
      keepMask = 0xFFFFFFFFu;
      if (inFlags & D3DCLEAR_ZBUFFER)
      {
        keepMask &= 0xFFu;
        valueBits |= depthBits;
      }
      if (inFlags & D3DCLEAR_STENCIL)
      {
        keepMask &= ~0xFFu;
        valueBits |= inStencil & 0xFF;
      }
    }
  }
  else
  {
    float rgba[4] = {((inColor >> 16) & 0xFF) / 255.0f, ((inColor >> 8) & 0xFF) / 255.0f,
                     (inColor & 0xFF) / 255.0f, ((inColor >> 24) & 0xFF) / 255.0f};
    if (!D3DWritePixel(inSurface->mFormat, pixel, rgba))
      return;
  }
  for (int32_t y = rect.top; y < rect.bottom; ++y)
  {
    uint8_t* row = inSurface->mBytes.data() + (size_t)y * inSurface->mPitch;
    for (int32_t x = rect.left; x < rect.right; ++x)
    {
      uint8_t* target = row + (size_t)x * bytes;
      if (D3DIsDepthFormat(inSurface->mFormat))
      {
        uint32_t value;
        std::memcpy(&value, target, 4);
        value = (value & keepMask) | valueBits;
        std::memcpy(target, &value, 4);
      }
      else
        std::memcpy(target, pixel, bytes);
    }
  }
}

HRESULT D3DRecordingDevice::Clear(DWORD inRectCount, const RECT* inRects, DWORD inFlags, DWORD inColor,
                                  float inZ, DWORD inStencil)
{
  RECORD("Clear", {(double)inRectCount, (double)inFlags, (double)inColor, (double)inZ, (double)inStencil});
  if (!D3DCheckClearArgs(inRectCount, inRects, inFlags, mDepthStencil))
    return D3DERR_INVALIDCALL;
  std::vector<RECT> rects;
  if (!D3DGetClearRects(mViewport, mRenderStates[D3DRS_SCISSORTESTENABLE] != 0, mScissor, inRectCount,
                        inRects, rects))
    return D3D_OK;
  for (const RECT& rect : rects)
  {
    if (inFlags & D3DCLEAR_TARGET)
      for (D3DRecordingSurface* target : mRenderTargets)
        if (target)
          ClearSurface(target, rect, D3DCLEAR_TARGET, inColor, inZ, inStencil);
    if (inFlags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))
      ClearSurface(mDepthStencil, rect, inFlags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL), inColor, inZ,
                   inStencil);
  }
  return D3D_OK;
}

HRESULT D3DRecordingDevice::SetViewport(const D3DVIEWPORT9* inViewport)
{
  RECORD("SetViewport",
         {inViewport ? (double)inViewport->X : -1, inViewport ? (double)inViewport->Y : -1,
          inViewport ? (double)inViewport->Width : -1, inViewport ? (double)inViewport->Height : -1,
          inViewport ? (double)inViewport->MinZ : -1, inViewport ? (double)inViewport->MaxZ : -1});
  if (!D3DValidViewport(inViewport, mRenderTargets[0]))
    return D3DERR_INVALIDCALL;
  mViewport = *inViewport;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::GetViewport(D3DVIEWPORT9* outViewport)
{
  RECORD("GetViewport", {});
  if (!outViewport)
    return D3DERR_INVALIDCALL;
  *outViewport = mViewport;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::SetScissorRect(const RECT* inRect)
{
  RECORD("SetScissorRect", {inRect ? (double)inRect->left : -1, inRect ? (double)inRect->top : -1,
                            inRect ? (double)inRect->right : -1, inRect ? (double)inRect->bottom : -1});
  if (!D3DValidScissorRect(inRect))
    return D3DERR_INVALIDCALL;
  mScissor = *inRect;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::SetRenderState(D3DRENDERSTATETYPE inState, DWORD inValue)
{
  RECORD("SetRenderState", {(double)inState, (double)inValue});
  if (!D3DValidRenderStateType(inState))
    return D3DERR_INVALIDCALL;
  mRenderStates[inState] = inValue;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::GetRenderState(D3DRENDERSTATETYPE inState, DWORD* outValue)
{
  RECORD("GetRenderState", {(double)inState});
  if (!outValue || !D3DValidRenderStateType(inState))
    return D3DERR_INVALIDCALL;
  *outValue = D3DGetRenderStateValue(mRenderStates, inState);
  return D3D_OK;
}

HRESULT D3DRecordingDevice::SetTexture(DWORD inStage, IDirect3DBaseTexture9* inTexture)
{
  D3DRecordingResourceBase* texture = RecordingBaseOf(inTexture);
  RECORD("SetTexture", {(double)inStage, Id(texture)});
  if (!D3DIsSamplerStage(inStage))
    return D3DERR_INVALIDCALL;
  mTextures[D3DSamplerSlot(inStage)] = texture;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::SetSamplerState(DWORD inStage, D3DSAMPLERSTATETYPE inType, DWORD inValue)
{
  RECORD("SetSamplerState", {(double)inStage, (double)inType, (double)inValue});
  if (!D3DIsSamplerStage(inStage) || inType < D3DSAMP_ADDRESSU || inType > D3DSAMP_MAXANISOTROPY)
    return D3DERR_INVALIDCALL;
  mSamplerStates[D3DSamplerSlot(inStage)][inType] = inValue;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* inElements,
                                                    IDirect3DVertexDeclaration9** outDeclaration)
{
  if (outDeclaration)
    *outDeclaration = nullptr;
  size_t count = D3DCountDeclarationElements(inElements);
  RECORD("CreateVertexDeclaration", {(double)count});
  if (!outDeclaration || !inElements || count > kStandInMaxDeclarationElements ||
      !D3DCheckDeclarationElements(inElements, count))
    return D3DERR_INVALIDCALL;
  D3DRecordingVertexDeclaration* declaration = new D3DRecordingVertexDeclaration();
  declaration->mElements.assign(inElements, inElements + count);
  Register(declaration, ESK_Declaration, D3DPOOL_MANAGED);
  *outDeclaration = declaration;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* inDeclaration)
{
  D3DRecordingVertexDeclaration* declaration = static_cast<D3DRecordingVertexDeclaration*>(inDeclaration);
  RECORD("SetVertexDeclaration", {IdOf(declaration)});
  mDeclaration = declaration;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::CreateVertexShader(const void* inByteCode, UINT inSize,
                                               IDirect3DVertexShader9** outShader)
{
  if (outShader)
    *outShader = nullptr;
  RECORD("CreateVertexShader", {(double)inSize});
  D3DShaderByteCode code;
  if (!outShader || !D3DReadShaderByteCode(inByteCode, inSize, code) || code.mStage != ED3DSS_Vertex)
    return D3DERR_INVALIDCALL;
  D3DRecordingVertexShader* shader = new D3DRecordingVertexShader();
  shader->mCode = std::move(code);
  Register(shader, ESK_Shader, D3DPOOL_MANAGED);
  *outShader = shader;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::CreatePixelShader(const void* inByteCode, UINT inSize,
                                              IDirect3DPixelShader9** outShader)
{
  if (outShader)
    *outShader = nullptr;
  RECORD("CreatePixelShader", {(double)inSize});
  D3DShaderByteCode code;
  if (!outShader || !D3DReadShaderByteCode(inByteCode, inSize, code) || code.mStage != ED3DSS_Pixel)
    return D3DERR_INVALIDCALL;
  D3DRecordingPixelShader* shader = new D3DRecordingPixelShader();
  shader->mCode = std::move(code);
  Register(shader, ESK_Shader, D3DPOOL_MANAGED);
  *outShader = shader;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::SetVertexShader(IDirect3DVertexShader9* inShader)
{
  D3DRecordingVertexShader* shader = static_cast<D3DRecordingVertexShader*>(inShader);
  RECORD("SetVertexShader", {IdOf(shader)});
  mVertexShader = shader;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::SetPixelShader(IDirect3DPixelShader9* inShader)
{
  D3DRecordingPixelShader* shader = static_cast<D3DRecordingPixelShader*>(inShader);
  RECORD("SetPixelShader", {IdOf(shader)});
  mPixelShader = shader;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::SetVertexShaderConstantF(UINT inStartRegister, const float* inData,
                                                     UINT inVector4fCount)
{
  RECORD("SetVertexShaderConstantF", {(double)inStartRegister, (double)inVector4fCount});
  if (!D3DValidConstantRange(inData, inStartRegister, inVector4fCount, kRecordingVertexConstants))
    return D3DERR_INVALIDCALL;
  std::memcpy(mVertexConstants + (size_t)inStartRegister * 4, inData, (size_t)inVector4fCount * 16);
  return D3D_OK;
}

HRESULT D3DRecordingDevice::SetPixelShaderConstantF(UINT inStartRegister, const float* inData,
                                                    UINT inVector4fCount)
{
  RECORD("SetPixelShaderConstantF", {(double)inStartRegister, (double)inVector4fCount});
  if (!D3DValidConstantRange(inData, inStartRegister, inVector4fCount, kRecordingPixelConstants))
    return D3DERR_INVALIDCALL;
  std::memcpy(mPixelConstants + (size_t)inStartRegister * 4, inData, (size_t)inVector4fCount * 16);
  return D3D_OK;
}

HRESULT D3DRecordingDevice::SetStreamSource(UINT inStream, IDirect3DVertexBuffer9* inBuffer, UINT inOffset,
                                            UINT inStride)
{
  D3DRecordingVertexBuffer* buffer = static_cast<D3DRecordingVertexBuffer*>(inBuffer);
  RECORD("SetStreamSource", {(double)inStream, IdOf(buffer), (double)inOffset, (double)inStride});
  if (!D3DValidStreamSource(inStream, buffer, inOffset))
    return D3DERR_INVALIDCALL;
  mStreams[inStream] = buffer;
  mStreamOffsets[inStream] = inOffset;
  mStreamStrides[inStream] = inStride;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::SetStreamSourceFreq(UINT inStream, UINT inSetting)
{
  RECORD("SetStreamSourceFreq", {(double)inStream, (double)inSetting});
  if (!D3DValidStreamFrequency(inStream, inSetting))
    return D3DERR_INVALIDCALL;
  mStreamFrequencies[inStream] = inSetting;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::SetIndices(IDirect3DIndexBuffer9* inBuffer)
{
  D3DRecordingIndexBuffer* buffer = static_cast<D3DRecordingIndexBuffer*>(inBuffer);
  RECORD("SetIndices", {IdOf(buffer)});
  mIndices = buffer;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE inType, UINT inPrimitiveCount,
                                            const void* inVertices, UINT inStride)
{
  RECORD("DrawPrimitiveUP", {(double)inType, (double)inPrimitiveCount, (double)inStride});
  if (!D3DValidDrawUPArgs(inType, inPrimitiveCount, inVertices, inStride))
    return D3DERR_INVALIDCALL;
  // A user-pointer draw leaves stream 0 unbound on the real device.
  mStreams[0] = nullptr;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE inType, UINT inMinVertexIndex,
                                                   UINT inVertexCount, UINT inPrimitiveCount,
                                                   const void* inIndices, D3DFORMAT inIndexFormat,
                                                   const void* inVertices, UINT inStride)
{
  RECORD("DrawIndexedPrimitiveUP", {(double)inType, (double)inMinVertexIndex, (double)inVertexCount,
                                    (double)inPrimitiveCount, (double)inIndexFormat, (double)inStride});
  if (!D3DValidDrawIndexedUPArgs(inType, inVertexCount, inPrimitiveCount, inIndices, inIndexFormat,
                                 inVertices, inStride))
    return D3DERR_INVALIDCALL;
  mStreams[0] = nullptr;
  mIndices = nullptr;
  return D3D_OK;
}

HRESULT D3DRecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE inType, int32_t inBaseVertexIndex,
                                                 UINT inMinVertexIndex, UINT inVertexCount, UINT inStartIndex,
                                                 UINT inPrimitiveCount)
{
  RECORD("DrawIndexedPrimitive", {(double)inType, (double)inBaseVertexIndex, (double)inMinVertexIndex,
                                  (double)inVertexCount, (double)inStartIndex, (double)inPrimitiveCount});
  if (!D3DValidDrawIndexedArgs(inType, inVertexCount, inStartIndex, inPrimitiveCount, mIndices, mStreams[0]))
    return D3DERR_INVALIDCALL;
  return D3D_OK;
}
