// The game's script operations on the game as a whole: the options reset into the mode, team
// averages, the assault roles, team switches, menu selections and the bot modifiers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/net/NetRole.h"
#include "engine/platform/PlatformLeaderboard.h"
#include "engine/ui/LeaderboardMenuHandler.h"
#include "engine/ui/VectorGraphicsHost.h"
#include "engine/ui/VectorGraphicsScript.h"
#include "engine/world/Teams.h"
#include "tests/engine/script/StrudelOpsFixture.h"
#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/rules/GameOperations.h"
#include "velmora/rules/SkirmishAssaultGameLogic.h"
#include "velmora/rules/SkirmishCapturePointGameLogic.h"
#include "velmora/rules/SkirmishDeathMatchGameLogic.h"

// Builds a skirmish game, fires script operations at it and checks what they changed in the game
// logic, teams, ships, profile calls or linked variables. Logic() makes the mode and its teams and
// has to run before Member(), which needs a team to join. A test creates an operation, links
// variables to its pins with Int, Float or Object, calls Fire and reads the variable or field
// back; a pin left unlinked is a case of its own in several tests. The operations find their mode,
// options and players through the shared universe, so each test sets those up first.
class GameScriptOperationTest : public ZTStrudelOpsTestOn<ZTShipWorldTest>
{
public:
  // The Reset makes the list hold exactly inValues, in order, even if the mode had filled it
  // before. Order matters because an option's index selects an entry by position.
  template <class T>
  static void Fill(ZUArray<T>& outList, std::initializer_list<T> inValues)
  {
    outList.Reset();
    for (const T& value : inValues)
      outList.Append(value);
  }

  void TearDown() override
  {
    // The host test changes the engine's net play type, so it is put back before the base class
    // tears down.
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    ZTStrudelOpsTestOn<ZTShipWorldTest>::TearDown();
  }

  // The cast is unchecked, so inClass has to be SkirmishGameLogic or a class derived from it. With
  // the default of two teams, mTeams[0] is faction 1 and mTeams[1] is faction 2, which the faction
  // numbers in the tests count on.
  SkirmishGameLogic* Logic(ZOClass* inClass, int32 inTeams = 2)
  {
    SkirmishGameLogic* logic = static_cast<SkirmishGameLogic*>(MakeGameLogic(inClass));
    logic->mTeamClass = ZOTeam::sClass;
    logic->mDefaultTeamCount = inTeams;
    // Emptied once the class and count are set and before CreateTeams, so the new teams start at
    // index 0 and a test can address them by position.
    logic->mTeams.Reset();
    logic->CreateTeams();
    return logic;
  }

  // Adds the avatar to the universe's list as well as to the team. AddMember also sets the
  // avatar's mTeam, which the switch tests compare, and members keep their joining order, which
  // the menu test indexes.
  SkirmishAvatar* Member(ZOTeam* inTeam, int32 inPowerups = 0)
  {
    SkirmishAvatar* avatar =
        ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(u"Avatar", 2), mSpawnSector->GetAbsoluteContainer());
    avatar->mPowerupCount = inPowerups;
    mUniverse->mAvatars.Append(avatar);
    inTeam->AddMember(avatar);
    return avatar;
  }
};

