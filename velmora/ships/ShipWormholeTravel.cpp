// How a ship travels a wormhole: entering it, sliding along the tube's centre curve on the tube
// wall at a roll the pilot steers, the speed along the tube with boosts, and the exit sequence that
// hands the ship back to free flight with a velocity.
#include <cmath>

#include "engine/mesh/Lights.h"
#include "engine/net/NetManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/ObjectIterators.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/Skirmhole.h"
#include "velmora/rules/SkirmholeDonk.h"
#include "velmora/rules/WormholeTrigger.h"
#include "velmora/ships/SkirmishShip.h"

namespace
{
// Carries a ship through a wormhole in three stages that share mSkirmhole and
// mProgressTowardsFinalPos. Entry blends the ship from where it was to a point on the tube wall,
// then SetSkirmhole starts the travel. Travel advances mSkirmholeTraversalDistance by the current
// speed and turns distance and roll into a place on the wall. At the end of the tube the ship
// waits until SetExitingWormholeState blends it out past the exit trigger and gives it a velocity.
// The update methods step by gFrameDeltaTime, so they expect one call a frame. Angles are in units
// of 65536 to a turn.
constexpr float kTravelTurn = 65536.0f;
constexpr float kTravelHalfTurn = 32768.0f;
constexpr float kTravelPi = 3.14159265358979f;
// The ship rides the tube wall, a little inside it.
constexpr float kTubeWallShare = 0.9f;
// Absolute control leaves the roll rate alone this close to the stick's angle.
constexpr float kAbsoluteRollHold = 550.0f;
// A drifting roll this far out has lost its meaning; it restarts at 0.
constexpr float kDriftRollReset = 1000000.0f;

// The human brain flying inShip from this machine, or null (bots and other machines).
SkirmishLocalHumanBrain* TravelPilot(const SkirmishShip* inShip)
{
  ZOAvatar* avatar = inShip->mAvatar;
  if (!avatar || !avatar->HasLocalBrain() || avatar->IsAIControlled())
    return nullptr;
  ZOLocalBrain* brain = avatar->GetLocalBrain();
  return ZFIsOfClass(brain, SkirmishLocalHumanBrain::sClass) ? static_cast<SkirmishLocalHumanBrain*>(brain)
                                                             : nullptr;
}

// An angle difference wrapped into [-half turn, half turn].
float WrapTravelAngle(float inAngle)
{
  // fmod keeps the sign of its input, so both sides need folding. From roll 1000 to a target of
  // 65000 the raw difference is 64000, which becomes -1536: the short way round, backwards.
  float angle = std::fmod(inAngle, kTravelTurn);
  if (angle > kTravelHalfTurn)
    angle -= kTravelTurn;
  else if (angle < -kTravelHalfTurn)
    angle += kTravelTurn;
  return angle;
}

float TravelSign(float inValue)
{
  return inValue > 0.0f ? 1.0f : (inValue < 0.0f ? -1.0f : 0.0f);
}

// Lands exactly on the target instead of stepping past it, from either side. inStep must not be
// negative, or the value would move away from the target; callers clamp it or take its absolute
// value.
float MoveTowards(float inValue, float inTarget, float inStep)
{
  if (inValue < inTarget)
    return inValue + inStep < inTarget ? inValue + inStep : inTarget;
  return inValue - inStep > inTarget ? inValue - inStep : inTarget;
}

// Reads a column of the matrix, with elements stored four to a row. The callers here use axis 0 as
// forward, 1 as left and 2 as up.
ZCVector3 MatrixAxis(const ZCMatrix& inMatrix, int inAxis)
{
  return ZCVector3(inMatrix.mElements[inAxis], inMatrix.mElements[4 + inAxis],
                   inMatrix.mElements[8 + inAxis]);
}

ZCQuat QuatOf(const ZCEulerRot& inRotation)
{
  ZCQuat quat;
  quat.SetFromMatrix(ZCMatrix(inRotation));
  return quat;
}

ZCEulerRot EulerOf(const ZCMatrix& inMatrix)
{
  ZCQuat quat;
  quat.SetFromMatrix(inMatrix);
  ZCEulerRot rotation;
  rotation.SetFromQuat(quat);
  return rotation;
}

float TubeRadius(const Skirmhole* inSkirmhole)
{
  // With no wormhole or no tube the radius is 0, which puts a ship on the centre curve itself.
  const SkirmholeDonk* tube = inSkirmhole ? inSkirmhole->GetTube() : nullptr;
  return tube ? tube->mRadius : 0.0f;
}

// Tells the brain of inShip's pilot that the ship entered or left a wormhole; inLeft is the
// wormhole left, or null.
void TellPilotOfWormhole(SkirmishShip* inShip, bool inEntered, Skirmhole* inLeft)
{
  // A ship that is not its avatar's main entity reports nothing. Two separate notices follow: one
  // for a human flying from this machine, and one for a SkirmishPlayerBrain, so a brain that is
  // both gets both.
  ZOAvatar* avatar = inShip->mAvatar;
  if (!avatar || avatar->mMainEntity != inShip)
    return;
  if (SkirmishLocalHumanBrain* pilot = TravelPilot(inShip))
  {
    pilot->EnteredWormhole(inEntered ? 1 : 0);
    // Clears the message only if it is still the prompt to enter, so another message on screen
    // survives.
    if (inEntered && pilot->mPlayerMessage == gIniCache.GetLocalizedString(u"EnterWormhole"))
      pilot->mPlayerMessage = ZUString();
    // The pilot put the wormhole's light out on entering; it comes back once the pilot is out.
    if (!inEntered && inLeft)
      inLeft->SetLightActive(true);
  }
  ZOLocalBrain* brain = avatar->HasLocalBrain() ? avatar->GetLocalBrain() : nullptr;
  if (ZFIsOfClass(brain, SkirmishPlayerBrain::sClass))
  {
    SkirmishPlayerBrain* player = static_cast<SkirmishPlayerBrain*>(brain);
    if (inEntered)
      player->HandleShipEnteredWormhole();
    else
      player->HandleShipExitedWormhole();
  }
}

// Null or a wormhole pass; anything else a peer names is dropped and counted.
bool IsWormholeOrNull(ZEEntity* inSkirmhole, const ZChar* inWhat)
{
  // Null passes because SetSkirmhole takes it to mean leaving. Callers may cast the entity to
  // Skirmhole only after this has answered true.
  if (!inSkirmhole || ZFIsOfClass(inSkirmhole, Skirmhole::sClass))
    return true;
  if (ZUNetManager::sInstance)
    ZUNetManager::sInstance->CountBadPacket(inWhat);
  return false;
}
}  // namespace

