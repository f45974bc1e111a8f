// Assault: the winner from both rounds, a round's end and what it keeps for the next, the sides of
// a round, the level mapped onto them (turret guns included), the players carried into a later
// round, a client's check of replicated results, and the goal target.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/world/AvatarLogic.h"
#include "engine/world/Teams.h"
#include "tests/velmora/objects/CaptureFixture.h"
#include "velmora/objects/AssaultTarget.h"
#include "velmora/rules/PlayerOperations.h"
#include "velmora/rules/SkirmishAssaultGameLogic.h"
#include "velmora/rules/WormholeOperations.h"
#include "velmora/weapons/Projectiles.h"
#include "velmora/weapons/SkirmishTurret.h"

// Puts a SkirmishAssaultGameLogic into chosen points of a two-round match by setting fields, calls
// one of its entry points and reads back the outcome, so no round is played through. State is
// split in two: the universe carries what must outlive a round (round number, side switch,
// first-round result, participants), while the logic holds the sides, points and times of the
// current round. HandleGameEnd writes the first round's outcome to the universe, and CreateTeams
// and PostSectorLoad read it back in the next one. Factions count from 1 while team indices count
// from 0, so mTeams[0] is faction 1.
class AssaultTest : public ZTCaptureWorldTest
{
public:
  void SetUp() override
  {
    ZTCaptureWorldTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be asked for
    // here before mUniverse is used.
    if (HasFatalFailure())
      return;
    mUniverse->mAssaultRoundNumber = 0;
    mUniverse->mSwapAssaultFactions = 0;
    mAssault = static_cast<SkirmishAssaultGameLogic*>(MakeGameLogic(SkirmishAssaultGameLogic::sClass));
    ASSERT_NE(mAssault, nullptr);
    // CreateTeams needs both a class and a count; tests that call it expect exactly two teams
    // back.
    mAssault->mTeamClass = ZOTeam::sClass;
    mAssault->mDefaultTeamCount = 2;
    // Rounds count from 0, so with two to play round 0 hands over to another and round 1 decides
    // the match.
    mAssault->mRoundsToPlay = 2;
    mAssault->mAttackingFaction = 1;
    mAssault->mDefendingFaction = 2;
    // The level's rules, which the sides of every round start from.
    SkirmishAssaultGameLogic* authored =
        ZFCreateObjectOfClass<SkirmishAssaultGameLogic>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    // This pair stays at 1 and 2 while tests change the one on mAssault. With 2 and 1 there, for
    // example, an object the level gives to faction 1 has to end up with faction 2.
    authored->mAttackingFaction = 1;
    authored->mDefendingFaction = 2;
    mAssault->mTemplate = authored;
  }

  void TearDown() override
  {
    // Cleared before the base TearDown, while the fixture's universe is still there to write to.
    mUniverse->mAssaultRoundNumber = 0;
    mUniverse->mSwapAssaultFactions = 0;
    ZTCaptureWorldTest::TearDown();
  }

  SkirmishAssaultGameLogic* mAssault = nullptr;
};

