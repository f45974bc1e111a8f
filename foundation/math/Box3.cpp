/*
 * Axis-aligned box geometry: sphere overlap, push-out axes, bounds growth and debug drawing, plus
 * the corner, face and edge shapes derived from a box. The corner order written by GetVertexBox is
 * shared state in effect: ZCBoxHull3::Build indexes its faces and edges by it, and transforming
 * the corners keeps it. Build runs that path in full, from box to corners to transformed corners
 * to faces with outward normals. The overlap tests expect mMin not above mMax on each axis, which
 * SortMinMax restores.
 */
#include "foundation/math/Geometry.h"
#include "foundation/math/Plane3.h"

#include "foundation/core/RenderHooks.h"
#include "foundation/math/GeometryLocal.h"

#include <cmath>

using namespace ZGeom;

// ---------------------------------------------------------------------------------------------
// ZCBox3

bool ZCBox3::IntersectsSphereGetOffset(const ZCVector3& inCenter, float inRadiusSquared,
                                       ZCVector3& outOffset) const
{
  // An axis whose range holds the centre contributes zero, so the length of the offset is the
  // distance to the nearest point of the box. For a box of 0..10 on each axis and a centre at (13,
  // 14, 5), the squared length is 9 + 16 + 0 = 25, and a radius of 5 still hits because touching
  // counts.
  for (int k = 0; k < 3; ++k)
  {
    float below = inCenter[k] - mMin[k];
    float above = mMax[k] - inCenter[k];
    outOffset[k] = below < 0.0f ? below : (above < 0.0f ? above : 0.0f);
  }
  return outOffset.GetLengthSquared() <= inRadiusSquared;
}

bool ZCBox3::IntersectsSphereRadiusSquared(const ZCVector3& inCenter, float inRadiusSquared) const
{
  ZCVector3 offset;
  return IntersectsSphereGetOffset(inCenter, inRadiusSquared, offset);
}

// Corners 0 to 3 go round the min-z side and 4 to 7 repeat the same x and y at max z, so corner i
// + 4 sits above corner i. The face and edge tables in ZCBoxHull3::Build depend on this order.
void ZCBox3::GetVertexBox(ZCVertexBox3& outVerts) const
{
  ZCVector3* v = outVerts.mVerts;
  v[0] = ZCVector3(mMin.mX, mMin.mY, mMin.mZ);
  v[1] = ZCVector3(mMin.mX, mMax.mY, mMin.mZ);
  v[2] = ZCVector3(mMax.mX, mMax.mY, mMin.mZ);
  v[3] = ZCVector3(mMax.mX, mMin.mY, mMin.mZ);
  v[4] = ZCVector3(mMin.mX, mMin.mY, mMax.mZ);
  v[5] = ZCVector3(mMin.mX, mMax.mY, mMax.mZ);
  v[6] = ZCVector3(mMax.mX, mMax.mY, mMax.mZ);
  v[7] = ZCVector3(mMax.mX, mMin.mY, mMax.mZ);
}

void ZCBox3::SortMinMax()
{
  for (int k = 0; k < 3; ++k)
  {
    if (mMax[k] < mMin[k])
      ZFSwap(mMin[k], mMax[k]);
  }
}

// The radius is measured from the origin, not from the box's centre. Taking the farther side on
// each axis gives the farthest corner: x -3..1, y -4..2 and z 0..0 give 9 + 16 + 0 = 25.
float ZCBox3::GetBoundingRadiusSquared() const
{
  float sum = 0.0f;
  for (int k = 0; k < 3; ++k)
  {
    float reach = ZFMax(std::fabs(mMin[k]), std::fabs(mMax[k]));
    sum = sum + reach * reach;
  }
  return sum;
}

float ZCBox3::GetBoundingRadius() const
{
  return ZFSqrt(GetBoundingRadiusSquared());
}

void ZCBox3::SetToBoundPoints(const ZUArray<ZCVector3>& inPoints, bool inReset)
{
  if (inReset)
  {
    // With a reset and an empty list, this leaves a zero-size box at the origin instead of the old
    // bounds.
    mMin = ZCVector3(0.0f, 0.0f, 0.0f);
    mMax = mMin;
  }
  // Without points nothing is written; with the reset the first point seeds the bounds.
  ZFGetBoundsOfPoints(mMin, mMax, inPoints, inReset);
}

// The result is the axis-aligned box around the eight moved corners, so rotation usually enlarges
// it: -1..1 in x and y turned 45 degrees about z becomes about -1.414..1.414. Turning it back does
// not restore the old box, so transform from the original each time.
void ZCBox3::Transform(const ZCMatrix& inMatrix)
{
  ZCVertexBox3 corners;
  GetVertexBox(corners);
  corners.Transform(inMatrix);
  mMin = corners.mVerts[0];
  mMax = corners.mVerts[0];
  for (int i = 1; i < 8; ++i)
  {
    for (int k = 0; k < 3; ++k)
    {
      mMin[k] = ZFMin(mMin[k], corners.mVerts[i][k]);
      mMax[k] = ZFMax(mMax[k], corners.mVerts[i][k]);
    }
  }
}

