/*
 * Converts by decoding one code point at a time and encoding it again through AppendUtf8 or
 * AppendUtf16. The forms that return a string do all the decoding and replacing; the bounded forms
 * call them for the full text and then cut the result to the buffer. Null text converts to empty
 * text, and input ends at its first zero unit.
 */
#include "compat/CompatText.h"

namespace
{
constexpr char32_t kReplacement = 0xFFFD;

// Expects a code point that is already checked. U+20AC takes the three-byte branch and becomes E2
// 82 AC.
void AppendUtf8(std::string& ioOut, char32_t inCode)
{
  if (inCode < 0x80)
  {
    ioOut += char(inCode);
  }
  else if (inCode < 0x800)
  {
    ioOut += char(0xC0 | (inCode >> 6));
    ioOut += char(0x80 | (inCode & 0x3F));
  }
  else if (inCode < 0x10000)
  {
    ioOut += char(0xE0 | (inCode >> 12));
    ioOut += char(0x80 | ((inCode >> 6) & 0x3F));
    ioOut += char(0x80 | (inCode & 0x3F));
  }
  else
  {
    ioOut += char(0xF0 | (inCode >> 18));
    ioOut += char(0x80 | ((inCode >> 12) & 0x3F));
    ioOut += char(0x80 | ((inCode >> 6) & 0x3F));
    ioOut += char(0x80 | (inCode & 0x3F));
  }
}

void AppendUtf16(std::u16string& ioOut, char32_t inCode)
{
  if (inCode < 0x10000)
  {
    ioOut += char16_t(inCode);
  }
  else
  {
    // Taking off 0x10000 leaves 20 bits, ten for each half. U+1F600 leaves 0xF600, which gives
    // D83D DE00.
    inCode -= 0x10000;
    ioOut += char16_t(0xD800 | (inCode >> 10));
    ioOut += char16_t(0xDC00 | (inCode & 0x3FF));
  }
}
}  // namespace

std::string CFWideToUtf8(const char16_t* inText)
{
  std::string out;
  if (!inText)
    return out;
  for (const char16_t* p = inText; *p; ++p)
  {
    char32_t code = *p;
    // Reading p[1] stays inside the text because *p is not the terminator; a terminator there
    // fails the range test, and the lone half is replaced below.
    if (code >= 0xD800 && code <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF)
    {
      code = 0x10000 + ((code - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    }
    else if (code >= 0xD800 && code <= 0xDFFF)
    {
      code = kReplacement;
    }
    AppendUtf8(out, code);
  }
  return out;
}

std::u16string CFUtf8ToWide(const char* inText)
{
  std::u16string out;
  if (!inText)
    return out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(inText);
  while (*p)
  {
    unsigned char lead = *p;
    // The count of continuation bytes the lead asks for. -1 marks a byte that cannot start a
    // character, such as a stray continuation byte.
    int extra = lead < 0x80           ? 0
                : (lead >> 5) == 0x6  ? 1
                : (lead >> 4) == 0xE  ? 2
                : (lead >> 3) == 0x1E ? 3
                                      : -1;
    if (extra < 0)
    {
      AppendUtf16(out, kReplacement);
      ++p;
      continue;
    }
    // The shift leaves the lead's payload bits: mask 0x1F for one extra byte, 0x0F for two, 0x07
    // for three.
    char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    int i = 1;
    for (; i <= extra; ++i)
    {
      // The terminator fails this test too, so a sequence cut off by the end of the text never
      // reads beyond it.
      if ((p[i] & 0xC0) != 0x80)
        break;
      code = (code << 6) | (p[i] & 0x3F);
    }
    static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin rejects overlong forms: C0 AF decodes to 0x2F, below the 0x80 that two bytes must
    // reach, so it is replaced and not taken as '/'.
    if (i <= extra || code < kMin[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    {
      AppendUtf16(out, kReplacement);
      p += i;  // i >= 1: skips the lead and the continuation bytes that were valid
      continue;
    }
    AppendUtf16(out, code);
    p += extra + 1;
  }
  return out;
}

int32_t CFWideToUtf8(const char16_t* inText, char* outDest, int32_t inDestSize)
{
  if (inDestSize < 1)
    return 0;
  const std::string utf8 = CFWideToUtf8(inText);
  size_t length = utf8.size();
  if (length > size_t(inDestSize - 1))
  {
    // With a size of 4, 'a' followed by the three bytes of U+20AC starts at length 3, backs up
    // over two continuation bytes and keeps only "a".
    length = size_t(inDestSize - 1);
    // Back up to the start of the character that no longer fits whole.
    while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
      --length;
  }
  utf8.copy(outDest, length);
  outDest[length] = 0;
  return int32_t(length);
}

int32_t CFUtf8ToWide(const char* inText, char16_t* outDest, int32_t inDestLen)
{
  if (inDestLen < 1)
    return 0;
  const std::u16string wide = CFUtf8ToWide(inText);
  size_t length = wide.size();
  if (length > size_t(inDestLen - 1))
  {
    length = size_t(inDestLen - 1);
    // A pair is one character: never keep its first half alone.
    if (length > 0 && wide[length - 1] >= 0xD800 && wide[length - 1] <= 0xDBFF)
      --length;
  }
  wide.copy(outDest, length);
  // copy adds no terminator, so it is written here; the cut above left room for it.
  outDest[length] = 0;
  return int32_t(length);
}
