/*
 * Sends each request to the installed hook table or, without one, to the C library. The table is
 * kept by pointer, so it must outlive its use, and a block is freed through whichever heap is
 * installed then.
 */
#include "compat/CompatHeap.h"

#include <cstdlib>

namespace
{
const ZCompatHeapHooks* gHeapHooks = nullptr;
}

void ZCompatSetHeapHooks(const ZCompatHeapHooks* inHooks)
{
  gHeapHooks = inHooks;
}

void* ZCompatAlignedAlloc(std::size_t inSize)
{
  if (gHeapHooks)
    return gHeapHooks->mAlloc(inSize);
  return std::malloc(inSize);
}

void* ZCompatAlignedRealloc(void* inBlock, std::size_t inSize)
{
  if (inSize == 0)
  {
    ZCompatAlignedFree(inBlock);
    return nullptr;
  }
  if (gHeapHooks)
    return gHeapHooks->mRealloc(inBlock, inSize);
  return std::realloc(inBlock, inSize);
}

void ZCompatAlignedFree(void* inBlock)
{
  if (!inBlock)
    return;
  if (gHeapHooks)
    gHeapHooks->mFree(inBlock);
  else
    std::free(inBlock);
}
