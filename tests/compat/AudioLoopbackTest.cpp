// The sound engine's stand-in rendered through its loopback output: what a voice is set to is
// what each channel carries, its pitch changes how fast its queue drains, and a dry voice
// resumes with the next slice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "compat/CompatAudio.h"

namespace
{
constexpr uint32_t kRate = 44100;

// A sine of inFrequency Hz at amplitude inAmplitude (of full scale), 16-bit, inChannels copies.
std::vector<int16_t> Sine(float inFrequency, uint32_t inFrames, float inAmplitude = 0.5f, uint32_t inChannels = 1)
{
  std::vector<int16_t> samples(size_t(inFrames) * inChannels);
  for (uint32_t i = 0; i < inFrames; ++i)
    for (uint32_t c = 0; c < inChannels; ++c)
      samples[i * inChannels + c] =
          int16_t(std::lround(32767.0 * inAmplitude * std::sin(2.0 * M_PI * inFrequency * i / kRate)));
  return samples;
}

CompatAudioSlice SliceOf(const std::vector<int16_t>& inSamples)
{
  CompatAudioSlice slice;
  slice.mBytes = reinterpret_cast<const uint8_t*>(inSamples.data());
  slice.mByteCount = uint32_t(inSamples.size() * 2);
  return slice;
}

struct Channel
{
  double mPeak = 0.0;
  int32_t mRisingCrossings = 0;
};

// Peak level and rising zero crossings of each channel over frames [inFrom, end).
void Measure(const std::vector<float>& inFrames, size_t inFrom, Channel outChannels[2])
{
  for (int c = 0; c < 2; ++c)
  {
    outChannels[c] = Channel();
    for (size_t i = inFrom; i < inFrames.size() / 2; ++i)
    {
      const float value = inFrames[i * 2 + c];
      outChannels[c].mPeak = std::max(outChannels[c].mPeak, double(std::fabs(value)));
      if (i > inFrom && inFrames[(i - 1) * 2 + c] < 0.0f && value >= 0.0f)
        ++outChannels[c].mRisingCrossings;
    }
  }
}

class AudioLoopbackTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    CompatAudioSetInjectedFailures(0);
    CompatAudioUseLoopback(true, kRate);
    mEngine = CompatAudioCreateEngine();
    ASSERT_NE(mEngine, nullptr);
    ASSERT_TRUE(CompatAudioCreateMastering(mEngine));
  }
  void TearDown() override
  {
    for (CompatAudioVoice* voice : mVoices)
      CompatAudioDestroyVoice(voice);
    CompatAudioDestroyEngine(mEngine);
    CompatAudioUseLoopback(false);
    CompatAudioSetInjectedFailures(0);
  }
  CompatAudioVoice* Voice(uint32_t inChannels = 1)
  {
    CompatAudioVoiceFormat format;
    format.mChannels = inChannels;
    format.mRate = kRate;
    CompatAudioVoice* voice = CompatAudioCreateVoice(mEngine, format);
    if (voice)
      mVoices.push_back(voice);
    return voice;
  }
  std::vector<float> Render(uint32_t inFrames)
  {
    std::vector<float> frames(size_t(inFrames) * 2);
    EXPECT_TRUE(CompatAudioRender(mEngine, frames.data(), inFrames));
    return frames;
  }

  CompatAudioEngine* mEngine = nullptr;
  std::vector<CompatAudioVoice*> mVoices;
};

TEST_F(AudioLoopbackTest, OutputIsTwoChannelsMaskThree)
{
  uint32_t channels = 0, mask = 0;
  ASSERT_TRUE(CompatAudioGetOutputDetails(mEngine, &channels, &mask));
  EXPECT_EQ(channels, 2u);
  EXPECT_EQ(mask, 3u);
  EXPECT_EQ(CompatAudioGetOutputRate(mEngine), kRate);
}

