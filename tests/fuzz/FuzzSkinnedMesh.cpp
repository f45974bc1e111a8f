// CPU skinning of a skinned mesh section as containers store it: random bone indices and weights
// (array lengths that need not match the vertices), a skeleton and a donk whose matrix list may be
// shorter than it, and blend shapes whose sections and delta arrays may be missing or short,
// shown through the editor's default shape or a blend-shape animation.
// Input: u8 vertex count; u8 lengths of the normal, tangent, binormal, colour and coordinate lists;
// u8 bone-index and bone-weight counts, then per index an i8 and per weight an i8 / 16; u8 bone
// count and u8 donk matrix count (up to 15 each); u8 shape count (up to 5), per shape u8 section
// count (up to 2), per section an i8 start and u8 lengths of the four delta lists; u8 mode (bit 0
// editor, bit 1 animation) and, with an animation, u8 channel count (up to 20) with an i8 shape
// index and an i8 weight / 16 each.
// Checked: one render unit for the one section; every written float is finite and nothing is
// written past the section's vertices.
#include "tests/fuzz/FuzzTarget.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "d3d/D3D.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/render/PlatformGraphicsBuffers.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/MemoryManager.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/fuzz/FuzzSkinnedTypes.h"
#include "tests/fuzz/FuzzD3DDevice.h"

