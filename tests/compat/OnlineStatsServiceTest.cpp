// The online service's statistics and achievements: the definitions file, what a user gets
// before and after storing, refused names, the store file surviving a restart (and never left
// half-written), and the client's copy that the getters and setters work on.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "compat/CompatOnline.h"
#include "compat/CompatOnlineService.h"
#include "tests/common/TempFolder.h"

namespace
{
// Exercises the statistics service through an in-process client, with one test sending hand-built
// wire messages instead. The fixture loads kDefinitions into mService; SignIn then attaches a
// client, requests its statistics and pumps, which delivers the answer to Events. A test changes
// the client's copy, stores it and pumps again before reading the outcome. That order matters,
// because the copy refuses statistics until the answer is in. Tests of parsing and of the store
// file build services of their own, so their cases cannot affect each other.
const char kDefinitions[] =
    "# test definitions\n"
    "achievement\t0\tFirst\tThe first one.\n"
    "achievement\t1\tSecond\tThe second one.\r\n"
    "int\tKeyUp\n"
    "float\tSFXVolume\n";
const uint64_t kGame = COOnlineClient::kAppID;

// Keeps callback results in order of arrival, so comparing a whole vector checks the values and
// also that no extra callback came.
struct Events : COOnlineEvents
{
  // Result codes of the answers to RequestStats: 2 for a user with nothing stored, 1 for a user
  // whose values came back.
  std::vector<int> mReceived;
  std::vector<int> mStored;
  std::vector<std::string> mAchievements;
  void OnUserStatsReceived(uint64_t, int inResult) override { mReceived.push_back(inResult); }
  void OnUserStatsStored(uint64_t, int inResult) override { mStored.push_back(inResult); }
  void OnAchievementStored(uint64_t, const char* inName, uint32_t, uint32_t) override { mAchievements.push_back(inName); }
};

// gtest builds a new fixture for each test, so what one test stores in mService is gone in the
// next.
class OnlineStatsServiceTest : public ::testing::Test
{
protected:
  // A fatal assertion here makes gtest skip the test body, so no test runs against half-loaded
  // definitions.
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(mService.LoadDefinitions(kDefinitions, error)) << error;
  }
  // A signed-in client whose statistics have arrived.
  void SignIn(COOnlineClient& ioClient, Events& ioEvents, const char* inUser)
  {
    ASSERT_TRUE(ioClient.AttachInProcess(&mService, inUser));
    // Set before the pump, since the pump is what delivers the answer to these events.
    ioClient.SetEvents(&ioEvents);
    ioClient.RequestStats(kGame);
    ioClient.Pump();
    ASSERT_TRUE(ioClient.HasStats());
  }
  COOnlineService mService;
};

// Checks the return value, the error text and both counts for each text. A refused text leaves
// nothing behind: in the case with A twice the first line is well formed, yet the expected count
// is 0.
TEST_F(OnlineStatsServiceTest, DefinitionsFileTakesWellFormedLinesOnly)
{
  struct Case
  {
    std::string mText;
    bool mGood;
    // Int and float definitions are counted together, so the third case, with one of each, expects
    // 2.
    size_t mStats;
    size_t mAchievements;
  };
  const Case cases[] = {
      {"", true, 0, 0},
      {"# only a comment\n\n", true, 0, 0},
      {"int\tA\nfloat\tB\nachievement\t3\tName\tDesc\n", true, 2, 1},
      {"int\tA\nint\tA\n", false, 0, 0},               // the same statistic twice
      {"int A\n", false, 0, 0},                       // blanks are no separator
      {"double\tA\n", false, 0, 0},                   // no such type
      {"achievement\t1\tName\n", false, 0, 0},        // no description
      {"achievement\t\tName\tDesc\n", false, 0, 0},   // no id
      {"int\t" + std::string(65, 'x') + "\n", false, 0, 0},
  };
  for (const Case& c : cases)
  {
    COOnlineService service;
    std::string error;
    EXPECT_EQ(service.LoadDefinitions(c.mText, error), c.mGood) << c.mText;
    EXPECT_EQ(service.StatDefinitions().size(), c.mStats) << c.mText;
    EXPECT_EQ(service.AchievementDefinitions().size(), c.mAchievements) << c.mText;
    EXPECT_EQ(error.empty(), c.mGood) << c.mText;
  }
}

