// The spotters of bot ships: the engine's spotter taught who is an enemy (uncloaked ships of
// other factions, hostile turrets and hubs), which spotted ship to go for, which entities are
// worth a detour (pickup depots, wormhole triggers) and how to turn a wanted direction into the
// ship's desired heading and velocity. The support ship's spotter also keeps the friendly ships
// it can see, for its healing.
//
// Everything here runs where the bot's brain runs (the authority); the ship's desired members it
// writes travel with the ship's own movement and replication.
#pragma once

#include "engine/ai/NavMeshInteractor.h"
#include "engine/ai/Spotter.h"
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class SkirmishShip;

// One candidate of a bot's target search: built and dropped within a single search, so the
// entity is not kept alive by it.
struct ScoredTarget
{
  ScoredTarget(ZEEntity* inTarget, float inScore)
      : mTarget(inTarget), mScore(inScore), mLocation(0.0f, 0.0f, 0.0f)
  {
  }

  ZEEntity* mTarget;
  float mScore;
  ZCVector3 mLocation;
};

// All three are set from the component's template data; nothing is defaulted here.
#define ZOAICSKIRMISHSHIPSPOTTER_MEMBERS(X)                             \
  X(Member, ZPBool, mShouldStayInWorldRadius, ZREFL_PRIM(Bool), 0x0)    \
  X(Member, ZPFloat, mWorldBoundReturnDistance, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mWorldRadius, ZREFL_PRIM(Float), 0x0)

class ZOAICSkirmishShipSpotter : public ZOAICSpotter
{
public:
  ZREFL_DECLARE_MEMBERS(ZOAICSKIRMISHSHIPSPOTTER_MEMBERS)

  ZOAICSkirmishShipSpotter() = default;

  // Keeps the controller, then seeds mSpottedEnemies with the level's turrets of other factions
  // (until the first refresh rebuilds the list).
  ZCAIComponentController* SetOwnerController(ZCAIComponentController* inController) override;
  void Tick() override;
  // Flattens the wanted direction, adds the pull back into the playing sphere and, when asked,
  // the push away from spotted obstacles, then snaps the heading to one of 32 directions.
  void MoveInDirection(const ZCVector3& inDirection, bool inShouldAvoidObstacles,
                       float inSpeedFraction) override;
  // Pickup depots and wormhole triggers.
  bool IsEntityOfInterest(ZEEntity* inEntity) override;
  // The nearest spotted ship still alive (the first of equals); false and no target when none.
  bool ChooseTarget() override;

  // Virtual operations, in slot order after those of ZOAICSpotter.
  // An uncloaked ship of an enemy avatar, or a turret or hub of another faction.
  virtual bool IsEnemyEntity(ZEEntity* inEntity);

  // The bot's ship as a ship; null when it has none or flies something else.
  SkirmishShip* GetOwnShip() const;
  // The own avatar's faction; 0 without an avatar.
  int32 GetOwnFaction() const;

  ZREFL_REFLECTED_CLASS(ZOAICSkirmishShipSpotter)
};

#define ZOAICSKIRMISHSHIPSUPPORTSPOTTER_MEMBERS(X) \
  X(Member, ZUArray<ZEEntity*>, mFriendlyShips, ZREFL_CLASS(ZOObject), 0x0)

class ZOAICSkirmishShipSupportSpotter : public ZOAICSkirmishShipSpotter
{
public:
  ZREFL_DECLARE_MEMBERS(ZOAICSKIRMISHSHIPSUPPORTSPOTTER_MEMBERS)

  ZOAICSkirmishShipSupportSpotter() = default;

  // The base refresh, then the friendly ships in sight in avatar order (rebuilt, not kept).
  void UpdateSpottedEntities() override;

  ZREFL_REFLECTED_CLASS(ZOAICSkirmishShipSupportSpotter)
};

#define ZOAICSKIRMISHSHIPNAVMESHINTERACTOR_MEMBERS(X)

// The navigation interactor of every bot ship: flies the planned route straight at its next way
// point at full air speed (no boost, no avoidance) and estimates travel times from the air speed.
class ZOAICSkirmishShipNavMeshInteractor : public ZOAICNavMeshInteractor
{
public:
  ZOAICSkirmishShipNavMeshInteractor() = default;

  // One steering step toward the last element of mPath; nothing without a path.
  void FollowPath() override;
  // The engine's slot for the estimate: GetExpectedTimeToReach.
  float EstimateTimeTo(const ZCVector3& inPoint) override { return GetExpectedTimeToReach(inPoint); }

  // Twice the straight-line time at air speed; 0 for a ship without air speed.
  float GetExpectedTimeToReach(const ZCVector3& inPoint);
  // The uncloaked enemy ship with the least squared distance times its health relative to the
  // own ship's (the first of equals); null when none, or when the own ship has no health.
  SkirmishShip* GetBestTargetAnywhere();

  // The bot's ship as a ship; null when it has none or flies something else.
  SkirmishShip* GetOwnShip() const;

  ZREFL_REFLECTED_CLASS(ZOAICSkirmishShipNavMeshInteractor)
};
