// The timed powerup effects: what each changes on its ship and how its end undoes it.
#include "velmora/rules/PowerupEffects.h"

#include "engine/audio/AmbientSound.h"
#include "engine/audio/AudioDriver.h"
#include "engine/mesh/Donks.h"
#include "engine/net/NetRole.h"
#include "engine/particles/Particles.h"
#include "engine/ui/UIScreen.h"
#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "foundation/core/FrameClock.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/weapons/SkirmishGun.h"

// Applies timed effects to a ship and takes them back when they end. Use finds the ship behind the
// entity, changes its fields, and has the host replicate the members that other machines need;
// OnExpired sets them back, mostly before handing over to the base class. Effects that assign
// fixed values return to fixed neutral ones, while slow motion and the survival overdrive scale
// existing values, so they rely on mUsed to undo exactly what was applied.
#define ZNO_EFFECT_MEMBERS(X)
// Effects without reflected members of their own pass the empty list above; it is undefined again
// after the last of them.
ZREFL_DEFINE_CLASS(WarpSpeedPowerupEffect, WARPSPEEDPOWERUPEFFECT_MEMBERS)
ZREFL_DEFINE_CLASS(SlowMoPowerupEffect, SLOWMOPOWERUPEFFECT_MEMBERS)
ZREFL_DEFINE_CLASS(EnergyFluxPowerupEffect, ZNO_EFFECT_MEMBERS)
ZREFL_DEFINE_CLASS(WeaponOverdrivePowerupEffect, WEAPONOVERDRIVEPOWERUPEFFECT_MEMBERS)
ZREFL_DEFINE_CLASS(SurvivalModeWeaponOverdrivePowerupEffect, SURVIVALMODEWEAPONOVERDRIVEPOWERUPEFFECT_MEMBERS)
ZREFL_DEFINE_CLASS(InvulnerabilityPowerupEffect, ZNO_EFFECT_MEMBERS)
ZREFL_DEFINE_CLASS(CloakPowerupEffect, CLOAKPOWERUPEFFECT_MEMBERS)
ZREFL_DEFINE_CLASS(EMPDebuff, ZNO_EFFECT_MEMBERS)
#undef ZNO_EFFECT_MEMBERS

namespace
{
// The cloaking sound while cloaked, else the decloaking one, at the ship.
void PlayCloakSound(SkirmishShip* inShip)
{
  // Reads mIsCloaked, so callers have to change the flag before asking for the sound.
  ZOObject* sound = inShip->mIsCloaked ? inShip->mCloakingSound : inShip->mDecloakingSound;
  if (sound && gAudioDriver)
    gAudioDriver->PlayPositionalSound(sound, inShip->mLocation, ZCVector3(0.0f, 0.0f, 0.0f), 0.0f, 0, 1.0f, 1.0f, 1);
}
}  // namespace

// Does nothing away from the host. The member goes by its name as text, so renaming a ship field
// means changing the matching string at the callers.
void ZFReplicateShipMemberOnHost(SkirmishShip* inShip, const ZChar* inMember)
{
  if (inShip && ZFIsHost())
    inShip->ReplicateMemberVar(ZUID(inMember, 1), true);
}

// ---- Warp speed ----

namespace
{
// A particle donk of the ship showing inSystem, made when the slot is empty (local: not
// replicated). Without a particle system there is nothing to show.
void ShowEffectParticles(SkirmishShip* ioShip, ZOParticleSystemDonk*& ioSlot, ZOParticleSystem* inSystem)
{
  // A filled slot means the particles are already showing, so using the effect again does not
  // stack a second donk.
  if (ioSlot || !inSystem)
    return;
  ZOParticleSystemDonk* donk = ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), ioShip);
  if (!donk)
    return;
  donk->SetParticleSystem(inSystem);
  // The donk is only for show: it neither blocks nor collides nor casts a shadow.
  donk->mIsMovementBlocking = 0;
  donk->mIsMovementColliding = 0;
  donk->mIsShadowCaster = 0;
  ioShip->AddVisibleDonk(donk);
  ioSlot = donk;
}

// The slot's donk leaves the ship's visible donks and the world.
void RemoveEffectParticles(SkirmishShip* ioShip, ZOParticleSystemDonk*& ioSlot)
{
  // The counterpart of ShowEffectParticles; emptying the slot at the end lets a later use create a
  // new donk, and a second removal finds nothing to do.
  if (!ioSlot)
    return;
  ioShip->mVisibleDonks.Remove(ioSlot);
  ioSlot->RemoveFromWorld();
  ioSlot->mOwner = nullptr;
  ioSlot = nullptr;
}
}  // namespace