TEST_F(OnlineStatsServiceTest, ANewUserGetsZerosWithResultTwoThenWhatItStored)
{
  COOnlineClient client;
  Events events;
  SignIn(client, events, "Ace");
  ASSERT_EQ(events.mReceived, std::vector<int>{2});
  // Starts at -1, as does the volume, so the zeros below must have been written by GetStat.
  int32_t key = -1;
  float volume = -1.0f;
  EXPECT_TRUE(client.GetStat("KeyUp", &key));
  EXPECT_TRUE(client.GetStat("SFXVolume", &volume));
  EXPECT_EQ(key, 0);
  EXPECT_EQ(volume, 0.0f);
  EXPECT_STREQ(client.GetAchievementDisplayAttribute("1", "name"), "Second");
  // The definition of this achievement ends in \r\n, so the exact match shows that the carriage
  // return is not kept in the description.
  EXPECT_STREQ(client.GetAchievementDisplayAttribute("1", "desc"), "The second one.");
  // An undefined id gives an empty string and not null, which EXPECT_STREQ would tell apart.
  EXPECT_STREQ(client.GetAchievementDisplayAttribute("7", "name"), "");

  // A negative integer and a fraction show that sign and fraction survive storing. 0.25 is exact
  // in binary, so plain equality works later.
  ASSERT_TRUE(client.SetStat("KeyUp", int32_t(-7)));
  ASSERT_TRUE(client.SetStat("SFXVolume", 0.25f));
  ASSERT_TRUE(client.SetAchievement("1"));
  ASSERT_TRUE(client.StoreStats(kGame));
  client.Pump();
  EXPECT_EQ(events.mStored, std::vector<int>{1});
  EXPECT_EQ(events.mAchievements, std::vector<std::string>{"1"});

  // Another client of the same user later gets them back with result 1.
  client.Disconnect();
  COOnlineClient again;
  // Separate events keep the first client's 2 out of the second client's results.
  Events later;
  SignIn(again, later, "Ace");
  EXPECT_EQ(later.mReceived, std::vector<int>{1});
  EXPECT_TRUE(again.GetStat("KeyUp", &key));
  EXPECT_TRUE(again.GetStat("SFXVolume", &volume));
  EXPECT_EQ(key, -7);
  EXPECT_EQ(volume, 0.25f);
  bool achieved = false;
  EXPECT_TRUE(again.GetAchievement("1", &achieved));
  EXPECT_TRUE(achieved);
  // The flag is still true from the query above, so the false expected next must be written by
  // this call.
  EXPECT_TRUE(again.GetAchievement("0", &achieved));
  EXPECT_FALSE(achieved);
}

// The signing-in steps are written out because the calls made between attaching and the answer are
// under test.
TEST_F(OnlineStatsServiceTest, TheClientsCopyRefusesUnknownNamesAndOtherTypes)
{
  COOnlineClient client;
  Events events;
  ASSERT_TRUE(client.AttachInProcess(&mService, "Ace"));
  client.SetEvents(&events);
  // Before the answer nothing is known: statistics fail, achievements wait for the answer.
  EXPECT_FALSE(client.SetStat("KeyUp", int32_t(1)));
  EXPECT_TRUE(client.SetAchievement("0"));
  EXPECT_FALSE(client.StoreStats(kGame));
  client.RequestStats(kGame);
  client.Pump();
  bool achieved = false;
  EXPECT_TRUE(client.GetAchievement("0", &achieved));
  EXPECT_TRUE(achieved) << "an unlock made before the answer is kept";

  int32_t integer = 0;
  float real = 0.0f;
  // Name and type must both match: KeyUp is an int and SFXVolume a float, so each is tried through
  // the other's overload.
  EXPECT_FALSE(client.SetStat("SFXVolume", int32_t(1)));
  EXPECT_FALSE(client.SetStat("KeyUp", 1.0f));
  EXPECT_FALSE(client.SetStat("NoSuchStat", int32_t(1)));
  EXPECT_FALSE(client.GetStat("SFXVolume", &integer));
  EXPECT_FALSE(client.GetStat("KeyUp", &real));
  EXPECT_FALSE(client.SetAchievement("15"));
}

// The cases share one peer and build on each other: KeyUp is 5 after the first, still 5 after the
// two refusals, and 9 after the last. Reordering them changes the expected values.
TEST_F(OnlineStatsServiceTest, AStoreWithUnknownNamesKeepsTheKnownOnesAndAnswersEight)
{
  // A peer speaking the wire directly: the client's own copy never sends an unknown name.
  const uint32_t peer = mService.AddPeer(0x7F000001);
  const std::vector<uint8_t> hello = COSWriter(ECOS_Hello).Text("Ace").Finish();
  ASSERT_TRUE(mService.Receive(peer, hello.data(), uint32_t(hello.size())));
  // Takes the reply to the hello off the queue, so that the first frame read in the loop is the
  // answer to the store.
  mService.TakeOutgoing(peer);
  const uint64_t ace = mService.UserOf(peer);
  struct Case
  {
    std::string mName;
    // 0 goes with an int statistic and 1 with a float.
    uint8_t mType;
    uint8_t mResult;
    // Also sent as the value for mName.
    uint32_t mKeyUp;  // stored afterwards
  };
  const Case cases[] = {{"KeyUp", 0, 1, 5}, {"KeyUp", 1, 8, 5}, {"Nope", 0, 8, 5}, {"KeyUp", 0, 1, 9}};
  for (const Case& c : cases)
  {
    COSWriter store(ECOS_StoreStats);
    // Two entries of name, type and value bits; 0x3F800000 is 1.0f. The first entry is good in
    // each message, so the second decides the result.
    store.U64(kGame).U8(2).Text("SFXVolume").U8(1).U32(0x3F800000).Text(c.mName).U8(c.mType).U32(c.mKeyUp).U8(0);
    const std::vector<uint8_t>& message = store.Finish();
    ASSERT_TRUE(mService.Receive(peer, message.data(), uint32_t(message.size())));
    const std::vector<uint8_t> answer = mService.TakeOutgoing(peer);
    COSFramer framer;
    framer.Feed(answer.data(), uint32_t(answer.size()));
    uint8_t kind = 0;
    std::vector<uint8_t> body;
    ASSERT_EQ(framer.Next(kind, body), 1);
    ASSERT_EQ(kind, ECOS_StatsStored);
    // The result is the last of nine bytes, and the size is asserted first so that index 8 exists.
    ASSERT_EQ(body.size(), 9u);
    EXPECT_EQ(body[8], c.mResult) << c.mName << int(c.mType);
    const COSUserStats* stats = mService.FindUserStats(ace);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->mStats.at("SFXVolume").second, 0x3F800000u) << "the known statistic is kept";
    EXPECT_EQ(stats->mStats.at("KeyUp").second, c.mKeyUp);
    EXPECT_EQ(stats->mStats.count("Nope"), 0u);
  }
}

