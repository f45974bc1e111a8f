// Bone physics: the optional part of a skinned mesh that turns bones into physics actors (one
// collision shape description per described bone) joined by D6 joints. The skinned mesh donk's
// physics operations (BonePhysics.cpp) create the actors at the reference pose, keep them from
// colliding with each other, move them with the animation, let them simulate and blend the bones
// toward them, or drive them toward the animated pose with motors on bone-to-world joints.
//
// Bone physics comes from containers: every stored index (an entry's mBoneIndex, a joint's
// mBoneIndices, mBoneToPerBonePhysics entries, motor rows) is used only inside its array; an
// entry, joint or motor whose index falls outside is skipped.
#pragma once

#include "engine/physics/CollisionShapes.h"
#include "engine/physics/PhysicsActors.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/object/Reflection.h"

class ZOSkinnedMesh;
class ZOSkinnedMeshDonk;

// mType 1 names a collision shape: mIDString the bone's name, mPartIndex its per-bone entry,
// mCSDType the shape kind (ECollisionShapeKind) and mCSDIndex its index in that kind's list.
// mJointVectorType names the joint vector an editor handle edits (ZFGetJointVectorTypeName).
#define ZC3DANIMSETPICKINFO_MEMBERS(X)                     \
  X(Member, int32, mType, ZREFL_PRIM(Int), 0x0)            \
  X(Member, ZUString, mIDString, ZREFL_PRIM(String), 0x0)  \
  X(Member, int32, mPartIndex, ZREFL_PRIM(Int), 0x0)       \
  X(Member, int32, mJointBoneIndex, ZREFL_PRIM(Int), 0x0)  \
  X(Member, int32, mCSDType, ZREFL_PRIM(Int), 0x0)         \
  X(Member, int32, mCSDIndex, ZREFL_PRIM(Int), 0x0)        \
  X(Member, int32, mJointVectorType, ZREFL_PRIM(Int), 0x0) \
  X(Member, float, mExtentDragStartDot, ZREFL_PRIM(Float), 0x0)
struct ZC3DAnimSetPickInfo
{
  ZREFL_DECLARE_MEMBERS(ZC3DANIMSETPICKINFO_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZC3DAnimSetPickInfo)
};

// "axis", "normal", "swing extent 1", "swing extent 2", "twist extent" for 0 to 4; "" otherwise.
const ZChar* ZFGetJointVectorTypeName(int32 inType);

// One bone that gets an actor: its shapes in the bone's frame. mUnphysicedChildBoneIndices is
// kept for the tools.
#define ZCPERBONEPHYSICS_MEMBERS(X)                                                               \
  X(Member, int32, mBoneIndex, ZREFL_PRIM(Int), 0x0)                                               \
  X(Member, ZUArray<int32>, mUnphysicedChildBoneIndices, ZREFL_PRIM(Int), 0x0)                     \
  X(Member, ZCCollisionShapeDescription, mCSD, ZREFL_RECORD(ZCCollisionShapeDescription), 0x0)    \
  X(Member, int32, mShouldIgnoreJointMotor, ZREFL_PRIM(Int), 0x0)
struct ZCPerBonePhysics
{
  ZREFL_DECLARE_MEMBERS(ZCPERBONEPHYSICS_MEMBERS)
  ZCPerBonePhysics() : mBoneIndex(0), mShouldIgnoreJointMotor(0) {}
  ZREFL_REFLECTED_RECORD(ZCPerBonePhysics)
};

// A joint between the actors of two bones (index 0 and 1 of the info's per-side vectors).
#define ZCBONEPHYSICSJOINT_MEMBERS(X)                                              \
  X(Member, int16[2], mBoneIndices, ZREFL_PRIM(Short), 0x0)                       \
  X(Member, ZCPhysicsJointInfo, mJointInfo, ZREFL_RECORD(ZCPhysicsJointInfo), 0x0)
struct ZCBonePhysicsJoint
{
  ZREFL_DECLARE_MEMBERS(ZCBONEPHYSICSJOINT_MEMBERS)
  ZCBonePhysicsJoint() : mBoneIndices{0, 0} {}

  // Editor joint shaping against inDonk's reference pose (A and B: the two bones' reference
  // world transforms). Nothing unless both bone indices name bones of the donk's mesh.
  // Side 0's anchor from side 1's.
  void SyncAnchor(const ZOSkinnedMeshDonk* inDonk);
  // Side 0's axis normalised; side 1's the same direction in bone 1's frame.
  void SyncAxis(const ZOSkinnedMeshDonk* inDonk);
  void SyncNormal(const ZOSkinnedMeshDonk* inDonk);
  void SyncAll(const ZOSkinnedMeshDonk* inDonk);

  ZREFL_REFLECTED_RECORD(ZCBonePhysicsJoint)
};

#define ZCJOINTMOTORPARAMS_MEMBERS(X)                    \
  X(Member, float, mLinearDrive, ZREFL_PRIM(Float), 0x0)  \
  X(Member, float, mAngularDrive, ZREFL_PRIM(Float), 0x0) \
  X(Member, float, mDampingFactor, ZREFL_PRIM(Float), 0x0)
struct ZCJointMotorParams
{
  ZREFL_DECLARE_MEMBERS(ZCJOINTMOTORPARAMS_MEMBERS)
  ZCJointMotorParams() : mLinearDrive(0.0f), mAngularDrive(0.0f), mDampingFactor(0.0f) {}
  ZREFL_REFLECTED_RECORD(ZCJointMotorParams)
};

// mPerBonePhysics: entry order is actor order. mJointMotorParams is indexed by bone; bones beyond
// it use drives from their actor's mass. mBoneToPerBonePhysics: per bone its entry, -1 none.
// mSkinnedMesh is registered as a plain object reference: the mesh's class refers to this one.
#define ZOBONEPHYSICS_MEMBERS(X)                                                                \
  X(Member, ZOSkinnedMesh*, mSkinnedMesh, ZREFL_CLASS(ZOObject), 0x0)                            \
  X(Member, ZUArray<ZCPerBonePhysics>, mPerBonePhysics, ZREFL_RECORD(ZCPerBonePhysics), 0x0)      \
  X(Member, ZUArray<ZCBonePhysicsJoint>, mJoints, ZREFL_RECORD(ZCBonePhysicsJoint), 0x0)          \
  X(Member, ZUArray<ZCJointMotorParams>, mJointMotorParams, ZREFL_RECORD(ZCJointMotorParams), 0x0) \
  X(Member, ZUArray<int16>, mBoneToPerBonePhysics, ZREFL_PRIM(Short), 0x0)

class ZOBonePhysics : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOBONEPHYSICS_MEMBERS)

  ZOBonePhysics() : mSkinnedMesh(nullptr) {}

  // Any change but "mShouldIgnoreJointMotor" rebuilds the mesh's render units.
  void OnMemberVarChanged(const ZChar* inPath) override;
  // Stored joint limits are outside data: see FreeUnusableJointLimits.
  void PostLoad() override;
  // A joint's degree limit that is no finite number, or so large its angle cannot be counted in
  // 65536ths of a turn, is refused: logged once per joint and taken as free (-1). Returns how
  // many joints had one.
  int32 FreeUnusableJointLimits();
  static constexpr float kMaxJointDegreeLimit = 1000000.0f;

  // The entry of bone inBone (-1 when it has none or the stored entry is out of range).
  int32 GetEntryOfBone(int32 inBone) const;
  // The first entry, in entry order, whose mBoneIndex is inBone; -1 when none.
  int32 FindEntryWithBone(int32 inBone) const;

  ZREFL_REFLECTED_CLASS(ZOBonePhysics)
};
