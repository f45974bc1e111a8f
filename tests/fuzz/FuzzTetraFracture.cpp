// Tetrahedral data as a container stores it (a shatterable piece's copy), through the check
// that stored data must pass and then a crack, the chunks, one chunk kept and its surface.
// Input: u8 base (0 none, 1 the cube, 2 a long box, 3 a box's data with only its tetrahedra
// and faces), u8 patch count (up to 16); per patch u8 field, u16 element, u8 slot, i16 value
// (fields: tetrahedron corner, face reference, face winding, flags; face corner, use count,
// tetrahedron reference, winding, render triangle; render corner, physics corner, render
// tetrahedron; used count; an array cut to a length); then the hit point and direction (three
// i8 each, a unit is an eighth) and u8 chunk to keep.
// Checked: data the check refuses is left alone; data it passes keeps passing it after every
// step (faces used once or twice, references agreeing both ways, removed tetrahedra apart).
#include "tests/fuzz/FuzzTarget.h"

#include "engine/physics/TetraMeshBuilder.h"
#include "engine/render/VertexDeclaration.h"

namespace fuzz_tetra_fracture
{
ZCTetraMeshData BuildBox(const ZCVector3& inHalf)
{
  static const ZCVector3 kCorners[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                        {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  static const int32 kTris[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                  1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
  ZCMeshSection section{};
  for (const ZCVector3& c : kCorners)
  {
    section.mVertPositions.Append(ZCVector3(c.mX * inHalf.mX, c.mY * inHalf.mY, c.mZ * inHalf.mZ));
    section.mTextureCoordinates.Append(ZCVector2((c.mX + 1) * 0.5f, (c.mY + 1) * 0.5f));
  }
  for (int32 index : kTris)
    section.mIndices.Append(index);
  ZCTetraInput input;
  ZCTetraMeshData data;
  if (ZFCheckTetraInput(section.mVertPositions, section.mIndices, input) == ETBR_Ok &&
      ZFTetrahedralize(input, data) == ETBR_Ok)
  {
    data.BuildTris();
    data.MapSurfaceAttributes(section);
  }
  return data;
}

void Patch(ZCTetraMeshData& ioData, uint8_t inField, uint16_t inElement, uint8_t inSlot, int16_t inValue)
{
  auto pick = [](int32 inLength, uint16_t inIndex) { return inLength > 0 ? int32(inIndex % inLength) : -1; };
  const int32 t = pick(ioData.mTetras.GetLength(), inElement);
  const int32 r = pick(ioData.mTris.GetLength(), inElement);
  const int32 s = pick(ioData.mSurfaceTris.GetLength(), inElement);
  switch (inField % 14)
  {
    case 0: if (t >= 0) ioData.mTetras[t].mVertIndex[inSlot % 4] = inValue; break;
    case 1: if (t >= 0) ioData.mTetras[t].mFaceRef[inSlot % 4].mIndex = inValue; break;
    case 2: if (t >= 0) ioData.mTetras[t].mFaceRef[inSlot % 4].mShouldFlipWinding = inValue; break;
    case 3: if (t >= 0) ioData.mTetras[t].mFlags = inValue; break;
    case 4: if (r >= 0) ioData.mTris[r].mVertIndex[inSlot % 3] = inValue; break;
    case 5: if (r >= 0) ioData.mTris[r].mUsedInTetraCount = inValue; break;
    case 6: if (r >= 0) ioData.mTris[r].mTetraRef[inSlot % 2].mIndex = inValue; break;
    case 7: if (r >= 0) ioData.mTris[r].mTetraRef[inSlot % 2].mShouldFlipWinding = inValue; break;
    case 8: if (r >= 0) ioData.mTris[r].mSurfaceTriIndex = inValue; break;
    case 9: if (s >= 0) ioData.mSurfaceTris[s].mVertIndex[inSlot % 3] = inValue; break;
    case 10: if (s >= 0) ioData.mSurfaceTris[s].mPhysVertIndex[inSlot % 3] = inValue; break;
    case 11: if (s >= 0) ioData.mSurfaceTris[s].mTetraRef[0].mIndex = inValue; break;
    case 12: ioData.mUsedTetraCount = inValue; break;
    default:
    {
      const int32 length = inValue < 0 ? 0 : inValue;
      switch (inSlot % 5)
      {
        case 0: if (length < ioData.mVerts.GetLength()) ioData.mVerts.SetLength(length); break;
        case 1: if (length < ioData.mTris.GetLength()) ioData.mTris.SetLength(length); break;
        case 2: if (length < ioData.mSurfaceVerts.GetLength()) ioData.mSurfaceVerts.SetLength(length); break;
        case 3: if (length < ioData.mSurfaceTris.GetLength()) ioData.mSurfaceTris.SetLength(length); break;
        default: if (length < ioData.mTetras.GetLength()) ioData.mTetras.SetLength(length); break;
      }
    }
  }
}

int FuzzTetraFracture(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  static const ZCTetraMeshData sCube = BuildBox(ZCVector3(1, 1, 1));
  static const ZCTetraMeshData sLong = BuildBox(ZCVector3(4, 1, 1));
  ZTFuzzInput input(inData, inSize);
  ZCTetraMeshData data;
  switch (input.Byte() % 4)
  {
    case 1: data = sCube; break;
    case 2: data = sLong; break;
    case 3:
      data = sCube;
      data.mSurfaceTris.Clear();
      data.mSurfaceVerts.Clear();
      for (ZCTetraMeshTri& tri : data.mTris)
        tri.mSurfaceTriIndex = -1;
      break;
    default: break;
  }
  const int32 patches = input.Byte() % 17;
  for (int32 i = 0; i < patches; ++i)
  {
    const uint8_t field = input.Byte();
    const uint16_t element = input.Take<uint16_t>();
    const uint8_t slot = input.Byte();
    Patch(data, field, element, slot, input.Take<int16_t>());
  }
  ZCVector3 point, direction;
  point.mX = float(int8_t(input.Byte())) / 8.0f;
  point.mY = float(int8_t(input.Byte())) / 8.0f;
  point.mZ = float(int8_t(input.Byte())) / 8.0f;
  direction.mX = float(int8_t(input.Byte()));
  direction.mY = float(int8_t(input.Byte()));
  direction.mZ = float(int8_t(input.Byte()));
  direction = direction.GetNormalized();
  const uint8_t keep = input.Byte();

  if (!data.CheckStoredData(u"fuzz"))
    return 0;
  data.Crack(point, direction);
  ZT_FUZZ_CHECK(data.CheckStoredData(u"fuzz after the crack"));
  ZUArray<int32> ids;
  ZUArray<int32> statics;
  int32 count = 0;
  data.FindSubChunks(ids, count, statics);
  ZT_FUZZ_CHECK(ids.GetLength() == data.mTetras.GetLength() && statics.GetLength() == count);
  if (count > 0)
  {
    data.KeepOnlyChunk(ids, keep % count);
    ZT_FUZZ_CHECK(data.CheckStoredData(u"fuzz after keeping a chunk"));
  }
  data.RebuildSurface();
  ZT_FUZZ_CHECK(data.CheckStoredData(u"fuzz after the surface"));
  return 0;
}
}  // namespace fuzz_tetra_fracture

ZT_FUZZ_TARGET(tetra_fracture, fuzz_tetra_fracture::FuzzTetraFracture)
