/*
 * Reads RIFF wave files into a fixed table of slots, either whole into memory or as an open file
 * to be streamed. Both ways share Parse, which walks the chunks and notes the format, the sampler
 * and where the sample data lies; Store then gives the wave its slot, whose index is the id for
 * later calls. Calls answer 0 or a negative code, and the lookups test the id first. A wave owns
 * its bytes, sampler and file handle until it is closed or the table is destroyed. ZFReadWaveFile
 * runs the whole sequence once and copies the result out.
 */
#include "windows/audio/Waves.h"

#include "compat/CompatFile.h"
#include "engine/audio/RawSoundData.h"

#include <cstring>
#include <new>

// One slot's contents. A wave loaded whole has mBytes and no file, while a stream has an open
// mFile and no mBytes. mLayout is 1 for a plain or ADPCM header and 2 for an extensible one. The
// pointers are owned but freed only by Release, so copying a filled wave would leave two owners.
struct CWaves::ZCWave
{
  int32 mLayout = 0;
  uint8 mFormat[40] = {};
  uint8* mBytes = nullptr;
  uint32 mDataSize = 0;
  int mFile = -1;
  uint32 mDataOffset = 0;
  ZUADPCMWaveSampler* mSampler = nullptr;
};

namespace
{
constexpr int kSeekSet = 0;

uint16 ReadU16(const uint8* inBytes)
{
  // Puts the little-endian bytes together one by one, which works at any alignment: 0x44 0xAC
  // gives 0xAC44, or 44100.
  return uint16(inBytes[0] | (inBytes[1] << 8));
}

uint32 ReadU32(const uint8* inBytes)
{
  return uint32(inBytes[0]) | (uint32(inBytes[1]) << 8) | (uint32(inBytes[2]) << 16) | (uint32(inBytes[3]) << 24);
}

// Only the file's side is lowered, so inId must be given in lower case and have four characters.
bool SameId(const uint8* inBytes, const char* inId)
{
  for (int i = 0; i < 4; ++i)
  {
    uint8 c = inBytes[i];
    if (c >= 'A' && c <= 'Z')
      c = uint8(c - 'A' + 'a');
    if (c != uint8(inId[i]))
      return false;
  }
  return true;
}

bool ReadExactly(int inFile, void* outData, uint32 inCount)
{
  uint64_t got = 0;
  // A read that succeeds but delivers fewer bytes counts as a failure.
  return CFRead(inFile, outData, inCount, &got) && got == inCount;
}

bool SeekTo(int inFile, uint64 inPosition)
{
  int64_t now = 0;
  return CFSeek(inFile, int64_t(inPosition), kSeekSet, &now) && uint64(now) == inPosition;
}
}  // namespace

CWaves::CWaves()
{
  // Null marks a free slot for Check, Store and the destructor, so it has to be in place before
  // anything else runs.
  for (ZCWave*& wave : mWaves)
    wave = nullptr;
}

CWaves::~CWaves()
{
  for (ZCWave*& wave : mWaves)
  {
    if (wave)
    {
      Release(wave);
      delete wave;
      wave = nullptr;
    }
  }
}

// Frees what the wave owns but not the wave itself. The pointers and the handle are reset, so
// calling it again does no harm.
void CWaves::Release(ZCWave* ioWave)
{
  delete[] ioWave->mBytes;
  ioWave->mBytes = nullptr;
  delete ioWave->mSampler;
  ioWave->mSampler = nullptr;
  if (ioWave->mFile >= 0)
    CFClose(ioWave->mFile);
  ioWave->mFile = -1;
}

int32 CWaves::Check(int32 inId) const
{
  // The range is tested before the table is indexed, so a caller may pass any number as an id.
  return inId >= 0 && inId < kMaxWaves && mWaves[inId] ? 0 : -4;
}

