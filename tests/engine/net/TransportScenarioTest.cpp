// The transport end to end over real loopback UDP: a client and a server, each with its own
// net manager on its own socket, nothing simulated below the transport. The scenarios force
// sequence numbers on channel 0, age the timers through the frame time and switch on the
// manager's simulated loss, then check what the server's listener was handed (each message is
// one 32-bit debug ID), the nack flag and the client's sent queue.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/Zarnith.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/engine/net/TransportHarness.h"

namespace
{
class TransportScenarioTest : public ZTNetTest
{
protected:
  void SetUp() override
  {
    // Without an engine object the connections act as a non-host's, as these scenarios need.
    ASSERT_EQ(gZarnith, nullptr);
    StartSockets(ECSB_UDP);
    ZTSetTransportKeys();
    mSavedFrameTime = gFrameDeltaTime;
    gFrameDeltaTime = 0;
    mServer = new ZTTransportPeer;
    mClient = new ZTTransportPeer;
    // The server's port is one the system hands out; the client takes the next free one.
    const uint16 serverPort = mServer->Bind(0, false);
    ASSERT_NE(serverPort, 0);
    ASSERT_NE(mClient->Bind(uint16(serverPort + 1), true), 0);
    mServerAddress = ZFNetAddressFromString(u"127.0.0.1", serverPort);
  }
  void TearDown() override
  {
    delete mServer;
    delete mClient;
    gFrameDeltaTime = mSavedFrameTime;
    ZTNetTest::TearDown();
  }

  void Send(int32 inDebugID, bool inReliable)
  {
    mClient->mManager.SendTo(mServerAddress, &inDebugID, 4, inReliable);
  }
  static void Flush(ZTTransportPeer* inPeer)
  {
    ASSERT_NE(inPeer->Connection(), nullptr);
    inPeer->Connection()->Flush();
  }
  void FlushClient() { Flush(mClient); }
  void FlushServer() { Flush(mServer); }
  void UpdateServer() { mServer->mManager.Update(); }
  void UpdateClient() { mClient->mManager.Update(); }
  // Loopback delivery gets its moment before the other side reads.
  static void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

  NetChannel* ClientChannel() const { return mClient->Channel(0); }
  NetChannel* ServerChannel() const { return mServer->Channel(0); }
  int32 QueuedSentPackets() const
  {
    NetChannel* channel = ClientChannel();
    return channel && channel->mSentQueue ? channel->mSentQueue->mEntries.GetLength() : 0;
  }

  // Sends each ID with its own sequence number (reliable ones from the first reliable
  // sequence), flushing and updating the server after each.
  void SendInForcedOrder(const std::vector<int32>& inIDs, bool inReliable)
  {
    for (int32 id : inIDs)
    {
      NetChannel* channel = ClientChannel();
      ASSERT_NE(channel, nullptr);
      if (inReliable)
        channel->mNextReliableSendSeq = kNetFirstReliableSeq | uint32(id);
      else
        channel->mNextUnreliableSendSeq = uint32(id);
      Send(id, inReliable);
      FlushClient();
      Pause();
      UpdateServer();
    }
  }

  // A first message, then two more forced onto the sequence number of the first: only the
  // first is delivered.
  void RunDuplicates(bool inReliable)
  {
    const uint32 first = inReliable ? kNetFirstReliableSeq : 0;
    Send(0, inReliable);
    FlushClient();
    Pause();
    UpdateServer();
    Pause();
    UpdateServer();
    for (int32 id : {1, 2})
    {
      ASSERT_NE(ClientChannel(), nullptr);
      if (inReliable)
        ClientChannel()->mNextReliableSendSeq = first;
      else
        ClientChannel()->mNextUnreliableSendSeq = first;
      Send(id, inReliable);
      FlushClient();
      Pause();
      UpdateServer();
    }
    EXPECT_EQ(mServer->mReceivedDebugIDs, std::vector<int32>{0});
  }

