// The transport: the game socket and the LAN discovery socket, the peer connections, the
// per-frame receive loop, the byte-rate counters and the channel identifiers of network
// objects. It knows nothing of what messages mean; the session layer talks to it through the
// connection monitor and the channel listeners.
//
// LAN discovery packet (one UDP datagram on the discovery ports, not framed like game
// datagrams):
//   0   4  mark "ZRTH" (PKT_ZARNITH_BOM) as a 32-bit value in the sender's byte order; read
//          back reversed, the rest of the packet is read swapped; any other value is dropped
//   4   1  the sender's broadcast state: 2 = search, 1 = host answer; above 2 is dropped
//   5   8  broadcast ID: the searcher's random ID; an answer repeats the ID it answers
//   13  n  answers only: the host's data, the rest of the datagram
// A packet shorter than 13 bytes is dropped. Dropped discovery packets are counted in
// mBadPacketCount.
//
// The first datagram from an address without a connection opens one only when it passes
// IsAcceptableFirstPacket (a HELLO or voice HELLO among the first 21 messages of channel 0);
// one that does not is dropped without counting toward the frame's datagrams.
//
// Every connection reaches its own manager through mManager; sInstance is the program's one
// manager (made by Create), and tests make further ones directly.
#pragma once

#include <atomic>

#include "engine/net/NetAddress.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetFunctions.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZarnithTypes.h"

class ZUNetConnection;
class ZUPacketBuffer;
class ZIChannelListener;
class ZONetworkObject;
struct ZCMemberVar;

// The bytes "ZRTH" read as a little-endian 32-bit value.
const uint32 PKT_ZARNITH_BOM = 0x4854525A;

enum EBroadcastState
{
  EBS_NotBroadcasting = 0,
  EBS_Hosting = 1,
  EBS_Searching = 2,
};

// Told of connection events by the net manager; the session layer implements it.
class ZIConnectionMonitor
{
public:
  virtual void OnConnectionCreated(ZUNetConnection* inConnection) = 0;
  virtual void OnConnectionUnresponsive(ZUNetConnection* inConnection) = 0;
  virtual void OnConnectionSeverRequested(ZUNetConnection* inConnection) = 0;
  virtual void OnRefusingHellos(const ZChar* inReason) = 0;
  // A datagram from an address without a connection that would open one: true when the monitor
  // has answered it itself and no connection is to be made for it (a joiner's HELLO that does not
  // yet carry its cookie), so a flood of them costs no connection each.
  virtual bool AnswerStranger(const NetAddress& inFrom, const uint8* inData, int32 inLength)
  {
    (void)inFrom;
    (void)inData;
    (void)inLength;
    return false;
  }

protected:
  ~ZIConnectionMonitor() = default;
};

// An object reference read from the network that waits for the network object of its channel:
// the object holding the reference, the address of the reference variable, the channel ID it
// names and the member being read (null when none was).
struct ZCDanglingReference
{
  ZONetworkObject* mBaseObj;
  void* mReference;
  uint32 mChannelID;
  ZCMemberVar* mMember;
};

class ZUNetManager
{
public:
  // Datagrams of connections handled per frame.
  static const int32 kMaxDatagramsPerFrame = 20;
  // Datagrams that open a connection handled per frame. Those whose connection is turned away at
  // once (a joiner's HELLO before it carries the host's cookie) count only here: a HELLO flood
  // neither takes the players' share nor leaves a joiner's HELLO waiting long in the socket.
  static const int32 kMaxOpeningDatagramsPerFrame = 256;
  // Opening datagrams the connection monitor answers itself (AnswerStranger) per frame: each
  // costs its read and one reply, so many more of them fit a frame than of those above.
  static const int32 kMaxStrangerAnswersPerFrame = 4096;
  // Datagrams read and dropped per frame, apart from those above: while discarding, and those of
  // unknown senders that do not open a connection. Each costs only its read, so a flood is read
  // away each frame instead of keeping the players' datagrams waiting in the socket.
  static const int32 kMaxDiscardsPerFrame = 4096;
  static const int32 kDiscoveryHeaderSize = 13;

  // Starts the socket layer and makes sInstance. Destroy deletes it (the layer stays up).
  static void Create();
  static void Destroy();
  static ZUNetManager* sInstance;

  // Reads the [Net] time-outs and the local interface. The socket layer must be started.
  ZUNetManager();
  virtual ~ZUNetManager();
  ZUNetManager(const ZUNetManager&) = delete;
  ZUNetManager& operator=(const ZUNetManager&) = delete;

  // The HELLO filter for datagrams from addresses without a connection.
  virtual bool IsAcceptableFirstPacket(ZUPacketBuffer* inPacket);

  bool IsNetworkAvailable() const { return true; }
  // Opens the game socket on ioPort (moving on past ports in use when asked); the port bound is
  // written back and kept in mBoundPort.
  bool Bind(uint16& ioPort, bool inTryNextPort);
  void Unbind();

  bool StartBroadcasting(bool inAsHost);
  void StopBroadcasting();
  void SetBroadcastData(const void* inData, int32 inLength);

  void Update();

