// How a ship flies: the tick and its order, the movement update turning the brain's wishes into
// velocity and rotation rates, banking, the boost drain, formation following, the spawn warp-in
// and the effects that follow the flight state. A ship flown by a human on this machine reads
// that pilot's brain (input directions, sub-space controls, the universe map); the wormhole
// sequences are in ShipWormholeTravel.cpp.
#include <cmath>

#include "engine/audio/AudioDriver.h"
#include "engine/core/Zarnith.h"
#include "engine/mesh/Donks.h"
#include "engine/net/NetRole.h"
#include "engine/world/Avatar.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/weapons/Projectiles.h"

namespace
{
const ZUID& ThrustAmountID()
{
  // Built on the first call and then shared, so per-frame trail updates do not construct the ID
  // again.
  static const ZUID sID(u"thrustAmount", 1);
  return sID;
}

float Clamp(float inValue, float inLow, float inHigh)
{
  return inValue < inLow ? inLow : (inValue > inHigh ? inHigh : inValue);
}

// There is no clamp: a share above 1 runs past inB. The engine pitch does this when a ship flies
// faster than mAirSpeed, and the warp-in's last step does it before the final values are set.
float Lerp(float inA, float inB, float inT)
{
  return inA + (inB - inA) * inT;
}

// The shield donk's derived material is only used when the donk draws a mesh.
bool HasMesh(ZOVisibleDonk* inDonk)
{
  if (!inDonk || !ZORigidMeshDonk::sClass || !inDonk->IsOfClass(ZORigidMeshDonk::sClass))
    return false;
  return static_cast<ZORigidMeshDonk*>(inDonk)->mRigidMesh != nullptr;
}

// The brain of the human flying the ship from this machine; null for a bot and for a human's
// ship seen on the host.
SkirmishLocalHumanBrain* LocalPilotBrain(const SkirmishShip* inShip)
{
  return inShip->IsFlownByLocalHuman() ? ZFGetSkirmishLocalHumanBrain(inShip->mAvatar) : nullptr;
}

// One of the two engine sounds: heard while it has a share of the engine's loudness.
void SetEngineShare(ZOAmbientSoundDonk* inDonk, float inShare, float inLoudness)
{
  // A share of 0 switches the sound off instead of leaving it playing silently.
  if (!inDonk)
    return;
  ZFSwitchShipSound(inDonk, inShare > 0.0f);
  inDonk->SetLoudness(inShare * inLoudness);
}
}  // namespace

void ZFShowShipDonk(ZOVisibleDonk* inDonk, bool inShown)
{
  // The two sides are equal just when the donk is in the wrong state, hidden but wanted or visible
  // but unwanted. Callers can therefore ask every frame and SetInvisible runs only on a change.
  if (inDonk && (inDonk->mInvisible != 0) == inShown)
    inDonk->SetInvisible(inShown ? 0 : 1);
}

void ZFSwitchShipSound(ZOAmbientSoundDonk* inDonk, bool inOn)
{
  // Like ZFShowShipDonk, this passes on changes only, so a sound already playing is not activated
  // again each frame.
  if (inDonk && (inDonk->IsActive() != 0) != inOn)
    inDonk->SetActive(inOn ? 1 : 0);
}

void ZFSetTrailThrust(ZOParticleSystemDonk* inTrail, float inThrust)
{
  if (inTrail)
    inTrail->SetUserFunctionParam(ThrustAmountID(), ZCVector4(inThrust, inThrust, inThrust, inThrust));
}

void ZFSetTrailLightRadius(ZOPointLightDonk* inLight, float inRadius)
{
  // An unchanged radius returns early, which keeps the lit donks from being invalidated on frames
  // where nothing changed.
  if (!inLight || inRadius == inLight->mRadius)
    return;
  inLight->mRadius = inRadius;
  // The square is stored beside the radius and must change with it.
  inLight->mRadiusSquared = inRadius * inRadius;
  // A wider reach lights other donks.
  inLight->mAreLitDonksInvalid = 1;
}

bool SkirmishShip::IsFlownByLocalHuman() const
{
  return mAvatar && mAvatar->IsHumanControlled() && mAvatar->HasLocalBrain();
}

