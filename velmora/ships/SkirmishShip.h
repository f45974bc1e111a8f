// The ship a player or a bot flies: a skirmish entity with flight, boost, formations, wormhole
// travel, cloak, invulnerability, stuns, a multi-stage death, powerup levels, map icons, engine
// sounds and trails. Its records and its formation come first; the variants are in
// ShipVariants.h.
#pragma once

#include "engine/audio/AmbientSound.h"
#include "engine/mesh/Lights.h"
#include "engine/particles/Particles.h"
#include "engine/render/Materials.h"
#include "engine/render/RenderView.h"
#include "engine/world/Damage.h"
#include "engine/world/Inventory.h"
#include "foundation/math/ZarnithMatrix.h"
#include "velmora/objects/SkirmishEntity.h"
#include "velmora/rules/Skirmhole.h"
#include "velmora/ships/ShipParamBlocks.h"

class SkirmishShip;
class SkirmishGun;
class SkirmishLocalHumanBrain;
class ZOUIElement;
class ZOUIScreen;

#define BOOSTSTATUS_MEMBERS(X)                                   \
  X(Member, ZPFloat, mBoostAcceleration, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPInt, mBoostStage, ZREFL_PRIM(Int), 0x0)            \
  X(Member, ZPFloat, mTotalBoost, ZREFL_PRIM(Float), 0x0)

struct BoostStatus
{
  ZREFL_DECLARE_MEMBERS(BOOSTSTATUS_MEMBERS)
  BoostStatus() : mBoostAcceleration(0.0f), mBoostStage(0), mTotalBoost(0.0f) {}
  ZREFL_REFLECTED_RECORD(BoostStatus)
};

#define SKIRMISHIMPACTDAMAGE_MEMBERS(X)                                    \
  X(Member, ZPFloat, mLowerBoundForce, ZREFL_PRIM(Float), 0x0)             \
  X(Member, ZPFloat, mUpperBoundForce, ZREFL_PRIM(Float), 0x0)             \
  X(Member, ZPFloat, mDamage, ZREFL_PRIM(Float), 0x0)                      \
  X(Member, ZOMaterial*, mCollisionMaterial, ZREFL_CLASS(ZOMaterial), 0x0) \
  X(Member, ZOParticleSystem*, mCollisionParticle, ZREFL_CLASS(ZOParticleSystem), 0x0)

struct SkirmishImpactDamage
{
  ZREFL_DECLARE_MEMBERS(SKIRMISHIMPACTDAMAGE_MEMBERS)
  SkirmishImpactDamage()
      : mLowerBoundForce(0.0f),
        mUpperBoundForce(0.0f),
        mDamage(0.0f),
        mCollisionMaterial(nullptr),
        mCollisionParticle(nullptr)
  {
  }
  ZREFL_REFLECTED_RECORD(SkirmishImpactDamage)
};

#define SKIRMISHSHIPROLLEFFECT_MEMBERS(X)                              \
  X(Member, ZPInt, mCondition, ZREFL_PRIM(Int), 0x0)                   \
  X(Member, ZPFloat, mAccelerationDegrees, ZREFL_PRIM(Float), 0x0)     \
  X(Member, ZPFloat, mMaxSpeedDegrees, ZREFL_PRIM(Float), 0x0)         \
  X(Member, ZPFloat, mDecelerationDegrees, ZREFL_PRIM(Float), 0x0)     \
  X(Member, ZPBool, mReturnToUprightOnComplete, ZREFL_PRIM(Bool), 0x0) \
  X(Member, ZPFloat, mMinTurnSpeedDegrees, ZREFL_PRIM(Float), 0x0)     \
  X(Member, ZPInt, mCurrentState, ZREFL_PRIM(Int), 0x0)

struct SkirmishShipRollEffect
{
  ZREFL_DECLARE_MEMBERS(SKIRMISHSHIPROLLEFFECT_MEMBERS)
  SkirmishShipRollEffect()
      : mCondition(0),
        mAccelerationDegrees(0.0f),
        mMaxSpeedDegrees(0.0f),
        mDecelerationDegrees(0.0f),
        mReturnToUprightOnComplete(0),
        mMinTurnSpeedDegrees(0.0f),
        mCurrentState(0)
  {
  }
  ZREFL_REFLECTED_RECORD(SkirmishShipRollEffect)
};

#define SKIRMISHSHIPINTERPOLATIONSTATE_MEMBERS(X)                             \
  X(Member, ZPBool, mIsInterpolating, ZREFL_PRIM(Bool), 0x0)                  \
  X(Member, ZPFloat, mLastReplicationTime, ZREFL_PRIM(Float), 0x0)            \
  X(Member, ZPFloat, mInterpolationDuration, ZREFL_PRIM(Float), 0x0)          \
  X(Member, uint16, mLastReplicatedYaw, ZREFL_PRIM(Word), 0x0)                \
  X(Member, uint16, mUnused, ZREFL_PRIM(Word), 0x0)                           \
  X(Member, ZCVector3, mLastReplicatedLocation, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZCVector3, mLastReplicatedVelocity, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZCVector3, mInterpolationStart, ZREFL_RECORD(ZCVector3), 0x0)     \
  X(Member, ZCVector3, mInterpolationEnd, ZREFL_RECORD(ZCVector3), 0x0)

struct SkirmishShipInterpolationState
{
  ZREFL_DECLARE_MEMBERS(SKIRMISHSHIPINTERPOLATIONSTATE_MEMBERS)
  SkirmishShipInterpolationState()
      : mIsInterpolating(0),
        mLastReplicationTime(0.0f),
        mInterpolationDuration(0.0f),
        mLastReplicatedYaw(0),
        mUnused(0),
        mLastReplicatedLocation(0.0f, 0.0f, 0.0f),
        mLastReplicatedVelocity(0.0f, 0.0f, 0.0f),
        mInterpolationStart(0.0f, 0.0f, 0.0f),
        mInterpolationEnd(0.0f, 0.0f, 0.0f)
  {
  }
  ZREFL_REFLECTED_RECORD(SkirmishShipInterpolationState)
};

#define ZCSKIRMISHSHIPSURVIVALDIVEINFO_MEMBERS(X)                       \
  X(Member, ZCEulerRot, mDesiredAngle, ZREFL_RECORD(ZCEulerRot), 0x0)   \
  X(Member, ZCVector3, mDesiredLocation, ZREFL_RECORD(ZCVector3), 0x0)  \
  X(Member, ZCEulerRot, mStartingAngle, ZREFL_RECORD(ZCEulerRot), 0x0)  \
  X(Member, ZCVector3, mStartingLocation, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZPFloat, mDiveTransitionDuration, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mDiveStartTime, ZREFL_PRIM(Float), 0x0)            \
  X(Member, ZPBool, mIsDiving, ZREFL_PRIM(Bool), 0x0)                   \
  X(Member, ZPBool, mIsThisDiveOut, ZREFL_PRIM(Bool), 0x0)              \
  X(Member, ZPBool, mIsMovingToDesiredLocation, ZREFL_PRIM(Bool), 0x0)  \
  X(Member, ZPBool, mShouldUseBoosting, ZREFL_PRIM(Bool), 0x0)          \
  X(Member, ZPBool, mIsZoomingCamera, ZREFL_PRIM(Bool), 0x0)            \
  X(Member, ZPFloat, mCameraStartingDistance, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mCameraDesiredDistance, ZREFL_PRIM(Float), 0x0)    \
  X(Member, ZPFloat, mCameraTransitionDuration, ZREFL_PRIM(Float), 0x0)

struct ZCSkirmishShipSurvivalDiveInfo
{
  ZREFL_DECLARE_MEMBERS(ZCSKIRMISHSHIPSURVIVALDIVEINFO_MEMBERS)
  ZCSkirmishShipSurvivalDiveInfo()
      : mDesiredAngle(0, 0, 0),
        mDesiredLocation(0.0f, 0.0f, 0.0f),
        mStartingAngle(0, 0, 0),
        mStartingLocation(0.0f, 0.0f, 0.0f),
        mDiveTransitionDuration(0.0f),
        mDiveStartTime(0.0f),
        mIsDiving(0),
        mIsThisDiveOut(0),
        mIsMovingToDesiredLocation(0),
        mShouldUseBoosting(0),
        mIsZoomingCamera(0),
        mCameraStartingDistance(0.0f),
        mCameraDesiredDistance(0.0f),
        mCameraTransitionDuration(0.0f)
  {
  }
  int32 IsDiving() const { return mIsDiving; }
  ZREFL_REFLECTED_RECORD(ZCSkirmishShipSurvivalDiveInfo)
};

