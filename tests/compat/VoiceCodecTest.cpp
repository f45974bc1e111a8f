// The voice codec: a tone comes back within the codec's error, blocks of every length decode to
// their sample count, and malformed or oversized input is refused without writing past the
// buffer; capture gives whole 20 ms blocks only while recording.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "compat/CompatAudio.h"
#include "compat/CompatVoice.h"

namespace
{
// Makes sine tones, sends them through CVEncode and CVDecode, and checks the error, the byte
// counts and the result codes. SignalToNoise scores a decoded tone against its source. The last
// test puts a tone in the capture queue instead and drains it with CVGetCompressedVoice. That test
// works on global state: it turns loopback and recording on, and turns both off again at its end.
std::vector<int16_t> Tone(uint32_t inCount, double inHz, double inAmplitude)
{
  std::vector<int16_t> samples(inCount);
  for (uint32_t i = 0; i < inCount; ++i)
    samples[i] = int16_t(std::lround(inAmplitude * std::sin(2.0 * M_PI * inHz * i / CV_SAMPLE_RATE)));
  return samples;
}

// Signal energy over error energy, in decibels. An error a tenth the size of the signal gives 10 *
// log10(100) = 20, the limit used below. inDecoded must hold at least as many samples as inSignal.
double SignalToNoise(const std::vector<int16_t>& inSignal, const int16_t* inDecoded)
{
  double signal = 0.0, noise = 0.0;
  for (size_t i = 0; i < inSignal.size(); ++i)
  {
    signal += double(inSignal[i]) * inSignal[i];
    const double error = double(inSignal[i]) - inDecoded[i];
    noise += error * error;
  }
  // The floor of 1 keeps an exact copy from dividing by zero.
  return 10.0 * std::log10(signal / std::max(noise, 1.0));
}

TEST(VoiceCodecTest, TonesComeBackWithinTheCodecsError)
{
  struct Case
  {
    double mHz;
    double mAmplitude;
  };
  // 32767 is the largest int16_t, so a decoder that wrapped around at the peaks would fall below
  // the limit.
  for (const Case& c : {Case{440.0, 12000.0}, Case{100.0, 30000.0}, Case{1000.0, 3000.0}, Case{440.0, 32767.0}})
  {
    const std::vector<int16_t> tone = Tone(CV_SAMPLE_RATE, c.mHz, c.mAmplitude);
    std::vector<uint8_t> encoded;
    CVEncode(tone.data(), uint32_t(tone.size()), encoded);
    EXPECT_LT(encoded.size(), tone.size()) << "about four bits a sample";
    std::vector<int16_t> decoded(tone.size());
    uint32_t written = 0;
    // Room and written count are in bytes, two for each sample.
    ASSERT_EQ(CVDecode(encoded.data(), uint32_t(encoded.size()), reinterpret_cast<uint8_t*>(decoded.data()),
                       uint32_t(decoded.size() * 2), &written),
              ECVVoice_OK);
    ASSERT_EQ(written, tone.size() * 2);
    EXPECT_GE(SignalToNoise(tone, decoded.data()), 20.0) << c.mHz << " Hz";
  }
}

TEST(VoiceCodecTest, EveryBlockLengthDecodesToItsSampleCount)
{
  // The counts lie around the block length of 220: one below, exact, one above, and two blocks
  // plus one sample. 1 to 3 cover the shortest blocks, odd and even.
  for (uint32_t count : {1u, 2u, 3u, 219u, 220u, 221u, 441u})
  {
    const std::vector<int16_t> tone = Tone(count, 440.0, 8000.0);
    std::vector<uint8_t> encoded;
    CVEncode(tone.data(), count, encoded);
    // The eight extra bytes are a guard: the decoder is told of count * 2 bytes, so 0xEE must
    // remain after them.
    std::vector<uint8_t> pcm(count * 2 + 8, 0xEE);
    uint32_t written = 0;
    ASSERT_EQ(CVDecode(encoded.data(), uint32_t(encoded.size()), pcm.data(), count * 2, &written), ECVVoice_OK)
        << count;
    EXPECT_EQ(written, count * 2);
    for (size_t i = count * 2; i < pcm.size(); ++i)
      EXPECT_EQ(pcm[i], 0xEE) << "written past the samples, count " << count;
    // Samples are written low byte first.
    EXPECT_EQ(int16_t(uint16_t(pcm[0] | pcm[1] << 8)), tone[0]) << "the first sample is carried whole";
  }
}

TEST(VoiceCodecTest, MalformedOrOversizedInputIsRefused)
{
  std::vector<uint8_t> good;
  const std::vector<int16_t> tone = Tone(220, 440.0, 8000.0);
  CVEncode(tone.data(), 220, good);
  struct Case
  {
    std::vector<uint8_t> mBytes;
    uint32_t mRoom;
    ECVVoiceResult mResult;
  };
  std::vector<uint8_t> badIndex = good;
  badIndex[4] = 89;
  std::vector<uint8_t> zeroCount = good;
  zeroCount[0] = zeroCount[1] = 0;
  // The first two bytes hold the sample count, low byte first: 0x01 + 0x10 * 256 = 4097.
  std::vector<uint8_t> hugeCount = good;
  hugeCount[0] = 0x01;
  hugeCount[1] = 0x10;  // 4097
  std::vector<uint8_t> cut(good.begin(), good.end() - 1);
  std::vector<uint8_t> header(good.begin(), good.begin() + 4);
  // 220 samples need 440 bytes, so 439 is one short. The huge count gets 100000 bytes, more than
  // its 8194, so lack of room cannot be the reason for the refusal. Empty input is valid and needs
  // no room.
  const Case cases[] = {
      {good, 440, ECVVoice_OK},       {good, 439, ECVVoice_BufferTooSmall}, {badIndex, 440, ECVVoice_DataCorrupted},
      {zeroCount, 440, ECVVoice_DataCorrupted}, {hugeCount, 100000, ECVVoice_DataCorrupted},
      {cut, 440, ECVVoice_DataCorrupted},       {header, 440, ECVVoice_DataCorrupted},
      {{}, 0, ECVVoice_OK},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
  {
    std::vector<uint8_t> pcm(cases[i].mRoom + 16, 0xEE);
    uint32_t written = 0;
    EXPECT_EQ(CVDecode(cases[i].mBytes.data(), uint32_t(cases[i].mBytes.size()), pcm.data(), cases[i].mRoom, &written),
              cases[i].mResult)
        << "case " << i;
    EXPECT_LE(written, cases[i].mRoom);
    for (size_t b = cases[i].mRoom; b < pcm.size(); ++b)
      ASSERT_EQ(pcm[b], 0xEE) << "case " << i;
  }
}

TEST(VoiceCodecTest, CaptureGivesWholeBlocksWhileRecording)
{
  CompatAudioUseLoopback(true);  // no microphone: the queue stands in for it
  const std::vector<int16_t> tone = Tone(500, 440.0, 8000.0);
  uint8_t out[4096];
  uint32_t written = 0;
  CVStopRecording();
  CVQueueCaptureForTest(tone.data(), 500);
  EXPECT_EQ(CVGetCompressedVoice(out, sizeof(out), &written), ECVVoice_NotRecording);
  CVStartRecording();
  EXPECT_EQ(CVGetCompressedVoice(out, sizeof(out), &written), ECVVoice_NoData) << "queued while stopped: gone";
  CVQueueCaptureForTest(tone.data(), 219);
  EXPECT_EQ(CVGetCompressedVoice(out, sizeof(out), &written), ECVVoice_NoData) << "no whole block yet";
  CVQueueCaptureForTest(tone.data(), 281);  // 500 in all: two blocks, 60 samples wait
  // A buffer that is too small must not use up the queue: nothing is written, and the next call
  // still gets both blocks.
  EXPECT_EQ(CVGetCompressedVoice(out, 10, &written), ECVVoice_BufferTooSmall);
  EXPECT_EQ(written, 0u);
  ASSERT_EQ(CVGetCompressedVoice(out, sizeof(out), &written), ECVVoice_OK);
  std::vector<uint8_t> pcm(1000);
  uint32_t decoded = 0;
  EXPECT_EQ(CVDecode(out, written, pcm.data(), uint32_t(pcm.size()), &decoded), ECVVoice_OK);
  // 500 samples are two blocks of 220 with 60 left over, so 440 samples come back and the next
  // call finds no whole block.
  EXPECT_EQ(decoded, 440u * 2);
  EXPECT_EQ(CVGetCompressedVoice(out, sizeof(out), &written), ECVVoice_NoData);
  CVStopRecording();
  CompatAudioUseLoopback(false);
}
}  // namespace
