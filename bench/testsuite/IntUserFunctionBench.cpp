// The integer user function's curve kind, evaluated across its whole input range (compare with
// the float curves' BM_CurveEvaluate in foundation_bench): the segment search is linear, so the
// cost grows with the number of points.
#include <benchmark/benchmark.h>

#include "testsuite/IntUserFunction.h"

static void BM_IntUserFunction(benchmark::State& state)
{
  const int32 count = int32(state.range(0));
  ZCIntUserFunction function;
  function.mFunctionType = EUFT_Curve;
  function.mMin = 0;
  function.mMax = 0;
  for (int32 i = 0; i < count; ++i)
  {
    function.mCurveInterpolator.AddPoint(float(i), i * 3, 1, i % 2 ? EIT_Linear : EIT_HermiteCurve);
  }
  const ZUArray<ZCUserFunctionParam> noParams;
  const float step = float(count) / 97.0f;
  // From the middle of the range, then sweeping it as before: even one evaluation reads a value
  // above 0.
  float input = float(count) / 2.0f;
  int64_t sum = 0;
  for (auto _ : state)
  {
    const int32 value = function.Evaluate(input, noParams);
    benchmark::DoNotOptimize(value);
    sum += value;
    input += step;
    if (input > float(count))
    {
      input = 0.0f;
    }
  }
  // The points are 3i for i from 0 to n - 1: the values along the range are mostly above 0.
  state.counters["mean_value"] = double(sum) / double(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntUserFunction)->Arg(3)->Arg(64);
