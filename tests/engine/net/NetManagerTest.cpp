// The net manager over real datagrams: the HELLO filter, the receive loop's limits, removal while
// the loop and the upkeep walk the connections, HELLO refusal, discovery, and two managers in
// one process. Most cases run on the in-memory link (deterministic, no host ports); discovery
// and the two managers also run over loopback UDP with ports the system gives.
#include "engine/net/NetManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "compat/CompatOnline.h"
#include "engine/core/MainLoop.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/PacketStream.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/PacketBuffer.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tests/engine/net/NetTestSupport.h"

namespace
{
typedef std::vector<uint8> Bytes;

// A game datagram holding one message: length prefix, channel ID, header word, data length,
// then the kind byte and inExtra more bytes.
Bytes Message(uint16 inChannel, uint32 inHeader, uint8 inKind, int inExtra = 0)
{
  Bytes bytes(2);
  auto put = [&bytes](const void* inData, size_t inSize)
  {
    const uint8* p = static_cast<const uint8*>(inData);
    bytes.insert(bytes.end(), p, p + inSize);
  };
  const uint16 dataLength = uint16(1 + inExtra);
  put(&inChannel, 2);
  put(&inHeader, 4);
  put(&dataLength, 2);
  bytes.push_back(inKind);
  bytes.insert(bytes.end(), size_t(inExtra), uint8(0xAB));
  const uint16 length = uint16(bytes.size() - 2);
  std::memcpy(bytes.data(), &length, 2);
  return bytes;
}

Bytes Discovery(uint32 inMark, uint8 inState, const uint8* inID, const Bytes& inData = Bytes())
{
  // Sized once and copied: GCC 12's optimiser takes an insert of an empty range for an overflow.
  Bytes bytes(13 + inData.size());
  std::memcpy(bytes.data(), &inMark, 4);
  bytes[4] = inState;
  std::memcpy(bytes.data() + 5, inID, 8);
  if (!inData.empty())
    std::memcpy(bytes.data() + 13, inData.data(), inData.size());
  return bytes;
}

Bytes Cut(Bytes inBytes, size_t inLength)
{
  inBytes.resize(inLength);
  return inBytes;
}

uint32 Reversed(uint32 inValue)
{
  return (inValue >> 24) | ((inValue >> 8) & 0xFF00) | ((inValue << 8) & 0xFF0000) | (inValue << 24);
}

// The peer's sends must all go out.
struct ManagerPeer : ZTPeerSocket
{
  void SendTo(uint16 inPort, const Bytes& inBytes) const
  {
    EXPECT_EQ(ZTPeerSocket::SendTo(inPort, inBytes), int32(inBytes.size()));
  }
};

// What the connections of a watched manager did, and what a test wants done meanwhile: every
// message reaching channel 0's listener, every upkeep (seen as the time-out a watched manager's
// negative limits make every upkeep reach).
struct ConnectionWatch
{
  std::vector<ZUNetConnection*> mReceived;
  std::vector<ZUNetConnection*> mUpdated;
  std::function<void(ZUNetConnection*)> mOnReceive;
  std::function<void(ZUNetConnection*)> mOnUpdate;
};

// Channel 0's listener of a watched connection: takes every message whole.
class WatchListener : public ZIChannelListener
{
public:
  bool ReceivePacket(ZUBasePacketInputStream& inStream) override
  {
    std::vector<uint8> data(inStream.GetBytesLeft());
    if (!data.empty())
      inStream.SerializeBytes(data.data(), uint32(data.size()));
    if (mWatch)
    {
      mWatch->mReceived.push_back(inStream.GetConnection());
      if (mWatch->mOnReceive)
        mWatch->mOnReceive(inStream.GetConnection());
    }
    return true;
  }
  bool IsAcceptingPackets() override { return true; }
  ConnectionWatch* mWatch = nullptr;
};

class RecordingManagerMonitor : public ZIConnectionMonitor
{
public:
  void OnConnectionCreated(ZUNetConnection* inConnection) override
  {
    mEvents.push_back("created");
    if (mListener.mWatch)
      inConnection->SetDefaultListener(&mListener);
  }
  void OnConnectionUnresponsive(ZUNetConnection* inConnection) override
  {
    if (mListener.mWatch == nullptr)
    {
      mEvents.push_back("unresponsive");
      return;
    }
    mListener.mWatch->mUpdated.push_back(inConnection);
    if (mListener.mWatch->mOnUpdate)
      mListener.mWatch->mOnUpdate(inConnection);
  }
  void OnConnectionSeverRequested(ZUNetConnection*) override { mEvents.push_back("sever"); }
  void OnRefusingHellos(const ZChar* inReason) override
  {
    std::string reason = "refusing ";
    for (const ZChar* p = inReason; *p; ++p)
      reason.push_back(char(*p));
    mEvents.push_back(reason);
  }
  std::vector<std::string> mEvents;
  // Watching: set as channel 0's listener of every connection made.
  WatchListener mListener;
};

class RecordingListener : public ZIChannelListener
{
public:
  bool ReceivePacket(ZUBasePacketInputStream&) override { return false; }
  bool IsAcceptingPackets() override { return true; }
  void ReceiveBroadcastPacket(ZUBasePacketInputStream& inStream) override
  {
    ++mCalls;
    mConnection = inStream.GetConnection();
    mSameByteOrder = inStream.mIsSameByteOrder;
    mFirstWord = 0;
    if (inStream.GetBytesLeft() >= 4)
    {
      inStream.Serialize32Bits(mFirstWord);
      inStream.SetHeadPos(0);
    }
    mData.assign(inStream.GetBytesLeft(), 0);
    if (!mData.empty())
      inStream.SerializeBytes(mData.data(), uint32(mData.size()));
    // Reading on past the datagram gives nothing and marks the stream.
    uint8 beyond = 0x55;
    inStream.SerializeByte(beyond);
    mReadBeyond = beyond;
    mCorruptAfter = inStream.IsCorrupt();
  }
  int mCalls = 0;
  ZUNetConnection* mConnection = reinterpret_cast<ZUNetConnection*>(1);
  int32 mSameByteOrder = -1;
  uint32 mFirstWord = 0;
  Bytes mData;
  uint8 mReadBeyond = 0x55;
  bool mCorruptAfter = false;
};

void SetNetKeys(uint16 inHostPort, uint16 inClientPort)
{
  gIniCache.SetFloat(u"Config", u"Net", u"ReleaseTimeoutDelay", 10.0f);
  gIniCache.SetFloat(u"Config", u"Net", u"VoipTimeoutDelay", 10.0f);
  gIniCache.SetInt(u"Config", u"Net", u"BroadcastHostPort", inHostPort);
  gIniCache.SetInt(u"Config", u"Net", u"BroadcastClientPort", inClientPort);
  gIniCache.SetFloat(u"Config", u"Net", u"TimeBetweenBroadcasts", 1.0f);
  gIniCache.SetInt(u"Config", u"Net", u"PCGamePort", 0);
  gIniCache.SetInt(u"Config", u"Net", u"UseHostMigration", 0);
}

// A manager on a backend with its [Net] keys set, bound on a port of the system's choice,
// with its connections watched.
template <class Base>
class ManagerFixture : public ZTNetTestOn<Base>
{
protected:
  void StartManager(ECSBackend inBackend)
  {
    this->StartSockets(inBackend);
    CSSetMemoryLink(0, 8192);
    SetNetKeys(ZTFreePort(), ZTFreePort());
    mMonitor.mListener.mWatch = &mHooks;
    mManager = new ZUNetManager;
    mManager->SetConnectionMonitor(&mMonitor);
    // Every upkeep reaches the time-out, which the monitor records.
    mManager->mReleaseTimeoutDelay = -1.0f;
    mManager->mVoipTimeoutDelay = -1.0f;
    ASSERT_TRUE(mManager->Bind(mPort, false));
  }
  void TearDown() override
  {
    delete mManager;
    mManager = nullptr;
    ZTNetTestOn<Base>::TearDown();
  }
  // Updates until inDone holds (loopback UDP delivers a moment later), at most a second.
  void UpdateUntil(ZUNetManager* inManager, const std::function<bool()>& inDone)
  {
    for (int i = 0; i < 1000 && !inDone(); ++i)
    {
      inManager->Update();
      if (!inDone() && CSGetBackend() == ECSB_UDP)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Two peers open a connection each, in this order.
  void ConnectBoth(const ManagerPeer& inA, const ManagerPeer& inB)
  {
    inA.SendTo(mPort, Message(0, 0, PKT_TYPE_HELLO));
    inB.SendTo(mPort, Message(0, 0, PKT_TYPE_HELLO));
    mManager->Update();
    ASSERT_EQ(mManager->mConnections.GetLength(), 2);
  }

  ZUNetManager* mManager = nullptr;
  uint16 mPort = 0;
  RecordingManagerMonitor mMonitor;
  ConnectionWatch mHooks;
};

class NetManagerTest : public ManagerFixture<::testing::Test>,
                       public ::testing::WithParamInterface<ECSBackend>
{
};

// The manager as the program has it: with the engine object (its network role, the removal
// report).
class NetManagerEngineTest : public ManagerFixture<ZTEngineTypesTest>
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartEngineObject());
    StartManager(ECSB_Memory);
  }
  void TearDown() override
  {
    delete mManager;
    mManager = nullptr;
    if (gZarnith)
    {
      gZarnith->SetNetPlayType(ENPT_SinglePlayer);
      gZarnith->SetIsRoot(false);
      gZarnith = nullptr;
    }
    ManagerFixture<ZTEngineTypesTest>::TearDown();
  }
};

