// A ship's pickups, each beside an anchor measured in the same run. BM_HandleInventoryItem: a
// firepower pickup added to and taken from a ship that holds 8 permanent stacks, each change
// recounting the level and setting the weapon level (changes counted); anchor
// BM_PlainItemChange, the same add and take of an item no rule looks at. BM_SavePowerupsOnDeath:
// the end of a death for each of 24 players, ranking them all and saving the powerups of those
// not among the lowest half (saves counted); anchor BM_AvatarListCopy, the 24 players' list
// copied alone once per player. BM_WormholeTravel: one travel frame of 64 ships spread along a
// 2000-unit tube (ships moved counted); anchor BM_PlainShipPlacement, the same 64 ships each
// placed once by the same swept move with the tube math left out (ships counted).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/velmora/ships/ShipWorldBench.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "foundation/object/Interpolator.h"
#include "velmora/rules/Pickups.h"
#include "velmora/rules/Skirmhole.h"
#include "velmora/rules/SkirmholeDonk.h"
#include "velmora/ships/ShipPickups.h"

namespace
{
template <class T>
T* StackTemplate(const char16_t* inName)
{
  T* item = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  item->mName = inName;
  item->mIsStackable = 1;
  item->mMaxStackSize = 8;
  item->SetFlags(EOF_IsTemplate);
  return item;
}

// A ship of a player with its avatar logic, holding 8 permanent stacks of 3.
SkirmishShip* PilotedShip(float inX, int32 inPowerups)
{
  SkirmishShip* ship = ZBSpawnShip(ZCVector3(inX, 7000.0f, 0.0f));
  SkirmishAvatar* avatar = static_cast<SkirmishAvatar*>(ZFCreateObject(SkirmishAvatar::sClass, ZUID(), nullptr,
                                                                        nullptr, nullptr, 0));
  SkirmishAvatarLogic* logic = static_cast<SkirmishAvatarLogic*>(
      ZFCreateObject(SkirmishAvatarLogic::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  logic->mAvatar = avatar;
  avatar->mAvatarLogic = logic;
  avatar->mSkirmishAvatarLogic = logic;
  avatar->mMainEntity = ship;
  ship->mAvatar = avatar;
  ship->mInventory.SetOwner(ship);
  static const char16_t* const kNames[] = {u"P0", u"P1", u"P2", u"P3", u"P4", u"P5", u"P6", u"P7"};
  static std::vector<PermaShieldPowerup*> sStacks;
  if (sStacks.empty())
    for (const char16_t* name : kNames)
      sStacks.push_back(StackTemplate<PermaShieldPowerup>(name));
  for (PermaShieldPowerup* stack : sStacks)
    ship->mInventory.AddItem(stack, inPowerups);
  return ship;
}

// The ship is made for each run and taken out of the universe after it.
void ChangeItems(benchmark::State& ioState, ZOInventoryObject* inItem)
{
  ZBShipWorld();
  SkirmishShip* ship = PilotedShip(0.0f, 3);
  const ZUString name = inItem->mName;
  int64_t changes = 0;
  for (auto _ : ioState)
  {
    ship->mInventory.AddItem(inItem, 1);
    ship->mInventory.RemoveItems(name, 1);
    changes += 2;
  }
  ioState.counters["changes"] = benchmark::Counter(static_cast<double>(changes), benchmark::Counter::kIsRate);
  benchmark::DoNotOptimize(ship->mGunStrength);
  std::vector<ZEEntity*> made{ship};
  ZBTakeOut(made);
}

void BM_HandleInventoryItem(benchmark::State& ioState)
{
  ZBShipWorld();
  static SkirmishFirepowerPickup* sPickup = nullptr;
  if (!sPickup)
  {
    sPickup = StackTemplate<SkirmishFirepowerPickup>(u"Firepower");
    for (int32 level = 1; level <= 8; ++level)
      sPickup->mWeaponLevel.Append(level);
  }
  ChangeItems(ioState, sPickup);
}
BENCHMARK(BM_HandleInventoryItem);

void BM_PlainItemChange(benchmark::State& ioState)
{
  ZBShipWorld();
  static ZOInventoryObject* sPlain = nullptr;
  if (!sPlain)
    sPlain = StackTemplate<ZOInventoryObject>(u"Plain");
  ChangeItems(ioState, sPlain);
}
BENCHMARK(BM_PlainItemChange);

// 24 players with levels 0 to 23 in the universe's list, alone there for the run; taken out by
// LeavePlayers.
std::vector<SkirmishShip*> Players()
{
  ZBShipWorld();
  if (SkirmishGameLogic* logic = ZFGetSkirmishGameLogic())
    logic->mPercentToSavePowerups = 0.5f;
  std::vector<SkirmishShip*> ships;
  for (int32 i = 0; i < 24; ++i)
  {
    SkirmishShip* ship = PilotedShip(float(i) * 20.0f, 1);
    static_cast<SkirmishAvatar*>(ship->mAvatar)->mPowerupCount = (i * 7) % 24;
    ship->mNumberOfPowerupsToSpewOnDeath = 0;
    ships.push_back(ship);
  }
  gUniverse->mAvatars.Clear();
  for (SkirmishShip* ship : ships)
    gUniverse->mAvatars.Append(ship->mAvatar);
  return ships;
}

void LeavePlayers(const std::vector<SkirmishShip*>& inShips)
{
  std::vector<ZEEntity*> made(inShips.begin(), inShips.end());
  ZBTakeOut(made);
  gUniverse->mAvatars.Clear();
}

void BM_SavePowerupsOnDeath(benchmark::State& ioState)
{
  std::vector<SkirmishShip*> ships = Players();
  int64_t saves = 0;
  for (auto _ : ioState)
  {
    for (SkirmishShip* ship : ships)
    {
      SkirmishAvatarLogic* logic = static_cast<SkirmishAvatarLogic*>(ship->mAvatar->mAvatarLogic);
      ship->SavePowerupsOnDeath();
      saves += logic->mTemporaryInventorySlots.IsEmpty() ? 0 : 1;
      logic->mTemporaryInventorySlots.Reset();
    }
  }
  ioState.counters["saves"] = benchmark::Counter(static_cast<double>(saves), benchmark::Counter::kIsRate);
  LeavePlayers(ships);
}
BENCHMARK(BM_SavePowerupsOnDeath);

void BM_AvatarListCopy(benchmark::State& ioState)
{
  std::vector<SkirmishShip*> ships = Players();
  int64_t copies = 0;
  for (auto _ : ioState)
  {
    for (size_t i = 0; i < ships.size(); ++i)
    {
      ZUArray<ZOAvatar*> copy = gUniverse->mAvatars;
      benchmark::DoNotOptimize(copy.GetLength());
      ++copies;
    }
  }
  ioState.counters["copies"] = benchmark::Counter(static_cast<double>(copies), benchmark::Counter::kIsRate);
  LeavePlayers(ships);
}
BENCHMARK(BM_AvatarListCopy);

constexpr int32 kTravellers = 64;
constexpr float kBenchTubeLength = 2000.0f;

// A wormhole without an exit (ships loop) whose straight tube of radius 40 runs along +X, and 64
// hulled ships in it, 30 units apart, each at its own roll.
struct TubeTraffic
{
  Skirmhole* mWormhole = nullptr;
  std::vector<SkirmishShip*> mShips;

  TubeTraffic()
  {
    ZBShipWorld();
    mWormhole = static_cast<Skirmhole*>(
        gUniverse->SpawnEntity(Skirmhole::sClass, ZCVector3(0, 0, 9000), ZCEulerRot(0, 0, 0), nullptr, nullptr));
    SkirmholeDonk* tube = ZFCreateObjectOfClass<SkirmholeDonk>(ZUID(), nullptr);
    tube->SetIsRoot(true);
    tube->mCurve.mCurveData.Clear();
    tube->mCurve.AddPoint(0.0f, ZCVector3(0, 0, 0), ZCVector3(1, 0, 0), EIT_Linear);
    tube->mCurve.AddPoint(kBenchTubeLength, ZCVector3(kBenchTubeLength, 0, 0), ZCVector3(1, 0, 0), EIT_Linear);
    tube->mDistBetweenCachedPoints = 5.0f;
    tube->mRadius = 40.0f;
    tube->CacheCurvePoints();
    tube->mOwner = mWormhole;
    mWormhole->mMainDonk = tube;
    mWormhole->mMinSpeedMultiplier = 1.0f;
    mWormhole->mMaxSpeedMultiplier = 1.0f;
    for (int32 i = 0; i < kTravellers; ++i)
    {
      SkirmishShip* ship = ZBSpawnPilotedShip(1, ZCVector3(float(i) * 30.0f, 0.0f, 9000.0f));
      ship->mWormholeSpeed = 120.0f;
      ship->mMaxWormholeSpeed = 200.0f;
      ship->mMinWormholeSpeed = 50.0f;
      ship->mWormholeAcceleration = 100.0f;
      ship->mWormholeRollAcceleration = 1000.0f;
      ship->mDesiredWormholeRollVelocity = 500.0f;
      ship->SetSkirmhole(mWormhole);
      ship->mSkirmholeTraversalDistance = 1.0f + float(i) * 30.0f;
      ship->mWormholeRoll = float(i) * 1024.0f;
      mShips.push_back(ship);
    }
  }

  ~TubeTraffic()
  {
    // Later benchmarks of the program find neither these ships nor the wormhole in the sector.
    for (SkirmishShip* ship : mShips)
    {
      ship->SetSkirmhole(nullptr);
      ship->Destroy();
    }
    mWormhole->mMainDonk = nullptr;
    mWormhole->Destroy();
  }
};

void BM_WormholeTravel(benchmark::State& ioState)
{
  TubeTraffic traffic;
  int64_t moved = 0;
  for (auto _ : ioState)
  {
    for (SkirmishShip* ship : traffic.mShips)
    {
      ship->UpdateWormholeTravel();
      ++moved;
    }
  }
  ioState.counters["ships"] = benchmark::Counter(double(moved), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WormholeTravel)->Unit(benchmark::kMicrosecond);

void BM_PlainShipPlacement(benchmark::State& ioState)
{
  TubeTraffic traffic;
  int64_t moved = 0;
  float step = 0.5f;
  for (auto _ : ioState)
  {
    for (SkirmishShip* ship : traffic.mShips)
    {
      ship->SetLocationAndRotation(ship->mLocation + ZCVector3(step, 0.0f, 0.0f), ship->mRotation, 1);
      ++moved;
    }
    step = -step;
  }
  ioState.counters["ships"] = benchmark::Counter(double(moved), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainShipPlacement)->Unit(benchmark::kMicrosecond);
}  // namespace
