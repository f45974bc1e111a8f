// The base of everything placed in a sector or spawned at run time, on the network-object base
// that sustained script operations act on. For now the classes carry their reflected members
// and the one user function (SetCollisionMembers); behaviour comes with the world itself.
//
// A member whose class does not exist yet is declared and registered as a plain object
// reference (ZOObject*); the comment beside the list names the class it becomes. A reference
// to the entity's own class is registered the same way, because the class's type does not
// exist yet while its own members are being registered. mNavMeshTracker (navigation) comes
// with the navigation module.
#pragma once

#include "engine/net/NetworkObject.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

class ZUOperationInstanceData;

// The data of the sustained operation currently driving the object, or null; never stored.
#define ZOSUSTAINEDOPERATIONTARGETOBJECT_MEMBERS(X) \
  X(Member, ZUOperationInstanceData*, mSustainedOperationInstanceData, ZR_PRIM(PtrMirror), 0x1)

class ZOSustainedOperationTargetObject : public ZONetworkObject
{
public:
  ZR_DECLARE_MEMBERS(ZOSUSTAINEDOPERATIONTARGETOBJECT_MEMBERS)

  ZOSustainedOperationTargetObject() : mSustainedOperationInstanceData(nullptr) {}

  ZR_REFLECTED_CLASS(ZOSustainedOperationTargetObject)
};

