#include "foundation/core/ZUString.h"

#include <cstdarg>

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/StaticInit.h"
#include "foundation/core/TextFormat.h"
#include "foundation/core/WideText.h"

// Ranked so that every unranked global, in any source file, can already use it.
ZSTATIC_INIT(ESIO_EmptyString) ZUString gEmptyString(u"");

namespace
{
constexpr int32 kFormatBufferLength = 16384;
constexpr int32 kFormatMaxChars = 8192;
}  // namespace

const ZChar* ZUString::EmptyText()
{
  // Strings used before gEmptyString is built still get a valid text.
  static const ZChar kEmpty[1] = {0};
  const ZChar* buffer = gEmptyString.mChars.GetBasePtr();
  return buffer ? buffer : kEmpty;
}

ZUString::ZUString(const ZChar* inText)
{
  mChars.Assign(ZFStrLen(inText) + 1, inText);
}

ZUString::ZUString(const ZChar* inText, int32 inCount)
{
  mChars.SetCapacity(inCount + 1);
  if (inCount > 0)
    ZFMemCopy(mChars.GetBasePtr(), inText, static_cast<size_t>(inCount) * sizeof(ZChar));
  mChars.SetLength(inCount);
  mChars.Append(0);
}

ZUString::ZUString(const char* inText)
{
  const int32 length = ZFStrLen(inText);
  if (length == 0)
  {
    mChars.Append(0);
    return;
  }
  mChars.SetCapacity(length + 1);
  ZFNarrowToWide(inText, mChars.GetBasePtr(), length + 1);
  mChars.SetLength(length + 1);
}

ZUString::ZUString(const ZUString& inOther)
{
  CopyFrom(inOther);
}

void ZUString::CopyFrom(const ZUString& inOther)
{
  if (&inOther == this)
    return;
  if (inOther.GetLength() <= 0)
  {
    mChars.Clear(0);
    return;
  }
  mChars.Assign(inOther.GetLength(), inOther.mChars.GetBasePtr());
}

bool ZUString::operator==(const ZChar* inText) const
{
  if (!mChars.GetBasePtr())
    return !inText || !*inText;
  return ZFStrCmp(mChars.GetBasePtr(), inText ? inText : u"") == 0;
}

bool ZUString::operator==(const ZUString& inOther) const
{
  if (GetStringLength() == 0 && inOther.GetStringLength() == 0)
    return true;
  if (mChars.GetBasePtr() == inOther.mChars.GetBasePtr())
    return true;
  return ZFStrCmp(GetCString(), inOther.GetCString()) == 0;
}

bool ZUString::operator!=(const ZChar* inText) const
{
  return ZFStrCmp(GetCString(), inText ? inText : u"") != 0;
}

bool ZUString::operator!=(const ZUString& inOther) const
{
  if (GetStringLength() != inOther.GetStringLength())
    return true;
  if (GetStringLength() == 0)
    return false;
  return ZFStrCmp(GetCString(), inOther.GetCString()) != 0;
}

void ZUString::Append(const ZUString& inOther)
{
  const int32 otherLength = inOther.GetLength();
  if (otherLength <= 0)
    return;
  const int32 otherCapacity = inOther.GetCapacity();
  const int32 start = GetStringLength();
  const int32 capacity = GetCapacity();
  mChars.SetCapacity((capacity > 0 ? capacity - 1 : 0) + otherCapacity);
  // inOther may be this string: its buffer moved with the reallocation and the copy overlaps.
  ZFMemMove(mChars.GetBasePtr() + start, inOther.mChars.GetBasePtr(),
            static_cast<size_t>(otherLength) * sizeof(ZChar));
  mChars.SetLength(start + otherLength);
}

ZUString ZUString::operator+(const ZUString& inOther) const
{
  ZUString result(*this);
  result.Append(inOther);
  return result;
}

ZUString ZUString::Format(const ZChar* inFormat, ...)
{
  ZChar buffer[kFormatBufferLength];
  va_list args;
  va_start(args, inFormat);
  ZFVFormat(buffer, kFormatBufferLength, kFormatMaxChars, inFormat, args);
  va_end(args);
  return ZUString(buffer);
}

int32 ZUString::Find(const ZChar* inText) const
{
  const ZChar* found = FindText(inText);
  return found ? static_cast<int32>(found - GetCString()) : -1;
}

const ZChar* ZUString::FindText(const ZChar* inText) const
{
  return ZFStrStr(GetCString(), inText);
}

const ZChar* ZUString::FindLast(const ZChar* inText) const
{
  const int32 textLength = ZFStrLen(inText);
  const ZChar* text = GetCString();
  for (int32 i = GetStringLength() - textLength; i >= 0; --i)
  {
    if (ZFStrNCmp(text + i, inText, textLength) == 0)
      return text + i;
  }
  return nullptr;
}

void ZUString::GetSubString(ZUString& outString, int32 inStart, int32 inCount) const
{
  if (inCount < 0)
    inCount += GetStringLength() - inStart + 1;
  outString = ZUString(GetCString() + inStart, inCount);
}

namespace
{
// Index of the last path separator, or -1.
int32 FindLastSeparator(const ZUString& inPath)
{
  const ZChar separator = ZFFindChar(inPath.GetCString(), u'/') != -1 ? u'/' : u'\\';
  for (int32 i = inPath.GetStringLength() - 1; i >= 0; --i)
  {
    if (inPath[i] == separator)
      return i;
  }
  return -1;
}
}  // namespace

void ZUString::GetPathPart(ZUString& outPath) const
{
  const int32 separator = FindLastSeparator(*this);
  if (separator < 0)
    outPath = ZUString();
  else
    outPath = ZUString(GetCString(), separator + 1);
}

void ZUString::GetFileNamePart(ZUString& outName) const
{
  const int32 separator = FindLastSeparator(*this);
  if (separator < 0)
    outName = *this;
  else
    outName = ZUString(GetCString() + separator + 1);
}

ZUString ZUString::ToUpper() const
{
  ZUString result(*this);
  for (int32 i = 0; i < result.GetStringLength(); ++i)
    result[i] = ZFToUpper(result[i]);
  return result;
}

ZUString ZUString::GetLowerCase() const
{
  ZUString result(*this);
  for (int32 i = 0; i < result.GetStringLength(); ++i)
    result[i] = ZFToLower(result[i]);
  return result;
}

int32 ZUString::ReplaceChar(ZChar inFrom, ZChar inTo)
{
  for (int32 i = 0; i < GetLength(); ++i)
  {
    if (mChars[i] == inFrom)
      mChars[i] = inTo;
  }
  return GetLength();
}

int32 ZUString::ToInt() const
{
  return GetLength() < 2 ? 0 : ZFStrToInt(GetCString());
}

void ZFGetNextWord(ZUString& outWord, const ZChar*& ioCursor)
{
  ZFSkipWhitespace(ioCursor);
  const ZChar* start = ioCursor;
  ZFSkipToWhitespace(ioCursor);
  outWord = ZUString(start, static_cast<int32>(ioCursor - start));
}

void ZFGetNextWord(ZUString& outWord, ZChar*& ioCursor)
{
  const ZChar* cursor = ioCursor;
  ZFGetNextWord(outWord, cursor);
  ioCursor += cursor - ioCursor;
}
