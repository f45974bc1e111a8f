// The net manager (see NetManager.h).
//
// Removal during Update: the receive loop and the connections' upkeep walk the connection list
// while handlers and the monitor may drop connections. A RemoveAllConnections is recorded and
// performed after the upkeep; a single RemoveConnection takes the connection off the list at
// once (so no datagram or upkeep reaches it again) and deletes it after the upkeep, which walks
// a copy of the list.
#include "engine/net/NetManager.h"

#include <cstring>

#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/NetRole.h"
#include "engine/net/NetSessionFace.h"
#include "engine/net/PacketStream.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/Random.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/PacketBuffer.h"
#include "foundation/platform/PlatformFunctions.h"

// Moves datagrams between two UDP sockets, one for the game and one for LAN discovery, and a list
// of peer connections. Update is the once-a-frame entry: it serves discovery, reads the waiting
// game datagrams, hands them to connections found by sender address, then gives the connections
// their upkeep. A stranger's datagram gets a connection only after passing a filter and a chance
// for the monitor to answer it. Handlers may change the connection list in the middle of this, so
// mIsUpdating decides whether removals take effect now or at the end of the pass. Bind must have
// succeeded before game traffic flows; discovery runs without it.
ZUNetManager* ZUNetManager::sInstance = nullptr;

namespace
{
// Datagram length (2), channel ID (2), header word (4), message length (2), then the first
// message's kind.
const int32 kFirstMessageKindOffset = 10;

// Swaps the four bytes end for end by moving each to its mirror place: 0x4854525A becomes
// 0x5A525448.
uint32 ReverseBytes32(uint32 inValue)
{
  return (inValue >> 24) | ((inValue >> 8) & 0xFF00) | ((inValue << 8) & 0xFF0000) | (inValue << 24);
}

// Copies the bytes instead of casting the pointer, because a field inside a packet need not be
// aligned for a 32-bit read. The value comes out in this machine's byte order, with no swap.
uint32 ReadNative32(const uint8* inBytes)
{
  uint32 value;
  std::memcpy(&value, inBytes, 4);
  return value;
}

uint16 ReadNative16(const uint8* inBytes)
{
  uint16 value;
  std::memcpy(&value, inBytes, 2);
  return value;
}
}  // namespace

// The sockets must be started before the constructor runs, since it queries the local interface. A
// second call keeps the existing manager.
void ZUNetManager::Create()
{
  ZFStartSockets();
  ZFAssert(!sInstance);
  if (sInstance)
    return;
  sInstance = new ZUNetManager;
}

void ZUNetManager::Destroy()
{
  delete sInstance;
  sInstance = nullptr;
}

// An invalid socket handle means closed throughout the class. mLastBadPacketLogTime starts far in
// the past so that the first bad packet is logged even when the clock still stands at 0.
ZUNetManager::ZUNetManager()
    : mConnectionMonitor(nullptr),
      mAcceptingHellos(0),
      mSocket(INVALID_SOCKET),
      mBroadcastSocket(INVALID_SOCKET),
      mIsBound(0),
      mTimeBetweenBroadcasts(0),
      mHelloRefusalStartTime(0),
      mTimeoutsSuspended(0),
      mReleaseTimeoutDelay(0),
      mVoipTimeoutDelay(0),
      mNextBroadcastTime(0),
      mBroadcastState(EBS_NotBroadcasting),
      mDiscoveryListener(nullptr),
      mSimulateLoss(0),
      mSimulatedLossRate(0),
      mSimulatedLag(0),
      mNextAvailableChannelID(1),
      mIsUpdating(0),
      mRemoveAllPending(0),
      mRemoveAllKeepFirst(0),
      mReplicationFromOtherConnection(0),
      mBoundPort(0),
      mCurrentSecondSlot(0),
      mLastWholeSecond(0),
      mAverageBytesReceived(0),
      mAverageBytesSent(0),
      mHelloRefusalWait(3.0f),
      mWantsBroadcast(0),
      mDiscardIncoming(0),
      mParity(0),
      mStatsInterval(0.1f),
      mStatsSmoothing(0.93f),
      mUseRelay(0),
      mBadPacketCount(0),
      mLastBadPacketLogTime(-1.0e30f)
{
  mPeerLogLimiter.mManager = this;
  std::memset(mBroadcastID, 0, sizeof(mBroadcastID));
  // ZFGetLocalInterface leaves its outputs alone when it finds no interface, so without this
  // clearing the address and mask would hold garbage.
  std::memset(&mLocalAddress, 0, sizeof(mLocalAddress));
  std::memset(&mLocalNetmask, 0, sizeof(mLocalNetmask));
  std::memset(mBytesReceivedPerSecond, 0, sizeof(mBytesReceivedPerSecond));
  std::memset(mBytesSentPerSecond, 0, sizeof(mBytesSentPerSecond));
  mReleaseTimeoutDelay = gIniCache.GetFloat(u"Config", u"Net", u"ReleaseTimeoutDelay", 0.0f);
  mVoipTimeoutDelay = gIniCache.GetFloat(u"Config", u"Net", u"VoipTimeoutDelay", 0.0f);
  ZFGetLocalInterface(&mLocalAddress, &mLocalNetmask);
}

