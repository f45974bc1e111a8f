// Ships. BM_SkirmishEntityTick: one frame of an entity without avatar that searches for its
// homing target every tick among 16 or 64 piloted ships (ns per entity). BM_FindNearestShips:
// the search over 8, 32 or 64 piloted ships of both factions, for the nearest 1 or 8 of any
// faction. BM_StatusPacket: a ship's status message written and read back (messages/s).
// BM_ShipTick: one frame of one flying, turning ship, bare (0) or with its trails, shield,
// healing glow and a burning damaged effect (1) (ns). BM_SixteenShipsFlyOneFrame: 16 ships
// turning and flying through the octree for one frame (time per frame).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/common/ObjectModelBench.h"
#include "bench/velmora/ships/ShipWorldBench.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/core/Zarnith.h"
#include "engine/mesh/Donks.h"
#include "engine/net/PacketStream.h"
#include "engine/particles/Particles.h"
#include "engine/physics/Octree.h"
#include "engine/render/Materials.h"
#include "engine/world/Avatar.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/Reflection.h"
#include "tests/engine/mesh/RigidMeshTestSupport.h"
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
    SkirmishShip* ship = ZBSpawnShip(ZCVector3(float(i * 37 % 101), float(i * 13 % 53), 0.0f));
    ZOAvatar* avatar =
        static_cast<ZOAvatar*>(ZFCreateObject(ZOAvatar::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    avatar->mFaction = 1 + (i & 1);
    avatar->mIsHumanControlled = 0;
    avatar->mMainEntity = ship;
    ship->mAvatar = avatar;
    gUniverse->mAvatars.Append(avatar);
    ships.push_back(ship);
  }
  return ships;
}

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
  hunter->mFaction = 1;
  hunter->mNeedsHomingTargetUpdate = 1;
  hunter->mTimeBetweenHomingTargetUpdates = 0.0f;
  hunter->mHealthRegen = 1.0f;
  hunter->mEnergyRegeneration = 1.0f;
  int64_t targeted = 0;
  for (auto _ : ioState)
  {
    hunter->mNextHomingTargetUpdate = 0.0f;
    hunter->mCurrentHomingTarget = nullptr;
    hunter->SkirmishEntity::Tick();
    benchmark::DoNotOptimize(hunter->mCurrentHomingTarget);
    targeted += hunter->mCurrentHomingTarget ? 1 : 0;
  }
  ioState.counters["targets_found"] = double(targeted);
  if (!hunter->mCurrentHomingTarget)
    ioState.SkipWithError("no homing target found");
  ioState.SetItemsProcessed(ioState.iterations());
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
  int64_t listed = 0;
  for (auto _ : ioState)
  {
    SkirmishGameLogic::FindNearestShips(true, ZCVector3(50.0f, 25.0f, 0.0f), 3.4028235e38f, -1, count, found);
    benchmark::DoNotOptimize(found.GetLength());
    listed += found.GetLength();
  }
  ioState.counters["ships_found"] = double(listed);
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
  int64_t bytes = 0;
  int64_t readBack = 0;
  for (auto _ : ioState)
  {
    ZUPacketOutputStream packet(kStatusPacketCapacity);
    ship->WriteStatusPacket(packet);
    ZUBasePacketInputStream stream(packet.GetData(), uint32(packet.GetSize()), nullptr);
    const bool read = ship->ReadStatusPacket(stream);
    // Through its address: DoNotOptimize on a float member can lose its value in GCC's
    // optimised code.
    benchmark::DoNotOptimize(&ship->mHealth);
    bytes += int64_t(packet.GetSize());
    readBack += read ? 1 : 0;
  }
  ioState.counters["packet_bytes"] = double(bytes);
  ioState.counters["packets_read_back"] = double(readBack);
  ioState.SetItemsProcessed(ioState.iterations());
  Discard({ship});
}
BENCHMARK(BM_StatusPacket);

