// The "net" suite: six scenarios that drive the UDP transport end to end over loopback. A client
// and a server each own a net manager bound to a real socket; the client sends to the server's
// "127.0.0.1" and the scenarios call both managers' updates themselves, pausing 1 ms so the
// system can deliver. They force sequence numbers on channel 0, age the timers through the frame
// step and switch on the manager's simulated loss, then check the debug IDs the server's
// listener was handed (each message is one 32-bit debug ID), the nack flag and the client's
// count of unacknowledged packets.
//
// The server's port is [Net] PCGamePort; the client takes the next free port above it. A port
// of 0 (the key missing) binds the server to a port the system picks while every send goes to
// port 0, so each scenario's counting checks fail.
#include <chrono>
#include <thread>

#include "engine/net/NetFunctions.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/PacketStream.h"
#include "foundation/core/Array.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"
#include "testsuite/TestSuite.h"

static const ZChar* const kTestSourceFile = u".\\TestNet";

uint16 gTestPort = 2000;
NetAddress gTestServerAddress;

namespace
{
// Longest frame step a scenario uses is 1.1 s; a connection that has heard nothing for longer
// than this is cut by the upkeep, which must never happen within a scenario.
const float kScenarioTimeoutFloor = 10.0f;

// Opens a connection for every first datagram: a scenario's first message is no HELLO.
class TestNetManager : public ZUNetManager
{
public:
  TestNetManager()
  {
    // A Config without the time-out keys leaves them 0, which would cut the test connections
    // on the first upkeep.
    if (mReleaseTimeoutDelay < kScenarioTimeoutFloor)
      mReleaseTimeoutDelay = kScenarioTimeoutFloor;
    if (mVoipTimeoutDelay < kScenarioTimeoutFloor)
      mVoipTimeoutDelay = kScenarioTimeoutFloor;
  }
  bool IsAcceptableFirstPacket(ZUPacketBuffer*) override { return true; }
};

class TestServer final : public ZIConnectionMonitor, public ZIChannelListener
{
public:
  TestServer() = default;
  // The manager goes first (its sockets close), then the record.
  ~TestServer() { mNetManager.SetConnectionMonitor(nullptr); }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  void Init()
  {
    uint16 port = gTestPort;
    if (mNetManager.Bind(port, false))
      mNetManager.SetConnectionMonitor(this);
    else
      gTextWriter->WriteLine(u"Error initializing NetManager.");
  }

  void OnConnectionCreated(ZUNetConnection* inConnection) override { inConnection->SetDefaultListener(this); }
  void OnConnectionUnresponsive(ZUNetConnection*) override {}
  void OnConnectionSeverRequested(ZUNetConnection*) override {}
  void OnRefusingHellos(const ZChar*) override {}

  bool ReceivePacket(ZUBasePacketInputStream& inStream) override
  {
    uint32 debugID = 0;
    inStream.Serialize32Bits(debugID);
    mReceivedDebugIDs.Append(int32(debugID));
    return true;
  }
  bool IsAcceptingPackets() override { return true; }

  ZUArray<int32> mReceivedDebugIDs;
  TestNetManager mNetManager;
};

class TestClient final : public ZIConnectionMonitor, public ZIChannelListener
{
public:
  TestClient() = default;
  ~TestClient() { mNetManager.SetConnectionMonitor(nullptr); }
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  // The port above the server's, or the next free one after it; a failure goes unreported.
  void Init()
  {
    uint16 port = uint16(gTestPort + 1);
    if (mNetManager.Bind(port, true))
      mNetManager.SetConnectionMonitor(this);
  }

  void OnConnectionCreated(ZUNetConnection* inConnection) override { inConnection->SetDefaultListener(this); }
  void OnConnectionUnresponsive(ZUNetConnection*) override {}
  void OnConnectionSeverRequested(ZUNetConnection*) override {}
  void OnRefusingHellos(const ZChar*) override {}

  // The server sends the client no channel data.
  bool ReceivePacket(ZUBasePacketInputStream&) override { return true; }
  bool IsAcceptingPackets() override { return true; }