int32 CWaves::Parse(const ZChar* inFileName, ZCWave* ioWave)
{
  if (!inFileName || !ioWave)
    return -3;
  // Must come before the reset below, which would otherwise overwrite pointers and a handle still
  // in use.
  Release(ioWave);
  *ioWave = ZCWave();
  const int file = CFOpenForReading(inFileName);
  if (file < 0)
    return -1;
  ioWave->mFile = file;
  uint64_t fileSize = 0;
  uint8 header[12];
  // The first twelve bytes are the RIFF id, a size that is not looked at, and the WAVE form type
  // at offset 8.
  if (!CFGetFileSize(file, &fileSize) || !ReadExactly(file, header, 12) || !SameId(header, "riff") ||
      !SameId(header + 8, "wave"))
  {
    Release(ioWave);
    return -2;
  }
  uint64 position = 12;
  uint8 chunk[8];
  while (position + 8 <= fileSize && ReadExactly(file, chunk, 8))
  {
    position += 8;
    const uint32 size = ReadU32(chunk + 4);
    // Added in 64 bits, so a chunk size close to 4 GB cannot wrap around and send the walk
    // backward.
    const uint64 end = position + size;
    if (SameId(chunk, "fmt ") && size <= 50 && end <= fileSize)
    {
      // Zero-filled, so the fields a short format chunk leaves out read as 0.
      uint8 contents[50] = {};
      if (!ReadExactly(file, contents, size))
        break;
      const uint16 tag = size >= 2 ? ReadU16(contents) : 0;
      if (size <= 40 && tag == 1)
      {
        ioWave->mLayout = 1;
        // Clears the rest of the header, so a second format chunk leaves nothing behind from the
        // first.
        std::memset(ioWave->mFormat, 0, sizeof(ioWave->mFormat));
        std::memcpy(ioWave->mFormat, contents, 16);
      }
      else if (size <= 40 && tag == 0xFFFE)
      {
        ioWave->mLayout = 2;
        std::memcpy(ioWave->mFormat, contents, 40);
      }
      else if (size > 40 && tag == 2)
      {
        ioWave->mLayout = 1;
        std::memset(ioWave->mFormat, 0, sizeof(ioWave->mFormat));
        // The ADPCM header keeps 22 bytes: the 18 of the common header and the first 4 of its
        // extension.
        std::memcpy(ioWave->mFormat, contents, 22);
      }
    }
    else if (SameId(chunk, "data"))
    {
      // mDataOffset has 32 bits, so data that starts beyond them cannot be recorded.
      if (position > 0xFFFFFFFFu)
        break;
      // Only the place and the size are noted; the samples are not read here. LoadWholeWave checks
      // later that the file really reaches that far.
      ioWave->mDataSize = size;
      ioWave->mDataOffset = uint32(position);
    }
    else if (SameId(chunk, "smpl") && size == sizeof(ZUADPCMWaveSampler) && end <= fileSize)
    {
      ZUADPCMWaveSampler* sampler = new (std::nothrow) ZUADPCMWaveSampler;
      if (!sampler || !ReadExactly(file, sampler->mBytes, size))
      {
        delete sampler;
        break;
      }
      // If there are several sampler chunks the last one stays, and the earlier one is freed
      // first.
      delete ioWave->mSampler;
      ioWave->mSampler = sampler;
    }
    // Chunks start on even offsets, so an odd size is followed by a pad byte: 5 bytes of contents
    // from 20 end at 25, and the next chunk begins at 26.
    position = end + (size & 1u);
    if (position >= fileSize || !SeekTo(file, position))
      break;
  }
  // Decides the outcome however the walk ended: a file that breaks off after its format and data
  // were found is still accepted.
  if (ioWave->mDataSize == 0 || ioWave->mDataOffset == 0 || (ioWave->mLayout != 1 && ioWave->mLayout != 2))
  {
    Release(ioWave);
    return -2;
  }
  return 0;
}

// Takes over the wave whatever happens: with no free slot it is released and deleted here, so
// callers must not touch it afterwards. The lowest free slot is used, so the id of a closed wave
// can come back for another one.
int32 CWaves::Store(ZCWave* inWave, int32* outId)
{
  for (int32 id = 0; id < kMaxWaves; ++id)
  {
    if (!mWaves[id])
    {
      mWaves[id] = inWave;
      *outId = id;
      return 0;
    }
  }
  Release(inWave);
  delete inWave;
  return -14;
}

