// The crash handler at the end of a fatal error, in child processes on a temporary tree: the
// report and log line carry the call stack, the dump lies in the program's folder, and a
// reporter there gets the whole text as one argument.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/ZUString.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/FileManagerFixture.h"
#include "windows/system/CrashHandler.h"

namespace
{
// A file that cannot be opened reads as an empty string, which the waiting loops below take as
// "not there yet".
std::string ReadFile(const std::string& inPath)
{
  std::ifstream in(inPath, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Gives each test a program folder in the temporary tree, forked death tests and a clean crash
// report path.
class CrashHandlerTest : public ZTFileManagerTest
{
protected:
  void SetUp() override
  {
    ZTFileManagerTest::SetUp();
    // The fast style forks the child from the running test, while the threadsafe style starts the
    // binary anew and goes through SetUp again. The old value is kept for TearDown.
    mSavedStyle = GTEST_FLAG_GET(death_test_style);
    // The child must see this test's tree.
    GTEST_FLAG_SET(death_test_style, "fast");
    const char* folder = std::getenv("ZARNITH_LOG_FOLDER");
    ASSERT_TRUE(folder);
    mReport = std::string(folder) + "/crash_report.txt";
    // With the old report gone, a report found later comes from this test, and its absence proves
    // that nothing was written.
    std::remove(mReport.c_str());
  }
  void TearDown() override
  {
    GTEST_FLAG_SET(death_test_style, mSavedStyle);
    ZTFileManagerTest::TearDown();
  }
  std::string Bin(const std::string& inName) const { return mTree / ("bin/" + inName); }

  std::string mSavedStyle;
  std::string mReport;
};

TEST_F(CrashHandlerTest, FatalErrorReportsTheCallStackAndWritesADump)
{
  // With a hook installed the call would return and the child would not exit with status 1.
  ZFSetFatalErrorHook(nullptr);
  EXPECT_EXIT(ZFFatalError(u"Hull %ls", u"breached"), testing::ExitedWithCode(1), "Hull breached\nCallstack:\n");
  const std::string report = ReadFile(mReport);
  // The later searches start at this position, so a frame counts only when it stands after the
  // fatal text.
  const size_t text = report.find("Hull breached\nCallstack:\n");
  ASSERT_NE(text, std::string::npos) << report;
  // The fatal path names each frame with its source place.
  EXPECT_NE(report.find("ZFFatalError(char16_t const*, ...) at ", text), std::string::npos) << report;
  EXPECT_NE(report.find("PlatformFatal.cpp:", text), std::string::npos) << report;
  const std::string dump = ReadFile(Bin("minidump.dmp"));
  // rfind with position 0 tests for a prefix. A fatal error raised by a call has no signal behind
  // it and is recorded as signal 0.
  EXPECT_EQ(dump.rfind("ZARNITH-DUMP 1\nsignal 0\n", 0), 0u) << dump.substr(0, 200);
  EXPECT_NE(dump.find("\nmaps\n"), std::string::npos);

  // A second crash replaces the dump.
  std::ofstream(Bin("minidump.dmp"), std::ios::trunc) << "old";
  EXPECT_EXIT(ZFFatalError(u"again"), testing::ExitedWithCode(1), "again");
  EXPECT_EQ(ReadFile(Bin("minidump.dmp")).rfind("ZARNITH-DUMP 1\n", 0), 0u);
}

TEST_F(CrashHandlerTest, ReporterGetsTheWholeTextAsOneArgument)
{
  ZFSetFatalErrorHook(nullptr);
  const std::string record = mTree / "arguments";
  const std::string reporter = Bin("ZarnithErrorReporter");
  // The script records its argument count and then its first argument. It writes to a .tmp file
  // and renames it at the end, so the polling test cannot read a half-written record.
  std::ofstream(reporter) << "#!/bin/sh\nprintf '%s\\n' \"$#\" > '" << record << ".tmp'\nprintf '%s' \"$1\" >> '"
                          << record << ".tmp'\nmv '" << record << ".tmp' '" << record << "'\n";
  chmod(reporter.c_str(), 0755);
  // A text a peer could have named: quotes, a semicolon and a command substitution.
  EXPECT_EXIT(ZFFatalError(u"bad 'name'; $(touch pwned) \"x\""), testing::ExitedWithCode(1), "");
  std::string arguments;
  // The reporter may still be running after the child has exited, so the test polls up to 500
  // times with 10 ms between tries, about 5 seconds.
  for (int i = 0; i < 500 && (arguments = ReadFile(record)).empty(); ++i)
    usleep(10000);
  ASSERT_FALSE(arguments.empty());
  // The leading 1 is the argument count: spaces, quotes and the semicolon did not split the text,
  // and the command substitution arrives as written.
  EXPECT_EQ(arguments.rfind("1\nbad 'name'; $(touch pwned) \"x\"\nCallstack:\n", 0), 0u) << arguments;
  // Had a shell expanded the text with bin as its working folder, this file would exist.
  EXPECT_FALSE(std::filesystem::exists(mTree / "bin/pwned"));
}

TEST_F(CrashHandlerTest, HookedFatalErrorReportsNothing)
{
  // Static, so that the lambda can use it without a capture and still convert to a plain function
  // pointer.
  static int sCalls = 0;
  ZFSetFatalErrorHook([](const ZChar*) { ++sCalls; });
  EXPECT_EQ(ZFFatalError(u"quiet"), 0);
  ZFSetFatalErrorHook(nullptr);
  EXPECT_EQ(sCalls, 1);
  EXPECT_FALSE(std::filesystem::exists(mReport));
  EXPECT_FALSE(std::filesystem::exists(Bin("minidump.dmp")));
}
}  // namespace

namespace
{
// An unmapped address near null: the sanitizers let the store through to the fault.
volatile std::uintptr_t sNowhere = 16;

// A real memory fault takes the same way out as a fatal error: exit status 1 instead of death by
// the signal, with report, dump and reporter.
TEST_F(CrashHandlerTest, FaultAfterTheGuardIsReportedWithStatusOne)
{
  const std::string record = mTree / "arguments";
  const std::string reporter = Bin("ZarnithErrorReporter");
  std::ofstream(reporter) << "#!/bin/sh\nprintf '%s\\n' \"$#\" > '" << record << ".tmp'\nprintf '%s' \"$1\" >> '"
                          << record << ".tmp'\nmv '" << record << ".tmp' '" << record << "'\n";
  chmod(reporter.c_str(), 0755);
  for (int crash = 0; crash < 2; ++crash)
  {
    SCOPED_TRACE(crash);
    // Without this the second round would find the first round's record and not wait for its own.
    std::remove(record.c_str());
    std::ofstream(Bin("minidump.dmp"), std::ios::trunc) << "old";
    // The store goes to address 16, which the dump must name as fault-address 0x10, with signal 11
    // for the segmentation fault.
    EXPECT_EXIT(
        {
          ZFInstallCrashGuard();
          *reinterpret_cast<volatile int*>(sNowhere) = 1;
        },
        testing::ExitedWithCode(1), "\nCallstack:\n");
    // A fault has no message, so the place of the fatal text is empty and the blank lines run
    // straight into the call stack.
    EXPECT_EQ(ReadFile(mReport).rfind("Zarnith crash report\n\n\nCallstack:\n", 0), 0u) << ReadFile(mReport);
    const std::string dump = ReadFile(Bin("minidump.dmp"));
    EXPECT_EQ(dump.rfind("ZARNITH-DUMP 1\nsignal 11\nfault-address 0x10\n", 0), 0u) << dump.substr(0, 200);
#if defined(__x86_64__)
    // The register and stack sections are expected on x86-64 alone; the memory map is checked on
    // every platform.
    EXPECT_NE(dump.find("\nregisters\nrip 0x"), std::string::npos);
    EXPECT_NE(dump.find("\nstack\n"), std::string::npos);
    EXPECT_NE(dump.find("\nstack-bytes "), std::string::npos);
#endif
    EXPECT_NE(dump.find("\nmaps\n"), std::string::npos);
    std::string arguments;
    for (int i = 0; i < 500 && (arguments = ReadFile(record)).empty(); ++i)
      usleep(10000);
    // Again one argument; it starts with the newline before "Callstack:" because the text ahead of
    // it is empty.
    EXPECT_EQ(arguments.rfind("1\n\nCallstack:\n", 0), 0u) << arguments;
  }
}
}  // namespace
