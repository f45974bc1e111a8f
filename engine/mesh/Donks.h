// Donks: the renderable and collidable components an entity owns. ZODonk is the reflected base;
// ZOVisibleDonk is the base of every donk with a place in the world: its transforms, how it
// enters and leaves the world (octree, lights, physics), the skip flags spatial queries test, how
// it follows an attachment point, and the lighting repair after loading.
//
// A donk's world transform is its owner's mObjectToWorld times its donk-to-entity transform
// (built from the donk's own location, rotation and scale); a donk without an owner uses the
// donk-to-entity transform alone. A donk belongs to one entity, which is also its local
// container (or to none, as in the editor's thumbnail views).
#pragma once

#include "engine/mesh/BonePhysics.h"
#include "foundation/core/Array.h"
#include "foundation/math/Geometry.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Interpolator.h"
#include "foundation/object/Reflection.h"

class ZEEntity;
class ZOLightDonk;
class ZUCameraView;
class ZUDynOctreeNode;
class ZOVisibleDonk;
struct ZCRenderLight;
struct ZCTriangle3;
struct ZCHitRecord;
struct ZCSweepInfo;
struct ZCCollisionShapeBase;
struct ZCCollisionShapeDescription;
struct ZCAttachmentPoint;

// mOwner is registered as a plain object reference: the entity's type is bound after the donks'.
#define ZODONK_MEMBERS(X)                               \
  X(Member, ZEEntity*, mOwner, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, ZPBool, mShouldOnlyLoadInEditor, ZREFL_PRIM(Bool), 0x0)

class ZODonk : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZODONK_MEMBERS)

  ZODonk() : mOwner(nullptr), mShouldOnlyLoadInEditor(0) {}

  ZREFL_REFLECTED_CLASS(ZODonk)
};

// Query-skip bits of mSkipFlags.
enum EDonkSkipFlags : uint32
{
  EDSF_KeptBit = 0x2,
  EDSF_NotMovementColliding = 0x20,
  EDSF_Invisible = 0x40,
  EDSF_EditorInvisible = 0x200,
};

