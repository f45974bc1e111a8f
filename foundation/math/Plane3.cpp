// Plane classification of triangles and polygons, and the split of a triangle by a plane.

#include "foundation/math/Plane3.h"

namespace
{
// Serves two purposes: a distance to the plane, and the slack that the cuts pass to
// GetLineIntersection for the slope and for t.
const float kOnPlaneTolerance = 0.0001f;

ZCVector2 LerpTexCoord(const ZCVector2& inFrom, const ZCVector2& inTo, float inT)
{
  return ZCVector2(inFrom.mX + (inTo.mX - inFrom.mX) * inT, inFrom.mY + (inTo.mY - inFrom.mY) * inT);
}

// Weights both ends, so t = 1 gives inEnd itself, whereas LerpTexCoord can miss its far end by a
// rounding step.
ZCVector2 BlendTexCoord(const ZCVector2& inStart, const ZCVector2& inEnd, float inT)
{
  const float s = 1.0f - inT;
  return ZCVector2(inStart.mX * s + inEnd.mX * inT, inStart.mY * s + inEnd.mY * inT);
}

ZCTexturedTriangle3 MakePiece(const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC,
                              const ZCVector2& inWA, const ZCVector2& inWB, const ZCVector2& inWC,
                              const ZCVector3& inNormal)
{
  return ZCTexturedTriangle3(ZCTriangle3(inA, inB, inC, inNormal), inWA, inWB, inWC);
}

// Distances are snapped, so a corner off the plane is behind exactly when its distance is
// negative.
int SideCode(float inDistance)
{
  return inDistance < 0.0f ? 1 : 2;
}
}  // namespace

// Snapping comes before the tests, so callers may compare the returned distances with 0 exactly.
// Raw distances (0.00005, 2, -1) become (0, 2, -1) and give 3.
int ZCPlane3::ClassifyTriangle(const ZCVector3 inCorners[3], ZCVector3& outDistances) const
{
  float d[3];
  for (int i = 0; i < 3; ++i)
  {
    d[i] = normal.Dot(inCorners[i] - point);
    ZFSnapToValue(d[i], 0.0f, kOnPlaneTolerance);
  }
  outDistances = ZCVector3(d[0], d[1], d[2]);

  // Must come first: a spanning triangle also has a positive corner and would pass the next test
  // as 2.
  if (ZFIsSpanning(outDistances))
    return 3;
  if (d[0] > 0.0f || d[1] > 0.0f || d[2] > 0.0f)
    return 2;
  if (d[0] < 0.0f || d[1] < 0.0f || d[2] < 0.0f)
    return 1;
  return 0;
}

// Stops at the first point that lies opposite an earlier one, so later points cannot change a
// result of 3.
int ZCPlane3::ClassifyPolygon(const ZUArray<ZCVector3>& inPoints) const
{
  bool anyFront = false;
  bool anyBack = false;
  for (const ZCVector3& p : inPoints)
  {
    const float d = GetDistance(p);
    if (ZFIsNearlyEqual(d, 0.0f, kOnPlaneTolerance))
      continue;
    if (d > 0.0f)
    {
      if (anyBack)
        return 3;
      anyFront = true;
    }
    else
    {
      if (anyFront)
        return 3;
      anyBack = true;
    }
  }
  if (anyFront)
    return 2;
  if (anyBack)
    return 1;
  return 0;
}

bool ZCPlane3::GetLineIntersection(const ZCVector3& inStart, const ZCVector3& inDirection, float& outT,
                                   float inLength, float inTolerance) const
{
  const float nd = inDirection.Dot(normal);
  if (std::fabs(nd) <= inTolerance)
    return false;
  // The start's distance divided by the distance lost per unit of t. A start 2 in front with nd =
  // -4 gives t = 0.5.
  const float t = -(inStart.Dot(normal) - point.Dot(normal)) / nd;
  // t counts multiples of inDirection, so a caller that passes end - start as the direction passes
  // 1 as the length. The slack applies at the far end only; a t just below 0 is a miss.
  if (t < 0.0f || t >= inLength + inTolerance)
    return false;
  outT = t;
  return true;
}

bool ZCPlane3::GetSegmentIntersectionPoint(const ZCVector3& inStart, const ZCVector3& inDirection,
                                           ZCVector3& outPoint, float inLength, float inTolerance) const
{
  float t;
  if (!GetLineIntersection(inStart, inDirection, t, inLength, inTolerance))
    return false;
  outPoint = inStart + inDirection * t;
  return true;
}

