// Flat byte buffer with one cursor, filled and drained once per datagram by the networking
// layer. Pooled buffers hold 8192 bytes; a connection's outgoing buffer holds 1200.
#pragma once

#include "foundation/core/MemoryPool.h"
#include "foundation/core/ZarnithTypes.h"

class ZUPacketBuffer
{
public:
  static const int32 kPooledSize = 8192;

  explicit ZUPacketBuffer(int32 inSize);
  virtual ~ZUPacketBuffer();
  ZUPacketBuffer(const ZUPacketBuffer&) = delete;
  ZUPacketBuffer& operator=(const ZUPacketBuffer&) = delete;

  // Copies inDataSize bytes at mPosition; both mPosition and mLength advance. Writing past the
  // buffer's own size is an assertion: every buffer checks against the size it was built with.
  void Write(const void* inSource, int32 inDataSize);

  // Copies inDataSize bytes from mPosition and advances it. A read past the written length
  // (a short or malformed datagram) or a negative size returns false and changes nothing.
  bool Read(void* outDest, int32 inDataSize);

  // Position and length back to 0; the bytes stay.
  void Reset();

  int32 GetLength() const { return mLength; }
  int32 GetSize() const { return mSize; }

  // A buffer from the global pool, reset; the pool holds 8 and asserts when all are taken.
  static ZUPacketBuffer* AllocateFromPool();
  static void ReturnToPool(ZUPacketBuffer* inBuffer);

  int32 mPosition;
  int32 mLength;
  uint8* mBuffer;
  int32 mSize;
};

// Pooled buffers are built with 8192 bytes.
template <>
struct ZUMemoryPoolTraits<ZUPacketBuffer>
{
  static void Construct(void* inPlace) { ::new (inPlace) ZUPacketBuffer(ZUPacketBuffer::kPooledSize); }
};

extern ZUMemoryPool<ZUPacketBuffer> gPacketBufferPool;
