// The voice codec's speed: seconds of 11025 Hz speech-band audio encoded and decoded per second
// of CPU (items per second are seconds of audio).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "compat/CompatVoice.h"

namespace
{
// Exactly one second of samples, which is why both benchmarks can report iterations as seconds of
// audio. The two tones peak below 6000 + 3000 = 9000, well inside int16_t, so the cast cannot
// overflow.
std::vector<int16_t> Voice()
{
  std::vector<int16_t> samples(CV_SAMPLE_RATE);
  for (uint32_t i = 0; i < CV_SAMPLE_RATE; ++i)
    samples[i] = int16_t(6000.0 * std::sin(2.0 * M_PI * 440.0 * i / CV_SAMPLE_RATE) +
                         3000.0 * std::sin(2.0 * M_PI * 1250.0 * i / CV_SAMPLE_RATE));
  return samples;
}

void BM_VoiceEncode(benchmark::State& ioState)
{
  const std::vector<int16_t> samples = Voice();
  std::vector<uint8_t> out;
  int64_t bytes = 0;
  for (auto _ : ioState)
  {
    // Clearing keeps the capacity, so later passes can reuse the buffer instead of timing its
    // growth.
    out.clear();
    CVEncode(samples.data(), uint32_t(samples.size()), out);
    benchmark::DoNotOptimize(out.data());
    bytes += int64_t(out.size());
  }
  ioState.counters["bytes_encoded"] = double(bytes);
  ioState.SetItemsProcessed(ioState.iterations());  // one second of audio each
}
BENCHMARK(BM_VoiceEncode);

void BM_VoiceDecode(benchmark::State& ioState)
{
  const std::vector<int16_t> samples = Voice();
  std::vector<uint8_t> encoded;
  CVEncode(samples.data(), uint32_t(samples.size()), encoded);
  // Two bytes for each 16-bit sample: 11025 samples need 22050 bytes. Encoding and this allocation
  // stay outside the timed loop.
  std::vector<uint8_t> pcm(samples.size() * 2);
  int64_t bytes = 0;
  for (auto _ : ioState)
  {
    // Starts at zero on each pass, so bytes from an earlier pass are not counted again.
    uint32_t written = 0;
    CVDecode(encoded.data(), uint32_t(encoded.size()), pcm.data(), uint32_t(pcm.size()), &written);
    benchmark::DoNotOptimize(pcm.data());
    bytes += written;
  }
  ioState.counters["bytes_decoded"] = double(bytes);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_VoiceDecode);
}  // namespace
