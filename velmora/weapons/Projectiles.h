// Projectiles and mines: the bullet and the seeking, torpedo, virus and Umbrite shots, the fighter
// and frigate missiles, the mines (minelets, disguised and proximity mines) and the
// missile-command shot with its warning. Black holes and templates are held as entities, sounds
// as plain object references.
#pragma once

#include "engine/audio/AmbientSound.h"
#include "engine/particles/Particles.h"
#include "engine/world/Entities.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"
#include "velmora/rules/Skirmhole.h"

class SkirmishShip;
// A projectile.
#define SKIRMISHBULLET_MEMBERS(X)                                         \
  X(Member, ZPBool, mRotateBasedOnMovement, ZREFL_PRIM(Bool), 0x0)        \
  X(Member, ZPFloat, mSpeed, ZREFL_PRIM(Float), 0x0)                      \
  X(Member, ZPFloat, mDamage, ZREFL_PRIM(Float), 0x0)                     \
  X(Member, ZPFloat, mDamageToFlagShipScaler, ZREFL_PRIM(Float), 0x0)     \
  X(Member, ZPFloat, mDamageToBomberScaler, ZREFL_PRIM(Float), 0x0)       \
  X(Member, ZPFloat, mDamageToFighterScaler, ZREFL_PRIM(Float), 0x0)      \
  X(Member, ZPFloat, mDamageToMissileFrigate, ZREFL_PRIM(Float), 0x0)     \
  X(Member, ZPFloat, mEnergyCost, ZREFL_PRIM(Float), 0x0)                 \
  X(Member, ZPFloat, mOriginalTimeToLive, ZREFL_PRIM(Float), 0x0)         \
  X(Member, ZOObject*, mShootSound, ZREFL_CLASS(ZOObject), 0x0)           \
  X(Member, ZPInt, mFaction, ZREFL_PRIM(Int), 0x0)                        \
  X(Member, ZPBool, mCanCollideWithProjectiles, ZREFL_PRIM(Bool), 0x0)    \
  X(Member, ZPBool, mIsInert, ZREFL_PRIM(Bool), 0x0)                      \
  X(Member, Skirmhole*, mSkirmhole, ZREFL_CLASS(Skirmhole), 0x0)          \
  X(Member, ZPFloat, mSkirmholeTraversalDistance, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mWormholeRoll, ZREFL_PRIM(Float), 0x0)               \
  X(Member, ZPFloat, mWormholeRollSpeed, ZREFL_PRIM(Float), 0x0)          \
  X(Member, ZPInt, mTriggerID, ZREFL_PRIM(Int), 0x0)                      \
  X(Member, ZPFloat, mSlowMoMultiplier, ZREFL_PRIM(Float), 0x0)

class SkirmishBullet : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHBULLET_MEMBERS)
  SkirmishBullet() = default;

  // Virtual operations, in slot order.
  // Players whose ship cannot reach the projectile's path in its life never get it.
  bool ShouldReplicateToAvatar(ZOAvatar* inAvatar) override;
  // Clients count the shots they see arrive.
  void HandleClientReceivedReplication() override;
  // A pooled projectile collides again and forgets its hit and its channel.
  void OnSpawned() override;
  // The one hit: the projectile stops and goes inert; damage on the authority, effects everywhere.
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override;
  bool ShouldCollideWith(ZOVisibleDonk* inDonk, uint32 inFlags) override
  {
    (void)inFlags;
    return CanCollideWith(inDonk);
  }
  // 0x20 (the not-colliding skip bit) when other projectiles cannot hit this one.
  uint32 GetDonkSkipFlags() override { return mCanCollideWithProjectiles ? 0u : 0x20u; }
  // New slots.
  virtual bool CanCollideWith(ZOVisibleDonk* inDonk);
  // Debug shapes of the projectile (nothing calls it but a developer).
  virtual void DrawDebug();
  // Inside a wormhole (movement type 4) the projectile rides the tube; otherwise the entity's.
  void UpdateMovement() override;

  // inDamage scaled for the kind of inTarget.
  float GetDamageAgainst(float inDamage, ZEEntity* inTarget);
  // Whether inAvatar's ship (or, between lives, its last known place) stays out of reach of both
  // ends of the path to inEnd for inFlightTime: its awareness radius plus what its ship flies.
  bool IsPathOutOfReach(ZOAvatar* inAvatar, const ZCVector3& inEnd, float inFlightTime);
  // Joins the wormhole inShip travels, on the tube wall at the roll of its place beside the ship,
  // faster by the ship's wormhole speed and living the wormhole's share of its life.
  void EnterSkirmhole(SkirmishShip* inShip);
  // One frame along the tube: distance and roll advance, the projectile sits on the wall there.
  // It ends at the tube's end, or when its wormhole is gone.
  void UpdateSkirmholeTravel();

  ZREFL_REFLECTED_CLASS(SkirmishBullet)
};

