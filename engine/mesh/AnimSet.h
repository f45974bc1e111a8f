// Animation sets: the skeletal animations of a skinned mesh (per-bone rotation and translation
// samples at a fixed rate) and its blend-shape animations (one weight curve per blend shape), both
// found by name through one base. Also how one skeletal channel is sampled, which direct playback
// and the network players share.
//
// Sets come from containers: a channel without rotation samples gives no sample, and a
// non-positive sample period reads sample 0.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Interpolator.h"
#include "foundation/object/Reflection.h"

class ZOSkinnedMesh;

// The running sums one bone's samples are blended in: rotation, translation offset from the
// bone's reference translation, and weight.
struct ZCBoneBlendAccumulator
{
  ZCQuat mRotation;
  ZCVector3 mTranslation;
  float mWeight;
};
static_assert(sizeof(ZCBoneBlendAccumulator) == 32, "accumulators are sized at 32 bytes per bone");

#define ZCANIMEVENT_MEMBERS(X)                       \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0)          \
  X(Member, float, mTime, ZREFL_PRIM(Float), 0x0)    \
  X(Member, int32, mType, ZREFL_PRIM(Int), 0x0)      \
  X(Member, ZOObject*, mData, ZREFL_CLASS(ZOObject), 0x0)

struct ZCAnimEvent
{
  ZREFL_DECLARE_MEMBERS(ZCANIMEVENT_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCAnimEvent)
};

#define ZCANIMEVENTTRACK_MEMBERS(X) X(Member, ZUArray<ZCAnimEvent>, mEvents, ZREFL_RECORD(ZCAnimEvent), 0x0)

struct ZCAnimEventTrack
{
  ZREFL_DECLARE_MEMBERS(ZCANIMEVENTTRACK_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCAnimEventTrack)
};

#define ZCBASEANIM_MEMBERS(X)                            \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0)              \
  X(Member, float, mDuration, ZREFL_PRIM(Float), 0x0)    \
  X(Member, ZCAnimEventTrack, mEventTrack, ZREFL_RECORD(ZCAnimEventTrack), 0x0)

struct ZCBaseAnim
{
  ZREFL_DECLARE_MEMBERS(ZCBASEANIM_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCBaseAnim)
};

#define ZC3DANIMCHANNEL_MEMBERS(X)                                                      \
  X(Member, int32, mBoneIndex, ZREFL_PRIM(Int), 0x0)                                   \
  X(Member, ZUArray<ZCMatrix>, mBoneTransformSamples, ZREFL_RECORD(ZCMatrix), 0x0)     \
  X(Member, ZUArray<ZCVector3>, mBoneTranslationSamples, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZUArray<ZCQuat>, mBoneRotationSamples, ZREFL_RECORD(ZCQuat), 0x0)          \
  X(Member, float, mSecondsPerSample, ZREFL_PRIM(Float), 0x0)

struct ZC3DAnimChannel
{
  ZREFL_DECLARE_MEMBERS(ZC3DANIMCHANNEL_MEMBERS)

  // The rotation q at inTime (normalised lerp of the two samples around it, no sign check; the
  // last sample from the last one on) and, when the channel has one there, the translation
  // offset d. False when the channel has no rotation sample.
  bool GetSample(float inTime, ZCQuat& outRotation, ZCVector3& outTranslation, bool& outHasTranslation) const;
  // The matrix of q with d (or no translation); the caller adds the bone's reference
  // translation. A channel without rotation samples gives the identity.
  void Sample(float inTime, ZCMatrix& outMatrix) const;
  // Adds w q to the accumulator's rotation (subtracts it when it points away from the sum),
  // w d to its translation when there is one, and w to its weight.
  void AccumulateSample(float inTime, float inWeight, ZCBoneBlendAccumulator& ioAccumulator) const;

  ZREFL_REFLECTED_RECORD(ZC3DAnimChannel)
};

#define ZC3DANIM_MEMBERS(X)                                                                 \
  X(Member, ZUArray<ZC3DAnimChannel>, mChannels, ZREFL_RECORD(ZC3DAnimChannel), 0x0)        \
  X(Member, ZUArray<int16>, mEmptyChannels, ZREFL_PRIM(Short), 0x0)                        \
  X(Member, ZUArray<int32>, mReverseChannelMap, ZREFL_PRIM(Int), 0x0)                      \
  X(Member, ZUString, mImportFileName, ZREFL_PRIM(String), 0x0)                            \
  X(Member, int32, mImportTime, ZREFL_PRIM(Int), 0x0)                                      \
  X(Member, ZCVector3, mRootDeltaTransferCumulativeTranslation, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZCQuat, mRootDeltaTransferCumulativeRotation, ZREFL_RECORD(ZCQuat), 0x0)       \
  X(Member, ZPBool, mShouldLoop, ZREFL_PRIM(Bool), 0x0)                                    \
  X(Member, int32, mPad1, ZREFL_PRIM(Int), 0x0)                                            \
  X(Member, int32, mPad2, ZREFL_PRIM(Int), 0x0)                                            \
  X(Member, int32, mPad3, ZREFL_PRIM(Int), 0x0)

