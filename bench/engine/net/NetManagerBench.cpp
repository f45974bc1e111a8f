// The net manager's receive side: one Update taking a frame's 20 datagrams of 1200 bytes (one
// unreliable channel-0 message each) from peers that already have connections (1, 8 or 64 of
// them, taking turns), on the in-memory link and on loopback UDP, through to channel 0's
// listener. Only Update is timed; the peers' sends are not.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "compat/CompatSocket.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/PacketStream.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"

namespace
{
int64 sReceived = 0;

// Channel 0's listener on every connection: counts the messages.
class CountingManagerListener : public ZIChannelListener
{
public:
  bool ReceivePacket(ZUBasePacketInputStream& inStream) override
  {
    ++sReceived;
    inStream.Skip(inStream.GetBytesLeft());
    return true;
  }
  bool IsAcceptingPackets() override { return true; }
};

class ListeningMonitor : public ZIConnectionMonitor
{
public:
  void OnConnectionCreated(ZUNetConnection* inConnection) override
  {
    inConnection->SetDefaultListener(&mListener);
  }
  void OnConnectionUnresponsive(ZUNetConnection*) override {}
  void OnConnectionSeverRequested(ZUNetConnection*) override {}
  void OnRefusingHellos(const ZChar*) override {}
  CountingManagerListener mListener;
};

// A 1200-byte datagram: one unreliable channel-0 message of kind 1 with sequence inSequence.
void MakeDatagram(uint8* outDatagram, uint32 inSequence)
{
  std::memset(outDatagram, 0x5A, 1200);
  const uint16 length = 1198;
  const uint16 channel = 0;
  const uint16 dataLength = 1198 - 8;
  std::memcpy(outDatagram, &length, 2);
  std::memcpy(outDatagram + 2, &channel, 2);
  std::memcpy(outDatagram + 4, &inSequence, 4);
  std::memcpy(outDatagram + 8, &dataLength, 2);
  outDatagram[10] = 1;
}

void ManagerUpdate(benchmark::State& ioState, ECSBackend inBackend)
{
  setenv("ZARNITH_NET_LOOPBACK_ONLY", "1", 1);
  ZFStartSockets();
  CSSetBackend(inBackend);
  CSSetMemoryLink(0, 4096);
  gIniCache.SetFloat(u"Config", u"Net", u"ReleaseTimeoutDelay", 10.0f);
  gIniCache.SetFloat(u"Config", u"Net", u"VoipTimeoutDelay", 10.0f);
  {
    ListeningMonitor monitor;
    ZUNetManager manager;
    manager.SetConnectionMonitor(&monitor);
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
    const int32 kPerFrame = 20;
    int32 next = 0;
    // Each peer's sequence rises, so no message is dropped as late.
    std::vector<uint32> sequences(size_t(peerCount), 1);
    sReceived = 0;
    for (auto _ : ioState)
    {
      for (int32 i = 0; i < kPerFrame; ++i)
      {
        MakeDatagram(payload, sequences[size_t(next)]++);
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