// mOctreeNode: the node holding the donk while it is in the world, else null (never stored); the
// octree reads it with the world box for every move. mLighters (the lights lighting the donk; each
// light lists the donk back in its lit-donk arrays), mOwner's entity and mAttachmentParentDonk are
// registered as plain object references: their classes are bound after the donk. mPhysicsEnvironment
// and mAttachmentPoint are run-time pointers, never stored. mLocalBoundingBox, last, is the box a
// plain donk placed by data answers GetLocalBoundingBox with (all zero unless data sets it).
#define ZOVISIBLEDONK_MEMBERS(X)                                                  \
  X(Member, ZCVector3, mLocation, ZREFL_RECORD(ZCVector3), 0x0)                      \
  X(Member, ZPBool, mInvisible, ZREFL_PRIM(Bool), 0x0)                               \
  X(Member, ZCEulerRot, mRotation, ZREFL_RECORD(ZCEulerRot), 0x0)                    \
  X(Member, ZCVector3, mScale, ZREFL_RECORD(ZCVector3), 0x0)                         \
  X(Member, ZPBool, mUseWorldSpaceVerts, ZREFL_PRIM(Bool), 0x0)                      \
  X(Member, ZPBool, mShouldUseDonkToEntity, ZREFL_PRIM(Bool), 0x0)                   \
  X(Member, ZPBool, mUseInPhysicsEngine, ZREFL_PRIM(Bool), 0x0)                      \
  X(Member, ZPBool, mIsMovementBlocking, ZREFL_PRIM(Bool), 0x0)                      \
  X(Member, ZPBool, mIsMovementColliding, ZREFL_PRIM(Bool), 0x0)                     \
  X(Member, ZPBool, mIsNavMeshBlocking, ZREFL_PRIM(Bool), 0x0)                       \
  X(Member, ZPBool, mShouldCreateToggleableNavMeshFace, ZREFL_PRIM(Bool), 0x0)       \
  X(Member, ZPBool, mIsShadowCaster, ZREFL_PRIM(Bool), 0x0)                          \
  X(Member, int32, mDrawPlane, ZREFL_PRIM(Int), 0x0)                                 \
  X(Member, ZPBool, mDontAddToOctree, ZREFL_PRIM(Bool), 0x0)                         \
  X(Member, float, mAmbulationMass, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, ZPBool, mAreLightersInvalid, ZREFL_PRIM(Bool), 0x0)                      \
  X(Member, ZPBool, mShouldFlipCulling, ZREFL_PRIM(Bool), 0x0)                       \
  X(Member, ZCMatrix, mDonkToEntity, ZREFL_RECORD(ZCMatrix), 0x0)                    \
  X(Member, ZCMatrix, mEntityToDonk, ZREFL_RECORD(ZCMatrix), 0x0)                    \
  X(Member, ZCMatrix, mObjectToWorld, ZREFL_RECORD(ZCMatrix), 0x0)                   \
  X(Member, ZCMatrix, mWorldToObject, ZREFL_RECORD(ZCMatrix), 0x0)                   \
  X(Member, ZCMatrix, mWorldToObjectJustRotation, ZREFL_RECORD(ZCMatrix), 0x0)       \
  X(Member, ZCMatrix, mPrevObjectToView, ZREFL_RECORD(ZCMatrix), 0x0)                \
  X(Member, ZPBool, mDontNeedToResetPrevObjectToView, ZREFL_PRIM(Bool), 0x0)         \
  X(Member, ZUDynOctreeNode*, mOctreeNode, ZREFL_PRIM(PtrMirror), 0x1)               \
  X(Member, ZPUInt, mUsedMaterialFlags, ZREFL_PRIM(UInt), 0x0)                       \
  X(Member, ZUArray<ZOLightDonk*>, mLighters, ZREFL_CLASS(ZOObject), 0x0)            \
  X(Member, int32, mInVisibilitySetTag, ZREFL_PRIM(Int), 0x0)                        \
  X(Member, ZPBool, mShouldBeLit, ZREFL_PRIM(Bool), 0x0)                             \
  X(Member, void*, mPhysicsEnvironment, ZREFL_PRIM(PtrMirror), 0x1)                  \
  X(Member, ZOVisibleDonk*, mAttachmentParentDonk, ZREFL_CLASS(ZOObject), 0x0)       \
  X(Member, ZCAttachmentPoint*, mAttachmentPoint, ZREFL_PRIM(PtrMirror), 0x1)        \
  X(Member, float, mDistanceToCameraSquared, ZREFL_PRIM(Float), 0x0)                 \
  X(Member, ZPUInt, mInvisiblePerBrain, ZREFL_PRIM(UInt), 0x0)                       \
  X(Member, ZCBox3, mWorldSpaceBoundingBox, ZREFL_RECORD(ZCBox3), 0x0)               \
  X(Member, ZPUInt, mSkipFlags, ZREFL_PRIM(UInt), 0x0)                               \
  X(Member, ZCBox3, mLocalBoundingBox, ZREFL_RECORD(ZCBox3), 0x0)

// The editor's thumbnail views keep their own donk lists: when a donk leaves the world in the
// editor this hook (the user interface installs it at start-up) keeps a donk a thumbnail view
// holds, or drops it from the views that only list it. Null: nothing to do.
extern void (*gVisibleDonkLeftWorldHook)(ZOVisibleDonk* inDonk);

