// Build method 1, the flat triangle flood fill: a grid of equilateral triangles grown outward
// from the nav-mesh donk, generation by generation, leaving out triangles that touch obstacles.
// The operations are those of ZCMBFlatTriangleFloodFill and ZCNMBFloodFillFaceInfo
// (NavMeshDonk.h).
#pragma once

#include "engine/nav/NavMeshDonk.h"

// How many triangles a flood fill of these settings lays at most (the disc of the bound radius,
// widened by one triangle, over a triangle's area); infinite for a zero grid size.
double ZFNavEstimateFloodFillTriangles(float inFaceIncircleRadiusMin, float inMeshBoundingRadius);
