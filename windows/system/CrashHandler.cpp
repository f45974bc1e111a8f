/*
 * Turns a fatal error into a text report, a minidump and a started reporter program. The crash
 * handler adds the call stack to the last fatal text, sends it to the log and to stderr, then
 * writes the report file before the dump and the reporter. The install function hands the same
 * report, dump and reporter paths to the compat layer's crash guard. Both take their folders from
 * the two path helpers here.
 */
#include "windows/system/CrashHandler.h"

#include <string>

#include "compat/CompatCrash.h"
#include "compat/CompatFile.h"
#include "compat/CompatSystem.h"
#include "compat/CompatText.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/ZUString.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/platform/PlatformFunctions.h"

namespace
{
void WriteStdErr(const std::string& inText)
{
  ZCompatWriteStdErr(inText.data(), inText.size());
}

// A set but empty ZARNITH_LOG_FOLDER counts as unset. Without it, a program in /opt/z/bin yields
// /opt/z/bin/../Log/crash_report.txt. An empty result means the program folder could not be found,
// which ZFWriteCrashReport reports as a failed write.
std::string CrashReportPath()
{
  std::string folder;
  const char* override = ZCompatGetEnv("ZARNITH_LOG_FOLDER");
  if (override && *override)
    folder = override;
  else
  {
    char programFolder[2048];
    if (!ZCompatGetExecutableFolder(programFolder, sizeof(programFolder)))
      return std::string();
    folder = std::string(programFolder) + "/../Log";
  }
  ZCompatCreateFolder(folder.c_str());
  return folder + "/crash_report.txt";
}

// The file manager's program folder (the root's bin under ZARNITH_ROOT_FOLDER), else the
// folder the program sits in.
std::string ProgramFolder()
{
  if (gFileManager)
  {
    const ZUString folder = gFileManager->GetExecutableFolder();
    if (folder.GetStringLength() > 0)
      return CFToHostPath(folder.GetCString());
  }
  char folder[2048];
  return ZCompatGetExecutableFolder(folder, sizeof(folder)) ? std::string(folder) : std::string(".");
}
}  // namespace

void ZFWriteCrashReport(const ZChar* inText, bool inEchoText)
{
  const std::string text = CFWideToUtf8(inText);
  if (inEchoText)
    WriteStdErr(text + "\n");
  const std::string report = "Zarnith crash report\n\n" + text + "\n";
  const std::string path = CrashReportPath();
  if (!path.empty() && ZCompatWriteWholeFile(path.c_str(), report.data(), report.size()))
    WriteStdErr("Crash report written to " + path + "\n");
  else
    WriteStdErr("The crash report could not be written.\n");
}

int32 ZFHandleCrash(int32 inSkip, int32 inSignal, const void* inFaultAddress)
{
  // One more than the caller's count, to leave out this function's own frame: inSkip 2 passes 3.
  const std::string stack = ZCompatDescribeStack(inSkip + 1);
  ZUString text = gLastFatalErrorText.GetStringLength() > 0 ? gLastFatalErrorText : ZUString(u"");
  text += ZUString(u"\nCallstack:\n");
  text += ZUString(stack.c_str());
  // Stored back with the stack included, so a further call would append its stack after this one.
  gLastFatalErrorText = text;
  // The one log line; the text goes to stderr as well, where a run without a log shows it.
  if (gTextWriter)
    gTextWriter->WriteLine(text.GetCString());
  ZFWriteCrashReport(text.GetCString(), true);

  const std::string folder = ProgramFolder();
  ZCompatWriteCrashDump((folder + "/minidump.dmp").c_str(), inSignal, inFaultAddress);
  ZCompatStartReporter((folder + "/ZarnithErrorReporter").c_str(), CFWideToUtf8(text.GetCString()).c_str(),
                       folder.c_str());
  return 1;
}

bool ZFInstallCrashGuard()
{
  // With a debugger attached no guard is installed, and false tells the caller so.
  if (ZFIsDebuggerPresent())
    return false;
  const std::string folder = ProgramFolder();
  return ZCompatInstallCrashGuard(CrashReportPath().c_str(), (folder + "/minidump.dmp").c_str(),
                                  (folder + "/ZarnithErrorReporter").c_str(), folder.c_str());
}
