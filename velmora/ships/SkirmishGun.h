// The base of the ships' guns: an inventory item with its projectile and turret settings per
// strength. Its firing comes with the weapons; until then it holds its data. Projectile
// templates are entity templates until the projectile classes exist.
#pragma once

#include "engine/world/Inventory.h"
#include "foundation/core/Array.h"
#include "foundation/object/Reflection.h"

#define TURRETLEVEL_MEMBERS(X)                                   \
  X(Member, ZPInt, mNumberOfTurretsActive, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZPFloat, mShotsPerSecond, ZREFL_PRIM(Float), 0x0)    \
  X(Member, ZPFloat, mTrackingSpeed, ZREFL_PRIM(Float), 0x0)     \
  X(Member, ZPFloat, mDamagePerShot, ZREFL_PRIM(Float), 0x0)     \
  X(Member, ZPFloat, mRadiusToAttackTo, ZREFL_PRIM(Float), 0x0)

struct TurretLevel
{
  ZREFL_DECLARE_MEMBERS(TURRETLEVEL_MEMBERS)
  TurretLevel()
      : mNumberOfTurretsActive(0),
        mShotsPerSecond(0.0f),
        mTrackingSpeed(0.0f),
        mDamagePerShot(0.0f),
        mRadiusToAttackTo(0.0f)
  {
  }
  ZREFL_REFLECTED_RECORD(TurretLevel)
};

#define SKIRMISHGUN_MEMBERS(X)                                                   \
  X(Member, ZPFloat, mTimeBetweenShots, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZUArray<ZEEntity*>, mBullets, ZREFL_CLASS(ZEEntity), 0x0)            \
  X(Member, ZUArray<TurretLevel>, mTurretLevels, ZREFL_RECORD(TurretLevel), 0x0) \
  X(Member, ZPFloat, mTimeOfLastShot, ZREFL_PRIM(Float), 0x0)                    \
  X(Member, ZPInt, mStrength, ZREFL_PRIM(Int), 0x0)                              \
  X(Member, ZPInt, mCurrentTriggerID, ZREFL_PRIM(Int), 0x0)

class SkirmishGun : public ZOInventoryObject
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHGUN_MEMBERS)
  SkirmishGun() = default;
  // Frees the turret levels, then the projectile templates.
  ~SkirmishGun() override
  {
    mTurretLevels.Clear();
    mBullets.Clear();
  }
  ZREFL_REFLECTED_CLASS(SkirmishGun)
};
