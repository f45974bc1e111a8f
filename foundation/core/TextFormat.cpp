/*
 * Formats UTF-16 text in one pass over the format string: plain units are copied, and each '%'
 * goes to ParseSpec, which fills a Spec, and then to PutField, which takes the arguments and
 * writes the field. Texts, single units and plain signed integers are produced directly; other
 * numbers go through snprintf with a rebuilt 8-bit format, and the result is widened. Everything
 * is written through Output, which drops what exceeds its limit. Arguments are read purely by what
 * the format says, so a type that does not match its conversion also upsets the fields after it.
 */
#include "foundation/core/TextFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace
{
// These limits bound the padding loops and the digits buffer in PutField, whose size is computed
// from them.
constexpr int32 kMaxWidth = 1024;
constexpr int32 kMaxPrecision = 512;

// mLimit leaves out the terminator, so mDest[mCount] can still be written when the output is full.
struct Output
{
  ZChar* mDest;
  int32 mCount;
  int32 mLimit;

  bool IsFull() const { return mCount >= mLimit; }
  void Put(ZChar inChar)
  {
    if (mCount < mLimit)
      mDest[mCount++] = inChar;
  }
  void Repeat(ZChar inChar, int32 inCount)
  {
    for (int32 i = 0; i < inCount; ++i)
      Put(inChar);
  }
};

// ll and I64 share EL_LongLong, since both read a long long.
enum ELength
{
  EL_None,
  EL_Char,
  EL_Short,
  EL_Long,
  EL_LongLong,
  EL_Size,
  EL_Max,
  EL_PtrDiff,
  EL_Int32,
};

struct Spec
{
  char mFlags[8];
  // At most 7, the number of flags BuildNarrowSpec leaves room for.
  int mFlagCount = 0;
  bool mLeft = false;
  int32 mWidth = -1;  // -1: none
  bool mWidthFromArg = false;
  int32 mPrecision = -1;  // -1: none
  bool mPrecisionFromArg = false;
  ELength mLength = EL_None;
  ZChar mConversion = 0;
};

// Saturates at INT32_MAX but still consumes every digit, so the cursor ends after the number. For
// "99999999999" value reaches 9999999999, stops growing, and INT32_MAX is returned.
int32 ReadNumber(const ZChar*& ioCursor)
{
  int64 value = 0;
  while (*ioCursor >= u'0' && *ioCursor <= u'9')
  {
    if (value < INT32_MAX)
      value = value * 10 + (*ioCursor - u'0');
    ++ioCursor;
  }
  return value > INT32_MAX ? INT32_MAX : static_cast<int32>(value);
}

// Parses one specification after its '%'; returns false when it is not one this formatter
// knows, leaving ioCursor where parsing stopped.
bool ParseSpec(const ZChar*& ioCursor, Spec& outSpec)
{
  for (;;)
  {
    // A leading '0' is taken here as a flag, so "%08d" parses as flag '0' and width 8.
    const ZChar c = *ioCursor;
    if (c != u'-' && c != u'+' && c != u' ' && c != u'#' && c != u'0')
      break;
    // Set even when mFlags is full, so padding done here still honours a late '-'.
    if (c == u'-')
      outSpec.mLeft = true;
    if (outSpec.mFlagCount < static_cast<int>(sizeof(outSpec.mFlags)) - 1)
      outSpec.mFlags[outSpec.mFlagCount++] = static_cast<char>(c);
    ++ioCursor;
  }
  if (*ioCursor == u'*')
  {
    // Only noted here; PutField takes the argument, because a specification refused further on
    // must take none.
    outSpec.mWidthFromArg = true;
    ++ioCursor;
  }
  else if (*ioCursor >= u'0' && *ioCursor <= u'9')
  {
    outSpec.mWidth = ReadNumber(ioCursor);
  }
  if (*ioCursor == u'.')
  {
    ++ioCursor;
    if (*ioCursor == u'*')
    {
      outSpec.mPrecisionFromArg = true;
      ++ioCursor;
    }
    else
    {
      // A '.' without digits reads as precision 0, as in C: "%.f" prints no decimals.
      outSpec.mPrecision = ReadNumber(ioCursor);
    }
  }
  switch (*ioCursor)
  {
    case u'h':
      ++ioCursor;
      outSpec.mLength = EL_Short;
      if (*ioCursor == u'h')
      {
        ++ioCursor;
        outSpec.mLength = EL_Char;
      }
      break;
    case u'l':
      ++ioCursor;
      outSpec.mLength = EL_Long;
      if (*ioCursor == u'l')
      {
        ++ioCursor;
        outSpec.mLength = EL_LongLong;
      }
      break;
    case u'z':
      ++ioCursor;
      outSpec.mLength = EL_Size;
      break;
    case u'j':
      ++ioCursor;
      outSpec.mLength = EL_Max;
      break;
    case u't':
      ++ioCursor;
      outSpec.mLength = EL_PtrDiff;
      break;
    case u'I':
      // The units are tested in order, so a format that ends after the 'I' is not read past its
      // terminator.
      if (ioCursor[1] == u'6' && ioCursor[2] == u'4')
      {
        ioCursor += 3;
        outSpec.mLength = EL_LongLong;
      }
      else if (ioCursor[1] == u'3' && ioCursor[2] == u'2')
      {
        ioCursor += 3;
        outSpec.mLength = EL_Int32;
      }
      else
      {
        return false;
      }
      break;
    default:
      break;
  }
  const ZChar conversion = *ioCursor;
  switch (conversion)
  {
    case u'd':
    case u'i':
    case u'u':
    case u'o':
    case u'x':
    case u'X':
      break;
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G':
    case u'a':
    case u'A':
    case u'p':
    case u'%':
      // The 'l' is accepted and has no effect: "%lf" reads a double just as "%f" does.
      if (outSpec.mLength != EL_None && outSpec.mLength != EL_Long)
        return false;
      break;
    case u'c':
    case u's':
      if (outSpec.mLength != EL_None && outSpec.mLength != EL_Long && outSpec.mLength != EL_Short)
        return false;
      break;
    default:
      return false;
  }
  // The cursor passes the conversion only on success. On failure it rests on the unit that did not
  // fit, which ZFVFormat then copies along with the rest.
  ++ioCursor;
  outSpec.mConversion = conversion;
  return true;
}

// Pads a field of inLength characters to the requested width.
struct Padding
{
  int32 mBefore;
  int32 mAfter;
};

// Width 8 and length 5 give 3 spaces, after the text with '-' and before it otherwise. A width of
// -1 is never above the length, so it gives none.
Padding PaddingFor(const Spec& inSpec, int32 inLength)
{
  const int32 fill = inSpec.mWidth > inLength ? inSpec.mWidth - inLength : 0;
  return inSpec.mLeft ? Padding{0, fill} : Padding{fill, 0};
}

void PutWideText(Output& ioOut, const Spec& inSpec, const ZChar* inText)
{
  if (!inText)
    inText = u"(null)";
  int32 length = 0;
  while (inText[length] && (inSpec.mPrecision < 0 || length < inSpec.mPrecision))
    ++length;
  const Padding pad = PaddingFor(inSpec, length);
  ioOut.Repeat(u' ', pad.mBefore);
  for (int32 i = 0; i < length && !ioOut.IsFull(); ++i)
    ioOut.Put(inText[i]);
  ioOut.Repeat(u' ', pad.mAfter);
}

void PutNarrowText(Output& ioOut, const Spec& inSpec, const char* inText)
{
  if (!inText)
    inText = "(null)";
  int32 length = 0;
  while (inText[length] && (inSpec.mPrecision < 0 || length < inSpec.mPrecision))
    ++length;
  const Padding pad = PaddingFor(inSpec, length);
  ioOut.Repeat(u' ', pad.mBefore);
  // The cast to unsigned char keeps bytes from 0x80 up at 0x80 to 0xFF; a signed char would be
  // sign-extended to 0xFF80 and above.
  for (int32 i = 0; i < length && !ioOut.IsFull(); ++i)
    ioOut.Put(static_cast<unsigned char>(inText[i]));
  ioOut.Repeat(u' ', pad.mAfter);
}

// Writes inValue in decimal, most significant digit first; returns the digit count.
int AppendDecimal(char* outText, uint32 inValue)
{
  char reversed[12];
  int count = 0;
  // Runs at least once, so 0 gives "0". A uint32 has at most 10 digits, which fit in reversed.
  do
  {
    reversed[count++] = static_cast<char>('0' + inValue % 10);
    inValue /= 10;
  } while (inValue);
  for (int i = 0; i < count; ++i)
    outText[i] = reversed[count - 1 - i];
  return count;
}

// Builds the C format of one numeric field: flags, width, precision, then inTail.
void BuildNarrowSpec(char* outSpec, const Spec& inSpec, const char* inTail)
{
  // Room: '%', 7 flags, 2 x 11 digits and a point, a 3-character tail, the terminator.
  int used = 0;
  // "%-8.3d" becomes "%-8.3lld". A '*' has already been replaced by its number, so the snprintf
  // call needs the value as its only argument.
  outSpec[used++] = '%';
  for (int i = 0; i < inSpec.mFlagCount; ++i)
    outSpec[used++] = inSpec.mFlags[i];
  if (inSpec.mWidth >= 0)
    used += AppendDecimal(outSpec + used, static_cast<uint32>(inSpec.mWidth));
  if (inSpec.mPrecision >= 0)
  {
    outSpec[used++] = '.';
    used += AppendDecimal(outSpec + used, static_cast<uint32>(inSpec.mPrecision));
  }
  for (int i = 0; inTail[i]; ++i)
    outSpec[used++] = inTail[i];
  outSpec[used] = 0;
}

// inCount is what snprintf returned: negative on an error, which writes nothing, or the full
// length wanted, which is cut to what the buffer holds without its terminator.
void PutNarrowDigits(Output& ioOut, const char* inDigits, int inCount, size_t inSize)
{
  if (inCount < 0)
    return;
  if (static_cast<size_t>(inCount) >= inSize)
    inCount = static_cast<int>(inSize) - 1;
  for (int i = 0; i < inCount && !ioOut.IsFull(); ++i)
    ioOut.Put(static_cast<unsigned char>(inDigits[i]));
}

// A char or short arrives promoted to int, so it is read as int and then narrowed: "%hhd" with 300
// prints 44. The list is passed by reference so that the next read continues after this argument.
int64 ReadSigned(const Spec& inSpec, va_list& ioArgs)
{
  switch (inSpec.mLength)
  {
    case EL_Char:
      return static_cast<signed char>(va_arg(ioArgs, int));
    case EL_Short:
      return static_cast<short>(va_arg(ioArgs, int));
    case EL_Long:
      return va_arg(ioArgs, long);
    case EL_LongLong:
      return va_arg(ioArgs, long long);
    case EL_Size:
      return static_cast<int64>(va_arg(ioArgs, size_t));
    case EL_Max:
      return static_cast<int64>(va_arg(ioArgs, intmax_t));
    case EL_PtrDiff:
      return va_arg(ioArgs, ptrdiff_t);
    case EL_Int32:
    case EL_None:
    default:
      return va_arg(ioArgs, int);
  }
}

// Narrows as ReadSigned does, without the sign: "%hhu" with -1 prints 255.
uint64 ReadUnsigned(const Spec& inSpec, va_list& ioArgs)
{
  switch (inSpec.mLength)
  {
    case EL_Char:
      return static_cast<unsigned char>(va_arg(ioArgs, unsigned int));
    case EL_Short:
      return static_cast<unsigned short>(va_arg(ioArgs, unsigned int));
    case EL_Long:
      return va_arg(ioArgs, unsigned long);
    case EL_LongLong:
      return va_arg(ioArgs, unsigned long long);
    case EL_Size:
      return va_arg(ioArgs, size_t);
    case EL_Max:
      return static_cast<uint64>(va_arg(ioArgs, uintmax_t));
    case EL_PtrDiff:
      return static_cast<uint64>(va_arg(ioArgs, ptrdiff_t));
    case EL_Int32:
    case EL_None:
    default:
      return va_arg(ioArgs, unsigned int);
  }
}

void PutField(Output& ioOut, Spec& ioSpec, va_list& ioArgs)
{
  // Arguments are taken in C's order: width, precision, then the value.
  if (ioSpec.mWidthFromArg)
  {
    const int width = va_arg(ioArgs, int);
    if (width < 0)
    {
      ioSpec.mLeft = true;
      if (ioSpec.mFlagCount < static_cast<int>(sizeof(ioSpec.mFlags)) - 1)
        ioSpec.mFlags[ioSpec.mFlagCount++] = '-';
      // A negative width means left-aligned in its absolute value. INT32_MIN has no positive
      // counterpart in an int, so it becomes INT32_MAX and is clamped below.
      ioSpec.mWidth = width == INT32_MIN ? INT32_MAX : -width;
    }
    else
    {
      ioSpec.mWidth = width;
    }
  }
  if (ioSpec.mPrecisionFromArg)
  {
    const int precision = va_arg(ioArgs, int);
    // As in C, a negative precision argument counts as none given.
    ioSpec.mPrecision = precision < 0 ? -1 : precision;
  }
  // Clamped after the '*' arguments are read, so widths from the format and from the caller obey
  // the same limit.
  if (ioSpec.mWidth > kMaxWidth)
    ioSpec.mWidth = kMaxWidth;
  if (ioSpec.mPrecision > kMaxPrecision)
    ioSpec.mPrecision = kMaxPrecision;

  char narrowSpec[48];
  // Wide enough for any clamped field: sign, 309 integer digits, point, 512 decimals.
  char digits[kMaxWidth + kMaxPrecision + 400];
  switch (ioSpec.mConversion)
  {
    // Any width is ignored for "%%", though a '*' in it has already taken its argument.
    case u'%':
      ioOut.Put(u'%');
      return;
    case u'c':
    {
      const ZChar c = static_cast<ZChar>(va_arg(ioArgs, int));
      const Padding pad = PaddingFor(ioSpec, 1);
      ioOut.Repeat(u' ', pad.mBefore);
      ioOut.Put(c);
      ioOut.Repeat(u' ', pad.mAfter);
      return;
    }
    case u's':
      // Only 'l' selects ZChar text; "%hs" reads 8-bit text like "%s".
      if (ioSpec.mLength == EL_Long)
        PutWideText(ioOut, ioSpec, va_arg(ioArgs, const ZChar*));
      else
        PutNarrowText(ioOut, ioSpec, va_arg(ioArgs, const char*));
      return;
    case u'd':
    case u'i':
    {
      const long long value = ReadSigned(ioSpec, ioArgs);
      // Any flag, width or precision sends the value through snprintf below. The magnitude is
      // negated as unsigned because the lowest long long has no positive counterpart.
      if (ioSpec.mFlagCount == 0 && ioSpec.mWidth < 0 && ioSpec.mPrecision < 0)
      {
        // The common plain field, without a trip through the C library.
        unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
        char reversed[24];
        int count = 0;
        do
        {
          reversed[count++] = static_cast<char>('0' + magnitude % 10);
          magnitude /= 10;
        } while (magnitude);
        if (value < 0)
          ioOut.Put(u'-');
        // Digits were collected from the lowest up, so they are written back to front.
        while (count > 0)
          ioOut.Put(static_cast<ZChar>(reversed[--count]));
        return;
      }
      // The value is a long long whatever its length modifier was, so "lld" fits every case.
      BuildNarrowSpec(narrowSpec, ioSpec, "lld");
      PutNarrowDigits(ioOut, digits, std::snprintf(digits, sizeof(digits), narrowSpec, value),
                      sizeof(digits));
      return;
    }
    case u'u':
    case u'o':
    case u'x':
    case u'X':
    {
      const unsigned long long value = ReadUnsigned(ioSpec, ioArgs);
      // ReadUnsigned has widened the value, so only the conversion letter varies: "%hx" is printed
      // with "%llx".
      const char tail[] = {'l', 'l', static_cast<char>(ioSpec.mConversion), 0};
      BuildNarrowSpec(narrowSpec, ioSpec, tail);
      PutNarrowDigits(ioOut, digits, std::snprintf(digits, sizeof(digits), narrowSpec, value),
                      sizeof(digits));
      return;
    }
    case u'p':
    {
      const void* value = va_arg(ioArgs, const void*);
      BuildNarrowSpec(narrowSpec, ioSpec, "p");
      PutNarrowDigits(ioOut, digits, std::snprintf(digits, sizeof(digits), narrowSpec, value),
                      sizeof(digits));
      return;
    }
    default:
    {
      // Reached by the f, e, g and a conversions in either case. A float argument arrives as
      // double by the language's promotion.
      const double value = va_arg(ioArgs, double);
      const char tail[] = {static_cast<char>(ioSpec.mConversion), 0};
      BuildNarrowSpec(narrowSpec, ioSpec, tail);
      PutNarrowDigits(ioOut, digits, std::snprintf(digits, sizeof(digits), narrowSpec, value),
                      sizeof(digits));
      return;
    }
  }
}
}  // namespace

