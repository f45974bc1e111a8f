/*
 * Thin wrappers over POSIX and the C library, plus a little process-wide state that tests and
 * signals write and the queries read. The debugger probe, the executable folder lookup and the
 * stderr write put errno back, so a later ZCompatGetLastError still shows the caller's own
 * failure. Stderr output and whole-file writes share WriteAll. A stop signal travels from the
 * handler through one flag to whoever polls ZCompatTakeStopSignal.
 */
#include "compat/CompatSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

int ZCompatGetLastError()
{
  return errno;
}

bool ZCompatIsDebuggerAttached()
{
  // A debugger shows up as a non-zero TracerPid.
  const int savedError = errno;
  const int file = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (file < 0)
  {
    errno = savedError;
    return false;
  }
  char buffer[4096];
  // One byte is held back for the terminator that strstr needs.
  const ssize_t count = read(file, buffer, sizeof(buffer) - 1);
  close(file);
  errno = savedError;
  if (count <= 0)
    return false;
  buffer[count] = 0;
  const char* line = std::strstr(buffer, "TracerPid:");
  if (!line)
    return false;
  line += std::strlen("TracerPid:");
  while (*line == ' ' || *line == '\t')
    ++line;
  // The kernel prints the id without leading zeros, so its first digit decides: "TracerPid: 0"
  // gives false, "TracerPid: 4312" gives true.
  return *line >= '1' && *line <= '9';
}

void ZCompatBreakIntoDebugger()
{
  std::raise(SIGTRAP);
}

void ZCompatAbort()
{
  std::abort();
}

void ZCompatExit(int inStatus)
{
  std::exit(inStatus);
}

void ZCompatExitAtOnce(int inStatus)
{
  std::_Exit(inStatus);
}

// Returns false when the stream refused the bytes.
static bool WriteAll(int inFile, const char* inBytes, std::size_t inCount)
{
  // write may take only part of the bytes: if it takes 4 of 10, the next round starts 4 further on
  // with 6 left.
  while (inCount > 0)
  {
    const ssize_t written = write(inFile, inBytes, inCount);
    if (written < 0)
    {
      // A signal interrupted the call before anything was written, so the same bytes are tried
      // again.
      if (errno == EINTR)
        continue;
      return false;
    }
    inBytes += written;
    inCount -= static_cast<std::size_t>(written);
  }
  return true;
}

void ZCompatWriteStdErr(const char* inBytes, std::size_t inCount)
{
  const int savedError = errno;
  WriteAll(STDERR_FILENO, inBytes, inCount);
  errno = savedError;
}

const char* ZCompatGetEnv(const char* inName)
{
  return std::getenv(inName);
}

bool ZCompatGetExecutableFolder(char* outFolder, std::size_t inSize)
{
  if (inSize == 0)
    return false;
  const int savedError = errno;
  const ssize_t count = readlink("/proc/self/exe", outFolder, inSize - 1);
  errno = savedError;
  // readlink neither terminates the text nor reports a cut, so a result that fills the whole limit
  // is treated as cut. With inSize 16 the limit is 15, and the longest path accepted is 14 bytes.
  if (count <= 0 || static_cast<std::size_t>(count) >= inSize - 1)
    return false;
  outFolder[count] = 0;
  // Cutting at the last slash leaves the folder: "/opt/game/bin/app" becomes "/opt/game/bin".
  char* slash = std::strrchr(outFolder, '/');
  if (!slash)
    return false;
  *slash = 0;
  return true;
}

bool ZCompatCreateFolder(const char* inPath)
{
  return mkdir(inPath, 0777) == 0 || errno == EEXIST;
}

bool ZCompatWriteWholeFile(const char* inPath, const void* inData, std::size_t inSize)
{
  const int file = open(inPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0)
    return false;
  const bool wrote = WriteAll(file, static_cast<const char*>(inData), inSize);
  // Closed on its own line so that the descriptor is released even after a failed write. The
  // result counts too, because close can report a write error that came late.
  const bool closed = close(file) == 0;
  return wrote && closed;
}

namespace
{
// -1 means no override. An override of 0 is kept as such but reads the same as "unknown".
std::atomic<long long> sVideoMemoryOverride{-1};
// Written by the signal handler: the only thing it does.
volatile std::sig_atomic_t sStopSignalReceived = 0;

// The handler may interrupt the program at any point, even inside the allocator or while a lock is
// held, so it must do no more than this one store.
extern "C" void RecordStopSignal(int)
{
  sStopSignalReceived = 1;
}
}  // namespace

unsigned long long ZCompatQueryVideoMemory()
{
  const long long value = sVideoMemoryOverride.load();
  return value < 0 ? 0ull : static_cast<unsigned long long>(value);
}

void ZCompatSetVideoMemoryOverride(long long inBytes)
{
  sVideoMemoryOverride.store(inBytes < 0 ? -1 : inBytes);
}

bool ZCompatIsShiftHeldAtStart()
{
  const char* value = std::getenv("ZARNITH_SHIFT_HELD");
  // Only the exact text "1" counts; "10" or "yes" do not.
  return value && value[0] == '1' && value[1] == 0;
}

void ZCompatInstallStopSignalHandlers()
{
  struct sigaction action;
  // Zeroed flags leave out SA_RESTART, so a blocking call may come back with EINTR when a stop
  // signal arrives; WriteAll retries in that case. The handlers also stay in place after the first
  // signal.
  std::memset(&action, 0, sizeof(action));
  action.sa_handler = RecordStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // The terminal going away ends the run as an orderly quit too, so settings are saved.
  sigaction(SIGHUP, &action, nullptr);
  // Ctrl-\ as well. A program started in the background by a script inherits SIGQUIT (and SIGINT)
  // ignored, and only a handler of its own makes it answer them again.
  sigaction(SIGQUIT, &action, nullptr);
}

bool ZCompatTakeStopSignal()
{
  if (!sStopSignalReceived)
    return false;
  // One flag serves all four signals, so several that arrive between two polls give a single true.
  sStopSignalReceived = 0;
  return true;
}

namespace
{
std::mutex sDisplayModeLock;
std::vector<std::pair<int, int>> sDisplayModes;
}  // namespace

int ZCompatGetDisplayMode(int inIndex, int* outWidth, int* outHeight)
{
  std::lock_guard<std::mutex> guard(sDisplayModeLock);
  // An index out of range returns before either output is written.
  if (inIndex < 0 || static_cast<size_t>(inIndex) >= sDisplayModes.size())
    return 0;
  *outWidth = sDisplayModes[static_cast<size_t>(inIndex)].first;
  *outHeight = sDisplayModes[static_cast<size_t>(inIndex)].second;
  return 1;
}

void ZCompatSetDisplayModesForTesting(const int* inWidthHeightPairs, int inCount)
{
  // The old list is replaced under the lock, so a reader sees either the old list or the new one.
  // The input is flat: {640, 480, 800, 600} with a count of 2 gives 640x480 and 800x600.
  std::lock_guard<std::mutex> guard(sDisplayModeLock);
  sDisplayModes.clear();
  for (int i = 0; i < inCount; ++i)
    sDisplayModes.emplace_back(inWidthHeightPairs[2 * i], inWidthHeightPairs[2 * i + 1]);
}
