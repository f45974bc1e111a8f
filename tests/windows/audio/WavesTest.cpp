// The WAV reader on files the tests write: chunk parsing (letter case, padding, sizes checked
// against the file), the memory image and the sample stream, the buffer-format table and the
// slot table's limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/RawSoundData.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WaveTestFile.h"
#include "windows/audio/Waves.h"

namespace
{
// Widens each char by itself, which is right for ASCII only. The folder and file names used here
// must stay within it.
std::u16string Wide(const std::string& inText)
{
  return std::u16string(inText.begin(), inText.end());
}

// Each test gets its own folder and its own wave table, so ids start afresh. Members are destroyed
// in reverse order, so mWaves goes first, while the folder object still exists.
class WavesTest : public ::testing::Test
{
protected:
  std::u16string Write(const std::string& inName, const std::string& inBytes)
  {
    return Wide(mFolder.Write(inName, inBytes));
  }
  TempFolder mFolder;
  CWaves mWaves;
};

// Finding the data at the right offset shows that the walk over the chunks worked. The 5-byte LIST
// chunk takes 8 + 5 bytes and one pad byte, moving the samples from 44 to 58. A reader that forgot
// the pad byte would look for the next chunk header one byte too early.
TEST_F(WavesTest, ParsesChunksInAnyLetterCaseAndSkipsPadBytes)
{
  ZTWaveSpec odd;
  odd.mBetween = ZTWaveChunk("LIST", std::string(5, 'x'));
  ZTWaveSpec capitals;
  capitals.mFormatId = "FMT ";
  capitals.mDataId = "Data";
  struct Case
  {
    const char* name;
    ZTWaveSpec spec;
    uint32_t offset;
  };
  // RIFF header 12, format chunk 8 + 16, then data's own header 8; the odd chunk adds 8 + 5 + 1.
  const Case cases[] = {{"plain", ZTWaveSpec(), 44}, {"odd chunk before the data", odd, 58}, {"capitals", capitals, 44}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    int32 id = -1;
    ASSERT_EQ(mWaves.LoadWholeWave(Write("a.wav", ZTMakeWave(c.spec)).c_str(), &id), 0);
    uint32 offset = 0, size = 0;
    EXPECT_EQ(mWaves.GetWaveSampleOffset(id, &offset), 0);
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(mWaves.GetWaveImageSize(id, &size), 0);
    // The image is the file as it stands, headers included, and the default data is 16 bytes long:
    // 44 + 16 = 60 for the plain wave. The sample offset therefore counts from the start of the
    // image, which begins with RIFF.
    EXPECT_EQ(size, c.offset + 16);
    const uint8* bytes = nullptr;
    EXPECT_EQ(mWaves.GetWaveBytes(id, &bytes), 0);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), "RIFF");
    EXPECT_EQ(mWaves.CloseWave(id), 0);
  }
}