TEST_F(GameScriptOperationTest, ResettingTheOptionsTouchesOnlyWhatTheModeUses)
{
  const struct
  {
    ZOClass* mClass;
    float mDuration;
    // A -1 here and in the two columns below is the value preset before firing, so it marks a
    // field the reset must leave alone in that mode.
    int32 mMaxScore;
    float mIncrease;
    float mSuddenDeath;
    int32 mIndices[7];
  } cases[] = {
      // Option 0's default is 1 (duration 200), 1's is 2 (goal 30), 2 is the difficulty, 3 and 4
      // index the assault lists, 5 the sudden-death list; 6 is never touched.
      {SkirmishDeathMatchGameLogic::sClass, 200.0f, 30, -1.0f, -1.0f, {1, 2, 2, 9, 9, 9, 9}},
      {SkirmishCapturePointGameLogic::sClass, 200.0f, -1, -1.0f, 45.0f, {1, 9, 2, 9, 9, 1, 9}},
      // Assault is a capture-point mode too: its duration comes from option 3.
      {SkirmishAssaultGameLogic::sClass, 600.0f, -1, 60.0f, 45.0f, {9, 9, 2, 0, 0, 1, 9}},
      {SkirmishGameLogic::sClass, 200.0f, -1, -1.0f, -1.0f, {1, 9, 2, 9, 9, 9, 9}},
  };
  for (const auto& c : cases)
  {
    SkirmishGameLogic* logic = Logic(c.mClass);
    Fill(logic->mValidGameDurations, {100.0f, 200.0f});
    Fill(logic->mGoalKills, {10, 20, 30});
    // One entry is enough here, as options 3 and 4 default to 0. Option 5 defaults to 1, which
    // picks 45 from {15, 45} below.
    Fill(logic->mAssaultStartTimes, {600.0f});
    Fill(logic->mAssaultBonusTimes, {60.0f});
    Fill(logic->mSuddenDeathTimes, {15.0f, 45.0f});
    logic->mGameDuration = -1.0f;
    logic->mMaxTeamScore = -1;
    logic->mGameDurationIncreaseValue = -1.0f;
    logic->mSuddenDeathIncreaseValue = -1.0f;
    logic->mBotDifficulty = -1;
    mUniverse->mGameOptions.Reset();
    const int32 defaults[7] = {1, 2, 2, 0, 0, 1, 0};
    for (int32 i = 0; i < 7; ++i)
    {
      ZUGameOptionSetting option;
      // None of the defaults is 9, so an index still at 9 afterwards shows that the reset skipped
      // that option.
      option.mIndex = 9;
      option.mDefault = defaults[i];
      mUniverse->mGameOptions.Append(option);
    }
    Fire(Op<ZOSOResetGameSettings>());
    EXPECT_EQ(logic->mGameDuration, c.mDuration);
    EXPECT_EQ(logic->mMaxTeamScore, c.mMaxScore);
    EXPECT_EQ(logic->mGameDurationIncreaseValue, c.mIncrease);
    EXPECT_EQ(logic->mSuddenDeathIncreaseValue, c.mSuddenDeath);
    // The difficulty is option 2's default itself, not an entry looked up in a list, and it
    // applies to every mode in the table.
    EXPECT_EQ(logic->mBotDifficulty, 2);
    for (int32 i = 0; i < 7; ++i)
      EXPECT_EQ(mUniverse->mGameOptions[i].mIndex, c.mIndices[i]) << i;
  }
}

TEST_F(GameScriptOperationTest, AnOptionDefaultOutsideItsListKeepsTheModesValue)
{
  SkirmishGameLogic* logic = Logic(SkirmishDeathMatchGameLogic::sClass);
  Fill(logic->mValidGameDurations, {100.0f});
  Fill(logic->mGoalKills, {10});
  logic->mGameDuration = 77.0f;
  logic->mMaxTeamScore = 5;
  mUniverse->mGameOptions.Reset();
  // Option 0 gets 4 and option 1 gets -1, so one index lies past the end and one is negative
  // against lists of a single entry. No more options are added, so the reset also has to cope with
  // a short options list.
  for (int32 fallback : {4, -1})
  {
    ZUGameOptionSetting option;
    option.mDefault = fallback;
    mUniverse->mGameOptions.Append(option);
  }
  Fire(Op<ZOSOResetGameSettings>());
  EXPECT_EQ(logic->mGameDuration, 77.0f);
  EXPECT_EQ(logic->mMaxTeamScore, 5);
  // The default is still copied into the index; it is the lookup in the list that is skipped,
  // which is why the duration stays at 77.
  EXPECT_EQ(mUniverse->mGameOptions[0].mIndex, 4);
}

