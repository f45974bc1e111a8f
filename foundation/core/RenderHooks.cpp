// The hooks' do-nothing defaults and their setters; RenderHooks.h says who installs what.
#include "foundation/core/RenderHooks.h"

int32 gIsCachingMaterialUsage = 0;

namespace
{
// Constant-initialised, so drawing from a static initialiser or destructor is safe too.
constinit ZRDebugLineHandler sLineHandler = nullptr;
constinit ZRDebugBoxHandler sBoxHandler = nullptr;
constinit ZFUnbindAllHook sUnbindAllHook = nullptr;
}  // namespace

void ZRDrawDebugLine(const ZCVector3& inA, const ZCVector3& inB, const ZCByteColor& inColor)
{
  if (sLineHandler)
    sLineHandler(inA, inB, inColor);
}

void ZRDrawDebugBox(const ZCVector3& inMin, const ZCVector3& inMax, const ZCByteColor& inColor)
{
  if (sBoxHandler)
    sBoxHandler(inMin, inMax, inColor);
}

void ZRSetDebugDrawHandlers(ZRDebugLineHandler inLine, ZRDebugBoxHandler inBox)
{
  sLineHandler = inLine;
  sBoxHandler = inBox;
}

void ZRUnbindAll()
{
  if (sUnbindAllHook)
  {
    sUnbindAllHook();
  }
}

ZFUnbindAllHook ZRSetUnbindAllHook(ZFUnbindAllHook inHook)
{
  ZFUnbindAllHook previous = sUnbindAllHook;
  sUnbindAllHook = inHook;
  return previous;
}