TEST_P(NetManagerTest, HelloFilterOverRealDatagrams)
{
  StartManager(GetParam());
  struct Case
  {
    const char* mName;
    Bytes mDatagram;
    bool mOpens;
  };
  Bytes tenBytes = Message(0, 0, PKT_TYPE_HELLO);
  tenBytes.resize(10);
  const Case cases[] = {
      {"HELLO, sequence 0", Message(0, 0, PKT_TYPE_HELLO), true},
      {"HELLO, sequence 20", Message(0, 20, PKT_TYPE_HELLO), true},
      {"HELLO, sequence 21", Message(0, 21, PKT_TYPE_HELLO), false},
      {"reliable HELLO, sequence 20", Message(0, 0x80000014, PKT_TYPE_HELLO), true},
      {"reliable HELLO, sequence 21", Message(0, 0x80000015, PKT_TYPE_HELLO), false},
      {"parity bit is judged cleared, 20", Message(0, 0x10000014, PKT_TYPE_HELLO), true},
      {"parity bit is judged cleared, 21", Message(0, 0x10000015, PKT_TYPE_HELLO), false},
      {"parity bit on a reliable one", Message(0, 0x90000003, PKT_TYPE_HELLO), true},
      {"voice HELLO (kind 7)", Message(0, 3, PKT_TYPE_VOIP_HELLO), true},
      {"kind 1 from a stranger", Message(0, 3, 1), false},
      {"another channel", Message(1, 0, PKT_TYPE_HELLO), false},
      {"acknowledgement bit", Message(0, 0xC0000001, PKT_TYPE_HELLO), false},
      {"negative acknowledgement bit", Message(0, 0xA0000001, PKT_TYPE_HELLO), false},
      {"10 bytes", tenBytes, false},
      {"11 bytes, HELLO with data", Message(0, 1, PKT_TYPE_HELLO, 40), true},
  };
  for (const Case& c : cases)
  {
    ManagerPeer peer;
    const uint32 before = mManager->mBytesReceivedPerSecond[mManager->mCurrentSecondSlot];
    peer.SendTo(mPort, c.mDatagram);
    UpdateUntil(mManager,
                [&] { return mManager->mBytesReceivedPerSecond[mManager->mCurrentSecondSlot] != before; });
    ZUNetConnection* connection = mManager->FindConnection(peer.Address());
    EXPECT_EQ(connection != nullptr, c.mOpens) << c.mName;
    if (connection)
    {
      EXPECT_EQ(connection->mManager, mManager) << c.mName;
      // The opening datagram is its first: its message reached channel 0, delivered, or held
      // back when it is a reliable one ahead of the expected sequence.
      NetChannel* channel0 = connection->GetChannel(0);
      ASSERT_NE(channel0, nullptr);
      const bool delivered = !mHooks.mReceived.empty() && mHooks.mReceived.back() == connection;
      EXPECT_TRUE(delivered || channel0->mNackPending) << c.mName;
      mManager->RemoveConnection(connection);
    }
  }
  // Strangers that fail the filter are dropped quietly: nothing counted as malformed.
  EXPECT_EQ(mManager->mBadPacketCount, 0u);
  EXPECT_EQ(mMonitor.mEvents, std::vector<std::string>(7, "created"));
}

INSTANTIATE_TEST_SUITE_P(Backends, NetManagerTest, ::testing::Values(ECSB_Memory, ECSB_UDP),
                         [](const ::testing::TestParamInfo<ECSBackend>& inInfo)
                         { return inInfo.param == ECSB_Memory ? "MemoryLink" : "LoopbackUDP"; });

