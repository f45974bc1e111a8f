// Donks: the renderable and collidable components an entity owns. This is the part of them the
// world uses until the mesh module brings the real ones: a visible donk keeps its transform
// members, enters and leaves the world by a list in the root octree node, and has no mesh, no
// lighting, no physics body and no collision faces.
//
// A donk's world transform is its owner's mObjectToWorld times its donk-to-entity transform
// (built from the donk's own location, rotation and scale); a donk without an owner uses the
// donk-to-entity transform alone. Its bounding radius is half the diagonal of its local box.
#pragma once

#include "engine/mesh/BonePhysics.h"
#include "foundation/core/Array.h"
#include "foundation/math/Geometry.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

class ZEEntity;
class ZOLightDonk;
class ZUCameraView;
class ZUDynOctreeNode;
struct ZCRenderLight;
struct ZCTriangle3;
struct ZCHitRecord;
struct ZCSweepInfo;
struct ZCCollisionShapeBase;
struct ZCCollisionShapeDescription;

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

// mOctreeNode: the node holding the donk while it is in the world, else null (never stored); it
// sits beside the world box, which the octree reads with it for every move. mLighters (the lights
// lighting the donk; each light lists the donk back in its lit-donk arrays) is registered as a
// plain object reference: the light classes are bound after the donk.
#define ZOVISIBLEDONK_MEMBERS(X)                                    \
  X(Member, ZCVector3, mLocation, ZREFL_RECORD(ZCVector3), 0x0)        \
  X(Member, ZCEulerRot, mRotation, ZREFL_RECORD(ZCEulerRot), 0x0)      \
  X(Member, ZCVector3, mScale, ZREFL_RECORD(ZCVector3), 0x0)           \
  X(Member, ZPBool, mInvisible, ZREFL_PRIM(Bool), 0x0)                 \
  X(Member, ZPBool, mUseInPhysicsEngine, ZREFL_PRIM(Bool), 0x0)        \
  X(Member, ZPBool, mIsMovementBlocking, ZREFL_PRIM(Bool), 0x0)        \
  X(Member, ZPBool, mIsMovementColliding, ZREFL_PRIM(Bool), 0x0)       \
  X(Member, ZPBool, mIsNavMeshBlocking, ZREFL_PRIM(Bool), 0x0)         \
  X(Member, ZPBool, mShouldCreateToggleableNavMeshFace, ZREFL_PRIM(Bool), 0x0) \
  X(Member, ZCMatrix, mObjectToWorld, ZREFL_RECORD(ZCMatrix), 0x0)     \
  X(Member, ZCMatrix, mWorldToObject, ZREFL_RECORD(ZCMatrix), 0x0)     \
  X(Member, ZCMatrix, mDonkToEntity, ZREFL_RECORD(ZCMatrix), 0x0)      \
  X(Member, ZPUInt, mUsedMaterialFlags, ZREFL_PRIM(UInt), 0x0)         \
  X(Member, ZCBox3, mLocalBoundingBox, ZREFL_RECORD(ZCBox3), 0x0)      \
  X(Member, ZCBox3, mWorldSpaceBoundingBox, ZREFL_RECORD(ZCBox3), 0x0) \
  X(Member, ZUDynOctreeNode*, mOctreeNode, ZREFL_PRIM(PtrMirror), 0x1) \
  X(Member, ZPUInt, mSkipFlags, ZREFL_PRIM(UInt), 0x0)                 \
  X(Member, ZPUInt, mInvisiblePerBrain, ZREFL_PRIM(UInt), 0x0)               \
  X(Member, ZPBool, mDontAddToOctree, ZREFL_PRIM(Bool), 0x0)                 \
  X(Member, ZPBool, mShouldUseDonkToEntity, ZREFL_PRIM(Bool), 0x0)           \
  X(Member, ZCMatrix, mEntityToDonk, ZREFL_RECORD(ZCMatrix), 0x0)            \
  X(Member, ZCMatrix, mWorldToObjectJustRotation, ZREFL_RECORD(ZCMatrix), 0x0) \
  X(Member, ZPBool, mShouldFlipCulling, ZREFL_PRIM(Bool), 0x0)               \
  X(Member, int32, mDrawPlane, ZREFL_PRIM(Int), 0x0)                         \
  X(Member, float, mAmbulationMass, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZPBool, mAreLightersInvalid, ZREFL_PRIM(Bool), 0x0)              \
  X(Member, ZPBool, mShouldBeLit, ZREFL_PRIM(Bool), 0x0)                     \
  X(Member, ZPBool, mIsShadowCaster, ZREFL_PRIM(Bool), 0x0)                  \
  X(Member, ZUArray<ZOLightDonk*>, mLighters, ZREFL_CLASS(ZOObject), 0x0)    \
  X(Member, int32, mInVisibilitySetTag, ZREFL_PRIM(Int), 0x0)                \
  X(Member, float, mDistanceToCameraSquared, ZREFL_PRIM(Float), 0x0)        \
  X(Member, ZPBool, mUseWorldSpaceVerts, ZREFL_PRIM(Bool), 0x0)              \
  X(Member, ZCMatrix, mPrevObjectToView, ZREFL_RECORD(ZCMatrix), 0x0)        \
  X(Member, ZPBool, mDontNeedToResetPrevObjectToView, ZREFL_PRIM(Bool), 0x0)