void WarpSpeedPowerupEffect::Use(ZEEntity* inUser)
{
  SkirmishShip* ship = ZFPowerupShip(inUser);
  if (!ship)
    return;
  // Assigned, not multiplied, so a repeated use does not compound and the end can simply return to
  // 1.
  ship->mCachedAcceleration = mSpeedMultiplier;
  ship->mCachedTopSpeed = mSpeedMultiplier;
  // The effects share mPPFlag with one bit apiece; setting and clearing only their own leaves the
  // others running.
  ship->mPPFlag |= kPowerupEffectWarpSpeed;
  ZFReplicateShipMemberOnHost(ship, u"mCachedAcceleration");
  ZFReplicateShipMemberOnHost(ship, u"mCachedTopSpeed");
  ZFReplicateShipMemberOnHost(ship, u"mPPFlag");
  ShowEffectParticles(ship, ship->mWarp, ship->mHyper9ParticleSystem);
}

void WarpSpeedPowerupEffect::OnExpired(ZEEntity* inOwner)
{
  // The ship's part is skipped when there is none, but the base still gets its call.
  if (SkirmishShip* ship = ZFPowerupShip(inOwner))
  {
    ship->mCachedTopSpeed = 1.0f;
    ship->mCachedAcceleration = 1.0f;
    ship->mPPFlag &= ~kPowerupEffectWarpSpeed;
    ZFReplicateShipMemberOnHost(ship, u"mCachedTopSpeed");
    ZFReplicateShipMemberOnHost(ship, u"mCachedAcceleration");
    ZFReplicateShipMemberOnHost(ship, u"mPPFlag");
    RemoveEffectParticles(ship, ship->mWarp);
  }
  SkirmishGambitPowerupEffect::OnExpired(inOwner);
}

// ---- Slow motion ----

namespace
{
void SetHUDSlowMo(SkirmishShip* inShip, float inMultiplier)
{
  // An avatar without a local brain has no HUD here to adjust, so the call quietly ends.
  ZOLocalBrain* brain = inShip->mAvatar ? inShip->mAvatar->GetLocalBrain() : nullptr;
  if (!brain || !SkirmishLocalHumanBrain::sClass || !brain->IsOfClass(SkirmishLocalHumanBrain::sClass))
    return;
  if (ZOUIScreen* hud = brain->GetHUDScreen())
    hud->mSlowMoMultiplier = inMultiplier;
}
}  // namespace

void SlowMoPowerupEffect::Use(ZEEntity* inUser)
{
  // A second use would store the already slowed time scale as the original, and the end would then
  // restore the slow one.
  if (mUsed)
    return;
  SkirmishShip* ship = ZFPowerupShip(inUser);
  if (!ship)
    return;
  // Written as a negated comparison so that a multiplier that is not a number is refused along
  // with zero and negatives.
  if (!(mSpeedMultiplier > 0.0f))
  {
    // No inverse to keep the user's pace: the effect goes untouched.
    SkirmishGambitPowerupEffect::OnExpired(inUser);
    return;
  }
  mUsed = 1;
  // The current scale has to be kept before gTimeScale is overwritten below.
  mOriginalGameSpeed = gTimeScale;
  // With a multiplier of 0.25 the world runs at a quarter and the inverse is 4, so the user's
  // velocity times 4 cancels the slowdown for this ship.
  mInverseSpeedMultiplier = 1.0f / mSpeedMultiplier;
  gTimeScale = mSpeedMultiplier;
  ship->mSlowMoPowerUpMultiplier = mInverseSpeedMultiplier;
  ship->mVelocity = ship->mVelocity * mInverseSpeedMultiplier;
  if (mSoundToPlay && gAudioDriver)
    gAudioDriver->PlaySound(mSoundToPlay, 1.0f, 1.0f, 1);
  SetHUDSlowMo(ship, mInverseSpeedMultiplier);
}

void SlowMoPowerupEffect::OnExpired(ZEEntity* inOwner)
{
  SkirmishShip* ship = ZFPowerupShip(inOwner);
  // Both conditions hold only after a completed use, which also rules out a division by zero
  // below.
  if (mUsed && mInverseSpeedMultiplier > 0.0f)
  {
    // The time scale is global, so it is restored even when the ship is gone.
    gTimeScale = mOriginalGameSpeed;
    if (ship)
    {
      ship->mSlowMoPowerUpMultiplier = 1.0f;
      // Divides by the factor that Use multiplied by; at an inverse of 4, a velocity raised from
      // 10 to 40 returns to 10.
      ship->mVelocity = ship->mVelocity / mInverseSpeedMultiplier;
      SetHUDSlowMo(ship, 1.0f);
    }
    // Undone once: a second end (the ship's death after the timer) restores nothing more.
    mUsed = 0;
    mInverseSpeedMultiplier = 0.0f;
  }
  SkirmishGambitPowerupEffect::OnExpired(inOwner);
}

// ---- Energy flux ----

