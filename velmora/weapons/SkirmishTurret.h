// The stand-alone turret and the muzzle record turrets fire from. Sounds are held as plain object
// references.
#pragma once

#include "engine/mesh/Donks.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"
#include "velmora/objects/SkirmishEntity.h"

// A turret muzzle: its flash and its offset.
#define SKIRMISHTURRETMUZZLE_MEMBERS(X)                                  \
  X(Member, ZOVisibleDonk*, mFlashDonk, ZREFL_CLASS(ZOVisibleDonk), 0x0) \
  X(Member, ZCVector3, mOffset, ZREFL_RECORD(ZCVector3), 0x0)

struct SkirmishTurretMuzzle
{
  ZREFL_DECLARE_MEMBERS(SKIRMISHTURRETMUZZLE_MEMBERS)
  SkirmishTurretMuzzle() : mFlashDonk(nullptr), mOffset(0.0f, 0.0f, 0.0f) {}
  ZREFL_REFLECTED_RECORD(SkirmishTurretMuzzle)
};

#define SKIRMISHTURRET_MEMBERS(X)                                        \
  X(Member, ZPFloat, mTargetingRadius, ZREFL_PRIM(Float), 0x0)           \
  X(Member, ZPFloat, mMaxYaw, ZREFL_PRIM(Float), 0x0)                    \
  X(Member, ZOObject*, mFiringSound, ZREFL_CLASS(ZOObject), 0x0)         \
  X(Member, ZPFloat, mTimeSinceLastReplication, ZREFL_PRIM(Float), 0x0)  \
  X(Member, ZCVector3, mInitialForwardDir, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZCEulerRot, mInitialRotation, ZREFL_RECORD(ZCEulerRot), 0x0)

// A turret standing on its own: an armed entity without a pilot. It turns at once toward its
// homing target within mTargetingRadius and mMaxYaw of the way it was placed, and fires while it
// faces it.
//
// Kind 13 (host to players, on the turret's channel), sent only in frames with a forced shot:
// u8 13, u8 flags (0x10 a primary shot, 0x20 a secondary shot).
class SkirmishTurret : public SkirmishEntity
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHTURRET_MEMBERS)
  SkirmishTurret() = default;

  // The entity's, then the initial pose and, outside templates, the navigation tracking.
  void PostLoad() override;
  // The forced shots from the host; anyone else's, or a body without its flags byte, is
  // refused and counted. Unknown flag bits are ignored.
  void ReadPeriodicReplicationData(ZUBasePacketInputStream& inStream) override;
  // Aims and holds or releases the trigger, then the entity's tick.
  void Tick() override;
  void OnSpawned() override;
  // A human pilot who destroyed it hears of it; then the destructible's.
  void OnDestroyed() override;
  // Its gun finds itself among the active items here, as a ship's does; without it the gun
  // would never fire.
  ZCInventory* GetInventory() override { return &mInventory; }
  // Only while a forced shot is pending.
  void SendPeriodicReplicationData(ZOAvatar* inAvatar) override;
  // The muzzle's flash, and mFiringSound (not the projectile's) when a projectile is given.
  void FireMuzzleFlash(int32 inMuzzleIndex, ZOObject* inProjectileTemplate) override;

  // mInitialRotation and mInitialForwardDir from the current rotation.
  void TakeInitialPose();
  // Applies a kind-13 body (after the kind byte); false (nothing done) when it is short.
  bool ApplyShotFlags(ZUBasePacketInputStream& inStream);
  // mMaxYaw in angle units as a signed 16-bit value.
  int32 GetYawLimit() const;

  ZREFL_REFLECTED_CLASS(SkirmishTurret)
};
