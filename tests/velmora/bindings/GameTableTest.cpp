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
// Holds a hand-written picture of the game's types and compares it with what the binding produced.
// The first test needs no loaded types: it adds the rows up and checks the totals the later tests
// rely on. The fixture tests then walk the same families, find the binding row and the loaded type
// for an entry, and compare parent, size, members, offsets and functions. The helpers turn a
// table's short names into data paths and its blank-separated lists into words. A change to a type
// therefore has to be made in its row, in its family's count and in the totals.
enum ETableKind
{
  // A type with a creator, a size and members to compare. In the totals it is counted together
  // with the interfaces: 304 classes are 295 of these and 9 interfaces.
  ETK_Class,
  // Found as a class and given a creator like one, but its row carries no base, no members and no
  // size check. Its creator is expected to stop the program, which the last test checks for the
  // nine interfaces.
  ETK_Interface,
  // Found as a record and not as a class, with no creator to compare. The rows of this kind have
  // no base. There are 87 of them: the 41 parameter blocks and 46 records spread over the other
  // six families.
  ETK_Record,
};

// One expected type. Rows are plain constant data, so the tables can be added up without a running
// engine. The order of rows does not matter to the checks, because a base is looked up by its
// path: SkirmishAssaultGameLogic stands before the row of its own parent.
struct ZTTableType
{
  // The short name, without the container. It finds the binding row as it stands and the loaded
  // type once the container's prefix is added. It may appear once over all the families together,
  // which the first test checks.
  const char16_t* name;
  // Chooses which checks a row gets. An interface drops out of the layout test after its creator
  // is compared, and a record drops out of the function test.
  ETableKind kind;
  // This is a full path with its container, because a parent may belong to the engine or to the
  // game. Writing a short name here would make the lookup fail.
  const char16_t* base;           // the data path of the primary base, null for none
  // Also a full path, always in the game's own container, since the layout test cuts the first
  // eight characters off to get the slot's name. Of the rows, 18 fill it in: each of the nine
  // interfaces is taken by a class and by its proxy. A filled value makes the test expect one more
  // compiled member than the list names, and a size larger than the parent's.
  const char16_t* interfaceBase;  // the game interface a class adds as its second base
  // False in the nine interface rows and true in the other 382. That is why the number of size
  // checks equals the number of classes without interfaces plus the records.
  bool sizeCheck;
  // The order counts, because the loaded members are compared as a sequence. Long lists are joined
  // from several literals, so each piece but the last must end in a blank. Without it two names
  // fuse into one, the family's count comes out one short and the comparison with the loaded type
  // fails too. An empty text means that the type adds nothing of its own. An interface's
  // function-table slot does not belong in the list.
  const char* members;  // own members in declared order, blank-separated
};

