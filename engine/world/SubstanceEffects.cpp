// Substance impact effects on the world floor (see SubstanceEffects.h).
#include "engine/world/SubstanceEffects.h"

#include "engine/audio/AudioDriver.h"
#include "engine/audio/AudioSource.h"
#include "engine/particles/Particles.h"
#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"

namespace
{
// Null entries are skipped, so a null inObject matches nothing, even in a list that holds nulls.
// The template and substance tests below rely on this when an entity has no template or its donk
// no substance.
bool ContainsObject(const ZUArray<ZOObject*>& inList, const ZOObject* inObject)
{
  for (const ZOObject* entry : inList)
    if (entry && entry == inObject)
      return true;
  return false;
}

// An entity without an avatar counts as not local, so a rule set to ESOIL_NotLocal accepts it and
// one set to ESOIL_Local refuses it.
bool IsLocallyControlled(ZEEntity* inSubstanceSide)
{
  return inSubstanceSide && inSubstanceSide->mAvatar && inSubstanceSide->mAvatar->HasLocalBrain();
}

// The sound of a rule. Played effects let the driver reclaim their source; spawned ones give it
// to the caller.
ZUAudioSource* PlayRuleSound(const ZCSubstanceImpactEffect& inRule, const ZCHitRecord& inHit,
                             const ZCVector3& inDirection, int32 inShouldDeleteWhenDone)
{
  // Without a driver only the sound is lost; the callers go on to the particles and the decal.
  if (!gAudioDriver)
    return nullptr;
  // The default distance comes through a function pointer that may be unset; 0 is passed then.
  // Only the two positional calls use it.
  const float falloff = gGetDefaultSoundMaxFalloffDistance ? gGetDefaultSoundMaxFalloffDistance() : 0.0f;
  // A rule with both kinds of audio plays mAudioEffect; the raw data is looked at only when that
  // is null.
  if (inRule.mAudioEffect)
    return inRule.mAudioEffectLocalized
               ? gAudioDriver->PlayPositionalSound(inRule.mAudioEffect, inHit.mLocation, inDirection, falloff, 0,
                                                  1.0f, 1.0f, inShouldDeleteWhenDone)
               : gAudioDriver->PlaySound(inRule.mAudioEffect, 1.0f, 1.0f, inShouldDeleteWhenDone);
  if (inRule.mAudioEffectAsRawData)
    return inRule.mAudioEffectLocalized
               ? gAudioDriver->PlayPositionalRawSound(inRule.mAudioEffectAsRawData, inHit.mLocation, inDirection,
                                                     falloff, 0, 1.0f, 1.0f, inShouldDeleteWhenDone)
               : gAudioDriver->PlayRawSound(inRule.mAudioEffectAsRawData, 1.0f, 1.0f, inShouldDeleteWhenDone);
  return nullptr;
}

// The turn of the effect: +X onto the normal, against the motion, or along the motion bounced
// off the surface. A zero normal or motion gives no turn.
ZCEulerRot EffectRotation(int32 inOrientation, const ZCVector3& inNormal, const ZCVector3& inDirection)
{
  // The bounce takes out twice the part of the motion that runs along the normal. Motion (0.6, 0,
  // -0.8) on normal (0, 0, 1) has a dot product of -0.8, so the axis is (0.6, 0, -0.8) + (0, 0,
  // 1.6) = (0.6, 0, 0.8). An orientation other than 1, 2 or 3 leaves the axis at zero.
  ZCVector3 axis(0.0f, 0.0f, 0.0f);
  if (inOrientation == 1)
    axis = inNormal;
  else if (inOrientation == 2)
    axis = inDirection * -1.0f;
  else if (inOrientation == 3)
    axis = inDirection - inNormal * (2.0f * inDirection.Dot(inNormal));
  ZCEulerRot rotation(0, 0, 0);
  axis.GetEulerRot(rotation);
  return rotation;
}

// Played effects attach to the hit entity when the rule asks and are pooled; spawned ones are
// loose, unpooled entities for the caller.
ZEParticleSystemEntity* PlayRuleParticles(const ZCSubstanceImpactEffect& inRule, const ZCHitRecord& inHit,
                                          ZCVector3 inDirection, bool inIsSpawn)
{
  if (!inRule.mVisualEffect)
    return nullptr;
  ZEEntity* owner = inHit.mHitDonk ? inHit.mHitDonk->mOwner : nullptr;
  // A rule that asks to attach still gets a loose effect at the hit location when the hit donk is
  // missing or has no owner.
  const bool attached = !inIsSpawn && inRule.mShouldAttachVisualEffectToTarget && owner;
  ZCVector3 normal = inHit.mNormal;
  if (attached)
  {
    // The rotation of an attached effect is worked out in the owner's space, so both vectors are
    // turned into it. The transforms are refreshed first because the matrix is read straight
    // afterwards.
    owner->UpdateTransforms();
    normal = owner->mWorldToObject.TransformDirection(normal);
    inDirection = owner->mWorldToObject.TransformDirection(inDirection);
  }
  // A unit normal in both cases: the bounce below assumes one.
  normal.NormalizeIfNonZero();
  // This has to follow the change of space, since a scaled owner's matrix also changes the length
  // of a vector.
  inDirection.NormalizeIfNonZero();
  const ZCEulerRot rotation = EffectRotation(inRule.mVisualEffectOrientation, normal, inDirection);
  if (attached)
  {
    ZCVector3 location = inHit.mLocation;
    // The test is on the squared length, so it catches hits within about 0.22 units of the origin:
    // (0.1, 0.1, 0.1) gives 0.03 and has its Z set to -1000, while (0.3, 0, 0) gives 0.09 and
    // stays.
    if (location.GetLengthSquared() < 0.05f)
      location.mZ = -1000.0f;
    inRule.mVisualEffect->SpawnOnEntity(owner, location, rotation, true);
    // An attached effect is not handed back. Only the playing path gets here, and it ignores the
    // result.
    return nullptr;
  }
  return SpawnParticleSystem(inRule.mVisualEffect, inHit.mLocation, rotation, !inIsSpawn,
                             ZCVector3(0.0f, 0.0f, 0.0f));
}

// Names each substance whose decal rule met an ownerless donk once, not on every impact.
void ReportOwnerlessDecal(ZOSubstance* inSubstance)
{
  ZFPrintfOnce(gTextWriter, u"Substance %ls: decal rule hit a donk without an owner, no decal made",
               ZOObject::GetFullPath(inSubstance).GetCString());
}

// Turns the hit into a box and a frame standing on the surface, then hands the same decal to the
// substance decals and to the owning entity. A rule without a material, a radius or a lifetime
// leaves before the owner is checked, so it is not reported.
void AddRuleDecal(ZOSubstance* inSubstance, const ZCSubstanceImpactEffect& inRule, const ZCHitRecord& inHit)
{
  if (!inRule.mDecalMaterial || inRule.mDecalRadius <= 0.0f || inRule.mDecalTimeToLive <= 0.0f)
    return;
  // Data may give decals to donks that no entity owns; an impact must not stop the game.
  if (!inHit.mHitDonk || !inHit.mHitDonk->mOwner)
  {
    ReportOwnerlessDecal(inSubstance);
    return;
  }
  // Without a normal there is no frame to project along.
  if (inHit.mNormal.IsZero())
    return;
  // A donk that is not a ZOVisibleDonk gives a depth of 0, and the box then has no extent along
  // the normal.
  ZOVisibleDonk* donk = dynamic_cast<ZOVisibleDonk*>(inHit.mHitDonk);
  // The box reaches as deep as the hit donk is large.
  const float depth = donk ? donk->GetBoundingSphereRadius() : 0.0f;
  ZCVector3 z = inHit.mNormal;
  // The zero test above is what allows a plain Normalize here.
  z.Normalize();
  ZCVector3 x;
  x.SetPerpendicularTo(z);
  // The cross product in this order gives a right-handed frame: with z (0, 0, 1) and x (1, 0, 0),
  // y is (0, 1, 0).
  const ZCVector3 y = z ^ x;
  ZCSubstanceDecal decal = {};
  decal.mSubstance = inSubstance;
  decal.mEntity = inHit.mHitDonk->mOwner;
  decal.mHitDonk = inHit.mHitDonk;
  decal.mMaterial = inRule.mDecalMaterial;
  // The box is in the frame's own space, centred on the hit: radius 16 and depth 50 span (-16,
  // -16, -50) to (16, 16, 50).
  decal.mBox.mMin = ZCVector3(-inRule.mDecalRadius, -inRule.mDecalRadius, -depth);
  decal.mBox.mMax = ZCVector3(inRule.mDecalRadius, inRule.mDecalRadius, depth);
  decal.mFrame.SetIdentity();
  decal.mFrame.SetColumn(0, x);
  decal.mFrame.SetColumn(1, y);
  decal.mFrame.SetColumn(2, z);
  // The fourth column is the frame's origin, which puts the centre of the box on the hit point.
  decal.mFrame.SetColumn(3, inHit.mLocation);
  decal.mTimeToLive = inRule.mDecalTimeToLive;
  // Keeps the distance above zero: a rule that gives 0 or less ends up with 0.001.
  decal.mDistance = ZFMax(inRule.mDecalDist, 0.001f);
  ZFAddSubstanceDecal(decal);
  decal.mEntity->AddDecal(decal.mBox, decal.mFrame, decal.mMaterial, decal.mTimeToLive, decal.mDistance);
}

// Shared gate of playing and spawning. Nothing happens in the editor, and one of the two flags on
// the substance side is enough to refuse; the impacting entity and the hit only have to be there.
bool MayPlay(ZEEntity* inSubstanceSide, ZEEntity* inImpactingEntity, ZCHitRecord* inHit)
{
  if (gIsEditor || !inSubstanceSide || inSubstanceSide->IsAnyFlags(EOF_IsDestroyed | EOF_IsGarbage))
    return false;
  return inImpactingEntity && inHit;
}
}  // namespace

