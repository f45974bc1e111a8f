#include <gtest/gtest.h>

#include "foundation/math/ZarnithMath.h"
#include "testsuite/TestSuite.h"

#include <limits>

// The geometry test's tolerance comparison: each component within the tolerance, bounds
// included, 0.001 unless given; a difference that is not a number (a miss normalised from a
// zero record, say) must fail rather than pass.
TEST(RoughVectorEqualityTest, ComponentsWithinTheToleranceAndNaNFails)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case
  {
    const char* name;
    ZCVector3 a, b;
    float tolerance;
    bool equal;
  };
  const Case cases[] = {
      {"same", {1, 2, 3}, {1, 2, 3}, 0.0f, true},
      {"x at the bound", {0.5f, 0, 0}, {0, 0, 0}, 0.5f, true},
      {"y past the bound", {0, 0.5f, 0}, {0, 0, 0}, 0.25f, false},
      {"z past the bound, other way", {0, 0, -0.5f}, {0, 0, 0}, 0.25f, false},
      {"NaN in x", {nan, 0, 0}, {0, 0, 0}, 1000.0f, false},
      {"NaN in z of the second", {0, 0, 0}, {0, 0, nan}, 1000.0f, false},
      {"both NaN", {nan, nan, nan}, {nan, nan, nan}, 1000.0f, false},
      {"infinity", {inf, 0, 0}, {0, 0, 0}, 1000.0f, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RoughTestVec3Equality(c.a, c.b, c.tolerance), c.equal) << c.name;

  // The default tolerance is 0.001.
  EXPECT_TRUE(RoughTestVec3Equality(ZCVector3(1.0f, 0.0f, 0.0f), ZCVector3(1.0009f, 0.0f, 0.0f)));
  EXPECT_FALSE(RoughTestVec3Equality(ZCVector3(1.0f, 0.0f, 0.0f), ZCVector3(1.0011f, 0.0f, 0.0f)));
}
