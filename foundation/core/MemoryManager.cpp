#include "foundation/core/MemoryManager.h"

#include "foundation/core/GlobalFunctions.h"
#include "foundation/platform/PlatformFunctions.h"

#include <cstdio>
#include <cstdlib>

ZUWinMemoryManager* gMemoryManager = nullptr;

void* ZUUseNativeMemory::operator new(std::size_t inSize)
{
  // A new-expression must never see null; this is the manager's own storage, so there is
  // nothing to report through.
  void* block = inSize <= 0x7FFFFFFF ? ZFPlatformAlignedAlloc(int32(inSize), 8) : nullptr;
  if (!block)
  {
    std::fputs("Out of native memory\n", stderr);
    std::abort();
  }
  return block;
}

void ZUUseNativeMemory::operator delete(void* inBlock)
{
  ZFPlatformAlignedFree(inBlock);
}

void* ZUMemoryManager::Alloc(int32 inSize, int32 inAlignment)
{
  void* block = ZFPlatformAlignedAlloc(inSize, inAlignment);
  if (inSize != 0 && !block)
    ZFFatalError(u"Out of memory allocating a block of size %d.", inSize);
  return block;
}

void* ZUMemoryManager::Realloc(void* inBlock, int32 inSize, int32 inAlignment)
{
  void* block = ZFPlatformAlignedRealloc(inBlock, inSize, inAlignment);
  if (inSize == 0)
    return nullptr;  // the platform released the block: this is how containers give it back
  if (!block)
    ZFFatalError(u"Out of memory allocating a block of size %d.", inSize);
  return block;
}

void ZUMemoryManager::Free(void* inBlock)
{
  ZFPlatformAlignedFree(inBlock);
}

ZUWinMemoryManager::~ZUWinMemoryManager() = default;

void ZUWinMemoryManager::OnFrame()
{
}

ZUWinMemoryManager* ZFCreateMemoryManager()
{
  gMemoryManager = new ZUWinMemoryManager;
  return gMemoryManager;
}

// Creation is not guarded: the first allocation happens during static initialisation, before
// any other thread exists.
void* ZFAlloc(int32 inSize, int32 inAlignment)
{
  if (!gMemoryManager)
    ZFCreateMemoryManager();
  return gMemoryManager->Alloc(inSize, inAlignment);
}

void* ZFRealloc(void* inBlock, int32 inSize, int32 inAlignment)
{
  if (!gMemoryManager)
    ZFCreateMemoryManager();
  return gMemoryManager->Realloc(inBlock, inSize, inAlignment);
}

void ZFFree(void* inBlock)
{
  // A null delete may come before anything was allocated, when there is no manager yet.
  if (inBlock)
    gMemoryManager->Free(inBlock);
}
