// The game's class binding and its proxies' calls. BM_BindGameModule: from a fresh object model
// with the engine's types bound, the game's script classes loaded as at start-up (Velmora.zo
// read and bound, first lookup to last check), over every game type ("types").
// BM_ReadGameTypes: the reading part of it alone: the creators registered and every game type
// read from Velmora.zo by its lookup (the container reads a type when it is first looked up),
// so that the rest of the binding (parent tables, functions, layout checks) is the difference.
// BM_GameProxyStubCall: a client's avatar logic proxy calling KillMe: the block made, the index
// found by name, the call written and handed to the proxy's channel on the connection to the host
// (the channel is renewed, untimed, every 256 calls so that its queue of unacknowledged messages
// stays short).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/common/ObjectModelBench.h"
#include "compat/CompatSocket.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetFunctions.h"
#include "engine/net/NetManager.h"
#include "foundation/core/FrameClock.h"
#include "foundation/object/Reflection.h"
#include "foundation/object/TypeTable.h"
#include "velmora/bindings/VelmoraDataTypeLoader.h"
#include "velmora/bindings/VelmoraTypes.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"

namespace
{
void StartWithEngineTypes()
{
  ZBStartObjectModel();
  ZBUseCompiledScripts({"Engine", "Editor", "Velmora"});
  ZFLoadEngineDataTypes();
}

void BM_BindGameModule(benchmark::State& ioState)
{
  for (auto _ : ioState)
  {
    ioState.PauseTiming();
    StartWithEngineTypes();
    ioState.ResumeTiming();
    ZFLoadGameScriptClasses();
    ioState.PauseTiming();
    if (!SkirmishAvatarLogicProxy::sClass)
      ioState.SkipWithError("the game's types were not bound");
    ZBStopObjectModel();
    ioState.ResumeTiming();
  }
  ioState.SetItemsProcessed(ioState.iterations());
  ioState.counters["types"] = ZFGetVelmoraModuleTypes().mCount;
}
BENCHMARK(BM_BindGameModule)->Unit(benchmark::kMillisecond);

void BM_ReadGameTypes(benchmark::State& ioState)
{
  const ZCModuleTypes& module = ZFGetVelmoraModuleTypes();
  std::vector<std::u16string> paths;
  for (int32 i = 0; i < module.mCount; ++i)
    paths.push_back(std::u16string(module.mName) + u"." + module.mRows[i].mName);
  for (auto _ : ioState)
  {
    ioState.PauseTiming();
    StartWithEngineTypes();
    ioState.ResumeTiming();
    ZFRegisterModuleCreators(module);
    int32 read = 0;
    for (const std::u16string& path : paths)
      read += ZFFindRecord(path.c_str()) != nullptr;
    ioState.PauseTiming();
    if (read != module.mCount)
      ioState.SkipWithError("a game type was not read");
    ZBStopObjectModel();
    ioState.ResumeTiming();
  }
  ioState.SetItemsProcessed(ioState.iterations());
  ioState.counters["types"] = module.mCount;
}
BENCHMARK(BM_ReadGameTypes)->Unit(benchmark::kMillisecond);

void BM_GameProxyStubCall(benchmark::State& ioState)
{
  constexpr int32 kChannel = 20;
  setenv("ZARNITH_NET_LOOPBACK_ONLY", "1", 1);
  ZFStartSockets();
  CSSetBackend(ECSB_Memory);
  CSSetMemoryLink(0, 64);
  gTotalTime = 10.0f;
  StartWithEngineTypes();
  ZFLoadGameScriptClasses();
  gZarnith = static_cast<ZOZarnith*>(
      ZFCreateObject(ZFFindClass(u"Engine.ZOZarnith"), ZUID(), nullptr, nullptr, nullptr, 0));
  if (!gZarnith || !SkirmishAvatarLogicProxy::sClass)
  {
    ioState.SkipWithError("no engine object or no game types");
    ZBStopObjectModel();
    return;
  }
  gZarnith->SetIsRoot(true);
  gZarnith->mNetPlayType = ENPT_Client;
  ZUNetManager::Create();
  ZUNetConnection* toHost =
      new ZUNetConnection(ZFNetAddressFromString(u"127.0.0.1", 9), ZUNetManager::sInstance);
  ZUNetManager::sInstance->mConnections.Append(toHost);
  toHost->CreateChannel(kChannel);
  SkirmishAvatarLogicProxy* proxy =
      ZFCreateObjectOfClass<SkirmishAvatarLogicProxy>(ZUID(u"BenchProxy", 1), nullptr);
  proxy->mNetChannelIndex = kChannel;
  SkirmishAvatarLogicInterface* logic = proxy;

  // The messages the channel numbered for sending: the calls it took.
  auto numbered = [&]() -> int64_t {
    const NetChannel* channel = toHost->GetChannel(kChannel);
    return channel ? int64_t(channel->mNextReliableSendSeq) + int64_t(channel->mNextUnreliableSendSeq) : 0;
  };
  int64_t first = numbered();
  int64_t sent = 0;
  int32 calls = 0;
  for (auto _ : ioState)
  {
    benchmark::DoNotOptimize(logic->KillMe());
    if (++calls % 256 == 0)
    {
      ioState.PauseTiming();
      sent += numbered() - first;
      toHost->EmptyChannels(1, 0);
      toHost->CreateChannel(kChannel);
      first = numbered();
      ioState.ResumeTiming();
    }
  }
  sent += numbered() - first;
  ioState.counters["calls_sent"] = double(sent);
  ioState.SetItemsProcessed(ioState.iterations());
  ZUNetManager::sInstance->mConnections.Reset();
  delete toHost;
  ZUNetManager::Destroy();
  gZarnith = nullptr;
  ZBStopObjectModel();
}
BENCHMARK(BM_GameProxyStubCall);
}  // namespace
