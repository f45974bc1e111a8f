/*
 * Applies damage to entities and carries out what follows a death. TakeDamage lowers health on the
 * authority and calls Die when none is left. ExportParticleSystems moves an entity's unfinished
 * particle donks to a holder entity kept on gUniverse, whose Tick drops them once they finish or
 * run out of time. A death fragment is set up by InitFragment after it is spawned, spins in Tick,
 * and has its life cut short by HandleImpact. The holder relies on its donk list and its time list
 * staying index for index in step.
 */
#include "engine/world/Damage.h"

#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/world/Avatar.h"
#include "engine/world/AvatarLogic.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/Random.h"

ZREFL_DEFINE_RECORD(ZCDeathFragment, ZCDEATHFRAGMENT_MEMBERS)
ZREFL_DEFINE_CLASS(ZEDeathFragment, ZEDEATHFRAGMENT_MEMBERS)
ZREFL_DEFINE_CLASS(ZEDyingParticleSystems, ZEDYINGPARTICLESYSTEMS_MEMBERS)

// ---- Damage ----

void ZEEntity::TakeDamage(float inAmount, ZOAvatar* inSourceAvatar)
{
  if (!ZFIsAuthority())
  {
    ZFAssertAuthority();
    return;
  }
  if (IsAnyFlags(EOF_IsDestroyed))
    return;
  // Both avatars must be known for the friendly test to refuse damage, so damage without a source
  // avatar passes here.
  if (!mCanBeDamagedByFriendlies && mAvatar && inSourceAvatar && mAvatar->IsFriendly(inSourceAvatar))
    return;
  // Written as a negated comparison so that a NaN amount is refused along with zero and negative
  // ones.
  if (!mIsDamageable || !(inAmount > 0.0f))
    return;
  // A blow larger than the remaining health may be altered by ModifyLethalDamage, so the amount is
  // tested again afterwards. With health 30, a blow of 50 cut to 29 leaves 1 and no death.
  if (inAmount > mHealth)
  {
    ModifyLethalDamage(inAmount);
    if (!(inAmount > 0.0f))
      return;
  }
  mHealth -= inAmount;
  if (mHealth <= 0.0f)
  {
    // Health is put at exactly 0 before Die runs, so code called from there doesn't see the
    // negative remainder.
    mHealth = 0.0f;
    Die();
  }
}

// ---- Handing particle systems over at death ----

namespace
{
// The universe's one holder, spawned on first need; a holder that went with its sector is
// replaced.
ZEDyingParticleSystems* GetDyingParticleSystemsHolder()
{
  if (!gUniverse)
    return nullptr;
  ZOObject* stored = gUniverse->mDyingParticleSystemsStorage;
  if (stored && !stored->IsAnyFlags(EOF_IsDestroyed | EOF_IsGarbage) &&
      stored->IsOfClass(ZEDyingParticleSystems::sClass))
    return static_cast<ZEDyingParticleSystems*>(stored);
  if (!gUniverse->mSpawnSector)
    return nullptr;
  ZEEntity* holder = gUniverse->SpawnEntity(ZEDyingParticleSystems::sClass, ZCVector3(0.0f, 0.0f, 0.0f),
                                            ZCEulerRot(0, 0, 0), nullptr, nullptr);
  // A failed spawn stores null, which fails the test above, so the next call tries again.
  gUniverse->mDyingParticleSystemsStorage = holder;
  return static_cast<ZEDyingParticleSystems*>(holder);
}
}  // namespace