ZCEulerRot ZFBlendRotations(const ZCQuat& inFrom, const ZCQuat& inTo, float inT)
{
  // A quaternion and its negative are the same rotation. Flipping the target when the dot product
  // is negative makes the blend take the shorter arc.
  ZCQuat to = inFrom.Dot(inTo) < 0.0f ? -inTo : inTo;
  ZCQuat blended;
  ZFSlerpQuat(blended, inT, inFrom, to);
  blended.Normalize();
  ZCEulerRot rotation;
  rotation.SetFromQuat(blended);
  return rotation;
}

// Corrects by a single turn, so it relies on the roll moving less than a turn per call: -100
// becomes 65436 and 65600 becomes 64. Exactly 65536 is left as it is.
float ZFWrapWormholeRoll(float inRoll)
{
  if (inRoll < 0.0f)
    return inRoll + kTravelTurn;
  if (inRoll > kTravelTurn)
    return inRoll - kTravelTurn;
  return inRoll;
}

// Rolls the tube's frame about its own axis, then steps from the centre against the rolled up
// axis, so the ship's up points at the centre line. With a radius of 500 the ship sits 450 from
// the centre. inSkirmhole must not be null.
ZCMatrix SkirmishShip::GetWormholeWallPlace(const Skirmhole* inSkirmhole, float inDistance, float inRoll,
                                            ZCVector3& outCentre, ZCVector3& outLocation)
{
  ZCQuat tubeRotation;
  inSkirmhole->GetWorldPointAndRotationAtDistance(inDistance, outCentre, tubeRotation);
  ZCMatrix tubeFrame;
  tubeFrame.SetFromQuat(tubeRotation);
  const ZCMatrix frame = tubeFrame * ZCMatrix(ZCEulerRot(0, 0, static_cast<int32>(inRoll)));
  outLocation = outCentre - MatrixAxis(frame, 2) * (TubeRadius(inSkirmhole) * kTubeWallShare);
  return frame;
}

