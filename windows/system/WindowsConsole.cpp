// Platform side of the console log: an outside console's pipe, or the program's own console
// (standard output here).
#include "compat/CompatConsole.h"
#include "foundation/platform/PlatformFunctions.h"
#include "windows/files/WindowsFile.h"

namespace
{
// The outside console's pipe, kept from ZFIsOutsideConsoleWaiting for the console output.
int sKeptPipe = -1;
}  // namespace

int32 ZFIsOutsideConsoleWaiting()
{
  if (sKeptPipe < 0)
    sKeptPipe = CFOpenConsolePipe(CFGetProcessId());
  return sKeptPipe >= 0 ? 1 : 0;
}

HANDLE ZFOpenConsoleOutput(int32* outIsPipe)
{
  const int pipe = sKeptPipe >= 0 ? sKeptPipe : CFOpenConsolePipe(CFGetProcessId());
  sKeptPipe = -1;
  *outIsPipe = pipe >= 0 ? 1 : 0;
  return ZFWinFileToHandle(pipe >= 0 ? pipe : 1);
}

bool ZFWriteConsoleOutput(HANDLE inOutput, int32 inIsPipe, const void* inData, uint32 inLength)
{
  if (inIsPipe)
    return CFWriteConsolePipe(ZFWinHandleToFile(inOutput), inData, inLength);
  return CFWriteStdOut(inData, inLength);
}

void ZFCloseConsoleOutput(HANDLE inOutput, int32 inIsPipe)
{
  if (inIsPipe)
    CFCloseConsolePipe(ZFWinHandleToFile(inOutput));
}