TEST_F(GameScriptOperationTest, TeamPickupAverageIsTruncatedAndNeedsATeam)
{
  SkirmishGameLogic* logic = Logic(SkirmishDeathMatchGameLogic::sClass);
  // The counts 1, 2 and 2 sum to 5 over three members, about 1.67. Truncation gives 1 where
  // rounding would give 2.
  Member(logic->mTeams[0], 1);
  Member(logic->mTeams[0], 2);
  Member(logic->mTeams[0], 2);
  const struct
  {
    // Faction 1 has the three members. Faction 2 is an empty team, which must yield 0 and not
    // divide by zero. Faction 3 has no team, so the variable keeps its starting -5.
    int32 mFaction;
    int32 mExpected;
  } cases[] = {{1, 1}, {2, 0}, {3, -5}};
  for (const auto& c : cases)
  {
    ZOSOGetAverageNumberOfTeamPickups* op = Op<ZOSOGetAverageNumberOfTeamPickups>();
    Int(op, u"mFaction", c.mFaction);
    ZOSVInt* average = Int(op, u"mAveragePickupsNumber", -5);
    Fire(op);
    EXPECT_EQ(IntOf(average), c.mExpected) << c.mFaction;
  }
  // Without a faction nothing is written.
  ZOSOGetAverageNumberOfTeamPickups* op = Op<ZOSOGetAverageNumberOfTeamPickups>();
  ZOSVInt* average = Int(op, u"mAveragePickupsNumber", -5);
  Fire(op);
  EXPECT_EQ(IntOf(average), -5);
}

TEST_F(GameScriptOperationTest, AssaultRolesOrADesignerError)
{
  SkirmishAssaultGameLogic* assault = static_cast<SkirmishAssaultGameLogic*>(Logic(SkirmishAssaultGameLogic::sClass));
  assault->mAttackingFaction = 2;
  assault->mDefendingFaction = 1;
  // These two are fired again after the mode changes, which works because they look up the game
  // logic when fired and not when created.
  ZOSOGetAttackingFaction* attacking = Op<ZOSOGetAttackingFaction>();
  ZOSOGetDefendingFaction* defending = Op<ZOSOGetDefendingFaction>();
  ZOSVInt* attacker = Int(attacking, u"mFaction", 0);
  ZOSVInt* defender = Int(defending, u"mFaction", 0);
  Fire(attacking);
  Fire(defending);
  EXPECT_EQ(IntOf(attacker), 2);
  EXPECT_EQ(IntOf(defender), 1);
  EXPECT_TRUE(sFatal.empty());

  // Replaces the assault mode, so the same operations now meet a logic of the wrong class. Each
  // message must land once in sBoxes and once in sFatal, in firing order.
  Logic(SkirmishDeathMatchGameLogic::sClass);
  Fire(attacking);
  Fire(defending);
  const std::vector<std::u16string> expected = {
      u"ZOSOGetAttackingFaction used when gamelogic wasn't a SkirmishAssaultGameLogic",
      u"ZOSOGetDefendingFaction used when gamelogic wasn't a SkirmishAssaultGameLogic"};
  EXPECT_EQ(sBoxes, expected);
  EXPECT_EQ(sFatal, expected);
  // The failed call does not write its variable, so the 2 from the assault mode is still there.
  EXPECT_EQ(IntOf(attacker), 2);
}

TEST_F(GameScriptOperationTest, TheHostMovesAPlayerOnlyToASmallerOrEqualTeamBelowSix)
{
  const struct
  {
    int32 mOwn;
    int32 mOther;
    // The sizes are compared as they stand before the move. Going from 4 to 4 is allowed although
    // it leaves 3 against 5, while 7 to 6 would pass the comparison and fails on the limit of six
    // alone.
    bool mMoves;
  } cases[] = {{4, 3, true}, {4, 4, true}, {4, 5, false}, {7, 6, false}, {1, 0, true}};
  mEngine->mNetPlayType = ENPT_Host;
  for (const auto& c : cases)
  {
    // A new mode for each case gives empty teams, so sizes do not add up from one row to the next.
    SkirmishGameLogic* logic = Logic(SkirmishDeathMatchGameLogic::sClass);
    SkirmishAvatar* mover = Member(logic->mTeams[1]);
    // Starts at 1 because the mover already counts towards mOwn.
    for (int32 i = 1; i < c.mOwn; ++i)
      Member(logic->mTeams[1]);
    for (int32 i = 0; i < c.mOther; ++i)
      Member(logic->mTeams[0]);
    ZOSOSwitchTeam* op = Op<ZOSOSwitchTeam>();
    Object(op, u"Avatar", mover);
    Fire(op);
    EXPECT_EQ(mover->mTeam, c.mMoves ? logic->mTeams[0] : logic->mTeams[1]) << c.mOwn << " " << c.mOther;
  }
  // Fewer than two teams, or something that is no avatar: nothing happens.
  SkirmishGameLogic* lonely = Logic(SkirmishDeathMatchGameLogic::sClass, 1);
  SkirmishAvatar* alone = Member(lonely->mTeams[0]);
  ZOSOSwitchTeam* op = Op<ZOSOSwitchTeam>();
  Object(op, u"Avatar", alone);
  Fire(op);
  EXPECT_EQ(alone->mTeam, lonely->mTeams[0]);
  // The variable holds a game logic here, so the operation has to turn it away before using it as
  // an avatar.
  ZOSOSwitchTeam* odd = Op<ZOSOSwitchTeam>();
  Object(odd, u"Avatar", lonely);
  Fire(odd);
}

