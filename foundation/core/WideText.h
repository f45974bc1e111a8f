// Wide-text runtime: the engine's own functions over zero-terminated UTF-16 texts, in place
// of the C library's wide-text functions (wchar_t is 32-bit here and never holds engine text).
// Everything counts UTF-16 code units; case changes touch the ASCII letters only.
#pragma once

#include "foundation/core/ZarnithTypes.h"

// Number of code units before the terminator.
int32 ZFStrLen(const ZChar* inText);
// Number of bytes before the terminator of an 8-bit text; the platform layer defines it.
int32 ZFStrLen(const char* inText);

// Code-unit order: negative, 0 or positive.
int ZFStrCmp(const ZChar* inA, const ZChar* inB);
// As ZFStrCmp with A-Z folded to a-z.
int ZFStrICmp(const ZChar* inA, const ZChar* inB);
// As ZFStrCmp over at most inCount code units.
int ZFStrNCmp(const ZChar* inA, const ZChar* inB, int32 inCount);

// First occurrence of inFind in inText (inText itself for an empty inFind), or null.
const ZChar* ZFStrStr(const ZChar* inText, const ZChar* inFind);
ZChar* ZFStrStr(ZChar* inText, const ZChar* inFind);

// Decimal integer: leading whitespace, optional sign, digits; 0 when nothing parses; values
// beyond the int32 range saturate.
int32 ZFStrToInt(const ZChar* inText);
// Floating-point number as the C library reads it; 0 when nothing parses.
float ZFStrToFloat(const ZChar* inText);
double ZFStrToDouble(const ZChar* inText);
// Unsigned 64-bit integer in radix 2-36 (0: from the prefix "0x", "0" or none); leading
// whitespace, optional sign (a minus negates modulo 2^64); overflow gives 0xFFFFFFFFFFFFFFFF.
uint64 ZFStrToUInt64(const ZChar* inText, int inRadix);
// Unsigned 32-bit integer read like ZFStrToUInt64; overflow gives 0xFFFFFFFF. outEnd (may be
// null) receives the position after the number, or inText when there is none.
uint32 ZFStrToULong(const ZChar* inText, const ZChar** outEnd, int inRadix);

// Copies at most inCount code units of inSrc into a buffer of inDestLen units and terminates
// it. A text that does not fit is cut at inDestLen - 1 units. Returns 0 when nothing was cut
// for lack of room, else 1; nothing is written when inDestLen < 1.
int ZFStrNCopy(ZChar* outDest, int32 inDestLen, const ZChar* inSrc, int32 inCount);

inline ZChar ZFToUpper(ZChar inChar)
{
  return (inChar >= u'a' && inChar <= u'z') ? static_cast<ZChar>(inChar - (u'a' - u'A')) : inChar;
}

inline ZChar ZFToLower(ZChar inChar)
{
  return (inChar >= u'A' && inChar <= u'Z') ? static_cast<ZChar>(inChar + (u'a' - u'A')) : inChar;
}

// Tab, line feed, carriage return, space and the ideographic space; nothing else.
inline bool ZFIsWhitespace(ZChar inChar)
{
  return inChar == 9 || inChar == 10 || inChar == 13 || inChar == 32 || inChar == 0x3000;
}

inline bool ZFIsDigit(ZChar inChar)
{
  return inChar >= u'0' && inChar <= u'9';
}

// Advances over whitespace; true when it reached the terminator.
bool ZFSkipWhitespace(const ZChar*& ioCursor);
inline bool ZFSkipWhitespace(ZChar*& ioCursor)
{
  const ZChar* cursor = ioCursor;
  const bool atEnd = ZFSkipWhitespace(cursor);
  ioCursor += cursor - ioCursor;
  return atEnd;
}

// Advances to the next whitespace character or the terminator.
void ZFSkipToWhitespace(const ZChar*& ioCursor);
inline void ZFSkipToWhitespace(ZChar*& ioCursor)
{
  const ZChar* cursor = ioCursor;
  ZFSkipToWhitespace(cursor);
  ioCursor += cursor - ioCursor;
}

// The first whitespace character, or the terminator.
const ZChar* ZFFindWhitespace(const ZChar* inText);

// Index of the first inChar before the terminator, or -1.
int32 ZFFindChar(const ZChar* inText, ZChar inChar);
