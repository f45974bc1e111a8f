// The memory manager every engine allocation goes through, and the raw memory helpers.
#pragma once

#include "foundation/core/ZarnithTypes.h"

#include <cstddef>
#include <cstring>

// Byte copies. A count of 0 touches neither pointer, so null is fine then.
inline void ZFMemCopy(void* outDest, const void* inSrc, std::size_t inByteCount)
{
  if (inByteCount)
    std::memcpy(outDest, inSrc, inByteCount);
}

// Like ZFMemCopy, but the two ranges may overlap.
inline void ZFMemMove(void* outDest, const void* inSrc, std::size_t inByteCount)
{
  if (inByteCount)
    std::memmove(outDest, inSrc, inByteCount);
}

inline void ZFMemZero(void* outDest, std::size_t inByteCount)
{
  if (inByteCount)
    std::memset(outDest, 0, inByteCount);
}

// 1 when the two ranges hold the same bytes, else 0.
inline int32 ZFIsMemEqual(const void* inFirst, const void* inSecond, std::size_t inByteCount)
{
  return (inByteCount == 0 || std::memcmp(inFirst, inSecond, inByteCount) == 0) ? 1 : 0;
}

// Objects of classes derived from this take their storage straight from the platform heap, so
// the memory manager never allocates through itself.
class ZUUseNativeMemory
{
public:
  virtual ~ZUUseNativeMemory() = default;

  static void* operator new(std::size_t inSize);
  static void operator delete(void* inBlock);
};

// The allocation interface. The base implements it on the platform heap; it has no state.
class ZUMemoryManager : public ZUUseNativeMemory
{
public:
  ~ZUMemoryManager() override = default;

  // Reports "Out of memory allocating a block of size %d." when a non-zero size fails.
  virtual void* Alloc(int32 inSize, int32 inAlignment);
  // Null block: an allocation. Size 0: the block is released and null returned.
  virtual void* Realloc(void* inBlock, int32 inSize, int32 inAlignment);
  virtual void Free(void* inBlock);
};

// The manager the engine creates.
class ZUWinMemoryManager : public ZUMemoryManager
{
public:
  ~ZUWinMemoryManager() override;

  // Called at the start of every frame and once at shutdown. Nothing to do on this heap.
  void OnFrame();
};

// Made on the first allocation and never deleted: blocks may be freed until the process ends.
extern ZUWinMemoryManager* gMemoryManager;

// Creates the manager on the platform heap and stores it in gMemoryManager.
ZUWinMemoryManager* ZFCreateMemoryManager();

// Every engine allocation. The engine passes alignment 8 everywhere.
void* ZFAlloc(int32 inSize, int32 inAlignment);
void* ZFRealloc(void* inBlock, int32 inSize, int32 inAlignment);
// Null does nothing.
void ZFFree(void* inBlock);
