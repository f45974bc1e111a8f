// The voice layer: a second of tone captured on one side, framed, relayed by the service in
// slices of whole multiples of 10 bytes and played on the other with one source per delivery;
// frames cut anywhere (inside the length too), undecodable frames dropped and counted, the
// talking windows, the switch that turns every operation off, and the three ways a voice
// connection is found.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "compat/CompatAudio.h"
#include "compat/CompatOnline.h"
#include "compat/CompatOnlineService.h"
#include "compat/CompatVoice.h"
#include "engine/audio/RawSoundData.h"
#include "foundation/core/FrameClock.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tests/engine/audio/RecordingAudioDriver.h"
#include "tests/windows/online/VoiceTestFrames.h"
#include "windows/online/WindowsVoice.h"

namespace
{
// Runs the voice layer in both directions with queued samples in place of a microphone and a
// recording driver in place of the speakers. ZFGetLocalVoiceData turns captured samples into
// frames, and ZFSubmitRemoteVoiceData takes received bytes, keeps an unfinished frame for the next
// delivery and plays the finished ones through one source. The talking queries read the time from
// this variable through gVoiceClock, so a test moves the clock by hand. The switch, clock and
// talkers are global, which is why every test starts the layer in SetUp and puts these back in
// TearDown.
float sVoiceNow = 0.0f;
float VoiceTestClock()
{
  return sVoiceNow;
}

class VoiceLayerTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    CompatAudioUseLoopback(true);
    // Must be set before ZFInitVoice, which does not turn the switch on by itself.
    gVoiceEnabled = 1;
    sVoiceNow = 10.0f;
    gVoiceClock = VoiceTestClock;
    ZFInitVoice();
    ASSERT_EQ(gVoiceEnabled, 1);
  }
  void TearDown() override
  {
    ZFShutdownVoice();
    // Talkers are removed by id; a test that hears another sender has to remove that one itself.
    ZFRemoveRemoteTalker(kTalker);
    gVoiceClock = nullptr;
    gVoiceEnabled = 1;
    CompatAudioUseLoopback(false);
    ZTEngineTypesTest::TearDown();
  }
  // Every sample the sources were given, in order.
  static std::vector<int16_t> Played(ZTRecordingAudioDriver& inDriver)
  {
    std::vector<int16_t> samples;
    for (ZTRecordingSource* source : inDriver.mCreated)
      for (const ZTRecordingSource::Buffer& buffer : source->mBuffers)
      {
        EXPECT_EQ(buffer.mData->mChannelCount, 1);
        EXPECT_EQ(buffer.mData->mFrequency, 11025);
        EXPECT_EQ(buffer.mVolume, 1.0f);
        EXPECT_EQ(buffer.mPitch, 1.0f);
        const ZUArray<uint8>& bytes = buffer.mData->mSoundData;
        // Each sample is two bytes, low byte first, so FF FF becomes -1. The bound i + 1 leaves
        // out a single byte at the end.
        for (int32 i = 0; i + 1 < bytes.GetLength(); i += 2)
          samples.push_back(int16_t(uint16_t(bytes[i] | bytes[i + 1] << 8)));
      }
    return samples;
  }
  static constexpr uint64 kTalker = 0x0100000000000042ull;
};

