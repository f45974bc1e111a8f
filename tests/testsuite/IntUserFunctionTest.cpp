// Integer curves and user functions: every computed value is truncated toward zero once, the
// segment rules are those of the float curves, and the invalid types are logged.
#include <gtest/gtest.h>

#include "foundation/core/Random.h"
#include "foundation/core/ZUID.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ReflectionTestSupport.h"
#include "testsuite/IntUserFunction.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace
{
// Compared with the whole captured log, so the wording has to match exactly, down to the two
// spaces after the exclamation mark.
const std::u16string kInvalidFunctionType =
    u"Invalid function type specified for UserFunction!  Using the min value";

// One curve point as a table row, its fields in the order AddPoint takes them.
struct PointRow
{
  float mInput;
  int32 mPoint;
  int32 mTangent;
  // A plain integer, so a row can also hold values that are no valid interpolation type, such as
  // 9, 77 or 99 below.
  int32 mType;
};

// Rows go through AddPoint one by one, so they may be listed out of input order and still give a
// sorted curve.
ZCIntInterpolator MakeCurve(std::initializer_list<PointRow> inRows)
{
  ZCIntInterpolator curve;
  for (const PointRow& row : inRows)
  {
    curve.AddPoint(row.mInput, row.mPoint, row.mTangent, row.mType);
  }
  return curve;
}

class IntUserFunctionTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ZTInitReflectionOnce(); }
};
}  // namespace

// Evaluates one curve both directly and through a user function of the curve type; the two must
// agree at every input.
TEST_F(IntUserFunctionTest, WorkedCurveAtTwentyInputs)
{
  ZCIntInterpolator curve =
      MakeCurve({{0.0f, 1, 1, EIT_Linear}, {0.33f, 2, 1, EIT_HermiteCurve}, {0.66f, 5, 1, EIT_Linear}});
  // Input 6/19 is 0.957 of the way through the linear segment, so 1.957 gives 1. Input 7/19 is
  // about 0.116 into the Hermite segment from 2 to 5, where the blend is about 2.19 and gives 2.
  // From 13/19 on, the input is past 0.66 and the value stays at 5.
  const int32 expected[20] = {1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5, 5, 5, 5, 5};
  ZCIntUserFunction function;
  // Bounds far from every expected value, so a fall back to the minimum could not pass for a curve
  // result.
  function.mMin = -99;
  function.mMax = 99;
  function.mFunctionType = EUFT_Curve;
  function.mCurveInterpolator = curve;
  for (int32 i = 0; i < 20; ++i)
  {
    // Dividing by 19 makes the twenty inputs run from 0 to 1 with both ends included.
    const float input = float(i) / 19.0f;
    int32 value = -1;
    ASSERT_TRUE(curve.Evaluate(input, value)) << i;
    EXPECT_EQ(value, expected[i]) << "input " << i << " / 19";
    EXPECT_EQ(function.Evaluate(input), expected[i]) << i;
  }
}

