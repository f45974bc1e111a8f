// The audio driver as start-up, the engine tick and shutdown see it. The sound back end is not
// part of this build yet, so [Audio] UseAudio creates no driver and gAudioDriver stays null.
#pragma once

#include "foundation/core/ZarnithTypes.h"

#include "foundation/math/ZarnithMath.h"

class ZOObject;

// A playing sound: a voice of the driver.
class ZUAudioSource
{
public:
  virtual ~ZUAudioSource() {}
  virtual void SetVolume(float inVolume) = 0;
  virtual void SetStartOffset(float inSeconds) = 0;
  virtual void SetIsMusic(bool inIsMusic) = 0;
  virtual void Play() = 0;
  virtual void Stop() = 0;
};

class ZUAudioDriver
{
public:
  virtual ~ZUAudioDriver() {}
  // Prepares inVoiceCount voices; false when the system cannot be set up.
  virtual bool InitAudioSystem(int32 inVoiceCount) = 0;
  // Stops every source and frees the listeners.
  virtual void Shutdown() = 0;
  // A source playing inSound, or null when no voice can play it.
  virtual ZUAudioSource* CreateSource(ZOObject* inSound, bool inIsLooping) = 0;
  // Hands a stopped source back to the driver.
  virtual void ReleaseSource(ZUAudioSource* inSource) = 0;
  // Plays inSound once, not placed in the world; the source, or null when nothing plays.
  virtual ZUAudioSource* PlaySound(ZOObject* inSound, float inVolume, float inPitch)
  {
    (void)inSound;
    (void)inVolume;
    (void)inPitch;
    return nullptr;
  }
  // Plays inSound once at a place in the world, moving at inVelocity, heard up to
  // inFalloffDistance (0: the sound's own), with the source setting, volume, pitch and flag of
  // the caller; the source, or null when nothing plays.
  virtual ZUAudioSource* PlayPositionalSound(ZOObject* inSound, const ZCVector3& inLocation,
                                             const ZCVector3& inVelocity, float inFalloffDistance,
                                             int32 inSourceSetting, float inVolume, float inPitch, int32 inFlag)
  {
    (void)inSound;
    (void)inLocation;
    (void)inVelocity;
    (void)inFalloffDistance;
    (void)inSourceSetting;
    (void)inVolume;
    (void)inPitch;
    (void)inFlag;
    return nullptr;
  }
  // The volume scalers of music and of effects (the players' settings).
  virtual void SetMusicVolume(float inVolume) { (void)inVolume; }
  virtual void SetEffectsVolume(float inVolume) { (void)inVolume; }
};

extern ZUAudioDriver* gAudioDriver;

void ZFCreateAudioDriver();
// Deletes gAudioDriver and clears it; nothing when there is none.
void ZFDeleteAudioDriver();
// The per-frame audio update (engine tick).
void ZFUpdateAudio();
