// What a pilot's statistics count: a ship's flight at the end of its life, the finished game by
// the mode's exact class, captures and their achievements, powerup pickups, the end of play with
// its save, the cleared input and the avatar's "Stats." texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/world/Teams.h"
#include "foundation/core/FrameClock.h"
#include "tests/velmora/pilots/PilotFixture.h"
#include "velmora/objects/CaptureVolume.h"
#include "velmora/rules/DeployedPowerups.h"
#include "velmora/rules/GambitPowerups.h"
#include "velmora/rules/PlayerStatistics.h"
#include "velmora/rules/PowerupEffects.h"
#include "velmora/rules/SkirmishAssaultGameLogic.h"
#include "velmora/rules/SkirmishCapturePointGameLogic.h"
#include "velmora/rules/SkirmishDeathMatchGameLogic.h"
#include "velmora/rules/UmbriteTorpedoDecoy.h"
#include "velmora/ships/ShipVariants.h"

// Drives the brain, ship, avatar and powerups by hand and checks what ends up in the pilot's
// mPermaStats. The base fixture supplies mShip, mBrain, mAvatar and mProfile; the helpers here add
// a running game logic, a team and a capture volume in contact with a ship. A flight goes in
// through AccumulateShipStats, a match result through CountFinishedGame and a capture through
// CountCapture. Achievements() is one growing list, so a later expectation repeats the ids
// unlocked earlier in the same test. The game clock is a global, so SetUp keeps its value and
// TearDown puts it back for the tests that follow.
class StatisticsCountTest : public ZTPilotTest
{
public:
  void SetUp() override
  {
    ZTPilotTest::SetUp();
    // A fatal assertion inside the base SetUp returns only from that function, so without this
    // check the code below would go on to use an mAvatar that may not exist.
    if (HasFatalFailure())
      return;
    mSavedGameTime = gGameTime;
    // The finished-game test finds the winner by this name, and the wingman test gives another
    // pilot the same one.
    mAvatar->mPlayerName = ZUString(u"Ace");
  }
  void TearDown() override
  {
    gGameTime = mSavedGameTime;
    ZTPilotTest::TearDown();
  }

  // Stage 1 is the stage in which captures count; a test below moves to stage 2 and expects none.
  // The result is null when no logic could be made, which the mode table asserts on before using
  // it.
  ZOGameLogic* Running(ZOClass* inClass)
  {
    ZOGameLogic* logic = MakeGameLogic(inClass);
    if (logic)
      logic->mGameStage = 1;
    return logic;
  }

  // The team is only made here. It has no effect until the caller stores it in an avatar's mTeam,
  // where its faction is compared with the winner's.
  ZOTeam* TeamOfFaction(int32 inFaction)
  {
    ZOTeam* team = ZFCreateObjectOfClass<ZOTeam>(ZUID(u"Team", 2), mSpawnSector->GetAbsoluteContainer());
    team->mFaction = inFaction;
    return team;
  }

  // The contact is entered on both sides because both lists matter: a capture finds the volume
  // through the ship's list, and the wingman check then looks through the volume's list for other
  // ships. A test that clears one list leaves the other as it was.
  ZECaptureVolume* VolumeTouching(SkirmishShip* inShip, int32 inOnlyFaction)
  {
    ZECaptureVolume* volume =
        ZFCreateObjectOfClass<ZECaptureVolume>(ZUID(u"Volume", 2), mSpawnSector->GetAbsoluteContainer());
    volume->mOnlyFactionThatCanCapture = inOnlyFaction;
    inShip->mCollidingEntities.Append(volume);
    volume->mCollidingEntities.Append(inShip);
    return volume;
  }

  float mSavedGameTime = 0.0f;
};

