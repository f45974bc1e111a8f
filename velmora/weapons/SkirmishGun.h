// The ships' guns: the base, an inventory item with its projectile and turret settings per
// strength, and the ten guns with their level records. The support ship's four guns live in
// velmora/ships/SupportGuns.cpp; the 360 gun is the base gun with a field of view nothing reads.
// Projectile templates are held as entity templates and sounds as plain object references.
#pragma once

#include "engine/particles/Particles.h"
#include "engine/world/Inventory.h"
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class SkirmishBullet;
class SkirmishEntity;
class SkirmishFlagShip;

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

  // Virtual operations, in slot order.
  // Every fired gun overrides it; the base's stops on a failed assertion.
  void Use(ZEEntity* inOwner) override;
  // Trigger timing: the primary follows mIsShooting (slowed by the ship's slow motion), the
  // secondary mIsShootingSecondary; a ship in its death sequence does not fire.
  void Tick(ZEEntity* inOwner) override;
  // Clamps ioLevel to the level table (0 for an empty one) into mStrength and writes it back.
  virtual void SetStrength(int32& ioLevel);
  // Adds the owner's motion (and its pilot's latency) to a new projectile.
  virtual void AimBullet(SkirmishBullet* inBullet, ZEEntity* inOwner);
  // Turns ioOffset by the aim (ships) or the rotation (other owners); that rotation is returned.
  virtual ZCEulerRot GetMuzzleTransform(ZCVector3& ioOffset, ZEEntity* inOwner);
  // Counts the shot and spawns a projectile of inTemplate at the muzzle offset inLocation; null
  // (after the designer's stop) without a template.
  virtual SkirmishBullet* SpawnBullet(ZEEntity* inOwner, ZEEntity* inTemplate, const ZCVector3& inLocation,
                                      const ZCEulerRot& inRotation);
  // A shot another machine already paid for; nothing here.
  virtual void FireForced(ZEEntity* inOwner) { (void)inOwner; }
  virtual void FireForcedMissiles(ZEEntity* inOwner) { (void)inOwner; }

  // mCurrentTriggerID for the next shot: -1 until survival numbers shots.
  void UpdateTriggerID(ZEEntity* inOwner);
  // The turret record of the current strength (the last past the end), or null.
  TurretLevel* GetTurretLevel();

  // Building blocks of a shot. Pays inCost from the owner's energy unless forced; a shot that
  // cannot be paid is dropped (with the dry fire for the local human pilot).
  bool PayForShot(ZEEntity* inOwner, float inCost, bool inForced);
  // On the authority marks the shot for replication; a client's unforced shot goes on only for
  // its own local pilot.
  bool PassesReplicationGate(ZEEntity* inOwner, bool inForced);
  // The designer's stop for a shot without a projectile template.
  void StopWithoutTemplate();
  // The template of inTable at mStrength (the last past the end); null for an empty table,
  // which is logged once per gun with inTableName.
  ZEEntity* GetLevelTemplate(ZUArray<ZEEntity*>& inTable, const ZChar* inTableName);
  // The log line of a gun whose level table inTableName is empty, once per gun.
  void ReportEmptyLevelTable(const ZChar* inTableName);

  // The owner's slow-motion factor: 1 for other owners, and for a factor of 0 or below.
  static float GetSlowMoFactor(ZEEntity* inOwner);
  ZREFL_REFLECTED_CLASS(SkirmishGun)
};

// A fighter gun level: shots, missiles and the muzzles fired.
#define FIGHTERGUNSTYLE_MEMBERS(X)                                         \
  X(Member, ZPFloat, mEnergyPerShot, ZREFL_PRIM(Float), 0x0)               \
  X(Member, ZPInt, mNumberOfGunsToFire, ZREFL_PRIM(Int), 0x0)              \
  X(Member, ZPBool, mUseSpreadShot, ZREFL_PRIM(Bool), 0x0)                 \
  X(Member, ZPBool, mFireDummyMissiles, ZREFL_PRIM(Bool), 0x0)             \
  X(Member, ZPBool, mFireHomingMissiles, ZREFL_PRIM(Bool), 0x0)            \
  X(Member, ZOObject*, mShootSound, ZREFL_CLASS(ZOObject), 0x0)            \
  X(Member, ZOObject*, mDummyMissileSound, ZREFL_CLASS(ZOObject), 0x0)     \
  X(Member, ZOObject*, mHomingMissileSound, ZREFL_CLASS(ZOObject), 0x0)    \
  X(Member, ZEEntity*, mDummyMissileTemplate, ZREFL_CLASS(ZEEntity), 0x0)  \
  X(Member, ZEEntity*, mHomingMissileTemplate, ZREFL_CLASS(ZEEntity), 0x0) \
  X(Member, ZUArray<ZEEntity*>, mBulletsToUse, ZREFL_CLASS(ZEEntity), 0x0) \
  X(Member, ZUArray<ZPInt>, mMuzzlesToUse, ZREFL_PRIM(Int), 0x0)

