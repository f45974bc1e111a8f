/*
 * Runs the entity operations of the strudel scripts. One firing calls DoTheStrudel, which reads
 * named input pins from the environment, acts on the entity, inventory, team or factory found
 * there, and then writes a result pin or appends an output index. The helpers at the top do the
 * shared work of finding the local avatar, resolving an inventory and item, and checking factory
 * targets. Fields on an operation hold the script's own values, and the inventory and faction
 * operations also store pin values in them, so these carry state from one firing to the next.
 * Dealing damage and changing scores stop early on a network client.
 */
#include "engine/script/StrudelEntityOperations.h"

#include "engine/net/NetRole.h"
#include "engine/net/ParamBlocks.h"
#include "engine/script/StrudelPins.h"
#include "engine/world/Avatar.h"
#include "engine/world/AvatarLogic.h"
#include "engine/world/DestructibleEntity.h"
#include "engine/world/Entities.h"
#include "engine/world/GameLogic.h"
#include "engine/world/Inventory.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Sectors.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/platform/PlatformFunctions.h"

// The second argument is the member list macro that the header defines beside each class.
// Operations that work through pins alone pass an empty list, but still need their line here.
ZREFL_DEFINE_CLASS(ZOSOGetLocalPlayerEntity, ZOSOGETLOCALPLAYERENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetLocalPlayerBrain, ZOSOGETLOCALPLAYERBRAIN_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetEntityIsDamageable, ZOSOSETENTITYISDAMAGEABLE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetEntityLocation, ZOSOGETENTITYLOCATION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetEntityLocation, ZOSOSETENTITYLOCATION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetEntityByID, ZOSOGETENTITYBYID_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOEntityDistanceBetweenSphereBounds, ZOSOENTITYDISTANCEBETWEENSPHEREBOUNDS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetCollision, ZOSOSETCOLLISION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSODoDamage, ZOSODODAMAGE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSODamageDestructibleEntity, ZOSODAMAGEDESTRUCTIBLEENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGiveInventory, ZOSOGIVEINVENTORY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSORemoveInventory, ZOSOREMOVEINVENTORY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOCheckInventory, ZOSOCHECKINVENTORY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOChangeFactionScore, ZOSOCHANGEFACTIONSCORE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOChangeScore, ZOSOCHANGESCORE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOEntityFactorySetOffset, ZOSOENTITYFACTORYSETOFFSET_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOEntityFactorySetVelocity, ZOSOENTITYFACTORYSETVELOCITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOEntityFactorySetRotation, ZOSOENTITYFACTORYSETROTATION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOEntityFactorySetRotationVelocity, ZOSOENTITYFACTORYSETROTATIONVELOCITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOEntityFactorySetSpawnTime, ZOSOENTITYFACTORYSETSPAWNTIME_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOEntityFactorySetTimeToLive, ZOSOENTITYFACTORYSETTIMETOLIVE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOEntityFactorySetTemplates, ZOSOENTITYFACTORYSETTEMPLATES_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOEntityFactoryForceSpawn, ZOSOENTITYFACTORYFORCESPAWN_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOEntityFactoryDestroyActiveEntities, ZOSOENTITYFACTORYDESTROYACTIVEENTITIES_MEMBERS)

