// The leaderboard menu handler over a fake platform whose leaderboards answer when the test says
// so: paging, filters, views, saved positions, status texts and the bound row texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/PlatformLeaderboard.h"
#include "engine/ui/LeaderboardMenuHandler.h"
#include "engine/ui/UIEngineFace.h"
#include "foundation/io/IniCache.h"
#include "tests/engine/platform/TestProfileManager.h"
#include "tests/engine/ui/UITreeFixture.h"

namespace
{
// A row carries its own rank, so it keeps its place on the whole board after being copied into a
// page, where it is addressed by its index on that page.
struct ZTRow
{
  int32 mRank;
  std::u16string mName;
  int64 mScore;
};

// Rows are kept whole; a request is busy until Complete copies the page it asked for.
class ZTFakeLeaderboard : public ZUPlatformLeaderboard
{
public:
  ZTFakeLeaderboard(const std::u16string& inName, int32 inView, int32 inRowCount) : mName(inName)
  {
    mView = inView;
    // Ranks count from 1, names run from PilotA to PilotZ and then repeat, and scores fall by one
    // from 1000, so row 0 is rank 1, PilotA, 1000.
    for (int32 i = 0; i < inRowCount; ++i)
      mRows.push_back({i + 1, u"Pilot" + std::u16string(1, char16_t(u'A' + i % 26)), 1000 - i});
  }

  void ReservedOperation1(int32) override {}
  int32 GetRowCount() override { return static_cast<int32>(mRows.size()); }
  int32 GetPageRowCount() override { return static_cast<int32>(mPage.size()); }
  int32 GetViewRowCount() override { return static_cast<int32>(mRows.size()); }
  // The row is an index into the page last answered, not into the board. at() throws for a row
  // outside it, so a handler that reads a row it never received fails the test.
  int32 GetRowRank(int32 inRow) override { return mPage.at(inRow).mRank; }
  ZUString GetRowPlayerName(int32 inRow) override { return ZUString(mPage.at(inRow).mName.c_str()); }
  int64 GetRowScore(int32 inRow) override { return mPage.at(inRow).mScore; }
  // The ID follows the index on the page, so row 1 has the ID ending in 729 whatever page is
  // shown.
  uint64 GetRowOnlineID(int32 inRow, int32) override { return 76561197960265728ull + inRow; }
  ZUString ReservedText1(int32, int32) override { return ZUString(); }
  ZUString ReservedText2(int32) override { return ZUString(); }
  ZUString GetName() override { return ZUString(mName.c_str()); }
  // Busy lasts from RequestRows to Complete, but a test may also set mBusy itself to get a busy
  // board without any request.
  int32 IsIdle() override { return mBusy ? 0 : 1; }
  void ReservedOperation2() override {}
  void ReservedOperation3() override {}
  void RequestRows(int32 inFilter, ZILeaderboardListener*, int32 inFirstRow, int32 inRowCount) override
  {
    // The request is only noted and the listener ignored; the answer reaches the handler through
    // Complete, which lets a test look at the state in between.
    mRequests.push_back({inFilter, inFirstRow, inRowCount});
    mBusy = true;
  }

  // Answers the last request: its page (empty with inEmpty) to the handler.
  void Complete(ZOLeaderboardMenuHandler* ioHandler, bool inEmpty = false, int32 inFailed = 0)
  {
    // The board is idle and its page replaced before the handler is told, so whatever the handler
    // asks during the call sees the new answer. There must have been a request, since the last one
    // is read.
    mBusy = false;
    mPage.clear();
    const Request& last = mRequests.back();
    // Requests count rows from 1 and the vector from 0. On a board of 25 rows, first 21 and count
    // 10 copy indices 20 to 24, a short page of five.
    for (int32 i = last.mFirst - 1; !inEmpty && i < last.mFirst - 1 + last.mCount && i < GetRowCount(); ++i)
      mPage.push_back(mRows[i]);
    ioHandler->HandleReadComplete(-1, inFailed);
  }

