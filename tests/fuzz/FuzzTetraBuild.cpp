// A mesh section as a container stores it, through the tetrahedral mesh builder: the gate, then
// TetGen on what the gate passes, then the faces and the render surface.
// Input: u8 kind (bit 0: the twelve triangles of a box over the first 8 points; else a triangle
// list from the input), u8 point count (up to 32) with three i8 per point (0x80 is a non-number,
// 0x7F infinite; a unit is a quarter), u8 triangle count (up to 48) with three u8 indices each
// (taken modulo the point count plus 2, so some fall outside), then u8 coordinate count with two
// i8 each.
// Checked: every mesh the gate passes comes back from TetGen (a crash or an escaped exception
// is a failure); a mesh that comes back with tetrahedra has faces and a surface that pass the
// stored-data check, with every face used once or twice.
#include "tests/fuzz/FuzzTarget.h"

#include <cmath>
#include <limits>

#include "engine/physics/TetraMeshBuilder.h"
#include "engine/render/VertexDeclaration.h"
#include "tests/common/ReflectionTestSupport.h"

namespace fuzz_tetra_build
{
const int32 kBoxTris[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                            1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};

float Coordinate(uint8_t inByte)
{
  if (inByte == 0x80)
    return std::numeric_limits<float>::quiet_NaN();
  if (inByte == 0x7F)
    return std::numeric_limits<float>::infinity();
  return float(int8_t(inByte)) * 0.25f;
}

int FuzzTetraBuild(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  ZTFuzzInput input(inData, inSize);
  const uint8_t kind = input.Byte();
  const int32 pointCount = input.Byte() % 33;
  ZCMeshSection section{};
  for (int32 i = 0; i < pointCount; ++i)
  {
    const float x = Coordinate(input.Byte());
    const float y = Coordinate(input.Byte());
    const float z = Coordinate(input.Byte());
    section.mVertPositions.Append(ZCVector3(x, y, z));
    section.mVertNormals.Append(ZCVector3(x, y, z).GetNormalized());
  }
  if ((kind & 1) && pointCount >= 8)
  {
    for (int32 index : kBoxTris)
      section.mIndices.Append(index);
  }
  else
  {
    const int32 triangleCount = input.Byte() % 49;
    for (int32 i = 0; i < triangleCount * 3; ++i)
      section.mIndices.Append(int32(input.Byte()) % (pointCount + 2));
  }
  const int32 uvCount = input.Byte();
  for (int32 i = 0; i < uvCount && !input.AtEnd(); ++i)
  {
    const float u = float(int8_t(input.Byte())) / 64.0f;
    section.mTextureCoordinates.Append(ZCVector2(u, float(int8_t(input.Byte())) / 64.0f));
  }

  ZCTetraInput gated;
  if (ZFCheckTetraInput(section.mVertPositions, section.mIndices, gated) != ETBR_Ok)
    return 0;
  ZT_FUZZ_CHECK(gated.mPoints.GetLength() >= 4 && gated.mTriangles.GetLength() % 3 == 0);
  ZCTetraMeshData data;
  if (ZFTetrahedralize(gated, data) != ETBR_Ok)
    return 0;
  ZT_FUZZ_CHECK(data.mTetras.GetLength() > 0);
  data.BuildTris();
  data.MapSurfaceAttributes(section);
  for (const ZCTetraMeshTri& tri : data.mTris)
    ZT_FUZZ_CHECK(tri.mUsedInTetraCount == 1 || tri.mUsedInTetraCount == 2);
  ZT_FUZZ_CHECK(data.CheckStoredData(u"fuzz"));
  return 0;
}
}  // namespace fuzz_tetra_build

ZT_FUZZ_TARGET(tetra_build, fuzz_tetra_build::FuzzTetraBuild)