TEST_F(GameScriptOperationTest, AwayFromTheHostTheLocalPlayerAsksToSwitch)
{
  SkirmishGameLogic* logic = Logic(SkirmishDeathMatchGameLogic::sClass);
  SkirmishAvatar* player = Member(logic->mTeams[0]);
  // Set first so that a request can be seen: asking to switch clears this flag, and a flag still
  // set means that nothing was asked.
  player->mIsSafeToShowShipSelect = 1;
  // The list may start empty, so slot 0 is made to exist before it is assigned.
  while (mUniverse->mLocalPlayerAvatars.GetLength() < 1)
    mUniverse->mLocalPlayerAvatars.Append(nullptr);
  mUniverse->mLocalPlayerAvatars[0] = player;
  // Single player, linked or not, counts as not the host; co-operative games never switch.
  logic->mInCoopMode = 1;
  Fire(Op<ZOSOSwitchTeam>());
  EXPECT_TRUE(player->mIsSafeToShowShipSelect);
  logic->mInCoopMode = 0;
  ZOSOSwitchTeam* op = Op<ZOSOSwitchTeam>();
  Object(op, u"Avatar", player);
  Fire(op);
  EXPECT_FALSE(player->mIsSafeToShowShipSelect);
  // Asking leaves the team as it was; the move belongs to the host's branch, tested above.
  EXPECT_EQ(player->mTeam, logic->mTeams[0]);
}

TEST_F(GameScriptOperationTest, MenuSelectionsReadScriptVariablesAsIntegers)
{
  // Has to run before gVGInterpreter is used below, and the shutdown at the end of the test pairs
  // with it.
  ZFInitVGScript();
  SkirmishGameLogic* logic = Logic(SkirmishDeathMatchGameLogic::sClass);
  // This avatar is member 0 of faction 2. Faction 1 stays without members.
  SkirmishAvatar* first = Member(logic->mTeams[1]);
  Member(logic->mTeams[1]);
  ZUVGEnvironment* global = gVGInterpreter->GetGlobalEnvironment();
  const struct
  {
    // Factions count from 1 and player indices from 0. Fractions are cut off, so 2.9 reads as 2
    // and 0.75 as 0. Digits in a string are parsed, and the string x reads as 0, which still finds
    // the first member. A bool faction finds nobody whether it reads as 0, which has no team, or
    // as 1, whose team is empty.
    ZUVGValue mFaction;
    ZUVGValue mIndex;
    ZOObject* mExpected;
  } cases[] = {
      {ZUVGValue::String(ZUString(u"2")), ZUVGValue::String(ZUString(u"0")), first},
      {ZUVGValue::Integer(2), ZUVGValue::Float(0.75f), first},
      {ZUVGValue::Float(2.9f), ZUVGValue::Integer(0), first},
      {ZUVGValue::String(ZUString(u"0")), ZUVGValue::Integer(0), nullptr},
      {ZUVGValue::String(ZUString(u"3")), ZUVGValue::Integer(0), nullptr},
      {ZUVGValue::Integer(2), ZUVGValue::Integer(2), nullptr},
      {ZUVGValue::Integer(2), ZUVGValue::Integer(-1), nullptr},
      {ZUVGValue::Bool(true), ZUVGValue::Integer(0), nullptr},
      {ZUVGValue::Integer(2), ZUVGValue::String(ZUString(u"x")), first},
  };
  for (const auto& c : cases)
  {
    global->Assign(ZUID(u"gSelectedFaction"), c.mFaction);
    global->Assign(ZUID(u"gSelectedPlayerIndex"), c.mIndex);
    ZOSOGetUISelectedAvatar* op = Op<ZOSOGetUISelectedAvatar>();
    // Starts out holding the logic, so a null result proves that the operation wrote null and did
    // not just leave the variable alone.
    ZOSVObject* avatar = Object(op, u"Avatar", logic);
    Fire(op);
    EXPECT_EQ(ObjectOf(avatar), c.mExpected);
  }
  ZFShutdownVGScript();
}