  struct Request
  {
    int32 mFilter;
    // Counted from 1, so the top of the first page, 0 in the handler, arrives here as 1.
    int32 mFirst;
    int32 mCount;
  };
  std::u16string mName;
  std::vector<ZTRow> mRows;
  std::vector<ZTRow> mPage;
  std::vector<Request> mRequests;
  bool mBusy = false;
};

// The platform's leaderboards as a ring, as the offline profile keeps them.
class ZTBoardProfile : public ZTBaseProfileManager
{
public:
  ZUPlatformLeaderboard* GetFirstLeaderboard() override { return mBoards.empty() ? nullptr : mBoards[0]; }
  ZUPlatformLeaderboard* GetNextLeaderboard(ZUPlatformLeaderboard* inFrom) override { return Neighbour(inFrom, 1); }
  ZUPlatformLeaderboard* GetPreviousLeaderboard(ZUPlatformLeaderboard* inFrom) override
  {
    return Neighbour(inFrom, -1);
  }
  int32 GetLeaderboardCount() override { return static_cast<int32>(mBoards.size()); }
  void OpenPlayerProfileByID(int32 inController, uint64 inOnlineID, int32) override
  {
    // Nothing is opened; the call is kept for the test to check.
    mOpened.push_back({inController, inOnlineID});
  }

  ZUPlatformLeaderboard* Neighbour(ZUPlatformLeaderboard* inFrom, int32 inStep)
  {
    const int32 count = static_cast<int32>(mBoards.size());
    for (int32 i = 0; i < count; ++i)
    {
      // Adding the count keeps the index from going negative: one step back from board 0 of 4 is
      // (0 - 1 + 4) % 4 = 3. A lone board is its own neighbour, and a board not in the list gives
      // null.
      if (mBoards[i] == inFrom)
        return mBoards[(i + inStep + count) % count];
    }
    return nullptr;
  }

  // Ring order is the order of the AddBoard calls. The fixture's TearDown deletes the boards, not
  // this class.
  std::vector<ZUPlatformLeaderboard*> mBoards;
  std::vector<std::pair<int32, uint64>> mOpened;
};

int gNotified = 0;
ZOObject* gTriggerer = nullptr;

// Stands in for the screen's script event: it runs no script, but counts the notifications and
// remembers who caused the last one.
class ZTReadCompletedCounter : public ZOSTLeaderboardReadCompleted
{
public:
  void Trigger(ZCStrudelEnvironment*, ZOObject*, ZOObject* inTriggerer, const ZUArray<int32>*) override
  {
    ++gNotified;
    gTriggerer = inTriggerer;
  }
};

// Any object stands for the engine object.
ZOObject* gFakeEngine = nullptr;
// A plain function, so it can be put in the engine hook; it reads the global at each call and so
// returns the screen that the current SetUp made.
ZOObject* FakeEngineObject()
{
  return gFakeEngine;
}

class LeaderboardMenuTest : public ZTUITreeTest
{
protected:
  void SetUp() override
  {
    ZTUITreeTest::SetUp();
    // The hooks and the localization file and section are global, so the old values are kept for
    // TearDown to restore.
    mSavedObjectHooks = gUIEngineObjectHooks;
    gUIEngineObjectHooks.mGetEngineObject = FakeEngineObject;
    gFakeEngine = MakeScreen();
    mProfile = new ZTBoardProfile;
    mSavedLocFile = gIniCache.mLocalizationFile;
    mSavedLocSection = gIniCache.mLocalizationSection;
    // Only the keys set below have a text. Others, such as NoStatsFound, are expected back as the
    // key in brackets.
    gIniCache.mLocalizationFile = ZUString(u"BoardLoc");
    gIniCache.mLocalizationSection = ZUString(u"Text");
    gIniCache.SetString(u"BoardLoc", u"Text", u"Weekly", u"Weekly");
    gIniCache.SetString(u"BoardLoc", u"Text", u"PlayerHasNotPostedYet", u"Post a score first");
    gIniCache.SetString(u"BoardLoc", u"Text", u"RetrievingStats", u"Retrieving");

    mHandler = ZFCreateObjectOfClass<ZOLeaderboardMenuHandler>(ZUID(), nullptr);
    mHandler->SetIsRoot(true);
    mRooted.push_back(mHandler);
    // The page size the paging tests count on: 25 rows make three pages, with tops 0, 10 and 20.
    mHandler->mMaxLeaderboardRowsToBuffer = 10;
    mHandler->mSelfIndex = -1;
    mHandler->mCurrentPageTopItem = 0;
    // Filter 3 is all, so the first ChangeFilter of a test goes to friends.
    mHandler->mCurrentLeaderboardFilter = 3;
    mHandler->mLeaderboardReadStatus = 0;

    ZOUIScreen* screen = MakeScreen();
    // The counter is static and not made by the object factory, so its class is set by hand. It
    // outlives every screen it is appended to.
    static ZTReadCompletedCounter counter;
    counter.mClass = ZOSTLeaderboardReadCompleted::sClass;
    screen->mStrudelPieces.Append(&counter);
    Push(screen);
    // Reset last, so a test counts from zero whatever the set-up itself triggered.
    gNotified = 0;
    gTriggerer = nullptr;
  }

