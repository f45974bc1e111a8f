/*
 * Manages the device side of one render unit whose contents are written by its caller. The caller
 * creates the unit, locks a buffer, writes through the returned pointer and unlocks it before
 * drawing. The buffers only ever grow, so a smaller count reuses the larger buffer. Primitive
 * count and vertex range are not set here: the caller must store them in the unit, since the draw
 * reads them from there.
 */
#include "engine/mesh/ShatterableRenderUnit.h"

#include "d3d/D3D.h"
#include "d3d/D3DGraphicsBuffers.h"
#include "d3d/D3DRenderFunctions.h"
#include "engine/mesh/AnimatedSprite.h"
#include "engine/render/PlatformGraphicsBuffers.h"
#include "engine/render/VertexDeclaration.h"

ZCRigidMeshRenderUnit* ZFCreateShatterableRenderUnit(ZOObject* inDonk)
{
  if (!gD3DDevice)
    return nullptr;
  auto* unit = new ZCRigidMeshRenderUnit;
  unit->mPrimitiveType = 3;  // triangle list, as rigid meshes
  unit->mIndexBuffer = ZRCreateIndexBuffer();
  ZUShatterableDonkVertexDeclarationAssembler assembler(inDonk);
  unit->mVertexDeclaration = assembler.Assemble();
  unit->mVertexBuffer = ZRCreateVertexBuffer();
  return unit;
}

void ZFFreeShatterableRenderUnit(ZCRigidMeshRenderUnit*& ioUnit)
{
  if (!ioUnit)
    return;
  delete ioUnit->mIndexBuffer;
  delete ioUnit->mVertexBuffer;
  delete ioUnit->mVertexDeclaration;
  delete ioUnit;
  ioUnit = nullptr;
}

uint16* ZFLockShatterableIndices(ZCRigidMeshRenderUnit* inUnit, int32 inTotalCount)
{
  if (!inUnit || !inUnit->mIndexBuffer || inTotalCount <= 0)
    return nullptr;
  ZUPlatformIndexBuffer* buffer = inUnit->mIndexBuffer;
  // Two bytes per element match the uint16 pointer that is returned.
  if (buffer->mElementCount < inTotalCount)
    buffer->Recreate(inTotalCount, 2, 0);
  // A result other than 0 means the lock failed, and the caller gets null and must not write.
  if (buffer->Lock(0, 0, 0) != 0)
    return nullptr;
  return static_cast<uint16*>(buffer->mLockedBufferArea);
}

void ZFUnlockShatterableIndices(ZCRigidMeshRenderUnit* inUnit)
{
  // The check for a locked area lets callers unlock without first testing whether they held a
  // lock.
  if (inUnit && inUnit->mIndexBuffer && inUnit->mIndexBuffer->mLockedBufferArea)
    inUnit->mIndexBuffer->Unlock();
}

uint8* ZFLockShatterableVerts(ZCRigidMeshRenderUnit* inUnit, int32 inTotalCount)
{
  if (!inUnit || !inUnit->mVertexBuffer)
    return nullptr;
  ZUPlatformVertexBuffer* buffer = inUnit->mVertexBuffer;
  if (buffer->mElementCount < inTotalCount)
    buffer->Recreate(inTotalCount, kShatterableVertexSize, 1);
  if (inTotalCount <= 0 || buffer->Lock(0, 0, 4) != 0)
    return nullptr;
  return static_cast<uint8*>(buffer->mLockedBufferArea);
}

void ZFUnlockShatterableVerts(ZCRigidMeshRenderUnit* inUnit)
{
  if (inUnit && inUnit->mVertexBuffer && inUnit->mVertexBuffer->mLockedBufferArea)
    inUnit->mVertexBuffer->Unlock();
}

void ZFDrawShatterableRenderUnit(ZCRigidMeshRenderUnit* inUnit)
{
  if (!inUnit)
    return;
  ZRSetVertexBuffer(0, inUnit->mVertexBuffer);
  ZRSetIndexBuffer(inUnit->mIndexBuffer);
  if (inUnit->mPrimitiveCount > 0)
    ZRDrawIndexedPrimitive(inUnit->mPrimitiveType, inUnit->mMinVertexIndex, inUnit->mMaxVertexIndex, 0,
                           inUnit->mPrimitiveCount);
  // Unbinding also happens when nothing was drawn, so the device does not keep hold of buffers
  // that may be recreated or freed later.
  ZRSetIndexBuffer(nullptr);
  ZRSetVertexBuffer(0, nullptr);
}
