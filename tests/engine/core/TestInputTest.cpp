// The scripted-input test aid's schedule: which items fall due on a frame, that items of
// frames the main loop did not feed (a threaded sector load) come late instead of never, and
// frames keyed to events (foundation/core/TestEvents.h).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/TestInput.h"
#include "tests/common/LogCapture.h"

namespace
{
int CountLines(const ZTestLogCapture& inLog, const std::u16string& inStart)
{
  int count = 0;
  for (const std::u16string& line : inLog.Lines())
    count += line.rfind(inStart, 0) == 0;
  return count;
}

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

TEST(TestInputTest, FrameKeysAndItemsKeyedToEvents)
{
  struct Case
  {
    const char16_t* mText;
    bool mAccepted;
    uint32 mFrame;
    int32 mEvent;
    uint32 mOccurrence;
  };
  const int32 loaded = ZFFindTestEvent(u"loaded", 6);
  const int32 menu = ZFFindTestEvent(u"menu", 4);
  ASSERT_GE(loaded, 0);
  ASSERT_GE(menu, 0);
  const Case cases[] = {
      {u"150", true, 150, -1, 1},
      {u"0", true, 0, -1, 1},
      {u"4294967295", true, 4294967295u, -1, 1},
      {u"loaded/150", true, 150, loaded, 1},
      {u"loaded.2/0", true, 0, loaded, 2},
      {u"menu.64/7", true, 7, menu, 64},
      {u"menu.65/7", false, 0, 0, 0},
      {u"menu.0/7", false, 0, 0, 0},
      {u"menu./7", false, 0, 0, 0},
      {u"loadedx/1", false, 0, 0, 0},
      {u"Loaded/1", false, 0, 0, 0},
      {u"loaded/", false, 0, 0, 0},
      {u"/5", false, 0, 0, 0},
      {u"loaded/-5", false, 0, 0, 0},
      {u"loaded/4294967296", false, 0, 0, 0},
      {u"", false, 0, 0, 0},
  };
  for (const Case& c : cases)
  {
    const std::u16string text(c.mText);
    ZCTestFrameKey key;
    ASSERT_EQ(ZFParseTestFrameKey(text.data(), text.data() + text.size(), key), c.mAccepted)
        << ZTestNarrow(text);
    if (!c.mAccepted)
      continue;
    EXPECT_EQ(key.mFrame, c.mFrame) << ZTestNarrow(text);
    EXPECT_EQ(key.mEvent, c.mEvent) << ZTestNarrow(text);
    EXPECT_EQ(key.mOccurrence, c.mOccurrence) << ZTestNarrow(text);
  }

  // An item with a key naming no event is skipped like any malformed one; the rest stay.
  ZTestLogCapture log;
  ZUArray<ZCTestInput> inputs;
  EXPECT_EQ(ZFParseTestInput(u"loaded/30+5:2001:0:0;lodaed/30:2001:0:0;shipselect.2/0:87:0:0", inputs), 1);
  ASSERT_EQ(inputs.GetLength(), 2);
  EXPECT_EQ(inputs[0].mEvent, loaded);
  EXPECT_EQ(inputs[0].mFrame, 30u);
  EXPECT_EQ(inputs[0].mPeriod, 5u);
  EXPECT_EQ(inputs[1].mEvent, ZFFindTestEvent(u"shipselect", 10));
  EXPECT_EQ(inputs[1].mOccurrence, 2u);
  EXPECT_EQ(CountLines(log, u"ZARNITH_TEST_INPUT item skipped"), 1);
}

// Frame numbers of a keyed item count from the frame the event was seen on, however late that
// is; an event seen after the feed of the frame an item names hands it to the next feed.
TEST(TestInputTest, KeyedItemsFallDueAfterTheirEventAndNeverBeforeIt)
{
  setenv("ZARNITH_TEST_INPUT", "loaded/10:2001:0:0;loaded.2/0:2001:1:0;menu/0+4:87:0:0;5:88:0:0", 1);
  ZFReadTestInputFromEnvironment();
  unsetenv("ZARNITH_TEST_INPUT");
  ASSERT_TRUE(ZFIsWatchingTestEvents());
  auto codesAt = [](uint32 inFrame)
  {
    ZUArray<ZCTestInput> due;
    ZFSetTestEventFrame(inFrame);
    ZFCollectDueTestInput(inFrame, due);
    std::string codes;
    for (const ZCTestInput& input : due)
      codes += std::to_string(input.mCode) + "/" + std::to_string(input.mKind) + "@" +
               std::to_string(input.mFrame) + " ";
    return codes;
  };
  // Nothing keyed comes while the event is not seen, however many frames pass.
  EXPECT_EQ(codesAt(5), "88/0@5 ");
  EXPECT_EQ(codesAt(400), "");
  // The first load ends on frame 401, after its feed.
  ZFSetTestEventFrame(401);
  EXPECT_EQ(codesAt(401), "");
  ZFSetTestEventFrame(401);
  ZFNoteTestEvent(u"loaded");
  EXPECT_EQ(codesAt(410), "");
  EXPECT_EQ(codesAt(411), "2001/0@411 ");
  // The second load ends on 500 after that frame's feed: its item comes on the next one.
  EXPECT_EQ(codesAt(500), "");
  ZFNoteTestEvent(u"loaded");
  EXPECT_EQ(codesAt(501), "2001/1@501 ");
  // A repeating item runs from its event on.
  ZFSetTestEventFrame(502);
  ZFNoteTestEvent(u"menu");
  EXPECT_EQ(codesAt(502), "87/0@502 ");
  EXPECT_EQ(codesAt(505), "");
  EXPECT_EQ(codesAt(506), "87/0@502 ");
  // An event no list knows is told once and changes nothing.
  ZTestLogCapture log;
  ZFNoteTestEvent(u"nosuchevent");
  ZFNoteTestEvent(u"nosuchevent");
  EXPECT_EQ(CountLines(log, u"Test event 'nosuchevent'"), 1);

  ZFClearTestInput();
  ZFWatchTestEvents(false);
  EXPECT_EQ(ZFGetTestEventFrame(ZFFindTestEvent(u"loaded", 6), 1), -1);
}

TEST(TestInputTest, EventsAreRecordedOnlyWhileWatched)
{
  const int32 died = ZFFindTestEvent(u"died", 4);
  ZFWatchTestEvents(false);
  ZFSetTestEventFrame(20);
  ZFNoteTestEvent(u"died");
  EXPECT_EQ(ZFGetTestEventFrame(died, 1), -1);
  ZFWatchTestEvents(true);
  ZFNoteTestEvent(u"died");
  ZFSetTestEventFrame(30);
  ZFNoteTestEvent(u"died");
  EXPECT_EQ(ZFGetTestEventFrame(died, 1), 20);
  EXPECT_EQ(ZFGetTestEventFrame(died, 2), 30);
  EXPECT_EQ(ZFGetTestEventFrame(died, 3), -1);
  EXPECT_EQ(ZFResolveTestFrameKey({4294967295u, died, 2}), 4294967295ll);
  EXPECT_EQ(ZFResolveTestFrameKey({7, -1, 1}), 7);
  ZFWatchTestEvents(false);
}
}  // namespace
