// Tokens and whole-file byte helpers (see TextFile.h); ZUString's text files and key = value
// parsing are in foundation/core/ZUString.cpp.
#include "foundation/io/TextFile.h"

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/io/ZarnithStream.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/platform/PlatformFunctions.h"

namespace
{
bool IsOpener(ZChar inChar)
{
  return inChar == u'<' || inChar == u'[' || inChar == u'{';
}

bool IsCloser(ZChar inChar)
{
  return inChar == u'>' || inChar == u']' || inChar == u'}';
}

// The thread id in a safe save's temporary name "<name>.<id>.tmp", or 0 when inEntry is not one
// of inName's.
uint64 TemporaryOwner(const ZUString& inEntry, const ZUString& inName)
{
  const int32 nameLength = inName.GetStringLength();
  const int32 entryLength = inEntry.GetStringLength();
  const int32 digits = entryLength - nameLength - 5;  // ".<id>.tmp"
  if (digits < 1 || digits > 10 || ZFStrCmp(inEntry.GetCString() + nameLength + 1 + digits, u".tmp") != 0 ||
      ZFStrNCmp(inEntry.GetCString(), inName.GetCString(), nameLength) != 0 || inEntry[nameLength] != u'.')
    return 0;
  uint64 owner = 0;
  for (int32 i = 0; i < digits; ++i)
  {
    const ZChar digit = inEntry[nameLength + 1 + i];
    if (digit < u'0' || digit > u'9')
      return 0;
    owner = owner * 10 + uint64(digit - u'0');
  }
  return owner <= UINT32_MAX ? owner : 0;
}

// The index of the last '\\' or '/', -1 when there is none.
int32 LastSeparator(const ZUString& inPath)
{
  int32 separator = -1;
  for (int32 i = 0; i < inPath.GetStringLength(); ++i)
    if (inPath[i] == u'\\' || inPath[i] == u'/')
      separator = i;
  return separator;
}

// A save killed in the middle leaves its temporary file behind. Removes those of inFileName whose
// thread no longer runs; one whose thread runs may be another program's save in progress. Done
// before the save, so that on a nearly full disk their room is free again.
void RemoveStaleTemporaries(const ZChar* inFileName)
{
  const ZUString path(inFileName);
  const int32 separator = LastSeparator(path);
  ZUString folder(u".");
  if (separator > 0)
    path.GetSubString(folder, 0, separator);
  else if (separator == 0)
    folder = ZUString(u"/");
  const ZUString name(path.GetCString() + separator + 1);
  ZUArray<ZUString> entries;
  gFileManager->FindFiles(entries, folder.GetCString(), u"*.tmp", 0, EFFK_Files);
  for (int32 i = 0; i < entries.GetLength(); ++i)
  {
    const ZUString entryName(entries[i].GetCString() + LastSeparator(entries[i]) + 1);
    const uint64 owner = TemporaryOwner(entryName, name);
    if (owner == 0 || ZFIsThreadRunning(owner))
      continue;
    if (gFileManager->DeleteFile(entries[i].GetCString()))
      ZFPrintf(gTextWriter, u"Removed %ls, left by a save that did not finish", entries[i].GetCString());
  }
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Numbers and tokens

int32 ZFParseUnsigned(const ZChar* inText, int32 inBase)
{
  const ZChar* cursor = inText;
  ZFSkipWhitespace(cursor);
  if (inBase == 16)
  {
    if (cursor[0] == u'0' && (cursor[1] == u'x' || cursor[1] == u'X'))
      cursor += 2;
    else if (cursor[0] == u'#')
      cursor += 1;
  }
  return int32(ZFStrToULong(cursor, nullptr, inBase));
}

ZUString ZFReadToken(const ZChar*& ioCursor)
{
  const ZChar* start = ioCursor;
  const ZChar* cursor = ioCursor;
  if (IsOpener(*cursor))
  {
    while (*cursor && !IsCloser(*cursor))
      ++cursor;
    if (*cursor)
      ++cursor;
  }
  else
  {
    ZFSkipWhitespace(cursor);
    if (!IsOpener(*cursor))
    {
      while (*cursor && !ZFIsWhitespace(*cursor) && !IsOpener(*cursor))
        ++cursor;
      ZFSkipWhitespace(cursor);
    }
  }
  ioCursor = cursor;
  return ZUString(start, static_cast<int32>(cursor - start));
}

// ---------------------------------------------------------------------------------------------
// Whole-file bytes

int32 ZFSaveFileSafely(const ZChar* inFileName, const void* inData, int32 inByteCount)
{
  if (!gFileManager)
    return ESFR_CannotCreate;
  RemoveStaleTemporaries(inFileName);
  // Beside the target under a name of this thread's own: two runs saving at once never share
  // the temporary file, and the later rename wins.
  const ZUString temporary =
      ZUString::Format(u"%ls.%u.tmp", inFileName, static_cast<uint32>(ZFGetCurrentThreadID()));
  ZUFileOutputStream* stream = gFileManager->OpenFileForWriting(temporary.GetCString(), 0);
  if (!stream)
    return ESFR_CannotCreate;
  // Written straight to the file, not through the stream's window, whose failed write stops
  // the program: a full disk here only fails the save.
  bool written = true;
  uint32 done = 0;
  const uint8* bytes = static_cast<const uint8*>(inData);
  while (written && done < uint32(inByteCount > 0 ? inByteCount : 0))
  {
    uint64 count = 0;
    written = ZFSWrite(stream->mFile, bytes + done, uint32(inByteCount) - done, &count) && count > 0;
    done += uint32(count);
  }
  written = written && ZFSSyncData(stream->mFile);
  const int32 error = written ? 0 : ZFGetLastPlatformError();
  stream->Close();
  delete stream;
  if (written && gFileManager->MoveFile(temporary.GetCString(), inFileName, true))
    return ESFR_Saved;
  ZFPrintf(gTextWriter, u"Error writing file %ls: %d", inFileName, written ? ZFGetLastPlatformError() : error);
  gFileManager->DeleteFile(temporary.GetCString());
  return ESFR_Failed;
}

bool ZFWriteBytesToFile(const ZChar* inFileName, const void* inData, int32 inByteCount)
{
  const int32 result = ZFSaveFileSafely(inFileName, inData, inByteCount);
  const bool fos = result != ESFR_CannotCreate;
  ZFAssert(fos);
  return result == ESFR_Saved;
}

void* ZFReadFileBytes(const ZChar* inFileName, int32* outByteCount)
{
  ZUFileInputStream* stream = gFileManager ? gFileManager->OpenFileForReading(inFileName) : nullptr;
  if (!stream)
    return nullptr;
  uint32 size = stream->GetSize();
  if (size > uint32(INT32_MAX))
  {
    // The count is a 32-bit int: such a file cannot be handed out whole.
    ZFPrintf(gTextWriter, u"%ls is too large to read (%u bytes).", inFileName, size);
    size = 0;
  }
  if (outByteCount)
    *outByteCount = int32(size);
  void* block = nullptr;
  if (size > 0)
  {
    block = ZFAlloc(int32(size), 8);
    stream->SerializeBytes(block, size);
  }
  delete stream;
  return block;
}
