/*
 * Reuses finished effects and template entities instead of building new ones. A returned object is
 * parked on the list its particle system or template points to by index, and a later spawn takes
 * it from there. The two spawn functions ask the pool first when pooling is wanted and a local
 * camera is near, and build a new object when the pool gives null. EOF_IsPooled and
 * EOF_IsDestroyed stay set while an object is parked and are cleared once it is back in the world.
 */
#include "engine/world/ParticleAndTemplatePool.h"

#include "engine/audio/AudioDriver.h"
#include "engine/net/NetSessionFace.h"
#include "engine/net/NetworkObject.h"
#include "engine/script/Strudel.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"

ZREFL_DEFINE_CLASS(ZEParticleSystemEntity, ZEPARTICLESYSTEMENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZEReplicateParticleSystemEntity, ZEREPLICATEPARTICLESYSTEMENTITY_MEMBERS)
ZREFL_DEFINE_RECORD(ZCPerSystemPool, ZCPERSYSTEMPOOL_MEMBERS)
ZREFL_DEFINE_RECORD(ZCPerTemplatePool, ZCPERTEMPLATEPOOL_MEMBERS)
ZREFL_DEFINE_CLASS(ZOParticleAndTemplatePool, ZOPARTICLEANDTEMPLATEPOOL_MEMBERS)

