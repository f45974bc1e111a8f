// Substances and their impact effects: which rule a hit sets off, the throttle, the sound,
// particle and decal steps, and the guards that keep impacts from stopping the game.
#include <gtest/gtest.h>

#include <string>

#include "engine/mesh/Donks.h"
#include "engine/mesh/Substance.h"
#include "engine/world/Avatar.h"
#include "engine/world/SubstanceEffects.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/audio/RecordingAudioDriver.h"
#include "tests/engine/audio/SoundGraphBuilder.h"
#include "tests/engine/particles/ParticleWorldFixture.h"

namespace
{
// Send impacts through a substance's list of rules and read the outcome from recorders: the audio
// driver's voices, the particle spawn log and the decal log. In the fixture mImpacting strikes
// mSide, and mHit tells where and on which donk. PlayImpactEffect and SpawnImpactEffect both take
// the first matching rule and run its steps, reaching the world through the installed hooks.
// Playing is also throttled by a time kept on the impacting entity, so tests set that time to 0
// before each play they expect. Hooks, clock and logs are global, so SetUp prepares them and
// TearDown puts them back.
class SubstanceTest : public ZTParticleWorldTest
{
protected:
  void SetUp() override
  {
    ZTParticleWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    // The hooks are copied before the install overwrites them, because TearDown hands this copy
    // back to later tests.
    mSavedHooks = gSubstanceImpactEffects;
    ZFInstallSubstanceImpactEffects();
    mSavedGameTime = gGameTime;
    // A clock well above 0 makes a next-impact time of 0 lie in the past, which is how tests open
    // the throttle.
    gGameTime = 10.0f;
    gParticleSpawnLog.Clear();
    gSubstanceDecalLog.Clear();
    mImpacting = mEntities[0];
    mSide = mEntities[1];
    // Rules look at the impacting entity's main donk for its substance, so it has to be set.
    mImpacting->mMainDonk = mImpacting->mVisibleDonks[0];
    mSide->mMainDonk = mSide->mVisibleDonks[0];
    mSubstance = MakeSubstance(u"Stone");
    mHit.mHitDonk = mSide->mMainDonk;
    mHit.mLocation = ZCVector3(3.0f, 0.0f, 0.0f);
    // A floor facing up, already of unit length; tests that need another normal overwrite it.
    mHit.mNormal = ZCVector3(0.0f, 0.0f, 1.0f);
  }
  void TearDown() override
  {
    gSubstanceImpactEffects = mSavedHooks;
    gGameTime = mSavedGameTime;
    // Set back here as well, since effects do not play while the editor flag is on.
    gIsEditor = 0;
    gSubstanceDecalLog.Clear();
    ZTParticleWorldTest::TearDown();
  }

  ZOSubstance* MakeSubstance(const ZChar* inName)
  {
    return ZFCreateObjectOfClass<ZOSubstance>(ZUID(inName), mSpawnSector->GetAbsoluteContainer());
  }
  // A rule that plays inData flat.
  static ZCSubstanceImpactEffect SoundRule(ZORawSoundData* inData)
  {
    // Its lists stay empty, so it matches any impacting entity, and without the localized flag the
    // sound has no place in the world.
    ZCSubstanceImpactEffect rule;
    rule.mAudioEffectAsRawData = inData;
    return rule;
  }
  // The raw data the newest voice plays, or null.
  ZORawSoundData* LastPlayed()
  {
    // Both lists are tested before back() and [0], which must not be called on an empty vector. A
    // voice without buffers also gives null.
    auto& created = mDriver->mCreated;
    return created.empty() || created.back()->mBuffers.empty() ? nullptr : created.back()->mBuffers[0].mData;
  }

  // As a member it is in place before SetUp and goes only after TearDown, so it covers the whole
  // life of the world.
  ZTScopedRecordingDriver mDriver;
  ZCSubstanceImpactEffectHooks mSavedHooks;
  float mSavedGameTime = 0.0f;
  ZEEntity* mImpacting = nullptr;
  ZEEntity* mSide = nullptr;
  ZOSubstance* mSubstance = nullptr;
  ZCHitRecord mHit = {};
};
}  // namespace

