/*
 * Describes call stacks and records crashes, by two separate routes. Ordinary code can ask for a
 * stack with source lines, write a dump and spawn the reporter; these calls may allocate. The
 * fault route is prepared by installing the guard, which copies the paths into static buffers and
 * sets up the handler. On a fault, the handler prints the stack, writes the report and the dump,
 * starts the reporter on the report's text and ends the process, working from those buffers
 * without allocating memory itself.
 */
#include "compat/CompatCrash.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <ucontext.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Handed to the reporter on both routes, so it runs with this process's environment.
extern char** environ;

namespace
{
// Bounds the frame arrays of both routes; a deeper stack loses its outermost frames.
constexpr int kMaxFrames = 128;

// "module(mangled+offset) [address]" with the name demangled when it can be.
std::string Demangled(const char* inLine)
{
  const std::string line(inLine);
  const size_t open = line.find('(');
  const size_t plus = line.find('+', open == std::string::npos ? 0 : open);
  // In "app(_Z3foov+0x1c) [0x40]" the bracket is at 3 and the plus at 11, so "_Z3foov" is cut out
  // and the result reads "app(foo()+0x1c) [0x40]". A line like "app(+0x1c)" has no name between
  // them and comes back unchanged.
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1)
    return line;
  const std::string mangled = line.substr(open + 1, plus - open - 1);
  int status = 0;
  char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
  if (status != 0 || !name)
    return line;
  std::string result = line.substr(0, open + 1) + name + line.substr(plus);
  // The demangler allocates the name with malloc, so it is released with free.
  std::free(name);
  return result;
}

// Uses nothing but write(), so the fault handler can share it with the ordinary dump writer.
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

namespace
{
// Function, file and line of code addresses from the program's debug information (libdw). Not
// for a signal handler: it allocates and reads files.
class SourceNamer
{
public:
  SourceNamer()
  {
    // Static, like the callbacks, because the session keeps pointers to them for as long as it
    // lives.
    static char* sDebugInfoPath = nullptr;
    static const Dwfl_Callbacks sCallbacks = {dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr,
                                              &sDebugInfoPath};
    mDwfl = dwfl_begin(&sCallbacks);
    // Modules can be looked up only after the report has been ended. If either step fails the
    // session is dropped, and Name then answers false so that the caller falls back to the symbol
    // text.
    if (mDwfl && (dwfl_linux_proc_report(mDwfl, getpid()) != 0 || dwfl_report_end(mDwfl, nullptr, nullptr) != 0))
    {
      dwfl_end(mDwfl);
      mDwfl = nullptr;
    }
  }
  ~SourceNamer()
  {
    if (mDwfl)
      dwfl_end(mDwfl);
  }
  // A copy would end the same session twice.
  SourceNamer(const SourceNamer&) = delete;
  SourceNamer& operator=(const SourceNamer&) = delete;

  // "function at file:line" (without the place when the line is unknown); false when the
  // address names no function.
  bool Name(void* inReturnAddress, std::string* outLine)
  {
    if (!mDwfl || !inReturnAddress)
      return false;
    // The call instruction lies before the return address.
    const Dwarf_Addr address = reinterpret_cast<Dwarf_Addr>(inReturnAddress) - 1;
    Dwfl_Module* module = dwfl_addrmodule(mDwfl, address);
    const char* name = module ? dwfl_module_addrname(module, address) : nullptr;
    if (!name)
      return false;
    int status = 0;
    // A plain C name does not demangle and is used as it stands.
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    *outLine = status == 0 && demangled ? demangled : name;
    std::free(demangled);
    Dwfl_Line* line = dwfl_module_getsrc(module, address);
    int lineNumber = 0;
    const char* file = line ? dwfl_lineinfo(line, nullptr, &lineNumber, nullptr, nullptr, nullptr) : nullptr;
    if (file)
      *outLine += " at " + std::string(file) + ":" + std::to_string(lineNumber);
    return true;
  }

private:
  Dwfl* mDwfl = nullptr;
};
}  // namespace

