// Loading a sector: the threaded load and its hand-over on the engine tick, the game-logic
// class a sector asks for, a quit during the load, the editor's cancelled unload and a sector
// file that is not sound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/world/GameLogic.h"
#include "foundation/core/RunningFlag.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "tests/engine/world/SectorLoadFixture.h"

using SectorLoadTest = ZTSectorLoadTest;

namespace
{
// The registry's "Game" is inLogic: a value written to the logic reads back through the name.
bool IsRegisteredAsGame(ZOObject* inLogic)
{
  ZOGameLogic* logic = static_cast<ZOGameLogic*>(inLogic);
  logic->mGameTime = 123.5f;
  ZUString text;
  gNamedObjectRegistry.GetValueAsString(u"Game.mGameTime", text);
  return text == ZUString(u"123.500000");
}
}  // namespace

TEST_F(SectorLoadTest, ThreadedLoadHandsOverOnTheEngineTickWithoutTickingTheWorld)
{
  gStartupScreens.mIsInitialLoad = 1;
  mUniverse->LoadSector(ZUString(u"FixtureArena"));
  EXPECT_EQ(gZarnith->mIsLoadingThreaded, 1);
  EXPECT_EQ(gZarnith->mNextGame->mNextSectorName, ZUString(u"FixtureArena"));
  // The script tick resets the loop guard: a count left standing means it did not run.
  ZCStrudelEnvironment& scripts = mUniverse->mDefaultStrudelEnvironment;
  scripts.mOperationCount = 5;
  for (int32 pass = 0; pass < 600 && gZarnith->mIsLoadingThreaded; ++pass)
    gZarnith->Tick();
  ASSERT_EQ(gZarnith->mIsLoadingThreaded, 0);
  EXPECT_EQ(gZarnith->mDidFinishLoadingThreaded, 1);
  // Nothing of the world ticked while the load ran or at the hand-over.
  EXPECT_EQ(scripts.mOperationCount, 5);
  EXPECT_EQ(gStartupScreens.mIsInitialLoad, 0);

  ZOSector* sector = LoadedSector();
  ASSERT_NE(sector, nullptr);
  EXPECT_EQ(sector->GetFullPath(), ZUString(u"FixtureArena.FixtureArenaSector"));
  EXPECT_EQ(sector->mEntities.GetLength(), 4);
  EXPECT_EQ(mUniverse->mSpawnSector, mUniverse->mTransientSector);
  ASSERT_NE(gZarnith->mGameLogic, nullptr);
  EXPECT_EQ(gZarnith->mGameLogic->mClass, ZOGameLogic::sClass);
  EXPECT_TRUE(IsRegisteredAsGame(gZarnith->mGameLogic));
  EXPECT_TRUE(Logged(u"Starting to load sector FixtureArena"));
  EXPECT_TRUE(Logged(u"Done loading sector FixtureArena"));
  // The next tick is a world tick again.
  gZarnith->Tick();
  EXPECT_EQ(scripts.mOperationCount, 0);
}

// The loaded arena lives on: its entity with a time to live of one second leaves the sector's

// A load asked for in the middle of a frame (a console line or a script on the engine tick)
// leaves the world alone until the frame is over: the rest of the frame still ticks the
// sectors, which the load thread would otherwise unload and collect under it.
TEST_F(SectorLoadTest, ThreadedLoadWaitsForTheFrameThatAskedForIt)
{
  mUniverse->FinishLoadingSector(ZUString(u"FixtureArena"));
  ZOSector* arena = LoadedSector();
  ASSERT_NE(arena, nullptr);
  const auto unloads = [this]
  {
    int32 count = 0;
    for (const std::u16string& line : mLog.Lines())
      count += line.find(u"And Octree empty") != std::u16string::npos ? 1 : 0;
    return count;
  };
  const int32 unloadsBefore = unloads();
  mUniverse->LoadSector(ZUString(u"FixtureOutpost"));
  ASSERT_EQ(gZarnith->mIsLoadingThreaded, 1);
  // Long enough for a thread that started at once to have unloaded and collected the arena.
  ZFSleep(150);
  ASSERT_EQ(mUniverse->mSectors.GetLength(), 2);
  EXPECT_EQ(mUniverse->mSectors[1], arena);
  EXPECT_FALSE(arena->IsGarbage());
  EXPECT_EQ(unloads(), unloadsBefore);
  // The rest of the asking frame.
  mUniverse->Tick();
  for (int32 pass = 0; pass < 600 && gZarnith->mIsLoadingThreaded; ++pass)
    gZarnith->Tick();
  ASSERT_EQ(gZarnith->mIsLoadingThreaded, 0);
  EXPECT_TRUE(Logged(u"Done loading sector FixtureOutpost"));
  ZOSector* outpost = LoadedSector();
  ASSERT_NE(outpost, nullptr);
  EXPECT_NE(outpost->GetFullPath().Find(u"FixtureOutpost"), -1);
}
// list once a second of world ticks has passed, the other three stay.
TEST_F(SectorLoadTest, ArenaEntityWithATimeToLiveLeavesTheListAfterItsSecond)
{
  mUniverse->FinishLoadingSector(ZUString(u"FixtureArena"));
  ZOSector* sector = LoadedSector();
  ASSERT_NE(sector, nullptr);
  ASSERT_EQ(sector->mEntities.GetLength(), 4);
  const float savedDelta = gFrameDeltaTime;
  gFrameDeltaTime = 0.1f;
  for (int32 frame = 0; frame < 9; ++frame)
    mUniverse->Tick();
  EXPECT_EQ(sector->mEntities.GetLength(), 4);
  for (int32 frame = 0; frame < 3; ++frame)
    mUniverse->Tick();
  gFrameDeltaTime = savedDelta;
  ASSERT_EQ(sector->mEntities.GetLength(), 3);
  for (ZEEntity* entity : sector->mEntities)
    EXPECT_NE(entity->GetFullPath(), ZUString(u"FixtureArena.Doomed"));
}

