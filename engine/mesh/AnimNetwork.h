// 3D animation networks: node graphs that pose one skinned mesh donk each frame. Players sample
// animations of the network's set; blends mix two subtrees by alpha (from speed, direction or
// transitions, optionally per bone); masks restrict the bones a subtree reaches; a syncing blend
// runs its children in step. Evaluate leaves one parent-space transform per bone in the donk.
//
// Networks come from containers, so the graph may hold a cycle or fan out without end: a walk
// along the links gives up at 64 levels (or 65,536 nodes entered) and logs it once.
#pragma once

#include "engine/mesh/AnimSet.h"
#include "engine/script/EditNetworkNode.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUID.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

class ZO3DAnimNetwork;
class ZO3DAnimNetworkNodeSyncSource;
class ZOSkinnedMeshDonk;

// Deepest walk along a network's links; deeper means a cycle.
constexpr int32 kMaxAnimNetworkDepth = 64;

#define ZO3DANIMNETWORKNODE_MEMBERS(X)

class ZO3DAnimNetworkNode : public ZOEditNetworkNode
{
public:
  virtual void Bind() {}
  // Forwarded to every connected input.
  virtual void SetAnimPos(float inFraction);
  // The first input's value; 0 without one.
  virtual float GetSyncDuration();
  virtual float GetAnimPosFraction();
  // Forwarded to every connected input.
  virtual void SetBoneWeights(const ZUArray<float>& inWeights);
  virtual void Update(float inWeight);
  virtual void SetSyncSource(ZO3DAnimNetworkNodeSyncSource* inSource);
  // Reported to the first parent of every connected output, with that link's input index.
  virtual void OnChildSyncDurationChanged(int32 inInputIndex, float inDuration);

  // The network holding this node (its local container), or null.
  ZO3DAnimNetwork* GetNetwork() const;
  // The first node linked to input inIndex, or null.
  ZO3DAnimNetworkNode* GetInputNode(int32 inIndex) const;

  ZREFL_REFLECTED_CLASS(ZO3DAnimNetworkNode)

protected:
  void ForwardSetAnimPos(float inFraction);
  void ForwardSetBoneWeights(const ZUArray<float>& inWeights);
  void ForwardUpdate(float inWeight);
  void ForwardSetSyncSource(ZO3DAnimNetworkNodeSyncSource* inSource);
  void ReportSyncDurationUpward(float inDuration);
};

#define ZO3DANIMNETWORKNODEMAIN_MEMBERS(X)
class ZO3DAnimNetworkNodeMain : public ZO3DAnimNetworkNode
{
public:
  ZREFL_REFLECTED_CLASS(ZO3DAnimNetworkNodeMain)
};

#define ZO3DANIMNETWORKNODELEAF_MEMBERS(X) X(Member, float, mFinalWeight, ZREFL_PRIM(Float), 0x0)
class ZO3DAnimNetworkNodeLeaf : public ZO3DAnimNetworkNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZO3DANIMNETWORKNODELEAF_MEMBERS)
  ZO3DAnimNetworkNodeLeaf() : mFinalWeight(0.0f) {}
  // Adds this leaf's pose into the network's accumulators.
  virtual void Accumulate() {}
  ZREFL_REFLECTED_CLASS(ZO3DAnimNetworkNodeLeaf)
};

#define ZO3DANIMNETWORKNODESYNCSOURCE_MEMBERS(X)            \
  X(Member, float, mAnimPosFraction, ZREFL_PRIM(Float), 0x0) \
  X(Member, float, mLoopCount, ZREFL_PRIM(Float), 0x0)       \
  X(Member, float, mSyncDuration, ZREFL_PRIM(Float), 0x0)

class ZO3DAnimNetworkNodeSyncSource : public ZO3DAnimNetworkNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZO3DANIMNETWORKNODESYNCSOURCE_MEMBERS)
  ZO3DAnimNetworkNodeSyncSource() : mAnimPosFraction(0.0f), mLoopCount(0.0f), mSyncDuration(0.0f) {}

  float GetSyncDuration() override { return mSyncDuration; }
  // One frame along the cycle; whole cycles passed land in mLoopCount (a fraction of exactly 1
  // stays). A non-positive duration counts as one second.
  void Advance();

  ZREFL_REFLECTED_CLASS(ZO3DAnimNetworkNodeSyncSource)
};