ZCVector3 SkirmishShip::GetWormholeEntryPoint(const Skirmhole* inSkirmhole)
{
  ZCVector3 entrance;
  ZCQuat entranceRotation;
  inSkirmhole->GetWorldPointAndRotationAtDistance(0.0f, entrance, entranceRotation);
  // The entrance's up axis after a roll of 65535: the ship aims just inside the tube's wall.
  ZCMatrix entranceMatrix;
  entranceMatrix.SetFromQuat(entranceRotation);
  // This roll is one unit short of a full turn, so the point all but matches the wall place at
  // roll 0, the roll SetSkirmhole starts the travel with.
  const ZCMatrix rolled = entranceMatrix * ZCMatrix(ZCEulerRot(0, 0, 65535));
  return entrance - MatrixAxis(rolled, 2) * (kTubeWallShare * TubeRadius(inSkirmhole));
}

// Puts the ship in a wormhole, or takes it out when given null, and clears its motion and roll
// either way. Values needed after leaving, such as the roll, must be read before the call.
ZPInt SkirmishShip::SetSkirmhole(ZEEntity* inSkirmhole)
{
  if (!IsWormholeOrNull(inSkirmhole, u"ship wormhole not a wormhole"))
    return 0;
  // At the end of an entry mSkirmhole already holds this wormhole, so old and new can be the same.
  // That is why old matters only on the leaving path.
  Skirmhole* old = mSkirmhole;
  Skirmhole* skirmhole = static_cast<Skirmhole*>(inSkirmhole);
  mSkirmhole = skirmhole;
  TellPilotOfWormhole(this, skirmhole != nullptr, old);
  if (skirmhole)
  {
    mMovementType = 4;
    // A repeated call for the same wormhole must not list the ship twice, since leaving makes a
    // single Remove call.
    if (!skirmhole->mInternalShips.Contains(this))
      skirmhole->mInternalShips.Append(this);
    if (mTrailLight)
    {
      mTrailLight->mRadius = mWormholeShipLightRadius;
      mTrailLight->mRadiusSquared = mWormholeShipLightRadius * mWormholeShipLightRadius;
      mTrailLight->mBrightness = mWormholeShipLightBrightness;
      mTrailLight->mLocation = mWormholeLightOffset;
    }
    // The base comes from the template because mWormholeSpeed is overwritten below. With a base of
    // 1000 and multipliers of 0.8 and 1.6 the ship starts at 1200; starting from its own field, a
    // second trip would begin at 1440.
    const float baseSpeed = ZFIsOfClass(mTemplate, SkirmishShip::sClass)
                                ? static_cast<SkirmishShip*>(mTemplate)->mWormholeSpeed
                                : mWormholeSpeed;
    mWormholeSpeed = (skirmhole->mMinSpeedMultiplier + skirmhole->mMaxSpeedMultiplier) * 0.5f * baseSpeed;
    // The first travel frame measures its velocity from here, not from a stale point.
    ZCQuat startRotation;
    skirmhole->GetWorldPointAndRotationAtDistance(0.0f, mPrevWormholeCenterPoint, startRotation);
    mPrevPrevWormholeCenterPoint = mPrevWormholeCenterPoint;
  }
  else
  {
    mMovementType = 0;
    if (mTrailLight && ZFIsOfClass(mTrailLight->mTemplate, ZOVisibleDonk::sClass))
      mTrailLight->mLocation = static_cast<ZOVisibleDonk*>(mTrailLight->mTemplate)->mLocation;
    if (old)
      old->mInternalShips.Remove(this);
  }
  mRotationVelocity = ZCEulerRot(0, 0, 0);
  mDesiredRotation = ZCEulerRot(0, 0, 0);
  mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  mDesiredVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  mWormholeRoll = 0.0f;
  mDesiredWormholeRollVelocity = 0.0f;
  mWormholeRollVelocity = 0.0f;
  return 0;
}

