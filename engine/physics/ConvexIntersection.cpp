/*
 * Decides whether two placed convex shapes overlap by searching their Minkowski difference for the
 * origin. The test places both shapes in world space, then keeps asking for the difference's
 * farthest point along a direction. Each new point goes with the points kept in the simplex to the
 * line, triangle or tetrahedron step. That step keeps the part nearest the origin and writes the
 * next direction, so the kept points and the direction must change together.
 */
#include "engine/physics/ConvexIntersection.h"

#include "engine/physics/CollisionShapes.h"

namespace
{
ZCVector3 Cross(const ZCVector3& inA, const ZCVector3& inB)
{
  ZCVector3 result;
  inA.Cross(inB, result);
  return result;
}

// (inEdge x inToOrigin) x inEdge: towards the origin, at right angles to the edge.
ZCVector3 EdgeNormal(const ZCVector3& inEdge, const ZCVector3& inToOrigin)
{
  // The cross products drop the part along the edge: edge (1,0,0) and to-origin (1,1,0) give
  // (0,1,0). If the origin lies on the edge's line the result is zero, which the separation test
  // cannot reject.
  return Cross(Cross(inEdge, inToOrigin), inEdge);
}

struct ZCPlacedShape
{
  const ZCCollisionShapeBase* mShape;
  ZCMatrix mShapeToWorld;
  ZCMatrix mWorldToShape;
};

void Place(ZCPlacedShape& outPlaced, const ZCMatrix& inDonkToWorld, const ZCCollisionShapeBase& inShape)
{
  outPlaced.mShape = &inShape;
  outPlaced.mShapeToWorld.SetToProduct(inDonkToWorld, inShape.GetElementTransform());
  outPlaced.mWorldToShape.SetInverse(outPlaced.mShapeToWorld);
}

// Farthest point of A minus B along inDirection, hence the negated direction for B. If A reaches x
// = 1 and B begins at x = 2, direction +x gives 1 - 2 = -1, short of the origin.
ZCVector3 Support(const ZCPlacedShape& inA, const ZCPlacedShape& inB, const ZCVector3& inDirection)
{
  ZCVector3 onA;
  ZCVector3 onB;
  inA.mShape->GetSupportPoint(onA, inA.mShapeToWorld, inA.mWorldToShape, inDirection);
  inB.mShape->GetSupportPoint(onB, inB.mShapeToWorld, inB.mWorldToShape, -inDirection);
  return onA - onB;
}
}  // namespace

// The three entries exist from the start because Keep assigns by index; mCount alone says how many
// are valid.
ZCSimplex::ZCSimplex() : mCount(0)
{
  const ZCVector3 zero(0.0f, 0.0f, 0.0f);
  mPoints.Append(zero);
  mPoints.Append(zero);
  mPoints.Append(zero);
}

void ZCSimplex::Keep(const ZCVector3& inA)
{
  mPoints[0] = inA;
  mCount = 1;
}

void ZCSimplex::Keep(const ZCVector3& inA, const ZCVector3& inB)
{
  mPoints[0] = inA;
  mPoints[1] = inB;
  mCount = 2;
}

void ZCSimplex::Keep(const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC)
{
  mPoints[0] = inA;
  mPoints[1] = inB;
  mPoints[2] = inC;
  mCount = 3;
}

// A alone cannot be nearest here: with one kept point b the direction was -b, and A passed the
// caller's test, so the origin is not behind A.
void ZCSimplex::DoLine(const ZCVector3& inA, ZCVector3& outDirection)
{
  // A copy, since Keep overwrites entry 0 before it reads its later arguments.
  const ZCVector3 b = mPoints[0];
  const ZCVector3 ab = b - inA;
  const ZCVector3 ao = -inA;
  Keep(inA, b);
  outDirection = EdgeNormal(ab, ao);
}

void ZCSimplex::DoTriangle(const ZCVector3& inA, ZCVector3& outDirection)
{
  const ZCVector3 b = mPoints[0];
  const ZCVector3 c = mPoints[1];
  const ZCVector3 ab = b - inA;
  const ZCVector3 ac = c - inA;
  const ZCVector3 ao = -inA;
  const ZCVector3 n = Cross(ab, ac);

  bool edgeStep = false;
  // Cross(n, ac) lies in the triangle's plane and points out across AC; Cross(ab, n) does the same
  // across AB.
  if (Cross(n, ac).Dot(ao) >= 0.0f)
  {
    if (ac.Dot(ao) >= 0.0f)
    {
      Keep(inA, c);
      outDirection = EdgeNormal(ac, ao);
      return;
    }
    edgeStep = true;
  }
  else if (Cross(ab, n).Dot(ao) >= 0.0f)
  {
    edgeStep = true;
  }

  if (edgeStep)
  {
    if (ab.Dot(ao) >= 0.0f)
    {
      Keep(inA, b);
      outDirection = EdgeNormal(ab, ao);
    }
    else
    {
      Keep(inA);
      outDirection = ao;
    }
    return;
  }

  // The order is swapped when needed so that (b - a) x (c - a) of the kept points faces the
  // origin; DoTetrahedron relies on this winding for outward normals.
  if (n.Dot(ao) >= 0.0f)
  {
    Keep(inA, b, c);
    outDirection = n;
  }
  else
  {
    Keep(inA, c, b);
    outDirection = -n;
  }
}

