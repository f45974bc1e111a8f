// The universe's console words: each answers 1 in any letter case, also with missing or bad
// arguments; the sector words take container identifiers only and find saved sectors too; the
// rest of the line goes on to the sectors' handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/PlatformProfileManager.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "foundation/core/ZUString.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/platform/TestProfileManager.h"
#include "tests/engine/world/WorldFixture.h"
#include "windows/window/HeadlessWindowManager.h"

namespace
{
// Cuts each 16-bit unit down to a char, which keeps ASCII only. That is enough for the test lines
// and names printed here.
std::string UniverseConsoleNarrow(const std::u16string& inText)
{
  return std::string(inText.begin(), inText.end());
}

// Records each name as controller number, space, name, such as "2 Ace". A test only has to keep
// one alive: it is not handed to the universe by the test.
class NameRecordingProfileManager : public ZTBaseProfileManager
{
public:
  void SetPlayerName(int32 inController, const ZChar* inName) override
  {
    mNames.push_back(std::to_string(inController) + " " + UniverseConsoleNarrow(inName));
  }
  std::vector<std::string> mNames;
};

// The responder lambdas capture nothing, so what they record and answer lives at file scope.
std::vector<std::u16string> sUniverseConsoleBoxes;
// Points to the current case's string and does not own it.
const ZChar* sUniverseQueryAnswer = nullptr;

// Adds to the world fixture a message box responder that answers OK, and the clean-up of what the
// tests leave in global places.
class UniverseConsoleTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    // A failed ASSERT in the base set-up only returns from that function, so it has to be asked
    // for here before going on.
    if (HasFatalFailure())
      return;
    // The list outlives the single test, and texts from an earlier one would spoil the comparison.
    sUniverseConsoleBoxes.clear();
    ZFSetMessageBoxResponder([](const ZChar* inText, const ZChar* inCaption, uint32) {
      // A box with a caption is stored as the word "captioned" in place of its text, so comparing
      // the texts also checks that there was no caption.
      sUniverseConsoleBoxes.push_back(inCaption ? u"captioned" : inText);
      return int(EMBA_OK);
    });
  }

  void TearDown() override
  {
    // Both responders are global and would otherwise answer for later tests.
    ZFSetMessageBoxResponder(nullptr);
    ZFSetQueryTextResponder(nullptr);
    // Only a test that needs screens makes a window manager. It goes while the screens pushed on
    // it are still rooted.
    if (gWindowManager)
      ZFDeleteWindowManager();
    // A rooted object survives collection, so the flag is taken off before the base tears the
    // world down.
    for (ZOObject* object : mRooted)
      object->SetIsRoot(false);
    ZTWorldTest::TearDown();
  }

  // Stores the name in upper case, so "probe", "PROBE" and "Probe" all give commanders of the same
  // name. The caller still has to append the commander to a screen's or sector's mStrudelPieces.
  ZOSTCommander* MakeCommander(const ZChar* inName, ZOObject* inContainer)
  {
    auto* commander = ZFCreateObjectOfClass<ZOSTCommander>(ZUID(), inContainer);
    commander->mName = ZUString(inName).ToUpper();
    commander->mIsTriggerable = 1;
    return commander;
  }

  // Goes over all commander objects rather than a sector's list, so a loose one counts until it is
  // collected.
  static int32 CountCommanders()
  {
    int32 count = 0;
    for (ZUObjectIterator<ZOSTCommander> it(ZOSTCommander::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
      ++count;
    return count;
  }

  // Objects a test has made root; TearDown takes the flag off each of them.
  std::vector<ZOObject*> mRooted;
};

TEST_F(UniverseConsoleTest, EveryWordAnswersOneInAnyCaseWithMissingAndBadArguments)
{
  // An answer of 1 means that the word was recognised, not that it did its work: "AddSector
  // ../escape" and the names nobody loaded count as answered too.
  const ZChar* const lines[] = {
      u"gc",                         u"setplayername",     u"SetPlayerName Someone",
      u"ts",         u"teststrudel",   u"TestStrudel NOBODY", u"addsector",
      u"AddSector ../escape", u"editsector", u"EditSector NotLoaded", u"unloadsector",
      u"UnloadSector NotLoaded", u"querytext", u"Collision",    u"toggleai x y",
      u"navmesh",    u"AiDebug",       u"braindead",         u"stats",
      u"ResetStats", u"gjk",           u"UpdateAllDonks",    u"testsweeps",
      u"PhysDebug",
  };
  for (const ZChar* line : lines)
  {
    SCOPED_TRACE(UniverseConsoleNarrow(line));
    ZTestLogCapture log;
    EXPECT_EQ(mUniverse->ExecuteCommand(line), 1);
  }
}

TEST_F(UniverseConsoleTest, SwitchWordsToggleTheirGlobals)
{
  struct Case
  {
    const ZChar* mWord;
    int32* mSwitch;
  } const cases[] = {
      {u"collision", &gDrawSpriteCollision}, {u"NavMesh", &gDrawNavMesh}, {u"AIDEBUG", &gDrawAIDebug},
      {u"BrainDead", &gBotsBrainDead},       {u"gjk", &gGJKSwitch},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(UniverseConsoleNarrow(c.mWord));
    // The start value is read and not assumed, since the switches are globals that other tests
    // flip as well.
    const int32 before = *c.mSwitch;
    EXPECT_EQ(mUniverse->ExecuteCommand(c.mWord), 1);
    // The logical not gives 0 or 1, so the way back to the old value holds for a switch that
    // started as 0 or 1.
    EXPECT_EQ(*c.mSwitch, !before);
    EXPECT_EQ(mUniverse->ExecuteCommand(c.mWord), 1);
    EXPECT_EQ(*c.mSwitch, before);
  }
}

TEST_F(UniverseConsoleTest, GcCollectsButUnloadingANameNotLoadedDoesNot)
{
  // Everything is counted against this number, so commanders that exist already do not matter.
  const int32 kept = CountCommanders();
  // Without a container, a root flag or a list entry, nothing keeps these three alive through a
  // collection.
  for (int32 i = 0; i < 3; ++i)
    MakeCommander(u"LOOSE", nullptr);
  ASSERT_EQ(CountCommanders(), kept + 3);
  {
    ZTestLogCapture log;
    EXPECT_EQ(mUniverse->ExecuteCommand(u"UNLOADSECTOR NotLoaded"), 1);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], u"UNLOADSECTOR: no sector 'NotLoaded' is loaded");
  }
  // The loose commanders are still there, which shows that the failed unload ran no collection.
  EXPECT_EQ(CountCommanders(), kept + 3);
  EXPECT_EQ(mUniverse->ExecuteCommand(u"gc"), 1);
  EXPECT_EQ(CountCommanders(), kept);
  // TGC's incremental cycle leaves the old generation alone, and this fixture links young
  // objects under old ones without the load's marking: the program's run checks cover it.
}