class NetManagerLinkTest : public ManagerFixture<::testing::Test>
{
protected:
  void SetUp() override { StartManager(ECSB_Memory); }
};

TEST_F(NetManagerLinkTest, ReceiveLoopTakesTwentyAFrameAndCountsWhatItTakes)
{
  ManagerPeer peer;
  // Rising sequence numbers: every message is delivered.
  const Bytes hello = Message(0, 0, PKT_TYPE_HELLO);
  for (int i = 0; i < 25; ++i)
    peer.SendTo(mPort, Message(0, uint32(i), PKT_TYPE_HELLO));
  mManager->Update();
  ASSERT_EQ(mHooks.mReceived.size(), 20u);
  EXPECT_EQ(mManager->mConnections.GetLength(), 1);
  EXPECT_EQ(mManager->mBytesReceivedPerSecond[mManager->mCurrentSecondSlot], 20u * (hello.size() + 28));
  EXPECT_EQ(mHooks.mUpdated.size(), 1u);
  mManager->Update();
  EXPECT_EQ(mHooks.mReceived.size(), 25u);
}

// A stranger's junk ahead of a player's datagrams costs only its reads: up to 4096 of them a
// frame, apart from the frame's 20, so the player's datagrams behind them are read at once.
TEST_F(NetManagerLinkTest, StrangersJunkDoesNotUseTheFramesShare)
{
  struct Case
  {
    int mJunk;
    int mFramesToReachThePlayer;
  };
  for (const Case& c : {Case{3000, 1}, Case{5000, 2}})
  {
    ManagerPeer player, stranger;
    player.SendTo(mPort, Message(0, 0, PKT_TYPE_HELLO));
    mManager->Update();
    ASSERT_EQ(mManager->mConnections.GetLength(), 1) << c.mJunk;
    mHooks.mReceived.clear();
    for (int i = 0; i < c.mJunk; ++i)
      stranger.SendTo(mPort, Bytes(64, 0xEE));
    for (uint32 i = 1; i <= 5; ++i)
      player.SendTo(mPort, Message(0, i, PKT_TYPE_HELLO));
    for (int frame = 1; frame < c.mFramesToReachThePlayer; ++frame)
    {
      mManager->Update();
      EXPECT_TRUE(mHooks.mReceived.empty()) << c.mJunk;
    }
    mManager->Update();
    EXPECT_EQ(mHooks.mReceived.size(), 5u) << c.mJunk;
    EXPECT_EQ(mManager->mConnections.GetLength(), 1) << c.mJunk;
    EXPECT_EQ(mManager->mBadPacketCount, 0u) << c.mJunk;
    mManager->RemoveAllConnections(0);
    mHooks.mReceived.clear();
  }
}

TEST_F(NetManagerLinkTest, DiscardingDrainsWithoutCountingButStopsAt4096)
{
  ManagerPeer peer;
  const Bytes hello = Message(0, 0, PKT_TYPE_HELLO);
  struct Case
  {
    int mQueued;
    int mLeftAfterOneFrame;
  };
  for (const Case& c : {Case{50, 0}, Case{5000, 5000 - 4096}})
  {
    // The first one left after the discarding frame is a HELLO that opens the connection.
    for (int i = 0; i < c.mQueued; ++i)
      peer.SendTo(mPort, Message(0, uint32(i % 4096), PKT_TYPE_HELLO));
    mManager->mDiscardIncoming = 1;
    mManager->Update();
    EXPECT_EQ(mHooks.mReceived.size(), 0u) << c.mQueued;
    EXPECT_EQ(mManager->mConnections.GetLength(), 0) << c.mQueued;
    EXPECT_EQ(mManager->mBytesReceivedPerSecond[mManager->mCurrentSecondSlot], 0u) << c.mQueued;
    // What is left is still waiting for the next frame.
    mManager->mDiscardIncoming = 0;
    mManager->Update();
    EXPECT_EQ(mHooks.mReceived.size(), size_t(std::min(c.mLeftAfterOneFrame, 20))) << c.mQueued;
    mManager->mDiscardIncoming = 1;
    for (int frames = 0; frames < 3; ++frames)
      mManager->Update();
    mManager->mDiscardIncoming = 0;
    mManager->RemoveAllConnections(0);
    mHooks.mReceived.clear();
  }
}

TEST_F(NetManagerLinkTest, RemoveAllFromAHandlerWaitsForTheUpkeepAndStopsTheLoop)
{
  ManagerPeer a, b, c;
  for (const ManagerPeer* peer : {&a, &b, &c})
    peer->SendTo(mPort, Message(0, 0, PKT_TYPE_HELLO));
  mManager->Update();
  ASSERT_EQ(mManager->mConnections.GetLength(), 3);
  ZUNetConnection* first = mManager->mConnections[0];
  mManager->GetNextChannelID();
  mManager->GetNextChannelID();
  mManager->mDanglingReferences.Append(ZCDanglingReference{nullptr, nullptr, 5, nullptr});
  mHooks = ConnectionWatch();
  mMonitor.mEvents.clear();

  struct Case
  {
    int32 mKeepFirst;
    int32 mLeft;
  };
  uint32 sequence = 1;
  for (const Case& kase : {Case{1, 1}, Case{0, 0}})
  {
    mHooks.mOnReceive = [this, kase](ZUNetConnection*) { mManager->RemoveAllConnections(kase.mKeepFirst); };
    mHooks.mOnUpdate = [this](ZUNetConnection*)
    {
      // Still deferred during the upkeep: every connection is there.
      EXPECT_EQ(mManager->mRemoveAllPending, 1);
    };
    for (const ManagerPeer* peer : {&a, &b, &c})
      peer->SendTo(mPort, Message(0, sequence, PKT_TYPE_HELLO));
    ++sequence;
    const size_t connectionsBefore = size_t(mManager->mConnections.GetLength());
    mLines->mLines.clear();
    mManager->Update();
    EXPECT_EQ(mHooks.mReceived.size(), 1u) << kase.mKeepFirst;  // the loop stopped at once
    EXPECT_EQ(mHooks.mUpdated.size(), connectionsBefore) << kase.mKeepFirst;
    EXPECT_EQ(mManager->mConnections.GetLength(), kase.mLeft) << kase.mKeepFirst;
    if (kase.mLeft == 1)
    {
      EXPECT_EQ(mManager->mConnections[0], first);
    }
    EXPECT_EQ(mManager->mRemoveAllPending, 0);
    EXPECT_EQ(mManager->GetNextChannelID(), 1);
    EXPECT_EQ(mManager->mDanglingReferences.GetLength(), 0);
    EXPECT_TRUE(mLines->Holds(" RemoveAllConnections( " + std::to_string(kase.mKeepFirst) + " ) called "));
    EXPECT_TRUE(mLines->Holds("Reset mNextAvailableChannelID"));
    EXPECT_EQ(mLines->Holds("EMPTY CHANNELS 0 1"), kase.mKeepFirst == 1);
    // The datagrams the loop left are read next frame.
    mHooks = ConnectionWatch();
    mManager->Update();
    mHooks = ConnectionWatch();
  }
  // No monitor call for connections dropped all at once (only the re-opened ones were created).
  for (const std::string& event : mMonitor.mEvents)
    EXPECT_EQ(event, "created");
}

