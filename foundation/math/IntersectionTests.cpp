// Segment, sphere, cone and segment-distance tests.

#include "foundation/math/IntersectionTests.h"
#include "foundation/math/Geometry.h"
#include "foundation/math/Plane3.h"

namespace
{
// Projects P onto AB and clamps the parameter to the ends. The triangle function below falls back
// on it when the barycentric weights give no usable area.
ZCVector3 ClosestPointOnSegment(const ZCVector3& inP, const ZCVector3& inA, const ZCVector3& inB)
{
  const ZCVector3 ab = inB - inA;
  const float lengthSquared = ab.Dot(ab);
  // Coincident ends would make the division below 0/0, so the shared point is returned instead.
  if (lengthSquared <= 0.0f)
    return inA;
  float t = (inP - inA).Dot(ab) / lengthSquared;
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return inA + ab * t;
}

// The point of triangle abc closest to p, by the Voronoi region p falls in.
ZCVector3 ClosestPointOnTriangle(const ZCVector3& inP, const ZCVector3& inA, const ZCVector3& inB,
                                 const ZCVector3& inC)
{
  const ZCVector3 ab = inB - inA;
  const ZCVector3 ac = inC - inA;
  const ZCVector3 ap = inP - inA;
  const float d1 = ab.Dot(ap);
  const float d2 = ac.Dot(ap);
  // Both projections are non-positive, so P lies in the corner region of A. The tests for B and C
  // follow the same pattern with their own offsets.
  if (d1 <= 0.0f && d2 <= 0.0f)
    return inA;
  const ZCVector3 bp = inP - inB;
  const float d3 = ab.Dot(bp);
  const float d4 = ac.Dot(bp);
  if (d3 >= 0.0f && d4 <= d3)
    return inB;
  // vc is the unnormalised weight of C. When it is not positive, P lies beyond edge AB, and d1 -
  // d3 equals the squared length of AB, so the quotient is the plain projection onto that edge.
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
    return inA + ab * (d1 / (d1 - d3));
  const ZCVector3 cp = inP - inC;
  const float d5 = ab.Dot(cp);
  const float d6 = ac.Dot(cp);
  if (d6 >= 0.0f && d5 <= d6)
    return inC;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
    return inA + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    return inB + (inC - inB) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float sum = va + vb + vc;
  if (sum <= 0.0f)
  {
    // A triangle without area: the nearest of its edges.
    const ZCVector3 candidates[3] = {ClosestPointOnSegment(inP, inA, inB),
                                     ClosestPointOnSegment(inP, inB, inC),
                                     ClosestPointOnSegment(inP, inC, inA)};
    ZCVector3 best = candidates[0];
    for (const ZCVector3& candidate : candidates)
      if ((inP - candidate).GetLengthSquared() < (inP - best).GetLengthSquared())
        best = candidate;
    return best;
  }
  // P projects inside the face, so the weights are normalised. With A (0,0,0), B (1,0,0), C
  // (0,1,0) and P (0.25,0.25,1), va is 0.5, vb and vc are 0.25 and sum is 1, which gives
  // (0.25,0.25,0).
  const float v = vb / sum;
  const float w = vc / sum;
  return inA + ab * v + ac * w;
}
}  // namespace

bool ZFSphereFaceTest(const ZCTriangle3& inFace, const ZCMatrix& inFaceToWorld, const ZCVector3& inCenter,
                      float inRadius, ZCVector3& outNormal, float& outDistance)
{
  // The corners are placed first so that distance and radius are compared in the sphere's space,
  // even when the matrix scales.
  const ZCVector3 a = inFaceToWorld.TransformPoint(inFace.A);
  const ZCVector3 b = inFaceToWorld.TransformPoint(inFace.B);
  const ZCVector3 c = inFaceToWorld.TransformPoint(inFace.C);
  const ZCVector3 closest = ClosestPointOnTriangle(inCenter, a, b, c);
  const ZCVector3 offset = inCenter - closest;
  outDistance = offset.GetLength();
  if (outDistance > 0.0f)
  {
    outNormal = offset / outDistance;
  }
  else
  {
    // On the face: its placed normal, unit length when the face has area.
    outNormal = (b - a) ^ (c - a);
    outNormal.NormalizeIfNonZero();
  }
  return outDistance <= inRadius;
}

