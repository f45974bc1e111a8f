// Small steps shared by the geometry sources.
#pragma once

#include "foundation/math/ZarnithMath.h"

namespace ZGeom
{
// The vector with inValue on axis inAxis (0 x, 1 y, 2 z) and 0 elsewhere.
inline ZCVector3 UnitAxis(int inAxis, float inValue)
{
  ZCVector3 result(0.0f, 0.0f, 0.0f);
  result[inAxis] = inValue;
  return result;
}
}  // namespace ZGeom
