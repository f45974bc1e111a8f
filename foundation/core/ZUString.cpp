/*
 * Builds, compares, searches and parses strings held in the array mChars, which stores the
 * terminator as its last element: "abc" has array length 4 and string length 3. An empty string
 * may hold a lone terminator or no elements at all, and the code accepts both forms. The key, tag
 * and split functions walk a cursor through the text and copy pieces into an out parameter. Text
 * files pass through a byte buffer in both directions, and expander trees are built by recursion
 * over the tokens of ZFReadToken.
 */
#include "foundation/core/ZUString.h"

#include <cstdarg>

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/StaticInit.h"
#include "foundation/core/TextFormat.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/io/TextExpander.h"
#include "foundation/io/TextFile.h"
#include "foundation/io/ZarnithStream.h"
#include "foundation/math/ZarnithMath.h"

// Ranked so that every unranked global, in any source file, can already use it.
ZSTATIC_INIT(ESIO_EmptyString) ZUString gEmptyString(u"");

namespace
{
// In code units, so each call of Format puts 32 KB on the stack.
constexpr int32 kFormatBufferLength = 16384;
constexpr int32 kFormatMaxChars = 8192;

// Blanks that a value may be preceded by on its own line.
bool IsBlank(ZChar inChar)
{
  // Line breaks are left out, unlike in ZFIsWhitespace, so that skipping blanks cannot run into
  // the next line.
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
  // Line breaks count as whitespace here, so the '=' may stand on a later line than the key.
  ZFSkipWhitespace(cursor);
  if (*cursor != u'=')
    return nullptr;
  return cursor + 1;
}

// inEnd is exclusive. The piece is copied into a new string before outText changes, so both
// pointers may point into outText's own buffer.
void SetText(ZUString& outText, const ZChar* inStart, const ZChar* inEnd)
{
  outText = ZUString(inStart, static_cast<int32>(inEnd - inStart));
}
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
  // The added 1 brings the terminator into the array as an element.
  mChars.Assign(ZFStrLen(inText) + 1, inText);
}

ZUString::ZUString(const ZChar* inText, int32 inCount)
{
  // Room for the text and its terminator is reserved at once; a count of 0 yields an array with
  // just the terminator.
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
  // Copying onto itself must stop here, since the code below would clear or reassign the very
  // buffer it reads from.
  if (&inOther == this)
    return;
  // This is the form without elements: the copy gets no terminator either. A string made from u""
  // has length 1 and takes the Assign path.
  if (inOther.GetLength() <= 0)
  {
    mChars.Clear(0);
    return;
  }
  mChars.Assign(inOther.GetLength(), inOther.mChars.GetBasePtr());
}

bool ZUString::operator==(const ZChar* inText) const
{
  // Without a buffer the string equals both a null and an empty text; ZFStrCmp could not be given
  // the null pointer.
  if (!mChars.GetBasePtr())
    return !inText || !*inText;
  return ZFStrCmp(mChars.GetBasePtr(), inText ? inText : u"") == 0;
}

bool ZUString::operator==(const ZUString& inOther) const
{
  // Makes a string without a buffer equal to one that holds a lone terminator.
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
  // Different lengths settle the answer without comparing the texts.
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
  // The lengths and capacities are read before SetCapacity, because when a string is appended to
  // itself that call changes inOther too.
  const int32 otherCapacity = inOther.GetCapacity();
  const int32 start = GetStringLength();
  const int32 capacity = GetCapacity();
  // One terminator is dropped from the sum because the appended text brings its own. With exact
  // capacities, "abc" (4) and "de" (3) need 3 + 3 = 6 units: the copy starts at index 3, over the
  // old terminator, and the length becomes 3 + 3.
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
  // FindText returns a pointer into this string's own buffer, so the difference is the index. Such
  // a pointer must not be kept across a change of the string.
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
  // Starts at the last position where inText still fits. A longer inText makes i negative at once
  // and gives null; an empty one matches at the terminator.
  for (int32 i = GetStringLength() - textLength; i >= 0; --i)
  {
    if (ZFStrNCmp(text + i, inText, textLength) == 0)
      return text + i;
  }
  return nullptr;
}