struct FighterGunStyle
{
  ZREFL_DECLARE_MEMBERS(FIGHTERGUNSTYLE_MEMBERS)
  FighterGunStyle()
      : mEnergyPerShot(0.0f),
        mNumberOfGunsToFire(0),
        mUseSpreadShot(0),
        mFireDummyMissiles(0),
        mFireHomingMissiles(0),
        mShootSound(nullptr),
        mDummyMissileSound(nullptr),
        mHomingMissileSound(nullptr),
        mDummyMissileTemplate(nullptr),
        mHomingMissileTemplate(nullptr)
  {
  }
  ZREFL_REFLECTED_RECORD(FighterGunStyle)
};

// A flagship beam level.
#define VEXBEAMLEVEL_MEMBERS(X)                                      \
  X(Member, ZPFloat, mDamagePerVexbeam, ZREFL_PRIM(Float), 0x0)      \
  X(Member, ZPInt, mNumberOfVexbeamsToFire, ZREFL_PRIM(Int), 0x0)    \
  X(Member, ZPFloat, mVexbeamEndpointRadius, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mRadiusToAutoFire, ZREFL_PRIM(Float), 0x0)

struct VexbeamLevel
{
  ZREFL_DECLARE_MEMBERS(VEXBEAMLEVEL_MEMBERS)
  VexbeamLevel()
      : mDamagePerVexbeam(0.0f),
        mNumberOfVexbeamsToFire(0),
        mVexbeamEndpointRadius(0.0f),
        mRadiusToAutoFire(0.0f)
  {
  }
  ZREFL_REFLECTED_RECORD(VexbeamLevel)
};

// A flagship torpedo salvo level.
#define TORPEDOLEVEL_MEMBERS(X)                                  \
  X(Member, ZPInt, mNumberToFire, ZREFL_PRIM(Int), 0x0)          \
  X(Member, ZPFloat, mDelayBetweenShots, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mSpreadDegree, ZREFL_PRIM(Float), 0x0)

struct TorpedoLevel
{
  ZREFL_DECLARE_MEMBERS(TORPEDOLEVEL_MEMBERS)
  TorpedoLevel() : mNumberToFire(0), mDelayBetweenShots(0.0f), mSpreadDegree(0.0f) {}
  ZREFL_REFLECTED_RECORD(TorpedoLevel)
};

// A support aura level: its radius, cost and heal and harm per ship kind.
#define SUPPORTLEVEL_MEMBERS(X)                                    \
  X(Member, ZPFloat, mRadius, ZREFL_PRIM(Float), 0x0)              \
  X(Member, ZPFloat, mCostToFirePerSecond, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mHarmHealthAsteroids, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mHealHealthFlagship, ZREFL_PRIM(Float), 0x0)  \
  X(Member, ZPFloat, mHealHealthBomber, ZREFL_PRIM(Float), 0x0)    \
  X(Member, ZPFloat, mHealHealthFighter, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mHealHealthSupport, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mHealHealthEscapePod, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mHealEnergyFlagship, ZREFL_PRIM(Float), 0x0)  \
  X(Member, ZPFloat, mHealEnergyBomber, ZREFL_PRIM(Float), 0x0)    \
  X(Member, ZPFloat, mHealEnergyFighter, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mHealEnergySupport, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mHealEnergyEscapePod, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mHarmHealthFlagship, ZREFL_PRIM(Float), 0x0)  \
  X(Member, ZPFloat, mHarmHealthBomber, ZREFL_PRIM(Float), 0x0)    \
  X(Member, ZPFloat, mHarmHealthFighter, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mHarmHealthSupport, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mHarmHealthEscapePod, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mHarmEnergyFlagship, ZREFL_PRIM(Float), 0x0)  \
  X(Member, ZPFloat, mHarmEnergyBomber, ZREFL_PRIM(Float), 0x0)    \
  X(Member, ZPFloat, mHarmEnergyFighter, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mHarmEnergySupport, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mHarmEnergyEscapePod, ZREFL_PRIM(Float), 0x0)

