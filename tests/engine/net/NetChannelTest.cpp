// Channels as a peer sees them: a manager with one connection on the in-memory link, and a plain
// socket standing for the peer that writes messages by hand and reads what the channel sends
// back (data, acks and nacks). The clock is stepped by hand, so every timer is exact.
#include "engine/net/NetChannel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/PacketStream.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/PacketBuffer.h"
#include "tests/engine/net/NetTestSupport.h"

namespace
{
typedef std::vector<uint8> Bytes;

const uint32 kFirst = kNetFirstReliableSeq;

// One message as it travels; acks and nacks have no length or data.
struct Msg
{
  uint16 mChannel;
  uint32 mWord;
  Bytes mData;

  // The ack and nack bits count only together with the reliable bit. Without it the word is the
  // number of an unreliable message, which has data.
  bool IsAckOrNack() const { return (mWord & kNetReliableBit) && (mWord & (kNetAckBit | kNetNackBit)); }
  bool IsAck() const { return (mWord & kNetReliableBit) && (mWord & kNetAckBit); }
  bool IsNack() const { return IsAckOrNack() && !IsAck(); }
  bool IsData() const { return !IsAckOrNack(); }
  // Clears the parity bit alone. The reliable bit stays, so a data message compares directly with
  // kFirst + n, while a nack still has its own bit on and NackSeqs takes that off too.
  uint32 Seq() const { return mWord & ~kNetParityBit; }
};

Msg Data(uint16 inChannel, uint32 inSeq, Bytes inData, int32 inParity = 0)
{
  return Msg{inChannel, inSeq | (inParity ? kNetParityBit : 0), inData};
}
Msg Ack(uint16 inChannel, uint32 inSeq, int32 inParity = 0)
{
  return Msg{inChannel, inSeq | kNetAckBit | (inParity ? kNetParityBit : 0), {}};
}
Msg Nack(uint16 inChannel, uint32 inSeq, int32 inParity = 0)
{
  return Msg{inChannel, inSeq | kNetNackBit | (inParity ? kNetParityBit : 0), {}};
}
// Data of kind inKind followed by inTag, so deliveries can be told apart.
Bytes Body(uint8 inKind, uint8 inTag, size_t inExtra = 0)
{
  // The size is 2 + inExtra, so Body(40, 1, 1098) makes 1100 bytes. The filler depends on the tag,
  // so bytes that end up in another message show in a comparison.
  Bytes bytes = {inKind, inTag};
  bytes.insert(bytes.end(), inExtra, uint8(inTag ^ 0x5A));
  return bytes;
}

void Put(Bytes& ioBytes, const void* inData, size_t inSize)
{
  const uint8* p = static_cast<const uint8*>(inData);
  ioBytes.insert(ioBytes.end(), p, p + inSize);
}

// Builds a datagram: a 2-byte length, then for each message the channel (2), the word (4) and, for
// data, a length (2) and the bytes. The first two bytes stay free until the total is known, and
// that length leaves itself out.
Bytes Encode(const std::vector<Msg>& inMessages)
{
  Bytes bytes(2);
  for (const Msg& m : inMessages)
  {
    Put(bytes, &m.mChannel, 2);
    Put(bytes, &m.mWord, 4);
    // An ack or nack ends after its 6 header bytes. A length written here would be read as the
    // channel of the next message.
    if (!m.IsAckOrNack())
    {
      const uint16 length = uint16(m.mData.size());
      Put(bytes, &length, 2);
      Put(bytes, m.mData.data(), m.mData.size());
    }
  }
  const uint16 length = uint16(bytes.size() - 2);
  std::memcpy(bytes.data(), &length, 2);
  return bytes;
}

// The messages of one datagram (the voice tail ignored); a malformed one fails the test.
std::vector<Msg> Decode(const Bytes& inDatagram)
{
  std::vector<Msg> out;
  uint16 length = 0;
  EXPECT_GE(inDatagram.size(), 2u);
  std::memcpy(&length, inDatagram.data(), 2);
  size_t at = 2;
  const size_t end = 2 + size_t(length);
  EXPECT_LE(end, inDatagram.size());
  while (at + 6 <= end)
  {
    Msg m;
    std::memcpy(&m.mChannel, &inDatagram[at], 2);
    std::memcpy(&m.mWord, &inDatagram[at + 2], 4);
    at += 6;
    if (!m.IsAckOrNack())
    {
      uint16 n = 0;
      std::memcpy(&n, &inDatagram[at], 2);
      at += 2;
      EXPECT_LE(at + n, end);
      m.mData.assign(inDatagram.begin() + long(at), inDatagram.begin() + long(at + n));
      at += n;
    }
    out.push_back(m);
  }
  EXPECT_EQ(at, end);
  return out;
}

// Records every message it is given. mReadDelta reads that many bytes more (or fewer) than the
// message holds, to stand for a listener that gets a message wrong.
class Recorder : public ZIChannelListener
{
public:
  bool ReceivePacket(ZUBasePacketInputStream& inStream) override
  {
    Bytes bytes(inStream.GetBytesLeft());
    const int32 toRead = int32(bytes.size()) + mReadDelta;
    Bytes read(size_t(toRead > 0 ? toRead : 0));
    if (!read.empty())
      inStream.SerializeBytes(read.data(), uint32(read.size()));
    // The record is copied from the stream's data and not from what was read, so it holds the true
    // message whatever mReadDelta did to the reading.
    std::memcpy(bytes.data(), inStream.GetData(), bytes.size());
    mGot.push_back(bytes);
    ZUNetConnection* connection = inStream.GetConnection();
    // The counters are noted at this moment because the connection's upkeep clears them when it
    // takes its loss sample. -1 stands for a stream without a connection.
    mRecvAtDelivery.push_back(connection ? connection->mPacketsRecv : -1.0f);
    mLostAtDelivery.push_back(connection ? connection->mPacketsLost : -1.0f);
    return true;
  }
  bool IsAcceptingPackets() override { return mAccepting; }

