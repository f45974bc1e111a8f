// Channels: one numbered stream of messages between this machine and one peer. A channel
// carries unreliable messages (in order or not at all) and reliable ones (numbered, delivered
// strictly in order, acknowledged cumulatively, asked for again when a gap is seen, resent on
// a timer) side by side. Channel 0 carries the session; every replicated object has its own.
//
// Message (inside a datagram, after the connection's 2-byte length; sender's byte order):
//   0  2  channel ID (u16)
//   2  4  header word (u32): bit 31 reliable (also set on acks and nacks), bit 30 ack, bit 29
//         nack, bit 28 the sender's parity; the rest with bit 31 is the sequence number
//         (unreliable 0, 1, 2 ...; reliable 0x80000000, 0x80000001 ...)
//   6  2  data length n (u16); absent in acks and nacks, which are 6 bytes in all
//   8  n  data; the first byte is the kind the listener dispatches on
// An ack names the highest reliable sequence delivered (every one up to it has arrived); a
// nack names the one missing.
//
// Reliable messages sent and not yet acknowledged wait in a sent queue; early ones (and ones
// that arrive before the channel has a listener) wait in an out-of-order queue. Both are
// borrowed from gPacketQueuePool only while needed.
//
// Everything read here comes from the network: a peer can never make the channel assert. An
// ack of something never sent, an early message too far ahead or beyond what the out-of-order
// queue can hold, and a message its listener read short or past are dropped and counted.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/MemoryPool.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/io/RingBuffer.h"

class ZUBasePacketInputStream;
class ZUNetConnection;

// The receiving side of a network channel. A channel hands each delivered message to its
// listener; the engine object listens on channel 0 of every connection, network objects on the
// channels of their own.
// Three operations, in this slot order; an implementer puts this after its ZOObject base.
class ZIChannelListener
{
public:
  // True when the message was consumed; the stream then stands exactly at the end of the
  // message's data (the stream holds that message's data and nothing more).
  virtual bool ReceivePacket(ZUBasePacketInputStream& inStream) = 0;
  virtual bool IsAcceptingPackets() = 0;
  // A LAN discovery answer; ignored unless overridden.
  virtual void ReceiveBroadcastPacket(ZUBasePacketInputStream& inStream) { (void)inStream; }

protected:
  // Never deleted through this view: the object it belongs to owns it.
  ~ZIChannelListener() = default;
};

// Header word bits.
const uint32 kNetReliableBit = 0x80000000u;
const uint32 kNetAckBit = 0x40000000u;
const uint32 kNetNackBit = 0x20000000u;
const uint32 kNetParityBit = 0x10000000u;
// The first reliable sequence, and the mark for "nothing acknowledged yet".
const uint32 kNetFirstReliableSeq = 0x80000000u;
const uint32 kNetNothingAcknowledged = 0x8fffffffu;
// Bytes before a data message's data; an ack or nack is 6 bytes.
const int32 kNetMessageHeaderSize = 8;
const int32 kNetAckMessageSize = 6;

struct ZCPacketQueueEntry
{
  uint32 mSequenceID;
  // Where the data starts in the queue's ring, and its length.
  uint32 mOffset;
  uint32 mLength;
  // Sent queue: first put on the wire (0 while held back); out-of-order queue: when queued.
  float mTimeSent;
};
static_assert(sizeof(ZCPacketQueueEntry) == 16, "queue entries are 16 bytes");

class ZUPacketQueue
{
public:
  static constexpr int32 kRingSize = 8192;
  static constexpr int32 kInitialEntries = 10;

  ZUPacketQueue();
  ZUPacketQueue(const ZUPacketQueue&) = delete;
  ZUPacketQueue& operator=(const ZUPacketQueue&) = delete;

  // No entries and an empty ring; the storage stays.
  void Reset();
  // Appends an entry with inLength bytes of data, or returns false (nothing changed) when the
  // ring cannot take them.
  bool Add(uint32 inSequenceID, const uint8* inData, uint32 inLength, float inTime);
  // Copies an entry's data out of the ring (across its end when needed).
  void CopyData(const ZCPacketQueueEntry& inEntry, uint8* outData) const;
  // The entry's data in place, or null when it crosses the ring's end.
  const uint8* GetContiguousData(const ZCPacketQueueEntry& inEntry) const;
  int32 FindSequence(uint32 inSequenceID) const;

  ZUArray<ZCPacketQueueEntry> mEntries;
  ZURingBuffer mBuffer;
};