void ZUString::GetSubString(ZUString& outString, int32 inStart, int32 inCount) const
{
  // A negative count is measured from the end: -1 takes the rest and -2 leaves out the last unit.
  // For "abcdef" from 2, -1 becomes 6 - 2 + 1 - 1 = 4, which gives "cdef".
  if (inCount < 0)
    inCount += GetStringLength() - inStart + 1;
  outString = ZUString(GetCString() + inStart, inCount);
}

namespace
{
// Index of the last path separator, or -1.
int32 FindLastSeparator(const ZUString& inPath)
{
  // One '/' anywhere makes it the separator for the whole path, and backslashes are then ordinary
  // characters.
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
  // The path part keeps its separator, so "dir/a.txt" gives "dir/". Joined with the result of
  // GetFileNamePart it forms the full text again.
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
  // The result is the array length with the terminator, not the number of replacements: "ab" gives
  // 3.
  return GetLength();
}

int32 ZUString::ToInt() const
{
  // A length below 2 means no elements or a lone terminator, so there is nothing to parse.
  return GetLength() < 2 ? 0 : ZFStrToInt(GetCString());
}

// The cursor stops on the whitespace after the word, so repeated calls walk through the text. An
// empty word means that the terminator was reached.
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
  // Moving by the distance covered avoids casting the const pointer back.
  ioCursor += cursor - ioCursor;
}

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
  // Combined low byte first, so the file bytes FF FE give 0xFEFF (low byte first in each unit) and
  // FE FF give 0xFFFE (high byte first).
  if (size >= 2)
    mark = uint16(bytes[0] | (bytes[1] << 8));
  const uint32 rest = size >= 2 ? size - 2 : 0;
  // An odd number of bytes after the mark cannot be whole UTF-16 units; such a file is read one
  // byte per character, mark included.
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
    // Each byte becomes the code unit of the same value, 0 to 255; no multi-byte encoding is
    // decoded.
    count = int32(size);
    mChars.SetCapacity(count + 1);
    for (int32 i = 0; i < count; ++i)
      mChars.GetBasePtr()[i] = ZChar(bytes[i]);
  }
  mChars.GetBasePtr()[count] = 0;
  // The units were written straight into the reserved buffer, so the length is set afterwards,
  // terminator included.
  mChars.SetLength(count + 1);
  ZFFree(bytes);
}

bool ZUString::SaveToFile(const ZChar* inFileName, int32 inForceUnicode) const
{
  const int32 count = GetStringLength();
  const ZChar* text = GetCString();
  // One byte per character would read back as UTF-16 when the first two bytes form a mark and
  // an even count follows: such a text is written with a real mark instead.
  const bool looksMarked = count >= 2 && (count - 2) % 2 == 0 &&
                           ((text[0] == 0xFF && text[1] == 0xFE) || (text[0] == 0xFE && text[1] == 0xFF));
  const bool wide = inForceUnicode || HasWideChars() || looksMarked;
  // "abc" takes 3 bytes narrow and 2 + 6 = 8 wide. An empty narrow text has no bytes, and then no
  // buffer is allocated.
  const uint32 byteCount = wide ? 2 + 2 * uint32(count) : uint32(count);
  uint8* bytes = byteCount > 0 ? static_cast<uint8*>(ZFAlloc(int32(byteCount), 8)) : nullptr;
  if (wide)
  {
    bytes[0] = 0xFF;
    bytes[1] = 0xFE;
    for (int32 i = 0; i < count; ++i)
    {
      // The low byte goes first whatever the machine's byte order, matching the FF FE mark that
      // LoadFromFile recognises.
      bytes[2 + 2 * i] = uint8(text[i] & 0xFF);
      bytes[3 + 2 * i] = uint8(text[i] >> 8);
    }
  }
  else
  {
    for (int32 i = 0; i < count; ++i)
      bytes[i] = uint8(text[i]);
  }
  // Never written in place: a failed save leaves the old file (the failure is logged, and the
  // caller learns it from the result).
  const bool saved = ZFSaveFileSafely(inFileName, bytes, int32(byteCount)) == ESFR_Saved;
  if (bytes)
    ZFFree(bytes);
  return saved;
}

