// One channel fed a stream of received messages, interleaved with its own sends, its upkeep,
// listener changes and parity flips: everything a peer (or a stale or hostile one) can make
// the channel do, on a fresh connection per input.
// Input: operations until the input ends, each a u8 code (taken modulo 12) and its operands:
//   0  raw messages: u16 n (at most 8192), n bytes read as messages from the header word on
//   1  reliable data: i8 offset from the expected sequence, u8 parity, u8 n, n bytes
//   2  unreliable data: i8 offset from the next accepted sequence, u8 parity, u8 n, n bytes
//   3  ack: i8 offset from the last sequence sent, u8 parity
//   4  nack: i8 offset from the last acknowledged sequence, u8 parity
//   5  send reliable: u8 n (n bytes of the input as data); 6  send unreliable: the same
//   7  upkeep: u8 frame time in milliseconds (0 keeps emptied queues)
//   8  listener taken away or given back (given back delivers what waited)
//   9  flip this machine's parity; 10 the listener stops or starts accepting
//   11 the listener misreads: i8 bytes read beyond (or short of) each message
// Checked after every operation: the window holds at most 40 in transit; the sent queue's
// entries are in sequence order and its ring holds exactly their bytes; the out-of-order queue
// holds at most 256 entries, whose bytes its ring holds exactly; the expected sequence never
// goes back; the listener only ever sees a stream of its message's bytes. At the end every
// queue is back in the pool.
#include "tests/fuzz/FuzzTarget.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compat/CompatSocket.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/PacketStream.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"
#include "tests/fuzz/FuzzNetSupport.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

enum EOp
{
  EOp_Raw,
  EOp_Reliable,
  EOp_Unreliable,
  EOp_Ack,
  EOp_Nack,
  EOp_SendReliable,
  EOp_SendUnreliable,
  EOp_Update,
  EOp_ToggleListener,
  EOp_FlipParity,
  EOp_ToggleAccepting,
  EOp_Misread,
  EOp_Count
};

class FuzzListener : public ZIChannelListener
{
public:
  bool ReceivePacket(ZUBasePacketInputStream& inStream) override
  {
    ZT_FUZZ_CHECK(inStream.GetHeadPos() == 0);
    const int32 size = int32(inStream.GetSize());
    const int32 wanted = size + mReadDelta;
    uint8_t buffer[8192 + 128];
    if (wanted > 0)
      inStream.SerializeBytes(buffer, uint32(wanted));
    // Never past the message: a read beyond it gives zeros.
    ZT_FUZZ_CHECK(inStream.GetHeadPos() <= uint32(size));
    ++mDelivered;
    return true;
  }
  bool IsAcceptingPackets() override { return mAccepting; }

  int32 mReadDelta = 0;
  bool mAccepting = true;
  int mDelivered = 0;
};

struct ChannelSetup
{
  ZUNetManager* mManager = nullptr;
  NetAddress mPeer;
};

ChannelSetup& GetChannelSetup()
{
  static ChannelSetup* sSetup = nullptr;
  if (sSetup)
    return *sSetup;
  sSetup = new ChannelSetup;
  ZTStartMemoryLinkSockets(64);
  gIniCache.SetFloat(u"Config", u"Net", u"ReleaseTimeoutDelay", 1000.0f);
  sSetup->mManager = new ZUNetManager;
  uint16 port = 0;
  ZT_FUZZ_CHECK(sSetup->mManager->Bind(port, true));
  // Nobody listens there: what the channel sends is dropped by the link.
  sSetup->mPeer = ZFNetAddressFromString(u"127.0.0.1", uint16(port + 1));
  // The channel's logs (parity, overflow) would only slow the run down.
  if (gTextWriter)
    gTextWriter->mWriters.Reset();
  return *sSetup;
}

void PutBytes(Bytes& ioBytes, const void* inData, size_t inSize)
{
  const uint8_t* p = static_cast<const uint8_t*>(inData);
  ioBytes.insert(ioBytes.end(), p, p + inSize);
}

// Reads messages the way the connection does: until the bytes end or one is malformed.
void Receive(NetChannel* inChannel, ZUNetConnection* inConnection, const Bytes& inMessages)
{
  ZUBasePacketInputStream stream(inMessages.data(), uint32(inMessages.size()), inConnection);
  while (stream.GetBytesLeft() > 0)
  {
    const uint32 before = stream.GetHeadPos();
    inChannel->RecvPacket(stream);
    ZT_FUZZ_CHECK(stream.GetHeadPos() <= stream.GetSize());
    if (stream.IsCorrupt() || stream.GetHeadPos() <= before)
      break;
  }
}