// A removal while Update walks the connections (a handler, or a time-out reaching the monitor
// during the upkeep) takes the connection out of service at once; it is deleted after the loop.
TEST_F(NetManagerLinkTest, RemovalDuringTheLoopAndTheUpkeepTakesEffectAtOnce)
{
  ManagerPeer a, b, c;
  for (const ManagerPeer* peer : {&a, &b, &c})
    peer->SendTo(mPort, Message(0, 0, PKT_TYPE_HELLO));
  mManager->Update();
  ASSERT_EQ(mManager->mConnections.GetLength(), 3);
  ZUNetConnection* connA = mManager->mConnections[0];
  ZUNetConnection* connB = mManager->mConnections[1];
  ZUNetConnection* connC = mManager->mConnections[2];
  mHooks = ConnectionWatch();

  // A's handler removes B; B's queued datagram (no HELLO) then comes from a stranger.
  mHooks.mOnReceive = [&](ZUNetConnection* inConnection)
  {
    if (inConnection == connA)
      mManager->RemoveConnection(connB);
  };
  // C's upkeep removes itself and A (which has had its turn).
  mHooks.mOnUpdate = [&](ZUNetConnection* inConnection)
  {
    if (inConnection == connC)
    {
      mManager->RemoveConnection(connC);
      mManager->RemoveConnection(connA);
      EXPECT_EQ(mManager->mConnections.GetLength(), 0);
    }
  };
  a.SendTo(mPort, Message(0, 40, 1));
  b.SendTo(mPort, Message(0, 40, 1));
  c.SendTo(mPort, Message(0, 40, 1));
  mManager->Update();
  EXPECT_EQ(mHooks.mReceived, (std::vector<ZUNetConnection*>{connA, connC}));
  EXPECT_EQ(mHooks.mUpdated, (std::vector<ZUNetConnection*>{connA, connC}));
  EXPECT_EQ(mManager->mConnections.GetLength(), 0);
  EXPECT_EQ(mManager->FindConnection(b.Address()), nullptr);
  // Outside Update a removal deletes at once.
  b.SendTo(mPort, Message(0, 0, PKT_TYPE_HELLO));
  mHooks = ConnectionWatch();
  mManager->Update();
  ZUNetConnection* again = mManager->FindConnection(b.Address());
  ASSERT_NE(again, nullptr);
  mManager->RemoveConnection(again);
  EXPECT_EQ(mManager->mConnections.GetLength(), 0);
}

TEST_F(NetManagerLinkTest, RemoveNowAndSeverRequestsAfterTheDatagram)
{
  ManagerPeer a, b;
  ASSERT_NO_FATAL_FAILURE(ConnectBoth(a, b));
  ZUNetConnection* connA = mManager->mConnections[0];
  ZUNetConnection* connB = mManager->mConnections[1];
  mMonitor.mEvents.clear();
  mHooks.mOnReceive = [&](ZUNetConnection* inConnection)
  {
    if (inConnection == connA)
      inConnection->mShouldRemoveNow = 1;
    else
      inConnection->mShouldSeverMe = 1;
  };
  mHooks.mUpdated.clear();
  a.SendTo(mPort, Message(0, 9, 1));
  a.SendTo(mPort, Message(0, 10, 1));  // from a stranger by now, and no HELLO
  b.SendTo(mPort, Message(0, 9, 1));
  mManager->Update();
  EXPECT_EQ(mManager->FindConnection(a.Address()), nullptr);
  EXPECT_EQ(mManager->FindConnection(b.Address()), connB);  // the monitor decides
  EXPECT_EQ(mMonitor.mEvents, std::vector<std::string>{"sever"});
  EXPECT_EQ(mHooks.mUpdated, std::vector<ZUNetConnection*>{connB});
}

TEST_F(NetManagerLinkTest, HelloRefusal)
{
  ManagerPeer a, b;
  ASSERT_NO_FATAL_FAILURE(ConnectBoth(a, b));
  mManager->mAcceptingHellos = 1;
  mMonitor.mEvents.clear();

  gTotalTime = 100.0f;
  EXPECT_FALSE(mManager->StopAcceptingHellos(u"SectorB"));
  EXPECT_TRUE(mLines->Holds("Not accepting HELLO packets at the moment..."));
  EXPECT_EQ(mManager->mAcceptingHellos, 0);
  EXPECT_EQ(mManager->mTimeoutsSuspended, 1);
  EXPECT_EQ(mMonitor.mEvents, std::vector<std::string>{"refusing SectorB"});
  gTotalTime = 102.9f;
  EXPECT_FALSE(mManager->StopAcceptingHellos(u"SectorB"));
  // The peers leaving ends the wait early.
  mManager->RemoveConnection(mManager->mConnections[1]);
  EXPECT_FALSE(mManager->StopAcceptingHellos(u"SectorB"));
  mManager->RemoveConnection(mManager->mConnections[0]);
  EXPECT_TRUE(mManager->StopAcceptingHellos(u"SectorB"));
  EXPECT_EQ(mManager->mHelloRefusalStartTime, 0.0f);

  // Peers that stay are dropped once the wait is over.
  a.SendTo(mPort, Message(0, 0, PKT_TYPE_HELLO));
  mManager->Update();
  ASSERT_EQ(mManager->mConnections.GetLength(), 1);
  gTotalTime = 200.0f;
  EXPECT_FALSE(mManager->StopAcceptingHellos(u"SectorC"));
  gTotalTime = 203.0f;
  EXPECT_FALSE(mManager->StopAcceptingHellos(u"SectorC"));
  gTotalTime = 203.01f;
  EXPECT_TRUE(mManager->StopAcceptingHellos(u"SectorC"));
  EXPECT_EQ(mManager->mConnections.GetLength(), 0);
}