// Each row gives the seconds lived, the distance and the shots, then the expected record. Whole
// counters drop the fraction, so 12.9 seconds count as 12 and 40.7 as 40, while the longest life
// keeps the full 12.9.
TEST_F(StatisticsCountTest, AShipsFlightCountsWholeSecondsAndDistancesOnce)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct
  {
    float mLived;
    float mKM;
    int32 mShots;
    uint32 mSeconds;
    uint32 mDistance;
    float mLongest;
  } cases[] = {
      {12.9f, 40.7f, 3, 12, 40, 12.9f},
      {0.5f, 0.9f, 0, 0, 0, 0.5f},
      // A clock that went backwards or values that are not numbers add nothing.
      {-4.0f, -5.0f, 1, 0, 0, 0.0f},
      {nan, nan, 0, 0, 0, 0.0f},
      {1.0f, std::numeric_limits<float>::infinity(), 0, 1, 0, 1.0f},
  };
  for (const auto& c : cases)
  {
    // Counters add up from call to call, so the record is emptied for each row to stand alone.
    mBrain->mPermaStats.Reset();
    gGameTime = 100.0f;
    // The time lived is the clock minus the spawn time: 12.9 puts the spawn at 87.1, and -4 puts
    // it at 104, after the present clock.
    mShip->mSpawnTime = std::isnan(c.mLived) ? nan : 100.0f - c.mLived;
    mShip->mKMTravelled = c.mKM;
    mShip->mShotsFired = c.mShots;
    mBrain->AccumulateShipStats(mShip);
    const PerShipStats& fighter = mBrain->mPermaStats.mPerShipStats[ESST_Fighter];
    EXPECT_EQ(fighter.mSecondsIn, c.mSeconds) << c.mLived;
    EXPECT_EQ(fighter.mKMTravelled, c.mDistance) << c.mKM;
    EXPECT_EQ(fighter.mShotsFired, static_cast<uint32>(c.mShots));
    // Subtracting 12.9 from 100 and taking the result from 100 again rounds in float, so this
    // comparison allows a small difference.
    EXPECT_FLOAT_EQ(mBrain->mPermaStats.mSecondsWithoutDyingInMP, c.mLongest);
    // What has been counted is used up: distance and shots return to zero and the spawn time moves
    // to the present clock. Without this a second call for the same ship would count the same
    // flight twice.
    EXPECT_EQ(mShip->mKMTravelled, 0.0f);
    EXPECT_EQ(mShip->mSpawnTime, 100.0f);
    EXPECT_EQ(mShip->mShotsFired, 0);
  }
  // A second call counts only what came after the first; a bomber counts as a bomber.
  mShip->mIsBomber = 1;
  // The last row left the spawn time at 100, so the clock now gives 3.2 seconds, which count as 3.
  gGameTime = 103.2f;
  mShip->mKMTravelled = 2.0f;
  mBrain->AccumulateShipStats(mShip);
  EXPECT_EQ(mBrain->mPermaStats.mPerShipStats[ESST_Bomber].mSecondsIn, 3u);
  EXPECT_EQ(mBrain->mPermaStats.mPerShipStats[ESST_Bomber].mKMTravelled, 2u);
  // This second comes from the last row of the table, since no reset followed it. The bomber's
  // flight must leave it unchanged.
  EXPECT_EQ(mBrain->mPermaStats.mPerShipStats[ESST_Fighter].mSecondsIn, 1u);
}

// Nothing here calls AccumulateShipStats; StartDeathSequence has to do it. From 20 to 50 on the
// clock makes 30 seconds, and 9.5 of distance counts as 9.
TEST_F(StatisticsCountTest, TheDeathSequenceTakesInTheFlight)
{
  gGameTime = 50.0f;
  mShip->mSpawnTime = 20.0f;
  mShip->mKMTravelled = 9.5f;
  mShip->StartDeathSequence();
  EXPECT_EQ(mBrain->mPermaStats.mPerShipStats[ESST_Fighter].mSecondsIn, 30u);
  EXPECT_EQ(mBrain->mPermaStats.mPerShipStats[ESST_Fighter].mKMTravelled, 9u);
  EXPECT_TRUE(mAvatar->mShotOrDied);
  // The spawn time has moved to the moment of death, so counting the same ship again would start
  // from zero seconds.
  EXPECT_EQ(mShip->mSpawnTime, 50.0f);
}

