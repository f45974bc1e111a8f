// The human pilot. BM_PilotInput: a stick event and a key press and release queued into the
// headless main window and delivered through the window, the engine object's input handler and
// the pilot's brain (events/s). BM_HumanBrainTick: one frame of the pilot's brain (input,
// steering, thrust, camera) with a flying fighter (time per frame).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/velmora/pilots/PilotWorldBench.h"
#include "engine/core/GameInputHandler.h"
#include "engine/core/Zarnith.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "engine/world/Avatar.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "windows/window/HeadlessWindowManager.h"

namespace
{
struct ZBPilot
{
  SkirmishLocalHumanBrain* mBrain;
  SkirmishShip* mShip;
};

// A pilot on controller 0 with its HUD on top of the headless main window, flying a fighter.
ZBPilot MakePilot()
{
  SkirmishLocalHumanBrain* brain = ZBMakeHumanPilot();
  if (!gZarnith->mInputHandler)
    gZarnith->mInputHandler = ZFCreateObject(ZOInputHandler::sClass, ZUID(), nullptr, nullptr, nullptr, 0);
  ZOAvatar* avatar = brain->mAvatar;
  ZOUIScreen* hud = static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  hud->SetIsRoot(true);
  brain->mHUDScreenTemplate = hud;
  brain->ZOLocalBrain::CreateHUDScreen();
  brain->LoadProfileSettings();
  SkirmishShip* ship = ZBSpawnShip(ZCVector3(0.0f, 0.0f, 0.0f));
  ship->mAvatar = avatar;
  avatar->mMainEntity = ship;
  ship->mAirSpeed = 40.0f;
  ship->mCachedTopSpeed = 1.0f;
  ship->mCachedYawSpeed = 1.0f;
  ship->mMaxYawSpeed = 16384;
  ship->mCameraZOffset = -60.0f;
  ship->mVelocity = ZCVector3(10.0f, 5.0f, 0.0f);
  return {brain, ship};
}

// The fighter out of the universe again: the families after see only their own ships.
void Leave(ZBPilot& ioPilot)
{
  std::vector<ZEEntity*> made{ioPilot.mShip};
  ZBTakeOut(made);
}

// The engine object's input hooks as they were, and the events the pilot's side took (answered
// handled) through them.
ZCInputHandlerHooks sPilotSavedHooks;
int64_t sPilotEventsTaken = 0;

int32 CountTakenInput(ZOObject* inHandler, int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  const int32 taken = sPilotSavedHooks.mHandleInput(inHandler, inController, inCode, inEventType, inValue);
  sPilotEventsTaken += taken ? 1 : 0;
  return taken;
}

int32 CountTakenAnalogInput(ZOObject* inHandler, int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  const int32 taken = sPilotSavedHooks.mHandleAnalogInput(inHandler, inController, inCode, inEventType, inValue);
  sPilotEventsTaken += taken ? 1 : 0;
  return taken;
}

void BM_PilotInput(benchmark::State& ioState)
{
  ZBPilot pilot = MakePilot();
  ZUPlatformWindow* window = gWindowManager->mMainWindow;
  sPilotSavedHooks = gInputHandlerHooks;
  gInputHandlerHooks.mHandleInput = CountTakenInput;
  gInputHandlerHooks.mHandleAnalogInput = CountTakenAnalogInput;
  sPilotEventsTaken = 0;
  for (auto _ : ioState)
  {
    gWindowManager->QueueAnalogInput(window, 0, 1017, 0, 32767.0f);
    gWindowManager->QueueInput(window, 0, 87, EIET_Press, 1.0f);
    gWindowManager->QueueInput(window, 0, 87, EIET_Release, 0.0f);
    gWindowManager->DeliverQueuedEvents();
    // Through its address: DoNotOptimize on a float member can lose its value in GCC's
    // optimised code.
    benchmark::DoNotOptimize(&pilot.mBrain->mInputDirection.mY);
  }
  gInputHandlerHooks = sPilotSavedHooks;
  if (pilot.mBrain->mInputDirection.mY != 0.0f)
    ioState.SkipWithError("the key's release did not reach the brain");
  ioState.counters["events_taken/frame"] = double(sPilotEventsTaken) / double(ioState.iterations());
  ioState.SetItemsProcessed(ioState.iterations() * 3);
  Leave(pilot);
}
BENCHMARK(BM_PilotInput);

void BM_HumanBrainTick(benchmark::State& ioState)
{
  ZBPilot pilot = MakePilot();
  pilot.mBrain->mInputDirection = ZCVector3(0.7f, 0.7f, 0.0f);
  pilot.mBrain->mAimInputDirection = ZCVector3(0.8f, 0.2f, 0.0f);
  int64_t steered = 0;
  for (auto _ : ioState)
  {
    pilot.mShip->mDesiredVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
    pilot.mBrain->UpdateAvatarNetStats();
    pilot.mBrain->Tick();
    benchmark::DoNotOptimize(pilot.mShip->mDesiredVelocity);
    steered += pilot.mShip->mDesiredVelocity.IsZero() ? 0 : 1;
  }
  ioState.counters["ships_steered"] = double(steered);
  if (pilot.mShip->mDesiredVelocity.IsZero())
    ioState.SkipWithError("the ship was given no thrust");
  ioState.SetItemsProcessed(ioState.iterations());
  Leave(pilot);
}
BENCHMARK(BM_HumanBrainTick)->Unit(benchmark::kMicrosecond);
}  // namespace
