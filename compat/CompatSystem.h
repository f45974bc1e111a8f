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
