// The front end's LAN roads, as two runs of the program on loopback, both started with no words
// on the start sector's main menu and worked by keys alone: one chooses "Host a LAN game" (two
// Downs, Enter), which hosts SkirmishArena as a local-network game and advertises it; the other
// chooses "Join a LAN game" (three Downs, Enter), which listens for advertised games and lists
// them by their host's name, and Enter on the first of the list joins it. The game port and both
// discovery ports are found free, so the runs reach only each other. The host takes the joiner
// in, both pilots fly, and both runs end by their frame counts with status 0.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"

namespace
{
using namespace zt_program_run;

constexpr int kLanHostFrames = 3000;
constexpr int kLanClientFrames = 1800;

class MenuLanMatchProcessTest : public ZTTwoProgramTest
{
protected:
  // Discovery every half second: a listener drops a game it has not heard for 3.1 intervals.
  std::string Config() const
  {
    return "[Display]\r\nWidth = 320\r\nHeight = 240\r\nFullscreen = 0\r\n[Log]\r\nUsePCLogging = 1\r\n"
           "[Game]\r\nUseCookedFolder = 0\r\n[Net]\r\nReleaseTimeoutDelay = 10\r\nVoipTimeoutDelay = 10\r\n"
           "BroadcastHostPort = " +
           std::to_string(mBroadcastHostPort) + "\r\nBroadcastClientPort = " +
           std::to_string(mBroadcastClientPort) + "\r\nTimeBetweenBroadcasts = 0.5\r\nPCGamePort = " +
           std::to_string(mGamePort) + "\r\nUseHostMigration = 0\r\n[Audio]\r\nUseAudio = 0\r\n";
  }

  // inDowns presses of Down from the hilighted "Deathmatch", then Enter; thrust held from frame
  // inThrustFrom on, and the extra items.
  std::vector<std::string> MenuEnvironment(const fs::path& inTree, int inFrames, int inDowns, int inThrustFrom,
                                           const std::string& inExtraInput, const std::string& inCommands) const
  {
    std::string input;
    for (int i = 0; i < inDowns; ++i)
      input += std::to_string(60 + i * 6) + ":40:0:1;" + std::to_string(61 + i * 6) + ":40:1:1;";
    input += "90:13:0:1;91:13:1:1;" + std::to_string(inThrustFrom) + ":87:0:1;" + inExtraInput;
    std::vector<std::string> environment = Environment(inTree, "");
    environment.push_back("ZARNITH_STARTUP_SECONDS=0");
    environment.push_back("ZARNITH_QUIT_AFTER_FRAMES=" + std::to_string(inFrames));
    environment.push_back("ZARNITH_TEST_INPUT=" + input);
    if (!inCommands.empty())
      environment.push_back("ZARNITH_TEST_COMMANDS=" + inCommands);
    return environment;
  }

  int mBroadcastHostPort = 0;
  int mBroadcastClientPort = 0;
};
}  // namespace

TEST_F(MenuLanMatchProcessTest, HostAndJoinFromTheMainMenuPlayASession)
{
  mBroadcastHostPort = TakeFreeUdpPort();
  mBroadcastClientPort = TakeFreeUdpPort();
  ASSERT_NE(mBroadcastHostPort, 0);
  ASSERT_NE(mBroadcastClientPort, 0);
  ASSERT_NE(mBroadcastHostPort, mBroadcastClientPort);
  constexpr int kPortTries = 3;
  std::string why;
  std::vector<Clock::time_point> seen;
  for (int attempt = 1;; ++attempt)
  {
    mGamePort = TakeFreeUdpPort();
    ASSERT_NE(mGamePort, 0);
    const fs::path host = MakeProgramTree(mTree.Path(), "host", Config());
    ASSERT_TRUE(mHost.Start(host, {}, MenuEnvironment(host, kLanHostFrames, 2, 300, "", "")));
    seen.clear();
    if (WaitForLines(mHost,
                     {"Pushing screen based on MainMenu", "Trigger Commander: HOSTLAN",
                      "LoadNextGame : BecomeNetHost + LoadSector", "Done loading sector SkirmishArena",
                      "Okay, now accepting them again"},
                     seen, why))
      break;
    ASSERT_NE(mHost.Log().find("Unable to bind the game port"), std::string::npos) << "host: " << why << Logs();
    ASSERT_LT(attempt, kPortTries) << "the game port was taken before the host bound it, each time" << Logs();
    mHost.End();
  }

  // Enter on the list's first game every second from frame 200: it joins once the game is heard.
  const fs::path client = MakeProgramTree(mTree.Path(), "client", Config());
  ASSERT_TRUE(mClient.Start(client, {},
                            MenuEnvironment(client, kLanClientFrames, 3, 600, "200+60:13:0:1;201+60:13:1:1;",
                                            "1600:GET Player mMainEntity.mVelocity")));
  seen.clear();
  ASSERT_TRUE(WaitForLines(mClient,
                           {"Pushing screen based on MainMenu", "Trigger Commander: JOINLAN",
                            "Pushing screen based on LanGames", "Trigger Commander: JOINFOUNDGAME",
                            "LoadNextGame : NetJoin", "Done loading sector SkirmishArena",
                            "Ship selection: SkirmishArena.Fighter"},
                           seen, why))
      << "client: " << why << Logs();
  // The host took the joiner in.
  seen.clear();
  ASSERT_TRUE(WaitForLines(mHost,
                           {"Okay, now accepting them again", "PKT_TYPE_HELLO",
                            "Now we're going to balance teams and hope it works."},
                           seen, why))
      << "host: " << why << Logs();

  int hostStatus = -1;
  int clientStatus = -1;
  ASSERT_TRUE(mClient.WaitForEnd(kLanClientFrames, clientStatus)) << "the client did not end" << Logs();
  ASSERT_TRUE(mHost.WaitForEnd(kLanHostFrames, hostStatus)) << "the host did not end" << Logs();
  EXPECT_TRUE(WIFEXITED(hostStatus) && WEXITSTATUS(hostStatus) == 0) << "host wait status " << hostStatus << Logs();
  EXPECT_TRUE(WIFEXITED(clientStatus) && WEXITSTATUS(clientStatus) == 0)
      << "client wait status " << clientStatus << Logs();
  // The joiner's fighter flies (thrust held from frame 600): its speed read at frame 1600.
  EXPECT_TRUE(std::regex_search(mClient.Log(), std::regex("\n[(]-?[1-9][0-9][.][0-9]+, "))) << Logs();
}