// Records both ends of the blend that UpdateWormholeEntry plays. mSkirmhole is set directly here,
// so the movement type, the list of internal ships and the pilot's notice wait for SetSkirmhole at
// the end of the entry.
ZPInt SkirmishShip::SetEnteringWormholeState(ZEEntity* inSkirmhole)
{
  if (!inSkirmhole || !IsWormholeOrNull(inSkirmhole, u"ship entering a non-wormhole"))
    return 0;
  Skirmhole* skirmhole = static_cast<Skirmhole*>(inSkirmhole);
  // Clients are never sent the end point: every machine works it out the same way.
  mEnteringWormholeDesiredFinalPos = GetWormholeEntryPoint(skirmhole);
  mStartingPositionOfEnteringSequence = mLocation;
  mStartingRotationOfEnteringSequence = QuatOf(mRotation);
  ZCVector3 entrance;
  ZCQuat entranceRotation;
  skirmhole->GetWorldPointAndRotationAtDistance(0.0f, entrance, entranceRotation);
  mEndingRotationOfEnteringSequence = entranceRotation;
  mEnteringWormholeFinalCamRotation = entranceRotation;
  mSkirmhole = skirmhole;
  mProgressTowardsFinalPos = 0.0f;
  mEnteringSkirmholeMode = 1;
  mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  mDesiredVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  mRotationVelocity = ZCEulerRot(0, 0, 0);
  if (SkirmishLocalHumanBrain* pilot = TravelPilot(this))
    pilot->CacheCameraPosition();
  return 0;
}

// Works out the end of the exit blend and the velocity to fly on with, then detaches the ship from
// the wormhole. The order matters, because SetSkirmhole(nullptr) clears mSkirmhole, the roll and
// the velocity.
ZPInt SkirmishShip::SetExitingWormholeState()
{
  Skirmhole* skirmhole = mSkirmhole;
  WormholeTrigger* exit = skirmhole ? skirmhole->mExitWormholeTrigger : nullptr;
  // A call for a ship that travels no wormhole, or one without an exit, has nowhere to go.
  if (!exit)
    return 0;
  mEndingPositionOfExitingSequence = exit->mLocation;
  mStartingPositionOfExitingSequence = mLocation;
  mStartingRotationOfExitingSequence = QuatOf(mRotation);
  // Read before SetSkirmhole clears the roll.
  mWormholeRotationOnWormholeExit = static_cast<ZPInt>(mWormholeRoll);
  // Scales air speed by the share of top wormhole speed the ship had: air speed 2000 at 3000 out
  // of 4000 gives 1500. A zero maximum gives 0 instead of a division by zero.
  const float exitSpeed = mMaxWormholeSpeed != 0.0f ? mAirSpeed * mWormholeSpeed / mMaxWormholeSpeed : 0.0f;
  // The roll in the tube becomes the yaw outside, so where the ship rode on the wall decides which
  // way it leaves: a roll of 16384 comes out a quarter turn round.
  const ZCVector3 direction = MatrixAxis(ZCMatrix(ZCEulerRot(0, mWormholeRotationOnWormholeExit, 0)), 0);
  // The end point lies as far past the trigger as the ship would fly in the simulated time, for
  // example 1500 for 2 seconds, or 3000 units.
  mEndingPositionOfExitingSequence += direction * (exitSpeed * mSimulatedTimeForExitingWormholeMovement);
  mWormholeVelocityOnWormholeExit = direction * exitSpeed;
  // Goes through the local pointer and before SetSkirmhole, while the ship is still attached to
  // the wormhole.
  skirmhole->OnShipExited(this);
  SetSkirmhole(nullptr);
  OnWormholeExitStarted();
  mExitingSkirmholeMode = 1;
  // Rearms the single LeftWormhole call for the next trip.
  mTryingToLeaveSkirmhole = 0;
  if (SkirmishLocalHumanBrain* pilot = TravelPilot(this))
    pilot->ResetWormholeCamera();
  return 0;
}

