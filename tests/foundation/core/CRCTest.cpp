#include <gtest/gtest.h>

#include "foundation/core/CRC.h"

#include <algorithm>
#include <cstring>
#include <vector>

class CRCTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ZFInitCRCTable(); }

  static uint32 Crc(const char* inText, uint32 inSeed = 0)
  {
    return ZFGetCRC(inText, int32(std::strlen(inText)), inSeed);
  }
};

TEST_F(CRCTest, TableIsTheStandardReflectedTable)
{
  // Starting from all ones the register is 0 before the byte, so one step yields the entry.
  struct Case
  {
    uint8 index;
    uint32 entry;
  };
  const Case cases[] = {{0, 0}, {1, 0x77073096}, {128, 0xEDB88320}, {255, 0x2D02EF8D}};
  for (const Case& c : cases)
  {
    EXPECT_EQ(~ZFGetCRC(&c.index, 1, 0xFFFFFFFF), c.entry) << int(c.index);
  }
}

TEST_F(CRCTest, KnownChecksums)
{
  EXPECT_EQ(Crc("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc("abc"), 0x352441C2u);
  EXPECT_EQ(Crc(""), 0u);
  EXPECT_EQ(Crc("", 0xDEADBEEF), 0xDEADBEEFu);
}

TEST_F(CRCTest, ChecksumsChainAtEverySplit)
{
  const char* text = "123456789";
  for (int32 split = 0; split <= 9; ++split)
  {
    const uint32 first = ZFGetCRC(text, split, 0);
    EXPECT_EQ(ZFGetCRC(text + split, 9 - split, first), 0xCBF43926u) << split;
  }
}

TEST_F(CRCTest, WideTextHashesOnlyLowBytesUpToAZeroLowByte)
{
  EXPECT_EQ(ZFGetWideStringCRC(u"abc", 0), 0x352441C2u);
  // U+0161 has the low byte of 'a': high bytes never enter the checksum.
  EXPECT_EQ(ZFGetWideStringCRC(u"\u0161bc", 0), 0x352441C2u);
  // U+0100 has a zero low byte and ends the hashed part.
  EXPECT_EQ(ZFGetWideStringCRC(u"a\u0100bc", 0), Crc("a"));
  EXPECT_EQ(ZFGetWideStringCRC(u"", 7), 7u);
  EXPECT_EQ(ZFGetWideStringCRC(u"89", Crc("1234567")), 0xCBF43926u);
}

TEST_F(CRCTest, DelimiterSplitsTheText)
{
  struct Case
  {
    const char16_t* text;
    char delimiter;
    const char* hashedPart;
    int restOffset;  // -1: no rest
  };
  const Case cases[] = {
      {u"Mesh_12", '_', "Mesh", 5},
      {u"Mesh", '_', "Mesh", -1},
      {u"_7", '_', "", 1},
      {u"A_B_C", '_', "A", 2},
      // Any unit whose low byte is the delimiter splits, not only the character itself.
      {u"Mesh\u015F3", '_', "Mesh", 5},
      // A zero low byte ends the text before the delimiter is reached.
      {u"Me\u0100sh_1", '_', "Me", -1},
      // Compared as a signed char: a delimiter above 127 never matches.
      {u"Caf\u00E9s", char(0xE9), "Caf\xE9s", -1},
  };
  for (const Case& c : cases)
  {
    const ZChar* rest = reinterpret_cast<const ZChar*>(1);
    const uint32 crc = ZFGetWideStringCRCToDelimiter(c.text, c.delimiter, &rest);
    EXPECT_EQ(crc, Crc(c.hashedPart)) << c.hashedPart;
    if (c.restOffset < 0)
    {
      EXPECT_EQ(rest, nullptr) << c.hashedPart;
    }
    else
    {
      EXPECT_EQ(rest, c.text + c.restOffset) << c.hashedPart;
    }
  }
}

TEST_F(CRCTest, ReverseBitsReversesOnlyTheLowBits)
{
  struct Case
  {
    uint32 value;
    int32 count;
    uint32 expected;
  };
  const Case cases[] = {
      {0x01, 8, 0x80},       {0x06, 3, 0x03},
      {0xF01, 8, 0xF80},  // bits above the count stay
      {0x1, 32, 0x80000000}, {0x04C11DB7, 32, 0xEDB88320},
      {0x5, 0, 0x5},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(ZFReverseBits(c.value, c.count), c.expected) << c.value << "/" << c.count;
  }
}

// Short inputs take the table loop, long ones a faster routine: every length, seed and start
// alignment must give the bit-by-bit value of the polynomial.
TEST_F(CRCTest, EveryLengthAndAlignmentGivesTheBitwiseValue)
{
  auto bitwise = [](const uint8* inData, size_t inLength, uint32 inSeed)
  {
    uint32 c = ~inSeed;
    for (size_t i = 0; i < inLength; ++i)
    {
      c ^= inData[i];
      for (int bit = 0; bit < 8; ++bit)
      {
        c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
      }
    }
    return ~c;
  };
  std::vector<uint8> data(4096 + 8);
  for (size_t i = 0; i < data.size(); ++i)
  {
    data[i] = uint8(i * 131 + 7 + (i >> 8));
  }
  const uint32 seeds[] = {0, 0xFFFFFFFF, 0x12345678};
  for (uint32 seed : seeds)
  {
    for (size_t offset = 0; offset < 8; ++offset)
    {
      for (size_t length : {size_t(1), size_t(2), size_t(15), size_t(31), size_t(32), size_t(33), size_t(64),
                            size_t(100), size_t(255), size_t(1000), size_t(4096)})
      {
        ASSERT_EQ(ZFGetCRC(&data[offset], int32(length), seed), bitwise(&data[offset], length, seed))
            << "seed " << seed << " offset " << offset << " length " << length;
      }
    }
  }
  EXPECT_EQ(Crc("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
  // 1 MB, in one call and chained in uneven pieces.
  std::vector<uint8> big(1 << 20);
  for (size_t i = 0; i < big.size(); ++i)
  {
    big[i] = uint8((i * 2654435761u) >> 13);
  }
  const uint32 whole = ZFGetCRC(big.data(), int32(big.size()), 0);
  EXPECT_EQ(whole, bitwise(big.data(), big.size(), 0));
  uint32 chained = 0;
  for (size_t start = 0; start < big.size();)
  {
    const size_t piece = std::min(big.size() - start, size_t(7 + start % 5000));
    chained = ZFGetCRC(&big[start], int32(piece), chained);
    start += piece;
  }
  EXPECT_EQ(chained, whole);
}
