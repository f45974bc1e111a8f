// The driver base on the recording back end: listeners, reclaiming sources, the play helpers
// and their designer message, volumes, and the console's global modifiers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioDriver.h"
#include "engine/audio/Sounds.h"
#include "engine/core/Zarnith.h"
#include "foundation/io/IniCache.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tests/engine/audio/RecordingAudioDriver.h"
#include "tests/engine/audio/SoundGraphBuilder.h"

namespace
{
// Exercises the driver base through a back end that records instead of playing: a test creates or
// plays sources on mDriver, sets their state by hand, calls one driver operation and reads back
// the source list, the listeners or the recorded voices. Designer messages reach ZTAudioBoxes
// through the message box responder, and global modifiers are read from and saved to the ini
// cache. Both are global, so SetUp empties them before each test body runs. Sources made here are
// freed by the driver or the test according to whether they are registered, so several tests watch
// ownership as much as sound state.
class AudioDriverTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    // mDriver is a member and already constructed here, so emptying the cache affects only what is
    // loaded or saved from now on.
    gIniCache.mFiles.Clear();
    ZTAudioBoxes().clear();
    ZFSetMessageBoxResponder(ZTRecordAudioBox);
  }
  void TearDown() override
  {
    // The responder is a global hook; left in place it would go on recording boxes for tests
    // outside this fixture.
    ZFSetMessageBoxResponder(nullptr);
    gIniCache.mFiles.Clear();
    ZTEngineTypesTest::TearDown();
  }
  // A registered voice in the given state.
  ZTRecordingSource* Registered(int32 inState, int32 inShouldDelete = 1)
  {
    // The last argument registers the source with the driver. The state below is written straight
    // into the field, so no Play call is counted.
    auto* source = static_cast<ZTRecordingSource*>(mDriver->CreateSource(nullptr, 1.0f, 1.0f, 1));
    source->mState = inState;
    source->mShouldDeleteWhenDone = inShouldDelete;
    return source;
  }
  // Also the driver that global calls such as ZFUpdateAudio reach while the fixture lives.
  ZTScopedRecordingDriver mDriver;
};

TEST_F(AudioDriverTest, InitOpensFourDefaultListenersAtTheFront)
{
  // A separate driver, so that InitAudioSystem can run with a listener already in the list.
  ZTRecordingAudioDriver driver;
  ZUEars* existing = new ZUEars();
  driver.mListeners.Append(existing);
  // Loaded before InitAudioSystem, which reads it. Only the positional modifier is given, so the
  // other one must come out as its default of 1.
  gIniCache.LoadText(ZUString(u"Config"), ZUString(u"[Audio]\r\nGlobalPositionalVolumeModifier = 0.25\r\n"));
  // Values other than 1, so that the 1.0 found afterwards can only come from InitAudioSystem.
  driver.mMusicVolume = driver.mEffectsVolume = 0.3f;
  EXPECT_EQ(driver.InitAudioSystem(16), 1);
  ASSERT_EQ(driver.mListeners.GetLength(), 5);
  // The four defaults go in ahead of what was there, so the listener from slot 0 ends up in slot
  // 4.
  EXPECT_EQ(driver.mListeners[4], existing);
  for (int32 i = 0; i < 4; ++i)
  {
    EXPECT_TRUE(driver.mListeners[i]->mPosition.IsZero());
    EXPECT_TRUE(driver.mListeners[i]->mVelocity.IsZero());
    EXPECT_TRUE(driver.mListeners[i]->mFront == ZCVector3(0.0f, 0.0f, -1.0f));
    EXPECT_TRUE(driver.mListeners[i]->mTop == ZCVector3(0.0f, 1.0f, 0.0f));
  }
  EXPECT_EQ(driver.mVoiceCount, 16);
  EXPECT_EQ(driver.mMusicVolume, 1.0f);
  EXPECT_EQ(driver.mEffectsVolume, 1.0f);
  EXPECT_EQ(driver.mGlobalPositionalVolumeModifier, 0.25f);
  EXPECT_EQ(driver.mGlobalNonPositionalVolumeModifier, 1.0f);
  driver.Shutdown();
  EXPECT_EQ(driver.mListeners.GetLength(), 0);
}