// Every row is tried both ways, as a whole load and as a stream. The two differ only when the data
// claims to run past the file's end: the load refuses with -2, while the stream opens and its
// reads stop at the file's end.
TEST_F(WavesTest, RefusesWhatIsNotAUsableWave)
{
  ZTWaveSpec noData;
  noData.mDataBytes = 0;
  ZTWaveSpec unknownTag;
  unknownTag.mTag = 3;
  ZTWaveSpec overclaim;
  overclaim.mDataOverclaim = 1000;
  std::string notWave = ZTMakeWave(ZTWaveSpec());
  // In a RIFF file the form type follows the 4-byte id and the 4-byte size, so replacing the 4
  // bytes at offset 8 leaves a well-formed RIFF file that is not WAVE.
  notWave.replace(8, 4, "AVI ");
  std::string hugeFormat = ZTMakeWave(ZTWaveSpec());
  // The format chunk claims 4 GB: skipped, never read, and then no format is known.
  hugeFormat[16] = hugeFormat[17] = hugeFormat[18] = hugeFormat[19] = '\xFF';
  struct Case
  {
    const char* name;
    std::string bytes;
    int32 load;
    int32 stream;
  };
  const Case cases[] = {
      {"not WAVE", notWave, -2, -2},
      {"empty data", ZTMakeWave(noData), -2, -2},
      {"unknown format tag", ZTMakeWave(unknownTag), -2, -2},
      {"data past the file's end", ZTMakeWave(overclaim), -2, 0},
      {"format size past the file", hugeFormat, -2, -2},
      {"shorter than a header", "RIFF", -2, -2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::u16string path = Write("bad.wav", c.bytes);
    int32 id = -1;
    EXPECT_EQ(mWaves.LoadWholeWave(path.c_str(), &id), c.load);
    EXPECT_EQ(mWaves.OpenWaveStream(path.c_str(), &id), c.stream);
    // Only a stream that opened holds a slot. In the other rows id has no wave behind it to close.
    if (c.stream == 0)
      mWaves.CloseWave(id);
  }
  int32 id = -1;
  // The result codes tell the causes apart: -1 when the file cannot be opened, -2 above for a file
  // that is no usable wave, and -3 for a null argument.
  EXPECT_EQ(mWaves.LoadWholeWave(u"/no/such/file.wav", &id), -1);
  EXPECT_EQ(mWaves.LoadWholeWave(nullptr, &id), -3);
}

TEST_F(WavesTest, TheIdIsCheckedBeforeTheOutArgument)
{
  uint32 value = 0;
  // Both arguments are bad here, and the answer is the one for the id, -4, not the -3 for a null
  // pointer. The next two ids are 1024, one past the last slot, and 5, a valid slot with nothing
  // loaded.
  EXPECT_EQ(mWaves.GetWaveSampleRate(-1, nullptr), -4);
  EXPECT_EQ(mWaves.GetWaveSampleRate(1024, &value), -4);
  EXPECT_EQ(mWaves.GetWaveSampleRate(5, &value), -4);
  int32 id = -1;
  ASSERT_EQ(mWaves.LoadWholeWave(Write("a.wav", ZTMakeWave(ZTWaveSpec())).c_str(), &id), 0);
  EXPECT_EQ(mWaves.GetWaveSampleRate(id, nullptr), -3);
  EXPECT_EQ(mWaves.CopyWaveExtendedHeader(id, nullptr), -3);
  uint8 header[40];
  // A plain wave has a 16-byte format chunk and no extended header to copy, hence -17. The null
  // check comes before that one, as the line with nullptr got -3 for the same wave.
  EXPECT_EQ(mWaves.CopyWaveExtendedHeader(id, header), -17);
}

// The waves all load; it is the later format query that may fail. With an extensible header the
// channel mask takes part in the choice: two channels at 16 bits give 0x1103 for mask 3 but 0x1208
// for mask 48. Six channels with mask 3, which names only two speakers, find no row.
TEST_F(WavesTest, BufferFormatsFollowTheTableInRowOrder)
{
  struct Case
  {
    uint16_t channels, bits;
    uint32_t formatSize, mask;
    int32 result, code;
  };
  const Case cases[] = {
      {1, 16, 16, 0, 0, 0x1101},  {1, 8, 16, 0, 0, 0x1100},   {2, 16, 16, 0, 0, 0x1103},
      {2, 8, 16, 0, 0, 0x1102},   {4, 16, 16, 0, 0, 0x1205},  {4, 8, 16, 0, -16, 0},
      {2, 24, 16, 0, 0, 0x1102},  {3, 16, 16, 0, -16, 0},     {1, 16, 40, 4, 0, 0x1101},
      {2, 16, 40, 3, 0, 0x1103},  {2, 16, 40, 48, 0, 0x1208}, {4, 16, 40, 51, 0, 0x1205},
      {6, 16, 40, 63, 0, 0x120B}, {7, 16, 40, 319, 0, 0x120E}, {8, 16, 40, 1599, 0, 0x1211},
      {6, 16, 40, 3, -16, 0},     {2, 8, 40, 48, -16, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits, mask " << c.mask);
    ZTWaveSpec spec;
    spec.mChannels = c.channels;
    spec.mBits = c.bits;
    spec.mFormatSize = c.formatSize;
    spec.mChannelMask = c.mask;
    // A 40-byte format chunk goes with the extensible tag 0xFFFE, the 16-byte one with the plain
    // PCM tag 1.
    spec.mTag = c.formatSize == 40 ? 0xFFFE : 1;
    int32 id = -1;
    ASSERT_EQ(mWaves.LoadWholeWave(Write("f.wav", ZTMakeWave(spec)).c_str(), &id), 0);
    int32 code = -1;
    EXPECT_EQ(mWaves.GetWaveBufferFormat(id, &code), c.result);
    // On failure the code is set to 0. Since it starts at -1, leaving it unwritten would fail the
    // rows that expect -16.
    EXPECT_EQ(code, c.code);
    mWaves.CloseWave(id);
  }
}

TEST_F(WavesTest, FormatExtrasOfThePlainExtensibleAndADPCMForms)
{
  ZTWaveSpec extensible;
  extensible.mTag = 0xFFFE;
  extensible.mChannels = 2;
  extensible.mFormatSize = 40;
  extensible.mChannelMask = 3;
  ZTWaveSpec adpcm;
  adpcm.mTag = 2;
  adpcm.mBits = 4;
  adpcm.mFormatSize = 50;
  adpcm.mWithSampler = true;
  int32 id = -1;
  ZCXAudio2FormatExtras extras;
  ASSERT_EQ(mWaves.LoadWholeWave(Write("e.wav", ZTMakeWave(extensible)).c_str(), &id), 0);
  ASSERT_EQ(mWaves.FillWaveFormatExtras(id, &extras), 0);
  // The tag is kept as a signed 16-bit number, so 0xFFFE reads as -2. Two channels of 16 bits make
  // a block of 4 bytes, and 44100 blocks a second make 176400 bytes.
  EXPECT_EQ(extras.mFormatTag, int16(-2));
  EXPECT_EQ(extras.mBlockAlign, 4);
  EXPECT_EQ(extras.mAvgBytesPerSec, 44100u * 4u);
  // The extra data is what follows the 18 bytes of the basic format header: 40 - 18 = 22.
  ASSERT_EQ(extras.mExtraData.GetLength(), 22);
  EXPECT_EQ(extras.mExtraData[0], 16);  // valid bits
  EXPECT_EQ(extras.mExtraData[2], 3);   // channel mask
  const ZUADPCMWaveSampler* sampler = nullptr;
  // Having no sampler chunk is no error: the call succeeds and hands back null, so callers must
  // test the pointer as well as the result.
  EXPECT_EQ(mWaves.GetWaveSampler(id, &sampler), 0);
  EXPECT_FALSE(sampler);
  mWaves.CloseWave(id);

  ASSERT_EQ(mWaves.LoadWholeWave(Write("adpcm.wav", ZTMakeWave(adpcm)).c_str(), &id), 0);
  ZCXAudio2FormatExtras adpcmExtras;
  ASSERT_EQ(mWaves.FillWaveFormatExtras(id, &adpcmExtras), 0);
  EXPECT_EQ(adpcmExtras.mFormatTag, 2);
  EXPECT_EQ(adpcmExtras.mBitsPerSample, 4);
  ASSERT_EQ(mWaves.GetWaveSampler(id, &sampler), 0);
  ASSERT_TRUE(sampler);
  // Index 59 lies far into the block, so the sampler has to have been kept to at least 60 bytes.
  EXPECT_EQ(sampler->mBytes[59], 0x5A);
}

TEST_F(WavesTest, StreamedReadsStopAtTheEndOfTheDataOrTheFile)
{
  ZTWaveSpec overclaim;
  overclaim.mDataBytes = 10;
  overclaim.mDataOverclaim = 90;
  int32 id = -1;
  ASSERT_EQ(mWaves.OpenWaveStream(Write("s.wav", ZTMakeWave(ZTWaveSpec())).c_str(), &id), 0);
  uint8 buffer[64];
  // Starting at 99, a value no step expects, shows that a read of nothing really writes 0.
  uint32 read = 99;
  struct Step
  {
    uint32 seek, ask, expect;
  };
  // The data is 16 bytes long. From 10 only 6 are left of the 64 asked for, and at 16 or beyond
  // there are none. Seeking past the end succeeds, and the position stays at 1000 after the empty
  // read.
  const Step steps[] = {{0, 10, 10}, {10, 64, 6}, {16, 4, 0}, {1000, 4, 0}};
  for (const Step& s : steps)
  {
    SCOPED_TRACE(s.seek);
    ASSERT_EQ(mWaves.SeekWaveSamples(id, s.seek), 0);
    EXPECT_EQ(mWaves.ReadWaveSamples(id, buffer, s.ask, &read), 0);
    EXPECT_EQ(read, s.expect);
  }
  uint32 where = 0;
  EXPECT_EQ(mWaves.TellWaveSamples(id, &where), 0);
  EXPECT_EQ(where, 1000u);
  int32 cut = -1;
  ASSERT_EQ(mWaves.OpenWaveStream(Write("c.wav", ZTMakeWave(overclaim)).c_str(), &cut), 0);
  ASSERT_EQ(mWaves.SeekWaveSamples(cut, 0), 0);
  // Only 10 bytes are there although the header claims more than the 64 asked for, so here it is
  // the end of the file that stops the read. That still counts as success with a short count.
  EXPECT_EQ(mWaves.ReadWaveSamples(cut, buffer, 64, &read), 0);
  EXPECT_EQ(read, 10u);
  // A loaded wave has no open file to stream from.
  int32 whole = -1;
  ASSERT_EQ(mWaves.LoadWholeWave(Write("w.wav", ZTMakeWave(ZTWaveSpec())).c_str(), &whole), 0);
  EXPECT_EQ(mWaves.ReadWaveSamples(whole, buffer, 4, &read), -2);
}

// An opened stream starts at its first sample whether or not a chunk follows the data, and
// reads stop at the data's end without running into that chunk.
TEST_F(WavesTest, AnOpenedStreamStartsAtItsFirstSample)
{
  ZTWaveSpec last;
  ZTWaveSpec followed;
  followed.mWithSampler = true;
  // Fifteen data bytes are followed by a pad byte before the sampler chunk. The count must be 15,
  // so the pad byte may not be handed out as a sample.
  ZTWaveSpec oddFollowed;
  oddFollowed.mDataBytes = 15;
  oddFollowed.mWithSampler = true;
  struct Case
  {
    const char* name;
    ZTWaveSpec spec;
  };
  const Case cases[] = {{"data last", last}, {"sampler after the data", followed}, {"odd data, then a sampler", oddFollowed}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string bytes = ZTMakeWave(c.spec);
    int32 id = -1;
    ASSERT_EQ(mWaves.OpenWaveStream(Write("f.wav", bytes).c_str(), &id), 0);
    uint32 where = 99;
    EXPECT_EQ(mWaves.TellWaveSamples(id, &where), 0);
    EXPECT_EQ(where, 0u);
    uint32 offset = 0;
    ASSERT_EQ(mWaves.GetWaveSampleOffset(id, &offset), 0);
    // The buffer is larger than the data on purpose: a read not limited to the data would bring in
    // bytes of the chunk behind it and raise the count.
    uint8 buffer[128];
    uint32 read = 0;
    EXPECT_EQ(mWaves.ReadWaveSamples(id, buffer, sizeof(buffer), &read), 0);
    ASSERT_EQ(read, c.spec.mDataBytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), read), bytes.substr(offset, read));
    EXPECT_EQ(mWaves.ReadWaveSamples(id, buffer, sizeof(buffer), &read), 0);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(mWaves.CloseWave(id), 0);
  }
}

// Streams and whole loads share one table and take the lowest free slot. The 1024 streams get ids
// 0 to 1023, the next one is refused with -14 and leaves id as it was, and after slot 7 is freed a
// whole load gets exactly that id.
TEST_F(WavesTest, The1025thWaveFindsNoSlot)
{
  const std::u16string path = Write("a.wav", ZTMakeWave(ZTWaveSpec()));
  std::vector<int32> ids;
  for (int32 i = 0; i < CWaves::kMaxWaves; ++i)
  {
    int32 id = -1;
    ASSERT_EQ(mWaves.OpenWaveStream(path.c_str(), &id), 0);
    ids.push_back(id);
  }
  EXPECT_EQ(ids.back(), 1023);
  int32 id = -1;
  EXPECT_EQ(mWaves.OpenWaveStream(path.c_str(), &id), -14);
  EXPECT_EQ(id, -1);
  // The refused wave's file was closed: closing one frees a slot that the next load takes.
  EXPECT_EQ(mWaves.CloseWave(ids[7]), 0);
  EXPECT_EQ(mWaves.LoadWholeWave(path.c_str(), &id), 0);
  EXPECT_EQ(id, 7);
}
}  // namespace
