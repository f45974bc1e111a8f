// Whole text files (encodings in and out, missing and unwritable files), whole-file bytes, and
// the key = value parsers, tokens and string helpers of the rich-text markup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/core/MemoryManager.h"
#include "foundation/io/TextFile.h"
#include "foundation/math/ZarnithMath.h"
#include "tests/common/FileManagerFixture.h"
#include "tests/common/LogCapture.h"

namespace
{
// Copies up to the first terminator, so anything after an embedded zero is lost. The copy owns its
// characters and gives the checks a type that compares by content.
std::u16string FileText(const ZUString& inText)
{
  return std::u16string(inText.GetCString());
}

using TextFileTest = ZTFileManagerTest;

// Each row writes raw bytes, loads them and compares the text. FF FE means low byte first, FE FF
// high byte first, and without a mark each byte becomes one character. A mark counts only if an
// even number of bytes follows: FF FE 41 leaves one byte over, so all three load as 8-bit
// characters.
TEST_F(TextFileTest, LoadFromFileChoosesTheEncodingByItsMark)
{
  struct Case
  {
    const char* name;
    std::string bytes;
    std::u16string text;
  };
  // Rows holding zero bytes pass an explicit length, because a std::string built from a bare
  // literal ends at the first zero. In the last row the pair 2D 4E reads low byte first as U+4E2D.
  const Case cases[] = {
      {"UTF-16LE", std::string("\xFF\xFE\x41\x00", 4), u"A"},
      {"UTF-16BE", std::string("\xFE\xFF\x00\x41", 4), u"A"},
      {"8-bit", "ABC", u"ABC"},
      {"odd rest after a mark is 8-bit", "\xFF\xFE\x41",
       u"\u00FF\u00FE"
       u"A"},
      {"one byte", "Z", u"Z"},
      {"mark only", "\xFF\xFE", u""},
      {"high bytes", "\xE9t\xE9", u"\u00E9t\u00E9"},
      {"LE text", std::string("\xFF\xFEh\0i\0\x2D\x4E", 8), u"hi\u4E2D"},
  };
  for (const Case& c : cases)
  {
    mTree.Write("in.txt", c.bytes);
    ZUString text;
    text.LoadFromFile(Under("in.txt").c_str());
    EXPECT_EQ(FileText(text), c.text) << c.name;
    // FileText stops at a terminator, so the length is checked too: it would show stray characters
    // behind one. The terminator itself is not counted.
    EXPECT_EQ(text.GetStringLength(), int32(c.text.size())) << c.name;
  }
}

TEST_F(TextFileTest, MissingAndEmptyFiles)
{
  // Must exist before the load, or the message about the missing file would not be captured.
  ZTestLogCapture log;
  ZUString text(u"old");
  // A missing file clears the old text and logs one line, while an empty file, below, leaves the
  // string as it was. Callers that reuse a string must allow for both.
  text.LoadFromFile(Under("nowhere.txt").c_str());
  EXPECT_EQ(FileText(text), u"");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], Under("nowhere.txt") + u" not found so returning empty contents.");

  mTree.Write("empty.txt", "");
  ZUString kept(u"kept");
  kept.LoadFromFile(Under("empty.txt").c_str());
  EXPECT_EQ(FileText(kept), u"kept");
}