TEST_F(AudioDriverTest, SetEarsIgnoresAnIndexOutsideTheTable)
{
  ZUEars ears;
  ears.mPosition = ZCVector3(1.0f, 2.0f, 3.0f);
  // -1 and 4 lie just outside the four slots, 0 and 3 are the first and last valid ones. Slot 1
  // staying at zero and the length staying 4 show that the bad indexes neither wrote elsewhere nor
  // grew the table.
  for (int32 index : {-1, 4, 0, 3})
  {
    SCOPED_TRACE(index);
    mDriver->SetEars(index, ears);
  }
  EXPECT_TRUE(mDriver->mListeners[0]->mPosition == ears.mPosition);
  EXPECT_TRUE(mDriver->mListeners[3]->mPosition == ears.mPosition);
  EXPECT_TRUE(mDriver->mListeners[1]->mPosition.IsZero());
  EXPECT_EQ(mDriver->mListeners.GetLength(), 4);
}

TEST_F(AudioDriverTest, UpdateSourcesReclaimsEveryStoppedSourceMarkedForDeletion)
{
  // Slots 0, 2 and 4 are stopped and deletable, 1 is kept and 3 is playing. The last entry fills a
  // freed slot, so removing slot 0 brings in slot 4, itself due for removal; a forward scan that
  // stepped on at once would miss it.
  Registered(EASS_Stopped);
  ZTRecordingSource* keep = Registered(EASS_Stopped, 0);
  Registered(EASS_Stopped);
  ZTRecordingSource* playing = Registered(EASS_Playing);
  Registered(EASS_Stopped);
  // The reclaimed objects are gone after UpdateSources and can't be read, so their deletion is
  // observed through the count of live sources.
  const int liveBefore = ZTRecordingSource::sLive;
  mDriver->UpdateSources();
  EXPECT_EQ(ZTRecordingSource::sLive, liveBefore - 3);
  ASSERT_EQ(mDriver->mSources.GetLength(), 2);
  EXPECT_TRUE(mDriver->mSources.Contains(keep));
  EXPECT_TRUE(mDriver->mSources.Contains(playing));
  // Each source was updated once, the ones moved into a freed slot included.
  EXPECT_EQ(keep->mUpdateCalls, 1);
  EXPECT_EQ(playing->mUpdateCalls, 1);
}

TEST_F(AudioDriverTest, DestroySourceOfAnUnregisteredSourceChangesNothing)
{
  ZTRecordingSource* registered = Registered(EASS_Playing);
  // Created with 0 as the last argument, so it is not in the driver's list and the test has to
  // delete it.
  auto* loose = static_cast<ZTRecordingSource*>(mDriver->CreateSource(nullptr, 1.0f, 1.0f, 0));
  loose->mState = EASS_Playing;
  mDriver->DestroySource(loose);
  // Reading the state is valid only because DestroySource left the unregistered source alone,
  // neither stopping nor deleting it.
  EXPECT_EQ(loose->GetState(), EASS_Playing);
  ASSERT_EQ(mDriver->mSources.GetLength(), 1);
  EXPECT_EQ(mDriver->mSources[0], registered);
  delete loose;
  // A registered one goes, its slot filled by the last entry.
  ZTRecordingSource* last = Registered(EASS_Playing);
  // The registered source sat in slot 0 and the other in slot 1, which now moves down. The first
  // pointer must not be used after this call.
  mDriver->DestroySource(registered);
  ASSERT_EQ(mDriver->mSources.GetLength(), 1);
  EXPECT_EQ(mDriver->mSources[0], last);
}

// A source that keeps its own voices: the driver takes it off the list without deleting it.
class KeptSource : public ZTRecordingSource
{
public:
  // Zero tells DestroySource not to delete the object.
  int32 PrepareForDeletion() override { return 0; }
};

