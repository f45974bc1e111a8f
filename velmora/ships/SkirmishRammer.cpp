// The rammer: a suicide ship whose ram damages the ship it hits and ends it, and whose
// explosion then splashes damage around it.
#include "engine/audio/AudioDriver.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetRole.h"
#include "engine/world/Avatar.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/weapons/Projectiles.h"

namespace
{
SkirmishShip* AsRammedShip(ZEEntity* inEntity)
{
  if (!inEntity || !inEntity->IsOfClass(SkirmishShip::sClass))
    return nullptr;
  return static_cast<SkirmishShip*>(inEntity);
}

// Whether the ship is flown by a human pilot at this machine.
bool IsLocalHumanShip(const SkirmishShip* inShip)
{
  const ZOAvatar* avatar = inShip->mAvatar;
  return avatar && avatar->mMainEntity == inShip && avatar->HasLocalBrain() && avatar->IsHumanControlled();
}

// The rammer and the other are of different players' sides, or one of them has no player.
bool AcrossSides(const ZEEntity* inRammer, const ZEEntity* inOther)
{
  return !inRammer->mAvatar || !inOther->mAvatar || inRammer->mAvatar->mFaction != inOther->mAvatar->mFaction;
}
}  // namespace

void SkirmishRammer::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  SkirmishShip::HandleImpact(inOther, inHit);
  SkirmishShip* rammed = AsRammedShip(inOther);
  if (!rammed)
    return;
  const bool ownFaction = rammed->mFaction == mFaction;
  if (ownFaction && !mShouldExplodeWhenCollidingWithOwnFaction)
    return;
  if (mShouldDamageOwnFaction || !ownFaction)
  {
    rammed->TakeDamage(mCollisionDamage, mAvatar);
    rammed->HandleHit(inHit, 0, mAvatar);
  }
  mDidWeCollideWithAShip = 1;
  mShipWeRammedInto = rammed;
  mTimeToLive = 0.001f;
  if (IsLocalHumanShip(rammed) && mControllerVibrateAmountOnCollision != 0.0f &&
      mControllerVibrateDurationOnCollision != 0.0f)
    rammed->RumbleLocalPilot(mControllerVibrateAmountOnCollision, mControllerVibrateDurationOnCollision);
}

bool SkirmishRammer::IsSparedBySplash(ZEEntity* inEntity) const
{
  if (inEntity->mClass == ZEDestructibleRigidMeshEntity::sClass &&
      static_cast<ZEDestructibleRigidMeshEntity*>(inEntity)->mFaction == mFaction)
    return true;
  SkirmishShip* ship = AsRammedShip(inEntity);
  if (!ship)
    return false;
  if (ship->mFaction == mFaction && !mShouldDamageOwnFaction)
    return true;
  return IsLocalHumanShip(ship) && !mShouldSplashDamageThePlayer;
}

void SkirmishRammer::OnDestroyed()
{
  // Stage 4: the host removed it after it had already exploded there; the copy only goes away.
  if (mReplicationDestroyStage != 4)
  {
    if (mExplosionParticleEffect)
      SpawnParticleSystem(mExplosionParticleEffect, mLocation, ZCEulerRot(16384, 0, 0), true, mVelocity);
    ZOObject* sound = mDidWeCollideWithAShip ? mShipCollisionSound : mCollisionSound;
    if (sound && gAudioDriver)
      gAudioDriver->PlayPositionalSound(sound, mLocation, ZCVector3(0.0f, 0.0f, 0.0f),
                                        gZarnith ? gZarnith->mDefaultSoundMaxFalloffDistance : 0.0f, 0, 1.0f, 1.0f,
                                        1);
    ZUArray<ZCHitRecord> hits;
    ZFCollectSphereHits(this, mSplashDamageRadius, hits);
    const bool authority = ZFIsAuthority();
    // Whoever shot the rammer down is credited with its splash.
    ZOAvatar* attacker = mLastAttacker ? mLastAttacker : mAvatar;
    for (ZCHitRecord& hit : hits)
    {
      ZEEntity* other = hit.mHitDonk ? static_cast<ZODonk*>(hit.mHitDonk)->mOwner : nullptr;
      if (!other || other == this || IsSparedBySplash(other))
        continue;
      const bool across = AcrossSides(this, other);
      if (authority)
      {
        if (across)
          ZFPlaySubstanceEffect(other, this, &hit);
        other->TakeDamage(mSplashDamage, attacker);
      }
      // The rammed ship already shows the ram's hit.
      if (other != mShipWeRammedInto && across)
        other->HandleHit(&hit, 0, mAvatar);
    }
  }
  SkirmishShip::OnDestroyed();
}
