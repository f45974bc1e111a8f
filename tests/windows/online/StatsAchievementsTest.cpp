// The online profile's achievements and statistics callbacks: the fifteen records, unlocks inside
// and outside the table, stores only once the statistics arrived, the refresh of records 1 to 14
// with its log lines, callbacks of another game, and the store results (8 reloads).
#include "tests/windows/online/OnlineStatsFixture.h"

#include <algorithm>
#include <vector>

#include "tests/common/LogCapture.h"

namespace
{
// Drives the profile manager's achievement and statistics callbacks and checks three results: the
// achievement records, the store requests counted by the client, and the exact log lines. An
// unlock marks its record at once, but a request to the service goes out only after ReceiveStats
// has run, so the order of these two calls decides what a test sees. Pumping the client then
// delivers the answers to a store. Other tests call the callbacks directly with a chosen game id
// and result, which reaches the failure paths without a failing service.
class StatsAchievementsTest : public ZTOnlineStatsTest
{
};

// The whole line must match, with its final newline where the manager logs one; a prefix is not
// enough.
bool StatsLogged(const ZTestLogCapture& inLog, const std::u16string& inLine)
{
  return std::find(inLog.Lines().begin(), inLog.Lines().end(), inLine) != inLog.Lines().end();
}

TEST_F(StatsAchievementsTest, FifteenRecordsNamedByTheirIds)
{
  // Stops the test here if the table is short, because the loop below indexes fifteen records.
  ASSERT_EQ(mManager->mAchievements.GetLength(), 15);
  EXPECT_EQ(mManager->mHighestAchievementID, 14);
  for (int32 i = 0; i < 15; ++i)
  {
    EXPECT_EQ(mManager->mAchievements[i].mID, i);
    EXPECT_TRUE(mManager->mAchievements[i].mPlatformName == ZUString::Format(u"%i", i));
    EXPECT_EQ(mManager->mAchievements[i].mUnlocked, 0);
  }
  // Only the low 24 bits of the application id are kept. The callbacks are later given this value,
  // or this value plus 1 for another game.
  EXPECT_EQ(mManager->mGameID, uint64(COOnlineClient::kAppID & 0xFFFFFF));
}

TEST_F(StatsAchievementsTest, UnlocksOutsideTheTableChangeNothing)
{
  // With the statistics already received, the id is the one reason left for no store request to
  // follow.
  ReceiveStats();
  // The ids -1 and 15 lie just outside the table on either side; the others are far from it.
  for (int32 id : {-1, 15, 100, -2147483647})
  {
    mManager->UnlockAchievement(0, id);
    EXPECT_FALSE(mManager->IsAchievementUnlocked(0, id)) << id;
  }
  EXPECT_EQ(mClient.GetStoreRequests(), 0u);
  for (int32 i = 0; i < 15; ++i)
    EXPECT_FALSE(mManager->IsAchievementUnlocked(0, i)) << i;
}

TEST_F(StatsAchievementsTest, UnlocksStoreOnlyOnceTheStatisticsArrived)
{
  // Made before ReceiveStats, so the record changes but no request is counted.
  mManager->UnlockAchievement(1, 4);
  EXPECT_TRUE(mManager->IsAchievementUnlocked(3, 4)) << "the controller is not used";
  EXPECT_EQ(mClient.GetStoreRequests(), 0u);
  // No statistics stored yet: result 2 still counts as received.
  ZTestLogCapture log;
  ReceiveStats();
  EXPECT_TRUE(StatsLogged(log, u"Received info from steam that you have no stats, FOO!\n"));
  EXPECT_EQ(mSettings->mStatsReceived, 1);
  mManager->UnlockAchievement(0, 5);
  EXPECT_EQ(mClient.GetStoreRequests(), 1u);
  // The answers to the store are handled in the pump, so the log lines can be checked only after
  // it.
  mClient.Pump();
  EXPECT_TRUE(StatsLogged(log, u"StoreStats - success\n"));
  EXPECT_TRUE(StatsLogged(log, u"Achievement '4' unlocked!"));
  EXPECT_TRUE(StatsLogged(log, u"Achievement '5' unlocked!"));
  // Both reached the service: the one made before the statistics came is not lost.
  const COSUserStats* stored = mService.FindUserStats(mClient.GetUserID());
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->mAchieved.at("4"), 1);
  EXPECT_EQ(stored->mAchieved.at("5"), 1);
}