// Intersects the segment with the triangle's plane, then expresses the hit point in the edge basis
// e1, e2 to see whether it lies inside.
bool ZFTriangleLineCheck(const ZCVector3& inStart, const ZCVector3& inDirection, const ZCVector3& inA,
                         const ZCVector3& inB, const ZCVector3& inC, const ZCVector3& inNormal,
                         ZCHitRecord& outHit, float inMaxT)
{
  // Tolerance 0: only an exactly parallel segment is rejected, and t must be below the maximum.
  float t;
  if (!ZCPlane3(inA, inNormal).GetLineIntersection(inStart, inDirection, t, inMaxT, 0.0f))
    return false;

  const ZCVector3 p = inStart + inDirection * t;
  const ZCVector3 e1 = inB - inA;
  const ZCVector3 e2 = inC - inA;
  const ZCVector3 w = p - inA;

  // Solve w = u e1 + v e2 in the first coordinate plane where the triangle's shadow has area.
  float u, v;
  // Dropping one coordinate keeps u and v unchanged as long as the projected triangle has area. A
  // triangle standing upright on the XY plane gives 0 here and moves on to XZ, then YZ.
  float det = e2.mX * e1.mY - e2.mY * e1.mX;
  if (det != 0.0f)
  {
    const float i = 1.0f / det;
    u = i * (e2.mX * w.mY - e2.mY * w.mX);
    v = -i * (e1.mX * w.mY - e1.mY * w.mX);
  }
  else if ((det = e2.mX * e1.mZ - e1.mX * e2.mZ) != 0.0f)
  {
    const float i = 1.0f / det;
    u = i * (e2.mX * w.mZ - w.mX * e2.mZ);
    v = -i * (e1.mX * w.mZ - e1.mZ * w.mX);
  }
  else if ((det = e1.mY * e2.mZ - e2.mY * e1.mZ) != 0.0f)
  {
    const float i = 1.0f / det;
    u = i * (e2.mZ * w.mY - e2.mY * w.mZ);
    v = -i * (e1.mZ * w.mY - e1.mY * w.mZ);
  }
  else
    return false;  // zero-area triangle

  // u and v are the weights of B and C, and A gets the rest. For example, u 0.7 with v 0.4 sums to
  // 1.1 and lies beyond edge BC.
  if (u < 0.0f || v < 0.0f || u + v > 1.0f)
    return false;

  outHit.mHitDonk = nullptr;
  outHit.mLocation = p;
  outHit.mNormal = inNormal;
  outHit.mTParam = t;
  return true;
}

// Puts the segment into the sphere equation and solves for t. From (-2,0,0) along (4,0,0) against
// a unit sphere at the origin, a is 16, b is -16 and k is 3, giving times 0.25 and 0.75.
int ZFSphereLineCheck(const ZCVector3& inStart, const ZCVector3& inDirection, const ZCVector3& inCenter,
                      float inRadius, float& outTNear, float& outTFar)
{
  const ZCVector3 v = inStart - inCenter;
  const float a = inDirection.Dot(inDirection);
  const float b = 2.0f * inDirection.Dot(v);
  const float k = v.Dot(v) - inRadius * inRadius;
  float low, high;
  const int roots = ZFSolveQuadratic(a, b, k, low, high);
  if (roots == 2)
  {
    outTNear = low;
    outTFar = high;
    // Tests whether the two intervals overlap, not whether a crossing lies on the segment: a
    // segment wholly inside the sphere also returns 2. Both times are written even when the result
    // is 0.
    return outTNear > 1.0f || outTFar < 0.0f ? 0 : 2;
  }
  if (roots == 1)
  {
    // Tangent: only the near time is written.
    outTNear = low;
    return outTNear >= 0.0f && outTNear <= 1.0f ? 1 : 0;
  }
  return 0;
}

// inA must be non-zero, because both root branches divide by it. With no real root the outputs
// stay untouched.
int ZFSolveQuadratic(float inA, float inB, float inC, float& outLow, float& outHigh)
{
  const float disc = inB * inB - 4.0f * inA * inC;
  if (disc < 0.0f)
    return 0;
  if (disc > 0.0f)
  {
    const float root = ZFSqrt(disc);
    const float scale = 0.5f / inA;
    const float r1 = (-inB - root) * scale;
    const float r2 = (-inB + root) * scale;
    // A negative inA reverses the order of the roots: for -x^2 + 1, r1 is 1 and r2 is -1.
    outLow = ZFMin(r1, r2);
    outHigh = ZFMax(r1, r2);
    return 2;
  }
  if (disc == 0.0f)
  {
    outLow = -inB / (2.0f * inA);
    outHigh = outLow;
    return 1;
  }
  return 0;
}

