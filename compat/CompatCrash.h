// What the crash handler needs of the operating system: the call stack of the calling thread,
// a process dump of our own, and starting the error reporter without a shell.
//
// Dump format ("minidump.dmp", 8-bit text): a header line "ZARNITH-DUMP 1", then "signal N",
// "fault-address 0x...", "thread N", "frames N" followed by one frame address per line, then
// "maps" followed by the whole of /proc/self/maps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The calling thread's stack, one frame a line, inSkip innermost frames left out. Each line
// names the function with its source file and line from the debug information ("function at
// file:line"), else the module and symbol with the offset. Not for signal handlers.
std::string ZCompatDescribeStack(int inSkip);

// Writes the dump to inPath, replacing it; false when it could not be created.
bool ZCompatWriteCrashDump(const char* inPath, int inSignal, const void* inFaultAddress);

// Starts inProgram with inArgument as its one argument in inFolder, when the program exists
// and may be run; does not wait for it. False when it was not started.
bool ZCompatStartReporter(const char* inProgram, const char* inArgument, const char* inFolder);

// Installs handlers for the faults that end a process (segmentation and bus faults, illegal
// instructions, arithmetic faults) on an alternate stack. A fault then writes, with
// async-signal-safe calls only: "\nCallstack:\n" and the frames to standard error and to
// inReportPath (after a "Zarnith crash report" header), the dump to inDumpPath, starts
// inReporterPath (when present) with that text as its one argument in inFolder, and ends the
// process with status 1. A fault inside the handler ends by the default action; a second
// faulting thread waits for the first. The paths are copied here. False when the handlers
// could not be installed.
bool ZCompatInstallCrashGuard(const char* inReportPath, const char* inDumpPath, const char* inReporterPath,
                              const char* inFolder);