struct SupportLevel
{
  ZREFL_DECLARE_MEMBERS(SUPPORTLEVEL_MEMBERS)
  SupportLevel()
      : mRadius(0.0f),
        mCostToFirePerSecond(0.0f),
        mHarmHealthAsteroids(0.0f),
        mHealHealthFlagship(0.0f),
        mHealHealthBomber(0.0f),
        mHealHealthFighter(0.0f),
        mHealHealthSupport(0.0f),
        mHealHealthEscapePod(0.0f),
        mHealEnergyFlagship(0.0f),
        mHealEnergyBomber(0.0f),
        mHealEnergyFighter(0.0f),
        mHealEnergySupport(0.0f),
        mHealEnergyEscapePod(0.0f),
        mHarmHealthFlagship(0.0f),
        mHarmHealthBomber(0.0f),
        mHarmHealthFighter(0.0f),
        mHarmHealthSupport(0.0f),
        mHarmHealthEscapePod(0.0f),
        mHarmEnergyFlagship(0.0f),
        mHarmEnergyBomber(0.0f),
        mHarmEnergyFighter(0.0f),
        mHarmEnergySupport(0.0f),
        mHarmEnergyEscapePod(0.0f)
  {
  }
  ZREFL_REFLECTED_RECORD(SupportLevel)
};

// A support cone level.
#define CONEGUNLEVEL_MEMBERS(X)                                    \
  X(Member, ZPFloat, mRadiusOfLock, ZREFL_PRIM(Float), 0x0)        \
  X(Member, ZPFloat, mRadiusOfCone, ZREFL_PRIM(Float), 0x0)        \
  X(Member, ZPFloat, mHalfAngleOfCone, ZREFL_PRIM(Float), 0x0)     \
  X(Member, ZPFloat, mCostToFirePerSecond, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mHarmHealthAsteroids, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mHealHealthFlagship, ZREFL_PRIM(Float), 0x0)  \
  X(Member, ZPFloat, mHealHealthBomber, ZREFL_PRIM(Float), 0x0)    \
  X(Member, ZPFloat, mHealHealthFighter, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mHealHealthSupport, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mHealHealthEscapePod, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mHealEnergyFlagship, ZREFL_PRIM(Float), 0x0)  \
  X(Member, ZPFloat, mHealEnergyBomber, ZREFL_PRIM(Float), 0x0)    \
  X(Member, ZPFloat, mHealEnergyFighter, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mHealEnergySupport, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mHealEnergyEscapePod, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mHarmHealthFlagship, ZREFL_PRIM(Float), 0x0)  \
  X(Member, ZPFloat, mHarmHealthBomber, ZREFL_PRIM(Float), 0x0)    \
  X(Member, ZPFloat, mHarmHealthFighter, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mHarmHealthSupport, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mHarmHealthEscapePod, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mHarmEnergyFlagship, ZREFL_PRIM(Float), 0x0)  \
  X(Member, ZPFloat, mHarmEnergyBomber, ZREFL_PRIM(Float), 0x0)    \
  X(Member, ZPFloat, mHarmEnergyFighter, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mHarmEnergySupport, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mHarmEnergyEscapePod, ZREFL_PRIM(Float), 0x0)

