// Two runs of the program on loopback, each on a tree of its own (ZARNITH_ROOT_FOLDER): a host of
// NetFixture and a client joining it by address, the host started first or the client; and a
// host that cannot have its game port. The client's run log must show the join in
// order, up to the host's marking its avatar as the next host. Both runs share one Config with a
// game port found free (another when the host cannot bind it after all); each run is ended by its
// PID, also when a check fails.
//
// The time from the client's first HELLO to its SECTOR_WAS_LOADED, as this test sees the lines
// appear, is printed as a figure (the log has no times of its own on these lines).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"

namespace
{
using namespace zt_program_run;

// The client's line when its HELLOs went unanswered.
constexpr const char* kClientGaveUp = "Unable to connect to desired host. Give up!";

class TwoProcessTest : public ZTTwoProgramTest
{
protected:
  // The test's Config: the game port given, a release time-out of 10 seconds.
  static std::string Config(int inGamePort)
  {
    return "[Display]\r\nWidth = 320\r\nHeight = 240\r\nFullscreen = 0\r\n[Log]\r\nUsePCLogging = 1\r\n"
           "[Game]\r\nUseCookedFolder = 0\r\n[Net]\r\nReleaseTimeoutDelay = 10\r\nVoipTimeoutDelay = 10\r\n"
           "PCGamePort = " +
           std::to_string(inGamePort) + "\r\nUseHostMigration = 0\r\n";
  }

  // Starts the host, then, once it has loaded its sector, the client; waits for the client's lines in order and prints the
  // time from its first HELLO to SECTOR_WAS_LOADED as seen here.
  void RunJoin(const std::string& inImpairment)
  {
    StartHost(Config, inImpairment);
    if (HasFatalFailure())
      return;
    const int gamePort = mGamePort;

    const fs::path client = MakeProgramTree(mTree.Path(), "client", Config(gamePort));
    ASSERT_TRUE(mClient.Start(client, {"join", "127.0.0.1"}, Environment(client, inImpairment)));
    ExpectJoin();
  }

  // Waits for the client's join lines in order, then for the host's making it the next host.
  void ExpectJoin()
  {
    std::string why;
    const std::vector<std::string> lines = {"(new connection) to ip: 127.0.0.1", "PKT_TYPE_LOAD_SECTOR",
                                            "PKT_TYPE_END_LEVEL_REQUIREMENTS",
                                            "Sent PKT_TYPE_SECTOR_WAS_LOADED"};
    std::vector<Clock::time_point> seen;
    ASSERT_TRUE(WaitForLines(mClient, lines, seen, why)) << "client: " << why << Logs();
    const double joinSeconds = std::chrono::duration<double>(seen[3] - seen[0]).count();
    std::printf("loopback join time (first HELLO to SECTOR_WAS_LOADED): %.3f s\n", joinSeconds);
    RecordProperty("JoinMilliseconds", static_cast<int>(joinSeconds * 1000.0));

    // Then the host's welcome makes the client's own avatar the next host: the one line of its
    // kind, and "true".
    std::vector<std::string> withNextHost = lines;
    withNextHost.push_back("NEXT HOST AVATAR: ");
    ASSERT_TRUE(WaitForLines(mClient, withNextHost, seen, why)) << "client: " << why << Logs();
    const std::string log = mClient.Log();
    const size_t mark = log.find("NEXT HOST AVATAR: ");
    const std::string line = log.substr(mark, log.find('\r', mark) - mark);
    EXPECT_EQ(line, std::string("NEXT HOST AVATAR: ") + kJoinerAvatarName + " = true") << Logs();
  }
};
}  // namespace

TEST_F(TwoProcessTest, ClientJoinsHostOnLoopback)
{
  RunJoin("");
}

// 5 % of datagrams lost, duplicated and reordered each, in both directions.
TEST_F(TwoProcessTest, ClientJoinsHostOverAnImpairedLink)
{
  RunJoin("loss=0.05,dup=0.05,reorder=0.05,span=4,seed=7");
}

