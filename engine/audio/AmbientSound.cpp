/*
 * Ties one positional audio source to a donk's time in the world: it is created on entry, follows
 * the donk's transform and active flag each tick, and is destroyed on removal. The source pointer
 * may be null throughout, when there is no driver, no usable sound or creation failed, so each use
 * tests it first.
 */
#include "engine/audio/AmbientSound.h"

#include "engine/audio/AudioDriver.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Sounds.h"
#include "engine/mesh/DonkOwner.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/TextWriter.h"

ZREFL_DEFINE_CLASS(ZOAmbientSoundDonk, ZOAMBIENTSOUNDDONK_MEMBERS)

void ZOAmbientSoundDonk::CreateAudioSource()
{
  if (!mSound || !gAudioDriver)
    return;
  // Guards the static_cast below; a sound of another class is reported and the donk stays silent.
  if (!mSound->IsOfClass(ZODerivedSound::sClass))
  {
    ZFPrintf(gTextWriter,
             u"DESGINER:\n\nThe sound donk %ls has an incorrect mSound (probably an ZORawSoundData); please fix it to "
             u"point to an ZOSound!",
             GetFullPath().GetCString());
    return;
  }
  mCorrespondingAudioSource = static_cast<ZODerivedSound*>(mSound)->CreateSource(1, nullptr);
  if (!mCorrespondingAudioSource)
    return;
  // The donk keeps this pointer and uses it every tick, so the source must not delete itself when
  // it finishes; RemoveFromWorld destroys it.
  mCorrespondingAudioSource->mShouldDeleteWhenDone = 0;
  mCorrespondingAudioSource->SetPosition(mObjectToWorld.GetTranslation());
  mCorrespondingAudioSource->SetMaxFalloffDistance(mRange);
  mCorrespondingAudioSource->SetPositional(1);
  mCorrespondingAudioSource->SetUseDoppler(mShouldUseDopplerEffect);
  if (mIsActive && !gIsEditor)
    mCorrespondingAudioSource->Play();
}

void ZOAmbientSoundDonk::AddToWorld()
{
  ZOVisibleDonk::AddToWorld();
  CreateAudioSource();
}

void ZOAmbientSoundDonk::RemoveFromWorld()
{
  if (mCorrespondingAudioSource)
  {
    if (gAudioDriver)
      gAudioDriver->DestroySource(mCorrespondingAudioSource);
    // Cleared even when the driver is already gone, so that no later call touches the old source.
    mCorrespondingAudioSource = nullptr;
  }
  ZOVisibleDonk::RemoveFromWorld();
}

void ZOAmbientSoundDonk::Tick()
{
  if (gAudioDriver && mCorrespondingAudioSource)
  {
    ZUAudioSource* source = mCorrespondingAudioSource;
    source->SetPosition(mObjectToWorld.GetTranslation());
    const int32 state = source->GetState();
    if (mIsActive)
    {
      // Playing (2) and virtual (4) sources carry on; a finished one-shot stays finished.
      if ((state == EASS_New || state == EASS_Stopped || state == EASS_Paused) && mShouldRepeat)
        source->Play();
    }
    else if (source->IsPlaying())
    {
      source->Stop();
    }
  }
  ZOVisibleDonk::Tick();
}

void ZOAmbientSoundDonk::UpdateSoundSprite()
{
  // Maps loudness 0.5 to 0 and 3.5 to 1: 0.5 gives the colour (0, 1, 1), 2.0 gives (0.5, 0.5, 1)
  // and 3.5 gives (1, 0, 1). Values outside that range are not clamped here.
  const float x = (mLoudness - 0.5f) / 3.0f;
  ZFSetDonkOwnerSoundSpriteColor(mOwner, ZCFloatColor(x, 1.0f - x, 1.0f, 1.0f));
}

void ZOAmbientSoundDonk::SetLoudness(float inLoudness)
{
  mLoudness = inLoudness;
  if (mCorrespondingAudioSource)
    mCorrespondingAudioSource->SetVolume(inLoudness);
}

void ZOAmbientSoundDonk::SetPitch(float inPitch)
{
  // Pitch goes only to the live source and is not stored in the donk.
  if (mCorrespondingAudioSource)
    mCorrespondingAudioSource->SetPitch(inPitch);
}

void ZOAmbientSoundDonk::SetUseDoppler(int32 inUseDoppler)
{
  // Stored first, so a source created later by CreateAudioSource picks it up too.
  mShouldUseDopplerEffect = inUseDoppler;
  if (mCorrespondingAudioSource)
    mCorrespondingAudioSource->SetUseDoppler(inUseDoppler);
}
