/*
 * Checks the conversions between UTF-16 and UTF-8 in two forms, one returning a string and one
 * filling a buffer of a given size. Good pairs are converted in both directions. Broken input must
 * become U+FFFD, which is EF BF BD in UTF-8, without ending the conversion.
 */
#include <gtest/gtest.h>

#include <string>

#include "compat/CompatText.h"

namespace
{
TEST(CompatTextTest, Utf8RoundTripAndBadInput)
{
  struct Case
  {
    std::u16string wide;
    std::string utf8;
  } cases[] = {
      {u"abc", "abc"},
      {u"\u00fc\u00df", "\xc3\xbc\xc3\x9f"},
      {u"\u65e5", "\xe6\x97\xa5"},
      {u"\U0001F680", "\xf0\x9f\x9a\x80"},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(CFWideToUtf8(c.wide.c_str()), c.utf8);
    EXPECT_EQ(CFUtf8ToWide(c.utf8.c_str()), c.wide);
  }
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(CFWideToUtf8(lone),
            "a\xef\xbf\xbd"
            "b");
  // Truncated sequence, stray continuation byte, over-long form.
  EXPECT_EQ(CFUtf8ToWide("\xe6\x97"), u"\uFFFD");
  EXPECT_EQ(CFUtf8ToWide("a\x80z"), u"a\uFFFDz");
  // C0 AF is a two-byte spelling of "/", which must not decode to a slash.
  EXPECT_EQ(CFUtf8ToWide("\xc0\xaf"), u"\uFFFD");
}

TEST(CompatTextTest, BoundedFormsCutAtWholeCharacters)
{
  struct Case
  {
    const char16_t* mWide;
    const char* mUtf8;
  };
  const Case cases[] = {
      {u"plain", "plain"},
      {u"\xFC\xDF", "\xC3\xBC\xC3\x9F"},
      {u"\x65E5\x672C", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {u"\xD83D\xDE80", "\xF0\x9F\x9A\x80"},  // a surrogate pair is one character
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mUtf8);
    char utf8[32];
    CFWideToUtf8(c.mWide, utf8, 32);
    EXPECT_STREQ(utf8, c.mUtf8);
    char16_t wide[32];
    CFUtf8ToWide(c.mUtf8, wide, 32);
    EXPECT_EQ(std::u16string(wide), std::u16string(c.mWide));
  }

  char utf8[8];
  // The literals are split because a hex escape would take the following "b" as another digit.
  CFWideToUtf8(
      u"a\xD800"
      u"b",
      utf8, 8);  // a lone surrogate
  EXPECT_STREQ(utf8,
               "a\xEF\xBF\xBD"
               "b");
  // "ab", the three-byte character and the terminator need 6 bytes, and there are 5.
  CFWideToUtf8(u"ab\x65E5", utf8, 5);  // cut before a character that does not fit
  EXPECT_STREQ(utf8, "ab");

  char16_t wide[8];
  CFUtf8ToWide(
      "a\xFF"
      "b\xC3",
      wide, 8);  // malformed and truncated sequences
  EXPECT_EQ(std::u16string(wide), std::u16string(u"a\xFFFD"
                                                 u"b\xFFFD"));
  CFUtf8ToWide("ab\xF0\x9F\x9A\x80", wide, 4);  // the pair does not fit in the last slot
  EXPECT_EQ(std::u16string(wide), std::u16string(u"ab"));
}
}  // namespace
