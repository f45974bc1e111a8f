// The device's vertex and index buffers behind the engine's graphics buffers. Create, Lock and
// the bindings are checked (a failure stops the program through the failure report); Unlock
// and Release are not.
#pragma once

#include "d3d/standin/D3D9StandIn.h"
#include "engine/render/PlatformGraphicsBuffers.h"

// Device lock flags per engine lock type 0-4.
DWORD GetD3DLockType(int32 inLockType);

class ZUD3DVertexBuffer : public ZUPlatformVertexBuffer
{
public:
  ~ZUD3DVertexBuffer() override;
  void Create(int32 inElementCount, int32 inElementSize, int32 inUsage) override;
  void Release() override;
  int32 Lock(int32 inOffset, int32 inSize, int32 inLockType) override;
  void Unlock() override;

  IDirect3DVertexBuffer9* mD3DVertexBuffer = nullptr;
};

class ZUD3DIndexBuffer : public ZUPlatformIndexBuffer
{
public:
  ~ZUD3DIndexBuffer() override;
  // Element size 2 gives 16-bit indices, 4 gives 32-bit ones; anything else is refused.
  void Create(int32 inElementCount, int32 inElementSize, int32 inUsage) override;
  void Release() override;
  int32 Lock(int32 inOffset, int32 inSize, int32 inLockType) override;
  void Unlock() override;

  IDirect3DIndexBuffer9* mD3DIndexBuffer = nullptr;
};

// New, empty buffer objects (no device buffer until Create).
ZUPlatformVertexBuffer* ZRCreateVertexBuffer();
ZUPlatformIndexBuffer* ZRCreateIndexBuffer();
// Binds the buffer to the stream at offset 0 with its element size as stride; null binds nothing.
void ZRSetVertexBuffer(int32 inStreamIndex, ZUPlatformVertexBuffer* inBuffer);
void ZRSetIndexBuffer(ZUPlatformIndexBuffer* inBuffer);