// Ships, turrets, guns, projectiles and the records they hold.
const ZTTableType kShipTypes[] = {
    {u"SkirmishEntity", ETK_Class, u"Engine.ZEDestructibleRigidMeshEntity", nullptr, true,
     "mLastAttacker mShotsFired mMuzzles mInventory mMaxEnergy mEnergyRegeneration mHealthRegen "
     "mTimeBetweenHomingTargetUpdates mDamageScaler mNeedsHomingTargetUpdate mNextHomingTargetUpdate "
     "mCurrentHomingTarget mLastAttackers mLastHealers mEnergy mGunStrength mIsShooting "
     "mIsShootingSecondary mDerivedMaterial mCachedShieldRegenMod mCachedEnergyRegenMod "
     "mForceReplicateShotFromPrimaryWeapon mForceReplicateShotFromSecondaryWeapon "
     "mHasForcedShotSinceLastPeriodicReplication"},
    {u"SkirmishShip", ETK_Class, u"Velmora.SkirmishEntity", nullptr, true,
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
    {u"EscapePod", ETK_Class, u"Velmora.SkirmishShip", nullptr, true,
     "mEjectSpeed mInvulnerableTime mLocalPlayerRespawnPointParticle mNonLocalPlayerRespawnPointParticle "
     "mDontAllowSpawnPoints mEjectSound mWarpOutSound mEscapedSuccessfully mCurrentRespawnTrigger "
     "mParentShipTemplate mTimeEjected mNextRecalcTime mHasPlayedEjectSound mDistanceToNearestSafeZone "
     "mVectorToSafeZone mRespawnTriggers"},
    {u"SkirmishFlagShip", ETK_Class, u"Velmora.SkirmishShip", nullptr, true,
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
    {u"SkirmishMissileFrigate", ETK_Class, u"Velmora.SkirmishShip", nullptr, true,
     "mChargingMeshDonk mChargingDonk mChargeCooldown mChargingSound mChargeAbortedSound "
     "mFullyChargedLoopSound mChargedSoundDonk mChargedSoundTransitionTime mIsFullyCharged mIsCharging "
     "mTimeHasCharged mChargedSoundVolume mKetChargeDerivedMaterial mChargingDerivedMaterial "
     "mActiveParticleIndex"},
    {u"SkirmishRammer", ETK_Class, u"Velmora.SkirmishShip", nullptr, true,
     "mCollisionDamage mSplashDamage mSplashDamageRadius mCollisionSound mShipCollisionSound "
     "mExplosionParticleEffect mShouldExplodeWhenCollidingWithOwnFaction mShouldSplashDamageThePlayer "
     "mShouldDamageOwnFaction mControllerVibrateAmountOnCollision mControllerVibrateDurationOnCollision "
     "mDidWeCollideWithAShip mShipWeRammedInto"},
    {u"SkirmishSupportShip", ETK_Class, u"Velmora.SkirmishShip", nullptr, true,
     "mAuraDonk mBeams mAuraDerivedMaterial mNoTargetLoopSound mLoopingHarmSoundDonk mLoopingHealSoundDonk "
     "mHealPointsTimeThreshold mHealTimeBonusValue mStartingAuraDonkSize mBeamGun mIsHealing "
     "mHealStartTime"},
    {u"SkirmishTurret", ETK_Class, u"Velmora.SkirmishEntity", nullptr, true,
     "mTargetingRadius mMaxYaw mFiringSound mTimeSinceLastReplication mInitialForwardDir mInitialRotation"},
    {u"DecoyPowerupDecoyShip", ETK_Class, u"Engine.ZEEntity", nullptr, true,
     "mOnOwnerDeathEffect mOnOwnerDeathSound mOnTimeExpiredEffect mOnTimeExpiredSound mOnHitEffetct "
     "mOnHitSound mMainShipOffsetDirection mMainShipOffsetBoundingRadiusMultiplier mDecoyLifedDuration "
     "mDecoyFadeOutPeriod mDecoyFadeOutBlinksPerSecond mShipWeAreDecoyFor mTrail mTrailLight "
     "mEngineSoundDonk mEngineBoostSoundDonk mHowDidWeDie mReflectionPlanePoint mReflectionPlaneNormal "
     "mIsFadingAway"},
    {u"SkirmishGun", ETK_Class, u"Engine.ZOInventoryObject", nullptr, true,
     "mTimeBetweenShots mBullets mTurretLevels mTimeOfLastShot mStrength mCurrentTriggerID"},
    {u"Skirmish360Gun", ETK_Class, u"Velmora.SkirmishGun", nullptr, true, "mShootingFovInDegrees"},
    {u"SkirmishFighterGun", ETK_Class, u"Velmora.SkirmishGun", nullptr, true,
     "mSpreadYaw mTimeBetweenMissileFires mTimeOfLastMissileFire mStyleLevels"},
    {u"SkirmishFlagShipGun", ETK_Class, u"Velmora.SkirmishGun", nullptr, true,
     "mUseReticleAim mVexbeamLevels mTorpedoLevels mVexbeamStrength"},
    {u"SkirmishMineGun", ETK_Class, u"Velmora.SkirmishGun", nullptr, true, "mMines"},
    {u"SkirmishMissileFrigateGun", ETK_Class, u"Velmora.SkirmishGun", nullptr, true,
     "mMissiles mLastShotTime"},
    {u"SkirmishSupportBeamGun", ETK_Class, u"Velmora.SkirmishGun", nullptr, true,
     "mBeams mNoTargetFireSound mTargetedEntities mStartOfLock"},
    {u"SkirmishSupportConeGun", ETK_Class, u"Velmora.SkirmishGun", nullptr, true,
     "mCones mIsLockedOn mLockedOnTarget"},
    {u"SkirmishSupportGun", ETK_Class, u"Velmora.SkirmishGun", nullptr, true, "mAuras"},
    {u"SkirmishSupportPermaConeGun", ETK_Class, u"Velmora.SkirmishGun", nullptr, true,
     "mCones mShouldSeeCone mShouldSeeConeAlways"},
    {u"SkirmishTorpedoGun", ETK_Class, u"Velmora.SkirmishGun", nullptr, true, "mExplodeLocationOffset"},
    {u"SkirmishBullet", ETK_Class, u"Engine.ZEEntity", nullptr, true,
     "mRotateBasedOnMovement mSpeed mDamage mDamageToFlagShipScaler mDamageToBomberScaler "
     "mDamageToFighterScaler mDamageToMissileFrigate mEnergyCost mOriginalTimeToLive mShootSound mFaction "
     "mCanCollideWithProjectiles mIsInert mSkirmhole mSkirmholeTraversalDistance mWormholeRoll "
     "mWormholeRollSpeed mTriggerID mSlowMoMultiplier"},
    {u"SeekingBullet", ETK_Class, u"Velmora.SkirmishBullet", nullptr, true,
     "mMaxSeekRadius mTurningSpeed mTarget"},
    {u"FlarionTorpedoBullet", ETK_Class, u"Velmora.SeekingBullet", nullptr, true,
     "mSoundFire mFlyingSoundDonk mExplosionSound"},
    {u"VirusPowerupBullet", ETK_Class, u"Velmora.SeekingBullet", nullptr, true, ""},
    {u"UmbriteBullet", ETK_Class, u"Velmora.SkirmishBullet", nullptr, true,
     "mMaxDistanceToTravel mBlackholeToUse mSpawnLocation mIsSkirmholeMode"},
    {u"SkirmishFighterMissile", ETK_Class, u"Velmora.SkirmishBullet", nullptr, true,
     "mFrequency mAmplitude mSpawnLocation mTimeFlying mOriginalRotation mCachedFlightDir mCachedCrossDir "
     "mShotSpeed"},
    {u"SkirmishFighterSmartMissile", ETK_Class, u"Velmora.SkirmishBullet", nullptr, true,
     "mMaxAcceleration mHomingRadius mTarget"},
    {u"SkirmishMissileFrigateBullet", ETK_Class, u"Velmora.SkirmishBullet", nullptr, true,
     "mChargeTime mEnergyForFullCharge mMaxDamageAtFullCharge mMinDamageAtNoCharge mSuperShotSound "
     "mHitShipSound mDestroyedSound mMaxChargeBulletParticle "
     "mFullyChargedControllerVibrateAmountOnCollision mFullyChargedControllerVibrateDurationOnCollision "
     "mDidHitShip mIsFullyCharged"},
    {u"SkirmishMine", ETK_Class, u"Velmora.SkirmishBullet", nullptr, true,
     "mDamageRadius mParticleEffect mSound mProximityMine mNumberOfMinelets mMineletTemplate "
     "mMinMineletVelocity mMaxMineletVelocity"},
    {u"SkirmishMinelet", ETK_Class, u"Velmora.SkirmishMine", nullptr, true,
     "mIsHoming mHomingRadius mTimeToArm mMineletDeceleration mMaxHomingAcceleration mTarget"},
    {u"SkirmishDisguiseMine", ETK_Class, u"Velmora.SkirmishMine", nullptr, true,
     "mDisguisedDonk mExplosionTriggerRadius mMineCloakSound mMineRevealSound mAboutToDetonate"},
    {u"SkirmishDisguisedProximityMine", ETK_Class, u"Velmora.SkirmishMine", nullptr, true, ""},
    {u"SkirmishMissleCommandProjectile", ETK_Class, u"Velmora.SkirmishMine", nullptr, true,
     "mSmallerExplosionRadius mBiggerExplosionRadius mSmallerExplosionDamage mBiggerExplosionDamage "
     "mWarningTemplate mWarning mLocationToDie"},
    {u"SkirmishMissleCommandWarning", ETK_Class, u"Engine.ZEEntity", nullptr, true, ""},
    {u"FlagshipDrawer", ETK_Class, u"Engine.ZOUIExternalDrawerProxy", nullptr, true, "mOwner"},
    {u"TurretLevel", ETK_Record, nullptr, nullptr, true,
     "mNumberOfTurretsActive mShotsPerSecond mTrackingSpeed mDamagePerShot mRadiusToAttackTo"},
    {u"FighterGunStyle", ETK_Record, nullptr, nullptr, true,
     "mEnergyPerShot mNumberOfGunsToFire mUseSpreadShot mFireDummyMissiles mFireHomingMissiles mShootSound "
     "mDummyMissileSound mHomingMissileSound mDummyMissileTemplate mHomingMissileTemplate mBulletsToUse "
     "mMuzzlesToUse"},
    {u"VexbeamLevel", ETK_Record, nullptr, nullptr, true,
     "mDamagePerVexbeam mNumberOfVexbeamsToFire mVexbeamEndpointRadius mRadiusToAutoFire"},
    {u"TorpedoLevel", ETK_Record, nullptr, nullptr, true, "mNumberToFire mDelayBetweenShots mSpreadDegree"},
    {u"BeamGunLevel", ETK_Record, nullptr, nullptr, true,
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
    {u"ConeGunLevel", ETK_Record, nullptr, nullptr, true,
     "mRadiusOfLock mRadiusOfCone mHalfAngleOfCone mCostToFirePerSecond mHarmHealthAsteroids "
     "mHealHealthFlagship mHealHealthBomber mHealHealthFighter mHealHealthSupport mHealHealthEscapePod "
     "mHealEnergyFlagship mHealEnergyBomber mHealEnergyFighter mHealEnergySupport mHealEnergyEscapePod "
     "mHarmHealthFlagship mHarmHealthBomber mHarmHealthFighter mHarmHealthSupport mHarmHealthEscapePod "
     "mHarmEnergyFlagship mHarmEnergyBomber mHarmEnergyFighter mHarmEnergySupport mHarmEnergyEscapePod"},
    {u"SupportLevel", ETK_Record, nullptr, nullptr, true,
     "mRadius mCostToFirePerSecond mHarmHealthAsteroids mHealHealthFlagship mHealHealthBomber "
     "mHealHealthFighter mHealHealthSupport mHealHealthEscapePod mHealEnergyFlagship mHealEnergyBomber "
     "mHealEnergyFighter mHealEnergySupport mHealEnergyEscapePod mHarmHealthFlagship mHarmHealthBomber "
     "mHarmHealthFighter mHarmHealthSupport mHarmHealthEscapePod mHarmEnergyFlagship mHarmEnergyBomber "
     "mHarmEnergyFighter mHarmEnergySupport mHarmEnergyEscapePod"},
    {u"SkirmishMuzzle", ETK_Record, nullptr, nullptr, true,
     "mFlashDonk mLocation mFlashEmissiveEffectDuration mFlashEmmisiveEffectChannelToUse "
     "mFlashEmissiveEffectIntensity mFlashEmissiveEffectTimeToLive"},
    {u"SkirmishImpactDamage", ETK_Record, nullptr, nullptr, true,
     "mLowerBoundForce mUpperBoundForce mDamage mCollisionMaterial mCollisionParticle"},
    {u"SkirmishShipDamagedEffectsManager", ETK_Record, nullptr, nullptr, true, "mDamagedEffects"},
    {u"SkirmishShipDamagedEffect", ETK_Record, nullptr, nullptr, true,
     "mEffectParticleSystem mPhParticleSystem mLocation mRotation mShouldOrientToHitLocation "
     "mHealthThreshold mEffectDonk mPhEffectDonk"},
    {u"SkirmishShipInterpolationState", ETK_Record, nullptr, nullptr, true,
     "mIsInterpolating mLastReplicationTime mInterpolationDuration mLastReplicatedYaw mUnused "
     "mLastReplicatedLocation mLastReplicatedVelocity mInterpolationStart mInterpolationEnd"},
    {u"BoostStatus", ETK_Record, nullptr, nullptr, true, "mBoostAcceleration mBoostStage mTotalBoost"},
    {u"SkirmishShipRollEffect", ETK_Record, nullptr, nullptr, true,
     "mCondition mAccelerationDegrees mMaxSpeedDegrees mDecelerationDegrees mReturnToUprightOnComplete "
     "mMinTurnSpeedDegrees mCurrentState"},
    {u"SkirmishShipTurret", ETK_Record, nullptr, nullptr, true, "mTarget mMuzzle"},
    {u"VexbeamDamageEvent", ETK_Record, nullptr, nullptr, true, "mEntity mDamage mHitRecord"},
    {u"FlagshipVexbeamImpactedEffect", ETK_Record, nullptr, nullptr, true,
     "mHitDonk mVexbeamParticleSystem mVexbeamSoundEffect"},
    {u"SkirmishTurretMuzzle", ETK_Record, nullptr, nullptr, true, "mFlashDonk mOffset"},
    {u"ObjectsUsedForShips", ETK_Record, nullptr, nullptr, true,
     "mTemplatesWhoUseTheseObjects mDispensedObjects"},
};

// Avatars, their logic and proxies, the player brains with their interfaces, formations and the
// bots' AI types.
const ZTTableType kPilotTypes[] = {
    {u"SkirmishAvatar", ETK_Class, u"Engine.ZOAvatar", nullptr, true,
     "mPointsCaptured mSkirmishAvatarLogic mPowerupCount mDamageDealtToFinalPoint mTotalXP mIsFirstSpawn "
     "mLastMainEntity mIsSafeToShowShipSelect mJustSwappedTeams mLastSurvivalGameRanking "
     "mExtraSurvivalLives"},
    {u"SkirmishAvatarLogicInterface", ETK_Interface, nullptr, nullptr, false, ""},
    {u"SkirmishAvatarLogic", ETK_Class, u"Engine.ZOAvatarLogic", u"Velmora.SkirmishAvatarLogicInterface",
     true,
     "mLocationsToHit mLocationToHitOffset mNumberOfTorpedosLeftToSpawn mTorpedoTimer mShipToSpawn "
     "mShipTemplates mTemporaryInventorySlots mChosenSpawnSpot mHasReleasedSpecialButtonSinceLastUse "
     "mDidJustRespawnFromEscapePod"},
    {u"SkirmishAvatarLogicProxy", ETK_Class, u"Engine.ZOAvatarLogicProxy",
     u"Velmora.SkirmishAvatarLogicInterface", true, ""},
    {u"SkirmishPlayerBrainInterface", ETK_Interface, nullptr, nullptr, false, ""},
    {u"SkirmishPlayerBrain", ETK_Class, u"Engine.ZOLocalBrain", u"Velmora.SkirmishPlayerBrainInterface", true,
     "mDesiredShipTemplate mLocationOfActiveWormhole mTimeTillRespawn mDurationThatLastEscapePodLived "
     "mTimeOfDeath"},
    {u"SkirmishPlayerBrainProxy", ETK_Class, u"Engine.ZOLocalBrainProxy",
     u"Velmora.SkirmishPlayerBrainInterface", true, ""},
    {u"SkirmishLocalHumanBrainInterface", ETK_Interface, nullptr, nullptr, false, ""},
    {u"SkirmishLocalHumanBrain", ETK_Class, u"Velmora.SkirmishPlayerBrain",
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
    {u"SkirmishLocalHumanBrainProxy", ETK_Class, u"Velmora.SkirmishPlayerBrainProxy",
     u"Velmora.SkirmishLocalHumanBrainInterface", true, ""},
    {u"SkirmishLocalAIBrainInterface", ETK_Interface, nullptr, nullptr, false, ""},
    {u"SkirmishLocalAIBrain", ETK_Class, u"Velmora.SkirmishPlayerBrain",
     u"Velmora.SkirmishLocalAIBrainInterface", true,
     "mDelayBetweenShotsByDifficulty mAvailableShips mShipSpawnInformation mDecoyDuration mAccelModifier "
     "mCanRespawn mBotDifficultyModifiers mApprovedPowerupsByDifficulty mGoalLocationForSurvivalFlee "
     "mAvatarWhoSpawnedUsIfDecoy mAIController mDecoySpawned mShipTemplateNumber mAttackTarget "
     "mDefendTarget mCurrentState mNeedsToRespawnShip mCapturePointLocationToOrbit mTimeOfShotCommand "
     "mTimeOfStopShotCommand mDurationOfFire mCooldownOfFire mOrbitDirection mHasOrbitBeenInited "
     "mSurvivalFlagshipOrbitDistance mSurvivalFighterIsInAttackRun"},
    {u"SkirmishLocalAIBrainProxy", ETK_Class, u"Velmora.SkirmishPlayerBrainProxy",
     u"Velmora.SkirmishLocalAIBrainInterface", true, ""},
    {u"SkirmishAIMasterBrain", ETK_Class, u"Engine.ZOObject", nullptr, true,
     "mAttackingPercents mDefendingPercents mRoamPercents mAIBrains mNextBrainToTick mAvailableArvBotNames "
     "mAvailableKetBotNames"},
    {u"SkirmishFormation", ETK_Class, u"Engine.ZONetworkObject", nullptr, true,
     "mFormationOffsets mIsInUse mLeader mWingmen"},
    {u"ZOAICSkirmishShipSpotter", ETK_Class, u"Engine.ZOAICSpotter", nullptr, true,
     "mShouldStayInWorldRadius mWorldBoundReturnDistance mWorldRadius"},
    {u"ZOAICSkirmishShipSupportSpotter", ETK_Class, u"Velmora.ZOAICSkirmishShipSpotter", nullptr, true,
     "mFriendlyShips"},
    {u"ZOAICSkirmishShipNavMeshInteractor", ETK_Class, u"Engine.ZOAICNavMeshInteractor", nullptr, true, ""},
    {u"ZOSAIBomberFlee", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSAISkirmishShipDefendCapturePoint", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mTetherFromTarget mWanderRadius mWanderSpeed mShouldAvoidObstacles"},
    {u"ZOSAISkirmishShipDefendTargetEntity", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mTetherFromTarget mWanderRadius mWanderSpeed mShouldAvoidObstacles"},
    {u"ZOSAISkirmishSupportShipDefendTarget", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"FormationOffset", ETK_Record, nullptr, nullptr, true, "mTier mWingOffset"},
    {u"SkirmishKeymapping", ETK_Record, nullptr, nullptr, true,
     "mPrimaryShot mSecondaryShot mUp mLeft mRight mDown mBoost mEject mSectorMap"},
    {u"SkirmishLastAttackers", ETK_Record, nullptr, nullptr, true, "mLastAttacker mAttackTime"},
    {u"SkirmishLastHealer", ETK_Record, nullptr, nullptr, true, "mLastHealer mHealTime"},
    {u"SkirmishBrainsWaitingToSpawn", ETK_Record, nullptr, nullptr, true, "mAvatarLogic mTimeSpawnRequested"},
    {u"ZCSkirmishShipAIBrainFactionSpawnInfo", ETK_Record, nullptr, nullptr, true, "mFaction mShipTemplates"},
    {u"ZCSkirmishShipAIBrainShipSpawnInfo", ETK_Record, nullptr, nullptr, true,
     "mMatchingShipTemplates mComponentTemplates"},
    {u"ZCSkirmishShipSurvivalDiveInfo", ETK_Record, nullptr, nullptr, true,
     "mDesiredAngle mDesiredLocation mStartingAngle mStartingLocation mDiveTransitionDuration "
     "mDiveStartTime mIsDiving mIsThisDiveOut mIsMovingToDesiredLocation mShouldUseBoosting "
     "mIsZoomingCamera mCameraStartingDistance mCameraDesiredDistance mCameraTransitionDuration"},
};

// Game logics, profile statistics, the capture volume, wormholes, hazards, depositories and depots.
const ZTTableType kRuleTypes[] = {
    {u"SkirmishGameLogic", ETK_Class, u"Engine.ZOGameLogic", nullptr, true,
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
    {u"SkirmishAssaultGameLogic", ETK_Class, u"Velmora.SkirmishCapturePointGameLogic", nullptr, true,
     "mRoundsToPlay mFirstAttacker mHostRoundEndedMenu mClientRoundEndedMenu mTimeUntilAutoSwitchSides "
     "mCurrentRoundNumber mAttackingFaction mDefendingFaction mFirstRoundPointsTaken mFirstRoundTimeTaken "
     "mSecondRoundPointsTaken mSecondRoundTimeTaken"},
    {u"SkirmishCapturePointGameLogic", ETK_Class, u"Velmora.SkirmishGameLogic", nullptr, true, ""},
    {u"ShipSpecificScoreboardInfo", ETK_Record, nullptr, nullptr, true, "mShipTemplates mScoreboards"},
    {u"SkirmishTicketedCapturePointGameLogic", ETK_Class, u"Velmora.SkirmishGameLogic", nullptr, true,
     "mTicketsToStartWith mTimeBetweenTicketReplication mTimeToNextTicketReplicate"},
    {u"SkirmishDeathMatchGameLogic", ETK_Class, u"Velmora.SkirmishGameLogic", nullptr, true, ""},
    {u"SkirmishCaptureTheFlagGameLogic", ETK_Class, u"Velmora.SkirmishGameLogic", nullptr, true, ""},
    {u"SkirmishCoopDefenseGameLogic", ETK_Class, u"Velmora.SkirmishGameLogic", nullptr, true,
     "mAIFaction mPlayerFaction mMaxLives mWaveSpeedMultiplier mWaveDamageMultiplier mWaveHealthMultiplier "
     "mWaveEnergyRegenMultiplier mWaveHealthRegenMultiplier mAimModifier mCurrentWave mStationDamage "
     "mLivesLeft"},
    {u"SkirmishStationDefenseGameLogic", ETK_Class, u"Velmora.SkirmishGameLogic", nullptr, true, ""},
    {u"SkirmishWormholeRunGameLogic", ETK_Class, u"Velmora.SkirmishGameLogic", nullptr, true, ""},
    {u"SkirmishSurvivalGameLogic", ETK_Class, u"Velmora.SkirmishGameLogic", nullptr, true,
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
    {u"SkirmishSurvivalStats", ETK_Record, nullptr, nullptr, true,
     "mScoreCandyPickups mEnemiesSpawned mShotsHit mShotHitTriggerIDs mTriggerID"},
    {u"PerShipStats", ETK_Record, nullptr, nullptr, true,
     "mDeathsBy mSecondsIn mKillsOf mShotsFired mShotsLanded mTurretsDestroyed mCommonPickupsCollected "
     "mCapturePointsCaptured mKMTravelled mWormholesEntered mSurvivalScore"},
    {u"PerProfileStats", ETK_Record, nullptr, nullptr, true,
     "mPerShipStats mDeathsByBot mKillsOfBot mAstralBlastCount mQuantumTorpeodCount mWingmanCount "
     "mCloakCount mInvincibilityCount mCoopGameCount mConquestCount mDeathmatchCount mAssaultCount "
     "mConquestWins mDeathmatchWins mAssaultWins mLongestKillStreakInMP mMostKillsInMatch "
     "mMostDeathsInMatch mMostCapturesInMatch mFastestAssaultCompletionSeconds mSecondsWithoutDyingInMP "
     "mLongestTimeInCoop mConquestCaptures mDeathmatchKills mEscapePodRespawnStreak mHasAcademyGraduate "
     "mHasDiedFromALockingCapturePoint mRecentSurvivalScore mRecentSurvivalShipIndex "
     "mHasSupportShipEverHealedUs mHasEverPickedUpAScorePickup mKeymap"},
    {u"ZECaptureVolume", ETK_Class, u"Engine.ZERigidMeshEntity", nullptr, true,
     "mLockArmDonks mMaxLockArmRotation mLockArmSpeedModifier mLockedPointMeshDonk mTicketsPerSecond "
     "mOnlyFactionThatCanCapture mNeverDecay mFactionThatCanCaptureWhenLocked mTimeToCapture "
     "mMultiplierPerExtraShip mPercentCaptured mPointsPerSecond mCaptureDecayPerSecond "
     "mUnderFactionControl mIsLocked mBaseFlashDuration mLockIconTexture mLockArmMesh "
     "mSecondsUntilLockedPointCloses mHasLostControlSinceLastCaptureAwarded mFaction mPreviousFaction "
     "mContestingFaction mFactionCaptureColors mCapturingFaction mContestedString mArvenianCaptureSound "
     "mKethrinCaptureSound mTimeWhenLockedCaptureCloses mCapturingSoundVolume mLockArmDerivedMaterials "
     "mDerivedMaterials mCurIconFlashTime mReverseFlashDir mCurIconColor mMiniMapIcon mMiniMapHalfWidth "
     "mMiniMapHalfHeight mMiniMapLockIcon mMiniMapLockHalfWidth mMiniMapLockHalfHeight"},
    {u"SkirmishAssaultTargetEntity", ETK_Class, u"Engine.ZEDestructibleRigidMeshEntity", nullptr, true,
     "mIsGoal mRadiusOfTargetForBots"},
    {u"SkirmishSinglePlayerHub", ETK_Class, u"Engine.ZEDestructibleRigidMeshEntity", nullptr, true, ""},
    {u"RespawnTrigger", ETK_Class, u"Engine.ZEEntity", nullptr, true,
     "mFaction mCurrentPlayersInZone mEffectWhileVisible mIsEnabled"},
    {u"SkirmishBlackhole", ETK_Class, u"Engine.ZEEntity", nullptr, true,
     "mPullForce mFatalDistance mDamageDistance mDamageToDeal mMaxSpeedOfAttractedObjects mLastDamageTime"},
    {u"TripWireBooey", ETK_Class, u"Engine.ZEEntity", nullptr, true,
     "mMaxDistanceBetweenBooeys mMovementSpeed mDurationOfDebuff mDesiredShipRotations mWireBeam "
     "mOtherBooey mPrimaryBooey"},
    {u"WarpBuffer", ETK_Class, u"Engine.ZERigidMeshEntity", nullptr, true, ""},
    {u"SkirmishFlagDepository", ETK_Class, u"Engine.ZEEntity", nullptr, true, "mFaction mScoreIncrement"},
    {u"SkirmishHealthNub", ETK_Class, u"Engine.ZEEntity", nullptr, true,
     "mHealthPerSecond mRadius mPickupRadius mMaxInFrame mAvg mLastTimeTicked mDepositoryLocation "
     "mDepositoryFound mWhoDroppedUsAtDepository"},
    {u"SkirmishHealthNubDepository", ETK_Class, u"Engine.ZEEntity", nullptr, true, ""},
    {u"SkirmishUmbriteDepot", ETK_Class, u"Engine.ZEEntity", nullptr, true,
     "mFaction mDropOffSound mTargetedSprite mCanBeStolenFrom mTemplateUsedToSpawn mCount"},
    {u"SkirmishFlagInventoryObjectDepot", ETK_Class, u"Engine.ZEInventoryObjectDepot", nullptr, true,
     "mActive mFaction mMapFlagTexture"},
    {u"SkirmishPlannedInventoryObjectDepot", ETK_Class, u"Engine.ZEBaseInventoryObjectDepot", nullptr, true,
     "mShipsForObjects mPercentHealthToGive mPercentEnergyToGive mGiveToPlayersOfTheSameFaction "
     "mRadiusToDistributesTo"},
    {u"SkirmishRandomInventoryObjectDepot", ETK_Class, u"Engine.ZEBaseInventoryObjectDepot", nullptr, true,
     "mShipsForObjects mDespawnEffect mDespawnSound"},
    {u"WormholeTrigger", ETK_Class, u"Engine.ZEEntity", nullptr, true,
     "mSkirmhole mUseSkirmholesRandomly mAlwaysOpen mShouldSuckInTouchingShipsWhenClosing mIsDuckPond "
     "mOpeningDuration mOpenDuration mClosingDuration mWormholeZOffset mWormholeSpawnSound "
     "mTimeBeganOpening mTimeToFinishOpening mTimeToBeginClosing mTimeToFinishClosing "
     "mCurrentOpenSkirmhole mTriggerState mIndexToUse"},
    {u"Skirmhole", ETK_Class, u"Engine.ZEEntity", nullptr, true,
     "mExitWormholeTrigger mOpeningPositionalSound mClosingPositionalSound mLightToDisable "
     "mBulletLifeModifier mCachedChildrenInfo mInternalShips mMinSpeedMultiplier mMaxSpeedMultiplier "
     "mDurationToRemainOpenAfterShipExits mState mCurrentlyControllingTrigger "
     "mIsCurrentlyControlledByEntranceTrigger mAnimStartTime mAnimEndTime mTimeToCloseAfterShipExits"},
    {u"SkirmholeChildInfo", ETK_Record, nullptr, nullptr, true,
     "mDistanceToCenter mTValue mRollAngle mEntity"},
    {u"SkirmholeDonk", ETK_Class, u"Engine.ZOCurveDonk", nullptr, true,
     "mCachedPoints mDistBetweenCachedPoints mVertsPerCrossSection mCrossSectionCount mUVTiling mMaterial "
     "mRadius mMaxSkinDistance mVisibleButNotEnteredSkinDist mMovedAndExitedSkinDist "
     "mSkinDistanceIncreaseSpeed mJumpToFullSkinDistanceAtDistance mOpenAnimationRatio mNormalCache "
     "mHasEverBeenSkinned mRenderUnit mMaterialToUse mTotalVertCount mTotalIndexCount mPrevSkinDistance"},
    {u"SkirmholePoint", ETK_Record, nullptr, nullptr, true, "mQuatRot mPos mOuterRollAngle mDeltaTheta"},
    {u"WormholeBoostPad", ETK_Class, u"Engine.ZOTimedInventoryObject", nullptr, true,
     "mTimeToHitMaxSpeed mTimeToHitNormalSpeed mSpeedBoost mPreviousVelocity mPreviousTopSpeed"},
};

// Script operations, triggers, the out-variable and the spawn configuration.
const ZTTableType kScriptTypes[] = {
    {u"ZOSVGetCurrentPowerupName", ETK_Class, u"Engine.ZOStrudelOutVariable", nullptr, true, ""},
    {u"ZOSpawnGroup", ETK_Class, u"Engine.ZOObject", nullptr, true,
     "mShipsInGroup mAIStylePerShip mSpawnSeperationDistance"},
    {u"ZOSpawnWave", ETK_Class, u"Engine.ZOObject", nullptr, true,
     "mSpawnGroups mUseRandomGroups mTotalNumberToSpawn mMaxShipsAllowedInGame mMinTimeToSpawn "
     "mMaxTimeToSpawn"},
    {u"ZOSOSkirmishSpawnBotPlayerPowerup", ETK_Record, nullptr, nullptr, true, "mPowerupTemplate mQuantity"},
    {u"ZOSOSetHealthRechargeRate", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mRechargeRate mToggleWithOriginalRate"},
    {u"ZOSOMoveToShipProjectedPostion", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mShouldAvoidObstacles"},
    {u"ZOSOShipIsAtWormholeEnterance", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOIsEscapePodDieing", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOCloseWormhole", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, "mWormholeTrigger"},
    {u"ZOSODisableRespawnTrigger", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mRespawnTriggerToDisable"},
    {u"ZOSODisableSpawnPoint", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mGeneratorsToDisable"},
    {u"ZOSOEnableRespawnTrigger", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mRespawnTriggerToEnable"},
    {u"ZOSOEnableSpawnPoint", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, "mGeneratorsToEnable"},
    {u"ZOSOGetNearestEntityOfClass", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mClassesToMatch mFactionRelation"},
    {u"ZOSOGetNearestRespawnObject", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mShouldConsiderFlagships"},
    {u"ZOSOGetPlayerRankIndex", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mGetPreviousShipInsteadOfCurrent"},
    {u"ZOSOGetPlayerShipIndex", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mGetPreviousShipInsteadOfCurrent"},
    {u"ZOSOGiveSpecialPowerUp", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, "mPowerupToGive"},
    {u"ZOSOMakeShipDiveIn", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mDesiredDirectionToFace mAlsoMoveShipToDesiredLocation mDesiredLocation mTransitionTime "
     "mCameraAlsoZoomIn mCameraDesiredDistanceFromShip mCameraTransitionTime mShouldUseBoosting"},
    {u"ZOSOMakeShipDiveOut", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mTransitionTime mCameraTransitionTime"},
    {u"ZOSOOpenWormhole", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mWormholeTrigger mAlwaysOpen"},
    {u"ZOSORespawnSkirmishShip", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, "mTemplateToUse"},
    {u"ZOSOSetEntityVisibility", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, "mIsInvisible"},
    {u"ZOSOSetFactionMessage", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mFaction mMessage mSound mPriority mLocalOnly"},
    {u"ZOSOSetHackShipSelectScreenOffset", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mHackShipSelectScreenOffset"},
    {u"ZOSOShipWormholeRoll", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, "mDesiredRoll"},
    {u"ZOSOShouldBomberFire", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mDifficultyOnHealthModifier"},
    {u"ZOSOSkirmishAIPriorities", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mFaction mAttackPercent mDefendPercent mWanderPercent"},
    {u"ZOSOSkirmishFighterUpdateDesiredAimedAtLocation", ETK_Class, u"Engine.ZOStrudelOperation", nullptr,
     true, "mAttackPriority mMaxGoalValue mMaxValue mDifficultyOnHealthModifier"},
    {u"ZOSOSkirmishFlagShipUpdateAimedAtLocation", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mAttackPriority mSimulatedReticleRange mShootDistanceModifier mShootDistanceModifierWhileCloaked "
     "mDifficultyOnHealthModifier mMaxGoalValue mMaxValue"},
    {u"ZOSOSkirmishFrigateUpdateAimedAtLocation", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mShootDistanceModifier mShootDistanceModifierWhileCloaked mDifficultyOnHealthModifier mMaxGoalValue "
     "mMaxValue mChargeThreshold"},
    {u"ZOSOSkirmishShipGetBestCapturePoint", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mShouldAttackPoints"},
    {u"ZOSOSkirmishShipGetBestPickup", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, "mPriority"},
    {u"ZOSOSkirmishShipGetBestPriorityTarget", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mPriority"},
    {u"ZOSOSkirmishSpawnBotPlayer", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mFaction mPowerupLevel"},
    {u"ZOSOSkirmishSupportShipShouldFire", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mAttackPriority"},
    {u"ZOSOSkirmishSurvivalBomberFindAndPursueTarget", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     "mBoostDistance"},
    {u"ZOSOSkirmishSurvivalFighterFindAndPursueTarget", ETK_Class, u"Engine.ZOStrudelOperation", nullptr,
     true, "mDistanceToStartAttackRun"},
    {u"ZOSOSkirmishSurvivalFlagshipFindAndPursueTarget", ETK_Class, u"Engine.ZOStrudelOperation", nullptr,
     true, "mOrbitDistance mOrbitVariance"},
    {u"ZOSOSkirmishSurvivalFrigateFindAndPursueTarget", ETK_Class, u"Engine.ZOStrudelOperation", nullptr,
     true, "mLeashDistance"},
    {u"ZOSOSkirmishSurvivalSupportFindAndPursueTarget", ETK_Class, u"Engine.ZOStrudelOperation", nullptr,
     true, "mMaxRange mMinRange mRangeToFlee"},
    {u"ZOSOToggleShooting", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, "mShooting"},
    {u"ZOSOAddBot", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOAreShipsClosing", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOBomberDoesTargetBlockProjectedTarget", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOBomberFollowTarget", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOBomberReturnProjectedTarget", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOBoostControl", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOCanRespawn", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOChangeControls", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOEjectControl", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOEscapePodFindFaceToFlee", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOEscapePodNearestEnemy", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOFiringControl", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOFlashScores", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOFlyingControl", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOFormationControl", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOGetAttackingFaction", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOGetAverageNumberOfTeamPickups", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOGetDefendingFaction", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOGetUISelectedAvatar", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOGrabAIState", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOGrabGameType", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOIncrementBotDifficultyModifiers", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOKillPickups", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOLevelUp", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOLoadSkirmishShip", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOLoadXP", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOLockCaptureVolume", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOMorvath", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOOpenSelectedLeaderboardProfile", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSORemoveBot", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOResetGameSettings", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSetMaxNumberOfSurvivalAI", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSetPlayerMessage", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSetShipTemplate", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOShipTryToEnterWormhole", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSignalUIClosed", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishAIAttack", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishAIDefend", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishGetAllBots", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishGetSpottedEnemy", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishIsEntityAttackable", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishIsEntityHealable", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishKillAllBots", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipGetBestStation", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipGetBestTurret", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipGetCurrentDefenseTarget", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipGetSpottedPowerup", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipHasPowerup", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipNavMeshClearPath", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipNavMeshFollowSetPath", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipNavMeshGetBestTargetAnywhere", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     ""},
    {u"ZOSOSkirmishShipNavMeshHasPath", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipNavMeshSetPathToEntity", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipNavMeshSetPathToLocation", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipShouldPickupPowerup", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishShipUsePowerupIfAble", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishSupportShipGetBestTarget", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSkirmishSurvivalRammerFindAndPursueTarget", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true,
     ""},
    {u"ZOSOSpawnSkirmhole", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSpecialPickupControl", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOStartScoreTally", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSwitchScores", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSwitchTeam", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOToggleFlagInventoryObjectDepot", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOUnLockCaptureVolume", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOUpdateAutoSwitchSidesValue", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOUseCurrentPowerup", ETK_Class, u"Engine.ZOStrudelOperation", nullptr, true, ""},
    {u"ZOSOSetEnergyRechargeRate", ETK_Class, u"Velmora.ZOSOSetHealthRechargeRate", nullptr, true, ""},
    {u"ZOSOSpawnController", ETK_Class, u"Engine.ZOStrudelSustainedOperation", nullptr, true,
     "mIsEnabled mTimeBetweenWaves mAIBrainsSpawned"},
    {u"ZOSOTimedEnemySpawner", ETK_Class, u"Engine.ZOStrudelSustainedOperation", nullptr, true,
     "mTimeToSpawnEnemies mNumberOfEnemiesToSpawn mListOfEnemiesToSpawn mSpawnPoint mSpawnInterval "
     "mTimeToSpawn mEnemiesSpawned mSpawnOffset"},
    {u"ZOSTPlayerEnterExitWormhole", ETK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, "mEntering"},
    {u"ZOSTPointCaptured", ETK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, "mFactionsThatTrigger"},
    {u"ZOSTPointLost", ETK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, "mFactionsThatTrigger"},
    {u"ZOSTFlagCaptured", ETK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerBoosted", ETK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerDies", ETK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerGetsCommonPickup", ETK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerGotSpecialPickup", ETK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerInBreakApartMode", ETK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerJoinedFormation", ETK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerLeftFormation", ETK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerOpenedSectorMap", ETK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerRespawnsFromEscapePod", ETK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerShotDownShip", ETK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerSpawn", ETK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTPlayerUsedSpecialPickup", ETK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTShipEnteredWormhole", ETK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTShipExitedWormhole", ETK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTShipSpawned", ETK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTWormholeClosed", ETK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTWormholeOpened", ETK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
    {u"ZOSTWormholeWarmingUp", ETK_Class, u"Engine.ZOStrudelTrigger", nullptr, true, ""},
};

// The prototype games.
const ZTTableType kPrototypeTypes[] = {
    {u"BaseTransporterPiece", ETK_Class, u"Engine.ZEEntity", nullptr, true,
     "mOffset mType mDestructTime mFinalDestination mStartingLocation mStartMovementTime"},
    {u"BodyTransporterPiece", ETK_Class, u"Velmora.BaseTransporterPiece", nullptr, true, ""},
    {u"BombTransporterPiece", ETK_Class, u"Velmora.BaseTransporterPiece", nullptr, true, ""},
    {u"HeadTransporterPiece", ETK_Class, u"Velmora.BaseTransporterPiece", nullptr, true, ""},
    {u"HipsTransporterPiece", ETK_Class, u"Velmora.BaseTransporterPiece", nullptr, true, ""},
    {u"LegsTransporterPiece", ETK_Class, u"Velmora.BaseTransporterPiece", nullptr, true, ""},
    {u"TransporterPointer", ETK_Class, u"Engine.ZEEntity", nullptr, true, ""},
    {u"TransporterGameLogic", ETK_Class, u"Engine.ZOGameLogic", nullptr, true,
     "mColumns mNumColumns mNumRows mNumStartingRows mActiveColumn mActiveRow mLevel mIsGameOver mPads "
     "mVerticalOffset mRandomSet mVexbeamSound mTransportSound mTransportedSet mLastBombTime"},
    {u"TransporterAvatarLogicInterface", ETK_Interface, nullptr, nullptr, false, ""},
    {u"TransporterAvatarLogic", ETK_Class, u"Engine.ZOAvatarLogic",
     u"Velmora.TransporterAvatarLogicInterface", true, ""},
    {u"TransporterAvatarLogicProxy", ETK_Class, u"Engine.ZOAvatarLogicProxy",
     u"Velmora.TransporterAvatarLogicInterface", true, ""},
    {u"TransporterPlayerBrainInterface", ETK_Interface, nullptr, nullptr, false, ""},
    {u"TransporterPlayerBrain", ETK_Class, u"Engine.ZOLocalBrain", u"Velmora.TransporterPlayerBrainInterface",
     true, ""},
    {u"TransporterPlayerBrainProxy", ETK_Class, u"Engine.ZOLocalBrainProxy",
     u"Velmora.TransporterPlayerBrainInterface", true, ""},
    {u"ZCTransporterColumn", ETK_Record, nullptr, nullptr, true, "mPieces"},
    {u"KlonkPart", ETK_Class, u"Engine.ZEEntity", nullptr, true,
     "mFacingAxis mUpAxis mDesiredWorldFacingAxis mDesiredWorldUpAxis mWorldJoint"},
    {u"KlonkArm", ETK_Class, u"Velmora.KlonkPart", nullptr, true, "mArmJoint"},
    {u"KlonkBall", ETK_Class, u"Velmora.KlonkPart", nullptr, true, "mDriveAmount mStrafeAmount"},
    {u"KlonkCore", ETK_Class, u"Velmora.KlonkPart", nullptr, true, ""},
    {u"KlonkHead", ETK_Class, u"Velmora.KlonkPart", nullptr, true, "mNeckJoint"},
    {u"KlonkSkirt", ETK_Class, u"Velmora.KlonkPart", nullptr, true, ""},
    {u"KlonkPlayerBrain", ETK_Class, u"Engine.ZOLocalBrain", nullptr, true,
     "mBall mSkirt mCore mHead mLeftArm mRightArm mRightStick"},
    {u"KlonkTestGameLogic", ETK_Class, u"Engine.ZOGameLogic", nullptr, true, ""},
    {u"KlonkAvatarLogicInterface", ETK_Interface, nullptr, nullptr, false, ""},
    {u"KlonkAvatarLogic", ETK_Class, u"Engine.ZOAvatarLogic", u"Velmora.KlonkAvatarLogicInterface", true, ""},
    {u"KlonkAvatarLogicProxy", ETK_Class, u"Engine.ZOAvatarLogicProxy", u"Velmora.KlonkAvatarLogicInterface",
     true, ""},
    {u"Vorp", ETK_Class, u"Engine.ZEEntity", nullptr, true,
     "mIsFreeMoving mXRotRate mYRotRate mVorpColorIndex"},
    {u"PlayerPackageMan", ETK_Class, u"Velmora.Vorp", nullptr, true, "mLandSpeed mFootAcceleration"},
    {u"VorpGameLogic", ETK_Class, u"Engine.ZOObject", nullptr, true, ""},
    {u"VorpPlayerBrain", ETK_Class, u"Engine.ZOLocalBrain", nullptr, true,
     "mDesiredCamVelocity mInputDirection mInputRotation mTestMeshEntity"},
    {u"CommandoPlayerBrain", ETK_Class, u"Engine.ZOLocalBrain", nullptr, true,
     "mDesiredCamVelocity mInputDirection mInputRotation mTestMeshEntity"},
    {u"JeepPlayerBrain", ETK_Class, u"Engine.ZOLocalBrain", nullptr, true,
     "mBody mRightStick mCameraMode mDesiredCamVelocity mInputDirection mHeading mInputRotation "
     "mJeepEntity mPackageMan mIsDriving mIsRunningTo mRoutePoint mRotationSpeed mOldVelocity"},
    {u"JeepTestGameLogic", ETK_Class, u"Engine.ZOGameLogic", nullptr, true, ""},
    {u"JeepAvatarLogicInterface", ETK_Interface, nullptr, nullptr, false, ""},
    {u"JeepAvatarLogic", ETK_Class, u"Engine.ZOAvatarLogic", u"Velmora.JeepAvatarLogicInterface", true, ""},
    {u"JeepAvatarLogicProxy", ETK_Class, u"Engine.ZOAvatarLogicProxy", u"Velmora.JeepAvatarLogicInterface",
     true, ""},
    {u"InterpTestGameLogic", ETK_Class, u"Engine.ZOGameLogic", nullptr, true, ""},
    {u"InterpTestAvatarLogicInterface", ETK_Interface, nullptr, nullptr, false, ""},
    {u"InterpTestAvatarLogic", ETK_Class, u"Engine.ZOAvatarLogic", u"Velmora.InterpTestAvatarLogicInterface",
     true, ""},
    {u"InterpTestAvatarLogicProxy", ETK_Class, u"Engine.ZOAvatarLogicProxy",
     u"Velmora.InterpTestAvatarLogicInterface", true, ""},
    {u"PackageAttackAvatarLogic", ETK_Class, u"Engine.ZOAvatarLogic", nullptr, true, ""},
    {u"PackageAttackPlayerBrain", ETK_Class, u"Engine.ZOLocalBrain", nullptr, true,
     "mDesiredCamVelocity mInputDirection mInputRotation mTestMeshEntity mJumpState mInitialJumpVelocity "
     "mJumpTimer mJumpPower"},
    {u"PackageAttackPlayerEntity", ETK_Class, u"Engine.ZEEntity", nullptr, true,
     "mIsFreeMoving mXRotRate mYRotRate mVorpColorIndex mLandSpeed mFootAcceleration"},
};

// Pickups, powerups and their effects, the universe map, the HUD and the message records.
const ZTTableType kPickupTypes[] = {
    {u"PermaPowerup", ETK_Class, u"Engine.ZOInventoryObject", nullptr, true, ""},
    {u"PermaShieldPowerup", ETK_Class, u"Velmora.PermaPowerup", nullptr, true,
     "mMaxShieldPowerup mShieldRegenPowerup"},
    {u"PermaSpeedPowerup", ETK_Class, u"Velmora.PermaPowerup", nullptr, true,
     "mSpeedPowerup mYawPowerup mAccelerationPowerup"},
    {u"SkirmishEnergyRegen", ETK_Class, u"Velmora.PermaPowerup", nullptr, true,
     "mMaxEnergyPowerup mEnergyRegenPowerup"},
    {u"SkirmishFirepowerPickup", ETK_Class, u"Velmora.PermaPowerup", nullptr, true,
     "mWeaponLevel mReticleMovement"},
    {u"SkirmishFullHealth", ETK_Class, u"Engine.ZOInventoryObject", nullptr, true, ""},
    {u"SkirmishLooper", ETK_Class, u"Engine.ZOInventoryObject", nullptr, true, ""},
    {u"SkirmishUmbrite", ETK_Class, u"Engine.ZOInventoryObject", nullptr, true, ""},
    {u"SkirmishScoreCandy", ETK_Class, u"Engine.ZOInventoryObject", nullptr, true,
     "mPointsAwarded mCandyPickupSound"},
    {u"SkirmishFlagInventory", ETK_Class, u"Engine.ZOInventoryObject", nullptr, true,
     "mDepotTemplate mTimeBeforeAutoRespawn mSourceDepot"},
    {u"SkirmishShieldPowerup", ETK_Class, u"Engine.ZOTimedInventoryObject", nullptr, true, "mFactor"},
    {u"SkirmishSpeedPowerup", ETK_Class, u"Engine.ZOTimedInventoryObject", nullptr, true, "mFactor"},
    {u"WarpBufferSpeedPowerup", ETK_Class, u"Velmora.SkirmishSpeedPowerup", nullptr, true,
     "mCachedRecoveryRate"},
    {u"EMPDebuff", ETK_Class, u"Engine.ZOTimedInventoryObject", nullptr, true, ""},
    {u"SkirmishGambitPowerup", ETK_Class, u"Engine.ZOInventoryObject", nullptr, true,
     "mIcon mTimeUsed mActiveTime mAutoUseCondition mCanUseWhileDieing mAutoUseDamageTakenFraction "
     "mUseSound"},
    {u"SkirmishGambitPowerupEffectGiver", ETK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true,
     "mEffectToGive"},
    {u"AstralStormPowerup", ETK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true,
     "mRadiusToDamage mDamageToDispense mEffectToReplicate mSoundToReplicate mExplosionKnockbackVelocity"},
    {u"BlueshellPowerup", ETK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true, ""},
    {u"DecoyPowerup", ETK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true, "mDecoyTemplate"},
    {u"DisguisedProximityMinePowerup", ETK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true,
     "mProximityMineTemplate"},
    {u"FlarionTorpedoPowerup", ETK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true,
     "mTorpedoCount mTorpedoTemplate"},
    {u"ProximityMinePowerup", ETK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true, ""},
    {u"SpreadBlastPowerup", ETK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true, ""},
    {u"TripWirePowerup", ETK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true, ""},
    {u"UmbriteSpecialPickup", ETK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true,
     "mBulletTemplate mTargetedDepot"},
    {u"VirusPowerup", ETK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true, ""},
    {u"WarpBufferPowerup", ETK_Class, u"Velmora.SkirmishGambitPowerup", nullptr, true,
     "mWarpBufferTimeToLive"},
    {u"SkirmishGambitPowerupEffect", ETK_Class, u"Engine.ZOTimedInventoryObject", nullptr, true, ""},
    {u"CloakPowerupEffect", ETK_Class, u"Velmora.SkirmishGambitPowerupEffect", nullptr, true,
     "mTwinkleInLastSeconds mTwinkleInterval"},
    {u"EnergyFluxPowerupEffect", ETK_Class, u"Velmora.SkirmishGambitPowerupEffect", nullptr, true, ""},
    {u"InvulnerabilityPowerupEffect", ETK_Class, u"Velmora.SkirmishGambitPowerupEffect", nullptr, true, ""},
    {u"SlowMoPowerupEffect", ETK_Class, u"Velmora.SkirmishGambitPowerupEffect", nullptr, true,
     "mSpeedMultiplier mSoundToPlay mOriginalGameSpeed mInverseSpeedMultiplier"},
    {u"SurvivalModeWeaponOverdrivePowerupEffect", ETK_Class, u"Velmora.SkirmishGambitPowerupEffect", nullptr,
     true, "mEnergyRegenerationMod mHealthRegenMod mStandardBulletRefireMod mMissileForFighterRefireMod"},
    {u"WarpSpeedPowerupEffect", ETK_Class, u"Velmora.SkirmishGambitPowerupEffect", nullptr, true,
     "mSpeedMultiplier"},
    {u"WeaponOverdrivePowerupEffect", ETK_Class, u"Velmora.SkirmishGambitPowerupEffect", nullptr, true,
     "mOverdriveDamageMultiplier"},
    {u"VirusPowerupModeDrawer", ETK_Class, u"Engine.ZOUIExternalDrawerProxy", nullptr, true, ""},
    {u"VirusPowerupMode", ETK_Record, nullptr, nullptr, true, "oneint"},
    {u"ZCInventoryObjectsAllowedByDifficulty", ETK_Record, nullptr, nullptr, true, "mAcceptablePowerups"},
    {u"SkirmishUniverseMapBeacon", ETK_Class, u"Engine.ZEEntity", nullptr, true, "mBeaconID"},
    {u"SkirmishUniverseMapCamera", ETK_Class, u"Engine.ZECamera", nullptr, true, ""},
    {u"SkirmishUniverseMapMarker", ETK_Class, u"Engine.ZEEntity", nullptr, true, "mIconAppearance"},
    {u"ZCUniverseMapIconAppearance", ETK_Record, nullptr, nullptr, true,
     "mCaption mCaptionColor mTexture mTextureColor mSize mAlpha mOrientToEntity"},
    {u"SkirmishUniverseMapQuadrant", ETK_Class, u"Engine.ZEQuadrant", nullptr, true,
     "mClassesToCache mHasCachedCameras mCameras mCachedEntities"},
    {u"SkirmishUniverseMapFullScreen", ETK_Record, nullptr, nullptr, true,
     "mSwitchTimeTo mSwitchTimeFrom mMinMapDisplayTime mUIBlendStartPercent mFont mBackgroundImage "
     "mOverlayImage mShipLocatorLinesColor mCaptionPositions mThePingAudioSource mMapDisplayStartTime "
     "mOwner mIsEnabled mShouldBeExiting mTransitionInterp mCurrentQuadrant mDestinationCamera mDrawer"},
    {u"SkirmishUniverseMapMini", ETK_Record, nullptr, nullptr, true,
     "mFont mBackgroundImage mOverlayImage mClippingMask mOutOfBoundsIcon mDistressRingIcon "
     "mDistressRingAnimatedIcon mOutOfBoundsIconMinSizeDistance mOutOfBoundsIconMinSize "
     "mOutOfBoundsIconMaxSize mDistressRingAnimatedMinSize mDistressRingAnimatedMaxSize "
     "mDistressRingAnimatedTime mScreenBorderColor mMapRadius mCaptionPositions mOpacity "
     "mCameraHeightAboveMainEntity mCameraFOVy mMiniMapRange mIsEnabled mOwner mDrawer mCurrentQuadrant"},
    {u"ZCUniverseMapDrawState", ETK_Record, nullptr, nullptr, true, "mIcons mFont mCaptionPositions"},
    {u"ZCUniverseMapEntityIconInfo", ETK_Record, nullptr, nullptr, true,
     "mViewerCondition mEntityCondition mAppearance"},
    {u"ZCUniverseMapIconEntityCondition", ETK_Record, nullptr, nullptr, true,
     "mEntityClass mDispenseCase mTemplates mFactionFlags mFactionRelationToViewer mBeaconID "
     "mShipInDistress"},
    {u"ZCUniverseMapSkirmishShipIconInfo", ETK_Record, nullptr, nullptr, true,
     "mFaction mOutOfBoundsIcon mDistressRingIcon mDistressRingAnimatedIcon mSize mAlpha mOrientToShip "
     "mOutOfBoundsIconMinSizeDistance mOutOfBoundsIconMinSize mOutOfBoundsIconMaxSize "
     "mDistressRingAnimatedMinSize mDistressRingAnimatedMaxSize mDistressRingAnimatedTime"},
    {u"ZOUIMiniMapUIElement", ETK_Class, u"Engine.ZOUIElement", nullptr, true, "mOwnerMiniMap"},
    {u"ZOUIUniverseMapDrawer", ETK_Class, u"Engine.ZOUIElement", nullptr, true,
     "mCrosshairStereoscopicDepth mOwnerUniverseMap"},
    {u"ZOUISkirmishHUDOverlay", ETK_Class, u"Engine.ZOUIElement", nullptr, true,
     "mOwnerShip mMaxDistanceToDraw mMaxDistanceAtFullAlpha mDistanceMulScale mOverlayDimensions "
     "mOverlayTexture mMaxDistanceBehindToDraw mPlayerNameFont mNameStereoscopicDepth mOwnerBrain"},
    {u"ZOUIScoreBoardHandler", ETK_Class, u"Engine.ZOUIEventHandler", nullptr, true,
     "mMaxRowsToBuffer mListContainerID mStatusMessageElementID mTitleElementID mTotalScoreElementID "
     "mRetrievingStatsMessage mNoStatsFoundMessage mPlayerHasNotPostedYetMessage "
     "mNoFriendsStatsFoundMessage mNotOnlineMessage mNoLeaderboardsFoundMessage mFriendsFilterLabel "
     "mSelfFilterLabel mAllFilterLabel mTotalScoreCountLabel mStartInputRepeatTime mFinalInputRepeatTime "
     "mInputRepeatAccelerationRate mMinTimeBetweenBuffers mCurrentPageTopItem mLeaderboard mListContainer "
     "mStatusMessageElement mTitleElement mTotalScoreElement mFilter mDesiredRowToHighlight "
     "mNumVisibleContainerRows mAutoScrollAmount mRemainingScrollTime mCurrentInputRepeatTime "
     "mRemainingTimeTillNextBuffer mWantsToBuffer"},
    {u"ZCMessageRecord", ETK_Record, nullptr, nullptr, true, "mPriority mMessage mTimeReceived"},
    {u"ZCSoundMessageRecord", ETK_Record, nullptr, nullptr, true,
     "mPriority mMessage mTimeReceived mSoundToPlay"},
};

// The parameter blocks of the user functions: the inputs, then the result.
const ZTTableType kParameterBlocks[] = {
    {u"ZCPBTryToEnterWormhole", ETK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBSetXPAndLoadOut", ETK_Record, nullptr, nullptr, true, "inXP mReturnValue"},
    {u"ZCPBEnableRudderControl", ETK_Record, nullptr, nullptr, true, "inEnable mReturnValue"},
    {u"ZCPBUpdateVexbeamMode", ETK_Record, nullptr, nullptr, true, "inVexbeamMode mReturnValue"},
    {u"ZCPBEjectEscapePod", ETK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBTestSpewPowerup", ETK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBLevelUpShip", ETK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBIncGunStrength", ETK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBDecGunStrength", ETK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBJoinFormation", ETK_Record, nullptr, nullptr, true, "inShipToJoinFormationWith mReturnValue"},
    {u"ZCPBLeaveFormation", ETK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBFireMissile", ETK_Record, nullptr, nullptr, true, "inDieLocation mReturnValue"},
    {u"ZCPBStartFiringMissiles", ETK_Record, nullptr, nullptr, true, "inDieLocation mReturnValue"},
    {u"ZCPBSetAimInput", ETK_Record, nullptr, nullptr, true, "inAimInput mReturnValue"},
    {u"ZCPBSetShipToSpawn", ETK_Record, nullptr, nullptr, true, "inShipTemplate mReturnValue"},
    {u"ZCPBLeftWormhole", ETK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBSetHealthRegenRate", ETK_Record, nullptr, nullptr, true, "inRegenRate mReturnValue"},
    {u"ZCPBSetEnergyRegenRate", ETK_Record, nullptr, nullptr, true, "inRegenRate mReturnValue"},
    {u"ZCPBGiftGambitPowerup", ETK_Record, nullptr, nullptr, true, "inPowerup mReturnValue"},
    {u"ZCPBSetFakeThrust", ETK_Record, nullptr, nullptr, true, "inFakeThrust mReturnValue"},
    {u"ZCPBFlashShields", ETK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBSetFakeSmoke", ETK_Record, nullptr, nullptr, true, "inFakeSmoke mReturnValue"},
    {u"ZCPBKillMe", ETK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBToggleShipControls", ETK_Record, nullptr, nullptr, true, "inDesiredControlState mReturnValue"},
    {u"ZCPBEnteredWormhole", ETK_Record, nullptr, nullptr, true, "iEntered mReturnValue"},
    {u"ZCPBHandlePowerupReceived", ETK_Record, nullptr, nullptr, true, "inGambitPowerup mReturnValue"},
    {u"ZCPBHandleRandomPickupReceived", ETK_Record, nullptr, nullptr, true,
     "inPermaPowerup inNewPickupCount mReturnValue"},
    {u"ZCPBHandleUmbriteDroppedOff", ETK_Record, nullptr, nullptr, true, "inDropDepot mReturnValue"},
    {u"ZCPBResetDamageFlash", ETK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBClearPlayerMessage", ETK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBSetWarpView", ETK_Record, nullptr, nullptr, true, "inLookLocation mReturnValue"},
    {u"ZCPBWasKilledByCaptureVolume", ETK_Record, nullptr, nullptr, true, "mReturnValue"},
    {u"ZCPBSetPlayerMessage", ETK_Record, nullptr, nullptr, true, "inCode mReturnValue"},
    {u"ZCPBSetPlayerMessageWithString", ETK_Record, nullptr, nullptr, true, "inString mReturnValue"},
    {u"ZCPBSetFactionMessage", ETK_Record, nullptr, nullptr, true,
     "inString inSound inPriority mReturnValue"},
    {u"ZCPBHandleKilledAnEntity", ETK_Record, nullptr, nullptr, true,
     "inEntityKilled inKilledAvatar inKilledShipType inKillerShipType mReturnValue"},
    {u"ZCPBHandleAssistKillAnEntity", ETK_Record, nullptr, nullptr, true, "inAssistedAvatar mReturnValue"},
    {u"ZCPBHandleKilledBy", ETK_Record, nullptr, nullptr, true,
     "inKillerAvatar inKillerShipType inMyOldShipType mReturnValue"},
    {u"ZCPBSetSkirmhole", ETK_Record, nullptr, nullptr, true, "inSkirmhole mReturnValue"},
    {u"ZCPBSetEnteringWormholeState", ETK_Record, nullptr, nullptr, true, "inSkirmhole mReturnValue"},
    {u"ZCPBSetExitingWormholeState", ETK_Record, nullptr, nullptr, true, "mReturnValue"},
};
// A table together with its length and the number of members its rows should name. Keeping the
// tables in one list lets the tests cover the types with the same double loop, so a new table
// takes part as soon as it has an entry in that list.
struct ZTFamily
{
  // The table's own identifier, used as the trace text when a check of the first test fails inside
  // this family.
  const char* name;
  const ZTTableType* types;
  // Has to be stored beside the pointer, because the array's length is lost once the table is held
  // as a pointer. The loops have no end marker to stop at.
  size_t count;
  // Written by hand and compared with the words actually found in the rows. It narrows an error in
  // the grand total down to one table. Function-table slots are not included, because the rows do
  // not list them.
  int32 memberChecks;  // the family's own-member checks
};
// Builds an entry from the table's identifier: the text form becomes the name and the two sizeof
// values give the row count. It must be given the array itself, since with a pointer the division
// would yield a wrong count without any message.
#define ZT_FAMILY(table, checks)                            \
  {                                                         \
#table, table, sizeof(table) / sizeof(table[0]), checks \
  }
// The counts add up to the total used by two tests: 741 + 208 + 318 + 97 + 80 + 185 + 76 = 1705.
// Adding a member to a type means raising its family's number here and the total in both tests.
// The 76 of the parameter blocks are 41 results and 35 inputs.
const ZTFamily kFamilies[] = {
    ZT_FAMILY(kShipTypes, 741),      ZT_FAMILY(kPilotTypes, 208),    ZT_FAMILY(kRuleTypes, 318),
    ZT_FAMILY(kScriptTypes, 97),     ZT_FAMILY(kPrototypeTypes, 80), ZT_FAMILY(kPickupTypes, 185),
    ZT_FAMILY(kParameterBlocks, 76),
};

// The classes that bind user functions of their own: their first own index (after the parent's
// entries), whether the entries run a callback, and the names in binding order.
struct ZTBoundFunctions
{
  // The short name, in the same form as in the family tables. The first test checks that it is
  // listed there, so a misspelt name cannot leave a class's functions unchecked.
  const char16_t* type;
  // Equals the number of entries the parent class has, because own functions are appended after
  // the inherited ones. A name's final index is this number plus its position in the list: KillMe
  // is at 6 + 22 = 28 in the avatar logic, and SetExitingWormholeState at 1 + 2 = 3 in the ship. A
  // function added to a parent shifts the own entries up, and with them the indices that travel in
  // call messages.
  int32 firstIndex;
  // True where an entry must hold a function to invoke, false where it must hold none. The two
  // proxy classes are the false ones: their entries exist for the index and the parameter block.
  bool callbacks;
  // Blank-separated like the member lists, with the same need for a blank at the end of each
  // joined piece. The position of a name decides its expected index, so sorting or regrouping the
  // list would make the index checks fail.
  const char* names;
};
// Shared by the proxy and the real avatar logic. The two must bind the same names at the same
// positions, since the sender writes an index and not a name: index 17 has to mean FireMissile in
// both classes. The list has 23 names, which take the indices 6 to 28.
const char kAvatarLogicCalls[] =
    "TryToEnterWormhole SetXPAndLoadOut EnableRudderControl UpdateVexbeamMode EjectEscapePod "
    "TestSpewPowerup LevelUpShip IncGunStrength DecGunStrength JoinFormation LeaveFormation FireMissile "
    "StartFiringMissiles SetAimInput SetShipToSpawn LeftWormhole SetHealthRegenRate SetEnergyRegenRate "
    "GiftGambitPowerup SetFakeThrust FlashShields SetFakeSmoke KillMe";
// Shared by the human brain and its proxy for the same reason. The 15 names follow four inherited
// entries and take the indices 4 to 18, so SetFactionMessage, the twelfth, is at 15.
const char kHumanBrainCalls[] =
    "ToggleShipControls EnteredWormhole HandlePowerupReceived HandleRandomPickupReceived "
    "HandleUmbriteDroppedOff ResetDamageFlash ClearPlayerMessage SetWarpView WasKilledByCaptureVolume "
    "SetPlayerMessage SetPlayerMessageWithString SetFactionMessage HandleKilledAnEntity "
    "HandleAssistKillAnEntity HandleKilledBy";
// A class missing from this list is expected to have its parent's entries and no more, which the
// function test checks for the other classes and the interfaces. The names add up to 23 + 23 + 15
// + 3 + 15 = 79. The ship's three functions have a single row, while the other two lists are used
// twice.
const ZTBoundFunctions kBoundFunctions[] = {
    {u"SkirmishAvatarLogicProxy", 6, false, kAvatarLogicCalls},
    {u"SkirmishAvatarLogic", 6, true, kAvatarLogicCalls},
    {u"SkirmishLocalHumanBrainProxy", 4, false, kHumanBrainCalls},
    {u"SkirmishShip", 1, true, "SetSkirmhole SetEnteringWormholeState SetExitingWormholeState"},
    {u"SkirmishLocalHumanBrain", 4, true, kHumanBrainCalls},
};

// Splits a member or function list into its names, in order. The stream skips runs of blanks, so
// leading, trailing or doubled blanks produce no empty words, and an empty text gives an empty
// list. Callers use that empty list directly as the expected members of a type that declares none.
std::vector<std::string> Words(const char* inText)
{
  std::istringstream in(inText);
  std::vector<std::string> words;
  // The extraction itself is the loop's condition: it fails once no word is left, so the last name
  // is kept and no empty one is added after it.
  for (std::string word; in >> word;)
    words.push_back(word);
  return words;
}

// Turns a UTF-16 name into the narrow text used in trace messages and in comparisons with the
// words of the tables.
std::string Narrow(const char16_t* inText)
{
  // Null becomes an empty string, because building a string from a null pointer is not allowed and
  // a row's base may be null.
  return inText ? ZTestNarrow(std::u16string(inText)) : std::string();
}

// The way back from a word of a table to UTF-16, for lookups by name or path.
std::u16string Wide(const std::string& inText)
{
  // Each narrow character becomes one wide character of the same value. That is correct for plain
  // ASCII, which the names in these tables are, and it would not decode a multi-byte character.
  return std::u16string(inText.begin(), inText.end());
}

// Puts the game's container in front of a short name, so SkirmishShip becomes
// Velmora.SkirmishShip. It must not be given a base or an interface base from a row, since those
// already carry their container and would get a second one.
std::u16string DataPath(const char16_t* inName)
{
  return std::u16string(u"Velmora.") + inName;
}

// Finds the expected functions of a class, or null when the class binds none of its own. Null is
// an ordinary answer here, not an error: the function test takes it to mean that the class has its
// inherited entries alone. The pointer refers to the constant table, so it stays valid for the
// whole run.
const ZTBoundFunctions* FunctionsOf(const char16_t* inType)
{
  // The names are compared as strings, not as pointers, because equal literals in two tables need
  // not share an address.
  for (const ZTBoundFunctions& functions : kBoundFunctions)
    if (std::u16string(functions.type) == inType)
      return &functions;
  return nullptr;
}

// Finds the binding's own row for a short name, or null when the binding has none. The row
// supplies the compiled side of the comparison: the static type pointer, the kind, the creator,
// the compiled size and the visitor that reports member offsets. It is a plain linear search, run
// again for every type, and the pointer it returns leads into the module's row array.
const ZCTypeRow* RowOf(const std::u16string& inName)
{
  const ZCModuleTypes& module = ZFGetVelmoraModuleTypes();
  // The rows are bounded by the module's count, not by an end marker. The first row with the name
  // wins, so a second row of the same name would not be noticed here.
  for (int32 i = 0; i < module.mCount; ++i)
    if (inName == module.mRows[i].mName)
      return &module.mRows[i];
  return nullptr;
}

// The compiled offsets of the type's own members, by name, as the row's visit reports them.
std::map<std::string, uint32> CompiledOffsets(const ZCTypeRow& inRow)
{
  // Keyed by name, so the order in which the members are reported is lost. Order is checked on the
  // loaded type instead. A name reported twice would leave a single entry, and the map would then
  // be smaller than the layout test expects.
  std::map<std::string, uint32> offsets;
  // The visitor is passed as a plain function pointer with a context, so the lambda can capture
  // nothing and reaches the map through the context. The cast must name the same map type as the
  // variable whose address is passed at the end of the call.
  inRow.mVisitMembers(
      [](void* ioContext, const ZChar* inName, uint32 inOffset)
      {
        (*static_cast<std::map<std::string, uint32>*>(ioContext))[Narrow(inName)] = inOffset;
        // The callback gives the same answer for every member and never turns one down, so the map
        // holds whatever the row's visitor reports.
        return true;
      },
      &offsets);
  return offsets;
}

// Checks the tables against themselves, without the fixture and without a loaded type. It catches
// slips made while editing a row, such as a repeated type, a repeated member, a missing blank or a
// forgotten count. When it fails, the totals in the tests below cannot be trusted as expectations,
// so it is the one to look at first.
TEST(GameTableFiguresTest, TheTablesAddUpToTheFiguresOfTheBinding)
{
  int32 types = 0, classes = 0, interfaces = 0, records = 0, sizeChecks = 0, memberChecks = 0;
  // Collects the names over all the families, since the types share one container and a name may
  // not recur in another table either. It is used again after the loop to check the classes that
  // bind functions.
  std::set<std::u16string> names;
  for (const ZTFamily& family : kFamilies)
  {
    SCOPED_TRACE(family.name);
    // Starts from zero for each family, so it can be compared with the family's own figure before
    // it is added to the grand total.
    int32 familyChecks = 0;
    for (size_t i = 0; i < family.count; ++i)
    {
      const ZTTableType& type = family.types[i];
      SCOPED_TRACE(Narrow(type.name));
      // The second part of an insertion's result is false when the name was already present. The
      // check does not stop the loop, so a repeated type is reported and still counted, which
      // makes the totals below wrong as well.
      EXPECT_TRUE(names.insert(type.name).second) << "listed twice";
      ++types;
      // The comparisons add 0 or 1. An interface counts as a class here and again in the next
      // line, so classes and records together give the number of types, while the interfaces have
      // to be subtracted where sizes are concerned.
      classes += type.kind != ETK_Record;
      interfaces += type.kind == ETK_Interface;
      records += type.kind == ETK_Record;
      sizeChecks += type.sizeCheck;
      // An interface is looked up and compared with nothing: no size, no member, no base.
      if (type.kind == ETK_Interface)
      {
        EXPECT_FALSE(type.sizeCheck);
        EXPECT_STREQ(type.members, "");
        EXPECT_EQ(type.base, nullptr);
      }
      // Splitting the list here uses the same helper as the layout test, so both see the same
      // names and a fused pair of words counts as one in both.
      const std::vector<std::string> members = Words(type.members);
      // A set drops repeated names, so the two sizes agree only when each name occurs once.
      // Members are later looked up by name, and a repeated one could not be told apart.
      EXPECT_EQ(std::set<std::string>(members.begin(), members.end()).size(), members.size())
          << "a member named twice";
      familyChecks += static_cast<int32>(members.size());
    }
    // Fails with the family's name in the trace. A wrong grand total alone would not tell which of
    // the seven tables was edited.
    EXPECT_EQ(familyChecks, family.memberChecks);
    memberChecks += familyChecks;
  }
  // The sum of the two kinds, 304 + 87. Of the 391 rows, 41 are parameter blocks and 350 belong to
  // the other six tables. Adding a type means raising this figure, the one for its kind and,
  // unless it is an interface, both of the 382 figures that follow.
  EXPECT_EQ(types, 391);
  EXPECT_EQ(classes, 304);
  EXPECT_EQ(interfaces, 9);
  EXPECT_EQ(records, 87);
  // 304 - 9 + 87 = 382: the types whose layout is compared. The next line reaches the same number
  // by counting the rows' own flags, so a flag set wrongly in a row makes the two disagree.
  EXPECT_EQ(classes - interfaces + records, 382);
  EXPECT_EQ(sizeChecks, 382);
  // The same figure is expected of the members whose offsets matched in the layout test. Here it
  // counts the names written in the tables, there the loaded members that agree with the compiled
  // ones.
  EXPECT_EQ(memberChecks, 1705);
  // One block for each distinct function: 23 of the avatar logic, 15 of the human brain and 3 of
  // the ship. A proxy and the class it stands for share their blocks, so this is less than the
  // number of bound entries counted next.
  EXPECT_EQ(sizeof(kParameterBlocks) / sizeof(kParameterBlocks[0]), 41u);
  int32 functions = 0;
  for (const ZTBoundFunctions& bound : kBoundFunctions)
  {
    // Each class that binds functions must also have a row in a family table, because the function
    // test starts from those rows. A class listed only among the bound functions would never be
    // visited there.
    EXPECT_EQ(names.count(bound.type), 1u) << Narrow(bound.type);
    functions += static_cast<int32>(Words(bound.names).size());
  }
  // 2 x 23 + 2 x 15 + 3 = 79. A function added to the avatar logic and its proxy raises this by
  // two and the number of parameter blocks by one.
  EXPECT_EQ(functions, 79);
}

using GameTableTest = ZTVelmoraTypesTest;

// Compares each table row with two sources at once: the binding row, which carries what the
// compiler laid out, and the loaded type, which carries what the data declares. Most checks let
// the test go on, so one run can report several differences, each with the type's name in the
// trace. The few that stop it guard pointers used right after them.
TEST_F(GameTableTest, EveryTypeIsBoundAsItsFamilyTableSays)
{
  // These count the checks that succeeded, not those attempted. The totals at the end therefore
  // also reveal checks that were skipped without a message of their own.
  int32 creators = 0, sizeChecks = 0, memberChecks = 0, interfaceChecks = 0;
  for (const ZTFamily& family : kFamilies)
  {
    for (size_t i = 0; i < family.count; ++i)
    {
      const ZTTableType& type = family.types[i];
      SCOPED_TRACE(Narrow(type.name));
      const ZCTypeRow* row = RowOf(type.name);
      // Has to stop the test, as the row is used on the lines that follow. The remaining types
      // then go unchecked, so a missing row should be repaired before other failures are judged.
      ASSERT_NE(row, nullptr) << "no row binds it";
      const std::u16string path = DataPath(type.name);
      // The row stores the address of the static type pointer, so the pointer is read here, after
      // the fixture has done its work. What comes out is what the binding left in the class's or
      // record's static member.
      ZORecord* bound = *row->mStaticType;
      ASSERT_NE(bound, nullptr);
      // A class is bound through sClass, a record through sRecord: each is found as its own kind only.
      EXPECT_EQ(ZFFindRecord(path.c_str()), bound);
      // The class lookup has to fail for a record, while the record lookup above succeeds for both
      // kinds, since a class is itself a record. A data type declared as the wrong kind is caught
      // here.
      EXPECT_EQ(ZFFindClass(path.c_str()) != nullptr, type.kind != ETK_Record);
      // Translates the table's kind into the binding's own enumeration. The two are separate
      // types, so they are matched case by case and not by their numbers.
      EXPECT_EQ(row->mKind, type.kind == ETK_Class       ? ETRK_Class
                            : type.kind == ETK_Interface ? ETRK_Interface
                                                         : ETRK_Record);
      if (type.kind != ETK_Record)
      {
        // The cast is valid because the kind was found not to be a record. Classes and interfaces
        // alone have a constructor to compare.
        ZOClass* theClass = static_cast<ZOClass*>(bound);
        EXPECT_NE(theClass->mInPlaceConstructor, nullptr);
        // The loaded class must hold the very creator its binding row names. Having some
        // constructor is not enough: another type's creator would build an object of the wrong
        // type in the memory meant for this one.
        EXPECT_EQ(theClass->mInPlaceConstructor, row->mCreator);
        // Interfaces are counted too, since this comes before they are skipped. The total is
        // therefore 304 and not 295.
        creators += theClass->mInPlaceConstructor != nullptr;
      }
      if (type.kind == ETK_Interface)
        continue;
      // The root class is built in, in no container: the others are found by their data path.
      ZORecord* base = !type.base                                        ? nullptr
                       : std::u16string(type.base) == u"Engine.ZOObject" ? ZOObject::sClass
                                                                         : ZFFindRecord(type.base);
      // Without this a misspelt base path would look up as null, and the comparison below would
      // pass for a type whose parent is null as well. A row without a base passes here at once.
      EXPECT_TRUE(!type.base || base) << Narrow(type.base);
      // The parent is the primary base alone. An interface base does not appear here: it shows up
      // as a slot among the members. On failure the parent that was actually found is printed with
      // its full path.
      EXPECT_EQ(bound->mParent, base) << Narrow(ZOObject::GetFullPath(bound->mParent).GetCString());
      if (type.sizeCheck)
      {
        // The loaded size is compared with the compiled one. If the loaded size were smaller,
        // memory reserved by it would not hold the object that the creator builds there.
        EXPECT_EQ(bound->mSize, row->mSize);
        sizeChecks += bound->mSize == row->mSize;
      }
      // The loaded type declares exactly the listed members, in their order, each at its compiled
      // offset. A class with an interface base also holds that base's function-table slot (the
      // object model's, not a member of the game's own): named after the interface, at the
      // base's compiled offset.
      const std::vector<std::string> expected = Words(type.members);
      // Skips the eight characters of the container's prefix, "Velmora.", so that
      // Velmora.SkirmishAvatarLogicInterface leaves SkirmishAvatarLogicInterface. Without an
      // interface base the name is empty, and a slot found on such a type fails both this
      // comparison and the slot count.
      const std::string slotName = type.interfaceBase ? Narrow(type.interfaceBase + 8) : "";
      // Filled in the order in which the loaded type declares its members, with the slot left out,
      // so it can be compared directly with the words of the row.
      std::vector<std::string> loaded;
      int32 slots = 0;
      const std::map<std::string, uint32> offsets = CompiledOffsets(*row);
      // The compiled side reports the interface slot as well, hence the one extra.
      // SkirmishAvatarLogic names ten members and so must report eleven, while its proxy names
      // none and must report one. A member present in the code but absent from both the table and
      // the data is noticed here, as the loop below walks the loaded members only.
      EXPECT_EQ(offsets.size(), expected.size() + (type.interfaceBase ? 1u : 0u)) << "compiled members";
      for (const ZCMemberVar& member : bound->mMemberVars)
      {
        const std::string name = ZTestNarrow(member.mID.ToString().GetCString());
        // A slot is recognised by its data type and not by its name. A slot under a wrong name is
        // therefore still counted as a slot and fails the name check, instead of turning up among
        // the ordinary members.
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
        // Looks up the compiled member by the loaded name, slots included. The map was built once
        // for the type, so its order has no influence here.
        const auto compiled = offsets.find(name);
        // Passing over an unknown name does not hide it. If the row does not list the name, the
        // comparison of the lists below fails; if the row does, the member is missing from the
        // count of matches and the final total falls short.
        if (compiled == offsets.end())
          continue;
        // The offset decides where the engine reads and writes the member in the object the
        // compiler laid out. Two members swapped in the data can leave the size unchanged, so the
        // size check alone would not find them.
        EXPECT_EQ(member.mOffset, compiled->second) << name;
        if (slot)
          interfaceChecks += member.mOffset == compiled->second;
        else
          memberChecks += member.mOffset == compiled->second;
      }
      // Exactly one slot for a class with an interface base and none otherwise. This catches a
      // slot that the data left out, which the loop above could not report because it never met
      // it.
      EXPECT_EQ(slots, type.interfaceBase ? 1 : 0);
      // Compares names and order together, so a missing, extra or moved member fails. The failure
      // output shows both lists in full, with the type's name in the trace.
      EXPECT_EQ(loaded, expected);
      // A type with nothing of its own takes its base's size; an interface base adds to it.
      if (bound->mParent && type.interfaceBase)
      {
        // Holds even where the class names no members of its own. SkirmishAvatarLogicProxy is such
        // a case: the function-table slot of the interface alone must make it larger than its
        // parent.
        EXPECT_GT(bound->mSize, bound->mParent->mSize);
      }
      else if (bound->mParent && expected.empty())
      {
        // For a type like VirusPowerupBullet, which adds neither a member nor an interface, the
        // size has to be that of its parent, SeekingBullet. A larger size would mean that
        // something was added in the code without a row entry. The branch is not reached for types
        // that do add members, because padding at the end of a parent can absorb them and no
        // simple relation holds.
        EXPECT_EQ(bound->mSize, bound->mParent->mSize);
      }
    }
  }
  // The totals come last and repeat the figures of the first test. They differ from it when a
  // check failed, when a member was passed over or when a table and the binding moved apart.
  // Reading them together with the traces above shows whether a difference belongs to a single
  // type.
  EXPECT_EQ(creators, 304);
  EXPECT_EQ(sizeChecks, 382);
  EXPECT_EQ(memberChecks, 1705);
  // The avatar logics, player brains and their proxies that add a game interface.
  EXPECT_EQ(interfaceChecks, 18);
}

// Walks all classes and interfaces, not just the five, and derives the expected number of
// functions from the parent. That way a function bound by a class outside the list is found as an
// extra entry. The indices matter beyond this test, because a call message carries a function's
// index and the receiver picks the entry by it.
TEST_F(GameTableTest, OnlyTheFiveClassesBindFunctionsOfTheirOwn)
{
  for (const ZTFamily& family : kFamilies)
  {
    for (size_t i = 0; i < family.count; ++i)
    {
      const ZTTableType& type = family.types[i];
      if (type.kind == ETK_Record)
        continue;
      SCOPED_TRACE(Narrow(type.name));
      // Looked up by path in the loaded data, without going through the binding row. The previous
      // test has already compared the two.
      ZOClass* theClass = ZFFindClass(DataPath(type.name).c_str());
      ASSERT_NE(theClass, nullptr);
      ZOClass* parent = static_cast<ZOClass*>(theClass->mParent);
      // Taken from the loaded parent and not from the table, so it covers engine classes that have
      // no row here. A class without a parent inherits nothing, and its whole list must then be
      // its own.
      const int32 inherited = parent ? parent->mMemberFunctions.GetLength() : 0;
      const ZTBoundFunctions* bound = FunctionsOf(type.name);
      // Empty for a class that binds nothing, so the length check that follows needs no separate
      // case: such a class must have as many entries as its parent. EscapePod, for one, has the
      // ship's one inherited entry and its three functions, four in all.
      const std::vector<std::string> names = bound ? Words(bound->names) : std::vector<std::string>();
      // Stops the test because the loops below index the list up to this length. It finds both a
      // function that was not bound and one that was bound without being listed.
      ASSERT_EQ(theClass->mMemberFunctions.GetLength(), inherited + static_cast<int32>(names.size()));
      // The parent's entries first, at the parent's indices.
      for (int32 f = 0; f < inherited; ++f)
      {
        // The callback and the block must be the very ones of the parent. Because inherited
        // entries keep their places, an index that is valid for the parent means the same function
        // in the derived class.
        EXPECT_EQ(theClass->mMemberFunctions[f].mInvoke, parent->mMemberFunctions[f].mInvoke);
        EXPECT_EQ(theClass->mMemberFunctions[f].mParamBlockRecord,
                  parent->mMemberFunctions[f].mParamBlockRecord);
      }
      // The map from names to indices has as many entries as the list. Together with the lookups
      // below this rules out leftover names, and also two functions sharing one name, which would
      // leave the map shorter.
      EXPECT_EQ(theClass->mReceiveFunctionMap.GetLength(), theClass->mMemberFunctions.GetLength());
      // The inherited part has been checked by now, and for a class without functions of its own
      // that is everything there is to compare.
      if (!bound)
        continue;
      // The count taken from the loaded parent must agree with the number written in the table. If
      // an engine class gains a function, this fails and shows that the game's own indices have
      // moved.
      EXPECT_EQ(inherited, bound->firstIndex);
      for (size_t f = 0; f < names.size(); ++f)
      {
        // Own entries follow the inherited ones in the order of the list. For SkirmishShip with
        // one inherited entry, SetSkirmhole is expected at 1, SetEnteringWormholeState at 2 and
        // SetExitingWormholeState at 3.
        const int32 index = inherited + static_cast<int32>(f);
        // Starts at -1, so a failed lookup cannot agree by accident with an expected index, which
        // is zero or more.
        int32 mapped = -1;
        // The key is built from the wide name and the number 1, as in the proxy tests. The
        // lookup's own result is checked as well, so a missing name is reported as missing and not
        // just as a wrong index.
        EXPECT_TRUE(theClass->mReceiveFunctionMap.Get(ZUID(Wide(names[f]).c_str(), 1), mapped)) << names[f];
        EXPECT_EQ(mapped, index) << names[f];
        const ZCMemberFunction& entry = theClass->mMemberFunctions[index];
        // The real classes need a callback to run the function when a call arrives. A proxy's
        // entry must have none, since its stub sends the call away and a call that reaches a proxy
        // runs nothing.
        EXPECT_EQ(entry.mInvoke != nullptr, bound->callbacks) << names[f];
        // The block's name is the function's name behind a fixed prefix: KillMe uses
        // Velmora.ZCPBKillMe. A new function therefore needs a record of exactly that name in the
        // data and a row in the table of parameter blocks.
        ZORecord* block = ZFFindRecord((u"Velmora.ZCPB" + Wide(names[f])).c_str());
        // Checked on its own, because a block that is not found and an entry without a block would
        // both be null and the comparison after it would pass.
        EXPECT_NE(block, nullptr) << names[f];
        EXPECT_EQ(entry.mParamBlockRecord, block) << names[f];
      }
    }
  }
}

// Works in the opposite direction from the layout test. That one starts from the tables and finds
// types that are missing, while this one starts from the loaded container and finds types that no
// table mentions.
TEST_F(GameTableTest, TheContainerDeclaresTheListedTypesAlone)
{
  // Gathers the names of all families into one set, so the comparison at the end depends neither
  // on the family a type is in nor on the order of the rows.
  std::set<std::u16string> listed;
  for (const ZTFamily& family : kFamilies)
    for (size_t i = 0; i < family.count; ++i)
      listed.insert(family.types[i].name);
  // Found by name with no outer object, as the container stands at the top. The check that follows
  // has to stop the test: compared with a null container, none of the game's types would match.
  ZOObject* container = GetObject(ZUID(u"Velmora", 1), nullptr);
  ASSERT_NE(container, nullptr);
  std::set<std::u16string> declared;
  // Iterating over records covers classes and interfaces too, because a class is a kind of record.
  // The iterator walks the loaded objects of every container, so the engine's types pass through
  // here as well and have to be filtered out.
  for (ZUObjectIterator<ZORecord> it(ZORecord::sClass, 0); it.IsValid(); it.Next())
  {
    ZORecord* type = it.GetCurrent();
    // Keeps the types that lie in the game's container. Comparing containers and not the beginning
    // of a name avoids mistakes with types of other containers that look alike.
    if (type->GetAbsoluteContainer() != container)
      continue;
    const std::u16string name = type->GetName().GetCString();
    // Names each stray type separately. The final comparison would fail as well, but there the one
    // name would have to be searched for among hundreds.
    EXPECT_EQ(listed.count(name), 1u) << "not a game type: " << Narrow(name.c_str());
    declared.insert(name);
  }
  // Equality covers both directions: a type declared and not listed, and a type listed and not
  // declared. The second has no message of its own inside the loop.
  EXPECT_EQ(declared, listed);
}

// An interface has a creator because it is bound like a class, but it is not meant to be built on
// its own. The test runs each interface's creator in a child process and expects it to end the
// program with a failure report, so the remaining interfaces can still be tested in the parent.
TEST_F(GameTableTest, EveryInterfaceCreatorStopsOnZero)
{
  // Gives the creator a real, aligned place to build in, so that a creator which does not stop at
  // once has valid memory to start from. Being static, the block is zeroed and outlives the loop.
  // The child works on its own copy, so it stays zero for the next interface.
  alignas(16) static unsigned char memory[256] = {};
  int32 interfaces = 0;
  for (const ZTFamily& family : kFamilies)
  {
    for (size_t i = 0; i < family.count; ++i)
    {
      const ZTTableType& type = family.types[i];
      if (type.kind != ETK_Interface)
        continue;
      SCOPED_TRACE(Narrow(type.name));
      // Counted separately, because a table without interface rows would otherwise let the test
      // pass without running a single creator.
      ++interfaces;
      const ZCTypeRow* row = RowOf(type.name);
      ASSERT_NE(row, nullptr);
      // Must stop the test. Calling a null creator would also kill the child, though without the
      // expected text, and the failure would then point at the message and not at the missing
      // creator.
      ASSERT_NE(row->mCreator, nullptr);
      // Dying is not enough: the output must contain the failed value 0 and, after a line break,
      // the text VelmoraHeaders. A crash for another reason ends the child too but does not match
      // this pattern.
      EXPECT_DEATH(row->mCreator(memory), "Failure: 0 \n.*VelmoraHeaders");
    }
  }
  // Four interfaces come from the pilots' table and five from the prototypes' table. The same
  // figure appears in the first test, so a new interface changes both.
  EXPECT_EQ(interfaces, 9);
}
}  // namespace
