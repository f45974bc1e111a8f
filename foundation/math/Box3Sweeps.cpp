// Intersection and sweep tests with an axis-aligned box on one side.
#include "foundation/math/Geometry.h"
#include "foundation/math/IntersectionTests.h"

#include "foundation/core/Array.h"
#include "foundation/math/GeometryLocal.h"

#include <cmath>

using namespace ZGeom;

namespace
{
// Outside any level: the starting entry and exit times of the separating-axis sweeps.
const float kFarTime = 262144.0f;

// Per-axis bounds used by the two sprite-frame tests. GetSpriteFrameExtent sorts the corners
// before filling it, and ExtentsOverlapOnAxis relies on mLow being no greater than mHigh.
struct ZCInterval3
{
  ZCVector3 mLow;
  ZCVector3 mHigh;
};

// World-space extent of a sprite-frame box: two corners, the pivot added to y and z, y negated
// when the sprite is mirrored, both carried by the sprite's matrix.
ZCInterval3 GetSpriteFrameExtent(const ZCBox3& inBox, const ZCMatrix& inMatrix, const ZCVector2& inPivot,
                                 bool inMirrored)
{
  ZCVector3 low(inBox.mMin.mX, inBox.mMin.mY + inPivot.mX, inBox.mMin.mZ + inPivot.mY);
  ZCVector3 high(inBox.mMax.mX, inBox.mMax.mY + inPivot.mX, inBox.mMax.mZ + inPivot.mY);
  // The pivot has already been added, so it is mirrored along with the box: y -2 with pivot 3
  // gives 1, then -1.
  if (inMirrored)
  {
    low.mY = -low.mY;
    high.mY = -high.mY;
  }
  low = inMatrix.TransformPoint(low);
  high = inMatrix.TransformPoint(high);
  ZCInterval3 extent;
  // Mirroring or a rotation can leave the former minimum corner with the larger coordinate, so the
  // order is restored separately on each axis after the transform.
  for (int k = 0; k < 3; ++k)
  {
    extent.mLow[k] = ZFMin(low[k], high[k]);
    extent.mHigh[k] = ZFMax(low[k], high[k]);
  }
  return extent;
}

bool ExtentsOverlapOnAxis(const ZCInterval3& inA, const ZCInterval3& inB, int inAxis)
{
  // The comparisons are strict, so extents that merely touch count as overlapping, as they do in
  // ZCBox3::Intersects.
  return !(inA.mHigh[inAxis] < inB.mLow[inAxis] || inB.mHigh[inAxis] < inA.mLow[inAxis]);
}
}  // namespace

// Callers must initialise both times, because overlapping or motionless intervals leave them
// untouched and the final test reads them. Example: [0,1] moving at speed 4 towards [3,4] enters
// at (3-1)/4 = 0.5 and exits at (4-0)/4 = 1, a hit. At speed 1 the entry is 2, past the end of the
// move, so the result is false although both times were written.
bool ZFSweepIntervals(float inMin1, float inMax1, float inMin2, float inMax2, float inSpeed, float& ioTEnter,
                      float& ioTExit)
{
  // Handles a gap that is not closing, including one with zero speed. Past this point a separated
  // pair has a nonzero speed of the right sign.
  if ((inMin2 > inMax1 && inSpeed <= 0.0f) || (inMax2 < inMin1 && inSpeed >= 0.0f))
  {
    ioTEnter = -1.0f;
    ioTExit = -1.0f;
    return false;
  }
  // Each quotient is formed only where the speed's sign is known, never for a zero speed.
  if (inMin2 > inMax1 && inSpeed > 0.0f)
    ioTEnter = (inMin2 - inMax1) / inSpeed;
  else if (inMax2 < inMin1 && inSpeed < 0.0f)
    ioTEnter = (inMax2 - inMin1) / inSpeed;

  // The exit is worked out independently of the entry, so intervals that already overlap still get
  // an exit time while keeping the caller's entry time.
  if (inMax2 > inMin1 && inSpeed > 0.0f)
    ioTExit = (inMax2 - inMin1) / inSpeed;
  else if (inMin2 < inMax1 && inSpeed < 0.0f)
    ioTExit = (inMin2 - inMax1) / inSpeed;

  return ioTEnter <= 1.0f && ioTExit >= 0.0f;
}