namespace
{
// The first local player avatar that is there. The list must not be empty (an error in the
// caller); a list of empty entries gives none.
ZOAvatar* FirstLocalPlayerAvatar()
{
  // No universe yet is an ordinary case and gives null quietly, whereas an empty avatar list
  // raises the assertion below.
  if (!gUniverse)
    return nullptr;
  if (!(gUniverse->mLocalPlayerAvatars.GetLength() > 0))
  {
    // The return that follows covers the case where ZFAssertFailed comes back, so callers then see
    // the same null as for a list without avatars.
    ZFAssertFailed("gUniverse->mLocalPlayerAvatars.GetLength() > 0", "Strudel", __LINE__);
    return nullptr;
  }
  // List order decides: with entries null, A, B the result is A, and B is not looked at.
  for (ZOAvatar* avatar : gUniverse->mLocalPlayerAvatars)
    if (avatar)
      return avatar;
  return nullptr;
}

// The current game logic as a ZOGameLogic, or null when there is none or it is of another class.
// The class test has to precede the static_cast, which checks nothing itself.
ZOGameLogic* EntityOpsGameLogic()
{
  ZOObject* logic = ZFGetGameLogic();
  return logic && logic->IsOfClass(ZOGameLogic::sClass) ? static_cast<ZOGameLogic*>(logic) : nullptr;
}

// Goes from an avatar to its logic object, giving null as soon as one link is absent or the owner
// is of another class. Callers may therefore pass a null avatar.
ZOAvatarLogic* AvatarLogicOf(ZOAvatar* inAvatar)
{
  if (!inAvatar || !inAvatar->mAvatarLogic)
    return nullptr;
  // mAvatarLogic is reached as an interface, so the object behind it must be fetched before its
  // class can be tested and cast.
  ZOObject* owner = inAvatar->mAvatarLogic->GetInterfaceOwner();
  return owner && owner->IsOfClass(ZOAvatarLogic::sClass) ? static_cast<ZOAvatarLogic*>(owner) : nullptr;
}

// Steps 1 to 3 of the inventory operations: the entity (with an inventory) and the item, each
// stored in the operation's field for later firings. Null when there is no entity to work on.
ZCInventory* ResolveInventory(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment,
                              ZEEntity*& ioEntity, ZOInventoryObject*& ioItem)
{
  // An entity on the pin wins over the stored one. If it has no inventory the firing ends here and
  // the stored entity stays as it was; there is no fallback to it. The stored entity serves only
  // when the pin yields none, and its inventory is tested again because it may have changed since
  // the last firing.
  if (ZEEntity* entity = ZStrudelPins::ReadEntity(inOperation, inEnvironment, u"Entity"))
  {
    if (!entity->GetInventory())
      return nullptr;
    ioEntity = entity;
  }
  else if (!ioEntity || !ioEntity->GetInventory())
  {
    return nullptr;
  }
  // A null or wrongly typed item leaves ioItem alone instead of clearing it. If one firing
  // resolved item A and the next finds the pin empty, the operation still works on A.
  ZOObject* item = ZStrudelPins::ReadObject(inOperation, inEnvironment, u"Item");
  if (item && item->IsOfClass(ZOInventoryObject::sClass))
    ioItem = static_cast<ZOInventoryObject*>(item);
  return ioEntity->GetInventory();
}

// Every object of "Targets" as a factory, all checked before any is changed; anything else is
// an error in the script's data and stops the program (false).
bool CollectFactories(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment,
                      ZUArray<ZEEntityFactory*>& outFactories)
{
  // An empty "Targets" pin is no error: the result is true with nothing collected, and the
  // callers' loops then do nothing.
  ZUArray<ZOObject*> targets;
  ZStrudelPins::ReadObjects(inOperation, inEnvironment, u"Targets", targets);
  for (ZOObject* target : targets)
  {
    // A null entry counts as a wrong target too. On failure outFactories may already hold the
    // factories that came before it, so callers must not use the list unless the result is true.
    if (!target || !target->IsOfClass(ZEEntityFactory::sClass))
    {
      static const ZChar kText[] =
          u"Designer: you have an object hooked up to a EntityFactory strudel operation that is not an EntityFactory!";
      // The box has to come first, since the fatal error that follows ends the program.
      ZFShowMessageBox(kText, nullptr, 0);
      ZFFatalError(u"%ls", kText);
      return false;
    }
    outFactories.Append(static_cast<ZEEntityFactory*>(target));
  }
  return true;
}
}  // namespace

void ZOSOGetLocalPlayerEntity::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // mMainEntity is written as it stands, so an avatar without a main entity puts null on the pin.
  ZOAvatar* avatar = FirstLocalPlayerAvatar();
  // Only empty entries: nothing to report, so nothing is written.
  if (avatar)
    ZStrudelPins::WriteObject(this, ioEnvironment, u"Entity", avatar->mMainEntity);
}

void ZOSOGetLocalPlayerBrain::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOAvatar* avatar = FirstLocalPlayerAvatar();
  // The brain is held as an interface while the pin takes an object, hence the owner. An avatar
  // without a brain writes null, which differs from having no avatar, where the pin is left
  // untouched.
  if (avatar)
    ZStrudelPins::WriteObject(this, ioEnvironment, u"Brain", avatar->mBrain ? avatar->mBrain->GetInterfaceOwner() : nullptr);
}

void ZOSOSetEntityIsDamageable::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // The integer pin is reduced to a flag: 5 gives 1, while 0 and -1 both give 0. Without an entity
  // the flag pin is not even read.
  if (ZEEntity* entity = ZStrudelPins::ReadEntity(this, ioEnvironment, u"Entity"))
    entity->mIsDamageable = ZStrudelPins::ReadInt(this, ioEnvironment, u"IsDamageable") > 0 ? 1 : 0;
}