ZUNetManager::~ZUNetManager()
{
  if (!ZFIsSocketInvalid(mSocket))
  {
    ZFAssert(mIsBound);
    ZFCloseSocket(mSocket);
  }
  if (!ZFIsSocketInvalid(mBroadcastSocket))
  {
    ZFAssert(mBroadcastState != EBS_NotBroadcasting);
    ZFCloseSocket(mBroadcastSocket);
  }
  mPeerLogLimiter.FlushAll();
  // Connections still listed die with their manager: nobody else holds them.
  for (ZUNetConnection* connection : mConnections)
    delete connection;
  // RemoveConnection takes a pointer off mConnections before putting it here, so the two loops do
  // not delete the same connection twice.
  for (ZUNetConnection* connection : mRemovedConnections)
    delete connection;
  mConnections.Clear();
  mRemovedConnections.Clear();
  mDanglingReferences.Clear();
  mBroadcastData.Clear();
}

// Closes a socket that is already open before making the new one, so that binding the same port
// again does not collide with itself. When the new bind fails the old socket is gone too, and the
// manager is left unbound.
bool ZUNetManager::Bind(uint16& ioPort, bool inTryNextPort)
{
  if (!ZFIsSocketInvalid(mSocket))
  {
    ZFAssert(mIsBound);
    ZFCloseSocket(mSocket);
    mSocket = INVALID_SOCKET;
  }
  mSocket = ZFCreateBoundSocket(ioPort, inTryNextPort);
  if (ZFIsSocketInvalid(mSocket))
  {
    mIsBound = 0;
    return false;
  }
  mIsBound = 1;
  // ioPort now holds the port really obtained, which may be higher than the one asked for when
  // inTryNextPort is set.
  mBoundPort = ioPort;
  return true;
}

// Can be called again when nothing is bound. Connections stay listed; clearing mIsBound also ends
// a receive loop that is running, because the loop tests it on every round.
void ZUNetManager::Unbind()
{
  if (ZFIsSocketInvalid(mSocket))
  {
    mIsBound = 0;
    return;
  }
  ZFAssert(mIsBound);
  ZFCloseSocket(mSocket);
  mSocket = INVALID_SOCKET;
  mIsBound = 0;
}

