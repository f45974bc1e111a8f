// One connection on the in-memory link with the frame clock in the test's hands: the datagrams
// it builds (byte for byte), how it cuts received ones into messages (and what it refuses), the
// sector-load filters, ping and pong, the upkeep's timers and time-outs, simulated loss and lag,
// voice, the channel table, and the full sent queue that severs the connection.
#include "engine/net/NetConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/net/AvatarPending.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/PacketStream.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/PacketBuffer.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tests/engine/net/NetTestSupport.h"

namespace
{
typedef std::vector<uint8> Bytes;

void PutBytes(Bytes& ioBytes, const void* inData, size_t inSize)
{
  const uint8* p = static_cast<const uint8*>(inData);
  ioBytes.insert(ioBytes.end(), p, p + inSize);
}

// A game datagram built message by message (in this machine's byte order).
class DatagramBuilder
{
public:
  // The first two bytes wait for L. Each adder returns the builder, so a datagram is written as
  // one chain in message order.
  DatagramBuilder() : mBytes(2, 0) {}
  DatagramBuilder& Data(uint16 inChannel, uint32 inWord, const Bytes& inData)
  {
    const uint16 length = uint16(inData.size());
    PutBytes(mBytes, &inChannel, 2);
    PutBytes(mBytes, &inWord, 4);
    PutBytes(mBytes, &length, 2);
    PutBytes(mBytes, inData.data(), inData.size());
    return *this;
  }
  // A data message of one kind byte.
  DatagramBuilder& Kind(uint16 inChannel, uint32 inWord, uint8 inKind)
  {
    return Data(inChannel, inWord, {inKind});
  }
  // An ack is channel and word alone, 6 bytes with no length. The word is taken as given, so the
  // caller sets the ack bit, as in 0xC0000000.
  DatagramBuilder& Ack(uint16 inChannel, uint32 inWord)
  {
    PutBytes(mBytes, &inChannel, 2);
    PutBytes(mBytes, &inWord, 4);
    return *this;
  }
  // Puts in bytes as they are, for messages that are cut short or give a wrong length.
  DatagramBuilder& Raw(const Bytes& inBytes)
  {
    PutBytes(mBytes, inBytes.data(), inBytes.size());
    return *this;
  }
  // L over the messages so far, then the voice tail.
  Bytes Finish(const Bytes& inVoice = Bytes())
  {
    // Works on a copy, so the builder is unchanged. L leaves out itself and the voice, and that is
    // how a receiver knows where the voice tail begins.
    Bytes bytes = mBytes;
    const uint16 length = uint16(bytes.size() - 2);
    std::memcpy(bytes.data(), &length, 2);
    PutBytes(bytes, inVoice.data(), inVoice.size());
    return bytes;
  }

private:
  Bytes mBytes;
};

Bytes Filled(size_t inSize, uint8 inFirst)
{
  Bytes bytes(inSize);
  for (size_t i = 0; i < inSize; ++i)
    bytes[i] = uint8(inFirst + i);
  return bytes;
}

Bytes FloatBytes(float inValue)
{
  Bytes bytes(4);
  std::memcpy(bytes.data(), &inValue, 4);
  return bytes;
}

// Fourteen bytes: kind (1), sender's time (4), loss in eighths of a percent (1), latency (4) and
// game time (4), with the floats in this machine's byte order.
Bytes Ping(float inTime, uint8 inLoss, float inLatency, float inGameTime)
{
  Bytes bytes = {PKT_TYPE_PING};
  Bytes part = FloatBytes(inTime);
  bytes.insert(bytes.end(), part.begin(), part.end());
  bytes.push_back(inLoss);
  part = FloatBytes(inLatency);
  bytes.insert(bytes.end(), part.begin(), part.end());
  part = FloatBytes(inGameTime);
  bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

using Peer = ZTPeerSocket;

// Channel listener keeping every message's data.
class KeepingListener : public ZIChannelListener
{
public:
  bool ReceivePacket(ZUBasePacketInputStream& inStream) override
  {
    // Reading exactly what is left matters: a listener that reads less or more makes the channel
    // count the message as malformed.
    Bytes data(inStream.GetBytesLeft());
    if (!data.empty())
      inStream.SerializeBytes(data.data(), uint32(data.size()));
    mMessages.push_back(data);
    return true;
  }
  bool IsAcceptingPackets() override { return true; }
  Bytes Kinds() const
  {
    Bytes kinds;
    for (const Bytes& message : mMessages)
      kinds.push_back(message.empty() ? 0xFF : message[0]);
    return kinds;
  }
  std::vector<Bytes> mMessages;
};

// The event name and the connection are added together, so equal indexes in the two lists belong
// to one call. The creation and refused-hello calls are not recorded.
class RecordingMonitor : public ZIConnectionMonitor
{
public:
  void OnConnectionCreated(ZUNetConnection*) override {}
  void OnConnectionUnresponsive(ZUNetConnection* inConnection) override
  {
    mEvents.push_back("unresponsive");
    mConnections.push_back(inConnection);
  }
  void OnConnectionSeverRequested(ZUNetConnection* inConnection) override
  {
    mEvents.push_back("sever");
    mConnections.push_back(inConnection);
  }
  void OnRefusingHellos(const ZChar*) override {}
  std::vector<std::string> mEvents;
  std::vector<ZUNetConnection*> mConnections;
};

// What the avatar and game-logic stand-ins were asked.
struct AvatarRecord
{
  bool mLoaded = false;
  float mGameTime = 0.0f;
  std::vector<float> mGameTimesSet;
  std::vector<Bytes> mVoice;
};
// The hooks get no pointer to the test, so they reach its record through this. StartConnection
// sets it before the hooks, and TearDown clears it after the default hooks are back.
AvatarRecord* sAvatar = nullptr;

// In order: whether the avatar has loaded, voice data received, the game time asked for, and the
// game time set.
const ZCAvatarPendingHooks kRecordingAvatarHooks = {
    [](ZUNetConnection*) { return sAvatar->mLoaded; },
    [](const uint8* inData, int32 inLength, ZUNetConnection*)
    { sAvatar->mVoice.push_back(Bytes(inData, inData + inLength)); },
    []() { return sAvatar->mGameTime; },
    [](float inTime) { sAvatar->mGameTimesSet.push_back(inTime); },
};

std::string sConnectionFatalText;

// Base is either the plain GoogleTest class or the engine fixture. Members of a base that depends
// on the parameter are not found by plain name, hence the this-> and the qualified TearDown call.
template <class Base>
class ConnectionFixture : public ZTNetTestOn<Base>
{
protected:
  // Kept apart from SetUp because the host fixture has to make its engine object first. The
  // sockets start before Bind and before the peer's socket is made, the hooks and monitor are in
  // place before the first connection, and the peer comes before the connection that needs its
  // address.
  void StartConnection()
  {
    this->StartSockets(ECSB_Memory);
    CSSetMemoryLink(0, 8192);
    sAvatar = &mAvatar;
    gAvatarPendingHooks = kRecordingAvatarHooks;
    sConnectionFatalText.clear();
    ZFSetFatalErrorHook([](const ZChar* inText) { sConnectionFatalText = Narrow(inText); });
    gFrameDeltaTime = 0.0f;
    mManager = new ZUNetManager;
    mManager->SetConnectionMonitor(&mMonitor);
    uint16 port = 0;
    ASSERT_TRUE(mManager->Bind(port, true));
    mPort = port;
    // The time-out tests are built on these two numbers: 10 s for the connection to the server and
    // 4 s for the others.
    mManager->mReleaseTimeoutDelay = 10.0f;
    mManager->mVoipTimeoutDelay = 4.0f;
    mPeer = std::make_unique<Peer>();
    // When the manager is not hosting, the first connection made counts as the one to the server,
    // and later ones count as other peers.
    mConnection = Connect(*mPeer);
  }
  void TearDown() override
  {
    // The manager goes first, while the sockets and the hooks its connections may use are still
    // there. It is null already when the host fixture has deleted it.
    delete mManager;
    mManager = nullptr;
    mPeer.reset();
    gAvatarPendingHooks = kDefaultAvatarPendingHooks;
    sAvatar = nullptr;
    ZFSetFatalErrorHook(nullptr);
    gFrameDeltaTime = 0.0f;
    ZTNetTestOn<Base>::TearDown();
  }
  static std::string Narrow(const ZChar* inText)
  {
    std::string text;
    for (const ZChar* p = inText; *p; ++p)
      text.push_back(char(*p));
    return text;
  }
  ZUNetConnection* Connect(const Peer& inPeer)
  {
    ZUNetConnection* connection = mManager->AddConnection(inPeer.Address());
    connection->SetDefaultListener(&mListener);
    return connection;
  }
  // A fresh connection to the peer in place of the current one.
  void Reconnect()
  {
    // A new connection begins with fresh sequence numbers, so each case of a table can start from
    // 0 again.
    mManager->RemoveConnection(mConnection);
    mListener.mMessages.clear();
    mConnection = Connect(*mPeer);
  }
  void Receive(const Bytes& inDatagram, ZUNetConnection* inConnection = nullptr)
  {
    // The datagram goes straight to the connection, past the socket and the manager. Writing moves
    // the packet's position to its end, so it is set back to 0 for RecvPacket to read from the
    // start.
    ZUPacketBuffer packet(int32(inDatagram.size()) + 1);
    packet.Write(inDatagram.data(), int32(inDatagram.size()));
    packet.mPosition = 0;
    (inConnection ? inConnection : mConnection)->RecvPacket(&packet);
  }
  // One upkeep inStep seconds later.
  void Step(float inStep)
  {
    // Moves one connection's timers alone: the manager receives nothing and gathered messages are
    // not flushed, so a test that expects those calls Flush itself.
    gFrameDeltaTime = inStep;
    gTotalTime += inStep;
    mConnection->Update();
  }

  ZUNetManager* mManager = nullptr;
  uint16 mPort = 0;
  std::unique_ptr<Peer> mPeer;  // made once the sockets are up
  ZUNetConnection* mConnection = nullptr;
  KeepingListener mListener;
  RecordingMonitor mMonitor;
  AvatarRecord mAvatar;
};

class NetConnectionTest : public ConnectionFixture<::testing::Test>
{
protected:
  void SetUp() override { StartConnection(); }
};

TEST_F(NetConnectionTest, SentMessagesGoOutByteForByte)
{
  // The first datagram has L = 11: channel (2), word (4), length (2) and 3 data bytes. Reliable
  // and unreliable messages are numbered separately: the third case is reliable number 1 with
  // parity, 0x90000001, and the fourth is unreliable number 1, 0x10000001, each written low byte
  // first.
  struct Case
  {
    const char* mName;
    bool mReliable;
    int32 mParity;
    Bytes mData;
    Bytes mDatagram;
  };
  // One connection: the sequence numbers run on from case to case.
  const Case cases[] = {
      {"unreliable", false, 0, {7, 1, 2}, {11, 0, 0, 0, 0, 0, 0, 0, 3, 0, 7, 1, 2}},
      {"reliable", true, 0, {7}, {9, 0, 0, 0, 0x00, 0x00, 0x00, 0x80, 1, 0, 7}},
      {"reliable, parity 1", true, 1, {8}, {9, 0, 0, 0, 0x01, 0x00, 0x00, 0x90, 1, 0, 8}},
      {"unreliable, parity 1", false, 1, {9}, {9, 0, 0, 0, 0x01, 0x00, 0x00, 0x10, 1, 0, 9}},
  };
  for (const Case& c : cases)
  {
    mManager->mParity = c.mParity;
    mConnection->Send(c.mData.data(), int32(c.mData.size()), c.mReliable);
    EXPECT_TRUE(mPeer->ReceiveAll().empty()) << c.mName;  // gathered until flushed
    mConnection->Flush();
    EXPECT_EQ(mPeer->ReceiveAll(), std::vector<Bytes>{c.mDatagram}) << c.mName;
  }
  // Nothing gathered: nothing sent.
  mConnection->Flush();
  EXPECT_TRUE(mPeer->ReceiveAll().empty());
}

TEST_F(NetConnectionTest, MessagesShareDatagramsUpTo1200Bytes)
{
  // Two messages make 2 + 500 + 500 = 1002 bytes and a third would make 1502, so adding it sends
  // the first two. The new datagram then holds 2 + 500 = 502. SendPacket adds no channel or word
  // of its own.
  const Bytes message = Filled(500, 1);
  for (int i = 0; i < 3; ++i)
    mConnection->SendPacket(message.data(), int32(message.size()));
  // The third would not fit: the first two went out, the third waits.
  std::vector<Bytes> got = mPeer->ReceiveAll();
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].size(), 1002u);
  EXPECT_EQ(got[0][0] | (got[0][1] << 8), 1000);
  EXPECT_EQ(Bytes(got[0].begin() + 502, got[0].end()), message);
  EXPECT_EQ(mConnection->mOutgoing->GetLength(), 502);
  mConnection->Flush();
  got = mPeer->ReceiveAll();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].size(), 502u);
}