// A mono sine at the device rate comes out at its frequency, and each channel at the voice's
// volume times that channel's matrix coefficient.
TEST_F(AudioLoopbackTest, MonoVoiceFollowsItsOutputMatrixExactly)
{
  struct Case
  {
    float mVolume;
    float mLeft;
    float mRight;
  };
  const Case cases[] = {{1.0f, 1.0f, 1.0f}, {1.0f, 0.25f, 0.75f}, {0.5f, 0.0f, 1.0f}, {1.5f, 0.6f, 0.2f}};
  const std::vector<int16_t> sine = Sine(441.0f, kRate / 2, 0.4f);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "volume " << c.mVolume << " matrix " << c.mLeft << ", " << c.mRight);
    CompatAudioVoice* voice = Voice();
    ASSERT_NE(voice, nullptr);
    const float matrix[2] = {c.mLeft, c.mRight};
    ASSERT_TRUE(CompatAudioSetVoiceOutputMatrix(voice, 1, 2, matrix));
    ASSERT_TRUE(CompatAudioSetVoiceVolume(voice, c.mVolume));
    ASSERT_TRUE(CompatAudioSubmitSlice(voice, SliceOf(sine)));
    ASSERT_TRUE(CompatAudioStartVoice(voice));
    // 0.1 s: 44 whole periods of 441 Hz.
    const std::vector<float> frames = Render(kRate / 10);
    Channel channels[2];
    Measure(frames, 0, channels);
    const double expected[2] = {0.4 * c.mVolume * c.mLeft, 0.4 * c.mVolume * c.mRight};
    for (int ch = 0; ch < 2; ++ch)
    {
      EXPECT_NEAR(channels[ch].mPeak, expected[ch], expected[ch] * 0.01 + 1e-4) << "channel " << ch;
      if (expected[ch] > 0.0)
      {
        EXPECT_NEAR(channels[ch].mRisingCrossings, 44, 1) << "channel " << ch;
      }
    }
    CompatAudioDestroyVoice(voice);
    mVoices.pop_back();
  }
}

TEST_F(AudioLoopbackTest, VolumeZeroRendersSilence)
{
  CompatAudioVoice* voice = Voice();
  const std::vector<int16_t> sine = Sine(441.0f, 4410);
  CompatAudioSetVoiceVolume(voice, 0.0f);
  CompatAudioSubmitSlice(voice, SliceOf(sine));
  CompatAudioStartVoice(voice);
  Channel channels[2];
  Measure(Render(2048), 0, channels);
  EXPECT_EQ(channels[0].mPeak, 0.0);
  EXPECT_EQ(channels[1].mPeak, 0.0);
}

