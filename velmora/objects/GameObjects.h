// Level objects of the game's modes: the co-op hub whose fall ends the game, the blackhole that
// pulls in and destroys loose objects (never ships), and the Umbrite depot, where a team keeps
// its Umbrite, enemies may steal one and its own pilots deliver what they carry (or shoot it in).
// The rules run on the authority; clients see the results through the teams' scores and the
// ships' inventories.
#pragma once

#include "engine/world/DestructibleEntity.h"
#include "engine/world/Entities.h"
#include "engine/world/Inventory.h"
#include "foundation/object/Reflection.h"

#define SKIRMISHSINGLEPLAYERHUB_MEMBERS(X)

class SkirmishSinglePlayerHub : public ZEDestructibleRigidMeshEntity
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHSINGLEPLAYERHUB_MEMBERS)
  SkirmishSinglePlayerHub() = default;
  // Authority: the co-op defence game is lost (reason 4, no winner); outside one the level is
  // wrong and the program stops. Then the destructible's end.
  void OnDestroyed() override;
  ZREFL_REFLECTED_CLASS(SkirmishSinglePlayerHub)
};

// Distances in world units; mMaxSpeedOfAttractedObjects 0 sets no limit. mLastDamageTime: the
// seconds since the last distance damage, one timer for everything it touches.
#define SKIRMISHBLACKHOLE_MEMBERS(X)                                      \
  X(Member, ZPFloat, mPullForce, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZPFloat, mFatalDistance, ZREFL_PRIM(Float), 0x0)              \
  X(Member, ZPFloat, mDamageDistance, ZREFL_PRIM(Float), 0x0)             \
  X(Member, ZPFloat, mDamageToDeal, ZREFL_PRIM(Float), 0x0)               \
  X(Member, ZPFloat, mMaxSpeedOfAttractedObjects, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mLastDamageTime, ZREFL_PRIM(Float), 0x0)

class SkirmishBlackhole : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHBLACKHOLE_MEMBERS)
  SkirmishBlackhole() = default;
  // Every touching entity but a ship is pulled in (flat, its speed capped); on the authority one
  // inside mFatalDistance is destroyed, one inside mDamageDistance hurt at most once a second.
  // Then the entity tick.
  void Tick() override;
  ZREFL_REFLECTED_CLASS(SkirmishBlackhole)
};

// The Umbrite a ship carries (active slot 4). A ship holds at most one: it takes another only
// while that slot is empty.
class SkirmishUmbrite : public ZOInventoryObject
{
public:
  bool CanBeAddedTo(ZEEntity* inOwner) override;
  ZREFL_REFLECTED_CLASS(SkirmishUmbrite)
};

// mTargetedSprite: the depot's own marker donk, shown where an Umbrite shot aimed at it would hit.
// mTemplateUsedToSpawn: the Umbrite handed to thieves; mCount: the Umbrite stored.
#define SKIRMISHUMBRITEDEPOT_MEMBERS(X)                                                    \
  X(Member, ZPInt, mFaction, ZREFL_PRIM(Int), 0x0)                                         \
  X(Member, ZOObject*, mDropOffSound, ZREFL_CLASS(ZOObject), 0x0)                          \
  X(Member, ZOVisibleDonk*, mTargetedSprite, ZREFL_CLASS(ZOVisibleDonk), 0x0)              \
  X(Member, ZPBool, mCanBeStolenFrom, ZREFL_PRIM(Bool), 0x0)                               \
  X(Member, ZOInventoryObject*, mTemplateUsedToSpawn, ZREFL_CLASS(ZOInventoryObject), 0x0) \
  X(Member, ZPInt, mCount, ZREFL_PRIM(Int), 0x0)

class SkirmishUmbriteDepot : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHUMBRITEDEPOT_MEMBERS)
  SkirmishUmbriteDepot() = default;
  // Whether enemies may steal comes from the configuration ("StealableNubbins", off by default).
  void PostLoad() override;
  // Authority: an enemy ship without Umbrite steals one (its owner's team loses a point), a ship
  // of the depot's faction delivers the one it carries, and an Umbrite shot of that faction
  // scores on arrival (each a point for the bringer's team). An item the ship refuses, or a
  // carrier without the item in its Umbrite slot, changes nothing.
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override;
  ZREFL_REFLECTED_CLASS(SkirmishUmbriteDepot)
};