TEST_F(SubstanceTest, RuleMatching)
{
  ZOSubstance* metal = MakeSubstance(u"Metal");
  // An ordinary entity serves as the template, as the rule only has to find it in its list.
  ZEEntity* impactingTemplate = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(0, 0, 0), ZCEulerRot(0, 0, 0),
                                                       nullptr, nullptr);
  mImpacting->mTemplate = impactingTemplate;
  ZOAvatar* localAvatar = mUniverse->GetLocalPlayerBrain(0)->mAvatar;
  // A null avatar would turn the local player cases into cases of a side nobody plays.
  ASSERT_NE(localAvatar, nullptr);
  ZOAvatar* remoteAvatar = MakeAvatar(true);
  // A null in a listed field leaves that list of the rule empty, and an empty list lets everything
  // pass.
  struct Case
  {
    const char* name;
    ZOClass* listedClass;
    ZOObject* listedTemplate;
    ZOSubstance* listedSubstance;
    int32 ownerIsLocal;
    ZOAvatar* sideAvatar;
    bool hasMainDonk;
    bool matches;
  };
  // The impacting entity is a plain ZEEntity whose main donk is of the default substance.
  ZOSubstance* fallback = ZFGetDonkSubstance(mImpacting->mMainDonk);
  // If this were null, the two cases that list it would test an empty list instead.
  ASSERT_NE(fallback, nullptr);
  // The class list accepts ancestors but not derived classes, and the template list accepts the
  // entity or its template. For the owner, 1 rejects only a local player and 3 rejects a remote
  // one, while 0, 2 and unknown values let everyone pass. The last case meets the class and
  // template lists and still fails on the substance.
  const Case cases[] = {
      {"all lists empty match anything", nullptr, nullptr, nullptr, 0, nullptr, true, true},
      {"its own class", ZEEntity::sClass, nullptr, nullptr, 0, nullptr, true, true},
      {"an ancestor class", ZOObject::sClass, nullptr, nullptr, 0, nullptr, true, true},
      {"a derived class is not it", ZEParticleSystemEntity::sClass, nullptr, nullptr, 0, nullptr, true, false},
      {"the entity itself as template", nullptr, mImpacting, nullptr, 0, nullptr, true, true},
      {"its template", nullptr, impactingTemplate, nullptr, 0, nullptr, true, true},
      {"another template", nullptr, mSide, nullptr, 0, nullptr, true, false},
      {"its main donk's substance", nullptr, nullptr, fallback, 0, nullptr, true, true},
      {"another substance", nullptr, nullptr, metal, 0, nullptr, true, false},
      {"no main donk fails the substance list", nullptr, nullptr, fallback, 0, nullptr, false, false},
      {"1 passes a side nobody plays", nullptr, nullptr, nullptr, 1, nullptr, true, true},
      {"1 passes a remote player", nullptr, nullptr, nullptr, 1, remoteAvatar, true, true},
      {"1 fails a local player", nullptr, nullptr, nullptr, 1, localAvatar, true, false},
      {"3 passes a local player", nullptr, nullptr, nullptr, 3, localAvatar, true, true},
      {"3 fails a remote player", nullptr, nullptr, nullptr, 3, remoteAvatar, true, false},
      {"2 (as loaded before post-load) passes", nullptr, nullptr, nullptr, 2, localAvatar, true, true},
      {"an unknown value passes", nullptr, nullptr, nullptr, 7, localAvatar, true, true},
      {"every list must pass", ZEEntity::sClass, impactingTemplate, metal, 0, nullptr, true, false},
  };
  // Kept because the loop takes the donk away for the case without one.
  ZOVisibleDonk* mainDonk = mImpacting->mMainDonk;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZCSubstanceImpactEffect rule;
    if (c.listedClass)
      rule.mImpactingClasses.Append(c.listedClass);
    if (c.listedTemplate)
      rule.mImpactingTemplates.Append(c.listedTemplate);
    if (c.listedSubstance)
      rule.mImpactingSubstances.Append(c.listedSubstance);
    rule.mOwnerIsLocal = c.ownerIsLocal;
    // The owner test looks at who plays the side that was hit, not the impacting entity.
    mSide->mAvatar = c.sideAvatar;
    mImpacting->mMainDonk = c.hasMainDonk ? mainDonk : nullptr;
    EXPECT_EQ(ZFSubstanceRuleMatches(rule, mSide, mImpacting), c.matches);
  }
  mSide->mAvatar = nullptr;
  mImpacting->mMainDonk = mainDonk;
  mImpacting->mTemplate = nullptr;
}

