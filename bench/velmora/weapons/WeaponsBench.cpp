// Mines, minelets, turrets and missile-command projectiles, each beside an anchor measured in the
// same run. BM_MineExplosion: one mine's explosion among 200 entities, 20 of them in its radius
// (hits counted); anchor BM_BlastSphereQuery, the octree's sphere collection alone over the same
// world. BM_MineletFrame: one frame of 200 homing minelets among 16 ships; BM_MissileCommandFlight:
// one frame of 200 missile-command projectiles; their anchor is BM_ProjectileFlight (GunBench.cpp),
// the plain projectile's frame. BM_TurretTick: 32 turrets aiming at 16 ships (items are turret
// ticks); anchor BM_TurretEntityTick, the same turrets' entity tick without the aim.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/velmora/ships/ShipWorldBench.h"
#include "engine/mesh/Donks.h"
#include "engine/physics/Broadphase.h"
#include "engine/physics/Octree.h"
#include "engine/world/DestructibleEntity.h"
#include "foundation/core/FrameClock.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/weapons/SkirmishTurret.h"

namespace
{
template <class T>
T* Create()
{
  return static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
}

void GiveBox(ZEEntity* ioEntity, float inHalf)
{
  ZOVisibleDonk* box = Create<ZOVisibleDonk>();
  box->mLocalBoundingBox = ZCBox3(-inHalf, -inHalf, -inHalf, inHalf, inHalf, inHalf);
  box->mIsMovementBlocking = 1;
  box->mIsMovementColliding = 1;
  ioEntity->AddVisibleDonk(box);
  ioEntity->mMainDonk = box;
  ioEntity->UpdateTransforms();
}

// 200 rocks of faction 2 far from everything else, 20 of them within 12 of (5000, 0, 0).
std::vector<ZEEntity*> RockField()
{
  std::vector<ZEEntity*> rocks;
  for (int32 i = 0; i < 200; ++i)
  {
    const ZCVector3 at = i < 20
                             ? ZCVector3(5000.0f + float(i % 5) * 2.0f, float(i / 5) * 2.0f, 0.0f)
                             : ZCVector3(5000.0f + 30.0f + float(i % 20) * 6.0f, float(i / 20) * 6.0f, 0.0f);
    ZEEntity* rock = gUniverse->SpawnEntity(ZEDestructibleRigidMeshEntity::sClass, at, ZCEulerRot(0, 0, 0),
                                            nullptr, nullptr);
    auto* destructible = static_cast<ZEDestructibleRigidMeshEntity*>(rock);
    destructible->mFaction = 2;
    destructible->mIsDamageable = 1;
    // Whole numbers stay exact in a float up to 2^24: every hit of 1 shows.
    destructible->mMaxHealth = 1.0e7f;
    destructible->mHealth = 1.0e7f;
    GiveBox(rock, 0.5f);
    rocks.push_back(rock);
  }
  return rocks;
}

SkirmishMine* BlastMine()
{
  SkirmishMine* mineTemplate = Create<SkirmishMine>();
  mineTemplate->SetFlags(EOF_IsTemplate);
  mineTemplate->mDamage = 1.0f;
  mineTemplate->mDamageRadius = 12.0f;
  SkirmishMine* mine = static_cast<SkirmishMine*>(gUniverse->SpawnEntity(
      SkirmishMine::sClass, ZCVector3(5000.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, mineTemplate));
  mine->mFaction = 1;
  mine->mDamage = 1.0f;
  return mine;
}

void BM_MineExplosion(benchmark::State& ioState)
{
  ZBShipWorld();
  std::vector<ZEEntity*> rocks = RockField();
  SkirmishMine* mine = BlastMine();
  const float full = rocks[0]->mHealth;
  for (auto _ : ioState)
    // The explosion itself, without the destroy that may run only once per mine.
    mine->OnDestroyed();
  double hits = 0.0;
  for (ZEEntity* rock : rocks)
    hits += double(full - rock->mHealth);
  ioState.counters["hits"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
  std::vector<ZEEntity*> done{mine};
  ZBRetire(done);
  ZBRetire(rocks);
}
BENCHMARK(BM_MineExplosion)->Unit(benchmark::kMicrosecond);

void BM_BlastSphereQuery(benchmark::State& ioState)
{
  ZBShipWorld();
  std::vector<ZEEntity*> rocks = RockField();
  SkirmishMine* mine = BlastMine();
  int64_t found = 0;
  for (auto _ : ioState)
  {
    ZUArray<ZOVisibleDonk*> donks;
    ZUDynOctreeNode::sRootOctree->CollectDonksInSphere(mine->mMainDonk, mine, mine->mLocation, 12.0f,
                                                       EQF_MovementColliding, donks);
    found += donks.GetLength();
  }
  ioState.counters["hits"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
  std::vector<ZEEntity*> done{mine};
  ZBRetire(done);
  ZBRetire(rocks);
}
BENCHMARK(BM_BlastSphereQuery)->Unit(benchmark::kMicrosecond);

// 16 ships of faction 2 in the players' list, and the layer's player of faction 1.
SkirmishAvatar* HomingWorld(std::vector<SkirmishShip*>& outShips)
{
  for (int32 i = 0; i < 16; ++i)
  {
    SkirmishShip* ship = ZBSpawnShip(ZCVector3(float(i * 37 % 101), float(i * 13 % 53), 0.0f));
    ZOAvatar* avatar = ZBGiveAvatar(ship, 2);
    gUniverse->mAvatars.Append(avatar);
    outShips.push_back(ship);
  }
  SkirmishAvatar* layer = Create<SkirmishAvatar>();
  layer->mFaction = 1;
  gUniverse->mAvatars.Append(layer);
  return layer;
}

void LeaveHomingWorld(std::vector<SkirmishShip*>& ioShips, SkirmishAvatar* inLayer)
{
  std::vector<ZEEntity*> entities;
  for (SkirmishShip* ship : ioShips)
  {
    gUniverse->mAvatars.Remove(ship->mAvatar);
    entities.push_back(ship);
  }
  gUniverse->mAvatars.Remove(inLayer);
  ZBRetire(entities);
}

void BM_MineletFrame(benchmark::State& ioState)
{
  ZBShipWorld();
  std::vector<SkirmishShip*> ships;
  SkirmishAvatar* layer = HomingWorld(ships);
  SkirmishMinelet* mineletTemplate = ZBBoltTemplate<SkirmishMinelet>(0.0f, 1.0e9f);
  mineletTemplate->mIsHoming = 1;
  mineletTemplate->mHomingRadius = 200.0f;
  mineletTemplate->mMineletDeceleration = 0.2f;
  mineletTemplate->mMaxHomingAcceleration = 60.0f;
  std::vector<ZEEntity*> minelets;
  for (size_t i = 0; i < 200; ++i)
  {
    auto* minelet = static_cast<SkirmishMinelet*>(
        gUniverse->SpawnEntity(SkirmishMinelet::sClass, ZBSwarmPlace(i),
                               ZCEulerRot(0, int32(i * 3277) & 0xFFFF, 0), layer, mineletTemplate));
    minelet->mVelocity = ZCMatrix(minelet->mRotation).GetAxis(0) * 40.0f;
    minelet->FindTarget();
    minelets.push_back(minelet);
  }
  ZBFlySwarm(ioState, minelets,
             [](ZEEntity* ioMinelet)
             { ioMinelet->mVelocity = ZCMatrix(ioMinelet->mRotation).GetAxis(0) * 40.0f; });
  int64_t homing = 0;
  for (ZEEntity* minelet : minelets)
    homing += static_cast<SkirmishMinelet*>(minelet)->mTarget ? 1 : 0;
  ioState.counters["homing"] = benchmark::Counter(double(homing));
  ZBRetire(minelets);
  LeaveHomingWorld(ships, layer);
}
BENCHMARK(BM_MineletFrame)->Unit(benchmark::kMicrosecond);

void BM_MissileCommandFlight(benchmark::State& ioState)
{
  ZBShipWorld();
  SkirmishMissleCommandProjectile* projectileTemplate =
      ZBBoltTemplate<SkirmishMissleCommandProjectile>(0.0f, 1.0e9f);
  projectileTemplate->mSlowMoMultiplier = 1.0f;
  std::vector<ZEEntity*> projectiles;
  for (size_t i = 0; i < 200; ++i)
  {
    auto* projectile = static_cast<SkirmishMissleCommandProjectile*>(
        gUniverse->SpawnEntity(SkirmishMissleCommandProjectile::sClass, ZBSwarmPlace(i), ZCEulerRot(0, 0, 0),
                               nullptr, projectileTemplate));
    // Far enough that none arrives between two returns to the start.
    projectile->mLocationToDie =
        ZBSwarmPlace(i) + ZCMatrix(ZCEulerRot(0, int32(i * 3277) & 0xFFFF, 0)).GetAxis(0) * 1.0e4f;
    projectiles.push_back(projectile);
  }
  ZBFlySwarm(ioState, projectiles, [](ZEEntity*) {});
  int64_t flying = 0;
  for (ZEEntity* projectile : projectiles)
    flying += projectile->IsAnyFlags(EOF_IsDestroyed) ? 0 : 1;
  ioState.counters["flying"] = benchmark::Counter(double(flying));
  ZBRetire(projectiles);
}
BENCHMARK(BM_MissileCommandFlight)->Unit(benchmark::kMicrosecond);

// 32 turrets of faction 2 in a ring of radius 30 around 16 ships, each aimed at one of them.
std::vector<SkirmishTurret*> TurretRing(std::vector<SkirmishShip*>& outShips)
{
  for (int32 i = 0; i < 16; ++i)
    outShips.push_back(ZBSpawnShip(ZCVector3(float(i % 4) * 3.0f, float(i / 4) * 3.0f, 0.0f)));
  std::vector<SkirmishTurret*> turrets;
  for (int32 i = 0; i < 32; ++i)
  {
    const ZCEulerRot facing(0, (i * 2048) & 0xFFFF, 0);
    const ZCVector3 at = ZCMatrix(facing).GetAxis(0) * -30.0f;
    auto* turret = static_cast<SkirmishTurret*>(
        gUniverse->SpawnEntity(SkirmishTurret::sClass, at, facing, nullptr, nullptr));
    turret->mFaction = 2;
    turret->mTargetingRadius = 50.0f;
    turret->mMaxYaw = 45.0f;
    turret->mHealth = 100.0f;
    turret->mMaxHealth = 100.0f;
    turret->mCachedShieldRegenMod = 1.0f;
    turret->mCachedEnergyRegenMod = 1.0f;
    turret->mCurrentHomingTarget = outShips[size_t(i) % outShips.size()];
    turrets.push_back(turret);
  }
  return turrets;
}

void RetireTurrets(std::vector<SkirmishTurret*>& ioTurrets, std::vector<SkirmishShip*>& ioShips)
{
  std::vector<ZEEntity*> entities(ioTurrets.begin(), ioTurrets.end());
  entities.insert(entities.end(), ioShips.begin(), ioShips.end());
  ZBRetire(entities);
}

// The turrets' ticks, whole (inAim) or the entity's part alone; the counter is the turrets that
// held their trigger (whole) or the ticks run.
void RunTurretTicks(benchmark::State& ioState, bool inAim, const char* inCounter)
{
  ZBShipWorld();
  std::vector<SkirmishShip*> ships;
  std::vector<SkirmishTurret*> turrets = TurretRing(ships);
  int64_t counted = 0;
  for (auto _ : ioState)
    for (SkirmishTurret* turret : turrets)
    {
      if (inAim)
        turret->Tick();
      else
        turret->SkirmishEntity::Tick();
      counted += !inAim || turret->mIsShooting ? 1 : 0;
    }
  ioState.counters[inCounter] = benchmark::Counter(double(counted), benchmark::Counter::kAvgIterations);
  ioState.SetItemsProcessed(ioState.iterations() * int64_t(turrets.size()));
  RetireTurrets(turrets, ships);
}

void BM_TurretTick(benchmark::State& ioState)
{
  RunTurretTicks(ioState, true, "aiming");
}
BENCHMARK(BM_TurretTick);

void BM_TurretEntityTick(benchmark::State& ioState)
{
  RunTurretTicks(ioState, false, "ticks");
}
BENCHMARK(BM_TurretEntityTick);
}  // namespace
