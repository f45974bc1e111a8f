/*
 * Tracks the registered sources from creation to reclaiming, without touching a device. A play
 * helper makes a source, sets it up and starts it; after that ZFUpdateAudio drives Tick and
 * UpdateSources, which destroys flagged sources once they have stopped. The base CreateSource
 * gives null, so raw data plays only through a back end that overrides it. The bulk calls walk
 * mSources, so an unregistered source is out of their reach. InitAudioSystem must run before
 * distances are measured, because it makes the listeners.
 */
#include "engine/audio/AudioDriver.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/RawSoundData.h"
#include "engine/audio/Sounds.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"
#include "foundation/platform/PlatformFunctions.h"

ZUAudioDriver* gAudioDriver = nullptr;

int32 ZUAudioDriver::InitAudioSystem(int32 inVoiceCount)
{
  // The new listeners take indexes 0 to 3; the falloff check of the sources reads listener 0
  // without testing that it exists.
  mListeners.InsertSlots(0, 4);
  for (int32 i = 0; i < 4; ++i)
    mListeners[i] = new ZUEars();
  mMusicVolume = 1.0f;
  mEffectsVolume = 1.0f;
  mGlobalPositionalVolumeModifier =
      gIniCache.GetFloat(u"Config", u"Audio", u"GlobalPositionalVolumeModifier", 1.0f);
  mGlobalNonPositionalVolumeModifier =
      gIniCache.GetFloat(u"Config", u"Audio", u"GlobalNonPositionalVolumeModifier", 1.0f);
  mVoiceCount = inVoiceCount;
  return 1;
}

void ZUAudioDriver::Shutdown()
{
  for (ZUEars* ears : mListeners)
    delete ears;
  // The table is emptied because the destructor calls Shutdown again, and pointers left here would
  // be deleted twice.
  mListeners.Reset();
}

ZUAudioDriver::~ZUAudioDriver()
{
  // Inside this destructor the virtual call runs the base version, so a back end has to close its
  // device before this point.
  Shutdown();
  mListeners.Clear();
  // Drops only the pointers; sources still registered are deleted by DestroyAllSources, which has
  // to run earlier.
  mSources.Clear();
}

ZUAudioSource* ZUAudioDriver::CreateSource(ZORawSoundData*, float, float, int32)
{
  return nullptr;
}

void ZUAudioDriver::PauseAllSources()
{
  for (ZUAudioSource* source : mSources)
    source->Pause();
}

void ZUAudioDriver::ResumePausedSources()
{
  for (ZUAudioSource* source : mSources)
    if (source->GetState() == EASS_Paused)
      source->Play();
}

void ZUAudioDriver::UpdateSources()
{
  // With sources A, B and C, destroying A at index 0 moves C there and leaves a length of 2;
  // stepping back makes the next pass visit C. The length is read on each pass because it can
  // shrink.
  for (int32 i = 0; i < mSources.GetLength(); ++i)
  {
    ZUAudioSource* source = mSources[i];
    source->Update();
    // Only EASS_Stopped counts as done: a new, paused or virtual source stays registered even with
    // the flag set.
    if (source->mShouldDeleteWhenDone && source->GetState() == EASS_Stopped)
    {
      DestroySource(source);
      // The last entry moved into this slot.
      --i;
    }
  }
  OnSourcesUpdated();
}

void ZUAudioDriver::StopAllSources()
{
  for (ZUAudioSource* source : mSources)
    source->Stop();
}

void ZUAudioDriver::StopAllSoundEffects()
{
  for (ZUAudioSource* source : mSources)
    if (!source->mIsMusic && !source->mPretendsToBeBackgroundMusic)
      source->Stop();
}

void ZUAudioDriver::DestroySource(ZUAudioSource* inSource)
{
  const int32 index = mSources.Find(inSource);
  if (index < 0)
    return;
  if (inSource->PrepareForDeletion())
    delete inSource;
  mSources[index] = mSources.GetLast();
  mSources.SetLength(mSources.GetLength() - 1);
}