// More points win whatever the times; equal points go to the shorter time, and equal times are a
// draw. So 3 points in 500 seconds beat 2 points in 10, and a second round of 0 points in 0
// seconds does not win by its time.
TEST_F(AssaultTest, TheLastRoundDecidesByPointsThenBySpeed)
{
  const struct
  {
    int32 mFirstPoints;
    float mFirstTime;
    int32 mSecondPoints;
    float mSecondTime;
    // The winning faction, 0 for a draw; it also indexes the names below.
    int32 mWinner;
  } cases[] = {
      {3, 200.0f, 3, 150.0f, 2},
      {3, 200.0f, 3, 250.0f, 1},
      {3, 200.0f, 3, 200.0f, 0},
      {2, 10.0f, 3, 500.0f, 2},
      {1, 500.0f, 0, 0.0f, 1},
  };
  // The results name the winning side; a draw keeps the name the end came with.
  ASSERT_EQ(mAssault->CreateTeams(), 2);
  mAssault->mTeams[0]->mTeamName = u"Arv";
  mAssault->mTeams[1]->mTeamName = u"Ket";
  const ZUString names[] = {ZUString(u"NoOne"), ZUString(u"Arv"), ZUString(u"Ket")};
  for (const auto& c : cases)
  {
    // Set again for every case, because the end of the last round puts both values back to zero.
    mUniverse->mAssaultRoundNumber = 1;
    mUniverse->mSwapAssaultFactions = 1;
    mUniverse->mAssaultFirstRoundPointsTaken = c.mFirstPoints;
    mUniverse->mAssaultFirstRoundTime = c.mFirstTime;
    mAssault->mCurrentRoundNumber = 1;
    // The logic's own first-round figures start at zero, so finding the case's points in them
    // afterwards shows that HandleGameEnd fetched them from the universe.
    mAssault->mFirstRoundPointsTaken = 0;
    mAssault->mFirstRoundTimeTaken = 0.0f;
    mAssault->mSecondRoundPointsTaken = c.mSecondPoints;
    mAssault->mSecondRoundTimeTaken = c.mSecondTime;
    // Stage 1 is a running game. The same logic is ended once per case, and a round that has
    // already ended ignores another end.
    mAssault->mGameStage = 1;
    mAssault->HandleGameEnd(0, ZUString(u"NoOne"), 0);
    EXPECT_EQ(mAssault->mWinnerFaction, c.mWinner) << c.mFirstPoints << "@" << c.mFirstTime << " vs "
                                                    << c.mSecondPoints << "@" << c.mSecondTime;
    EXPECT_EQ(mAssault->mWinnerName, names[c.mWinner]);
    EXPECT_EQ(mAssault->mFirstRoundPointsTaken, c.mFirstPoints);
    // The universe is back at the first round with unswitched sides, so a following match does not
    // inherit this one's state.
    EXPECT_EQ(mUniverse->mAssaultRoundNumber, 0);
    EXPECT_FALSE(mUniverse->mSwapAssaultFactions);
  }
}

// The round number is still 0 from SetUp, so this end must not name a winner: it stores the result
// and the players in the universe, raises the round number and switches the sides.
TEST_F(AssaultTest, TheFirstRoundsEndSetsUpTheNextRound)
{
  ASSERT_EQ(mAssault->CreateTeams(), 2);
  ZOAvatar* pilot = MakeAvatar(true);
  pilot->mPlayerName = u"Pilot";
  pilot->mCompoundScore = 300;
  pilot->mDeaths = 2;
  // The pilot joins the first team and the bot the second; the participants are expected in that
  // order.
  mAssault->mTeams[0]->AddMember(pilot);
  ZOAvatar* bot = MakeAvatar(false);
  bot->mPlayerName = u"Bot";
  mAssault->mTeams[1]->AddMember(bot);
  mAssault->mFirstRoundPointsTaken = 1;
  mAssault->mFirstRoundTimeTaken = 42.0f;
  mAssault->mGameStage = 1;
  mAssault->HandleGameEnd(0, ZUString(u"NoOne"), 2);
  // One round alone decides nothing, even with a point taken.
  EXPECT_EQ(mAssault->mWinnerFaction, 0);
  EXPECT_EQ(mUniverse->mAssaultRoundNumber, 1);
  EXPECT_TRUE(mUniverse->mSwapAssaultFactions);
  EXPECT_EQ(mUniverse->mAssaultFirstRoundPointsTaken, 1);
  EXPECT_FLOAT_EQ(mUniverse->mAssaultFirstRoundTime, 42.0f);
  // Asserted, because the lines after it index both entries.
  ASSERT_EQ(mUniverse->mAssaultParticipants.GetLength(), 2);
  EXPECT_EQ(mUniverse->mAssaultParticipants[0].mPlayerName, ZUString(u"Pilot"));
  EXPECT_EQ(mUniverse->mAssaultParticipants[0].mCompoundScore, 300);
  EXPECT_EQ(mUniverse->mAssaultParticipants[0].mDeaths, 2);
  EXPECT_FALSE(mUniverse->mAssaultParticipants[0].mIsBot);
  EXPECT_TRUE(mUniverse->mAssaultParticipants[1].mIsBot);

  // A second end of the same round changes nothing more.
  mAssault->HandleGameEnd(0, ZUString(u"NoOne"), 2);
  // A second count would give 2 here, beyond the last round of a two-round match.
  EXPECT_EQ(mUniverse->mAssaultRoundNumber, 1);
  // The next round has no pregame menu.
  EXPECT_EQ(mAssault->GetPregameMenu(), nullptr);
}

