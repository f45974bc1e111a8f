// Raw sound data: importing WAV files the test writes (accepted forms, refused ones with their
// messages), and the load-time completion, which must not trust the stored numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/RawSoundData.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WaveTestFile.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tests/engine/audio/RecordingAudioDriver.h"

namespace
{
// Runs raw sound data through the importer and through PostLoad. Import writes a real WAV file and
// reads it back, while the load tests fill an object's fields by hand and call PostLoad
// themselves. Message boxes go to ZTRecordAudioBox, which keeps their text in ZTAudioBoxes. The
// fixture installs no audio driver, so a test that needs one makes its own
// ZTScopedRecordingDriver.
class RawSoundDataTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    // The list is one static shared by the whole process, so boxes left by an earlier test would
    // be counted in this one.
    ZTAudioBoxes().clear();
    ZFSetMessageBoxResponder(ZTRecordAudioBox);
  }
  void TearDown() override
  {
    ZFSetMessageBoxResponder(nullptr);
    ZTEngineTypesTest::TearDown();
  }
  // Each call writes in.wav in the test's own folder. The path is widened byte by byte, which
  // holds only while it is plain ASCII. A null inName leaves the object named after the file.
  ZORawSoundData* Import(const ZTWaveSpec& inSpec, const char16_t* inName)
  {
    const std::string path = mFolder.Write("in.wav", ZTMakeWave(inSpec));
    const std::u16string wide(path.begin(), path.end());
    return ZFImportRawSoundData(wide.c_str(), inName);
  }
  TempFolder mFolder;
};

TEST_F(RawSoundDataTest, ASecondOfStereoImportsWithItsFormat)
{
  ZTWaveSpec spec;
  spec.mChannels = 2;
  // 44100 frames x 2 channels x 2 bytes = 176400 bytes, which is one second.
  spec.mDataBytes = 176400;
  ZORawSoundData* data = Import(spec, u"OneSecond");
  ASSERT_TRUE(data);
  EXPECT_EQ(data->GetName(), ZUString(u"OneSecond"));
  EXPECT_EQ(data->mDuration, 1.0f);
  EXPECT_EQ(data->mCachedSoundByteCount, 176400u);
  EXPECT_EQ(data->mOffset, 44u);
  // The whole file is kept, header included; mOffset is what skips the first 44 bytes.
  EXPECT_EQ(data->mSoundData.GetLength(), 44 + 176400);
  EXPECT_EQ(data->mFrequency, 44100u);
  EXPECT_EQ(data->mChannelCount, 2);
  EXPECT_EQ(data->mBufferFormat, 0x1103);
  EXPECT_EQ(data->mBufferXAudio2FormatExtras.mFormatTag, 1);
  EXPECT_EQ(data->mBufferXAudio2FormatExtras.mBlockAlign, 4);
  EXPECT_FLOAT_EQ(data->GetPlayLength(), 1.0f);
  EXPECT_TRUE(ZTAudioBoxes().empty());
}

