// The shaft nodes: holder init (lay the chain out), point init (give holders points and join
// them into shafts), holder update (sine wave, point to point, the trail that grows and folds
// behind a moving emitter) and point update (offsets, colour, width, texture u). Each acts on
// one shaft unit data through Apply and writes nothing else (it may run on the ticker thread).
#pragma once

#include "engine/particles/ParticleNodes.h"
#include "engine/particles/ParticleShaft.h"

// Declares nodes that hold settings alone: each class pairs a member list with an Apply that reads
// those settings and leaves its results in the shaft unit data. The same list goes to
// ZREFL_DECLARE_MEMBERS in the class and to ZREFL_DEFINE_CLASS in the source file, so a member is
// added or removed in one place. Holder init has to run before point init, which needs the linked
// chain and its length, and the updates work on what those two left. Apply is const, so state that
// must last between ticks belongs in the unit data.
#define ZOPHISPHEREUSERFUNCTION_MEMBERS(X)                                                              \
  X(Member, ZCZCVector3UserFunction, mSphereLocation, ZREFL_RECORD(ZCZCVector3UserFunction), 0x0)  \
  X(Member, ZCFloatUserFunction, mSphereRadius, ZREFL_RECORD(ZCFloatUserFunction), 0x0)

// Samples both functions at evenly spaced inputs from 0 to 1, so five holders are evaluated at 0,
// 0.25, 0.5, 0.75 and 1.
class ZOPHISphereUserFunction : public ZOShaftParticleHolderInitNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPHISPHEREUSERFUNCTION_MEMBERS)
  ZOPHISphereUserFunction();
  void GetDisplayName(ZUString& outName) const override;
  void Apply(ZUShaftParticleUnitData* ioShaftData) const override;
  // The farthest reach of a holder's sphere from the donk (0 for a unit that is refused).
  float GetBoundingRadius(const ZOShaftParticleUnit* inUnit, const ZOVisibleDonk* inDonk,
                          const ZUArray<ZCUserFunctionParam>* inParams) const override;
  ZREFL_REFLECTED_CLASS(ZOPHISphereUserFunction)
};

// Outside the editor mStartLocation and mEndLocation serve only through the distance between them,
// and not at all when mShouldReadEndPointsFromDonkInGame is set.
#define ZOPHUPOINTTOPOINT_MEMBERS(X)                                                  \
  X(Member, ZPBool, mShouldReadEndPointsFromDonkInGame, ZREFL_PRIM(Bool), 0x0)       \
  X(Member, ZCVector3, mStartLocation, ZREFL_RECORD(ZCVector3), 0x0)                 \
  X(Member, ZCVector3, mEndLocation, ZREFL_RECORD(ZCVector3), 0x0)

// Moves just the first two holders of the chain; a chain of fewer than two is left alone.
class ZOPHUPointToPoint : public ZOShaftParticleHolderUpdateNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPHUPOINTTOPOINT_MEMBERS)
  ZOPHUPointToPoint();
  void Apply(ZUShaftParticleUnitData* ioShaftData) const override;
  ZREFL_REFLECTED_CLASS(ZOPHUPointToPoint)
};

// mWaveScale counts half waves along the chain, and mWaveSpeed is in radians per unit of
// gGameTime.
#define ZOPHUSIN_MEMBERS(X)                                            \
  X(Member, float, mWaveScale, ZREFL_PRIM(Float), 0x0)                \
  X(Member, float, mWaveSpeed, ZREFL_PRIM(Float), 0x0)                \
  X(Member, ZCVector3, mWaveAmplitude, ZREFL_RECORD(ZCVector3), 0x0)  \
  X(Member, ZPBool, mAdjustForDonkTransform, ZREFL_PRIM(Bool), 0x0)

// The phase depends on a holder's position in the chain, not on its distance, so unevenly spaced
// holders still get equal phase steps.
class ZOPHUSin : public ZOShaftParticleHolderUpdateNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPHUSIN_MEMBERS)
  ZOPHUSin();
  void Apply(ZUShaftParticleUnitData* ioShaftData) const override;
  ZREFL_REFLECTED_CLASS(ZOPHUSin)
};

// mPointCount is both the points per holder and the number of shafts added.
#define ZOPPIOVERHOLDERLENGTH_MEMBERS(X)                                                              \
  X(Member, int32, mPointCount, ZREFL_PRIM(Int), 0x0)                                                 \
  X(Member, ZCZCFloatColorUserFunction, mPointColor, ZREFL_RECORD(ZCZCFloatColorUserFunction), 0x0)  \
  X(Member, ZCFloatUserFunction, mPointSize, ZREFL_RECORD(ZCFloatUserFunction), 0x0)                 \
  X(Member, ZCFloatUserFunction, mPointTexCoord, ZREFL_RECORD(ZCFloatUserFunction), 0x0)             \
  X(Member, ZCZCVector3UserFunction, mPointOffsetInHolder, ZREFL_RECORD(ZCZCVector3UserFunction), 0x0)

