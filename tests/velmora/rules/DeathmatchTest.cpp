// Deathmatch: the winner when the time runs out, the mode's identity, and a game in the arena:
// a pilot's chosen ship spawns at its faction's generator and the third team kill ends the game.
#include <gtest/gtest.h>

#include <limits>

#include "engine/world/Avatar.h"
#include "engine/world/GameConfiguration.h"
#include "engine/world/Teams.h"
#include "foundation/io/IniCache.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/LogCapture.h"
#include "tests/velmora/pilots/TestPilotBrain.h"
#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/rules/SkirmishDeathMatchGameLogic.h"

class DeathmatchTest : public ZTShipWorldTest
{
public:
  void SetUp() override
  {
    ZTShipWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    mDeathmatch = static_cast<SkirmishDeathMatchGameLogic*>(MakeGameLogic(SkirmishDeathMatchGameLogic::sClass));
    ASSERT_NE(mDeathmatch, nullptr);
    mDeathmatch->mTeamClass = ZOTeam::sClass;
    mDeathmatch->mDefaultTeamCount = 2;
  }

  SkirmishDeathMatchGameLogic* mDeathmatch = nullptr;
};

TEST_F(DeathmatchTest, TimeOutGoesToTheHigherTeamOrIsATie)
{
  const std::u16string tie = gIniCache.GetLocalizedString(u"TieGame").GetCString();
  const struct
  {
    std::vector<float> mScores;
    int32 mReason;
    std::u16string mName;
    int32 mFaction;
  } cases[] = {
      {{7, 5}, 0, u"Team0", 1},
      {{5, 7}, 0, u"Team1", 2},
      {{5, 5}, 0, tie, 0},
      {{5, 7, 7}, 0, tie, 0},
      {{7, 5, 9}, 0, u"Team2", 3},
      // Other reasons pass through.
      {{7, 5}, 2, u"Given", 2},
  };
  for (const auto& c : cases)
  {
    mDeathmatch->mTeams.Reset();
    mDeathmatch->mDefaultTeamCount = int32(c.mScores.size());
    ASSERT_EQ(mDeathmatch->CreateTeams(), int32(c.mScores.size()));
    for (size_t i = 0; i < c.mScores.size(); ++i)
    {
      mDeathmatch->mTeams[int32(i)]->mScore = c.mScores[i];
      mDeathmatch->mTeams[int32(i)]->mTeamName = ZUString::Format(u"Team%d", int32(i));
    }
    mDeathmatch->mGameStage = 1;
    mDeathmatch->HandleGameEnd(c.mReason, ZUString(u"Given"), c.mReason == 0 ? 0 : 2);
    EXPECT_EQ(std::u16string(mDeathmatch->mWinnerName.GetCString()), c.mName) << c.mScores[0] << ":" << c.mScores[1];
    EXPECT_EQ(mDeathmatch->mWinnerFaction, c.mFaction);
    EXPECT_EQ(mDeathmatch->mGameEndReason, c.mReason);
  }
}

// The results screen's best pilots: the top score's holders across the teams, in team order, at
// most three, their names kept from opening mark-up; nothing without pilots.
TEST_F(DeathmatchTest, BestPlayersNameTheTopScorersOfEveryTeam)
{
  struct Pilot
  {
    int32 mTeam;
    const char16_t* mName;
    int32 mScore;
  };
  const struct
  {
    std::vector<Pilot> mPilots;
    std::u16string mText;
  } cases[] = {
      {{}, u""},
      {{{0, u"Ana", 2}, {1, u"Bo", 5}, {1, u"Cy", 1}}, u"Bo"},
      {{{0, u"Ana", 4}, {1, u"Bo", 4}, {0, u"Cy", 1}}, u"Ana, Bo"},
      {{{0, u"Ana", 0}, {0, u"Bo", 0}, {1, u"Cy", 0}, {1, u"Di", 0}}, u"Ana, Bo, Cy"},
      {{{1, u"<b>{Game.mTeams}", 3}, {0, u"Ana", -1}}, u"\u2264b>\u2193Game.mTeams}"},
  };
  for (const auto& c : cases)
  {
    mDeathmatch->mTeams.Reset();
    ASSERT_EQ(mDeathmatch->CreateTeams(), 2);
    for (const Pilot& pilot : c.mPilots)
    {
      ZOAvatar* avatar = MakeAvatar(true);
      avatar->mPlayerName = ZUString(pilot.mName);
      avatar->mScore = pilot.mScore;
      mDeathmatch->mTeams[pilot.mTeam]->mMembers.Append(avatar);
    }
    ZUString text(u"unchanged");
    EXPECT_EQ(mDeathmatch->GetMemberVarAsString(u"BestPlayers", text), 1);
    EXPECT_EQ(std::u16string(text.GetCString()), c.mText);
  }
  // Other paths are the game logic's as before.
  ZUString stage;
  mDeathmatch->mGameStage = 1;
  EXPECT_EQ(mDeathmatch->GetMemberVarAsString(u"mGameStage", stage), 1);
  EXPECT_EQ(std::u16string(stage.GetCString()), u"1");
}

