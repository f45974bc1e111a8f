// A rigid mesh as a container stores it: random sections (array lengths that need not match),
// indices and collision shapes, then the load (material repair, bounds, render units on the
// recording device), a line check, a device reset and the destruction of the units.
// Input: u8 section count (up to 4); per section u8 vertex count, u8 lengths of the normal,
// coordinate, colour and tangent lists, u8 index count, then per index an i16; u8 material
// count; u8 box and sphere counts with a signed byte per dimension.
// Checked: units never outnumber the sections; a unit's primitive count is its indices / 3; no
// index in a device buffer names a vertex the section does not have.
#include "tests/fuzz/FuzzTarget.h"

#include <cstring>
#include <new>
#include <vector>

#include "d3d/D3D.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/render/PlatformGraphicsBuffers.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/math/TrigTables.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/fuzz/FuzzD3DDevice.h"

namespace fuzz_rigid_mesh
{
void InitOnce()
{
  static bool sDone = false;
  if (sDone)
    return;
  sDone = true;
  ZTFuzzInitOnce();
  ZTInitReflectionOnce();
  if (!gCosTable)
    ZFInitTrigTables();
  ZTEnsureClassType<ZOPlatformRenderObject>(u"ZOPlatformRenderObject", ZOObject::sClass);
  ZTEnsureClassType<ZOMesh>(u"ZOMesh", ZOPlatformRenderObject::sClass);
  ZTEnsureClassType<ZORigidMesh>(u"ZORigidMesh", ZOMesh::sClass);
}

template <class T>
void Fill(ZUArray<T>& outArray, int32 inCount, const T& inValue)
{
  for (int32 i = 0; i < inCount; ++i)
    outArray.Append(inValue);
}

void CheckUnits(ZORigidMesh* inMesh)
{
  ZT_FUZZ_CHECK(inMesh->mRigidMeshRenderUnits.GetLength() <= inMesh->mMeshSections.GetLength());
  for (int32 u = 0; u < inMesh->mRigidMeshRenderUnits.GetLength(); ++u)
  {
    const ZCRigidMeshRenderUnit* unit = inMesh->mRigidMeshRenderUnits[u];
    ZT_FUZZ_CHECK(unit != nullptr);
    const ZCMeshSection& section = inMesh->mMeshSections[u];
    ZT_FUZZ_CHECK(unit->mPrimitiveCount == section.mIndices.GetLength() / 3);
    ZUPlatformGraphicsBuffer* indices = unit->mIndexBuffer;
    if (indices->mElementCount == 0)
      continue;
    ZT_FUZZ_CHECK(indices->Lock(0, 0, 1) == 0);
    for (int32 i = 0; i < indices->mElementCount; ++i)
    {
      const uint32 index = indices->mElementSize == 2 ? static_cast<const uint16*>(indices->mLockedBufferArea)[i]
                                                      : static_cast<const uint32*>(indices->mLockedBufferArea)[i];
      ZT_FUZZ_CHECK(index < uint32(section.mVertPositions.GetLength()));
    }
    indices->Unlock();
  }
}

int FuzzRigidMesh(const uint8_t* inData, size_t inSize)
{
  InitOnce();
  ZTFuzzD3DDevice& device = ZTFuzzD3DDevice::Get();
  IDirect3DDevice9* savedDevice = gD3DDevice;
  const bool savedReady = gIsRendererReady;
  gD3DDevice = device.Device();
  gIsRendererReady = true;

  ZTFuzzInput input(inData, inSize);
  // Zeroed, then constructed, as the object model's creation does, outside any container.
  void* memory = ZFAlloc(int32(sizeof(ZORigidMesh)), 8);
  std::memset(memory, 0, sizeof(ZORigidMesh));
  ZORigidMesh* mesh = new (memory) ZORigidMesh();
  mesh->mClass = ZORigidMesh::sClass;
  const int32 sections = input.Byte() % 5;
  for (int32 s = 0; s < sections; ++s)
  {
    ZCMeshSection section{};
    const int32 vertices = input.Byte();
    for (int32 v = 0; v < vertices; ++v)
      section.mVertPositions.Append(ZCVector3(float(v % 7), float(v % 5), float(v % 3)));
    Fill(section.mVertNormals, input.Byte(), ZCVector3(0.0f, 0.0f, 1.0f));
    Fill(section.mTextureCoordinates, input.Byte(), ZCVector2(0.5f, 0.5f));
    Fill(section.mVertColors, input.Byte(), uint32(0xFFFFFFFFu));
    Fill(section.mTextureTangents, input.Byte(), ZCVector3(1.0f, 0.0f, 0.0f));
    const int32 indices = input.Byte();
    for (int32 i = 0; i < indices; ++i)
      section.mIndices.Append(input.Take<int16_t>());
    mesh->mMeshSections.Append(section);
  }
  Fill(mesh->mMaterials, input.Byte() % 8, static_cast<ZODerivedMaterial*>(nullptr));
  const int32 boxes = input.Byte() % 4;
  for (int32 b = 0; b < boxes; ++b)
  {
    ZCCollisionShapeBox box = {};
    box.mDimensions = ZCVector3(float(input.Take<int8_t>()), float(input.Take<int8_t>()), float(input.Take<int8_t>()));
    box.mOrigin = ZCVector3(float(input.Take<int8_t>()), 0.0f, 0.0f);
    mesh->mCollisionShapeDescription.mBoxes.Append(box);
  }
  const int32 spheres = input.Byte() % 4;
  for (int32 s = 0; s < spheres; ++s)
  {
    ZCCollisionShapeSphere sphere = {};
    sphere.mRadius = float(input.Take<int8_t>());
    mesh->mCollisionShapeDescription.mSpheres.Append(sphere);
  }

  mesh->PostLoad();
  ZT_FUZZ_CHECK(mesh->mMaterials.GetLength() >= mesh->mMeshSections.GetLength());
  CheckUnits(mesh);
  ZCMatrix identity;
  identity.SetIdentity();
  ZUArray<ZCHitRecord> hits;
  mesh->LineCheckAllHits(identity, identity, ZCVector3(-10.0f, 1.0f, 0.5f), ZCVector3(10.0f, 2.0f, 1.0f), 0x1, hits);
  hits.Clear();
  mesh->ReleasePlatformResources();
  mesh->CreatePlatformResources();
  CheckUnits(mesh);
  mesh->DestroyRenderUnits();
  mesh->ZOObject::Delete();

  device.EndInput();
  gD3DDevice = savedDevice;
  gIsRendererReady = savedReady;
  return 0;
}
}  // namespace fuzz_rigid_mesh

ZT_FUZZ_TARGET(rigid_mesh, fuzz_rigid_mesh::FuzzRigidMesh)
