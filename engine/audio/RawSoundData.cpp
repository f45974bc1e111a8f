/*
 * Brings WAV files into sound objects and works out which of their bytes can be played. An import
 * reads the file into a ZCWaveFileImage, refuses formats it cannot use and hands the image's
 * fields to the object. Both the import and PostLoad go through UpdatePlayLength, which derives
 * the cached byte count and the duration. The getters rely on that count, so it must be refreshed
 * whenever the bytes, offset, channel count or frequency change.
 */
#include "engine/audio/RawSoundData.h"

#include "foundation/core/MemoryManager.h"

#include "engine/audio/AudioDriver.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/PlatformFileManager.h"

ZREFL_DEFINE_RECORD(ZCXAudio2FormatExtras, ZCXAUDIO2FORMATEXTRAS_MEMBERS)

void ZCXAudio2FormatExtras::FreeSoundData()
{
  // Clearing the pointer makes a second call harmless; the assignment operator and the destructor
  // both come through here.
  if (mXMA2SoundData)
  {
    ZFFree(mXMA2SoundData);
    mXMA2SoundData = nullptr;
  }
}
ZREFL_DEFINE_RECORD(ZCTimeWord, ZCTIMEWORD_MEMBERS)
ZREFL_DEFINE_RECORD(ZCTimePhoneme, ZCTIMEPHONEME_MEMBERS)
ZREFL_DEFINE_CLASS(ZORawSoundData, ZORAWSOUNDDATA_MEMBERS)

namespace
{
constexpr int16 kFormatTagADPCM = 2;

// Sets outByteCount only when it returns true. With 1047 bytes, offset 44 and 2 channels, 1003
// bytes remain, a frame is 4 bytes, and 250 whole frames give 1000. An offset equal to the size
// passes with a count of 0.
bool IsPlayable(const ZORawSoundData& inData, uint32& outByteCount)
{
  const uint64 size = uint64(inData.mSoundData.GetLength());
  if (inData.mOffset > size || inData.mChannelCount < 1 || inData.mChannelCount > 2 || inData.mFrequency == 0)
    return false;
  // Whole 16-bit sample frames only: a torn last frame would be read past.
  const uint64 frame = 2u * uint64(inData.mChannelCount);
  outByteCount = uint32((size - inData.mOffset) / frame * frame);
  return true;
}
}  // namespace

bool ZORawSoundData::UpdatePlayLength()
{
  uint32 byteCount = 0;
  if (IsPlayable(*this, byteCount))
  {
    mCachedSoundByteCount = byteCount;
    mDuration = float(mCachedSoundByteCount) / (2.0f * float(mChannelCount) * float(mFrequency));
    return true;
  }
  mCachedSoundByteCount = 0;
  mDuration = 0.0f;
  ZFPrintf(gTextWriter, u"Warning: %ls has an unusable sound format and stays silent", GetFullPath().GetCString());
  return false;
}

void ZORawSoundData::PostLoad()
{
  // Has to run while the bytes are still there: without a driver they are dropped next, yet
  // GetPlayLength can still answer from the cached count.
  UpdatePlayLength();
  if (!gAudioDriver)
    mSoundData.Clear();
  ZOObject::PostLoad();
}

void ZORawSoundData::Delete()
{
  if (gAudioDriver)
    gAudioDriver->StopSourcesUsingSoundData(this);
  ZOObject::Delete();
}

float ZORawSoundData::GetPlayLength() const
{
  if (mChannelCount <= 0 || mFrequency == 0)
    return 0.0f;
  return float(mCachedSoundByteCount) / (float(mChannelCount) * float(mFrequency) * 2.0f);
}

const uint8* ZORawSoundData::GetSampleBytes() const
{
  // The count can outlive the bytes, which PostLoad clears when there is no driver, so the range
  // is checked again. The sum is 64-bit because a 32-bit one could wrap.
  if (mCachedSoundByteCount == 0 || uint64(mOffset) + mCachedSoundByteCount > uint64(mSoundData.GetLength()))
    return nullptr;
  return mSoundData.GetBasePtr() + mOffset;
}

