// The master brain: the name pools and naming, adding and removing bots, the tick order, the
// AI state shares and killing every bot.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "foundation/core/Random.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/common/LogCapture.h"
#include "tests/velmora/bots/BotFixture.h"

namespace
{
// Fixture on top of the bot fixture, which supplies mMaster and the spawning helpers. It points
// the localisation of the shared INI cache at a section with a known tag, so tests can compare
// full names, and puts the former file and section back afterwards.
class MasterBrainTest : public ZTBotTest
{
protected:
  void SetUp() override
  {
    ZTBotTest::SetUp();
    // An ASSERT that fails in the base SetUp returns from that function alone, so the failure has
    // to be checked here before going on.
    if (HasFatalFailure())
      return;
    mSavedLocFile = gIniCache.mLocalizationFile;
    mSavedLocSection = gIniCache.mLocalizationSection;
    gIniCache.mLocalizationFile = ZUString(u"BotLoc");
    gIniCache.mLocalizationSection = ZUString(u"Text");
    // The tag carries its own leading space because it is joined straight to the pool name:
    // "Vessa" becomes "Vessa (AI)".
    gIniCache.SetString(u"BotLoc", u"Text", u"AITag", u" (AI)");
  }
  void TearDown() override
  {
    gIniCache.mLocalizationFile = mSavedLocFile;
    gIniCache.mLocalizationSection = mSavedLocSection;
    // The cache outlives a test, so names left here would show up in a later test that calls
    // InitBotNames. A section that has not been written to may be missing, hence the null check.
    for (const char16_t* section : {u"ArvBotNames", u"KetBotNames"})
      if (ZUIniSection* names = gIniCache.FindSection(u"Config", section))
        names->mValues.Clear();
    gIniCache.SetInt(u"Config", u"GameLogic", u"NoBots", 0);
    ZTBotTest::TearDown();
  }

  // A registered bot of team inTeam in state inState.
  SkirmishLocalAIBrain* Registered(int32 inTeam, int32 inState = ESBS_Wander)
  {
    SkirmishLocalAIBrain* bot = SpawnBot(inTeam);
    if (!bot)
      return nullptr;
    // The state has to be set before RegisterBot, which decides by it whether the bot draws a
    // name. Set afterwards, a player-attack bot would already have used one up.
    bot->mCurrentState = inState;
    mMaster->RegisterBot(bot);
    return bot;
  }

  // Lists the states in the order of inBots, so one comparison shows which bot was moved and not
  // just how many.
  std::vector<int32> States(const std::vector<SkirmishLocalAIBrain*>& inBots) const
  {
    std::vector<int32> states;
    for (SkirmishLocalAIBrain* bot : inBots)
      states.push_back(bot->mCurrentState);
    return states;
  }

  // The cache's localisation settings from before SetUp, which TearDown writes back.
  ZUString mSavedLocFile;
  ZUString mSavedLocSection;
};

// Makes a string that compares by content and can be kept in a std::set; comparing two raw
// character pointers with EXPECT_EQ would compare addresses.
std::u16string Text(const ZUString& inText)
{
  return inText.GetCString();
}

// ---- Names ----

TEST_F(MasterBrainTest, TheFirstBotsTakeThePoolsNamesWithTheTagAndAThirdStopsTheProgram)
{
  gIniCache.SetString(u"Config", u"ArvBotNames", u"First", u"Vessa");
  gIniCache.SetString(u"Config", u"ArvBotNames", u"Second", u"Orrin");
  gIniCache.SetString(u"Config", u"KetBotNames", u"Only", u"Drax");
  // Reading the configuration replaces the pools the fixture started with. The other tests find
  // two names for faction 2, while one is left here.
  mMaster->InitBotNames();
  ASSERT_EQ(mMaster->mAvailableArvBotNames.GetLength(), 2);
  EXPECT_EQ(Text(mMaster->mAvailableArvBotNames[0]), u"Vessa (AI)");
  EXPECT_EQ(Text(mMaster->mAvailableArvBotNames[1]), u"Orrin (AI)");
  ASSERT_EQ(mMaster->mAvailableKetBotNames.GetLength(), 1);
  EXPECT_EQ(Text(mMaster->mAvailableKetBotNames[0]), u"Drax (AI)");

  // Registered takes a team index counted from 0, and team 0 is faction 1, so these two bots empty
  // the Arv pool.
  SkirmishLocalAIBrain* first = Registered(0);
  SkirmishLocalAIBrain* second = Registered(0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Compared as a set, because either bot may get either name.
  const std::set<std::u16string> names = {Text(first->mAvatar->mPlayerName), Text(second->mAvatar->mPlayerName)};
  EXPECT_EQ(names, (std::set<std::u16string>{u"Vessa (AI)", u"Orrin (AI)"}));
  EXPECT_TRUE(mMaster->mAvailableArvBotNames.IsEmpty());

  // Removing one gives its name back for the next bot.
  const ZUString freed = second->mAvatar->mPlayerName;
  mMaster->RemoveBot(second);
  // The pool was empty before the removal, so the freed name is the single one it holds and the
  // third bot must get exactly that.
  SkirmishLocalAIBrain* third = Registered(0);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->mAvatar->mPlayerName, freed);
  EXPECT_TRUE(Fatals().empty());

  // The pool is empty again: the next bot of faction 1 stops the program.
  Registered(0);
  // The fixture records fatal errors and message boxes, so the test runs on after one and can read
  // its text. The size is asserted first because the next line indexes the list.
  ASSERT_EQ(Fatals().size(), 1u);
  EXPECT_EQ(Fatals()[0], u"There aren't enough bot names");
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), u"There aren't enough bot names");
}