// Works on B's motion relative to A, which reduces the sweep to a point against a sphere of the
// summed radii. Radii 1 and 1, centres 10 apart and A moving 16 towards B give contact at t 0.5,
// with the centres 2 apart.
bool ZFSweptSpheresCheck(const ZCVector3& inCenterA, float inRadiusA, const ZCVector3& inMoveA,
                         const ZCVector3& inCenterB, float inRadiusB, const ZCVector3& inMoveB, float& outT,
                         ZCVector3& outNormal)
{
  const ZCVector3 d = inCenterB - inCenterA;
  const float reach = inRadiusA + inRadiusB;
  const float k = d.Dot(d) - reach * reach;
  if (k <= 0.0f)
  {
    outT = 0.0f;
    outNormal = -d.GetNormalized();
    return true;
  }

  // A grazing contact (one root) is a miss.
  const ZCVector3 q = inMoveB - inMoveA;
  float tLater;
  // k is positive here, so both roots share a sign, and a negative outT means the spheres are
  // already separating. Equal moves make q zero and never yield two roots. outT may be overwritten
  // on a miss.
  if (ZFSolveQuadratic(q.Dot(q), 2.0f * q.Dot(d), k, outT, tLater) != 2 || outT < 0.0f || outT > 1.0f)
    return false;

  const ZCVector3 atA = inCenterA + inMoveA * outT;
  const ZCVector3 atB = inCenterB + inMoveB * outT;
  outNormal = (atA - atB).GetNormalized();
  return true;
}

// mAxisOverSin is a snapshot of the axis, so changing mAxis later requires another call. The sine
// must not be zero, since it is inverted.
void ZCCone::SetHalfAngle(float inHalfAngle)
{
  mHalfAngle = inHalfAngle;
  mSin = ZFSin(inHalfAngle);
  mInvSin = 1.0f / mSin;
  mSinSquared = mSin * mSin;
  const float cosine = ZFCos(inHalfAngle);
  mCosSquared = cosine * cosine;
  mAxisOverSin = mAxis * mInvSin;
}

bool ZCCone::IntersectsSphere(const ZCVector3& inCenter, float inRadius) const
{
  // Against the cone pushed back along its axis so that its surface lies one radius outside
  // the real one.
  const ZCVector3 pushedApex = mApex - mAxisOverSin * inRadius;
  // The push is radius / sin: at a half angle of 30 degrees and radius 1 the apex moves back 2,
  // which puts the surface 2 * sin 30 = 1 outside.
  const ZCVector3 d = inCenter - pushedApex;
  const float e = mAxis.Dot(d);
  // Compares squared cosines to avoid a square root. Squaring loses the sign, so e > 0 is needed
  // to reject the mirrored cone behind the apex.
  if (!(e > 0.0f && e * e >= d.Dot(d) * mCosSquared))
    return false;

  // The pushed cone also covers a region behind the apex, where only a sphere reaching the
  // apex itself touches the cone.
  const ZCVector3 fromApex = inCenter - mApex;
  const float behind = -mAxis.Dot(fromApex);
  const float lengthSquared = fromApex.Dot(fromApex);
  // Sine replaces cosine because this region is the cone of the complementary angle around the
  // reversed axis, where the apex is the nearest point. At 30 degrees, a radius 1 sphere centred
  // 1.5 behind the apex passes the first test but misses here.
  if (behind > 0.0f && behind * behind >= lengthSquared * mSinSquared)
    return lengthSquared <= inRadius * inRadius;
  return true;
}

float ZFGetSegmentsDistanceSquaredAt(const ZCVector3& inStart1, const ZCVector3& inDirection1,
                                     const ZCVector3& inStart2, const ZCVector3& inDirection2, float inS,
                                     float inT)
{
  const ZCVector3 between = (inStart2 + inDirection2 * inT) - (inStart1 + inDirection1 * inS);
  return between.GetLengthSquared();
}

