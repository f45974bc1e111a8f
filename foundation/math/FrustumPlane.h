// A plane of a view frustum: a point on it and its unit normal, pointing out of the frustum.
// Camera views build them; the octree's frustum walk tests boxes against them.
#pragma once

#include "foundation/math/ZarnithMath.h"

struct ZCFrustumPlane
{
  ZCVector3 mPoint;
  ZCVector3 mNormal;

  // Point inA, normal normalise((inA - inB) x (inC - inB)).
  void SetFromPoints(const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC)
  {
    mPoint = inA;
    mNormal = ((inA - inB) ^ (inC - inB)).GetNormalized();
  }

  // The box lies wholly on the outer side: even its corner furthest inside is outside.
  bool IsBoxOutside(const ZCVector3& inMin, const ZCVector3& inMax) const
  {
    const ZCVector3 corner(mNormal.mX > 0.0f ? inMin.mX : inMax.mX, mNormal.mY > 0.0f ? inMin.mY : inMax.mY,
                           mNormal.mZ > 0.0f ? inMin.mZ : inMax.mZ);
    return (corner - mPoint).Dot(mNormal) > 0.0f;
  }
};
