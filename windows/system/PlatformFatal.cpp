// The fatal stop, process exit and the last platform error.
//
// A fatal error ends in the crash handler (CrashHandler.h), which reports the text with the
// call stack; the process then ends with status 1 at once: a fatal error is the program's
// failure, not a crash that leaves a core dump behind.
#include <cstdarg>

#include "compat/CompatText.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextFormat.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/ZUString.h"

#include "compat/CompatSystem.h"
#include "windows/system/CrashHandler.h"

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
    ZFWriteCrashReport(text, true);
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
  ZFHandleCrash(0, 0, nullptr);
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