// The client started first binds a port of its own, so the host started after it still gets the
// game port and the client's HELLOs reach it.
TEST_F(TwoProcessTest, ClientStartedBeforeTheHostJoins)
{
  constexpr int kPortTries = 3;
  std::string why;
  for (int attempt = 1;; ++attempt)
  {
    mGamePort = TakeFreeUdpPort();
    ASSERT_NE(mGamePort, 0);
    const fs::path client = MakeProgramTree(mTree.Path(), "client", Config(mGamePort));
    // The client gives up after ten HELLOs a second of game time apart, which this test is not
    // about: its game clock steps 2 ms a frame, so the ten take 5000 frames (well over a minute at
    // the loop's 60 a second, longer on a busy machine), time for a sanitized host to start and
    // load beside it.
    std::vector<std::string> clientEnvironment = Environment(client, "");
    clientEnvironment.push_back("ZARNITH_FIXED_FRAME_SECONDS=0.002");
    ASSERT_TRUE(mClient.Start(client, {"join", "127.0.0.1"}, clientEnvironment));
    // The host starts as soon as the client holds its port: a host started only after the first
    // HELLO may not have loaded its sector by the tenth on a loaded machine. The HELLOs
    // themselves are waited for in the join.
    std::vector<Clock::time_point> seen;
    ASSERT_TRUE(WaitForLines(mClient, {"Game port "}, seen, why)) << "client: " << why << Logs();
    const fs::path host = MakeProgramTree(mTree.Path(), "host", Config(mGamePort));
    ASSERT_TRUE(mHost.Start(host, {"host", "NetFixture"}, Environment(host, "")));
    const bool loaded = WaitForHostToLoad(why);
    // A host slower to load than the client's ten HELLOs (a loaded machine) meets a client that
    // has given up already: that is no answer to this test, so both start again.
    if (loaded && mClient.Log().find(kClientGaveUp) != std::string::npos)
    {
      ASSERT_LT(attempt, kPortTries) << "the client gave up before the host had loaded, each time" << Logs();
      mHost.End();
      mClient.End();
      continue;
    }
    if (loaded)
      break;
    // Only another program may have taken the port in the meantime, never this client.
    ASSERT_NE(mHost.Log().find("Unable to bind the game port"), std::string::npos)
        << "host: " << why << Logs();
    ASSERT_LT(attempt, kPortTries) << "the game port was taken before the host bound it, each time" << Logs();
    mHost.End();
    mClient.End();
  }
  EXPECT_EQ(mClient.Log().find("Game port " + std::to_string(mGamePort) + " bound"), std::string::npos)
      << Logs();
  ExpectJoin();
}

// A host whose game port it cannot have ends with status 1 and one line saying why, before it
// loads anything: the port held by another program, or a setting that is no port.
TEST_F(TwoProcessTest, HostWithoutItsGamePortStops)
{
  ZTHeldUdpPort held;
  ASSERT_NE(held.Port(), 0);
  struct Case
  {
    std::string mConfig;
    std::string mSays;
  } const cases[] = {
      {Config(held.Port()), "Cannot host: the game port " + std::to_string(held.Port()) +
                                " ([Net] PCGamePort in Config.ini) is in use by another program\n"},
      {std::regex_replace(Config(1), std::regex("PCGamePort = 1"), "PCGamePort = abc"),
       "Cannot host: [Net] PCGamePort in Config.ini is 'abc', not a port number from 1 to 65535\n"},
  };
  for (const Case& c : cases)
  {
    const fs::path host = MakeProgramTree(mTree.Path(), "host", c.mConfig);
    ASSERT_TRUE(mHost.Start(host, {"host", "NetFixture"}, Environment(host, "")));
    int status = 0;
    ASSERT_TRUE(mHost.WaitForEnd(0, status)) << "the host did not end" << Logs();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status << Logs();
    EXPECT_NE(mHost.Output().find(c.mSays), std::string::npos) << Logs();
    EXPECT_NE(mHost.Log().find("Unable to bind the game port"), std::string::npos) << Logs();
    EXPECT_EQ(mHost.Log().find("DONE LOADING SECTOR"), std::string::npos) << Logs();
  }
}
