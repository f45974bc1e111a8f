// Host stand-in for the sound engine's voices, on OpenAL Soft (the only file that includes its
// headers is CompatAudio.cpp). An engine holds one output, the "mastering voice": the default
// device, or a loopback device that renders only when asked (stereo float, for tests: no sound
// card and the same result on every run). The output always reports 2 channels, mask 3.
//
// A voice plays a queue of slices of sample data in order. A mono voice is two OpenAL sources
// that share its buffers, fixed relative to the listener at (-1, 0, 0) and (1, 0, 0) without
// distance attenuation: OpenAL Soft puts a source at +-90 degrees wholly into one channel at
// unit level, so each channel hears exactly the voice's volume times its output-matrix
// coefficient. A stereo voice plays its channels straight to the output channels and takes no
// matrix. Buffer ends are not called back: the owner polls the processed count on its thread.
//
// Everything runs on one thread (the engine's main thread); one engine exists at a time.
#pragma once

#include <cstdint>

struct CompatAudioEngine;
struct CompatAudioVoice;

// Injected failures for tests: engine creation, output (mastering) creation, voice creation.
enum : uint32_t
{
  kCompatAudioFailEngine = 0x1,
  kCompatAudioFailMastering = 0x2,
  kCompatAudioFailVoice = 0x4,
};
void CompatAudioSetInjectedFailures(uint32_t inFailures);

// Whether the machine has somewhere to play sound: a sound server (PULSE_SERVER, or a PulseAudio
// or PipeWire socket in inRuntimeFolder, normally $XDG_RUNTIME_DIR) or a card in the ALSA card
// list inCardList (normally "/proc/asound/cards"). Without one the default output is not tried:
// OpenAL Soft's ALSA back end would print a screen of errors and open nothing. A null folder or
// list is not looked at.
bool CompatAudioHasOutputDevice(const char* inCardList, const char* inRuntimeFolder);

// The output that engines made from now on open: false the default device, true a loopback
// device at inLoopbackRate that renders through CompatAudioRender only.
void CompatAudioUseLoopback(bool inLoopback, uint32_t inLoopbackRate = 44100);

// Null on an injected failure.
CompatAudioEngine* CompatAudioCreateEngine();
// Destroys the output if there is one, every voice must be gone already.
void CompatAudioDestroyEngine(CompatAudioEngine* inEngine);
// Opens the output with room for at least 256 mono sources; false (with nothing open) when no
// device can be opened or the failure is injected.
bool CompatAudioCreateMastering(CompatAudioEngine* inEngine);
void CompatAudioDestroyMastering(CompatAudioEngine* inEngine);
bool CompatAudioHasMastering(const CompatAudioEngine* inEngine);
// The output's channel count (2) and channel mask (3); false without an output.
bool CompatAudioGetOutputDetails(const CompatAudioEngine* inEngine, uint32_t* outChannels, uint32_t* outMask);
// The output's sample rate; 0 without one.
uint32_t CompatAudioGetOutputRate(const CompatAudioEngine* inEngine);
// Renders inFrames stereo float frames (interleaved) of a loopback output; false for any other.
bool CompatAudioRender(CompatAudioEngine* inEngine, float* outFrames, uint32_t inFrames);
// How many OpenAL sources are alive (two for each mono voice, one for each stereo voice).
int32_t CompatAudioGetLiveSourceCount(const CompatAudioEngine* inEngine);

// The sample data a voice plays.
struct CompatAudioVoiceFormat
{
  uint32_t mChannels = 1;  // 1 or 2
  uint32_t mRate = 44100;
  // false: 16-bit PCM; true: MS-ADPCM in blocks of mBlockAlign bytes, decoded by the layer.
  bool mIsADPCM = false;
  uint32_t mBlockAlign = 0;
  // The seven predictor pairs of an MS-ADPCM format.
  int16_t mCoefficients[7][2] = {};
};

// One slice of a queue: the sample data, and which samples (frames) of it to play. A length of
// 0 plays from mPlayBegin to the end. The slice never reaches past mByteCount bytes.
struct CompatAudioSlice
{
  const uint8_t* mBytes = nullptr;
  uint32_t mByteCount = 0;
  uint32_t mPlayBegin = 0;
  uint32_t mPlayLength = 0;
};

// Null when the format is not playable, there is no output, the sources run out or the failure
// is injected.
CompatAudioVoice* CompatAudioCreateVoice(CompatAudioEngine* inEngine, const CompatAudioVoiceFormat& inFormat);
void CompatAudioDestroyVoice(CompatAudioVoice* inVoice);
// Appends a slice; the same slice queued again reuses its buffer. False for a slice that holds
// no sample (a begin at or past the end, no bytes); such a slice queues nothing.
bool CompatAudioSubmitSlice(CompatAudioVoice* inVoice, const CompatAudioSlice& inSlice);
// Starts (or resumes) playing the queue; a started voice that ran dry plays what is queued next.
bool CompatAudioStartVoice(CompatAudioVoice* inVoice);
// Pauses where it is: the next start goes on from there.
bool CompatAudioStopVoice(CompatAudioVoice* inVoice);
// Drops the slices not yet played (the one playing stays).
bool CompatAudioFlushVoice(CompatAudioVoice* inVoice);
// Any value at or above 0 (above 1 amplifies).
bool CompatAudioSetVoiceVolume(CompatAudioVoice* inVoice, float inVolume);
// Frequency ratio in (0, 4]; larger values play at 4.
bool CompatAudioSetVoiceFrequencyRatio(CompatAudioVoice* inVoice, float inRatio);
// inSourceChannels x inDestinationChannels coefficients, destination-major ([dest * src + s]);
// only a mono voice to 2 channels has an effect. A new mono voice's matrix is (1, 1).
bool CompatAudioSetVoiceOutputMatrix(CompatAudioVoice* inVoice, uint32_t inSourceChannels,
                                     uint32_t inDestinationChannels, const float* inCoefficients);
// The slices finished since the last call (they leave the queue).
uint32_t CompatAudioTakeProcessedCount(CompatAudioVoice* inVoice);
// Slices queued and not finished, and the samples played since the voice was made.
void CompatAudioGetVoiceState(CompatAudioVoice* inVoice, uint32_t* outQueued, uint64_t* outSamplesPlayed);
// What the voice's sources are set to now (for tests).
struct CompatAudioVoiceLevels
{
  float mLeftGain;
  float mRightGain;
  float mPitch;
};
CompatAudioVoiceLevels CompatAudioGetVoiceLevels(CompatAudioVoice* inVoice);

// MS-ADPCM decoding as the layer does it: appends to outSamples (interleaved 16-bit) the
// samples of every whole or partial block of inBytes; answers the frame count decoded.
uint32_t CompatAudioDecodeADPCM(const CompatAudioVoiceFormat& inFormat, const uint8_t* inBytes, uint32_t inByteCount,
                                int16_t* outSamples, uint32_t inMaxFrames);
// Frames that inByteCount bytes of the format hold.
uint32_t CompatAudioFrameCount(const CompatAudioVoiceFormat& inFormat, uint32_t inByteCount);

// The microphone: OpenAL Soft's default capture device, mono 16-bit at inRate. False when there
// is none, and always while the loopback device is in use (tests queue their own samples).
bool CompatAudioOpenCapture(uint32_t inRate);
void CompatAudioCloseCapture();
// Samples captured since the last read, at most inMaxSamples; 0 when none or no device.
uint32_t CompatAudioReadCapture(int16_t* outSamples, uint32_t inMaxSamples);
