// The shatterable donk: a rigid mesh shown as pieces, each with its own copy of a tetrahedral
// mesh and its own physics actor, all drawn from one shared vertex and index buffer (the render
// unit lives in engine/mesh/ShatterableRenderUnit). A hit cracks a piece's tetrahedra, and each
// connected chunk that results becomes a piece of its own. Indices are 16-bit: pieces that
// would take the donk past 65,536 vertices are not built (logged).
#pragma once

#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/physics/CollisionShapes.h"
#include "engine/physics/TetraMeshBuilder.h"
#include "foundation/core/Array.h"
#include "foundation/math/Geometry.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

class ZODerivedMaterial;
class ZUCameraView;
struct ZCRenderLight;
class ZOShatterableDonk;

// One vertex of the shared buffer, in this order with no gaps: the buffer's layout.
#define ZCSUBSHATTERABLEDONKVERT_MEMBERS(X)                            \
  X(Member, ZCVector3, mPosition, ZREFL_RECORD(ZCVector3), 0x0)        \
  X(Member, ZCVector3, mNormal, ZREFL_RECORD(ZCVector3), 0x0)          \
  X(Member, ZCVector3, mTangent, ZREFL_RECORD(ZCVector3), 0x0)         \
  X(Member, ZCVector3, mBinormal, ZREFL_RECORD(ZCVector3), 0x0)        \
  X(Member, ZCVector3, mColor, ZREFL_RECORD(ZCVector3), 0x0)           \
  X(Member, float, mPaddingToMakeTheXboxHappy, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZCVector2, mUV, ZREFL_RECORD(ZCVector2), 0x0)
struct ZCSubShatterableDonkVert
{
  ZREFL_DECLARE_MEMBERS(ZCSUBSHATTERABLEDONKVERT_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCSubShatterableDonkVert)
};
static_assert(sizeof(ZCSubShatterableDonkVert) == 72, "the vertex buffer's stride");

// One piece: its vertices in its own space and 16-bit triangle indices into them, its world
// transform, whether it is anchored, its index in the donk's list (the actor's sub index), its
// shapes, its actor (never stored) and its own copy of the tetrahedral data.
#define ZCSUBSHATTERABLEDONK_MEMBERS(X)                                                             \
  X(Member, ZUArray<ZCSubShatterableDonkVert>, mVerts, ZREFL_RECORD(ZCSubShatterableDonkVert), 0x0) \
  X(Member, ZUArray<uint16>, mIndices, ZREFL_PRIM(Word), 0x0)                                       \
  X(Member, ZCMatrix, mSubDonkToWorld, ZREFL_RECORD(ZCMatrix), 0x0)                                 \
  X(Member, ZPBool, mIsStatic, ZREFL_PRIM(Bool), 0x0)                                               \
  X(Member, float, mLastTimeShattered, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, int32, mSubIndex, ZREFL_PRIM(Int), 0x0)                                                 \
  X(Member, ZOShatterableDonk*, mOwnerDonk, ZREFL_CLASS(ZOShatterableDonk), 0x0)                    \
  X(Member, ZCCollisionShapeDescription, mCollisionShapeDescription,                                \
    ZREFL_RECORD(ZCCollisionShapeDescription), 0x0)                                                 \
  X(Member, void*, mPhActor, ZREFL_PRIM(PtrMirror), 0x1)                                            \
  X(Member, ZCTetraMeshData, mTetraMeshData, ZREFL_RECORD(ZCTetraMeshData), 0x0)
struct ZCSubShatterableDonk
{
  ZREFL_DECLARE_MEMBERS(ZCSUBSHATTERABLEDONK_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCSubShatterableDonk)
};

// mSourceTetra is the tetrahedral mesh to break; tetrahedra at or below the world height
// mStaticZ anchor their piece. mRenderUnit (never stored) draws every piece from the shared
// buffers; mMaterialToUse is the material mMaterial resolves to.
#define ZOSHATTERABLEDONK_MEMBERS(X)                                                           \
  X(Member, ZOTetraMesh*, mSourceTetra, ZREFL_CLASS(ZOTetraMesh), 0x0)                         \
  X(Member, float, mStaticZ, ZREFL_PRIM(Float), 0x0)                                           \
  X(Member, ZUArray<ZCSubShatterableDonk>, mSubDonks, ZREFL_RECORD(ZCSubShatterableDonk), 0x0) \
  X(Member, ZCRigidMeshRenderUnit*, mRenderUnit, ZREFL_PRIM(PtrMirror), 0x1)                   \
  X(Member, ZODerivedMaterial*, mMaterial, ZREFL_CLASS(ZODerivedMaterial), 0x0)                \
  X(Member, ZODerivedMaterial*, mMaterialToUse, ZREFL_CLASS(ZODerivedMaterial), 0x0)           \
  X(Member, int32, mTotalVertCount, ZREFL_PRIM(Int), 0x0)                                      \
  X(Member, int32, mTotalIndexCount, ZREFL_PRIM(Int), 0x0)                                     \
  X(Member, ZCBox3, mBoundingBox, ZREFL_RECORD(ZCBox3), 0x0)                                   \
  X(Member, float, mBoundingSphereRadius, ZREFL_PRIM(Float), 0x0)
class ZOShatterableDonk : public ZOVisibleDonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSHATTERABLEDONK_MEMBERS)

  ZOShatterableDonk();

  // The bounds the pieces were built with.
  ZCBox3 GetLocalBoundingBox() override { return mBoundingBox; }
  float GetBoundingSphereRadius() override { return mBoundingSphereRadius; }

  void Delete() override;
  // The base tick, then UpdateAttachment.
  void Tick() override;
  void AddToWorld() override;
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;
  // Per frame: awake dynamic pieces follow their actors; the shared vertices are rewritten only
  // when one moved.
  void UpdateAttachment();
  void CreatePhysicsActors();
  void ReleasePhysicsActors();
  void UpdateMaterial();
  void SetMaterial(ZODerivedMaterial* inMaterial);

  // Stored data is checked first: bad data is logged and builds no pieces.
  void InitFromTetra(ZOTetraMesh* inTetraMesh);
  void BuildSubDonk(ZCSubShatterableDonk& ioPiece);
  void RebuildIndexBuffer();
  void RebuildVertexBuffer();
  void CreateRenderUnit();
  // Breaks piece inSubIndex (low 24 bits) along inDirection through inLocation; inHitter is the
  // entity that struck, or null. A sub index past the pieces is ignored.
  void Shatter(int32 inSubIndex, const ZCVector3& inLocation, const ZCVector3& inDirection, float inMagnitude,
               ZOObject* inHitter);

  ZREFL_REFLECTED_CLASS(ZOShatterableDonk)
};

// Engine time (gTotalTime) of the last shatter of any shatterable donk; one a second at most.
extern float gLastShatterTime;

// What the donk needs of its owner entity, set by the world at start-up (physics may not see
// entities): the hitter's rigid mesh donk when it moves by physics (movement type 1), else null.
extern ZOVisibleDonk* (*gShatterHitterPhysicsDonkHook)(ZOObject* inHitter);