// Finds the axis along which the boxes need the shortest push to part. With this box at 0..10 and
// the other at 8..20, intoMax is 2 and intoMin is 20, so the depth is 2 and outSide is false: the
// other box leaves past mMax. On equal depths the lower axis wins.
int ZCBox3::GetLeastPenetrationAxis(const ZCBox3& inOther, float& outDepth, bool& outSide) const
{
  // Larger than any overlap in a level; the first overlapping axis always replaces it.
  outDepth = 262144.0f;
  outSide = false;
  int best = 0;
  for (int k = 0; k < 3; ++k)
  {
    float intoMax = mMax[k] - inOther.mMin[k];
    float intoMin = inOther.mMax[k] - mMin[k];
    float depth = ZFMin(intoMax, intoMin);
    if (depth <= 0.0f)
    {
      // Separated or touching: nothing to push out along any axis.
      outDepth = 0.0f;
      outSide = intoMax > intoMin;
      return k;
    }
    if (depth < outDepth)
    {
      outDepth = depth;
      outSide = intoMax > intoMin;
      best = k;
    }
  }
  return best;
}

int ZCBox3::GetSeparationNormal(const ZCBox3& inOther, ZCVector3& outNormal, float& outDepth) const
{
  bool side = false;
  int axis = GetLeastPenetrationAxis(inOther, outDepth, side);
  // The normal points from this box towards the side where the other one leaves; in the 0..10
  // against 8..20 case it is the positive axis.
  outNormal = UnitAxis(axis, side ? -1.0f : 1.0f);
  return axis;
}

void ZCBox3::DebugDraw(const ZCByteColor& inColor) const
{
  ZRDrawDebugBox(mMin, mMax, inColor);
}

void ZCBox3::DebugDrawTransformed(const ZCMatrix& inMatrix, const ZCByteColor& inColor) const
{
  // Two rings of four around the x axis: the min-x ring and the max-x ring.
  ZCVector3 low[4] = {ZCVector3(mMin.mX, mMin.mY, mMin.mZ), ZCVector3(mMin.mX, mMax.mY, mMin.mZ),
                      ZCVector3(mMin.mX, mMax.mY, mMax.mZ), ZCVector3(mMin.mX, mMin.mY, mMax.mZ)};
  ZCVector3 high[4];
  for (int i = 0; i < 4; ++i)
  {
    // The high corner must be copied before low[i] is transformed, since it borrows the
    // untransformed y and z.
    high[i] = ZCVector3(mMax.mX, low[i].mY, low[i].mZ);
    low[i] = inMatrix.TransformPoint(low[i]);
    high[i] = inMatrix.TransformPoint(high[i]);
  }
  for (int i = 0; i < 4; ++i)
  {
    int next = (i + 1) % 4;
    ZRDrawDebugLine(low[i], low[next], inColor);
    ZRDrawDebugLine(high[i], high[next], inColor);
    ZRDrawDebugLine(low[i], high[i], inColor);
  }
}

void ZCBox3::DebugDrawScaled(const ZCVector3& inOffset, const ZCVector3& inScale,
                             const ZCByteColor& inColor) const
{
  // Scaling is about the origin, before the offset is added: 2..6 with scale 2 and offset 10 draws
  // 14..22.
  ZCVector3 low(inOffset.mX + mMin.mX * inScale.mX, inOffset.mY + mMin.mY * inScale.mY,
                inOffset.mZ + mMin.mZ * inScale.mZ);
  ZCVector3 high(inOffset.mX + mMax.mX * inScale.mX, inOffset.mY + mMax.mY * inScale.mY,
                 inOffset.mZ + mMax.mZ * inScale.mZ);
  ZRDrawDebugBox(low, high, inColor);
}

void ZCBox3::DebugDrawSpriteFrame(const ZCMatrix& inMatrix, bool inMirrored, float inPivotX, float inPivotY,
                                  const ZCByteColor& inColor) const
{
  // The sprite lies in the y-z plane, so the pivot's x shifts y and its y shifts z.
  ZCBox3 frame(mMin.mX, mMin.mY + inPivotX, mMin.mZ + inPivotY, mMax.mX, mMax.mY + inPivotX,
               mMax.mZ + inPivotY);
  // Mirroring follows the pivot shift, so the pivot is mirrored too: y 3..7 becomes -3..-7. Min
  // then exceeds max, which is harmless here because the drawing only joins corners.
  if (inMirrored)
  {
    frame.mMin.mY = -frame.mMin.mY;
    frame.mMax.mY = -frame.mMax.mY;
  }
  frame.DebugDrawTransformed(inMatrix, inColor);
}

// ---------------------------------------------------------------------------------------------
// ZCVertexBox3

void ZCVertexBox3::Transform(const ZCMatrix& inMatrix)
{
  for (ZCVector3& vert : mVerts)
    vert = inMatrix.TransformPoint(vert);
}