class ZOVisibleDonk : public ZODonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZOVISIBLEDONK_MEMBERS)

  // Identity transforms and a unit scale; every other value comes from the class's template.
  ZOVisibleDonk();
  // A donk freed while it is still in the octree or lit leaves them, so neither lists freed
  // memory (Delete normally removed it from the world already).
  ~ZOVisibleDonk() override;

  // Leaves the world first unless it already did (EOF_IsDestroyed) or there is no universe.
  void Delete() override;
  // An edited member re-places the donk (not a template's), and the main window redraws.
  void OnMemberVarChanged(const ZChar* inPath) override;
  // In the editor, stored lighting that disagrees with the lights' own lists is repaired once,
  // with a message, and the container marked for saving.
  void PostLoad() override;

  // ---- The donk's own operations, in their slot order ----
  // Follows the attachment when there is one; then the skip flags.
  virtual void Tick();
  // Transforms and bounds; with a local container the octree (unless mDontAddToOctree) and the
  // universe's physics scene; then the physics actor when the donk uses one.
  virtual void AddToWorld();
  // Leaves the octree, the physics scene and its lights, and is marked EOF_IsDestroyed.
  virtual void RemoveFromWorld();
  // mObjectToWorld from the owner and mDonkToEntity, its inverses; a donk in the octree gets its
  // world box again, is re-placed and relit.
  virtual void UpdateWorldTransform();
  // Draws the donk for one pass of a camera view with a light's record; nothing in the base.
  virtual void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind)
  {
    (void)inView;
    (void)inLight;
    (void)inPickIndex;
    (void)inPassKind;
  }
  // Called for every donk after the owner entity's transform was edited.
  virtual void HandleOwnerTransformEdited() {}
  // Subclasses recompute their local box and radius.
  virtual void UpdateLocalBounds() {}
  virtual ZCBox3 GetLocalBoundingBox() { return mLocalBoundingBox; }
  virtual float GetBoundingSphereRadius();
  // The bounding radius in world units along a world direction (0 for a zero direction).
  virtual float GetWorldRadiusAlong(const ZCVector3& inDirection);
  // Whether two sprites overlap; only the animated sprite donk has an answer.
  virtual bool CheckSpriteOverlap(ZCVector3& outPush, ZOVisibleDonk* inOther, int32 inGroup, int32 inOtherGroup)
  {
    (void)outPush;
    (void)inOther;
    (void)inGroup;
    (void)inOtherGroup;
    return false;
  }
  // The donk's own segment tests; the base has no surface, so nothing is hit.
  virtual bool LineCheck(const ZCVector3& inStart, const ZCVector3& inEnd, uint32 inFlags, ZCHitRecord& outHit)
  {
    (void)inStart;
    (void)inEnd;
    (void)inFlags;
    (void)outHit;
    return false;
  }
  virtual bool LineCheckAllHits(const ZCVector3& inStart, const ZCVector3& inEnd, uint32 inFlags,
                                ZUArray<ZCHitRecord>& ioHits)
  {
    (void)inStart;
    (void)inEnd;
    (void)inFlags;
    (void)ioHits;
    return false;
  }
  // The sweeps of a ZCSweepInfo against this donk (box, sphere, the main donk's own shapes):
  // inSweptBounds, when given, is the broad-phase box of the whole move. The base has no surface.
  virtual bool SweepBox(ZCSweepInfo& ioSweep, uint32 inFlags, ZCHitRecord& outHit, const ZCBox3* inSweptBounds)
  {
    (void)ioSweep;
    (void)inFlags;
    (void)outHit;
    (void)inSweptBounds;
    return false;
  }
  virtual bool SweepSphere(ZCSweepInfo& ioSweep, uint32 inFlags, ZCHitRecord& outHit, const ZCBox3* inSweptBounds)
  {
    (void)ioSweep;
    (void)inFlags;
    (void)outHit;
    (void)inSweptBounds;
    return false;
  }
  virtual bool SweepDonkShapes(ZCSweepInfo& ioSweep, uint32 inFlags, ZCHitRecord& outHit,
                               const ZCBox3* inSweptBounds)
  {
    (void)ioSweep;
    (void)inFlags;
    (void)outHit;
    (void)inSweptBounds;
    return false;
  }
  // Whether a collision shape lies within the squared limit of the sphere; the nearest one's
  // point and normal.
  virtual bool CheckSphereOverlap(const ZCVector3& inCenter, float inRadius, float inLimitSquared,
                                  ZCVector3& outPoint, ZCVector3& outNormal)
  {
    (void)inCenter;
    (void)inRadius;
    (void)inLimitSquared;
    (void)outPoint;
    (void)outNormal;
    return false;
  }
  // Only while mAmbulationMass is negative; nothing in the base.
  virtual void UpdateAmbulationMass() {}
  // The physics actor; none in the base.
  virtual void AddToPhysics() {}
  virtual void RemoveFromPhysics() {}
  virtual void SetPhysicsKinematic(int32 inKinematic) { (void)inKinematic; }
  virtual void UpdateOwnerFromPhysics() {}
  virtual void SetPhysicsPose() {}
  virtual void MovePhysicsPose() {}
  virtual void AddPhysicsImpulse(const ZCVector3& inVector) { (void)inVector; }
  virtual void AddPhysicsForce(const ZCVector3& inVector) { (void)inVector; }
  virtual void AddPhysicsTorqueImpulse(const ZCVector3& inVector) { (void)inVector; }
  // Subclasses rebuild their material list and mUsedMaterialFlags and ask to be relit.
  virtual void UpdateMaterials() {}
  // The donk's collision shapes: none in the base.
  virtual ZCCollisionShapeDescription* GetCollisionShapeDescription() { return nullptr; }
  // Whether the nav-mesh builder takes this donk's obstacles from its collision shapes.
  virtual ZPBool ShouldNavMeshGenerationUseCSD() { return 0; }
  virtual void AppendCollisionOrientedBoxes(ZUArray<ZCOrientedBox3>& ioBoxes) { (void)ioBoxes; }
  virtual void GetAllCollisionShapes(ZUArray<ZCCollisionShapeBase*>& outShapes) { (void)outShapes; }
  // What the donk is made of: the substance class's default object unless a mesh says more.
  virtual ZOObject* GetSubstance();

  // ---- Engine extensions after the donk's slots ----
  // How deep a decal projected onto the donk reaches.
  virtual float GetDecalDepth() { return 0.0f; }
  virtual bool SphereCheck(const ZCVector3& inCenter, float inRadius, float inRadiusSquared, uint32 inFlags,
                           ZCVector3& outLocation, ZCVector3& outNormal)
  {
    (void)inCenter;
    (void)inRadius;
    (void)inRadiusSquared;
    (void)inFlags;
    (void)outLocation;
    (void)outNormal;
    return false;
  }
  // The main donk's physics body driven by the entity (1) or by the simulation (0); answers
  // success. Without a physics body there is nothing to switch.
  virtual int32 SetKinematic(int32 inDrivenByEntity)
  {
    (void)inDrivenByEntity;
    return 1;
  }
  // The donk's collision triangles, or null when it has none.
  virtual ZUArray<ZCTriangle3>* GetCollisionFaces() { return nullptr; }

  // ---- Non-virtual operations ----
  // An attached donk ignores inLocation and follows its attachment instead.
  void SetLocation(const ZCVector3& inLocation);
  void SetRotation(const ZCEulerRot& inRotation);
  void SetScale(const ZCVector3& inScale);
  void SetInvisible(ZPBool inInvisible);
  // mIsMovementColliding = inColliding, then UpdateSkipFlags: the skip flags follow their inputs
  // when those change, not every frame.
  void SetMovementColliding(ZPBool inColliding);
  // mDonkToEntity and mEntityToDonk from mLocation, mRotation and mScale; a donk exactly on its
  // entity (location and rotation 0, scale exactly 1) uses none and leaves both matrices alone.
  void UpdateDonkToEntity();
  // The total scale (the donk's times its owner's) mirrors the donk; returns the new value.
  bool UpdateFlipCulling();
  // mLocation from the parent skinned mesh donk's bone and the attachment's offset.
  void UpdateLocationFromAttachment();
  // The local box placed by mObjectToWorld, padded by 1.0 on every side.
  void UpdateWorldBoundingBox();
  // Bit 2 for every donk that is not a rigid or skinned mesh donk; then UpdateSkipFlags.
  void UpdateMeshSkipBit();
  // mSkipFlags = the kept bit 2 | 32 when not movement colliding | 64 when this donk or its owner
  // is invisible | the owner's part (512 when editor-invisible, its GetDonkSkipFlags). Run by
  // whatever changes one of those inputs (SetMovementColliding, SetInvisible, the owner's
  // SetInvisible and UpdateDonkSkipFlags, member edits, replication, entering the world), so the
  // per-frame update need not.
  void UpdateSkipFlags();
  // Leaves every light's lit-donk arrays and frees mLighters.
  void ClearLighters();
  // Leaves every current light (mLighters keeps its storage), then joins each of inLights whose
  // reach meets the world box, when the donk may be lit at all (IsLightable).
  void RefreshLighters(const ZUArray<ZOLightDonk*>& inLights);
  // The lighting rule: a lit material among the donk's materials, and mShouldBeLit.
  bool IsLightable() const { return mUsedMaterialFlags != 0 && (mUsedMaterialFlags & 0x400) && mShouldBeLit; }
  // The material a draw of this donk uses, and 1 when its owner is selected in the editor.
  // Outside the editor the donk's own; in the editor's pick pass the engine's identifier
  // material painting inPickID; for an invisible owner the editor's invisible-donk material.
  int32 GetMaterialForDraw(ZOObject*& outMaterial, int32 inPickID, ZOObject* inOwnMaterial);
  // The local box placed by mObjectToWorld (unpadded): what the donk's own surface can reach.
  ZCBox3 GetPlacedLocalBox();

  bool IsInWorld() const { return mOctreeNode != nullptr; }

  ZREFL_REFLECTED_CLASS(ZOVisibleDonk)
};

