// The audio driver as start-up, the engine tick and shutdown see it. The sound back end is not
// part of this build yet, so [Audio] UseAudio creates no driver and gAudioDriver stays null.
#pragma once

#include "foundation/core/ZarnithTypes.h"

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
