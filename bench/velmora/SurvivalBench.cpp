// Survival, each beside an anchor measured in the same run.
// BM_SurvivalFrame: one frame of a survival game with 1 human pilot, 15 bots (each a spawned
// ship with a hull, a skirmish avatar and a brain) and 200 plain entities: the survival logic's
// tick, the spawn controller's tick over a wave whose groups are all out (it prunes its 15 bots
// and waits for them) and the universe's tick. Counters: brains kept (the pruning's work, per
// frame) and entities. Anchor BM_SkirmishFrameAnchor: the same world's frame under the plain
// skirmish logic, without the controller.
// BM_SpawnGroup: a group of 8 fighters spawned by the spawn controller at a generator (avatars,
// avatar logic, brains, ships, master-brain registration), then taken away again. Counter: ships
// spawned. Anchor BM_SpawnShipsAnchor: 8 ships spawned from the same template and taken away.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/velmora/ships/ShipWorldBench.h"
#include "engine/world/EntityFactory.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Teams.h"
#include "foundation/object/GarbageCollecting.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/rules/SkirmishSurvivalGameLogic.h"
#include "velmora/rules/SpawnOperations.h"

namespace survival_bench
{
constexpr int32 kBots = 15;
constexpr int32 kObjects = 200;
constexpr int32 kGroupShips = 8;

template <class T>
T* Rooted(ZOClass* inClass = T::sClass)
{
  T* object = static_cast<T*>(ZFCreateObject(inClass, ZUID(), nullptr, nullptr, nullptr, 0));
  object->SetIsRoot(true);
  return object;
}

// The survival logic of the benchmarks, the running game logic while one runs.
struct SurvivalWorld
{
  SkirmishSurvivalGameLogic* mLogic = nullptr;
  SkirmishAIMasterBrain* mMaster = nullptr;
  ZEEntity* mShipTemplate = nullptr;
  ZEPlayerGenerator* mGenerator = nullptr;
  ZOObject* mSavedLogic = nullptr;
};

SurvivalWorld& World()
{
  static SurvivalWorld* sWorld = nullptr;
  ZBShipWorld();
  if (!sWorld)
  {
    // These benchmarks collect their garbage: the shared world's engine object and logic stay.
    gZarnith->SetIsRoot(true);
    if (gZarnith->mGameLogic)
      gZarnith->mGameLogic->SetIsRoot(true);
    sWorld = new SurvivalWorld;
    SurvivalWorld& w = *sWorld;
    w.mLogic = Rooted<SkirmishSurvivalGameLogic>();
    w.mLogic->mTeamClass = ZOTeam::sClass;
    w.mLogic->mDefaultTeamCount = 2;
    w.mLogic->CreateTeams();
    w.mLogic->mAvatarTemplate = SkirmishAvatar::sClass;
    w.mLogic->mAvatarLogicTemplate = SkirmishAvatarLogic::sClass;
    w.mLogic->mAIBrainTemplate = ZOLocalBrain::sClass;
    w.mLogic->mPlayerFaction = 1;
    w.mLogic->mAIFaction = 2;
    w.mLogic->mMaxNumberOfBots = 1000;
    w.mLogic->mInSurvivalMode = 1;
    w.mLogic->mLivesLeft = 3;
    w.mMaster = Rooted<SkirmishAIMasterBrain>();
    w.mLogic->mMasterBrain = w.mMaster;
    w.mShipTemplate = Rooted<SkirmishShip>();
    w.mShipTemplate->SetFlags(EOF_IsTemplate);
    SkirmishShip* shipTemplate = static_cast<SkirmishShip*>(w.mShipTemplate);
    shipTemplate->mMaxHealth = shipTemplate->mHealth = 100.0f;
    shipTemplate->mSurvivalSpeedModifier = shipTemplate->mSurvivalHealthModifier = 1.0f;
    shipTemplate->mSurvivalDamageModifier = shipTemplate->mSurvivalRateOfFireModifier = 1.0f;
    w.mGenerator = static_cast<ZEPlayerGenerator*>(gUniverse->SpawnEntity(
        ZEPlayerGenerator::sClass, ZCVector3(80.0f, 0.0f, 0.0f), ZCEulerRot(0, 32768, 0), nullptr, nullptr));
    w.mGenerator->SetIsRoot(true);
  }
  sWorld->mSavedLogic = gZarnith->mGameLogic;
  return *sWorld;
}

void Leave(SurvivalWorld& ioWorld)
{
  gZarnith->mGameLogic = ioWorld.mSavedLogic;
}

// The frame world: a human and kBots piloted ships with brains (in the controller's list and the
// master brain's), kObjects plain entities; taken down by Clear.
struct FrameWorld
{
  std::vector<ZEEntity*> mEntities;
  std::vector<ZOObject*> mRooted;