struct ConeGunLevel
{
  ZREFL_DECLARE_MEMBERS(CONEGUNLEVEL_MEMBERS)
  ConeGunLevel()
      : mRadiusOfLock(0.0f),
        mRadiusOfCone(0.0f),
        mHalfAngleOfCone(0.0f),
        mCostToFirePerSecond(0.0f),
        mHarmHealthAsteroids(0.0f),
        mHealHealthFlagship(0.0f),
        mHealHealthBomber(0.0f),
        mHealHealthFighter(0.0f),
        mHealHealthSupport(0.0f),
        mHealHealthEscapePod(0.0f),
        mHealEnergyFlagship(0.0f),
        mHealEnergyBomber(0.0f),
        mHealEnergyFighter(0.0f),
        mHealEnergySupport(0.0f),
        mHealEnergyEscapePod(0.0f),
        mHarmHealthFlagship(0.0f),
        mHarmHealthBomber(0.0f),
        mHarmHealthFighter(0.0f),
        mHarmHealthSupport(0.0f),
        mHarmHealthEscapePod(0.0f),
        mHarmEnergyFlagship(0.0f),
        mHarmEnergyBomber(0.0f),
        mHarmEnergyFighter(0.0f),
        mHarmEnergySupport(0.0f),
        mHarmEnergyEscapePod(0.0f)
  {
  }
  ZREFL_REFLECTED_RECORD(ConeGunLevel)
};

// A support beam level: lock, power, heal and harm per ship kind, beams and sounds.
#define BEAMGUNLEVEL_MEMBERS(X)                                                          \
  X(Member, ZPInt, mMaxTargets, ZREFL_PRIM(Int), 0x0)                                    \
  X(Member, ZPFloat, mHealthSavedPerPointOfEnergy, ZREFL_PRIM(Float), 0x0)               \
  X(Member, ZPFloat, mRadiusOfLock, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, ZPFloat, mRadiusToLoseLock, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, ZPFloat, mTimeToReachMaxPower, ZREFL_PRIM(Float), 0x0)                       \
  X(Member, ZPFloat, mInitialHitDamageModifier, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZPFloat, mFinalHitDamageModifier, ZREFL_PRIM(Float), 0x0)                    \
  X(Member, ZPFloat, mCostToFirePerSecond, ZREFL_PRIM(Float), 0x0)                       \
  X(Member, ZPFloat, mHarmHealthAssaultTarget, ZREFL_PRIM(Float), 0x0)                   \
  X(Member, ZPFloat, mHarmHealthAsteroids, ZREFL_PRIM(Float), 0x0)                       \
  X(Member, ZPFloat, mHarmHealthTurrets, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZPFloat, mHarmHealthMines, ZREFL_PRIM(Float), 0x0)                           \
  X(Member, ZPFloat, mHealHealthFlagship, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, ZPFloat, mHealHealthBomber, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, ZPFloat, mHealHealthFighter, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZPFloat, mHealHealthSupport, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZPFloat, mHealHealthEscapePod, ZREFL_PRIM(Float), 0x0)                       \
  X(Member, ZPFloat, mHealHealthMissileFrigate, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZPFloat, mHealEnergyFlagship, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, ZPFloat, mHealEnergyBomber, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, ZPFloat, mHealEnergyFighter, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZPFloat, mHealEnergySupport, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZPFloat, mHealEnergyEscapePod, ZREFL_PRIM(Float), 0x0)                       \
  X(Member, ZPFloat, mHealEnergyMissileFrigate, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZPFloat, mHarmHealthFlagship, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, ZPFloat, mHarmHealthBomber, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, ZPFloat, mHarmHealthFighter, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZPFloat, mHarmHealthSupport, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZPFloat, mHarmHealthEscapePod, ZREFL_PRIM(Float), 0x0)                       \
  X(Member, ZPFloat, mHarmEnergyFlagship, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, ZPFloat, mHarmEnergyBomber, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, ZPFloat, mHarmEnergyFighter, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZPFloat, mHarmEnergySupport, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZPFloat, mHarmEnergyEscapePod, ZREFL_PRIM(Float), 0x0)                       \
  X(Member, ZOParticleSystem*, mHealBeam, ZREFL_CLASS(ZOParticleSystem), 0x0)            \
  X(Member, ZOParticleSystem*, mDamageBeam, ZREFL_CLASS(ZOParticleSystem), 0x0)          \
  X(Member, ZOParticleSystem*, mTargetingHealBeam, ZREFL_CLASS(ZOParticleSystem), 0x0)   \
  X(Member, ZOParticleSystem*, mTargetingDamageBeam, ZREFL_CLASS(ZOParticleSystem), 0x0) \
  X(Member, ZOObject*, mSoundFire, ZREFL_CLASS(ZOObject), 0x0)                           \
  X(Member, ZOObject*, mSoundHeal, ZREFL_CLASS(ZOObject), 0x0)                           \
  X(Member, ZOObject*, mSoundHarm, ZREFL_CLASS(ZOObject), 0x0)                           \
  X(Member, ZPFloat, mSoundHealPitchMin, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZPFloat, mSoundHealPitchMax, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZPFloat, mSoundHarmPitchMin, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZPFloat, mSoundHarmPitchMax, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZPFloat, mSoundHealVolumeMin, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, ZPFloat, mSoundHealVolumeMax, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, ZPFloat, mSoundHarmVolumeMin, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, ZPFloat, mSoundHarmVolumeMax, ZREFL_PRIM(Float), 0x0)

