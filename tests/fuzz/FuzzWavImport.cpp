// WAV files: the input is a whole file. The reader either refuses it with a code or hands out an
// image that lies inside the file and a data offset inside the image; streamed reads never run
// past the data; the import either refuses the file or makes raw sound data whose sample bytes
// lie inside what it copied.
#include "tests/fuzz/FuzzTarget.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/audio/RawSoundData.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/ReflectionTestSupport.h"
#include "windows/audio/Waves.h"

namespace
{
int AnswerBox(const ZChar*, const ZChar*, uint32)
{
  return 0;
}

const std::u16string& FilePath()
{
  static std::u16string sPath;
  if (sPath.empty())
  {
    ZTFuzzInitOnce();
    ZTInitReflectionOnce();
    if (!ZORawSoundData::sClass)
    {
      ZFRegisterCodeRecord<ZCTimeWord>(u"ZCTimeWord");
      ZFRegisterCodeRecord<ZCTimePhoneme>(u"ZCTimePhoneme");
      ZFRegisterCodeRecord<ZCXAudio2FormatExtras>(u"ZCXAudio2FormatExtras");
      ZFRegisterCodeClass<ZORawSoundData>(u"ZORawSoundData", ZOObject::sClass);
    }
    ZFSetMessageBoxResponder(AnswerBox);
    const std::string path = "/tmp/zarnith-fuzz-wav-" + std::to_string(getpid()) + ".wav";
    sPath.assign(path.begin(), path.end());
  }
  return sPath;
}

int FuzzWavImport(const uint8_t* inData, size_t inSize)
{
  const std::u16string& path = FilePath();
  const std::string host(path.begin(), path.end());
  FILE* file = std::fopen(host.c_str(), "wb");
  ZT_FUZZ_CHECK(file);
  if (inSize)
    std::fwrite(inData, 1, inSize, file);
  std::fclose(file);

  {
    CWaves waves;
    int32 id = -1;
    if (waves.LoadWholeWave(path.c_str(), &id) == 0)
    {
      uint32 size = 0, offset = 0;
      const uint8* bytes = nullptr;
      ZT_FUZZ_CHECK(waves.GetWaveImageSize(id, &size) == 0 && size <= inSize);
      ZT_FUZZ_CHECK(waves.GetWaveSampleOffset(id, &offset) == 0 && offset > 0 && offset < size);
      ZT_FUZZ_CHECK(waves.GetWaveBytes(id, &bytes) == 0 && bytes);
      ZT_FUZZ_CHECK(std::memcmp(bytes, inData, size) == 0);
      ZCXAudio2FormatExtras extras;
      ZT_FUZZ_CHECK(waves.FillWaveFormatExtras(id, &extras) == 0);
      int32 code = 0;
      waves.GetWaveBufferFormat(id, &code);
    }
    int32 stream = -1;
    if (waves.OpenWaveStream(path.c_str(), &stream) == 0)
    {
      uint8 buffer[256];
      uint32 read = 0, total = 0;
      ZT_FUZZ_CHECK(waves.SeekWaveSamples(stream, 0) == 0);
      while (waves.ReadWaveSamples(stream, buffer, sizeof(buffer), &read) == 0 && read > 0)
        total += read;
      ZT_FUZZ_CHECK(total <= inSize);
    }
  }

  if (ZORawSoundData* data = ZFImportRawSoundData(path.c_str(), u"FuzzWave"))
  {
    ZT_FUZZ_CHECK(size_t(data->mSoundData.GetLength()) <= inSize);
    ZT_FUZZ_CHECK(uint64(data->mOffset) + data->mCachedSoundByteCount <= uint64(data->mSoundData.GetLength()));
    data->SetIsGarbage(true);
    // A whole collection costs far more than one input: collect now and then.
    static int sGarbageCount = 0;
    if (++sGarbageCount % 256 == 0)
      ZFCollectGarbage();
  }
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(wav_import, FuzzWavImport)
