// The game logic's frame with 16 players, and a team's member sort and summed score with 16
// members, on a universe and an engine object built in code (single-player rules).
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/engine/world/WorldBench.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/core/Zarnith.h"
#include "engine/physics/Octree.h"
#include "engine/world/Avatar.h"
#include "engine/world/AvatarLogic.h"
#include "engine/world/GameLogic.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/Reflection.h"

namespace
{
constexpr int32 kPlayers = 16;

ZOUniverse* World()
{
  ZBEngineWorld();
  if (!gZarnith)
  {
    gZarnith = static_cast<ZOZarnith*>(
        ZFCreateObject(ZFFindClass(u"Engine.ZOZarnith"), ZUID(), nullptr, nullptr, nullptr, 0));
    gZarnith->SetIsRoot(true);
  }
  return gUniverse;
}

// A game logic that becomes the engine's.
ZOGameLogic* MakeGameLogic()
{
  ZOGameLogic* logic =
      static_cast<ZOGameLogic*>(ZFCreateObject(ZOGameLogic::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  gZarnith->mGameLogic = logic;
  return logic;
}

// kPlayers avatars, every other one a bot, each with an avatar logic; in mAvatars and the team.
void AddPlayers(ZOUniverse* ioUniverse, ZOTeam* ioTeam)
{
  for (int32 i = 0; i < kPlayers; ++i)
  {
    ZOAvatar* avatar = ZFCreateObjectOfClass<ZOAvatar>(ZUID(), nullptr);
    avatar->mIsHumanControlled = i % 2;
    avatar->mScore = i;
    ZOAvatarLogic* logic = ZFCreateObjectOfClass<ZOAvatarLogic>(ZUID(), nullptr);
    logic->mAvatar = avatar;
    avatar->mAvatarLogic = logic;
    ioUniverse->mAvatars.Append(avatar);
    if (ioTeam)
      ioTeam->mMembers.Append(avatar);
  }
}

void BM_GameLogicTick(benchmark::State& ioState)
{
  ZOUniverse* universe = World();
  ZOGameLogic* logic = MakeGameLogic();
  universe->mAvatars.Clear();
  AddPlayers(universe, nullptr);
  logic->mGameStage = 1;
  logic->mIsTimeRunning = 1;
  gFrameDeltaTime = 1.0f / 60.0f;
  const float startTime = logic->mGameTime;
  for (auto _ : ioState)
  {
    logic->Tick();
    benchmark::ClobberMemory();
  }
  // The frames the clock advanced by.
  ioState.counters["frames_timed"] = double(std::lround((logic->mGameTime - startTime) / gFrameDeltaTime));
  universe->mAvatars.Clear();
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_GameLogicTick)->Unit(benchmark::kNanosecond);

// Before the start (stage 0), members alternating bot and human, restored before each sort.
void BM_TeamSortMembers(benchmark::State& ioState)
{
  ZOUniverse* universe = World();
  MakeGameLogic()->mGameStage = 0;
  ZOTeam* team = ZFCreateObjectOfClass<ZOTeam>(ZUID(), nullptr);
  universe->mAvatars.Clear();
  AddPlayers(universe, team);
  ZUArray<ZOAvatar*> original;
  for (int32 i = 0; i < team->mMembers.GetLength(); ++i)
    original.Append(team->mMembers[i]);
  int64_t sorted = 0;
  for (auto _ : ioState)
  {
    for (int32 i = 0; i < original.GetLength(); ++i)
      team->mMembers[i] = original[i];
    team->SortMembers();
    benchmark::ClobberMemory();
    sorted += team->mMembers.GetLength();
  }
  ioState.counters["members_sorted"] = double(sorted);
  universe->mAvatars.Clear();
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_TeamSortMembers)->Unit(benchmark::kNanosecond);

void BM_TeamGetScore(benchmark::State& ioState)
{
  ZOUniverse* universe = World();
  ZOTeam* team = ZFCreateObjectOfClass<ZOTeam>(ZUID(), nullptr);
  team->mIsScoreSumOfPlayers = 1;
  universe->mAvatars.Clear();
  AddPlayers(universe, team);
  int64_t summed = 0;
  for (auto _ : ioState)
  {
    const float score = team->GetScore();
    benchmark::DoNotOptimize(&score);
    summed += score != 0.0f ? 1 : 0;
  }
  // Sums of the players' scores that came to something.
  ioState.counters["scores_summed"] = double(summed);
  universe->mAvatars.Clear();
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_TeamGetScore)->Unit(benchmark::kNanosecond);
}  // namespace
