// Bit-level reading and writing of byte buffers, most significant bit first.
//
// Bit position p addresses byte p / 8; inside a byte, p mod 8 = 0 is the most significant
// bit. A field of n bits at p keeps its most significant bit at p, so writing 3 bits of 5 and
// then 5 bits of 1 at position 0 gives the byte 0xA1. Positions are kept by the caller and
// advanced by every call.
//
// Writers work on buffers the caller laid out itself. Readers are given the buffer size, since
// they run over data that came from outside (packets, files): a field that does not lie inside
// the buffer is refused instead of being read.
#pragma once

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/ZarnithTypes.h"

#include <type_traits>

typedef uint8 ZPByte;

// Writes the low inCount (0 to 8) bits of inByte at *ioBitPos and advances it by inCount.
// Changes no other bit and no byte outside the field.
void ZFWriteBits(ZPByte* ioBuffer, int* ioBitPos, ZPByte inByte, int inCount);

// Reads inCount (1 to 8) bits at *ioBitPos into the low bits of *outByte (other bits 0),
// sign-extending from bit inCount - 1 when asked, and advances the position. Returns false,
// with *outByte 0 and the position unchanged, when the field is not inside the inBufferSize
// bytes of inBuffer.
bool ZFReadBits(ZPByte* outByte, const ZPByte* inBuffer, int inBufferSize, int* ioBitPos, int inCount,
                bool inSignExtend);

// True when inBitCount bits starting at inBitPos lie inside a buffer of inBufferSize bytes.
inline bool ZFIsBitFieldInBuffer(int inBufferSize, int inBitPos, int64 inBitCount)
{
  return inBufferSize >= 0 && inBitPos >= 0 && inBitCount >= 0 &&
         int64(inBitPos) + inBitCount <= int64(inBufferSize) * 8;
}

// Writes the low inBitCountToWrite bits of a 16- or 32-bit value: first the partial top byte
// of the field (its inBitCountToWrite AND 7 low bits), then the whole bytes from the most
// significant down.
template <typename T>
void ZFWriteBitsOf(ZPByte* ioBuffer, int* ioBitPos, T inValue, unsigned inBitCountToWrite)
{
  static_assert(std::is_integral_v<T> && (sizeof(T) == 2 || sizeof(T) == 4),
                "bit fields are 16 or 32 bits wide");
  ZFAssert( inBitCountToWrite <= ( sizeof( T ) * 8 ) );

  const uint32 value = static_cast<std::make_unsigned_t<T>>(inValue);
  const unsigned partialBitCount = inBitCountToWrite & 7;
  const unsigned byteCountToWrite = inBitCountToWrite >> 3;
  ZFAssert( byteCountToWrite <= sizeof( T ) );

  if (partialBitCount > 0)
    ZFWriteBits(ioBuffer, ioBitPos, ZPByte(value >> (8 * byteCountToWrite)), int(partialBitCount));
  for (unsigned i = byteCountToWrite; i-- > 0;)
    ZFWriteBits(ioBuffer, ioBitPos, ZPByte(value >> (8 * i)), 8);
}

// Reads inBitCountToRead bits into a zeroed 16- or 32-bit value, mirroring ZFWriteBitsOf; with
// inSignExtend, bit inBitCountToRead - 1 is copied over all higher bits. Returns false, with
// *outValue 0 and the position unchanged, when the field is not inside the buffer.
template <typename T>
bool ZFReadBitsOf(T* outValue, const ZPByte* inBuffer, int inBufferSize, int* ioBitPos,
                  unsigned inBitCountToRead, bool inSignExtend)
{
  static_assert(std::is_integral_v<T> && (sizeof(T) == 2 || sizeof(T) == 4),
                "bit fields are 16 or 32 bits wide");
  *outValue = 0;
  ZFAssert( inBitCountToRead <= sizeof( T ) * 8 );

  const unsigned partialBitCount = inBitCountToRead & 7;
  const unsigned byteCountToRead = inBitCountToRead >> 3;
  ZFAssert( byteCountToRead <= sizeof( T ) );

  // The whole field is checked first so that a refused read leaves nothing half-done.
  if (!ZFIsBitFieldInBuffer(inBufferSize, *ioBitPos, inBitCountToRead))
    return false;

  uint32 value = 0;
  ZPByte byte = 0;
  if (partialBitCount > 0)
  {
    ZFReadBits(&byte, inBuffer, inBufferSize, ioBitPos, int(partialBitCount), false);
    value = uint32(byte) << (8 * byteCountToRead);
  }
  for (unsigned i = byteCountToRead; i-- > 0;)
  {
    ZFReadBits(&byte, inBuffer, inBufferSize, ioBitPos, 8, false);
    value |= uint32(byte) << (8 * i);
  }

  if (inSignExtend && inBitCountToRead > 0 && inBitCountToRead < 32 &&
      ((value >> (inBitCountToRead - 1)) & 1))
    value |= ~uint32(0) << inBitCountToRead;

  *outValue = static_cast<T>(value);
  return true;
}

// When bit inSignBit of *ioValue is set, sets every bit above it; otherwise changes nothing.
template <typename T>
void ZFSignExtendBits(T* ioValue, unsigned inSignBit)
{
  static_assert(std::is_integral_v<T> && (sizeof(T) == 2 || sizeof(T) == 4),
                "bit fields are 16 or 32 bits wide");
  if (inSignBit >= sizeof(T) * 8 - 1)
    return;
  const uint32 value = static_cast<std::make_unsigned_t<T>>(*ioValue);
  if ((value >> inSignBit) & 1)
    *ioValue = static_cast<T>(value | (~uint32(0) << (inSignBit + 1)));
}

// The field writer under its stream-test name: the low inBitCountToWrite bits of inValue.
template <typename T>
void ZFWriteBitField(ZPByte* ioBuffer, int* ioBitPos, T inValue, unsigned inBitCountToWrite)
{
  ZFWriteBitsOf(ioBuffer, ioBitPos, inValue, inBitCountToWrite);
}

// Reads a field written by ZFWriteBitField; with inSignExtend its top bit is copied upwards.
// Like every reader it takes the buffer size and refuses (false, *outValue 0, position
// unchanged) a field that does not lie inside it.
template <typename T>
bool ZFReadBitField(T* outValue, const ZPByte* inBuffer, int inBufferSize, int* ioBitPos,
                    unsigned inBitCountToRead, bool inSignExtend)
{
  if (!ZFReadBitsOf(outValue, inBuffer, inBufferSize, ioBitPos, inBitCountToRead, false))
    return false;
  if (inSignExtend && inBitCountToRead > 0)
    ZFSignExtendBits(outValue, inBitCountToRead - 1);
  return true;
}
