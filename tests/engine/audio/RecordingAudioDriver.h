// A back end for tests: its voices record their state, volume, pitch, loop count and queued
// buffers, play until a test ends them, and fail to start when a test says so.
#pragma once

#include "engine/audio/AudioDriver.h"
#include "engine/audio/AudioSource.h"

#include <string>
#include <vector>

#include "foundation/platform/PlatformFunctions.h"

class ZTRecordingSource : public ZUAudioSource
{
public:
  struct Buffer
  {
    ZORawSoundData* mData;
    float mVolume;
    float mPitch;
  };

  ZTRecordingSource() { ++sLive; }
  ~ZTRecordingSource() override { --sLive; }

  int32 Init(ZORawSoundData* inData, float inVolume, float inPitch) override
  {
    return QueueSoundData(inData, inVolume, inPitch);
  }
  int32 QueueSoundData(ZORawSoundData* inData, float inVolume, float inPitch) override
  {
    mBuffers.push_back({inData, inVolume, inPitch});
    return int32(mBuffers.size()) - 1;
  }
  void Release() override { mBuffers.clear(); }
  int32 Play() override
  {
    ++mPlayCalls;
    if (mFailToStart)
      return 0;
    mState = EASS_Playing;
    mIsVirtual = 0;
    return 1;
  }
  void Update() override
  {
    ++mUpdateCalls;
    UpdateVirtualState();
  }
  void Pause() override
  {
    if (mState == EASS_Playing)
      mState = EASS_Paused;
  }
  void Stop() override
  {
    if (GetState() == EASS_Virtual)
      mIsVirtual = 0;
    mState = EASS_Stopped;
  }
  int32 UsesSoundData(ZORawSoundData* inData) override
  {
    for (const Buffer& buffer : mBuffers)
      if (buffer.mData == inData)
        return 1;
    return 0;
  }
  void ReleaseSoundData() override { mBuffers.clear(); }
  void SetPitch(float inPitch) override { mPitch = inPitch; }
  void SetVolume(float inVolume) override { mVolume = inVolume; }
  void SetPlayPosition(float inSeconds) override { mPlayPosition = inSeconds; }
  void SetLoopCount(int32 inCount) override { mLoopCount = inCount; }
  int32 GetState() override { return mIsVirtual && mState == EASS_Stopped ? int32(EASS_Virtual) : mState; }
  int32 IsPlaying() override { return GetState() == EASS_Playing || GetState() == EASS_Virtual; }
  // The test says the voice has played to its end.
  void End() { mState = EASS_Stopped; }
  // What the device would hear: own volume x buffer volume x the driver's music or effects volume.
  float DeviceVolume() const
  {
    const float buffer = mBuffers.empty() ? 1.0f : mBuffers.front().mVolume;
    return mVolume * buffer * (mIsMusic ? gAudioDriver->mMusicVolume : gAudioDriver->mEffectsVolume);
  }

  int32 mState = EASS_New;
  int32 mLoopCount = 1;
  int32 mPlayCalls = 0;
  int32 mUpdateCalls = 0;
  bool mFailToStart = false;
  std::vector<Buffer> mBuffers;
  static inline int sLive = 0;
};

class ZTRecordingAudioDriver : public ZUAudioDriver
{
public:
  ZUAudioSource* CreateSource(ZORawSoundData* inData, float inVolume, float inPitch,
                              int32 inShouldRegister) override
  {
    if (mFailCreate)
      return nullptr;
    ZTRecordingSource* source = new ZTRecordingSource();
    if (inData)
      source->QueueSoundData(inData, inVolume, inPitch);
    source->mFailToStart = mVoicesFailToStart;
    if (inShouldRegister)
      RegisterSource(source);
    mCreated.push_back(source);
    return source;
  }

  bool mFailCreate = false;
  bool mVoicesFailToStart = false;
  // Every voice made, in order (not owned: the driver, a mixer or the test deletes them).
  std::vector<ZTRecordingSource*> mCreated;
};

// Installs a recording driver as gAudioDriver for a scope, with its four listeners.
class ZTScopedRecordingDriver
{
public:
  ZTScopedRecordingDriver()
  {
    mSaved = gAudioDriver;
    gAudioDriver = &mDriver;
    mDriver.InitAudioSystem(32);
  }
  ~ZTScopedRecordingDriver()
  {
    mDriver.DestroyAllSources();
    gAudioDriver = mSaved;
  }
  ZTRecordingAudioDriver* operator->() { return &mDriver; }
  ZTRecordingAudioDriver& Get() { return mDriver; }

private:
  ZTRecordingAudioDriver mDriver;
  ZUAudioDriver* mSaved = nullptr;
};

// The message boxes shown while the responder below is installed.
inline std::vector<std::u16string>& ZTAudioBoxes()
{
  static std::vector<std::u16string> sBoxes;
  return sBoxes;
}

inline int ZTRecordAudioBox(const ZChar* inText, const ZChar*, uint32)
{
  ZTAudioBoxes().push_back(inText);
  return 0;
}
