// Global operator new/delete: every C++ allocation goes through the engine's memory manager.
#include "GlobalFunctions.h"
#include "MemoryManager.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace
{
void* AllocateForNew(std::size_t inSize)
{
  // The manager takes 32-bit sizes. A new-expression may not yield null, and size 0 must still
  // give a distinct block.
  if (inSize > std::size_t(INT32_MAX))
  {
    ZFFatalError(u"Out of memory allocating a block of %u MB.", unsigned(inSize >> 20));
    std::abort();
  }
  void* block = ZFAlloc(inSize ? int32(inSize) : 1, 8);
  if (!block)
    std::abort();  // the fatal error returned under a debugger: nothing sane to hand back
  return block;
}
}

void* operator new(std::size_t inSize)
{
  return AllocateForNew(inSize);
}

void* operator new[](std::size_t inSize)
{
  return AllocateForNew(inSize);
}

void operator delete(void* inBlock) noexcept
{
  ZFFree(inBlock);
}

void operator delete[](void* inBlock) noexcept
{
  ZFFree(inBlock);
}

void operator delete(void* inBlock, std::size_t) noexcept
{
  ZFFree(inBlock);
}

void operator delete[](void* inBlock, std::size_t) noexcept
{
  ZFFree(inBlock);
}
