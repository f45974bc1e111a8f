// The timed powerup effects put on a ship: Use applies the change, OnExpired undoes it when the
// last copy of the name runs out (the timed tick counts down; a second copy only restarts the
// timer). On a host every ship member an effect changes is replicated at once, one member each,
// in the order changed. Here: warp speed, slow motion, energy flux, both weapon overdrives,
// invulnerability, cloak and the EMP debuff.
#pragma once

#include "engine/world/Inventory.h"
#include "foundation/object/Reflection.h"
#include "velmora/rules/GambitPowerups.h"

class SkirmishShip;

// Top speed and acceleration multipliers both become mSpeedMultiplier while it runs.
#define WARPSPEEDPOWERUPEFFECT_MEMBERS(X) X(Member, ZPFloat, mSpeedMultiplier, ZREFL_PRIM(Float), 0x0)

class WarpSpeedPowerupEffect : public SkirmishGambitPowerupEffect
{
public:
  ZREFL_DECLARE_MEMBERS(WARPSPEEDPOWERUPEFFECT_MEMBERS)
  WarpSpeedPowerupEffect() : mSpeedMultiplier(0.0f) {}
  void Use(ZEEntity* inUser) override;
  void OnExpired(ZEEntity* inOwner) override;
  ZREFL_REFLECTED_CLASS(WarpSpeedPowerupEffect)
};

// Slows the whole game to mSpeedMultiplier while the user keeps its pace through the inverse.
// mOriginalGameSpeed is the time scale it replaced. Applied once; a multiplier of 0 or less
// could not be inverted, so such an effect just goes.
#define SLOWMOPOWERUPEFFECT_MEMBERS(X)                              \
  X(Member, ZPFloat, mSpeedMultiplier, ZREFL_PRIM(Float), 0x0)        \
  X(Member, ZOObject*, mSoundToPlay, ZREFL_CLASS(ZOObject), 0x0)      \
  X(Member, ZPFloat, mOriginalGameSpeed, ZREFL_PRIM(Float), 0x0)      \
  X(Member, ZPFloat, mInverseSpeedMultiplier, ZREFL_PRIM(Float), 0x0)

class SlowMoPowerupEffect : public SkirmishGambitPowerupEffect
{
public:
  ZREFL_DECLARE_MEMBERS(SLOWMOPOWERUPEFFECT_MEMBERS)
  SlowMoPowerupEffect() : mSpeedMultiplier(0.0f), mSoundToPlay(nullptr), mOriginalGameSpeed(0.0f), mInverseSpeedMultiplier(0.0f) {}
  void Use(ZEEntity* inUser) override;
  // Undoes only what was applied: a copy that never ran (a template, say) restores nothing.
  void OnExpired(ZEEntity* inOwner) override;
  ZREFL_REFLECTED_CLASS(SlowMoPowerupEffect)
};

// Energy regenerates 10000 times as fast while it runs.
class EnergyFluxPowerupEffect : public SkirmishGambitPowerupEffect
{
public:
  void Use(ZEEntity* inUser) override;
  void OnExpired(ZEEntity* inOwner) override;
  ZREFL_REFLECTED_CLASS(EnergyFluxPowerupEffect)
};

// The ship's damage is scaled while it runs; applied once.
#define WEAPONOVERDRIVEPOWERUPEFFECT_MEMBERS(X) \
  X(Member, ZPFloat, mOverdriveDamageMultiplier, ZREFL_PRIM(Float), 0x0)

class WeaponOverdrivePowerupEffect : public SkirmishGambitPowerupEffect
{
public:
  ZREFL_DECLARE_MEMBERS(WEAPONOVERDRIVEPOWERUPEFFECT_MEMBERS)
  WeaponOverdrivePowerupEffect() : mOverdriveDamageMultiplier(0.0f) {}
  void Use(ZEEntity* inUser) override;
  void OnExpired(ZEEntity* inOwner) override;
  ZREFL_REFLECTED_CLASS(WeaponOverdrivePowerupEffect)
};

// Survival's overdrive: regeneration and refire times scaled while it runs, nothing replicated;
// applied once. A factor of 0 or less could not be divided out again, so it leaves its value
// alone both ways.
#define SURVIVALMODEWEAPONOVERDRIVEPOWERUPEFFECT_MEMBERS(X)           \
  X(Member, ZPFloat, mEnergyRegenerationMod, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mHealthRegenMod, ZREFL_PRIM(Float), 0x0)          \
  X(Member, ZPFloat, mStandardBulletRefireMod, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mMissileForFighterRefireMod, ZREFL_PRIM(Float), 0x0)

class SurvivalModeWeaponOverdrivePowerupEffect : public SkirmishGambitPowerupEffect
{
public:
  ZREFL_DECLARE_MEMBERS(SURVIVALMODEWEAPONOVERDRIVEPOWERUPEFFECT_MEMBERS)
  SurvivalModeWeaponOverdrivePowerupEffect()
      : mEnergyRegenerationMod(0.0f), mHealthRegenMod(0.0f), mStandardBulletRefireMod(0.0f),
        mMissileForFighterRefireMod(0.0f)
  {
  }
  void Use(ZEEntity* inUser) override;
  void OnExpired(ZEEntity* inOwner) override;
  ZREFL_REFLECTED_CLASS(SurvivalModeWeaponOverdrivePowerupEffect)
};

// The ship takes no damage and shows its invulnerable material while it runs.
class InvulnerabilityPowerupEffect : public SkirmishGambitPowerupEffect
{
public:
  void Use(ZEEntity* inUser) override;
  void OnExpired(ZEEntity* inOwner) override;
  ZREFL_REFLECTED_CLASS(InvulnerabilityPowerupEffect)
};

// mTwinkleInLastSeconds and mTwinkleInterval are data for the cloak's look; no rule reads them.
#define CLOAKPOWERUPEFFECT_MEMBERS(X)                          \
  X(Member, ZPFloat, mTwinkleInLastSeconds, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mTwinkleInterval, ZREFL_PRIM(Float), 0x0)

class CloakPowerupEffect : public SkirmishGambitPowerupEffect
{
public:
  ZREFL_DECLARE_MEMBERS(CLOAKPOWERUPEFFECT_MEMBERS)

  CloakPowerupEffect() : mTwinkleInLastSeconds(0.0f), mTwinkleInterval(0.0f) {}

  // Cloaks the ship for the effect's time; a shooting ship is refused and the effect just goes.
  void Use(ZEEntity* inUser) override;
  void OnExpired(ZEEntity* inOwner) override;
  ZREFL_REFLECTED_CLASS(CloakPowerupEffect)
};

// The EMP: receiving it sets the ship's mIsEMPd (the ship's inventory hook); its end clears it.
// It does not remove itself: the timed tick already did.
class EMPDebuff : public ZOTimedInventoryObject
{
public:
  void OnExpired(ZEEntity* inOwner) override;
  ZREFL_REFLECTED_CLASS(EMPDebuff)
};

// The ship's member replicated reliably when this machine is the host.
void ZFReplicateShipMemberOnHost(SkirmishShip* inShip, const ZChar* inMember);