TEST_F(SubstanceTest, DonksAreMadeOfTheirMeshSubstanceOrTheDefaultObject)
{
  // A donk that names no substance falls back to the object template of the substance class, and
  // so does a null donk below. Callers therefore get a substance to ask in either case.
  EXPECT_EQ(ZFGetDonkSubstance(mSide->mMainDonk), ZOSubstance::sClass->mObjectTemplate);
  ZORigidMeshDonk* rigid = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), mSide);
  rigid->mSubstance = mSubstance;
  EXPECT_EQ(ZFGetDonkSubstance(rigid), mSubstance);
  EXPECT_EQ(ZFGetDonkSubstance(nullptr), ZOSubstance::sClass->mObjectTemplate);
}

TEST_F(SubstanceTest, FirstMatchingRuleWinsAndPlayingIsThrottledByGameTime)
{
  ZORawSoundData* general = ZTMakeRawSoundData();
  ZORawSoundData* specific = ZTMakeRawSoundData();
  // The general rule stands first and matches everything, so the more specific one behind it must
  // never be heard: order decides, not precision.
  mSubstance->mImpactEffects.Append(SoundRule(general));
  ZCSubstanceImpactEffect later = SoundRule(specific);
  later.mImpactingClasses.Append(ZEEntity::sClass);
  mSubstance->mImpactEffects.Append(later);
  // Each effect played blocks the next for half a second of game time, counted from the moment it
  // played.
  mImpacting->mTimeBetweenCausingImpactEffects = 0.5f;
  mImpacting->mTimeWhenNextImpactCanBeCaused = 0.0f;

  // Every quarter second for two seconds: one effect per half second.
  int32 played = 0;
  for (int32 frame = 0; frame < 8; ++frame)
  {
    gGameTime = 10.0f + 0.25f * static_cast<float>(frame);
    played += mSubstance->PlayImpactEffect(mSide, mImpacting, &mHit) ? 1 : 0;
  }
  // Effects come at 10.0, 10.5, 11.0 and 11.5; the frames in between are refused. An impact at
  // exactly the next time is accepted.
  EXPECT_EQ(played, 4);
  EXPECT_EQ(mDriver->mCreated.size(), 4u);
  EXPECT_EQ(LastPlayed(), general);
  // The last effect at 11.5 plus the pause of 0.5.
  EXPECT_FLOAT_EQ(mImpacting->mTimeWhenNextImpactCanBeCaused, 12.0f);
  ASSERT_FALSE(mDriver->mCreated.empty());
  EXPECT_FALSE(mDriver->mCreated.back()->mIsPositional);
  // Nobody holds a played voice, so it has to delete itself when done. A spawned one, below,
  // belongs to the caller and must not.
  EXPECT_EQ(mDriver->mCreated.back()->mShouldDeleteWhenDone, 1);

  // Spawning has no throttle, and hands the sound over.
  for (int32 i = 0; i < 3; ++i)
  {
    ZUAudioSource* sound = nullptr;
    ZEParticleSystemEntity* effect = nullptr;
    // The clock stands at 11.75, before the next time of 12, so PlayImpactEffect would refuse
    // here.
    EXPECT_TRUE(mSubstance->SpawnImpactEffect(mSide, mImpacting, &mHit, &effect, &sound));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->mShouldDeleteWhenDone, 0);
    EXPECT_EQ(effect, nullptr);
  }
  // Four played and three spawned voices.
  EXPECT_EQ(mDriver->mCreated.size(), 7u);

  // Nothing matches: false, and the throttle is left alone.
  mSubstance->mImpactEffects.RemoveAt(0);
  // The specific rule has moved to index 0. Listing a class derived from the impacting entity's
  // own makes it fail.
  mSubstance->mImpactEffects[0].mImpactingClasses[0] = ZEParticleSystemEntity::sClass;
  // Well past 12, so the refusal below can only come from the rules and not from the throttle.
  gGameTime = 20.0f;
  EXPECT_FALSE(mSubstance->PlayImpactEffect(mSide, mImpacting, &mHit));
  EXPECT_FLOAT_EQ(mImpacting->mTimeWhenNextImpactCanBeCaused, 12.0f);
  // It starts out as a real voice to show that a failed spawn sets the caller's pointer to null
  // instead of leaving it alone.
  ZUAudioSource* sound = mDriver->mCreated.back();
  EXPECT_FALSE(mSubstance->SpawnImpactEffect(mSide, mImpacting, &mHit, nullptr, &sound));
  EXPECT_EQ(sound, nullptr);
}

