// The host's end of a frame with 2000 queued objects and 12 ready clients (creates/s), and a
// proxy's remote call through ZOAvatarLogicProxy::SetPlayerName (calls/s), on the in-memory link
// with nobody reading. The objects are created through channel 0 (no channel of their own), so
// the channel table and its queues stay out of the figure.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <vector>

#include "bench/engine/world/WorldBench.h"
#include "compat/CompatSocket.h"
#include "engine/core/Zarnith.h"
#include "engine/world/AvatarLogicProxy.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetFunctions.h"
#include "engine/net/NetManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/Teams.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"

namespace
{
constexpr int32 kObjects = 2000;
constexpr int32 kConnections = 12;

// A host engine object and its net manager with inConnections ready connections, each with an
// avatar; undone by the destructor.
class HostSession
{
public:
  explicit HostSession(int32 inConnections)
  {
    setenv("ZARNITH_NET_LOOPBACK_ONLY", "1", 1);
    ZBEngineWorld();
    ZFStartSockets();
    CSSetBackend(ECSB_Memory);
    CSSetMemoryLink(0, 4096);
    gIniCache.SetFloat(u"Config", u"Net", u"ReleaseTimeoutDelay", 10.0f);
    if (!gZarnith)
    {
      gZarnith = static_cast<ZOZarnith*>(
          ZFCreateObject(ZFFindClass(u"Engine.ZOZarnith"), ZUID(), nullptr, nullptr, nullptr, 0));
      gZarnith->SetIsRoot(true);
    }
    gZarnith->SetNetPlayType(ENPT_Host);
    ZUNetManager::sInstance = new ZUNetManager;
    uint16 port = 0;
    ZUNetManager::sInstance->Bind(port, false);
    for (int32 i = 0; i < inConnections; ++i)
    {
      // Nobody listens there: what is flushed is dropped by the link.
      ZUNetConnection* connection =
          ZUNetManager::sInstance->AddConnection(ZFNetAddressFromString(u"127.0.0.1", uint16(41000 + i)));
      connection->mIsReadyForReplication = 1;
      ZOAvatar* avatar = ZFCreateObjectOfClass<ZOAvatar>(ZUID(), nullptr);
      avatar->mConnection = connection;
      gUniverse->mAvatars.Append(avatar);
      mAvatars.push_back(avatar);
    }
  }
  ~HostSession()
  {
    gUniverse->mAvatars.Clear();
    gZarnith->mObjectsToReplicate.Clear();
    gZarnith->SetNetPlayType(ENPT_SinglePlayer);
    ZUNetManager::Destroy();
    CSResetMemoryLink();
    CSSetBackend(ECSB_UDP);
    ZFStopSockets();
  }

  std::vector<ZOAvatar*> mAvatars;
};

// Messages channel 0 of every connection has sent so far.
double MessagesSent()
{
  double sent = 0.0;
  for (ZUNetConnection* connection : ZUNetManager::sInstance->mConnections)
  {
    const NetChannel* channel = connection->GetChannel(0);
    sent += double(channel->mNextUnreliableSendSeq) + double(channel->mNextReliableSendSeq);
  }
  return sent;
}

void BM_ReplicatePendingObjects(benchmark::State& ioState)
{
  HostSession session(kConnections);
  std::vector<ZOObject*> objects;
  for (int32 i = 0; i < kObjects; ++i)
  {
    ZOTeam* team = ZFCreateObjectOfClass<ZOTeam>(ZUID(), nullptr);
    team->mShouldReplicate = 1;
    team->mShouldCreateNetChannel = 0;
    team->mNetChannelIndex = -1;
    objects.push_back(team);
  }
  const double sentBefore = MessagesSent();
  for (auto _ : ioState)
  {
    for (ZOObject* object : objects)
      gZarnith->mObjectsToReplicate.Append(object);
    gZarnith->ReplicatePendingObjects();
  }
  // Shows that the creates did leave.
  ioState.counters["sent/iteration"] = (MessagesSent() - sentBefore) / double(ioState.iterations());
  ioState.SetItemsProcessed(ioState.iterations() * int64(kObjects) * kConnections);
  ioState.counters["creates/s"] =
      benchmark::Counter(double(ioState.iterations()) * kObjects * kConnections, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplicatePendingObjects)->Unit(benchmark::kMillisecond);

// Batches of 32 calls, within the channel's window; between batches (not timed) the channel is
// made again, as nobody acknowledges.
void BM_ProxyStubCall(benchmark::State& ioState)
{
  HostSession session(1);
  constexpr int32 kChannel = 5;
  constexpr int32 kBatch = 32;
  ZOAvatarLogicProxy* proxy = ZFCreateObjectOfClass<ZOAvatarLogicProxy>(ZUID(), nullptr);
  proxy->mNetChannelIndex = kChannel;
  proxy->mProxyOwner = session.mAvatars[0];
  ZUNetConnection* connection = session.mAvatars[0]->mConnection;
  ZOAvatarLogicInterface* logic = proxy;
  const ZUString name(u"A player's name of 32 characters");
  for (auto _ : ioState)
  {
    connection->EmptyChannels(1, 0);
    connection->CreateChannel(kChannel);
    const auto start = std::chrono::steady_clock::now();
    for (int32 i = 0; i < kBatch; ++i)
      benchmark::DoNotOptimize(logic->SetPlayerName(name));
    const auto end = std::chrono::steady_clock::now();
    ioState.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  ioState.SetItemsProcessed(ioState.iterations() * kBatch);
  ioState.counters["calls/s"] =
      benchmark::Counter(double(ioState.iterations()) * kBatch, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProxyStubCall)->UseManualTime();
}  // namespace
