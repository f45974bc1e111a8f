// Triangle and face helpers: point containment, barycentric weights, corner matching, sphere
// tests against triangles and faces, and triangles built from index lists.

#include "foundation/core/TextWriter.h"
#include "foundation/math/Plane3.h"
#include "foundation/math/SweptSphereLocal.h"

using namespace ZSweptSphere;

namespace
{
// Both index widths (mesh sections keep int, collision meshes 16-bit) share one check.
template <class TIndex>
void SetCornersFromIndices(ZCTriangle3& ioTriangle, const ZUArray<TIndex>& inIndices,
                           const ZUArray<ZCVector3>& inVertices, int inFirst)
{
  // An index position past the end of the index list is as invalid as a bad vertex index.
  bool valid = inFirst >= 0 && inFirst <= inIndices.GetLength() - 3;
  for (int k = 0; valid && k < 3; ++k)
  {
    const int index = inIndices[inFirst + k];
    valid = index >= 0 && index < inVertices.GetLength();
  }

  if (valid)
  {
    ioTriangle.A = inVertices[inIndices[inFirst]];
    ioTriangle.B = inVertices[inIndices[inFirst + 1]];
    ioTriangle.C = inVertices[inIndices[inFirst + 2]];
  }
  else
  {
    ZFPrintf(gTextWriter,
             u"Warning: Tried to create a triangle from index and vertex buffers with invalid indices");
    ioTriangle.A = ZCVector3(1.0f, 0.0f, 0.0f);
    ioTriangle.B = ZCVector3(0.0f, 1.0f, 0.0f);
    ioTriangle.C = ZCVector3(0.0f, 0.0f, 1.0f);
  }
}
}  // namespace

ZCTriangle3::ZCTriangle3(const ZUArray<int>& inIndices, const ZUArray<ZCVector3>& inVertices, int inFirst,
                         bool inCalculateNormal)
{
  SetCornersFromIndices(*this, inIndices, inVertices, inFirst);
  if (inCalculateNormal)
    CalculateNormal();
}

ZCTriangle3::ZCTriangle3(const ZUArray<int16>& inIndices, const ZUArray<ZCVector3>& inVertices, int inFirst,
                         bool inCalculateNormal)
{
  SetCornersFromIndices(*this, inIndices, inVertices, inFirst);
  if (inCalculateNormal)
    CalculateNormal();
}

bool ZCTriangle3::ContainsProjectedPoint(const ZCVector3& inPoint) const
{
  float u, v;
  if (!GetProjectedCoordinates(A, B, C, inPoint, u, v))
    return false;
  return u > 0.0f && v > 0.0f && u + v < 1.0f;
}

ZCVector3& ZFGetBarycentricCoordinates(ZCVector3& outWeights, const ZCVector3& inA, const ZCVector3& inB,
                                       const ZCVector3& inC, const ZCVector3& inPoint)
{
  const ZCVector3 n = (inB - inA) ^ (inC - inA);
  const float inv = 1.0f / n.GetLength();
  const ZCVector3 fromA = inPoint - inA;
  const float wC = (fromA ^ (inB - inA)).GetLength() * inv;
  const float wB = (fromA ^ (inC - inA)).GetLength() * inv;
  outWeights = ZCVector3(1.0f - wB - wC, wB, wC);
  return outWeights;
}

bool ZCTriangle3::HasSameCorners(const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC,
                                 float inTolerance) const
{
  const ZCVector3* mine[3] = {&A, &B, &C};
  for (const ZCVector3* corner : mine)
  {
    if (!ZFIsNearlyEqualVector(*corner, inA, inTolerance) &&
        !ZFIsNearlyEqualVector(*corner, inB, inTolerance) &&
        !ZFIsNearlyEqualVector(*corner, inC, inTolerance))
      return false;
  }
  return true;
}

ZCVector3 ZCTriangle3::GetInnerPoint() const
{
  // The midpoint between A and the middle of BC.
  return A + ((B + (C - B) / 2.0f) - A) / 2.0f;
}

