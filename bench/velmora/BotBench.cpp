// Bots' steering and formations. BM_MoveInDirection: one steering step of a bot's spotter (the
// pull back into the playing sphere, then the push of 0 or 4 spotted obstacles, the snapped
// heading and the speed) (ns per step). BM_FormationBalance: the game logic's periodic re-slotting
// of 8 formations of a leader and 3 wingmen over two tiers of slots (us per balance).
// BM_MasterBrainTick: one frame of the bot master brain over 16 bots flying in the BotArena
// sector, loaded as the game loads it (its nav mesh and wall in the world): one bot's AI
// controller (spotter and nav-mesh interactor, its state-machine script taken out) and every
// bot's per-frame update (us per frame). Counters: bots updated and controllers ticked per frame.
// BM_BestPriorityTarget: a bot's weighted choice among 64 spotted enemies and 32 pickup depots
// (ns per choice). BM_NearestEntityOfClass: the nearest enemy ship among 500 entities of the
// universe (us per search). Each has an anchor: a plain loop over the same entities doing the same
// comparisons, without the script pins, the lookups and the reflected class tests.
// BM_BotScriptFrame: the hunt state's script for 16 BotArena bots in one frame (us per frame).
//
// Aiming: BM_FighterAim: one run of the fighter's aiming operation over 16 spotted enemy ships in
// range, each weighed for a miss, an intercept and a line of fire (us per run; counter: enemies
// weighed). Anchor BM_FighterAimAnchor: the same 16 enemies as plain records, each with its
// range test, intercept and score, and the lowest kept (the least a choice can do).
// BM_SupportShouldFire: one run of the support ship's fire test with 20 donks in its lock sphere
// (us per run; counter: donks weighed). Anchor BM_SupportShouldFireAnchor: 20 plain records
// tested for distance, visibility and faction and counted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bench/velmora/ships/ShipWorldBench.h"
#include "engine/net/NetRole.h"
#include "engine/ai/AIComponents.h"
#include "engine/ai/NavMeshInteractor.h"
#include "engine/ai/Spotter.h"
#include "engine/ai/StateMachine.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/script/StrudelVariables.h"
#include "engine/world/InventoryDepot.h"
#include "engine/world/Universe.h"
#include "foundation/core/Random.h"
#include "foundation/core/RunningFlag.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/object/ObjectIterators.h"
#include "velmora/bots/BotAimOps.h"
#include "velmora/bots/BotTargetOps.h"
#include "velmora/bots/ShipSpotters.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/rules/GameDepots.h"
#include "velmora/ships/ShipVariants.h"

