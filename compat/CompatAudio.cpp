/*
 * Plays 16-bit PCM and ADPCM sample data through OpenAL and reads samples from a capture device.
 * An engine gets its device and context from the mastering step; voices need that context, so they
 * have to be destroyed before the mastering and the engine. A submitted slice is decoded if
 * needed, copied into an OpenAL buffer cached on the voice, and queued on the voice's sources.
 * Nothing runs in the background here: finished buffers are noticed only when a call reaches Reap,
 * which moves them from the queue into the played and processed counts. The failure mask and
 * loopback choice are globals read at creation time, so they have to be set first.
 */
#include "compat/CompatAudio.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A non-null mDevice is the mark of a live mastering: device and context are set together once
// both work, and cleared together.
struct CompatAudioEngine
{
  ALCdevice* mDevice = nullptr;
  ALCcontext* mContext = nullptr;
  // Keeps the choice made when the device was opened, since the global may change afterwards and
  // only a loopback device can be rendered from.
  bool mIsLoopback = false;
  uint32_t mRate = 0;
  // Counts OpenAL sources, not voices: a mono voice adds two, a stereo voice one.
  int32_t mLiveSources = 0;
};

namespace
{
uint32_t gInjectedFailures = 0;
bool gUseLoopback = false;
uint32_t gLoopbackRate = 44100;

constexpr float kMaxFrequencyRatio = 4.0f;
constexpr float kMinFrequencyRatio = 1.0f / 1024.0f;

// One OpenAL buffer owned by a voice, found again by address, byte count, begin and length. The
// bytes themselves are not compared, so sample memory must stay unchanged while a voice that
// played it lives.
struct CachedBuffer
{
  const uint8_t* mBytes;
  uint32_t mByteCount;
  uint32_t mBegin;
  uint32_t mLength;
  ALuint mBuffer;
};

// Whole decoded sample data of one ADPCM byte range.
struct DecodedData
{
  const uint8_t* mBytes;
  uint32_t mByteCount;
  std::vector<int16_t> mSamples;
};

// Step factors in 256ths, indexed by the raw nibble: small codes shrink the step (230/256), large
// ones grow it, up to threefold for nibble 8 (768/256).
const int32_t kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

// Little-endian, built byte by byte so the address needs no alignment: 0x34 0x12 reads as 0x1234,
// and 0xFF 0xFF as -1.
int16_t ReadS16(const uint8_t* inBytes)
{
  return int16_t(uint16_t(inBytes[0]) | uint16_t(uint16_t(inBytes[1]) << 8));
}

// The header holds 7 bytes a channel and carries two frames itself; each later byte holds two
// samples. A mono block of 70 bytes gives 2 + 63 * 2 = 128 frames, a stereo block of 140 gives 2 +
// 126 * 2 / 2 = 128. A block shorter than its header gives 0.
uint32_t SamplesPerADPCMBlock(const CompatAudioVoiceFormat& inFormat, uint32_t inBlockBytes)
{
  const uint32_t header = 7u * inFormat.mChannels;
  if (inBlockBytes < header)
    return 0;
  return 2u + (inBlockBytes - header) * 2u / inFormat.mChannels;
}
}  // namespace

// A mono voice owns two sources, left then right, fed the same buffers so that each side has its
// own gain; a stereo voice owns one. Source 0 answers for the state of both, as they are played,
// paused and stopped together.
struct CompatAudioVoice
{
  CompatAudioEngine* mEngine = nullptr;
  CompatAudioVoiceFormat mFormat;
  ALuint mSources[2] = {0, 0};
  ALsizei mSourceCount = 0;
  bool mIsStarted = false;
  float mVolume = 1.0f;
  // Left and right gain of a mono voice; a stereo voice ignores it.
  float mMatrix[2] = {1.0f, 1.0f};
  float mRatio = 1.0f;
  std::vector<CachedBuffer> mBuffers;
  std::vector<DecodedData> mDecoded;
  // Frames of each queued slice not yet reaped, oldest first.
  std::deque<uint32_t> mQueuedFrames;
  // Finished slices not yet reported; CompatAudioTakeProcessedCount hands them out and resets it.
  uint32_t mPendingProcessed = 0;
  // Frames of fully finished slices only; the position inside the current one is added when the
  // state is asked for.
  uint64_t mSamplesPlayed = 0;
};