#define SKIRMISHSHIPTURRET_MEMBERS(X)                       \
  X(Member, ZEEntity*, mTarget, ZREFL_CLASS(ZEEntity), 0x0) \
  X(Member, ZPInt, mMuzzle, ZREFL_PRIM(Int), 0x0)

struct SkirmishShipTurret
{
  ZREFL_DECLARE_MEMBERS(SKIRMISHSHIPTURRET_MEMBERS)
  SkirmishShipTurret() : mTarget(nullptr), mMuzzle(0) {}
  ZREFL_REFLECTED_RECORD(SkirmishShipTurret)
};

#define SKIRMISHSHIPDAMAGEDEFFECT_MEMBERS(X)                                              \
  X(Member, ZOParticleSystem*, mEffectParticleSystem, ZREFL_CLASS(ZOParticleSystem), 0x0) \
  X(Member, ZOParticleSystem*, mPhParticleSystem, ZREFL_CLASS(ZOParticleSystem), 0x0)     \
  X(Member, ZCVector3, mLocation, ZREFL_RECORD(ZCVector3), 0x0)                           \
  X(Member, ZCEulerRot, mRotation, ZREFL_RECORD(ZCEulerRot), 0x0)                         \
  X(Member, ZPBool, mShouldOrientToHitLocation, ZREFL_PRIM(Bool), 0x0)                    \
  X(Member, ZPFloat, mHealthThreshold, ZREFL_PRIM(Float), 0x0)                            \
  X(Member, ZOVisibleDonk*, mEffectDonk, ZREFL_CLASS(ZOVisibleDonk), 0x0)                 \
  X(Member, ZOVisibleDonk*, mPhEffectDonk, ZREFL_CLASS(ZOVisibleDonk), 0x0)

struct SkirmishShipDamagedEffect
{
  ZREFL_DECLARE_MEMBERS(SKIRMISHSHIPDAMAGEDEFFECT_MEMBERS)

  // Shows the effect at or below its threshold of inShip's health share and lets it go above.
  void UpdateDamagedEffect(SkirmishShip* inShip);
  void CreateDamagedEffectDonk(SkirmishShip* inShip);
  // The donk stops; with inDelete it also leaves the ship and the world. Both members clear.
  void RemoveDamagedEffectDonk(SkirmishShip* inShip, bool inDelete);

  SkirmishShipDamagedEffect()
      : mEffectParticleSystem(nullptr),
        mPhParticleSystem(nullptr),
        mLocation(0.0f, 0.0f, 0.0f),
        mRotation(0, 0, 0),
        mShouldOrientToHitLocation(0),
        mHealthThreshold(0.0f),
        mEffectDonk(nullptr),
        mPhEffectDonk(nullptr)
  {
  }
  ZREFL_REFLECTED_RECORD(SkirmishShipDamagedEffect)
};

#define SKIRMISHSHIPDAMAGEDEFFECTSMANAGER_MEMBERS(X) \
  X(Member, ZUArray<SkirmishShipDamagedEffect>, mDamagedEffects, ZREFL_RECORD(SkirmishShipDamagedEffect), 0x0)

struct SkirmishShipDamagedEffectsManager
{
  ZREFL_DECLARE_MEMBERS(SKIRMISHSHIPDAMAGEDEFFECTSMANAGER_MEMBERS)
  SkirmishShipDamagedEffectsManager() = default;

  void UpdateDamagedEffects(SkirmishShip* inShip);
  // Every effect that holds a donk loses it, with deletion.
  void RemoveDamagedEffects(SkirmishShip* inShip);
  ZREFL_REFLECTED_RECORD(SkirmishShipDamagedEffectsManager)
};

#define FORMATIONOFFSET_MEMBERS(X)              \
  X(Member, ZPInt, mTier, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZCVector3, mWingOffset, ZREFL_RECORD(ZCVector3), 0x0)

struct FormationOffset
{
  ZREFL_DECLARE_MEMBERS(FORMATIONOFFSET_MEMBERS)
  FormationOffset() : mTier(0), mWingOffset(0.0f, 0.0f, 0.0f) {}
  ZREFL_REFLECTED_RECORD(FormationOffset)
};

// The ship references are registered as plain object references: the ship class is bound after
// the formation.
#define SKIRMISHFORMATION_MEMBERS(X)                                                         \
  X(Member, ZUArray<FormationOffset>, mFormationOffsets, ZREFL_RECORD(FormationOffset), 0x0) \
  X(Member, ZPBool, mIsInUse, ZREFL_PRIM(Bool), 0x0)                                         \
  X(Member, SkirmishShip*, mLeader, ZREFL_CLASS(ZOObject), 0x0)                              \
  X(Member, ZUArray<SkirmishShip*>, mWingmen, ZREFL_CLASS(ZOObject), 0x0)

// A formation's slots and the ships in them. Joining and leaving are the avatar logic's
// (authority); the ships' own membership members are replicated, not these.
class SkirmishFormation : public ZONetworkObject
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHFORMATION_MEMBERS)
  SkirmishFormation() = default;
  ~SkirmishFormation() override
  {
    mWingmen.Clear();
    mFormationOffsets.Clear();
  }
  // mLeader and mWingmen again from the ships that name this formation (the ships' members are
  // the truth): the leader, and the wingmen closed up in the order of their slot indices. An
  // index no slot or avatar can have (see IsWingIndexAccepted) is left out.
  void RebuildMembers();
  // The wingmen to the nearest free slots, tier 0 first, then each later tier in turn; wingmen
  // left over keep their index and leave mWingmen until the next rebuild. Nothing without a
  // leader, whose frame places the slots.
  void AssignWingSlots();
  // -1, or an index below the number of avatars or of slots: anything else a host could not
  // have handed out.
  bool IsWingIndexAccepted(int32 inIndex) const;
  ZREFL_REFLECTED_CLASS(SkirmishFormation)
};

// Ship types as kill and death messages carry them.
enum ESkirmishShipType
{
  ESST_Bomber = 0,
  ESST_Fighter = 1,
  ESST_Flagship = 2,
  ESST_EscapePod = 3,
  ESST_SupportShip = 4,
  ESST_MissileFrigate = 5,
  ESST_NoShip = 6,
};

// The ship's user functions, after the entity's SetCollisionMembers; the ship and each variant
// bind this one list.
#define SKIRMISHSHIP_FUNCTIONS(F) \
  F(SetSkirmhole)                 \
  F(SetEnteringWormholeState)     \
  F(SetExitingWormholeState)

// Degrees to angle units (65536 per turn) and back.
constexpr float kDegreesToAngleUnits = 182.04445f;
constexpr float kAngleUnitsToDegrees = 0.0054931640625f;

// Roll-effect states.
enum ESkirmishRollState
{
  ESRS_Idle = 0,
  ESRS_Accelerating = 1,
  ESRS_FullSpeed = 2,
  ESRS_Decelerating = 3,
  ESRS_ReturningUpright = 4,
};

// Powerup effect bits of mPPFlag.
constexpr int32 kPowerupEffectEnergyFlux = 0x02;
constexpr int32 kPowerupEffectWarpSpeed = 0x04;
constexpr int32 kPowerupEffectOverdrive = 0x08;

