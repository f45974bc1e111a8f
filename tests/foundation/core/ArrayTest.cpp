/*
 * Pins down how ZUArray grows, shrinks, copies and destroys, including the exact capacities. Plain
 * int arrays cover order and storage: Range builds 0 to n - 1 and Values copies an array into a
 * std::vector for comparison. Arrays of Owned cover element lifetime, with gDestroyed recording
 * the order of destruction and gLive the number of living elements. OwnedArrayTest clears both
 * before a test and expects gLive to be back at 0 after it.
 */
#include <gtest/gtest.h>

#include "foundation/core/Array.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// An element that owns heap memory and records its destructions, so the sanitizers see every
// lost, doubled or dangling copy.
std::vector<int> gDestroyed;
// Constructions minus destructions. A leaked element leaves it above 0, a doubly destroyed one
// below.
int gLive = 0;

// The declared copy operations suppress the implicit moves, so Append(Owned(i)) copies the
// temporary and then destroys it. That adds an entry to gDestroyed, which is why tests clear the
// list before checking a removal.
struct Owned
{
  int* mValue;

  explicit Owned(int inValue) : mValue(new int(inValue)) { ++gLive; }
  Owned(const Owned& inOther) : mValue(new int(*inOther.mValue)) { ++gLive; }
  // Writes into the block the target already owns, so the target must be a constructed element. No
  // element is created or destroyed, hence gLive stays as it is.
  Owned& operator=(const Owned& inOther)
  {
    *mValue = *inOther.mValue;
    return *this;
  }
  ~Owned()
  {
    // The value has to be read before its block is freed.
    gDestroyed.push_back(*mValue);
    delete mValue;
    --gLive;
  }
  bool operator==(const Owned& inOther) const { return *mValue == *inOther.mValue; }
};

class OwnedArrayTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    gDestroyed.clear();
    gLive = 0;
  }
  // Runs after the test body's local arrays have gone out of scope, so their elements are already
  // counted out.
  void TearDown() override { EXPECT_EQ(gLive, 0); }
};

std::vector<int> Values(const ZUArray<int>& inArray)
{
  return std::vector<int>(inArray.begin(), inArray.end());
}

// Reads the values through references, without copying an Owned, so gDestroyed and gLive are not
// disturbed.
std::vector<int> Values(const ZUArray<Owned>& inArray)
{
  std::vector<int> values;
  for (const Owned& element : inArray)
    values.push_back(*element.mValue);
  return values;
}

// Appends one at a time, so the capacity follows the growth rule: Range(18) is exactly full at 18,
// while Range(19) has 54. Several tests below depend on this.
ZUArray<int> Range(int inCount)
{
  ZUArray<int> array;
  for (int i = 0; i < inCount; ++i)
    array.Append(i);
  return array;
}
}  // namespace

TEST(ArrayTest, AppendingOneAtATimeGrowsToTwiceTheNeedPlusSixteen)
{
  ZUArray<int> array;
  std::vector<int> capacities;
  for (int i = 0; i < 500; ++i)
  {
    array.Append(i);
    if (capacities.empty() || capacities.back() != array.GetCapacity())
      capacities.push_back(array.GetCapacity());
  }
  // Growth happens when the needed count exceeds the capacity, and gives 2 * need + 16: element 1
  // gives 18, element 19 gives 54, element 55 gives 126.
  EXPECT_EQ(capacities, (std::vector<int>{18, 54, 126, 270, 558}));
  EXPECT_EQ(Values(array), Values(Range(500)));
}

TEST(ArrayTest, InsertingManyAtOnceGrowsOnce)
{
  struct Case
  {
    int mStart;
    int mInserted;
    int mCapacity;
  };
  // The rule uses the final count, not one step per element: 100 inserted at once give 2 * 100 +
  // 16 = 216. Range(10) starts with capacity 18.
  const Case cases[] = {
      {0, 1, 18},
      {0, 100, 216},
      {10, 8, 18},  // 18 exactly fits: no growth
      {10, 9, 54},  // need 19
  };
  for (const Case& c : cases)
  {
    ZUArray<int> array = Range(c.mStart);
    array.InsertZeroed(array.GetLength(), c.mInserted);
    EXPECT_EQ(array.GetCapacity(), c.mCapacity) << c.mStart << " + " << c.mInserted;
    EXPECT_EQ(array.GetLength(), c.mStart + c.mInserted);
  }
}