// Does nothing until a holder init has linked the chain, and reads the mChainLength computed
// there.
class ZOPPIOverHolderLength : public ZOShaftParticlePointInitNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPPIOVERHOLDERLENGTH_MEMBERS)
  ZOPPIOverHolderLength();
  void GetDisplayName(ZUString& outName) const override;
  void Apply(ZUShaftParticleUnitData* ioShaftData) const override;
  ZREFL_REFLECTED_CLASS(ZOPPIOverHolderLength)
};

// mOffsetAmout receives 0 to 1 here and gives a distance from the holder, so one function suits
// chains of different lengths.
#define ZOPPUOFFSETFROMHOLDERORIGINOVERHOLDERLENGTH_MEMBERS(X)                          \
  X(Member, ZCFloatUserFunction, mOffsetAmout, ZREFL_RECORD(ZCFloatUserFunction), 0x0) \
  X(Member, ZCVector3, mMoveAwayDirIfInCenter, ZREFL_RECORD(ZCVector3), 0x0)

class ZOPPUOffsetFromHolderOriginOverHolderLength : public ZOShaftParticlePointUpdateNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPPUOFFSETFROMHOLDERORIGINOVERHOLDERLENGTH_MEMBERS)
  ZOPPUOffsetFromHolderOriginOverHolderLength();
  void GetDisplayName(ZUString& outName) const override;
  void Apply(ZUShaftParticleUnitData* ioShaftData) const override;
  ZREFL_REFLECTED_CLASS(ZOPPUOffsetFromHolderOriginOverHolderLength)
};

// mOffsetAmout receives a distance here, so its input range has to cover the chain's length in
// units; mReverse measures from the tail instead of the head.
#define ZOPPUOFFSETFROMHOLDERORIGINOVERWORLDLENGTH_MEMBERS(X)                           \
  X(Member, ZCFloatUserFunction, mOffsetAmout, ZREFL_RECORD(ZCFloatUserFunction), 0x0) \
  X(Member, ZCVector3, mMoveAwayDirIfInCenter, ZREFL_RECORD(ZCVector3), 0x0)           \
  X(Member, ZPBool, mReverse, ZREFL_PRIM(Bool), 0x0)

class ZOPPUOffsetFromHolderOriginOverWorldLength : public ZOShaftParticlePointUpdateNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPPUOFFSETFROMHOLDERORIGINOVERWORLDLENGTH_MEMBERS)
  ZOPPUOffsetFromHolderOriginOverWorldLength();
  void GetDisplayName(ZUString& outName) const override;
  void Apply(ZUShaftParticleUnitData* ioShaftData) const override;
  ZREFL_REFLECTED_CLASS(ZOPPUOffsetFromHolderOriginOverWorldLength)
};

#define ZOPPUOFFSETFROMHOLDERORIGINOVERTIME_MEMBERS(X)     \
  X(Member, float, mMoveAwaySpeed, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZCVector3, mMoveAwayDirIfInCenter, ZREFL_RECORD(ZCVector3), 0x0)

// Accumulates, unlike the two offset nodes above, which set the distance afresh: the result
// depends on how long the node has run.
class ZOPPUOffsetFromHolderOriginOverTime : public ZOShaftParticlePointUpdateNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPPUOFFSETFROMHOLDERORIGINOVERTIME_MEMBERS)
  ZOPPUOffsetFromHolderOriginOverTime();
  void GetDisplayName(ZUString& outName) const override;
  void Apply(ZUShaftParticleUnitData* ioShaftData) const override;
  ZREFL_REFLECTED_CLASS(ZOPPUOffsetFromHolderOriginOverTime)
};

// Each flag gates one function; with a flag at 0 the points keep the value that point init or an
// earlier node gave them.
#define ZOPPUOVERHOLDERINDEX_MEMBERS(X)                                                               \
  X(Member, ZPBool, mUpdatePointColor, ZREFL_PRIM(Bool), 0x0)                                         \
  X(Member, ZPBool, mUpdatePointSize, ZREFL_PRIM(Bool), 0x0)                                          \
  X(Member, ZPBool, mUpdatePointTexCoord, ZREFL_PRIM(Bool), 0x0)                                      \
  X(Member, ZCZCFloatColorUserFunction, mPointColor, ZREFL_RECORD(ZCZCFloatColorUserFunction), 0x0)  \
  X(Member, ZCFloatUserFunction, mPointSize, ZREFL_RECORD(ZCFloatUserFunction), 0x0)                 \
  X(Member, ZCFloatUserFunction, mPointTexCoord, ZREFL_RECORD(ZCFloatUserFunction), 0x0)