bool ZUNetManager::StartBroadcasting(bool inAsHost)
{
  // Set before any attempt and left set when the socket cannot be opened; StopBroadcasting clears
  // it.
  mWantsBroadcast = 1;
  const int32 hostPort = gIniCache.GetInt(u"Config", u"Net", u"BroadcastHostPort", 0);
  const int32 clientPort = gIniCache.GetInt(u"Config", u"Net", u"BroadcastClientPort", 0);
  // The two roles use mirrored ports: a host listens where clients send and sends where clients
  // listen. With host port 5000 and client port 5001, a host binds 5000 and broadcasts to 5001,
  // and a searcher does the reverse.
  const uint16 ownPort = uint16(inAsHost ? hostPort : clientPort);
  const uint16 peerPort = uint16(inAsHost ? clientPort : hostPort);

  ZFGetLocalInterface(&mLocalAddress, &mLocalNetmask);
  const ZSockAddrIn broadcast = ZFMakeBroadcastAddress(mLocalAddress, mLocalNetmask, peerPort);
  mBroadcastAddress.Set(&broadcast, ENA_IPv4);

  // A second start (a host re-advertising after a load) replaces the open discovery socket
  // instead of failing on its own port and losing the handle.
  if (!ZFIsSocketInvalid(mBroadcastSocket))
  {
    ZFCloseSocket(mBroadcastSocket);
    mBroadcastSocket = INVALID_SOCKET;
    mBroadcastState = EBS_NotBroadcasting;
  }

  uint16 port = ownPort;
  // No moving on to the next port here: peers send to the configured port only, so a socket on
  // another one would hear nothing.
  mBroadcastSocket = ZFCreateBoundSocket(port, false);
  if (!ZFIsSocketInvalid(mBroadcastSocket) && !ZFSetSocketBroadcast(mBroadcastSocket))
  {
    ZFCloseSocket(mBroadcastSocket);
    mBroadcastSocket = INVALID_SOCKET;
  }
  if (ZFIsSocketInvalid(mBroadcastSocket))
  {
    if (inAsHost)
      ZFShowMessageBox(
          u"Trying to host two system link games on the same system! This isnt going to work....", nullptr,
          0);
    else
      ZFPrintf(gTextWriter, u"StartBroadcasting: cannot open discovery port %d, not searching for games",
               int32(ownPort));
    return false;
  }

  if (inAsHost)
  {
    mBroadcastState = EBS_Hosting;
    return true;
  }
  mBroadcastState = EBS_Searching;
  mTimeBetweenBroadcasts = gIniCache.GetFloat(u"Config", u"Net", u"TimeBetweenBroadcasts", 0.0f);
  // Zero makes the search due at once, so the first UpdateDiscovery with a clock above 0 sends a
  // packet instead of waiting a full interval.
  mNextBroadcastTime = 0;
  // A fresh ID for each search lets ReadDiscoveryPacket tell answers to this search from those
  // meant for other searchers on the same network.
  for (uint8& byte : mBroadcastID)
    byte = uint8(ZFRand() % 255);
  mBroadcastData.Clear();
  return true;
}

void ZUNetManager::StopBroadcasting()
{
  mWantsBroadcast = 0;
  if (ZFIsSocketInvalid(mBroadcastSocket) && mBroadcastState == EBS_NotBroadcasting)
    return;
  ZFAssert(mBroadcastSocket != (SOCKET)(~0));
  ZFAssert(mBroadcastState != EBS_NotBroadcasting);
  if (!ZFIsSocketInvalid(mBroadcastSocket))
    ZFCloseSocket(mBroadcastSocket);
  mBroadcastSocket = INVALID_SOCKET;
  mBroadcastState = EBS_NotBroadcasting;
}

// Replaces the earlier data. A null pointer or a length of 0 or less leaves it empty, and a host
// then answers with the bare 13-byte header.
void ZUNetManager::SetBroadcastData(const void* inData, int32 inLength)
{
  mBroadcastData.Clear();
  if (inData != nullptr && inLength > 0)
    mBroadcastData.AppendItems(static_cast<const uint8*>(inData), inLength);
}

void ZUNetManager::Update()
{
  ++mUpdateCount;
  mPeerLogLimiter.Flush(gTotalTime);
  UpdateByteRates();
  if (mBroadcastState != EBS_NotBroadcasting)
    UpdateDiscovery();
  // Discovery has been served by now, so a machine can search for games before it has a game
  // socket.
  if (!mIsBound)
    return;

  // From here until the flag is cleared, removed connections are kept in memory, so pointers held
  // by the receive loop and the upkeep walk stay valid.
  mIsUpdating = 1;
  ReceiveGameDatagrams();
  mUpkeepList.Reset();
  mUpkeepList.AppendItems(mConnections.GetBasePtr(), mConnections.GetLength());
  for (ZUNetConnection* connection : mUpkeepList)
  {
    // Catches connections dropped during this very walk by an earlier connection's upkeep: they
    // are still in the copied list but must not be served.
    if (!mRemovedConnections.Contains(connection))
      connection->Update();
  }
  mUpkeepList.Reset();
  mIsUpdating = 0;

  // These connections have already left mConnections, so the full removal below cannot meet them a
  // second time.
  DeleteRemovedConnections();
  if (mRemoveAllPending)
  {
    const int32 keepFirst = mRemoveAllKeepFirst;
    mRemoveAllPending = 0;
    mRemoveAllKeepFirst = 0;
    PerformRemoveAll(keepFirst);
  }
}