// The mask replaces the previous one and stays in force until the next call.
void CompatAudioSetInjectedFailures(uint32_t inFailures)
{
  gInjectedFailures = inFailures;
}

void CompatAudioUseLoopback(bool inLoopback, uint32_t inLoopbackRate)
{
  gUseLoopback = inLoopback;
  gLoopbackRate = inLoopbackRate ? inLoopbackRate : 44100;
}

// Opens no device: voices can be created only after CompatAudioCreateMastering succeeds.
CompatAudioEngine* CompatAudioCreateEngine()
{
  if (gInjectedFailures & kCompatAudioFailEngine)
    return nullptr;
  return new CompatAudioEngine();
}

void CompatAudioDestroyEngine(CompatAudioEngine* inEngine)
{
  if (!inEngine)
    return;
  CompatAudioDestroyMastering(inEngine);
  delete inEngine;
}

// Looks for a sound server first, by environment and then by its socket in the runtime folder, and
// only then for a sound card. A card list that cannot be opened yields no lines and so counts as
// no device.
bool CompatAudioHasOutputDevice(const char* inCardList, const char* inRuntimeFolder)
{
  const char* server = std::getenv("PULSE_SERVER");
  if (server && *server)
    return true;
  // With an error code, exists reports a failed lookup as false instead of throwing.
  std::error_code error;
  if (inRuntimeFolder && *inRuntimeFolder)
  {
    const std::filesystem::path folder(inRuntimeFolder);
    if (std::filesystem::exists(folder / "pulse" / "native", error) || std::filesystem::exists(folder / "pipewire-0", error))
      return true;
  }
  if (!inCardList)
    return false;
  // The list names one card a paragraph ("0 [PCH ]: HDA-Intel - ..."), or says there are none.
  std::ifstream cards(inCardList);
  std::string line;
  while (std::getline(cards, line))
  {
    if (line.find("no soundcards") != std::string::npos)
      return false;
    // Card numbers may be padded: " 0 [PCH" has its first non-space at 1, a digit, so a card
    // exists. A card's second line is indented text and is passed over.
    const size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line[first] >= '0' && line[first] <= '9')
      return true;
  }
  return false;
}

// Fails if a mastering already exists, so the old device is never overwritten and leaked. The
// engine's fields are written only at the end, which leaves it untouched on every failure.
bool CompatAudioCreateMastering(CompatAudioEngine* inEngine)
{
  if (!inEngine || inEngine->mDevice || (gInjectedFailures & kCompatAudioFailMastering))
    return false;
  // An output chosen by hand (ALSOFT_DRIVERS) is always tried.
  const char* drivers = std::getenv("ALSOFT_DRIVERS");
  if (!gUseLoopback && !(drivers && *drivers) &&
      !CompatAudioHasOutputDevice("/proc/asound/cards", std::getenv("XDG_RUNTIME_DIR")))
  {
    std::fputs("No audio output device: sound is off\n", stderr);
    return false;
  }
  ALCdevice* device = gUseLoopback ? alcLoopbackOpenDeviceSOFT(nullptr) : alcOpenDevice(nullptr);
  if (!device)
    return false;
  // Mono voices take two sources each. A loopback output is plain stereo float: no HRTF, no
  // limiter, so rendered levels are exactly what the voices were set to.
  std::vector<ALCint> attributes = {ALC_MONO_SOURCES, 256, ALC_STEREO_SOURCES, 16};
  if (gUseLoopback)
  {
    const ALCint loopback[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, ALCint(gLoopbackRate), ALC_HRTF_SOFT, ALC_FALSE,
                               ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE};
    attributes.insert(attributes.end(), std::begin(loopback), std::end(loopback));
  }
  // OpenAL reads the attributes as pairs up to a zero, so this has to come after the loopback
  // pairs.
  attributes.push_back(0);
  ALCcontext* context = alcCreateContext(device, attributes.data());
  if (!context || !alcMakeContextCurrent(context))
  {
    // The context may exist and still fail to become current; it has to go before its device is
    // closed.
    if (context)
      alcDestroyContext(context);
    alcCloseDevice(device);
    return false;
  }
  // The engine computes its own attenuation, panning and Doppler shift.
  alDistanceModel(AL_NONE);
  alDopplerFactor(0.0f);
  ALCint rate = 0;
  alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
  inEngine->mDevice = device;
  inEngine->mContext = context;
  inEngine->mIsLoopback = gUseLoopback;
  // If the device reports no rate, the loopback rate stands in, so a live mastering never has rate
  // 0.
  inEngine->mRate = rate > 0 ? uint32_t(rate) : gLoopbackRate;
  return true;
}