  void TearDown() override
  {
    // The screen must let go of the static counter before the base class tears the tree down.
    if (ZOUIScreen* screen = mWindow->GetTopScreen())
      screen->mStrudelPieces.Clear();
    // The boards go first, while the profile that lists them still exists.
    for (ZUPlatformLeaderboard* board : mProfile->mBoards)
      delete board;
    delete mProfile;
    gIniCache.mLocalizationFile = mSavedLocFile;
    gIniCache.mLocalizationSection = mSavedLocSection;
    gUIEngineObjectHooks = mSavedObjectHooks;
    ZTUITreeTest::TearDown();
  }

  ZTFakeLeaderboard* AddBoard(const std::u16string& inName, int32 inView, int32 inRows)
  {
    ZTFakeLeaderboard* board = new ZTFakeLeaderboard(inName, inView, inRows);
    // The profile's list is what TearDown frees, so tests hold the returned pointer without
    // deleting it.
    mProfile->mBoards.push_back(board);
    return board;
  }

  std::u16string Text(const ZChar* inName)
  {
    ZUString text;
    // Goes through the same lookup by name that bound texts use, so the tests check the handler's
    // answer and not its members.
    mHandler->GetMemberVarAsString(inName, text);
    return text.GetCString();
  }

  ZTBoardProfile* mProfile = nullptr;
  ZOLeaderboardMenuHandler* mHandler = nullptr;
  ZCUIEngineObjectHooks mSavedObjectHooks = kDefaultUIEngineObjectHooks;
  ZUString mSavedLocFile;
  ZUString mSavedLocSection;
};

TEST_F(LeaderboardMenuTest, PagingWrapsBothWaysAndASinglePageOnlyNotifies)
{
  // With 25 rows, forward goes 0, 10, 20 and back to 0, while backward starts by wrapping to 20,
  // the last page with its five rows. Boards of 7 and 10 rows fit one page, so the top stays at 0
  // and nothing is requested.
  const struct
  {
    int32 rows;
    bool forward;
    std::vector<int32> tops;  // the page top after each step
    int32 requests;           // requests made by the steps
  } cases[] = {
      {25, true, {10, 20, 0}, 3},
      {25, false, {20, 10, 0}, 3},
      {7, true, {0, 0}, 0},
      {7, false, {0, 0}, 0},
      {10, true, {0}, 0},  // exactly one page
  };
  for (const auto& c : cases)
  {
    ZTFakeLeaderboard* board = AddBoard(u"Kills", 0, c.rows);
    mHandler->mCurrentLeaderboard = board;
    mHandler->mCurrentPageTopItem = 0;
    gNotified = 0;
    for (size_t i = 0; i < c.tops.size(); ++i)
    {
      if (c.forward)
        mHandler->GetNextPage();
      else
        mHandler->GetPreviousPage();
      EXPECT_EQ(mHandler->mCurrentPageTopItem, c.tops[i]) << c.rows << " step " << i;
      // Answering at once leaves the board idle for the next step. A single-page board has made no
      // request, and Complete must not be called without one.
      if (!board->mRequests.empty())
        board->Complete(mHandler);
    }
    EXPECT_EQ(static_cast<int32>(board->mRequests.size()), c.requests) << c.rows;
    // With several pages the one notification comes with the answer; with a single page the step
    // has to send it itself.
    EXPECT_EQ(gNotified, static_cast<int32>(c.tops.size())) << "every step tells the screen once";
    if (!board->mRequests.empty())
    {
      EXPECT_EQ(board->mRequests.back().mFirst, c.tops.back() + 1) << "rows are requested from 1";
      EXPECT_EQ(board->mRequests.back().mCount, 10);
    }
  }
}

TEST_F(LeaderboardMenuTest, NavigationWaitsForABusyLeaderboard)
{
  ZTFakeLeaderboard* board = AddBoard(u"Kills", 0, 25);
  // A second board gives the mode change somewhere to go, so staying on the first one means the
  // call was refused.
  AddBoard(u"Wins", 0, 3);
  mHandler->mCurrentLeaderboard = board;
  // Set by hand, without a request, so any entry in mRequests would have come from the navigation
  // calls.
  board->mBusy = true;
  mHandler->GetNextPage();
  mHandler->GetNextLeaderboardMode();
  mHandler->GetNextLeaderboardView();
  EXPECT_EQ(mHandler->mCurrentLeaderboard, board);
  EXPECT_EQ(mHandler->mCurrentPageTopItem, 0);
  EXPECT_TRUE(board->mRequests.empty());
  // Retrieving a busy board only reports that it is retrieving.
  mHandler->RetrieveStats();
  EXPECT_EQ(mHandler->mLeaderboardReadStatus, 1);
  EXPECT_EQ(Text(u"state"), u"0");
  // The count covers all the calls above, so the three refused ones told the screen nothing.
  EXPECT_EQ(gNotified, 1);
}

TEST_F(LeaderboardMenuTest, ReadResultsGiveTheStatusAndItsText)
{
  // An empty answer is explained by the filter: friends give 3, self gives 4, and all or 0 gives
  // 5. A failure gives 7 even though rows arrived. State is 2 only when there are rows to show,
  // and 1 when there is a message instead.
  const struct
  {
    int32 filter;
    bool empty;
    int32 failed;
    int32 status;
    const char16_t* state;
    const char16_t* message;
  } cases[] = {
      {1, false, 0, 0, u"2", u""},
      {1, true, 0, 3, u"1", u"[NoFriendsStatsFound]"},
      {2, true, 0, 4, u"1", u"Post a score first"},
      {3, true, 0, 5, u"1", u"[NoStatsFound]"},
      {0, true, 0, 5, u"1", u"[NoStatsFound]"},
      {3, false, 1, 7, u"1", u"[UnableToGetStats]"},
  };
  ZTFakeLeaderboard* board = AddBoard(u"Kills", 0, 4);
  for (const auto& c : cases)
  {
    mHandler->mCurrentLeaderboard = board;
    mHandler->mCurrentLeaderboardFilter = c.filter;
    // Cleared for each case, because the status of the case before would otherwise still stand
    // when the request is made.
    mHandler->mLeaderboardReadStatus = 0;
    mHandler->RetrieveStats();
    // Read while the request is open, before any answer can change the text.
    EXPECT_EQ(Text(u"retrievalmessage"), u"Retrieving");
    // Reset after the request, so the check below counts the answer's notification alone.
    gNotified = 0;
    board->Complete(mHandler, c.empty, c.failed);
    EXPECT_EQ(mHandler->mLeaderboardReadStatus, c.status) << c.filter;
    EXPECT_EQ(Text(u"state"), c.state) << c.filter;
    EXPECT_EQ(Text(u"RetrievalMessage"), c.message) << "names are matched in any case";
    EXPECT_EQ(gNotified, 1);
    EXPECT_EQ(gTriggerer, FakeEngineObject());
  }
  // Each case makes one request, so index 4 belongs to the fifth case, the one with filter 0.
  EXPECT_EQ(board->mRequests[4].mFilter, 3) << "filter 0 is asked as all";

  // Not being online is the platform's word: a new request keeps it.
  mHandler->mLeaderboardReadStatus = 2;
  mHandler->RetrieveStats();
  EXPECT_EQ(mHandler->mLeaderboardReadStatus, 2);
  // A number outside the known statuses still has to give a message and the message state.
  mHandler->mLeaderboardReadStatus = 42;
  EXPECT_EQ(Text(u"retrievalmessage"), u"[UnknownError]");
  EXPECT_EQ(Text(u"state"), u"1");
}

TEST_F(LeaderboardMenuTest, NoLeaderboardAtAllIsStatusSix)
{
  // Without a board there is nothing to wait for, so the status and its notification come at once,
  // and the texts and the last page top must answer without one.
  mHandler->mCurrentLeaderboard = nullptr;
  mHandler->RetrieveStats();
  EXPECT_EQ(mHandler->mLeaderboardReadStatus, 6);
  EXPECT_EQ(gNotified, 1);
  EXPECT_EQ(Text(u"mview"), u"");
  EXPECT_EQ(Text(u"mmode"), u"");
  EXPECT_EQ(Text(u"mscorecount"), u"0");
  EXPECT_EQ(mHandler->GetLastPageTopItem(), 0);
}

TEST_F(LeaderboardMenuTest, FiltersCycleAndModesAndViewsWalkThePlatformsList)
{
  // Each mode stands beside its weekly twin in the ring, so a mode change has to pass over a board
  // while a view change must stay within the same mode.
  ZTFakeLeaderboard* kills = AddBoard(u"Kills", 0, 3);
  ZTFakeLeaderboard* killsWeekly = AddBoard(u"Kills Weekly", 2, 3);
  ZTFakeLeaderboard* wins = AddBoard(u"Wins", 0, 3);
  AddBoard(u"Wins Weekly", 2, 3);
  mHandler->mCurrentLeaderboard = kills;

  std::vector<int32> filters;
  for (int32 i = 0; i < 4; ++i)
  {
    mHandler->ChangeFilter();
    filters.push_back(mHandler->mCurrentLeaderboardFilter);
    EXPECT_EQ(Text(u"mFilter"), i % 3 == 0 ? u"[Friends]" : i % 3 == 1 ? u"[Self]" : u"[All]");
    // The read is answered before the next change, so no step meets a busy board.
    kills->Complete(mHandler);
  }
  EXPECT_EQ(filters, (std::vector<int32>{1, 2, 3, 1})) << "from all: friends, self, all, friends";

  mHandler->GetNextLeaderboardView();
  EXPECT_EQ(mHandler->mCurrentLeaderboard, killsWeekly);
  EXPECT_EQ(Text(u"mview"), u"[Weekly]");
  killsWeekly->Complete(mHandler);
  mHandler->GetNextLeaderboardView();
  EXPECT_EQ(mHandler->mCurrentLeaderboard, kills) << "toggling again comes back";
  kills->Complete(mHandler);

  mHandler->GetNextLeaderboardMode();
  // From view 0 the step passes Kills Weekly, which has view 2, and stops at Wins. The way back
  // passes the same board and ends at Kills.
  EXPECT_EQ(mHandler->mCurrentLeaderboard, wins) << "the weekly twin has another view";
  EXPECT_EQ(Text(u"mmode"), u"Wins");
  wins->Complete(mHandler);
  mHandler->GetPreviousLeaderboardMode();
  EXPECT_EQ(mHandler->mCurrentLeaderboard, kills);
  kills->Complete(mHandler);
}

TEST_F(LeaderboardMenuTest, LoadPositionReturnsToTheSavedBoardAndFilterOnTheFirstPage)
{
  ZTFakeLeaderboard* kills = AddBoard(u"Kills", 0, 40);
  ZTFakeLeaderboard* wins = AddBoard(u"Wins", 0, 40);
  mHandler->mCurrentLeaderboard = kills;
  mHandler->mCurrentLeaderboardFilter = 2;
  mHandler->mCurrentPageTopItem = 20;
  mHandler->SavePosition();
  EXPECT_EQ(mHandler->mCachedPageTopItem, 20);
  kills->Complete(mHandler);
  // Board, filter and page are all moved off the saved values, so what the checks find afterwards
  // must come from LoadPosition.
  mHandler->mCurrentLeaderboard = wins;
  mHandler->mCurrentLeaderboardFilter = 1;
  mHandler->mCurrentPageTopItem = 10;
  mHandler->LoadPosition();
  EXPECT_EQ(mHandler->mCurrentLeaderboard, kills);
  EXPECT_EQ(mHandler->mCurrentLeaderboardFilter, 2);
  // Neither the saved 20 nor the current 10 is taken: the board opens at its first page.
  EXPECT_EQ(mHandler->mCurrentPageTopItem, 0);
}

TEST_F(LeaderboardMenuTest, RowTextsNeedARowThatWasRead)
{
  ZTFakeLeaderboard* board = AddBoard(u"Kills", 0, 2);
  // The name holds characters that have a meaning in markup. In the text '<' becomes U+2264 and
  // '{' becomes U+2193, while '>' and '}' stay as they are.
  board->mRows[1].mName = u"<b>{Boss}</b>";
  // Too large for 32 bits, so a score narrowed on its way to the text would show.
  board->mRows[0].mScore = -9000000000ll;
  mHandler->mCurrentLeaderboard = board;
  mHandler->RetrieveStats();
  EXPECT_EQ(Text(u"0.mrank"), u"") << "nothing before the rows arrive";
  board->Complete(mHandler);
  // Names have the form row.field, with the row counted from 0 on the page, so 1.mrank is rank 2.
  // Leading zeros are accepted, so 00 is row 0, but a row that is not all digits, was not read or
  // is too large gives an empty text.
  const struct
  {
    const char16_t* name;
    const char16_t* text;
  } cases[] = {
      {u"1.mrank", u"2"},
      {u"1.MRank", u"2"},
      {u"0.mscore", u"-9000000000"},
      {u"0.monlineid", u"76561197960265728"},
      {u"1.mplayername", u"\u2264b>\u2193Boss}\u2264/b>"},
      {u"2.mscore", u""},            // only two rows were read
      {u"1.mcolour", u""},           // no such field
      {u"1", u""},                   // no dot
      {u"1x.mrank", u""},            // not a plain number
      {u"99999999999.mrank", u""},   // beyond any page
      {u"00.mrank", u"1"},
      {u"selfindex", u"-1"},
      {u"mscorecount", u"2"},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    EXPECT_EQ(Text(cases[i].name), cases[i].text) << "case " << i;
  // Any other name is the handler's own member.
  EXPECT_EQ(Text(u"mMaxLeaderboardRowsToBuffer"), u"10");
  mHandler->ShowPlayerProfile(1);
  // Only rows 0 and 1 were read, so row 5 is past the page. The one call kept is row 1, whose ID
  // is the base number plus 1.
  mHandler->ShowPlayerProfile(5);
  ASSERT_EQ(mProfile->mOpened.size(), 1u) << "a row that was not read opens nothing";
  EXPECT_EQ(mProfile->mOpened[0].second, 76561197960265729ull);
}
}  // namespace