// The axis need not be unit length, but the interval scales with it, so compare only intervals
// taken on the same axis.
void ZCVertexBox3::ProjectOntoAxis(const ZCVector3& inAxis, float& outMin, float& outMax) const
{
  outMin = mVerts[0].Dot(inAxis);
  outMax = outMin;
  for (int i = 1; i < 8; ++i)
  {
    float d = mVerts[i].Dot(inAxis);
    outMin = ZFMin(outMin, d);
    outMax = ZFMax(outMax, d);
  }
}

// ---------------------------------------------------------------------------------------------
// ZCTriangle3, ZCBoxFace3

void ZCTriangle3::CalculateNormal()
{
  normal = (B - A) ^ (C - A);
  // A triangle with no area keeps a zero normal, which avoids dividing by a zero length.
  if (!normal.IsZero())
    normal.Normalize();
}

void ZCTriangle3::GetBounds(ZCVector3& outMin, ZCVector3& outMax) const
{
  for (int k = 0; k < 3; ++k)
  {
    outMin[k] = ZFMin(ZFMin(A[k], B[k]), C[k]);
    outMax[k] = ZFMax(ZFMax(A[k], B[k]), C[k]);
  }
}

// The normal stays as it is, since moving a triangle does not turn it.
ZCTriangle3& ZCTriangle3::operator-=(const ZCVector3& inOffset)
{
  A -= inOffset;
  B -= inOffset;
  C -= inOffset;
  return *this;
}

// Only P0, P1 and P2 set the normal; P3 is taken to lie in their plane.
void ZCBoxFace3::CalculateNormal()
{
  normal = (P1 - P0) ^ (P2 - P0);
  normal.Normalize();
}

// Positive in front of the face. The offset moves the plane outwards, so a point 5 in front with
// an offset of 2 gives 3.
float ZCBoxFace3::GetPlaneDistance(const ZCVector3& inPoint, float inOffset) const
{
  return normal.Dot(inPoint - P0) - inOffset;
}

// Cuts along the P1-P3 diagonal; both triangles keep the face's winding and normal.
void ZCBoxFace3::Split(ZCTriangle3& outFirst, ZCTriangle3& outSecond) const
{
  outFirst = ZCTriangle3(P0, P1, P3, normal);
  outSecond = ZCTriangle3(P1, P2, P3, normal);
}

// ---------------------------------------------------------------------------------------------
// ZCBoxHull3

void ZCBoxHull3::Build(const ZCBox3& inBox, const ZCMatrix& inMatrix, bool inWithEdges)
{
  inBox.GetVertexBox(mCorners);
  mCorners.Transform(inMatrix);
  const ZCVector3* v = mCorners.mVerts;

  // Faces 0 to 2 are the +x, +y and +z sides and get their normals from the winding, so a
  // mirroring matrix would turn them inwards. Faces 3 to 5 are the opposite sides and negate those
  // normals, so they must be built afterwards.
  mFaces[0] = ZCBoxFace3(v[3], v[2], v[6], v[7], true);
  mFaces[1] = ZCBoxFace3(v[1], v[5], v[6], v[2], true);
  mFaces[2] = ZCBoxFace3(v[7], v[6], v[5], v[4], true);
  mFaces[3] = ZCBoxFace3(v[0], v[4], v[5], v[1], -mFaces[0].normal);
  mFaces[4] = ZCBoxFace3(v[0], v[3], v[7], v[4], -mFaces[1].normal);
  mFaces[5] = ZCBoxFace3(v[0], v[1], v[2], v[3], -mFaces[2].normal);

  // Without edges, mEdges is not filled here, so only callers that pass true may read it.
  if (!inWithEdges)
    return;
  static const int sEdgeCorners[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 7}, {5, 4},
                                          {6, 5}, {7, 6}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (int i = 0; i < 12; ++i)
    mEdges[i] = ZCSegment3(v[sEdgeCorners[i][0]], v[sEdgeCorners[i][1]]);
}

void ZCBox3::AppendFacePlanes(ZUArray<ZCPlane3>& ioPlanes) const
{
  // Each plane takes a corner lying on it and an outward normal. The min sides come first, the
  // reverse of the hull's face order.
  ioPlanes.Append(ZCPlane3(mMin, ZCVector3(-1.0f, 0.0f, 0.0f)));
  ioPlanes.Append(ZCPlane3(mMin, ZCVector3(0.0f, -1.0f, 0.0f)));
  ioPlanes.Append(ZCPlane3(mMin, ZCVector3(0.0f, 0.0f, -1.0f)));
  ioPlanes.Append(ZCPlane3(mMax, ZCVector3(1.0f, 0.0f, 0.0f)));
  ioPlanes.Append(ZCPlane3(mMax, ZCVector3(0.0f, 1.0f, 0.0f)));
  ioPlanes.Append(ZCPlane3(mMax, ZCVector3(0.0f, 0.0f, 1.0f)));
}
