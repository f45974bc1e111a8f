/*
 * Checks the raw memory helpers with small tables: byte fill, float fill, byte comparison and
 * narrow string length. Each loop runs one table row, and the rows concentrate on the edges: empty
 * or negative counts, negative zero, bytes above 0x7F and embedded zero bytes.
 */
#include <gtest/gtest.h>

#include "foundation/platform/PlatformFunctions.h"

#include <cstring>

// Fills write exactly the range asked for: the guard bytes either side stay untouched.
TEST(MemoryFunctionsTest, MemSetFillsOnlyTheRange)
{
  struct Case
  {
    uint8 value;
    std::size_t offset;
    std::size_t count;
  };
  // The first row fills bytes 1 to 6 and leaves 0 and 7 as guards; the second covers the whole
  // buffer; the last has a count of 0 and must change nothing.
  const Case cases[] = {{0xAB, 1, 6}, {0x00, 0, 8}, {0xFF, 3, 1}, {0x7F, 4, 0}};
  for (const Case& c : cases)
  {
    uint8 bytes[8];
    // The background 0x11 differs from each fill value in the table, so a byte written outside the
    // range shows.
    std::memset(bytes, 0x11, sizeof(bytes));
    ZFMemSet(bytes + c.offset, c.value, c.count);
    for (std::size_t i = 0; i < sizeof(bytes); ++i)
    {
      const bool inside = i >= c.offset && i < c.offset + c.count;
      EXPECT_EQ(bytes[i], inside ? c.value : 0x11) << "byte " << i << " of case " << int(c.value);
    }
  }
  // A count of 0 touches no pointer.
  ZFMemSet(nullptr, 1, 0);
}

TEST(MemoryFunctionsTest, SetFloatsStoresTheValueInTheFirstCountElements)
{
  struct Case
  {
    float value;
    int32 count;
  };
  const Case cases[] = {{1.5f, 3}, {-0.0f, 5}, {2.0f, 0}, {3.0f, -2}};
  for (const Case& c : cases)
  {
    float values[5] = {9.0f, 9.0f, 9.0f, 9.0f, 9.0f};
    ZFSetFloats(values, c.value, c.count);
    for (int32 i = 0; i < 5; ++i)
    {
      // For a count of 0 or -2 no index is below it, so the five elements must keep 9.0f.
      const float expected = i < c.count ? c.value : 9.0f;
      // Compared by bytes, because == would accept 0.0f where -0.0f was stored.
      EXPECT_EQ(std::memcmp(&values[i], &expected, sizeof(float)), 0) << i << " of count " << c.count;
    }
  }
}

TEST(MemoryFunctionsTest, MemCompareIsByteWiseAndUnsigned)
{
  struct Case
  {
    const char* first;
    const char* second;
    std::size_t count;
    int sign;
  };
  // In the row with \x80 the bytes are 128 and 127, so the first text is greater; read as signed
  // chars, -128 would turn the sign round.
  const Case cases[] = {
      {"abc", "abc", 3, 0},     {"abc", "abd", 3, -1},
      {"abd", "abc", 3, 1},     {"abc", "abd", 2, 0},     // only the counted bytes
      {"a\x80", "a\x7F", 2, 1},                           // bytes compare unsigned
      {"x", "y", 0, 0},         {"a\0b", "a\0c", 3, -1},  // zero bytes do not end the comparison
  };
  for (const Case& c : cases)
  {
    const int32 result = ZFMemCompare(c.first, c.second, c.count);
    // The size of the result is left open, so it is reduced to -1, 0 or 1 before the check.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.first << " / " << c.second << " over " << c.count;
  }
}

TEST(MemoryFunctionsTest, NarrowStrLenCountsBytesBeforeTheTerminator)
{
  struct Case
  {
    const char* text;
    int32 length;
  };
  // The length is in bytes up to the first zero: the accented text has 3, and "ab\0cd" stops at 2.
  const Case cases[] = {{"", 0}, {"a", 1}, {"Zarnith", 7}, {"\xE9t\xE9", 3}, {"ab\0cd", 2}};
  for (const Case& c : cases)
  {
    EXPECT_EQ(ZFStrLen(c.text), c.length) << c.text;
  }
}
