// The particle loops' per-particle shapers: a curve evaluated from a unit's baked block against
// the same curve on its object (the packed path must be no slower), the three-dimensional noise
// of the noisy nozzle with four octaves, and one envelope step of a flow controller.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/particles/NoiseSpec.h"
#include "engine/particles/PackedUserFunction.h"
#include "foundation/core/Random.h"

namespace
{
ZCFloatUserFunction MakeCurve8Keys()
{
  ZCFloatUserFunction function;
  function.mFunctionType = EUFT_Curve;
  for (int32 i = 0; i < 8; ++i)
    function.mCurveInterpolator.AddPoint(float(i), float(i * i), 1.0f, i % 2 ? EIT_Linear : EIT_HermiteCurve);
  return function;
}

// The curve's values (0 to 49 over its keys): their mean is the counter "mean_value". The inputs
// start inside the first span, where a single evaluation is already above 0.
template <class Function>
void RunCurve(benchmark::State& state, const Function& inFunction)
{
  float input = 0.5f;
  double sum = 0.0;
  for (auto _ : state)
  {
    const float value = inFunction.Evaluate(input);
    benchmark::DoNotOptimize(value);
    sum += value;
    input += 0.0731f;
    if (input > 8.0f)
      input = 0.0f;
  }
  state.counters["mean_value"] = benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
}
}  // namespace

static void BM_ObjectCurve8Keys(benchmark::State& state)
{
  // On the heap, as a node's member is, like the block of the packed form.
  const std::unique_ptr<ZCFloatUserFunction> function = std::make_unique<ZCFloatUserFunction>(MakeCurve8Keys());
  RunCurve(state, *function);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ObjectCurve8Keys);

static void BM_PackedCurve8Keys(benchmark::State& state)
{
  const ZCFloatUserFunction function = MakeCurve8Keys();
  std::vector<uint8> block(ZCPackedFloatUserFunction::GetPackedSize(function), 0);
  auto* packed = reinterpret_cast<ZCPackedFloatUserFunction*>(block.data());
  uint8* cursor = block.data() + sizeof(ZCPackedFloatUserFunction);
  packed->PackInto(function, cursor);
  RunCurve(state, *packed);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PackedCurve8Keys);

static void BM_Noise3D(benchmark::State& state, int32 inOctaves)
{
  ZFSRand(1);
  ZCNoiseSpec::InitNoiseTables();
  ZCNoiseSpec spec{};
  spec.mScale = 3.0f;
  spec.mAlpha = 2.0f;
  spec.mBeta = 2.0f;
  spec.mIterations = inOctaves;
  ZCMatrix origin;
  origin.SetIdentity();
  ZCVector3 point(0.1f, 0.2f, 0.3f);
  double magnitude = 0.0;
  for (auto _ : state)
  {
    const float value = spec.Evaluate3D(point, origin);
    benchmark::DoNotOptimize(value);
    magnitude += std::fabs(value);
    point.mX += 0.37f;
    point.mY += 0.11f;
  }
  ZCNoiseSpec::FreeNoiseTables();
  state.SetItemsProcessed(state.iterations());
  state.counters["mean_magnitude"] = benchmark::Counter(magnitude, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_Noise3D, 4octaves, 4);

static void BM_AsrUpdate(benchmark::State& state)
{
  ZCAsr asr{};
  asr.mAttackTime = 0.5f;
  asr.mAttackSmooth = 2;
  asr.mSustainTime = 1.0f;
  asr.mSustainLevel = 0.8f;
  asr.mReleaseTime = 0.5f;
  asr.mReleaseSmooth = 1;
  asr.mLoop = 1;
  asr.mMinLoopPause = 0.1f;
  asr.mMaxLoopPause = 0.3f;
  asr.Init();
  asr.Trigger();
  double levels = 0.0;
  for (auto _ : state)
  {
    const float level = asr.Update(1.0f / 60.0f);
    benchmark::DoNotOptimize(level);
    levels += level;
  }
  state.SetItemsProcessed(state.iterations());
  // The envelope's mean level: 0 for an envelope that never rose.
  state.counters["mean_level"] = benchmark::Counter(levels, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AsrUpdate);