// With an avatar, the machine holding its brain steers, whether that brain is a human's or a
// bot's. A ship without an avatar is steered by the authority.
bool SkirmishShip::IsSteeredHere() const
{
  return mAvatar ? mAvatar->HasLocalBrain() : ZFIsAuthority();
}

float SkirmishShip::GetHealthShare() const
{
  // Without a maximum health the share is 0, not a division by zero, so such a ship counts as
  // fully damaged.
  return mMaxHealth > 0.0f ? mHealth / mMaxHealth : 0.0f;
}

void SkirmishShip::Tick()
{
  if (!mMainDonk || !mMainDonk->mOctreeNode)
    ZFAssertFailed("mMainDonk->mOctreeNode", __FILE__, __LINE__);
  if (IsAnyFlags(EOF_IsDestroyed))
    ZFAssertFailed("!IsDestroyed()", __FILE__, __LINE__);

  // Taken before anything moves the ship, so the distance added at the end covers the warp and
  // wormhole updates as well as the movement in the base tick.
  const ZCVector3 startLocation = mLocation;
  const float frameTime = gFrameDeltaTime;

  // Only the authority ends the cloak when a cloaked ship shoots; a client does not decide this
  // here.
  if (ZFIsAuthority() && mIsShooting && mIsCloaked)
    Decloak();

  UpdateHealingGlow();

  if (mIsInDeathSequence)
  {
    ZFShowShipDonk(mShieldDonk, false);
  }
  else
  {
    // The drain is per second: at 50 energy, a cost of 20 and a frame of 0.1 s, 48 is left. When
    // the cost would use up the rest, boosting ends in this same frame, before the trail below is
    // updated and before UpdateVelocity reads the flag.
    if (mCurrentlyEnergyBoosting && !mDivingInfo.mIsDiving)
    {
      const float energy = mEnergy - mBoostEnergyCost * frameTime;
      if (energy <= 0.0f)
      {
        if (IsFlownByLocalHuman() && mDryBoostSound && gAudioDriver)
          gAudioDriver->PlaySound(mDryBoostSound, 1.0f, 1.0f, 1);
        SetCurrentlyEnergyBoosting(0);
      }
      else
      {
        mEnergy = energy;
      }
      if (mEnergy < 0.0f)
        mEnergy = 0.0f;
    }
    if (mBoostTrail)
    {
      // The spawning state is compared first, so the trail is told only when boosting starts or
      // stops.
      if (mCurrentlyEnergyBoosting && !mBoostTrail->IsSpawning())
        mBoostTrail->SetIsSpawning(1);
      else if (!mCurrentlyEnergyBoosting && mBoostTrail->IsSpawning())
        mBoostTrail->SetIsSpawning(0);
    }
    UpdateShields();
  }

  UpdateCloakFade();

  // One flight mode runs per tick and the first match wins: wormhole entry, exit and travel come
  // before the warp-in, and ordinary steering runs only when none of them applies.
  if (mEnteringSkirmholeMode)
    UpdateWormholeEntry();
  else if (mExitingSkirmholeMode)
    UpdateWormholeExit();
  else if (mSkirmhole)
    UpdateWormholeTravel();
  else if (mIsWarping)
    UpdateWarpIn();
  else
    UpdateMovementState();

  // A client reports the ship its own brain flies. The timer stands still during the warp-in and
  // restarts from 0 after a send: with an interval of 0.1 s and frames of 0.04 s, it sends on
  // every third frame.
  if (ZFIsClient() && mAvatar && mAvatar->HasLocalBrain() && !mIsWarping)
  {
    mTimeSinceLastReplication += frameTime;
    if (mTimeBetweenReplications < mTimeSinceLastReplication)
    {
      SendPeriodicReplicationData(nullptr);
      mTimeSinceLastReplication = 0.0f;
    }
  }

  if (!mDivingInfo.mIsDiving)
    UpdateRollEffect();
  // This comes after the movement and roll updates and before the base tick, so no turn rate set
  // earlier in the frame reaches the base tick during a warp-in.
  if (mIsWarping)
    mRotationVelocity = ZCEulerRot(0, 0, 0);

  UpdateDamagedEffects();
  UpdateDistress();

  SkirmishEntity::Tick();
  // The base tick can destroy the ship, so nothing after it may run on a destroyed one.
  if (IsAnyFlags(EOF_IsDestroyed))
    return;

  mKMTravelled += (mLocation - startLocation).GetLength();
}