// The scoreboard's texts by team and row: a team's name kept from opening mark-up and its whole
// score as GetScore counts it (the members' sum, or its own when it is not a sum); a row's name,
// score, deaths, assists and ping in whole milliseconds (any float the host sent), the rows ranked by score and then name
// whatever the team's order (a client's differs from the host's); empty for a team or row that
// is not there, and anything that is not two small indices is not theirs (left to the logic's
// other texts).
TEST_F(DeathmatchTest, ScoreboardTextsReadTeamsAndRankedRows)
{
  ASSERT_EQ(mDeathmatch->CreateTeams(), 2);
  mDeathmatch->mTeams[0]->mScore = 99.0f;
  mDeathmatch->mTeams[0]->mTeamName = u"<b>{Game.mTeams}";
  mDeathmatch->mTeams[1]->mIsScoreSumOfPlayers = 0;
  mDeathmatch->mTeams[1]->mScore = 2.75f;
  const struct
  {
    const char16_t* mName;
    int32 mScore;
    float mLatency;
  } pilots[] = {{u"<pic x>{Zarnith.mFrameCount}", 3, 1.0e30f},
                {u"Cy", 4, std::numeric_limits<float>::quiet_NaN()},
                {u"Ana", 4, 35.9f}};
  for (const auto& pilot : pilots)
  {
    ZOAvatar* avatar = MakeAvatar(true);
    avatar->mPlayerName = ZUString(pilot.mName);
    avatar->mScore = pilot.mScore;
    avatar->mDeaths = pilot.mScore + 1;
    avatar->mAssists = pilot.mScore + 2;
    avatar->mLatency = pilot.mLatency;
    mDeathmatch->mTeams[0]->mMembers.Append(avatar);
  }
  const struct
  {
    const char16_t* path;
    int result;
    std::u16string text;
  } cases[] = {
      {u"TeamScore.0", 1, u"11"},
      {u"TeamScore.1", 1, u"2"},
      {u"TeamScore.2", 1, u""},
      {u"TeamName.0", 1, u"\u2264b>\u2193Game.mTeams}"},
      {u"TeamName.2", 1, u""},
      {u"PilotName.0.0", 1, u"Ana"},
      {u"PilotName.0.1", 1, u"Cy"},
      {u"PilotName.0.2", 1, u"\u2264pic x>\u2193Zarnith.mFrameCount}"},
      {u"PilotScore.0.2", 1, u"3"},
      {u"PilotDeaths.0.0", 1, u"5"},
      {u"PilotAssists.0.2", 1, u"5"},
      {u"PilotName.0.3", 1, u""},
      {u"PilotScore.0.3", 1, u""},
      {u"PilotName.1.0", 1, u""},
      {u"PilotName.999.0", 1, u""},
      {u"PilotPing.0.0", 1, u"35"},
      // A client's pings and scores are the host's numbers: whatever they are, a whole number.
      {u"PilotPing.0.1", 1, u"0"},
      {u"PilotPing.0.2", 1, u"2000000000"},
      {u"PilotPing.1.0", 1, u""},
      {u"PilotName.0", 0, u"unchanged"},
      {u"PilotName.0.0.", 0, u"unchanged"},
      {u"PilotName.0.1000", 0, u"unchanged"},
      {u"PilotName.-1.0", 0, u"unchanged"},
      {u"pilotname.0.0", 0, u"unchanged"},
      {u"TeamName.1000", 0, u"unchanged"},
  };
  for (const auto& c : cases)
  {
    ZUString text(u"unchanged");
    EXPECT_EQ(mDeathmatch->GetMemberVarAsString(c.path, text), c.result) << ZTestNarrow(c.path);
    EXPECT_EQ(std::u16string(text.GetCString()), c.text) << ZTestNarrow(c.path);
  }
}

