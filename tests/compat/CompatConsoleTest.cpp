/*
 * Tests the console pipe client against a Unix stream socket that the test itself listens on. The
 * fixture points XDG_RUNTIME_DIR at a temporary folder, so the client looks for its socket there.
 * One test connects, sends bytes and then drops the reading end; the other walks a table of folder
 * and socket states in which opening must give -1, rerunning the fixture's set-up and tear-down by
 * hand between cases.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "compat/CompatConsole.h"
#include "tests/common/TempFolder.h"

namespace
{
// Points XDG_RUNTIME_DIR at a private temporary folder for one test.
class CompatConsoleTest : public ::testing::Test
{
public:
  void SetUp() override
  {
    // The value is copied into mOld because the pointer from getenv may not survive the setenv
    // below.
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    mHadOld = old != nullptr;
    if (old)
      mOld = old;
    setenv("XDG_RUNTIME_DIR", mRuntime.Path().c_str(), 1);
  }
  void TearDown() override
  {
    if (mListener >= 0)
      close(mListener);
    if (mHadOld)
      setenv("XDG_RUNTIME_DIR", mOld.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }
  // The outside console's side: a listening socket at the given path.
  void Listen(const std::string& inPath, mode_t inMode)
  {
    mListener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(mListener, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The address was zeroed and one byte is held back, so the path stays null-terminated.
    std::strncpy(address.sun_path, inPath.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // bind creates the socket file with a mode shaped by the umask, so the wanted mode is set
    // explicitly afterwards.
    ASSERT_EQ(chmod(inPath.c_str(), inMode), 0);
    ASSERT_EQ(listen(mListener, 1), 0);
  }
  std::string OurPath() const { return mRuntime / ("zarnith-" + std::to_string(getpid()) + "-cout"); }

  TempFolder mRuntime;
  int mListener = -1;
  bool mHadOld = false;
  std::string mOld;
};

TEST_F(CompatConsoleTest, ConnectsToOurPrivateSocketAndWrites)
{
  EXPECT_EQ(CFConsolePipePath(getpid()), OurPath());
  Listen(OurPath(), 0600);
  int pipe = CFOpenConsolePipe(CFGetProcessId());
  ASSERT_GE(pipe, 0);
  int reader = accept(mListener, nullptr, nullptr);
  ASSERT_GE(reader, 0);
  // The explicit length of 4 matters: the data holds null bytes, and a string-based write would
  // stop after "a".
  EXPECT_TRUE(CFWriteConsolePipe(pipe, "a\0\n\0", 4));
  char got[4] = {};
  EXPECT_EQ(read(reader, got, 4), 4);
  EXPECT_EQ(std::string(got, 4), std::string("a\0\n\0", 4));

  // A console that went away makes the write fail instead of killing the program.
  close(reader);
  bool ok = true;
  for (int i = 0; i < 100 && ok; ++i)
    ok = CFWriteConsolePipe(pipe, "xxxxxxxx", 8);
  EXPECT_FALSE(ok);
  CFCloseConsolePipe(pipe);
}

TEST_F(CompatConsoleTest, RefusesEntriesOthersCouldHaveMade)
{
  struct Case
  {
    const char* what;
    std::function<void(CompatConsoleTest&)> setUp;
  } cases[] = {
      {"no console", [](CompatConsoleTest&) {}},
      {"socket open to others", [](CompatConsoleTest& t) { t.Listen(t.OurPath(), 0666); }},
      {"regular file",
       [](CompatConsoleTest& t) { t.mRuntime.Write(std::filesystem::path(t.OurPath()).filename(), ""); }},
      {"link to a socket",
       [](CompatConsoleTest& t)
       {
         t.Listen(t.mRuntime / "elsewhere", 0600);
         // The target is itself a 0600 socket, so the link is the only thing left to refuse.
         std::filesystem::create_symlink(t.mRuntime / "elsewhere", t.OurPath());
       }},
      {"shared runtime folder",
       [](CompatConsoleTest& t)
       {
         t.Listen(t.OurPath(), 0600);
         chmod(t.mRuntime.Path().c_str(), 0777);
       }},
      {"no runtime folder",
       [](CompatConsoleTest& t)
       {
         t.Listen(t.OurPath(), 0600);
         unsetenv("XDG_RUNTIME_DIR");
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Tear-down restores the real variable before SetUp saves it again. Resetting mListener keeps
    // a closed descriptor from being closed a second time.
    TearDown();
    mListener = -1;
    std::filesystem::remove_all(mRuntime.Path());
    std::filesystem::create_directory(mRuntime.Path());
    // Without this the umask would decide the folder's mode, and a case could be refused for the
    // wrong reason.
    chmod(mRuntime.Path().c_str(), 0700);
    SetUp();
    c.setUp(*this);
    EXPECT_EQ(CFOpenConsolePipe(getpid()), -1);
  }
}

}  // namespace
