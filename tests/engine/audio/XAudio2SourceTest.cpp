// The audio back end on the loopback output: what the sources send to the voices (levels,
// panning, frequency ratios, play ranges), how queues are played in passes and reclaimed, how a
// source out of range gives its voice back, the formats it plays or refuses, and its failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "compat/CompatAudio.h"
#include "engine/audio/RawSoundData.h"
#include "foundation/core/FrameClock.h"
#include "tests/common/DeathTestText.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/EngineTypesFixture.h"
#include "windows/audio/XAudio2Source.h"

namespace
{
// Both the output rate and the default rate of the test data, so at pitch 1 one frame of data
// makes one rendered frame and positions can be checked by frame count.
constexpr uint32 kDeviceRate = 44100;

// Peak level of each channel, and how often the left one rises through zero, which gives the
// number of periods heard.
struct ChannelLevels
{
  double mLeft = 0.0;
  double mRight = 0.0;
  int32 mRisingCrossings = 0;
};

// Takes interleaved stereo frames, left sample first. A crossing needs a negative frame followed
// by one at or above zero, so silence counts none and a sine that starts at zero is first counted
// when it completes a period.
ChannelLevels Levels(const std::vector<float>& inFrames)
{
  ChannelLevels levels;
  for (size_t i = 0; i < inFrames.size() / 2; ++i)
  {
    levels.mLeft = std::max(levels.mLeft, double(std::fabs(inFrames[2 * i])));
    levels.mRight = std::max(levels.mRight, double(std::fabs(inFrames[2 * i + 1])));
    if (i > 0 && inFrames[2 * (i - 1)] < 0.0f && inFrames[2 * i] >= 0.0f)
      ++levels.mRisingCrossings;
  }
  return levels;
}

// Runs the XAudio2 driver against the loopback output, so a test can ask for a number of frames
// with Render and measure them. Pcm and Adpcm make the data, Make turns it into a source, and
// Update or Tick lets the sources react to what has been played. Registered sources belong to the
// driver; those made with inRegister 0 must be deleted by the test.
class XAudio2SourceTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    CompatAudioSetInjectedFailures(0);
    // The loopback has to be chosen before InitAudioSystem, which opens the output.
    CompatAudioUseLoopback(true, kDeviceRate);
    mSaved = gAudioDriver;
    mDriver = new ZUXAudio2Driver();
    gAudioDriver = mDriver;
    ASSERT_EQ(mDriver->InitAudioSystem(32), 1);
    ZUEars ears;
    mDriver->SetEars(0, ears);
    // Slot 0 holds default ears; making it active gives the positional calculations a listener.
    mDriver->SetActiveListener(0);
  }
  void TearDown() override
  {
    // The driver goes first, while the loopback it was opened on is still in place.
    delete mDriver;
    gAudioDriver = mSaved;
    CompatAudioUseLoopback(false);
    CompatAudioSetInjectedFailures(0);
    ZTEngineTypesTest::TearDown();
  }

  // 16-bit PCM: a sine of inFrequency Hz at amplitude inAmplitude behind a 44-byte header.
  ZORawSoundData* Pcm(uint32 inFrames, int32 inChannels = 1, uint32 inRate = kDeviceRate, float inFrequency = 441.0f,
                      float inAmplitude = 0.5f)
  {
    ZORawSoundData* data = ZFCreateObjectOfClass<ZORawSoundData>(ZUID(), nullptr);
    data->mChannelCount = inChannels;
    data->mFrequency = inRate;
    data->mOffset = 44;
    data->mSoundData.InsertZeroed(0, int32(44 + inFrames * 2 * uint32(inChannels)));
    int16 samples[2];
    for (uint32 i = 0; i < inFrames; ++i)
    {
      // Both entries get the same sample, so stereo data carries the same tone left and right. At
      // amplitude 0.5 the peak is about 16384 of 32767.
      samples[0] = samples[1] = int16(std::lround(32767.0 * inAmplitude * std::sin(2.0 * M_PI * inFrequency * i / inRate)));
      // Copies one frame past the header: 2 bytes for mono, 4 for stereo.
      std::memcpy(data->mSoundData.GetBasePtr() + 44 + i * 2 * inChannels, samples, 2 * size_t(inChannels));
    }
    ZCXAudio2FormatExtras& extras = data->mBufferXAudio2FormatExtras;
    extras.mFormatTag = 1;
    extras.mBitsPerSample = 16;
    extras.mBlockAlign = int16(2 * inChannels);
    extras.mAvgBytesPerSec = inRate * 2u * uint32(inChannels);
    data->mBufferFormat = inChannels == 1 ? 0x1101 : 0x1103;
    // Has to follow the channel count, rate, offset and bytes, as the play length comes from them.
    data->UpdatePlayLength();
    return data;
  }

  // Mono MS-ADPCM of inBlocks blocks of 512 bytes (1012 frames each) whose sampler loop ends at
  // inLoopEnd.
  ZORawSoundData* Adpcm(uint32 inRate, int32 inBlocks, uint32 inLoopEnd)
  {
    ZORawSoundData* data = ZFCreateObjectOfClass<ZORawSoundData>(ZUID(), nullptr);
    data->mChannelCount = 1;
    data->mFrequency = inRate;
    data->mOffset = 0;
    // The blocks are all zero; the tests that use them look at play ranges, not at sound.
    data->mSoundData.InsertZeroed(0, inBlocks * 512);
    ZCXAudio2FormatExtras& extras = data->mBufferXAudio2FormatExtras;
    extras.mFormatTag = 2;
    extras.mBitsPerSample = 4;
    extras.mBlockAlign = 512;
    // Bytes a second follow from the block size: 22050 x 512 / 1012 gives 11155 after integer
    // division.
    extras.mAvgBytesPerSec = inRate * 512 / 1012;
    extras.mExtraData.InsertZeroed(0, 60);
    // The loop end is read from byte 48 of the 60 sampler bytes, so both the size and the position
    // matter.
    std::memcpy(extras.mExtraData.GetBasePtr() + 48, &inLoopEnd, 4);
    data->UpdatePlayLength();
    return data;
  }

  // Gives null when the driver refuses the data, which several tests rely on. Volume and pitch of
  // the first buffer are 1, so levels come from what the test sets on the source.
  ZUXAudio2Source* Make(ZORawSoundData* inData, int32 inRegister = 1)
  {
    return static_cast<ZUXAudio2Source*>(mDriver->CreateSource(inData, 1.0f, 1.0f, inRegister));
  }

  // Plays the output on by inFrames frames and returns them as left and right pairs. The sources
  // do not learn of it until their next Update or the driver's Tick.
  std::vector<float> Render(uint32 inFrames)
  {
    std::vector<float> frames(size_t(inFrames) * 2);
    EXPECT_TRUE(CompatAudioRender(mDriver->mXAudio2, frames.data(), inFrames));
    return frames;
  }

  // Stores the ears in slot 0 and then activates the slot again, so the driver's working listener
  // takes the new position.
  void PutListenerAt(const ZCVector3& inPosition)
  {
    ZUEars ears;
    ears.mPosition = inPosition;
    mDriver->SetEars(0, ears);
    mDriver->SetActiveListener(0);
  }

  ZUXAudio2Driver* mDriver = nullptr;
  ZUAudioDriver* mSaved = nullptr;
};

