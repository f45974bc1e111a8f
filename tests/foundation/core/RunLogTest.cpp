/*
 * Runs the log system on a temporary tree and reads back the bytes it leaves. InitLogs picks the
 * first run log that no other instance has locked, adds a console writer where one is wanted and
 * puts them behind gTextWriter; ZFPrintf and WriteLine then send lines to each writer, and
 * ZFDestroyLogs closes them. The file, console and debug writers are also built directly to check
 * their encodings and failures. Writer, command line and log switch are globals, so the fixture
 * puts them back after each test.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "compat/CompatConsole.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/LogWriters.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/ZUString.h"
#include "tests/common/FileManagerFixture.h"
#include "tests/common/FullDiskLayer.h"
#include "tests/common/TempFolder.h"
#include "windows/files/WindowsFileManager.h"

namespace
{
// A file manager and a thread manager on a temporary tree (<root>/bin is the program's
// folder, so the logs go to <root>/Log); the test's own log is put back afterwards.
class RunLogTest : public ZTFileManagerTest
{
protected:
  void SetUp() override
  {
    mSavedWriter = gTextWriter;
    gTextWriter = nullptr;
    // Creates a thread manager only if there is none yet, and TearDown destroys it only in that
    // case, so one that was already running survives the test.
    mOwnThreadManager = gThreadManager == nullptr;
    if (mOwnThreadManager)
    {
      ZFCreateThreadManager();
      gThreadManager->CreateManagerLock();
    }
    std::filesystem::create_directories(mTree / "VelmoraGame");
    ZTFileManagerTest::SetUp();
    // Keeps a console pipe of the surrounding session out of the tests, and clears the value that
    // the pipe test leaves set.
    unsetenv("XDG_RUNTIME_DIR");
  }
  void TearDown() override
  {
    // Comes before the saved writer returns, so that the logs destroyed are those of this test.
    // Tests that have already closed their logs make this a second call.
    ZFDestroyLogs();
    gTextWriter = mSavedWriter;
    ZTFileManagerTest::TearDown();
    if (mOwnThreadManager)
      ZFDestroyThreadManager();
    // Closing the descriptors also releases the locks taken by Hold().
    for (int fd : mHeld)
      close(fd);
    gCommandLine = ZUString();
    gLogEnabled = 1;
  }
  // Holds a run log the way another running instance does, with a line of its own in it.
  void Hold(int inNumber)
  {
    std::filesystem::create_directories(mTree / "Log");
    // Opened without truncation, and kept open in mHeld because the lock lasts only as long as the
    // descriptor.
    int fd =
        open((mTree / ("Log/RunLog" + std::to_string(inNumber) + ".txt")).c_str(), O_WRONLY | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    // A flock lock belongs to the opened file and not to the process, so a second open of the same
    // path in this process is refused the lock just as another program would be.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    // The size less one leaves out the terminating zero of the literal.
    ASSERT_EQ(write(fd, kOtherInstanceLine, sizeof(kOtherInstanceLine) - 1),
              ssize_t(sizeof(kOtherInstanceLine) - 1));
    mHeld.push_back(fd);
  }
  static constexpr char kOtherInstanceLine[] = "other instance\r\n";
  std::string Log(int inNumber) const { return mTree.Read("Log/RunLog" + std::to_string(inNumber) + ".txt"); }

  ZUMultiTextWriter* mSavedWriter = nullptr;
  bool mOwnThreadManager = false;
  std::vector<int> mHeld;
};

TEST_F(RunLogTest, FirstFreeRunLogTakesTheLines)
{
  struct Case
  {
    std::vector<int> held;
    int expected;
  } cases[] = {{{}, 0}, {{0}, 1}, {{0, 1, 2}, 3}, {{1}, 0}};
  // With 0, 1 and 2 held the log goes to number 3, while a lock on 1 alone changes nothing because
  // 0 is tried first.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.expected);
    for (int n : c.held)
      Hold(n);
    InitLogs();
    ZFPrintf(gTextWriter, u"Line %d", 7);
    ZFDestroyLogs();
    EXPECT_EQ(Log(c.expected), "Logs initted!\r\nLine 7\r\n");
    for (int n : c.held)
      EXPECT_EQ(Log(n), kOtherInstanceLine) << n;  // never truncated or written by this instance
    for (int fd : mHeld)
      close(fd);
    // Emptied so that TearDown does not close the same descriptor numbers again, by which time
    // they could belong to other files.
    mHeld.clear();
    std::filesystem::remove_all(mTree / "Log");
  }
}

// "Logs initted!\r\n" is 15 bytes and "abcd\r\n" 6: a line that would pass the cap is the
// stop line instead, and nothing is written after it. Below 1 means the default.
TEST_F(RunLogTest, AtItsSizeCapTheRunLogSaysItStopsAndTakesNoMoreLines)
{
  EXPECT_EQ(ZUFileTextWriter::kDefaultMaxBytes, 64 * 1024 * 1024);
  // The stop line names the cap but is not counted against it: it is written even when the cap is
  // already used up.
  const auto stopLine = [&](int inCap) {
    char text[128];
    std::snprintf(text, sizeof(text), "The run log reached its size limit of %d bytes: later lines are dropped.\r\n",
                  inCap);
    return std::string(text);
  };
  struct Case
  {
    // A line may fill the cap exactly: 15 + 6 + 6 = 27 lets two lines in, while 26 has room for
    // one. 21 still takes one and 20 takes none.
    int cap;
    std::string expected;
  } cases[] = {
      {27, "Logs initted!\r\nabcd\r\nabcd\r\n" + stopLine(27)},
      {26, "Logs initted!\r\nabcd\r\n" + stopLine(26)},
      {21, "Logs initted!\r\nabcd\r\n" + stopLine(21)},
      {20, "Logs initted!\r\n" + stopLine(20)},
      {1, "Logs initted!\r\n" + stopLine(1)},
      {0, "Logs initted!\r\nabcd\r\nabcd\r\nabcd\r\nlast\r\n"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.cap);
    InitLogs();
    // Set after InitLogs has written its first line, so that line stays even with a cap of 1.
    ZFSetRunLogMaxBytes(c.cap);
    for (int i = 0; i < 3; ++i)
      gTextWriter->WriteLine(u"abcd");
    gTextWriter->WriteLine(u"last");
    ZFDestroyLogs();
    EXPECT_EQ(Log(0), c.expected);
    std::filesystem::remove_all(mTree / "Log");
  }
}

TEST_F(RunLogTest, RunLogBytesAreEightBitWithCarriageReturns)
{
  InitLogs();
  // Each character is cut to its low byte, so U+65E5 becomes E5 and the text cannot be recovered
  // from the file.
  gTextWriter->WriteLine(u"\u00fc\u00df\u65e5");
  gTextWriter->WriteLine("");  // an empty narrow text writes nothing
  // An empty wide text does write its line end, which is the second \r\n in the expected bytes.
  gTextWriter->WriteLine(u"");
  ZFDestroyLogs();
  EXPECT_EQ(Log(0), std::string("Logs initted!\r\n\xFC\xDF\xE5\r\n\r\n"));
}

TEST_F(RunLogTest, LongLinesAreWrittenWhole)
{
  InitLogs();
  std::u16string line(5000, u'x');
  // A different last character shows that the end of the line arrived, not just the right number
  // of bytes.
  line[4999] = u'y';
  gTextWriter->WriteLine(line.c_str());
  ZFDestroyLogs();
  EXPECT_EQ(Log(0), "Logs initted!\r\n" + std::string(4999, 'x') + "y\r\n");
}

TEST_F(RunLogTest, UnicodeFileWriterWritesMarkAndWideLineEnds)
{
  std::u16string path = ZTEnginePath(mTree / "u.txt");
  {
    // The inner scope destroys the writer, closing the file before it is read.
    ZUFileTextWriter writer(path.c_str(), 1);
    ASSERT_EQ(writer.IsOpen(), 1);
    writer.WriteLine(u"A\u65e5");
  }
  // Two bytes of mark, then two for each of A, U+65E5, CR and LF make 10. The length is given
  // because the text contains zero bytes, and the literal is split so that A is not read as part
  // of the hex escape before it.
  EXPECT_EQ(mTree.Read("u.txt"), std::string("\xFF\xFE"
                                             "A\x00\xE5\x65\x0D\x00\x0A\x00",
                                             10));
}

// A full disk stops the log, not the program: the lines that fit stay, the first that does not
// ends the log with one line on standard error, and later lines are dropped.
TEST_F(RunLogTest, AFullDiskStopsTheLogWithOneNoticeOnStandardError)
{
  std::u16string path = ZTEnginePath(mTree / "full.txt");
  ZUFileTextWriter writer(path.c_str(), 0);
  ASSERT_EQ(writer.IsOpen(), 1);
  std::string notice;
  {
    // Room for 8 bytes: "fits" with its line end takes 6, and the next line does not go into the
    // remaining 2.
    ZTFullDisk disk(8);
    testing::internal::CaptureStderr();
    writer.WriteLine(u"fits");
    writer.WriteLine(u"does not fit");
    writer.WriteLine(u"dropped");
    notice = testing::internal::GetCapturedStderr();
  }
  // The stop is final: this line is dropped too, although writing would work again.
  writer.WriteLine(u"after the disk has room");
  EXPECT_EQ(mTree.Read("full.txt"), "fits\r\n");
  EXPECT_EQ(notice, "The run log could not be written (error 28, is the disk full?): later lines are dropped.\n");
}

TEST_F(RunLogTest, LinesAreOnDiskAfterEachWrite)
{
  InitLogs();
  ZFPrintf(gTextWriter, u"first");
  // Read while the log is still open, so a line may not wait in a buffer until the writer closes.
  // That way a crash does not lose the last lines.
  EXPECT_EQ(Log(0), "Logs initted!\r\nfirst\r\n");
}

TEST_F(RunLogTest, AllRunLogsBusyRunsWithoutAFileWriterAndSaysSo)
{
  // Locks all ten names, RunLog0 to RunLog9, so the search runs out.
  for (int n = 0; n < 10; ++n)
    Hold(n);
  gCommandLine = ZUString(u"compile");  // the program's own console shows the log
  testing::internal::CaptureStdout();
  InitLogs();
  ZFPrintf(gTextWriter, u"still logging");
  std::string console = testing::internal::GetCapturedStdout();
  // The console writer alone. The test must stop if this fails, as the output checks below depend
  // on it.
  ASSERT_EQ(gTextWriter->mWriters.GetLength(), 1);
  EXPECT_NE(console.find("RunLog9.txt\n"), std::string::npos);
  EXPECT_NE(console.find("No run log could be opened"), std::string::npos);
  EXPECT_NE(console.find("Logs initted!\nstill logging\n"), std::string::npos);
  for (int n = 0; n < 10; ++n)
    EXPECT_EQ(Log(n), kOtherInstanceLine);
}

// The log folder cannot be made (a file holds its name): the program runs on without a run
// log and says so on the console, and the file in the way is left alone.
TEST_F(RunLogTest, LogFolderThatCannotBeMadeRunsWithoutARunLog)
{
  // A plain file under the folder's name makes creating the folder fail.
  mTree.Write("Log", "not a folder");
  gCommandLine = ZUString(u"compile");
  testing::internal::CaptureStdout();
  InitLogs();
  ZFPrintf(gTextWriter, u"still logging");
  const std::string console = testing::internal::GetCapturedStdout();
  ASSERT_EQ(gTextWriter->mWriters.GetLength(), 1);  // the console alone
  EXPECT_NE(console.find("No run log could be opened"), std::string::npos);
  EXPECT_NE(console.find("Logs initted!\nstill logging\n"), std::string::npos);
  EXPECT_EQ(mTree.Read("Log"), "not a folder");
}

TEST_F(RunLogTest, ConsoleWantedForTestRunsAndCompileWithoutWorryfree)
{
  struct Case
  {
    const ZChar* commandLine;
    int wanted;
  } cases[] = {
      {u"", 0},         {u"compile", 1}, {u"compile worryfree", 0}, {u"host Sector1", 0}, {u"test", 1},
      {u"test mem", 1}, {u"  test", 1},  {u"TEST mem", 0},          {u"tests mem", 0},    {u"mem test", 0}};
  // Only the first word decides for "test": leading spaces are skipped, but capitals, a longer
  // word such as "tests" or a later position do not count. "compile" wants a console unless
  // "worryfree" is there too.
  for (const Case& c : cases)
  {
    gCommandLine = ZUString(c.commandLine);
    EXPECT_EQ(ZFWantsConsoleLog(), c.wanted) << ZUString(c.commandLine).GetStringLength();
  }
}

TEST_F(RunLogTest, ConsoleLinesBeforeTheRunLogListEveryPathTried)
{
  Hold(0);
  gCommandLine = ZUString(u"compile");
  testing::internal::CaptureStdout();
  InitLogs();
  std::string console = testing::internal::GetCapturedStdout();
  EXPECT_NE(console.find("VelmoraGame\\..\\Log\\RunLog0.txt\n"), std::string::npos) << console;
  // The paths come before "Logs initted!" because they are printed during the search, when no run
  // log is open to take them.
  EXPECT_NE(console.find("VelmoraGame\\..\\Log\\RunLog1.txt\nLogs initted!\n"), std::string::npos) << console;
}

TEST_F(RunLogTest, PipeConsoleGetsWideLines)
{
  TempFolder runtime;
  setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  std::string path = CFConsolePipePath(getpid());
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  // The socket must be bound and listening before the writer is built, because the writer looks
  // for the pipe in its constructor and otherwise falls back to its own console.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  ASSERT_EQ(listen(listener, 1), 0);

  EXPECT_EQ(ZFWantsConsoleLog(), 1);
  {
    // The writer connects, writes and closes before anyone accepts; the connection waits in the
    // listen queue and its bytes stay readable.
    ZUConsoleTextWriter writer;
    EXPECT_EQ(writer.mIsPipe, 1);
    writer.WriteLine(u"\u00fcA");
  }
  int reader = accept(listener, nullptr, nullptr);
  ASSERT_GE(reader, 0);
  char bytes[16];
  ssize_t got = read(reader, bytes, sizeof(bytes));
  // Two bytes for each character, low byte first, ending in a bare line feed: no byte order mark
  // and no carriage return, unlike the wide file.
  EXPECT_EQ(std::string(bytes, size_t(std::max<ssize_t>(got, 0))), std::string("\xFC\x00"
                                                                               "A\x00\x0A\x00",
                                                                               6));
  close(reader);
  close(listener);
}

TEST_F(RunLogTest, OwnConsoleGetsEightBitLines)
{
  ZUConsoleTextWriter writer;
  // No pipe is listening, so the writer uses standard output, with one byte for each character and
  // a plain line feed.
  EXPECT_EQ(writer.mIsPipe, 0);
  testing::internal::CaptureStdout();
  writer.WriteLine(u"\u00fc\u00e9!");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\xFC\xE9!\n");

  // A line longer than any fixed conversion buffer still reaches the console whole.
  std::u16string longLine(5000, u'x');
  // The last character lies outside ASCII, so the end of a long line has to be both present and
  // converted.
  longLine[4999] = u'\u00fc';
  testing::internal::CaptureStdout();
  writer.WriteLine(longLine.c_str());
  // Built apart: GCC 12 warns falsely on the optimised concatenation of a temporary.
  std::string expectedLine(4999, 'x');
  expectedLine += "\xFC\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expectedLine);
}

TEST_F(RunLogTest, DebugWriterStampsTheFrameClock)
{
  setenv("ZARNITH_DEBUG_OUTPUT", "1", 1);
  // The stamp is rounded to three decimals: 12.3456 appears as 12.346.
  gTotalTime = 12.3456f;
  ZUDebugTextWriter writer;
  testing::internal::CaptureStderr();
  writer.WriteLine(u"hello");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[12.346] hello\r\n");
  // The clock is a global that the fixture does not restore, so the test resets it itself.
  gTotalTime = 0;
  unsetenv("ZARNITH_DEBUG_OUTPUT");
}

TEST_F(RunLogTest, SwitchedOffLogReachesOnlyTheDebuggerOutput)
{
  InitLogs();
  gLogEnabled = 0;
  ZFPrintf(gTextWriter, u"hidden");
  // The line printed while the log was off is dropped, not held back: after switching on, the file
  // gets only the new one.
  gLogEnabled = 1;
  ZFPrintf(gTextWriter, u"shown");
  EXPECT_EQ(Log(0), "Logs initted!\r\nshown\r\n");
}

TEST_F(RunLogTest, WriterWithoutAFileStops)
{
  // The parent folders do not exist, so the file cannot be opened and the stream assertion must
  // end the program.
  std::u16string path = ZTEnginePath(mTree / "missing/folder/x.txt");
  EXPECT_DEATH(
      {
        ZUFileTextWriter writer(path.c_str(), 0);
        writer.WriteLine(u"x");
      },
      "mFileStream && mFileStream->IsOutput\\(\\)");
}
}  // namespace
