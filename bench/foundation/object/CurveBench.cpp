#include <benchmark/benchmark.h>

#include <cmath>

#include "foundation/object/Interpolator.h"
#include "foundation/object/UserFunction.h"

// A curve of n points with mixed segment kinds, evaluated across its whole input range: the
// segment search is linear, so the cost grows with the number of points.
static void BM_CurveEvaluate(benchmark::State& state)
{
  const int32 count = int32(state.range(0));
  ZCZCVector3Interpolator curve;
  for (int32 i = 0; i < count; ++i)
  {
    const float f = float(i);
    curve.mCurveData.Append(ZCZCVector3InterpolationPoint(f, ZCVector3(f, -f, 2.0f * f), ZCVector3(1, 0, 0),
                                                          i % 2 ? EIT_Linear : EIT_HermiteCurve));
  }
  float input = 0.0f;
  const float step = float(count) / 97.0f;
  ZCVector3 value(0, 0, 0);
  int64_t onCurve = 0;
  for (auto _ : state)
  {
    curve.Evaluate(input, value);
    benchmark::DoNotOptimize(value);
    // The points are (f, -f, 2f) for f from 0 to n - 1: a value between them lies in that box.
    onCurve += value.mX >= 0.0f && value.mX <= float(count) && value.mY <= 0.0f && value.mY >= -float(count) ? 1 : 0;
    input += step;
    if (input > float(count))
    {
      input = 0.0f;
    }
  }
  state.counters["values_in_range"] = double(onCurve);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CurveEvaluate)->Arg(2)->Arg(8)->Arg(64);

// The particle path: a colour user function with parameters, each kind in turn.
static void BM_UserFunctionEvaluateWithParams(benchmark::State& state)
{
  ZCZCFloatColorUserFunction function;
  function.mFunctionType = int32(state.range(0));
  function.mMin = ZCFloatColor(0, 0, 0, 0);
  function.mMax = ZCFloatColor(1, 1, 1, 1);
  function.mCurveInterpolator.mCurveData.Append(
      ZCZCFloatColorInterpolationPoint(0, function.mMin, function.mMin, EIT_Linear));
  function.mCurveInterpolator.mCurveData.Append(
      ZCZCFloatColorInterpolationPoint(1, function.mMax, function.mMax, EIT_Linear));
  ZUArray<ZCUserFunctionParam> params;
  params.Append(ZCUserFunctionParam(function.mParamID, ZCVector4(1, 2, 3, 4)));
  ZFSRand(1);
  float input = 0.0f;
  int64_t finite = 0;
  for (auto _ : state)
  {
    const ZCFloatColor color = function.EvaluateWithParams(input, params);
    benchmark::DoNotOptimize(color);
    finite += std::isfinite(color.mR) && std::isfinite(color.mA) ? 1 : 0;
    input = input > 1.0f ? 0.0f : input + 0.01f;
  }
  state.counters["colours_made"] = double(finite);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UserFunctionEvaluateWithParams)->DenseRange(EUFT_Constant, EUFT_Param);
