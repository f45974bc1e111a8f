// CRC-32 (IEEE 802.3, reflected) over bytes and over the low bytes of 16-bit text.
#pragma once

#include "foundation/core/ZarnithTypes.h"

// The reflected table of polynomial 0x04C11DB7, filled by ZFInitCRCTable.
extern uint32 gCRCTable[256];

// Fills the 256-entry table; must run before any identifier is made.
void ZFInitCRCTable();

// One byte into the checksum register (the register starts at NOT seed and the result is
// NOT register), for callers that hash while they scan.
inline uint32 ZFUpdateCRC(uint32 inRegister, uint8 inByte)
{
  return (inRegister >> 8) ^ gCRCTable[(inRegister ^ inByte) & 0xFF];
}

// CRC-32 of the bytes, continuing from inSeed (0 for a fresh checksum). Chains:
// ZFGetCRC(B, ZFGetCRC(A, seed)) is the checksum of A followed by B. No bytes give the seed.
uint32 ZFGetCRC(const void* inData, int32 inLength, uint32 inSeed);

// CRC-32 of the low byte of each unit, up to the first unit whose low byte is 0.
uint32 ZFGetWideStringCRC(const ZChar* inText, uint32 inSeed);

// CRC-32 (seed 0) of the low bytes up to the first unit whose low byte is 0 or the delimiter.
// outRest receives the unit after the delimiter, or null when the text ended first. The low byte
// is compared with the delimiter as a signed char, so a delimiter above 127 never matches.
uint32 ZFGetWideStringCRCToDelimiter(const ZChar* inText, char inDelimiter, const ZChar** outRest);

// The value with its low inBitCount bits in reverse order; higher bits are kept.
uint32 ZFReverseBits(uint32 inValue, int32 inBitCount);
