// The flagship, the missile frigate and the rammer, each beside an anchor measured in the same
// run. BM_FlagshipTailEncode and BM_FlagshipTailDecode: an aim point's tail (items are tails);
// anchor BM_AimDirectionOnly, the tail's atan2 and square root alone. BM_FrigateGunTick: one
// frame of a charging frigate's gun (ns); anchor BM_FighterGunIdleTick, the base gun's trigger
// test alone. BM_RammerSplash: a rammer's explosion among 200 ships, 20 of them in its radius
// (hits counted); anchor BM_RammerSphereQuery, the octree's sphere collection alone.
// BM_VexbeamFrame: one frame of a flagship's five beams (targets, origins, sweeps, impact effects)
// among 16 enemy ships and 200 projectiles (µs; beams and hits counted); anchor
// BM_VexbeamSweeps, the five sphere sweeps alone, which gives the sweeps' share (both through the
// tests' box sweeps: the field's bodies are plain box donks).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/velmora/ships/ShipWorldBench.h"
#include "engine/physics/Broadphase.h"
#include "engine/particles/Particles.h"
#include "engine/physics/Octree.h"
#include "foundation/core/FrameClock.h"
#include "tests/velmora/ships/BoxSweeps.h"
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

// A flagship of faction 1 at (-6000, 0) with five beams reaching 100, 16 enemy ships in a ring
// 30 to 75 away and 200 projectiles (non-blocking 1-unit boxes) among them.
// The field's hulls and bolts are plain box donks, which answer no sweep of their own: the
// tests' box sweeps stand in for the octree's, so the beams meet the ships they aim at.
struct VexbeamField
{
  SkirmishFlagShip* mFlagship = nullptr;
  std::vector<ZEEntity*> mEntities;
  ZTBoxSweeps mSweeps;

  VexbeamField()
  {
    ZUDynOctreeNode::sSweepOverride = &mSweeps;
    const ZCVector3 centre(-6000.0f, 0.0f, 0.0f);
    mFlagship = static_cast<SkirmishFlagShip*>(
        gUniverse->SpawnEntity(SkirmishFlagShip::sClass, centre, ZCEulerRot(0, 0, 0), nullptr, nullptr));
    ZBGiveShipHull(mFlagship);
    mFlagship->UpdateTransforms();
    ZBGiveAvatar(mFlagship, 1);
    SkirmishFlagShipGun* gun = static_cast<SkirmishFlagShipGun*>(
        ZFCreateObject(SkirmishFlagShipGun::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    VexbeamLevel level;
    level.mDamagePerVexbeam = 1.0f;
    level.mNumberOfVexbeamsToFire = 5;
    level.mRadiusToAutoFire = 100.0f;
    gun->mVexbeamLevels.Append(level);
    mFlagship->mInventory.SetOwner(mFlagship);
    mFlagship->mInventory.AddItem(gun, 1);
    mFlagship->mInventory.SetActiveItemIndex(0, 0);
    for (int32 i = 0; i < 5; ++i)
    {
      const float angle = float(i) * 1.2566371f;
      mFlagship->mVexbeamOffsets.Append(ZCVector3(std::cos(angle) * 3.0f, std::sin(angle) * 3.0f, 0.0f));
      ZOParticleSystemDonk* beam = static_cast<ZOParticleSystemDonk*>(
          ZFCreateObject(ZOParticleSystemDonk::sClass, ZUID(), mFlagship, nullptr, nullptr, 0));
      beam->SetParticleSystem(
          static_cast<ZOParticleSystem*>(ZFCreateObject(ZOParticleSystem::sClass, ZUID(), mFlagship, nullptr, nullptr, 0)));
      mFlagship->AddVisibleDonk(beam);
      SkirmishMuzzle muzzle;
      muzzle.mFlashDonk = beam;
      mFlagship->mVexbeamMuzzles.Append(muzzle);
    }
    mFlagship->mUseAutoVexbeams = 1;
    mFlagship->mVexbeamBeamHalfWidth = 0.5f;
    mFlagship->mTimeBetweenVexbeamDamageReplication = 0.5f;
    for (int32 i = 0; i < 16; ++i)
    {
      const float angle = float(i) * 0.3926991f;
      const float distance = 30.0f + float(i) * 3.0f;
      SkirmishShip* ship = ZBSpawnShip(centre + ZCVector3(std::cos(angle) * distance, std::sin(angle) * distance, 0.0f));
      ZBGiveShipHull(ship);
      ship->UpdateTransforms();
      mSweeps.mBodies.push_back(ship->mMainDonk);
      // The beams' search takes the universe's avatars.
      gUniverse->mAvatars.Append(ZBGiveAvatar(ship, 2));
      ship->mFaction = 2;
      mEntities.push_back(ship);
    }
    SkirmishBullet* bolt = ZBBoltTemplate(1.0f, 1.0e9f);
    for (size_t i = 0; i < 200; ++i)
    {
      ZEEntity* shot = gUniverse->SpawnEntity(SkirmishBullet::sClass, centre + ZBSwarmPlace(i) - ZCVector3(47.5f, 22.5f, 0.0f),
                                              ZCEulerRot(0, 0, 0), nullptr, bolt);
      ZBGiveBody(shot, 0.5f);
      mEntities.push_back(shot);
    }
  }

  ~VexbeamField()
  {
    ZUDynOctreeNode::sSweepOverride = nullptr;
    for (ZEEntity* entity : mEntities)
      if (entity->IsOfClass(SkirmishShip::sClass))
        gUniverse->mAvatars.Remove(static_cast<SkirmishShip*>(entity)->mAvatar);
    mEntities.push_back(mFlagship);
    ZBRetire(mEntities);
  }
};

void BM_VexbeamFrame(benchmark::State& ioState)
{
  ZBShipWorld();
  VexbeamField field;
  SkirmishFlagShip* flagship = field.mFlagship;
  int64_t beams = 0;
  int64_t hits = 0;
  for (auto _ : ioState)
  {
    flagship->FindVexbeamTargets();
    flagship->UpdateVexbeams();
    beams += flagship->mVexbeams.GetLength();
    hits += flagship->mRecentVexbeamHits.GetLength();
  }
  ioState.counters["beams"] = benchmark::Counter(double(beams), benchmark::Counter::kAvgIterations);
  ioState.counters["hits"] = benchmark::Counter(double(hits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_VexbeamFrame)->Unit(benchmark::kMicrosecond);

void BM_VexbeamSweeps(benchmark::State& ioState)
{
  ZBShipWorld();
  VexbeamField field;
  SkirmishFlagShip* flagship = field.mFlagship;
  flagship->FindVexbeamTargets();
  int64_t hits = 0;
  for (auto _ : ioState)
  {
    for (int32 i = 0; i < flagship->mEntitiesTrackedByVexbeam.GetLength(); ++i)
    {
      ZCHitRecord hit = ZCSweepInfo::NoBlockingHit();
      ZUDynOctreeNode::sRootOctree->SweepSphere(flagship->mMainDonk, flagship->mLocation, 0.5f,
                                                flagship->mEntitiesTrackedByVexbeam[i]->mLocation - flagship->mLocation,
                                                33, hit);
      hits += hit.mHitDonk ? 1 : 0;
    }
  }
  ioState.counters["hits"] = benchmark::Counter(double(hits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_VexbeamSweeps)->Unit(benchmark::kMicrosecond);
}  // namespace
