// Device vertex and index buffers (see D3DGraphicsBuffers.h).
#include "d3d/D3DGraphicsBuffers.h"

#include "d3d/D3D.h"
#include "foundation/core/GlobalFunctions.h"

namespace
{
// Wraps Direct3D 9 vertex and index buffers in the engine's buffer interface and binds them for
// drawing. A factory function returns an empty object, Create makes the device buffer, Lock keeps
// the mapped pointer in mLockedBufferArea until Unlock clears it, and the two binding functions
// hand the device buffer to the device. Both classes share the template helpers for release, lock
// and unlock. Create and the bindings use gD3DDevice without a null check, so the device must
// exist first.
constexpr const char* kBuffersFile = "D3DGraphicsBuffers";

// Indexed by engine lock type: 0 and 2 carry no flag, 1 only reads, 3 promises not to touch data
// the GPU may still be using, and 4 gives up the old contents. Direct3D 9 means the last two for
// buffers with dynamic usage.
constexpr DWORD kLockTypes[] = {0, D3DLOCK_READONLY, 0, D3DLOCK_NOOVERWRITE, D3DLOCK_DISCARD};

// Only bit 0 counts: usage 3 gives a dynamic buffer, usage 2 a static one.
DWORD GetUsage(int32 inUsage)
{
  return (inUsage & 1) ? (D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY) : D3DUSAGE_WRITEONLY;
}

// The vertex and index buffers differ only in their device interface and their call texts.
template <class DeviceBuffer>
void ReleaseDeviceBuffer(DeviceBuffer*& ioBuffer)
{
  if (ioBuffer)
    ioBuffer->Release();
  // Cleared so that a second Release, such as the destructor's after an explicit one, does
  // nothing.
  ioBuffer = nullptr;
}

// The caller passes its own line number, so a failure report points at the class's Lock and not at
// this shared helper. In Direct3D 9 an offset and size of 0 lock the whole buffer.
template <class DeviceBuffer>
int32 LockDeviceBuffer(DeviceBuffer* inBuffer, int32 inOffset, int32 inSize, int32 inLockType, void*& outArea,
                       const char* inCallText, int32 inLine)
{
  const HRESULT result = inBuffer->Lock(static_cast<UINT>(inOffset), static_cast<UINT>(inSize), &outArea,
                                        GetD3DLockType(inLockType));
  if (FAILED(result))
  {
    outArea = nullptr;
    ZRReportD3DFailure(inCallText, result, kBuffersFile, inLine);
  }
  return result;
}

template <class DeviceBuffer>
void UnlockDeviceBuffer(DeviceBuffer* inBuffer, void*& outArea)
{
  inBuffer->Unlock();
  outArea = nullptr;
}
}  // namespace

DWORD GetD3DLockType(int32 inLockType)
{
  ZFAssert(inLockType >= 0 && inLockType < 5);
  // The range is tested again because execution can continue past the assertion; the table must
  // not be read outside its five entries.
  return (inLockType >= 0 && inLockType < 5) ? kLockTypes[inLockType] : 0;
}

ZUD3DVertexBuffer::~ZUD3DVertexBuffer()
{
  Release();
}

void ZUD3DVertexBuffer::Create(int32 inElementCount, int32 inElementSize, int32 inUsage)
{
  mElementSize = inElementSize;
  mElementCount = inElementCount;
  ZFAssert(!mD3DVertexBuffer);
  if (mD3DVertexBuffer)
    return;  // past the assertion (debugger, test hook): keep the buffer rather than leak it
  const DWORD usage = GetUsage(inUsage);
  // The size is in bytes: 100 elements of 32 bytes ask for 3200. Default-pool buffers must be
  // released before the device is reset and created again afterwards.
  ZR_CHECK_D3D(gD3DDevice->CreateVertexBuffer(static_cast<UINT>(inElementCount * inElementSize), usage, 0,
                                              D3DPOOL_DEFAULT, &mD3DVertexBuffer, nullptr),
               "gD3DDevice->CreateVertexBuffer( inElementCount * inElementSize, usage, 0, D3DPOOL_DEFAULT, "
               "&mD3DVertexBuffer, NULL )",
               kBuffersFile);
}

