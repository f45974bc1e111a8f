// Host file layer: the file and folder operations the platform layer needs, on POSIX.
//
// Paths come in the engine's form (UTF-16, '\' or '/' as separator) and are turned into
// host paths here only: separators become '/', text becomes UTF-8, and a name that does
// not exist as written is looked up again without regard to letter case, component by
// component. Paths handed back (full paths, the executable's path, listings) use '\'.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Origins of CFSeek, in the engine's numbering.
enum ECFSeekOrigin
{
  ECFSO_Begin = 0,
  ECFSO_Current = 1,
  ECFSO_End = 2
};

// The host path for an engine path: separators, encoding, then letter-case lookup of the
// components that do not exist as written.
std::string CFToHostPath(const char16_t* inPath);

// Opens an existing file for reading. Folders are refused. Returns the descriptor or -1.
int CFOpenForReading(const char16_t* inPath);
// Creates the file, or empties an existing one, for writing. The file is first locked
// (advisory, exclusive, without waiting) and only then emptied, so a file another writer
// holds is refused and never truncated under it. Returns the descriptor or -1.
int CFOpenForWriting(const char16_t* inPath);

bool CFSeek(int inFile, int64_t inDistance, int inOrigin, int64_t* outNewPos);
// Reads or writes the whole count unless the end of the file or an error comes first; the
// result is false only on an error, and the out count holds what was done either way.
bool CFRead(int inFile, void* outData, uint32_t inCount, uint64_t* outCountRead);
bool CFWrite(int inFile, const void* inData, uint32_t inCount, uint64_t* outCountWritten);
// Bytes handed to CFWrite are already with the host, so this only checks the descriptor.
bool CFFlush(int inFile);
// Puts the file's data on the disk (for saves that replace a file by rename).
bool CFSyncData(int inFile);
bool CFClose(int inFile);
bool CFGetFileSize(int inFile, uint64_t* outSize);
// Last modification time in seconds since 1970-01-01 UTC.
bool CFGetWriteTime(int inFile, int64_t* outUnixSeconds);

bool CFDeleteFile(const char16_t* inPath);
// One folder, no parents; false when it exists already or cannot be made.
bool CFCreateFolder(const char16_t* inPath);
// Renames or moves a file; with inReplace an existing target is replaced, else refused.
bool CFMoveFile(const char16_t* inFrom, const char16_t* inTo, bool inReplace);
bool CFSetWorkingFolder(const char16_t* inPath);
// Absolute, lexically normalised form ("." and ".." resolved, no links followed), with '\'.
std::u16string CFGetFullPath(const char16_t* inPath);
// The running executable's full path with '\'; empty when the host cannot tell.
std::u16string CFGetExecutablePath();

struct CFFolderEntry
{
  std::u16string mName;
  std::string mHostName;  // the name's bytes as the host listed them
  bool mIsFolder = false;
};
// The entries of a folder whose names match a wildcard pattern ('*', '?', letter case
// ignored, "*.*" matches every name), sorted without regard to letter case so that every
// run sees them in the same order. "." and ".." are never listed. False when the folder
// cannot be read.
bool CFListFolder(const char16_t* inFolder, const char16_t* inPattern,
                  std::vector<CFFolderEntry>& outEntries);

// Faults that tests switch on to see how saves fail: every write, data sync or rename then fails
// (ENOSPC, EIO, EIO) until the faults are switched off again. Off in every program.
enum ECFTestFault
{
  ECFTF_FailWrites = 0x1,
  ECFTF_FailSyncs = 0x2,
  ECFTF_FailMoves = 0x4,
};
void CFSetTestFaults(int inFaults);

// The error code of the last failed call on this thread (errno).
int CFGetLastError();
