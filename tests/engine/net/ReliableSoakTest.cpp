// Reliable delivery under a bad network: 20 % of datagrams lost, 10 % duplicated, some held
// back behind up to 8 later ones, every one delayed 0 to 80 ms, in both directions, with a
// fixed seed. A sender streams numbered messages on several channels, keeping each channel's
// sent queue within its ring, while unreliable messages run beside them; every reliable
// message must arrive once, in order, byte for byte, no unreliable one may arrive after a
// newer one, nothing may be severed, and the run must end within a bounded simulated time.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <thread>

#include "engine/core/Zarnith.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/engine/net/TransportHarness.h"

namespace
{
const char* const kBadNetwork = "loss=0.2,dup=0.1,reorder=0.25,span=8,window=0.2,jitter=0.08,seed=20261214";
const double kFrame = 1.0 / 60.0;

struct SoakCase
{
  const char* mName;
  ECSBackend mBackend;
  int32 mChannels;
  uint32 mMessages;
  // Simulated seconds the run may take at most.
  double mTimeLimit;
};

void PrintTo(const SoakCase& inCase, std::ostream* outStream)
{
  *outStream << inCase.mName;
}

class ReliableSoakTest : public ZTNetTest, public ::testing::WithParamInterface<SoakCase>
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(gZarnith, nullptr);
    StartSockets(GetParam().mBackend, kBadNetwork);
    CSSetMemoryLink(0, 4096);
    ZTSetTransportKeys();
  }
};

TEST_P(ReliableSoakTest, EveryMessageArrivesOnceInOrder)
{
  const SoakCase& c = GetParam();
  ZTSteppedClock clock;
  ZTTrafficShape shape;
  ZTTrafficRun run(clock, c.mChannels, c.mMessages, shape);
  ASSERT_TRUE(run.IsReady());

  const int64 frameLimit = int64(c.mTimeLimit / kFrame);
  while (!run.IsDone() && run.mFrames < frameLimit)
  {
    run.Frame(kFrame, 1000, true);
    // Real datagrams get a moment to cross the loopback before the next frame reads.
    if (c.mBackend == ECSB_UDP && run.mFrames % 8 == 0)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_TRUE(run.IsDone()) << "not finished after " << run.mFrames * kFrame << " simulated seconds";
  RecordProperty("simulated_seconds", int(run.mFrames * kFrame));

  ASSERT_EQ(run.mReceiver.mReceivers.size(), size_t(c.mChannels));
  for (const auto& receiver : run.mReceiver.mReceivers)
  {
    EXPECT_EQ(receiver->mReliableDelivered, c.mMessages) << "channel " << receiver->mChannel;
    EXPECT_EQ(receiver->mWrongLength, 0u) << "channel " << receiver->mChannel;
    EXPECT_EQ(receiver->mWrongBytes, 0u) << "channel " << receiver->mChannel;
    EXPECT_EQ(receiver->mLateUnreliable, 0u) << "channel " << receiver->mChannel;
    // Some of the unreliable ones are lost or arrive behind newer ones (the network really
    // was bad); many still get through.
    const uint32 sent = run.mSenders[size_t(receiver->mChannel - 1)].mNextUnreliable;
    EXPECT_GT(receiver->mUnreliableDelivered, sent / 4) << "channel " << receiver->mChannel;
    EXPECT_LT(receiver->mUnreliableDelivered, sent) << "channel " << receiver->mChannel;
  }
  for (ZTTransportPeer* peer : {&run.mSender, &run.mReceiver})
  {
    EXPECT_EQ(peer->mSeverRequests, 0);
    EXPECT_EQ(peer->mUnresponsive, 0);
    ASSERT_NE(peer->Connection(), nullptr);
    EXPECT_EQ(peer->Connection()->mShouldSeverMe, 0);
    EXPECT_EQ(peer->mManager.mBadPacketCount, 0u);
  }
  for (const ZTTrafficSender& sender : run.mSenders)
  {
    EXPECT_EQ(sender.mChannel->mShouldDropConnection, 0);
    EXPECT_EQ(sender.mChannel->mIgnoredAckCount, 0u);
  }
  EXPECT_FALSE(mLines->Holds("DROPPING CONNECTION"));
}

// Eight channels of 3000 messages over the in-memory link; then 500 over real loopback UDP.
// A channel moves at most about 40 messages a simulated second; through this network about
// half that, so the limits leave room while still catching a stalled resend.
INSTANTIATE_TEST_SUITE_P(BadNetwork, ReliableSoakTest,
                         ::testing::Values(SoakCase{"MemoryLink", ECSB_Memory, 8, 3000, 360.0},
                                           SoakCase{"LoopbackUdp", ECSB_UDP, 8, 500, 120.0}),
                         [](const ::testing::TestParamInfo<SoakCase>& inInfo) { return inInfo.param.mName; });
}  // namespace
