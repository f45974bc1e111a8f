// Sphere tests against boxes that are not axis-aligned in world space: a box carried by a
// box-to-world matrix (through its hull) and a box attached to an entity.

#include "foundation/math/Geometry.h"
#include "foundation/math/IntersectionTests.h"
#include "foundation/math/SweptSphereLocal.h"

using namespace ZSweptSphere;

// Finds the push direction for a sphere whose centre is in front of this face. Over the face it is
// the face normal; otherwise it runs from a corner or edge point within the radius to the centre.
// It returns false, leaving outNormal untouched, when none is in reach.
bool ZCBoxFace3::GetSphereContactNormal(const ZCVector3& inCenter, float inRadius, float inDistance,
                                        ZCVector3& outNormal) const
{
  (void)inDistance;  // containment already measures the centre in the face's plane
  if (ContainsProjectedPoint(inCenter))
  {
    outNormal = normal;
    return true;
  }

  // A corner within reach wins over a nearer edge.
  const float radiusSquared = inRadius * inRadius;
  const ZCVector3* corners[4] = {&P0, &P1, &P2, &P3};
  for (const ZCVector3* corner : corners)
  {
    const ZCVector3 away = inCenter - *corner;
    const float distanceSquared = away.GetLengthSquared();
    if (distanceSquared <= radiusSquared)
    {
      // A centre exactly on the corner gives no direction, so the face normal stands in and the
      // division by zero is avoided.
      outNormal = distanceSquared == 0.0f ? normal : away * away.GetInverseLength();
      return true;
    }
  }

  for (int k = 0; k < 4; ++k)
  {
    const ZCVector3& start = *corners[k];
    const ZCVector3 edge = *corners[(k + 1) % 4] - start;
    // s is the centre's place along the edge, 0 at its start and 1 at its end. Beyond either end
    // the nearest point is a corner, which was already tested. The negated comparison also skips
    // the NaN of a zero-length edge.
    const float s = edge.Dot(inCenter - start) / edge.GetLengthSquared();
    if (!(s >= 0.0f && s <= 1.0f))
      continue;
    const ZCVector3 away = inCenter - (start + edge * s);
    const float distanceSquared = away.GetLengthSquared();
    if (distanceSquared <= radiusSquared)
    {
      outNormal = distanceSquared == 0.0f ? normal : away * away.GetInverseLength();
      return true;
    }
  }
  return false;
}

bool ZCBoxFace3::PerformSweptSphereCheck(const ZCVector3& inCenter, float inRadius, const ZCVector3& inMove,
                                         ZCVector3& outContact, float& outT, float inLimit) const
{
  // Only the front side: moving away or parallel never hits.
  const float nd = normal.Dot(inMove);
  // Written as a negation so that a NaN is rejected too; past this point nd is a usable divisor.
  if (!(nd < 0.0f))
    return false;
  const float dist = normal.Dot(inCenter - P0);
  // Both times the sphere's surface meets the plane are computed and the earlier kept. With dist
  // 10, radius 2 and nd -16 they are 0.5 and 0.75, so t is 0.5. A sphere already reaching into the
  // plane gets a negative t and is no hit here.
  const float t = ZFMin((inRadius - dist) / nd, (-inRadius - dist) / nd);
  if (t < 0.0f || t >= inLimit || t > 1.0f)
    return false;
  // The sphere's foremost point towards the plane at time t. It is written even when the face is
  // then missed, while outT changes only on a hit.
  outContact = inCenter - normal * inRadius + inMove * t;
  if (!ContainsProjectedPoint(outContact))
    return false;
  outT = t;
  return true;
}

// Separating-plane test against the six faces: a sphere wholly in front of one of them cannot
// touch the hull. Otherwise the face with the greatest signed distance is the one nearest to
// letting the sphere out. outDistance is also written when the answer is false.
bool ZCBoxHull3::GetSphereContact(const ZCVector3& inCenter, float inRadius, ZCVector3& outNormal,
                                  float& outDistance) const
{
  // Face 0 lets a sphere exactly touching its plane through; the others do not.
  const float s0 = mFaces[0].normal.Dot(inCenter - mFaces[0].P0) - inRadius;
  outDistance = s0;
  if (s0 > 0.0f)
    return false;
  int chosen = 0;
  for (int i = 1; i < 6; ++i)
  {
    const ZCBoxFace3& face = mFaces[i];
    const float s = face.normal.Dot(inCenter - face.P0) - inRadius;
    if (s >= 0.0f)
      return false;
    if (s > outDistance)
    {
      outDistance = s;
      chosen = i;
    }
  }

  // The largest signed distance of the centre from the six planes (negative inside).
  outDistance += inRadius;
  const ZCBoxFace3& face = mFaces[chosen];
  // Being within reach of every plane does not prove contact near an edge or corner, so a centre
  // outside the hull is checked against the chosen face's outline. With the centre 1 in front and
  // radius 2, s was -1 and outDistance is now 1. It remains a plane distance even when the normal
  // comes from a corner.
  if (outDistance > 0.0f)
    return face.GetSphereContactNormal(inCenter, inRadius, outDistance, outNormal);
  outNormal = face.normal;
  return true;
}