void EnergyFluxPowerupEffect::Use(ZEEntity* inUser)
{
  SkirmishShip* ship = ZFPowerupShip(inUser);
  if (!ship)
    return;
  // A fixed value, not a scale of the current one; the end puts back 1.
  ship->mCachedEnergyRegenMod = 10000.0f;
  ship->mPPFlag |= kPowerupEffectEnergyFlux;
  ZFReplicateShipMemberOnHost(ship, u"mCachedEnergyRegenMod");
  ZFReplicateShipMemberOnHost(ship, u"mPPFlag");
  ZFShowShipDonk(ship->mEnergyFluxDonk, true);
  ZFSwitchShipSound(ship->mEnergyFluxSoundDonk, true);
}

void EnergyFluxPowerupEffect::OnExpired(ZEEntity* inOwner)
{
  if (SkirmishShip* ship = ZFPowerupShip(inOwner))
  {
    ship->mCachedEnergyRegenMod = 1.0f;
    ship->mPPFlag &= ~kPowerupEffectEnergyFlux;
    ZFReplicateShipMemberOnHost(ship, u"mCachedEnergyRegenMod");
    ZFReplicateShipMemberOnHost(ship, u"mPPFlag");
    ZFShowShipDonk(ship->mEnergyFluxDonk, false);
    ZFSwitchShipSound(ship->mEnergyFluxSoundDonk, false);
  }
  SkirmishGambitPowerupEffect::OnExpired(inOwner);
}

// ---- Weapon overdrives ----

void WeaponOverdrivePowerupEffect::Use(ZEEntity* inUser)
{
  SkirmishShip* ship = ZFPowerupShip(inUser);
  // One use per effect: mUsed blocks later ones, and it stays clear when there was no ship.
  if (mUsed || !ship)
    return;
  mUsed = 1;
  ship->mDamageScaler = mOverdriveDamageMultiplier;
  ship->mPPFlag |= kPowerupEffectOverdrive;
  ZFReplicateShipMemberOnHost(ship, u"mDamageScaler");
  ZFReplicateShipMemberOnHost(ship, u"mPPFlag");
  ShowEffectParticles(ship, ship->mExtraDamage, ship->mExtraDamageParticleSystem);
}

void WeaponOverdrivePowerupEffect::OnExpired(ZEEntity* inOwner)
{
  if (SkirmishShip* ship = ZFPowerupShip(inOwner))
  {
    // Back to the neutral scale of 1, whatever mOverdriveDamageMultiplier was.
    ship->mDamageScaler = 1.0f;
    ship->mPPFlag &= ~kPowerupEffectOverdrive;
    ZFReplicateShipMemberOnHost(ship, u"mDamageScaler");
    ZFReplicateShipMemberOnHost(ship, u"mPPFlag");
    RemoveEffectParticles(ship, ship->mExtraDamage);
  }
  SkirmishGambitPowerupEffect::OnExpired(inOwner);
}

namespace
{
// ioValue times (or divided by) inFactor; a factor of 0 or less leaves it.
void ScaleBy(float& ioValue, float inFactor, bool inUndo)
{
  // The same test guards both directions, so a factor skipped on the way in is skipped on the way
  // out. A time of 0.2 with factor 0.5 becomes 0.1, and 0.1 / 0.5 gives 0.2 again.
  if (inFactor > 0.0f)
    ioValue = inUndo ? ioValue / inFactor : ioValue * inFactor;
}

void ScaleSurvivalOverdrive(SkirmishShip* inShip, const SurvivalModeWeaponOverdrivePowerupEffect& inEffect,
                            bool inUndo)
{
  // One routine serves both directions, which keeps the list of scaled values the same for
  // applying and undoing.
  ScaleBy(inShip->mEnergyRegeneration, inEffect.mEnergyRegenerationMod, inUndo);
  ScaleBy(inShip->mHealthRegen, inEffect.mHealthRegenMod, inUndo);
  ZOInventoryObject* weapon = inShip->mInventory.GetActiveItem(0);
  if (!weapon || !SkirmishGun::sClass || !weapon->IsOfClass(SkirmishGun::sClass))
    return;
  ScaleBy(static_cast<SkirmishGun*>(weapon)->mTimeBetweenShots, inEffect.mStandardBulletRefireMod, inUndo);
  // Sits behind the SkirmishGun check, so a fighter gun has both its shot time and its missile
  // time scaled.
  if (SkirmishFighterGun::sClass && weapon->IsOfClass(SkirmishFighterGun::sClass))
    ScaleBy(static_cast<SkirmishFighterGun*>(weapon)->mTimeBetweenMissileFires, inEffect.mMissileForFighterRefireMod,
            inUndo);
}
}  // namespace