#define SKIRMISHSHIP_MEMBERS(X)                                                                              \
  X(Member, ZOVisibleDonk*, mUmbriteDonk, ZREFL_CLASS(ZOVisibleDonk), 0x0)                                   \
  X(Member, ZOVisibleDonk*, mHealingReceivedEffectDonk, ZREFL_CLASS(ZOVisibleDonk), 0x0)                     \
  X(Member, ZOVisibleDonk*, mShieldDonk, ZREFL_CLASS(ZOVisibleDonk), 0x0)                                    \
  X(Member, ZOVisibleDonk*, mInvincibleShieldDonk, ZREFL_CLASS(ZOVisibleDonk), 0x0)                          \
  X(Member, ZPBool, mFakeThrust, ZREFL_PRIM(Bool), 0x0)                                                      \
  X(Member, ZPBool, mFakeSmoke, ZREFL_PRIM(Bool), 0x0)                                                       \
  X(Member, SkirmishShipDamagedEffectsManager, mDamagedEffects,                                              \
    ZREFL_RECORD(SkirmishShipDamagedEffectsManager), 0x0)                                                    \
  X(Member, ZOParticleSystem*, mOnFireParticleSystem, ZREFL_CLASS(ZOParticleSystem), 0x0)                    \
  X(Member, ZOVisibleDonk*, mEnergyFluxDonk, ZREFL_CLASS(ZOVisibleDonk), 0x0)                                \
  X(Member, ZOParticleSystem*, mHyper9ParticleSystem, ZREFL_CLASS(ZOParticleSystem), 0x0)                    \
  X(Member, ZOParticleSystem*, mExtraDamageParticleSystem, ZREFL_CLASS(ZOParticleSystem), 0x0)               \
  X(Member, ZPInt, mPPFlag, ZREFL_PRIM(Int), 0x18)                                                           \
  X(Member, ZPInt, mNumberOfPowerupsToSpewOnDeath, ZREFL_PRIM(Int), 0x0)                                     \
  X(Member, ZPFloat, mSpewedObjectsTimeToLive, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, ZPFloat, mShieldFlashDuration, ZREFL_PRIM(Float), 0x0)                                           \
  X(Member, ZPBool, mShouldSpewCommonPickup, ZREFL_PRIM(Bool), 0x0)                                          \
  X(Member, ZEEntity*, mEsapePodToUse, ZREFL_CLASS(ZEEntity), 0x0)                                           \
  X(Member, ZUArray<SkirmishImpactDamage>, mDamageLevels, ZREFL_RECORD(SkirmishImpactDamage), 0x0)           \
  X(Member, ZUArray<SkirmishImpactDamage>, mShipToShipDamageLevels, ZREFL_RECORD(SkirmishImpactDamage), 0x0) \
  X(Member, ZPFloat, mEffectsThrustAcceleration, ZREFL_PRIM(Float), 0x0)                                     \
  X(Member, ZUArray<SkirmishShipRollEffect>, mBarrelRollEffects, ZREFL_RECORD(SkirmishShipRollEffect), 0x0)  \
  X(Member, ZPFloat, mHealingReceivedEffectFadeTime, ZREFL_PRIM(Float), 0x0)                                 \
  X(Member, ZOTexture*, mMiniMapIcon, ZREFL_CLASS(ZOTexture), 0x0)                                           \
  X(Member, ZOTexture*, mMiniMapDistressIcon, ZREFL_CLASS(ZOTexture), 0x0)                                   \
  X(Member, ZPFloat, mMiniMapHalfWidth, ZREFL_PRIM(Float), 0x0)                                              \
  X(Member, ZPFloat, mMiniMapHalfHeight, ZREFL_PRIM(Float), 0x0)                                             \
  X(Member, ZOTexture*, mUniverseMapTexture, ZREFL_CLASS(ZOTexture), 0x0)                                    \
  X(Member, ZOTexture*, mCloakedUniverseMapTexture, ZREFL_CLASS(ZOTexture), 0x0)                             \
  X(Member, ZPFloat, mUniverseMapHalfWidth, ZREFL_PRIM(Float), 0x0)                                          \
  X(Member, ZPFloat, mUniverseMapHalfHeight, ZREFL_PRIM(Float), 0x0)                                         \
  X(Member, ZOMaterial*, mCloakMaterial, ZREFL_CLASS(ZOMaterial), 0x0)                                       \
  X(Member, ZPFloat, mCloakEffectLowerBound, ZREFL_PRIM(Float), 0x0)                                         \
  X(Member, ZPFloat, mCloakFadeInTime, ZREFL_PRIM(Float), 0x0)                                               \
  X(Member, ZPFloat, mCloakFadeOutTime, ZREFL_PRIM(Float), 0x0)                                              \
  X(Member, ZOParticleSystemDonk*, mWarp, ZREFL_CLASS(ZOParticleSystemDonk), 0x0)                            \
  X(Member, ZOParticleSystemDonk*, mExtraDamage, ZREFL_CLASS(ZOParticleSystemDonk), 0x0)                     \
  X(Member, SkirmishShip*, mSupportShipHealingUs, ZREFL_CLASS(ZOObject), 0x0)                                \
  X(Member, ZPFloat, mHealingReceivedEffectStrength, ZREFL_PRIM(Float), 0x0)                                 \
  X(Member, ZUArray<ZODerivedMaterial*>, mHealingReceivedEffectDerivedMaterials,                             \
    ZREFL_CLASS(ZODerivedMaterial), 0x0)                                                                     \
  X(Member, SkirmishShip*, mAISupportShipFollowingUs, ZREFL_CLASS(ZOObject), 0x0)                            \
  X(Member, ZPBool, mShouldTakeDamageFromCollisionsInWormhole, ZREFL_PRIM(Bool), 0x0)                        \
  X(Member, ZPBool, mHasActivatedMorvath, ZREFL_PRIM(Bool), 0x0)                                             \
  X(Member, ZPFloat, mKMTravelled, ZREFL_PRIM(Float), 0x0)                                                   \
  X(Member, ZPBool, mDisableShipMovement, ZREFL_PRIM(Bool), 0x0)                                             \
  X(Member, ZPBool, mCanJoinFormations, ZREFL_PRIM(Bool), 0x0)                                               \
  X(Member, ZPBool, mDisplayLastImpactDamages, ZREFL_PRIM(Bool), 0x0)                                        \
  X(Member, ZPBool, mWarpWasInitiatedByHost, ZREFL_PRIM(Bool), 0x0)                                          \
  X(Member, ZPFloat, mEngineBoostVolume, ZREFL_PRIM(Float), 0x0)                                             \
  X(Member, ZPBool, mIsWarping, ZREFL_PRIM(Bool), 0x0)                                                       \
  X(Member, ZPBool, mIsCloakEffectAtMinimum, ZREFL_PRIM(Bool), 0x0)                                          \
  X(Member, ZPFloat, mShieldFlashStartTime, ZREFL_PRIM(Float), 0x0)                                          \
  X(Member, SkirmishFormation*, mOurCurrentFormation, ZREFL_CLASS(SkirmishFormation), 0x18)                  \
  X(Member, SkirmishFormation*, mLastFormationJoined, ZREFL_CLASS(SkirmishFormation), 0x0)                   \
  X(Member, ZPInt, mLocationInWing, ZREFL_PRIM(Int), 0x0)                                                    \
  X(Member, ZPBool, mIsFormationLeader, ZREFL_PRIM(Bool), 0x0)                                               \
  X(Member, ZPFloat, mTopSpeedMod, ZREFL_PRIM(Float), 0x0)                                                   \
  X(Member, ZPFloat, mTopAccelMod, ZREFL_PRIM(Float), 0x0)                                                   \
  X(Member, ZPInt, mCachedAngleOfFreedom, ZREFL_PRIM(Int), 0x0)                                              \
  X(Member, ZPBool, mShouldRotateInFormation, ZREFL_PRIM(Bool), 0x0)                                         \
  X(Member, ZPFloat, mLeaveFormationDistance, ZREFL_PRIM(Float), 0x0)                                        \
  X(Member, ZPFloat, mAngleOfRotationIfAllowed, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, ZPFloat, mDistanceToJoinFormation, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, ZPFloat, mBoostAmount, ZREFL_PRIM(Float), 0x0)                                                   \
  X(Member, ZPFloat, mBoostEnergyCost, ZREFL_PRIM(Float), 0x0)                                               \
  X(Member, ZPFloat, mBoostMinimumPercentEnergyNeeded, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, ZPBool, mEnableBoostMode, ZREFL_PRIM(Bool), 0x0)                                                 \
  X(Member, ZPBool, mEnableBoostModeWormhole, ZREFL_PRIM(Bool), 0x0)                                         \
  X(Member, ZPBool, mUseZoomCamera, ZREFL_PRIM(Bool), 0x0)                                                   \
  X(Member, ZPBool, mUseVelocityCamera, ZREFL_PRIM(Bool), 0x0)                                               \
  X(Member, ZPFloat, mMaxSpeedPercentBeforeZoom, ZREFL_PRIM(Float), 0x0)                                     \
  X(Member, ZCVector2, mMaxVelocityCameraShiftRatio, ZREFL_RECORD(ZCVector2), 0x0)                           \
  X(Member, ZPFloat, mMaxCameraSpeed, ZREFL_PRIM(Float), 0x0)                                                \
  X(Member, ZPFloat, mZoomCameraFactor, ZREFL_PRIM(Float), 0x0)                                              \
  X(Member, ZPFloat, mZoomCameraSpeed, ZREFL_PRIM(Float), 0x0)                                               \
  X(Member, ZCVector3, mCurrentCameraOffset, ZREFL_RECORD(ZCVector3), 0x0)                                   \
  X(Member, ZPFloat, mCameraVelocityDeadZonePercent, ZREFL_PRIM(Float), 0x0)                                 \
  X(Member, ZPFloat, mTiltScale, ZREFL_PRIM(Float), 0x0)                                                     \
  X(Member, ZPFloat, mCameraZOffset, ZREFL_PRIM(Float), 0x0)                                                 \
  X(Member, SkirmishShipInterpolationState, mInterpolationState,                                             \
    ZREFL_RECORD(SkirmishShipInterpolationState), 0x0)                                                       \
  X(Member, ZPFloat, mTimeHitZeroHealth, ZREFL_PRIM(Float), 0x0)                                             \
  X(Member, ZPBool, mHasEjectedEscapePod, ZREFL_PRIM(Bool), 0x0)                                             \
  X(Member, ZPBool, mIsInDeathSequence, ZREFL_PRIM(Bool), 0x18)                                              \
  X(Member, ZOParticleSystem*, mWarpParticle, ZREFL_CLASS(ZOParticleSystem), 0x0)                            \
  X(Member, ZPFloat, mWarpOffset, ZREFL_PRIM(Float), 0x0)                                                    \
  X(Member, ZPFloat, mWarpTime, ZREFL_PRIM(Float), 0x0)                                                      \
  X(Member, ZCVector3, mWarpChange, ZREFL_RECORD(ZCVector3), 0x0)                                            \
  X(Member, ZPFloat, mEnteringWormholeSpeed, ZREFL_PRIM(Float), 0x0)                                         \
  X(Member, ZPFloat, mExitingWormholeSpeed, ZREFL_PRIM(Float), 0x0)                                          \
  X(Member, ZPFloat, mSimulatedTimeForExitingWormholeMovement, ZREFL_PRIM(Float), 0x0)                       \
  X(Member, ZPFloat, mWormholeBumpControlLossDuration, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, ZPFloat, mWormholeBumpSpeedFraction, ZREFL_PRIM(Float), 0x0)                                     \
  X(Member, ZOObject*, mWormholeBumpSound, ZREFL_CLASS(ZOObject), 0x0)                                       \
  X(Member, ZPFloat, mWormholeDriftDistStrengthPow, ZREFL_PRIM(Float), 0x0)                                  \
  X(Member, ZPFloat, mWormholeDriftStrength, ZREFL_PRIM(Float), 0x0)                                         \
  X(Member, ZPBool, mWormholeShouldUseTrueDrift, ZREFL_PRIM(Bool), 0x0)                                      \
  X(Member, ZPFloat, mWormholeSpeed, ZREFL_PRIM(Float), 0x0)                                                 \
  X(Member, ZCVector3, mWormholeLightOffset, ZREFL_RECORD(ZCVector3), 0x0)                                   \
  X(Member, ZPFloat, mWormholeShipLightRadius, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, ZPFloat, mWormholeShipLightBrightness, ZREFL_PRIM(Float), 0x0)                                   \
  X(Member, ZPFloat, mWormholeAcceleration, ZREFL_PRIM(Float), 0x0)                                          \
  X(Member, ZPFloat, mMaxWormholeSpeed, ZREFL_PRIM(Float), 0x0)                                              \
  X(Member, ZPFloat, mMinWormholeSpeed, ZREFL_PRIM(Float), 0x0)                                              \
  X(Member, BoostStatus, mBoostStatus, ZREFL_RECORD(BoostStatus), 0x18)                                      \
  X(Member, ZEEntity*, mCurrentCollidingWormhole, ZREFL_CLASS(ZEEntity), 0x0)                                \
  X(Member, ZPFloat, mMaxWormholeRollSpeed, ZREFL_PRIM(Float), 0x0)                                          \
  X(Member, ZPFloat, mWormholeRollAcceleration, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, ZOMaterial*, mBoostMaterial, ZREFL_CLASS(ZOMaterial), 0x0)                                       \
  X(Member, ZCVector3, mWormholeCameraOffset, ZREFL_RECORD(ZCVector3), 0x0)                                  \
  X(Member, ZPBool, mUseAbsoluteWormholeControl, ZREFL_PRIM(Bool), 0x0)                                      \
  X(Member, ZPBool, mUseRelativeWormholeControl, ZREFL_PRIM(Bool), 0x0)                                      \
  X(Member, ZPBool, mWormholeDoesntEffectRelativePosition, ZREFL_PRIM(Bool), 0x0)                            \
  X(Member, ZPFloat, mMovementDeadZone, ZREFL_PRIM(Float), 0x0)                                              \
  X(Member, ZPFloat, mValueBeforeMaxingRelativeRotateSpeed, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, ZPFloat, mTimeToEject, ZREFL_PRIM(Float), 0x0)                                                   \
  X(Member, ZCEulerRot, mDeathSpinMaxSpeed, ZREFL_RECORD(ZCEulerRot), 0x0)                                   \
  X(Member, ZCVector3, mDeathFragMinRotPerSec, ZREFL_RECORD(ZCVector3), 0x0)                                 \
  X(Member, ZCVector3, mDeathFragMaxRotPerSec, ZREFL_RECORD(ZCVector3), 0x0)                                 \
  X(Member, ZCVector3, mDeathFragMinVel, ZREFL_RECORD(ZCVector3), 0x0)                                       \
  X(Member, ZCVector3, mDeathFragMaxVel, ZREFL_RECORD(ZCVector3), 0x0)                                       \
  X(Member, ZPFloat, mDeathFragMinTimeToLive, ZREFL_PRIM(Float), 0x0)                                        \
  X(Member, ZPFloat, mDeathFragMaxTimeToLive, ZREFL_PRIM(Float), 0x0)                                        \
  X(Member, ZOParticleSystem*, mDeathParticleSystem, ZREFL_CLASS(ZOParticleSystem), 0x0)                     \
  X(Member, ZUArray<ZCDeathFragment>, mDeathFragments, ZREFL_RECORD(ZCDeathFragment), 0x0)                   \
  X(Member, ZPInt, mScoreValueInSurvival, ZREFL_PRIM(Int), 0x0)                                              \
  X(Member, ZPBool, mIsBomber, ZREFL_PRIM(Bool), 0x0)                                                        \
  X(Member, ZPBool, mCanGrabPickups, ZREFL_PRIM(Bool), 0x0)                                                  \
  X(Member, ZOMaterial*, mInvulnerableMaterial, ZREFL_CLASS(ZOMaterial), 0x0)                                \
  X(Member, ZPBool, mThrottleBrakesBeforeReverse, ZREFL_PRIM(Bool), 0x0)                                     \
  X(Member, ZPBool, mShouldUseRightStickToTurn, ZREFL_PRIM(Bool), 0x0)                                       \
  X(Member, ZPBool, mShouldUseLeftStickAsThrottle, ZREFL_PRIM(Bool), 0x0)                                    \
  X(Member, ZPBool, mUseRelativeThrottle, ZREFL_PRIM(Bool), 0x0)                                             \
  X(Member, ZPBool, mUseRelativeThrottleClamping, ZREFL_PRIM(Bool), 0x0)                                     \
  X(Member, ZPBool, mUseRudderControlForTurning, ZREFL_PRIM(Bool), 0x0)                                      \
  X(Member, ZPBool, mSwapLeftAndRightSticks, ZREFL_PRIM(Bool), 0x0)                                          \
  X(Member, ZPBool, mUseOneStickSubspaceControls, ZREFL_PRIM(Bool), 0x0)                                     \
  X(Member, ZPBool, mUseBasicControlsWithDeadZone, ZREFL_PRIM(Bool), 0x0)                                    \
  X(Member, ZPFloat, mBasicControlsDeadZone, ZREFL_PRIM(Float), 0x0)                                         \
  X(Member, ZPFloat, mOneStickTurningDeadZone, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, ZPFloat, mOneStickAccelerationDeadZone, ZREFL_PRIM(Float), 0x0)                                  \
  X(Member, ZOMaterial*, mEMPMaterial, ZREFL_CLASS(ZOMaterial), 0x0)                                         \
  X(Member, ZPFloat, mDurationOfCollisionMat, ZREFL_PRIM(Float), 0x0)                                        \
  X(Member, ZPBool, mUseSpeedPercentageForThrust, ZREFL_PRIM(Bool), 0x0)                                     \
  X(Member, ZOParticleSystem*, mWormholeTrailEffect, ZREFL_CLASS(ZOParticleSystem), 0x0)                     \
  X(Member, ZOParticleSystem*, mWormholeBoostTrailEffect, ZREFL_CLASS(ZOParticleSystem), 0x0)                \
  X(Member, ZPFloat, mThrusterSlideInAndOutDistance, ZREFL_PRIM(Float), 0x0)                                 \
  X(Member, ZOParticleSystemDonk*, mTrail, ZREFL_CLASS(ZOParticleSystemDonk), 0x0)                           \
  X(Member, ZOParticleSystemDonk*, mBoostTrail, ZREFL_CLASS(ZOParticleSystemDonk), 0x0)                      \
  X(Member, ZOPointLightDonk*, mTrailLight, ZREFL_CLASS(ZOPointLightDonk), 0x0)                              \
  X(Member, ZPFloat, mTrailLightBoostMultiplier, ZREFL_PRIM(Float), 0x0)                                     \
  X(Member, ZPFloat, mTrailLightMinRadius, ZREFL_PRIM(Float), 0x0)                                           \
  X(Member, ZPFloat, mTrailLightMaxRadius, ZREFL_PRIM(Float), 0x0)                                           \
  X(Member, ZPFloat, mTrailLightMinBrightness, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, ZPFloat, mTrailLightMaxBrightness, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, ZOParticleSystem*, mNormalTrailEffect, ZREFL_CLASS(ZOParticleSystem), 0x0)                       \
  X(Member, ZOParticleSystem*, mNormalBoostTrailEffect, ZREFL_CLASS(ZOParticleSystem), 0x0)                  \
  X(Member, ZOAmbientSoundDonk*, mEnergyFluxSoundDonk, ZREFL_CLASS(ZOAmbientSoundDonk), 0x0)                           \
  X(Member, ZOAmbientSoundDonk*, mEngineSoundDonk, ZREFL_CLASS(ZOAmbientSoundDonk), 0x0)                               \
  X(Member, ZOAmbientSoundDonk*, mEngineBoostSoundDonk, ZREFL_CLASS(ZOAmbientSoundDonk), 0x0)                          \
  X(Member, ZOAmbientSoundDonk*, mInvulnerabilitySoundDonk, ZREFL_CLASS(ZOAmbientSoundDonk), 0x0)                      \
  X(Member, ZOObject*, mStartDeathSequenceModeSound, ZREFL_CLASS(ZOObject), 0x0)                             \
  X(Member, ZOObject*, mDeathSound, ZREFL_CLASS(ZOObject), 0x0)                                              \
  X(Member, ZOObject*, mWarpSound, ZREFL_CLASS(ZOObject), 0x0)                                               \
  X(Member, ZOObject*, mCloakingSound, ZREFL_CLASS(ZOObject), 0x0)                                           \
  X(Member, ZOObject*, mDecloakingSound, ZREFL_CLASS(ZOObject), 0x0)                                         \
  X(Member, ZOObject*, mEngineBoostStartSound, ZREFL_CLASS(ZOObject), 0x0)                                   \
  X(Member, ZOObject*, mEngineBoostEndSound, ZREFL_CLASS(ZOObject), 0x0)                                     \
  X(Member, ZOObject*, mKillAssistSound, ZREFL_CLASS(ZOObject), 0x0)                                         \
  X(Member, ZOObject*, mDryFireSound, ZREFL_CLASS(ZOObject), 0x0)                                            \
  X(Member, ZOObject*, mDryBoostSound, ZREFL_CLASS(ZOObject), 0x0)                                           \
  X(Member, ZPFloat, mEngineSoundSwitchPeriod, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, ZPFloat, mMinEngineVolume, ZREFL_PRIM(Float), 0x0)                                               \
  X(Member, ZPFloat, mMaxEngineVolume, ZREFL_PRIM(Float), 0x0)                                               \
  X(Member, ZPFloat, mMinEnginePitch, ZREFL_PRIM(Float), 0x0)                                                \
  X(Member, ZPFloat, mMaxEnginePitch, ZREFL_PRIM(Float), 0x0)                                                \
  X(Member, ZPFloat, mDistressOverwhelmProximity, ZREFL_PRIM(Float), 0x0)                                    \
  X(Member, ZPFloat, mDistressOverwhelmRatioThreshold, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, ZPFloat, mDistressHealthThresholdPercentage, ZREFL_PRIM(Float), 0x0)                             \
  X(Member, ZPFloat, mDistressOverwhelmCheckInterval, ZREFL_PRIM(Float), 0x0)                                \
  X(Member, ZOObject*, mDistressEnterSoundForOwner, ZREFL_CLASS(ZOObject), 0x0)                              \
  X(Member, ZOObject*, mDistressEnterSoundForOthers, ZREFL_CLASS(ZOObject), 0x0)                             \
  X(Member, ZOObject*, mDistressExitSoundForOwner, ZREFL_CLASS(ZOObject), 0x0)                               \
  X(Member, ZOObject*, mDistressExitSoundForOthers, ZREFL_CLASS(ZOObject), 0x0)                              \
  X(Member, ZPFloat, mDistressSoundMaxRange, ZREFL_PRIM(Float), 0x0)                                         \
  X(Member, ZPFloat, mDistressSoundMinVolume, ZREFL_PRIM(Float), 0x0)                                        \
  X(Member, ZPFloat, mDistressDelayBetweenSounds, ZREFL_PRIM(Float), 0x0)                                    \
  X(Member, ZPBool, mIsInDistress, ZREFL_PRIM(Bool), 0x0)                                                    \
  X(Member, ZPFloat, mLastTimeOfDistressOverwhelmProximityCheck, ZREFL_PRIM(Float), 0x0)                     \
  X(Member, ZPFloat, mLastTimeOfDistressSoundPlay, ZREFL_PRIM(Float), 0x0)                                   \
  X(Member, ZPFloat, mDistressEntryTime, ZREFL_PRIM(Float), 0x0)                                             \
  X(Member, ZPBool, mCanEject, ZREFL_PRIM(Bool), 0x0)                                                        \
  X(Member, ZPFloat, mEnergyBoostingChangeTime, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, ZPInt, mNumberOfPickupsLost, ZREFL_PRIM(Int), 0x0)                                               \
  X(Member, ZPFloat, mEffectsThrustAmount, ZREFL_PRIM(Float), 0x0)                                           \
  X(Member, ZPFloat, mProgressTowardsFinalPos, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, ZCVector3, mStartingPositionOfExitingSequence, ZREFL_RECORD(ZCVector3), 0x0)                     \
  X(Member, ZCVector3, mEndingPositionOfExitingSequence, ZREFL_RECORD(ZCVector3), 0x0)                       \
  X(Member, ZCQuat, mStartingRotationOfExitingSequence, ZREFL_RECORD(ZCQuat), 0x0)                           \
  X(Member, ZCVector3, mStartingPositionOfEnteringSequence, ZREFL_RECORD(ZCVector3), 0x0)                    \
  X(Member, ZCQuat, mEndingRotationOfEnteringSequence, ZREFL_RECORD(ZCQuat), 0x0)                            \
  X(Member, ZCQuat, mStartingRotationOfEnteringSequence, ZREFL_RECORD(ZCQuat), 0x0)                          \
  X(Member, ZCVector3, mBoostOffset, ZREFL_RECORD(ZCVector3), 0x0)                                           \
  X(Member, ZPBool, mCurrentlyEnergyBoosting, ZREFL_PRIM(Bool), 0x0)                                         \
  X(Member, ZPBool, mCurrentlyReversing, ZREFL_PRIM(Bool), 0x0)                                              \
  X(Member, SkirmishShipRollEffect, mCurrentRollEffect, ZREFL_RECORD(SkirmishShipRollEffect), 0x0)           \
  X(Member, ZPBool, mFiringDisabled, ZREFL_PRIM(Bool), 0x0)                                                  \
  X(Member, ZUArray<SkirmishShipTurret>, mTurrets, ZREFL_RECORD(SkirmishShipTurret), 0x0)                    \
  X(Member, ZPFloat, mTimeBetweenTurretDamageReplication, ZREFL_PRIM(Float), 0x0)                            \
  X(Member, ZPFloat, mTimeSinceLastTurretReplication, ZREFL_PRIM(Float), 0x0)                                \
  X(Member, ZPBool, mUseSecondaryFireConfig, ZREFL_PRIM(Bool), 0x0)                                          \
  X(Member, ZPFloat, mInterpolationDuration, ZREFL_PRIM(Float), 0x0)                                         \
  X(Member, ZPFloat, mMapInterpolationDuration, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, ZPFloat, mAirSpeed, ZREFL_PRIM(Float), 0x0)                                                      \
  X(Member, ZPFloat, mAirAccel, ZREFL_PRIM(Float), 0x0)                                                      \
  X(Member, ZPFloat, mAirDecel, ZREFL_PRIM(Float), 0x0)                                                      \
  X(Member, ZPFloat, mBumpTorqueDuration, ZREFL_PRIM(Float), 0x0)                                            \
  X(Member, ZPFloat, mBumpTorqueScale, ZREFL_PRIM(Float), 0x0)                                               \
  X(Member, ZPInt, mMaxYawSpeed, ZREFL_PRIM(Int), 0x0)                                                       \
  X(Member, ZPBool, mShouldRollWhenTurning, ZREFL_PRIM(Bool), 0x0)                                           \
  X(Member, ZPInt, mMaxRollSpeed, ZREFL_PRIM(Int), 0x0)                                                      \
  X(Member, ZPInt, mMaxRoll, ZREFL_PRIM(Int), 0x0)                                                           \
  X(Member, ZCEulerRot, mRotationMax, ZREFL_RECORD(ZCEulerRot), 0x0)                                         \
  X(Member, ZPFloat, mLoopCap, ZREFL_PRIM(Float), 0x0)                                                       \
  X(Member, ZPFloat, mLoopDuration, ZREFL_PRIM(Float), 0x0)                                                  \
  X(Member, ZCVector3, mInitialLoopVelocity, ZREFL_RECORD(ZCVector3), 0x0)                                   \
  X(Member, ZCVector3, mInitialLoopLocation, ZREFL_RECORD(ZCVector3), 0x0)                                   \
  X(Member, ZPFloat, mLoopScale, ZREFL_PRIM(Float), 0x0)                                                     \
  X(Member, ZPFloat, mDriftTimeTillExplode, ZREFL_PRIM(Float), 0x0)                                          \
  X(Member, ZPFloat, mWarnRadius, ZREFL_PRIM(Float), 0x0)                                                    \
  X(Member, ZPFloat, mSurvivalSpeedModifier, ZREFL_PRIM(Float), 0x0)                                         \
  X(Member, ZPFloat, mSurvivalRateOfFireModifier, ZREFL_PRIM(Float), 0x0)                                    \
  X(Member, ZPFloat, mSurvivalDamageModifier, ZREFL_PRIM(Float), 0x0)                                        \
  X(Member, ZPFloat, mSurvivalHealthModifier, ZREFL_PRIM(Float), 0x0)                                        \
  X(Member, ZPInt, mSurvivalWeaponPowerupCount, ZREFL_PRIM(Int), 0x0)                                        \
  X(Member, ZPFloat, mAimModifier, ZREFL_PRIM(Float), 0x0)                                                   \
  X(Member, ZPFloat, mMissArea, ZREFL_PRIM(Float), 0x0)                                                      \
  X(Member, ZPFloat, mDamageModifier, ZREFL_PRIM(Float), 0x0)                                                \
  X(Member, ZPFloat, mHealthModifier, ZREFL_PRIM(Float), 0x0)                                                \
  X(Member, ZOObject*, mAIStateMachine, ZREFL_CLASS(ZOObject), 0x0)                                          \
  X(Member, ZPFloat, mVisibilityRadius, ZREFL_PRIM(Float), 0x0)                                              \
  X(Member, ZPFloat, mSpotAttackersWithinRadius, ZREFL_PRIM(Float), 0x0)                                     \
  X(Member, ZPFloat, mObstacleAvoidDinstance, ZREFL_PRIM(Float), 0x0)                                        \
  X(Member, ZPFloat, mMaxObstacleCloseness, ZREFL_PRIM(Float), 0x0)                                          \
  X(Member, ZPBool, mTryingToLeaveSkirmhole, ZREFL_PRIM(Bool), 0x0)                                          \
  X(Member, ZCFloatColor, mTeamColor, ZREFL_RECORD(ZCFloatColor), 0x0)                                       \
  X(Member, ZODerivedMaterial*, mCloakDerivedMaterial, ZREFL_CLASS(ZODerivedMaterial), 0x0)                  \
  X(Member, ZODerivedMaterial*, mShieldDerivedMaterial, ZREFL_CLASS(ZODerivedMaterial), 0x0)                 \
  X(Member, ZPFloat, mCurrentZoomCameraLevel, ZREFL_PRIM(Float), 0x0)                                        \
  X(Member, ZPFloat, mSpawnTime, ZREFL_PRIM(Float), 0x0)                                                     \
  X(Member, ZPBool, mShouldUseInvulnerableMaterial, ZREFL_PRIM(Bool), 0x18)                                  \
  X(Member, ZPBool, mShouldUseCloakMaterial, ZREFL_PRIM(Bool), 0x18)                                         \
  X(Member, ZPBool, mIsCloaked, ZREFL_PRIM(Bool), 0x18)                                                      \
  X(Member, ZPFloat, mCloakInitTime, ZREFL_PRIM(Float), 0x0)                                                 \
  X(Member, ZPFloat, mCloakDuration, ZREFL_PRIM(Float), 0x0)                                                 \
  X(Member, ZPBool, mHasUmbrite, ZREFL_PRIM(Bool), 0x18)                                                     \
  X(Member, ZOInventoryObject*, mOwnedFlagTemplate, ZREFL_CLASS(ZOInventoryObject), 0x18)                    \
  X(Member, ZCMatrix, mRotMatForCamera, ZREFL_RECORD(ZCMatrix), 0x0)                                         \
  X(Member, ZPFloat, mCachedYawSpeed, ZREFL_PRIM(Float), 0x0)                                                \
  X(Member, ZPFloat, mCachedTopSpeed, ZREFL_PRIM(Float), 0x0)                                                \
  X(Member, ZPFloat, mCachedAcceleration, ZREFL_PRIM(Float), 0x0)                                            \
  X(Member, ZPFloat, mSlowMoPowerUpMultiplier, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, ZOMaterial*, mPreBoostMaterial, ZREFL_CLASS(ZOMaterial), 0x0)                                    \
  X(Member, ZPFloat, mCurrentDriftTime, ZREFL_PRIM(Float), 0x0)                                              \
  X(Member, ZPInt, mNextShotTurret, ZREFL_PRIM(Int), 0x0)                                                    \
  X(Member, ZPBool, mIsPlayerControlled, ZREFL_PRIM(Bool), 0x0)                                              \
  X(Member, ZPInt, mPoweredPart, ZREFL_PRIM(Int), 0x0)                                                       \
  X(Member, ZPFloat, mTimeSinceLastShot, ZREFL_PRIM(Float), 0x0)                                             \
  X(Member, ZPFloat, mTimeSinceLastReplication, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, ZPFloat, mTimeBetweenReplications, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, ZPFloat, mLastGotAttackedTime, ZREFL_PRIM(Float), 0x0)                                           \
  X(Member, ZPFloat, mTimeSteeringReenabledAfterBump, ZREFL_PRIM(Float), 0x0)                                \
  X(Member, ZPBool, mShouldLockZ, ZREFL_PRIM(Bool), 0x0)                                                     \
  X(Member, ZPFloat, mZLock, ZREFL_PRIM(Float), 0x0)                                                         \
  X(Member, ZPFloat, mLoopTime, ZREFL_PRIM(Float), 0x0)                                                      \
  X(Member, ZPBool, mEnteringSkirmholeMode, ZREFL_PRIM(Bool), 0x0)                                           \
  X(Member, ZPBool, mExitingSkirmholeMode, ZREFL_PRIM(Bool), 0x0)                                            \
  X(Member, ZCVector3, mWormholeVelocityOnWormholeExit, ZREFL_RECORD(ZCVector3), 0x0)                        \
  X(Member, ZPInt, mWormholeRotationOnWormholeExit, ZREFL_PRIM(Int), 0x0)                                    \
  X(Member, ZCVector3, mEnteringWormholeDesiredFinalPos, ZREFL_RECORD(ZCVector3), 0x0)                       \
  X(Member, ZCQuat, mEnteringWormholeFinalCamRotation, ZREFL_RECORD(ZCQuat), 0x0)                            \
  X(Member, Skirmhole*, mSkirmhole, ZREFL_CLASS(Skirmhole), 0x0)                                             \
  X(Member, ZPFloat, mSkirmholeTraversalDistance, ZREFL_PRIM(Float), 0x0)                                    \
  X(Member, ZPFloat, mWormholeRoll, ZREFL_PRIM(Float), 0x0)                                                  \
  X(Member, ZPFloat, mDesiredWormholeRollVelocity, ZREFL_PRIM(Float), 0x0)                                   \
  X(Member, ZPFloat, mWormholeRollVelocity, ZREFL_PRIM(Float), 0x0)                                          \
  X(Member, ZCVector3, mPrevWormholeCenterPoint, ZREFL_RECORD(ZCVector3), 0x0)                               \
  X(Member, ZCVector3, mPrevPrevWormholeCenterPoint, ZREFL_RECORD(ZCVector3), 0x0)                           \
  X(Member, ZPFloat, mDesiredRollLocation, ZREFL_PRIM(Float), 0x0)                                           \
  X(Member, ZPFloat, mStickDotShip, ZREFL_PRIM(Float), 0x0)                                                  \
  X(Member, ZCVector2, mSavedStickPositionForRelativeControl, ZREFL_RECORD(ZCVector2), 0x0)                  \
  X(Member, ZCVector3, mStartOfWarpSpot, ZREFL_RECORD(ZCVector3), 0x0)                                       \
  X(Member, ZPFloat, mMinRelativeWormholeRollVelocityPercent, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, ZCVector3, mSpawnLocation, ZREFL_RECORD(ZCVector3), 0x0)                                         \
  X(Member, ZCVector3, mAim, ZREFL_RECORD(ZCVector3), 0x0)                                                   \
  X(Member, ZPBool, mIsEMPd, ZREFL_PRIM(Bool), 0x18)                                                         \
  X(Member, ZCEulerRot, mOurEMPRotation, ZREFL_RECORD(ZCEulerRot), 0x0)                                      \
  X(Member, ZPBool, mShouldUpdateRotation, ZREFL_PRIM(Bool), 0x0)                                            \
  X(Member, ZPFloat, mStartTimeOfCollision, ZREFL_PRIM(Float), 0x0)                                          \
  X(Member, ZPBool, mShouldCollisionMatBeVisible, ZREFL_PRIM(Bool), 0x0)                                     \
  X(Member, ZEEntity*, mDecoyShip, ZREFL_CLASS(ZOObject), 0x0)                                               \
  X(Member, ZPFloat, mMaxInterpolationVelocityScaler, ZREFL_PRIM(Float), 0x0)                                \
  X(Member, ZCSkirmishShipSurvivalDiveInfo, mDivingInfo, ZREFL_RECORD(ZCSkirmishShipSurvivalDiveInfo), 0x0)