#define SEEKINGBULLET_MEMBERS(X)                             \
  X(Member, ZPFloat, mMaxSeekRadius, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mTurningSpeed, ZREFL_PRIM(Float), 0x0)  \
  X(Member, ZEEntity*, mTarget, ZREFL_CLASS(ZEEntity), 0x0)

class SeekingBullet : public SkirmishBullet
{
public:
  ZREFL_DECLARE_MEMBERS(SEEKINGBULLET_MEMBERS)
  SeekingBullet() = default;

  // Seek while it has a target, then the entity's tick.
  void Tick() override;
  // Launchers give the target after the spawn.
  void OnSpawned() override;
  // The base's shapes and the seek radius: yellow with a target, grey without.
  void DrawDebug() override;

  // Turns toward mTarget by at most the turn rate this frame; a lost, destroyed or cloaked
  // target is dropped.
  void Seek();

  ZREFL_REFLECTED_CLASS(SeekingBullet)
};

#define FLARIONTORPEDOBULLET_MEMBERS(X)                                        \
  X(Member, ZOObject*, mSoundFire, ZREFL_CLASS(ZOObject), 0x0)                 \
  X(Member, ZOAmbientSoundDonk*, mFlyingSoundDonk, ZREFL_CLASS(ZOAmbientSoundDonk), 0x0) \
  X(Member, ZOObject*, mExplosionSound, ZREFL_CLASS(ZOObject), 0x0)

class FlarionTorpedoBullet : public SeekingBullet
{
public:
  ZREFL_DECLARE_MEMBERS(FLARIONTORPEDOBULLET_MEMBERS)
  FlarionTorpedoBullet() = default;

  // A live torpedo hitting something solid goes quiet and explodes audibly; then the base's hit.
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override;
  // A client hears the launch and the flight of a torpedo it is told about.
  void HandleClientReceivedReplication() override;

  ZREFL_REFLECTED_CLASS(FlarionTorpedoBullet)
};

#define VIRUSPOWERUPBULLET_MEMBERS(X)

class VirusPowerupBullet : public SeekingBullet
{
public:
  ZREFL_DECLARE_MEMBERS(VIRUSPOWERUPBULLET_MEMBERS)
  VirusPowerupBullet() = default;
  ZREFL_REFLECTED_CLASS(VirusPowerupBullet)
};

#define UMBRITEBULLET_MEMBERS(X)                                     \
  X(Member, ZPFloat, mMaxDistanceToTravel, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZEEntity*, mBlackholeToUse, ZREFL_CLASS(ZEEntity), 0x0)  \
  X(Member, ZCVector3, mSpawnLocation, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZPBool, mIsSkirmholeMode, ZREFL_PRIM(Bool), 0x0)

class UmbriteBullet : public SkirmishBullet
{
public:
  ZREFL_DECLARE_MEMBERS(UMBRITEBULLET_MEMBERS)
  UmbriteBullet() = default;

  // Past mMaxDistanceToTravel from its launch the authority turns it into a black hole.
  void Tick() override;
  // A first blocking hit outside wormhole mode leaves a black hole, then the base's hit.
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override;
  // New slots.
  virtual ZEEntity* SpawnBlackhole();