bool ZCBox3::IntersectsSphereOriented(const ZCVector3& inCenter, float inRadius, const ZCMatrix& inBoxToWorld,
                                      ZCVector3& outNormal, float& outDistance) const
{
  // No edges are built, because GetSphereContact reads only the faces.
  const ZCBoxHull3 hull(*this, inBoxToWorld, false);
  return hull.GetSphereContact(inCenter, inRadius, outNormal, outDistance);
}

// Tries faces, then an overlap at the start, then edges and corners. A face hit can return at
// once: until then the sphere was wholly in front of that plane and the convex hull wholly behind
// it, so no edge or corner was met earlier. outT is a fraction of inMove.
bool ZCBox3::PerformSweptSphereOrientedCheck(const ZCMatrix& inBoxToWorld, const ZCVector3& inCenter,
                                             float inRadius, const ZCVector3& inMove, float& outT,
                                             ZCVector3& outNormal) const
{
  const ZCBoxHull3 hull(*this, inBoxToWorld, true);

  // Faces: a later face must come strictly earlier to replace an earlier hit.
  float best = 2.0f;
  int chosenFace = -1;
  ZCVector3 contact;
  for (int i = 0; i < 6; ++i)
  {
    // best is passed by value as the limit and by reference as the result, so each hit tightens
    // the limit for later faces. The starting value of 2 lies above any accepted time.
    if (hull.mFaces[i].PerformSweptSphereCheck(inCenter, inRadius, inMove, contact, best, best))
      chosenFace = i;
  }
  if (chosenFace >= 0)
  {
    // Stops slightly short of contact, by a ten-thousandth of the move: 0.5 becomes 0.4999. The
    // clamp keeps a hit at the very start from going negative.
    outT = ZFMax(best - 0.0001f, 0.0f);
    outNormal = hull.mFaces[chosenFace].normal;
    return true;
  }

  // Overlapping at the start (by more than a hair of the radius).
  float depth;
  // The slightly smaller radius keeps a sphere that merely touches the hull from counting as stuck
  // at time 0; a radius of 100 is tested as 99.9.
  if (hull.GetSphereContact(inCenter, inRadius * 0.999f, outNormal, depth))
  {
    outT = 0.0f;
    return true;
  }

  // Edges and corners are first compared with this swept box, so the quadratics are solved only
  // for those near the path.
  const ZCBox3 sphereBox(inCenter, inRadius);
  ZCBox3 sweptBounds;
  sphereBox.GetSweptBox(sweptBounds, inMove);

  bool found = false;
  for (const ZCSegment3& edge : hull.mEdges)
  {
    const ZCVector3 end = edge.GetEnd();
    const ZCBox3 edgeBounds(ZFMin(edge.start.mX, end.mX), ZFMin(edge.start.mY, end.mY),
                            ZFMin(edge.start.mZ, end.mZ), ZFMax(edge.start.mX, end.mX),
                            ZFMax(edge.start.mY, end.mY), ZFMax(edge.start.mZ, end.mZ));
    if (!edgeBounds.Intersects(sweptBounds))
      continue;

    // Distance of the moving centre from the edge's line: |a + t b| with a = u x w and
    // b = u x (-move); a move parallel to the edge (b = 0) never gives two roots.
    const ZCVector3 u = edge.delta * edge.delta.GetInverseLength();
    const ZCVector3 w = edge.start - inCenter;
    const ZCVector3 a = u ^ w;
    const ZCVector3 b = u ^ (-inMove);
    const float qa = b.GetLengthSquared();
    const float qb = 2.0f * a.Dot(b);
    // Setting the squared distance |a + t b| equal to the squared radius gives qa t² + qb t + qc =
    // 0.
    const float qc = a.GetLengthSquared() - inRadius * inRadius;
    float t = 0.0f;
    float tLater = 0.0f;
    if (ZFSolveQuadratic(qa, qb, qc, t, tLater) != 2)
      continue;
    if (!(t >= 0.0f && t < best && t <= 1.0f))
      continue;
    // The quadratic treats the edge as an endless line, so the touching point is projected onto
    // it, and a hit outside 0..1 is left to the corner pass.
    const float s = (t * edge.delta.Dot(inMove) - w.Dot(edge.delta)) / edge.delta.GetLengthSquared();
    if (s >= 0.0f && s <= 1.0f)
    {
      best = t;
      contact = edge.start + edge.delta * s;
      found = true;
    }
  }

  for (const ZCVector3& corner : hull.mCorners.mVerts)
  {
    if (!sweptBounds.ContainsPoint(corner))
      continue;
    float tMin, tMax;
    if (!SolvePoint(inCenter, inRadius, inMove, corner, tMin, tMax))
      continue;
    // tMin may be negative as long as tMax is not, which means the sphere already reaches the
    // corner; outT is then clamped to 0. best carries over from the edges, so a corner must come
    // strictly earlier to win.
    if (tMax >= 0.0f && tMin < best && tMin <= 1.0f)
    {
      best = tMin;
      contact = corner;
      found = true;
    }
  }

  if (!found)
    return false;
  outT = ZFMax(best - 0.0001f, 0.0f);
  // The direction runs from the contact point to the centre at the shortened time, so it matches
  // the position the caller gets from outT.
  outNormal = (inCenter + inMove * outT - contact).GetNormalized();
  return true;
}