void ZOSOGetEntityLocation::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZEEntity* entity = ZStrudelPins::ReadEntity(this, ioEnvironment, u"Entity");
  // The pin is written even without an entity, so a reader gets the origin and not a value left
  // from an earlier firing.
  ZStrudelPins::WriteVector3(this, ioEnvironment, u"EntityLocation", entity ? entity->mLocation : ZCVector3(0.0f, 0.0f, 0.0f));
}

void ZOSOSetEntityLocation::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZEEntity* entity = ZStrudelPins::ReadEntity(this, ioEnvironment, u"Entity");
  if (!entity)
    return;
  // Taken as a copy so that the entity keeps its orientation, and so that the value passed stays
  // the same even if the call rewrites mRotation while it runs.
  const ZCEulerRot rotation = entity->mRotation;
  entity->SetLocationAndRotation(ZStrudelPins::ReadVector3(this, ioEnvironment, u"EntityLocation"), rotation, 1);
}

void ZOSOGetEntityByID::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // The emptiness test must come before the indexing below, which needs a last element.
  if (!gUniverse || gUniverse->mSectors.IsEmpty())
    return;
  // The search covers just the last sector of the list; an entity that lives in an earlier one is
  // not found.
  ZOSector* sector = gUniverse->mSectors[gUniverse->mSectors.GetLastIndex()];
  if (!sector)
    return;
  for (ZEEntity* entity : sector->mEntities)
  {
    // Identifiers are compared as text, so mEntityID must have exactly the form ToString produces.
    // Each entity looked at costs one conversion, which makes this a linear search best kept out
    // of frequently fired scripts.
    if (entity && entity->mID.ToString() == mEntityID)
    {
      ZStrudelPins::WriteObject(this, ioEnvironment, u"Entity", entity);
      return;
    }
  }
}

void ZOSOEntityDistanceBetweenSphereBounds::GetDisplayName(ZUString& outName) const
{
  outName = ZUString(u"Get Distance Between Entity Bounding Spheres");
}

void ZOSOEntityDistanceBetweenSphereBounds::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                         ZUArray<int32>*)
{
  ZEEntity* a = ZStrudelPins::ReadEntity(this, ioEnvironment, u"EntityA");
  ZEEntity* b = ZStrudelPins::ReadEntity(this, ioEnvironment, u"EntityB");
  // -1 stands for a missing entity on either pin, so scripts should test for it before comparing
  // distances.
  ZStrudelPins::WriteFloat(this, ioEnvironment, u"Distance", a && b ? a->GetDistanceBetweenSphereBounds(b) : -1.0f);
}

void ZOSOSetCollision::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZUArray<ZOObject*> objects;
  ZStrudelPins::ReadObjects(this, ioEnvironment, u"EntitiesToSet", objects);
  for (ZOObject* object : objects)
  {
    // Objects that are no entities, and entities without a main donk, are passed over quietly; the
    // rest of the list is still handled.
    ZEEntity* entity = object ? object->AsEntity() : nullptr;
    if (!entity || !entity->mMainDonk)
      continue;
    ZOVisibleDonk* donk = entity->mMainDonk;
    // Skips an entity only if all three flags already match, which also saves the network call.
    // With both switches requested on, an entity that blocks but does not collide still goes
    // through the full update.
    if (entity->mCanBlock == mMovementBlocking && donk->mIsMovementBlocking == mMovementBlocking &&
        donk->mIsMovementColliding == mCollidable)
      continue;
    donk->mIsMovementBlocking = mMovementBlocking;
    // Unlike the two blocking flags, which are plain writes, colliding is changed through its
    // setter; keep it that way so that the setter's own work is not bypassed.
    donk->SetMovementColliding(mCollidable);
    entity->mCanBlock = mMovementBlocking;
    // A client changes its own copy only: the call goes out from where the state is decided.
    if (!mShouldReplicateToClients || !entity->mShouldReplicate || ZFIsClient())
      continue;
    // The index is looked up for each entity, because the list may mix classes and each class has
    // its own function map.
    int32 index = -1;
    if (!entity->mClass->mReceiveFunctionMap.Get(ZUID(u"SetCollisionMembers", 1), index))
    {
      // By now the local flags of this entity are already changed, and the return leaves the
      // remaining entities untouched.
      ZFFatalError(u"Couldn't find function 'SetCollisionMembers' in class '%ls'", entity->mClass->mID.GetName());
      return;
    }
    // Carries the same two values that were just applied here, so the receiving side is asked for
    // the same state.
    ZCPBSetCollisionMembers block;
    block.inMovementBlocking = mMovementBlocking;
    block.inMovementColliding = mCollidable;
    entity->SendCall(index, &block, false);
  }
}