TEST_F(NetManagerLinkTest, ResumingTimeoutsForgivesTheSilenceSoFar)
{
  ManagerPeer a, b;
  ASSERT_NO_FATAL_FAILURE(ConnectBoth(a, b));
  struct Step
  {
    int32 mSuspend;
    float mSilenceAfter;
  };
  // Only switching off from on clears the silence.
  for (const Step& step : {Step{0, 7.0f}, Step{1, 7.0f}, Step{1, 7.0f}, Step{0, 0.0f}, Step{0, 7.0f}})
  {
    for (ZUNetConnection* connection : mManager->mConnections)
      connection->mTimeSinceReceive = 7.0f;
    mManager->SetTimeoutsSuspended(step.mSuspend);
    EXPECT_EQ(mManager->mTimeoutsSuspended, step.mSuspend);
    for (ZUNetConnection* connection : mManager->mConnections)
      EXPECT_EQ(connection->mTimeSinceReceive, step.mSilenceAfter) << step.mSuspend;
  }
}

TEST_F(NetManagerLinkTest, ChannelIDsStartAtOneAndNeverHandOutZero)
{
  struct Case
  {
    uint16 mCounter;
    std::vector<uint16> mHandedOut;
  };
  const Case cases[] = {
      {1, {1, 2, 3}},
      {65534, {65534, 65535, 1, 2}},
      {65535, {65535, 1}},
  };
  EXPECT_EQ(mManager->GetNextChannelID(), 1);
  for (const Case& c : cases)
  {
    mManager->mNextAvailableChannelID = c.mCounter;
    std::vector<uint16> got;
    for (size_t i = 0; i < c.mHandedOut.size(); ++i)
      got.push_back(mManager->GetNextChannelID());
    EXPECT_EQ(got, c.mHandedOut) << c.mCounter;
  }
}

TEST_F(NetManagerLinkTest, ByteRatesAverageFiveWholeSecondsOfGameTime)
{
  gGameTime = 0.5f;
  mManager->Update();
  EXPECT_EQ(mManager->mCurrentSecondSlot, 0);
  const uint32 perSecond[] = {100, 200, 300, 400, 500, 600};
  for (int second = 0; second < 6; ++second)
  {
    mManager->AddSentBytes(int32(perSecond[second]));
    mManager->mBytesReceivedPerSecond[mManager->mCurrentSecondSlot] += 2 * perSecond[second];
    gGameTime = float(second + 1) + 0.25f;
    mManager->Update();
    EXPECT_EQ(mManager->mCurrentSecondSlot, (second + 1) % 5);
    EXPECT_EQ(mManager->mBytesSentPerSecond[mManager->mCurrentSecondSlot], 0u);
  }
  // Slots hold 600, 200, 300, 400, 500 when the sixth second began; that slot was then cleared.
  EXPECT_EQ(mManager->mAverageBytesSent, (600u + 200 + 300 + 400 + 500) / 5);
  EXPECT_EQ(mManager->mAverageBytesReceived, 2 * (600u + 200 + 300 + 400 + 500) / 5);
  // A frame within the same second changes nothing.
  gGameTime += 0.5f;
  mManager->Update();
  EXPECT_EQ(mManager->mCurrentSecondSlot, 1);
  gGameTime = 0.0f;
}

TEST_F(NetManagerLinkTest, BindExactFailsOnATakenPortAndTryNextWritesBackTheNextFreeOne)
{
  ZUNetManager second;
  uint16 port = mPort;
  EXPECT_FALSE(second.Bind(port, false));
  EXPECT_EQ(second.mIsBound, 0);
  EXPECT_TRUE(ZFIsSocketInvalid(second.mSocket));
  port = mPort;
  ASSERT_TRUE(second.Bind(port, true));
  EXPECT_GT(port, mPort);
  EXPECT_EQ(second.mBoundPort, port);
  EXPECT_EQ(second.mIsBound, 1);
  // Binding again closes the socket held so far: its port is free again.
  const uint16 held = port;
  uint16 elsewhere = ZTFreePort();
  ASSERT_TRUE(second.Bind(elsewhere, false));
  uint16 probe = held;
  const SOCKET reuse = ZFCreateBoundSocket(probe, false);
  EXPECT_FALSE(ZFIsSocketInvalid(reuse));
  ZFCloseSocket(reuse);
  // Unbinding frees the port as well.
  mManager->Unbind();
  EXPECT_EQ(mManager->mIsBound, 0);
  EXPECT_TRUE(ZFIsSocketInvalid(mManager->mSocket));
  uint16 again = mPort;
  ASSERT_TRUE(mManager->Bind(again, false));
  EXPECT_EQ(again, mPort);
  second.Unbind();
  second.Unbind();  // already closed: nothing happens
  EXPECT_EQ(second.mIsBound, 0);
}

// Two managers in one process: each connection belongs to the manager that made it, and each
// counts its own traffic.
TEST_P(NetManagerTest, TwoManagersTalkThroughTheirOwnConnections)
{
  StartManager(GetParam());
  ZUNetManager client;
  uint16 clientPort = 0;
  ASSERT_TRUE(client.Bind(clientPort, true));
  ASSERT_EQ(ZUNetManager::sInstance, nullptr);

  const NetAddress hostAddress = ZFNetAddressFromString(u"127.0.0.1", mPort);
  RecordingManagerMonitor clientMonitor;
  clientMonitor.mListener.mWatch = &mHooks;
  client.SetConnectionMonitor(&clientMonitor);
  // A HELLO (kind 0) on channel 0: the client's datagram is the one the test peers send.
  Bytes hello = Message(0, 0, PKT_TYPE_HELLO);
  const uint8 helloKind = PKT_TYPE_HELLO;
  client.SendTo(hostAddress, &helloKind, 1, false);
  ASSERT_EQ(client.mConnections.GetLength(), 1);
  ZUNetConnection* toHost = client.mConnections[0];
  EXPECT_EQ(toHost->mManager, &client);
  toHost->Flush();
  EXPECT_EQ(client.mBytesSentPerSecond[client.mCurrentSecondSlot], hello.size() + 28);
  EXPECT_EQ(mManager->mBytesSentPerSecond[mManager->mCurrentSecondSlot], 0u);

  UpdateUntil(mManager, [&] { return mManager->mConnections.GetLength() > 0; });
  ASSERT_EQ(mManager->mConnections.GetLength(), 1);
  ZUNetConnection* toClient = mManager->mConnections[0];
  EXPECT_EQ(toClient->mManager, mManager);
  EXPECT_EQ(ZFNetworkToHost16(toClient->mAddress.mSockAddr.mPort), clientPort);
  EXPECT_EQ(mManager->mBytesReceivedPerSecond[mManager->mCurrentSecondSlot], hello.size() + 28);

  // And back: the host's answer reaches the client's connection, not a new one.
  mManager->SendPacket("x", 1, false);
  EXPECT_TRUE(mLines->Holds("ZUNetManager::SendPacket(), dataSize=1"));
  toClient->Flush();
  mHooks.mReceived.clear();
  UpdateUntil(&client, [&] { return !mHooks.mReceived.empty(); });
  EXPECT_EQ(mHooks.mReceived, std::vector<ZUNetConnection*>{toHost});
  EXPECT_EQ(client.mConnections.GetLength(), 1);
}

