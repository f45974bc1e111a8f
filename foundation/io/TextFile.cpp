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

void ZFWriteBytesToFile(const ZChar* inFileName, const void* inData, int32 inByteCount)
{
  ZUFileOutputStream* fos = gFileManager ? gFileManager->OpenFileForWriting(inFileName, 0) : nullptr;
  ZFAssert(fos);
  if (!fos)
    return;
  if (inByteCount > 0)
    fos->SerializeBytes(const_cast<void*>(inData), uint32(inByteCount));
  fos->Close();
  delete fos;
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