void ZOSODoDamage::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  if (ZFIsClient())
    return;
  ZEEntity* target = ZStrudelPins::ReadEntity(this, ioEnvironment, u"Target");
  if (!target)
    return;
  ZOObject* dealer = ZStrudelPins::ReadObject(this, ioEnvironment, u"DamageDealer");
  // Only a local brain leads to an avatar. With any other dealer, or none, the damage is still
  // dealt, with a null avatar.
  ZOAvatar* avatar =
      dealer && dealer->IsOfClass(ZOLocalBrain::sClass) ? static_cast<ZOLocalBrain*>(dealer)->mAvatar : nullptr;
  // A link decides, not the value it carries: with mDamageToDeal at 25, an unlinked pin deals 25,
  // but a linked pin reading 0 deals 0.
  const float damage = ZStrudelPins::LinkedPin(this, u"Damage") ? ZStrudelPins::ReadFloat(this, ioEnvironment, u"Damage")
                                                  : static_cast<float>(mDamageToDeal);
  target->TakeDamage(damage, avatar);
}

void ZOSODamageDestructibleEntity::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  if (ZFIsClient())
    return;
  ZOObject* object = ZStrudelPins::ReadObject(this, ioEnvironment, u"DestructibleEntity");
  if (!object || !object->IsOfClass(ZEDestructibleRigidMeshEntity::sClass))
    return;
  // The upcast makes the call resolve against the TakeDamage that ZEEntity declares, whatever the
  // derived class declares under that name. No avatar is named as the dealer.
  static_cast<ZEEntity*>(static_cast<ZEDestructibleRigidMeshEntity*>(object))
      ->TakeDamage(ZStrudelPins::ReadFloat(this, ioEnvironment, u"Damage"), nullptr);
}

void ZOSOGiveInventory::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  // Without an inventory to work on, no output is appended at all; this is distinct from output 1,
  // which reports that the item was not added.
  ZCInventory* inventory = ResolveInventory(this, ioEnvironment, mTargetObject, mObjectToAdd);
  if (!inventory)
    return;
  // A missing item counts as a failure and takes output 1, the same as AddItem returning null.
  const bool added = mObjectToAdd && inventory->AddItem(mObjectToAdd, mQuantity) != nullptr;
  ioOutputs->Append(added ? 0 : 1);
}

void ZOSORemoveInventory::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  ZCInventory* inventory = ResolveInventory(this, ioEnvironment, mEntityToRemoveFrom, mObjectToRemove);
  if (!inventory)
    return;
  // The item comes first and the name is just the substitute. Since ResolveInventory keeps an item
  // once found, later firings go on removing by item even when the pin is empty.
  const bool removed = mObjectToRemove ? inventory->RemoveItem(mObjectToRemove, mQuantity)
                                       : inventory->RemoveItems(mTargetObjectName, mQuantity);
  ioOutputs->Append(removed ? 0 : 1);
}

void ZOSOCheckInventory::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  ZCInventory* inventory = ResolveInventory(this, ioEnvironment, mEntityToCheck, mObjectToCheckFor);
  if (!inventory)
    return;
  const int32 held = mObjectToCheckFor ? inventory->CountItems(mObjectToCheckFor)
                                       : inventory->CountItemsByName(mTargetObjectName);
  // The tests run from strongest to weakest. With mQuantity 3, holding 5 gives output 0, holding 2
  // gives 1 and holding none gives 2. With mQuantity 0 the first test passes even for an empty
  // inventory.
  ioOutputs->Append(held >= mQuantity ? 0 : held >= 1 ? 1 : 2);
}

void ZOSOChangeFactionScore::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // Refused before the pins are read, so a client leaves the stored faction and increment
  // unchanged.
  if (ZFIsClient())
  {
    ZFShowMessageBox(u"You can't call ZOSOChangeFactionScore on the client!", nullptr, 0);
    return;
  }
  // Zero means "not set, ask the pin". If the pin gives 2, the field becomes 2 and a later pin
  // value of 3 is ignored; if the pin gives 0, the field is still unset and the next firing reads
  // again.
  if (mFaction == 0)
    mFaction = ZStrudelPins::ReadInt(this, ioEnvironment, u"Faction");
  if (mScoreIncrement == 0.0f)
    mScoreIncrement = ZStrudelPins::ReadFloat(this, ioEnvironment, u"Score");
  ZOGameLogic* logic = EntityOpsGameLogic();
  if (!logic)
    return;
  // The loop does not stop at the first match: two teams with the same faction each receive the
  // full increment.
  for (ZOTeam* team : logic->mTeams)
    if (team && team->mFaction == mFaction)
      team->AddScore(mScoreIncrement);
}