// mLastFrameRootRotation is stored and not read here.
#define ZO3DANIMNETWORKNODEPLAYER_MEMBERS(X)                                                 \
  X(Member, ZUID, mAnimID, ZREFL_PRIM(ID), 0x0)                                              \
  X(Member, float, mAnimRate, ZREFL_PRIM(Float), 0x0)                                        \
  X(Member, ZPBool, mShouldFillEmptyChannelsWithRefPos, ZREFL_PRIM(Bool), 0x0)               \
  X(Member, float, mLoopCount, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, ZCVector3, mLastFrameRootTranslation, ZREFL_RECORD(ZCVector3), 0x0)              \
  X(Member, ZCEulerRot, mLastFrameRootRotation, ZREFL_RECORD(ZCEulerRot), 0x0)               \
  X(Member, ZO3DAnimNetworkNodeSyncSource*, mSyncSourceNode, ZREFL_PRIM(PtrMirror), 0x1)     \
  X(Member, ZUArray<float>, mPerBoneBlendWeights, ZREFL_PRIM(Float), 0x0)                    \
  X(Member, float, mAnimPos, ZREFL_PRIM(Float), 0x0)                                         \
  X(Member, int32, mLastKeyFrame, ZREFL_PRIM(Int), 0x0)                                      \
  X(Member, ZC3DAnim*, mAnimPtr, ZREFL_PRIM(PtrMirror), 0x1)

class ZO3DAnimNetworkNodePlayer : public ZO3DAnimNetworkNodeLeaf
{
public:
  ZREFL_DECLARE_MEMBERS(ZO3DANIMNETWORKNODEPLAYER_MEMBERS)

  ZO3DAnimNetworkNodePlayer()
      : mAnimRate(0.0f), mShouldFillEmptyChannelsWithRefPos(0), mLoopCount(0.0f), mSyncSourceNode(nullptr),
        mAnimPos(0.0f), mLastKeyFrame(0), mAnimPtr(nullptr)
  {
    mLastFrameRootTranslation = ZCVector3(0.0f, 0.0f, 0.0f);
    mLastFrameRootRotation = ZCEulerRot(0, 0, 0);
  }

  // The network set's animation of mAnimID (left alone without a set).
  void Bind() override;
  void SetAnimPos(float inFraction) override;
  // |duration / rate|; 1 without an animation.
  float GetSyncDuration() override;
  float GetAnimPosFraction() override;
  void SetBoneWeights(const ZUArray<float>& inWeights) override { mPerBoneBlendWeights = inWeights; }
  // Moves the position (from the sync source, or by rate; always looping) and takes the weight.
  void Update(float inWeight) override;
  void SetSyncSource(ZO3DAnimNetworkNodeSyncSource* inSource) override { mSyncSourceNode = inSource; }
  void Accumulate() override;

  ZREFL_REFLECTED_CLASS(ZO3DAnimNetworkNodePlayer)
};

// mNodes: the first nodes on inputs 0 and 1 (A and B), both null unless both are linked.
#define ZO3DANIMNETWORKNODEBLEND_MEMBERS(X)                                          \
  X(Member, float, mAlpha, ZREFL_PRIM(Float), 0x0)                                   \
  X(Member, ZPBool, mShouldSyncChildren, ZREFL_PRIM(Bool), 0x0)                      \
  X(Member, ZO3DAnimNetworkNode* [2], mNodes, ZREFL_PRIM(PtrMirror), 0x1)            \
  X(Member, float, mOldAlpha, ZREFL_PRIM(Float), 0x0)                                \
  X(Member, ZPBool, mIsTransitionInterruptable, ZREFL_PRIM(Bool), 0x0)               \
  X(Member, float, mPreTransitionAlpha, ZREFL_PRIM(Float), 0x0)                      \
  X(Member, float, mTargetAlpha, ZREFL_PRIM(Float), 0x0)                             \
  X(Member, float, mTransitionDuration, ZREFL_PRIM(Float), 0x0)                      \
  X(Member, float, mDelayUntilReturn, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, float, mReturnTransitionDuration, ZREFL_PRIM(Float), 0x0)                \
  X(Member, float, mTransitionTime, ZREFL_PRIM(Float), 0x0)

class ZO3DAnimNetworkNodeBlend : public ZO3DAnimNetworkNodeSyncSource
{
public:
  ZREFL_DECLARE_MEMBERS(ZO3DANIMNETWORKNODEBLEND_MEMBERS)

  ZO3DAnimNetworkNodeBlend()
      : mAlpha(0.0f), mShouldSyncChildren(0), mNodes{nullptr, nullptr}, mOldAlpha(0.0f),
        mIsTransitionInterruptable(0), mPreTransitionAlpha(0.0f), mTargetAlpha(0.0f), mTransitionDuration(0.0f),
        mDelayUntilReturn(0.0f), mReturnTransitionDuration(0.0f), mTransitionTime(0.0f)
  {
  }

  void Bind() override;
  void Update(float inWeight) override;
  void SetSyncSource(ZO3DAnimNetworkNodeSyncSource* inSource) override;
  void OnChildSyncDurationChanged(int32 inInputIndex, float inDuration) override;
  // With both children and syncing: the sync duration of the mix (A alone at 0, B alone at 1).
  virtual void SetAlpha(float inAlpha);

