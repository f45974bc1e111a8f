// The collision faces of a donk as movement sees them: the donk's own list (none of the stock
// donks keeps one, so a rotating obstacle pushes nothing), or a test's override.
#include "engine/physics/CollisionOverride.h"

#include "engine/mesh/Donks.h"

ZICollisionOverride* gCollisionOverride = nullptr;

ZUArray<ZCTriangle3>* ZFGetDonkCollisionFaces(ZOVisibleDonk* inDonk)
{
  if (gCollisionOverride)
    return gCollisionOverride->GetCollisionFaces(inDonk);
  return inDonk ? inDonk->GetCollisionFaces() : nullptr;
}