TEST_F(NetConnectionTest, VoiceFillsTheTailInWholeUnits)
{
  struct Case
  {
    // A 100-byte message leaves 1098 bytes, so all 25 go, the part unit included. 1185 leaves 13
    // and 1188 leaves 10, one unit each; 1191 leaves 7 and 1198 none, so the voice waits.
    int32 mMessageBytes;
    int32 mVoiceBytes;
    int32 mTailBytes;
  };
  // Room is 1200 less the datagram; whole 10-byte units of it are used.
  const Case cases[] = {
      {100, 25, 25}, {1185, 30, 10}, {1188, 30, 10}, {1191, 30, 0}, {1198, 30, 0},
  };
  for (const Case& c : cases)
  {
    const Bytes message = Filled(size_t(c.mMessageBytes), 0);
    const Bytes voice = Filled(size_t(c.mVoiceBytes), 100);
    // Clears what the last case left waiting, which would otherwise come first in the tail.
    mConnection->mVoiceData.Reset();
    mConnection->AppendVoiceData(voice.data(), int32(voice.size()));
    mConnection->SendPacket(message.data(), int32(message.size()));
    mConnection->Flush();
    const std::vector<Bytes> got = mPeer->ReceiveAll();
    ASSERT_EQ(got.size(), 1u) << c.mMessageBytes;
    ASSERT_EQ(int32(got[0].size()), 2 + c.mMessageBytes + c.mTailBytes) << c.mMessageBytes;
    EXPECT_EQ(Bytes(got[0].begin() + 2 + c.mMessageBytes, got[0].end()),
              Bytes(voice.begin(), voice.begin() + c.mTailBytes))
        << c.mMessageBytes;
    // What did not fit moved to the front.
    EXPECT_EQ(Bytes(mConnection->mVoiceData.begin(), mConnection->mVoiceData.end()),
              Bytes(voice.begin() + c.mTailBytes, voice.end()))
        << c.mMessageBytes;
  }
}

