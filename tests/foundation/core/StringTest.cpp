/*
 * Pins the observable behaviour of ZUString: its text, its length, its exact capacity and whether
 * it owns a buffer. Two empty forms run through the tests: a default-built string has no buffer
 * and length 0, while one built from u"" holds just a terminator and has length 1. GetLength
 * counts the terminator and GetStringLength does not. Most tests walk a table of rows and name the
 * row in a trace, so a failure can be tied to its input. Each test builds its own strings, and the
 * tests can run in any order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/core/WideText.h"
#include "foundation/core/ZUString.h"

namespace
{
// Copies up to the first zero unit, so comparisons look at the text and not at pointers. Units
// stored behind the terminator stay unseen.
std::u16string Text(const ZUString& inString)
{
  return inString.GetCString();
}

// Pairs a self-contained check with the sentence that the trace prints when it fails.
struct EdgeCase
{
  const char* mName;
  std::function<void()> mCheck;
};
}  // namespace

TEST(StringTest, EdgeCases)
{
  const EdgeCase cases[] = {
      {"the two empty forms are equal from both sides",
       []
       {
         const ZUString none;
         const ZUString empty(u"");
         EXPECT_TRUE(none == empty);
         EXPECT_TRUE(empty == none);
         EXPECT_FALSE(none != empty);
         EXPECT_FALSE(empty != none);
         EXPECT_EQ(none.GetStringLength(), 0);
         EXPECT_EQ(empty.GetStringLength(), 0);
         EXPECT_EQ(none.GetLength(), 0);
         EXPECT_EQ(empty.GetLength(), 1);
       }},
      {"a string without a buffer gives a valid empty text",
       []
       {
         const ZUString none;
         // An ASSERT, because the next line reads through the pointer.
         ASSERT_NE(none.GetCString(), nullptr);
         EXPECT_EQ(none.GetCString()[0], 0);
         EXPECT_EQ(none.GetCString(), gEmptyString.GetCString());
       }},
      {"a copy takes exactly the source length",
       []
       {
         ZUString spare(u"ab");
         spare += ZUString(u"c");  // capacity 2 + 2 = 4 for a length of 4
         // Widens only the spare room. The copy below must then show capacity 4, taken from the
         // length, and not 12.
         spare.GetArray().SetCapacity(12);
         const ZUString copy(spare);
         EXPECT_EQ(copy.GetLength(), 4);
         EXPECT_EQ(copy.GetCapacity(), 4);
         EXPECT_EQ(Text(copy), u"abc");
       }},
      {"copying an empty string releases the target's buffer",
       []
       {
         ZUString target(u"something");
         // The target goes back to the form without a buffer; it does not keep its old memory with
         // a lone terminator in it.
         target = ZUString();
         EXPECT_EQ(target.GetLength(), 0);
         EXPECT_EQ(target.GetCapacity(), 0);
         EXPECT_EQ(target.GetArray().GetBasePtr(), nullptr);
       }},
      {"append of three characters to two sums the capacities less one",
       []
       {
         ZUString two(u"ab");
         two.Append(ZUString(u"cde"));
         EXPECT_EQ(Text(two), u"abcde");
         EXPECT_EQ(two.GetLength(), 6);
         // Capacity 3 for "ab" plus 4 for "cde", less one because the joined text needs a single
         // terminator: 6.
         EXPECT_EQ(two.GetCapacity(), 6);
       }},
      {"appending a string without a buffer changes nothing",
       []
       {
         ZUString two(u"ab");
         two.Append(ZUString());
         EXPECT_EQ(Text(two), u"ab");
         EXPECT_EQ(two.GetLength(), 3);
         EXPECT_EQ(two.GetCapacity(), 3);
       }},
      {"formatting 9000 characters gives 8192",
       []
       {
         // The input is longer than the limit, so the result is cut to 8192 units, not counting
         // the terminator.
         const std::u16string longText(9000, u'x');
         EXPECT_EQ(ZUString::Format(u"%ls", longText.c_str()).GetStringLength(), 8192);
       }},
      {"0xA0 and 11 are not whitespace",
       []
       {
         EXPECT_FALSE(ZFIsWhitespace(0xA0));
         EXPECT_FALSE(ZFIsWhitespace(11));
       }},
      {"next word leaves the cursor after the word",
       []
       {
         const ZChar* text = u"  ab\tcd";
         const ZChar* cursor = text;
         ZUString word;
         // The cursor is moved by the call itself. It stops on the tab, and the following call
         // skips that tab before reading "cd".
         ZFGetNextWord(word, cursor);
         EXPECT_EQ(Text(word), u"ab");
         EXPECT_EQ(*cursor, u'\t');
         ZFGetNextWord(word, cursor);
         EXPECT_EQ(Text(word), u"cd");
         ZFGetNextWord(word, cursor);
         EXPECT_EQ(word.GetStringLength(), 0);
         // With no word left the output is overwritten with a bare terminator, hence length 1 and
         // not 0.
         EXPECT_EQ(word.GetLength(), 1);
       }},
      {"finding a character in an empty text fails", [] { EXPECT_EQ(ZFFindChar(u"", u'a'), -1); }},
      {"upper case leaves 0xDF alone",
       []
       {
         // The literal is split because a hex escape takes every hex digit that follows; unsplit,
         // the 'e' would become part of the escape.
         const ZUString upper = ZUString(
                                    u"stra\xDF"
                                    u"e")
                                    .ToUpper();
         EXPECT_EQ(Text(upper),
                   u"STRA\xDF"
                   u"E");
       }},
      {"ToInt of a string without a buffer is 0", [] { EXPECT_EQ(ZUString().ToInt(), 0); }},
      {"a sub-string with count -1 takes the rest",
       []
       {
         ZUString rest;
         ZUString(u"abcdef").GetSubString(rest, 2, -1);
         EXPECT_EQ(Text(rest), u"cdef");
       }},
      {"an empty narrow text gets the single-append capacity",
       []
       {
         const ZUString empty("");
         EXPECT_EQ(empty.GetLength(), 1);
         // Follows the growth rule for one appended unit: the new length is 1, so 2 * 1 + 16 = 18.
         EXPECT_EQ(empty.GetCapacity(), 18);
       }},
      {"appending one character grows to twice the new length plus 16",
       []
       {
         ZUString text(u"abcd");
         // Appends to the raw array, so the unit lands behind the terminator. Length goes from 5
         // to 6 and capacity becomes 2 * 6 + 16 = 28.
         text.GetArray().Append(u'!');
         EXPECT_EQ(text.GetLength(), 6);
         EXPECT_EQ(text.GetCapacity(), 28);
       }},
  };
  // An ASSERT that fails inside a check returns from that lambda only, so the remaining cases
  // still run.
  for (const EdgeCase& c : cases)
  {
    SCOPED_TRACE(c.mName);
    c.mCheck();
  }
}

TEST(StringTest, ConstructionLengthsAndCapacities)
{
  struct Case
  {
    ZUString mString;
    const ZChar* mText;
    int32 mLength;
    int32 mCapacity;
  };
  // Lengths include the terminator: three units of "abcdef" give 3 + 1 = 4. A count of 0 still
  // creates a buffer, unlike the default constructor. The sum has capacity 3 + 3 - 1 = 5.
  const Case cases[] = {
      {ZUString(), u"", 0, 0},
      {ZUString(u"abc"), u"abc", 4, 4},
      {ZUString(u"abcdef", 3), u"abc", 4, 4},
      {ZUString(u"abc", 0), u"", 1, 1},
      {ZUString("n\xFC"), u"n\xFC", 3, 3},
      {ZUString(u"ab") + ZUString(u"cd"), u"abcd", 5, 5},
  };
  // Must iterate by reference: the row number is the distance of c from the start of the array,
  // which a copy would not give.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "row " << (&c - cases));
    EXPECT_EQ(Text(c.mString), c.mText);
    EXPECT_EQ(c.mString.GetLength(), c.mLength);
    EXPECT_EQ(c.mString.GetCapacity(), c.mCapacity);
  }
}

TEST(StringTest, AppendReallocatesToExactCapacity)
{
  // Capacities come from capacities, not lengths: spare room is carried along.
  ZUString text(u"");
  text.GetArray().SetCapacity(10);
  text += ZUString(u"ab");
  // The old capacity 10 gives up its terminator slot, leaving 9, and "ab" brings 3, so 12. The
  // next append gives 11 + 2 = 13 in the same way.
  EXPECT_EQ(text.GetCapacity(), 9 + 3);
  text += ZUString(u"c");
  EXPECT_EQ(text.GetCapacity(), 11 + 2);
  EXPECT_EQ(Text(text), u"abc");
  EXPECT_EQ(text.GetLength(), 4);

  // Appending to a string without a buffer.
  ZUString none;
  none += ZUString(u"xy");
  EXPECT_EQ(Text(none), u"xy");
  // With no old buffer there is no terminator to drop, so the capacity is just that of the
  // appended string.
  EXPECT_EQ(none.GetCapacity(), 3);

  // Appending a string to itself.
  ZUString self(u"abc");
  // Source and target share one buffer here, so the old text must stay readable until both halves
  // are copied: 3 + 3 + 1 = 7.
  self.Append(self);
  EXPECT_EQ(Text(self), u"abcabc");
  EXPECT_EQ(self.GetLength(), 7);
}

TEST(StringTest, Comparisons)
{
  const ZChar* nullText = nullptr;
  const ZUString none;
  const ZUString empty(u"");
  const ZUString abc(u"abc");
  struct Case
  {
    const ZUString* mString;
    const ZChar* mText;
    bool mEqual;
  };
  // A null text compares as the empty text, whichever form the string has.
  const Case cases[] = {
      {&none, nullText, true}, {&none, u"", true},    {&none, u"a", false},    {&empty, nullText, true},
      {&empty, u"", true},     {&empty, u"a", false}, {&abc, nullText, false}, {&abc, u"abc", true},
      {&abc, u"abd", false},   {&abc, u"ab", false},  {&abc, u"ABC", false},
  };
  // Each row is checked against the raw text and then against a string built from it, in both
  // directions and with both operators, so == and != cannot drift apart.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "row " << (&c - cases));
    EXPECT_EQ(*c.mString == c.mText, c.mEqual);
    EXPECT_EQ(*c.mString != c.mText, !c.mEqual);
    // A null text becomes the string without a buffer and u"" the one with a terminator, so both
    // empty forms meet each other.
    const ZUString other = c.mText ? ZUString(c.mText) : ZUString();
    EXPECT_EQ(*c.mString == other, c.mEqual);
    EXPECT_EQ(other == *c.mString, c.mEqual);
    EXPECT_EQ(*c.mString != other, !c.mEqual);
    EXPECT_EQ(other != *c.mString, !c.mEqual);
  }
  EXPECT_TRUE(abc == abc);
}

TEST(StringTest, SearchAndPieces)
{
  const ZUString text(u"one two two");
  EXPECT_EQ(text.Find(u"two"), 4);
  EXPECT_EQ(text.Find(u"three"), -1);
  EXPECT_TRUE(text.Contains(ZUString(u"e t")));
  EXPECT_FALSE(text.Contains(ZUString(u"owt")));
  EXPECT_EQ(text.FindText(u"two"), text.GetCString() + 4);
  EXPECT_EQ(text.FindLast(u"two"), text.GetCString() + 8);
  EXPECT_EQ(text.FindLast(u"one"), text.GetCString());
  // The searched text is one unit longer than the string, so no start position can fit.
  EXPECT_EQ(text.FindLast(u"one two two!"), nullptr);
  EXPECT_EQ(ZUString().FindLast(u"a"), nullptr);

  struct SubCase
  {
    int32 mStart;
    int32 mCount;
    const ZChar* mResult;
  };
  // A negative count is measured back from the end, with -1 meaning the whole rest. From start 4
  // of 11 units, 7 remain; -5 leaves 7 - 5 + 1 = 3, "two". Start 11 is the terminator and gives an
  // empty piece.
  const SubCase subCases[] = {
      {0, 3, u"one"}, {4, -1, u"two two"}, {4, -5, u"two"}, {11, -1, u""}, {2, 0, u""}};
  for (const SubCase& c : subCases)
  {
    SCOPED_TRACE(testing::Message() << c.mStart << ", " << c.mCount);
    // Old content in the output proves that it is replaced, also when the piece is empty.
    ZUString piece(u"stale");
    text.GetSubString(piece, c.mStart, c.mCount);
    EXPECT_EQ(Text(piece), c.mResult);
    EXPECT_EQ(piece.GetLength(), ZFStrLen(c.mResult) + 1);
  }
}

TEST(StringTest, PathAndFileNameParts)
{
  struct Case
  {
    const ZChar* mPath;
    const ZChar* mPathPart;
    const ZChar* mFileName;
  };
  // The split comes after the last '/', or after the last backslash if there is no '/'. The
  // separator stays with the path part, and without any separator the whole text is the file name.
  const Case cases[] = {
      {u"C:\\Game\\Data\\ship.zo", u"C:\\Game\\Data\\", u"ship.zo"},
      {u"data/maps/sector.zsc", u"data/maps/", u"sector.zsc"},
      {u"mixed\\dir/file.txt", u"mixed\\dir/", u"file.txt"},  // '/' wins when present
      {u"a/b\\c.txt", u"a/", u"b\\c.txt"},
      {u"plain.txt", u"", u"plain.txt"},
      {u"folder\\", u"folder\\", u""},
      {u"", u"", u""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "row " << (&c - cases));
    const ZUString path(c.mPath);
    ZUString pathPart(u"stale");
    ZUString fileName(u"stale");
    path.GetPathPart(pathPart);
    path.GetFileNamePart(fileName);
    EXPECT_EQ(Text(pathPart), c.mPathPart);
    EXPECT_EQ(Text(fileName), c.mFileName);
  }
}

TEST(StringTest, CaseReplaceAndNumbers)
{
  // Only A-Z and a-z change case; the accented letters 0xF6 and 0xC4 must come through both
  // conversions untouched.
  const ZUString mixed(u"Hello, W\xF6rld \xC4 1");
  EXPECT_EQ(Text(mixed.ToUpper()), u"HELLO, W\xF6RLD \xC4 1");
  EXPECT_EQ(Text(mixed.GetLowerCase()), u"hello, w\xF6rld \xC4 1");
  EXPECT_EQ(Text(mixed), u"Hello, W\xF6rld \xC4 1");  // the source is unchanged

  ZUString path(u"a\\b\\c");
  // The result is not the number of replacements: two units change, yet 6 comes back, which
  // matches the length with its terminator.
  EXPECT_EQ(path.ReplaceChar(u'\\', u'/'), 6);
  EXPECT_EQ(Text(path), u"a/b/c");

  // Leading blanks are skipped and reading stops at the first unit that is no digit.
  EXPECT_EQ(ZUString(u"  -12x").ToInt(), -12);
  EXPECT_EQ(ZUString(u"").ToInt(), 0);
}