int ZCPlane3::SplitTexturedTriangle(const ZCTexturedTriangle3& inTriangle,
                                    ZUArray<ZCTexturedTriangle3>& ioFront,
                                    ZUArray<ZCTexturedTriangle3>& ioBack) const
{
  const ZCVector3 v[3] = {inTriangle.A, inTriangle.B, inTriangle.C};
  const ZCVector2* w = inTriangle.texCoords;
  const ZCVector3& n = inTriangle.normal;

  ZCVector3 distances;
  const int code = ClassifyTriangle(v, distances);
  const float d[3] = {distances.mX, distances.mY, distances.mZ};

  switch (code)
  {
    case 1:
      ioBack.Append(inTriangle);
      return 1;
    case 2:
      ioFront.Append(inTriangle);
      return 2;
    case 3:
      break;
    default:
      return 0;
  }

  auto listOf = [&](float inDistance) -> ZUArray<ZCTexturedTriangle3>&
  { return inDistance < 0.0f ? ioBack : ioFront; };

  // One corner on the plane: cut the opposite edge once.
  for (int r = 0; r < 3; ++r)
  {
    // The exact test works because ClassifyTriangle snapped the distances. In a spanning triangle
    // one corner is in front and one behind, so at most one corner can be 0 and the other two are
    // then on opposite sides.
    if (d[r] != 0.0f)
      continue;
    const int i = (r + 1) % 3;
    const int j = (r + 2) % 3;
    float t;
    if (!GetLineIntersection(v[i], v[j] - v[i], t, 1.0f, kOnPlaneTolerance))
    {
      // Only rounding can reject this cut (the two other corners lie on opposite sides);
      // keep the triangle whole rather than cut at an unknown point.
      listOf(d[i]).Append(inTriangle);
      return SideCode(d[i]);
    }
    const ZCVector3 x = v[i] + (v[j] - v[i]) * t;
    const ZCVector2 wx = LerpTexCoord(w[i], w[j], t);
    // Both pieces start at the corner on the plane and follow the old winding. Distances (0, 2,
    // -2) give t = 0.5 on edge BC: A, B, x goes to the front and A, x, C to the back.
    listOf(d[i]).Append(MakePiece(v[r], v[i], x, w[r], w[i], wx, n));
    listOf(d[j]).Append(MakePiece(v[r], x, v[j], w[r], wx, w[j], n));
    return 3;
  }

  // No corner on the plane: two edges are crossed. Edge k runs from corner k to corner k + 1.
  ZCVector3 cut[3];
  ZCVector2 cutTex[3];
  bool crossed[3] = {false, false, false};
  // Stores the cut under the index of the edge's start corner. Along an edge, nd is the end
  // distance minus the start distance, so corner distances 1 and 2 give t = -1 and no cut, while 1
  // and -1 give t = 0.5.
  auto tryEdge = [&](int inEdge)
  {
    const int s = inEdge;
    const int e = (inEdge + 1) % 3;
    float t;
    if (!GetLineIntersection(v[s], v[e] - v[s], t, 1.0f, kOnPlaneTolerance))
      return false;
    cut[inEdge] = v[s] + (v[e] - v[s]) * t;
    cutTex[inEdge] = BlendTexCoord(w[s], w[e], t);
    crossed[inEdge] = true;
    return true;
  };

  const bool firstEdgeCrossed = tryEdge(0);
  bool secondFound;
  // If edge 0 is cut, corner 2 sides with one of its ends, so one more cut on edge 1 or 2
  // completes the pair. Without a cut on edge 0, both other edges are needed.
  if (firstEdgeCrossed)
    secondFound = tryEdge(1) || tryEdge(2);
  else
    secondFound = tryEdge(1) && tryEdge(2);

  if (!secondFound)
  {
    // Rounding rejected a cut: keep the triangle whole instead of making slivers.
    const float side = firstEdgeCrossed ? d[2] : d[0];
    // With edge 0 cut, corners 0 and 1 are on opposite sides, so d[2] names the side that holds
    // two of the three corners.
    listOf(side).Append(inTriangle);
    return SideCode(side);
  }

  // The corner alone on its side, L, lies between the two crossed edges.
  int lone;
  // The lone corner is the one that both cut edges share: edges 0 and 1 meet at corner 1, edges 0
  // and 2 at corner 0, edges 1 and 2 at corner 2.
  if (crossed[0] && crossed[1])
    lone = 1;
  else if (crossed[0] && crossed[2])
    lone = 0;
  else
    lone = 2;
  const int n1 = (lone + 1) % 3;   // after L in winding order
  const int n2 = (lone + 2) % 3;   // before L
  const ZCVector3& p = cut[lone];  // on edge L -> N1
  const ZCVector2& wp = cutTex[lone];
  const ZCVector3& q = cut[n2];  // on edge N2 -> L
  const ZCVector2& wq = cutTex[n2];

  // t1 is the tip at L. The rest is the quad N2, q, p, N1, divided along the diagonal N2-p;
  // listing the corners in this order keeps the winding.
  const ZCTexturedTriangle3 t1 = MakePiece(q, v[lone], p, wq, w[lone], wp, n);
  const ZCTexturedTriangle3 t2 = MakePiece(v[n2], q, p, w[n2], wq, wp, n);
  const ZCTexturedTriangle3 t3 = MakePiece(v[n2], p, v[n1], w[n2], wp, w[n1], n);
  // N2 is on the side of the pair, so the tip goes to the opposite list. Distances (1, -1, -2)
  // make corner 0 lone: one piece in front, two behind.
  ZUArray<ZCTexturedTriangle3>& loneSide = d[n2] < 0.0f ? ioFront : ioBack;
  ZUArray<ZCTexturedTriangle3>& pairSide = d[n2] < 0.0f ? ioBack : ioFront;
  loneSide.Append(t1);
  pairSide.Append(t2);
  pairSide.Append(t3);
  return 3;
}