namespace
{
constexpr int32 kParticleSpawnLogLimit = 256;

// The pool of inSystem, made on first use.
ZCPerSystemPool& GetOrMakeSystemPool(ZUArray<ZCPerSystemPool>& ioPools, ZOParticleSystem* inSystem)
{
  // With three lists, an index of -1 or 3 is out of range: the system gets index 3 and the array
  // grows to four. The index is read before the append, so it names the new slot.
  if (inSystem->mIndexInPool < 0 || inSystem->mIndexInPool >= ioPools.GetLength())
  {
    inSystem->mIndexInPool = ioPools.GetLength();
    // Placement new constructs the record in the added slot, so its two arrays are valid before
    // the first Append.
    new (ioPools.AddEmpty()) ZCPerSystemPool();
  }
  return ioPools[inSystem->mIndexInPool];
}

// Unlike GetOrMakeSystemPool this adds no list, so asking for a system that has had nothing
// returned leaves its index untouched.
ZCPerSystemPool* FindSystemPool(ZUArray<ZCPerSystemPool>& ioPools, const ZOParticleSystem* inSystem)
{
  if (!inSystem || inSystem->mIndexInPool < 0 || inSystem->mIndexInPool >= ioPools.GetLength())
    return nullptr;
  return &ioPools[inSystem->mIndexInPool];
}

// A null entity, a missing main donk and a donk of another class all give null, so the result of a
// failed take can be passed straight in.
ZOParticleSystemDonk* ParticleDonkOf(const ZEEntity* inEntity)
{
  ZOVisibleDonk* donk = inEntity ? inEntity->mMainDonk : nullptr;
  return donk && donk->IsOfClass(ZOParticleSystemDonk::sClass) ? static_cast<ZOParticleSystemDonk*>(donk) : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// What the particles ask of the world.
// ---------------------------------------------------------------------------------------------

void ZFDestroyParticleDonkOwner(ZEEntity* inOwner)
{
  if (inOwner)
    inOwner->Destroy();
}

// Only the list entry goes; the donk itself is not destroyed. A donk that is not listed changes
// nothing.
void ZFRemoveDonkFromOwner(ZEEntity* inOwner, ZOVisibleDonk* inDonk)
{
  if (!inOwner)
    return;
  const int32 index = inOwner->mVisibleDonks.Find(inDonk);
  if (index >= 0)
    inOwner->mVisibleDonks.RemoveAt(index);
}

void ZFReturnParticleDonkToPool(ZOParticleSystemDonk* inDonk)
{
  if (gUniverse && gUniverse->mParticleAndTemplatePool)
  {
    // ReturnDonk does the removal from the world itself. Falling through would mark a parked donk
    // as garbage while the pool still lists it.
    gUniverse->mParticleAndTemplatePool->ReturnDonk(inDonk);
    return;
  }
  // No pool to park it in: it goes as an unpooled donk would.
  inDonk->RemoveFromWorld();
  inDonk->SetIsGarbage(true);
}

bool ZFIsParticleDonkOwnerInvisible(const ZEEntity* inOwner)
{
  return inOwner && inOwner->mInvisible;
}

// ---------------------------------------------------------------------------------------------
// The particle system entity and spawning effects.
// ---------------------------------------------------------------------------------------------

ZOParticleSystemDonk* ZEParticleSystemEntity::GetParticleDonk() const
{
  return ParticleDonkOf(this);
}

void ZEParticleSystemEntity::HandleStrudelOperation(ZOStrudelOperation* inOperation, int32 inInput,
                                                    ZUArray<int32>* ioOutputs)
{
  if (!inOperation || !inOperation->IsOfClass(ZOSOToggleEntity::sClass))
  {
    ZEEntity::HandleStrudelOperation(inOperation, inInput, ioOutputs);
    return;
  }
  ZOParticleSystemDonk* donk = GetParticleDonk();
  // Without a particle donk a toggle is dropped; it is not passed on to the base class.
  if (!donk)
    return;
  if (inInput == ETEK_On)
    donk->SetIsSpawning(1);
  else if (inInput == ETEK_Toggle)
    donk->SetIsSpawning(donk->IsSpawning() ? 0 : 1);
  else
    donk->SetIsSpawning(0);
}

void ZEReplicateParticleSystemEntity::OnCreateReplicated()
{
  ZEEntity::OnCreateReplicated();
  // This is a pooled spawn, so with no local camera within 1000 units it makes nothing. The sound
  // below is requested all the same.
  if (mParticleSystem)
    SpawnParticleSystem(mParticleSystem, mLocation, mInitialRotation, true, mVelocity);
  if (mSound && gAudioDriver)
    gAudioDriver->PlayPositionalSound(mSound, mLocation, ZCVector3(0.0f, 0.0f, 0.0f), 0.0f, 0, 1.0f, 1.0f, 1);
  // Its work is done: gone with the next tick.
  mTimeToLive = 0.01f;
}

ZUArray<ZCParticleSpawnRecord> gParticleSpawnLog;

// A pool hit only needs its donk restarted, while a new entity is given its donk, system and
// pooling flags here. Both paths then meet for the velocity and the log entry. Calls that return
// null are not logged.
ZEParticleSystemEntity* SpawnParticleSystem(ZOParticleSystem* inSystem, const ZCVector3& inLocation,
                                            const ZCEulerRot& inRotation, bool inShouldPool,
                                            const ZCVector3& inVelocity)
{
  // The spawn sector is checked before the pool is asked, because TakeParticleSystemEntity unlinks
  // the entity from its list before it looks at the sector.
  if (!inSystem || !gUniverse || !gUniverse->mSpawnSector)
    return nullptr;
  // This only logs: a spawn at exactly the origin still goes ahead.
  if (inLocation.mX == 0.0f && inLocation.mY == 0.0f && inLocation.mZ == 0.0f)
    ZFPrintf(gTextWriter, u"HOT TAMALE!");
  ZEEntity* entity = nullptr;
  if (inShouldPool)
  {
    // Pooled effects are cosmetic: far from every local camera they are not worth making.
    if (!gUniverse->IsNearLocalCamera(inLocation, 1000.0f))
      return nullptr;
    if (gUniverse->mParticleAndTemplatePool)
      entity = gUniverse->mParticleAndTemplatePool->TakeParticleSystemEntity(inSystem, inLocation, inRotation);
    if (ZOParticleSystemDonk* donk = ParticleDonkOf(entity))
      donk->SetIsSpawning(1);
  }
  // Reached by unpooled requests and by pooled ones for which nothing was parked.
  if (!entity)
  {
    entity = gUniverse->SpawnEntity(ZEParticleSystemEntity::sClass, inLocation, inRotation, nullptr, nullptr);
    ZOParticleSystemDonk* donk = ParticleDonkOf(entity);
    if (!donk)
    {
      // The class template brings no donk: the entity gets its own.
      donk = static_cast<ZOParticleSystemDonk*>(
          ZFCreateObject(ZOParticleSystemDonk::sClass, ZUID(), entity, nullptr, nullptr, 0));
      entity->mMainDonk = donk;
      entity->AddVisibleDonk(donk);
    }
    donk->SetParticleSystem(inSystem);
    donk->mSelfDestructWhenEmpty = inShouldPool ? 1 : 0;
    donk->SetIsSpawning(1);
    entity->mShouldPool = inShouldPool ? 1 : 0;
  }
  // Set on both paths, since a reused entity still has the velocity of its previous use.
  entity->mVelocity = inVelocity;
  entity->mMovementType = 0;
  // Dropping the oldest entry first keeps the log at its limit: at 256 records one goes, 255
  // remain, and the append makes 256 again.
  if (gParticleSpawnLog.GetLength() >= kParticleSpawnLogLimit)
    gParticleSpawnLog.RemoveAt(0);
  // The fourth field takes inShouldPool, so it tells that pooling was asked for, even when a new
  // entity had to be made.
  gParticleSpawnLog.Append(ZCParticleSpawnRecord{inSystem, inLocation, inRotation, inShouldPool, inVelocity});
  return static_cast<ZEParticleSystemEntity*>(entity);
}

// Hangs the effect on an existing entity as one more visible donk, so no particle system entity is
// made and nothing enters the spawn log. Unpooled requests skip the camera test and do not need
// the universe.
ZOParticleSystemDonk* ZOParticleSystem::SpawnOnEntity(ZEEntity* inEntity, const ZCVector3& inWorldLocation,
                                                      const ZCEulerRot& inRotation, bool inShouldPool)
{
  if (!inEntity)
    return nullptr;
  ZOParticleSystemDonk* donk = nullptr;
  if (inShouldPool)
  {
    if (!gUniverse || !gUniverse->IsNearLocalCamera(inWorldLocation, 1000.0f))
      return nullptr;
    if (gUniverse->mParticleAndTemplatePool)
      donk = gUniverse->mParticleAndTemplatePool->TakeParticleSystemDonk(this);
  }
  if (!donk)
  {
    donk = static_cast<ZOParticleSystemDonk*>(
        ZFCreateObject(ZOParticleSystemDonk::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    donk->SetParticleSystem(this);
    donk->mSelfDestructWhenEmpty = inShouldPool ? 1 : 0;
    // Here the donk itself is what gets parked, so it carries mShouldPool; SpawnParticleSystem
    // sets that on the entity.
    donk->mShouldPool = inShouldPool ? 1 : 0;
  }
  donk->mLocalContainer = inEntity;
  // The inverse matrix is read on the next lines, so it has to match the entity's current
  // placement first.
  inEntity->UpdateTransforms();
  // For an unrotated entity at x = 10 with scale 2, a world point at x = 14 becomes local x = 2.
  // The inverse's scale is 0.5, which the entity's 2 brings back to 1.
  donk->mLocation = inEntity->mWorldToObject.TransformPoint(inWorldLocation);
  // The entity's scale is undone so that the effect shows at its own size.
  donk->mScale = inEntity->mWorldToObject.GetScale();
  // Only the location is converted from world space; the rotation is stored as given.
  donk->mRotation = inRotation;
  donk->SetIsSpawning(1);
  inEntity->AddVisibleDonk(donk);
  // TakeParticleSystemDonk leaves both flags set. They are cleared after AddVisibleDonk, the same
  // order TakeParticleSystemEntity uses.
  donk->ClearFlags(EOF_IsDestroyed | EOF_IsPooled);
  return donk;
}

// ---------------------------------------------------------------------------------------------
// The pool.
// ---------------------------------------------------------------------------------------------

void ZOParticleAndTemplatePool::ReturnParticleSystemEntity(ZEEntity* inPSE)
{
  // The entity must already be destroyed, or it would be live and parked at once. ReturnDonk
  // expects the opposite and sets the flag itself.
  if (!inPSE->IsAnyFlags(EOF_IsDestroyed))
  {
    ZFAssertFailed("inPSE->IsDestroyed()", "ParticleAndTemplatePool", __LINE__);
    return;
  }
  ZOParticleSystemDonk* donk = ParticleDonkOf(inPSE);
  if (!donk || !donk->mParticleSystem)
  {
    // Nothing to index it by: it cannot be taken again, so it goes.
    inPSE->SetIsGarbage(true);
    return;
  }
  inPSE->mSector = nullptr;
  inPSE->SetFlags(EOF_IsPooled);
  // The cast is unchecked, so callers must pass a ZEParticleSystemEntity; the tests above look
  // only at its main donk.
  GetOrMakeSystemPool(mPerSystemPools, donk->mParticleSystem)
      .mParticleSystemEntities.Append(static_cast<ZEParticleSystemEntity*>(inPSE));
}

void ZOParticleAndTemplatePool::ReturnToPool(ZEEntity* inE)
{
  if (!inE->IsAnyFlags(EOF_IsDestroyed))
  {
    ZFAssertFailed("inE->IsDestroyed()", "ParticleAndTemplatePool", __LINE__);
    return;
  }
  // A refused entity is left as it was, neither parked nor marked as garbage.
  if (inE->mExportParticleSystemsAfterDeath)
  {
    ZFAssertFailed("!inE->mExportParticleSystemsAfterDeath", "ParticleAndTemplatePool", __LINE__);
    return;
  }
  ZEEntity* entityTemplate = inE->mTemplate ? inE->mTemplate->AsEntity() : nullptr;
  // The template is the key to the list, so an entity without one could not be found again.
  if (!entityTemplate)
  {
    inE->SetIsGarbage(true);
    return;
  }
  inE->mSector = nullptr;
  inE->SetFlags(EOF_IsPooled);
  // The same numbering as for systems, kept on the template: the first template to get an entity
  // back has index 0, the next 1.
  if (entityTemplate->mIndexInPool < 0 || entityTemplate->mIndexInPool >= mPerTemplatePools.GetLength())
  {
    entityTemplate->mIndexInPool = mPerTemplatePools.GetLength();
    new (mPerTemplatePools.AddEmpty()) ZCPerTemplatePool();
  }
  mPerTemplatePools[entityTemplate->mIndexInPool].mEntities.Append(inE);
}

// Detaches the donk from its owner, container and stream row before parking it. Because it sets
// EOF_IsDestroyed, a second return of the same parked donk stops at the first check and is not
// listed twice.
void ZOParticleAndTemplatePool::ReturnDonk(ZOParticleSystemDonk* inPSD)
{
  if (inPSD->IsAnyFlags(EOF_IsDestroyed))
  {
    ZFAssertFailed("!inPSD->IsAnyFlags( EOF_IsDestroyed )", "ParticleAndTemplatePool", __LINE__);
    return;
  }
  inPSD->RemoveFromWorld();
  inPSD->SetFlags(EOF_IsDestroyed);
  inPSD->mOwner = nullptr;
  // A fresh identity: the parked donk is nobody's named child any more.
  inPSD->SetID(ZUID(inPSD->mClass->mID, 2));
  inPSD->mLocalContainer = nullptr;
  if (inPSD->mStreamInfoObjectTableRowNum > 0)
  {
    inPSD->ClearStreamObjectTableRow();
    inPSD->mStreamInfoObjectTableRowNum = -1;
  }
  inPSD->SetFlags(EOF_IsPooled);
  if (!inPSD->mParticleSystem)
  {
    inPSD->SetIsGarbage(true);
    return;
  }
  GetOrMakeSystemPool(mPerSystemPools, inPSD->mParticleSystem).mParticleSystemDonks.Append(inPSD);
}

// Hands the donk over still flagged and without a container; the caller attaches it and clears the
// flags.
ZOParticleSystemDonk* ZOParticleAndTemplatePool::TakeParticleSystemDonk(ZOParticleSystem* inSystem)
{
  ZCPerSystemPool* pool = FindSystemPool(mPerSystemPools, inSystem);
  if (!pool || pool->mParticleSystemDonks.IsEmpty())
    return nullptr;
  ZOParticleSystemDonk* toRet = pool->mParticleSystemDonks.GetLast();
  pool->mParticleSystemDonks.RemoveLast();
  // A failed check is only reported: the donk is returned anyway.
  if (!toRet->IsAnyFlags(EOF_IsPooled))
    ZFAssertFailed("toRet->IsAnyFlags( EOF_IsPooled )", "ParticleAndTemplatePool", __LINE__);
  return toRet;
}

ZEEntity* ZOParticleAndTemplatePool::TakeParticleSystemEntity(ZOParticleSystem* inSystem, const ZCVector3& inLocation,
                                                             const ZCEulerRot& inRotation)
{
  ZCPerSystemPool* pool = FindSystemPool(mPerSystemPools, inSystem);
  if (!pool || pool->mParticleSystemEntities.IsEmpty())
    return nullptr;
  ZEEntity* toRet = pool->mParticleSystemEntities.GetLast();
  pool->mParticleSystemEntities.RemoveLast();
  if (!toRet->IsAnyFlags(EOF_IsPooled))
    ZFAssertFailed("toRet->IsAnyFlags( EOF_IsPooled )", "ParticleAndTemplatePool", __LINE__);
  if (!gUniverse->mSpawnSector)
  {
    ZFAssertFailed("gUniverse->mSpawnSector", "ParticleAndTemplatePool", __LINE__);
    return nullptr;
  }
  toRet->mLocation = inLocation;
  toRet->mRotation = inRotation;
  // The sector's list and the entity's own pointer are set together, since parking cleared the
  // pointer.
  gUniverse->mSpawnSector->mEntities.Append(toRet);
  toRet->mSector = gUniverse->mSpawnSector;
  // The matrices are rebuilt from the new place and the kept scale before the donks are added, so
  // the donks do not enter the world at the old position.
  toRet->mObjectToWorld.SetFromTranslationEulerRotAndScale(inLocation, inRotation, toRet->mScale);
  toRet->mWorldToObject.SetInverse(toRet->mObjectToWorld);
  // Still pooled while its donks come back, so they reset their unit data.
  toRet->AddDonksToWorld();
  toRet->ClearFlags(EOF_IsDestroyed | EOF_IsPooled);
  return toRet;
}

// Does less than the particle version: the entity is not placed in a sector and its flags stay
// set, so the caller must finish the spawn.
ZEEntity* ZOParticleAndTemplatePool::TakeFromTemplatePool(ZEEntity* inTemplate)
{
  if (!inTemplate || inTemplate->mIndexInPool < 0 || inTemplate->mIndexInPool >= mPerTemplatePools.GetLength())
    return nullptr;
  ZUArray<ZEEntity*>& entities = mPerTemplatePools[inTemplate->mIndexInPool].mEntities;
  if (entities.IsEmpty())
    return nullptr;
  ZEEntity* toRet = entities.GetLast();
  entities.RemoveLast();
  if (toRet->mTemplate != inTemplate)
  {
    ZFAssertFailed("toRet->mTemplate == inTemplate", "ParticleAndTemplatePool", __LINE__);
    return nullptr;
  }
  // These values may have changed during the entity's last life, so they start again from the
  // template. The skip flags are updated after mInvisible is restored.
  toRet->mScale = inTemplate->mScale;
  toRet->mTimeToLive = inTemplate->mTimeToLive;
  toRet->mInvisible = inTemplate->mInvisible;
  toRet->UpdateDonkSkipFlags();
  if (toRet->mShouldReplicate)
    if (ZONetworkObject* networkObject = toRet->AsNetworkObject())
      ZFQueueForReplication(networkObject);
  return toRet;
}

// The outer arrays keep their length because systems and templates still hold indices into them.
// If they were emptied, a system keeping index 1 would share a list with whichever one was later
// given index 1.
void ZOParticleAndTemplatePool::Clear()
{
  for (ZCPerSystemPool& pool : mPerSystemPools)
  {
    pool.mParticleSystemEntities.Clear();
    pool.mParticleSystemDonks.Clear();
  }
  for (ZCPerTemplatePool& pool : mPerTemplatePools)
    pool.mEntities.Clear();
}

// Null, or a template that has had nothing returned, counts as 0.
int32 ZOParticleAndTemplatePool::GetPooledCount(const ZEEntity* inTemplate) const
{
  if (!inTemplate || inTemplate->mIndexInPool < 0 || inTemplate->mIndexInPool >= mPerTemplatePools.GetLength())
    return 0;
  return mPerTemplatePools[inTemplate->mIndexInPool].mEntities.GetLength();
}