void SkirmishShip::UpdateMovementState()
{
  if (mIsInDeathSequence)
    return;
  // During a loop neither velocity nor turning is worked out here; the rates already set stay as
  // they are.
  if (mLoopTime > 0.0f)
    return;
  if (mIsEMPd)
  {
    // The wish is always the present rotation plus the EMP offset, so it moves along with the ship
    // and is never reached: the ship keeps spinning until the flag clears. UpdateVelocity is
    // skipped, so the pilot's wishes do not change its velocity meanwhile.
    mDesiredRotation.mPitch = mRotation.mPitch + mOurEMPRotation.mPitch;
    mDesiredRotation.mYaw = mRotation.mYaw + mOurEMPRotation.mYaw;
    mDesiredRotation.mRoll = mRotation.mRoll + mOurEMPRotation.mRoll;
    UpdateTurning();
    return;
  }
  if (mDivingInfo.mIsDiving)
  {
    UpdateDive();
    return;
  }
  // This must precede UpdateVelocity and UpdateTurning, which read the desired velocity, desired
  // rotation and leader's acceleration that it writes.
  if (mOurCurrentFormation && mOurCurrentFormation->mLeader)
    UpdateFormation();
  UpdateVelocity();
  UpdateTurning();
}

void SkirmishShip::UpdateFormation()
{
  SkirmishFormation* formation = mOurCurrentFormation;
  SkirmishShip* leader = formation->mLeader;
  // The leader takes the average of the whole wing, itself included, so slower wingmen hold it
  // back. Top speeds of 100, 70 and 40 give 210 / 3 = 70. Empty wingman slots add nothing to the
  // sum or the count.
  if (leader == this)
  {
    float speed = mCachedTopSpeed * mSlowMoPowerUpMultiplier;
    float acceleration = mCachedAcceleration * mSlowMoPowerUpMultiplier;
    int32 count = 1;
    for (int32 i = 0; i < formation->mWingmen.GetLength(); ++i)
    {
      SkirmishShip* wingman = formation->mWingmen[i];
      if (!wingman)
        continue;
      speed += wingman->mCachedTopSpeed;
      acceleration += wingman->mCachedAcceleration;
      ++count;
    }
    mTopSpeedMod = speed / static_cast<float>(count);
    mTopAccelMod = acceleration / static_cast<float>(count);
    return;
  }

  ZCVector3 offset;
  // On false the formation may just have been left, so the leader must not be used any further in
  // this call.
  if (!GetFormationSlotOffset(offset))
    return;

  const float frameTime = gFrameDeltaTime;
  const float distance = offset.GetLength();
  // The leader's speed plus enough to close the gap in half a second, capped at 127. With the
  // leader at 60, a gap of 20 gives 60 + 40 = 100, while a gap of 40 would give 140 and is cut to
  // 127.
  float speed = leader->GetVelocity().GetLength() + distance / 0.5f;
  if (speed > 127.0f)
    speed = 127.0f;
  const ZCVector3 direction = distance > 0.0f ? offset * (1.0f / distance) : ZCVector3(0.0f, 0.0f, 0.0f);
  // Slows the last step so that the wingman does not overshoot its slot: at speed 64 and a frame
  // of 0.05 s it would cover 3.2, so a gap of 2 lowers the speed to 2 / 0.05 = 40. A frame of no
  // time cannot reach the division, since a distance is never below 0.
  if (distance < speed * frameTime)
    speed = distance / frameTime;
  mDesiredVelocity = direction * speed;

  if (mShouldRotateInFormation)
  {
    // Only the machine steering the ship limits its heading to the leader's; elsewhere the desired
    // rotation is left alone.
    if (IsSteeredHere())
    {
      const int32 leaderYaw = leader->mDesiredRotation.mYaw;
      const int32 low = (leaderYaw - mCachedAngleOfFreedom) & 0xF800;
      const int32 high = (leaderYaw + mCachedAngleOfFreedom) & 0xF800;
      if (mDesiredRotation.mYaw < low)
        mDesiredRotation.mYaw = low;
      if (mDesiredRotation.mYaw > high)
        mDesiredRotation.mYaw = high;
      mDesiredRotation.mPitch = leader->mDesiredRotation.mPitch;
    }
  }
  else
  {
    mDesiredRotation = leader->mDesiredRotation;
  }
}

