/*
 * Gives ships the objects a depot lists for their template. ZFShipsForObjectsOf finds the depot's
 * ladder array by name through reflection, and both the ladder lookup and the handout go through
 * it, so a depot without a fitting member yields nothing. The pointers returned lead into the
 * depot itself and are good only while its array stays unchanged.
 */
#include "velmora/objects/ObjectsUsedForShips.h"

ZREFL_DEFINE_RECORD(ObjectsUsedForShips, OBJECTSUSEDFORSHIPS_MEMBERS)

const ZUArray<ObjectsUsedForShips>* ZFShipsForObjectsOf(ZEEntity* inDepot)
{
  if (!inDepot || !ObjectsUsedForShips::sRecord)
    return nullptr;
  ZCMemberVar* member = inDepot->mClass->GetMemberVar(ZUID(u"mShipsForObjects", 1));
  // The address below is reinterpreted with no further check, so the member must hold this very
  // record and have an array count of 0.
  if (!member || member->mDataType != ObjectsUsedForShips::sRecord || member->mArrayCount != 0)
    return nullptr;
  return reinterpret_cast<const ZUArray<ObjectsUsedForShips>*>(reinterpret_cast<uint8*>(inDepot) + member->mOffset);
}

const ObjectsUsedForShips* ZFLastLadderFor(ZEEntity* inDepot, ZEEntity* inShipTemplate)
{
  const ZUArray<ObjectsUsedForShips>* ladders = ZFShipsForObjectsOf(inDepot);
  if (!ladders || !inShipTemplate)
    return nullptr;
  const ObjectsUsedForShips* match = nullptr;
  for (const ObjectsUsedForShips& ladder : *ladders)
    if (ladder.mTemplatesWhoUseTheseObjects.Contains(inShipTemplate))
      match = &ladder;
  return match;
}

ZEEntity* ZFEntityTemplateOf(ZEEntity* inEntity)
{
  return inEntity && inEntity->mTemplate && inEntity->mTemplate->AsEntity() ? inEntity->mTemplate->AsEntity()
                                                                           : nullptr;
}

void ZFGiveLevelObjects(ZEEntity* inDepot, ZEEntity* inShip, int32 inLevel)
{
  ZCInventory* inventory = inShip ? inShip->GetInventory() : nullptr;
  const ZUArray<ObjectsUsedForShips>* ladders = ZFShipsForObjectsOf(inDepot);
  ZEEntity* shipTemplate = ZFEntityTemplateOf(inShip);
  if (!inventory || !ladders || !shipTemplate)
    return;
  for (const ObjectsUsedForShips& ladder : *ladders)
  {
    if (!ladder.mTemplatesWhoUseTheseObjects.Contains(shipTemplate))
      continue;
    // With inLevel 2 and three objects, indexes 0 and 1 are given. A null entry still uses up its
    // level.
    for (int32 i = 0; i < inLevel && i < ladder.mDispensedObjects.GetLength(); ++i)
      if (ladder.mDispensedObjects[i])
        inventory->AddItem(ladder.mDispensedObjects[i], 1);
  }
}