// A win needs either the pilot's name as the winner or the winning faction equal to that of the
// pilot's team. The first row wins by name with faction 0, the second by faction with no name, and
// the third fails both.
TEST_F(StatisticsCountTest, AFinishedGameCountsByTheModesExactClass)
{
  const struct
  {
    ZOClass* mClass;
    int32 mAssaultRound;
    bool mSurvival;
    const char16_t* mWinnerName;
    int32 mWinnerFaction;
    // Expected: deathmatch, conquest, assault, co-op games, then the wins of the three.
    uint32 mCounts[4];
    uint32 mWins[3];
  } cases[] = {
      {SkirmishDeathMatchGameLogic::sClass, 0, false, u"Ace", 0, {1, 0, 0, 0}, {1, 0, 0}},
      // The player's team won without a named winner.
      {SkirmishDeathMatchGameLogic::sClass, 0, false, u"", 1, {1, 0, 0, 0}, {1, 0, 0}},
      {SkirmishDeathMatchGameLogic::sClass, 0, false, u"Other", 2, {1, 0, 0, 0}, {0, 0, 0}},
      {SkirmishCapturePointGameLogic::sClass, 0, false, u"", 1, {0, 1, 0, 0}, {0, 1, 0}},
      // Assault derives from the capture-point mode and counts only as itself, in its first round.
      {SkirmishAssaultGameLogic::sClass, 0, false, u"", 1, {0, 0, 1, 0}, {0, 0, 1}},
      {SkirmishAssaultGameLogic::sClass, 1, false, u"", 1, {0, 0, 0, 0}, {0, 0, 0}},
      // Any other mode counts only in survival.
      {SkirmishGameLogic::sClass, 0, true, u"", 0, {0, 0, 0, 1}, {0, 0, 0}},
      {SkirmishGameLogic::sClass, 0, false, u"Ace", 0, {0, 0, 0, 0}, {0, 0, 0}},
  };
  // All rows share this team, so a winner faction of 1 is a win for the pilot's side and 2 is a
  // loss.
  mAvatar->mTeam = TeamOfFaction(1);
  for (const auto& c : cases)
  {
    PerProfileStats& stats = mBrain->mPermaStats;
    stats.Reset();
    // Zero stands for no time yet. An assault win has to replace it with 80 although 80 is the
    // larger number, so a plain "smaller wins" comparison would fail here.
    stats.mFastestAssaultCompletionSeconds = 0.0f;
    ZOGameLogic* logic = Running(c.mClass);
    ASSERT_NE(logic, nullptr);
    logic->mWinnerName = ZUString(c.mWinnerName);
    logic->mWinnerFaction = c.mWinnerFaction;
    logic->mInSurvivalMode = c.mSurvival ? 1 : 0;
    logic->mGameTime = 80.0f;
    // The round number belongs to the universe and not to the game logic, so it outlives each
    // row's logic. Every row sets it, and it goes back to 0 after the loop.
    mUniverse->mAssaultRoundNumber = c.mAssaultRound;
    mBrain->CountFinishedGame();
    EXPECT_EQ(stats.mDeathmatchCount, c.mCounts[0]);
    EXPECT_EQ(stats.mConquestCount, c.mCounts[1]);
    EXPECT_EQ(stats.mAssaultCount, c.mCounts[2]);
    EXPECT_EQ(stats.mCoopGameCount, c.mCounts[3]);
    EXPECT_EQ(stats.mDeathmatchWins, c.mWins[0]);
    EXPECT_EQ(stats.mConquestWins, c.mWins[1]);
    EXPECT_EQ(stats.mAssaultWins, c.mWins[2]);
    // The game time of 80 goes into one record at most: the fastest assault on an assault win, or
    // the longest co-operative game when one was counted. A lost, later-round or other game leaves
    // both at 0.
    EXPECT_EQ(stats.mFastestAssaultCompletionSeconds, c.mWins[2] ? 80.0f : 0.0f);
    EXPECT_EQ(stats.mLongestTimeInCoop, c.mCounts[3] ? 80.0f : 0.0f);
  }
  mUniverse->mAssaultRoundNumber = 0;
}

