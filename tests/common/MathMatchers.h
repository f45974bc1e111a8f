// Tolerance comparisons for the math records, with readable failure messages.
#pragma once

#include <gtest/gtest.h>

#include "foundation/math/ZarnithMatrix.h"

// The overloads are picked by the argument types, and none has a default tolerance, so each call
// has to state one. What the tolerance bounds here is decided by the vector's own IsAlmostEqual.
inline ::testing::AssertionResult Near(const ZCVector3& inActual, const ZCVector3& inExpected,
                                       float inTolerance)
{
  if (inExpected.IsAlmostEqual(inActual, inTolerance))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << inActual.mX << ", " << inActual.mY << ", " << inActual.mZ << ") is not within "
         << inTolerance << " of (" << inExpected.mX << ", " << inExpected.mY << ", " << inExpected.mZ << ")";
}

inline ::testing::AssertionResult Near(const ZCQuat& inActual, const ZCQuat& inExpected, float inTolerance)
{
  // Compared component by component, not as rotations: q and -q turn a vector the same way, yet
  // (0, 0, 0, 1) and (0, 0, 0, -1) do not match under a small tolerance.
  if (ZFIsNearlyEqual(inActual.mX, inExpected.mX, inTolerance) &&
      ZFIsNearlyEqual(inActual.mY, inExpected.mY, inTolerance) &&
      ZFIsNearlyEqual(inActual.mZ, inExpected.mZ, inTolerance) &&
      ZFIsNearlyEqual(inActual.mW, inExpected.mW, inTolerance))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << inActual.mX << ", " << inActual.mY << ", " << inActual.mZ << ", " << inActual.mW
         << ") is not within " << inTolerance << " of (" << inExpected.mX << ", " << inExpected.mY << ", "
         << inExpected.mZ << ", " << inExpected.mW << ")";
}

inline ::testing::AssertionResult Near(const ZCMatrix& inActual, const ZCMatrix& inExpected,
                                       float inTolerance)
{
  // The matrix's own comparison decides; the loops below only build the message, with the actual
  // elements first and the expected ones after them.
  if (inActual.IsAlmostEqual(inExpected, inTolerance))
    return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  // Elements are printed in storage order, and a bar closes each group of four, after indices 3,
  // 7, 11 and 15.
  for (int i = 0; i < 16; ++i)
    failure << inActual.mElements[i] << (i % 4 == 3 ? " | " : " ");
  failure << "\nexpected within " << inTolerance << ":\n";
  for (int i = 0; i < 16; ++i)
    failure << inExpected.mElements[i] << (i % 4 == 3 ? " | " : " ");
  return failure;
}