  ZUNetConnection* FindConnection(const NetAddress& inAddress) const;
  ZUNetConnection* AddConnection(const NetAddress& inAddress);
  // Runs the engine object's removal report first. While Update runs, the connection leaves
  // service at once (no more datagrams, no upkeep) and is deleted when the frame's upkeep ends.
  void RemoveConnection(ZUNetConnection* inConnection);
  void RemoveAllConnections(int32 inKeepFirst);

  void SendTo(const NetAddress& inAddress, const void* inData, int32 inLength, bool inReliable);
  void SendPacket(const void* inData, int32 inLength, bool inReliable);
  void SendPleaseDisconnectMe();

  // The next network-object channel ID; 0 (the session channel) is never handed out.
  uint16 GetNextChannelID();

  void SetConnectionMonitor(ZIConnectionMonitor* inMonitor) { mConnectionMonitor = inMonitor; }
  void SetTimeoutsSuspended(int32 inSuspended);
  // Called every frame until true: refuses HELLOs, then drops every connection once they have
  // left or mHelloRefusalWait has passed.
  bool StopAcceptingHellos(const ZChar* inReason);

  int32 GetAllocatedMemory();

  // The datagram's length plus the IP and UDP headers, counted in the current second.
  void AddSentBytes(int32 inBytes) { mBytesSentPerSecond[mCurrentSecondSlot] += uint32(inBytes); }

  ZUArray<uint8> mBroadcastData;
  ZIConnectionMonitor* mConnectionMonitor;
  ZUArray<ZUNetConnection*> mConnections;
  // Written by the load thread while Update reads them (with mDiscardIncoming, mTimeoutsSuspended
  // and mParity).
  std::atomic<int32> mAcceptingHellos;
  SOCKET mSocket;
  SOCKET mBroadcastSocket;
  int32 mIsBound;
  float mTimeBetweenBroadcasts;
  float mHelloRefusalStartTime;
  std::atomic<int32> mTimeoutsSuspended;
  float mReleaseTimeoutDelay;
  float mVoipTimeoutDelay;
  uint8 mBroadcastID[8];
  float mNextBroadcastTime;
  int32 mBroadcastState;
  ZIChannelListener* mDiscoveryListener;
  int32 mSimulateLoss;
  float mSimulatedLossRate;
  float mSimulatedLag;
  uint16 mNextAvailableChannelID;
  int32 mIsUpdating;
  int32 mRemoveAllPending;
  int32 mRemoveAllKeepFirst;
  int32 mReplicationFromOtherConnection;
  ZUArray<ZCDanglingReference> mDanglingReferences;
  ZSockAddrIn mLocalAddress;
  ZSockAddrIn mLocalNetmask;
  uint16 mBoundPort;
  NetAddress mBroadcastAddress;
  uint32 mBytesReceivedPerSecond[5];
  uint32 mBytesSentPerSecond[5];
  int16 mCurrentSecondSlot;
  uint32 mLastWholeSecond;
  uint32 mAverageBytesReceived;
  uint32 mAverageBytesSent;
  float mHelloRefusalWait;
  int32 mWantsBroadcast;
  std::atomic<int32> mDiscardIncoming;
  std::atomic<int32> mParity;
  float mStatsInterval;
  float mStatsSmoothing;
  int32 mUseRelay;
  // Received bytes dropped as short or malformed, or refused by a sender check.
  uint32 mBadPacketCount;
  // Update passes so far: what "this frame" means to per-frame limits on received messages.
  uint32 mUpdateCount = 0;
  // Lines peers cause (ZFPeerLog), limited per format for all peers together, and the bytes
  // they may take of the run log in all (a quarter of its cap), so the engine's own lines go on
  // past a flood.
  static constexpr int32 kSharedPeerLinesPerWindow = 20;
  static constexpr int64 kPeerLogAllowance = 16 * 1024 * 1024;
  ZCPeerLogLimiter mPeerLogLimiter{kSharedPeerLinesPerWindow};
  int64 mPeerLogAllowance = kPeerLogAllowance;
  int64 mPeerLogBytesLeft = kPeerLogAllowance;
  // Counts one dropped packet or message; the log line (with the reason when given) is written
  // at most once a second, so a flooding peer cannot flood the log.
  void CountBadPacket(const ZChar* inReason = nullptr);

private:
  void UpdateByteRates();
  void UpdateDiscovery();
  void ReadDiscoveryPacket(const uint8* inData, int32 inLength);
  void SendDiscoveryPacket(int32 inState, const uint8* inID, const uint8* inData, int32 inLength);
  void ReceiveGameDatagrams();
  // One datagram from the game socket or the relay into ioPacket; false when none waits.
  bool ReceiveDatagram(ZUPacketBuffer* ioPacket, NetAddress* outFrom);
  bool ReceiveRelayed(ZUPacketBuffer* ioPacket, NetAddress* outFrom);
  void PerformRemoveAll(int32 inKeepFirst);
  void DeleteRemovedConnections();

  // Connections removed during Update, deleted once its upkeep is over; the walk of the
  // upkeep goes over a copy of the list so removals cannot shift it.
  ZUArray<ZUNetConnection*> mRemovedConnections;
  ZUArray<ZUNetConnection*> mUpkeepList;
  float mLastBadPacketLogTime;
};
