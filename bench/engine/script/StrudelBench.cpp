// Script firing: a chain that spends the loop guard's whole budget from one trigger (per
// firing, the goal is under 100 ns), one int lookup among 100 names in an environment, and
// firing one trigger class over 1,000 pieces of which 10 match.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/engine/world/WorldBench.h"
#include "engine/script/Strudel.h"
#include "engine/script/StrudelVariables.h"

namespace
{
template <class T>
T* MakeRooted(int32 inInputs, int32 inOutputs)
{
  ZBEngineTypes();
  T* node = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  node->SetIsRoot(true);
  for (int32 i = 0; i < inInputs; ++i)
    node->mInputs.Append(ZCEditNetworkNodeIO{ZUID(u"In", 1), 0, {}});
  for (int32 i = 0; i < inOutputs; ++i)
    node->mOutputs.Append(ZCEditNetworkNodeIO{ZUID(u"Out", 1), 1, {}});
  return node;
}

void BM_StrudelChain(benchmark::State& ioState)
{
  const int32 length = static_cast<int32>(ioState.range(0));
  ZOStrudelTrigger* trigger = MakeRooted<ZOStrudelTrigger>(0, 1);
  trigger->mIsTriggerable = 1;
  ZOStrudelOperation* previous = trigger;
  for (int32 i = 1; i < length; ++i)
  {
    ZOStrudelOperation* next = MakeRooted<ZOStrudelOperation>(1, 1);
    next->mShouldTriggerAllOutputsByDefault = 1;
    previous->mOutputs[0].mConnections.Append(ZCEditNetworkNodeIOConnection{next, 0});
    previous = next;
  }
  ZCStrudelEnvironment environment;
  for (auto _ : ioState)
  {
    environment.TickSustainedOperations();
    trigger->Trigger(&environment, nullptr, nullptr, nullptr);
  }
  if (environment.mOperationCount != length)
    ioState.SkipWithError("the chain did not run whole");
  ioState.SetItemsProcessed(ioState.iterations() * length);
}
BENCHMARK(BM_StrudelChain)->Arg(1024);

void BM_EnvIntLookup(benchmark::State& ioState)
{
  ZBEngineTypes();
  const int32 names = static_cast<int32>(ioState.range(0));
  ZCStrudelEnvironment environment;
  std::vector<ZUID> ids;
  for (int32 i = 0; i < names; ++i)
  {
    ids.push_back(ZUID(ZUString::Format(u"Count%i", i).GetCString(), 1));
    environment.SetInt(ids.back(), i);
  }
  size_t next = 0;
  int32 sum = 0;
  for (auto _ : ioState)
  {
    int32 value = 0;
    environment.FindInt(ids[next], value);
    sum += value;
    next = next + 1 == ids.size() ? 0 : next + 1;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_EnvIntLookup)->Arg(100);

void BM_FireTriggersOfClass(benchmark::State& ioState)
{
  ZUArray<ZOStrudelPiece*> pieces;
  for (int32 i = 0; i < 1000; ++i)
  {
    ZOStrudelTrigger* trigger = i % 100 == 50 ? static_cast<ZOStrudelTrigger*>(MakeRooted<ZOSTImpulse>(0, 0))
                                              : static_cast<ZOStrudelTrigger*>(MakeRooted<ZOSTNamedTrigger>(0, 0));
    trigger->mIsTriggerable = 1;
    pieces.Append(trigger);
  }
  ZCStrudelEnvironment environment;
  for (auto _ : ioState)
  {
    environment.TickSustainedOperations();
    ZCStrudelEnvironment::FireTriggersOfClass(&environment, pieces, ZOSTImpulse::sClass, nullptr, nullptr, nullptr);
  }
  if (environment.mOperationCount != 10)
    ioState.SkipWithError("10 triggers should fire");
}
BENCHMARK(BM_FireTriggersOfClass);
}  // namespace
