// Tetrahedral data for the builder and fracture tests: rigid meshes from the generators of the
// engine's own objects, the data TetGen makes of them, and the invariants every operation keeps.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/mesh/RigidMesh.h"
#include "engine/physics/TetraMeshBuilder.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tools/zsectorgen/MeshGenerators.h"

class ZTTetraMeshTest : public ZTEngineTypesTest
{
protected:
  // A generated rigid mesh outside any container ("CubeMesh 1", "SphereMesh 1 16 8").
  static ZORigidMesh* MakeMesh(bool inSphere)
  {
    ZORigidMesh* mesh = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), nullptr);
    std::string error;
    const bool made = inSphere ? ZFGenerateSphereMesh(mesh, {"1", "16", "8"}, error)
                               : ZFGenerateCubeMesh(mesh, {"1"}, error);
    EXPECT_TRUE(made) << error;
    return mesh;
  }

  // The builder's steps on the mesh's first section, without an object to hold the result.
  static ZCTetraMeshData Build(ZORigidMesh* inMesh)
  {
    ZCTetraMeshData data;
    ZCTetraInput input;
    const ZCMeshSection& section = inMesh->mMeshSections[0];
    EXPECT_EQ(ZFCheckTetraInput(section.mVertPositions, section.mIndices, input), ETBR_Ok);
    EXPECT_EQ(ZFTetrahedralize(input, data), ETBR_Ok);
    data.BuildTris();
    data.MapSurfaceAttributes(section);
    return data;
  }
};

// Faces and tetrahedra name each other alike; a face used by one tetrahedron faces away from it
// (its opposite corner behind the face, or within the tolerance in front).
inline void ZTExpectTetraInvariants(const ZCTetraMeshData& inData)
{
  ASSERT_TRUE(inData.CheckStoredData(u"invariants"));
  for (int32 t = 0; t < inData.mTetras.GetLength(); ++t)
  {
    const ZCTetraMeshTetra& tetra = inData.mTetras[t];
    for (int32 f = 0; f < 4; ++f)
    {
      const ZCTetraMeshARefWithWinding& ref = tetra.mFaceRef[f];
      const ZCTetraMeshTri& tri = inData.mTris[ref.mIndex];
      const ZCVector3& a = inData.mVerts[tri.mVertIndex[0]].mPos;
      const ZCVector3 normal =
          ((inData.mVerts[tri.mVertIndex[1]].mPos - a) ^ (inData.mVerts[tri.mVertIndex[2]].mPos - a)).GetNormalized();
      const float distance = (inData.mVerts[tetra.mVertIndex[kTetraFaceCorners[f][3]]].mPos - a).Dot(normal);
      // Seen from this tetrahedron the face's outside points away from it.
      const float outward = ref.mShouldFlipWinding ? -distance : distance;
      EXPECT_LE(outward, 0.001f) << "tetrahedron " << t << " face " << f;
    }
  }
  for (const ZCTetraMeshTri& tri : inData.mTris)
  {
    if (tri.mUsedInTetraCount == 2)
    {
      EXPECT_NE(tri.mTetraRef[0].mShouldFlipWinding, tri.mTetraRef[1].mShouldFlipWinding);
    }
  }
}
