// The engine's string: a growable buffer of UTF-16 code units, stored as a dynamic array of
// characters. The length counts the terminating 0 (0 when the string holds no text at all);
// copies take exactly what they need, and every append that adds text reallocates.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZarnithTypes.h"

class ZUString
{
public:
  // No buffer: length 0, capacity 0.
  ZUString() = default;
  // From a zero-terminated text (not null): capacity and length = characters + 1.
  ZUString(const ZChar* inText);
  // From inCount >= 0 characters of inText, then a terminator.
  ZUString(const ZChar* inText, int32 inCount);
  // From 8-bit text through the platform code page.
  ZUString(const char* inText);
  ZUString(const ZUString& inOther);
  ~ZUString() = default;

  ZUString& operator=(const ZUString& inOther)
  {
    CopyFrom(inOther);
    return *this;
  }
  // Takes exactly the source's length as capacity; an empty source releases the buffer.
  void CopyFrom(const ZUString& inOther);

  // Characters stored, terminator included: 0 or at least 1.
  int32 GetLength() const { return mChars.GetLength(); }
  // Characters before the terminator.
  int32 GetStringLength() const { return mChars.GetLength() > 0 ? mChars.GetLength() - 1 : 0; }
  int32 GetCapacity() const { return mChars.GetCapacity(); }
  // Never null: a string without a buffer gives an empty text.
  const ZChar* GetCString() const { return mChars.GetBasePtr() ? mChars.GetBasePtr() : EmptyText(); }
  // No bounds test.
  ZChar& operator[](int32 inIndex) { return mChars[inIndex]; }
  const ZChar& operator[](int32 inIndex) const { return mChars[inIndex]; }

  // Case-sensitive comparisons. Both empty forms compare equal; a null text counts as empty.
  bool operator==(const ZChar* inText) const;
  bool operator==(const ZUString& inOther) const;
  bool operator!=(const ZChar* inText) const;
  bool operator!=(const ZUString& inOther) const;

  // Appends inOther's text. Capacity becomes (capacity - 1, or 0) + inOther's capacity.
  void Append(const ZUString& inOther);
  ZUString& operator+=(const ZUString& inOther)
  {
    Append(inOther);
    return *this;
  }
  ZUString operator+(const ZUString& inOther) const;

  // printf-style formatting (see TextFormat.h), cut at 8192 characters.
  static ZUString Format(const ZChar* inFormat, ...);

  // Index of the first occurrence of inText, or -1.
  int32 Find(const ZChar* inText) const;
  bool Contains(const ZUString& inOther) const { return Find(inOther.GetCString()) != -1; }
  // First / last occurrence of inText, or null.
  const ZChar* FindText(const ZChar* inText) const;
  const ZChar* FindLast(const ZChar* inText) const;

  // outString = inCount characters from inStart; a negative count is first increased by
  // (characters - inStart + 1), so -1 takes the rest. Indices are not checked.
  void GetSubString(ZUString& outString, int32 inStart, int32 inCount) const;
  // Separator '/' when the text holds one, else '\'. The path part ends with the separator
  // (empty when there is none); the file-name part follows it (the whole text when none).
  void GetPathPart(ZUString& outPath) const;
  void GetFileNamePart(ZUString& outName) const;

  // Copies with a-z upper-cased / A-Z lower-cased; every other character unchanged.
  ZUString ToUpper() const;
  ZUString GetLowerCase() const;
  // Replaces every inFrom by inTo; returns the length.
  int32 ReplaceChar(ZChar inFrom, ZChar inTo);
  // Decimal value of the text (leading whitespace, sign); 0 without characters.
  int32 ToInt() const;

  // The three words, for code that handles strings as character arrays.
  ZUArray<ZChar>& GetArray() { return mChars; }
  const ZUArray<ZChar>& GetArray() const { return mChars; }

private:
  static const ZChar* EmptyText();

  ZUArray<ZChar> mChars;
};

// Reflection and streams treat a string as a character array's three words.
static_assert(sizeof(ZUString) == sizeof(ZUArray<ZChar>), "a string is laid out as an array");

// An empty text with its own one-character buffer.
extern ZUString gEmptyString;

// Skips whitespace, then sets outWord to the characters up to the next whitespace or the end
// (possibly none); the cursor is left on the character after the word.
void ZFGetNextWord(ZUString& outWord, const ZChar*& ioCursor);
void ZFGetNextWord(ZUString& outWord, ZChar*& ioCursor);
