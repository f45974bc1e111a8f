/*
 * Moves sources between playing and virtual by their distance from the listener, and builds
 * sequences out of several voices. In a mixer, Play starts one layer, and Update advances its
 * voices, notices when all have stopped and starts the next layer or the next pass. Each setter
 * stores its value in the mixer and hands it down to the voices present at that moment, so layers
 * should be filled before the mixer is placed or tuned.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioDriver.h"
#include "foundation/core/FrameClock.h"

#include <new>

float (*gGetDefaultSoundMaxFalloffDistance)() = nullptr;

void ZUAudioSource::SetMaxFalloffDistance(float inDistance)
{
  // If the hook is missing too, the result is 0, which makes UpdateVirtualState skip the range
  // check. A distance of 50 is stored as 2500.
  if (inDistance <= 0.0f)
    inDistance = gGetDefaultSoundMaxFalloffDistance ? gGetDefaultSoundMaxFalloffDistance() : 0.0f;
  mMaxFalloffDistanceSquared = inDistance * inDistance;
}

void ZUAudioSource::UpdateVirtualState()
{
  if (mMaxFalloffDistanceSquared <= 0.0f || !gAudioDriver)
    return;
  const int32 state = GetState();
  if (state == EASS_Virtual)
  {
    if (mShouldDeleteWhenDone)
    {
      // Only a source that is deleted when done runs out while virtual. With a duration of 3
      // seconds, a position of 2.5 and a frame of 0.6, it reaches 3.1, is held at 3 and stops; the
      // return keeps it from being played again below.
      mPlayPosition += gFrameDeltaTime;
      if (mDuration <= mPlayPosition)
      {
        mPlayPosition = mDuration;
        Stop();
        return;
      }
    }
    if (gAudioDriver->IsWithinRange(0, mPosition, mMaxFalloffDistanceSquared, mIsRelativeToListener))
      Play();
  }
  else if (state == EASS_Playing &&
           !gAudioDriver->IsWithinRange(0, mPosition, mMaxFalloffDistanceSquared, mIsRelativeToListener))
  {
    // The position is read before Stop, while the source is still playing.
    const float position = GetPlayPosition();
    mPlayPosition = position < mDuration ? position : mDuration;
    Stop();
    mIsVirtual = 1;
  }
}

// ---- Layers ----

int32 ZUAudioSourceMixerBuffer::PrepareVoicesForDeletion()
{
  for (ZCMixerVoice& entry : mVoices)
    entry.mVoice->PrepareForDeletion();
  return 1;
}

void ZUAudioSourceMixerBuffer::AddVoiceSource(ZUAudioSource* inVoice)
{
  mVoices.Append({inVoice, inVoice->mVolume, inVoice->mPitch});
  // The mixer decides when its voices are deleted, so the flag is cleared. That also turns off the
  // time counting in UpdateVirtualState for the voice.
  inVoice->mShouldDeleteWhenDone = 0;
}

int32 ZUAudioSourceMixerBuffer::AddVoice(ZORawSoundData* inData, float inVolume, float inPitch)
{
  if (!gAudioDriver)
    return -1;
  ZUAudioSource* voice = gAudioDriver->CreateSource(inData, inVolume, inPitch, 0);
  if (!voice)
    return -1;
  voice->mShouldDeleteWhenDone = 0;
  mVoices.Append({voice, inVolume, inPitch});
  return mVoices.GetLastIndex();
}

bool ZUAudioSourceMixerBuffer::Start()
{
  mState = EASS_Playing;
  bool started = true;
  // One failure does not end the loop; the remaining voices are tried and then all are stopped
  // together, so no part of a layer sounds alone.
  for (ZCMixerVoice& entry : mVoices)
    if (!entry.mVoice->Play())
      started = false;
  if (!started)
  {
    mState = EASS_Stopped;
    for (ZCMixerVoice& entry : mVoices)
      entry.mVoice->Stop();
  }
  return started;
}

// ---- The mixer ----

ZUAudioSourceMixer* ZUAudioSourceMixer::CreateMixer()
{
  ZUAudioSourceMixer* mixer = new ZUAudioSourceMixer();
  mixer->AddBuffer();
  return mixer;
}

int32 ZUAudioSourceMixer::AddBuffer()
{
  // AddEmpty supplies only the slot; the constructor has to run in it before the layer's array and
  // virtual functions can be used.
  new (mBuffers.AddEmpty()) ZUAudioSourceMixerBuffer();
  return mBuffers.GetLastIndex();
}

int32 ZUAudioSourceMixer::Init(ZORawSoundData* inData, float inVolume, float inPitch)
{
  AddBuffer();
  mBuffers[0].AddVoice(inData, inVolume, inPitch);
  mVolume = inVolume;
  return 0;
}

int32 ZUAudioSourceMixer::QueueSoundData(ZORawSoundData* inData, float inVolume, float inPitch)
{
  // A layer of its own makes the data play after what is already queued. If no voice can be made,
  // the empty layer stays and is passed over at the next Update.
  const int32 layer = AddBuffer();
  return mBuffers[layer].AddVoice(inData, inVolume, inPitch);
}

void ZUAudioSourceMixer::DeleteVoices()
{
  for (ZUAudioSourceMixerBuffer& layer : mBuffers)
  {
    for (ZCMixerVoice& entry : layer.mVoices)
    {
      entry.mVoice->PrepareForDeletion();
      delete entry.mVoice;
    }
    // Emptying the lists lets the destructor call this again after PrepareForDeletion without
    // deleting a voice twice.
    layer.mVoices.Clear();
  }
  mBuffers.Clear();
}

void ZUAudioSourceMixer::Release()
{
  DeleteVoices();
  mState = EASS_New;
}

int32 ZUAudioSourceMixer::PrepareForDeletion()
{
  DeleteVoices();
  return 1;
}

ZUAudioSourceMixer::~ZUAudioSourceMixer()
{
  DeleteVoices();
}

int32 ZUAudioSourceMixer::Play()
{
  if (mState == EASS_Playing)
    return 1;
  // From a stop the index goes from -1 to 0; after a pause it is kept, so the current layer goes
  // on.
  if (mState != EASS_Paused)
    ++mCurrentBuffer;
  // Set before the layer starts, because Stop does nothing unless the mixer is playing or paused,
  // and a failed start relies on it.
  mState = EASS_Playing;
  const bool started = !mBuffers.IsValidIndex(mCurrentBuffer) || mBuffers[mCurrentBuffer].Start();
  if (!started)
  {
    Stop();
    mCurrentBuffer = -1;
    return 0;
  }
  ++mPassesStarted;
  return 1;
}

void ZUAudioSourceMixer::Update()
{
  if (mState != EASS_Playing)
    return;
  for (ZUAudioSourceMixerBuffer& layer : mBuffers)
  {
    if (layer.mState != EASS_Playing)
      continue;
    bool allStopped = true;
    for (ZCMixerVoice& entry : layer.mVoices)
    {
      entry.mVoice->Update();
      // A paused or virtual voice keeps its layer open; a layer without voices ends at once.
      if (entry.mVoice->GetState() != EASS_Stopped)
        allStopped = false;
    }
    if (allStopped)
      layer.mState = EASS_Stopped;
  }
  if (!mBuffers.IsValidIndex(mCurrentBuffer) || mBuffers[mCurrentBuffer].mState != EASS_Stopped)
    return;
  if (mCurrentBuffer < mBuffers.GetLastIndex())
  {
    ++mCurrentBuffer;
    if (!mBuffers[mCurrentBuffer].Start())
    {
      // A layer that cannot start ends the mixer, as a failed Play does.
      Stop();
      mCurrentBuffer = -1;
    }
    return;
  }
  mCurrentBuffer = -1;
  // Play returns early for a playing mixer, so the state has to change before the next pass can
  // start.
  mState = EASS_Stopped;
  // mPassesStarted is 0 during the first pass. With mLoopCount 3 the passes end at 0, 1 and 2, and
  // 2 >= 2 ends the sequence; with 0 it repeats without end.
  if (mLoopCount > 0 && mPassesStarted >= mLoopCount - 1)
    mPassesStarted = -1;
  else
    Play();
}

void ZUAudioSourceMixer::Pause()
{
  mState = EASS_Paused;
  for (ZUAudioSourceMixerBuffer& layer : mBuffers)
  {
    layer.mState = EASS_Paused;
    for (ZCMixerVoice& entry : layer.mVoices)
      entry.mVoice->Pause();
  }
}

void ZUAudioSourceMixer::Stop()
{
  if (mState != EASS_Playing && mState != EASS_Paused)
    return;
  mState = EASS_Stopped;
  if (mBuffers.IsValidIndex(mCurrentBuffer))
  {
    ZUAudioSourceMixerBuffer& layer = mBuffers[mCurrentBuffer];
    layer.mState = EASS_Stopped;
    for (ZCMixerVoice& entry : layer.mVoices)
      entry.mVoice->Stop();
  }
  mCurrentBuffer = -1;
  mPassesStarted = -1;
}

void ZUAudioSourceMixer::SetVolume(float inVolume)
{
  mVolume = inVolume;
  for (ZUAudioSourceMixerBuffer& layer : mBuffers)
  {
    layer.mVolume = inVolume;
    for (ZCMixerVoice& entry : layer.mVoices)
      entry.mVoice->SetVolume(inVolume * entry.mVolume);
  }
}

void ZUAudioSourceMixer::SetPitch(float inPitch)
{
  mPitch = inPitch;
  for (ZUAudioSourceMixerBuffer& layer : mBuffers)
  {
    layer.mPitch = inPitch;
    for (ZCMixerVoice& entry : layer.mVoices)
      entry.mVoice->SetPitch(inPitch * entry.mPitch);
  }
}

void ZUAudioSourceMixer::SetPlayPosition(float inSeconds)
{
  mPlayPosition = inSeconds;
  if (mBuffers.IsEmpty())
    return;
  // Only the first layer is moved, since the sequence begins there.
  mBuffers[0].mPlayPosition = inSeconds;
  for (ZCMixerVoice& entry : mBuffers[0].mVoices)
    entry.mVoice->SetPlayPosition(inSeconds);
}

void ZUAudioSourceMixer::SetLoopCount(int32 inCount)
{
  mLoopCount = inCount;
  // Restarts the count, so a pass already under way is not included: setting 2 in the middle of
  // one lets it finish and then plays two more.
  mPassesStarted = -1;
}

void ZUAudioSourceMixer::SetPosition(const ZCVector3& inPosition)
{
  mPosition = inPosition;
  for (ZUAudioSourceMixerBuffer& layer : mBuffers)
  {
    layer.mPosition = inPosition;
    for (ZCMixerVoice& entry : layer.mVoices)
      entry.mVoice->SetPosition(inPosition);
  }
}

void ZUAudioSourceMixer::SetVelocity(const ZCVector3& inVelocity)
{
  mVelocity = inVelocity;
  for (ZUAudioSourceMixerBuffer& layer : mBuffers)
  {
    layer.mVelocity = inVelocity;
    for (ZCMixerVoice& entry : layer.mVoices)
      entry.mVoice->SetVelocity(inVelocity);
  }
}

void ZUAudioSourceMixer::SetRelativeToListener(int32 inIsRelative)
{
  mIsRelativeToListener = inIsRelative;
  for (ZUAudioSourceMixerBuffer& layer : mBuffers)
  {
    layer.mIsRelativeToListener = inIsRelative;
    for (ZCMixerVoice& entry : layer.mVoices)
      entry.mVoice->SetRelativeToListener(inIsRelative);
  }
}

void ZUAudioSourceMixer::SetPositional(int32 inIsPositional)
{
  mIsPositional = inIsPositional;
  for (ZUAudioSourceMixerBuffer& layer : mBuffers)
  {
    layer.mIsPositional = inIsPositional;
    for (ZCMixerVoice& entry : layer.mVoices)
      entry.mVoice->SetPositional(inIsPositional);
  }
}