class ZOPPUOverHolderIndex : public ZOShaftParticlePointUpdateNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPPUOVERHOLDERINDEX_MEMBERS)
  ZOPPUOverHolderIndex();
  void GetDisplayName(ZUString& outName) const override;
  void Apply(ZUShaftParticleUnitData* ioShaftData) const override;
  ZREFL_REFLECTED_CLASS(ZOPPUOverHolderIndex)
};

// Shares the list of ZOPPUOverHolderIndex, so a change to that list changes both classes.
#define ZOPPUOVERHOLDERLENGTH_MEMBERS(X) ZOPPUOVERHOLDERINDEX_MEMBERS(X)

class ZOPPUOverHolderLength : public ZOShaftParticlePointUpdateNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPPUOVERHOLDERLENGTH_MEMBERS)
  ZOPPUOverHolderLength();
  void GetDisplayName(ZUString& outName) const override;
  void Apply(ZUShaftParticleUnitData* ioShaftData) const override;
  ZREFL_REFLECTED_CLASS(ZOPPUOverHolderLength)
};

// mUVChange is the chain distance over which u rises by 1; a value of 0 gives u 0 on all points.
#define ZOPPUPOINTTOPOINTPOINTUPDATE_MEMBERS(X) X(Member, float, mUVChange, ZREFL_PRIM(Float), 0x0)

// Recomputes u from the current holder locations, so the texture keeps its scale along the chain
// while the end points move apart.
class ZOPPUPointToPointPointUpdate : public ZOShaftParticlePointUpdateNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPPUPOINTTOPOINTPOINTUPDATE_MEMBERS)
  ZOPPUPointToPointPointUpdate() : mUVChange(0.0f) {}
  void Apply(ZUShaftParticleUnitData* ioShaftData) const override;
  ZREFL_REFLECTED_CLASS(ZOPPUPointToPointPointUpdate)
};

// mTrailMaxLength 0 turns the length limit off, and mTrailFoldSpeed shortens the trail even while
// the emitter rests. mTrailHolderMaxSpacing must be above 0 or Apply does nothing. mShaftCount is
// the number of points each new holder asks for.
#define ZOPHUTRAIL_MEMBERS(X)                                                                           \
  X(Member, float, mTrailMaxLength, ZREFL_PRIM(Float), 0x0)                                             \
  X(Member, float, mTrailFoldSpeed, ZREFL_PRIM(Float), 0x0)                                             \
  X(Member, float, mTrailHolderMinSpacing, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, float, mTrailHolderMaxSpacing, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, ZPBool, mAdjustSpacingForCurvature, ZREFL_PRIM(Bool), 0x0)                                  \
  X(Member, ZCVector3, mStartOffest, ZREFL_RECORD(ZCVector3), 0x0)                                      \
  X(Member, float, mTextureScaleInWorld, ZREFL_PRIM(Float), 0x0)                                        \
  X(Member, int32, mShaftCount, ZREFL_PRIM(Int), 0x0)                                                   \
  X(Member, ZCZCVector3UserFunction, mPointOffsetInHolder, ZREFL_RECORD(ZCZCVector3UserFunction), 0x0) \
  X(Member, float, mHolderRadius, ZREFL_PRIM(Float), 0x0)                                               \
  X(Member, float, mPointSize, ZREFL_PRIM(Float), 0x0)

// Needs no init node: Apply itself makes the first two holders, with their points and segments,
// when the chain has fewer than two.
class ZOPHUTrail : public ZOShaftParticleHolderUpdateNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPHUTRAIL_MEMBERS)
  ZOPHUTrail();
  void Apply(ZUShaftParticleUnitData* ioShaftData) const override;
  // The longest trail, scaled into the donk's space, plus a holder's radius.
  float GetBoundingRadius(const ZOShaftParticleUnit* inUnit, const ZOVisibleDonk* inDonk,
                          const ZUArray<ZCUserFunctionParam>* inParams) const override;
  ZREFL_REFLECTED_CLASS(ZOPHUTrail)

private:
  // Values worked out once per Apply and handed to the helpers, so the const node stores none of
  // them.
  struct Context;
  void AddHolder(Context& ioContext, const ZCVector3& inLocation) const;
  void RefreshNewest(Context& ioContext) const;
  // Expects a positive amount; Apply skips the call otherwise.
  void Fold(Context& ioContext, float inAmount) const;
};
