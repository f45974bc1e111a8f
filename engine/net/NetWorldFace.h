// What network objects and the sender checks ask of the world: entities, avatars and brains are
// the world's, a floor above the transport, so the questions are declared here and answered at
// link time by engine/world/NetWorldFace.cpp. The pointers stay opaque on this side.
#pragma once

#include "foundation/core/ZarnithTypes.h"

struct ZCEulerRot;
struct ZCVector3;
class ZEEntity;
class ZOAvatar;
class ZOClass;
class ZONetworkObject;
class ZOObject;
class ZUNetConnection;

// inConnection is the connection of the avatar marked as the next host.
bool ZFIsNextHostConnection(ZUNetConnection* inConnection);
// inObject as an avatar; null when it is null or no avatar.
ZOAvatar* ZFAsAvatar(ZOObject* inObject);
// The connection inAvatar's machine speaks over; null for a local or unconnected one.
ZUNetConnection* ZFGetAvatarConnection(ZOAvatar* inAvatar);
// The avatar whose machine may call inObject's functions on the host: an avatar logic's
// avatar, else a proxyable object's mProxyOwner; null when it has none.
ZOAvatar* ZFGetOwningAvatar(ZONetworkObject* inObject);
// The avatar that plays inEntity; null without one.
ZOAvatar* ZFGetEntityAvatar(ZEEntity* inEntity);
// inClass is a local brain class (such objects are never created on clients by the host).
bool ZFIsLocalBrainClass(const ZOClass* inClass);
// inClass is an entity class.
bool ZFIsEntityClass(const ZOClass* inClass);
// What an entity's create message carries: its avatar's channel ID (0 without avatar), its
// location and its yaw's low 16 bits.
void ZFGetEntityCreateFields(ZEEntity* inEntity, uint32& outAvatarChannel, ZCVector3& outLocation,
                             uint16& outYaw);
// The universe has a sector that entities can be spawned into.
bool ZFCanSpawnEntities();
// An entity of inClass spawned into the universe's spawn sector from inTemplate (an entity
// template or null); null when the spawn fails.
ZOObject* ZFSpawnEntity(ZOClass* inClass, const ZCVector3& inLocation, const ZCEulerRot& inRotation,
                        ZOAvatar* inAvatar, ZOObject* inTemplate);
// Destroys inEntity.
void ZFDestroyEntity(ZEEntity* inEntity);
// After replicated members of inEntity arrived: its donks' skip flags follow what changed.
void ZFUpdateEntityDonkSkipFlags(ZEEntity* inEntity);
// A refused create takes back its entity: destroyed, and out of its sector.
void ZFTakeBackCreatedEntity(ZEEntity* inEntity);
