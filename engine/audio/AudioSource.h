// Audio sources: one playing thing with a queue of sound buffers, a volume, a pitch, an optional
// place in the world and a small state machine. ZUAudioSource holds what every source shares; a
// back end's voice-backed source implements the rest. ZUAudioSourceMixer is a source of several
// voices played in layers: the voices of a layer sound together, the layers one after another,
// the whole sequence repeated mLoopCount times (0: forever). A mixer owns its voices; they are
// never registered with the driver.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/math/ZarnithMath.h"

class ZODerivedSound;
class ZORawSoundData;

enum EAudioSourceState : int32
{
  EASS_New = 0,
  EASS_Stopped = 1,
  EASS_Playing = 2,
  EASS_Paused = 3,
  EASS_Virtual = 4,
};

// The engine object's falloff distance for sources given 0 or less. The audio services sit
// below the engine object, which installs this at start-up; null reads as 0.
extern float (*gGetDefaultSoundMaxFalloffDistance)();

class ZUAudioSource
{
public:
  int32 mShouldDeleteWhenDone = 1;
  int32 mIsMusic = 0;
  int32 mPretendsToBeBackgroundMusic = 0;
  ZODerivedSound* mSound = nullptr;
  ZCVector3 mPosition = ZCVector3(0.0f, 0.0f, 0.0f);
  float mMaxFalloffDistanceSquared = 0.0f;
  ZCVector3 mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  float mVolume = 1.0f;
  float mPitch = 1.0f;
  int32 mUseDoppler = 1;
  float mPlayPosition = 0.0f;
  int32 mIsRelativeToListener = 0;
  int32 mIsPositional = 0;
  int32 mIsVirtual = 0;
  float mDuration = 0.0f;

  virtual int32 IsDoneWithSoundData() { return 1; }
  virtual void ReleaseSoundData() {}
  virtual int32 Init(ZORawSoundData* inData, float inVolume, float inPitch) = 0;
  virtual int32 QueueSoundData(ZORawSoundData* inData, float inVolume, float inPitch) = 0;
  virtual void Release() = 0;
  virtual int32 Play() = 0;
  virtual void Update() = 0;
  virtual void Pause() = 0;
  virtual void Stop() = 0;
  virtual int32 UsesSoundData(ZORawSoundData*) { return 0; }
  virtual void SetPitch(float inPitch) = 0;
  virtual void SetVolume(float inVolume) = 0;
  virtual void SetPlayPosition(float inSeconds) = 0;
  virtual float GetPlayPosition() { return mPlayPosition; }
  virtual void SetLoopCount(int32 inCount) = 0;
  virtual int32 HasVoice() { return 1; }
  virtual void SetPosition(const ZCVector3& inPosition) { mPosition = inPosition; }
  virtual void SetVelocity(const ZCVector3& inVelocity) { mVelocity = inVelocity; }
  virtual void SetRelativeToListener(int32 inIsRelative) { mIsRelativeToListener = inIsRelative; }
  virtual void SetPositional(int32 inIsPositional) { mIsPositional = inIsPositional; }
  virtual void SetUseDoppler(int32 inUseDoppler) { mUseDoppler = inUseDoppler; }
  virtual int32 IsPositional() { return mIsPositional; }
  virtual int32 GetState() = 0;
  virtual int32 IsPlaying() = 0;
  virtual int32 PrepareForDeletion() { return 1; }
  // At or below 0: the engine's default distance. Stored squared.
  virtual void SetMaxFalloffDistance(float inDistance);
  virtual ~ZUAudioSource() = default;

  // Voice-backed sources call this first in Update: a source out of range of listener 0 gives
  // its voice back and goes on counting time; back in range it plays again where it was.
  void UpdateVirtualState();
};

// One voice of a mixer layer with its own multipliers inside the layer.
struct ZCMixerVoice
{
  ZUAudioSource* mVoice;
  float mVolume;
  float mPitch;
};

// One layer of a mixer. Copying copies the entries, not the voices.
class ZUAudioSourceMixerBuffer
{
public:
  int32 mState = 0;
  ZUArray<ZCMixerVoice> mVoices;
  float mVolume = 1.0f;
  float mPitch = 1.0f;
  float mPlayPosition = 0.0f;
  ZCVector3 mPosition = ZCVector3(0.0f, 0.0f, 0.0f);
  ZCVector3 mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  int32 mIsRelativeToListener = 0;
  int32 mIsPositional = 0;

  virtual ~ZUAudioSourceMixerBuffer() = default;
  virtual int32 PrepareVoicesForDeletion();

  // Takes over a voice the caller made: its own volume and pitch become the entry's.
  void AddVoiceSource(ZUAudioSource* inVoice);
  // A new unregistered voice of the driver for the data; its index, or -1.
  int32 AddVoice(ZORawSoundData* inData, float inVolume, float inPitch);
  // Starts every voice; false when one failed (the layer is then stopped).
  bool Start();
};

class ZUAudioSourceMixer : public ZUAudioSource
{
public:
  int32 mState = 0;
  int32 mLoopCount = 1;
  int32 mPassesStarted = -1;
  ZUArray<ZUAudioSourceMixerBuffer> mBuffers;
  int32 mCurrentBuffer = -1;

  // A mixer with one empty layer.
  static ZUAudioSourceMixer* CreateMixer();
  int32 AddBuffer();

  int32 Init(ZORawSoundData* inData, float inVolume, float inPitch) override;
  int32 QueueSoundData(ZORawSoundData* inData, float inVolume, float inPitch) override;
  void Release() override;
  int32 Play() override;
  void Update() override;
  void Pause() override;
  void Stop() override;
  void SetPitch(float inPitch) override;
  void SetVolume(float inVolume) override;
  void SetPlayPosition(float inSeconds) override;
  void SetLoopCount(int32 inCount) override;
  void SetPosition(const ZCVector3& inPosition) override;
  void SetVelocity(const ZCVector3& inVelocity) override;
  void SetRelativeToListener(int32 inIsRelative) override;
  void SetPositional(int32 inIsPositional) override;
  int32 GetState() override { return mState; }
  int32 IsPlaying() override { return mState == EASS_Playing || mState == EASS_Virtual; }
  int32 PrepareForDeletion() override;
  ~ZUAudioSourceMixer() override;

private:
  void DeleteVoices();
};
