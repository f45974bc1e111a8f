// The skinned mesh donk: shows a skinned mesh on an entity, posed by one animation of its set or by
// its animation network, skinned on the CPU into its own vertex buffers. For now only the members
// that the mesh's skinning, the animation sets and the networks read and write; its per-frame
// update, drawing and events come with the donk's own behaviour.
#pragma once

#include "engine/mesh/AnimNetwork.h"
#include "engine/mesh/AnimSet.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/SkinnedMesh.h"
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

// The physics arrays (vertex buffers, bone actors and joints) join with the donk's drawing and
// bone physics. mObjectSpaceBoneTransforms is the pose per bone relative to the donk, which
// attached donks follow.
#define ZOSKINNEDMESHDONK_MEMBERS(X)                                                                 \
  X(Member, ZOSkinnedMesh*, mSkinnedMesh, ZREFL_CLASS(ZOSkinnedMesh), 0x0)                            \
  X(Member, ZUArray<ZODerivedMaterial*>, mMaterials, ZREFL_CLASS(ZODerivedMaterial), 0x0)             \
  X(Member, ZOBlendShapeAnimSet*, mBlendShapeAnimSet, ZREFL_CLASS(ZOBlendShapeAnimSet), 0x0)          \
  X(Member, ZO3DAnimSet*, m3DAnimSet, ZREFL_CLASS(ZO3DAnimSet), 0x0)                                  \
  X(Member, ZO3DAnimNetwork*, m3DAnimNetwork, ZREFL_CLASS(ZO3DAnimNetwork), 0x0)                      \
  X(Member, int32, mShouldFreezeAnimation, ZREFL_PRIM(Int), 0x0)                                      \
  X(Member, float, mPhysicsInfluence, ZREFL_PRIM(Float), 0x0)                                         \
  X(Member, int32, mShouldIgnoreGravity, ZREFL_PRIM(Int), 0x0)                                        \
  X(Member, int32, mRootDeltaTransferType, ZREFL_PRIM(Int), 0x0)                                      \
  X(Member, ZCVector3, mRootTranslationOrigin, ZREFL_RECORD(ZCVector3), 0x0)                          \
  X(Member, ZCVector3, mCachedPreDeltaTransferLocation, ZREFL_RECORD(ZCVector3), 0x0)                 \
  X(Member, ZCVector3, mLastFrameRootTranslation, ZREFL_RECORD(ZCVector3), 0x0)                       \
  X(Member, ZCEulerRot, mLastFrameRootRotation, ZREFL_RECORD(ZCEulerRot), 0x0)                        \
  X(Member, ZCVector3, mRootDeltaTransferTranslation, ZREFL_RECORD(ZCVector3), 0x0)                   \
  X(Member, ZCEulerRot, mRootDeltaTransferRotation, ZREFL_RECORD(ZCEulerRot), 0x0)                    \
  X(Member, int32, mShouldUseJointMotors, ZREFL_PRIM(Int), 0x0)                                       \
  X(Member, ZOObject*, mSubstance, ZREFL_CLASS(ZOObject), 0x0)                                        \
  X(Member, ZUArray<ZCMatrix>, mObjectSpaceBoneTransforms, ZREFL_RECORD(ZCMatrix), 0x0)               \
  X(Member, ZUArray<ZCMatrix>, mParentSpaceBoneTransforms, ZREFL_RECORD(ZCMatrix), 0x0)               \
  X(Member, ZUArray<ZCMatrix>, mVertTransformBoneMatrix, ZREFL_RECORD(ZCMatrix), 0x0)                 \
  X(Member, ZUID, mAnimID, ZREFL_PRIM(ID), 0x0)                                                       \
  X(Member, ZC3DAnim*, mAnimPtr, ZREFL_PRIM(PtrMirror), 0x1)                                          \
  X(Member, float, mAnimRate, ZREFL_PRIM(Float), 0x0)                                                 \
  X(Member, float, mAnimPos, ZREFL_PRIM(Float), 0x0)                                                  \
  X(Member, int32, mAnimShouldMirror, ZREFL_PRIM(Int), 0x0)                                           \
  X(Member, int32, mUseAnimationEvents, ZREFL_PRIM(Int), 0x0)                                         \
  X(Member, ZUID, mBlendShapeAnimID, ZREFL_PRIM(ID), 0x0)                                             \
  X(Member, ZCBlendShapeAnim*, mBlendShapeAnimPtr, ZREFL_PRIM(PtrMirror), 0x1)                        \
  X(Member, float, mBlendShapeAnimRate, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, float, mBlendShapeAnimPos, ZREFL_PRIM(Float), 0x0)                                        \
  X(Member, ZUArray<ZODerivedMaterial*>, mMaterialToUse, ZREFL_CLASS(ZODerivedMaterial), 0x0)

class ZOSkinnedMeshDonk : public ZOVisibleDonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSKINNEDMESHDONK_MEMBERS)

  ZOSkinnedMeshDonk()
      : mSkinnedMesh(nullptr), mBlendShapeAnimSet(nullptr), m3DAnimSet(nullptr), m3DAnimNetwork(nullptr),
        mShouldFreezeAnimation(0), mPhysicsInfluence(0.0f), mShouldIgnoreGravity(0), mRootDeltaTransferType(0),
        mLastFrameRootRotation(0, 0, 0), mRootDeltaTransferRotation(0, 0, 0), mShouldUseJointMotors(0),
        mSubstance(nullptr), mAnimPtr(nullptr), mAnimRate(0.0f), mAnimPos(0.0f), mAnimShouldMirror(0),
        mUseAnimationEvents(0), mBlendShapeAnimPtr(nullptr), mBlendShapeAnimRate(0.0f), mBlendShapeAnimPos(0.0f)
  {
    mRootTranslationOrigin = ZCVector3(0.0f, 0.0f, 0.0f);
    mCachedPreDeltaTransferLocation = ZCVector3(0.0f, 0.0f, 0.0f);
    mLastFrameRootTranslation = ZCVector3(0.0f, 0.0f, 0.0f);
    mRootDeltaTransferTranslation = ZCVector3(0.0f, 0.0f, 0.0f);
  }

  // The events of inAnim swept between the two positions; fired once the donk plays them.
  void FireAnimEvents(float inOldPos, float inNewPos, float inRate, ZC3DAnim* inAnim)
  {
    (void)inOldPos;
    (void)inNewPos;
    (void)inRate;
    (void)inAnim;
  }

  ZREFL_REFLECTED_CLASS(ZOSkinnedMeshDonk)
};