struct BeamGunLevel
{
  ZREFL_DECLARE_MEMBERS(BEAMGUNLEVEL_MEMBERS)
  BeamGunLevel()
      : mMaxTargets(0),
        mHealthSavedPerPointOfEnergy(0.0f),
        mRadiusOfLock(0.0f),
        mRadiusToLoseLock(0.0f),
        mTimeToReachMaxPower(0.0f),
        mInitialHitDamageModifier(0.0f),
        mFinalHitDamageModifier(0.0f),
        mCostToFirePerSecond(0.0f),
        mHarmHealthAssaultTarget(0.0f),
        mHarmHealthAsteroids(0.0f),
        mHarmHealthTurrets(0.0f),
        mHarmHealthMines(0.0f),
        mHealHealthFlagship(0.0f),
        mHealHealthBomber(0.0f),
        mHealHealthFighter(0.0f),
        mHealHealthSupport(0.0f),
        mHealHealthEscapePod(0.0f),
        mHealHealthMissileFrigate(0.0f),
        mHealEnergyFlagship(0.0f),
        mHealEnergyBomber(0.0f),
        mHealEnergyFighter(0.0f),
        mHealEnergySupport(0.0f),
        mHealEnergyEscapePod(0.0f),
        mHealEnergyMissileFrigate(0.0f),
        mHarmHealthFlagship(0.0f),
        mHarmHealthBomber(0.0f),
        mHarmHealthFighter(0.0f),
        mHarmHealthSupport(0.0f),
        mHarmHealthEscapePod(0.0f),
        mHarmEnergyFlagship(0.0f),
        mHarmEnergyBomber(0.0f),
        mHarmEnergyFighter(0.0f),
        mHarmEnergySupport(0.0f),
        mHarmEnergyEscapePod(0.0f),
        mHealBeam(nullptr),
        mDamageBeam(nullptr),
        mTargetingHealBeam(nullptr),
        mTargetingDamageBeam(nullptr),
        mSoundFire(nullptr),
        mSoundHeal(nullptr),
        mSoundHarm(nullptr),
        mSoundHealPitchMin(0.0f),
        mSoundHealPitchMax(0.0f),
        mSoundHarmPitchMin(0.0f),
        mSoundHarmPitchMax(0.0f),
        mSoundHealVolumeMin(0.0f),
        mSoundHealVolumeMax(0.0f),
        mSoundHarmVolumeMin(0.0f),
        mSoundHarmVolumeMax(0.0f)
  {
  }
  ZREFL_REFLECTED_RECORD(BeamGunLevel)
};

#define SKIRMISH360GUN_MEMBERS(X) X(Member, ZPFloat, mShootingFovInDegrees, ZREFL_PRIM(Float), 0x0)

class Skirmish360Gun : public SkirmishGun
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISH360GUN_MEMBERS)
  Skirmish360Gun() = default;
  ZREFL_REFLECTED_CLASS(Skirmish360Gun)
};

#define SKIRMISHFIGHTERGUN_MEMBERS(X)                                  \
  X(Member, ZPInt, mSpreadYaw, ZREFL_PRIM(Int), 0x0)                   \
  X(Member, ZPFloat, mTimeBetweenMissileFires, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mTimeOfLastMissileFire, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZUArray<FighterGunStyle>, mStyleLevels, ZREFL_RECORD(FighterGunStyle), 0x0)

