/*
 * Checks keyed curves against values worked out by hand. Each test builds a curve from points that
 * hold an input, a value, a tangent and an interpolation type, then asks it for blended values,
 * tangents or neighbouring keys. Most curves are filled by appending to mCurveData, which leaves
 * the order of inputs to the test; the last test goes through AddPoint, which finds the place
 * itself. The float tables cover the formulas and the edges of the input range, while the other
 * value types cover rounding, wrapping and the handling of each component.
 */
#include <gtest/gtest.h>

#include "foundation/object/Interpolator.h"
#include "tests/common/LogCapture.h"

#include <vector>

namespace
{
// Appends in the order given and does no sorting, so callers list their points by ascending input.
ZCFloatInterpolator MakeFloatCurve(std::initializer_list<ZCFloatInterpolationPoint> inPoints)
{
  ZCFloatInterpolator curve;
  for (const ZCFloatInterpolationPoint& point : inPoints)
  {
    curve.mCurveData.Append(point);
  }
  return curve;
}

// The tangent comes last here so that it can default to zero; the point's constructor takes it
// before the type.
ZCFloatInterpolationPoint P(float inInput, float inValue, int32 inType, float inTangent = 0.0f)
{
  return ZCFloatInterpolationPoint(inInput, inValue, inTangent, inType);
}
}  // namespace

TEST(CurveTest, FloatCurvesByInput)
{
  struct Case
  {
    const char* name;
    ZCFloatInterpolator curve;
    float input;
    float expected;
  };
  // A segment's type and blend come from its first point. Hermite at t = 0.5 weighs the two values
  // by 0.5 each and the first tangent by 0.125, so values 0 and 1 with tangent 1 give 0.5 + 0.125
  // = 0.625. The segment of width 4 gives the same at input 2; scaling the tangent by the width
  // would give 1.0.
  const Case cases[] = {
      {"linear inside", MakeFloatCurve({P(0, 0, EIT_Linear), P(1, 10, EIT_Linear)}), 0.25f, 2.5f},
      {"linear before first", MakeFloatCurve({P(0, 0, EIT_Linear), P(1, 10, EIT_Linear)}), -5.0f, 0.0f},
      {"linear after last", MakeFloatCurve({P(0, 0, EIT_Linear), P(1, 10, EIT_Linear)}), 7.0f, 10.0f},
      {"constant inside", MakeFloatCurve({P(0, 0, EIT_Constant), P(1, 10, EIT_Linear)}), 0.9f, 0.0f},
      {"constant never reaches its end", MakeFloatCurve({P(0, 0, EIT_Constant), P(1, 10, EIT_Linear)}), 7.0f,
       0.0f},
      {"equal inputs give the first point", MakeFloatCurve({P(1, 3, EIT_Linear), P(1, 8, EIT_Linear)}), 1.0f,
       3.0f},
      {"hermite flat tangents", MakeFloatCurve({P(0, 0, EIT_HermiteCurve), P(1, 1, EIT_Linear)}), 0.5f, 0.5f},
      {"hermite first tangent 1", MakeFloatCurve({P(0, 0, EIT_HermiteCurve, 1.0f), P(1, 1, EIT_Linear)}),
       0.5f, 0.625f},
      {"hermite tangents not scaled by the input width",
       MakeFloatCurve({P(0, 0, EIT_HermiteCurve, 1.0f), P(4, 1, EIT_Linear)}), 2.0f, 0.625f},
      {"one point for any input", MakeFloatCurve({P(3, 42, 99)}), -100.0f, 42.0f},
      {"segment search picks the later segment",
       MakeFloatCurve({P(0, 0, EIT_Linear), P(1, 10, EIT_Linear), P(3, 30, EIT_Linear)}), 2.0f, 20.0f},
      {"the last point's type is never used", MakeFloatCurve({P(0, 0, EIT_Linear), P(1, 10, 77)}), 1.0f,
       10.0f},
  };
  for (const Case& c : cases)
  {
    // No case expects -1, so a call that returns true without writing its output still fails the
    // comparison.
    float value = -1.0f;
    EXPECT_TRUE(c.curve.Evaluate(c.input, value)) << c.name;
    EXPECT_FLOAT_EQ(value, c.expected) << c.name;
  }
}

