// The ship's smaller behaviours: the boost switch with its sounds and roll, scripted roll
// effects, the distress signal, the powerup visuals of mPPFlag, the survival dive in and out,
// and the nearest-muzzle query.
#include <cmath>

#include "engine/audio/AudioDriver.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"

namespace
{
// Boost sounds are heard within 50 units.
constexpr float kBoostSoundFalloff = 50.0f;

int32 DegreesToAngle(float inDegrees)
{
  return ZFFloatToInt(inDegrees * kDegreesToAngleUnits);
}

float AngleToDegrees(int32 inAngle)
{
  return static_cast<float>(inAngle) * kAngleUnitsToDegrees;
}

// Works on the plain difference and does not look for the shorter way round, so from 1000 to 61000
// at 0.5 it gives 31000, half of the long way.
int32 LerpAngle(int32 inFrom, int32 inTo, float inT)
{
  return inFrom + ZFFloatToInt(static_cast<float>(inTo - inFrom) * inT);
}
}  // namespace

// Acts on every call, even when the state does not change: the start or end sound plays again and
// the change time is reset. Callers such as UpdateDive therefore compare the state first.
// Switching off does not touch the roll itself; UpdateRollEffect sees the cleared flag on its next
// run and brings the roll to an end.
void SkirmishShip::SetCurrentlyEnergyBoosting(ZPBool inOn)
{
  mCurrentlyEnergyBoosting = inOn;
  mEnergyBoostingChangeTime = gGameTime;
  ZOObject* sound = inOn ? mEngineBoostStartSound : mEngineBoostEndSound;
  if (sound && gAudioDriver)
    gAudioDriver->PlayPositionalSound(sound, mLocation, ZCVector3(0.0f, 0.0f, 0.0f), kBoostSoundFalloff, 0, 1.0f,
                                      1.0f, 1);
  // Condition 0 is the roll tied to boosting. With false as the second argument it replaces
  // whatever roll is running, a turn roll included.
  if (inOn)
    StartRollEffect(0, false);
}

// Picks the first entry of mBarrelRollEffects that fits the condition, 0 for boosting and 1 for
// turning, and makes it the current effect. When nothing fits, the current effect stays as it was.
void SkirmishShip::StartRollEffect(int32 inCondition, bool inOnlyIfIdle)
{
  if (inOnlyIfIdle && mCurrentRollEffect.mCondition == inCondition && mCurrentRollEffect.mCurrentState != ESRS_Idle)
    return;

  const float yawSpeed = AngleToDegrees(mRotationVelocity.mYaw);
  const SkirmishShipRollEffect* chosen = nullptr;
  for (int32 i = 0; i < mBarrelRollEffects.GetLength(); ++i)
  {
    const SkirmishShipRollEffect& effect = mBarrelRollEffects[i];
    if (effect.mCondition != inCondition)
      continue;
    // The sign of the yaw speed does not matter here: with a minimum of 90, a turn at -120 passes
    // and one at 60 does not. The first match wins, so an entry with a low minimum hides later
    // ones with higher minimums.
    if (inCondition == 1 && std::fabs(yawSpeed) < effect.mMinTurnSpeedDegrees)
      continue;
    chosen = &effect;
    break;
  }
  if (!chosen)
    return;

  // A copy, so the sign changes below and the running state never reach the list of effects.
  mCurrentRollEffect = *chosen;
  // UpdateRollEffect chooses the direction by comparing the target with the present speed, so both
  // rates must be plain magnitudes.
  mCurrentRollEffect.mAccelerationDegrees = std::fabs(mCurrentRollEffect.mAccelerationDegrees);
  mCurrentRollEffect.mDecelerationDegrees = std::fabs(mCurrentRollEffect.mDecelerationDegrees);
  // A turn to the left rolls the other way.
  if (inCondition == 1 && yawSpeed < 0.0f)
    mCurrentRollEffect.mMaxSpeedDegrees = -mCurrentRollEffect.mMaxSpeedDegrees;
  // An acceleration of zero would never bring the speed to its target step by step, so the roll
  // starts at full speed.
  if (mCurrentRollEffect.mAccelerationDegrees == 0.0f)
  {
    mCurrentRollEffect.mCurrentState = ESRS_FullSpeed;
    mRotationVelocity.mRoll = DegreesToAngle(mCurrentRollEffect.mMaxSpeedDegrees);
  }
  else
  {
    mCurrentRollEffect.mCurrentState = ESRS_Accelerating;
  }
}