// The game fixture's logic names the avatar and avatar-logic classes but no brain template: the
// base logic spawns one local player with a plain local brain after the load.
TEST_F(SectorLoadTest, GameFixtureSpawnsOneLocalPlayer)
{
  mUniverse->FinishLoadingSector(ZUString(u"FixtureGame"));
  ASSERT_NE(LoadedSector(), nullptr);
  EXPECT_TRUE(Logged(u"Warning, no brain template set in the game logic '"));
  EXPECT_EQ(mUniverse->mAvatars.GetLength(), 1);
}

// The quit leaves the object model's link pass abandoned, as a stopping program may: the load
// runs in a child that reports what it saw through its exit code.
TEST_F(SectorLoadTest, QuitDuringAThreadedLoadEndsTheThreadWithoutHandingOver)
{
  EXPECT_EXIT(
      {
        gIsRunning = 0;
        mUniverse->LoadSector(ZUString(u"FixtureArena"));
        ZFWaitForLoadThread(100000);
        const bool clean = gIsLoadThreadInBody == 0 && gZarnith->mDidFinishLoadingThreaded == 0 &&
                           gZarnith->mIsLoadingThreaded == 1 && !Logged(u"Done loading sector FixtureArena");
        std::_Exit(clean ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(SectorLoadTest, GameLogicClassComesFromTemplateThenClassThenConfiguration)
{
  struct Case
  {
    const char16_t* mName;
    const char* mSectorLines;
    const char16_t* mDefaultLogic;  // [Game] DefaultLogic; null leaves the key unset
    bool mExpectLogic;
    int32 mExpectedPlayersPerTeam;  // of the logic made: its template's value
  };
  const Case cases[] = {
      {u"NoChoice", "", nullptr, true, 0},
      {u"FromTemplate", "mGameLogicTemplate = FromTemplate.Rules\n", u"Engine.ZOSector", true, 7},
      {u"FromClass", "mGameLogicClass = Engine.ZOGameLogic\n", u"Engine.ZOSector", true, 0},
      {u"FromConfig", "", u"Engine.ZOGameLogic", true, 0},
      {u"ConfigNamesNoLogic", "", u"Engine.ZOSector", false, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(ZTestNarrow(c.mName));
    const std::string name = ZTestNarrow(c.mName);
    WriteSector(c.mName,
                "[Engine.ZOGameLogic Rules template]\nmMaxPlayersPerTeam = 7\n[Engine.ZOSector Sector]\n" +
                    std::string(c.mSectorLines));
    if (c.mDefaultLogic)
      gIniCache.SetString(u"Config", u"Game", u"DefaultLogic", c.mDefaultLogic);
    gZarnith->mGameLogic = nullptr;
    mUniverse->FinishLoadingSector(ZUString(c.mName));
    ASSERT_NE(LoadedSector(), nullptr);
    ZOGameLogic* logic = static_cast<ZOGameLogic*>(gZarnith->mGameLogic);
    ASSERT_EQ(logic != nullptr, c.mExpectLogic);
    if (!logic)
      continue;
    EXPECT_TRUE(logic->IsOfClass(ZOGameLogic::sClass));
    EXPECT_EQ(logic->mMaxPlayersPerTeam, c.mExpectedPlayersPerTeam);
    EXPECT_TRUE(IsRegisteredAsGame(logic));
  }
  gIniCache.SetString(u"Config", u"Game", u"DefaultLogic", u"Engine.ZOGameLogic");
}

TEST_F(SectorLoadTest, EditorCancelUnloadsAndLoadsNothingButStillEndsTheLoad)
{
  gIsEditor = 1;
  mUniverse->FinishLoadingSector(ZUString(u"FixtureArena"));
  ZOSector* arena = LoadedSector();
  ASSERT_NE(arena, nullptr);
  EXPECT_EQ(mUniverse->mSpawnSector, arena);
  arena->GetAbsoluteContainer()->mNeedsSave = 1;
  ZFSetMessageBoxResponder([](const ZChar*, const ZChar*, uint32) { return int(EMBA_Cancel); });
  mUniverse->FinishLoadingSector(ZUString(u"FixtureOutpost"));
  ZFSetMessageBoxResponder(nullptr);
  EXPECT_EQ(LoadedSector(), arena);
  EXPECT_EQ(ZFFindObject(u"FixtureOutpost.FixtureOutpostSector"), nullptr);
  EXPECT_TRUE(Logged(u"Done loading sector FixtureOutpost"));
  arena->GetAbsoluteContainer()->mNeedsSave = 0;
}

TEST_F(SectorLoadTest, UnsoundSectorFileIsRefusedWithALogLine)
{
  const std::filesystem::path file = std::filesystem::path(mTree.Path()) / "Sectors" / "Broken.zsc";
  std::ofstream(file, std::ios::binary) << "not a container at all";
  mManager->SetContainerFileName(ZUID(u"Broken", 1), ZUString(ZTEnginePath(file).c_str()));
  mUniverse->FinishLoadingSector(ZUString(u"Broken"));
  EXPECT_EQ(mUniverse->mSectors.GetLength(), 1);
  EXPECT_EQ(gZarnith->mGameLogic, nullptr);
  EXPECT_TRUE(Logged(u"does not hold a readable container"));
  EXPECT_TRUE(Logged(u"Done loading sector Broken"));
}
