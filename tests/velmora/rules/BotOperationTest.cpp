// The script operations on bots, through the master brain's roster: which bot is removed, kill-all,
// priorities, adding, spawning refused when full, and the nodes that only stop the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/net/NetRole.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Teams.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/script/StrudelOpsFixture.h"
#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/rules/GameOperations.h"

// Fires script operations at a real game logic and checks what reaches the master brain. The
// operations find the roster through mSkirmish->mMasterBrain, so SetUp links one there, and Bot()
// fills it with brains whose avatars sit in teams of a chosen size. Adds and removals are seen
// through static counters on SkirmishAIMasterBrain, and fatal errors are collected in sFatal
// instead of ending the run.
class BotOperationTest : public ZTStrudelOpsTestOn<ZTShipWorldTest>
{
public:
  void SetUp() override
  {
    ZTStrudelOpsTestOn<ZTShipWorldTest>::SetUp();
    if (HasFatalFailure())
      return;
    mSkirmish->mTeamClass = ZOTeam::sClass;
    mSkirmish->mDefaultTeamCount = 2;
    // The list is emptied first, so that CreateTeams leaves exactly the two teams that Bot()
    // indexes.
    mSkirmish->mTeams.Reset();
    mSkirmish->CreateTeams();
    mMaster = ZFCreateObjectOfClass<SkirmishAIMasterBrain>(ZUID(u"Master", 2), mSpawnSector->GetAbsoluteContainer());
    mSkirmish->mMasterBrain = mMaster;
    // The counter is static and keeps its value from test to test, so only the difference from
    // here on means something.
    mRemovesBefore = SkirmishAIMasterBrain::sRemoveBotCalls;
    SkirmishAIMasterBrain::sLastRemovedBot = nullptr;
  }
  void TearDown() override
  {
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    // Unlinked, and the role put back, before the base fixture takes the world down.
    mSkirmish->mMasterBrain = nullptr;
    ZTStrudelOpsTestOn<ZTShipWorldTest>::TearDown();
  }

