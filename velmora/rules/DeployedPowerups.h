// The special powerups whose use leaves something in the world or strikes around the user: the
// warp buffer (a field that slows the ships passing through it), the astral storm (a blast with
// knockback), the proximity and disguised mines, and the trip wire (two buoys joined by a beam
// that EMPs the ships crossing it). Each use spawns through the universe and ends with the base
// use (time, tutorial trigger, use sound). Also here: the powerups of the family with no
// behaviour of their own, the virus mode record and the two drawers that draw nothing.
#pragma once

#include "engine/particles/Particles.h"
#include "engine/ui/UILabels.h"
#include "engine/world/StockEntities.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"
#include "velmora/rules/GambitPowerups.h"

// ---- Warp buffer ----

// mWarpBufferTimeToLive: how long the spawned field lasts, in seconds.
#define WARPBUFFERPOWERUP_MEMBERS(X) X(Member, ZPFloat, mWarpBufferTimeToLive, ZREFL_PRIM(Float), 0x0)

class WarpBufferPowerup : public SkirmishGambitPowerup
{
public:
  ZREFL_DECLARE_MEMBERS(WARPBUFFERPOWERUP_MEMBERS)
  WarpBufferPowerup() : mWarpBufferTimeToLive(0.0f) {}
  // Authority only (asserted): a WarpBuffer at a ship user, then the base use.
  void Use(ZEEntity* inUser) override;
  ZREFL_REFLECTED_CLASS(WarpBufferPowerup)
};

// The field: a ship touching it that is not already slowed gets the slowdown of
// WarpBufferSpeedPowerup's class default, recovering to full speed over its timer.
class WarpBuffer : public ZERigidMeshEntity
{
public:
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override;
  ZREFL_REFLECTED_CLASS(WarpBuffer)
};

// ---- Astral storm ----

// mEffectToReplicate and mSoundToReplicate play on every machine only when both are set.
#define ASTRALSTORMPOWERUP_MEMBERS(X)                                                  \
  X(Member, ZPFloat, mRadiusToDamage, ZREFL_PRIM(Float), 0x0)                           \
  X(Member, ZPFloat, mDamageToDispense, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZOParticleSystem*, mEffectToReplicate, ZREFL_CLASS(ZOParticleSystem), 0x0) \
  X(Member, ZOObject*, mSoundToReplicate, ZREFL_CLASS(ZOObject), 0x0)                   \
  X(Member, ZPFloat, mExplosionKnockbackVelocity, ZREFL_PRIM(Float), 0x0)

class AstralStormPowerup : public SkirmishGambitPowerup
{
public:
  ZREFL_DECLARE_MEMBERS(ASTRALSTORMPOWERUP_MEMBERS)
  AstralStormPowerup()
      : mRadiusToDamage(0.0f), mDamageToDispense(0.0f), mEffectToReplicate(nullptr), mSoundToReplicate(nullptr),
        mExplosionKnockbackVelocity(0.0f)
  {
  }
  // Authority only (asserted). Around a ship user: every touched donk but the user's own is
  // handled once (an entity with several is handled once per donk); enemy players' ships are
  // pushed away horizontally; everything but same-faction mines and turrets takes the damage.
  void Use(ZEEntity* inUser) override;
  // One more astral blast set off.
  void AddToPickupStats(PerProfileStats* ioRecord) override;
  ZREFL_REFLECTED_CLASS(AstralStormPowerup)
};

// ---- Mines ----

// A proximity mine 10 units behind the user that never times out.
class ProximityMinePowerup : public SkirmishGambitPowerup
{
public:
  void Use(ZEEntity* inUser) override;
  ZREFL_REFLECTED_CLASS(ProximityMinePowerup)
};

// mProximityMineTemplate: the disguise mine to drop (a plain entity reference: the mine classes
// are bound after this one).
#define DISGUISEDPROXIMITYMINEPOWERUP_MEMBERS(X) \
  X(Member, ZEEntity*, mProximityMineTemplate, ZREFL_CLASS(ZEEntity), 0x0)

class DisguisedProximityMinePowerup : public SkirmishGambitPowerup
{
public:
  ZREFL_DECLARE_MEMBERS(DISGUISEDPROXIMITYMINEPOWERUP_MEMBERS)
  DisguisedProximityMinePowerup() : mProximityMineTemplate(nullptr) {}
  // The template's mine at the user, of faction 1 for a faction-1 pilot, else 2. Without a
  // template the designer is told and nothing is dropped.
  void Use(ZEEntity* inUser) override;
  ZREFL_REFLECTED_CLASS(DisguisedProximityMinePowerup)
};

