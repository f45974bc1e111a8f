/*
 * Exercises ZUMap from outside: lookups by a two-word key, overwriting a present key, and values
 * that own heap memory. Entries are also read by position, so the tests pin that new keys go at
 * the end and that an index from FindIndex works with operator[].
 */
#include <gtest/gtest.h>

#include "foundation/core/Array.h"
#include "foundation/core/Map.h"

#include <string>

namespace
{
// Stands for an identifier: two words, equal only when both are.
struct TwoWordKey
{
  int32 mIndex;
  int32 mNumber;
  bool operator==(const TwoWordKey& inOther) const
  {
    return mIndex == inOther.mIndex && mNumber == inOther.mNumber;
  }
};

// A value that owns heap memory, so a lost or shared copy shows under the sanitizers.
struct Text
{
  std::string* mText;
  Text(const char* inText) : mText(new std::string(inText)) {}
  Text(const Text& inOther) : mText(new std::string(*inOther.mText)) {}
  // Writes into the string this object already has, so the left side must be a constructed Text;
  // assigning to raw storage would follow a wild pointer.
  Text& operator=(const Text& inOther)
  {
    *mText = *inOther.mText;
    return *this;
  }
  ~Text() { delete mText; }
};
}  // namespace

TEST(MapTest, KeysMatchOnBothWords)
{
  ZUMap<TwoWordKey, int32> map;
  map.Set({1, 0}, 10);
  map.Set({1, 2}, 12);
  map.Set({2, 0}, 20);

  struct Case
  {
    TwoWordKey mKey;
    int32 mIndex;
  };
  // {2, 2} joins the index of one stored key to the number of another, so a match on one word
  // alone would find it.
  const Case cases[] = {{{1, 0}, 0}, {{1, 2}, 1}, {{2, 0}, 2}, {{2, 2}, -1}, {{0, 0}, -1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.mKey.mIndex << "_" << c.mKey.mNumber);
    EXPECT_EQ(map.FindIndex(c.mKey), c.mIndex);
    EXPECT_EQ(map.Contains(c.mKey), c.mIndex != -1);
    int32 value = -7;
    EXPECT_EQ(map.Get(c.mKey, value), c.mIndex != -1 ? 1 : 0);
    if (c.mIndex == -1)
    {
      EXPECT_EQ(value, -7);  // untouched
      EXPECT_EQ(map.Find(c.mKey), nullptr);
    }
    else
    {
      EXPECT_EQ(value, map[c.mIndex].mValue);
      EXPECT_EQ(map.Find(c.mKey), &map[c.mIndex]);
    }
  }
}

TEST(MapTest, SettingAnExistingKeyChangesOnlyItsValue)
{
  int a = 0, b = 0, c = 0;
  ZUMap<int*, int32> map;
  map.Set(&a, 1);
  map.Set(&b, 2);
  map.Set(&c, 3);
  map.Set(&b, 20);
  ASSERT_EQ(map.GetLength(), 3);
  EXPECT_EQ(map[0].mKey, &a);
  EXPECT_EQ(map[1].mKey, &b);
  EXPECT_EQ(map[1].mValue, 20);
  EXPECT_EQ(map[2].mValue, 3);
}

TEST(MapTest, OwningValuesAreCopiedAndReleased)
{
  ZUMap<int32, Text> map;
  // With the storage full, the later Set of key 100 has to grow it while its value argument still
  // refers to an entry inside.
  for (int32 key = 0; key < 18; ++key)  // fills the first capacity exactly
    map.Set(key, Text(std::to_string(key).c_str()));
  ASSERT_EQ(map.GetCapacity(), map.GetLength());
  map.Set(5, Text("five"));
  EXPECT_EQ(*map.Find(5)->mValue.mText, "five");

  // A value taken from the map itself, while the map grows under it.
  map.Set(100, map[3].mValue);
  EXPECT_EQ(*map.Find(100)->mValue.mText, "3");

  Text out("unset");
  EXPECT_EQ(map.Get(17, out), 1);
  EXPECT_EQ(*out.mText, "17");

  ZUMap<int32, Text> copy = map;
  *copy.Find(0)->mValue.mText = "changed";
  EXPECT_EQ(*map.Find(0)->mValue.mText, "0");
  // Key 1 moves down to index 0, so removal closes the gap in order; the last entry, key 100, is
  // not swapped in.
  copy.RemoveAt(0);
  EXPECT_EQ(copy.FindIndex(1), 0);
}