// A material's blend mode or lighting changed: every live visible donk that is no template
// rebuilds its material list. Installed as the materials' hook at start-up.
void ZFUpdateAllDonkMaterials();
void ZFInstallDonkMaterialUpdate();

// The SHOW DECALBOXES switch: decals draw their projection boxes while it is set.
extern int32 gDrawDecalBoxes;

// The decal donk (ZODecalDonk) is in engine/mesh/Decals.h.

// ---- Rigid-mesh donk ----
// A donk that shows a rigid mesh: mMaterials are its per-section overrides (null or missing
// entries fall back to the mesh's material, then the engine's default), mMaterialToUse the
// resolved material of each section, rebuilt by UpdateMaterials. mPhActor is the physics
// actor, never stored.
class ZODerivedMaterial;
class ZORigidMesh;
struct ZCTexturedTriangle;

#define ZORIGIDMESHDONK_MEMBERS(X)                                                        \
  X(Member, ZORigidMesh*, mRigidMesh, ZREFL_CLASS(ZORigidMesh), 0x0)                         \
  X(Member, ZUArray<ZODerivedMaterial*>, mMaterials, ZREFL_CLASS(ZODerivedMaterial), 0x0)    \
  X(Member, ZOObject*, mSubstance, ZREFL_CLASS(ZOObject), 0x0)                               \
  X(Member, ZPBool, mShouldNavMeshGenerationUseCSD, ZREFL_PRIM(Bool), 0x0)                   \
  X(Member, void*, mPhActor, ZREFL_PRIM(PtrMirror), 0x1)                                     \
  X(Member, ZUArray<ZODerivedMaterial*>, mMaterialToUse, ZREFL_CLASS(ZODerivedMaterial), 0x0)

