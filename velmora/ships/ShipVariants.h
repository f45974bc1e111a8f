// The ship's variants. Each variant answers its own ship type. The frigate's charge, the
// flagship's Vexbeams and aim tail, the rammer and the support ship are here. Sounds, substances
// and guns are held as plain object references.
#pragma once

#include "engine/audio/AmbientSound.h"
#include "engine/mesh/Substance.h"
#include "engine/world/Damage.h"
#include "foundation/math/IntersectionTests.h"
#include "velmora/ships/SkirmishShip.h"

class SkirmishSupportBeamGun;
struct VexbeamLevel;

// A flagship beam's hit of one entity.
#define VEXBEAMDAMAGEEVENT_MEMBERS(X)                       \
  X(Member, ZEEntity*, mEntity, ZREFL_CLASS(ZEEntity), 0x0) \
  X(Member, ZPFloat, mDamage, ZREFL_PRIM(Float), 0x0)       \
  X(Member, ZCHitRecord, mHitRecord, ZREFL_RECORD(ZCHitRecord), 0x0)

struct VexbeamDamageEvent
{
  ZREFL_DECLARE_MEMBERS(VEXBEAMDAMAGEEVENT_MEMBERS)
  VexbeamDamageEvent() : mEntity(nullptr), mDamage(0.0f) {}
  ZREFL_REFLECTED_RECORD(VexbeamDamageEvent)
};

// A flagship beam's impact effect on one donk; the sound is an audio source, never stored.
#define FLAGSHIPVEXBEAMIMPACTEDEFFECT_MEMBERS(X)                           \
  X(Member, ZODonk*, mHitDonk, ZREFL_CLASS(ZODonk), 0x0)                   \
  X(Member, ZEEntity*, mVexbeamParticleSystem, ZREFL_CLASS(ZEEntity), 0x0) \
  X(Member, void*, mVexbeamSoundEffect, ZREFL_PRIM(PtrMirror), 0x1)

struct FlagshipVexbeamImpactedEffect
{
  ZREFL_DECLARE_MEMBERS(FLAGSHIPVEXBEAMIMPACTEDEFFECT_MEMBERS)
  FlagshipVexbeamImpactedEffect()
      : mHitDonk(nullptr), mVexbeamParticleSystem(nullptr), mVexbeamSoundEffect(nullptr)
  {
  }
  ZREFL_REFLECTED_RECORD(FlagshipVexbeamImpactedEffect)
};

