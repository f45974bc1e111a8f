/*
 * Runs a wormhole's open and close cycle and keeps decorations at fixed places along its tube.
 * Tick advances mState: opening leads to open, open to closing once the time after a ship's exit
 * runs out (unless the exit is a duck pond), and closing to closed. SetAnimationState stores the
 * time window, the controlling trigger and the tube end; UpdateOpening and UpdateClosing turn
 * these into a ratio for the tube's mesh, then AlignToTrigger moves the entity so that this end
 * meets the trigger. An attached entity is measured against the sampled tube once, and is placed
 * from that record.
 */
#include "velmora/rules/Skirmhole.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDriver.h"
#include "engine/core/Zarnith.h"
#include "engine/mesh/Lights.h"
#include "engine/net/NetManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "velmora/rules/SkirmholeDonk.h"
#include "velmora/rules/WormholeTrigger.h"
#include "velmora/ships/SkirmishShip.h"

ZREFL_DEFINE_RECORD(SkirmholeChildInfo, SKIRMHOLECHILDINFO_MEMBERS)
ZREFL_DEFINE_CLASS(Skirmhole, SKIRMHOLE_MEMBERS)

namespace
{
// The trigger settings the wormhole reads: 0 and false without a trigger.
float SkirmholeTriggerZOffset(const WormholeTrigger* inTrigger)
{
  return inTrigger ? inTrigger->mWormholeZOffset : 0.0f;
}

bool IsSkirmholeDuckPond(const WormholeTrigger* inTrigger)
{
  return inTrigger && inTrigger->mIsDuckPond != 0;
}

// A null reference counts as gone, so callers may use the entity without a further null check.
bool IsSkirmholeChildGone(const ZEEntity* inEntity)
{
  return !inEntity || inEntity->IsAnyFlags(EOF_IsDestroyed);
}

void PlaySkirmholeSound(ZOObject* inSound, const ZCVector3& inWhere)
{
  if (inSound && gAudioDriver)
    gAudioDriver->PlayPositionalSound(inSound, inWhere, ZCVector3(0.0f, 0.0f, 0.0f),
                                      gZarnith ? gZarnith->mDefaultSoundMaxFalloffDistance : 0.0f, 0, 1.0f, 1.0f,
                                      1);
}

// The ship of a local player avatar that travels inWormhole, or null.
SkirmishShip* FindLocalShipInSkirmhole(const Skirmhole* inWormhole)
{
  // With several local players in the same wormhole, the first match in the avatar list is the one
  // returned.
  if (!gUniverse || !SkirmishShip::sClass)
    return nullptr;
  for (ZOAvatar* avatar : gUniverse->mLocalPlayerAvatars)
  {
    ZEEntity* entity = avatar ? avatar->mMainEntity : nullptr;
    if (entity && entity->IsOfClass(SkirmishShip::sClass) &&
        static_cast<const ZEEntity*>(static_cast<SkirmishShip*>(entity)->mSkirmhole) == inWormhole)
      return static_cast<SkirmishShip*>(entity);
  }
  return nullptr;
}

// Scale is stripped before the conversion, so a scaled wormhole still yields a pure rotation.
ZCQuat SkirmholeRotationOf(const ZCMatrix& inMatrix)
{
  ZCMatrix rotation;
  rotation.SetRotationWithoutScale(inMatrix);
  ZCQuat q(0.0f, 0.0f, 0.0f, 1.0f);
  q.SetFromMatrix(rotation);
  return q;
}
}  // namespace

void Skirmhole::PostLoad()
{
  // Walks backwards so that RemoveAt does not shift a record that is still to be visited.
  for (int32 i = mCachedChildrenInfo.GetLength() - 1; i >= 0; --i)
  {
    ZEEntity* child = mCachedChildrenInfo[i].mEntity;
    if (IsSkirmholeChildGone(child))
      mCachedChildrenInfo.RemoveAt(i);
    else if (child->mMainDonk)
      child->mMainDonk->mIsMovementBlocking = 0;
  }
  ZEEntity::PostLoad();
}

void Skirmhole::OnMemberVarReplicated(const ZUID& inMemberID)
{
  // The range check comes before the base class handles the change. A state such as 7 would match
  // no case in Tick, so neither an animation nor the timed close would run.
  static const ZUID sState(u"mState", 1);
  if (inMemberID == sState && (mState < EWS_Closed || mState > EWS_Closing))
  {
    mState = EWS_Closed;
    if (ZUNetManager::sInstance)
      ZUNetManager::sInstance->CountBadPacket(u"wormhole state out of range");
  }
  ZEEntity::OnMemberVarReplicated(inMemberID);
}