struct ZC3DAnim : public ZCBaseAnim
{
  ZREFL_DECLARE_MEMBERS(ZC3DANIM_MEMBERS)

  // Grows the map to the bone count (new entries 0), then maps each channel's bone to it.
  void BuildReverseChannelMap(int32 inBoneCount);

  ZREFL_REFLECTED_RECORD(ZC3DAnim)
};

#define ZCBLENDSHAPEANIMCHANNEL_MEMBERS(X)                  \
  X(Member, ZUID, mBlendShapeID, ZREFL_PRIM(ID), 0x0)       \
  X(Member, int32, mBlendShapeIndex, ZREFL_PRIM(Int), 0x0)  \
  X(Member, ZCFloatInterpolator, mInterpolator, ZREFL_RECORD(ZCFloatInterpolator), 0x0)

struct ZCBlendShapeAnimChannel
{
  ZREFL_DECLARE_MEMBERS(ZCBLENDSHAPEANIMCHANNEL_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCBlendShapeAnimChannel)
};

#define ZCBLENDSHAPEANIM_MEMBERS(X)                                                               \
  X(Member, ZUArray<ZCBlendShapeAnimChannel>, mChannels, ZREFL_RECORD(ZCBlendShapeAnimChannel), 0x0) \
  X(Member, ZOObject*, mSound, ZREFL_CLASS(ZOObject), 0x0)

struct ZCBlendShapeAnim : public ZCBaseAnim
{
  ZREFL_DECLARE_MEMBERS(ZCBLENDSHAPEANIM_MEMBERS)

  // The first channel of the blend shape (and its index), or null.
  ZCBlendShapeAnimChannel* FindChannel(const ZUID& inBlendShapeID, int32* outIndex = nullptr);
  // Appends a channel with an empty curve unless one of that blend shape exists.
  void AddChannel(const ZUID& inBlendShapeID, int32 inBlendShapeIndex);

  ZREFL_REFLECTED_RECORD(ZCBlendShapeAnim)
};

#define ZOBASEANIMSET_MEMBERS(X) \
  X(Member, ZOSkinnedMesh*, mTemplateSkinnedMesh, ZREFL_CLASS(ZOSkinnedMesh), 0x0)

class ZOBaseAnimSet : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOBASEANIMSET_MEMBERS)

  ZOBaseAnimSet() : mTemplateSkinnedMesh(nullptr) {}

  virtual int32 GetAnimationCount() const { return 0; }
  virtual ZCBaseAnim* GetAnimation(int32 inIndex)
  {
    (void)inIndex;
    return nullptr;
  }
  // Binds every network that plays from this set again.
  virtual void RebindUsers() {}
  // Removes the animation at that address when it is an element of this set; anything else is
  // left alone.
  virtual void RemoveAnimation(ZCBaseAnim* inAnimation) { (void)inAnimation; }

  // The first animation of that name; null when none.
  ZCBaseAnim* FindAnimation(const ZUID& inID);
  // Its index; 0 when none.
  int32 FindAnimationIndex(const ZUID& inID);

  ZREFL_REFLECTED_CLASS(ZOBaseAnimSet)
};

#define ZO3DANIMSET_MEMBERS(X) X(Member, ZUArray<ZC3DAnim>, mAnimations, ZREFL_RECORD(ZC3DAnim), 0x0)

class ZO3DAnimSet : public ZOBaseAnimSet
{
public:
  ZREFL_DECLARE_MEMBERS(ZO3DANIMSET_MEMBERS)

  // "mAnimations": every donk playing from this set stops, its pointer being no longer valid.
  void OnMemberVarChanged(const ZChar* inPath) override;
  int32 GetAnimationCount() const override { return mAnimations.GetLength(); }
  ZCBaseAnim* GetAnimation(int32 inIndex) override
  {
    return mAnimations.IsValidIndex(inIndex) ? &mAnimations[inIndex] : nullptr;
  }
  void RebindUsers() override;
  void RemoveAnimation(ZCBaseAnim* inAnimation) override;

  ZREFL_REFLECTED_CLASS(ZO3DAnimSet)
};

#define ZOBLENDSHAPEANIMSET_MEMBERS(X) \
  X(Member, ZUArray<ZCBlendShapeAnim>, mAnimations, ZREFL_RECORD(ZCBlendShapeAnim), 0x0)

class ZOBlendShapeAnimSet : public ZOBaseAnimSet
{
public:
  ZREFL_DECLARE_MEMBERS(ZOBLENDSHAPEANIMSET_MEMBERS)

  // "mAnimations": every donk playing a blend-shape animation from this set stops.
  void OnMemberVarChanged(const ZChar* inPath) override;
  int32 GetAnimationCount() const override { return mAnimations.GetLength(); }
  ZCBaseAnim* GetAnimation(int32 inIndex) override
  {
    return mAnimations.IsValidIndex(inIndex) ? &mAnimations[inIndex] : nullptr;
  }
  void RemoveAnimation(ZCBaseAnim* inAnimation) override;

  ZREFL_REFLECTED_CLASS(ZOBlendShapeAnimSet)
};
