// Sound graphs on the recording back end: what each node kind builds (a voice with queued
// buffers or a mixer), the values parents hand down, derived sounds and their parameters, the
// load-time repair of a graph, and graphs that lead back into themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Sounds.h"
#include "foundation/core/Random.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/DeathTestText.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tests/engine/audio/RecordingAudioDriver.h"
#include "tests/engine/audio/SoundGraphBuilder.h"

namespace
{
// Builds graphs with ZTSoundGraph, turns them into sources with CreateSource and inspects the
// result. Finish has to come after the links and before CreateSource, since it runs the load step
// that fills the parameter table and the mixer flags. mData and mOther are two separate sounds, so
// a test can tell by pointer which branch of a graph was played.
class SoundGraphTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    ZTAudioBoxes().clear();
    ZFSetMessageBoxResponder(ZTRecordAudioBox);
    mData = ZTMakeRawSoundData();
    mOther = ZTMakeRawSoundData();
  }
  void TearDown() override
  {
    ZFSetMessageBoxResponder(nullptr);
    ZTEngineTypesTest::TearDown();
  }
  // Voice and Mixer give null when the source is of the other kind, so an assertion on the result
  // also checks which kind the graph chose to build.
  static ZTRecordingSource* Voice(ZUAudioSource* inSource) { return dynamic_cast<ZTRecordingSource*>(inSource); }
  static ZUAudioSourceMixer* Mixer(ZUAudioSource* inSource) { return dynamic_cast<ZUAudioSourceMixer*>(inSource); }

  // As a member this is installed before SetUp and removed after TearDown. Its destructor destroys
  // the sources still registered, so tests delete only those they created with a register argument
  // of 0.
  ZTScopedRecordingDriver mDriver;
  ZORawSoundData* mData = nullptr;
  ZORawSoundData* mOther = nullptr;
};

TEST_F(SoundGraphTest, DisplayNamesDropTheFamilyPrefix)
{
  ZTSoundGraph graph;
  ZUString name;
  // The same string is passed to both calls, so GetDisplayName has to replace the old text rather
  // than add to it.
  graph.Add<ZOSoundNodeMix>()->GetDisplayName(name);
  EXPECT_EQ(name, ZUString(u"Mix"));
  graph.Add<ZOSoundNodeRawSoundDataParam>()->GetDisplayName(name);
  EXPECT_EQ(name, ZUString(u"RawSoundDataParam"));
}

TEST_F(SoundGraphTest, AMainNodeWithOnePinGivesAVoiceCarryingItsVolumeAndPitch)
{
  ZTSoundGraph graph;
  ZOSoundNodeMain* main = graph.mSound->mMainNode;
  ZTSoundGraph::Link(main, 0, graph.AddParam(u"Data", mData));
  // The main node's values are set directly here and must reach the queued buffer: the checks
  // below read volume and pitch from mBuffers[0], not from the voice itself.
  main->mCalculatedVolume = 0.5f;
  main->mCalculatedPitch = 2.0f;
  main->mCalculatedLoopCount = 1;
  graph.mSound->mPretendsToBeBackgroundMusic = 1;
  graph.Finish();
  ZUAudioSource* source = graph.mSound->CreateSource(1, nullptr);
  ZTRecordingSource* voice = Voice(source);
  ASSERT_TRUE(voice);
  ASSERT_EQ(voice->mBuffers.size(), 1u);
  EXPECT_EQ(voice->mBuffers[0].mData, mData);
  EXPECT_EQ(voice->mBuffers[0].mVolume, 0.5f);
  EXPECT_EQ(voice->mBuffers[0].mPitch, 2.0f);
  EXPECT_EQ(voice->mSound, graph.mSound);
  EXPECT_EQ(voice->mPretendsToBeBackgroundMusic, 1);
  EXPECT_TRUE(mDriver->mSources.Contains(source));
  // Unregistered when not asked; none without a driver.
  ZUAudioSource* loose = graph.mSound->CreateSource(0, nullptr);
  EXPECT_FALSE(mDriver->mSources.Contains(loose));
  // An unregistered source belongs to the caller; the driver's cleanup would not reach it.
  delete loose;
  ZUAudioDriver* saved = gAudioDriver;
  gAudioDriver = nullptr;
  EXPECT_FALSE(graph.mSound->CreateSource(1, nullptr));
  // Put back before the test ends, because gAudioDriver is global and the code that runs
  // afterwards expects the recording driver.
  gAudioDriver = saved;
}

