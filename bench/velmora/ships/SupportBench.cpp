// The support ship's guns among 200 bodied entities. BM_BeamGunTick: the beam gun's tick with the
// trigger up, which rebuilds its list from the 20 friendly ships damaged within its lock radius
// and trims it to 4 by priority (ticks; counter targets: entries kept per tick).
// BM_ConeGunSearch: the cone gun's search ahead of the ship, lock dropped every time (searches;
// counter locks). BM_AuraGunTick: the aura gun healing and harming what is within 30 (ticks;
// counter healed: health gained). BM_StatusTail: the beam target list of 4 written and read back
// (messages; counter bytes). The frame's debug lines are emptied every iteration, as each frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/velmora/ships/ShipWorldBench.h"
#include "engine/net/PacketStream.h"
#include "engine/render/DebugDraw.h"
#include "velmora/ships/ShipVariants.h"

namespace
{
struct SupportScene
{
  SkirmishSupportShip* mOwner = nullptr;
  std::vector<SkirmishShip*> mFriends;
};

SkirmishShip* BodiedShip(ZOClass* inClass, const ZCVector3& inLocation, int32 inFaction)
{
  SkirmishShip* ship = static_cast<SkirmishShip*>(
      gUniverse->SpawnEntity(inClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
  ship->mMaxHealth = 100.0f;
  ship->mHealth = 100.0f;
  ship->mMaxEnergy = 100.0f;
  ship->mEnergy = 100.0f;
  ship->mDamageScaler = 1.0f;
  ship->mSlowMoPowerUpMultiplier = 1.0f;
  ship->mFaction = inFaction;
  ZBGiveShipHull(ship);
  ship->UpdateTransforms();
  ZBGiveAvatar(ship, inFaction);
  return ship;
}

// The support ship at the origin, 20 damaged friends within 25 of it and 180 ships of both
// factions farther out, all in the octree. Made once.
SupportScene& Scene()
{
  static SupportScene sScene;
  static bool sMade = false;
  if (sMade)
    return sScene;
  sMade = true;
  ZBShipWorld();
  sScene.mOwner = static_cast<SkirmishSupportShip*>(BodiedShip(SkirmishSupportShip::sClass, ZCVector3(0, 0, 0), 1));
  for (int32 i = 0; i < 20; ++i)
  {
    const float angle = 6.2831853f * float(i) / 20.0f;
    SkirmishShip* ship = BodiedShip(SkirmishShip::sClass, ZCVector3(25.0f * std::cos(angle), 25.0f * std::sin(angle), 0), 1);
    ship->mHealth = 10.0f + 4.0f * float(i);
    sScene.mFriends.push_back(ship);
  }
  for (int32 i = 0; i < 180; ++i)
    BodiedShip(SkirmishShip::sClass, ZCVector3(60.0f + float(i * 37 % 300), float(i * 53 % 300) - 150.0f, 0),
               1 + (i & 1));
  return sScene;
}

template <class T>
T* Gun()
{
  return static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
}

void BM_BeamGunTick(benchmark::State& ioState)
{
  SupportScene& scene = Scene();
  SkirmishSupportBeamGun* gun = Gun<SkirmishSupportBeamGun>();
  BeamGunLevel level;
  level.mMaxTargets = 4;
  level.mRadiusOfLock = 30.0f;
  level.mRadiusToLoseLock = 40.0f;
  gun->mBeams.Append(level);
  scene.mOwner->mIsShooting = 0;
  int64_t kept = 0;
  for (auto _ : ioState)
  {
    gun->Tick(scene.mOwner);
    kept += gun->mTargetedEntities.GetLength();
  }
  if (gun->mTargetedEntities.GetLength() != 4)
    ioState.SkipWithError("the list was not trimmed to 4");
  ioState.counters["targets"] = benchmark::Counter(double(kept), benchmark::Counter::kAvgIterations);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_BeamGunTick)->Unit(benchmark::kMicrosecond);

void BM_ConeGunSearch(benchmark::State& ioState)
{
  SupportScene& scene = Scene();
  SkirmishSupportConeGun* gun = Gun<SkirmishSupportConeGun>();
  ConeGunLevel level;
  level.mRadiusOfLock = 30.0f;
  level.mRadiusOfCone = 60.0f;
  level.mHalfAngleOfCone = 30.0f;
  gun->mCones.Append(level);
  scene.mOwner->mIsShooting = 1;
  int64_t locks = 0;
  for (auto _ : ioState)
  {
    gun->Unlock();
    gun->Tick(scene.mOwner);
    locks += gun->mIsLockedOn ? 1 : 0;
    ZRResetDebugDraw();
  }
  scene.mOwner->mIsShooting = 0;
  if (locks == 0)
    ioState.SkipWithError("the cone found nothing");
  ioState.counters["locks"] = benchmark::Counter(double(locks), benchmark::Counter::kAvgIterations);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_ConeGunSearch)->Unit(benchmark::kMicrosecond);

void BM_AuraGunTick(benchmark::State& ioState)
{
  SupportScene& scene = Scene();
  SkirmishSupportGun* gun = Gun<SkirmishSupportGun>();
  SupportLevel level;
  level.mRadius = 30.0f;
  level.mHealHealthFighter = 0.01f;
  gun->mAuras.Append(level);
  scene.mOwner->mIsShooting = 1;
  double healed = 0.0;
  for (auto _ : ioState)
  {
    ioState.PauseTiming();
    double before = 0.0;
    for (SkirmishShip* ship : scene.mFriends)
    {
      ship->mHealth = 50.0f;
      before += ship->mHealth;
    }
    ioState.ResumeTiming();
    gun->Tick(scene.mOwner);
    ioState.PauseTiming();
    for (SkirmishShip* ship : scene.mFriends)
      healed += ship->mHealth;
    healed -= before;
    ioState.ResumeTiming();
  }
  scene.mOwner->mIsShooting = 0;
  if (!(healed > 0.0))
    ioState.SkipWithError("the aura healed nobody");
  ioState.counters["healed"] = benchmark::Counter(healed, benchmark::Counter::kAvgIterations);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_AuraGunTick)->Unit(benchmark::kMicrosecond);

void BM_StatusTail(benchmark::State& ioState)
{
  SupportScene& scene = Scene();
  SkirmishSupportBeamGun* gun = Gun<SkirmishSupportBeamGun>();
  gun->mBeams.Append(BeamGunLevel());
  SkirmishSupportShip* reader =
      static_cast<SkirmishSupportShip*>(BodiedShip(SkirmishSupportShip::sClass, ZCVector3(0, 900, 0), 1));
  reader->mBeamGun = Gun<SkirmishSupportBeamGun>();
  SkirmishSupportBeamGun* writerGun = gun;
  ZOObject* savedGun = scene.mOwner->mBeamGun;
  scene.mOwner->mBeamGun = writerGun;
  for (int32 i = 0; i < 4; ++i)
  {
    scene.mFriends[size_t(i)]->mNetChannelIndex = 100 + i;
    writerGun->mTargetedEntities.Append(scene.mFriends[size_t(i)]);
  }
  int64_t bytes = 0;
  for (auto _ : ioState)
  {
    ZUPacketOutputStream packet(kStatusPacketCapacity);
    scene.mOwner->WriteStatusExtra(packet);
    ZUBasePacketInputStream stream(packet.GetData(), packet.GetSize(), nullptr, 1);
    reader->ReadStatusExtra(stream);
    bytes += packet.GetSize();
  }
  scene.mOwner->mBeamGun = savedGun;
  if (bytes != ioState.iterations() * 10)
    ioState.SkipWithError("the list did not hold 4 targets");
  ioState.counters["bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kIsRate);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_StatusTail);
}  // namespace