TEST_F(NetConnectionTest, AMessageNoDatagramCanCarryIsFatalAndNothingGoesOut)
{
  struct Case
  {
    int32 mLength;
    bool mFatal;
  };
  // A datagram's 2-byte length leaves 1198 bytes; a length past 65535 must not wrap.
  const Case cases[] = {{1198, false}, {1199, true}, {1201, true}, {65536 + 100, true}};
  // Long enough for the largest length tried, 65636. Cut to 16 bits that length would be 100 and
  // look as if it fitted.
  std::vector<uint8> data(70000, 0x33);
  for (const Case& c : cases)
  {
    sConnectionFatalText.clear();
    mConnection->SendPacket(data.data(), c.mLength);
    mConnection->Flush();
    const std::vector<Bytes> got = mPeer->ReceiveAll();
    if (c.mFatal)
    {
      EXPECT_EQ(sConnectionFatalText,
                "SendPacket inDataSize = " + std::to_string(c.mLength) + " ( DESIRED_PACKET_SIZE = 1200 )");
      EXPECT_TRUE(got.empty()) << c.mLength;
    }
    else
    {
      EXPECT_EQ(sConnectionFatalText, "");
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].size(), 1200u);
    }
  }
}

TEST_F(NetConnectionTest, AcknowledgementsOfManyChannelsSplitAt1194Bytes)
{
  // 250 channels, each with one reliable message delivered.
  for (int32 id = 0; id < 250; ++id)
    mConnection->CreateChannel(id)->SetListener(&mListener);
  DatagramBuilder builder;
  for (int32 id = 0; id < 250; ++id)
  {
    builder.Kind(uint16(id), 0x80000000u, 1);
    if (id % 100 == 99 || id == 249)
    {
      Receive(builder.Finish());
      builder = DatagramBuilder();
    }
  }
  ASSERT_EQ(mListener.mMessages.size(), 250u);
  struct Case
  {
    int32 mParity;
    uint32 mWord;
  };
  // The same acks are asked for twice, so SendAcks reports the state of each channel and does not
  // use it up. 0xC0000000 is the ack of 0x80000000, and parity 1 adds 0x10000000.
  for (const Case& c : {Case{0, 0xC0000000u}, Case{1, 0xD0000000u}})
  {
    mManager->mParity = c.mParity;
    mConnection->SendAcks();
    const std::vector<Bytes> got = mPeer->ReceiveAll();
    ASSERT_EQ(got.size(), 2u);
    // 199 acks take 1194 bytes, or 1196 with L; one more would make 1202, past 1200. The other 51
    // go in a second datagram.
    EXPECT_EQ(got[0].size(), 2u + 199 * 6);
    EXPECT_EQ(got[1].size(), 2u + 51 * 6);
    uint16 expectedID = 0;
    for (const Bytes& datagram : got)
    {
      EXPECT_EQ(size_t(datagram[0] | (datagram[1] << 8)), datagram.size() - 2);
      // expectedID runs on from one datagram to the next, so a channel lost or repeated at the
      // split fails here.
      for (size_t at = 2; at < datagram.size(); at += 6, ++expectedID)
      {
        uint16 id = 0;
        uint32 word = 0;
        std::memcpy(&id, datagram.data() + at, 2);
        std::memcpy(&word, datagram.data() + at + 2, 4);
        ASSERT_EQ(id, expectedID);
        ASSERT_EQ(word, c.mWord);
      }
    }
    EXPECT_EQ(expectedID, 250);
  }
}

TEST_F(NetConnectionTest, ReceivedDatagramsAreCutIntoMessagesAndRefusedWhenMalformed)
{
  const Bytes voice30 = Filled(30, 200);
  Bytes over8192 = DatagramBuilder().Finish(Bytes(8191, 1));
  // A message whose data runs past L into the tail.
  Bytes intoTail = DatagramBuilder().Kind(0, 0, 1).Kind(0, 1, 3).Finish(Filled(10, 50));
  // Taking one off L puts the second message's only data byte outside the messages. That message
  // is refused, and the voice tail starts at that byte, which gives 11 bytes instead of 10.
  intoTail[0] = uint8(intoTail[0] - 1);
  struct Case
  {
    // A fault ends the cutting: messages before it are still delivered and the datagram counts
    // once as bad. A datagram refused as a whole, for its size or its L, gives no messages and no
    // voice.
    const char* mName;
    Bytes mDatagram;
    Bytes mKinds;
    std::vector<Bytes> mVoice;
    uint32 mBad;
  };
  const Case cases[] = {
      {"L = 0, no tail", DatagramBuilder().Finish(), {}, {}, 0},
      {"L = 0, 30-byte tail", DatagramBuilder().Finish(voice30), {}, {voice30}, 0},
      {"two messages", DatagramBuilder().Kind(0, 0, 1).Kind(0, 1, 3).Finish(), {1, 3}, {}, 0},
      {"two messages and a tail",
       DatagramBuilder().Kind(0, 0, 1).Kind(0, 1, 3).Finish(Filled(20, 9)),
       {1, 3},
       {Filled(20, 9)},
       0},
      {"on a channel the client has not got", DatagramBuilder().Kind(7, 0, 4).Finish(), {4}, {}, 0},
      {"L past the end", Bytes{50, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}, {}, 1},
      {"one byte", Bytes{0}, {}, {}, 1},
      {"over 8192 bytes", over8192, {}, {}, 1},
      {"second message cut short",
       DatagramBuilder().Kind(0, 0, 1).Raw({0, 0, 1, 0, 0, 0, 100, 0, 5}).Finish(),
       {1},
       {},
       1},
      {"a header cut short", DatagramBuilder().Kind(0, 0, 1).Raw({0, 0, 1}).Finish(), {1}, {}, 1},
      {"data reaching into the tail", intoTail, {1}, {Bytes(intoTail.end() - 11, intoTail.end())}, 1},
  };
  for (const Case& c : cases)
  {
    // The cases number their messages from 0, which an old connection would drop as late.
    Reconnect();
    mAvatar.mVoice.clear();
    const uint32 badBefore = mManager->mBadPacketCount;
    // Set so that the check after Receive proves that a datagram resets the silence timer, even a
    // malformed one.
    mConnection->mTimeSinceReceive = 3.0f;
    Receive(c.mDatagram);
    EXPECT_EQ(mListener.Kinds(), c.mKinds) << c.mName;
    EXPECT_EQ(mAvatar.mVoice, c.mVoice) << c.mName;
    EXPECT_EQ(mManager->mBadPacketCount - badBefore, c.mBad) << c.mName;
    EXPECT_EQ(mConnection->mTimeSinceReceive, 0.0f) << c.mName;
  }
  // The client made the channel it was sent on.
  EXPECT_EQ(mConnection->GetChannel(7), nullptr);
  Receive(DatagramBuilder().Kind(7, 0, 4).Finish());
  EXPECT_NE(mConnection->GetChannel(7), nullptr);
}

