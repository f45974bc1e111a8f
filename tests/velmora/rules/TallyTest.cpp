// The survival tally: its stages on the real clock, the bonus lines, the best scores per ship
// kind, the rank and its texts, and the statistics it leaves.
#include <gtest/gtest.h>

#include "engine/net/NetRole.h"
#include "foundation/io/IniCache.h"
#include "tests/velmora/rules/SurvivalFixture.h"

// Plays a survival tally from known inputs and checks what it leaves in the avatar's score, the
// pilot's permanent stats and the profile. GameOf1000 sets the inputs, StartScoreTally turns them
// into totals, and Tick or AdvanceTally then moves the stage on once the clock passes
// mTimeToSwitchStage, until it is back at 0. Some tests set the stage and its switch time by hand
// to reach a single step. The clock and the net play type outlive a test body, so TearDown puts
// both back.
class TallyTest : public ZTSurvivalTest
{
public:
  void SetUp() override
  {
    ZTSurvivalTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // before mSurvival is used.
    if (HasFatalFailure())
      return;
    mSavedTotalTime = gTotalTime;
    // Halves and whole numbers are exact in a float, so the clock steps in the tests land exactly
    // on or beside a switch time.
    mSurvival->mDurationBetweenLightAndTally = 0.5f;
    mSurvival->mDurationOfTally = 2.0f;
    mSurvival->mShipBonusMultiplier[0] = 0.5f;
    mSurvival->mAccuracyBonusMultiplier = 2.0f;
    // A level's position in the list is its rank: 2000 points reach 1000 but not 5000, which is
    // rank 1.
    for (uint32 level : {0u, 1000u, 5000u})
      mSurvival->mRankPointLevels.Append(level);
  }
  void TearDown() override
  {
    gTotalTime = mSavedTotalTime;
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    ZTSurvivalTest::TearDown();
  }

  // A fighter pilot's game of 1000 points in which inHits of 4 shots hit.
  SkirmishLocalHumanBrain* GameOf1000(int32 inHits)
  {
    SkirmishLocalHumanBrain* brain = LocalHuman();
    brain->mAvatar->mCompoundScore = 1000;
    mSurvival->mPlayerShipIndex = 0;
    // Without hits no shots are recorded either, so GameOf1000(0) is a game in which nothing was
    // fired, not one of four misses.
    mSurvival->mSurvivalStats.mTriggerID = inHits > 0 ? 4 : 0;
    mSurvival->mSurvivalStats.mShotsHit = inHits;
    return brain;
  }

  float mSavedTotalTime = 0.0f;
};

TEST_F(TallyTest, TheLinesLightCountAndSettleStageByStage)
{
  SkirmishLocalHumanBrain* brain = GameOf1000(1);
  // The clock must be set before the start, because the first switch time counts from it: 8.0 +
  // 0.5 = 8.5.
  gTotalTime = 8.0f;
  mSurvival->StartScoreTally();
  EXPECT_EQ(mSurvival->mTotalGameTally, 1000);
  // The ship bonus is 1000 x 0.5 = 500; the accuracy bonus is 1000 x 1/4 x 2.0 = 500.
  EXPECT_EQ(mSurvival->mTotalShipTally, 500);
  EXPECT_EQ(mSurvival->mTotalAccuracyTally, 500);
  // The avatar gets the full score at the start; the stages only count up the displayed lines.
  EXPECT_EQ(brain->mAvatar->mCompoundScore, 2000);
  const struct
  {
    float mClock;
    int32 mStage;
    int32 mGame, mShip, mAccuracy;
  } steps[] = {
      {8.5f, 1, 0, 0, 0},      // the switch time itself is not past
      {8.75f, 2, 0, 0, 0},     // counting the game score until 10.75
      {9.75f, 2, 500, 0, 0},   // half way
      {11.0f, 3, 1000, 0, 0},  // settled, the ship line lit
      {11.75f, 4, 1000, 0, 0},
      {12.75f, 4, 1000, 250, 0},
      {14.0f, 5, 1000, 500, 0},
      {14.75f, 6, 1000, 500, 0},
      {15.25f, 6, 1000, 500, 125},
      {17.0f, 0, 1000, 500, 500},  // finished
  };
  // Each switch time runs from the tick that made the switch, not from the time that was due. The
  // tick at 8.75 passes 8.5, so counting ends at 8.75 + 2.0 = 10.75. At 15.25 the accuracy line,
  // begun at 14.75, is a quarter through: 500 x 0.5 / 2.0 = 125.
  for (const auto& step : steps)
  {
    SCOPED_TRACE(step.mClock);
    gTotalTime = step.mClock;
    mSurvival->Tick();
    EXPECT_EQ(mSurvival->mTallyStage, step.mStage);
    EXPECT_EQ(mSurvival->mGameTally, step.mGame);
    EXPECT_EQ(mSurvival->mShipTally, step.mShip);
    EXPECT_EQ(mSurvival->mAccuracyTally, step.mAccuracy);
  }
  EXPECT_EQ(brain->mAvatar->mCompoundScore, 2000);
  EXPECT_EQ(brain->mPermaStats.mRecentSurvivalScore, 2000);
  EXPECT_EQ(brain->mPermaStats.mRecentSurvivalShipIndex, 0);
  // Ship index and stats kind differ: ship index 0 keeps its best score under kind 1.
  EXPECT_EQ(brain->mPermaStats.mPerShipStats[1].mSurvivalScore, 2000u);
  EXPECT_EQ(mSurvival->mIsNewHighScore, 1);
  EXPECT_EQ(mSurvival->mLastRankIndex, 1);
  EXPECT_EQ(mProfile->CountOf("UnlockAchievement"), 1);
  // Further ticks leave the finished tally alone.
  gTotalTime = 30.0f;
  mSurvival->Tick();
  EXPECT_EQ(mSurvival->mTallyStage, 0);
}