TEST_F(TextFileTest, SaveToFileWritesEightBitUnlessTextNeedsMore)
{
  struct Case
  {
    const char* name;
    std::u16string text;
    // Nonzero writes UTF-16 with a mark even where every character would fit in one byte.
    int32 force;
    std::string bytes;
  };
  // Literals are split after \xFF\xFE because a hex escape takes every hex digit that follows, and
  // would swallow the letter a.
  const Case cases[] = {
      {"8-bit", u"abc", 0, "abc"},
      {"Latin-1 stays 8-bit", u"\u00E9", 0, "\xE9"},
      {"wide", u"a\u4E2D", 0,
       std::string("\xFF\xFE"
                   "a\0\x2D\x4E",
                   6)},
      {"forced", u"ab", 1,
       std::string("\xFF\xFE"
                   "a\0b\0",
                   6)},
      {"empty", u"", 0, ""},
      // 8-bit bytes that would read back as a byte-order mark with an even rest are written
      // with a real mark, so that the text reads back as itself.
      {"looks like a mark", u"\u00FF\u00FEab", 0,
       std::string("\xFF\xFE\xFF\0\xFE\0"
                   "a\0b\0",
                   10)},
      {"looks like the other mark", u"\u00FE\u00FF", 0, std::string("\xFF\xFE\xFE\0\xFF\0", 6)},
      {"odd rest stays 8-bit", u"\u00FF\u00FEa", 0,
       "\xFF\xFE"
       "a"},
  };
  for (const Case& c : cases)
  {
    const ZUString text(c.text.c_str());
    EXPECT_TRUE(text.SaveToFile(Under("out.txt").c_str(), c.force)) << c.name;
    EXPECT_EQ(mTree.Read("out.txt"), c.bytes) << c.name;
    ZUString back;
    back.LoadFromFile(Under("out.txt").c_str());
    // Loading an empty file does not touch the string, so a read-back of that row would say
    // nothing about the saved bytes.
    if (!c.bytes.empty())
    {
      EXPECT_EQ(FileText(back), c.text) << c.name;
    }
  }
  // A file that cannot be created is reported to the caller.
  ZTestLogCapture log;
  // Missing parent folders are not created on the way; the save gives false and leaves nothing
  // behind.
  EXPECT_FALSE(ZUString(u"abc").SaveToFile(Under("no/such/folder/out.txt").c_str(), 0));
  EXPECT_FALSE(mTree.Exists("no/such/folder/out.txt"));
}

TEST_F(TextFileTest, WholeFileBytes)
{
  ZFWriteBytesToFile(Under("bytes.bin").c_str(), "\x01\x00\x02", 3);
  EXPECT_EQ(mTree.Read("bytes.bin"), std::string("\x01\x00\x02", 3));

  // The odd start value shows whether the call wrote the count at all.
  int32 count = -5;
  void* block = ZFReadFileBytes(Under("bytes.bin").c_str(), &count);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::string(static_cast<char*>(block), 3), std::string("\x01\x00\x02", 3));
  // The block belongs to the caller, who gives it back through ZFFree.
  ZFFree(block);

  mTree.Write("empty.bin", "");
  count = -5;
  // An empty file and a missing one both give null. Only the count tells them apart: 0 for the
  // empty file, untouched for the missing one, so a caller who needs the difference must preset
  // it.
  EXPECT_EQ(ZFReadFileBytes(Under("empty.bin").c_str(), &count), nullptr);
  EXPECT_EQ(count, 0);

  count = -5;
  EXPECT_EQ(ZFReadFileBytes(Under("missing.bin").c_str(), &count), nullptr);
  EXPECT_EQ(count, -5);
  EXPECT_EQ(ZFReadFileBytes(Under("missing.bin").c_str(), nullptr), nullptr);
}

// File-level because the hook is a plain function with no context argument; a test must clear it
// before use.
std::u16string sFatalText;
// Returns normally, so the failing call carries on and comes back to the test instead of ending
// the run.
void RecordFatal(const ZChar* inText)
{
  sFatalText = inText;
}

TEST_F(TextFileTest, WritingBytesToAnUncreatableFileFailsItsAssertion)
{
  ZTestLogCapture log;
  sFatalText.clear();
  ZFSetFatalErrorHook(RecordFatal);
  ZFWriteBytesToFile(Under("no/such/folder/x.bin").c_str(), "x", 1);
  // Taken out before the check, so that a later fatal error does not end up in this recorder.
  ZFSetFatalErrorHook(nullptr);
  // rfind with position 0 is a prefix test; whatever follows the expression text is left open.
  EXPECT_EQ(sFatalText.rfind(u"Failure: fos \n", 0), 0u) << ZTestNarrow(sFatalText);
}

