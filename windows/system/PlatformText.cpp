// Text conversions of the platform layer. The 8-bit code page is ISO-8859-1: each byte is the
// UTF-16 unit of the same value, so 8-bit text files round-trip without loss.
#include "foundation/core/GlobalFunctions.h"
#include "windows/system/PlatformText.h"
#include "foundation/core/WideText.h"

#include "compat/CompatSystem.h"

int32 ZFNarrowToWide(const char* inSrc, ZChar* outDest, int32 inDestLen)
{
  int32 srcLen = ZFStrLen(inSrc);
  ZFAssert(inDestLen >= srcLen + 1);
  // Under a debugger the assertion returns: cut the text rather than overrun the buffer.
  if (inDestLen < srcLen + 1)
  {
    if (inDestLen < 1)
      return srcLen;
    srcLen = inDestLen - 1;
  }
  for (int32 i = 0; i < srcLen; ++i)
    outDest[i] = static_cast<unsigned char>(inSrc[i]);
  outDest[srcLen] = 0;
  return srcLen;
}

void ZFWideToNarrow(const ZChar* inSrc, char* outDest, int32 inDestLen)
{
  int32 srcLen = ZFStrLen(inSrc);
  ZFAssert(inDestLen > srcLen + 1);
  if (inDestLen <= srcLen + 1)
  {
    if (inDestLen < 1)
      return;
    srcLen = inDestLen - 1;
  }
  // Units outside the code page become '?', as the system conversion substitutes them.
  for (int32 i = 0; i < srcLen; ++i)
    outDest[i] = inSrc[i] <= 0xFF ? static_cast<char>(inSrc[i]) : '?';
  outDest[srcLen] = 0;
}

int32 ZFWideToUtf8(const ZChar* inSrc, char* outDest, int32 inDestSize)
{
  if (inDestSize < 1)
    return 0;
  int32 used = 0;
  for (const ZChar* cursor = inSrc; *cursor; ++cursor)
  {
    uint32 code = *cursor;
    if (code >= 0xD800 && code <= 0xDBFF && cursor[1] >= 0xDC00 && cursor[1] <= 0xDFFF)
    {
      code = 0x10000 + ((code - 0xD800) << 10) + (cursor[1] - 0xDC00);
      ++cursor;
    }
    else if (code >= 0xD800 && code <= 0xDFFF)
    {
      code = 0xFFFD;
    }
    char bytes[4];
    int32 count;
    if (code < 0x80)
    {
      bytes[0] = static_cast<char>(code);
      count = 1;
    }
    else if (code < 0x800)
    {
      bytes[0] = static_cast<char>(0xC0 | (code >> 6));
      bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
      count = 2;
    }
    else if (code < 0x10000)
    {
      bytes[0] = static_cast<char>(0xE0 | (code >> 12));
      bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
      count = 3;
    }
    else
    {
      bytes[0] = static_cast<char>(0xF0 | (code >> 18));
      bytes[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      bytes[3] = static_cast<char>(0x80 | (code & 0x3F));
      count = 4;
    }
    if (used + count > inDestSize - 1)
      break;
    for (int32 i = 0; i < count; ++i)
      outDest[used++] = bytes[i];
  }
  outDest[used] = 0;
  return used;
}

int32 ZFUtf8ToWide(const char* inSrc, ZChar* outDest, int32 inDestLen)
{
  if (inDestLen < 1)
    return 0;
  const unsigned char* cursor = reinterpret_cast<const unsigned char*>(inSrc);
  int32 used = 0;
  while (*cursor)
  {
    uint32 code = 0xFFFD;
    int32 length = 1;
    const unsigned char lead = *cursor;
    int32 follow = 0;
    uint32 minimum = 0;
    if (lead < 0x80)
    {
      code = lead;
    }
    else if (lead >= 0xC2 && lead <= 0xDF)
    {
      follow = 1;
      code = lead & 0x1F;
      minimum = 0x80;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
      follow = 2;
      code = lead & 0x0F;
      minimum = 0x800;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
      follow = 3;
      code = lead & 0x07;
      minimum = 0x10000;
    }
    if (follow > 0)
    {
      int32 i = 1;
      for (; i <= follow && (cursor[i] & 0xC0) == 0x80; ++i)
        code = (code << 6) | (cursor[i] & 0x3F);
      if (i <= follow || code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      {
        code = 0xFFFD;
        length = i > 1 ? i : 1;
      }
      else
      {
        length = follow + 1;
      }
    }
    else if (lead >= 0x80)
    {
      code = 0xFFFD;
    }
    const int32 units = code >= 0x10000 ? 2 : 1;
    if (used + units > inDestLen - 1)
      break;
    if (units == 2)
    {
      outDest[used++] = static_cast<ZChar>(0xD800 + ((code - 0x10000) >> 10));
      outDest[used++] = static_cast<ZChar>(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
    else
    {
      outDest[used++] = static_cast<ZChar>(code);
    }
    cursor += length;
  }
  outDest[used] = 0;
  return used;
}

void ZFOutputDebugString(const ZChar* inText)
{
  // No debugger output window here: the standard error stream takes its place, but only when
  // someone can be watching it (a tracer, or asked for), as the real output would be.
  if (!ZCompatGetEnv("ZARNITH_DEBUG_OUTPUT") && !ZCompatIsDebuggerAttached())
    return;
  char utf8[4096 * 3 + 1];
  const int32 count = ZFWideToUtf8(inText, utf8, static_cast<int32>(sizeof(utf8)));
  ZCompatWriteStdErr(utf8, static_cast<size_t>(count));
}