// Must not be inlined: the return address read below would then belong to the caller's caller, and
// the search would drop the wrong frames.
[[gnu::noinline]] std::string ZCompatDescribeStack(int inSkip)
{
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  // One allocation holds the array and its strings, so a single free releases both. It can be
  // null, in which case frames without debug information are printed as bare addresses.
  char** symbols = backtrace_symbols(frames, count);
  // The caller's frame is the one returning to it: the frames before it (this function, and
  // the sanitizer's wrapper of backtrace where there is one) are left out as well.
  void* const caller = __builtin_return_address(0);
  // Used when the caller is not found among the frames: it leaves out this function's own frame.
  int first = 1;
  for (int i = 0; i < count; ++i)
  {
    if (frames[i] == caller)
    {
      first = i;
      break;
    }
  }
  SourceNamer namer;
  std::string text;
  // The caller's own frame is the first one listed at a skip of 0; a skip of 1 starts with whoever
  // called it. A negative skip counts as 0, and one past the end gives an empty text.
  for (int i = first + (inSkip > 0 ? inSkip : 0); i < count; ++i)
  {
    std::string named;
    if (namer.Name(frames[i], &named))
      text += named;
    else if (symbols)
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

// For ordinary code, not for a signal handler, since it formats with snprintf. The layout is that
// of the fault dump without registers and stack. A failed write gives false and leaves a partial
// file behind.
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
  // The mappings let the raw addresses be matched to the modules loaded there. If they cannot be
  // opened, the dump still counts as written.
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
  // Only the child changes folder. That happens before the program is executed, so a relative
  // inProgram would be looked up in inFolder, while the access check above used the current
  // folder.
  posix_spawn_file_actions_addchdir_np(&actions, inFolder);
  // The failure text is one argument; no shell ever reads it.
  char* const arguments[] = {const_cast<char*>(inProgram), const_cast<char*>(inArgument), nullptr};
  pid_t child = 0;
  const int result = posix_spawn(&child, inProgram, &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  // True means only that the reporter started: it is not waited for.
  return result == 0;
}

namespace
{
constexpr std::size_t kPathSize = 4096;
// Made at install: a fault allocates nothing.
char sReportPath[kPathSize];
char sDumpPath[kPathSize];
char sReporterPath[kPathSize];
char sFolder[kPathSize];
// As large as the whole alternate stack the handler may be running on, so it cannot be a local
// there.
char sReporterArgument[64 * 1024];
void* sFaultFrames[kMaxFrames];
// Goes from 0 to 1 once and is never set back, because the handler does not return. It also keeps
// sFaultFrames to a single writer.
std::atomic<int> sFaulting{0};
constexpr int kGuardedSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

bool CopyPath(char* outPath, const char* inPath)
{
  const std::size_t length = std::strlen(inPath);
  // The longest path that fits has 4095 characters, which leaves room for the zero.
  if (length >= kPathSize)
    return false;
  std::memcpy(outPath, inPath, length + 1);
  return true;
}

// Hexadecimal without the formatter (not async-signal-safe).
void WriteHex(int inFile, std::uintptr_t inValue)
{
  // Room for "0x", two digits a byte and the newline, filled from the end backwards: 0x2f is
  // stored as newline, f, 2, x, 0. The loop runs at least once, so zero comes out as "0x0".
  char digits[2 + 2 * sizeof(inValue) + 1];
  int used = sizeof(digits);
  digits[--used] = '\n';
  do
  {
    digits[--used] = "0123456789abcdef"[inValue & 15];
    inValue >>= 4;
  } while (inValue);
  digits[--used] = 'x';
  digits[--used] = '0';
  WriteAll(inFile, digits + used, sizeof(digits) - used);
}

void WriteDecimalLine(int inFile, const char* inLabel, long inValue)
{
  char digits[24];
  int used = sizeof(digits);
  digits[--used] = '\n';
  const bool negative = inValue < 0;
  // Negated as unsigned, because the smallest long has no positive counterpart and negating it as
  // signed would overflow.
  unsigned long value = negative ? 0ul - static_cast<unsigned long>(inValue) : static_cast<unsigned long>(inValue);
  do
  {
    digits[--used] = char('0' + value % 10);
    value /= 10;
  } while (value);
  if (negative)
    digits[--used] = '-';
  WriteText(inFile, inLabel);
  WriteAll(inFile, digits + used, sizeof(digits) - used);
}

// The general registers by name (x86-64), then the faulting stack from the stack pointer up,
// at most 64 KiB: write() answers EFAULT for memory that is not there instead of faulting.
void WriteMachineState(int inFile, const void* inContext)
{
#if defined(__x86_64__)
  const ucontext_t* context = static_cast<const ucontext_t*>(inContext);
  if (!context)
    return;
  static const struct
  {
    const char* mName;
    int mIndex;
  } kRegisters[] = {{"rip ", REG_RIP}, {"rsp ", REG_RSP}, {"rbp ", REG_RBP}, {"rax ", REG_RAX}, {"rbx ", REG_RBX},
                    {"rcx ", REG_RCX}, {"rdx ", REG_RDX}, {"rsi ", REG_RSI}, {"rdi ", REG_RDI}, {"r8 ", REG_R8},
                    {"r9 ", REG_R9},   {"r10 ", REG_R10}, {"r11 ", REG_R11}, {"r12 ", REG_R12}, {"r13 ", REG_R13},
                    {"r14 ", REG_R14}, {"r15 ", REG_R15}, {"eflags ", REG_EFL}};
  WriteText(inFile, "registers\n");
  for (const auto& reg : kRegisters)
  {
    WriteText(inFile, reg.mName);
    WriteHex(inFile, static_cast<std::uintptr_t>(context->uc_mcontext.gregs[reg.mIndex]));
  }
  // Taken from the interrupted context, since the handler's own stack pointer may lie in the
  // alternate stack.
  const char* stack = reinterpret_cast<const char*>(context->uc_mcontext.gregs[REG_RSP]);
  WriteText(inFile, "stack\n");
  std::size_t written = 0;
  constexpr std::size_t kStackBytes = 64 * 1024;
  while (written < kStackBytes)
  {
    // The raw system call: a sanitizer's write() would check the stack's poisoned guard bytes.
    const long got = syscall(SYS_write, inFile, stack + written,
                             kStackBytes - written > 4096 ? std::size_t(4096) : kStackBytes - written);
    // An error, such as reaching the end of the mapped stack, ends the copy; what was written
    // before it stays in the dump.
    if (got <= 0)
      break;
    written += static_cast<std::size_t>(got);
  }
  WriteText(inFile, "\n");
  // Follows the raw bytes because their number is known only once the copy has stopped.
  WriteDecimalLine(inFile, "stack-bytes ", static_cast<long>(written));
#else
  (void)inFile;
  (void)inContext;
#endif
}

// Write results are ignored on purpose of getting as much out as possible: one failed section does
// not stop the ones after it.
void WriteSignalDump(int inSignal, const void* inFaultAddress, int inFrameCount, const void* inContext)
{
  const int file = open(sDumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0)
    return;
  WriteText(file, "ZARNITH-DUMP 1\n");
  WriteDecimalLine(file, "signal ", inSignal);
  WriteText(file, "fault-address ");
  WriteHex(file, reinterpret_cast<std::uintptr_t>(inFaultAddress));
  WriteDecimalLine(file, "thread ", static_cast<long>(syscall(SYS_gettid)));
  WriteDecimalLine(file, "frames ", inFrameCount);
  for (int i = 0; i < inFrameCount; ++i)
    WriteHex(file, reinterpret_cast<std::uintptr_t>(sFaultFrames[i]));
  WriteMachineState(file, inContext);
  WriteText(file, "maps\n");
  const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps >= 0)
  {
    char buffer[1024];
    ssize_t got;
    while ((got = read(maps, buffer, sizeof(buffer))) > 0)
      WriteAll(file, buffer, static_cast<std::size_t>(got));
    close(maps);
  }
  close(file);
}

void HandleFault(int inSignal, siginfo_t* inInfo, void* inContext)
{
  if (sFaulting.exchange(1) != 0)
  {
    // Another thread is reporting; it ends the process.
    for (;;)
      pause();
  }
  const int count = backtrace(sFaultFrames, kMaxFrames);
  static const char kHeader[] = "Zarnith crash report\n\n";
  static const char kCallstack[] = "\nCallstack:\n";
  WriteText(2, kCallstack);
  // Writes straight to the descriptor, whereas backtrace_symbols would allocate, which could
  // deadlock if the fault struck inside malloc.
  backtrace_symbols_fd(sFaultFrames, count, 2);
  const int report = open(sReportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (report >= 0)
  {
    WriteText(report, kHeader);
    WriteText(report, kCallstack);
    backtrace_symbols_fd(sFaultFrames, count, report);
    close(report);
  }
  WriteSignalDump(inSignal, inInfo ? inInfo->si_addr : nullptr, count, inContext);

  if (access(sReporterPath, X_OK) == 0)
  {
    // The reporter's argument is the report's text after its header.
    std::size_t used = 0;
    const int again = open(sReportPath, O_RDONLY | O_CLOEXEC);
    if (again >= 0)
    {
      ssize_t got;
      // One byte is held back for the zero stored below; a longer report is cut off there.
      while (used + 1 < sizeof(sReporterArgument) &&
             (got = read(again, sReporterArgument + used, sizeof(sReporterArgument) - 1 - used)) > 0)
        used += static_cast<std::size_t>(got);
      close(again);
    }
    sReporterArgument[used] = 0;
    const std::size_t header = sizeof(kHeader) - 1;
    // The header is 22 characters, so a report of 500 bytes passes on its last 478. When the
    // report could not be read, the argument is an empty string.
    char* argument = used >= header ? sReporterArgument + header : sReporterArgument;
    // Unlike fork, _Fork runs no pthread_atfork handlers, and it may be called from a signal
    // handler.
    const pid_t child = _Fork();
    if (child == 0)
    {
      // The child must never fall back into the handler's code, so each failure leaves through
      // _exit.
      if (chdir(sFolder) != 0)
        _exit(127);
      char* const arguments[] = {sReporterPath, argument, nullptr};
      execve(sReporterPath, arguments, environ);
      _exit(127);
    }
  }
  // Not exit(), which would run atexit handlers and static destructors in a process whose state is
  // already broken.
  _exit(1);
}
}  // namespace

// The paths are copied before any handler is set, so a fault never meets half-filled ones. A path
// that is too long gives false with no signal guarded; a failure in the last loop leaves the
// earlier signals guarded.
bool ZCompatInstallCrashGuard(const char* inReportPath, const char* inDumpPath, const char* inReporterPath,
                              const char* inFolder)
{
  if (!CopyPath(sReportPath, inReportPath) || !CopyPath(sDumpPath, inDumpPath) ||
      !CopyPath(sReporterPath, inReporterPath) || !CopyPath(sFolder, inFolder))
    return false;
  // backtrace loads its unwinder on first use, which a signal handler must not do.
  void* warm[4];
  backtrace(warm, 4);
  static char sAlternateStack[64 * 1024];
  stack_t alternate = {};
  alternate.ss_sp = sAlternateStack;
  alternate.ss_size = sizeof(sAlternateStack);
  // An alternate stack holds for the calling thread alone, so this decides whose stack overflow
  // can still be handled.
  if (sigaltstack(&alternate, nullptr) != 0)
    return false;
  struct sigaction action = {};
  action.sa_sigaction = HandleFault;
  // SA_SIGINFO delivers the fault address and the registers, and SA_ONSTACK moves the handler to
  // the alternate stack, without which an overflowed stack would leave it no room. SA_RESETHAND
  // restores the default action on entry, so the same signal raised again ends the process.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : kGuardedSignals)
  {
    if (sigaction(signal, &action, nullptr) != 0)
      return false;
  }
  return true;
}
