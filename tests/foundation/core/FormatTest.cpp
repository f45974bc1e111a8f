#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "compat/CompatText.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextFormat.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/ZUString.h"
#include "tests/common/LogCapture.h"

namespace
{
template <class... Args>
std::u16string Fmt(const ZChar* inFormat, Args... inArgs)
{
  ZChar buffer[4096];
  ZFFormat(buffer, 4096, -1, inFormat, inArgs...);
  return buffer;
}

struct FormatCase
{
  std::u16string mActual;
  std::u16string mExpected;
};
}  // namespace

TEST(FormatTest, Conversions)
{
  const ZChar* nullWide = nullptr;
  const char* nullNarrow = nullptr;
  const FormatCase cases[] = {
      {Fmt(u"%d|%i", -42, 7), u"-42|7"},
      {Fmt(u"[%5d][%-5d][%05i][%+d]", 42, 42, 42, 3), u"[   42][42   ][00042][+3]"},
      {Fmt(u"%u %x %X %08x %.8x %o", 4000000000u, 255u, 255u, 0xABu, 0xABu, 8u),
       u"4000000000 ff FF 000000ab 000000ab 10"},
      {Fmt(u"%I64d %I64X %lld %llu", int64(-9000000000), uint64(0xDEADBEEFCAFEull), (long long)INT64_MIN,
           (unsigned long long)UINT64_MAX),
       u"-9000000000 DEADBEEFCAFE -9223372036854775808 18446744073709551615"},
      {Fmt(u"%hd %hhu %zu", 70000, 257, size_t(12)), u"4464 1 12"},
      {Fmt(u"%c%c%c", u'a', 0xDF, 0x65E5), u"a\xDF\x65E5"},
      {Fmt(u"[%3c][%-3c]", u'x', u'y'), u"[  x][y  ]"},
      {Fmt(u"%s|%ls", "n\xFC", u"w\x65E5"), u"n\xFC|w\x65E5"},
      {Fmt(u"%hs", "narrow"), u"narrow"},
      {Fmt(u"%ls %s", nullWide, nullNarrow), u"(null) (null)"},
      {Fmt(u"[%6ls][%-6s][%.2ls][%.0s]", u"ab", "ab", u"abcd", "abcd"), u"[    ab][ab    ][ab][]"},
      {Fmt(u"%f %.2f %0.3f %2.3f %.1f", 1.5, 2.345, 0.1, 12.0, -0.05), u"1.500000 2.35 0.100 12.000 -0.1"},
      {Fmt(u"%e %E %g %G", 1234.5, 0.00012, 0.0001, 1e20), u"1.234500e+03 1.200000E-04 0.0001 1E+20"},
      {Fmt(u"%f", 3.0f), u"3.000000"},  // floats arrive as double
      {Fmt(u"[%*d][%-*d][%.*f]", 4, 7, 3, 8, 2, 1.0), u"[   7][8  ][1.00]"},
      {Fmt(u"[%*d]", -4, 7), u"[7   ]"},  // a negative star width left-aligns
      {Fmt(u"100%% sure%%"), u"100% sure%"},
      {Fmt(u"Sife of %ls is %dKB", u"Texture", 64), u"Sife of Texture is 64KB"},
      {Fmt(u"no conversions"), u"no conversions"},
      {Fmt(u""), u""},
  };
  for (const FormatCase& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "row " << (&c - cases));
    EXPECT_EQ(c.mActual, c.mExpected);
  }
  EXPECT_FALSE(Fmt(u"%p", &cases).empty());
}

TEST(FormatTest, UnknownSpecifiersTakeNoArgument)
{
  // An unknown or unsafe conversion is copied as written; the arguments after it still line up.
  const FormatCase cases[] = {
      {Fmt(u"%y %d", 7), u"%y 7"},   {Fmt(u"%n%d", 5), u"%n5"},       {Fmt(u"%5.2k|%ls", u"ok"), u"%5.2k|ok"},
      {Fmt(u"%Id|%d", 3), u"%Id|3"}, {Fmt(u"%hhf|%d", 4), u"%hhf|4"}, {Fmt(u"%*w|%d", 9), u"%*w|9"},
      {Fmt(u"end %"), u"end %"},     {Fmt(u"end %5"), u"end %5"},
  };
  for (const FormatCase& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "row " << (&c - cases));
    EXPECT_EQ(c.mActual, c.mExpected);
  }
}

