// Face merging and mesh clean-up of both build methods, and the polygon helpers they judge a
// merged outline with. The passes themselves are operations of ZCNavMeshBuilder (NavMeshDonk.h).
#pragma once

#include "engine/nav/NavMeshDonk.h"

// Convex when every turn of the outline has the signs, per component, of the turn at vertex 0;
// straight runs are allowed, a fold back is not.
bool ZFIsConvexPolygon(const ZUArray<ZCVector3>& inPoints);
// The x-y area (z ignored).
float ZFGetPolygonArea(const ZUArray<ZCVector3>& inPoints);
// Shortest and longest distance between vertices that are not neighbours; both -1 for a triangle.
void ZFGetPolygonDiagonalRange(const ZUArray<ZCVector3>& inPoints, float& outShortest, float& outLongest);
