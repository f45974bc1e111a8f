// The decoy ship's behaviour: a client's copy takes on its ship's look; every machine mirrors the
// ship through the decoy's plane each frame; the authority ends the decoy when its ship goes or
// enters a wormhole, and any machine when a shot hits it; a fading decoy blinks until its time
// is up, then shows how it went.
#include "velmora/rules/DecoyPowerupDecoyShip.h"

#include "engine/audio/AudioDriver.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetRole.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/Projectiles.h"

#include <cmath>

ZREFL_DEFINE_CLASS(DecoyPowerupDecoyShip, DECOYPOWERUPDECOYSHIP_MEMBERS)

namespace
{
float DecoyLerp(float inA, float inB, float inT)
{
  return inA + (inB - inA) * inT;
}

// A copy of inSource (its template) owned and shown by inOwner, or null without a source.
template <class T>
T* CloneDonk(ZEEntity* inOwner, T* inSource)
{
  if (!inSource)
    return nullptr;
  T* clone = static_cast<T*>(ZFCreateObject(inSource->mClass, ZUID(), inOwner, inSource, nullptr, 0));
  if (clone)
    inOwner->AddVisibleDonk(clone);
  return clone;
}

// inV reflected through the plane of unit normal inNormal.
ZCVector3 Reflect(const ZCVector3& inV, const ZCVector3& inNormal)
{
  return inV - inNormal * (2.0f * inV.Dot(inNormal));
}
}  // namespace

SkirmishShip* DecoyPowerupDecoyShip::GetShip() const
{
  ZOObject* ship = mShipWeAreDecoyFor;
  if (!ship || !SkirmishShip::sClass || !ship->IsOfClass(SkirmishShip::sClass) || ship->IsAnyFlags(EOF_IsDestroyed))
    return nullptr;
  return static_cast<SkirmishShip*>(ship);
}

void DecoyPowerupDecoyShip::HandleClientReceivedReplication()
{
  ZEEntity::HandleClientReceivedReplication();
  SkirmishShip* ship = GetShip();
  // A copy told of a ship this machine does not have sets nothing up; it only waits for its end.
  if (!ship)
    return;
  ship->mDecoyShip = this;
  SetScale(ship->mScale);
  mAvatar = ship->mAvatar;
  if (ZOVisibleDonk* body = CloneDonk(this, ship->mMainDonk))
  {
    // The copied body comes first among the donks, as a ship's own does.
    const int32 index = mVisibleDonks.FindLast(body);
    if (index > 0)
    {
      mVisibleDonks.RemoveAt(index);
      mVisibleDonks.InsertFirst(body);
    }
    mMainDonk = body;
  }
  mEngineSoundDonk = CloneDonk(this, ship->mEngineSoundDonk);
  mEngineBoostSoundDonk = CloneDonk(this, ship->mEngineBoostSoundDonk);
  mTrail = CloneDonk(this, ship->mTrail);
  mTrailLight = CloneDonk(this, ship->mTrailLight);
  mNavMeshTracker = ship->mNavMeshTracker;
  mNavMeshTracker.SetEntityBeingTracked(this);
}

void DecoyPowerupDecoyShip::Tick()
{
  if (ZFIsAuthority() && !mIsFadingAway)
  {
    SkirmishShip* ship = GetShip();
    if (!ship || ship->mSkirmhole)
    {
      StartFadingOut(EDE_ShipGone);
      return;
    }
  }
  if (mIsFadingAway)
  {
    // Blinks: each half period of a blink shows or hides it. Counted in floating point, as no
    // blink rate (a zero one included) may overflow an integer.
    const float halfBlinks = std::trunc(mTimeToLive / (0.5f / mDecoyFadeOutBlinksPerSecond));
    SetInvisible(std::fmod(halfBlinks, 2.0f) == 0.0f ? 1 : 0);
  }
  else if (mTimeToLive <= mDecoyFadeOutPeriod)
  {
    mIsFadingAway = 1;
  }
  SkirmishShip* ship = GetShip();
  if (ship && !ship->mSkirmhole)
    MirrorShip(ship);
  ZEEntity::Tick();
}

