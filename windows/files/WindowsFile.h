// Platform side of the engine's files: handles on the host file layer.
#pragma once

#include <cstdint>

#include "foundation/core/ZarnithTypes.h"
#include "foundation/platform/PlatformHandle.h"

// The host calls under ZFSSeek, ZFSRead and ZFSWrite. Tests swap entries to count calls or
// to make them fail; everything else leaves the table alone.
struct ZUFileSystemCalls
{
  bool (*mSeek)(int inFile, int64_t inDistance, int inOrigin, int64_t* outNewPos);
  bool (*mRead)(int inFile, void* outData, uint32_t inCount, uint64_t* outCountRead);
  bool (*mWrite)(int inFile, const void* inData, uint32_t inCount, uint64_t* outCountWritten);
};
extern ZUFileSystemCalls gFileSystemCalls;
// The table as the program starts with it.
extern const ZUFileSystemCalls gHostFileSystemCalls;

// Handles on files opened through the host layer (the invalid handle on failure; the
// host error code stays for ZFGetLastPlatformError).
HANDLE ZFWinOpenFileForReading(const ZChar* inPath);
HANDLE ZFWinOpenFileForWriting(const ZChar* inPath);
int ZFWinHandleToFile(HANDLE inHandle);
HANDLE ZFWinFileToHandle(int inFile);
