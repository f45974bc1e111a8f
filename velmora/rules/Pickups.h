// The common pickups that depots and dying ships hand out: instant pickups that act on their
// first tick and leave (score candy, full health), the permanent powerups that raise a ship's
// level while held, the timed factors, the warp buffer's slowdown and the wormhole boost pad.
// Each is an inventory object held in a ship's mInventory.
#pragma once

#include "engine/world/Inventory.h"
#include "foundation/core/Array.h"
#include "foundation/object/Reflection.h"

// mPointsAwarded is given truncated toward zero; mCandyPickupSound plays at the collector.
#define SKIRMISHSCORECANDY_MEMBERS(X)                         \
  X(Member, ZPFloat, mPointsAwarded, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZOObject*, mCandyPickupSound, ZREFL_CLASS(ZOObject), 0x0)

class SkirmishScoreCandy : public ZOInventoryObject
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHSCORECANDY_MEMBERS)

  SkirmishScoreCandy() : mPointsAwarded(0.0f), mCandyPickupSound(nullptr) {}

  // Sound, points to the pilot's avatar logic, then the game logic's score-pickup hook.
  void Use(ZEEntity* inUser) override;
  // Use, then one copy out. A holder that is no piloted ship (a pilot left, a stray add) gets
  // nothing: the candy just goes, so it never stays held.
  void Tick(ZEEntity* inOwner) override;
  // No escape pod.
  bool CanBeAddedTo(ZEEntity* inOwner) override;

  ZREFL_REFLECTED_CLASS(SkirmishScoreCandy)
};

// Sets the holder's health to its maximum on the first tick, then goes.
class SkirmishFullHealth : public ZOInventoryObject
{
public:
  void Use(ZEEntity* inUser) override;
  void Tick(ZEEntity* inOwner) override;
  ZREFL_REFLECTED_CLASS(SkirmishFullHealth)
};

// Would start a loop of the ship and go once it loops; ships have no loop manoeuvre, so the
// looper stays held and does nothing.
class SkirmishLooper : public ZOInventoryObject
{
public:
  ZREFL_REFLECTED_CLASS(SkirmishLooper)
};

// Raises the ship's level while held (the ship counts every copy of every kind); never given to
// an escape pod. The per-level arrays below are indexed by the copies held minus one.
class PermaPowerup : public ZOInventoryObject
{
public:
  bool CanBeAddedTo(ZEEntity* inOwner) override;
  ZREFL_REFLECTED_CLASS(PermaPowerup)
};

#define PERMASHIELDPOWERUP_MEMBERS(X)                                   \
  X(Member, ZUArray<ZPFloat>, mMaxShieldPowerup, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZUArray<ZPFloat>, mShieldRegenPowerup, ZREFL_PRIM(Float), 0x0)

class PermaShieldPowerup : public PermaPowerup
{
public:
  ZREFL_DECLARE_MEMBERS(PERMASHIELDPOWERUP_MEMBERS)
  ZREFL_REFLECTED_CLASS(PermaShieldPowerup)
};

#define PERMASPEEDPOWERUP_MEMBERS(X)                                    \
  X(Member, ZUArray<ZPFloat>, mSpeedPowerup, ZREFL_PRIM(Float), 0x0)     \
  X(Member, ZUArray<ZPFloat>, mYawPowerup, ZREFL_PRIM(Float), 0x0)       \
  X(Member, ZUArray<ZPFloat>, mAccelerationPowerup, ZREFL_PRIM(Float), 0x0)

class PermaSpeedPowerup : public PermaPowerup
{
public:
  ZREFL_DECLARE_MEMBERS(PERMASPEEDPOWERUP_MEMBERS)
  ZREFL_REFLECTED_CLASS(PermaSpeedPowerup)
};

#define SKIRMISHENERGYREGEN_MEMBERS(X)                                  \
  X(Member, ZUArray<ZPFloat>, mMaxEnergyPowerup, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZUArray<ZPFloat>, mEnergyRegenPowerup, ZREFL_PRIM(Float), 0x0)

