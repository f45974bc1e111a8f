// The online leaderboards over an in-process service: the 26 boards in order with their API
// names and titles, the ring, uploads (low 32 bits, the best kept, never awaited), downloads
// (handle 0 before the board is found, global ranges, friends only for the friends filter), rows
// sorted and ranked from the signed score, IsIdle only between arrival and the next step, and
// the page around the local player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compat/CompatOnline.h"
#include "compat/CompatOnlineService.h"
#include "foundation/io/IniCache.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tests/engine/world/GameWorldFixture.h"
#include "windows/online/SteamLeaderboard.h"
#include "windows/online/SteamProfileManager.h"

namespace
{
// Notes every call with its board and self index, so a test can check both that it was told and
// how often.
class OnlineRowsListener : public ZILeaderboardListener
{
public:
  void OnLeaderboardRowsArrived(ZUPlatformLeaderboard* inLeaderboard, int32 inSelfIndex) override
  {
    mCalls.push_back({inLeaderboard, inSelfIndex});
  }
  std::vector<std::pair<ZUPlatformLeaderboard*, int32>> mCalls;
};

// Hands a board the service's answers, as the manager does.
class BoardEvents : public COOnlineEvents
{
public:
  // Answers may arrive while no board is set, and they are then ignored.
  void OnLeaderboardFound(uint32_t inCall, uint64_t inBoard, bool inFound) override
  {
    if (mBoard)
      mBoard->OnLeaderboardFound(inCall, inBoard, inFound);
  }
  void OnScoresDownloaded(uint32_t inCall, uint64_t inBoard, uint32_t inCount) override
  {
    if (mBoard)
      mBoard->OnScoresDownloaded(inCall, inBoard, inCount);
  }
  // Not owned. MakeBoard sets it, and the test holds the board itself.
  ZUSteamLeaderboard* mBoard = nullptr;
};

// Users who post scores to a board of the service by name.
void PostScoreAs(COOnlineService& ioService, const std::string& inUser, const char* inBoard, int32_t inScore)
{
  // A client of its own for each post gives every score its own user, so posts under different
  // names never replace each other.
  COOnlineClient client;
  ASSERT_TRUE(client.AttachInProcess(&ioService, inUser));
  struct Found : COOnlineEvents
  {
    uint64_t mBoard = 0;
    void OnLeaderboardFound(uint32_t, uint64_t inBoard, bool) override { mBoard = inBoard; }
  } found;
  client.SetEvents(&found);
  // The sort of 2 and display of 1 are the values the manager's boards are checked for, so a board
  // made here matches the one the code under test asks for later.
  client.FindOrCreateLeaderboard(inBoard, 2, 1);
  // The board's id comes only with this answer, and the upload needs it.
  client.Pump();
  ASSERT_NE(found.mBoard, 0u);
  client.UploadLeaderboardScore(found.mBoard, 1, inScore);
}

std::vector<std::u16string> PageNames(ZUSteamLeaderboard& inBoard)
{
  std::vector<std::u16string> names;
  // A row's name may have no text at all, and a string must not be built from a null pointer, so
  // it is turned into an empty one.
  for (int32 i = 0; i < inBoard.GetPageRowCount(); ++i)
    names.push_back(inBoard.GetRowPlayerName(i).GetCString() ? inBoard.GetRowPlayerName(i).GetCString() : u"");
  return names;
}

class OnlineLeaderboardTest : public ZTGameWorldTest
{
protected:
  void SetUp() override
  {
    ZTGameWorldTest::SetUp();
    // A failed assertion in the base SetUp returns only from that function, so it has to be
    // checked here before going on.
    if (HasFatalFailure())
      return;
    ASSERT_TRUE(mClient.AttachInProcess(&mService, "Ace"));
    mClient.SetEvents(&mEvents);
  }
  void TearDown() override
  {
    mClient.Disconnect();
    ZTGameWorldTest::TearDown();
  }
  // Board 14 ("Solo Team Deathmatch Weekly"), found.
  std::unique_ptr<ZUSteamLeaderboard> MakeBoard(bool inFound = true)
  {
    auto board = std::make_unique<ZUSteamLeaderboard>(&mClient, 14, u"Title", 2);
    // The board asks to be found when it is made, and the pump delivers the answer through
    // mEvents. The pointer must therefore be set first, or the answer would be ignored and the
    // handle stay 0.
    mEvents.mBoard = board.get();
    if (inFound)
      mClient.Pump();
    return board;
  }
  COOnlineService mService;
  COOnlineClient mClient;
  BoardEvents mEvents;
};

// The scores are posted out of order, and one is negative. If -5 were widened without its sign it
// would become a huge number and Red would come first instead of last.
TEST_F(OnlineLeaderboardTest, RowsAreSortedFromTheSignedScoreAndRanked)
{
  PostScoreAs(mService, "Red", "Solo Team Deathmatch Weekly", -5);
  PostScoreAs(mService, "Blu", "Solo Team Deathmatch Weekly", 40);
  PostScoreAs(mService, "Grn", "Solo Team Deathmatch Weekly", 7);
  auto board = MakeBoard();
  EXPECT_NE(board->GetHandle(), 0u);
  EXPECT_EQ(mService.Leaderboards().size(), 1u) << "found, not made again";
  OnlineRowsListener listener;
  board->RequestRows(0, &listener, 1, 10);
  EXPECT_EQ(board->IsIdle(), 1) << "idle until the rows arrive";
  mClient.Pump();
  EXPECT_EQ(board->IsIdle(), 0) << "rows wait for the per-frame step";
  EXPECT_TRUE(listener.mCalls.empty());
  // The rows are sorted, ranked and reported in this step, not when they arrive in the pump.
  board->Tick();
  EXPECT_EQ(board->IsIdle(), 1);
  ASSERT_EQ(listener.mCalls.size(), 1u);
  EXPECT_EQ(listener.mCalls[0].second, -1) << "no local player";
  EXPECT_EQ(PageNames(*board), (std::vector<std::u16string>{u"Blu", u"Grn", u"Red"}));
  EXPECT_EQ(board->GetRowScore(2), -5) << "widened with its sign";
  for (int32 i = 0; i < 3; ++i)
    EXPECT_EQ(board->GetRowRank(i), i + 1);
  EXPECT_EQ(board->GetRowCount(), 3);
  EXPECT_EQ(board->GetViewRowCount(), 3);
  // A listener serves a single request: the board lets go of it once it has been told.
  EXPECT_EQ(board->mListener, nullptr);
}

TEST_F(OnlineLeaderboardTest, UploadsSendTheLow32BitsAndTheBestIsKept)
{
  auto board = MakeBoard();
  struct Step
  {
    int64 mPosted;
    int32_t mKept;
  };
  // 30 is below 50 and changes nothing. 0x100000040 loses its upper half and counts as 0x40, which
  // is 64 and beats 50. -1 stays -1 in its low 32 bits and loses to 64. The last is the largest
  // signed 32-bit score.
  const Step steps[] = {{50, 50}, {30, 50}, {0x100000040ll, 64}, {-1, 64}, {0x7FFFFFFFll, 0x7FFFFFFF}};
  for (const Step& s : steps)
  {
    board->UploadScore(s.mPosted);
    // The service is read straight after the upload, without a pump, because an upload waits for
    // no answer.
    const COSLeaderboard& stored = mService.Leaderboards()[0];
    ASSERT_EQ(stored.mScores.count(mClient.GetUserID()), 1u);
    EXPECT_EQ(stored.mScores.at(mClient.GetUserID()).mScore, s.mKept) << s.mPosted;
    EXPECT_EQ(stored.mScores.at(mClient.GetUserID()).mPersona, "Ace");
  }
}

// A request made too early is not held back until the board is found. The listener is still told,
// with no rows, although the board does hold Red's score.
TEST_F(OnlineLeaderboardTest, ABoardNotFoundYetAsksWithHandleZeroAndGetsNoRows)
{
  PostScoreAs(mService, "Red", "Solo Team Deathmatch Weekly", 5);
  auto board = MakeBoard(false);
  OnlineRowsListener listener;
  board->RequestRows(0, &listener, 1, 10);  // before the find's answer
  mClient.Pump();
  EXPECT_NE(board->GetHandle(), 0u) << "found meanwhile";
  board->Tick();
  ASSERT_EQ(listener.mCalls.size(), 1u);
  EXPECT_EQ(board->GetRowCount(), 0);
  EXPECT_EQ(board->GetPageRowCount(), 0);
}

TEST_F(OnlineLeaderboardTest, RequestsAndTheirPages)
{
  // Each line names two friends, parted by a tab. Ace comes first in one line and second in the
  // other, so the friends case shows that a friendship counts in both directions.
  std::string friends = "Ace\tP1\nP3\tAce\n";
  std::string error;
  ASSERT_TRUE(mService.LoadFriends(friends, error)) << error;
  // P0 gets 100 and P5 gets 95, so player number i has rank i + 1.
  for (int i = 0; i < 6; ++i)
    PostScoreAs(mService, "P" + std::to_string(i), "Solo Team Deathmatch Weekly", 100 - i);
  struct Case
  {
    int32 mFilter;
    int32 mFirst;
    int32 mCount;
    int32 mRows;   // received
    int32 mPage;   // page rows
    bool mTold;
    const char* mPageHead;  // the page's first player and rank, when there is a page
    int32 mHeadRank;
  };
  // The download asks for one rank more than the page needs: first 2 and count 2 bring ranks 2 to
  // 4, and the page keeps P1 and P2. From rank 5 only P4 and P5 are left, so two rows arrive.
  // Friends are ranked afresh, which puts P1 at rank 1 although it is second among all players.
  const Case cases[] = {
      {0, 1, 2, 3, 2, true, "P0", 1},     // ranks 1 to 3 arrive, the page keeps two
      {0, 2, 2, 3, 2, true, "P1", 2},     // ranks 2 to 4: the page starts at rank 2
      {0, 5, 2, 2, 2, true, "P4", 5},     // the last two ranks
      {1, 1, 10, 2, 2, true, "P1", 1},    // friends: P1 and P3 only, ranked among themselves
      {3, 1, 10, 6, 6, true, "P0", 1},    // any other filter is all players
      {0, 0, 10, 6, 0, false, nullptr, 0},  // rows arrive, but no page and no word without a first row
      {0, 1, 0, 1, 0, false, nullptr, 0},   // nor without a count
  };
  auto board = MakeBoard();
  for (const Case& c : cases)
  {
    OnlineRowsListener listener;
    board->RequestRows(c.mFilter, &listener, c.mFirst, c.mCount);
    mClient.Pump();
    board->Tick();
    const std::string what = std::to_string(c.mFilter) + "/" + std::to_string(c.mFirst) + "/" + std::to_string(c.mCount);
    EXPECT_EQ(board->GetRowCount(), c.mRows) << what;
    EXPECT_EQ(board->GetPageRowCount(), c.mPage) << what;
    EXPECT_EQ(listener.mCalls.size(), c.mTold ? 1u : 0u) << what;
    // The head is compared only when the page has rows, since row 0 would not exist otherwise.
    if (c.mPageHead && board->GetPageRowCount() > 0)
    {
      EXPECT_EQ(board->GetRowPlayerName(0), ZUString(c.mPageHead)) << what;
      EXPECT_EQ(board->GetRowRank(0), c.mHeadRank) << what;
    }
  }
}

TEST_F(OnlineLeaderboardTest, ThePageAroundTheLocalPlayer)
{
  // Twelve players score 100 down to 89, one more than the eleven ranks that a request for ten
  // rows brings.
  for (int i = 0; i < 12; ++i)
    PostScoreAs(mService, "P" + std::to_string(i), "Solo Team Deathmatch Weekly", 100 - i);
  auto board = MakeBoard();
  struct Case
  {
    const char16_t* mName;
    int32 mFirstRow;
    int32 mSelf;
    int32 mPage;
  };
  // Ranks 1 to 11 arrive for rows 1 and 10.
  const Case cases[] = {{u"P3", 1, 3, 10}, {u"P8", 4, 5, 8}, {u"P11", 1, -1, 0}, {u"Nobody", 1, -1, 0}};
  for (const Case& c : cases)
  {
    ZOAvatar* player = AddLocalPlayer(0);
    player->mPlayerName = ZUString(c.mName);
    OnlineRowsListener listener;
    board->RequestRows(ELF_AroundSelf, &listener, 1, 10);
    mClient.Pump();
    board->Tick();
    const std::u16string name(c.mName);
    // The listener is told even when the player was not found; only the index of -1 shows it.
    ASSERT_EQ(listener.mCalls.size(), 1u);
    EXPECT_EQ(listener.mCalls[0].second, c.mSelf) << std::string(name.begin(), name.end());
    EXPECT_EQ(board->GetPageRowCount(), c.mPage) << std::string(name.begin(), name.end());
    if (c.mSelf >= 0)
    {
      EXPECT_EQ(board->GetFirstRow(), c.mFirstRow);
      EXPECT_TRUE(board->GetRowPlayerName(c.mSelf) == player->mPlayerName);
    }
    // The avatar is removed so that the next case has only its own local player.
    mUniverse->mAvatars.Clear();
  }
}

// The manager's boards.
class OnlineLeaderboardManagerTest : public ZTEngineTypesTest
{
protected:
  void TearDown() override
  {
    // The manager and its boards use the client, so they are deleted before it is disconnected.
    ZFDeleteProfileManager();
    mClient.Disconnect();
    ZTEngineTypesTest::TearDown();
  }
  COOnlineService mService;
  COOnlineClient mClient;
};

TEST_F(OnlineLeaderboardManagerTest, TwentySixBoardsInOrderWithTheirNamesAndARing)
{
  ASSERT_TRUE(mClient.AttachInProcess(&mService, "Ace"));
  ZUSteamProfileManager* manager = new ZUSteamProfileManager(&mClient);
  // The manager's order is not the order of the ids. Any check by position has to go through this
  // table, while the API names are indexed by the id itself.
  const int32 ids[] = {13, 14, 11, 12, 9, 10, 19, 20, 17, 18, 15, 16, 3, 6, 4, 8, 5, 7,
                       21, 22, 23, 24, 25, 26, 27, 28};
  ASSERT_EQ(manager->GetLeaderboardCount(), 26);
  // The finds of all the boards are answered here, which gives each one its handle.
  mClient.Pump();
  ASSERT_EQ(mService.Leaderboards().size(), 26u);
  for (int32 i = 0; i < 26; ++i)
  {
    ZUSteamLeaderboard* board = manager->mLeaderboards[i];
    EXPECT_EQ(board->mLeaderboardID, ids[i]);
    EXPECT_EQ(board->mView, i % 2 == 0 ? 0 : 2);
    EXPECT_EQ(mService.Leaderboards()[i].mName, ZUSteamLeaderboard::kAPINames[ids[i]]);
    EXPECT_EQ(mService.Leaderboards()[i].mSort, 2);
    EXPECT_EQ(mService.Leaderboards()[i].mDisplay, 1);
    // The service numbers its boards from 1 as they are made, so the handles also prove that the
    // manager asked for them in this order.
    EXPECT_EQ(board->GetHandle(), uint64(i + 1));
    EXPECT_EQ(manager->GetLeaderboardByID(ids[i]), board);
  }
  EXPECT_EQ(mService.Leaderboards()[1].mName, "Solo Team Deathmatch Weekly");
  // The expected title is built from the same localised texts: the board's name, a space and the
  // word for weekly. Board 13, the one before it with view 0, has the plain name.
  ZUString weekly = gIniCache.GetLocalizedString(u"SinglePlayerDeathmatch");
  weekly.Append(ZUString(u" "));
  weekly.Append(gIniCache.GetLocalizedString(u"Weekly"));
  EXPECT_TRUE(manager->GetLeaderboardByID(14)->GetName() == weekly);
  EXPECT_TRUE(manager->GetLeaderboardByID(13)->GetName() == gIniCache.GetLocalizedString(u"SinglePlayerDeathmatch"));
  // Id 1 is not in the manager's table, so the lookup gives null.
  EXPECT_EQ(manager->GetLeaderboardByID(1), nullptr);
  ZUPlatformLeaderboard* first = manager->GetFirstLeaderboard();
  ZUPlatformLeaderboard* last = manager->mLeaderboards[25];
  EXPECT_EQ(manager->GetPreviousLeaderboard(first), last);
  EXPECT_EQ(manager->GetNextLeaderboard(last), first);
  EXPECT_EQ(manager->GetNextLeaderboard(nullptr), first);
  EXPECT_EQ(manager->GetPreviousLeaderboard(nullptr), last);
  // A posted score goes to its board; none without an avatar or a board.
  manager->PostLeaderboardScore(nullptr, 13, 0, 9);
  EXPECT_TRUE(mService.Leaderboards()[0].mScores.empty());
}
}  // namespace
