// The base of every armed, damageable object of a match (ships and turrets): energy and health
// that regenerate, an inventory, gun muzzles, the homing target guided weapons lock onto, the
// recent attackers and healers for kill and assist credit, and the status message.
//
// Kind 15, the status message (host to the entity's player, on its channel): u8 15, u8 health
// share of 255, u8 energy share of 255, then what WriteStatusExtra appends.
#pragma once

#include "engine/world/DestructibleEntity.h"
#include "engine/world/Inventory.h"
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZOAvatar;
class ZODerivedMaterial;
class ZUBasePacketInputStream;
class ZUPacketOutputStream;

#define SKIRMISHMUZZLE_MEMBERS(X)                                           \
  X(Member, ZOVisibleDonk*, mFlashDonk, ZREFL_CLASS(ZOVisibleDonk), 0x0)    \
  X(Member, ZCVector3, mLocation, ZREFL_RECORD(ZCVector3), 0x0)             \
  X(Member, ZPFloat, mFlashEmissiveEffectDuration, ZREFL_PRIM(Float), 0x0)  \
  X(Member, ZPInt, mFlashEmmisiveEffectChannelToUse, ZREFL_PRIM(Int), 0x0)  \
  X(Member, ZPFloat, mFlashEmissiveEffectIntensity, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mFlashEmissiveEffectTimeToLive, ZREFL_PRIM(Float), 0x0)

struct SkirmishMuzzle
{
  ZREFL_DECLARE_MEMBERS(SKIRMISHMUZZLE_MEMBERS)

  SkirmishMuzzle()
      : mFlashDonk(nullptr),
        mLocation(0.0f, 0.0f, 0.0f),
        mFlashEmissiveEffectDuration(0.0f),
        mFlashEmmisiveEffectChannelToUse(0),
        mFlashEmissiveEffectIntensity(0.0f),
        mFlashEmissiveEffectTimeToLive(0.0f)
  {
  }

  ZREFL_REFLECTED_RECORD(SkirmishMuzzle)
};

#define SKIRMISHLASTATTACKERS_MEMBERS(X)                          \
  X(Member, ZOAvatar*, mLastAttacker, ZREFL_CLASS(ZOAvatar), 0x0) \
  X(Member, ZPFloat, mAttackTime, ZREFL_PRIM(Float), 0x0)

struct SkirmishLastAttackers
{
  ZREFL_DECLARE_MEMBERS(SKIRMISHLASTATTACKERS_MEMBERS)

  SkirmishLastAttackers() : mLastAttacker(nullptr), mAttackTime(0.0f) {}
  SkirmishLastAttackers(ZOAvatar* inAttacker, float inTime) : mLastAttacker(inAttacker), mAttackTime(inTime)
  {
  }

  ZREFL_REFLECTED_RECORD(SkirmishLastAttackers)
};

#define SKIRMISHLASTHEALER_MEMBERS(X)                           \
  X(Member, ZOAvatar*, mLastHealer, ZREFL_CLASS(ZOAvatar), 0x0) \
  X(Member, ZPFloat, mHealTime, ZREFL_PRIM(Float), 0x0)

struct SkirmishLastHealer
{
  ZREFL_DECLARE_MEMBERS(SKIRMISHLASTHEALER_MEMBERS)

  SkirmishLastHealer() : mLastHealer(nullptr), mHealTime(0.0f) {}

  ZREFL_REFLECTED_RECORD(SkirmishLastHealer)
};

