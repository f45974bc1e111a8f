// The OpenGL device (see the header). Layout of this file: helpers, resources, the Direct3D
// object, the device's state, then the device calls in the interface's order.
#include "d3d/standin/GLDevice.h"

#include "compat/CompatGLWindow.h"
#include "d3d/standin/DXTCodec.h"
#include "d3d/standin/GLContext.h"
#include "d3d/standin/GLFormats.h"
#include "d3d/standin/ShaderByteCode.h"
#include "d3d/standin/StandInDeviceImplLocal.h"
#include "d3d/standin/StandInDeviceLocal.h"
#include "d3d/standin/StandInLocal.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace
{
// Implements the Direct3D 9 objects over OpenGL: D3DGL makes a device, and the device turns the
// state its shared base recorded into GL calls when something is drawn. The state hooks mark flags
// or raise versions; PrepareDraw then finds the program, binds the targets and sends what changed,
// after which SetupStreams points the vertex inputs and the draw is issued. Textures and buffers
// keep a CPU copy that locks write to and that goes up later, while render targets and depth
// surfaces live in GL and are read back for a lock. GL belongs to the thread that made the device,
// so BeginGL comes before GL work, and names freed on another thread wait in a list for it.
// Copies, clears and presents disturb GL's state, so they set the dirty flags that make the next
// draw restore it.
enum EGLNameKind : uint32_t
{
  EGN_Texture,
  EGN_Renderbuffer,
  EGN_Buffer,
  EGN_Shader,
  EGN_Program,
};

// A slot number is also the GL texture unit. Pixel samplers come first, and vertex samplers follow
// from kStandInPixelSamplers on.
constexpr uint32_t kSamplerSlots = kStandInSamplerSlots;
// 4 << 20 is 4,194,304 bytes. A draw from caller memory has to fit in one lap of the ring, so
// larger ones are refused.
constexpr GLsizeiptr kRingBytes = 4 << 20;

// Some render and sampler states carry the bits of a float in a DWORD. The bits are copied, not
// converted: 0x3F800000 gives 1.0, where a cast would give 1065353216.
float DwordToFloat(DWORD inValue)
{
  float out;
  std::memcpy(&out, &inValue, 4);
  return out;
}
}  // namespace

// Resources call the device and the device calls them. The surface class therefore gets by with
// this incomplete type, and bodies that use the device come after its definition.
class D3DGLDeviceImpl;

// Shared by every resource: reference count, pool, owning device.
class D3DGLResourceBase : public D3DStandInResource<D3DGLDeviceImpl>
{
protected:
  friend class D3DGLDeviceImpl;
};

class D3DGLTextureBase;

// Either one level of a texture or a surface of its own. mTexture decides how AttachSurface
// reaches its pixels: as an image of the texture's GL name, or through mRenderbuffer.
class D3DGLSurface : public IDirect3DSurface9, public D3DGLResourceBase
{
public:
  // A level of a texture forwards its count to the texture; a stand-alone surface holds the
  // device.
  IUnknownStandIn* mContainer = nullptr;
  // Null for a stand-alone surface. It is a plain pointer without a count: the texture deletes its
  // levels in its destructor, so a level does not outlive it.
  D3DGLTextureBase* mTexture = nullptr;
  UINT mFace = 0, mLevel = 0;
  bool mImplicit = false;
  UINT mWidth = 0, mHeight = 0;
  D3DFORMAT mFormat = D3DFMT_UNKNOWN;
  DWORD mUsage = 0;
  D3DMULTISAMPLE_TYPE mMultiSample = D3DMULTISAMPLE_NONE;
  bool mLockable = false;
  bool mLocked = false;
  // Kept from LockRect, because UnlockRect has no arguments and must know whether the caller could
  // have written.
  DWORD mLockFlags = 0;
  // mPitch is the distance between rows, mRowBytes the data in one, so the pitch may be larger. In
  // block formats a row is a row of blocks: a 64 by 64 DXT1 level has 16 rows of 16 blocks of 8
  // bytes, 128 bytes each.
  uint32_t mPitch = 0;
  uint32_t mRowCount = 0;
  uint64_t mRowBytes = 0;
  std::vector<uint8_t> mBytes;  // the CPU copy (for what the GPU owns: only while locked)
  bool mCpuDirty = false;       // the CPU copy is newer than the GL one
  GLuint mRenderbuffer = 0;     // stand-alone surfaces

  // Render targets and depth surfaces live in GL; everything else lives in its CPU copy.
  bool IsGPUOwned() const { return (mUsage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0; }

  bool Layout() { return D3DGetPitchedLayout(mFormat, mWidth, mHeight, &mRowBytes, &mRowCount, &mPitch); }
  // Works out the layout and makes a zeroed CPU copy where one is needed. False, with nothing
  // allocated, when the format and size have no layout.
  bool Allocate()
  {
    if (!Layout())
      return false;
    // A surface that lives in GL gets bytes only when it may be locked, because LockRect reads it
    // back into them. For the others mBytes stays empty.
    if (!IsGPUOwned() || mLockable)
      mBytes.assign((size_t)mPitch * mRowCount, 0);
    // The zeros count as newer than GL, so the first use uploads a level even if nobody ever
    // locked it. For an ordinary texture that upload is also what creates the level's image in GL.
    mCpuDirty = !IsGPUOwned();
    return true;
  }

  uint32_t AddRef() override;
  uint32_t Release() override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT GetDevice(IDirect3DDevice9** outDevice) override;
  HRESULT GetDesc(D3DSURFACE_DESC* outDesc) override;
  HRESULT LockRect(D3DLOCKED_RECT* outLocked, const RECT* inRect, DWORD inFlags) override;
  HRESULT UnlockRect() override;
  ~D3DGLSurface() override = default;
};

// What 2D and cube textures share: their levels and their GL texture.
class D3DGLTextureBase : public D3DGLResourceBase
{
public:
  GLenum mTarget = GL_TEXTURE_2D;
  GLuint mName = 0;
  UINT mLevelCount = 0;
  UINT mFaces = 1;
  D3DFORMAT mFormat = D3DFMT_UNKNOWN;
  DWORD mUsage = 0;
  bool mAutoGen = false;
  // The smaller levels no longer match level 0. It matters for automatic chains only, where
  // bindSampler rebuilds them before the texture is sampled and clears the flag.
  bool mMipsStale = false;
  // The base level last sent to GL. Direct3D keeps the largest usable level with the sampler slot,
  // but GL keeps it with the texture, so it is compared at each bind and sent when it differs.
  GLint mBaseLevel = 0;
  // Lets EnsureTexture skip the walk over the levels. Whoever sets a level's mCpuDirty on an
  // existing texture must set this too, or the change is not seen. It starts true so that the
  // first use looks at the levels.
  bool mAnyDirty = true;
  // In a cube with 4 levels, level 1 of face 2 is entry 2 * 4 + 1 = 9.
  std::vector<D3DGLSurface*> mLevels;  // face-major: face * mLevelCount + level

  bool IsGPUOwned() const { return (mUsage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0; }
};

class D3DGLTexture;
class D3DGLCubeTexture;
class D3DGLVertexBuffer;
class D3DGLIndexBuffer;
class D3DGLVertexDeclaration;
class D3DGLVertexShader;
class D3DGLPixelShader;

// The GL device's classes, for the shared device.
struct D3DGLTypes
{
  using Device = D3DGLDeviceImpl;
  using Resource = D3DGLResourceBase;
  using Surface = D3DGLSurface;
  using Texture = D3DGLTexture;
  using CubeTexture = D3DGLCubeTexture;
  using BoundTexture = D3DGLTextureBase;
  using VertexBuffer = D3DGLVertexBuffer;
  using IndexBuffer = D3DGLIndexBuffer;
  using Declaration = D3DGLVertexDeclaration;
  using VertexShader = D3DGLVertexShader;
  using PixelShader = D3DGLPixelShader;
  static BoundTexture* AsBoundTexture(IDirect3DBaseTexture9* inTexture);
};

// The base keeps the Direct3D side (bound objects, states, constants) and calls the private hooks
// below by name, without virtual calls, through the D3DGLTypes argument. This class adds the GL
// names and a record of what GL was last told, so that unchanged things are not sent again.
class D3DGLDeviceImpl : public D3DStandInDevice<D3DGLTypes>
{
public:
  D3DGLDeviceImpl(IDirect3D9* inOwner, D3DGLContext* inContext, const D3DPRESENT_PARAMETERS& inParameters);

  // Internal: the resources and the inspection functions call these.
  // True on the device's thread with its context current (pending deletions done).
  bool BeginGL();
  // A GL context can be current on one thread at a time. The device is tied to the thread that
  // constructed it and does not move to another.
  bool OnDeviceThread() const { return std::this_thread::get_id() == mThread; }
  void DeleteName(EGLNameKind inKind, GLuint inName);
  void ForgetShader(D3DGLResourceBase* inShader);
  // Surface helpers.
  bool ReadSurface(D3DGLSurface* inSurface, uint8_t* outBytes, uint32_t inPitch);
  bool WriteSurface(D3DGLSurface* inSurface);
  bool EnsureTexture(D3DGLTextureBase* inTexture);
  void EnsureRenderbuffer(D3DGLSurface* inSurface);
  void AttachSurface(GLenum inFramebuffer, GLenum inAttachment, D3DGLSurface* inSurface);
  void UploadBufferIfOnThread(class D3DGLBufferBase* inBuffer);

  D3DGLDeviceInfo GetInfo();
  bool mCaptureWindow = false;
  std::vector<uint8_t> mWindowCapture;
  int mCaptureWidth = 0, mCaptureHeight = 0;

private:
  ~D3DGLDeviceImpl() override;
  friend class D3DGL;
  friend class D3DStandInDevice<D3DGLTypes>;
  struct Program;

  // Hooks of the shared device: what it changes is sent to GL again at the next draw.
  DWORD GetMaxAnisotropy() const { return (DWORD)std::max(1.0f, mMaxAnisotropy); }
  void OnTargetsChanged() { mTargetsDirty = true; }
  void OnStatesChanged() { mStatesDirty = true; }
  void OnStatesReset();
  // Marked per slot, so a change to one sampler resends one sampler object and not the whole set.
  void OnSamplerChanged(uint32_t inSlot) { mSamplerDirty[inSlot] = true; }
  // The GL name may be reused by the next texture made: forget what the unit held.
  void OnTextureUnbound(uint32_t inSlot) { mUnitNames[inSlot] = 0, mUnitTargets[inSlot] = 0; }
  // A counter and not a flag, because uniforms belong to each GL program. When the version goes
  // from 5 to 6, a program that draws uploads and notes 6, while another still notes 5 and uploads
  // at its own next draw; one flag would already have been cleared by the first.
  void OnVertexConstantsChanged() { ++mVertexConstantsVersion; }
  void OnPixelConstantsChanged() { ++mPixelConstantsVersion; }
  void InitTexture(D3DGLTextureBase& ioTexture, UINT inFaces, DWORD inUsage, D3DFORMAT inFormat);
  void InitLevel(D3DGLTextureBase& ioTexture, D3DGLSurface& ioLevel, UINT inFace, UINT inLevel);
  void OnShaderMade(D3DGLVertexShader* inShader);
  void OnShaderMade(D3DGLPixelShader* inShader);
  void BeforeDeleteSurface(D3DGLSurface* inSurface);
  // More samples than the rasterizer has (the caps say so too).
  HRESULT CheckMultiSample(D3DMULTISAMPLE_TYPE inType) const
  {
    // The enum's values are sample counts, so they can be compared: 2 and 4 pass, 8 is refused.
    return inType > D3DMULTISAMPLE_4_SAMPLES ? D3DERR_NOTAVAILABLE : D3D_OK;
  }
  bool AcceptDeclaration(const D3DVERTEXELEMENT9* inElements, size_t inCount) const;
  HRESULT ShowFrame(const RECT* inSourceRect, const RECT* inDestRect, HWND inDestWindow);
  HRESULT CopyRect(D3DGLSurface* inSource, const RECT& inFrom, D3DGLSurface* inDest, const RECT& inTo,
                   D3DTEXTUREFILTERTYPE inFilter);
  HRESULT ReadBack(D3DGLSurface* inSource, D3DGLSurface* inDest);
  HRESULT ClearTargets(DWORD inRectCount, const RECT* inRects, DWORD inFlags, DWORD inColor, float inZ,
                       DWORD inStencil);
  HRESULT DrawUP(D3DPRIMITIVETYPE inType, UINT inPrimitiveCount, const void* inVertices, UINT inStride);
  HRESULT DrawIndexedUP(D3DPRIMITIVETYPE inType, UINT inMinVertexIndex, UINT inVertexCount,
                        UINT inPrimitiveCount, const void* inIndices, D3DFORMAT inIndexFormat,
                        const void* inVertices, UINT inStride);
  HRESULT DrawIndexed(D3DPRIMITIVETYPE inType, int32_t inBaseVertexIndex, UINT inMinVertexIndex,
                      UINT inVertexCount, UINT inStartIndex, UINT inPrimitiveCount);

