// Vector comparisons for the geometry tests, with readable failure messages.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/math/ZarnithMath.h"

inline ::testing::AssertionResult ZTestVectorNear(const ZCVector3& inActual, const ZCVector3& inExpected,
                                                  float inTolerance = 1e-5f)
{
  // The bound is inclusive, so a tolerance of 0 still accepts equal components. A NaN component
  // fails its comparison and thus gives a failure.
  if (std::fabs(inActual.mX - inExpected.mX) <= inTolerance &&
      std::fabs(inActual.mY - inExpected.mY) <= inTolerance &&
      std::fabs(inActual.mZ - inExpected.mZ) <= inTolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << inActual.mX << ", " << inActual.mY << ", " << inActual.mZ << ") is not within "
         << inTolerance << " of (" << inExpected.mX << ", " << inExpected.mY << ", " << inExpected.mZ << ")";
}

// The tolerance is absolute: once both components are 128 or more, neighbouring floats differ by
// over 1e-5, so the default accepts only equal values.
inline ::testing::AssertionResult ZTestVector2Near(const ZCVector2& inActual, const ZCVector2& inExpected,
                                                   float inTolerance = 1e-5f)
{
  if (std::fabs(inActual.mX - inExpected.mX) <= inTolerance &&
      std::fabs(inActual.mY - inExpected.mY) <= inTolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << inActual.mX << ", " << inActual.mY << ") is not within " << inTolerance << " of ("
         << inExpected.mX << ", " << inExpected.mY << ")";
}