void Skirmhole::OnAttachmentChildAdded(ZEEntity* inChild)
{
  if (inChild)
    RegisterChild(inChild);
}

void Skirmhole::OnAttachmentChildRemoved(ZEEntity* inChild)
{
  // The walk does not stop at the first match, so duplicate records of the child go too.
  for (int32 i = mCachedChildrenInfo.GetLength() - 1; i >= 0; --i)
  {
    ZEEntity* entity = mCachedChildrenInfo[i].mEntity;
    if (entity == inChild || IsSkirmholeChildGone(entity))
      mCachedChildrenInfo.RemoveAt(i);
  }
}

void Skirmhole::Tick()
{
  switch (mState)
  {
    case EWS_Opening:
      UpdateOpening();
      break;
    case EWS_Open:
      // Both values must be above 0: a stay-open duration of 0 means the wormhole does not close
      // by itself, and a deadline of 0 means that none is pending.
      if (mDurationToRemainOpenAfterShipExits > 0.0f && mTimeToCloseAfterShipExits > 0.0f &&
          mTimeToCloseAfterShipExits < gGameTime)
      {
        // Clearing the deadline makes this fire once per exit. A duck pond stays in EWS_Open, so
        // it would otherwise hide its decorations again on each tick.
        mTimeToCloseAfterShipExits = 0.0f;
        if (IsSkirmholeDuckPond(mExitWormholeTrigger))
        {
          // A duck pond keeps the wormhole open: only its decorations go.
          for (SkirmholeChildInfo& info : mCachedChildrenInfo)
            if (!IsSkirmholeChildGone(info.mEntity))
              info.mEntity->SetInvisible(1);
          mIsCurrentlyControlledByEntranceTrigger = 1;
        }
        else
        {
          SetAnimationState(EWS_Closing, mExitWormholeTrigger, false,
                            mExitWormholeTrigger ? mExitWormholeTrigger->mClosingDuration : 0.0f);
        }
      }
      break;
    case EWS_Closing:
      UpdateClosing();
      break;
    default:
      break;
  }
  ZEEntity::Tick();
}

void Skirmhole::OnTransformChanged(bool inBroadcast)
{
  ZEEntity::OnTransformChanged(inBroadcast);
  // Only a mesh that exists follows the move: a wormhole placed while loading shows no tube
  // before its first opening.
  SkirmholeDonk* tube = GetTube();
  if (tube && (tube->mHasEverBeenSkinned || gIsEditor))
    tube->RebuildMesh();
}

SkirmholeDonk* Skirmhole::GetTube() const
{
  // The class check must precede the cast, since the main donk may be of another class. Callers
  // have to handle null.
  if (!mMainDonk || !SkirmholeDonk::sClass || !mMainDonk->IsOfClass(SkirmholeDonk::sClass))
    return nullptr;
  return static_cast<SkirmholeDonk*>(mMainDonk);
}

float Skirmhole::GetTubeLength() const
{
  const SkirmholeDonk* tube = GetTube();
  return tube ? tube->GetTubeLength() : 0.0f;
}

void Skirmhole::GetWorldPointAndRotationAtDistance(float inDist, ZCVector3& outPos, ZCQuat& outRot) const
{
  // The identity frame stands in when there is no tube, so the result is then the wormhole's own
  // location and rotation. The tube's rotation is local and is therefore applied before the
  // entity's.
  ZCVector3 pos(0.0f, 0.0f, 0.0f);
  ZCQuat rot(0.0f, 0.0f, 0.0f, 1.0f);
  if (const SkirmholeDonk* tube = GetTube())
    tube->GetPointAndRotationAtDistance(inDist, pos, rot);
  outPos = mObjectToWorld.TransformPoint(pos);
  outRot = SkirmholeRotationOf(mObjectToWorld) * rot;
}

void Skirmhole::GetRollAndTurnRateAtDistance(float inDist, float& outRoll, float& outTurnRate) const
{
  outRoll = 16384.0f;
  outTurnRate = 0.0f;
  if (const SkirmholeDonk* tube = GetTube())
    tube->GetRollAndTurnRateAtDistance(inDist, outRoll, outTurnRate);
}