bool ZFSweepVertexBoxesOnAxis(const ZCVertexBox3& inA, const ZCVertexBox3& inB, const ZCVector3& inMove,
                              const ZCVector3& inAxis, float& ioTEnter, float& ioTExit)
{
  float minA, maxA, minB, maxB;
  inA.ProjectOntoAxis(inAxis, minA, maxA);
  inB.ProjectOntoAxis(inAxis, minB, maxB);
  // The axis may have any nonzero length: gaps and speed are both scaled by it, and the factor
  // cancels in the quotient.
  return ZFSweepIntervals(minA, maxA, minB, maxB, inMove.Dot(inAxis), ioTEnter, ioTExit);
}

// ---------------------------------------------------------------------------------------------
// Segments

bool ZCBox3::PerformAALineSegIntersectCheck(const ZCVector3& inStart, const ZCVector3& inEnd,
                                            ZCVector3& outPoint, float& outT, ZCVector3& outNormal) const
{
  bool inside = ContainsPoint(inStart);
  if (inside && ContainsPoint(inEnd))
  {
    outPoint = inStart;
    outT = 0.0f;
    outNormal = ZCVector3(0.0f, 0.0f, 0.0f);
    return true;
  }
  // Walk from the outside end towards the inside one, so the face crossed is an entry.
  const ZCVector3& from = inside ? inEnd : inStart;
  const ZCVector3& to = inside ? inStart : inEnd;

  // From here on the box's minimum corner is the origin, so the faces on axis i lie at 0 and
  // size[i].
  ZCVector3 rel = from - mMin;
  ZCVector3 dir = to - from;
  ZCVector3 size = GetSize();

  static const int sOther1[3] = {1, 2, 0};
  static const int sOther2[3] = {2, 0, 1};
  int hitAxis = -1;
  float hitT = 0.0f;
  ZCVector3 hit;
  for (int i = 0; i < 3 && hitAxis < 0; ++i)
  {
    float d = dir[i];
    if (d == 0.0f)
      continue;
    // The only face that can be an entry on this axis is the one facing the oncoming segment: the
    // minimum face when moving up, the maximum face when moving down. With the box at 0..2 and a
    // walk from -1 to 3, d is 4 and t is 0 - (-1/4) = 0.25.
    float face = d > 0.0f ? 0.0f : size[i];
    float t = face / d - rel[i] / d;
    if (t < 0.0f || t > 1.0f)
      continue;
    hit = rel + dir * t;
    int j = sOther1[i];
    int k = sOther2[i];
    // Reaching the face's plane is not enough; the crossing must also lie within the face's
    // rectangle on the other two axes, borders included.
    if (hit[j] >= 0.0f && hit[j] <= size[j] && hit[k] >= 0.0f && hit[k] <= size[k])
    {
      // The first axis that passes wins, so an edge or corner takes the earlier axis.
      hitAxis = i;
      hitT = t;
    }
  }
  // A miss returns before any output is written, so the caller's values survive.
  if (hitAxis < 0)
    return false;

  outPoint = mMin + hit;
  // The walk was reversed when the start is inside, so its fraction is turned round. Box 0..2,
  // start at 1, end at 5: walking from 5 to 1 hits the face at 0.75, so outT is 0.25, and 1 + 0.25
  // * 4 = 2 is the face.
  outT = inside ? 1.0f - hitT : hitT;
  // Opposes the given segment's direction on the crossed axis.
  outNormal = UnitAxis(hitAxis, (dir[hitAxis] > 0.0f) == inside ? 1.0f : -1.0f);
  return true;
}

bool ZCBox3::PerformTransformedLineSegCheck(const ZCVector3& inStart, const ZCVector3& inEnd,
                                            const ZCMatrix& inWorldToBox, ZCVector3& outPoint,
                                            float& outT) const
{
  ZCVector3 normal;
  ZCVector3 localPoint;
  if (!PerformAALineSegIntersectCheck(inWorldToBox.TransformPoint(inStart),
                                      inWorldToBox.TransformPoint(inEnd), localPoint, outT, normal))
    return false;
  // An affine matrix keeps fractions along a segment, so outT holds in world space too. The point
  // is rebuilt from the world segment, which needs no box-to-world matrix; localPoint is
  // discarded.
  outPoint = inStart + (inEnd - inStart) * outT;
  return true;
}

