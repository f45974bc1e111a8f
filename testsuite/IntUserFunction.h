// Integer curves and user functions: the test suite's own value type for the user-function
// test. They are not reflected. They are the object model's curve and user-function templates
// over a signed 32-bit value whose every computed value (a linear blend, a Hermite sum, a
// random value between the bounds) is worked out in single precision and truncated toward
// zero. Tangents are used as stored, not scaled by a segment's input span.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/TextWriter.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Interpolator.h"
#include "foundation/object/UserFunction.h"

// One integer component: each formula is computed in float over the whole sum, then truncated
// once (the Euler-angle kind truncates every product instead).
struct ZCIntComponent
{
  typedef int32 Type;
  static int32 Lerp(int32 inA, int32 inB, float inT)
  {
    // The difference in 64 bits: far-apart bounds must not overflow before the blend.
    return ZFFloatToInt(float(inA) + float(int64(inB) - int64(inA)) * inT);
  }
  static int32 Weighted(int32 inA, int32 inTa, int32 inB, int32 inTb, const float inW[4])
  {
    return ZFFloatToInt(float(inA) * inW[0] + float(inTa) * inW[1] + float(inB) * inW[2] +
                        float(inTb) * inW[3]);
  }
  static int32 Divide(int32 inA, int32 inB, float inDivisor)
  {
    return ZFFloatToInt(float(int64(inB) - int64(inA)) / inDivisor);
  }
};

template <>
struct ZCValueTraits<int32>
{
  typedef ZCIntComponent Component;
  static constexpr int32 kCount = 1;
  static const ZChar* GetName() { return u"Int"; }
};

// mPoint, mTangent, mInterpolationType, mInputValue.
typedef ZCInterpolationPoint<int32> ZCIntInterpolationPoint;

// mShouldRestrictParametricRange (stored only; starts 0), then mCurveData in ascending input
// order when built with AddPoint.
typedef ZCInterpolator<int32> ZCIntInterpolator;

// mFunctionType, mFunctionFlags (stored only), mMin, mMax, mParamID, mCurveInterpolator.
struct ZCIntUserFunction : public ZCUserFunction<int32>
{
  // Without parameters EUFT_Param is an invalid type: logged, and mMin.
  int32 Evaluate(float inInput) const { return ZCUserFunction<int32>::Evaluate(inInput); }

  // EUFT_Param: the first parameter named mParamID gives its first float, truncated; mMin when
  // none matches. Every other type is the one-argument form and leaves the list unread.
  int32 Evaluate(float inInput, const ZUArray<ZCUserFunctionParam>& inParams) const
  {
    if (mFunctionType != EUFT_Param)
    {
      return Evaluate(inInput);
    }
    for (int32 i = 0; i < inParams.GetLength(); ++i)
    {
      if (inParams[i].mID == mParamID)
      {
        return ZFFloatToInt(inParams[i].mFloats.mX);
      }
    }
    return mMin;
  }
};
static_assert(sizeof(ZCIntUserFunction) == sizeof(ZCUserFunction<int32>), "the function adds no fields");