void CompatAudioDestroyMastering(CompatAudioEngine* inEngine)
{
  if (!inEngine || !inEngine->mDevice)
    return;
  // The context must stop being current before it is destroyed, and the device can close only once
  // its context is gone.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(inEngine->mContext);
  alcCloseDevice(inEngine->mDevice);
  inEngine->mDevice = nullptr;
  inEngine->mContext = nullptr;
  inEngine->mRate = 0;
}

bool CompatAudioHasMastering(const CompatAudioEngine* inEngine)
{
  return inEngine && inEngine->mDevice;
}

// The answer is a constant stereo layout, not read from the device; either output pointer may be
// null.
bool CompatAudioGetOutputDetails(const CompatAudioEngine* inEngine, uint32_t* outChannels, uint32_t* outMask)
{
  if (!CompatAudioHasMastering(inEngine))
    return false;
  if (outChannels)
    *outChannels = 2;
  if (outMask)
    *outMask = 3;
  return true;
}

uint32_t CompatAudioGetOutputRate(const CompatAudioEngine* inEngine)
{
  return CompatAudioHasMastering(inEngine) ? inEngine->mRate : 0;
}

// Works only on a loopback device, whose sources advance by the frames rendered here and not by
// the clock. The output is interleaved stereo float, so outFrames needs room for 2 * inFrames
// values.
bool CompatAudioRender(CompatAudioEngine* inEngine, float* outFrames, uint32_t inFrames)
{
  if (!CompatAudioHasMastering(inEngine) || !inEngine->mIsLoopback || !outFrames)
    return false;
  alcRenderSamplesSOFT(inEngine->mDevice, outFrames, ALCsizei(inFrames));
  return true;
}

int32_t CompatAudioGetLiveSourceCount(const CompatAudioEngine* inEngine)
{
  return inEngine ? inEngine->mLiveSources : 0;
}

// Counts frames, not samples, and includes a cut last block. With mono ADPCM blocks of 70 bytes,
// 150 bytes make two whole blocks (256 frames) and 10 bytes more (2 + 3 * 2 = 8), 264 in all. An
// unsupported channel count or a zero block size gives 0.
uint32_t CompatAudioFrameCount(const CompatAudioVoiceFormat& inFormat, uint32_t inByteCount)
{
  if (inFormat.mChannels < 1 || inFormat.mChannels > 2)
    return 0;
  if (!inFormat.mIsADPCM)
    return inByteCount / (2u * inFormat.mChannels);
  if (inFormat.mBlockAlign == 0)
    return 0;
  const uint32_t whole = inByteCount / inFormat.mBlockAlign;
  return whole * SamplesPerADPCMBlock(inFormat, inFormat.mBlockAlign) +
         SamplesPerADPCMBlock(inFormat, inByteCount % inFormat.mBlockAlign);
}

