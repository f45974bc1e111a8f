// Boolean operations on triangle soups (see CSGBoolOps.h). Lists are swapped between two scratch
// lists per plane rather than copied.
#include "engine/physics/CSGBoolOps.h"

#include <utility>

namespace
{
bool OverLimit(const ZCCSGTriangles& inA, const ZCCSGTriangles& inB)
{
  return inA.GetLength() + inB.GetLength() > kCSGMaxTriangles;
}
}  // namespace

bool ZFCSGClipTriangles(int32 inMode, ZCCSGTriangles& ioOut, ZCCSGTriangles& ioIn, const ZCCSGPlanes& inPlanes)
{
  if (inMode != 0 && inMode != 1)
  {
    ioIn.Reset();
    return true;
  }
  if (inPlanes.IsEmpty())
  {
    // With no planes nothing bounds a solid, so mode 0 takes every triangle as outside and mode 1
    // takes none.
    if (inMode == 0)
    {
      if (OverLimit(ioOut, ioIn))
      {
        ioIn.Reset();
        return false;
      }
      for (const ZCTexturedTriangle3& triangle : ioIn)
        ioOut.Append(triangle);
    }
    ioIn.Reset();
    return true;
  }

  ZCCSGTriangles current;
  ZCCSGTriangles next;
  std::swap(current, ioIn);
  // Front pieces of mode 1 are dropped: they go to a scratch list emptied after each split.
  ZCCSGTriangles dropped;
  bool withinLimit = true;
  for (const ZCPlane3& plane : inPlanes)
  {
    for (const ZCTexturedTriangle3& triangle : current)
    {
      if (OverLimit(ioOut, next))
      {
        withinLimit = false;
        break;
      }
      // A piece in front of one plane is outside the whole convex solid, so mode 0 settles it in
      // ioOut at once; only what lies behind goes on to the next plane.
      ZCCSGTriangles& front = inMode == 0 ? ioOut : next;
      const int code = plane.SplitTexturedTriangle(triangle, inMode == 0 ? front : dropped, next);
      dropped.Reset();
      if (code == 0)
        front.Append(triangle);
    }
    current.Reset();
    std::swap(current, next);
    if (!withinLimit)
      break;
  }
  // What is left in current lies behind every plane. Mode 1 wants just that; in mode 0 it is the
  // inside part and is let go.
  if (inMode == 1 && withinLimit)
  {
    if (OverLimit(ioOut, current))
      withinLimit = false;
    else
      for (const ZCTexturedTriangle3& triangle : current)
        ioOut.Append(triangle);
  }
  return withinLimit;
}

bool ZFCSGBoolOp(ZCCSGTriangles& ioTrianglesA, const ZCCSGPlanes& inPlanesA, ZCCSGTriangles& ioTrianglesB,
                 const ZCCSGPlanes& inPlanesB, int32 inOp, ZCCSGTriangles& ioOut)
{
  if (inOp == 2)
  {
    ZCCSGTriangles insideA;
    const bool first = ZFCSGClipTriangles(1, insideA, ioTrianglesB, inPlanesA);
    // B's surface inside A becomes the wall of the hole, so it has to face the other way.
    ZFCSGFlipTriangles(insideA);
    for (const ZCTexturedTriangle3& triangle : insideA)
      ioOut.Append(triangle);
    const bool second = first && ZFCSGClipTriangles(0, ioOut, ioTrianglesA, inPlanesB);
    // When the first clip fails the second is not called, so A is emptied here to keep both inputs
    // consumed.
    ioTrianglesA.Reset();
    return second;
  }
  const bool first = ZFCSGClipTriangles(inOp, ioOut, ioTrianglesA, inPlanesB);
  const bool second = first && ZFCSGClipTriangles(inOp, ioOut, ioTrianglesB, inPlanesA);
  ioTrianglesB.Reset();
  return second;
}

void ZFCSGFlipTriangles(ZCCSGTriangles& ioTriangles)
{
  for (ZCTexturedTriangle3& triangle : ioTriangles)
  {
    triangle.normal = -triangle.normal;
    // Swapping two corners reverses (B - A) x (C - A), so the winding agrees with the negated
    // normal.
    std::swap(triangle.B, triangle.C);
    std::swap(triangle.texCoords[1], triangle.texCoords[2]);
  }
}

void ZFCSGPlanesOfTriangles(const ZCCSGTriangles& inTriangles, ZCCSGPlanes& outPlanes)
{
  // Coplanar triangles are not merged: a cube of 12 triangles gives 12 planes, two for each face.
  for (const ZCTexturedTriangle3& triangle : inTriangles)
    outPlanes.Append(ZCPlane3(triangle.A, triangle.normal));
}