TEST(ArrayTest, RemovingShrinksToTwoThirdsWhileTheCountFits)
{
  ZUArray<int> array = Range(19);
  ASSERT_EQ(array.GetCapacity(), 54);
  std::vector<int> capacities;
  for (int i = 0; i < 4; ++i)
  {
    array.RemoveLast();
    capacities.push_back(array.GetCapacity());
  }
  // Each removal shrinks by at most one step. 54 becomes 36 at 18 elements, 24 at 17 and 16 at 16.
  // At 15 the next step would be 10, which is too small, so 16 stays.
  EXPECT_EQ(capacities, (std::vector<int>{36, 24, 16, 16}));
  EXPECT_EQ(Values(array), Values(Range(15)));
}

TEST(ArrayTest, RemovingTheLastElementOfCapacityOneReleasesTheStorage)
{
  ZUArray<int> array;
  // Set by hand, because a first Append on an array without storage would reserve 18. Two thirds
  // of 1 rounds down to 0, which fits the empty array, so the block is freed.
  array.SetCapacity(1);
  array.Append(7);
  ASSERT_EQ(array.GetCapacity(), 1);
  array.RemoveAt(0);
  EXPECT_EQ(array.GetBasePtr(), nullptr);
  EXPECT_EQ(array.GetCapacity(), 0);
  EXPECT_TRUE(array.IsEmpty());
}

TEST(ArrayTest, InsertAndRemoveKeepTheOrder)
{
  ZUArray<int> frontInserted;
  for (int i = 0; i < 100; ++i)
    frontInserted.InsertAt(0, i);
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(frontInserted[i], 99 - i);

  // The last insertion is at index 19, where the length is also 19, so inserting at the end is
  // covered too.
  ZUArray<int> interleaved = Range(10);
  for (int i = 1; i < 20; i += 2)
    interleaved.InsertAt(i, 100);
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(interleaved[i], i % 2 ? 100 : i / 2) << i;

  ZUArray<int> evens = Range(200);
  // A removal moves the next even value into slot i, and the increment steps over it to the next
  // odd one. The length must be read again on each pass because it drops.
  for (int i = 1; i < evens.GetLength(); ++i)
    evens.RemoveAt(i);
  ASSERT_EQ(evens.GetLength(), 100);
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(evens[i], 2 * i);

  ZUArray<int> middle = Range(10);
  // The second argument is a count, not an end index: 3, 4, 5 and 6 go.
  middle.RemoveAt(3, 4);
  EXPECT_EQ(Values(middle), (std::vector<int>{0, 1, 2, 7, 8, 9}));
}

TEST(ArrayTest, FindAddUniqueAndRemoveByValue)
{
  ZUArray<int> array;
  array.Append(0);
  array.AddUnique(1000);
  for (int i = 1; i < 100; ++i)
    array.Append(i);
  array.AddUnique(1000);  // already there
  EXPECT_EQ(array.GetLength(), 101);
  // The 1000 sits at index 1, so each value from 1 up is one place further along than its number.
  // A search starting at 12 therefore misses the 10.
  EXPECT_EQ(array.Find(10), 11);
  EXPECT_EQ(array.Find(10, 12), -1);
  EXPECT_EQ(array.Find(0, 500), -1);
  EXPECT_EQ(array.Find(-5), -1);
  array.Append(10);
  EXPECT_EQ(array.FindLast(10), 101);
  EXPECT_TRUE(array.Contains(1000));
  EXPECT_FALSE(array.Contains(5000));

  array.Remove(10);
  // Only the first 10, at index 11, was removed. The appended one slid from 101 to 100.
  EXPECT_EQ(array.Find(10), 100);
  array.Remove(5000);  // absent: nothing happens
  EXPECT_EQ(array.GetLength(), 101);
  EXPECT_EQ(ZUArray<int>().FindLast(1), -1);
}