// Decodes block by block into interleaved samples and returns the frames written. outSamples must
// hold inMaxFrames times the channel count. Each block restarts from its own header, so an error
// in one does not reach the next.
uint32_t CompatAudioDecodeADPCM(const CompatAudioVoiceFormat& inFormat, const uint8_t* inBytes, uint32_t inByteCount,
                                int16_t* outSamples, uint32_t inMaxFrames)
{
  const uint32_t channels = inFormat.mChannels;
  if (!inFormat.mIsADPCM || channels < 1 || channels > 2 || inFormat.mBlockAlign == 0 || !inBytes)
    return 0;
  uint32_t frames = 0;
  for (uint32_t at = 0; at < inByteCount && frames < inMaxFrames; at += inFormat.mBlockAlign)
  {
    const uint32_t blockBytes = std::min(inFormat.mBlockAlign, inByteCount - at);
    const uint32_t blockFrames = SamplesPerADPCMBlock(inFormat, blockBytes);
    // A tail too short for a header ends the decoding; the frames before it still count.
    if (blockFrames == 0)
      break;
    const uint8_t* block = inBytes + at;
    int32_t coef1[2], coef2[2], delta[2], sample1[2], sample2[2];
    for (uint32_t c = 0; c < channels; ++c)
    {
      // A predictor index past the table reads as the first pair.
      const uint32_t predictor = block[c] < 7 ? block[c] : 0;
      // The header stores each field for all channels before the next field: predictor bytes, then
      // steps, then the newer samples, then the older ones.
      coef1[c] = inFormat.mCoefficients[predictor][0];
      coef2[c] = inFormat.mCoefficients[predictor][1];
      delta[c] = ReadS16(block + channels + 2 * c);
      sample1[c] = ReadS16(block + 3 * channels + 2 * c);
      sample2[c] = ReadS16(block + 5 * channels + 2 * c);
    }
    const uint8_t* nibbles = block + 7 * channels;
    const uint32_t nibbleCount = (blockFrames - 2) * channels;
    for (uint32_t f = 0; f < blockFrames && frames < inMaxFrames; ++f, ++frames)
    {
      for (uint32_t c = 0; c < channels; ++c)
      {
        int32_t value;
        // The two header samples come out first, the older one before the newer.
        if (f == 0)
          value = sample2[c];
        else if (f == 1)
          value = sample1[c];
        else
        {
          const uint32_t index = (f - 2) * channels + c;
          if (index >= nibbleCount)
            value = sample1[c];
          else
          {
            // The high nibble comes first; in stereo that makes it left and the low one right.
            const uint32_t nibble = (index & 1) ? (nibbles[index / 2] & 0xF) : (nibbles[index / 2] >> 4);
            const int32_t signedNibble = nibble >= 8 ? int32_t(nibble) - 16 : int32_t(nibble);
            // Extrapolates from the last two samples, then adds the signed nibble times the step.
            // With samples 100 and 50, coefficients 512 and -256, step 16 and nibble 0xF (-1):
            // (51200 - 12800) / 256 = 150, less 16 gives 134. The step becomes 230 * 16 / 256 =
            // 14, raised to the minimum of 16.
            int64_t predicted = (int64_t(sample1[c]) * coef1[c] + int64_t(sample2[c]) * coef2[c]) / 256;
            predicted += int64_t(signedNibble) * delta[c];
            value = int32_t(std::clamp<int64_t>(predicted, -32768, 32767));
            // The order matters: the newer sample must move to the older slot before the new value
            // replaces it.
            sample2[c] = sample1[c];
            sample1[c] = value;
            // Damaged data can grow the step without end: it stops where the next product fits.
            delta[c] = int32_t(std::clamp<int64_t>(int64_t(kAdaptation[nibble]) * delta[c] / 256, 16, INT32_MAX / 768));
          }
        }
        outSamples[frames * channels + c] = int16_t(value);
      }
    }
  }
  return frames;
}

