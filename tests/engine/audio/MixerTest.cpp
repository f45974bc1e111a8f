// Sources and the layered mixer on the recording back end: layers played in turn, passes and
// loops, pausing, failures, the setters that reach the voices and those that stay, and the
// virtual state of a source out of range.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioSource.h"
#include "foundation/core/FrameClock.h"
#include "tests/engine/audio/RecordingAudioDriver.h"

namespace
{
// Drives sources and the layered mixer by hand, with no device and no real time: a test ends a
// voice itself, calls Update, and checks which layer the mixer moved to. Play starts the current
// layer, Update notices that its voices have finished and goes on to the next layer or pass, and
// the mixer stops when its passes are used up or a voice won't start. Mixers here are not
// registered with the driver unless a test does so, so the test normally deletes them, and their
// voices go with them.
class MixerTest : public ::testing::Test
{
protected:
  // A mixer whose layer i (after the empty first) holds one voice; returns the voices.
  std::vector<ZTRecordingSource*> Layers(ZUAudioSourceMixer* ioMixer, int inCount)
  {
    std::vector<ZTRecordingSource*> voices;
    for (int i = 0; i < inCount; ++i)
    {
      // A new mixer already has layer 0, so the first voice uses it and only later ones add a
      // layer; a count of 3 calls AddBuffer twice.
      const int32 layer = i == 0 ? 0 : ioMixer->AddBuffer();
      // Not registered, so the mixer alone owns the voice.
      auto* voice = static_cast<ZTRecordingSource*>(mDriver->CreateSource(nullptr, 1.0f, 1.0f, 0));
      ioMixer->mBuffers[layer].AddVoiceSource(voice);
      voices.push_back(voice);
    }
    return voices;
  }
  ZTScopedRecordingDriver mDriver;
};

TEST_F(MixerTest, AFreshMixerHasOneEmptyLayerThatFinishesAtOnce)
{
  ZUAudioSourceMixer* mixer = ZUAudioSourceMixer::CreateMixer();
  ASSERT_EQ(mixer->mBuffers.GetLength(), 1);
  EXPECT_EQ(mixer->mBuffers[0].mVoices.GetLength(), 0);
  EXPECT_EQ(mixer->mBuffers[0].mVolume, 1.0f);
  EXPECT_EQ(mixer->mShouldDeleteWhenDone, 1);
  // Starting an empty layer counts as success; the next Update finds nothing left to play and
  // stops the mixer.
  EXPECT_EQ(mixer->Play(), 1);
  EXPECT_EQ(mixer->mCurrentBuffer, 0);
  mixer->Update();
  EXPECT_EQ(mixer->GetState(), EASS_Stopped);
  // -1 is the idle value; the first Play brings the counter to 0.
  EXPECT_EQ(mixer->mPassesStarted, -1);
  delete mixer;
}

TEST_F(MixerTest, LoopCountsPlayTheLayersInTurn)
{
  struct Case
  {
    int32 loopCount;
    int updates;
    bool stillPlaying;
    int startsOfFirst;
  };
  // Two layers: each update ends the playing layer's voice.
  const Case cases[] = {{1, 2, false, 1}, {2, 4, false, 2}, {0, 20, true, 11}};
  // With two layers a pass takes two updates, so loop counts 1 and 2 end after 2 and 4. A count of
  // 0 loops without end: 20 updates finish 10 passes, and with the first start that makes 11
  // starts of layer 0.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.loopCount);
    ZUAudioSourceMixer* mixer = ZUAudioSourceMixer::CreateMixer();
    std::vector<ZTRecordingSource*> voices = Layers(mixer, 2);
    mixer->SetLoopCount(c.loopCount);
    ASSERT_EQ(mixer->Play(), 1);
    std::vector<int32> order;
    for (int i = 0; i < c.updates; ++i)
    {
      // Noted before Update, which moves the index on. The index goes to -1 when the mixer stops,
      // so the number of updates must not exceed what the loop count allows.
      order.push_back(mixer->mCurrentBuffer);
      voices[size_t(mixer->mCurrentBuffer)]->End();
      mixer->Update();
    }
    for (size_t i = 0; i < order.size(); ++i)
      EXPECT_EQ(order[i], int32(i % 2));
    EXPECT_EQ(mixer->IsPlaying() != 0, c.stillPlaying);
    EXPECT_EQ(voices[0]->mPlayCalls, c.startsOfFirst);
    delete mixer;
  }
}

TEST_F(MixerTest, AResumeCountsAsAStartedPass)
{
  ZUAudioSourceMixer* mixer = ZUAudioSourceMixer::CreateMixer();
  std::vector<ZTRecordingSource*> voices = Layers(mixer, 1);
  mixer->SetLoopCount(2);
  mixer->Play();
  mixer->Pause();
  EXPECT_EQ(voices[0]->GetState(), EASS_Paused);
  // The layer keeps a state of its own, which has to follow its voices into the pause.
  EXPECT_EQ(mixer->mBuffers[0].mState, EASS_Paused);
  mixer->Play();
  EXPECT_EQ(mixer->mCurrentBuffer, 0);
  // The first Play set the counter to 0 and the resume raised it to 1, although the same layer
  // carried on.
  EXPECT_EQ(mixer->mPassesStarted, 1);
  // The resume used up the second pass: the layer's end ends the mixer.
  voices[0]->End();
  mixer->Update();
  EXPECT_EQ(mixer->GetState(), EASS_Stopped);
  delete mixer;
}

