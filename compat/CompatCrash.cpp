#include "compat/CompatCrash.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace
{
constexpr int kMaxFrames = 128;

// "module(mangled+offset) [address]" with the name demangled when it can be.
std::string Demangled(const char* inLine)
{
  const std::string line(inLine);
  const size_t open = line.find('(');
  const size_t plus = line.find('+', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1)
    return line;
  const std::string mangled = line.substr(open + 1, plus - open - 1);
  int status = 0;
  char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
  if (status != 0 || !name)
    return line;
  std::string result = line.substr(0, open + 1) + name + line.substr(plus);
  std::free(name);
  return result;
}

bool WriteAll(int inFile, const char* inData, std::size_t inSize)
{
  while (inSize > 0)
  {
    const ssize_t written = write(inFile, inData, inSize);
    if (written <= 0)
      return false;
    inData += written;
    inSize -= static_cast<std::size_t>(written);
  }
  return true;
}

bool WriteText(int inFile, const char* inText)
{
  return WriteAll(inFile, inText, std::strlen(inText));
}
}  // namespace

std::string ZCompatDescribeStack(int inSkip)
{
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  char** symbols = backtrace_symbols(frames, count);
  std::string text;
  // This function's own frame is left out as well.
  for (int i = inSkip + 1; i < count; ++i)
  {
    if (symbols)
      text += Demangled(symbols[i]);
    else
    {
      char address[32];
      std::snprintf(address, sizeof(address), "%p", frames[i]);
      text += address;
    }
    text += '\n';
  }
  std::free(symbols);
  return text;
}

bool ZCompatWriteCrashDump(const char* inPath, int inSignal, const void* inFaultAddress)
{
  const int file = open(inPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0)
    return false;
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  char line[128];
  std::snprintf(line, sizeof(line), "ZARNITH-DUMP 1\nsignal %d\nfault-address %p\nthread %ld\nframes %d\n", inSignal,
                inFaultAddress, static_cast<long>(syscall(SYS_gettid)), count);
  bool ok = WriteText(file, line);
  for (int i = 0; i < count && ok; ++i)
  {
    std::snprintf(line, sizeof(line), "%p\n", frames[i]);
    ok = WriteText(file, line);
  }
  ok = ok && WriteText(file, "maps\n");
  const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps >= 0)
  {
    char buffer[4096];
    ssize_t got;
    while (ok && (got = read(maps, buffer, sizeof(buffer))) > 0)
      ok = WriteAll(file, buffer, static_cast<std::size_t>(got));
    close(maps);
  }
  close(file);
  return ok;
}

bool ZCompatStartReporter(const char* inProgram, const char* inArgument, const char* inFolder)
{
  if (access(inProgram, X_OK) != 0)
    return false;
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0)
    return false;
  posix_spawn_file_actions_addchdir_np(&actions, inFolder);
  // The failure text is one argument; no shell ever reads it.
  char* const arguments[] = {const_cast<char*>(inProgram), const_cast<char*>(inArgument), nullptr};
  pid_t child = 0;
  const int result = posix_spawn(&child, inProgram, &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  return result == 0;
}