TEST(CurveTest, FailuresLeaveTheOutputAlone)
{
  ZTestLogCapture log;
  ZCFloatInterpolator empty;
  float value = -1.0f;
  int32 index = 5;
  float t = 0.5f;
  EXPECT_FALSE(empty.FindSegment(0.0f, index, t));
  EXPECT_FALSE(empty.Evaluate(0.0f, value));
  EXPECT_FALSE(empty.GetTangent(0.0f, value));
  EXPECT_EQ(value, -1.0f);
  // An empty curve fails silently, unlike an unknown interpolation type, which is logged below.
  EXPECT_TRUE(log.Lines().empty());

  // Input 1.5 falls between points 1 and 2, so the unknown type 3 on point 1 is the one that
  // counts.
  const ZCFloatInterpolator curve = MakeFloatCurve({P(0, 0, EIT_Linear), P(1, 10, 3), P(2, 20, EIT_Linear)});
  EXPECT_FALSE(curve.Evaluate(1.5f, value));
  EXPECT_FALSE(curve.GetTangent(1.5f, value));
  EXPECT_EQ(value, -1.0f);
  // One line each from Evaluate and GetTangent. The assertion stops the test before the lookup
  // below could read past the end.
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0], u"Tried to interpolate with invalid interpolation type 3 at point 1");

  // Segments outside the points.
  EXPECT_FALSE(curve.EvaluateSegment(-1, 0.0f, value));
  // Three points make two segments, 0 and 1, so index 2 names a point but starts no segment.
  EXPECT_FALSE(curve.EvaluateSegment(2, 0.0f, value));
  EXPECT_TRUE(curve.EvaluateSegment(0, 7.0f, value));  // t is clamped
  EXPECT_EQ(value, 10.0f);
}

TEST(CurveTest, TangentsByInterpolationType)
{
  struct Case
  {
    const char* name;
    ZCFloatInterpolator curve;
    float input;
    float expected;
  };
  // Linear divides by the input width: 10 / 2 = 5, or 0 when the width is 0. Hermite does not: at
  // t = 0.5 the slope from 0 to 1 is 6t - 6t² = 1.5, and it stays 1.5 although the segment is 4
  // wide.
  const Case cases[] = {
      {"constant is flat", MakeFloatCurve({P(0, 5, EIT_Constant), P(1, 10, EIT_Linear)}), 0.5f, 0.0f},
      {"linear is the slope over the input", MakeFloatCurve({P(0, 0, EIT_Linear), P(2, 10, EIT_Linear)}),
       1.0f, 5.0f},
      {"linear without width is flat", MakeFloatCurve({P(1, 0, EIT_Linear), P(1, 10, EIT_Linear)}), 1.0f,
       0.0f},
      {"hermite per unit of position", MakeFloatCurve({P(0, 0, EIT_HermiteCurve), P(4, 1, EIT_Linear)}), 2.0f,
       1.5f},
      {"hermite start tangent", MakeFloatCurve({P(0, 0, EIT_HermiteCurve, 3.0f), P(1, 1, EIT_Linear)}), 0.0f,
       3.0f},
      {"one point gives its tangent", MakeFloatCurve({P(0, 1, EIT_Linear, 7.0f)}), 5.0f, 7.0f},
  };
  for (const Case& c : cases)
  {
    float tangent = -1.0f;
    EXPECT_TRUE(c.curve.GetTangent(c.input, tangent)) << c.name;
    EXPECT_FLOAT_EQ(tangent, c.expected) << c.name;
  }

  ZCZCVector3Interpolator path;
  path.mCurveData.Append(
      ZCZCVector3InterpolationPoint(0, ZCVector3(0, 0, 0), ZCVector3(0, 0, 0), EIT_Linear));
  path.mCurveData.Append(
      ZCZCVector3InterpolationPoint(2, ZCVector3(2, 4, -6), ZCVector3(0, 0, 0), EIT_Linear));
  ZCVector3 tangent;
  ASSERT_TRUE(path.GetTangent(1.0f, tangent));
  // Each component is divided by the input width of 2.
  EXPECT_EQ(tangent, ZCVector3(1, 2, -3));
}