TEST_F(VoiceLayerTest, ASecondOfToneCrossesTheServiceInTenByteSlices)
{
  COOnlineService service;
  COOnlineClient a, b;
  ASSERT_TRUE(a.AttachInProcess(&service, "Ace"));
  ASSERT_TRUE(b.AttachInProcess(&service, "Red"));
  ZTScopedRecordingDriver driver;
  // A: 50 frames of the game, each capturing 20 ms and sending what the layer framed.
  const std::vector<int16_t> tone = ZTVoiceTone(CV_SAMPLE_RATE);
  std::vector<uint8_t> stream;
  // 221 samples at 11025 Hz last about 20 ms. The last step queues only what is left of the tone.
  for (uint32_t at = 0; at < tone.size(); at += 221)
  {
    CVQueueCaptureForTest(tone.data() + at, std::min<uint32_t>(221, uint32_t(tone.size()) - at));
    const uint8* frame = nullptr;
    int32 length = 0;
    // A step may have no frame ready. The frames are joined into one stream, so the slices below
    // take no notice of where a frame ends.
    if (ZFGetLocalVoiceData(0, &frame, &length))
      stream.insert(stream.end(), frame, frame + length);
  }
  EXPECT_EQ(ZFHasVoiceInput(), 1);
  EXPECT_TRUE(ZFIsLocalPlayerTalking(3));
  // The connection puts voice into datagrams in multiples of the granularity, across frames.
  ASSERT_EQ(ZFGetVoiceGranularity(), 10);
  size_t deliveries = 0;
  // 30 is a multiple of the granularity of 10; only the last slice may be shorter.
  for (size_t at = 0; at < stream.size(); at += 30)
  {
    const uint32_t size = uint32_t(std::min<size_t>(30, stream.size() - at));
    ASSERT_TRUE(a.SendP2P(b.GetUserID(), stream.data() + at, size, 0));
    ++deliveries;
  }
  b.Pump();
  std::vector<size_t> sourcesAfter;
  uint8_t datagram[64];
  uint32_t read = 0;
  uint64_t from = 0;
  while (b.ReadP2P(datagram, sizeof(datagram), &read, &from))
  {
    EXPECT_EQ(from, a.GetUserID());
    const size_t before = driver->mCreated.size();
    ZFSubmitRemoteVoiceData(0, from, datagram, int32(read));
    // A slice that finishes no frame adds no source, so the count may also stay the same.
    EXPECT_LE(driver->mCreated.size(), before + 1) << "one source per delivery";
    sourcesAfter.push_back(driver->mCreated.size());
  }
  EXPECT_EQ(sourcesAfter.size(), deliveries);
  EXPECT_EQ(ZFGetVoiceCarryOverSize(), 0);
  for (ZTRecordingSource* source : driver->mCreated)
  {
    EXPECT_EQ(source->mPlayCalls, 1);
    EXPECT_EQ(source->mShouldDeleteWhenDone, 1);
  }
  const std::vector<int16_t> played = Played(driver.Get());
  // Only full blocks are framed, so samples that do not fill the last block are never sent or
  // played.
  const size_t whole = (tone.size() / CV_BLOCK_SAMPLES) * CV_BLOCK_SAMPLES;
  ASSERT_EQ(played.size(), whole);
  double signal = 0.0, noise = 0.0;
  for (size_t i = 0; i < whole; ++i)
  {
    signal += double(tone[i]) * tone[i];
    noise += (double(tone[i]) - played[i]) * (double(tone[i]) - played[i]);
  }
  // The coding loses detail, so the samples need not be equal: 20 dB allows noise of one hundredth
  // of the signal's energy. The lower limit of 1.0 avoids a division by zero if they match
  // exactly.
  EXPECT_GE(10.0 * std::log10(signal / std::max(noise, 1.0)), 20.0);
  EXPECT_TRUE(ZFIsRemotePlayerTalking(a.GetUserID()));
  ZFRemoveRemoteTalker(a.GetUserID());
}

TEST_F(VoiceLayerTest, FramesCutAnywhereArePlayedOnceWhole)
{
  const std::vector<uint8_t> one = ZTVoiceFrame(220);
  std::vector<uint8_t> two = one;
  two.insert(two.end(), one.begin(), one.end());
  struct Case
  {
    const char* mName;
    std::vector<size_t> mCuts;  // delivery sizes over the two frames
    std::vector<size_t> mSourcesAfter;
  };
  const size_t n = one.size();
  // A frame starts with a two-byte length, and n counts it. In the third case, n + 1 bytes finish
  // the first frame and bring half of the next length, 1 byte completes that length but plays
  // nothing, and the last n - 2 bytes finish the second frame, so the sources go 1, 1, 2.
  const Case cases[] = {
      {"two whole frames in one delivery", {2 * n}, {1}},
      {"ten bytes, then the rest", {10, 2 * n - 10}, {0, 1}},
      {"a length cut after its first byte", {n + 1, 1, n - 2}, {1, 1, 2}},
      {"one byte at a time for the first", {1, 1, n - 2, n}, {0, 0, 1, 2}},
  };
  for (const Case& c : cases)
  {
    ZTScopedRecordingDriver driver;
    size_t at = 0;
    std::vector<size_t> after;
    for (size_t cut : c.mCuts)
    {
      ZFSubmitRemoteVoiceData(0, kTalker, two.data() + at, int32(cut));
      at += cut;
      after.push_back(driver->mCreated.size());
    }
    EXPECT_EQ(after, c.mSourcesAfter) << c.mName;
    // However the bytes are cut, both frames play once: 2 x 220 samples.
    EXPECT_EQ(Played(driver.Get()).size(), 440u) << c.mName;
    EXPECT_EQ(ZFGetVoiceCarryOverSize(), 0) << c.mName;
  }
}

