/*
 * Exercises how a game logic's teams are created, filled, sorted, scored and replicated. The
 * fixture's game logic is the shared state: its team count, game stage, ending flag and the
 * engine's net play type decide what a team call may do, so tests set them before the call.
 * Members are added either by a plain Append to mMembers, which only fills the list, or through
 * AddMember, which also keeps the avatar's mTeam in step. The results are read back from the
 * member order, the scores, the recorded replications and the logic's team list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/world/GameLogic.h"
#include "engine/world/Teams.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "tests/common/DeathTestText.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/world/GameLogicTestSupport.h"

namespace
{
using TeamTest = ZTGameLogicTest;

// Copies the engine array into a std::vector, so that a single EXPECT_EQ compares both the members
// and their order.
std::vector<ZOAvatar*> MembersOf(ZOTeam* inTeam)
{
  std::vector<ZOAvatar*> result;
  for (int32 i = 0; i < inTeam->mMembers.GetLength(); ++i)
    result.push_back(inTeam->mMembers[i]);
  return result;
}

TEST_F(TeamTest, CreateTeamsNamesColoursAndNumbersThem)
{
  // The keys count from 0 while factions count from 1, so Team0 colours faction 1. The lines cover
  // three parts, too few parts and an empty part; the empty one in "5,,7,9" reads as 0, giving 5,
  // 0, 7, 9.
  gIniCache.LoadText(ZUString(u"Config"), ZUString(u"[TeamColors]\r\n"
                                                   u"Team0 = 10,20,30\r\n"
                                                   u"Team1 = 1,2\r\n"
                                                   u"Team2 = 5,,7,9\r\n"));
  mGameLogic->mTeamClass = ZOTeam::sClass;
  // A count of zero is valid: nothing is made and the list stays empty.
  mGameLogic->mDefaultTeamCount = 0;
  EXPECT_EQ(mGameLogic->CreateTeams(), 0);
  EXPECT_EQ(mGameLogic->mTeams.GetLength(), 0);

  // One team more than the ini has lines, so the last one shows the colour used without an entry.
  // Only the first two have names of their own; the others are called Team plus their index from
  // 0.
  mGameLogic->mDefaultTeamCount = 4;
  ASSERT_EQ(mGameLogic->CreateTeams(), 4);
  // An assertion rather than an expectation, because the loop below indexes all four entries.
  ASSERT_EQ(mGameLogic->mTeams.GetLength(), 4);
  struct Want
  {
    const char16_t* name;
    uint8 r, g, b, a;
  };
  // Three parts keep the default alpha, two parts (and none) keep the default colour.
  const Want wants[] = {{u"Red", 10, 20, 30, 255},
                        {u"Blue", 255, 255, 255, 255},
                        {u"Team2", 5, 0, 7, 9},
                        {u"Team3", 255, 255, 255, 255}};
  for (int32 i = 0; i < 4; ++i)
  {
    ZOTeam* team = mGameLogic->mTeams[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(team->mFaction, i + 1);
    EXPECT_EQ(Text(team->mTeamName), wants[i].name);
    EXPECT_EQ(team->mColor.mR, wants[i].r);
    EXPECT_EQ(team->mColor.mG, wants[i].g);
    EXPECT_EQ(team->mColor.mB, wants[i].b);
    EXPECT_EQ(team->mColor.mA, wants[i].a);
    EXPECT_TRUE(team->mIsScoreSumOfPlayers);
    EXPECT_TRUE(team->IsInContainerTree(mGameLogic));
  }
  // Faction 3 sits at index 2. Faction 9 has no team, and the lookup answers null instead of
  // reading past the list.
  EXPECT_EQ(mGameLogic->FindTeamByFaction(3), mGameLogic->mTeams[2]);
  EXPECT_EQ(mGameLogic->FindTeamByFaction(9), nullptr);
}

TEST_F(TeamTest, TeamsReplicateOnlyWithAReplicatedLogicOnChannelsWithTheirFactions)
{
  mGameLogic->mTeamClass = ZOTeam::sClass;
  mGameLogic->mDefaultTeamCount = 2;
  for (const bool replicated : {false, true})
  {
    // Drops the teams of the first pass, so that the loop below sees only teams made under this
    // pass's flags.
    mGameLogic->mTeams.Clear();
    mGameLogic->mShouldReplicate = replicated ? 1 : 0;
    mGameLogic->mShouldCreateNetChannel = replicated ? 1 : 0;
    ASSERT_EQ(mGameLogic->CreateTeams(), 2);
    for (ZOTeam* team : mGameLogic->mTeams)
    {
      // The team follows the logic's replicate flag, but not its channel flag: that one is set on
      // the team in both passes.
      EXPECT_EQ(team->mShouldReplicate != 0, replicated);
      // A client makes its teams from the class default: the channel the avatars name comes
      // with it.
      EXPECT_TRUE(team->mShouldCreateNetChannel);
    }
  }
  // The faction travels with the creation: a client's avatars take theirs from their teams.
  bool factionOnCreate = false;
  for (ZCMemberVar* member : ZOTeam::sClass->mMVsToReplicateOnCreate)
    factionOnCreate = factionOnCreate || member->mID.ToString() == u"mFaction";
  EXPECT_TRUE(factionOnCreate);
}

TEST_F(TeamTest, SmallestTeamPrefersFewerMembersThenALowerScoreThenTheFirst)
{
  // With no teams yet there is nothing to choose, and the answer is null.
  EXPECT_EQ(mGameLogic->GetSmallestTeam(), nullptr);
  struct Case
  {
    int32 counts[3];
    float scores[3];
    int32 smallest;
  };
  // The rows go through the tie breaks in order. Counts 2, 1, 3 pick index 1 at once. With equal
  // counts, scores 5, 3, 3 leave indices 1 and 2 level and the first of them wins. With everything
  // equal it is index 0. In the last row the empty team wins in spite of its score of 9, so the
  // count goes before the score.
  const Case cases[] = {
      {{2, 1, 3}, {0, 0, 0}, 1},
      {{1, 1, 1}, {5, 3, 3}, 1},
      {{1, 1, 1}, {2, 2, 2}, 0},
      {{1, 1, 0}, {0, 0, 9}, 2},
  };
  ZOTeam* teams[3] = {MakeTeam(1), MakeTeam(2), MakeTeam(3)};
  for (const Case& c : cases)
  {
    for (int32 t = 0; t < 3; ++t)
    {
      // The same three teams serve all the cases, so the members of the case before have to go
      // first.
      teams[t]->mMembers.Clear();
      for (int32 m = 0; m < c.counts[t]; ++m)
        teams[t]->mMembers.Append(MakeAvatar(u"x", true));
      teams[t]->mScore = c.scores[t];
    }
    EXPECT_EQ(mGameLogic->GetSmallestTeam(), teams[c.smallest]) << c.smallest;
  }
}

TEST_F(TeamTest, HumansSortBeforeBotsOnlyBeforeTheStart)
{
  ZOTeam* team = MakeTeam(1);
  ZOAvatar* a = MakeAvatar(u"A", false);
  ZOAvatar* b = MakeAvatar(u"B", true);
  ZOAvatar* c = MakeAvatar(u"C", false);
  ZOAvatar* d = MakeAvatar(u"D", true);
  for (ZOAvatar* avatar : {a, b, c, d})
    team->mMembers.Append(avatar);
  // The bots come out as c, a and not in their old order. That is what swapping each leading bot
  // with the next human gives: a b c d, then b a c d, then b d c a. A stable sort would break this
  // expectation.
  team->SortMembers();
  EXPECT_EQ(MembersOf(team), (std::vector<ZOAvatar*>{b, d, c, a}));
  EXPECT_EQ(team->CountHumanMembers(), 2);

  // The first sort changed the order, so the list is filled afresh before trying again with the
  // game running.
  team->mMembers.Clear();
  for (ZOAvatar* avatar : {a, b, c, d})
    team->mMembers.Append(avatar);
  mGameLogic->mGameStage = 1;
  team->SortMembers();
  EXPECT_EQ(MembersOf(team), (std::vector<ZOAvatar*>{a, b, c, d}));
}

TEST_F(TeamTest, MembershipKeepsTeamAndMembersInStep)
{
  ZOTeam* red = MakeTeam(1);
  ZOTeam* blue = MakeTeam(2);
  ZOAvatar* ann = MakeAvatar(u"Ann", true);
  ZOAvatar* bob = MakeAvatar(u"Bob", true);
  red->AddMember(ann);
  red->AddMember(bob);
  EXPECT_EQ(ann->mTeam, red);
  // Adding a member again moves it to the end.
  red->AddMember(ann);
  EXPECT_EQ(MembersOf(red), (std::vector<ZOAvatar*>{bob, ann}));

  // No RemoveMember is needed first: AddMember takes the avatar out of its old team's list.
  blue->AddMember(ann);
  EXPECT_EQ(MembersOf(red), std::vector<ZOAvatar*>{bob});
  EXPECT_EQ(MembersOf(blue), std::vector<ZOAvatar*>{ann});
  EXPECT_EQ(ann->mTeam, blue);

  // Removing from a team the avatar is not in changes nothing; the avatar's team is kept.
  red->RemoveMember(ann);
  EXPECT_EQ(MembersOf(blue), std::vector<ZOAvatar*>{ann});
  blue->RemoveMember(ann);
  EXPECT_TRUE(MembersOf(blue).empty());
  // mTeam still points to blue after the removal, so only mMembers tells whether an avatar is in a
  // team.
  EXPECT_EQ(ann->mTeam, blue);
}

TEST_F(TeamTest, ScoresAddOnlyInARunningGameAndASummedScoreFollowsThePlayers)
{
  mEngine->SetNetPlayType(ENPT_Host);
  ZOTeam* team = MakeTeam(2, u"Blue");
  ZOAvatar* ann = MakeAvatar(u"Ann", true, 3);
  ZOAvatar* bob = MakeAvatar(u"Bob", false, 4);
  team->mMembers.Append(ann);
  team->mMembers.Append(bob);

  struct Case
  {
    int32 stage;
    bool ending;
  };
  // The refused situations: before the start, after the end, and a running game that is already in
  // its ending sequence.
  for (const Case& c : {Case{0, false}, Case{2, false}, Case{1, true}})
  {
    mGameLogic->mGameStage = c.stage;
    mGameLogic->mIsInEndingSequence = c.ending ? 1 : 0;
    team->AddScore(5.0f);
    EXPECT_EQ(team->mScore, 0.0f) << c.stage;
  }
  // A refused score must not be sent either.
  EXPECT_TRUE(mReplications.All().empty());

  mGameLogic->mGameStage = 1;
  mGameLogic->mIsInEndingSequence = 0;
  // The first 5 stays below the limit of 8 and the game goes on. Adding 3 makes exactly 8, which
  // ends it, so reaching the limit is enough.
  mGameLogic->mMaxTeamScore = 8;
  team->AddScore(5.0f);
  EXPECT_EQ(team->mScore, 5.0f);
  EXPECT_EQ(mReplications.All(), (std::vector<ZTReplication>{{team, u"mScore", true}}));
  EXPECT_EQ(mGameLogic->mGameStage, 1);
  team->AddScore(3.0f);
  EXPECT_EQ(mGameLogic->mGameStage, 2);
  EXPECT_EQ(mGameLogic->mGameEndReason, 2);
  EXPECT_EQ(Text(mGameLogic->mWinnerName), u"Blue");

  // From here the score is the sum of the players' own, 3 + 4 = 7, whatever mScore holds.
  team->mIsScoreSumOfPlayers = 1;
  EXPECT_EQ(team->GetScore(), 7.0f);
  // The win moved the stage to 2, where AddScore does nothing. It goes back to 1 so that the stage
  // is not the reason why the 10 points leave the sum alone.
  mGameLogic->mGameStage = 1;
  mGameLogic->mMaxTeamScore = 0;
  team->AddScore(10.0f);
  EXPECT_EQ(team->GetScore(), 7.0f);
}

TEST_F(TeamTest, MemberTextsShowVacantSlotsAndDefuseMarkUp)
{
  ZOTeam* team = MakeTeam(1);
  team->mScore = 2.5f;
  for (const char16_t* name : {u"A", u"B", u"C"})
    team->mMembers.Append(MakeAvatar(name, true));
  struct Case
  {
    const char16_t* path;
    bool answers;
    const char16_t* text;
  };
  // A number before the dot picks a member slot, and index 3 is one past the three members. A path
  // without a dot reads the team itself. A slot that is not a number, or a number without a member
  // name, is not answered, so its text is not compared.
  const Case threeMembers[] = {
      {u"3.mPlayerName", true, u"Open slot"}, {u"0.mPlayerName", true, u"Open slot"},  // takes no player slot
      {u"TeamScore", true, u"2.500000"},      {u"mFaction", true, u"1"},
      {u"x.mPlayerName", false, u""},         {u"3", false, u""},
  };
  for (const Case& c : threeMembers)
  {
    ZUString text;
    EXPECT_EQ(team->GetMemberVarAsString(c.path, text) != 0, c.answers) << ZTestNarrow(c.path);
    if (c.answers)
    {
      EXPECT_EQ(Text(text), c.text) << ZTestNarrow(c.path);
    }
  }

  ZOAvatar* fourth = MakeAvatar(u"<b>{Boss}<", true);
  // Without this flag the slot would read as open, as index 0 does above, and the name would never
  // be shown.
  fourth->mDoesConsumePlayerSlot = 1;
  team->mMembers.Append(fourth);
  ZUString text;
  EXPECT_TRUE(team->GetMemberVarAsString(u"3.mPlayerName", text));
  // Only the opening characters are replaced, "<" and "{"; the closing ones stay as they are.
  EXPECT_EQ(Text(text), u"\u2264b>\u2193Boss}\u2264");
  // An unknown member of an occupied slot is still answered, with the text of a vacant one.
  EXPECT_TRUE(team->GetMemberVarAsString(u"3.mNothing", text));
  EXPECT_EQ(Text(text), u"Open slot");
}

TEST_F(TeamTest, ReplicatedTeamsOfTheTwoFactionsAreNamed)
{
  ZUString value;
  // Before such a team exists the path does not resolve, and the registry hands the path itself
  // back.
  gNamedObjectRegistry.GetValueAsString(u"Kets.mFaction", value);
  EXPECT_EQ(Text(value), u"Kets.mFaction");
  // Arvs is faction 1 and Kets faction 2. Faction 3 arrives last and must not take over either
  // name.
  for (int32 faction : {1, 2, 3})
    MakeTeam(faction)->OnCreateReplicated();
  gNamedObjectRegistry.GetValueAsString(u"Arvs.mFaction", value);
  EXPECT_EQ(Text(value), u"1");
  gNamedObjectRegistry.GetValueAsString(u"Kets.mFaction", value);
  EXPECT_EQ(Text(value), u"2");
}

// A client's logic gets no team list from the host (arrays do not replicate): each team the host
// creates takes its faction's place as it arrives, whatever the order. What the host sends cannot
// grow the list: a faction outside the logic's team count, or one already taken, is left out, and
// nothing is taken on the authority.
TEST_F(TeamTest, AClientsLogicTakesTheHostsTeamsInTheirFactionsPlaces)
{
  mGameLogic->mDefaultTeamCount = 2;
  // With a count of 2 only factions 1 and 2 have a place. Faction 2 comes first, while the place
  // before it is still empty; the second 2 finds its place taken; 1 then fills the gap.
  const struct
  {
    int32 mFaction;
    bool mTaken;
  } arrivals[] = {{2, true}, {0, false}, {-1, false}, {3, false}, {0x7FFFFFFF, false}, {2, false}, {1, true}};
  mEngine->SetNetPlayType(ENPT_Client);
  std::vector<ZOTeam*> taken(2, nullptr);
  for (const auto& arrival : arrivals)
  {
    ZOTeam* team = ZFCreateObjectOfClass<ZOTeam>(ZUID(), nullptr);
    // The faction has to be set before OnCreateReplicated, which picks the team's place by it.
    team->mFaction = arrival.mFaction;
    team->OnCreateReplicated();
    EXPECT_EQ(mGameLogic->mTeams.Contains(team), arrival.mTaken) << arrival.mFaction;
    if (arrival.mTaken)
      taken[size_t(arrival.mFaction - 1)] = team;
    // A second try fails for every arrival: an adopted team finds its place occupied, and a
    // refused one is refused again.
    EXPECT_FALSE(mGameLogic->AdoptReplicatedTeam(team)) << "taken twice: " << arrival.mFaction;
  }
  ASSERT_EQ(mGameLogic->mTeams.GetLength(), 2);
  EXPECT_EQ(mGameLogic->mTeams[0], taken[0]);
  EXPECT_EQ(mGameLogic->mTeams[1], taken[1]);
  // The authority makes its own teams.
  mEngine->SetNetPlayType(ENPT_Host);
  // Emptied so that faction 1 has a free place, which leaves the host role as the only reason for
  // the team not being taken.
  mGameLogic->mTeams.Clear();
  ZOTeam* team = ZFCreateObjectOfClass<ZOTeam>(ZUID(), nullptr);
  team->mFaction = 1;
  team->OnCreateReplicated();
  EXPECT_TRUE(mGameLogic->mTeams.IsEmpty());
  // A team's name, the way its score is counted and its colour go with its creation, so a
  // client's scoreboard names and scores the teams as the host does.
  std::vector<std::u16string> onCreate;
  for (ZCMemberVar* member : ZOTeam::sClass->mMVsToReplicateOnCreate)
    onCreate.push_back(Text(member->mID.ToString()));
  for (const char16_t* name : {u"mFaction", u"mIsScoreSumOfPlayers", u"mScore", u"mTeamName", u"mColor"})
    EXPECT_NE(std::find(onCreate.begin(), onCreate.end(), name), onCreate.end()) << ZTestNarrow(name);
}

TEST_F(TeamTest, MembershipOnlyOnTheAuthority)
{
  mEngine->SetNetPlayType(ENPT_Client);
  ZOTeam* team = MakeTeam(1);
  ZOAvatar* ann = MakeAvatar(u"Ann", true);
  // The death test runs the call in a child process, so the failed check does not end this one.
  // The expected text is a regular expression, hence the escaping of its brackets.
  EXPECT_DEATH(team->AddMember(ann), ZTEscapeRegex("gZarnith->IsAuthority()"));
}

}  // namespace
