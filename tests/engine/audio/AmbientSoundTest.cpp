// The ambient sound donk and the sound entities on the recording back end: the source the donk
// makes and keeps in place, what its active flag and repeat do each frame, the toggle
// operation, the designer's mistakes it reports, and the deprecated entity's box.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AmbientSound.h"
#include "engine/script/Strudel.h"
#include "engine/world/SoundEntity.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/audio/RecordingAudioDriver.h"
#include "tests/engine/audio/SoundGraphBuilder.h"
#include "tests/engine/world/WorldFixture.h"

namespace
{
class AmbientSoundTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    ZTAudioBoxes().clear();
    ZFSetMessageBoxResponder(ZTRecordAudioBox);
    mData = ZTMakeRawSoundData();
    mData->SetIsRoot(true);
    // Made once the engine's classes are bound.
    mGraphHolder = std::make_unique<ZTSoundGraph>();
    mGraph = mGraphHolder.get();
    ZTSoundGraph::Link(mGraph->mSound->mMainNode, 0, mGraph->AddParam(u"A", mData));
    mGraph->Finish();
  }
  void TearDown() override
  {
    for (ZOAmbientSoundDonk* donk : mDonks)
      donk->RemoveFromWorld();
    mData->SetIsRoot(false);
    mGraphHolder.reset();
    ZFSetMessageBoxResponder(nullptr);
    ZTWorldTest::TearDown();
  }

  // A donk at inLocation playing inSound, not yet in the world.
  ZOAmbientSoundDonk* Donk(ZOObject* inSound, int32 inActive, int32 inRepeat,
                           const ZCVector3& inLocation = ZCVector3(3.0f, 4.0f, 5.0f))
  {
    ZOAmbientSoundDonk* donk = ZFCreateObjectOfClass<ZOAmbientSoundDonk>(ZUID(), nullptr);
    donk->mSound = inSound;
    donk->mIsActive = inActive;
    donk->mShouldRepeat = inRepeat;
    donk->mRange = 50.0f;
    donk->SetLocation(inLocation);
    donk->UpdateWorldTransform();
    mDonks.push_back(donk);
    return donk;
  }
  ZTRecordingSource* SourceOf(ZOAmbientSoundDonk* inDonk)
  {
    return static_cast<ZTRecordingSource*>(inDonk->mCorrespondingAudioSource);
  }

  ZTScopedRecordingDriver mDriver;
  std::unique_ptr<ZTSoundGraph> mGraphHolder;
  ZTSoundGraph* mGraph = nullptr;
  ZORawSoundData* mData = nullptr;
  std::vector<ZOAmbientSoundDonk*> mDonks;
};

TEST_F(AmbientSoundTest, EnteringTheWorldMakesAKeptPositionalSource)
{
  ZOAmbientSoundDonk* donk = Donk(mGraph->mSound, 1, 0);
  donk->mLoudness = 0.25f;
  donk->mShouldUseDopplerEffect = 1;
  donk->AddToWorld();
  ZTRecordingSource* source = SourceOf(donk);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(mDriver->mSources.Find(source), 0);
  EXPECT_EQ(source->mShouldDeleteWhenDone, 0);
  EXPECT_EQ(source->mIsPositional, 1);
  EXPECT_EQ(source->mUseDoppler, 1);
  EXPECT_FLOAT_EQ(source->mMaxFalloffDistanceSquared, 2500.0f);
  EXPECT_EQ(source->mPosition, ZCVector3(3.0f, 4.0f, 5.0f));
  EXPECT_EQ(source->mPlayCalls, 1);
  // The loudness waits for SetLoudness.
  EXPECT_FLOAT_EQ(source->mVolume, 1.0f);
  donk->SetLoudness(0.5f);
  EXPECT_FLOAT_EQ(source->mVolume, 0.5f);
  donk->SetPitch(1.5f);
  EXPECT_FLOAT_EQ(source->mPitch, 1.5f);

  donk->RemoveFromWorld();
  EXPECT_EQ(donk->mCorrespondingAudioSource, nullptr);
  EXPECT_TRUE(mDriver->mSources.IsEmpty());
}