TEST_F(StatsAchievementsTest, ReceivedStatisticsRefreshRecordsOneToFourteen)
{
  // Records 0 and 2 are both achieved at the service. Record 2 must come back as TRUE, while
  // record 0 shows that the refresh starts at 1.
  StoreEarlier("0", nullptr, 0);
  StoreEarlier("2", nullptr, 0);
  ZTestLogCapture log;
  ReceiveStats();
  EXPECT_TRUE(StatsLogged(log, u"OnUserStatsReceived callback!!!\n"));
  EXPECT_TRUE(StatsLogged(log, u"Received stats and achievements from Steam\n"));
  std::vector<std::u16string> lines;
  // Searching backwards from position 0 can match only at the start of the line, so this is a
  // prefix test.
  for (const std::u16string& line : log.Lines())
    if (line.rfind(u"Achievement: ", 0) == 0)
      lines.push_back(line);
  ASSERT_EQ(lines.size(), 14u);
  // The lines start with record 1, so lines[i] belongs to record i + 1 and lines[13] to record 14.
  EXPECT_EQ(lines[0], u"Achievement: Name1.  Do you have it: FALSE ");
  EXPECT_EQ(lines[1], u"Achievement: Name2.  Do you have it: TRUE ");
  EXPECT_EQ(lines[13], u"Achievement: Name14.  Do you have it: FALSE ");
  EXPECT_TRUE(mManager->mAchievements[14].mDescription == ZUString(u"Desc14"));
  // Record 0 is never refreshed, though the service holds it.
  EXPECT_EQ(mManager->mAchievements[0].mUnlocked, 0);
  EXPECT_TRUE(mManager->mAchievements[0].mDisplayName.GetLength() == 0);
  EXPECT_TRUE(mManager->mAchievements[0].mDescription.GetLength() == 0);
}

TEST_F(StatsAchievementsTest, ResultsOfTheCallbacks)
{
  struct Case
  {
    bool mStored;  // OnUserStatsStored, else OnUserStatsReceived
    bool mOtherGame;
    int mResult;
    const char16_t* mLine;
    int32 mReceived;
  };
  // A store answered with 8 leaves the received flag at 1, because it runs the same handling as
  // received statistics. The other store results do not touch the flag, so it stays at the 0 set
  // before each case.
  const Case cases[] = {
      {false, false, 1, u"Received stats and achievements from Steam\n", 1},
      {false, false, 2, u"Received info from steam that you have no stats, FOO!\n", 1},
      {false, false, 5, u"RequestStats - failed unknown, 5\n", 0},
      {false, true, 1, nullptr, 0},
      {true, false, 1, u"StoreStats - success\n", 0},
      {true, false, 8, u"StoreStats - some failed to validate\n", 1},
      {true, false, 3, u"StoreStats - failed, 3\n", 0},
      {true, true, 8, nullptr, 0},
  };
  for (const Case& c : cases)
  {
    // Cleared for each case, or a 1 left by an earlier case would hide a callback that sets
    // nothing.
    mSettings->mStatsReceived = 0;
    const uint64 game = mManager->mGameID + (c.mOtherGame ? 1 : 0);
    ZTestLogCapture log;
    if (c.mStored)
      mManager->OnUserStatsStored(game, c.mResult);
    else
      mManager->OnUserStatsReceived(game, c.mResult);
    // Builds a label such as "stored 8"; adding to '0' works only for results of one digit.
    const std::u16string what = (c.mStored ? u"stored " : u"received ") + std::u16string(1, char16_t('0' + c.mResult));
    if (c.mLine)
      EXPECT_TRUE(StatsLogged(log, c.mLine)) << std::string(what.begin(), what.end());
    else
      EXPECT_EQ(log.Lines().size(), c.mStored ? 0u : 1u) << "another game's callback is only announced";
    EXPECT_EQ(mSettings->mStatsReceived, c.mReceived) << std::string(what.begin(), what.end());
  }
}

TEST_F(StatsAchievementsTest, ARefusedStoreReloadsTheRecordsAndSettings)
{
  ReceiveStats();
  mSettings->RegisterInt(200, u"KeyUp", 0, 0);
  // Set through the client and not the manager, so record 6 stays locked until something reloads
  // it from the client.
  mClient.SetAchievement("6");
  ASSERT_TRUE(mClient.SetStat("KeyUp", int32_t(12)));
  EXPECT_EQ(mManager->mAchievements[6].mUnlocked, 0);
  ZTestLogCapture log;
  // Result 8 makes the manager read everything back: record 6 becomes unlocked and setting 200,
  // matched by its name KeyUp, takes the value 12.
  mManager->OnUserStatsStored(mManager->mGameID, 8);
  EXPECT_TRUE(StatsLogged(log, u"Received stats and achievements from Steam\n"));
  EXPECT_EQ(mManager->mAchievements[6].mUnlocked, 1);
  int32 value = 0;
  EXPECT_TRUE(mSettings->GetMap(0).GetInt(200, value));
  EXPECT_EQ(value, 12);
}

TEST_F(StatsAchievementsTest, AchievementStoredLines)
{
  ZTestLogCapture log;
  // Progress 0 of 0 means the achievement is unlocked; other numbers are logged as progress, here
  // 3 of 10.
  mManager->OnAchievementStored(mManager->mGameID, "7", 0, 0);
  mManager->OnAchievementStored(mManager->mGameID, "8", 3, 10);
  mManager->OnAchievementStored(mManager->mGameID + 1, "9", 0, 0);
  // The full list is compared, which also proves that the third call, for another game, logged
  // nothing.
  EXPECT_EQ(log.Lines(), (std::vector<std::u16string>{u"Achievement '7' unlocked!",
                                                      u"Achievement '8' progress callback, (3,10)\n"}));
}
}  // namespace
