// Voice for the voice layer's tests: a 440 Hz tone at the codec's rate and a whole frame of it
// (its 16-bit length, then the compressed bytes).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "compat/CompatVoice.h"

inline std::vector<int16_t> ZTVoiceTone(uint32_t inCount)
{
  std::vector<int16_t> samples(inCount);
  for (uint32_t i = 0; i < inCount; ++i)
    samples[i] = int16_t(std::lround(12000.0 * std::sin(2.0 * M_PI * 440.0 * i / CV_SAMPLE_RATE)));
  return samples;
}

inline std::vector<uint8_t> ZTVoiceFrame(uint32_t inCount)
{
  const std::vector<int16_t> tone = ZTVoiceTone(inCount);
  std::vector<uint8_t> data;
  CVEncode(tone.data(), inCount, data);
  std::vector<uint8_t> frame{uint8_t(data.size()), uint8_t(data.size() >> 8)};
  frame.insert(frame.end(), data.begin(), data.end());
  return frame;
}