TEST_F(XAudio2SourceTest, InitLogsTheVoiceCountAndReportsTheOutput)
{
  // The fixture's driver was started before the log capture existed, so a new one is started under
  // it. It takes over mDriver, and TearDown deletes it.
  delete mDriver;
  ZTestLogCapture log;
  mDriver = new ZUXAudio2Driver();
  gAudioDriver = mDriver;
  ASSERT_EQ(mDriver->InitAudioSystem(32), 1);
  EXPECT_EQ(mDriver->mMasteringChannelCount, 2);
  // Bits 1 and 2, the front left and front right speakers, matching the two channels.
  EXPECT_EQ(mDriver->mChannelMask, 3u);
  EXPECT_EQ(mDriver->mListeners.GetLength(), 4);
  bool found = false;
  for (const std::u16string& line : log.Lines())
    found |= line == u"XAudio2 Driver Init: Successfully initialized the XAudio2 Mastering Voice System with 32 voices";
  EXPECT_TRUE(found);
}

// Each failed step is logged, nothing stays open and gAudioDriver is cleared.
TEST_F(XAudio2SourceTest, InjectedFailuresLeaveNoDriver)
{
  struct Case
  {
    uint32_t mFailure;
    const char16_t* mLine;
  };
  const Case cases[] = {
      {kCompatAudioFailEngine, u"ZUXAudio2Driver::InitAudioSystem - Failed to initialize XAudio2 System"},
      {kCompatAudioFailMastering, u"ZUXAudio2Driver::InitAudioSystem - Failed to initialize XAudio2's Mastering Voice System"},
  };
  for (const Case& c : cases)
  {
    ZTestLogCapture log;
    CompatAudioSetInjectedFailures(c.mFailure);
    // The failed start clears gAudioDriver but does not delete the object, so the test still owns
    // it and deletes it below.
    ZUXAudio2Driver* driver = new ZUXAudio2Driver();
    gAudioDriver = driver;
    EXPECT_EQ(driver->InitAudioSystem(32), 0);
    EXPECT_EQ(gAudioDriver, nullptr);
    EXPECT_EQ(driver->mXAudio2, nullptr);
    bool found = false;
    for (const std::u16string& line : log.Lines())
      found |= line == c.mLine;
    EXPECT_TRUE(found) << ZTestNarrow(c.mLine);
    delete driver;
  }
  CompatAudioSetInjectedFailures(0);
  // The failed starts left the global null; the fixture's own driver was never touched and takes
  // its place again.
  gAudioDriver = mDriver;
}