TEST_F(UniverseConsoleTest, TsFiresTheTopScreensAndEverySectorsCommandersOfThatName)
{
  // Not deleted in this test; TearDown does that through gWindowManager.
  auto* manager = new ZUHeadlessWindowManager;
  auto* screen = static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  // Keeps the screen from being collected. Whatever is rooted here also goes into mRooted.
  screen->SetIsRoot(true);
  mRooted.push_back(screen);
  manager->mMainWindow->PushScreen(screen);
  ZOSTCommander* onScreen = MakeCommander(u"probe", screen);
  screen->mStrudelPieces.Append(onScreen);
  ZOSTCommander* inArena = MakeCommander(u"PROBE", mSpawnSector->GetAbsoluteContainer());
  mSpawnSector->mStrudelPieces.Append(inArena);
  ZOSector* second = MakeSector(u"FixtureOutpost");
  // The word walks the universe's sector list, so the new sector has to be in it.
  mUniverse->mSectors.Append(second);
  ZOSTCommander* inOutpost = MakeCommander(u"Probe", second->GetAbsoluteContainer());
  ZOSTCommander* other = MakeCommander(u"OTHER", second->GetAbsoluteContainer());
  // The commander of another name goes in first, so a search that looked only at a sector's first
  // entry would miss the probe.
  second->mStrudelPieces.Append(other);
  second->mStrudelPieces.Append(inOutpost);
  ZOSTCommander* all[] = {onScreen, inArena, inOutpost, other};

  struct Case
  {
    const ZChar* mLine;
    // In the order of the array all: screen, arena, outpost, and the commander of the other name.
    bool mFired[4];
  } const cases[] = {
      {u"ts probe", {true, true, true, false}},
      {u"TestStrudel PROBE", {true, true, true, false}},
      {u"TESTSTRUDEL Other", {false, false, false, true}},
      {u"ts", {false, false, false, false}},
      {u"ts prob", {false, false, false, false}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(UniverseConsoleNarrow(c.mLine));
    for (ZOSTCommander* commander : all)
    {
      // The count starts from zero in each case, so a commander that fires must show exactly 1.
      commander->mPrevTriggers = 0;
      commander->mHasTriggered = 1;
    }
    EXPECT_EQ(mUniverse->ExecuteCommand(c.mLine), 1);
    for (int32 i = 0; i < 4; ++i)
      EXPECT_EQ(all[i]->mPrevTriggers, c.mFired[i] ? 1 : 0) << i;
  }
  (void)manager;
}

TEST_F(UniverseConsoleTest, AddAndEditSectorTakeContainerIdentifiersOnly)
{
  const int32 before = mUniverse->mSectors.GetLength();
  // The names carry parent steps, slashes, a drive colon or a backslash, or are missing.
  // "FixtureArena/.." begins with the name of a loaded sector and is refused all the same.
  const ZChar* const refused[] = {u"ADDSECTOR ../Outside", u"addsector a/b", u"AddSector c:Drive",
                                  u"addsector back\\slash", u"ADDSECTOR", u"EDITSECTOR ..",
                                  u"editsector FixtureArena/..", u"EditSector x:y"};
  ZOSector* spawn = mUniverse->mSpawnSector;
  for (const ZChar* line : refused)
  {
    SCOPED_TRACE(UniverseConsoleNarrow(line));
    EXPECT_EQ(mUniverse->ExecuteCommand(line), 1);
    // A refusal still answers 1, so it shows only in the unchanged sector list and spawn sector.
    EXPECT_EQ(mUniverse->mSectors.GetLength(), before);
    EXPECT_EQ(mUniverse->mSpawnSector, spawn);
  }

  // A plain identifier names the container: Annex gives the object Annex.Sector, which is appended
  // last and becomes the spawn sector.
  EXPECT_EQ(mUniverse->ExecuteCommand(u"addsector Annex"), 1);
  ASSERT_EQ(mUniverse->mSectors.GetLength(), before + 1);
  ZOSector* annex = mUniverse->mSectors.GetLast();
  EXPECT_EQ(mUniverse->mSpawnSector, annex);
  EXPECT_TRUE(annex->GetFullPath() == u"Annex.Sector");
  // Adding it again makes no second sector of that name.
  mUniverse->mSpawnSector = mSpawnSector;
  // The spawn sector was set back just before, so this also shows that the word selects the sector
  // that already exists.
  EXPECT_EQ(mUniverse->ExecuteCommand(u"ADDSECTOR Annex"), 1);
  EXPECT_EQ(mUniverse->mSectors.GetLength(), before + 1);
  EXPECT_EQ(mUniverse->mSpawnSector, annex);

  // Back to a loaded one; a name nothing loaded answers with nothing loaded.
  EXPECT_EQ(mUniverse->ExecuteCommand(u"EditSector FixtureArena"), 1);
  EXPECT_EQ(mUniverse->mSpawnSector, mSpawnSector);
  EXPECT_EQ(mUniverse->ExecuteCommand(u"EDITSECTOR Nowhere"), 1);
  EXPECT_EQ(mUniverse->mSpawnSector, mSpawnSector);
  // The failed look-up must not leave an empty container of that name behind either.
  EXPECT_EQ(ZFFindObject(u"Nowhere"), nullptr);

  // A saved sector is named after its container.
  auto* saved = static_cast<ZOSector*>(
      ZFCreateObjectAtPath(ZOSector::sClass, u"Stored.StoredSector", nullptr, nullptr, 0));
  ASSERT_NE(saved, nullptr);
  mUniverse->mSectors.Append(saved);
  // The word names the container, Stored, and not the object in it, StoredSector.
  EXPECT_EQ(mUniverse->ExecuteCommand(u"editsector Stored"), 1);
  EXPECT_EQ(mUniverse->mSpawnSector, saved);
}

TEST_F(UniverseConsoleTest, UnloadSectorFindsASavedSectorByItsContainer)
{
  auto* saved = static_cast<ZOSector*>(
      ZFCreateObjectAtPath(ZOSector::sClass, u"Stored.StoredSector", nullptr, nullptr, 0));
  ASSERT_NE(saved, nullptr);
  mUniverse->mSectors.Append(saved);
  // Taken after the append, so that one less means the saved sector itself has left the list.
  const int32 before = mUniverse->mSectors.GetLength();
  ZTestLogCapture log;
  EXPECT_EQ(mUniverse->ExecuteCommand(u"UnloadSector Stored"), 1);
  EXPECT_EQ(mUniverse->mSectors.GetLength(), before - 1);
  // Other log lines are allowed; only the message that no such sector is loaded would show that
  // the name was not found.
  for (const std::u16string& line : log.Lines())
    EXPECT_EQ(line.find(u"no sector"), std::u16string::npos) << UniverseConsoleNarrow(line);
}

// The cases depend on their order: the empty answer in the third gives back "typed words", which
// the second confirmed.
TEST_F(UniverseConsoleTest, QueryTextConfirmedAndCancelled)
{
  struct Case
  {
    const ZChar* mAnswer;  // null: no responder (cancelled)
    bool mConfirm;
    const char16_t* mLogged;
  } const cases[] = {
      {nullptr, false, u"Query text was cancelled"},
      {u"typed words", true, u"Query text resulted in typed words"},
      // OK on an empty field hands back the last confirmed text.
      {u"", true, u"Query text resulted in typed words"},
      {u"ignored", false, u"Query text was cancelled"},
  };
  // Static, because the responder below captures nothing and can reach only such variables.
  static std::vector<std::u16string> asked;
  static bool confirm = false;
  for (const Case& c : cases)
  {
    asked.clear();
    sUniverseQueryAnswer = c.mAnswer;
    confirm = c.mConfirm;
    ZFQueryTextResponder responder = [](const ZChar* inTitle, const ZChar* inPrompt, ZUString& ioText) {
      // On entry ioText holds the text offered in the field, and on return it carries the answer.
      // It is copied before being overwritten.
      asked = {inTitle, inPrompt, ioText.GetCString()};
      ioText = ZUString(sUniverseQueryAnswer);
      // False means cancelled, even though the text was already written: "ignored" never reaches
      // the log.
      return confirm;
    };
    ZFSetQueryTextResponder(c.mAnswer ? responder : nullptr);
    ZTestLogCapture log;
    EXPECT_EQ(mUniverse->ExecuteCommand(u"QueryText"), 1);
    // Without a responder there is no screen to ask on either: the query says so first.
    ASSERT_EQ(log.Lines().size(), c.mAnswer ? 1u : 2u);
    // Looks at the last line, since the case without a responder logs another one before it.
    EXPECT_EQ(log.Lines().back(), c.mLogged);
    if (c.mAnswer)
    {
      EXPECT_EQ(asked, (std::vector<std::u16string>{u"Test Query", u"I want text:", u"default text"}));
    }
  }
}

TEST_F(UniverseConsoleTest, StatsWordsShowTheBoxWithoutCaption)
{
  // Both words show the same text, and what follows RESETSTATS makes no difference.
  EXPECT_EQ(mUniverse->ExecuteCommand(u"stats"), 1);
  EXPECT_EQ(mUniverse->ExecuteCommand(u"RESETSTATS now"), 1);
  EXPECT_EQ(sUniverseConsoleBoxes, (std::vector<std::u16string>{u"Stats are disabled in the current build.",
                                                 u"Stats are disabled in the current build."}));
}

TEST_F(UniverseConsoleTest, SetPlayerNameNeedsALocalPlayerWithABrain)
{
  NameRecordingProfileManager profile;
  // No local player has been set up yet: the word is answered, but no name reaches the profile.
  EXPECT_EQ(mUniverse->ExecuteCommand(u"SETPLAYERNAME Ace"), 1);
  EXPECT_TRUE(profile.mNames.empty());
  ZOAvatar* avatar = ZFCreateObjectOfClass<ZOAvatar>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  auto* brain = ZFCreateObjectOfClass<ZOLocalBrain>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  brain->mControllerId = 2;
  brain->mAvatar = avatar;
  // The avatar holds its brain as the interface, hence the cast. Avatar and brain each point to
  // the other.
  avatar->mBrain = static_cast<ZOLocalBrainInterface*>(brain);
  // Fills up with empty entries until index 2 exists, the same number as the controller's. The
  // player is found although the entries made here are null.
  while (mUniverse->mLocalPlayerAvatars.GetLength() <= 2)
    mUniverse->mLocalPlayerAvatars.Append(nullptr);
  mUniverse->mLocalPlayerAvatars[2] = avatar;
  EXPECT_EQ(mUniverse->ExecuteCommand(u"setplayername Ace"), 1);
  // A missing name changes nothing.
  EXPECT_EQ(mUniverse->ExecuteCommand(u"SetPlayerName"), 1);
  // One single entry: neither the call before the player existed nor the one without a name added
  // any.
  EXPECT_EQ(profile.mNames, (std::vector<std::string>{"2 Ace"}));
}

TEST_F(UniverseConsoleTest, UpdateAllDonksAndTestSweeps)
{
  ZEEntity* entity = mEntities[1];
  // Writing mLocation directly leaves the entity's matrix as it was; the console word has to carry
  // the position over.
  entity->mLocation = ZCVector3(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(mUniverse->ExecuteCommand(u"updatealldonks"), 1);
  const ZCVector3 moved = entity->mObjectToWorld.GetTranslation();
  EXPECT_FLOAT_EQ(moved.mX, 1.0f);
  EXPECT_FLOAT_EQ(moved.mZ, 3.0f);

  ZTestLogCapture log;
  EXPECT_EQ(mUniverse->ExecuteCommand(u"TestSweeps"), 1);
  // How many lines come between depends on the sweeps, so only the first and the last are
  // compared.
  ASSERT_GE(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines().front(), u"Beginning sweep testing and profiling in sector " +
                                     std::u16string(mUniverse->mSpawnSector->GetName().GetCString()));
  EXPECT_EQ(log.Lines().back(), u"Sweep testing and profiling complete");
}

TEST_F(UniverseConsoleTest, OtherWordsGoOnToTheSectorsHandler)
{
  ZTestLogCapture log;
  // DESTROY is the entities' word, reached through the sectors' handler.
  const ZUString line = ZUString::Format(u"destroy %ls", mEntities[0]->GetFullPath().GetCString());
  EXPECT_EQ(mUniverse->ExecuteCommand(line.GetCString()), 1);
  // Only the entity named by its full path is marked; its neighbour stays.
  EXPECT_TRUE(mEntities[0]->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_FALSE(mEntities[1]->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_EQ(mUniverse->ExecuteCommand(u"objectcount"), 1);
  // A word that no handler knows gives 0, so the 1 expected elsewhere does tell that a word was
  // handled.
  EXPECT_EQ(mUniverse->ExecuteCommand(u"NOSUCHWORD"), 0);
}
}  // namespace