bool ZCBox3::PerformTransformedLineSegCheckWithNormal(const ZCVector3& inStart, const ZCVector3& inEnd,
                                                      const ZCMatrix& inWorldToBox,
                                                      const ZCMatrix& inBoxToWorld, ZCVector3& outPoint,
                                                      float& outT, ZCVector3& outNormal) const
{
  ZCVector3 localPoint;
  ZCVector3 localNormal;
  if (!PerformAALineSegIntersectCheck(inWorldToBox.TransformPoint(inStart),
                                      inWorldToBox.TransformPoint(inEnd), localPoint, outT, localNormal))
    return false;
  outPoint = inStart + (inEnd - inStart) * outT;
  // A scaling matrix changes the normal's length, hence the normalisation below. The zero normal
  // reported for a segment wholly inside stays zero and must skip that division.
  outNormal = inBoxToWorld.TransformDirection(localNormal);
  if (!outNormal.IsZero())
    outNormal.Normalize();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Static overlap with triangles, polygons and spheres

bool ZCBox3::IntersectsTriangle(const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC,
                                const ZCVector3& inNormal) const
{
  // Comparing bounds covers the three box axes as separating axes and rejects distant triangles
  // cheaply.
  ZCBox3 bounds;
  ZCTriangle3(inA, inB, inC, inNormal).GetBounds(bounds.mMin, bounds.mMax);
  if (!Intersects(bounds))
    return false;

  // The triangle's plane must have box corners on both sides (or through one).
  ZCVertexBox3 corners;
  GetVertexBox(corners);
  // Just the signs of these distances matter, so the normal need not be unit length. A first
  // distance of zero already means the plane touches the box.
  float first = inNormal.Dot(corners.mVerts[0] - inA);
  if (first != 0.0f)
  {
    bool straddles = false;
    for (int i = 1; i < 8 && !straddles; ++i)
    {
      float d = inNormal.Dot(corners.mVerts[i] - inA);
      // A negative product means the two corners lie on opposite sides; zero means the plane
      // passes through this corner.
      straddles = first * d < 0.0f || d == 0.0f;
    }
    if (!straddles)
      return false;
  }

  // Separating axes: each box axis crossed with each triangle edge.
  ZCVector3 center = GetCenter();
  ZCVector3 half = mMax - center;
  // With the box centre as origin, the box projects onto any axis as the symmetric range
  // -radius..radius, so a single radius serves both ends.
  ZCVector3 rel[3] = {inA - center, inB - center, inC - center};
  ZCVector3 edges[3] = {rel[1] - rel[0], rel[2] - rel[1], rel[0] - rel[2]};
  for (int u = 0; u < 3; ++u)
  {
    ZCVector3 boxAxis = UnitAxis(u, 1.0f);
    for (const ZCVector3& edge : edges)
    {
      // An edge parallel to the box axis gives a zero vector. The projections and the radius are
      // then all zero, and the strict comparisons below do not treat that as a separation.
      ZCVector3 axis = boxAxis ^ edge;
      float p0 = axis.Dot(rel[0]);
      float p1 = axis.Dot(rel[1]);
      float p2 = axis.Dot(rel[2]);
      // Half the box's width along the axis. For half sizes (1, 2, 3) and axis (0, -1, 0.5) it is
      // 0 + 2 + 1.5 = 3.5, so a triangle projecting wholly above 3.5 or below -3.5 is separate.
      float radius =
          half.mX * std::fabs(axis.mX) + half.mY * std::fabs(axis.mY) + half.mZ * std::fabs(axis.mZ);
      if (ZFMin(ZFMin(p0, p1), p2) > radius || ZFMax(ZFMax(p0, p1), p2) < -radius)
        return false;
    }
  }
  // None of the 13 axes separates the two shapes: three box axes, the triangle's normal and nine
  // cross products.
  return true;
}

bool ZCBox3::IntersectsPolygon(const ZUArray<ZCVector3>& inPoints, const ZCVector3& inNormal) const
{
  int count = inPoints.GetLength();
  const ZCVector3* points = inPoints.GetBasePtr();
  // Five points give the triangles (0,1,2), (0,2,3) and (0,3,4). With fewer than three points the
  // loop does not run and the result is false.
  for (int i = 1; i + 1 < count; ++i)
  {
    if (IntersectsTriangle(points[0], points[i], points[i + 1], inNormal))
      return true;
  }
  return false;
}

bool ZCBox3::IntersectsSphereInFront(const ZCVector3& inCenter, const ZCVector3& inDir, float inRadius) const
{
  ZCVertexBox3 corners;
  GetVertexBox(corners);
  // A corner exactly on the plane counts as in front, so one such corner is enough to go on to the
  // sphere test.
  bool allBehind = true;
  for (int i = 0; i < 8 && allBehind; ++i)
    allBehind = inDir.Dot(corners.mVerts[i] - inCenter) < 0.0f;
  if (allBehind)
    return false;
  return IntersectsSphere(inCenter, inRadius);
}

// ---------------------------------------------------------------------------------------------
// Moving boxes

bool ZCBox3::PerformSweptBoxCheck(const ZCVector3& inMove, const ZCBox3& inOther,
                                  const ZCVector3& inOtherMove, float& outT, ZCVector3& outW,
                                  ZCVector3& outNormal) const
{
  // Overlap is settled first because the sweep below leaves overlapping axes at entry 0 and would
  // have no real contact axis to report.
  if (Intersects(inOther))
  {
    outT = 0.0f;
    outW = ZCVector3(0.0f, 0.0f, 0.0f);
    outNormal = ZCVector3(0.0f, 0.0f, 0.0f);
    return true;
  }

  // Subtracting the other box's move lets the sweep treat that box as fixed; the resulting times
  // hold for both moves.
  ZCVector3 rel = inMove - inOtherMove;
  // These are the values ZFSweepIntervals leaves in place on an axis where the boxes already
  // overlap: in contact from the start of the move to its end.
  ZCVector3 enter(0.0f, 0.0f, 0.0f);
  ZCVector3 exit(1.0f, 1.0f, 1.0f);
  for (int k = 0; k < 3; ++k)
  {
    if (!ZFSweepIntervals(mMin[k], mMax[k], inOther.mMin[k], inOther.mMax[k], rel[k], enter[k], exit[k]))
      return false;
  }

  // The boxes meet when the last axis closes its gap, so the largest entry time is the contact
  // time and its axis gives the normal.
  int axis = enter.GetLargestAxis();
  float t = enter[axis];
  // The last axis must close before another one opens again. If x is entered at 0.5 but y is left
  // at 0.3, the boxes pass each other.
  if (t > ZFMin(ZFMin(exit.mX, exit.mY), exit.mZ))
    return false;

  outT = t;
  outNormal = UnitAxis(axis, inMove[axis] > 0.0f ? -1.0f : 1.0f);
  return true;
}

bool ZCBox3::PerformSweptOrientedBoxCheck(const ZCBox3& inOther, const ZCMatrix& inOtherBoxToWorld,
                                          const ZCVector3& inMove, float& outT, ZCVector3& outNormal) const
{
  const float* m = inOtherBoxToWorld.mElements;
  ZCVector3 axes[9];
  axes[0] = ZCVector3(m[0], m[4], m[8]);
  axes[1] = ZCVector3(m[1], m[5], m[9]);
  axes[2] = ZCVector3(m[2], m[6], m[10]);
  axes[3] = ZCVector3(1.0f, 0.0f, 0.0f);
  axes[4] = ZCVector3(0.0f, 1.0f, 0.0f);
  axes[5] = ZCVector3(0.0f, 0.0f, 1.0f);
  axes[6] = axes[0] ^ axes[1];
  axes[7] = axes[1] ^ axes[2];
  axes[8] = axes[2] ^ axes[0];

  ZCVertexBox3 cornersA;
  ZCVertexBox3 cornersB;
  GetVertexBox(cornersA);
  inOther.GetVertexBox(cornersB);
  // This box is already in world space; the other's corners must be carried there before the
  // projections can be compared.
  cornersB.Transform(inOtherBoxToWorld);

  float enter[9];
  float exit[9];
  bool usable[9];
  int chosen = -1;
  // Starting far in the past lets an axis that overlaps from the outset keep its very early entry,
  // so an axis with a real entry time wins over it.
  float tFirst = -kFarTime;
  float tLast = kFarTime;
  for (int i = 0; i < 9; ++i)
  {
    enter[i] = -kFarTime;
    exit[i] = kFarTime;
    // A zero axis (a matrix with a zero or repeated column) separates nothing and has no
    // direction to report as a normal, so it takes no part.
    usable[i] = axes[i].GetLengthSquared() != 0.0f;
    if (!usable[i])
      continue;
    if (!ZFSweepVertexBoxesOnAxis(cornersA, cornersB, inMove, axes[i], enter[i], exit[i]))
      return false;
    if (chosen < 0 || enter[i] > tFirst)
    {
      chosen = i;
      tFirst = enter[i];
    }
    // Contact lasts until the first axis separates, so the smallest exit bounds it.
    tLast = ZFMin(tLast, exit[i]);
  }
  // The world axes are never zero, so an axis is always chosen.

  if (tLast < 0.0f)
    return false;
  tLast = ZFMin(tLast, 1.0f);
  if (tLast < tFirst)
    return false;

  // Of the axes entered at the same time, the one left first bounds the contact best.
  for (int i = chosen + 1; i < 9; ++i)
  {
    // The exact comparison matters when the boxes overlap at the start: the axes then share the
    // untouched entry time, and one left at 0.2 is preferred to one left at 0.9. Axes before
    // chosen have strictly earlier entries, so the search can begin after it.
    if (usable[i] && enter[i] == tFirst && exit[i] < exit[chosen])
      chosen = i;
  }

  // Boxes overlapping at the start have a far negative entry time, which is reported as contact at
  // 0.
  outT = ZFMax(tFirst, 0.0f);
  ZCVector3 normal = axes[chosen] * axes[chosen].GetInverseLength();
  // An axis has no preferred direction, so the normal is turned by comparing world-space centres
  // until it points from the other box to this one.
  ZCVector3 otherCenter = inOtherBoxToWorld.TransformPoint(inOther.GetCenter());
  if (normal.Dot(otherCenter - GetCenter()) > 0.0f)
    normal = -normal;
  outNormal = normal;
  return true;
}

bool ZCBox3::PerformSweptTriangleCheck(const ZCTriangle3& inTriangle, const ZCVector3& inMove, float& outT,
                                       ZCVector3& outNormal) const
{
  const ZCVector3& n = inTriangle.normal;
  const ZCVector3* verts[3] = {&inTriangle.A, &inTriangle.B, &inTriangle.C};
  // Each edge axis is tested with its own start corner and the corner opposite the edge.
  const ZCVector3* opposite[3] = {&inTriangle.C, &inTriangle.A, &inTriangle.B};

  ZCVector3 axes[7];
  axes[0] = ZCVector3(1.0f, 0.0f, 0.0f);
  axes[1] = ZCVector3(0.0f, 1.0f, 0.0f);
  axes[2] = ZCVector3(0.0f, 0.0f, 1.0f);
  for (int i = 0; i < 3; ++i)
  {
    // This lies in the triangle's plane, perpendicular to the edge. Both ends of the edge project
    // to the same value, so its start and the opposite corner give the triangle's whole range.
    axes[3 + i] = (*verts[(i + 1) % 3] - *verts[i]) ^ n;
    // A degenerate edge (or a zero normal) gives a zero axis, which separates nothing.
    if (axes[3 + i].GetLengthSquared() != 0.0f)
      axes[3 + i].Normalize();
  }
  axes[6] = n;

  ZCVertexBox3 corners;
  GetVertexBox(corners);
  ZCVector3 triMin, triMax;
  inTriangle.GetBounds(triMin, triMax);

  // If the box overlaps the triangle on every axis at the start, no entry exceeds 0 and these
  // starting values stand.
  int chosen = 0;
  float tFirst = 0.0f;
  float tLast = 1.0f;
  for (int i = 0; i < 7; ++i)
  {
    // Reset for each axis, because ZFSweepIntervals may leave them unwritten and an earlier axis's
    // times would otherwise leak in.
    float enter = 0.0f;
    float exit = 1.0f;
    bool hit;
    if (i < 3)
    {
      hit = ZFSweepIntervals(mMin[i], mMax[i], triMin[i], triMax[i], inMove[i], enter, exit);
    }
    else
    {
      if (axes[i].GetLengthSquared() == 0.0f)
        continue;
      float triLow, triHigh;
      if (i < 6)
      {
        float a = axes[i].Dot(*verts[i - 3]);
        float b = axes[i].Dot(*opposite[i - 3]);
        triLow = ZFMin(a, b);
        triHigh = ZFMax(a, b);
      }
      else
      {
        triLow = n.Dot(inTriangle.A);
        // Along its own normal the triangle is flat, so its range is a single value.
        triHigh = triLow;
      }
      float boxLow, boxHigh;
      corners.ProjectOntoAxis(axes[i], boxLow, boxHigh);
      hit = ZFSweepIntervals(boxLow, boxHigh, triLow, triHigh, axes[i].Dot(inMove), enter, exit);
    }
    if (!hit)
      return false;
    // The strict comparison keeps the earlier axis on a tie, which favours the box axes over the
    // edge axes and the triangle's normal.
    if (enter > tFirst)
    {
      tFirst = enter;
      chosen = i;
    }
    tLast = ZFMin(tLast, exit);
  }
  if (tFirst > tLast)
    return false;

  outT = tFirst;
  // Moving against the triangle's normal, or nearly along its plane, reports that normal whichever
  // axis was entered last. Otherwise the entry axis is used, flipped below if it points against
  // the triangle's normal.
  ZCVector3 normal = n.Dot(inMove) < 0.0001f ? n : axes[chosen];
  if (normal.Dot(n) < -0.0001f)
    normal = -normal;
  outNormal = normal;
  return true;
}

bool ZCBox3::PerformSweptFaceCheck(const ZCBoxFace3& inFace, const ZCVector3& inMove, float& outT,
                                   ZCVector3& outNormal) const
{
  ZCTriangle3 first, second;
  inFace.Split(first, second);
  // A miss leaves outT and outNormal unwritten, so the second call starts clean. When the first
  // triangle is hit, its result is returned without sweeping the second.
  if (PerformSweptTriangleCheck(first, inMove, outT, outNormal))
    return true;
  return PerformSweptTriangleCheck(second, inMove, outT, outNormal);
}

// ---------------------------------------------------------------------------------------------
// Moving sphere

bool ZCBox3::PerformSweptSphereCheck(const ZCVector3& inCenter, float inRadius, const ZCVector3& inMove,
                                     float inFaceSlack, float& outT, ZCVector3& outNormal,
                                     float inLimit) const
{
  ZCVector3 size = GetSize();
  // The edge tests below divide by the box's size, so a box that is flat or inverted on an axis is
  // refused here.
  if (!(size.mX > 0.0f && size.mY > 0.0f && size.mZ > 0.0f))
    return false;

  // The cube around the sphere serves twice: swept, as a cheap bound for rejecting boxes, edges
  // and corners, and unswept, for the normal of an initial overlap.
  ZCBox3 sphereBox(inCenter, inRadius);
  ZCBox3 swept;
  sphereBox.GetSweptBox(swept, inMove);
  if (!swept.Intersects(*this))
    return false;

  // Candidates must be strictly earlier than best, so starting it at inLimit also discards hits
  // exactly at the limit.
  float best = inLimit;
  bool found = false;
  bool approached = false;

  // Faces: the sphere's leading point reaching a face plane within the face (plus slack).
  const float faceTolerance = inFaceSlack + 0.0001f;
  for (int k = 0; k < 3; ++k)
  {
    float c = inCenter[k];
    float move = inMove[k];
    float t;
    float side;
    if (mMin[k] > c && move > 0.0f)
    {
      // The time at which the sphere's foremost point reaches the plane. Centre 4, radius 1, face
      // at 10 and move 10 give (10 - 4 - 1) / 10 = 0.5. If the sphere already reaches across the
      // plane the time is negative; the range test below drops it and the later stages decide.
      t = (mMin[k] - c - inRadius) / move;
      side = -1.0f;
    }
    else if (mMax[k] < c && move < 0.0f)
    {
      t = (mMax[k] + inRadius - c) / move;
      side = 1.0f;
    }
    else
      continue;

    approached = true;
    if (!(t < best && t >= 0.0f && t <= inLimit))
      continue;
    bool onFace = true;
    for (int j = 0; j < 3 && onFace; ++j)
    {
      if (j == k)
        continue;
      // The centre's position on this other axis at contact time; the contact point on the face
      // shares this coordinate.
      float q = inCenter[j] + t * inMove[j];
      onFace = q >= mMin[j] - faceTolerance && q <= mMax[j] + faceTolerance;
    }
    if (onFace)
    {
      // A later axis must come in clearly earlier to replace this face.
      best = ZFMax(t - 0.0002f, 0.0f);
      found = true;
      outNormal = UnitAxis(k, side);
    }
  }
  if (found)
  {
    // Together with the 0.0002 already taken off, the sphere stops 0.0003 of the move short of the
    // face: 0.5 becomes 0.4997. Clamping keeps a close start at 0.
    outT = ZFMax(best - 0.0001f, 0.0f);
    return true;
  }

  // Checked after the faces, so a sphere touching the box while still approaching a face plane it
  // has not reached gets the face result instead.
  if (IntersectsSphereRadiusSquared(inCenter, inRadius * inRadius))
  {
    outT = 0.0f;
    float depth;
    // The separation normal points from this box towards the sphere's cube, which is the way out
    // for the sphere.
    GetSeparationNormal(sphereBox, outNormal, depth);
    return true;
  }

  // Wherever the centre is outside the slab the sphere moves away or parallel: no contact.
  if (!approached)
    return false;

  const float radiusSquared = inRadius * inRadius;
  ZCVector3 contact;

  // Edges parallel to axis k, from the corners whose k coordinate is the minimum.
  static const int sEdgeCorners[3][4] = {{0, 1, 4, 5}, {0, 3, 4, 7}, {0, 1, 2, 3}};
  // An edge parallel to axis k is a point when seen along k, so its contact reduces to a circle
  // problem in these two remaining axes.
  static const int sPlaneAxes[3][2] = {{1, 2}, {2, 0}, {0, 1}};
  ZCVertexBox3 corners;
  GetVertexBox(corners);
  for (int k = 0; k < 3; ++k)
  {
    int a = sPlaneAxes[k][0];
    int b = sPlaneAxes[k][1];
    float moveA = inMove[a];
    float moveB = inMove[b];
    float quadA = moveA * moveA + moveB * moveB;
    // Moving parallel to these edges keeps the distance to their lines constant, so there is no
    // contact time to solve for.
    if (quadA == 0.0f)
      continue;
    float length = size[k];
    for (int e = 0; e < 4; ++e)
    {
      const ZCVector3& start = corners.mVerts[sEdgeCorners[k][e]];
      ZCBox3 edgeBounds;
      edgeBounds.mMin = start;
      edgeBounds.mMax = start;
      edgeBounds.mMax[k] = start[k] + length;
      if (!edgeBounds.Intersects(swept))
        continue;

      // When is the centre's distance from the edge's line equal to the radius (squared
      // radius widened by 0.0001)?
      ZCVector3 w = start - inCenter;
      // From |move * t - w|^2 = radius^2 in the plane. With w = (5, 0), move (10, 0) and radius 1
      // the terms are 100, -100 and about 24, giving times near 0.4 and 0.6: the sphere reaches
      // the line, then leaves it.
      float quadB = -2.0f * (moveA * w[a] + moveB * w[b]);
      float quadC = w[a] * w[a] + w[b] * w[b] - radiusSquared - 0.0001f;
      float tMin, tMax;
      if (ZFSolveQuadratic(quadA, quadB, quadC, tMin, tMax) != 2)
        continue;
      // A negative first root means the sphere is within reach of the line already, so contact
      // counts from the start of the move.
      float tContact = ZFMax(tMin, 0.0f);
      if (!(tMax >= 0.0f && tMin <= inLimit && tContact < best))
        continue;

      // The centre's position along the edge at contact, as a fraction: 0 at the minimum corner, 1
      // at the far one.
      float s = (inCenter[k] + tContact * inMove[k] - start[k]) / length;
      bool accept;
      if (tMin >= 0.0f)
        accept = s >= 0.0f && s <= 1.0f;
      else
      {
        // Already within reach of the line at the start: the projection may lie a little
        // beyond the edge's ends, by a margin that grows with how far the start lies from
        // the middle of the time within reach.
        float q = (0.0f - (tMin + tMax) / 2.0f) / (tMax - tMin);
        // With roots -0.2 and 0.6, q is -0.2 / 0.8 = -0.25; radius 2 and length 1 then give a
        // margin of 0.0625 * 2 = 0.125. Time 0 lies between the roots, so q is at most one half in
        // size and the margin at most a quarter of radius / length.
        float reach = q * q * inRadius / length;
        accept = s - reach < 1.0f && s + reach > 0.0f;
      }
      if (accept)
      {
        best = tContact;
        found = true;
        contact = start;
        contact[k] = start[k] + s * length;
      }
    }
  }

  // Corners inside the swept bound.
  for (const ZCVector3& corner : corners.mVerts)
  {
    if (!swept.ContainsPoint(corner))
      continue;
    // This runs from corner to centre, opposite to the edge tests, so the linear term is positive
    // here.
    ZCVector3 w = inCenter - corner;
    float tMin, tMax;
    if (ZFSolveQuadratic(inMove.Dot(inMove), 2.0f * inMove.Dot(w), w.Dot(w) - radiusSquared - 0.0001f, tMin,
                         tMax) != 2)
      continue;
    // The first root is not clamped, so a corner already within reach can store a negative time;
    // the clamp on outT below brings it to 0. A corner replaces an edge contact when it is
    // strictly earlier.
    if (tMax >= 0.0f && tMin <= inLimit && tMin < best)
    {
      best = tMin;
      found = true;
      contact = corner;
    }
  }

  if (!found)
    return false;
  outT = ZFMax(best - 0.0001f, 0.0f);
  if (outT > inLimit)
    return false;
  // The normal runs from the contact point to the centre at the reported time, so it points from
  // the box to the sphere.
  outNormal = (inCenter + inMove * outT - contact).GetNormalized();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Sprite frames

bool ZCBox3::IntersectsSpriteFrameBox(ZCVector3* outPush, const ZCBox3& inOther, const ZCMatrix& inMatrix,
                                      const ZCMatrix& inOtherMatrix, const ZCVector2& inPivot,
                                      const ZCVector2& inOtherPivot, bool inMirrored,
                                      bool inOtherMirrored) const
{
  ZCInterval3 a = GetSpriteFrameExtent(*this, inMatrix, inPivot, inMirrored);
  ZCInterval3 b = GetSpriteFrameExtent(inOther, inOtherMatrix, inOtherPivot, inOtherMirrored);
  for (int k = 0; k < 3; ++k)
  {
    if (!ExtentsOverlapOnAxis(a, b, k))
      return false;
  }
  // The push is optional and is written after all three axes are known to overlap, so a miss
  // leaves it untouched.
  if (outPush)
  {
    for (int k = 0; k < 3; ++k)
    {
      // The shorter way out on this axis, signed below to move this box away from the other. With
      // extents 0..4 and 3..10 the push is min(1, 10) = 1, and as centre 2 is below 6.5 it becomes
      // -1. Each component clears the overlap on its own axis.
      float push = ZFMin(a.mHigh[k] - b.mLow[k], b.mHigh[k] - a.mLow[k]);
      float centerA = (a.mLow[k] + a.mHigh[k]) / 2.0f;
      float centerB = (b.mLow[k] + b.mHigh[k]) / 2.0f;
      (*outPush)[k] = centerA < centerB ? -push : push;
    }
  }
  return true;
}

bool ZCBox3::OverlapsSpriteFrameBoxInPlane(float& outHeight, const ZCBox3& inOther, const ZCMatrix& inMatrix,
                                           const ZCMatrix& inOtherMatrix, const ZCVector2& inPivot,
                                           const ZCVector2& inOtherPivot, bool inMirrored,
                                           bool inOtherMirrored) const
{
  ZCInterval3 a = GetSpriteFrameExtent(*this, inMatrix, inPivot, inMirrored);
  ZCInterval3 b = GetSpriteFrameExtent(inOther, inOtherMatrix, inOtherPivot, inOtherMirrored);
  // Written before the overlap test, so the caller gets the height even when the result is false.
  outHeight = b.mHigh.mZ;
  return ExtentsOverlapOnAxis(a, b, 0) && ExtentsOverlapOnAxis(a, b, 1);
}