// Keeps a ring of five one-second byte counts and refreshes the averages when the whole second of
// game time moves on.
void ZUNetManager::UpdateByteRates()
{
  const uint32 second = gGameTime > 0 ? uint32(gGameTime) : 0;
  if (second <= mLastWholeSecond)
    return;
  mLastWholeSecond = second;
  if (++mCurrentSecondSlot >= 5)
    mCurrentSecondSlot = 0;
  // The slot just moved to still holds the oldest second, so the sum covers five finished ones:
  // counts of 100, 200, 300, 400 and 500 average 300. It is emptied only afterwards; clearing it
  // first would leave four seconds divided by five.
  uint32 received = 0, sent = 0;
  for (int32 i = 0; i < 5; ++i)
  {
    received += mBytesReceivedPerSecond[i];
    sent += mBytesSentPerSecond[i];
  }
  mAverageBytesReceived = received / 5;
  mAverageBytesSent = sent / 5;
  mBytesReceivedPerSecond[mCurrentSecondSlot] = 0;
  mBytesSentPerSecond[mCurrentSecondSlot] = 0;
}

void ZUNetManager::UpdateDiscovery()
{
  if (ZFIsSocketInvalid(mBroadcastSocket))
    return;
  if (mBroadcastState == EBS_Searching && mNextBroadcastTime < gTotalTime)
  {
    SendDiscoveryPacket(EBS_Searching, mBroadcastID, nullptr, 0);
    mNextBroadcastTime = gTotalTime + mTimeBetweenBroadcasts;
  }
  ZUPacketBuffer* packet = ZUPacketBuffer::AllocateFromPool();
  for (int32 i = 0; i < kMaxDatagramsPerFrame; ++i)
  {
    ZSockAddrIn from;
    const int32 length = ZFPlatformReceiveFrom(mBroadcastSocket, packet->mBuffer, packet->GetSize(), &from);
    // Having nothing to read is reported as an error on this non-blocking socket, so this is the
    // normal way out. Leaving by break rather than return lets the buffer go back to the pool.
    if (ZFIsSocketError(length))
      break;
    ReadDiscoveryPacket(packet->mBuffer, length);
    // A reply may have closed discovery (a listener stopping the search).
    if (ZFIsSocketInvalid(mBroadcastSocket))
      break;
  }
  ZUPacketBuffer::ReturnToPool(packet);
}

void ZUNetManager::ReadDiscoveryPacket(const uint8* inData, int32 inLength)
{
  if (inLength < kDiscoveryHeaderSize)
  {
    CountBadPacket();
    return;
  }
  const uint32 mark = ReadNative32(inData);
  int32 sameByteOrder = 1;
  // The mark was written in the sender's own byte order, so a reversed mark means that the host
  // data must be swapped as it is read. The state and the ID are plain bytes and need no swap.
  if (mark == ReverseBytes32(PKT_ZARNITH_BOM))
    sameByteOrder = 0;
  else if (mark != PKT_ZARNITH_BOM)
  {
    CountBadPacket();
    return;
  }
  const uint8 state = inData[4];
  // State 0 passes this test but matches neither branch below, so it is ignored without being
  // counted.
  if (state > EBS_Searching)
  {
    CountBadPacket();
    return;
  }
  const uint8* id = inData + 5;
  if (mBroadcastState == EBS_Hosting && state == EBS_Searching)
  {
    // The answer goes to the broadcast address, not back to the asker alone, so it can reach other
    // searchers too. Repeating the asker's ID is what lets them skip it.
    SendDiscoveryPacket(EBS_Hosting, id, mBroadcastData.GetBasePtr(), mBroadcastData.GetLength());
  }
  else if (mBroadcastState == EBS_Searching && state == EBS_Hosting &&
           std::memcmp(id, mBroadcastID, sizeof(mBroadcastID)) == 0)
  {
    if (mDiscoveryListener)
    {
      // The host data and nothing beyond this datagram; not the sender's address.
      ZUBasePacketInputStream stream(inData + kDiscoveryHeaderSize, uint32(inLength - kDiscoveryHeaderSize),
                                     nullptr, sameByteOrder);
      mDiscoveryListener->ReceiveBroadcastPacket(stream);
    }
  }
}