// Runs one bot at a time through registration and removal. Since each removal restores the counts,
// the cases do not depend on one another and two names per pool are enough.
TEST_F(MasterBrainTest, DecoysAndTheAttackStatesGoUnnamedAndOnlyNamesReturnToAPool)
{
  const struct
  {
    int32 mTeam;
    int32 mState;
    bool mNamed;
  } cases[] = {
      {1, ESBS_AttackTarget, true},   {1, ESBS_Wander, true},        {1, ESBS_PlayerAttack, false},
      {1, ESBS_PlatformAttack, false}, {1, ESBS_HubAttack, false}, {0, ESBS_DefendTarget, true},
  };
  for (const auto& c : cases)
  {
    const int32 arvBefore = mMaster->mAvailableArvBotNames.GetLength();
    const int32 ketBefore = mMaster->mAvailableKetBotNames.GetLength();
    SkirmishLocalAIBrain* bot = Registered(c.mTeam, c.mState);
    ASSERT_NE(bot, nullptr);
    // Going unnamed does not keep a bot off the list: the attack states are registered like the
    // others.
    EXPECT_TRUE(mMaster->mAIBrains.Contains(bot));
    EXPECT_EQ(bot->mAvatar->mPlayerName.GetStringLength() > 0, c.mNamed) << c.mState;
    // The expected drop of the pool belonging to the bot's team. A wandering bot of team 1 takes
    // one Ket name, so that pool goes from 2 to 1 while the Arv pool stays at 2; an unnamed bot
    // changes neither.
    const int32 taken = c.mNamed ? 1 : 0;
    EXPECT_EQ(mMaster->mAvailableArvBotNames.GetLength(), arvBefore - (c.mTeam == 0 ? taken : 0));
    EXPECT_EQ(mMaster->mAvailableKetBotNames.GetLength(), ketBefore - (c.mTeam == 1 ? taken : 0));
    // An empty name does not go back to a pool.
    mMaster->RemoveBot(bot);
    EXPECT_EQ(mMaster->mAvailableArvBotNames.GetLength(), arvBefore);
    EXPECT_EQ(mMaster->mAvailableKetBotNames.GetLength(), ketBefore);
  }

  // A decoy keeps the name it was given and gives nothing back.
  SkirmishLocalAIBrain* decoy = SpawnBot(1);
  ASSERT_NE(decoy, nullptr);
  // Set before RegisterBot, which would otherwise treat the bot as an ordinary one and replace its
  // name.
  decoy->mCurrentState = ESBS_Decoy;
  decoy->mAvatar->mPlayerName = u"Mirrorwing";
  EXPECT_EQ(mMaster->RegisterBot(decoy), 1);
  EXPECT_EQ(Text(decoy->mAvatar->mPlayerName), u"Mirrorwing");
  mMaster->RemoveBot(decoy);
  // Still two names: registering the decoy took none, and a returned "Mirrorwing" would make it
  // three.
  EXPECT_EQ(mMaster->mAvailableKetBotNames.GetLength(), 2);
  EXPECT_TRUE(Fatals().empty());
}