void ZFAppendTrianglesFromList(ZUArray<ZCTriangle3>& outTriangles, const ZUArray<int>& inIndices,
                               const ZUArray<ZCVector3>& inVertices)
{
  const int count = inIndices.GetLength();
  for (int i = 0; i < count - 2; i += 3)
    outTriangles.Append(ZCTriangle3(inIndices, inVertices, i, true));
}

bool ZCTriangle3::IntersectsSphere(const ZCVector3& inCenter, float inRadius, float& outDistance,
                                   float inMaxDistance) const
{
  const float d = normal.Dot(inCenter - A);
  outDistance = std::fabs(d);
  if (inRadius < outDistance || outDistance > inMaxDistance)
    return false;

  // The sphere cuts the plane in a circle around the centre's foot point. Separating axes in
  // the plane: the three edge normals and the directions from the circle's centre to the
  // corners.
  const ZCVector3 foot = inCenter - normal * d;
  const float circleRadius = ZFSqrt(inRadius * inRadius - outDistance * outDistance);
  const ZCVector3 axes[6] = {normal ^ (B - A), normal ^ (C - B), normal ^ (A - C),
                             A - foot,         B - foot,         C - foot};
  for (const ZCVector3& axis : axes)
  {
    const float centre = axis.Dot(foot);
    const float reach = circleRadius * axis.GetLength();
    const float a = axis.Dot(A);
    const float b = axis.Dot(B);
    const float c = axis.Dot(C);
    const float lo = ZFMin(ZFMin(a, b), c);
    const float hi = ZFMax(ZFMax(a, b), c);
    if (centre + reach < lo || centre - reach > hi)
      return false;
  }
  return true;
}

bool ZCTriangle3::PerformSweptSphereCheck(const ZCVector3& inCenter, float inRadius, const ZCVector3& inMove,
                                          ZCVector3& outContact, float& outT) const
{
  const float nd = normal.Dot(inMove);
  if (nd == 0.0f)
    return false;
  const float d = normal.Dot(inCenter) - normal.Dot(A);

  // The sphere must approach the front side and reach the plane within the move.
  float t0 = (inRadius - d) / nd;
  float t1 = (-inRadius - d) / nd;
  if (!(t1 >= 0.0f && t0 <= 1.0f && t1 >= t0))
    return false;
  t0 = ZFClamp(t0, 0.0f, 1.0f);

  const ZCVector3 touch = inCenter - normal * inRadius + inMove * t0;
  if (ContainsProjectedPoint(touch))
  {
    outContact = touch;
    outT = t0;
    return true;
  }

  // A corner or edge the sphere reached only before the move began (both roots negative) is
  // behind it, not a contact.
  bool result = false;
  float cornerTime = 2.0f;
  const ZCVector3* corners[3] = {&A, &B, &C};
  for (const ZCVector3* corner : corners)
  {
    float tMin, tMax;
    if (!SolvePoint(inCenter, inRadius, inMove, *corner, tMin, tMax) || tMax < 0.0f)
      continue;
    const float m = ZFMax(tMin, 0.0f);
    if (m < cornerTime)
    {
      cornerTime = m;
      outContact = *corner;
      outT = m;
      result = true;
    }
  }

  float edgeTime = 2.0f;
  const ZCVector3* edgeStart = nullptr;
  ZCVector3 edge(0.0f, 0.0f, 0.0f);
  float edgeS = 0.0f;
  for (int k = 0; k < 3; ++k)
  {
    const ZCVector3& v = *corners[k];
    const ZCVector3 e = *corners[(k + 1) % 3] - v;
    float tMin, tMax, ee, ew, em;
    if (!SolveEdge(inCenter, inRadius, inMove, v, e, tMin, tMax, ee, ew, em) || tMax < 0.0f)
      continue;
    const float m = ZFMax(tMin, 0.0f);
    if (m >= edgeTime)
      continue;
    const float s = (m * em - ew) / ee;
    if (s >= 0.0f && s <= 1.0f)
    {
      edgeTime = m;
      edgeStart = &v;
      edge = e;
      edgeS = s;
    }
  }

  if (edgeStart && edgeTime < cornerTime)
  {
    outContact = *edgeStart + edge * edgeS;
    outT = edgeTime;
    result = true;
  }
  return result;
}

