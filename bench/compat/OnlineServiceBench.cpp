// The online service in-process: datagrams relayed between two clients, and a lobby search
// with three filters over 1000 lobbies.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "compat/CompatOnlineService.h"

namespace
{
// Registers one client and takes whatever the hello left queued for it, so that bytes counted
// later come from the benchmark's own traffic. The returned peer number is what Receive and
// TakeOutgoing need.
uint32_t SignIn(COOnlineService& ioService, const std::string& inName)
{
  const uint32_t peer = ioService.AddPeer(0x7F000001);
  const std::vector<uint8_t> hello = COSWriter(ECOS_Hello).Text(inName).Finish();
  ioService.Receive(peer, hello.data(), uint32_t(hello.size()));
  ioService.TakeOutgoing(peer);
  return peer;
}

void BM_P2PRelay(benchmark::State& ioState)
{
  COOnlineService service;
  const uint32_t sender = SignIn(service, "Ace");
  const uint32_t receiver = SignIn(service, "Red");
  const uint8_t payload[96] = {};
  // Built once, outside the timed loop. The target id is derived from the name, so it must be the
  // same "Red" the receiver signed in with.
  const std::vector<uint8_t> datagram = COSWriter(ECOS_SendP2P)
                                            .U64(COOnlineService::UserIdForName("Red"))
                                            .U8(2)
                                            .Bytes(payload, sizeof(payload))
                                            .Finish();
  int64_t sent = 0;
  int64_t relayed = 0;
  for (auto _ : ioState)
  {
    service.Receive(sender, datagram.data(), uint32_t(datagram.size()));
    // The receiver's queue is emptied on every 64th send (64, 128 and so on). It therefore stays
    // bounded however many iterations run, and the cost of taking it is spread over 64 datagrams.
    if ((++sent & 63) == 0)
    {
      const std::vector<uint8_t> out = service.TakeOutgoing(receiver);
      benchmark::DoNotOptimize(out.data());
      relayed += int64_t(out.size());
    }
  }
  // Picks up what followed the last full batch: after 100 sends, 36 datagrams are still queued.
  // This runs after timing has ended.
  relayed += int64_t(service.TakeOutgoing(receiver).size());
  ioState.counters["bytes_relayed"] = double(relayed);
  ioState.SetItemsProcessed(sent);
}
BENCHMARK(BM_P2PRelay);

void BM_LobbyList(benchmark::State& ioState)
{
  COOnlineService service;
  for (int i = 0; i < 1000; ++i)
  {
    const uint32_t host = SignIn(service, "Host" + std::to_string(i));
    std::vector<std::vector<uint8_t>> messages;
    messages.push_back(COSWriter(ECOS_CreateLobby).U8(12).Finish());
    // The id is worked out, not read from an answer: the lobby type in the top byte and i + 1
    // below it. This relies on a fresh service numbering lobbies from 1 in creation order, so
    // another lobby made earlier would shift every id.
    const uint64_t lobby = uint64_t(ECOSId_Lobby) << 56 | uint64_t(i + 1);
    // The three values repeat every 12 hosts, and i % 12 of 1 or 5 carries all those searched for
    // below (i = 1 gives "1", "1", "Alpha"; i = 9 has "Beta"). That makes 167 of the 1000 lobbies.
    messages.push_back(COSWriter(ECOS_SetLobbyData).U64(lobby).Text("buildNumber").Text(i % 2 ? "1" : "83").Finish());
    messages.push_back(
        COSWriter(ECOS_SetLobbyData).U64(lobby).Text("multiplayerMode").Text(std::to_string(i % 4)).Finish());
    messages.push_back(COSWriter(ECOS_SetLobbyData).U64(lobby).Text("map").Text(i % 3 ? "Alpha" : "Beta").Finish());
    for (const std::vector<uint8_t>& m : messages)
      service.Receive(host, m.data(), uint32_t(m.size()));
    service.TakeOutgoing(host);
  }
  const uint32_t searcher = SignIn(service, "Searcher");
  // The leading 3 is the number of key and value pairs that follow; change both together.
  const std::vector<uint8_t> request = COSWriter(ECOS_RequestLobbies)
                                           .U8(3)
                                           .Text("buildNumber")
                                           .Text("1")
                                           .Text("multiplayerMode")
                                           .Text("1")
                                           .Text("map")
                                           .Text("Alpha")
                                           .Finish();
  int64_t answered = 0;
  for (auto _ : ioState)
  {
    service.Receive(searcher, request.data(), uint32_t(request.size()));
    const std::vector<uint8_t> out = service.TakeOutgoing(searcher);
    benchmark::DoNotOptimize(out.data());
    answered += int64_t(out.size());
  }
  ioState.counters["bytes_answered"] = double(answered);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_LobbyList);
}  // namespace
