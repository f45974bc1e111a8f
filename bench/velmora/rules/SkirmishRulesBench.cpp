// The skirmish rules. BM_SkirmishGameLogicTick: one frame of the skirmish game logic with 24
// piloted avatars and 32 player generators (ns per frame). BM_GetSpawnPoint: the spawn-point
// choice over 32 generators and 16 ships. BM_AvatarLogicCall: a received SetEnergyRegenRate call
// through its thunk (the remote caller's check, then the call) on the host's avatar logic
// (calls/s); the rate the ship holds at the end shows the calls arrived.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/velmora/ships/ShipWorldBench.h"
#include "engine/world/Avatar.h"
#include "engine/world/EntityFactory.h"
#include "velmora/pilots/PilotParamBlocks.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"

namespace
{
SkirmishGameLogic* Rules()
{
  ZBShipWorld();
  return static_cast<SkirmishGameLogic*>(gZarnith->mGameLogic);
}

// inCount generators along a ring of radius 200, every other one for each faction.
void AddGenerators(SkirmishGameLogic* ioRules, int32 inCount)
{
  ioRules->mSpawnLocationsInLevel.Reset();
  for (int32 i = 0; i < inCount; ++i)
  {
    const float angle = 6.2831853f * float(i) / float(inCount);
    ZEPlayerGenerator* generator = static_cast<ZEPlayerGenerator*>(gUniverse->SpawnEntity(
        ZEPlayerGenerator::sClass, ZCVector3(200.0f * std::cos(angle), 200.0f * std::sin(angle), 0.0f),
        ZCEulerRot(0, 0, 0), nullptr, nullptr));
    generator->mIsEnabled = 1;
    generator->mFaction = i % 3;
    ioRules->mSpawnLocationsInLevel.Append(generator);
  }
}

// inCount players of alternating factions, each with its logic and a ship.
void AddPlayers(int32 inCount)
{
  gUniverse->mAvatars.Reset();
  for (int32 i = 0; i < inCount; ++i)
  {
    SkirmishAvatar* avatar =
        static_cast<SkirmishAvatar*>(ZFCreateObject(SkirmishAvatar::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    avatar->mFaction = 1 + i % 2;
    SkirmishAvatarLogic* logic = static_cast<SkirmishAvatarLogic*>(
        ZFCreateObject(SkirmishAvatarLogic::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    logic->mAvatar = avatar;
    avatar->mAvatarLogic = logic;
    avatar->mSkirmishAvatarLogic = logic;
    SkirmishShip* ship = ZBSpawnShip(ZCVector3(float(i * 37 % 101), float(i * 13 % 53), 0.0f));
    ship->mAvatar = avatar;
    avatar->mMainEntity = ship;
    gUniverse->mAvatars.Append(avatar);
  }
}

void BM_SkirmishGameLogicTick(benchmark::State& state)
{
  SkirmishGameLogic* rules = Rules();
  AddGenerators(rules, 32);
  AddPlayers(24);
  rules->mIsTimeRunning = 1;
  rules->mGameDuration = 0.0f;
  rules->mBalanceInterval = 0.5f;
  const double startTime = rules->mGameTime;
  for (auto _ : state)
    rules->Tick();
  // The game time the frames ran on the rules' clock.
  state.counters["game_seconds_run"] = double(rules->mGameTime) - startTime;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SkirmishGameLogicTick);

void BM_GetSpawnPoint(benchmark::State& state)
{
  SkirmishGameLogic* rules = Rules();
  AddGenerators(rules, 32);
  AddPlayers(16);
  int32 faction = 1;
  int64_t chosen = 0;
  for (auto _ : state)
  {
    ZEEntity* point = rules->GetSpawnPoint(faction);
    benchmark::DoNotOptimize(point);
    chosen += point ? 1 : 0;
    faction = 3 - faction;
  }
  state.counters["points_chosen"] = double(chosen);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetSpawnPoint);

void BM_AvatarLogicCall(benchmark::State& state)
{
  Rules();
  AddPlayers(1);
  ZOObject* logic = gUniverse->mAvatars[0]->mAvatarLogic->GetInterfaceOwner();
  SkirmishShip* ship = static_cast<SkirmishShip*>(gUniverse->mAvatars[0]->mMainEntity);
  ship->mEnergyRegeneration = 0.0f;
  ZCPBSetEnergyRegenRate block;
  int32 step = 0;
  for (auto _ : state)
  {
    block.inRegenRate = float(1 + (step++ & 7));
    benchmark::DoNotOptimize(InvokeSetEnergyRegenRate(logic, &block));
  }
  // The last rate sent, as the ship took it (0 if no call got through).
  state.counters["rate_taken"] = double(ship->mEnergyRegeneration);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AvatarLogicCall);
}  // namespace