// The round-over screen shows the countdown a script keeps in mTimeUntilAutoSwitchSides as whole
// seconds still to wait; a value no countdown can hold shows 0.
TEST_F(AssaultTest, TheRoundOverCountdownShowsWholeSecondsLeft)
{
  // Fractions round up: 9.2 shows 10 and 0.5 still shows 1, so a positive wait is not shown as 0.
  // Negative, NaN and infinite values have no usable whole number and fall back to 0.
  const struct
  {
    float mLeft;
    const char16_t* mShown;
  } cases[] = {
      {10.0f, u"10"}, {9.2f, u"10"}, {0.5f, u"1"}, {0.0f, u"0"}, {-3.0f, u"0"},
      {std::numeric_limits<float>::quiet_NaN(), u"0"}, {std::numeric_limits<float>::infinity(), u"0"},
  };
  for (const auto& c : cases)
  {
    mAssault->mTimeUntilAutoSwitchSides = c.mLeft;
    ZUString shown;
    // The script name asked for differs from the field's name, and a return of 1 means that the
    // logic answered it.
    ASSERT_EQ(mAssault->GetMemberVarAsString(u"SwitchSidesIn", shown), 1) << c.mLeft;
    EXPECT_EQ(shown, ZUString(c.mShown)) << c.mLeft;
  }
}

TEST_F(AssaultTest, ANewHostPlaysOnFromItsLogicsRound)
{
  // A client in the second round: its universe never counted the first round's end.
  mUniverse->mAssaultRoundNumber = 0;
  // The first round took 1 point and the second takes 0, so faction 1 has to win once the round
  // counts as the last.
  mUniverse->mAssaultFirstRoundPointsTaken = 1;
  mUniverse->mAssaultFirstRoundTime = 20.0f;
  // The logic knows it is in the second round although the universe still says 0; this difference
  // is what the migration has to settle.
  mAssault->mCurrentRoundNumber = 1;
  mAssault->mSecondRoundPointsTaken = 0;
  mAssault->mGameStage = 1;
  SetRole(ENPT_Host);
  mAssault->OnHostMigrated();
  // The universe has taken the number from the logic. Left at 0, the end below would count as a
  // first round's: no winner, and players stored for a round that should not come.
  EXPECT_EQ(mUniverse->mAssaultRoundNumber, 1);
  // The round it ends is the last: the winner is decided and nothing is kept for another round.
  mAssault->HandleGameEnd(0, ZUString(u"NoOne"), 0);
  SetRole(ENPT_SinglePlayer);
  EXPECT_EQ(mAssault->mWinnerFaction, 1);
  EXPECT_EQ(mUniverse->mAssaultRoundNumber, 0);
  EXPECT_TRUE(mUniverse->mAssaultParticipants.IsEmpty());
}

// CreateTeams works out the sides anew from the round number, the switch and, in round 0 only,
// mFirstAttacker.
TEST_F(AssaultTest, TheSidesOfARound)
{
  const struct
  {
    int32 mRound;
    bool mSwap;
    // A team index, not a faction: in round 0 without the switch, 0 makes faction 1 attack and 1
    // makes faction 2 attack. With the switch on, 0 gives faction 2. The later-round rows set it
    // to values that would give another answer if it were still read.
    int32 mFirstAttacker;
    int32 mAttacker;
  } cases[] = {
      {0, false, 0, 1},
      {0, false, 1, 2},
      {0, true, 0, 2},
      // Later rounds follow the switch alone.
      {1, false, 1, 1},
      {1, true, 2, 2},
  };
  for (const auto& c : cases)
  {
    mUniverse->mAssaultRoundNumber = c.mRound;
    mUniverse->mSwapAssaultFactions = c.mSwap;
    mAssault->mFirstAttacker = c.mFirstAttacker;
    // The previous case may have left the sides exchanged, so every case starts from the same
    // pair.
    mAssault->mAttackingFaction = 1;
    mAssault->mDefendingFaction = 2;
    // CreateTeams runs once per case on the same logic, so the teams of the case before are
    // dropped first.
    mAssault->mTeams.Reset();
    mAssault->CreateTeams();
    EXPECT_EQ(mAssault->mCurrentRoundNumber, c.mRound);
    EXPECT_EQ(mAssault->mAttackingFaction, c.mAttacker) << c.mRound << " " << c.mSwap << " " << c.mFirstAttacker;
    // The factions are 1 and 2, so 3 minus one gives the other: attacker 2 leaves defender 1.
    EXPECT_EQ(mAssault->mDefendingFaction, 3 - c.mAttacker);
  }
}