TEST_F(NetManagerEngineTest, PleaseDisconnectMeGoesToEveryPeerFromAHostAndToTheServerFromAClient)
{
  ManagerPeer a, b, c;
  for (const ManagerPeer* peer : {&a, &b, &c})
  {
    peer->SendTo(mPort, Message(0, 0, PKT_TYPE_HELLO));
    mManager->Update();
  }
  ASSERT_EQ(mManager->mConnections.GetLength(), 3);
  // One unreliable channel-0 message of the one byte, flushed at once; the first connection's
  // second one has sequence 1.
  struct Case
  {
    int32 mRole;
    std::vector<bool> mReached;
    uint32 mFirstSequence;
  };
  for (const Case& kase :
       {Case{ENPT_Host, {true, true, true}, 0}, Case{ENPT_Client, {true, false, false}, 1}})
  {
    gZarnith->SetNetPlayType(kase.mRole);
    mManager->SendPleaseDisconnectMe();
    int index = 0;
    for (const ManagerPeer* peer : {&a, &b, &c})
    {
      const Bytes got = peer->Receive();
      const Bytes pleaseDisconnect = Message(0, index == 0 ? kase.mFirstSequence : 0, PKT_TYPE_PLEASE_DC_ME);
      EXPECT_EQ(got, kase.mReached[size_t(index)] ? pleaseDisconnect : Bytes()) << kase.mRole << " " << index;
      ++index;
    }
  }
}

TEST_F(NetManagerEngineTest, RemovalIsReportedFirstAndRemoveAllReportsNothing)
{
  ManagerPeer a, b;
  ASSERT_NO_FATAL_FAILURE(ConnectBoth(a, b));
  ZUNetConnection* second = mManager->mConnections[1];
  char pointer[32];
  std::snprintf(pointer, sizeof(pointer), "%x", uint32(reinterpret_cast<uintptr_t>(second)));
  mLines->mLines.clear();
  mManager->RemoveConnection(second);
  ASSERT_GE(mLines->mLines.size(), 3u);
  EXPECT_EQ(mLines->mLines[0], std::string("Removing a connection: ") + pointer);
  EXPECT_EQ(mLines->mLines[1], "       Index of that connection in the connections array: 1");
  EXPECT_EQ(mLines->mLines[2],
            "       Avatar for that connection not found in mAvatars array, so looking in object "
            "table in case it's garbage or something");
  mLines->mLines.clear();
  mManager->RemoveAllConnections(0);
  EXPECT_FALSE(mLines->Holds("Removing a connection"));
  EXPECT_EQ(mManager->mConnections.GetLength(), 0);
}

TEST_F(NetManagerEngineTest, TheRelayIsReadOnlyWhenWantedAndOutsideSystemLinkGames)
{
  const Bytes hello = Message(0, 0, PKT_TYPE_HELLO);
  uint64 userID = 77;
  NetAddress user;
  user.Set(&userID, ENA_UserID);
  struct Case
  {
    const char* mName;
    int32 mUseRelay;
    int32 mSystemLink;
    bool mRead;
  };
  const Case cases[] = {
      {"relay not wanted", 0, 0, false},
      {"relay wanted", 1, 0, true},
      {"relay wanted, but a system-link game", 1, 1, false},
  };
  for (const Case& c : cases)
  {
    COClearIncomingP2PPacketsForTest();
    COQueueIncomingP2PPacketForTest(userID, hello.data(), uint32(hello.size()));
    mManager->mUseRelay = c.mUseRelay;
    gZarnith->mNextGame->mIsSystemLink = c.mSystemLink;
    mManager->Update();
    ZUNetConnection* connection = mManager->FindConnection(user);
    EXPECT_EQ(connection != nullptr, c.mRead) << c.mName;
    if (connection)
    {
      EXPECT_EQ(connection->mAddress.mType, uint32(ENA_UserID)) << c.mName;
      mManager->RemoveConnection(connection);
    }
  }
  COClearIncomingP2PPacketsForTest();
  gZarnith->mNextGame->mIsSystemLink = 0;
}

// The main loop updates the program's manager in the frames whose engine tick asks for it.
TEST_F(NetManagerEngineTest, TheMainLoopUpdatesTheManagerAfterATickingFrame)
{
  ZUNetManager::sInstance = mManager;
  gFixedFrameTime = 0.05f;
  ManagerPeer peer;
  peer.SendTo(mPort, Message(0, 0, PKT_TYPE_HELLO));
  // A count still above 0 after the frame: that frame's tick returns 0 and the return itself
  // (which drops the network) does not run.
  gZarnith->mNextGame->mWantsToReturnToStartSector = 2;
  ZFMainLoopPass(0);
  EXPECT_EQ(mManager->mConnections.GetLength(), 0);
  gZarnith->mNextGame->mWantsToReturnToStartSector = 0;
  ZFMainLoopPass(0);
  EXPECT_EQ(mManager->mConnections.GetLength(), 1);
  gFixedFrameTime = 0.0f;
  ZUNetManager::sInstance = nullptr;
}

