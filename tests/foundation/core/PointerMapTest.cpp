// The pointer-keyed hash map behind instancing: what is set is found, overwrites replace, and
// nothing is lost while the map grows.
#include "foundation/core/PointerMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

TEST(PointerMapTest, FindsEveryPairAcrossGrowth)
{
  // Keys a fixed stride apart, as blocks of one size from an allocator are.
  std::vector<char> block(64 * 5000);
  ZUPointerMap<void*, int32> map;
  for (int32 i = 0; i < 5000; ++i)
  {
    map.Set(&block[size_t(i) * 64], i);
  }
  EXPECT_EQ(map.GetLength(), 5000);
  for (int32 i = 0; i < 5000; ++i)
  {
    int32 value = -1;
    ASSERT_EQ(map.Get(&block[size_t(i) * 64], value), 1);
    EXPECT_EQ(value, i);
  }
  // Keys never set, between and beyond the stored ones, and null.
  int32 untouched = 77;
  EXPECT_EQ(map.Get(&block[1], untouched), 0);
  EXPECT_EQ(untouched, 77);
  EXPECT_FALSE(map.Contains(&block[63]));
  EXPECT_FALSE(map.Contains(nullptr));
}

TEST(PointerMapTest, SettingAPresentKeyOverwritesItsValue)
{
  int a = 0, b = 0;
  ZUPointerMap<int*, int*> map;
  map.Set(&a, &b);
  map.Set(&a, &a);
  int* value = nullptr;
  EXPECT_EQ(map.Get(&a, value), 1);
  EXPECT_EQ(value, &a);
  EXPECT_EQ(map.GetLength(), 1);
  map.Clear();
  EXPECT_FALSE(map.Contains(&a));
  EXPECT_EQ(map.GetLength(), 0);
}

}  // namespace
