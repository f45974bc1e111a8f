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

class ZOParticleSystem;

// One call of ZFSpawnParticleSystem, kept while the particle module does not simulate: the
// effects a test or a tool expects to see.
struct ZCParticleSpawnRecord
{
  ZOParticleSystem* mTemplate;
  ZCVector3 mLocation;
  ZCEulerRot mRotation;
  bool mFromPool;
  ZCVector3 mVelocity;
};
// The calls that passed the camera rule, oldest first; tests empty it.
extern ZUArray<ZCParticleSpawnRecord> gParticleSpawnLog;

// Spawns the particle system at the location, turned and moving as given. With inFromPool
// nothing happens unless a local player's camera is within 1000 units. Nothing is simulated
// yet, so nothing is placed in the world: the call is recorded, and null is the answer. Null
// for a null template.
ZEParticleSystemEntity* ZFSpawnParticleSystem(ZOParticleSystem* inTemplate, const ZCVector3& inLocation,
                                              const ZCEulerRot& inRotation, bool inFromPool,
                                              const ZCVector3& inVelocity);
