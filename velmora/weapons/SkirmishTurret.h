// The stand-alone turret and the muzzle record turrets fire from. The turret holds its data until
// its aim comes; sounds are plain object references until their classes exist.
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

// A turret standing on its own: an armed entity without a pilot.
class SkirmishTurret : public SkirmishEntity
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHTURRET_MEMBERS)
  SkirmishTurret() = default;
  ZREFL_REFLECTED_CLASS(SkirmishTurret)
};
