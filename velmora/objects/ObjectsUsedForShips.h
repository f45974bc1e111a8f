// The record a depot keeps per group of ship templates: what it hands to those ships.
#pragma once

#include "engine/world/Entities.h"
#include "engine/world/Inventory.h"
#include "foundation/core/Array.h"
#include "foundation/object/Reflection.h"

// The objects a depot hands to the ships of these templates, one per powerup level.
#define OBJECTSUSEDFORSHIPS_MEMBERS(X)                                                    \
  X(Member, ZUArray<ZEEntity*>, mTemplatesWhoUseTheseObjects, ZREFL_CLASS(ZEEntity), 0x0) \
  X(Member, ZUArray<ZOInventoryObject*>, mDispensedObjects, ZREFL_CLASS(ZOInventoryObject), 0x0)

struct ObjectsUsedForShips
{
  ZREFL_DECLARE_MEMBERS(OBJECTSUSEDFORSHIPS_MEMBERS)
  ObjectsUsedForShips() {}
  ZREFL_REFLECTED_RECORD(ObjectsUsedForShips)
};

// The depot's per-ship ladders (its reflected mShipsForObjects); null for a depot without them
// (the depot classes that hold them may be of any game module).
const ZUArray<ObjectsUsedForShips>* ZFShipsForObjectsOf(ZEEntity* inDepot);
// The last of inDepot's ladders that lists inShipTemplate, or null.
const ObjectsUsedForShips* ZFLastLadderFor(ZEEntity* inDepot, ZEEntity* inShipTemplate);
// inEntity's template as an entity, or null.
ZEEntity* ZFEntityTemplateOf(ZEEntity* inEntity);
// A ship's powerup level: for every ladder of inDepot that lists inShip's template, its first
// inLevel objects (all, when it holds fewer) go once each into inShip's inventory.
void ZFGiveLevelObjects(ZEEntity* inDepot, ZEEntity* inShip, int32 inLevel);
