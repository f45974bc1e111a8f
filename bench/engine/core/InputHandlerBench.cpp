// The engine's input handler giving one event to the local brain of its controller: a digital
// event (the top screen's scripts, then the brain) and an analog one (also the universe's
// default environment), on a universe with one local player and no window. Cost per event; the
// brain counts the events it is given.
#include <benchmark/benchmark.h>

#include "bench/engine/world/WorldBench.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/core/GameInputHandler.h"
#include "engine/physics/Octree.h"
#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Universe.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/Reflection.h"

// The local brain, counting the events that reach it (the engine's brain answers none).
#define ZBINPUTCOUNTINGBRAIN_MEMBERS(X)
class ZBInputCountingBrain : public ZOLocalBrain
{
public:
  int32 HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue) override
  {
    ++sDigitalEvents;
    return ZOLocalBrain::HandleInput(inController, inCode, inEventType, inValue);
  }
  int32 HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue) override
  {
    ++sAnalogEvents;
    return ZOLocalBrain::HandleAnalogInput(inController, inCode, inEventType, inValue);
  }
  static int64 sDigitalEvents;
  static int64 sAnalogEvents;
  ZREFL_REFLECTED_CLASS(ZBInputCountingBrain)
};
ZREFL_DEFINE_CLASS(ZBInputCountingBrain, ZBINPUTCOUNTINGBRAIN_MEMBERS)
int64 ZBInputCountingBrain::sDigitalEvents = 0;
int64 ZBInputCountingBrain::sAnalogEvents = 0;

namespace
{
// The handler, with a local player on controller 0 made once for the program.
ZOInputHandler* HandlerWithLocalPlayer()
{
  ZBEngineWorld();
  static ZOInputHandler* sHandler = nullptr;
  if (!sHandler)
  {
    sHandler = static_cast<ZOInputHandler*>(
        ZFCreateObject(ZOInputHandler::sClass, ZUID(), gUniverse, nullptr, nullptr, 0));
    ZOAvatar* avatar = ZFCreateObjectOfClass<ZOAvatar>(ZUID(), gUniverse);
    ZFRegisterCodeClass<ZBInputCountingBrain>(u"ZBInputCountingBrain", ZOLocalBrain::sClass);
    ZOLocalBrain* brain = ZFCreateObjectOfClass<ZBInputCountingBrain>(ZUID(), gUniverse);
    brain->mControllerId = 0;
    brain->mAvatar = avatar;
    avatar->mBrain = static_cast<ZOLocalBrainInterface*>(brain);
    gUniverse->mAvatars.Append(avatar);
    gUniverse->mLocalPlayerAvatars[0] = avatar;
    gUniverse->mPreservedAssets.Append(sHandler);
  }
  return sHandler;
}

void BM_InputToLocalBrain(benchmark::State& ioState)
{
  ZOInputHandler* handler = HandlerWithLocalPlayer();
  const int64 before = ZBInputCountingBrain::sDigitalEvents;
  for (auto _ : ioState)
    benchmark::DoNotOptimize(handler->HandleInput(0, 65, 1, 1.0f));
  ioState.SetItemsProcessed(ioState.iterations());
  ioState.counters["brain_events"] = double(ZBInputCountingBrain::sDigitalEvents - before);
}
BENCHMARK(BM_InputToLocalBrain)->Unit(benchmark::kNanosecond);

void BM_AnalogInputToLocalBrain(benchmark::State& ioState)
{
  ZOInputHandler* handler = HandlerWithLocalPlayer();
  const int64 before = ZBInputCountingBrain::sAnalogEvents;
  for (auto _ : ioState)
    benchmark::DoNotOptimize(handler->HandleAnalogInput(0, 300, 5, -3.0f));
  ioState.SetItemsProcessed(ioState.iterations());
  ioState.counters["brain_events"] = double(ZBInputCountingBrain::sAnalogEvents - before);
}
BENCHMARK(BM_AnalogInputToLocalBrain)->Unit(benchmark::kNanosecond);
}  // namespace
