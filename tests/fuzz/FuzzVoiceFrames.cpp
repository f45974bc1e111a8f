// Voice bytes from a peer into the voice layer with the real codec: the first byte gives the
// slice size (0: the whole input at once), the rest is cut into deliveries of that size. Whatever
// arrives, the bytes waiting for a frame's rest never exceed one frame (length and data), and
// decoding stays inside its buffer.
#include "tests/fuzz/FuzzTarget.h"

#include "compat/CompatAudio.h"
#include "windows/online/WindowsVoice.h"

namespace
{
int FuzzVoiceFrames(const uint8_t* inData, size_t inSize)
{
  CompatAudioUseLoopback(true);
  gVoiceEnabled = 1;
  ZFInitVoice();
  ZTFuzzInput input(inData, inSize);
  const uint8_t slice = input.Byte();
  while (!input.AtEnd())
  {
    const size_t size = slice ? (slice < input.Left() ? slice : input.Left()) : input.Left();
    ZFSubmitRemoteVoiceData(0, 0x0100000000000007ull, input.Here(), int32(size));
    input.Skip(size);
    ZT_FUZZ_CHECK(ZFGetVoiceCarryOverSize() <= 65535 + 2);
  }
  ZFShutdownVoice();
  ZT_FUZZ_CHECK(ZFGetVoiceCarryOverSize() == 0);
  ZFRemoveRemoteTalker(0x0100000000000007ull);
  CompatAudioUseLoopback(false);
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(voice_frames, FuzzVoiceFrames)