  void Build(SurvivalWorld& ioWorld, ZOSOSpawnController* ioController)
  {
    for (int32 i = 0; i <= kBots; ++i)
    {
      const bool human = i == 0;
      SkirmishShip* ship = ZBSpawnPilotedShip(human ? 1 : 2, ZCVector3(float(i) * 12.0f, 40.0f, 0.0f));
      ZOAvatar* avatar = ship->mAvatar;
      avatar->SetIsRoot(true);
      avatar->mIsHumanControlled = human ? 1 : 0;
      // A survival bot attacks players and carries no name.
      SkirmishLocalAIBrain* bot = human ? nullptr : Rooted<SkirmishLocalAIBrain>();
      if (bot)
        bot->mCurrentState = ESBS_PlayerAttack;
      ZOLocalBrain* brain = bot ? bot : Rooted<ZOLocalBrain>();
      brain->mAvatar = avatar;
      avatar->mBrain = brain;
      gUniverse->mAvatars.Append(avatar);
      if (human)
      {
        if (gUniverse->mLocalPlayerAvatars.IsEmpty())
          gUniverse->mLocalPlayerAvatars.Append(nullptr);
        gUniverse->mLocalPlayerAvatars[0] = avatar;
      }
      else
      {
        ioWorld.mMaster->RegisterBot(bot);
        if (ioController)
          ioController->mAIBrainsSpawned.Append(brain);
      }
      mEntities.push_back(ship);
      mRooted.push_back(avatar);
      mRooted.push_back(brain);
    }
    for (int32 i = 0; i < kObjects; ++i)
      mEntities.push_back(gUniverse->SpawnEntity(
          ZEEntity::sClass, ZCVector3(float(i % 20) * 5.0f, float(i / 20) * 5.0f, -10.0f),
          ZCEulerRot(0, 0, 0), nullptr, nullptr));
  }