class SkirmishFighterGun : public SkirmishGun
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHFIGHTERGUN_MEMBERS)
  SkirmishFighterGun() = default;

  // FireStyle, not forced.
  void Use(ZEEntity* inOwner) override;
  // The base's, then the missile volley of the style while the trigger is held.
  void Tick(ZEEntity* inOwner) override;
  // Clamps to mStyleLevels; a style without bullets is shown to the designers.
  void SetStrength(int32& ioLevel) override;
  void FireForced(ZEEntity* inOwner) override { FireStyle(inOwner, true); }
  void FireForcedMissiles(ZEEntity* inOwner) override;

  // One volley of the current style: energy, checks of the style's data, sounds and flashes,
  // the replication gate, then a projectile per gun (spread when the style says so).
  void FireStyle(ZEEntity* inOwner, bool inForced);
  void FireDummyMissiles(ZEEntity* inOwner, bool inForced);
  void FireHomingMissiles(ZEEntity* inOwner, bool inForced);
  // The yaw offset of bullet inIndex of a spread: 0, +1, -1, +2, -2 ... steps.
  static int32 GetSpreadOffset(int32 inIndex, int32 inSpreadYaw);
  // The current style, or null (after the designer's stop) for an empty table.
  FighterGunStyle* GetStyle();

  ZREFL_REFLECTED_CLASS(SkirmishFighterGun)
};

#define SKIRMISHFLAGSHIPGUN_MEMBERS(X)                                              \
  X(Member, ZPBool, mUseReticleAim, ZREFL_PRIM(Bool), 0x0)                          \
  X(Member, ZUArray<VexbeamLevel>, mVexbeamLevels, ZREFL_RECORD(VexbeamLevel), 0x0) \
  X(Member, ZUArray<TorpedoLevel>, mTorpedoLevels, ZREFL_RECORD(TorpedoLevel), 0x0) \
  X(Member, ZPInt, mVexbeamStrength, ZREFL_PRIM(Int), 0x0)

class SkirmishFlagShipGun : public SkirmishGun
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHFLAGSHIPGUN_MEMBERS)
  SkirmishFlagShipGun() = default;

  // FireAtAimPoint, not forced; a gun on any other ship only tells the designers and fires
  // nothing.
  void Use(ZEEntity* inOwner) override;
  // The base's trigger; then a local human flagship's aim follows its reticle while the map is
  // closed.
  void Tick(ZEEntity* inOwner) override;
  // Keeps the shot's speed, pointed straight away from the owner's centre.
  void AimBullet(SkirmishBullet* inBullet, ZEEntity* inOwner) override;
  void FireForced(ZEEntity* inOwner) override;

  // One projectile from the muzzle nearest the aim point, which a missile-command projectile
  // flies to and explodes at.
  void FireAtAimPoint(SkirmishFlagShip* inFlagship, bool inForced);
  // Where the ray through the reticle meets the flagship's horizontal plane; the last aim point
  // for a ray that never meets it (or without a camera view).
  static ZCVector3 GetAimPoint(SkirmishFlagShip* inFlagship);

  // The base's; then mVexbeamStrength = mStrength clamped to the beam levels, written back.
  void SetStrength(int32& ioLevel) override;
  // The beam and torpedo levels at mStrength (the last past the end); null for an empty table.
  VexbeamLevel* GetVexbeamLevel();
  TorpedoLevel* GetTorpedoLevel();

  ZREFL_REFLECTED_CLASS(SkirmishFlagShipGun)
};

#define SKIRMISHMINEGUN_MEMBERS(X) X(Member, ZUArray<ZEEntity*>, mMines, ZREFL_CLASS(ZEEntity), 0x0)

class SkirmishMineGun : public SkirmishGun
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHMINEGUN_MEMBERS)
  SkirmishMineGun() = default;

  // LayMine, not forced.
  void Use(ZEEntity* inOwner) override;
  // Clamps to mMines.
  void SetStrength(int32& ioLevel) override;
  // A mine lies still where it was laid.
  void AimBullet(SkirmishBullet* inBullet, ZEEntity* inOwner) override;
  void FireForced(ZEEntity* inOwner) override { LayMine(inOwner, true); }

  // One mine of the current strength at muzzle 0, pitched a quarter turn; only its shoot
  // sound, no flash. An empty mine table lays nothing (logged once per gun).
  void LayMine(ZEEntity* inOwner, bool inForced);

  ZREFL_REFLECTED_CLASS(SkirmishMineGun)
};

