// One skeletal animation channel as a set stores it: any number of rotation and translation
// samples (the two counts need not agree), any sample period, sampled at random times.
// Input: i8 bone index; u8 rotation count (up to 15); u8 translation count (up to 15); f32 seconds
// per sample; per rotation four i8 components / 64; per translation three i8; then, until the
// input ends, an f32 time and an i8 weight / 16.
// Checked: a channel without rotation samples gives no sample and adds no weight; otherwise the
// accumulator's weight grows by exactly the weight given; with a finite time and period there is a
// sample, and a positive period is the only way to miss a translation that exists.
#include "tests/fuzz/FuzzTarget.h"

#include <cmath>

#include "engine/mesh/AnimSet.h"
#include "tests/common/ReflectionTestSupport.h"

namespace fuzz_anim_channel
{
int FuzzAnimChannel(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  ZTFuzzInput input(inData, inSize);
  ZC3DAnimChannel channel{};
  channel.mBoneIndex = input.Take<int8_t>();
  const int32 rotations = input.Byte() % 16;
  const int32 translations = input.Byte() % 16;
  channel.mSecondsPerSample = input.Take<float>();
  for (int32 i = 0; i < rotations; ++i)
  {
    const float x = float(input.Take<int8_t>()) / 64.0f;
    const float y = float(input.Take<int8_t>()) / 64.0f;
    const float z = float(input.Take<int8_t>()) / 64.0f;
    const float w = float(input.Take<int8_t>()) / 64.0f;
    channel.mBoneRotationSamples.Append(ZCQuat(x, y, z, w));
  }
  for (int32 i = 0; i < translations; ++i)
  {
    const float x = float(input.Take<int8_t>());
    const float y = float(input.Take<int8_t>());
    const float z = float(input.Take<int8_t>());
    channel.mBoneTranslationSamples.Append(ZCVector3(x, y, z));
  }
  ZCBoneBlendAccumulator accumulator{};
  int32 steps = 0;
  while (!input.AtEnd() && steps++ < 64)
  {
    const float time = input.Take<float>();
    const float weight = float(input.Take<int8_t>()) / 16.0f;
    ZCMatrix matrix;
    channel.Sample(time, matrix);
    const float before = accumulator.mWeight;
    channel.AccumulateSample(time, weight, accumulator);
    if (rotations == 0)
    {
      ZT_FUZZ_CHECK(accumulator.mWeight == before);
      continue;
    }
    ZT_FUZZ_CHECK(accumulator.mWeight == before + weight);
    if (std::isfinite(time) && std::isfinite(channel.mSecondsPerSample))
    {
      // A sample interpolates between neighbours, so it can only vanish when they cancel out.
      ZCQuat q;
      ZCVector3 t(0.0f, 0.0f, 0.0f);
      bool hasTranslation = false;
      ZT_FUZZ_CHECK(channel.GetSample(time, q, t, hasTranslation));
      if (!hasTranslation)
        ZT_FUZZ_CHECK(translations == 0 || channel.mSecondsPerSample > 0.0f);
    }
  }
  return 0;
}
}  // namespace fuzz_anim_channel

ZT_FUZZ_TARGET(anim_channel, fuzz_anim_channel::FuzzAnimChannel)