// The old mState and animation times are read before they are overwritten, because a reversal
// depends on them. Example: an opening from 10 to 14 s is reversed at 11 s into a closing of 2 s.
// done is 0.25, so start is 11 - 0.75 * 2 = 9.5, and the closing ratio at 11 s is 1 - 1.5 / 2 =
// 0.25, just where the opening stood.
void Skirmhole::SetAnimationState(int32 inNewState, WormholeTrigger* inTrigger, bool inAtEntrance, float inDuration)
{
  if (!(inNewState == EWS_Opening || inNewState == EWS_Closing))
  {
    ZFAssertFailed("inNewState == EWS_Opening || inNewState == EWS_Closing", __FILE__, __LINE__);
    return;
  }
  const float now = gGameTime;
  float start = now;
  if ((mState == EWS_Opening || mState == EWS_Closing) && mState != inNewState)
  {
    // Reversed half-way: resume from the same opening ratio. An animation without length has
    // already ended.
    const float span = mAnimEndTime - mAnimStartTime;
    const float done = span > 0.0f ? ZFClamp((now - mAnimStartTime) / span, 0.0f, 1.0f) : 1.0f;
    start = now - (1.0f - done) * inDuration;
  }
  mAnimStartTime = start;
  mAnimEndTime = start + inDuration;
  // The trigger and end flag must be stored before UpdateOpening runs below, as it aligns the
  // wormhole by them.
  mCurrentlyControllingTrigger = inTrigger;
  mIsCurrentlyControlledByEntranceTrigger = inAtEntrance ? 1 : 0;
  if (inNewState == EWS_Opening)
  {
    SetChildrenInvisible(false);
    UpdateOpening();
    // Played after UpdateOpening, which may have moved the wormhole to its trigger, so mLocation
    // is the new place.
    PlaySkirmholeSound(mOpeningPositionalSound, mLocation);
  }
  else
  {
    ZEEntity* trigger = inTrigger;
    PlaySkirmholeSound(mClosingPositionalSound, trigger ? trigger->mLocation : mLocation);
  }
  if (SkirmholeDonk* tube = GetTube())
    tube->RebuildMesh();
  // Set only now because UpdateOpening above may already have written EWS_Open; this puts the
  // requested state back, and the block below then finishes an animation without length.
  mState = inNewState;
  // An animation without length ends at once rather than waiting a frame on a 0 / 0 ratio.
  if (!(mAnimEndTime > mAnimStartTime))
  {
    if (inNewState == EWS_Opening)
      UpdateOpening();
    else
      UpdateClosing();
  }
}

void Skirmhole::UpdateOpening()
{
  // With a window from 10 to 14 s the ratio is 0.25 at 11 s. At exactly 14 s it is 1 but the state
  // is still opening; the first update after that clamps the ratio and sets EWS_Open.
  const float span = mAnimEndTime - mAnimStartTime;
  float ratio = span > 0.0f ? (gGameTime - mAnimStartTime) / span : 1.0f;
  // An opening of no length is over as soon as it starts.
  if (ratio > 1.0f || !(span > 0.0f))
  {
    ratio = 1.0f;
    mState = EWS_Open;
  }
  if (SkirmholeDonk* tube = GetTube())
  {
    tube->mOpenAnimationRatio = ratio;
    tube->RebuildMesh();
  }
  AlignToTrigger(mCurrentlyControllingTrigger, mIsCurrentlyControlledByEntranceTrigger != 0);
}

void Skirmhole::UpdateClosing()
{
  const float span = mAnimEndTime - mAnimStartTime;
  float ratio = span > 0.0f ? 1.0f - (gGameTime - mAnimStartTime) / span : 0.0f;
  // The decorations stay visible during the closing and are hidden only when it ends.
  if (ratio < 0.0f || !(span > 0.0f))
  {
    ratio = 0.0f;
    mState = EWS_Closed;
    SetChildrenInvisible(true);
  }
  if (SkirmholeDonk* tube = GetTube())
  {
    tube->mOpenAnimationRatio = ratio;
    tube->RebuildMesh();
  }
  AlignToTrigger(mCurrentlyControllingTrigger, mIsCurrentlyControlledByEntranceTrigger != 0);
}

