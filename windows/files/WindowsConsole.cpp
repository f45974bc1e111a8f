// Platform side of the console log: an outside console's pipe, or the program's own console.
#include <vector>

#include "compat/CompatConsole.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/LogWriters.h"
#include "foundation/core/WideText.h"
#include "windows/files/WindowsFile.h"
#include "foundation/math/ZarnithConstants.h"
#include "foundation/core/ZUString.h"

namespace
{
// The outside console's pipe, kept from ZFWantsConsoleLog for the console writer.
int sKeptPipe = -1;

bool Contains(const ZUString& inText, const ZChar* inWord)
{
  return inText.Find(inWord) != -1;
}
}  // namespace

int ZFWantsConsoleLog()
{
  if (sKeptPipe < 0)
    sKeptPipe = CFOpenConsolePipe(CFGetProcessId());
  if (sKeptPipe >= 0)
    return 1;
  return Contains(gCommandLine, u"compile") && !Contains(gCommandLine, u"worryfree") ? 1 : 0;
}

ZUConsoleTextWriter::ZUConsoleTextWriter() : mStdOutHandle(((HANDLE)(LONG_PTR)-1)), mIsPipe(0)
{
  int pipe = sKeptPipe >= 0 ? sKeptPipe : CFOpenConsolePipe(CFGetProcessId());
  sKeptPipe = -1;
  if (pipe >= 0)
  {
    mIsPipe = 1;
    mStdOutHandle = ZFWinFileToHandle(pipe);
  }
  else
  {
    // The program's own console is its standard output here.
    mStdOutHandle = ZFWinFileToHandle(1);
  }
  ZFAssert(mStdOutHandle != ((HANDLE)(LONG_PTR)-1));
}

ZUConsoleTextWriter::~ZUConsoleTextWriter()
{
  if (mIsPipe)
    CFCloseConsolePipe(ZFWinHandleToFile(mStdOutHandle));
  mStdOutHandle = ((HANDLE)(LONG_PTR)-1);
}

void ZUConsoleTextWriter::WriteLine(const ZChar* inText)
{
  const int32 length = ZFStrLen(inText);
  if (mIsPipe)
  {
    std::vector<uint8> bytes(size_t(length) * 2 + 2);
    for (int32 i = 0; i < length; ++i)
    {
      bytes[size_t(i) * 2] = uint8(inText[i] & 0xFF);
      bytes[size_t(i) * 2 + 1] = uint8(inText[i] >> 8);
    }
    bytes[size_t(length) * 2] = 0x0A;
    bytes[size_t(length) * 2 + 1] = 0x00;
    CFWriteConsolePipe(ZFWinHandleToFile(mStdOutHandle), bytes.data(), bytes.size());
  }
  else
  {
    // Sized to the line, so no line is too long for the console.
    std::vector<char> text(size_t(length) + 2);
    ZFWideToNarrow(inText, text.data(), length + 2);
    text[size_t(length)] = '\n';
    CFWriteStdOut(text.data(), size_t(length) + 1);
  }
}