namespace
{
void BM_MoveInDirection(benchmark::State& ioState)
{
  ZBShipWorld();
  const int32 obstacles = int32(ioState.range(0));
  SkirmishShip* ship = ZBSpawnPilotedShip(1, ZCVector3(900.0f, 40.0f, 0.0f));
  ZCAIComponentController controller;
  controller.SetAvatar(ship->mAvatar);
  ZOAICSkirmishShipSpotter* spotter = static_cast<ZOAICSkirmishShipSpotter*>(
      ZFCreateObject(ZOAICSkirmishShipSpotter::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  spotter->SetOwnerController(&controller);
  // Inside the return band: the pull is weighed every step.
  spotter->mShouldStayInWorldRadius = 1;
  spotter->mWorldRadius = 1000.0f;
  spotter->mWorldBoundReturnDistance = 200.0f;
  spotter->mObstacleAvoidDinstance = 60.0f;
  spotter->mMaxObstacleCloseness = 10.0f;
  for (int32 i = 0; i < obstacles; ++i)
  {
    ZCHitRecord hit;
    hit.mLocation = ship->mLocation + ZCVector3(20.0f + 5.0f * float(i), float(i) * 7.0f - 10.0f, 3.0f);
    hit.mNormal = ZCVector3(-1.0f, 0.25f * float(i), 0.5f);
    spotter->mSpottedObstaclesHitRecords.Append(hit);
  }
  ZCVector3 direction(1.0f, 0.3f, 0.2f);
  for (auto _ : ioState)
  {
    spotter->MoveInDirection(direction, true, 0.75f);
    benchmark::DoNotOptimize(ship->mDesiredVelocity);
    direction.mY = -direction.mY;
  }
  if (ship->mDesiredVelocity.GetLength() == 0.0f)
    ioState.SkipWithError("the ship was given no velocity");
  ioState.counters["steps"] = benchmark::Counter(double(ioState.iterations()), benchmark::Counter::kIsRate);
  if (obstacles > 0)
    ioState.counters["obstacles_weighed"] =
        benchmark::Counter(double(ioState.iterations()) * obstacles, benchmark::Counter::kIsRate);
  spotter->SetFlags(EOF_IsGarbage);
  ship->Destroy();
  gUniverse->mSpawnSector->mEntities.Remove(ship);
}
BENCHMARK(BM_MoveInDirection)->Arg(0)->Arg(4);

void BM_FormationBalance(benchmark::State& ioState)
{
  ZBShipWorld();
  const int32 formationCount = 8;
  const int32 wingmenEach = 3;
  std::vector<SkirmishFormation*> formations;
  std::vector<SkirmishShip*> ships;
  for (int32 f = 0; f < formationCount; ++f)
  {
    SkirmishFormation* formation = static_cast<SkirmishFormation*>(
        ZFCreateObject(SkirmishFormation::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    formation->mIsInUse = 1;
    // Three slots of tier 0 behind the leader and one of tier 1 farther back.
    const float slots[4][3] = {{0, -15.0f, 10.0f}, {0, -15.0f, -10.0f}, {0, -25.0f, 0.0f}, {1, -40.0f, 0.0f}};
    for (const auto& slot : slots)
    {
      FormationOffset offset;
      offset.mTier = int32(slot[0]);
      offset.mWingOffset = ZCVector3(slot[1], slot[2], 0.0f);
      formation->mFormationOffsets.Append(offset);
    }
    const ZCVector3 centre(float(f) * 200.0f, 0.0f, 0.0f);
    SkirmishShip* leader = ZBSpawnShip(centre);
    leader->mOurCurrentFormation = formation;
    leader->mIsFormationLeader = 1;
    leader->mLocationInWing = -1;
    formation->mLeader = leader;
    ships.push_back(leader);
    for (int32 w = 0; w < wingmenEach; ++w)
    {
      SkirmishShip* wingman =
          ZBSpawnShip(centre + ZCVector3(-12.0f - 6.0f * float(w), 8.0f * float(w - 1), 0.0f));
      wingman->mOurCurrentFormation = formation;
      wingman->mLocationInWing = w;
      formation->mWingmen.Append(wingman);
      ships.push_back(wingman);
    }
    formations.push_back(formation);
  }
  int64_t placed = 0;
  for (auto _ : ioState)
  {
    for (SkirmishFormation* formation : formations)
    {
      formation->AssignWingSlots();
      placed += formation->mWingmen.GetLength();
    }
  }
  if (placed != int64_t(ioState.iterations()) * formationCount * wingmenEach)
    ioState.SkipWithError("a wingman was left without a slot");
  ioState.counters["formations_balanced"] =
      benchmark::Counter(double(ioState.iterations()) * formationCount, benchmark::Counter::kIsRate);
  ioState.counters["wingmen_placed"] = benchmark::Counter(double(placed), benchmark::Counter::kIsRate);
  for (SkirmishShip* ship : ships)
  {
    ship->Destroy();
    gUniverse->mSpawnSector->mEntities.Remove(ship);
    ship->SetFlags(EOF_IsGarbage);
  }
  for (SkirmishFormation* formation : formations)
    formation->SetFlags(EOF_IsGarbage);
}
BENCHMARK(BM_FormationBalance)->Unit(benchmark::kMicrosecond);

// Each BotArena bot's component templates as the sector gives them (spotter, interactor, state
// machine).
std::vector<std::vector<ZOAIComponent*>>& BotComponentTemplates()
{
  static std::vector<std::vector<ZOAIComponent*>> sTemplates;
  return sTemplates;
}

// Gives every BotArena bot its components afresh, with or without its state machine.
void SetBotScripts(bool inWithScripts)
{
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  SkirmishAIMasterBrain* master = logic ? logic->mMasterBrain : nullptr;
  if (!master)
    return;
  const std::vector<std::vector<ZOAIComponent*>>& templates = BotComponentTemplates();
  for (int32 i = 0; i < master->mAIBrains.GetLength() && size_t(i) < templates.size(); ++i)
  {
    ZUArray<ZOAIComponent*> kept;
    for (ZOAIComponent* component : templates[size_t(i)])
      if (inWithScripts || !component->IsOfClass(ZOAICStateMachine::sClass))
        kept.Append(component);
    master->mAIBrains[i]->mAIController.SetComponents(&kept);
  }
}

// BotArena loaded through the universe with 16 bots flying, each without its state machine until
// SetBotScripts gives it back; the running game logic, or null when the sector or its bots could
// not be had.
SkirmishGameLogic* BotArenaWithBots(int32 inBots)
{
  static SkirmishGameLogic* sLogic = nullptr;
  static bool sTried = false;
  if (sTried)
    return sLogic;
  sTried = true;
  ZBShipWorld();
  const std::string game(ZB_GAME_FOLDER);
  const std::string engine(ZB_ENGINE_FOLDER);
  const std::pair<const char16_t*, std::string> containers[] = {
      {u"ZarnithObjects", engine + "/ObjectFiles/ZarnithObjects.zo"},
      {u"EngineFonts", engine + "/ObjectFiles/EngineFonts.zo"},
      {u"VelmoraObjects", game + "/ObjectFiles/VelmoraObjects.zo"},
      {u"ArenaShips", game + "/ObjectFiles/ArenaShips.zo"},
      {u"PilotHUDGraphics", game + "/ObjectFiles/VectorGraphics/PilotHUDGraphics.zo"},
      {u"FrontEnd", game + "/ObjectFiles/VectorGraphics/FrontEnd.zo"},
      {u"BotArena", game + "/ObjectFiles/Sectors/BotArena.zsc"},
  };
  for (const auto& container : containers)
    gFileManager->SetContainerFileName(ZUID(container.first, 1), ZUString(ZBWide(container.second).c_str()));
  // The game's Config is not read here: enough bot names for both teams.
  for (int32 i = 1; i <= inBots; ++i)
  {
    const ZUString key = ZUString::Format(u"Bot%d", i);
    gIniCache.SetString(u"Config", u"ArvBotNames", key.GetCString(), ZUString::Format(u"Arv%d", i).GetCString());
    gIniCache.SetString(u"Config", u"KetBotNames", key.GetCString(), ZUString::Format(u"Ket%d", i).GetCString());
  }
  // The load unloads the shared world and makes the sector's own logic the game's; the engine
  // object stays.
  gZarnith->SetIsRoot(true);
  gZarnith->mGameLogic = nullptr;
  const int32 wasRunning = gIsRunning;
  gIsRunning = 1;
  gUniverse->FinishLoadingSector(ZUString(u"BotArena"));
  gIsRunning = wasRunning;
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  SkirmishAIMasterBrain* master = logic ? logic->mMasterBrain : nullptr;
  if (!master || !gUniverse->mPrimaryNavMesh)
    return nullptr;
  logic->SetIsRoot(true);
  while (master->mAIBrains.GetLength() < inBots)
    if (!master->AddBot())
      return nullptr;
  // Every bot flies at once, side by side on its faction's half, with a spotter and an
  // interactor only.
  for (int32 i = 0; i < master->mAIBrains.GetLength(); ++i)
  {
    SkirmishLocalAIBrain* bot = master->mAIBrains[i];
    ZOAvatar* avatar = bot ? bot->mAvatar : nullptr;
    if (!avatar)
      return nullptr;
    const float side = avatar->mFaction == 1 ? -1.0f : 1.0f;
    const ZCVector3 location(side * (60.0f + 8.0f * float(i % 3)), -60.0f + 12.0f * float(i / 2), 0.0f);
    const ZCEulerRot rotation(0, side < 0.0f ? 0 : 32768, 0);
    if (!avatar->mMainEntity)
      logic->SpawnMainEntity(avatar, &location, &rotation);
    if (!bot->GetShip())
      return nullptr;
    std::vector<ZOAIComponent*> templates;
    for (ZOAIComponent* component : bot->mAIController.mComponents)
      if (component)
        templates.push_back(static_cast<ZOAIComponent*>(component->mTemplate));
    BotComponentTemplates().push_back(templates);
  }
  sLogic = logic;
  SetBotScripts(false);
  return sLogic;
}

void BM_MasterBrainTick(benchmark::State& ioState)
{
  constexpr int32 kBots = 16;
  SkirmishGameLogic* logic = BotArenaWithBots(kBots);
  if (!logic)
  {
    ioState.SkipWithError("BotArena or its bots could not be loaded");
    return;
  }
  SetBotScripts(false);
  SkirmishAIMasterBrain* master = logic->mMasterBrain;
  int64_t updated = 0;
  int64_t controllers = 0;
  for (auto _ : ioState)
  {
    gGameTime += gFrameDeltaTime;
    const int32 next = master->mNextBrainToTick;
    updated += master->Tick();
    controllers += master->mNextBrainToTick != next ? 1 : 0;
  }
  if (master->mAIBrains.GetLength() != kBots)
    ioState.SkipWithError("a bot left the roster");
  // The controllers did look: every bot that had its turn sees the other side.
  int32 seeing = 0;
  for (SkirmishLocalAIBrain* bot : master->mAIBrains)
    if (ZOAICSpotter* spotter = ZFGetControllerComponent<ZOAICSpotter>(&bot->mAIController))
      seeing += spotter->mSpottedEnemies.IsEmpty() ? 0 : 1;
  if (ioState.iterations() >= kBots && seeing == 0)
    ioState.SkipWithError("no bot's spotter saw an enemy");
  ioState.counters["bots_updated"] = benchmark::Counter(double(updated), benchmark::Counter::kAvgIterations);
  ioState.counters["controllers_ticked"] =
      benchmark::Counter(double(controllers), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MasterBrainTick)->Unit(benchmark::kMicrosecond);

// BM_BotScriptFrame: one frame of script for 16 BotArena bots: every bot's state machine runs its
// hunt state once (best target anywhere, its attackability, the route check, planning one when
// none is set, the nearest spotted enemy and the steering for it when there is no route, the game
// type) (us per frame). The spotters looked once before the loop; the ships stand still. Argument
// 1: every other frame each bot's route is dropped, so planning is part of the work; 0: the routes
// planned in the first frame stay. Counters: hunt ticks, routes planned and ships steered by the
// script per frame.
void BM_BotScriptFrame(benchmark::State& ioState)
{
  constexpr int32 kBots = 16;
  const bool dropRoutes = ioState.range(0) != 0;
  SkirmishGameLogic* logic = BotArenaWithBots(kBots);
  if (!logic)
  {
    ioState.SkipWithError("BotArena or its bots could not be loaded");
    return;
  }
  SetBotScripts(true);
  SkirmishAIMasterBrain* master = logic->mMasterBrain;
  std::vector<ZOAICStateMachine*> machines;
  std::vector<ZOAICNavMeshInteractor*> interactors;
  for (SkirmishLocalAIBrain* bot : master->mAIBrains)
  {
    // One controller tick: the spotter sees the other side, the machine enters its state.
    bot->TickController();
    machines.push_back(ZFGetControllerComponent<ZOAICStateMachine>(&bot->mAIController));
    interactors.push_back(bot->mAIController.mNavMeshInteractor);
    if (!machines.back() || !interactors.back())
    {
      ioState.SkipWithError("a bot lacks its state machine or interactor");
      SetBotScripts(false);
      return;
    }
    interactors.back()->ClearPath();
  }
  int64_t ticks = 0;
  int64_t planned = 0;
  int64_t steered = 0;
  for (auto _ : ioState)
  {
    gGameTime += gFrameDeltaTime;
    for (size_t i = 0; i < machines.size(); ++i)
    {
      if (dropRoutes && (ticks & 1) == 0)
        interactors[i]->ClearPath();
      const bool hadPath = interactors[i]->HasPath();
      SkirmishShip* ship = master->mAIBrains[int32(i)]->GetShip();
      if (ship)
        ship->mDesiredVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
      machines[i]->Tick();
      planned += !hadPath && interactors[i]->HasPath() ? 1 : 0;
      steered += ship && !ship->mDesiredVelocity.IsZero() ? 1 : 0;
    }
    ++ticks;
  }
  if (planned == 0)
    ioState.SkipWithError("no bot planned a route");
  ioState.counters["hunt_ticks"] =
      benchmark::Counter(double(ioState.iterations()) * double(machines.size()), benchmark::Counter::kAvgIterations);
  ioState.counters["routes_planned"] = benchmark::Counter(double(planned), benchmark::Counter::kAvgIterations);
  // The fallback steering (a bot whose route could not be planned): 0 where every route plans.
  ioState.counters["ships_steered"] = benchmark::Counter(double(steered), benchmark::Counter::kAvgIterations);
  SetBotScripts(false);
}
BENCHMARK(BM_BotScriptFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same decisions as a plain loop for each bot: the weighted best enemy over the universe's
// avatars, the nearest spotted enemy ship, and a route planned when none is set (argument as above).
void BM_BotScriptFrameAnchor(benchmark::State& ioState)
{
  const bool dropRoutes = ioState.range(0) != 0;
  constexpr int32 kBots = 16;
  SkirmishGameLogic* logic = BotArenaWithBots(kBots);
  if (!logic)
  {
    ioState.SkipWithError("BotArena or its bots could not be loaded");
    return;
  }
  SetBotScripts(false);
  SkirmishAIMasterBrain* master = logic->mMasterBrain;
  for (SkirmishLocalAIBrain* bot : master->mAIBrains)
    if (bot->mAIController.mNavMeshInteractor)
      bot->mAIController.mNavMeshInteractor->ClearPath();
  int64_t ticks = 0;
  int64_t planned = 0;
  for (auto _ : ioState)
  {
    for (SkirmishLocalAIBrain* bot : master->mAIBrains)
    {
      SkirmishShip* own = bot->GetShip();
      ZOAICNavMeshInteractor* interactor = bot->mAIController.mNavMeshInteractor;
      if (!own || !interactor || !(own->mHealth > 0.0f))
        continue;
      SkirmishShip* best = nullptr;
      float bestWeight = 1e37f;
      for (ZOAvatar* avatar : gUniverse->mAvatars)
      {
        if (!avatar || avatar->mFaction == bot->mAvatar->mFaction)
          continue;
        SkirmishShip* ship = DynamicCast<SkirmishShip>(avatar->mMainEntity);
        if (!ship || ship->mIsCloaked)
          continue;
        const float weight = (ship->mLocation - own->mLocation).GetLengthSquared() * (ship->mHealth / own->mHealth);
        if (weight < bestWeight)
        {
          best = ship;
          bestWeight = weight;
        }
      }
      if (dropRoutes && (ticks & 1) == 0)
        interactor->ClearPath();
      if (best && !interactor->HasPath() && interactor->PathToEntity(best))
        ++planned;
      ZEEntity* nearest = nullptr;
      float nearestDistance = 1e37f;
      if (ZOAICSpotter* spotter = ZFGetControllerComponent<ZOAICSpotter>(&bot->mAIController))
        for (ZEEntity* enemy : spotter->mSpottedEnemies)
        {
          if (!enemy || (enemy->mFlags & EOF_IsDestroyed))
            continue;
          const float distance = (enemy->mLocation - own->mLocation).GetLengthSquared();
          if (distance < nearestDistance)
          {
            nearest = enemy;
            nearestDistance = distance;
          }
        }
      benchmark::DoNotOptimize(nearest);
    }
    ++ticks;
  }
  ioState.counters["routes_planned"] = benchmark::Counter(double(planned), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BotScriptFrameAnchor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// A bot's script context: a controller with a state machine and a spotter, flying inShip.
struct ZBBotContext
{
  explicit ZBBotContext(SkirmishShip* inShip)
  {
    mController.SetAvatar(inShip->mAvatar);
    mMachine = static_cast<ZOAICStateMachine*>(
        ZFCreateObject(ZOAICStateMachine::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    mMachine->SetOwnerController(&mController);
    mSpotter = static_cast<ZOAICSkirmishShipSpotter*>(
        ZFCreateObject(ZOAICSkirmishShipSpotter::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    mSpotter->SetOwnerController(&mController);
    mSpotter->mSpottedEnemies.Reset();
    mController.mComponents.Append(mMachine);
    mController.mComponents.Append(mSpotter);
  }
  ~ZBBotContext()
  {
    mController.mComponents.Reset();
    mMachine->SetFlags(EOF_IsGarbage);
    mSpotter->SetFlags(EOF_IsGarbage);
  }
  ZCStrudelEnvironment* Env() { return &mMachine->mStateMachineInstance.mStrudelEnvironment; }

  // inOp's pin inPin linked to a variable of the same name.
  void Link(ZOStrudelOperation* inOp, const ZChar* inPin)
  {
    ZOSVObject* variable =
        static_cast<ZOSVObject*>(ZFCreateObject(ZOSVObject::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    variable->mVarID = ZUID(inPin, 1);
    ZCEditNetworkVariableIO pin;
    pin.mID = ZUID(inPin, 1);
    pin.mAllowRead = pin.mAllowWrite = pin.mWillRead = pin.mWillWrite = 1;
    ZCEditNetworkNodeIOConnection connection = {variable, 0};
    pin.mConnections.Append(connection);
    inOp->mVariables.Append(pin);
  }
  ZOObject* Read(const ZChar* inPin)
  {
    ZOObject* value = nullptr;
    Env()->FindObject(ZUID(inPin, 1), value);
    return value;
  }

  ZCAIComponentController mController;
  ZOAICStateMachine* mMachine = nullptr;
  ZOAICSkirmishShipSpotter* mSpotter = nullptr;
};

// 64 enemy ships around the bot and 32 planned depots farther out; the bot has collected 3 of 8
// powerups, so the depots compete too.
struct ZBPriorityScene
{
  ZBPriorityScene()
  {
    ZBShipWorld();
    mOwn = ZBSpawnPilotedShip(1, ZCVector3(0.0f, 0.0f, 0.0f));
    static_cast<SkirmishAvatar*>(mOwn->mAvatar)->mPowerupCount = 3;
    mEntities.push_back(mOwn);
    mContext = new ZBBotContext(mOwn);
    for (int32 i = 0; i < 64; ++i)
    {
      SkirmishShip* enemy = ZBSpawnShip(ZCVector3(float(40 + 3 * i), float(i % 7) * 5.0f, 0.0f));
      enemy->mHealth = float(40 + (i * 37) % 60);
      enemy->mIsCloaked = i % 9 == 0 ? 1 : 0;
      mContext->mSpotter->mSpottedEnemies.Append(enemy);
      mEntities.push_back(enemy);
    }
    for (int32 i = 0; i < 32; ++i)
    {
      auto* depot = static_cast<SkirmishPlannedInventoryObjectDepot*>(gUniverse->SpawnEntity(
          SkirmishPlannedInventoryObjectDepot::sClass, ZCVector3(float(-60 - 4 * i), 10.0f, 0.0f),
          ZCEulerRot(0, 0, 0), nullptr, nullptr));
      depot->mIsActive = 1;
      depot->mNavMeshTracker.mCurrentFace = -1;
      mContext->mSpotter->mSpottedEOI.Append(depot);
      mEntities.push_back(depot);
    }
  }
  ~ZBPriorityScene()
  {
    delete mContext;
    ZBRetire(mEntities);
  }
  SkirmishShip* mOwn = nullptr;
  ZBBotContext* mContext = nullptr;
  std::vector<ZEEntity*> mEntities;
};

void BM_BestPriorityTarget(benchmark::State& ioState)
{
  ZBPriorityScene scene;
  auto* op = static_cast<ZOSOSkirmishShipGetBestPriorityTarget*>(
      ZFCreateObject(ZOSOSkirmishShipGetBestPriorityTarget::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  op->mPriority = 3;
  scene.mContext->Link(op, u"BestTarget");
  ZFSeedRandom(7);
  ZUArray<int32> outputs;
  int64_t chosen = 0;
  for (auto _ : ioState)
  {
    op->DoTheStrudel(scene.mContext->Env(), 0, &outputs);
    chosen += scene.mContext->Read(u"BestTarget") ? 1 : 0;
  }
  if (chosen != int64_t(ioState.iterations()))
    ioState.SkipWithError("no target was chosen");
  ioState.counters["choices"] = benchmark::Counter(double(ioState.iterations()), benchmark::Counter::kIsRate);
  ioState.counters["candidates_weighed"] =
      benchmark::Counter(double(ioState.iterations()) * 96.0, benchmark::Counter::kIsRate);
  op->SetFlags(EOF_IsGarbage);
}
BENCHMARK(BM_BestPriorityTarget);

// The same choice as a plain loop: the enemies, then the depots with their draw.
void BM_BestPriorityTargetAnchor(benchmark::State& ioState)
{
  ZBPriorityScene scene;
  const ZUArray<ZEEntity*>& enemies = scene.mContext->mSpotter->mSpottedEnemies;
  const ZUArray<ZEEntity*>& depots = scene.mContext->mSpotter->mSpottedEOI;
  SkirmishShip* own = scene.mOwn;
  ZFSeedRandom(7);
  int64_t chosen = 0;
  for (auto _ : ioState)
  {
    ZEEntity* best = nullptr;
    float bestScore = 1e37f;
    for (int32 i = 0; i < enemies.GetLength(); ++i)
    {
      SkirmishShip* enemy = static_cast<SkirmishShip*>(enemies[i]);
      if ((enemy->mFlags & EOF_IsDestroyed) || enemy->mIsCloaked)
        continue;
      const float distance = (enemy->mLocation - own->mLocation).GetLengthSquared();
      const float score = distance * (enemy->mHealth / own->mHealth) * 0.75f;
      if (score < bestScore)
      {
        best = enemy;
        bestScore = score;
      }
    }
    for (int32 i = 0; i < depots.GetLength(); ++i)
    {
      ZEBaseInventoryObjectDepot* depot = static_cast<ZEBaseInventoryObjectDepot*>(depots[i]);
      if ((depot->mFlags & EOF_IsDestroyed) || !depot->mIsActive)
        continue;
      const float weight = ZFMax(ZFRandomUnitFloat() * (3.0f / 8.0f), 0.1f);
      const float score = weight * (depot->mLocation - own->mLocation).GetLengthSquared();
      if (score < bestScore)
      {
        best = depot;
        bestScore = score;
      }
    }
    benchmark::DoNotOptimize(best);
    chosen += best ? 1 : 0;
  }
  if (chosen != int64_t(ioState.iterations()))
    ioState.SkipWithError("no target was chosen");
  ioState.counters["choices"] = benchmark::Counter(double(ioState.iterations()), benchmark::Counter::kIsRate);
  ioState.counters["candidates_weighed"] =
      benchmark::Counter(double(ioState.iterations()) * 96.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BestPriorityTargetAnchor);

// 500 entities in the universe besides whatever earlier runs left: every fifth a ship flown by an
// avatar of faction 1 or 2, the rest plain entities.
struct ZBEntityScene
{
  ZBEntityScene()
  {
    ZBShipWorld();
    mOwn = ZBSpawnPilotedShip(1, ZCVector3(0.0f, 0.0f, 0.0f));
    mEntities.push_back(mOwn);
    mContext = new ZBBotContext(mOwn);
    for (int32 i = 1; i < 500; ++i)
    {
      const ZCVector3 place(float(20 + i % 40) * 3.0f, float(i / 40) * 4.0f, 0.0f);
      if (i % 5 == 0)
      {
        SkirmishShip* ship = ZBSpawnShip(place);
        ZBGiveAvatar(ship, 1 + (i / 5) % 2);
        mEntities.push_back(ship);
      }
      else
        mEntities.push_back(
            gUniverse->SpawnEntity(ZEEntity::sClass, place, ZCEulerRot(0, 0, 0), nullptr, nullptr));
    }
  }
  ~ZBEntityScene()
  {
    delete mContext;
    ZBRetire(mEntities);
  }
  SkirmishShip* mOwn = nullptr;
  ZBBotContext* mContext = nullptr;
  std::vector<ZEEntity*> mEntities;
};

int64_t ZBCountUniverseEntities()
{
  int64_t count = 0;
  for (ZUEntityIterator it(ZEEntity::sClass); it.IsValid(); it.Next())
    ++count;
  return count;
}

void BM_NearestEntityOfClass(benchmark::State& ioState)
{
  ZBEntityScene scene;
  auto* op = static_cast<ZOSOGetNearestEntityOfClass*>(
      ZFCreateObject(ZOSOGetNearestEntityOfClass::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  op->mClassesToMatch.Append(SkirmishShip::sClass);
  op->mFactionRelation = 2;
  scene.mContext->Link(op, u"NearestObject");
  const int64_t visited = ZBCountUniverseEntities();
  ZUArray<int32> outputs;
  int64_t found = 0;
  for (auto _ : ioState)
  {
    op->DoTheStrudel(scene.mContext->Env(), 0, &outputs);
    found += scene.mContext->Read(u"NearestObject") ? 1 : 0;
  }
  if (found != int64_t(ioState.iterations()))
    ioState.SkipWithError("no enemy ship was found");
  ioState.counters["searches"] =
      benchmark::Counter(double(ioState.iterations()), benchmark::Counter::kIsRate);
  ioState.counters["entities_visited"] =
      benchmark::Counter(double(ioState.iterations()) * double(visited), benchmark::Counter::kIsRate);
  op->SetFlags(EOF_IsGarbage);
}
BENCHMARK(BM_NearestEntityOfClass)->Unit(benchmark::kMicrosecond);

// The same search over the same entities as a plain loop.
void BM_NearestEntityOfClassAnchor(benchmark::State& ioState)
{
  ZBEntityScene scene;
  std::vector<ZEEntity*> all;
  for (ZUEntityIterator it(ZEEntity::sClass); it.IsValid(); it.Next())
    all.push_back(it.GetCurrent());
  SkirmishShip* own = scene.mOwn;
  const int32 ownFaction = own->mAvatar->mFaction;
  int64_t found = 0;
  for (auto _ : ioState)
  {
    ZEEntity* best = nullptr;
    float bestScore = 1e37f;
    for (ZEEntity* entity : all)
    {
      if (entity == own || !entity->IsOfClass(SkirmishShip::sClass) || (entity->mFlags & EOF_IsDestroyed) ||
          !entity->mAvatar || entity->mAvatar->mFaction == ownFaction)
        continue;
      const float score = (entity->mLocation - own->mLocation).GetLengthSquared();
      if (score < bestScore)
      {
        best = entity;
        bestScore = score;
      }
    }
    benchmark::DoNotOptimize(best);
    found += best ? 1 : 0;
  }
  if (found != int64_t(ioState.iterations()))
    ioState.SkipWithError("no enemy ship was found");
  ioState.counters["searches"] =
      benchmark::Counter(double(ioState.iterations()), benchmark::Counter::kIsRate);
  ioState.counters["entities_visited"] =
      benchmark::Counter(double(ioState.iterations()) * double(all.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NearestEntityOfClassAnchor)->Unit(benchmark::kMicrosecond);

// The script context with a bot brain whose firing window never shuts, for the aiming operations.
struct AimBot : ZBBotContext
{
  SkirmishLocalAIBrain* mBrain = nullptr;

  explicit AimBot(SkirmishShip* inShip) : ZBBotContext(inShip)
  {
    mBrain = static_cast<SkirmishLocalAIBrain*>(
        ZFCreateObject(SkirmishLocalAIBrain::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    mBrain->mDelayBetweenShotsByDifficulty.Append(1.0f);
    mBrain->mDurationOfFire = 1e30f;
    mBrain->mCooldownOfFire = 1e30f;
    inShip->mAvatar->mBrain = mBrain;
  }
  ~AimBot() { mBrain->SetFlags(EOF_IsGarbage); }
};

template <class T>
T* ZBOperation(std::initializer_list<const char16_t*> inOutputs)
{
  T* op = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  for (const char16_t* name : inOutputs)
  {
    ZCEditNetworkNodeIO output{};
    output.mID = ZUID(name, 1);
    op->mOutputs.Append(output);
  }
  return op;
}

void ZBRemoveShips(const std::vector<SkirmishShip*>& inShips)
{
  for (SkirmishShip* ship : inShips)
  {
    ship->Destroy();
    gUniverse->mSpawnSector->mEntities.Remove(ship);
    ship->SetFlags(EOF_IsGarbage);
  }
}

constexpr int32 kAimEnemies = 16;

// The enemies' places: a ring of radius 60 to 120 around the origin, moving across.
ZCVector3 EnemyPlace(int32 inIndex)
{
  const float angle = 6.2831853f * float(inIndex) / float(kAimEnemies);
  const float radius = 60.0f + 4.0f * float(inIndex);
  return ZCVector3(radius * std::cos(angle), radius * std::sin(angle), 0.0f);
}
ZCVector3 EnemyVelocity(int32 inIndex)
{
  return ZCVector3(float(inIndex % 5) * 6.0f - 12.0f, float(inIndex % 3) * 8.0f - 8.0f, 0.0f);
}

void BM_FighterAim(benchmark::State& ioState)
{
  ZBShipWorld();
  ZFSeedRandom(3);
  std::vector<SkirmishShip*> ships;
  SkirmishShip* fighter = ZBSpawnPilotedShip(1, ZCVector3(0.0f, 0.0f, 0.0f));
  ships.push_back(fighter);
  fighter->mAimModifier = 0.8f;
  fighter->mMissArea = 1.0f;
  fighter->mInventory.SetOwner(fighter);
  SkirmishBullet* bullet = static_cast<SkirmishBullet*>(
      ZFCreateObject(SkirmishBullet::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  bullet->SetFlags(EOF_IsTemplate);
  bullet->mSpeed = 150.0f;
  bullet->mTimeToLive = 2.0f;
  SkirmishFighterGun* gun = static_cast<SkirmishFighterGun*>(
      ZFCreateObject(SkirmishFighterGun::sClass, ZUID(), fighter, nullptr, nullptr, 0));
  gun->mTimeBetweenShots = 0.0f;
  gun->mTimeBetweenMissileFires = 1e30f;
  FighterGunStyle style;
  style.mBulletsToUse.Append(bullet);
  gun->mStyleLevels.Append(style);
  fighter->mInventory.AddItem(gun, 1);
  fighter->mInventory.SetActiveItemIndex(0, 0);
  AimBot bot(fighter);
  for (int32 i = 0; i < kAimEnemies; ++i)
  {
    SkirmishShip* enemy = ZBSpawnShip(EnemyPlace(i));
    ZBGiveBody(enemy, 2.0f);
    enemy->mFaction = 2;
    enemy->mVelocity = EnemyVelocity(i);
    enemy->mHealth = 20.0f + float(i * 5 % 80);
    bot.mSpotter->mSpottedEnemies.Append(enemy);
    ships.push_back(enemy);
  }
  auto* op = ZBOperation<ZOSOSkirmishFighterUpdateDesiredAimedAtLocation>({u"TargetLocked", u"NoLock"});
  op->mAttackPriority = 0;
  op->mDifficultyOnHealthModifier.Append(0.3f);
  gGameTime = 100.0f;
  ZUArray<int32> outputs;
  int64_t locks = 0;
  for (auto _ : ioState)
  {
    outputs.Reset();
    op->DoTheStrudel(bot.Env(), 0, &outputs);
    locks += outputs.GetLength();
    benchmark::DoNotOptimize(fighter->mDesiredAimRotation);
  }
  if (locks != int64_t(ioState.iterations()) || outputs.GetLength() != 1 || outputs[0] != 0)
    ioState.SkipWithError("the fighter did not lock on every run");
  ioState.counters["enemies_weighed"] =
      benchmark::Counter(double(ioState.iterations()) * kAimEnemies, benchmark::Counter::kIsRate);
  op->SetFlags(EOF_IsGarbage);
  ZBRemoveShips(ships);
}
BENCHMARK(BM_FighterAim)->Unit(benchmark::kMicrosecond);

void BM_FighterAimAnchor(benchmark::State& ioState)
{
  struct Plain
  {
    ZCVector3 mLocation;
    ZCVector3 mVelocity;
    float mHealth;
  };
  std::vector<Plain> enemies;
  for (int32 i = 0; i < kAimEnemies; ++i)
    enemies.push_back({EnemyPlace(i), EnemyVelocity(i), 20.0f + float(i * 5 % 80)});
  const float speed = 150.0f;
  const float range = speed * 2.0f;
  int64_t chosen = 0;
  for (auto _ : ioState)
  {
    float best = 1e37f;
    int32 bestIndex = -1;
    for (int32 i = 0; i < kAimEnemies; ++i)
    {
      const Plain& enemy = enemies[size_t(i)];
      if (!(enemy.mLocation.GetLengthSquared() < range * range))
        continue;
      const float t = ZFBotInterceptTime(enemy.mLocation, enemy.mVelocity, speed, 2.0f);
      const ZCVector3 point = enemy.mLocation + enemy.mVelocity * t;
      benchmark::DoNotOptimize(point);
      if (enemy.mHealth < best)
      {
        best = enemy.mHealth;
        bestIndex = i;
      }
    }
    chosen += bestIndex >= 0 ? 1 : 0;
  }
  if (chosen != int64_t(ioState.iterations()))
    ioState.SkipWithError("no enemy was chosen");
  ioState.counters["enemies_weighed"] =
      benchmark::Counter(double(ioState.iterations()) * kAimEnemies, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FighterAimAnchor)->Unit(benchmark::kMicrosecond);

constexpr int32 kLockDonks = 20;

// A colliding body whose collision shape is a sphere of inRadius, as inEntity's main donk, in the
// octree: the lock sphere's overlap test weighs collision shapes.
void ZBGiveSphereBody(ZEEntity* ioEntity, float inRadius)
{
  ZORigidMesh* mesh =
      static_cast<ZORigidMesh*>(ZFCreateObject(ZORigidMesh::sClass, ZUID(), ioEntity, nullptr, nullptr, 0));
  ZCCollisionShapeSphere sphere = {};
  sphere.mRadius = inRadius;
  mesh->mCollisionShapeDescription.mSpheres.Append(sphere);
  mesh->mBoundingSphereRadius = inRadius;
  ZORigidMeshDonk* body = static_cast<ZORigidMeshDonk*>(
      ZFCreateObject(ZORigidMeshDonk::sClass, ZUID(), ioEntity, nullptr, nullptr, 0));
  body->mRigidMesh = mesh;
  body->mLocalBoundingBox = ZCBox3(-inRadius, -inRadius, -inRadius, inRadius, inRadius, inRadius);
  body->mIsMovementColliding = 1;
  ioEntity->AddVisibleDonk(body);
  ioEntity->mMainDonk = body;
  ioEntity->UpdateTransforms();
}

ZCVector3 DonkPlace(int32 inIndex)
{
  const float angle = 6.2831853f * float(inIndex) / float(kLockDonks);
  const float radius = 8.0f + float(inIndex);
  return ZCVector3(radius * std::cos(angle), radius * std::sin(angle), 0.0f);
}

void BM_SupportShouldFire(benchmark::State& ioState)
{
  ZBShipWorld();
  std::vector<SkirmishShip*> ships;
  SkirmishSupportShip* support = static_cast<SkirmishSupportShip*>(gUniverse->SpawnEntity(
      SkirmishSupportShip::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  ZBGiveShipHull(support);
  ZBGiveAvatar(support, 1);
  support->mFaction = 1;
  ships.push_back(support);
  support->mInventory.SetOwner(support);
  SkirmishSupportBeamGun* gun = static_cast<SkirmishSupportBeamGun*>(
      ZFCreateObject(SkirmishSupportBeamGun::sClass, ZUID(), support, nullptr, nullptr, 0));
  BeamGunLevel level;
  level.mMaxTargets = 4;
  level.mRadiusOfLock = 40.0f;
  gun->mBeams.Append(level);
  gun->mStartOfLock = 1.0f;
  support->mInventory.AddItem(gun, 1);
  support->mInventory.SetActiveItemIndex(0, 0);
  AimBot bot(support);
  for (int32 i = 0; i < kLockDonks; ++i)
  {
    SkirmishShip* other = ZBSpawnShip(DonkPlace(i));
    ZBGiveSphereBody(other, 1.0f);
    ZBGiveAvatar(other, 1 + i % 2);
    other->mFaction = 1 + i % 2;
    ships.push_back(other);
  }
  auto* op = ZBOperation<ZOSOSkirmishSupportShipShouldFire>({u"Fire", u"NoFire"});
  ZUArray<int32> outputs;
  for (auto _ : ioState)
  {
    outputs.Reset();
    op->DoTheStrudel(bot.Env(), 0, &outputs);
    benchmark::DoNotOptimize(outputs);
  }
  // Ten friends counted against no target and room for four: the beams let go to lock again.
  if (outputs.GetLength() != 1 || outputs[0] != 1)
    ioState.SkipWithError("the support ship did not ask to lock again");
  ioState.counters["donks_weighed"] =
      benchmark::Counter(double(ioState.iterations()) * kLockDonks, benchmark::Counter::kIsRate);
  op->SetFlags(EOF_IsGarbage);
  ZBRemoveShips(ships);
}
BENCHMARK(BM_SupportShouldFire)->Unit(benchmark::kMicrosecond);

void BM_SupportShouldFireAnchor(benchmark::State& ioState)
{
  struct Plain
  {
    ZCVector3 mLocation;
    int32 mFaction;
    bool mInvisible;
  };
  std::vector<Plain> donks;
  for (int32 i = 0; i < kLockDonks; ++i)
    donks.push_back({DonkPlace(i), 1 + i % 2, false});
  const float radius = 40.0f;
  int64_t counted = 0;
  for (auto _ : ioState)
  {
    int32 count = 0;
    for (const Plain& donk : donks)
      if (!donk.mInvisible && donk.mLocation.GetLengthSquared() < radius * radius && donk.mFaction == 1)
        ++count;
    benchmark::DoNotOptimize(count);
    counted += count;
  }
  if (counted != int64_t(ioState.iterations()) * (kLockDonks / 2))
    ioState.SkipWithError("the friends were miscounted");
  ioState.counters["donks_weighed"] =
      benchmark::Counter(double(ioState.iterations()) * kLockDonks, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SupportShouldFireAnchor)->Unit(benchmark::kMicrosecond);
// BM_BotBrainsFrame: 16 BotArena bots (8 a side) with their full scripts in single player, 10 s of
// game time in 1/60 s frames, the world moving between frames as in the game (the logic's other
// work and the universe's tick, untimed). Timed: the master brain's tick each frame. Counters: its
// mean and p99 in microseconds, the controllers it ticked and the shots the bots fired.
void BM_BotBrainsFrame(benchmark::State& ioState)
{
  constexpr int32 kBots = 16;
  constexpr int32 kFrames = 600;
  SkirmishGameLogic* logic = BotArenaWithBots(kBots);
  if (!logic)
  {
    ioState.SkipWithError("BotArena or its bots could not be loaded");
    return;
  }
  const int32 savedRole = ZFGetNetPlayType();
  gZarnith->SetNetPlayType(ENPT_SinglePlayer);
  SetBotScripts(true);
  SkirmishAIMasterBrain* master = logic->mMasterBrain;
  const float savedDelta = gFrameDeltaTime;
  gFrameDeltaTime = 1.0f / 60.0f;
  int64_t shotsBefore = 0;
  for (SkirmishLocalAIBrain* bot : master->mAIBrains)
    if (SkirmishShip* ship = bot ? bot->GetShip() : nullptr)
      shotsBefore += ship->mShotsFired;
  std::vector<double> tickMicros;
  tickMicros.reserve(kFrames);
  int64_t controllers = 0;
  for (auto _ : ioState)
  {
    for (int32 frame = 0; frame < kFrames; ++frame)
    {
      gGameTime += gFrameDeltaTime;
      gTotalTime += gFrameDeltaTime;
      const int32 next = master->mNextBrainToTick;
      const auto start = std::chrono::steady_clock::now();
      master->Tick();
      tickMicros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
      controllers += master->mNextBrainToTick != next ? 1 : 0;
      // The rest of the game's frame: the logic without its bots (they just ran), then the world.
      gBotsBrainDead = 1;
      logic->Tick();
      gBotsBrainDead = 0;
      gUniverse->Tick();
    }
  }
  int64_t shots = -shotsBefore;
  for (SkirmishLocalAIBrain* bot : master->mAIBrains)
    if (SkirmishShip* ship = bot ? bot->GetShip() : nullptr)
      shots += ship->mShotsFired;
  SetBotScripts(false);
  gFrameDeltaTime = savedDelta;
  gZarnith->SetNetPlayType(savedRole);
  if (controllers == 0)
    ioState.SkipWithError("the master brain ticked no controller");
  double total = 0.0;
  for (double micros : tickMicros)
    total += micros;
  std::sort(tickMicros.begin(), tickMicros.end());
  ioState.counters["mean_tick_us"] = tickMicros.empty() ? 0.0 : total / double(tickMicros.size());
  ioState.counters["p99_tick_us"] =
      tickMicros.empty() ? 0.0 : tickMicros[std::min(tickMicros.size() - 1, tickMicros.size() * 99 / 100)];
  ioState.counters["controllers_ticked"] = double(controllers);
  ioState.counters["shots"] = double(std::max<int64_t>(shots, 0));
  ioState.SetItemsProcessed(int64_t(tickMicros.size()));
}
BENCHMARK(BM_BotBrainsFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace
