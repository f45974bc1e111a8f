// Boolean operations on triangle soups clipped against convex plane sets: exact for convex
// brushes only. Triangles are textured (three texture coordinates each); planes point out of the
// solid.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/math/Plane3.h"

using ZCCSGTriangles = ZUArray<ZCTexturedTriangle3>;
using ZCCSGPlanes = ZUArray<ZCPlane3>;

// One plane per triangle can split a soup many times: a list grows no further past this.
constexpr int32 kCSGMaxTriangles = 1000000;

// Mode 0 keeps the parts outside the plane set, mode 1 those inside; a triangle on a plane counts
// as outside in mode 0 and goes on to the next plane in mode 1. Any other mode adds nothing.
// ioIn is consumed (emptied). Answers false when out would pass kCSGMaxTriangles (it then holds
// what it had).
bool ZFCSGClipTriangles(int32 inMode, ZCCSGTriangles& ioOut, ZCCSGTriangles& ioIn, const ZCCSGPlanes& inPlanes);
// Op 2: A minus B (B's parts inside A flipped, then A's parts outside B); any other op clips each
// soup by the other's planes in that mode (0 union, 1 intersection). The input soups are consumed.
// Answers false when the limit was reached.
bool ZFCSGBoolOp(ZCCSGTriangles& ioTrianglesA, const ZCCSGPlanes& inPlanesA, ZCCSGTriangles& ioTrianglesB,
                 const ZCCSGPlanes& inPlanesB, int32 inOp, ZCCSGTriangles& ioOut);
// In place: the normal negated, the second and third corners swapped with their coordinates.
void ZFCSGFlipTriangles(ZCCSGTriangles& ioTriangles);
// Appends one plane per triangle: its first corner and its normal.
void ZFCSGPlanesOfTriangles(const ZCCSGTriangles& inTriangles, ZCCSGPlanes& outPlanes);
