#include "velmora/bots/ShipSpotters.h"

#include <cmath>

#include "engine/mesh/Donks.h"
#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "engine/world/InventoryDepot.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/object/ObjectIterators.h"
#include "velmora/bots/SkirmishShipAI.h"
#include "velmora/objects/GameObjects.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/rules/WormholeTrigger.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/SkirmishTurret.h"

ZREFL_DEFINE_CLASS(ZOAICSkirmishShipSpotter, ZOAICSKIRMISHSHIPSPOTTER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOAICSkirmishShipSupportSpotter, ZOAICSKIRMISHSHIPSUPPORTSPOTTER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOAICSkirmishShipNavMeshInteractor, ZOAICSKIRMISHSHIPNAVMESHINTERACTOR_MEMBERS)

namespace
{
// The heading of (x, y) in angle units (65536 per turn, truncated toward zero), snapped down to
// one of 32 directions. Dividing by the full turn first keeps the exact eighths exact.
int32 SnappedYawOf(const ZCVector3& inDirection)
{
  const double turns = std::atan2(-static_cast<double>(inDirection.mY), static_cast<double>(inDirection.mX)) /
                       (2.0 * 3.14159265358979323846);
  return static_cast<int32>(turns * 65536.0) & 0xF800;
}

ZCVector3 Flattened(const ZCVector3& inVector)
{
  ZCVector3 flat(inVector.mX, inVector.mY, 0.0f);
  flat.NormalizeIfNonZero();
  return flat;
}

// How hard the edge of the playing sphere pulls a ship at inDistance from the origin: 0 at the
// inner edge of the return band, 1 at the world radius, more beyond. A band of no width (or
// less) pulls with 1 only outside the world radius instead of dividing by it.
float WorldPullWeight(float inDistance, float inWorldRadius, float inBand)
{
  if (inBand <= 0.0f)
    return inDistance > inWorldRadius ? 1.0f : 0.0f;
  if (!(inDistance > inWorldRadius - inBand))
    return 0.0f;
  return 1.0f - (inWorldRadius - inDistance) / inBand;
}

// How hard an obstacle at inDistance pushes: 1 at the closest allowed distance, 0 at the avoid
// distance, negative beyond it. When the two distances are equal there is no ramp to divide by:
// an obstacle inside pushes with 1, one at or beyond it not at all.
float ObstacleWeight(float inDistance, float inAvoid, float inCloseness)
{
  if (inAvoid == inCloseness)
    return inDistance < inAvoid ? 1.0f : 0.0f;
  return (inAvoid - inDistance) / (inAvoid - inCloseness);
}
}  // namespace

SkirmishShip* ZOAICSkirmishShipSpotter::GetOwnShip() const
{
  return DynamicCast<SkirmishShip>(GetOwnEntity());
}

int32 ZOAICSkirmishShipSpotter::GetOwnFaction() const
{
  return mOwnerController && mOwnerController->mAvatar ? mOwnerController->mAvatar->mFaction : 0;
}

ZCAIComponentController* ZOAICSkirmishShipSpotter::SetOwnerController(ZCAIComponentController* inController)
{
  ZOAICSpotter::SetOwnerController(inController);
  // Turrets never move, so a bot knows the hostile ones from the start.
  SkirmishGameLogic* logic = DynamicCast<SkirmishGameLogic>(ZFGetGameLogic());
  if (!logic || !inController || !inController->mAvatar)
    return inController;
  const int32 ownFaction = inController->mAvatar->mFaction;
  for (int32 i = 0; i < logic->mTurretsInLevel.GetLength(); ++i)
  {
    SkirmishTurret* turret = DynamicCast<SkirmishTurret>(logic->mTurretsInLevel[i]);
    if (turret && turret->mFaction != ownFaction)
      mSpottedEnemies.Append(turret);
  }
  return inController;
}

void ZOAICSkirmishShipSpotter::Tick()
{
  ZOAICSpotter::Tick();
}

bool ZOAICSkirmishShipSpotter::IsEntityOfInterest(ZEEntity* inEntity)
{
  return ZFIsOfClass(inEntity, ZEBaseInventoryObjectDepot::sClass) ||
         ZFIsOfClass(inEntity, WormholeTrigger::sClass);
}

bool ZOAICSkirmishShipSpotter::IsEnemyEntity(ZEEntity* inEntity)
{
  if (SkirmishShip* ship = DynamicCast<SkirmishShip>(inEntity))
    return !ship->mIsCloaked && IsEnemy(ship->mAvatar);
  if (SkirmishSinglePlayerHub* hub = DynamicCast<SkirmishSinglePlayerHub>(inEntity))
    return hub->mFaction != GetOwnFaction();
  if (SkirmishTurret* turret = DynamicCast<SkirmishTurret>(inEntity))
    return turret->mFaction != GetOwnFaction();
  return false;
}

bool ZOAICSkirmishShipSpotter::ChooseTarget()
{
  mCurrentTarget = nullptr;
  ZEEntity* own = GetOwnEntity();
  if (!own)
    return false;
  float best = 1e37f;
  for (int32 i = 0; i < mSpottedEnemies.GetLength(); ++i)
  {
    SkirmishShip* ship = DynamicCast<SkirmishShip>(mSpottedEnemies[i]);
    if (ZFIsGoneEntity(ship))
      continue;
    const float distanceSquared = (ship->mLocation - own->mLocation).GetLengthSquared();
    if (distanceSquared < best)
    {
      best = distanceSquared;
      mCurrentTarget = ship;
    }
  }
  return mCurrentTarget != nullptr;
}

