// Global operator new/delete: every C++ allocation goes through the engine's memory manager.
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"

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
}  // namespace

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

// The nothrow forms must pair with the deletes above: a mismatch would hand a manager block to
// the C heap.
void* operator new(std::size_t inSize, const std::nothrow_t&) noexcept
{
  return AllocateForNew(inSize);
}

void* operator new[](std::size_t inSize, const std::nothrow_t&) noexcept
{
  return AllocateForNew(inSize);
}

void operator delete(void* inBlock, const std::nothrow_t&) noexcept
{
  ZFFree(inBlock);
}

void operator delete[](void* inBlock, const std::nothrow_t&) noexcept
{
  ZFFree(inBlock);
}

// Over-aligned types: the manager serves alignments up to 16; larger ones come straight from the
// C++ runtime's aligned allocation, and the matching delete gets the same alignment back.
namespace
{
constexpr std::size_t kManagerMaxAlignment = 16;

void* AllocateAligned(std::size_t inSize, std::align_val_t inAlignment)
{
  const std::size_t alignment = static_cast<std::size_t>(inAlignment);
  if (alignment <= kManagerMaxAlignment)
  {
    if (inSize > std::size_t(INT32_MAX))
    {
      ZFFatalError(u"Out of memory allocating a block of %u MB.", unsigned(inSize >> 20));
      std::abort();
    }
    void* block = ZFAlloc(inSize ? int32(inSize) : 1, int32(alignment));
    if (!block)
      std::abort();
    return block;
  }
  const std::size_t rounded = ((inSize ? inSize : 1) + alignment - 1) / alignment * alignment;
  void* block = std::aligned_alloc(alignment, rounded);
  if (!block)
    std::abort();
  return block;
}

void FreeAligned(void* inBlock, std::align_val_t inAlignment)
{
  if (static_cast<std::size_t>(inAlignment) <= kManagerMaxAlignment)
    ZFFree(inBlock);
  else
    std::free(inBlock);
}
}  // namespace

void* operator new(std::size_t inSize, std::align_val_t inAlignment)
{
  return AllocateAligned(inSize, inAlignment);
}

void* operator new[](std::size_t inSize, std::align_val_t inAlignment)
{
  return AllocateAligned(inSize, inAlignment);
}

void* operator new(std::size_t inSize, std::align_val_t inAlignment, const std::nothrow_t&) noexcept
{
  return AllocateAligned(inSize, inAlignment);
}

void* operator new[](std::size_t inSize, std::align_val_t inAlignment, const std::nothrow_t&) noexcept
{
  return AllocateAligned(inSize, inAlignment);
}

void operator delete(void* inBlock, std::align_val_t inAlignment) noexcept
{
  FreeAligned(inBlock, inAlignment);
}

void operator delete[](void* inBlock, std::align_val_t inAlignment) noexcept
{
  FreeAligned(inBlock, inAlignment);
}

void operator delete(void* inBlock, std::size_t, std::align_val_t inAlignment) noexcept
{
  FreeAligned(inBlock, inAlignment);
}

void operator delete[](void* inBlock, std::size_t, std::align_val_t inAlignment) noexcept
{
  FreeAligned(inBlock, inAlignment);
}

void operator delete(void* inBlock, std::align_val_t inAlignment, const std::nothrow_t&) noexcept
{
  FreeAligned(inBlock, inAlignment);
}

void operator delete[](void* inBlock, std::align_val_t inAlignment, const std::nothrow_t&) noexcept
{
  FreeAligned(inBlock, inAlignment);
}
