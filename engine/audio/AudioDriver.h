// The audio driver: the one door from the rest of the engine to sound. The base keeps what every
// back end shares: the listener table, the registered sources (which it reclaims when they are
// done), the music and effects volumes, the two global volume modifiers of the configuration
// (settings only: nothing here multiplies by them) and the play helpers gameplay calls. A back
// end adds the device and the voices. gAudioDriver is null when audio is off; every caller then
// skips its sound work.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/math/ZarnithMath.h"

class ZOObject;
class ZORawSoundData;
class ZUAudioSource;

// A listener: where it is, how it moves and which way it faces.
struct ZUEars
{
  ZCVector3 mPosition = ZCVector3(0.0f, 0.0f, 0.0f);
  ZCVector3 mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  ZCVector3 mFront = ZCVector3(0.0f, 0.0f, -1.0f);
  ZCVector3 mTop = ZCVector3(0.0f, 1.0f, 0.0f);
};

class ZUAudioDriver
{
public:
  ZUArray<ZUEars*> mListeners;
  int32 mVoiceCount = 0;
  float mGlobalPositionalVolumeModifier = 1.0f;
  float mGlobalNonPositionalVolumeModifier = 1.0f;
  ZUArray<ZUAudioSource*> mSources;
  float mMusicVolume = 1.0f;
  float mEffectsVolume = 1.0f;
  // The local brain's volume scalers as a script put them aside, to be given back later.
  float mCachedSFXVolume = 1.0f;
  float mCachedSPMusicVolume = 1.0f;
  float mCachedMPMusicVolume = 1.0f;

  ZUAudioDriver() = default;
  ZUAudioDriver(const ZUAudioDriver&) = delete;
  ZUAudioDriver& operator=(const ZUAudioDriver&) = delete;

  // Opens four default listeners at the front of the table and reads the modifiers; returns 1.
  virtual int32 InitAudioSystem(int32 inVoiceCount);
  // Frees every listener.
  virtual void Shutdown();
  virtual void Tick() { UpdateSources(); }
  virtual ~ZUAudioDriver();
  // A source playing the data; only a back end makes one. With inShouldRegister the driver
  // tracks and reclaims it.
  virtual ZUAudioSource* CreateSource(ZORawSoundData* inData, float inVolume, float inPitch,
                                      int32 inShouldRegister);
  virtual int32 GetActiveVoiceCount() { return 0; }
  virtual void SetActiveListener(int32) {}
  virtual void PauseAllSources();
  virtual void ResumePausedSources();
  // Updates every registered source and destroys those done with their deletion flag set.
  virtual void UpdateSources();
  virtual void OnSourcesUpdated() {}
  virtual void StopAllSources();
  // Spares music and sources of sounds that pretend to be background music.
  virtual void StopAllSoundEffects();
  // Nothing for a source that is not registered.
  virtual void DestroySource(ZUAudioSource* inSource);
  virtual void DestroyAllSources();
  // Nothing for an index outside the table.
  virtual void SetEars(int32 inIndex, const ZUEars& inEars);
  virtual void RunSelfTest() {}

  // One-shot or looping play of a sound object (a ZODerivedSound); null when nothing plays.
  ZUAudioSource* PlaySound(ZOObject* inSound, float inVolume, float inPitch, int32 inShouldDeleteWhenDone);
  ZUAudioSource* PlayPositionalSound(ZOObject* inSound, const ZCVector3& inPosition,
                                     const ZCVector3& inVelocity, float inMaxFalloffDistance,
                                     int32 inIsRelativeToListener, float inVolume, float inPitch,
                                     int32 inShouldDeleteWhenDone);
  // Non-positional play of raw data through a registered source; null without a driver, data
  // or source. The volume and pitch become the queued buffer's multipliers.
  ZUAudioSource* PlayRawSound(ZORawSoundData* inData, float inVolume, float inPitch, int32 inShouldDeleteWhenDone);
  // Mono data only; the volume and pitch become the queued buffer's multipliers.
  ZUAudioSource* PlayPositionalRawSound(ZORawSoundData* inData, const ZCVector3& inPosition,
                                        const ZCVector3& inVelocity, float inMaxFalloffDistance,
                                        int32 inIsRelativeToListener, float inVolume, float inPitch,
                                        int32 inShouldDeleteWhenDone);
  void RegisterSource(ZUAudioSource* inSource);
  // Returns once no registered source holds the data any more.
  void StopSourcesUsingSoundData(ZORawSoundData* inData);
  void SetMusicVolume(float inVolume);
  void SetEffectsVolume(float inVolume);
  float GetSquaredDistanceToListener(int32 inListenerIndex, const ZCVector3& inPoint) const;
  int32 IsWithinRange(int32 inListenerIndex, const ZCVector3& inPoint, float inMaxDistanceSquared,
                      int32 inIsRelativeToListener) const;

private:
  // The designer message for an object that is not a sound.
  static void ComplainNotASound(ZOObject* inObject);
  // A new source of inSound at that volume and pitch, or null (no driver, not a sound, no source).
  static ZUAudioSource* CreateSoundSource(ZOObject* inSound, float inVolume, float inPitch,
                                          int32 inShouldDeleteWhenDone);
};

extern ZUAudioDriver* gAudioDriver;

// Creates the back end (the platform layer defines it) and stores it in gAudioDriver; the
// driver starts its device in InitAudioSystem.
void ZFCreateAudioDriver();
// Deletes gAudioDriver and clears it; nothing when there is none.
void ZFDeleteAudioDriver();
// The per-frame audio update (engine tick): the driver's Tick.
void ZFUpdateAudio();
