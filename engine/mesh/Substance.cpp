// Substances and their impact-effect rules (see Substance.h).
#include "engine/mesh/Substance.h"

ZREFL_DEFINE_RECORD(ZCSubstanceImpactEffect, ZCSUBSTANCEIMPACTEFFECT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSubstance, ZOSUBSTANCE_MEMBERS)

ZCSubstanceImpactEffectHooks gSubstanceImpactEffects;
// Oldest request first, newest last.
ZUArray<ZCSubstanceDecal> gSubstanceDecalLog;

namespace
{
constexpr int32 kDecalLogLength = 256;
}

// Both outputs are cleared before the hook is tested, so a caller that gets false for want of a
// hook still reads null rather than stale pointers.
bool ZOSubstance::SpawnImpactEffect(ZEEntity* inSubstanceSide, ZEEntity* inImpactingEntity, ZCHitRecord* inHit,
                                    ZEParticleSystemEntity** outParticleSystem, ZUAudioSource** outSound)
{
  if (outParticleSystem)
    *outParticleSystem = nullptr;
  if (outSound)
    *outSound = nullptr;
  if (!gSubstanceImpactEffects.mSpawn)
    return false;
  return gSubstanceImpactEffects.mSpawn(this, inSubstanceSide, inImpactingEntity, inHit, outParticleSystem, outSound);
}

bool ZOSubstance::PlayImpactEffect(ZEEntity* inSubstanceSide, ZEEntity* inImpactingEntity, ZCHitRecord* inHit)
{
  if (!gSubstanceImpactEffects.mPlay)
    return false;
  return gSubstanceImpactEffects.mPlay(this, inSubstanceSide, inImpactingEntity, inHit);
}

void ZOSubstance::PostLoad()
{
  // Rewriting 2 to 0 here means later matching needs no case for the old value.
  for (ZCSubstanceImpactEffect& rule : mImpactEffects)
    if (rule.mOwnerIsLocal == ESOIL_LoadedAsAny)
      rule.mOwnerIsLocal = ESOIL_Any;
  ZOObject::PostLoad();
}

// A null donk, or one that is not a visible donk, fails the first cast and gets the substance
// class's template object. The result is null when that class is not bound yet or the object found
// is not a substance.
ZOSubstance* ZFGetDonkSubstance(ZODonk* inDonk)
{
  ZOVisibleDonk* visible = dynamic_cast<ZOVisibleDonk*>(inDonk);
  ZOObject* substance = visible ? visible->GetSubstance()
                                : (ZOSubstance::sClass ? ZOSubstance::sClass->mObjectTemplate : nullptr);
  return dynamic_cast<ZOSubstance*>(substance);
}

// Dropping index 0 before appending keeps the length at 256 or less: the 257th request pushes out
// the first.
void ZFAddSubstanceDecal(const ZCSubstanceDecal& inDecal)
{
  // Bounded: impacts can come every frame for as long as a match lasts.
  if (gSubstanceDecalLog.GetLength() >= kDecalLogLength)
    gSubstanceDecalLog.RemoveAt(0);
  gSubstanceDecalLog.Append(inDecal);
}