class ZORigidMeshDonk : public ZOVisibleDonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZORIGIDMESHDONK_MEMBERS)

  ZORigidMeshDonk() : mRigidMesh(nullptr), mSubstance(nullptr), mShouldNavMeshGenerationUseCSD(0), mPhActor(nullptr) {}

  void OnMemberVarChanged(const ZChar* inPath) override;
  // A colliding donk whose mesh has no shapes (and may not fall back to its triangles) stops
  // colliding, with a log line.
  void PostLoad() override;
  void AddToWorld() override;
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;
  ZCBox3 GetLocalBoundingBox() override;
  float GetBoundingSphereRadius() override;
  ZCCollisionShapeDescription* GetCollisionShapeDescription() override;
  void GetAllCollisionShapes(ZUArray<ZCCollisionShapeBase*>& outShapes) override;

  // Only while mAmbulationMass is negative: the volume of the shapes (boxes and spheres) at the
  // owner's scale, else of the local box; 1.0 when that is not positive.
  void UpdateAmbulationMass() override;
  // An actor from the mesh's shapes when the physics runtime is in use; without one (or
  // without the runtime, outside the editor) the donk leaves physics.
  void AddToPhysics() override;
  void RemoveFromPhysics() override;
  // The physics operations act on the actor; each does nothing without one.
  void SetPhysicsKinematic(int32 inKinematic) override;
  void UpdateOwnerFromPhysics() override;
  void SetPhysicsPose() override;
  void MovePhysicsPose() override;
  void AddPhysicsImpulse(const ZCVector3& inVector) override;
  void AddPhysicsForce(const ZCVector3& inVector) override;
  void AddPhysicsTorqueImpulse(const ZCVector3& inVector) override;
  // mMaterialToUse from the overrides, the mesh and the default material; the used flags.
  void UpdateMaterials() override;
  ZPBool ShouldNavMeshGenerationUseCSD() override { return mShouldNavMeshGenerationUseCSD; }
  void AppendCollisionOrientedBoxes(ZUArray<ZCOrientedBox3>& ioBoxes) override;
  ZOObject* GetSubstance() override;
  // Grows mMaterials with null entries up to inIndex, stores inMaterial there, re-resolves.
  virtual void SetMaterial(int32 inIndex, ZODerivedMaterial* inMaterial);
  // The mesh's triangles in world space; with inDirection only those whose normal meets it
  // below inThreshold. Corners of a section without texture coordinates get (0, 0).
  virtual void GetWorldTriangles(ZUArray<ZCTexturedTriangle>& outTriangles, const ZCVector3* inDirection,
                                 float inThreshold);

  // Stores the mesh, then bounds, world transform and materials.
  void SetRigidMesh(ZORigidMesh* inMesh);
  void InitWithMeshAndTransform(ZORigidMesh* inMesh, const ZCMatrix& inParent, const ZCVector3& inLocation,
                                const ZCEulerRot& inRotation, const ZCVector3& inScale);
  // The normal of the first mesh triangle (in world space, by the owner's transform or the
  // donk's own without an owner) that meets inBox; false when none does.
  bool GetFirstTriangleNormalInBox(const ZCBox3& inBox, ZCVector3& outNormal);
  // The donk shows the mesh's own materials again.
  void ClearMaterialOverrides();
  bool OwnerAmbulates();

  // Collision queries (RigidMeshCollision.cpp): from the mesh's collision shapes, or its render
  // triangles without them; all answer false without a mesh.
  bool LineCheck(const ZCVector3& inStart, const ZCVector3& inEnd, uint32 inFlags, ZCHitRecord& outHit) override;
  bool LineCheckAllHits(const ZCVector3& inStart, const ZCVector3& inEnd, uint32 inFlags,
                        ZUArray<ZCHitRecord>& ioHits) override;
  bool SweepBox(ZCSweepInfo& ioSweep, uint32 inFlags, ZCHitRecord& outHit, const ZCBox3* inSweptBounds) override;
  bool SweepSphere(ZCSweepInfo& ioSweep, uint32 inFlags, ZCHitRecord& outHit, const ZCBox3* inSweptBounds) override;
  bool SweepDonkShapes(ZCSweepInfo& ioSweep, uint32 inFlags, ZCHitRecord& outHit,
                       const ZCBox3* inSweptBounds) override;
  bool CheckSphereOverlap(const ZCVector3& inCenter, float inRadius, float inLimitSquared, ZCVector3& outPoint,
                          ZCVector3& outNormal) override;

  // What the game reads of the resolved materials: the section count (the override count
  // without a mesh), the material section inIndex shows, and what it shows without the donk's
  // overrides (the mesh's material).
  int32 GetMaterialCount() const;
  ZODerivedMaterial* GetMaterial(int32 inIndex) const;
  ZODerivedMaterial* GetOwnMaterial(int32 inIndex) const;
  void RestoreMaterials() { ClearMaterialOverrides(); }

  ZREFL_REFLECTED_CLASS(ZORigidMeshDonk)
};

