// A client joining a game under way, as two runs of the program on loopback: the host plays
// JoinArena, whose pilot captures PointA, and its repair depot is taken; only then does the client
// join. The capture volumes' periodic replication waits far longer than the runs, so the client
// learns PointA's owner and the depot's state from the members the host sends on its welcome.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/velmora/GameRunSupport.h"

namespace
{
using namespace zt_program_run;

// The host plays on until the test ends it, once the client has read what it learnt.
constexpr int kJoinHostFrames = 6000;
// The client's frames after its fighter came.
constexpr int kJoinClientFrames = 360;
const char* const kJoinPointA = "JoinArena.JoinArenaSector.PointA";
const char* const kJoinRepair = "JoinArena.JoinArenaSector.Repair";

class JoinProcessTest : public ZTTwoProgramTest
{
protected:
  static std::string Config(int inGamePort) { return ZTGameRunConfig(inGamePort, "NoStartSectorAfterTheJoin"); }

  std::vector<std::string> PilotEnvironment(const fs::path& inTree, const std::string& inQuit, const std::string& inInput,
                                            const std::string& inCommands) const
  {
    return ZTPilotEnvironment(Environment(inTree, ""), inQuit, "JoinArena.Fighter", inInput, inCommands);
  }
};
}  // namespace

TEST_F(JoinProcessTest, AJoiningClientLearnsTheCaptureAndTheTakenDepotFromTheWelcome)
{
  // The depot is taken through the console: a ship's flight does not yet begin a collision with
  // a depot it passes through. Off as a script switch leaves it, so it does not come back. The
  // depot exists once the arena has loaded.
  const std::string hostInput;
  const std::string repair(kJoinRepair);
  const std::string hostCommands = "loaded/10:SET " + repair + " mLastTimeUsed 1e37;loaded/11:SET " + repair +
                                   " mIsActive FALSE;loaded/200:GET " + repair + " mIsActive";
  // PointA's owner and the depot's state, in pairs, every 15 frames from the client's fighter's
  // spawn on.
  std::string clientCommands;
  for (int frame = 0; frame + 11 < kJoinClientFrames; frame += 15)
    clientCommands += "spawned/" + std::to_string(frame) + ":GET " + kJoinPointA + " mFaction;spawned/" +
                      std::to_string(frame + 1) + ":GET " + kJoinRepair + " mIsActive;";

  constexpr int kJoinPortTries = 3;
  for (int attempt = 1;; ++attempt)
  {
    mGamePort = TakeFreeUdpPort();
    ASSERT_NE(mGamePort, 0);
    const fs::path host = MakeProgramTree(mTree.Path(), "host", Config(mGamePort));
    ASSERT_TRUE(mHost.Start(host, {"host", "JoinArena"}, PilotEnvironment(host, std::to_string(kJoinHostFrames), hostInput, hostCommands)));
    std::vector<Clock::time_point> seen;
    std::string why;
    if (WaitForLines(mHost, {"Okay, now accepting them again"}, seen, why))
      break;
    ASSERT_NE(mHost.Log().find("Unable to bind the game port"), std::string::npos) << "host: " << why << Logs();
    ASSERT_LT(attempt, kJoinPortTries) << "the game port was taken before the host bound it, each time" << Logs();
    mHost.End();
  }
  // The client comes once the host's pilot has captured PointA and the host has read the depot
  // taken.
  {
    std::vector<Clock::time_point> seen;
    std::string why;
    ASSERT_TRUE(WaitForLines(mHost, {"CaptureLog says: PointA captured"}, seen, why)) << why << Logs();
    seen.clear();
    // The read of the depot 200 frames after the load: a line of its own.
    ASSERT_TRUE(WaitForLines(mHost, {"\nFALSE"}, seen, why)) << why << Logs();
  }
  const fs::path client = MakeProgramTree(mTree.Path(), "client", Config(mGamePort));
  ASSERT_TRUE(mClient.Start(client, {"join", "127.0.0.1"}, PilotEnvironment(client, "spawned/" + std::to_string(kJoinClientFrames), "", clientCommands)));

  int clientStatus = -1;
  ASSERT_TRUE(mClient.WaitForEnd(kJoinClientFrames, clientStatus)) << "the client did not end" << Logs();
  EXPECT_TRUE(WIFEXITED(clientStatus) && WEXITSTATUS(clientStatus) == 0)
      << "client wait status " << clientStatus << Logs();
  // The client ended while the host played on: it was never dropped.
  int hostStatus = -1;
  EXPECT_FALSE(mHost.HasEnded(hostStatus)) << "the host ended first" << Logs();
  mHost.End();

  const std::string hostLog = mHost.Log();
  const size_t welcome = hostLog.find("Client has loaded the sector we can send him stuff");
  ASSERT_NE(welcome, std::string::npos) << Logs();
  EXPECT_NE(hostLog.find(std::string("MemberVars for ") + kJoinPointA, welcome), std::string::npos) << Logs();
  EXPECT_NE(hostLog.find("JoinLog says: joined", welcome), std::string::npos) << Logs();

  // The pair the client reads: PointA taken by faction 1, the depot dark.
  static const std::regex joinedState("\r?\n1\r?\n[\r\n]*FALSE\r?\n");
  const std::string clientLog = mClient.Log();
  EXPECT_TRUE(std::regex_search(clientLog, joinedState)) << Logs();
}

