// The capture-point and ticketed modes: their identity, the ticketed start, the drain of the
// volumes a team controls, and the end when a team runs out (or its winner's team is missing).
#include <gtest/gtest.h>

#include "engine/world/Teams.h"
#include "foundation/io/IniCache.h"
#include "tests/velmora/objects/CaptureFixture.h"
#include "velmora/rules/SkirmishCapturePointGameLogic.h"

// Compares the plain capture-point mode with the ticketed one, then runs the ticketed mode from
// start to end. MakeTicketed builds a logic with named teams and 100 tickets; StartGame turns each
// team's score into its ticket count, ticking a controlled volume lowers the other team's score,
// and the logic's own Tick looks for a team that has run out. The drain and the end are tested
// apart by setting scores directly.
class CaptureModesTest : public ZTCaptureWorldTest
{
public:
  SkirmishTicketedCapturePointGameLogic* MakeTicketed(int32 inTeams)
  {
    auto* logic = static_cast<SkirmishTicketedCapturePointGameLogic*>(
        MakeGameLogic(SkirmishTicketedCapturePointGameLogic::sClass));
    logic->mTeamClass = ZOTeam::sClass;
    logic->mDefaultTeamCount = inTeams;
    logic->mTeams.Reset();
    // Only an EXPECT fits here, as ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(logic->CreateTeams(), inTeams);
    for (int32 i = 0; i < logic->mTeams.GetLength(); ++i)
    {
      logic->mTeams[i]->mTeamName = ZUString::Format(u"Team%d", i + 1);
      // Set so that StartGame has to clear it; a score summed from the players could not serve as
      // a ticket count.
      logic->mTeams[i]->mIsScoreSumOfPlayers = 1;
    }
    logic->mTicketsToStartWith = 100.0f;
    logic->mTimeBetweenTicketReplication = 0.5f;
    return logic;
  }
};

TEST_F(CaptureModesTest, ModeIdentities)
{
  auto* conquest =
      static_cast<SkirmishCapturePointGameLogic*>(MakeGameLogic(SkirmishCapturePointGameLogic::sClass));
  EXPECT_EQ(conquest->GetGameTypeIndex(), 1);
  EXPECT_EQ(conquest->GetGameModeName(), gIniCache.GetLocalizedString(u"Conquest"));
  EXPECT_EQ(conquest->GetGameModeInstructions(), gIniCache.GetLocalizedString(u"ConquestInstructions"));
  ZOAvatar* avatar = MakeAvatar(true);
  avatar->mCompoundScore = 1234;
  EXPECT_EQ(conquest->GetScoreboardPropertyValue(avatar, 0, 0), 1234);
  // The plain mode has no rounds to carry players into, so loading must empty this list.
  mUniverse->mAssaultParticipants.Append(ZCAssaultParticipant());
  conquest->PostSectorLoad();
  EXPECT_TRUE(mUniverse->mAssaultParticipants.IsEmpty());

  // The ticketed mode keeps the base's identity and load: the participants stay.
  SkirmishTicketedCapturePointGameLogic* tickets = MakeTicketed(2);
  EXPECT_EQ(tickets->GetGameTypeIndex(), 0);
  EXPECT_EQ(tickets->GetGameModeName(), ZUString(u"Zarnith"));
  EXPECT_EQ(tickets->GetScoreboardPropertyValue(avatar, 0, 0), 1234);
  mUniverse->mAssaultParticipants.Append(ZCAssaultParticipant());
  tickets->PostSectorLoad();
  EXPECT_EQ(mUniverse->mAssaultParticipants.GetLength(), 1);
}

// A volume takes 2 tickets a second for 2 seconds, so one costs the other team 4 (100 to 96) and
// two cost it 8 (100 to 92). The controlling team loses none.
TEST_F(CaptureModesTest, ControlledVolumesDrainTheOtherTeamsTickets)
{
  gFrameDeltaTime = 0.5f;
  const struct
  {
    int32 mVolumes;
    int32 mFaction;
    float mTeam1After;
    float mTeam2After;
  } cases[] = {
      {1, 1, 100.0f, 96.0f},
      {2, 1, 100.0f, 92.0f},
      {1, 2, 96.0f, 100.0f},
  };
  for (const auto& c : cases)
  {
    SkirmishTicketedCapturePointGameLogic* logic = MakeTicketed(2);
    logic->StartGame();
    ASSERT_TRUE(logic->mIsTimeRunning);
    for (ZOTeam* team : logic->mTeams)
    {
      EXPECT_FLOAT_EQ(team->mScore, 100.0f);
      EXPECT_FALSE(team->mIsScoreSumOfPlayers);
    }
    for (int32 i = 0; i < c.mVolumes; ++i)
    {
      ZECaptureVolume* volume = MakeVolume();
      volume->mFaction = c.mFaction;
      // The volume is already fully captured and under control, so all of its ticking time counts
      // as drain.
      volume->mPercentCaptured = 1.0f;
      volume->mUnderFactionControl = 1;
      volume->mTicketsPerSecond = 2.0f;
      // The volumes are ticked one after another, each for its own 2 seconds, and their drains add
      // up.
      TickFor(volume, 2.0f);
    }
    EXPECT_FLOAT_EQ(logic->mTeams[0]->mScore, c.mTeam1After);
    EXPECT_FLOAT_EQ(logic->mTeams[1]->mScore, c.mTeam2After);
    // Draining alone does not end the game while both teams have tickets left.
    EXPECT_EQ(logic->mGameStage, 1);
  }
}

// Zero and below both count as run out, and the other faction wins even when it has no team, as in
// the last case.
TEST_F(CaptureModesTest, ATeamWithoutTicketsLosesAtTheNextCheck)
{
  const struct
  {
    int32 mTeams;
    float mTeam1;
    float mTeam2;
    int32 mWinner;
    const char16_t* mName;
  } cases[] = {
      {2, 5.0f, 0.0f, 1, u"Team1"},
      {2, -1.0f, 5.0f, 2, u"Team2"},
      // The winning faction's team is missing: the end names no team.
      {1, -1.0f, 0.0f, 2, u""},
  };
  for (const auto& c : cases)
  {
    SkirmishTicketedCapturePointGameLogic* logic = MakeTicketed(c.mTeams);
    logic->StartGame();
    logic->mTeams[0]->mScore = c.mTeam1;
    // With one team there is no second entry to write to.
    if (c.mTeams > 1)
      logic->mTeams[1]->mScore = c.mTeam2;
    // Not yet the time of the check (the tick first moves the clock half a second on).
    logic->mGameTime = 10.0f;
    // The tick brings the clock from 10.0 to exactly 10.5, and reaching the time is not enough: it
    // has to be passed.
    logic->mTimeToNextTicketReplicate = 10.5f;
    logic->Tick();
    EXPECT_EQ(logic->mGameStage, 1);
    // This tick passes 10.5, so the check runs and ends the game.
    logic->mGameTime = 10.6f;
    logic->Tick();
    EXPECT_EQ(logic->mGameStage, 2);
    EXPECT_EQ(logic->mGameEndReason, 2);
    EXPECT_EQ(logic->mWinnerFaction, c.mWinner);
    EXPECT_EQ(std::u16string(logic->mWinnerName.GetCString()), std::u16string(c.mName));
    // The next check is set from the clock as it stands now, not from the old due time.
    EXPECT_FLOAT_EQ(logic->mTimeToNextTicketReplicate, logic->mGameTime + 0.5f);
  }
}