// A non-positional mono sine comes out at its frequency, in both channels at its device volume.
TEST_F(XAudio2SourceTest, NonPositionalMonoPlaysAtItsVolumeInBothChannels)
{
  ZORawSoundData* data = Pcm(kDeviceRate);
  // Covers silence, an ordinary level and a level above 1, which must not be clipped to 1: 0.5 x
  // 1.5 = 0.75.
  for (float volume : {0.0f, 0.8f, 1.5f})
  {
    SCOPED_TRACE(volume);
    ZUXAudio2Source* source = Make(data);
    ASSERT_NE(source, nullptr);
    source->SetVolume(volume);
    ASSERT_EQ(source->Play(), 1);
    EXPECT_EQ(mDriver->GetActiveVoiceCount(), 1);
    const ChannelLevels levels = Levels(Render(kDeviceRate / 10));
    // The tolerance is 1% of the expected peak; the added 1e-4 keeps it above zero for the silent
    // case.
    EXPECT_NEAR(levels.mLeft, 0.5 * volume, 0.005 * volume + 1e-4);
    EXPECT_NEAR(levels.mRight, 0.5 * volume, 0.005 * volume + 1e-4);
    if (volume > 0.0f)
    {
      // 4410 frames are a tenth of a second, which holds 44.1 periods of 441 Hz.
      EXPECT_NEAR(levels.mRisingCrossings, 44, 1);
    }
    source->Stop();
    mDriver->DestroySource(source);
  }
  EXPECT_EQ(mDriver->GetActiveVoiceCount(), 0);
}

// Device volume = own volume x the buffer's x the effects (or music) volume.
TEST_F(XAudio2SourceTest, DeviceVolumeMultipliesBufferAndMixVolumes)
{
  // The 0.5 given here is the buffer's volume, kept apart from the source's own volume set on the
  // next line.
  ZUXAudio2Source* source = static_cast<ZUXAudio2Source*>(mDriver->CreateSource(Pcm(4410), 0.5f, 1.0f, 1));
  source->SetVolume(0.8f);
  source->Play();
  mDriver->SetEffectsVolume(0.5f);
  // 0.8 x 0.5 x 0.5 = 0.2. Nothing is rendered: the gain is read from the voice, which shows that
  // setting the mix volume reaches a source that is already playing.
  EXPECT_NEAR(CompatAudioGetVoiceLevels(source->mVoice).mLeftGain, 0.8f * 0.5f * 0.5f, 1e-6f);
  // From here the music volume replaces the effects volume instead of adding to it: 0.8 x 0.5 x
  // 0.25 = 0.1.
  source->mIsMusic = 1;
  mDriver->SetMusicVolume(0.25f);
  EXPECT_NEAR(CompatAudioGetVoiceLevels(source->mVoice).mLeftGain, 0.8f * 0.5f * 0.25f, 1e-6f);
}