TEST(CurveTest, IntegerValueTypesTruncateEachProduct)
{
  ZCZCByteColorInterpolator colors;
  // The red tangent of 255 plays no part while the type is linear; it matters once the point is
  // switched to Hermite below.
  colors.mCurveData.Append(ZCZCByteColorInterpolationPoint(0, ZCByteColor(200, 100, 0, 255),
                                                           ZCByteColor(255, 0, 0, 0), EIT_Linear));
  colors.mCurveData.Append(
      ZCZCByteColorInterpolationPoint(1, ZCByteColor(100, 200, 255, 0), ZCByteColor(0, 0, 0, 0), EIT_Linear));
  ZCByteColor color;
  ASSERT_TRUE(colors.Evaluate(0.5f, color));
  // Downward and upward blends stay between their ends.
  EXPECT_EQ(color.mR, 150);
  EXPECT_EQ(color.mG, 150);
  EXPECT_EQ(color.mB, 127);
  // The scaled difference is truncated toward zero before it is added: 255 + trunc(-127.5) = 255 -
  // 127 = 128. Scaling each end separately would give 127.
  EXPECT_EQ(color.mA, 128);

  // Hermite: 255·0.5 → 127, 255·0.125 → 31, 100·0.5 → 50; the red channel wraps:
  // 127 + 31 + 127 = 285 → 29.
  colors.mCurveData[0].mInterpolationType = EIT_HermiteCurve;
  // Only the values are replaced; the red tangent of 255 stays and supplies the 31.
  colors.mCurveData[0].mPoint = ZCByteColor(255, 100, 0, 255);
  colors.mCurveData[1].mPoint = ZCByteColor(255, 100, 0, 0);
  ASSERT_TRUE(colors.Evaluate(0.5f, color));
  EXPECT_EQ(color.mR, 29);
  EXPECT_EQ(color.mG, 100);

  ZCZCEulerRotInterpolator turns;
  turns.mCurveData.Append(
      ZCZCEulerRotInterpolationPoint(0, ZCEulerRot(3, 0, 2147483600), ZCEulerRot(0, 0, 0), EIT_Linear));
  // For roll, -2147483600 - 2147483600 is 96 in 32 bits; a quarter of that, 24, is added to
  // 2147483600.
  turns.mCurveData.Append(
      ZCZCEulerRotInterpolationPoint(1, ZCEulerRot(3, -100, -2147483600), ZCEulerRot(0, 0, 0), EIT_Linear));
  ZCEulerRot rot;
  ASSERT_TRUE(turns.Evaluate(0.25f, rot));
  // Equal ends stay exact in a linear blend because their difference is 0; the Hermite blend below
  // loses a unit.
  EXPECT_EQ(rot.mPitch, 3);
  EXPECT_EQ(rot.mYaw, -25);
  // The difference wraps in 32 bits (96), and so does the sum.
  EXPECT_EQ(rot.mRoll, 2147483624);
  turns.mCurveData[0].mInterpolationType = EIT_HermiteCurve;
  ASSERT_TRUE(turns.Evaluate(0.5f, rot));
  // 3·0.5 and 3·0.5 are truncated before they are added: 1 + 1, not 3.
  EXPECT_EQ(rot.mPitch, 2);
}