  TestNetManager mNetManager;
};

// Channel 0 of a manager's first connection, or null while it has none (nothing arrived).
NetChannel* FirstChannel(ZUNetManager& inManager)
{
  if (inManager.mConnections.IsEmpty())
    return nullptr;
  return inManager.mConnections[0]->GetChannel(0);
}

void Pause()
{
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// One scenario's pair: constructed client first, then server; both bound; destroyed server
// first.
struct Scenario
{
  Scenario()
  {
    tc = new TestClient;
    ts = new TestServer;
    tc->Init();
    ts->Init();
  }
  ~Scenario()
  {
    delete ts;
    delete tc;
  }
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  void Send(int32 inDebugID, bool inReliable)
  {
    tc->mNetManager.SendTo(gTestServerAddress, &inDebugID, 4, inReliable);
  }
  // Flushing a side that has no connection yet has nothing to send.
  static void Flush(ZUNetManager& inManager)
  {
    if (!inManager.mConnections.IsEmpty())
      inManager.mConnections[0]->Flush();
  }
  void FlushClient() { Flush(tc->mNetManager); }
  void FlushServer() { Flush(ts->mNetManager); }
  void UpdateServer() { ts->mNetManager.Update(); }
  void UpdateClient() { tc->mNetManager.Update(); }
  NetChannel* ClientChannel() { return FirstChannel(tc->mNetManager); }
  NetChannel* ServerChannel() { return FirstChannel(ts->mNetManager); }
  int32 QueuedSentPackets()
  {
    NetChannel* channel = ClientChannel();
    return channel && channel->mSentQueue ? channel->mSentQueue->mEntries.GetLength() : 0;
  }

  // Forces the client's next sequence number of the kind (reliable ones within the reliable
  // range); nothing while the client has no connection.
  void SetClientNextSeq(bool inReliable, uint32 inSeq)
  {
    if (NetChannel* channel = ClientChannel())
    {
      if (inReliable)
        channel->mNextReliableSendSeq = inSeq;
      else
        channel->mNextUnreliableSendSeq = inSeq;
    }
  }

  TestClient* tc;
  TestServer* ts;
};

// A and C: a first message, then two more forced onto its sequence number; only the first is
// delivered.
void RunDuplicates(bool inReliable)
{
  const uint32 first = inReliable ? kNetFirstReliableSeq : 0;
  Scenario s;
  TestServer& ts = *s.ts;
  s.Send(0, inReliable);
  s.FlushClient();
  Pause();
  s.UpdateServer();
  Pause();
  s.UpdateServer();
  for (int32 id = 1; id <= 2; ++id)
  {
    s.SetClientNextSeq(inReliable, first);
    s.Send(id, inReliable);
    s.FlushClient();
    Pause();
    s.UpdateServer();
  }
  ZTEST_CHECK_DETAILS(ts.mReceivedDebugIDs.GetLength() == 1,
                      u"wrong number of packets in Received Array, expected 1, got %d",
                      ts.mReceivedDebugIDs.GetLength());
  if (ts.mReceivedDebugIDs.GetLength() == 1)
    ZTEST_CHECK_DETAILS(ts.mReceivedDebugIDs[ 0 ] == 0, u"wrong debugID in Received Array");
}

// B and D: a first message opens the connection, then both ends go back to the first sequence
// number and the IDs travel out of order, each as its own sequence number.
void RunOrdering(bool inReliable, const int32* inSent, int32 inSentCount, const int32* packetRecvIDs,
                 int32 inExpectedCount)
{
  const uint32 first = inReliable ? kNetFirstReliableSeq : 0;
  Scenario s;
  TestServer& ts = *s.ts;
  s.Send(-1, inReliable);
  s.FlushClient();
  Pause();
  s.UpdateServer();
  s.SetClientNextSeq(inReliable, first);
  if (NetChannel* channel = s.ServerChannel())
  {
    if (inReliable)
      channel->mNextReliableRecvSeq = first;
    else
      channel->mNextUnreliableRecvSeq = first;
  }
  for (int32 at = 0; at < inSentCount; ++at)
  {
    s.SetClientNextSeq(inReliable, first | uint32(inSent[at]));
    s.Send(inSent[at], inReliable);
    s.FlushClient();
    Pause();
    s.UpdateServer();
  }
  // The text names the count the scenario expects, as each scenario's own check would.
  if (inExpectedCount == 7)
    ZTEST_CHECK_DETAILS(ts.mReceivedDebugIDs.GetLength() == 7,
                        u"wrong number of packets in Received Array, expected 7, got %d",
                        ts.mReceivedDebugIDs.GetLength());
  else
    ZTEST_CHECK_DETAILS(ts.mReceivedDebugIDs.GetLength() == 12,
                        u"wrong number of packets in Received Array, expected 12, got %d",
                        ts.mReceivedDebugIDs.GetLength());
  for (int32 i = 0; i < ts.mReceivedDebugIDs.GetLength() && i < inExpectedCount; ++i)
    ZTEST_CHECK_DETAILS(ts.mReceivedDebugIDs[ i ] == packetRecvIDs[ i ],
                        u"wrong debugID in Received Array, index=%d", i);
}

void TestUnreliableDuplicates()
{
  RunDuplicates(false);
}

void TestUnreliableOrdering()
{
  const int32 sent[] = {0, 1, 5, 6, 3, 2, 4, 9, 8, 10};
  const int32 expected[] = {-1, 0, 1, 5, 6, 9, 10};
  RunOrdering(false, sent, 10, expected, 7);
}

void TestReliableDuplicates()
{
  RunDuplicates(true);
}

void TestReliableOrdering()
{
  const int32 sent[] = {0, 1, 5, 6, 3, 2, 4, 9, 8, 10, 7};
  const int32 expected[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  RunOrdering(true, sent, 11, expected, 12);
}

void TestAcknowledgement()
{
  Scenario s;
  s.Send(-1, true);
  s.FlushClient();
  Pause();
  s.UpdateServer();
  s.FlushServer();
  s.UpdateClient();
  s.FlushClient();
  int32 queuedSentPackets = s.QueuedSentPackets();
  ZTEST_CHECK_DETAILS(queuedSentPackets == 1, u"queuedSentPackets = %d", queuedSentPackets);

  Pause();
  gFrameDeltaTime = 1.1f;
  s.UpdateServer();
  s.FlushServer();
  Pause();
  s.UpdateClient();
  s.FlushClient();
  queuedSentPackets = s.QueuedSentPackets();
  ZTEST_CHECK_DETAILS(queuedSentPackets == 0, u"queuedSentPackets = %d", queuedSentPackets);
}

void TestNack()
{
  Scenario s;
  TestServer& ts = *s.ts;
  s.tc->mNetManager.mSimulatedLossRate = 1.0f;
  s.tc->mNetManager.mSimulateLoss = 1;
  s.Send(-1, true);
  s.FlushClient();  // dropped: a rate of 1 drops every datagram; the packet stays queued
  s.tc->mNetManager.mSimulateLoss = 0;
  s.Send(-1, true);
  s.FlushClient();

  Pause();
  gFrameDeltaTime = 0.1f;
  s.UpdateServer();
  s.FlushServer();
  // Spelled as the check reads; the server's channel may not exist when nothing arrived.
  (++gTestCheckCount,
   (!ts.mNetManager.mConnections.IsEmpty() && ts.mNetManager.mConnections[0]->GetChannel(0) &&
    ts.mNetManager.mConnections[0]->GetChannel(0)->mNackPending)
       ? (void)0
       : ZFReportTestFailure(kTestSourceFile, __LINE__, u"ts.mNetManager.mConnections[0]->mChannels[0]->mShouldNack"));

  gFrameDeltaTime = 0.11f;
  s.UpdateServer();
  s.FlushServer();
  Pause();
  gFrameDeltaTime = 0.1f;
  s.UpdateClient();
  s.FlushClient();

  Pause();
  gFrameDeltaTime = 1.1f;
  s.UpdateServer();
  s.FlushServer();
  Pause();
  s.UpdateClient();
  const int32 queuedSentPackets = s.QueuedSentPackets();
  ZTEST_CHECK_DETAILS(queuedSentPackets == 0, u"queuedSentPackets = %d", queuedSentPackets);
}
}  // namespace

void TestNetTransport()
{
  gTestPort = uint16(gIniCache.GetInt(u"Config", u"Net", u"PCGamePort", 0));
  gTestServerAddress = ZFNetAddressFromString(u"127.0.0.1", gTestPort);
  TestUnreliableDuplicates();
  TestUnreliableOrdering();
  TestReliableDuplicates();
  TestReliableOrdering();
  TestAcknowledgement();
  TestNack();
}
