// Datagrams per second through the engine's send path and the socket layer: a frame's worth
// (20 datagrams of 1200 bytes) sent to one socket and read back, on the in-memory link and on
// the host's loopback UDP.
#include <benchmark/benchmark.h>

#include "compat/CompatSocket.h"
#include "engine/net/NetFunctions.h"

namespace
{
void SendAndReceiveFrames(benchmark::State& ioState, ECSBackend inBackend)
{
  ZFStartSockets();
  CSSetBackend(inBackend);
  uint16 toPort = 0, fromPort = 0;
  const SOCKET to = ZFCreateBoundSocket(toPort, false);
  const SOCKET from = ZFCreateBoundSocket(fromPort, false);
  const NetAddress target = ZFNetAddressFromString(u"127.0.0.1", toPort);
  const int32 kPerFrame = 20;
  uint8 payload[1200] = {};
  uint8 buffer[1500];
  int64 datagrams = 0;
  int64 received = 0;
  for (auto _ : ioState)
  {
    for (int32 i = 0; i < kPerFrame; ++i)
      target.Send(from, payload, sizeof(payload), nullptr);
    for (int32 got = 0; got < kPerFrame;)
    {
      const int32 read = ZFPlatformReceiveFrom(to, buffer, sizeof(buffer), nullptr);
      if (!ZFIsSocketError(read))
      {
        ++got;
        received += read;
      }
    }
    datagrams += kPerFrame;
  }
  ioState.SetItemsProcessed(datagrams);
  ioState.SetBytesProcessed(datagrams * int64(sizeof(payload)));
  // The bytes the receiving socket handed over, per frame.
  ioState.counters["received_bytes"] = benchmark::Counter(double(received), benchmark::Counter::kAvgIterations);
  ZFCloseSocket(to);
  ZFCloseSocket(from);
  CSResetMemoryLink();
  CSSetBackend(ECSB_UDP);
  ZFStopSockets();
}

void BM_MemoryLinkFrame(benchmark::State& ioState)
{
  SendAndReceiveFrames(ioState, ECSB_Memory);
}
BENCHMARK(BM_MemoryLinkFrame);

void BM_LoopbackUDPFrame(benchmark::State& ioState)
{
  SendAndReceiveFrames(ioState, ECSB_UDP);
}
BENCHMARK(BM_LoopbackUDPFrame);
}  // namespace