TEST_F(XAudio2SourceTest, PositionalSourcesPanTowardTheirSide)
{
  struct Case
  {
    ZCVector3 mPosition;
    bool mRightLouder;
  };
  ZORawSoundData* data = Pcm(kDeviceRate);
  for (const Case& c : {Case{ZCVector3(5.0f, 0.0f, 0.0f), true}, Case{ZCVector3(-5.0f, 0.0f, 0.0f), false}})
  {
    SCOPED_TRACE(c.mPosition.mX);
    ZUXAudio2Source* source = Make(data);
    source->SetPositional(1);
    source->SetPosition(c.mPosition);
    // At distance 5 of 100 the source is well in range and hardly fades, so the louder side stays
    // near the data's peak of 0.5 and the difference between the channels comes from panning.
    source->SetMaxFalloffDistance(100.0f);
    source->Play();
    source->Update();
    const ChannelLevels levels = Levels(Render(4410));
    const double louder = c.mRightLouder ? levels.mRight : levels.mLeft;
    const double quieter = c.mRightLouder ? levels.mLeft : levels.mRight;
    EXPECT_GT(louder, 0.3);
    EXPECT_LT(quieter, 0.01);
    source->Stop();
    mDriver->DestroySource(source);
  }
}

TEST_F(XAudio2SourceTest, PositionsAndEarsEnterWithXNegated)
{
  // X changes sign on both the emitter and the listener. Flipping only one of them would swap left
  // and right, and the other axes pass through unchanged.
  ZUXAudio2Source* source = Make(Pcm(441));
  source->SetPosition(ZCVector3(1.0f, 2.0f, 3.0f));
  source->SetVelocity(ZCVector3(-4.0f, 5.0f, 6.0f));
  EXPECT_EQ(source->mEmitter.mPosition.x, -1.0f);
  EXPECT_EQ(source->mEmitter.mPosition.y, 2.0f);
  EXPECT_EQ(source->mEmitter.mPosition.z, 3.0f);
  EXPECT_EQ(source->mEmitter.mVelocity.x, 4.0f);
  ZUEars ears;
  ears.mPosition = ZCVector3(1.0f, 2.0f, 3.0f);
  ears.mVelocity = ZCVector3(4.0f, 5.0f, 6.0f);
  ears.mFront = ZCVector3(0.6f, 0.0f, -0.8f);
  ears.mTop = ZCVector3(0.1f, 1.0f, 0.0f);
  // Slot 1 is not the active one, so this shows the stored form first; the driver's own mListener
  // follows when the slot is activated below.
  mDriver->SetEars(1, ears);
  const ZUEars& stored = *mDriver->mListeners[1];
  EXPECT_EQ(stored.mPosition.mX, -1.0f);
  EXPECT_EQ(stored.mVelocity.mX, -4.0f);
  EXPECT_EQ(stored.mFront.mX, -0.6f);
  EXPECT_EQ(stored.mTop.mX, -0.1f);
  EXPECT_EQ(stored.mPosition.mZ, 3.0f);
  mDriver->SetActiveListener(1);
  EXPECT_EQ(mDriver->mListener.mPosition.x, -1.0f);
  EXPECT_EQ(mDriver->mListener.mFront.z, -0.8f);
  // Outside the table nothing changes.
  mDriver->SetEars(4, ears);
  // There are four slots, 0 to 3, so 4 and 7 are both outside and the listener from slot 1 must
  // stay in use.
  mDriver->SetActiveListener(7);
  EXPECT_EQ(mDriver->mListener.mPosition.x, -1.0f);
}

