// Solid-geometry brushes: the brush meshes (a box brush builds its own geometry), the brush donks
// that hand their geometry to the boolean step as world-space triangles and planes, and their
// editor drawing. The brush entity and the sector build live on the world floor
// (engine/world/CSGEntity.h); the mesh floor reaches the entity only through gCSGBoolOpLinkQuery.
#pragma once

#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "foundation/math/Plane3.h"

// Marks a rigid mesh as solid geometry.
#define ZOCSGMESH_MEMBERS(X)
class ZOCSGMesh : public ZORigidMesh
{
public:
  // Keeps only the first material; an empty list gets the engine's default material.
  void ResetMaterials();

  ZREFL_REFLECTED_CLASS(ZOCSGMesh)
};

// Half extents of the box along X, Y and Z.
#define ZOCSGBOXMESH_MEMBERS(X) X(Member, ZCVector3, mExtents, ZREFL_RECORD(ZCVector3), 0x0)
class ZOCSGBoxMesh : public ZOCSGMesh
{
public:
  ZREFL_DECLARE_MEMBERS(ZOCSGBOXMESH_MEMBERS)
  ZOCSGBoxMesh() : mExtents(0.0f, 0.0f, 0.0f) {}

  // An edit of the extents (the member or one of its components) rebuilds the box at once.
  void OnMemberVarChanged(const ZChar* inPath) override;
  // A box brush keeps its own geometry.
  void SetFromTriangles(const ZUArray<ZCTexturedTriangle>&, const ZCMatrix&) override {}

  void SetExtents(const ZCVector3& inExtents);
  // One section of 24 vertices and 36 indices (six faces, two triangles each), the first box
  // shape of the collision description, the bounds. Negative extents are made positive first.
  void Rebuild();

  ZREFL_REFLECTED_CLASS(ZOCSGBoxMesh)
};

// Set on brushes that a boolean operation consumed: not drawn solid in the main pass.
#define ZOCSGMESHDONK_MEMBERS(X) X(Member, ZPBool, mOnlyDrawWireframe, ZREFL_PRIM(Bool), 0x0)
class ZOCSGMeshDonk : public ZORigidMeshDonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZOCSGMESHDONK_MEMBERS)
  ZOCSGMeshDonk() : mOnlyDrawWireframe(0) {}

  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;
  // An arrow from the owner brush to its boolean target, coloured by the operation.
  virtual void DrawBoolOpLink();
  // Appends every mesh triangle in world space and one plane per triangle (its first corner and
  // normal). A triangle with an index out of range is skipped with a warning; corners of a
  // section without texture coordinates get (0, 0).
  virtual void GetWorldTrianglesAndPlanes(ZUArray<ZCTexturedTriangle3>& outTriangles, ZUArray<ZCPlane3>& outPlanes);

  ZREFL_REFLECTED_CLASS(ZOCSGMeshDonk)
};

#define ZOCSGBOXMESHDONK_MEMBERS(X)
class ZOCSGBoxMeshDonk : public ZOCSGMeshDonk
{
public:
  // In the editor also the outlines of the box faces and the boolean link.
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;
  // The same triangles; as planes the six faces of the box through mObjectToWorld.
  void GetWorldTrianglesAndPlanes(ZUArray<ZCTexturedTriangle3>& outTriangles, ZUArray<ZCPlane3>& outPlanes) override;

  ZREFL_REFLECTED_CLASS(ZOCSGBoxMeshDonk)
};

// The brush link of a donk's owner: where the owner and its boolean target stand and the
// operation; false when the owner is no brush or has no target. Set by the world floor.
using ZFCSGBoolOpLinkQuery = bool (*)(ZODonk* inDonk, ZCVector3& outFrom, ZCVector3& outTo, int32& outOp);
extern ZFCSGBoolOpLinkQuery gCSGBoolOpLinkQuery;
