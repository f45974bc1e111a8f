// The few rendering services the foundation calls. The foundation may not include the renderer,
// so these are hooks: declared and defined here, doing nothing until a higher module installs
// its handler at start-up (tools and unit tests never do):
//   ZRUnbindAll             d3d/D3D.cpp installs ZRUnbindAllFromDevice (D3DRenderFunctions.cpp)
//                           while the device exists (ZRCreateDevice to ZRShutdownDevice);
//   ZRDrawDebugLine/Box     the engine object's Init installs the debug batch's handlers
//                           (ZRInstallDebugDrawHandlers, engine/render/DebugDraw.cpp).
// Every other ZR function is a renderer function with one definition, beside its header: the
// device, frame and start-up pictures in d3d/D3D.cpp, draw and render states in
// d3d/D3DRenderFunctions.cpp, buffers in d3d/D3DGraphicsBuffers.cpp, shader constants in
// d3d/D3DShaders.cpp; the start-up screen sequence (ZRPrepAndShow...) in
// engine/core/EngineStartup.cpp.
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