TEST_F(NetConnectionTest, WhileWaitingForTheSectorOnlyItsMessagesAndAcknowledgementsAreTaken)
{
  struct Case
  {
    int32 mWaiting;
    Bytes mKinds;
  };
  for (const Case& c : {Case{1, {PKT_TYPE_LOAD_SECTOR, PKT_TYPE_PROFILE_MANAGER}},
                        Case{0, {PKT_TYPE_ENTITY_MOVEMENT, PKT_TYPE_LOAD_SECTOR, PKT_TYPE_PROFILE_MANAGER}}})
  {
    Reconnect();
    // One reliable message in transit, for the acknowledgement to release.
    const uint8 kind = 40;
    // Reliable, so it takes number 0x80000000 and the 0xC0000000 ack below releases it. That ack
    // must work in both cases, waiting or not.
    mConnection->Send(&kind, 1, true);
    mConnection->Flush();
    mPeer->ReceiveAll();
    NetChannel* channel = mConnection->GetChannel(0);
    ASSERT_EQ(channel->mUnacknowledgedPacketsInTransit, 1);
    mConnection->mWaitingForLoadSectorPacket = c.mWaiting;
    // The first case writes the line that the second expects to be missing.
    mLines->mLines.clear();
    Receive(DatagramBuilder()
                .Kind(0, 0, PKT_TYPE_ENTITY_MOVEMENT)
                .Kind(0, 1, PKT_TYPE_LOAD_SECTOR)
                .Ack(0, 0xC0000000u)
                .Kind(0, 2, PKT_TYPE_PROFILE_MANAGER)
                .Finish());
    EXPECT_EQ(mListener.Kinds(), c.mKinds) << c.mWaiting;
    EXPECT_EQ(channel->mUnacknowledgedPacketsInTransit, 0) << c.mWaiting;
    EXPECT_EQ(mLines->Holds(" RecvPacket while waiting for load sector"), c.mWaiting == 1);
    EXPECT_EQ(mManager->mBadPacketCount, 0u);
  }
}

// Two connections' limiters, two format texts (one twice, from different storage): each text
// of each connection has its own window of a second, and held-back lines are summed up once.
TEST_F(NetConnectionTest, PeerLogLimiterAllowsAFewLinesPerTextAndConnectionAndSecond)
{
  const ZChar* a = u"A %d";
  // A second array with equal characters at its own address shows that limits go by the text and
  // not by the pointer.
  static const ZChar kOtherA[] = u"A %d";  // the same text elsewhere
  const ZChar* b = u"B %d";
  enum Op { Allow, Flush, FlushAll };
  struct Case
  {
    int limiter;
    Op op;
    const ZChar* key;
    float time;
    bool allowed;
    const char* summary;  // the line this step writes, if any
  } cases[] = {
      {0, Allow, a, 10.0f, true, nullptr},        {0, Allow, a, 10.1f, true, nullptr},
      {0, Allow, kOtherA, 10.2f, true, nullptr},  {0, Allow, a, 10.3f, true, nullptr},
      {0, Allow, a, 10.4f, true, nullptr},        {0, Allow, a, 10.5f, false, nullptr},
      {0, Allow, b, 10.5f, true, nullptr},        {1, Allow, a, 10.5f, true, nullptr},
      {0, Allow, kOtherA, 10.9f, false, nullptr}, {0, Flush, nullptr, 10.99f, false, nullptr},
      {0, Allow, a, 10.99f, false, nullptr},      {0, Allow, a, 11.0f, true, "A %d (3 more like this)"},
      {0, Allow, a, 11.1f, true, nullptr},        {0, Allow, a, 11.2f, true, nullptr},
      {0, Allow, a, 11.3f, true, nullptr},        {0, Allow, a, 11.4f, true, nullptr},
      {0, Allow, a, 11.5f, false, nullptr},       {0, Flush, nullptr, 11.99f, false, nullptr},
      {0, Flush, nullptr, 12.0f, false, "A %d (1 more like this)"},
      {0, Flush, nullptr, 13.0f, false, nullptr}, {1, FlushAll, nullptr, 13.0f, false, nullptr},
      {1, Allow, b, 13.0f, true, nullptr},        {1, Allow, b, 13.0f, true, nullptr},
      {1, Allow, b, 13.0f, true, nullptr},        {1, Allow, b, 13.0f, true, nullptr},
      {1, Allow, b, 13.0f, true, nullptr},        {1, Allow, b, 13.0f, false, nullptr},
      {1, FlushAll, nullptr, 13.0f, false, "B %d (1 more like this)"},
  };
  ZCPeerLogLimiter limiters[2];
  int32 index = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(index++);
    const size_t before = mLines->mLines.size();
    ZCPeerLogLimiter& limiter = limiters[c.limiter];
    if (c.op == Allow)
      EXPECT_EQ(limiter.Allow(c.key, c.time), c.allowed);
    else if (c.op == Flush)
      limiter.Flush(c.time);
    else
      limiter.FlushAll();
    const std::vector<std::string> written(mLines->mLines.begin() + ptrdiff_t(before), mLines->mLines.end());
    if (c.summary)
      EXPECT_EQ(written, std::vector<std::string>{c.summary});
    else
      EXPECT_TRUE(written.empty()) << written.front();
  }
}

TEST_F(NetConnectionTest, LossIsSentInEighthsOfAPercentCappedAt31_9)
{
  struct Case
  {
    float mPercent;
    uint8 mByte;
  };
  // The byte is the percentage times 8, cut down to a whole number: 12.5 gives 100, 31.9 gives
  // 255.2 and so 255, 0.1 gives 0.8 and so 0. Not-a-number and negative values give 0, and larger
  // ones stay at 255.
  const Case cases[] = {
      {0.0f, 0},
      {12.5f, 100},
      {31.9f, 255},
      {40.0f, 255},
      {0.1f, 0},
      {-5.0f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 255},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZFEncodeLossPercent(c.mPercent), c.mByte) << c.mPercent;
}

