/*
 * Carries the engine's file operations to the host file layer, turning each HANDLE back into the
 * host's integer file number on the way. Seek, read and write go through the replaceable
 * gFileSystemCalls table, while opening, size, time, flush, sync and close call the host directly.
 */
#include "windows/files/WindowsFile.h"

#include "compat/CompatFile.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/platform/PlatformFunctions.h"

const ZUFileSystemCalls gHostFileSystemCalls = {CFSeek, CFRead, CFWrite};
ZUFileSystemCalls gFileSystemCalls = gHostFileSystemCalls;

int ZFWinHandleToFile(HANDLE inHandle)
{
  return int(LONG_PTR(inHandle));
}

HANDLE ZFWinFileToHandle(int inFile)
{
  // Widening through LONG_PTR keeps the sign, so -1 becomes the all-ones invalid handle that
  // callers compare with.
  return HANDLE(LONG_PTR(inFile));
}

HANDLE ZFWinOpenFileForReading(const ZChar* inPath)
{
  return ZFWinFileToHandle(CFOpenForReading(inPath));
}

HANDLE ZFWinOpenFileForWriting(const ZChar* inPath)
{
  return ZFWinFileToHandle(CFOpenForWriting(inPath));
}

bool ZFSSeek(HANDLE inFile, int64 inPos, int32 inFrom, int64* outNewPos)
{
  int64_t newPos = -1;
  bool ok = gFileSystemCalls.mSeek(ZFWinHandleToFile(inFile), inPos, inFrom, &newPos);
  *outNewPos = ok ? newPos : -1;
  return ok;
}

bool ZFSRead(HANDLE inFile, void* outData, uint32 inLength, uint64* outLengthRead)
{
  // Starts at 0 and is copied out even on failure, so a partial count stored by the host still
  // reaches the caller.
  uint64_t lengthRead = 0;
  bool ok = gFileSystemCalls.mRead(ZFWinHandleToFile(inFile), outData, inLength, &lengthRead);
  *outLengthRead = lengthRead;
  return ok;
}

bool ZFSWrite(HANDLE inFile, const void* inData, uint32 inLength, uint64* outLengthWritten)
{
  uint64_t lengthWritten = 0;
  bool ok = gFileSystemCalls.mWrite(ZFWinHandleToFile(inFile), inData, inLength, &lengthWritten);
  *outLengthWritten = lengthWritten;
  return ok;
}

bool ZFSGetFileSize(HANDLE inFile, uint64* outSize)
{
  uint64_t size = 0;
  const bool ok = CFGetFileSize(ZFWinHandleToFile(inFile), &size);
  *outSize = ok ? size : 0;
  return ok;
}

bool ZFSGetWriteTime(HANDLE inFile, uint64* outWriteTime)
{
  int64_t unixSeconds = 0;
  // On failure outWriteTime keeps its old value, unlike the size and position above.
  if (!CFGetWriteTime(ZFWinHandleToFile(inFile), &unixSeconds))
    return false;
  // The host counts seconds from 1970, the result 100 ns steps from 1601: second 1 gives
  // 116444736010000000.
  constexpr uint64 kUnixEpochIn1601Units = 116444736000000000ull;
  *outWriteTime = uint64(unixSeconds) * 10000000ull + kUnixEpochIn1601Units;
  return true;
}

bool ZFSFlush(HANDLE inFile)
{
  return CFFlush(ZFWinHandleToFile(inFile));
}

bool ZFSSyncData(HANDLE inFile)
{
  return CFSyncData(ZFWinHandleToFile(inFile));
}

bool ZFSClose(HANDLE inFile)
{
  return CFClose(ZFWinHandleToFile(inFile));
}
