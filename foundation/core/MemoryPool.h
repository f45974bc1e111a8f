// A fixed-size pool of pre-built objects, handed out and taken back in constant time.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/ZarnithTypes.h"

#include <new>

// How a pool builds each of its objects. Specialise it for a type that needs constructor
// arguments, next to that type, before any pool of it is made.
template <class T>
struct ZUMemoryPoolTraits
{
  static void Construct(void* inPlace) { ::new (inPlace) T(); }
};

// The object lies first, so a block's address is its object's address: handles are pointers
// to T and turn back into blocks by the same address.
template <class T>
struct ZUMemoryPoolBlock
{
  T mObject;
  ZUMemoryPoolBlock* mNext;
};

template <class T>
class ZUMemoryPool
{
public:
  typedef ZUMemoryPoolBlock<T> Block;

  int32 mHandlesInUse = 0;
  Block* mFirstFreePtr = nullptr;
  // Filled once here and never grown, so block addresses stay fixed for the pool's life.
  ZUArray<Block> mBlocks;

  explicit ZUMemoryPool(int32 inPoolSize)
  {
    ZFAssert(inPoolSize > 0);
    if (inPoolSize <= 0)
      return;
    mBlocks.Clear(inPoolSize);
    mBlocks.InsertZeroed(0, inPoolSize);
    for (int32 i = 0; i < inPoolSize; ++i)
    {
      if (i < inPoolSize - 1)
        mBlocks[i].mNext = &mBlocks[i + 1];
      ZUMemoryPoolTraits<T>::Construct(&mBlocks[i].mObject);
    }
    mFirstFreePtr = &mBlocks[0];
  }

  // Every object is destroyed, handed out or not.
  virtual ~ZUMemoryPool() { mBlocks.Clear(0); }

  ZUMemoryPool(const ZUMemoryPool&) = delete;
  ZUMemoryPool& operator=(const ZUMemoryPool&) = delete;

  // The most recently freed object, as it was given back (not rebuilt or cleared). An
  // exhausted pool is an assertion failure: there is no fallback to the heap.
  T* Allocate()
  {
    ZFAssert(mFirstFreePtr);
    if (!mFirstFreePtr)
      return nullptr;
    Block* block = mFirstFreePtr;
    mFirstFreePtr = block->mNext;
    block->mNext = nullptr;
    ++mHandlesInUse;
    return &block->mObject;
  }

  // Takes back a handle this pool gave out, once.
  void Free(T* inHandle)
  {
    Block* block = reinterpret_cast<Block*>(inHandle);
    block->mNext = mFirstFreePtr;
    mFirstFreePtr = block;
    --mHandlesInUse;
  }
};
