// The wave-sound generator: a WAV file of the sound folder becomes playable raw sound data; a
// name that leaves the folder, a missing file, a file the import refuses and a missing folder
// are refused with the object left as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/RawSoundData.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tools/zsectorgen/SoundGenerators.h"

namespace
{
// These tests write small WAV files into a temporary sound folder, have the generator import them
// by name and check either the sound data or the refusal. This responder answers message boxes
// with 0 while a test runs. The fixture installs it together with the sound folder and takes both
// back afterwards, since they are set through free functions and would otherwise outlast the test.
int AnswerBox(const ZChar*, const ZChar*, uint32)
{
  return 0;
}

// A PCM WAV file of inFrames frames of a constant sample, at 22050 Hz.
void WriteWave(const std::filesystem::path& inPath, uint16_t inChannels, uint16_t inBits, uint32_t inFrames)
{
  const uint32_t blockAlign = inChannels * inBits / 8u;
  const uint32_t dataSize = inFrames * blockAlign;
  std::string bytes = "RIFF";
  // Writes the low inCount bytes, least significant first, as RIFF requires: 22050 is 0x5622 and
  // becomes 22 56 00 00.
  auto put = [&bytes](uint32_t inValue, int inCount) {
    for (int i = 0; i < inCount; ++i)
      bytes += char((inValue >> (8 * i)) & 0xFF);
  };
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8 for
  // the data chunk's header make 36.
  put(36 + dataSize, 4);
  bytes += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(inChannels, 2);
  put(22050, 4);
  put(22050 * blockAlign, 4);
  put(blockAlign, 2);
  put(inBits, 2);
  bytes += "data";
  put(dataSize, 4);
  bytes += std::string(dataSize, char(0x10));
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // generator opens it.
  std::ofstream(inPath, std::ios::binary) << bytes;
}

class WaveSoundTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    ZFSetMessageBoxResponder(AnswerBox);
    mSounds = mTree / "Sounds";
    std::filesystem::create_directories(mSounds);
    ZFSetGeneratedSoundFolder(mSounds);
  }
  void TearDown() override
  {
    ZFSetGeneratedSoundFolder({});
    ZFSetMessageBoxResponder(nullptr);
    ZTEngineTypesTest::TearDown();
  }
  std::filesystem::path mSounds;
};

TEST_F(WaveSoundTest, AFileOfTheSoundFolderBecomesPlayableData)
{
  WriteWave(mSounds / "gun.wav", 1, 16, 2205);
  ZORawSoundData* data = ZFCreateObjectOfClass<ZORawSoundData>(ZUID(), nullptr);
  std::string error;
  ASSERT_TRUE(ZFGenerateWaveSound(data, {"gun.wav"}, error)) << error;
  EXPECT_EQ(data->mFrequency, 22050u);
  EXPECT_EQ(data->mChannelCount, 1);
  // 2205 frames at 22050 Hz last 0.1 seconds.
  EXPECT_NEAR(data->GetPlayLength(), 0.1f, 1e-4f);
  ASSERT_NE(data->GetSampleBytes(), nullptr);
  EXPECT_EQ(data->GetSampleBytes()[0], 0x10);
}

TEST_F(WaveSoundTest, WhatCannotBeImportedIsRefusedAndLeavesTheObjectAlone)
{
  WriteWave(mSounds / "eight.wav", 1, 8, 100);
  // A 16-bit file that does exist one level up, so the refusal of the path up cannot come from a
  // missing file.
  WriteWave(mTree / "outside.wav", 1, 16, 100);
  struct Case
  {
    const char* mWhat;
    std::vector<std::string> mArguments;
  };
  const Case cases[] = {
      {"no name", {}},
      {"two names", {"a.wav", "b.wav"}},
      {"a path up", {"../outside.wav"}},
      {"a path down", {"sub/outside.wav"}},
      {"the parent itself", {".."}},
      {"a missing file", {"missing.wav"}},
      {"8-bit samples", {"eight.wav"}},
  };
  for (const Case& row : cases)
  {
    SCOPED_TRACE(row.mWhat);
    ZORawSoundData* data = ZFCreateObjectOfClass<ZORawSoundData>(ZUID(), nullptr);
    // Taken before the call, so the check below holds whatever frequency a new object starts with.
    const uint32 frequency = data->mFrequency;
    std::string error;
    EXPECT_FALSE(ZFGenerateWaveSound(data, row.mArguments, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(data->mSoundData.GetLength(), 0);
    EXPECT_EQ(data->mFrequency, frequency);
  }

  // The file is there and has the accepted format; only the cleared folder setting is left to
  // cause the refusal, and the error must mention the option.
  WriteWave(mSounds / "gun.wav", 1, 16, 100);
  ZFSetGeneratedSoundFolder({});
  ZORawSoundData* data = ZFCreateObjectOfClass<ZORawSoundData>(ZUID(), nullptr);
  std::string error;
  EXPECT_FALSE(ZFGenerateWaveSound(data, {"gun.wav"}, error));
  EXPECT_NE(error.find("--sounds"), std::string::npos);
}
}  // namespace