  ZREFL_REFLECTED_CLASS(UmbriteBullet)
};

#define SKIRMISHFIGHTERMISSILE_MEMBERS(X)                                 \
  X(Member, ZPFloat, mFrequency, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZPFloat, mAmplitude, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZCVector3, mSpawnLocation, ZREFL_RECORD(ZCVector3), 0x0)      \
  X(Member, ZPFloat, mTimeFlying, ZREFL_PRIM(Float), 0x0)                 \
  X(Member, ZCEulerRot, mOriginalRotation, ZREFL_RECORD(ZCEulerRot), 0x0) \
  X(Member, ZCVector3, mCachedFlightDir, ZREFL_RECORD(ZCVector3), 0x0)    \
  X(Member, ZCVector3, mCachedCrossDir, ZREFL_RECORD(ZCVector3), 0x0)     \
  X(Member, ZPFloat, mShotSpeed, ZREFL_PRIM(Float), 0x0)

class SkirmishFighterMissile : public SkirmishBullet
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHFIGHTERMISSILE_MEMBERS)
  SkirmishFighterMissile() = default;

  // Weaves about its launch line, then the entity's tick.
  void Tick() override;
  void OnSpawned() override;

  ZREFL_REFLECTED_CLASS(SkirmishFighterMissile)
};

#define SKIRMISHFIGHTERSMARTMISSILE_MEMBERS(X)                 \
  X(Member, ZPFloat, mMaxAcceleration, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mHomingRadius, ZREFL_PRIM(Float), 0x0)    \
  X(Member, ZEEntity*, mTarget, ZREFL_CLASS(ZEEntity), 0x0)

class SkirmishFighterSmartMissile : public SkirmishBullet
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHFIGHTERSMARTMISSILE_MEMBERS)
  SkirmishFighterSmartMissile() = default;

  // Deprecated: stops the designer; past the stop (under a debugger) it homes on mTarget.
  void Tick() override;

  ZREFL_REFLECTED_CLASS(SkirmishFighterSmartMissile)
};

#define SKIRMISHMISSILEFRIGATEBULLET_MEMBERS(X)                                                 \
  X(Member, ZPFloat, mChargeTime, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, ZPFloat, mEnergyForFullCharge, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, ZPFloat, mMaxDamageAtFullCharge, ZREFL_PRIM(Float), 0x0)                            \
  X(Member, ZPFloat, mMinDamageAtNoCharge, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, ZOObject*, mSuperShotSound, ZREFL_CLASS(ZOObject), 0x0)                             \
  X(Member, ZOObject*, mHitShipSound, ZREFL_CLASS(ZOObject), 0x0)                               \
  X(Member, ZOObject*, mDestroyedSound, ZREFL_CLASS(ZOObject), 0x0)                             \
  X(Member, ZOParticleSystem*, mMaxChargeBulletParticle, ZREFL_CLASS(ZOParticleSystem), 0x0)    \
  X(Member, ZPFloat, mFullyChargedControllerVibrateAmountOnCollision, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mFullyChargedControllerVibrateDurationOnCollision, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPBool, mDidHitShip, ZREFL_PRIM(Bool), 0x0)                                         \
  X(Member, ZPBool, mIsFullyCharged, ZREFL_PRIM(Bool), 0x0)

class SkirmishMissileFrigateBullet : public SkirmishBullet
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHMISSILEFRIGATEBULLET_MEMBERS)
  SkirmishMissileFrigateBullet() = default;

  // Its hit sounds, the base's hit, then the rumble for a pilot hit by a full charge.
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override;

  ZREFL_REFLECTED_CLASS(SkirmishMissileFrigateBullet)
};

