// The audio back end: ZUXAudio2Driver runs the sound engine of compat/CompatAudio (one output,
// the "mastering voice") and the 3D calculation of compat/CompatAudio3D; ZUXAudio2Source is a
// source backed by one voice that plays its list of queued buffers in order and in passes.
// Every position, velocity and orientation that enters here has its x negated: the engine's
// frame is right-handed, the 3D calculation's left-handed. Buffer ends are polled in Update on
// the main thread; nothing here runs on another thread.
#pragma once

#include "compat/CompatAudio.h"
#include "compat/CompatAudio3D.h"
#include "engine/audio/AudioDriver.h"
#include "engine/audio/AudioSource.h"
#include "foundation/core/Array.h"

class ZORawSoundData;
class ZUXAudio2Source;

// Voice creation flag of music (and of sounds that pretend to be background music).
constexpr uint32 kXAudio2MusicVoiceFlag = 0x10;
// Buffer flag: the end of the stream.
constexpr uint32 kXAudio2EndOfStream = 0x40;

class ZUXAudio2Driver : public ZUAudioDriver
{
public:
  CompatAudioEngine* mXAudio2 = nullptr;
  CompatAudio3DCurvePoint mDistanceCurvePoints[3] = {};
  CompatAudio3DCurve mDistanceCurve;
  int32 mActiveVoiceCount = 0;
  int32 mMasteringChannelCount = 0;
  uint32 mChannelMask = 0;
  CompatAudio3DHandle mX3DAudioHandle;
  CompatAudio3DListener mListener;

  ZUXAudio2Driver();
  ~ZUXAudio2Driver() override;

  // The base initialisation, then the engine and its output; 0 (logged, gAudioDriver cleared,
  // nothing left open) when either cannot be made.
  int32 InitAudioSystem(int32 inVoiceCount) override;
  void Shutdown() override;
  ZUAudioSource* CreateSource(ZORawSoundData* inData, float inVolume, float inPitch,
                              int32 inShouldRegister) override;
  int32 GetActiveVoiceCount() override { return mActiveVoiceCount; }
  void SetActiveListener(int32 inIndex) override;
  // The base copy, then the stored record's x components negated.
  void SetEars(int32 inIndex, const ZUEars& inEars) override;
  // Plays "explosion.wav" of the executable's folder once, when it is there.
  void RunSelfTest() override;

  bool HasMasteringVoice() const { return CompatAudioHasMastering(mXAudio2); }
  // Counts the voice in, then makes it; null (counted out again) when the engine cannot.
  CompatAudioVoice* CreateSourceVoice(const CompatAudioVoiceFormat& inFormat, uint32 inFlags);
  // The distance curve (0, 1), (min / max, 1), (1, 0) from the engine object's falloff distances.
  void RewriteDistanceCurve();
  // The engine object's maximum falloff distance; one that is not above 0 is logged once and
  // read as 1, so that no distance is divided by 0.
  static float GetDefaultMaxFalloffDistance();
};

// One queued buffer: the data, the slice the voice plays of it, its multipliers and its own
// duration (the first buffer of a pass is bounded by its own length, not another buffer's).
struct ZCXAudio2Buffer
{
  ZORawSoundData* mData;
  uint32 mFlags;
  CompatAudioSlice mBuffer;
  float mVolume;
  float mPitch;
  float mDuration;
};

class ZUXAudio2Source : public ZUAudioSource
{
public:
  ZUXAudio2Driver* mDriver = nullptr;
  CompatAudioVoice* mVoice = nullptr;
  CompatAudioVoiceFormat* mVoiceFormat = nullptr;
  ZUArray<ZCXAudio2Buffer> mBuffers;
  int32 mCurrentBuffer = -1;
  int32 mSubmittedCount = 0;
  // Buffers the voice finished since the last update (polled).
  int32 mBufferEnded = 0;
  float mFrequency = 0.0f;
  int32 mChannelCount = 0;
  int32 mVoiceState = 0;
  float mBufferVolume = 1.0f;
  float mBufferPitch = 1.0f;
  CompatAudio3DListener* mListenerData = nullptr;
  CompatAudio3DEmitter mEmitter;
  CompatAudio3DSettings mDSPSettings;
  float* mMatrixCoefficients = nullptr;
  int32 mLoopCount = 1;

  ~ZUXAudio2Source() override;

  int32 Init(ZORawSoundData* inData, float inVolume, float inPitch) override;
  int32 QueueSoundData(ZORawSoundData* inData, float inVolume, float inPitch) override;
  void Release() override;
  int32 Play() override;
  void Update() override;
  void Pause() override;
  void Stop() override;
  int32 UsesSoundData(ZORawSoundData* inData) override;
  // Forgets every queued buffer: the data is going away and nothing may read it later.
  void ReleaseSoundData() override;
  void SetPitch(float inPitch) override;
  void SetVolume(float inVolume) override;
  void SetPlayPosition(float inSeconds) override { mPlayPosition = inSeconds; }
  float GetPlayPosition() override;
  void SetLoopCount(int32 inCount) override { mLoopCount = inCount; }
  int32 HasVoice() override { return mVoice != nullptr; }
  void SetPosition(const ZCVector3& inPosition) override;
  void SetVelocity(const ZCVector3& inVelocity) override;
  int32 GetState() override { return mIsVirtual ? int32(EASS_Virtual) : mVoiceState; }
  int32 IsPlaying() override { return mVoiceState == EASS_Playing; }
  void SetMaxFalloffDistance(float inDistance) override;

  void SetBufferVolume(float inVolume);
  void SetBufferPitch(float inPitch);
  void ApplyBufferSettings(int32 inIndex);
  // Hands the next buffer of the pass sequence to the voice; 0 when the passes are done or a
  // pass has nothing left to play.
  int32 SubmitNextBuffer();
  // The output matrix and the Doppler-shifted frequency ratio of a positional mono source.
  void Apply3D();

private:
  // The voice format from the first queued data; false (logged) for data this back end cannot
  // play.
  bool CreateVoiceFormat(ZORawSoundData* inData);
  void InitEmitter();
  float DeviceVolume(float inVolume, float inBufferVolume) const;
};
