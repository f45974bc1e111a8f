// Losing the host with two runs of the program on loopback: a host of NetFixture and a client
// that joins it and is made the next host. The test kills the host by its PID; with host
// migration on the client takes over and keeps running as the host, with it off the client ends
// the session and goes back to its start sector. The release time-out is 2 seconds.
//
// The time from the host's death to the client's "WE ARE THE NEW HOST!", as this test sees the
// lines appear, is printed as a figure (expected about the release time-out).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"

namespace
{
using namespace zt_program_run;

// How long the new host must keep running for the test to call it running.
constexpr std::chrono::seconds kKeepsRunning(3);

class MigrationProcessTest : public ZTTwoProgramTest
{
protected:
  static std::string Config(int inGamePort, int inUseHostMigration)
  {
    return "[Display]\r\nWidth = 320\r\nHeight = 240\r\nFullscreen = 0\r\n[Log]\r\nUsePCLogging = 1\r\n"
           "[Game]\r\nUseCookedFolder = 0\r\n[Net]\r\nReleaseTimeoutDelay = 2\r\nVoipTimeoutDelay = 10\r\n"
           "PCGamePort = " +
           std::to_string(inGamePort) + "\r\nUseHostMigration = " + std::to_string(inUseHostMigration) +
           "\r\n";
  }

  // The host, then the client, until the client has loaded the sector and its avatar is the
  // next host; then the host is killed. outKilledAt: when.
  void JoinThenKillHost(int inUseHostMigration, Clock::time_point& outKilledAt)
  {
    StartHost([inUseHostMigration](int inPort) { return Config(inPort, inUseHostMigration); }, "");
    if (HasFatalFailure())
      return;
    const fs::path client = MakeProgramTree(mTree.Path(), "client", Config(mGamePort, inUseHostMigration));
    ASSERT_TRUE(mClient.Start(client, {"join", "127.0.0.1"}, Environment(client, "")));
    std::vector<Clock::time_point> seen;
    std::string why;
    ASSERT_TRUE(WaitForLines(mClient,
                             {"Sent PKT_TYPE_SECTOR_WAS_LOADED",
                              std::string("NEXT HOST AVATAR: ") + kJoinerAvatarName + " = true"},
                             seen, why))
        << "client: " << why << Logs();
    mHost.Kill();
    outKilledAt = Clock::now();
  }

  // inLines in the client's log after the host's death, in order; when each showed.
  std::vector<Clock::time_point> WaitAfterKill(const std::vector<std::string>& inLines)
  {
    std::vector<Clock::time_point> seen;
    std::string why;
    EXPECT_TRUE(WaitForLines(mClient, inLines, seen, why)) << "client: " << why << Logs();
    return seen;
  }
};
}  // namespace

TEST_F(MigrationProcessTest, TheClientBecomesTheHostWhenTheHostDies)
{
  Clock::time_point killedAt;
  JoinThenKillHost(1, killedAt);
  if (HasFatalFailure())
    return;
  const std::vector<std::string> lines = {
      "Unresponsive, so DISCONNECTING CONNECTION: IP = 127.0.0.1",
      "calling HandleConnectionToServerLost as a result of SeverConnection since I'm a client and called "
      "SeverConnection on connection 0!",
      "WE ARE THE NEW HOST!  At that point we have 1 connections",
      "NextAvailableNetChannelID: ", "NO NEW NEXT HOST CHOSEN.... I have 1 connections currently."};
  const std::vector<Clock::time_point> seen = WaitAfterKill(lines);
  ASSERT_EQ(seen.size(), lines.size());
  const double takeOverSeconds = std::chrono::duration<double>(seen[2] - killedAt).count();
  std::printf("host death to \"WE ARE THE NEW HOST!\": %.3f s\n", takeOverSeconds);
  RecordProperty("TakeOverMilliseconds", static_cast<int>(takeOverSeconds * 1000.0));

  // The new host goes on: no end of the session, no way back to the start sector.
  std::this_thread::sleep_for(kKeepsRunning);
  int status = 0;
  EXPECT_FALSE(mClient.HasEnded(status)) << Logs();
  const std::string log = mClient.Log();
  const std::string after = log.substr(log.find("WE ARE THE NEW HOST!"));
  EXPECT_EQ(after.find("Zarnith::Tick() Wants To ReturnToStartSector."), std::string::npos) << Logs();
  EXPECT_EQ(after.find("HandleConnectionToServerLost() because"), std::string::npos) << Logs();
}

