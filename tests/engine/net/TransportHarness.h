// Two net managers talking through the transport, for the transport tests and the goodput
// benchmark: a manager that opens a connection for any first datagram, a peer that is its
// own connection monitor and listens on channel 0 of every connection, a stepped clock, and
// reliable traffic whose every byte follows from (channel, index) so the receiver can check
// order, loss, duplication and content with no copy of what was sent.
//
// Traffic messages (the data of one channel message):
//   reliable:   u8 14, then length - 1 bytes of TrafficByte(channel, index, i); the length,
//               1 to the generator's maximum, is TrafficLength(channel, index)
//   unreliable: u8 15, u32 a counter that grows with every unreliable send of the channel
// Neither kind is 5 or 6, which the connection takes as ping and pong.
//
// Free of the test framework, so the benchmark shares it.
#pragma once

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "compat/CompatSocket.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/PacketStream.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"

// Opens a connection for the first datagram from any address, as the transport's own tests
// want: the opening datagram of a scenario is no HELLO.
class ZTTestNetManager : public ZUNetManager
{
public:
  bool IsAcceptableFirstPacket(ZUPacketBuffer*) override { return true; }
};

// The transport's clocks, stepped by the caller. The socket layer's delays (the impairment
// layer, the in-memory link) follow the same clock.
class ZTSteppedClock
{
public:
  explicit ZTSteppedClock(double inStart = 100.0)
  {
    sNow = inStart;
    mSavedFrame = gFrameDeltaTime;
    mSavedTotal = gTotalTime;
    gTotalTime = float(sNow);
    gFrameDeltaTime = 0;
    CSSetClock(&Now);
  }
  ~ZTSteppedClock()
  {
    CSSetClock(nullptr);
    gFrameDeltaTime = mSavedFrame;
    gTotalTime = mSavedTotal;
  }
  ZTSteppedClock(const ZTSteppedClock&) = delete;
  ZTSteppedClock& operator=(const ZTSteppedClock&) = delete;

  void Step(double inSeconds)
  {
    sNow += inSeconds;
    gFrameDeltaTime = float(inSeconds);
    gTotalTime = float(sNow);
  }
  static double Now() { return sNow; }

private:
  static inline double sNow = 0;
  float mSavedFrame = 0;
  float mSavedTotal = 0;
};

// The [Net] keys a manager reads at construction: time-outs long enough for any run here.
inline void ZTSetTransportKeys()
{
  gIniCache.SetFloat(u"Config", u"Net", u"ReleaseTimeoutDelay", 10.0f);
  gIniCache.SetFloat(u"Config", u"Net", u"VoipTimeoutDelay", 10.0f);
  gIniCache.SetInt(u"Config", u"Net", u"UseHostMigration", 0);
}