Bytes Message(uint32 inWord, bool inWithData, const uint8_t* inData, size_t inLength)
{
  Bytes bytes;
  PutBytes(bytes, &inWord, 4);
  if (inWithData)
  {
    const uint16 length = uint16(inLength);
    PutBytes(bytes, &length, 2);
    PutBytes(bytes, inData, inLength);
  }
  return bytes;
}

uint32 RingBytesOf(const ZUPacketQueue* inQueue)
{
  uint32 sum = 0;
  for (const ZCPacketQueueEntry& entry : inQueue->mEntries)
    sum += entry.mLength;
  return sum;
}

void CheckChannel(const NetChannel* inChannel)
{
  ZT_FUZZ_CHECK(inChannel->mUnacknowledgedPacketsInTransit >= 0);
  ZT_FUZZ_CHECK(inChannel->mUnacknowledgedPacketsInTransit <= inChannel->mMaxPacketsInTransit);
  if (const ZUPacketQueue* sent = inChannel->mSentQueue)
  {
    for (int32 i = 1; i < sent->mEntries.GetLength(); ++i)
      ZT_FUZZ_CHECK(sent->mEntries[i].mSequenceID > sent->mEntries[i - 1].mSequenceID);
    ZT_FUZZ_CHECK(uint32(sent->mBuffer.GetStoredBytes()) == RingBytesOf(sent));
  }
  if (const ZUPacketQueue* early = inChannel->mOutOfOrderQueue)
  {
    ZT_FUZZ_CHECK(early->mEntries.GetLength() <= NetChannel::kMaxOutOfOrderEntries);
    ZT_FUZZ_CHECK(uint32(early->mBuffer.GetStoredBytes()) == RingBytesOf(early));
  }
}

