// Planes: distances, mirroring, classification of points, triangles and polygons, and the split
// of triangles and convex polygons into the pieces in front of and behind the plane.
//
// Classification codes: 0 on the plane, 1 behind, 2 in front, 3 spanning. Distances within
// 0.0001 of the plane count as on it. The normal is expected to be of unit length; with a
// longer normal every distance and tolerance is measured in units of that length.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/math/Geometry.h"
#include "foundation/math/ZarnithMath.h"

// A triangle followed by one texture coordinate per corner, in corner order.
struct ZCTexturedTriangle3 : ZCTriangle3
{
  ZCVector2 texCoords[3];

  ZCTexturedTriangle3() = default;
  ZCTexturedTriangle3(const ZCTriangle3& inTriangle, const ZCVector2& inA, const ZCVector2& inB,
                      const ZCVector2& inC)
      : ZCTriangle3(inTriangle), texCoords{inA, inB, inC}
  {
  }
};

// Where a plane cuts a closed polygon: the indices of the vertices that start the two crossing
// edges, the crossing points and whether each lies on a vertex. middleIsBack tells on which
// side the vertices first + 1 ... second lie.
struct ZCPolygonCrossings
{
  int first;
  ZCVector3 firstPoint;
  bool firstAtVertex;
  int second;
  ZCVector3 secondPoint;
  bool secondAtVertex;
  bool middleIsBack;
};

struct ZCPlane3
{
  ZCVector3 point;
  ZCVector3 normal;

  ZCPlane3() = default;
  constexpr ZCPlane3(const ZCVector3& inPoint, const ZCVector3& inNormal) : point(inPoint), normal(inNormal)
  {
  }

  // Signed: positive in front.
  float GetDistance(const ZCVector3& inPoint) const { return normal.Dot(inPoint - point); }

  ZCVector3& MirrorPoint(const ZCVector3& inPoint, ZCVector3& outPoint) const
  {
    outPoint = inPoint - normal * (2.0f * GetDistance(inPoint));
    return outPoint;
  }
  ZCVector3& MirrorDirection(const ZCVector3& inDirection, ZCVector3& outDirection) const
  {
    outDirection = inDirection - normal * (2.0f * inDirection.Dot(normal));
    return outDirection;
  }

  // Writes the corners' distances (snapped to 0 within 0.0001) and returns the code.
  int ClassifyTriangle(const ZCVector3 inCorners[3], ZCVector3& outDistances) const;
  // Points within 0.0001 of the plane are ignored; an empty polygon is 0.
  int ClassifyPolygon(const ZUArray<ZCVector3>& inPoints) const;

  // Appends the pieces to the lists (never clears them). A triangle in the plane is dropped
  // from both; the returned code tells the caller. Pieces keep the winding and the normal.
  int SplitTriangle(const ZCTriangle3& inTriangle, ZUArray<ZCTriangle3>& ioFront,
                    ZUArray<ZCTriangle3>& ioBack) const;
  int SplitTexturedTriangle(const ZCTexturedTriangle3& inTriangle, ZUArray<ZCTexturedTriangle3>& ioFront,
                            ZUArray<ZCTexturedTriangle3>& ioBack) const;

  // The parameter t where start + t * direction meets the plane. False when the direction is
  // parallel within the tolerance, or t < 0, or t >= length + tolerance.
  bool GetLineIntersection(const ZCVector3& inStart, const ZCVector3& inDirection, float& outT,
                           float inLength, float inTolerance) const;
  // The same, writing the point; the point is untouched on a miss.
  bool GetSegmentIntersectionPoint(const ZCVector3& inStart, const ZCVector3& inDirection,
                                   ZCVector3& outPoint, float inLength, float inTolerance) const;

  // The two edges of a closed convex polygon that the plane crosses. False when it does not
  // cut the polygon in two (wholly on one side, or touching it at one vertex or edge).
  bool FindPolygonCrossings(const ZUArray<ZCVector3>& inPolygon, ZCPolygonCrossings& outCrossings) const;
  // Appends the two parts to the out polygons; crossings at vertices are not duplicated.
  bool SplitPolygon(const ZUArray<ZCVector3>& inPolygon, ZUArray<ZCVector3>& outFront,
                    ZUArray<ZCVector3>& outBack) const;
};

// ioValue becomes inTarget when it lies within inTolerance of it.
inline void ZFSnapToValue(float& ioValue, float inTarget, float inTolerance)
{
  if (std::fabs(ioValue - inTarget) <= inTolerance)
    ioValue = inTarget;
}

// 1 positive, 2 negative, 0 otherwise (zero or not a number).
inline int ZFGetSignCode(float inValue)
{
  if (inValue > 0.0f)
    return 1;
  if (inValue < 0.0f)
    return 2;
  return 0;
}

// True when two of the three distances have opposite signs.
inline bool ZFIsSpanning(const ZCVector3& inDistances)
{
  const int codes = (1 << ZFGetSignCode(inDistances.mX)) | (1 << ZFGetSignCode(inDistances.mY)) |
                    (1 << ZFGetSignCode(inDistances.mZ));
  return (codes & 6) == 6;
}

// abs(b - a) within the tolerance on all three axes.
inline bool ZFIsNearlyEqualVector(const ZCVector3& inA, const ZCVector3& inB, float inTolerance)
{
  return std::fabs(inB.mX - inA.mX) <= inTolerance && std::fabs(inB.mY - inA.mY) <= inTolerance &&
         std::fabs(inB.mZ - inA.mZ) <= inTolerance;
}

// Weights of A, B and C for a point. The areas are unsigned, so the weights are the true
// barycentric ones only for points inside the triangle.
ZCVector3& ZFGetBarycentricCoordinates(ZCVector3& outWeights, const ZCVector3& inA, const ZCVector3& inB,
                                       const ZCVector3& inC, const ZCVector3& inPoint);

// Appends one triangle (normal computed) per three indices.
void ZFAppendTrianglesFromList(ZUArray<ZCTriangle3>& outTriangles, const ZUArray<int>& inIndices,
                               const ZUArray<ZCVector3>& inVertices);
