// Meshes: a mesh's geometry as sections (parallel vertex arrays and a triangle list each) with
// one material per section and object-space bounds; the rigid mesh adds a collision shape
// description and the device render units that draw its sections. The solid-geometry meshes
// are data here; the code that builds them lives with physics.
//
// Meshes come from containers, so nothing in a section is trusted: a per-vertex array whose
// length is neither 0 nor the position count is treated as absent (logged once per mesh), and
// indices are checked wherever a triangle is built from them.
#pragma once

#include "engine/physics/CollisionShapes.h"
#include "engine/render/PlatformRenderObject.h"
#include "engine/render/VertexDeclaration.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/Geometry.h"
#include "foundation/math/IntersectionTests.h"

class ZODerivedMaterial;
class ZUPlatformVertexBuffer;
class ZUPlatformIndexBuffer;
class ZUVertexDeclaration;

// Device data of one drawn section. The index buffer holds 16-bit indices up to 65,536
// vertices and 32-bit ones above, so large sections draw their own triangles.
struct ZCRigidMeshRenderUnit
{
  ZUPlatformVertexBuffer* mVertexBuffer = nullptr;
  ZUPlatformIndexBuffer* mIndexBuffer = nullptr;
  ZUVertexDeclaration* mVertexDeclaration = nullptr;
  int32 mPrimitiveType = 3;
  int32 mPrimitiveCount = 0;
  int32 mMinVertexIndex = 0;
  int32 mMaxVertexIndex = 0;
};

// The exchange form of triangles between meshes, donks and the solid-geometry code.
struct ZCTexturedTriangle
{
  ZCTriangle3 mTriangle;
  ZCVector2 mUVs[3];
};

#define ZOMESH_MEMBERS(X)                                                                          \
  X(Member, ZUArray<ZODerivedMaterial*>, mMaterials, ZREFL_CLASS(ZODerivedMaterial), 0x0)          \
  X(Member, int32, mImportTime, ZREFL_PRIM(Int), 0x0)                                               \
  X(Member, ZUString, mImportedFileName, ZREFL_PRIM(String), 0x0)                                   \
  X(Member, ZPBool, mShouldSwitchYAndZ, ZREFL_PRIM(Bool), 0x0)                                      \
  X(Member, float, mMinAngleToSmoothInDegrees, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, ZUArray<ZCMeshSection>, mMeshSections, ZREFL_RECORD(ZCMeshSection), 0x0)                \
  X(Member, ZCBox3, mBoundingBox, ZREFL_RECORD(ZCBox3), 0x0)                                        \
  X(Member, float, mBoundingSphereRadius, ZREFL_PRIM(Float), 0x0)

class ZOMesh : public ZOPlatformRenderObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOMESH_MEMBERS)

  ZOMesh();

  // "mMaterials": grown to the section count, null entries become the default material, and
  // every rigid mesh donk showing this mesh re-resolves its materials.
  void OnMemberVarChanged(const ZChar* inPath) override;
  // A list shorter than the sections is logged and grown; default materials fill null entries
  // (when the engine object exists); bounds, radius, device data.
  void PostLoad() override;
  void PreSave() override;

  // Nothing unless inForce or the radius is exactly 0: the bounds of every section's positions.
  virtual void ComputeBounds(bool inForce);
  virtual ZCCollisionShapeDescription* GetCollisionShapeDescription() { return nullptr; }
  virtual void AppendCollisionOrientedBoxes(ZUArray<ZCOrientedBox3>& ioBoxes, const ZCMatrix& inToWorld)
  {
    (void)ioBoxes;
    (void)inToWorld;
  }
  virtual void DestroyRenderUnits() {}

  // mBoundingSphereRadius from mBoundingBox.
  void UpdateBoundingSphereRadius();
  // Grows mMaterials to the section count; null entries take the engine's default material.
  void RepairMaterials();
  // The section's per-vertex array is usable (its length is the position count); a wrong
  // non-zero length is logged once per mesh.
  bool HasVertexArray(const ZCMeshSection& inSection, int32 inLength);

  ZREFL_REFLECTED_CLASS(ZOMesh)

