// Shared helpers of the geometry tests: matrices from rows and vector comparisons.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>

#include "foundation/math/Geometry.h"
#include "foundation/math/ZarnithConstants.h"

// The given elements in row order; the rest as in the identity (so twelve give an affine map).
inline ZCMatrix MatrixFromRows(std::initializer_list<float> inElements)
{
  ZCMatrix m;
  int i = 0;
  for (float e : inElements)
    m.mElements[i++] = e;
  for (; i < 16; ++i)
    m.mElements[i] = i % 5 == 0 ? 1.0f : 0.0f;
  return m;
}

inline ZCMatrix TranslationMatrix(float inX, float inY, float inZ)
{
  return MatrixFromRows({1, 0, 0, inX, 0, 1, 0, inY, 0, 0, 1, inZ});
}

inline ::testing::AssertionResult VectorNear(const ZCVector3& inActual, const ZCVector3& inExpected,
                                             float inTolerance)
{
  float dx = inActual.mX - inExpected.mX;
  float dy = inActual.mY - inExpected.mY;
  float dz = inActual.mZ - inExpected.mZ;
  if (dx <= inTolerance && dx >= -inTolerance && dy <= inTolerance && dy >= -inTolerance &&
      dz <= inTolerance && dz >= -inTolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << inActual.mX << ", " << inActual.mY << ", " << inActual.mZ
                                       << ") differs from (" << inExpected.mX << ", " << inExpected.mY << ", "
                                       << inExpected.mZ << ") by more than " << inTolerance;
}

inline ::testing::AssertionResult VectorEq(const ZCVector3& inActual, const ZCVector3& inExpected)
{
  return VectorNear(inActual, inExpected, 0.0f);
}