// Builds the 13-byte header and sends it, with any data joined on, as one datagram. The mark is
// copied in native byte order on purpose: that is how the receiver learns whether to swap.
void ZUNetManager::SendDiscoveryPacket(int32 inState, const uint8* inID, const uint8* inData, int32 inLength)
{
  uint8 header[kDiscoveryHeaderSize];
  const uint32 mark = PKT_ZARNITH_BOM;
  std::memcpy(header, &mark, 4);
  header[4] = uint8(inState);
  std::memcpy(header + 5, inID, 8);
  if (inLength <= 0)
  {
    mBroadcastAddress.Send(mBroadcastSocket, header, sizeof(header), this);
    return;
  }
  ZUArray<uint8> packet;
  packet.SetCapacity(kDiscoveryHeaderSize + inLength);
  packet.AppendItems(header, kDiscoveryHeaderSize);
  packet.AppendItems(inData, inLength);
  mBroadcastAddress.Send(mBroadcastSocket, packet.GetBasePtr(), uint32(packet.GetLength()), this);
}

// Reads one packet from the platform's peer-to-peer relay. The sender is recorded as a user ID
// instead of an IP address, and FindConnection then looks it up like any other address.
bool ZUNetManager::ReceiveRelayed(ZUPacketBuffer* ioPacket, NetAddress* outFrom)
{
  uint32 waiting = 0;
  if (!ZFPlatformIsP2PPacketAvailable(&waiting))
    return false;
  uint32 size = 0;
  uint64 userID = 0;
  if (!ZFPlatformReadP2PPacket(ioPacket->mBuffer, uint32(ioPacket->GetSize()), &size, &userID))
    return false;
  // Keeps the length within the buffer whatever size is reported: with a 1000-byte buffer, a
  // reported 1200 becomes 1000.
  ioPacket->mLength = int32(size < uint32(ioPacket->GetSize()) ? size : uint32(ioPacket->GetSize()));
  outFrom->Set(&userID, ENA_UserID);
  return true;
}

// Tries the socket first and the relay only when the socket yields nothing, so relayed packets
// wait until the socket is drained. System link games do not use the relay.
bool ZUNetManager::ReceiveDatagram(ZUPacketBuffer* ioPacket, NetAddress* outFrom)
{
  ioPacket->Reset();
  ZSockAddrIn from;
  const int32 length = ZFPlatformReceiveFrom(mSocket, ioPacket->mBuffer, ioPacket->GetSize(), &from);
  if (!ZFIsSocketError(length))
  {
    ioPacket->mLength = length;
    outFrom->Set(&from, ENA_IPv4);
    return true;
  }
  if (mUseRelay && !ZFIsSystemLinkGame())
    return ReceiveRelayed(ioPacket, outFrom);
  return false;
}

