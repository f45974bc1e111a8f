// One peer as this machine sees it: its address, its channels, the datagram being gathered for
// it, the voice bytes waiting for a datagram's tail, its timers and its latency and loss.
//
// Game datagram (the UDP payload), every multi-byte value in the sender's byte order (read
// swapped when mPeerByteOrderSwapped is set):
//   0      2  L: u16 length of the message part
//   2      L  messages, back to back
//   2 + L  .. voice tail: whole voice units, possibly none
// A datagram built here is at most kDesiredPacketSize (1200) bytes, voice included; received
// ones may be up to 8192. A datagram whose L runs past its end is rejected whole.
//
// Message:
//   0  2  channel ID (u16)
//   2  4  header word: bit 31 reliable, 30 acknowledgement, 29 negative acknowledgement,
//         28 the sender's parity; the rest (with bit 31) the sequence number
//   6  2  data length n (u16); absent in acknowledgements and negative acknowledgements
//   8  n  data; its first byte is the kind the listener dispatches on
//
// The connection consumes two kinds itself, on whatever channel they arrive (it sends them
// unreliably on channel 0):
//   ping: u8 5, f32 sender's time, u8 sender's loss in eighths of a percent (capped at 31.9 %),
//         f32 sender's latency, f32 sender's game time (0 without a running game)
//   pong: u8 6, f32 the ping's time echoed, u8 sender's loss as above
//
// Any read that runs short of a received datagram drops the rest of that datagram and counts it
// in the manager's mBadPacketCount; nothing a peer sends can assert.
#pragma once

#include "engine/net/NetAddress.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

class ZUNetManager;
class ZUPacketBuffer;
class ZIChannelListener;
class ZUBasePacketInputStream;
class NetChannel;
class ZUNetConnection;

// Holds back log lines peers can make this machine repeat at will (one per message sent): each
// format text is written at most mLinesPerWindow times in a window of kWindowSeconds; the lines
// held back are summed up in one line when the window ends: the last one held back, expanded,
// then "(n more like this)". Each connection has one for its own lines, and its manager one that
// all peers share. Lines and summaries are charged to mManager's allowance for peers' lines
// (ZFWritePeerLine).
class ZCPeerLogLimiter
{
public:
  static constexpr int32 kLinesPerWindow = 5;
  static constexpr float kWindowSeconds = 1.0f;

  explicit ZCPeerLogLimiter(int32 inLinesPerWindow = kLinesPerWindow) : mLinesPerWindow(inLinesPerWindow) {}

  // True when a line of inFormat may be written at inNow; inText is that line as written (the
  // summary of held-back lines shows the last of them). A window of inFormat that has ended, or
  // that starts after inNow (a clock set back), first writes its summary.
  bool Allow(const ZChar* inFormat, float inNow, const ZChar* inText = nullptr);
  // Writes the summaries of the windows that ended by inNow.
  void Flush(float inNow);
  // Writes every summary still held, ended or not.
  void FlushAll();

  ZUNetManager* mManager = nullptr;

private:
  struct Entry
  {
    const ZChar* mFormat;
    float mWindowStart;
    int32 mWritten;
    int32 mHeldBack;
    ZUString mLastHeldBack;
  };
  void WriteSummary(Entry& ioEntry);
  ZUArray<Entry> mEntries;
  int32 mLinesPerWindow;
};

// A datagram held back by simulated lag.
struct ZCLaggedDatagram
{
  uint8* mData;
  int32 mLength;
  float mDueTime;
};

class ZUNetConnection
{
public:
  static const int32 kDesiredPacketSize = 1200;
  static const int32 kMaxReceivedPacketSize = 8192;
  // A message and the datagram's 2-byte length field.
  static const int32 kMaxMessageSize = kDesiredPacketSize - 2;
  static const int32 kVoiceUnitSize = 10;
  static const int32 kAckMessageSize = 6;
  // Channel IDs are u16 on the wire.
  static const int32 kMaxChannelID = 65535;

  ZUNetConnection(const NetAddress& inAddress, ZUNetManager* inManager);
  virtual ~ZUNetConnection();
  ZUNetConnection(const ZUNetConnection&) = delete;
  ZUNetConnection& operator=(const ZUNetConnection&) = delete;

