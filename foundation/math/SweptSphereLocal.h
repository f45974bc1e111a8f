// Quadratics shared by the moving-sphere tests of triangles, faces and box hulls.
#pragma once

#include "foundation/math/IntersectionTests.h"
#include "foundation/math/ZarnithMath.h"

namespace ZSweptSphere
{
// Times at which a sphere of radius inRadius, centre inCenter + t * inMove, touches the point
// inPoint. False unless the discriminant is strictly positive (a zero move never touches).
inline bool SolvePoint(const ZCVector3& inCenter, float inRadius, const ZCVector3& inMove,
                       const ZCVector3& inPoint, float& outTMin, float& outTMax)
{
  const ZCVector3 fromPoint = inCenter - inPoint;
  const float a = inMove.Dot(inMove);
  const float b = 2.0f * inMove.Dot(fromPoint);
  const float c = fromPoint.Dot(fromPoint) - inRadius * inRadius;
  return ZFSolveQuadratic(a, b, c, outTMin, outTMax) == 2;
}

// Times at which the moving centre is at distance inRadius from the line through inStart
// along inEdge. Also gives the pieces needed to place the centre's projection on the edge:
// s(t) = (t * outEM - outEW) / outEE. False for a degenerate edge, a move parallel to the edge
// and a discriminant that is not strictly positive.
inline bool SolveEdge(const ZCVector3& inCenter, float inRadius, const ZCVector3& inMove,
                      const ZCVector3& inStart, const ZCVector3& inEdge, float& outTMin, float& outTMax,
                      float& outEE, float& outEW, float& outEM)
{
  const ZCVector3 w = inStart - inCenter;
  const float ee = inEdge.Dot(inEdge);
  const float ew = inEdge.Dot(w);
  const float em = inEdge.Dot(inMove);
  const float a = em * em - inMove.Dot(inMove) * ee;
  const float b = 2.0f * ee * inMove.Dot(w) - 2.0f * em * ew;
  const float c = (inRadius * inRadius - w.Dot(w)) * ee + ew * ew;
  if (ee == 0.0f || a == 0.0f)
    return false;
  if (ZFSolveQuadratic(a, b, c, outTMin, outTMax) != 2)
    return false;
  outEE = ee;
  outEW = ew;
  outEM = em;
  return true;
}

// Coordinates (u towards C, v towards B) of the point's projection into the plane of the
// triangle A, B, C. False for a degenerate triangle.
inline bool GetProjectedCoordinates(const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC,
                                    const ZCVector3& inPoint, float& outU, float& outV)
{
  const ZCVector3 eC = inC - inA;
  const ZCVector3 eB = inB - inA;
  const ZCVector3 eP = inPoint - inA;
  const float dCC = eC.Dot(eC);
  const float dCB = eC.Dot(eB);
  const float dCP = eC.Dot(eP);
  const float dBB = eB.Dot(eB);
  const float dBP = eB.Dot(eP);
  const float det = dCC * dBB - dCB * dCB;
  if (det == 0.0f)
    return false;
  const float inv = 1.0f / det;
  outU = (dBB * dCP - dCB * dBP) * inv;
  outV = (dCC * dBP - dCB * dCP) * inv;
  return true;
}
}  // namespace ZSweptSphere