TEST(KeyValueTest, ValuesAfterKeys)
{
  struct Case
  {
    const char16_t* text;
    const char16_t* key;
    // Nonzero ends the value at a blank or a closing bracket; zero lets it run up to the line
    // feed.
    int32 stopAtCloser;
    const char16_t* value;
  };
  // The key is searched as a plain substring and must be followed by '=', with blanks allowed
  // around it. Only the first hit is tried: in "ab=1 a=2" the a of "ab" is followed by b, so the
  // result is empty although a real a=2 comes later.
  const Case cases[] = {
      {u"fontsize = 12", u"size", 1, u"12"},  // no word boundary
      {u"<font size=12>", u"size", 1, u"12"},
      {u"{a=b}", u"a", 1, u"b"},
      {u"[a=b]", u"a", 1, u"b"},
      {u"a = two words\r\nb = 2", u"a", 0, u"two words\r"},  // runs to the line feed
      {u"a = two words", u"a", 1, u"two"},
      {u"a =\r\nb", u"a", 0, u"\r"},  // blanks are skipped, line breaks are not
      {u"a b", u"a", 0, u""},         // no '='
      {u"x = 1", u"a", 0, u""},       // no key
      {u"a=1 a=2", u"a", 1, u"1"},    // the first occurrence
      {u"ab=1 a=2", u"a", 1, u""},    // ... even when it is part of another word
  };
  for (const Case& c : cases)
  {
    // Starts non-empty to show that a failed lookup clears the target.
    ZUString value(u"unchanged");
    ZUString(c.text).GetValueForKey(value, c.key, c.stopAtCloser);
    EXPECT_EQ(FileText(value), c.value) << ZTestNarrow(c.text);
  }
}