#define SKIRMISHFLAGSHIP_MEMBERS(X)                                                                 \
  X(Member, ZPBool, mShouldIgnoreFlarionReticleRange, ZREFL_PRIM(Bool), 0x0)                        \
  X(Member, ZPFloat, mReticleMovementSpeedMultiplier, ZREFL_PRIM(Float), 0x10)                      \
  X(Member, ZPFloat, mMaxFlarionReticleRange, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, ZPFloat, mMinFlarionReticleRange, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, ZPFloat, mVexbeamDamageToFlagShipScaler, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, ZPFloat, mVexbeamDamageToBomberScaler, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, ZPFloat, mVexbeamDamageToFighterScaler, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZPFloat, mVexbeamDamageToMissileFrigateScaler, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZPBool, mUseAutoVexbeams, ZREFL_PRIM(Bool), 0x0)                                        \
  X(Member, ZUArray<SkirmishMuzzle>, mVexbeamMuzzles, ZREFL_RECORD(SkirmishMuzzle), 0x0)            \
  X(Member, ZUArray<ZCVector3>, mVexbeamOffsets, ZREFL_RECORD(ZCVector3), 0x0)                      \
  X(Member, ZPFloat, mVexbeamBeamHalfWidth, ZREFL_PRIM(Float), 0x0)                                 \
  X(Member, ZOSubstance*, mVexbeamSubstance, ZREFL_CLASS(ZOSubstance), 0x0)                         \
  X(Member, ZPFloat, mReticleRotationSpeed, ZREFL_PRIM(Float), 0x0)                                 \
  X(Member, ZPFloat, mReticleTransitionLength, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, ZPFloat, mReticleMovementSpeedModifierForVexbeam, ZREFL_PRIM(Float), 0x0)               \
  X(Member, ZPFloat, mVexbeamMinPercentEnergyNeeded, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, ZPFloat, mAmountToExtendVexbeamPastPoint, ZREFL_PRIM(Float), 0x0)                       \
  X(Member, ZPFloat, mVexbeamEnergyCost, ZREFL_PRIM(Float), 0x0)                                    \
  X(Member, ZOObject*, mErrorSound, ZREFL_CLASS(ZOObject), 0x0)                                     \
  X(Member, ZUArray<ZEEntity*>, mEntitiesTrackedByVexbeam, ZREFL_CLASS(ZEEntity), 0x0)              \
  X(Member, ZEEntity*, mPreviousTarget, ZREFL_CLASS(ZEEntity), 0x0)                                 \
  X(Member, ZCVector3, mPreviousAimedAt, ZREFL_RECORD(ZCVector3), 0x0)                              \
  X(Member, ZPFloat, mTimeToFire, ZREFL_PRIM(Float), 0x0)                                           \
  X(Member, ZOAmbientSoundDonk*, mVexbeamSoundDonk, ZREFL_CLASS(ZOAmbientSoundDonk), 0x0)                     \
  X(Member, ZCVector2, mReticleInputDirection, ZREFL_RECORD(ZCVector2), 0x0)                        \
  X(Member, ZCVector2, mReticleLocation, ZREFL_RECORD(ZCVector2), 0x0)                              \
  X(Member, ZCVector3, mAimedAtLocation, ZREFL_RECORD(ZCVector3), 0x0)                              \
  X(Member, ZCVector3, mOldAimedAtLocation, ZREFL_RECORD(ZCVector3), 0x0)                           \
  X(Member, ZCVector3, mPreviousReceivedLocation, ZREFL_RECORD(ZCVector3), 0x0)                     \
  X(Member, ZCVector3, mNormVectorBetweenReplicatedLocations, ZREFL_RECORD(ZCVector3), 0x0)         \
  X(Member, ZCVector3, mVectorBetweenInterprolatedLocations, ZREFL_RECORD(ZCVector3), 0x0)          \
  X(Member, ZPFloat, mPreviousVelocity, ZREFL_PRIM(Float), 0x0)                                     \
  X(Member, ZPFloat, mPreviousVexbeamReplicationTime, ZREFL_PRIM(Float), 0x0)                       \
  X(Member, ZPFloat, mPercentageOfTimeSpentInterpolating, ZREFL_PRIM(Float), 0x0)                   \
  X(Member, ZPBool, mInVexbeamMode, ZREFL_PRIM(Bool), 0x8)                                          \
  X(Member, ZPFloat, mLastVexbeamReplication, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, ZPFloat, mTimeBetweenVexbeamReplication, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, ZPFloat, mLastVexbeamDamageReplication, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZPFloat, mTimeBetweenVexbeamDamageReplication, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZPFloat, mTimeSinceLastVexbeamReplicationReceived, ZREFL_PRIM(Float), 0x0)              \
  X(Member, ZPInt, mReticleTransitionFrameCount, ZREFL_PRIM(Int), 0x0)                              \
  X(Member, ZPInt, mReticleFrameNumber, ZREFL_PRIM(Int), 0x0)                                       \
  X(Member, ZPFloat, mReticleFrameTimeAccumulator, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, ZPFloat, mReticleTransitionFrameDelay, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, ZOMaterial*, mReticleMaterial, ZREFL_CLASS(ZOMaterial), 0x0)                            \
  X(Member, ZPInt, mReticleRotation, ZREFL_PRIM(Int), 0x0)                                          \
  X(Member, ZPInt, mReticleState, ZREFL_PRIM(Int), 0x0)                                             \
  X(Member, ZPFloat, mReticleTransitionRotationSpeed, ZREFL_PRIM(Float), 0x0)                       \
  X(Member, ZUArray<ZOParticleSystemDonk*>, mVexbeams, ZREFL_CLASS(ZOParticleSystemDonk), 0x0)      \
  X(Member, ZPBool, mFirstAimedAtPacketReceived, ZREFL_PRIM(Bool), 0x0)                             \
  X(Member, ZUArray<VexbeamDamageEvent>, mRecentVexbeamHits, ZREFL_RECORD(VexbeamDamageEvent), 0x0) \
  X(Member, ZUArray<FlagshipVexbeamImpactedEffect>, mVexbeamImpactEffects,                          \
    ZREFL_RECORD(FlagshipVexbeamImpactedEffect), 0x0)