// Discovery packets read by a host and by a searcher, on the link.
TEST_F(NetManagerLinkTest, DiscoveryPacketsAreCheckedBeforeUse)
{
  const uint16 hostPort = uint16(gIniCache.GetInt(u"Config", u"Net", u"BroadcastHostPort", 0));
  const uint16 clientPort = uint16(gIniCache.GetInt(u"Config", u"Net", u"BroadcastClientPort", 0));
  RecordingListener listener;
  mManager->mDiscoveryListener = &listener;
  gTotalTime = 50.0f;
  ASSERT_TRUE(mManager->StartBroadcasting(false));
  EXPECT_EQ(mManager->mBroadcastState, EBS_Searching);
  EXPECT_EQ(mManager->mTimeBetweenBroadcasts, 1.0f);
  EXPECT_EQ(ZFGetHostOrderAddress(mManager->mBroadcastAddress.mSockAddr), 0x7FFFFFFFu);
  EXPECT_EQ(ZFNetworkToHost16(mManager->mBroadcastAddress.mSockAddr.mPort), hostPort);
  uint8 id[8];
  std::memcpy(id, mManager->mBroadcastID, 8);

  // The host's side of the link: a socket on the host discovery port sees the searches.
  uint16 port = hostPort;
  const SOCKET hostSocket = ZFCreateBoundSocket(port, false);
  ASSERT_FALSE(ZFIsSocketInvalid(hostSocket));
  ZFSetSocketBroadcast(hostSocket);
  auto answer = [&](const Bytes& inPacket)
  {
    ZFPlatformSendTo(hostSocket, inPacket.data(), int32(inPacket.size()),
                     ZFMakeSockAddr(0x7F000001, clientPort));
  };

  mManager->Update();
  uint8 buffer[64];
  ASSERT_EQ(ZFPlatformReceiveFrom(hostSocket, buffer, sizeof(buffer), nullptr), 13);
  EXPECT_EQ(Bytes(buffer, buffer + 13), Discovery(PKT_ZARNITH_BOM, 2, id));
  EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{0x5A, 0x52, 0x54, 0x48}));
  // The next search waits for the interval to pass strictly.
  gTotalTime = 51.0f;
  mManager->Update();
  EXPECT_TRUE(ZFIsSocketError(ZFPlatformReceiveFrom(hostSocket, buffer, sizeof(buffer), nullptr)));
  gTotalTime = 51.01f;
  mManager->Update();
  EXPECT_EQ(ZFPlatformReceiveFrom(hostSocket, buffer, sizeof(buffer), nullptr), 13);

  uint8 otherID[8];
  const Bytes data = {1, 2, 3, 4, 9};
  struct Case
  {
    const char* mName;
    Bytes mPacket;
    int mCalls;
    uint32 mBad;
  };
  std::vector<Case> cases = {
      {"matching answer", Discovery(PKT_ZARNITH_BOM, 1, id, data), 1, 0},
      {"answer without data", Discovery(PKT_ZARNITH_BOM, 1, id), 1, 0},
      {"12 bytes", Cut(Discovery(PKT_ZARNITH_BOM, 1, id), 12), 0, 1},
      {"empty", Bytes(), 0, 1},
      {"bad mark", Discovery(0x4854525B, 1, id, data), 0, 1},
      {"state 3", Discovery(PKT_ZARNITH_BOM, 3, id, data), 0, 1},
      {"state 255", Discovery(PKT_ZARNITH_BOM, 255, id, data), 0, 1},
      {"a search reaching a searcher", Discovery(PKT_ZARNITH_BOM, 2, id, data), 0, 0},
      {"state 0", Discovery(PKT_ZARNITH_BOM, 0, id, data), 0, 0},
  };
  for (int i = 0; i < 8; ++i)
  {
    std::memcpy(otherID, id, 8);
    otherID[i] ^= 0x01;
    cases.push_back({"one byte of the ID differs", Discovery(PKT_ZARNITH_BOM, 1, otherID, data), 0, 0});
  }
  for (const Case& c : cases)
  {
    listener.mCalls = 0;
    const uint32 badBefore = mManager->mBadPacketCount;
    answer(c.mPacket);
    mManager->Update();
    EXPECT_EQ(listener.mCalls, c.mCalls) << c.mName;
    EXPECT_EQ(mManager->mBadPacketCount - badBefore, c.mBad) << c.mName;
  }

  // The host data alone, as a stream that ends with the datagram and has no sender.
  listener.mCalls = 0;
  answer(Discovery(PKT_ZARNITH_BOM, 1, id, data));
  mManager->Update();
  ASSERT_EQ(listener.mCalls, 1);
  EXPECT_EQ(listener.mData, data);
  EXPECT_EQ(listener.mConnection, nullptr);
  EXPECT_EQ(listener.mSameByteOrder, 1);
  EXPECT_EQ(listener.mFirstWord, 0x04030201u);
  EXPECT_EQ(listener.mReadBeyond, 0);
  EXPECT_TRUE(listener.mCorruptAfter);

  // A sender of the other byte order: accepted, and its data read swapped.
  answer(Discovery(Reversed(PKT_ZARNITH_BOM), 1, id, data));
  mManager->Update();
  ASSERT_EQ(listener.mCalls, 2);
  EXPECT_EQ(listener.mSameByteOrder, 0);
  EXPECT_EQ(listener.mFirstWord, 0x01020304u);
  EXPECT_EQ(listener.mData, data);

  // Bad packets are logged at most once a second.
  gTotalTime += 5.0f;
  mLines->mLines.clear();
  for (int i = 0; i < 5; ++i)
    answer(Bytes(5, 0));
  mManager->Update();
  int logged = 0;
  for (const std::string& line : mLines->mLines)
    logged += line.find("malformed") != std::string::npos;
  EXPECT_EQ(logged, 1);
  gTotalTime += 0.5f;
  answer(Bytes(5, 0));
  mManager->Update();
  gTotalTime += 1.0f;
  answer(Bytes(5, 0));
  mManager->Update();
  logged = 0;
  for (const std::string& line : mLines->mLines)
    logged += line.find("malformed") != std::string::npos;
  EXPECT_EQ(logged, 2);

  mManager->StopBroadcasting();
  EXPECT_EQ(mManager->mBroadcastState, EBS_NotBroadcasting);
  EXPECT_EQ(mManager->mWantsBroadcast, 0);
  EXPECT_TRUE(ZFIsSocketInvalid(mManager->mBroadcastSocket));
  mManager->StopBroadcasting();  // nothing to stop
  ZFCloseSocket(hostSocket);
}