class SkirmishEnergyRegen : public PermaPowerup
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHENERGYREGEN_MEMBERS)
  ZREFL_REFLECTED_CLASS(SkirmishEnergyRegen)
};

// mWeaponLevel: the ship's weapon level per stack size; mReticleMovement: a flagship's reticle
// speed factor per stack size.
#define SKIRMISHFIREPOWERPICKUP_MEMBERS(X)                          \
  X(Member, ZUArray<ZPInt>, mWeaponLevel, ZREFL_PRIM(Int), 0x0)      \
  X(Member, ZUArray<ZPFloat>, mReticleMovement, ZREFL_PRIM(Float), 0x0)

class SkirmishFirepowerPickup : public PermaPowerup
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHFIREPOWERPICKUP_MEMBERS)
  ZREFL_REFLECTED_CLASS(SkirmishFirepowerPickup)
};

// Timed factors: kept for their timer; no rule applies mFactor to the ship.
#define SKIRMISHFACTORPOWERUP_MEMBERS(X) X(Member, ZPFloat, mFactor, ZREFL_PRIM(Float), 0x0)

class SkirmishShieldPowerup : public ZOTimedInventoryObject
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHFACTORPOWERUP_MEMBERS)
  SkirmishShieldPowerup() : mFactor(0.0f) {}
  ZREFL_REFLECTED_CLASS(SkirmishShieldPowerup)
};

class SkirmishSpeedPowerup : public ZOTimedInventoryObject
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHFACTORPOWERUP_MEMBERS)
  SkirmishSpeedPowerup() : mFactor(0.0f) {}
  ZREFL_REFLECTED_CLASS(SkirmishSpeedPowerup)
};

// The warp buffer's slowdown: mFactor climbs back toward 1 at mCachedRecoveryRate per second
// (set by the buffer so that it reaches 1 as the timer runs out).
#define WARPBUFFERSPEEDPOWERUP_MEMBERS(X) X(Member, ZPFloat, mCachedRecoveryRate, ZREFL_PRIM(Float), 0x0)

class WarpBufferSpeedPowerup : public SkirmishSpeedPowerup
{
public:
  ZREFL_DECLARE_MEMBERS(WARPBUFFERSPEEDPOWERUP_MEMBERS)
  WarpBufferSpeedPowerup() : mCachedRecoveryRate(0.0f) {}
  void Tick(ZEEntity* inOwner) override;
  ZREFL_REFLECTED_CLASS(WarpBufferSpeedPowerup)
};

// A wormhole's speed boost: Use ramps the ship up to mSpeedBoost over mTimeToHitMaxSpeed; the
// end ramps it back over mTimeToHitNormalSpeed (stage 3 inside a wormhole, else off). A ramp
// time of 0 or less reaches its speed in one step. mPreviousVelocity and mPreviousTopSpeed are
// data only.
#define WORMHOLEBOOSTPAD_MEMBERS(X)                                 \
  X(Member, ZPFloat, mTimeToHitMaxSpeed, ZREFL_PRIM(Float), 0x0)     \
  X(Member, ZPFloat, mTimeToHitNormalSpeed, ZREFL_PRIM(Float), 0x0)  \
  X(Member, ZPFloat, mSpeedBoost, ZREFL_PRIM(Float), 0x0)            \
  X(Member, ZPFloat, mPreviousVelocity, ZREFL_PRIM(Float), 0x0)      \
  X(Member, ZPFloat, mPreviousTopSpeed, ZREFL_PRIM(Float), 0x0)

class WormholeBoostPad : public ZOTimedInventoryObject
{
public:
  ZREFL_DECLARE_MEMBERS(WORMHOLEBOOSTPAD_MEMBERS)
  WormholeBoostPad()
      : mTimeToHitMaxSpeed(0.0f), mTimeToHitNormalSpeed(0.0f), mSpeedBoost(0.0f), mPreviousVelocity(0.0f),
        mPreviousTopSpeed(0.0f)
  {
  }
  void Use(ZEEntity* inUser) override;
  void OnExpired(ZEEntity* inOwner) override;
  ZREFL_REFLECTED_CLASS(WormholeBoostPad)
};
