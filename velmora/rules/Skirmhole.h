// A wormhole: an entity whose main donk is its tube (SkirmholeDonk). Its triggers open and close
// it; ships travel it through the tube functions here; attached entities (decorations) are carried
// at fixed places along the tube.
#pragma once

#include "engine/world/Entities.h"
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

class SkirmholeDonk;
class SkirmishShip;
class WormholeTrigger;

// An attached entity's place: its distance from the tube's axis, its distance along the tube and
// its roll about the axis (angle units).
#define SKIRMHOLECHILDINFO_MEMBERS(X)                               \
  X(Member, float, mDistanceToCenter, ZREFL_PRIM(Float), 0x0)       \
  X(Member, float, mTValue, ZREFL_PRIM(Float), 0x0)                 \
  X(Member, int32, mRollAngle, ZREFL_PRIM(Int), 0x0)                \
  X(Member, ZEEntity*, mEntity, ZREFL_CLASS(ZEEntity), 0x0)

struct SkirmholeChildInfo
{
  ZREFL_DECLARE_MEMBERS(SKIRMHOLECHILDINFO_MEMBERS)
  // The wormhole fills every field before it keeps a record.
  SkirmholeChildInfo() {}
  ZREFL_REFLECTED_RECORD(SkirmholeChildInfo)
};

// Animation states of mState.
enum ESkirmholeState : int32
{
  EWS_Closed = 0,
  EWS_Opening = 1,
  EWS_Open = 2,
  EWS_Closing = 3,
};

// The triggers are bound after the wormhole and the ships after it too: their references are
// typed but registered as entity references. mState replicates (flag 0x10) and reports (0x8).
#define SKIRMHOLE_MEMBERS(X)                                                                         \
  X(Member, WormholeTrigger*, mExitWormholeTrigger, ZREFL_CLASS(ZEEntity), 0x0)                     \
  X(Member, ZOObject*, mOpeningPositionalSound, ZREFL_CLASS(ZOObject), 0x0)                         \
  X(Member, ZOObject*, mClosingPositionalSound, ZREFL_CLASS(ZOObject), 0x0)                         \
  X(Member, ZEEntity*, mLightToDisable, ZREFL_CLASS(ZEEntity), 0x0)                                 \
  X(Member, float, mBulletLifeModifier, ZREFL_PRIM(Float), 0x0)                                     \
  X(Member, ZUArray<SkirmholeChildInfo>, mCachedChildrenInfo, ZREFL_RECORD(SkirmholeChildInfo), 0x0) \
  X(Member, ZUArray<SkirmishShip*>, mInternalShips, ZREFL_CLASS(ZEEntity), 0x0)                     \
  X(Member, float, mMinSpeedMultiplier, ZREFL_PRIM(Float), 0x0)                                     \
  X(Member, float, mMaxSpeedMultiplier, ZREFL_PRIM(Float), 0x0)                                     \
  X(Member, float, mDurationToRemainOpenAfterShipExits, ZREFL_PRIM(Float), 0x0)                     \
  X(Member, int32, mState, ZREFL_PRIM(Int), 0x18)                                                   \
  X(Member, WormholeTrigger*, mCurrentlyControllingTrigger, ZREFL_CLASS(ZEEntity), 0x0)             \
  X(Member, ZPBool, mIsCurrentlyControlledByEntranceTrigger, ZREFL_PRIM(Bool), 0x0)                 \
  X(Member, float, mAnimStartTime, ZREFL_PRIM(Float), 0x0)                                          \
  X(Member, float, mAnimEndTime, ZREFL_PRIM(Float), 0x0)                                            \
  X(Member, float, mTimeToCloseAfterShipExits, ZREFL_PRIM(Float), 0x0)

class Skirmhole : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMHOLE_MEMBERS)
  Skirmhole() = default;

  // Virtual operations, in slot order.
  // Drops records of entities that are gone; the others stop blocking movement.
  void PostLoad() override;
  // A replicated mState outside 0 to 3 is dropped (closed) and counted.
  void OnMemberVarReplicated(const ZUID& inMemberID) override;
  // Registers a decoration and places it on the tube.
  void OnAttachmentChildAdded(ZEEntity* inChild) override;
  // Forgets the child and every record whose entity is gone.
  void OnAttachmentChildRemoved(ZEEntity* inChild) override;
  // Runs the opening or closing animation, and closes after the last ship left.
  void Tick() override;
  // The entity's own handling, then the tube rebuilds.
  void OnTransformChanged(bool inBroadcast) override;

  // The tube (the main donk), or null.
  SkirmholeDonk* GetTube() const;
  // The tube's length; 0 without a tube.
  float GetTubeLength() const;
  // The tube's frame at a distance along it, in world space.
  void GetWorldPointAndRotationAtDistance(float inDist, ZCVector3& outPos, ZCQuat& outRot) const;
  // The tube's roll and turn rate at a distance along it.
  void GetRollAndTurnRateAtDistance(float inDist, float& outRoll, float& outTurnRate) const;
  // Starts opening (EWS_Opening) or closing (EWS_Closing) over inDuration seconds, driven by
  // inTrigger at the entrance end or the exit end; a reversal resumes at the same ratio.
  void SetAnimationState(int32 inNewState, WormholeTrigger* inTrigger, bool inAtEntrance, float inDuration);
  void UpdateOpening();
  void UpdateClosing();
  // Moves the wormhole so that its entrance (or exit) end sits the trigger's wormhole offset above
  // the trigger.
  void AlignToTrigger(WormholeTrigger* inTrigger, bool inAtEntrance);
  // Hides or shows the wormhole and its decorations.
  void SetChildrenInvisible(bool inHide);
  // A travelling ship nears the exit.
  void PrepareExit(SkirmishShip* inShip);
  // A ship left the tube: the wormhole stays open a while longer.
  void OnShipExited(SkirmishShip* inShip);
  // Switches every light donk of mLightToDisable.
  void SetLightActive(bool inActive);

  // Distance between the samples of the tube when placing a decoration.
  static constexpr float kChildSampleStep = 0.075f;
  static constexpr int32 kMaxChildSamples = 1 << 20;

  ZREFL_REFLECTED_CLASS(Skirmhole)

private:
  // Samples the tube for inChild, appends its record and places it.
  void RegisterChild(ZEEntity* inChild);
  // Places a recorded decoration at its distance, roll and distance from the axis.
  void PlaceChild(SkirmholeChildInfo& ioInfo);
};