TEST(ArrayTest, CopyIsExactSizeAndAnEmptySourceReleasesTheStorage)
{
  ZUArray<int> source = Range(20);
  ZUArray<int> target = Range(3);
  target.Copy(source);
  // The copy reserves the source's length of 20, not its capacity of 54.
  EXPECT_EQ(target.GetCapacity(), 20);
  EXPECT_EQ(Values(target), Values(source));
  EXPECT_NE(target.GetBasePtr(), source.GetBasePtr());

  const int* storage = target.GetBasePtr();
  // Copying onto itself must leave the block alone, since releasing it first would lose the
  // source.
  target.Copy(target);
  EXPECT_EQ(target.GetBasePtr(), storage);
  EXPECT_EQ(target.GetCapacity(), 20);
  EXPECT_EQ(Values(target), Values(source));

  target.Copy(ZUArray<int>());
  EXPECT_EQ(target.GetBasePtr(), nullptr);
  EXPECT_EQ(target.GetCapacity(), 0);
  EXPECT_EQ(target.GetLength(), 0);

  ZUArray<int> constructed(source);
  EXPECT_EQ(constructed.GetCapacity(), 20);
  EXPECT_EQ(Values(constructed), Values(source));
}

TEST(ArrayTest, StorageControl)
{
  ZUArray<int> array = Range(10);
  array.SetCapacity(array.GetLength());
  EXPECT_EQ(array.GetCapacity(), 10);
  EXPECT_EQ(Values(array), Values(Range(10)));

  const int* storage = array.GetBasePtr();
  // Reset drops the length to 0 but leaves the block and its bytes, which the SetLength below
  // relies on.
  array.Reset();
  EXPECT_EQ(array.GetLength(), 0);
  EXPECT_EQ(array.GetCapacity(), 10);
  EXPECT_EQ(array.GetBasePtr(), storage);

  array.SetLength(4);  // the bytes written before the reset are the elements again
  EXPECT_EQ(Values(array), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(array.GetCapacity(), 10);

  array.Clear(5);
  EXPECT_EQ(array.GetLength(), 0);
  EXPECT_EQ(array.GetCapacity(), 5);
  array.Clear();
  EXPECT_EQ(array.GetBasePtr(), nullptr);

  ZUArray<int> empty;
  empty.SetCapacity(0);
  EXPECT_EQ(empty.GetBasePtr(), nullptr);
}

TEST(ArrayTest, BytewiseAppendAndAssign)
{
  const int source[] = {5, 6, 7};
  ZUArray<int> array = Range(2);
  array.AppendItems(source, 3);
  EXPECT_EQ(Values(array), (std::vector<int>{0, 1, 5, 6, 7}));

  // Assign takes the count first, unlike AppendItems, and leaves an exact capacity. Starting at
  // source + 1 skips the 5.
  array.Assign(2, source + 1);
  EXPECT_EQ(Values(array), (std::vector<int>{6, 7}));
  EXPECT_EQ(array.GetCapacity(), 2);

  ZUArray<int> zeroed = Range(4);
  zeroed.InsertZeroed(1, 2);
  EXPECT_EQ(Values(zeroed), (std::vector<int>{0, 0, 0, 1, 2, 3}));
}

// Copying from the array's own elements while it grows or shrinks must not read freed storage.
TEST(ArrayTest, SourcesInsideTheArraySurviveItsReallocation)
{
  ZUArray<int> append = Range(18);
  // The array has to be full, otherwise the append would not reallocate and the case would go
  // untested.
  ASSERT_EQ(append.GetCapacity(), append.GetLength());
  append.Append(append[3]);
  EXPECT_EQ(append.GetLast(), 3);

  ZUArray<int> insert = Range(18);
  // The argument refers to the last element, which the insertion itself moves from 17 to 18.
  insert.InsertAt(0, insert[17]);
  EXPECT_EQ(insert[0], 17);
  EXPECT_EQ(insert[18], 17);

  ZUArray<int> items = Range(18);
  items.AppendItems(items.GetBasePtr() + 15, 3);
  EXPECT_EQ(Values(items).back(), 17);
  EXPECT_EQ(items.GetLength(), 21);

  ZUArray<int> assigned = Range(18);
  assigned.Assign(3, assigned.GetBasePtr() + 10);
  EXPECT_EQ(Values(assigned), (std::vector<int>{10, 11, 12}));
}

TEST(ArrayTest, InsertSortedPutsEqualValuesAfterTheOldOnes)
{
  struct Entry
  {
    int mKey;
    int mTag;
  };
  auto byKey = [](const Entry& inA, const Entry& inB) {
    return inA.mKey < inB.mKey ? -1 : inA.mKey > inB.mKey ? 1 : 0;
  };
  ZUArray<Entry> array;
  const Entry inserted[] = {{5, 0}, {1, 1}, {5, 2}, {9, 3}, {1, 4}, {0, 5}};
  // A new entry goes behind those with an equal key: the second 5 lands at 2, after the 1 and the
  // first 5, and the second 1 at index 1.
  const int expectedIndex[] = {0, 0, 2, 3, 1, 0};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(array.InsertSorted(inserted[i], byKey), expectedIndex[i]) << i;
  std::vector<int> tags;
  for (const Entry& entry : array)
    tags.push_back(entry.mTag);
  EXPECT_EQ(tags, (std::vector<int>{5, 1, 4, 0, 2, 3}));
}

TEST(ArrayTest, ReverseAndSort)
{
  // Covers nothing to swap (0 and 1), and odd and even counts, with and without a middle element.
  for (int count : {0, 1, 2, 5, 6})
  {
    ZUArray<int> array = Range(count);
    array.Reverse();
    std::vector<int> expected = Values(Range(count));
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(Values(array), expected) << count;
  }

  ZUArray<int> array;
  for (int value : {4, -2, 9, 0, 4})
    array.Append(value);
  array.Sort(
      [](const void* inA, const void* inB)
      {
        const int a = *static_cast<const int*>(inA), b = *static_cast<const int*>(inB);
        // Comparing instead of subtracting avoids overflow for values far apart.
        return a < b ? -1 : a > b ? 1 : 0;
      });
  EXPECT_EQ(Values(array), (std::vector<int>{-2, 0, 4, 4, 9}));
}

// Counts the comparisons, so a test sees how many passes the bubble sort made. Orders pairs by
// their first value only, so the second shows whether equal elements kept their order.
static int gCompareCount = 0;
static int CompareFirst(const void* inA, const void* inB)
{
  ++gCompareCount;
  const int a = static_cast<const std::pair<int, int>*>(inA)->first;
  const int b = static_cast<const std::pair<int, int>*>(inB)->first;
  return a < b ? -1 : a > b ? 1 : 0;
}

// The sort ends after a pass without a swap, so sorted input costs one pass. For 3, 2, 1 the
// passes give 2, 1, 3, then 1, 2, 3, then no change: three passes of two comparisons, 6 in all.
TEST(ArrayTest, BubbleSortPassesUntilNothingMoves)
{
  struct Case
  {
    std::vector<std::pair<int, int>> input;
    std::vector<std::pair<int, int>> sorted;
    int comparisons;  // whole passes of length - 1 comparisons each
  } cases[] = {
      {{}, {}, 0},
      {{{7, 0}}, {{7, 0}}, 0},
      {{{1, 0}, {2, 0}, {3, 0}}, {{1, 0}, {2, 0}, {3, 0}}, 2},
      {{{3, 0}, {2, 0}, {1, 0}}, {{1, 0}, {2, 0}, {3, 0}}, 6},
      {{{2, 0}, {1, 0}, {2, 1}, {1, 1}}, {{1, 0}, {1, 1}, {2, 0}, {2, 1}}, 9},
  };
  for (const Case& c : cases)
  {
    ZUArray<std::pair<int, int>> array;
    for (const auto& value : c.input)
      array.Append(value);
    gCompareCount = 0;
    array.BubbleSort(CompareFirst);
    const std::vector<std::pair<int, int>> sorted(array.begin(), array.end());
    EXPECT_EQ(sorted, c.sorted) << c.input.size();
    EXPECT_EQ(gCompareCount, c.comparisons) << c.input.size();
  }
}

TEST(ArrayTest, InsertFirstMovesEveryElementUp)
{
  ZUArray<int> array;
  for (int i = 0; i < 40; ++i)
    array.InsertFirst(i);
  std::vector<int> expected;
  for (int i = 39; i >= 0; --i)
    expected.push_back(i);
  EXPECT_EQ(Values(array), expected);
  // An element of the array itself survives the growth its insertion causes.
  array.Clear(0);
  array.Append(5);
  array.InsertFirst(array[0]);
  EXPECT_EQ(Values(array), (std::vector<int>{5, 5}));
}

TEST(ArrayTest, CloneStorageGivesAByteCopyItsOwnBlock)
{
  ZUArray<int> original = Range(5);
  ZUArray<int> copy;
  // Both arrays now point at the same block. CloneStorage must run before either is changed or
  // destroyed, or both would free it. The overwritten array was empty, so nothing is lost.
  std::memcpy(static_cast<void*>(&copy), &original, sizeof(copy));  // as generic code does
  copy.CloneStorage(sizeof(int));
  ASSERT_NE(copy.GetBasePtr(), original.GetBasePtr());
  EXPECT_EQ(copy.GetCapacity(), original.GetCapacity());
  copy[0] = 42;
  EXPECT_EQ(original[0], 0);
  EXPECT_EQ(Values(copy), (std::vector<int>{42, 1, 2, 3, 4}));

  ZUArray<int> empty;
  empty.CloneStorage(sizeof(int));
  EXPECT_EQ(empty.GetBasePtr(), nullptr);
}

TEST(ArrayDeathTest, ByteSizeBeyondThirtyTwoBitsIsRefused)
{
  // 0x10000000 elements of 8 bytes are 2^31 bytes, one more than a signed 32-bit size can hold.
  ZUArray<int64> array;
  EXPECT_DEATH(array.SetCapacity(0x10000000), "inCapacity <= kMaxCapacity");
}

TEST_F(OwnedArrayTest, ElementsAreDestroyedInIndexOrderWhenRemoved)
{
  ZUArray<Owned> array;
  // Constructing in place leaves no temporaries, so gDestroyed holds nothing but the elements
  // RemoveAt destroys.
  for (int i = 0; i < 6; ++i)
    new (array) Owned(i);
  array.RemoveAt(1, 2);
  EXPECT_EQ(gDestroyed, (std::vector<int>{1, 2}));
  EXPECT_EQ(Values(array), (std::vector<int>{0, 3, 4, 5}));
  // The temporary used for the search is recorded in gDestroyed as well, hence the clear before
  // the next check.
  array.Remove(Owned(4));
  EXPECT_EQ(Values(array), (std::vector<int>{0, 3, 5}));
  gDestroyed.clear();
  array.Clear();
  EXPECT_EQ(gDestroyed, (std::vector<int>{0, 3, 5}));
}

TEST_F(OwnedArrayTest, CopiesAreDeepAndOwnTheirElements)
{
  ZUArray<Owned> source;
  for (int i = 0; i < 3; ++i)
    source.Append(Owned(i));
  {
    ZUArray<Owned> target;
    target.Append(Owned(9));
    target = source;
    EXPECT_EQ(target.GetCapacity(), 3);
    EXPECT_EQ(Values(target), (std::vector<int>{0, 1, 2}));
    *target[0].mValue = 50;
    EXPECT_EQ(*source[0].mValue, 0);
    // Reversing moves the changed element, now 50, to the end. Target is destroyed at the end of
    // this scope, before source is used again.
    target.Reverse();
    EXPECT_EQ(Values(target), (std::vector<int>{2, 1, 50}));
  }
  // The move takes over the block and leaves source without storage.
  ZUArray<Owned> moved(std::move(source));
  EXPECT_EQ(source.GetBasePtr(), nullptr);
  EXPECT_EQ(Values(moved), (std::vector<int>{0, 1, 2}));
}

TEST_F(OwnedArrayTest, AppendingAnOwnElementWhileGrowing)
{
  ZUArray<Owned> array;
  // With room for two, the third Append grows the array while its argument still refers to the old
  // block, giving 1, 2, 1. The insertion then shifts the very element it copies.
  array.SetCapacity(2);
  array.Append(Owned(1));
  array.Append(Owned(2));
  array.Append(array[0]);
  array.InsertAt(0, array[2]);
  EXPECT_EQ(Values(array), (std::vector<int>{1, 1, 2, 1}));
}

TEST_F(OwnedArrayTest, ResetKeepsStorageAndRunsNoDestructors)
{
  ZUArray<int> numbers = Range(3);
  numbers.Reset();
  EXPECT_EQ(numbers.GetCapacity(), 18);

  ZUArray<Owned> array;
  array.Append(Owned(1));
  gDestroyed.clear();
  // Taken before the reset, because afterwards the length is 0. The array will not destroy this
  // element either, so the explicit call is what brings gLive back to 0.
  Owned* element = &array[0];
  array.Reset();
  EXPECT_TRUE(gDestroyed.empty());
  element->~Owned();  // the caller's job after a reset
}

TEST_F(OwnedArrayTest, ListHoldsTheElementsInOrder)
{
  ZUArray<Owned> array;
  for (int i = 0; i < 4; ++i)
    array.Append(Owned(i * 10));
  ZUListNode<Owned>* head = ZFArrayToList(array);
  std::vector<int> listed;
  for (ZUListNode<Owned>* node = head; node; node = node->mNext)
    listed.push_back(*node->mData.mValue);
  EXPECT_EQ(listed, Values(array));
  EXPECT_EQ(ZFGetListLength(head), 4);
  // Destroys the nodes with their copies of the elements and sets the caller's pointer to null. An
  // empty list is itself null, and the calls below accept it.
  ZFFreeList(head);
  EXPECT_EQ(head, nullptr);
  EXPECT_EQ(gLive, 4);  // the array is unchanged

  ZUListNode<int>* none = ZFArrayToList(ZUArray<int>());
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(ZFGetListLength(none), 0);
  ZFFreeList(none);
}

TEST(ArrayTest, EqualityIsLengthAndElementsInOrder)
{
  struct Case
  {
    std::vector<int> mA;
    std::vector<int> mB;
    bool mEqual;
  };
  const Case cases[] = {
      {{}, {}, true},
      {{1, 2, 3}, {1, 2, 3}, true},
      {{1, 2, 3}, {1, 2}, false},
      {{1, 2}, {1, 2, 3}, false},
      {{1, 2, 3}, {1, 3, 2}, false},
      {{}, {0}, false},
  };
  for (const Case& c : cases)
  {
    ZUArray<int> a, b;
    for (int v : c.mA)
      a.Append(v);
    // Different capacities must not matter.
    b.SetCapacity(40);
    for (int v : c.mB)
      b.Append(v);
    // Checked from both sides, so that a shorter array matching the start of a longer one is
    // unequal either way round.
    EXPECT_EQ(a == b, c.mEqual);
    EXPECT_EQ(b == a, c.mEqual);
    EXPECT_EQ(a != b, !c.mEqual);
  }
  // An emptied array with storage equals one that never had any.
  ZUArray<int> emptied = Range(5);
  emptied.Clear(8);
  EXPECT_TRUE(emptied == ZUArray<int>());
}

TEST_F(OwnedArrayTest, EqualityComparesElementsNotTheirBytes)
{
  ZUArray<Owned> a, b;
  for (int i = 0; i < 3; ++i)
  {
    a.Append(Owned(i));
    b.Append(Owned(i));
  }
  // Each element owns its own block: equal values, different bytes.
  EXPECT_TRUE(a == b);
  *b[2].mValue = 7;
  EXPECT_FALSE(a == b);
}