// A ship flying and turning: a main donk in the octree, an acceleration that keeps a step of
// speed every frame, a yaw wish that keeps it turning; with inEffects its trails, shield,
// healing glow and a damaged effect that burns.
SkirmishShip* SpawnFlyingShip(const ZCVector3& inLocation, bool inEffects)
{
  SkirmishShip* ship = ZBSpawnShip(inLocation);
  ZOVisibleDonk* hull =
      static_cast<ZOVisibleDonk*>(ZFCreateObject(ZOVisibleDonk::sClass, ZUID(), ship, nullptr, nullptr, 0));
  hull->mLocalBoundingBox = ZCBox3(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);
  ship->AddVisibleDonk(hull);
  ship->mMainDonk = hull;
  ship->mEverMoves = 1;
  ship->mEnergy = 100.0f;
  ship->mCachedAcceleration = 1.0f;
  ship->mAirAccel = 10.0f;
  ship->mAirDecel = 10.0f;
  ship->mAirSpeed = 40.0f;
  ship->mCachedYawSpeed = 1.0f;
  ship->mMaxYawSpeed = 8192;
  ship->mMaxRoll = 4000;
  ship->mMaxRollSpeed = 8000;
  ship->mShouldRollWhenTurning = 1;
  ship->mLocationInWing = -1;
  ship->mEngineSoundSwitchPeriod = 0.5f;
  ship->mHealingReceivedEffectFadeTime = 0.5f;
  ship->mEffectsThrustAcceleration = 2.0f;
  ship->mDesiredVelocity = ZCVector3(40.0f, 0.0f, 0.0f);
  if (!inEffects)
    return ship;

  auto particles = [ship]()
  {
    ZOParticleSystemDonk* donk = static_cast<ZOParticleSystemDonk*>(
        ZFCreateObject(ZOParticleSystemDonk::sClass, ZUID(), ship, nullptr, nullptr, 0));
    ship->AddVisibleDonk(donk);
    return donk;
  };
  ship->mTrail = particles();
  ship->mBoostTrail = particles();
  ZOMaterial* material =
      static_cast<ZOMaterial*>(ZFCreateObject(ZOMaterial::sClass, ZUID(), ship, nullptr, nullptr, 0));
  for (const ZChar* name : {u"ShipHealth", u"HealingEffect"})
  {
    ZCMaterialParam param;
    param.mID = ZUID(name, 1);
    material->mMaterialParams.Append(param);
  }
  ZORigidMeshDonk* shield = static_cast<ZORigidMeshDonk*>(
      ZFCreateObject(ZORigidMeshDonk::sClass, ZUID(), ship, nullptr, nullptr, 0));
  shield->SetRigidMesh(ZTMakeRigidMesh(ship, {material}));
  ship->AddVisibleDonk(shield);
  ship->mShieldDonk = shield;
  ship->mShieldDerivedMaterial = ZODerivedMaterial::Create(material, nullptr);
  ship->mShieldFlashDuration = 1.0e30f;
  ship->mShieldFlashStartTime = gGameTime;
  ship->mHealingReceivedEffectDonk = shield;
  ship->mSupportShipHealingUs = ship;
  SkirmishShipDamagedEffect effect;
  effect.mEffectParticleSystem = static_cast<ZOParticleSystem*>(
      ZFCreateObject(ZOParticleSystem::sClass, ZUID(), ship, nullptr, nullptr, 0));
  effect.mHealthThreshold = 100.0f;
  ship->mDamagedEffects.mDamagedEffects.Append(effect);
  return ship;
}

// Keeps a benchmark's ships turning and in a small box, so every frame does the same work.
void KeepFlying(SkirmishShip* ioShip, int32 inFrame)
{
  ioShip->mDesiredRotation.mYaw = ioShip->mRotation.mYaw + ((inFrame & 1) ? 3000 : -3000);
  if (ioShip->mLocation.GetLengthSquared() > 1.0e6f)
    ioShip->SetLocationAndRotation(ZCVector3(0.0f, 0.0f, 0.0f), ioShip->mRotation, 0);
}

void BM_ShipTick(benchmark::State& ioState)
{
  ZBShipWorld();
  SkirmishShip* ship = SpawnFlyingShip(ZCVector3(0.0f, 0.0f, 0.0f), ioState.range(0) != 0);
  int32 frame = 0;
  int64_t moved = 0;
  for (auto _ : ioState)
  {
    KeepFlying(ship, frame++);
    const ZCVector3 before = ship->mLocation;
    ship->Tick();
    benchmark::DoNotOptimize(&ship->mKMTravelled);
    moved += ship->mLocation.mX != before.mX || ship->mLocation.mY != before.mY || ship->mLocation.mZ != before.mZ;
  }
  ioState.counters["ship_moves"] = double(moved);
  ioState.SetItemsProcessed(ioState.iterations());
  Discard({ship});
}
BENCHMARK(BM_ShipTick)->Arg(0)->Arg(1);

void BM_SixteenShipsFlyOneFrame(benchmark::State& ioState)
{
  ZBShipWorld();
  std::vector<SkirmishShip*> ships;
  for (int32 i = 0; i < 16; ++i)
    ships.push_back(SpawnFlyingShip(ZCVector3(float(i * 20), float(i % 4) * 20.0f, 0.0f), true));
  int32 frame = 0;
  int64_t moved = 0;
  for (auto _ : ioState)
  {
    ++frame;
    for (SkirmishShip* ship : ships)
    {
      KeepFlying(ship, frame);
      const ZCVector3 before = ship->mLocation;
      ship->Tick();
      moved += ship->mLocation.mX != before.mX || ship->mLocation.mY != before.mY || ship->mLocation.mZ != before.mZ;
    }
    benchmark::DoNotOptimize(&ships[0]->mKMTravelled);
  }
  ioState.counters["ship_moves"] = double(moved);
  ioState.SetItemsProcessed(ioState.iterations());
  Discard(ships);
}
BENCHMARK(BM_SixteenShipsFlyOneFrame)->Unit(benchmark::kMicrosecond);
}  // namespace
