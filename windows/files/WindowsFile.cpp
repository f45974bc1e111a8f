#include "windows/files/WindowsFile.h"

#include "compat/CompatFile.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/io/ZarnithStream.h"

const ZUFileSystemCalls gHostFileSystemCalls = {CFSeek, CFRead, CFWrite};
ZUFileSystemCalls gFileSystemCalls = gHostFileSystemCalls;

int ZFWinHandleToFile(HANDLE inHandle)
{
  return int(LONG_PTR(inHandle));
}

HANDLE ZFWinFileToHandle(int inFile)
{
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

bool ZFSSeek(HANDLE inFile, int32 inPos, int32 inFrom, int64* outNewPos)
{
  int64_t newPos = -1;
  bool ok = gFileSystemCalls.mSeek(ZFWinHandleToFile(inFile), inPos, inFrom, &newPos);
  *outNewPos = ok ? newPos : -1;
  return ok;
}

bool ZFSRead(HANDLE inFile, void* outData, uint32 inLength, uint64* outLengthRead)
{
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

// ---------------------------------------------------------------------------------------
// Platform pieces of the file streams

namespace WinFile
{
// Write time in 100 ns units since 1601-01-01 UTC. Non-zero on success.
int GetFileTime(HANDLE inFile, uint64* outCreationTime, uint64* outAccessTime, uint64* outWriteTime)
{
  (void)outCreationTime;
  (void)outAccessTime;
  int64_t unixSeconds = 0;
  if (!CFGetWriteTime(ZFWinHandleToFile(inFile), &unixSeconds))
    return 0;
  constexpr uint64 kUnixEpochIn1601Units = 116444736000000000ull;
  *outWriteTime = uint64(unixSeconds) * 10000000ull + kUnixEpochIn1601Units;
  return 1;
}

int FlushFileBuffers(HANDLE inFile)
{
  return CFFlush(ZFWinHandleToFile(inFile)) ? 1 : 0;
}

int CloseHandle(HANDLE inFile)
{
  return CFClose(ZFWinHandleToFile(inFile)) ? 1 : 0;
}
}  // namespace WinFile

uint32 ZUFileStream::GetFileSize()
{
  uint64_t size = 0;
  if (!CFGetFileSize(ZFWinHandleToFile(mFile), &size))
    return 0;
  return uint32(size);
}

uint64 ZUFileStream::GetFileTime()
{
  using WinFile::GetFileTime;
  uint64 writeTime = 0;
  ZFAssert(GetFileTime( mFile, 0, 0, &writeTime ) != 0);
  // 146000 days: the clock counts from 2000-09-26 00:00 UTC.
  constexpr uint64 kEngineEpochIn1601Units = 126144000000000000ull;
  return (writeTime - kEngineEpochIn1601Units) / 10000000ull;
}

void ZUFileStream::Flush()
{
  using WinFile::FlushFileBuffers;
  ZFAssert(FlushFileBuffers( mFile ));
}

void ZUFileStream::Close()
{
  using WinFile::CloseHandle;
  ZFAssert(mFile != ((HANDLE)(LONG_PTR)-1));
  ZFAssert(CloseHandle( mFile ) != 0);
  mFile = ((HANDLE)(LONG_PTR)-1);
}
