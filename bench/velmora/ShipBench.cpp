// Ships. BM_SkirmishEntityTick: one frame of an entity without avatar that searches for its
// homing target every tick among 16 or 64 piloted ships (ns per entity). BM_FindNearestShips:
// the search over 8, 32 or 64 piloted ships of both factions, for the nearest 1 or 8 of any
// faction. BM_StatusPacket: a ship's status message written and read back (messages/s).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/velmora/ShipWorldBench.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/core/Zarnith.h"
#include "engine/net/PacketStream.h"
#include "engine/physics/Octree.h"
#include "engine/world/Avatar.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/Reflection.h"
#include "velmora/rules/GameStartup.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/SkirmishShip.h"

namespace
{

// inCount piloted ships, alternately of faction 1 and 2, spread over a line.
std::vector<SkirmishShip*> PilotedShips(int32 inCount)
{
  std::vector<SkirmishShip*> ships;
  for (int32 i = 0; i < inCount; ++i)
  {
    // Both moduli are prime, so x repeats only after 101 ships and no two of the 64 at most share
    // a spot. They scatter over 0 to 100 by 0 to 52: ship 3 gets 111 % 101 = 10 and 39 % 53 = 39.
    SkirmishShip* ship = ZBSpawnShip(ZCVector3(float(i * 37 % 101), float(i * 13 % 53), 0.0f));
    ZOAvatar* avatar =
        static_cast<ZOAvatar*>(ZFCreateObject(ZOAvatar::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    avatar->mFaction = 1 + (i & 1);
    avatar->mIsHumanControlled = 0;
    avatar->mMainEntity = ship;
    ship->mAvatar = avatar;
    // The list is global and outlives the run, so each caller has to hand its ships to Discard.
    gUniverse->mAvatars.Append(avatar);
    ships.push_back(ship);
  }
  return ships;
}

// Undoes PilotedShips, so that the next run, which shares gUniverse, doesn't start with leftover
// avatars or entities. A ship without an avatar may be passed too. The pointers must not be used
// afterwards, since ships and avatars are flagged as garbage here.
void Discard(const std::vector<SkirmishShip*>& inShips)
{
  for (SkirmishShip* ship : inShips)
  {
    if (ship->mAvatar)
    {
      gUniverse->mAvatars.Remove(ship->mAvatar);
      ship->mAvatar->SetFlags(EOF_IsGarbage);
    }
    ship->Destroy();
    gUniverse->mSpawnSector->mEntities.Remove(ship);
    ship->SetFlags(EOF_IsGarbage);
  }
}

void BM_SkirmishEntityTick(benchmark::State& ioState)
{
  ZBShipWorld();
  std::vector<SkirmishShip*> ships = PilotedShips(int32(ioState.range(0)));
  SkirmishShip* hunter = ZBSpawnShip(ZCVector3(5.0f, 5.0f, 0.0f));
  // Without an avatar to carry a faction, the hunter has it set on the ship itself.
  hunter->mFaction = 1;
  hunter->mNeedsHomingTargetUpdate = 1;
  hunter->mTimeBetweenHomingTargetUpdates = 0.0f;
  hunter->mHealthRegen = 1.0f;
  hunter->mEnergyRegeneration = 1.0f;
  for (auto _ : ioState)
  {
    // Back to 0 before each Tick, so whatever time the last one left here can't put off the
    // search.
    hunter->mNextHomingTargetUpdate = 0.0f;
    hunter->Tick();
    benchmark::DoNotOptimize(hunter->mCurrentHomingTarget);
  }
  if (!hunter->mCurrentHomingTarget)
    ioState.SkipWithError("no homing target found");
  ioState.SetItemsProcessed(ioState.iterations());
  // Added only now, so the hunter is cleaned up with the targets.
  ships.push_back(hunter);
  Discard(ships);
}
BENCHMARK(BM_SkirmishEntityTick)->Arg(16)->Arg(64);

void BM_FindNearestShips(benchmark::State& ioState)
{
  ZBShipWorld();
  std::vector<SkirmishShip*> ships = PilotedShips(int32(ioState.range(0)));
  const int32 count = int32(ioState.range(1));
  ZUArray<ZEEntity*> found;
  for (auto _ : ioState)
  {
    // The search starts near the middle of the area PilotedShips fills, and the same array takes
    // the result of every pass.
    SkirmishGameLogic::FindNearestShips(true, ZCVector3(50.0f, 25.0f, 0.0f), 3.4028235e38f, -1, count, found);
    benchmark::DoNotOptimize(found.GetLength());
  }
  // Tests the last pass only, and for an exact match: results piling up in the reused array would
  // fail as well. With 8 ships and 8 wanted, every ship must be found.
  if (found.GetLength() != count)
    ioState.SkipWithError("the search found fewer ships than asked");
  ioState.SetItemsProcessed(ioState.iterations());
  Discard(ships);
}
BENCHMARK(BM_FindNearestShips)->ArgsProduct({{8, 32, 64}, {1, 8}});

void BM_StatusPacket(benchmark::State& ioState)
{
  ZBShipWorld();
  SkirmishShip* ship = ZBSpawnShip(ZCVector3(0.0f, 0.0f, 0.0f));
  ship->mHealth = 63.0f;
  ship->mEnergy = 12.0f;
  for (auto _ : ioState)
  {
    // Made anew in each pass, so its construction is part of the measured time. It is declared
    // before the stream and so outlives it.
    ZUPacketOutputStream packet(kStatusPacketCapacity);
    ship->WriteStatusPacket(packet);
    ZUBasePacketInputStream stream(packet.GetData(), uint32(packet.GetSize()), nullptr);
    ship->ReadStatusPacket(stream);
    benchmark::DoNotOptimize(ship->mHealth);
  }
  // One item is a full round trip, a write plus a read.
  ioState.SetItemsProcessed(ioState.iterations());
  Discard({ship});
}
BENCHMARK(BM_StatusPacket);
}  // namespace