TEST_F(DeathmatchTest, ModeIdentityAndLeaderboardScore)
{
  EXPECT_EQ(mDeathmatch->GetGameTypeIndex(), 0);
  ZOAvatar* avatar = MakeAvatar(true);
  avatar->mCompoundScore = 4321;
  EXPECT_EQ(mDeathmatch->GetScoreboardPropertyValue(avatar, 1, 2), 4321);
  ZCAssaultParticipant participant;
  mUniverse->mAssaultParticipants.Append(participant);
  mDeathmatch->PostSectorLoad();
  EXPECT_TRUE(mUniverse->mAssaultParticipants.IsEmpty());
}

class ArenaGameTest : public ZTShipWorldTest
{
};

TEST_F(ArenaGameTest, APilotsShipSpawnsAtItsGeneratorAndTheThirdKillWins)
{
  LoadFixtureSector(u"SkirmishArena");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(mGameLogic, nullptr);
  ASSERT_TRUE(mGameLogic->IsOfClass(SkirmishDeathMatchGameLogic::sClass));
  SkirmishGameLogic* logic = static_cast<SkirmishGameLogic*>(mGameLogic);
  logic->OnCreateReplicated();
  ASSERT_EQ(mUniverse->mAvatars.GetLength(), 1);
  ASSERT_TRUE(mUniverse->mAvatars[0]->IsOfClass(SkirmishAvatar::sClass));
  SkirmishAvatar* avatar = static_cast<SkirmishAvatar*>(mUniverse->mAvatars[0]);
  ASSERT_NE(avatar->mSkirmishAvatarLogic, nullptr);
  ZTTestPilotBrain* pilot = ZTMakeTestPilot(avatar, mSpawnSector->GetAbsoluteContainer());
  ZEEntity* fighter = static_cast<ZEEntity*>(ZFFindObject(u"SkirmishArena.Fighter"));
  ASSERT_NE(fighter, nullptr);

  // Queued, then served once the view time has passed (on the engine's game clock).
  logic->mIsTimeRunning = 0;
  gGameTime = 1.0f;
  avatar->mSkirmishAvatarLogic->SetShipToSpawn(fighter);
  // A repeated choice keeps the one place in the queue.
  avatar->mSkirmishAvatarLogic->SetShipToSpawn(fighter);
  ASSERT_EQ(logic->mWaitingListToSpawn.GetLength(), 1);
  ASSERT_EQ(pilot->Log().mWarpViews.size(), 2u);
  logic->Tick();
  EXPECT_EQ(avatar->mMainEntity, nullptr);
  gGameTime = 2.5f;
  logic->Tick();
  ASSERT_NE(avatar->mMainEntity, nullptr);
  EXPECT_TRUE(logic->mWaitingListToSpawn.IsEmpty());
  EXPECT_TRUE(avatar->mMainEntity->IsOfClass(SkirmishShip::sClass));
  EXPECT_EQ(avatar->mMainEntity->mTemplate, fighter);
  const float generatorX = avatar->mFaction == 1 ? -80.0f : 80.0f;
  EXPECT_FLOAT_EQ(avatar->mMainEntity->mLocation.mX, generatorX);
  EXPECT_EQ(avatar->mMainEntity->mAvatar, avatar);

  // Three kills: each adds the kill points, 1 and one team point; the third ends the game.
  ZOTeam* team = avatar->mTeam;
  ASSERT_NE(team, nullptr);
  team->mTeamName = u"Arvenians";
  logic->mGameStage = 1;
  SkirmishAvatarLogic* avatarLogic = static_cast<SkirmishAvatarLogic*>(avatar->mAvatarLogic->GetInterfaceOwner());
  SkirmishShip* victim = MakeShip();
  for (int32 kill = 1; kill <= 3; ++kill)
  {
    EXPECT_EQ(logic->mGameStage, 1) << kill;
    avatarLogic->HandleKilledEntity(victim);
    EXPECT_FLOAT_EQ(team->mScore, float(kill));
  }
  EXPECT_EQ(avatar->mCompoundScore, 300);
  EXPECT_EQ(avatar->mScore, 3);
  EXPECT_EQ(logic->mGameStage, 2);
  EXPECT_EQ(logic->mGameEndReason, 2);
  EXPECT_EQ(std::u16string(logic->mWinnerName.GetCString()), u"Arvenians");
  EXPECT_EQ(logic->mWinnerFaction, team->mFaction);
}