TEST_F(AssaultTest, TheLevelIsMappedOntoTheRoundsSides)
{
  // The level is authored with faction 1 attacking. Giving the attack to faction 2 means that 1
  // and 2 must trade places on every object below.
  mAssault->mAttackingFaction = 2;
  mAssault->mDefendingFaction = 1;
  ZECaptureVolume* volume = MakeVolume();
  volume->mFaction = 1;
  volume->mOnlyFactionThatCanCapture = 2;
  SkirmishAssaultTargetEntity* goal = static_cast<SkirmishAssaultTargetEntity*>(mUniverse->SpawnEntity(
      SkirmishAssaultTargetEntity::sClass, ZCVector3(5.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  goal->mFaction = 2;
  RespawnTrigger* respawn = static_cast<RespawnTrigger*>(mUniverse->SpawnEntity(
      RespawnTrigger::sClass, ZCVector3(7.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  respawn->mFaction = 1;
  ZOStrudelTrigger* captured = AddCaptureTrigger(volume, false, 1);
  SkirmishTurret* armed = static_cast<SkirmishTurret*>(mUniverse->SpawnEntity(
      SkirmishTurret::sClass, ZCVector3(9.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  armed->mFaction = 1;
  // The gun is picked by the faction's number as an index into the items, so faction 2 needs index
  // 2 and therefore at least three slots.
  for (int32 i = 0; i < 3; ++i)
    armed->mInventory.mItems.Append(ZCInventorySlot());
  ASSERT_TRUE(mSpawnSector != mUniverse->mTransientSector);
  // Faction messages: 1 is the attackers, any other positive value the defenders, 0 everyone.
  std::vector<std::pair<ZOSOSetFactionMessage*, int32>> messages;
  // Each pair is the authored value and the expected one. With faction 2 attacking, 1 becomes 2,
  // while 2 and 3 both mean the defenders and become 1; 0 and -1 stay as they are.
  for (const auto& [faction, mapped] : std::vector<std::pair<int32, int32>>{{1, 2}, {2, 1}, {3, 1}, {0, 0}, {-1, -1}})
  {
    ZOSOSetFactionMessage* message = static_cast<ZOSOSetFactionMessage*>(ZFCreateObject(
        ZOSOSetFactionMessage::sClass, ZUID(u"Message", 2), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    message->mFaction = faction;
    messages.push_back({message, mapped});
  }

  // One call maps the messages, volumes, targets, respawn triggers, capture triggers and turrets
  // of the level.
  mAssault->OnCreateReplicated();
  for (const auto& [message, mapped] : messages)
    EXPECT_EQ(message->mFaction, mapped);
  EXPECT_EQ(volume->mFaction, 2);
  EXPECT_EQ(volume->mOnlyFactionThatCanCapture, 1);
  EXPECT_EQ(goal->mFaction, 1);
  EXPECT_EQ(respawn->mFaction, 2);
  EXPECT_EQ(static_cast<ZOSTPointCaptured*>(captured)->mFactionsThatTrigger, 2);
  EXPECT_EQ(armed->mFaction, 2);
  // Asserted, because the next line reads the first entry.
  ASSERT_FALSE(armed->mInventory.mActiveItemIndices.IsEmpty());
  EXPECT_EQ(armed->mInventory.mActiveItemIndices[0], 2);
  EXPECT_TRUE(Fatals().empty());

  // Two guns cannot arm faction 2.
  volume->Destroy();
  goal->Destroy();
  respawn->Destroy();
  // The first mapping left the turret on faction 2. It goes back to 1 so that the second one again
  // asks for the gun at index 2.
  armed->mFaction = 1;
  // Two slots remain, with indices 0 and 1, so index 2 no longer exists.
  armed->mInventory.mItems.RemoveLast();
  mAssault->OnCreateReplicated();
  ASSERT_EQ(Fatals().size(), 1u);
  // The searched text begins at a closing quote, so whatever the message puts before it is not
  // compared.
  EXPECT_NE(Fatals()[0].find(u"' doesnt have enough guns to swap based on faction"), std::u16string::npos);
}

// PostSectorLoad in a later round picks the duration from the start times and gives returning
// players their scores.
TEST_F(AssaultTest, ALaterRoundTakesItsDurationAndItsPlayersBack)
{
  const struct
  {
    // An index into mAssaultStartTimes: 0 gives 30 and 1 gives 90. Both 7 and -1 lie outside the
    // two entries, and the duration then stays at 600.
    int32 mOption;
    float mDuration;
  } cases[] = {{0, 30.0f}, {1, 90.0f}, {7, 600.0f}, {-1, 600.0f}};
  for (const auto& c : cases)
  {
    mUniverse->mAssaultRoundNumber = 1;
    mUniverse->mGameOptions.Clear();
    // The chosen start time is read from option 3, so four settings have to exist.
    for (int32 i = 0; i < 4; ++i)
      mUniverse->mGameOptions.Append(ZUGameOptionSetting());
    mUniverse->mGameOptions[3].mIndex = c.mOption;
    mAssault->mAssaultStartTimes.Reset();
    mAssault->mAssaultStartTimes.Append(30.0f);
    mAssault->mAssaultStartTimes.Append(90.0f);
    mAssault->mGameDuration = 600.0f;
    mAssault->mDefaultSPBotCount = 4;
    mUniverse->mAssaultParticipants.Clear();
    // A bot of a faction no team has comes back without a team.
    ZCAssaultParticipant stray;
    stray.mPlayerName = u"Stray";
    stray.mFaction = 7;
    stray.mIsBot = 1;
    mUniverse->mAssaultParticipants.Append(stray);
    ZOAvatar* pilot = MakeAvatar(true);
    pilot->mPlayerName = u"Pilot";
    ZCAssaultParticipant back;
    back.mPlayerName = u"Pilot";
    // The same faction as the avatar already has, so only the scores are restored here; a change
    // of side has its own test.
    back.mFaction = pilot->mFaction;
    back.mCompoundScore = 250;
    back.mScore = 3;
    back.mDeaths = 4;
    mUniverse->mAssaultParticipants.Append(back);
    mAssault->PostSectorLoad();
    EXPECT_FLOAT_EQ(mAssault->mGameDuration, c.mDuration) << c.mOption;
    // The default count of 4 is dropped, as bots of a later round come from the participants.
    EXPECT_EQ(mAssault->mDefaultSPBotCount, 0);
    EXPECT_EQ(pilot->mCompoundScore, 250);
    EXPECT_EQ(pilot->mScore, 3);
    EXPECT_EQ(pilot->mDeaths, 4);
    // Loading reads the list without using it up, so both entries are still there.
    EXPECT_EQ(mUniverse->mAssaultParticipants.GetLength(), 2);
  }
  mUniverse->mGameOptions.Clear();
}

// The participant is matched to the avatar by name, and the faction stored in the entry overrides
// the one the avatar has now.
TEST_F(AssaultTest, AHumanWhoChangedTeamsComesBackOnTheSideItPlayed)
{
  mUniverse->mAssaultRoundNumber = 1;
  ZOAvatar* pilot = MakeAvatar(true);
  pilot->mPlayerName = u"Pilot";
  pilot->mFaction = 2;
  ZOAvatarLogic* logic = ZFCreateObjectOfClass<ZOAvatarLogic>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  // The avatar and its logic are linked in both directions before the load moves the avatar to the
  // other side.
  logic->mAvatar = pilot;
  pilot->mAvatarLogic = logic;
  ZCAssaultParticipant played;
  played.mPlayerName = u"Pilot";
  played.mFaction = 1;
  played.mScore = 5;
  mUniverse->mAssaultParticipants.Clear();
  mUniverse->mAssaultParticipants.Append(played);
  mAssault->PostSectorLoad();
  EXPECT_EQ(pilot->mFaction, 1);
  EXPECT_EQ(pilot->mScore, 5);
  // TearDown resets only the round number and the switch, so the list is emptied here.
  mUniverse->mAssaultParticipants.Clear();
}

// The notification comes after the new value is in the field, so the test writes a value first and
// then reports it. Negative points and a NaN time become 0, while 2 points pass unchanged.
TEST_F(AssaultTest, AClientRefusesResultsItCannotUse)
{
  mAssault->mFirstRoundPointsTaken = -3;
  mAssault->OnMemberVarReplicated(ZUID(u"mFirstRoundPointsTaken", 1));
  EXPECT_EQ(mAssault->mFirstRoundPointsTaken, 0);
  mAssault->mSecondRoundTimeTaken = std::numeric_limits<float>::quiet_NaN();
  mAssault->OnMemberVarReplicated(ZUID(u"mSecondRoundTimeTaken", 1));
  EXPECT_EQ(mAssault->mSecondRoundTimeTaken, 0.0f);
  mAssault->mSecondRoundPointsTaken = 2;
  mAssault->OnMemberVarReplicated(ZUID(u"mSecondRoundPointsTaken", 1));
  EXPECT_EQ(mAssault->mSecondRoundPointsTaken, 2);
}

// The only usable pairs are 1 with 2 and 2 with 1. Anything else leaves the level as authored and
// counts one bad packet, including 2 with 2, where each number is valid alone but both sides would
// be the same.
TEST_F(AssaultTest, AClientMapsTheLevelOnlyOntoSidesItCanUse)
{
  const struct
  {
    int32 mAttacker;
    int32 mDefender;
    int32 mVolumeFaction;  // the attackers' volume after the mapping
    bool mBad;
  } cases[] = {
      {2, 1, 2, false},
      {1, 2, 1, false},
      {3, 2, 1, true},
      {-1, 2, 1, true},
      {std::numeric_limits<int32>::min(), 1, 1, true},
      {2, 2, 1, true},
  };
  SetRole(ENPT_Client);
  for (const auto& c : cases)
  {
    ZECaptureVolume* volume = MakeVolume();
    volume->mFaction = 1;
    mAssault->mAttackingFaction = c.mAttacker;
    mAssault->mDefendingFaction = c.mDefender;
    // The counter keeps growing over the cases, so each one compares against its own start.
    const uint32 badBefore = BadPackets();
    mAssault->OnCreateReplicated();
    EXPECT_EQ(volume->mFaction, c.mVolumeFaction) << c.mAttacker << " " << c.mDefender;
    EXPECT_EQ(BadPackets() - badBefore, c.mBad ? 1u : 0u) << c.mAttacker << " " << c.mDefender;
    // Removed so that the next mapping does not meet a volume that has already been mapped.
    volume->Destroy();
  }
  SetRole(ENPT_SinglePlayer);
  // Unusable sides from the host are counted, but they must not stop the client's program.
  EXPECT_TRUE(Fatals().empty());
}

// The match is in round 0, so the point and its time go into the first-round fields.
TEST_F(AssaultTest, AGoalCountsItsDamageAndItsDestructionTakesAPoint)
{
  SkirmishAssaultTargetEntity* goal = static_cast<SkirmishAssaultTargetEntity*>(mUniverse->SpawnEntity(
      SkirmishAssaultTargetEntity::sClass, ZCVector3(5.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  goal->mIsDamageable = 1;
  goal->mMaxHealth = 50.0f;
  goal->mHealth = 50.0f;
  goal->mIsGoal = 1;
  SkirmishShip* attacker = PutShipInside(MakeVolume(), 1);
  SkirmishAvatar* avatar = static_cast<SkirmishAvatar*>(attacker->mAvatar);
  goal->TakeDamage(20.0f, avatar);
  EXPECT_FLOAT_EQ(avatar->mDamageDealtToFinalPoint, 20.0f);
  // The clock is set before the goal falls, because this value becomes the round's time.
  mAssault->mGameTime = 12.0f;
  // Only 30 health is left after the first hit, so this one is more than enough to finish the
  // goal.
  goal->TakeDamage(100.0f, avatar);
  goal->Destroy();
  EXPECT_EQ(mAssault->mFirstRoundPointsTaken, 1);
  EXPECT_FLOAT_EQ(mAssault->mFirstRoundTimeTaken, 12.0f);

  // A target that is no goal takes nothing and credits nothing.
  SkirmishAssaultTargetEntity* crate = static_cast<SkirmishAssaultTargetEntity*>(mUniverse->SpawnEntity(
      SkirmishAssaultTargetEntity::sClass, ZCVector3(7.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  crate->mIsDamageable = 1;
  crate->mMaxHealth = 50.0f;
  crate->mHealth = 50.0f;
  // Remembered rather than written as a number, since the finishing hit on the goal may have added
  // to the total.
  const float before = avatar->mDamageDealtToFinalPoint;
  crate->TakeDamage(10.0f, avatar);
  crate->Destroy();
  EXPECT_FLOAT_EQ(avatar->mDamageDealtToFinalPoint, before);
  EXPECT_EQ(mAssault->mFirstRoundPointsTaken, 1);
}