class ZOVisibleDonk : public ZODonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZOVISIBLEDONK_MEMBERS)

  // Identity transforms and a unit scale; every other value comes from the class's template.
  ZOVisibleDonk();
  // A donk freed while still in the world leaves it, so the octree never lists freed donks.
  ~ZOVisibleDonk() override;

  // Enters the octree (asserting it exists) unless mDontAddToOctree; nothing when the donk is
  // already in the world.
  virtual void AddToWorld();
  // Leaves its octree node, and every light that lights it (the donk's mLighters is freed).
  virtual void RemoveFromWorld();
  // In the editor, stored lighting that disagrees with the lights' own lists is repaired once,
  // with a message, and the container marked for saving.
  void PostLoad() override;
  // Draws the donk for one pass of a camera view with a light's record; nothing in the base.
  virtual void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind)
  {
    (void)inView;
    (void)inLight;
    (void)inPickIndex;
    (void)inPassKind;
  }
  // Leaves every light's lit-donk arrays and frees mLighters.
  void ClearLighters();
  // Leaves every current light (mLighters keeps its storage), then joins each of inLights whose
  // reach meets the world box, when the donk may be lit at all (IsLightable).
  void RefreshLighters(const ZUArray<ZOLightDonk*>& inLights);
  // The lighting rule: a lit material among the donk's materials, and mShouldBeLit.
  bool IsLightable() const { return mUsedMaterialFlags != 0 && (mUsedMaterialFlags & 0x400) && mShouldBeLit; }
  // The per-frame update the entity's tick asks for; nothing to do without animation.
  virtual void UpdateAttachment() {}
  // mObjectToWorld = owner's mObjectToWorld x mDonkToEntity, its inverse, and the world box; a
  // donk in the octree is re-placed there.
  virtual void UpdateWorldTransform();
  // mDonkToEntity and mEntityToDonk from mLocation, mRotation and mScale; a donk exactly on its
  // entity (location and rotation 0, scale exactly 1) uses none and leaves both matrices alone.
  virtual void UpdateDonkToEntity();
  // When attached the location follows the attachment instead.
  void SetLocation(const ZCVector3& inLocation);
  void SetRotation(const ZCEulerRot& inRotation);
  void SetScale(const ZCVector3& inScale);
  void SetInvisible(ZPBool inInvisible);
  // The total scale (the donk's times its owner's) mirrors the donk; returns the new value.
  bool UpdateFlipCulling();
  // Bit 2 for every donk that is not a rigid or skinned mesh donk; then UpdateSkipFlags.
  void UpdateMeshSkipBit();
  // The material a draw of this donk uses, and 1 when its owner is selected in the editor.
  // Outside the editor the donk's own; in the editor's pick pass the engine's identifier
  // material painting inPickID; for an invisible owner the editor's invisible-donk material.
  int32 GetMaterialForDraw(ZOObject*& outMaterial, int32 inPickID, ZOObject* inOwnMaterial);
  virtual ZCBox3 GetLocalBoundingBox() { return mLocalBoundingBox; }
  virtual float GetBoundingRadius();
  // What the donk is made of: the substance class's default object unless a mesh says more.
  virtual ZOObject* GetSubstance();
  // How deep a decal projected onto the donk reaches.
  virtual float GetDecalDepth() { return 0.0f; }
  // Half the donk's reach along a world direction: the bounding radius scaled by how much the
  // object space stretches that direction (0 for a zero direction).
  virtual float GetExtentAlongDirection(const ZCVector3& inDirection);
  // The donk's own segment and sphere tests; the base has no surface, so nothing is hit.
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
  // The donk's collision shapes: none in the base.
  virtual ZCCollisionShapeDescription* GetCollisionShapeDescription() { return nullptr; }
  // Whether the nav-mesh builder takes this donk's obstacles from its collision shapes.
  virtual ZPBool ShouldNavMeshGenerationUseCSD() { return 0; }
  virtual void GetCollisionShapes(ZUArray<ZCCollisionShapeBase*>& outShapes) { (void)outShapes; }
  // mSkipFlags = the owner's GetDonkSkipFlags | 32 when not movement colliding | 512 when the
  // owner is editor-invisible | 64 when this donk or its owner is invisible | the kept bit 2.
  // A donk without an owner contributes nothing for the owner's parts.
  virtual void UpdateSkipFlags();
  // The main donk's physics body driven by the entity (1) or by the simulation (0); answers
  // success. Without a physics body there is nothing to switch.
  virtual int32 SetKinematic(int32 inDrivenByEntity)
  {
    (void)inDrivenByEntity;
    return 1;
  }
  // The donk's collision triangles, or null when it has none (always, here).
  virtual ZUArray<ZCTriangle3>* GetCollisionFaces() { return nullptr; }

  bool IsInWorld() const { return mOctreeNode != nullptr; }

  ZREFL_REFLECTED_CLASS(ZOVisibleDonk)
};