void ZOAICSkirmishShipSpotter::MoveInDirection(const ZCVector3& inDirection, bool inShouldAvoidObstacles,
                                               float inSpeedFraction)
{
  SkirmishShip* ship = GetOwnShip();
  if (!ship)
    return;
  ZCVector3 desired(inDirection.mX, inDirection.mY, 0.0f);
  if (mShouldStayInWorldRadius)
  {
    const float distance = ship->mLocation.GetLength();
    const float weight = WorldPullWeight(distance, mWorldRadius, mWorldBoundReturnDistance);
    // At the origin itself there is nowhere to be pulled back to.
    if (weight != 0.0f && distance > 0.0f)
      desired += ship->mLocation * (-weight / distance);
  }
  if (inShouldAvoidObstacles)
  {
    ZCVector3 push(0.0f, 0.0f, 0.0f);
    for (int32 i = 0; i < mSpottedObstaclesHitRecords.GetLength(); ++i)
    {
      const ZCHitRecord& hit = mSpottedObstaclesHitRecords[i];
      const ZCVector3 offset = hit.mLocation - ship->mLocation;
      const float ownRadius = ship->mMainDonk ? ship->mMainDonk->GetWorldRadiusAlong(offset) : 0.0f;
      const float distance = offset.GetLength() - ownRadius;
      push +=
          Flattened(hit.mNormal) * ObstacleWeight(distance, mObstacleAvoidDinstance, mMaxObstacleCloseness);
    }
    desired += push;
  }
  if (desired.GetLength() > 0.0f)
    desired.Normalize();
  ship->mDesiredRotation.mYaw = SnappedYawOf(desired);
  ship->mDesiredVelocity = desired * (ship->mAirSpeed * inSpeedFraction);
  if (ship->mCurrentlyEnergyBoosting)
    ship->mDesiredVelocity *= ship->mBoostAmount;
}

void ZOAICSkirmishShipSupportSpotter::UpdateSpottedEntities()
{
  ZOAICSkirmishShipSpotter::UpdateSpottedEntities();
  mFriendlyShips.Reset();
  ZEEntity* own = GetOwnEntity();
  ZOAvatar* ownAvatar = mOwnerController ? mOwnerController->mAvatar : nullptr;
  if (!own || !ownAvatar || !gUniverse)
    return;
  const ZUArray<ZOAvatar*>& avatars = gUniverse->mAvatars;
  for (int32 i = 0; i < avatars.GetLength(); ++i)
  {
    ZOAvatar* avatar = avatars[i];
    ZEEntity* other = avatar ? avatar->mMainEntity : nullptr;
    if (ZFIsGoneEntity(other) || avatar == ownAvatar || ownAvatar->IsEnemy(avatar))
      continue;
    if ((other->mLocation - own->mLocation).GetLength() < mVisibilityRadius)
      mFriendlyShips.Append(other);
  }
}

SkirmishShip* ZOAICSkirmishShipNavMeshInteractor::GetOwnShip() const
{
  return DynamicCast<SkirmishShip>(GetShip());
}

void ZOAICSkirmishShipNavMeshInteractor::FollowPath()
{
  SkirmishShip* ship = GetOwnShip();
  if (mPath.IsEmpty() || !ship)
    return;
  const ZCVector3& next = mPath[mPath.GetLength() - 1];
  const ZCVector3 direction = Flattened(next - ship->mLocation);
  ship->mDesiredRotation.mYaw = SnappedYawOf(direction);
  ship->mDesiredVelocity = direction * ship->mAirSpeed;
  if (!gDrawAIDebug)
    return;
  const ZCByteColor white(255, 255, 255, 255);
  ZRDrawDebugLine(ship->mLocation, next, white);
  for (int32 i = 1; i < mPath.GetLength(); ++i)
    ZRDrawDebugLine(mPath[i - 1], mPath[i], white);
}

float ZOAICSkirmishShipNavMeshInteractor::GetExpectedTimeToReach(const ZCVector3& inPoint)
{
  SkirmishShip* ship = GetOwnShip();
  // A ship that cannot fly has no travel time; 0 also switches the base's re-plan time-out off.
  if (!ship || ship->mAirSpeed == 0.0f)
    return 0.0f;
  return 2.0f * (ship->mLocation - inPoint).GetLength() / ship->mAirSpeed;
}

SkirmishShip* ZOAICSkirmishShipNavMeshInteractor::GetBestTargetAnywhere()
{
  SkirmishShip* own = GetOwnShip();
  ZOAvatar* ownAvatar = mOwnerController ? mOwnerController->mAvatar : nullptr;
  // The weights divide by the own health: a ship without health (or below) chooses nobody.
  if (!own || !ownAvatar || !gUniverse || !(own->mHealth > 0.0f))
    return nullptr;
  const float ownHealth = own->mHealth;
  SkirmishShip* best = nullptr;
  float bestWeight = 0.0f;
  const ZUArray<ZOAvatar*>& avatars = gUniverse->mAvatars;
  for (int32 i = 0; i < avatars.GetLength(); ++i)
  {
    ZOAvatar* avatar = avatars[i];
    if (!avatar || !avatar->mMainEntity || avatar->mFaction == ownAvatar->mFaction)
      continue;
    SkirmishShip* ship = DynamicCast<SkirmishShip>(avatar->mMainEntity);
    if (!ship || ship->mIsCloaked)
      continue;
    const float weight = (ship->mLocation - own->mLocation).GetLengthSquared() * (ship->mHealth / ownHealth);
    if (!best || weight < bestWeight)
    {
      best = ship;
      bestWeight = weight;
    }
  }
  return best;
}