// Shows one collision shape in the editor; never in physics.
#define ZCRMPICKINFO_MEMBERS(X)                     \
  X(Member, int32, mCSDType, ZREFL_PRIM(Int), 0x0) \
  X(Member, int32, mCSDIndex, ZREFL_PRIM(Int), 0x0)
struct ZCRMPickInfo
{
  ZREFL_DECLARE_MEMBERS(ZCRMPICKINFO_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCRMPickInfo)
};

#define ZORMPICKDONK_MEMBERS(X) X(Member, ZCRMPickInfo, mPickInfo, ZREFL_RECORD(ZCRMPickInfo), 0x0)
class ZORMPickDonk : public ZORigidMeshDonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZORMPICKDONK_MEMBERS)
  ZORMPickDonk() { mPickInfo.mCSDType = 0; mPickInfo.mCSDIndex = 0; }
  void AddToPhysics() override {}
  void RemoveFromPhysics() override {}
  ZREFL_REFLECTED_CLASS(ZORMPickDonk)
};

// A skinned mesh's pick proxy: shows one collision shape of one bone in the editor; never in
// physics.
#define ZOSKINNEDMESHPICKDONK_MEMBERS(X) \
  X(Member, ZC3DAnimSetPickInfo, mPickInfo, ZREFL_RECORD(ZC3DAnimSetPickInfo), 0x0)
class ZOSkinnedMeshPickDonk : public ZORigidMeshDonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSKINNEDMESHPICKDONK_MEMBERS)
  ZOSkinnedMeshPickDonk()
  {
    mPickInfo.mType = 0;
    mPickInfo.mPartIndex = 0;
    mPickInfo.mJointBoneIndex = 0;
    mPickInfo.mCSDType = 0;
    mPickInfo.mCSDIndex = 0;
    mPickInfo.mJointVectorType = 0;
    mPickInfo.mExtentDragStartDot = 0.0f;
  }
  void AddToPhysics() override {}
  void RemoveFromPhysics() override {}
  ZREFL_REFLECTED_CLASS(ZOSkinnedMeshPickDonk)
};