  // Ignored while a transition that may not be interrupted runs.
  void BeginTransition(float inDestAlpha, float inDuration, float inDelayUntilReturn, float inReturnDuration,
                       int32 inIsInterruptable);
  void UpdateTransition();
  // Reports a changed duration upward.
  void SetSyncDuration(float inDuration);
  // A transition runs that may not be replaced.
  bool IsBusy() const { return mTransitionTime != 0.0f && !mIsTransitionInterruptable; }

  ZO3DAnimNetworkNode* A() const { return mNodes[0]; }
  ZO3DAnimNetworkNode* B() const { return mNodes[1]; }

  ZREFL_REFLECTED_CLASS(ZO3DAnimNetworkNodeBlend)

protected:
  // The weight split of Update once the transition step and the null check are done.
  void UpdateChildren(float inWeight, bool inMasked);
};

#define ZO3DANIMNETWORKNODEBLENDFROMSPEED_MEMBERS(X)              \
  X(Member, float, mMinSpeedToStartBlend, ZREFL_PRIM(Float), 0x0) \
  X(Member, float, mMaxSpeedToEndBlend, ZREFL_PRIM(Float), 0x0)

class ZO3DAnimNetworkNodeBlendFromSpeed : public ZO3DAnimNetworkNodeBlend
{
public:
  ZREFL_DECLARE_MEMBERS(ZO3DANIMNETWORKNODEBLENDFROMSPEED_MEMBERS)
  ZO3DAnimNetworkNodeBlendFromSpeed() : mMinSpeedToStartBlend(0.0f), mMaxSpeedToEndBlend(0.0f) {}
  // Alpha from the owner's horizontal desired speed, clamped to [0, 1].
  void Update(float inWeight) override;
  ZREFL_REFLECTED_CLASS(ZO3DAnimNetworkNodeBlendFromSpeed)
};

#define ZO3DANIMNETWORKNODEBLENDFROMDIRECTION_MEMBERS(X)               \
  X(Member, ZO3DAnimNetworkNode*, mLeftNode, ZREFL_PRIM(PtrMirror), 0x1) \
  X(Member, ZO3DAnimNetworkNode*, mForeNode, ZREFL_PRIM(PtrMirror), 0x1) \
  X(Member, ZO3DAnimNetworkNode*, mRightNode, ZREFL_PRIM(PtrMirror), 0x1) \
  X(Member, ZO3DAnimNetworkNode*, mBackNode, ZREFL_PRIM(PtrMirror), 0x1)

class ZO3DAnimNetworkNodeBlendFromDirection : public ZO3DAnimNetworkNodeBlend
{
public:
  ZREFL_DECLARE_MEMBERS(ZO3DANIMNETWORKNODEBLENDFROMDIRECTION_MEMBERS)
  ZO3DAnimNetworkNodeBlendFromDirection() : mLeftNode(nullptr), mForeNode(nullptr), mRightNode(nullptr), mBackNode(nullptr)
  {
  }
  // The four direction nodes (all null unless all four inputs are linked); A left, B fore.
  void Bind() override;
  // A fore or back and B left or right from the owner's desired direction; zero velocity keeps
  // the last choice.
  void Update(float inWeight) override;
  ZREFL_REFLECTED_CLASS(ZO3DAnimNetworkNodeBlendFromDirection)
};

#define ZO3DANIMNETWORKNODEBLENDMASKED_MEMBERS(X)                          \
  X(Member, ZUArray<ZUID>, mBoneIDs, ZREFL_PRIM(ID), 0x0)                  \
  X(Member, int32, mBoneMaskType, ZREFL_PRIM(Int), 0x0)                    \
  X(Member, ZUArray<float>, mParentGivenBoneWeights, ZREFL_PRIM(Float), 0x0)

class ZO3DAnimNetworkNodeBlendMasked : public ZO3DAnimNetworkNodeBlend
{
public:
  ZREFL_DECLARE_MEMBERS(ZO3DANIMNETWORKNODEBLENDMASKED_MEMBERS)
  ZO3DAnimNetworkNodeBlendMasked() : mBoneMaskType(0) {}
  // A and B both get the full weight; the split is per bone.
  void Update(float inWeight) override;
  // A keeps the unmasked bones and (1 - alpha) of the masked ones, B alpha of the masked ones.
  void SetBoneWeights(const ZUArray<float>& inWeights) override;
  void SetAlpha(float inAlpha) override;
  ZREFL_REFLECTED_CLASS(ZO3DAnimNetworkNodeBlendMasked)
};