// Gives the way from the ship to its slot. False means there is nothing to follow: no slot, no
// leader, a slot index outside the formation, or a ship that strayed too far. outOffset may have
// been written even then, so callers must check the result.
bool SkirmishShip::GetFormationSlotOffset(ZCVector3& outOffset)
{
  if (mLocationInWing == -1)
    return false;
  SkirmishFormation* formation = mOurCurrentFormation;
  if (!formation || !formation->mLeader || !formation->mFormationOffsets.IsValidIndex(mLocationInWing))
    return false;
  // Slot offsets are in the leader's own space, so the slots swing round with the leader as it
  // turns.
  const ZCVector3 target =
      formation->mLeader->mObjectToWorld.TransformPoint(formation->mFormationOffsets[mLocationInWing].mWingOffset);
  outOffset = target - mLocation;
  // Height is dropped, so neither the pull towards the slot nor the straying test below counts it.
  outOffset.mZ = 0.0f;

  // A ship beyond mLeaveFormationDistance leaves the formation, decided only where its brain runs.
  // The false result also holds when the avatar's logic does not offer the interface.
  if (mAvatar && mAvatar->HasLocalBrain() && outOffset.GetLength() > mLeaveFormationDistance)
  {
    ZOObject* owner = mAvatar->mAvatarLogic ? mAvatar->mAvatarLogic->GetInterfaceOwner() : nullptr;
    if (owner && SkirmishAvatarLogicInterface::sClass)
    {
      void* logic = ZFGetInterfacePointer(owner, SkirmishAvatarLogicInterface::sClass);
      if (logic)
        static_cast<SkirmishAvatarLogicInterface*>(logic)->LeaveFormation();
    }
    return false;
  }
  return true;
}

void SkirmishShip::UpdateVelocity()
{
  ZCVector3 velocity = mVelocity;
  // Height is cleared in this copy only. mVelocity keeps its own, so vertical speed is not braked
  // here.
  velocity.mZ = 0.0f;
  // Called before mVelocity changes, so the effects show the speed the ship had at the start of
  // this step.
  UpdateThrustEffects();

  ZCVector3 delta = mDesiredVelocity - velocity;
  const float frameTime = gFrameDeltaTime;
  // Written as a negated comparison so that a NaN frame time fails as well.
  if (!(frameTime >= 0.0f))
    ZFAssertFailed("gDeltaTime >= 0", __FILE__, __LINE__);

  const float slowMo = mSlowMoPowerUpMultiplier;
  const bool isLeader = mOurCurrentFormation && mOurCurrentFormation->mLeader == this;
  // Slow motion counts twice, because acceleration is distance over time squared: a multiplier of
  // 0.5 leaves a quarter of the acceleration. A formation leader uses the wing's average from
  // UpdateFormation.
  const float scale = (isLeader ? mTopAccelMod : mCachedAcceleration) * slowMo * slowMo;

  // A local human pilot who lets go of the controls coasts down at the air deceleration, or at
  // the brain's own rate while the universe map slows the ship.
  SkirmishLocalHumanBrain* pilot = mCurrentlyEnergyBoosting ? nullptr : LocalPilotBrain(this);
  float step;
  // A wingman is excluded because UpdateFormation sets its desired velocity; it must keep
  // accelerating towards its slot with the controls released.
  if (pilot && pilot->mAdjustedInputDirection.IsZero() && mLocationInWing == -1)
  {
    const bool mapSlows = pilot->mUniverseMap.IsEnabled() && pilot->mShouldVelocitySlow;
    step = scale * frameTime * (mapSlows ? pilot->mUniverseMapShipDeceleration : mAirDecel);
  }
  else
  {
    step = scale * frameTime * (mDesiredVelocity.IsZero() ? mAirDecel : mAirAccel);
    if (mCurrentlyEnergyBoosting)
      step *= mBoostAmount;
  }
  // Limits the velocity change in one frame, so a long frame cannot give a huge jump.
  if (step > 255.0f)
    step = 255.0f;

  // Moves straight towards the desired velocity by at most one step. A difference of (60, 80) has
  // length 100, so a step of 25 adds (15, 20). A step at least as long as the difference lands
  // exactly on the target, and a zero difference never reaches the division.
  const float length = delta.GetLength();
  if (step < length)
    delta *= step / length;
  mVelocity += delta;
}

