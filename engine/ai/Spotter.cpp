/*
 * Tick runs two independent timers; when one has run out, it rebuilds the enemy and pickup lists,
 * or the obstacle list, from nothing. Both rebuilds empty their lists before they look for a ship,
 * so a refresh that cannot proceed leaves them empty rather than stale. Between refreshes
 * OnAttackedBy may append an attacker, and that entry lasts only until the next rebuild. These
 * methods reach the ship through GetOwnEntity, whose non-null result also proves that the
 * controller and avatar exist.
 */
#include "engine/ai/Spotter.h"

#include "engine/mesh/Donks.h"
#include "engine/physics/Broadphase.h"
#include "engine/physics/Octree.h"
#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"

ZREFL_DEFINE_CLASS(ZOAICSpotter, ZOAICSPOTTER_MEMBERS)

namespace
{
// Reads the flags directly, so callers test for null first.
bool IsDestroyed(const ZOObject* inObject) { return (inObject->mFlags & EOF_IsDestroyed) != 0; }

// The active flag of a pickup depot, found by name: the depot class belongs to the game's
// pickups. Entries of any other class have no such flag and are never spotted.
bool IsActivePickup(ZOObject* inObject)
{
  if (!ZFIsOfClassNamed(inObject, ZUID(u"ZEBaseInventoryObjectDepot", 1)))
    return false;
  ZCMemberVar* member = inObject->mClass->GetMemberVar(ZUID(u"mIsActive", 1));
  return member && ZORecord::MemberVarToInt(inObject, member, 0) != 0;
}
} // namespace

ZEEntity* ZOAICSpotter::GetOwnEntity() const
{
  if (!mOwnerController || !mOwnerController->mAvatar)
    return nullptr;
  return mOwnerController->mAvatar->mMainEntity;
}

bool ZOAICSpotter::IsEnemy(ZOAvatar* inAvatar)
{
  ZOAvatar* own = mOwnerController ? mOwnerController->mAvatar : nullptr;
  return own && own->IsEnemy(inAvatar);
}

void ZOAICSpotter::Tick()
{
  ZEEntity* ship = GetOwnEntity();
  if (!ship || IsDestroyed(ship))
    return;
  // The comparison is strict: with an interval of 0.5 and a last refresh at 10.0, the next one
  // comes on the first frame past 10.5. Storing the current time means a late frame delays later
  // refreshes instead of causing several to catch up.
  if (mUpdateSpottedEntitiesInterval + mPreviousSpottedEntitiesUpdateTime < gGameTime)
  {
    UpdateSpottedEntities();
    mPreviousSpottedEntitiesUpdateTime = gGameTime;
  }
  if (mUpdateSpottedObstaclesInterval + mPreviousSpottedObstacleUpdateTime < gGameTime)
  {
    UpdateSpottedObstacles();
    mPreviousSpottedObstacleUpdateTime = gGameTime;
  }
}

void ZOAICSpotter::OnAttackedBy(ZOAvatar* inAttacker)
{
  if (!inAttacker || !inAttacker->mMainEntity)
    return;
  ZEEntity* ship = GetOwnEntity();
  if (!ship || !IsEnemy(inAttacker))
    return;
  ZEEntity* attackerShip = inAttacker->mMainEntity;
  // The list must hold a ship once, however often it hits the bot.
  if (mSpottedEnemies.Find(attackerShip) != -1)
    return;
  if (ship->GetDistanceBetweenSphereBounds(attackerShip) <= mSpotAttackersWithinRadius)
    mSpottedEnemies.Append(attackerShip);
}

void ZOAICSpotter::PredictTargetLocation(ZCVector3& outLocation, const ZCVector3& inShooterLocation,
                                         float inProjectileSpeed, const ZCVector3& inTargetLocation,
                                         const ZCVector3& inTargetVelocity) const
{
  // Keeps the division below from dividing by zero.
  if (inProjectileSpeed == 0.0f)
  {
    outLocation = inTargetLocation;
    return;
  }
  // Uses the present distance, not the one at impact. At distance 100, speed 50 and accuracy 1 the
  // lead time is 2, so a velocity of 10 moves the aim point by 20; accuracy 0.5 halves that.
  const float leadTime = (inShooterLocation - inTargetLocation).GetLength() / inProjectileSpeed * mPredictionsAccuracy;
  outLocation = inTargetLocation + inTargetVelocity * leadTime;
}

void ZOAICSpotter::UpdateSpottedEntities()
{
  mSpottedEnemies.Reset();
  mSpottedEOI.Reset();
  ZEEntity* ship = GetOwnEntity();
  if (!ship || !gUniverse)
    return;
  const bool ignoreHumans = mOwnerController->mShouldIgnoreHumans != 0;
  const ZUArray<ZOAvatar*>& avatars = gUniverse->mAvatars;
  for (int32 i = 0; i < avatars.GetLength(); ++i)
  {
    ZOAvatar* avatar = avatars[i];
    ZEEntity* other = avatar ? avatar->mMainEntity : nullptr;
    if (!other || IsDestroyed(other))
      continue;
    // The bot's own ship lies at distance 0 and passes this test, so IsEnemy decides whether it is
    // listed.
    if (!((other->mLocation - ship->mLocation).GetLength() < mVisibilityRadius))
      continue;
    if (!IsEnemy(other->mAvatar))
      continue;
    if (ignoreHumans && other->mAvatar && other->mAvatar->IsHumanControlled())
      continue;
    mSpottedEnemies.Append(other);
  }
  const ZUArray<ZOObject*>& pickups = gUniverse->mPickups;
  for (int32 i = 0; i < pickups.GetLength(); ++i)
  {
    ZOObject* pickup = pickups[i];
    if (!pickup || IsDestroyed(pickup) || !IsActivePickup(pickup))
      continue;
    ZEEntity* entity = pickup->AsEntity();
    // The base IsEntityOfInterest refuses everything, so the list stays empty unless a subclass
    // overrides it.
    if (entity && IsEntityOfInterest(entity))
      mSpottedEOI.Append(entity);
  }
}

void ZOAICSpotter::UpdateSpottedObstacles()
{
  mSpottedObstaclesHitRecords.Reset();
  ZEEntity* ship = GetOwnEntity();
  // Without a main donk there is no front of the ship to probe from.
  if (!ship || !ship->mMainDonk || !ZUDynOctreeNode::sRootOctree)
    return;
  const ZCVector3 forward = ship->GetForwardDirection();
  // With a radius of 10 along the forward axis and an avoid distance of 20, the probe starts 5
  // ahead of the ship's location and runs 25 further, ending at 30.
  const float halfExtent = ship->mMainDonk->GetWorldRadiusAlong(forward) * 0.5f;
  const ZCVector3 start = ship->mLocation + forward * halfExtent;
  const ZCVector3 end = start + forward * (halfExtent + mObstacleAvoidDinstance);
  ZCHitRecord hit;
  if (ZUDynOctreeNode::sRootOctree->LineCheckFirst(ship->mMainDonk, start, end, EQF_Line | EQF_MovementColliding, hit))
    mSpottedObstaclesHitRecords.Append(hit);
}
