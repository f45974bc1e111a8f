// The "net" suite run in this process: on a port pair that is free it makes its checks and
// none fails; without [Net] PCGamePort the server's port is one the system picks while the
// client sends to port 0, so exactly the counting checks fail, each with its own text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Zarnith.h"
#include "foundation/io/IniCache.h"
#include "tests/engine/net/NetTestSupport.h"
#include "testsuite/TestRunner.h"
#include "testsuite/TestSuite.h"

namespace
{
class TestNetSuiteTest : public ZTNetTest
{
protected:
  void SetUp() override
  {
    // Without an engine object the connections act as a non-host's, as the scenarios need.
    ASSERT_EQ(gZarnith, nullptr);
    StartSockets(ECSB_UDP);
    mSavedFrameTime = gFrameDeltaTime;
    gFrameDeltaTime = 0;
    gTestFailureCount = 0;
    gTestCheckCount = 0;
  }
  void TearDown() override
  {
    // An empty value reads as the key missing.
    gIniCache.SetString(u"Config", u"Net", u"PCGamePort", u"");
    gFrameDeltaTime = mSavedFrameTime;
    gTestFailureCount = 0;
    gTestCheckCount = 0;
    ZTNetTest::TearDown();
  }

  // A port whose successor is free as well, both right now.
  static uint16 FreePortPair()
  {
    for (int tries = 0; tries < 20; ++tries)
    {
      const uint16 port = ZTFreePort();
      uint16 next = uint16(port + 1);
      if (port == 0 || next == 0)
        continue;
      const SOCKET s = ZFCreateBoundSocket(next, false);
      if (ZFIsSocketInvalid(s))
        continue;
      ZFCloseSocket(s);
      return port;
    }
    return 0;
  }

  std::vector<std::string> FailureLines() const
  {
    std::vector<std::string> failures;
    for (const std::string& line : mLines->mLines)
      if (line.rfind("Test at ", 0) == 0)
        failures.push_back(line);
    return failures;
  }

  float mSavedFrameTime = 0;
};

TEST_F(TestNetSuiteTest, EveryScenarioPassesOnAFreePortPair)
{
  const uint16 port = FreePortPair();
  ASSERT_NE(port, 0);
  gIniCache.SetInt(u"Config", u"Net", u"PCGamePort", port);
  TestNetTransport();
  EXPECT_EQ(gTestFailureCount, 0);
  EXPECT_EQ(FailureLines(), std::vector<std::string>{});
  // A: 2, B: 1 + 7, C: 2, D: 1 + 12, E: 2, F: 2.
  EXPECT_EQ(gTestCheckCount, 29);
  EXPECT_FALSE(mLines->Holds("Error initializing NetManager."));
  // The frame step is left where the last scenario set it.
  EXPECT_EQ(gFrameDeltaTime, 1.1f);
}

// A taken server port: the line, then the scenarios still run and their counts fail.
TEST_F(TestNetSuiteTest, ATakenServerPortIsReportedAndTheScenariosStillRun)
{
  uint16 port = 0;
  const SOCKET taken = ZFCreateBoundSocket(port, false);
  ASSERT_FALSE(ZFIsSocketInvalid(taken));
  gIniCache.SetInt(u"Config", u"Net", u"PCGamePort", port);
  TestNetTransport();
  ZFCloseSocket(taken);
  int errorLines = 0;
  for (const std::string& line : mLines->mLines)
    errorLines += line == "Error initializing NetManager." ? 1 : 0;
  EXPECT_EQ(errorLines, 6);
  EXPECT_GT(gTestFailureCount, 0);
}

TEST_F(TestNetSuiteTest, WithoutAGamePortTheCountingChecksFail)
{
  gIniCache.SetString(u"Config", u"Net", u"PCGamePort", u"");
  TestNetTransport();
  const std::string at = "Test at .\\TestNet(";
  std::vector<std::string> failures = FailureLines();
  // The line numbers are the file's; what follows them is the check and its details.
  for (std::string& line : failures)
  {
    ASSERT_EQ(line.rfind(at, 0), 0u) << line;
    line = line.substr(line.find(") failed: ") + 2);
  }
  const std::vector<std::string> expected = {
      "failed: ts.mReceivedDebugIDs.GetLength() == 1. Details: wrong number of packets in Received Array, "
      "expected 1, got 0",
      "failed: ts.mReceivedDebugIDs.GetLength() == 7. Details: wrong number of packets in Received Array, "
      "expected 7, got 0",
      "failed: ts.mReceivedDebugIDs.GetLength() == 1. Details: wrong number of packets in Received Array, "
      "expected 1, got 0",
      "failed: ts.mReceivedDebugIDs.GetLength() == 12. Details: wrong number of packets in Received Array, "
      "expected 12, got 0",
      "failed: queuedSentPackets == 0. Details: queuedSentPackets = 1",
      "failed: ts.mNetManager.mConnections[0]->mChannels[0]->mShouldNack",
      "failed: queuedSentPackets == 0. Details: queuedSentPackets = 2",
  };
  EXPECT_EQ(failures, expected);
  EXPECT_EQ(gTestFailureCount, int32(expected.size()));
}
}  // namespace