TEST_F(VoiceLayerTest, UndecodableFramesAreDroppedAndCounted)
{
  ZTScopedRecordingDriver driver;
  // The bytes 5, 0 are the length, low byte first, and five bytes follow. The layer drops just
  // those, so it finds the start of the good frame behind them.
  std::vector<uint8_t> bytes = {5, 0, 1, 2, 3, 4, 5};  // a five-byte frame that is no block
  const std::vector<uint8_t> good = ZTVoiceFrame(220);
  bytes.insert(bytes.end(), good.begin(), good.end());
  // The counter is not reset between tests, so only its increase is compared.
  const uint64 before = ZFGetDroppedVoiceFrames();
  ZFSubmitRemoteVoiceData(0, kTalker, bytes.data(), int32(bytes.size()));
  EXPECT_EQ(ZFGetDroppedVoiceFrames(), before + 1);
  ASSERT_EQ(driver->mCreated.size(), 1u) << "the later frame still plays";
  EXPECT_EQ(Played(driver.Get()).size(), 220u);
}

TEST_F(VoiceLayerTest, WithoutAnAudioDriverFramesAreDropped)
{
  ZUAudioDriver* saved = gAudioDriver;
  gAudioDriver = nullptr;
  const std::vector<uint8_t> frame = ZTVoiceFrame(220);
  ZFSubmitRemoteVoiceData(0, kTalker, frame.data(), int32(frame.size()));
  // Put back before the checks, so the driver is restored whatever they find.
  gAudioDriver = saved;
  EXPECT_FALSE(ZFIsRemotePlayerTalking(kTalker)) << "a frame not played does not make a talker talk";
  EXPECT_EQ(ZFGetVoiceCarryOverSize(), 0);
}

TEST_F(VoiceLayerTest, TalkingLastsTwoSecondsFromEveryPlayedFrame)
{
  ZTScopedRecordingDriver driver;
  ZFAddRemoteTalker(kTalker);
  EXPECT_FALSE(ZFIsRemotePlayerTalking(kTalker)) << "added at time 0, the engine has run 10 s";
  // One frame a delivery still refreshes the talker.
  const std::vector<uint8_t> frame = ZTVoiceFrame(220);
  ZFSubmitRemoteVoiceData(0, kTalker, frame.data(), int32(frame.size()));
  struct Step
  {
    float mNow;
    bool mTalking;
  };
  // The frame was played at 10 s, so the window ends at 12 s: 11.99 still counts and 12.0 no
  // longer does.
  for (const Step& s : {Step{10.0f, true}, Step{11.99f, true}, Step{12.0f, false}})
  {
    sVoiceNow = s.mNow;
    EXPECT_EQ(ZFIsRemotePlayerTalking(kTalker), s.mTalking) << s.mNow;
  }
  ZFRemoveRemoteTalker(kTalker);
  // Back at 10 s the played frame would count again, so the answer below comes from the removal
  // and not from the time.
  sVoiceNow = 10.0f;
  EXPECT_FALSE(ZFIsRemotePlayerTalking(kTalker));
}

TEST_F(VoiceLayerTest, SwitchedOffEveryOperationAnswersNothing)
{
  ZTScopedRecordingDriver driver;
  // SetUp has already started the layer, so it is shut down before the switch is turned off and
  // start-up is tried again.
  ZFShutdownVoice();
  gVoiceEnabled = 0;
  ZFInitVoice();
  EXPECT_EQ(gVoiceEnabled, 0) << "once off, start-up does not turn it on";
  const std::vector<int16_t> tone = ZTVoiceTone(440);
  // Sound is waiting to be captured, so the 0 below is due to the switch and not to a lack of
  // input.
  CVQueueCaptureForTest(tone.data(), 440);
  // The pointer and the 7 are marker values that are never used as data; they show that the call
  // clears both outputs even when it returns 0.
  const uint8* out = reinterpret_cast<const uint8*>(1);
  int32 length = 7;
  EXPECT_EQ(ZFGetLocalVoiceData(0, &out, &length), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(length, 0);
  const std::vector<uint8_t> frame = ZTVoiceFrame(220);
  ZFSubmitRemoteVoiceData(0, kTalker, frame.data(), int32(frame.size()));
  EXPECT_TRUE(driver->mCreated.empty());
  ZFAddRemoteTalker(kTalker);
  EXPECT_FALSE(ZFIsRemotePlayerTalking(kTalker));
  // Code that cuts voice into multiples of the granularity has to expect 0 here before it divides
  // by it.
  EXPECT_EQ(ZFGetVoiceGranularity(), 0);
  EXPECT_EQ(ZFHasVoiceInput(), 0);
}
}  // namespace
