// Box soups for the solid-geometry tests: twelve triangles and six outward face planes of an
// axis-aligned box, in the face order of the box brush.
#pragma once

#include "engine/physics/CSGBoolOps.h"

// Builds a box as two triangles and one plane per face, added after whatever the output arrays
// already hold, and measures a soup's surface so that results can be compared by area.
inline void ZTAppendBoxSoup(const ZCVector3& inCenter, const ZCVector3& inHalf, ZCCSGTriangles& outTriangles,
                            ZCCSGPlanes& outPlanes)
{
  const ZCVector3 c[8] = {
      {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}};
  // Seen from outside, each face's corners run counter-clockwise, so (B - A) ^ (C - A) points
  // along the normal in the same row; keep both tables in step.
  const int faces[6][4] = {{0, 1, 2, 3}, {1, 5, 6, 2}, {2, 6, 7, 3}, {4, 7, 6, 5}, {4, 0, 3, 7}, {4, 5, 1, 0}};
  const ZCVector3 normals[6] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {-1, 0, 0}};
  const ZCVector2 uv[4] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
  auto at = [&](int inCorner)
  {
    return ZCVector3(inCenter.mX + c[inCorner].mX * inHalf.mX, inCenter.mY + c[inCorner].mY * inHalf.mY,
                     inCenter.mZ + c[inCorner].mZ * inHalf.mZ);
  };
  for (int f = 0; f < 6; ++f)
  {
    const int* q = faces[f];
    outTriangles.Append(ZCTexturedTriangle3(ZCTriangle3(at(q[0]), at(q[1]), at(q[2]), normals[f]), uv[0], uv[1], uv[2]));
    // Shares the diagonal q[0]-q[2] with the first triangle, so the pair covers the face without
    // overlap.
    outTriangles.Append(ZCTexturedTriangle3(ZCTriangle3(at(q[0]), at(q[2]), at(q[3]), normals[f]), uv[0], uv[2], uv[3]));
    outPlanes.Append(ZCPlane3(at(q[0]), normals[f]));
  }
}

inline float ZTSoupArea(const ZCCSGTriangles& inTriangles)
{
  float area = 0.0f;
  // The cross product's length is twice the triangle's area; for half size 2, twelve triangles of
  // 8 give 96.
  for (const ZCTexturedTriangle3& t : inTriangles)
    area += 0.5f * ((t.B - t.A) ^ (t.C - t.A)).GetLength();
  return area;
}
