// The few rendering services the foundation calls. The renderer installs its handlers at
// start-up; until then (tools, unit tests) the calls do nothing.
#pragma once

#include "foundation/math/ZarnithMath.h"

typedef void (*ZRDebugLineHandler)(const ZCVector3& inA, const ZCVector3& inB, const ZCByteColor& inColor);
typedef void (*ZRDebugBoxHandler)(const ZCVector3& inMin, const ZCVector3& inMax, const ZCByteColor& inColor);

// Appends one coloured 3D line to the frame's debug-draw batch.
void ZRDrawDebugLine(const ZCVector3& inA, const ZCVector3& inB, const ZCByteColor& inColor);

// Appends the twelve edges of the axis-aligned box spanned by the two points.
void ZRDrawDebugBox(const ZCVector3& inMin, const ZCVector3& inMax, const ZCByteColor& inColor);

// Installs the handlers behind the two calls above; null restores the do-nothing default.
void ZRSetDebugDrawHandlers(ZRDebugLineHandler inLine, ZRDebugBoxHandler inBox);

// Set for the duration of the material-usage caching pass.
extern int32 gIsCachingMaterialUsage;

// Drops every resource bound to the render device; the collector calls it before objects are
// destroyed.
void ZRUnbindAll();
typedef void (*ZFUnbindAllHook)();
// Installs the renderer's unbinding (null removes it); returns the previous hook.
ZFUnbindAllHook ZRSetUnbindAllHook(ZFUnbindAllHook inHook);