TEST_F(NetConnectionTest, PingsAreAnsweredAndCarryTheHostsClockToTheFirstConnectionOnly)
{
  Peer other;
  ZUNetConnection* second = Connect(other);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // A bad field is dropped by itself: with a not-a-number or negative latency the old 0.05 stays
  // while the ping is still answered, and a negative or endless game time is not passed on. An
  // endless sender time stops the pong, yet latency and game time are taken.
  struct Case
  {
    const char* mName;
    bool mFirst;
    float mTime;
    float mLatency;
    float mGameTime;
    float mLatencyAfter;
    std::vector<float> mGameTimesSet;
    bool mPong;
  };
  const Case cases[] = {
      {"first connection", true, 40.0f, 0.08f, 12.0f, 0.08f, {12.0f}, true},
      {"another connection", false, 40.0f, 0.08f, 12.0f, 0.08f, {}, true},
      {"not-a-number latency, negative game time", true, 40.0f, nan, -3.0f, 0.05f, {}, true},
      {"negative latency, endless game time", true, 40.0f, -1.0f, inf, 0.05f, {}, true},
      {"endless sender time", true, inf, 0.07f, 1.0f, 0.07f, {1.0f}, false},
  };
  for (const Case& c : cases)
  {
    ZUNetConnection* connection = c.mFirst ? mConnection : second;
    const Peer& peer = c.mFirst ? *mPeer : other;
    connection->mLatency = 0.05f;
    connection->mPacketLossPercent = 12.5f;
    mAvatar.mGameTimesSet.clear();
    mListener.mMessages.clear();
    // One counter serves both connections. Each sees gaps in the numbers but none that goes back,
    // which would be dropped as late.
    static uint32 sSequence = 0;
    Receive(DatagramBuilder().Data(0, sSequence++, Ping(c.mTime, 100, c.mLatency, c.mGameTime)).Finish(),
            connection);
    EXPECT_TRUE(mListener.mMessages.empty()) << c.mName;  // consumed
    EXPECT_FLOAT_EQ(connection->mLatency, c.mLatencyAfter) << c.mName;
    // The ping's loss byte 100 is 100 / 8 = 12.5 percent. The pong carries the same byte, there
    // made from this side's own 12.5.
    EXPECT_EQ(connection->mRemotePacketLossPercent, 12.5f) << c.mName;
    EXPECT_EQ(mAvatar.mGameTimesSet, c.mGameTimesSet) << c.mName;
    connection->Flush();
    const std::vector<Bytes> got = peer.ReceiveAll();
    if (c.mPong)
    {
      ASSERT_EQ(got.size(), 1u) << c.mName;
      // The pong: kind 6, the ping's time echoed, this side's loss.
      Bytes pong = {PKT_TYPE_PONG};
      const Bytes time = FloatBytes(c.mTime);
      pong.insert(pong.end(), time.begin(), time.end());
      pong.push_back(100);
      EXPECT_EQ(Bytes(got[0].begin() + 10, got[0].end()), pong) << c.mName;
    }
    else
    {
      EXPECT_TRUE(got.empty()) << c.mName;
    }
  }
}

TEST_F(NetConnectionTest, APongMovesTheLatencyTowardHalfTheRoundTrip)
{
  struct Case
  {
    float mAgo;
    float mLatencyAfter;
  };
  // 0.05 x 0.75 + (0.2 x 0.5) x 0.25 = 0.0625; echoes from the future or of no time are ignored.
  const Case cases[] = {{0.2f, 0.0625f}, {0.0f, 0.0375f}, {-1.0f, 0.05f}};
  uint32 sequence = 0;
  for (const Case& c : cases)
  {
    // Set back for each case, as each result starts from 0.05: an echo from 0 s ago gives 0.05 x
    // 0.75 = 0.0375, and one from the future changes nothing.
    mConnection->mLatency = 0.05f;
    Bytes pong = {PKT_TYPE_PONG};
    const Bytes time = FloatBytes(gTotalTime - c.mAgo);
    pong.insert(pong.end(), time.begin(), time.end());
    pong.push_back(4);
    Receive(DatagramBuilder().Data(0, sequence++, pong).Finish());
    EXPECT_NEAR(mConnection->mLatency, c.mLatencyAfter, 1e-5) << c.mAgo;
    EXPECT_EQ(mConnection->mRemotePacketLossPercent, 0.5f);
  }
  EXPECT_TRUE(mListener.mMessages.empty());
  // Messages too short for a ping or a pong are data for the listener and change nothing.
  mConnection->mLatency = 0.05f;
  Receive(DatagramBuilder().Data(0, sequence++, {PKT_TYPE_PING, 1, 2}).Finish());
  Receive(DatagramBuilder().Data(0, sequence++, {PKT_TYPE_PONG, 0, 0, 0}).Finish());
  EXPECT_EQ(mConnection->mLatency, 0.05f);
  EXPECT_EQ(mListener.Kinds(), (Bytes{PKT_TYPE_PING, PKT_TYPE_PONG}));
}

TEST_F(NetConnectionTest, AClientTimesOutItsServerAfterTheReleaseDelayAndOthersAfterTheVoiceDelay)
{
  Peer other;
  ZUNetConnection* second = Connect(other);
  struct Case
  {
    const char* mName;
    bool mFirst;
    float mSilence;
    int32 mSuspended;
    bool mTimesOut;
  };
  const Case cases[] = {
      {"server, 9.9 s", true, 9.9f, 0, false},       {"server, 10.1 s", true, 10.1f, 0, true},
      {"other, 3.9 s", false, 3.9f, 0, false},       {"other, 4.1 s", false, 4.1f, 0, true},
      {"server, suspended", true, 100.0f, 1, false}, {"other, suspended", false, 100.0f, 1, false},
  };
  for (const Case& c : cases)
  {
    ZUNetConnection* connection = c.mFirst ? mConnection : second;
    // Update adds the frame time to this timer before it checks it, so one long frame stands for
    // the whole silence.
    connection->mTimeSinceReceive = 0.0f;
    mManager->mTimeoutsSuspended = c.mSuspended;
    mMonitor.mEvents.clear();
    mMonitor.mConnections.clear();
    gFrameDeltaTime = c.mSilence;
    connection->Update();
    EXPECT_EQ(mMonitor.mEvents.size(), c.mTimesOut ? 1u : 0u) << c.mName;
    if (c.mTimesOut)
    {
      EXPECT_EQ(mMonitor.mConnections[0], connection) << c.mName;
    }
  }
  mManager->mTimeoutsSuspended = 0;
}

TEST_F(NetConnectionTest, ATimedOutUpkeepEndsBeforeAcknowledgementsAndPings)
{
  Peer other;
  ZUNetConnection* second = Connect(other);
  // Both timers are past their limits of 1 s and 3 s, so the ack and ping steps would act if
  // reached. The 5 s frame is over the 4 s delay and ends the upkeep first; by then the ping timer
  // has grown to 10.
  second->mAckTimer = 5.0f;
  second->mPingTimer = 5.0f;
  gFrameDeltaTime = 5.0f;
  second->Update();
  EXPECT_EQ(mMonitor.mEvents, std::vector<std::string>{"unresponsive"});
  EXPECT_EQ(second->mPingTimer, 10.0f);  // not reset: the ping step did not run
  second->Flush();
  EXPECT_TRUE(other.ReceiveAll().empty());
}

TEST_F(NetConnectionTest, AClientPingsOnlyItsOtherConnectionsEveryThreeSeconds)
{
  Peer other;
  ZUNetConnection* second = Connect(other);
  second->mTimeSinceReceive = 0.0f;
  int serverPings = 0, otherPings = 0;
  for (int frame = 0; frame < 26; ++frame)  // 6.5 s in quarter seconds
  {
    gFrameDeltaTime = 0.25f;
    gTotalTime += 0.25f;
    // Keeps both connections from timing out, the second after 4 s, since the peers send nothing
    // here.
    mConnection->mTimeSinceReceive = 0.0f;
    second->mTimeSinceReceive = 0.0f;
    mConnection->Update();
    second->Update();
    mConnection->Flush();
    second->Flush();
    // The size and the kind byte pick out pings: 2 bytes for L, 8 of header and 14 of ping, with
    // the kind at index 10.
    for (const Bytes& datagram : mPeer->ReceiveAll())
      serverPings += datagram.size() == 2 + 8 + 14 && datagram[10] == PKT_TYPE_PING;
    for (const Bytes& datagram : other.ReceiveAll())
      otherPings += datagram.size() == 2 + 8 + 14 && datagram[10] == PKT_TYPE_PING;
  }
  EXPECT_EQ(serverPings, 0);
  EXPECT_EQ(otherPings, 2);  // the timer passes 3 s at 3.25 s and again 3.25 s later
}