#define SKIRMISHMINE_MEMBERS(X)                                                     \
  X(Member, ZPFloat, mDamageRadius, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZOParticleSystem*, mParticleEffect, ZREFL_CLASS(ZOParticleSystem), 0x0) \
  X(Member, ZOObject*, mSound, ZREFL_CLASS(ZOObject), 0x0)                          \
  X(Member, ZPBool, mProximityMine, ZREFL_PRIM(Bool), 0x0)                          \
  X(Member, ZPInt, mNumberOfMinelets, ZREFL_PRIM(Int), 0x0)                         \
  X(Member, ZEEntity*, mMineletTemplate, ZREFL_CLASS(ZEEntity), 0x0)                \
  X(Member, ZCVector2, mMinMineletVelocity, ZREFL_RECORD(ZCVector2), 0x0)           \
  X(Member, ZCVector2, mMaxMineletVelocity, ZREFL_RECORD(ZCVector2), 0x0)

class SkirmishMine : public SkirmishBullet
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHMINE_MEMBERS)
  SkirmishMine() = default;

  // Never the ship that laid it; any other player's entity; else the projectile's rule.
  bool CanCollideWith(ZOVisibleDonk* inDonk) override;
  // A proximity mine touched by anything but another proximity mine or a pickup depot turns to
  // it and goes off on its next tick; then the entity's impact (mines never take the
  // projectile's contact damage).
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override;
  // The explosion: effect, minelets, sound, then damage in mDamageRadius (on the authority) and
  // hit effects (everywhere); nothing when the host already removed it (destroy stage 4).
  void OnDestroyed() override;
  // The projectile's shapes and the damage radius in red.
  void DrawDebug() override;

  // mNumberOfMinelets minelets of mMineletTemplate scattered in world axes.
  void SpawnMinelets();
  // Whether inEntity is scenery of this mine's own faction (the exact destructible class).
  bool IsSparedScenery(ZEEntity* inEntity) const;
  // Hit records of the donks touching a sphere of inRadius around the mine (own main donk left
  // out, the collision filter applied).
  void CollectBlastHits(float inRadius, ZUArray<ZCHitRecord>& outHits);
  // The explosion's effect at the mine, turned by inRotation and moving at inVelocity.
  void SpawnExplosionEffect(const ZCEulerRot& inRotation, const ZCVector3& inVelocity);

  ZREFL_REFLECTED_CLASS(SkirmishMine)
};

#define SKIRMISHMINELET_MEMBERS(X)                                   \
  X(Member, ZPBool, mIsHoming, ZREFL_PRIM(Bool), 0x0)                \
  X(Member, ZPFloat, mHomingRadius, ZREFL_PRIM(Float), 0x0)          \
  X(Member, ZPFloat, mTimeToArm, ZREFL_PRIM(Float), 0x0)             \
  X(Member, ZPFloat, mMineletDeceleration, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mMaxHomingAcceleration, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZEEntity*, mTarget, ZREFL_CLASS(ZEEntity), 0x0)

class SkirmishMinelet : public SkirmishMine
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHMINELET_MEMBERS)
  SkirmishMinelet() = default;

  // Slows down, homes onto mTarget (finding one when it has none), then the entity's tick.
  void Tick() override;
  // Only a blocking donk of a blocking entity counts: the mine's impact, and a proximity
  // minelet explodes at once.
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override;
  // The mine's shapes and the homing radius: yellow with a target, grey without.
  void DrawDebug() override;

  // mTarget = the nearest valid enemy ship within mHomingRadius of the owner's player; null
  // without a player.
  void FindTarget();

  ZREFL_REFLECTED_CLASS(SkirmishMinelet)
};

#define SKIRMISHDISGUISEMINE_MEMBERS(X)                                      \
  X(Member, ZOVisibleDonk*, mDisguisedDonk, ZREFL_CLASS(ZOVisibleDonk), 0x0) \
  X(Member, ZPFloat, mExplosionTriggerRadius, ZREFL_PRIM(Float), 0x0)        \
  X(Member, ZOObject*, mMineCloakSound, ZREFL_CLASS(ZOObject), 0x0)          \
  X(Member, ZOObject*, mMineRevealSound, ZREFL_CLASS(ZOObject), 0x0)         \
  X(Member, ZPBool, mAboutToDetonate, ZREFL_PRIM(Bool), 0x0)