void DecoyPowerupDecoyShip::MirrorShip(SkirmishShip* inShip)
{
  const ZCVector3& n = mReflectionPlaneNormal;
  const float distance = (inShip->mLocation - mReflectionPlanePoint).Dot(n);
  const ZCVector3 location = inShip->mLocation - n * (2.0f * distance);
  ZCMatrix axes;
  axes.SetIdentity();
  axes.SetColumn(0, Reflect(inShip->GetForwardDirection(), n));
  axes.SetColumn(1, Reflect(inShip->GetLeftDirection(), n));
  axes.SetColumn(2, Reflect(inShip->GetUpDirection(), n));
  ZEEntity::SetLocationAndRotation(location, axes.GetEulerRot(), 1);
  SetScale(inShip->mScale);

  // The engine sounds and the trail follow the ship's.
  if (mEngineSoundDonk && inShip->mEngineSoundDonk)
  {
    ZOAmbientSoundDonk* source = inShip->mEngineSoundDonk;
    ZFSwitchShipSound(mEngineSoundDonk, source->IsActive() != 0);
    mEngineSoundDonk->SetLoudness(source->GetLoudness());
    const float speedShare = inShip->mAirSpeed > 0.0f ? inShip->mVelocity.GetLength() / inShip->mAirSpeed : 0.0f;
    mEngineSoundDonk->SetPitch(DecoyLerp(inShip->mMinEnginePitch, inShip->mMaxEnginePitch, speedShare));
  }
  if (mEngineBoostSoundDonk && inShip->mEngineBoostSoundDonk)
  {
    ZFSwitchShipSound(mEngineBoostSoundDonk, inShip->mEngineBoostSoundDonk->IsActive() != 0);
    mEngineBoostSoundDonk->SetLoudness(inShip->mEngineBoostSoundDonk->GetLoudness());
  }
  const float thrust = inShip->mEffectsThrustAmount;
  ZFSetTrailThrust(mTrail, thrust);
  if (mTrailLight)
  {
    ZFSetTrailLightRadius(mTrailLight, DecoyLerp(inShip->mTrailLightMinRadius, inShip->mTrailLightMaxRadius, thrust));
    mTrailLight->mBrightness = DecoyLerp(inShip->mTrailLightMinBrightness, inShip->mTrailLightMaxBrightness, thrust);
  }
}

void DecoyPowerupDecoyShip::StartFadingOut(int32 inReason)
{
  if (mIsFadingAway)
    return;
  mHowDidWeDie = inReason;
  if (mTimeToLive == 0.0f || mTimeToLive >= mDecoyFadeOutPeriod)
    mTimeToLive = mDecoyFadeOutPeriod;
  mIsFadingAway = 1;
  if (ZFIsHost())
  {
    ReplicateMemberVar(ZUID(u"mTimeToLive", 1), true);
    ReplicateMemberVar(ZUID(u"mHowDidWeDie", 1), true);
    ReplicateMemberVar(ZUID(u"mIsFadingAway", 1), true);
  }
}

void DecoyPowerupDecoyShip::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  ZEEntity::HandleImpact(inOther, inHit);
  if (ZFIsAuthority() && inOther && SkirmishBullet::sClass && inOther->IsOfClass(SkirmishBullet::sClass))
    StartFadingOut(EDE_Hit);
}

void DecoyPowerupDecoyShip::TakeDamage(float inAmount, ZOAvatar* inSourceAvatar)
{
  (void)inAmount;
  (void)inSourceAvatar;
  StartFadingOut(EDE_Hit);
}

void DecoyPowerupDecoyShip::OnDestroyed()
{
  ZOObject* ship = mShipWeAreDecoyFor;
  if (ship && SkirmishShip::sClass && ship->IsOfClass(SkirmishShip::sClass) &&
      static_cast<SkirmishShip*>(ship)->mDecoyShip == this)
    static_cast<SkirmishShip*>(ship)->mDecoyShip = nullptr;
  // The host's removal of a client's copy is no end of its own to show.
  if (mReplicationDestroyStage != 4)
  {
    ZOParticleSystem* effect = mOnTimeExpiredEffect;
    ZOObject* sound = mOnTimeExpiredSound;
    if (mHowDidWeDie == EDE_ShipGone)
    {
      effect = mOnOwnerDeathEffect;
      sound = mOnOwnerDeathSound;
    }
    else if (mHowDidWeDie == EDE_Hit)
    {
      effect = mOnHitEffetct;
      sound = mOnHitSound;
    }
    if (effect)
      SpawnParticleSystem(effect, mLocation, ZCEulerRot(0, 0, 0), false, ZCVector3(0.0f, 0.0f, 0.0f));
    if (sound && gAudioDriver)
      gAudioDriver->PlayPositionalSound(sound, mLocation, ZCVector3(0.0f, 0.0f, 0.0f),
                                        gZarnith ? gZarnith->mDefaultSoundMaxFalloffDistance : 0.0f, 0, 1.0f,
                                        1.0f, 1);
  }
  ZEEntity::OnDestroyed();
}