void ZUD3DVertexBuffer::Release()
{
  ReleaseDeviceBuffer(mD3DVertexBuffer);
}

int32 ZUD3DVertexBuffer::Lock(int32 inOffset, int32 inSize, int32 inLockType)
{
  return LockDeviceBuffer(
      mD3DVertexBuffer, inOffset, inSize, inLockType, mLockedBufferArea,
      "mD3DVertexBuffer->Lock( inOffset, inSize, &mLockedBufferArea, GetD3DLockType( inLockType ) )",
      __LINE__);
}

void ZUD3DVertexBuffer::Unlock()
{
  UnlockDeviceBuffer(mD3DVertexBuffer, mLockedBufferArea);
}

ZUD3DIndexBuffer::~ZUD3DIndexBuffer()
{
  Release();
}

void ZUD3DIndexBuffer::Create(int32 inElementCount, int32 inElementSize, int32 inUsage)
{
  ZFAssert(inElementSize == 2 || inElementSize == 4);
  mElementSize = inElementSize;
  mElementCount = inElementCount;
  ZFAssert(!mD3DIndexBuffer);
  if (mD3DIndexBuffer)
    return;
  const DWORD usage = GetUsage(inUsage);
  ZR_CHECK_D3D(gD3DDevice->CreateIndexBuffer(static_cast<UINT>(inElementCount * inElementSize), usage,
                                             mElementSize == 2 ? D3DFMT_INDEX16 : D3DFMT_INDEX32,
                                             D3DPOOL_DEFAULT, &mD3DIndexBuffer, nullptr),
               "gD3DDevice->CreateIndexBuffer( inElementCount * inElementSize, usage, mElementSize == 2 ? "
               "D3DFMT_INDEX16 : D3DFMT_INDEX32, D3DPOOL_DEFAULT, &mD3DIndexBuffer, NULL )",
               kBuffersFile);
}

void ZUD3DIndexBuffer::Release()
{
  ReleaseDeviceBuffer(mD3DIndexBuffer);
}

int32 ZUD3DIndexBuffer::Lock(int32 inOffset, int32 inSize, int32 inLockType)
{
  return LockDeviceBuffer(
      mD3DIndexBuffer, inOffset, inSize, inLockType, mLockedBufferArea,
      "mD3DIndexBuffer->Lock( inOffset, inSize, &mLockedBufferArea, GetD3DLockType( inLockType ) )",
      __LINE__);
}

void ZUD3DIndexBuffer::Unlock()
{
  UnlockDeviceBuffer(mD3DIndexBuffer, mLockedBufferArea);
}

ZUPlatformVertexBuffer* ZRCreateVertexBuffer()
{
  return new ZUD3DVertexBuffer;
}

ZUPlatformIndexBuffer* ZRCreateIndexBuffer()
{
  return new ZUD3DIndexBuffer;
}

void ZRSetVertexBuffer(int32 inStreamIndex, ZUPlatformVertexBuffer* inBuffer)
{
  // The downcast relies on the buffer having come from ZRCreateVertexBuffer, since nothing checks
  // its real type.
  IDirect3DVertexBuffer9* buffer =
      inBuffer ? static_cast<ZUD3DVertexBuffer*>(inBuffer)->mD3DVertexBuffer : nullptr;
  const UINT elementSize = inBuffer ? static_cast<UINT>(inBuffer->mElementSize) : 0;
  ZR_CHECK_D3D(gD3DDevice->SetStreamSource(static_cast<UINT>(inStreamIndex), buffer, 0, elementSize),
               "gD3DDevice->SetStreamSource( inStreamIndex, buffer, 0, elementSize )", kBuffersFile);
}

void ZRSetIndexBuffer(ZUPlatformIndexBuffer* inBuffer)
{
  IDirect3DIndexBuffer9* buffer =
      inBuffer ? static_cast<ZUD3DIndexBuffer*>(inBuffer)->mD3DIndexBuffer : nullptr;
  ZR_CHECK_D3D(gD3DDevice->SetIndices(buffer), "gD3DDevice->SetIndices( buffer )", kBuffersFile);
}
