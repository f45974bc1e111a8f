// Byte ring of power-of-two size: the networking layer's queue of sent data.
#pragma once

#include "foundation/core/ZarnithTypes.h"

// Positions lie in 0 .. mSize and are taken modulo mSize (a position equal to mSize means 0).
// One byte always stays free, so at most mSize - 1 bytes are stored and equal positions mean
// empty. The storage is sized once and never grows.
class ZURingBuffer
{
public:
  explicit ZURingBuffer(int32 inSize);
  // A ring on inSize bytes of storage that the caller owns and keeps for the ring's life (one
  // block can then hold many rings); with null storage the ring allocates its own.
  ZURingBuffer(uint8* inStorage, int32 inSize);
  ~ZURingBuffer();
  ZURingBuffer(const ZURingBuffer&) = delete;
  ZURingBuffer& operator=(const ZURingBuffer&) = delete;

  // Each returns false and changes nothing when there is not enough room or data.
  bool Write(const void* inSource, int32 inLength);
  bool Read(void* outDest, int32 inLength);
  bool ReadAndDiscard(int32 inLength);

  int32 GetStoredBytes() const { return (mWritePos - mReadPos) & (mSize - 1); }
  int32 GetFreeBytes() const { return (mReadPos - mWritePos - 1) & (mSize - 1); }

  uint8* mData;
  int32 mReadPos;
  int32 mWritePos;
  int32 mSize;
  bool mOwnsData;
};