void SkirmishShip::UpdateTurning()
{
  const float frameTime = gFrameDeltaTime;
  const float slowMo = mSlowMoPowerUpMultiplier;
  // The cast to 16 bits picks the shorter way round: from 65000 to 1000 the plain difference is
  // -64000, which wraps to 1536.
  const int32 error = static_cast<int16>(mDesiredRotation.mYaw - mRotation.mYaw);
  float top = static_cast<float>(mMaxYawSpeed) * mCachedYawSpeed * slowMo;

  float rate;
  if (mUseRudderControlForTurning)
  {
    // In rudder mode the desired yaw is a deflection, not a heading: 32767 turns at the full rate
    // and about half of that at half the rate. The ship goes on turning for as long as the
    // deflection is held.
    rate = static_cast<float>(mDesiredRotation.mYaw) / 32767.0f * top;
    if (mCurrentlyEnergyBoosting)
      rate *= mBoostAmount;
  }
  else
  {
    // Here boosting raises the limit, not the rate itself. The rate aims to close the error within
    // one frame: an error of 1000 in 0.05 s asks for 20000 a second, cut to the limit if that is
    // lower.
    if (mCurrentlyEnergyBoosting)
      top *= mBoostAmount;
    // A frame of no time turns nothing (the division would be infinite).
    rate = frameTime > 0.0f ? Clamp(static_cast<float>(error) / frameTime * slowMo, -top, top) : 0.0f;
  }
  mRotationVelocity.mYaw = ZFFloatToInt(rate);

  const int32 pitchError = mDesiredRotation.mPitch - mRotation.mPitch;
  // Pitch has no rate limit: the rate is set to close the whole error in one frame.
  mRotationVelocity.mPitch = frameTime > 0.0f ? ZFFloatToInt(static_cast<float>(pitchError) / frameTime) : 0;

  // Sub-space controls fly without banking: the roll rate is left to whatever else sets it.
  const SkirmishLocalHumanBrain* pilot = LocalPilotBrain(this);
  if (pilot && pilot->mUseSubSpaceControls)
    return;
  // A running roll effect owns the roll, so banking waits until that effect is idle.
  if (mShouldRollWhenTurning && mCurrentRollEffect.mCurrentState == ESRS_Idle)
  {
    // The ship banks against the sign of its yaw error, fully from an error of 8192, an eighth of
    // a turn. An error of 4096 with mMaxRoll at 6000 gives a target roll of -3000, and the bank
    // fades as the ship comes round to its heading.
    const float bank = Clamp(-static_cast<float>(error) / 8192.0f, -1.0f, 1.0f);
    const int32 target = static_cast<int16>(ZFFloatToInt(static_cast<float>(mMaxRoll) * bank));
    const int32 rollError = static_cast<int16>(target - mRotation.mRoll);
    const float maxRoll = static_cast<float>(mMaxRollSpeed);
    const float rollRate =
        frameTime > 0.0f ? Clamp(static_cast<float>(rollError) / frameTime, -maxRoll, maxRoll) : 0.0f;
    mRotationVelocity.mRoll = ZFFloatToInt(rollRate);
  }
}