TEST_F(MixerTest, AVoiceThatFailsToStartStopsTheMixer)
{
  struct Case
  {
    const char* name;
    int failingLayer;
  };
  for (const Case& c : {Case{"first layer", 0}, Case{"next layer", 1}})
  {
    SCOPED_TRACE(c.name);
    ZUAudioSourceMixer* mixer = ZUAudioSourceMixer::CreateMixer();
    std::vector<ZTRecordingSource*> voices = Layers(mixer, 2);
    // Must be set before Play, which starts layer 0 straight away.
    voices[size_t(c.failingLayer)]->mFailToStart = true;
    const int32 played = mixer->Play();
    if (c.failingLayer == 1)
    {
      // Layer 1 is not touched until layer 0 ends, so Play succeeds and the failure only shows in
      // Update.
      EXPECT_EQ(played, 1);
      voices[0]->End();
      mixer->Update();
    }
    else
    {
      EXPECT_EQ(played, 0);
    }
    EXPECT_EQ(mixer->GetState(), EASS_Stopped);
    // A failed start resets the layer index and the pass counter to their idle values, just as a
    // finished run does.
    EXPECT_EQ(mixer->mCurrentBuffer, -1);
    EXPECT_EQ(mixer->mPassesStarted, -1);
    EXPECT_EQ(mixer->mBuffers[size_t(c.failingLayer)].mState, EASS_Stopped);
    delete mixer;
  }
}

TEST_F(MixerTest, VoicesCarryTheirEntryMultipliers)
{
  ZUAudioSourceMixer* mixer = ZUAudioSourceMixer::CreateMixer();
  // AddVoice: the values are both the buffer's multipliers and the entry's.
  const int32 index = mixer->mBuffers[0].AddVoice(nullptr, 0.5f, 2.0f);
  ASSERT_EQ(index, 0);
  // AddVoiceSource: the voice's own values.
  auto* own = static_cast<ZTRecordingSource*>(mDriver->CreateSource(nullptr, 1.0f, 1.0f, 1));
  // Set before AddVoiceSource, which takes the voice's current volume and pitch as the entry's
  // multipliers.
  own->mVolume = 0.25f;
  own->mPitch = 1.5f;
  mixer->mBuffers[0].AddVoiceSource(own);
  // The driver registered this voice and the mixer now owns it too; taking it off the driver's
  // list leaves one owner to delete it.
  mDriver->mSources.RemoveAt(mDriver->mSources.Find(own));
  auto* added = static_cast<ZTRecordingSource*>(mixer->mBuffers[0].mVoices[0].mVoice);
  // Both ways of adding clear the flag, so a voice that stops is not reclaimed while its layer
  // still points to it.
  EXPECT_EQ(added->mShouldDeleteWhenDone, 0);
  EXPECT_EQ(own->mShouldDeleteWhenDone, 0);
  mixer->SetVolume(0.8f);
  mixer->SetPitch(2.0f);
  // Each voice gets the mixer's value times its entry's: volumes 0.5 * 0.8 = 0.4 and 0.25 * 0.8 =
  // 0.2, pitches 2 * 2 = 4 and 1.5 * 2 = 3.
  EXPECT_FLOAT_EQ(added->mVolume, 0.4f);
  EXPECT_FLOAT_EQ(added->mPitch, 4.0f);
  EXPECT_FLOAT_EQ(own->mVolume, 0.2f);
  EXPECT_FLOAT_EQ(own->mPitch, 3.0f);
  // The layer stores the plain mixer volume, not a product.
  EXPECT_EQ(mixer->mBuffers[0].mVolume, 0.8f);
  mDriver->mFailCreate = true;
  // When no voice can be created the result is -1 instead of an entry index.
  EXPECT_EQ(mixer->mBuffers[0].AddVoice(nullptr, 1.0f, 1.0f), -1);
  delete mixer;
}

TEST_F(MixerTest, SettersReachTheVoicesTheyShould)
{
  ZUAudioSourceMixer* mixer = ZUAudioSourceMixer::CreateMixer();
  std::vector<ZTRecordingSource*> voices = Layers(mixer, 2);
  const ZCVector3 where(1.0f, 2.0f, 3.0f);
  mixer->SetPosition(where);
  mixer->SetPositional(1);
  mixer->SetRelativeToListener(1);
  mixer->SetPlayPosition(2.5f);
  mixer->SetUseDoppler(0);
  mixer->SetMaxFalloffDistance(3.0f);
  for (ZTRecordingSource* voice : voices)
  {
    EXPECT_TRUE(voice->mPosition == where);
    EXPECT_EQ(voice->mIsPositional, 1);
    EXPECT_EQ(voice->mIsRelativeToListener, 1);
    // Doppler and falloff distance stay on the mixer, so the voices keep their initial 1 and 0
    // while the mixer itself holds 0 and 3 squared.
    EXPECT_EQ(voice->mUseDoppler, 1);
    EXPECT_EQ(voice->mMaxFalloffDistanceSquared, 0.0f);
  }
  EXPECT_EQ(mixer->mBuffers[1].mIsPositional, 1);
  // The play position reaches the first layer only.
  EXPECT_EQ(voices[0]->mPlayPosition, 2.5f);
  EXPECT_EQ(voices[1]->mPlayPosition, 0.0f);
  EXPECT_EQ(mixer->mMaxFalloffDistanceSquared, 9.0f);
  EXPECT_EQ(mixer->mUseDoppler, 0);
  delete mixer;
}