class SkirmishShip : public SkirmishEntity
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHSHIP_MEMBERS)

  // The arrays and records start empty; every value comes from the class template, whose ship
  // holds no formation slot until it joins one.
  SkirmishShip() : mLocationInWing(-1) {}
  // Frees the turrets, the death fragments, the healing materials, the roll effects, both
  // impact-damage lists and the damaged effects, in that order.
  ~SkirmishShip() override;

  // Flying a loop: mLoopTime above 0 (0, negative and not a number are not).
  bool IsLooping() const { return mLoopTime > 0.0f; }

  // Virtual operations, in slot order.
  // The object's answer, reduced to 0 or 1.
  int GetMemberVarAsString(const ZChar* inPath, ZUString& outValue) override;
  // Outside the editor, the angle of freedom in angle units; then the entity's post-load.
  void PostLoad() override;
  bool HasMapIcons() override { return true; }
  // The universe-map icon (ShipHUDMarkers.cpp): the plain one unless cloaked; a cloaked ship
  // only for the viewer's own side, with the cloaked texture.
  void GetUniverseMapIcons(const ZCVector2& inMapPosition, float inAlpha,
                           ZUArray<ZCUniverseMapIconDonk>* ioIcons) override;
  // The minimap icon, none while cloaked; the distress icon while in distress.
  void GetMiniMapIcons(const ZCVector2& inMapPosition, float inAlpha, ZUArray<ZCUniverseMapIconDonk>* ioIcons) override;
  ZCInventory* GetInventory() override { return &mInventory; }
  // Authority: a permanent powerup taken or lost recounts the pilot's level (ShipInventory.cpp).
  void OnInventoryChanged(ZOObject* inItem, bool inWasAdded) override;
  // Inventory and energy, the avatar's faction, the per-ship materials, the powerup sound off,
  // the turret slots of the primary gun, the bot's health factor and a clean replication state.
  void OnSpawned() override;
  // The status message's energy is read only while a support ship heals this ship.
  bool ReadsEnergyFromStatus() override { return mSupportShipHealingUs != nullptr; }
  // The flight tick (ShipFlight.cpp), in the order its steps are listed there.
  void Tick() override;
  // A ship is not blocked by its own projectiles and mines, but by its own disguise mines.
  bool ShouldBlock(ZOVisibleDonk* inDonk) override;
  // A replicated creation starts the ship's life now.
  void HandleClientReceivedReplication() override;
  // New slots.
  virtual int32 GetShipType() { return mIsBomber ? ESST_Bomber : ESST_Fighter; }
  // Packed colour, 8 bits each from the lowest: red, green, blue, alpha.
  virtual void SetTeamColor(uint32 inPackedColor);
  // The pilot's HUD markers this ship needs (ShipHUDMarkers.cpp): an ordinary ship hides the
  // escape pod's markers.
  virtual void UpdateHudMarkers(ZOUIScreen* inHUDScreen, SkirmishLocalHumanBrain* inBrain);

  // The user functions (wormhole travel, ShipWormholeTravel.cpp). SetSkirmhole and
  // SetEnteringWormholeState take only null or a Skirmhole; other objects are dropped and counted.
  // Enters travel in the wormhole, or leaves it with null.
  ZPInt SetSkirmhole(ZEEntity* inSkirmhole);
  // Starts the slide from the ship's pose to the tube's entrance; travel begins when it ends.
  ZPInt SetEnteringWormholeState(ZEEntity* inSkirmhole);
  // Leaves the tube toward its exit trigger; nothing without a wormhole or exit trigger.
  ZPInt SetExitingWormholeState();
  // Where a ship entering inSkirmhole ends its entry: just inside the tube's wall at its start.
  static ZCVector3 GetWormholeEntryPoint(const Skirmhole* inSkirmhole);
  // The place on inSkirmhole's wall (just inside it) at inDistance along the tube and inRoll
  // around it: the tube's centre there, the place, and the frame (the tube's, rolled), returned.
  static ZCMatrix GetWormholeWallPlace(const Skirmhole* inSkirmhole, float inDistance, float inRoll,
                                       ZCVector3& outCentre, ZCVector3& outLocation);
  // Puts the ship at its wormhole's exit trigger, turned as the trigger, and starts the exit
  // sequence on every machine; nothing without a wormhole or exit trigger.
  void PlaceAtWormholeExit();
  // Hooks of the wormhole movements, for ship kinds that add to them; nothing in a plain ship.
  virtual void OnWormholeEntryUpdated() {}
  virtual void OnWormholeEntryCompleted() {}
  virtual void OnWormholeTravelUpdated() {}
  virtual void OnWormholeExitStarted() {}
  virtual void OnWormholeExitUpdated() {}
  // The three wormhole movements of the tick; exactly one runs while a wormhole flag is set.
  void UpdateWormholeEntry();
  void UpdateWormholeExit();
  void UpdateWormholeTravel();
  // The steps of the travel update: the speed along the tube and the roll around it.
  void UpdateWormholeSpeed();
  void UpdateWormholeRollControl(const ZCMatrix& inTubeFrame);
  // Their calls: the index by name from the class's table, then SendCall (the authority runs it
  // and sends it to every ready client).
  int32 CallSetSkirmhole(ZEEntity* inSkirmhole);
  int32 CallSetExitingWormholeState();
  int32 CallSetEnteringWormholeState(ZEEntity* inSkirmhole);

  // The main donk's material 0 by precedence: stun, invulnerability, cloak, the derived one;
  // without a derived material the donk's own materials.
  void UpdateMainMaterial();
  // On with a boost material shows it; off restores the donk's own materials.
  void SetBoostMaterial(ZPBool inOn);
  ZCVector3 GetForwardDirection() const { return ZEEntity::GetForwardDirection(); }
  ZCVector3 GetLeftDirection() const { return ZEEntity::GetLeftDirection(); }
  // Active item 0 when it is a gun, else null.
  SkirmishGun* GetPrimaryGun();
  // Stores the weapon level, then hands it to the primary gun.
  void SetGunStrength(int32 inLevel);
  // The primary gun's SetStrength with mGunStrength (the gun writes back the level it took).
  virtual void ApplyGunStrength();
  // The velocity step of the movement update, toward mDesiredVelocity.
  virtual void UpdateVelocity();

  // Flight (ShipFlight.cpp).
  // The movement update: death, loop, stun, dive, formation, free flight.
  void UpdateMovementState();
  // Yaw, pitch and banking rates from the desired rotation, in angle units per second.
  void UpdateTurning();
  // Engine sound shares, trail parameters and the engine light from the flight state.
  void UpdateThrustEffects();
  void UpdateShields();
  void UpdateCloakFade();
  void UpdateHealingGlow();
  // The spawn warp-in, while mIsWarping.
  void UpdateWarpIn();
  // The formation step of the movement update (leader's means, or a wingman's steering).
  void UpdateFormation();
  // The wingman's offset to its slot, with z 0; false without a slot, or when the ship left.
  bool GetFormationSlotOffset(ZCVector3& outOffset);
  void SetSupportShipHealingUs(SkirmishShip* inSupportShip);
  void ClearPitchUnlessStunned();
  // Whether a human pilot flies this ship from this machine.
  bool IsFlownByLocalHuman() const;
  // Whether this machine steers the ship: its avatar's local brain, or the authority for none.
  bool IsSteeredHere() const;
  // mHealth / mMaxHealth; 0 for a maximum of 0 or less.
  float GetHealthShare() const;

  // Boost, roll effects, distress, powerup visuals and dives (ShipBoostAndRoll.cpp).
  void SetCurrentlyEnergyBoosting(ZPBool inOn);
  void StartRollEffect(int32 inCondition, bool inOnlyIfIdle);
  void UpdateRollEffect();
  void UpdateDistress();
  void ApplyPowerupEffectFlags();
  ZOParticleSystemDonk* AttachEffectDonk(ZOParticleSystem* inTemplate);
  void DetachEffectDonk(ZOParticleSystemDonk* inDonk);
  void StartDiveIn();
  void StartDiveOut();
  void UpdateDive();
  void EndDive();
  // While a zooming dive runs: ioLookLocation's height = the ship's + the camera distance;
  // answers whether it changed anything.
  bool UpdateDiveCamera(ZCVector3& ioLookLocation);
  int32 GetNearestMuzzleIndex(const ZCVector3& inPoint);

  // Damage and death (ShipDamage.cpp).
  // Fake thrust, friendly fire, death and cloak first; then a bot attacker's damage modifier and
  // a healing support ship's absorption before the entity's damage.
  void TakeDamage(float inAmount, ZOAvatar* inSourceAvatar) override;
  // The hit's flash, a local human pilot's damage flash and rumble, and the shield flash.
  void HandleHit(ZCHitRecord* inHit, ZPBool inFlag, ZOAvatar* inSourceAvatar) override;
  // A held special powerup (active slot 3) with mAutoUseCondition 1 is used at once and lets
  // only its mAutoUseDamageTakenFraction of the blow through.
  void ModifyLethalDamage(float& ioAmount) override;
  // A local human pilot's rumble on a blocking impact, then the entity's impact effects.
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override;
  // Authority only: credit, assists, the death count and the replicated death sequence.
  void Die() override;
  // The explosion and wreck (unless removed quietly or warping in), then the death screen.
  void OnDestroyed() override;
  // Every machine: the spin, the burning effect and the sound of the start of the death.
  void StartDeathSequence();
  virtual void ShowDeathScreen();
  // The support ship of inHealer heals this ship now.
  void RecordHealer(ZOAvatar* inHealer);
  // Authority only, cloaked ships only.
  void Decloak();
  // Score and assist for each healer of this ship still within the assist window.
  void GiveHealAssists(ZOAvatar* inAssistedAvatar);
  // Rumbles the controller of this ship's local human pilot (both motors).
  void RumbleLocalPilot(float inStrength, float inDuration);

  // Replication (ShipReplication.cpp).
  // The movement message (kind 13) to inAvatar, or from a client to its host for null.
  void SendPeriodicReplicationData(ZOAvatar* inAvatar) override;
  void ReadPeriodicReplicationData(ZUBasePacketInputStream& inStream) override;
  // The flags byte; a forced shot in it marks the periodic packet to skip.
  virtual uint8 GetReplicationFlags();
  virtual void ApplyReplicatedFlags(uint8 inFlags);
  // What the ship class appends after the common part: the aim byte unless a bomber.
  virtual void WritePeriodicExtra(ZUPacketOutputStream& ioStream);
  virtual void ReadPeriodicExtra(ZUBasePacketInputStream& inStream);
  // The bytes ReadPeriodicExtra reads, checked with the common part before anything is read.
  virtual uint32 GetPeriodicExtraSize() { return mIsBomber ? 0u : 1u; }
  // The interpolation toward the last movement message, or the entity's own movement.
  void UpdateMovement() override;
  // The replicated velocity on machines that do not steer the ship.
  ZCVector3 GetVelocity() override;
  void OnMemberVarReplicated(const ZUID& inMemberID) override;
  // The body after the kind byte, as the sender builds it (the flags byte given).
  void WriteMovementBody(ZUPacketOutputStream& ioStream, uint8 inFlags);
  // What a ship class adds after the body of the message to inAvatar (null: to the host).
  virtual void WriteMovementTail(ZUPacketOutputStream& ioStream, ZOAvatar* inAvatar)
  {
    (void)ioStream;
    (void)inAvatar;
  }

  // Pickups and powerups (ShipPickups.cpp).
  // A permanent powerup's stack sets the weapon level and, on a flagship, the reticle speed.
  void ApplyPowerupLevel(ZOInventoryObject* inPowerup);
  // The formation's leader (unless this ship leads) and every wingman get one inItem.
  void ShareItemWithFormation(ZOInventoryObject* inItem);
  // The death sequence ended: the pilot keeps the permanent powerups for the next ship and the
  // death drops leave, unless the pilot ranks among the lowest.
  void SavePowerupsOnDeath();
  // One pickup of the pilot's level thrown out, taken from the saved powerups.
  void DropLevelPowerup();
  // One pickup thrown out of the ship (the game's common pickup, or a depot holding inTemplate);
  // the pickup spawned, or null.
  ZEEntity* SpewPickup(ZOInventoryObject* inTemplate, bool inFlag);

  // The carried flag (SkirmishCaptureTheFlag.cpp).
  // The held "Flag" leaves the inventory and stays behind as a short-lived stand.
  struct SpewedFlag
  {
    ZOInventoryObject* mFlag = nullptr;
    ZEEntity* mStand = nullptr;
  };
  SpewedFlag SpewFlag();
  // mUmbriteDonk shows inMesh at inScale, or hides.
  void ShowCarriedFlag(bool inHidden, ZOObject* inMesh, const ZCVector3& inScale);

  // Shows inElement centred on inPoint, pushed into the HUD's safe area (0.31 of the width off
  // each side, 0.13 of the height off the top, 0.2 off the bottom); turned to point at inPoint
  // when inRotate (ShipHUDMarkers.cpp).
  static void PlaceMarkerInSafeArea(ZOUIElement* inElement, const ZCVector2& inPoint, ZOUIScreen* inHUDScreen,
                                    bool inRotate);

  // Whether an escape pod launched here would not start inside something solid (EscapePod.cpp).
  bool CanEjectEscapePod();

  // Damaged effects (ShipDamagedEffects.cpp).
  void UpdateDamagedEffects() { mDamagedEffects.UpdateDamagedEffects(this); }
  void RemoveDamagedEffects() { mDamagedEffects.RemoveDamagedEffects(this); }

  ZREFL_REFLECTED_CLASS(SkirmishShip)
};

