/*
 * Turns failed conditions and printf-style messages into fatal errors and message boxes, beside a
 * few small helpers. A failed assertion gets its condition and source path widened into stack
 * buffers, adds the last platform error and hands the text to ZFFatalError. The message functions
 * format into a stack buffer too and return whatever ZFShowMessageBox answers.
 */
#include "foundation/core/GlobalFunctions.h"

#include <cstdarg>
#include <cstdlib>

#include "foundation/core/StaticInit.h"
#include "foundation/core/TextFormat.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/ZUString.h"

ZSTATIC_INIT(ESIO_FatalErrorTexts) ZUString gLastFatalErrorText;

namespace
{
constexpr int32 kMessageBufferLength = 4096;
constexpr int32 kMessageMaxChars = 2048;

// Widens a text into a fixed buffer, cut to fit. The assertion path uses it so that a long
// condition or source path can never make the conversion assert in turn.
void WidenCut(const char* inSrc, ZChar* outDest, int32 inDestLen)
{
  // The smaller of this buffer and the destination sets the cut, terminator included: a 256-unit
  // destination keeps the first 255 characters. A null source gives an empty text.
  char cut[1024];
  int32 limit = inDestLen < static_cast<int32>(sizeof(cut)) ? inDestLen : static_cast<int32>(sizeof(cut));
  int32 length = 0;
  if (inSrc)
  {
    for (; length < limit - 1 && inSrc[length]; ++length)
      cut[length] = inSrc[length];
  }
  cut[length] = 0;
  ZFNarrowToWide(cut, outDest, inDestLen);
}
}  // namespace

int ZFAssertFailed(const char* inCondition, const char* inFile, int inLine)
{
  ZChar condition[1024];
  ZChar file[256];
  WidenCut(inCondition, condition, 1024);
  WidenCut(inFile, file, 256);
  const int error = ZFGetLastPlatformError();
  return ZFFatalError(u"Failure: %ls \n%ls(%i) \nLast Platform Error: %i\n", condition, file, inLine, error);
}

int ZFShowMessage(const ZChar* inFormat, ...)
{
  ZChar text[kMessageBufferLength];
  va_list args;
  va_start(args, inFormat);
  ZFVFormat(text, kMessageBufferLength, kMessageMaxChars, inFormat, args);
  va_end(args);
  return ZFShowMessageBox(text, nullptr, 0);
}

int ZFShowMessageWithButtons(int inButtons, const ZChar* inFormat, ...)
{
  ZChar text[kMessageBufferLength];
  va_list args;
  va_start(args, inFormat);
  ZFVFormat(text, kMessageBufferLength, kMessageMaxChars, inFormat, args);
  va_end(args);
  return ZFShowMessageBox(text, u"Zarnith Message!", inButtons);
}

void ZFQSort(void* ioItems, int32 inCount, int32 inElementSize, int (*inCompare)(const void*, const void*))
{
  // The counts are signed here but size_t in qsort, where a negative one would become a huge
  // length.
  if (inCount <= 0)
    return;
  std::qsort(ioItems, static_cast<size_t>(inCount), static_cast<size_t>(inElementSize), inCompare);
}

float ZFMin(const float* inA, const float* inB)
{
  // A comparison with NaN is false, so a NaN on either side also picks *inB; the frame clock
  // passes its limit there and so gets 0.2 for a NaN step.
  return *inB > *inA ? *inA : *inB;
}

void ZFLogAssert(int inFlag)
{
  if (inFlag)
    ZFPrintf(gTextWriter, u"ASSERT IN FILE: %s, LINE: %d", __FILE__, __LINE__);
}
