// The recording device (see the header): resources with CPU memory, a call log, injected
// results, and the checks the real device makes where the back end relies on their answers.
#include "d3d/standin/RecordingDevice.h"

#include "d3d/standin/ShaderByteCode.h"
#include "d3d/standin/StandInDeviceImplLocal.h"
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

// A null resource is logged as 0, so a call with a null argument still has its full list of
// numbers.
double Id(const D3DRecordingResourceBase* inResource)
{
  return inResource ? inResource->GetId() : 0;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Call log

std::string D3DRecordedCall::ToString() const
{
  // For example, the name "Lock" with the arguments 7, 0, 64 and 0 gives "Lock(7, 0, 64, 0)".
  std::string out = mName + "(";
  char number[64];
  for (size_t i = 0; i < mArgs.size(); ++i)
  {
    double value = mArgs[i];
    // Whole numbers print without a decimal point or exponent, so ids, flags and sizes stay
    // readable: 3.0 gives "3" and 0.5 gives "0.5". The bound keeps the cast to long long in range;
    // infinity equals its own floor but fails the bound, and NaN fails the equality, so both go to
    // the second format.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
      std::snprintf(number, sizeof(number), "%lld", (long long)value);
    else
      std::snprintf(number, sizeof(number), "%.9g", value);
    out += (i ? ", " : "");
    out += number;
  }
  return out + ")";
}

// Arranges for the inNth call named inName, counted from now and starting at 1, to return
// inResult. A count of 0 is dropped, because Record decrements before it compares and would wrap
// it around.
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

// Logs the call first and then works out its answer, so a call made to fail still shows in the
// log. The answer is D3D_OK unless an injection runs out on this call. With an injection of 2 for
// "Lock", the first Lock takes the count to 1 and succeeds; the second takes it to 0, returns the
// injected result and removes the entry.
HRESULT D3DCallRecorder::Record(const char* inName, std::initializer_list<double> inArgs)
{
  mCalls.push_back({inName, inArgs});
  HRESULT result = D3D_OK;
  for (size_t i = 0; i < mInjections.size();)
  {
    Injection& injection = mInjections[i];
    // The name is tested first, so calls of other names don't use up the count.
    if (injection.mName == inName && --injection.mRemaining == 0)
    {
      // When several injections run out on the same call, the first one that isn't D3D_OK decides
      // the answer, and the others are used up with it.
      if (result == D3D_OK)
        result = injection.mResult;
      // The erase moves the next entry into position i, so the loop continues without advancing.
      // The injection reference is no longer valid after this, which is why its result is read
      // before.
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

// A surface in CPU memory whose storage has two states. While uniform, mBytes is empty and
// mUniformPixel stands for every pixel; once expanded, mBytes holds mRowCount rows of mPitch
// bytes. Bytes moves it to the second state and SetUniform back to the first, so a pointer taken
// from Bytes is dead after the next SetUniform.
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

  // The layout only: the bytes are made when first read or written (Bytes), so a window-sized
  // target at the largest size costs nothing until something draws into it or reads it.
  bool Allocate()
  {
    // The format and size must be set before this call. When the format and size have no layout
    // the surface is left without one and the caller gets false.
    if (!D3DGetPitchedLayout(mFormat, mWidth, mHeight, &mRowBytes, &mRowCount, &mPitch))
      return false;
    SetUniform(nullptr);
    return true;
  }

  // While the surface holds one pixel value everywhere (new: zeros; after a clear of the whole
  // surface: the cleared pixel) only that value is kept, as a real device's fast clear does.
  bool IsUniform() const { return mIsUniform; }
  const uint8_t* GetUniformPixel() const { return mUniformPixel; }
  // Every pixel becomes inPixel (D3DBytesPerPixel bytes; null: zeros); row padding reads 0.
  void SetUniform(const uint8_t* inPixel)
  {
    // The old bytes go first, and leave the device's byte count with them.
    Forget();
    // The whole array is zeroed before the copy, because Bytes tests all 16 of its bytes to decide
    // whether the pixel is zero; leftovers from a wider pixel would spoil that test.
    std::memset(mUniformPixel, 0, sizeof(mUniformPixel));
    if (inPixel)
      std::memcpy(mUniformPixel, inPixel, std::min<size_t>(D3DBytesPerPixel(mFormat), sizeof(mUniformPixel)));
    mIsUniform = true;
  }
  // The surface's rows at mPitch, made now from the uniform value when they are not yet.
  uint8_t* Bytes()
  {
    // An expanded surface returns the same storage each time, so repeated calls neither refill it
    // nor change the count.
    if (!mIsUniform)
      return mBytes.data();
    mBytes.assign((size_t)mPitch * mRowCount, 0);
    // The device that was told about the bytes is remembered, so that Forget takes the same amount
    // off the same count.
    mCountedBy = mDevice;
    if (mCountedBy)
      mCountedBy->CountSurfaceBytes(int64_t(mBytes.size()));
    const uint32_t bytes = D3DBytesPerPixel(mFormat);
    // The assign above has already written zeros, so a zero pixel needs no fill. The fill also
    // needs a format whose pixels can be placed one by one, which leaves out block formats.
    const bool zero = std::all_of(mUniformPixel, mUniformPixel + sizeof(mUniformPixel), [](uint8_t b) { return b == 0; });
    if (!zero && bytes > 0 && bytes <= sizeof(mUniformPixel) && !D3DIsBlockFormat(mFormat))
    {
      // The first row is built pixel by pixel and then copied down. Only mWidth * bytes of each
      // row are written, so the padding up to mPitch stays 0: at width 3 and 4 bytes per pixel,
      // that is 12 bytes per row.
      uint8_t* first = mBytes.data();
      for (UINT x = 0; x < mWidth; ++x)
        std::memcpy(first + (size_t)x * bytes, mUniformPixel, bytes);
      for (uint32_t y = 1; y < mRowCount; ++y)
        std::memcpy(first + (size_t)y * mPitch, first, (size_t)mWidth * bytes);
    }
    mIsUniform = false;
    return mBytes.data();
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

  // Takes no lock and adds nothing to the call log, unlike GetDesc, which does both around it.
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

  // The logged methods share one order: take the device lock, record the call, return an injected
  // result if there is one, and only then check the arguments. So a call with bad arguments is
  // still in the log, and an injected failure wins over the argument check.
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
    // The output is cleared before anything can fail, so a refused lock never leaves an old
    // pointer with the caller.
    if (outLocked)
      *outLocked = {0, nullptr};
    // A null rectangle is logged as four times -1, which tells a lock of the whole surface from
    // one with explicit bounds.
    HRESULT result = mDevice->RecordCall(
        "LockRect",
        {Id(this), inRect ? (double)inRect->left : -1, inRect ? (double)inRect->top : -1,
         inRect ? (double)inRect->right : -1, inRect ? (double)inRect->bottom : -1, (double)inFlags});
    if (result != D3D_OK)
      return result;
    size_t offset;
    // This check comes before Bytes is called, so a refused lock doesn't make a uniform surface
    // allocate its memory.
    if (!outLocked || !D3DCheckSurfaceLock(*this, inRect, offset))
      return D3DERR_INVALIDCALL;
    // While this is set, ClearSurface writes into the existing bytes instead of going back to a
    // uniform pixel, which would free the memory the caller is pointing at.
    mLocked = true;
    outLocked->Pitch = (int32_t)mPitch;
    outLocked->pBits = Bytes() + offset;
    return D3D_OK;
  }

  HRESULT UnlockRect() override
  {
    std::lock_guard<std::recursive_mutex> guard(mDevice->GetLock());
    HRESULT result = mDevice->RecordCall("UnlockRect", {Id(this)});
    if (result != D3D_OK)
      return result;
    // An unlock without a lock is an error. There is nothing to copy back, since the caller wrote
    // straight into mBytes.
    if (!mLocked)
      return D3DERR_INVALIDCALL;
    mLocked = false;
    return D3D_OK;
  }

  // Forget calls the device when the surface holds bytes, so the device must still be alive at
  // this point.
  ~D3DRecordingSurface() override { Forget(); }

private:
  // Takes the bytes off the device's count and frees them. The size has to be read before the swap
  // empties the vector, and the swap is used because clear would keep the capacity. mIsUniform is
  // left for the caller to set.
  void Forget()
  {
    if (mCountedBy)
      mCountedBy->CountSurfaceBytes(-int64_t(mBytes.size()));
    mCountedBy = nullptr;
    std::vector<uint8_t>().swap(mBytes);
  }

  D3DRecordingDevice* mCountedBy = nullptr;  // the device whose count holds mBytes
  std::vector<uint8_t> mBytes;  // empty while uniform
  bool mIsUniform = true;
  uint8_t mUniformPixel[16] = {};
};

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
  // Levels of one face. On a cube texture with 3 levels, face 2 level 1 sits at index 2 * 3 + 1 =
  // 7 of mLevels.
  UINT mLevelCount = 0;
  std::vector<D3DRecordingSurface*> mLevels;  // face-major: face * mLevelCount + level

  ~D3DRecordingTextureOf() override
  {
    for (D3DRecordingSurface* level : mLevels)
    {
      // The device drops its bindings of the level before the delete, otherwise it would keep a
      // pointer to a freed surface.
      mDevice->Unbind(level);
      delete level;
    }
  }

  D3DRESOURCETYPE GetType() override { return kType; }
  HRESULT GetDevice(IDirect3DDevice9** outDevice) override { return this->HandOutDevice(outDevice); }
  DWORD GetLevelCount() override { return mLevelCount; }

  // Shared by the 2D and cube textures; inName is the interface method to log and to match
  // injections against.
  HRESULT GetLevel(const char* inName, UINT inFace, UINT inLevel, IDirect3DSurface9** outSurface)
  {
    std::lock_guard<std::recursive_mutex> guard(mDevice->GetLock());
    if (outSurface)
      *outSurface = nullptr;
    // The face is logged only when there is more than one, so the logged arguments match those of
    // the interface method.
    HRESULT result = kFaces == 1 ? mDevice->RecordCall(inName, {Id(this), (double)inLevel})
                                 : mDevice->RecordCall(inName, {Id(this), (double)inFace, (double)inLevel});
    if (result != D3D_OK)
      return result;
    // The texture's own count is passed along, because a reference to a level is a reference to
    // the texture.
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

// A buffer in CPU memory. Lock gives out a pointer straight into mBytes, so the vector must not be
// resized while mLocked is set, and Unlock only has to clear the flag.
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
    // The range is checked against the buffer's size, and a second lock is refused until the first
    // one is released. The size computed here isn't needed further, because the caller gets only a
    // pointer.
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
// Does for interface pointers what Id does for the resource base, including 0 for null.
template <class T>
double IdOf(T* inObject)
{
  return inObject ? (double)static_cast<D3DRecordingResourceBase*>(inObject)->GetId() : 0;
}

// The way from the interface to the resource base leads through the concrete class, so the type
// has to be asked first. Whatever isn't a 2D texture is taken for a cube texture; a further kind
// of texture would need its own branch here.
D3DRecordingResourceBase* BaseOf(IDirect3DBaseTexture9* inTexture)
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
// Guards the list with a lock of its own, because entries are added before the object that will
// take them, and its lock, exist.
std::mutex sPendingInjectionLock;
std::vector<D3DPendingInjection> sPendingInjections;
}  // namespace

// Queues an injection for the next D3DRecording to be constructed. This reaches calls made before
// the caller can get at the recorder, such as the first CreateDevice.
void D3DRecordingInjectAtCreation(const char* inName, uint32_t inNth, HRESULT inResult)
{
  std::lock_guard<std::mutex> guard(sPendingInjectionLock);
  sPendingInjections.push_back({inName, inNth, inResult});
}

// The recorder and the lock are shared pointers because each device takes its own copy: calls on
// both objects go into one log in order and are guarded by one mutex.
D3DRecording::D3DRecording()
    : mRecorder(std::make_shared<D3DCallRecorder>()), mLock(std::make_shared<std::recursive_mutex>())
{
  std::lock_guard<std::mutex> guard(sPendingInjectionLock);
  for (const D3DPendingInjection& injection : sPendingInjections)
    mRecorder->InjectResult(injection.mName.c_str(), injection.mNth, injection.mResult);
  // The first object constructed takes the whole queue, so later ones start without these
  // injections.
  sPendingInjections.clear();
}

uint32_t D3DRecording::AddRef()
{
  std::lock_guard<std::recursive_mutex> guard(*mLock);
  return ++mRefs;
}

uint32_t D3DRecording::Release()
{
  // The helper is given the shared pointer rather than the bare mutex: delete this destroys the
  // mLock member, and the mutex has to outlive the guard that holds it.
  return D3DReleaseUnderLock(mLock, mRefs, [this] { delete this; });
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
  // Only the adapter, the usage and the checked format decide the answer; the device type, adapter
  // format and resource type are just logged.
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
  // One quality level is reported whatever the format and sample type. An injected failure returns
  // earlier and leaves the output untouched.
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
  // The window is logged as 1 or 0, since a handle's value can differ from run to run. Missing
  // parameters are logged as a 0 by 0 back buffer.
  HRESULT result = mRecorder->Record(
      "CreateDevice", {(double)inAdapter, (double)inDeviceType, inFocusWindow ? 1.0 : 0.0, (double)inFlags,
                       ioParameters ? (double)ioParameters->BackBufferWidth : 0,
                       ioParameters ? (double)ioParameters->BackBufferHeight : 0});
  if (result != D3D_OK)
    return result;
  // The null tests come first because the size check dereferences ioParameters.
  if (!outDevice || !ioParameters || inAdapter != D3DADAPTER_DEFAULT ||
      !D3DValidBackBufferSize(*ioParameters))
    return D3DERR_INVALIDCALL;
  *outDevice = new D3DRecordingDevice(this, *ioParameters);
  return D3D_OK;
}

// The cast is unchecked, so the pointer must come from the recording implementation; the same
// holds for D3DAsRecordingDevice.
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

template class D3DStandInDevice<D3DRecordingTypes>;

D3DRecordingResourceBase* D3DRecordingTypes::AsBoundTexture(IDirect3DBaseTexture9* inTexture)
{
  return BaseOf(inTexture);
}

D3DRecordingDevice::D3DRecordingDevice(D3DRecording* inOwner, const D3DPRESENT_PARAMETERS& inParameters)
    : D3DStandInDevice(inOwner, inOwner->GetLockShared(), inParameters),
      mRecorder(inOwner->GetRecorderShared())
{
  // This runs here and not in the base constructor because RecordCall needs mRecorder, which is
  // set only after the base is built.
  StartStates(inParameters);
}

D3DRecordingDevice::~D3DRecordingDevice()
{
  // Deleting a surface that holds bytes calls back into CountSurfaceBytes, so the surfaces are let
  // go while this class's members still exist.
  ReleaseImplicitSurfaces();
}

HRESULT D3DRecordingDevice::RecordCall(const char* inName, std::initializer_list<double> inArgs)
{
  return mRecorder->Record(inName, inArgs);
}

// Reads the binding without logging a call, so looking at the state doesn't change the log or use
// up an injection. A stage that is no sampler gives 0, the same as an empty one.
uint32_t D3DRecordingDevice::GetTextureId(DWORD inStage) const
{
  std::lock_guard<std::recursive_mutex> guard(*mLock);
  // The stage isn't an array index: Direct3D 9 numbers the vertex samplers from 257, so
  // D3DSamplerSlot maps it.
  return D3DIsSamplerStage(inStage) ? (uint32_t)Id(mTextures[D3DSamplerSlot(inStage)]) : 0;
}

uint32_t D3DRecordingDevice::GetStreamSourceId(UINT inStream) const
{
  std::lock_guard<std::recursive_mutex> guard(*mLock);
  return inStream < 16 ? (uint32_t)IdOf(mStreams[inStream]) : 0;
}

// Copies raw pixels without conversion or clipping. Both surfaces must therefore share one pixel
// layout, and both rectangles must lie inside their surfaces.
HRESULT D3DRecordingDevice::CopyRect(D3DRecordingSurface* inSource, const RECT& inFrom,
                                     D3DRecordingSurface* inDest, const RECT& inTo,
                                     D3DTEXTUREFILTERTYPE inFilter)
{
  (void)inFilter;
  // Nearest sample (the copy is for bookkeeping, not for looks).
  uint32_t bytes = D3DBytesPerPixel(inSource->mFormat);
  int32_t toWidth = inTo.right - inTo.left, toHeight = inTo.bottom - inTo.top;
  int32_t fromWidth = inFrom.right - inFrom.left, fromHeight = inFrom.bottom - inFrom.top;
  // A uniform source copied over the whole destination leaves it uniform.
  if (inSource->IsUniform() && inTo.left == 0 && inTo.top == 0 && toWidth == (int32_t)inDest->mWidth &&
      toHeight == (int32_t)inDest->mHeight)
  {
    // This holds for any source rectangle and any scale, since each sample would read the same
    // pixel. It also avoids making bytes for either surface.
    inDest->SetUniform(inSource->GetUniformPixel());
    return D3D_OK;
  }
  const uint8_t* from = inSource->Bytes();
  uint8_t* to = inDest->Bytes();
  for (int32_t y = 0; y < toHeight; ++y)
  {
    // Maps target rows to source rows, rounding down. Shrinking 4 rows to 2 reads rows 0 and 2;
    // stretching 2 rows to 4 reads 0, 0, 1, 1. As y is below toHeight, the result stays inside the
    // source rectangle, and the 64-bit product can't overflow.
    int32_t sy = inFrom.top + (int32_t)((int64_t)y * fromHeight / toHeight);
    for (int32_t x = 0; x < toWidth; ++x)
    {
      int32_t sx = inFrom.left + (int32_t)((int64_t)x * fromWidth / toWidth);
      std::memcpy(to + (size_t)(inTo.top + y) * inDest->mPitch + (size_t)(inTo.left + x) * bytes,
                  from + (size_t)sy * inSource->mPitch + (size_t)sx * bytes, bytes);
    }
  }
  return D3D_OK;
}

// The bytes are copied in one block using the source's pitch and row count, so the destination
// must have the same format and size.
HRESULT D3DRecordingDevice::ReadBack(D3DRecordingSurface* inSource, D3DRecordingSurface* inDest)
{
  if (inSource->IsUniform())
    inDest->SetUniform(inSource->GetUniformPixel());
  else
    std::memcpy(inDest->Bytes(), inSource->Bytes(), (size_t)inSource->mPitch * inSource->mRowCount);
  return D3D_OK;
}

// Works out the pixel to write, then takes one of three ways: keep a single uniform pixel, merge
// into each pixel, or fill the rectangle. For a depth format inFlags chooses which parts are
// written; for a colour format it isn't looked at.
void D3DRecordingDevice::ClearSurface(D3DRecordingSurface* inSurface, const RECT& inRect, DWORD inFlags,
                                      DWORD inColor, float inZ, DWORD inStencil)
{
  RECT rect = inRect;
  // After this the rectangle lies inside the surface and isn't empty, which the row code at the
  // end relies on.
  if (!D3DIntersectRect(rect, RECT{0, 0, (int32_t)inSurface->mWidth, (int32_t)inSurface->mHeight}))
    return;
  uint32_t bytes = D3DBytesPerPixel(inSurface->mFormat);
  uint8_t pixel[16] = {};
  // A depth pixel becomes (old & keepMask) | valueBits. A keepMask of 0 means the old value
  // doesn't matter.
  uint32_t keepMask = 0, valueBits = 0;
  if (D3DIsDepthFormat(inSurface->mFormat))
  {
    float z = std::clamp(inZ, 0.0f, 1.0f);
    if (inSurface->mFormat == D3DFMT_D32)
    {
      // This format has no stencil, so a clear of the stencil alone has nothing to do.
      if (!(inFlags & D3DCLEAR_ZBUFFER))
        return;
      // The scaling is done in double because a float can't hold 4294967295 exactly, and llround
      // is used because long may have only 32 bits. A z of 1 gives 0xFFFFFFFF.
      valueBits = (uint32_t)std::llround((double)z * 4294967295.0);
    }
    else
    {
      // The other depth formats are stored as 24 bits of depth above 8 bits of stencil, so a z of
      // 1 gives 0xFFFFFF00.
      uint32_t depthBits = (uint32_t)std::lround(z * 16777215.0f) << 8;
      // Starts by keeping everything, and each flag then gives up its own part. Clearing only the
      // depth to 1 leaves keepMask at 0xFF and turns 0x00000005 into 0xFFFFFF05; with both flags
      // keepMask ends at 0.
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
    // The colour arrives as 0xAARRGGBB and is reordered to red, green, blue, alpha: 0xFF804000
    // becomes about 0.502, 0.251, 0 and 1.
    float rgba[4] = {((inColor >> 16) & 0xFF) / 255.0f, ((inColor >> 8) & 0xFF) / 255.0f,
                     (inColor & 0xFF) / 255.0f, ((inColor >> 24) & 0xFF) / 255.0f};
    // A format that can't be written this way leaves the surface as it was.
    if (!D3DWritePixel(inSurface->mFormat, pixel, rgba))
      return;
  }
  const bool depth = D3DIsDepthFormat(inSurface->mFormat);
  const bool whole = rect.left == 0 && rect.top == 0 && rect.right == (int32_t)inSurface->mWidth &&
                     rect.bottom == (int32_t)inSurface->mHeight;
  // A clear of the whole surface keeps one pixel (merged with the old one where a depth clear
  // keeps the stencil or the depth), not the surface's every byte; a locked surface keeps the
  // bytes its caller holds.
  if (whole && !inSurface->mLocked && (!depth || keepMask == 0 || inSurface->IsUniform()))
  {
    if (depth)
    {
      uint32_t value = 0;
      std::memcpy(&value, inSurface->GetUniformPixel(), 4);
      // When keepMask is 0 the surface may hold bytes and its uniform pixel may be out of date,
      // but the mask removes that old value completely.
      value = (value & keepMask) | valueBits;
      std::memcpy(pixel, &value, 4);
    }
    inSurface->SetUniform(pixel);
    return;
  }
  uint8_t* bytesOfSurface = inSurface->Bytes();
  if (depth && keepMask != 0)
  {
    // The kept bits can differ from pixel to pixel, so each one is read, merged and written back;
    // copying the first row down would spread its stencil or depth.
    for (int32_t y = rect.top; y < rect.bottom; ++y)
    {
      uint8_t* row = bytesOfSurface + (size_t)y * inSurface->mPitch;
      for (int32_t x = rect.left; x < rect.right; ++x)
      {
        uint8_t* target = row + (size_t)x * bytes;
        uint32_t value;
        std::memcpy(&value, target, 4);
        value = (value & keepMask) | valueBits;
        std::memcpy(target, &value, 4);
      }
    }
    return;
  }
  // Here keepMask is 0, so all pixels get the same value and the depth clear can share the row
  // fill with colour.
  if (depth)
    std::memcpy(pixel, &valueBits, 4);
  // The first row's span pixel by pixel, the others copied from it.
  const size_t span = (size_t)(rect.right - rect.left) * bytes;
  uint8_t* first = bytesOfSurface + (size_t)rect.top * inSurface->mPitch + (size_t)rect.left * bytes;
  for (int32_t x = rect.left; x < rect.right; ++x)
    std::memcpy(first + (size_t)(x - rect.left) * bytes, pixel, bytes);
  // Only the cleared span is copied, so pixels to the left and right of the rectangle keep their
  // values.
  for (int32_t y = rect.top + 1; y < rect.bottom; ++y)
    std::memcpy(first + (size_t)(y - rect.top) * inSurface->mPitch, first, span);
}

HRESULT D3DRecordingDevice::ClearTargets(DWORD inRectCount, const RECT* inRects, DWORD inFlags, DWORD inColor,
                                         float inZ, DWORD inStencil)
{
  std::vector<RECT> rects;
  // With nothing left to clear the call still succeeds.
  if (!GetClearRects(inRectCount, inRects, rects))
    return D3D_OK;
  for (const RECT& rect : rects)
  {
    // A colour clear reaches every bound render target, each clipped to its own size by
    // ClearSurface; empty slots are skipped.
    if (inFlags & D3DCLEAR_TARGET)
      for (D3DRecordingSurface* target : mRenderTargets)
        if (target)
          ClearSurface(target, rect, D3DCLEAR_TARGET, inColor, inZ, inStencil);
    // The colour flag is masked out and the depth and stencil flags go in one call, so that
    // clearing both gives a keepMask of 0 and can use the uniform path. These flags need a bound
    // mDepthStencil.
    if (inFlags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))
      ClearSurface(mDepthStencil, rect, inFlags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL), inColor, inZ,
                   inStencil);
  }
  return D3D_OK;
}