void SkirmishShip::PlaceAtWormholeExit()
{
  WormholeTrigger* exit = mSkirmhole ? mSkirmhole->mExitWormholeTrigger : nullptr;
  if (!exit)
    return;
  // Moving first makes the exit blend start at the trigger, because SetExitingWormholeState takes
  // its starting place from the ship's current one.
  SetLocationAndRotation(exit->mLocation, exit->mRotation, 0);
  CallSetExitingWormholeState();
}

void SkirmishShip::UpdateWormholeEntry()
{
  const float frameTime = gFrameDeltaTime;
  // An entry that cannot move forward would hold the ship at the entrance forever.
  if (mEnteringWormholeSpeed > 0.0f)
    mProgressTowardsFinalPos += mEnteringWormholeSpeed * frameTime;
  else
    mProgressTowardsFinalPos = 1.0f;
  // The speed is a share of the path per second, so 0.5 takes two seconds. Capping p keeps a long
  // last frame from carrying the ship beyond the entry point.
  const float p = mProgressTowardsFinalPos < 1.0f ? mProgressTowardsFinalPos : 1.0f;
  mVelocity.mX = 0.0f;
  mVelocity.mY = 0.0f;
  mRotationVelocity = ZCEulerRot(0, 0, 0);
  const ZCEulerRot rotation =
      ZFBlendRotations(mStartingRotationOfEnteringSequence, mEndingRotationOfEnteringSequence, p);
  const ZCVector3 location = mStartingPositionOfEnteringSequence +
                             (mEnteringWormholeDesiredFinalPos - mStartingPositionOfEnteringSequence) * p;
  SetLocationAndRotation(location, rotation, 0);
  if (mProgressTowardsFinalPos >= 1.0f)
  {
    // SetSkirmhole now completes what SetEnteringWormholeState began. Progress goes back to 0
    // afterwards because the exit blend counts in the same field and starts from what it finds
    // there.
    mEnteringSkirmholeMode = 0;
    SetSkirmhole(mSkirmhole);
    OnWormholeEntryCompleted();
    mProgressTowardsFinalPos = 0.0f;
  }
  OnWormholeEntryUpdated();
}

void SkirmishShip::UpdateWormholeExit()
{
  const float frameTime = gFrameDeltaTime;
  float p = mProgressTowardsFinalPos + mExitingWormholeSpeed * frameTime;
  // A sequence that cannot advance ends at once rather than holding the ship.
  if (p > 1.0f || mExitingWormholeSpeed <= 0.0f)
    p = 1.0f;
  mProgressTowardsFinalPos = p;
  mVelocity.mX = 0.0f;
  mVelocity.mY = 0.0f;
  mRotationVelocity = ZCEulerRot(0, 0, 0);
  const ZCEulerRot rotation = ZFBlendRotations(mStartingRotationOfExitingSequence,
                                             QuatOf(ZCEulerRot(0, mWormholeRotationOnWormholeExit, 0)), p);
  const ZCVector3 location = mStartingPositionOfExitingSequence +
                             (mEndingPositionOfExitingSequence - mStartingPositionOfExitingSequence) * p;
  SetLocationAndRotation(location, rotation, 0);
  if (p >= 1.0f)
  {
    mExitingSkirmholeMode = 0;
    mProgressTowardsFinalPos = 0.0f;
    // The velocity saved at the start of the exit is applied last, since SetSkirmhole and the
    // blend frames above clear the ship's motion.
    mVelocity = mWormholeVelocityOnWormholeExit;
  }
  OnWormholeExitUpdated();
}

