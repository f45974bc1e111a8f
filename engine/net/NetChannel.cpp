// Channels and the packet queue pool (see NetChannel.h for the message format).
//
// The sent queue holds every reliable message from the moment it is sent (or held back by a
// full window) until an ack covers it; its entries and their ring data are in sequence order,
// so an ack always releases a prefix. The out-of-order queue holds early messages in arrival
// order; delivered entries are marked with sequence 0 and leave once they reach the ring's
// read position.
#include "engine/net/NetChannel.h"

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/PacketStream.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/StaticInit.h"
#include "foundation/core/TextWriter.h"

namespace
{
constexpr int32 kQueuesInPool = 3000;

// The pool's rings lie in one block, taken once: its pages become resident only when a queue
// first writes to them, so start-up neither touches nor keeps the unused ones (about 24 MB).
struct ZCPacketQueueRings
{
  uint8* mBlock = nullptr;
  // Only ever grows: a ring belongs to the queue constructed with it and is not handed out a
  // second time.
  int32 mTaken = 0;
  ~ZCPacketQueueRings() { ZFFree(mBlock); }
};

// The next ring's storage, or null (the ring then allocates its own) once the block is used up.
uint8* TakePacketQueueRing()
{
  static ZCPacketQueueRings sRings;
  if (!sRings.mBlock)
    sRings.mBlock = static_cast<uint8*>(ZFAlloc(kQueuesInPool * ZUPacketQueue::kRingSize, 8));
  if (sRings.mTaken >= kQueuesInPool)
    return nullptr;
  return sRings.mBlock + size_t(sRings.mTaken++) * size_t(ZUPacketQueue::kRingSize);
}
}  // namespace

ZSTATIC_INIT(ESIO_PacketQueuePool) ZUMemoryPool<ZUPacketQueue> gPacketQueuePool(kQueuesInPool);
// High-water mark of the pool, raised and logged by ZFTakePacketQueue.
int32 gMaxQueuesInUseSinceLastLoad = 0;

