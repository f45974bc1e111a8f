// The particle loops' per-particle shapers: a curve evaluated from a unit's baked block against
// the same curve on its object (the packed path must be no slower), the three-dimensional noise
// of the noisy nozzle with four octaves, and one envelope step of a flow controller.
#include <benchmark/benchmark.h>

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

template <class Function>
void RunCurve(benchmark::State& state, const Function& inFunction)
{
  float input = 0.0f;
  for (auto _ : state)
  {
    const float value = inFunction.Evaluate(input);
    benchmark::DoNotOptimize(value);
    input += 0.0731f;
    if (input > 8.0f)
      input = 0.0f;
  }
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
  for (auto _ : state)
  {
    const float value = spec.Evaluate3D(point, origin);
    benchmark::DoNotOptimize(value);
    point.mX += 0.37f;
    point.mY += 0.11f;
  }
  ZCNoiseSpec::FreeNoiseTables();
  state.SetItemsProcessed(state.iterations());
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
  for (auto _ : state)
  {
    const float level = asr.Update(1.0f / 60.0f);
    benchmark::DoNotOptimize(level);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AsrUpdate);
