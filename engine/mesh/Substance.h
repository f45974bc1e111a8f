// Substances: what a donk is made of. A substance gives physics actors their density and holds
// the impact-effect rules (particle effect, sound, decal) tried in order when something hits a
// donk made of it.
//
// The data and the post-load live here with the donks; playing and spawning a rule reads
// entities, sounds and particle systems, which sit on the world floor, so the two operations
// reach it through gSubstanceImpactEffects, set at start-up (ZFInstallSubstanceImpactEffects in
// engine/world/SubstanceEffects.h). Without it no effect plays. The decal itself is the decal
// donks' job: each decal request is kept by ZFAddSubstanceDecal (the newest, for tools and tests
// to read) and projected onto the hit entity by ZEEntity::AddDecal.
#pragma once

#include "engine/mesh/Donks.h"
#include "foundation/core/Array.h"
#include "foundation/math/IntersectionTests.h"
#include "foundation/object/Reflection.h"

class ZEEntity;
class ZEParticleSystemEntity;
class ZOParticleSystem;
class ZORawSoundData;
class ZODerivedMaterial;
class ZUAudioSource;

// mOwnerIsLocal values: any side, only a side that is not locally controlled, (loaded as any),
// only a locally controlled side.
enum ESubstanceOwnerIsLocal : int32
{
  ESOIL_Any = 0,
  ESOIL_NotLocal = 1,
  ESOIL_LoadedAsAny = 2,
  ESOIL_Local = 3,
};

// The particle, sound and sound-data references are typed in code and registered as plain
// object references: their classes sit above this floor.
#define ZCSUBSTANCEIMPACTEFFECT_MEMBERS(X)                                             \
  X(Member, ZUArray<ZOClass*>, mImpactingClasses, ZREFL_CLASS(ZOClass), 0x0)              \
  X(Member, ZUArray<ZOObject*>, mImpactingTemplates, ZREFL_CLASS(ZOObject), 0x0)          \
  X(Member, int32, mOwnerIsLocal, ZREFL_PRIM(Int), 0x0)                                   \
  X(Member, ZUArray<ZOObject*>, mImpactingSubstances, ZREFL_CLASS(ZOObject), 0x0)         \
  X(Member, ZOParticleSystem*, mVisualEffect, ZREFL_CLASS(ZOObject), 0x0)                 \
  X(Member, int32, mVisualEffectOrientation, ZREFL_PRIM(Int), 0x0)                        \
  X(Member, ZOObject*, mAudioEffect, ZREFL_CLASS(ZOObject), 0x0)                          \
  X(Member, ZORawSoundData*, mAudioEffectAsRawData, ZREFL_CLASS(ZOObject), 0x0)           \
  X(Member, ZPBool, mAudioEffectLocalized, ZREFL_PRIM(Bool), 0x0)                         \
  X(Member, ZODerivedMaterial*, mDecalMaterial, ZREFL_CLASS(ZOObject), 0x0)               \
  X(Member, float, mDecalRadius, ZREFL_PRIM(Float), 0x0)                                  \
  X(Member, float, mDecalTimeToLive, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, float, mDecalDist, ZREFL_PRIM(Float), 0x0)                                    \
  X(Member, ZPBool, mShouldAttachVisualEffectToTarget, ZREFL_PRIM(Bool), 0x0)

// One impact-effect rule: who may set it off (each list only when not empty) and what it plays.
struct ZCSubstanceImpactEffect
{
  ZREFL_DECLARE_MEMBERS(ZCSUBSTANCEIMPACTEFFECT_MEMBERS)

  ZCSubstanceImpactEffect()
      : mOwnerIsLocal(0), mVisualEffect(nullptr), mVisualEffectOrientation(0), mAudioEffect(nullptr),
        mAudioEffectAsRawData(nullptr), mAudioEffectLocalized(0), mDecalMaterial(nullptr), mDecalRadius(0.0f),
        mDecalTimeToLive(0.0f), mDecalDist(0.0f), mShouldAttachVisualEffectToTarget(0)
  {
  }

  ZREFL_REFLECTED_RECORD(ZCSubstanceImpactEffect)
};

#define ZOSUBSTANCE_MEMBERS(X)                       \
  X(Member, float, mDensity, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZUArray<ZCSubstanceImpactEffect>, mImpactEffects, ZREFL_RECORD(ZCSubstanceImpactEffect), 0x0)

class ZOSubstance : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSUBSTANCE_MEMBERS)

  ZOSubstance() : mDensity(0.0f) {}

  // The first matching rule without throttling; what it spawned goes to the caller, who owns
  // it (the sound is not deleted when done, the effect is neither pooled nor attached). Both
  // outputs start null.
  virtual bool SpawnImpactEffect(ZEEntity* inSubstanceSide, ZEEntity* inImpactingEntity, ZCHitRecord* inHit,
                                 ZEParticleSystemEntity** outParticleSystem, ZUAudioSource** outSound);
  // Plays the first matching rule, at most once per the impacting entity's
  // mTimeBetweenCausingImpactEffects of game time.
  virtual bool PlayImpactEffect(ZEEntity* inSubstanceSide, ZEEntity* inImpactingEntity, ZCHitRecord* inHit);
  // Data saved with the old "loaded as any" value 2 means any.
  void PostLoad() override;

  ZREFL_REFLECTED_CLASS(ZOSubstance)
};

// The two operations as the world floor carries them out.
struct ZCSubstanceImpactEffectHooks
{
  bool (*mPlay)(ZOSubstance* inSubstance, ZEEntity* inSubstanceSide, ZEEntity* inImpactingEntity,
                ZCHitRecord* inHit) = nullptr;
  bool (*mSpawn)(ZOSubstance* inSubstance, ZEEntity* inSubstanceSide, ZEEntity* inImpactingEntity,
                 ZCHitRecord* inHit, ZEParticleSystemEntity** outParticleSystem, ZUAudioSource** outSound) = nullptr;
};
extern ZCSubstanceImpactEffectHooks gSubstanceImpactEffects;

// The substance a donk is made of, as the donk says (never null once the classes are bound).
ZOSubstance* ZFGetDonkSubstance(ZODonk* inDonk);

// A decal asked for by a rule: on the hit donk's owner, the box (half size radius, radius,
// depth) in the frame (z the hit normal, origin the hit location), for so long, at so far.
struct ZCSubstanceDecal
{
  ZOSubstance* mSubstance;
  ZEEntity* mEntity;
  ZODonk* mHitDonk;
  ZODerivedMaterial* mMaterial;
  ZCBox3 mBox;
  ZCMatrix mFrame;
  float mTimeToLive;
  float mDistance;
};
// Hands one decal request on; the newest 256 are kept in gSubstanceDecalLog.
void ZFAddSubstanceDecal(const ZCSubstanceDecal& inDecal);
extern ZUArray<ZCSubstanceDecal> gSubstanceDecalLog;
