// The game's inventory-object depots and what they share: which objects a bot may be handed at
// each difficulty.
#pragma once

#include "engine/world/Inventory.h"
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
