#include "engine/net/NetChannel.h"

#include "foundation/core/StaticInit.h"

ZSTATIC_INIT(ESIO_PacketQueuePool) ZUMemoryPool<ZUPacketQueue> gPacketQueuePool(3000);
int32 gMaxQueuesInUseSinceLastLoad = 0;

ZUPacketQueue::ZUPacketQueue() : mBuffer(kRingSize)
{
  mEntries.SetCapacity(kInitialEntries);
}
void ZUPacketQueue::Reset()
{
}
bool ZUPacketQueue::Add(uint32, const uint8*, uint32, float)
{
  return false;
}
void ZUPacketQueue::CopyData(const ZCPacketQueueEntry&, uint8*) const
{
}
const uint8* ZUPacketQueue::GetContiguousData(const ZCPacketQueueEntry&) const
{
  return nullptr;
}
int32 ZUPacketQueue::FindSequence(uint32) const
{
  return -1;
}
ZUPacketQueue* ZFTakePacketQueue()
{
  return nullptr;
}
void ZFReturnPacketQueue(ZUPacketQueue*)
{
}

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
}
void NetChannel::SendPacket(const void*, uint16, bool)
{
}
void NetChannel::RecvPacket(ZUBasePacketInputStream&)
{
}
void NetChannel::ResendPacket(int32)
{
}
void NetChannel::SetListener(ZIChannelListener* inListener)
{
  mListener = inListener;
}
void NetChannel::Update()
{
}
int32 NetChannel::GetAllocatedMemory()
{
  return 0;
}
bool NetChannel::WantsAck() const
{
  return false;
}
