/*
 * Moves bytes through a fixed block in at most two copies per call: one up to the end of the
 * storage and, when the range wraps, one from its start. Write moves only mWritePos, Read and
 * ReadAndDiscard only mReadPos, and the stored and free counts come from the difference of the
 * two.
 */
#include "foundation/io/RingBuffer.h"

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"

namespace
{

// Also true for 0: an empty ring refuses every transfer of one byte or more.
bool ZFIsPowerOf2(int32 inValue)
{
  // 8 & 7 is 0, but 6 & 5 is 4. The byte counts mask with mSize - 1, which works as a modulo only
  // for powers of two.
  return (inValue & (inValue - 1)) == 0;
}

// The position after moving inLength bytes from inPos; a move that ends exactly at the end of
// the storage leaves the position at mSize.
int32 Advance(int32 inPos, int32 inLength, int32 inSize)
{
  // With size 8, position 6 and length 2 give 8, while length 5 gives 5 - 2 = 3.
  return inPos + inLength <= inSize ? inPos + inLength : inLength - (inSize - inPos);
}

}  // namespace

ZURingBuffer::ZURingBuffer(int32 inSize) : mData(nullptr), mReadPos(0), mWritePos(0), mSize(0), mOwnsData(true)
{
  ZFAssert( inSize >= 0 );
  ZFAssert( ZFIsPowerOf2( inSize ) );
  mSize = inSize;
  mData = static_cast<uint8*>(ZFAlloc(inSize, 8));
}

ZURingBuffer::ZURingBuffer(uint8* inStorage, int32 inSize)
    : mData(inStorage), mReadPos(0), mWritePos(0), mSize(0), mOwnsData(inStorage == nullptr)
{
  ZFAssert( inSize >= 0 );
  ZFAssert( ZFIsPowerOf2( inSize ) );
  mSize = inSize;
  if (mOwnsData)
    mData = static_cast<uint8*>(ZFAlloc(inSize, 8));
}

ZURingBuffer::~ZURingBuffer()
{
  if (mOwnsData)
    ZFFree(mData);
}

bool ZURingBuffer::Write(const void* inSource, int32 inLength)
{
  ZFAssert( inLength >= 0 );
  ZFAssert( inLength <= mSize );
  // An empty ring of size 8 has (0 - 0 - 1) & 7 = 7 free bytes, so a write of 8 passes the
  // assertions yet is refused here.
  if (GetFreeBytes() < inLength)
    return false;

  const uint8* source = static_cast<const uint8*>(inSource);
  if (mWritePos + inLength <= mSize)
  {
    ZFMemCopy(mData + mWritePos, source, size_t(inLength));
  }
  else
  {
    const int32 firstPiece = mSize - mWritePos;
    ZFMemCopy(mData + mWritePos, source, size_t(firstPiece));
    ZFMemCopy(mData, source + firstPiece, size_t(inLength - firstPiece));
  }
  mWritePos = Advance(mWritePos, inLength, mSize);
  return true;
}

bool ZURingBuffer::Read(void* outDest, int32 inLength)
{
  ZFAssert( inLength >= 0 );
  ZFAssert( inLength <= mSize );
  if (GetStoredBytes() < inLength)
    return false;

  uint8* dest = static_cast<uint8*>(outDest);
  if (mReadPos + inLength <= mSize)
  {
    ZFMemCopy(dest, mData + mReadPos, size_t(inLength));
  }
  else
  {
    // At position mSize the first piece is 0 bytes long and the whole read comes from the start.
    const int32 firstPiece = mSize - mReadPos;
    ZFMemCopy(dest, mData + mReadPos, size_t(firstPiece));
    ZFMemCopy(dest + firstPiece, mData, size_t(inLength - firstPiece));
  }
  mReadPos = Advance(mReadPos, inLength, mSize);
  return true;
}

bool ZURingBuffer::ReadAndDiscard(int32 inLength)
{
  ZFAssert( inLength >= 0 );
  ZFAssert( inLength <= mSize );
  if (GetStoredBytes() < inLength)
    return false;
  mReadPos = Advance(mReadPos, inLength, mSize);
  return true;
}
