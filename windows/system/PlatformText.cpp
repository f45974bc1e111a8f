// Text conversions of the platform layer. The 8-bit code page is ISO-8859-1: each byte is the
// UTF-16 unit of the same value, so 8-bit text files round-trip without loss.
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/WideText.h"

#include "compat/CompatSystem.h"
#include "compat/CompatText.h"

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

void ZFOutputDebugString(const ZChar* inText)
{
  // No debugger output window here: the standard error stream takes its place, but only when
  // someone can be watching it (a tracer, or asked for), as the real output would be.
  if (!ZCompatGetEnv("ZARNITH_DEBUG_OUTPUT") && !ZCompatIsDebuggerAttached())
    return;
  char utf8[4096 * 3 + 1];
  const int32 count = CFWideToUtf8(inText, utf8, static_cast<int32>(sizeof(utf8)));
  ZCompatWriteStdErr(utf8, static_cast<size_t>(count));
}

void ZFWriteErrorLine(const ZChar* inText)
{
  char utf8[4096 * 3 + 2];
  int32 count = CFWideToUtf8(inText, utf8, static_cast<int32>(sizeof(utf8)) - 1);
  utf8[count++] = '\n';
  ZCompatWriteStdErr(utf8, static_cast<size_t>(count));
}