TEST_F(TallyTest, AZeroBonusLinePassesAtOnce)
{
  GameOf1000(0);
  gTotalTime = 1.0f;
  mSurvival->StartScoreTally();
  EXPECT_EQ(mSurvival->mTotalAccuracyTally, 0);
  // Stage 5 is the lit accuracy line, put just before its count with the switch overdue.
  mSurvival->mTallyStage = 5;
  mSurvival->mTimeToSwitchStage = 0.5f;
  mSurvival->AdvanceTally(1.0f);
  EXPECT_EQ(mSurvival->mTallyStage, 6);
  // An empty line gets no counting time: the switch time is the current clock, 1.0, instead of 1.0
  // + 2.0, so the next later tick finishes.
  EXPECT_FLOAT_EQ(mSurvival->mTimeToSwitchStage, 1.0f);
  mSurvival->AdvanceTally(1.25f);
  EXPECT_EQ(mSurvival->mTallyStage, 0);
}

TEST_F(TallyTest, ATallyWithoutDurationCountsItsLineAtOnce)
{
  GameOf1000(1);
  mSurvival->mDurationOfTally = 0.0f;
  mSurvival->StartScoreTally();
  mSurvival->mTallyStage = 2;
  mSurvival->mTimeToSwitchStage = 5.0f;
  // The clock is still before the switch time of 5.0, so the full 1000 must come from the count
  // itself, where a zero duration gives no fraction to work with.
  mSurvival->AdvanceTally(4.0f);
  EXPECT_EQ(mSurvival->mGameTally, 1000);
}

TEST_F(TallyTest, RanksAndTheirTexts)
{
  const struct
  {
    uint32 mScore;
    int32 mRank;
    const char16_t* mNextKey;  // null: no next rank
    const char16_t* mNextScore;
  } cases[] = {{999, 0, u"Rank1", u"1000"}, {1000, 1, u"Rank2", u"5000"}, {7000, 2, nullptr, u""}};
  // A level is reached at its exact score: 999 is rank 0 and 1000 is rank 1. The top rank leaves
  // both next-rank texts empty.
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mScore);
    mSurvival->SetRank(c.mScore);
    EXPECT_EQ(mSurvival->mLastRankIndex, c.mRank);
    EXPECT_TRUE(mSurvival->mLastRankName ==
                gIniCache.GetLocalizedString(ZUString::Format(u"Rank%d", c.mRank).GetCString()));
    EXPECT_TRUE(mSurvival->mNextRankName ==
                (c.mNextKey ? gIniCache.GetLocalizedString(c.mNextKey) : ZUString()));
    EXPECT_TRUE(mSurvival->mNextRankScore == ZUString(c.mNextScore));
  }
  // With no levels at all, the rank falls back to 0.
  mSurvival->mRankPointLevels.Reset();
  EXPECT_EQ(mSurvival->GetRankIndex(500), 0);
}

