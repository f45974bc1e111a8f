// The bots' aiming and firing operations: where a bomber lays its mines and how it closes on a
// target, where fighters, frigates and flagships aim and when they fire, and when a support
// ship's beams should let go to lock again. They run where the bot's brain runs (the authority)
// and change only ship, brain and navigation members, which replicate with those objects.
//
// Shared rules: a shot window opens after the gun's interval scaled by the brain's delay for the
// bot difficulty; a burst of locks lasts mDurationOfFire and the next waits mCooldownOfFire after
// the first empty run; a shot misses when the ship's mAimModifier is below a random draw plus a
// term for the target's damage. Tables indexed past their ends and non-finite points never
// steer: the operation fires its negative output instead.
#pragma once

#include "foundation/math/ZarnithMath.h"
#include "velmora/bots/SkirmishShipAI.h"

#define ZOSOBOMBERDOESTARGETBLOCKPROJECTEDTARGET_MEMBERS(X)
class ZOSOBomberDoesTargetBlockProjectedTarget : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOBomberDoesTargetBlockProjectedTarget)
};

#define ZOSOBOMBERFOLLOWTARGET_MEMBERS(X)
class ZOSOBomberFollowTarget : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOBomberFollowTarget)
};

#define ZOSOBOMBERRETURNPROJECTEDTARGET_MEMBERS(X)
class ZOSOBomberReturnProjectedTarget : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOBomberReturnProjectedTarget)
};

#define ZOSOSHOULDBOMBERFIRE_MEMBERS(X) \
  X(Member, ZUArray<ZPFloat>, mDifficultyOnHealthModifier, ZREFL_PRIM(Float), 0x0)
class ZOSOShouldBomberFire : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSHOULDBOMBERFIRE_MEMBERS)
  ~ZOSOShouldBomberFire() override { mDifficultyOnHealthModifier.Clear(); }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOShouldBomberFire)
};

#define ZOSOSKIRMISHFIGHTERUPDATEDESIREDAIMEDATLOCATION_MEMBERS(X) \
  X(Member, ZPInt, mAttackPriority, ZREFL_PRIM(Int), 0x0)          \
  X(Member, ZPFloat, mMaxGoalValue, ZREFL_PRIM(Float), 0x0)        \
  X(Member, ZPFloat, mMaxValue, ZREFL_PRIM(Float), 0x0)            \
  X(Member, ZUArray<ZPFloat>, mDifficultyOnHealthModifier, ZREFL_PRIM(Float), 0x0)
class ZOSOSkirmishFighterUpdateDesiredAimedAtLocation : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSKIRMISHFIGHTERUPDATEDESIREDAIMEDATLOCATION_MEMBERS)
  ~ZOSOSkirmishFighterUpdateDesiredAimedAtLocation() override { mDifficultyOnHealthModifier.Clear(); }
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Set Desired Aim"); }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSkirmishFighterUpdateDesiredAimedAtLocation)
};

#define ZOSOSKIRMISHFLAGSHIPUPDATEAIMEDATLOCATION_MEMBERS(X)                       \
  X(Member, ZPInt, mAttackPriority, ZREFL_PRIM(Int), 0x0)                          \
  X(Member, ZPFloat, mSimulatedReticleRange, ZREFL_PRIM(Float), 0x0)               \
  X(Member, ZPFloat, mShootDistanceModifier, ZREFL_PRIM(Float), 0x0)               \
  X(Member, ZPFloat, mShootDistanceModifierWhileCloaked, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZUArray<ZPFloat>, mDifficultyOnHealthModifier, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mMaxGoalValue, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, ZPFloat, mMaxValue, ZREFL_PRIM(Float), 0x0)
class ZOSOSkirmishFlagShipUpdateAimedAtLocation : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSKIRMISHFLAGSHIPUPDATEAIMEDATLOCATION_MEMBERS)
  ~ZOSOSkirmishFlagShipUpdateAimedAtLocation() override { mDifficultyOnHealthModifier.Clear(); }
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Set Aimed At Location"); }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSkirmishFlagShipUpdateAimedAtLocation)
};

#define ZOSOSKIRMISHFRIGATEUPDATEAIMEDATLOCATION_MEMBERS(X)                        \
  X(Member, ZPFloat, mShootDistanceModifier, ZREFL_PRIM(Float), 0x0)               \
  X(Member, ZPFloat, mShootDistanceModifierWhileCloaked, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZUArray<ZPFloat>, mDifficultyOnHealthModifier, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mMaxGoalValue, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, ZPFloat, mMaxValue, ZREFL_PRIM(Float), 0x0)                            \
  X(Member, ZPFloat, mChargeThreshold, ZREFL_PRIM(Float), 0x0)
class ZOSOSkirmishFrigateUpdateAimedAtLocation : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSKIRMISHFRIGATEUPDATEAIMEDATLOCATION_MEMBERS)
  ~ZOSOSkirmishFrigateUpdateAimedAtLocation() override { mDifficultyOnHealthModifier.Clear(); }
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Set Aimed At Location"); }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSkirmishFrigateUpdateAimedAtLocation)
};

// mAttackPriority is data the operation does not read.
#define ZOSOSKIRMISHSUPPORTSHIPSHOULDFIRE_MEMBERS(X) X(Member, ZPInt, mAttackPriority, ZREFL_PRIM(Int), 0x0)
class ZOSOSkirmishSupportShipShouldFire : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSKIRMISHSUPPORTSHIPSHOULDFIRE_MEMBERS)
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Should Support Fire"); }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSkirmishSupportShipShouldFire)
};

// Pieces the operations share, public for tests and benchmarks.
// The intercept time of a shot of speed inSpeed at a target inOffset away moving at inVelocity:
// inTimeToLive when the target is at least as fast as the shot.
float ZFBotInterceptTime(const ZCVector3& inOffset, const ZCVector3& inVelocity, float inSpeed,
                         float inTimeToLive);
// The entity's main donk's bounding radius times its largest scale component (0 without a donk).
float ZFBotBoundingRadius(ZEEntity* inEntity);
// inTable's entry at the bot difficulty: the last past the end, inEmpty for an empty table.
float ZFBotDifficultyEntry(const ZUArray<ZPFloat>& inTable, float inEmpty);