// Picks a target speed within the tube's limits and moves towards it by at most one step.
// mSkirmhole must not be null. With no input and no boost the target is the present speed, so the
// ship holds it.
void SkirmishShip::UpdateWormholeSpeed()
{
  const float frameTime = gFrameDeltaTime;
  const float kMin = mSkirmhole->mMinSpeedMultiplier;
  const float kMax = mSkirmhole->mMaxSpeedMultiplier;
  // The wormhole's multipliers widen the ship's own range: limits of 400 and 1000 with multipliers
  // of 0.5 and 1.5 give 200 to 1500.
  float step = mWormholeAcceleration * frameTime * kMax;
  float top = mMaxWormholeSpeed * kMax;
  float low = mMinWormholeSpeed * kMin;
  float target = mWormholeSpeed;
  if (mEnableBoostModeWormhole && mCurrentlyEnergyBoosting)
  {
    step *= mBoostAmount;
    top *= mBoostAmount;
    low *= mBoostAmount;
    target *= mBoostAmount;
  }
  // The pilot's stick sets the speed only while no staged boost runs; during one, the stage
  // decides.
  if (mBoostStatus.mBoostStage <= 0)
  {
    if (SkirmishLocalHumanBrain* pilot = TravelPilot(this))
    {
      if (pilot->mInputDirection.mY > 0.0f)
        target = top;
      else if (pilot->mInputDirection.mY < 0.0f)
        target = low;
    }
  }
  else
  {
    // Stage 1 raises the top and drives towards it. Stage 3 aims at the top without that addition
    // and ends the boost once the speed is no longer above it.
    step += mBoostStatus.mBoostAcceleration * frameTime * kMax;
    if (mBoostStatus.mBoostStage == 1)
    {
      top += mBoostStatus.mTotalBoost * kMax;
      target = top;
    }
    else if (mBoostStatus.mBoostStage == 3)
    {
      target = top;
      if (top >= mWormholeSpeed)
      {
        mBoostStatus.mBoostStage = 0;
        mBoostStatus.mBoostAcceleration = 0.0f;
      }
    }
  }
  // Only the target is clamped, not the speed, so a ship left too fast by a boost slows gradually:
  // at 1800 with a top of 1500 and a step of 20 it goes to 1780.
  if (target > top)
    target = top;
  if (target < low)
    target = low;
  mWormholeSpeed = MoveTowards(mWormholeSpeed, target, step > 0.0f ? step : 0.0f);
}