TEST_F(IntUserFunctionTest, CurveEdgeCases)
{
  struct Case
  {
    const char* mName;
    ZCIntInterpolator mCurve;
    float mInput;
    int32 mExpected;
  };
  // Halfway inputs make the rounding visible: 0 to -3 at 0.5 is -1.5, which gives -1 where
  // rounding down would give -2. Two Hermite halves of 3 are 1.5 + 1.5 = 3, where truncating each
  // product would give 2. A start tangent of 10 weighs 0.125 at the middle, so 1.25 gives 1;
  // scaled by the span of 4 it would give 5.
  const Case cases[] = {
      {"one point for any input", MakeCurve({{3.0f, 42, 0, 99}}), -100.0f, 42},
      {"one point past it", MakeCurve({{3.0f, 42, 0, EIT_Linear}}), 100.0f, 42},
      {"equal inputs: span 0 gives the segment's start",
       MakeCurve({{0.0f, 3, 0, EIT_Linear}, {1.0f, 8, 0, EIT_Linear}, {1.0f, 20, 0, EIT_Linear}}), 5.0f, 8},
      {"past the last point a constant last segment gives the second-to-last point",
       MakeCurve({{0.0f, 1, 0, EIT_Linear}, {1.0f, 5, 0, EIT_Constant}, {2.0f, 9, 0, EIT_Linear}}), 10.0f, 5},
      {"before the first point: first segment at 0",
       MakeCurve({{0.0f, 4, 0, EIT_Linear}, {1.0f, 8, 0, EIT_Linear}}), -3.0f, 4},
      {"past the last point: last segment at 1",
       MakeCurve({{0.0f, 4, 0, EIT_Linear}, {1.0f, 8, 0, EIT_Linear}}), 3.0f, 8},
      {"a negative blend truncates toward zero",
       MakeCurve({{0.0f, 0, 0, EIT_Linear}, {1.0f, -3, 0, EIT_Linear}}), 0.5f, -1},
      {"a positive blend truncates toward zero",
       MakeCurve({{0.0f, 0, 0, EIT_Linear}, {1.0f, 3, 0, EIT_Linear}}), 0.5f, 1},
      {"the sum is truncated once, not each product",
       MakeCurve({{0.0f, 3, 0, EIT_HermiteCurve}, {1.0f, 3, 0, EIT_Linear}}), 0.5f, 3},
      {"tangents are used as stored, not scaled by the span",
       MakeCurve({{0.0f, 0, 10, EIT_HermiteCurve}, {4.0f, 0, 0, EIT_Linear}}), 2.0f, 1},
      {"the last point's type is never read", MakeCurve({{0.0f, 0, 0, EIT_Linear}, {1.0f, 10, 0, 77}}), 1.0f,
       10},
  };
  for (const Case& c : cases)
  {
    // A value no case expects, so an Evaluate that returns true without writing is caught.
    int32 value = -12345;
    EXPECT_TRUE(c.mCurve.Evaluate(c.mInput, value)) << c.mName;
    EXPECT_EQ(value, c.mExpected) << c.mName;
  }
}

TEST_F(IntUserFunctionTest, AddPointKeepsEqualInputsInTheOrderAdded)
{
  // The point values number the rows in the order they are added, so the stored sequence shows how
  // ties were placed.
  ZCIntInterpolator curve = MakeCurve({{0.5f, 1, 0, EIT_Linear},
                                       {0.0f, 2, 0, EIT_Linear},
                                       {0.5f, 3, 0, EIT_Linear},
                                       {1.0f, 4, 0, EIT_Linear},
                                       {0.5f, 5, 0, EIT_Linear},
                                       {0.0f, 6, 0, EIT_Linear}});
  std::vector<int32> order;
  for (const ZCIntInterpolationPoint& point : curve.mCurveData)
  {
    order.push_back(point.mPoint);
  }
  EXPECT_EQ(order, (std::vector<int32>{2, 6, 1, 3, 5, 4}));
  // The insert index lies behind all equal inputs: the three points at 0.5 hold indices 2 to 4, so
  // the next one goes to 5.
  EXPECT_EQ(curve.FindInsertIndex(0.5f), 5);
  EXPECT_EQ(curve.FindInsertIndex(-1.0f), 0);
  EXPECT_EQ(ZCIntInterpolator().FindInsertIndex(0.0f), 0);
}

TEST_F(IntUserFunctionTest, FailuresLeaveTheValueAndFallBackToTheMinimum)
{
  ZTestLogCapture log;
  ZCIntUserFunction function;
  function.mMin = 7;
  function.mMax = 70;
  function.mFunctionType = EUFT_Curve;

  // An empty curve fails and writes nothing.
  int32 value = -5;
  // The curve reports failure through its return value and leaves the output alone; the function
  // turns the same failure into its minimum, 7.
  EXPECT_FALSE(function.mCurveInterpolator.Evaluate(0.5f, value));
  EXPECT_EQ(value, -5);
  EXPECT_EQ(function.Evaluate(0.5f), 7);

  // An invalid interpolation type is logged with the type and the segment, and fails.
  function.mCurveInterpolator =
      MakeCurve({{0.0f, 1, 0, EIT_Linear}, {1.0f, 2, 0, 9}, {2.0f, 3, 0, EIT_Linear}});
  // Input 1.5 lies between points 1 and 2, and a segment takes its type from its starting point,
  // so the 9 is read here.
  EXPECT_FALSE(function.mCurveInterpolator.Evaluate(1.5f, value));
  EXPECT_EQ(value, -5);
  EXPECT_EQ(function.Evaluate(1.5f), 7);
  // One line from the direct call and one from the call through the function; the empty curve
  // above logged nothing, since the first line is already about type 9.
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0], u"Tried to interpolate with invalid interpolation type 9 at point 1");
}