// Reads until nothing waits or one of four separate budgets runs out: 20 handled, 256 opening,
// 4096 answered by the monitor, 4096 discarded. The split keeps cheap datagrams from strangers
// from using up the small share meant for connected players. Update calls this with mIsUpdating
// set, which the pointer use below relies on.
void ZUNetManager::ReceiveGameDatagrams()
{
  ZUPacketBuffer* packet = ZUPacketBuffer::AllocateFromPool();
  int32 handled = 0;
  int32 opened = 0;
  int32 answered = 0;
  int32 discarded = 0;
  while (handled < kMaxDatagramsPerFrame && opened < kMaxOpeningDatagramsPerFrame && mIsBound)
  {
    NetAddress from;
    if (!ReceiveDatagram(packet, &from))
      break;
    if (mDiscardIncoming)
    {
      // Not counted toward the frame's datagrams, but bounded: a flood cannot hold the frame.
      if (++discarded >= kMaxDiscardsPerFrame)
        break;
      continue;
    }
    // Counted before the sender is known, so strangers' datagrams show in the byte rate, while
    // those dropped by mDiscardIncoming do not.
    mBytesReceivedPerSecond[mCurrentSecondSlot] += uint32(packet->GetLength() + kDatagramHeaderBytes);

    ZUNetConnection* connection = FindConnection(from);
    // The filter is asked only about senders without a connection; datagrams for an existing one
    // go straight to it.
    const bool opens = !connection && IsAcceptableFirstPacket(packet);
    if (!connection && !opens)
    {
      // A stranger's datagram that opens nothing costs its read alone; like the discards it
      // does not use up the frame's datagrams, so the players' datagrams behind it are read.
      if (++discarded >= kMaxDiscardsPerFrame)
        break;
      continue;
    }
    if (opens && mConnectionMonitor &&
        mConnectionMonitor->AnswerStranger(from, packet->mBuffer, int32(packet->GetLength())))
    {
      if (++answered >= kMaxStrangerAnswersPerFrame)
        break;
      continue;
    }
    if (opens)
    {
      ++opened;
      // The returned pointer is left unused, and the address is looked up again once the monitor
      // has been told.
      AddConnection(from);
      // The monitor may already have dropped it.
      connection = FindConnection(from);
      // The length is tested again because IsAcceptableFirstPacket is virtual, and an override may
      // let shorter packets through.
      if (connection && packet->GetLength() > kFirstMessageKindOffset &&
          packet->mBuffer[kFirstMessageKindOffset] == PKT_TYPE_VOIP_HELLO)
        connection->mMadeByVoiceHello = 1;
      if (!connection)
        continue;
    }
    packet->mPosition = 0;
    connection->RecvPacket(packet);
    // A connection's datagram counts toward the frame's share, except one that opened a
    // connection only to have it turned away at once (a joiner's first HELLO).
    if (!opens || (mConnections.Contains(connection) && !connection->mShouldRemoveNow))
      ++handled;
    // Every connection that is to go will go after the upkeep, so reading on would only feed
    // connections about to be deleted.
    if (mRemoveAllPending)
      break;
    // RecvPacket may have led to this connection's removal. Acting on it again would report a
    // dropped connection to the monitor.
    if (!mConnections.Contains(connection))
      continue;
    if (connection->mShouldRemoveNow)
      RemoveConnection(connection);
    else if (connection->mShouldSeverMe && mConnectionMonitor)
      mConnectionMonitor->OnConnectionSeverRequested(connection);
  }
  ZUPacketBuffer::ReturnToPool(packet);
}

// Decides from the raw bytes whether a stranger's datagram may open a connection. It needs at
// least 11 bytes, because the message kind sits at offset 10.
bool ZUNetManager::IsAcceptableFirstPacket(ZUPacketBuffer* inPacket)
{
  if (inPacket->GetLength() <= kFirstMessageKindOffset)
    return false;
  const uint8* bytes = inPacket->mBuffer;
  if (ReadNative16(bytes + 2) != 0)
    return false;
  const uint32 header = ReadNative32(bytes + 4);
  // Bit 0x10000000 is ignored, so a header of 0x10000003 counts as 3.
  const uint32 sequence = header & ~0x10000000u;
  // Accepts 0 to 20 with or without the top bit: 0x80000005 becomes 5 after the XOR and passes,
  // while 21 and 0x80000015 both fail.
  if (sequence > 20 && (sequence ^ 0x80000000u) > 20)
    return false;
  if (header & (0x40000000u | 0x20000000u))
    return false;
  const uint8 kind = bytes[kFirstMessageKindOffset];
  return kind == PKT_TYPE_HELLO || kind == PKT_TYPE_VOIP_HELLO;
}

