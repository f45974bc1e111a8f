// Stand-in for the C run time's aligned heap, on the C library's heap.
#pragma once

#include <cstddef>

// The C library's malloc aligns every block to this; larger alignments are not offered.
constexpr std::size_t kCompatHeapAlignment = alignof(std::max_align_t);

// A replacement heap, so tests can make allocations fail on purpose.
struct ZCompatHeapHooks
{
  void* (*mAlloc)(std::size_t inSize);
  void* (*mRealloc)(void* inBlock, std::size_t inSize);
  void (*mFree)(void* inBlock);
};

// Installs a replacement heap (null puts the C library's heap back). Not thread-safe: install
// only while no other thread allocates.
void ZCompatSetHeapHooks(const ZCompatHeapHooks* inHooks);

// A block of at least inSize bytes, aligned to kCompatHeapAlignment; null when the heap fails.
void* ZCompatAlignedAlloc(std::size_t inSize);

// Resizes a block (null allocates). Size 0 frees the block and returns null, whatever the
// library would do for realloc(p, 0). On failure the old block is kept and null returned.
void* ZCompatAlignedRealloc(void* inBlock, std::size_t inSize);

// Frees a block from the two calls above; null does nothing.
void ZCompatAlignedFree(void* inBlock);
