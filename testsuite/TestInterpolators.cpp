// Interpolator test of "reflection" and "all": a two-dimensional curve evaluated over input
// ranges that reach past both of its ends must succeed at every input, with and without the
// restricted-range flag, and again once a Hermite point is added between the two. The values
// are not examined. The checks are counted.
#include "foundation/core/Array.h"
#include "foundation/object/Interpolator.h"
#include "testsuite/TestSuite.h"

static const ZChar* const kTestSourceFile = u".\\Src\\TestInterpolators";

// 100 inputs from a to b, evenly spaced; false at the first evaluation that fails.
static bool InterpolatorSubTest(ZUArray<ZCVector2>& outResults, const ZCZCVector2Interpolator& inCurve,
                                float inA, float inB)
{
  const int32 kNumInputs = 100;
  outResults.Clear(0);
  outResults.InsertZeroed(0, kNumInputs);
  for (int32 i = 0; i < kNumInputs; ++i)
  {
    const float input = float(i) / float(kNumInputs - 1) * (inB - inA) + inA;
    if (!inCurve.Evaluate(input, outResults[i]))
    {
      return false;
    }
  }
  return true;
}

void TestInterpolators()
{
  ZCZCVector2Interpolator interpolaton;
  ZUArray<ZCVector2> vec2Results;
  interpolaton.AddPoint(-2.0f, ZCVector2(2.0f, 1.0f), ZCVector2(1.0f, 0.0f), EIT_Linear);
  interpolaton.AddPoint(8.0f, ZCVector2(11.0f, 10.0f), ZCVector2(0.0f, 1.0f), EIT_Linear);

  // clang-format off
  ZTEST_CHECK(InterpolatorSubTest( vec2Results, interpolaton, -4.f, 8.f ));
  interpolaton.mShouldRestrictParametricRange = 1;
  ZTEST_CHECK(InterpolatorSubTest( vec2Results, interpolaton, -4.f, 8.f ));

  // Goes between the two others.
  interpolaton.AddPoint(6.0f, ZCVector2(10.0f, 2.0f), ZCVector2(1.0f, 0.0f), EIT_HermiteCurve);
  ZTEST_CHECK(InterpolatorSubTest( vec2Results, interpolaton, -2.f, 10.f ));
  // clang-format on
}
