// The skinned mesh donk: shows a skinned mesh on an entity, posed each frame by one animation of
// its set played directly or by its private copy of an animation network, with the root bone's
// motion handed to the owner, skinned on the CPU into one dynamic vertex buffer per section and
// drawn with its materials. It fires the animation events of what it plays (owner callbacks,
// sounds, particle effects, network transitions) and draws its skeleton, bone names and
// attachment points for the camera view's debug flags.
//
// Meshes, sets and events come from containers: mirror bones, channel bones and attachment
// points outside the skeleton are skipped or write their own bone, an animation of no length
// stops, and an event whose data is not what its type needs does nothing (logged once per
// animation). With bone physics (BonePhysics.cpp) the bones' actors follow the animation, drive
// toward it through joint motors, or pose the bones themselves, blended by mPhysicsInfluence.
#pragma once

#include "engine/mesh/AnimNetwork.h"
#include "engine/mesh/AnimSet.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/SkinnedMesh.h"
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

class ZUPlatformVertexBuffer;
class ZUCameraView;
struct ZCRenderLight;
struct ZCHitRecord;
class ZODerivedMaterial;

// mCPUSkinVertexBuffers: one owned dynamic buffer per mesh section, never stored.
// mObjectSpaceBoneTransforms is the pose per bone relative to the donk, which attached donks
// follow; mParentSpaceBoneTransforms relative to the parent bone; mVertTransformBoneMatrix the
// skinning matrix (object-space pose times the bone's inverse reference pose). The physics
// arrays hold runtime handles, never stored: mPhActors one actor (or null) per bone-physics entry,
// mPhJoints the joints made between bones, mPhBoneToWorldJoints and mBoneToWorldJointInfos one
// motor joint (or null) and its info per bone.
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
  X(Member, ZUArray<ZUPlatformVertexBuffer*>, mCPUSkinVertexBuffers, ZREFL_PRIM(PtrMirror), 0x1)      \
  X(Member, ZUArray<ZCMatrix>, mObjectSpaceBoneTransforms, ZREFL_RECORD(ZCMatrix), 0x0)               \
  X(Member, ZUArray<ZCMatrix>, mParentSpaceBoneTransforms, ZREFL_RECORD(ZCMatrix), 0x0)               \
  X(Member, ZUArray<ZCMatrix>, mVertTransformBoneMatrix, ZREFL_RECORD(ZCMatrix), 0x0)                 \
  X(Member, ZUArray<void*>, mPhActors, ZREFL_PRIM(PtrMirror), 0x1)                                    \
  X(Member, ZUArray<void*>, mPhJoints, ZREFL_PRIM(PtrMirror), 0x1)                                    \
  X(Member, ZUArray<void*>, mPhBoneToWorldJoints, ZREFL_PRIM(PtrMirror), 0x1)                         \
  X(Member, ZUArray<ZCPhysicsJointInfo>, mBoneToWorldJointInfos, ZREFL_RECORD(ZCPhysicsJointInfo), 0x1) \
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

  ~ZOSkinnedMeshDonk() override;

  // ---- Operations of the visible donk ----
  // Deletes the vertex buffers, then the visible donk's deletion.
  void Delete() override;
  // Poses the skeleton and skins every section into its buffer; nothing without a mesh or while
  // frozen.
  void Tick() override;
  // Buffers, materials, events on, the reference pose, a private network bound to this donk, one
  // Tick, then the visible donk's entry into the world.
  void AddToWorld() override;
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;
  // The mesh's bounds, and its radius from the box's farthest corner.
  void UpdateLocalBounds() override;
  ZCBox3 GetLocalBoundingBox() override;
  float GetBoundingSphereRadius() override;
  // The bones are tested through LineCheckFirst; these never hit.
  bool LineCheck(const ZCVector3& inStart, const ZCVector3& inEnd, uint32 inFlags, ZCHitRecord& outHit) override;
  bool LineCheckAllHits(const ZCVector3& inStart, const ZCVector3& inEnd, uint32 inFlags,
                        ZUArray<ZCHitRecord>& ioHits) override;
  // mMaterialToUse per section: the override, else the mesh's, else the engine's default.
  void UpdateMaterials() override;
  ZOObject* GetSubstance() override;
  // The last hit of the bone line checks; false when nothing was hit (always, without bone
  // physics).
  virtual bool LineCheckFirst(const ZCVector3& inStart, const ZCVector3& inEnd, uint32 inFlags, ZCHitRecord& outHit);
  // Grows mMaterials with null entries up to inIndex, stores inMaterial, re-resolves.
  virtual void SetMaterial(int32 inIndex, ZODerivedMaterial* inMaterial);
  virtual void SetAnimNetwork(ZO3DAnimNetwork* inNetwork);

  // ---- The donk's own operations ----
  // The buffers are made afresh, the pose reset, bounds, transform and materials updated, and
  // the donk posed and skinned once.
  void SetSkinnedMesh(ZOSkinnedMesh* inMesh);
  // Plays the set's animation of that name from its start (null when the set has none).
  ZC3DAnim* PlayAnim(const ZUID& inID, float inRate);
  ZCBlendShapeAnim* PlayBlendShapeAnim(const ZUID& inID, float inRate);
  // The pose at inSeconds of the direct animation, reached through one regular advance.
  void SetAnimPos(float inSeconds);
  // Wrapped into the active blend-shape animation's length; nothing without one.
  void SetBlendShapeAnimPos(float inSeconds);
  // Axes switched on keep the root's current translation as their origin; the owner takes up
  // what the root had moved on axes switched off.
  void SetRootDeltaTransferType(int32 inBits);
  ZCMatrix GetBoneWorldTransform(int32 inBoneIndex) const;
  void ResetPoseToReference();
  void CreateCPUSkinVertexBuffers();
  void UpdateBoneTransforms();
  void AdvanceAnim();
  void EvaluateNetwork();
  void ApplyRootDeltaTransfer();
  // The events of inAnim (the direct animation when null) swept from inOldPos to inNewPos.
  void FireAnimEvents(float inOldPos, float inNewPos, float inRate, ZC3DAnim* inAnim);
  void HandleAnimEvent(const ZCAnimEvent& inEvent, float inNewPos, ZC3DAnim* inAnim);

  // ---- Physics (BonePhysics.cpp) ----
  // One actor per bone-physics entry at its bone's reference pose, the joints between them, no
  // collision among them, motor joints or none, gravity as set. A vehicle owner's donk gets only
  // the chassis actor (AddVehicleChassisToPhysics) and no motor joints.
  void AddToPhysics() override;
  // Entry 0's actor, and the first joint rewritten free on every axis and made between that
  // actor and the world when it joins entry 0's bone.
  void AddVehicleChassisToPhysics(ZOBonePhysics* ioPhysics);
  void RemoveFromPhysics() override;
  void SetPhysicsKinematic(int32 inKinematic) override;
  // The owner takes actor 0's pose, through the root bone's reference pose.
  void UpdateOwnerFromPhysics() override;
  // Each actor to its bone's current world pose: teleported, or as a kinematic target.
  void SetPhysicsPose() override;
  void MovePhysicsPose() override;
  // The ragdoll switch: actors simulate for any w but 0, then mPhysicsInfluence = w.
  void SetPhysicsInfluence(float inInfluence);
  void SetActorsGravityDisabled(int32 inDisabled);
  // The bone's reference pose in the world (or in the entity, or its own without an owner).
  ZCMatrix GetBoneReferenceWorldTransform(int32 inBoneIndex) const;
  void CreateBoneToWorldJoints();
  void ReleaseBoneToWorldJoints();
  void DriveJointMotors();
  // The segment against the bone-physics boxes (exact for rotated boxes); with 0x1 only nearer
  // hits are appended, so the last is the closest. True when the list grew.
  bool LineCheckBones(const ZCVector3& inStart, const ZCVector3& inEnd, uint32 inFlags, ZUArray<ZCHitRecord>& ioHits);
  void DrawCollisionShapes();
  void DrawJoints();
  // inColors: used when it holds at least 8 colours, else the default table.
  void DrawJoint(const ZCBonePhysicsJoint& inJoint, const ZUArray<ZCByteColor>* inColors);
  void DrawJointInfo(const ZCPhysicsJointInfo& inInfo, const ZCMatrix& inM0, const ZCMatrix& inM1,
                     const ZUArray<ZCByteColor>& inColors);
  // Editor handles of a joint's swing (inExtent 1 or 2) and twist limits.
  int32 GetSwingHandles(const ZCBonePhysicsJoint& inJoint, const ZCMatrix& inBoneWorld, int32 inExtent,
                        ZCVector3& outFirst, ZCVector3& outSecond) const;
  int32 GetTwistHandles(const ZCBonePhysicsJoint& inJoint, const ZCMatrix& inBoneWorld, ZCVector3& outFirst,
                        ZCVector3& outSecond) const;
  // One pick donk per box, sphere and capsule of every entry, reused from ioPickDonks from
  // ioCounter on, else made and appended.
  void CreateCollisionPickDonks(ZUArray<ZOSkinnedMeshPickDonk*>& ioPickDonks, int32& ioCounter);
  ZOBonePhysics* GetBonePhysics() const;

  ZREFL_REFLECTED_CLASS(ZOSkinnedMeshDonk)