int32 CWaves::LoadWholeWave(const ZChar* inFileName, int32* outId)
{
  if (!inFileName || !outId)
    return -3;
  ZCWave* wave = new (std::nothrow) ZCWave;
  if (!wave)
    return -14;
  int32 result = Parse(inFileName, wave);
  if (result == 0)
  {
    // The image runs from the start of the file to the end of the data, headers included, so that
    // mDataOffset is also an index into mBytes. Data of 1000 bytes at offset 44 makes an image of
    // 1044.
    const uint64 imageSize = uint64(wave->mDataOffset) + wave->mDataSize;
    uint64_t fileSize = 0;
    if (!CFGetFileSize(wave->mFile, &fileSize) || imageSize > fileSize || imageSize > 0xFFFFFFFFu)
      result = -2;
    else if (!(wave->mBytes = new (std::nothrow) uint8[imageSize]))
      result = -14;
    else if (!SeekTo(wave->mFile, 0) || !ReadExactly(wave->mFile, wave->mBytes, uint32(imageSize)))
      result = -2;
  }
  if (result != 0)
  {
    Release(wave);
    delete wave;
    return result;
  }
  CFClose(wave->mFile);
  // Marks the wave as held in memory: the reading and seeking calls refuse it, and Release will
  // not close the handle a second time.
  wave->mFile = -1;
  return Store(wave, outId);
}

int32 CWaves::OpenWaveStream(const ZChar* inFileName, int32* outId)
{
  if (!inFileName || !outId)
    return -3;
  ZCWave* wave = new (std::nothrow) ZCWave;
  if (!wave)
    return -14;
  const int32 result = Parse(inFileName, wave);
  if (result != 0)
  {
    // A failed Parse holds no file or memory any more, so deleting the wave is enough.
    delete wave;
    return result;
  }
  // The stream starts at its first sample, wherever the parse stopped (a chunk after the data
  // leaves it at the end of the file): reads go on from the current position, so a stream left
  // past its data would play nothing until someone seeks.
  if (!SeekTo(wave->mFile, wave->mDataOffset))
  {
    Release(wave);
    delete wave;
    return -2;
  }
  return Store(wave, outId);
}

int32 CWaves::ReadWaveSamples(int32 inId, void* outBuffer, uint32 inByteCount, uint32* outBytesRead)
{
  if (Check(inId))
    return -4;
  if (!outBuffer || !outBytesRead || inByteCount == 0)
    return -3;
  ZCWave* wave = mWaves[inId];
  if (wave->mFile < 0)
    return -2;
  int64_t now = 0;
  // A seek of zero bytes from the current position does not move; it only reports where the file
  // stands.
  if (!CFSeek(wave->mFile, 0, 1, &now))
    return -2;
  *outBytesRead = 0;
  const int64_t position = now - int64_t(wave->mDataOffset);
  // Standing outside the data is the normal end of a stream: success with zero bytes read.
  if (position < 0 || position >= int64_t(wave->mDataSize))
    return 0;
  const uint64 left = uint64(wave->mDataSize) - uint64(position);
  // Keeps the read inside the data, so chunks behind it are never delivered as sound: with 1000
  // bytes of data and 900 already played, a request for 256 gets 100.
  const uint32 count = left < inByteCount ? uint32(left) : inByteCount;
  uint64_t got = 0;
  CFRead(wave->mFile, outBuffer, count, &got);
  *outBytesRead = uint32(got);
  return 0;
}

int32 CWaves::SeekWaveSamples(int32 inId, uint32 inOffset)
{
  if (Check(inId))
    return -4;
  ZCWave* wave = mWaves[inId];
  if (wave->mFile < 0)
    return -3;
  // The offset counts from the first sample byte and is not limited to the data; a read from
  // beyond its end delivers 0 bytes.
  return SeekTo(wave->mFile, uint64(wave->mDataOffset) + inOffset) ? 0 : -3;
}

