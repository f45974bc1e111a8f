// The missile frigate's charge: its state, the charging effects, material and sound, and the
// charge bits of its movement message. The gun (SkirmishGun.cpp) runs the charge itself.
#include "engine/core/Zarnith.h"
#include "engine/mesh/Donks.h"
#include "engine/net/NetRole.h"
#include "foundation/core/FrameClock.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/weapons/SkirmishGun.h"

void SkirmishMissileFrigate::Tick()
{
  if (mIsCharging)
    mTimeHasCharged += gFrameDeltaTime;
  SkirmishShip::Tick();
}

void SkirmishMissileFrigate::OnSpawned()
{
  SkirmishShip::OnSpawned();
  ZOInventoryObject* first = mInventory.mItems.IsEmpty() ? nullptr : mInventory.mItems[0].mObject;
  if (first && first->IsOfClass(SkirmishMissileFrigateGun::sClass))
    static_cast<SkirmishMissileFrigateGun*>(first)->mLastShotTime = gGameTime;
  mChargedSoundVolume = 0.0f;
  UpdateChargedSound();
  ZORigidMeshDonk* donk = GetRigidMeshDonk();
  if (donk && donk->GetMaterialCount() > 1)
  {
    mChargingDerivedMaterial = ZODerivedMaterial::Create(donk->GetOwnMaterial(1), nullptr);
    donk->SetMaterial(1, mChargingDerivedMaterial);
    SetChargeParam(0.0f);
  }
  for (int32 i = 0; i < mChargingDonk.GetLength(); ++i)
    if (mChargingDonk[i])
      mChargingDonk[i]->SetIsSpawning(0);
}

void SkirmishMissileFrigate::ApplyReplicatedFlags(uint8 inFlags)
{
  const bool charging = (inFlags & 0x04) != 0;
  if (charging && !mIsCharging)
    StartCharging();
  if (!charging && (mIsCharging || mIsFullyCharged))
  {
    StopCharging();
    mIsFullyCharged = 0;
  }
  // A peer's claim of a full charge would buy the strongest shot: the host's gun decides.
  if (charging && (inFlags & 0x10) && !ZFIsAuthority())
  {
    StopCharging();
    mIsFullyCharged = 1;
  }
  SkirmishShip::ApplyReplicatedFlags(inFlags);
  // The pilot's machine let go of a charge: the host fires its own copy through the gun's
  // forced shot, at the gun's rate, paid for and charged as far as the host counted.
  if ((inFlags & 0x10) && ZFIsAuthority())
    if (SkirmishGun* gun = GetPrimaryGun())
      gun->FireForced(this);
}

uint8 SkirmishMissileFrigate::GetReplicationFlags()
{
  uint8 flags = (mIsCharging || mIsFullyCharged) ? 0x04 : 0x00;
  return flags | SkirmishShip::GetReplicationFlags();
}

void SkirmishMissileFrigate::UpdateChargedSound()
{
  if (!mChargedSoundDonk)
    return;
  if (mChargedSoundVolume > 0.0f && !mChargedSoundDonk->IsActive())
    mChargedSoundDonk->SetActive(1);
  else if (mChargedSoundVolume == 0.0f && mChargedSoundDonk->IsActive())
    mChargedSoundDonk->SetActive(0);
  mChargedSoundDonk->SetLoudness(mChargedSoundVolume);
}

ZOParticleSystemDonk* SkirmishMissileFrigate::GetActiveChargingDonk()
{
  if (mActiveParticleIndex < 0 || mActiveParticleIndex >= mChargingDonk.GetLength())
    return nullptr;
  return mChargingDonk[mActiveParticleIndex];
}

void SkirmishMissileFrigate::AdvanceChargingParticle()
{
  // Without charging effects there is nothing to advance (and no count to wrap by).
  ZOParticleSystemDonk* current = GetActiveChargingDonk();
  if (!current || !current->IsSpawning())
    return;
  current->SetIsSpawning(0);
  mActiveParticleIndex = (mActiveParticleIndex + 1) % mChargingDonk.GetLength();
  SetChargeParam(0.0f);
  if (mDerivedMaterial)
    mDerivedMaterial->SetVectorParam(u"MissileCharge", ZCVector4(0.0f, 0.0f, 0.0f, 0.0f));
}

void SkirmishMissileFrigate::StartCharging()
{
  mIsCharging = 1;
  if (ZFIsAuthority() && mIsCloaked)
    Decloak();
}

void SkirmishMissileFrigate::ResetCharge()
{
  mTimeHasCharged = 0.0f;
  SetChargeParam(0.0f);
}

void SkirmishMissileFrigate::SetChargeParam(float inRatio)
{
  const ZCVector4 charge(inRatio, inRatio, inRatio, 0.0f);
  if (mChargingDerivedMaterial)
    mChargingDerivedMaterial->SetVectorParam(u"MissileCharge", charge);
  if (mKetChargeDerivedMaterial)
    mKetChargeDerivedMaterial->SetVectorParam(u"MissileCharge", charge);
}