// ---- Adding and removing ----

TEST_F(MasterBrainTest, AddBotMakesARegisteredBotUnlessBotsAreOffOrNoBotBrainCame)
{
  const struct
  {
    const char* mName;
    int32 mNoBots;
    bool mBotBrain;
    bool mAvatar;
    // Both what AddBot returns and by how much the bot list and the avatar list must grow, so a
    // refused bot has to leave the two lists as long as they were.
    int32 mAnswer;
  } cases[] = {
      {"adds", 0, true, true, 1},
      {"bots_off", 1, true, true, 0},
      {"no_bot_brain", 0, false, true, 0},
      {"no_avatar", 0, true, false, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    gIniCache.SetInt(u"Config", u"GameLogic", u"NoBots", c.mNoBots);
    // A plain local brain is a valid brain but not a bot brain, so the avatar is spawned and must
    // be taken out again. The cast gives both branches of the conditional a common pointer type.
    mSkirmish->mAIBrainTemplate = c.mBotBrain ? static_cast<ZOObject*>(mBrainTemplate) : ZOLocalBrain::sClass;
    mSkirmish->mAvatarTemplate = c.mAvatar ? SkirmishAvatar::sClass : nullptr;
    const int32 avatarsBefore = mUniverse->mAvatars.GetLength();
    const int32 botsBefore = mMaster->mAIBrains.GetLength();
    // A new capture for each case, so a message from an earlier case cannot satisfy this one.
    ZTestLogCapture log;
    EXPECT_EQ(mMaster->AddBot(), c.mAnswer);
    EXPECT_EQ(mMaster->mAIBrains.GetLength(), botsBefore + c.mAnswer);
    // A bot without its brain does not stay in the game.
    EXPECT_EQ(mUniverse->mAvatars.GetLength(), avatarsBefore + c.mAnswer);
    if (c.mAnswer == 1)
    {
      SkirmishLocalAIBrain* bot = mMaster->mAIBrains.GetLast();
      EXPECT_EQ(LogicOf(bot)->mShipToSpawn, mFighter);
      EXPECT_GT(bot->mAvatar->mPlayerName.GetStringLength(), 0);
    }
    const std::vector<std::u16string> lines = log.Lines();
    // Either message counts, since the two failures are found at different points: one after an
    // avatar exists, the other when none was spawned.
    const bool logged =
        std::find(lines.begin(), lines.end(), u"AddBot: the bot's avatar has no bot brain; it is removed") !=
            lines.end() ||
        std::find(lines.begin(), lines.end(), u"AddBot: no avatar was spawned for the bot") != lines.end();
    // Switching bots off is no error and must log nothing. For "bots_off" both templates are
    // present, so the expected value is false although no bot was added.
    EXPECT_EQ(logged, !c.mBotBrain || !c.mAvatar);
  }
  // The last case left the avatar template null.
  mSkirmish->mAvatarTemplate = SkirmishAvatar::sClass;
}

// Sets a registered bot beside one that was spawned but never registered. RemoveBot goes by its
// own list, so the second bot must keep its avatar and its place in the game.
TEST_F(MasterBrainTest, RemoveBotTakesTheAvatarOutAndLeavesAnUnregisteredBrainAlone)
{
  SkirmishLocalAIBrain* bot = Registered(1);
  SkirmishLocalAIBrain* stranger = SpawnBot(1);
  ASSERT_NE(bot, nullptr);
  ASSERT_NE(stranger, nullptr);
  ASSERT_NE(Fly(bot), nullptr);
  // Fetched before the removal, so that the destroyed flag can be checked later without asking the
  // bot for its ship again.
  SkirmishShip* ship = bot->GetShip();
  // One of the two names is gone. SpawnBot alone draws none; the name is taken at registration.
  ASSERT_EQ(mMaster->mAvailableKetBotNames.GetLength(), 1);

  mMaster->RemoveBot(stranger);
  // A null brain is accepted and changes nothing, as the checks below show for this call and the
  // one before it.
  mMaster->RemoveBot(static_cast<SkirmishLocalAIBrain*>(nullptr));
  EXPECT_TRUE(mUniverse->mAvatars.Contains(stranger->mAvatar));
  EXPECT_EQ(stranger->mAvatar->mRemoveMeFromAvatarList, 0);
  EXPECT_EQ(mMaster->mAIBrains.GetLength(), 1);

  mMaster->RemoveBot(bot);
  EXPECT_TRUE(mMaster->mAIBrains.IsEmpty());
  // The brain still points to its avatar after the removal, which is what lets this check and the
  // following ones read it.
  EXPECT_EQ(bot->mAvatar->mRemoveMeFromAvatarList, 1);
  EXPECT_FALSE(mUniverse->mAvatars.Contains(bot->mAvatar));
  EXPECT_FALSE(mSkirmish->mTeams[1]->mMembers.Contains(bot->mAvatar));
  EXPECT_TRUE(ship->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_EQ(mMaster->mAvailableKetBotNames.GetLength(), 2);
  // Twice is once.
  mMaster->RemoveBot(bot);
  // After the first call the bot is no longer listed, so the second is treated like that of a
  // stranger. Giving the name back twice would make this 3.
  EXPECT_EQ(mMaster->mAvailableKetBotNames.GetLength(), 2);
}

// ---- Ticks ----

TEST_F(MasterBrainTest, OneControllerRunsPerFrameInTurnAndEveryBotUpdatesEveryFrame)
{
  // Before the start: shipless bots wait instead of respawning.
  mSkirmish->mGameStage = 0;
  ZUArray<ZOAIComponent*> templates;
  templates.Append(ComponentTemplate(ZTRecordingComponent::sClass));
  std::vector<SkirmishLocalAIBrain*> bots;
  std::vector<ZTRecordingComponent*> components;
  for (int32 i = 0; i < 3; ++i)
  {
    // The teams alternate 0, 1, 0, so the turns below run through one common list rather than
    // through each team separately.
    bots.push_back(Registered(i % 2));
    ASSERT_NE(bots.back(), nullptr);
    bots.back()->mAIController.SetComponents(&templates);
    // Each controller gets its own component from the shared template; keeping hold of it gives a
    // tick count per bot.
    components.push_back(static_cast<ZTRecordingComponent*>(bots.back()->mAIController.mComponents[0]));
  }
  // Each row holds the running totals after one more frame. The turn passes from bot 0 to 1 to 2
  // and wraps in the fourth frame, which is why that row starts with 2.
  const int32 expectedTicks[][3] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 1, 1}, {2, 2, 1}};
  for (const auto& ticks : expectedTicks)
  {
    // Every update consumes the flag.
    for (SkirmishLocalAIBrain* bot : bots)
      bot->mNeedsToRespawnShip = 1;
    // The answer counts the three bots updated, although just one controller had its turn.
    EXPECT_EQ(mMaster->Tick(), 3);
    for (int32 i = 0; i < 3; ++i)
    {
      EXPECT_EQ(components[i]->Count('t'), ticks[i]) << i;
      EXPECT_EQ(bots[i]->mNeedsToRespawnShip, 0) << i;
    }
  }

  // A turn index below 0 starts at the first bot.
  mMaster->mNextBrainToTick = -4;
  mMaster->Tick();
  // Bot 0 stood at 2 after the five frames, so this third tick shows that the negative index was
  // taken as 0; the turn then passes on to index 1.
  EXPECT_EQ(components[0]->Count('t'), 3);
  EXPECT_EQ(mMaster->mNextBrainToTick, 1);
}