TEST_F(AudioDriverTest, DestroySourceDeletesOnlyWhatIsPreparedForDeletion)
{
  // Lives on the stack, so a delete by the driver would be an error in itself, not just a failed
  // expectation.
  KeptSource kept;
  mDriver->RegisterSource(&kept);
  // A second registration must not add an entry, or one DestroySource would leave a pointer to the
  // source behind.
  mDriver->RegisterSource(&kept);
  EXPECT_EQ(mDriver->mSources.GetLength(), 1);
  mDriver->DestroySource(&kept);
  EXPECT_EQ(mDriver->mSources.GetLength(), 0);
}

TEST_F(AudioDriverTest, StopAllSoundEffectsSparesMusic)
{
  ZTRecordingSource* effect = Registered(EASS_Playing, 0);
  ZTRecordingSource* music = Registered(EASS_Playing, 0);
  music->mIsMusic = 1;
  ZTRecordingSource* pretender = Registered(EASS_Playing, 0);
  // Set without mIsMusic, to show that either flag alone is enough to spare a source.
  pretender->mPretendsToBeBackgroundMusic = 1;
  mDriver->StopAllSoundEffects();
  EXPECT_EQ(effect->GetState(), EASS_Stopped);
  EXPECT_EQ(music->GetState(), EASS_Playing);
  EXPECT_EQ(pretender->GetState(), EASS_Playing);
  // Pausing, unlike StopAllSoundEffects, does reach music. The effect is already stopped and is
  // not turned into a paused one, so the resume below does not start it again.
  mDriver->PauseAllSources();
  EXPECT_EQ(music->GetState(), EASS_Paused);
  mDriver->ResumePausedSources();
  EXPECT_EQ(music->GetState(), EASS_Playing);
  EXPECT_EQ(effect->GetState(), EASS_Stopped);
}

TEST_F(AudioDriverTest, VolumeSettingsReachPlayingSourcesOfTheirKind)
{
  ZORawSoundData* data = ZTMakeRawSoundData();
  // The 0.8 ends up as the buffer's own multiplier, apart from the source volume set next.
  auto* effect = static_cast<ZTRecordingSource*>(mDriver->CreateSource(data, 0.8f, 1.0f, 1));
  effect->SetVolume(0.5f);
  auto* music = static_cast<ZTRecordingSource*>(mDriver->CreateSource(data, 1.0f, 1.0f, 1));
  music->mIsMusic = 1;
  mDriver->SetEffectsVolume(0.5f);
  // Source volume times buffer volume times effects volume, 0.5 * 0.8 * 0.5 = 0.2. The music
  // source keeps 1.0, since the effects volume does not apply to it.
  EXPECT_FLOAT_EQ(effect->DeviceVolume(), 0.5f * 0.8f * 0.5f);
  EXPECT_FLOAT_EQ(music->DeviceVolume(), 1.0f);
  mDriver->SetMusicVolume(0.25f);
  EXPECT_FLOAT_EQ(music->DeviceVolume(), 0.25f);
}

TEST_F(AudioDriverTest, PlayingAnObjectThatIsNotASoundShowsTheDesignerMessage)
{
  ZORawSoundData* data = ZTMakeRawSoundData();
  ZTestLogCapture log;
  EXPECT_FALSE(mDriver->PlaySound(data, 1.0f, 1.0f, 1));
  const std::u16string text = u"DESGINER:\n\nSomething tried to play " + std::u16string(data->GetFullPath().GetCString()) +
                              u" which is an ZORawSoundData, but we actually want an ZOSound! Please fix it!";
  // The same text goes to both a box and the log, so each is checked.
  ASSERT_EQ(ZTAudioBoxes().size(), 1u);
  EXPECT_EQ(ZTAudioBoxes()[0], text);
  EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(), text), log.Lines().end());
  EXPECT_FALSE(mDriver->PlayPositionalSound(data, ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f), 0.0f,
                                            0, 1.0f, 1.0f, 1));
  EXPECT_EQ(ZTAudioBoxes().size(), 2u);
  // A null sound also gives a null source, and none of the three refused calls may leave a source
  // in the list.
  EXPECT_FALSE(mDriver->PlaySound(nullptr, 1.0f, 1.0f, 1));
  EXPECT_EQ(mDriver->mSources.GetLength(), 0);
}