void ZUAudioDriver::DestroyAllSources()
{
  // DestroySource is not used here because it reorders and shortens the array this loop is
  // walking.
  for (ZUAudioSource* source : mSources)
  {
    if (!source)
      continue;
    source->Stop();
    source->PrepareForDeletion();
    delete source;
  }
  mSources.Clear();
}

void ZUAudioDriver::SetEars(int32 inIndex, const ZUEars& inEars)
{
  if (inIndex >= 0 && inIndex < mListeners.GetLength())
    *mListeners[inIndex] = inEars;
}

void ZUAudioDriver::ComplainNotASound(ZOObject* inObject)
{
  const ZUString path = ZOObject::GetFullPath(inObject);
  static const ZChar kFormat[] =
      u"DESGINER:\n\nSomething tried to play %ls which is an ZORawSoundData, but we actually want an "
      u"ZOSound! "
      u"Please fix it!";
  ZFShowMessage(kFormat, path.GetCString());
  ZFPrintf(gTextWriter, kFormat, path.GetCString());
}

ZUAudioSource* ZUAudioDriver::CreateSoundSource(ZOObject* inSound, float inVolume, float inPitch,
                                                int32 inShouldDeleteWhenDone)
{
  if (!gAudioDriver || !inSound)
    return nullptr;
  // This test has to come before the static_cast below, which checks nothing at run time.
  if (!inSound->IsOfClass(ZODerivedSound::sClass))
  {
    ComplainNotASound(inSound);
    return nullptr;
  }
  ZUAudioSource* source = static_cast<ZODerivedSound*>(inSound)->CreateSource(1, nullptr);
  if (!source)
    return nullptr;
  source->SetVolume(inVolume);
  source->SetPitch(inPitch);
  source->mShouldDeleteWhenDone = inShouldDeleteWhenDone;
  return source;
}

// With the deletion flag set, the returned pointer is good only until the UpdateSources call that
// finds the source stopped. With the flag clear, the source stays registered until it is destroyed
// explicitly.
ZUAudioSource* ZUAudioDriver::PlaySound(ZOObject* inSound, float inVolume, float inPitch,
                                        int32 inShouldDeleteWhenDone)
{
  ZUAudioSource* source = CreateSoundSource(inSound, inVolume, inPitch, inShouldDeleteWhenDone);
  if (!source)
    return nullptr;
  source->SetPositional(0);
  source->SetPosition(ZCVector3(0.0f, 0.0f, 0.0f));
  source->SetVelocity(ZCVector3(0.0f, 0.0f, 0.0f));
  source->Play();
  return source;
}

ZUAudioSource* ZUAudioDriver::PlayPositionalSound(ZOObject* inSound, const ZCVector3& inPosition,
                                                  const ZCVector3& inVelocity, float inMaxFalloffDistance,
                                                  int32 inIsRelativeToListener, float inVolume, float inPitch,
                                                  int32 inShouldDeleteWhenDone)
{
  ZUAudioSource* source = CreateSoundSource(inSound, inVolume, inPitch, inShouldDeleteWhenDone);
  if (!source)
    return nullptr;
  source->SetPositional(1);
  source->SetRelativeToListener(inIsRelativeToListener);
  source->SetPosition(inPosition);
  source->SetVelocity(inVelocity);
  source->SetMaxFalloffDistance(inMaxFalloffDistance);
  source->Play();
  return source;
}

ZUAudioSource* ZUAudioDriver::PlayRawSound(ZORawSoundData* inData, float inVolume, float inPitch,
                                           int32 inShouldDeleteWhenDone)
{
  if (!gAudioDriver || !inData)
    return nullptr;
  // The last argument registers the source; without it UpdateSources would neither advance nor
  // reclaim it.
  ZUAudioSource* source = CreateSource(inData, inVolume, inPitch, 1);
  if (!source)
    return nullptr;
  source->SetPositional(0);
  source->mShouldDeleteWhenDone = inShouldDeleteWhenDone;
  source->Play();
  return source;
}