void Skirmhole::AlignToTrigger(WormholeTrigger* inTrigger, bool inAtEntrance)
{
  ZEEntity* trigger = inTrigger;
  if (!trigger)
    return;
  // The exit is sampled 0.1 short of the tube's end, and the maximum keeps the distance at 0 for a
  // missing or very short tube.
  const float dist = inAtEntrance ? 0.0f : std::max(0.0f, GetTubeLength() - 0.1f);
  ZCVector3 end(0.0f, 0.0f, 0.0f);
  ZCQuat rot(0.0f, 0.0f, 0.0f, 1.0f);
  GetWorldPointAndRotationAtDistance(dist, end, rot);
  // The vector from the entity's origin to the chosen tube end, lowered by the trigger's offset.
  // Example in Z: origin 100, end 160 and offset 10 give 50; a trigger at 0 puts the origin at -50
  // and the end at 10, the offset above the trigger.
  ZCVector3 offset = end - mLocation;
  offset.mZ -= SkirmholeTriggerZOffset(inTrigger);
  // The raised roll makes the move count as a change, so the transform is always recomputed.
  const ZCEulerRot rotation = mRotation;
  mRotation.mRoll += 1000;
  SetLocationAndRotation(trigger->mLocation - offset, rotation, 0);
}

void Skirmhole::SetChildrenInvisible(bool inHide)
{
  SetInvisible(inHide ? 1 : 0);
  const SkirmholeDonk* tube = GetTube();
  const float shownStretch = tube ? tube->mVisibleButNotEnteredSkinDist : 0.0f;
  const SkirmishShip* ship = FindLocalShipInSkirmhole(this);
  // Hiding applies to all decorations, and so does showing while a local ship is still far from
  // the exit. Otherwise only the first stretch is shown. Example: with length 1000 and stretch
  // 200, a ship at 500 shows everything; with a ship at 900, or none, a decoration at 150 is shown
  // and one at 400 hidden.
  const bool followHide =
      inHide || (ship && ship->mSkirmholeTraversalDistance < GetTubeLength() - shownStretch);
  for (SkirmholeChildInfo& info : mCachedChildrenInfo)
  {
    if (IsSkirmholeChildGone(info.mEntity))
      continue;
    const bool hide = followHide ? inHide : !(info.mTValue < shownStretch);
    info.mEntity->SetInvisible(hide ? 1 : 0);
  }
}

void Skirmhole::PrepareExit(SkirmishShip* inShip)
{
  // A duck pond opens at once, with no animation and no move.
  if (IsSkirmholeDuckPond(mExitWormholeTrigger))
  {
    mState = EWS_Open;
    return;
  }
  ZOAvatar* avatar = inShip ? inShip->mAvatar : nullptr;
  // For a ship with a local brain the opening is not replayed: the exit end is just moved to the
  // exit trigger, and the tube keeps its current ratio.
  if (avatar && avatar->HasLocalBrain())
  {
    AlignToTrigger(mExitWormholeTrigger, false);
    mIsCurrentlyControlledByEntranceTrigger = 0;
  }
  else
  {
    SetAnimationState(EWS_Opening, mExitWormholeTrigger, false,
                      mExitWormholeTrigger ? mExitWormholeTrigger->mOpeningDuration : 0.0f);
  }
}

void Skirmhole::OnShipExited(SkirmishShip* inShip)
{
  (void)inShip;
  // Each exit overwrites the deadline, so a later ship prolongs the open time.
  mTimeToCloseAfterShipExits = gGameTime + mDurationToRemainOpenAfterShipExits;
  SetChildrenInvisible(false);
}

void Skirmhole::SetLightActive(bool inActive)
{
  if (!mLightToDisable || !ZOLightDonk::sClass)
    return;
  for (ZOVisibleDonk* donk : mLightToDisable->mVisibleDonks)
    if (donk && donk->IsOfClass(ZOLightDonk::sClass))
      static_cast<ZOLightDonk*>(donk)->mIsActive = inActive ? 1 : 0;
}

