#include "engine/world/ParticleAndTemplatePool.h"

#include "engine/world/Universe.h"

ZREFL_DEFINE_CLASS(ZEParticleSystemEntity, ZEPARTICLESYSTEMENTITY_MEMBERS)
ZREFL_DEFINE_RECORD(ZCTemplatePoolStack, ZCTEMPLATEPOOLSTACK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOParticleAndTemplatePool, ZOPARTICLEANDTEMPLATEPOOL_MEMBERS)

ZEEntity* ZOParticleAndTemplatePool::TakeFromPool(ZEEntity* inTemplate)
{
  if (!inTemplate)
    return nullptr;
  const int32 index = inTemplate->mIndexInPool;
  // An index this pool never gave (a template saved with one, another pool's) has no stack.
  if (index < 0 || index >= mStacks.GetLength() || mStacks[index].mTemplate != inTemplate)
    return nullptr;
  ZUArray<ZOObject*>& entities = mStacks[index].mEntities;
  if (entities.IsEmpty())
    return nullptr;
  ZEEntity* entity = static_cast<ZEEntity*>(entities.GetLast());
  entities.RemoveLast();
  entity->mLocation = inTemplate->mLocation;
  entity->mRotation = inTemplate->mRotation;
  entity->mScale = inTemplate->mScale;
  return entity;
}

void ZOParticleAndTemplatePool::ReturnToPool(ZEEntity* inEntity)
{
  ZFAssert(inEntity->IsAnyFlags(EOF_IsDestroyed));
  ZEEntity* entityTemplate = static_cast<ZEEntity*>(inEntity->mTemplate);
  ZFAssert(entityTemplate);
  if (!entityTemplate)
    return;
  int32 index = entityTemplate->mIndexInPool;
  if (index < 0 || index >= mStacks.GetLength() || mStacks[index].mTemplate != entityTemplate)
  {
    index = mStacks.GetLength();
    (new (mStacks.AddEmpty()) ZCTemplatePoolStack())->mTemplate = entityTemplate;
    entityTemplate->mIndexInPool = index;
  }
  inEntity->SetFlags(EOF_IsPooled);
  mStacks[index].mEntities.Append(inEntity);
}

void ZOParticleAndTemplatePool::ReturnParticleSystemEntityToPool(ZEEntity* inEntity)
{
  // Particle systems keep nothing of their own yet that would need stopping first.
  ReturnToPool(inEntity);
}

void ZOParticleAndTemplatePool::EmptyPools()
{
  for (int32 i = 0; i < mStacks.GetLength(); ++i)
    mStacks[i].mEntities.Clear();
}

int32 ZOParticleAndTemplatePool::GetPooledCount(const ZEEntity* inTemplate) const
{
  if (!inTemplate)
    return 0;
  const int32 index = inTemplate->mIndexInPool;
  if (index < 0 || index >= mStacks.GetLength() || mStacks[index].mTemplate != inTemplate)
    return 0;
  return mStacks[index].mEntities.GetLength();
}

ZUArray<ZCParticleSpawnRecord> gParticleSpawnLog;

ZEParticleSystemEntity* ZFSpawnParticleSystem(ZOParticleSystem* inTemplate, const ZCVector3& inLocation,
                                              const ZCEulerRot& inRotation, bool inFromPool,
                                              const ZCVector3& inVelocity)
{
  if (!inTemplate)
    return nullptr;
  // Pooled effects are cosmetic: far from every local camera they are not worth making.
  if (inFromPool && (!gUniverse || !gUniverse->IsNearLocalCamera(inLocation, 1000.0f)))
    return nullptr;
  gParticleSpawnLog.Append(ZCParticleSpawnRecord{inTemplate, inLocation, inRotation, inFromPool, inVelocity});
  return nullptr;
}