// In the editor, or inactive, the sound does not start on entering the world.
TEST_F(AmbientSoundTest, InactiveOrEditorDonksStartSilent)
{
  const int32 savedEditor = gIsEditor;
  struct Case
  {
    int32 mActive;
    int32 mEditor;
    int32 mPlays;
  };
  for (const Case& c : {Case{1, 0, 1}, Case{0, 0, 0}, Case{1, 1, 0}})
  {
    gIsEditor = c.mEditor;
    ZOAmbientSoundDonk* donk = Donk(mGraph->mSound, c.mActive, 1);
    donk->AddToWorld();
    EXPECT_EQ(SourceOf(donk)->mPlayCalls, c.mPlays) << c.mActive << c.mEditor;
  }
  gIsEditor = savedEditor;
}

TEST_F(AmbientSoundTest, RawSoundDataIsReportedAndNothingPlays)
{
  ZTestLogCapture log;
  ZOAmbientSoundDonk* donk = Donk(mData, 1, 1);
  donk->AddToWorld();
  EXPECT_EQ(donk->mCorrespondingAudioSource, nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], u"DESGINER:\n\nThe sound donk " + std::u16string(donk->GetFullPath().GetCString()) +
                                u" has an incorrect mSound (probably an ZORawSoundData); please fix it to point to "
                                u"an ZOSound!");
  // Setters and updates have nothing to act on.
  donk->SetLoudness(2.0f);
  donk->SetPitch(2.0f);
  donk->SetUseDoppler(1);
  donk->Tick();
  EXPECT_TRUE(mDriver->mSources.IsEmpty());
}

// Each frame: active and repeating plays a new, stopped or paused source again; a one-shot
// that ended stays silent; inactive stops a playing one. The source follows the donk.
TEST_F(AmbientSoundTest, UpdateActsOnTheActiveFlag)
{
  struct Case
  {
    const char* mName;
    int32 mActive;
    int32 mRepeat;
    int32 mState;
    int32 mPlays;
    int32 mStateAfter;
  };
  const Case cases[] = {
      {"repeat replays a finished sound", 1, 1, EASS_Stopped, 1, EASS_Playing},
      {"repeat resumes a paused sound", 1, 1, EASS_Paused, 1, EASS_Playing},
      {"repeat starts a new sound", 1, 1, EASS_New, 1, EASS_Playing},
      {"a finished one-shot stays finished", 1, 0, EASS_Stopped, 0, EASS_Stopped},
      {"a playing sound carries on", 1, 1, EASS_Playing, 0, EASS_Playing},
      {"inactive stops a playing sound", 0, 1, EASS_Playing, 0, EASS_Stopped},
      {"inactive leaves a paused sound", 0, 1, EASS_Paused, 0, EASS_Paused},
  };
  for (const Case& c : cases)
  {
    ZOAmbientSoundDonk* donk = Donk(mGraph->mSound, 0, c.mRepeat);
    donk->AddToWorld();
    ZTRecordingSource* source = SourceOf(donk);
    donk->mIsActive = c.mActive;
    source->mState = c.mState;
    donk->SetLocation(ZCVector3(7.0f, 0.0f, 0.0f));
    donk->UpdateWorldTransform();
    donk->Tick();
    EXPECT_EQ(source->mPlayCalls, c.mPlays) << c.mName;
    EXPECT_EQ(source->mState, c.mStateAfter) << c.mName;
    EXPECT_EQ(source->mPosition, ZCVector3(7.0f, 0.0f, 0.0f)) << c.mName;
  }
}

// The toggle operation: on, off (a repeating sound pauses, any other stops) and the opposite of
// whether the source plays.
TEST_F(AmbientSoundTest, ToggleOperationSwitchesTheSound)
{
  ZOSOToggleEntity* toggle = ZFCreateObjectOfClass<ZOSOToggleEntity>(ZUID(), nullptr);
  struct Case
  {
    const char* mName;
    int32 mRepeat;
    int32 mState;
    int32 mMode;
    int32 mActiveAfter;
    int32 mStateAfter;
  };
  const Case cases[] = {
      {"on plays", 0, EASS_Stopped, ETEK_On, 1, EASS_Playing},
      {"on leaves a playing sound", 0, EASS_Playing, ETEK_On, 1, EASS_Playing},
      {"off pauses a repeating sound", 1, EASS_Playing, ETEK_Off, 0, EASS_Paused},
      {"off stops a one-shot", 0, EASS_Playing, ETEK_Off, 0, EASS_Stopped},
      {"toggle switches a playing sound off", 1, EASS_Playing, ETEK_Toggle, 0, EASS_Paused},
      {"toggle switches a paused sound on", 1, EASS_Paused, ETEK_Toggle, 1, EASS_Playing},
  };
  for (const Case& c : cases)
  {
    ZESoundEntity* entity = ZFCreateObjectOfClass<ZESoundEntity>(ZUID(), nullptr);
    ZOAmbientSoundDonk* donk = Donk(mGraph->mSound, 0, c.mRepeat);
    entity->mSound = donk;
    entity->mMainDonk = donk;
    donk->AddToWorld();
    SourceOf(donk)->mState = c.mState;
    entity->HandleStrudelOperation(toggle, c.mMode, nullptr);
    EXPECT_EQ(donk->mIsActive, c.mActiveAfter) << c.mName;
    EXPECT_EQ(SourceOf(donk)->mState, c.mStateAfter) << c.mName;
  }
}