#define SKIRMISHMISSILEFRIGATEGUN_MEMBERS(X)                           \
  X(Member, ZUArray<ZEEntity*>, mMissiles, ZREFL_CLASS(ZEEntity), 0x0) \
  X(Member, ZPFloat, mLastShotTime, ZREFL_PRIM(Float), 0x0)

class SkirmishMissileFrigateGun : public SkirmishGun
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHMISSILEFRIGATEGUN_MEMBERS)
  SkirmishMissileFrigateGun() = default;

  // FireCharged, then the trigger and the charge are let go: each shot needs a fresh press.
  void Use(ZEEntity* inOwner) override;
  // The base's trigger; then, for the frigate's active primary, the charge: full, dropped,
  // the energy it drains, its effect, sound and material, and the charged loop's fade.
  void Tick(ZEEntity* inOwner) override;
  // The authority fires at the gun's rate; a client fires the shot the authority paid for.
  void FireForced(ZEEntity* inOwner) override;

  // One missile of mMissiles at muzzle 0, its damage by the charge: the template's
  // mMinDamageAtNoCharge below a full charge, mMaxDamageAtFullCharge at it.
  void FireCharged(ZEEntity* inOwner, bool inForced);
  // The share of a full charge inCharged seconds give with inTemplate, in [0, 1]. A charge time
  // of 0 or below is full as soon as any time has passed.
  static float GetChargeRatio(float inCharged, ZEEntity* inTemplate);
  ZREFL_REFLECTED_CLASS(SkirmishMissileFrigateGun)
};

#define SKIRMISHSUPPORTBEAMGUN_MEMBERS(X)                                      \
  X(Member, ZUArray<BeamGunLevel>, mBeams, ZREFL_RECORD(BeamGunLevel), 0x0)    \
  X(Member, ZOObject*, mNoTargetFireSound, ZREFL_CLASS(ZOObject), 0x0)         \
  X(Member, ZUArray<ZEEntity*>, mTargetedEntities, ZREFL_CLASS(ZEEntity), 0x0) \
  X(Member, ZPFloat, mStartOfLock, ZREFL_PRIM(Float), 0x0)

// Locks beams onto up to mMaxTargets entities around the ship (velmora/ships/SupportGuns.cpp):
// friends are healed, hostile pods, turrets, mines and destructibles harmed, with a power that
// grows while the trigger is held.
class SkirmishSupportBeamGun : public SkirmishGun
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHSUPPORTBEAMGUN_MEMBERS)
  SkirmishSupportBeamGun() = default;
  ~SkirmishSupportBeamGun() override
  {
    mBeams.Clear();
    mTargetedEntities.Clear();
  }
  void Use(ZEEntity* inOwner) override { PayCost(inOwner, false); }
  void Tick(ZEEntity* inOwner) override;
  void SetStrength(int32& ioLevel) override;
  void FireForced(ZEEntity* inOwner) override { PayCost(inOwner, true); }

  // Pays the frame's cost only while some target needs the beam; without the energy the
  // trigger is let go (with the no-target sound for the local human pilot).
  void PayCost(ZEEntity* inOwner, bool inForced);
  // This frame's health and energy amounts for inTarget at power inPower; 0 and 0 for a target
  // of no kind the level has fields for.
  void GetRates(ZEEntity* inOwner, ZEEntity* inTarget, bool inHarm, float inPower, float& outHealth,
                float& outEnergy);
  void UpdateBeamSounds(ZEEntity* inOwner, float inPower);
  // min(firing time / mTimeToReachMaxPower, 1); full at once for a time of 0 or below.
  float GetPower(float inNow);
  // The current level; null (logged once) for an empty table.
  BeamGunLevel* GetLevel();
  ZREFL_REFLECTED_CLASS(SkirmishSupportBeamGun)
};

#define SKIRMISHSUPPORTCONEGUN_MEMBERS(X)                                   \
  X(Member, ZUArray<ConeGunLevel>, mCones, ZREFL_RECORD(ConeGunLevel), 0x0) \
  X(Member, ZPBool, mIsLockedOn, ZREFL_PRIM(Bool), 0x0)                     \
  X(Member, ZEEntity*, mLockedOnTarget, ZREFL_CLASS(ZEEntity), 0x0)