// Turns the stick into a desired roll rate by one of three schemes, then eases the actual rate
// towards it and advances the roll. Without a local human pilot the desired rate stays as it was
// and the rest still runs. inTubeFrame must be the frame without the ship's roll.
void SkirmishShip::UpdateWormholeRollControl(const ZCMatrix& inTubeFrame)
{
  const float frameTime = gFrameDeltaTime;
  if (SkirmishLocalHumanBrain* pilot = TravelPilot(this))
  {
    if (mUseRelativeWormholeControl)
    {
      // The camera rides the tube without the ship's roll: the ship's left and up axes, seen
      // through it, give the stick's meaning on screen (screen x right, y up).
      const ZCMatrix rolled = inTubeFrame * ZCMatrix(ZCEulerRot(0, 0, static_cast<int32>(mWormholeRoll)));
      const ZCVector3 camLeft = MatrixAxis(inTubeFrame, 1);
      const ZCVector3 camUp = MatrixAxis(inTubeFrame, 2);
      const ZCVector3 shipLeft = MatrixAxis(rolled, 1);
      const ZCVector3 shipUp = MatrixAxis(rolled, 2);
      ZCVector3 l(-shipLeft.Dot(camLeft), shipLeft.Dot(camUp), 0.0f);
      ZCVector3 u(-shipUp.Dot(camLeft), shipUp.Dot(camUp), 0.0f);
      l.NormalizeIfNonZero();
      u.NormalizeIfNonZero();
      ZCVector3 stick(pilot->mInputDirection.mX, pilot->mInputDirection.mY, 0.0f);
      const bool centred =
          std::fabs(stick.mX) <= mMovementDeadZone && std::fabs(stick.mY) <= mMovementDeadZone;
      if (centred && mWormholeDoesntEffectRelativePosition)
      {
        // With the stick released, the last push is measured against the ship's present left axis,
        // so the rate keeps changing as the ship turns. Dividing only lengths above 1 lets a half
        // push stay a half push.
        const ZCVector3 saved(mSavedStickPositionForRelativeControl.mX,
                              mSavedStickPositionForRelativeControl.mY, 0.0f);
        const float length = saved.GetLength();
        mStickDotShip = saved.Dot(l);
        if (length > 1.0f)
          mStickDotShip /= length;
      }
      else
      {
        mSavedStickPositionForRelativeControl.mX = stick.mX;
        mSavedStickPositionForRelativeControl.mY = stick.mY;
        stick.NormalizeIfNonZero();
        mStickDotShip = stick.Dot(l);
        // Near the ship's up axis the rate is proportional; farther off it is full. At roll 0, l
        // is (-1, 0) and u is (0, 1): a stick of (0.6, 0.8) gives -0.6, while (0.96, 0.28) with a
        // threshold of 0.5 gives -1.
        if (stick.Dot(u) < mValueBeforeMaxingRelativeRotateSpeed)
          mStickDotShip = TravelSign(mStickDotShip);
      }
      mDesiredWormholeRollVelocity = mMaxWormholeRollSpeed * mStickDotShip;
    }
    else if (mUseAbsoluteWormholeControl)
    {
      const float x = pilot->mAimInputDirection.mX;
      const float y = pilot->mAimInputDirection.mY;
      if (!(std::fabs(y) <= mMovementDeadZone && std::fabs(x) <= mMovementDeadZone))
      {
        // Maps the stick's direction to a roll on the wall. Straight up, (0, 1), gives atan2 a
        // quarter turn down, -16384, which becomes 49152; straight down gives 16384.
        const float c = y > 0.0f ? x : -x;
        float angle = std::atan2(-y, c) * (kTravelHalfTurn / kTravelPi);
        if (angle < 0.0f)
          angle = std::fabs(angle) + kTravelHalfTurn;
        mDesiredRollLocation = angle;
        const float toTarget = WrapTravelAngle(angle - mWormholeRoll);
        if (std::fabs(toTarget) > kAbsoluteRollHold)
          mDesiredWormholeRollVelocity = mMaxWormholeRollSpeed * TravelSign(toTarget);
      }
    }
    else
    {
      mDesiredWormholeRollVelocity = mMaxWormholeRollSpeed * pilot->mInputDirection.mX;
    }
  }
  mWormholeRollVelocity = MoveTowards(mWormholeRollVelocity, mDesiredWormholeRollVelocity,
                                      std::fabs(mWormholeRollAcceleration * frameTime));
  mWormholeRoll = ZFWrapWormholeRoll(mWormholeRoll + mWormholeRollVelocity * frameTime);
}