int32 ZFVFormat(ZChar* outDest, int32 inDestLen, int32 inMaxChars, const ZChar* inFormat, va_list inArgs)
{
  if (inDestLen < 1)
    return 0;
  // One unit is kept for the terminator: a buffer of 16 gives a limit of 15, or of 5 when
  // inMaxChars is 5.
  int32 limit = inDestLen - 1;
  if (inMaxChars >= 0 && inMaxChars < limit)
    limit = inMaxChars;
  Output out{outDest, 0, limit};

  va_list args;
  // Reading from a copy leaves the caller's list where it was. It also gives PutField a real
  // va_list to refer to where that type is an array and the parameter has decayed to a pointer.
  va_copy(args, inArgs);
  const ZChar* cursor = inFormat;
  while (*cursor && !out.IsFull())
  {
    if (*cursor != u'%')
    {
      out.Put(*cursor++);
      continue;
    }
    const ZChar* start = cursor++;
    Spec spec;
    if (ParseSpec(cursor, spec))
    {
      PutField(out, spec, args);
    }
    else
    {
      // Unknown: copied as written, no argument taken.
      if (*cursor)
        ++cursor;
      // "%q" and "%5n" come out unchanged, and a lone '%' at the end of the format is copied by
      // itself.
      for (const ZChar* c = start; c < cursor; ++c)
        out.Put(*c);
    }
  }
  va_end(args);
  outDest[out.mCount] = 0;
  return out.mCount;
}

int32 ZFFormat(ZChar* outDest, int32 inDestLen, int32 inMaxChars, const ZChar* inFormat, ...)
{
  va_list args;
  va_start(args, inFormat);
  const int32 count = ZFVFormat(outDest, inDestLen, inMaxChars, inFormat, args);
  va_end(args);
  return count;
}
