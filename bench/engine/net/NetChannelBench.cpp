// A channel's out-of-order delivery: N early reliable messages (10 bytes of data each) arrive
// last first, then the one they wait for; that one and all N go to the listener. Arriving in
// reverse, each pass over the queue delivers one message, so the passes grow with N squared.
// Timed: the N + 1 messages read into a fresh channel and delivered (the channel's making and
// its queues' return to the pool included).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <vector>

#include "compat/CompatSocket.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetFunctions.h"
#include "engine/net/NetManager.h"
#include "engine/net/PacketStream.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"

namespace
{
class CountingListener : public ZIChannelListener
{
public:
  bool ReceivePacket(ZUBasePacketInputStream& inStream) override
  {
    ++mReceived;
    inStream.Skip(inStream.GetBytesLeft());
    return true;
  }
  bool IsAcceptingPackets() override { return true; }
  int64 mReceived = 0;
};

void PutMessage(std::vector<uint8>& ioBytes, uint32 inSequence)
{
  const uint8 data[10] = {14, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const uint16 length = sizeof(data);
  const size_t at = ioBytes.size();
  ioBytes.resize(at + 6 + sizeof(data));
  std::memcpy(&ioBytes[at], &inSequence, 4);
  std::memcpy(&ioBytes[at + 4], &length, 2);
  std::memcpy(&ioBytes[at + 6], data, sizeof(data));
}

void BM_OutOfOrderDelivery(benchmark::State& state)
{
  setenv("ZARNITH_NET_LOOPBACK_ONLY", "1", 1);
  ZFStartSockets();
  CSSetBackend(ECSB_Memory);
  CSSetMemoryLink(0, 64);
  gTotalTime = 10.0f;
  {
    ZUNetManager manager;
    ZUNetConnection connection(ZFNetAddressFromString(u"127.0.0.1", 9), &manager);
    CountingListener listener;

    const uint32 early = uint32(state.range(0));
    // Each message's bytes from its header word on, as the connection hands them over.
    std::vector<std::vector<uint8>> messages;
    for (uint32 i = early; i >= 1; --i)
    {
      messages.emplace_back();
      PutMessage(messages.back(), kNetFirstReliableSeq + i);
    }
    messages.emplace_back();
    PutMessage(messages.back(), kNetFirstReliableSeq);

    for (auto _ : state)
    {
      NetChannel channel(&connection, 9);
      channel.SetListener(&listener);
      for (const std::vector<uint8>& message : messages)
      {
        ZUBasePacketInputStream stream(message.data(), uint32(message.size()), &connection);
        channel.RecvPacket(stream);
      }
      benchmark::DoNotOptimize(channel.mNextReliableRecvSeq);
    }
    if (listener.mReceived != int64(state.iterations()) * (early + 1))
      state.SkipWithError("not every message was delivered");
    state.counters["delivered"] = double(listener.mReceived);
    state.SetItemsProcessed(int64(state.iterations()) * (early + 1));
  }
  ZFStopSockets();
}
BENCHMARK(BM_OutOfOrderDelivery)->Arg(40)->Arg(200);
}  // namespace
