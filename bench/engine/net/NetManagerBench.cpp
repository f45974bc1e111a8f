// The net manager's receive side: one Update taking a frame's 20 datagrams of 1200 bytes from
// peers that already have connections (1, 8 or 64 of them, taking turns), on the in-memory
// link and on loopback UDP. Only Update is timed; the peers' sends are not.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "compat/CompatSocket.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"

namespace
{
int64 sReceived = 0;

void CountReceived(ZUNetConnection*, ZUPacketBuffer*)
{
  ++sReceived;
}

void ManagerUpdate(benchmark::State& ioState, ECSBackend inBackend)
{
  setenv("ZARNITH_NET_LOOPBACK_ONLY", "1", 1);
  ZFStartSockets();
  CSSetBackend(inBackend);
  CSSetMemoryLink(0, 4096);
  gIniCache.SetFloat(u"Config", u"Net", u"ReleaseTimeoutDelay", 10.0f);
  gIniCache.SetFloat(u"Config", u"Net", u"VoipTimeoutDelay", 10.0f);
  gNetConnectionHooks = {&CountReceived, nullptr};
  {
    ZUNetManager manager;
    uint16 port = 0;
    manager.Bind(port, true);
    const ZSockAddrIn target = ZFMakeSockAddr(0x7F000001, port);

    const int32 peerCount = int32(ioState.range(0));
    std::vector<SOCKET> peers;
    // A HELLO opens each peer's connection.
    uint8 hello[11] = {9, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    for (int32 i = 0; i < peerCount; ++i)
    {
      uint16 peerPort = 0;
      peers.push_back(ZFCreateBoundSocket(peerPort, false));
      ZFPlatformSendTo(peers.back(), hello, sizeof(hello), target);
    }
    for (int tries = 0; tries < 1000 && manager.mConnections.GetLength() < peerCount; ++tries)
      manager.Update();

    uint8 payload[1200];
    std::memset(payload, 0x5A, sizeof(payload));
    const int32 kPerFrame = 20;
    int32 next = 0;
    sReceived = 0;
    for (auto _ : ioState)
    {
      for (int32 i = 0; i < kPerFrame; ++i)
      {
        ZFPlatformSendTo(peers[size_t(next)], payload, sizeof(payload), target);
        next = (next + 1) % peerCount;
      }
      const auto start = std::chrono::steady_clock::now();
      manager.Update();
      const auto end = std::chrono::steady_clock::now();
      ioState.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    ioState.SetItemsProcessed(sReceived);
    ioState.SetBytesProcessed(sReceived * int64(sizeof(payload)));
    ioState.counters["connections"] = double(manager.mConnections.GetLength());
    for (SOCKET peer : peers)
      ZFCloseSocket(peer);
  }
  gNetConnectionHooks = {nullptr, nullptr};
  CSResetMemoryLink();
  CSSetBackend(ECSB_UDP);
  ZFStopSockets();
}

// Arguments: connections, then the backend (0 the in-memory link, 1 loopback UDP).
void BM_NetManagerUpdate(benchmark::State& ioState)
{
  ManagerUpdate(ioState, ioState.range(1) == 1 ? ECSB_UDP : ECSB_Memory);
}
BENCHMARK(BM_NetManagerUpdate)
    ->ArgNames({"connections", "udp"})
    ->ArgsProduct({{1, 8, 64}, {0, 1}})
    ->UseManualTime();
}  // namespace
