/*
 * Keeps what is common to device buffers: destruction expects no open lock, and Recreate replaces
 * the contents.
 */
#include "engine/render/PlatformGraphicsBuffers.h"

#include "foundation/core/GlobalFunctions.h"

ZUPlatformGraphicsBuffer::~ZUPlatformGraphicsBuffer()
{
  ZFAssert(!mLockedBufferArea);
}

void ZUPlatformGraphicsBuffer::Recreate(int32 inElementCount, int32 inElementSize, int32 inUsage)
{
  Release();
  Create(inElementCount, inElementSize, inUsage);
}