namespace
{
ALint SourceState(ALuint inSource)
{
  ALint state = AL_INITIAL;
  alGetSourcei(inSource, AL_SOURCE_STATE, &state);
  return state;
}

void ApplyGains(CompatAudioVoice* inVoice)
{
  for (ALsizei i = 0; i < inVoice->mSourceCount; ++i)
  {
    const float gain = inVoice->mVolume * (inVoice->mSourceCount == 2 ? inVoice->mMatrix[i] : 1.0f);
    // OpenAL caps a source's gain at its maximum, which is 1 by default. The cap is raised along
    // with the gain so that volume 2 with matrix 0.75 really gives 1.5.
    alSourcef(inVoice->mSources[i], AL_MAX_GAIN, std::max(1.0f, gain));
    alSourcef(inVoice->mSources[i], AL_GAIN, gain);
  }
}

// Takes the finished buffers off every source of the voice and counts them.
void Reap(CompatAudioVoice* inVoice)
{
  ALint processed = 0;
  alGetSourcei(inVoice->mSources[0], AL_BUFFERS_PROCESSED, &processed);
  for (ALsizei i = 1; i < inVoice->mSourceCount; ++i)
  {
    ALint other = 0;
    alGetSourcei(inVoice->mSources[i], AL_BUFFERS_PROCESSED, &other);
    // The two sources of a mono voice can finish a buffer at slightly different moments. Taking
    // the smaller count removes the same buffers from both and keeps their queues equal.
    processed = std::min(processed, other);
  }
  if (processed <= 0)
    return;
  std::vector<ALuint> names(static_cast<size_t>(processed));
  // The names are dropped, not deleted: the buffers stay in the voice's cache for later slices.
  for (ALsizei i = 0; i < inVoice->mSourceCount; ++i)
    alSourceUnqueueBuffers(inVoice->mSources[i], processed, names.data());
  for (ALint i = 0; i < processed && !inVoice->mQueuedFrames.empty(); ++i)
  {
    inVoice->mSamplesPlayed += inVoice->mQueuedFrames.front();
    inVoice->mQueuedFrames.pop_front();
  }
  inVoice->mPendingProcessed += uint32_t(processed);
}

// A started voice whose sources ran dry (or were never played) plays what is queued now.
void Resume(CompatAudioVoice* inVoice)
{
  if (!inVoice->mIsStarted || inVoice->mQueuedFrames.empty())
    return;
  // Both sources start in one call so that left and right stay in step. A paused source continues
  // where it stopped.
  if (SourceState(inVoice->mSources[0]) != AL_PLAYING)
    alSourcePlayv(inVoice->mSourceCount, inVoice->mSources);
}

// Decodes the whole byte range once and keeps it, so slices with other begins or lengths over the
// same data share the result. inFrames is the frame count of the full range, not of the slice.
const int16_t* DecodedSamples(CompatAudioVoice* inVoice, const CompatAudioSlice& inSlice, uint32_t inFrames)
{
  for (const DecodedData& decoded : inVoice->mDecoded)
    if (decoded.mBytes == inSlice.mBytes && decoded.mByteCount == inSlice.mByteCount)
      return decoded.mSamples.data();
  DecodedData decoded{inSlice.mBytes, inSlice.mByteCount, {}};
  decoded.mSamples.resize(size_t(inFrames) * inVoice->mFormat.mChannels);
  CompatAudioDecodeADPCM(inVoice->mFormat, inSlice.mBytes, inSlice.mByteCount, decoded.mSamples.data(), inFrames);
  inVoice->mDecoded.push_back(static_cast<DecodedData&&>(decoded));
  return inVoice->mDecoded.back().mSamples.data();
}
}  // namespace

