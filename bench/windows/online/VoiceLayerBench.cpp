// Received voice through the voice layer in 10-byte slices: frames of 20 ms reassembled and
// decoded per second (no audio driver: the decoded frames are not handed to a source).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "compat/CompatAudio.h"
#include "compat/CompatVoice.h"
#include "windows/online/WindowsVoice.h"

namespace
{
void BM_SubmitRemoteVoice(benchmark::State& ioState)
{
  CompatAudioUseLoopback(true);
  gVoiceEnabled = 1;
  ZFInitVoice();
  std::vector<int16_t> tone(CV_SAMPLE_RATE);
  for (uint32_t i = 0; i < tone.size(); ++i)
    tone[i] = int16_t(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / CV_SAMPLE_RATE));
  // Fifty frames of one block each, as the sender frames them.
  std::vector<uint8_t> stream;
  for (uint32_t at = 0; at + CV_BLOCK_SAMPLES <= tone.size(); at += CV_BLOCK_SAMPLES)
  {
    std::vector<uint8_t> data;
    CVEncode(tone.data() + at, CV_BLOCK_SAMPLES, data);
    stream.push_back(uint8_t(data.size()));
    stream.push_back(uint8_t(data.size() >> 8));
    stream.insert(stream.end(), data.begin(), data.end());
  }
  const int64_t frames = int64_t(tone.size() / CV_BLOCK_SAMPLES);
  const uint64 decodedBefore = ZFGetDecodedVoiceFrames();
  for (auto _ : ioState)
  {
    for (size_t at = 0; at < stream.size(); at += 10)
      ZFSubmitRemoteVoiceData(0, 0x0100000000000001ull, stream.data() + at,
                              int32(stream.size() - at < 10 ? stream.size() - at : 10));
  }
  ioState.counters["frames_decoded"] = double(ZFGetDecodedVoiceFrames() - decodedBefore);
  ioState.SetItemsProcessed(ioState.iterations() * frames);
  ZFShutdownVoice();
}
BENCHMARK(BM_SubmitRemoteVoice);
}  // namespace
