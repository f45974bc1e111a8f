// The universe's pool of reusable entities: one stack per pooled template, indexed by the
// template's mIndexInPool, which the pool gives a template the first time one of its entities
// comes back. Entities in the pool are flagged EOF_IsPooled and stay alive through the pool.
// Particle systems themselves do not exist yet; their entity class is empty.
#pragma once

#include "engine/world/Entities.h"
#include "foundation/core/Array.h"
#include "foundation/object/Reflection.h"

// A particle-system effect placed in the world.
#define ZEPARTICLESYSTEMENTITY_MEMBERS(X)

class ZEParticleSystemEntity : public ZEEntity
{
public:
  ZEParticleSystemEntity() = default;

  ZREFL_REFLECTED_CLASS(ZEParticleSystemEntity)
};

// The entities waiting for reuse of one template, the most recently returned last.
#define ZCTEMPLATEPOOLSTACK_MEMBERS(X)                     \
  X(Member, ZOObject*, mTemplate, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, ZUArray<ZOObject*>, mEntities, ZREFL_CLASS(ZOObject), 0x0)

struct ZCTemplatePoolStack
{
  ZREFL_DECLARE_MEMBERS(ZCTEMPLATEPOOLSTACK_MEMBERS)

  ZCTemplatePoolStack() : mTemplate(nullptr) {}

  ZREFL_REFLECTED_RECORD(ZCTemplatePoolStack)
};

#define ZOPARTICLEANDTEMPLATEPOOL_MEMBERS(X) \
  X(Member, ZUArray<ZCTemplatePoolStack>, mStacks, ZREFL_RECORD(ZCTemplatePoolStack), 0x0)

class ZOParticleAndTemplatePool : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPARTICLEANDTEMPLATEPOOL_MEMBERS)

  ZOParticleAndTemplatePool() = default;

  // The last pooled entity of the template, taken off its stack with its location, rotation and
  // scale refreshed from the template; null when none waits.
  ZEEntity* TakeFromPool(ZEEntity* inTemplate);
  // Both require EOF_IsDestroyed, set EOF_IsPooled and push the entity on its template's stack
  // (an entity without a template cannot be pooled and is refused with an assertion).
  void ReturnToPool(ZEEntity* inEntity);
  void ReturnParticleSystemEntityToPool(ZEEntity* inEntity);
  // Empties every stack; the stacks and the templates' indices stay.
  void EmptyPools();
  // The number of entities waiting for inTemplate.
  int32 GetPooledCount(const ZEEntity* inTemplate) const;

  ZREFL_REFLECTED_CLASS(ZOParticleAndTemplatePool)
};