// Advances the current roll by one frame. A roll goes from accelerating to full speed, then either
// slows to a stop or turns on until the ship is upright, and ends idle. At full speed nothing is
// changed here until the condition that started the roll no longer holds.
void SkirmishShip::UpdateRollEffect()
{
  SkirmishShipRollEffect& effect = mCurrentRollEffect;
  // Only an idle ship looks for a turn roll. If one starts, its first speed step comes with the
  // next call.
  if (effect.mCurrentState == ESRS_Idle)
  {
    StartRollEffect(1, true);
    return;
  }

  const float frameTime = gFrameDeltaTime;
  const float yawSpeed = AngleToDegrees(mRotationVelocity.mYaw);
  // The turn minimum is the same one StartRollEffect tested, so a turn that just started a roll
  // does not end it at the same yaw speed.
  const bool ended = (effect.mCondition == 0 && !mCurrentlyEnergyBoosting) ||
                     (effect.mCondition == 1 && std::fabs(yawSpeed) < effect.mMinTurnSpeedDegrees);
  if (ended)
    effect.mCurrentState = effect.mReturnToUprightOnComplete ? ESRS_ReturningUpright : ESRS_Decelerating;

  // Either sign of speed works. Towards -360 at a rate of 720, a frame of 0.05 takes the speed
  // from 0 to -36; when slowing down, the target 0 lies above -36, so the rate is added instead.
  if (effect.mCurrentState == ESRS_Accelerating || effect.mCurrentState == ESRS_Decelerating)
  {
    const bool accelerating = effect.mCurrentState == ESRS_Accelerating;
    const float target = accelerating ? effect.mMaxSpeedDegrees : 0.0f;
    const float rate = accelerating ? effect.mAccelerationDegrees : effect.mDecelerationDegrees;
    const float speed = AngleToDegrees(mRotationVelocity.mRoll);
    const bool upward = target >= speed;
    float next = upward ? speed + frameTime * rate : speed - frameTime * rate;
    // A step that reaches or passes the target lands exactly on it, so the state change does not
    // depend on hitting the value by chance.
    if (upward ? next >= target : next <= target)
    {
      next = target;
      effect.mCurrentState = accelerating ? ESRS_FullSpeed : ESRS_Idle;
    }
    mRotationVelocity.mRoll = DegreesToAngle(next);
  }
  else if (effect.mCurrentState == ESRS_ReturningUpright)
  {
    // Without roll speed the ship would never come round to upright, so the return ends here
    // instead of waiting forever.
    if (mRotation.mRoll == 0 || mRotationVelocity.mRoll == 0)
    {
      effect.mCurrentState = ESRS_Idle;
      return;
    }
    const float angle = AngleToDegrees(mRotation.mRoll);
    const float speed = AngleToDegrees(mRotationVelocity.mRoll);
    const float next = angle + speed * frameTime;
    // Finds the next whole turn in the direction of the roll. At 400 degrees and rising it is 720,
    // at 400 and falling it is 360; at 30 and falling it is 0, and at -30 and falling it is -360.
    const float turns = std::trunc(angle / 360.0f);
    float wholeTurn = 360.0f * turns;
    if (angle > 0.0f && speed > 0.0f)
      wholeTurn = 360.0f * (turns + 1.0f);
    else if (angle < 0.0f && speed < 0.0f)
      wholeTurn = 360.0f * (turns - 1.0f);
    // The frame that would pass the whole turn stops the roll and sets the angle to exactly 0,
    // which looks the same as any whole turn.
    if (speed > 0.0f ? next >= wholeTurn : next <= wholeTurn)
    {
      mRotationVelocity.mRoll = 0;
      mRotation.mRoll = 0;
      effect.mCurrentState = ESRS_Idle;
    }
  }
}