  // The tag byte of every message, in delivery order.
  std::vector<int> Tags() const
  {
    std::vector<int> tags;
    for (const Bytes& b : mGot)
      tags.push_back(b.size() > 1 ? b[1] : -1);
    return tags;
  }

  std::vector<Bytes> mGot;
  std::vector<float> mRecvAtDelivery;
  std::vector<float> mLostAtDelivery;
  int32 mReadDelta = 0;
  bool mAccepting = true;
};

// The machine under test (a manager on the in-memory link with one connection) and its peer.
class ChannelRig
{
public:
  // Needs the socket system started beforehand. Bind fills in the port it got, which tells the
  // peer where to send, and the peer's own port gives the connection its address, so datagrams
  // from mPeer find mConnection.
  void Start()
  {
    CSSetMemoryLink(0, 4096);
    mManager = new ZUNetManager;
    uint16 port = 0;
    ASSERT_TRUE(mManager->Bind(port, true));
    // Both time-outs are far beyond the second or so that a case runs, so a quiet peer does not
    // cost the connection halfway through.
    mManager->mReleaseTimeoutDelay = 1000.0f;
    mManager->mVoipTimeoutDelay = 1000.0f;
    mPeer = ZFCreateBoundSocket(mPeerPort, false);
    ASSERT_FALSE(ZFIsSocketInvalid(mPeer));
    mAddress = ZFMakeSockAddr(0x7F000001, port);
    mConnection = mManager->AddConnection(ZFNetAddressFromString(u"127.0.0.1", mPeerPort));
    mConnection->SetDefaultListener(&mSession);
  }
  // Runs from the test body and again from TearDown. The two resets make the second call do
  // nothing: deleting null has no effect and an invalid socket is not closed again. mConnection
  // goes with the manager and must not be used afterwards.
  void Stop()
  {
    delete mManager;
    mManager = nullptr;
    if (!ZFIsSocketInvalid(mPeer))
      ZFCloseSocket(mPeer);
    mPeer = INVALID_SOCKET;
  }

  NetChannel* Channel(uint16 inID) const { return mConnection->GetChannel(inID); }

  // The peer sends one datagram; the manager takes it in a frame of inStep seconds.
  void PeerSends(const std::vector<Msg>& inMessages, float inStep = 0.01f)
  {
    PeerSendsBytes(Encode(inMessages), inStep);
  }
  void PeerSendsBytes(const Bytes& inDatagram, float inStep = 0.01f)
  {
    ASSERT_EQ(ZFPlatformSendTo(mPeer, inDatagram.data(), int32(inDatagram.size()), mAddress),
              int32(inDatagram.size()));
    Step(inStep);
  }
  // One frame: the clock moves, the manager receives and keeps its connections up, and what the
  // connection gathered goes out (as the main loop does after replication).
  void Step(float inStep)
  {
    // The clock moves before Update because the timers and send times read it. Flush comes last so
    // that what Update caused, such as a resend, is on the link when the step returns and
    // PeerReceives can see it.
    gFrameDeltaTime = inStep;
    gTotalTime += inStep;
    mManager->Update();
    mConnection->Flush();
  }
  void Run(float inSeconds, float inStep = 0.02f)
  {
    // The small margin absorbs the rounding of the summed steps. Without it Run(0.1f) could take a
    // sixth step of 0.02 s and pass a timer the case means to stay short of.
    for (float t = 0; t < inSeconds - 1e-4f; t += inStep)
      Step(inStep);
  }
  // Everything the peer has been sent since the last call, message by message.
  std::vector<Msg> PeerReceives()
  {
    // Reads until the socket reports an error, which is how an empty link shows. Cases also call
    // this just to throw away earlier traffic.
    std::vector<Msg> out;
    uint8 buffer[8192];
    for (;;)
    {
      const int32 n = ZFPlatformReceiveFrom(mPeer, buffer, sizeof(buffer), nullptr);
      if (ZFIsSocketError(n))
        break;
      for (const Msg& m : Decode(Bytes(buffer, buffer + n)))
        out.push_back(m);
    }
    return out;
  }
  // The sequence numbers of the data messages among inMessages.
  static std::vector<uint32> DataSeqs(const std::vector<Msg>& inMessages)
  {
    std::vector<uint32> seqs;
    for (const Msg& m : inMessages)
      if (m.IsData())
        seqs.push_back(m.Seq());
    return seqs;
  }
  static std::vector<uint32> NackSeqs(const std::vector<Msg>& inMessages)
  {
    std::vector<uint32> seqs;
    for (const Msg& m : inMessages)
      if (m.IsNack())
        seqs.push_back(m.Seq() & ~kNetNackBit);
    return seqs;
  }
  // inCount reliable messages of inSize bytes on channel 0, sent and flushed.
  void SendReliable(int inCount, size_t inSize = 10)
  {
    // inSize must be at least 2, as it includes the kind and tag and the unsigned subtraction
    // would wrap. Tags start again from 0 in each call.
    for (int i = 0; i < inCount; ++i)
    {
      Bytes body = Body(40, uint8(i), inSize - 2);
      mConnection->Send(body.data(), int32(body.size()), true);
    }
    mConnection->Flush();
  }