TEST_F(MigrationProcessTest, WithoutHostMigrationTheClientEndsTheSession)
{
  Clock::time_point killedAt;
  JoinThenKillHost(0, killedAt);
  if (HasFatalFailure())
    return;
  const std::vector<Clock::time_point> seen =
      WaitAfterKill({"Unresponsive, so DISCONNECTING CONNECTION: IP = 127.0.0.1",
                     "HandleConnectionToServerLost() because host migration is disabled",
                     "Zarnith::Tick() Wants To ReturnToStartSector."});
  ASSERT_EQ(seen.size(), 3u);
  // The same moment a next host on this machine would take over.
  const double lossSeconds = std::chrono::duration<double>(seen[1] - killedAt).count();
  std::printf("host death to HandleConnectionToServerLost: %.3f s\n", lossSeconds);
  RecordProperty("HostLossMilliseconds", static_cast<int>(lossSeconds * 1000.0));
  EXPECT_EQ(mClient.Log().find("WE ARE THE NEW HOST!"), std::string::npos) << Logs();
}

namespace
{
// Three runs: a host and two clients that join it in turn (the first is made the next host). The
// clients open their peer connection (a voice hello); then the host is killed. The first client
// must take over and name the second in its NEW_HOST, and the second must switch its connection
// 0 to it and go on with its objects (its pilot comes anew from the new host). NetPeers' players
// have the game's human pilot, which publishes its listen port; NetFixture's plain brain publishes
// none, so the clients reach each other at the port the host saw each one's HELLO come from.
// Three sanitized runs on a loaded machine answer slowly: the release time-out is 8 seconds.
class MigrationThreeProcessTest : public ZTTwoProgramTest
{
protected:
  static std::string Config(int inGamePort)
  {
    return "[Display]\r\nWidth = 320\r\nHeight = 240\r\nFullscreen = 0\r\n[Log]\r\nUsePCLogging = 1\r\n"
           "[Game]\r\nUseCookedFolder = 0\r\n[Net]\r\nReleaseTimeoutDelay = 8\r\nVoipTimeoutDelay = 10\r\n"
           "PCGamePort = " +
           std::to_string(inGamePort) + "\r\nUseHostMigration = 1\r\n";
  }

  std::string AllLogs() const
  {
    return Logs() + "\n--- second client log:\n" + Tail(mSecond.Log()) + "\n--- second client output:\n" +
           Tail(mSecond.Output(), 2000);
  }

  // inNewPilotLine: what the second client logs when the new host's pilot for it arrives;
  // inPilotObject: how its old pilot, the one object the new host no longer has, is named.
  void TakeOverOn(const char* inSector, const char* inNewPilotLine, const char* inPilotObject);