#define ZO3DANIMNETWORKNODEBONEMASK_MEMBERS(X)                             \
  X(Member, ZUArray<ZUID>, mBoneIDs, ZREFL_PRIM(ID), 0x0)                  \
  X(Member, int32, mBoneMaskType, ZREFL_PRIM(Int), 0x0)                    \
  X(Member, ZUArray<float>, mParentGivenBoneWeights, ZREFL_PRIM(Float), 0x0)

class ZO3DAnimNetworkNodeBoneMask : public ZO3DAnimNetworkNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZO3DANIMNETWORKNODEBONEMASK_MEMBERS)
  ZO3DAnimNetworkNodeBoneMask() : mBoneMaskType(0) {}
  // Only the marked bones keep their weight below this node.
  void SetBoneWeights(const ZUArray<float>& inWeights) override;
  ZREFL_REFLECTED_CLASS(ZO3DAnimNetworkNodeBoneMask)
};

#define ZCANIMTRANSITION_MEMBERS(X)                                                     \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0)                                            \
  X(Member, float, mDestAlpha, ZREFL_PRIM(Float), 0x0)                                 \
  X(Member, float, mTransitionDuration, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, float, mDelayUntilReturn, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, float, mReturnTransitionDuration, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZPBool, mIsInterruptable, ZREFL_PRIM(Bool), 0x0)                           \
  X(Member, int32[2], mResetInputOnTransition, ZREFL_PRIM(Int), 0x0)                   \
  X(Member, ZO3DAnimNetworkNodeBlend*, mTargetNode, ZREFL_CLASS(ZO3DAnimNetworkNodeBlend), 0x0) \
  X(Member, ZPBool, mClipTransitionToEndOfAnim, ZREFL_PRIM(Bool), 0x0)

struct ZCAnimTransition
{
  ZREFL_DECLARE_MEMBERS(ZCANIMTRANSITION_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCAnimTransition)
};

// mSkinnedMeshDonk is a plain reference: the donk's class is bound after the network's.
#define ZO3DANIMNETWORK_MEMBERS(X)                                                                  \
  X(Member, ZUArray<ZO3DAnimNetworkNode*>, mAllNodes, ZREFL_CLASS(ZO3DAnimNetworkNode), 0x0)        \
  X(Member, ZUArray<ZO3DAnimNetworkNode*>, mLeafNodes, ZREFL_CLASS(ZO3DAnimNetworkNode), 0x1)       \
  X(Member, ZUArray<ZCAnimTransition>, mTransitions, ZREFL_RECORD(ZCAnimTransition), 0x0)           \
  X(Member, ZO3DAnimNetworkNodeMain*, mMainNode, ZREFL_CLASS(ZO3DAnimNetworkNodeMain), 0x0)         \
  X(Member, ZO3DAnimSet*, m3DAnimSet, ZREFL_CLASS(ZO3DAnimSet), 0x0)                                \
  X(Member, ZOSkinnedMeshDonk*, mSkinnedMeshDonk, ZREFL_CLASS(ZOObject), 0x1)                       \
  X(Member, int32, mBoneCount, ZREFL_PRIM(Int), 0x1)                                                \
  X(Member, int32, mTempSpaceSize, ZREFL_PRIM(Int), 0x1)                                            \
  X(Member, ZCBoneBlendAccumulator*, mTempTransforms, ZREFL_PRIM(PtrMirror), 0x1)

class ZO3DAnimNetwork : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZO3DANIMNETWORK_MEMBERS)

  ZO3DAnimNetwork()
      : mMainNode(nullptr), m3DAnimSet(nullptr), mSkinnedMeshDonk(nullptr), mBoneCount(0), mTempSpaceSize(0),
        mTempTransforms(nullptr)
  {
  }
  ~ZO3DAnimNetwork() override;
  void Delete() override;

  // Prepares the network for a donk: players resolve their animations, the leaf list and the
  // accumulators are rebuilt, bone weights and sync sources are handed down afresh.
  void Bind(ZOSkinnedMeshDonk* inDonk);
  // One frame: weights and time flow down, leaves accumulate, the donk gets one parent-space
  // transform per bone (the reference pose where nothing reached a bone).
  void Evaluate();
  // A copy of this network inside inContainer whose nodes are copies too, linked among
  // themselves (links, main node, transition targets), so that running it never touches this
  // one; unbound. Null when it cannot be made.
  ZO3DAnimNetwork* MakePrivateCopy(ZOObject* inContainer);
  // Starts the named transition on its blend; inTimeLeft clips it when the transition asks.
  void StartTransition(const ZUID& inID, float inTimeLeft);

  // The donk's mesh's skeleton size, 0 without one.
  int32 GetMeshBoneCount() const;
  class ZOSkinnedMesh* GetMesh() const;
  // Logs the cycle, once while the same network keeps running into it.
  void ReportCycle();

  ZREFL_REFLECTED_CLASS(ZO3DAnimNetwork)
};
