// The offline text leaderboards: the file format (names with '_' for spaces, scores that saturate
// when read and are written in full), ranking, posting, saving, and the requests answered by the
// per-frame step half a second later, for all players, the friends and the rows around the local
// player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compat/CompatFile.h"
#include "foundation/core/FrameClock.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/world/GameWorldFixture.h"
#include "windows/online/WindowsLeaderboard.h"

namespace
{
// Exercises leaderboards that keep name and score pairs as text. One group of tests writes a file,
// loads a board from it, posts scores and compares the ranked rows and the saved text. The other
// group fills boards without a path by posting and asks them for pages of rows. A request only
// waits at first: Tick adds up gFrameDeltaTime and, once the delay has passed, fills the page and
// calls the listener. A request test must therefore set a frame time and step the board before it
// reads the page.
constexpr const char* kBoard = "VelmoraGame/Config/PC/TestLeaderboards/Board.txt";

struct Row
{
  int32 rank;
  std::u16string name;
  uint64 score;
  bool operator==(const Row& inOther) const
  {
    return rank == inOther.rank && name == inOther.name && score == inOther.score;
  }
};

// Copies the rows into plain values, so that a test can compare rank, name, score and order of a
// whole board at once.
std::vector<Row> Rows(const ZUArray<ZCLeaderboardRow>& inRows)
{
  std::vector<Row> rows;
  for (const ZCLeaderboardRow& row : inRows)
    rows.push_back({row.mRank, row.mName.GetCString(), row.mScore});
  return rows;
}

class RecordingListener : public ZILeaderboardListener
{
public:
  void OnLeaderboardRowsArrived(ZUPlatformLeaderboard* inLeaderboard, int32 inSelfIndex) override
  {
    mCalls.push_back({inLeaderboard, inSelfIndex});
  }
  // The number is the local player's index within the page, counted from 0, or -1 when the page
  // does not hold that player.
  std::vector<std::pair<ZUPlatformLeaderboard*, int32>> mCalls;
};

class TextLeaderboardTest : public ZTFileManagerTest
{
protected:
  // Each call destroys the board of the call before, so a pointer returned earlier must not be
  // used again.
  ZUWindowsLeaderboard* Load(const std::string& inText)
  {
    mTree.Write(kBoard, inText);
    mBoard = std::make_unique<ZUWindowsLeaderboard>(1, u"Board", Under(kBoard).c_str(), 2);
    return mBoard.get();
  }
  void TearDown() override
  {
    // The board goes before the fixture that holds its file, and the faults are cleared here too
    // in case an assertion ended a test early.
    mBoard.reset();
    CFSetTestFaults(0);
    ZTFileManagerTest::TearDown();
  }
  std::unique_ptr<ZUWindowsLeaderboard> mBoard;
};

// The requests need a universe with a local player, and the profile's active controller.
class LeaderboardRequestTest : public ZTGameWorldTest
{
protected:
  void TearDown() override
  {
    // The frame time is global and would otherwise carry over into later tests.
    gFrameDeltaTime = 0.0f;
    ZTGameWorldTest::TearDown();
  }
  // inCount rows "P0".."Pn" scoring from high to low, so row n is at index n.
  void Fill(ZUWindowsLeaderboard& ioBoard, int32 inCount)
  {
    // P0 scores 1000, P1 999 and so on, so row i has rank i + 1. Past 1001 rows the difference
    // turns negative, becomes a huge unsigned score and breaks this order.
    for (int32 i = 0; i < inCount; ++i)
      ioBoard.PostScore(ZUString::Format(u"P%d", i).GetCString(), uint64(1000 - i));
  }
  // Steps frames of 0.25 s until the board is idle; the number of steps it took.
  int32 Answer(ZUWindowsLeaderboard& ioBoard)
  {
    gFrameDeltaTime = 0.25f;
    int32 steps = 0;
    // The limit of 10 keeps a board that never becomes idle from hanging the test. A normal
    // request takes 2 steps, 2 x 0.25 s, and an idle board takes 0.
    while (!ioBoard.IsIdle() && steps < 10)
    {
      ioBoard.Tick();
      ++steps;
    }
    return steps;
  }
};
}  // namespace

