// The aligned heap of this platform.
#include "compat/CompatHeap.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/platform/PlatformFunctions.h"

void* ZFPlatformAlignedAlloc(int32 inSize, int32 inAlignment)
{
  // The heap call takes no alignment, so the request is only checked against the 16 bytes that
  // each block is sure to have.
  ZFAssert(inAlignment <= 16);
  if (inSize < 0)
    return nullptr;
  return ZCompatAlignedAlloc(std::size_t(inSize));
}

void* ZFPlatformAlignedRealloc(void* inBlock, int32 inSize, int32 inAlignment)
{
  ZFAssert(inAlignment <= 16);
  // A negative size would become a huge unsigned one. The old block is not touched and stays the
  // caller's.
  if (inSize < 0)
    return nullptr;
  return ZCompatAlignedRealloc(inBlock, std::size_t(inSize));
}

void ZFPlatformAlignedFree(void* inBlock)
{
  ZCompatAlignedFree(inBlock);
}

static_assert(kCompatHeapAlignment >= 16, "the heap must meet the largest alignment asked of it");
