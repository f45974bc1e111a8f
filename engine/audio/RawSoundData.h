// One imported sound: the bytes of its WAV file up to the end of the sample data, the format
// needed to play it, and optional lip-sync data. The import reads the file through the
// platform's WAV reader (ZFReadWaveFile below, which the platform layer defines); the load-time
// completion checks the stored numbers before anything trusts them, so a damaged object stays
// silent instead of reading past its bytes.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/object/Reflection.h"

// The format of the data beyond the plain header: the extension bytes of an ADPCM or
// extensible file. The XMA2 pointer is a run-time value, pointer-sized and never stored.
#define ZCXAUDIO2FORMATEXTRAS_MEMBERS(X)                               \
  X(Member, int16, mFormatTag, ZREFL_PRIM(Short), 0x0)                   \
  X(Member, int16, mBitsPerSample, ZREFL_PRIM(Short), 0x0)               \
  X(Member, int16, mBlockAlign, ZREFL_PRIM(Short), 0x0)                  \
  X(Member, int16, mExtraPadding, ZREFL_PRIM(Short), 0x0)                \
  X(Member, uint32, mAvgBytesPerSec, ZREFL_PRIM(UInt), 0x0)              \
  X(Member, ZUArray<uint8>, mExtraData, ZREFL_PRIM(Byte), 0x0)           \
  X(Member, uint8*, mXMA2SoundData, ZREFL_PRIM(PtrMirror), 0x3)          \
  X(Member, uint32, mXMA2SoundDataSize, ZREFL_PRIM(UInt), 0x0)

struct ZCXAudio2FormatExtras
{
  ZREFL_DECLARE_MEMBERS(ZCXAUDIO2FORMATEXTRAS_MEMBERS)

  ZCXAudio2FormatExtras()
      : mFormatTag(0), mBitsPerSample(0), mBlockAlign(0), mExtraPadding(0), mAvgBytesPerSec(0),
        mXMA2SoundData(nullptr), mXMA2SoundDataSize(0)
  {
  }
  // The raw block is owned: a copy gets the values and the extra data but no block, so no
  // block is ever freed twice.
  ZCXAudio2FormatExtras(const ZCXAudio2FormatExtras& inOther) { CopyFrom(inOther); }
  ZCXAudio2FormatExtras& operator=(const ZCXAudio2FormatExtras& inOther)
  {
    if (this != &inOther)
    {
      FreeSoundData();
      CopyFrom(inOther);
    }
    return *this;
  }
  // The raw block goes back to the memory manager; then the extra data.
  ~ZCXAudio2FormatExtras() { FreeSoundData(); }

  void FreeSoundData();

private:
  void CopyFrom(const ZCXAudio2FormatExtras& inOther)
  {
    mFormatTag = inOther.mFormatTag;
    mBitsPerSample = inOther.mBitsPerSample;
    mBlockAlign = inOther.mBlockAlign;
    mExtraPadding = inOther.mExtraPadding;
    mAvgBytesPerSec = inOther.mAvgBytesPerSec;
    mExtraData = inOther.mExtraData;
    mXMA2SoundData = nullptr;
    mXMA2SoundDataSize = 0;
  }

public:
  ZREFL_REFLECTED_RECORD(ZCXAudio2FormatExtras)
};

// The 18-byte wave format of sound data: tag (1 PCM, 2 ADPCM, 358 XMA2, 0xFFFE extensible),
// channels, samples per second, average bytes per second, block alignment, bits per sample and
// the size of the format's extension.
struct ZCWaveFormat
{
  uint16 mFormatTag = 0;
  uint16 mChannels = 0;
  uint32 mSamplesPerSec = 0;
  uint32 mAvgBytesPerSec = 0;
  uint16 mBlockAlign = 0;
  uint16 mBitsPerSample = 0;
  uint16 mExtraSize = 0;
};

#define ZCTIMEWORD_MEMBERS(X)                        \
  X(Member, ZUString, mWord, ZREFL_PRIM(String), 0x0) \
  X(Member, float, mStartTime, ZREFL_PRIM(Float), 0x0) \
  X(Member, float, mEndTime, ZREFL_PRIM(Float), 0x0)

struct ZCTimeWord
{
  ZREFL_DECLARE_MEMBERS(ZCTIMEWORD_MEMBERS)
  ZCTimeWord() : mStartTime(0.0f), mEndTime(0.0f) {}
  ZREFL_REFLECTED_RECORD(ZCTimeWord)
};

#define ZCTIMEPHONEME_MEMBERS(X)                        \
  X(Member, ZUString, mPhoneme, ZREFL_PRIM(String), 0x0) \
  X(Member, float, mStartTime, ZREFL_PRIM(Float), 0x0)    \
  X(Member, float, mEndTime, ZREFL_PRIM(Float), 0x0)