class SkirmishFlagShip : public SkirmishShip
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHFLAGSHIP_MEMBERS)
  SkirmishFlagShip() = default;
  // Frees the impact effects, the pending hits, the beams, the tracked entities, the offsets and
  // the muzzles, in that order.
  ~SkirmishFlagShip() override;

  // Virtual operations, in slot order (SkirmishFlagShip.cpp).
  // The impact sounds are released before the ship goes.
  void Delete() override;
  // The Vexbeam loop sound plays exactly while shooting in Vexbeam mode; then the ship's.
  void OnMemberVarReplicated(const ZUID& inMemberID) override;
  // The beams while the template enables them and the ship is alive and visible (stopped
  // otherwise), their damage step at its interval; then the ship's tick.
  void Tick() override;
  // The beams start dark, a bot's flagship leaves Vexbeam mode, the aim point is the ship.
  void OnSpawned() override;
  void OnDestroyed() override;
  int32 GetShipType() override { return ESST_Flagship; }
  // The ship's; then each beam gets the colour, restarts and stays dark.
  void SetTeamColor(uint32 inPackedColor) override;
  // The aim point's tail in place of the aim byte (SkirmishFlagShip.cpp): its direction and its
  // distance, up to 60 units in quarter units, from the ship.
  void WritePeriodicExtra(ZUPacketOutputStream& ioStream) override;
  // The aim point, at the received distance from the last replicated location.
  void ReadPeriodicExtra(ZUBasePacketInputStream& inStream) override;
  uint32 GetPeriodicExtraSize() override { return 3u; }
  // A flagship shows none of the ship's markers and hides none.
  void UpdateHudMarkers(ZOUIScreen* inHUDScreen, SkirmishLocalHumanBrain* inBrain) override
  {
    (void)inHUDScreen;
    (void)inBrain;
  }

  // The tail of an aim point inDelta away from the ship: the angle in angle units (a half turn
  // wraps to -32768, the same direction) and the distance byte.
  static void EncodeAimTail(const ZCVector3& inDelta, int16& outAngle, uint8& outDistance);
  // The offset a tail stands for, in the horizontal plane; never past the cap.
  static ZCVector3 DecodeAimTail(int16 inAngle, uint8 inDistance);

  // The beams (SkirmishFlagShip.cpp). The level the flagship gun answers for its strength, or
  // null when the primary weapon is no flagship gun or has no beam levels: no beams then.
  VexbeamLevel* GetVexbeamLevel();
  // The nearest live, visible enemies in the level's range, at most one per beam.
  void FindVexbeamTargets();
  void UpdateVexbeams();
  // Each tracked entity takes the free offset nearest to it and the beam of its index.
  void AssignVexbeamMuzzles();
  // Each beam ends at the first blocking thing between the ship and its target; the hits.
  void TraceVexbeams(ZUArray<ZCHitRecord>& outHits);
  void SetVexbeamEndPoint(int32 inBeam, const ZCVector3& inPoint);
  // One looping effect per touched donk; those no beam touches this frame go.
  void UpdateVexbeamImpactEffects(const ZUArray<ZCHitRecord>& inHits);
  // The pending hits' damage (authority) and hit effects (every machine), then none pending.
  void ApplyVexbeamDamage();
  // inAmount scaled by the kind of ship inEntity is.
  float ScaleVexbeamDamage(float inAmount, ZEEntity* inEntity);
  // Dark beams, the pending damage dealt, the impact effects gone.
  void StopVexbeams();
  void ClearVexbeamImpactEffects();
  ZREFL_REFLECTED_CLASS(SkirmishFlagShip)
};

