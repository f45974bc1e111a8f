// Bots' steering and formations. BM_MoveInDirection: one steering step of a bot's spotter (the
// pull back into the playing sphere, then the push of 0 or 4 spotted obstacles, the snapped
// heading and the speed) (ns per step). BM_FormationBalance: the game logic's periodic re-slotting
// of 8 formations of a leader and 3 wingmen over two tiers of slots (us per balance).
// BM_MasterBrainTick: one frame of the bot master brain over 16 bots flying in the BotArena
// sector, loaded as the game loads it (its nav mesh and wall in the world): one bot's AI
// controller (spotter and nav-mesh interactor, its state-machine script taken out) and every
// bot's per-frame update (us per frame). Counters: bots updated and controllers ticked per frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/velmora/ships/ShipWorldBench.h"
#include "engine/ai/AIComponents.h"
#include "engine/ai/Spotter.h"
#include "engine/ai/StateMachine.h"
#include "foundation/core/RunningFlag.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/PlatformFileManager.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/ships/ShipSpotters.h"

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

// BotArena loaded through the universe with 16 bots flying, each without its state machine; the
// running game logic, or null when the sector or its bots could not be had.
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
    ZUArray<ZOAIComponent*> kept;
    for (ZOAIComponent* component : bot->mAIController.mComponents)
      if (component && !component->IsOfClass(ZOAICStateMachine::sClass))
        kept.Append(static_cast<ZOAIComponent*>(component->mTemplate));
    bot->mAIController.SetComponents(&kept);
  }
  sLogic = logic;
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
}  // namespace