namespace fuzz_skinned_mesh
{
void InitOnce()
{
  static bool sDone = false;
  if (sDone)
    return;
  sDone = true;
  ZTFuzzInitOnce();
  ZTInitReflectionOnce();
  ZTEnsureSkinnedMeshDonkTypes();
}

template <class T>
void Fill(ZUArray<T>& outArray, int32 inCount, const T& inValue)
{
  for (int32 i = 0; i < inCount; ++i)
    outArray.Append(inValue);
}

int FuzzSkinnedMesh(const uint8_t* inData, size_t inSize)
{
  InitOnce();
  ZTFuzzD3DDevice& device = ZTFuzzD3DDevice::Get();
  IDirect3DDevice9* savedDevice = gD3DDevice;
  const bool savedReady = gIsRendererReady;
  const int32 savedEditor = gIsEditor;
  gD3DDevice = device.Device();
  gIsRendererReady = true;

  ZTFuzzInput input(inData, inSize);
  ZOSkinnedMesh* mesh = ZTMakeLooseObject<ZOSkinnedMesh>();
  ZCMeshSection section{};
  const int32 vertices = input.Byte();
  for (int32 v = 0; v < vertices; ++v)
    section.mVertPositions.Append(ZCVector3(float(v % 7), float(v % 5), float(v % 3)));
  Fill(section.mVertNormals, input.Byte(), ZCVector3(0.0f, 0.0f, 1.0f));
  Fill(section.mTextureTangents, input.Byte(), ZCVector3(1.0f, 0.0f, 0.0f));
  Fill(section.mTextureBinormals, input.Byte(), ZCVector3(0.0f, 1.0f, 0.0f));
  Fill(section.mVertColors, input.Byte(), uint32(0xFF00FF00u));
  Fill(section.mTextureCoordinates, input.Byte(), ZCVector2(0.5f, 0.25f));
  const int32 indexCount = input.Byte();
  const int32 weightCount = input.Byte();
  for (int32 i = 0; i < indexCount; ++i)
    section.mBoneIndices.Append(input.Take<int8_t>());
  for (int32 i = 0; i < weightCount; ++i)
    section.mBoneWeights.Append(float(input.Take<int8_t>()) / 16.0f);
  for (int32 i = 0; i < vertices; ++i)
    section.mIndices.Append(i);
  mesh->mMeshSections.Append(section);

  const int32 bones = input.Byte() % 16;
  for (int32 b = 0; b < bones; ++b)
  {
    ZCBone bone{};
    ZCMatrix local;
    local.SetFromTranslation(ZCVector3(1.0f, 0.0f, 0.0f));
    ZCMatrix identity;
    identity.SetIdentity();
    bone.SetFromParent(ZUID(), b - 1, local, identity);
    mesh->mBones.Append(bone);
  }
  ZOSkinnedMeshDonk* donk = ZTMakeLooseObject<ZOSkinnedMeshDonk>();
  donk->mSkinnedMesh = mesh;
  const int32 matrices = input.Byte() % 16;
  for (int32 m = 0; m < matrices; ++m)
  {
    ZCMatrix matrix;
    matrix.SetFromTranslation(ZCVector3(float(m), 0.0f, 0.0f));
    donk->mVertTransformBoneMatrix.Append(matrix);
  }

  const int32 shapes = input.Byte() % 6;
  for (int32 s = 0; s < shapes; ++s)
  {
    ZCBlendShape shape{};
    const int32 sections = input.Byte() % 3;
    for (int32 k = 0; k < sections; ++k)
    {
      ZCBlendShapeSection delta{};
      delta.mStartVertIndex = input.Take<int8_t>();
      Fill(delta.mVertPositionDeltas, input.Byte(), ZCVector3(0.5f, 0.0f, 0.0f));
      Fill(delta.mVertNormalDeltas, input.Byte(), ZCVector3(0.0f, 1.0f, 0.0f));
      Fill(delta.mTextureTangentDeltas, input.Byte(), ZCVector3(0.0f, 0.0f, 1.0f));
      Fill(delta.mTextureBinormalDeltas, input.Byte(), ZCVector3(1.0f, 0.0f, 0.0f));
      shape.mSections.Append(delta);
    }
    mesh->mBlendShapes.Append(shape);
  }
  const uint8_t mode = input.Byte();
  gIsEditor = mode & 1;
  mesh->mDefaultBlendShapeIndex = shapes > 0 ? int32(mode >> 2) % (shapes + 1) : -1;
  mesh->mDefaultBlendShapeAmount = 0.75f;
  ZCBlendShapeAnim anim{};
  if (mode & 2)
  {
    const int32 channels = input.Byte() % 21;
    for (int32 c = 0; c < channels; ++c)
    {
      ZCBlendShapeAnimChannel channel{};
      channel.mBlendShapeIndex = input.Take<int8_t>();
      const float weight = float(input.Take<int8_t>()) / 16.0f;
      channel.mInterpolator.AddPoint(0.0f, weight, 0.0f, 1);
      anim.mChannels.Append(channel);
    }
    donk->mBlendShapeAnimPtr = &anim;
  }

  mesh->CreatePlatformResources();
  ZT_FUZZ_CHECK(mesh->mSkinnedMeshRenderUnits.GetLength() == 1);
  const ZCSkinnedMeshRenderUnit* unit = mesh->mSkinnedMeshRenderUnits[0];
  ZT_FUZZ_CHECK(unit && unit->mVertexDeclaration);
  const int32 stride = unit->mVertexDeclaration->mStreamStrides[0];
  std::vector<float> out(size_t(vertices) * size_t(stride) / 4 + 1, 0.0f);
  ZUCPUSkinnedMeshVertexDeclarationAssembler assembler(mesh, &mesh->mMeshSections[0], 0);
  assembler.FillVertices(out.data(), donk);
  for (size_t i = 0; i + 1 < out.size(); ++i)
    ZT_FUZZ_CHECK(std::isfinite(out[i]));
  ZT_FUZZ_CHECK(out.back() == 0.0f);

  donk->mBlendShapeAnimPtr = nullptr;
  donk->ZOObject::Delete();
  mesh->Delete();
  device.EndInput();
  gD3DDevice = savedDevice;
  gIsRendererReady = savedReady;
  gIsEditor = savedEditor;
  return 0;
}
}  // namespace fuzz_skinned_mesh

ZT_FUZZ_TARGET(skinned_fill, fuzz_skinned_mesh::FuzzSkinnedMesh)