TEST_F(AudioDriverTest, PlayHelpersSetUpTheSourceTheyStart)
{
  ZTSoundGraph graph;
  // The raw data is linked directly to the main node, which must be done before Finish.
  ZTSoundGraph::Link(graph.mSound->mMainNode, 0, graph.AddParam(u"Data", ZTMakeRawSoundData()));
  graph.Finish();
  auto* flat = static_cast<ZTRecordingSource*>(mDriver->PlaySound(graph.mSound, 0.5f, 2.0f, 0));
  ASSERT_TRUE(flat);
  // For a sound graph, volume and pitch land on the source; the raw play helpers put them on the
  // buffer instead.
  EXPECT_EQ(flat->mVolume, 0.5f);
  EXPECT_EQ(flat->mPitch, 2.0f);
  EXPECT_FALSE(flat->mIsPositional);
  EXPECT_EQ(flat->mShouldDeleteWhenDone, 0);
  EXPECT_TRUE(flat->IsPlaying());
  EXPECT_EQ(flat->mSound, graph.mSound);
  EXPECT_TRUE(mDriver->mSources.Contains(flat));

  // The play call below passes a falloff distance of 0, which asks this hook for the default: 10,
  // stored squared as 100.
  gGetDefaultSoundMaxFalloffDistance = [] { return 10.0f; };
  const ZCVector3 where(5.0f, 0.0f, 0.0f);
  const ZCVector3 speed(0.0f, 1.0f, 0.0f);
  auto* placed = static_cast<ZTRecordingSource*>(
      mDriver->PlayPositionalSound(graph.mSound, where, speed, 0.0f, 1, 0.7f, 1.5f, 1));
  ASSERT_TRUE(placed);
  EXPECT_TRUE(placed->mIsPositional);
  EXPECT_EQ(placed->mIsRelativeToListener, 1);
  EXPECT_TRUE(placed->mPosition == where);
  EXPECT_TRUE(placed->mVelocity == speed);
  EXPECT_EQ(placed->mMaxFalloffDistanceSquared, 100.0f);
  EXPECT_EQ(placed->mVolume, 0.7f);
  EXPECT_EQ(placed->mShouldDeleteWhenDone, 1);
  // The hook is global, so it is cleared before other tests can pick it up.
  gGetDefaultSoundMaxFalloffDistance = nullptr;
}

TEST_F(AudioDriverTest, PositionalRawSoundTakesMonoDataOnlyWithVolumeAndPitchOnTheBuffer)
{
  struct Case
  {
    int32 channels;
    bool plays;
  };
  for (const Case& c : {Case{1, true}, Case{2, false}})
  {
    SCOPED_TRACE(c.channels);
    ZORawSoundData* data = ZTMakeRawSoundData(c.channels);
    auto* source = static_cast<ZTRecordingSource*>(mDriver->PlayPositionalRawSound(
        data, ZCVector3(1.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f), 4.0f, 0, 0.5f, 1.25f, 1));
    EXPECT_EQ(source != nullptr, c.plays);
    if (!source)
      continue;
    // The source stays at full volume while the requested 0.5 and 1.25 sit on its only buffer;
    // applying them in both places would count them twice.
    EXPECT_EQ(source->mVolume, 1.0f);
    ASSERT_EQ(source->mBuffers.size(), 1u);
    EXPECT_EQ(source->mBuffers[0].mVolume, 0.5f);
    EXPECT_EQ(source->mBuffers[0].mPitch, 1.25f);
    // An explicit distance of 4 is stored squared, with no default needed.
    EXPECT_EQ(source->mMaxFalloffDistanceSquared, 16.0f);
    EXPECT_TRUE(source->IsPlaying());
  }
  // Stereo data is turned down with a null result and no designer message.
  EXPECT_TRUE(ZTAudioBoxes().empty());
}