void SkirmishShip::UpdateThrustEffects()
{
  const float frameTime = gFrameDeltaTime;
  const float speed = GetVelocity().GetLength();
  // Designer data must give an air speed; without one the ship shows no thrust instead of NaNs.
  const float speedShare = mAirSpeed > 0.0f ? speed / mAirSpeed : 0.0f;

  // A local pilot's engines follow the stick, not the ship's speed, so they die down as soon as
  // the stick is let go while the ship still coasts.
  float wanted = speedShare;
  if (mCurrentlyEnergyBoosting)
    wanted = 1.0f;
  else if (const SkirmishLocalHumanBrain* pilot = LocalPilotBrain(this))
    wanted = pilot->mInputDirection.GetLength();
  // Closes a share of the gap each frame, so the change is quick at first and then eases. From 0.2
  // towards 1 with an acceleration of 5 and a frame of 0.02 s it reaches 0.28. A long frame can
  // overshoot, which the clamp below catches.
  mEffectsThrustAmount += mEffectsThrustAcceleration * (wanted - mEffectsThrustAmount) * frameTime;
  if (mFakeThrust || mDivingInfo.mIsDiving)
    mEffectsThrustAmount = 1.0f;
  else
    mEffectsThrustAmount = Clamp(mEffectsThrustAmount, 0.0f, 1.0f);

  if (mEngineSoundDonk)
  {
    if (!(mAirSpeed > 0.0f))
      ZFAssertFailed("mAirSpeed > 0.f", __FILE__, __LINE__);
    // Pitch follows the real speed while loudness follows the thrust amount, so a coasting ship
    // grows quiet before its pitch has dropped.
    mEngineSoundDonk->SetPitch(Lerp(mMinEnginePitch, mMaxEnginePitch, speedShare));
  }
  const float loudness = Lerp(0.0f, mMaxEngineVolume, mEffectsThrustAmount);

  // A switch period of 0 switches at once.
  const float target = mCurrentlyEnergyBoosting ? 1.0f : 0.0f;
  // A linear crossfade: with a period of 0.5 s and frames of 0.1 s each step is 0.2, so a full
  // switch takes five frames. The two shares add up to 1.
  if (mEngineSoundSwitchPeriod > 0.0f)
  {
    const float change = frameTime / mEngineSoundSwitchPeriod;
    mEngineBoostVolume += mCurrentlyEnergyBoosting ? change : -change;
    mEngineBoostVolume = Clamp(mEngineBoostVolume, 0.0f, 1.0f);
  }
  else
  {
    mEngineBoostVolume = target;
  }
  SetEngineShare(mEngineBoostSoundDonk, mEngineBoostVolume, loudness);
  SetEngineShare(mEngineSoundDonk, 1.0f - mEngineBoostVolume, loudness);

  const float x = mEffectsThrustAmount;
  ZFSetTrailThrust(mTrail, x);
  // The boost trail gets full thrust at all times; Tick decides whether it shows by switching its
  // spawning.
  ZFSetTrailThrust(mBoostTrail, 1.0f);

  if (mTrailLight)
  {
    ZFSetTrailLightRadius(mTrailLight, Lerp(mTrailLightMinRadius, mTrailLightMaxRadius, x));
    const float brightness = Lerp(mTrailLightMinBrightness, mTrailLightMaxBrightness, x);
    mTrailLight->mBrightness = mCurrentlyEnergyBoosting ? brightness * mTrailLightBoostMultiplier : brightness;
  }
}

void SkirmishShip::UpdateShields()
{
  const float now = gGameTime;
  // Invulnerability wins over a hit flash: its own shield shows, the ordinary one is hidden, and
  // the flash is not looked at.
  if (mShouldUseInvulnerableMaterial)
  {
    ZFShowShipDonk(mInvincibleShieldDonk, true);
    ZFSwitchShipSound(mInvulnerabilitySoundDonk, true);
    ZFShowShipDonk(mShieldDonk, false);
    return;
  }
  ZFShowShipDonk(mInvincibleShieldDonk, false);
  ZFSwitchShipSound(mInvulnerabilitySoundDonk, false);
  const bool canFlash = HasMesh(mShieldDonk) && mShieldDerivedMaterial;
  if (now < mShieldFlashStartTime + mShieldFlashDuration)
  {
    if (canFlash)
    {
      // Falls by a seventh a second whatever the flash's length.
      mShieldDerivedMaterial->SetVectorParam(
          u"ShipHealth", ZCVector4(1.0f - (now - mShieldFlashStartTime) / 7.0f, GetHealthShare(), 0.0f, 0.0f));
      ZFShowShipDonk(mShieldDonk, true);
    }
  }
  else if (canFlash)
  {
    ZFShowShipDonk(mShieldDonk, false);
  }
}

