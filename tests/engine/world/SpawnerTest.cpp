// The entity factory (when and what it spawns), the random Euler rotation, the script toggles of
// factories and player generators, the check that a script leaves every faction enough
// generators, and the faction blocking volume.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/Strudel.h"
#include "engine/world/EntityFactory.h"
#include "engine/world/Teams.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/Random.h"
#include "tests/common/DeathTestText.h"
#include "tests/engine/world/GameWorldFixture.h"

namespace
{
// Run factories, player generators and blocking volumes inside a small game world and compare what
// they leave behind. The fixture swaps the message box and the fatal error for recorders that
// return, so a stop becomes a text in two file-level vectors and the test can go on. The Make
// helpers build active objects from the least data needed, and the tests then call SpawnEntity,
// Tick or HandleStrudelOperation directly. Time moves a quarter second per Tick and the random
// generator starts from seed 1, so timings and draws repeat. The death test takes the recorders
// off again to see the real stop.
std::vector<std::u16string> sSpawnerBoxes;
std::vector<std::u16string> sSpawnerFatals;

// Answering at once with EMBA_OK keeps a test from waiting for a user; caption and style are
// dropped because the tests compare only the text.
int RecordSpawnerBox(const ZChar* inText, const ZChar* inCaption, uint32 inStyle)
{
  (void)inCaption;
  (void)inStyle;
  sSpawnerBoxes.push_back(inText);
  return EMBA_OK;
}

// It returns instead of ending the process, so the code under test runs on past its fatal error.
void RecordSpawnerFatal(const ZChar* inText)
{
  sSpawnerFatals.push_back(inText);
}

class SpawnerTest : public ZTGameWorldTest
{
protected:
  void SetUp() override
  {
    ZTGameWorldTest::SetUp();
    // An ASSERT that fails in the base SetUp only leaves that function, so the failure has to be
    // asked for before its world is used.
    if (HasFatalFailure())
      return;
    // The vectors outlive each test object, so texts of an earlier test would still be in them.
    sSpawnerBoxes.clear();
    sSpawnerFatals.clear();
    ZFSetMessageBoxResponder(RecordSpawnerBox);
    ZFSetFatalErrorHook(RecordSpawnerFatal);
    mSavedFrameTime = gFrameDeltaTime;
    // 0.25 is exact in binary, so four ticks add up to exactly 1.0 and the interval tests need no
    // tolerance.
    gFrameDeltaTime = 0.25f;
    ZFSRand(1);
    mToggle = ZFCreateObjectOfClass<ZOSOToggleEntity>(ZUID(), nullptr);
  }
  void TearDown() override
  {
    ZFSetMessageBoxResponder(nullptr);
    ZFSetFatalErrorHook(nullptr);
    gFrameDeltaTime = mSavedFrameTime;
    ZTGameWorldTest::TearDown();
  }

  // Each template is also appended to mTemplates, so the order of the calls gives the index by
  // which tests recognise what was spawned.
  ZEEntity* MakeEntityTemplate()
  {
    ZEEntity* entityTemplate =
        static_cast<ZEEntity*>(ZFCreateObject(ZEEntity::sClass, ZUID(), mSpawnSector, nullptr, nullptr, 0));
    entityTemplate->SetFlags(EOF_IsTemplate);
    entityTemplate->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    mTemplates.Append(entityTemplate);
    return entityTemplate;
  }

