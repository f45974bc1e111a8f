// The online service and three runs of the program on this machine: zonline on a port of its
// own choosing, a host ("Ace") that opens a lobby for its NetFixture game, a client ("Red") that
// joins by "+connect_lobby <id>" and authenticates with the host's game server, and a third run
// that finds the lobby by "xbljoin" and enters it; and statistics this test stores through its own
// client that survive the service's kill and reach a run of the program. Every run is ended by its
// PID, also when a check fails.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "compat/CompatOnline.h"
#include "tests/engine/session/ProgramRunSupport.h"

namespace
{
using namespace zt_program_run;

// zonline, its output in <folder>/zonline.txt; ended by its PID.
class ZTServiceRun
{
public:
  ZTServiceRun() = default;
  ZTServiceRun(const ZTServiceRun&) = delete;
  ZTServiceRun& operator=(const ZTServiceRun&) = delete;
  ~ZTServiceRun() { End(); }

  // Starts zonline on a free port (--port 0) and waits for the port it reports (a line's
  // allowance); 0 when it gives none.
  int Start(const fs::path& inFolder, const std::vector<std::string>& inMore = {})
  {
    mOutput = inFolder / "zonline.txt";
    std::vector<std::string> arguments{ZT_ZONLINE, "--port", "0"};
    arguments.insert(arguments.end(), inMore.begin(), inMore.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, mOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const int result = posix_spawn(&mPid, ZT_ZONLINE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
    {
      mPid = -1;
      return 0;
    }
    const std::regex listening("zonline listening on 127\\.0\\.0\\.1:([0-9]+)");
    const Clock::time_point giveUp = Clock::now() + kLineAllowance;
    while (Clock::now() < giveUp)
    {
      std::smatch match;
      const std::string output = Output();
      if (std::regex_search(output, match, listening))
        return std::stoi(match[1].str());
      int status = 0;
      if (waitpid(mPid, &status, WNOHANG) == mPid)
      {
        mPid = -1;
        return 0;
      }
      std::this_thread::sleep_for(kPollInterval);
    }
    return 0;
  }

  void End()
  {
    if (mPid <= 0)
      return;
    kill(mPid, SIGTERM);
    int status = 0;
    const Clock::time_point giveUp = Clock::now() + kStopTimeout;
    while (waitpid(mPid, &status, WNOHANG) == 0)
    {
      if (Clock::now() > giveUp)
      {
        kill(mPid, SIGKILL);
        waitpid(mPid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(kPollInterval);
    }
    mPid = -1;
  }

  // Ends it at once (SIGKILL): what it has not written is lost.
  void Kill()
  {
    if (mPid <= 0)
      return;
    kill(mPid, SIGKILL);
    int status = 0;
    waitpid(mPid, &status, 0);
    mPid = -1;
  }

  std::string Output() const { return ReadFile(mOutput); }

private:
  fs::path mOutput;
  pid_t mPid = -1;
};

class OnlineProcessTest : public ZTTwoProgramTest
{
protected:
  // A run's Config: its start sector, and the game port found free.
  static std::string Config(int inGamePort, const char* inStartSector = "FixtureGame")
  {
    return "[Display]\r\nWidth = 1024\r\nHeight = 768\r\nFullscreen = 0\r\n[Log]\r\nUsePCLogging = 1\r\n"
           "[Game]\r\nUseCookedFolder = 0\r\nStartSector = " +
           std::string(inStartSector) + "\r\n[Net]\r\nReleaseTimeoutDelay = 10\r\n"
           "VoipTimeoutDelay = 10\r\nPCGamePort = " +
           std::to_string(inGamePort) + "\r\nUseHostMigration = 0\r\n";
  }

  std::vector<std::string> OnlineEnvironment(const fs::path& inTree, const char* inUser) const
  {
    std::vector<std::string> environment = Environment(inTree, "");
    environment.push_back("ZARNITH_ONLINE=127.0.0.1:" + std::to_string(mServicePort));
    environment.push_back(std::string("ZARNITH_ONLINE_USER=") + inUser);
    return environment;
  }

  // The host's environment as "Ace": the start sector, then inSector hosted as an online game (a
  // Bool member is set by TRUE), then inMore console lines.
  std::vector<std::string> OnlineHostEnvironment(const fs::path& inTree, const char* inSector,
                                                 const std::string& inMore) const
  {
    std::vector<std::string> environment = OnlineEnvironment(inTree, "Ace");
    environment.push_back(std::string("ZARNITH_TEST_COMMANDS=SET Zarnith mNextGame.mHostType 1;SET Zarnith "
                                      "mNextGame.mMultiplayerType 2;SET Zarnith mNextGame.mNextSectorName ") +
                          inSector + ";SET Zarnith mNextGame.mShouldLoadNow TRUE" + inMore);
    return environment;
  }

  std::string AllLogs() const
  {
    return Logs() + "\n--- third log:\n" + Tail(mThird.Log()) + "\n--- third output:\n" + Tail(mThird.Output(), 2000) +
           "\n--- zonline:\n" + Tail(mService.Output(), 2000);
  }

  // Waits until inRun's log matches inPattern (a line's allowance); its first group in outGroup.
  // False when the run ended or the time is up.
  static bool WaitForPattern(ZTProgramRun& inRun, const std::string& inPattern, std::string& outGroup)
  {
    const std::regex pattern(inPattern);
    const Clock::time_point giveUp = Clock::now() + kLineAllowance;
    while (true)
    {
      std::smatch match;
      const std::string log = inRun.Log();
      if (std::regex_search(log, match, pattern))
      {
        outGroup = match[1].str();
        return true;
      }
      int status = 0;
      if (inRun.HasEnded(status) || Clock::now() > giveUp)
        return false;
      std::this_thread::sleep_for(kPollInterval);
    }
  }

  ZTServiceRun mService;
  int mServicePort = 0;
  // Declared after the tree (in the base): ended before it is removed.
  ZTProgramRun mThird;
};
}  // namespace

TEST_F(OnlineProcessTest, HostOpensALobbyThatAnInviteAndASearchJoin)
{
  mServicePort = mService.Start(mTree.Path());
  ASSERT_NE(mServicePort, 0) << mService.Output();
  mGamePort = TakeFreeUdpPort();
  ASSERT_NE(mGamePort, 0);

  // The host: the start sector, then NetFixture hosted as an online game.
  const fs::path host = MakeProgramTree(mTree.Path(), "host", Config(mGamePort));
  ASSERT_TRUE(mHost.Start(host, {}, OnlineHostEnvironment(host, "NetFixture", "")));
  std::string why;
  std::vector<Clock::time_point> seen;
  ASSERT_TRUE(WaitForLines(mHost, {"Requested steam stats....", "SteamLobbyID is ", "UpdateLobbyData"}, seen, why))
      << "host: " << why << AllLogs();
  std::smatch match;
  const std::string hostLog = mHost.Log();
  ASSERT_TRUE(std::regex_search(hostLog, match, std::regex("LobbyOwnerID is ([0-9]+)\r?\nSteamLobbyID is ([0-9]+)")))
      << AllLogs();
  const std::string hostID = match[1].str();
  const std::string lobby = match[2].str();

  // The invited client, by the lobby's number. It accepts once its start sector's game logic
  // opens the invitation gate, which the engine's base game logic (FixtureGame's) never does: it
  // starts in NetFixture, whose game logic is the game's.
  const fs::path client = MakeProgramTree(mTree.Path(), "client", Config(mGamePort, "NetFixture"));
  ASSERT_TRUE(mClient.Start(client, {"+connect_lobby", lobby}, OnlineEnvironment(client, "Red")));
  seen.clear();
  ASSERT_TRUE(WaitForLines(mClient,
                           {"SetInvitedLobbyID: " + lobby, "Accepted invite!", "Accepting invite...",
                            "LoadNextGame : NetJoin", "Sent PKT_TYPE_SECTOR_WAS_LOADED", "We're in!"},
                           seen, why))
      << "client: " << why << AllLogs();
  seen.clear();
  ASSERT_TRUE(WaitForLines(mHost, {"Auth completed for client "}, seen, why)) << "host: " << why << AllLogs();

  // A third run finds the lobby by searching and enters it; the host's id is its address.
  const fs::path third = MakeProgramTree(mTree.Path(), "third", Config(mGamePort));
  ASSERT_TRUE(mThird.Start(third, {"xbljoin"}, OnlineEnvironment(third, "Blu")));
  // The found game's address is the owner's id only once the lobby is entered: empty here.
  std::string nothing;
  ASSERT_TRUE(WaitForPattern(mThird, "Joining LobbyID: " + lobby + " with hostID: ()\r?\n", nothing))
      << "third: no search's join of lobby " << lobby << AllLogs();
  std::string mySteamId;
  ASSERT_TRUE(WaitForPattern(mThird, "OnLobbyEnter: mNextGame->mIPAddress: " + hostID + ", MySteamId: ([0-9]+)",
                             mySteamId))
      << "third: no entry into lobby " << lobby << AllLogs();
  EXPECT_NE(mySteamId, hostID);
  mThird.End();
  mClient.End();
  mHost.End();
  mService.End();
}

// An online game (hosted through the service, not a local-network one) starts for a player
// signed in to the service: the duel's logic reaches its running stage, read back once the arena
// has loaded.
TEST_F(OnlineProcessTest, AnOnlineGameStartsForASignedInPlayer)
{
  mServicePort = mService.Start(mTree.Path());
  ASSERT_NE(mServicePort, 0) << mService.Output();
  mGamePort = TakeFreeUdpPort();
  ASSERT_NE(mGamePort, 0);
  // The duel's bots take their names from the Config.
  std::string config = Config(mGamePort);
  for (const char* side : {"Arv", "Ket"})
  {
    config += std::string("[") + side + "BotNames]\r\n";
    for (int i = 1; i <= 9; ++i)
      config += "Bot" + std::to_string(i) + " = " + side + std::to_string(i) + "\r\n";
  }
  const fs::path host = MakeProgramTree(mTree.Path(), "host", config);
  ASSERT_TRUE(mHost.Start(host, {}, OnlineHostEnvironment(host, "DuelArena", ";loaded.2/5:GET Game mGameStage")));
  std::string why;
  std::vector<Clock::time_point> seen;
  ASSERT_TRUE(WaitForLines(mHost, {"Starting to load sector DuelArena", "Test event loaded.2 at frame"}, seen, why))
      << "host: " << why << AllLogs();
  // The read-back: the first line after the arena's load that holds only a number.
  const Clock::time_point giveUp = Clock::now() + kLineAllowance;
  const std::regex number("\n([0-9]+)\r?\n\r?\n");
  std::string stage;
  while (stage.empty())
  {
    const std::string log = mHost.Log();
    const std::string after = log.substr(log.find("Test event loaded.2 at frame"));
    std::smatch match;
    if (std::regex_search(after, match, number))
      stage = match[1].str();
    else
    {
      ASSERT_LT(Clock::now(), giveUp) << "host: no game stage read back" << AllLogs();
      std::this_thread::sleep_for(kPollInterval);
    }
  }
  EXPECT_EQ(stage, "1") << "the online game did not start" << AllLogs();
  // Counted as signed out, the game would have gone back to the start sector.
  EXPECT_EQ(mHost.Log().find("ReturnToStartSector()"), std::string::npos) << AllLogs();
  mHost.End();
  mService.End();
}

namespace
{
// This test's own client of the service, as a second machine's program would be.
struct ZTStoredEvents : COOnlineEvents
{
  int mReceived = 0;
  int mStored = 0;
  void OnUserStatsReceived(uint64_t, int inResult) override { mReceived = inResult; }
  void OnUserStatsStored(uint64_t, int inResult) override { mStored = inResult; }
};

// Pumps until inDone holds: one exchange with the service, a line's allowance.
template <typename Condition>
bool PumpUntil(COOnlineClient& ioClient, Condition inDone)
{
  const Clock::time_point giveUp = Clock::now() + kLineAllowance;
  while (!inDone())
  {
    if (!ioClient.Pump() || Clock::now() > giveUp)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}
}  // namespace

TEST_F(OnlineProcessTest, StatisticsStoredBeforeAKilledServiceReachTheNextRun)
{
  const std::string definitions = std::string(ZT_DATA_FOLDER) + "/Online/Definitions.txt";
  const std::vector<std::string> arguments{"--definitions", definitions, "--store",
                                           (fs::path(mTree.Path()) / "store.txt").string()};
  mServicePort = mService.Start(mTree.Path(), arguments);
  ASSERT_NE(mServicePort, 0) << mService.Output();
  {
    COOnlineClient ace;
    ZTStoredEvents events;
    ASSERT_TRUE(ace.ConnectLoopback("127.0.0.1:" + std::to_string(mServicePort), "Ace"));
    ace.SetEvents(&events);
    ace.RequestStats(COOnlineClient::kAppID);
    ASSERT_TRUE(PumpUntil(ace, [&] { return events.mReceived != 0; }));
    EXPECT_EQ(events.mReceived, 2) << "nothing stored yet";
    ASSERT_TRUE(ace.SetStat("KeyBoost", int32_t(73)));
    ASSERT_TRUE(ace.SetAchievement("3"));
    ASSERT_TRUE(ace.StoreStats(COOnlineClient::kAppID));
    ASSERT_TRUE(PumpUntil(ace, [&] { return events.mStored != 0; }));
    EXPECT_EQ(events.mStored, 1);
  }
  mService.Kill();
  mServicePort = mService.Start(mTree.Path(), arguments);
  ASSERT_NE(mServicePort, 0) << mService.Output();

  mGamePort = TakeFreeUdpPort();
  ASSERT_NE(mGamePort, 0);
  const fs::path tree = MakeProgramTree(mTree.Path(), "stats", Config(mGamePort));
  std::vector<std::string> environment = OnlineEnvironment(tree, "Ace");
  constexpr int kFrames = 120;
  environment.push_back("ZARNITH_QUIT_AFTER_FRAMES=" + std::to_string(kFrames));
  ASSERT_TRUE(mHost.Start(tree, {}, environment));
  int status = 0;
  ASSERT_TRUE(mHost.WaitForEnd(kFrames, status)) << AllLogs();
  ASSERT_TRUE(WIFEXITED(status)) << AllLogs();
  EXPECT_EQ(WEXITSTATUS(status), 0) << AllLogs();
  const std::string log = mHost.Log();
  for (const char* line : {"Requested steam stats....", "OnUserStatsReceived callback!!!\n",
                           "Received stats and achievements from Steam\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << AllLogs();
  // Records 1 to 14, named as the definitions name them; 3 is the one stored above.
  std::ifstream file(definitions);
  std::string line;
  int records = 0;
  while (std::getline(file, line))
  {
    std::smatch match;
    if (!std::regex_match(line, match, std::regex("achievement\t([0-9]+)\t([^\t]+)\t.*")) || match[1] == "0")
      continue;
    ++records;
    const std::string expected = "Achievement: " + match[2].str() + ".  Do you have it: " +
                                 (match[1] == "3" ? "TRUE " : "FALSE ");
    EXPECT_NE(log.find(expected), std::string::npos) << expected << AllLogs();
  }
  EXPECT_EQ(records, 14);
  const std::regex achievementLine("Achievement: ");
  EXPECT_EQ(std::distance(std::sregex_iterator(log.begin(), log.end(), achievementLine), std::sregex_iterator()), 14);
  mHost.End();
  mService.End();
}