#define SKIRMISHSUPPORTSHIP_MEMBERS(X)                                                      \
  X(Member, ZOVisibleDonk*, mAuraDonk, ZREFL_CLASS(ZOVisibleDonk), 0x0)                     \
  X(Member, ZUArray<ZOParticleSystemDonk*>, mBeams, ZREFL_CLASS(ZOParticleSystemDonk), 0x0) \
  X(Member, ZODerivedMaterial*, mAuraDerivedMaterial, ZREFL_CLASS(ZODerivedMaterial), 0x0)  \
  X(Member, ZOObject*, mNoTargetLoopSound, ZREFL_CLASS(ZOObject), 0x0)                      \
  X(Member, ZOAmbientSoundDonk*, mLoopingHarmSoundDonk, ZREFL_CLASS(ZOAmbientSoundDonk), 0x0)         \
  X(Member, ZOAmbientSoundDonk*, mLoopingHealSoundDonk, ZREFL_CLASS(ZOAmbientSoundDonk), 0x0)         \
  X(Member, ZPFloat, mHealPointsTimeThreshold, ZREFL_PRIM(Float), 0x0)                      \
  X(Member, ZPInt, mHealTimeBonusValue, ZREFL_PRIM(Int), 0x0)                               \
  X(Member, ZCVector3, mStartingAuraDonkSize, ZREFL_RECORD(ZCVector3), 0x0)                 \
  X(Member, ZOObject*, mBeamGun, ZREFL_CLASS(ZOObject), 0x0)                                \
  X(Member, ZPBool, mIsHealing, ZREFL_PRIM(Bool), 0x0)                                      \
  X(Member, ZPFloat, mHealStartTime, ZREFL_PRIM(Float), 0x0)

class SkirmishSupportShip : public SkirmishShip
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHSUPPORTSHIP_MEMBERS)
  SkirmishSupportShip() = default;
  ~SkirmishSupportShip() override { mBeams.Clear(); }

  // Virtual operations, in slot order (SkirmishSupportShip.cpp).
  // The ship's tick, the healing bonus, the beams to the gun's targets and the pilot's aura.
  void Tick() override;
  // The ship's movement; the aura follows the ship's place but never turns with it.
  void UpdateMovement() override;
  // The beam gun, the aura's own material and its scale at spawn.
  void OnSpawned() override;
  // The ships its beam heals are let go first (ShipDamage.cpp).
  void OnDestroyed() override;
  // The ships it heals are let go and dropped from the gun's targets, then the ship's death.
  void Die() override;
  // A status message whose target list is short is refused before anything is applied.
  void HandleEntityMessage15(ZUBasePacketInputStream& inStream) override;
  // The beam targets: n (at most 255 and as many as the stream holds), n channel indices, and a
  // mask of the first eight that this ship heals.
  void WriteStatusExtra(ZUPacketOutputStream& ioStream) override;
  // Replaces the gun's targets by the list the host sent; a short list is refused.
  void ReadStatusExtra(ZUBasePacketInputStream& inStream) override;
  int32 GetShipType() override { return ESST_SupportShip; }
  // On a client, a movement message from the host whose target list is short is refused before
  // anything is applied; then the ship's reading.
  void ReadPeriodicReplicationData(ZUBasePacketInputStream& inStream) override;
  // The aim byte; on a client, then the beam targets the host appended.
  void ReadPeriodicExtra(ZUBasePacketInputStream& inStream) override;
  // To a player, the movement message carries the beam targets after the aim byte.
  void WriteMovementTail(ZUPacketOutputStream& ioStream, ZOAvatar* inAvatar) override;

  // How much the gun wants to keep inEntity locked: enemies 4 to 6, friends by their damage.
  float GetBeamTargetPriority(ZEEntity* inEntity);
  // mBeamGun as the beam gun, or null.
  SkirmishSupportBeamGun* GetBeamGun();
  ZREFL_REFLECTED_CLASS(SkirmishSupportShip)
};