void SkirmishShip::UpdateCloakFade()
{
  if (!mIsCloaked)
  {
    // The flag remembers which material is on, so the main material is rebuilt once when the cloak
    // ends and not on every uncloaked frame.
    if (mShouldUseCloakMaterial)
    {
      mShouldUseCloakMaterial = 0;
      UpdateMainMaterial();
    }
    return;
  }

  if (mCloakDerivedMaterial)
  {
    const float now = gGameTime;
    const float start = mCloakInitTime;
    const float low = mCloakEffectLowerBound;
    bool fading = false;
    float value = 0.0f;
    // The value runs from 1 down to the lower bound, holds, then climbs back to 1. With a start at
    // 10, a duration of 20, a fade-in of 2 and a fade-out of 4, it is 0.5 at time 11, the lower
    // bound from 12 to 26, and 0.5 again at 28.
    if (now <= start + mCloakFadeInTime)
    {
      fading = true;
      // A fade of no length is over at once.
      value = mCloakFadeInTime > 0.0f ? 1.0f - (now - start) / mCloakFadeInTime : 0.0f;
    }
    else if (now >= start + mCloakDuration - mCloakFadeOutTime)
    {
      fading = true;
      value = mCloakFadeOutTime > 0.0f ? 1.0f - (mCloakDuration + start - now) / mCloakFadeOutTime : 1.0f;
    }
    if (fading)
    {
      value = Clamp(value, low, 1.0f);
      mCloakDerivedMaterial->SetVectorParam(u"CloakEffect", ZCVector4(value, value, value, value));
    }
    else if (!mIsCloakEffectAtMinimum)
    {
      // Between the fades the value is constant, so it is written once and the flag skips the
      // later frames.
      mCloakDerivedMaterial->SetVectorParam(u"CloakEffect", ZCVector4(low, low, low, low));
      mIsCloakEffectAtMinimum = 1;
    }
  }
  // The switch comes after the parameter is set, so the cloak material does not first appear with
  // an old value.
  if (!mShouldUseCloakMaterial)
  {
    mShouldUseCloakMaterial = 1;
    UpdateMainMaterial();
  }
}

void SkirmishShip::UpdateHealingGlow()
{
  const float frameTime = gFrameDeltaTime;
  // A fade time of 0 switches at once.
  const float change = mHealingReceivedEffectFadeTime > 0.0f ? frameTime / mHealingReceivedEffectFadeTime : 1.0f;
  if (mIsInDeathSequence)
    mHealingReceivedEffectStrength = 0.0f;
  else if (mSupportShipHealingUs)
    mHealingReceivedEffectStrength =
        mHealingReceivedEffectStrength + change > 1.0f ? 1.0f : mHealingReceivedEffectStrength + change;
  else
    mHealingReceivedEffectStrength =
        mHealingReceivedEffectStrength - change < 0.0f ? 0.0f : mHealingReceivedEffectStrength - change;

  ZOVisibleDonk* donk = mHealingReceivedEffectDonk;
  if (!donk)
    return;
  // Hides the donk once the glow has run out. Nothing in this method shows it again;
  // SetSupportShipHealingUs does that.
  if (!donk->mInvisible && mHealingReceivedEffectStrength <= 0.0f)
    donk->SetInvisible(1);
  if (donk->mInvisible)
    return;

  // Made on the first frame the donk is visible, one derived material per slot, so that setting
  // the strength does not alter the materials they derive from.
  if (mHealingReceivedEffectDerivedMaterials.IsEmpty() && ZORigidMeshDonk::sClass &&
      donk->IsOfClass(ZORigidMeshDonk::sClass))
  {
    ZORigidMeshDonk* mesh = static_cast<ZORigidMeshDonk*>(donk);
    for (int32 i = 0; i < mesh->GetMaterialCount(); ++i)
    {
      ZODerivedMaterial* material = ZODerivedMaterial::Create(mesh->GetOwnMaterial(i), nullptr);
      mesh->SetMaterial(i, material);
      mHealingReceivedEffectDerivedMaterials.Append(material);
    }
  }
  const ZCVector4 value(mHealingReceivedEffectStrength, 0.0f, 0.0f, 0.0f);
  for (int32 i = 0; i < mHealingReceivedEffectDerivedMaterials.GetLength(); ++i)
    if (mHealingReceivedEffectDerivedMaterials[i])
      mHealingReceivedEffectDerivedMaterials[i]->SetVectorParam(u"HealingEffect", value);
}