TEST_F(SoundGraphTest, MainAndLoopChooseAMixerByTheirPinCount)
{
  struct Case
  {
    const char* name;
    int32 pins;
    bool loopNode;
    int32 loops;
    int32 mainLoops;
    bool mixer;
    int32 loopCount;
  };
  // Two pins are enough for a mixer even when only one is linked; one pin gives a plain voice.
  // Loop counts multiply down the graph, so a loop of 3 under a main count of 2 plays 6 times.
  // Zero means forever and survives the product: 0 x 2 = 0.
  const Case cases[] = {
      {"main, two pins, one linked", 2, false, 0, 1, true, 1},
      {"loop 3 under main 2", 1, true, 3, 2, false, 6},
      {"loop 0 plays forever", 1, true, 0, 2, false, 0},
      {"loop with two pins", 2, true, 3, 2, true, 6},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Only the node under test gets the row's pin count. A main node above a loop node keeps one
    // pin, so a mixer in those rows can come only from the loop node.
    ZTSoundGraph graph(c.loopNode ? 1 : c.pins);
    ZOSoundNodeMain* main = graph.mSound->mMainNode;
    main->mCalculatedLoopCount = c.mainLoops;
    ZOSoundNode* parent = main;
    if (c.loopNode)
    {
      ZOSoundNodeLoop* loop = graph.Add<ZOSoundNodeLoop>(c.pins);
      loop->mLoops = c.loops;
      ZTSoundGraph::Link(main, 0, loop);
      parent = loop;
    }
    ZTSoundGraph::Link(parent, 0, graph.AddParam(u"Data", mData));
    graph.Finish();
    ZUAudioSource* source = graph.mSound->CreateSource(0, nullptr);
    ASSERT_TRUE(source);
    if (c.mixer)
    {
      ZUAudioSourceMixer* mixer = Mixer(source);
      ASSERT_TRUE(mixer);
      // One layer with one voice: the unlinked second pin adds nothing to the mixer.
      ASSERT_EQ(mixer->mBuffers.GetLength(), 1);
      ASSERT_EQ(mixer->mBuffers[0].mVoices.GetLength(), 1);
      EXPECT_EQ(mixer->mLoopCount, c.loopNode ? c.loopCount : 1);
      // A loop node's children play their own part once; the mixer repeats.
      EXPECT_EQ(Voice(mixer->mBuffers[0].mVoices[0].mVoice)->mLoopCount, c.loopNode ? 1 : c.mainLoops);
    }
    else
    {
      ASSERT_TRUE(Voice(source));
      EXPECT_EQ(Voice(source)->mLoopCount, c.loopCount);
    }
    delete source;
  }
}

