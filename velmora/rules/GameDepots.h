// The game's inventory-object depots and what they share: which objects a bot may be handed at
// each difficulty. Both depots choose by the touching ship's template and hand over on the
// authority only: the random depot draws one object meant for that kind of ship, the planned
// depot heals, recharges and gives the next step of a fixed ladder.
#pragma once

#include "engine/world/InventoryDepot.h"
#include "engine/world/Inventory.h"
#include "velmora/objects/ObjectsUsedForShips.h"
#include "foundation/core/Array.h"
#include "foundation/object/Reflection.h"

// The powerups a random depot may hand a bot at one difficulty. A bot brain holds one per
// difficulty (mApprovedPowerupsByDifficulty), indexed by the game logic's mBotDifficulty.
#define ZCINVENTORYOBJECTSALLOWEDBYDIFFICULTY_MEMBERS(X) \
  X(Member, ZUArray<ZOInventoryObject*>, mAcceptablePowerups, ZREFL_CLASS(ZOInventoryObject), 0x0)

struct ZCInventoryObjectsAllowedByDifficulty
{
  ZREFL_DECLARE_MEMBERS(ZCINVENTORYOBJECTSALLOWEDBYDIFFICULTY_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCInventoryObjectsAllowedByDifficulty)
};

// Drops from ioCandidates, scanning from the last to the first, every template that entry
// inDifficulty of inApproved does not list. A difficulty with no entry (negative, or past the
// end) filters nothing. A template listed more than once keeps each of its listings.
void ZFFilterCandidatesForBot(ZUArray<ZOInventoryObject*>& ioCandidates,
                              const ZUArray<ZCInventoryObjectsAllowedByDifficulty>& inApproved, int32 inDifficulty);

class SkirmishShip;

// mDespawnEffect is kept with the templates; no rule reads it. mDespawnSound plays where the
// depot ends.
#define SKIRMISHRANDOMINVENTORYOBJECTDEPOT_MEMBERS(X)                                                  \
  X(Member, ZUArray<ObjectsUsedForShips>, mShipsForObjects, ZREFL_RECORD(ObjectsUsedForShips), 0x0) \
  X(Member, ZOObject*, mDespawnEffect, ZREFL_CLASS(ZOObject), 0x0)                                  \
  X(Member, ZOObject*, mDespawnSound, ZREFL_CLASS(ZOObject), 0x0)

class SkirmishRandomInventoryObjectDepot : public ZEBaseInventoryObjectDepot
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHRANDOMINVENTORYOBJECTDEPOT_MEMBERS)

  SkirmishRandomInventoryObjectDepot() : mDespawnEffect(nullptr), mDespawnSound(nullptr) {}

  // One object drawn with equal weight from those listed for the toucher's template that the
  // receiver can still take; shared with the receiver's formation. No candidate: nothing
  // changes and the depot stays active.
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override;
  // Visible and colliding only while active.
  void ShowState() override;
  // mDespawnSound at the depot, then the base's end.
  void OnDestroyed() override;

  // What inReceiver may be handed for inShipTemplate, once per listing: an object it holds
  // fewer than mMaxStackSize of, or a special powerup while its special slot is empty.
  void CollectCandidates(ZEEntity* inShipTemplate, SkirmishShip* inReceiver,
                         ZUArray<ZOInventoryObject*>& outCandidates) const;

  ZREFL_REFLECTED_CLASS(SkirmishRandomInventoryObjectDepot)
};

// mPercentHealthToGive and mPercentEnergyToGive are fractions of the receiver's maxima.
// mGiveToPlayersOfTheSameFaction and mRadiusToDistributesTo are kept with the templates; no
// rule reads them.
#define SKIRMISHPLANNEDINVENTORYOBJECTDEPOT_MEMBERS(X)                                                 \
  X(Member, ZUArray<ObjectsUsedForShips>, mShipsForObjects, ZREFL_RECORD(ObjectsUsedForShips), 0x0) \
  X(Member, ZPFloat, mPercentHealthToGive, ZREFL_PRIM(Float), 0x0)                                  \
  X(Member, ZPFloat, mPercentEnergyToGive, ZREFL_PRIM(Float), 0x0)                                  \
  X(Member, ZPBool, mGiveToPlayersOfTheSameFaction, ZREFL_PRIM(Bool), 0x0)                          \
  X(Member, ZPFloat, mRadiusToDistributesTo, ZREFL_PRIM(Float), 0x0)

class SkirmishPlannedInventoryObjectDepot : public ZEBaseInventoryObjectDepot
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHPLANNEDINVENTORYOBJECTDEPOT_MEMBERS)

  SkirmishPlannedInventoryObjectDepot()
      : mPercentHealthToGive(0.0f), mPercentEnergyToGive(0.0f), mGiveToPlayersOfTheSameFaction(0),
        mRadiusToDistributesTo(0.0f)
  {
  }

  // Heals and recharges the receiver, goes dark (even with nothing else to give), then gives the
  // ladder's object at the receiver's level and tells a local human pilot.
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override;
  void ShowState() override;
  // The movement message (kind 13): the location's x and y, the heading and the speed; nothing
  // while the depot stands still.
  void SendPeriodicReplicationData(ZOAvatar* inAvatar) override;
  void WriteDepotMovement(ZUPacketOutputStream& ioPacket);
  // Only from the host; a short message or a location that is not finite is refused and counted.
  void ReadPeriodicReplicationData(ZUBasePacketInputStream& inStream) override;

  ZREFL_REFLECTED_CLASS(SkirmishPlannedInventoryObjectDepot)
};

// The depots' movement message after its kind byte: two floats and two 16-bit fields.
constexpr uint32 kPlannedDepotMovementBodySize = 12;