// The solid-geometry brush donks (ZOCSGMeshDonk, ZOCSGBoxMeshDonk) are in engine/mesh/CSGMesh.h.

// ---- Simple donks: markers drawn with the debug shapes (Donks.cpp) ----

// A donk counts as selected when its owner carries the editor's selection flag.
constexpr uint32 kDonkOwnerSelectedFlag = 0x40;

// Three debug circles at the world position. The radius is in world units: no scale applies.
#define ZOSPHEREDONK_MEMBERS(X)                   \
  X(Member, float, mRadius, ZREFL_PRIM(Float), 0x0) \
  X(Member, int32, mSegments, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZCByteColor, mColor, ZREFL_RECORD(ZCByteColor), 0x0)

class ZOSphereDonk : public ZOVisibleDonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSPHEREDONK_MEMBERS)
  ZOSphereDonk() = default;
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;
  ZREFL_REFLECTED_CLASS(ZOSphereDonk)
};

// The axis-aligned box between mMin and mMax each carried to world space: a turned donk draws
// the box spanned by its two turned corners, never a turned box.
#define ZOBOXDONK_MEMBERS(X)                                \
  X(Member, ZCVector3, mMin, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZCVector3, mMax, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZCByteColor, mColor, ZREFL_RECORD(ZCByteColor), 0x0)

class ZOBoxDonk : public ZOVisibleDonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZOBOXDONK_MEMBERS)
  ZOBoxDonk() = default;
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;
  ZREFL_REFLECTED_CLASS(ZOBoxDonk)
};

// A white pyramid along the donk's X axis, only for a selected owner in the editor.
#define ZOCAMERADONK_MEMBERS(X)
class ZOCameraDonk : public ZOVisibleDonk
{
public:
  ZOCameraDonk() = default;
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;
  ZREFL_REFLECTED_CLASS(ZOCameraDonk)
};

// A white arrow along the donk's X axis, sized to stay readable at any distance; only for a
// selected owner in the editor, and only in a pass with a light.
#define ZOARROWDONK_MEMBERS(X)
class ZOArrowDonk : public ZOVisibleDonk
{
public:
  ZOArrowDonk() = default;
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;
  ZREFL_REFLECTED_CLASS(ZOArrowDonk)
};

// How NormalizeInputValues rewrites the inputs of a curve's points.
enum ECurveNormalizationType : int32
{
  ECNT_None = 0,
  ECNT_Index = 1,
  ECNT_ArcLength = 2,
  ECNT_WorldArcLength = 3,
  ECNT_EvenUnit = 4,
  ECNT_UnitArcLength = 5,
};

// A path other code evaluates (points in donk space); the editor shows it as a green line with
// red tangents.
#define ZOCURVEDONK_MEMBERS(X)                                                     \
  X(Member, ZCZCVector3Interpolator, mCurve, ZREFL_RECORD(ZCZCVector3Interpolator), 0x0) \
  X(Member, int32, mNormalizationType, ZREFL_PRIM(Int), 0x0)                         \
  X(Member, ZCBox3, mBoundingBox, ZREFL_RECORD(ZCBox3), 0x0)                         \
  X(Member, float, mBoundingSphereRadius, ZREFL_PRIM(Float), 0x0)

class ZOCurveDonk : public ZOVisibleDonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZOCURVEDONK_MEMBERS)
  ZOCurveDonk() = default;

  // A new curve runs 250 units along +X through three Hermite points.
  void PostCreate() override;
  void UpdateLocalBounds() override;
  ZCBox3 GetLocalBoundingBox() override { return mBoundingBox; }
  float GetBoundingSphereRadius() override { return mBoundingSphereRadius; }
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;

  // Rewrites every point's input by mNormalizationType (ECurveNormalizationType).
  void NormalizeInputValues();
  // The inputs as the running arc length, sampled 49 times per segment: in donk space, or in
  // world space with inWorld; divided by the total donk-space length with inUnit.
  void SetInputsFromArcLength(bool inWorld, bool inUnit);

  // Samples taken along each segment when measuring or drawing it.
  static constexpr int32 kSamplesPerSegment = 49;

  ZREFL_REFLECTED_CLASS(ZOCurveDonk)
};
