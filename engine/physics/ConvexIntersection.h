// The convex test of the shape queries: a boolean Gilbert-Johnson-Keerthi test on the Minkowski
// difference of two collision shapes, each placed by its own transform within its donk. It stops
// when a support point proves separation or a tetrahedron encloses the origin; it computes no
// distance or contact. Undecided after the iteration limit counts as an overlap.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"

struct ZCCollisionShapeBase;

// Support evaluations after the first.
constexpr int32 kConvexTestMaxIterations = 15;

// The kept points (entry 0 the newest kept); the newest support point is passed separately.
struct ZCSimplex
{
  ZUArray<ZCVector3> mPoints;
  int32 mCount;

  ZCSimplex();
  // Keeps {inA, inB} and so on (count = number of points).
  void Keep(const ZCVector3& inA);
  void Keep(const ZCVector3& inA, const ZCVector3& inB);
  void Keep(const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC);

  void DoLine(const ZCVector3& inA, ZCVector3& outDirection);
  void DoTriangle(const ZCVector3& inA, ZCVector3& outDirection);
  // Answers whether the origin is enclosed.
  bool DoTetrahedron(const ZCVector3& inA, ZCVector3& outDirection);
};

// inTransformA / inTransformB: the donks' object-to-world transforms.
bool ZFConvexShapesIntersect(const ZCVector3& inInitialDirection, const ZCMatrix& inTransformA,
                             const ZCCollisionShapeBase& inShapeA, const ZCMatrix& inTransformB,
                             const ZCCollisionShapeBase& inShapeB);