  void InitGL();
  void BindTargets();
  void ApplyStates();
  Program* GetProgram();
  bool PrepareDraw(Program*& outProgram);
  // The answer of a draw that could not be prepared: another thread's draws are refused; with
  // no shaders or declaration set there is nothing to draw with (no fixed function here).
  HRESULT NoDraw() const
  {
    // The thread is tested first, so a draw from another thread fails even when no shader is set.
    // With both shaders and a declaration set, reaching this point means that the context could
    // not be used or that the shaders did not compile or link, which is an error.
    if (!OnDeviceThread())
      return D3DERR_INVALIDCALL;
    return (!mVertexShader || !mPixelShader || !mDeclaration) ? D3D_OK : D3DERR_INVALIDCALL;
  }
  bool SetupStreams(Program* inProgram, int64_t inFirstVertex, int64_t inLastVertex, uint32_t inInstances,
                    GLuint inUPBuffer, GLintptr inUPOffset, UINT inUPStride);
  bool RingWrite(const void* inData, size_t inBytes, GLintptr* outOffset);
  void UploadBuffer(class D3DGLBufferBase* inBuffer);

  // Owned by the device and deleted at the end of its destructor, after the GL objects that need
  // it.
  D3DGLContext* mContext;
  std::thread::id mThread;
  std::vector<std::pair<EGLNameKind, GLuint>> mPendingDeletes;

  // GL facts and objects of the device.
  bool mHasS3TC = false;
  // Stays 1 when the driver has no anisotropic filtering. bindSampler then leaves that sampler
  // parameter alone, since such a driver does not know it.
  float mMaxAnisotropy = 1.0f;
  std::string mRenderer;
  // The first keeps the device's targets attached from draw to draw. The other two are for reads
  // and copies and get new attachments at each use, so a copy does not take the draw framebuffer
  // apart.
  GLuint mDrawFramebuffer = 0, mReadFramebuffer = 0, mBlitFramebuffer = 0;
  // Core OpenGL takes no vertex attributes without a vertex array object. This one is bound in
  // InitGL and stays bound, so mEnabledAttributes can describe it.
  GLuint mVertexArray = 0;
  // Direct3D keeps filtering and addressing with the slot, not with the texture. A sampler object
  // bound to the unit does the same, and it overrides the texture's own parameters.
  GLuint mSamplers[kSamplerSlots] = {};
  GLuint mRing = 0;
  uint8_t* mRingPointer = nullptr;  // persistently mapped ring, when the driver has it
  // The end of the last write; the next one starts at or after it, or at 0 when a new lap begins.
  GLintptr mRingUsed = 0;
  // One bit per attribute location that is switched on in mVertexArray.
  uint32_t mEnabledAttributes = 0;
  // What each unit holds, so that an unchanged texture is not bound again. An entry must be
  // dropped when its name is deleted: GL can give the number to a new texture, and the comparison
  // would then skip a bind that is needed.
  GLuint mUnitNames[kSamplerSlots] = {};
  GLenum mUnitTargets[kSamplerSlots] = {};

  // What must go to GL again before the next draw.
  bool mSamplerDirty[kSamplerSlots] = {};
  // These start at 1 while a new Program starts at 0, so the first draw with a program uploads its
  // constants.
  uint64_t mVertexConstantsVersion = 1, mPixelConstantsVersion = 1;
  bool mTargetsDirty = true;
  bool mStatesDirty = true;

  // A linked pair of shaders with the uniform values it was last given. A location of -1 means
  // that the pair has no such uniform, and PrepareDraw then skips it.
  struct Program
  {
    GLuint mName = 0;
    bool mLinked = false;
    GLint mVSConstants = -1, mPSConstants = -1, mPosFix = -1, mAlphaTest = -1;
    uint32_t mVSRegisters = 0, mPSRegisters = 0;
    uint64_t mVSVersion = 0, mPSVersion = 0;
    // No real value begins with -1: the first number of the position fix is 0 and that of the
    // alpha test is 0 or 1. The first draw therefore finds a difference and sends both.
    float mPosFixValue[4] = {-1, -1, -1, -1};
    float mAlphaTestValue[2] = {-1, -1};
  };
  // Keyed by vertex shader, then pixel shader, as plain pointers without a count. A shader must
  // leave the map before its memory is freed, or a new shader at the same address would be given
  // the old program. A map does not move its entries when others are added, so GetProgram can hand
  // out a pointer to one.
  std::map<std::pair<D3DGLResourceBase*, D3DGLResourceBase*>, Program> mPrograms;
};

// ---------------------------------------------------------------------------------------------
// Resources

template <class Interface, D3DRESOURCETYPE kType, uint32_t kFaces>
class D3DGLTextureOf : public Interface, public D3DGLTextureBase
{
public:
  // The texture owns its levels and deletes them outright instead of releasing them, since a level
  // has no life of its own. The device is told to unbind each one first, because it keeps plain
  // pointers to its targets.
  ~D3DGLTextureOf() override
  {
    for (D3DGLSurface* level : mLevels)
    {
      mDevice->Unbind(level);
      delete level;
    }
    // A texture that was never sampled or attached has no GL name yet.
    if (mName)
      mDevice->DeleteName(EGN_Texture, mName);
  }

  uint32_t AddRef() override { return D3DCountedAddRef(mDevice, mRefs); }
  uint32_t Release() override { return D3DCountedRelease(this, mDevice, mRefs); }

  D3DRESOURCETYPE GetType() override { return kType; }
  HRESULT GetDevice(IDirect3DDevice9** outDevice) override
  {
    return D3DHandOutDevice(this->mDevice, outDevice);
  }
  DWORD GetLevelCount() override { return mLevelCount; }

  // The texture's own count is passed along because a level shares it: holding a level keeps the
  // whole texture alive. The result is cleared first, so a refused request leaves null.
  HRESULT GetLevel(UINT inFace, UINT inLevel, IDirect3DSurface9** outSurface)
  {
    std::lock_guard<std::recursive_mutex> guard(mDevice->GetLock());
    if (outSurface)
      *outSurface = nullptr;
    return D3DHandOutLevel(mLevels, mLevelCount, kFaces, inFace, inLevel, mRefs, outSurface);
  }
};

class D3DGLTexture : public D3DGLTextureOf<IDirect3DTexture9, D3DRTYPE_TEXTURE, 1>
{
public:
  HRESULT GetSurfaceLevel(UINT inLevel, IDirect3DSurface9** outSurface) override
  {
    return GetLevel(0, inLevel, outSurface);
  }
};

class D3DGLCubeTexture : public D3DGLTextureOf<IDirect3DCubeTexture9, D3DRTYPE_CUBETEXTURE, 6>
{
public:
  HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES inFace, UINT inLevel, IDirect3DSurface9** outSurface) override
  {
    return GetLevel(inFace, inLevel, outSurface);
  }
};

namespace
{
// The interface and D3DGLTextureBase are separate bases of one object, at different addresses. The
// pointer has to go down to the concrete class before it can come up the other side, and GetType
// tells which class that is: whatever is not a 2D texture is taken as a cube.
D3DGLTextureBase* BaseOf(IDirect3DBaseTexture9* inTexture)
{
  if (!inTexture)
    return nullptr;
  if (inTexture->GetType() == D3DRTYPE_TEXTURE)
    return static_cast<D3DGLTexture*>(inTexture);
  return static_cast<D3DGLCubeTexture*>(inTexture);
}
}  // namespace

uint32_t D3DGLSurface::AddRef()
{
  return D3DSurfaceAddRef(this, mDevice, mRefs);
}

uint32_t D3DGLSurface::Release()
{
  D3DGLDeviceImpl* device = mDevice;
  return D3DSurfaceRelease(this, device, mRefs,
                           [this, device]
                           {
                             // This is what the GL device adds to the shared release. A level of a
                             // texture has no renderbuffer, since AttachSurface uses the texture's
                             // name for it.
                             if (mRenderbuffer)
                               device->DeleteName(EGN_Renderbuffer, mRenderbuffer);
                           });
}

HRESULT D3DGLSurface::GetDevice(IDirect3DDevice9** outDevice)
{
  return D3DHandOutDevice(mDevice, outDevice);
}

HRESULT D3DGLSurface::GetDesc(D3DSURFACE_DESC* outDesc)
{
  std::lock_guard<std::recursive_mutex> guard(mDevice->GetLock());
  if (!outDesc)
    return D3DERR_INVALIDCALL;
  outDesc->Format = mFormat;
  outDesc->Type = D3DRTYPE_SURFACE;
  outDesc->Usage = mUsage;
  outDesc->Pool = mPool;
  outDesc->MultiSampleType = mMultiSample;
  // CheckDeviceMultiSampleType reports one quality level, and levels count from 0.
  outDesc->MultiSampleQuality = 0;
  outDesc->Width = mWidth;
  outDesc->Height = mHeight;
  return D3D_OK;
}

HRESULT D3DGLSurface::LockRect(D3DLOCKED_RECT* outLocked, const RECT* inRect, DWORD inFlags)
{
  std::lock_guard<std::recursive_mutex> guard(mDevice->GetLock());
  // Cleared before the checks, so a refused lock leaves a null pointer and not whatever the caller
  // had there.
  if (outLocked)
    *outLocked = {0, nullptr};
  size_t offset;
  if (!outLocked || !D3DCheckSurfaceLock(*this, inRect, offset))
    return D3DERR_INVALIDCALL;
  // A lockable render target shows what was drawn: read it back first.
  if (IsGPUOwned() && !mDevice->ReadSurface(this, mBytes.data(), mPitch))
    return D3DERR_INVALIDCALL;
  // Set only after the read-back has worked. When it fails, as it does off the device's thread,
  // the surface stays unlocked and can be locked again later.
  mLocked = true;
  mLockFlags = inFlags;
  outLocked->Pitch = (int32_t)mPitch;
  // The caller writes straight into mBytes, so the vector must not be resized while the lock is
  // held.
  outLocked->pBits = mBytes.data() + offset;
  return D3D_OK;
}

HRESULT D3DGLSurface::UnlockRect()
{
  std::lock_guard<std::recursive_mutex> guard(mDevice->GetLock());
  if (!mLocked)
    return D3DERR_INVALIDCALL;
  mLocked = false;
  if (IsGPUOwned())
  {
    // The whole surface goes back, not just the locked rectangle: the read-back filled all of
    // mBytes, so the parts the caller left alone still hold what was drawn. A read-only lock skips
    // the trip.
    if (!(mLockFlags & D3DLOCK_READONLY))
      mDevice->WriteSurface(this);
    return D3D_OK;
  }
  if (!(mLockFlags & D3DLOCK_READONLY))
  {
    mCpuDirty = true;
    // EnsureTexture returns early while mAnyDirty is false, so the level's own flag would not be
    // noticed alone. The upload waits until the texture is used, and several locks before that
    // cost one upload.
    if (mTexture)
    {
      mTexture->mAnyDirty = true;
      mTexture->mMipsStale = true;
    }
  }
  return D3D_OK;
}

// Plain objects owned by their count: buffers, declarations, shaders.
template <class Interface>
using D3DGLObject = D3DStandInCountedObject<Interface, D3DGLResourceBase>;

namespace
{
// Lowest and highest index of a run of indices.
void IndexRange(const void* inIndices, uint64_t inCount, bool inWide, uint32_t* outLow, uint32_t* outHigh)
{
  // The start values are the opposite extremes, so the first index replaces both: 7, 3, 9 gives 3
  // and 9. An empty run leaves low at UINT32_MAX and high at 0. The indices are copied out with
  // memcpy because a caller's pointer need not be aligned.
  uint32_t low = UINT32_MAX, high = 0;
  for (uint64_t i = 0; i < inCount; ++i)
  {
    uint32_t index;
    if (inWide)
      std::memcpy(&index, (const uint8_t*)inIndices + i * 4, 4);
    else
    {
      uint16_t narrow;
      std::memcpy(&narrow, (const uint8_t*)inIndices + i * 2, 2);
      index = narrow;
    }
    low = std::min(low, index);
    high = std::max(high, index);
  }
  *outLow = low;
  *outHigh = high;
}
}  // namespace

// Buffers keep a CPU copy; the GL buffer is made and filled on the device's thread.
class D3DGLBufferBase : public D3DGLResourceBase
{
public:
  std::vector<uint8_t> mBytes;
  DWORD mUsage = 0;
  D3DFORMAT mFormat = D3DFMT_UNKNOWN;
  bool mLocked = false;
  DWORD mLockFlags = 0;
  uint64_t mLockOffset = 0, mLockSize = 0;
  GLuint mName = 0;
  // Begin is included and end is not; equal ends mean that GL has everything.
  uint64_t mDirtyBegin = 0, mDirtyEnd = 0;  // range the GL copy lacks
  // The next upload replaces the whole GL store instead of writing into it.
  bool mOrphan = false;