  // A message on channel 0 (asserts "channel" without one).
  void Send(const void* inData, int32 inLength, bool inReliable);
  // One finished message from a channel, gathered into the outgoing datagram; flushed first
  // when it would not fit. A message over 1200 bytes is a fatal error.
  void SendPacket(const void* inData, int32 inLength);
  // Sends what the outgoing datagram holds (simulated loss, voice tail, simulated lag).
  void Flush();
  void AppendVoiceData(const void* inData, int32 inLength);
  // One received datagram (called by the manager), mPosition at its start.
  void RecvPacket(ZUPacketBuffer* inPacket);
  // Per-frame upkeep (called by the manager after receiving).
  void Update();

  NetChannel* GetChannel(int32 inChannelID) const;
  // Null for an ID outside 0 .. kMaxChannelID.
  NetChannel* CreateChannel(int32 inChannelID);
  void EmptyChannels(int32 inKeepChannel0, int32 inRecreate);
  void SetDefaultListener(ZIChannelListener* inListener);

  // Consumes a ping or pong at the stream's head (true); any other kind leaves the stream where
  // it was (false).
  bool HandlePingPacket(ZUBasePacketInputStream& inStream);
  void SendPing();
  void SendPong(float inEchoedTime);
  void SendAcks();

  int32 GetAllocatedMemory();

  // True when the manager's list holds this connection first (a client's server).
  bool IsFirstConnection() const;
  // Sends inLength bytes at once to the peer through the manager's game socket.
  void SendDatagram(const void* inData, int32 inLength);
  // True when simulated loss drops the next datagram.
  bool ShouldSimulateLoss() const;

  float mPingInterval;
  int32 mIsReadyForReplication;
  int32 mWaitingForLoadSectorPacket;
  NetAddress mAddress;
  ZUNetManager* mManager;
  ZIChannelListener* mDefaultListener;
  ZUArray<NetChannel*> mChannels;
  float mAckTimer;
  float mTimeSinceReceive;
  float mPingTimer;
  ZUPacketBuffer* mOutgoing;
  ZUArray<ZCLaggedDatagram> mLaggedDatagrams;
  ZUArray<uint8> mVoiceData;
  float mNextVoiceSendTime;
  int32 mShouldSeverMe;
  int32 mShouldRemoveNow;
  float mLatency;
  uint8 mVoiceChatState[20];
  float mNextStatsTime;
  float mPacketsRecv;
  float mPacketsLost;
  float mSmoothedRecv;
  float mSmoothedLost;
  float mPacketLossPercent;
  float mRemotePacketLossPercent;
  int32 mPeerByteOrderSwapped;
  // The peer opened this connection with a voice hello: a peer of a client, never its host
  // (ZFIsFromHostSide) until a host migration makes it connection 0.
  int32 mMadeByVoiceHello;
  // The join cookie: on a host, the value last sent to this joiner (0: none); on a client, the
  // value its host sent, which its HELLOs carry back.
  uint32 mJoinCookie;
  // The lines this peer's messages cause (ZFPeerLog).
  ZCPeerLogLimiter mLogLimiter;
  // The manager's update pass of the last named-trigger call run from this peer (one per pass).
  uint32 mNamedTriggerCallUpdate = ~0u;

private:
  void AppendVoice(ZUPacketBuffer* ioDatagram);
  void SendLaggedDatagrams();
  float GetTimeoutLimit() const;
  // False when the sector-load filters skip the message at the stream's head (the stream then
  // stands after it).
  bool PassesFilters(ZUBasePacketInputStream& ioStream);
  void CountBadPacket();
};

// The loss byte of a ping or pong: percent capped at 31.9, in eighths, truncated.
uint8 ZFEncodeLossPercent(float inPercent);

// Sender checks. A client takes the host's messages (object messages and the host-only session
// kinds) only from its connection 0, or from the connection of the avatar marked as the next
// host, which speaks for the host during a migration, unless the peer opened that connection
// with a voice hello. False on a host and in single play.
bool ZFIsFromHostSide(ZUNetConnection* inConnection);
// A received message refused by a sender check or as malformed: logged (at most once a second)
// and counted in the connection's manager's mBadPacketCount. The caller drops the message.
void ZFRefuseMessage(ZUNetConnection* inConnection, const ZChar* inReason);
// A log line that a received message causes, limited by its connection's limiter and then by
// the limiter its manager shares among all peers (the program's manager's without a connection),
// and charged to that manager's allowance for peers' lines.
void ZFPeerLog(ZUNetConnection* inConnection, const ZChar* inFormat, ...);
// Writes a peer-caused line while inManager's allowance for them (mPeerLogBytesLeft) lasts; the
// line that uses it up says so, and later ones are dropped, so peers cannot fill the run log
// that the engine's own lines go on into. Without a manager the line is written.
void ZFWritePeerLine(ZUNetManager* inManager, const ZChar* inText);