// A pass starts at round(mPlayPosition x rate): 1.5 s at 22050 Hz is sample 33075, and 33024
// for ADPCM, whose ranges are whole multiples of 128.
TEST_F(XAudio2SourceTest, PassStartsAtThePlayPosition)
{
  struct Case
  {
    const char* mName;
    bool mIsADPCM;
    uint32 mBegin;
    uint32 mLength;
  };
  // 1.5 x 22050 = 33075. For ADPCM the begin rounds down to 258 x 128 = 33024. The loop end near
  // 44100 rounds down to 344 x 128 = 44032, and the 10957 frames from 33075 to there round down to
  // 85 x 128 = 10880.
  const Case cases[] = {{"pcm", false, 33075, 44100 - 33075}, {"adpcm", true, 33024, (44032 - 33075) / 128 * 128}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZORawSoundData* data = c.mIsADPCM ? Adpcm(22050, 44, 44099) : Pcm(44100, 1, 22050);
    ZUXAudio2Source* source = Make(data);
    ASSERT_NE(source, nullptr);
    source->SetPlayPosition(1.5f);
    ASSERT_EQ(source->Play(), 1);
    EXPECT_EQ(source->mBuffers[0].mBuffer.mPlayBegin, c.mBegin);
    EXPECT_EQ(source->mBuffers[0].mBuffer.mPlayLength, c.mLength);
    // The start position is used up when the pass is queued, so a later pass begins at the start
    // of the data.
    EXPECT_EQ(source->mPlayPosition, 0.0f);
    EXPECT_EQ(source->mSubmittedCount, 1);
    source->Stop();
  }
}

// A queued range never reaches past the data: an ADPCM loop end beyond the blocks is cut to them.
TEST_F(XAudio2SourceTest, PlayRangeStaysInsideTheData)
{
  // Two blocks hold 2 x 1012 = 2024 frames, far below the loop end of 100000. Rounded down to
  // whole multiples of 128 that leaves 15 x 128 = 1920.
  ZUXAudio2Source* source = Make(Adpcm(22050, 2, 100000));
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(source->Play(), 1);
  EXPECT_EQ(source->mBuffers[0].mBuffer.mPlayBegin, 0u);
  EXPECT_EQ(source->mBuffers[0].mBuffer.mPlayLength, 2024u / 128 * 128);
  // Data whose offset lies at or past its bytes holds nothing to queue.
  ZORawSoundData* empty = Pcm(10);
  empty->mOffset = uint32(empty->mSoundData.GetLength());
  EXPECT_EQ(Make(empty), nullptr);
}

TEST_F(XAudio2SourceTest, PitchTwoEndsInHalfTheFrames)
{
  for (float pitch : {1.0f, 2.0f})
  {
    SCOPED_TRACE(pitch);
    // Not registered, so the source outlives its end and can be asked for its state; the test
    // deletes it.
    ZUXAudio2Source* source = Make(Pcm(4410), 0);
    source->SetPitch(pitch);
    source->Play();
    uint32 rendered = 0;
    // The limit of 20000 frames ends the loop if the source never stops, and the bounds below then
    // fail.
    while (source->GetState() == EASS_Playing && rendered < 20000)
    {
      Render(64);
      rendered += 64;
      source->Update();
    }
    const uint32 expected = uint32(4410 / pitch);
    EXPECT_GE(rendered, expected);
    // The end is noticed in steps of 64 frames. At pitch 2 the data lasts 2205 frames and the loop
    // stops at 2240; at pitch 1 it lasts 4410 and stops at 4416.
    EXPECT_LE(rendered, expected + 64);
    delete source;
  }
}

// Several buffers that end between two updates all count: five 10 ms buffers at pitch 4 end
// within one render, and the next update stops the source and the driver reclaims it.
TEST_F(XAudio2SourceTest, EveryEndedBufferIsConsumed)
{
  ZORawSoundData* data = Pcm(441);
  ZUXAudio2Source* source = Make(data);
  // CreateSource queued the first buffer, so four more make five.
  for (int32 i = 0; i < 4; ++i)
    ASSERT_EQ(source->QueueSoundData(data, 1.0f, 1.0f), 1);
  source->SetPitch(4.0f);
  ASSERT_EQ(source->Play(), 1);
  EXPECT_EQ(source->mSubmittedCount, 5);
  // 5 x 441 / 4 is about 551 frames, so 1024 frames run past the end of the last buffer.
  Render(1024);
  mDriver->Tick();
  EXPECT_EQ(mDriver->mSources.GetLength(), 0);
  EXPECT_EQ(mDriver->GetActiveVoiceCount(), 0);
}

