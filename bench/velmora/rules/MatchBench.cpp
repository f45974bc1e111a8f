// A match's costs. BM_ShipPacketEncode and BM_ShipPacketDecode: a ship's movement message body
// written and read (messages/s; the read on a client, from a host). BM_HeadlessMatchFrame: 16
// ships of the duel arena's kind (8 per faction, facing each other 40 units apart) flying and
// firing at each other in single player, stepped at 1/60 s for 10 s of game time per iteration;
// counters: mean and p99 milliseconds per frame, and the share of the frame spent moving the
// projectiles, whose swept moves are the frame's collision queries through the octree.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/common/BenchSmoke.h"
#include "bench/velmora/ships/ShipWorldBench.h"
#include "engine/net/NetRole.h"
#include "engine/net/PacketStream.h"
#include "engine/world/Avatar.h"
#include "velmora/weapons/Projectiles.h"
#include "velmora/weapons/SkirmishGun.h"

namespace
{
SkirmishShip* PacketShip()
{
  SkirmishShip* ship = ZBSpawnShip(ZCVector3(120.0f, -75.5f, 0.0f));
  ship->mVelocity = ZCVector3(20.0f, 5.0f, 0.0f);
  ship->mRotation.mYaw = 12000;
  ship->mDesiredRotation.mYaw = 14000;
  ship->mDesiredAimRotation.mYaw = -3000;
  ship->mIsShooting = 1;
  ship->mCachedTopSpeed = 1.0f;
  ship->mAirSpeed = 1000.0f;
  ship->mMaxInterpolationVelocityScaler = 1.0f;
  return ship;
}

void BM_ShipPacketEncode(benchmark::State& ioState)
{
  ZBShipWorld();
  SkirmishShip* ship = PacketShip();
  int64_t bytes = 0;
  for (auto _ : ioState)
  {
    ZUPacketOutputStream packet(1024);
    ship->WriteMovementBody(packet, 0x01);
    benchmark::DoNotOptimize(packet.GetData()[3]);
    bytes += int64_t(packet.GetSize());
  }
  ioState.counters["packet_bytes"] = double(bytes);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_ShipPacketEncode);

void BM_ShipPacketDecode(benchmark::State& ioState)
{
  ZBShipWorld();
  SkirmishShip* ship = PacketShip();
  ZUPacketOutputStream packet(1024);
  ship->WriteMovementBody(packet, 0x01);
  const int32 savedRole = ZFGetNetPlayType();
  gZarnith->SetNetPlayType(ENPT_Client);
  int64_t bytes = 0;
  for (auto _ : ioState)
  {
    ZUBasePacketInputStream stream(packet.GetData(), packet.GetSize(), nullptr, 1);
    ship->ReadPeriodicReplicationData(stream);
    benchmark::DoNotOptimize(&ship->mInterpolationState.mInterpolationEnd.mX);
    bytes += int64_t(packet.GetSize()) - int64_t(stream.GetBytesLeft());
  }
  ioState.counters["bytes_read"] = double(bytes);
  gZarnith->SetNetPlayType(savedRole);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_ShipPacketDecode);

// A fighter of inFaction with the duel arena's gun: one bolt a shot along its aim every 0.3 s.
SkirmishShip* DuelShip(const ZCVector3& inLocation, int32 inFaction, SkirmishBullet* inBolt)
{
  SkirmishShip* ship = ZBSpawnShip(inLocation);
  ZBGiveShipHull(ship);
  ship->mCanBlock = 1;
  ship->mIsDamageable = 1;
  // Nobody dies: every frame does the same work.
  ship->mMaxHealth = 1.0e9f;
  ship->mHealth = 1.0e9f;
  ship->mEnergy = 100.0f;
  ship->mEnergyRegeneration = 1000.0f;
  ship->mDamageScaler = 1.0f;
  ship->mCachedAcceleration = 1.0f;
  ship->mCachedTopSpeed = 1.0f;
  ship->mAirAccel = 100.0f;
  ship->mAirDecel = 100.0f;
  ship->mAirSpeed = 40.0f;
  ship->mCachedYawSpeed = 1.0f;
  ship->mMaxYawSpeed = 16384;
  ship->mLocationInWing = -1;
  ship->mFaction = inFaction;
  ship->mRotation.mYaw = inFaction == 1 ? 0 : 32768;
  ship->mDesiredRotation = ship->mRotation;
  ship->mDesiredAimRotation = ship->mRotation;
  ZBGiveAvatar(ship, inFaction);
  ZBArmWithFighterGun(ship, inBolt, 2.5f, 0.3f, 5.0f);
  return ship;
}

void BM_HeadlessMatchFrame(benchmark::State& ioState)
{
  ZBShipWorld();
  const int32 savedRole = ZFGetNetPlayType();
  gZarnith->SetNetPlayType(ENPT_SinglePlayer);
  SkirmishBullet* bolt = ZBBoltTemplate(25.0f, 2.0f);
  bolt->mDamageToFighterScaler = 1.0f;
  std::vector<SkirmishShip*> ships;
  for (int32 i = 0; i < 8; ++i)
  {
    ships.push_back(DuelShip(ZCVector3(-20.0f, float(i) * 6.0f - 21.0f, 0.0f), 1, bolt));
    ships.push_back(DuelShip(ZCVector3(20.0f, float(i) * 6.0f - 21.0f, 0.0f), 2, bolt));
  }
  const float dt = 1.0f / 60.0f;
  gFrameDeltaTime = dt;
  std::vector<double> frameMs;
  double projectileSeconds = 0.0;
  double totalSeconds = 0.0;
  std::vector<ZEEntity*> projectiles;
  int32 frame = 0;
  for (auto _ : ioState)
  {
    for (int32 step = 0; step < 600; ++step, ++frame)
    {
      gGameTime += dt;
      gTotalTime += dt;
      const auto start = std::chrono::steady_clock::now();
      for (SkirmishShip* ship : ships)
      {
        // Sliding up and down the line, always facing the other side.
        ship->mDesiredVelocity = ZCVector3(0.0f, (frame / 120) % 2 ? 10.0f : -10.0f, 0.0f);
        ship->mDesiredRotation.mYaw = ship->mFaction == 1 ? 0 : 32768;
        ship->Tick();
      }
      const auto shipsDone = std::chrono::steady_clock::now();
      projectiles.clear();
      for (ZEEntity* entity : gUniverse->mSpawnSector->mEntities)
        if (entity && entity->IsOfClass(SkirmishBullet::sClass) && !entity->IsTemplate() &&
            !entity->IsAnyFlags(EOF_IsDestroyed))
          projectiles.push_back(entity);
      for (ZEEntity* projectile : projectiles)
        if (!projectile->IsAnyFlags(EOF_IsDestroyed))
          projectile->Tick();
      const auto end = std::chrono::steady_clock::now();
      const double seconds = std::chrono::duration<double>(end - start).count();
      frameMs.push_back(seconds * 1000.0);
      totalSeconds += seconds;
      projectileSeconds += std::chrono::duration<double>(end - shipsDone).count();
      // Spent projectiles leave the sector, untimed.
      ZUArray<ZEEntity*>& entities = gUniverse->mSpawnSector->mEntities;
      for (int32 i = entities.GetLength() - 1; i >= 0; --i)
        if (entities[i] && entities[i]->IsAnyFlags(EOF_IsDestroyed) && entities[i]->IsOfClass(SkirmishBullet::sClass))
        {
          entities[i]->SetFlags(EOF_IsGarbage);
          entities.RemoveAt(i);
        }
    }
  }
  std::sort(frameMs.begin(), frameMs.end());
  const double mean = totalSeconds * 1000.0 / double(frameMs.size());
  const double p99 = frameMs.empty() ? 0.0 : frameMs[std::min(frameMs.size() - 1, frameMs.size() * 99 / 100)];
  ioState.counters["mean_ms"] = mean;
  ioState.counters["p99_ms"] = p99;
  ioState.counters["projectile_share"] = totalSeconds > 0.0 ? projectileSeconds / totalSeconds : 0.0;
  int64_t shots = 0;
  for (SkirmishShip* ship : ships)
    shots += ship->mShotsFired;
  ioState.counters["shots"] = double(shots);
  ioState.SetItemsProcessed(int64_t(frameMs.size()));
  gZarnith->SetNetPlayType(savedRole);
}
BENCHMARK(BM_HeadlessMatchFrame)->Unit(benchmark::kMillisecond)
    ->Iterations(ZBIsSmokeRun() ? 1 : 3);
}  // namespace
