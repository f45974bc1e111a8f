// Capture the flag: a flag stand hands its flag to an enemy ship that touches it, the carrier
// scores for its team at its own faction's depository, and a carrier that dies leaves the flag
// behind as a short-lived stand. The flag names the permanent stand it came from, which comes
// back when the flag is captured or its dropped stand runs out. The health nubs are data only.
#pragma once

#include "engine/world/Entities.h"
#include "engine/world/Inventory.h"
#include "engine/world/InventoryDepot.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZOTexture;
class SkirmishFlagInventoryObjectDepot;

#define SKIRMISHFLAGDEPOSITORY_MEMBERS(X)     \
  X(Member, ZPInt, mFaction, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZPFloat, mScoreIncrement, ZREFL_PRIM(Float), 0x0)

// Where a carrier of mFaction delivers an enemy flag for mScoreIncrement team points.
class SkirmishFlagDepository : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHFLAGDEPOSITORY_MEMBERS)
  SkirmishFlagDepository() = default;
  // Authority: a carrier of this faction captures the flag it holds.
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override;
  ZREFL_REFLECTED_CLASS(SkirmishFlagDepository)
};

#define SKIRMISHFLAGINVENTORYOBJECTDEPOT_MEMBERS(X)   \
  X(Member, ZPBool, mActive, ZREFL_PRIM(Bool), 0x0)     \
  X(Member, ZPInt, mFaction, ZREFL_PRIM(Int), 0x0)      \
  X(Member, ZOTexture*, mMapFlagTexture, ZREFL_CLASS(ZOObject), 0x0)

// A flag stand of mFaction: its own ships cannot take the flag.
class SkirmishFlagInventoryObjectDepot : public ZEInventoryObjectDepot
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHFLAGINVENTORYOBJECTDEPOT_MEMBERS)
  SkirmishFlagInventoryObjectDepot() = default;
  // Authority: a living enemy ship without a flag, and no escape pod, takes it; the stand goes
  // dark, and a permanent stand becomes the flag's source.
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override;
  // Authority: a dropped flag that ran out brings its source stand back.
  void OnDestroyed() override;
  ZREFL_REFLECTED_CLASS(SkirmishFlagInventoryObjectDepot)
};

#define SKIRMISHFLAGINVENTORY_MEMBERS(X)                                 \
  X(Member, ZEEntity*, mDepotTemplate, ZREFL_CLASS(ZEEntity), 0x0)          \
  X(Member, ZPFloat, mTimeBeforeAutoRespawn, ZREFL_PRIM(Float), 0x0)        \
  X(Member, SkirmishFlagInventoryObjectDepot*, mSourceDepot, ZREFL_CLASS(ZOObject), 0x0)

// The carried flag, held under the name "Flag".
class SkirmishFlagInventory : public ZOInventoryObject
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHFLAGINVENTORY_MEMBERS)
  SkirmishFlagInventory() = default;
  ZREFL_REFLECTED_CLASS(SkirmishFlagInventory)
};

#define SKIRMISHHEALTHNUB_MEMBERS(X)                                       \
  X(Member, ZPFloat, mHealthPerSecond, ZREFL_PRIM(Float), 0x0)               \
  X(Member, ZPFloat, mRadius, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, ZPFloat, mPickupRadius, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZPInt, mMaxInFrame, ZREFL_PRIM(Int), 0x0)                        \
  X(Member, ZPFloat, mAvg, ZREFL_PRIM(Float), 0x0)                           \
  X(Member, ZPFloat, mLastTimeTicked, ZREFL_PRIM(Float), 0x0)                \
  X(Member, ZCVector3, mDepositoryLocation, ZREFL_RECORD(ZCVector3), 0x0)    \
  X(Member, ZPBool, mDepositoryFound, ZREFL_PRIM(Bool), 0x0)                 \
  X(Member, ZOAvatar*, mWhoDroppedUsAtDepository, ZREFL_CLASS(ZOObject), 0x0)

// A health pickup kept as data: it neither moves nor expires.
class SkirmishHealthNub : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHHEALTHNUB_MEMBERS)
  SkirmishHealthNub() = default;
  void Tick() override {}
  // Never against what it hangs from.
  bool ShouldCollideWith(ZOVisibleDonk* inDonk, uint32 inFlags) override;
  ZREFL_REFLECTED_CLASS(SkirmishHealthNub)
};

class SkirmishHealthNubDepository : public ZEEntity
{
public:
  ZREFL_REFLECTED_CLASS(SkirmishHealthNubDepository)
};