// Compares addresses one by one in list order and returns the first match, or null when there is
// none.
ZUNetConnection* ZUNetManager::FindConnection(const NetAddress& inAddress) const
{
  for (ZUNetConnection* connection : mConnections)
  {
    if (connection->mAddress.Equals(inAddress))
      return connection;
  }
  return nullptr;
}

// Does not look for an existing entry, so callers must call FindConnection first or the address is
// listed twice. The monitor is told after the connection is listed and may remove it right there;
// outside Update that deletes it, so look it up again by address rather than use the returned
// pointer.
ZUNetConnection* ZUNetManager::AddConnection(const NetAddress& inAddress)
{
  ZUNetConnection* connection = new ZUNetConnection(inAddress, this);
  mConnections.Append(connection);
  if (mConnectionMonitor)
    mConnectionMonitor->OnConnectionCreated(connection);
  return connection;
}

void ZUNetManager::RemoveConnection(ZUNetConnection* inConnection)
{
  if (inConnection == nullptr)
    return;
  ZFLogConnectionRemoval(inConnection);
  const int32 index = mConnections.Find(inConnection);
  // A connection that is not listed has been removed before; stopping here prevents a second
  // release and a second delete.
  if (index < 0)
    return;
  mConnections.RemoveAt(index);
  // Every path that drops a connection drops its player too, so no avatar keeps it.
  ZFReleaseRemovedConnection(inConnection, true);
  if (mIsUpdating)
    mRemovedConnections.Append(inConnection);
  else
    delete inConnection;
}

void ZUNetManager::DeleteRemovedConnections()
{
  for (ZUNetConnection* connection : mRemovedConnections)
    delete connection;
  mRemovedConnections.Reset();
}

// During Update the request is only noted, and a later call in the same frame replaces the
// inKeepFirst of the earlier one.
void ZUNetManager::RemoveAllConnections(int32 inKeepFirst)
{
  ZFPrintf(gTextWriter, u" RemoveAllConnections( %d ) called ", inKeepFirst);
  if (mIsUpdating)
  {
    mRemoveAllPending = 1;
    mRemoveAllKeepFirst = inKeepFirst;
    return;
  }
  PerformRemoveAll(inKeepFirst);
}

// Removes from the end so that the first entry can stay: with four connections and inKeepFirst
// set, indexes 3, 2 and 1 go and 0 remains. Each pointer leaves the list before its release, so
// code reached from there does not find it listed.
void ZUNetManager::PerformRemoveAll(int32 inKeepFirst)
{
  const int32 first = inKeepFirst ? 1 : 0;
  while (mConnections.GetLength() > first)
  {
    ZUNetConnection* connection = mConnections.GetLast();
    mConnections.RemoveLast();
    ZFReleaseRemovedConnection(connection, false);
    delete connection;
  }
  if (inKeepFirst && mConnections.GetLength() > 0)
    mConnections[0]->EmptyChannels(0, 1);
  ZFPrintf(gTextWriter, u"Reset mNextAvailableChannelID");
  // Channel IDs are handed out from 1 again, so references still waiting for an old ID have to go
  // as well; they could otherwise be tied to a new object that gets the same number.
  mNextAvailableChannelID = 1;
  mDanglingReferences.Clear();
}

// Sending to an unknown address opens a connection to it.
void ZUNetManager::SendTo(const NetAddress& inAddress, const void* inData, int32 inLength, bool inReliable)
{
  ZUNetConnection* connection = FindConnection(inAddress);
  if (!connection)
  {
    AddConnection(inAddress);
    // Looked up again because the monitor may have dropped the new connection; the message is then
    // discarded without a report.
    connection = FindConnection(inAddress);
    if (!connection)
      return;
  }
  connection->Send(inData, inLength, inReliable);
}

void ZUNetManager::SendPacket(const void* inData, int32 inLength, bool inReliable)
{
  ZFPrintf(gTextWriter, u"ZUNetManager::SendPacket(), dataSize=%d", inLength);
  for (ZUNetConnection* connection : mConnections)
    connection->Send(inData, inLength, inReliable);
}