// A match record changes only for a better value: 15 kills leave the 20 alone, while 2 captures
// replace the 0. The flawless achievement, id 9, comes with 15 kills and no deaths.
TEST_F(StatisticsCountTest, RecordsOfTheMatchAndTheFlawlessAchievement)
{
  ZOGameLogic* logic = Running(SkirmishAssaultGameLogic::sClass);
  logic->mWinnerFaction = 1;
  mAvatar->mTeam = TeamOfFaction(1);
  PerProfileStats& stats = mBrain->mPermaStats;
  stats.mMostKillsInMatch = 20;
  stats.mFastestAssaultCompletionSeconds = 90.0f;
  mBrain->mTotalKillsInGame = 15;
  mBrain->mTotalDeathsInGame = 0;
  mBrain->mTotalCapsInGame = 2;
  logic->mGameTime = 120.0f;
  mBrain->CountFinishedGame();
  EXPECT_EQ(stats.mMostKillsInMatch, 20u);
  EXPECT_EQ(stats.mMostCapturesInMatch, 2u);
  // A slower win keeps the faster time; a faster one takes its place.
  EXPECT_EQ(stats.mFastestAssaultCompletionSeconds, 90.0f);
  logic->mGameTime = 60.0f;
  mBrain->mTotalDeathsInGame = 1;
  mBrain->CountFinishedGame();
  EXPECT_EQ(stats.mFastestAssaultCompletionSeconds, 60.0f);
  EXPECT_EQ(stats.mMostDeathsInMatch, 1u);
  // The 9 is from the first call. The second call still had 15 kills but also one death, so it
  // added nothing.
  EXPECT_EQ(Achievements(), (std::vector<int64>{9}));
  // Without a game logic only the achievement can come.
  mEngine->mGameLogic = nullptr;
  mBrain->mTotalDeathsInGame = 0;
  mBrain->CountFinishedGame();
  // The two calls with a game logic counted one assault game each; the third had no mode to count.
  EXPECT_EQ(stats.mAssaultCount, 2u);
  // The achievement depends on the brain's own kill and death totals, so it needs no game logic.
  // It is also handed out again each time the condition holds.
  EXPECT_EQ(Achievements(), (std::vector<int64>{9, 9}));
}

TEST_F(StatisticsCountTest, CapturesCountForTheirModeAndUnlockOnTheirThreshold)
{
  Running(SkirmishCapturePointGameLogic::sClass);
  PerProfileStats& stats = mBrain->mPermaStats;
  // Starting from 23, the three captures bring the total to 24, 25 and 26. The threshold is met on
  // the second call, and the third, already past it, must not unlock again.
  stats.mConquestCaptures = 23;
  mAvatar->mShotOrDied = 1;
  for (int32 i = 0; i < 3; ++i)
    mBrain->CountCapture();
  EXPECT_EQ(stats.mConquestCaptures, 26);
  EXPECT_EQ(stats.mPerShipStats[ESST_Fighter].mCapturePointsCaptured, 3u);
  EXPECT_EQ(mBrain->mTotalCapsInGame, 3);
  // The 25th, once.
  EXPECT_EQ(Achievements(), (std::vector<int64>{3}));

  // The fourth capture of one assault game; assault captures are not conquest captures.
  Running(SkirmishAssaultGameLogic::sClass);
  // The tally for one game is kept in the brain, so it is zeroed by hand for the new mode. The
  // five calls then take it from 1 to 5: the fourth unlocks id 6 and the fifth adds nothing.
  mBrain->mTotalCapsInGame = 0;
  for (int32 i = 0; i < 5; ++i)
    mBrain->CountCapture();
  EXPECT_EQ(stats.mConquestCaptures, 26);
  EXPECT_EQ(Achievements(), (std::vector<int64>{3, 6}));
}