// References become: mVisibleDonks, mMainDonk: ZOVisibleDonk; mAttachmentParent,
// mAttachmentChildren, mCollidingEntities: ZEEntity; mAvatar: ZOAvatar; mSector: ZOSector;
// mStrudelTriggers: script triggers; mFactoryWhoCreatedMe: ZEEntityFactory.
#define ZEENTITY_MEMBERS(X)                                                      \
  X(Member, ZPBool, mCanBeDamagedByFriendlies, ZR_PRIM(Bool), 0x0)               \
  X(Member, ZPBool, mShouldPool, ZR_PRIM(Bool), 0x0)                             \
  X(Member, ZPInt, mIndexInPool, ZR_PRIM(Int), 0x0)                              \
  X(Member, ZPBool, mTickWhenGamePaused, ZR_PRIM(Bool), 0x0)                     \
  X(Member, ZUString, mDescription, ZR_PRIM(String), 0x0)                        \
  X(Member, ZPBool, mExportParticleSystemsAfterDeath, ZR_PRIM(Bool), 0x0)        \
  X(Member, ZPBool, mCanBlock, ZR_PRIM(Bool), 0x0)                               \
  X(Member, ZPFloat, mTimeToLive, ZR_PRIM(Float), 0x0)                           \
  X(Member, ZPBool, mIsDamageable, ZR_PRIM(Bool), 0x0)                           \
  X(Member, ZCVector3, mLocation, ZR_RECORD(ZCVector3), 0x0)                     \
  X(Member, ZCEulerRot, mRotation, ZR_RECORD(ZCEulerRot), 0x0)                   \
  X(Member, ZCVector3, mScale, ZR_RECORD(ZCVector3), 0x0)                        \
  X(Member, ZCVector3, mVelocity, ZR_RECORD(ZCVector3), 0x0)                     \
  X(Member, ZCEulerRot, mRotationVelocity, ZR_RECORD(ZCEulerRot), 0x0)           \
  X(Member, ZPBool, mInvisible, ZR_PRIM(Bool), 0x0)                              \
  X(Member, ZUArray<ZOObject*>, mVisibleDonks, ZR_CLASS(ZOObject), 0x0)          \
  X(Member, ZOObject*, mMainDonk, ZR_CLASS(ZOObject), 0x0)                       \
  X(Member, ZPBool, mShouldPlaySubstanceImpactEffects, ZR_PRIM(Bool), 0x0)       \
  X(Member, ZPFloat, mTimeBetweenCausingImpactEffects, ZR_PRIM(Float), 0x0)      \
  X(Member, ZOObject*, mAttachmentParent, ZR_CLASS(ZOObject), 0x0)               \
  X(Member, ZUArray<ZOObject*>, mAttachmentChildren, ZR_CLASS(ZOObject), 0x0)    \
  X(Member, ZCVector3, mAttachmentTranslation, ZR_RECORD(ZCVector3), 0x0)        \
  X(Member, ZCEulerRot, mAttachmentRotation, ZR_RECORD(ZCEulerRot), 0x0)         \
  X(Member, ZPBool, mRotatesWithParent, ZR_PRIM(Bool), 0x0)                      \
  X(Member, ZPBool, mScalesWithParent, ZR_PRIM(Bool), 0x0)                       \
  X(Member, ZPBool, mEverMoves, ZR_PRIM(Bool), 0x0)                              \
  X(Member, ZPInt, mMovementType, ZR_PRIM(Int), 0x0)                             \
  X(Member, ZPFloat, mRestitution, ZR_PRIM(Float), 0x0)                          \
  X(Member, ZPInt, mAmbulationType, ZR_PRIM(Int), 0x0)                           \
  X(Member, ZCVector3, mMovementHalfCollisionBoxSize, ZR_RECORD(ZCVector3), 0x0) \
  X(Member, ZPBool, mShouldCheckForMovementCollisions, ZR_PRIM(Bool), 0x0)       \
  X(Member, ZPBool, mShouldSlideOnMovementCollision, ZR_PRIM(Bool), 0x0)         \
  X(Member, ZPBool, mCanNotBeMovementBlocked, ZR_PRIM(Bool), 0x0)                \
  X(Member, ZPBool, mShouldUseDeltaTranslation, ZR_PRIM(Bool), 0x0)              \
  X(Member, ZPFloat, mAutoClimbHeight, ZR_PRIM(Float), 0x0)                      \
  X(Member, ZPBool, mNoSlidingInNoSlideDir, ZR_PRIM(Bool), 0x0)                  \
  X(Member, ZCVector3, mNoSlideDirection, ZR_RECORD(ZCVector3), 0x0)             \
  X(Member, ZPFloat, mHealth, ZR_PRIM(Float), 0x0)                               \
  X(Member, ZPBool, mEditorInvisible, ZR_PRIM(Bool), 0x0)                        \
  X(Member, ZPBool, mShouldSendPeriodicReplicationData, ZR_PRIM(Bool), 0x0)      \
  X(Member, ZPFloat, mTimeWhenNextImpactCanBeCaused, ZR_PRIM(Float), 0x0)        \
  X(Member, ZPBool, mExcludeAvatarFromReplication, ZR_PRIM(Bool), 0x0)           \
  X(Member, ZCVector3, mBumpLocation, ZR_RECORD(ZCVector3), 0x0)                 \
  X(Member, ZCVector3, mDesiredVelocity, ZR_RECORD(ZCVector3), 0x0)              \
  X(Member, ZCEulerRot, mDesiredRotation, ZR_RECORD(ZCEulerRot), 0x0)            \
  X(Member, ZCEulerRot, mDesiredAimRotation, ZR_RECORD(ZCEulerRot), 0x0)         \
  X(Member, ZOObject*, mAvatar, ZR_CLASS(ZOObject), 0x0)                         \
  X(Member, ZCMatrix, mObjectToWorld, ZR_RECORD(ZCMatrix), 0x0)                  \
  X(Member, ZCMatrix, mWorldToObject, ZR_RECORD(ZCMatrix), 0x0)                  \
  X(Member, ZOObject*, mSector, ZR_CLASS(ZOObject), 0x0)                         \
  X(Member, ZCMatrix, mAttachmentTransform, ZR_RECORD(ZCMatrix), 0x0)            \
  X(Member, ZUArray<ZOObject*>, mCollidingEntities, ZR_CLASS(ZOObject), 0x0)     \
  X(Member, ZUArray<ZOObject*>, mStrudelTriggers, ZR_CLASS(ZOObject), 0x0)       \
  X(Member, ZPBool, mIsFirstMove, ZR_PRIM(Bool), 0x0)                            \
  X(Member, ZPInt, mReplicationDestroyStage, ZR_PRIM(Int), 0x0)                  \
  X(Member, ZOObject*, mFactoryWhoCreatedMe, ZR_CLASS(ZOObject), 0x0)

#define ZEENTITY_FUNCTIONS(F) F(SetCollisionMembers)

class ZEEntity : public ZOSustainedOperationTargetObject
{
public:
  ZR_DECLARE_MEMBERS(ZEENTITY_MEMBERS)

  // Arrays and the description start empty, the pool index at -1; every other value comes
  // from the class's template.
  ZEEntity() : mIndexInPool(-1) {}

  ZEEntity* AsEntity() override { return this; }

  // Answers 0; setting the blocking and colliding state comes with the entity's donks.
  ZPInt SetCollisionMembers(ZPBool inMovementBlocking, ZPBool inMovementColliding);

  ZR_REFLECTED_CLASS(ZEEntity)
};

// The call thunk of SetCollisionMembers.
int32 InvokeSetCollisionMembers(ZOObject* inObject, void* inParamBlock);
