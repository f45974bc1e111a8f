// The timed powerup effects put on a ship: Use applies the change, OnExpired undoes it when the
// last copy of the name runs out (the timed tick counts down; a second copy only restarts the
// timer). On a host every ship member an effect changes is replicated at once, one member each,
// in the order changed. Here: energy flux, cloak and the EMP debuff.
#pragma once

#include "engine/world/Inventory.h"
#include "foundation/object/Reflection.h"
#include "velmora/rules/GambitPowerups.h"

class SkirmishShip;

// Energy regenerates 10000 times as fast while it runs.
class EnergyFluxPowerupEffect : public SkirmishGambitPowerupEffect
{
public:
  void Use(ZEEntity* inUser) override;
  void OnExpired(ZEEntity* inOwner) override;
  ZREFL_REFLECTED_CLASS(EnergyFluxPowerupEffect)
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