// A leaderboard page of three read rows, idle.
class ZTThreeRowBoard : public ZUPlatformLeaderboard
{
public:
  void ReservedOperation1(int32) override {}
  int32 GetRowCount() override { return 3; }
  int32 GetPageRowCount() override { return 3; }
  int32 GetViewRowCount() override { return 3; }
  int32 GetRowRank(int32 inRow) override { return inRow + 1; }
  ZUString GetRowPlayerName(int32) override { return ZUString(u"Pilot"); }
  int64 GetRowScore(int32) override { return 0; }
  // The ID encodes the row, from 9000 for row 0 to 9002 for row 2, so the ID that reaches the
  // profile call tells which row was read.
  uint64 GetRowOnlineID(int32 inRow, int32) override { return 9000u + static_cast<uint64>(inRow); }
  ZUString ReservedText1(int32, int32) override { return ZUString(); }
  ZUString ReservedText2(int32) override { return ZUString(); }
  ZUString GetName() override { return ZUString(u"Board"); }
  int32 IsIdle() override { return 1; }
  void ReservedOperation2() override {}
  void ReservedOperation3() override {}
  // The rows are fixed, so nothing is fetched and the listener is not called.
  void RequestRows(int32, ZILeaderboardListener*, int32, int32) override {}
};

TEST_F(GameScriptOperationTest, TheSelectedLeaderboardRowOpensItsPlayersProfile)
{
  ZFInitVGScript();
  ZTThreeRowBoard board;
  ZOLeaderboardMenuHandler* handler = static_cast<ZOLeaderboardMenuHandler*>(ZFCreateObject(
      ZOLeaderboardMenuHandler::sClass, ZUID(u"Boards", 2), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
  handler->mCurrentLeaderboard = &board;
  ZUVGEnvironment* global = gVGInterpreter->GetGlobalEnvironment();
  const struct
  {
    // Valid rows are 0 to 2, so 3 and -1 open nothing. The float 0.9 is cut to row 0, and the bool
    // true also lands on row 0 and not on row 1.
    ZUVGValue mRow;
    int64 mOpened;  // the online ID opened, 0 for none
  } cases[] = {
      {ZUVGValue::Integer(1), 9001},         {ZUVGValue::String(ZUString(u"2")), 9002},
      {ZUVGValue::Float(0.9f), 9000},        {ZUVGValue::Bool(true), 9000},
      {ZUVGValue::Integer(3), 0},            {ZUVGValue::Integer(-1), 0},
  };
  for (const auto& c : cases)
  {
    // Cleared for each case so that the counts below start from zero.
    mProfile->mCalls.clear();
    global->Assign(ZUID(u"gSelectedLeaderboardIndex"), c.mRow);
    mProfile->mLeaderboardMenuHandler = handler;
    Fire(Op<ZOSOOpenSelectedLeaderboardProfile>());
    // This has to stop the test on a mismatch, because back() below is undefined on an empty call
    // list.
    ASSERT_EQ(mProfile->CountOf("OpenPlayerProfileByID"), c.mOpened ? 1 : 0);
    if (c.mOpened)
    {
      EXPECT_EQ(mProfile->mCalls.back().mArguments[1], c.mOpened);
    }
    // Without the menu's handler nothing opens.
    mProfile->mLeaderboardMenuHandler = nullptr;
    Fire(Op<ZOSOOpenSelectedLeaderboardProfile>());
    // The calls were not cleared before the second Fire, so an unchanged count means that it added
    // none.
    EXPECT_EQ(mProfile->CountOf("OpenPlayerProfileByID"), c.mOpened ? 1 : 0);
  }
  // The board lives on this test's stack while the handler is an engine object that can outlive
  // it, so the pointer is dropped before the board goes away.
  handler->mCurrentLeaderboard = nullptr;
  ZFShutdownVGScript();
}

TEST_F(GameScriptOperationTest, BotModifiersReplaceTheShipsValuesOrStopOnOtherObjects)
{
  SkirmishShip* ship = MakeShip();
  // Starting at 5 tells replacing from combining: multiplying would leave a health modifier of 7.5
  // and adding a powerup count of 7, where the test wants 1.5 and 2.
  ship->mSurvivalHealthModifier = 5.0f;
  ship->mSurvivalSpeedModifier = 5.0f;
  ship->mSurvivalWeaponPowerupCount = 5;
  ZOSOIncrementBotDifficultyModifiers* op = Op<ZOSOIncrementBotDifficultyModifiers>();
  ZOSVObject* targets = Object(op, u"Targets", ship);
  Float(op, u"HealthMultiplier", 1.5f);
  Float(op, u"DamageMultiplier", 2.0f);
  Float(op, u"RateOfFireMultiplier", 0.5f);
  Int(op, u"IncreaseInWeaponPowerupCount", 2);
  Fire(op);
  EXPECT_EQ(ship->mSurvivalHealthModifier, 1.5f);
  EXPECT_EQ(ship->mSurvivalDamageModifier, 2.0f);
  EXPECT_EQ(ship->mSurvivalRateOfFireModifier, 0.5f);
  EXPECT_EQ(ship->mSurvivalWeaponPowerupCount, 2);
  // Unlinked: kept.
  EXPECT_EQ(ship->mSurvivalSpeedModifier, 5.0f);
  EXPECT_TRUE(sFatal.empty());

  // Points the pin already linked at an object that is no ship, so the second Fire takes the error
  // path with everything else unchanged.
  targets->mDefaultObject = mGameLogic;
  Fire(op);
  const std::u16string text =
      u"Designer: you have an object hooked up to the IncrementBotDifficultyModifiers strudel operation that is not a "
      u"SkirmishShip!";
  EXPECT_EQ(sFatal, std::vector<std::u16string>{text});
  EXPECT_EQ(sBoxes, std::vector<std::u16string>{text});
}

TEST_F(GameScriptOperationTest, AutoSwitchTimeAndNodeNames)
{
  SkirmishAssaultGameLogic* assault = static_cast<SkirmishAssaultGameLogic*>(Logic(SkirmishAssaultGameLogic::sClass));
  assault->mTimeUntilAutoSwitchSides = 3.0f;
  // Value is not linked here, so the operation has no number to write and the 3 must survive.
  Fire(Op<ZOSOUpdateAutoSwitchSidesValue>());
  EXPECT_EQ(assault->mTimeUntilAutoSwitchSides, 3.0f);
  ZOSOUpdateAutoSwitchSidesValue* op = Op<ZOSOUpdateAutoSwitchSidesValue>();
  Float(op, u"Value", 12.5f);
  Fire(op);
  EXPECT_EQ(assault->mTimeUntilAutoSwitchSides, 12.5f);

  const struct
  {
    ZOStrudelPiece* mOp;
    // Compared as exact text, so the spacing counts: RemoveBot is one word, unlike the others.
    const char16_t* mName;
  } names[] = {{Op<ZOSOSkirmishSpawnBotPlayer>(), u"Spawn Bot Player"},
               {Op<ZOSOSkirmishAIPriorities>(), u"Set Bot Priorities"},
               {Op<ZOSOSkirmishAIAttack>(), u"Attack Targets"},
               {Op<ZOSOSkirmishAIDefend>(), u"Defend Targets"},
               {Op<ZOSORemoveBot>(), u"RemoveBot"}};
  for (const auto& n : names)
  {
    ZUString name;
    n.mOp->GetDisplayName(name);
    EXPECT_EQ(std::u16string(name.GetCString()), n.mName);
  }
}