void SkirmishShip::SetSupportShipHealingUs(SkirmishShip* inSupportShip)
{
  mSupportShipHealingUs = inSupportShip;
  // Shown at once, even at strength 0: UpdateHealingGlow raises the strength before it tests
  // whether to hide the donk. Passing null does not hide it, so the glow can fade out.
  if (inSupportShip && mHealingReceivedEffectDonk)
    mHealingReceivedEffectDonk->SetInvisible(0);
}

void SkirmishShip::ClearPitchUnlessStunned()
{
  // A stunned ship's desired pitch carries the EMP spin set in UpdateMovementState, so it is kept.
  if (!mIsEMPd)
    mDesiredRotation.mPitch = 0;
}

void SkirmishShip::UpdateWarpIn()
{
  const float now = gGameTime;
  const ZCVector3 forward = GetForwardDirection();
  // An unstretched ship marks the first frame of the warp, since later frames carry a stretched
  // scale. mWarpChange.mX must therefore differ from 1, or this setup would run again and move the
  // spawn location.
  if (mScale.mX == 1.0f)
  {
    float length = 0.0f;
    if (mMainDonk)
    {
      const ZCBox3 box = mMainDonk->GetLocalBoundingBox();
      length = box.mMax.mX - box.mMin.mX;
    }
    const float warpLength = length * mWarpChange.mX;
    mSpawnLocation = mLocation;
    // Starts the ship back by half the extra length, so a centred mesh keeps its nose in place
    // while the tail catches up. Length 10 stretched by 5 is 50, which starts it 20 behind; its
    // nose is then at -20 + 25 = 5, the same as unstretched.
    mStartOfWarpSpot = mLocation + forward * (-(warpLength - length) / 2.0f);
    if (mWarpParticle)
    {
      ZCEulerRot facing;
      forward.GetEulerRot(facing);
      SpawnParticleSystem(mWarpParticle, mStartOfWarpSpot + (mSpawnLocation - mStartOfWarpSpot) * 0.75f, facing,
                            false, ZCVector3(0.0f, 0.0f, 0.0f));
    }
    if (mWarpSound && gAudioDriver)
      gAudioDriver->PlayPositionalSound(mWarpSound, mLocation, ZCVector3(0.0f, 0.0f, 0.0f),
                                        gZarnith ? gZarnith->mDefaultSoundMaxFalloffDistance : 0.0f, 0, 1.0f,
                                        1.0f, 1);
  }

  // A warp of no length is over at once.
  const float progress = mWarpTime > 0.0f ? (now - mSpawnTime) / mWarpTime : 1.0f;
  ZCVector3 place;
  ZFLerp(place, progress, mStartOfWarpSpot, mSpawnLocation);
  SetLocationAndRotation(place, mRotation, 0);
  SetScale(ZCVector3(Lerp(mWarpChange.mX, 1.0f, progress), 1.0f, 1.0f));

  // The last step may have gone past the end, so the exact scale and spawn location are set here.
  // The desired rotation is set to the present one so that the ship does not turn by itself once
  // steering resumes.
  if (now > mSpawnTime + mWarpTime || !(mWarpTime > 0.0f))
  {
    SetScale(ZCVector3(1.0f, 1.0f, 1.0f));
    mDesiredRotation = mRotation;
    SetLocationAndRotation(mSpawnLocation, mRotation, 0);
    mIsWarping = 0;
  }
}

bool SkirmishShip::ShouldBlock(ZOVisibleDonk* inDonk)
{
  ZEEntity* owner = inDonk ? inDonk->mOwner : nullptr;
  // Donks of the same avatar pass through each other, except that a disguise mine blocks even its
  // own avatar's ship. A ship without an avatar is blocked by everything.
  if (owner && mAvatar && !(SkirmishDisguiseMine::sClass && owner->IsOfClass(SkirmishDisguiseMine::sClass)) &&
      owner->mAvatar == mAvatar)
    return false;
  return true;
}

void SkirmishShip::HandleClientReceivedReplication()
{
  SkirmishEntity::HandleClientReceivedReplication();
  // UpdateWarpIn measures its progress from this time, so it is set from this machine's own game
  // clock.
  mSpawnTime = gGameTime;
}
