// The world's answers to what the navigation mesh asks of entities (engine/nav/NavWorldFace.h).
#include "engine/nav/NavWorldFace.h"

#include "engine/mesh/Donks.h"
#include "engine/world/Entities.h"
#include "engine/world/Universe.h"

ZEEntity* ZFNavGetDonkOwner(ZODonk* inDonk)
{
  return inDonk ? inDonk->mOwner : nullptr;
}

bool ZFNavIsEntityOfClass(ZEEntity* inEntity, const ZOClass* inClass)
{
  return inEntity && inClass && inEntity->IsOfClass(inClass);
}

// The entity must not be null here, nor in the template, location and scale getters below; the
// owner, class, main-donk and path queries accept null.
ZPBool ZFNavGetCanBlock(ZEEntity* inEntity)
{
  return inEntity->mCanBlock;
}

ZOObject* ZFNavGetTemplate(ZEEntity* inEntity)
{
  return inEntity->mTemplate;
}

// Refers to the entity's own field, so it follows later moves and must not outlive the entity.
const ZCVector3& ZFNavGetLocation(ZEEntity* inEntity)
{
  return inEntity->mLocation;
}

const ZCVector3& ZFNavGetScale(ZEEntity* inEntity)
{
  return inEntity->mScale;
}

ZOVisibleDonk* ZFNavGetMainDonk(ZEEntity* inEntity)
{
  return inEntity ? inEntity->mMainDonk : nullptr;
}

// Appends without clearing: earlier entries stay, and without a universe the array is left as it
// was.
void ZFNavCollectUniverseEntities(ZUArray<ZEEntity*>& outEntities)
{
  if (!gUniverse)
    return;
  for (ZUEntityIterator it(ZEEntity::sClass); it.IsValid(); it.Next())
    outEntities.Append(it.GetCurrent());
}

ZUString ZFNavGetFullPath(ZEEntity* inEntity)
{
  return inEntity ? inEntity->GetFullPath() : ZUString();
}
