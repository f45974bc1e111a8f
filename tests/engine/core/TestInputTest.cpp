// The scripted-input test aid's schedule: which items fall due on a frame, and that items of
// frames the main loop did not feed (a threaded sector load) come late instead of never.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/TestInput.h"

namespace
{
struct DueCase
{
  const char* mName;
  uint32 mFirst;
  uint32 mPeriod;
  int64 mAfter;
  int64 mFrame;
  bool mDue;
};

TEST(TestInputTest, DueBetweenFrames)
{
  const DueCase cases[] = {
      {"once, on its frame", 300, 0, 299, 300, true},
      {"once, before its frame", 300, 0, 298, 299, false},
      {"once, passed while not fed", 300, 0, 250, 320, true},
      {"once, already handed out", 300, 0, 300, 320, false},
      {"repeat, on a repeat", 100, 10, 119, 120, true},
      {"repeat, between repeats", 100, 10, 120, 129, false},
      {"repeat, a repeat passed while not fed", 100, 10, 121, 135, true},
      {"repeat, first frame passed while not fed", 100, 10, 50, 105, true},
      {"frame 0", 0, 0, -1, 0, true},
      {"an empty range", 300, 0, 300, 300, false},
      {"largest frame", 0xFFFFFFFFu, 7, 0xFFFFFFFEll, 0xFFFFFFFFll, true},
  };
  for (const DueCase& c : cases)
  {
    const ZCTestInput input{c.mFirst, c.mPeriod, 2001, 0, 0.0f};
    EXPECT_EQ(ZFIsTestInputDueBetween(input, c.mAfter, c.mFrame), c.mDue) << c.mName;
  }
}

TEST(TestInputTest, ItemsOfFramesNotFedComeOnTheNextFedFrameInListOrder)
{
  setenv("ZARNITH_TEST_INPUT", "300:2001:0:0;360:2001:1:0;400+5:87:0:0", 1);
  ZFReadTestInputFromEnvironment();
  unsetenv("ZARNITH_TEST_INPUT");

  ZUArray<ZCTestInput> due;
  ZFCollectDueTestInput(290, due);
  EXPECT_EQ(due.GetLength(), 0);
  // A load held the feed from frame 291 to 369: the press and release both come now, in order.
  ZFCollectDueTestInput(370, due);
  ASSERT_EQ(due.GetLength(), 2);
  EXPECT_EQ(due[0].mKind, 0);
  EXPECT_EQ(due[1].mKind, 1);
  ZFCollectDueTestInput(371, due);
  EXPECT_EQ(due.GetLength(), 0);
  // A repeating item missed several times comes once.
  ZFCollectDueTestInput(417, due);
  ASSERT_EQ(due.GetLength(), 1);
  EXPECT_EQ(due[0].mCode, 87);
  ZFCollectDueTestInput(420, due);
  EXPECT_EQ(due.GetLength(), 1);

  ZFClearTestInput();
  ZFCollectDueTestInput(500, due);
  EXPECT_EQ(due.GetLength(), 0);
}
}  // namespace