// Minimises the distance over both parameters by solving a s + b t = e1 and b s + c t = e2. Both
// directions must be non-zero, as a and c become divisors for the end candidates.
float ZFGetSegmentsDistanceSquared(const ZCVector3& inStart1, const ZCVector3& inDirection1,
                                   const ZCVector3& inStart2, const ZCVector3& inDirection2)
{
  const ZCVector3 w = inStart2 - inStart1;
  const float a = inDirection1.Dot(inDirection1);
  const float c = inDirection2.Dot(inDirection2);
  const float b = -inDirection1.Dot(inDirection2);
  const float e1 = inDirection1.Dot(w);
  const float e2 = -inDirection2.Dot(w);
  const float det = a * c - b * b;
  const float sn = c * e1 - b * e2;
  const float tn = a * e2 - b * e1;

  // Comparing the numerators with det checks that s and t lie strictly between 0 and 1 before any
  // division, so parallel segments (det 0) never divide by it. Exact arithmetic never makes det
  // negative; the second half covers rounding.
  const bool interior = (det > 0.0f && sn > 0.0f && sn < det && tn > 0.0f && tn < det) ||
                        (det < 0.0f && sn < 0.0f && sn > det && tn < 0.0f && tn > det);
  if (interior)
    return ZFGetSegmentsDistanceSquaredAt(inStart1, inDirection1, inStart2, inDirection2, sn / det, tn / det);

  // The closest points lie on an end of one of the segments (parallel segments included).
  const float candidates[4][2] = {
      {0.0f, ZFClamp(e2 / c, 0.0f, 1.0f)},
      {1.0f, ZFClamp((e2 - b) / c, 0.0f, 1.0f)},
      {ZFClamp(e1 / a, 0.0f, 1.0f), 0.0f},
      {ZFClamp((e1 - b) / a, 0.0f, 1.0f), 1.0f},
  };
  // Each candidate fixes one parameter at an end and clamps the best value of the other. Segments
  // from (0,0,0) and (3,4,0), both along (1,0,0), give 25, 20, 20 and 25, so 20 is returned.
  float best = 0.0f;
  for (int i = 0; i < 4; ++i)
  {
    const float d = ZFGetSegmentsDistanceSquaredAt(inStart1, inDirection1, inStart2, inDirection2,
                                                   candidates[i][0], candidates[i][1]);
    if (i == 0 || d < best)
      best = d;
  }
  return best;
}

bool ZFCapsulesOverlap(const ZCVector3& inStart1, const ZCVector3& inDirection1, float inRadius1,
                       const ZCVector3& inStart2, const ZCVector3& inDirection2, float inRadius2)
{
  const float reach = inRadius1 + inRadius2;
  // Comparing squares avoids a root and relies on the summed radii not being negative. Touching
  // capsules count as overlapping.
  return reach * reach >= ZFGetSegmentsDistanceSquared(inStart1, inDirection1, inStart2, inDirection2);
}

bool ZFGetSegmentIntersection2D(const ZCVector2& inP, const ZCVector2& inQ, const ZCVector2& inR,
                                const ZCVector2& inS, ZCVector2& outPoint)
{
  const float d1x = inQ.mX - inP.mX;
  const float d1y = inQ.mY - inP.mY;
  const float d2x = inS.mX - inR.mX;
  const float d2y = inS.mY - inR.mY;
  // The 2D cross product of the directions, zero when they are parallel. For (0,0)-(2,0) against
  // (1,-1)-(1,1) it is 4, and a and b both come out as 0.5, crossing at (1,0).
  const float e = d2y * d1x - d2x * d1y;
  const float fromRx = inP.mX - inR.mX;
  const float fromRy = inP.mY - inR.mY;

  const float a = (d2x * fromRy - d2y * fromRx) / e;
  // Written ahead of the range tests, so callers get the crossing of the lines even when it lies
  // beyond a segment.
  outPoint = ZCVector2(inP.mX + a * d1x, inP.mY + a * d1y);
  if (e == 0.0f)
    return false;
  if (a < 0.0f || a > 1.0f)
    return false;
  const float b = (d1x * fromRy - d1y * fromRx) / e;
  return b >= 0.0f && b <= 1.0f;
}

ZCVector3& ZFGetPerpendicularFromLine(const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC,
                                      ZCVector3& outVector)
{
  const ZCVector3 u = inB - inA;
  // k is not clamped, so the foot may lie beyond A or B, which must differ. With A (0,0,0), B
  // (2,0,0) and C (5,3,0), k is 2.5 and the result is (0,3,0).
  const float k = (inC - inA).Dot(u) / u.Dot(u);
  outVector = inC - (inA + u * k);
  return outVector;
}
