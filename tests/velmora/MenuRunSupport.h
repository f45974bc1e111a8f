// What the two-program tests that start both runs on the main menu share: the Config of a run
// that finds games on the local network, the keys that choose a menu item, and a host started
// from "Host a LAN game" on a game port found free.
#pragma once

#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/velmora/GameRunSupport.h"

namespace zt_program_run
{
// Key codes of the test input.
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyDown = 40;
constexpr int kKeyThrust = 87;
// C: the list of LAN games lists the other multiplayer type's games.
constexpr int kKeyListOther = 67;

// One press and release of inKey at frame inFrame.
inline std::string ZTKeyTap(int inFrame, int inKey)
{
  return std::to_string(inFrame) + ":" + std::to_string(inKey) + ":0:1;" + std::to_string(inFrame + 1) + ":" +
         std::to_string(inKey) + ":1:1;";
}

// inDowns presses of Down (four at most) from frame inFrame on, from the hilighted first item, then
// Enter 30 frames after the first.
inline std::string ZTMenuChoice(int inFrame, int inDowns)
{
  std::string input;
  for (int i = 0; i < inDowns; ++i)
    input += ZTKeyTap(inFrame + i * 6, kKeyDown);
  return input + ZTKeyTap(inFrame + 30, kKeyEnter);
}

// The same, inFrame frames after the inOccurrence-th showing of the main menu.
inline std::string ZTMenuChoiceOnMenu(int inFrame, int inDowns, int inOccurrence = 1)
{
  return ZTKeyed(inOccurrence == 1 ? "menu" : "menu." + std::to_string(inOccurrence),
                 ZTMenuChoice(inFrame, inDowns));
}

// The main menu's rows that "Host a LAN game" and "Join a LAN game" are below its first.
constexpr int kHostLanDowns = 2;
constexpr int kJoinLanDowns = 3;

class ZTMenuTwoProgramTest : public ZTTwoProgramTest
{
protected:
  // Discovery every half second: a listener drops a game it has not heard for 3.1 intervals.
  std::string Config() const
  {
    return "[Display]\r\nWidth = 320\r\nHeight = 240\r\nFullscreen = 0\r\n[Log]\r\nUsePCLogging = 1\r\n"
           "[Game]\r\nUseCookedFolder = 0\r\n[Net]\r\nReleaseTimeoutDelay = 10\r\nVoipTimeoutDelay = 10\r\n"
           "BroadcastHostPort = " +
           std::to_string(mBroadcastHostPort) +
           "\r\nBroadcastClientPort = " + std::to_string(mBroadcastClientPort) +
           "\r\nTimeBetweenBroadcasts = 0.5\r\nPCGamePort = " + std::to_string(mGamePort) +
           "\r\nUseHostMigration = 0\r\n[Audio]\r\nUseAudio = 0\r\n" + ZTBotNamesConfig();
  }

  // Both discovery ports, found free and apart, so the runs hear only each other.
  void TakeDiscoveryPorts()
  {
    mBroadcastHostPort = TakeFreeUdpPort();
    mBroadcastClientPort = TakeFreeUdpPort();
    ASSERT_NE(mBroadcastHostPort, 0);
    ASSERT_NE(mBroadcastClientPort, 0);
    ASSERT_NE(mBroadcastHostPort, mBroadcastClientPort);
  }

  // A run started with no words (on the main menu) until inQuit (ZARNITH_QUIT_AFTER_FRAMES: frames,
  // or frames after an event), its keys and console lines.
  std::vector<std::string> MenuRunEnvironment(const fs::path& inTree, const std::string& inQuit,
                                              const std::string& inInput, const std::string& inCommands) const
  {
    std::vector<std::string> environment = Environment(inTree, "");
    environment.push_back("ZARNITH_STARTUP_SECONDS=0");
    environment.push_back("ZARNITH_QUIT_AFTER_FRAMES=" + inQuit);
    environment.push_back("ZARNITH_TEST_INPUT=" + inInput);
    if (!inCommands.empty())
      environment.push_back("ZARNITH_TEST_COMMANDS=" + inCommands);
    return environment;
  }

  std::vector<std::string> MenuRunEnvironment(const fs::path& inTree, int inFrames,
                                              const std::string& inInput, const std::string& inCommands) const
  {
    return MenuRunEnvironment(inTree, std::to_string(inFrames), inInput, inCommands);
  }

  // Once the main menu shows, inDowns presses of Down from the hilighted first item, then Enter;
  // with inThrust, thrust held from the pilot's ship on; and the extra items (frames written
  // without an event count from the menu too).
  std::vector<std::string> MenuEnvironment(const fs::path& inTree, const std::string& inQuit, int inDowns,
                                           bool inThrust, const std::string& inExtraInput,
                                           const std::string& inCommands) const
  {
    const std::string input = ZTMenuChoiceOnMenu(60, inDowns) +
                              (inThrust ? "spawned/10:" + std::to_string(kKeyThrust) + ":0:1;" : "") +
                              ZTKeyed("menu", inExtraInput);
    return MenuRunEnvironment(inTree, inQuit, input, inCommands);
  }

  // Starts the host from the main menu's "Host a LAN game" on a free game port (its quit, the
  // extra input that works its mode list keyed to the menu, console lines, extra environment) and
  // waits for inLines in its log; a port someone else took between choosing and binding it is tried
  // again with another. Fails the test when the host does not get there.
  void StartMenuHost(const std::string& inQuit, const std::string& inExtraInput,
                     const std::vector<std::string>& inLines, const std::string& inCommands = "",
                     const std::vector<std::string>& inExtraEnvironment = {})
  {
    constexpr int kPortTries = 3;
    std::string why;
    std::vector<Clock::time_point> seen;
    for (int attempt = 1;; ++attempt)
    {
      mGamePort = TakeFreeUdpPort();
      ASSERT_NE(mGamePort, 0);
      const fs::path host = MakeProgramTree(mTree.Path(), "host", Config());
      std::vector<std::string> environment =
          MenuEnvironment(host, inQuit, kHostLanDowns, true, inExtraInput, inCommands);
      environment.insert(environment.end(), inExtraEnvironment.begin(), inExtraEnvironment.end());
      ASSERT_TRUE(mHost.Start(host, {}, environment));
      if (WaitForLines(mHost, inLines, seen, why))
        return;
      ASSERT_NE(mHost.Log().find("Unable to bind the game port"), std::string::npos) << "host: " << why << Logs();
      ASSERT_LT(attempt, kPortTries) << "the game port was taken before the host bound it, each time" << Logs();
      mHost.End();
      seen.clear();
    }
  }

  void StartMenuHost(int inFrames, const std::string& inExtraInput, const std::vector<std::string>& inLines,
                     const std::string& inCommands = "",
                     const std::vector<std::string>& inExtraEnvironment = {})
  {
    StartMenuHost(std::to_string(inFrames), inExtraInput, inLines, inCommands, inExtraEnvironment);
  }

  int mBroadcastHostPort = 0;
  int mBroadcastClientPort = 0;
};
}  // namespace zt_program_run