bool ZCSimplex::DoTetrahedron(const ZCVector3& inA, ZCVector3& outDirection)
{
  const ZCVector3 b = mPoints[0];
  const ZCVector3 c = mPoints[1];
  const ZCVector3 d = mPoints[2];
  const ZCVector3 ab = b - inA;
  const ZCVector3 ac = c - inA;
  const ZCVector3 ad = d - inA;
  const ZCVector3 ao = -inA;
  const ZCVector3 abc = Cross(ab, ac);
  const ZCVector3 acd = Cross(ac, ad);
  const ZCVector3 adb = Cross(ad, ab);

  // Face BCD needs no test: the search left it towards the origin and A lies at least as far that
  // way. A zero dot counts as in front.
  const int32 front = (abc.Dot(ao) >= 0.0f ? 1 : 0) | (acd.Dot(ao) >= 0.0f ? 2 : 0) | (adb.Dot(ao) >= 0.0f ? 4 : 0);
  if (front == 0)
    return true;

  // The outcomes of the reduction, each with A kept as entry 0.
  const auto edge = [&](const ZCVector3& inX, const ZCVector3& inAX) {
    Keep(inA, inX);
    outDirection = EdgeNormal(inAX, ao);
  };
  const auto edgeTest = [&](const ZCVector3& inX, const ZCVector3& inAX) {
    if (inAX.Dot(ao) >= 0.0f)
    {
      edge(inX, inAX);
    }
    else
    {
      Keep(inA);
      outDirection = ao;
    }
  };
  const auto face = [&](const ZCVector3& inX, const ZCVector3& inY, const ZCVector3& inNormal) {
    Keep(inA, inX, inY);
    outDirection = inNormal;
  };

  switch (front)
  {
    case 1:  // ABC alone
      // DoTriangle reads its two older points from entries 0 and 1, so they are stored first, in
      // the order that gives the same normal as the face.
      Keep(b, c);
      DoTriangle(inA, outDirection);
      return false;
    case 2:  // ACD alone
      Keep(c, d);
      DoTriangle(inA, outDirection);
      return false;
    case 4:  // ADB alone
      Keep(d, b);
      DoTriangle(inA, outDirection);
      return false;
    case 1 | 2:
      // Both faces share AC. Past it as seen from ABC, the origin belongs to AC, A, AD or ACD;
      // otherwise to AB, A or ABC.
      if (Cross(abc, ac).Dot(ao) >= 0.0f)
      {
        if (Cross(ac, acd).Dot(ao) >= 0.0f)
          edgeTest(c, ac);
        else if (Cross(acd, ad).Dot(ao) >= 0.0f)
          edge(d, ad);
        else
          face(c, d, acd);
      }
      else if (Cross(ab, abc).Dot(ao) >= 0.0f)
      {
        edgeTest(b, ab);
      }
      else
      {
        face(b, c, abc);
      }
      return false;
    case 1 | 4:
      if (Cross(adb, ab).Dot(ao) >= 0.0f)
      {
        if (Cross(ab, abc).Dot(ao) >= 0.0f)
          edgeTest(b, ab);
        else if (Cross(abc, ac).Dot(ao) >= 0.0f)
          edge(c, ac);
        else
          face(b, c, abc);
      }
      else if (Cross(ad, adb).Dot(ao) >= 0.0f)
      {
        edgeTest(d, ad);
      }
      else
      {
        face(d, b, adb);
      }
      return false;
    case 2 | 4:
      if (Cross(acd, ad).Dot(ao) >= 0.0f)
      {
        if (Cross(ad, adb).Dot(ao) >= 0.0f)
          edgeTest(d, ad);
        else if (Cross(adb, ab).Dot(ao) >= 0.0f)
          edge(b, ab);
        else
          face(d, b, adb);
      }
      else if (Cross(ac, acd).Dot(ao) >= 0.0f)
      {
        edgeTest(c, ac);
      }
      else
      {
        face(c, d, acd);
      }
      return false;
    default:  // all three
      // Takes the first edge from A that leads towards the origin, or A itself if none does.
      if (ab.Dot(ao) >= 0.0f)
        edge(b, ab);
      else if (ac.Dot(ao) >= 0.0f)
        edge(c, ac);
      else if (ad.Dot(ao) >= 0.0f)
        edge(d, ad);
      else
      {
        Keep(inA);
        outDirection = ao;
      }
      return false;
  }
}

bool ZFConvexShapesIntersect(const ZCVector3& inInitialDirection, const ZCMatrix& inTransformA,
                             const ZCCollisionShapeBase& inShapeA, const ZCMatrix& inTransformB,
                             const ZCCollisionShapeBase& inShapeB)
{
  ZCPlacedShape a;
  ZCPlacedShape b;
  Place(a, inTransformA, inShapeA);
  Place(b, inTransformB, inShapeB);

  ZCSimplex simplex;
  const ZCVector3 first = Support(a, b, inInitialDirection);
  simplex.Keep(first);
  ZCVector3 direction = -first;
  for (int32 iteration = 0; iteration < kConvexTestMaxIterations; ++iteration)
  {
    const ZCVector3 w = Support(a, b, direction);
    // w is the farthest point this way, so if it falls short of the origin the whole difference
    // does, and the shapes are apart.
    if (w.Dot(direction) < 0.0f)
      return false;
    if (simplex.mCount == 1)
      simplex.DoLine(w, direction);
    else if (simplex.mCount == 2)
      simplex.DoTriangle(w, direction);
    else if (simplex.DoTetrahedron(w, direction))
      return true;
  }
  return true;
}
