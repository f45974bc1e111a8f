// A team's Umbrite depot: where pilots drop off the Umbrite they carry (and thieves take it
// from). For now it holds its data; the Umbrite shot aims at it and shows its target marker
// there. The drop-off and theft come with the other game objects.
#pragma once

#include "engine/world/Entities.h"
#include "engine/world/Inventory.h"
#include "foundation/object/Reflection.h"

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
  ZREFL_REFLECTED_CLASS(SkirmishUmbriteDepot)
};
