/*
 * Walks raw zero-terminated UTF-16 texts unit by unit to compare, search, parse and copy them,
 * keeping no state between calls. The text pointers are read without a null test, so callers must
 * pass real texts. Both unsigned conversions go through ParseUnsigned and differ in the maximum
 * they pass, while floating-point text is narrowed to ASCII and handed to strtod.
 */
#include "foundation/core/WideText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

int32 ZFStrLen(const ZChar* inText)
{
  const ZChar* end = inText;
  while (*end)
    ++end;
  return static_cast<int32>(end - inText);
}

int ZFStrCmp(const ZChar* inA, const ZChar* inB)
{
  while (*inA && *inA == *inB)
  {
    ++inA;
    ++inB;
  }
  // The terminator counts as 0, so a text sorts before any longer one that it begins: "ab" against
  // "abc" gives 0 - 99 = -99.
  return static_cast<int>(*inA) - static_cast<int>(*inB);
}

int ZFStrICmp(const ZChar* inA, const ZChar* inB)
{
  ZChar a, b;
  do
  {
    a = ZFToLower(*inA++);
    b = ZFToLower(*inB++);
  } while (a && a == b);
  return static_cast<int>(a) - static_cast<int>(b);
}

int ZFStrNCmp(const ZChar* inA, const ZChar* inB, int32 inCount)
{
  for (int32 i = 0; i < inCount; ++i)
  {
    // Testing for the terminator after equal units stops the loop before it reads past the end of
    // two equal texts shorter than inCount.
    if (inA[i] != inB[i] || !inA[i])
      return static_cast<int>(inA[i]) - static_cast<int>(inB[i]);
  }
  return 0;
}

const ZChar* ZFStrStr(const ZChar* inText, const ZChar* inFind)
{
  if (!*inFind)
    return inText;
  for (; *inText; ++inText)
  {
    if (*inText != *inFind)
      continue;
    const ZChar* a = inText;
    const ZChar* b = inFind;
    while (*b && *a == *b)
    {
      ++a;
      ++b;
    }
    if (!*b)
      return inText;
  }
  return nullptr;
}

ZChar* ZFStrStr(ZChar* inText, const ZChar* inFind)
{
  return const_cast<ZChar*>(ZFStrStr(static_cast<const ZChar*>(inText), inFind));
}

// Whitespace as the C library's number parsers skip it.
static bool IsNumberSpace(ZChar inChar)
{
  return inChar == u' ' || (inChar >= 9 && inChar <= 13);
}

int32 ZFStrToInt(const ZChar* inText)
{
  while (IsNumberSpace(*inText))
    ++inText;
  bool negative = false;
  if (*inText == u'-' || *inText == u'+')
    negative = *inText++ == u'-';
  // Accumulate as a magnitude and stop growing once past the int32 range.
  const int64 limit = negative ? -static_cast<int64>(INT32_MIN) : INT32_MAX;
  int64 value = 0;
  for (; ZFIsDigit(*inText); ++inText)
  {
    // The clamp after each digit keeps value at 2147483648 or below, so the next multiplication by
    // 10 fits in int64 however many digits follow; "-2147483649" ends as -2147483648.
    value = value * 10 + (*inText - u'0');
    if (value > limit)
      value = limit;
  }
  return static_cast<int32>(negative ? -value : value);
}

double ZFStrToDouble(const ZChar* inText)
{
  while (IsNumberSpace(*inText))
    ++inText;
  // strtod reads the ASCII characters a number can be made of; anything else ends it.
  int32 count = 0;
  for (;; ++count)
  {
    const ZChar c = inText[count];
    const bool numberChar = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') ||
                            (c >= u'A' && c <= u'Z') || c == u'.' || c == u'+' || c == u'-';
    if (!numberChar)
      break;
  }
  char local[128];
  std::string large;
  char* narrow = local;
  // 127 characters and the terminator fit in the local buffer; from 128 on the string supplies the
  // room.
  if (count >= static_cast<int32>(sizeof(local)))
  {
    large.resize(static_cast<size_t>(count) + 1);
    narrow = large.data();
  }
  for (int32 i = 0; i < count; ++i)
    narrow[i] = static_cast<char>(inText[i]);
  narrow[count] = 0;
  return std::strtod(narrow, nullptr);
}