TEST_F(NetConnectionTest, AcknowledgementsGoOutWhenTheTimerPassesOneSecond)
{
  mConnection->GetChannel(0)->SetListener(&mListener);
  Receive(DatagramBuilder().Kind(0, 0x80000000u, 1).Kind(0, 0x80000001u, 1).Finish());
  // One ack for two messages: it names the higher number, 1, and that covers the one before it. It
  // leaves from Update itself, without a Flush.
  const Bytes ack = {6, 0, 0, 0, 0x01, 0x00, 0x00, 0xC0};
  int acks = 0;
  for (int frame = 0; frame < 9; ++frame)  // 2.25 s
  {
    mConnection->mTimeSinceReceive = 0.0f;
    Step(0.25f);
    for (const Bytes& datagram : mPeer->ReceiveAll())
    {
      EXPECT_EQ(datagram, ack);
      ++acks;
    }
    // Passing 1 s (not reaching it) sends: at 1.25 s and 1.25 s after.
    EXPECT_EQ(acks, frame >= 4 ? (frame >= 9 ? 2 : 1) : 0) << frame;
  }
}

TEST_F(NetConnectionTest, LossStatisticsAreSampledAndSmoothed)
{
  // The first step stops short of the sample time and the second passes it. From 0, each smoothed
  // value takes 0.07 of the sample: 10 gives 0.7 and 2 gives 0.14, and 0.14 / 0.7 is 20 percent.
  // The counters start again at 0.
  mConnection->mNextStatsTime = gTotalTime + 0.05f;
  mConnection->mPacketsRecv = 10.0f;
  mConnection->mPacketsLost = 2.0f;
  Step(0.01f);  // not yet time for a sample
  EXPECT_EQ(mConnection->mPacketsRecv, 10.0f);
  EXPECT_EQ(mConnection->mPacketLossPercent, 0.0f);
  Step(0.05f);
  EXPECT_EQ(mConnection->mPacketsRecv, 0.0f);
  EXPECT_NEAR(mConnection->mSmoothedRecv, 0.7f, 1e-5);
  EXPECT_NEAR(mConnection->mSmoothedLost, 0.14f, 1e-5);
  EXPECT_NEAR(mConnection->mPacketLossPercent, 20.0f, 1e-3);
  EXPECT_NEAR(mConnection->mNextStatsTime, gTotalTime + 0.1f, 1e-4);
  // Unreliable sequence 7 while 3 is the next expected: 5 expected, 4 of them lost.
  Receive(DatagramBuilder().Kind(0, 2, 1).Finish());
  mConnection->mPacketsRecv = 0.0f;
  mConnection->mPacketsLost = 0.0f;
  Receive(DatagramBuilder().Kind(0, 7, 1).Finish());
  EXPECT_EQ(mConnection->mPacketsRecv, 5.0f);
  EXPECT_EQ(mConnection->mPacketsLost, 4.0f);
}

TEST_F(NetConnectionTest, SimulatedLossAtRateZeroNeverDrops)
{
  struct Case
  {
    float mRate;
    int32 mMinDropped;
    int32 mMaxDropped;
  };
  const int32 kDraws = 100000;  // several times the generator's 1 in 32768 zero
  // Rates 0 and 1 must be exact, while 0.5 is random and gets a band of 45 to 55 percent.
  const Case cases[] = {{0.0f, 0, 0}, {1.0f, kDraws, kDraws}, {0.5f, kDraws * 45 / 100, kDraws * 55 / 100}};
  mManager->mSimulateLoss = 1;
  for (const Case& c : cases)
  {
    mManager->mSimulatedLossRate = c.mRate;
    int32 dropped = 0;
    for (int32 i = 0; i < kDraws; ++i)
      dropped += mConnection->ShouldSimulateLoss();
    EXPECT_GE(dropped, c.mMinDropped) << c.mRate;
    EXPECT_LE(dropped, c.mMaxDropped) << c.mRate;
  }
  // Whole datagrams go, voice included; acknowledgements are never dropped.
  mManager->mSimulatedLossRate = 1.0f;
  const uint8 kind = 1;
  const Bytes voice(20, 7);
  mConnection->AppendVoiceData(voice.data(), int32(voice.size()));
  mConnection->Send(&kind, 1, false);
  mConnection->Flush();
  EXPECT_TRUE(mPeer->ReceiveAll().empty());
  // The voice of a dropped datagram stays queued for a later one.
  EXPECT_EQ(mConnection->mVoiceData.GetLength(), 20);
  mConnection->GetChannel(0)->SetListener(&mListener);
  Receive(DatagramBuilder().Kind(0, 0x80000000u, 1).Finish());
  mConnection->SendAcks();
  EXPECT_EQ(mPeer->ReceiveAll().size(), 1u);
  mManager->mSimulateLoss = 0;
}

TEST_F(NetConnectionTest, SimulatedLagHoldsDatagramsUntilDue)
{
  mManager->mSimulatedLag = 0.1f;
  const uint8 kind = 1;
  mConnection->Send(&kind, 1, false);
  mConnection->Flush();
  EXPECT_TRUE(mPeer->ReceiveAll().empty());
  ASSERT_EQ(mConnection->mLaggedDatagrams.GetLength(), 1);
  const float due = mConnection->mLaggedDatagrams[0].mDueTime;
  Step(0.05f);
  EXPECT_TRUE(mPeer->ReceiveAll().empty());
  // Sets the clock to exactly the due time, to show that a datagram leaves on reaching it and need
  // not pass it.
  gTotalTime = due;
  Step(0.0f);
  EXPECT_EQ(mPeer->ReceiveAll(), std::vector<Bytes>{DatagramBuilder().Kind(0, 0, 1).Finish()});
  EXPECT_EQ(mConnection->mLaggedDatagrams.GetLength(), 0);
  // Held datagrams die with their connection (the sanitizers see any leak).
  mConnection->Send(&kind, 1, false);
  mConnection->Flush();
  mManager->mSimulatedLag = 0.0f;
}

TEST_F(NetConnectionTest, VoiceOnlyDatagramsFollowTheVoiceClock)
{
  const Bytes voice = Filled(30, 1);
  mConnection->AppendVoiceData(voice.data(), int32(voice.size()));
  // The voice is due in 0.1 s: the first step reaches 0.05 and the second 0.15. With no message
  // gathered the datagram is L = 0 followed by the voice.
  mConnection->mNextVoiceSendTime = gTotalTime + 0.1f;
  Step(0.05f);
  EXPECT_TRUE(mPeer->ReceiveAll().empty());
  Step(0.1f);
  Bytes expected = {0, 0};
  expected.insert(expected.end(), voice.begin(), voice.end());
  EXPECT_EQ(mPeer->ReceiveAll(), std::vector<Bytes>{expected});
  EXPECT_NEAR(mConnection->mNextVoiceSendTime, gTotalTime + 0.2f, 1e-4);
  // Sending 40000 bytes a second doubles the wait.
  mManager->mAverageBytesSent = 40000;
  // The send time moves on by 0.4 s although there is no voice left, so the wait does not depend
  // on having sent something.
  mConnection->mNextVoiceSendTime = gTotalTime;
  Step(0.0f);
  EXPECT_NEAR(mConnection->mNextVoiceSendTime, gTotalTime + 0.4f, 1e-4);
  EXPECT_TRUE(mPeer->ReceiveAll().empty());  // nothing left to send
}

