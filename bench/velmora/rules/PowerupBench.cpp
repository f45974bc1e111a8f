// Powerups and depots, each beside an anchor measured in the same run. BM_PowerupFrame: one frame
// of 16 ships each holding three timed effects and a special powerup, among 200 depots (their
// tick and every held item's; ships ticked counted); anchor BM_PlainItemFrame, the same frame with
// plain items that do nothing. BM_RandomDepotTouch: a random depot's choice for a ship with 40
// candidates, a bot filter keeping 20 of them, and the draw (candidates counted); anchor
// BM_CandidateListCopy, the 40 candidates appended to a list alone.
#include <benchmark/benchmark.h>

#include <type_traits>
#include <vector>

#include "bench/velmora/ships/ShipWorldBench.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/Random.h"
#include "velmora/rules/GambitPowerups.h"
#include "velmora/rules/GameDepots.h"
#include "velmora/rules/Pickups.h"
#include "velmora/rules/PowerupEffects.h"

namespace
{
// Builds an object of class T directly through ZFCreateObject, not by spawning it into the
// universe, and flags it as a template. Each call makes a new object, so a benchmark calls this
// once per kind of item and hands the same pointer to all its ships.
template <class T>
T* BenchItem(const char16_t* inName, float inTimer = 0.0f)
{
  T* item = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  item->mName = inName;
  item->mIsStackable = 1;
  item->mMaxStackSize = 1;
  item->SetFlags(EOF_IsTemplate);
  // Decided at compile time: for a T not derived from ZOTimedInventoryObject the assignment is
  // dropped and inTimer has no effect, which lets plain items share this helper.
  if constexpr (std::is_base_of_v<ZOTimedInventoryObject, T>)
    item->mTimer = inTimer;
  return item;
}

// 200 active random depots in rows of 20, far from the ships.
std::vector<ZEEntity*> DepotField()
{
  std::vector<ZEEntity*> depots;
  // Integer division picks the row and the remainder the column, so depot 0 stands at (9000, 0)
  // and depot 199, in row 9 and column 19, at (9190, 90).
  for (int32 i = 0; i < 200; ++i)
  {
    SkirmishRandomInventoryObjectDepot* depot = static_cast<SkirmishRandomInventoryObjectDepot*>(
        gUniverse->SpawnEntity(SkirmishRandomInventoryObjectDepot::sClass,
                               ZCVector3(9000.0f + float(i % 20) * 10.0f, float(i / 20) * 10.0f, 0.0f),
                               ZCEulerRot(0, 0, 0), nullptr, nullptr));
    depot->mIsActive = 1;
    depot->mEverRespawns = 1;
    depot->mRespawnTime = 10.0f;
    depot->mRotationsPerSecond = 0.5f;
    depots.push_back(depot);
  }
  return depots;
}

// 16 ships, each holding what inHold gives it.
template <class Hold>
std::vector<ZEEntity*> ShipsHolding(Hold inHold)
{
  std::vector<ZEEntity*> ships;
  for (int32 i = 0; i < 16; ++i)
  {
    SkirmishShip* ship = ZBSpawnShip(ZCVector3(8000.0f + float(i) * 10.0f, 0.0f, 0.0f));
    // The owner is set before inHold runs, so items are added to an inventory that already knows
    // its ship.
    ship->mInventory.SetOwner(ship);
    inHold(ship);
    ships.push_back(ship);
  }
  return ships;
}

// Both frame benchmarks go through this one loop, so their ratio reflects the items held and not a
// difference in stepping. It ends by retiring both lists, so the caller must not use the ships or
// depots afterwards. The loop itself leaves gGameTime alone.
void RunFrames(benchmark::State& ioState, std::vector<ZEEntity*>& ioShips, std::vector<ZEEntity*>& ioDepots)
{
  int64_t shipTicks = 0;
  for (auto _ : ioState)
  {
    for (ZEEntity* ship : ioShips)
    {
      static_cast<SkirmishShip*>(ship)->mInventory.TickItems(ship);
      ++shipTicks;
    }
    // The qualified call names the base class's Tick and bypasses virtual dispatch, so an override
    // in the random depot's class would not be run here.
    for (ZEEntity* depot : ioDepots)
      static_cast<ZEBaseInventoryObjectDepot*>(depot)->ZEBaseInventoryObjectDepot::Tick();
  }
  // kAvgIterations divides the total by the iteration count, so 16 ships ticked once per frame
  // report 16 however long the run is.
  ioState.counters["ships"] = benchmark::Counter(double(shipTicks), benchmark::Counter::kAvgIterations);
  ZBRetire(ioShips);
  ZBRetire(ioDepots);
}

void BM_PowerupFrame(benchmark::State& ioState)
{
  ZBShipWorld();
  gGameTime = 100.0f;
  // Timers long enough that no effect runs out while measured.
  EnergyFluxPowerupEffect* flux = BenchItem<EnergyFluxPowerupEffect>(u"Flux", 1.0e9f);
  WarpSpeedPowerupEffect* warp = BenchItem<WarpSpeedPowerupEffect>(u"Warp", 1.0e9f);
  warp->mSpeedMultiplier = 2.0f;
  SkirmishShieldPowerup* shield = BenchItem<SkirmishShieldPowerup>(u"Shield", 1.0e9f);
  // No timer is passed for this one; its duration is set through mActiveTime instead.
  SkirmishGambitPowerup* special = BenchItem<SkirmishGambitPowerup>(u"Storm");
  special->mActiveTime = 1.0e9f;
  std::vector<ZEEntity*> ships = ShipsHolding([&](SkirmishShip* ioShip) {
    // The casts give the braced list a single element type, without which the loop could not
    // deduce it from four different pointer types.
    for (ZOInventoryObject* item : {static_cast<ZOInventoryObject*>(flux), static_cast<ZOInventoryObject*>(warp),
                                    static_cast<ZOInventoryObject*>(shield), static_cast<ZOInventoryObject*>(special)})
      ioShip->mInventory.AddItem(item, 1);
  });
  std::vector<ZEEntity*> depots = DepotField();
  RunFrames(ioState, ships, depots);
}
BENCHMARK(BM_PowerupFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainItemFrame(benchmark::State& ioState)
{
  ZBShipWorld();
  gGameTime = 100.0f;
  std::vector<ZOInventoryObject*> items;
  // Four items, as many as each ship holds in BM_PowerupFrame, so both frames walk inventories
  // filled by the same number of AddItem calls.
  for (const char16_t* name : {u"A", u"B", u"C", u"D"})
    items.push_back(BenchItem<ZOInventoryObject>(name));
  std::vector<ZEEntity*> ships = ShipsHolding([&](SkirmishShip* ioShip) {
    for (ZOInventoryObject* item : items)
      ioShip->mInventory.AddItem(item, 1);
  });
  std::vector<ZEEntity*> depots = DepotField();
  RunFrames(ioState, ships, depots);
}
BENCHMARK(BM_PlainItemFrame)->Unit(benchmark::kMicrosecond);

// A depot listing 40 objects for one kind of ship, and the 20 of them a bot may be handed.
struct TouchSetup
{
  SkirmishRandomInventoryObjectDepot* mDepot = nullptr;
  SkirmishShip* mShip = nullptr;
  ZEEntity* mKind = nullptr;
  ZUArray<ZCInventoryObjectsAllowedByDifficulty> mApproved;
  std::vector<ZEEntity*> mEntities;
};

// Fills outSetup for both touch benchmarks, so the anchor copies exactly the objects that the
// depot offers. The depot's list is keyed by mKind, the same pointer that BM_RandomDepotTouch
// later passes to CollectCandidates.
void MakeTouchSetup(TouchSetup& outSetup)
{
  outSetup.mKind = static_cast<ZEEntity*>(ZFCreateObject(ZEEntity::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  outSetup.mKind->SetFlags(EOF_IsTemplate);
  outSetup.mDepot = static_cast<SkirmishRandomInventoryObjectDepot*>(gUniverse->SpawnEntity(
      SkirmishRandomInventoryObjectDepot::sClass, ZCVector3(7000.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr,
      nullptr));
  ObjectsUsedForShips entry;
  entry.mTemplatesWhoUseTheseObjects.Append(outSetup.mKind);
  outSetup.mApproved.Append(ZCInventoryObjectsAllowedByDifficulty());
  for (int32 i = 0; i < 40; ++i)
  {
    // Gives each object its own zero-terminated name: i = 0 makes "PAa", i = 25 "PAz", i = 26
    // "PBa" and i = 39 "PBn".
    char16_t name[] = {u'P', char16_t(u'A' + i / 26), char16_t(u'a' + i % 26), 0};
    ZOInventoryObject* object = BenchItem<ZOInventoryObject>(name);
    entry.mDispensedObjects.Append(object);
    // Even indices are approved, 0 to 38, which makes 20 of the 40. They go into entry 0, the only
    // one appended.
    if (i % 2 == 0)
      outSetup.mApproved[0].mAcceptablePowerups.Append(object);
  }
  outSetup.mDepot->mShipsForObjects.Append(entry);
  outSetup.mShip = ZBSpawnShip(ZCVector3(7010.0f, 0.0f, 0.0f));
  outSetup.mShip->mInventory.SetOwner(outSetup.mShip);
  outSetup.mEntities = {outSetup.mDepot, outSetup.mShip};
}

void BM_RandomDepotTouch(benchmark::State& ioState)
{
  ZBShipWorld();
  TouchSetup setup;
  MakeTouchSetup(setup);
  int64_t candidates = 0;
  int64_t drawn = 0;
  for (auto _ : ioState)
  {
    // The list is made afresh in each iteration because the filter works on it in place; its
    // allocation and release are therefore part of the measured time.
    ZUArray<ZOInventoryObject*> list;
    setup.mDepot->CollectCandidates(setup.mKind, setup.mShip, list);
    // Counted before the filter runs, so this shows the full set collected and not the part left
    // for the bot.
    candidates += list.GetLength();
    ZFFilterCandidatesForBot(list, setup.mApproved, 0);
    // An empty list would make the remainder below a division by zero, so it is skipped and shows
    // up as a "drawn" figure under 1.
    if (list.GetLength() > 0)
    {
      benchmark::DoNotOptimize(list[ZFRand() % list.GetLength()]);
      ++drawn;
    }
  }
  ioState.counters["candidates"] = benchmark::Counter(double(candidates), benchmark::Counter::kAvgIterations);
  ioState.counters["drawn"] = benchmark::Counter(double(drawn), benchmark::Counter::kAvgIterations);
  ZBRetire(setup.mEntities);
}
BENCHMARK(BM_RandomDepotTouch);

void BM_CandidateListCopy(benchmark::State& ioState)
{
  ZBShipWorld();
  TouchSetup setup;
  MakeTouchSetup(setup);
  // A reference into the depot's own data, so it may be used only until ZBRetire is called at the
  // end.
  const ZUArray<ZOInventoryObject*>& objects = setup.mDepot->mShipsForObjects[0].mDispensedObjects;
  int64_t candidates = 0;
  for (auto _ : ioState)
  {
    ZUArray<ZOInventoryObject*> list;
    for (ZOInventoryObject* object : objects)
      list.Append(object);
    candidates += list.GetLength();
    // Making the list's storage observable keeps the compiler from discarding the appends, whose
    // result is otherwise used only for its length.
    benchmark::DoNotOptimize(list.GetBasePtr());
  }
  ioState.counters["candidates"] = benchmark::Counter(double(candidates), benchmark::Counter::kAvgIterations);
  ZBRetire(setup.mEntities);
}
BENCHMARK(BM_CandidateListCopy);
}  // namespace
