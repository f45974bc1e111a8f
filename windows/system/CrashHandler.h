// The crash handler: the end of a run that failed. It adds the call stack to the last fatal
// error's text, logs it as one line, writes the crash report and a process dump beside the
// program, and starts the error reporter ("ZarnithErrorReporter" beside the program, when
// there is one) with the whole text as its one argument. The caller ends the process with
// status 1.
#pragma once

#include "foundation/core/ZarnithTypes.h"

// inSkip: innermost frames of the caller's own left out of the stack. inSignal and
// inFaultAddress describe the fault (0 and null for a fatal error). Answers 1.
int32 ZFHandleCrash(int32 inSkip, int32 inSignal, const void* inFaultAddress);

// Writes the crash report (crash_report.txt in ZARNITH_LOG_FOLDER, else the Log folder beside
// the program's folder) and names it on stderr; inEchoText also puts the text itself there.
void ZFWriteCrashReport(const ZChar* inText, bool inEchoText);

// The entry point's guard: a fault anywhere after this goes to the crash handler's signal
// form (compat/CompatCrash.h). Nothing when a debugger is attached, so that it sees the fault.
// True when installed.
bool ZFInstallCrashGuard();
