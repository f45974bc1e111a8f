// The entities designers place to hold an ambient sound donk (engine/audio/AmbientSound.h):
// ZESoundEntity, which the toggle script operation switches on and off, and ZESound, its
// deprecated predecessor, kept loadable.
#pragma once

#include "engine/world/Entities.h"
#include "foundation/object/Reflection.h"

class ZOAmbientSoundDonk;

// mSound: the entity's sound donk.
#define ZESOUNDENTITY_MEMBERS(X)                                          \
  X(Member, ZOAmbientSoundDonk*, mSound, ZREFL_CLASS(ZOAmbientSoundDonk), 0x0) \
  X(Member, int32, mShouldUseDopplerEffect, ZREFL_PRIM(Bool), 0x0)

class ZESoundEntity : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZESOUNDENTITY_MEMBERS)

  ZESoundEntity() : mSound(nullptr), mShouldUseDopplerEffect(0) {}

  // "mShouldUseDopplerEffect" reaches the donk, then the entity's handling.
  void OnMemberVarChanged(const ZChar* inPath) override;
  // The Doppler switch reaches the donk, then the entity's loading.
  void PostLoad() override;
  // ZOSOToggleEntity: mode 0 on, 1 off, 2 the opposite of whether the source plays. Switching
  // off pauses a repeating sound (it resumes where it was) and stops any other. Other operations
  // go to the entity.
  void HandleStrudelOperation(ZOStrudelOperation* inOperation, int32 inInput, ZUArray<int32>* ioOutputs) override;
  // Stores and pushes a changed value to the donk.
  virtual void SetUseDoppler(int32 inUseDoppler);

  ZREFL_REFLECTED_CLASS(ZESoundEntity)
};

// mSoundSprite: the editor sprite that shows the sound. mSoundSpriteColor is the colour the sound
// donk's loudness gives it, kept here (never stored) until sprites carry a colour themselves.
#define ZESOUND_MEMBERS(X)                                                    \
  X(Member, ZOVisibleDonk*, mSoundSprite, ZREFL_CLASS(ZOVisibleDonk), 0x0)       \
  X(Member, int32, mShouldUseDopplerEffect, ZREFL_PRIM(Bool), 0x0)               \
  X(Member, ZCFloatColor, mSoundSpriteColor, ZREFL_RECORD(ZCFloatColor), 0x1)

class ZESound : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZESOUND_MEMBERS)

  ZESound() : mSoundSprite(nullptr), mShouldUseDopplerEffect(0), mSoundSpriteColor(1.0f, 1.0f, 1.0f, 1.0f) {}

  // Loading a placed one (not a template) says it is deprecated in a message box; the Doppler
  // switch reaches an ambient sound main donk; then the entity's loading.
  void PostLoad() override;

  ZREFL_REFLECTED_CLASS(ZESound)
};