#define SKIRMISHENTITY_MEMBERS(X)                                                                     \
  X(Member, ZOAvatar*, mLastAttacker, ZREFL_CLASS(ZOAvatar), 0x0)                                     \
  X(Member, ZPInt, mShotsFired, ZREFL_PRIM(Int), 0x0)                                                 \
  X(Member, ZUArray<SkirmishMuzzle>, mMuzzles, ZREFL_RECORD(SkirmishMuzzle), 0x0)                     \
  X(Member, ZCInventory, mInventory, ZREFL_RECORD(ZCInventory), 0x0)                                  \
  X(Member, ZPFloat, mMaxEnergy, ZREFL_PRIM(Float), 0x0)                                              \
  X(Member, ZPFloat, mEnergyRegeneration, ZREFL_PRIM(Float), 0x10)                                    \
  X(Member, ZPFloat, mHealthRegen, ZREFL_PRIM(Float), 0x10)                                           \
  X(Member, ZPFloat, mTimeBetweenHomingTargetUpdates, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZPFloat, mDamageScaler, ZREFL_PRIM(Float), 0x0)                                           \
  X(Member, ZPBool, mNeedsHomingTargetUpdate, ZREFL_PRIM(Bool), 0x0)                                  \
  X(Member, ZPFloat, mNextHomingTargetUpdate, ZREFL_PRIM(Float), 0x0)                                 \
  X(Member, ZEEntity*, mCurrentHomingTarget, ZREFL_CLASS(ZEEntity), 0x10)                             \
  X(Member, ZUArray<SkirmishLastAttackers>, mLastAttackers, ZREFL_RECORD(SkirmishLastAttackers), 0x0) \
  X(Member, ZUArray<SkirmishLastHealer>, mLastHealers, ZREFL_RECORD(SkirmishLastHealer), 0x0)         \
  X(Member, ZPFloat, mEnergy, ZREFL_PRIM(Float), 0x0)                                                 \
  X(Member, ZPInt, mGunStrength, ZREFL_PRIM(Int), 0x18)                                               \
  X(Member, ZPBool, mIsShooting, ZREFL_PRIM(Bool), 0x0)                                               \
  X(Member, ZPBool, mIsShootingSecondary, ZREFL_PRIM(Bool), 0x0)                                      \
  X(Member, ZODerivedMaterial*, mDerivedMaterial, ZREFL_CLASS(ZODerivedMaterial), 0x0)                \
  X(Member, ZPFloat, mCachedShieldRegenMod, ZREFL_PRIM(Float), 0x0)                                   \
  X(Member, ZPFloat, mCachedEnergyRegenMod, ZREFL_PRIM(Float), 0x10)                                  \
  X(Member, ZPBool, mForceReplicateShotFromPrimaryWeapon, ZREFL_PRIM(Bool), 0x0)                      \
  X(Member, ZPBool, mForceReplicateShotFromSecondaryWeapon, ZREFL_PRIM(Bool), 0x0)                    \
  X(Member, ZPBool, mHasForcedShotSinceLastPeriodicReplication, ZREFL_PRIM(Bool), 0x0)

// Capacity of the status message's stream.
constexpr int32 kStatusPacketCapacity = 128;

class SkirmishEntity : public ZEDestructibleRigidMeshEntity
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHENTITY_MEMBERS)

  // The arrays start empty; every other value comes from the class template.
  SkirmishEntity() = default;
  // Frees the healers, the attackers, the inventory and the muzzles, in that order.
  ~SkirmishEntity() override;

  // Virtual operations, in slot order.
  // The base's; then, outside templates and the editor, the inventory is bound with its first
  // two items active and the energy is filled.
  void PostLoad() override;
  // The status message from the host (the kind byte already read); one from anyone else, or a
  // short one, is refused and counted.
  void HandleEntityMessage15(ZUBasePacketInputStream& inStream) override;
  // The status message to inAvatar's connection.
  void SendEntityMessage15(ZOAvatar* inAvatar) override;
  void Tick() override;
  // As PostLoad, with an active item only for each item held.
  void OnSpawned() override;
  // Assist bookkeeping, then the destructible's damage.
  void TakeDamage(float inAmount, ZOAvatar* inSourceAvatar) override;
  // New slots.
  // The muzzle's flash effect (turned to the pilot's aim) and the projectile template's shot
  // sound at the entity.
  virtual void FireMuzzleFlash(int32 inMuzzleIndex, ZOObject* inProjectileTemplate);
  // Whether the status message's energy byte is applied.
  virtual bool ReadsEnergyFromStatus() { return true; }
  // Bytes after the energy byte; none here.
  virtual void WriteStatusExtra(ZUPacketOutputStream& ioStream) { (void)ioStream; }
  virtual void ReadStatusExtra(ZUBasePacketInputStream& inStream) { (void)inStream; }

  // The status message's body after the kind byte (health, energy, extra).
  void WriteStatusPacket(ZUPacketOutputStream& ioStream);
  // Applies a status body; false (nothing changed) when it is short.
  bool ReadStatusPacket(ZUBasePacketInputStream& inStream);
  // The enemy faction the homing search looks for: -1 any, 1 or 2; false when none.
  bool GetHomingSearchFaction(int32& outFaction) const;
  // The nearest enemy for the homing target, or null.
  ZEEntity* FindHomingTarget();

  ZREFL_REFLECTED_CLASS(SkirmishEntity)
};

// A share of inMax as a status byte: inValue / inMax x 255 brought into [0, 255], truncated; 0
// for a maximum of 0 or less, or a value that is not a number.
uint8 ZFStatusByte(float inValue, float inMax);