void ZUNetManager::SendPleaseDisconnectMe()
{
  if (mConnections.IsEmpty())
    return;
  const uint8 message = PKT_TYPE_PLEASE_DC_ME;
  // A host tells every peer, anyone else only the first connection. The empty check above
  // guarantees that index 0 exists.
  const int32 count = ZFIsHost() ? mConnections.GetLength() : 1;
  for (int32 i = 0; i < count; ++i)
  {
    mConnections[i]->Send(&message, 1, false);
    mConnections[i]->Flush();
  }
}

// Returns the current value and steps on: after 65535 the 16-bit counter wraps to 0 and is moved
// to 1.
uint16 ZUNetManager::GetNextChannelID()
{
  const uint16 id = mNextAvailableChannelID;
  ++mNextAvailableChannelID;
  // 0 is the session channel: a wrapped counter starts again at 1.
  if (mNextAvailableChannelID == 0)
    mNextAvailableChannelID = 1;
  return id;
}

void ZUNetManager::SetTimeoutsSuspended(int32 inSuspended)
{
  // Only the change from suspended to running resets the timers, so silence during the suspension
  // does not count and peers are not timed out the moment it ends. Clearing a flag that is already
  // clear leaves them running.
  if (!inSuspended && mTimeoutsSuspended)
  {
    for (ZUNetConnection* connection : mConnections)
      connection->mTimeSinceReceive = 0;
  }
  mTimeoutsSuspended = inSuspended;
}

// Works in steps across calls, with mHelloRefusalStartTime as its state: 0 means that refusal has
// not begun. The first call starts it and returns false even when no connection exists.
bool ZUNetManager::StopAcceptingHellos(const ZChar* inReason)
{
  if (mHelloRefusalStartTime == 0)
  {
    mHelloRefusalStartTime = gTotalTime;
    ZFPrintf(gTextWriter, u"Not accepting HELLO packets at the moment...");
    // This flag and the suspended time-outs are not restored when the method finishes; that is
    // left to the caller.
    mAcceptingHellos = 0;
    mTimeoutsSuspended = 1;
    if (mConnectionMonitor)
      mConnectionMonitor->OnRefusingHellos(inReason);
    return false;
  }
  // With a start at 100.0 and a wait of 3.0, this holds as soon as the list is empty, or once the
  // clock passes 103.0 with peers still connected.
  if (mConnections.IsEmpty() || gTotalTime > mHelloRefusalStartTime + mHelloRefusalWait)
  {
    RemoveAllConnections(0);
    // Back to 0, so that the next call begins a new refusal.
    mHelloRefusalStartTime = 0;
    return true;
  }
  return false;
}

// Adds up the manager itself, the capacity of its broadcast data and dangling references, and what
// each connection reports. The storage of the connection lists is not included.
int32 ZUNetManager::GetAllocatedMemory()
{
  int32 bytes = int32(sizeof(*this)) + mBroadcastData.GetCapacity() +
                mDanglingReferences.GetCapacity() * int32(sizeof(ZCDanglingReference));
  for (ZUNetConnection* connection : mConnections)
    bytes += connection->GetAllocatedMemory();
  ZFPrintf(gTextWriter, u"NetManager::GetAllocatedMemory: %d bytes", bytes);
  return bytes;
}

void ZUNetManager::CountBadPacket(const ZChar* inReason)
{
  // Counted before the log limit is applied, so the printed total includes packets that got no
  // line: after 500 bad packets in half a second, the log shows 1, and the next line a second
  // later shows 501.
  ++mBadPacketCount;
  if (gTotalTime - mLastBadPacketLogTime < 1.0f)
    return;
  mLastBadPacketLogTime = gTotalTime;
  if (inReason)
    ZFPrintf(gTextWriter, u"NetManager: dropped a message: %ls (%u so far)", inReason, mBadPacketCount);
  else
    ZFPrintf(gTextWriter, u"NetManager: dropped a short or malformed packet (%u so far)", mBadPacketCount);
}
