#include <gtest/gtest.h>

#include "compat/CompatHeap.h"
#include "foundation/core/MemoryManager.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

namespace
{
// A heap that counts its calls, fails requests of one chosen size, and can answer size 0
// with null.
struct TestHeap
{
  static inline int sAllocs = 0;
  static inline int sReallocs = 0;
  static inline int sFrees = 0;
  static inline std::size_t sFailingSize = 0;  // 0: nothing fails
  static inline bool sZeroGivesNull = false;

  static void* Alloc(std::size_t inSize)
  {
    ++sAllocs;
    if ((sFailingSize && inSize == sFailingSize) || (inSize == 0 && sZeroGivesNull))
      return nullptr;
    return std::malloc(inSize);
  }
  static void* Realloc(void* inBlock, std::size_t inSize)
  {
    ++sReallocs;
    if (sFailingSize && inSize == sFailingSize)
      return nullptr;
    return std::realloc(inBlock, inSize);
  }
  static void Free(void* inBlock)
  {
    ++sFrees;
    std::free(inBlock);
  }
};

const ZCompatHeapHooks kTestHeap = {&TestHeap::Alloc, &TestHeap::Realloc, &TestHeap::Free};

// Installs the test heap for one test and puts the real one back after it.
class MemoryTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ZFFree(ZFAlloc(1, 8));  // the manager exists before any count is taken
    TestHeap::sAllocs = TestHeap::sReallocs = TestHeap::sFrees = 0;
    TestHeap::sFailingSize = 0;
    TestHeap::sZeroGivesNull = false;
    ZCompatSetHeapHooks(&kTestHeap);
  }
  void TearDown() override { ZCompatSetHeapHooks(nullptr); }
};

using MemoryDeathTest = MemoryTest;
}  // namespace

TEST(MemoryFunctionsTest, CopyMoveZeroAndCompare)
{
  char bytes[] = "abcdefgh";
  ZFMemMove(bytes + 2, bytes, 5);  // overlapping, upward
  EXPECT_STREQ(bytes, "ababcdeh");
  ZFMemMove(bytes, bytes + 3, 5);  // overlapping, downward
  EXPECT_STREQ(bytes, "bcdehdeh");

  char copy[9] = {};
  ZFMemCopy(copy, bytes, 8);
  EXPECT_STREQ(copy, "bcdehdeh");
  ZFMemZero(copy + 4, 4);
  EXPECT_STREQ(copy, "bcde");
  ZFMemCopy(nullptr, nullptr, 0);
  ZFMemZero(nullptr, 0);

  struct Case
  {
    const char* mFirst;
    const char* mSecond;
    std::size_t mCount;
    int32 mEqual;
  };
  const Case cases[] = {
      {"abcd", "abcd", 4, 1}, {"abcd", "abcx", 4, 0},   {"abcd", "abcx", 3, 1},
      {"xbcd", "abcd", 4, 0}, {nullptr, nullptr, 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZFIsMemEqual(c.mFirst, c.mSecond, c.mCount), c.mEqual)
        << (c.mFirst ? c.mFirst : "null") << " " << (c.mSecond ? c.mSecond : "null") << " " << c.mCount;
}

TEST_F(MemoryTest, AllocationsGoThroughTheOneManager)
{
  ZUWinMemoryManager* manager = gMemoryManager;
  ASSERT_NE(manager, nullptr);

  void* block = ZFAlloc(24, 8);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
  block = ZFRealloc(block, 4000, 8);
  ASSERT_NE(block, nullptr);
  ZFFree(block);

  // Volatile so the compiler cannot drop the new/delete pairs.
  int* volatile number = new int(5);
  char* volatile none = new char[0];
  EXPECT_NE(none, nullptr);
  delete[] none;
  delete number;

  EXPECT_EQ(gMemoryManager, manager);
  gMemoryManager->OnFrame();
  EXPECT_EQ(TestHeap::sAllocs, 3);
  EXPECT_EQ(TestHeap::sReallocs, 1);
  EXPECT_EQ(TestHeap::sFrees, 3);
}

TEST_F(MemoryTest, ReallocEdges)
{
  testing::internal::CaptureStderr();

  // To 0 bytes: the block is freed outright (never a realloc to 0) and null comes back.
  void* block = ZFAlloc(64, 8);
  EXPECT_EQ(ZFRealloc(block, 0, 8), nullptr);
  EXPECT_EQ(TestHeap::sReallocs, 0);
  EXPECT_EQ(TestHeap::sFrees, 1);

  // From null: an allocation.
  block = ZFRealloc(nullptr, 32, 8);
  ASSERT_NE(block, nullptr);
  static_cast<char*>(block)[31] = 1;
  ZFFree(block);

  EXPECT_EQ(ZFRealloc(nullptr, 0, 8), nullptr);
  ZFFree(nullptr);

  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Whatever the heap answers for 0 bytes, it is never an error.
TEST_F(MemoryTest, ZeroBytesNeverReportAnError)
{
  for (bool zeroGivesNull : {true, false})
  {
    TestHeap::sZeroGivesNull = zeroGivesNull;
    testing::internal::CaptureStderr();
    void* block = ZFAlloc(0, 8);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(block == nullptr, zeroGivesNull);
    ZFFree(block);
  }
}

TEST_F(MemoryDeathTest, ExhaustedHeapIsAFatalError)
{
  TestHeap::sFailingSize = 12345;
  EXPECT_DEATH(ZFAlloc(12345, 8), "Out of memory allocating a block of size 12345\\.");
  EXPECT_DEATH(ZFRealloc(ZFAlloc(10, 8), 12345, 8), "Out of memory allocating a block of size 12345\\.");
  EXPECT_DEATH(ZFAlloc(-8, 8), "Out of memory allocating a block of size -8\\.");
  EXPECT_DEATH(ZFAlloc(8, 32), "inAlignment <= 16");
}

// Every new form must pair with its delete through the same allocator, or ASan reports a
// mismatch (the C heap freeing a manager block or the reverse).
TEST(GlobalNewTest, EveryNewFormPairsWithItsDelete)
{
  int* plain = new (std::nothrow) int(7);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(*plain, 7);
  delete plain;

  int* many = new (std::nothrow) int[5]();
  ASSERT_NE(many, nullptr);
  delete[] many;

  struct alignas(16) Vec16
  {
    float v[4];
  };
  struct alignas(64) Line64
  {
    char bytes[64];
  };
  Vec16* vec = new Vec16();
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(vec) % 16, 0u);
  delete vec;
  Line64* lines = new Line64[3]();
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(lines) % 64, 0u);
  delete[] lines;
}
