#include "foundation/core/CRC.h"

#include <zlib.h>

uint32 gCRCTable[256];

uint32 ZFReverseBits(uint32 inValue, int32 inBitCount)
{
  uint32 result = inValue;
  for (int32 i = 0; i < inBitCount; ++i)
  {
    const uint32 bit = 1u << (inBitCount - 1 - i);
    if (inValue & (1u << i))
    {
      result |= bit;
    }
    else
    {
      result &= ~bit;
    }
  }
  return result;
}

void ZFInitCRCTable()
{
  for (uint32 i = 0; i < 256; ++i)
  {
    uint32 r = ZFReverseBits(i, 8) << 24;
    for (int bit = 0; bit < 8; ++bit)
    {
      r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    }
    gCRCTable[i] = ZFReverseBits(r, 32);
  }
}

// From this length on zlib's crc32 (same polynomial, same register inversion, several bytes per
// step) is faster than the table loop; below it the call costs more than it saves.
static const int32 kZlibCRCMinLength = 32;

uint32 ZFGetCRC(const void* inData, int32 inLength, uint32 inSeed)
{
  if (inLength >= kZlibCRCMinLength)
  {
    return static_cast<uint32>(crc32(inSeed, static_cast<const Bytef*>(inData), static_cast<uInt>(inLength)));
  }
  const uint8* bytes = static_cast<const uint8*>(inData);
  uint32 c = ~inSeed;
  for (int32 i = 0; i < inLength; ++i)
  {
    c = ZFUpdateCRC(c, bytes[i]);
  }
  return ~c;
}

uint32 ZFGetWideStringCRC(const ZChar* inText, uint32 inSeed)
{
  uint32 c = ~inSeed;
  for (const ZChar* p = inText; uint8(*p) != 0; ++p)
  {
    c = ZFUpdateCRC(c, uint8(*p));
  }
  return ~c;
}

uint32 ZFGetWideStringCRCToDelimiter(const ZChar* inText, char inDelimiter, const ZChar** outRest)
{
  // The low byte (0..255) against a signed char: delimiters above 127 can never match.
  const int delimiter = static_cast<signed char>(inDelimiter);
  uint32 c = 0xFFFFFFFFu;
  const ZChar* p = inText;
  for (; uint8(*p) != 0; ++p)
  {
    const int low = uint8(*p);
    if (low == delimiter)
    {
      *outRest = p + 1;
      return ~c;
    }
    c = ZFUpdateCRC(c, uint8(low));
  }
  *outRest = nullptr;
  return ~c;
}
