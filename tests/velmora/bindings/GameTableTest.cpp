// The game's types as the layouts of its families fix them: one table per family, each row the
// type's name, kind, primary base (its parent in data), interface base, whether its size is
// compared, and the members it declares itself in declared order. The tables are compared with
// what the binding left behind (the static type pointers, the loaded types' parents, members,
// offsets and sizes, the creators and the function tables), and the figures the binding's
// checks add up to are derived from the rows.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/object/ObjectIterators.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/velmora/VelmoraTypesFixture.h"
#include "velmora/bindings/VelmoraTypes.h"

namespace
{
enum EPartKind
{
  EPK_Class,
  EPK_Interface,
  EPK_Record,
};

struct ZTPartType
{
  const char16_t* name;
  EPartKind kind;
  const char16_t* base;           // the data path of the primary base, null for none
  const char16_t* interfaceBase;  // the game interface a class adds as its second base
  bool sizeCheck;
  const char* members;  // own members in declared order, blank-separated
};

// Ships, turrets, guns, projectiles and the records they hold.
const ZTPartType kShipTypes[] = {
    {u"SkirmishEntity", EPK_Class, u"Engine.ZEDestructibleRigidMeshEntity", nullptr, true,
     "mLastAttacker mShotsFired mMuzzles mInventory mMaxEnergy mEnergyRegeneration mHealthRegen "
     "mTimeBetweenHomingTargetUpdates mDamageScaler mNeedsHomingTargetUpdate mNextHomingTargetUpdate "
     "mCurrentHomingTarget mLastAttackers mLastHealers mEnergy mGunStrength mIsShooting "
     "mIsShootingSecondary mDerivedMaterial mCachedShieldRegenMod mCachedEnergyRegenMod "
     "mForceReplicateShotFromPrimaryWeapon mForceReplicateShotFromSecondaryWeapon "
     "mHasForcedShotSinceLastPeriodicReplication"},
    {u"SkirmishShip", EPK_Class, u"Velmora.SkirmishEntity", nullptr, true,
     "mUmbriteDonk mHealingReceivedEffectDonk mShieldDonk mInvincibleShieldDonk mFakeThrust mFakeSmoke "
     "mDamagedEffects mOnFireParticleSystem mEnergyFluxDonk mHyper9ParticleSystem "
     "mExtraDamageParticleSystem mPPFlag mNumberOfPowerupsToSpewOnDeath mSpewedObjectsTimeToLive "
     "mShieldFlashDuration mShouldSpewCommonPickup mEsapePodToUse mDamageLevels mShipToShipDamageLevels "
     "mEffectsThrustAcceleration mBarrelRollEffects mHealingReceivedEffectFadeTime mMiniMapIcon "
     "mMiniMapDistressIcon mMiniMapHalfWidth mMiniMapHalfHeight mUniverseMapTexture "
     "mCloakedUniverseMapTexture mUniverseMapHalfWidth mUniverseMapHalfHeight mCloakMaterial "
     "mCloakEffectLowerBound mCloakFadeInTime mCloakFadeOutTime mWarp mExtraDamage mSupportShipHealingUs "
     "mHealingReceivedEffectStrength mHealingReceivedEffectDerivedMaterials mAISupportShipFollowingUs "
     "mShouldTakeDamageFromCollisionsInWormhole mHasActivatedMorvath mKMTravelled mDisableShipMovement "
     "mCanJoinFormations mDisplayLastImpactDamages mWarpWasInitiatedByHost mEngineBoostVolume mIsWarping "
     "mIsCloakEffectAtMinimum mShieldFlashStartTime mOurCurrentFormation mLastFormationJoined "
     "mLocationInWing mIsFormationLeader mTopSpeedMod mTopAccelMod mCachedAngleOfFreedom "
     "mShouldRotateInFormation mLeaveFormationDistance mAngleOfRotationIfAllowed mDistanceToJoinFormation "
     "mBoostAmount mBoostEnergyCost mBoostMinimumPercentEnergyNeeded mEnableBoostMode "
     "mEnableBoostModeWormhole mUseZoomCamera mUseVelocityCamera mMaxSpeedPercentBeforeZoom "
     "mMaxVelocityCameraShiftRatio mMaxCameraSpeed mZoomCameraFactor mZoomCameraSpeed mCurrentCameraOffset "
     "mCameraVelocityDeadZonePercent mTiltScale mCameraZOffset mInterpolationState mTimeHitZeroHealth "
     "mHasEjectedEscapePod mIsInDeathSequence mWarpParticle mWarpOffset mWarpTime mWarpChange "
     "mEnteringWormholeSpeed mExitingWormholeSpeed mSimulatedTimeForExitingWormholeMovement "
     "mWormholeBumpControlLossDuration mWormholeBumpSpeedFraction mWormholeBumpSound "
     "mWormholeDriftDistStrengthPow mWormholeDriftStrength mWormholeShouldUseTrueDrift mWormholeSpeed "
     "mWormholeLightOffset mWormholeShipLightRadius mWormholeShipLightBrightness mWormholeAcceleration "
     "mMaxWormholeSpeed mMinWormholeSpeed mBoostStatus mCurrentCollidingWormhole mMaxWormholeRollSpeed "
     "mWormholeRollAcceleration mBoostMaterial mWormholeCameraOffset mUseAbsoluteWormholeControl "
     "mUseRelativeWormholeControl mWormholeDoesntEffectRelativePosition mMovementDeadZone "
     "mValueBeforeMaxingRelativeRotateSpeed mTimeToEject mDeathSpinMaxSpeed mDeathFragMinRotPerSec "
     "mDeathFragMaxRotPerSec mDeathFragMinVel mDeathFragMaxVel mDeathFragMinTimeToLive "
     "mDeathFragMaxTimeToLive mDeathParticleSystem mDeathFragments mScoreValueInSurvival mIsBomber "
     "mCanGrabPickups mInvulnerableMaterial mThrottleBrakesBeforeReverse mShouldUseRightStickToTurn "
     "mShouldUseLeftStickAsThrottle mUseRelativeThrottle mUseRelativeThrottleClamping "
     "mUseRudderControlForTurning mSwapLeftAndRightSticks mUseOneStickSubspaceControls "
     "mUseBasicControlsWithDeadZone mBasicControlsDeadZone mOneStickTurningDeadZone "
     "mOneStickAccelerationDeadZone mEMPMaterial mDurationOfCollisionMat mUseSpeedPercentageForThrust "
     "mWormholeTrailEffect mWormholeBoostTrailEffect mThrusterSlideInAndOutDistance mTrail mBoostTrail "
     "mTrailLight mTrailLightBoostMultiplier mTrailLightMinRadius mTrailLightMaxRadius "
     "mTrailLightMinBrightness mTrailLightMaxBrightness mNormalTrailEffect mNormalBoostTrailEffect "
     "mEnergyFluxSoundDonk mEngineSoundDonk mEngineBoostSoundDonk mInvulnerabilitySoundDonk "
     "mStartDeathSequenceModeSound mDeathSound mWarpSound mCloakingSound mDecloakingSound "
     "mEngineBoostStartSound mEngineBoostEndSound mKillAssistSound mDryFireSound mDryBoostSound "
     "mEngineSoundSwitchPeriod mMinEngineVolume mMaxEngineVolume mMinEnginePitch mMaxEnginePitch "
     "mDistressOverwhelmProximity mDistressOverwhelmRatioThreshold mDistressHealthThresholdPercentage "
     "mDistressOverwhelmCheckInterval mDistressEnterSoundForOwner mDistressEnterSoundForOthers "
     "mDistressExitSoundForOwner mDistressExitSoundForOthers mDistressSoundMaxRange "
     "mDistressSoundMinVolume mDistressDelayBetweenSounds mIsInDistress "
     "mLastTimeOfDistressOverwhelmProximityCheck mLastTimeOfDistressSoundPlay mDistressEntryTime mCanEject "
     "mEnergyBoostingChangeTime mNumberOfPickupsLost mEffectsThrustAmount mProgressTowardsFinalPos "
     "mStartingPositionOfExitingSequence mEndingPositionOfExitingSequence "
     "mStartingRotationOfExitingSequence mStartingPositionOfEnteringSequence "
     "mEndingRotationOfEnteringSequence mStartingRotationOfEnteringSequence mBoostOffset "
     "mCurrentlyEnergyBoosting mCurrentlyReversing mCurrentRollEffect mFiringDisabled mTurrets "
     "mTimeBetweenTurretDamageReplication mTimeSinceLastTurretReplication mUseSecondaryFireConfig "
     "mInterpolationDuration mMapInterpolationDuration mAirSpeed mAirAccel mAirDecel mBumpTorqueDuration "
     "mBumpTorqueScale mMaxYawSpeed mShouldRollWhenTurning mMaxRollSpeed mMaxRoll mRotationMax mLoopCap "
     "mLoopDuration mInitialLoopVelocity mInitialLoopLocation mLoopScale mDriftTimeTillExplode mWarnRadius "
     "mSurvivalSpeedModifier mSurvivalRateOfFireModifier mSurvivalDamageModifier mSurvivalHealthModifier "
     "mSurvivalWeaponPowerupCount mAimModifier mMissArea mDamageModifier mHealthModifier mAIStateMachine "
     "mVisibilityRadius mSpotAttackersWithinRadius mObstacleAvoidDinstance mMaxObstacleCloseness "
     "mTryingToLeaveSkirmhole mTeamColor mCloakDerivedMaterial mShieldDerivedMaterial "
     "mCurrentZoomCameraLevel mSpawnTime mShouldUseInvulnerableMaterial mShouldUseCloakMaterial mIsCloaked "
     "mCloakInitTime mCloakDuration mHasUmbrite mOwnedFlagTemplate mRotMatForCamera mCachedYawSpeed "
     "mCachedTopSpeed mCachedAcceleration mSlowMoPowerUpMultiplier mPreBoostMaterial mCurrentDriftTime "
     "mNextShotTurret mIsPlayerControlled mPoweredPart mTimeSinceLastShot mTimeSinceLastReplication "
     "mTimeBetweenReplications mLastGotAttackedTime mTimeSteeringReenabledAfterBump mShouldLockZ mZLock "
     "mLoopTime mEnteringSkirmholeMode mExitingSkirmholeMode mWormholeVelocityOnWormholeExit "
     "mWormholeRotationOnWormholeExit mEnteringWormholeDesiredFinalPos mEnteringWormholeFinalCamRotation "
     "mSkirmhole mSkirmholeTraversalDistance mWormholeRoll mDesiredWormholeRollVelocity "
     "mWormholeRollVelocity mPrevWormholeCenterPoint mPrevPrevWormholeCenterPoint mDesiredRollLocation "
     "mStickDotShip mSavedStickPositionForRelativeControl mStartOfWarpSpot "
     "mMinRelativeWormholeRollVelocityPercent mSpawnLocation mAim mIsEMPd mOurEMPRotation "
     "mShouldUpdateRotation mStartTimeOfCollision mShouldCollisionMatBeVisible mDecoyShip "
     "mMaxInterpolationVelocityScaler mDivingInfo"},
    {u"EscapePod", EPK_Class, u"Velmora.SkirmishShip", nullptr, true,
     "mEjectSpeed mInvulnerableTime mLocalPlayerRespawnPointParticle mNonLocalPlayerRespawnPointParticle "
     "mDontAllowSpawnPoints mEjectSound mWarpOutSound mEscapedSuccessfully mCurrentRespawnTrigger "
     "mParentShipTemplate mTimeEjected mNextRecalcTime mHasPlayedEjectSound mDistanceToNearestSafeZone "
     "mVectorToSafeZone mRespawnTriggers"},
    {u"SkirmishFlagShip", EPK_Class, u"Velmora.SkirmishShip", nullptr, true,
     "mShouldIgnoreFlarionReticleRange mReticleMovementSpeedMultiplier mMaxFlarionReticleRange "
     "mMinFlarionReticleRange mVexbeamDamageToFlagShipScaler mVexbeamDamageToBomberScaler "
     "mVexbeamDamageToFighterScaler mVexbeamDamageToMissileFrigateScaler mUseAutoVexbeams mVexbeamMuzzles "
     "mVexbeamOffsets mVexbeamBeamHalfWidth mVexbeamSubstance mReticleRotationSpeed "
     "mReticleTransitionLength mReticleMovementSpeedModifierForVexbeam mVexbeamMinPercentEnergyNeeded "
     "mAmountToExtendVexbeamPastPoint mVexbeamEnergyCost mErrorSound mEntitiesTrackedByVexbeam "
     "mPreviousTarget mPreviousAimedAt mTimeToFire mVexbeamSoundDonk mReticleInputDirection "
     "mReticleLocation mAimedAtLocation mOldAimedAtLocation mPreviousReceivedLocation "
     "mNormVectorBetweenReplicatedLocations mVectorBetweenInterprolatedLocations mPreviousVelocity "
     "mPreviousVexbeamReplicationTime mPercentageOfTimeSpentInterpolating mInVexbeamMode "
     "mLastVexbeamReplication mTimeBetweenVexbeamReplication mLastVexbeamDamageReplication "
     "mTimeBetweenVexbeamDamageReplication mTimeSinceLastVexbeamReplicationReceived "
     "mReticleTransitionFrameCount mReticleFrameNumber mReticleFrameTimeAccumulator "
     "mReticleTransitionFrameDelay mReticleMaterial mReticleRotation mReticleState "
     "mReticleTransitionRotationSpeed mVexbeams mFirstAimedAtPacketReceived mRecentVexbeamHits "
     "mVexbeamImpactEffects"},
    {u"SkirmishMissileFrigate", EPK_Class, u"Velmora.SkirmishShip", nullptr, true,
     "mChargingMeshDonk mChargingDonk mChargeCooldown mChargingSound mChargeAbortedSound "
     "mFullyChargedLoopSound mChargedSoundDonk mChargedSoundTransitionTime mIsFullyCharged mIsCharging "
     "mTimeHasCharged mChargedSoundVolume mKetChargeDerivedMaterial mChargingDerivedMaterial "
     "mActiveParticleIndex"},
    {u"SkirmishRammer", EPK_Class, u"Velmora.SkirmishShip", nullptr, true,
     "mCollisionDamage mSplashDamage mSplashDamageRadius mCollisionSound mShipCollisionSound "
     "mExplosionParticleEffect mShouldExplodeWhenCollidingWithOwnFaction mShouldSplashDamageThePlayer "
     "mShouldDamageOwnFaction mControllerVibrateAmountOnCollision mControllerVibrateDurationOnCollision "
     "mDidWeCollideWithAShip mShipWeRammedInto"},
    {u"SkirmishSupportShip", EPK_Class, u"Velmora.SkirmishShip", nullptr, true,
     "mAuraDonk mBeams mAuraDerivedMaterial mNoTargetLoopSound mLoopingHarmSoundDonk mLoopingHealSoundDonk "
     "mHealPointsTimeThreshold mHealTimeBonusValue mStartingAuraDonkSize mBeamGun mIsHealing "
     "mHealStartTime"},
    {u"SkirmishTurret", EPK_Class, u"Velmora.SkirmishEntity", nullptr, true,
     "mTargetingRadius mMaxYaw mFiringSound mTimeSinceLastReplication mInitialForwardDir mInitialRotation"},
    {u"DecoyPowerupDecoyShip", EPK_Class, u"Engine.ZEEntity", nullptr, true,
     "mOnOwnerDeathEffect mOnOwnerDeathSound mOnTimeExpiredEffect mOnTimeExpiredSound mOnHitEffetct "
     "mOnHitSound mMainShipOffsetDirection mMainShipOffsetBoundingRadiusMultiplier mDecoyLifedDuration "
     "mDecoyFadeOutPeriod mDecoyFadeOutBlinksPerSecond mShipWeAreDecoyFor mTrail mTrailLight "
     "mEngineSoundDonk mEngineBoostSoundDonk mHowDidWeDie mReflectionPlanePoint mReflectionPlaneNormal "
     "mIsFadingAway"},
    {u"SkirmishGun", EPK_Class, u"Engine.ZOInventoryObject", nullptr, true,
     "mTimeBetweenShots mBullets mTurretLevels mTimeOfLastShot mStrength mCurrentTriggerID"},
    {u"Skirmish360Gun", EPK_Class, u"Velmora.SkirmishGun", nullptr, true, "mShootingFovInDegrees"},
    {u"SkirmishFighterGun", EPK_Class, u"Velmora.SkirmishGun", nullptr, true,
     "mSpreadYaw mTimeBetweenMissileFires mTimeOfLastMissileFire mStyleLevels"},
    {u"SkirmishFlagShipGun", EPK_Class, u"Velmora.SkirmishGun", nullptr, true,
     "mUseReticleAim mVexbeamLevels mTorpedoLevels mVexbeamStrength"},
    {u"SkirmishMineGun", EPK_Class, u"Velmora.SkirmishGun", nullptr, true, "mMines"},
    {u"SkirmishMissileFrigateGun", EPK_Class, u"Velmora.SkirmishGun", nullptr, true,
     "mMissiles mLastShotTime"},
    {u"SkirmishSupportBeamGun", EPK_Class, u"Velmora.SkirmishGun", nullptr, true,
     "mBeams mNoTargetFireSound mTargetedEntities mStartOfLock"},
    {u"SkirmishSupportConeGun", EPK_Class, u"Velmora.SkirmishGun", nullptr, true,
     "mCones mIsLockedOn mLockedOnTarget"},
    {u"SkirmishSupportGun", EPK_Class, u"Velmora.SkirmishGun", nullptr, true, "mAuras"},
    {u"SkirmishSupportPermaConeGun", EPK_Class, u"Velmora.SkirmishGun", nullptr, true,
     "mCones mShouldSeeCone mShouldSeeConeAlways"},
    {u"SkirmishTorpedoGun", EPK_Class, u"Velmora.SkirmishGun", nullptr, true, "mExplodeLocationOffset"},
    {u"SkirmishBullet", EPK_Class, u"Engine.ZEEntity", nullptr, true,
     "mRotateBasedOnMovement mSpeed mDamage mDamageToFlagShipScaler mDamageToBomberScaler "
     "mDamageToFighterScaler mDamageToMissileFrigate mEnergyCost mOriginalTimeToLive mShootSound mFaction "
     "mCanCollideWithProjectiles mIsInert mSkirmhole mSkirmholeTraversalDistance mWormholeRoll "
     "mWormholeRollSpeed mTriggerID mSlowMoMultiplier"},
    {u"SeekingBullet", EPK_Class, u"Velmora.SkirmishBullet", nullptr, true,
     "mMaxSeekRadius mTurningSpeed mTarget"},
    {u"FlarionTorpedoBullet", EPK_Class, u"Velmora.SeekingBullet", nullptr, true,
     "mSoundFire mFlyingSoundDonk mExplosionSound"},
    {u"VirusPowerupBullet", EPK_Class, u"Velmora.SeekingBullet", nullptr, true, ""},
    {u"UmbriteBullet", EPK_Class, u"Velmora.SkirmishBullet", nullptr, true,
     "mMaxDistanceToTravel mBlackholeToUse mSpawnLocation mIsSkirmholeMode"},
    {u"SkirmishFighterMissile", EPK_Class, u"Velmora.SkirmishBullet", nullptr, true,
     "mFrequency mAmplitude mSpawnLocation mTimeFlying mOriginalRotation mCachedFlightDir mCachedCrossDir "
     "mShotSpeed"},
    {u"SkirmishFighterSmartMissile", EPK_Class, u"Velmora.SkirmishBullet", nullptr, true,
     "mMaxAcceleration mHomingRadius mTarget"},
    {u"SkirmishMissileFrigateBullet", EPK_Class, u"Velmora.SkirmishBullet", nullptr, true,
     "mChargeTime mEnergyForFullCharge mMaxDamageAtFullCharge mMinDamageAtNoCharge mSuperShotSound "
     "mHitShipSound mDestroyedSound mMaxChargeBulletParticle "
     "mFullyChargedControllerVibrateAmountOnCollision mFullyChargedControllerVibrateDurationOnCollision "
     "mDidHitShip mIsFullyCharged"},
    {u"SkirmishMine", EPK_Class, u"Velmora.SkirmishBullet", nullptr, true,
     "mDamageRadius mParticleEffect mSound mProximityMine mNumberOfMinelets mMineletTemplate "
     "mMinMineletVelocity mMaxMineletVelocity"},
    {u"SkirmishMinelet", EPK_Class, u"Velmora.SkirmishMine", nullptr, true,
     "mIsHoming mHomingRadius mTimeToArm mMineletDeceleration mMaxHomingAcceleration mTarget"},
    {u"SkirmishDisguiseMine", EPK_Class, u"Velmora.SkirmishMine", nullptr, true,
     "mDisguisedDonk mExplosionTriggerRadius mMineCloakSound mMineRevealSound mAboutToDetonate"},
    {u"SkirmishDisguisedProximityMine", EPK_Class, u"Velmora.SkirmishMine", nullptr, true, ""},
    {u"SkirmishMissleCommandProjectile", EPK_Class, u"Velmora.SkirmishMine", nullptr, true,
     "mSmallerExplosionRadius mBiggerExplosionRadius mSmallerExplosionDamage mBiggerExplosionDamage "
     "mWarningTemplate mWarning mLocationToDie"},
    {u"SkirmishMissleCommandWarning", EPK_Class, u"Engine.ZEEntity", nullptr, true, ""},
    {u"FlagshipDrawer", EPK_Class, u"Engine.ZOUIExternalDrawerProxy", nullptr, true, "mOwner"},
    {u"TurretLevel", EPK_Record, nullptr, nullptr, true,
     "mNumberOfTurretsActive mShotsPerSecond mTrackingSpeed mDamagePerShot mRadiusToAttackTo"},
    {u"FighterGunStyle", EPK_Record, nullptr, nullptr, true,
     "mEnergyPerShot mNumberOfGunsToFire mUseSpreadShot mFireDummyMissiles mFireHomingMissiles mShootSound "
     "mDummyMissileSound mHomingMissileSound mDummyMissileTemplate mHomingMissileTemplate mBulletsToUse "
     "mMuzzlesToUse"},
    {u"VexbeamLevel", EPK_Record, nullptr, nullptr, true,
     "mDamagePerVexbeam mNumberOfVexbeamsToFire mVexbeamEndpointRadius mRadiusToAutoFire"},
    {u"TorpedoLevel", EPK_Record, nullptr, nullptr, true, "mNumberToFire mDelayBetweenShots mSpreadDegree"},
    {u"BeamGunLevel", EPK_Record, nullptr, nullptr, true,
     "mMaxTargets mHealthSavedPerPointOfEnergy mRadiusOfLock mRadiusToLoseLock mTimeToReachMaxPower "
     "mInitialHitDamageModifier mFinalHitDamageModifier mCostToFirePerSecond mHarmHealthAssaultTarget "
     "mHarmHealthAsteroids mHarmHealthTurrets mHarmHealthMines mHealHealthFlagship mHealHealthBomber "
     "mHealHealthFighter mHealHealthSupport mHealHealthEscapePod mHealHealthMissileFrigate "
     "mHealEnergyFlagship mHealEnergyBomber mHealEnergyFighter mHealEnergySupport mHealEnergyEscapePod "
     "mHealEnergyMissileFrigate mHarmHealthFlagship mHarmHealthBomber mHarmHealthFighter "
     "mHarmHealthSupport mHarmHealthEscapePod mHarmEnergyFlagship mHarmEnergyBomber mHarmEnergyFighter "
     "mHarmEnergySupport mHarmEnergyEscapePod mHealBeam mDamageBeam mTargetingHealBeam "
     "mTargetingDamageBeam mSoundFire mSoundHeal mSoundHarm mSoundHealPitchMin mSoundHealPitchMax "
     "mSoundHarmPitchMin mSoundHarmPitchMax mSoundHealVolumeMin mSoundHealVolumeMax mSoundHarmVolumeMin "
     "mSoundHarmVolumeMax"},
    {u"ConeGunLevel", EPK_Record, nullptr, nullptr, true,
     "mRadiusOfLock mRadiusOfCone mHalfAngleOfCone mCostToFirePerSecond mHarmHealthAsteroids "
     "mHealHealthFlagship mHealHealthBomber mHealHealthFighter mHealHealthSupport mHealHealthEscapePod "
     "mHealEnergyFlagship mHealEnergyBomber mHealEnergyFighter mHealEnergySupport mHealEnergyEscapePod "
     "mHarmHealthFlagship mHarmHealthBomber mHarmHealthFighter mHarmHealthSupport mHarmHealthEscapePod "
     "mHarmEnergyFlagship mHarmEnergyBomber mHarmEnergyFighter mHarmEnergySupport mHarmEnergyEscapePod"},
    {u"SupportLevel", EPK_Record, nullptr, nullptr, true,
     "mRadius mCostToFirePerSecond mHarmHealthAsteroids mHealHealthFlagship mHealHealthBomber "
     "mHealHealthFighter mHealHealthSupport mHealHealthEscapePod mHealEnergyFlagship mHealEnergyBomber "
     "mHealEnergyFighter mHealEnergySupport mHealEnergyEscapePod mHarmHealthFlagship mHarmHealthBomber "
     "mHarmHealthFighter mHarmHealthSupport mHarmHealthEscapePod mHarmEnergyFlagship mHarmEnergyBomber "
     "mHarmEnergyFighter mHarmEnergySupport mHarmEnergyEscapePod"},
    {u"SkirmishMuzzle", EPK_Record, nullptr, nullptr, true,
     "mFlashDonk mLocation mFlashEmissiveEffectDuration mFlashEmmisiveEffectChannelToUse "
     "mFlashEmissiveEffectIntensity mFlashEmissiveEffectTimeToLive"},
    {u"SkirmishImpactDamage", EPK_Record, nullptr, nullptr, true,
     "mLowerBoundForce mUpperBoundForce mDamage mCollisionMaterial mCollisionParticle"},
    {u"SkirmishShipDamagedEffectsManager", EPK_Record, nullptr, nullptr, true, "mDamagedEffects"},
    {u"SkirmishShipDamagedEffect", EPK_Record, nullptr, nullptr, true,
     "mEffectParticleSystem mPhParticleSystem mLocation mRotation mShouldOrientToHitLocation "
     "mHealthThreshold mEffectDonk mPhEffectDonk"},
    {u"SkirmishShipInterpolationState", EPK_Record, nullptr, nullptr, true,
     "mIsInterpolating mLastReplicationTime mInterpolationDuration mLastReplicatedYaw mUnused "
     "mLastReplicatedLocation mLastReplicatedVelocity mInterpolationStart mInterpolationEnd"},
    {u"BoostStatus", EPK_Record, nullptr, nullptr, true, "mBoostAcceleration mBoostStage mTotalBoost"},
    {u"SkirmishShipRollEffect", EPK_Record, nullptr, nullptr, true,
     "mCondition mAccelerationDegrees mMaxSpeedDegrees mDecelerationDegrees mReturnToUprightOnComplete "
     "mMinTurnSpeedDegrees mCurrentState"},
    {u"SkirmishShipTurret", EPK_Record, nullptr, nullptr, true, "mTarget mMuzzle"},
    {u"VexbeamDamageEvent", EPK_Record, nullptr, nullptr, true, "mEntity mDamage mHitRecord"},
    {u"FlagshipVexbeamImpactedEffect", EPK_Record, nullptr, nullptr, true,
     "mHitDonk mVexbeamParticleSystem mVexbeamSoundEffect"},
    {u"SkirmishTurretMuzzle", EPK_Record, nullptr, nullptr, true, "mFlashDonk mOffset"},
    {u"ObjectsUsedForShips", EPK_Record, nullptr, nullptr, true,
     "mTemplatesWhoUseTheseObjects mDispensedObjects"},
};

// Avatars, their logic and proxies, the player brains with their interfaces, formations and the
// bots' AI types.
const ZTPartType kPilotTypes[] = {
    {u"SkirmishAvatar", EPK_Class, u"Engine.ZOAvatar", nullptr, true,
     "mPointsCaptured mSkirmishAvatarLogic mPowerupCount mDamageDealtToFinalPoint mTotalXP mIsFirstSpawn "
     "mLastMainEntity mIsSafeToShowShipSelect mJustSwappedTeams mLastSurvivalGameRanking "
     "mExtraSurvivalLives"},
    {u"SkirmishAvatarLogicInterface", EPK_Interface, nullptr, nullptr, false, ""},
    {u"SkirmishAvatarLogic", EPK_Class, u"Engine.ZOAvatarLogic", u"Velmora.SkirmishAvatarLogicInterface",
     true,
     "mLocationsToHit mLocationToHitOffset mNumberOfTorpedosLeftToSpawn mTorpedoTimer mShipToSpawn "
     "mShipTemplates mTemporaryInventorySlots mChosenSpawnSpot mHasReleasedSpecialButtonSinceLastUse "
     "mDidJustRespawnFromEscapePod"},
    {u"SkirmishAvatarLogicProxy", EPK_Class, u"Engine.ZOAvatarLogicProxy",
     u"Velmora.SkirmishAvatarLogicInterface", true, ""},
    {u"SkirmishPlayerBrainInterface", EPK_Interface, nullptr, nullptr, false, ""},
    {u"SkirmishPlayerBrain", EPK_Class, u"Engine.ZOLocalBrain", u"Velmora.SkirmishPlayerBrainInterface", true,
     "mDesiredShipTemplate mLocationOfActiveWormhole mTimeTillRespawn mDurationThatLastEscapePodLived "
     "mTimeOfDeath"},
    {u"SkirmishPlayerBrainProxy", EPK_Class, u"Engine.ZOLocalBrainProxy",
     u"Velmora.SkirmishPlayerBrainInterface", true, ""},
    {u"SkirmishLocalHumanBrainInterface", EPK_Interface, nullptr, nullptr, false, ""},
    {u"SkirmishLocalHumanBrain", EPK_Class, u"Velmora.SkirmishPlayerBrain",
     u"Velmora.SkirmishLocalHumanBrainInterface", true,
     "mUseSubSpaceControls mTimeToShowHints mAssaultArrowFadeoutMaxDist mAssaultArrowFadeoutMinDist "
     "mNameDrawMode mLevelIconPadding mHealthBarPadding mArvLevelIcons mKetLevelIcons "
     "mKetHealthLevelTextures mArvHealthLevelTextures mShipSelectScreens mDurationOfHitFlash "
     "mControlMessageDisplayTime mHowLongPickupNameShouldBeVisible mEscapeButtonPressesNeeded mNameOffset "
     "mFactionMessageDuration mWormholeEnterAndAmbientSound mWormholeExitSound mMiniMap mUniverseMap "
     "mCanShoot mCanSteer mWaitForFullTransition mUniverseMapShipDeceleration mShouldVelocitySlow "
     "mKilledSomeoneSound mEscapePodReturnedToRespawnZoneSound mSurvivalDeadCamInterpTime "
     "mSurvivalDeadCamShouldUseSpeedValue mSurvivalDeadCamSpeedValue mSurvivalDeadCamStartDelay "
     "mSurvivalDeadCamInterpStartLocation mSurvivalDeadCamInterpStartTime "
     "mSurvivalDeadCamShouldBeInterping mChargingSoundSource mFullyChargedAudioSource "
     "mShouldDisplaySpecialWeaponHintWhenNextAble mIsDisplayingEnergyFluxHUDGraphic "
     "mIsMouseBeingUsedForInput mTimeToShowShipSelectScreen mIsAssault mVoicePacketsToSend mKillStreakInMP "
     "mTotalKillsInGame mTotalDeathsInGame mTotalCapsInGame mKillsWhileInvulnerable mCurrentGBPickup "
     "mPermaStats mAlreadyPlayedReturnToRespawnZoneForThisPod mPlayerMessage mQueuedFactionMessages "
     "mFactionMessageStartTime mFactionMessage mDisplayedLevel mIsInFormation mTimeToWaitToClear "
     "mWormholeAudioSource mInputDirection mAimInputDirection mAdjustedInputDirection "
     "mAdjustedAimInputDirection mInputDirectionMagSq mShootDirection mPreviousSpeed "
     "mCurrentlyShipSelecting mShouldShipSelect mShowLaunchEscapePod mEscapeButtonPresses mCachedCamPos "
     "mRandomPickupName mRandomPickupCount mLatestXPReason mLatestXPCount mDamageFlashStartTime "
     "mInRudderControl mIsEligibleToJoinFormation mShipToJoinBehind mControlMessageFirstDisplayed "
     "mSSPTimeOfLastShootToggleOn mSSPDesiredShootState mSSPIsSpamming mSSPSpamTries "
     "mSSPTimeOfLastShootToggleOnSecondary mSSPDesiredShootStateSecondary mSSPIsSpammingSecondary "
     "mSSPSpamTriesSecondary mTimeLastHintShown mTimeLastSpecialWeaponHintShown mHint mSpecialWeaponHint "
     "mIsHintStringInUse mIsSpecialWeaponHintInUse mHasShownFirstTooltip mShouldShowWeaponHintOnNextHit "
     "mShouldShowEjectScreen"},
    {u"SkirmishLocalHumanBrainProxy", EPK_Class, u"Velmora.SkirmishPlayerBrainProxy",
     u"Velmora.SkirmishLocalHumanBrainInterface", true, ""},
    {u"SkirmishLocalAIBrainInterface", EPK_Interface, nullptr, nullptr, false, ""},
    {u"SkirmishLocalAIBrain", EPK_Class, u"Velmora.SkirmishPlayerBrain",
     u"Velmora.SkirmishLocalAIBrainInterface", true,
     "mDelayBetweenShotsByDifficulty mAvailableShips mShipSpawnInformation mDecoyDuration mAccelModifier "
     "mCanRespawn mBotDifficultyModifiers mApprovedPowerupsByDifficulty mGoalLocationForSurvivalFlee "
     "mAvatarWhoSpawnedUsIfDecoy mAIController mDecoySpawned mShipTemplateNumber mAttackTarget "
     "mDefendTarget mCurrentState mNeedsToRespawnShip mCapturePointLocationToOrbit mTimeOfShotCommand "
     "mTimeOfStopShotCommand mDurationOfFire mCooldownOfFire mOrbitDirection mHasOrbitBeenInited "
     "mSurvivalFlagshipOrbitDistance mSurvivalFighterIsInAttackRun"},
    {u"SkirmishLocalAIBrainProxy", EPK_Class, u"Velmora.SkirmishPlayerBrainProxy",
     u"Velmora.SkirmishLocalAIBrainInterface", true, ""},
    {u"SkirmishAIMasterBrain", EPK_Class, u"Engine.ZOObject", nullptr, true,
     "mAttackingPercents mDefendingPercents mRoamPercents mAIBrains mNextBrainToTick mAvailableArvBotNames "
     "mAvailableKetBotNames"},
    {u"SkirmishFormation", EPK_Class, u"Engine.ZONetworkObject", nullptr, true,
     "mFormationOffsets mIsInUse mLeader mWingmen"},
    {u"ZOAICSkirmishShipSpotter", EPK_Class, u"Engine.ZOAICSpotter", nullptr, true,
     "mShouldStayInWorldRadius mWorldBoundReturnDistance mWorldRadius"},
    {u"ZOAICSkirmishShipSupportSpotter", EPK_Class, u"Velmora.ZOAICSkirmishShipSpotter", nullptr, true,
     "mFriendlyShips"},
    {u"ZOAICSkirmishShipNavMeshInteractor", EPK_Class, u"Engine.ZOAICNavMeshInteractor", nullptr, true, ""},
    {u"ZOSAIBomberFlee", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSAISkirmishShipDefendCapturePoint", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mTetherFromTarget mWanderRadius mWanderSpeed mShouldAvoidObstacles"},
    {u"ZOSAISkirmishShipDefendTargetEntity", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mTetherFromTarget mWanderRadius mWanderSpeed mShouldAvoidObstacles"},
    {u"ZOSAISkirmishSupportShipDefendTarget", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"FormationOffset", EPK_Record, nullptr, nullptr, true, "mTier mWingOffset"},
    {u"SkirmishKeymapping", EPK_Record, nullptr, nullptr, true,
     "mPrimaryShot mSecondaryShot mUp mLeft mRight mDown mBoost mEject mSectorMap"},
    {u"SkirmishLastAttackers", EPK_Record, nullptr, nullptr, true, "mLastAttacker mAttackTime"},
    {u"SkirmishLastHealer", EPK_Record, nullptr, nullptr, true, "mLastHealer mHealTime"},
    {u"SkirmishBrainsWaitingToSpawn", EPK_Record, nullptr, nullptr, true, "mAvatarLogic mTimeSpawnRequested"},
    {u"ZCSkirmishShipAIBrainFactionSpawnInfo", EPK_Record, nullptr, nullptr, true, "mFaction mShipTemplates"},
    {u"ZCSkirmishShipAIBrainShipSpawnInfo", EPK_Record, nullptr, nullptr, true,
     "mMatchingShipTemplates mComponentTemplates"},
    {u"ZCSkirmishShipSurvivalDiveInfo", EPK_Record, nullptr, nullptr, true,
     "mDesiredAngle mDesiredLocation mStartingAngle mStartingLocation mDiveTransitionDuration "
     "mDiveStartTime mIsDiving mIsThisDiveOut mIsMovingToDesiredLocation mShouldUseBoosting "
     "mIsZoomingCamera mCameraStartingDistance mCameraDesiredDistance mCameraTransitionDuration"},
};

// Game logics, profile statistics, the capture volume, wormholes, hazards, depositories and depots.
const ZTPartType kRuleTypes[] = {
    {u"SkirmishGameLogic", EPK_Class, u"Engine.ZOGameLogic", nullptr, true,
     "mFlipLevelEntityFactions mStandardRespawnTime mEscapePodRespawnTime mAssistTimeWindow "
     "mEscapePodKilledRespawnTime mHackShipSelectScreenOffset mLastBalance mBalanceInterval "
     "mDefaultCoopBotCount mDefaultSPBotCount mDefaultMPBotCount mBotCount mIntervalBetweenWormholeChecks "
     "mSkirmishAIBrains mMasterBrain mWaitingListToSpawn mFormations mLastAvatarSpawnedAt "
     "mTimeBetweenSpawns mMinTimeToViewEmptySpace mCommonPickupTemplate mShipSpecificScoreboards "
     "mSupportsHints mPercentToSavePowerups mUseKillsToDeterminePowerUpSave mPercentOfLevelToKeepOnDeath "
     "mPercentOfLevelToKeepOnEscapePodDeath mPercentOfLevelToKeepOnEscapePodEscape mUniverseMapOpenSound "
     "mUniverseMapCloseSound mTheArvenianPingSound mTheKethrinPingSound mCaptureVolumesInLevel "
     "mSpawnLocationsInLevel mTurretsInLevel mAssaultTargetsInLevel mTimeBetweenCaptureReplication "
     "mTimeToNextReplicate mHasFirstDeathOccured"},
    {u"SkirmishAssaultGameLogic", EPK_Class, u"Velmora.SkirmishCapturePointGameLogic", nullptr, true,
     "mRoundsToPlay mFirstAttacker mHostRoundEndedMenu mClientRoundEndedMenu mTimeUntilAutoSwitchSides "
     "mCurrentRoundNumber mAttackingFaction mDefendingFaction mFirstRoundPointsTaken mFirstRoundTimeTaken "
     "mSecondRoundPointsTaken mSecondRoundTimeTaken"},
    {u"SkirmishCapturePointGameLogic", EPK_Class, u"Velmora.SkirmishGameLogic", nullptr, true, ""},
    {u"ShipSpecificScoreboardInfo", EPK_Record, nullptr, nullptr, true, "mShipTemplates mScoreboards"},
    {u"SkirmishTicketedCapturePointGameLogic", EPK_Class, u"Velmora.SkirmishGameLogic", nullptr, true,
     "mTicketsToStartWith mTimeBetweenTicketReplication mTimeToNextTicketReplicate"},
    {u"SkirmishDeathMatchGameLogic", EPK_Class, u"Velmora.SkirmishGameLogic", nullptr, true, ""},
    {u"SkirmishCaptureTheFlagGameLogic", EPK_Class, u"Velmora.SkirmishGameLogic", nullptr, true, ""},
    {u"SkirmishCoopDefenseGameLogic", EPK_Class, u"Velmora.SkirmishGameLogic", nullptr, true,
     "mAIFaction mPlayerFaction mMaxLives mWaveSpeedMultiplier mWaveDamageMultiplier mWaveHealthMultiplier "
     "mWaveEnergyRegenMultiplier mWaveHealthRegenMultiplier mAimModifier mCurrentWave mStationDamage "
     "mLivesLeft"},
    {u"SkirmishStationDefenseGameLogic", EPK_Class, u"Velmora.SkirmishGameLogic", nullptr, true, ""},
    {u"SkirmishWormholeRunGameLogic", EPK_Class, u"Velmora.SkirmishGameLogic", nullptr, true, ""},
    {u"SkirmishSurvivalGameLogic", EPK_Class, u"Velmora.SkirmishGameLogic", nullptr, true,
     "mAIFaction mPlayerFaction mMaxLives mSpawnInvulnerableDuration mMaxNumberOfBots "
     "mFighterScoreLevelsForExtraLives mBomberScoreLevelsForExtraLives mFlagshipScoreLevelsForExtraLives "
     "mMissileScoreLevelsForExtraLives mExtraLifeSound mRankPointLevels mRankRequiredForAchievement "
     "mDurationBetweenLightAndTally mDurationOfTally mShipBonusMultiplier mAccuracyBonusMultiplier "
     "mTallySoundLoop mCurrentScoreLevelForExtraLives mPlayerShipTemplate mPlayerShipIndex mShipPlayed "
     "mCurrentWave mLivesLeft mShouldPlayerSpawnInvul mDoesPlayerHaveTempInvul mPlayerSpawned "
     "mLabelToUseForFlashLives mSurvivalStats mGameTally mShipTally mTimeTally mAccuracyTally "
     "mTotalGameTally mTotalShipTally mTotalTimeTally mTotalAccuracyTally mTallyStage mTimeToSwitchStage "
     "mTallyingSoundSource mLastRankIndex mLastRankName mNextRankName mNextRankScore mFlagshipScore "
     "mFighterScore mBomberScore mMissileScore mIsNewHighScore"},
    {u"SkirmishSurvivalStats", EPK_Record, nullptr, nullptr, true,
     "mScoreCandyPickups mEnemiesSpawned mShotsHit mShotHitTriggerIDs mTriggerID"},
    {u"PerShipStats", EPK_Record, nullptr, nullptr, true,
     "mDeathsBy mSecondsIn mKillsOf mShotsFired mShotsLanded mTurretsDestroyed mCommonPickupsCollected "
     "mCapturePointsCaptured mKMTravelled mWormholesEntered mSurvivalScore"},
    {u"PerProfileStats", EPK_Record, nullptr, nullptr, true,
     "mPerShipStats mDeathsByBot mKillsOfBot mAstralBlastCount mQuantumTorpeodCount mWingmanCount "
     "mCloakCount mInvincibilityCount mCoopGameCount mConquestCount mDeathmatchCount mAssaultCount "
     "mConquestWins mDeathmatchWins mAssaultWins mLongestKillStreakInMP mMostKillsInMatch "
     "mMostDeathsInMatch mMostCapturesInMatch mFastestAssaultCompletionSeconds mSecondsWithoutDyingInMP "
     "mLongestTimeInCoop mConquestCaptures mDeathmatchKills mEscapePodRespawnStreak mHasAcademyGraduate "
     "mHasDiedFromALockingCapturePoint mRecentSurvivalScore mRecentSurvivalShipIndex "
     "mHasSupportShipEverHealedUs mHasEverPickedUpAScorePickup mKeymap"},
    {u"ZECaptureVolume", EPK_Class, u"Engine.ZERigidMeshEntity", nullptr, true,
     "mLockArmDonks mMaxLockArmRotation mLockArmSpeedModifier mLockedPointMeshDonk mTicketsPerSecond "
     "mOnlyFactionThatCanCapture mNeverDecay mFactionThatCanCaptureWhenLocked mTimeToCapture "
     "mMultiplierPerExtraShip mPercentCaptured mPointsPerSecond mCaptureDecayPerSecond "
     "mUnderFactionControl mIsLocked mBaseFlashDuration mLockIconTexture mLockArmMesh "
     "mSecondsUntilLockedPointCloses mHasLostControlSinceLastCaptureAwarded mFaction mPreviousFaction "
     "mContestingFaction mFactionCaptureColors mCapturingFaction mContestedString mArvenianCaptureSound "
     "mKethrinCaptureSound mTimeWhenLockedCaptureCloses mCapturingSoundVolume mLockArmDerivedMaterials "
     "mDerivedMaterials mCurIconFlashTime mReverseFlashDir mCurIconColor mMiniMapIcon mMiniMapHalfWidth "
     "mMiniMapHalfHeight mMiniMapLockIcon mMiniMapLockHalfWidth mMiniMapLockHalfHeight"},
    {u"SkirmishAssaultTargetEntity", EPK_Class, u"Engine.ZEDestructibleRigidMeshEntity", nullptr, true,
     "mIsGoal mRadiusOfTargetForBots"},
    {u"SkirmishSinglePlayerHub", EPK_Class, u"Engine.ZEDestructibleRigidMeshEntity", nullptr, true, ""},
    {u"RespawnTrigger", EPK_Class, u"Engine.ZEEntity", nullptr, true,
     "mFaction mCurrentPlayersInZone mEffectWhileVisible mIsEnabled"},
    {u"SkirmishBlackhole", EPK_Class, u"Engine.ZEEntity", nullptr, true,
     "mPullForce mFatalDistance mDamageDistance mDamageToDeal mMaxSpeedOfAttractedObjects mLastDamageTime"},
    {u"TripWireBooey", EPK_Class, u"Engine.ZEEntity", nullptr, true,
     "mMaxDistanceBetweenBooeys mMovementSpeed mDurationOfDebuff mDesiredShipRotations mWireBeam "
     "mOtherBooey mPrimaryBooey"},
    {u"WarpBuffer", EPK_Class, u"Engine.ZERigidMeshEntity", nullptr, true, ""},
    {u"SkirmishFlagDepository", EPK_Class, u"Engine.ZEEntity", nullptr, true, "mFaction mScoreIncrement"},
    {u"SkirmishHealthNub", EPK_Class, u"Engine.ZEEntity", nullptr, true,
     "mHealthPerSecond mRadius mPickupRadius mMaxInFrame mAvg mLastTimeTicked mDepositoryLocation "
     "mDepositoryFound mWhoDroppedUsAtDepository"},
    {u"SkirmishHealthNubDepository", EPK_Class, u"Engine.ZEEntity", nullptr, true, ""},
    {u"SkirmishUmbriteDepot", EPK_Class, u"Engine.ZEEntity", nullptr, true,
     "mFaction mDropOffSound mTargetedSprite mCanBeStolenFrom mTemplateUsedToSpawn mCount"},
    {u"SkirmishFlagInventoryObjectDepot", EPK_Class, u"Engine.ZEInventoryObjectDepot", nullptr, true,
     "mActive mFaction mMapFlagTexture"},
    {u"SkirmishPlannedInventoryObjectDepot", EPK_Class, u"Engine.ZEBaseInventoryObjectDepot", nullptr, true,
     "mShipsForObjects mPercentHealthToGive mPercentEnergyToGive mGiveToPlayersOfTheSameFaction "
     "mRadiusToDistributesTo"},
    {u"SkirmishRandomInventoryObjectDepot", EPK_Class, u"Engine.ZEBaseInventoryObjectDepot", nullptr, true,
     "mShipsForObjects mDespawnEffect mDespawnSound"},
    {u"WormholeTrigger", EPK_Class, u"Engine.ZEEntity", nullptr, true,
     "mSkirmhole mUseSkirmholesRandomly mAlwaysOpen mShouldSuckInTouchingShipsWhenClosing mIsDuckPond "
     "mOpeningDuration mOpenDuration mClosingDuration mWormholeZOffset mWormholeSpawnSound "
     "mTimeBeganOpening mTimeToFinishOpening mTimeToBeginClosing mTimeToFinishClosing "
     "mCurrentOpenSkirmhole mTriggerState mIndexToUse"},
    {u"Skirmhole", EPK_Class, u"Engine.ZEEntity", nullptr, true,
     "mExitWormholeTrigger mOpeningPositionalSound mClosingPositionalSound mLightToDisable "
     "mBulletLifeModifier mCachedChildrenInfo mInternalShips mMinSpeedMultiplier mMaxSpeedMultiplier "
     "mDurationToRemainOpenAfterShipExits mState mCurrentlyControllingTrigger "
     "mIsCurrentlyControlledByEntranceTrigger mAnimStartTime mAnimEndTime mTimeToCloseAfterShipExits"},
    {u"SkirmholeChildInfo", EPK_Record, nullptr, nullptr, true,
     "mDistanceToCenter mTValue mRollAngle mEntity"},
    {u"SkirmholeDonk", EPK_Class, u"Engine.ZOCurveDonk", nullptr, true,
     "mCachedPoints mDistBetweenCachedPoints mVertsPerCrossSection mCrossSectionCount mUVTiling mMaterial "
     "mRadius mMaxSkinDistance mVisibleButNotEnteredSkinDist mMovedAndExitedSkinDist "
     "mSkinDistanceIncreaseSpeed mJumpToFullSkinDistanceAtDistance mOpenAnimationRatio mNormalCache "
     "mHasEverBeenSkinned mRenderUnit mMaterialToUse mTotalVertCount mTotalIndexCount mPrevSkinDistance"},
    {u"SkirmholePoint", EPK_Record, nullptr, nullptr, true, "mQuatRot mPos mOuterRollAngle mDeltaTheta"},
    {u"WormholeBoostPad", EPK_Class, u"Engine.ZOTimedInventoryObject", nullptr, true,
     "mTimeToHitMaxSpeed mTimeToHitNormalSpeed mSpeedBoost mPreviousVelocity mPreviousTopSpeed"},
};

// Script operations, triggers, the out-variable and the spawn configuration.
const ZTPartType kScriptTypes[] = {
    {u"ZOSVGetCurrentPowerupName", EPK_Class, u"Engine.ZOStrudelOutVariable", nullptr, true, ""},
    {u"ZOSpawnGroup", EPK_Class, u"Engine.ZOObject", nullptr, true,
     "mShipsInGroup mAIStylePerShip mSpawnSeperationDistance"},
    {u"ZOSpawnWave", EPK_Class, u"Engine.ZOObject", nullptr, true,
     "mSpawnGroups mUseRandomGroups mTotalNumberToSpawn mMaxShipsAllowedInGame mMinTimeToSpawn "
     "mMaxTimeToSpawn"},
    {u"ZOSOSkirmishSpawnBotPlayerPowerup", EPK_Record, nullptr, nullptr, true, "mPowerupTemplate mQuantity"},
    {u"ZOSOSetHealthRechargeRate", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mRechargeRate mToggleWithOriginalRate"},
    {u"ZOSOMoveToShipProjectedPostion", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mShouldAvoidObstacles"},
    {u"ZOSOShipIsAtWormholeEnterance", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOIsEscapePodDieing", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOCloseWormhole", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, "mWormholeTrigger"},
    {u"ZOSODisableRespawnTrigger", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mRespawnTriggerToDisable"},
    {u"ZOSODisableSpawnPoint", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mGeneratorsToDisable"},
    {u"ZOSOEnableRespawnTrigger", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mRespawnTriggerToEnable"},
    {u"ZOSOEnableSpawnPoint", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, "mGeneratorsToEnable"},
    {u"ZOSOGetNearestEntityOfClass", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mClassesToMatch mFactionRelation"},
    {u"ZOSOGetNearestRespawnObject", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mShouldConsiderFlagships"},
    {u"ZOSOGetPlayerRankIndex", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mGetPreviousShipInsteadOfCurrent"},
    {u"ZOSOGetPlayerShipIndex", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mGetPreviousShipInsteadOfCurrent"},
    {u"ZOSOGiveSpecialPowerUp", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, "mPowerupToGive"},
    {u"ZOSOMakeShipDiveIn", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mDesiredDirectionToFace mAlsoMoveShipToDesiredLocation mDesiredLocation mTransitionTime "
     "mCameraAlsoZoomIn mCameraDesiredDistanceFromShip mCameraTransitionTime mShouldUseBoosting"},
    {u"ZOSOMakeShipDiveOut", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mTransitionTime mCameraTransitionTime"},
    {u"ZOSOOpenWormhole", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mWormholeTrigger mAlwaysOpen"},
    {u"ZOSORespawnSkirmishShip", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, "mTemplateToUse"},
    {u"ZOSOSetEntityVisibility", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, "mIsInvisible"},
    {u"ZOSOSetFactionMessage", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mFaction mMessage mSound mPriority mLocalOnly"},
    {u"ZOSOSetHackShipSelectScreenOffset", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mHackShipSelectScreenOffset"},
    {u"ZOSOShipWormholeRoll", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, "mDesiredRoll"},
    {u"ZOSOShouldBomberFire", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mDifficultyOnHealthModifier"},
    {u"ZOSOSkirmishAIPriorities", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mFaction mAttackPercent mDefendPercent mWanderPercent"},
    {u"ZOSOSkirmishFighterUpdateDesiredAimedAtLocation", EPK_Class, u"Engine.ZOStrudelOperation", nullptr,
     true, "mAttackPriority mMaxGoalValue mMaxValue mDifficultyOnHealthModifier"},
    {u"ZOSOSkirmishFlagShipUpdateAimedAtLocation", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mAttackPriority mSimulatedReticleRange mShootDistanceModifier mShootDistanceModifierWhileCloaked "
     "mDifficultyOnHealthModifier mMaxGoalValue mMaxValue"},
    {u"ZOSOSkirmishFrigateUpdateAimedAtLocation", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mShootDistanceModifier mShootDistanceModifierWhileCloaked mDifficultyOnHealthModifier mMaxGoalValue "
     "mMaxValue mChargeThreshold"},
    {u"ZOSOSkirmishShipGetBestCapturePoint", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mShouldAttackPoints"},
    {u"ZOSOSkirmishShipGetBestPickup", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, "mPriority"},
    {u"ZOSOSkirmishShipGetBestPriorityTarget", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mPriority"},
    {u"ZOSOSkirmishSpawnBotPlayer", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mFaction mPowerupLevel"},
    {u"ZOSOSkirmishSupportShipShouldFire", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mAttackPriority"},
    {u"ZOSOSkirmishSurvivalBomberFindAndPursueTarget", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mBoostDistance"},
    {u"ZOSOSkirmishSurvivalFighterFindAndPursueTarget", EPK_Class, u"Engine.ZOStrudelOperation", nullptr,
     true, "mDistanceToStartAttackRun"},
    {u"ZOSOSkirmishSurvivalFlagshipFindAndPursueTarget", EPK_Class, u"Engine.ZOStrudelOperation", nullptr,
     true, "mOrbitDistance mOrbitVariance"},
    {u"ZOSOSkirmishSurvivalFrigateFindAndPursueTarget", EPK_Class, u"Engine.ZOStrudelOperation", nullptr,
     true, "mLeashDistance"},
    {u"ZOSOSkirmishSurvivalSupportFindAndPursueTarget", EPK_Class, u"Engine.ZOStrudelOperation", nullptr,
     true, "mMaxRange mMinRange mRangeToFlee"},
    {u"ZOSOToggleShooting", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, "mShooting"},
    {u"ZOSOAddBot", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOAreShipsClosing", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOBomberDoesTargetBlockProjectedTarget", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOBomberFollowTarget", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOBomberReturnProjectedTarget", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOBoostControl", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOCanRespawn", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOChangeControls", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOEjectControl", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOEscapePodFindFaceToFlee", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOEscapePodNearestEnemy", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOFiringControl", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOFlashScores", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOFlyingControl", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOFormationControl", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOGetAttackingFaction", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOGetAverageNumberOfTeamPickups", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOGetDefendingFaction", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOGetUISelectedAvatar", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOGrabAIState", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOGrabGameType", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOIncrementBotDifficultyModifiers", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOKillPickups", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOLevelUp", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOLoadSkirmishShip", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOLoadXP", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOLockCaptureVolume", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOMorvath", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOOpenSelectedLeaderboardProfile", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSORemoveBot", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOResetGameSettings", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSetMaxNumberOfSurvivalAI", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSetPlayerMessage", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSetShipTemplate", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOShipTryToEnterWormhole", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSignalUIClosed", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishAIAttack", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishAIDefend", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishGetAllBots", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishGetSpottedEnemy", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishIsEntityAttackable", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishIsEntityHealable", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishKillAllBots", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipGetBestStation", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipGetBestTurret", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipGetCurrentDefenseTarget", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipGetSpottedPowerup", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipHasPowerup", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipNavMeshClearPath", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipNavMeshFollowSetPath", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipNavMeshGetBestTargetAnywhere", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     ""},
    {u"ZOSOSkirmishShipNavMeshHasPath", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipNavMeshSetPathToEntity", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipNavMeshSetPathToLocation", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipShouldPickupPowerup", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipUsePowerupIfAble", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishSupportShipGetBestTarget", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishSurvivalRammerFindAndPursueTarget", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     ""},
    {u"ZOSOSpawnSkirmhole", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSpecialPickupControl", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOStartScoreTally", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSwitchScores", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSwitchTeam", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOToggleFlagInventoryObjectDepot", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOUnLockCaptureVolume", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOUpdateAutoSwitchSidesValue", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOUseCurrentPowerup", EPK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSetEnergyRechargeRate", EPK_Class, u"Velmora.ZOSOSetHealthRechargeRate", nullptr, true, ""},
    {u"ZOSOSpawnController", EPK_Class, u"Engine.ZOStrudelSustainedOperation", nullptr, true,
     "mIsEnabled mTimeBetweenWaves mAIBrainsSpawned"},
    {u"ZOSOTimedEnemySpawner", EPK_Class, u"Engine.ZOStrudelSustainedOperation", nullptr, true,
     "mTimeToSpawnEnemies mNumberOfEnemiesToSpawn mListOfEnemiesToSpawn mSpawnPoint mSpawnInterval "
     "mTimeToSpawn mEnemiesSpawned mSpawnOffset"},
    {u"ZOSTPlayerEnterExitWormhole", EPK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, "mEntering"},
    {u"ZOSTPointCaptured", EPK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, "mFactionsThatTrigger"},
    {u"ZOSTPointLost", EPK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, "mFactionsThatTrigger"},
    {u"ZOSTFlagCaptured", EPK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerBoosted", EPK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerDies", EPK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerGetsCommonPickup", EPK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerGotSpecialPickup", EPK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerInBreakApartMode", EPK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerJoinedFormation", EPK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerLeftFormation", EPK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerOpenedSectorMap", EPK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerRespawnsFromEscapePod", EPK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerShotDownShip", EPK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerSpawn", EPK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerUsedSpecialPickup", EPK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTShipEnteredWormhole", EPK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTShipExitedWormhole", EPK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTShipSpawned", EPK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTWormholeClosed", EPK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTWormholeOpened", EPK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTWormholeWarmingUp", EPK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
};

// The prototype games.
const ZTPartType kPrototypeTypes[] = {
    {u"BaseTransporterPiece", EPK_Class, u"Engine.ZEEntity", nullptr, true,
     "mOffset mType mDestructTime mFinalDestination mStartingLocation mStartMovementTime"},
    {u"BodyTransporterPiece", EPK_Class, u"Velmora.BaseTransporterPiece", nullptr, true, ""},
    {u"BombTransporterPiece", EPK_Class, u"Velmora.BaseTransporterPiece", nullptr, true, ""},
    {u"HeadTransporterPiece", EPK_Class, u"Velmora.BaseTransporterPiece", nullptr, true, ""},
    {u"HipsTransporterPiece", EPK_Class, u"Velmora.BaseTransporterPiece", nullptr, true, ""},
    {u"LegsTransporterPiece", EPK_Class, u"Velmora.BaseTransporterPiece", nullptr, true, ""},
    {u"TransporterPointer", EPK_Class, u"Engine.ZEEntity", nullptr, true, ""},
    {u"TransporterGameLogic", EPK_Class, u"Engine.ZOGameLogic", nullptr, true,
     "mColumns mNumColumns mNumRows mNumStartingRows mActiveColumn mActiveRow mLevel mIsGameOver mPads "
     "mVerticalOffset mRandomSet mVexbeamSound mTransportSound mTransportedSet mLastBombTime"},
    {u"TransporterAvatarLogicInterface", EPK_Interface, nullptr, nullptr, false, ""},
    {u"TransporterAvatarLogic", EPK_Class, u"Engine.ZOAvatarLogic",
     u"Velmora.TransporterAvatarLogicInterface", true, ""},
    {u"TransporterAvatarLogicProxy", EPK_Class, u"Engine.ZOAvatarLogicProxy",
     u"Velmora.TransporterAvatarLogicInterface", true, ""},
    {u"TransporterPlayerBrainInterface", EPK_Interface, nullptr, nullptr, false, ""},
    {u"TransporterPlayerBrain", EPK_Class, u"Engine.ZOLocalBrain", u"Velmora.TransporterPlayerBrainInterface",
     true, ""},
    {u"TransporterPlayerBrainProxy", EPK_Class, u"Engine.ZOLocalBrainProxy",
     u"Velmora.TransporterPlayerBrainInterface", true, ""},
    {u"ZCTransporterColumn", EPK_Record, nullptr, nullptr, true, "mPieces"},
    {u"KlonkPart", EPK_Class, u"Engine.ZEEntity", nullptr, true,
     "mFacingAxis mUpAxis mDesiredWorldFacingAxis mDesiredWorldUpAxis mWorldJoint"},
    {u"KlonkArm", EPK_Class, u"Velmora.KlonkPart", nullptr, true, "mArmJoint"},
    {u"KlonkBall", EPK_Class, u"Velmora.KlonkPart", nullptr, true, "mDriveAmount mStrafeAmount"},
    {u"KlonkCore", EPK_Class, u"Velmora.KlonkPart", nullptr, true, ""},
    {u"KlonkHead", EPK_Class, u"Velmora.KlonkPart", nullptr, true, "mNeckJoint"},
    {u"KlonkSkirt", EPK_Class, u"Velmora.KlonkPart", nullptr, true, ""},
    {u"KlonkPlayerBrain", EPK_Class, u"Engine.ZOLocalBrain", nullptr, true,
     "mBall mSkirt mCore mHead mLeftArm mRightArm mRightStick"},
    {u"KlonkTestGameLogic", EPK_Class, u"Engine.ZOGameLogic", nullptr, true, ""},
    {u"KlonkAvatarLogicInterface", EPK_Interface, nullptr, nullptr, false, ""},
    {u"KlonkAvatarLogic", EPK_Class, u"Engine.ZOAvatarLogic", u"Velmora.KlonkAvatarLogicInterface", true, ""},
    {u"KlonkAvatarLogicProxy", EPK_Class, u"Engine.ZOAvatarLogicProxy", u"Velmora.KlonkAvatarLogicInterface",
     true, ""},
    {u"Vorp", EPK_Class, u"Engine.ZEEntity", nullptr, true,
     "mIsFreeMoving mXRotRate mYRotRate mVorpColorIndex"},
    {u"PlayerPackageMan", EPK_Class, u"Velmora.Vorp", nullptr, true, "mLandSpeed mFootAcceleration"},
    {u"VorpGameLogic", EPK_Class, u"Engine.ZOObject", nullptr, true, ""},
    {u"VorpPlayerBrain", EPK_Class, u"Engine.ZOLocalBrain", nullptr, true,
     "mDesiredCamVelocity mInputDirection mInputRotation mTestMeshEntity"},
    {u"CommandoPlayerBrain", EPK_Class, u"Engine.ZOLocalBrain", nullptr, true,
     "mDesiredCamVelocity mInputDirection mInputRotation mTestMeshEntity"},
    {u"JeepPlayerBrain", EPK_Class, u"Engine.ZOLocalBrain", nullptr, true,
     "mBody mRightStick mCameraMode mDesiredCamVelocity mInputDirection mHeading mInputRotation "
     "mJeepEntity mPackageMan mIsDriving mIsRunningTo mRoutePoint mRotationSpeed mOldVelocity"},
    {u"JeepTestGameLogic", EPK_Class, u"Engine.ZOGameLogic", nullptr, true, ""},
    {u"JeepAvatarLogicInterface", EPK_Interface, nullptr, nullptr, false, ""},
    {u"JeepAvatarLogic", EPK_Class, u"Engine.ZOAvatarLogic", u"Velmora.JeepAvatarLogicInterface", true, ""},
    {u"JeepAvatarLogicProxy", EPK_Class, u"Engine.ZOAvatarLogicProxy", u"Velmora.JeepAvatarLogicInterface",
     true, ""},
    {u"InterpTestGameLogic", EPK_Class, u"Engine.ZOGameLogic", nullptr, true, ""},
    {u"InterpTestAvatarLogicInterface", EPK_Interface, nullptr, nullptr, false, ""},
    {u"InterpTestAvatarLogic", EPK_Class, u"Engine.ZOAvatarLogic", u"Velmora.InterpTestAvatarLogicInterface",
     true, ""},
    {u"InterpTestAvatarLogicProxy", EPK_Class, u"Engine.ZOAvatarLogicProxy",
     u"Velmora.InterpTestAvatarLogicInterface", true, ""},
    {u"PackageAttackAvatarLogic", EPK_Class, u"Engine.ZOAvatarLogic", nullptr, true, ""},
    {u"PackageAttackPlayerBrain", EPK_Class, u"Engine.ZOLocalBrain", nullptr, true,
     "mDesiredCamVelocity mInputDirection mInputRotation mTestMeshEntity mJumpState mInitialJumpVelocity "
     "mJumpTimer mJumpPower"},
    {u"PackageAttackPlayerEntity", EPK_Class, u"Engine.ZEEntity", nullptr, true,
     "mIsFreeMoving mXRotRate mYRotRate mVorpColorIndex mLandSpeed mFootAcceleration"},
};

// Pickups, powerups and their effects, the universe map, the HUD and the message records.
const ZTPartType kPickupTypes[] = {
    {u"PermaPowerup", EPK_Class, u"Engine.ZOInventoryObject", nullptr, true, ""},
    {u"PermaShieldPowerup", EPK_Class, u"Velmora.PermaPowerup", nullptr, true,
     "mMaxShieldPowerup mShieldRegenPowerup"},
    {u"PermaSpeedPowerup", EPK_Class, u"Velmora.PermaPowerup", nullptr, true,
     "mSpeedPowerup mYawPowerup mAccelerationPowerup"},
    {u"SkirmishEnergyRegen", EPK_Class, u"Velmora.PermaPowerup", nullptr, true,
     "mMaxEnergyPowerup mEnergyRegenPowerup"},
    {u"SkirmishFirepowerPickup", EPK_Class, u"Velmora.PermaPowerup", nullptr, true,
     "mWeaponLevel mReticleMovement"},
    {u"SkirmishFullHealth", EPK_Class, u"Engine.ZOInventoryObject", nullptr, true, ""},
    {u"SkirmishLooper", EPK_Class, u"Engine.ZOInventoryObject", nullptr, true, ""},
    {u"SkirmishUmbrite", EPK_Class, u"Engine.ZOInventoryObject", nullptr, true, ""},
    {u"SkirmishScoreCandy", EPK_Class, u"Engine.ZOInventoryObject", nullptr, true,
     "mPointsAwarded mCandyPickupSound"},
    {u"SkirmishFlagInventory", EPK_Class, u"Engine.ZOInventoryObject", nullptr, true,
     "mDepotTemplate mTimeBeforeAutoRespawn mSourceDepot"},
    {u"SkirmishShieldPowerup", EPK_Class, u"Engine.ZOTimedInventoryObject", nullptr, true, "mFactor"},
    {u"SkirmishSpeedPowerup", EPK_Class, u"Engine.ZOTimedInventoryObject", nullptr, true, "mFactor"},
    {u"WarpBufferSpeedPowerup", EPK_Class, u"Velmora.SkirmishSpeedPowerup", nullptr, true,
     "mCachedRecoveryRate"},
    {u"EMPDebuff", EPK_Class, u"Engine.ZOTimedInventoryObject", nullptr, true, ""},
    {u"SkirmishGambitPowerup", EPK_Class, u"Engine.ZOInventoryObject", nullptr, true,
     "mIcon mTimeUsed mActiveTime mAutoUseCondition mCanUseWhileDieing mAutoUseDamageTakenFraction "
     "mUseSound"},
    {u"SkirmishGambitPowerupEffectGiver", EPK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true,
     "mEffectToGive"},
    {u"AstralStormPowerup", EPK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true,
     "mRadiusToDamage mDamageToDispense mEffectToReplicate mSoundToReplicate mExplosionKnockbackVelocity"},
    {u"BlueshellPowerup", EPK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true, ""},
    {u"DecoyPowerup", EPK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true, "mDecoyTemplate"},
    {u"DisguisedProximityMinePowerup", EPK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true,
     "mProximityMineTemplate"},
    {u"FlarionTorpedoPowerup", EPK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true,
     "mTorpedoCount mTorpedoTemplate"},
    {u"ProximityMinePowerup", EPK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true, ""},
    {u"SpreadBlastPowerup", EPK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true, ""},
    {u"TripWirePowerup", EPK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true, ""},
    {u"UmbriteSpecialPickup", EPK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true,
     "mBulletTemplate mTargetedDepot"},
    {u"VirusPowerup", EPK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true, ""},
    {u"WarpBufferPowerup", EPK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true,
     "mWarpBufferTimeToLive"},
    {u"SkirmishGambitPowerupEffect", EPK_Class, u"Engine.ZOTimedInventoryObject", nullptr, true, ""},
    {u"CloakPowerupEffect", EPK_Class, u"Velmora.SkirmishGambitPowerupEffect", nullptr, true,
     "mTwinkleInLastSeconds mTwinkleInterval"},
    {u"EnergyFluxPowerupEffect", EPK_Class, u"Velmora.SkirmishGambitPowerupEffect", nullptr, true, ""},
    {u"InvulnerabilityPowerupEffect", EPK_Class, u"Velmora.SkirmishGambitPowerupEffect", nullptr, true, ""},
    {u"SlowMoPowerupEffect", EPK_Class, u"Velmora.SkirmishGambitPowerupEffect", nullptr, true,
     "mSpeedMultiplier mSoundToPlay mOriginalGameSpeed mInverseSpeedMultiplier"},
    {u"SurvivalModeWeaponOverdrivePowerupEffect", EPK_Class, u"Velmora.SkirmishGambitPowerupEffect", nullptr,
     true, "mEnergyRegenerationMod mHealthRegenMod mStandardBulletRefireMod mMissileForFighterRefireMod"},
    {u"WarpSpeedPowerupEffect", EPK_Class, u"Velmora.SkirmishGambitPowerupEffect", nullptr, true,
     "mSpeedMultiplier"},
    {u"WeaponOverdrivePowerupEffect", EPK_Class, u"Velmora.SkirmishGambitPowerupEffect", nullptr, true,
     "mOverdriveDamageMultiplier"},
    {u"VirusPowerupModeDrawer", EPK_Class, u"Engine.ZOUIExternalDrawerProxy", nullptr, true, ""},
    {u"VirusPowerupMode", EPK_Record, nullptr, nullptr, true, "oneint"},
    {u"ZCInventoryObjectsAllowedByDifficulty", EPK_Record, nullptr, nullptr, true, "mAcceptablePowerups"},
    {u"SkirmishUniverseMapBeacon", EPK_Class, u"Engine.ZEEntity", nullptr, true, "mBeaconID"},
    {u"SkirmishUniverseMapCamera", EPK_Class, u"Engine.ZECamera", nullptr, true, ""},
    {u"SkirmishUniverseMapMarker", EPK_Class, u"Engine.ZEEntity", nullptr, true, "mIconAppearance"},
    {u"ZCUniverseMapIconAppearance", EPK_Record, nullptr, nullptr, true,
     "mCaption mCaptionColor mTexture mTextureColor mSize mAlpha mOrientToEntity"},
    {u"SkirmishUniverseMapQuadrant", EPK_Class, u"Engine.ZEQuadrant", nullptr, true,
     "mClassesToCache mHasCachedCameras mCameras mCachedEntities"},
    {u"SkirmishUniverseMapFullScreen", EPK_Record, nullptr, nullptr, true,
     "mSwitchTimeTo mSwitchTimeFrom mMinMapDisplayTime mUIBlendStartPercent mFont mBackgroundImage "
     "mOverlayImage mShipLocatorLinesColor mCaptionPositions mThePingAudioSource mMapDisplayStartTime "
     "mOwner mIsEnabled mShouldBeExiting mTransitionInterp mCurrentQuadrant mDestinationCamera mDrawer"},
    {u"SkirmishUniverseMapMini", EPK_Record, nullptr, nullptr, true,
     "mFont mBackgroundImage mOverlayImage mClippingMask mOutOfBoundsIcon mDistressRingIcon "
     "mDistressRingAnimatedIcon mOutOfBoundsIconMinSizeDistance mOutOfBoundsIconMinSize "
     "mOutOfBoundsIconMaxSize mDistressRingAnimatedMinSize mDistressRingAnimatedMaxSize "
     "mDistressRingAnimatedTime mScreenBorderColor mMapRadius mCaptionPositions mOpacity "
     "mCameraHeightAboveMainEntity mCameraFOVy mMiniMapRange mIsEnabled mOwner mDrawer mCurrentQuadrant"},
    {u"ZCUniverseMapDrawState", EPK_Record, nullptr, nullptr, true, "mIcons mFont mCaptionPositions"},
    {u"ZCUniverseMapEntityIconInfo", EPK_Record, nullptr, nullptr, true,
     "mViewerCondition mEntityCondition mAppearance"},
    {u"ZCUniverseMapIconEntityCondition", EPK_Record, nullptr, nullptr, true,
     "mEntityClass mDispenseCase mTemplates mFactionFlags mFactionRelationToViewer mBeaconID "
     "mShipInDistress"},
    {u"ZCUniverseMapSkirmishShipIconInfo", EPK_Record, nullptr, nullptr, true,
     "mFaction mOutOfBoundsIcon mDistressRingIcon mDistressRingAnimatedIcon mSize mAlpha mOrientToShip "
     "mOutOfBoundsIconMinSizeDistance mOutOfBoundsIconMinSize mOutOfBoundsIconMaxSize "
     "mDistressRingAnimatedMinSize mDistressRingAnimatedMaxSize mDistressRingAnimatedTime"},
    {u"ZOUIMiniMapUIElement", EPK_Class, u"Engine.ZOUIElement", nullptr, true, "mOwnerMiniMap"},
    {u"ZOUIUniverseMapDrawer", EPK_Class, u"Engine.ZOUIElement", nullptr, true,
     "mCrosshairStereoscopicDepth mOwnerUniverseMap"},
    {u"ZOUISkirmishHUDOverlay", EPK_Class, u"Engine.ZOUIElement", nullptr, true,
     "mOwnerShip mMaxDistanceToDraw mMaxDistanceAtFullAlpha mDistanceMulScale mOverlayDimensions "
     "mOverlayTexture mMaxDistanceBehindToDraw mPlayerNameFont mNameStereoscopicDepth mOwnerBrain"},
    {u"ZOUIScoreBoardHandler", EPK_Class, u"Engine.ZOUIEventHandler", nullptr, true,
     "mMaxRowsToBuffer mListContainerID mStatusMessageElementID mTitleElementID mTotalScoreElementID "
     "mRetrievingStatsMessage mNoStatsFoundMessage mPlayerHasNotPostedYetMessage "
     "mNoFriendsStatsFoundMessage mNotOnlineMessage mNoLeaderboardsFoundMessage mFriendsFilterLabel "
     "mSelfFilterLabel mAllFilterLabel mTotalScoreCountLabel mStartInputRepeatTime mFinalInputRepeatTime "
     "mInputRepeatAccelerationRate mMinTimeBetweenBuffers mCurrentPageTopItem mLeaderboard mListContainer "
     "mStatusMessageElement mTitleElement mTotalScoreElement mFilter mDesiredRowToHighlight "
     "mNumVisibleContainerRows mAutoScrollAmount mRemainingScrollTime mCurrentInputRepeatTime "
     "mRemainingTimeTillNextBuffer mWantsToBuffer"},
    {u"ZCMessageRecord", EPK_Record, nullptr, nullptr, true, "mPriority mMessage mTimeReceived"},
    {u"ZCSoundMessageRecord", EPK_Record, nullptr, nullptr, true,
     "mPriority mMessage mTimeReceived mSoundToPlay"},
};

// The parameter blocks of the user functions: the inputs, then the result.
const ZTPartType kParameterBlocks[] = {
    {u"ZCPBTryToEnterWormhole", EPK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBSetXPAndLoadOut", EPK_Record, nullptr, nullptr, true, "inXP mReturnValue"},
    {u"ZCPBEnableRudderControl", EPK_Record, nullptr, nullptr, true, "inEnable mReturnValue"},
    {u"ZCPBUpdateVexbeamMode", EPK_Record, nullptr, nullptr, true, "inVexbeamMode mReturnValue"},
    {u"ZCPBEjectEscapePod", EPK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBTestSpewPowerup", EPK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBLevelUpShip", EPK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBIncGunStrength", EPK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBDecGunStrength", EPK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBJoinFormation", EPK_Record, nullptr, nullptr, true, "inShipToJoinFormationWith mReturnValue"},
    {u"ZCPBLeaveFormation", EPK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBFireMissile", EPK_Record, nullptr, nullptr, true, "inDieLocation mReturnValue"},
    {u"ZCPBStartFiringMissiles", EPK_Record, nullptr, nullptr, true, "inDieLocation mReturnValue"},
    {u"ZCPBSetAimInput", EPK_Record, nullptr, nullptr, true, "inAimInput mReturnValue"},
    {u"ZCPBSetShipToSpawn", EPK_Record, nullptr, nullptr, true, "inShipTemplate mReturnValue"},
    {u"ZCPBLeftWormhole", EPK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBSetHealthRegenRate", EPK_Record, nullptr, nullptr, true, "inRegenRate mReturnValue"},
    {u"ZCPBSetEnergyRegenRate", EPK_Record, nullptr, nullptr, true, "inRegenRate mReturnValue"},
    {u"ZCPBGiftGambitPowerup", EPK_Record, nullptr, nullptr, true, "inPowerup mReturnValue"},
    {u"ZCPBSetFakeThrust", EPK_Record, nullptr, nullptr, true, "inFakeThrust mReturnValue"},
    {u"ZCPBFlashShields", EPK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBSetFakeSmoke", EPK_Record, nullptr, nullptr, true, "inFakeSmoke mReturnValue"},
    {u"ZCPBKillMe", EPK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBToggleShipControls", EPK_Record, nullptr, nullptr, true, "inDesiredControlState mReturnValue"},
    {u"ZCPBEnteredWormhole", EPK_Record, nullptr, nullptr, true, "iEntered mReturnValue"},
    {u"ZCPBHandlePowerupReceived", EPK_Record, nullptr, nullptr, true, "inGambitPowerup mReturnValue"},
    {u"ZCPBHandleRandomPickupReceived", EPK_Record, nullptr, nullptr, true,
     "inPermaPowerup inNewPickupCount mReturnValue"},
    {u"ZCPBHandleUmbriteDroppedOff", EPK_Record, nullptr, nullptr, true, "inDropDepot mReturnValue"},
    {u"ZCPBResetDamageFlash", EPK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBClearPlayerMessage", EPK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBSetWarpView", EPK_Record, nullptr, nullptr, true, "inLookLocation mReturnValue"},
    {u"ZCPBWasKilledByCaptureVolume", EPK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBSetPlayerMessage", EPK_Record, nullptr, nullptr, true, "inCode mReturnValue"},
    {u"ZCPBSetPlayerMessageWithString", EPK_Record, nullptr, nullptr, true, "inString mReturnValue"},
    {u"ZCPBSetFactionMessage", EPK_Record, nullptr, nullptr, true,
     "inString inSound inPriority mReturnValue"},
    {u"ZCPBHandleKilledAnEntity", EPK_Record, nullptr, nullptr, true,
     "inEntityKilled inKilledAvatar inKilledShipType inKillerShipType mReturnValue"},
    {u"ZCPBHandleAssistKillAnEntity", EPK_Record, nullptr, nullptr, true, "inAssistedAvatar mReturnValue"},
    {u"ZCPBHandleKilledBy", EPK_Record, nullptr, nullptr, true,
     "inKillerAvatar inKillerShipType inMyOldShipType mReturnValue"},
    {u"ZCPBSetSkirmhole", EPK_Record, nullptr, nullptr, true, "inSkirmhole mReturnValue"},
    {u"ZCPBSetEnteringWormholeState", EPK_Record, nullptr, nullptr, true, "inSkirmhole mReturnValue"},
    {u"ZCPBSetExitingWormholeState", EPK_Record, nullptr, nullptr, true, "mReturnValue"},
};
struct ZTFamily
{
  const char* name;
  const ZTPartType* types;
  size_t count;
  int32 memberChecks;  // the family's own-member checks
};
#define ZT_FAMILY(table, checks)                            \
  {                                                         \
#table, table, sizeof(table) / sizeof(table[0]), checks \
  }
const ZTFamily kFamilies[] = {
    ZT_FAMILY(kShipTypes, 741),      ZT_FAMILY(kPilotTypes, 208),    ZT_FAMILY(kRuleTypes, 318),
    ZT_FAMILY(kScriptTypes, 97),     ZT_FAMILY(kPrototypeTypes, 80), ZT_FAMILY(kPickupTypes, 185),
    ZT_FAMILY(kParameterBlocks, 76),
};

// The classes that bind user functions of their own: their first own index (after the parent's
// entries), whether the entries run a callback, and the names in binding order.
struct ZTBoundFunctions
{
  const char16_t* type;
  int32 firstIndex;
  bool callbacks;
  const char* names;
};
const char kAvatarLogicCalls[] =
    "TryToEnterWormhole SetXPAndLoadOut EnableRudderControl UpdateVexbeamMode EjectEscapePod "
    "TestSpewPowerup LevelUpShip IncGunStrength DecGunStrength JoinFormation LeaveFormation FireMissile "
    "StartFiringMissiles SetAimInput SetShipToSpawn LeftWormhole SetHealthRegenRate SetEnergyRegenRate "
    "GiftGambitPowerup SetFakeThrust FlashShields SetFakeSmoke KillMe";
const char kHumanBrainCalls[] =
    "ToggleShipControls EnteredWormhole HandlePowerupReceived HandleRandomPickupReceived "
    "HandleUmbriteDroppedOff ResetDamageFlash ClearPlayerMessage SetWarpView WasKilledByCaptureVolume "
    "SetPlayerMessage SetPlayerMessageWithString SetFactionMessage HandleKilledAnEntity "
    "HandleAssistKillAnEntity HandleKilledBy";
const ZTBoundFunctions kBoundFunctions[] = {
    {u"SkirmishAvatarLogicProxy", 6, false, kAvatarLogicCalls},
    {u"SkirmishAvatarLogic", 6, true, kAvatarLogicCalls},
    {u"SkirmishLocalHumanBrainProxy", 4, false, kHumanBrainCalls},
    {u"SkirmishShip", 1, true, "SetSkirmhole SetEnteringWormholeState SetExitingWormholeState"},
    {u"SkirmishLocalHumanBrain", 4, true, kHumanBrainCalls},
};

std::vector<std::string> Words(const char* inText)
{
  std::istringstream in(inText);
  std::vector<std::string> words;
  for (std::string word; in >> word;)
    words.push_back(word);
  return words;
}

std::string Narrow(const char16_t* inText)
{
  return inText ? ZTestNarrow(std::u16string(inText)) : std::string();
}

std::u16string Wide(const std::string& inText)
{
  return std::u16string(inText.begin(), inText.end());
}

std::u16string DataPath(const char16_t* inName)
{
  return std::u16string(u"Velmora.") + inName;
}

const ZTBoundFunctions* FunctionsOf(const char16_t* inType)
{
  for (const ZTBoundFunctions& functions : kBoundFunctions)
    if (std::u16string(functions.type) == inType)
      return &functions;
  return nullptr;
}

const ZCTypeRow* RowOf(const std::u16string& inName)
{
  const ZCModuleTypes& module = ZFGetVelmoraModuleTypes();
  for (int32 i = 0; i < module.mCount; ++i)
    if (inName == module.mRows[i].mName)
      return &module.mRows[i];
  return nullptr;
}

// The compiled offsets of the type's own members, by name, as the row's visit reports them.
std::map<std::string, uint32> CompiledOffsets(const ZCTypeRow& inRow)
{
  std::map<std::string, uint32> offsets;
  inRow.mVisitMembers(
      [](void* ioContext, const ZChar* inName, uint32 inOffset)
      {
        (*static_cast<std::map<std::string, uint32>*>(ioContext))[Narrow(inName)] = inOffset;
        return true;
      },
      &offsets);
  return offsets;
}

TEST(GameTableFiguresTest, TheTablesAddUpToTheFiguresOfTheBinding)
{
  int32 types = 0, classes = 0, interfaces = 0, records = 0, sizeChecks = 0, memberChecks = 0;
  std::set<std::u16string> names;
  for (const ZTFamily& family : kFamilies)
  {
    SCOPED_TRACE(family.name);
    int32 familyChecks = 0;
    for (size_t i = 0; i < family.count; ++i)
    {
      const ZTPartType& type = family.types[i];
      SCOPED_TRACE(Narrow(type.name));
      EXPECT_TRUE(names.insert(type.name).second) << "listed twice";
      ++types;
      classes += type.kind != EPK_Record;
      interfaces += type.kind == EPK_Interface;
      records += type.kind == EPK_Record;
      sizeChecks += type.sizeCheck;
      // An interface is looked up and compared with nothing: no size, no member, no base.
      if (type.kind == EPK_Interface)
      {
        EXPECT_FALSE(type.sizeCheck);
        EXPECT_STREQ(type.members, "");
        EXPECT_EQ(type.base, nullptr);
      }
      const std::vector<std::string> members = Words(type.members);
      EXPECT_EQ(std::set<std::string>(members.begin(), members.end()).size(), members.size())
          << "a member named twice";
      familyChecks += static_cast<int32>(members.size());
    }
    EXPECT_EQ(familyChecks, family.memberChecks);
    memberChecks += familyChecks;
  }
  EXPECT_EQ(types, 391);
  EXPECT_EQ(classes, 304);
  EXPECT_EQ(interfaces, 9);
  EXPECT_EQ(records, 87);
  EXPECT_EQ(classes - interfaces + records, 382);
  EXPECT_EQ(sizeChecks, 382);
  EXPECT_EQ(memberChecks, 1705);
  EXPECT_EQ(sizeof(kParameterBlocks) / sizeof(kParameterBlocks[0]), 41u);
  int32 functions = 0;
  for (const ZTBoundFunctions& bound : kBoundFunctions)
  {
    EXPECT_EQ(names.count(bound.type), 1u) << Narrow(bound.type);
    functions += static_cast<int32>(Words(bound.names).size());
  }
  EXPECT_EQ(functions, 79);
}

using GameTableTest = ZTVelmoraTypesTest;

TEST_F(GameTableTest, EveryTypeIsBoundAsItsFamilyTableSays)
{
  int32 creators = 0, sizeChecks = 0, memberChecks = 0, interfaceChecks = 0;
  for (const ZTFamily& family : kFamilies)
  {
    for (size_t i = 0; i < family.count; ++i)
    {
      const ZTPartType& type = family.types[i];
      SCOPED_TRACE(Narrow(type.name));
      const ZCTypeRow* row = RowOf(type.name);
      ASSERT_NE(row, nullptr) << "no row binds it";
      const std::u16string path = DataPath(type.name);
      ZORecord* bound = *row->mStaticType;
      ASSERT_NE(bound, nullptr);
      // A class is bound through sClass, a record through sRecord: each is found as its own kind only.
      EXPECT_EQ(ZFFindRecord(path.c_str()), bound);
      EXPECT_EQ(ZFFindClass(path.c_str()) != nullptr, type.kind != EPK_Record);
      EXPECT_EQ(row->mKind, type.kind == EPK_Class       ? ETRK_Class
                            : type.kind == EPK_Interface ? ETRK_Interface
                                                         : ETRK_Record);
      if (type.kind != EPK_Record)
      {
        ZOClass* theClass = static_cast<ZOClass*>(bound);
        EXPECT_NE(theClass->mInPlaceConstructor, nullptr);
        EXPECT_EQ(theClass->mInPlaceConstructor, row->mCreator);
        creators += theClass->mInPlaceConstructor != nullptr;
      }
      if (type.kind == EPK_Interface)
        continue;
      // The root class is built in, in no container: the others are found by their data path.
      ZORecord* base = !type.base                                        ? nullptr
                       : std::u16string(type.base) == u"Engine.ZOObject" ? ZOObject::sClass
                                                                         : ZFFindRecord(type.base);
      EXPECT_TRUE(!type.base || base) << Narrow(type.base);
      EXPECT_EQ(bound->mParent, base) << Narrow(ZOObject::GetFullPath(bound->mParent).GetCString());
      if (type.sizeCheck)
      {
        EXPECT_EQ(bound->mSize, row->mSize);
        sizeChecks += bound->mSize == row->mSize;
      }
      // The loaded type declares exactly the listed members, in their order, each at its compiled
      // offset. A class with an interface base also holds that base's function-table slot (the
      // object model's, not a member of the game's own): named after the interface, at the
      // base's compiled offset.
      const std::vector<std::string> expected = Words(type.members);
      const std::string slotName = type.interfaceBase ? Narrow(type.interfaceBase + 8) : "";
      std::vector<std::string> loaded;
      int32 slots = 0;
      const std::map<std::string, uint32> offsets = CompiledOffsets(*row);
      EXPECT_EQ(offsets.size(), expected.size() + (type.interfaceBase ? 1u : 0u)) << "compiled members";
      for (const ZCMemberVar& member : bound->mMemberVars)
      {
        const std::string name = ZTestNarrow(member.mID.ToString().GetCString());
        const bool slot = member.mDataType == ZODataType::GetPrimitiveType(ZODataType::EPDT_FunctionTable);
        if (slot)
        {
          EXPECT_EQ(name, slotName);
          ++slots;
        }
        else
        {
          loaded.push_back(name);
        }
        const auto compiled = offsets.find(name);
        if (compiled == offsets.end())
          continue;
        EXPECT_EQ(member.mOffset, compiled->second) << name;
        if (slot)
          interfaceChecks += member.mOffset == compiled->second;
        else
          memberChecks += member.mOffset == compiled->second;
      }
      EXPECT_EQ(slots, type.interfaceBase ? 1 : 0);
      EXPECT_EQ(loaded, expected);
      // A type with nothing of its own takes its base's size; an interface base adds to it.
      if (bound->mParent && type.interfaceBase)
      {
        EXPECT_GT(bound->mSize, bound->mParent->mSize);
      }
      else if (bound->mParent && expected.empty())
      {
        EXPECT_EQ(bound->mSize, bound->mParent->mSize);
      }
    }
  }
  EXPECT_EQ(creators, 304);
  EXPECT_EQ(sizeChecks, 382);
  EXPECT_EQ(memberChecks, 1705);
  // The avatar logics, player brains and their proxies that add a game interface.
  EXPECT_EQ(interfaceChecks, 18);
}

TEST_F(GameTableTest, OnlyTheFiveClassesBindFunctionsOfTheirOwn)
{
  for (const ZTFamily& family : kFamilies)
  {
    for (size_t i = 0; i < family.count; ++i)
    {
      const ZTPartType& type = family.types[i];
      if (type.kind == EPK_Record)
        continue;
      SCOPED_TRACE(Narrow(type.name));
      ZOClass* theClass = ZFFindClass(DataPath(type.name).c_str());
      ASSERT_NE(theClass, nullptr);
      ZOClass* parent = static_cast<ZOClass*>(theClass->mParent);
      const int32 inherited = parent ? parent->mMemberFunctions.GetLength() : 0;
      const ZTBoundFunctions* bound = FunctionsOf(type.name);
      const std::vector<std::string> names = bound ? Words(bound->names) : std::vector<std::string>();
      ASSERT_EQ(theClass->mMemberFunctions.GetLength(), inherited + static_cast<int32>(names.size()));
      // The parent's entries first, at the parent's indices.
      for (int32 f = 0; f < inherited; ++f)
      {
        EXPECT_EQ(theClass->mMemberFunctions[f].mInvoke, parent->mMemberFunctions[f].mInvoke);
        EXPECT_EQ(theClass->mMemberFunctions[f].mParamBlockRecord,
                  parent->mMemberFunctions[f].mParamBlockRecord);
      }
      EXPECT_EQ(theClass->mReceiveFunctionMap.GetLength(), theClass->mMemberFunctions.GetLength());
      if (!bound)
        continue;
      EXPECT_EQ(inherited, bound->firstIndex);
      for (size_t f = 0; f < names.size(); ++f)
      {
        const int32 index = inherited + static_cast<int32>(f);
        int32 mapped = -1;
        EXPECT_TRUE(theClass->mReceiveFunctionMap.Get(ZUID(Wide(names[f]).c_str(), 1), mapped)) << names[f];
        EXPECT_EQ(mapped, index) << names[f];
        const ZCMemberFunction& entry = theClass->mMemberFunctions[index];
        EXPECT_EQ(entry.mInvoke != nullptr, bound->callbacks) << names[f];
        ZORecord* block = ZFFindRecord((u"Velmora.ZCPB" + Wide(names[f])).c_str());
        EXPECT_NE(block, nullptr) << names[f];
        EXPECT_EQ(entry.mParamBlockRecord, block) << names[f];
      }
    }
  }
}

TEST_F(GameTableTest, TheContainerDeclaresTheListedTypesAlone)
{
  std::set<std::u16string> listed;
  for (const ZTFamily& family : kFamilies)
    for (size_t i = 0; i < family.count; ++i)
      listed.insert(family.types[i].name);
  ZOObject* container = GetObject(ZUID(u"Velmora", 1), nullptr);
  ASSERT_NE(container, nullptr);
  std::set<std::u16string> declared;
  for (ZUObjectIterator<ZORecord> it(ZORecord::sClass, 0); it.IsValid(); it.Next())
  {
    ZORecord* type = it.GetCurrent();
    if (type->GetAbsoluteContainer() != container)
      continue;
    const std::u16string name = type->GetName().GetCString();
    EXPECT_EQ(listed.count(name), 1u) << "not a game type: " << Narrow(name.c_str());
    declared.insert(name);
  }
  EXPECT_EQ(declared, listed);
}

TEST_F(GameTableTest, EveryInterfaceCreatorStopsOnZero)
{
  alignas(16) static unsigned char memory[256] = {};
  int32 interfaces = 0;
  for (const ZTFamily& family : kFamilies)
  {
    for (size_t i = 0; i < family.count; ++i)
    {
      const ZTPartType& type = family.types[i];
      if (type.kind != EPK_Interface)
        continue;
      SCOPED_TRACE(Narrow(type.name));
      ++interfaces;
      const ZCTypeRow* row = RowOf(type.name);
      ASSERT_NE(row, nullptr);
      ASSERT_NE(row->mCreator, nullptr);
      EXPECT_DEATH(row->mCreator(memory), "Failure: 0 \n.*VelmoraHeaders");
    }
  }
  EXPECT_EQ(interfaces, 9);
}
}  // namespace