TEST(FormatTest, OutputIsCutToTheLimits)
{
  ZChar buffer[16];
  for (ZChar& c : buffer)
    c = u'#';
  // The destination length bounds the output.
  EXPECT_EQ(ZFFormat(buffer, 8, -1, u"%ls", u"abcdefghijk"), 7);
  EXPECT_EQ(std::u16string(buffer), u"abcdefg");
  EXPECT_EQ(buffer[8], u'#');
  // So does the character limit, when it is the smaller one.
  EXPECT_EQ(ZFFormat(buffer, 16, 3, u"%d%d", 12, 34), 3);
  EXPECT_EQ(std::u16string(buffer), u"123");
  EXPECT_EQ(ZFFormat(buffer, 1, -1, u"abc"), 0);
  EXPECT_EQ(buffer[0], 0);
  buffer[0] = u'#';
  EXPECT_EQ(ZFFormat(buffer, 0, -1, u"abc"), 0);
  EXPECT_EQ(buffer[0], u'#');

  // Huge widths and precisions stay within the field buffer.
  EXPECT_EQ(Fmt(u"%5000d", 1).size(), 1024u);
  EXPECT_EQ(Fmt(u"%.900f", 1.0).size(), 2u + 512u);
  EXPECT_EQ(Fmt(u"%f", 1e308).size(), 309u + 7u);
}

TEST(FormatTest, StringFormatCutsAt8192)
{
  EXPECT_TRUE(ZUString::Format(u"Holy %ls", u"cow?") == u"Holy cow?");
  const ZUString formatted = ZUString::Format(u"%d-%ls", 5, u"x");
  EXPECT_EQ(formatted.GetLength(), 4);
  EXPECT_EQ(formatted.GetCapacity(), 4);

  const std::u16string longText(9000, u'z');
  const ZUString cut = ZUString::Format(u"%ls", longText.c_str());
  EXPECT_EQ(cut.GetStringLength(), 8192);
  EXPECT_EQ(cut.GetCapacity(), 8193);
}

TEST(FormatTest, PrintfWritesOneLineCutAt2048)
{
  ZTestLogCapture log;
  const std::u16string longText(3000, u'q');
  ZFPrintf(gTextWriter, u"%ls", longText.c_str());
  ZFPrintf(gTextWriter, u"Value %d of %ls", 3, u"four");
  ZFPrintf(nullptr, u"%ls", u"dropped");  // no writer: nothing happens
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0], std::u16string(2048, u'q'));
  EXPECT_EQ(log.Lines()[1], u"Value 3 of four");
}

// Once per text, not per caller or address: the same warning about one object shows once, another
// object's (its own text) shows too, and the remembered texts are capped.
TEST(FormatTest, PrintfOnceWritesEachTextOnce)
{
  ZTestLogCapture log;
  for (int32 i = 0; i < 3; ++i)
    ZFPrintfOnce(gTextWriter, u"FormatTest %ls is broken", u"first");
  ZFPrintfOnce(gTextWriter, u"FormatTest %ls is broken", u"second");
  ZFPrintfOnce(nullptr, u"FormatTest %ls is broken", u"third");  // no writer: nothing, nothing kept
  ZFPrintfOnce(gTextWriter, u"FormatTest %ls is broken", u"third");
  const std::vector<std::u16string> expected = {u"FormatTest first is broken", u"FormatTest second is broken",
                                                u"FormatTest third is broken"};
  EXPECT_EQ(log.Lines(), expected);

  // In a child process, so that this run keeps its room: 2000 new texts write at most 1024 lines.
  EXPECT_EXIT(
      {
        ZTestLogCapture flood;
        for (int32 i = 0; i < 2000; ++i)
          ZFPrintfOnce(gTextWriter, u"FormatTest flood %d", i);
        std::exit(flood.Lines().size() <= 1024 && flood.Lines().back() != u"FormatTest flood 1999" ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(FormatTest, MultiWriterFansOutInOrderAndDropsEmptyNarrowLines)
{
  std::vector<std::u16string> first;
  std::vector<std::u16string> second;
  {
    ZUMultiTextWriter writer;
    writer.AddWriter(new ZTestLineWriter(&first));
    writer.AddWriter(new ZTestLineWriter(&second));
    writer.WriteLine(u"one");
    writer.WriteLine("");            // an empty narrow text writes nothing
    writer.WriteLine("\xFCnarrow");  // widened through the 8-bit code page
  }                                  // the writer owns and deletes both sinks
  const std::vector<std::u16string> expected = {u"one", u"\xFCnarrow"};
  EXPECT_EQ(first, expected);
  EXPECT_EQ(second, expected);
}

TEST(FormatTest, DisabledLogGoesOnlyToTheDebuggerOutput)
{
  ZTestLogCapture log;
  setenv("ZARNITH_DEBUG_OUTPUT", "1", 1);  // no tracer here: ask for the debugger output
  testing::internal::CaptureStderr();
  gLogEnabled = 0;
  ZFPrintf(gTextWriter, u"quiet %d", 1);
  gLogEnabled = 1;
  unsetenv("ZARNITH_DEBUG_OUTPUT");
  const std::string debugOutput = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_TRUE(std::regex_match(debugOutput, std::regex(R"(\[[0-9]+\.[0-9]{6}\] quiet 1\r\n)")))
      << debugOutput;

  // Nobody watching: the debugger output goes nowhere rather than cluttering stderr.
  testing::internal::CaptureStderr();
  gLogEnabled = 0;
  ZFPrintf(gTextWriter, u"unseen");
  gLogEnabled = 1;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
