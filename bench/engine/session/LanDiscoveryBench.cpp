// LAN discovery on the engine object: answers read into the list of games heard (one host
// answering again and again, or 64 hosts taking turns, so the list is full and re-sorted each
// time), and the time from a searcher's first search to the game in its list, with a host
// manager answering on loopback UDP and both managers updating back to back.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/engine/world/WorldBench.h"
#include "compat/CompatSocket.h"
#include "engine/core/GameFlow.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetManager.h"
#include "engine/net/PacketStream.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/GarbageCollecting.h"

namespace
{
typedef std::vector<uint8> Bytes;

const int32 kType = 2;

ZOZarnith* Engine()
{
  ZBEngineTypes();
  if (!gZarnith)
  {
    gZarnith = static_cast<ZOZarnith*>(
        ZFCreateObject(ZFFindClass(u"Engine.ZOZarnith"), ZUID(), nullptr, nullptr, nullptr, 0));
    gZarnith->SetIsRoot(true);
  }
  if (!gZarnith->mNextGame)
    gZarnith->mNextGame = ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(), nullptr);
  gZarnith->mNextGame->mMultiplayerType = kType;
  return gZarnith;
}

// A host's answer data, as the advertisement writes it.
Bytes Answer(int32 inHost)
{
  ZOFoundGame* game = ZFCreateObjectOfClass<ZOFoundGame>(ZUID(), nullptr);
  game->mSectorName = ZUString(u"SkirmishArena");
  game->mHostName = ZUString::Format(u"Pilot %d", inHost);
  game->mIPAddress = ZUString::Format(u"192.168.1.%d", inHost + 2);
  game->mHostPort = 5000;
  game->mMultiplayerType = kType;
  for (uint8 i = 0; i < 8; ++i)
    game->mKeyData.Append(i);
  ZUPacketOutputStream stream(8192);
  ZFSerializeRecord(ZOFoundGame::sClass, &stream, game, nullptr);
  return Bytes(stream.GetData(), stream.GetData() + stream.GetSize());
}

// Argument: hosts answering in turn.
void BM_ReceiveFoundGame(benchmark::State& ioState)
{
  ZOZarnith* engine = Engine();
  std::vector<Bytes> answers;
  for (int32 i = 0; i < int32(ioState.range(0)); ++i)
    answers.push_back(Answer(i));
  engine->mFoundGames.Clear();
  size_t next = 0;
  int64 count = 0;
  for (auto _ : ioState)
  {
    const Bytes& answer = answers[next];
    next = (next + 1) % answers.size();
    ZUBasePacketInputStream stream(answer.data(), uint32(answer.size()), nullptr, 1);
    engine->ReceiveFoundGame(stream);
    // The games replaced go to the collector, as in the game.
    if (++count % 4096 == 0)
    {
      ioState.PauseTiming();
      ZFCollectGarbage();
      ioState.ResumeTiming();
    }
  }
  ioState.SetItemsProcessed(ioState.iterations());
  ioState.counters["listed"] = double(engine->mFoundGames.GetLength());
  engine->mFoundGames.Clear();
  ZFCollectGarbage();
}
BENCHMARK(BM_ReceiveFoundGame)->ArgName("hosts")->Arg(1)->Arg(64);

uint16 FreePort()
{
  uint16 port = 0;
  const SOCKET s = ZFCreateBoundSocket(port, false);
  ZFCloseSocket(s);
  return port;
}

// Wall time from the search going out to the game listed; "frames" counts the searcher's
// updates it took (a frame each in the game).
void BM_LanSearchToListed(benchmark::State& ioState)
{
  ZOZarnith* engine = Engine();
  setenv("ZARNITH_NET_LOOPBACK_ONLY", "1", 1);
  ZFStartSockets();
  CSSetBackend(ECSB_UDP);
  gIniCache.SetFloat(u"Config", u"Net", u"ReleaseTimeoutDelay", 10.0f);
  gIniCache.SetFloat(u"Config", u"Net", u"VoipTimeoutDelay", 10.0f);
  gIniCache.SetInt(u"Config", u"Net", u"BroadcastHostPort", FreePort());
  gIniCache.SetInt(u"Config", u"Net", u"BroadcastClientPort", FreePort());
  gIniCache.SetFloat(u"Config", u"Net", u"TimeBetweenBroadcasts", 1.0f);
  gTotalTime = 100.0f;
  int64 frames = 0;
  {
    ZUNetManager host;
    ZUNetManager searcher;
    ZUNetManager* const saved = ZUNetManager::sInstance;
    ZUNetManager::sInstance = &searcher;
    const Bytes answer = Answer(1);
    if (!host.StartBroadcasting(true))
      ioState.SkipWithError("no host discovery socket");
    host.SetBroadcastData(answer.data(), int32(answer.size()));
    searcher.mDiscoveryListener = engine;
    for (auto _ : ioState)
    {
      engine->mFoundGames.Clear();
      if (!searcher.StartBroadcasting(false))
      {
        ioState.SkipWithError("no searcher discovery socket");
        break;
      }
      const auto start = std::chrono::steady_clock::now();
      for (int32 i = 0; i < 1000 && engine->mFoundGames.IsEmpty(); ++i)
      {
        searcher.Update();
        host.Update();
        ++frames;
      }
      const auto end = std::chrono::steady_clock::now();
      ioState.SetIterationTime(std::chrono::duration<double>(end - start).count());
      if (engine->mFoundGames.IsEmpty())
        ioState.SkipWithError("the game was not listed");
    }
    ioState.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    searcher.StopBroadcasting();
    host.StopBroadcasting();
    ZUNetManager::sInstance = saved;
  }
  engine->mFoundGames.Clear();
  ZFCollectGarbage();
  ZFStopSockets();
}
BENCHMARK(BM_LanSearchToListed)->UseManualTime()->Unit(benchmark::kMicrosecond);
}  // namespace
