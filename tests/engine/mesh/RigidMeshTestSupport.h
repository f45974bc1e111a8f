// Rigid meshes built in code for tests: sections of one triangle each, with their materials.
#pragma once

#include <vector>

#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/render/Materials.h"

// A mesh in inContainer with one one-triangle section per material (at least inSections).
inline ZORigidMesh* ZTMakeRigidMesh(ZOObject* inContainer, const std::vector<ZODerivedMaterial*>& inMaterials,
                                    int32 inSections = 0)
{
  ZORigidMesh* mesh = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), inContainer);
  const int32 sections = ZFMax(inSections, static_cast<int32>(inMaterials.size()));
  for (int32 i = 0; i < sections; ++i)
  {
    ZCMeshSection section{};
    section.mVertPositions.Append(ZCVector3(0.0f, 0.0f, 0.0f));
    section.mVertPositions.Append(ZCVector3(1.0f, 0.0f, 0.0f));
    section.mVertPositions.Append(ZCVector3(0.0f, 1.0f, 0.0f));
    for (int32 index = 0; index < 3; ++index)
      section.mIndices.Append(index);
    mesh->mMeshSections.Append(section);
  }
  for (ZODerivedMaterial* material : inMaterials)
    mesh->mMaterials.Append(material);
  mesh->ComputeBounds(true);
  mesh->UpdateBoundingSphereRadius();
  return mesh;
}

// A mesh in inContainer with no sections and one box shape of the half extents at its origin:
// what the sweeps hit of a rigid mesh donk.
inline ZORigidMesh* ZTMakeBoxMesh(ZOObject* inContainer, const ZCVector3& inHalf)
{
  ZORigidMesh* mesh = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), inContainer);
  ZCCollisionShapeBox box = {};
  box.mOrigin = ZCVector3(0.0f, 0.0f, 0.0f);
  box.mRotation = ZCEulerRot(0, 0, 0);
  box.mDimensions = inHalf;
  mesh->mCollisionShapeDescription.mBoxes.Append(box);
  mesh->mCollisionShapeDescription.SetShapeTypes();
  mesh->mBoundingBox = ZCBox3(-inHalf.mX, -inHalf.mY, -inHalf.mZ, inHalf.mX, inHalf.mY, inHalf.mZ);
  mesh->UpdateBoundingSphereRadius();
  return mesh;
}
