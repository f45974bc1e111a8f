#include "foundation/io/PacketBuffer.h"

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/StaticInit.h"

// Ranked: built before, and destroyed after, every unranked global that may hand buffers back.
ZSTATIC_INIT(ESIO_PacketBufferPool) ZUMemoryPool<ZUPacketBuffer> gPacketBufferPool(8);

ZUPacketBuffer::ZUPacketBuffer(int32 inSize) : mPosition(0), mLength(0), mBuffer(nullptr), mSize(inSize)
{
  ZFAssert( inSize >= 0 );
  mBuffer = static_cast<uint8*>(ZFAlloc(inSize, 8));
}

ZUPacketBuffer::~ZUPacketBuffer()
{
  ZFFree(mBuffer);
}

void ZUPacketBuffer::Write(const void* inSource, int32 inDataSize)
{
  ZFAssert( inDataSize >= 0 );
  if (inDataSize < 0)
    return;
  // Tested without forming mPosition + inDataSize, which a hostile size could overflow.
  if (inDataSize > mSize - mPosition)
  {
    // Pooled buffers keep the engine's own report; smaller ones name their own size.
    if (mSize == kPooledSize)
      ZFAssertFailed("mPosition + inDataSize <= 8192", __FILE__, __LINE__);
    else
      ZFAssertFailed("mPosition + inDataSize <= mSize", __FILE__, __LINE__);
    // The report returns under a debugger: never write past the storage.
    return;
  }
  ZFMemCopy(mBuffer + mPosition, inSource, size_t(inDataSize));
  mPosition += inDataSize;
  mLength += inDataSize;
}

bool ZUPacketBuffer::Read(void* outDest, int32 inDataSize)
{
  // Sizes come from datagrams: a negative one is malformed input, refused like a short read.
  if (inDataSize < 0)
    return false;
  // Bounded by what was written, and never past the storage whatever the fields say.
  const int32 end = mLength < mSize ? mLength : mSize;
  if (mPosition < 0 || inDataSize > end - mPosition)
    return false;
  ZFMemCopy(outDest, mBuffer + mPosition, size_t(inDataSize));
  mPosition += inDataSize;
  return true;
}

void ZUPacketBuffer::Reset()
{
  mPosition = 0;
  mLength = 0;
}

ZUPacketBuffer* ZUPacketBuffer::AllocateFromPool()
{
  ZUPacketBuffer* buffer = gPacketBufferPool.Allocate();
  buffer->Reset();
  return buffer;
}

void ZUPacketBuffer::ReturnToPool(ZUPacketBuffer* inBuffer)
{
  gPacketBufferPool.Free(inBuffer);
}