  // Lowest and highest index of inCount indices from inStart. A mesh draws the same runs of its
  // index buffer every frame, and scanning them each time was a sizable share of a frame; the
  // answers are kept until the indices may change (a lock for writing), and not taken while
  // the buffer is locked.
  void IndexRangeOf(uint64_t inStart, uint64_t inCount, uint32_t* outLow, uint32_t* outHigh)
  {
    // The answer is found among the kept ranges by start and count, or else by scanning the CPU
    // copy, so no GL call is made and the buffer need not have been uploaded. The run must lie
    // inside the buffer.
    const bool wide = mFormat == D3DFMT_INDEX32;
    if (!mLocked)
      for (int i = 0; i < mRangeCount; ++i)
        if (mRanges[i].mStart == inStart && mRanges[i].mCount == inCount)
        {
          *outLow = mRanges[i].mLow;
          *outHigh = mRanges[i].mHigh;
          return;
        }
    // Indices become bytes here: a run that starts at index 6 begins at byte 12 in a 16-bit buffer
    // and at byte 24 in a 32-bit one.
    IndexRange(mBytes.data() + inStart * (wide ? 4 : 2), inCount, wide, outLow, outHigh);
    // While a lock is held the caller may still change the indices, so this answer holds for now
    // but is not kept.
    if (mLocked)
      return;
    // The slots are used in turn. After eight different runs the ninth overwrites slot 0, the
    // oldest, while mRangeCount stays at 8.
    mRanges[mNextRange] = {inStart, inCount, *outLow, *outHigh};
    mNextRange = (mNextRange + 1) % kRanges;
    mRangeCount = std::min(mRangeCount + 1, kRanges);
  }
  void ForgetIndexRanges() { mRangeCount = mNextRange = 0; }

private:
  struct Range
  {
    uint64_t mStart, mCount;
    uint32_t mLow, mHigh;
  };
  static constexpr int kRanges = 8;
  Range mRanges[kRanges];
  int mRangeCount = 0, mNextRange = 0;
};

template <class Interface, D3DRESOURCETYPE kType>
class D3DGLBufferOf : public Interface, public D3DGLBufferBase
{
public:
  ~D3DGLBufferOf() override
  {
    if (mName)
      mDevice->DeleteName(EGN_Buffer, mName);
  }
  uint32_t AddRef() override { return D3DCountedAddRef(mDevice, mRefs); }
  uint32_t Release() override { return D3DCountedRelease(this, mDevice, mRefs); }

  D3DRESOURCETYPE GetType() override { return kType; }
  HRESULT GetDevice(IDirect3DDevice9** outDevice) override
  {
    return D3DHandOutDevice(this->mDevice, outDevice);
  }

  // Hands out a pointer into the CPU copy and makes no GL call, so it works on any thread and does
  // not wait for draws in flight. One lock at a time: a second is refused until Unlock.
  HRESULT Lock(UINT inOffset, UINT inSize, void** outData, DWORD inFlags) override
  {
    std::lock_guard<std::recursive_mutex> guard(mDevice->GetLock());
    if (outData)
      *outData = nullptr;
    uint64_t size;
    if (!D3DGetBufferLockSize(mBytes.size(), inOffset, inSize, size) || !outData || mLocked)
      return D3DERR_INVALIDCALL;
    mLocked = true;
    mLockFlags = inFlags;
    // Kept ranges are dropped as soon as writing may begin. As IndexRangeOf keeps none during a
    // lock, nothing read from half-written indices is left after it.
    if (!(inFlags & D3DLOCK_READONLY))
      ForgetIndexRanges();
    mLockOffset = inOffset;
    mLockSize = size;
    *outData = mBytes.data() + inOffset;
    return D3D_OK;
  }

