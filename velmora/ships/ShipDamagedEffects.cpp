// Smoke, sparks and fire that a ship shows below health thresholds. Effects use the engine's
// own particle donks; the cloud donks of the external physics runtime do not exist here, so a
// ship shows the particle effect whatever the physics setting.
#include "engine/particles/Particles.h"
#include "velmora/ships/ShipVariants.h"

void SkirmishShipDamagedEffect::UpdateDamagedEffect(SkirmishShip* inShip)
{
  const float health = inShip->mFakeSmoke ? 50.0f : inShip->GetHealthShare() * 100.0f;
  ZOParticleSystemDonk* particles = static_cast<ZOParticleSystemDonk*>(mEffectDonk);
  if (mHealthThreshold >= health)
  {
    if (!mEffectDonk && !mPhEffectDonk)
      CreateDamagedEffectDonk(inShip);
    else if (particles)
      particles->SetIsSpawning(1);
    return;
  }

  if (particles)
  {
    particles->SetIsSpawning(0);
    // A self-destructing donk goes once its particles are gone (its own tick sees to that when
    // they die later); one already empty goes now, so forgotten donks do not pile up.
    if (particles->mSelfDestructWhenEmpty && particles->IsFinished())
    {
      inShip->mVisibleDonks.Remove(particles);
      particles->RemoveFromWorld();
      particles->mOwner = nullptr;
    }
    mEffectDonk = nullptr;
  }
}

void SkirmishShipDamagedEffect::CreateDamagedEffectDonk(SkirmishShip* inShip)
{
  if (!mEffectParticleSystem)
    return;
  ZOParticleSystemDonk* donk = ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), inShip);
  if (!donk)
    return;
  donk->SetParticleSystem(mEffectParticleSystem);
  donk->mSelfDestructWhenEmpty = 1;
  if (mShouldOrientToHitLocation)
  {
    donk->mLocation = inShip->mLastAttackLocation;
    inShip->mLastAttackLocationNormal.GetEulerRot(donk->mRotation);
  }
  else
  {
    donk->mLocation = mLocation;
    donk->mRotation = mRotation;
  }
  mEffectDonk = donk;

  donk->mIsMovementBlocking = 0;
  donk->mIsShadowCaster = 0;
  donk->mOwner = inShip;
  // The owner first: the skip flags read it.
  donk->SetMovementColliding(0);
  if (SkirmishFlagShip::sClass && inShip->IsOfClass(SkirmishFlagShip::sClass))
    donk->mLocation.mZ = 0.1f;
  donk->SetIsSpawning(1);
  inShip->AddVisibleDonk(donk);
}

void SkirmishShipDamagedEffect::RemoveDamagedEffectDonk(SkirmishShip* inShip, bool inDelete)
{
  ZOVisibleDonk* donk = mEffectDonk ? mEffectDonk : mPhEffectDonk;
  if (!donk)
    return;
  if (donk == mEffectDonk)
    static_cast<ZOParticleSystemDonk*>(donk)->SetIsSpawning(0);
  if (inDelete)
  {
    inShip->mVisibleDonks.Remove(donk);
    donk->RemoveFromWorld();
    donk->mOwner = nullptr;
  }
  mEffectDonk = nullptr;
  mPhEffectDonk = nullptr;
}

void SkirmishShipDamagedEffectsManager::UpdateDamagedEffects(SkirmishShip* inShip)
{
  for (int32 i = 0; i < mDamagedEffects.GetLength(); ++i)
    mDamagedEffects[i].UpdateDamagedEffect(inShip);
}

void SkirmishShipDamagedEffectsManager::RemoveDamagedEffects(SkirmishShip* inShip)
{
  for (int32 i = 0; i < mDamagedEffects.GetLength(); ++i)
    if (mDamagedEffects[i].mEffectDonk || mDamagedEffects[i].mPhEffectDonk)
      mDamagedEffects[i].RemoveDamagedEffectDonk(inShip, true);
}
