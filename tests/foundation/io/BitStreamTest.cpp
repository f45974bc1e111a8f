#include <gtest/gtest.h>

#include "foundation/io/BitStreamUtils.h"

#include <vector>

namespace
{

// Buffers are heap vectors of exactly the needed size, so a byte touched outside a field's
// bytes shows up under AddressSanitizer.
std::vector<ZPByte> Bytes(std::initializer_list<int> inValues)
{
  std::vector<ZPByte> bytes;
  for (int v : inValues)
    bytes.push_back(ZPByte(v));
  return bytes;
}

TEST(BitStreamTest, ThreeBitsOfFiveThenFiveBitsOfOneGiveA1)
{
  std::vector<ZPByte> buffer = Bytes({0x00});
  int pos = 0;
  ZFWriteBits(buffer.data(), &pos, 5, 3);
  ZFWriteBits(buffer.data(), &pos, 1, 5);
  EXPECT_EQ(buffer[0], 0xA1);
  EXPECT_EQ(pos, 8);
}

struct WriteCase
{
  const char* name;
  std::vector<ZPByte> before;
  int pos;
  int count;
  int value;
  std::vector<ZPByte> after;
};

TEST(BitStreamTest, WriteChangesOnlyTheFieldBits)
{
  const WriteCase cases[] = {
      {"span into zeroes", Bytes({0x00, 0x00}), 6, 4, 0xF, Bytes({0x03, 0xC0})},
      {"span clears within ones", Bytes({0xFF, 0xFF}), 6, 4, 0x0, Bytes({0xFC, 0x3F})},
      {"inside one byte", Bytes({0xFF}), 2, 3, 0x2, Bytes({0xD7})},
      {"ends on the byte boundary", Bytes({0x00}), 4, 4, 0x9, Bytes({0x09})},
      {"whole byte", Bytes({0x5A}), 0, 8, 0xC3, Bytes({0xC3})},
      {"whole byte across two", Bytes({0x00, 0x00}), 3, 8, 0xFF, Bytes({0x1F, 0xE0})},
      {"only the low bits of the value", Bytes({0x00}), 0, 3, 0xFD, Bytes({0xA0})},
      {"one bit in the second byte", Bytes({0x00, 0x00}), 15, 1, 1, Bytes({0x00, 0x01})},
      {"zero bits", Bytes({0x77}), 5, 0, 0xFF, Bytes({0x77})},
  };
  for (const WriteCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<ZPByte> buffer = c.before;
    int pos = c.pos;
    ZFWriteBits(buffer.data(), &pos, ZPByte(c.value), c.count);
    EXPECT_EQ(buffer, c.after);
    EXPECT_EQ(pos, c.pos + c.count);
  }
}

struct ReadCase
{
  const char* name;
  std::vector<ZPByte> buffer;
  int pos;
  int count;
  bool signExtend;
  int expected;
};

TEST(BitStreamTest, ReadTakesFieldBitsAndExtendsTheSign)
{
  const ReadCase cases[] = {
      {"span, sign extended", Bytes({0x03, 0xC0}), 6, 4, true, 0xFF},
      {"span, plain", Bytes({0x03, 0xC0}), 6, 4, false, 0x0F},
      {"positive stays positive", Bytes({0x70}), 0, 4, true, 0x07},
      {"inside one byte", Bytes({0xD7}), 2, 3, false, 0x02},
      {"ends on the byte boundary", Bytes({0xF9}), 4, 4, false, 0x09},
      {"whole byte across two", Bytes({0x1F, 0xE0}), 3, 8, false, 0xFF},
      {"one set bit extended", Bytes({0x01}), 7, 1, true, 0xFF},
  };
  for (const ReadCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZPByte out = 0xAA;
    int pos = c.pos;
    EXPECT_TRUE(ZFReadBits(&out, c.buffer.data(), int(c.buffer.size()), &pos, c.count, c.signExtend));
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(pos, c.pos + c.count);
  }
}

TEST(BitStreamTest, TwelveBitFieldSignExtendsToSixteenBits)
{
  std::vector<ZPByte> buffer(2);
  int pos = 0;
  ZFWriteBitsOf<int16>(buffer.data(), &pos, int16(0x800), 12);
  EXPECT_EQ(pos, 12);

  pos = 0;
  uint16 value = 0;
  ASSERT_TRUE(ZFReadBitsOf(&value, buffer.data(), int(buffer.size()), &pos, 12, true));
  EXPECT_EQ(value, 0xF800);
  EXPECT_EQ(pos, 12);
}

TEST(BitStreamTest, ThirtyTwoBitValueRoundTripsUnchanged)
{
  const uint32 values[] = {0x00000000u, 0xFFFFFFFFu, 0x80000001u, 0x12345678u};
  for (int start : {0, 5})
  {
    std::vector<ZPByte> buffer(5 * 4 + 1);
    int pos = start;
    for (uint32 v : values)
      ZFWriteBitsOf(buffer.data(), &pos, v, 32);
    pos = start;
    for (uint32 v : values)
    {
      uint32 read = 0;
      ASSERT_TRUE(ZFReadBitsOf(&read, buffer.data(), int(buffer.size()), &pos, 32, true));
      EXPECT_EQ(read, v);
    }
  }
}

// Fields of every width, packed back to back at odd positions, come back with their values
// when read with sign extension: the extremes of each width catch an off-by-one in the split
// into a partial top byte and whole bytes.
TEST(BitStreamTest, PackedSignedFieldsOfEveryWidthRoundTrip)
{
  std::vector<int32> values;
  std::vector<unsigned> widths;
  for (unsigned n = 1; n <= 32; ++n)
  {
    const int64 lo = -(int64(1) << (n - 1));
    const int64 hi = (int64(1) << (n - 1)) - 1;
    for (int64 v : {lo, hi, int64(-1), int64(0)})
    {
      values.push_back(int32(v));
      widths.push_back(n);
    }
  }
  int64 totalBits = 3;
  for (unsigned n : widths)
    totalBits += n;
  std::vector<ZPByte> buffer(size_t((totalBits + 7) / 8), 0x55);

  int pos = 3;
  for (size_t i = 0; i < values.size(); ++i)
    ZFWriteBitsOf(buffer.data(), &pos, values[i], widths[i]);
  EXPECT_EQ(pos, totalBits);

  pos = 3;
  for (size_t i = 0; i < values.size(); ++i)
  {
    int32 read = 0;
    ASSERT_TRUE(ZFReadBitsOf(&read, buffer.data(), int(buffer.size()), &pos, widths[i], true));
    EXPECT_EQ(read, values[i]) << "width " << widths[i];
  }

  // The same layout read as 16-bit values for the widths that fit.
  pos = 3;
  for (size_t i = 0; i < values.size(); ++i)
  {
    if (widths[i] > 16)
    {
      pos += int(widths[i]);
      continue;
    }
    int16 read = 0;
    ASSERT_TRUE(ZFReadBitsOf(&read, buffer.data(), int(buffer.size()), &pos, widths[i], true));
    EXPECT_EQ(read, values[i]) << "width " << widths[i];
  }
}

TEST(BitStreamTest, ReadersRefuseFieldsOutsideTheBuffer)
{
  const std::vector<ZPByte> buffer = Bytes({0xFF, 0xFF});
  const int size = int(buffer.size());

  struct Case
  {
    int pos;
    int count;
    bool ok;
  } byteCases[] = {{8, 8, true}, {9, 8, false}, {15, 1, true}, {16, 1, false}, {-1, 1, false}};
  for (const Case& c : byteCases)
  {
    SCOPED_TRACE(c.pos);
    ZPByte out = 0xAA;
    int pos = c.pos;
    EXPECT_EQ(ZFReadBits(&out, buffer.data(), size, &pos, c.count, false), c.ok);
    EXPECT_EQ(out, c.ok ? (1 << c.count) - 1 : 0);
    EXPECT_EQ(pos, c.ok ? c.pos + c.count : c.pos);
  }

  // A 16-bit field one bit short of room is refused as a whole, with no partial advance.
  int pos = 1;
  int32 value = 77;
  EXPECT_FALSE(ZFReadBitsOf(&value, buffer.data(), size, &pos, 16, true));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(pos, 1);

  pos = 0;
  EXPECT_TRUE(ZFReadBitsOf(&value, buffer.data(), size, &pos, 16, false));
  EXPECT_EQ(value, 0xFFFF);

  pos = 0;
  EXPECT_FALSE(ZFReadBitsOf(&value, buffer.data(), -4, &pos, 1, false));
}

TEST(BitStreamTest, SignExtendCopiesTheSignBitUpwards)
{
  struct Case
  {
    int32 value;
    unsigned signBit;
    int32 expected;
  } cases[] = {
      {0x1FFF, 13, 0x1FFF},              // sign bit clear: unchanged
      {0x2000, 13, int32(0xFFFFE000u)},  // sign bit set: every higher bit set
      {0x3FFF, 13, -1},
      {0x7FFFFFFF, 31, 0x7FFFFFFF},  // the top bit has nothing above it
      {int32(0x80000001u), 0, -1},
      {0x12, 2, 0x12},  // higher bits already set stay as they are
  };
  for (const Case& c : cases)
  {
    int32 value = c.value;
    ZFSignExtendBits(&value, c.signBit);
    EXPECT_EQ(value, c.expected) << std::hex << c.value << " bit " << std::dec << c.signBit;
  }
  int16 shortValue = 0x0100;
  ZFSignExtendBits(&shortValue, 8);
  EXPECT_EQ(shortValue, int16(0xFF00));
}

// 7049 and -7049 in 14, 15 and 16 bits: the value fits every width as a signed number, so a
// read with sign extension gives it back; without, -7049 keeps only its low bits.
TEST(BitStreamTest, BitFieldsRoundTripSignedShorts)
{
  std::vector<ZPByte> buffer((2 * 45 + 7) / 8, 0);
  int pos = 0;
  for (int16 value : {int16(7049), int16(-7049)})
    for (unsigned bits : {14u, 15u, 16u})
      ZFWriteBitField<int16>(buffer.data(), &pos, value, bits);
  ZFWriteBitField<int16>(buffer.data(), &pos, 1, 0);  // writes nothing
  EXPECT_EQ(pos, 90);

  pos = 0;
  for (int16 value : {int16(7049), int16(-7049)})
    for (unsigned bits : {14u, 15u, 16u})
    {
      int16 extended = 0, raw = 0;
      int rawPos = pos;
      EXPECT_TRUE(ZFReadBitField(&raw, buffer.data(), int(buffer.size()), &rawPos, bits, false));
      EXPECT_TRUE(ZFReadBitField(&extended, buffer.data(), int(buffer.size()), &pos, bits, true));
      EXPECT_EQ(pos, rawPos);
      EXPECT_EQ(extended, value) << bits;
      EXPECT_EQ(uint16(raw), uint16(value) & ((1u << bits) - 1)) << bits;
    }

  // The next field would leave the buffer: refused whole.
  int32 value = 5;
  EXPECT_FALSE(ZFReadBitField(&value, buffer.data(), int(buffer.size()), &pos, 7, true));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(pos, 90);
}

TEST(BitStreamDeathTest, FieldWiderThanTheValueAsserts)
{
  ZPByte buffer[8] = {};
  int pos = 0;
  EXPECT_DEATH(ZFWriteBitsOf<int16>(buffer, &pos, 1, 17),
               "inBitCountToWrite <= \\( sizeof\\( T \\) \\* 8 \\)");
  int32 value = 0;
  EXPECT_DEATH(ZFReadBitsOf(&value, buffer, 8, &pos, 33, false), "inBitCountToRead <= sizeof\\( T \\) \\* 8");
}

}  // namespace
