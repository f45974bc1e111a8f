// Sustained operations and the named-trigger firer: one tick over 1,000 running timers (the
// goal is at most 20 ns per instance), one input event offered to 100 instances that all pass
// it on, and one named-trigger firing that walks an object table of 100,000 objects.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/engine/world/WorldBench.h"
#include "engine/script/StrudelOperations.h"
#include "engine/script/StrudelSustained.h"
#include "foundation/core/FrameClock.h"
#include "foundation/object/Reflection.h"

namespace
{
int64_t sEventsOffered = 0;
}  // namespace

// Passes every input event on, as an operation that does not want it does, counting the offers.
#define ZBINPUTCOUNTER_MEMBERS(X)

class ZBInputCounter : public ZOStrudelSustainedOperation
{
public:
  bool HandleInputEvent(ZCStrudelEnvironment*, ZCStrudelSustainedOperationInstance*, int32, int32, int32,
                        float) override
  {
    ++sEventsOffered;
    return false;
  }
  ZREFL_REFLECTED_CLASS(ZBInputCounter)
};
ZREFL_DEFINE_CLASS(ZBInputCounter, ZBINPUTCOUNTER_MEMBERS)

namespace
{
ZOClass* InputCounterClass()
{
  static ZOClass* sClass = nullptr;
  static ZOClass* sBoundFor = nullptr;
  if (sBoundFor != ZOObject::sClass)
  {
    sBoundFor = ZOObject::sClass;
    sClass = ZFRegisterCodeClass<ZBInputCounter>(u"ZBInputCounter", ZOStrudelSustainedOperation::sClass);
  }
  return sClass;
}

template <class T>
T* MakeRooted()
{
  ZBEngineTypes();
  T* node = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  node->SetIsRoot(true);
  return node;
}

void BM_TickSustainedOperations(benchmark::State& ioState)
{
  const int32 count = static_cast<int32>(ioState.range(0));
  ZCStrudelEnvironment environment;
  for (int32 i = 0; i < count; ++i)
  {
    // Running and never due: every tick adds time and asks each timer.
    ZOSOTimer* timer = MakeRooted<ZOSOTimer>();
    timer->mSecondsToWait = 1.0e30f;
    timer->mRepeatUntilAborted = 1;
    timer->FireInput(&environment, 0);
  }
  gFrameDeltaTime = 1.0f / 60.0f;
  for (auto _ : ioState)
    environment.TickSustainedOperations();
  if (environment.mSustainedStrudelOperationInstances.GetLength() != count)
    ioState.SkipWithError("the timers did not all run");
  // Each tick adds the frame's time to every running timer: their time over the frame's.
  double seconds = 0.0;
  for (const ZCStrudelSustainedOperationInstance& instance : environment.mSustainedStrudelOperationInstances)
    seconds += instance.mDurationInstanced;
  ioState.counters["timer_ticks/tick"] = seconds / gFrameDeltaTime / double(ioState.iterations());
  ioState.SetItemsProcessed(ioState.iterations() * count);
  environment.Reset();
}
BENCHMARK(BM_TickSustainedOperations)->Arg(1000);

void BM_DispatchInputEvent(benchmark::State& ioState)
{
  const int32 count = static_cast<int32>(ioState.range(0));
  ZBEngineTypes();
  ZCStrudelEnvironment environment;
  for (int32 i = 0; i < count; ++i)
  {
    ZOStrudelSustainedOperation* operation = static_cast<ZOStrudelSustainedOperation*>(
        ZFCreateObject(InputCounterClass(), ZUID(), nullptr, nullptr, nullptr, 0));
    operation->SetIsRoot(true);
    operation->mCanHandleInput = 1;
    environment.AddSustainedInstance(operation, 0);
  }
  bool consumed = false;
  for (auto _ : ioState)
  {
    consumed = environment.DispatchInputEvent(0, 2001, 1, 0.5f);
    benchmark::DoNotOptimize(consumed);
  }
  if (consumed)
    ioState.SkipWithError("an instance consumed the event");
  ioState.counters["offers/event"] = double(sEventsOffered) / double(ioState.iterations());
  ioState.SetItemsProcessed(ioState.iterations() * count);
  environment.Reset();
}
BENCHMARK(BM_DispatchInputEvent)->Arg(100);

// Ten named triggers among 100,000 objects, none of them in a sector; the firer walks the table.
void BM_NamedTriggerFirer(benchmark::State& ioState)
{
  ZBEngineTypes();
  std::vector<ZOObject*> filler;
  while (ZOObject::sObjectTable.GetLength() < 100000)
    filler.push_back(MakeRooted<ZOStrudelOperation>());
  for (int32 i = 0; i < 10; ++i)
  {
    ZOSTNamedTrigger* trigger = MakeRooted<ZOSTNamedTrigger>();
    trigger->mTriggerName = i % 2 ? u"Open" : u"Close";
    trigger->mIsTriggerable = 1;
  }
  ZOSONamedTriggerFirer* firer = MakeRooted<ZOSONamedTriggerFirer>();
  firer->mNameOfTriggerToFire = u"Open";
  ZCStrudelEnvironment environment;
  for (auto _ : ioState)
  {
    environment.TickSustainedOperations();
    firer->FireInput(&environment, 0);
  }
  ioState.counters["objects"] = static_cast<double>(ZOObject::sObjectTable.GetLength());
  for (ZOObject* object : filler)
    object->SetIsRoot(false);
}
BENCHMARK(BM_NamedTriggerFirer)->Unit(benchmark::kMicrosecond);
}  // namespace