  void Clear(SurvivalWorld& ioWorld)
  {
    for (ZEEntity* entity : mEntities)
      if (entity && !entity->IsAnyFlags(EOF_IsDestroyed))
        entity->Destroy();
    gUniverse->mAvatars.Reset();
    if (!gUniverse->mLocalPlayerAvatars.IsEmpty())
      gUniverse->mLocalPlayerAvatars[0] = nullptr;
    ioWorld.mMaster->mAIBrains.Reset();
    for (ZOObject* object : mRooted)
      object->SetIsRoot(false);
    mEntities.clear();
    mRooted.clear();
    ZFCollectGarbage();
  }
};

// One frame of inLogic (and of inController's run when given) over a built frame world.
template <class Frame>
void RunFrames(benchmark::State& ioState, SurvivalWorld& ioWorld, ZOGameLogic* inLogic, Frame inFrame)
{
  gZarnith->mGameLogic = inLogic;
  for (auto _ : ioState)
  {
    gGameTime += gFrameDeltaTime;
    inLogic->Tick();
    inFrame();
    gUniverse->Tick();
  }
  Leave(ioWorld);
}

void BM_SurvivalFrame(benchmark::State& ioState)
{
  SurvivalWorld& w = World();
  ZOSOSpawnController* controller = Rooted<ZOSOSpawnController>();
  controller->mIsEnabled = 1;
  FrameWorld frame;
  frame.Build(w, controller);
  // A wave whose one group is out: each frame prunes the list and waits for the bots.
  ZOSpawnWave* wave = Rooted<ZOSpawnWave>();
  wave->mTotalNumberToSpawn = 0;
  auto* data = new ZUSpawnControllerOperationInstanceData();
  data->mWave = wave;
  ZCStrudelSustainedOperationInstance record{};
  record.mSustainedOperation = controller;
  record.mOperationInstanceData = data;
  ZCStrudelEnvironment environment;
  ZUArray<int32> outputs;
  int64_t kept = 0;
  RunFrames(ioState, w, w.mLogic,
            [&]
            {
              outputs.Clear();
              controller->Tick(&environment, &record, &outputs);
              kept += controller->mAIBrainsSpawned.GetLength();
            });
  ioState.counters["brains_kept"] = benchmark::Counter(double(kept), benchmark::Counter::kAvgIterations);
  ioState.counters["entities"] = double(frame.mEntities.size());
  delete data;
  controller->mAIBrainsSpawned.Reset();
  controller->SetIsRoot(false);
  wave->SetIsRoot(false);
  frame.Clear(w);
}
BENCHMARK(BM_SurvivalFrame)->Unit(benchmark::kMicrosecond);

void BM_SkirmishFrameAnchor(benchmark::State& ioState)
{
  SurvivalWorld& w = World();
  FrameWorld frame;
  frame.Build(w, nullptr);
  ZOGameLogic* skirmish = static_cast<ZOGameLogic*>(w.mSavedLogic);
  RunFrames(ioState, w, skirmish, [] {});
  ioState.counters["entities"] = double(frame.mEntities.size());
  frame.Clear(w);
}
BENCHMARK(BM_SkirmishFrameAnchor)->Unit(benchmark::kMicrosecond);

// Takes away what one group made: the ships, and the avatars from the universe, teams and the
// master brain; every 64 rounds the garbage goes (outside the time).
void TakeAway(benchmark::State& ioState, SurvivalWorld& ioWorld, int64_t inRound)
{
  for (ZOAvatar* avatar : gUniverse->mAvatars)
    if (avatar && avatar->mMainEntity && !avatar->mMainEntity->IsAnyFlags(EOF_IsDestroyed))
      avatar->mMainEntity->Destroy();
  gUniverse->mAvatars.Reset();
  // A bot's plain brain may take the local player's slot as it spawns.
  for (ZOAvatar*& slot : gUniverse->mLocalPlayerAvatars)
    slot = nullptr;
  for (ZOTeam* team : ioWorld.mLogic->mTeams)
    team->mMembers.Reset();
  ioWorld.mMaster->mAIBrains.Reset();
  if (inRound % 64 == 63)
  {
    ioState.PauseTiming();
    ZFCollectGarbage();
    ioState.ResumeTiming();
  }
}

void BM_SpawnGroup(benchmark::State& ioState)
{
  SurvivalWorld& w = World();
  gZarnith->mGameLogic = w.mLogic;
  ZOSOSpawnController* controller = Rooted<ZOSOSpawnController>();
  ZOSpawnGroup* group = Rooted<ZOSpawnGroup>();
  for (int32 i = 0; i < kGroupShips; ++i)
  {
    group->mShipsInGroup.Append(w.mShipTemplate);
    group->mAIStylePerShip.Append(2);
  }
  group->mSpawnSeperationDistance = 10.0f;
  ZUArray<ZOObject*> points;
  points.Append(w.mGenerator);
  int64_t ships = 0;
  int64_t round = 0;
  for (auto _ : ioState)
  {
    controller->SpawnGroup(points, group);
    ships += controller->mAIBrainsSpawned.GetLength();
    controller->mAIBrainsSpawned.Reset();
    TakeAway(ioState, w, round++);
  }
  ioState.counters["ships"] = benchmark::Counter(double(ships), benchmark::Counter::kAvgIterations);
  controller->SetIsRoot(false);
  group->SetIsRoot(false);
  Leave(w);
  ZFCollectGarbage();
}
BENCHMARK(BM_SpawnGroup)->Unit(benchmark::kMicrosecond);

void BM_SpawnShipsAnchor(benchmark::State& ioState)
{
  SurvivalWorld& w = World();
  int64_t ships = 0;
  int64_t round = 0;
  std::vector<ZEEntity*> spawned;
  for (auto _ : ioState)
  {
    for (int32 i = 0; i < kGroupShips; ++i)
      spawned.push_back(gUniverse->SpawnEntity(SkirmishShip::sClass, ZCVector3(80.0f, float(i) * 10.0f, 0.0f),
                                               ZCEulerRot(0, 32768, 0), nullptr, w.mShipTemplate));
    ships += kGroupShips;
    for (ZEEntity* ship : spawned)
      if (ship)
        ship->Destroy();
    spawned.clear();
    TakeAway(ioState, w, round++);
  }
  ioState.counters["ships"] = benchmark::Counter(double(ships), benchmark::Counter::kAvgIterations);
  Leave(w);
  ZFCollectGarbage();
}
BENCHMARK(BM_SpawnShipsAnchor)->Unit(benchmark::kMicrosecond);
}  // namespace survival_bench
