// Bots' steering and formations. BM_MoveInDirection: one steering step of a bot's spotter (the
// pull back into the playing sphere, then the push of 0 or 4 spotted obstacles, the snapped
// heading and the speed) (ns per step). BM_FormationBalance: the game logic's periodic re-slotting
// of 8 formations of a leader and 3 wingmen over two tiers of slots (us per balance).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/velmora/ships/ShipWorldBench.h"
#include "engine/ai/AIComponents.h"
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
}  // namespace