TEST_F(NetManagerLinkTest, AHostAnswersSearchesWithTheirIDAndItsData)
{
  const uint16 hostPort = uint16(gIniCache.GetInt(u"Config", u"Net", u"BroadcastHostPort", 0));
  const uint16 clientPort = uint16(gIniCache.GetInt(u"Config", u"Net", u"BroadcastClientPort", 0));
  ASSERT_TRUE(mManager->StartBroadcasting(true));
  EXPECT_EQ(mManager->mBroadcastState, EBS_Hosting);
  EXPECT_EQ(ZFNetworkToHost16(mManager->mBroadcastAddress.mSockAddr.mPort), clientPort);
  const Bytes data = {'v', 'e', 'l'};
  mManager->SetBroadcastData(data.data(), int32(data.size()));

  uint16 port = clientPort;
  const SOCKET searcher = ZFCreateBoundSocket(port, false);
  ASSERT_FALSE(ZFIsSocketInvalid(searcher));
  ZFSetSocketBroadcast(searcher);
  const uint8 id[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case
  {
    const char* mName;
    Bytes mPacket;
    Bytes mAnswer;
  };
  const Case cases[] = {
      {"a search", Discovery(PKT_ZARNITH_BOM, 2, id), Discovery(PKT_ZARNITH_BOM, 1, id, data)},
      {"a search of the other byte order", Discovery(Reversed(PKT_ZARNITH_BOM), 2, id),
       Discovery(PKT_ZARNITH_BOM, 1, id, data)},
      {"another host's answer", Discovery(PKT_ZARNITH_BOM, 1, id, data), Bytes()},
  };
  for (const Case& c : cases)
  {
    ZFPlatformSendTo(searcher, c.mPacket.data(), int32(c.mPacket.size()),
                     ZFMakeSockAddr(0x7F000001, hostPort));
    mManager->Update();
    uint8 buffer[64];
    const int32 n = ZFPlatformReceiveFrom(searcher, buffer, sizeof(buffer), nullptr);
    EXPECT_EQ(ZFIsSocketError(n) ? Bytes() : Bytes(buffer, buffer + n), c.mAnswer) << c.mName;
  }
  // Re-advertising (after a load) replaces the discovery socket instead of failing on its port.
  EXPECT_TRUE(mManager->StartBroadcasting(true));
  EXPECT_EQ(mManager->mBroadcastState, EBS_Hosting);
  ZFCloseSocket(searcher);
}

TEST_F(NetManagerLinkTest, ATakenDiscoveryPortFailsWithTheRightWords)
{
  const uint16 hostPort = uint16(gIniCache.GetInt(u"Config", u"Net", u"BroadcastHostPort", 0));
  const uint16 clientPort = uint16(gIniCache.GetInt(u"Config", u"Net", u"BroadcastClientPort", 0));
  uint16 hostHeld = hostPort, clientHeld = clientPort;
  const SOCKET holdHost = ZFCreateBoundSocket(hostHeld, false);
  const SOCKET holdClient = ZFCreateBoundSocket(clientHeld, false);
  ASSERT_FALSE(ZFIsSocketInvalid(holdHost));
  ASSERT_FALSE(ZFIsSocketInvalid(holdClient));
  const std::string hostBox =
      "Trying to host two system link games on the same system! This isnt going to work....";
  struct Case
  {
    bool mAsHost;
    bool mBox;
    std::string mPortLine;
  };
  const Case cases[] = {
      {true, true, ""},
      {false, false, "cannot open discovery port " + std::to_string(clientPort)},
  };
  for (const Case& c : cases)
  {
    mLines->mLines.clear();
    mManager->mWantsBroadcast = 0;
    EXPECT_FALSE(mManager->StartBroadcasting(c.mAsHost)) << c.mAsHost;
    EXPECT_EQ(mManager->mWantsBroadcast, 1);
    EXPECT_EQ(mManager->mBroadcastState, EBS_NotBroadcasting);
    EXPECT_TRUE(ZFIsSocketInvalid(mManager->mBroadcastSocket));
    EXPECT_EQ(mLines->Holds(hostBox), c.mBox) << c.mAsHost;
    if (!c.mPortLine.empty())
    {
      EXPECT_TRUE(mLines->Holds(c.mPortLine)) << c.mAsHost;
    }
  }
  ZFCloseSocket(holdHost);
  ZFCloseSocket(holdClient);
  // Freed ports work again.
  EXPECT_TRUE(mManager->StartBroadcasting(false));
}

class NetManagerUdpTest : public ManagerFixture<::testing::Test>
{
};

// Discovery between two managers over loopback UDP: the search goes to 127.255.255.255.
TEST_F(NetManagerUdpTest, DiscoveryBetweenTwoManagersOverLoopback)
{
  StartManager(ECSB_UDP);
  ZUNetManager host;
  ASSERT_TRUE(host.StartBroadcasting(true));
  const Bytes data = {'S', 'e', 'c', 't', 'o', 'r', 'A'};
  host.SetBroadcastData(data.data(), int32(data.size()));
  RecordingListener listener;
  mManager->mDiscoveryListener = &listener;
  ASSERT_TRUE(mManager->StartBroadcasting(false));
  for (int i = 0; i < 2000 && listener.mCalls == 0; ++i)
  {
    mManager->Update();
    host.Update();
    // Searches repeat once the interval has passed.
    gTotalTime += 0.01f;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GE(listener.mCalls, 1);
  EXPECT_EQ(listener.mData, data);
  EXPECT_EQ(listener.mSameByteOrder, 1);
  EXPECT_EQ(mManager->mBadPacketCount, 0u);
  EXPECT_EQ(host.mBadPacketCount, 0u);
  // Both counted what they sent.
  EXPECT_GT(host.mBytesSentPerSecond[host.mCurrentSecondSlot], 0u);
  EXPECT_GT(mManager->mBytesSentPerSecond[mManager->mCurrentSecondSlot], 0u);
  host.StopBroadcasting();
  mManager->StopBroadcasting();
}

TEST(NetManagerLifetime, CreateAndDestroyTheProgramsManager)
{
  setenv("ZARNITH_NET_LOOPBACK_ONLY", "1", 1);
  SetNetKeys(0, 0);
  gIniCache.SetFloat(u"Config", u"Net", u"ReleaseTimeoutDelay", 12.5f);
  ZUNetManager::Create();
  ASSERT_NE(ZUNetManager::sInstance, nullptr);
  ZUNetManager* manager = ZUNetManager::sInstance;
  EXPECT_EQ(manager->mReleaseTimeoutDelay, 12.5f);
  EXPECT_EQ(manager->mVoipTimeoutDelay, 10.0f);
  EXPECT_EQ(manager->mNextAvailableChannelID, 1);
  EXPECT_EQ(manager->mHelloRefusalWait, 3.0f);
  EXPECT_FLOAT_EQ(manager->mStatsInterval, 0.1f);
  EXPECT_FLOAT_EQ(manager->mStatsSmoothing, 0.93f);
  EXPECT_EQ(ZFGetHostOrderAddress(manager->mLocalAddress), 0x7F000001u);
  EXPECT_EQ(ZFGetHostOrderAddress(manager->mLocalNetmask), 0xFF000000u);
  EXPECT_TRUE(manager->IsNetworkAvailable());
  uint16 port = 0;
  ASSERT_TRUE(manager->Bind(port, false));
  ASSERT_TRUE(manager->StartBroadcasting(false));
  // Connections still listed go with the manager (the leak checker watches).
  manager->AddConnection(ZFNetAddressFromString(u"127.0.0.1", 9));
  EXPECT_GT(manager->GetAllocatedMemory(), int32(sizeof(ZUNetManager)));
  ZUNetManager::Destroy();
  EXPECT_EQ(ZUNetManager::sInstance, nullptr);
  ZFStopSockets();
}
}  // namespace
