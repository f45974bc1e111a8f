/*
 * Checks how failed assertions and fatal errors report their text and how the process ends.
 * Without a hook these calls end the process, so those tests run them in a child through
 * EXPECT_EXIT and match its exit status and standard error. With FatalHookScope in place the call
 * returns, so the same process can compare what RecordingHook stored in sHookText and sHookCalls
 * with the captured log and gLastFatalErrorText. The last test covers small helpers that need
 * neither.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "compat/CompatText.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/ZUString.h"
#include "tests/common/LogCapture.h"

namespace
{
// Regular expression matching inText literally.
std::string Literal(const std::string& inText)
{
  std::string pattern;
  for (char c : inText)
  {
    // Each regex metacharacter gets a backslash, so "(42)" becomes "\(42\)" and matches the
    // brackets instead of opening a group.
    if (std::string(".[]{}()\\*+?|^$").find(c) != std::string::npos)
      pattern += '\\';
    pattern += c;
  }
  return pattern;
}

// Sends log lines to stderr with a marker, so a death test can see what reached the log.
class MarkedStdErrWriter : public ZUTextWriter
{
public:
  using ZUTextWriter::WriteLine;
  void WriteLine(const ZChar* inText) override
  {
    char utf8[8192];
    CFWideToUtf8(inText, utf8, static_cast<int32>(sizeof(utf8)));
    // The "<end" mark follows the text directly, so a newline that belongs to the text shows up in
    // front of it.
    std::fprintf(stderr, "log> %s<end\n", utf8);
  }
};

// Meant for the child of a death test: the writers are not freed because the process ends, and the
// parent keeps its own gTextWriter.
void LogToMarkedStdErr()
{
  gTextWriter = new ZUMultiTextWriter;
  gTextWriter->AddWriter(new MarkedStdErrWriter);
}

// A log sink that itself fails while writing.
class FailingWriter : public ZUTextWriter
{
public:
  using ZUTextWriter::WriteLine;
  // Re-enters the fatal path from inside the log write. Its text differs from the outer error's,
  // so a test can tell which one came out.
  void WriteLine(const ZChar*) override { ZFFatalError(u"writer broke %d", 9); }
};

std::u16string sHookText;
int sHookCalls = 0;
void RecordingHook(const ZChar* inText)
{
  sHookText = inText;
  ++sHookCalls;
}

// Installs the recording hook (the "debugger attached" path) for one test.
class FatalHookScope
{
public:
  FatalHookScope()
  {
    // Cleared before the hook goes in, so text and count from an earlier test cannot satisfy this
    // one.
    sHookText.clear();
    sHookCalls = 0;
    ZFSetFatalErrorHook(RecordingHook);
  }
  // The destructor also runs when an ASSERT leaves the test early. A hook left behind would make
  // later death tests return instead of exit.
  ~FatalHookScope() { ZFSetFatalErrorHook(nullptr); }
};

std::string CrashReportPath()
{
  // An unset variable gives an empty path, which the caller checks, instead of a report path in
  // the root folder.
  const char* folder = std::getenv("ZARNITH_LOG_FOLDER");
  return folder ? std::string(folder) + "/crash_report.txt" : std::string();
}
}  // namespace

TEST(AssertDeathTest, FailedAssertionLogsItsLineAndEndsWithStatusOne)
{
  const std::string expected =
      std::string("log> Failure: 1 == 2 \n") + __FILE__ + "(42) \nLast Platform Error: 0\n<end";
  // The child sets errno to 0 after the log is set up, because the assertion text ends with the
  // platform's last error.
  EXPECT_EXIT(
      {
        LogToMarkedStdErr();
        errno = 0;
        ZFAssertFailed("1 == 2", __FILE__, 42);
      },
      testing::ExitedWithCode(1), Literal(expected));
}

TEST(AssertDeathTest, CrashPathWritesTheReport)
{
  const std::string path = CrashReportPath();
  ASSERT_FALSE(path.empty());
  // A report left by an earlier run would let the check pass, so it goes first. The child writes
  // the new one and the parent reads it once the child has ended.
  std::remove(path.c_str());
  EXPECT_EXIT(ZFFatalError(u"Reactor %ls at %d%%", u"breach", 97), testing::ExitedWithCode(1),
              Literal("Reactor breach at 97%"));
  std::ifstream report(path);
  ASSERT_TRUE(report.good()) << path;
  std::stringstream contents;
  contents << report.rdbuf();
  EXPECT_NE(contents.str().find("Reactor breach at 97%"), std::string::npos) << contents.str();
}

TEST(AssertDeathTest, FatalErrorWithoutLogReportsOnStdErr)
{
  // Before the log exists or after it is gone, the text still comes out.
  EXPECT_EXIT(
      {
        gTextWriter = nullptr;
        ZFFatalError(u"no log %d", 5);
      },
      testing::ExitedWithCode(1), Literal("no log 5"));

  // Second half: with the hook the call returns, so this process can capture its own standard
  // error and look at the kept text.
  FatalHookScope hook;
  ZUMultiTextWriter* saved = gTextWriter;
  gTextWriter = nullptr;
  testing::internal::CaptureStderr();
  ZFFatalError(u"still %ls", u"visible");
  const std::string errorOutput = testing::internal::GetCapturedStderr();
  // The writer goes back before the checks, so later tests have their log again.
  gTextWriter = saved;
  EXPECT_NE(errorOutput.find("still visible"), std::string::npos);
  EXPECT_TRUE(gLastFatalErrorText == u"still visible");
}

TEST(AssertDeathTest, FatalErrorInsideAFatalReportStopsAtOnce)
{
  // The log writer fails while the first error is reported: no endless recursion.
  EXPECT_EXIT(
      {
        gTextWriter = new ZUMultiTextWriter;
        gTextWriter->AddWriter(new FailingWriter);
        ZFFatalError(u"first");
      },
      testing::ExitedWithCode(1), Literal("writer broke 9"));
}

TEST(AssertDeathTest, HookObservesFatalErrorsAndTheCallReturns)
{
  ZTestLogCapture log;
  FatalHookScope hook;
  // With a hook installed the call returns 0, and the text has reached the hook, the kept copy and
  // one log line.
  EXPECT_EQ(ZFFatalError(u"Bad %ls %d", u"value", 12), 0);
  EXPECT_EQ(sHookCalls, 1);
  EXPECT_EQ(sHookText, u"Bad value 12");
  EXPECT_TRUE(gLastFatalErrorText == u"Bad value 12");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], u"Bad value 12");

  // The assertion text carries the platform's last error.
  errno = ENOENT;
  ZFAssertFailed("ptr != 0", "Source.cpp", 7);
  EXPECT_EQ(sHookText, u"Failure: ptr != 0 \nSource.cpp(7) \nLast Platform Error: 2\n");
  // The report leaves the last error as it was, so a caller can still read it afterwards.
  EXPECT_EQ(ZFGetLastPlatformError(), ENOENT);
}

TEST(AssertDeathTest, LongTextsAreCutInsteadOfAsserting)
{
  ZTestLogCapture log;
  FatalHookScope hook;
  // Both inputs are longer than their limits: 5000 characters are cut to 1023 and 600 to 255. The
  // whole text is then 1317 characters, below the 2048 limit tested further down, so its tail
  // stays complete.
  const std::string condition(5000, 'c');
  const std::string file(600, 'f');
  errno = 0;
  ZFAssertFailed(condition.c_str(), file.c_str(), 3);
  EXPECT_EQ(sHookCalls, 1);  // one report, no nested assertion
  const std::u16string expected = u"Failure: " + std::u16string(1023, u'c') + u" \n" +
                                  std::u16string(255, u'f') + u"(3) \nLast Platform Error: 0\n";
  EXPECT_EQ(sHookText, expected);

  // The fatal text itself is cut to 2048 characters, in the log and in the kept copy.
  const std::u16string longText(3000, u'x');
  ZFFatalError(u"%ls", longText.c_str());
  EXPECT_EQ(gLastFatalErrorText.GetStringLength(), 2048);
  EXPECT_EQ(log.Lines().back().size(), 2048u);
}

TEST(AssertDeathTest, ExitEndsWithTheStatus)
{
  // An empty pattern matches whatever the child prints; the status alone decides.
  EXPECT_EXIT(ZFExit(3), testing::ExitedWithCode(3), "");
}

TEST(AssertDeathTest, SmallHelpers)
{
  struct MinCase
  {
    float mA;
    float mB;
    float mResult;
    bool mNegativeZero;
  };
  const MinCase cases[] = {
      {1.0f, 2.0f, 1.0f, false},
      {2.0f, 1.0f, 1.0f, false},
      {0.0f, -0.0f, 0.0f, true},  // a tie returns the second argument
      {-0.0f, 0.0f, 0.0f, false},
  };
  for (const MinCase& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.mA << ", " << c.mB);
    const float result = ZFMin(&c.mA, &c.mB);
    EXPECT_EQ(result, c.mResult);
    // 0.0f and -0.0f compare equal, so the sign bit is what shows which argument of a tie came
    // back.
    EXPECT_EQ(std::signbit(result), c.mNegativeZero);
  }

  int values[] = {5, -1, 3, 3, 0};
  ZFQSort(values, 5, sizeof(int),
          [](const void* inA, const void* inB)
          { return *static_cast<const int*>(inA) - *static_cast<const int*>(inB); });
  EXPECT_EQ(std::vector<int>(values, values + 5), (std::vector<int>{-1, 0, 3, 3, 5}));

  ZTestLogCapture log;
  ZFLogAssert(0);
  EXPECT_TRUE(log.Lines().empty());
  ZFLogAssert(1);
  ASSERT_EQ(log.Lines().size(), 1u);
  char line[512];
  CFWideToUtf8(log.Lines()[0].c_str(), line, sizeof(line));
  // regex_match needs the whole line to match. The folder and the line number stay open, so edits
  // to the source file do not break the test.
  EXPECT_TRUE(std::regex_match(line, std::regex("ASSERT IN FILE: .*GlobalFunctions\\.cpp, LINE: [0-9]+")))
      << line;
}
