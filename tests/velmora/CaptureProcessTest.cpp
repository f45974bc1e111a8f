// Conquest to its end as two runs of the program on loopback: a host of ConquestArena and a client
// joining it. The host's pilot spawns inside PointA, which the host's console keeps locked (frozen)
// until well after the join; unlocked, the pilot captures it alone and the capture's point ends the
// game (reason 1, faction 1). Both runs end by their frame counts with status 0, both logs hold the
// game's end with that reason and winner, and the client reads PointA's faction as 1. The second
// run lets the host's bots play: the joiner takes a bot's place, and both see the same end.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/velmora/GameRunSupport.h"

namespace
{
using namespace zt_program_run;

constexpr int kCaptureHostFrames = 2100;
// The client outlasts the host: it reads on after the host has ended the game and dropped it.
constexpr int kCaptureClientFrames = 2700;
// The host unlocks PointA here: at 60 frames a second 20 s after its start, time for the client to
// start and join; a slower machine only gives the join more time.
constexpr int kUnlockFrame = 1200;
const char* const kPointA = "ConquestArena.ConquestArenaSector.PointA";

class CaptureProcessTest : public ZTTwoProgramTest
{
protected:
  // The game's settings and names for the arena's bots, eight a faction.
  static std::string Config(int inGamePort)
  {
    return ZTGameRunConfig(inGamePort, "NoStartSectorAfterTheConquest") + ZTBotNamesConfig();
  }

  std::vector<std::string> PilotEnvironment(const fs::path& inTree, int inFrames, const std::string& inCommands) const
  {
    return ZTPilotEnvironment(Environment(inTree, ""), inFrames, "ConquestArena.Fighter", "", inCommands);
  }

  // Reason and winner (and, with inFaction, PointA's faction) every 30 frames from inFirst (a run
  // takes at most 256 console lines).
  static std::string Reads(int inFirst, int inLast, bool inFaction)
  {
    std::string commands;
    for (int frame = inFirst; frame + 2 < inLast; frame += 30)
    {
      commands += std::to_string(frame) + ":GET Game mGameEndReason;" + std::to_string(frame + 1) +
                  ":GET Game mWinnerFaction;";
      if (inFaction)
        commands += std::to_string(frame + 2) + ":GET " + kPointA + " mFaction;";
    }
    return commands;
  }

  static std::vector<std::string> ValuesAfterEnd(const std::string& inLog) { return ZTValuesAfterEnd(inLog, false); }

  // The host of ConquestArena with inCommands on a free game port, once it takes joiners.
  void StartHost(const std::string& inCommands, int inFrames = kCaptureHostFrames)
  {
    constexpr int kPortTries = 3;
    for (int attempt = 1;; ++attempt)
    {
      mGamePort = TakeFreeUdpPort();
      ASSERT_NE(mGamePort, 0);
      const fs::path host = MakeProgramTree(mTree.Path(), "host", Config(mGamePort));
      ASSERT_TRUE(mHost.Start(host, {"host", "ConquestArena"}, PilotEnvironment(host, inFrames, inCommands)));
      std::vector<Clock::time_point> seen;
      std::string why;
      if (WaitForLines(mHost, {"Okay, now accepting them again"}, seen, why))
        break;
      ASSERT_NE(mHost.Log().find("Unable to bind the game port"), std::string::npos) << "host: " << why << Logs();
      ASSERT_LT(attempt, kPortTries) << "the game port was taken before the host bound it, each time" << Logs();
      mHost.End();
    }
  }
};
}  // namespace