ZUAudioSource* ZUAudioDriver::PlayPositionalRawSound(ZORawSoundData* inData, const ZCVector3& inPosition,
                                                     const ZCVector3& inVelocity, float inMaxFalloffDistance,
                                                     int32 inIsRelativeToListener, float inVolume,
                                                     float inPitch, int32 inShouldDeleteWhenDone)
{
  if (!gAudioDriver || !inData || inData->mChannelCount != 1)
    return nullptr;
  ZUAudioSource* source = CreateSource(inData, inVolume, inPitch, 1);
  if (!source)
    return nullptr;
  source->SetPositional(1);
  source->SetRelativeToListener(inIsRelativeToListener);
  source->mShouldDeleteWhenDone = inShouldDeleteWhenDone;
  source->SetPosition(inPosition);
  source->SetVelocity(inVelocity);
  // A distance of 0, which animation event sounds pass, selects the engine's default in the base
  // SetMaxFalloffDistance.
  source->SetMaxFalloffDistance(inMaxFalloffDistance);
  source->Play();
  return source;
}

void ZUAudioDriver::RegisterSource(ZUAudioSource* inSource)
{
  // A second entry for the same source would outlast DestroySource, which removes one entry, and
  // leave a dangling pointer.
  mSources.AddUnique(inSource);
}

void ZUAudioDriver::StopSourcesUsingSoundData(ZORawSoundData* inData)
{
  if (!gAudioDriver)
    return;
  // All users of the data are told to let go before the second loop waits for any of them, so they
  // wind down together. The wait blocks the calling thread.
  for (ZUAudioSource* source : mSources)
  {
    if (source->UsesSoundData(inData))
    {
      source->ReleaseSoundData();
      source->Stop();
    }
  }
  for (ZUAudioSource* source : mSources)
    if (source->UsesSoundData(inData))
      while (!source->IsDoneWithSoundData())
        ZFSleep(1);
}

void ZUAudioDriver::SetMusicVolume(float inVolume)
{
  mMusicVolume = inVolume;
  // Each music source gets its own mVolume again, not inVolume, so its SetVolume runs once more
  // after mMusicVolume has changed.
  for (ZUAudioSource* source : mSources)
    if (source->mIsMusic)
      source->SetVolume(source->mVolume);
}

void ZUAudioDriver::SetEffectsVolume(float inVolume)
{
  mEffectsVolume = inVolume;
  for (ZUAudioSource* source : mSources)
    if (!source->mIsMusic)
      source->SetVolume(source->mVolume);
}

float ZUAudioDriver::GetSquaredDistanceToListener(int32 inListenerIndex, const ZCVector3& inPoint) const
{
  const ZCVector3& listener = mListeners[inListenerIndex]->mPosition;
  const float dx = inPoint.mX - listener.mX;
  const float dy = inPoint.mY - listener.mY;
  const float dz = inPoint.mZ - listener.mZ;
  return dx * dx + dy * dy + dz * dz;
}

int32 ZUAudioDriver::IsWithinRange(int32 inListenerIndex, const ZCVector3& inPoint,
                                   float inMaxDistanceSquared, int32 inIsRelativeToListener) const
{
  // A relative point already is the offset from the listener, so the listener is not read. Squares
  // are compared to avoid a root: an offset of (3, 4, 0) gives 25, which is just in range for a
  // maximum distance of 5, passed as 25.
  ZCVector3 offset = inPoint;
  if (!inIsRelativeToListener)
  {
    const ZCVector3& listener = mListeners[inListenerIndex]->mPosition;
    offset = ZCVector3(listener.mX - inPoint.mX, listener.mY - inPoint.mY, listener.mZ - inPoint.mZ);
  }
  return offset.mX * offset.mX + offset.mY * offset.mY + offset.mZ * offset.mZ <= inMaxDistanceSquared ? 1
                                                                                                       : 0;
}

void ZFDeleteAudioDriver()
{
  delete gAudioDriver;
  gAudioDriver = nullptr;
}

void ZFUpdateAudio()
{
  if (gAudioDriver)
    gAudioDriver->Tick();
}
