// The fatal stop, process exit and the last platform error.
//
// Until the real crash handler exists, the crash path writes a plain report
// (Log/crash_report.txt beside the executable's folder, or in the folder named by the
// environment variable ZARNITH_LOG_FOLDER) and ends the process with status 1 at once: a
// fatal error is the program's failure, not a crash that leaves a core dump behind.
#include <cstdarg>

#include "compat/CompatText.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextFormat.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/ZUString.h"

#include "compat/CompatSystem.h"

namespace
{
constexpr int32 kFatalBufferLength = 4096;
constexpr int32 kFatalMaxChars = 2048;
constexpr int kFatalExitStatus = 1;

ZFFatalErrorHook sFatalErrorHook = nullptr;
// Depth of fatal reports on this thread: a fatal error raised while one is being reported
// (an allocation or a log writer failing) must not recurse.
thread_local int tFatalDepth = 0;

void WriteWideToStdErr(const ZChar* inText)
{
  char utf8[kFatalMaxChars * 3 + 2];
  int32 count = CFWideToUtf8(inText, utf8, static_cast<int32>(sizeof(utf8)) - 1);
  utf8[count++] = '\n';
  ZCompatWriteStdErr(utf8, static_cast<size_t>(count));
}

void WriteStdErr(const char* inText)
{
  int32 length = 0;
  while (inText[length])
    ++length;
  ZCompatWriteStdErr(inText, static_cast<size_t>(length));
}

// Builds the report's path; false when no folder can be found.
bool GetCrashReportPath(char* outPath, size_t inSize)
{
  char folder[2048];
  const char* override = ZCompatGetEnv("ZARNITH_LOG_FOLDER");
  size_t used = 0;
  if (override && *override)
  {
    for (; override[used] && used + 1 < sizeof(folder); ++used)
      folder[used] = override[used];
    folder[used] = 0;
  }
  else
  {
    if (!ZCompatGetExecutableFolder(folder, sizeof(folder) - 8))
      return false;
    while (folder[used])
      ++used;
    const char* tail = "/../Log";
    for (size_t i = 0; tail[i]; ++i)
      folder[used++] = tail[i];
    folder[used] = 0;
  }
  ZCompatCreateFolder(folder);
  const char* name = "/crash_report.txt";
  size_t nameLength = 0;
  while (name[nameLength])
    ++nameLength;
  if (used + nameLength + 1 > inSize)
    return false;
  for (size_t i = 0; i < used; ++i)
    outPath[i] = folder[i];
  for (size_t i = 0; i <= nameLength; ++i)
    outPath[used + i] = name[i];
  return true;
}

// Writes the report and names it on stderr; inEchoText also puts the text itself there.
void WriteCrashReport(const ZChar* inText, bool inEchoText)
{
  static const char kHeader[] = "Zarnith crash report\n\n";
  char report[sizeof(kHeader) + kFatalMaxChars * 3 + 2];
  size_t used = 0;
  for (; kHeader[used]; ++used)
    report[used] = kHeader[used];
  used +=
      static_cast<size_t>(CFWideToUtf8(inText, report + used, static_cast<int32>(sizeof(report) - used - 1)));
  report[used++] = '\n';

  if (inEchoText)
    WriteWideToStdErr(inText);
  char path[2200];
  if (GetCrashReportPath(path, sizeof(path)) && ZCompatWriteWholeFile(path, report, used))
  {
    WriteStdErr("Crash report written to ");
    WriteStdErr(path);
    WriteStdErr("\n");
  }
  else
  {
    WriteStdErr("The crash report could not be written.\n");
  }
}
}  // namespace

void ZFSetFatalErrorHook(ZFFatalErrorHook inHook)
{
  sFatalErrorHook = inHook;
}

int ZFFatalError(const ZChar* inFormat, ...)
{
  ZChar text[kFatalBufferLength];
  va_list args;
  va_start(args, inFormat);
  ZFVFormat(text, kFatalBufferLength, kFatalMaxChars, inFormat, args);
  va_end(args);

  if (tFatalDepth > 0)
  {
    // Reporting the first error failed: keep what can be kept and stop at once.
    WriteCrashReport(text, true);
    ZCompatExitAtOnce(kFatalExitStatus);
  }
  ++tFatalDepth;

  // Without a log (before it exists, or after it was destroyed) the text goes to stderr.
  const bool hasLog = gTextWriter != nullptr;
  if (hasLog)
    gTextWriter->WriteLine(text);
  else
    WriteWideToStdErr(text);
  gLastFatalErrorText = ZUString(text);

  if (sFatalErrorHook)
  {
    sFatalErrorHook(text);
    --tFatalDepth;
    return 0;
  }
  if (ZFIsDebuggerPresent())
  {
    ZFDebugBreak();
    --tFatalDepth;
    return 0;
  }
  WriteCrashReport(text, hasLog);
  ZCompatExitAtOnce(kFatalExitStatus);
}

int ZFGetLastPlatformError()
{
  return ZCompatGetLastError();
}

void ZFExit(int inStatus)
{
  ZCompatExit(inStatus);
}

bool ZFIsDebuggerPresent()
{
  return ZCompatIsDebuggerAttached();
}

void ZFDebugBreak()
{
  ZCompatBreakIntoDebugger();
}