// Loop count n plays the buffer list n times; a one-buffer source submits once, ends once, stops.
TEST_F(XAudio2SourceTest, PassesFollowTheLoopCount)
{
  struct Case
  {
    int32 mBuffers;
    int32 mLoops;
  };
  for (const Case& c : {Case{1, 1}, Case{2, 3}})
  {
    SCOPED_TRACE(testing::Message() << c.mBuffers << " buffers x " << c.mLoops);
    ZORawSoundData* data = Pcm(441);
    ZUXAudio2Source* source = Make(data);
    for (int32 i = 1; i < c.mBuffers; ++i)
      source->QueueSoundData(data, 1.0f, 1.0f);
    source->SetLoopCount(c.mLoops);
    source->Play();
    // All passes are submitted at once, 2 buffers x 3 loops = 6. This is read before the loop
    // below because the driver deletes the source when it is done, and the pointer must not be
    // used after that.
    EXPECT_EQ(source->mSubmittedCount, c.mBuffers * c.mLoops);
    int32 updates = 0;
    while (!mDriver->mSources.IsEmpty() && updates < 100)
    {
      // One buffer's length for each tick, so each tick should find one more buffer ended and the
      // number of ticks equals the number submitted. The limit of 100 stops a source that never
      // finishes.
      Render(441);
      mDriver->Tick();
      ++updates;
    }
    EXPECT_EQ(updates, c.mBuffers * c.mLoops);
  }
}

// Out of range the voice goes back (count 0) and the position is kept; back in range the
// source plays on from there.
TEST_F(XAudio2SourceTest, OutOfRangeGivesTheVoiceBackAndResumesWhereItWas)
{
  ZUXAudio2Source* source = Make(Pcm(kDeviceRate));
  // Keeps the source for the checks below instead of letting it be deleted once it is no longer
  // playing.
  source->mShouldDeleteWhenDone = 0;
  source->SetPositional(1);
  // The range is 8: the listener at 1 is inside, at 9 outside and at 2 inside again.
  source->SetMaxFalloffDistance(8.0f);
  PutListenerAt(ZCVector3(1.0f, 0.0f, 0.0f));
  ASSERT_EQ(source->Play(), 1);
  Render(4410);
  source->Update();
  EXPECT_EQ(mDriver->GetActiveVoiceCount(), 1);
  PutListenerAt(ZCVector3(9.0f, 0.0f, 0.0f));
  source->Update();
  EXPECT_EQ(mDriver->GetActiveVoiceCount(), 0);
  EXPECT_EQ(source->GetState(), EASS_Virtual);
  // 4410 frames at 44100 Hz are 0.1 s. The position has to be saved as the voice is given up,
  // since the voice is what was counting it.
  EXPECT_NEAR(source->mPlayPosition, 0.1f, 1e-4f);
  PutListenerAt(ZCVector3(2.0f, 0.0f, 0.0f));
  source->Update();
  EXPECT_EQ(mDriver->GetActiveVoiceCount(), 1);
  EXPECT_EQ(source->GetState(), EASS_Playing);
  // 0.1 s x 44100 = frame 4410, so the new voice takes up where the old one was stopped.
  EXPECT_EQ(source->mBuffers[0].mBuffer.mPlayBegin, 4410u);
}

// Playing out of range with the deletion flag never takes a voice and reports virtual.
TEST_F(XAudio2SourceTest, PlayOutOfRangeIsVirtual)
{
  ZUXAudio2Source* source = Make(Pcm(441));
  source->SetMaxFalloffDistance(8.0f);
  PutListenerAt(ZCVector3(20.0f, 0.0f, 0.0f));
  // Playing out of range still counts as success, although no voice is taken and nothing can be
  // heard.
  EXPECT_EQ(source->Play(), 1);
  EXPECT_EQ(source->GetState(), EASS_Virtual);
  // The voice state itself is stopped; GetState reports virtual on top of it, so the two must not
  // be mixed up.
  EXPECT_EQ(source->mVoiceState, int32(EASS_Stopped));
  EXPECT_EQ(mDriver->GetActiveVoiceCount(), 0);
  // A source can be made without data, but with no buffer queued Play refuses and the state is
  // stopped rather than virtual.
  ZUXAudio2Source* empty = Make(nullptr);
  EXPECT_EQ(empty->Play(), 0);
  EXPECT_EQ(empty->GetState(), EASS_Stopped);
}