TEST_F(MixerTest, ReleaseDeletesEveryVoice)
{
  // Counts are compared with this starting value, as the counter is shared by all recording
  // sources.
  const int liveBefore = ZTRecordingSource::sLive;
  ZUAudioSourceMixer* mixer = ZUAudioSourceMixer::CreateMixer();
  Layers(mixer, 3);
  EXPECT_EQ(ZTRecordingSource::sLive, liveBefore + 3);
  mixer->Release();
  EXPECT_EQ(ZTRecordingSource::sLive, liveBefore);
  EXPECT_EQ(mixer->mBuffers.GetLength(), 0);
  // Release empties the mixer and returns it to the new state but leaves the object itself, which
  // is why it is still deleted at the end.
  EXPECT_EQ(mixer->GetState(), EASS_New);
  // Registered, the mixer goes with its voices when the driver destroys it.
  ZUAudioSourceMixer* registered = ZUAudioSourceMixer::CreateMixer();
  Layers(registered, 2);
  mDriver->RegisterSource(registered);
  // This deletes the registered mixer as well, so the test must not delete it again.
  mDriver->DestroySource(registered);
  EXPECT_EQ(ZTRecordingSource::sLive, liveBefore);
  delete mixer;
}

TEST_F(MixerTest, ZeroFalloffDistanceTakesTheEngineDefault)
{
  gGetDefaultSoundMaxFalloffDistance = [] { return 12.0f; };
  ZTRecordingSource source;
  ZUAudioSourceMixer mixer;
  // Negative distances are treated like zero: both take the hook's 12, stored as 144.
  for (float distance : {0.0f, -3.0f})
  {
    source.SetMaxFalloffDistance(distance);
    mixer.SetMaxFalloffDistance(distance);
    EXPECT_EQ(source.mMaxFalloffDistanceSquared, 144.0f);
    EXPECT_EQ(mixer.mMaxFalloffDistanceSquared, 144.0f);
  }
  gGetDefaultSoundMaxFalloffDistance = nullptr;
}

TEST_F(MixerTest, AVirtualSourceComesBackInRangeOrEndsOutOfIt)
{
  // The frame time is global and is put back at the end of the test.
  const float savedDelta = gFrameDeltaTime;
  gFrameDeltaTime = 0.5f;
  struct Case
  {
    const char* name;
    int32 deleteWhenDone;
    bool backInRange;
    int32 state;
    float position;
  };
  // Each source starts at 0.3 of a 1.0 duration, with frames of 0.5. Turning virtual takes the
  // first update and adds no time. A one-shot then moves to 0.8, and a further update would give
  // 1.3, which is held at 1.0 and ends it. A kept source does not advance and stays at 0.3.
  const Case cases[] = {
      {"one-shot reaches its end", 1, false, EASS_Stopped, 1.0f},
      {"one-shot back in range", 1, true, EASS_Playing, 0.8f},
      {"kept source waits", 0, false, EASS_Virtual, 0.3f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto* source = static_cast<ZTRecordingSource*>(mDriver->CreateSource(nullptr, 1.0f, 1.0f, 1));
    source->mShouldDeleteWhenDone = c.deleteWhenDone;
    source->mDuration = 1.0f;
    source->mPlayPosition = 0.3f;
    // 100 units from the listener at the origin, against a range of 10.
    source->SetPosition(ZCVector3(100.0f, 0.0f, 0.0f));
    source->SetMaxFalloffDistance(10.0f);
    source->Play();
    // Out of range: the voice is given back and the source turns virtual.
    source->Update();
    ASSERT_EQ(source->GetState(), EASS_Virtual);
    if (c.backInRange)
      source->SetPosition(ZCVector3(1.0f, 0.0f, 0.0f));
    source->Update();
    // Only the one-shot left out of range needs this second virtual step to get from 0.8 to its
    // end.
    if (c.deleteWhenDone && !c.backInRange)
      source->Update();
    EXPECT_EQ(source->GetState(), c.state);
    EXPECT_FLOAT_EQ(source->mPlayPosition, c.position);
  }
  // The one that ended is reclaimed by the driver.
  const int32 before = mDriver->mSources.GetLength();
  mDriver->UpdateSources();
  // Of the three sources only the stopped one goes; the playing one and the kept virtual one stay
  // registered.
  EXPECT_EQ(mDriver->mSources.GetLength(), before - 1);
  gFrameDeltaTime = savedDelta;
}
}  // namespace