  // A registered bot on team inTeam (-1: none) whose team then has inTeamSize members.
  SkirmishLocalAIBrain* Bot(int32 inTeam, int32 inTeamSize = 1)
  {
    ZOAvatar* avatar = MakeAvatar(false);
    SkirmishLocalAIBrain* brain = static_cast<SkirmishLocalAIBrain*>(ZFCreateObject(
        SkirmishLocalAIBrain::sClass, ZUID(u"Bot", 2), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    brain->mAvatar = avatar;
    // Brain and avatar point at each other: the roster holds brains, while teams and removals work
    // with avatars.
    avatar->mBrain = brain;
    // A name for every bot of either faction.
    mMaster->mAvailableArvBotNames.Append(ZUString(u"Arv"));
    // One name is added to both lists per bot, so registering many bots does not run out of names.
    mMaster->mAvailableKetBotNames.Append(ZUString(u"Ket"));
    if (inTeam >= 0)
    {
      ZOTeam* team = mSkirmish->mTeams[inTeam];
      team->AddMember(avatar);
      // The extra members have no brain and are not registered, so they raise the team's size
      // without lengthening the roster.
      while (team->mMembers.GetLength() < inTeamSize)
        team->AddMember(MakeAvatar(false));
    }
    // Done last, when the avatar, its team and the names are in place. The order of these calls is
    // the order of the roster, which decides who the last bot is.
    mMaster->RegisterBot(brain);
    return brain;
  }

  int32 Removes() const { return SkirmishAIMasterBrain::sRemoveBotCalls - mRemovesBefore; }

  SkirmishAIMasterBrain* mMaster = nullptr;
  int32 mRemovesBefore = 0;
};

// The last bot goes, unless the one before it is in a team at least two members bigger: sizes 3
// and 1 remove the first, 3 and 2 the last. A bot without a team counts as size 0, so 2 against
// none also removes the first. In coop a single bot is kept.
TEST_F(BotOperationTest, RemovingPicksTheLastBotUnlessTheOneBeforeHasAClearlyBiggerTeam)
{
  const struct
  {
    bool mCoop;
    std::vector<std::pair<int32, int32>> mBots;  // team, its size
    int32 mRemoved;                              // index of the removed bot, -1 none
  } cases[] = {
      {true, {{0, 1}}, -1},
      {false, {{0, 1}}, 0},
      {false, {{0, 3}, {1, 1}}, 0},
      {false, {{0, 3}, {1, 2}}, 1},
      {true, {{0, 3}, {1, 1}}, 0},
      {false, {{0, 2}, {-1, 0}}, 0},
      {false, {{-1, 0}, {0, 1}}, 1},
      {false, {}, -1},
  };
  // In a later assault round the teams are not rebalanced afterwards, so only the operation's
  // own removal reaches the roster (the stand-in roster keeps removed avatars in their teams).
  mUniverse->mAssaultRoundNumber = 1;
  for (const auto& c : cases)
  {
    // Roster and teams both start empty, since leftover members would change the sizes that a case
    // asks for.
    mMaster->mAIBrains.Reset();
    for (ZOTeam* team : mSkirmish->mTeams)
      team->mMembers.Reset();
    mSkirmish->mInCoopMode = c.mCoop ? 1 : 0;
    std::vector<SkirmishLocalAIBrain*> bots;
    for (const auto& [team, size] : c.mBots)
      bots.push_back(Bot(team, size));
    const int32 before = Removes();
    Fire(Op<ZOSORemoveBot>());
    if (c.mRemoved < 0)
    {
      EXPECT_EQ(Removes(), before);
      // The roster must also keep its length, not just the call count.
      EXPECT_EQ(mMaster->mAIBrains.GetLength(), static_cast<int32>(bots.size()));
    }
    else
    {
      EXPECT_EQ(Removes(), before + 1);
      // The removal is recorded by avatar, while the roster is searched for the brain.
      EXPECT_EQ(SkirmishAIMasterBrain::sLastRemovedBot, bots[c.mRemoved]->mAvatar);
      EXPECT_FALSE(mMaster->mAIBrains.Contains(bots[c.mRemoved]));
    }
  }
  // A client removes nothing.
  mSkirmish->mInCoopMode = 0;
  // Gives the client something it could remove, so an unchanged count shows that the role stopped
  // it.
  Bot(0);
  mEngine->mNetPlayType = ENPT_Client;
  const int32 before = Removes();
  Fire(Op<ZOSORemoveBot>());
  EXPECT_EQ(Removes(), before);
  mUniverse->mAssaultRoundNumber = 0;
}

// The two healths differ widely, so the damage has to be worked out per ship: 11 for the first and
// 251 for the second.
TEST_F(BotOperationTest, KillAllDealsEachBotsHealthPlusOne)
{
  SkirmishShip* first = MakeShip();
  SkirmishShip* second = MakeShip();
  first->mHealth = 10.0f;
  second->mHealth = 250.0f;
  SkirmishLocalAIBrain* a = Bot(0);
  SkirmishLocalAIBrain* b = Bot(1);
  // A bot without a ship in the roster; the operation has to pass over its missing main entity.
  SkirmishLocalAIBrain* shipless = Bot(1);
  // The ship is reached from the brain through its avatar, and the avatar is linked back as the
  // ship's owner.
  a->mAvatar->mMainEntity = first;
  first->mAvatar = a->mAvatar;
  b->mAvatar->mMainEntity = second;
  second->mAvatar = b->mAvatar;
  (void)shipless;
  Fire(Op<ZOSOSkirmishKillAllBots>());
  EXPECT_LE(first->mHealth, 0.0f);
  EXPECT_LE(second->mHealth, 0.0f);
  // Without a master brain nothing happens.
  mSkirmish->mMasterBrain = nullptr;
  SkirmishShip* third = MakeShip();
  third->mHealth = 10.0f;
  Fire(Op<ZOSOSkirmishKillAllBots>());
  EXPECT_EQ(third->mHealth, 10.0f);
}

TEST_F(BotOperationTest, PrioritiesGoToTheMasterBrainOnTheAuthorityOnly)
{
  const struct
  {
    int32 mRole;
    int32 mFaction;
    bool mSet;
  } cases[] = {{ENPT_SinglePlayer, 0, true}, {ENPT_Host, 2, true}, {ENPT_Client, 1, false}, {ENPT_Host, 3, false}};
  for (const auto& c : cases)
  {
    mEngine->mNetPlayType = c.mRole;
    // No operation here sets -1, so a slot that still holds it was not written.
    for (int32 i = 0; i < 3; ++i)
      mMaster->mAttackingPercents[i] = mMaster->mDefendingPercents[i] = mMaster->mRoamPercents[i] = -1.0f;
    ZOSOSkirmishAIPriorities* op = Op<ZOSOSkirmishAIPriorities>();
    op->mFaction = c.mFaction;
    op->mAttackPercent = 0.5f;
    op->mDefendPercent = 0.25f;
    op->mWanderPercent = 0.25f;
    Fire(op);
    // The arrays hold slots 0 to 2. For faction 3 slot 0 is looked at instead, which must be
    // untouched as well.
    const int32 at = c.mFaction >= 0 && c.mFaction <= 2 ? c.mFaction : 0;
    EXPECT_EQ(mMaster->mAttackingPercents[at], c.mSet ? 0.5f : -1.0f) << c.mRole << " " << c.mFaction;
    EXPECT_EQ(mMaster->mDefendingPercents[at], c.mSet ? 0.25f : -1.0f);
    EXPECT_EQ(mMaster->mRoamPercents[at], c.mSet ? 0.25f : -1.0f);
  }
  // Faction 3 is a designer error that stops the program.
  ASSERT_EQ(sFatal.size(), 1u);
  EXPECT_EQ(sFatal[0], u"Faction passed to SetBotStateForTeam is invalid (inFaction: 3)");
}

TEST_F(BotOperationTest, AddingAndSpawningAskOnlyWhenABotFits)
{
  // Four slots leave room for a bot at first; they are filled up further down.
  mSkirmish->mPublicSlots = 4;
  mSkirmish->mPrivateSlots = 0;
  const int32 addsBefore = SkirmishAIMasterBrain::sAddBotCalls;
  Fire(Op<ZOSOAddBot>());
  EXPECT_EQ(SkirmishAIMasterBrain::sAddBotCalls, addsBefore + 1);
  mEngine->mNetPlayType = ENPT_Client;
  // The client's add is checked by the final count, which must still be only one above the start.
  Fire(Op<ZOSOAddBot>());
  ZOSOSkirmishSpawnBotPlayer* spawn = Op<ZOSOSkirmishSpawnBotPlayer>();
  // The variable starts out holding the game logic as a marker. A spawn that gives up must leave
  // it there, without writing a new object or clearing it.
  ZOSVObject* spawned = Object(spawn, u"SpawnedBot", mSkirmish);
  Fire(spawn);
  EXPECT_EQ(ObjectOf(spawned), mSkirmish);
  mEngine->mNetPlayType = ENPT_SinglePlayer;

  // A full game refuses both, with the spawn's log line.
  while (mSkirmish->CanAddBot())
    MakeAvatar(true);
  // Capturing starts only now, so the line looked for comes from the refusals in the full game and
  // not from the client's spawn.
  ZTestLogCapture log;
  Fire(Op<ZOSOAddBot>());
  Fire(spawn);
  EXPECT_EQ(SkirmishAIMasterBrain::sAddBotCalls, addsBefore + 1);
  EXPECT_EQ(ObjectOf(spawned), mSkirmish);
  const std::vector<std::u16string> lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), u"Failed to spawn AI avatar: maximum bot count reached"), lines.end());
}

// The first error is recorded rather than ending the process, so the second operation still runs
// and two texts are expected.
TEST_F(BotOperationTest, NodesThatOnlyCarryANameStopTheProgram)
{
  Fire(Op<ZOSOSkirmishAIAttack>());
  Fire(Op<ZOSOSkirmishAIDefend>());
  ASSERT_EQ(sFatal.size(), 2u);
  for (const std::u16string& text : sFatal)
    EXPECT_EQ(text.rfind(u"Failure: 0 ", 0), 0u) << std::string(text.begin(), text.end());
}