void ZEEntity::ExportParticleSystems()
{
  // The index moves on only past donks that stay; RemoveAt below shifts the next donk into slot i.
  for (int32 i = 0; i < mVisibleDonks.GetLength();)
  {
    ZOVisibleDonk* visible = mVisibleDonks[i];
    if (!visible || !visible->IsOfClass(ZOParticleSystemDonk::sClass))
    {
      ++i;
      continue;
    }
    ZOParticleSystemDonk* donk = static_cast<ZOParticleSystemDonk*>(visible);
    if (!donk->mParticleSystem || donk->IsFinished())
    {
      ++i;
      continue;
    }
    ZEDyingParticleSystems* holder = GetDyingParticleSystemsHolder();
    // If the holder exported to itself, each donk removed at i would be appended again at the end
    // and the loop would not finish.
    if (!holder || holder == this)
      return;

    donk->mOwner = holder;
    donk->ClearStreamObjectTableRow();
    donk->SetID(ZUID(donk->mClass->mID, 2));
    donk->mLocalContainer = holder;
    donk->mAbsoluteContainer = holder->GetAbsoluteContainer();
    // The holder is spawned at the origin without rotation, so the donk's local place becomes its
    // world place. An unrotated, unscaled entity at (100, 0, 0) turns a donk offset of (10, 0, 0)
    // into (110, 0, 0).
    donk->mLocation = mObjectToWorld.TransformPoint(donk->mLocation);
    donk->mRotation = ZCEulerRot(donk->mRotation.mPitch + mRotation.mPitch, donk->mRotation.mYaw + mRotation.mYaw,
                                 donk->mRotation.mRoll + mRotation.mRoll);
    donk->mScale = ZCVector3(donk->mScale.mX * mScale.mX, donk->mScale.mY * mScale.mY, donk->mScale.mZ * mScale.mZ);
    donk->mSelfDestructWhenEmpty = 0;
    donk->mIsMovementBlocking = 0;
    donk->SetMovementColliding(0);

    // Time and donk are appended together to keep the two lists paired. A duration of 5 at game
    // time 120 stores 125.
    holder->mDyingTimes.Append(holder->mDyingDuration + gGameTime);
    holder->mVisibleDonks.Append(donk);
    donk->UpdateDonkToEntity();
    donk->UpdateWorldTransform();
    donk->SetIsSpawning(0);

    mVisibleDonks.RemoveAt(i);
    if (IsOfClass(ZEDeathFragment::sClass))
    {
      ZEDeathFragment* fragment = static_cast<ZEDeathFragment*>(this);
      if (fragment->mAttachedParticleDonk == donk)
        fragment->mAttachedParticleDonk = nullptr;
    }
  }
}

void ZEDyingParticleSystems::Tick()
{
  // Walks backwards so that RemoveAt doesn't shift entries still to be visited.
  for (int32 i = mVisibleDonks.GetLength() - 1; i >= 0; --i)
  {
    ZOVisibleDonk* donk = mVisibleDonks[i];
    const bool hasTime = i < mDyingTimes.GetLength();
    const bool finished = !donk || (donk->IsOfClass(ZOParticleSystemDonk::sClass) &&
                                    static_cast<ZOParticleSystemDonk*>(donk)->IsFinished());
    // A donk stays while its time is not yet past, equality included. One without a paired time is
    // dropped at once.
    if (!finished && hasTime && !(mDyingTimes[i] < gGameTime))
      continue;
    mVisibleDonks.RemoveAt(i);
    if (hasTime)
      mDyingTimes.RemoveAt(i);
    if (donk)
    {
      donk->RemoveFromWorld();
      donk->mOwner = nullptr;
    }
  }
  ZEEntity::Tick();
}

// ---- Death fragments ----

void ZFGetFragmentLaunchFrame(const ZCVector3& inDirection, ZCVector3& outForward, ZCVector3& outSide,
                              ZCVector3& outUp)
{
  outForward = inDirection;
  if (outForward.IsZero())
    outForward = ZCVector3(1.0f, 0.0f, 0.0f);
  else
    outForward.Normalize();
  outUp = ZCVector3(0.0f, 0.0f, 1.0f - outForward.mZ);
  // A launch straight up, forward (0, 0, 1), leaves a zero vector here, so a perpendicular is
  // picked instead of normalising zero.
  if (outUp.IsZero())
    outUp.SetPerpendicularTo(outForward);
  else
    outUp.Normalize();
  outSide = outUp ^ outForward;
}

