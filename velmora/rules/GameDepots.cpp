// The game's inventory-object depots: the bot filter of the random depot.
#include "velmora/rules/GameDepots.h"

ZREFL_DEFINE_RECORD(ZCInventoryObjectsAllowedByDifficulty, ZCINVENTORYOBJECTSALLOWEDBYDIFFICULTY_MEMBERS)

void ZFFilterCandidatesForBot(ZUArray<ZOInventoryObject*>& ioCandidates,
                              const ZUArray<ZCInventoryObjectsAllowedByDifficulty>& inApproved, int32 inDifficulty)
{
  if (!inApproved.IsValidIndex(inDifficulty))
    return;
  const ZUArray<ZOInventoryObject*>& acceptable = inApproved[inDifficulty].mAcceptablePowerups;
  for (int32 i = ioCandidates.GetLength() - 1; i >= 0; --i)
  {
    if (!acceptable.Contains(ioCandidates[i]))
      ioCandidates.RemoveAt(i);
  }
}
