// The flagship, the missile frigate and the rammer, each beside an anchor measured in the same
// run. BM_FlagshipTailEncode and BM_FlagshipTailDecode: an aim point's tail (items are tails);
// anchor BM_AimDirectionOnly, the tail's atan2 and square root alone. BM_FrigateGunTick: one
// frame of a charging frigate's gun (ns); anchor BM_FighterGunIdleTick, the base gun's trigger
// test alone. BM_RammerSplash: a rammer's explosion among 200 ships, 20 of them in its radius
// (hits counted); anchor BM_RammerSphereQuery, the octree's sphere collection alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/velmora/ships/ShipWorldBench.h"
#include "engine/physics/Broadphase.h"
#include "engine/physics/Octree.h"
#include "foundation/core/FrameClock.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/weapons/Projectiles.h"

namespace
{
ZCVector3 AimDelta(int64_t inIndex)
{
  return ZCVector3(float(inIndex % 97) - 48.0f, float(inIndex % 89) - 44.0f, 0.0f);
}

void BM_FlagshipTailEncode(benchmark::State& ioState)
{
  int64_t index = 0;
  int64_t sum = 0;
  for (auto _ : ioState)
  {
    int16 angle = 0;
    uint8 distance = 0;
    SkirmishFlagShip::EncodeAimTail(AimDelta(index++), angle, distance);
    sum += angle + distance;
  }
  benchmark::DoNotOptimize(sum);
  ioState.SetItemsProcessed(index);
  ioState.counters["tails"] = benchmark::Counter(double(index));
}
BENCHMARK(BM_FlagshipTailEncode);

void BM_FlagshipTailDecode(benchmark::State& ioState)
{
  int64_t index = 0;
  float sum = 0.0f;
  for (auto _ : ioState)
  {
    const ZCVector3 aim = SkirmishFlagShip::DecodeAimTail(int16(index * 331), uint8(index & 0xFF));
    sum += aim.mX + aim.mY;
    ++index;
  }
  benchmark::DoNotOptimize(sum);
  ioState.SetItemsProcessed(index);
  ioState.counters["tails"] = benchmark::Counter(double(index));
}
BENCHMARK(BM_FlagshipTailDecode);

void BM_AimDirectionOnly(benchmark::State& ioState)
{
  int64_t index = 0;
  double sum = 0.0;
  for (auto _ : ioState)
  {
    const ZCVector3 delta = AimDelta(index++);
    sum += std::atan2(double(delta.mY), double(delta.mX)) + std::sqrt(double(delta.mX * delta.mX + delta.mY * delta.mY));
  }
  benchmark::DoNotOptimize(sum);
  ioState.SetItemsProcessed(index);
  ioState.counters["tails"] = benchmark::Counter(double(index));
}
BENCHMARK(BM_AimDirectionOnly);

SkirmishMissileFrigate* ChargingFrigate(SkirmishMissileFrigateGun*& outGun)
{
  SkirmishMissileFrigate* frigate = static_cast<SkirmishMissileFrigate*>(
      gUniverse->SpawnEntity(SkirmishMissileFrigate::sClass, ZCVector3(0, 0, 0), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  frigate->mMaxEnergy = 100.0f;
  SkirmishMissileFrigateBullet* missile = ZBBoltTemplate<SkirmishMissileFrigateBullet>(5.0f, 2.0f);
  missile->mChargeTime = 1.0e9f;
  missile->mEnergyForFullCharge = 1.0f;
  outGun = static_cast<SkirmishMissileFrigateGun*>(
      ZFCreateObject(SkirmishMissileFrigateGun::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  outGun->mMissiles.Append(missile);
  frigate->mInventory.SetOwner(frigate);
  frigate->mInventory.AddItem(outGun, 1);
  frigate->mInventory.SetActiveItemIndex(0, 0);
  frigate->mIsCharging = 1;
  frigate->mTimeHasCharged = 1.0f;
  return frigate;
}

void BM_FrigateGunTick(benchmark::State& ioState)
{
  ZBShipWorld();
  SkirmishMissileFrigateGun* gun = nullptr;
  SkirmishMissileFrigate* frigate = ChargingFrigate(gun);
  int64_t charging = 0;
  for (auto _ : ioState)
  {
    frigate->mEnergy = 100.0f;
    gun->Tick(frigate);
    charging += frigate->mIsCharging ? 1 : 0;
  }
  ioState.counters["charging"] = benchmark::Counter(double(charging), benchmark::Counter::kAvgIterations);
  std::vector<ZEEntity*> done{frigate};
  ZBRetire(done);
}
BENCHMARK(BM_FrigateGunTick);

void BM_FighterGunIdleTick(benchmark::State& ioState)
{
  ZBShipWorld();
  SkirmishMissileFrigateGun* gun = nullptr;
  SkirmishMissileFrigate* frigate = ChargingFrigate(gun);
  int64_t ticks = 0;
  for (auto _ : ioState)
  {
    gun->SkirmishGun::Tick(frigate);
    ++ticks;
  }
  ioState.counters["charging"] = benchmark::Counter(double(frigate->mIsCharging ? ticks : 0),
                                                   benchmark::Counter::kAvgIterations);
  std::vector<ZEEntity*> done{frigate};
  ZBRetire(done);
}
BENCHMARK(BM_FighterGunIdleTick);

// 200 ships of faction 2 at (6000, 0), 20 of them within 10 of the rammer, with an avatar each.
std::vector<ZEEntity*> ShipField()
{
  std::vector<ZEEntity*> ships;
  for (int32 i = 0; i < 200; ++i)
  {
    const ZCVector3 at = i < 20 ? ZCVector3(6000.0f + float(i % 5) * 1.5f, float(i / 5) * 1.5f, 0.0f)
                                : ZCVector3(6030.0f + float(i % 20) * 6.0f, float(i / 20) * 6.0f, 0.0f);
    SkirmishShip* ship = ZBSpawnShip(at);
    ZBGiveShipHull(ship);
    ship->UpdateTransforms();
    ZBGiveAvatar(ship, 2);
    ship->mFaction = 2;
    ship->mIsDamageable = 1;
    ship->mMaxHealth = 1.0e7f;
    ship->mHealth = 1.0e7f;
    ships.push_back(ship);
  }
  return ships;
}

SkirmishRammer* SplashRammer()
{
  SkirmishRammer* rammer = static_cast<SkirmishRammer*>(gUniverse->SpawnEntity(
      SkirmishRammer::sClass, ZCVector3(6000.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  rammer->mFaction = 1;
  rammer->mSplashDamage = 1.0f;
  rammer->mSplashDamageRadius = 10.0f;
  return rammer;
}

void BM_RammerSplash(benchmark::State& ioState)
{
  ZBShipWorld();
  std::vector<ZEEntity*> ships = ShipField();
  SkirmishRammer* rammer = SplashRammer();
  const float full = ships[0]->mHealth;
  for (auto _ : ioState)
    // The explosion itself, without the destroy that may run only once per rammer.
    rammer->SkirmishRammer::OnDestroyed();
  double hits = 0.0;
  for (ZEEntity* ship : ships)
    hits += double(full - ship->mHealth);
  ioState.counters["hits"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
  std::vector<ZEEntity*> done{rammer};
  ZBRetire(done);
  ZBRetire(ships);
}
BENCHMARK(BM_RammerSplash)->Unit(benchmark::kMicrosecond);

void BM_RammerSphereQuery(benchmark::State& ioState)
{
  ZBShipWorld();
  std::vector<ZEEntity*> ships = ShipField();
  SkirmishRammer* rammer = SplashRammer();
  int64_t found = 0;
  for (auto _ : ioState)
  {
    ZUArray<ZCHitRecord> hits;
    ZFCollectSphereHits(rammer, 10.0f, hits);
    found += hits.GetLength();
  }
  ioState.counters["hits"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
  std::vector<ZEEntity*> done{rammer};
  ZBRetire(done);
  ZBRetire(ships);
}
BENCHMARK(BM_RammerSphereQuery)->Unit(benchmark::kMicrosecond);
}  // namespace