int ZCPlane3::SplitTriangle(const ZCTriangle3& inTriangle, ZUArray<ZCTriangle3>& ioFront,
                            ZUArray<ZCTriangle3>& ioBack) const
{
  const ZCVector2 zero(0.0f, 0.0f);
  // The texture coordinates are placeholders that let both splits share one routine. They are
  // dropped below, where each piece is appended as a plain ZCTriangle3.
  const ZCTexturedTriangle3 textured(inTriangle, zero, zero, zero);

  // A split makes at most two pieces per side.
  ZUArray<ZCTexturedTriangle3> front;
  ZUArray<ZCTexturedTriangle3> back;
  front.SetCapacity(2);
  back.SetCapacity(2);
  const int code = SplitTexturedTriangle(textured, front, back);

  for (const ZCTexturedTriangle3& piece : front)
    ioFront.Append(piece);
  for (const ZCTexturedTriangle3& piece : back)
    ioBack.Append(piece);
  return code;
}

namespace
{
// -1 behind, 0 on the plane (within 0.0001), 1 in front.
int PolygonSide(float inDistance)
{
  if (std::fabs(inDistance) <= kOnPlaneTolerance)
    return 0;
  return inDistance > 0.0f ? 1 : -1;
}
}  // namespace

bool ZCPlane3::FindPolygonCrossings(const ZUArray<ZCVector3>& inPolygon,
                                    ZCPolygonCrossings& outCrossings) const
{
  // Fewer than three vertices bound no area to cut.
  const int n = inPolygon.GetLength();
  if (n < 3)
    return false;

  ZCPolygonCrossings& x = outCrossings;
  // Starting from the last vertex makes the closing edge, n - 1 to 0, the first one tested.
  ZCVector3 prev = inPolygon[n - 1];
  int prevSide = PolygonSide(GetDistance(prev));
  bool prevOnPlane = false;
  if (prevSide == 0)
  {
    // prevSide must hold the side of the last vertex off the plane, so look one further back. If
    // that one is on the plane too, prevSide stays 0 and no crossing counts until a vertex off the
    // plane sets it.
    prevSide = PolygonSide(GetDistance(inPolygon[n - 2]));
    prevOnPlane = true;
  }
  x.firstAtVertex = false;
  x.secondAtVertex = false;
  bool found = false;

  int i = 0;
  ZCVector3 cur;
  for (; i < n; ++i)
  {
    cur = inPolygon[i];
    const float curDistance = GetDistance(cur);
    int side = PolygonSide(curDistance);

    // Compares with the last vertex off the plane, not with the direct predecessor. Sides 1, 0, -1
    // therefore count as one crossing, at the middle vertex, while 1, 0, 1 only touches the plane.
    if (prevSide != 0 && side != 0 && side != prevSide)
    {
      if (found)
        break;
      x.first = i == 0 ? n - 1 : i - 1;
      found = true;
      if (prevOnPlane)
      {
        x.firstPoint = prev;
        x.firstAtVertex = true;
      }
      else
      {
        // A cut that rounding pushes past the edge's end lies on cur.
        x.firstPoint = cur;
        GetSegmentIntersectionPoint(prev, cur - prev, x.firstPoint, 1.0f, kOnPlaneTolerance);
        if (x.firstPoint == cur)
        {
          // Treat cur as a vertex on the plane and withdraw the crossing. prevSide keeps the old
          // side, so the next vertex on the other side reports the crossing again, this time at
          // this vertex.
          side = 0;
          found = false;
        }
        else if (x.firstPoint == prev)
          x.firstAtVertex = true;
      }
      if (found)
        x.middleIsBack = curDistance < 0.0f;
    }

    prev = cur;
    if (side != 0)
    {
      prevSide = side;
      prevOnPlane = false;
    }
    else
      prevOnPlane = true;
  }

  // The loop leaves early only at a second crossing; reaching n means the plane does not divide
  // the polygon.
  if (i == n)
    return false;

  // prev was not advanced when the loop broke off, so it is still vertex i - 1. i is at least 1
  // here, since the first crossing took an earlier step.
  x.second = i - 1;
  if (prevOnPlane)
  {
    x.secondPoint = prev;
    x.secondAtVertex = true;
  }
  else
  {
    x.secondPoint = cur;
    GetSegmentIntersectionPoint(prev, cur - prev, x.secondPoint, 1.0f, kOnPlaneTolerance);
    if (x.secondPoint == cur)
    {
      // The cut fell on the edge's end, so the middle part now runs up to and includes vertex i.
      x.second = i;
      x.secondAtVertex = true;
    }
    else if (x.secondPoint == prev)
      x.secondAtVertex = true;
  }

  // Keep first before second in vertex order; the middle part is then the other one.
  if (x.second < x.first)
  {
    // Happens when the first crossing was on the closing edge, which has index n - 1. For four
    // vertices at distances 1, 1, -1, -1 the walk finds edge 3, then edge 1; after the swap first
    // = 1, second = 3, and the middle vertices 2 and 3 are behind.
    const int index = x.first;
    const ZCVector3 point = x.firstPoint;
    const bool atVertex = x.firstAtVertex;
    x.first = x.second;
    x.firstPoint = x.secondPoint;
    x.firstAtVertex = x.secondAtVertex;
    x.second = index;
    x.secondPoint = point;
    x.secondAtVertex = atVertex;
    x.middleIsBack = !x.middleIsBack;
  }
  return true;
}

