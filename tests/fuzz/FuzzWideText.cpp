// The number parsers and the formatter of the wide-text runtime on arbitrary text: numbers
// come from files, console lines and peers. The formatter gets fuzzed flags, widths,
// precisions and length modifiers, always with an argument of the conversion's own type.
#include "tests/fuzz/FuzzTarget.h"

#include <cmath>
#include <vector>

#include "foundation/core/TextFormat.h"
#include "foundation/core/WideText.h"

namespace
{
// The text: the input's units up to the first 0, always terminated.
std::vector<ZChar> TextOf(ZTFuzzInput& ioInput)
{
  std::vector<ZChar> text;
  while (ioInput.Left() >= 2)
  {
    const ZChar unit = ioInput.Take<ZChar>();
    if (unit == 0)
      break;
    text.push_back(unit);
  }
  text.push_back(0);
  return text;
}

void FuzzParsers(const ZChar* inText, int inRadix)
{
  (void)ZFStrToInt(inText);
  (void)ZFStrToFloat(inText);
  (void)ZFStrToDouble(inText);
  (void)ZFStrToUInt64(inText, inRadix);
  const ZChar* end = nullptr;
  (void)ZFStrToULong(inText, &end, inRadix);
  // The end lies inside the text.
  ZT_FUZZ_CHECK(end >= inText && end <= inText + ZFStrLen(inText));
}

// Formats one conversion built from the input, with an argument that matches it.
void FuzzOneConversion(ZTFuzzInput& ioInput, const ZChar* inText)
{
  static const char kFlags[] = "-+ #0";
  static const char kConversions[] = "diuoxXcsfFeEgGaAp%";
  std::vector<ZChar> format;
  const uint8_t flagBits = ioInput.Byte();
  format.push_back(u'%');
  for (int i = 0; i < 5; ++i)
    if (flagBits & (1 << i))
      format.push_back(ZChar(kFlags[i]));
  const uint8_t shape = ioInput.Byte();
  const int32 width = ioInput.Take<int32>();
  const int32 precision = ioInput.Take<int32>();
  const bool starWidth = shape & 1;
  const bool starPrecision = (shape & 2) && (shape & 8);  // '*' only after a '.'
  auto appendNumber = [&](int32 inValue)
  {
    const uint32 value = uint32(inValue) % 100000;  // digits as written in a format text
    ZChar digits[16];
    const int32 n = ZFFormat(digits, 16, -1, u"%u", value);
    format.insert(format.end(), digits, digits + n);
  };
  if (starWidth)
    format.push_back(u'*');
  else if (shape & 4)
    appendNumber(width);
  if (shape & 8)
  {
    format.push_back(u'.');
    if (starPrecision)
      format.push_back(u'*');
    else
      appendNumber(precision);
  }
  const char conversion = kConversions[ioInput.Byte() % (sizeof(kConversions) - 1)];
  const bool wideText = conversion == 's' && (shape & 16);
  if (wideText)
    format.push_back(u'l');
  else if ((conversion == 'd' || conversion == 'i' || conversion == 'u' || conversion == 'o' ||
            conversion == 'x' || conversion == 'X') &&
           (shape & 32))
  {
    format.push_back(u'l');
    format.push_back(u'l');
  }
  format.push_back(ZChar(conversion));
  format.push_back(0);

  const int32 destLength = 1 + ioInput.Byte() * 8;
  std::vector<ZChar> dest(size_t(destLength), 0xAAAA);
  const int32 maxChars = int32(int8_t(ioInput.Byte()));
  const uint64 bits = ioInput.Take<uint64>();
  double real;
  std::memcpy(&real, &bits, sizeof(real));
  const char narrow[] = "narrow";
  int32 written = 0;
  const ZChar* f = format.data();
  // Both '*' arguments come first, then the value.
  auto run = [&](auto inValue)
  {
    if (starWidth && starPrecision)
      written = ZFFormat(dest.data(), destLength, maxChars, f, width, precision, inValue);
    else if (starWidth)
      written = ZFFormat(dest.data(), destLength, maxChars, f, width, inValue);
    else if (starPrecision)
      written = ZFFormat(dest.data(), destLength, maxChars, f, precision, inValue);
    else
      written = ZFFormat(dest.data(), destLength, maxChars, f, inValue);
  };
  switch (conversion)
  {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
      if (shape & 32)
        run(static_cast<long long>(bits));
      else
        run(static_cast<int>(bits));
      break;
    case 'c':
      run(static_cast<int>(bits & 0xFFFF));
      break;
    case 's':
      if (wideText)
        run((shape & 64) ? static_cast<const ZChar*>(nullptr) : inText);
      else
        run((shape & 64) ? static_cast<const char*>(nullptr) : narrow);
      break;
    case 'p':
      run(reinterpret_cast<void*>(uintptr_t(bits)));
      break;
    case '%':
      run(0);
      break;
    default:
      run(real);
      break;
  }
  // Terminated inside the buffer, never past it.
  ZT_FUZZ_CHECK(written >= 0 && written < destLength);
  ZT_FUZZ_CHECK(dest[size_t(written)] == 0);
}
}  // namespace

static int FuzzWideText(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  ZTFuzzInput input(inData, inSize);
  static const int kRadixes[] = {0, 2, 8, 10, 16, 36, 1, -1, 37};
  const int radix = kRadixes[input.Byte() % 9];
  const uint8_t conversions = input.Byte() % 8;
  const std::vector<ZChar> text = TextOf(input);
  FuzzParsers(text.data(), radix);
  for (uint8_t i = 0; i < conversions && !input.AtEnd(); ++i)
    FuzzOneConversion(input, text.data());
  // The rest of the input as a format text of its own, with no arguments: only conversions
  // that take none ("%%", unknown ones) may appear, so every '%' is followed by one of those.
  std::vector<ZChar> format = TextOf(input);
  for (size_t i = 0; i + 2 < format.size(); ++i)
    if (format[i] == u'%')
      format[++i] = u'%';
  ZChar dest[64];
  ZT_FUZZ_CHECK(ZFFormat(dest, 64, -1, format.data()) < 64);
  return 0;
}

ZT_FUZZ_TARGET(widetext, FuzzWideText)