TEST_F(AudioDriverTest, RawSoundPlaysFlatThroughARegisteredSourceWithItsDeletionFlag)
{
  for (int32 shouldDelete : {0, 1})
  {
    SCOPED_TRACE(shouldDelete);
    // Stereo data plays too: only positional play needs mono.
    ZORawSoundData* data = ZTMakeRawSoundData(2);
    auto* source = static_cast<ZTRecordingSource*>(mDriver->PlayRawSound(data, 0.25f, 0.5f, shouldDelete));
    ASSERT_TRUE(source);
    EXPECT_FALSE(source->mIsPositional);
    EXPECT_EQ(source->mShouldDeleteWhenDone, shouldDelete);
    EXPECT_TRUE(mDriver->mSources.Contains(source));
    EXPECT_TRUE(source->IsPlaying());
    // One buffer holds the data along with the requested volume and pitch.
    ASSERT_EQ(source->mBuffers.size(), 1u);
    EXPECT_EQ(source->mBuffers[0].mData, data);
    EXPECT_EQ(source->mBuffers[0].mVolume, 0.25f);
    EXPECT_EQ(source->mBuffers[0].mPitch, 0.5f);
  }
  EXPECT_EQ(mDriver->PlayRawSound(nullptr, 1.0f, 1.0f, 1), nullptr);
  // Makes source creation fail, so the helper has to pass the failure on as null rather than use a
  // missing source.
  mDriver->mFailCreate = true;
  EXPECT_EQ(mDriver->PlayRawSound(ZTMakeRawSoundData(), 1.0f, 1.0f, 1), nullptr);
  mDriver->mFailCreate = false;
  EXPECT_TRUE(ZTAudioBoxes().empty());
}

TEST_F(AudioDriverTest, StopSourcesUsingSoundDataReleasesOnlyItsSources)
{
  ZORawSoundData* gone = ZTMakeRawSoundData();
  ZORawSoundData* other = ZTMakeRawSoundData();
  auto* user = static_cast<ZTRecordingSource*>(mDriver->CreateSource(gone, 1.0f, 1.0f, 1));
  auto* bystander = static_cast<ZTRecordingSource*>(mDriver->CreateSource(other, 1.0f, 1.0f, 1));
  user->Play();
  bystander->Play();
  mDriver->StopSourcesUsingSoundData(gone);
  // The source is still readable here: the call stops it and drops its buffers but does not delete
  // the object.
  EXPECT_EQ(user->GetState(), EASS_Stopped);
  EXPECT_TRUE(user->mBuffers.empty());
  EXPECT_EQ(bystander->GetState(), EASS_Playing);
}

TEST_F(AudioDriverTest, ConsoleSetsAndSavesTheGlobalModifiers)
{
  ZOZarnith* engine = CreateEngineObject();
  ASSERT_TRUE(engine);
  struct Case
  {
    const char16_t* line;
    float positional, nonPositional;
  };
  // The rows build on each other: each expects both modifiers as left by all commands so far, so
  // their order matters. The lower-case row shows that case is ignored.
  const Case cases[] = {
      {u"SETGPV 0.5", 0.5f, 1.0f},
      {u"setgnpv 0.25", 0.5f, 0.25f},
      // A missing number reads as 0.
      {u"SETGPV", 0.0f, 0.25f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(ZTestNarrow(c.line));
    EXPECT_EQ(engine->ExecuteCommand(c.line), 0);
    EXPECT_EQ(mDriver->mGlobalPositionalVolumeModifier, c.positional);
    EXPECT_EQ(mDriver->mGlobalNonPositionalVolumeModifier, c.nonPositional);
    // The fallback of -1 tells a missing key from the 0 saved by the last row.
    EXPECT_EQ(gIniCache.GetFloat(u"Config", u"Audio", u"GlobalPositionalVolumeModifier", -1.0f), c.positional);
  }
  EXPECT_EQ(gIniCache.GetFloat(u"Config", u"Audio", u"GlobalNonPositionalVolumeModifier", -1.0f), 0.25f);
  // Takes the engine object off the root set so that it is not kept alive past the test.
  engine->SetIsRoot(false);
}

TEST_F(AudioDriverTest, UpdateAudioTicksTheDriver)
{
  // Deletable by default, so a single tick must remove it; the pointer is dead afterwards.
  ZTRecordingSource* done = Registered(EASS_Stopped);
  (void)done;
  ZFUpdateAudio();
  EXPECT_EQ(mDriver->mSources.GetLength(), 0);
}
}  // namespace