void Skirmhole::RegisterChild(ZEEntity* inChild)
{
  // Done before the early return below, so a child stops blocking movement even if no record can
  // be made for it.
  if (inChild->mMainDonk)
    inChild->mMainDonk->mIsMovementBlocking = 0;
  SkirmholeDonk* tube = GetTube();
  if (!tube || tube->mCurve.mCurveData.GetLength() == 0)
    return;
  // A child attached while loading may come before the tube first cached its frames.
  if (tube->mCachedPoints.GetLength() == 0)
    tube->CacheCurvePoints();
  const float lastParameter = tube->mCurve.mCurveData.GetLast().mInputValue;
  const float length = GetTubeLength();

  // Distance 0 is the first candidate, so the loop starts one step in. Squared lengths suffice for
  // comparing, and the strict test keeps the earliest sample on a tie.
  float bestT = 0.0f;
  ZCVector3 bestPos(0.0f, 0.0f, 0.0f);
  ZCQuat bestRot(0.0f, 0.0f, 0.0f, 1.0f);
  GetWorldPointAndRotationAtDistance(0.0f, bestPos, bestRot);
  float bestDistance = (inChild->mLocation - bestPos).GetLengthSquared();
  // Samples stay on the tube, and stop where a step no longer moves; a tube longer than the
  // sample bound (some 78,000 units) is searched over its first stretch only.
  int32 samples = 0;
  for (float t = kChildSampleStep; t < lastParameter - 1.0f && t <= length && samples < kMaxChildSamples;
       t += kChildSampleStep, ++samples)
  {
    ZCVector3 pos(0.0f, 0.0f, 0.0f);
    ZCQuat rot(0.0f, 0.0f, 0.0f, 1.0f);
    GetWorldPointAndRotationAtDistance(t, pos, rot);
    const float distance = (inChild->mLocation - pos).GetLengthSquared();
    if (distance < bestDistance)
    {
      bestDistance = distance;
      bestT = t;
      bestPos = pos;
      bestRot = rot;
    }
    if (!(t + kChildSampleStep > t))
      break;
  }

  ZCMatrix frame;
  frame.SetFromQuat(bestRot);
  const ZCVector3 forward = frame.GetAxis(0);
  ZCVector3 v = inChild->mLocation - bestPos;
  // Removes the part along the tube, leaving the offset across it. Example: v (3, 4, 0) with
  // forward (1, 0, 0) becomes (0, 4, 0), a distance of 4.
  v = v - forward * v.Dot(forward);

  SkirmholeChildInfo info;
  info.mDistanceToCenter = v.GetLength();
  info.mTValue = bestT;
  // The offset is negated because PlaceChild puts the child at minus the up axis, so up must point
  // from the child to the axis. A child exactly on the axis has no such direction and gets roll 0.
  info.mRollAngle = v.IsZero() ? 0 : ZFFloatToInt(SkirmholeDonk::ComputeRollAngle(bestRot, v * -1.0f));
  info.mEntity = inChild;
  mCachedChildrenInfo.Append(info);
  // The stored record is passed rather than the local one, so a corrected mTValue is kept.
  PlaceChild(mCachedChildrenInfo.GetLast());
}

void Skirmhole::PlaceChild(SkirmholeChildInfo& ioInfo)
{
  SkirmholeDonk* tube = GetTube();
  if (!tube || tube->mCurve.mCurveData.GetLength() == 0 || IsSkirmholeChildGone(ioInfo.mEntity))
    return;
  const float lastParameter = tube->mCurve.mCurveData.GetLast().mInputValue;
  // A distance at or past the curve's last parameter is pulled back and stored: with a last
  // parameter of 100, 120 becomes 99.5. The clamp to the tube's length below affects this
  // placement only.
  if (!(lastParameter > ioInfo.mTValue))
    ioInfo.mTValue = lastParameter - 0.5f;
  const float at = ZFClamp(ioInfo.mTValue, 0.0f, GetTubeLength());
  ZCVector3 pos(0.0f, 0.0f, 0.0f);
  ZCQuat rot(0.0f, 0.0f, 0.0f, 1.0f);
  GetWorldPointAndRotationAtDistance(at, pos, rot);
  ZCMatrix frame;
  frame.SetFromQuat(rot);
  ZCMatrix roll;
  roll.SetFromEulerRot(ZCEulerRot(0, 0, ioInfo.mRollAngle));
  const ZCVector3 up = (frame * roll).GetAxis(2);
  ZEEntity* child = ioInfo.mEntity;
  // Only the location follows the tube; the child keeps its own rotation.
  child->SetLocationAndRotation(pos - up * ioInfo.mDistanceToCenter, child->mRotation, 0);
  child->OnTransformChanged(false);
}