void ZEDeathFragment::InitFragment(const ZCDeathFragment& inRecord, const ZCVector3& inDirection,
                                   const ZCVector3& inSpinMin, const ZCVector3& inSpinMax,
                                   const ZCVector3& inVelocityMin, const ZCVector3& inVelocityMax,
                                   float inTimeToLiveMin, float inTimeToLiveMax, const ZCVector3& inBaseVelocity)
{
  // Unless both the record's mesh and the main donk are of the rigid-mesh classes, the fragment
  // keeps the mesh it was spawned with.
  if (inRecord.mMeshToUse && ZORigidMesh::sClass && inRecord.mMeshToUse->IsOfClass(ZORigidMesh::sClass) && mMainDonk &&
      mMainDonk->IsOfClass(ZORigidMeshDonk::sClass))
    static_cast<ZORigidMeshDonk*>(mMainDonk)->SetRigidMesh(static_cast<ZORigidMesh*>(inRecord.mMeshToUse));
  mExplosionEffect = inRecord.mExplosionEffect;
  ZFRandomVector(mRotationsPerSecond, inSpinMin, inSpinMax);

  ZCVector3 forward;
  ZCVector3 side;
  ZCVector3 up;
  ZFGetFragmentLaunchFrame(inDirection, forward, side, up);
  ZCVector3 r;
  ZFRandomVector(r, inVelocityMin, inVelocityMax);
  // The random draw is read in launch-frame axes. For direction +X the side is +Y and up is +Z, so
  // a draw of (300, 20, 100) with base velocity (50, 0, 0) gives (350, 20, 100).
  mVelocity = forward * r.mX + side * r.mY + up * r.mZ + inBaseVelocity;

  mTimeToLive = inTimeToLiveMin + (inTimeToLiveMax - inTimeToLiveMin) * static_cast<float>(ZFRand()) / 32768.0f;
  if (inRecord.mAttachedEffect && mAttachedParticleDonk)
  {
    mAttachedParticleDonk->SetParticleSystem(inRecord.mAttachedEffect);
    mAttachedParticleDonk->SetIsSpawning(1);
  }
  mTimeSpawned = gGameTime;
}

void ZEDeathFragment::Tick()
{
  // A turn is 65536 angle units. At 0.5 turns per second and a 0.02 s frame, the step is 655.36,
  // which the cast cuts to 655.
  const float k = static_cast<float>(gFrameDeltaTime * 65536.0f);
  mRotation.mPitch += static_cast<int32>(mRotationsPerSecond.mX * k);
  mRotation.mYaw += static_cast<int32>(mRotationsPerSecond.mY * k);
  mRotation.mRoll += static_cast<int32>(mRotationsPerSecond.mZ * k);
  ZEEntity::Tick();
}

void ZEDeathFragment::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  (void)inHit;
  // The 0.2 s delay keeps a fragment from ending against solid things it touches right at launch.
  // The life is set just above 0 because 0 stands for an entity that lives on.
  if (inOther && inOther->mCanBlock && gGameTime - mTimeSpawned > 0.2f)
    mTimeToLive = 0.001f;
}

void ZEDeathFragment::OnDestroyed()
{
  if (mExplosionEffect)
    SpawnParticleSystem(mExplosionEffect, mLocation, ZCEulerRot(0, 0, 0), true, GetVelocity());
  ZEEntity::OnDestroyed();
}

void ZFForceDamageFirstLocalPlayer(float inAmount)
{
  ZOAvatar* avatar = gUniverse ? gUniverse->GetFirstLocalPlayerAvatar() : nullptr;
  if (avatar && avatar->mAvatarLogic)
    avatar->mAvatarLogic->ForceDamage(inAmount);
}