TEST_F(SoundGraphTest, ConcatenateAndMixUseAMixerOnlyWhenSomethingBelowNeedsOne)
{
  struct Case
  {
    const char* name;
    bool concatenate;
    int linked;
    bool nestedMix;
    int32 layers;
    int32 voicesInLayer0;
    // Buffers expected on a plain voice. Rows that expect a mixer leave it at 0 and it is not
    // checked; layers == 0 is what marks a row as having no mixer.
    size_t queued;
  };
  // The main loop count of 2 is unrolled into the queue of a plain voice: two children x 2 = 4
  // buffers, one child x 2 = 2. With a mixer the count stays on the mixer instead. A mix puts both
  // voices into one layer, while the concatenate over a mix gets two layers, the first without
  // voices of its own.
  const Case cases[] = {
      // Without a mixer one voice takes the children's buffers, loop count (2) times.
      {"concatenate of two", true, 2, false, 0, 0, 4},
      {"mix of one", false, 1, false, 0, 0, 2},
      // Two linked inputs make a mix need a mixer, and whatever holds it.
      {"mix of two", false, 2, false, 1, 2, 0},
      {"concatenate over a mix of two", true, 1, true, 2, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZTSoundGraph graph;
    graph.mSound->mMainNode->mCalculatedLoopCount = 2;
    // Both kinds start with no pins and Link adds them on demand, so the pin count equals the
    // number of linked children. The casts give the two branches of the conditional one common
    // type.
    ZOSoundNode* node = c.concatenate ? static_cast<ZOSoundNode*>(graph.Add<ZOSoundNodeConcatenate>(0))
                                      : static_cast<ZOSoundNode*>(graph.Add<ZOSoundNodeMix>(0));
    ZTSoundGraph::Link(graph.mSound->mMainNode, 0, node);
    for (int i = 0; i < c.linked; ++i)
    {
      if (c.nestedMix)
      {
        ZOSoundNodeMix* mix = graph.Add<ZOSoundNodeMix>(0);
        ZTSoundGraph::Link(mix, 0, graph.AddParam(u"A", mData));
        ZTSoundGraph::Link(mix, 1, graph.AddParam(u"B", mOther));
        ZTSoundGraph::Link(node, i, mix);
      }
      else
      {
        ZTSoundGraph::Link(node, i, graph.AddParam(i == 0 ? u"A" : u"B", i == 0 ? mData : mOther));
      }
    }
    graph.Finish();
    ZUAudioSource* source = graph.mSound->CreateSource(0, nullptr);
    ASSERT_TRUE(source);
    if (c.layers == 0)
    {
      ZTRecordingSource* voice = Voice(source);
      ASSERT_TRUE(voice);
      ASSERT_EQ(voice->mBuffers.size(), c.queued);
      EXPECT_EQ(voice->mBuffers[0].mData, mData);
      if (c.concatenate)
      {
        // A concatenate queues its children in pin order, so B follows A before the list repeats.
        EXPECT_EQ(voice->mBuffers[1].mData, mOther);
      }
    }
    else
    {
      ZUAudioSourceMixer* mixer = Mixer(source);
      ASSERT_TRUE(mixer);
      EXPECT_EQ(mixer->mBuffers.GetLength(), c.layers);
      EXPECT_EQ(mixer->mBuffers[0].mVoices.GetLength(), c.voicesInLayer0);
      EXPECT_EQ(mixer->mLoopCount, 2);
    }
    delete source;
  }
}

TEST_F(SoundGraphTest, VolumePitchAndRandomHandDownTheirValues)
{
  ZTSoundGraph graph;
  ZOSoundNodeVolume* volume = graph.Add<ZOSoundNodeVolume>(1);
  volume->mVolumeMultiplier = 0.5f;
  ZOSoundNodePitch* pitch = graph.Add<ZOSoundNodePitch>(1);
  pitch->mPitchAbsolute = 3.0f;
  pitch->mUseAbsolute = 1;
  // Three pins with only two linked, so that a draw can land on a pin with nothing behind it.
  ZOSoundNodeRandom* random = graph.Add<ZOSoundNodeRandom>(3);
  ZTSoundGraph::Link(graph.mSound->mMainNode, 0, volume);
  ZTSoundGraph::Link(volume, 0, pitch);
  ZTSoundGraph::Link(pitch, 0, random);
  ZTSoundGraph::Link(random, 0, graph.AddParam(u"A", mData));
  ZTSoundGraph::Link(random, 1, graph.AddParam(u"B", mOther));
  graph.mSound->mMainNode->mCalculatedVolume = 0.8f;
  graph.mSound->mMainNode->mCalculatedPitch = 1.0f;
  graph.Finish();
  // Seed 1 draws 41, 18467, 6334: pins 2 (unlinked), 2, 1.
  ZFSRand(1);
  // The draws modulo 3 pick the pins: 41 % 3 = 2, 18467 % 3 = 2, 6334 % 3 = 1. The first two calls
  // therefore find no child and give no source, and the third reaches B. Each call takes one draw,
  // so adding or removing a call here changes what the third one plays.
  EXPECT_FALSE(graph.mSound->CreateSource(0, nullptr));
  EXPECT_FALSE(graph.mSound->CreateSource(0, nullptr));
  ZUAudioSource* source = graph.mSound->CreateSource(0, nullptr);
  ASSERT_TRUE(Voice(source));
  ASSERT_EQ(Voice(source)->mBuffers.size(), 1u);
  EXPECT_EQ(Voice(source)->mBuffers[0].mData, mOther);
  // Volumes multiply on the way down, 0.8 x 0.5 = 0.4, while an absolute pitch replaces the
  // inherited 1.0 with 3.0.
  EXPECT_FLOAT_EQ(Voice(source)->mBuffers[0].mVolume, 0.4f);
  EXPECT_FLOAT_EQ(Voice(source)->mBuffers[0].mPitch, 3.0f);
  delete source;
}

TEST_F(SoundGraphTest, ADerivedSoundPlaysItsOwnDataThroughItsParentsGraph)
{
  ZTSoundGraph graph;
  ZTSoundGraph::Link(graph.mSound->mMainNode, 0, graph.AddParam(u"Voice", mData));
  graph.Finish();
  // The parameter node alone produced this entry: loading collects such nodes into the sound's
  // table, and type 1 marks raw sound data.
  ASSERT_EQ(graph.mSound->mSoundParams.GetLength(), 1);
  EXPECT_EQ(graph.mSound->mSoundParams[0].mParamType, 1);
  struct Case
  {
    const char* name;
    int32 type;
    ZORawSoundData* heard;
  };
  const Case cases[] = {{"raw sound data override", 1, nullptr}, {"untyped entry is ignored", 0, nullptr}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZODerivedSound* derived = ZFCreateObjectOfClass<ZODerivedSound>(ZUID(), nullptr);
    ZCSoundParam param;
    // The ID matches the parameter node's, name and number both, which is how the override finds
    // its node.
    param.mID = ZUID(u"Voice", 1);
    param.mRawSoundDataValue = mOther;
    param.mParamType = c.type;
    derived->mSoundParams.Append(param);
    derived->mParentSound = graph.mSound;
    derived->PostLoad();
    // Loading must not add the parent's entry a second time when the derived sound already has one
    // with that ID.
    EXPECT_EQ(derived->mSoundParams.GetLength(), 1);
    ZUAudioSource* source = derived->CreateSource(1, nullptr);
    ASSERT_TRUE(Voice(source));
    // An entry of type 0 does not count as an override, so the node falls back to its default,
    // mData.
    EXPECT_EQ(Voice(source)->mBuffers[0].mData, c.type == 1 ? mOther : mData);
    // The source reports the root sound that owns the graph, not the derived sound it was asked
    // from.
    EXPECT_EQ(source->mSound, graph.mSound);
  }
}

TEST_F(SoundGraphTest, ChangingTheParentPointsAtTheGrandparentAndMergesTheParentsParameters)
{
  ZTSoundGraph graph;
  ZTSoundGraph::Link(graph.mSound->mMainNode, 0, graph.AddParam(u"Voice", mData));
  graph.Finish();
  ZODerivedSound* parent = ZFCreateObjectOfClass<ZODerivedSound>(ZUID(), nullptr);
  parent->mParentSound = graph.mSound;
  ZCSoundParam own;
  own.mID = ZUID(u"Voice", 1);
  own.mRawSoundDataValue = mOther;
  own.mParamType = 1;
  parent->mSoundParams.Append(own);
  ZCSoundParam extra;
  extra.mID = ZUID(u"Extra", 1);
  parent->mSoundParams.Append(extra);
  ZODerivedSound* child = ZFCreateObjectOfClass<ZODerivedSound>(ZUID(), nullptr);
  child->mParentSound = parent;
  // Choosing a derived sound as parent is flattened: the child is attached to the root sound above
  // it and takes over the parameters it would otherwise have inherited. It starts with none and
  // ends with Voice and Extra. Voice must carry the parent's mOther, not the mData that is the
  // graph's own default.
  child->OnMemberVarChanged(u"mParentSound");
  EXPECT_EQ(child->mParentSound, graph.mSound);
  ASSERT_EQ(child->mSoundParams.GetLength(), 2);
  EXPECT_EQ(child->FindRawSoundDataParam(ZUID(u"Voice", 1)), mOther);
}

TEST_F(SoundGraphTest, LoadingRepairsTheNodeList)
{
  ZOSound* sound = ZFCreateObjectOfClass<ZOSound>(ZUID(), nullptr);
  sound->SetIsRoot(true);
  // A null entry stands for a node that could not be loaded. PostLoad has to drop it, and because
  // this sound also lacks a main node, it has to make one and list it.
  sound->mAllNodes.Append(nullptr);
  sound->PostLoad();
  ASSERT_TRUE(sound->mMainNode);
  ASSERT_EQ(sound->mAllNodes.GetLength(), 1);
  EXPECT_EQ(sound->mAllNodes[0], sound->mMainNode);
  EXPECT_EQ(sound->mMainNode->mLocalContainer, sound);
  // A parameter node added later enters the table when the node list changes.
  ZOSoundNodeRawSoundDataParam* param = ZFCreateObjectOfClass<ZOSoundNodeRawSoundDataParam>(ZUID(), sound);
  param->mParamID = ZUID(u"Later", 1);
  sound->mAllNodes.Append(param);
  // The table is not rebuilt by the Append itself; the change notice, given the member's name,
  // triggers it.
  sound->OnMemberVarChanged(u"mAllNodes");
  ASSERT_EQ(sound->mSoundParams.GetLength(), 1);
  EXPECT_EQ(sound->mSoundParams[0].mID, ZUID(u"Later", 1));
  sound->SetIsRoot(false);
}

TEST_F(SoundGraphTest, ASecondMainNodeStopsTheProgram)
{
  // In this style the child process starts the test program afresh and runs only this test,
  // instead of carrying on from a fork of the current process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ZTSoundGraph graph;
        graph.Add<ZOSoundNodeMain>(1);
        graph.mSound->PostLoad();
      },
      "node == sound->mMainNode");
}