// Builds the frame shared by the three transformed tests: outMatrix takes box space to world,
// outInverse brings the point back, and outBox is the scaled box in its own space. With no scale
// in the matrices, distances and radii are the same in both spaces.
void ZCBox3::GetLocalFrame(const ZCVector3& inPoint, const ZCVector3& inLocation,
                           const ZCEulerRot& inRotation, const ZCVector3& inScale, const ZCVector3& inOffset,
                           const ZCEulerRot& inLocalRotation, ZCBox3& outBox, ZCVector3& outLocalPoint,
                           ZCMatrix& outMatrix, ZCMatrix& outInverse) const
{
  // The matrices carry no scale: the box itself is scaled about its centre instead.
  ZCMatrix placement;
  placement.SetFromTranslationAndEulerRot(inLocation, inRotation);
  const ZCVector3 scaledOffset(inOffset.mX * inScale.mX, inOffset.mY * inScale.mY, inOffset.mZ * inScale.mZ);
  ZCMatrix attachment;
  attachment.SetFromTranslationAndEulerRot(scaledOffset, inLocalRotation);
  outMatrix.SetToProduct(placement, attachment);
  outInverse.SetInverse(outMatrix);
  outLocalPoint = outInverse.TransformPoint(inPoint);

  const ZCVector3 centre = GetCenter();
  const ZCVector3 half = mMax - centre;
  // A box of 2..6 with scale 2 has centre 4 and half size 2, which becomes 4, giving 0..8. The
  // scale must not be negative, or min would pass max.
  const ZCVector3 scaledHalf(half.mX * inScale.mX, half.mY * inScale.mY, half.mZ * inScale.mZ);
  outBox.mMin = centre - scaledHalf;
  outBox.mMax = centre + scaledHalf;
}

bool ZCBox3::IntersectsSphereTransformed(const ZCVector3& inCenter, float inRadius,
                                         const ZCVector3& inLocation, const ZCEulerRot& inRotation,
                                         const ZCVector3& inScale, const ZCVector3& inOffset,
                                         const ZCEulerRot& inLocalRotation) const
{
  ZCBox3 box;
  ZCVector3 local;
  ZCMatrix matrix, inverse;
  GetLocalFrame(inCenter, inLocation, inRotation, inScale, inOffset, inLocalRotation, box, local, matrix,
                inverse);
  return box.IntersectsSphereRadiusSquared(local, inRadius * inRadius);
}

bool ZCBox3::IntersectsSphereTransformedGetOffset(const ZCVector3& inCenter, float inRadius,
                                                  const ZCVector3& inLocation, const ZCEulerRot& inRotation,
                                                  const ZCVector3& inScale, const ZCVector3& inOffset,
                                                  const ZCEulerRot& inLocalRotation,
                                                  ZCVector3& outOffset) const
{
  ZCBox3 box;
  ZCVector3 local;
  ZCMatrix matrix, inverse;
  GetLocalFrame(inCenter, inLocation, inRotation, inScale, inOffset, inLocalRotation, box, local, matrix,
                inverse);
  // The offset comes back along the box's own axes, not the world's, and is filled in on a miss
  // too.
  return box.IntersectsSphereGetOffset(local, inRadius * inRadius, outOffset);
}

bool ZCBox3::PerformSweptSphereCheckTransformed(const ZCVector3& inCenter, float inRadius,
                                                const ZCVector3& inLocation, const ZCEulerRot& inRotation,
                                                const ZCVector3& inScale, const ZCVector3& inOffset,
                                                const ZCEulerRot& inLocalRotation, const ZCVector3& inMove,
                                                float inFaceSlack, float& outT, ZCVector3& outNormal,
                                                float inLimit) const
{
  ZCBox3 box;
  ZCVector3 local;
  ZCMatrix matrix, inverse;
  GetLocalFrame(inCenter, inLocation, inRotation, inScale, inOffset, inLocalRotation, box, local, matrix,
                inverse);
  // The move is a direction, so it is rotated without the translation. Its length is kept, and
  // outT therefore means the same fraction of the move in world space.
  const ZCVector3 localMove = inverse.TransformDirection(inMove);
  if (!box.PerformSweptSphereCheck(local, inRadius, localMove, inFaceSlack, outT, outNormal, inLimit))
    return false;
  // The frame has no scale, so the normal keeps its length.
  outNormal = matrix.TransformDirection(outNormal);
  return true;
}