// A bot can drop out of the list while the master brain is walking through it. Removing the first,
// a middle and the last entry covers the places where a shifted index could pass over a neighbour.
TEST_F(MasterBrainTest, ABotRemovedDuringTheTickSkipsNoOtherBot)
{
  // Before the start: shipless bots wait instead of respawning.
  mSkirmish->mGameStage = 0;
  const struct
  {
    const char* mName;
    int32 mRemoved;  // the bot whose update removes it
  } cases[] = {{"first", 0}, {"middle", 1}, {"last", 3}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    std::vector<SkirmishLocalAIBrain*> bots;
    for (int32 i = 0; i < 4; ++i)
    {
      // Bots in this state draw no name, so four of them fit although the pool of faction 1 has
      // two names.
      bots.push_back(Registered(0, ESBS_PlayerAttack));
      ASSERT_NE(bots.back(), nullptr);
      bots.back()->mNeedsToRespawnShip = 1;
    }
    // A bot that has no ship and may not respawn is removed during its own update.
    bots[c.mRemoved]->mCanRespawn = 0;
    // Four bots went in and one left during the walk, so 3 is the answer whichever one it was.
    EXPECT_EQ(mMaster->Tick(), 3);
    for (int32 i = 0; i < 4; ++i)
    {
      EXPECT_EQ(mMaster->mAIBrains.Contains(bots[i]), i != c.mRemoved) << i;
      // The removed bot stopped at its removal; every other bot was updated.
      EXPECT_EQ(bots[i]->mNeedsToRespawnShip, i == c.mRemoved ? 1 : 0) << i;
    }
    // The list still holds the bot that is already gone; removing it a second time has no effect.
    for (SkirmishLocalAIBrain* bot : bots)
      mMaster->RemoveBot(bot);
  }
}

