// User-function test of "reflection" and "all": one user function per value type (integer,
// float, vector) through the pass table; the constant passes must give the minimum, the
// min-max pass only the minimum or the maximum, the random pass values between them. Every
// check is fatal. The curve pass's results are not examined.
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/UserFunction.h"
#include "testsuite/IntUserFunction.h"
#include "testsuite/TestSuite.h"

// Evaluates user functions at twenty evenly spaced inputs in each of five passes and checks the
// stored results against the function's mMin and mMax. Each typed test sets the bounds and curve
// points of a UserFuncTestRecord, calls RunPasses to fill the result table and then
// CheckConstantAndMinMaxPasses to read it. The random pass is checked in the typed tests
// themselves, since vectors need a comparison per component. kPasses ties the steps together: the
// results of a pass sit at its index in that table.
static const char* const kFatalSourceFile = "TestUserFunction";

namespace
{
const int32 kNumPasses = 5;
const int32 kNumInputs = 20;
// Constant mode comes first and last, so the final pass also shows that the modes in between leave
// the constant result unchanged.
const int32 kPasses[kNumPasses] = {EUFT_Constant, EUFT_MinMax, EUFT_Random, EUFT_Curve, EUFT_Constant};

// The integer function is asked with its parameter list (empty); the object model's forms have
// no list to take.
inline int32 EvaluateForTest(const ZCIntUserFunction& inFunction, float inInput)
{
  const ZUArray<ZCUserFunctionParam> noParams;
  return inFunction.Evaluate(inInput, noParams);
}
// The float and vector tests land here with T deduced from the function's value type; the integer
// test takes the non-template overload above.
template <class T>
T EvaluateForTest(const ZCUserFunction<T>& inFunction, float inInput)
{
  return inFunction.Evaluate(inInput);
}

// One user function and its results per pass.
template <class T, class F>
struct UserFuncTestRecord
{
  F mTestFunc;
  ZUArray<T> mTestResults[kNumPasses];

  UserFuncTestRecord()
  {
    for (ZUArray<T>& results : mTestResults)
    {
      // Gives each pass its full set of zeroed results, so the checks can index them even before
      // RunPasses has filled them.
      results.InsertZeroed(0, kNumInputs);
    }
  }

  void RunPasses()
  {
    for (int32 curTest = 0; curTest < kNumPasses; ++curTest)
    {
      // One function object serves the whole table and only its mode changes, so the bounds and
      // curve points set by the caller hold for each pass.
      mTestFunc.mFunctionType = kPasses[curTest];
      mTestFunc.mFunctionFlags = 1;
      // Drops the entries from the constructor or an earlier run; without this the insert below
      // would add 20 to the existing 20 and leave 40.
      mTestResults[curTest].Clear(0);
      mTestResults[curTest].InsertZeroed(0, kNumInputs);
      for (int32 i = 0; i < kNumInputs; ++i)
      {
        // Dividing by kNumInputs - 1 makes the inputs cover 0 to 1 with both ends included: i = 0
        // gives 0 and i = 19 gives 19 / 19 = 1. The casts keep integer division from turning the
        // inputs below 1 into 0.
        mTestResults[curTest][i] = EvaluateForTest(mTestFunc, float(i) / float(kNumInputs - 1));
      }
    }
  }

  // clang-format off
  void CheckConstantAndMinMaxPasses() const
  {
    for (int32 curTest = 0; curTest < kNumPasses; ++curTest)
    {
      for (int32 i = 0; i < kNumInputs; ++i)
      {
        if (kPasses[curTest] == EUFT_Constant)
        {
          // Exact equality, for floats too: the constant mode has to return mMin itself, not a
          // value computed close to it.
          ZTEST_FATAL(mTestResults[ curTest ][ i ] == mTestFunc.mMin);
        }
        else if (kPasses[curTest] == EUFT_MinMax)
        {
          // The value is compared with each bound as a whole, also for vectors, and needs only
          // operator== from T. If neither matches, the check on 0 fails unconditionally.
          if (!(mTestResults[curTest][i] == mTestFunc.mMin) && !(mTestResults[curTest][i] == mTestFunc.mMax))
          {
            ZTEST_FATAL(0);
          }
        }
      }
    }
  }
  // clang-format on
};

// Index of EUFT_Random in kPasses. It has to move with that entry, or the range checks in the
// typed tests would read another pass.
const int32 kRandomPass = 2;
}  // namespace