#define ESCAPEPOD_MEMBERS(X)                                                                            \
  X(Member, ZPFloat, mEjectSpeed, ZREFL_PRIM(Float), 0x0)                                               \
  X(Member, ZPFloat, mInvulnerableTime, ZREFL_PRIM(Float), 0x0)                                         \
  X(Member, ZOParticleSystem*, mLocalPlayerRespawnPointParticle, ZREFL_CLASS(ZOParticleSystem), 0x0)    \
  X(Member, ZOParticleSystem*, mNonLocalPlayerRespawnPointParticle, ZREFL_CLASS(ZOParticleSystem), 0x0) \
  X(Member, ZPBool, mDontAllowSpawnPoints, ZREFL_PRIM(Bool), 0x0)                                       \
  X(Member, ZOObject*, mEjectSound, ZREFL_CLASS(ZOObject), 0x0)                                         \
  X(Member, ZOObject*, mWarpOutSound, ZREFL_CLASS(ZOObject), 0x0)                                       \
  X(Member, ZPBool, mEscapedSuccessfully, ZREFL_PRIM(Bool), 0x0)                                        \
  X(Member, ZEEntity*, mCurrentRespawnTrigger, ZREFL_CLASS(ZEEntity), 0x0)                              \
  X(Member, ZEEntity*, mParentShipTemplate, ZREFL_CLASS(ZEEntity), 0x0)                                 \
  X(Member, ZPFloat, mTimeEjected, ZREFL_PRIM(Float), 0x0)                                              \
  X(Member, ZPFloat, mNextRecalcTime, ZREFL_PRIM(Float), 0x0)                                           \
  X(Member, ZPBool, mHasPlayedEjectSound, ZREFL_PRIM(Bool), 0x0)                                        \
  X(Member, ZPFloat, mDistanceToNearestSafeZone, ZREFL_PRIM(Float), 0x0)                                \
  X(Member, ZCVector3, mVectorToSafeZone, ZREFL_RECORD(ZCVector3), 0x0)                                 \
  X(Member, ZUArray<ZEEntity*>, mRespawnTriggers, ZREFL_CLASS(ZEEntity), 0x0)

class EscapePod : public SkirmishShip
{
public:
  ZREFL_DECLARE_MEMBERS(ESCAPEPOD_MEMBERS)
  EscapePod() = default;
  ~EscapePod() override { mRespawnTriggers.Clear(); }

  // Virtual operations, in slot order (EscapePod.cpp unless said).
  // The entity's, then the launch sound and the invulnerable look.
  void HandleClientReceivedReplication() override;
  // The invulnerability ends in the first frame after it ran out; then the ship's tick.
  void Tick() override;
  // The ship's, the launch sound, and the pilot's main entity is now this pod.
  void OnSpawned() override;
  // A quiet removal is an escape: the warp-out, its points and the pilot's notice (ShipDamage.cpp).
  void OnDestroyed() override;
  // The parent ship's first pickup is dropped; then the ship's death.
  void Die() override;
  int32 GetShipType() override { return ESST_EscapePod; }
  // An escaped pod only lets go of its avatar; a destroyed one ends the pilot's streak.
  void ShowDeathScreen() override;
  // The arrow and distance to the nearest safe zone while it lies off the screen (ShipHUDMarkers.cpp).
  void UpdateHudMarkers(ZOUIScreen* inHUDScreen, SkirmishLocalHumanBrain* inBrain) override;
  // Once per machine: the launch sound at the pod, when there is a driver and a sound.
  void PlayEjectSound();
  ZREFL_REFLECTED_CLASS(EscapePod)
};

#define SKIRMISHMISSILEFRIGATE_MEMBERS(X)                                                          \
  X(Member, ZOVisibleDonk*, mChargingMeshDonk, ZREFL_CLASS(ZOVisibleDonk), 0x0)                    \
  X(Member, ZUArray<ZOParticleSystemDonk*>, mChargingDonk, ZREFL_CLASS(ZOParticleSystemDonk), 0x0) \
  X(Member, ZPFloat, mChargeCooldown, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, ZOObject*, mChargingSound, ZREFL_CLASS(ZOObject), 0x0)                                 \
  X(Member, ZOObject*, mChargeAbortedSound, ZREFL_CLASS(ZOObject), 0x0)                            \
  X(Member, ZOObject*, mFullyChargedLoopSound, ZREFL_CLASS(ZOObject), 0x0)                         \
  X(Member, ZOAmbientSoundDonk*, mChargedSoundDonk, ZREFL_CLASS(ZOAmbientSoundDonk), 0x0)                    \
  X(Member, ZPFloat, mChargedSoundTransitionTime, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, ZPBool, mIsFullyCharged, ZREFL_PRIM(Bool), 0x0)                                        \
  X(Member, ZPBool, mIsCharging, ZREFL_PRIM(Bool), 0x0)                                            \
  X(Member, ZPFloat, mTimeHasCharged, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, ZPFloat, mChargedSoundVolume, ZREFL_PRIM(Float), 0x0)                                  \
  X(Member, ZODerivedMaterial*, mKetChargeDerivedMaterial, ZREFL_CLASS(ZODerivedMaterial), 0x0)    \
  X(Member, ZODerivedMaterial*, mChargingDerivedMaterial, ZREFL_CLASS(ZODerivedMaterial), 0x0)     \
  X(Member, ZPInt, mActiveParticleIndex, ZREFL_PRIM(Int), 0x0)

