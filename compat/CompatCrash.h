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
// names the function (or the module and offset when the symbol is not exported).
std::string ZCompatDescribeStack(int inSkip);

// Writes the dump to inPath, replacing it; false when it could not be created.
bool ZCompatWriteCrashDump(const char* inPath, int inSignal, const void* inFaultAddress);

// Starts inProgram with inArgument as its one argument in inFolder, when the program exists
// and may be run; does not wait for it. False when it was not started.
bool ZCompatStartReporter(const char* inProgram, const char* inArgument, const char* inFolder);
