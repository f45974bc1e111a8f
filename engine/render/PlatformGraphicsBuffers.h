// Engine-side graphics buffers: vertex and index data the device draws from. The platform
// back end supplies the classes that hold a device buffer (ZRCreateVertexBuffer,
// ZRCreateIndexBuffer); owners create, fill through a lock, bind, and release before a device
// reset (every device buffer lives in the default pool).
//
// Lock types: 0 and 2 plain, 1 read-only, 3 no-overwrite, 4 discard. Usage bit 0: dynamic.
#pragma once

#include "foundation/core/ZarnithTypes.h"

class ZUPlatformGraphicsBuffer
{
public:
  ZUPlatformGraphicsBuffer() = default;
  ZUPlatformGraphicsBuffer(const ZUPlatformGraphicsBuffer&) = delete;
  ZUPlatformGraphicsBuffer& operator=(const ZUPlatformGraphicsBuffer&) = delete;
  // A buffer must not be destroyed while locked.
  virtual ~ZUPlatformGraphicsBuffer();

  virtual void Create(int32 inElementCount, int32 inElementSize, int32 inUsage) = 0;
  virtual void Release() = 0;
  // An offset and size of 0 lock the whole buffer; 0 on success.
  virtual int32 Lock(int32 inOffset, int32 inSize, int32 inLockType) = 0;
  virtual void Unlock() = 0;

  // Release then Create with the given values.
  void Recreate(int32 inElementCount, int32 inElementSize, int32 inUsage);

  // Start of the locked range while a lock is held, else null.
  void* mLockedBufferArea = nullptr;
  // Bytes per element; the stream stride when bound; 2 or 4 for index buffers.
  int32 mElementSize = 0;
  int32 mElementCount = 0;
};

class ZUPlatformVertexBuffer : public ZUPlatformGraphicsBuffer
{
};

class ZUPlatformIndexBuffer : public ZUPlatformGraphicsBuffer
{
};