TEST_F(SoundGraphTest, AGraphThatLeadsBackIntoItselfPlaysNothing)
{
  ZTSoundGraph graph;
  ZOSoundNodeVolume* volume = graph.Add<ZOSoundNodeVolume>(1);
  ZOSoundNodeConcatenate* chain = graph.Add<ZOSoundNodeConcatenate>(2);
  ZTSoundGraph::Link(graph.mSound->mMainNode, 0, volume);
  ZTSoundGraph::Link(volume, 0, chain);
  ZTSoundGraph::Link(chain, 0, graph.AddParam(u"A", mData));
  // This link closes the loop: volume leads to chain and chain back to volume. A sits on the pin
  // before it, so part of the graph is playable by the time a walk in pin order meets the loop.
  ZTSoundGraph::Link(chain, 1, volume);
  graph.Finish();
  ASSERT_EQ(ZTAudioBoxes().size(), 1u);
  EXPECT_NE(ZTAudioBoxes()[0].find(graph.mSound->GetFullPath().GetCString()), std::u16string::npos);
  // Taken before the call so that a voice built for A and then abandoned would show up as a
  // difference. The box count rises by one for each attempt: loading, creating a source, queueing
  // into one.
  const int liveBefore = ZTRecordingSource::sLive;
  EXPECT_FALSE(graph.mSound->CreateSource(1, nullptr));
  EXPECT_EQ(ZTAudioBoxes().size(), 2u);
  EXPECT_EQ(ZTRecordingSource::sLive, liveBefore);
  EXPECT_EQ(mDriver->mSources.GetLength(), 0);
  // Declared only after the live count has been compared, since this voice raises sLive itself.
  ZTRecordingSource voice;
  graph.mSound->QueueInto(&voice, nullptr);
  EXPECT_EQ(ZTAudioBoxes().size(), 3u);
}
}  // namespace
