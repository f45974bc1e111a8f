// A placed sound: the ambient sound donk owns one registered source made from its sound, keeps
// it at the donk's world position every frame and starts, repeats, pauses or stops it from its
// active flag. Ships drive the same donk through its setters for engine and other looping
// sounds; the sound entities that designers place hold one (engine/world/SoundEntity.h).
#pragma once

#include "engine/mesh/Donks.h"
#include "foundation/object/Reflection.h"

class ZUAudioSource;

// mSound must be a ZODerivedSound; it is registered as a plain object reference because data
// may point it at something else (a raw sound data object), which is reported, not played.
// mCorrespondingAudioSource is a run-time value, never stored: the driver owns the source.
#define ZOAMBIENTSOUNDDONK_MEMBERS(X)                                                     \
  X(Member, int32, mIsActive, ZREFL_PRIM(Bool), 0x0)                                         \
  X(Member, float, mLoudness, ZREFL_PRIM(Float), 0x0)                                        \
  X(Member, ZUAudioSource*, mCorrespondingAudioSource, ZREFL_PRIM(PtrMirror), 0x1)           \
  X(Member, ZOObject*, mSound, ZREFL_CLASS(ZOObject), 0x0)                                   \
  X(Member, int32, mShouldRepeat, ZREFL_PRIM(Bool), 0x0)                                     \
  X(Member, float, mRange, ZREFL_PRIM(Float), 0x0)                                           \
  X(Member, int32, mShouldUseDopplerEffect, ZREFL_PRIM(Bool), 0x0)

class ZOAmbientSoundDonk : public ZOVisibleDonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZOAMBIENTSOUNDDONK_MEMBERS)

  ZOAmbientSoundDonk()
      : mIsActive(0), mLoudness(0.0f), mCorrespondingAudioSource(nullptr), mSound(nullptr), mShouldRepeat(0),
        mRange(0.0f), mShouldUseDopplerEffect(0)
  {
  }

  // The base, then the source is made.
  void AddToWorld() override;
  // The source is destroyed through the driver, then the base.
  void RemoveFromWorld() override;
  // Follows the donk's world position; active: a stopped, new or paused source is played again
  // when the donk repeats; inactive: a playing source stops.
  void Tick() override;

  // The owner's sound sprite (when the owner is a ZESound) takes the colour of the loudness.
  virtual void UpdateSoundSprite();
  // Only stored: the next update acts on it.
  virtual void SetActive(int32 inIsActive) { mIsActive = inIsActive; }
  virtual void SetLoudness(float inLoudness);
  // Not stored: the source's pitch.
  virtual void SetPitch(float inPitch);
  virtual void SetUseDoppler(int32 inUseDoppler);

  // Builds the registered source from mSound (nothing without a sound or a driver; a sound that
  // is not a ZODerivedSound is logged). mLoudness is not applied here.
  void CreateAudioSource();
  int32 IsActive() const { return mIsActive; }
  float GetLoudness() const { return mLoudness; }

  ZREFL_REFLECTED_CLASS(ZOAmbientSoundDonk)
};