struct ZCTimePhoneme
{
  ZREFL_DECLARE_MEMBERS(ZCTIMEPHONEME_MEMBERS)
  ZCTimePhoneme() : mStartTime(0.0f), mEndTime(0.0f) {}
  ZREFL_REFLECTED_RECORD(ZCTimePhoneme)
};

#define ZORAWSOUNDDATA_MEMBERS(X)                                                                  \
  X(Member, ZUString, mImportedFileName, ZREFL_PRIM(String), 0x0)                                     \
  X(Member, uint32, mImportTime, ZREFL_PRIM(UInt), 0x0)                                               \
  X(Member, uint32, mFrequency, ZREFL_PRIM(UInt), 0x0)                                                \
  X(Member, int32, mChannelCount, ZREFL_PRIM(Int), 0x0)                                               \
  X(Member, int32, mBufferFormat, ZREFL_PRIM(Int), 0x0)                                               \
  X(Member, ZUString, mText, ZREFL_PRIM(String), 0x0)                                                 \
  X(Member, ZUArray<ZCTimeWord>, mWords, ZREFL_RECORD(ZCTimeWord), 0x0)                               \
  X(Member, ZUArray<ZCTimePhoneme>, mPhonemes, ZREFL_RECORD(ZCTimePhoneme), 0x0)                      \
  X(Member, ZCXAudio2FormatExtras, mBufferXAudio2FormatExtras, ZREFL_RECORD(ZCXAudio2FormatExtras), 0x0) \
  X(Member, int32, mX360ConvertToXMA2, ZREFL_PRIM(Int), 0x0)                                          \
  X(Member, int32, mX360XMA2Compression, ZREFL_PRIM(Int), 0x0)                                        \
  X(Member, ZUArray<uint8>, mSoundData, ZREFL_PRIM(Byte), 0x0)                                        \
  X(Member, uint32, mCachedSoundByteCount, ZREFL_PRIM(UInt), 0x0)                                     \
  X(Member, uint32, mOffset, ZREFL_PRIM(UInt), 0x0)                                                   \
  X(Member, float, mDuration, ZREFL_PRIM(Float), 0x0)

class ZORawSoundData : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZORAWSOUNDDATA_MEMBERS)

  ZORawSoundData()
      : mImportTime(0), mFrequency(0), mChannelCount(0), mBufferFormat(0), mX360ConvertToXMA2(0),
        mX360XMA2Compression(0), mCachedSoundByteCount(0), mOffset(0), mDuration(0.0f)
  {
  }

  // Lets every source holding the bytes go first.
  void Delete() override;
  // Works out the byte count and the duration; a stored offset past the bytes, a channel count
  // other than 1 or 2 or a zero frequency leaves the data unplayable (byte count 0).
  void PostLoad() override;

  // The byte count and duration from the stored numbers; false (and byte count 0, logged) when
  // they do not describe playable data.
  bool UpdatePlayLength();
  // Seconds of 16-bit sample data; 0 for unplayable data.
  float GetPlayLength() const;
  // The sample bytes a source may queue: null and 0 for unplayable data.
  const uint8* GetSampleBytes() const;
  // Writes the data's wave format: a tag of 0 reads as 1 (PCM); PCM whose average bytes per
  // second is 0 is completed as 16-bit (block alignment 2 x channels, no extension).
  void FillWaveFormat(ZCWaveFormat& outFormat) const;

  ZREFL_REFLECTED_CLASS(ZORawSoundData)
};

// A WAV file as the platform's reader hands it over: the file's bytes from its start to the end
// of the sample data, and the queries the importer makes.
struct ZCWaveFileImage
{
  ZUArray<uint8> mBytes;
  uint32 mSampleOffset = 0;
  uint32 mSampleRate = 0;
  uint32 mBitsPerSample = 0;
  uint32 mChannelCount = 0;
  int32 mBufferFormat = 0;
  // The buffer-format query's own result: the importer names a wrong sample size or channel
  // count before it gives up on a format with no buffer code.
  int32 mBufferFormatResult = 0;
  ZCXAudio2FormatExtras mExtras;
  // The 60-byte sampler record, when the file has one.
  ZUArray<uint8> mSampler;
};

// Defined by the platform layer: reads the file through the WAV reader; 0 on success, else the
// reader's negative code.
int32 ZFReadWaveFile(const ZChar* inPath, ZCWaveFileImage& outImage);

// Imports a WAV file as an object named inName (or after the file, without its extension).
// Null when the reader fails or the format is refused (with a message box).
ZORawSoundData* ZFImportRawSoundData(const ZChar* inPath, const ZChar* inName);
// The same import into an existing object (a build tool filling a container's sound); false,
// and the object untouched, when the file cannot be imported.
bool ZFImportRawSoundDataInto(ZORawSoundData* ioData, const ZChar* inPath);