int FuzzNetChannel(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  ChannelSetup& setup = GetChannelSetup();
  const int32 queuesBefore = gPacketQueuePool.mHandlesInUse;
  gTotalTime = 100.0f;
  setup.mManager->mParity = 0;

  FuzzListener listener;
  ZUNetConnection* connection = new ZUNetConnection(setup.mPeer, setup.mManager);
  connection->SetDefaultListener(&listener);
  NetChannel* channel = connection->CreateChannel(3);
  channel->SetListener(&listener);

  ZTFuzzInput input(inData, inSize);
  for (int ops = 0; ops < 512 && !input.AtEnd(); ++ops)
  {
    const uint32 expectedBefore = channel->mNextReliableRecvSeq;
    const int op = input.Byte() % EOp_Count;
    switch (op)
    {
      case EOp_Raw:
      {
        const size_t wanted = input.Take<uint16>() % 8193;
        const size_t take = wanted < input.Left() ? wanted : input.Left();
        Receive(channel, connection, Bytes(input.Here(), input.Here() + take));
        input.Skip(take);
        break;
      }
      case EOp_Reliable:
      case EOp_Unreliable:
      {
        const int8_t offset = input.Take<int8_t>();
        const uint32 parity = (input.Byte() & 1) ? kNetParityBit : 0;
        const size_t wanted = input.Byte();
        const size_t take = wanted < input.Left() ? wanted : input.Left();
        const uint32 base =
            op == EOp_Reliable ? channel->mNextReliableRecvSeq : channel->mNextUnreliableRecvSeq;
        const uint32 seq = (base + uint32(int32(offset))) & ~kNetParityBit;
        const uint32 word = op == EOp_Reliable ? (seq | kNetReliableBit) & ~(kNetAckBit | kNetNackBit)
                                               : seq & ~kNetReliableBit;
        Receive(channel, connection, Message(word | parity, true, input.Here(), take));
        input.Skip(take);
        break;
      }
      case EOp_Ack:
      case EOp_Nack:
      {
        const int8_t offset = input.Take<int8_t>();
        const uint32 parity = (input.Byte() & 1) ? kNetParityBit : 0;
        const uint32 base =
            op == EOp_Ack ? channel->mLastSentSequenceID : channel->mLastAcknowledgedSequenceID + 1;
        const uint32 seq = (base + uint32(int32(offset))) & ~(kNetParityBit | kNetAckBit | kNetNackBit);
        const uint32 word = seq | kNetReliableBit | (op == EOp_Ack ? kNetAckBit : kNetNackBit) | parity;
        Receive(channel, connection, Message(word, false, nullptr, 0));
        break;
      }
      case EOp_SendReliable:
      case EOp_SendUnreliable:
      {
        const size_t wanted = input.Byte();
        const size_t take = wanted < input.Left() ? wanted : input.Left();
        Bytes data(input.Here(), input.Here() + take);
        input.Skip(take);
        channel->SendPacket(data.data(), uint16(data.size()), op == EOp_SendReliable);
        break;
      }
      case EOp_Update:
        gFrameDeltaTime = float(input.Byte()) / 1000.0f;
        gTotalTime += gFrameDeltaTime;
        channel->Update();
        connection->Flush();
        break;
      case EOp_ToggleListener:
        channel->SetListener(channel->mListener ? nullptr : &listener);
        break;
      case EOp_FlipParity:
        setup.mManager->mParity = setup.mManager->mParity ? 0 : 1;
        break;
      case EOp_ToggleAccepting:
        listener.mAccepting = !listener.mAccepting;
        break;
      case EOp_Misread:
        listener.mReadDelta = input.Take<int8_t>();
        break;
    }
    ZT_FUZZ_CHECK(channel->mNextReliableRecvSeq >= expectedBefore);
    CheckChannel(channel);
  }
  delete connection;
  ZT_FUZZ_CHECK(gPacketQueuePool.mHandlesInUse == queuesBefore);
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(net_channel, FuzzNetChannel)

// Seeds: conversations a conforming peer has with the channel, written with the operations
// above: in order, with a gap filled late, with duplicates, before the listener exists, with
// acks and nacks of what was sent, and across a parity flip.
void ZTNetChannelSeeds(const std::filesystem::path& inFolder)
{
  std::filesystem::create_directories(inFolder);
  auto reliable = [](Bytes& ioOps, int8_t inOffset, uint8_t inKind, uint8_t inLength)
  {
    ioOps.insert(ioOps.end(), {uint8_t(EOp_Reliable), uint8_t(inOffset), 0, inLength, inKind});
    ioOps.insert(ioOps.end(), size_t(inLength - 1), uint8_t(0x41));
  };
  auto update = [](Bytes& ioOps, uint8_t inMilliseconds) {
    ioOps.insert(ioOps.end(), {uint8_t(EOp_Update), inMilliseconds});
  };
  auto save = [&](const std::string& inName, const Bytes& inOps)
  {
    std::ofstream(inFolder / inName, std::ios::binary)
        .write(reinterpret_cast<const char*>(inOps.data()), long(inOps.size()));
  };

  Bytes inOrder;
  for (int i = 0; i < 5; ++i)
    reliable(inOrder, 0, 13, 6);
  update(inOrder, 16);
  save("in_order", inOrder);

  Bytes gap;
  reliable(gap, 2, 13, 6);
  reliable(gap, 1, 13, 6);
  reliable(gap, 1, 13, 6);
  update(gap, 120);
  reliable(gap, 0, 13, 6);
  update(gap, 16);
  save("gap_filled_late", gap);

  Bytes waiting;
  waiting.push_back(EOp_ToggleListener);
  reliable(waiting, 0, 14, 8);
  reliable(waiting, 1, 14, 8);
  reliable(waiting, 0, 14, 8);
  waiting.push_back(EOp_ToggleListener);
  update(waiting, 16);
  save("waiting_for_listener", waiting);

  Bytes sending;
  for (int i = 0; i < 45; ++i)
    sending.insert(sending.end(), {uint8_t(EOp_SendReliable), 4, 40, 1, 2, 3});
  update(sending, 200);
  sending.insert(sending.end(), {uint8_t(EOp_Ack), uint8_t(int8_t(-30)), 0});
  sending.insert(sending.end(), {uint8_t(EOp_Nack), 2, 0});
  update(sending, 250);
  update(sending, 250);
  update(sending, 250);
  update(sending, 250);
  update(sending, 250);
  sending.insert(sending.end(), {uint8_t(EOp_Ack), 0, 0});
  update(sending, 16);
  save("acks_and_nacks", sending);

  Bytes parity;
  parity.insert(parity.end(), {uint8_t(EOp_Unreliable), 0, 0, 2, 13, 1});
  parity.push_back(EOp_FlipParity);
  parity.insert(parity.end(), {uint8_t(EOp_Unreliable), 0, 0, 2, 13, 2});
  parity.insert(parity.end(), {uint8_t(EOp_Unreliable), 0, 0, 2, 2, 3});
  parity.insert(parity.end(), {uint8_t(EOp_Ack), 0, 0});
  save("parity_flip", parity);

  Bytes misread;
  misread.insert(misread.end(), {uint8_t(EOp_Misread), 5});
  reliable(misread, 0, 13, 6);
  misread.insert(misread.end(), {uint8_t(EOp_Misread), uint8_t(int8_t(-3))});
  reliable(misread, 0, 13, 6);
  save("misreading_listener", misread);
}
