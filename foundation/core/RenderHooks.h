// Debug drawing entry points the foundation calls. The renderer owns the batch these shapes go
// to; it installs its handlers at start-up. Until then (tools, unit tests) the calls do nothing.
#pragma once

#include "foundation/math/ZarnithMath.h"

typedef void (*ZRDebugLineHandler)(const ZCVector3& inA, const ZCVector3& inB,
                                   const ZCByteColor& inColor);
typedef void (*ZRDebugBoxHandler)(const ZCVector3& inMin, const ZCVector3& inMax,
                                  const ZCByteColor& inColor);

// Appends one coloured 3D line to the frame's debug-draw batch.
void ZRDrawDebugLine(const ZCVector3& inA, const ZCVector3& inB, const ZCByteColor& inColor);

// Appends the twelve edges of the axis-aligned box spanned by the two points.
void ZRDrawDebugBox(const ZCVector3& inMin, const ZCVector3& inMax, const ZCByteColor& inColor);

// Installs the handlers behind the two calls above; null restores the do-nothing default.
void ZRSetDebugDrawHandlers(ZRDebugLineHandler inLine, ZRDebugBoxHandler inBox);