TEST_F(TextLeaderboardTest, FileLoadsRankedAndSavesInRankOrder)
{
  // The file is out of rank order on purpose: Ace comes last in it and must still load as rank 1.
  ZUWindowsLeaderboard* board = Load("Red_Leader 300 Ace 1200");
  EXPECT_EQ(Rows(board->GetAllRows()), (std::vector<Row>{{1, u"Ace", 1200}, {2, u"Red Leader", 300}}));
  EXPECT_EQ(board->mView, 2);
  EXPECT_EQ(board->mLeaderboardID, 1);
  EXPECT_EQ(std::u16string(board->BuildFileText().GetCString()), u"Ace 1200 Red_Leader 300 ");
  // Nothing posted: nothing is written.
  EXPECT_TRUE(board->SaveToFile());
  // A save would have put Ace first and ended with a space, so the unchanged text proves that
  // nothing was written.
  EXPECT_EQ(mTree.Read(kBoard), "Red_Leader 300 Ace 1200");
}

TEST_F(TextLeaderboardTest, TokensAndScores)
{
  struct Case
  {
    const char* name;
    std::string text;
    std::vector<Row> rows;
  };
  // 99999999999 does not fit 32 bits and is read as 4294967295, which ties with Max; the row that
  // comes first in the file ranks first here. The wide text gives its length of 16 because it
  // contains zero bytes, which would otherwise end the string early.
  const Case cases[] = {
      {"any whitespace", "A\t5\r\nB   7\n", {{1, u"B", 7}, {2, u"A", 5}}},
      {"saturating score", "Big 99999999999 Max 4294967295", {{1, u"Big", 4294967295ull}, {2, u"Max", 4294967295ull}}},
      {"name without score", "Alone", {{1, u"Alone", 0}}},
      {"not a number", "Odd x12", {{1, u"Odd", 0}}},
      {"empty", "", {}},
      {"wide text", std::string("\xFF\xFE" "Z\0" " \0" "9\0" "\x00\x30" "Y\0" " \0" "3\0", 16), {{1, u"Z", 9}, {2, u"Y", 3}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Rows(Load(c.text)->GetAllRows()), c.rows) << c.name;
}

TEST_F(TextLeaderboardTest, NamesAreCutAndRowsCapped)
{
  // The long name scores 5 and the others 1, so it ranks first and row 0 shows the cut. The file
  // holds kMaxRows + 6 rows in all, six more than the board takes.
  std::string text = std::string(300, 'n') + " 5 ";
  for (int32 i = 0; i < ZUWindowsLeaderboard::kMaxRows + 5; ++i)
    text += "p" + std::to_string(i) + " 1 ";
  ZUWindowsLeaderboard* board = Load(text);
  EXPECT_EQ(board->GetRowCount(), ZUWindowsLeaderboard::kMaxRows);
  EXPECT_EQ(board->GetAllRows()[0].mName.GetStringLength(), ZUWindowsLeaderboard::kMaxNameLength);
  // A full board takes no new name but still raises an existing one.
  board->PostScore(u"newcomer", 10);
  EXPECT_EQ(board->GetRowCount(), ZUWindowsLeaderboard::kMaxRows);
  // p3 rises from 1 to 10, passes the long name's 5 and moves to row 0, which shows that the cap
  // stops new names only.
  board->PostScore(u"p3", 10);
  EXPECT_EQ(std::u16string(board->GetAllRows()[0].mName.GetCString()), u"p3");
}

TEST_F(TextLeaderboardTest, PostingOnlyRaisesAndMatchesNamesExactly)
{
  struct Case
  {
    const char* name;
    const char16_t* player;
    uint64 score;
    bool changed;
    std::vector<Row> rows;
  };
  const Case cases[] = {
      {"lower", u"Red Leader", 250, false, {{1, u"Ace", 1200}, {2, u"Red Leader", 300}}},
      {"higher keeps rank", u"Red Leader", 400, true, {{1, u"Ace", 1200}, {2, u"Red Leader", 400}}},
      {"higher takes the lead", u"Red Leader", 5000, true, {{1, u"Red Leader", 5000}, {2, u"Ace", 1200}}},
      {"other case is a new name", u"ace", 700, true, {{1, u"Ace", 1200}, {2, u"ace", 700}, {3, u"Red Leader", 300}}},
      // Compared as unsigned 64-bit numbers: a negative score is the largest.
      {"unsigned order", u"Neg", uint64(-1), true, {{1, u"Neg", uint64(-1)}, {2, u"Ace", 1200}, {3, u"Red Leader", 300}}},
  };
  for (const Case& c : cases)
  {
    // Loaded afresh for each case, since a post changes both the rows and the changed mark.
    ZUWindowsLeaderboard* board = Load("Red_Leader 300 Ace 1200");
    board->PostScore(c.player, c.score);
    EXPECT_EQ(board->IsChanged(), c.changed) << c.name;
    EXPECT_EQ(Rows(board->GetAllRows()), c.rows) << c.name;
  }
}

TEST_F(TextLeaderboardTest, SavingWritesTheFullScoreAndKeepsTheBoardChanged)
{
  ZUWindowsLeaderboard* board = Load("Red_Leader 300 Ace 1200");
  // This score is 2 to the power of 33, above the 4294967295 at which reading saturates, yet it is
  // written with all its digits.
  board->PostScore(u"Big One", 8589934592ull);
  EXPECT_TRUE(board->SaveToFile());
  EXPECT_EQ(mTree.Read(kBoard), "Big_One 8589934592 Ace 1200 Red_Leader 300 ");
  // The mark means that a score was posted since loading, not that something is still unsaved.
  EXPECT_TRUE(board->IsChanged());

  // A failed save keeps the old file and the scores in memory.
  board->PostScore(u"Ace", 9999999999ull);
  ZTestLogCapture log;
  // The fault covers this one save and is cleared before the file is read back.
  CFSetTestFaults(ECFTF_FailMoves);
  EXPECT_FALSE(board->SaveToFile());
  CFSetTestFaults(0);
  EXPECT_EQ(mTree.Read(kBoard), "Big_One 8589934592 Ace 1200 Red_Leader 300 ");
  // 9999999999 beats 8589934592, so Ace now leads in memory while the file still shows the old
  // order.
  EXPECT_EQ(board->GetAllRows()[0].mScore, 9999999999ull);
}

TEST_F(TextLeaderboardTest, WithoutAPathNothingIsLoadedOrSaved)
{
  ZUWindowsLeaderboard board(3, nullptr, nullptr, 0);
  board.PostScore(u"Ace", 5);
  // Without a path a save reports success even though a score was posted.
  EXPECT_TRUE(board.SaveToFile());
  EXPECT_EQ(std::u16string(board.GetName().GetCString()), u"");
  EXPECT_EQ(board.GetRowCount(), 1);
}

TEST_F(LeaderboardRequestTest, AroundThePlayer)
{
  // playerIndex and selfIndex count from 0, the first over the whole board and the second within
  // the page; firstRow is a rank and counts from 1.
  struct Case
  {
    int32 playerIndex;
    int32 firstRow;
    int32 selfIndex;
  };
  // The page starts five ranks above the player, but not before rank 1. P12 has rank 13, so the
  // page starts at 8 and the player is at index 5. P3 has rank 4, so the start is held at 1 and
  // the index is 3. P19 has rank 20, so the page starts at 15 and holds only 6 rows.
  const Case cases[] = {{3, 1, 3}, {12, 8, 5}, {19, 15, 5}};
  for (const Case& c : cases)
  {
    ZUWindowsLeaderboard board(1, u"B", nullptr, 0);
    Fill(board, 20);
    ZOAvatar* player = AddLocalPlayer(0);
    player->mPlayerName = ZUString::Format(u"P%d", c.playerIndex);
    RecordingListener listener;
    board.RequestRows(ELF_AroundSelf, &listener, 1, 10);
    EXPECT_EQ(Answer(board), 2) << c.playerIndex;
    EXPECT_EQ(board.GetFirstRow(), c.firstRow) << c.playerIndex;
    ASSERT_EQ(listener.mCalls.size(), 1u) << c.playerIndex;
    EXPECT_EQ(listener.mCalls[0].second, c.selfIndex) << c.playerIndex;
    EXPECT_EQ(board.GetPageRowCount(), std::min(10, 20 - (c.firstRow - 1))) << c.playerIndex;
    EXPECT_EQ(std::u16string(board.GetRowPlayerName(c.selfIndex).GetCString()),
              std::u16string(player->mPlayerName.GetCString()));
    // The board lets go of the listener after the answer, which matters here because the listener
    // is destroyed with the loop body.
    EXPECT_EQ(board.mListener, nullptr);
    // Removes this case's player, so that the next case has just one local player.
    mUniverse->mAvatars.Clear();
  }
}

TEST_F(LeaderboardRequestTest, AllPlayersAndRequestRules)
{
  ZUWindowsLeaderboard board(1, u"B", nullptr, 0);
  Fill(board, 20);
  AddLocalPlayer(0)->mPlayerName = ZUString(u"P6");
  RecordingListener first;
  RecordingListener second;
  // Asks for 4 rows from rank 5, which are P4 to P7; the local player P6 is therefore at index 2
  // of the page.
  board.RequestRows(0, &first, 5, 4);
  EXPECT_EQ(board.IsIdle(), 0);
  // A second request while one waits replaces only the listener.
  board.RequestRows(ELF_AroundSelf, &second, 1, 10);
  EXPECT_EQ(board.GetRequestFilter(), 0);
  EXPECT_EQ(board.GetRequestRowCount(), 4);
  gFrameDeltaTime = 0.25f;
  board.Tick();
  EXPECT_EQ(board.IsIdle(), 0);
  board.Tick();
  EXPECT_EQ(board.IsIdle(), 1);
  EXPECT_TRUE(first.mCalls.empty());
  ASSERT_EQ(second.mCalls.size(), 1u);
  EXPECT_EQ(second.mCalls[0].second, 2);
  // Rank 5 is P4, whose score from Fill is 1000 - 4 = 996.
  EXPECT_EQ(Rows(board.GetPageRows()).front(), (Row{5, u"P4", 996}));
  EXPECT_EQ(board.GetViewRowCount(), 20);

  // A request past the end gives an empty page; one with no rows gives no answer at all.
  board.RequestRows(0, &first, 30, 5);
  Answer(board);
  EXPECT_EQ(board.GetPageRowCount(), 0);
  ASSERT_EQ(first.mCalls.size(), 1u);
  EXPECT_EQ(first.mCalls[0].second, -1);
  board.RequestRows(0, &second, 1, 0);
  Answer(board);
  // Still the one call from the earlier request, so asking for 0 rows added none.
  EXPECT_EQ(second.mCalls.size(), 1u);
}

TEST_F(LeaderboardRequestTest, AroundAPlayerWithoutARowGivesAnEmptyPage)
{
  ZUWindowsLeaderboard board(1, u"B", nullptr, 0);
  Fill(board, 5);
  // No row has this name, so there is nothing to centre the page on. The listener is still called,
  // with -1, unlike after a request for 0 rows.
  AddLocalPlayer(0)->mPlayerName = ZUString(u"Nobody");
  RecordingListener listener;
  board.RequestRows(ELF_AroundSelf, &listener, 1, 10);
  Answer(board);
  EXPECT_EQ(board.GetPageRowCount(), 0);
  ASSERT_EQ(listener.mCalls.size(), 1u);
  EXPECT_EQ(listener.mCalls[0].second, -1);
}