// Stereo sources take no output matrix and no Doppler shift.
TEST_F(XAudio2SourceTest, StereoGetsNoMatrixOrDoppler)
{
  ZUXAudio2Source* source = Make(Pcm(4410, 2));
  source->SetPositional(1);
  source->SetPosition(ZCVector3(0.0f, 0.0f, -5.0f));
  // The source is 5 units off on the negative Z side and moves toward the listener, which would
  // raise the pitch if Doppler applied.
  source->SetVelocity(ZCVector3(0.0f, 0.0f, 300.0f));
  source->SetMaxFalloffDistance(100.0f);
  source->Play();
  source->Update();
  EXPECT_EQ(source->mMatrixCoefficients, nullptr);
  EXPECT_FLOAT_EQ(CompatAudioGetVoiceLevels(source->mVoice).mPitch, 1.0f);
  // A mono source in the same place is shifted up.
  ZUXAudio2Source* mono = Make(Pcm(4410));
  mono->SetPositional(1);
  mono->SetPosition(ZCVector3(0.0f, 0.0f, -5.0f));
  mono->SetVelocity(ZCVector3(0.0f, 0.0f, 300.0f));
  mono->SetMaxFalloffDistance(100.0f);
  mono->Play();
  mono->Update();
  EXPECT_GT(CompatAudioGetVoiceLevels(mono->mVoice).mPitch, 1.0f);
}

// Without an engine object the default falloff distance is 0: it reads as 1, nothing divides
// by zero.
TEST_F(XAudio2SourceTest, ZeroDefaultFalloffDistanceReadsAsOne)
{
  ZOZarnith* savedEngine = gZarnith;
  // SetMaxFalloffDistance is not called here, so the source falls back on the default, which is 0
  // without the engine object.
  gZarnith = nullptr;
  ZUXAudio2Source* source = Make(Pcm(4410));
  source->SetPositional(1);
  source->SetPosition(ZCVector3(0.0f, 0.0f, -0.5f));
  source->Play();
  source->Update();
  EXPECT_EQ(mDriver->mDistanceCurvePoints[1].mDistance, 0.0f);
  ASSERT_NE(source->mMatrixCoefficients, nullptr);
  EXPECT_TRUE(std::isfinite(source->mMatrixCoefficients[0]));
  // Read as a range of 1, a distance of 0.5 leaves half the volume. A source straight ahead is
  // shared equally between two speakers at sqrt(0.5) each: 0.5 x 0.7071 = 0.3536.
  EXPECT_NEAR(source->mMatrixCoefficients[0], 0.5f * std::sqrt(0.5f), 1e-5f);
  gZarnith = savedEngine;
}

TEST_F(XAudio2SourceTest, FormatsPlayedAndRefused)
{
  struct Case
  {
    const char* mName;
    int16 mTag;
    int32 mBufferFormat;
    bool mPlays;
  };
  // The tag -2 is 0xFFFE, the extensible format, seen as a signed 16-bit number. It does not tell
  // the sample size, so mBufferFormat decides between the two extensible rows. XMA2 and the
  // unknown tag are refused even with a buffer format that plays elsewhere.
  const Case cases[] = {
      {"tag 0 is PCM", 0, 0x1101, true},
      {"PCM", 1, 0x1101, true},
      {"extensible 16-bit mono", -2, 0x1101, true},
      {"extensible 8-bit", -2, 0x1100, false},
      {"XMA2", 358, 0x1101, false},
      {"unknown tag", 85, 0x1101, false},
  };
  for (const Case& c : cases)
  {
    ZORawSoundData* data = Pcm(441);
    data->mBufferXAudio2FormatExtras.mFormatTag = c.mTag;
    data->mBufferFormat = c.mBufferFormat;
    ZUXAudio2Source* source = Make(data);
    EXPECT_EQ(source != nullptr, c.mPlays) << c.mName;
    if (source && c.mTag == 0)
    {
      // The completed tag is written back into the data itself, not only into the source's copy.
      EXPECT_EQ(data->mBufferXAudio2FormatExtras.mFormatTag, 1) << c.mName;
    }
  }
}