float ZFStrToFloat(const ZChar* inText)
{
  return static_cast<float>(ZFStrToDouble(inText));
}

static int DigitValue(ZChar inChar)
{
  if (inChar >= u'0' && inChar <= u'9')
    return inChar - u'0';
  if (inChar >= u'a' && inChar <= u'z')
    return inChar - u'a' + 10;
  if (inChar >= u'A' && inChar <= u'Z')
    return inChar - u'A' + 10;
  // Above the largest radix, 36, so a character that is no digit ends the reading loop in
  // ParseUnsigned.
  return 99;
}

// Shared reader of the unsigned conversions: saturates at inMax, a minus negates the result
// in the width of inMax.
static uint64 ParseUnsigned(const ZChar* inText, const ZChar** outEnd, int inRadix, uint64 inMax)
{
  const ZChar* cursor = inText;
  if (outEnd)
    *outEnd = inText;
  if (inRadix < 0 || inRadix == 1 || inRadix > 36)
    return 0;
  while (IsNumberSpace(*cursor))
    ++cursor;
  bool negative = false;
  if (*cursor == u'-' || *cursor == u'+')
    negative = *cursor++ == u'-';
  // The prefix counts if a hex digit follows it: "0xg" in radix 0 is read as the octal number 0,
  // and outEnd points at the x.
  const bool hexPrefix =
      cursor[0] == u'0' && (cursor[1] == u'x' || cursor[1] == u'X') && DigitValue(cursor[2]) < 16;
  if (inRadix == 0)
    inRadix = hexPrefix ? 16 : (cursor[0] == u'0' ? 8 : 10);
  if (inRadix == 16 && hexPrefix)
    cursor += 2;
  const uint64 radix = static_cast<uint64>(inRadix);
  uint64 value = 0;
  bool overflow = false;
  bool anyDigit = false;
  for (; DigitValue(*cursor) < inRadix; ++cursor)
  {
    anyDigit = true;
    const uint64 digit = static_cast<uint64>(DigitValue(*cursor));
    // Tested before multiplying, so value cannot wrap. With inMax 4294967295 and radix 10, value
    // 429496729 accepts the digit 5 but not 6. Later digits are still consumed, which puts outEnd
    // after the whole number.
    if (value > (inMax - digit) / radix)
      overflow = true;
    else
      value = value * radix + digit;
  }
  if (!anyDigit)
    return 0;
  if (outEnd)
    *outEnd = cursor;
  if (overflow)
    return inMax;
  // Two's complement negation masked to the width of inMax: "-1" gives 0xFFFFFFFF for the 32-bit
  // maximum.
  return negative ? ((~value + 1) & inMax) : value;
}

uint64 ZFStrToUInt64(const ZChar* inText, int inRadix)
{
  return ParseUnsigned(inText, nullptr, inRadix, UINT64_MAX);
}

uint32 ZFStrToULong(const ZChar* inText, const ZChar** outEnd, int inRadix)
{
  return static_cast<uint32>(ParseUnsigned(inText, outEnd, inRadix, UINT32_MAX));
}

int ZFStrNCopy(ZChar* outDest, int32 inDestLen, const ZChar* inSrc, int32 inCount)
{
  if (inDestLen < 1)
    return 1;
  int32 count = 0;
  // inCount is tested first, so inSrc needs no terminator within its first inCount units.
  while (count < inCount && inSrc[count])
    ++count;
  int cut = 0;
  if (count > inDestLen - 1)
  {
    count = inDestLen - 1;
    cut = 1;
  }
  for (int32 i = 0; i < count; ++i)
    outDest[i] = inSrc[i];
  outDest[count] = 0;
  return cut;
}

bool ZFSkipWhitespace(const ZChar*& ioCursor)
{
  while (ZFIsWhitespace(*ioCursor))
    ++ioCursor;
  return *ioCursor == 0;
}

void ZFSkipToWhitespace(const ZChar*& ioCursor)
{
  while (*ioCursor && !ZFIsWhitespace(*ioCursor))
    ++ioCursor;
}

const ZChar* ZFFindWhitespace(const ZChar* inText)
{
  ZFSkipToWhitespace(inText);
  return inText;
}

int32 ZFFindChar(const ZChar* inText, ZChar inChar)
{
  for (int32 i = 0; inText[i]; ++i)
  {
    if (inText[i] == inChar)
      return i;
  }
  return -1;
}
