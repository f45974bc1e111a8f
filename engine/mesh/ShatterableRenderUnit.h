// The render unit of a shatterable donk: one vertex buffer of 72-byte records and one 16-bit
// index buffer shared by all of its pieces, drawn as a triangle list. The donk (physics) owns
// the records; this file alone touches the device buffers, so physics reaches rendering only
// through mesh.
#pragma once

#include "engine/mesh/RigidMesh.h"
#include "foundation/core/ZarnithTypes.h"

class ZOObject;

// Bytes per vertex of the shared buffer.
constexpr int32 kShatterableVertexSize = 72;

// A unit with a triangle list, an empty index buffer, the shatterable vertex declaration and an
// empty vertex buffer; null when there is no rendering device.
ZCRigidMeshRenderUnit* ZFCreateShatterableRenderUnit(ZOObject* inDonk);
// Frees the buffers, the declaration and the unit; clears the pointer.
void ZFFreeShatterableRenderUnit(ZCRigidMeshRenderUnit*& ioUnit);
// Grows the index buffer to inTotalCount entries when smaller and locks it; null when it
// could not be locked. ZFUnlockShatterableIndices ends the write.
uint16* ZFLockShatterableIndices(ZCRigidMeshRenderUnit* inUnit, int32 inTotalCount);
void ZFUnlockShatterableIndices(ZCRigidMeshRenderUnit* inUnit);
// Grows the vertex buffer (dynamic) to inTotalCount records when smaller and, with vertices,
// locks it for a full rewrite; null when there is nothing to write or no lock.
uint8* ZFLockShatterableVerts(ZCRigidMeshRenderUnit* inUnit, int32 inTotalCount);
void ZFUnlockShatterableVerts(ZCRigidMeshRenderUnit* inUnit);
// Binds the buffers, draws the list when it has primitives and unbinds them (also the editor's
// draw of the source rigid mesh's first unit).
void ZFDrawShatterableRenderUnit(ZCRigidMeshRenderUnit* inUnit);