namespace
{
// These times are in seconds. A gap waits 0.1 before the first nack, which gives reordered
// datagrams a chance to fill it, and is then reported every 0.5.
const float kNackFirstDelay = 0.1f;
const float kNackRepeatDelay = 0.5f;
// An ack resends remaining messages older than this, while kNoProgressResendDelay is how long
// Update waits without progress before it resends the whole sent queue.
const float kResendAge = 0.4f;
const float kNoProgressResendDelay = 1.2f;
const float kAckWindow = 2.5f;

// Kinds a message of the other parity is still handled for: HELLO, the join cookie that answers
// it, LOAD_SECTOR, GAME_FULL and the profile manager's.
bool IsParityExempt(uint8 inKind)
{
  return inKind == PKT_TYPE_HELLO || inKind == PKT_TYPE_JOIN_COOKIE || inKind == PKT_TYPE_LOAD_SECTOR ||
         inKind == PKT_TYPE_GAME_FULL || inKind == PKT_TYPE_PROFILE_MANAGER;
}

// The largest message a channel builds: header and a u16-counted body.
uint8 sMessage[kNetMessageHeaderSize + 65535];

// Cleared whenever a queue is returned, so each new shortage is logged once and not on every
// failed attempt.
bool sLoggedNoFreeQueue = false;

uint32 ByteSwap32(uint32 inValue)
{
  // 0x01020304 becomes 0x04030201.
  return (inValue >> 24) | ((inValue >> 8) & 0xff00u) | ((inValue << 8) & 0xff0000u) | (inValue << 24);
}

// 0 stands for "held back" in a sent-queue entry, so a real send time is never 0.
float SendTime()
{
  return gTotalTime > 0.0f ? gTotalTime : FLT_MIN;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// ZUPacketQueue and its pool
// ---------------------------------------------------------------------------------------------

ZUPacketQueue::ZUPacketQueue() : mBuffer(TakePacketQueueRing(), kRingSize)
{
  mEntries.SetCapacity(kInitialEntries);
}

void ZUPacketQueue::Reset()
{
  // Entries hold offsets into the ring, so they have to go whenever the positions are rewound. The
  // ring's old bytes stay and are simply overwritten.
  mEntries.Reset();
  mBuffer.mReadPos = 0;
  mBuffer.mWritePos = 0;
}

bool ZUPacketQueue::Add(uint32 inSequenceID, const uint8* inData, uint32 inLength, float inTime)
{
  // Tested before anything is written, so a refused message leaves ring and entries unchanged.
  if (inLength > uint32(mBuffer.GetFreeBytes()))
    return false;
  // Taken before Write moves the position. The mask wraps correctly only for a power-of-two size:
  // in a ring of 16, position 19 gives offset 3.
  const uint32 offset = uint32(mBuffer.mWritePos & (mBuffer.mSize - 1));
  if (!mBuffer.Write(inData, int32(inLength)))
    return false;
  ZCPacketQueueEntry entry = {inSequenceID, offset, inLength, inTime};
  mEntries.Append(entry);
  return true;
}

void ZUPacketQueue::CopyData(const ZCPacketQueueEntry& inEntry, uint8* outData) const
{
  const uint32 size = uint32(mBuffer.mSize);
  // Splits a message that wraps: in a ring of 16, offset 12 and length 6 give 4 bytes from the end
  // and then 2 from the start.
  const uint32 first = inEntry.mOffset + inEntry.mLength <= size ? inEntry.mLength : size - inEntry.mOffset;
  std::memcpy(outData, mBuffer.mData + inEntry.mOffset, first);
  std::memcpy(outData + first, mBuffer.mData, inEntry.mLength - first);
}

const uint8* ZUPacketQueue::GetContiguousData(const ZCPacketQueueEntry& inEntry) const
{
  // A message ending exactly at the ring's end still counts as contiguous. The pointer returned is
  // good only until those bytes are discarded and written over.
  if (inEntry.mOffset + inEntry.mLength > uint32(mBuffer.mSize))
    return nullptr;
  return mBuffer.mData + inEntry.mOffset;
}

int32 ZUPacketQueue::FindSequence(uint32 inSequenceID) const
{
  for (int32 i = 0; i < mEntries.GetLength(); ++i)
    if (mEntries[i].mSequenceID == inSequenceID)
      return i;
  return -1;
}

ZUPacketQueue* ZFTakePacketQueue()
{
  if (!gPacketQueuePool.mFirstFreePtr)
  {
    // The caller copes (the message is resent or the connection dropped); say so once.
    if (!sLoggedNoFreeQueue)
      ZFPrintf(gTextWriter, u"No free packet queue (%d in use)", gPacketQueuePool.mHandlesInUse);
    sLoggedNoFreeQueue = true;
    return nullptr;
  }
  ZUPacketQueue* queue = gPacketQueuePool.Allocate();
  queue->Reset();
  if (gPacketQueuePool.mHandlesInUse > gMaxQueuesInUseSinceLastLoad)
  {
    gMaxQueuesInUseSinceLastLoad = gPacketQueuePool.mHandlesInUse;
    ZFPrintf(gTextWriter, u"gMaxQueuesInUseSinceLastLoad: %d", gMaxQueuesInUseSinceLastLoad);
  }
  return queue;
}

// Null is accepted, so the channel's destructor can pass both queues unconditionally. The caller
// must drop its pointer, since the queue may next serve another channel.
void ZFReturnPacketQueue(ZUPacketQueue* inQueue)
{
  if (!inQueue)
    return;
  inQueue->Reset();
  gPacketQueuePool.Free(inQueue);
  sLoggedNoFreeQueue = false;
}

// ---------------------------------------------------------------------------------------------
// NetChannel
// ---------------------------------------------------------------------------------------------

NetChannel::NetChannel(ZUNetConnection* inConnection, uint16 inChannelID)
    : mNextUnreliableRecvSeq(0),
      mNextReliableRecvSeq(kNetFirstReliableSeq),
      mNextUnreliableSendSeq(0),
      mNextReliableSendSeq(kNetFirstReliableSeq),
      mLastAcknowledgedSequenceID(kNetNothingAcknowledged),
      mNoProgressTimer(0),
      mNackTimer(0),
      mNackPending(0),
      mShouldDropConnection(0),
      mConnection(inConnection),
      mListener(nullptr),
      mChannelID(inChannelID),
      mOutOfOrderQueueEmptyTime(0),
      mSentQueueEmptyTime(0),
      mOutOfOrderQueue(nullptr),
      mSentQueue(nullptr),
      mTimeSinceReliableReceive(0),
      mUnacknowledgedPacketsInTransit(0),
      mMaxPacketsInTransit(kMaxPacketsInTransit),
      mLastSentSequenceID(0),
      mIgnoredAckCount(0),
      mDroppedEarlyCount(0),
      mMalformedMessageCount(0),
      mIsDeliveringQueued(0),
      mLoggedQueueFull(0)
{
}

NetChannel::~NetChannel()
{
  ZFReturnPacketQueue(mOutOfOrderQueue);
  ZFReturnPacketQueue(mSentQueue);
}

int32 NetChannel::GetParity() const
{
  return mConnection && mConnection->mManager ? mConnection->mManager->mParity.load() : 0;
}

// An unreliable message goes out at once and is not kept. A reliable one is stored first and then
// sent if the window has room; otherwise it waits in the sent queue until HandleAck or Update
// passes it to ResendPacket.
void NetChannel::SendPacket(const void* inData, uint16 inLength, bool inReliable)
{
  const uint8* data = static_cast<const uint8*>(inData);
  if (!inReliable)
  {
    // Unreliable numbers count from 0 and reliable ones from kNetFirstReliableSeq, so the receiver
    // can tell the two apart by the number alone.
    const uint32 seq = mNextUnreliableSendSeq++;
    SendMessage(seq, data, inLength, nullptr);
    return;
  }

  const uint32 seq = mNextReliableSendSeq++;
  if (!mSentQueue)
  {
    mSentQueue = ZFTakePacketQueue();
    mSentQueueEmptyTime = 0;
  }
  // Without a queue the message cannot be kept for resending either: the same as a full one.
  if (!mSentQueue || !mSentQueue->Add(seq, data, inLength, SendTime()))
  {
    ZFPrintf(gTextWriter, u"DROPPING CONNECTION [%ls] because SentQueue for ChannelID=%d is full.",
             mConnection->mAddress.ToString().GetCString(), int32(mChannelID));
    // Only raises a flag; nothing is severed here. The message still goes out once if the window
    // has room, but no copy exists to resend.
    mShouldDropConnection = 1;
    if (mUnacknowledgedPacketsInTransit >= mMaxPacketsInTransit)
      return;
    MarkSent(seq);
    SendMessage(seq, data, inLength, nullptr);
    return;
  }
  if (mUnacknowledgedPacketsInTransit >= mMaxPacketsInTransit)
  {
    // Add stored the current time; 0 replaces it to mark the message as held back. The last entry
    // is the right one because Add appends.
    mSentQueue->mEntries.GetLast().mTimeSent = 0;
    return;
  }
  MarkSent(seq);
  SendMessage(seq, data, inLength, nullptr);
}

void NetChannel::MarkSent(uint32 inSeq)
{
  ++mUnacknowledgedPacketsInTransit;
  // With 10 acknowledged, sending 11 restarts the timer but sending 12 does not, so a stream of
  // new messages cannot keep postponing the resend of an old one. Until the first ack, every send
  // restarts it.
  if (inSeq - 1 == mLastAcknowledgedSequenceID || mLastAcknowledgedSequenceID == kNetNothingAcknowledged)
    mNoProgressTimer = 0;
  mLastSentSequenceID = inSeq;
}

void NetChannel::SendMessage(uint32 inSeq, const uint8* inData, uint32 inLength,
                             const ZCPacketQueueEntry* inEntry)
{
  // The buffer is one static shared by all channels, so its contents hold only until the next
  // SendMessage.
  uint8* body = sMessage + kNetMessageHeaderSize;
  if (inEntry)
    mSentQueue->CopyData(*inEntry, body);
  else if (inLength > 0)
    std::memcpy(body, inData, inLength);

  uint32 word = inSeq;
  // A peer of the other byte order reads its first LOAD_SECTOR with the sequence swapped.
  if (inSeq == kNetFirstReliableSeq && mChannelID == 0 && inLength > 0 && body[0] == PKT_TYPE_LOAD_SECTOR &&
      mConnection->mPeerByteOrderSwapped)
    word = ByteSwap32(word);
  // Parity is applied at each sending and not stored, so a resent message carries the current
  // parity, not that of its first sending.
  if (GetParity() == 1)
    word |= kNetParityBit;
  const uint16 channelID = mChannelID;
  const uint16 length = uint16(inLength);
  // The header is the channel in bytes 0 and 1, the sequence word in 2 to 5 and the body length in
  // 6 and 7.
  std::memcpy(sMessage, &channelID, 2);
  std::memcpy(sMessage + 2, &word, 4);
  std::memcpy(sMessage + 6, &length, 2);
  mConnection->SendPacket(sMessage, int32(kNetMessageHeaderSize + inLength));
}

void NetChannel::ResendPacket(int32 inIndex)
{
  ZFAssert(mSentQueue);  // "ResendPacket called but all packets have been discarded due to timeout"
  if (!mSentQueue || !mSentQueue->mEntries.IsValidIndex(inIndex))
    return;
  ZCPacketQueueEntry& entry = mSentQueue->mEntries[inIndex];
  // A held-back message needs room in the window and takes a place in it on its first sending. One
  // already sent is repeated without being counted again, and its send time stays that of the
  // first sending.
  if (entry.mTimeSent == 0)
  {
    if (mUnacknowledgedPacketsInTransit >= mMaxPacketsInTransit)
      return;
    entry.mTimeSent = SendTime();
    MarkSent(entry.mSequenceID);
  }
  // Copied so that the send does not depend on a reference into the entry array.
  const ZCPacketQueueEntry copy = entry;
  SendMessage(copy.mSequenceID, nullptr, copy.mLength, &copy);
}

void NetChannel::SetListener(ZIChannelListener* inListener)
{
  mListener = inListener;
  // Messages that arrived before anyone listened go out now, in order.
  if (mListener)
    DeliverQueued();
}

void NetChannel::RecvPacket(ZUBasePacketInputStream& inStream)
{
  uint32 word = 0;
  inStream.Serialize32Bits(word);
  if (inStream.IsCorrupt())
    return;
  const int32 parity = (word & kNetParityBit) ? 1 : 0;
  word &= ~kNetParityBit;
  // The reliable bit stays in the word because reliable sequence numbers include it; just the ack
  // or nack bit is masked off before a handler gets the number.
  const bool reliable = (word & kNetReliableBit) != 0;
  const bool isAck = reliable && (word & kNetAckBit) != 0;
  const bool isNack = reliable && !isAck && (word & kNetNackBit) != 0;

  // Acks and nacks have no body and can simply be dropped. A data message has to be skipped by its
  // length, so that the head ends up behind it.
  if (parity != GetParity())
  {
    if (isAck)
    {
      ZFPeerLog(inStream.GetConnection(), u" Dropping ack with mismatch PARITY");
      return;
    }
    if (isNack)
    {
      ZFPeerLog(inStream.GetConnection(), u" Dropping nack with mismatch PARITY");
      return;
    }
    const uint32 lengthPos = inStream.GetHeadPos();
    uint16 length = 0;
    inStream.Serialize16Bits(length);
    if (inStream.IsCorrupt() || length > inStream.GetBytesLeft())
    {
      inStream.SetCorrupt(u"message");
      return;
    }
    // The empty case is tested first, since a message without a body has no kind byte to look at.
    if (length == 0 || !IsParityExempt(inStream.GetHeadData()[0]))
    {
      ZFPeerLog(inStream.GetConnection(), u" Discarded packet with wrong PARITY");
      inStream.Skip(length);
      return;
    }
    ZFPeerLog(inStream.GetConnection(), u" Recv packet with wrong PARITY, but handling it anyway.");
    // Back to the length field, which the handler reads again.
    inStream.SetHeadPos(lengthPos);
  }

  if (!reliable)
    HandleUnreliable(word, inStream);
  else if (isAck)
    HandleAck(word & ~kNetAckBit);
  else if (isNack)
    HandleNack(word & ~kNetNackBit);
  else
  {
    // Duplicates restart this timer too, so WantsAck holds again for a sender whose earlier ack
    // was lost.
    mTimeSinceReliableReceive = 0;
    HandleReliable(word, inStream);
  }
}

bool NetChannel::ReadDataLength(ZUBasePacketInputStream& inStream, uint32* outLength)
{
  uint16 length = 0;
  inStream.Serialize16Bits(length);
  if (inStream.IsCorrupt())
    return false;
  if (length > inStream.GetBytesLeft())
  {
    inStream.SetCorrupt(u"message");
    return false;
  }
  *outLength = length;
  return true;
}

void NetChannel::HandleUnreliable(uint32 inSeq, ZUBasePacketInputStream& inStream)
{
  uint32 length = 0;
  if (!ReadDataLength(inStream, &length))
    return;
  // Unreliable messages are never delivered late: once 7 has been taken, a 6 arriving after it is
  // skipped.
  if (inSeq < mNextUnreliableRecvSeq)
  {
    inStream.Skip(length);
    return;
  }
  // Numbers jumped over count as lost: if 5 is expected and 8 arrives, received grows by 4, lost
  // by 3, and 9 is expected next.
  mConnection->mPacketsRecv += float(inSeq - mNextUnreliableRecvSeq + 1);
  mConnection->mPacketsLost += float(inSeq - mNextUnreliableRecvSeq);
  mNextUnreliableRecvSeq = inSeq + 1;
  DeliverFromStream(inStream, length);
}

// Delivers the expected sequence and then whatever it unblocks in the out-of-order queue, stores
// an early one and starts the nack timer, and skips one that was delivered before.
void NetChannel::HandleReliable(uint32 inSeq, ZUBasePacketInputStream& inStream)
{
  uint32 length = 0;
  if (!ReadDataLength(inStream, &length))
    return;

  if (inSeq == mNextReliableRecvSeq)
  {
    if (!mListener)
    {
      // Kept until the channel's object takes it; the expected sequence stays.
      if (mOutOfOrderQueue && mOutOfOrderQueue->FindSequence(inSeq) >= 0)
        inStream.Skip(length);
      else
        QueueOutOfOrder(inSeq, inStream, length);
      return;
    }
    mNackPending = 0;
    // Advanced before delivery, so a listener that calls back into the channel finds this message
    // already counted as received.
    ++mNextReliableRecvSeq;
    DeliverFromStream(inStream, length);
    // The message just delivered may have severed the connection or told the manager to discard
    // input; queued messages must not follow it then.
    const bool discarding = mConnection->mManager && mConnection->mManager->mDiscardIncoming.load();
    if (!mConnection->mShouldSeverMe && !discarding)
      DeliverQueued();
    return;
  }

  if (inSeq > mNextReliableRecvSeq)
  {
    // Armed once per gap, so further early messages do not push the nack back.
    if (!mNackPending)
    {
      mNackPending = 1;
      mNackTimer = kNackFirstDelay;
    }
    // Too far ahead to store, but the nack has already been armed above, so the missing message is
    // still asked for.
    if (inSeq - mNextReliableRecvSeq > kMaxReliableLead)
    {
      ++mDroppedEarlyCount;
      inStream.Skip(length);
      return;
    }
    if (mOutOfOrderQueue && mOutOfOrderQueue->FindSequence(inSeq) >= 0)
      inStream.Skip(length);
    else
      QueueOutOfOrder(inSeq, inStream, length);
    return;
  }

  // Delivered before: a duplicate.
  inStream.Skip(length);
}

void NetChannel::QueueOutOfOrder(uint32 inSeq, ZUBasePacketInputStream& inStream, uint32 inLength)
{
  if (!mOutOfOrderQueue)
  {
    mOutOfOrderQueue = ZFTakePacketQueue();
    mOutOfOrderQueueEmptyTime = 0;
  }
  // Not stored means not queued: the sender resends it until it is acknowledged.
  const bool stored = mOutOfOrderQueue && mOutOfOrderQueue->mEntries.GetLength() < kMaxOutOfOrderEntries &&
                      mOutOfOrderQueue->Add(inSeq, inStream.GetHeadData(), inLength, gTotalTime);
  if (!stored)
  {
    // Logged once until Update returns the queue. A missing queue is not logged here, as
    // ZFTakePacketQueue reports that itself.
    if (mOutOfOrderQueue && !mLoggedQueueFull)
      ZFPrintf(gTextWriter, u"Out-of-order queue for ChannelID=%d is full, message dropped",
               int32(mChannelID));
    if (mOutOfOrderQueue)
      mLoggedQueueFull = 1;
    ++mDroppedEarlyCount;
  }
  // The head moves past the body whether or not it was stored.
  inStream.Skip(inLength);
}

void NetChannel::DeliverFromStream(ZUBasePacketInputStream& inStream, uint32 inLength)
{
  const uint32 start = inStream.GetHeadPos();
  DeliverData(inStream.GetHeadData(), inLength, inStream.mIsSameByteOrder);
  // The listener reads from a stream of its own, so this head is set to the message's end however
  // much was read there.
  inStream.SetHeadPos(start + inLength);
}

bool NetChannel::DeliverData(const uint8* inData, uint32 inLength, int32 inSameByteOrder)
{
  // A message without a kind byte has nothing to dispatch on.
  if (inLength == 0)
  {
    ++mMalformedMessageCount;
    return false;
  }
  // The listener sees this message's bytes and nothing beyond them.
  ZUBasePacketInputStream message(inData, inLength, mConnection, inSameByteOrder);
  const bool consumed = Deliver(message);
  // A consumed message has to be read exactly to its end; bytes left over count as malformed, just
  // as a corrupt read does. On a severed connection nothing is counted.
  if (consumed && (message.IsCorrupt() || message.GetHeadPos() != inLength) && !mConnection->mShouldSeverMe)
    ++mMalformedMessageCount;
  return consumed;
}

// Pings are taken out first. Then the channel's listener is asked, and the connection's default
// listener only if there is none or it is not accepting. False means nobody took the message.
bool NetChannel::Deliver(ZUBasePacketInputStream& inStream)
{
  if (mConnection->HandlePingPacket(inStream))
    return true;
  if (mListener && mListener->IsAcceptingPackets())
    return mListener->ReceivePacket(inStream);
  ZIChannelListener* fallback = mConnection->mDefaultListener;
  if (fallback && fallback->IsAcceptingPackets())
    return fallback->ReceivePacket(inStream);
  return false;
}

void NetChannel::DeliverQueued()
{
  // The flag stops re-entry: a listener may call SetListener during delivery, and a nested pass
  // would remove entries while the outer loop still uses their indices.
  if (!mOutOfOrderQueue || !mListener || mIsDeliveringQueued)
    return;
  mIsDeliveringQueued = 1;
  ZUPacketQueue* queue = mOutOfOrderQueue;
  const int32 sameByteOrder = mConnection->mPeerByteOrderSwapped ? 0 : 1;
  bool anyDone = false;
  bool delivered = true;
  // Entries lie in arrival order, so one pass may not be enough. With 5 expected and 7, 6, 5
  // queued, the first pass delivers 5, the second 6 and the third 7.
  while (delivered && mListener)
  {
    delivered = false;
    for (int32 i = 0; i < queue->mEntries.GetLength() && mListener; ++i)
    {
      const ZCPacketQueueEntry entry = queue->mEntries[i];
      if (entry.mSequenceID == 0)
        continue;
      if (entry.mSequenceID == mNextReliableRecvSeq)
      {
        mNackPending = 0;
        ++mNextReliableRecvSeq;
        // Only marked here and removed after the loop, because indices must hold during delivery
        // and the ring can release bytes only from its read position.
        queue->mEntries[i].mSequenceID = 0;
        delivered = anyDone = true;
        // Read in place when it does not wrap; otherwise it is joined in a stack buffer, which a
        // whole ring's contents would fit.
        const uint8* data = queue->GetContiguousData(entry);
        if (data)
          DeliverData(data, entry.mLength, sameByteOrder);
        else
        {
          uint8 copy[ZUPacketQueue::kRingSize];
          queue->CopyData(entry, copy);
          DeliverData(copy, entry.mLength, sameByteOrder);
        }
      }
      else if (entry.mSequenceID < mNextReliableRecvSeq)
      {
        // A copy of a message delivered meanwhile straight from a datagram.
        queue->mEntries[i].mSequenceID = 0;
        anyDone = true;
      }
      else if (!mNackPending)
      {
        // Something is still missing before this entry, so the nack that a delivery cleared is
        // armed again for the new gap.
        mNackPending = 1;
        mNackTimer = kNackFirstDelay;
      }
    }
  }
  if (anyDone)
  {
    const int32 mask = queue->mBuffer.mSize - 1;
    bool removed = true;
    // The scan restarts after each removal, as the read position may now have reached another
    // finished entry. With entries at offsets 0 (done), 10 (waiting) and 20 (done), just the first
    // leaves; the third stays until the second is delivered.
    while (removed)
    {
      removed = false;
      for (int32 i = 0; i < queue->mEntries.GetLength(); ++i)
      {
        const ZCPacketQueueEntry& entry = queue->mEntries[i];
        // An empty message holds no ring bytes: it can leave wherever the read position is.
        if (entry.mSequenceID == 0 &&
            (entry.mLength == 0 || int32(entry.mOffset) == (queue->mBuffer.mReadPos & mask)))
        {
          const bool discarded = queue->mBuffer.ReadAndDiscard(int32(entry.mLength));
          ZFAssert(discarded);
          queue->mEntries.RemoveAt(i);
          removed = true;
          break;
        }
      }
    }
  }
  mIsDeliveringQueued = 0;
}

// An ack covers everything up to inSeq. It shrinks the count in transit, releases the covered
// prefix of the sent queue and then gives the remaining messages a chance to go out.
void NetChannel::HandleAck(uint32 inSeq)
{
  uint32 count = 0;
  // An ack of the first sequence gives 1. One just below it gives 0 and lower ones wrap to a huge
  // count, so the check further down refuses them.
  if (mLastAcknowledgedSequenceID == kNetNothingAcknowledged)
    count = inSeq - kNetFirstReliableSeq + 1;
  else if (inSeq <= mLastAcknowledgedSequenceID)
  {
    // A repeated ack releases nothing, but it shows that the peer still answers, so the
    // no-progress resend is put off.
    mNoProgressTimer = 0;
    return;
  }
  else
    count = inSeq - mLastAcknowledgedSequenceID;

  // Only what was sent and is still in transit can be acknowledged; anything else is a peer's
  // fault, not ours.
  if (mLastSentSequenceID < kNetFirstReliableSeq || inSeq > mLastSentSequenceID ||
      count > uint32(mUnacknowledgedPacketsInTransit) || count == 0)
  {
    ++mIgnoredAckCount;
    return;
  }
  mNoProgressTimer = 0;
  // With 10 acknowledged before, an ack of 13 takes 3 messages out of transit.
  mUnacknowledgedPacketsInTransit -= int32(count);
  mLastAcknowledgedSequenceID = inSeq;

  if (!mSentQueue)
    return;
  ZUArray<ZCPacketQueueEntry>& entries = mSentQueue->mEntries;
  const int32 mask = mSentQueue->mBuffer.mSize - 1;
  while (!entries.IsEmpty() && entries[0].mSequenceID <= inSeq)
  {
    const ZCPacketQueueEntry& entry = entries[0];
    // Messages are released in the order they were written, so the oldest entry must start at the
    // read position; otherwise the discard would free another message's bytes.
    ZFAssert(int32(entry.mOffset) == (mSentQueue->mBuffer.mReadPos & mask));
    const bool discarded = mSentQueue->mBuffer.ReadAndDiscard(int32(entry.mLength));
    ZFAssert(discarded);
    entries.RemoveAt(0);
  }
  // Older than the resend age, or held back: out again (held-back ones when the window opens).
  for (int32 i = 0; i < entries.GetLength(); ++i)
    if (entries[i].mTimeSent + kResendAge < gTotalTime)
      ResendPacket(i);
}

// Resends just the one message asked for. A number no longer in the queue is ignored, and a
// held-back message still has to fit the window.
void NetChannel::HandleNack(uint32 inSeq)
{
  if (!mSentQueue)
    return;
  const int32 index = mSentQueue->FindSequence(inSeq);
  if (index >= 0)
    ResendPacket(index);
}

void NetChannel::SendNack()
{
  uint8 datagram[2 + kNetAckMessageSize];
  const uint16 messageLength = kNetAckMessageSize;
  const uint16 channelID = mChannelID;
  // Names the sequence this side expects next, which is the first one missing.
  uint32 word = mNextReliableRecvSeq | kNetNackBit;
  if (GetParity() == 1)
    word |= kNetParityBit;
  // The datagram starts with the length of the message after it, not counting these two bytes
  // themselves.
  std::memcpy(datagram, &messageLength, 2);
  std::memcpy(datagram + 2, &channelID, 2);
  std::memcpy(datagram + 4, &word, 4);
  // A nack dropped here is not lost for good: Update sends another after kNackRepeatDelay while
  // the gap remains.
  if (mConnection->ShouldSimulateLoss())
    return;
  mConnection->SendDatagram(datagram, int32(sizeof(datagram)));
}

bool NetChannel::WantsAck() const
{
  // Until the first reliable message has been taken in order there is nothing to acknowledge.
  // After that an ack is wanted for 2.5 seconds from the last reliable arrival.
  return mNextReliableRecvSeq != kNetFirstReliableSeq && mTimeSinceReliableReceive < kAckWindow;
}

// Advances the timers by one frame, then resends after a stall, repeats a due nack and returns
// empty queues to the pool.
void NetChannel::Update()
{
  const float step = gFrameDeltaTime;
  mTimeSinceReliableReceive += step;
  mNoProgressTimer += step;
  if (mOutOfOrderQueue)
    mOutOfOrderQueueEmptyTime =
        mOutOfOrderQueue->mEntries.IsEmpty() ? mOutOfOrderQueueEmptyTime + step : 0.0f;
  if (mSentQueue)
    mSentQueueEmptyTime = mSentQueue->mEntries.IsEmpty() ? mSentQueueEmptyTime + step : 0.0f;

  const bool nothingAcknowledged = mLastAcknowledgedSequenceID == kNetNothingAcknowledged;
  // Before the first ack there is no number to compare with, so having sent any reliable message
  // is the test. mLastSentSequenceID starts at 0, which is below the first reliable sequence.
  const bool unacknowledged = nothingAcknowledged ? mLastSentSequenceID >= kNetFirstReliableSeq
                                                  : mLastAcknowledgedSequenceID < mLastSentSequenceID;
  if (unacknowledged && mNoProgressTimer > kNoProgressResendDelay)
  {
    // Restarted so that the whole queue goes out once per delay and not on every frame. Held-back
    // entries are tried as well and leave if the window has room.
    mNoProgressTimer = 0;
    if (mSentQueue)
      for (int32 i = 0; i < mSentQueue->mEntries.GetLength(); ++i)
        ResendPacket(i);
  }

  if (mNackPending)
  {
    mNackTimer -= step;
    if (mNackTimer <= 0)
    {
      SendNack();
      mNackTimer = kNackRepeatDelay;
    }
  }

  // The pool serves all channels, so a queue found empty goes back at once, provided the frame's
  // step was above 0. The next message that needs one takes a new one.
  if (mOutOfOrderQueue && mOutOfOrderQueueEmptyTime > 0)
  {
    ZFReturnPacketQueue(mOutOfOrderQueue);
    mOutOfOrderQueue = nullptr;
    mOutOfOrderQueueEmptyTime = 0;
    mLoggedQueueFull = 0;
  }
  if (mSentQueue && mSentQueueEmptyTime > 0)
  {
    ZFReturnPacketQueue(mSentQueue);
    mSentQueue = nullptr;
    mSentQueueEmptyTime = 0;
  }
}

int32 NetChannel::GetAllocatedMemory()
{
  int32 bytes = int32(sizeof(NetChannel));
  const ZUPacketQueue* queues[2] = {mOutOfOrderQueue, mSentQueue};
  // Counts only the queues this channel holds now, each with its ring and the capacity of its
  // entry array, not just the entries in use.
  for (const ZUPacketQueue* queue : queues)
    if (queue)
      bytes += int32(sizeof(ZUPacketQueue)) + queue->mBuffer.mSize +
               queue->mEntries.GetCapacity() * int32(sizeof(ZCPacketQueueEntry));
  ZFPrintf(gTextWriter, u"NetChannel::GetAllocatedMemory: %d bytes ( ChannelID = %d, Connection = 0x%X )",
           bytes, int32(mChannelID), uint32(reinterpret_cast<uintptr_t>(mConnection)));
  return bytes;
}
