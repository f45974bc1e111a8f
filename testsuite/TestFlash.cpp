// Bit-stream test of "flash": fixed bytes and shorts of 5 to 16 bits, then 256 random signed
// values of 2 to 29 bits, written packed into a byte buffer and read back.
#include "foundation/core/MemoryManager.h"
#include "foundation/core/Random.h"
#include "foundation/io/BitStreamUtils.h"
#include "testsuite/TestSuite.h"

static const ZChar* const kTestSourceFile = u".\\Src\\TestFlash";

namespace
{
// 13 in 5, 6, 7 and 8 bits; 7049 twice in 14, 15 and 16 bits; -7049 in 14, 15 and 16 bits:
// 161 bits in all.
void TestFixedFields()
{
  ZPByte buffer[200];
  // Cleared first: every read below stays inside the written bits, but none may see stack
  // garbage if a write went wrong.
  ZFMemZero(buffer, sizeof(buffer));
  int bitPos = 0;

  ZPByte testByte = 13;
  for (int bits = 5; bits <= 8; ++bits)
    ZFWriteBits(buffer, &bitPos, testByte, bits);
  short testShort = 7049;
  for (int pass = 0; pass < 2; ++pass)
    for (unsigned bits = 14; bits <= 16; ++bits)
      ZFWriteBitField<short>(buffer, &bitPos, testShort, bits);
  testShort = -7049;
  for (unsigned bits = 14; bits <= 16; ++bits)
    ZFWriteBitField<short>(buffer, &bitPos, testShort, bits);

  bitPos = 0;
  for (int bits = 5; bits <= 8; ++bits)
  {
    testByte = 0;
    ZFReadBits(&testByte, buffer, int(sizeof(buffer)), &bitPos, bits, false);
    ZTEST_CHECK( testByte == 13 );
  }
  for (unsigned bits = 14; bits <= 16; ++bits)
  {
    testShort = 0;
    ZFReadBitField<short>(&testShort, buffer, int(sizeof(buffer)), &bitPos, bits, false);
    ZTEST_CHECK( testShort == 7049 );
  }
  for (unsigned bits = 14; bits <= 16; ++bits)
  {
    testShort = 0;
    ZFReadBitField<short>(&testShort, buffer, int(sizeof(buffer)), &bitPos, bits, true);
    ZTEST_CHECK( testShort == 7049 );
  }
  for (unsigned bits = 14; bits <= 16; ++bits)
  {
    testShort = 0;
    ZFReadBitField<short>(&testShort, buffer, int(sizeof(buffer)), &bitPos, bits, true);
    ZTEST_CHECK( testShort == -7049 );
  }
}

// Each value is +-(2^b + d) with d below 2^b, written in b + 2 bits: it fits as a signed
// number, so a sign-extending read gives it back.
void TestRandomFields()
{
  const int32 count = 256;
  int* numbers = static_cast<int*>(ZFAlloc(count * int32(sizeof(int)), 8));
  int* bitCounts = static_cast<int*>(ZFAlloc(count * int32(sizeof(int)), 8));
  int totalBits = 0;
  for (int32 i = 0; i < count; ++i)
  {
    const int b = ZFRand() % 28;
    bitCounts[i] = b + 2;
    const int c = 1 << b;
    const int d = ZFRandomInt(c - 1);
    const int e = ZFRand();
    numbers[i] = (e % 10 > 4) ? c + d : -(c + d);
    totalBits += bitCounts[i];
  }

  const int bufferSize = (totalBits + 7) / 8;
  ZPByte* buffer = static_cast<ZPByte*>(ZFAlloc(bufferSize, 8));
  int bitPos = 0;
  for (int32 i = 0; i < count; ++i)
    ZFWriteBitField<int>(buffer, &bitPos, numbers[i], unsigned(bitCounts[i]));

  bitPos = 0;
  for (int32 i = 0; i < count; ++i)
  {
    int testInt = 0;
    ZFReadBitField<int>(&testInt, buffer, bufferSize, &bitPos, unsigned(bitCounts[i]), true);
    ZTEST_CHECK( testInt == numbers[ i ] );
  }

  ZFFree(bitCounts);
  ZFFree(numbers);
  ZFFree(buffer);
}
}  // namespace

void TestFlash()
{
  TestFixedFields();
  TestRandomFields();
}