inline uint32 ZTTrafficHash(uint32 inA, uint32 inB, uint32 inC)
{
  uint32 h = inA * 0x9E3779B1u ^ (inB + 0x7F4A7C15u) * 0x85EBCA77u ^ (inC + 1) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

const uint8 kTrafficReliableKind = 14;
const uint8 kTrafficUnreliableKind = 15;

// The reliable messages of one run: inMaxLength 1 to 1192 (a message must fit a datagram);
// inFixedLength above 0 gives every message that length.
struct ZTTrafficShape
{
  int32 mMaxLength = 200;
  int32 mFixedLength = 0;

  int32 Length(uint16 inChannel, uint32 inIndex) const
  {
    if (mFixedLength > 0)
      return mFixedLength;
    return 1 + int32(ZTTrafficHash(inChannel, inIndex, 0xFFFF) % uint32(mMaxLength));
  }
  static uint8 Byte(uint16 inChannel, uint32 inIndex, int32 inAt)
  {
    return uint8(ZTTrafficHash(inChannel, inIndex, uint32(inAt)));
  }
  void Fill(uint16 inChannel, uint32 inIndex, std::vector<uint8>& outData) const
  {
    outData.resize(size_t(Length(inChannel, inIndex)));
    outData[0] = kTrafficReliableKind;
    for (size_t i = 1; i < outData.size(); ++i)
      outData[i] = Byte(inChannel, inIndex, int32(i));
  }
};

// A channel's receiving end: checks each reliable message against the next expected one and
// each unreliable counter against the last delivered.
class ZTTrafficReceiver : public ZIChannelListener
{
public:
  ZTTrafficReceiver(uint16 inChannel, const ZTTrafficShape& inShape) : mChannel(inChannel), mShape(inShape) {}

  bool ReceivePacket(ZUBasePacketInputStream& inStream) override
  {
    uint8 kind = 0;
    inStream.SerializeByte(kind);
    if (kind == kTrafficUnreliableKind)
    {
      uint32 counter = 0;
      inStream.Serialize32Bits(counter);
      if (mUnreliableDelivered > 0 && counter <= mLastUnreliable)
        ++mLateUnreliable;
      mLastUnreliable = counter;
      ++mUnreliableDelivered;
      return true;
    }
    if (kind != kTrafficReliableKind)
    {
      ++mWrongBytes;
      return false;
    }
    // Compared with the message that should come next: a duplicate, a gap or a reordering
    // shows as a wrong length or wrong bytes.
    const int32 length = mShape.Length(mChannel, mReliableDelivered);
    if (inStream.GetBytesLeft() != uint32(length - 1))
      ++mWrongLength;
    for (int32 i = 1; i < length && inStream.GetBytesLeft() > 0; ++i)
    {
      uint8 byte = 0;
      inStream.SerializeByte(byte);
      if (byte != ZTTrafficShape::Byte(mChannel, mReliableDelivered, i))
        ++mWrongBytes;
    }
    // Whatever is left of a wrong message is passed over, so the next one is judged alone.
    while (inStream.GetBytesLeft() > 0)
    {
      uint8 byte = 0;
      inStream.SerializeByte(byte);
    }
    mReliableBytes += uint64(length);
    ++mReliableDelivered;
    return true;
  }
  bool IsAcceptingPackets() override { return true; }

  uint16 mChannel;
  const ZTTrafficShape& mShape;
  uint32 mReliableDelivered = 0;
  uint64 mReliableBytes = 0;
  uint32 mWrongLength = 0;
  uint32 mWrongBytes = 0;
  uint32 mUnreliableDelivered = 0;
  uint32 mLastUnreliable = 0;
  uint32 mLateUnreliable = 0;
};

// A channel's sending end: sends the next reliable messages while the channel's sent queue
// keeps room for them (its ring holds at most 8191 bytes), judged from the acknowledgements
// the channel has taken.
class ZTTrafficSender
{
public:
  static const int32 kSentQueueLimit = 8191;

  ZTTrafficSender(NetChannel* inChannel, const ZTTrafficShape& inShape, uint32 inTotal)
      : mChannel(inChannel), mShape(inShape), mTotal(inTotal)
  {
  }

  // Sends up to inMaxNew reliable messages; returns how many went.
  int32 Pump(int32 inMaxNew)
  {
    Forget();
    int32 sent = 0;
    while (sent < inMaxNew && mNextIndex < mTotal)
    {
      const int32 length = mShape.Length(mChannel->mChannelID, mNextIndex);
      if (mBytesOutstanding + length > kSentQueueLimit)
        break;
      mShape.Fill(mChannel->mChannelID, mNextIndex, mData);
      mOutstanding.push_back({mChannel->mNextReliableSendSeq, length});
      mBytesOutstanding += length;
      mChannel->SendPacket(mData.data(), uint16(length), true);
      ++mNextIndex;
      ++sent;
    }
    return sent;
  }
  void SendUnreliable()
  {
    uint8 data[5] = {kTrafficUnreliableKind};
    const uint32 counter = mNextUnreliable++;
    std::memcpy(data + 1, &counter, 4);
    mChannel->SendPacket(data, 5, false);
  }
  // Every message sent and acknowledged.
  bool IsDone()
  {
    Forget();
    return mNextIndex == mTotal && mOutstanding.empty();
  }

  NetChannel* mChannel;
  const ZTTrafficShape& mShape;
  uint32 mTotal;
  uint32 mNextIndex = 0;
  uint32 mNextUnreliable = 0;
  int32 mBytesOutstanding = 0;

private:
  struct Outstanding
  {
    uint32 mSequence;
    int32 mLength;
  };
  void Forget()
  {
    const uint32 acked = mChannel->mLastAcknowledgedSequenceID;
    if (acked == kNetNothingAcknowledged)
      return;
    while (!mOutstanding.empty() && mOutstanding.front().mSequence <= acked)
    {
      mBytesOutstanding -= mOutstanding.front().mLength;
      mOutstanding.pop_front();
    }
  }

  std::deque<Outstanding> mOutstanding;
  std::vector<uint8> mData;
};

// One side of a run: its own manager, the monitor of its connections, the listener of their
// channel 0, and on the receiving side a traffic receiver on each traffic channel of every
// connection.
class ZTTransportPeer final : public ZIConnectionMonitor, public ZIChannelListener
{
public:
  ZTTransportPeer() { mManager.SetConnectionMonitor(this); }
  // The manager goes first (its connections and channels with it), then the receivers.
  ~ZTTransportPeer() { mManager.SetConnectionMonitor(nullptr); }
  ZTTransportPeer(const ZTTransportPeer&) = delete;
  ZTTransportPeer& operator=(const ZTTransportPeer&) = delete;

  // Binds to inPort (0: one the system picks); the port bound, or 0 on failure.
  uint16 Bind(uint16 inPort, bool inTryNextPort)
  {
    uint16 port = inPort;
    return mManager.Bind(port, inTryNextPort) ? port : 0;
  }
  // Traffic channels 1 .. inCount on every connection made from now on, each with a receiver.
  void ReceiveTraffic(int32 inCount, const ZTTrafficShape* inShape)
  {
    mTrafficChannels = inCount;
    mShape = inShape;
  }
  ZUNetConnection* Connection() const
  {
    return mManager.mConnections.IsEmpty() ? nullptr : mManager.mConnections[0];
  }
  NetChannel* Channel(int32 inID) const
  {
    ZUNetConnection* connection = Connection();
    return connection ? connection->GetChannel(inID) : nullptr;
  }

  void OnConnectionCreated(ZUNetConnection* inConnection) override
  {
    inConnection->SetDefaultListener(this);
    for (int32 id = 1; id <= mTrafficChannels; ++id)
    {
      NetChannel* channel = inConnection->GetChannel(id);
      if (!channel)
        channel = inConnection->CreateChannel(id);
      mReceivers.push_back(std::make_unique<ZTTrafficReceiver>(uint16(id), *mShape));
      channel->SetListener(mReceivers.back().get());
    }
  }
  void OnConnectionUnresponsive(ZUNetConnection*) override { ++mUnresponsive; }
  void OnConnectionSeverRequested(ZUNetConnection*) override { ++mSeverRequests; }
  void OnRefusingHellos(const ZChar*) override {}

  // Channel 0: each message's first four bytes are its debug ID.
  bool ReceivePacket(ZUBasePacketInputStream& inStream) override
  {
    uint32 id = 0;
    inStream.Serialize32Bits(id);
    mReceivedDebugIDs.push_back(int32(id));
    return true;
  }
  bool IsAcceptingPackets() override { return true; }

  std::vector<std::unique_ptr<ZTTrafficReceiver>> mReceivers;
  ZTTestNetManager mManager;
  std::vector<int32> mReceivedDebugIDs;
  int32 mTrafficChannels = 0;
  const ZTTrafficShape* mShape = nullptr;
  int32 mUnresponsive = 0;
  int32 mSeverRequests = 0;
};

// A sender and a receiver with inChannels traffic channels, the sender connected to the
// receiver's port on the current backend. One Frame is what the main loop does for the
// transport: both managers update (receive, then upkeep), the sender queues new messages,
// both connections flush.
class ZTTrafficRun
{
public:
  ZTTrafficRun(ZTSteppedClock& inClock, int32 inChannels, uint32 inMessagesPerChannel,
               const ZTTrafficShape& inShape)
      : mClock(inClock), mShape(inShape)
  {
    mReceiver.ReceiveTraffic(inChannels, &mShape);
    mReceiverPort = mReceiver.Bind(0, false);
    mSenderPort = mSender.Bind(0, false);
    if (mReceiverPort == 0 || mSenderPort == 0)
      return;
    ZUNetConnection* connection =
        mSender.mManager.AddConnection(ZFNetAddressFromString(u"127.0.0.1", mReceiverPort));
    if (!connection)
      return;
    mSenders.reserve(size_t(inChannels));
    for (int32 id = 1; id <= inChannels; ++id)
      mSenders.emplace_back(connection->CreateChannel(id), mShape, inMessagesPerChannel);
  }
  bool IsReady() const { return !mSenders.empty(); }

  // inMaxNewPerChannel: how many new reliable messages a channel may queue this frame.
  void Frame(double inStep, int32 inMaxNewPerChannel, bool inWithUnreliable)
  {
    mClock.Step(inStep);
    mSender.mManager.Update();
    mReceiver.mManager.Update();
    for (ZTTrafficSender& sender : mSenders)
    {
      sender.Pump(inMaxNewPerChannel);
      if (inWithUnreliable)
        sender.SendUnreliable();
    }
    if (ZUNetConnection* connection = mSender.Connection())
      connection->Flush();
    if (ZUNetConnection* connection = mReceiver.Connection())
      connection->Flush();
    ++mFrames;
  }
  bool IsDone()
  {
    for (ZTTrafficSender& sender : mSenders)
      if (!sender.IsDone())
        return false;
    return true;
  }
  uint64 ReliableDelivered() const
  {
    uint64 total = 0;
    for (const auto& receiver : mReceiver.mReceivers)
      total += receiver->mReliableDelivered;
    return total;
  }
  uint64 ReliableBytes() const
  {
    uint64 total = 0;
    for (const auto& receiver : mReceiver.mReceivers)
      total += receiver->mReliableBytes;
    return total;
  }

  ZTSteppedClock& mClock;
  const ZTTrafficShape& mShape;
  ZTTransportPeer mSender;
  ZTTransportPeer mReceiver;
  std::vector<ZTTrafficSender> mSenders;
  uint16 mReceiverPort = 0;
  uint16 mSenderPort = 0;
  int64 mFrames = 0;
};