TEST_F(IntUserFunctionTest, ParameterAndInvalidFunctionTypes)
{
  const ZUID wanted(u"Thrust", 1);
  const ZUID other(u"Drag", 1);
  ZUArray<ZCUserFunctionParam> matching;
  matching.Append(ZCUserFunctionParam(other, ZCVector4(9.0f, 0, 0, 0)));
  // Two entries carry the wanted ID with different values, 7.9 and 3, so the result shows that the
  // first one wins; the entry before them must be skipped.
  matching.Append(ZCUserFunctionParam(wanted, ZCVector4(7.9f, 1, 2, 3)));
  matching.Append(ZCUserFunctionParam(wanted, ZCVector4(3.0f, 0, 0, 0)));
  ZUArray<ZCUserFunctionParam> negative;
  negative.Append(ZCUserFunctionParam(wanted, ZCVector4(-7.9f, 0, 0, 0)));
  ZUArray<ZCUserFunctionParam> others;
  others.Append(ZCUserFunctionParam(other, ZCVector4(9.0f, 0, 0, 0)));
  const ZUArray<ZCUserFunctionParam> none;

  struct Case
  {
    const char* mName;
    int32 mType;
    const ZUArray<ZCUserFunctionParam>* mParams;  // null: the one-argument form
    int32 mExpected;
    bool mLogsInvalidType;
  };
  // The results 7 and -7 lie below the minimum of 11 set in the loop: a parameter's value is not
  // clamped to the function's bounds.
  const Case cases[] = {
      {"the first match's first float, truncated", EUFT_Param, &matching, 7, false},
      {"a negative float truncates toward zero", EUFT_Param, &negative, -7, false},
      {"no match gives the minimum", EUFT_Param, &others, 11, false},
      {"an empty list gives the minimum", EUFT_Param, &none, 11, false},
      {"without a list the parameter type is invalid", EUFT_Param, nullptr, 11, true},
      {"an unknown type with a list", 9, &matching, 11, true},
      {"an unknown type without a list", -1, nullptr, 11, true},
      {"other types do not read the list", EUFT_Constant, &matching, 11, false},
  };
  for (const Case& c : cases)
  {
    // A fresh capture for each case, so a line logged by one case cannot count for the next.
    ZTestLogCapture log;
    ZCIntUserFunction function;
    function.mMin = 11;
    function.mMax = 22;
    function.mParamID = wanted;
    function.mFunctionType = c.mType;
    const int32 value = c.mParams ? function.Evaluate(0.5f, *c.mParams) : function.Evaluate(0.5f);
    EXPECT_EQ(value, c.mExpected) << c.mName;
    if (c.mLogsInvalidType)
    {
      EXPECT_EQ(log.Lines(), std::vector<std::u16string>{kInvalidFunctionType}) << c.mName;
    }
    else
    {
      EXPECT_TRUE(log.Lines().empty()) << c.mName;
    }
  }
}

TEST_F(IntUserFunctionTest, RandomKindsStayWithinTheirBounds)
{
  ZCIntUserFunction function;
  function.mMin = 2;
  function.mMax = 102;
  // A fixed seed gives the same draws on each run, so the checks on the extremes below do not
  // depend on chance.
  ZFSRand(12);

  function.mFunctionType = EUFT_MinMax;
  int32 mins = 0, maxes = 0;
  for (int32 i = 0; i < 2000; ++i)
  {
    const int32 value = function.Evaluate(float(i));
    // This type picks one of the two bounds and nothing between them; the counts then show that
    // both turn up.
    ASSERT_TRUE(value == 2 || value == 102) << value;
    (value == 2 ? mins : maxes) += 1;
  }
  EXPECT_GT(mins, 0);
  EXPECT_GT(maxes, 0);

  // r < 1, truncated: 2 .. 101; 102 is never reached.
  function.mFunctionType = EUFT_Random;
  // Both start outside the possible range on the far side, so the first draw replaces them.
  int32 lowest = 1000, highest = -1000;
  for (int32 i = 0; i < 20000; ++i)
  {
    const int32 value = function.Evaluate(0.0f);
    lowest = value < lowest ? value : lowest;
    highest = value > highest ? value : highest;
  }
  // Each end value covers about one hundredth of the range, roughly 200 of the 20000 draws, so
  // both extremes can be expected exactly.
  EXPECT_EQ(lowest, 2);
  EXPECT_EQ(highest, 101);
}