TEST_F(XAudio2SourceTest, FillWaveFormatCompletesPCMAndKeepsTheRest)
{
  // Stereo PCM whose stored numbers are then spoiled: no tag, no byte rate, 8 bits and 6 stray
  // extra bytes. Only the channel count and the rate are left to work from.
  ZORawSoundData* data = Pcm(441, 2, 22050);
  data->mBufferXAudio2FormatExtras.mFormatTag = 0;
  data->mBufferXAudio2FormatExtras.mAvgBytesPerSec = 0;
  data->mBufferXAudio2FormatExtras.mBitsPerSample = 8;
  data->mBufferXAudio2FormatExtras.mExtraData.InsertZeroed(0, 6);
  ZCWaveFormat format;
  data->FillWaveFormat(format);
  EXPECT_EQ(format.mFormatTag, 1);
  EXPECT_EQ(format.mChannels, 2);
  EXPECT_EQ(format.mSamplesPerSec, 22050u);
  EXPECT_EQ(format.mBitsPerSample, 16);
  // 2 channels x 2 bytes = 4 bytes a frame, and 22050 x 4 = 88200 bytes a second.
  EXPECT_EQ(format.mBlockAlign, 4);
  EXPECT_EQ(format.mAvgBytesPerSec, 88200u);
  EXPECT_EQ(format.mExtraSize, 0);
  ZORawSoundData* adpcm = Adpcm(22050, 1, 100);
  // The format object still holds the PCM values, so each field must be written again. For ADPCM
  // the stored block size, bits and 60 extra bytes are passed on as they are.
  adpcm->FillWaveFormat(format);
  EXPECT_EQ(format.mFormatTag, 2);
  EXPECT_EQ(format.mBlockAlign, 512);
  EXPECT_EQ(format.mBitsPerSample, 4);
  EXPECT_EQ(format.mExtraSize, 60);
}

// The data going away stops its sources and leaves them nothing to read later.
TEST_F(XAudio2SourceTest, StoppingSourcesOfDataForgetsIt)
{
  ZORawSoundData* data = Pcm(4410);
  ZUXAudio2Source* source = Make(data);
  // The source has to survive being stopped, because the checks below still read it.
  source->mShouldDeleteWhenDone = 0;
  source->Play();
  mDriver->StopSourcesUsingSoundData(data);
  EXPECT_EQ(source->UsesSoundData(data), 0);
  EXPECT_EQ(source->GetState(), EASS_Stopped);
  // Its buffers are gone with the data, so starting it again must fail rather than read freed
  // samples.
  EXPECT_EQ(source->Play(), 0);
  EXPECT_EQ(mDriver->GetActiveVoiceCount(), 0);
}

TEST_F(XAudio2SourceTest, PauseKeepsTheVoiceAndResumes)
{
  ZUXAudio2Source* source = Make(Pcm(kDeviceRate));
  source->Play();
  Render(1000);
  source->Pause();
  EXPECT_EQ(source->GetState(), EASS_Paused);
  // Unlike going out of range, a pause keeps hold of the voice, so it still counts as active.
  EXPECT_EQ(mDriver->GetActiveVoiceCount(), 1);
  Render(1000);
  // The 1000 frames rendered during the pause must not move the position.
  EXPECT_NEAR(source->GetPlayPosition(), 1000.0f / kDeviceRate, 1e-6f);
  source->Play();
  // Play after a pause continues the buffer already submitted, so the position goes on to 2000
  // frames instead of starting over.
  EXPECT_EQ(source->mCurrentBuffer, 0);
  Render(1000);
  EXPECT_NEAR(source->GetPlayPosition(), 2000.0f / kDeviceRate, 1e-6f);
}

using XAudio2SourceDeathTest = XAudio2SourceTest;

TEST_F(XAudio2SourceDeathTest, QueueingAnotherRateStopsTheProgram)
{
  // The mixer's thread runs: a forked child could inherit one of its locks held and hang.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The first buffer fixes the source at 44100 Hz mono. The other data differs only in its rate,
  // 22050 Hz, and queueing it ends the program instead of returning a failure.
  ZUXAudio2Source* source = Make(Pcm(441));
  ZORawSoundData* other = Pcm(441, 1, 22050);
  EXPECT_DEATH(source->QueueSoundData(other, 1.0f, 1.0f),
               "Could not queue audio .*: the channel count and/or frequency does not match the source");
}
}  // namespace