int32 CWaves::TellWaveSamples(int32 inId, uint32* outOffset)
{
  if (Check(inId))
    return -4;
  if (!outOffset)
    return -3;
  ZCWave* wave = mWaves[inId];
  int64_t now = 0;
  if (wave->mFile < 0 || !CFSeek(wave->mFile, 0, 1, &now))
    return -3;
  *outOffset = uint32(now - int64_t(wave->mDataOffset));
  return 0;
}

int32 CWaves::CloseWave(int32 inId)
{
  if (Check(inId))
    return -4;
  // Pointers handed out by GetWaveBytes and GetWaveSampler become invalid here.
  Release(mWaves[inId]);
  delete mWaves[inId];
  mWaves[inId] = nullptr;
  return 0;
}

int32 CWaves::GetWaveLayout(int32 inId, int32* outLayout)
{
  if (Check(inId))
    return -4;
  if (!outLayout)
    return -3;
  *outLayout = mWaves[inId]->mLayout;
  return 0;
}

int32 CWaves::CopyWavePlainHeader(int32 inId, uint8* outHeader18)
{
  if (Check(inId))
    return -4;
  if (!outHeader18)
    return -3;
  // After a PCM file the last two of the 18 bytes are the zeros Parse put there, since only 16
  // were taken from the file.
  std::memcpy(outHeader18, mWaves[inId]->mFormat, 18);
  return 0;
}

int32 CWaves::CopyWaveExtendedHeader(int32 inId, uint8* outHeader40)
{
  if (Check(inId))
    return -4;
  if (!outHeader40)
    return -3;
  if (mWaves[inId]->mLayout != 2)
    return -17;
  std::memcpy(outHeader40, mWaves[inId]->mFormat, 40);
  return 0;
}

int32 CWaves::GetWaveBytes(int32 inId, const uint8** outBytes)
{
  if (Check(inId))
    return -4;
  if (!outBytes)
    return -3;
  *outBytes = mWaves[inId]->mBytes;
  return 0;
}

int32 CWaves::GetWaveSampler(int32 inId, const ZUADPCMWaveSampler** outSampler)
{
  if (Check(inId))
    return -4;
  if (!outSampler)
    return -3;
  *outSampler = mWaves[inId]->mSampler;
  return 0;
}

int32 CWaves::GetWaveImageSize(int32 inId, uint32* outSize)
{
  if (Check(inId))
    return -4;
  if (!outSize)
    return -3;
  *outSize = mWaves[inId]->mDataOffset + mWaves[inId]->mDataSize;
  return 0;
}

int32 CWaves::GetWaveSampleOffset(int32 inId, uint32* outOffset)
{
  if (Check(inId))
    return -4;
  if (!outOffset)
    return -3;
  *outOffset = mWaves[inId]->mDataOffset;
  return 0;
}

int32 CWaves::GetWaveSampleRate(int32 inId, uint32* outRate)
{
  if (Check(inId))
    return -4;
  if (!outRate)
    return -3;
  *outRate = ReadU32(mWaves[inId]->mFormat + 4);
  return 0;
}

int32 CWaves::GetWaveChannelCount(int32 inId, uint32* outCount)
{
  if (Check(inId))
    return -4;
  if (!outCount)
    return -3;
  *outCount = ReadU16(mWaves[inId]->mFormat + 2);
  return 0;
}

int32 CWaves::GetWaveSampleBits(int32 inId, uint32* outBits)
{
  if (Check(inId))
    return -4;
  if (!outBits)
    return -3;
  *outBits = ReadU16(mWaves[inId]->mFormat + 14);
  return 0;
}

