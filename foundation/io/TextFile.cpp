// Whole text files, key = value parsing, tokens and whole-file byte helpers (see TextFile.h).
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

// Blanks that a value may be preceded by on its own line.
bool IsBlank(ZChar inChar)
{
  return inChar == u' ' || inChar == u'\t' || inChar == 0x3000;
}

// The character after the first occurrence of the key, optional whitespace and '='; null
// when the key is absent or not followed by '='.
const ZChar* FindValueStart(const ZUString& inText, const ZChar* inKey)
{
  if (!inKey)
    return nullptr;
  const ZChar* found = ZFStrStr(inText.GetCString(), inKey);
  if (!found)
    return nullptr;
  const ZChar* cursor = found + ZFStrLen(inKey);
  ZFSkipWhitespace(cursor);
  if (*cursor != u'=')
    return nullptr;
  return cursor + 1;
}

void SetText(ZUString& outText, const ZChar* inStart, const ZChar* inEnd)
{
  outText = ZUString(inStart, static_cast<int32>(inEnd - inStart));
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Whole text files

void ZUString::LoadFromFile(const ZChar* inFileName)
{
  ZUFileInputStream* stream = gFileManager ? gFileManager->OpenFileForReading(inFileName) : nullptr;
  if (!stream)
  {
    ZFPrintf(gTextWriter, u"%ls not found so returning empty contents.", inFileName);
    *this = ZUString(u"");
    return;
  }
  uint32 size = stream->GetSize();
  if (size == 0)
  {
    delete stream;
    return;
  }
  if (size > kMaxTextFileBytes)
  {
    // Its characters could not be counted in 32 bits.
    ZFPrintf(gTextWriter, u"%ls is too large to read as text (%u bytes).", inFileName, size);
    delete stream;
    *this = ZUString(u"");
    return;
  }

  uint8* bytes = static_cast<uint8*>(ZFAlloc(int32(size), 8));
  stream->SerializeBytes(bytes, size);
  delete stream;

  uint16 mark = 0;
  if (size >= 2)
    mark = uint16(bytes[0] | (bytes[1] << 8));
  const uint32 rest = size >= 2 ? size - 2 : 0;
  const bool isEvenRest = (rest % 2) == 0;
  int32 count;
  mChars.Clear(0);
  if (size >= 2 && mark == 0xFEFF && isEvenRest)
  {
    count = int32(rest / 2);
    mChars.SetCapacity(count + 1);
    for (int32 i = 0; i < count; ++i)
      mChars.GetBasePtr()[i] = ZChar(bytes[2 + 2 * i] | (bytes[3 + 2 * i] << 8));
  }
  else if (size >= 2 && mark == 0xFFFE && isEvenRest)
  {
    count = int32(rest / 2);
    mChars.SetCapacity(count + 1);
    for (int32 i = 0; i < count; ++i)
      mChars.GetBasePtr()[i] = ZChar((bytes[2 + 2 * i] << 8) | bytes[3 + 2 * i]);
  }
  else
  {
    count = int32(size);
    mChars.SetCapacity(count + 1);
    for (int32 i = 0; i < count; ++i)
      mChars.GetBasePtr()[i] = ZChar(bytes[i]);
  }
  mChars.GetBasePtr()[count] = 0;
  mChars.SetLength(count + 1);
  ZFFree(bytes);
}

bool ZUString::SaveToFile(const ZChar* inFileName, int32 inForceUnicode) const
{
  // The file manager logs a file it cannot create; the caller learns it from the result.
  ZUFileOutputStream* stream = gFileManager ? gFileManager->OpenFileForWriting(inFileName, 0) : nullptr;
  if (!stream)
    return false;
  const int32 count = GetStringLength();
  const ZChar* text = GetCString();
  // One byte per character would read back as UTF-16 when the first two bytes form a mark and
  // an even count follows: such a text is written with a real mark instead.
  const bool looksMarked = count >= 2 && (count - 2) % 2 == 0 &&
                           ((text[0] == 0xFF && text[1] == 0xFE) || (text[0] == 0xFE && text[1] == 0xFF));
  if (inForceUnicode || HasWideChars() || looksMarked)
  {
    const uint32 byteCount = 2 + 2 * uint32(count);
    uint8* bytes = static_cast<uint8*>(ZFAlloc(int32(byteCount), 8));
    bytes[0] = 0xFF;
    bytes[1] = 0xFE;
    for (int32 i = 0; i < count; ++i)
    {
      bytes[2 + 2 * i] = uint8(text[i] & 0xFF);
      bytes[3 + 2 * i] = uint8(text[i] >> 8);
    }
    stream->SerializeBytes(bytes, byteCount);
    ZFFree(bytes);
  }
  else if (count > 0)
  {
    uint8* bytes = static_cast<uint8*>(ZFAlloc(count, 8));
    for (int32 i = 0; i < count; ++i)
      bytes[i] = uint8(text[i]);
    stream->SerializeBytes(bytes, uint32(count));
    ZFFree(bytes);
  }
  stream->Close();
  delete stream;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Key = value parsers

float ZUString::GetFloatForKey(const ZChar* inKey, float inDefault) const
{
  const ZChar* cursor = FindValueStart(*this, inKey);
  if (!cursor)
    return inDefault;
  ZFSkipWhitespace(cursor);
  return ZFStrToFloat(cursor);
}

int32 ZUString::GetIntForKey(const ZChar* inKey, int32 inDefault, int32 inBase) const
{
  const ZChar* cursor = FindValueStart(*this, inKey);
  if (!cursor)
    return inDefault;
  return ZFParseUnsigned(cursor, inBase);
}

ZUString& ZUString::GetValueForKey(ZUString& outValue, const ZChar* inKey, int32 inStopAtCloser) const
{
  const ZChar* cursor = FindValueStart(*this, inKey);
  if (!cursor)
  {
    outValue = ZUString(u"");
    return outValue;
  }
  while (IsBlank(*cursor))
    ++cursor;
  const ZChar* end = cursor;
  if (inStopAtCloser)
  {
    while (*end && !ZFIsWhitespace(*end) && *end != u'>' && *end != u'}' && *end != u']')
      ++end;
  }
  else
  {
    while (*end && *end != u'\n')
      ++end;
  }
  SetText(outValue, cursor, end);
  return outValue;
}

ZCByteColor& ZUString::GetColorForKey(ZCByteColor& outColor, const ZChar* inKey) const
{
  outColor = ZCByteColor(0, 0, 0, 255);
  const ZChar* cursor = FindValueStart(*this, inKey);
  if (!cursor)
    return outColor;
  uint8* components[4] = {&outColor.mR, &outColor.mG, &outColor.mB, &outColor.mA};
  for (int32 i = 0; i < 4 && *cursor; ++i)
  {
    *components[i] = uint8(ZFStrToULong(cursor, nullptr, 10));
    while (*cursor && *cursor != u',' && *cursor != u'>')
      ++cursor;
    if (*cursor != u',')
      break;
    ++cursor;
  }
  return outColor;
}

ZUString& ZUString::GetTagName(ZUString& outName) const
{
  const ZChar* cursor = GetCString();
  if (*cursor != u'<')
  {
    outName = ZUString(u"");
    return outName;
  }
  ++cursor;
  if (*cursor == u'/')
    ++cursor;
  ZFSkipWhitespace(cursor);
  const ZChar* end = cursor;
  while (*end && !ZFIsWhitespace(*end) && *end != u'>' && *end != u'=')
    ++end;
  SetText(outName, cursor, end);
  return outName;
}

ZUString& ZUString::StripTags(ZUString& outText) const
{
  ZUString result(u"");
  const ZChar* cursor = GetCString();
  while (*cursor)
  {
    ZUString token = ZFReadToken(cursor);
    if (token[0] != u'<')
      result += token;
  }
  outText = result;
  return outText;
}

// ---------------------------------------------------------------------------------------------
// Small string helpers

ZUString& ZUString::GetExtension(ZUString& outExtension) const
{
  const ZChar* dot = FindLast(u".");
  if (!dot)
    outExtension = ZUString(u"");
  else
    outExtension = ZUString(dot + 1);
  return outExtension;
}

ZUString& ZUString::RemoveExtension(ZUString& outText) const
{
  const ZChar* dot = FindLast(u".");
  if (!dot)
    outText = *this;
  else
    SetText(outText, GetCString(), dot);
  return outText;
}

void ZUString::Split(ZUArray<ZUString>& outPieces, const ZChar* inDelimiter) const
{
  const ZChar* cursor = GetCString();
  const int32 delimiterLength = inDelimiter ? ZFStrLen(inDelimiter) : 0;
  if (delimiterLength == 0)
  {
    // Nothing separates the text: it is one piece.
    if (*cursor)
      outPieces.Append(ZUString(cursor));
    return;
  }
  while (*cursor)
  {
    const ZChar* next = ZFStrStr(cursor, inDelimiter);
    const ZChar* end = next ? next : cursor + ZFStrLen(cursor);
    if (end > cursor)
      outPieces.Append(ZUString(cursor, static_cast<int32>(end - cursor)));
    if (!next)
      break;
    cursor = next + delimiterLength;
  }
}

int32 ZUString::HasWideChars() const
{
  const int32 count = GetStringLength();
  for (int32 i = 0; i < count; ++i)
    if (mChars[i] > 255)
      return 1;
  return 0;
}

void ZUString::InsertZeroed(int32 inIndex, int32 inCount)
{
  if (mChars.GetLength() == 0)
    mChars.Append(0);
  ZFAssert(inIndex >= 0 && inIndex < mChars.GetLength() && inCount >= 0);
  if (inIndex < 0 || inIndex >= mChars.GetLength() || inCount <= 0)
    return;
  mChars.InsertZeroed(inIndex, inCount);
}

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