// Four calls each meet a different bar: the ending sequence, a stage other than 1, an escape pod
// as the ship, and no ship at all. Each state is put back before the next, so that one bar cannot
// hide another that fails.
TEST_F(StatisticsCountTest, CapturesOutsideARunningGameOrInAPodDoNotCount)
{
  ZOGameLogic* logic = Running(SkirmishCapturePointGameLogic::sClass);
  logic->mIsInEndingSequence = 1;
  mBrain->CountCapture();
  logic->mIsInEndingSequence = 0;
  logic->mGameStage = 2;
  mBrain->CountCapture();
  logic->mGameStage = 1;
  SkirmishShip* pod = MakeShip(EscapePod::sClass);
  ASSERT_NE(pod, nullptr);
  mAvatar->mMainEntity = pod;
  mBrain->CountCapture();
  mAvatar->mMainEntity = nullptr;
  mBrain->CountCapture();
  // The tally is not cleared between the four calls, so a single capture let through by any of
  // them would show here.
  EXPECT_EQ(mBrain->mTotalCapsInGame, 0);
  EXPECT_EQ(mBrain->mPermaStats.mConquestCaptures, 0);
}

TEST_F(StatisticsCountTest, PacifistAndWingmanCapturesUnlockTheirAchievements)
{
  Running(SkirmishCapturePointGameLogic::sClass);
  mAvatar->mShotOrDied = 0;
  // Two volumes of anyone count; the third must be one only our faction can capture.
  VolumeTouching(mShip, 2);
  // The ship touches a volume that only faction 2 can capture. That is enough for the first two
  // pacifist captures.
  mBrain->CountCapture();
  mBrain->CountCapture();
  EXPECT_EQ(mAvatar->mPacifistCapturePoints, 2);
  mBrain->CountCapture();
  // The third capture neither counts nor starts the series again: the count waits at 2 until a
  // volume of our own faction is touched.
  EXPECT_EQ(mAvatar->mPacifistCapturePoints, 2);
  EXPECT_TRUE(Achievements().empty());
  // With the old contact removed, the ship touches only the volume made next, which faction 1
  // alone can capture.
  mShip->mCollidingEntities.Clear();
  ZECaptureVolume* ours = VolumeTouching(mShip, 1);
  mBrain->CountCapture();
  EXPECT_EQ(mAvatar->mPacifistCapturePoints, 3);
  EXPECT_EQ(Achievements(), (std::vector<int64>{10}));

  // Our own decoy wingman (same name, no player slot) in the volume; another pilot does not count.
  SkirmishShip* other = MakeShip();
  ZOAvatar* stranger = MakeAvatar(false);
  stranger->mPlayerName = ZUString(u"Ace");
  // Name and contact already match a wingman, so the player slot is the one thing that rules this
  // pilot out. Clearing the flag below is the only change before the achievement comes.
  stranger->mDoesConsumePlayerSlot = 1;
  other->mAvatar = stranger;
  // Only the volume's list receives the other ship. The wingman is found from our ship to its
  // volume and from there to the ships inside, so the other ship needs no entry of its own.
  ours->mCollidingEntities.Append(other);
  mAvatar->mShotOrDied = 1;
  mBrain->CountCapture();
  EXPECT_EQ(Achievements(), (std::vector<int64>{10}));
  stranger->mDoesConsumePlayerSlot = 0;
  mBrain->CountCapture();
  EXPECT_EQ(Achievements(), (std::vector<int64>{10, 5}));
}

