// Solid-geometry brushes as containers store them, then the sector build: box and mesh brushes
// (any index, missing texture coordinates, non-numbers), operations and targets (loops, self
// targets, targets that are no brush, brushes without a brush donk), and a master entity.
// Input: u8 brush count (1 to 6); per brush: u8 kind (bit 0 mesh, bit 1 a plain rigid-mesh donk),
// three i8 for the location, then for a box three i8 extents, for a mesh u8 vertex count (up to
// 16) with three bytes each (0x80 is a non-number), u8 texture-coordinate count, u8 index count
// with an i8 each; then u8 operation and u8 target (an index; 200 the sector object, others none).
// Last: u8 master (an index, else none).
// Checked: the build ends; a brush the build consumed is wireframe and does not collide.
#include "tests/fuzz/FuzzTarget.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "engine/mesh/CSGMesh.h"
#include "engine/world/CSGEntity.h"
#include "engine/world/Sectors.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/math/TrigTables.h"
#include "tests/common/ReflectionTestSupport.h"

namespace fuzz_csg_build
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
  ZTEnsureClassType<ZOCSGMesh>(u"ZOCSGMesh", ZORigidMesh::sClass);
  ZTEnsureClassType<ZOCSGBoxMesh>(u"ZOCSGBoxMesh", ZOCSGMesh::sClass);
  ZTEnsureClassType<ZODonk>(u"ZODonk", ZOObject::sClass);
  ZTEnsureClassType<ZOVisibleDonk>(u"ZOVisibleDonk", ZODonk::sClass);
  ZTEnsureClassType<ZORigidMeshDonk>(u"ZORigidMeshDonk", ZOVisibleDonk::sClass);
  ZTEnsureClassType<ZOCSGMeshDonk>(u"ZOCSGMeshDonk", ZORigidMeshDonk::sClass);
  ZTEnsureClassType<ZOCSGBoxMeshDonk>(u"ZOCSGBoxMeshDonk", ZOCSGMeshDonk::sClass);
  ZTEnsureClassType<ZOSector>(u"ZOSector", ZOObject::sClass);
  ZTEnsureClassType<ZECSGMeshEntity>(u"ZECSGMeshEntity", ZOObject::sClass);
}

// Zeroed, then constructed, as the object model's creation does, outside any container.
template <class T>
T* Make(std::vector<ZOObject*>& ioMade)
{
  void* memory = ZFAlloc(int32(sizeof(T)), 8);
  std::memset(memory, 0, sizeof(T));
  T* object = new (memory) T();
  object->mClass = T::sClass;
  ioMade.push_back(object);
  return object;
}

float Coordinate(uint8_t inByte)
{
  return inByte == 0x80 ? std::numeric_limits<float>::quiet_NaN() : float(int8_t(inByte));
}

int FuzzCSGBuild(const uint8_t* inData, size_t inSize)
{
  InitOnce();
  ZTFuzzInput input(inData, inSize);
  std::vector<ZOObject*> made;
  ZOSector* sector = Make<ZOSector>(made);
  std::vector<ZECSGMeshEntity*> brushes;
  std::vector<uint8_t> targets;
  const int32 count = 1 + input.Byte() % 6;
  for (int32 b = 0; b < count; ++b)
  {
    const uint8_t kind = input.Byte();
    ZECSGMeshEntity* brush = Make<ZECSGMeshEntity>(made);
    brush->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    brush->mLocation = ZCVector3(Coordinate(input.Byte()), Coordinate(input.Byte()), Coordinate(input.Byte()));
    brush->UpdateTransforms();
    ZORigidMeshDonk* donk = nullptr;
    if (kind & 1)
    {
      ZOCSGMesh* mesh = Make<ZOCSGMesh>(made);
      ZCMeshSection section{};
      const int32 vertices = input.Byte() % 17;
      for (int32 v = 0; v < vertices; ++v)
        section.mVertPositions.Append(
            ZCVector3(Coordinate(input.Byte()), Coordinate(input.Byte()), Coordinate(input.Byte())));
      const int32 uvs = input.Byte() % 17;
      for (int32 u = 0; u < uvs; ++u)
        section.mTextureCoordinates.Append(ZCVector2(0.5f, 0.5f));
      const int32 indices = input.Byte();
      for (int32 i = 0; i < indices; ++i)
        section.mIndices.Append(input.Take<int8_t>());
      mesh->mMeshSections.Append(section);
      donk = (kind & 2) ? Make<ZORigidMeshDonk>(made) : Make<ZOCSGMeshDonk>(made);
      donk->mRigidMesh = mesh;
    }
    else
    {
      ZOCSGBoxMesh* mesh = Make<ZOCSGBoxMesh>(made);
      mesh->SetExtents(ZCVector3(Coordinate(input.Byte()), Coordinate(input.Byte()), Coordinate(input.Byte())));
      donk = (kind & 2) ? Make<ZORigidMeshDonk>(made) : Make<ZOCSGBoxMeshDonk>(made);
      donk->mRigidMesh = mesh;
    }
    donk->mOwner = brush;
    donk->mIsMovementColliding = 1;
    donk->mIsMovementBlocking = 1;
    brush->mVisibleDonks.Append(donk);
    brush->mMainDonk = donk;
    brush->UpdateTransforms();
    brush->mBoolOp = input.Byte() % 4;
    targets.push_back(input.Byte());
    brushes.push_back(brush);
    sector->mEntities.Append(brush);
  }
  for (size_t b = 0; b < brushes.size(); ++b)
  {
    if (targets[b] < brushes.size())
      brushes[b]->mBoolOpTarget = brushes[targets[b]];
    else if (targets[b] == 200)
      // A reference to an object that is no brush, as a container can hold one.
      brushes[b]->mBoolOpTarget = reinterpret_cast<ZECSGMeshEntity*>(static_cast<ZOObject*>(sector));
  }
  const uint8_t master = input.Byte();
  if (master < brushes.size())
    sector->mCSGEntity = brushes[master];

  sector->BuildCSG();
  for (ZECSGMeshEntity* brush : brushes)
  {
    const ZOCSGMeshDonk* donk = dynamic_cast<ZOCSGMeshDonk*>(brush->mMainDonk);
    if (donk && donk->mOnlyDrawWireframe)
      ZT_FUZZ_CHECK(!brush->ShouldCollideWith(brush->mMainDonk, 0x20) && !donk->mIsMovementColliding);
  }

  for (ZECSGMeshEntity* brush : brushes)
    brush->mVisibleDonks.Clear();
  sector->mEntities.Clear();
  for (auto it = made.rbegin(); it != made.rend(); ++it)
  {
    if (ZORigidMesh* mesh = dynamic_cast<ZORigidMesh*>(*it))
      mesh->DestroyRenderUnits();
    (*it)->ZOObject::Delete();
  }
  return 0;
}
}  // namespace fuzz_csg_build

ZT_FUZZ_TARGET(csg_build, fuzz_csg_build::FuzzCSGBuild)