CompatAudioVoice* CompatAudioCreateVoice(CompatAudioEngine* inEngine, const CompatAudioVoiceFormat& inFormat)
{
  if ((gInjectedFailures & kCompatAudioFailVoice) || !CompatAudioHasMastering(inEngine))
    return nullptr;
  if (inFormat.mChannels < 1 || inFormat.mChannels > 2 || inFormat.mRate == 0)
    return nullptr;
  // Refuses blocks with no room for data beyond the header, whose two frames are all they would
  // hold.
  if (inFormat.mIsADPCM && SamplesPerADPCMBlock(inFormat, inFormat.mBlockAlign) <= 2)
    return nullptr;
  CompatAudioVoice* voice = new CompatAudioVoice();
  voice->mEngine = inEngine;
  voice->mFormat = inFormat;
  voice->mSourceCount = inFormat.mChannels == 1 ? 2 : 1;
  // Clears any earlier error, so that the check below sees only the result of creating the
  // sources.
  alGetError();
  alGenSources(voice->mSourceCount, voice->mSources);
  if (alGetError() != AL_NO_ERROR)
  {
    delete voice;
    return nullptr;
  }
  inEngine->mLiveSources += voice->mSourceCount;
  for (ALsizei i = 0; i < voice->mSourceCount; ++i)
  {
    const ALuint source = voice->mSources[i];
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    // Places the two mono sources hard left and hard right, so their gains act as the two output
    // levels.
    if (voice->mSourceCount == 2)
      alSource3f(source, AL_POSITION, i == 0 ? -1.0f : 1.0f, 0.0f, 0.0f);
    else
    {
      alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
      // Sends the two channels straight to the matching outputs, without placing them in space.
      alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    }
  }
  ApplyGains(voice);
  return voice;
}

void CompatAudioDestroyVoice(CompatAudioVoice* inVoice)
{
  if (!inVoice)
    return;
  // The order is needed: sources are stopped, then let go of their queues and are deleted, because
  // OpenAL refuses to delete a buffer that a source still uses.
  alSourceStopv(inVoice->mSourceCount, inVoice->mSources);
  for (ALsizei i = 0; i < inVoice->mSourceCount; ++i)
    alSourcei(inVoice->mSources[i], AL_BUFFER, 0);
  alDeleteSources(inVoice->mSourceCount, inVoice->mSources);
  inVoice->mEngine->mLiveSources -= inVoice->mSourceCount;
  for (const CachedBuffer& buffer : inVoice->mBuffers)
    alDeleteBuffers(1, &buffer.mBuffer);
  delete inVoice;
}

// Queues a slice behind those already waiting; a started voice that had run dry plays on at once.
// It returns false for a begin at or past the end of the data, or if OpenAL cannot make the
// buffer.
bool CompatAudioSubmitSlice(CompatAudioVoice* inVoice, const CompatAudioSlice& inSlice)
{
  if (!inVoice || !inSlice.mBytes)
    return false;
  const uint32_t total = CompatAudioFrameCount(inVoice->mFormat, inSlice.mByteCount);
  if (inSlice.mPlayBegin >= total)
    return false;
  const uint32_t available = total - inSlice.mPlayBegin;
  // Length 0 means up to the end, and a longer one is cut: of 1000 frames, begin 900 with length
  // 300 plays 100.
  const uint32_t length = inSlice.mPlayLength == 0 ? available : std::min(inSlice.mPlayLength, available);
  ALuint name = 0;
  for (const CachedBuffer& buffer : inVoice->mBuffers)
  {
    if (buffer.mBytes == inSlice.mBytes && buffer.mByteCount == inSlice.mByteCount &&
        buffer.mBegin == inSlice.mPlayBegin && buffer.mLength == length)
    {
      name = buffer.mBuffer;
      break;
    }
  }
  if (name == 0)
  {
    const uint32_t channels = inVoice->mFormat.mChannels;
    const int16_t* samples = inVoice->mFormat.mIsADPCM ? DecodedSamples(inVoice, inSlice, total)
                                                       : reinterpret_cast<const int16_t*>(inSlice.mBytes);
    // Plain data is read in place: copy the slice out so that an unaligned start is no issue.
    std::vector<int16_t> copy(size_t(length) * channels);
    std::copy_n(reinterpret_cast<const uint8_t*>(samples) + size_t(inSlice.mPlayBegin) * channels * 2,
                copy.size() * 2, reinterpret_cast<uint8_t*>(copy.data()));
    alGetError();
    alGenBuffers(1, &name);
    alBufferData(name, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, copy.data(),
                 ALsizei(copy.size() * 2), ALsizei(inVoice->mFormat.mRate));
    if (alGetError() != AL_NO_ERROR)
    {
      // If no buffer was created the name is still 0, which OpenAL accepts and ignores here.
      alDeleteBuffers(1, &name);
      return false;
    }
    inVoice->mBuffers.push_back({inSlice.mBytes, inSlice.mByteCount, inSlice.mPlayBegin, length, name});
  }
  // A dry source would replay its finished buffers when started again: take them off first.
  if (inVoice->mIsStarted && SourceState(inVoice->mSources[0]) == AL_STOPPED)
    Reap(inVoice);
  // One buffer may be queued on several sources, so both sides of a mono voice share the same
  // data.
  for (ALsizei i = 0; i < inVoice->mSourceCount; ++i)
    alSourceQueueBuffers(inVoice->mSources[i], 1, &name);
  inVoice->mQueuedFrames.push_back(length);
  Resume(inVoice);
  return true;
}