TEST_F(NetConnectionTest, AFullSentQueueSeversTheConnectionThroughTheMonitor)
{
  // 8 x 1024 bytes unacknowledged: the ring holds at most 8191.
  const Bytes data = Filled(1024, 3);
  for (int i = 0; i < 8; ++i)
    mConnection->Send(data.data(), int32(data.size()), true);
  mConnection->Flush();
  EXPECT_TRUE(mLines->Holds("] because SentQueue for ChannelID=0 is full."));
  EXPECT_TRUE(mLines->Holds("DROPPING CONNECTION [127.0.0.1"));
  // The channel has asked for the drop, but the connection's flag changes in its next upkeep.
  EXPECT_EQ(mConnection->mShouldSeverMe, 0);
  Step(0.01f);
  EXPECT_EQ(mConnection->mShouldSeverMe, 1);
  // The manager hands the request to the monitor after the peer's next datagram.
  mMonitor.mEvents.clear();
  // Goes over the socket, since Receive would bypass the manager, which is what tells the monitor.
  mPeer->SendTo(mPort, DatagramBuilder().Kind(0, 0, 1).Finish());
  mManager->Update();
  EXPECT_EQ(mMonitor.mEvents.front(), "sever");
  EXPECT_EQ(mMonitor.mConnections.front(), mConnection);
}

TEST_F(NetConnectionTest, ChannelTableGrowsOnDemandAndStopsAt65535)
{
  struct Create
  {
    int32 mID;
    bool mMade;
    int32 mTableLength;
  };
  // The table is as long as the highest ID plus one, and IDs in between stay without a channel. A
  // refused ID leaves it as it was. IDs travel in 16 bits, hence the end at 65535.
  const Create creates[] = {
      {5, true, 6}, {2, true, 6}, {-1, false, 6}, {65536, false, 6}, {65535, true, 65536}};
  for (const Create& c : creates)
  {
    NetChannel* channel = mConnection->CreateChannel(c.mID);
    EXPECT_EQ(channel != nullptr, c.mMade) << c.mID;
    if (channel)
    {
      EXPECT_EQ(channel->mChannelID, uint16(c.mID));
      EXPECT_EQ(mConnection->GetChannel(c.mID), channel);
      EXPECT_EQ(mConnection->CreateChannel(c.mID), channel) << "made once";
    }
    EXPECT_EQ(mConnection->mChannels.GetLength(), c.mTableLength) << c.mID;
  }
  EXPECT_EQ(mConnection->GetChannel(3), nullptr);

  struct Empty
  {
    int32 mKeep0;
    int32 mRecreate;
    int32 mTableLength;
    bool mSameChannel0;
  };
  // Keeping channel 0 leaves a table of one whether or not it is to be recreated. Without keeping
  // it, recreating makes a new channel 0, and otherwise the table ends empty.
  const Empty empties[] = {{1, 0, 1, true}, {1, 1, 1, true}, {0, 1, 1, false}, {0, 0, 0, false}};
  for (const Empty& e : empties)
  {
    mConnection->CreateChannel(9);
    NetChannel* channel0 = mConnection->CreateChannel(0);
    mConnection->EmptyChannels(e.mKeep0, e.mRecreate);
    EXPECT_TRUE(
        mLines->Holds("EMPTY CHANNELS " + std::to_string(e.mKeep0) + " " + std::to_string(e.mRecreate)));
    EXPECT_EQ(mConnection->mChannels.GetLength(), e.mTableLength) << e.mKeep0 << e.mRecreate;
    EXPECT_EQ(mConnection->GetChannel(9), nullptr);
    // Checked in one direction: a channel made anew may get the old one's address, so different
    // pointers cannot be expected.
    if (e.mSameChannel0)
    {
      EXPECT_EQ(mConnection->GetChannel(0), channel0);
    }
  }
  // Channel 0 takes the default listener, whenever it is made or set.
  KeepingListener other;
  mConnection->CreateChannel(0);
  EXPECT_EQ(mConnection->GetChannel(0)->mListener, &mListener);
  mConnection->SetDefaultListener(&other);
  EXPECT_EQ(mConnection->GetChannel(0)->mListener, &other);
  EXPECT_EQ(mConnection->mDefaultListener, &other);
}

TEST_F(NetConnectionTest, MemoryReportCountsChannelsAndLogs)
{
  const int32 bare = mConnection->GetAllocatedMemory();
  // The text stops at 0x because the address after it can differ from run to run.
  EXPECT_TRUE(mLines->Holds("NetConnection::GetAllocatedMemory: " + std::to_string(bare) +
                            " bytes ( Connection = 0x"));
  mConnection->CreateChannel(3);
  EXPECT_GT(mConnection->GetAllocatedMemory(), bare);
}

// With the engine object in the host's role.
class NetConnectionHostTest : public ConnectionFixture<ZTEngineTypesTest>
{
protected:
  void SetUp() override
  {
    // The engine object and its host role are set before StartConnection, so the connection finds
    // itself hosting from the start.
    ZTEngineTypesTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartEngineObject());
    gZarnith->SetNetPlayType(ENPT_Host);
    StartConnection();
  }
  void TearDown() override
  {
    // Deleted here, while the engine object still exists; the base TearDown then finds null. The
    // load flag and the role are put back for the next test, and the null check covers a SetUp
    // that failed before the object was made.
    delete mManager;
    mManager = nullptr;
    if (gZarnith)
    {
      gZarnith->mNextGame->mShouldLoadNow = 0;
      gZarnith->SetNetPlayType(ENPT_SinglePlayer);
      gZarnith->SetIsRoot(false);
      gZarnith = nullptr;
    }
    ConnectionFixture<ZTEngineTypesTest>::TearDown();
  }
};

TEST_F(NetConnectionHostTest, AHostSkipsExactlyTheMessagesOfChannelsItHasNot)
{
  // A host does not open channels at a peer's word but steps over each message by its size: 9
  // bytes, 6 for the ack and 48 for the one with 40 bytes of data. The message on channel 0 comes
  // last, so one wrong step would keep it from being read.
  Receive(DatagramBuilder()
              .Kind(9, 0, 1)
              .Ack(9, 0xC0000000u)
              .Data(12, 0x80000000u, Filled(40, 0))
              .Kind(0, 0, 4)
              .Finish());
  EXPECT_EQ(mListener.Kinds(), Bytes{4});
  EXPECT_EQ(mConnection->GetChannel(9), nullptr);
  EXPECT_EQ(mConnection->GetChannel(12), nullptr);
  EXPECT_TRUE(mLines->Holds("NETWARN: Received unknown channelID: 9 while hosting, ignored"));
  EXPECT_TRUE(mLines->Holds("NETWARN: Received unknown channelID: 12 while hosting, ignored"));
  EXPECT_EQ(mManager->mBadPacketCount, 0u);
}

