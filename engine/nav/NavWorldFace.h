// What the navigation mesh asks of entities: entities are the world's, a floor above navigation,
// so the questions are declared here and answered at link time by engine/world/NavWorldFace.cpp.
// The pointers stay opaque on this side.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

struct ZCVector3;
class ZEEntity;
class ZOClass;
class ZODonk;
class ZOObject;
class ZOVisibleDonk;

// The entity that owns inDonk; null for a null donk or one without owner.
ZEEntity* ZFNavGetDonkOwner(ZODonk* inDonk);
// inEntity's class is inClass or derives from it.
bool ZFNavIsEntityOfClass(ZEEntity* inEntity, const ZOClass* inClass);
ZPBool ZFNavGetCanBlock(ZEEntity* inEntity);
ZOObject* ZFNavGetTemplate(ZEEntity* inEntity);
const ZCVector3& ZFNavGetLocation(ZEEntity* inEntity);
const ZCVector3& ZFNavGetScale(ZEEntity* inEntity);
ZOVisibleDonk* ZFNavGetMainDonk(ZEEntity* inEntity);
// Every entity of the universe, sectors in order and each sector's entities in order, null and
// garbage entries left out (none without a universe).
void ZFNavCollectUniverseEntities(ZUArray<ZEEntity*>& outEntities);
ZUString ZFNavGetFullPath(ZEEntity* inEntity);