TEST_F(AudioLoopbackTest, StereoVoicePlaysItsChannelsAsTheyAre)
{
  CompatAudioVoice* voice = Voice(2);
  ASSERT_NE(voice, nullptr);
  std::vector<int16_t> samples = Sine(441.0f, 4410, 0.5f, 2);
  for (size_t i = 1; i < samples.size(); i += 2)
    samples[i] = 0;
  // A matrix does not reach a stereo voice.
  const float matrix[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  EXPECT_TRUE(CompatAudioSetVoiceOutputMatrix(voice, 2, 2, matrix));
  CompatAudioSubmitSlice(voice, SliceOf(samples));
  CompatAudioStartVoice(voice);
  Channel channels[2];
  Measure(Render(2048), 0, channels);
  EXPECT_NEAR(channels[0].mPeak, 0.5, 0.005);
  EXPECT_EQ(channels[1].mPeak, 0.0);
  EXPECT_EQ(CompatAudioGetLiveSourceCount(mEngine), 1);
}

// A slice of 4410 frames at frequency ratio 2 is done after about 2205 rendered frames.
TEST_F(AudioLoopbackTest, PitchTwoEndsInHalfTheFrames)
{
  const std::vector<int16_t> sine = Sine(441.0f, 4410);
  struct Case
  {
    float mRatio;
    uint32_t mExpectedFrames;
  };
  for (const Case& c : {Case{1.0f, 4410}, Case{2.0f, 2205}, Case{4.0f, 1103}})
  {
    SCOPED_TRACE(c.mRatio);
    CompatAudioVoice* voice = Voice();
    CompatAudioSetVoiceFrequencyRatio(voice, c.mRatio);
    CompatAudioSubmitSlice(voice, SliceOf(sine));
    CompatAudioStartVoice(voice);
    uint32_t rendered = 0;
    while (CompatAudioTakeProcessedCount(voice) == 0 && rendered < 10000)
    {
      Render(64);
      rendered += 64;
    }
    EXPECT_GE(rendered, c.mExpectedFrames);
    EXPECT_LT(rendered, c.mExpectedFrames + 64 + 1);
    CompatAudioDestroyVoice(voice);
    mVoices.pop_back();
  }
}

// The slice's play begin and length pick the samples; the samples-played count follows.
TEST_F(AudioLoopbackTest, SliceBoundsAndSamplesPlayed)
{
  CompatAudioVoice* voice = Voice();
  std::vector<int16_t> samples(1000, 0);
  for (size_t i = 500; i < 600; ++i)
    samples[i] = 16384;
  CompatAudioSlice slice = SliceOf(samples);
  slice.mPlayBegin = 500;
  slice.mPlayLength = 100;
  ASSERT_TRUE(CompatAudioSubmitSlice(voice, slice));
  CompatAudioStartVoice(voice);
  const std::vector<float> frames = Render(200);
  EXPECT_NEAR(frames[0], 0.5f, 1e-3f);
  EXPECT_NEAR(frames[99 * 2], 0.5f, 1e-3f);
  EXPECT_EQ(frames[150 * 2], 0.0f);
  EXPECT_EQ(CompatAudioTakeProcessedCount(voice), 1u);
  uint32_t queued = 9;
  uint64_t played = 0;
  CompatAudioGetVoiceState(voice, &queued, &played);
  EXPECT_EQ(queued, 0u);
  EXPECT_EQ(played, 100u);
  // A begin past the data, or no data, queues nothing.
  slice.mPlayBegin = 1000;
  EXPECT_FALSE(CompatAudioSubmitSlice(voice, slice));
  slice.mBytes = nullptr;
  slice.mPlayBegin = 0;
  EXPECT_FALSE(CompatAudioSubmitSlice(voice, slice));
}

// A started voice that played out its queue plays the next slice when it arrives, without
// replaying the finished ones.
TEST_F(AudioLoopbackTest, DryVoiceResumesWithTheNextSlice)
{
  CompatAudioVoice* voice = Voice();
  const std::vector<int16_t> sine = Sine(441.0f, 441);
  CompatAudioSubmitSlice(voice, SliceOf(sine));
  CompatAudioStartVoice(voice);
  Render(1024);
  EXPECT_EQ(CompatAudioTakeProcessedCount(voice), 1u);
  CompatAudioSubmitSlice(voice, SliceOf(sine));
  Channel channels[2];
  Measure(Render(441), 0, channels);
  EXPECT_GT(channels[0].mPeak, 0.4);
  Render(1024);
  EXPECT_EQ(CompatAudioTakeProcessedCount(voice), 1u);
  uint64_t played = 0;
  CompatAudioGetVoiceState(voice, nullptr, &played);
  EXPECT_EQ(played, 882u);
}

TEST_F(AudioLoopbackTest, StopPausesAndStartGoesOn)
{
  CompatAudioVoice* voice = Voice();
  const std::vector<int16_t> sine = Sine(441.0f, 4410);
  CompatAudioSubmitSlice(voice, SliceOf(sine));
  CompatAudioStartVoice(voice);
  Render(1000);
  CompatAudioStopVoice(voice);
  Channel channels[2];
  Measure(Render(500), 0, channels);
  EXPECT_EQ(channels[0].mPeak, 0.0);
  uint64_t played = 0;
  CompatAudioGetVoiceState(voice, nullptr, &played);
  EXPECT_EQ(played, 1000u);
  CompatAudioStartVoice(voice);
  Render(500);
  CompatAudioGetVoiceState(voice, nullptr, &played);
  EXPECT_EQ(played, 1500u);
}

TEST_F(AudioLoopbackTest, AMonoVoiceIsTwoSourcesAndTheyGoAway)
{
  EXPECT_EQ(CompatAudioGetLiveSourceCount(mEngine), 0);
  CompatAudioVoice* voice = Voice();
  EXPECT_EQ(CompatAudioGetLiveSourceCount(mEngine), 2);
  CompatAudioDestroyVoice(voice);
  mVoices.clear();
  EXPECT_EQ(CompatAudioGetLiveSourceCount(mEngine), 0);
}

TEST_F(AudioLoopbackTest, FrequencyRatioIsCappedAtFour)
{
  CompatAudioVoice* voice = Voice();
  EXPECT_TRUE(CompatAudioSetVoiceFrequencyRatio(voice, 9.0f));
  EXPECT_FLOAT_EQ(CompatAudioGetVoiceLevels(voice).mPitch, 4.0f);
  EXPECT_FALSE(CompatAudioSetVoiceFrequencyRatio(voice, 0.0f));
}

TEST(AudioFailureTest, InjectedFailuresRefuseEachStep)
{
  CompatAudioUseLoopback(true, kRate);
  CompatAudioSetInjectedFailures(kCompatAudioFailEngine);
  EXPECT_EQ(CompatAudioCreateEngine(), nullptr);
  CompatAudioSetInjectedFailures(kCompatAudioFailMastering);
  CompatAudioEngine* engine = CompatAudioCreateEngine();
  ASSERT_NE(engine, nullptr);
  EXPECT_FALSE(CompatAudioCreateMastering(engine));
  EXPECT_FALSE(CompatAudioHasMastering(engine));
  CompatAudioSetInjectedFailures(kCompatAudioFailVoice);
  ASSERT_TRUE(CompatAudioCreateMastering(engine));
  EXPECT_EQ(CompatAudioCreateVoice(engine, CompatAudioVoiceFormat()), nullptr);
  CompatAudioSetInjectedFailures(0);
  CompatAudioVoiceFormat bad;
  bad.mChannels = 3;
  EXPECT_EQ(CompatAudioCreateVoice(engine, bad), nullptr);
  CompatAudioDestroyEngine(engine);
  CompatAudioUseLoopback(false);
}

// MS-ADPCM: a block holds (2 x block alignment / channels) - 12 frames; its header gives the
// first two samples, and zero nibbles with the first predictor pair hold the last value.
TEST(AudioADPCMTest, BlocksDecodeFromTheirHeaders)
{
  CompatAudioVoiceFormat format;
  format.mIsADPCM = true;
  format.mBlockAlign = 256;
  const int16_t pairs[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
  std::memcpy(format.mCoefficients, pairs, sizeof(pairs));
  EXPECT_EQ(CompatAudioFrameCount(format, 256), 500u);
  EXPECT_EQ(CompatAudioFrameCount(format, 512 + 7), 1002u);
  EXPECT_EQ(CompatAudioFrameCount(format, 512 + 6), 1000u);
  format.mChannels = 2;
  EXPECT_EQ(CompatAudioFrameCount(format, 256), 244u);
  format.mChannels = 1;

  std::vector<uint8_t> block(256, 0);
  block[1] = 16;                    // delta 16
  block[3] = 0xE8, block[4] = 0x03;  // sample 1 = 1000
  block[5] = 0xF4, block[6] = 0x01;  // sample 2 = 500
  block[7] = 0x10;                  // nibbles 1, 0
  std::vector<int16_t> out(500);
  ASSERT_EQ(CompatAudioDecodeADPCM(format, block.data(), uint32_t(block.size()), out.data(), 500), 500u);
  EXPECT_EQ(out[0], 500);
  EXPECT_EQ(out[1], 1000);
  // Predictor (256, 0) repeats sample 1; nibble 1 adds one delta, after which the delta
  // adapts down to its floor of 16.
  EXPECT_EQ(out[2], 1016);
  EXPECT_EQ(out[3], 1016);
  EXPECT_EQ(out[499], 1016);
  // A predictor index past the table decodes as the first pair rather than reading past it.
  block[0] = 200;
  ASSERT_EQ(CompatAudioDecodeADPCM(format, block.data(), uint32_t(block.size()), out.data(), 500), 500u);
  EXPECT_EQ(out[2], 1016);
}
}  // namespace