TEST_F(CaptureProcessTest, TheCaptureEndsTheConquestOnBothMachines)
{
  // PointA exists once the arena has loaded, at a frame that depends on the machine: the lock is
  // repeated until surely after it. The bots stay where they spawn (faction 1's inside PointA), so
  // the capture is the pilot's side's.
  std::string hostCommands = "1:BRAINDEAD;";
  for (int frame = 30; frame < 900; frame += 10)
    hostCommands += std::to_string(frame) + ":SET " + kPointA + " mIsLocked TRUE;";
  hostCommands += std::to_string(kUnlockFrame) + ":SET " + kPointA + " mIsLocked FALSE;";
  hostCommands += Reads(kUnlockFrame + 300, kCaptureHostFrames, false);

  ASSERT_NO_FATAL_FAILURE(StartHost(hostCommands));
  const fs::path client = MakeProgramTree(mTree.Path(), "client", Config(mGamePort));
  ASSERT_TRUE(mClient.Start(client, {"join", "127.0.0.1"},
                            PilotEnvironment(client, kCaptureClientFrames, Reads(600, kCaptureClientFrames, true))));

  int hostStatus = -1;
  int clientStatus = -1;
  ASSERT_TRUE(mHost.WaitForEnd(kCaptureHostFrames, hostStatus)) << "the host did not end" << Logs();
  ASSERT_TRUE(mClient.WaitForEnd(kCaptureClientFrames, clientStatus)) << "the client did not end" << Logs();
  EXPECT_TRUE(WIFEXITED(hostStatus) && WEXITSTATUS(hostStatus) == 0) << "host wait status " << hostStatus << Logs();
  EXPECT_TRUE(WIFEXITED(clientStatus) && WEXITSTATUS(clientStatus) == 0)
      << "client wait status " << clientStatus << Logs();

  const std::string hostLog = mHost.Log();
  EXPECT_NE(hostLog.find("CaptureLog says: PointA captured"), std::string::npos) << Logs();
  const std::vector<std::string> host = ValuesAfterEnd(hostLog);
  ASSERT_GE(host.size(), 2u) << Logs();
  EXPECT_EQ(host[0], "1") << Logs();
  EXPECT_EQ(host[1], "1") << Logs();

  // After its end line the client reads reason, winner and PointA's faction in turn: all three 1.
  const std::string clientLog = mClient.Log();
  const size_t clientEnd = clientLog.find("ZOGameLogic::HandleGameEnd");
  ASSERT_NE(clientEnd, std::string::npos) << Logs();
  static const std::regex ones("\r?\n1\r?\n[\r\n]*1\r?\n[\r\n]*1\r?\n");
  EXPECT_TRUE(std::regex_search(clientLog.begin() + clientEnd, clientLog.end(), ones)) << Logs();
}

TEST_F(CaptureProcessTest, AJoinerTakesABotsPlaceAndBothMachinesSeeTheSameEnd)
{
  // The host's bots play from the start; PointA stays locked past the join, then a short game time
  // ends the game by the clock at the latest. After the end the host counts its players and bots:
  // the joiner took a bot's place, so the factions stay at four each.
  constexpr int kHostFrames = 2700;
  constexpr int kClientFrames = 3300;
  std::string hostCommands;
  for (int frame = 30; frame < 900; frame += 10)
    hostCommands += std::to_string(frame) + ":SET " + kPointA + " mIsLocked TRUE;";
  hostCommands += std::to_string(kUnlockFrame) + ":SET " + kPointA + " mIsLocked FALSE;" +
                  std::to_string(kUnlockFrame + 1) + ":SET Game mGameDuration 35;";
  for (int frame = kUnlockFrame + 300; frame + 5 < kHostFrames; frame += 60)
    hostCommands += std::to_string(frame) + ":GET Game mGameEndReason;" + std::to_string(frame + 1) +
                    ":GET Game mWinnerFaction;" + std::to_string(frame + 2) + ":GET Universe mAvatars.Length;" +
                    std::to_string(frame + 3) + ":GET Game mMasterBrain.mAIBrains.Length;" +
                    std::to_string(frame + 4) + ":GET Game mTeams.0.mMembers.Length;" + std::to_string(frame + 5) +
                    ":GET Game mTeams.1.mMembers.Length;";

  ASSERT_NO_FATAL_FAILURE(StartHost(hostCommands, kHostFrames));
  const fs::path client = MakeProgramTree(mTree.Path(), "client", Config(mGamePort));
  ASSERT_TRUE(mClient.Start(client, {"join", "127.0.0.1"},
                            PilotEnvironment(client, kClientFrames, Reads(600, kClientFrames, false))));

  int hostStatus = -1;
  int clientStatus = -1;
  ASSERT_TRUE(mHost.WaitForEnd(kHostFrames, hostStatus)) << "the host did not end" << Logs();
  ASSERT_TRUE(mClient.WaitForEnd(kClientFrames, clientStatus)) << "the client did not end" << Logs();
  EXPECT_TRUE(WIFEXITED(hostStatus) && WEXITSTATUS(hostStatus) == 0) << "host wait status " << hostStatus << Logs();
  EXPECT_TRUE(WIFEXITED(clientStatus) && WEXITSTATUS(clientStatus) == 0)
      << "client wait status " << clientStatus << Logs();

  const std::vector<std::string> host = ValuesAfterEnd(mHost.Log());
  ASSERT_GE(host.size(), 6u) << Logs();
  EXPECT_EQ(host[2], "8") << Logs();
  EXPECT_EQ(host[3], "6") << Logs();
  EXPECT_EQ(host[4], "4") << Logs();
  EXPECT_EQ(host[5], "4") << Logs();
  const std::vector<std::string> joined = ValuesAfterEnd(mClient.Log());
  ASSERT_GE(joined.size(), 2u) << Logs();
  EXPECT_EQ(joined[0], host[0]) << Logs();
  EXPECT_EQ(joined[1], host[1]) << Logs();
}