TEST_F(SubstanceTest, NothingPlaysInTheEditorOrForAGoneSubstanceSide)
{
  mSubstance->mImpactEffects.Append(SoundRule(ZTMakeRawSoundData()));
  struct Case
  {
    const char* name;
    int32 editor;
    bool nullSide;
    uint32 sideFlags;
    bool plays;
  };
  // Only the first case may play; a side that is null, destroyed or garbage counts as gone.
  const Case cases[] = {
      {"in the game", 0, false, 0, true},
      {"in the editor", 1, false, 0, false},
      {"no substance side", 0, true, 0, false},
      {"destroyed side", 0, false, EOF_IsDestroyed, false},
      {"garbage side", 0, false, EOF_IsGarbage, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    gIsEditor = c.editor;
    // Flags of 0 change nothing, so the plain cases need no branch.
    mSide->SetFlags(c.sideFlags);
    // Opens the throttle, or the play in an earlier case could refuse this one for the wrong
    // reason.
    mImpacting->mTimeWhenNextImpactCanBeCaused = 0.0f;
    ZEEntity* side = c.nullSide ? nullptr : mSide;
    EXPECT_EQ(mSubstance->PlayImpactEffect(side, mImpacting, &mHit), c.plays);
    ZUAudioSource* sound = nullptr;
    // The null effect pointer is allowed: a caller may ask for the sound alone.
    EXPECT_EQ(mSubstance->SpawnImpactEffect(side, mImpacting, &mHit, nullptr, &sound), c.plays);
    EXPECT_EQ(sound != nullptr, c.plays);
    // The same side serves every case, so its flag must not reach the next one.
    mSide->ClearFlags(c.sideFlags);
    gIsEditor = 0;
  }
  // Without the world's operations installed a substance plays nothing.
  gSubstanceImpactEffects = ZCSubstanceImpactEffectHooks();
  mImpacting->mTimeWhenNextImpactCanBeCaused = 0.0f;
  EXPECT_FALSE(mSubstance->PlayImpactEffect(mSide, mImpacting, &mHit));
}

TEST_F(SubstanceTest, SoundStepPicksTheSoundAndWhereItPlays)
{
  ZTSoundGraph graph;
  ZORawSoundData* graphData = ZTMakeRawSoundData();
  // The smallest graph that can sound: raw data linked to the first input of the main node. It is
  // linked before Finish is called.
  ZTSoundGraph::Link(graph.mSound->mMainNode, 0, graph.AddParam(u"Data", graphData));
  graph.Finish();
  ZORawSoundData* raw = ZTMakeRawSoundData();
  // A lambda without captures converts to the plain function pointer. Its 10 shows up below as
  // 100, because the voice keeps the distance squared.
  gGetDefaultSoundMaxFalloffDistance = [] { return 10.0f; };
  // A speed of its own lets the test see that a placed voice takes over the motion of the
  // impacting entity.
  mImpacting->mVelocity = ZCVector3(0.0f, 7.0f, 0.0f);
  struct Case
  {
    const char* name;
    bool sound, rawData, localized;
    ZORawSoundData* expectData;
    bool positional;
  };
  // When a rule has both, the sound object is used and the raw data ignored. The localized flag
  // alone decides between flat and placed.
  const Case cases[] = {
      {"the sound object flat", true, false, false, graphData, false},
      {"the sound object at the hit", true, false, true, graphData, true},
      {"the sound object wins over raw data", true, true, false, graphData, false},
      {"raw data flat", false, true, false, raw, false},
      {"raw data at the hit", false, true, true, raw, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    mSubstance->mImpactEffects.Clear();
    ZCSubstanceImpactEffect rule;
    rule.mAudioEffect = c.sound ? graph.mSound : nullptr;
    rule.mAudioEffectAsRawData = c.rawData ? raw : nullptr;
    rule.mAudioEffectLocalized = c.localized ? 1 : 0;
    mSubstance->mImpactEffects.Append(rule);
    mImpacting->mTimeWhenNextImpactCanBeCaused = 0.0f;
    // The driver keeps the voices of earlier cases, so each case counts from here and expects
    // exactly one more.
    const size_t before = mDriver->mCreated.size();
    ASSERT_TRUE(mSubstance->PlayImpactEffect(mSide, mImpacting, &mHit));
    ASSERT_EQ(mDriver->mCreated.size(), before + 1);
    ZTRecordingSource* source = mDriver->mCreated.back();
    // A voice made from a sound object is recognised by that object, one made from raw data by its
    // first buffer.
    if (c.expectData == graphData)
      EXPECT_EQ(source->mSound, graph.mSound);
    else
      EXPECT_EQ(LastPlayed(), c.expectData);
    EXPECT_EQ(source->mIsPositional != 0, c.positional);
    EXPECT_TRUE(source->IsPlaying());
    if (c.positional)
    {
      EXPECT_TRUE(source->mPosition == mHit.mLocation);
      EXPECT_TRUE(source->mVelocity == mImpacting->mVelocity);
      EXPECT_EQ(source->mMaxFalloffDistanceSquared, 100.0f);
    }
  }
  // TearDown does not reset this pointer, so it is cleared here.
  gGetDefaultSoundMaxFalloffDistance = nullptr;

  // Without a driver the rest of the rule still runs.
  ZOParticleSystem* system = MakeSystem(1.0f, false, false);
  // The rule left by the last case still asks for raw data at the hit; now it has a particle step
  // as well.
  mSubstance->mImpactEffects[0].mVisualEffect = system;
  ZUAudioDriver* driver = gAudioDriver;
  gAudioDriver = nullptr;
  mImpacting->mTimeWhenNextImpactCanBeCaused = 0.0f;
  // EXPECT and not ASSERT: the test has to go on to the next line, which puts the driver back.
  EXPECT_TRUE(mSubstance->PlayImpactEffect(mSide, mImpacting, &mHit));
  gAudioDriver = driver;
  ASSERT_EQ(gParticleSpawnLog.GetLength(), 1);
  EXPECT_EQ(gParticleSpawnLog[0].mTemplate, system);
}

TEST_F(SubstanceTest, ParticleStepTurnsTheEffectByItsOrientation)
{
  ZOParticleSystem* system = MakeSystem(1.0f, false, false);
  // Moving down and along +x onto a floor facing +z.
  mImpacting->mVelocity = ZCVector3(3.0f, 0.0f, -3.0f);
  ZCEulerRot alongNormal, againstMotion, bounced;
  ZCVector3(0.0f, 0.0f, 1.0f).GetEulerRot(alongNormal);
  ZCVector3(-1.0f, 0.0f, 1.0f).GetEulerRot(againstMotion);
  ZCVector3(1.0f, 0.0f, 1.0f).GetEulerRot(bounced);
  struct Case
  {
    const char* name;
    int32 orientation;
    ZCVector3 normal;
    ZCEulerRot expect;
  };
  // The normals of length 9 check that it is brought to unit length first. Used as it is, the
  // bounce would come out as (3, 0, 483), almost straight up. A zero normal has no direction and
  // must give no turn.
  const Case cases[] = {
      {"0: no turn", 0, {0, 0, 1}, ZCEulerRot(0, 0, 0)},
      {"1: along the normal", 1, {0, 0, 1}, alongNormal},
      {"1: a long normal is the same", 1, {0, 0, 9}, alongNormal},
      {"3: a long normal bounces the same", 3, {0, 0, 9}, bounced},
      {"1: a zero normal gives no turn", 1, {0, 0, 0}, ZCEulerRot(0, 0, 0)},
      {"2: against the motion", 2, {0, 0, 1}, againstMotion},
      {"3: the motion bounced off the surface", 3, {0, 0, 1}, bounced},
      {"other values: no turn", 9, {0, 0, 1}, ZCEulerRot(0, 0, 0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    mSubstance->mImpactEffects.Clear();
    ZCSubstanceImpactEffect rule;
    rule.mVisualEffect = system;
    rule.mVisualEffectOrientation = c.orientation;
    mSubstance->mImpactEffects.Append(rule);
    mHit.mNormal = c.normal;
    // Emptied per case, so that entry 0 below is this case's effect.
    gParticleSpawnLog.Clear();
    // Spawned: unpooled, returned, where the hit is.
    ZEParticleSystemEntity* effect = nullptr;
    // Spawning has no throttle, so this loop needs no reset of the next-impact time.
    ASSERT_TRUE(mSubstance->SpawnImpactEffect(mSide, mImpacting, &mHit, &effect, nullptr));
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->mShouldPool);
    ASSERT_EQ(gParticleSpawnLog.GetLength(), 1);
    EXPECT_FALSE(gParticleSpawnLog[0].mFromPool);
    EXPECT_TRUE(gParticleSpawnLog[0].mLocation == mHit.mLocation);
    EXPECT_TRUE(gParticleSpawnLog[0].mRotation.IsCongruent(c.expect))
        << gParticleSpawnLog[0].mRotation.mPitch << " " << gParticleSpawnLog[0].mRotation.mYaw;
  }
}

TEST_F(SubstanceTest, AttachedEffectsSitOnTheHitEntityAndNeverAtItsOrigin)
{
  ZOParticleSystem* system = MakeSystem(1.0f, false, false);
  // The hit entity is turned a quarter about z: the normal +x in the world is its -y or +y.
  mSide->mLocation = ZCVector3(0.0f, 0.0f, 0.0f);
  // 16384 units are a quarter turn, so a normal left in world space would come out visibly wrong.
  mSide->mRotation = ZCEulerRot(0, 16384, 0);
  ZCSubstanceImpactEffect rule;
  rule.mVisualEffect = system;
  rule.mVisualEffectOrientation = 1;
  rule.mShouldAttachVisualEffectToTarget = 1;
  mSubstance->mImpactEffects.Append(rule);
  // Length 2, so attaching has to cope with a normal that is not a unit vector.
  mHit.mNormal = ZCVector3(2.0f, 0.0f, 0.0f);
  // Pooled effects start only near a local camera: this one sees both heights.
  mCamera.mLocation = ZCVector3(0.0f, 0.0f, -500.0f);
  struct Case
  {
    const char* name;
    ZCVector3 hit;
    ZCVector3 expectWorld;
  };
  // The squared distance from the entity's origin decides. For (0.2, 0.05, 0) it is 0.04 + 0.0025
  // = 0.0425, below 0.05, so z becomes -1000 while x and y stay. For (0.3, 0, 0) it is 0.09, and
  // the hit is kept.
  const Case cases[] = {
      {"away from the origin", {3, 0, 0}, {3, 0, 0}},
      {"at the origin: pushed down to z -1000", {0, 0, 0}, {0, 0, -1000}},
      {"inside 0.05 squared", {0.2f, 0.05f, 0}, {0.2f, 0.05f, -1000}},
      {"just outside", {0.3f, 0, 0}, {0.3f, 0, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    mHit.mLocation = c.hit;
    mImpacting->mTimeWhenNextImpactCanBeCaused = 0.0f;
    const int32 donksBefore = mSide->mVisibleDonks.GetLength();
    ASSERT_TRUE(mSubstance->PlayImpactEffect(mSide, mImpacting, &mHit));
    // An attached effect is one more donk on the hit entity, added at the end, which is why
    // GetLast finds it below.
    ASSERT_EQ(mSide->mVisibleDonks.GetLength(), donksBefore + 1);
    auto* donk = dynamic_cast<ZOParticleSystemDonk*>(mSide->mVisibleDonks.GetLast());
    ASSERT_NE(donk, nullptr);
    // The donk's place is relative to its entity, so it is taken back to the world before the
    // comparison.
    EXPECT_TRUE(mSide->mObjectToWorld.TransformPoint(donk->mLocation).IsAlmostEqual(c.expectWorld, 1e-3f));
    // The normal in the entity's own space: turning it by the entity gives the world normal.
    ZCVector3 turned = mSide->mObjectToWorld.TransformDirection(ZCMatrix(donk->mRotation).TransformDirection(
        ZCVector3(1.0f, 0.0f, 0.0f)));
    // The effect faces along its own x axis. That axis goes through the donk's turn first and the
    // entity's second; the other order would give another direction.
    EXPECT_TRUE(turned.IsAlmostEqual(ZCVector3(1.0f, 0.0f, 0.0f), 1e-3f)) << turned.mX << " " << turned.mY;
  }
  // Spawning never attaches.
  ZEParticleSystemEntity* effect = nullptr;
  const int32 donks = mSide->mVisibleDonks.GetLength();
  // The rule still asks to attach, but a spawned effect comes back as an entity of its own and the
  // donk count stays.
  ASSERT_TRUE(mSubstance->SpawnImpactEffect(mSide, mImpacting, &mHit, &effect, nullptr));
  EXPECT_NE(effect, nullptr);
  EXPECT_EQ(mSide->mVisibleDonks.GetLength(), donks);
}

TEST_F(SubstanceTest, DecalStep)
{
  ZOMaterial* material = ZFCreateObjectOfClass<ZOMaterial>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  ZCSubstanceImpactEffect rule;
  rule.mDecalMaterial = material;
  rule.mDecalRadius = 2.0f;
  rule.mDecalTimeToLive = 5.0f;
  // A distance of 0 would leave the decal no depth; the step raises it to 0.001, as checked below.
  rule.mDecalDist = 0.0f;
  mSubstance->mImpactEffects.Append(rule);
  mHit.mNormal = ZCVector3(0.0f, 3.0f, 0.0f);
  ASSERT_TRUE(mSubstance->PlayImpactEffect(mSide, mImpacting, &mHit));
  ASSERT_EQ(gSubstanceDecalLog.GetLength(), 1);
  // This refers into the log itself, so it must not be used once the loop below clears the log.
  const ZCSubstanceDecal& decal = gSubstanceDecalLog[0];
  EXPECT_EQ(decal.mEntity, mSide);
  EXPECT_EQ(decal.mHitDonk, mHit.mHitDonk);
  EXPECT_EQ(decal.mMaterial, material);
  // The radius of 2 reaches both ways in x and y. The box is flat in z, and the depth is given by
  // the distance.
  EXPECT_TRUE(decal.mBox.mMin == ZCVector3(-2.0f, -2.0f, 0.0f));
  EXPECT_TRUE(decal.mBox.mMax == ZCVector3(2.0f, 2.0f, 0.0f));
  EXPECT_EQ(decal.mTimeToLive, 5.0f);
  EXPECT_EQ(decal.mDistance, 0.001f);
  // z along the normal, x across it, y completing the frame, origin at the hit.
  const ZCVector3 x = decal.mFrame.TransformDirection(ZCVector3(1, 0, 0));
  const ZCVector3 y = decal.mFrame.TransformDirection(ZCVector3(0, 1, 0));
  const ZCVector3 z = decal.mFrame.TransformDirection(ZCVector3(0, 0, 1));
  // The normal had length 3, so the frame's z axis must have been brought to unit length.
  EXPECT_TRUE(z.IsAlmostEqual(ZCVector3(0, 1, 0)));
  EXPECT_NEAR(x.Dot(z), 0.0f, 1e-5f);
  EXPECT_NEAR(x.GetLength(), 1.0f, 1e-5f);
  // y is z cross x, which makes the frame right-handed; x itself may be any unit vector across the
  // normal, so only its length and angle are checked.
  EXPECT_TRUE(y.IsAlmostEqual(z ^ x));
  EXPECT_TRUE(decal.mFrame.GetTranslation() == mHit.mLocation);

  struct Case
  {
    const char* name;
    float radius, timeToLive;
    ZCVector3 normal;
    bool decal;
  };
  const Case cases[] = {
      {"no radius", 0.0f, 5.0f, {0, 1, 0}, false},
      {"no time to live", 2.0f, 0.0f, {0, 1, 0}, false},
      {"a zero normal has no frame", 2.0f, 5.0f, {0, 0, 0}, false},
      {"a far distance is kept", 2.0f, 5.0f, {0, 1, 0}, true},
  };
  // Above the least distance of 0.001, so it must come through unchanged.
  mSubstance->mImpactEffects[0].mDecalDist = 0.5f;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    gSubstanceDecalLog.Clear();
    mSubstance->mImpactEffects[0].mDecalRadius = c.radius;
    mSubstance->mImpactEffects[0].mDecalTimeToLive = c.timeToLive;
    mHit.mNormal = c.normal;
    mImpacting->mTimeWhenNextImpactCanBeCaused = 0.0f;
    // True even where no decal is made: the result says that a rule matched, not that every step
    // had something to do.
    EXPECT_TRUE(mSubstance->PlayImpactEffect(mSide, mImpacting, &mHit));
    EXPECT_EQ(gSubstanceDecalLog.GetLength(), c.decal ? 1 : 0);
    if (c.decal)
    {
      EXPECT_EQ(gSubstanceDecalLog[0].mDistance, 0.5f);
      for (const ZCVector3& axis : {ZCVector3(1, 0, 0), ZCVector3(0, 1, 0), ZCVector3(0, 0, 1)})
      {
        const ZCVector3 turned = gSubstanceDecalLog[0].mFrame.TransformDirection(axis);
        // NaN is unequal to everything, itself included, so it is asked for by name.
        EXPECT_FALSE(std::isnan(turned.mX) || std::isnan(turned.mY) || std::isnan(turned.mZ));
      }
    }
  }
}

TEST_F(SubstanceTest, DecalOnADonkWithoutOwnerIsSkippedAndNamedOnce)
{
  ZOMaterial* material = ZFCreateObjectOfClass<ZOMaterial>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  // A name of its own: a substance is named once per run.
  mSubstance = MakeSubstance(u"OwnerlessDecals");
  ZCSubstanceImpactEffect rule;
  rule.mDecalMaterial = material;
  rule.mDecalRadius = 1.0f;
  rule.mDecalTimeToLive = 1.0f;
  ZORawSoundData* data = ZTMakeRawSoundData();
  // The sound shows that only the decal is skipped and the rest of the rule still runs.
  rule.mAudioEffectAsRawData = data;
  mSubstance->mImpactEffects.Append(rule);
  // Its container is the sector's and not an entity, so the decal step finds no owner to put the
  // decal on.
  ZOVisibleDonk* loose = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  mHit.mHitDonk = loose;
  // Opened before the first impact, because the only line expected comes with that one.
  ZTestLogCapture log;
  // Three plays and three spawns make six impacts on the same loose donk.
  for (int32 i = 0; i < 3; ++i)
  {
    mImpacting->mTimeWhenNextImpactCanBeCaused = 0.0f;
    EXPECT_TRUE(mSubstance->PlayImpactEffect(mSide, mImpacting, &mHit));
    ZUAudioSource* sound = nullptr;
    EXPECT_TRUE(mSubstance->SpawnImpactEffect(mSide, mImpacting, &mHit, nullptr, &sound));
    EXPECT_NE(sound, nullptr);
  }
  // Skipping must leave no decal behind and must not end the game with a fatal error.
  EXPECT_EQ(gSubstanceDecalLog.GetLength(), 0);
  EXPECT_TRUE(sFatals().empty());
  int32 named = 0;
  // A line counts only if it has both the phrase and this substance's path, so messages about
  // other objects do not disturb the count.
  for (const std::u16string& line : log.Lines())
    if (line.find(u"without an owner") != std::u16string::npos &&
        line.find(mSubstance->GetFullPath().GetCString()) != std::u16string::npos)
      ++named;
  EXPECT_EQ(named, 1);
}

TEST_F(SubstanceTest, LoadedAsAnyBecomesAnyAfterLoading)
{
  // One rule per value, so the index of a rule below equals the value it was loaded with.
  for (int32 value : {0, 1, 2, 3})
  {
    ZCSubstanceImpactEffect rule;
    rule.mOwnerIsLocal = value;
    mSubstance->mImpactEffects.Append(rule);
  }
  mSubstance->PostLoad();
  EXPECT_EQ(mSubstance->mImpactEffects[0].mOwnerIsLocal, 0);
  EXPECT_EQ(mSubstance->mImpactEffects[1].mOwnerIsLocal, 1);
  // Only 2 is rewritten, to 0, which the matching also treats as any owner; 0, 1 and 3 stay as
  // they are.
  EXPECT_EQ(mSubstance->mImpactEffects[2].mOwnerIsLocal, 0);
  EXPECT_EQ(mSubstance->mImpactEffects[3].mOwnerIsLocal, 3);
}

TEST_F(SubstanceTest, AnImpactBetweenEntitiesAsksTheHitDonksSubstance)
{
  ZORigidMeshDonk* rigid = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), mSide);
  mSide->AddVisibleDonk(rigid);
  // The substance sits on this one donk and not on the side's main donk, so the sound can only
  // come from asking the donk that was hit.
  rigid->mSubstance = mSubstance;
  ZORawSoundData* data = ZTMakeRawSoundData();
  mSubstance->mImpactEffects.Append(SoundRule(data));
  mHit.mHitDonk = rigid;
  // The flag is set on both entities, the one that strikes and the one that is struck.
  mImpacting->mShouldPlaySubstanceImpactEffects = 1;
  mSide->mShouldPlaySubstanceImpactEffects = 1;
  mImpacting->mTimeWhenNextImpactCanBeCaused = 0.0f;
  // The whole path from an impact between two entities, through the hit donk's substance and its
  // rule, down to the voice.
  mImpacting->HandleImpact(mSide, &mHit);
  EXPECT_EQ(LastPlayed(), data);
  // The throttle runs on the impacting entity's clock.
  EXPECT_FLOAT_EQ(mImpacting->mTimeWhenNextImpactCanBeCaused, gGameTime + mImpacting->mTimeBetweenCausingImpactEffects);
}