class SkirmishMissileFrigate : public SkirmishShip
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHMISSILEFRIGATE_MEMBERS)
  SkirmishMissileFrigate() = default;

  // Virtual operations, in slot order (SkirmishMissileFrigate.cpp).
  // The charge time grows while charging; then the ship's tick.
  void Tick() override;
  // The gun's last shot starts now, the charged sound is silent, the charge material is made
  // and every charging effect is off.
  void OnSpawned() override;
  int32 GetShipType() override { return ESST_MissileFrigate; }
  // Bit 0x04 starts or stops the charge; 0x14 marks a shot of a full charge (clients only: the
  // host's own gun decides when a charge is full).
  void ApplyReplicatedFlags(uint8 inFlags) override;
  // Bit 0x04 while charging or fully charged, then the ship's bits.
  uint8 GetReplicationFlags() override;
  // New slots.
  // The charged loop follows mChargedSoundVolume: started above 0, stopped at 0.
  virtual void UpdateChargedSound();
  // A shot left: the current charging effect stops and the next one takes its turn.
  virtual void AdvanceChargingParticle();

  // The charge state, driven by the pilot, the bots, the dive and the gun.
  void StartCharging();
  void StopCharging() { mIsCharging = 0; }
  void ResetCharge();
  float GetTimeHasCharged() const { return mTimeHasCharged; }
  // "MissileCharge" = (r, r, r, 0) on both charge materials, each when set.
  void SetChargeParam(float inRatio);
  // The current charging effect, or null when there is none.
  ZOParticleSystemDonk* GetActiveChargingDonk();
  ZREFL_REFLECTED_CLASS(SkirmishMissileFrigate)
};

#define SKIRMISHRAMMER_MEMBERS(X)                                                            \
  X(Member, ZPFloat, mCollisionDamage, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, ZPFloat, mSplashDamage, ZREFL_PRIM(Float), 0x0)                                  \
  X(Member, ZPFloat, mSplashDamageRadius, ZREFL_PRIM(Float), 0x0)                            \
  X(Member, ZOObject*, mCollisionSound, ZREFL_CLASS(ZOObject), 0x0)                          \
  X(Member, ZOObject*, mShipCollisionSound, ZREFL_CLASS(ZOObject), 0x0)                      \
  X(Member, ZOParticleSystem*, mExplosionParticleEffect, ZREFL_CLASS(ZOParticleSystem), 0x0) \
  X(Member, ZPBool, mShouldExplodeWhenCollidingWithOwnFaction, ZREFL_PRIM(Bool), 0x0)        \
  X(Member, ZPBool, mShouldSplashDamageThePlayer, ZREFL_PRIM(Bool), 0x0)                     \
  X(Member, ZPBool, mShouldDamageOwnFaction, ZREFL_PRIM(Bool), 0x0)                          \
  X(Member, ZPFloat, mControllerVibrateAmountOnCollision, ZREFL_PRIM(Float), 0x0)            \
  X(Member, ZPFloat, mControllerVibrateDurationOnCollision, ZREFL_PRIM(Float), 0x0)          \
  X(Member, ZPBool, mDidWeCollideWithAShip, ZREFL_PRIM(Bool), 0x0)                           \
  X(Member, SkirmishShip*, mShipWeRammedInto, ZREFL_CLASS(SkirmishShip), 0x0)

// A rammer counts as a fighter.
class SkirmishRammer : public SkirmishShip
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHRAMMER_MEMBERS)
  SkirmishRammer() = default;
  // The explosion and its splash (SkirmishRammer.cpp), unless the host already removed it.
  void OnDestroyed() override;
  // Ramming a ship damages it and ends the rammer within the next tick.
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override;
  int32 GetShipType() override { return ESST_Fighter; }
  // Whether the splash leaves inEntity alone: own scenery, own ships unless they may be hurt, a
  // local human pilot's ship unless the splash may hit it.
  bool IsSparedBySplash(ZEEntity* inEntity) const;
  ZREFL_REFLECTED_CLASS(SkirmishRammer)
};