// The conditions are joined by "and", while within one list a single fitting entry is enough. A
// rule with empty lists and ESOIL_Any therefore accepts any impacting entity that is not null.
bool ZFSubstanceRuleMatches(const ZCSubstanceImpactEffect& inRule, ZEEntity* inSubstanceSide,
                            ZEEntity* inImpactingEntity)
{
  if (!inImpactingEntity)
    return false;
  if (!inRule.mImpactingClasses.IsEmpty())
  {
    bool found = false;
    // A listed class also stands for the classes derived from it.
    for (ZOClass* listed : inRule.mImpactingClasses)
      if (listed && inImpactingEntity->mClass && inImpactingEntity->mClass->IsChildOf(listed))
      {
        found = true;
        break;
      }
    if (!found)
      return false;
  }
  // The list may name the impacting entity itself or the template it was made from.
  if (!inRule.mImpactingTemplates.IsEmpty() && !ContainsObject(inRule.mImpactingTemplates, inImpactingEntity) &&
      !ContainsObject(inRule.mImpactingTemplates, inImpactingEntity->mTemplate))
    return false;
  if (!inRule.mImpactingSubstances.IsEmpty())
  {
    // Only the main donk's substance counts; an entity without a main donk fails a rule that lists
    // substances.
    ZOVisibleDonk* mainDonk = inImpactingEntity->mMainDonk;
    if (!mainDonk || !ContainsObject(inRule.mImpactingSubstances, ZFGetDonkSubstance(mainDonk)))
      return false;
  }
  if (inRule.mOwnerIsLocal != ESOIL_Any)
  {
    const bool ownerIsLocal = IsLocallyControlled(inSubstanceSide);
    if (inRule.mOwnerIsLocal == ESOIL_NotLocal && ownerIsLocal)
      return false;
    if (inRule.mOwnerIsLocal == ESOIL_Local && !ownerIsLocal)
      return false;
  }
  return true;
}

