// The Umbrite shot, the Flarion torpedo salvo and the decoy: what each does when used, and the
// Umbrite pickup's aim at a depot while its pilot flies a wormhole.
#include "velmora/rules/UmbriteTorpedoDecoy.h"

#include "engine/net/NetRole.h"
#include "engine/physics/Broadphase.h"
#include "engine/physics/Octree.h"
#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/objects/GameObjects.h"
#include "velmora/objects/ObjectsUsedForShips.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/Projectiles.h"

ZREFL_DEFINE_CLASS(UmbriteSpecialPickup, UMBRITESPECIALPICKUP_MEMBERS)
ZREFL_DEFINE_CLASS(FlarionTorpedoPowerup, FLARIONTORPEDOPOWERUP_MEMBERS)
ZREFL_DEFINE_CLASS(DecoyPowerup, DECOYPOWERUP_MEMBERS)

namespace
{
// Query flags of the Umbrite aim: movement-colliding donks only.
constexpr uint32 kUmbriteAimQueryFlags = 32;
// What an Umbrite shot carries inside a wormhole: its life there.
constexpr float kUmbriteWormholeTimeToLive = 30.0f;

// inSpawned as a T, or null.
template <class T>
T* As(ZEEntity* inSpawned)
{
  // T::sClass is tested first so that IsOfClass is not asked about a null class. A mismatch gives
  // null, so callers can use this as a checked cast.
  return inSpawned && T::sClass && inSpawned->IsOfClass(T::sClass) ? static_cast<T*>(inSpawned) : nullptr;
}

// A new entity of inTemplate's class from inTemplate, at inLocation turned as inShip and owned by
// its pilot; null without a template or universe.
template <class T>
T* SpawnFrom(T* inTemplate, const ZCVector3& inLocation, SkirmishShip* inShip)
{
  // The template is used twice: its mClass picks the class to spawn, and it is handed on as the
  // source of the new entity's values. inShip is read without a test, so it must not be null. The
  // result can be null even with a template, when the spawn yields nothing of class T.
  if (!inTemplate || !gUniverse)
    return nullptr;
  return As<T>(gUniverse->SpawnEntity(inTemplate->mClass, inLocation, inShip->mRotation, inShip->mAvatar, inTemplate));
}

void ShowDepotMarker(SkirmishUmbriteDepot* inDepot, bool inShown)
{
  // Null is accepted so that Tick can pass mTargetedDepot even when nothing was marked before.
  if (inDepot)
    ZFShowShipDonk(inDepot->mTargetedSprite, inShown);
}
}  // namespace

// ---- Umbrite ----

ZCVector3 UmbriteSpecialPickup::GetMuzzleWorldLocation(SkirmishShip* inShip, int32 inIndex)
{
  // A ship without that muzzle fires from its own origin.
  const ZCVector3 offset =
      inShip->mMuzzles.IsValidIndex(inIndex) ? inShip->mMuzzles[inIndex].mLocation : ZCVector3(0.0f, 0.0f, 0.0f);
  // Muzzle locations are in the ship's own space, so the point turns and moves with the ship.
  return inShip->mObjectToWorld.TransformPoint(offset);
}