// ---- AI states ----

TEST_F(MasterBrainTest, SharesMoveBotsBetweenStatesAsTheStepsSay)
{
  const struct
  {
    const char* mName;
    // In these lists 0 is attacking, 1 defending and 2 roaming.
    std::vector<int32> mStates;
    // Weights measured against their sum, not percents that must reach 100. Four bots with 25, 25,
    // 50 want 1, 1 and 2 of each; three bots with 1, 1, 1 want one of each.
    float mAttack, mDefend, mRoam;
    std::vector<int32> mAfter;
  } cases[] = {
      // wa = round(2.5) - 5 = -2, wd = 3: three attackers defend, while defenders are wanted.
      {"five_attackers_half_and_half", {0, 0, 0, 0, 0}, 50.0f, 50.0f, 0.0f, {1, 1, 1, 0, 0}},
      // The rest (states 6 to 8 and others) fill the wanted attackers, then defenders, then roam.
      {"the_rest_fill_in_order", {6, 7, 8, 3}, 25.0f, 25.0f, 50.0f, {0, 1, 2, 2}},
      // Surplus defenders become attackers, then roamers.
      {"surplus_defenders", {1, 1, 1, 1}, 50.0f, 0.0f, 50.0f, {0, 0, 2, 2}},
      // Surplus roamers become attackers, then defenders.
      {"surplus_roamers", {2, 2, 2}, 1.0f, 1.0f, 1.0f, {0, 1, 2}},
      {"already_matching", {0, 1, 2}, 1.0f, 1.0f, 1.0f, {0, 1, 2}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // The five-bot case needs more names than the usual two, and an empty pool is a fatal error.
    // Starting each case from the same eight keeps returned names from piling up.
    mMaster->mAvailableArvBotNames.Clear();
    for (int32 i = 0; i < 8; ++i)
      mMaster->mAvailableArvBotNames.Append(ZUString::Format(u"Arv%d", i));
    std::vector<SkirmishLocalAIBrain*> bots;
    for (int32 state : c.mStates)
    {
      bots.push_back(Registered(0, state));
      ASSERT_NE(bots.back(), nullptr);
    }
    mMaster->SetBotStateForTeam(1, c.mAttack, c.mDefend, c.mRoam);
    // Compared bot by bot, since the order matters too: those registered earlier are moved first,
    // as {1, 1, 1, 0, 0} shows.
    EXPECT_EQ(States(bots), c.mAfter);
    // The shares are stored as given, without dividing by their sum: 50 stays 50.
    EXPECT_EQ(mMaster->mAttackingPercents[1], c.mAttack);
    EXPECT_EQ(mMaster->mDefendingPercents[1], c.mDefend);
    EXPECT_EQ(mMaster->mRoamPercents[1], c.mRoam);
    for (SkirmishLocalAIBrain* bot : bots)
      mMaster->RemoveBot(bot);
  }
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(MasterBrainTest, TheFactionFilterAndTheBotsThatAreNeverMoved)
{
  SkirmishLocalAIBrain* arv = Registered(0, ESBS_PlayerAttack);
  SkirmishLocalAIBrain* ket = Registered(1, ESBS_HubAttack);
  SkirmishLocalAIBrain* decoy = SpawnBot(1);
  ASSERT_NE(decoy, nullptr);
  decoy->mCurrentState = ESBS_Decoy;
  mMaster->RegisterBot(decoy);
  // Changed after the first bots were made, so that the healer alone comes from a template whose
  // one available ship is the support ship.
  mBrainTemplate->mAvailableShips.Clear();
  mBrainTemplate->mAvailableShips.Append(Ships(2, {mSupport}));
  SkirmishLocalAIBrain* healer = Registered(1, ESBS_PlayerAttack);
  ASSERT_NE(Fly(healer), nullptr);
  // Set again after the flight began, so the comparisons below do not depend on what spawning the
  // ship did to the state.
  healer->mCurrentState = ESBS_PlayerAttack;

  // Faction 2 alone: the bot of faction 1 stays as it is.
  mMaster->SetBotStateForTeam(2, 1.0f, 0.0f, 0.0f);
  EXPECT_EQ(States({arv, ket, decoy, healer}), (std::vector<int32>{ESBS_PlayerAttack, 0, ESBS_Decoy, ESBS_PlayerAttack}));
  EXPECT_EQ(mMaster->mAttackingPercents[2], 1.0f);

  // Faction 0: both factions, the shares stored at index 0.
  mMaster->SetBotStateForTeam(0, 0.0f, 1.0f, 0.0f);
  // Both movable bots now defend, while the decoy and the support ship's bot keep their states
  // under this call as well.
  EXPECT_EQ(States({arv, ket, decoy, healer}), (std::vector<int32>{1, 1, ESBS_Decoy, ESBS_PlayerAttack}));
  EXPECT_EQ(mMaster->mDefendingPercents[0], 1.0f);
  // Shares given for both factions do not overwrite those stored earlier for faction 2.
  EXPECT_EQ(mMaster->mAttackingPercents[2], 1.0f);
}

// Sums of 0 and factions just outside the accepted range of 0 to 2 must be reported and must end
// the call before a bot is moved. The waiting bot would show it if the shares were applied after
// all.
TEST_F(MasterBrainTest, DesignerErrorsOfTheSharesStopTheProgram)
{
  const struct
  {
    int32 mFaction;
    float mAttack, mDefend, mRoam;
    const char16_t* mText;
  } cases[] = {
      {1, 0.0f, 0.0f, 0.0f, u"Percents given in strudel to set bots states needs to not add up to 0"},
      {3, 1.0f, 0.0f, 0.0f, u"Faction passed to SetBotStateForTeam is invalid (inFaction: 3)"},
      {-1, 1.0f, 0.0f, 0.0f, u"Faction passed to SetBotStateForTeam is invalid (inFaction: -1)"},
  };
  SkirmishLocalAIBrain* bot = Registered(0, ESBS_PlayerAttack);
  ASSERT_NE(bot, nullptr);
  for (const auto& c : cases)
  {
    // The recorded messages add up over the test, so they are cleared to let each case expect
    // exactly one.
    Fatals().clear();
    Boxes().clear();
    mMaster->SetBotStateForTeam(c.mFaction, c.mAttack, c.mDefend, c.mRoam);
    ASSERT_EQ(Fatals().size(), 1u);
    EXPECT_EQ(Fatals()[0], c.mText);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], c.mText);
    EXPECT_EQ(bot->mCurrentState, ESBS_PlayerAttack);
  }
}

// ---- Killing ----

TEST_F(MasterBrainTest, KillAllBotsDealsEachShipItsHealthPlusOne)
{
  SkirmishLocalAIBrain* first = Registered(0);
  SkirmishLocalAIBrain* second = Registered(1);
  // A bot with no ship stands in the list as well, and KillAllBots has to get past it.
  SkirmishLocalAIBrain* shipless = Registered(1);
  ASSERT_NE(shipless, nullptr);
  SkirmishShip* a = Fly(first);
  SkirmishShip* b = Fly(second);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Damage has to be allowed first, otherwise the ships could keep their health for a reason that
  // has nothing to do with KillAllBots.
  a->mIsDamageable = b->mIsDamageable = 1;
  a->mHealth = 10.0f;
  // Two very different healths show that the damage follows the ship: the 11 points that finish
  // the first would leave this one at 239.
  b->mHealth = 250.0f;
  mMaster->KillAllBots();
  EXPECT_LE(a->mHealth, 0.0f);
  EXPECT_LE(b->mHealth, 0.0f);
}
}  // namespace
