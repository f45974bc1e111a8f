// A disk with a few bytes free, for saves under a full disk: while it is in place, a host write
// that fits takes its room, and one that does not fails with "no space left" and writes nothing.
#pragma once

#include <cerrno>
#include <cstdint>

#include "windows/files/WindowsFile.h"

class ZTFullDisk
{
public:
  explicit ZTFullDisk(uint64_t inFreeBytes)
  {
    sFreeBytes = inFreeBytes;
    gFileSystemCalls.mWrite = &Write;
  }
  ~ZTFullDisk() { gFileSystemCalls = gHostFileSystemCalls; }
  ZTFullDisk(const ZTFullDisk&) = delete;
  ZTFullDisk& operator=(const ZTFullDisk&) = delete;

private:
  static bool Write(int inFile, const void* inData, uint32_t inCount, uint64_t* outCountWritten)
  {
    if (inCount > sFreeBytes)
    {
      if (outCountWritten)
        *outCountWritten = 0;
      errno = ENOSPC;
      return false;
    }
    uint64_t done = 0;
    const bool ok = gHostFileSystemCalls.mWrite(inFile, inData, inCount, &done);
    sFreeBytes -= done;
    if (outCountWritten)
      *outCountWritten = done;
    return ok;
  }
  static inline uint64_t sFreeBytes = 0;
};