bool ZCBoxFace3::ContainsProjectedPoint(const ZCVector3& inPoint) const
{
  // Inside one of the triangles (P0, P1, P3) and (P1, P2, P3), or on the diagonal P1-P3 they
  // share: only the face's outline is outside. Each triangle therefore counts its diagonal side
  // as inside, so a point on the diagonal is caught whichever way rounding leans.
  float u, v;
  if (GetProjectedCoordinates(P0, P1, P3, inPoint, u, v) && u > 0.0f && v > 0.0f && u + v <= 1.0f)
    return true;
  // In (P1, P2, P3) the diagonal is where the weight of P2 (v) is 0.
  return GetProjectedCoordinates(P1, P2, P3, inPoint, u, v) && u > 0.0f && v >= 0.0f && u + v < 1.0f;
}

bool ZCBoxFace3::PerformSweptSphereCheckWithEdges(const ZCVector3& inCenter, float inRadius,
                                                  const ZCVector3& inMove, ZCVector3& outContact,
                                                  float& outT) const
{
  // A move parallel to the face (or no move) never reaches its plane.
  const float nd = normal.Dot(inMove);
  if (nd == 0.0f)
    return false;
  const float dist = normal.Dot(inCenter - P0);
  float t0 = (inRadius - dist) / nd;
  float t1 = (-inRadius - dist) / nd;
  if (t1 < t0)
    ZFSwap(t0, t1);
  if (t1 < 0.0f || t0 > 1.0f)
    return false;
  t0 = ZFMax(t0, 0.0f);

  const ZCVector3 touch = inCenter - normal * inRadius + inMove * t0;
  if (ContainsProjectedPoint(touch))
  {
    outContact = touch;
    outT = ZFMax(t0 - 0.0001f / inMove.GetLength(), 0.0f);
    return true;
  }

  bool result = false;
  float cornerTime = 2.0f;
  const ZCVector3* corners[4] = {&P0, &P1, &P2, &P3};
  for (const ZCVector3* corner : corners)
  {
    float tMin, tMax;
    if (!SolvePoint(inCenter, inRadius, inMove, *corner, tMin, tMax))
      continue;
    if (tMax > -0.0001f && tMin < 1.0001f && tMin < cornerTime)
    {
      cornerTime = tMin;
      outContact = *corner;
      outT = tMin;
      result = true;
    }
  }

  float edgeTime = 2.0f;
  const ZCVector3* edgeStart = nullptr;
  ZCVector3 edge(0.0f, 0.0f, 0.0f);
  float edgeS = 0.0f;
  for (int k = 0; k < 4; ++k)
  {
    const ZCVector3& v = *corners[k];
    const ZCVector3 e = *corners[(k + 1) % 4] - v;
    float tMin, tMax, ee, ew, em;
    if (!SolveEdge(inCenter, inRadius, inMove, v, e, tMin, tMax, ee, ew, em))
      continue;
    if (!(tMax > 0.0f && tMin < 1.0f))
      continue;
    const float m = ZFMax(tMin, 0.0f);
    if (m >= edgeTime)
      continue;
    bool accepted;
    float s;
    if (tMin >= 0.0f)
    {
      s = (tMin * em - ew) / ee;
      accepted = s > -0.0001f && s < 1.0001f;
    }
    else
    {
      // Already within reach of the edge's line at the start: widen the edge by how deep the
      // sphere sits in the line's reach.
      s = (m * em - ew) / ee;
      const float mid = (tMin + tMax) * 0.5f;
      const float q = (m - mid) / (tMax - tMin);
      const float widen = q * q * inRadius / ZFSqrt(ee);
      accepted = s - widen < 1.0001f && s + widen > -0.0001f;
    }
    if (accepted)
    {
      edgeTime = m;
      edgeStart = &v;
      edge = e;
      edgeS = s;
    }
  }

  if (edgeStart && edgeTime < cornerTime)
  {
    outContact = *edgeStart + edge * edgeS;
    outT = edgeTime;
    result = true;
  }
  return result;
}
