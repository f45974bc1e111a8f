/*
 * Carries Doppler changes and script toggles from sound entities to their ambient sound donk. The
 * entity's own flag holds the Doppler setting; loading, a member edit and SetUseDoppler push it on
 * when there is a donk to take it. A toggle first settles the donk's mIsActive, then moves the
 * audio source to match, after trying to create that source if the donk has none.
 */
#include "engine/world/SoundEntity.h"

#include "engine/audio/AmbientSound.h"
#include "engine/audio/AudioDriver.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Sounds.h"
#include "engine/mesh/DonkOwner.h"
#include "engine/script/Strudel.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/WideText.h"

ZREFL_DEFINE_CLASS(ZESoundEntity, ZESOUNDENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZESound, ZESOUND_MEMBERS)

void ZFSetDonkOwnerSoundSpriteColor(ZEEntity* inOwner, const ZCFloatColor& inColor)
{
  if (inOwner && inOwner->IsOfClass(ZESound::sClass))
    static_cast<ZESound*>(inOwner)->mSoundSpriteColor = inColor;
}

void ZESoundEntity::OnMemberVarChanged(const ZChar* inPath)
{
  if (inPath && ZFStrCmp(inPath, u"mShouldUseDopplerEffect") == 0 && mSound)
    mSound->SetUseDoppler(mShouldUseDopplerEffect);
  ZEEntity::OnMemberVarChanged(inPath);
}

void ZESoundEntity::PostLoad()
{
  if (mSound)
    mSound->SetUseDoppler(mShouldUseDopplerEffect);
  ZEEntity::PostLoad();
}

void ZESoundEntity::SetUseDoppler(int32 inUseDoppler)
{
  if (inUseDoppler == mShouldUseDopplerEffect)
    return;
  mShouldUseDopplerEffect = inUseDoppler;
  if (mSound)
    mSound->SetUseDoppler(inUseDoppler);
}

void ZESoundEntity::HandleStrudelOperation(ZOStrudelOperation* inOperation, int32 inInput, ZUArray<int32>* ioOutputs)
{
  // Runs before the operation's class is looked at, so an operation that is then handed to the
  // base class can create the source too.
  if (mSound && !mSound->mCorrespondingAudioSource && gAudioDriver && mMainDonk &&
      mMainDonk->IsOfClass(ZOAmbientSoundDonk::sClass))
  {
    // A donk that never entered the world plays its main donk's sound.
    ZOObject* sound = static_cast<ZOAmbientSoundDonk*>(mMainDonk)->mSound;
    if (sound && sound->IsOfClass(ZODerivedSound::sClass))
      mSound->mCorrespondingAudioSource = static_cast<ZODerivedSound*>(sound)->CreateSource(1, nullptr);
    // The donk keeps the source: the driver must not reclaim it once it stops.
    if (mSound->mCorrespondingAudioSource)
      mSound->mCorrespondingAudioSource->mShouldDeleteWhenDone = 0;
  }
  if (!inOperation || !inOperation->IsOfClass(ZOSOToggleEntity::sClass))
  {
    ZEEntity::HandleStrudelOperation(inOperation, inInput, ioOutputs);
    return;
  }
  if (!mSound)
    return;
  ZUAudioSource* source = mSound->mCorrespondingAudioSource;
  // Inputs other than 0 and 2 leave this at 0, which means off. Input 2 asks the source, not
  // mIsActive: a sound that has played to its end is started again, and a missing source counts as
  // not playing, which gives 1.
  int32 active = 0;
  if (inInput == 0)
    active = 1;
  else if (inInput == 2)
    active = (source && source->GetState() == EASS_Playing) ? 0 : 1;
  // Stored ahead of the driver and source check, so the wanted state is kept even when nothing can
  // play.
  mSound->mIsActive = active;
  if (!gAudioDriver || !source)
    return;
  const int32 state = source->GetState();
  if (active && state != EASS_Playing)
    source->Play();
  else if (!active && state == EASS_Playing)
  {
    if (mSound->mShouldRepeat)
      source->Pause();
    else
      source->Stop();
  }
}

void ZESound::PostLoad()
{
  if (!IsTemplate())
  {
    const ZUString name = GetDisplayName();
    ZFShowMessage(u"ZESound '%ls' is deprecated- please replace with an ZESoundEntity.", name.GetCString());
  }
  if (mMainDonk && mMainDonk->IsOfClass(ZOAmbientSoundDonk::sClass))
    static_cast<ZOAmbientSoundDonk*>(mMainDonk)->SetUseDoppler(mShouldUseDopplerEffect);
  ZEEntity::PostLoad();
}