TEST(KeyValueTest, NumbersAfterKeys)
{
  struct Case
  {
    const char16_t* text;
    int32 base;
    int32 value;
  };
  // Base 16 takes an optional # or 0x, and FF00 is 255 * 256 = 65280. The default -1 appears only
  // when the key or its '=' is missing; a value without usable digits, such as abc or #12 in base
  // 10, gives 0.
  const Case cases[] = {
      {u"color = #FF00", 16, 65280}, {u"color = 0xff00", 16, 65280}, {u"color = 0XFF00", 16, 65280},
      {u"color = ff00", 16, 65280},  {u"color = 12", 10, 12},        {u"color = #12", 10, 0},
      {u"color = abc", 10, 0},       {u"colour = 1", 10, -1},        {u"color 12", 10, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZUString(c.text).GetIntForKey(u"color", -1, c.base), c.value) << ZTestNarrow(c.text);

  EXPECT_EQ(ZUString(u"scale = 2.5").GetFloatForKey(u"scale", 9.0f), 2.5f);
  // As with integers, an unreadable value gives 0 and not the default 9.
  EXPECT_EQ(ZUString(u"scale=x").GetFloatForKey(u"scale", 9.0f), 0.0f);
  EXPECT_EQ(ZUString(u"size=1").GetFloatForKey(u"scale", 9.0f), 9.0f);
  EXPECT_EQ(ZFParseUnsigned(u"  #1F", 16), 31);
  EXPECT_EQ(ZFParseUnsigned(u"\t0x1f", 16), 31);
  // In base 10 the 0 is read and the x ends the number.
  EXPECT_EQ(ZFParseUnsigned(u"0x1f", 10), 0);
}

TEST(KeyValueTest, Colors)
{
  struct Case
  {
    const char16_t* text;
    ZCByteColor color;
  };
  // Channels that are not listed become 0, alpha 255, and a fifth number is ignored.
  const Case cases[] = {
      {u"<t color=255,0,0>", {255, 0, 0, 255}},
      {u"color=1,2", {1, 2, 0, 255}},
      {u"color=1,2,3,4,5", {1, 2, 3, 4}},
      {u"color=1,2>,3", {1, 2, 0, 255}},  // the tag closes the list
      {u"color=10,20,30,40>", {10, 20, 30, 40}},
      {u"size=1", {0, 0, 0, 255}},
  };
  for (const Case& c : cases)
  {
    // The 9s would survive in any channel the call failed to write, even when the key is absent.
    ZCByteColor color(9, 9, 9, 9);
    ZUString(c.text).GetColorForKey(color, u"color");
    EXPECT_EQ(color.mR, c.color.mR) << ZTestNarrow(c.text);
    EXPECT_EQ(color.mG, c.color.mG) << ZTestNarrow(c.text);
    EXPECT_EQ(color.mB, c.color.mB) << ZTestNarrow(c.text);
    EXPECT_EQ(color.mA, c.color.mA) << ZTestNarrow(c.text);
  }
}

TEST(KeyValueTest, TagsTokensAndPieces)
{
  // The name starts after '<', an optional '/' and blanks, and ends at a blank, '=' or '>'. Text
  // that does not open with '<' has no name.
  const struct
  {
    const char16_t* text;
    const char16_t* tag;
  } tags[] = {
      {u"<b>", u"b"}, {u"</font size=3>", u"font"}, {u"< color=1>", u"color"}, {u"<x=1>", u"x"}, {u"b>", u""},
      {u"<", u""}};
  for (const auto& t : tags)
  {
    ZUString name;
    EXPECT_EQ(FileText(ZUString(t.text).GetTagName(name)), t.tag) << ZTestNarrow(t.text);
  }

  ZUString stripped;
  // A tag that is never closed is dropped up to the end of the text.
  EXPECT_EQ(FileText(ZUString(u"a <b>bold</b> c<i").StripTags(stripped)), u"a bold c");

  // Tokens: brackets up to the first closer of any kind, words with their blanks.
  const ZUString text(u"  Score: {Player.Score.i}[Key <b]x> {open");
  // Each read moves this cursor forward inside the buffer of text, so text must stay alive and
  // unchanged during the loop.
  const ZChar* cursor = text.GetCString();
  std::vector<std::u16string> tokens;
  while (*cursor)
    tokens.push_back(FileText(ZFReadToken(cursor)));
  const std::vector<std::u16string> expected = {u"  Score: ", u"{Player.Score.i}", u"[Key <b]", u"x> ",
                                                u"{open"};
  EXPECT_EQ(tokens, expected);
  // At the terminator a read gives an empty token, so loops test the character under the cursor
  // first.
  EXPECT_EQ(FileText(ZFReadToken(cursor)), u"");

  const struct
  {
    const char16_t* path;
    const char16_t* extension;
    const char16_t* withoutExtension;
  } paths[] = {{u"a\\b.c.ini", u"ini", u"a\\b.c"}, {u"name", u"", u"name"}, {u"dot.", u"", u"dot"}};
  // Only the last dot counts. A trailing dot gives an empty extension and is still removed.
  for (const auto& p : paths)
  {
    ZUString out;
    EXPECT_EQ(FileText(ZUString(p.path).GetExtension(out)), p.extension);
    EXPECT_EQ(FileText(ZUString(p.path).RemoveExtension(out)), p.withoutExtension);
  }

  ZUString sub;
  // A count of -1 takes everything from index 2 to the end.
  ZUString(u"abcdef").GetSubString(sub, 2, -1);
  EXPECT_EQ(FileText(sub), u"cdef");

  // Empty pieces are dropped wherever they occur, so piece numbers do not match field positions.
  // An empty delimiter gives the whole text as one piece.
  const struct
  {
    const char16_t* text;
    const char16_t* delimiter;
    std::vector<std::u16string> pieces;
  } splits[] = {{u"a,,b,", u",", {u"a", u"b"}},
                {u"::x::y", u"::", {u"x", u"y"}},
                {u"abc", u",", {u"abc"}},
                {u"", u",", {}},
                {u"abc", u"", {u"abc"}}};
  for (const auto& s : splits)
  {
    ZUArray<ZUString> pieces;
    ZUString(s.text).Split(pieces, s.delimiter);
    std::vector<std::u16string> got;
    for (const ZUString& piece : pieces)
      got.push_back(FileText(piece));
    EXPECT_EQ(got, s.pieces) << ZTestNarrow(s.text);
  }

  // U+00FF is the last character that fits in one byte.
  EXPECT_EQ(ZUString(u"\u00FF").HasWideChars(), 0);
  EXPECT_EQ(ZUString(u"a\u0100").HasWideChars(), 1);
  ZUString zeroed(u"ab");
  zeroed.InsertZeroed(1, 2);
  // The length counts the terminator: two letters, two zeros and the terminator make 5. The zeros
  // sit inside the text, so elements are compared one by one instead of through FileText.
  EXPECT_EQ(zeroed.GetLength(), 5);
  EXPECT_EQ(zeroed[0], u'a');
  EXPECT_EQ(zeroed[1], 0);
  EXPECT_EQ(zeroed[2], 0);
  EXPECT_EQ(zeroed[3], u'b');
}
}  // namespace