  ZTProgramRun mSecond;
};

void MigrationThreeProcessTest::TakeOverOn(const char* inSector, const char* inNewPilotLine,
                                           const char* inPilotObject)
{
  StartHost(Config, "", inSector);
  if (HasFatalFailure())
    return;
  std::vector<Clock::time_point> seen;
  std::string why;
  const fs::path first = MakeProgramTree(mTree.Path(), "client", Config(mGamePort));
  ASSERT_TRUE(mClient.Start(first, {"join", "127.0.0.1"}, Environment(first, "")));
  ASSERT_TRUE(WaitForLines(mClient,
                           {"Sent PKT_TYPE_SECTOR_WAS_LOADED", "NEXT HOST AVATAR: ", " = true"},
                           seen, why))
      << "first client: " << why << AllLogs();
  const fs::path second = MakeProgramTree(mTree.Path(), "second", Config(mGamePort));
  ASSERT_TRUE(mSecond.Start(second, {"join", "127.0.0.1"}, Environment(second, "")));
  // The second client is in once its pilot has come and it knows the next host; the host told
  // the first client of its load before that.
  seen.clear();
  ASSERT_TRUE(WaitForLines(mSecond, {"Sent PKT_TYPE_SECTOR_WAS_LOADED", inNewPilotLine}, seen, why))
      << "second client: " << why << AllLogs();
  seen.clear();
  ASSERT_TRUE(WaitForLines(mSecond, {"NEXT HOST AVATAR: "}, seen, why)) << "second client: " << why << AllLogs();
  // The peer connection: whichever client learns the other's address and port while it has a
  // pilot of its own sends a voice hello, and the other hears it (the first when the second's
  // pilot hooks it up, the second when the first's hello comes after its load).
  const std::string heard = "PKT_TYPE_VOIP_HELLO for 1 avatars. IP: 127.0.0.1";
  const Clock::time_point giveUp = Clock::now() + kLineAllowance;
  while (mClient.Log().find(heard) == std::string::npos && mSecond.Log().find(heard) == std::string::npos &&
         Clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(mClient.Log().find(heard) != std::string::npos || mSecond.Log().find(heard) != std::string::npos)
      << "neither client heard the other's voice hello" << AllLogs();
  // What the host sent the first client with the second's pilot has arrived by then.
  std::this_thread::sleep_for(std::chrono::seconds(2));

  mHost.Kill();
  seen.clear();
  ASSERT_TRUE(WaitForLines(mClient,
                           {"WE ARE THE NEW HOST!  At that point we have 2 connections", "NEW NEXT HOST WILL BE "},
                           seen, why))
      << "first client: " << why << AllLogs();
  seen.clear();
  ASSERT_TRUE(WaitForLines(mSecond, {"PKT_TYPE_NEW_HOST ( 127.0.0.1 )", "Valid NetChannel List: ", inNewPilotLine},
                           seen, why))
      << "second client: " << why << AllLogs();

  // Both go on: no end of the session, no way back to the start sector.
  std::this_thread::sleep_for(kKeepsRunning);
  int status = 0;
  EXPECT_FALSE(mClient.HasEnded(status)) << AllLogs();
  EXPECT_FALSE(mSecond.HasEnded(status)) << AllLogs();
  for (const ZTProgramRun* run : {&mClient, &mSecond})
  {
    const std::string log = run->Log();
    EXPECT_EQ(log.find("HandleConnectionToServerLost() because"), std::string::npos) << AllLogs();
    EXPECT_EQ(log.find("Zarnith::Tick() Wants To ReturnToStartSector."), std::string::npos) << AllLogs();
    EXPECT_EQ(log.find("cannot follow the host migration"), std::string::npos) << AllLogs();
  }
  // The second client's objects stay: only its old pilot, which the new host replaced, is gone.
  const std::string log = mSecond.Log();
  const std::regex gone("NetworkObject (\\S+) \\( NetChannelIndex: [0-9]+ \\) NoLongerExistsOnHost");
  for (std::sregex_iterator it(log.begin(), log.end(), gone), end; it != end; ++it)
    EXPECT_EQ((*it)[1].str().rfind(inPilotObject, 0), 0u) << it->str() << AllLogs();
}
}  // namespace

TEST_F(MigrationThreeProcessTest, TheNextHostTakesOverAndTheOtherClientFollows)
{
  TakeOverOn("NetPeers", "SkirmishLocalHumanBrain::HandleBrainSpawnedLocally()", "SkirmishLocalHumanBrain");
}

TEST_F(MigrationThreeProcessTest, PilotsThatPublishNoListenPortFollowToo)
{
  TakeOverOn("NetFixture", "ZOLocalBrain::HandleClientReceivedReplication", "ZOLocalBrain");
}
