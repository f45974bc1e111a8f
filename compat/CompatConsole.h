// Host side of the engine's console: standard output and the socket of an outside console.
#pragma once

#include <cstddef>
#include <string>

int CFGetProcessId();

// Where an outside console for process inPid listens: "<runtime folder>/zarnith-<pid>-cout"
// in $XDG_RUNTIME_DIR. Empty when there is no runtime folder that only this user can reach
// (unset, relative, not a folder of ours, or open to group or others): the name is
// predictable, so it is never used in a shared folder.
std::string CFConsolePipePath(int inPid);
// Connects to the outside console's socket. It must be a socket of this user with no
// access for others, and the process listening on it must run as this user. -1 when there
// is no such console.
int CFOpenConsolePipe(int inPid);
// Whole writes; a console that went away gives false, never a signal.
bool CFWriteConsolePipe(int inPipe, const void* inData, size_t inLength);
void CFCloseConsolePipe(int inPipe);

// The program's own console is its standard output.
bool CFWriteStdOut(const void* inData, size_t inLength);