// The shorter-arc blend of two rotations at inT, as angles (the wormhole glides).
ZCEulerRot ZFBlendRotations(const ZCQuat& inFrom, const ZCQuat& inTo, float inT);
// A roll around a wormhole's tube wrapped by one turn into [0, 65536].
float ZFWrapWormholeRoll(float inRoll);

int32 InvokeSetSkirmhole(ZOObject* inObject, void* inParamBlock);
int32 InvokeSetEnteringWormholeState(ZOObject* inObject, void* inParamBlock);
int32 InvokeSetExitingWormholeState(ZOObject* inObject, void* inParamBlock);

// A ship's effect donk shown or hidden, and its looping sound switched, only when that changes
// (ShipFlight.cpp; the powerup effects use them too).
void ZFShowShipDonk(ZOVisibleDonk* inDonk, bool inShown);
void ZFSwitchShipSound(ZOAmbientSoundDonk* inDonk, bool inOn);
// The engine trail's "thrustAmount" parameter (all four components inThrust), and the trail
// light's reach (a new reach makes the light find its lit donks again); the ship and its decoy
// copy show their thrust through these.
void ZFSetTrailThrust(ZOParticleSystemDonk* inTrail, float inThrust);
void ZFSetTrailLightRadius(ZOPointLightDonk* inLight, float inRadius);

// The HUD screen's element of that name, or null (ShipHUDMarkers.cpp).
ZOUIElement* ZFFindHUDElement(ZOUIScreen* inHUDScreen, const ZChar* inName);