// Moves the ship one frame along the tube: roll and speed first, then distance, then the place on
// the wall that depends on all three. mSkirmhole must not be null.
void SkirmishShip::UpdateWormholeTravel()
{
  Skirmhole* skirmhole = mSkirmhole;
  const float frameTime = gFrameDeltaTime;
  const float radius = TubeRadius(skirmhole);

  // A ship waiting at the end for its exit has run past the tube: its frame is the end's.
  const float length = skirmhole->GetTubeLength();
  const float frameDistance = mSkirmholeTraversalDistance < length ? mSkirmholeTraversalDistance : length;
  ZCVector3 center;
  ZCQuat tubeRotation;
  skirmhole->GetWorldPointAndRotationAtDistance(frameDistance > 0.0f ? frameDistance : 0.0f, center,
                                                tubeRotation);
  ZCMatrix tubeFrame;
  tubeFrame.SetFromQuat(tubeRotation);

  UpdateWormholeRollControl(tubeFrame);
  mDesiredVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  UpdateWormholeSpeed();

  // At distance 0 the ship is put on the wall at roll 0 before it advances, and its velocity is
  // measured from the centre point stored by SetSkirmhole.
  if (mSkirmholeTraversalDistance == 0.0f)
  {
    // A zero frame time measures nothing: the velocity stays.
    if (frameTime > 0.0f)
      mVelocity = (center - mPrevWormholeCenterPoint) * (1.0f / frameTime);
    mPrevWormholeCenterPoint = center;
    mPrevPrevWormholeCenterPoint = mPrevWormholeCenterPoint;
    SetLocationAndRotation(center - MatrixAxis(tubeFrame, 2) * (radius * kTubeWallShare), EulerOf(tubeFrame),
                           0);
  }

  WormholeTrigger* exit = skirmhole->mExitWormholeTrigger;
  if (mSkirmholeTraversalDistance > 0.1f && !(exit && exit->mIsDuckPond))
  {
    ZOAvatar* local = gUniverse ? gUniverse->GetFirstLocalPlayerAvatar() : nullptr;
    ZEEntity* watcher = local ? local->mMainEntity : nullptr;
    // Hides this ship from a local player whose ship is not in the same wormhole, and shows it
    // again once both are. A watcher that is not a ship changes nothing.
    if (watcher != this && ZFIsOfClass(watcher, SkirmishShip::sClass))
    {
      const bool sameTube = static_cast<SkirmishShip*>(watcher)->mSkirmhole == skirmhole;
      SetInvisible(sameTube ? 0 : 1);
    }
  }

  const float oldDistance = mSkirmholeTraversalDistance;
  mSkirmholeTraversalDistance += mWormholeSpeed * frameTime;
  const SkirmholeDonk* tube = skirmhole->GetTube();
  const float skinPoint = length - (tube ? tube->mMovedAndExitedSkinDist : 0.0f);
  // True only on the frame that crosses the point, so PrepareExit runs once per pass. With a
  // length of 10000 and a skin distance of 500, moving from 9450 to 9510 crosses 9500, and the
  // next frame starts beyond it.
  if (skinPoint > oldDistance && skinPoint <= mSkirmholeTraversalDistance)
    skirmhole->PrepareExit(this);

  if (mSkirmholeTraversalDistance >= length)
  {
    SetInvisible(0);
    if (exit)
    {
      // The machine steering the ship reports the end once; the flag stops a repeat on the
      // following frames, while the ship waits and is not placed again.
      if (IsSteeredHere() && !mTryingToLeaveSkirmhole)
      {
        mTryingToLeaveSkirmhole = 1;
        if (ZFIsOfClass(mAvatar, SkirmishAvatar::sClass))
        {
          if (SkirmishAvatarLogicInterface* logic =
                  static_cast<SkirmishAvatar*>(mAvatar)->mSkirmishAvatarLogic)
            logic->LeftWormhole();
        }
      }
      return;
    }
    // A tube without an exit is a loop: the ship starts again from its beginning.
    mSkirmholeTraversalDistance = 0.0f;
  }

  ZCVector3 location;
  const ZCMatrix frame = GetWormholeWallPlace(skirmhole, mSkirmholeTraversalDistance, mWormholeRoll, center, location);
  mPrevPrevWormholeCenterPoint = mPrevWormholeCenterPoint;
  mPrevWormholeCenterPoint = center;

  if (mWormholeShouldUseTrueDrift)
  {
    float twist = 0.0f;
    float strength = 0.0f;
    skirmhole->GetRollAndTurnRateAtDistance(mSkirmholeTraversalDistance, twist, strength);
    if (std::fabs(mWormholeRoll) > kDriftRollReset)
      mWormholeRoll = 0.0f;
    // The push grows with the distance from the tube's own roll. A difference of 8192 gives v =
    // 0.75, and a power of 2 gives 1 - 0.5625 = 0.4375. The wrap keeps v between 0 and 1, so pow
    // gets no negative base.
    const float d = WrapTravelAngle(twist - mWormholeRoll);
    const float v = 1.0f - std::fabs(d) / kTravelHalfTurn;
    const float push = TravelSign(d) * (1.0f - std::pow(v, mWormholeDriftDistStrengthPow));
    mWormholeRollVelocity += strength / 0.001f * push * frameTime * mWormholeSpeed * mWormholeDriftStrength;
    // Drift may push the roll rate to one and a half times the steering maximum, but no further.
    // The new rate moves the ship on the next frame, as this frame's place is already computed.
    const float limit = std::fabs(1.5f * mMaxWormholeRollSpeed);
    if (mWormholeRollVelocity > limit)
      mWormholeRollVelocity = limit;
    else if (mWormholeRollVelocity < -limit)
      mWormholeRollVelocity = -limit;
  }

  mRotMatForCamera = frame;
  SetLocationAndRotation(location, EulerOf(frame), 1);
  OnWormholeTravelUpdated();
}
