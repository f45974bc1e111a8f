#include "foundation/io/BitStreamUtils.h"

// k is the bit number (0 = least significant) where the field starts inside its first byte;
// c = k - n + 1 is how far the field's lowest bit sits above bit 0 of that byte. c >= 0 keeps
// the field inside one byte; c < 0 means its -c lowest bits spill into the top of the next.

void ZFWriteBits(ZPByte* ioBuffer, int* ioBitPos, ZPByte inByte, int inCount)
{
  ZFAssert( inCount >= 0 && inCount <= 8 );
  if (inCount == 0)
    return;

  const int pos = *ioBitPos;
  ZPByte* byte = ioBuffer + (pos >> 3);
  const int k = 7 - (pos & 7);
  const int c = k - inCount + 1;
  const unsigned value = inByte & ((1u << inCount) - 1);

  if (c >= 0)
  {
    const unsigned mask = ((1u << inCount) - 1) << c;
    byte[0] = ZPByte((byte[0] & ~mask) | ((value << c) & mask));
  }
  else
  {
    const unsigned firstMask = (1u << (k + 1)) - 1;
    byte[0] = ZPByte((byte[0] & ~firstMask) | (value >> -c));
    const int shift = 8 + c;
    const unsigned secondMask = (0xFFu << shift) & 0xFFu;
    byte[1] = ZPByte((byte[1] & ~secondMask) | ((value << shift) & secondMask));
  }
  *ioBitPos = pos + inCount;
}

bool ZFReadBits(ZPByte* outByte, const ZPByte* inBuffer, int inBufferSize, int* ioBitPos, int inCount,
                bool inSignExtend)
{
  ZFAssert( inCount >= 1 && inCount <= 8 );
  *outByte = 0;
  const int pos = *ioBitPos;
  if (!ZFIsBitFieldInBuffer(inBufferSize, pos, inCount))
    return false;

  const ZPByte* byte = inBuffer + (pos >> 3);
  const int k = 7 - (pos & 7);
  const int c = k - inCount + 1;
  const unsigned fieldMask = (1u << inCount) - 1;

  unsigned value;
  if (c >= 0)
    value = (unsigned(byte[0]) >> c) & fieldMask;
  else
    value = ((byte[0] & ((1u << (k + 1)) - 1)) << -c) | (unsigned(byte[1]) >> (8 + c));

  if (inSignExtend && ((value >> (inCount - 1)) & 1))
    value |= ~fieldMask;

  *outByte = ZPByte(value);
  *ioBitPos = pos + inCount;
  return true;
}
