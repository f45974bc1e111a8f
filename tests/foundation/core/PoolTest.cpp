/*
 * Pins how ZUMemoryPool hands out a fixed number of blocks. The constructor builds all objects in
 * the pool's own storage, Allocate and Free then move blocks off and onto a last-in, first-out
 * free list without touching their contents, and the destructor destroys the objects whether or
 * not they came back. SizedBuffer logs its life in two global lists to make that visible.
 */
#include <gtest/gtest.h>

#include "foundation/core/MemoryPool.h"

#include <vector>

namespace
{
// Built with a size argument, like the network's buffers; records its construction and
// destruction order.
std::vector<int> gBuilt;
std::vector<int> gPoolDestroyed;

struct SizedBuffer
{
  int mSize;
  int mTag;
  // The tag is the number of buffers built so far, so tags run 0, 1, 2 only if gBuilt was cleared
  // beforehand.
  explicit SizedBuffer(int inSize) : mSize(inSize), mTag(int(gBuilt.size())) { gBuilt.push_back(mTag); }
  ~SizedBuffer() { gPoolDestroyed.push_back(mTag); }
};
}  // namespace

template <>
struct ZUMemoryPoolTraits<SizedBuffer>
{
  // The pool builds its objects through this trait, which is how a type without a default
  // constructor gets its argument.
  static void Construct(void* inPlace) { ::new (inPlace) SizedBuffer(8192); }
};

TEST(PoolTest, HandsBackTheLastFreedBlockFirst)
{
  ZUMemoryPool<int> pool(3);
  int* a = pool.Allocate();
  int* b = pool.Allocate();
  int* c = pool.Allocate();
  EXPECT_EQ(pool.mHandlesInUse, 3);
  EXPECT_EQ(pool.mFirstFreePtr, nullptr);
  EXPECT_TRUE(a != b && b != c && a != c);
  *a = 1;
  *b = 2;
  *c = 3;

  // Freed in reverse, so a ends up on top of the free list and comes out first.
  pool.Free(c);
  pool.Free(b);
  pool.Free(a);
  EXPECT_EQ(pool.mHandlesInUse, 0);
  EXPECT_EQ(pool.Allocate(), a);
  EXPECT_EQ(pool.Allocate(), b);
  EXPECT_EQ(pool.Allocate(), c);
  // Given back as they were: not rebuilt or cleared.
  EXPECT_EQ(*a, 1);
  EXPECT_EQ(*b, 2);
  EXPECT_EQ(*c, 3);
}

TEST(PoolTest, HandlesAreTheBlockAddressesInsideThePoolStorage)
{
  ZUMemoryPool<int> pool(4);
  for (int i = 0; i < 4; ++i)
  {
    int* handle = pool.Allocate();
    EXPECT_EQ(static_cast<void*>(handle), static_cast<void*>(&pool.mBlocks[i])) << i;
  }
  EXPECT_EQ(pool.mBlocks.GetCapacity(), 4);

  ZUMemoryPool<int> single(1);
  int* first = single.Allocate();
  single.Free(first);
  EXPECT_EQ(single.Allocate(), first);
}

TEST(PoolTest, ObjectsAreBuiltOnceWithTheirArgumentAndAllDestroyed)
{
  gBuilt.clear();
  gPoolDestroyed.clear();
  {
    ZUMemoryPool<SizedBuffer> pool(3);
    EXPECT_EQ(gBuilt, (std::vector<int>{0, 1, 2}));
    SizedBuffer* handed = pool.Allocate();
    EXPECT_EQ(handed->mSize, 8192);
    pool.Free(handed);
    // This block is never freed, yet its tag must be among the destroyed ones below.
    pool.Allocate();  // still out when the pool goes
    EXPECT_EQ(gBuilt.size(), 3u);
  }
  EXPECT_EQ(gPoolDestroyed, (std::vector<int>{0, 1, 2}));
}

TEST(PoolDeathTest, MisuseIsAnAssertion)
{
  EXPECT_DEATH(ZUMemoryPool<int>(0), "inPoolSize > 0");
  // The second Allocate finds the free list empty, which must assert and not return null.
  EXPECT_DEATH(
      {
        ZUMemoryPool<int> pool(1);
        pool.Allocate();
        pool.Allocate();
      },
      "mFirstFreePtr");
}