  ZUNetManager* mManager = nullptr;
  ZUNetConnection* mConnection = nullptr;
  SOCKET mPeer = INVALID_SOCKET;
  uint16 mPeerPort = 0;
  ZSockAddrIn mAddress;
  Recorder mSession;
  Recorder mObject;
  ZTKeptLines* mLines = nullptr;
};

struct ChannelCase
{
  const char* mName;
  std::function<void(ChannelRig&)> mRun;
};

std::vector<uint32> Seqs(std::initializer_list<uint32> inOffsets)
{
  std::vector<uint32> seqs;
  for (uint32 offset : inOffsets)
    seqs.push_back(kFirst + offset);
  return seqs;
}

const ChannelCase kChannelCases[] = {
    {"FirstAckOfTheThirdReleasesThree",
     [](ChannelRig& r)
     {
       // An ack covers its own number and the ones before it: acking kFirst + 2 takes the count in
       // transit from 3 to 0, though 0 and 1 were not acked by name.
       r.SendReliable(3);
       EXPECT_EQ(ChannelRig::DataSeqs(r.PeerReceives()), Seqs({0, 1, 2}));
       r.PeerSends({Ack(0, kFirst + 2)});
       NetChannel* c = r.Channel(0);
       EXPECT_EQ(c->mLastAcknowledgedSequenceID, kFirst + 2);
       EXPECT_EQ(c->mUnacknowledgedPacketsInTransit, 0);
       EXPECT_TRUE(c->mSentQueue == nullptr || c->mSentQueue->mEntries.IsEmpty());
       EXPECT_EQ(c->mIgnoredAckCount, 0u);
     }},
    {"StaleAckChangesNothingButResetsTheNoProgressTimer",
     [](ChannelRig& r)
     {
       // Numbers 0 and 1 are sent and acked, then 2 stays in transit. One quiet second brings the
       // timer near 1 s, still short of the resend after no progress.
       r.SendReliable(2);
       r.PeerSends({Ack(0, kFirst + 1)});
       r.SendReliable(1);
       r.Run(1.0f);
       NetChannel* c = r.Channel(0);
       EXPECT_GT(c->mNoProgressTimer, 0.9f);
       for (uint32 stale : {kFirst + 1, kFirst})
       {
         r.PeerSends({Ack(0, stale)}, 0.01f);
         // The ack is handled before the timer takes the frame's time, so the step ends at its own
         // 0.01 s and not at 0.
         EXPECT_NEAR(c->mNoProgressTimer, 0.01f, 1e-4f);
         EXPECT_EQ(c->mLastAcknowledgedSequenceID, kFirst + 1);
         EXPECT_EQ(c->mUnacknowledgedPacketsInTransit, 1);
       }
       EXPECT_EQ(c->mIgnoredAckCount, 0u);
     }},
    {"FortyFirstIsHeldBackUntilAnAckOpensTheWindow",
     [](ChannelRig& r)
     {
       // Of 41 messages 40 may be in transit. The last waits in the sent queue with a send time of
       // 0, which marks it as not yet sent.
       r.SendReliable(41);
       NetChannel* c = r.Channel(0);
       std::vector<uint32> first40;
       for (uint32 i = 0; i < 40; ++i)
         first40.push_back(kFirst + i);
       EXPECT_EQ(ChannelRig::DataSeqs(r.PeerReceives()), first40);
       EXPECT_EQ(c->mUnacknowledgedPacketsInTransit, 40);
       ASSERT_EQ(c->mSentQueue->mEntries.GetLength(), 41);
       EXPECT_EQ(c->mSentQueue->mEntries[40].mTimeSent, 0.0f);
       // Half a second is past the 0.4 s age for resending on an ack but short of the no-progress
       // resend, so what goes out below is the ack's doing.
       r.Run(0.5f, 0.05f);
       r.PeerReceives();
       r.PeerSends({Ack(0, kFirst)});
       // The 39 older than 0.4 s go again, and the held-back one goes out for the first time.
       std::vector<uint32> expected(first40.begin() + 1, first40.end());
       expected.push_back(kFirst + 40);
       EXPECT_EQ(ChannelRig::DataSeqs(r.PeerReceives()), expected);
       ASSERT_EQ(c->mSentQueue->mEntries.GetLength(), 40);
       EXPECT_EQ(c->mSentQueue->mEntries[39].mTimeSent, gTotalTime);
       EXPECT_EQ(c->mUnacknowledgedPacketsInTransit, 40);
       EXPECT_EQ(c->mLastSentSequenceID, kFirst + 40);
     }},
    {"WholeSentQueueGoesAgainAfterNoProgress",
     [](ChannelRig& r)
     {
       // The limit lies between the two checks: nothing after 1.18 s, each message once by 1.28 s.
       // The count stays at 3, since a resend puts no new message in transit.
       r.SendReliable(3);
       r.PeerReceives();
       r.Run(1.18f);
       EXPECT_TRUE(ChannelRig::DataSeqs(r.PeerReceives()).empty());
       r.Run(0.1f);
       EXPECT_EQ(ChannelRig::DataSeqs(r.PeerReceives()), Seqs({0, 1, 2}));
       EXPECT_EQ(r.Channel(0)->mUnacknowledgedPacketsInTransit, 3);
     }},
    {"GapIsFilledInOrderAndNackedATenthOfASecondLater",
     [](ChannelRig& r)
     {
       r.PeerSends({Data(0, kFirst, Body(40, 0))});
       r.PeerSends({Data(0, kFirst + 2, Body(40, 2))});
       EXPECT_EQ(r.mSession.Tags(), (std::vector<int>{0}));
       const float gapSeen = gTotalTime;
       float nackAt = -1;
       // Small steps find the moment of the nack. If none comes within 20 of them, nackAt stays -1
       // and fails the check.
       for (int i = 0; i < 20 && nackAt < 0; ++i)
       {
         r.Step(0.01f);
         if (!ChannelRig::NackSeqs(r.PeerReceives()).empty())
           nackAt = gTotalTime;
       }
       EXPECT_NEAR(nackAt - gapSeen, 0.1f, 0.025f);
       r.PeerSends({Data(0, kFirst + 1, Body(40, 1))});
       EXPECT_EQ(r.mSession.Tags(), (std::vector<int>{0, 1, 2}));
       EXPECT_EQ(r.Channel(0)->mNackPending, 0);
       EXPECT_EQ(r.Channel(0)->mNextReliableRecvSeq, kFirst + 3);
     }},
    {"NackNamesTheMissingOneAndRepeatsEveryHalfSecond",
     [](ChannelRig& r)
     {
       // The nack goes out near 0.1 s and again near 0.6 s. The three runs end at about 0.2, 0.5
       // and 0.65 s, so they see one, none and one.
       r.PeerSends({Data(0, kFirst + 1, Body(40, 1))});
       r.Run(0.2f, 0.01f);
       EXPECT_EQ(ChannelRig::NackSeqs(r.PeerReceives()), Seqs({0}));
       r.Run(0.3f, 0.01f);
       EXPECT_TRUE(ChannelRig::NackSeqs(r.PeerReceives()).empty());
       r.Run(0.15f, 0.01f);
       EXPECT_EQ(ChannelRig::NackSeqs(r.PeerReceives()), Seqs({0}));
     }},
    {"SameEarlyMessageTwiceIsQueuedOnce",
     [](ChannelRig& r)
     {
       r.PeerSends({Data(0, kFirst + 2, Body(40, 2))});
       r.PeerSends({Data(0, kFirst + 2, Body(40, 2))}, 0);
       ASSERT_NE(r.Channel(0)->mOutOfOrderQueue, nullptr);
       EXPECT_EQ(r.Channel(0)->mOutOfOrderQueue->mEntries.GetLength(), 1);
       r.PeerSends({Data(0, kFirst, Body(40, 0)), Data(0, kFirst + 1, Body(40, 1))});
       EXPECT_EQ(r.mSession.Tags(), (std::vector<int>{0, 1, 2}));
     }},
    {"MessagesWaitForTheObjectThatTakesTheirChannel",
     [](ChannelRig& r)
     {
       // Nothing listens on channel 7 yet, so even messages in the right order go to the queue and
       // the next expected number does not move. Resent copies in the other order add nothing.
       r.PeerSends({Data(7, kFirst, Body(14, 0)), Data(7, kFirst + 1, Body(14, 1))});
       r.PeerSends({Data(7, kFirst + 1, Body(14, 1)), Data(7, kFirst, Body(14, 0))});  // resent
       NetChannel* c = r.Channel(7);
       ASSERT_NE(c, nullptr);
       EXPECT_TRUE(r.mSession.mGot.empty());
       EXPECT_EQ(c->mNextReliableRecvSeq, kFirst);
       // Setting the listener delivers the waiting messages at once, in order, without a frame in
       // between.
       c->SetListener(&r.mObject);
       EXPECT_EQ(r.mObject.Tags(), (std::vector<int>{0, 1}));
       r.PeerSends({Data(7, kFirst + 2, Body(14, 2))});
       EXPECT_EQ(r.mObject.Tags(), (std::vector<int>{0, 1, 2}));
       EXPECT_TRUE(r.mSession.mGot.empty());
       EXPECT_TRUE(c->mOutOfOrderQueue == nullptr || c->mOutOfOrderQueue->mEntries.IsEmpty());
     }},
    {"UnreliableCountsExpectedAndLostAndDropsLateOnes",
     [](ChannelRig& r)
     {
       // After 2 the channel expects 3; 7 then counts 3 to 7 expected and 3 to 6 lost.
       r.PeerSends({Data(0, 2, Body(13, 2)), Data(0, 7, Body(13, 7)), Data(0, 2, Body(13, 9))});
       // The third message repeats number 2 when 8 is expected, so it is dropped. Its tag 9 would
       // show if it were not.
       EXPECT_EQ(r.mSession.Tags(), (std::vector<int>{2, 7}));
       ASSERT_EQ(r.mSession.mRecvAtDelivery.size(), 2u);
       EXPECT_EQ(r.mSession.mRecvAtDelivery[1] - r.mSession.mRecvAtDelivery[0], 5.0f);
       EXPECT_EQ(r.mSession.mLostAtDelivery[1] - r.mSession.mLostAtDelivery[0], 4.0f);
       EXPECT_EQ(r.Channel(0)->mNextUnreliableRecvSeq, 8u);
     }},
    {"OtherParityDropsGameTrafficButHandlesSessionKinds",
     [](ChannelRig& r)
     {
       // The peer's messages have parity 0 while the manager is at 1. Kinds 13 and 11 are dropped;
       // 2, 0, 35 and 26 get through, which leaves tags 2 to 5. The last message has the matching
       // bit, so kind 13 is delivered.
       r.mManager->mParity = 1;
       r.PeerSends({Data(0, 0, Body(13, 1)), Data(0, 1, Body(2, 2)), Data(0, kFirst, Body(0, 3)),
                    Data(0, 2, Body(35, 4)), Data(0, 3, Body(26, 5)), Data(0, 4, Body(11, 6))});
       EXPECT_EQ(r.mSession.Tags(), (std::vector<int>{2, 3, 4, 5}));
       EXPECT_TRUE(r.mLines->Holds(" Discarded packet with wrong PARITY"));
       EXPECT_TRUE(r.mLines->Holds(" Recv packet with wrong PARITY, but handling it anyway."));
       r.PeerSends({Data(0, 5, Body(13, 7), 1)});
       EXPECT_EQ(r.mSession.Tags(), (std::vector<int>{2, 3, 4, 5, 7}));
     }},
    {"AckOrNackOfTheOtherParityIsDropped",
     [](ChannelRig& r)
     {
       r.SendReliable(2);
       r.PeerReceives();
       // Makes both messages older than 0.4 s, so a wrongly accepted ack or nack would show as a
       // changed count or a resend.
       r.Run(0.5f, 0.05f);
       r.PeerSends({Ack(0, kFirst + 1, 1), Nack(0, kFirst, 1)});
       EXPECT_TRUE(r.mLines->Holds(" Dropping ack with mismatch PARITY"));
       EXPECT_TRUE(r.mLines->Holds(" Dropping nack with mismatch PARITY"));
       EXPECT_EQ(r.Channel(0)->mUnacknowledgedPacketsInTransit, 2);
       EXPECT_TRUE(ChannelRig::DataSeqs(r.PeerReceives()).empty());
       r.PeerSends({Nack(0, kFirst + 1)});
       EXPECT_EQ(ChannelRig::DataSeqs(r.PeerReceives()), Seqs({1}));
     }},
    {"AckOfWhatWasNeverSentIsIgnoredAndCounted",
     [](ChannelRig& r)
     {
       r.PeerSends({Ack(0, kFirst)});
       NetChannel* c = r.Channel(0);
       EXPECT_EQ(c->mIgnoredAckCount, 1u);
       EXPECT_EQ(c->mLastAcknowledgedSequenceID, kNetNothingAcknowledged);
       r.SendReliable(2);
       // With numbers 0 and 1 sent, an ack of 5 and one far ahead both name unsent messages, which
       // raises the count from 1 to 3. Neither may release what is in transit.
       r.PeerSends({Ack(0, kFirst + 5), Ack(0, kFirst + 0xfffff0)});
       EXPECT_EQ(c->mIgnoredAckCount, 3u);
       EXPECT_EQ(c->mUnacknowledgedPacketsInTransit, 2);
       r.PeerSends({Ack(0, kFirst + 1)});
       EXPECT_EQ(c->mUnacknowledgedPacketsInTransit, 0);
       EXPECT_EQ(c->mIgnoredAckCount, 3u);
     }},
    {"ListenerReadingShortOrPastIsCountedAndTheNextMessageIsIntact",
     [](ChannelRig& r)
     {
       // The 6-byte messages are read for 5 and then for 9 bytes. The next message is found by its
       // length field, not by where the listener stopped, so it stays intact. Two messages for
       // each of two deltas make 4 malformed ones, while the datagram itself is not counted as
       // bad.
       for (int32 delta : {-1, 3})
       {
         r.mSession.mReadDelta = delta;
         r.mSession.mGot.clear();
         const uint32 seq = r.Channel(0)->mNextUnreliableRecvSeq;
         const uint32 bad = r.mManager->mBadPacketCount;
         r.PeerSends({Data(0, seq, Body(13, 1, 4)), Data(0, seq + 1, Body(13, 2, 4))});
         EXPECT_EQ(r.mSession.Tags(), (std::vector<int>{1, 2})) << delta;
         EXPECT_EQ(r.mSession.mGot[1], Body(13, 2, 4)) << delta;
         EXPECT_EQ(r.mManager->mBadPacketCount, bad) << delta;
       }
       EXPECT_EQ(r.Channel(0)->mMalformedMessageCount, 4u);
       r.mSession.mReadDelta = 0;
       r.PeerSends({Data(0, 100, Body(13, 3))});
       EXPECT_EQ(r.Channel(0)->mMalformedMessageCount, 4u);
     }},
    {"EarlyMessagesTooFarAheadOrTooManyAreDropped",
     [](ChannelRig& r)
     {
       NetChannel* c = r.Channel(0);
       r.PeerSends({Data(0, kFirst + 1025, Body(40, 1)), Data(0, kFirst + 1024, Body(40, 2))});
       EXPECT_EQ(c->mDroppedEarlyCount, 1u);
       ASSERT_NE(c->mOutOfOrderQueue, nullptr);
       EXPECT_EQ(c->mOutOfOrderQueue->mEntries.GetLength(), 1);
       // Offsets 1 to 256 meet a queue that already holds the entry at 1024. 255 of them bring it
       // to 256, the limit, and the last is dropped, which makes two drops in total.
       for (uint32 batch = 0; batch < 4; ++batch)
       {
         std::vector<Msg> messages;
         for (uint32 i = 1; i <= 64; ++i)
           messages.push_back(Data(0, kFirst + batch * 64 + i, Body(40, uint8(i))));
         r.PeerSends(messages, 0);
       }
       EXPECT_EQ(c->mOutOfOrderQueue->mEntries.GetLength(), NetChannel::kMaxOutOfOrderEntries);
       EXPECT_EQ(c->mDroppedEarlyCount, 2u);
       // The first gap filled: everything queued in order goes out.
       r.PeerSends({Data(0, kFirst, Body(40, 0))});
       // Delivery covers offsets 0 to 255 and stops there, as 256 was dropped; the entry at 1024
       // goes on waiting.
       EXPECT_EQ(r.mSession.mGot.size(), 256u);
       EXPECT_EQ(c->mNextReliableRecvSeq, kFirst + 256);
     }},
    {"EarlyDataAcrossTheRingEndArrivesIntact",
     [](ChannelRig& r)
     {
       // Six early messages of 1100 bytes, then the gap: the ring's read position ends at 6600,
       // so the next early ones cross the ring's end.
       for (int round = 0; round < 2; ++round)
       {
         // In the second round the first early message fills 6600 to 7700 and the second would run
         // to 8800, past the end of the 8192-byte ring, so it is stored in two pieces.
         const uint32 base = r.Channel(0)->mNextReliableRecvSeq;
         for (uint32 i = 1; i <= 6; ++i)
           r.PeerSends({Data(0, base + i, Body(40, uint8(round * 10 + i), 1098))}, 0);
         // A zero frame time keeps the emptied queue (and its ring positions) for the next round.
         r.PeerSends({Data(0, base, Body(40, uint8(round * 10)))}, 0);
       }
       ASSERT_EQ(r.mSession.mGot.size(), 14u);
       for (size_t i = 0; i < 14; ++i)
       {
         // Each round delivers seven messages, the first being the short one that filled the gap.
         // Index 8 is round 1, place 1, so tag 11.
         const uint8 tag = uint8((i / 7) * 10 + i % 7);
         EXPECT_EQ(r.mSession.mGot[i], Body(40, tag, i % 7 == 0 ? 0 : 1098)) << i;
       }
     }},
    {"EmptyEarlyMessageLeavesTheQueueOnceDelivered",
     [](ChannelRig& r)
     {
       // The empty one shares its ring position with the message queued after it, which is
       // delivered and discarded first.
       r.PeerSends({Data(0, kFirst + 3, Bytes()), Data(0, kFirst + 1, Body(40, 1, 3))}, 0);
       // Message 0 releases 1, and later 2 releases the empty 3. That one has no kind byte, so it
       // is counted as malformed and not delivered, yet the expected number moves past it to
       // kFirst + 4.
       r.PeerSends({Data(0, kFirst, Body(40, 0))}, 0);
       r.PeerSends({Data(0, kFirst + 2, Body(40, 2))}, 0);
       NetChannel* c = r.Channel(0);
       EXPECT_EQ(r.mSession.Tags(), (std::vector<int>{0, 1, 2}));
       EXPECT_EQ(c->mNextReliableRecvSeq, kFirst + 4);
       EXPECT_EQ(c->mMalformedMessageCount, 1u);  // nothing to dispatch on
       ASSERT_NE(c->mOutOfOrderQueue, nullptr);
       EXPECT_TRUE(c->mOutOfOrderQueue->mEntries.IsEmpty());
     }},
    {"DataRunningPastTheDatagramIsRejected",
     [](ChannelRig& r)
     {
       // The second message says it has 42 bytes, but 20 are cut off. The datagram's own length is
       // corrected to fit, so the fault lies in the message's length alone. The message before it
       // is still delivered.
       Bytes datagram = Encode({Data(0, 0, Body(13, 1)), Data(0, 1, Body(13, 2, 40))});
       datagram.resize(datagram.size() - 20);
       const uint16 length = uint16(datagram.size() - 2);
       std::memcpy(datagram.data(), &length, 2);
       const uint32 bad = r.mManager->mBadPacketCount;
       r.PeerSendsBytes(datagram);
       EXPECT_EQ(r.mSession.Tags(), (std::vector<int>{1}));
       EXPECT_EQ(r.mManager->mBadPacketCount, bad + 1);
     }},
    {"FullSentQueueDropsTheConnection",
     [](ChannelRig& r)
     {
       // Eight messages take 8000 bytes of a ring that holds 8191; a ninth does not fit.
       r.SendReliable(8, 1000);
       EXPECT_EQ(r.Channel(0)->mShouldDropConnection, 0);
       r.SendReliable(1, 1000);
       EXPECT_TRUE(
           r.mLines->Holds("DROPPING CONNECTION [127.0.0.1] because SentQueue for ChannelID=0 is full."));
       EXPECT_EQ(r.Channel(0)->mShouldDropConnection, 1);
       EXPECT_EQ(r.Channel(0)->mSentQueue->mEntries.GetLength(), 8);
       // Still sent once, as the window had room.
       EXPECT_EQ(ChannelRig::DataSeqs(r.PeerReceives()).size(), 9u);
       // The channel sets its own flag and the connection picks it up in its next upkeep, so a
       // step is needed first.
       r.Step(0.01f);
       EXPECT_EQ(r.mConnection->mShouldSeverMe, 1);
     }},
    {"FirstLoadSectorToASwappedPeerHasItsSequenceSwapped",
     [](ChannelRig& r)
     {
       // 0x80000000 with its bytes reversed is 0x00000080. The parity bit is added on top without
       // being reversed. The second message of the same kind goes out in the usual order.
       r.mConnection->mPeerByteOrderSwapped = 1;
       r.mManager->mParity = 1;
       const Bytes loadSector = Body(2, 0);
       r.mConnection->Send(loadSector.data(), 2, true);
       r.mConnection->Send(loadSector.data(), 2, true);
       r.mConnection->Flush();
       std::vector<uint32> words;
       for (const Msg& m : r.PeerReceives())
         words.push_back(m.mWord);
       EXPECT_EQ(words, (std::vector<uint32>{0x00000080u | kNetParityBit, (kFirst + 1) | kNetParityBit}));
       // Passes the no-progress limit. The resend must give the same words, so the swap has to
       // hold each time the first message is sent.
       r.Run(1.3f);
       words.clear();
       for (const Msg& m : r.PeerReceives())
         if (m.IsData())
           words.push_back(m.mWord);
       EXPECT_EQ(words, (std::vector<uint32>{0x00000080u | kNetParityBit, (kFirst + 1) | kNetParityBit}));
     }},
    {"QueuesGoBackToThePoolAfterAFrameEmpty",
     [](ChannelRig& r)
     {
       // Sending takes one queue from the pool. An ack with a zero frame time empties it without
       // giving it back; the next frame that has a length does.
       const int32 inUse = gPacketQueuePool.mHandlesInUse;
       r.SendReliable(2);
       EXPECT_EQ(gPacketQueuePool.mHandlesInUse, inUse + 1);
       r.PeerSends({Ack(0, kFirst + 1)}, 0);
       ASSERT_NE(r.Channel(0)->mSentQueue, nullptr);  // a zero frame time keeps it
       r.Step(0.01f);
       EXPECT_EQ(r.Channel(0)->mSentQueue, nullptr);
       EXPECT_EQ(gPacketQueuePool.mHandlesInUse, inUse);
     }},
    {"NoFreeQueueDropsTheEarlyMessageUntilOneIsBack",
     [](ChannelRig& r)
     {
       std::vector<ZUPacketQueue*> taken;
       // With the mark already at the number of blocks, emptying the pool does not set a new one.
       gMaxQueuesInUseSinceLastLoad = gPacketQueuePool.mBlocks.GetLength();
       while (gPacketQueuePool.mFirstFreePtr)
         taken.push_back(ZFTakePacketQueue());
       r.PeerSends({Data(0, kFirst + 1, Body(40, 1))});
       r.PeerSends({Data(0, kFirst + 2, Body(40, 2))});
       EXPECT_EQ(r.Channel(0)->mDroppedEarlyCount, 2u);
       int logged = 0;
       for (const std::string& line : r.mLines->mLines)
         logged += line.find("No free packet queue") != std::string::npos;
       EXPECT_EQ(logged, 1);
       // The queues must go back, both for the rest of this case and because later tests share the
       // pool.
       for (ZUPacketQueue* queue : taken)
         ZFReturnPacketQueue(queue);
       r.PeerSends({Data(0, kFirst + 2, Body(40, 2)), Data(0, kFirst + 1, Body(40, 1)),
                    Data(0, kFirst, Body(40, 0))});
       EXPECT_EQ(r.mSession.Tags(), (std::vector<int>{0, 1, 2}));
     }},
    {"NewHighWaterMarkOfQueuesIsLogged",
     [](ChannelRig& r)
     {
       // Setting the mark to the present use makes the next queue taken a new maximum, whatever
       // earlier tests reached.
       gMaxQueuesInUseSinceLastLoad = gPacketQueuePool.mHandlesInUse;
       r.SendReliable(1);
       const std::string line =
           "gMaxQueuesInUseSinceLastLoad: " + std::to_string(gPacketQueuePool.mHandlesInUse);
       EXPECT_TRUE(r.mLines->Holds(line));
       EXPECT_EQ(gMaxQueuesInUseSinceLastLoad, gPacketQueuePool.mHandlesInUse);
     }},
};

class NetChannelTest : public ZTNetTest, public ::testing::WithParamInterface<ChannelCase>
{
protected:
  void SetUp() override
  {
    StartSockets(ECSB_Memory);
    gFrameDeltaTime = 0;
    mRig.mLines = mLines;
    mRig.Start();
  }
  void TearDown() override
  {
    mRig.Stop();
    ZTNetTest::TearDown();
  }
  ChannelRig mRig;
};

TEST_P(NetChannelTest, Case)
{
  const int32 inUse = gPacketQueuePool.mHandlesInUse;
  GetParam().mRun(mRig);
  // An ASSERT that fails inside the case leaves just the case's lambda, so this still runs. The
  // count may end lower than it began, since Stop also returns any queue the rig held before the
  // case.
  mRig.Stop();
  // Deleting the connection gives every queue back.
  EXPECT_LE(gPacketQueuePool.mHandlesInUse, inUse);
}

void PrintTo(const ChannelCase& inCase, std::ostream* outStream)
{
  *outStream << inCase.mName;
}

INSTANTIATE_TEST_SUITE_P(Channels, NetChannelTest, ::testing::ValuesIn(kChannelCases),
                         [](const ::testing::TestParamInfo<ChannelCase>& inInfo)
                         { return std::string(inInfo.param.mName); });

// The base input stream over received bytes: it never reads past them, and once a read runs
// short every later read gives zeros.
TEST(PacketStreamTest, ShortReadGivesZerosAndTheErrorSticks)
{
  // From the start, a 16-bit read takes 1 and 2 and a 32-bit read the other four. With one byte
  // skipped, 2 and 3 are read and three bytes are left, too few for 32 bits, so the value is 0 and
  // the stream turns corrupt.
  const uint8 bytes[] = {1, 2, 3, 4, 5, 6};
  struct Case
  {
    const char* mName;
    int32 mSameByteOrder;
    uint32 mSkipFirst;
    uint16 mFirst16;
    uint32 mThen32;
    bool mCorrupt;
  };
  const Case cases[] = {
      {"whole", 1, 0, 0x0201, 0x06050403, false},
      {"swapped", 0, 0, 0x0102, 0x03040506, false},
      {"32 bits short", 1, 1, 0x0302, 0, true},
  };
  for (const Case& c : cases)
  {
    ZUBasePacketInputStream stream(bytes, sizeof(bytes), nullptr, c.mSameByteOrder);
    EXPECT_TRUE(stream.Skip(c.mSkipFirst)) << c.mName;
    uint16 first = 0;
    uint32 then = 0xFFFFFFFF;
    stream.Serialize16Bits(first);
    stream.Serialize32Bits(then);
    EXPECT_EQ(first, c.mFirst16) << c.mName;
    EXPECT_EQ(then, c.mThen32) << c.mName;
    EXPECT_EQ(stream.IsCorrupt(), c.mCorrupt) << c.mName;
    if (c.mCorrupt)
    {
      // A byte is still there, but a corrupt stream reads nothing more.
      uint8 next = 0xFF;
      stream.SerializeByte(next);
      EXPECT_EQ(next, 0) << c.mName;
      // One skipped and two read bytes make 3; the failed read did not move the position.
      EXPECT_EQ(stream.GetHeadPos(), 3u) << c.mName;
      EXPECT_FALSE(stream.Skip(1)) << c.mName;
    }
  }
}

class PacketStreamNetTest : public ZTNetTest
{
};

TEST_F(PacketStreamNetTest, ReadsAPeerOfTheOtherByteOrderThroughItsConnection)
{
  StartSockets(ECSB_Memory);
  ZUNetManager manager;
  ZUNetConnection connection(ZFNetAddressFromString(u"127.0.0.1", 9), &manager);
  const uint8 peerWrote[] = {0x01, 0x02};  // 0x0102 in the other byte order
  for (int32 swapped : {0, 1})
  {
    connection.mPeerByteOrderSwapped = swapped;
    ZUPacketBuffer packet(16);
    const uint8 skipped = 0xEE;
    packet.Write(&skipped, 1);
    packet.Write(peerWrote, 2);
    // The stream begins at the packet's position, so the first byte, 0xEE, is left out and two
    // remain.
    packet.mPosition = 1;
    ZUBasePacketInputStream stream(packet, &connection);
    EXPECT_EQ(stream.GetSize(), 2u);
    EXPECT_EQ(stream.GetConnection(), &connection);
    uint16 value = 0;
    stream.Serialize16Bits(value);
    // This machine reads 01 02 as 0x0201; with the flag set the stream reverses it to 0x0102.
    EXPECT_EQ(value, swapped ? 0x0102 : 0x0201);
  }
}
}  // namespace
