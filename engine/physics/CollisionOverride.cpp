// The collision faces of a donk as movement sees them until the collision module lands: donks
// carry none, so only an installed override gives any.
#include "engine/physics/CollisionOverride.h"

#include "engine/mesh/Donks.h"

ZICollisionOverride* gCollisionOverride = nullptr;

ZUArray<ZCTriangle3>* ZFGetDonkCollisionFaces(ZOVisibleDonk* inDonk)
{
  if (gCollisionOverride)
    return gCollisionOverride->GetCollisionFaces(inDonk);
  return inDonk ? inDonk->GetCollisionFaces() : nullptr;
}