static void TestIntUserFunction()
{
  UserFuncTestRecord<int32, ZCIntUserFunction> intUserFuncTest;
  intUserFuncTest.mTestFunc.mMin = 2;
  intUserFuncTest.mTestFunc.mMax = 102;
  ZCIntInterpolator& curve = intUserFuncTest.mTestFunc.mCurveInterpolator;
  curve.AddPoint(0.0f, 1, 1, EIT_Linear);
  curve.AddPoint(0.33f, 2, 1, EIT_HermiteCurve);
  // The last point lies at 0.66 while the inputs run on to 1, so the final seven inputs, from 13 /
  // 19 = 0.68 on, are evaluated past the end of the curve.
  curve.AddPoint(0.66f, 5, 1, EIT_Linear);
  intUserFuncTest.RunPasses();
  intUserFuncTest.CheckConstantAndMinMaxPasses();
  const int32 curTest = kRandomPass;
  // clang-format off
  for (int32 i = 0; i < kNumInputs; ++i)
  {
    // Both bounds are inclusive, so results of exactly 2 or 102 pass.
    ZTEST_FATAL(intUserFuncTest.mTestResults[ curTest ][ i ] >= intUserFuncTest.mTestFunc.mMin);
    ZTEST_FATAL(intUserFuncTest.mTestResults[ curTest ][ i ] <= intUserFuncTest.mTestFunc.mMax);
  }
  // clang-format on
}

static void TestFloatUserFunction()
{
  UserFuncTestRecord<float, ZCFloatUserFunction> floatUserFuncTest;
  floatUserFuncTest.mTestFunc.mMin = 53.0f;
  floatUserFuncTest.mTestFunc.mMax = 153.0f;
  ZCFloatInterpolator& curve = floatUserFuncTest.mTestFunc.mCurveInterpolator;
  // The point values, -2.1 to 16.5, lie below mMin, so a random pass that returned one of them
  // would fail the lower bound.
  curve.AddPoint(0.0f, -2.1f, 1.0f, EIT_Linear);
  curve.AddPoint(0.33f, 0.2f, 1.0f, EIT_HermiteCurve);
  curve.AddPoint(0.66f, 16.5f, 1.0f, EIT_Linear);
  floatUserFuncTest.RunPasses();
  floatUserFuncTest.CheckConstantAndMinMaxPasses();
  const int32 curTest = kRandomPass;
  // clang-format off
  for (int32 i = 0; i < kNumInputs; ++i)
  {
    ZTEST_FATAL(floatUserFuncTest.mTestResults[ curTest ][ i ] >= floatUserFuncTest.mTestFunc.mMin);
    ZTEST_FATAL(floatUserFuncTest.mTestResults[ curTest ][ i ] <= floatUserFuncTest.mTestFunc.mMax);
  }
  // clang-format on
}

static void TestVector3UserFunction()
{
  UserFuncTestRecord<ZCVector3, ZCZCVector3UserFunction> vec3UserFuncTest;
  // The axes have different ranges: X spans 100, Y only 1 (-15 to -14) and Z 375 across zero, so a
  // random value must respect the range of its own axis.
  vec3UserFuncTest.mTestFunc.mMin = ZCVector3(53.0f, -15.0f, -125.0f);
  vec3UserFuncTest.mTestFunc.mMax = ZCVector3(153.0f, -14.0f, 250.0f);
  ZCZCVector3Interpolator& curve = vec3UserFuncTest.mTestFunc.mCurveInterpolator;
  curve.AddPoint(0.0f, ZCVector3(-2.0f, 2.0f, 1.0f), ZCVector3(1.0f, 0.0f, 0.0f), EIT_Linear);
  curve.AddPoint(0.33f, ZCVector3(4.0f, 6.0f, 5.0f), ZCVector3(0.0f, 1.0f, 1.0f), EIT_HermiteCurve);
  curve.AddPoint(0.66f, ZCVector3(9.0f, 3.5f, -8.0f), ZCVector3(0.0f, -2.0f, 1.0f), EIT_Linear);
  vec3UserFuncTest.RunPasses();
  vec3UserFuncTest.CheckConstantAndMinMaxPasses();
  const int32 curTest = kRandomPass;
  // clang-format off
  for (int32 i = 0; i < kNumInputs; ++i)
  {
    // Tested per component, because a random vector may lie anywhere in the box between mMin and
    // mMax and need not match either corner.
    ZTEST_FATAL(vec3UserFuncTest.mTestResults[ curTest ][ i ].mX >= vec3UserFuncTest.mTestFunc.mMin.mX);
    ZTEST_FATAL(vec3UserFuncTest.mTestResults[ curTest ][ i ].mX <= vec3UserFuncTest.mTestFunc.mMax.mX);
    ZTEST_FATAL(vec3UserFuncTest.mTestResults[ curTest ][ i ].mY >= vec3UserFuncTest.mTestFunc.mMin.mY);
    ZTEST_FATAL(vec3UserFuncTest.mTestResults[ curTest ][ i ].mY <= vec3UserFuncTest.mTestFunc.mMax.mY);
    ZTEST_FATAL(vec3UserFuncTest.mTestResults[ curTest ][ i ].mZ >= vec3UserFuncTest.mTestFunc.mMin.mZ);
    ZTEST_FATAL(vec3UserFuncTest.mTestResults[ curTest ][ i ].mZ <= vec3UserFuncTest.mTestFunc.mMax.mZ);
  }
  // clang-format on
}

// The three tests share no state, so their order only decides which failure is met first.
void TestUserFunction()
{
  TestIntUserFunction();
  TestFloatUserFunction();
  TestVector3UserFunction();
}