// Only the first matching rule in the list's order is played, so specific rules have to stand
// before general ones. The result tells whether a rule was set off, even if that rule had no
// sound, particles or decal to give.
bool ZFPlaySubstanceImpactEffect(ZOSubstance* inSubstance, ZEEntity* inSubstanceSide, ZEEntity* inImpactingEntity,
                                 ZCHitRecord* inHit)
{
  if (!inSubstance || !MayPlay(inSubstanceSide, inImpactingEntity, inHit))
    return false;
  for (const ZCSubstanceImpactEffect& rule : inSubstance->mImpactEffects)
  {
    // The waiting time belongs to the impacting entity, so it holds across all substances it hits.
    // With 0.5 between effects, an impact at 10.0 blocks the next one at 10.3 and allows one at
    // exactly 10.5.
    if (inImpactingEntity->mTimeWhenNextImpactCanBeCaused > gGameTime ||
        !ZFSubstanceRuleMatches(rule, inSubstanceSide, inImpactingEntity))
      continue;
    inImpactingEntity->mTimeWhenNextImpactCanBeCaused = gGameTime + inImpactingEntity->mTimeBetweenCausingImpactEffects;
    const ZCVector3 direction = inImpactingEntity->GetVelocity();
    PlayRuleSound(rule, *inHit, direction, 1);
    PlayRuleParticles(rule, *inHit, direction, false);
    AddRuleDecal(inSubstance, rule, *inHit);
    return true;
  }
  return false;
}

// Picks its rule as playing does, but neither reads nor sets the impacting entity's waiting time,
// so spawning is not held back by an earlier impact and does not delay a later one.
bool ZFSpawnSubstanceImpactEffect(ZOSubstance* inSubstance, ZEEntity* inSubstanceSide, ZEEntity* inImpactingEntity,
                                  ZCHitRecord* inHit, ZEParticleSystemEntity** outParticleSystem,
                                  ZUAudioSource** outSound)
{
  // Both results are cleared before the first return, so a caller reads null and not an old
  // pointer when no rule is set off.
  if (outParticleSystem)
    *outParticleSystem = nullptr;
  if (outSound)
    *outSound = nullptr;
  if (!inSubstance || !MayPlay(inSubstanceSide, inImpactingEntity, inHit))
    return false;
  for (const ZCSubstanceImpactEffect& rule : inSubstance->mImpactEffects)
  {
    if (!ZFSubstanceRuleMatches(rule, inSubstanceSide, inImpactingEntity))
      continue;
    const ZCVector3 direction = inImpactingEntity->GetVelocity();
    // A sound nobody takes is left to the driver to reclaim.
    ZUAudioSource* sound = PlayRuleSound(rule, *inHit, direction, outSound ? 0 : 1);
    ZEParticleSystemEntity* effect = PlayRuleParticles(rule, *inHit, direction, true);
    AddRuleDecal(inSubstance, rule, *inHit);
    if (outSound)
      *outSound = sound;
    if (outParticleSystem)
      *outParticleSystem = effect;
    return true;
  }
  return false;
}

void ZFInstallSubstanceImpactEffects()
{
  gSubstanceImpactEffects.mPlay = ZFPlaySubstanceImpactEffect;
  gSubstanceImpactEffects.mSpawn = ZFSpawnSubstanceImpactEffect;
}