namespace
{
// Each avatar's name and latency as the run's console read them (a name's line, then the number's),
// for the names matching inNames.
std::vector<std::pair<std::string, double>> NamedLatencies(const std::string& inLog, const std::string& inNames)
{
  const std::regex read("\n(" + inNames + ")\r?\n[\r\n]*(-?[0-9]+(\\.[0-9]+)?)\r?\n");
  std::vector<std::pair<std::string, double>> found;
  for (std::sregex_iterator it(inLog.begin(), inLog.end(), read), last; it != last; ++it)
    found.emplace_back((*it)[1], std::stod((*it)[2]));
  return found;
}
}  // namespace

// The host's own avatars (its pilot and its bots) are the host's to measure: their latency, which
// the scoreboard shows as each pilot's ping, reaches a client as it changes, not only as it was
// when the client joined. The host's datagrams are held back a quarter of a second, so its figure
// climbs well past the 50 ms every connection starts from while the client flies.
TEST_F(JoinProcessTest, TheHostsAvatarsLatencyReachesTheClientAsItChanges)
{
  constexpr int kAvatars = 12;
  constexpr int kClientFrames = 900;
  // Every avatar's name and latency, a read a frame from inFrame after inKey.
  auto reads = [](const std::string& inKey, int inFrame)
  {
    std::string commands;
    for (int i = 0; i < kAvatars; ++i, inFrame += 2)
      for (const char* member : {"mPlayerName", "mLatency"})
        commands += inKey + "/" + std::to_string(inFrame + (member[1] == 'L')) + ":GET Universe mAvatars." +
                    std::to_string(i) + "." + member + ";";
    return commands;
  };
  auto config = [](int inPort) { return ZTGameRunConfig(inPort, "NoStartSectorAfterTheJoin") + ZTBotNamesConfig(); };
  StartHost(config, "delay=0.25", "BotArena",
            {"ZARNITH_TEST_SHIP=BotArena.Fighter", "ZARNITH_TEST_COMMANDS=" + reads("joined", 600) + reads("joined", 900)},
            "Okay, now accepting them again");
  if (HasFatalFailure())
    return;
  const fs::path client = MakeProgramTree(mTree.Path(), "client", config(mGamePort));
  ASSERT_TRUE(mClient.Start(client, {"join", "127.0.0.1"},
                            ZTPilotEnvironment(Environment(client, ""), "spawned/" + std::to_string(kClientFrames),
                                               "BotArena.Fighter", "", reads("spawned", kClientFrames - 60))));
  int clientStatus = -1;
  ASSERT_TRUE(mClient.WaitForEnd(kClientFrames, clientStatus)) << "the client did not end" << Logs();
  EXPECT_TRUE(WIFEXITED(clientStatus) && WEXITSTATUS(clientStatus) == 0)
      << "client wait status " << clientStatus << Logs();
  const std::string bots = "(?:Arv|Ket)[0-9][^\\r\\n]*";
  const std::vector<std::pair<std::string, double>> clientReads = NamedLatencies(mClient.Log(), bots);
  ASSERT_GE(clientReads.size(), 4u) << Logs();
  // The host's first round of reads and some of its second (a bot may be between lives then).
  std::vector<std::pair<std::string, double>> hostReads;
  for (Clock::time_point giveUp = Clock::now() + kLineAllowance;
       (hostReads = NamedLatencies(mHost.Log(), bots)).size() <= clientReads.size() && Clock::now() < giveUp;)
    std::this_thread::sleep_for(kPollInterval);
  mHost.End();
  ASSERT_GT(hostReads.size(), clientReads.size()) << Logs();
  for (const auto& [name, latency] : hostReads)
    EXPECT_GT(latency, 100.0) << "the host's " << name << Logs();
  for (const auto& [name, latency] : clientReads)
    EXPECT_GT(latency, 100.0) << "the client's " << name << Logs();
}