// Works out whether the ship is in distress, from low health or from being outnumbered, and plays
// the enter or exit sounds to local players of its faction when that changes. It runs only for a
// living ship that is its avatar's main entity.
void SkirmishShip::UpdateDistress()
{
  if (mIsInDeathSequence || IsAnyFlags(EOF_IsDestroyed) || !mAvatar || mAvatar->mMainEntity != this)
    return;

  const float now = gGameTime;
  // Low health counts at once, on every call. Otherwise the earlier state holds until the next
  // proximity check is due, so a repaired ship may stay in distress a little longer.
  bool distress = GetHealthShare() < mDistressHealthThresholdPercentage;
  if (!distress)
  {
    distress = mIsInDistress != 0;
    if (now - mLastTimeOfDistressOverwhelmProximityCheck > mDistressOverwhelmCheckInterval)
    {
      mLastTimeOfDistressOverwhelmProximityCheck = now;
      // The ship counts itself as a friend, which also keeps the division below from meeting zero.
      // With a threshold of 2, three enemies against the ship alone give 3 and mean distress; one
      // friend nearby makes it 1.5 and does not.
      float friends = 1.0f;
      float enemies = 0.0f;
      if (gUniverse)
      {
        for (int32 i = 0; i < gUniverse->mAvatars.GetLength(); ++i)
        {
          ZOAvatar* avatar = gUniverse->mAvatars[i];
          if (!avatar || avatar == mAvatar || !avatar->mMainEntity)
            continue;
          if ((avatar->mMainEntity->mLocation - mLocation).GetLength() > mDistressOverwhelmProximity)
            continue;
          if (avatar->mFaction == mFaction)
            friends += 1.0f;
          else
            enemies += 1.0f;
        }
      }
      distress = enemies / friends > mDistressOverwhelmRatioThreshold;
    }
  }

  const bool changed = distress != (mIsInDistress != 0);
  // A change that comes too soon after the last sound passes silently, but the state below is
  // still updated.
  if (changed && now - mLastTimeOfDistressSoundPlay > mDistressDelayBetweenSounds && gAudioDriver)
  {
    mLastTimeOfDistressSoundPlay = now;
    if (gUniverse)
    {
      for (int32 i = 0; i < gUniverse->mLocalPlayerAvatars.GetLength(); ++i)
      {
        ZOAvatar* player = gUniverse->mLocalPlayerAvatars[i];
        if (!player || !player->IsHumanControlled() || !player->mMainEntity || player->mFaction != mFaction)
          continue;
        if (player->mMainEntity == this)
        {
          ZOObject* sound = distress ? mDistressEnterSoundForOwner : mDistressExitSoundForOwner;
          if (sound)
            gAudioDriver->PlaySound(sound, 1.0f, 1.0f, 1);
          continue;
        }
        const float distance = (player->mMainEntity->mLocation - mLocation).GetLength();
        // The range is a divisor in the volume below, so a range that is not above zero is skipped
        // here.
        if (distance > mDistressSoundMaxRange || !(mDistressSoundMaxRange > 0.0f))
          continue;
        ZOObject* sound = distress ? mDistressEnterSoundForOthers : mDistressExitSoundForOthers;
        const float volume =
            1.0f + (mDistressSoundMinVolume - 1.0f) * (mDistressSoundMaxRange - distance) / mDistressSoundMaxRange;
        if (sound)
          gAudioDriver->PlaySound(sound, volume, 1.0f, 1);
      }
    }
  }

  if (distress && !mIsInDistress)
    mDistressEntryTime = now;
  mIsInDistress = distress ? 1 : 0;
}