TEST(CurveTest, KeyNavigation)
{
  // Values are all 0 because only inputs matter here. Inputs start at 0, so -1 can only mean that
  // there is no such key.
  const ZCFloatInterpolator curve =
      MakeFloatCurve({P(0, 0, EIT_Linear), P(1, 0, EIT_Linear), P(2, 0, EIT_Linear)});
  struct Case
  {
    float x;
    int32 previousIndex, nextIndex, indexAt;
    float previousInput, nextInput;
  };
  // Previous and next are strict: at 1.0 they are keys 0 and 2, not key 1 itself. An index at x
  // needs an exact match, so 1.5 gives -1.
  const Case cases[] = {
      {-1.0f, -1, 0, -1, -1.0f, 0.0f}, {0.0f, -1, 1, 0, -1.0f, 1.0f}, {1.0f, 0, 2, 1, 0.0f, 2.0f},
      {1.5f, 1, 2, -1, 1.0f, 2.0f},    {2.0f, 1, -1, 2, 1.0f, -1.0f}, {9.0f, 2, -1, -1, 2.0f, -1.0f},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(curve.GetPreviousKeyIndex(c.x), c.previousIndex) << c.x;
    EXPECT_EQ(curve.GetNextKeyIndex(c.x), c.nextIndex) << c.x;
    EXPECT_EQ(curve.GetKeyIndexAt(c.x), c.indexAt) << c.x;
    EXPECT_EQ(curve.GetPreviousKeyInput(c.x), c.previousInput) << c.x;
    EXPECT_EQ(curve.GetNextKeyInput(c.x), c.nextInput) << c.x;
  }
  EXPECT_EQ(curve.GetKeyInput(2), 2.0f);
  EXPECT_EQ(curve.GetKeyInput(3), -1.0f);
  EXPECT_EQ(curve.GetKeyInput(-1), -1.0f);
}

// Every value type interpolates each of its components: a blend from all zeros to components
// 10, 20, 30, … at t = 0.5 gives 5, 10, 15, ….
template <class T>
class CurveValueTypeTest : public ::testing::Test
{
};
typedef ::testing::Types<float, ZCFloatColor, ZCByteColor, ZCVector2, ZCVector3, ZCVector4, ZCEulerRot,
                         ZCQuat, ZCRect>
    ZTValueTypes;
TYPED_TEST_SUITE(CurveValueTypeTest, ZTValueTypes);

TYPED_TEST(CurveValueTypeTest, BlendsEveryComponent)
{
  typedef ZCComponents<TypeParam> V;
  constexpr int32 count = ZCValueTraits<TypeParam>::kCount;
  V end;
  for (int32 i = 0; i < count; ++i)
  {
    // Distinct values expose a swapped or skipped component, and multiples of ten halve exactly in
    // integer types too.
    end.mC[i] = typename V::C(10 * (i + 1));
  }
  const TypeParam zero = ZFZeroValue<TypeParam>();
  ZCInterpolator<TypeParam> curve;
  curve.mCurveData.Append(ZCInterpolationPoint<TypeParam>(0, zero, zero, EIT_Linear));
  // The second key sits at input 2, so evaluating at 1 gives t = 0.5.
  curve.mCurveData.Append(ZCInterpolationPoint<TypeParam>(2, end.ToValue(), zero, EIT_Linear));
  TypeParam value;
  ASSERT_TRUE(curve.Evaluate(1.0f, value));
  const V got(value);
  for (int32 i = 0; i < count; ++i)
  {
    // This holds for ZCQuat only because its components are blended plainly, with no normalising
    // of the result.
    EXPECT_EQ(got.mC[i], typename V::C(5 * (i + 1))) << "component " << i;
  }
}

TEST(CurveTest, AddPointInsertsByInputAfterEqualInputs)
{
  struct Case
  {
    const char* mName;
    std::vector<float> mInputs;  // added in this order; the value is the position added
    std::vector<float> mExpectedValues;
  };
  // Inputs 0, 2, 1, 1, 0 are added as values 0 to 4. Sorted by input with ties in order of adding,
  // they read 0, 4 (input 0), 2, 3 (input 1), 1 (input 2).
  const Case cases[] = {
      {"ascending", {0, 1, 2}, {0, 1, 2}},
      {"descending", {2, 1, 0}, {2, 1, 0}},
      {"equal inputs keep the order added", {1, 1, 1}, {0, 1, 2}},
      {"equal input goes after the others", {0, 2, 1, 1, 0}, {0, 4, 2, 3, 1}},
  };
  for (const Case& c : cases)
  {
    ZCFloatInterpolator curve;
    for (size_t i = 0; i < c.mInputs.size(); ++i)
    {
      curve.AddPoint(c.mInputs[i], float(i), 0.0f, EIT_Linear);
    }
    std::vector<float> values;
    for (const ZCFloatInterpolationPoint& point : curve.mCurveData)
    {
      values.push_back(point.mPoint);
    }
    // Comparing whole vectors also catches a lost or doubled point.
    EXPECT_EQ(values, c.mExpectedValues) << c.mName;
  }
}
