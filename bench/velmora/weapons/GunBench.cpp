// Guns and projectiles. BM_GunFire: a fighter gun's Tick firing one projectile through
// SpawnBullet (shots/s; the projectiles are destroyed, untimed, every 256 shots). BM_ProjectileFlight:
// one frame of 200 flying projectiles among 16 ships, each sweeping its move through the octree
// (time per frame). BM_ShouldReplicateToAvatar: the relevance test of 200 projectiles for 32
// players (items are single tests).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/common/ObjectModelBench.h"
#include "bench/velmora/ships/ShipWorldBench.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/core/Zarnith.h"
#include "engine/physics/Octree.h"
#include "engine/world/Avatar.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/Reflection.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/Projectiles.h"
#include "velmora/weapons/SkirmishGun.h"

namespace
{
// Adds to the plain ship what the gun and relevance runs read: full energy, a damage scale of 1,
// and an avatar of the same faction with an awareness radius of 100. That avatar is linked to the
// ship but not listed in the universe's avatars.
SkirmishShip* GunShip(const ZCVector3& inLocation, int32 inFaction)
{
  SkirmishShip* ship = ZBSpawnShip(inLocation);
  ship->mEnergy = 100.0f;
  ship->mDamageScaler = 1.0f;
  ship->mFaction = inFaction;
  ZBGiveAvatar(ship, inFaction)->mReplicationAwarenessRadius = 100.0f;
  ship->mAirSpeed = 30.0f;
  ship->mBoostAmount = 2.0f;
  return ship;
}

// The huge time to live keeps bullets from expiring during a run, so the amount of work does not
// drift.
SkirmishBullet* BoltTemplate()
{
  return ZBBoltTemplate(10.0f, 1.0e9f);
}

void BM_GunFire(benchmark::State& ioState)
{
  ZBShipWorld();
  SkirmishShip* ship = GunShip(ZCVector3(0.0f, 0.0f, 0.0f), 1);
  SkirmishFighterGun* gun = ZBArmWithFighterGun(ship, BoltTemplate(), 2.0f, 0.1f, 0.0f);
  const float start = gGameTime;
  std::vector<ZEEntity*> bullets;
  int32 shots = 0;
  for (auto _ : ioState)
  {
    // A whole second per tick against 0.1 between shots, so the gun is ready again at each tick.
    gGameTime += 1.0f;
    gun->Tick(ship);
    if (++shots % 256 == 0)
    {
      ioState.PauseTiming();
      // Only gathers here; ZBRetire edits the sector's list afterwards, so the indices stay valid
      // during the walk. ZBRetire also empties the vector for the next batch.
      for (int32 i = gUniverse->mSpawnSector->mEntities.GetLength() - 1; i >= 0; --i)
      {
        ZEEntity* entity = gUniverse->mSpawnSector->mEntities[i];
        if (entity && entity->IsOfClass(SkirmishBullet::sClass) && !entity->IsTemplate())
          bullets.push_back(entity);
      }
      ZBRetire(bullets);
      ship->mEnergy = 100.0f;
      ioState.ResumeTiming();
    }
  }
  // The game clock is shared by the whole program, so the seconds added above are taken back.
  gGameTime = start;
  if (ship->mShotsFired != shots)
    ioState.SkipWithError("a tick did not fire");
  ioState.counters["shots"] = double(ship->mShotsFired);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_GunFire);

// Appends 16 ships to outShips and returns 200 bullets in ten rows of 20. The bullets span x 0 to
// 95 and y 0 to 45, the ships x 0 to 100 and y 0 to 52, so the two overlap.
std::vector<ZEEntity*> Swarm(std::vector<SkirmishShip*>& outShips)
{
  for (int32 i = 0; i < 16; ++i)
    outShips.push_back(GunShip(ZCVector3(float(i * 37 % 101), float(i * 13 % 53), 0.0f), 1 + (i & 1)));
  SkirmishBullet* bolt = BoltTemplate();
  std::vector<ZEEntity*> bullets;
  for (int32 i = 0; i < 200; ++i)
  {
    // The mask wraps the yaw at 65536: bullet 20 gets 65540, which becomes 4, so each column
    // shares nearly one heading.
    ZEEntity* bullet = gUniverse->SpawnEntity(SkirmishBullet::sClass, ZBSwarmPlace(size_t(i)),
                                              ZCEulerRot(0, (i * 3277) & 0xFFFF, 0), nullptr, bolt);
    // Matches the template's speed of 100, along the bullet's own forward axis.
    bullet->mVelocity = ZCMatrix(bullet->mRotation).GetAxis(0) * 100.0f;
    bullets.push_back(bullet);
  }
  return bullets;
}

void BM_ProjectileFlight(benchmark::State& ioState)
{
  ZBShipWorld();
  std::vector<SkirmishShip*> ships;
  std::vector<ZEEntity*> bullets = Swarm(ships);
  // The restart does nothing: a bullet returned to its place keeps its velocity and rotation.
  ZBFlySwarm(ioState, bullets, [](ZEEntity*) {}, "distance_flown/frame");
  ZBRetire(bullets);
}
BENCHMARK(BM_ProjectileFlight)->Unit(benchmark::kMicrosecond);

void BM_ShouldReplicateToAvatar(benchmark::State& ioState)
{
  ZBShipWorld();
  std::vector<SkirmishShip*> ships;
  // Spread over about 1000 by 700 units, so the viewers' distances to the swarm vary widely.
  for (int32 i = 0; i < 32; ++i)
    ships.push_back(GunShip(ZCVector3(float(i * 97 % 1000), float(i * 59 % 700), 0.0f), 1 + (i & 1)));
  std::vector<SkirmishShip*> swarmShips;
  std::vector<ZEEntity*> bullets = Swarm(swarmShips);
  for (ZEEntity* bullet : bullets)
    static_cast<SkirmishBullet*>(bullet)->mOriginalTimeToLive = 2.0f;
  int64_t relevant = 0;
  for (auto _ : ioState)
    for (ZEEntity* bullet : bullets)
      for (SkirmishShip* ship : ships)
        relevant += bullet->ShouldReplicateToAvatar(ship->mAvatar) ? 1 : 0;
  ioState.counters["relevant"] = double(relevant);
  // 200 bullets times 32 ships make 6400 tests per iteration; the swarm's own 16 ships are not
  // asked.
  ioState.SetItemsProcessed(ioState.iterations() * int64_t(bullets.size() * ships.size()));
  ZBRetire(bullets);
}
BENCHMARK(BM_ShouldReplicateToAvatar);
}  // namespace