// Brings the visuals in line with mPPFlag and can be called repeatedly, since each part acts only
// on a difference. The warp and overdrive effects are created and removed as needed; the energy
// flux donks are kept and only switched.
void SkirmishShip::ApplyPowerupEffectFlags()
{
  if (mPPFlag & kPowerupEffectWarpSpeed)
  {
    if (!mWarp)
      mWarp = AttachEffectDonk(mHyper9ParticleSystem);
  }
  else if (mWarp)
  {
    DetachEffectDonk(mWarp);
    mWarp = nullptr;
  }

  const bool flux = (mPPFlag & kPowerupEffectEnergyFlux) != 0;
  if (mEnergyFluxDonk && (mEnergyFluxDonk->mInvisible == 0) != flux)
    mEnergyFluxDonk->SetInvisible(flux ? 0 : 1);
  if (mEnergyFluxSoundDonk && (mEnergyFluxSoundDonk->IsActive() != 0) != flux)
    mEnergyFluxSoundDonk->SetActive(flux ? 1 : 0);

  if (mPPFlag & kPowerupEffectOverdrive)
  {
    if (!mExtraDamage)
      mExtraDamage = AttachEffectDonk(mExtraDamageParticleSystem);
  }
  else if (mExtraDamage)
  {
    DetachEffectDonk(mExtraDamage);
    mExtraDamage = nullptr;
  }
}

ZOParticleSystemDonk* SkirmishShip::AttachEffectDonk(ZOParticleSystem* inTemplate)
{
  ZOParticleSystemDonk* donk = ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), this);
  if (!donk)
    return nullptr;
  donk->SetParticleSystem(inTemplate);
  AddVisibleDonk(donk);
  return donk;
}

// Takes the donk by value and cannot clear the caller's pointer, so the caller must set it to null
// afterwards.
void SkirmishShip::DetachEffectDonk(ZOParticleSystemDonk* inDonk)
{
  if (!inDonk)
    return;
  mVisibleDonks.Remove(inDonk);
  inDonk->RemoveFromWorld();
}

// Starts a one-second move from the present place to the origin, which UpdateDive carries out. The
// final angle, the boosting choice and the camera settings in mDivingInfo are not set here and are
// used as they stand.
void SkirmishShip::StartDiveIn()
{
  ZCSkirmishShipSurvivalDiveInfo& dive = mDivingInfo;
  GetForwardDirection().GetEulerRot(dive.mStartingAngle);
  dive.mStartingLocation = mLocation;
  dive.mDesiredLocation = ZCVector3(0.0f, 0.0f, 0.0f);
  dive.mDiveTransitionDuration = 1.0f;
  dive.mDiveStartTime = gGameTime;
  dive.mIsDiving = 1;
  dive.mIsThisDiveOut = 0;
  dive.mIsMovingToDesiredLocation = 0;

  mIsShooting = 0;
  if (gWindowManager)
    gWindowManager->ResetControllerStates();
  if (IsOfClass(SkirmishMissileFrigate::sClass))
    static_cast<SkirmishMissileFrigate*>(this)->StopCharging();

  // A pilot at the controls on this machine lets go of the aim and loses the map, so the dive
  // neither fires on by twin-stick nor runs under the map.
  if (SkirmishLocalHumanBrain* pilot = ZFGetSkirmishLocalHumanBrain(mAvatar))
  {
    pilot->mAimInputDirection = ZCVector3(0.0f, 0.0f, 0.0f);
    pilot->mUniverseMap.Close();
  }
}

// Runs the dive backwards: the present heading becomes the angle to leave from, and
// mStartingAngle, kept from the dive in, is the one to arrive at. StartDiveIn must therefore have
// filled it before.
void SkirmishShip::StartDiveOut()
{
  ZCSkirmishShipSurvivalDiveInfo& dive = mDivingInfo;
  GetForwardDirection().GetEulerRot(dive.mDesiredAngle);
  dive.mDiveTransitionDuration = 1.0f;
  dive.mDiveStartTime = gGameTime;
  dive.mIsDiving = 1;
  dive.mIsThisDiveOut = 1;
  dive.mIsMovingToDesiredLocation = 0;
}