private:
  void DeleteCPUSkinVertexBuffers();
  void DrawSkeleton(ZUCameraView* inView);
  // The donk lists an ownerless donk's effects go to: every thumbnail view that shows it.
  void GetThumbnailDonkLists(ZUArray<ZUArray<ZOVisibleDonk*>*>& outLists);
};

// The editor's thumbnail views that show inDonk: their donk lists, in object-table order. The
// user interface installs it at start-up; null: no view shows any donk.
extern void (*gThumbnailDonkListsHook)(ZOVisibleDonk* inDonk, ZUArray<ZUArray<ZOVisibleDonk*>*>& outLists);

// ---- What animation events ask of the particles and the audio (defined with them) ----
// A new particle-system donk inside inContainer under a fresh name; null when none could be made.
ZOVisibleDonk* ZFCreateAnimEventParticleDonk(ZOObject* inContainer);
bool ZFIsParticleSystem(const ZOObject* inObject);
// The donk plays inSystem, spawning, and destroys itself once empty.
void ZFStartAnimEventParticles(ZOVisibleDonk* inParticleDonk, ZOObject* inSystem);
// Whether inDonk is a particle-system donk, and its particle system.
bool ZFGetParticleDonkSystem(ZOVisibleDonk* inDonk, ZOObject*& outSystem);
void ZFStopParticleDonkSpawning(ZOVisibleDonk* inParticleDonk);
// Whether inSound is raw sound data; when it is and audio is on, it plays once at inPosition.
bool ZFPlayAnimEventSound(ZOObject* inSound, const ZCVector3& inPosition);
