// The memory and 8-bit text helpers of the platform functions.
#include "foundation/platform/PlatformFunctions.h"

#include <cstring>

void ZFMemSet(void* outDest, uint8 inValue, std::size_t inByteCount)
{
  // The C library wants valid pointers even for a count of zero, so an empty range, perhaps with a
  // null pointer, never reaches it.
  if (inByteCount)
    std::memset(outDest, inValue, inByteCount);
}

void ZFSetFloats(float* outDest, float inValue, int32 inCount)
{
  for (int32 i = 0; i < inCount; ++i)
    outDest[i] = inValue;
}

int32 ZFMemCompare(const void* inFirst, const void* inSecond, std::size_t inByteCount)
{
  if (inByteCount == 0)
    return 0;
  return std::memcmp(inFirst, inSecond, inByteCount);
}

int32 ZFStrLen(const char* inText)
{
  // The text must be non-null and terminated. The result excludes the terminator: "abc" gives 3.
  const char* end = inText;
  while (*end)
    ++end;
  return static_cast<int32>(end - inText);
}
