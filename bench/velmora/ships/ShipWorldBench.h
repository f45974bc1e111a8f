// The world the game's benchmarks run in: the object model with the engine's and the game's
// types, a universe, an engine object and a skirmish game logic, made once for the program; and
// ships spawned into it, and swarms of projectiles flown a frame at a time.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/common/ObjectModelBench.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/core/Zarnith.h"
#include "engine/physics/Octree.h"
#include "engine/world/Avatar.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/Reflection.h"
#include "velmora/bindings/VelmoraDataTypeLoader.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/Projectiles.h"
#include "velmora/weapons/SkirmishGun.h"

// The object model with the engine's and the game's types, a universe, an engine object and a
// skirmish game logic; made once for the program.
inline void ZBShipWorld()
{
  // The model the world was made in; a stopped model took its types and world with it.
  static int32 sWorldFor = -1;
  const int32 generation = ZBObjectModelGeneration();
  const bool stopped = generation > 0 && !(generation & 1);
  if (SkirmishShip::sClass && gUniverse && gZarnith && !stopped && (sWorldFor == -1 || sWorldFor == generation))
    return;
  const bool fresh = stopped || !ZOObject::sClass;
  if (fresh)
  {
    gUniverse = nullptr;
    gZarnith = nullptr;
    ZBStartObjectModel();
  }
  sWorldFor = ZBObjectModelGeneration();
  ZBUseCompiledScripts({"Engine", "Editor", "Velmora"});
  if (fresh || !ZEEntity::sClass)
    ZFLoadEngineDataTypes();
  ZFLoadGameScriptClasses();
  if (!gCosTable)
    ZFInitTrigTables();
  ZFInitOctree();
  if (!gUniverse)
    ZFCreateUniverse();
  gZarnith = static_cast<ZOZarnith*>(ZFCreateObject(ZOZarnith::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  gZarnith->mGameLogic = ZFCreateObject(SkirmishGameLogic::sClass, ZUID(), nullptr, nullptr, nullptr, 0);
  gIsEditor = 0;
  gFrameDeltaTime = 1.0f / 60.0f;
}

inline SkirmishShip* ZBSpawnShip(const ZCVector3& inLocation)
{
  SkirmishShip* ship = static_cast<SkirmishShip*>(
      gUniverse->SpawnEntity(SkirmishShip::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
  ship->mMaxHealth = 100.0f;
  ship->mHealth = 100.0f;
  ship->mMaxEnergy = 100.0f;
  ship->mCachedShieldRegenMod = 1.0f;
  ship->mCachedEnergyRegenMod = 1.0f;
  ship->mSlowMoPowerUpMultiplier = 1.0f;
  return ship;
}

// A blocking 4-unit box hull as the ship's main donk, in the octree: a flying ship's tick needs
// its main donk placed.
inline void ZBGiveShipHull(SkirmishShip* ioShip)
{
  ZOVisibleDonk* hull =
      static_cast<ZOVisibleDonk*>(ZFCreateObject(ZOVisibleDonk::sClass, ZUID(), ioShip, nullptr, nullptr, 0));
  hull->mLocalBoundingBox = ZCBox3(-2.0f, -2.0f, -2.0f, 2.0f, 2.0f, 2.0f);
  hull->mIsMovementBlocking = 1;
  hull->mIsMovementColliding = 1;
  ioShip->AddVisibleDonk(hull);
  ioShip->mMainDonk = hull;
  ioShip->mEverMoves = 1;
}

// A colliding (not blocking) box of half size inHalf as inEntity's main donk, in the octree.
inline ZOVisibleDonk* ZBGiveBody(ZEEntity* ioEntity, float inHalf)
{
  ZOVisibleDonk* body =
      static_cast<ZOVisibleDonk*>(ZFCreateObject(ZOVisibleDonk::sClass, ZUID(), ioEntity, nullptr, nullptr, 0));
  body->mLocalBoundingBox = ZCBox3(-inHalf, -inHalf, -inHalf, inHalf, inHalf, inHalf);
  body->mIsMovementColliding = 1;
  ioEntity->AddVisibleDonk(body);
  ioEntity->mMainDonk = body;
  ioEntity->UpdateTransforms();
  return body;
}

// An avatar of inFaction whose main entity is inShip, as a pilot's.
inline ZOAvatar* ZBGiveAvatar(SkirmishShip* inShip, int32 inFaction)
{
  ZOAvatar* avatar = static_cast<ZOAvatar*>(ZFCreateObject(ZOAvatar::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  avatar->mFaction = inFaction;
  avatar->mMainEntity = inShip;
  inShip->mAvatar = avatar;
  return avatar;
}

// A flying ship with a hull at inLocation, flown by a skirmish avatar of inFaction (no brain).
inline SkirmishShip* ZBSpawnPilotedShip(int32 inFaction, const ZCVector3& inLocation)
{
  SkirmishShip* ship = ZBSpawnShip(inLocation);
  ZBGiveShipHull(ship);
  ship->mCachedTopSpeed = 1.0f;
  ship->mAirSpeed = 40.0f;
  ship->mLocationInWing = -1;
  SkirmishAvatar* avatar =
      static_cast<SkirmishAvatar*>(ZFCreateObject(SkirmishAvatar::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  avatar->mFaction = inFaction;
  avatar->mMainEntity = ship;
  ship->mAvatar = avatar;
  ship->mFaction = inFaction;
  return ship;
}

// A projectile template (of T, a projectile class) that sweeps a sphere of radius 0.5 at 100
// units a second.
template <class T = SkirmishBullet>
T* ZBBoltTemplate(float inDamage, float inTimeToLive)
{
  T* bolt = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  bolt->SetFlags(EOF_IsTemplate);
  bolt->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  bolt->mEverMoves = 1;
  bolt->mCanBlock = 1;
  bolt->mAmbulationType = 1;
  bolt->mMovementHalfCollisionBoxSize = ZCVector3(0.5f, 0.5f, 0.5f);
  bolt->mShouldCheckForMovementCollisions = 1;
  bolt->mSpeed = 100.0f;
  bolt->mDamage = inDamage;
  bolt->mTimeToLive = inTimeToLive;
  return bolt;
}

// Arms inShip with a fighter gun firing inBolt from one muzzle inMuzzleX ahead, and sets it
// shooting. A volley sound keeps the per-bullet log line out of the measurement.
inline SkirmishFighterGun* ZBArmWithFighterGun(SkirmishShip* inShip, SkirmishBullet* inBolt, float inMuzzleX,
                                               float inTimeBetweenShots, float inEnergyPerShot)
{
  SkirmishMuzzle muzzle;
  muzzle.mLocation = ZCVector3(inMuzzleX, 0.0f, 0.0f);
  inShip->mMuzzles.Append(muzzle);
  SkirmishFighterGun* gun = static_cast<SkirmishFighterGun*>(
      ZFCreateObject(SkirmishFighterGun::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  FighterGunStyle style;
  style.mNumberOfGunsToFire = 1;
  style.mEnergyPerShot = inEnergyPerShot;
  style.mBulletsToUse.Append(inBolt);
  style.mMuzzlesToUse.Append(0);
  style.mShootSound = ZFCreateObject(ZOObject::sClass, ZUID(), nullptr, nullptr, nullptr, 0);
  gun->mStyleLevels.Append(style);
  gun->mTimeBetweenShots = inTimeBetweenShots;
  inShip->mInventory.SetOwner(inShip);
  inShip->mInventory.AddItem(gun, 1);
  inShip->mInventory.SetActiveItemIndex(0, 0);
  inShip->mIsShooting = 1;
  return gun;
}

// Fills the list with plain entities below the arena, one unit apart, up to inCount.
inline void ZBFillWithPlainEntities(std::vector<ZEEntity*>& ioEntities, size_t inCount)
{
  while (ioEntities.size() < inCount)
    ioEntities.push_back(gUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(float(ioEntities.size()), 0.0f, -50.0f),
                                                ZCEulerRot(0, 0, 0), nullptr, nullptr));
}

// Destroys the entities, takes them out of the spawn sector and leaves them to the collector.
inline void ZBRetire(std::vector<ZEEntity*>& ioEntities)
{
  for (ZEEntity* entity : ioEntities)
  {
    entity->Destroy();
    gUniverse->mSpawnSector->mEntities.Remove(entity);
    entity->SetFlags(EOF_IsGarbage);
  }
  ioEntities.clear();
}

// Takes a benchmark's entities out of the shared universe when it ends, with their avatars (and
// the local player's slot when it held one of them), so the families after it tick and draw only
// their own: a ship left there without its hull in the octree stops the next universe tick.
inline void ZBTakeOut(std::vector<ZEEntity*>& ioEntities)
{
  for (ZEEntity* entity : ioEntities)
  {
    ZOAvatar* avatar = entity->mAvatar;
    if (!avatar)
      continue;
    gUniverse->mAvatars.Remove(avatar);
    for (int32 i = 0; i < gUniverse->mLocalPlayerAvatars.GetLength(); ++i)
      if (gUniverse->mLocalPlayerAvatars[i] == avatar)
        gUniverse->mLocalPlayerAvatars[i] = nullptr;
  }
  ZBRetire(ioEntities);
}

// The place of a swarm's member inIndex: rows of 20, 5 units apart.
inline ZCVector3 ZBSwarmPlace(size_t inIndex)
{
  return ZCVector3(float(inIndex % 20) * 5.0f, float(inIndex / 20) * 5.0f, 0.0f);
}

// One frame of the swarm per iteration; every 120 frames, untimed, each goes back to its place
// (and inRestart gives it its start again), so that the swarm stays among the ships. With
// inFlownCounter, that counter is the distance the swarm's members moved from their places, a
// frame, read before each return and at the end.
template <class Restart>
void ZBFlySwarm(benchmark::State& ioState, std::vector<ZEEntity*>& ioSwarm, Restart inRestart,
                const char* inFlownCounter = nullptr)
{
  int32 frames = 0;
  double flown = 0.0;
  auto measure = [&] {
    for (size_t i = 0; inFlownCounter && i < ioSwarm.size(); ++i)
      flown += (ioSwarm[i]->mLocation - ZBSwarmPlace(i)).GetLength();
  };
  for (auto _ : ioState)
  {
    for (ZEEntity* entity : ioSwarm)
      entity->Tick();
    if (++frames % 120 == 0)
    {
      ioState.PauseTiming();
      measure();
      for (size_t i = 0; i < ioSwarm.size(); ++i)
      {
        ioSwarm[i]->SetLocationAndRotation(ZBSwarmPlace(i), ioSwarm[i]->mRotation, 0);
        inRestart(ioSwarm[i]);
      }
      ioState.ResumeTiming();
    }
  }
  if (inFlownCounter)
  {
    measure();
    ioState.counters[inFlownCounter] = flown / double(ioState.iterations());
  }
  ioState.SetItemsProcessed(ioState.iterations());
}
