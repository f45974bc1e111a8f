// Decals: a material laid onto existing geometry. A decal donk is a rigid mesh donk whose mesh
// is generated: the triangles of nearby rigid meshes that face back along the projection axis
// and reach into an oriented box are copied whole, mapped by their place in the box, lifted a
// little off the surface and kept as a one-section mesh in the donk's object space.
//
// A level designer's decal entity projects its main decal onto other entities' meshes; an
// impact projects one onto the hit entity's own meshes (ZEEntity::AddDecal), which may expire.
#pragma once

#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"

class ZODerivedMaterial;

#define ZODECALDONK_MEMBERS(X)                                                      \
  X(Member, ZCBox3, mDecalBox, ZREFL_RECORD(ZCBox3), 0x0)                              \
  X(Member, ZCMatrix, mDecalBoxWorldTransform, ZREFL_RECORD(ZCMatrix), 0x0)            \
  X(Member, ZODerivedMaterial*, mDecalMaterial, ZREFL_CLASS(ZODerivedMaterial), 0x0)   \
  X(Member, float, mDecalSurfaceDist, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, float, mTimeToLive, ZREFL_PRIM(Float), 0x0)                                \
  X(Member, float, mBoundingSphereRadius, ZREFL_PRIM(Float), 0x0)

class ZODecalDonk : public ZORigidMeshDonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZODECALDONK_MEMBERS)

  ZODecalDonk();

  // With a time to live, counts it down; at 0 the decal leaves the world and its owner.
  void Tick() override;
  // The mesh; then the box and projection arrow under SHOW DECALBOXES (or in the editor for a
  // decal entity's own decal).
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;
  void UpdateLocalBounds() override;
  ZCBox3 GetLocalBoundingBox() override { return mDecalBox; }
  float GetBoundingSphereRadius() override { return mBoundingSphereRadius; }

  // Projects onto the owner's own rigid meshes; a negative distance asks for a distance of the
  // decal's own above the owner's other decals.
  void ProjectOntoOwner(const ZCBox3& inBox, const ZCMatrix& inTransform, ZODerivedMaterial* inMaterial,
                        float inTimeToLive, float inSurfaceDistance);
  // Projects onto one donk, the distance used as given.
  void ProjectOntoDonk(ZORigidMeshDonk* inTarget, const ZCBox3& inBox, const ZCMatrix& inTransform,
                       ZODerivedMaterial* inMaterial, float inTimeToLive, float inSurfaceDistance);
  // Rebuilds the mesh from the targets' triangles.
  void BuildDecalMesh(const ZUArray<ZORigidMeshDonk*>& inTargets);
  // The third column of mDecalBoxWorldTransform (with its scale).
  ZCVector3 GetProjectionAxis() const { return mDecalBoxWorldTransform.GetAxis(2); }

  ZREFL_REFLECTED_CLASS(ZODecalDonk)

private:
  void SettleSurfaceDistance(float inSurfaceDistance);
  bool ShouldDrawBox();
};
