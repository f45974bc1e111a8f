/*
 * Pins the free functions that work on zero-terminated 16-bit text: comparing, searching, parsing
 * numbers, bounded copying, whitespace scanning and conversion to and from narrow text. Most
 * inputs sit on an edge, such as an empty text, a value just past a type's range or a buffer that
 * is exactly full. The tests share no state, and the table-driven ones trace the row number so
 * that a failure can be found.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/WideText.h"

namespace
{
// Reduces a comparison result to -1, 0 or 1, so the tables depend on its sign and not its size: 7
// gives 1 - 0 = 1, -7 gives 0 - 1 = -1.
int Sign(int inValue)
{
  return (inValue > 0) - (inValue < 0);
}
}  // namespace

TEST(WideTextTest, LengthAndComparisons)
{
  EXPECT_EQ(ZFStrLen(u""), 0);
  // Split because 'c' is a hex digit and would be drawn into the escape. The wide space counts as
  // one unit, so the length is 4.
  EXPECT_EQ(ZFStrLen(u"ab\x3000"
                     u"c"),
            4);
  EXPECT_EQ(ZFStrLen("abc"), 3);

  struct Case
  {
    const ZChar* mA;
    const ZChar* mB;
    int mCmp;
    int mICmp;
  };
  const Case cases[] = {
      {u"abc", u"abc", 0, 0},   {u"abc", u"abd", -1, -1},   {u"abc", u"ab", 1, 1}, {u"", u"a", -1, -1},
      {u"ABC", u"abc", -1, 0},  {u"Zeta", u"alpha", -1, 1},  // folding decides the order, not the raw units
      {u"\xDF", u"\xDF", 0, 0}, {u"\xC4", u"\xE4", -1, -1},  // only A-Z fold
      {u"\xFFFF", u"a", 1, 1},                               // units compare unsigned
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "row " << (&c - cases));
    EXPECT_EQ(Sign(ZFStrCmp(c.mA, c.mB)), c.mCmp);
    EXPECT_EQ(Sign(ZFStrICmp(c.mA, c.mB)), c.mICmp);
  }

  EXPECT_EQ(ZFStrNCmp(u"abcX", u"abcY", 3), 0);
  EXPECT_NE(ZFStrNCmp(u"abcX", u"abcY", 4), 0);
  // The terminator takes part in the comparison: in the third place 0 meets 'c'.
  EXPECT_NE(ZFStrNCmp(u"ab", u"abc", 3), 0);
  EXPECT_EQ(ZFStrNCmp(u"ab", u"ab", 10), 0);  // stops at the terminator
  EXPECT_EQ(ZFStrNCmp(u"x", u"y", 0), 0);
}

TEST(WideTextTest, Search)
{
  const ZChar* text = u"one two two";
  EXPECT_EQ(ZFStrStr(text, u"two"), text + 4);
  // An empty pattern matches at the very start.
  EXPECT_EQ(ZFStrStr(text, u""), text);
  EXPECT_EQ(ZFStrStr(text, u"twos"), nullptr);
  EXPECT_EQ(ZFStrStr(u"", u"a"), nullptr);
  const ZChar* aab = u"aab";
  EXPECT_EQ(ZFStrStr(aab, u"ab"), aab + 1);  // a partial match does not hide the next start

  EXPECT_EQ(ZFFindChar(u"", 0), -1);
  EXPECT_EQ(ZFFindChar(u"", u'a'), -1);
  EXPECT_EQ(ZFFindChar(u"abc", 0), -1);  // the terminator is never found
  EXPECT_EQ(ZFFindChar(u"abcb", u'b'), 1);
}

TEST(WideTextTest, StrToInt)
{
  struct Case
  {
    const ZChar* mText;
    int32 mValue;
  };
  // Values out of range stick to the nearest limit and do not wrap. A sign must touch its digits,
  // so "- 3" is 0. The blanks skipped here differ from ZFIsWhitespace: \v and \f are accepted,
  // 0x3000 is not.
  const Case cases[] = {
      {u"42", 42},
      {u"  -17", -17},
      {u"\t\n\r\v\f+5", 5},
      {u"12abc", 12},
      {u"abc", 0},
      {u"", 0},
      {u"-", 0},
      {u"- 3", 0},
      {u"2147483647", INT32_MAX},
      {u"2147483648", INT32_MAX},
      {u"-2147483648", INT32_MIN},
      {u"-99999999999999999999", INT32_MIN},
      {u"\x3000"
       u"7",
       0},  // ideographic space is not a number separator
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "row " << (&c - cases));
    EXPECT_EQ(ZFStrToInt(c.mText), c.mValue);
  }
}

TEST(WideTextTest, StrToULongAndUInt64)
{
  struct Case
  {
    const ZChar* mText;
    int mRadix;
    uint32 mValue;
    int32 mEnd;  // units consumed
  };
  // A minus sign negates modulo 2^32, so "-5" gives 0xFFFFFFFB. The consumed count includes blanks
  // and sign, and also covers all digits of a value that was clamped. Radix 0 picks the base from
  // the prefix: "010" is octal 8, "0x10" is 16.
  const Case cases[] = {
      {u"4294967295", 10, 0xFFFFFFFFu, 10},
      {u"4294967296", 10, 0xFFFFFFFFu, 10},
      {u"-1", 10, 0xFFFFFFFFu, 2},
      {u"-5", 10, 0xFFFFFFFBu, 2},
      {u" +12,", 10, 12, 4},
      {u"0x1F", 16, 31, 4},
      {u"ff", 16, 255, 2},
      {u"0x", 16, 0, 1},  // "0" then an 'x' that starts no number
      {u"010", 0, 8, 3},
      {u"0x10", 0, 16, 4},
      {u"19", 8, 1, 1},
      {u"z", 36, 35, 1},
      {u"abc", 10, 0, 0},
      {u"", 10, 0, 0},
      {u"12", 1, 0, 0},  // no such radix
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "row " << (&c - cases));
    // Starts as null so that the distance check fails unless the call sets it, even for input
    // without a number, where it must equal the start.
    const ZChar* end = nullptr;
    EXPECT_EQ(ZFStrToULong(c.mText, &end, c.mRadix), c.mValue);
    EXPECT_EQ(end - c.mText, c.mEnd);
  }
  // The end pointer is optional.
  EXPECT_EQ(ZFStrToULong(u"7", nullptr, 10), 7u);

  EXPECT_EQ(ZFStrToUInt64(u"18446744073709551615", 10), UINT64_MAX);
  EXPECT_EQ(ZFStrToUInt64(u"18446744073709551616", 10), UINT64_MAX);
  // One above the 32-bit range, so a result cut to 32 bits would show up as 0.
  EXPECT_EQ(ZFStrToUInt64(u"4294967296", 10), 4294967296ull);
  EXPECT_EQ(ZFStrToUInt64(u"FFFFFFFFFFFFFFFE", 16), UINT64_MAX - 1);
  EXPECT_EQ(ZFStrToUInt64(u"-1", 10), UINT64_MAX);
}

TEST(WideTextTest, StrToFloatAndDouble)
{
  EXPECT_EQ(ZFStrToDouble(u"3.5"), 3.5);
  EXPECT_EQ(ZFStrToDouble(u"  -2.25e2xyz"), -225.0);
  EXPECT_EQ(ZFStrToDouble(u".5"), 0.5);
  EXPECT_EQ(ZFStrToDouble(u"abc"), 0.0);
  EXPECT_EQ(ZFStrToDouble(u""), 0.0);
  EXPECT_EQ(ZFStrToDouble(u"0.1"), 0.1);
  EXPECT_EQ(ZFStrToFloat(u"0.1"), 0.1f);
  EXPECT_TRUE(std::isinf(ZFStrToDouble(u"1e400")));
  // A number longer than any small buffer is read in full.
  std::u16string longNumber = u"1";
  longNumber.append(300, u'0');
  EXPECT_EQ(ZFStrToDouble(longNumber.c_str()), 1e300);
}

TEST(WideTextTest, NCopyTerminatesAndCuts)
{
  struct Case
  {
    const ZChar* mSource;
    int32 mDestLen;
    int32 mCount;
    const ZChar* mResult;
    int mCut;
  };
  // The destination length includes the terminator: "hello" fits in 6, while 4 leaves "hel" and
  // reports a cut. Stopping at the requested count, as with 3, is not reported as a cut.
  const Case cases[] = {
      {u"hello", 16, 63, u"hello", 0}, {u"hello", 16, 3, u"hel", 0}, {u"hello", 4, 63, u"hel", 1},
      {u"hello", 6, 63, u"hello", 0},  {u"", 4, 63, u"", 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "row " << (&c - cases));
    // One unit more than the largest mDestLen, so the guard at dest[16] still lies inside the
    // array.
    ZChar dest[17];
    for (ZChar& d : dest)
      d = u'#';
    EXPECT_EQ(ZFStrNCopy(dest, c.mDestLen, c.mSource, c.mCount), c.mCut);
    EXPECT_EQ(std::u16string(dest), std::u16string(c.mResult));
    EXPECT_EQ(dest[c.mDestLen], u'#');  // nothing past the destination
  }
}

TEST(WideTextTest, WhitespaceHelpers)
{
  // The counter is an int because a 16-bit one would wrap from 0xFFFF to 0 and the loop would not
  // end.
  for (int c = 0; c <= 0xFFFF; ++c)
  {
    const bool expected = c == 9 || c == 10 || c == 13 || c == 32 || c == 0x3000;
    ASSERT_EQ(ZFIsWhitespace(static_cast<ZChar>(c)), expected) << c;
  }
  EXPECT_TRUE(ZFIsDigit(u'0'));
  EXPECT_TRUE(ZFIsDigit(u'9'));
  EXPECT_FALSE(ZFIsDigit(u'/'));
  EXPECT_FALSE(ZFIsDigit(u':'));
  EXPECT_FALSE(ZFIsDigit(0xFF10));  // full-width digits are not digits

  const ZChar* text = u" \t\x3000word rest";
  const ZChar* cursor = text;
  // False means that text is left; true, as for the blank text below, means that the terminator
  // was reached.
  EXPECT_FALSE(ZFSkipWhitespace(cursor));
  EXPECT_EQ(cursor, text + 3);
  ZFSkipToWhitespace(cursor);
  EXPECT_EQ(cursor, text + 7);
  const ZChar* noSpace = u"abc";
  // Without any whitespace the result points at the terminator and is not null.
  EXPECT_EQ(ZFFindWhitespace(noSpace), noSpace + 3);

  const ZChar* blank = u"  ";
  cursor = blank;
  EXPECT_TRUE(ZFSkipWhitespace(cursor));
  EXPECT_EQ(cursor, blank + 2);
}

TEST(WideTextTest, NarrowWideConversionsAreIso88591)
{
  char narrow[257];
  // Zero is left out because it would end the text early. Values 1 to 255 fill indices 0 to 254.
  for (int i = 1; i < 256; ++i)
    narrow[i - 1] = static_cast<char>(i);
  narrow[255] = 0;
  ZChar wide[257];
  // 256 is an exact fit for 255 units and a terminator; the returned count leaves the terminator
  // out.
  EXPECT_EQ(ZFNarrowToWide(narrow, wide, 256), 255);
  // Bytes from 0x80 up must not be sign-extended where char is signed: 0xE9 has to become 0x00E9,
  // not 0xFFE9.
  for (int i = 1; i < 256; ++i)
    ASSERT_EQ(wide[i - 1], static_cast<ZChar>(i));
  EXPECT_EQ(wide[255], 0);

  char back[257];
  ZFWideToNarrow(wide, back, 257);
  EXPECT_EQ(std::string(back), std::string(narrow));

  // Units beyond the code page become '?'.
  ZFWideToNarrow(
      u"a\x65E5"
      u"b",
      back, 5);
  EXPECT_STREQ(back, "a?b");
}