// A donk that never entered the world gets its source from the main donk's sound at the first
// toggle, and keeps it: the driver does not reclaim it when it stops.
TEST_F(AmbientSoundTest, ToggleMakesAMissingSourceAndKeepsIt)
{
  ZOSOToggleEntity* toggle = ZFCreateObjectOfClass<ZOSOToggleEntity>(ZUID(), nullptr);
  ZESoundEntity* entity = ZFCreateObjectOfClass<ZESoundEntity>(ZUID(), nullptr);
  ZOAmbientSoundDonk* donk = Donk(mGraph->mSound, 0, 0);
  entity->mSound = donk;
  entity->mMainDonk = donk;
  entity->HandleStrudelOperation(toggle, ETEK_On, nullptr);
  ZTRecordingSource* source = SourceOf(donk);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->mState, EASS_Playing);
  entity->HandleStrudelOperation(toggle, ETEK_Off, nullptr);
  mDriver->UpdateSources();
  EXPECT_EQ(mDriver->mSources.Find(source), 0);
}

TEST_F(AmbientSoundTest, DopplerSwitchReachesTheDonk)
{
  ZESoundEntity* entity = ZFCreateObjectOfClass<ZESoundEntity>(ZUID(), nullptr);
  ZOAmbientSoundDonk* donk = Donk(mGraph->mSound, 1, 0);
  donk->AddToWorld();
  entity->mSound = donk;
  entity->mShouldUseDopplerEffect = 1;
  entity->PostLoad();
  EXPECT_EQ(donk->mShouldUseDopplerEffect, 1);
  EXPECT_EQ(SourceOf(donk)->mUseDoppler, 1);
  entity->mShouldUseDopplerEffect = 0;
  entity->OnMemberVarChanged(u"mShouldUseDopplerEffect");
  EXPECT_EQ(SourceOf(donk)->mUseDoppler, 0);
  entity->SetUseDoppler(1);
  EXPECT_EQ(entity->mShouldUseDopplerEffect, 1);
  EXPECT_EQ(SourceOf(donk)->mUseDoppler, 1);
}

// A loaded ZESound says it is deprecated once (templates say nothing), pushes its Doppler switch
// and shows its donk's loudness in its sprite's colour.
TEST_F(AmbientSoundTest, DeprecatedSoundEntity)
{
  ZESound* sound = ZFCreateObjectOfClass<ZESound>(ZUID(), nullptr);
  sound->mDescription = ZUString(u"Hum");
  ZOAmbientSoundDonk* donk = Donk(mGraph->mSound, 0, 0);
  sound->mMainDonk = donk;
  donk->mOwner = sound;
  sound->mShouldUseDopplerEffect = 1;
  sound->PostLoad();
  ASSERT_EQ(ZTAudioBoxes().size(), 1u);
  EXPECT_EQ(ZTAudioBoxes()[0], u"ZESound 'Hum' is deprecated- please replace with an ZESoundEntity.");
  EXPECT_EQ(donk->mShouldUseDopplerEffect, 1);
  ZTAudioBoxes().clear();
  sound->SetFlags(EOF_IsTemplate);
  sound->PostLoad();
  EXPECT_TRUE(ZTAudioBoxes().empty());

  donk->mLoudness = 2.0f;
  donk->UpdateSoundSprite();
  EXPECT_FLOAT_EQ(sound->mSoundSpriteColor.mR, 0.5f);
  EXPECT_FLOAT_EQ(sound->mSoundSpriteColor.mG, 0.5f);
  EXPECT_FLOAT_EQ(sound->mSoundSpriteColor.mB, 1.0f);
  EXPECT_FLOAT_EQ(sound->mSoundSpriteColor.mA, 1.0f);
}
}  // namespace