// ---- Trip wire ----

// Two buoys drifting apart sideways from the user.
class TripWirePowerup : public SkirmishGambitPowerup
{
public:
  void Use(ZEEntity* inUser) override;
  ZREFL_REFLECTED_CLASS(TripWirePowerup)
};

class TripWireBooey;

// The pair drifts apart at mMovementSpeed until more than mMaxDistanceBetweenBooeys apart. The
// primary buoy draws the beam (mWireBeam, from "PointA" to "PointB") and tests it: every enemy
// ship crossing it gets an EMP of mDurationOfDebuff seconds and is turned to
// mDesiredShipRotations, and both buoys go. mOtherBooey is a plain entity reference.
#define TRIPWIREBOOEY_MEMBERS(X)                                                     \
  X(Member, ZPFloat, mMaxDistanceBetweenBooeys, ZREFL_PRIM(Float), 0x0)              \
  X(Member, ZPFloat, mMovementSpeed, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZPFloat, mDurationOfDebuff, ZREFL_PRIM(Float), 0x0)                      \
  X(Member, ZCEulerRot, mDesiredShipRotations, ZREFL_RECORD(ZCEulerRot), 0x0)        \
  X(Member, ZOParticleSystemDonk*, mWireBeam, ZREFL_CLASS(ZOParticleSystemDonk), 0x0) \
  X(Member, TripWireBooey*, mOtherBooey, ZREFL_CLASS(ZEEntity), 0x0)                 \
  X(Member, ZPBool, mPrimaryBooey, ZREFL_PRIM(Bool), 0x0)

class TripWireBooey : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(TRIPWIREBOOEY_MEMBERS)
  TripWireBooey()
      : mMaxDistanceBetweenBooeys(0.0f), mMovementSpeed(0.0f), mDurationOfDebuff(0.0f), mDesiredShipRotations(0, 0, 0),
        mWireBeam(nullptr), mOtherBooey(nullptr), mPrimaryBooey(0)
  {
  }

  // Beam, stop, wire test, then the entity's tick. Once the partner is gone (expired or
  // destroyed) there is no beam and no test.
  void Tick() override;

  // The beam's end points: "PointA" at this buoy, "PointB" at its partner.
  void UpdateBeam();
  // The partner while it is still in the world, else null.
  TripWireBooey* GetLivePartner() const;
  // The wire test: ships caught, and both buoys destroyed when any was.
  void CatchCrossingShips();

  ZREFL_REFLECTED_CLASS(TripWireBooey)
};

// ---- Powerups and types without behaviour of their own ----

class SpreadBlastPowerup : public SkirmishGambitPowerup
{
public:
  ZREFL_REFLECTED_CLASS(SpreadBlastPowerup)
};

class BlueshellPowerup : public SkirmishGambitPowerup
{
public:
  ZREFL_REFLECTED_CLASS(BlueshellPowerup)
};

class VirusPowerup : public SkirmishGambitPowerup
{
public:
  ZREFL_REFLECTED_CLASS(VirusPowerup)
};

#define VIRUSPOWERUPMODE_MEMBERS(X) X(Member, ZPInt, oneint, ZREFL_PRIM(Int), 0x0)

struct VirusPowerupMode
{
  ZREFL_DECLARE_MEMBERS(VIRUSPOWERUPMODE_MEMBERS)
  VirusPowerupMode() : oneint(0) {}
  ZREFL_REFLECTED_RECORD(VirusPowerupMode)
};

class VirusPowerupModeDrawer : public ZOUIExternalDrawerProxy
{
public:
  ZREFL_REFLECTED_CLASS(VirusPowerupModeDrawer)
};

// mOwner: the flagship it draws for (a plain object reference: ships are bound after it).
#define FLAGSHIPDRAWER_MEMBERS(X) X(Member, ZOObject*, mOwner, ZREFL_CLASS(ZOObject), 0x0)

class FlagshipDrawer : public ZOUIExternalDrawerProxy
{
public:
  ZREFL_DECLARE_MEMBERS(FLAGSHIPDRAWER_MEMBERS)
  FlagshipDrawer() : mOwner(nullptr) {}
  ZREFL_REFLECTED_CLASS(FlagshipDrawer)
};
