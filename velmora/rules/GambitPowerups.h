// The special ("gambit") powerups: a one-slot powerup the pilot sets off, the powerup whose use
// puts a timed effect on its user, and that timed effect. A ship holds one at a time (active
// item 3); the concrete powerups and effects override only the operations here. Items are
// handed out and used on the authority; the ship ticks what it holds every frame.
#pragma once

#include "engine/world/Inventory.h"
#include "foundation/object/Reflection.h"

struct PerProfileStats;

// mTimeUsed: game time of the last Use (0: never); a still-held copy goes mActiveTime later.
// mAutoUseCondition 1: a held copy uses itself on a blow above the ship's health and lets only
// mAutoUseDamageTakenFraction of it through (the ship's ModifyLethalDamage). mCanUseWhileDieing: usable, and kept, during the owner's death sequence.
#define SKIRMISHGAMBITPOWERUP_MEMBERS(X)                                  \
  X(Member, ZOObject*, mIcon, ZREFL_CLASS(ZOObject), 0x0)                  \
  X(Member, ZPFloat, mTimeUsed, ZREFL_PRIM(Float), 0x0)                    \
  X(Member, ZPFloat, mActiveTime, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZPInt, mAutoUseCondition, ZREFL_PRIM(Int), 0x0)                \
  X(Member, ZPBool, mCanUseWhileDieing, ZREFL_PRIM(Bool), 0x0)             \
  X(Member, ZPFloat, mAutoUseDamageTakenFraction, ZREFL_PRIM(Float), 0x0)  \
  X(Member, ZOObject*, mUseSound, ZREFL_CLASS(ZOObject), 0x0)

class SkirmishGambitPowerup : public ZOInventoryObject
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHGAMBITPOWERUP_MEMBERS)

  SkirmishGambitPowerup()
      : mIcon(nullptr), mTimeUsed(0.0f), mActiveTime(0.0f), mAutoUseCondition(0), mCanUseWhileDieing(0),
        mAutoUseDamageTakenFraction(0.0f), mUseSound(nullptr)
  {
  }

  // Marks the time, ends a cloak (unless this is the cloak), fires the tutorial trigger and
  // plays mUseSound at the owner.
  void Use(ZEEntity* inUser) override;
  // Discards the held copies once the active time is over, or when the owner starts dying and
  // the powerup may not be used then.
  void Tick(ZEEntity* inOwner) override;
  // No escape pod, and one special powerup at a time of any kind; a tutorial fires
  // ZOSTPlayerGotSpecialPickup before the yes.
  bool CanBeAddedTo(ZEEntity* inOwner) override;

  // Counts a pickup of this powerup in a player's statistics; the base counts nothing.
  virtual void AddToPickupStats(PerProfileStats* ioRecord) { (void)ioRecord; }
  // One copy of this name out of the owner's inventory.
  virtual void Discard(ZEEntity* inOwner);

  ZREFL_REFLECTED_CLASS(SkirmishGambitPowerup)
};

// mEffectToGive: the template of the effect put on the user.
#define SKIRMISHGAMBITPOWERUPEFFECTGIVER_MEMBERS(X) \
  X(Member, ZOTimedInventoryObject*, mEffectToGive, ZREFL_CLASS(ZOTimedInventoryObject), 0x0)

class SkirmishGambitPowerupEffectGiver : public SkirmishGambitPowerup
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHGAMBITPOWERUPEFFECTGIVER_MEMBERS)

  SkirmishGambitPowerupEffectGiver() : mEffectToGive(nullptr) {}

  // One effect into the user's inventory (a held one only has its timer restarted), applied at
  // once when new, then the base Use.
  void Use(ZEEntity* inUser) override;
  // A cloak or an invulnerability (exactly those effects) counts in the player's statistics.
  void AddToPickupStats(PerProfileStats* ioRecord) override;

  ZREFL_REFLECTED_CLASS(SkirmishGambitPowerupEffectGiver)
};

// The timed effect; its duration is its template's mTimer. Subclasses undo their change in
// OnExpired, then call this one.
class SkirmishGambitPowerupEffect : public ZOTimedInventoryObject
{
public:
  void OnExpired(ZEEntity* inOwner) override;

  ZREFL_REFLECTED_CLASS(SkirmishGambitPowerupEffect)
};

class SkirmishShip;

// inEntity as a ship, or null (powerups are held and used by ships only).
SkirmishShip* ZFPowerupShip(ZEEntity* inEntity);

// The held special powerup of inOwner's inventory (any subclass), or null.
SkirmishGambitPowerup* ZFFindHeldGambitPowerup(ZEEntity* inOwner);
