// The engine's string: a growable buffer of UTF-16 code units, stored as a dynamic array of
// characters. The length counts the terminating 0 (0 when the string holds no text at all);
// copies take exactly what they need, and every append that adds text reallocates.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZarnithTypes.h"

struct ZCByteColor;
class ZUTextExpanderNode;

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
  // The buffer itself: null when the string has none (two strings own the same buffer only
  // when one is a raw copy of the other).
  const ZChar* GetBasePtr() const { return mChars.GetBasePtr(); }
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

  // ---- Text files and key-value parsing (encodings: foundation/io/TextFile.h) ----

  // The file's whole text: UTF-16 after a byte-order mark of either order (with an even rest),
  // else one character per byte. A file that cannot be opened is logged and gives "".
  // An empty file leaves the string as it was.
  void LoadFromFile(const ZChar* inFileName);
  // Writes the text as the file's whole content, one byte per character unless inForceUnicode
  // is set, a character is above 255, or the bytes would read back as a byte-order mark and
  // an even rest (then FF FE and UTF-16LE). False when the file could
  // not be created; nothing is written then.
  bool SaveToFile(const ZChar* inFileName, int32 inForceUnicode) const;
  // The value after the first occurrence of inKey anywhere in the text (no word boundary),
  // optional whitespace and '='; the default, or an empty result, when there is none.
  float GetFloatForKey(const ZChar* inKey, float inDefault) const;
  int32 GetIntForKey(const ZChar* inKey, int32 inDefault, int32 inBase) const;
  // inStopAtCloser 1: up to whitespace or '>', '}', ']'; 0: up to the next line feed.
  ZUString& GetValueForKey(ZUString& outValue, const ZChar* inKey, int32 inStopAtCloser) const;
  // Up to four comma-separated components (red, green, blue, alpha); alpha defaults to 255.
  ZCByteColor& GetColorForKey(ZCByteColor& outColor, const ZChar* inKey) const;
  // Name of the tag the text starts with ("<name" or "</name"); "" for any other text.
  ZUString& GetTagName(ZUString& outName) const;
  // The text without its '<...>' tokens.
  ZUString& StripTags(ZUString& outText) const;
  // After / before the last '.'.
  ZUString& GetExtension(ZUString& outExtension) const;
  ZUString& RemoveExtension(ZUString& outText) const;
  // Appends the non-empty pieces between occurrences of inDelimiter.
  void Split(ZUArray<ZUString>& outPieces, const ZChar* inDelimiter) const;
  // 1 when a character is above 255.
  int32 HasWideChars() const;
  // Inserts inCount zero characters before inIndex (at most the terminator's index).
  void InsertZeroed(int32 inIndex, int32 inCount);
  // Rebuilds the node's children from this text (the tree: foundation/io/TextExpander.h).
  void ParseIntoTextExpanderNode(ZUTextExpanderNode& ioNode, int32 inDepth) const;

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

// A copy with every character passed through the C library's lower-casing in its default
// locale, so that only A to Z change (names compared without regard to case).
ZUString ToLowerCopy(const ZUString& inText);