int32 CWaves::GetWaveBufferFormat(int32 inId, int32* outCode)
{
  if (Check(inId))
    return -4;
  if (!outCode)
    return -3;
  const ZCWave& wave = *mWaves[inId];
  const uint32 channels = ReadU16(wave.mFormat + 2);
  const bool bits16 = ReadU16(wave.mFormat + 14) == 16;
  // The speaker mask counts for layout 2 alone, where it must match exactly: four channels with
  // any mask but 51 yield no code and -16.
  const uint32 mask = ReadU32(wave.mFormat + 20);
  int32 code = 0;
  if (wave.mLayout == 1)
  {
    if (channels == 1)
      code = bits16 ? 0x1101 : 0x1100;
    else if (channels == 2)
      code = bits16 ? 0x1103 : 0x1102;
    else if (channels == 4 && bits16)
      code = 0x1205;
  }
  else if (wave.mLayout == 2)
  {
    if (channels == 1 && mask == 4)
      code = bits16 ? 0x1101 : 0x1100;
    else if (channels == 2 && mask == 3)
      code = bits16 ? 0x1103 : 0x1102;
    else if (channels == 2 && bits16 && mask == 48)
      code = 0x1208;
    else if (channels == 4 && bits16 && mask == 51)
      code = 0x1205;
    else if (channels == 6 && bits16 && mask == 63)
      code = 0x120B;
    else if (channels == 7 && bits16 && mask == 319)
      code = 0x120E;
    else if (channels == 8 && bits16 && mask == 1599)
      code = 0x1211;
  }
  *outCode = code;
  return code ? 0 : -16;
}

int32 CWaves::FillWaveFormatExtras(int32 inId, ZCXAudio2FormatExtras* outExtras)
{
  if (Check(inId))
    return -4;
  if (!outExtras)
    return -3;
  const ZCWave& wave = *mWaves[inId];
  outExtras->mBitsPerSample = int16(ReadU16(wave.mFormat + 14));
  outExtras->mBlockAlign = int16(ReadU16(wave.mFormat + 12));
  outExtras->mAvgBytesPerSec = ReadU32(wave.mFormat + 8);
  if (wave.mLayout == 2)
  {
    outExtras->mFormatTag = int16(0xFFFE);
    outExtras->mExtraData.Clear();
    // The 22 bytes behind the 18-byte common header, which completes the 40 that an extensible
    // header has.
    outExtras->mExtraData.AppendItems(wave.mFormat + 18, 22);
  }
  else
  {
    outExtras->mFormatTag = int16(ReadU16(wave.mFormat));
  }
  return 0;
}

int32 ZFReadWaveFile(const ZChar* inPath, ZCWaveFileImage& outImage)
{
  // Local, so its destructor closes the wave on every early return below. outImage may already be
  // partly filled by then.
  CWaves waves;
  int32 id = -1;
  int32 result = waves.LoadWholeWave(inPath, &id);
  if (result < 0)
    return result;
  uint32 imageSize = 0;
  const uint8* bytes = nullptr;
  const ZUADPCMWaveSampler* sampler = nullptr;
  if ((result = waves.GetWaveImageSize(id, &imageSize)) < 0 ||
      (result = waves.GetWaveSampleOffset(id, &outImage.mSampleOffset)) < 0 ||
      (result = waves.GetWaveBytes(id, &bytes)) < 0 || (result = waves.GetWaveSampleRate(id, &outImage.mSampleRate)) < 0 ||
      (result = waves.GetWaveSampleBits(id, &outImage.mBitsPerSample)) < 0 ||
      (result = waves.GetWaveChannelCount(id, &outImage.mChannelCount)) < 0)
    return result;
  // The engine's byte arrays count in int32.
  if (imageSize > 0x7FFFFFF0u)
    return -14;
  // The result is kept in the image instead of being returned: a format without a code does not
  // make the read fail.
  outImage.mBufferFormatResult = waves.GetWaveBufferFormat(id, &outImage.mBufferFormat);
  if ((result = waves.FillWaveFormatExtras(id, &outImage.mExtras)) < 0)
    return result;
  if (outImage.mExtras.mFormatTag == 2)
  {
    if ((result = waves.GetWaveSampler(id, &sampler)) < 0)
      return result;
    // An ADPCM file without its sampler cannot be played back.
    if (!sampler)
      return -2;
    // The contents are copied, as the sampler and the bytes both go away with the wave.
    outImage.mSampler.Assign(int32(sizeof(sampler->mBytes)), sampler->mBytes);
  }
  outImage.mBytes.Assign(int32(imageSize), bytes);
  waves.CloseWave(id);
  return 0;
}