// Places the ship for this frame of a dive. A dive in does not end itself: once its time is over
// the ship is held at the final angle until a dive out starts or EndDive is called.
void SkirmishShip::UpdateDive()
{
  ZCSkirmishShipSurvivalDiveInfo& dive = mDivingInfo;
  const ZCVector3 zero(0.0f, 0.0f, 0.0f);
  // A transition of no length is over at once.
  const float t =
      dive.mDiveTransitionDuration > 0.0f ? (gGameTime - dive.mDiveStartTime) / dive.mDiveTransitionDuration : 2.0f;
  mVelocity = zero;
  mDesiredVelocity = zero;
  mRotationVelocity = ZCEulerRot(0, 0, 0);

  ZCVector3 location;
  ZCEulerRot angle;
  if (t > 1.0f)
  {
    if (dive.mIsThisDiveOut)
    {
      // Returning here matters: EndDive may just have switched boosting off, and the code below
      // would switch it on again.
      SetLocationAndRotation(zero, dive.mStartingAngle, 0);
      EndDive();
      return;
    }
    location = dive.mIsMovingToDesiredLocation ? dive.mDesiredLocation : mLocation;
    angle = dive.mDesiredAngle;
  }
  else
  {
    const ZCVector3& fromLocation = dive.mIsThisDiveOut ? dive.mDesiredLocation : dive.mStartingLocation;
    const ZCVector3& toLocation = dive.mIsThisDiveOut ? zero : dive.mDesiredLocation;
    const ZCEulerRot& from = dive.mIsThisDiveOut ? dive.mDesiredAngle : dive.mStartingAngle;
    const ZCEulerRot& to = dive.mIsThisDiveOut ? dive.mStartingAngle : dive.mDesiredAngle;
    ZFLerp(location, t, fromLocation, toLocation);
    angle = ZCEulerRot(LerpAngle(from.mPitch, to.mPitch, t), LerpAngle(from.mYaw, to.mYaw, t),
                       LerpAngle(from.mRoll, to.mRoll, t));
  }

  SetLocationAndRotation(location, angle, 0);
  mVelocity = zero;
  // Called only on a difference, because each call plays a sound.
  if (dive.mShouldUseBoosting && !mCurrentlyEnergyBoosting)
    SetCurrentlyEnergyBoosting(1);
  else if (!dive.mShouldUseBoosting && mCurrentlyEnergyBoosting)
    SetCurrentlyEnergyBoosting(0);
  UpdateThrustEffects();
}

void SkirmishShip::EndDive()
{
  mDivingInfo.mIsDiving = 0;
  mDivingInfo.mIsZoomingCamera = 0;
  if (mDivingInfo.mShouldUseBoosting)
    SetCurrentlyEnergyBoosting(0);
  mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
}

// Changes only the height of the look location, and leaves it alone when it returns false. It
// shares the dive's start time but has its own duration. With a starting distance of 100 and a
// desired one of 20, a quarter of the way gives 80 going in and 40 going out.
bool SkirmishShip::UpdateDiveCamera(ZCVector3& ioLookLocation)
{
  const ZCSkirmishShipSurvivalDiveInfo& dive = mDivingInfo;
  if (!dive.mIsDiving || !dive.mIsZoomingCamera)
    return false;
  // A transition of no length is over at once.
  const float u = dive.mCameraTransitionDuration > 0.0f
                      ? (gGameTime - dive.mDiveStartTime) / dive.mCameraTransitionDuration
                      : 2.0f;
  float distance;
  if (u > 1.0f)
    distance = dive.mIsThisDiveOut ? dive.mCameraStartingDistance : dive.mCameraDesiredDistance;
  else if (dive.mIsThisDiveOut)
    distance = dive.mCameraDesiredDistance + (dive.mCameraStartingDistance - dive.mCameraDesiredDistance) * u;
  else
    distance = dive.mCameraStartingDistance + (dive.mCameraDesiredDistance - dive.mCameraStartingDistance) * u;
  ioLookLocation.mZ = mLocation.mZ + distance;
  return true;
}

// Squared distances give the same order without a square root. On a tie the lower index stays, and
// without muzzles the result is 0, so a caller must check the list before using it as an index.
int32 SkirmishShip::GetNearestMuzzleIndex(const ZCVector3& inPoint)
{
  int32 nearest = 0;
  float best = 1e37f;
  for (int32 i = 0; i < mMuzzles.GetLength(); ++i)
  {
    const float distance = (mMuzzles[i].mLocation - inPoint).GetLengthSquared();
    if (distance < best)
    {
      best = distance;
      nearest = i;
    }
  }
  return nearest;
}
