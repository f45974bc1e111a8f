// The connection's receive side for acknowledgements: one datagram of 199 acknowledgements (the
// most one datagram carries), each releasing the newest reliable message in transit on its own
// channel. Only RecvPacket is timed; the sends that put the messages in transit are not.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "compat/CompatSocket.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/PacketBuffer.h"
#include "tests/fuzz/FuzzNetSupport.h"

namespace
{
// Measures how a connection takes in a full datagram of acknowledgements. Each iteration sends one
// message on each of channels 1 to 199, empties the peer's socket, builds the matching
// acknowledgements by hand and passes them straight to RecvPacket. The sends must come first, as
// they create what the acknowledgements release, and the sequence must advance in step with them.
const int32 kChannels = 199;

void BM_RecvAckDatagram(benchmark::State& ioState)
{
  ZTStartMemoryLinkSockets(4096);
  gTotalTime = 10.0f;
  gFrameDeltaTime = 0.0f;
  {
    ZUNetManager manager;
    uint16 port = 0;
    manager.Bind(port, true);
    uint16 peerPort = 0;
    const SOCKET peer = ZFCreateBoundSocket(peerPort, false);
    ZUNetConnection* connection = manager.AddConnection(ZFNetAddressFromString(u"127.0.0.1", peerPort));
    for (int32 id = 1; id <= kChannels; ++id)
      connection->CreateChannel(id);

    ZUPacketBuffer packet(ZUNetConnection::kDesiredPacketSize);
    uint8 drain[8192];
    uint32 sequence = 0x80000000u;
    int64 acks = 0;
    for (auto _ : ioState)
    {
      const uint8 message[8] = {40, 1, 2, 3, 4, 5, 6, 7};
      for (int32 id = 1; id <= kChannels; ++id)
        connection->GetChannel(id)->SendPacket(message, sizeof(message), true);
      connection->Flush();
      // Reading until the socket reports an error discards the datagrams just flushed, so they do
      // not pile up over the iterations.
      while (!ZFIsSocketError(ZFPlatformReceiveFrom(peer, drain, sizeof(drain), nullptr)))
      {
      }
      packet.Reset();
      // Each entry below is a 2-byte channel id and a 4-byte word, so 199 entries put 1194 bytes
      // behind this 2-byte length.
      const uint16 length = uint16(kChannels * ZUNetConnection::kAckMessageSize);
      packet.Write(&length, 2);
      const uint32 word = sequence | kNetAckBit;
      for (int32 id = 1; id <= kChannels; ++id)
      {
        const uint16 channelID = uint16(id);
        packet.Write(&channelID, 2);
        packet.Write(&word, 4);
      }
      // Rewinds the buffer so that RecvPacket starts at the length and not behind the last entry.
      packet.mPosition = 0;
      // Each channel sends one message per iteration, so one number serves them all: 0x80000000
      // first, then 0x80000001.
      ++sequence;

      const auto start = std::chrono::steady_clock::now();
      connection->RecvPacket(&packet);
      const auto end = std::chrono::steady_clock::now();
      ioState.SetIterationTime(std::chrono::duration<double>(end - start).count());
      acks += kChannels;
    }
    ioState.SetItemsProcessed(acks);
    ioState.counters["in_transit_after"] = double(connection->GetChannel(1)->mUnacknowledgedPacketsInTransit);
    ZFCloseSocket(peer);
  }
  CSResetMemoryLink();
  CSSetBackend(ECSB_UDP);
  ZFStopSockets();
}
BENCHMARK(BM_RecvAckDatagram)->UseManualTime();
}  // namespace
