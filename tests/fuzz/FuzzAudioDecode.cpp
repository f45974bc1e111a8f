// Sample data of a sound file as the audio layer decodes it: the first byte picks one or two
// channels, the next two the MS-ADPCM block alignment, the rest is the data. Decoding fills
// exactly the frames the data is counted to hold and never reads or writes past either buffer;
// plain 16-bit data is counted in whole frames.
#include "tests/fuzz/FuzzTarget.h"

#include <vector>

#include "compat/CompatAudio.h"

namespace
{
int FuzzAudioDecode(const uint8_t* inData, size_t inSize)
{
  if (inSize < 3)
    return 0;
  CompatAudioVoiceFormat format;
  format.mChannels = (inData[0] & 1) + 1;
  format.mIsADPCM = true;
  format.mBlockAlign = uint32_t(inData[1]) | uint32_t(inData[2]) << 8;
  const int16_t pairs[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
  std::memcpy(format.mCoefficients, pairs, sizeof(pairs));
  // Copied so that a read past the data is a read past an allocation of exactly its size.
  const std::vector<uint8_t> bytes(inData + 3, inData + inSize);
  const uint32_t frames = CompatAudioFrameCount(format, uint32_t(bytes.size()));
  std::vector<int16_t> samples(size_t(frames) * format.mChannels);
  const uint32_t decoded =
      CompatAudioDecodeADPCM(format, bytes.empty() ? nullptr : bytes.data(), uint32_t(bytes.size()), samples.data(), frames);
  ZT_FUZZ_CHECK(decoded == frames || bytes.empty());
  format.mIsADPCM = false;
  ZT_FUZZ_CHECK(CompatAudioFrameCount(format, uint32_t(bytes.size())) * 2 * format.mChannels <= bytes.size());
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(audio_decode, FuzzAudioDecode)