TEST_F(OnlineStatsServiceTest, StoredValuesSurviveARestartOnTheSameStoreFile)
{
  TempFolder folder;
  const std::string store = folder / "store.txt";
  uint64_t user = 0;
  {
    // The inner scope ends this service and its client before the file is read again, so the
    // second service can get the values from disk alone.
    COOnlineService first;
    std::string error;
    ASSERT_TRUE(first.LoadDefinitions(kDefinitions, error));
    ASSERT_TRUE(first.SetStorePath(store, error)) << error;
    COOnlineClient client;
    Events events;
    ASSERT_TRUE(client.AttachInProcess(&first, "Ace"));
    client.SetEvents(&events);
    client.RequestStats(kGame);
    client.Pump();
    // Kept beyond the scope because the second service has no client and is asked by user id.
    user = client.GetUserID();
    ASSERT_TRUE(client.SetStat("KeyUp", int32_t(42)));
    ASSERT_TRUE(client.SetAchievement("0"));
    ASSERT_TRUE(client.StoreStats(kGame));
    client.Pump();
    ASSERT_EQ(events.mStored, std::vector<int>{1});
  }
  EXPECT_FALSE(std::filesystem::exists(store + ".tmp")) << "the temporary file is renamed over the store";
  COOnlineService second;
  std::string error;
  ASSERT_TRUE(second.LoadDefinitions(kDefinitions, error));
  ASSERT_TRUE(second.SetStorePath(store, error)) << error;
  const COSUserStats* stats = second.FindUserStats(user);
  ASSERT_NE(stats, nullptr);
  ASSERT_EQ(stats->mStats.count("KeyUp"), 1u);
  EXPECT_EQ(stats->mStats.at("KeyUp").second, 42u);
  EXPECT_EQ(stats->mAchieved.at("0"), 1);
  // The text reads back to the same text.
  COOnlineService third;
  // This service has no definitions loaded, so reading a store text does not depend on them.
  ASSERT_TRUE(third.ReadStoreText(second.StoreText()));
  EXPECT_EQ(third.StoreText(), second.StoreText());
}

TEST_F(OnlineStatsServiceTest, AMalformedStoreIsRefusedAndNothingOfItIsTaken)
{
  const std::string user = "0100000000000001";
  struct Case
  {
    std::string mText;
    bool mGood;
  };
  // The refused stat lines differ from the accepted one in a single field: five digits in the
  // name, type 2, or a value of two digits where eight are needed.
  const Case cases[] = {
      {"zonline store 1\n", true},
      {"zonline store 1\nuser " + user + "\nstat 4b6579 0 0000002a\nach 30 1\n", true},
      {"zonline store 2\n", false},
      {"zonline store 1\nstat 4b6579 0 0000002a\n", false},              // a value without a user
      {"zonline store 1\nuser " + user + "\nuser " + user + "\n", false},  // a user twice
      {"zonline store 1\nuser 0200000000000001\n", false},               // not a user id
      {"zonline store 1\nuser " + user + "\nstat 4b657 0 0000002a\n", false},
      {"zonline store 1\nuser " + user + "\nstat 4b6579 2 0000002a\n", false},
      {"zonline store 1\nuser " + user + "\nstat 4b6579 0 2a\n", false},
      {"zonline store 1\nuser " + user + "\nach 30 1 extra\n", false},
  };
  for (const Case& c : cases)
  {
    COOnlineService service;
    EXPECT_EQ(service.ReadStoreText(c.mText), c.mGood) << c.mText;
    if (!c.mGood)
    {
      // The bare header is the text of a service without users, so even the good user line before
      // a bad line was dropped.
      EXPECT_EQ(service.StoreText(), "zonline store 1\n") << c.mText;
    }
  }
  TempFolder folder;
  // The same refusal by way of a file: SetStorePath reads what is already there and reports
  // failure.
  const std::string path = folder.Write("store.txt", "garbage\n");
  COOnlineService service;
  std::string error;
  EXPECT_FALSE(service.SetStorePath(path, error));
  EXPECT_FALSE(error.empty());
}
}  // namespace