TEST_F(StatisticsCountTest, TheEndOfPlayCountsSavesAndKeepsTheHUDRule)
{
  ASSERT_NE(mProfile->mMemorySettings, nullptr);
  Running(SkirmishDeathMatchGameLogic::sClass);
  // The ship spawned at 10 and play ends at 30, so the end of play must also count the current
  // flight of 20 seconds, with no death to trigger it.
  gGameTime = 30.0f;
  mShip->mSpawnTime = 10.0f;
  mBrain->OnGameEnded();
  EXPECT_EQ(mBrain->mPermaStats.mPerShipStats[ESST_Fighter].mSecondsIn, 20u);
  EXPECT_EQ(mBrain->mPermaStats.mDeathmatchCount, 1u);
  ASSERT_FALSE(mProfile->mMemorySettings->mSaves.empty());
  EXPECT_EQ(mProfile->mMemorySettings->mSaves.back().first, 0);
  // The record went to the controller's settings before the store was asked to save.
  int32 stored = 0;
  // Setting id 52 holds mDeathmatchCount, so the 1 read here is the game counted just above.
  EXPECT_TRUE(GetProfileSettingInt(0, 52, stored));
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(mBrain->mHUDScreen, nullptr);
  // A reset zeroes and saves too.
  const size_t saves = mProfile->mMemorySettings->mSaves.size();
  mBrain->ResetProfileStatistics();
  EXPECT_EQ(mBrain->mPermaStats.mDeathmatchCount, 0u);
  EXPECT_TRUE(GetProfileSettingInt(0, 52, stored));
  EXPECT_EQ(stored, 0);
  // The reset asks for exactly one save, after the zeros have reached the settings.
  EXPECT_EQ(mProfile->mMemorySettings->mSaves.size(), saves + 1);
}

TEST_F(StatisticsCountTest, GambitPickupsCountOnlyTheExactEffects)
{
  SkirmishGambitPowerupEffectGiver* giver = ZFCreateObjectOfClass<SkirmishGambitPowerupEffectGiver>(
      ZUID(u"Giver", 2), mSpawnSector->GetAbsoluteContainer());
  const struct
  {
    ZOClass* mEffect;
    uint32 mCloaks;
    uint32 mInvincibilities;
  } cases[] = {{CloakPowerupEffect::sClass, 1, 0},
               {InvulnerabilityPowerupEffect::sClass, 0, 1},
               {SkirmishGambitPowerupEffect::sClass, 0, 0},
               {nullptr, 0, 0}};
  for (const auto& c : cases)
  {
    giver->mEffectToGive =
        c.mEffect ? static_cast<ZOTimedInventoryObject*>(ZFCreateObject(c.mEffect, ZUID(u"Effect", 2),
                                                                        mSpawnSector->GetAbsoluteContainer(), nullptr,
                                                                        nullptr, 0))
                  : nullptr;
    // A fresh record for each row means that a count of 1 can only come from this row's effect.
    // The base effect class and a giver without an effect must both leave it at zero.
    PerProfileStats record;
    giver->AddToPickupStats(&record);
    EXPECT_EQ(record.mCloakCount, c.mCloaks);
    EXPECT_EQ(record.mInvincibilityCount, c.mInvincibilities);
  }
  // A null record is accepted and ignored.
  giver->AddToPickupStats(nullptr);
}