// The SHOW DECALBOXES switch: decals draw their projection boxes while it is set.
extern int32 gDrawDecalBoxes;

// A projected decal. Decals are rebuilt by the level rather than kept in an entity's donk list.
#define ZODECALDONK_MEMBERS(X)

class ZODecalDonk : public ZOVisibleDonk
{
public:
  ZODecalDonk() = default;

  ZREFL_REFLECTED_CLASS(ZODecalDonk)
};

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
  float GetBoundingRadius() override;
  ZCCollisionShapeDescription* GetCollisionShapeDescription() override;
  void GetCollisionShapes(ZUArray<ZCCollisionShapeBase*>& outShapes) override;

  // Only while mAmbulationMass is negative: the volume of the shapes (boxes and spheres) at the
  // owner's scale, else of the local box; 1.0 when that is not positive.
  virtual void UpdateAmbulationMass();
  // An actor from the mesh's shapes when the physics runtime is in use; without one (or
  // without the runtime, outside the editor) the donk leaves physics.
  virtual void AddToPhysics();
  virtual void RemoveFromPhysics();
  // The physics operations act on the actor; each does nothing without one.
  virtual void SetPhysicsKinematic(int32 inKinematic);
  virtual void UpdateOwnerFromPhysics();
  virtual void SetPhysicsPose();
  virtual void MovePhysicsPose();
  virtual void AddPhysicsImpulse(const ZCVector3& inVector);
  virtual void AddPhysicsForce(const ZCVector3& inVector);
  virtual void AddPhysicsTorqueImpulse(const ZCVector3& inVector);
  // mMaterialToUse from the overrides, the mesh and the default material; the used flags.
  virtual void UpdateMaterials();
  ZPBool ShouldNavMeshGenerationUseCSD() override { return mShouldNavMeshGenerationUseCSD; }
  virtual void AppendCollisionOrientedBoxes(ZUArray<ZCOrientedBox3>& ioBoxes);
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