void UmbriteSpecialPickup::Tick(ZEEntity* inOwner)
{
  SkirmishShip* ship = ZFPowerupShip(inOwner);
  if (ship && ship->mSkirmhole && ship->mAvatar && ship->mAvatar->HasLocalBrain())
  {
    const ZCVector3 start = GetMuzzleWorldLocation(ship, 0);
    const ZCVector3 end = start + ship->GetForwardDirection() * kUmbriteAimLength;
    // Without a root octree this list stays empty, which counts as aiming at nothing and clears
    // the mark below.
    ZUArray<ZCHitRecord> hits;
    if (ZUDynOctreeNode::sRootOctree)
      ZUDynOctreeNode::sRootOctree->LineCheckAll(ship->mMainDonk, start, end, kUmbriteAimQueryFlags, hits);

    SkirmishUmbriteDepot* hitDepot = nullptr;
    // Points into hits, so that array must not change until the marker has been placed.
    const ZCHitRecord* depotHit = nullptr;
    // Takes the first Umbrite depot in the order the line check returned its hits and passes over
    // everything else. With a rock, depot A and depot B in the list, A is marked; the rock does
    // not block the aim.
    for (const ZCHitRecord& hit : hits)
    {
      ZEEntity* entity = hit.mHitDonk ? hit.mHitDonk->mOwner : nullptr;
      if (SkirmishUmbriteDepot* depot = As<SkirmishUmbriteDepot>(entity))
      {
        hitDepot = depot;
        depotHit = &hit;
        break;
      }
    }
    if (hitDepot)
    {
      if (hitDepot != mTargetedDepot)
      {
        // The marker of a depot no longer aimed at goes, or it would stay up for good.
        ShowDepotMarker(mTargetedDepot, false);
        mTargetedDepot = hitDepot;
        ShowDepotMarker(hitDepot, true);
      }
      // Done on each tick with a hit, not just when the depot changes, so the marker follows the
      // aim point across the depot. The sprite's location is relative to the depot, hence the
      // change from world to object space.
      if (hitDepot->mTargetedSprite)
        hitDepot->mTargetedSprite->SetLocation(hitDepot->mWorldToObject.TransformPoint(depotHit->mLocation));
    }
    else if (mTargetedDepot)
    {
      ShowDepotMarker(mTargetedDepot, false);
      mTargetedDepot = nullptr;
    }
  }
  // The base's tick runs whatever happened above, also without a ship.
  SkirmishGambitPowerup::Tick(inOwner);
}

void UmbriteSpecialPickup::Use(ZEEntity* inUser)
{
  // This comes before the authority test so that a client, where the marker may be showing, clears
  // it too.
  if (mTargetedDepot)
  {
    ShowDepotMarker(mTargetedDepot, false);
    mTargetedDepot = nullptr;
  }
  // A client leaves before the shot and before Discard, so the bullet is spawned and the copy
  // spent on the authority alone.
  if (!ZFIsAuthority())
  {
    SkirmishGambitPowerup::Use(inUser);
    return;
  }
  if (SkirmishShip* ship = ZFPowerupShip(inUser))
  {
    const ZCVector3 start = GetMuzzleWorldLocation(ship, 0);
    ship->FireMuzzleFlash(0, nullptr);
    if (UmbriteBullet* bullet = SpawnFrom(mBulletTemplate, start, ship))
    {
      bullet->mSpawnLocation = start;
      const ZCVector3 forward = ship->GetForwardDirection();
      if (ship->mSkirmhole)
      {
        bullet->mIsSkirmholeMode = 1;
        // In the tube the ship's pace is mWormholeSpeed. With a mSpeed of 3000 and a
        // mWormholeSpeed of 2000 the shot flies at 5000 along the nose, so it still leaves the
        // ship behind at its own 3000.
        bullet->mVelocity = forward * (bullet->mSpeed + ship->mWormholeSpeed);
        bullet->mTimeToLive = kUmbriteWormholeTimeToLive;
      }
      else
      {
        // In open space the ship's whole velocity is added, so a shot from a ship drifting
        // sideways drifts with it.
        bullet->mVelocity = ship->GetVelocity() + forward * bullet->mSpeed;
      }
    }
  }
  // Both calls stand outside the ship test: on the authority a use costs a copy even when no
  // bullet was spawned.
  SkirmishGambitPowerup::Use(inUser);
  Discard(inUser);
}

// ---- Flarion torpedoes ----