// Walks the vertices once and gives both cut points to both parts, which keeps each part closed
// and in the polygon's order. With cuts p after vertex 1 and q after vertex 3 of a quad, the outer
// part is 0, 1, p, q and the middle part p, 2, 3, q. The out polygons stay untouched when there is
// no cut.
bool ZCPlane3::SplitPolygon(const ZUArray<ZCVector3>& inPolygon, ZUArray<ZCVector3>& outFront,
                            ZUArray<ZCVector3>& outBack) const
{
  ZCPolygonCrossings x;
  if (!FindPolygonCrossings(inPolygon, x))
    return false;

  ZUArray<ZCVector3>& middle = x.middleIsBack ? outBack : outFront;
  ZUArray<ZCVector3>& outer = x.middleIsBack ? outFront : outBack;
  const int n = inPolygon.GetLength();
  for (int i = 0; i < n; ++i)
  {
    const ZCVector3& p = inPolygon[i];
    if (i <= x.first || i > x.second)
      outer.Append(p);
    else
      middle.Append(p);

    if (i == x.first)
    {
      // A vertex on the plane has just gone to the outer part as p, so only the middle part still
      // needs it. At the second crossing the roles are reversed.
      if (!x.firstAtVertex)
        outer.Append(x.firstPoint);
      middle.Append(x.firstAtVertex ? p : x.firstPoint);
    }
    if (i == x.second)
    {
      if (!x.secondAtVertex)
        middle.Append(x.secondPoint);
      outer.Append(x.secondAtVertex ? p : x.secondPoint);
    }
  }
  return true;
}