  // An active factory at (0, 200, 0) spawning one template, up to inMax alive.
  ZEEntityFactory* MakeFactory(int32 inMax)
  {
    // The factory's own template is the next entry of mTemplates, and the first one when this is
    // the test's first call.
    ZEEntityFactory* factory = static_cast<ZEEntityFactory*>(mUniverse->SpawnEntity(
        ZEEntityFactory::sClass, ZCVector3(0.0f, 200.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
    factory->mIsActive = 1;
    factory->mMaxActiveEntities = inMax;
    ZCSpawnableEntityTemplate entry;
    entry.mTemplate = MakeEntityTemplate();
    entry.mWeight = 1.0f;
    factory->mEntityTemplates.Append(entry);
    return factory;
  }

  // The faction and the enabled state are written straight to the fields, so building a generator
  // does not go through the toggle and its count of generators.
  ZEPlayerGenerator* MakeGenerator(int32 inFaction, bool inEnabled)
  {
    ZEPlayerGenerator* generator = static_cast<ZEPlayerGenerator*>(mUniverse->SpawnEntity(
        ZEPlayerGenerator::sClass, ZCVector3(0.0f, 300.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
    generator->mFaction = inFaction;
    generator->mIsEnabled = inEnabled;
    return generator;
  }

  // The generator check reports on the factions of the teams in this list; without a team a
  // faction is not checked.
  void AddTeam(int32 inFaction)
  {
    ZOTeam* team = ZFCreateObjectOfClass<ZOTeam>(ZUID(), nullptr);
    team->mFaction = inFaction;
    mGameLogic->mTeams.Append(team);
  }

  float mSavedFrameTime = 0.0f;
  ZOSOToggleEntity* mToggle = nullptr;
  ZUArray<ZEEntity*> mTemplates;
};

// ---- The factory ---------------------------------------------------------------------------------

TEST_F(SpawnerTest, FactoryWithRoomForNoneNeverSpawns)
{
  ZEEntityFactory* factory = MakeFactory(0);
  // This makes a spawn due at once, so only the limit of 0 can hold it back.
  factory->mShouldSpawnOnFirstTick = 1;
  for (int i = 0; i < 10; ++i)
    factory->Tick();
  EXPECT_EQ(factory->mActiveEntities.GetLength(), 0);
}

// With 3 of 5 alive, one due spawn must give 5 when refilling to capacity and 4 otherwise.
TEST_F(SpawnerTest, DueSpawnFillsUpToCapacityOrAddsOne)
{
  for (const bool toCapacity : {true, false})
  {
    ZEEntityFactory* factory = MakeFactory(5);
    factory->mShouldRespawnToMaxCapacity = toCapacity;
    // Direct calls add one entity each, whatever the timer or the refill setting says.
    for (int i = 0; i < 3; ++i)
      factory->SpawnEntity();
    // 0.1 seconds are used up by the 0.25 of a single tick, so exactly this tick is due.
    factory->mTimeToNextSpawn = 0.1f;
    factory->Tick();
    EXPECT_EQ(factory->mActiveEntities.GetLength(), toCapacity ? 5 : 4);
  }
}

TEST_F(SpawnerTest, EqualSpawnTimesGiveAFixedInterval)
{
  // Room for 100 keeps the limit out of the counts.
  ZEEntityFactory* factory = MakeFactory(100);
  factory->mSpawnTimeMin = 1.0f;
  factory->mSpawnTimeMax = 1.0f;
  factory->mShouldSpawnOnFirstTick = 1;
  std::vector<int> counts;
  for (int i = 0; i < 9; ++i)
  {
    factory->Tick();
    counts.push_back(factory->mActiveEntities.GetLength());
  }
  // First tick at once, then every fourth quarter second.
  EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2, 3}));
}

TEST_F(SpawnerTest, SpawnedEntityTakesItsPlaceAndMotionFromTheBounds)
{
  ZEEntityFactory* factory = MakeFactory(5);
  // Equal bounds leave the random draw no room, so each spawned value is known exactly.
  factory->mOffsetMin = factory->mOffsetMax = ZCVector3(1.0f, 2.0f, 3.0f);
  factory->mVelocityMin = factory->mVelocityMax = ZCVector3(0.0f, 0.0f, 7.0f);
  factory->mRotationVelocityMin = factory->mRotationVelocityMax = ZCEulerRot(5, 6, 7);
  factory->mTimeToLiveMin = factory->mTimeToLiveMax = 4.0f;
  factory->SpawnEntity();
  ASSERT_EQ(factory->mActiveEntities.GetLength(), 1);
  ZEEntity* entity = factory->mActiveEntities[0];
  EXPECT_EQ(entity->mTemplate, mTemplates[0]);
  EXPECT_EQ(entity->mFactoryWhoCreatedMe, factory);
  // The offset is added to the factory's place: (0, 200, 0) + (1, 2, 3).
  EXPECT_TRUE(entity->mLocation == ZCVector3(1.0f, 202.0f, 3.0f));
  EXPECT_TRUE(entity->mVelocity == ZCVector3(0.0f, 0.0f, 7.0f));
  // The constructor takes pitch, yaw, roll, so the middle number is the yaw.
  EXPECT_EQ(entity->mRotationVelocity.mYaw, 6);
  EXPECT_EQ(entity->mTimeToLive, 4.0f);
}

TEST_F(SpawnerTest, AZeroWeightTemplateIsNeverChosen)
{
  // The limit must stay above the 400 spawns below, or the counts would not add up.
  ZEEntityFactory* factory = MakeFactory(1000);
  factory->mEntityTemplates[0].mWeight = 1.0f;
  // Together with the factory's first template the weights are 1, 0 and 3, a total of 4.
  for (const float weight : {0.0f, 3.0f})
  {
    ZCSpawnableEntityTemplate entry;
    entry.mTemplate = MakeEntityTemplate();
    entry.mWeight = weight;
    factory->mEntityTemplates.Append(entry);
  }
  int counts[3] = {0, 0, 0};
  for (int i = 0; i < 400; ++i)
    factory->SpawnEntity();
  for (ZEEntity* entity : factory->mActiveEntities)
    for (int t = 0; t < 3; ++t)
      if (entity->mTemplate == mTemplates[t])
        ++counts[t];
  // Each spawn must have chosen one of the two weighted templates.
  EXPECT_EQ(counts[0] + counts[2], 400);
  EXPECT_EQ(counts[1], 0);
  // r in [1, 4) of 4 chooses the third: about three quarters.
  EXPECT_GT(counts[2], 250);
  // About 300 of 400 are expected with a standard deviation near 9, so the bounds leave wide room
  // for another draw order.
  EXPECT_LT(counts[2], 350);
}

TEST_F(SpawnerTest, NothingToChooseShowsTheBoxThenStops)
{
  // An empty list and a list whose weights add up to 0 must end in the same way.
  for (const bool withZeroWeights : {false, true})
  {
    sSpawnerBoxes.clear();
    sSpawnerFatals.clear();
    ZEEntityFactory* factory = MakeFactory(5);
    if (withZeroWeights)
      factory->mEntityTemplates[0].mWeight = 0.0f;
    else
      factory->mEntityTemplates.Clear();
    factory->SpawnEntity();
    const std::u16string text = u"EntitySpawner failed to spawn an entity, something is probably wrong...";
    // Comparing whole vectors also proves that the box and the fatal error each came exactly once.
    EXPECT_EQ(sSpawnerBoxes, std::vector<std::u16string>{text});
    EXPECT_EQ(sSpawnerFatals, std::vector<std::u16string>{text});
    EXPECT_EQ(factory->mActiveEntities.GetLength(), 0);
  }
}

TEST_F(SpawnerTest, RandomEulerDrawsPitchRollYawAndKeepsMinWithoutRoom)
{
  // The generator from seed 1 gives 41, 18467, 6334.
  ZFSRand(1);
  // With a range of 100 the draws become 41, 18467 % 100 = 67 and 6334 % 100 = 34. Roll is drawn
  // before yaw, so swapping the two would break this.
  const ZCEulerRot drawn = ZFRandomEulerRot(ZCEulerRot(0, 0, 0), ZCEulerRot(100, 100, 100));
  EXPECT_EQ(drawn.mPitch, 41);
  EXPECT_EQ(drawn.mRoll, 67);
  EXPECT_EQ(drawn.mYaw, 34);

  struct Case
  {
    int32 mMin;
    int32 mMax;
  };
  // The last pair is the trap: its difference of -4000000000 does not fit an int32 and would wrap
  // to 294967296, which looks like room to draw.
  const Case cases[] = {{10, 5}, {7, 7}, {-3, -3}, {2000000000, -2000000000}};
  for (const Case& c : cases)
  {
    // Seeding again lets the ZFRand below tell whether a draw was made: it gives 41 only if it is
    // the first.
    ZFSRand(1);
    const ZCEulerRot rotation = ZFRandomEulerRot(ZCEulerRot(c.mMin, c.mMin, c.mMin), ZCEulerRot(c.mMax, c.mMax, c.mMax));
    EXPECT_EQ(rotation.mPitch, c.mMin);
    EXPECT_EQ(rotation.mYaw, c.mMin);
    // No draw was made.
    EXPECT_EQ(ZFRand(), 41);
  }
  // Bounds wider than an int apart still land between them.
  const ZCEulerRot wide = ZFRandomEulerRot(ZCEulerRot(-2000000000, 0, 0), ZCEulerRot(2000000000, 0, 0));
  // The width of 4000000000 is beyond an int32 too, but here there is room; the lower bound may be
  // hit, the upper may not.
  EXPECT_GE(wide.mPitch, -2000000000);
  EXPECT_LT(wide.mPitch, 2000000000);
}

TEST_F(SpawnerTest, ToggleSwitchesFactoriesAndGenerators)
{
  struct Case
  {
    ZPBool mBefore;
    int32 mKind;
    ZPBool mAfter;
  };
  // Kind 0 switches on, 1 switches off and 2 flips, each tried from both states.
  const Case cases[] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 0}, {0, 1, 0}, {0, 2, 1}, {1, 2, 0}};
  // Enough generators of faction 0 that switching one off is never short.
  mGameLogic->mMaxPlayersPerTeam = 0;
  for (const Case& c : cases)
  {
    ZEEntityFactory* factory = MakeFactory(1);
    factory->mIsActive = c.mBefore;
    factory->HandleStrudelOperation(mToggle, c.mKind, nullptr);
    EXPECT_EQ(factory->mIsActive, c.mAfter) << c.mBefore << " kind " << c.mKind;
    ZEPlayerGenerator* generator = MakeGenerator(0, c.mBefore);
    generator->HandleStrudelOperation(mToggle, c.mKind, nullptr);
    EXPECT_EQ(generator->mIsEnabled, c.mAfter) << c.mBefore << " kind " << c.mKind;
  }
  // Generators were switched off above, and with 0 players per team none of that may count as
  // short.
  EXPECT_TRUE(sSpawnerFatals.empty());
}

TEST_F(SpawnerTest, SwitchedOffFactoryKeepsItsEntitiesUntilTheyAreDestroyed)
{
  ZEEntityFactory* factory = MakeFactory(3);
  for (int i = 0; i < 3; ++i)
    factory->SpawnEntity();
  // A copy of the list, since the factory's own shrinks as its entities go; the pointers are
  // needed again at the end.
  ZUArray<ZEEntity*> spawned = factory->mActiveEntities;
  factory->HandleStrudelOperation(mToggle, ETEK_Off, nullptr);
  // A spawn is now due, so an active factory would refill the gap and the count would be 3 instead
  // of 2.
  factory->mTimeToNextSpawn = 0.0f;
  spawned[0]->Destroy();
  factory->Tick();
  EXPECT_EQ(factory->mActiveEntities.GetLength(), 2);
  factory->DestroyActiveEntities();
  EXPECT_EQ(factory->mActiveEntities.GetLength(), 0);
  // A destroyed entity is only flagged here, so its pointer can still be read.
  for (ZEEntity* entity : spawned)
    EXPECT_TRUE(entity->IsAnyFlags(EOF_IsDestroyed));
}

// The plain entity tick would end a life of 0.1 seconds within one frame and move the entity by
// 0.25 along x; neither may happen.
TEST_F(SpawnerTest, FactoryAndGeneratorDoNotRunTheEntityTick)
{
  // Without room the factory spawns nothing while it ticks.
  ZEEntityFactory* factory = MakeFactory(0);
  ZEPlayerGenerator* generator = MakeGenerator(1, true);
  for (ZEEntity* entity : {static_cast<ZEEntity*>(factory), static_cast<ZEEntity*>(generator)})
  {
    entity->mTimeToLive = 0.1f;
    entity->mEverMoves = 1;
    entity->mVelocity = ZCVector3(1.0f, 0.0f, 0.0f);
    const ZCVector3 before = entity->mLocation;
    entity->Tick();
    EXPECT_FALSE(entity->IsAnyFlags(EOF_IsDestroyed));
    EXPECT_TRUE(entity->mLocation == before);
  }
}

// The two stops end the process when nobody observes them: the box is answered alone, then the
// fatal error ends the run with its text.
using SpawnerDeathTest = SpawnerTest;

TEST_F(SpawnerDeathTest, NothingToSpawnAndTooFewGeneratorsStopTheProgram)
{
  ZEEntityFactory* factory = MakeFactory(5);
  factory->mEntityTemplates.Clear();
  // The statement runs in a child process, so taking the recorders off there leaves them in place
  // for the rest of this test. The expected text is a regular expression, hence the escaping of
  // its dots.
  EXPECT_DEATH(
      {
        ZFSetMessageBoxResponder(nullptr);
        ZFSetFatalErrorHook(nullptr);
        factory->SpawnEntity();
      },
      ZTEscapeRegex("EntitySpawner failed to spawn an entity, something is probably wrong..."));

  AddTeam(1);
  mGameLogic->mMaxPlayersPerTeam = 3;
  MakeGenerator(1, true);
  // While enabled this one counts for faction 1 as well; switched off, it leaves 1 active where 3
  // are needed.
  ZEPlayerGenerator* switched = MakeGenerator(0, true);
  EXPECT_DEATH(
      {
        ZFSetMessageBoxResponder(nullptr);
        ZFSetFatalErrorHook(nullptr);
        switched->HandleStrudelOperation(mToggle, ETEK_Off, nullptr);
      },
      ZTEscapeRegex("Faction 1 does not have enough spawners enabled for the maximum possible players for this team. "
                    "That minimum number is 3, you currently have 1 active."));
}

// ---- Player generators ---------------------------------------------------------------------------

TEST_F(SpawnerTest, DisablingAGeneratorChecksEveryFactionsShare)
{
  struct Case
  {
    const char* mName;
    int32 mDisabledFaction;
    std::vector<int32> mOtherEnabled;
    std::u16string mExpected;  // empty: no stop
  };
  // Each team needs 2, counting its own generators and those of faction 0. In the first case both
  // teams keep 1 + 1. In the second both are down to 1, yet only faction 1 is named: the check
  // ends at the first short team.
  const Case cases[] = {
      {"enough left", 1, {0, 1, 2}, u""},
      {"faction 0 counts for every faction", 0, {1, 2}, u"Faction 1 does not have enough spawners enabled for the "
                                                         u"maximum possible players for this team. That minimum number "
                                                         u"is 2, you currently have 1 active."},
      {"one faction short", 2, {0, 1, 1}, u"Faction 2 does not have enough spawners enabled for the maximum possible "
                                          u"players for this team. That minimum number is 2, you currently have 1 "
                                          u"active."},
      // A generator of a faction no team has is skipped, not counted out of bounds.
      {"faction beyond the teams", 9, {0, 0, 9, -4}, u""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    sSpawnerBoxes.clear();
    sSpawnerFatals.clear();
    // Teams, like generators, are built anew for each case, or those of the case before would be
    // counted twice.
    mGameLogic->mTeams.Clear();
    AddTeam(1);
    AddTeam(2);
    mGameLogic->mMaxPlayersPerTeam = 2;
    // Only this case's generators are alive.
    for (ZUEntityIterator it(ZEPlayerGenerator::sClass); it.IsValid(); it.Next())
      it.GetCurrent()->SetIsGarbage(true);
    for (const int32 faction : c.mOtherEnabled)
      MakeGenerator(faction, true);
    // It starts enabled, so the toggle really takes one away.
    ZEPlayerGenerator* switched = MakeGenerator(c.mDisabledFaction, true);
    switched->HandleStrudelOperation(mToggle, ETEK_Off, nullptr);
    if (c.mExpected.empty())
    {
      EXPECT_TRUE(sSpawnerFatals.empty());
    }
    else
    {
      EXPECT_EQ(sSpawnerBoxes, std::vector<std::u16string>{c.mExpected});
      EXPECT_EQ(sSpawnerFatals, std::vector<std::u16string>{c.mExpected});
    }
  }
}

TEST_F(SpawnerTest, EnablingAGeneratorCountsNothing)
{
  AddTeam(1);
  // One generator against 5 players would be short, so silence shows that switching on does not
  // run the check.
  mGameLogic->mMaxPlayersPerTeam = 5;
  ZEPlayerGenerator* generator = MakeGenerator(1, false);
  generator->HandleStrudelOperation(mToggle, ETEK_On, nullptr);
  EXPECT_TRUE(sSpawnerFatals.empty());
}

// ---- Faction blocking volume ----------------------------------------------------------------------

TEST_F(SpawnerTest, BlockingVolumeStopsOnlyItsFaction)
{
  struct Case
  {
    int32 mBlocked;
    bool mHasDonk;
    int32 mMoverFaction;  // -1: no avatar
    bool mExpectBlock;
  };
  // Faction 0 blocks everything, even without a donk. Any other faction blocks only a donk whose
  // entity has an avatar of that same faction; a missing donk or avatar passes.
  const Case cases[] = {{0, false, -1, true}, {0, true, 1, true},  {2, false, 2, false}, {2, true, 2, true},
                        {2, true, 1, false},  {2, true, -1, false}};
  for (const Case& c : cases)
  {
    ZEFactionSpecificBlockingVolume* volume =
        static_cast<ZEFactionSpecificBlockingVolume*>(mUniverse->SpawnEntity(
            ZEFactionSpecificBlockingVolume::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr,
            nullptr));
    volume->mFaction = c.mBlocked;
    // The mover stands 400 away because ShouldBlock is asked directly and no collision has to
    // happen.
    ZEEntity* mover = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(0.0f, 400.0f, 0.0f), ZCEulerRot(0, 0, 0),
                                             nullptr, nullptr);
    if (c.mMoverFaction >= 0)
    {
      mover->mAvatar = MakeAvatar(false);
      mover->mAvatar->mFaction = c.mMoverFaction;
    }
    // The donk is made in every case, so a null donk is tested even where the mover's faction
    // would match.
    ZOVisibleDonk* donk = MakeDonk(mover);
    EXPECT_EQ(volume->ShouldBlock(c.mHasDonk ? donk : nullptr), c.mExpectBlock)
        << c.mBlocked << " " << c.mHasDonk << " " << c.mMoverFaction;
  }
}
}  // namespace