// ---------------------------------------------------------------------------------------------
// Key = value parsers

float ZUString::GetFloatForKey(const ZChar* inKey, float inDefault) const
{
  const ZChar* cursor = FindValueStart(*this, inKey);
  // The default stands for a missing key or '='. A value that is present but does not parse gives
  // 0 instead.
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
  // The parser receives the text directly after '='; no whitespace is skipped here, unlike in
  // GetFloatForKey.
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
  // Only blanks are skipped, so a key with nothing after its '=' yields an empty value rather than
  // the next line's text.
  while (IsBlank(*cursor))
    ++cursor;
  const ZChar* end = cursor;
  if (inStopAtCloser)
  {
    // For values inside a tag or braces: key x in "<a x=5>" gives "5".
    while (*end && !ZFIsWhitespace(*end) && *end != u'>' && *end != u'}' && *end != u']')
      ++end;
  }
  else
  {
    // Spaces inside the value are kept, as the line feed or the end of the text is what stops it.
    while (*end && *end != u'\n')
      ++end;
  }
  SetText(outValue, cursor, end);
  return outValue;
}

ZCByteColor& ZUString::GetColorForKey(ZCByteColor& outColor, const ZChar* inKey) const
{
  // Opaque black is the answer for a missing key, and components the text leaves out keep these
  // values: "255,128" gives 255, 128, 0, 255.
  outColor = ZCByteColor(0, 0, 0, 255);
  const ZChar* cursor = FindValueStart(*this, inKey);
  if (!cursor)
    return outColor;
  uint8* components[4] = {&outColor.mR, &outColor.mG, &outColor.mB, &outColor.mA};
  for (int32 i = 0; i < 4 && *cursor; ++i)
  {
    *components[i] = uint8(ZFStrToULong(cursor, nullptr, 10));
    // ZFStrToULong is given no end pointer, so the cursor finds the comma itself. An empty
    // component reads as 0: "10,,30" gives 10, 0, 30 and alpha 255.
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
  // Closing tags give the same name as opening ones: "</font>" gives "font", and "<color=red>"
  // gives "color" because '=' ends the name.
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
  // Collected apart from outText, because outText may be this string while the cursor still reads
  // its buffer.
  ZUString result(u"");
  const ZChar* cursor = GetCString();
  while (*cursor)
  {
    // ZFReadToken moves the cursor past the token it returns, which is what brings this loop to
    // its end.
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
  // The last dot decides: "a.tar.gz" gives "gz" here and "a.tar" from RemoveExtension.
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
  // Pieces are added after whatever outPieces already holds, and empty ones are dropped: "a,,b,"
  // split at "," adds "a" and "b".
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

// Returns 1 at the first unit that does not fit in a byte; SaveToFile uses this to choose two
// bytes per character.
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
  // A string without elements first gets its terminator, which makes index 0 valid.
  if (mChars.GetLength() == 0)
    mChars.Append(0);
  // The terminator's own index is allowed and inserts at the end of the text. The new units are 0
  // and would end the text early, so the caller has to fill them.
  ZFAssert(inIndex >= 0 && inIndex < mChars.GetLength() && inCount >= 0);
  if (inIndex < 0 || inIndex >= mChars.GetLength() || inCount <= 0)
    return;
  mChars.InsertZeroed(inIndex, inCount);
}

// ---------------------------------------------------------------------------------------------
// Text expander trees (see foundation/io/TextExpander.h)

// Nodes the parse on this thread may still make; a parse of depth 0 starts a new count.
static thread_local int32 sNodesLeft = 0;

void ZUString::ParseIntoTextExpanderNode(ZUTextExpanderNode& ioNode, int32 inDepth) const
{
  // Nested calls pass a depth above 0 and so draw on the same count, which limits the whole tree
  // rather than each level.
  if (inDepth == 0)
    sNodesLeft = kTextExpanderMaxNodes;
  // Only the child lists are reset; the node's text and flags stay as the caller set them.
  ioNode.mChildren.Clear(0);
  ioNode.mVariableChildren.Clear(0);
  const ZChar* cursor = GetCString();
  while (*cursor)
  {
    ZUString token = ZFReadToken(cursor);
    // The node is constructed in place in the slot that AddEmpty returns.
    ZUTextExpanderNode* child = ::new (static_cast<void*>(ioNode.mChildren.AddEmpty())) ZUTextExpanderNode();
    const ZChar first = token[0];
    if (sNodesLeft > 0)
      --sNodesLeft;
    // At either limit the token is kept as plain text with its brackets. This also ends the
    // recursion when a localised text leads back to itself.
    if ((first == u'{' || first == u'[') && inDepth < kTextExpanderMaxDepth && sNodesLeft > 0)
    {
      child->mHasVariables = first == u'{' ? 1 : 0;
      child->mIsVariable = child->mHasVariables;
      // The inside: without the opener and the character the token ends with.
      const int32 length = token.GetStringLength();
      ZUString inside;
      // "{abc}" has length 5, so 3 units from index 1 give "abc". A lone opener has no inside.
      if (length >= 2)
        token.GetSubString(inside, 1, length - 2);
      else
        inside = ZUString(u"");
      // Localised keys: <DataText>
      if (first == u'[')
        inside = gIniCache.GetLocalizedString(inside.GetCString());
      // For '[' this is the localised text, not the key, and the recursive call parses it, so
      // references within it are expanded as well.
      child->mText = inside;
      // The child's own references; the child array may move while the grandchildren are
      // built, so the child is addressed by index from here on.
      const int32 childIndex = ioNode.mChildren.GetLength() - 1;
      ZUTextExpanderNode expanded;
      expanded.mHasVariables = child->mHasVariables;
      expanded.mText = child->mText;
      inside.ParseIntoTextExpanderNode(expanded, inDepth + 1);
      // Variables are reported upwards: a '[' node whose text contains a '{' reference gets
      // mHasVariables 1 while its mIsVariable stays 0. The indices refer to the child's own
      // mChildren.
      for (int32 i = 0; i < expanded.mChildren.GetLength(); ++i)
      {
        if (expanded.mChildren[i].mHasVariables)
        {
          expanded.mHasVariables = 1;
          expanded.mVariableChildren.Append(i);
        }
      }
      ZUTextExpanderNode& stored = ioNode.mChildren[childIndex];
      stored.mHasVariables = expanded.mHasVariables;
      stored.mVariableChildren = expanded.mVariableChildren;
      // The cast offers the subtree for moving instead of copying; expanded is not read after
      // this.
      stored.mChildren = static_cast<ZUArray<ZUTextExpanderNode>&&>(expanded.mChildren);
    }
    else
    {
      child->mHasVariables = 0;
      child->mText = token;
    }
  }
}

ZUString ToLowerCopy(const ZUString& inText)
{
  ZUString copy(inText);
  // Changed through the copy's array; the loop ends before the terminator, and inText stays as it
  // was.
  ZUArray<ZChar>& chars = copy.GetArray();
  for (int32 i = 0; i < copy.GetStringLength(); ++i)
    chars[i] = ZFToLower(chars[i]);
  return copy;
}