  // A first message to open the connection, then both ends put back to the first sequence
  // number and the IDs sent out of order, each as its own sequence number.
  void RunOrdering(bool inReliable, const std::vector<int32>& inSent, const std::vector<int32>& inExpected)
  {
    Send(-1, inReliable);
    FlushClient();
    Pause();
    UpdateServer();
    ASSERT_NE(ClientChannel(), nullptr);
    ASSERT_NE(ServerChannel(), nullptr);
    if (inReliable)
    {
      ClientChannel()->mNextReliableSendSeq = kNetFirstReliableSeq;
      ServerChannel()->mNextReliableRecvSeq = kNetFirstReliableSeq;
    }
    else
    {
      ClientChannel()->mNextUnreliableSendSeq = 0;
      ServerChannel()->mNextUnreliableRecvSeq = 0;
    }
    SendInForcedOrder(inSent, inReliable);
    EXPECT_EQ(mServer->mReceivedDebugIDs, inExpected);
  }

  ZTTransportPeer* mServer = nullptr;
  ZTTransportPeer* mClient = nullptr;
  NetAddress mServerAddress;
  float mSavedFrameTime = 0;
};

// A sequenced unreliable message whose number is not newer than the last delivered is dropped.
TEST_F(TransportScenarioTest, UnreliableDuplicates)
{
  RunDuplicates(false);
}

// A reliable message repeating a delivered sequence number is dropped.
TEST_F(TransportScenarioTest, ReliableDuplicates)
{
  RunDuplicates(true);
}

// Late unreliable messages (3, 2, 4 and 8) are dropped, newer ones pass.
TEST_F(TransportScenarioTest, UnreliableOrdering)
{
  RunOrdering(false, {0, 1, 5, 6, 3, 2, 4, 9, 8, 10}, {-1, 0, 1, 5, 6, 9, 10});
}

// Reliable messages that arrive ahead of their turn wait and are delivered in sequence order
// once the gap closes; the gap's nack request ends with it.
TEST_F(TransportScenarioTest, ReliableOrdering)
{
  RunOrdering(true, {0, 1, 5, 6, 3, 2, 4, 9, 8, 10, 7}, {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  ASSERT_NE(ServerChannel(), nullptr);
  EXPECT_EQ(ServerChannel()->mNackPending, 0);
  EXPECT_EQ(ServerChannel()->mNextReliableRecvSeq, kNetFirstReliableSeq + 11);
}

// A reliable message stays in the sender's sent queue until the receiver's batched
// acknowledgement (more than a second after the last) comes back.
TEST_F(TransportScenarioTest, Acknowledgement)
{
  Send(-1, true);
  FlushClient();
  Pause();
  UpdateServer();
  FlushServer();
  UpdateClient();
  FlushClient();
  EXPECT_EQ(QueuedSentPackets(), 1);

  Pause();
  gFrameDeltaTime = 1.1f;
  UpdateServer();
  FlushServer();
  Pause();
  UpdateClient();
  FlushClient();
  EXPECT_EQ(QueuedSentPackets(), 0);
  EXPECT_EQ(mServer->mReceivedDebugIDs, std::vector<int32>{-1});
}

// A lost reliable message is asked for again by a nack once a later one shows the gap, and
// resent; the acknowledgement then empties the sender's queue.
TEST_F(TransportScenarioTest, Nack)
{
  mClient->mManager.mSimulatedLossRate = 1.0f;
  mClient->mManager.mSimulateLoss = 1;
  Send(-1, true);
  FlushClient();  // dropped by the simulation: a rate of 1 drops every datagram
  mClient->mManager.mSimulateLoss = 0;
  Send(-1, true);
  FlushClient();

  Pause();
  gFrameDeltaTime = 0.1f;
  UpdateServer();
  FlushServer();
  ASSERT_NE(ServerChannel(), nullptr);
  EXPECT_NE(ServerChannel()->mNackPending, 0);
  EXPECT_TRUE(mServer->mReceivedDebugIDs.empty());  // the second waits for the first

  gFrameDeltaTime = 0.11f;
  UpdateServer();
  FlushServer();
  Pause();
  gFrameDeltaTime = 0.1f;
  UpdateClient();
  FlushClient();

  Pause();
  gFrameDeltaTime = 1.1f;
  UpdateServer();
  FlushServer();
  Pause();
  UpdateClient();
  EXPECT_EQ(QueuedSentPackets(), 0);
  EXPECT_EQ(mServer->mReceivedDebugIDs, (std::vector<int32>{-1, -1}));
  EXPECT_EQ(ServerChannel()->mNackPending, 0);
}
}  // namespace
