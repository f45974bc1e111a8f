// The world's answers to what network objects and the sender checks ask of it
// (engine/net/NetWorldFace.h).
#include "engine/net/NetWorldFace.h"

#include "engine/world/Avatar.h"
#include "engine/world/AvatarLogic.h"
#include "engine/world/Entities.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "foundation/core/GlobalFunctions.h"

bool ZFIsNextHostConnection(ZUNetConnection* inConnection)
{
  if (!gUniverse)
    return false;
  for (ZOAvatar* avatar : gUniverse->mAvatars)
  {
    // Empty avatar slots are skipped, and both the next-host mark and the connection must match on
    // the same avatar.
    if (avatar && avatar->mIsNextHost && avatar->mConnection == inConnection)
      return true;
  }
  return false;
}

// A checked downcast: null for a null object, for one of another class, or while the avatar class
// is not registered.
ZOAvatar* ZFAsAvatar(ZOObject* inObject)
{
  if (!inObject || !ZOAvatar::sClass || !inObject->IsOfClass(ZOAvatar::sClass))
    return nullptr;
  return static_cast<ZOAvatar*>(inObject);
}

ZUNetConnection* ZFGetAvatarConnection(ZOAvatar* inAvatar)
{
  return inAvatar->mConnection;
}

// An avatar logic names its player in mAvatar, other proxyable objects in mProxyOwner. Either goes
// through ZFAsAvatar, so a missing owner, or one that is not an avatar, gives null.
ZOAvatar* ZFGetOwningAvatar(ZONetworkObject* inObject)
{
  ZOObject* owner = nullptr;
  if (ZOAvatarLogic::sClass && inObject->IsOfClass(ZOAvatarLogic::sClass))
    owner = static_cast<ZOAvatarLogic*>(inObject)->mAvatar;
  else if (ZOProxyableNetworkObject::sClass && inObject->IsOfClass(ZOProxyableNetworkObject::sClass))
    owner = static_cast<ZOProxyableNetworkObject*>(inObject)->mProxyOwner;
  return ZFAsAvatar(owner);
}

ZOAvatar* ZFGetEntityAvatar(ZEEntity* inEntity)
{
  return inEntity->mAvatar;
}

bool ZFIsLocalBrainClass(const ZOClass* inClass)
{
  return ZOLocalBrain::sClass && inClass && inClass->IsChildOf(ZOLocalBrain::sClass);
}

// Unlike the brain test above, inClass must not be null here.
bool ZFIsEntityClass(const ZOClass* inClass)
{
  return ZEEntity::sClass && inClass->IsChildOf(ZEEntity::sClass);
}

void ZFGetEntityCreateFields(ZEEntity* inEntity, uint32& outAvatarChannel, ZCVector3& outLocation,
                             uint16& outYaw)
{
  // A player's ship is always created with its avatar.
  if (inEntity->mClass->mID == ZUID(u"SkirmishShip", 1))
  {
    ZFAssert(inEntity->mAvatar);
    ZFAssert(inEntity->mAvatar && inEntity->mAvatar->mNetChannelIndex);
  }
  // Channel 0 stands for an entity without an avatar, which is why the assertion above wants a
  // ship's channel to be nonzero.
  outAvatarChannel = inEntity->mAvatar ? static_cast<uint32>(inEntity->mAvatar->mNetChannelIndex) : 0;
  // Keeps the low 16 bits, which drops whole turns of 65536 units: a yaw of 70000 goes out as
  // 4464, and -16384 as 49152, the same heading.
  outYaw = static_cast<uint16>(inEntity->mRotation.mYaw);
  outLocation = inEntity->mLocation;
}

bool ZFCanSpawnEntities()
{
  return gUniverse && gUniverse->mSpawnSector;
}

// Uses gUniverse unchecked, so ZFCanSpawnEntities must have answered true first.
ZOObject* ZFSpawnEntity(ZOClass* inClass, const ZCVector3& inLocation, const ZCEulerRot& inRotation,
                        ZOAvatar* inAvatar, ZOObject* inTemplate)
{
  ZEEntity* entityTemplate = inTemplate ? inTemplate->AsEntity() : nullptr;
  return gUniverse->SpawnEntity(inClass, inLocation, inRotation, inAvatar, entityTemplate);
}

void ZFDestroyEntity(ZEEntity* inEntity)
{
  inEntity->Destroy();
}

void ZFUpdateEntityDonkSkipFlags(ZEEntity* inEntity)
{
  inEntity->UpdateDonkSkipFlags();
}

// The entity is still read after Destroy, so its memory must outlast that call. mSector is cleared
// last because the removal from the sector's list goes through it; an entity in no sector skips
// the removal.
void ZFTakeBackCreatedEntity(ZEEntity* inEntity)
{
  inEntity->Destroy();
  if (inEntity->mSector)
    inEntity->mSector->mEntities.Remove(inEntity);
  inEntity->mSector = nullptr;
}