class SkirmishDisguiseMine : public SkirmishMine
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHDISGUISEMINE_MEMBERS)
  SkirmishDisguiseMine() = default;

  // Hostile ships and projectiles within mExplosionTriggerRadius of their surface set it off;
  // the frame it arms, the entity's tick is skipped.
  void Tick() override;
  // The disguise look is hidden, the main look shown.
  void OnSpawned() override;
  void HandleClientReceivedReplication() override;
  // This machine's own human pilot touching it sees the disguise; no proximity detonation.
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override;
  // That pilot leaving it sees the main look again.
  void OnCollisionEnded(ZEEntity* inOther) override;
  // Anything but another disguise mine.
  bool CanCollideWith(ZOVisibleDonk* inDonk) override;

  // Shows the disguise (true) or the main look (false).
  void ShowDisguise(bool inDisguised);

  ZREFL_REFLECTED_CLASS(SkirmishDisguiseMine)
};

#define SKIRMISHDISGUISEDPROXIMITYMINE_MEMBERS(X)

class SkirmishDisguisedProximityMine : public SkirmishMine
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHDISGUISEDPROXIMITYMINE_MEMBERS)
  SkirmishDisguisedProximityMine() = default;
  ZREFL_REFLECTED_CLASS(SkirmishDisguisedProximityMine)
};

#define SKIRMISHMISSLECOMMANDPROJECTILE_MEMBERS(X)                    \
  X(Member, ZPFloat, mSmallerExplosionRadius, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mBiggerExplosionRadius, ZREFL_PRIM(Float), 0x0)  \
  X(Member, ZPFloat, mSmallerExplosionDamage, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mBiggerExplosionDamage, ZREFL_PRIM(Float), 0x0)  \
  X(Member, ZEEntity*, mWarningTemplate, ZREFL_CLASS(ZEEntity), 0x0)  \
  X(Member, ZEEntity*, mWarning, ZREFL_CLASS(ZEEntity), 0x0)          \
  X(Member, ZCVector3, mLocationToDie, ZREFL_RECORD(ZCVector3), 0x0)

class SkirmishMissleCommandProjectile : public SkirmishMine
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHMISSLECOMMANDPROJECTILE_MEMBERS)
  SkirmishMissleCommandProjectile() = default;

  // Players who cannot reach its path before it arrives never get it.
  bool ShouldReplicateToAvatar(ZOAvatar* inAvatar) override;
  // Nothing: a replicated copy flies from what the host sent.
  void OnCreateReplicated() override {}
  // Straight to mLocationToDie; a step past it explodes this frame.
  void Tick() override;
  // A blocking entity ends the flight (the blasts run).
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override;
  // Never a friend of its shooter.
  bool CanCollideWith(ZOVisibleDonk* inDonk) override;
  // The inner and outer blasts; nothing at destroy stage 4.
  void OnDestroyed() override;
  // The mine's shapes and the two blast radii.
  void DrawDebug() override;

  ZREFL_REFLECTED_CLASS(SkirmishMissleCommandProjectile)
};

// The impact marker of a missile-command projectile.
#define SKIRMISHMISSLECOMMANDWARNING_MEMBERS(X)

class SkirmishMissleCommandWarning : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHMISSLECOMMANDWARNING_MEMBERS)
  SkirmishMissleCommandWarning() = default;
  ZREFL_REFLECTED_CLASS(SkirmishMissleCommandWarning)
};

// The substance impact effect of inTouched's main donk, when inTouched plays them.
void ZFPlaySubstanceEffect(ZEEntity* inTouched, ZEEntity* inCause, ZCHitRecord* inHit);
// Hit records of the donks touching a sphere of inRadius around inCentre (its own main donk
// left out, the collision filter applied), each at the point of the donk's box nearest the centre.
void ZFCollectSphereHits(ZEEntity* inCentre, float inRadius, ZUArray<ZCHitRecord>& outHits);