  HRESULT Unlock() override
  {
    std::lock_guard<std::recursive_mutex> guard(mDevice->GetLock());
    if (!mLocked)
      return D3DERR_INVALIDCALL;
    mLocked = false;
    if (mLockFlags & D3DLOCK_READONLY)
      return D3D_OK;
    // DISCARD gives the draws in flight the old storage and us a new one.
    if (mLockFlags & D3DLOCK_DISCARD)
      mOrphan = true;
    // A clean range is 0 to 0, so it must be replaced and not merged: merging 256 to 320 into it
    // would give 0 to 320. When both are real, the union is taken: 0 to 64 and 256 to 320 become 0
    // to 320, and the bytes between are sent again from a CPU copy that has them right.
    if (mDirtyBegin == mDirtyEnd)
    {
      mDirtyBegin = mLockOffset;
      mDirtyEnd = mLockOffset + mLockSize;
    }
    else
    {
      mDirtyBegin = std::min(mDirtyBegin, mLockOffset);
      mDirtyEnd = std::max(mDirtyEnd, mLockOffset + mLockSize);
    }
    // Sent at once when the GL buffer exists and this is the device's thread. Otherwise the dirty
    // range stays, and the next draw that uses the buffer uploads it.
    mDevice->UploadBufferIfOnThread(this);
    return D3D_OK;
  }
};

class D3DGLVertexBuffer : public D3DGLBufferOf<IDirect3DVertexBuffer9, D3DRTYPE_VERTEXBUFFER>
{
};
class D3DGLIndexBuffer : public D3DGLBufferOf<IDirect3DIndexBuffer9, D3DRTYPE_INDEXBUFFER>
{
};

class D3DGLVertexDeclaration : public D3DGLObject<IDirect3DVertexDeclaration9>
{
public:
  std::vector<D3DVERTEXELEMENT9> mElements;
};

// Shaders keep their byte code; the GL shader object is compiled on the device's thread.
class D3DGLShaderBase
{
public:
  // Holds the GLSL to compile and the samplers, attributes and register counts that GetProgram,
  // PrepareDraw and SetupStreams read.
  D3DShaderByteCode mCode;
  GLuint mName = 0;
  // Remembers a refusal, so a shader that does not compile is tried and logged once and not at
  // every draw.
  bool mFailed = false;
};

class D3DGLVertexShader : public D3DGLObject<IDirect3DVertexShader9>, public D3DGLShaderBase
{
public:
  // The cached programs go before the shader does, because the cache knows the shader by its
  // address alone.
  ~D3DGLVertexShader() override
  {
    mDevice->ForgetShader(this);
    if (mName)
      mDevice->DeleteName(EGN_Shader, mName);
  }
};

class D3DGLPixelShader : public D3DGLObject<IDirect3DPixelShader9>, public D3DGLShaderBase
{
public:
  ~D3DGLPixelShader() override
  {
    mDevice->ForgetShader(this);
    if (mName)
      mDevice->DeleteName(EGN_Shader, mName);
  }
};

namespace
{
// Both the cache key and ForgetShader's argument are pointers to this base. Converting a derived
// pointer can change the address, so the key has to be made by a real conversion for the two to
// compare equal.
template <class T>
D3DGLResourceBase* BaseResource(T* inObject)
{
  return inObject ? static_cast<D3DGLResourceBase*>(inObject) : nullptr;
}

// Compiles a stage's GLSL; 0 with the log printed when the driver refuses it.
GLuint CompileShader(GLenum inStage, const std::string& inSource)
{
  GLuint shader = glCreateShader(inStage);
  const char* text = inSource.c_str();
  GLint length = (GLint)inSource.size();
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok)
  {
    // The buffer starts as zeros and the driver is told one byte less, so the text is ended
    // whatever the log's length.
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
    std::fprintf(stderr, "GL device: shader does not compile: %s\n", log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Compiles at first need and answers from mName after that. It needs the context current, so
// callers go through BeginGL first.
bool EnsureShader(D3DGLShaderBase* inShader, GLenum inStage)
{
  if (!inShader->mName && !inShader->mFailed)
  {
    inShader->mName = CompileShader(inStage, inShader->mCode.mGLSL);
    inShader->mFailed = inShader->mName == 0;
  }
  return inShader->mName != 0;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Direct3D object

class D3DGL : public IDirect3D9
{
public:
  uint32_t AddRef() override { return ++mRefs; }
  uint32_t Release() override
  {
    // The new count is kept in a local, because the member is gone once the object has deleted
    // itself.
    uint32_t left = --mRefs;
    if (left == 0)
      delete this;
    return left;
  }

  HRESULT CheckDeviceFormat(UINT inAdapter, D3DDEVTYPE inDeviceType, D3DFORMAT inAdapterFormat, DWORD inUsage,
                            D3DRESOURCETYPE inType, D3DFORMAT inCheckFormat) override
  {
    (void)inDeviceType;
    (void)inAdapterFormat;
    if (HRESULT supported = D3DCheckFormatSupport(inAdapter, inUsage, inCheckFormat); supported != D3D_OK)
      return supported;
    // A depth texture would be sampled without the hardware shadow compare the engine expects
    // of it: say no, and the engine takes its R32F path.
    if (D3DIsDepthFormat(inCheckFormat) && (inType == D3DRTYPE_TEXTURE || inType == D3DRTYPE_CUBETEXTURE))
      return D3DERR_NOTAVAILABLE;
    return D3D_OK;
  }

  HRESULT CheckDeviceMultiSampleType(UINT inAdapter, D3DDEVTYPE inDeviceType, D3DFORMAT inFormat,
                                     BOOL inWindowed, D3DMULTISAMPLE_TYPE inType,
                                     DWORD* outQualityLevels) override
  {
    (void)inDeviceType;
    (void)inFormat;
    (void)inWindowed;
    // Written before the checks, so the caller has a count of one even when the answer is a
    // refusal.
    if (outQualityLevels)
      *outQualityLevels = 1;
    if (inAdapter != D3DADAPTER_DEFAULT)
      return D3DERR_INVALIDCALL;
    // The rasterizer has at most 4 samples.
    bool supported = inType == D3DMULTISAMPLE_NONE || inType == D3DMULTISAMPLE_2_SAMPLES ||
                     inType == D3DMULTISAMPLE_4_SAMPLES;
    return supported ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT CreateDevice(UINT inAdapter, D3DDEVTYPE inDeviceType, HWND inFocusWindow, DWORD inFlags,
                       D3DPRESENT_PARAMETERS* ioParameters, IDirect3DDevice9** outDevice) override
  {
    (void)inDeviceType;
    (void)inFlags;
    if (outDevice)
      *outDevice = nullptr;
    if (!outDevice || !ioParameters || inAdapter != D3DADAPTER_DEFAULT ||
        !D3DValidBackBufferSize(*ioParameters))
      return D3DERR_INVALIDCALL;
    // The device window wins over the focus window. When the handle belongs to no compat GL
    // window, the device draws without a surface and presents show nothing.
    HWND handle = ioParameters->hDeviceWindow ? ioParameters->hDeviceWindow : inFocusWindow;
    CompatGLWindow* window = CompatGLWindowFromHandle(handle);
    std::string reason;
    D3DGLContext* context =
        window ? D3DGLContext::CreateForWindow(window, &reason) : D3DGLContext::CreateHeadless(&reason);
    if (!context)
    {
      std::fprintf(stderr, "GL device: %s\n", reason.c_str());
      return D3DERR_NOTAVAILABLE;
    }
    *outDevice = new D3DGLDeviceImpl(this, context, *ioParameters);
    return D3D_OK;
  }

private:
  ~D3DGL() override = default;
  std::atomic<uint32_t> mRefs{1};
};

IDirect3D9* D3DCreateGL()
{
  return new D3DGL();
}

bool D3DGLDeviceAvailable(std::string* outReason)
{
  return D3DGLAvailable(outReason);
}

// ---------------------------------------------------------------------------------------------
// Device: life, bookkeeping, GL helpers

D3DGLDeviceImpl::D3DGLDeviceImpl(IDirect3D9* inOwner, D3DGLContext* inContext,
                                 const D3DPRESENT_PARAMETERS& inParameters)
    : D3DStandInDevice(inOwner, std::make_shared<std::recursive_mutex>(), inParameters),
      mContext(inContext),
      mThread(std::this_thread::get_id())
{
  // The GL objects and the driver's limits are set up first, so that whatever the starting states
  // set in motion meets a ready context. The thread was noted before this, since BeginGL compares
  // against it.
  InitGL();
  StartStates(inParameters);
}

D3DGLDeviceImpl::~D3DGLDeviceImpl()
{
  // The order matters: the implicit surfaces free their GL names through this device, so they go
  // while it still works. BeginGL then also clears the waiting deletions.
  ReleaseImplicitSurfaces();
  if (BeginGL())
  {
    // A pair whose shaders did not compile has program name 0, which glDeleteProgram ignores.
    for (auto& [shaders, program] : mPrograms)
      glDeleteProgram(program.mName);
    glDeleteFramebuffers(1, &mDrawFramebuffer);
    glDeleteFramebuffers(1, &mReadFramebuffer);
    glDeleteFramebuffers(1, &mBlitFramebuffer);
    glDeleteVertexArrays(1, &mVertexArray);
    glDeleteSamplers(kSamplerSlots, mSamplers);
    glDeleteBuffers(1, &mRing);
  }
  // Last, since each deletion above needs the context.
  delete mContext;
}

void D3DGLDeviceImpl::InitGL()
{
  mContext->MakeCurrent();
  const char* renderer = (const char*)glGetString(GL_RENDERER);
  mRenderer = renderer ? renderer : "";
  GLint extensions = 0;
  // Core OpenGL has no single extension string, so the names are asked for one at a time.
  glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
  bool anisotropic = false, bufferStorage = false;
  for (GLint i = 0; i < extensions; ++i)
  {
    const char* name = (const char*)glGetStringi(GL_EXTENSIONS, (GLuint)i);
    if (!name)
      continue;
    // Passed on when a surface's format is looked up and reported by GetInfo. EnsureTexture does
    // not use it, as it sends block textures decoded.
    if (!std::strcmp(name, "GL_EXT_texture_compression_s3tc"))
      mHasS3TC = true;
    if (!std::strcmp(name, "GL_EXT_texture_filter_anisotropic") ||
        !std::strcmp(name, "GL_ARB_texture_filter_anisotropic"))
      anisotropic = true;
    if (!std::strcmp(name, "GL_ARB_buffer_storage"))
      bufferStorage = true;
  }
  if (anisotropic)
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &mMaxAnisotropy);
  // Direct3D's depth range and pixel grid: see the header.
  glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
  // The y flip in the vertex shader mirrors triangles, so one that is clockwise to Direct3D
  // arrives counter-clockwise. The cull modes in ApplyStates count on this setting.
  glFrontFace(GL_CCW);
  // The point size then comes from the vertex shader; otherwise GL would use its own fixed size.
  glEnable(GL_PROGRAM_POINT_SIZE);
  glGenFramebuffers(1, &mDrawFramebuffer);
  glGenFramebuffers(1, &mReadFramebuffer);
  glGenFramebuffers(1, &mBlitFramebuffer);
  glGenVertexArrays(1, &mVertexArray);
  glBindVertexArray(mVertexArray);
  glGenSamplers(kSamplerSlots, mSamplers);
  glGenBuffers(1, &mRing);
  glBindBuffer(GL_ARRAY_BUFFER, mRing);
  if (bufferStorage)
  {
    // Persistent lets the ring stay mapped while GL reads from it. Coherent makes what the CPU
    // writes visible to later draws without a flush or a barrier. The storage and the mapping must
    // agree on both, hence the shared flags.
    GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    glBufferStorage(GL_ARRAY_BUFFER, kRingBytes, nullptr, flags);
    mRingPointer = (uint8_t*)glMapBufferRange(GL_ARRAY_BUFFER, 0, kRingBytes, flags);
  }
  // Without a mapping the ring is an ordinary store, and RingWrite goes through glBufferSubData.
  if (!mRingPointer)
    glBufferData(GL_ARRAY_BUFFER, kRingBytes, nullptr, GL_STREAM_DRAW);
  // GL's default is to round each row up to 4 bytes, so a tight row of 5 one-byte texels would be
  // taken as 8 bytes long and the image would shear. Rows with a real pitch are described by the
  // row length instead.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

D3DGLTextureBase* D3DGLTypes::AsBoundTexture(IDirect3DBaseTexture9* inTexture)
{
  return BaseOf(inTexture);
}

bool D3DGLDeviceImpl::BeginGL()
{
  if (!OnDeviceThread() || !mContext->MakeCurrent())
    return false;
  if (!mPendingDeletes.empty())
  {
    std::vector<std::pair<EGLNameKind, GLuint>> pending;
    // The list is taken aside before the loop, because DeleteName can add to mPendingDeletes and
    // that would break an iteration over it.
    pending.swap(mPendingDeletes);
    for (auto [kind, name] : pending)
      DeleteName(kind, name);
  }
  return true;
}

void D3DGLDeviceImpl::DeleteName(EGLNameKind inKind, GLuint inName)
{
  // Resources may be released on any thread, but their names can be deleted only with the context
  // current. BeginGL calls this again for each waiting name on the device's thread.
  if (!OnDeviceThread() || !mContext->MakeCurrent())
  {
    mPendingDeletes.push_back({inKind, inName});
    return;
  }
  switch (inKind)
  {
    case EGN_Texture:
      // GL unbinds a texture when it is deleted, so the record is cleared to match. If it were
      // kept, a new texture given the same number would look already bound.
      for (uint32_t unit = 0; unit < kSamplerSlots; ++unit)
        if (mUnitNames[unit] == inName)
          mUnitNames[unit] = 0, mUnitTargets[unit] = 0;
      glDeleteTextures(1, &inName);
      // The name may still be attached to the draw framebuffer, so the next draw attaches its
      // targets afresh.
      mTargetsDirty = true;
      break;
    case EGN_Renderbuffer:
      glDeleteRenderbuffers(1, &inName);
      mTargetsDirty = true;
      break;
    case EGN_Buffer:
      glDeleteBuffers(1, &inName);
      break;
    case EGN_Shader:
      glDeleteShader(inName);
      break;
    case EGN_Program:
      glDeleteProgram(inName);
      break;
  }
}

void D3DGLDeviceImpl::ForgetShader(D3DGLResourceBase* inShader)
{
  for (auto it = mPrograms.begin(); it != mPrograms.end();)
  {
    // A shader can be half of many pairs, so the whole map is walked and both halves are compared.
    // erase returns the next entry, which keeps the loop valid.
    if (it->first.first == inShader || it->first.second == inShader)
    {
      if (it->second.mName)
        DeleteName(EGN_Program, it->second.mName);
      it = mPrograms.erase(it);
    }
    else
      ++it;
  }
}

// The storage is made at the first attachment and kept. An unknown format leaves the name 0, and
// AttachSurface then attaches nothing.
void D3DGLDeviceImpl::EnsureRenderbuffer(D3DGLSurface* inSurface)
{
  if (inSurface->mRenderbuffer)
    return;
  D3DGLFormat format;
  if (!D3DGLGetFormat(inSurface->mFormat, mHasS3TC, &format))
    return;
  glGenRenderbuffers(1, &inSurface->mRenderbuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, inSurface->mRenderbuffer);
  // D3DMULTISAMPLE_NONE is 0 and the other values are sample counts, so the enum goes straight in:
  // 4 asks for 4 samples and 0 for plain storage.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, (GLsizei)inSurface->mMultiSample, format.mInternal,
                                   (GLsizei)inSurface->mWidth, (GLsizei)inSurface->mHeight);
}

namespace
{
// GL's six face values are consecutive and in Direct3D's order (+X, -X, +Y, -Y, +Z, -Z), so face 2
// is the positive Y target.
GLenum FaceTarget(const D3DGLTextureBase* inTexture, UINT inFace)
{
  return inTexture->mTarget == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + inFace : GL_TEXTURE_2D;
}
}  // namespace

// Makes the GL texture at first use, then sends the levels whose CPU copy is newer. False when the
// format has no GL form. The context must be current.
bool D3DGLDeviceImpl::EnsureTexture(D3DGLTextureBase* inTexture)
{
  D3DGLFormat format;
  // Block textures go up decoded by our own decoder: the driver's S3TC rounds interpolated
  // colours differently, and the engine's images must look the same on both paths.
  if (!D3DGLGetFormat(inTexture->mFormat, false, &format))
    return false;
  GLenum target = inTexture->mTarget;
  bool allocate = inTexture->mName == 0;
  if (allocate)
  {
    glGenTextures(1, &inTexture->mName);
    glBindTexture(target, inTexture->mName);
    // An automatic chain is the device's: the whole chain exists, one level is visible.
    GLint maxLevel =
        inTexture->mAutoGen
            ? (GLint)D3DGetFullMipCount(inTexture->mLevels[0]->mWidth, inTexture->mLevels[0]->mHeight) - 1
            : (GLint)inTexture->mLevelCount - 1;
    // GL expects levels up to 1000 unless told otherwise, and a texture that lacks expected levels
    // is incomplete and samples as black. An automatic 256 by 64 texture has 9 levels, so its last
    // is 8.
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, maxLevel);
    glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, format.mSwizzle);
    inTexture->mBaseLevel = 0;
    // A render target may be attached before anything is uploaded, and the smaller levels of an
    // automatic chain do not come from the CPU at all. Their images must therefore exist now;
    // other textures get theirs from the first upload of each level.
    if (inTexture->IsGPUOwned() || inTexture->mAutoGen)
    {
      for (UINT face = 0; face < inTexture->mFaces; ++face)
        for (GLint level = 0; level <= maxLevel; ++level)
        {
          // Each side halves but stops at 1: level 7 of a 256 by 64 texture is 2 by 1, not 2 by 0.
          GLsizei width = (GLsizei)std::max(1u, inTexture->mLevels[0]->mWidth >> level);
          GLsizei height = (GLsizei)std::max(1u, inTexture->mLevels[0]->mHeight >> level);
          if (format.mCompressed)
          {
            uint64_t rowBytes;
            uint32_t rows;
            D3DGetLevelLayout(inTexture->mFormat, (uint32_t)width, (uint32_t)height, &rowBytes, &rows);
            std::vector<uint8_t> zero((size_t)(rowBytes * rows), 0);
            glCompressedTexImage2D(FaceTarget(inTexture, face), level, format.mInternal, width, height, 0,
                                   (GLsizei)zero.size(), zero.data());
          }
          else
            glTexImage2D(FaceTarget(inTexture, face), level, (GLint)format.mInternal, width, height, 0,
                         format.mFormat, format.mType, nullptr);
        }
    }
  }
  if (!inTexture->mAnyDirty && !allocate)
    return true;
  if (!allocate)
    glBindTexture(target, inTexture->mName);
  bool uploaded = false;
  for (D3DGLSurface* level : inTexture->mLevels)
  {
    // For what the GPU owns, GL has the newer image and mBytes may be empty, so there is nothing
    // to send.
    if (!level->mCpuDirty || level->IsGPUOwned())
      continue;
    GLenum faceTarget = FaceTarget(inTexture, level->mFace);
    // The first image of a level has to be defined with its size and format. Where storage exists
    // already, from above or from an earlier upload, the texels are replaced inside it.
    bool fresh = allocate && !inTexture->mAutoGen;
    GLsizei width = (GLsizei)level->mWidth, height = (GLsizei)level->mHeight;
    if (format.mCompressed)
    {
      std::vector<uint8_t> tight((size_t)(level->mRowBytes * level->mRowCount));
      for (uint32_t row = 0; row < level->mRowCount; ++row)
        std::memcpy(tight.data() + row * level->mRowBytes, level->mBytes.data() + (size_t)row * level->mPitch,
                    (size_t)level->mRowBytes);
      if (fresh)
        glCompressedTexImage2D(faceTarget, (GLint)level->mLevel, format.mInternal, width, height, 0,
                               (GLsizei)tight.size(), tight.data());
      else
        glCompressedTexSubImage2D(faceTarget, (GLint)level->mLevel, 0, 0, width, height, format.mInternal,
                                  (GLsizei)tight.size(), tight.data());
    }
    else if (D3DIsBlockFormat(level->mFormat))
    {
      // No S3TC here: the CPU decoder's texels go up as 8-bit B, G, R, A.
      std::vector<uint8_t> texels((size_t)width * height * 4);
      DXTDecompress(level->mFormat, level->mBytes.data(), level->mPitch, level->mWidth, level->mHeight,
                    texels.data());
      if (fresh)
        glTexImage2D(faceTarget, (GLint)level->mLevel, (GLint)format.mInternal, width, height, 0,
                     format.mFormat, format.mType, texels.data());
      else
        glTexSubImage2D(faceTarget, (GLint)level->mLevel, 0, 0, width, height, format.mFormat, format.mType,
                        texels.data());
    }
    else
    {
      // GL counts the row length in pixels: a pitch of 1024 bytes at 4 bytes a pixel is 256. It
      // goes back to 0 below, because the decoded block texels are tightly packed and would be
      // read wrongly with a length left over.
      glPixelStorei(GL_UNPACK_ROW_LENGTH, (GLint)(level->mPitch / D3DBytesPerPixel(level->mFormat)));
      if (fresh)
        glTexImage2D(faceTarget, (GLint)level->mLevel, (GLint)format.mInternal, width, height, 0,
                     format.mFormat, format.mType, level->mBytes.data());
      else
        glTexSubImage2D(faceTarget, (GLint)level->mLevel, 0, 0, width, height, format.mFormat, format.mType,
                        level->mBytes.data());
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    level->mCpuDirty = false;
    uploaded = true;
  }
  inTexture->mAnyDirty = false;
  if (uploaded && inTexture->mAutoGen)
    inTexture->mMipsStale = true;
  return true;
}

// The framebuffer has to be bound to inFramebuffer already. A level of a texture is attached as
// the texture's own image, so what is drawn can be sampled later without a copy. Null detaches
// what was there.
void D3DGLDeviceImpl::AttachSurface(GLenum inFramebuffer, GLenum inAttachment, D3DGLSurface* inSurface)
{
  if (!inSurface)
  {
    glFramebufferRenderbuffer(inFramebuffer, inAttachment, GL_RENDERBUFFER, 0);
    return;
  }
  if (inSurface->mTexture)
  {
    EnsureTexture(inSurface->mTexture);
    glFramebufferTexture2D(inFramebuffer, inAttachment, FaceTarget(inSurface->mTexture, inSurface->mFace),
                           inSurface->mTexture->mName, (GLint)inSurface->mLevel);
    return;
  }
  EnsureRenderbuffer(inSurface);
  glFramebufferRenderbuffer(inFramebuffer, inAttachment, GL_RENDERBUFFER, inSurface->mRenderbuffer);
}

namespace
{
// D24S8 carries stencil and takes the combined attachment point; other depth formats take depth
// alone. Detaching uses the combined point in either case, which empties both.
GLenum DepthAttachment(const D3DGLSurface* inSurface)
{
  return inSurface->mFormat == D3DFMT_D24S8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
}
}  // namespace

bool D3DGLDeviceImpl::ReadSurface(D3DGLSurface* inSurface, uint8_t* outBytes, uint32_t inPitch)
{
  D3DGLFormat format;
  // Compressed formats stop here, because glReadPixels cannot return blocks.
  if (!BeginGL() || !D3DGLGetFormat(inSurface->mFormat, mHasS3TC, &format) || format.mCompressed)
    return false;
  bool depth = D3DIsDepthFormat(inSurface->mFormat);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, mReadFramebuffer);
  // What an earlier read left attached could differ in size or sample count and make the
  // framebuffer incomplete, so it is emptied first.
  glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
  glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  AttachSurface(GL_READ_FRAMEBUFFER, depth ? DepthAttachment(inSurface) : GL_COLOR_ATTACHMENT0, inSurface);
  // A read buffer that names an empty colour attachment makes the framebuffer incomplete, so a
  // depth read selects none.
  glReadBuffer(depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
  uint32_t bytes = D3DBytesPerPixel(inSurface->mFormat);
  glPixelStorei(GL_PACK_ROW_LENGTH, (GLint)(inPitch / bytes));
  // No flip is needed: the shaders turn the picture over as they draw, so GL's first row is
  // Direct3D's top row.
  glReadPixels(0, 0, (GLsizei)inSurface->mWidth, (GLsizei)inSurface->mHeight, format.mFormat, format.mType,
               outBytes);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  // X8 surfaces read their unused byte as the clear writes it.
  if (inSurface->mFormat == D3DFMT_X8R8G8B8)
    for (uint32_t y = 0; y < inSurface->mHeight; ++y)
      for (uint32_t x = 0; x < inSurface->mWidth; ++x)
        outBytes[(size_t)y * inPitch + x * 4 + 3] = 0xFF;
  // A multisampled surface cannot be read this way: GL raises an error, and the caller gets false.
  return glGetError() == GL_NO_ERROR;
}

bool D3DGLDeviceImpl::WriteSurface(D3DGLSurface* inSurface)
{
  // A lockable target written by the CPU: through a texture and a blit.
  D3DGLFormat format;
  if (!BeginGL() || !D3DGLGetFormat(inSurface->mFormat, mHasS3TC, &format) ||
      D3DIsDepthFormat(inSurface->mFormat))
    return false;
  // GL has no call that uploads into a renderbuffer, so the bytes go into a passing texture and
  // are blitted from it. The same path serves a level of a texture.
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Unit 0 no longer holds what the record says, so the next draw has to bind its texture there
  // again.
  mUnitNames[0] = 0;
  glPixelStorei(GL_UNPACK_ROW_LENGTH, (GLint)(inSurface->mPitch / D3DBytesPerPixel(inSurface->mFormat)));
  glTexImage2D(GL_TEXTURE_2D, 0, (GLint)format.mInternal, (GLsizei)inSurface->mWidth,
               (GLsizei)inSurface->mHeight, 0, format.mFormat, format.mType, inSurface->mBytes.data());
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, mReadFramebuffer);
  glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mBlitFramebuffer);
  AttachSurface(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, inSurface);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  // Blits obey the scissor rectangle, and one left on by a draw would cut the copy short.
  glDisable(GL_SCISSOR_TEST);
  GLint w = (GLint)inSurface->mWidth, h = (GLint)inSurface->mHeight;
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glDeleteTextures(1, &texture);
  // The scissor test was switched off behind the back of ApplyStates.
  mStatesDirty = true;
  mTargetsDirty = true;
  return true;
}

// Makes the next draw resend samplers, constants, targets and states. The texture units need no
// mark, since their names are compared at each draw.
void D3DGLDeviceImpl::OnStatesReset()
{
  std::fill(std::begin(mSamplerDirty), std::end(mSamplerDirty), true);
  ++mVertexConstantsVersion;
  ++mPixelConstantsVersion;
  mTargetsDirty = mStatesDirty = true;
}

void D3DGLDeviceImpl::BeforeDeleteSurface(D3DGLSurface* inSurface)
{
  if (inSurface->mRenderbuffer)
    DeleteName(EGN_Renderbuffer, inSurface->mRenderbuffer);
}

void D3DGLDeviceImpl::InitTexture(D3DGLTextureBase& ioTexture, UINT inFaces, DWORD inUsage,
                                  D3DFORMAT inFormat)
{
  ioTexture.mFaces = inFaces;
  ioTexture.mTarget = inFaces == 6 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
  ioTexture.mFormat = inFormat;
  ioTexture.mUsage = inUsage;
  ioTexture.mAutoGen = (inUsage & D3DUSAGE_AUTOGENMIPMAP) != 0;
}

void D3DGLDeviceImpl::InitLevel(D3DGLTextureBase& ioTexture, D3DGLSurface& ioLevel, UINT inFace, UINT inLevel)
{
  ioLevel.mTexture = &ioTexture;
  ioLevel.mFace = inFace;
  ioLevel.mLevel = inLevel;
}

// On the device's thread the driver sees a new shader now (its compile runs while the engine
// loads).
void D3DGLDeviceImpl::OnShaderMade(D3DGLVertexShader* inShader)
{
  // On another thread nothing happens here, and GetProgram compiles the shader at the first draw
  // that uses it. A failure is not reported to the maker of the shader either way; it shows as
  // D3DERR_INVALIDCALL from the draws.
  if (BeginGL())
    EnsureShader(inShader, GL_VERTEX_SHADER);
}

void D3DGLDeviceImpl::OnShaderMade(D3DGLPixelShader* inShader)
{
  if (BeginGL())
    EnsureShader(inShader, GL_FRAGMENT_SHADER);
}

bool D3DGLDeviceImpl::AcceptDeclaration(const D3DVERTEXELEMENT9* inElements, size_t inCount) const
{
  // SetupStreams calls the same function without looking at its answer, and relies on each element
  // having been accepted here.
  for (size_t i = 0; i < inCount; ++i)
  {
    GLint size;
    GLenum type;
    GLboolean normalized;
    uint32_t bytes;
    // The packed 10-bit types have no GL vertex format (no layout of the engine uses them).
    if (!D3DGLGetVertexFormat(inElements[i].Type, &size, &type, &normalized, &bytes))
      return false;
  }
  return true;
}

void D3DGLDeviceImpl::UploadBuffer(D3DGLBufferBase* inBuffer)
{
  // This binding point has no part in drawing, so an upload in the middle of setting up a draw
  // disturbs neither the vertex nor the index buffer binding.
  GLenum target = GL_COPY_WRITE_BUFFER;
  if (!inBuffer->mName)
  {
    glGenBuffers(1, &inBuffer->mName);
    glBindBuffer(target, inBuffer->mName);
    // The first upload sends the whole CPU copy, so whatever range was dirty is covered and can be
    // cleared.
    glBufferData(target, (GLsizeiptr)inBuffer->mBytes.size(), inBuffer->mBytes.data(),
                 (inBuffer->mUsage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    inBuffer->mDirtyBegin = inBuffer->mDirtyEnd = 0;
    inBuffer->mOrphan = false;
    return;
  }
  if (inBuffer->mDirtyBegin == inBuffer->mDirtyEnd)
    return;
  glBindBuffer(target, inBuffer->mName);
  // glBufferData gives the buffer a new store, so the draws in flight keep the old one and nothing
  // waits. The new store is empty, which is why the whole copy goes up and not just the dirty
  // range.
  if (inBuffer->mOrphan)
  {
    glBufferData(target, (GLsizeiptr)inBuffer->mBytes.size(), inBuffer->mBytes.data(),
                 (inBuffer->mUsage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    inBuffer->mOrphan = false;
  }
  else
    glBufferSubData(target, (GLintptr)inBuffer->mDirtyBegin,
                    (GLsizeiptr)(inBuffer->mDirtyEnd - inBuffer->mDirtyBegin),
                    inBuffer->mBytes.data() + inBuffer->mDirtyBegin);
  inBuffer->mDirtyBegin = inBuffer->mDirtyEnd = 0;
}

void D3DGLDeviceImpl::UploadBufferIfOnThread(D3DGLBufferBase* inBuffer)
{
  // A buffer without a GL name is left for its first draw, so one that is filled in several locks
  // before that goes up once.
  if (inBuffer->mName && BeginGL())
    UploadBuffer(inBuffer);
}

// ---------------------------------------------------------------------------------------------
// Device calls

HRESULT D3DGLDeviceImpl::ShowFrame(const RECT* inSourceRect, const RECT* inDestRect, HWND inDestWindow)
{
  // The device's window, or the caller's override when it is a window of ours too; a device
  // without a window (headless) has nothing to show.
  CompatGLWindow* window = mContext->GetWindow();
  CompatGLWindow* target = window;
  if (CompatGLWindow* other = inDestWindow ? CompatGLWindowFromHandle(inDestWindow) : nullptr)
    target = other;
  if (!window)
  {
    // Nothing to show, but the frame is handed to the driver as a swap would: unflushed, a
    // software rasterizer holds frame after frame of work until something reads a target back.
    if (BeginGL())
      glFlush();
    return D3D_OK;
  }
  if (!BeginGL())
    return D3D_OK;
  // The device's context is pointed at the other window for this one frame. It is bound back to
  // its own window after the swap, or later work would land in the wrong one.
  if (target != window && !CompatGLWindowBindContext(target, window))
    return D3DERR_INVALIDCALL;
  RECT from =
      inSourceRect ? *inSourceRect : RECT{0, 0, (int32_t)mBackBuffer->mWidth, (int32_t)mBackBuffer->mHeight};
  int width = 0, height = 0;
  CompatGLWindowGetDrawableSize(target, &width, &height);
  // GL counts rows from the bottom. In a window of 600 rows the full rectangle becomes rows 600
  // down to 0 in the blit below, and the reversed ends are what flip the picture.
  RECT to = inDestRect ? *inDestRect : RECT{0, 0, width, height};
  glBindFramebuffer(GL_READ_FRAMEBUFFER, mReadFramebuffer);
  glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  AttachSurface(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, mBackBuffer);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDrawBuffer(GL_BACK);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The window's rows go bottom-up: the one flip of the whole path.
  glBlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, height - to.top, to.right,
                    height - to.bottom, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  // Captured before the swap, since the back buffer's contents are undefined after it.
  if (mCaptureWindow)
  {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    mWindowCapture.assign((size_t)width * height * 4, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, mWindowCapture.data());
    // Top row first, like every other read-back.
    std::vector<uint8_t> row((size_t)width * 4);
    // Rows trade places from the outside in, so half the height is enough: with 5 rows, 0 swaps
    // with 4 and 1 with 3, and the middle one stays.
    for (int y = 0; y < height / 2; ++y)
    {
      uint8_t* a = mWindowCapture.data() + (size_t)y * width * 4;
      uint8_t* b = mWindowCapture.data() + (size_t)(height - 1 - y) * width * 4;
      std::memcpy(row.data(), a, row.size());
      std::memcpy(a, b, row.size());
      std::memcpy(b, row.data(), row.size());
    }
    mCaptureWidth = width;
    mCaptureHeight = height;
  }
  CompatGLWindowSwap(target);
  if (target != window)
    CompatGLWindowBindContext(window, window);
  mTargetsDirty = mStatesDirty = true;
  return D3D_OK;
}

HRESULT D3DGLDeviceImpl::CopyRect(D3DGLSurface* inSource, const RECT& inFrom, D3DGLSurface* inDest,
                                  const RECT& inTo, D3DTEXTUREFILTERTYPE inFilter)
{
  bool depth = D3DIsDepthFormat(inSource->mFormat);
  // Only a copy of the same size can resolve samples, and only into a surface without them.
  bool resolving =
      inSource->mMultiSample != D3DMULTISAMPLE_NONE || inDest->mMultiSample != D3DMULTISAMPLE_NONE;
  if (resolving &&
      (inDest->mMultiSample != D3DMULTISAMPLE_NONE || inFrom.right - inFrom.left != inTo.right - inTo.left ||
       inFrom.bottom - inFrom.top != inTo.bottom - inTo.top))
    return D3DERR_INVALIDCALL;
  // This path copies between GL images only; a surface that lives in its CPU copy has none to
  // blit.
  if (!inSource->IsGPUOwned() || !inDest->IsGPUOwned())
    return D3DERR_INVALIDCALL;
  if (!BeginGL())
    return D3DERR_INVALIDCALL;
  GLenum attachment = depth ? DepthAttachment(inSource) : GL_COLOR_ATTACHMENT0;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, mReadFramebuffer);
  // Both scratch framebuffers are emptied of colour and depth, because the last copy may have been
  // of the other kind and left an attachment that does not match this one.
  glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
  glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  AttachSurface(GL_READ_FRAMEBUFFER, attachment, inSource);
  glReadBuffer(depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mBlitFramebuffer);
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  AttachSurface(GL_DRAW_FRAMEBUFFER, attachment, inDest);
  glDrawBuffer(depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  // Stencil goes along with depth in the one format that has it.
  GLbitfield mask =
      depth ? (GL_DEPTH_BUFFER_BIT | (inSource->mFormat == D3DFMT_D24S8 ? GL_STENCIL_BUFFER_BIT : 0))
            : GL_COLOR_BUFFER_BIT;
  // GL allows nothing but nearest for depth and stencil. A resolve keeps its size, so there is
  // nothing to interpolate there either.
  GLenum filter = (!depth && inFilter == D3DTEXF_LINEAR && !resolving) ? GL_LINEAR : GL_NEAREST;
  glBlitFramebuffer(inFrom.left, inFrom.top, inFrom.right, inFrom.bottom, inTo.left, inTo.top, inTo.right,
                    inTo.bottom, mask, filter);
  // The copy changed a level of the chain, so the smaller ones are rebuilt before it is sampled
  // again.
  if (inDest->mTexture && inDest->mTexture->mAutoGen)
    inDest->mTexture->mMipsStale = true;
  mTargetsDirty = mStatesDirty = true;
  return D3D_OK;
}

// The source's rows are written at the destination's pitch into its CPU copy, so the destination
// must have such a copy and be at least as large, in the same format.
HRESULT D3DGLDeviceImpl::ReadBack(D3DGLSurface* inSource, D3DGLSurface* inDest)
{
  if (!ReadSurface(inSource, inDest->mBytes.data(), inDest->mPitch))
    return D3DERR_INVALIDCALL;
  mTargetsDirty = true;
  return D3D_OK;
}

void D3DGLDeviceImpl::BindTargets()
{
  // Bound at each call, even when the attachments are unchanged, because copies and presents leave
  // another framebuffer bound for drawing.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mDrawFramebuffer);
  if (mTargetsDirty)
  {
    GLenum buffers[kStandInRenderTargets];
    GLsizei count = 0;
    for (uint32_t i = 0; i < kStandInRenderTargets; ++i)
    {
      AttachSurface(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, mRenderTargets[i]);
      buffers[i] = mRenderTargets[i] ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
      // The count is the highest used slot plus one, and gaps stay in the list: with targets 0 and
      // 2 set it is 3, and entry 1 is GL_NONE, so shader output 2 still reaches target 2.
      if (mRenderTargets[i])
        count = (GLsizei)i + 1;
    }
    // With no colour target at all, one GL_NONE entry is sent, which makes a depth-only
    // framebuffer.
    glDrawBuffers(std::max<GLsizei>(count, 1), buffers);
    // Emptied first: a depth-only surface attached after a D24S8 one would replace the depth and
    // leave the old stencil in place.
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (mDepthStencil)
      AttachSurface(GL_DRAW_FRAMEBUFFER, DepthAttachment(mDepthStencil), mDepthStencil);
    mTargetsDirty = false;
  }
  // What is drawn into an automatic chain makes its smaller levels old.
  for (D3DGLSurface* target : mRenderTargets)
    if (target && target->mTexture && target->mTexture->mAutoGen)
      target->mTexture->mMipsStale = true;
}

HRESULT D3DGLDeviceImpl::ClearTargets(DWORD inRectCount, const RECT* inRects, DWORD inFlags, DWORD inColor,
                                      float inZ, DWORD inStencil)
{
  if (!BeginGL())
    return D3DERR_INVALIDCALL;
  std::vector<RECT> rects;
  // No rectangle left to clear counts as success.
  if (!GetClearRects(inRectCount, inRects, rects))
    return D3D_OK;
  BindTargets();
  // The clear ignores the write masks: open them, and the draws' states come back afterwards.
  GLbitfield mask = 0;
  if (inFlags & D3DCLEAR_TARGET)
  {
    mask |= GL_COLOR_BUFFER_BIT;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The colour is packed as alpha, red, green, blue from the top byte down: 0xFF336699 gives red
    // 0.2, green 0.4, blue 0.6 and alpha 1.
    glClearColor(((inColor >> 16) & 0xFF) / 255.0f, ((inColor >> 8) & 0xFF) / 255.0f,
                 (inColor & 0xFF) / 255.0f, ((inColor >> 24) & 0xFF) / 255.0f);
  }
  if (inFlags & D3DCLEAR_ZBUFFER)
  {
    mask |= GL_DEPTH_BUFFER_BIT;
    glDepthMask(GL_TRUE);
    glClearDepth(std::clamp(inZ, 0.0f, 1.0f));
  }
  if (inFlags & D3DCLEAR_STENCIL)
  {
    mask |= GL_STENCIL_BUFFER_BIT;
    glStencilMask(0xFF);
    glClearStencil((GLint)(inStencil & 0xFF));
  }
  // glClear covers the whole framebuffer except for what the scissor cuts off, so the scissor
  // stands in for each rectangle. Rows need no flip, because row 0 is the top one in these
  // surfaces.
  glEnable(GL_SCISSOR_TEST);
  for (const RECT& rect : rects)
  {
    glScissor(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    glClear(mask);
  }
  // The scissor and the write masks were overwritten, so the next draw sets its own again.
  mStatesDirty = true;
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Draws

void D3DGLDeviceImpl::ApplyStates()
{
  auto state = [this](D3DRENDERSTATETYPE inState) { return mRenderStates[inState]; };
  // Direct3D's top-left origin can be used as it is, since the surfaces hold their top row first.
  glViewport((GLint)mViewport.X, (GLint)mViewport.Y, (GLsizei)mViewport.Width, (GLsizei)mViewport.Height);
  glDepthRange(mViewport.MinZ, mViewport.MaxZ);
  if (state(D3DRS_SCISSORTESTENABLE))
  {
    glEnable(GL_SCISSOR_TEST);
    glScissor(mScissor.left, mScissor.top, mScissor.right - mScissor.left, mScissor.bottom - mScissor.top);
  }
  else
    glDisable(GL_SCISSOR_TEST);
  DWORD mask = state(D3DRS_COLORWRITEENABLE);
  // The bits are red 1, green 2, blue 4 and alpha 8: a mask of 7 writes the colours and leaves
  // alpha alone.
  glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
  // No depth surface bound: no depth test.
  bool depth = mDepthStencil && state(D3DRS_ZENABLE) != D3DZB_FALSE;
  if (depth)
  {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(D3DGLCompare(state(D3DRS_ZFUNC)));
  }
  else
    glDisable(GL_DEPTH_TEST);
  // Depth is written only while the test is on, and never without a depth surface.
  glDepthMask(depth && state(D3DRS_ZWRITEENABLE) ? GL_TRUE : GL_FALSE);
  // Other depth formats have no stencil bits, so the test stays off for them whatever the state
  // says.
  bool stencil = mDepthStencil && mDepthStencil->mFormat == D3DFMT_D24S8 && state(D3DRS_STENCILENABLE);
  if (stencil)
  {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(D3DGLCompare(state(D3DRS_STENCILFUNC)), (GLint)(state(D3DRS_STENCILREF) & 0xFF),
                  state(D3DRS_STENCILMASK) & 0xFF);
    glStencilOp(D3DGLStencilOp(state(D3DRS_STENCILFAIL)), D3DGLStencilOp(state(D3DRS_STENCILZFAIL)),
                D3DGLStencilOp(state(D3DRS_STENCILPASS)));
    glStencilMask(0xFF);
  }
  else
    glDisable(GL_STENCIL_TEST);
  if (state(D3DRS_ALPHABLENDENABLE))
  {
    glEnable(GL_BLEND);
    glBlendFunc(D3DGLBlend(state(D3DRS_SRCBLEND)), D3DGLBlend(state(D3DRS_DESTBLEND)));
  }
  else
    glDisable(GL_BLEND);
  // Clockwise is the front (see the header): culling counter-clockwise culls GL's back faces.
  switch (state(D3DRS_CULLMODE))
  {
    // Clockwise triangles are GL's front faces here, so culling them means culling the front.
    case D3DCULL_CW:
      glEnable(GL_CULL_FACE);
      glCullFace(GL_FRONT);
      break;
    case D3DCULL_CCW:
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      break;
    default:
      glDisable(GL_CULL_FACE);
  }
  DWORD fill = state(D3DRS_FILLMODE);
  glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT       ? GL_POINT
                                   : fill == D3DFILL_WIREFRAME ? GL_LINE
                                                               : GL_FILL);
  float slope = DwordToFloat(state(D3DRS_SLOPESCALEDEPTHBIAS));
  // Both states hold float bits. A bias of 0.00001 of the depth range becomes about 168 steps of a
  // 24-bit buffer when it is multiplied by 2 to the power of 24 below.
  float bias = DwordToFloat(state(D3DRS_DEPTHBIAS));
  if (slope != 0.0f || bias != 0.0f)
  {
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The bias is in units of the whole depth range; GL counts in steps of the 24-bit buffer.
    glPolygonOffset(slope, bias * 16777216.0f);
  }
  else
    glDisable(GL_POLYGON_OFFSET_FILL);
  mStatesDirty = false;
}

D3DGLDeviceImpl::Program* D3DGLDeviceImpl::GetProgram()
{
  auto key = std::make_pair(BaseResource(mVertexShader), BaseResource(mPixelShader));
  auto found = mPrograms.find(key);
  // A pair that failed is found here as well and gives null, so it is not compiled, linked and
  // logged again at each draw.
  if (found != mPrograms.end())
    return found->second.mLinked ? &found->second : nullptr;
  // The entry is made before the work that can fail, because an early return must leave it behind
  // with mLinked still false.
  Program& program = mPrograms[key];
  if (!EnsureShader(mVertexShader, GL_VERTEX_SHADER) || !EnsureShader(mPixelShader, GL_FRAGMENT_SHADER))
    return nullptr;
  program.mName = glCreateProgram();
  glAttachShader(program.mName, mVertexShader->mName);
  glAttachShader(program.mName, mPixelShader->mName);
  glLinkProgram(program.mName);
  GLint ok = 0;
  glGetProgramiv(program.mName, GL_LINK_STATUS, &ok);
  if (!ok)
  {
    char log[2048] = {};
    glGetProgramInfoLog(program.mName, sizeof(log) - 1, nullptr, log);
    std::fprintf(stderr, "GL device: shaders do not link: %s\n", log);
    return nullptr;
  }
  // glUniform1i writes to the program in use, so it has to be this one before the sampler units
  // are set. The units do not change later, so once is enough.
  glUseProgram(program.mName);
  // Pixel sampler sN is unit N; vertex sampler sN (stage 257 + N) is unit 16 + N.
  for (const D3DShaderSampler& sampler : mPixelShader->mCode.mSamplers)
    glUniform1i(glGetUniformLocation(program.mName, sampler.mName.c_str()), (GLint)sampler.mRegister);
  for (const D3DShaderSampler& sampler : mVertexShader->mCode.mSamplers)
    glUniform1i(glGetUniformLocation(program.mName, sampler.mName.c_str()),
                (GLint)(kStandInPixelSamplers + sampler.mRegister));
  program.mVSConstants = glGetUniformLocation(program.mName, "vs_c");
  program.mPSConstants = glGetUniformLocation(program.mName, "ps_c");
  program.mPosFix = glGetUniformLocation(program.mName, "d3d9_posfix");
  program.mAlphaTest = glGetUniformLocation(program.mName, "d3d9_atest");
  // The upload reads this many registers of four floats from the device's constant array, so the
  // shader's count is capped at what the array holds.
  program.mVSRegisters = std::min(mVertexShader->mCode.mFloatRegisterCount, kStandInVertexConstants);
  program.mPSRegisters = std::min(mPixelShader->mCode.mFloatRegisterCount, kStandInPixelConstants);
  program.mLinked = true;
  return &program;
}

// Brings GL up to date for a draw with the current shaders. False comes before any target, state
// or uniform has been touched, and the caller turns it into a result with NoDraw.
bool D3DGLDeviceImpl::PrepareDraw(Program*& outProgram)
{
  outProgram = nullptr;
  if (!mVertexShader || !mPixelShader || !mDeclaration || !BeginGL())
    return false;
  Program* program = GetProgram();
  if (!program)
    return false;
  BindTargets();
  if (mStatesDirty)
    ApplyStates();
  // Has to come before the uniforms below, which go to the program in use.
  glUseProgram(program->mName);
  if (program->mVSConstants >= 0 && program->mVSVersion != mVertexConstantsVersion)
  {
    glUniform4fv(program->mVSConstants, (GLsizei)program->mVSRegisters, mVertexConstants);
    program->mVSVersion = mVertexConstantsVersion;
  }
  if (program->mPSConstants >= 0 && program->mPSVersion != mPixelConstantsVersion)
  {
    glUniform4fv(program->mPSConstants, (GLsizei)program->mPSRegisters, mPixelConstants);
    program->mPSVersion = mPixelConstantsVersion;
  }
  // Direct3D's pixel centres: half a pixel of the viewport, and y flipped by the shader.
  float posFix[4] = {0.0f, 0.0f, 1.0f / (float)mViewport.Width, -1.0f / (float)mViewport.Height};
  // A viewport is 2 units wide in clip space, so half a pixel is 1 / width: 800 by 600 gives
  // 0.00125 and -0.00167. It is compared with what this program last got, because another program
  // may have drawn since the viewport changed.
  if (program->mPosFix >= 0 && std::memcmp(posFix, program->mPosFixValue, sizeof(posFix)))
  {
    glUniform4fv(program->mPosFix, 1, posFix);
    std::memcpy(program->mPosFixValue, posFix, sizeof(posFix));
  }
  // The shader passes alpha >= reference; GREATER is the same on 8-bit alpha half a step up,
  // NEVER a reference no alpha reaches. Other functions have no test.
  float alphaTest[2] = {0.0f, 0.0f};
  if (mRenderStates[D3DRS_ALPHATESTENABLE])
  {
    float reference = (float)(mRenderStates[D3DRS_ALPHAREF] & 0xFF) / 255.0f;
    switch (mRenderStates[D3DRS_ALPHAFUNC])
    {
      case D3DCMP_GREATEREQUAL:
        alphaTest[0] = 1.0f, alphaTest[1] = reference;
        break;
      case D3DCMP_GREATER:
        // For a reference of 128 the limit is 128.5 / 255: an alpha of 128 fails and 129 passes,
        // as GREATER asks.
        alphaTest[0] = 1.0f, alphaTest[1] = reference + 0.5f / 255.0f;
        break;
      case D3DCMP_NEVER:
        // Alpha in an 8-bit target ends at 1, so a reference of 2 rejects each pixel.
        alphaTest[0] = 1.0f, alphaTest[1] = 2.0f;
        break;
      default:
        break;
    }
  }
  if (program->mAlphaTest >= 0 && std::memcmp(alphaTest, program->mAlphaTestValue, sizeof(alphaTest)))
  {
    glUniform4f(program->mAlphaTest, alphaTest[0], alphaTest[1], 0.0f, 0.0f);
    std::memcpy(program->mAlphaTestValue, alphaTest, sizeof(alphaTest));
  }
  // Textures and their samplers, for the registers the shaders use.
  auto bindSampler = [this](uint32_t inSlot, const D3DShaderSampler& inSampler)
  {
    D3DGLTextureBase* texture = mTextures[inSlot];
    GLenum target = inSampler.mKind == ED3DSK_Cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    glActiveTexture(GL_TEXTURE0 + inSlot);
    GLuint name = 0;
    // The shader's sampler kind picks the target. A cube texture in a slot that the shader reads
    // as 2D cannot be bound there, so the unit gets name 0, the same as for an empty slot, and the
    // draw goes on.
    if (texture && texture->mTarget == target && EnsureTexture(texture))
    {
      name = texture->mName;
      const DWORD* states = mSamplerStates[inSlot];
      // Held inside the chain, since a base level that does not exist would make the texture
      // incomplete: 6 on a texture of 4 levels becomes 3.
      GLint base = (GLint)std::min<DWORD>(states[D3DSAMP_MAXMIPLEVEL], texture->mLevelCount - 1);
      // Rebuilt here, at the moment of sampling, so many draws into the top level cost one rebuild
      // and not one each.
      if (texture->mAutoGen && texture->mMipsStale)
      {
        glBindTexture(target, name);
        glGenerateMipmap(target);
        texture->mMipsStale = false;
      }
      if (base != texture->mBaseLevel)
      {
        glBindTexture(target, name);
        glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, base);
        texture->mBaseLevel = base;
      }
    }
    // A unit has a separate binding for 2D and for cube textures, so the target is compared as
    // well as the name.
    if (mUnitNames[inSlot] != name || mUnitTargets[inSlot] != target)
    {
      glBindTexture(target, name);
      mUnitNames[inSlot] = name;
      mUnitTargets[inSlot] = target;
    }
    if (mSamplerDirty[inSlot])
    {
      const DWORD* states = mSamplerStates[inSlot];
      GLuint sampler = mSamplers[inSlot];
      glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, (GLint)D3DGLAddress(states[D3DSAMP_ADDRESSU]));
      glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, (GLint)D3DGLAddress(states[D3DSAMP_ADDRESSV]));
      glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, (GLint)D3DGLAddress(states[D3DSAMP_ADDRESSW]));
      DWORD border = states[D3DSAMP_BORDERCOLOR];
      float borderColor[4] = {((border >> 16) & 0xFF) / 255.0f, ((border >> 8) & 0xFF) / 255.0f,
                              (border & 0xFF) / 255.0f, ((border >> 24) & 0xFF) / 255.0f};
      glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, borderColor);
      bool anisotropic = states[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC ||
                         states[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
      // The filter values rise from none through point and linear to anisotropic, so this
      // comparison counts anisotropic as linear too.
      bool minLinear = states[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
      GLint minFilter;
      switch (states[D3DSAMP_MIPFILTER])
      {
        // Without a mip filter only the base level is read, which GL expresses by a filter that
        // names no mipmap.
        case D3DTEXF_NONE:
          minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
          break;
        case D3DTEXF_POINT:
          minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
          break;
        default:
          minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
      }
      glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
      glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                          states[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
      glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, DwordToFloat(states[D3DSAMP_MIPMAPLODBIAS]));
      // A request for 16 on a driver that stops at 8 becomes 8. When neither filter is
      // anisotropic, 1 is sent, which switches off what an earlier state had set.
      if (mMaxAnisotropy > 1.0f)
        glSamplerParameterf(
            sampler, GL_TEXTURE_MAX_ANISOTROPY,
            anisotropic ? std::clamp((float)states[D3DSAMP_MAXANISOTROPY], 1.0f, mMaxAnisotropy) : 1.0f);
      glBindSampler(inSlot, sampler);
      mSamplerDirty[inSlot] = false;
    }
  };
  for (const D3DShaderSampler& sampler : mPixelShader->mCode.mSamplers)
    if (sampler.mRegister < kStandInPixelSamplers)
      bindSampler(sampler.mRegister, sampler);
  // Vertex samplers take the slots after the pixel ones, matching the units GetProgram gave their
  // uniforms. Registers outside the range are passed over, since they would index past the slot
  // arrays.
  for (const D3DShaderSampler& sampler : mVertexShader->mCode.mSamplers)
    if (sampler.mRegister < kStandInVertexSamplers)
      bindSampler(kStandInPixelSamplers + sampler.mRegister, sampler);
  outProgram = program;
  return true;
}

// Copies a caller's data into the ring and tells where it landed. The offset is in bytes from the
// start of mRing and serves the draw that follows.
bool D3DGLDeviceImpl::RingWrite(const void* inData, size_t inBytes, GLintptr* outOffset)
{
  if (inBytes > (size_t)kRingBytes)
    return false;
  glBindBuffer(GL_ARRAY_BUFFER, mRing);
  // Rounded up to a multiple of 16: after 100 used bytes the next write starts at 112, and after
  // 112 it starts at 112.
  GLintptr offset = (mRingUsed + 15) & ~(GLintptr)15;
  bool wrap = offset + (GLintptr)inBytes > kRingBytes;
  if (mRingPointer)
  {
    // A persistent mapping is written without a GL call (a buffer write through GL makes the
    // rasterizer flush its queued primitives first, at every draw). Before a lap starts over,
    // the draws of the last one must be done with its bytes.
    if (wrap)
    {
      GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
      // The flush bit sends the fence on its way; a fence still sitting in the command queue would
      // never be signalled and the wait would not end.
      glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, UINT64_MAX);
      glDeleteSync(fence);
      offset = 0;
    }
    std::memcpy(mRingPointer + offset, inData, inBytes);
  }
  else
  {
    // Full: a new store; the draws in flight keep the old one.
    if (wrap)
    {
      glBufferData(GL_ARRAY_BUFFER, kRingBytes, nullptr, GL_STREAM_DRAW);
      offset = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, offset, (GLsizeiptr)inBytes, inData);
  }
  mRingUsed = offset + (GLintptr)inBytes;
  *outOffset = offset;
  return true;
}

// Points the vertex shader's inputs at the streams. inFirstVertex..inLastVertex is the range
// the draw reads (after the base vertex); every stream must hold it, so no draw reads past a
// buffer. With inUPBuffer set, stream 0 is that buffer at inUPOffset.
bool D3DGLDeviceImpl::SetupStreams(Program* inProgram, int64_t inFirstVertex, int64_t inLastVertex,
                                   uint32_t inInstances, GLuint inUPBuffer, GLintptr inUPOffset,
                                   UINT inUPStride)
{
  (void)inProgram;
  // A negative base vertex can move the range before the buffer: index 2 with base -5 asks for
  // vertex -3, and the draw is refused.
  if (inFirstVertex < 0)
    return false;
  uint32_t enabled = 0;
  for (const D3DVERTEXELEMENT9& element : mDeclaration->mElements)
  {
    const D3DShaderAttribute* attribute = nullptr;
    for (const D3DShaderAttribute& candidate : mVertexShader->mCode.mAttributes)
      if (candidate.mUsage == element.Usage && candidate.mUsageIndex == element.UsageIndex)
        attribute = &candidate;
    // Elements that the shader does not read are skipped, so their streams need not even be set.
    // The limit of 16 matches the loop over the locations below.
    if (!attribute || attribute->mLocation >= 16)
      continue;
    GLint size;
    GLenum type;
    GLboolean normalized;
    uint32_t bytes;
    D3DGLGetVertexFormat(element.Type, &size, &type, &normalized, &bytes);
    GLuint buffer;
    uint64_t offset, stride, available;
    // Stream 0 does not advance per instance, because its frequency is where DrawIndexed takes the
    // instance count from.
    bool perInstance =
        element.Stream != 0 && (mStreamFrequencies[element.Stream] & D3DSTREAMSOURCE_INSTANCEDATA);
    if (inUPBuffer && element.Stream == 0)
    {
      buffer = inUPBuffer;
      offset = (uint64_t)inUPOffset + element.Offset;
      stride = inUPStride;
      // The limit is switched off for the ring, since the calling draw has itself written the
      // vertices it reads.
      available = UINT64_MAX;
    }
    else
    {
      D3DGLVertexBuffer* stream = mStreams[element.Stream];
      if (!stream)
        return false;
      // Late uploads end up here: buffers never drawn with, and those unlocked on another thread.
      if (!stream->mName || stream->mDirtyBegin != stream->mDirtyEnd)
        UploadBuffer(stream);
      buffer = stream->mName;
      offset = (uint64_t)mStreamOffsets[element.Stream] + element.Offset;
      stride = mStreamStrides[element.Stream];
      available = stream->mBytes.size();
    }
    // Data per instance is read by instance number, so 10 instances end at element 9 however many
    // vertices the mesh has.
    uint64_t last = perInstance ? (inInstances ? inInstances - 1 : 0) : (uint64_t)inLastVertex;
    // The end of the last element counts, not a whole stride. With 100 vertices of 32 bytes and a
    // 12-byte element at offset 12, the last byte needed is 12 + 99 * 32 + 12 = 3192 of 3200, and
    // the draw passes; a vertex number of 100 would need 3224 and is refused.
    if (available != UINT64_MAX && offset + last * stride + bytes > available)
      return false;
    // glVertexAttribPointer takes note of the buffer bound at this moment, so each element may
    // come from a different one.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(attribute->mLocation, size, type, normalized, (GLsizei)stride,
                          reinterpret_cast<const void*>((uintptr_t)offset));
    glVertexAttribDivisor(attribute->mLocation, perInstance ? 1 : 0);
    enabled |= 1u << attribute->mLocation;
  }
  // Only differences are sent: going from locations 0 and 1 to 0 and 2 enables 2 and disables 1. A
  // location left on would keep reading the buffer of an earlier draw. A refused draw returns
  // before this loop, so mEnabledAttributes still matches GL.
  for (uint32_t location = 0; location < 16; ++location)
  {
    uint32_t bit = 1u << location;
    if ((enabled & bit) && !(mEnabledAttributes & bit))
      glEnableVertexAttribArray(location);
    else if (!(enabled & bit) && (mEnabledAttributes & bit))
    {
      glDisableVertexAttribArray(location);
      glVertexAttribDivisor(location, 0);
    }
  }
  mEnabledAttributes = enabled;
  return true;
}

HRESULT D3DGLDeviceImpl::DrawUP(D3DPRIMITIVETYPE inType, UINT inPrimitiveCount, const void* inVertices,
                                UINT inStride)
{
  // A list of 10 triangles takes 30 vertices and a strip of 10 takes 12. The product with the
  // stride is made in 64 bits, so a large request is refused for its size instead of wrapping to a
  // small one.
  uint64_t vertices = D3DIndexCount(inType, inPrimitiveCount);
  uint64_t bytes = vertices * inStride;
  if (bytes > (uint64_t)kRingBytes)
    return D3DERR_INVALIDCALL;
  Program* program;
  if (!PrepareDraw(program))
    return NoDraw();
  // The ring is written after PrepareDraw, which has made the context current; a draw that cannot
  // be prepared takes no space in it.
  GLintptr offset;
  if (!RingWrite(inVertices, (size_t)bytes, &offset) ||
      !SetupStreams(program, 0, (int64_t)vertices - 1, 1, mRing, offset, inStride))
    return D3DERR_INVALIDCALL;
  // The first vertex is 0 because the attribute pointers already include the offset in the ring.
  glDrawArrays(D3DGLPrimitive(inType), 0, (GLsizei)vertices);
  return D3D_OK;
}

HRESULT D3DGLDeviceImpl::DrawIndexedUP(D3DPRIMITIVETYPE inType, UINT inMinVertexIndex, UINT inVertexCount,
                                       UINT inPrimitiveCount, const void* inIndices, D3DFORMAT inIndexFormat,
                                       const void* inVertices, UINT inStride)
{
  bool wide = inIndexFormat == D3DFMT_INDEX32;
  uint64_t count = D3DIndexCount(inType, inPrimitiveCount);
  uint64_t indexBytes = count * (wide ? 4 : 2);
  // Indices count from the start of inVertices, not from the lowest one, so the vertices before it
  // are copied too: a minimum of 10 with 20 vertices copies 30 and allows indices 10 to 29.
  uint64_t vertexEnd = (uint64_t)inMinVertexIndex + inVertexCount;
  uint64_t vertexBytes = vertexEnd * inStride;
  if (indexBytes + vertexBytes + 32 > (uint64_t)kRingBytes)
    return D3DERR_INVALIDCALL;
  // Every index must fall in the vertices the caller gave: nothing past them is read.
  uint32_t low, high;
  IndexRange(inIndices, count, wide, &low, &high);
  if (low < inMinVertexIndex || high >= vertexEnd)
    return D3DERR_INVALIDCALL;
  Program* program;
  if (!PrepareDraw(program))
    return NoDraw();
  GLintptr vertexOffset, indexOffset;
  if (!RingWrite(inVertices, (size_t)vertexBytes, &vertexOffset) ||
      !RingWrite(inIndices, (size_t)indexBytes, &indexOffset) ||
      !SetupStreams(program, low, high, 1, mRing, vertexOffset, inStride))
    return D3DERR_INVALIDCALL;
  // The ring serves as index buffer and vertex buffer at once. The pointer given to the draw is
  // then a byte offset into it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mRing);
  glDrawRangeElements(D3DGLPrimitive(inType), low, high, (GLsizei)count,
                      wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                      reinterpret_cast<const void*>((uintptr_t)indexOffset));
  return D3D_OK;
}

HRESULT D3DGLDeviceImpl::DrawIndexed(D3DPRIMITIVETYPE inType, int32_t inBaseVertexIndex,
                                     UINT inMinVertexIndex, UINT inVertexCount, UINT inStartIndex,
                                     UINT inPrimitiveCount)
{
  (void)inMinVertexIndex, (void)inVertexCount;
  bool wide = mIndices->mFormat == D3DFMT_INDEX32;
  uint64_t indexBytes = wide ? 4 : 2;
  uint64_t count = D3DIndexCount(inType, inPrimitiveCount);
  uint32_t low, high;
  // The caller's own range is ignored: the true one is read from the indices and is what
  // SetupStreams checks against the buffers. mIndices has to be set before this method is called.
  mIndices->IndexRangeOf(inStartIndex, count, &low, &high);
  Program* program;
  if (!PrepareDraw(program))
    return NoDraw();
  uint32_t instances = 1;
  // The count shares the value with flag bits at the top, which the mask removes: 0x4000000A means
  // 10 instances.
  if (mStreamFrequencies[0] & D3DSTREAMSOURCE_INDEXEDDATA)
    instances = mStreamFrequencies[0] & 0x3FFFFFFF;
  // The base is added in 64 bits, so a large index cannot wrap around to a small vertex number.
  // Lowest index 8 with base -5 starts at vertex 3.
  if (!SetupStreams(program, (int64_t)low + inBaseVertexIndex, (int64_t)high + inBaseVertexIndex, instances,
                    0, 0, 0))
    return D3DERR_INVALIDCALL;
  if (!mIndices->mName || mIndices->mDirtyBegin != mIndices->mDirtyEnd)
    UploadBuffer(mIndices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndices->mName);
  // GL wants the start in bytes: index 300 is byte 600 with 16-bit indices.
  const void* offset = reinterpret_cast<const void*>((uintptr_t)(inStartIndex * indexBytes));
  GLenum type = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
  // The ordinary call can also take the range, which tells the driver how many vertices to expect.
  // low and high are given as they stand in the index buffer, since GL adds the base vertex
  // itself.
  if (instances > 1)
    glDrawElementsInstancedBaseVertex(D3DGLPrimitive(inType), (GLsizei)count, type, offset,
                                      (GLsizei)instances, inBaseVertexIndex);
  else
    glDrawRangeElementsBaseVertex(D3DGLPrimitive(inType), low, high, (GLsizei)count, type, offset,
                                  inBaseVertexIndex);
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Inspection

D3DGLDeviceInfo D3DGLDeviceImpl::GetInfo()
{
  std::lock_guard<std::recursive_mutex> guard(*mLock);
  D3DGLDeviceInfo info;
  info.mRenderer = mRenderer;
  info.mHasS3TC = mHasS3TC;
  info.mHasWindow = mContext->GetWindow() != nullptr;
  // Pairs that failed stay in the map as well, so the linked ones are counted and not the entries.
  for (const auto& [key, program] : mPrograms)
    info.mProgramCount += program.mLinked ? 1 : 0;
  info.mPresentCount = mPresentCount;
  return info;
}

D3DGLDeviceInfo D3DGLGetDeviceInfo(IDirect3DDevice9* inDevice)
{
  // The cast is unchecked: the device must be one that this file's CreateDevice made. The same
  // goes for the two functions below.
  return static_cast<D3DGLDeviceImpl*>(inDevice)->GetInfo();
}

void D3DGLCaptureWindowOnPresent(IDirect3DDevice9* inDevice, bool inCapture)
{
  D3DGLDeviceImpl* device = static_cast<D3DGLDeviceImpl*>(inDevice);
  std::lock_guard<std::recursive_mutex> guard(device->GetLock());
  // Takes effect at the next present. Switching it off keeps the last picture, which can still be
  // fetched.
  device->mCaptureWindow = inCapture;
}

bool D3DGLGetWindowCapture(IDirect3DDevice9* inDevice, std::vector<uint8_t>* outBGRA, int* outWidth,
                           int* outHeight)
{
  D3DGLDeviceImpl* device = static_cast<D3DGLDeviceImpl*>(inDevice);
  std::lock_guard<std::recursive_mutex> guard(device->GetLock());
  // Empty until a frame has been presented with capture on. A device without a window stays here,
  // because ShowFrame returns before the capture.
  if (device->mWindowCapture.empty())
    return false;
  *outBGRA = device->mWindowCapture;
  *outWidth = device->mCaptureWidth;
  *outHeight = device->mCaptureHeight;
  return true;
}