// May come before any slice: the voice is only marked as started, and the first submit sets it
// playing.
bool CompatAudioStartVoice(CompatAudioVoice* inVoice)
{
  if (!inVoice)
    return false;
  inVoice->mIsStarted = true;
  if (SourceState(inVoice->mSources[0]) == AL_STOPPED)
    Reap(inVoice);
  Resume(inVoice);
  return true;
}

bool CompatAudioStopVoice(CompatAudioVoice* inVoice)
{
  if (!inVoice)
    return false;
  // Clearing the mark first keeps later submits from resuming the voice. Pausing instead of
  // stopping keeps the queue and position for the next start.
  inVoice->mIsStarted = false;
  if (SourceState(inVoice->mSources[0]) == AL_PLAYING)
    alSourcePausev(inVoice->mSourceCount, inVoice->mSources);
  return true;
}

bool CompatAudioFlushVoice(CompatAudioVoice* inVoice)
{
  if (!inVoice)
    return false;
  // OpenAL takes back no buffer a playing or paused source still holds: only an idle queue empties.
  const ALint state = SourceState(inVoice->mSources[0]);
  if (state == AL_PLAYING || state == AL_PAUSED)
    return true;
  // Slices that finished are still counted as played and processed; those that never played are
  // dropped uncounted.
  Reap(inVoice);
  for (ALsizei i = 0; i < inVoice->mSourceCount; ++i)
    alSourcei(inVoice->mSources[i], AL_BUFFER, 0);
  inVoice->mQueuedFrames.clear();
  return true;
}

bool CompatAudioSetVoiceVolume(CompatAudioVoice* inVoice, float inVolume)
{
  // Written as a negated comparison so that NaN is refused along with negative values.
  if (!inVoice || !(inVolume >= 0.0f))
    return false;
  inVoice->mVolume = inVolume;
  ApplyGains(inVoice);
  return true;
}

bool CompatAudioSetVoiceFrequencyRatio(CompatAudioVoice* inVoice, float inRatio)
{
  if (!inVoice || !(inRatio > 0.0f))
    return false;
  // Out-of-range ratios are clamped, not refused: 8 becomes 4.
  inVoice->mRatio = std::clamp(inRatio, kMinFrequencyRatio, kMaxFrequencyRatio);
  for (ALsizei i = 0; i < inVoice->mSourceCount; ++i)
    alSourcef(inVoice->mSources[i], AL_PITCH, inVoice->mRatio);
  return true;
}