TEST_F(TallyTest, TheBestScorePerKindAndTheRankFromTheBestOfAllKinds)
{
  const struct
  {
    const char* mName;
    int32 mShipIndex;
    int32 mKind;
    uint32 mPreviousBest;
    uint32 mOtherKindBest;  // kind 4's
    int32 mNewHighScore;
    uint32 mBestAfter;
    int32 mRank;
  } cases[] = {
      {"equal to the best is not a new one", 0, 1, 2000, 0, 0, 2000, 1},
      {"a bomber's game is kind 0", 1, 0, 100, 0, 1, 2000, 1},
      {"the flagship kind 2", 2, 2, 0, 0, 1, 2000, 1},
      {"the missile frigate kind 5", 3, 5, 9000, 0, 0, 9000, 2},
      {"another kind's best sets the rank", 0, 1, 0, 6000, 1, 2000, 2},
  };
  // The flag has to be cleared as well as set: the frigate row expects 0 right after the flagship
  // row left 1.
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishLocalHumanBrain* brain = LocalHuman();
    mSurvival->mPlayerShipIndex = c.mShipIndex;
    brain->mPermaStats.mPerShipStats[c.mKind].mSurvivalScore = c.mPreviousBest;
    brain->mPermaStats.mPerShipStats[4].mSurvivalScore = c.mOtherKindBest;
    // The final score is the sum of the three totals, 1500 + 300 + 200 = 2000, whatever the avatar
    // held before.
    mSurvival->mTotalGameTally = 1500;
    mSurvival->mTotalShipTally = 300;
    mSurvival->mTotalAccuracyTally = 200;
    mSurvival->mRankRequiredForAchievement = 2;
    // The profile's call count carries over from row to row, so only the difference belongs to
    // this one.
    const int32 before = mProfile->CountOf("UnlockAchievement");
    mSurvival->FinishTally();
    EXPECT_EQ(brain->mAvatar->mCompoundScore, 2000);
    EXPECT_EQ(mSurvival->mIsNewHighScore, c.mNewHighScore);
    EXPECT_EQ(brain->mPermaStats.mPerShipStats[c.mKind].mSurvivalScore, c.mBestAfter);
    EXPECT_EQ(mSurvival->mLastRankIndex, c.mRank);
    EXPECT_EQ(mProfile->CountOf("UnlockAchievement") - before, c.mRank >= 2 ? 1 : 0);
  }
}

TEST_F(TallyTest, SwitchScoresReadsTheFourKinds)
{
  SkirmishLocalHumanBrain* brain = LocalHuman();
  // Each kind gets a different score, so a field read from the wrong kind shows up: kind 5 holds
  // 600.
  for (int32 kind = 0; kind < 6; ++kind)
    brain->mPermaStats.mPerShipStats[kind].mSurvivalScore = 100u * (kind + 1);
  mSurvival->SwitchScores();
  EXPECT_EQ(mSurvival->mFlagshipScore, 300u);
  EXPECT_EQ(mSurvival->mFighterScore, 200u);
  EXPECT_EQ(mSurvival->mBomberScore, 100u);
  EXPECT_EQ(mSurvival->mMissileScore, 600u);
}

TEST_F(TallyTest, OnlyTheAuthorityTallies)
{
  SkirmishLocalHumanBrain* brain = GameOf1000(1);
  mEngine->mNetPlayType = ENPT_Client;
  mSurvival->StartScoreTally();
  EXPECT_EQ(mSurvival->mTallyStage, 0);
  EXPECT_EQ(brain->mAvatar->mCompoundScore, 1000);
  // A running stage with an overdue switch is forced here, to show that AdvanceTally refuses on a
  // client by itself and doesn't rely on StartScoreTally having refused.
  mSurvival->mTallyStage = 2;
  mSurvival->mTimeToSwitchStage = 0.0f;
  mSurvival->AdvanceTally(5.0f);
  EXPECT_EQ(mSurvival->mTallyStage, 2);
}

// Stage 6 is the last one, so this step runs the finish with no pilot to take the score or stats;
// the 10 points then count as no new best.
TEST_F(TallyTest, WithoutALocalHumanTheTallyStillEnds)
{
  mSurvival->mTotalGameTally = 10;
  mSurvival->mTallyStage = 6;
  mSurvival->mTimeToSwitchStage = 0.0f;
  mSurvival->AdvanceTally(1.0f);
  EXPECT_EQ(mSurvival->mTallyStage, 0);
  EXPECT_EQ(mSurvival->mIsNewHighScore, 0);
}