void SurvivalModeWeaponOverdrivePowerupEffect::Use(ZEEntity* inUser)
{
  SkirmishShip* ship = ZFPowerupShip(inUser);
  if (mUsed || !ship)
    return;
  // Records that the values were scaled; OnExpired divides only when this is set.
  mUsed = 1;
  ScaleSurvivalOverdrive(ship, *this, false);
}

void SurvivalModeWeaponOverdrivePowerupEffect::OnExpired(ZEEntity* inOwner)
{
  // Only what was applied is undone.
  SkirmishShip* ship = ZFPowerupShip(inOwner);
  if (ship && mUsed)
    ScaleSurvivalOverdrive(ship, *this, true);
  // Cleared so that a second end does not divide the values again.
  mUsed = 0;
  SkirmishGambitPowerupEffect::OnExpired(inOwner);
}

// ---- Invulnerability ----

void InvulnerabilityPowerupEffect::Use(ZEEntity* inUser)
{
  SkirmishShip* ship = ZFPowerupShip(inUser);
  if (!ship)
    return;
  ship->mShouldUseInvulnerableMaterial = 1;
  ship->mIsDamageable = 0;
  // Called after the flag has changed, here and at the end, so that the material is chosen from
  // the new state.
  ship->UpdateMainMaterial();
  ZFReplicateShipMemberOnHost(ship, u"mShouldUseInvulnerableMaterial");
}

void InvulnerabilityPowerupEffect::OnExpired(ZEEntity* inOwner)
{
  if (SkirmishShip* ship = ZFPowerupShip(inOwner))
  {
    ship->mShouldUseInvulnerableMaterial = 0;
    ship->mIsDamageable = 1;
    ZOLocalBrain* brain = ship->mAvatar ? ship->mAvatar->GetLocalBrain() : nullptr;
    // The kill count belongs to one stretch of invulnerability, so it starts again from 0 for the
    // next; only a local human brain keeps it.
    if (brain && SkirmishLocalHumanBrain::sClass && brain->IsOfClass(SkirmishLocalHumanBrain::sClass))
      static_cast<SkirmishLocalHumanBrain*>(brain)->mKillsWhileInvulnerable = 0;
    ship->UpdateMainMaterial();
    ZFReplicateShipMemberOnHost(ship, u"mShouldUseInvulnerableMaterial");
  }
  SkirmishGambitPowerupEffect::OnExpired(inOwner);
}

// ---- Cloak ----

void CloakPowerupEffect::Use(ZEEntity* inUser)
{
  mUsed = 1;
  SkirmishShip* ship = ZFPowerupShip(inUser);
  if (!ship)
    return;
  // A ship that is shooting cannot cloak. Calling the base's end directly avoids this class's own
  // OnExpired, which would play the decloaking sound for a cloak that did not begin.
  if (ship->mIsShooting)
  {
    // Refused: the effect goes without touching the ship.
    SkirmishGambitPowerupEffect::OnExpired(inUser);
    return;
  }
  // Start time and length are kept on the ship; the length is the effect's timer at this moment.
  ship->mCloakInitTime = gGameTime;
  ship->mCloakDuration = mTimer;
  ship->mIsCloaked = 1;
  ship->mIsCloakEffectAtMinimum = 0;
  // Follows the change of mIsCloaked, so the cloaking sound is chosen.
  PlayCloakSound(ship);
  // Cloaking drops the support ship recorded as following this one.
  ship->mAISupportShipFollowingUs = nullptr;
  // A missile frigate also stops charging when it cloaks.
  if (SkirmishMissileFrigate::sClass && ship->IsOfClass(SkirmishMissileFrigate::sClass))
    static_cast<SkirmishMissileFrigate*>(ship)->mIsCharging = 0;
  ZFReplicateShipMemberOnHost(ship, u"mIsCloaked");
  ZFReplicateShipMemberOnHost(ship, u"mCloakDuration");
}

void CloakPowerupEffect::OnExpired(ZEEntity* inOwner)
{
  if (SkirmishShip* ship = ZFPowerupShip(inOwner))
  {
    // Cleared before the sound call, which therefore picks the decloaking sound.
    ship->mIsCloaked = 0;
    ship->mIsCloakEffectAtMinimum = 0;
    PlayCloakSound(ship);
    ZFReplicateShipMemberOnHost(ship, u"mIsCloaked");
  }
  SkirmishGambitPowerupEffect::OnExpired(inOwner);
}

// ---- EMP ----

void EMPDebuff::OnExpired(ZEEntity* inOwner)
{
  // Ends the EMP state by clearing mIsEMPd on the ship, and the host passes the cleared flag on.
  if (SkirmishShip* ship = ZFPowerupShip(inOwner))
  {
    ship->mIsEMPd = 0;
    ZFReplicateShipMemberOnHost(ship, u"mIsEMPd");
  }
}