private:
  bool mLoggedBadArray = false;
};

#define ZORIGIDMESH_MEMBERS(X)                                                                      \
  X(Member, ZPBool, mShouldAllowCollisionChecksWithNoCSD, ZREFL_PRIM(Bool), 0x0)                    \
  X(Member, ZCCollisionShapeDescription, mCollisionShapeDescription,                                \
    ZREFL_RECORD(ZCCollisionShapeDescription), 0x0)                                                 \
  X(Member, ZUArray<ZCRigidMeshRenderUnit*>, mRigidMeshRenderUnits, ZREFL_PRIM(PtrMirror), 0x1)

class ZORigidMesh : public ZOMesh
{
public:
  ZREFL_DECLARE_MEMBERS(ZORIGIDMESH_MEMBERS)

  ZORigidMesh() : mShouldAllowCollisionChecksWithNoCSD(0) {}
  ~ZORigidMesh() override;

  void Delete() override;
  // Builds one render unit per section up to the first section without positions, while the
  // device is available; does nothing while units exist.
  void CreatePlatformResources() override;
  // Frees every unit's device data, keeping the slot count so the next create rebuilds them.
  void ReleasePlatformResources() override;
  void ComputeBounds(bool inForce) override;
  ZCCollisionShapeDescription* GetCollisionShapeDescription() override { return &mCollisionShapeDescription; }
  void AppendCollisionOrientedBoxes(ZUArray<ZCOrientedBox3>& ioBoxes, const ZCMatrix& inToWorld) override;
  void DestroyRenderUnits() override;

  // The nearest hit of the segment with the render triangles (the first appended on ties).
  virtual bool LineCheck(const ZCMatrix& inWorldToObject, const ZCMatrix& inObjectToWorld, const ZCVector3& inStart,
                         const ZCVector3& inEnd, uint32 inFlags, ZCHitRecord& outHit);
  // Every crossed render triangle; with flag 0x1 a hit counts only when nearer than the last.
  virtual bool LineCheckAllHits(const ZCMatrix& inWorldToObject, const ZCMatrix& inObjectToWorld,
                                const ZCVector3& inStart, const ZCVector3& inEnd, uint32 inFlags,
                                ZUArray<ZCHitRecord>& outHits);
  // Replaces the geometry by one section of the triangles placed by inMatrix.
  virtual void SetFromTriangles(const ZUArray<ZCTexturedTriangle>& inTriangles, const ZCMatrix& inMatrix);

  // Draws render unit by render unit for a rigid mesh donk (materials from its mMaterialToUse).
  void DrawSections(class ZUCameraView* inView, struct ZCRenderLight* inLight, class ZORigidMeshDonk* inDonk,
                    int32 inPickID, uint32 inPassKind);

  ZREFL_REFLECTED_CLASS(ZORigidMesh)

private:
  ZCRigidMeshRenderUnit* BuildRenderUnit(const ZCMeshSection& inSection);
  void ReleaseRenderUnit(ZCRigidMeshRenderUnit*& ioUnit);
};

// Makes and fills a section's index buffer: 16-bit indices up to 65,536 vertices, 32-bit above.
// An index outside the vertices names vertex 0 (logged once, with the mesh's path), so the device
// never reads past the vertex buffer.
void ZFFillSectionIndexBuffer(ZUPlatformIndexBuffer* ioBuffer, const ZUArray<int32>& inIndices, int32 inVertexCount,
                              ZOObject* inMesh);

// The solid-geometry meshes (ZOCSGMesh, ZOCSGBoxMesh) are in engine/mesh/CSGMesh.h.

// The tetrahedral mesh (ZOTetraMesh) and its records are in engine/physics/TetraMeshBuilder.h.

// The object at inPath when it is a rigid mesh (or derived), else null.
ZORigidMesh* FindRigidMeshByName(const ZChar* inPath);

// Whether the graphics device is available for device data (the renderer is ready).
bool ZFIsMeshDeviceAvailable();
