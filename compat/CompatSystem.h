// Process-level services of the host system that the platform layer needs: error codes,
// debugger queries, process end, standard streams, environment and small file writes.
// Texts crossing this boundary are UTF-8.
#pragma once

#include <cstddef>

// The system's last error code (errno here).
int ZCompatGetLastError();

// True when a tracer (a debugger) is attached to this process.
bool ZCompatIsDebuggerAttached();
// Stops in the attached debugger; execution continues when the debugger lets it.
void ZCompatBreakIntoDebugger();

// Ends the process abnormally (SIGABRT), without exit handlers.
[[noreturn]] void ZCompatAbort();
// Ends the process through the C library's normal exit.
[[noreturn]] void ZCompatExit(int inStatus);
// Ends the process with inStatus at once: no exit handlers, no destructors of statics (other
// threads may still be using them).
[[noreturn]] void ZCompatExitAtOnce(int inStatus);

// Unbuffered write of raw bytes to the standard error stream; errno is left as it was.
void ZCompatWriteStdErr(const char* inBytes, std::size_t inCount);

// The value of an environment variable, or null when it is not set.
const char* ZCompatGetEnv(const char* inName);

// Folder of the running executable, without a trailing separator. Returns false when unknown.
bool ZCompatGetExecutableFolder(char* outFolder, std::size_t inSize);

// Creates a folder (its parent must exist); an existing folder counts as success.
bool ZCompatCreateFolder(const char* inPath);

// Writes a whole file, replacing it. Returns false when it cannot be written completely.
bool ZCompatWriteWholeFile(const char* inPath, const void* inData, std::size_t inSize);

// ---- Start-up queries and stop signals ----

// Local video memory of the display adapter in bytes. No adapter query exists on this host,
// so the answer is 0 ("unknown") unless a test has set an override.
unsigned long long ZCompatQueryVideoMemory();
// Makes ZCompatQueryVideoMemory answer inBytes; a negative value removes the override.
void ZCompatSetVideoMemoryOverride(long long inBytes);

// Display mode number inIndex (0, 1, 2 ...) of the primary display: its size, and 0 past the
// last mode. Without a display there are no modes unless a test has set a list.
int ZCompatGetDisplayMode(int inIndex, int* outWidth, int* outHeight);
// Makes the display report inCount modes of (width, height) pairs; 0 modes removes the list.
void ZCompatSetDisplayModesForTesting(const int* inWidthHeightPairs, int inCount);

// Whether Shift is held as the program starts. There is no keyboard state before a window
// exists here: the environment variable ZARNITH_SHIFT_HELD=1 stands for the held key.
bool ZCompatIsShiftHeldAtStart();

// Installs handlers for SIGINT, SIGTERM, SIGHUP and SIGQUIT that only record the signal (they
// stand for the user closing the main window). Installing twice is harmless.
void ZCompatInstallStopSignalHandlers();
// True once for each recorded stop signal; clears the record.
bool ZCompatTakeStopSignal();