// 3000 queues, each with its ring, built once at program start and kept to the end.
extern ZUMemoryPool<ZUPacketQueue> gPacketQueuePool;
// The most queues in use at once since the last sector load finished (a load resets it).
extern int32 gMaxQueuesInUseSinceLastLoad;
// A reset queue from the pool, or null when every queue is taken (logged once until one is
// returned); a new high-water mark is logged.
ZUPacketQueue* ZFTakePacketQueue();
void ZFReturnPacketQueue(ZUPacketQueue* inQueue);

class NetChannel
{
public:
  static constexpr int32 kMaxPacketsInTransit = 40;
  // What the out-of-order queue takes: an early message no further ahead than this, and no
  // more entries than this (a conforming peer stays within its window of 40).
  static constexpr uint32 kMaxReliableLead = 1024;
  static constexpr int32 kMaxOutOfOrderEntries = 256;

  NetChannel(ZUNetConnection* inConnection, uint16 inChannelID);
  // Both queues go back to the pool.
  ~NetChannel();
  NetChannel(const NetChannel&) = delete;
  NetChannel& operator=(const NetChannel&) = delete;

  // One message to the connection's outgoing datagram; a reliable one is kept until
  // acknowledged.
  void SendPacket(const void* inData, uint16 inLength, bool inReliable);
  // One message of a received datagram; the stream stands at the header word (after the
  // channel ID) and is left at the end of the message. A message that does not fit what is
  // left of the datagram marks the stream corrupt; the connection then drops the rest.
  void RecvPacket(ZUBasePacketInputStream& inStream);
  void ResendPacket(int32 inIndex);
  // Messages that waited for a listener are delivered to the new one.
  void SetListener(ZIChannelListener* inListener);
  void Update();
  int32 GetAllocatedMemory();

  // True when a reliable message has been delivered and reliable data arrived within the
  // last 2.5 s: the connection acknowledges such channels, with GetAckWord and its parity.
  bool WantsAck() const;
  // The acknowledgement word: the last delivered sequence with the ack bit (no parity).
  uint32 GetAckWord() const { return (mNextReliableRecvSeq - 1) | kNetAckBit; }

  uint32 mNextUnreliableRecvSeq;
  uint32 mNextReliableRecvSeq;
  uint32 mNextUnreliableSendSeq;
  uint32 mNextReliableSendSeq;
  uint32 mLastAcknowledgedSequenceID;
  float mNoProgressTimer;
  float mNackTimer;
  int32 mNackPending;
  int32 mShouldDropConnection;
  ZUNetConnection* mConnection;
  ZIChannelListener* mListener;
  uint16 mChannelID;
  float mOutOfOrderQueueEmptyTime;
  float mSentQueueEmptyTime;
  ZUPacketQueue* mOutOfOrderQueue;
  ZUPacketQueue* mSentQueue;
  float mTimeSinceReliableReceive;
  int32 mUnacknowledgedPacketsInTransit;
  int32 mMaxPacketsInTransit;
  uint32 mLastSentSequenceID;

  // Dropped from the network and counted: acks naming what was never sent or is not in
  // transit; early reliable messages the out-of-order queue could not take; delivered
  // messages whose listener read short or past their end.
  uint32 mIgnoredAckCount;
  uint32 mDroppedEarlyCount;
  uint32 mMalformedMessageCount;

private:
  int32 GetParity() const;
  // The data length of a message whose data must lie within the stream; false (the stream
  // corrupt) when it does not.
  bool ReadDataLength(ZUBasePacketInputStream& inStream, uint32* outLength);
  void HandleUnreliable(uint32 inSeq, ZUBasePacketInputStream& inStream);
  void HandleReliable(uint32 inSeq, ZUBasePacketInputStream& inStream);
  void HandleAck(uint32 inSeq);
  void HandleNack(uint32 inSeq);
  void SendNack();
  // Delivers the inLength bytes at the stream's head, then puts the head after them whatever
  // the listener read.
  void DeliverFromStream(ZUBasePacketInputStream& inStream, uint32 inLength);
  // Delivers inLength bytes at inData through a stream holding exactly them.
  bool DeliverData(const uint8* inData, uint32 inLength, int32 inSameByteOrder);
  bool Deliver(ZUBasePacketInputStream& inStream);
  void DeliverQueued();
  // Queues an early (or listener-less) message whose data lies at the stream's head and moves
  // the stream past it, stored or not.
  void QueueOutOfOrder(uint32 inSeq, ZUBasePacketInputStream& inStream, uint32 inLength);
  // Hands [channel ID, header word, length, data] to the connection with the current parity;
  // the data is copied from inData, or from the sent queue's entry when inEntry is given.
  void SendMessage(uint32 inSeq, const uint8* inData, uint32 inLength, const ZCPacketQueueEntry* inEntry);
  // Counts one more reliable message on the wire.
  void MarkSent(uint32 inSeq);

  int32 mIsDeliveringQueued;
  int32 mLoggedQueueFull;
};