void FlarionTorpedoPowerup::Use(ZEEntity* inUser)
{
  SkirmishShip* ship = ZFPowerupShip(inUser);
  if (!ship)
  {
    ZFAssertFailed("ship", __FILE__, __LINE__);
    return;
  }
  // Besides reporting a ship set up without muzzles, this keeps the modulo below from dividing by
  // zero. Like the ship test, it returns before the base's use.
  if (ship->mMuzzles.IsEmpty())
  {
    ZFAssertFailed("!ship->mMuzzles.IsEmpty()", __FILE__, __LINE__);
    return;
  }
  const int32 muzzles = ship->mMuzzles.GetLength();
  const ZCVector3 forward = ship->GetForwardDirection();
  for (int32 i = 0; i < mTorpedoCount; ++i)
  {
    // The salvo goes round the muzzles: five torpedoes from two muzzles leave from 0, 1, 0, 1, 0.
    const int32 m = i % muzzles;
    const ZCVector3 location = ship->mObjectToWorld.TransformPoint(ship->mMuzzles[m].mLocation);
    ship->FireMuzzleFlash(m, nullptr);
    FlarionTorpedoBullet* torpedo = SpawnFrom(mTorpedoTemplate, location, ship);
    // A failed spawn skips just this torpedo; its muzzle flash has already played and the rest of
    // the salvo goes on.
    if (!torpedo)
      continue;
    torpedo->mFaction = ship->mAvatar ? ship->mAvatar->mFaction : ship->mFaction;
    torpedo->mVelocity = ship->GetVelocity() + forward * torpedo->mSpeed;
    if (ship->mSkirmhole)
    {
      // The torpedo follows its ship into the tube.
      torpedo->mSkirmhole = ship->mSkirmhole;
      // The distance along the tube goes with the tube itself, so the torpedo starts as far in as
      // its ship.
      torpedo->mSkirmholeTraversalDistance = ship->mSkirmholeTraversalDistance;
    }
    ZEEntity* target = ship->mCurrentHomingTarget;
    // Squares are compared, which saves a root. With a radius of 100, a target 99 away locks (9801
    // < 10000) and one exactly 100 away does not. The distance is taken from each torpedo, so at
    // the edge one salvo can be partly locked.
    if (target && torpedo->GetDistanceSquaredTo(target->mLocation) < torpedo->mMaxSeekRadius * torpedo->mMaxSeekRadius)
      torpedo->mTarget = target;
  }
  SkirmishGambitPowerup::Use(inUser);
}

// ---- Decoy ----

void DecoyPowerup::Use(ZEEntity* inUser)
{
  SkirmishShip* ship = ZFPowerupShip(inUser);
  ZOAvatar* owner = inUser ? inUser->mAvatar : nullptr;
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  ZOAvatar* avatar = logic ? logic->SpawnAvatar(true, true, owner ? owner->mTeam : nullptr) : nullptr;
  // Past this test logic is known to be non-null too, since the avatar could only come from it;
  // the code below uses logic without asking again.
  if (!avatar)
  {
    ZFPrintf(gTextWriter, u"Failed to spawn AI avatar");
    ZFAssertFailed("false", __FILE__, __LINE__);
    return;
  }

  ZOObject* logicOwner = avatar->mAvatarLogic ? avatar->mAvatarLogic->GetInterfaceOwner() : nullptr;
  // The ship kind must be set before SpawnMainEntity below, which is what gives the avatar its
  // ship.
  if (logicOwner && SkirmishAvatarLogic::sClass && logicOwner->IsOfClass(SkirmishAvatarLogic::sClass))
    static_cast<SkirmishAvatarLogic*>(logicOwner)->mShipToSpawn = ZFEntityTemplateOf(ship);
  avatar->mDoesConsumePlayerSlot = 0;
  // A decoy before its ship spawns, so that the ship's set-up already sees one.
  SkirmishLocalAIBrain* brain = ZFGetSkirmishLocalAIBrain(avatar);
  if (brain)
  {
    brain->mCurrentState = ESBS_Decoy;
    brain->mDefendTarget = ship;
    brain->mDecoySpawned = gGameTime;
    brain->mAvatarWhoSpawnedUsIfDecoy = owner;
  }

  if (ship)
    logic->SpawnMainEntity(avatar, &ship->mLocation, &ship->mRotation);
  else
    logic->SpawnMainEntity(avatar, nullptr, nullptr);
  if (owner)
    avatar->mPlayerName = owner->mPlayerName;
  if (brain && logic->mMasterBrain)
    logic->mMasterBrain->RegisterBot(brain);
  ZEEntity* decoyShip = avatar->mMainEntity;
  // The decoy spawns at the user's place, so the navigation face the user's ship stands on fits
  // the decoy as well.
  if (decoyShip && ship)
    decoyShip->mNavMeshTracker.mCurrentFace = ship->mNavMeshTracker.mCurrentFace;

  // The decoy flies at its user's powerup level.
  if (decoyShip && owner && SkirmishAvatar::sClass && owner->IsOfClass(SkirmishAvatar::sClass))
    ZFGiveLevelObjects(logic->mCommonPickupTemplate, decoyShip, static_cast<SkirmishAvatar*>(owner)->mPowerupCount);

  // Reached only when an avatar was spawned; a failed decoy returns earlier and skips the base's
  // use.
  SkirmishGambitPowerup::Use(inUser);
}
