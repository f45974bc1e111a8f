// The engine header helpers: the integer comparator, leaderboard rows (construction, copies and
// the order by score), and records with arrays and strings that own nothing.
#include "engine/bindings/EngineHeaders.h"

#include <gtest/gtest.h>

#include <climits>
#include <new>
#include <string>

#include "foundation/core/MemoryManager.h"

namespace
{
TEST(EngineHeadersTest, CompareIntsGivesTheDifference)
{
  struct Case
  {
    int32 a;
    int32 b;
    int32 result;
  };
  // The fifth case is the largest difference that still fits: 0 - (-2147483647) = 2147483647. One
  // more, as in the last case, gives 2147483648, which 32 bits hold as INT_MIN.
  const Case cases[] = {
      {5, 7, -2},
      {7, 5, 2},
      {3, 3, 0},
      {-4, 6, -10},
      {0, INT_MIN + 1, INT_MAX},
      // Past the range of a difference it wraps, as 32-bit arithmetic does.
      {INT_MAX, -1, INT_MIN},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZFCompareInts(&c.a, &c.b), c.result) << c.a << " " << c.b;
}

TEST(EngineHeadersTest, CompareLeaderboardRowsPutsTheHigherScoreFirst)
{
  struct Case
  {
    uint64 a;
    uint64 b;
    int result;
  };
  // The order is descending, so a lower score gives 1 and a higher one -1. 4294967296 is 2 to the
  // 32nd, with a low half of 0: comparing low halves alone would put it below 1.
  const Case cases[] = {
      {5, 7, 1},
      {7, 5, -1},
      {7, 7, 0},
      // The high 32 bits decide.
      {4294967296ull, 1, -1},
      {1, 4294967296ull, 1},
      {0xFFFFFFFF00000000ull, 0x00000000FFFFFFFFull, -1},
      {~0ull, ~0ull, 0},
  };
  for (const Case& c : cases)
  {
    const ZCLeaderboardRow a(u"A", c.a);
    const ZCLeaderboardRow b(u"B", c.b);
    EXPECT_EQ(ZFCompareLeaderboardRows(&a, &b), c.result) << c.a << " " << c.b;
  }
}

TEST(EngineHeadersTest, RowsAreMadeUnrankedAndCopiedWithStorageOfTheirOwn)
{
  // A null name must give an empty string, and an untouched details array must hold no storage at
  // all, not just no entries.
  const ZCLeaderboardRow unnamed(nullptr, 12);
  EXPECT_EQ(unnamed.mName.GetStringLength(), 0);
  EXPECT_EQ(unnamed.mRank, -1);
  EXPECT_EQ(unnamed.mScore, 12u);
  EXPECT_TRUE(unnamed.mDetails.IsEmpty());
  EXPECT_EQ(unnamed.mDetails.GetBasePtr(), nullptr);
  EXPECT_EQ(unnamed.mDetails.GetCapacity(), 0);

  // The score is 2 to the 32nd plus 1, so a copy that kept only 32 bits would show 1.
  ZCLeaderboardRow row(u"Vessa", 4294967297ull);
  row.mRank = 3;
  row.mDetails.Append(11);
  row.mDetails.Append(22);
  const ZCLeaderboardRow copy(row);
  EXPECT_EQ(copy.mRank, 3);
  EXPECT_EQ(copy.mScore, 4294967297ull);
  EXPECT_EQ(std::u16string(copy.mName.GetCString()), u"Vessa");
  EXPECT_NE(copy.mName.GetCString(), row.mName.GetCString());
  ASSERT_EQ(copy.mDetails.GetLength(), 2);
  EXPECT_EQ(copy.mDetails.GetCapacity(), 2);
  EXPECT_NE(copy.mDetails.GetBasePtr(), row.mDetails.GetBasePtr());
  EXPECT_EQ(copy.mDetails[1], 22u);

  // As the offline leaderboard keeps them: made in place, sorted, numbered, copied into a page.
  ZUArray<ZCLeaderboardRow> board;
  const struct
  {
    const char16_t* name;
    uint64 score;
  } entries[] = {{u"Low", 5}, {u"High", 4294967296ull}, {u"Mid", 70}};
  // AddEmpty hands back the slot's address and the row is constructed right there, so no temporary
  // row is copied in.
  for (const auto& entry : entries)
    new (board.AddEmpty()) ZCLeaderboardRow(entry.name, entry.score);
  board.Sort(ZFCompareLeaderboardRows);
  // The order is now High, Mid, Low, so the ranks become 1, 2 and 3; the page takes the first and
  // the last.
  for (int32 i = 0; i < board.GetLength(); ++i)
    board[i].mRank = i + 1;
  ZUArray<ZCLeaderboardRow> page;
  page.Append(board[0]);
  page.Append(board[2]);
  EXPECT_EQ(std::u16string(page[0].mName.GetCString()), u"High");
  EXPECT_EQ(page[0].mRank, 1);
  EXPECT_EQ(std::u16string(page[1].mName.GetCString()), u"Low");
  EXPECT_EQ(page[1].mRank, 3);
}

// A record of the kind whose constructor and destructor the compiler makes.
struct ZTPlainRecord
{
  int32 mCount;
  ZUArray<int32> mValues;
  ZUString mName;
  ZUArray<ZUString> mNames;
};

class ZTCountingMemoryManager : public ZUWinMemoryManager
{
public:
  void Free(void* inBlock) override
  {
    if (inBlock)
      ++mFrees;
    ZUWinMemoryManager::Free(inBlock);
  }
  int32 mFrees = 0;
};

TEST(EngineHeadersTest, ARecordWhoseArraysOwnNothingFreesNothing)
{
  // Without parentheses mCount stays unset, so only the members with constructors of their own are
  // checked below.
  ZTPlainRecord* record = new ZTPlainRecord;
  EXPECT_EQ(record->mValues.GetBasePtr(), nullptr);
  EXPECT_EQ(record->mValues.GetCapacity(), 0);
  EXPECT_EQ(record->mName.GetLength(), 0);
  EXPECT_TRUE(record->mNames.IsEmpty());

  // The counting manager is in place only while the destructor runs, so the count covers the
  // record's members and not the record's own memory. That is released afterwards by operator
  // delete, because a plain delete would run the destructor a second time.
  ZUWinMemoryManager* saved = gMemoryManager;
  ZTCountingMemoryManager counting;
  gMemoryManager = &counting;
  record->~ZTPlainRecord();
  gMemoryManager = saved;
  EXPECT_EQ(counting.mFrees, 0);
  ::operator delete(static_cast<void*>(record));
}
}  // namespace
