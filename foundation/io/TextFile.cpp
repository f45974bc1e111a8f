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
