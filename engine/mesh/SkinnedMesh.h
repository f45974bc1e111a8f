// Skinned meshes: a mesh with a skeleton (bones with their reference poses), four bone influences
// per vertex, attachment points and blend shapes (per-vertex morph deltas). Skinning runs on the
// CPU: each donk writes its own skinned vertices (ZUCPUSkinnedMeshVertexDeclarationAssembler::
// FillVertices, defined here); the mesh owns only what every donk shares, one render unit (index
// buffer and declaration) per section.
//
// Meshes come from containers, so the skinning trusts nothing it indexes: a bone index outside the
// skeleton counts as no influence, short per-vertex arrays read as zero, and a blend shape moves
// only what its arrays hold.
#pragma once

#include "engine/mesh/RigidMesh.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

class ZUPlatformIndexBuffer;
class ZUPlatformVertexBuffer;
class ZUVertexDeclaration;
class ZOBonePhysics;

#define ZCBONE_MEMBERS(X)                                                                     \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0)                                                  \
  X(Member, int32, mParentIndex, ZREFL_PRIM(Int), 0x0)                                       \
  X(Member, int32, mMirrorBoneIndex, ZREFL_PRIM(Int), 0x0)                                   \
  X(Member, ZCMatrix, mReferenceParentSpaceTransform, ZREFL_RECORD(ZCMatrix), 0x0)           \
  X(Member, ZCQuat, mReferenceParentSpaceRotation, ZREFL_RECORD(ZCQuat), 0x0)                \
  X(Member, ZCVector3, mReferenceParentSpaceTranslation, ZREFL_RECORD(ZCVector3), 0x0)       \
  X(Member, ZCMatrix, mReferenceObjectSpaceTransform, ZREFL_RECORD(ZCMatrix), 0x0)           \
  X(Member, ZCMatrix, mInverseReferenceObjectSpaceTransform, ZREFL_RECORD(ZCMatrix), 0x0)

// One bone; a parent comes before its children in the skeleton.
struct ZCBone
{
  ZREFL_DECLARE_MEMBERS(ZCBONE_MEMBERS)

  // Identifier, parent and parent-space pose from the arguments; the object-space pose is the
  // parent's times the parent-space one, with its inverse (the identity when singular).
  void SetFromParent(const ZUID& inID, int32 inParentIndex, const ZCMatrix& inParentSpaceTransform,
                     const ZCMatrix& inParentObjectSpaceTransform);

  ZREFL_REFLECTED_RECORD(ZCBone)
};

#define ZCATTACHMENTPOINT_MEMBERS(X)                                      \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0)                               \
  X(Member, ZUID, mBoneID, ZREFL_PRIM(ID), 0x0)                           \
  X(Member, int32, mBoneIndex, ZREFL_PRIM(Int), 0x0)                      \
  X(Member, ZCVector3, mOffsetTranslation, ZREFL_RECORD(ZCVector3), 0x0)  \
  X(Member, ZCEulerRot, mOffsetRotation, ZREFL_RECORD(ZCEulerRot), 0x0)

struct ZCAttachmentPoint
{
  ZREFL_DECLARE_MEMBERS(ZCATTACHMENTPOINT_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCAttachmentPoint)
};

// Entry k of each delta array belongs to vertex mStartVertIndex + k; -1 moves nothing.
#define ZCBLENDSHAPESECTION_MEMBERS(X)                                                    \
  X(Member, int32, mStartVertIndex, ZREFL_PRIM(Int), 0x0)                                \
  X(Member, ZUArray<ZCVector3>, mVertPositionDeltas, ZREFL_RECORD(ZCVector3), 0x0)      \
  X(Member, ZUArray<ZCVector3>, mVertNormalDeltas, ZREFL_RECORD(ZCVector3), 0x0)        \
  X(Member, ZUArray<ZCVector3>, mTextureTangentDeltas, ZREFL_RECORD(ZCVector3), 0x0)    \
  X(Member, ZUArray<ZCVector3>, mTextureBinormalDeltas, ZREFL_RECORD(ZCVector3), 0x0)

struct ZCBlendShapeSection
{
  ZREFL_DECLARE_MEMBERS(ZCBLENDSHAPESECTION_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCBlendShapeSection)
};