// Locks onto one target in the cone ahead (friends first) and acts on it while it stays near.
class SkirmishSupportConeGun : public SkirmishGun
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHSUPPORTCONEGUN_MEMBERS)
  SkirmishSupportConeGun() = default;
  ~SkirmishSupportConeGun() override { mCones.Clear(); }
  void Use(ZEEntity* inOwner) override { PayCost(inOwner, false); }
  void Tick(ZEEntity* inOwner) override;
  void SetStrength(int32& ioLevel) override;
  void FireForced(ZEEntity* inOwner) override { PayCost(inOwner, true); }

  // Without the energy the lock is dropped.
  void PayCost(ZEEntity* inOwner, bool inForced);
  void GetRates(ZEEntity* inOwner, ZEEntity* inTarget, bool inHarm, float& outHealth, float& outEnergy);
  void Unlock()
  {
    mIsLockedOn = 0;
    mLockedOnTarget = nullptr;
  }
  ConeGunLevel* GetLevel();
  ZREFL_REFLECTED_CLASS(SkirmishSupportConeGun)
};

#define SKIRMISHSUPPORTGUN_MEMBERS(X) \
  X(Member, ZUArray<SupportLevel>, mAuras, ZREFL_RECORD(SupportLevel), 0x0)

// Acts on everything within a sphere around the ship while the trigger is held.
class SkirmishSupportGun : public SkirmishGun
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHSUPPORTGUN_MEMBERS)
  SkirmishSupportGun() = default;
  ~SkirmishSupportGun() override { mAuras.Clear(); }
  void Use(ZEEntity* inOwner) override { PayCost(inOwner, false); }
  void Tick(ZEEntity* inOwner) override;
  void SetStrength(int32& ioLevel) override;
  void FireForced(ZEEntity* inOwner) override { PayCost(inOwner, true); }

  // Without the energy the payment is skipped: the aura still acts while the trigger is held.
  void PayCost(ZEEntity* inOwner, bool inForced);
  void GetRates(ZEEntity* inOwner, ZEEntity* inTarget, bool inHarm, float& outHealth, float& outEnergy);
  SupportLevel* GetLevel();
  ZREFL_REFLECTED_CLASS(SkirmishSupportGun)
};

#define SKIRMISHSUPPORTPERMACONEGUN_MEMBERS(X)                              \
  X(Member, ZUArray<ConeGunLevel>, mCones, ZREFL_RECORD(ConeGunLevel), 0x0) \
  X(Member, ZPBool, mShouldSeeCone, ZREFL_PRIM(Bool), 0x0)                  \
  X(Member, ZPBool, mShouldSeeConeAlways, ZREFL_PRIM(Bool), 0x0)

// Acts on everything inside the cone ahead while the trigger is held.
class SkirmishSupportPermaConeGun : public SkirmishGun
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHSUPPORTPERMACONEGUN_MEMBERS)
  SkirmishSupportPermaConeGun() = default;
  ~SkirmishSupportPermaConeGun() override { mCones.Clear(); }
  void Use(ZEEntity* inOwner) override { PayCost(inOwner, false); }
  void Tick(ZEEntity* inOwner) override;
  void SetStrength(int32& ioLevel) override;
  void FireForced(ZEEntity* inOwner) override { PayCost(inOwner, true); }

  // Without the energy the trigger is let go.
  void PayCost(ZEEntity* inOwner, bool inForced);
  void GetRates(ZEEntity* inOwner, ZEEntity* inTarget, bool inHarm, float& outHealth, float& outEnergy);
  ConeGunLevel* GetLevel();
  ZREFL_REFLECTED_CLASS(SkirmishSupportPermaConeGun)
};

#define SKIRMISHTORPEDOGUN_MEMBERS(X) \
  X(Member, ZCVector3, mExplodeLocationOffset, ZREFL_RECORD(ZCVector3), 0x0)

class SkirmishTorpedoGun : public SkirmishGun
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHTORPEDOGUN_MEMBERS)
  SkirmishTorpedoGun() = default;

  // Pays when it can (no dry fire); the authority alone spawns the torpedo, which explodes at
  // mExplodeLocationOffset in the owner's frame. An empty table fires nothing (logged once).
  void Use(ZEEntity* inOwner) override;
  // The trigger timing without the death, map and slow-motion tests: the primary, else the
  // secondary.
  void Tick(ZEEntity* inOwner) override;

  ZREFL_REFLECTED_CLASS(SkirmishTorpedoGun)
};