void ZORawSoundData::FillWaveFormat(ZCWaveFormat& outFormat) const
{
  const ZCXAudio2FormatExtras& extras = mBufferXAudio2FormatExtras;
  outFormat = ZCWaveFormat();
  // The stored tag is signed: 0xFFFE is held as -2, and the cast restores it.
  outFormat.mFormatTag = extras.mFormatTag == 0 ? uint16(1) : uint16(extras.mFormatTag);
  outFormat.mChannels = uint16(mChannelCount);
  outFormat.mSamplesPerSec = mFrequency;
  outFormat.mAvgBytesPerSec = extras.mAvgBytesPerSec;
  outFormat.mBlockAlign = uint16(extras.mBlockAlign);
  outFormat.mBitsPerSample = uint16(extras.mBitsPerSample);
  outFormat.mExtraSize = uint16(extras.mExtraData.GetLength());
  if (outFormat.mFormatTag == 1 && outFormat.mAvgBytesPerSec == 0)
  {
    // Stereo at 44100 Hz gives a block of 4 bytes and 176400 bytes per second.
    outFormat.mBitsPerSample = 16;
    outFormat.mBlockAlign = uint16(2 * outFormat.mChannels);
    outFormat.mAvgBytesPerSec = uint32(outFormat.mBlockAlign) * outFormat.mSamplesPerSec;
    outFormat.mExtraSize = 0;
  }
}

namespace
{
// Reads inPath and checks that its format can be imported (with a message box when not).
bool ReadImportableWave(const ZChar* inPath, ZCWaveFileImage& outImage)
{
  if (ZFReadWaveFile(inPath, outImage) < 0)
    return false;
  // ADPCM skips the sample size and channel checks; its sampler record joins the extension bytes,
  // so FillWaveFormat counts it in mExtraSize.
  if (outImage.mExtras.mFormatTag != kFormatTagADPCM)
  {
    if (outImage.mBitsPerSample != 16)
    {
      ZFShowMessage(u"Your sound should be 16 bits per sample.");
      return false;
    }
    if (outImage.mChannelCount > 2)
    {
      ZFShowMessage(u"Your sound should be 1 or 2 channels.");
      return false;
    }
  }
  else
  {
    outImage.mExtras.mExtraData.AppendItems(outImage.mSampler.GetBasePtr(), outImage.mSampler.GetLength());
  }
  return outImage.mBufferFormatResult >= 0;
}

void TakeImage(ZORawSoundData* ioData, ZCWaveFileImage& ioImage)
{
  ioData->mSoundData = static_cast<ZUArray<uint8>&&>(ioImage.mBytes);
  ioData->mChannelCount = int32(ioImage.mChannelCount);
  ioData->mOffset = ioImage.mSampleOffset;
  ioData->mFrequency = ioImage.mSampleRate;
  ioData->mBufferFormat = ioImage.mBufferFormat;
  ioData->mBufferXAudio2FormatExtras = ioImage.mExtras;
  // Comes last because it reads the bytes, offset, channel count and frequency set above.
  ioData->UpdatePlayLength();
}
}  // namespace

ZORawSoundData* ZFImportRawSoundData(const ZChar* inPath, const ZChar* inName)
{
  if (!inPath)
    return nullptr;
  const ZUString name = inName ? ZUString(inName) : ZUPlatformFileManager::GetFileNameWithoutExtension(inPath);
  ZCWaveFileImage image;
  // Checked before the object is created, so a refused file leaves no empty object behind.
  if (!ReadImportableWave(inPath, image))
    return nullptr;
  ZORawSoundData* data =
      static_cast<ZORawSoundData*>(ZFCreateObjectAtPath(ZORawSoundData::sClass, name.GetCString(), nullptr, nullptr, 0));
  if (!data)
    return nullptr;
  TakeImage(data, image);
  return data;
}

bool ZFImportRawSoundDataInto(ZORawSoundData* ioData, const ZChar* inPath)
{
  ZCWaveFileImage image;
  if (!ioData || !inPath || !ReadImportableWave(inPath, image))
    return false;
  TakeImage(ioData, image);
  return true;
}