TEST_F(StatisticsCountTest, EachSpecialPowerupCountsItsOwnUse)
{
  const struct
  {
    ZOClass* mClass;
    // The member pointer names the one counter a class should raise. Null means the class, here
    // the plain base powerup, raises none.
    uint32 PerProfileStats::*mCounter;
  } cases[] = {{DecoyPowerup::sClass, &PerProfileStats::mWingmanCount},
               {AstralStormPowerup::sClass, &PerProfileStats::mAstralBlastCount},
               {FlarionTorpedoPowerup::sClass, &PerProfileStats::mQuantumTorpeodCount},
               {SkirmishGambitPowerup::sClass, nullptr}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(&c - cases);
    SkirmishGambitPowerup* powerup = static_cast<SkirmishGambitPowerup*>(
        ZFCreateObject(c.mClass, ZUID(u"Powerup", 2), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    ASSERT_NE(powerup, nullptr);
    PerProfileStats record;
    powerup->AddToPickupStats(&record);
    powerup->AddToPickupStats(&record);
    const uint32 uses[] = {record.mAstralBlastCount, record.mQuantumTorpeodCount, record.mWingmanCount,
                           record.mCloakCount, record.mInvincibilityCount};
    // Two uses must give a total of 2 over all five counters. Checking the expected counter alone
    // would miss a powerup that also raised another one.
    uint32 total = 0;
    for (uint32 use : uses)
      total += use;
    EXPECT_EQ(total, c.mCounter ? 2u : 0u);
    if (c.mCounter)
    {
      EXPECT_EQ(record.*c.mCounter, 2u);
    }
    powerup->AddToPickupStats(nullptr);
  }
}

TEST_F(StatisticsCountTest, ClearingTheInputStopsTheShipAndZeroesTheVectors)
{
  mShip->mIsShooting = 1;
  mShip->mIsShootingSecondary = 1;
  mBrain->mInputDirection = ZCVector3(1.0f, 0.0f, 0.0f);
  mBrain->mAdjustedAimInputDirection = ZCVector3(0.0f, 1.0f, 0.0f);
  mBrain->ResetPilotInput(mShip);
  EXPECT_FALSE(mShip->mIsShooting);
  EXPECT_FALSE(mShip->mIsShootingSecondary);
  EXPECT_EQ(mBrain->mInputDirection.GetLength(), 0.0f);
  EXPECT_EQ(mBrain->mAdjustedAimInputDirection.GetLength(), 0.0f);
  mBrain->mAimInputDirection = ZCVector3(0.0f, 0.0f, 1.0f);
  // The vectors belong to the brain, so they are cleared even when there is no ship to stop.
  mBrain->ResetPilotInput(nullptr);
  EXPECT_EQ(mBrain->mAimInputDirection.GetLength(), 0.0f);
}

// The part after "Stats." is looked up as a statistic's name, so one level too many, a different
// first word or an empty rest all answer 0. The text then keeps its "-".
TEST_F(StatisticsCountTest, TheAvatarHandsStatsNamesToItsLocalPilot)
{
  mBrain->mPermaStats.mWingmanCount = 4;
  mBrain->mPermaStats.mPerShipStats[ESST_Fighter].mShotsFired = 8;
  const struct
  {
    const char16_t* mPath;
    int mAnswer;
    std::u16string mText;
  } cases[] = {{u"Stats.mWingmanCount", 1, u"4"},
               {u"Stats.Fighter.mShotsFired", 1, u"8"},
               {u"Stats.Fighter.mShotsFired.x", 0, u"-"},
               {u"Stat.mWingmanCount", 0, u"-"},
               {u"StatsX.mWingmanCount", 0, u"-"},
               {u"Stats.", 0, u"-"}};
  for (const auto& c : cases)
  {
    ZUString text(u"-");
    EXPECT_EQ(mAvatar->GetMemberVarAsString(c.mPath, text), c.mAnswer);
    EXPECT_EQ(std::u16string(text.GetCString()), c.mText);
  }
  EXPECT_EQ(GetPointsCaptured(mAvatar), 0);
  mAvatar->mPointsCaptured = 3;
  EXPECT_EQ(GetPointsCaptured(mAvatar), 3);
  EXPECT_EQ(GetPointsCaptured(MakeAvatar(false)), 0);
  // Without a local human pilot there is no text.
  mAvatar->mBrain = nullptr;
  ZUString text(u"-");
  EXPECT_EQ(mAvatar->GetMemberVarAsString(u"Stats.mWingmanCount", text), 0);
  // The brain goes back so that the teardown finds the avatar as the fixture set it up.
  mAvatar->mBrain = static_cast<ZOLocalBrainInterface*>(static_cast<ZOLocalBrain*>(mBrain));
}