void ZOSOChangeScore::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  if (ZFIsClient())
  {
    ZFShowMessageBox(u"You can't call ZOSOChangeScore on the client!", nullptr, 0);
    return;
  }
  ZOObject* target = ZStrudelPins::ReadObject(this, ioEnvironment, u"Target");
  if (!target || !target->IsOfClass(ZOAvatar::sClass))
    return;
  // The score is read anew at each firing and not stored, unlike in the faction operation.
  if (ZOAvatarLogic* logic = AvatarLogicOf(static_cast<ZOAvatar*>(target)))
    logic->AddScore(ZStrudelPins::ReadInt(this, ioEnvironment, u"Score"));
}

// ---- Entity factories ----

void ZOSOEntityFactorySetOffset::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // The pattern shared by the factory operations: collect first, change afterwards, so one wrong
  // target means that no factory is changed.
  ZUArray<ZEEntityFactory*> factories;
  if (CollectFactories(this, ioEnvironment, factories))
    for (ZEEntityFactory* factory : factories)
    {
      factory->mOffsetMin = mOffsetMin;
      factory->mOffsetMax = mOffsetMax;
    }
}

void ZOSOEntityFactorySetVelocity::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZUArray<ZEEntityFactory*> factories;
  if (CollectFactories(this, ioEnvironment, factories))
    for (ZEEntityFactory* factory : factories)
    {
      factory->mVelocityMin = mVelocityMin;
      factory->mVelocityMax = mVelocityMax;
    }
}

void ZOSOEntityFactorySetRotation::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZUArray<ZEEntityFactory*> factories;
  if (CollectFactories(this, ioEnvironment, factories))
    for (ZEEntityFactory* factory : factories)
    {
      factory->mRotationMin = mRotationMin;
      factory->mRotationMax = mRotationMax;
    }
}

void ZOSOEntityFactorySetRotationVelocity::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                        ZUArray<int32>*)
{
  ZUArray<ZEEntityFactory*> factories;
  if (CollectFactories(this, ioEnvironment, factories))
    for (ZEEntityFactory* factory : factories)
    {
      factory->mRotationVelocityMin = mRotationVelocityMin;
      factory->mRotationVelocityMax = mRotationVelocityMax;
    }
}

void ZOSOEntityFactorySetSpawnTime::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // The two bounds are copied as they stand, without being put in order, so the script's data must
  // already have the minimum below the maximum.
  ZUArray<ZEEntityFactory*> factories;
  if (CollectFactories(this, ioEnvironment, factories))
    for (ZEEntityFactory* factory : factories)
    {
      factory->mSpawnTimeMin = mSpawnTimeMin;
      factory->mSpawnTimeMax = mSpawnTimeMax;
    }
}

void ZOSOEntityFactorySetTimeToLive::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZUArray<ZEEntityFactory*> factories;
  if (CollectFactories(this, ioEnvironment, factories))
    for (ZEEntityFactory* factory : factories)
    {
      factory->mTimeToLiveMin = mTimeToLiveMin;
      factory->mTimeToLiveMax = mTimeToLiveMax;
    }
}

void ZOSOEntityFactorySetTemplates::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // The assignment replaces a factory's template list and does not add to it; an empty list here
  // leaves the factory with no templates.
  ZUArray<ZEEntityFactory*> factories;
  if (CollectFactories(this, ioEnvironment, factories))
    for (ZEEntityFactory* factory : factories)
      factory->mEntityTemplates = mEntityTemplates;
}

void ZOSOEntityFactoryForceSpawn::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // The quantity applies per factory: two targets with mQuantity 3 make six SpawnEntity calls, the
  // first factory finishing its three before the second starts. Zero or a negative quantity spawns
  // nothing.
  ZUArray<ZEEntityFactory*> factories;
  if (CollectFactories(this, ioEnvironment, factories))
    for (ZEEntityFactory* factory : factories)
      for (int32 i = 0; i < mQuantity; ++i)
        factory->SpawnEntity();
}

void ZOSOEntityFactoryDestroyActiveEntities::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                          ZUArray<int32>*)
{
  // The targets are checked as a whole before anything is destroyed, which matters here because
  // destruction cannot be taken back.
  ZUArray<ZEEntityFactory*> factories;
  if (CollectFactories(this, ioEnvironment, factories))
    for (ZEEntityFactory* factory : factories)
      factory->DestroyActiveEntities();
}