// One datagram of a thousand messages on a channel the host has not opened: a few lines and,
// when the second is over, one that sums up the rest; every message is skipped as before.
TEST_F(NetConnectionHostTest, AFloodOfUnknownChannelMessagesWritesAFewLinesAndOneSummary)
{
  const std::string line = "NETWARN: Received unknown channelID: 9 while hosting, ignored";
  // Counts whole lines, so the summary, which begins with the same text, is not counted as one of
  // them.
  const auto count = [&](const std::string& inText) {
    return std::count(mLines->mLines.begin(), mLines->mLines.end(), inText);
  };
  // 1000 acks of 6 bytes and the last message make 6011 bytes, within the 8192 a datagram may
  // have. Five lines are written, which leaves the 995 of the summary.
  DatagramBuilder flood;
  for (int32 i = 0; i < 1000; ++i)
    flood.Ack(9, 0xC0000000u);
  Receive(flood.Kind(0, 0, 4).Finish());
  EXPECT_EQ(mListener.Kinds(), Bytes{4});
  EXPECT_EQ(count(line), ZCPeerLogLimiter::kLinesPerWindow);
  EXPECT_EQ(mManager->mBadPacketCount, 0u);

  Step(0.5f);
  const std::string summary = "NETWARN: Received unknown channelID: 9 while hosting, ignored (995 more like this)";
  EXPECT_EQ(count(summary), 0);
  Step(0.5f);
  EXPECT_EQ(count(summary), 1);
  Step(1.0f);
  EXPECT_EQ(count(summary), 1);

  // The next second may write again.
  Receive(DatagramBuilder().Ack(9, 0xC0000000u).Finish());
  EXPECT_EQ(count(line), ZCPeerLogLimiter::kLinesPerWindow + 1);
}

// A thousand strangers (a connection each, as a flood from as many ports makes) cause the same
// line: their manager's shared limiter writes a few a second in all, and the summary names the
// last one held back, expanded.
TEST_F(NetConnectionHostTest, StrangersShareOneLimiter)
{
  const ZChar* wideFormat = u"PKT_TYPE_VOIP_HELLO for %d avatars. IP: %ls";
  for (int32 i = 0; i < 1000; ++i)
  {
    // Each stranger is a new connection whose own limiter would let its first line through, so it
    // takes a limit shared through the manager to hold back the flood. 20 lines pass, which leaves
    // 980.
    ZUNetConnection* stranger = mManager->AddConnection(ZFNetAddressFromString(u"127.0.0.9", uint16(2000 + i)));
    ZFPeerLog(stranger, wideFormat, i, u"127.0.0.9");
    mManager->RemoveConnection(stranger);
  }
  const auto starting = [&](const std::string& inText)
  {
    return std::count_if(mLines->mLines.begin(), mLines->mLines.end(),
                         [&](const std::string& inLine) { return inLine.rfind(inText, 0) == 0; });
  };
  EXPECT_EQ(starting("PKT_TYPE_VOIP_HELLO for "), ZUNetManager::kSharedPeerLinesPerWindow);
  // Ends the window; the manager's Update, not a connection's, writes the shared summary.
  gTotalTime += ZCPeerLogLimiter::kWindowSeconds;
  mManager->Update();
  EXPECT_TRUE(mLines->Holds("PKT_TYPE_VOIP_HELLO for 999 avatars. IP: 127.0.0.9 (980 more like this)"));
}

// Peers' lines have an allowance of their own: once it is used up one line says so and theirs
// are dropped, while the engine's own lines go on.
TEST_F(NetConnectionHostTest, PeersLinesStopAtTheirAllowanceAndTheEnginesGoOn)
{
  mManager->mPeerLogAllowance = 200;
  mManager->mPeerLogBytesLeft = 200;
  for (int32 i = 0; i < 20; ++i)
  {
    // A new window for each line, so the limiter holds none back and the allowance alone decides.
    // The 20 lines have 230 characters together, more than the 200 bytes.
    gTotalTime += ZCPeerLogLimiter::kWindowSeconds;
    ZFPeerLog(mConnection, u"peer line %d", i);
  }
  ZFPrintf(gTextWriter, u"the engine's own line");
  EXPECT_TRUE(mLines->Holds("peer line 0"));
  EXPECT_FALSE(mLines->Holds("peer line 19"));
  EXPECT_TRUE(mLines->Holds("Lines caused by peers used up their allowance of 200 bytes: later ones are dropped."));
  EXPECT_TRUE(mLines->Holds("the engine's own line"));
}

TEST_F(NetConnectionHostTest, WhileTheHostLoadsOnlyItsSessionKindIsTaken)
{
  // Two of the four kinds get through while this is set. PKT_TYPE_LOAD_SECTOR, which a waiting
  // client takes, is dropped here.
  gZarnith->mNextGame->mShouldLoadNow = 1;
  Receive(DatagramBuilder()
              .Kind(0, 0, PKT_TYPE_ENTITY_MOVEMENT)
              .Kind(0, 1, PKT_TYPE_PLEASE_DC_ME)
              .Kind(0, 2, PKT_TYPE_LOAD_SECTOR)
              .Kind(0, 3, PKT_TYPE_PROFILE_MANAGER)
              .Finish());
  EXPECT_EQ(mListener.Kinds(), (Bytes{PKT_TYPE_PLEASE_DC_ME, PKT_TYPE_PROFILE_MANAGER}));
}

TEST_F(NetConnectionHostTest, AHostWaits25SecondsForAPeerWhoseAvatarHasNotLoaded)
{
  struct Case
  {
    bool mLoaded;
    float mRelease;
    float mSilence;
    bool mTimesOut;
  };
  // Until the avatar has loaded, 25 s applies whether the release delay is 10 or 100 s. Once it
  // has loaded, the release delay decides: 11 s is over 10, and 26 s is under 100.
  const Case cases[] = {
      {false, 10.0f, 24.0f, false}, {false, 10.0f, 26.0f, true},  {false, 100.0f, 26.0f, true},
      {true, 10.0f, 11.0f, true},   {true, 100.0f, 26.0f, false},
  };
  for (const Case& c : cases)
  {
    mAvatar.mLoaded = c.mLoaded;
    mManager->mReleaseTimeoutDelay = c.mRelease;
    mConnection->mTimeSinceReceive = 0.0f;
    mMonitor.mEvents.clear();
    gFrameDeltaTime = c.mSilence;
    mConnection->Update();
    EXPECT_EQ(mMonitor.mEvents.size(), c.mTimesOut ? 1u : 0u)
        << c.mLoaded << " " << c.mRelease << " " << c.mSilence;
  }
}

TEST_F(NetConnectionHostTest, AHostPingsEveryConnectionWithItsGameTime)
{
  mAvatar.mLoaded = true;
  mAvatar.mGameTime = 42.5f;
  mConnection->mLatency = 0.04f;
  // The loss is 1 / 8 = 12.5 percent, sent as byte 100. The ping timer starts at 3 s, so the 0.01
  // s step passes the limit, and the ping carries the clock as it stands after that step.
  mConnection->mSmoothedRecv = 8.0f;  // 12.5 % loss
  mConnection->mSmoothedLost = 1.0f;
  mConnection->mPingTimer = 3.0f;
  Step(0.01f);
  mConnection->Flush();
  const std::vector<Bytes> got = mPeer->ReceiveAll();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(Bytes(got[0].begin() + 10, got[0].end()), Ping(gTotalTime, 100, 0.04f, 42.5f));
}
}  // namespace
