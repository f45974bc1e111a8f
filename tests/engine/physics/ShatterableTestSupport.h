// A shatterable donk on the 16 x 8 unit sphere's tetrahedra (694 of them), outside any world,
// container or physics runtime, for the donk's and its entity's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/mesh/RigidMesh.h"
#include "engine/physics/ShatterableDonk.h"
#include "engine/physics/TetraMeshBuilder.h"
#include "foundation/core/FrameClock.h"
#include "tools/zsectorgen/MeshGenerators.h"

// The ball's tetrahedral mesh.
inline ZOTetraMesh* ZTShatterBallTetra()
{
  ZORigidMesh* mesh = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), nullptr);
  std::string error;
  EXPECT_TRUE(ZFGenerateSphereMesh(mesh, {"1", "16", "8"}, error)) << error;
  ZOTetraMesh* tetra = ZFCreateObjectOfClass<ZOTetraMesh>(ZUID(), nullptr);
  ZCTetraInput input;
  const ZCMeshSection& section = mesh->mMeshSections[0];
  EXPECT_EQ(ZFCheckTetraInput(section.mVertPositions, section.mIndices, input), ETBR_Ok);
  EXPECT_EQ(ZFTetrahedralize(input, tetra->mData), ETBR_Ok);
  tetra->mData.BuildTris();
  tetra->mData.MapSurfaceAttributes(section);
  tetra->mData.mUsedTetraCount = tetra->mData.mTetras.GetLength();
  tetra->mSourceRigidMesh = mesh;
  return tetra;
}

// A donk at the origin built from inTetra (the ball when null; not added to a world), with
// anchoring height inStaticZ. Tables of cases pass one ball to all of their cases.
inline ZOShatterableDonk* ZTMakeShatterBall(float inStaticZ, ZOObject* inOuter = nullptr, ZOTetraMesh* inTetra = nullptr)
{
  ZOShatterableDonk* donk = ZFCreateObjectOfClass<ZOShatterableDonk>(ZUID(), inOuter);
  donk->mObjectToWorld.SetIdentity();
  donk->mStaticZ = inStaticZ;
  donk->InitFromTetra(inTetra ? inTetra : ZTShatterBallTetra());
  return donk;
}
