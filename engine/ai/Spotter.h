// The spotter: the AI component that looks at the world for its bot. At its own intervals it
// lists the enemy ships in sight and the pickups worth going for, and probes straight ahead of
// the ship for an obstacle; it adds an attacker to its enemies when it is close, and predicts
// where a moving target will be. Steering, the choice of target and of pickups are the game's
// subclasses'. The lists are rebuilt, never maintained, and emptied without freeing so that a
// steady refresh allocates nothing.
#pragma once

#include "engine/ai/AIComponents.h"
#include "foundation/math/IntersectionTests.h"
#include "foundation/math/ZarnithMath.h"

class ZEEntity;

#define ZOAICSPOTTER_MEMBERS(X)                                                             \
  X(Member, float, mVisibilityRadius, ZREFL_PRIM(Float), 0x0)                                   \
  X(Member, float, mSpotAttackersWithinRadius, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, float, mObstacleAvoidDinstance, ZREFL_PRIM(Float), 0x0)                             \
  X(Member, float, mMaxObstacleCloseness, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, float, mPredictionsAccuracy, ZREFL_PRIM(Float), 0x0)                                \
  X(Member, float, mUpdateSpottedEntitiesInterval, ZREFL_PRIM(Float), 0x0)                      \
  X(Member, float, mUpdateSpottedObstaclesInterval, ZREFL_PRIM(Float), 0x0)                     \
  X(Member, float, mPreviousSpottedEntitiesUpdateTime, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, float, mPreviousSpottedObstacleUpdateTime, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZUArray<ZEEntity*>, mSpottedEnemies, ZREFL_CLASS(ZOObject), 0x0)                    \
  X(Member, ZEEntity*, mCurrentTarget, ZREFL_CLASS(ZOObject), 0x0)                              \
  X(Member, ZUArray<ZCHitRecord>, mSpottedObstaclesHitRecords, ZREFL_RECORD(ZCHitRecord), 0x0)  \
  X(Member, ZUArray<ZEEntity*>, mSpottedEOI, ZREFL_CLASS(ZOObject), 0x0)

class ZOAICSpotter : public ZOAIComponent
{
public:
  ZREFL_DECLARE_MEMBERS(ZOAICSPOTTER_MEMBERS)

  ZOAICSpotter() : mCurrentTarget(nullptr) {}

  void Tick() override;
  void OnAttackedBy(ZOAvatar* inAttacker) override;

  // Virtual operations, in slot order after those of ZOAIComponent.
  virtual void UpdateSpottedObstacles();
  virtual void UpdateSpottedEntities();
  virtual void MoveInDirection(const ZCVector3& inDirection, bool inShouldAvoidObstacles, float inSpeedFraction)
  {
    (void)inDirection;
    (void)inShouldAvoidObstacles;
    (void)inSpeedFraction;
  }
  virtual bool IsEntityOfInterest(ZEEntity* inEntity)
  {
    (void)inEntity;
    return false;
  }
  virtual bool IsEnemy(ZOAvatar* inAvatar);
  virtual bool ChooseTarget()
  {
    mCurrentTarget = nullptr;
    return false;
  }

  // The target location led by its velocity over the projectile's flight time; a speed of 0
  // (the shooter cannot lead) gives the target location itself.
  void PredictTargetLocation(ZCVector3& outLocation, const ZCVector3& inShooterLocation, float inProjectileSpeed,
                             const ZCVector3& inTargetLocation, const ZCVector3& inTargetVelocity) const;

  // The bot's ship: controller -> avatar -> main entity; null when any link is missing.
  ZEEntity* GetOwnEntity() const;

  ZREFL_REFLECTED_CLASS(ZOAICSpotter)
};