bool CompatAudioSetVoiceOutputMatrix(CompatAudioVoice* inVoice, uint32_t inSourceChannels,
                                     uint32_t inDestinationChannels, const float* inCoefficients)
{
  if (!inVoice || !inCoefficients || inSourceChannels != inVoice->mFormat.mChannels)
    return false;
  // A stereo voice, or a destination that is not stereo, accepts the call and changes nothing.
  if (inVoice->mSourceCount != 2 || inDestinationChannels != 2)
    return true;
  inVoice->mMatrix[0] = std::max(0.0f, inCoefficients[0]);
  inVoice->mMatrix[1] = std::max(0.0f, inCoefficients[1]);
  ApplyGains(inVoice);
  return true;
}

// Reports each finished slice once: a second call returns 0 unless more have finished in between.
uint32_t CompatAudioTakeProcessedCount(CompatAudioVoice* inVoice)
{
  if (!inVoice)
    return 0;
  Reap(inVoice);
  const uint32_t processed = inVoice->mPendingProcessed;
  inVoice->mPendingProcessed = 0;
  return processed;
}

// Adds the offset into the current queue to the finished frames: 3000 finished and 200 into the
// next slice gives 3200. Reaping first keeps finished buffers from being counted in both parts.
void CompatAudioGetVoiceState(CompatAudioVoice* inVoice, uint32_t* outQueued, uint64_t* outSamplesPlayed)
{
  if (!inVoice)
    return;
  Reap(inVoice);
  ALint offset = 0;
  if (!inVoice->mQueuedFrames.empty())
    alGetSourcei(inVoice->mSources[0], AL_SAMPLE_OFFSET, &offset);
  if (outQueued)
    *outQueued = uint32_t(inVoice->mQueuedFrames.size());
  if (outSamplesPlayed)
    *outSamplesPlayed = inVoice->mSamplesPlayed + uint64_t(std::max<ALint>(0, offset));
}

CompatAudioVoiceLevels CompatAudioGetVoiceLevels(CompatAudioVoice* inVoice)
{
  CompatAudioVoiceLevels levels{0.0f, 0.0f, 0.0f};
  if (!inVoice)
    return levels;
  alGetSourcef(inVoice->mSources[0], AL_GAIN, &levels.mLeftGain);
  // For a stereo voice this is source 0 again, so both levels read the same.
  alGetSourcef(inVoice->mSources[inVoice->mSourceCount - 1], AL_GAIN, &levels.mRightGain);
  alGetSourcef(inVoice->mSources[0], AL_PITCH, &levels.mPitch);
  return levels;
}

// ---- Capture ----

namespace
{
ALCdevice* gCaptureDevice = nullptr;
}

// An open device is kept as it is, even if another rate is asked for. In loopback mode there is no
// capture.
bool CompatAudioOpenCapture(uint32_t inRate)
{
  if (gCaptureDevice)
    return true;
  if (gUseLoopback)
    return false;
  // Half a second of room: the layer reads every frame.
  gCaptureDevice = alcCaptureOpenDevice(nullptr, ALCuint(inRate), AL_FORMAT_MONO16, ALCsizei(inRate / 2));
  if (!gCaptureDevice)
    return false;
  alcCaptureStart(gCaptureDevice);
  return true;
}

void CompatAudioCloseCapture()
{
  if (!gCaptureDevice)
    return;
  alcCaptureStop(gCaptureDevice);
  alcCaptureCloseDevice(gCaptureDevice);
  gCaptureDevice = nullptr;
}

uint32_t CompatAudioReadCapture(int16_t* outSamples, uint32_t inMaxSamples)
{
  if (!gCaptureDevice || !outSamples)
    return 0;
  ALCint available = 0;
  alcGetIntegerv(gCaptureDevice, ALC_CAPTURE_SAMPLES, 1, &available);
  // OpenAL refuses a request for more samples than it holds, so the count is cut to what is ready;
  // the call does not wait for more.
  const uint32_t count = std::min<uint32_t>(uint32_t(std::max<ALCint>(available, 0)), inMaxSamples);
  if (count)
    alcCaptureSamples(gCaptureDevice, outSamples, ALCsizei(count));
  return count;
}