TEST_F(RawSoundDataTest, ImportRefusesWhatCannotBePlayed)
{
  ZTWaveSpec eightBits;
  eightBits.mBits = 8;
  ZTWaveSpec threeChannels;
  threeChannels.mChannels = 3;
  ZTWaveSpec notWave;
  notWave.mDataBytes = 0;
  struct Case
  {
    const char* name;
    ZTWaveSpec spec;
    // Null where the import fails without showing a box.
    const char16_t* message;
  };
  const Case cases[] = {
      {"8 bits", eightBits, u"Your sound should be 16 bits per sample."},
      {"3 channels", threeChannels, u"Your sound should be 1 or 2 channels."},
      {"reader failure", notWave, nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZTAudioBoxes().clear();
    EXPECT_FALSE(Import(c.spec, u"Refused"));
    if (c.message)
    {
      ASSERT_EQ(ZTAudioBoxes().size(), 1u);
      EXPECT_EQ(ZTAudioBoxes()[0], c.message);
    }
    else
    {
      EXPECT_TRUE(ZTAudioBoxes().empty());
    }
  }
  // A refused import must not leave an object behind under the requested name.
  EXPECT_FALSE(ZFFindObject(u"Refused"));
}

TEST_F(RawSoundDataTest, AnADPCMFileKeepsItsSamplerWhateverItsBits)
{
  ZTWaveSpec adpcm;
  adpcm.mTag = 2;
  // Four bits would break the 16-bit rule that PCM has to meet; the ADPCM tag is exempt from it.
  adpcm.mBits = 4;
  adpcm.mFormatSize = 50;
  adpcm.mWithSampler = true;
  ZORawSoundData* data = Import(adpcm, nullptr);
  ASSERT_TRUE(data);
  // Named after the file.
  EXPECT_EQ(data->GetName(), ZUString(u"in"));
  ASSERT_EQ(data->mBufferXAudio2FormatExtras.mExtraData.GetLength(), 60);
  EXPECT_EQ(data->mBufferXAudio2FormatExtras.mExtraData[0], 0x5A);
  EXPECT_TRUE(ZTAudioBoxes().empty());
}

TEST_F(RawSoundDataTest, PostLoadKeepsDamagedDataSilent)
{
  struct Case
  {
    const char* name;
    int32 bytes;
    uint32 offset;
    int32 channels;
    uint32 frequency;
    uint32 byteCount;
    float duration;
  };
  // The byte count is what follows the offset, cut to whole frames: 7 bytes of stereo hold one
  // 4-byte frame, and 4 bytes at 8000 x 4 bytes a second last 4/32000 s. With 10 bytes and offset
  // 44 the count must be 0, not a wrapped unsigned difference.
  const Case cases[] = {
      {"mono", 44 + 16000, 44, 1, 8000, 16000, 1.0f},
      {"a torn last frame is left out", 44 + 7, 44, 2, 8000, 4, 4.0f / 32000.0f},
      {"offset at the end", 44, 44, 1, 8000, 0, 0.0f},
      {"offset past the bytes", 10, 44, 1, 8000, 0, 0.0f},
      {"no channels", 100, 44, 0, 8000, 0, 0.0f},
      {"three channels", 100, 44, 3, 8000, 0, 0.0f},
      {"no frequency", 100, 44, 1, 0, 0, 0.0f},
  };
  // Without a driver PostLoad drops the bytes, and the length check below would fail.
  ZTScopedRecordingDriver driver;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZORawSoundData* data = ZFCreateObjectOfClass<ZORawSoundData>(ZUID(), nullptr);
    data->mSoundData.InsertZeroed(0, c.bytes);
    data->mOffset = c.offset;
    data->mChannelCount = c.channels;
    data->mFrequency = c.frequency;
    ZTestLogCapture log;
    data->PostLoad();
    EXPECT_EQ(data->mCachedSoundByteCount, c.byteCount);
    EXPECT_FLOAT_EQ(data->mDuration, c.duration);
    EXPECT_EQ(data->GetSampleBytes() != nullptr, c.byteCount != 0);
    // With a driver the bytes stay.
    EXPECT_EQ(data->mSoundData.GetLength(), c.bytes);
    // Data that ends exactly at its offset (44 bytes, offset 44) is empty rather than damaged and
    // loads without a log line; the other rows with nothing playable must log.
    const bool damaged = c.byteCount == 0 && uint32(c.bytes) != c.offset;
    EXPECT_EQ(!log.Lines().empty(), damaged);
  }
}

// The class template (loaded with the class container) is a playable format, so it loads without
// the unusable-format warning, and samples handed to an object made from it play at that format.
TEST_F(RawSoundDataTest, TheClassTemplateIsPlayableMonoAt11025)
{
  ZORawSoundData* made = ZFCreateObjectOfClass<ZORawSoundData>(ZUID(), nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->mChannelCount, 1);
  EXPECT_EQ(made->mFrequency, 11025u);
  EXPECT_EQ(made->mBufferXAudio2FormatExtras.mBitsPerSample, 16);
  ZTScopedRecordingDriver driver;
  {
    ZTestLogCapture log;
    ZORawSoundData* empty = ZFCreateObjectOfClass<ZORawSoundData>(ZUID(), nullptr);
    empty->PostLoad();
    EXPECT_TRUE(log.Lines().empty());
  }
  // Half a second of samples.
  made->mSoundData.InsertZeroed(0, 11025);
  EXPECT_TRUE(made->UpdatePlayLength());
  // An odd count of 11025 bytes holds 5512 whole 2-byte frames, so 11024 bytes count, at 11025 x 2
  // bytes a second.
  EXPECT_FLOAT_EQ(made->GetPlayLength(), 11024.0f / 22050.0f);
}

TEST_F(RawSoundDataTest, WithAudioOffLoadedDataKeepsItsFormatButNoBytes)
{
  // No driver is installed here. The duration is still 32000 / (8000 x 4) = 1 s, so it cannot be
  // worked out from the bytes left after PostLoad.
  ZORawSoundData* data = ZFCreateObjectOfClass<ZORawSoundData>(ZUID(), nullptr);
  data->mSoundData.InsertZeroed(0, 44 + 32000);
  data->mOffset = 44;
  data->mChannelCount = 2;
  data->mFrequency = 8000;
  data->mBufferFormat = 0x1103;
  data->PostLoad();
  EXPECT_EQ(data->mSoundData.GetLength(), 0);
  EXPECT_EQ(data->mChannelCount, 2);
  EXPECT_EQ(data->mBufferFormat, 0x1103);
  EXPECT_FLOAT_EQ(data->mDuration, 1.0f);
  EXPECT_EQ(data->GetSampleBytes(), nullptr);
}
}  // namespace
