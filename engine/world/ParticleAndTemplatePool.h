// The universe's pools of reusable objects: finished particle system entities and donks parked
// per particle system (indexed by the system's mIndexInPool), and destroyed entities of pooled
// templates parked per template (indexed by the template's mIndexInPool). A list is made the
// first time something comes back and never removed, so an index stays valid for the pool's
// life. Parked objects carry EOF_IsPooled; the pool does not own them, and the next spawn takes
// the last one parked. Also the particle system entity, the network's one-shot effect entity and
// SpawnParticleSystem, which spawn effects into the world.
//
// This lives with the world, not the particles: it moves entities in and out of sectors.
#pragma once

#include "engine/audio/Sounds.h"
#include "engine/particles/Particles.h"
#include "engine/world/Entities.h"
#include "foundation/core/Array.h"
#include "foundation/object/Reflection.h"

class ZOStrudelOperation;

// An entity whose main donk plays a particle system.
#define ZEPARTICLESYSTEMENTITY_MEMBERS(X)

class ZEParticleSystemEntity : public ZEEntity
{
public:
  ZEParticleSystemEntity() = default;

  // A toggle operation switches the effect: state 0 on, 2 the other way, any other off.
  void HandleStrudelOperation(ZOStrudelOperation* inOperation, int32 inInput, ZUArray<int32>* ioOutputs) override;
  // The main donk as a particle system donk, or null.
  ZOParticleSystemDonk* GetParticleDonk() const;

  ZREFL_REFLECTED_CLASS(ZEParticleSystemEntity)
};

// A one-shot effect for the network: its creation carries the effect, its turn and its sound
// to every machine, each of which plays them where it stands and lets the entity go.
#define ZEREPLICATEPARTICLESYSTEMENTITY_MEMBERS(X)                                            \
  X(Member, ZCEulerRot, mInitialRotation, ZREFL_RECORD(ZCEulerRot), 0x10)                      \
  X(Member, ZOParticleSystem*, mParticleSystem, ZREFL_CLASS(ZOParticleSystem), 0x10)           \
  X(Member, ZODerivedSound*, mSound, ZREFL_CLASS(ZODerivedSound), 0x10)

class ZEReplicateParticleSystemEntity : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZEREPLICATEPARTICLESYSTEMENTITY_MEMBERS)

  ZEReplicateParticleSystemEntity() : mInitialRotation(0, 0, 0), mParticleSystem(nullptr), mSound(nullptr) {}

  // Starts the effect (pooled) and the sound at the entity, then lives 0.01 s more.
  void OnCreateReplicated() override;

  ZREFL_REFLECTED_CLASS(ZEReplicateParticleSystemEntity)
};

#define ZCPERSYSTEMPOOL_MEMBERS(X)                                                                      \
  X(Member, ZUArray<ZEParticleSystemEntity*>, mParticleSystemEntities, ZREFL_CLASS(ZEParticleSystemEntity), 0x0) \
  X(Member, ZUArray<ZOParticleSystemDonk*>, mParticleSystemDonks, ZREFL_CLASS(ZOParticleSystemDonk), 0x0)

struct ZCPerSystemPool
{
  ZREFL_DECLARE_MEMBERS(ZCPERSYSTEMPOOL_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCPerSystemPool)
};

// One template's parked entities (the reflected form of a list of lists).
#define ZCPERTEMPLATEPOOL_MEMBERS(X) X(Member, ZUArray<ZEEntity*>, mEntities, ZREFL_CLASS(ZEEntity), 0x0)

struct ZCPerTemplatePool
{
  ZREFL_DECLARE_MEMBERS(ZCPERTEMPLATEPOOL_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCPerTemplatePool)
};

#define ZOPARTICLEANDTEMPLATEPOOL_MEMBERS(X)                                                  \
  X(Member, ZUArray<ZCPerSystemPool>, mPerSystemPools, ZREFL_RECORD(ZCPerSystemPool), 0x0)      \
  X(Member, ZUArray<ZCPerTemplatePool>, mPerTemplatePools, ZREFL_RECORD(ZCPerTemplatePool), 0x0)

class ZOParticleAndTemplatePool : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPARTICLEANDTEMPLATEPOOL_MEMBERS)

  ZOParticleAndTemplatePool() = default;

  // Park a destroyed particle system entity, a destroyed entity of a pooled template, a donk
  // whose effect has died out.
  void ReturnParticleSystemEntity(ZEEntity* inEntity);
  void ReturnToPool(ZEEntity* inEntity);
  void ReturnDonk(ZOParticleSystemDonk* inDonk);
  // The last parked of the system or template, back in the world (entities) or ready to be
  // re-parented (donks); null when none waits.
  ZEEntity* TakeParticleSystemEntity(ZOParticleSystem* inSystem, const ZCVector3& inLocation,
                                     const ZCEulerRot& inRotation);
  ZOParticleSystemDonk* TakeParticleSystemDonk(ZOParticleSystem* inSystem);
  ZEEntity* TakeFromTemplatePool(ZEEntity* inTemplate);
  // Forgets every parked object (the collector frees them); the indices stay.
  void Clear();
  // The number of entities parked for inTemplate.
  int32 GetPooledCount(const ZEEntity* inTemplate) const;

  ZREFL_REFLECTED_CLASS(ZOParticleAndTemplatePool)
};

// One call of SpawnParticleSystem that passed the camera rule, for tests and tools that look
// at which effects were started; the newest 256 are kept.
struct ZCParticleSpawnRecord
{
  ZOParticleSystem* mTemplate;
  ZCVector3 mLocation;
  ZCEulerRot mRotation;
  bool mFromPool;
  ZCVector3 mVelocity;
};
extern ZUArray<ZCParticleSpawnRecord> gParticleSpawnLog;

// Starts inSystem in the world at the location, turned and moving as given: a pooled entity of
// the system when one is parked, else a new particle system entity. A pooled spawn with no
// local camera within 1000 units makes nothing. Null when nothing was spawned.
ZEParticleSystemEntity* SpawnParticleSystem(ZOParticleSystem* inSystem, const ZCVector3& inLocation,
                                            const ZCEulerRot& inRotation, bool inShouldPool,
                                            const ZCVector3& inVelocity);