// One section entry per mesh section, same index.
#define ZCBLENDSHAPE_MEMBERS(X)                                                         \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0)                                             \
  X(Member, int32, mImportTime, ZREFL_PRIM(Int), 0x0)                                   \
  X(Member, ZUString, mImportedFileName, ZREFL_PRIM(String), 0x0)                       \
  X(Member, ZUArray<ZCBlendShapeSection>, mSections, ZREFL_RECORD(ZCBlendShapeSection), 0x0)

struct ZCBlendShape
{
  ZREFL_DECLARE_MEMBERS(ZCBLENDSHAPE_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCBlendShape)
};

// What every donk showing a section shares: its triangles (16-bit indices up to 65,536 vertices,
// 32-bit above) and its declaration. A section without vertices keeps a unit of zero counts.
struct ZCSkinnedMeshRenderUnit
{
  ZUPlatformIndexBuffer* mIndexBuffer = nullptr;
  ZUVertexDeclaration* mVertexDeclaration = nullptr;
  int32 mPrimitiveType = 0;
  int32 mPrimitiveCount = 0;
  int32 mMinVertexIndex = 0;
  int32 mMaxVertexIndex = 0;
};

// mBonePhysics: the optional per-bone actors and joints (BonePhysics.h).
#define ZOSKINNEDMESH_MEMBERS(X)                                                                           \
  X(Member, ZUArray<ZCSkinnedMeshRenderUnit*>, mSkinnedMeshRenderUnits, ZREFL_PRIM(PtrMirror), 0x1)       \
  X(Member, ZUArray<ZUPlatformVertexBuffer*>, mGPUSkinVertexBuffers, ZREFL_PRIM(PtrMirror), 0x1)          \
  X(Member, ZUArray<ZCBone>, mBones, ZREFL_RECORD(ZCBone), 0x0)                                           \
  X(Member, ZUArray<ZCAttachmentPoint>, mAttachmentPoints, ZREFL_RECORD(ZCAttachmentPoint), 0x0)          \
  X(Member, ZOBonePhysics*, mBonePhysics, ZREFL_CLASS(ZOBonePhysics), 0x0)                                \
  X(Member, ZUArray<ZCBlendShape>, mBlendShapes, ZREFL_RECORD(ZCBlendShape), 0x0)                         \
  X(Member, int32, mDefaultBlendShapeIndex, ZREFL_PRIM(Int), 0x0)                                         \
  X(Member, float, mDefaultBlendShapeAmount, ZREFL_PRIM(Float), 0x0)

class ZOSkinnedMesh : public ZOMesh
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSKINNEDMESH_MEMBERS)

  ZOSkinnedMesh() : mBonePhysics(nullptr), mDefaultBlendShapeIndex(-1), mDefaultBlendShapeAmount(0.0f) {}
  ~ZOSkinnedMesh() override;

  void Delete() override;
  // "mBoneID": every attachment point's mBoneIndex is derived again.
  void OnMemberVarChanged(const ZChar* inPath) override;
  // One render unit per section while the device is available; nothing while units exist.
  void CreatePlatformResources() override;
  // Frees every unit, keeping the array's length so the next create rebuilds them.
  void ReleasePlatformResources() override;
  void DestroyRenderUnits() override;

  int32 FindBoneIndex(const ZUID& inBoneID) const;
  int32 FindBlendShapeIndex(const ZUID& inBlendShapeID) const;
  // Appends, ascending, every bone whose parent is inParentIndex.
  void GetChildBoneIndices(int32 inParentIndex, ZUArray<uint16>& outIndices) const;
  void ResetMirrorBoneIndices();
  // Replaces the shape of the same name in place or appends a copy; either becomes the default
  // at full weight.
  void AddBlendShape(const ZCBlendShape& inBlendShape);
  // The deltas of inTarget against inBase over the first to last differing vertex (exact compare;
  // unchanged vertices in between are kept). Both sections must hold all four arrays.
  void ComputeBlendShapeSection(ZCBlendShapeSection& outSection, const ZCMeshSection& inTarget,
                                const ZCMeshSection& inBase) const;
  // mBoneIndex of every attachment point from its mBoneID (-1 when no bone has that name).
  void UpdateAttachmentBoneIndices();

  ZREFL_REFLECTED_CLASS(ZOSkinnedMesh)

private:
  ZCSkinnedMeshRenderUnit* BuildRenderUnit(int32 inSectionIndex);
  static void DeleteRenderUnit(ZCSkinnedMeshRenderUnit*& ioUnit);
};
