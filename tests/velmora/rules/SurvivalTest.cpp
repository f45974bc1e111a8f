// Survival rules: lives and extra lives, the end of the game, spawn invulnerability, enemies scaled
// by their modifiers, numbered shots and the accuracy bonus of the leaderboard score.
#include <gtest/gtest.h>

#include "engine/world/InventoryDepot.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "tests/velmora/rules/SurvivalFixture.h"
#include "velmora/rules/GameDepots.h"

using SurvivalTest = ZTSurvivalTest;

// Lives beyond three become the avatar's extra lives and never go below zero: 5 gives 2, 4 gives
// 1, and both 3 and 1 give 0.
TEST_F(SurvivalTest, StartGameGivesTheLivesAndStopsTheClock)
{
  // The player on the second controller (the first slot empty) is the first local player too.
  const struct
  {
    int32 mMaxLives;
    int32 mExtraLives;  // shown beyond the three icons
    // For slot 1, Pilot leaves slot 0 null, so StartGame has to skip empty slots to find the
    // player.
    int32 mSlot;
  } cases[] = {{5, 2, 0}, {4, 1, 1}, {3, 0, 0}, {1, 0, 1}, {5, 2, 1}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.mMaxLives << " slot " << c.mSlot);
    SkirmishShip* ship = Pilot(true, c.mSlot);
    SkirmishAvatar* avatar = AvatarOf(ship);
    // The scores, pickups, extra-life level and tallies are given leftovers from an earlier game,
    // so the zeros below can only come from StartGame.
    avatar->mCompoundScore = 700;
    avatar->mScore = 7;
    avatar->mPowerupCount = 3;
    mSurvival->mMaxLives = c.mMaxLives;
    mSurvival->mCurrentScoreLevelForExtraLives = 2;
    mSurvival->mTotalGameTally = 9;
    mSurvival->mAccuracyTally = 9;
    mSurvival->StartGame();
    EXPECT_FALSE(mSurvival->mIsTimeRunning);
    EXPECT_EQ(mSurvival->mLivesLeft, c.mMaxLives);
    EXPECT_EQ(avatar->mExtraSurvivalLives, c.mExtraLives);
    EXPECT_EQ(avatar->mCompoundScore, 0);
    EXPECT_EQ(avatar->mScore, 0);
    EXPECT_EQ(avatar->mPowerupCount, 0);
    EXPECT_EQ(mSurvival->mCurrentScoreLevelForExtraLives, 0);
    EXPECT_EQ(mSurvival->mTotalGameTally, 0);
    EXPECT_EQ(mSurvival->mAccuracyTally, 0);
  }
}

// HandleShipDied is called directly, without destroying the ship, so one ship can die again and
// again.
TEST_F(SurvivalTest, EachHumanDeathCostsALifeUntilTheLastEndsTheGame)
{
  SkirmishShip* ship = Pilot(true);
  SkirmishShip* bot = Pilot(false);
  mSurvival->mLivesLeft = 5;
  AvatarOf(ship)->mExtraSurvivalLives = 2;
  // A death takes one life and, while there are any, one extra life as well: from 5 and 2 to 4 and
  // 1, then 3 and 0. After that the extra lives stay at zero while the lives go on falling.
  const struct
  {
    int32 mLives;
    int32 mExtraLives;
  } steps[] = {{4, 1}, {3, 0}, {2, 0}, {1, 0}, {0, 0}};
  for (const auto& step : steps)
  {
    SCOPED_TRACE(step.mLives);
    // Cleared before each death, so the 1 expected below is set anew and not left from the step
    // before.
    mSurvival->mShouldPlayerSpawnInvul = 0;
    mSurvival->HandleShipDied(ship);
    EXPECT_EQ(mSurvival->mLivesLeft, step.mLives);
    EXPECT_EQ(AvatarOf(ship)->mExtraSurvivalLives, step.mExtraLives);
    EXPECT_EQ(mSurvival->mShouldPlayerSpawnInvul, 1);
    // Even the step that reaches zero lives leaves the game running: the count is of ships still
    // to come, and the last one has yet to be flown.
    EXPECT_EQ(mSurvival->mGameStage, 1);
  }
  // A bot's death costs nothing.
  mSurvival->HandleShipDied(bot);
  mSurvival->HandleShipDied(nullptr);
  // The lives are already at zero here, so if the bot's or the null ship's death had counted, the
  // game would have ended.
  EXPECT_EQ(mSurvival->mGameStage, 1);
  // With no life left the next death ends the game for the enemy faction.
  mSurvival->HandleShipDied(ship);
  EXPECT_EQ(mSurvival->mGameStage, 2);
  EXPECT_EQ(mSurvival->mGameEndReason, 4);
  // The name is that of the second team, set in SetUp, and the winning faction is the logic's AI
  // faction.
  EXPECT_TRUE(mSurvival->mWinnerName == ZUString(u"Kethrin"));
  EXPECT_EQ(mSurvival->mWinnerFaction, 2);
  // The death that ends the game takes nothing more, so the count does not go negative.
  EXPECT_EQ(mSurvival->mLivesLeft, 0);
}

TEST_F(SurvivalTest, WithoutAnEnemyTeamTheGameEndsNamingNoWinner)
{
  SkirmishShip* ship = Pilot(true);
  // With the team list empty there is no second team to take a name from. The game must still end
  // for the same reason, with the winner's name left empty.
  mSurvival->mTeams.Reset();
  ZOUIScreen* menu = ZFCreateObjectOfClass<ZOUIScreen>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  mSurvival->mHostGameEndedMenu = menu;
  mSurvival->mLivesLeft = 0;
  mSurvival->HandleShipDied(ship);
  EXPECT_EQ(mSurvival->mGameEndReason, 4);
  EXPECT_EQ(mSurvival->mWinnerName.GetLength(), 0);
  // The ended menu waits for the ending sequence and is kept for it.
  EXPECT_EQ(mSurvival->mGameEndedMenu, nullptr);
  EXPECT_EQ(mSurvival->mHostGameEndedMenu, menu);
}

// The level counts the thresholds already passed and so points to the next one to test. A score of
// 6000 passes 1000 and 5000 in one call, taking the level from 0 to 2 and the lives from 3 to 5.
TEST_F(SurvivalTest, ExtraLivesComeForEveryThresholdPassedInOneCheck)
{
  const struct
  {
    const char* mName;
    // Picks the threshold list: 0 is the fighter's, 1 the bomber's. The same 1000 points earn a
    // life with the first and nothing with the second, whose threshold is 2000. An index without a
    // list earns nothing.
    int32 mShipIndex;
    bool mHuman;
    int32 mScore;
    int32 mLives;
    int32 mLevel;
    // The lives start at three, so each life earned is one more than the icons show and also adds
    // an extra life.
    int32 mExtraLives;
  } cases[] = {
      {"one score passes both fighter thresholds", 0, true, 6000, 5, 2, 2},
      {"exactly the first threshold", 0, true, 1000, 4, 1, 1},
      {"below the first", 0, true, 999, 3, 0, 0},
      {"the bomber list", 1, true, 1000, 3, 0, 0},
      {"the bomber list passed", 1, true, 2000, 4, 1, 1},
      {"no list for another index", 7, true, 90000, 3, 0, 0},
      {"bots never earn lives", 0, false, 6000, 3, 0, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // The lists outlive a pass of the loop, so they are emptied before the thresholds are appended
    // again.
    mSurvival->mFighterScoreLevelsForExtraLives.Reset();
    mSurvival->mFighterScoreLevelsForExtraLives.Append(1000);
    mSurvival->mFighterScoreLevelsForExtraLives.Append(5000);
    mSurvival->mBomberScoreLevelsForExtraLives.Reset();
    mSurvival->mBomberScoreLevelsForExtraLives.Append(2000);
    mSurvival->mPlayerShipIndex = c.mShipIndex;
    mSurvival->mCurrentScoreLevelForExtraLives = 0;
    mSurvival->mLivesLeft = 3;
    SkirmishShip* ship = Pilot(c.mHuman);
    ship->mAvatar->mCompoundScore = c.mScore;
    mSurvival->OnAvatarScoreChanged(ship->mAvatar);
    EXPECT_EQ(mSurvival->mLivesLeft, c.mLives);
    EXPECT_EQ(mSurvival->mCurrentScoreLevelForExtraLives, c.mLevel);
    EXPECT_EQ(AvatarOf(ship)->mExtraSurvivalLives, c.mExtraLives);
    // The same score again earns nothing more.
    mSurvival->OnAvatarScoreChanged(ship->mAvatar);
    // The level has moved past the thresholds already paid for, which is what keeps a repeated
    // score from paying twice.
    EXPECT_EQ(mSurvival->mLivesLeft, c.mLives);
  }
}

// The result is the score plus two bonuses, each cut to a whole number by itself. For 333 points
// the ship bonus is 166.5, cut to 166, and a third of the shots hitting at a multiplier of 2 gives
// 222, so 721 in all.
TEST_F(SurvivalTest, LeaderboardScoreAddsTheTruncatedShipAndAccuracyBonuses)
{
  const struct
  {
    const char* mName;
    int32 mScore;
    int32 mShipIndex;
    int32 mShots;
    int32 mHits;
    int64 mExpected;
  } cases[] = {
      {"a quarter of the shots hit", 1000, 0, 4, 1, 2000},
      {"no shots: no accuracy bonus", 1000, 0, 0, 0, 1500},
      {"bonuses truncate", 333, 0, 3, 1, 333 + 166 + 222},
      {"a ship index outside the kinds earns no ship bonus", 1000, 4, 4, 1, 1500},
      {"a negative index too", 1000, -1, 4, 1, 1500},
  };
  SkirmishShip* ship = Pilot(true);
  // Only kind 0 is given a multiplier here. Indices 4 and -1 must be caught before the array is
  // read; they leave 1000 points plus the accuracy bonus of 500.
  mSurvival->mShipBonusMultiplier[0] = 0.5f;
  mSurvival->mAccuracyBonusMultiplier = 2.0f;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ship->mAvatar->mCompoundScore = c.mScore;
    mSurvival->mPlayerShipIndex = c.mShipIndex;
    // The next trigger number doubles as the count of shots fired, since numbering starts at zero.
    // With no shots the accuracy counts as zero instead of dividing by zero.
    mSurvival->mSurvivalStats.mTriggerID = c.mShots;
    mSurvival->mSurvivalStats.mShotsHit = c.mHits;
    EXPECT_EQ(mSurvival->GetLeaderboardScore(ship->mAvatar), c.mExpected);
  }
  mSurvival->mSurvivalStats.mTriggerID = 10;
  mSurvival->mSurvivalStats.mShotsHit = 4;
  EXPECT_FLOAT_EQ(mSurvival->GetAccuracy(), 0.4f);
}

TEST_F(SurvivalTest, OnlyAHumansShotsAreNumberedAndEachHitsOnce)
{
  SkirmishShip* human = Pilot(true);
  SkirmishShip* bot1 = Pilot(false);
  SkirmishShip* bot2 = Pilot(false);
  // Asking for a bot or for no ship returns -1 and leaves the counter alone, so their fire cannot
  // lower the player's accuracy.
  EXPECT_EQ(mSurvival->NextShotTriggerID(bot1), -1);
  EXPECT_EQ(mSurvival->NextShotTriggerID(nullptr), -1);
  EXPECT_EQ(mSurvival->mSurvivalStats.mTriggerID, 0);

  // Two guns fired in one volley share one number; their bullets strike two bots.
  AddMuzzle(human, ZCVector3(1.0f, 0.0f, 0.0f));
  AddMuzzle(human, ZCVector3(1.0f, 1.0f, 0.0f));
  SkirmishFighterGun* gun = GiveGun(human, MakeFighterGun(MakeBulletTemplate(), 0.0f));
  // The second gun needs its own entries: the bullet template and the muzzle index appended below
  // go with it.
  gun->mStyleLevels[0].mNumberOfGunsToFire = 2;
  gun->mStyleLevels[0].mBulletsToUse.Append(MakeBulletTemplate());
  gun->mStyleLevels[0].mMuzzlesToUse.Append(1);
  gun->Use(human);
  std::vector<SkirmishBullet*> volley = Bullets();
  ASSERT_EQ(volley.size(), 2u);
  EXPECT_EQ(volley[0]->mTriggerID, 0);
  EXPECT_EQ(volley[1]->mTriggerID, 0);
  // The volley moved the counter on by one, not two, so it weighs as a single shot in the
  // accuracy.
  EXPECT_EQ(mSurvival->mSurvivalStats.mTriggerID, 1);
  bot1->mCanBlock = 1;
  bot2->mCanBlock = 1;
  volley[0]->HandleImpact(bot1, nullptr);
  volley[1]->HandleImpact(bot2, nullptr);
  // Both bullets struck, but they carry the same number, so the second impact is a repeat and adds
  // nothing.
  EXPECT_EQ(mSurvival->mSurvivalStats.mShotsHit, 1);

  // Out of order, a repeat, the human's own ship and an unnumbered bullet.
  SkirmishBullet* bullet = ZFCreateObjectOfClass<SkirmishBullet>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  // The list starts as 0 from the volley. 5 is added, then 3; the second 5 is a repeat even though
  // it strikes another ship; 7 strikes the human's own ship and -1 is unnumbered; 4 is new. That
  // makes four hits.
  const struct
  {
    int32 mID;
    SkirmishShip* mTarget;
    int32 mHits;
  } hits[] = {{5, bot1, 2}, {3, bot2, 3}, {5, bot2, 3}, {7, human, 3}, {-1, bot1, 3}, {4, bot1, 4}};
  for (const auto& h : hits)
  {
    bullet->mTriggerID = h.mID;
    mSurvival->RecordShotHit(bullet, h.mTarget);
    EXPECT_EQ(mSurvival->mSurvivalStats.mShotsHit, h.mHits) << h.mID;
  }
  // The numbers are kept in ascending order however they arrive: 3 and 4 came after 5 and were put
  // in before it.
  const ZUArray<ZPInt>& ids = mSurvival->mSurvivalStats.mShotHitTriggerIDs;
  ASSERT_EQ(ids.GetLength(), 4);
  EXPECT_EQ(ids[0], 0);
  EXPECT_EQ(ids[1], 3);
  EXPECT_EQ(ids[2], 4);
  EXPECT_EQ(ids[3], 5);
}

// The speed modifier scales both air speed and acceleration, and the damage modifier multiplies
// what the ship already has, 1.5 times 2 giving 3. Health is filled to the new maximum, so the
// enemy does not start out wounded.
TEST_F(SurvivalTest, EnemiesAreScaledByTheirOwnModifiers)
{
  const struct
  {
    // A rate of fire divides the time between shots: 0.5 at a rate of 2 becomes 0.25. Zero and
    // negative rates leave the interval as it was.
    float mRateOfFire;
    float mInterval;  // the gun's time between shots afterwards
  } cases[] = {{2.0f, 0.25f}, {0.0f, 0.5f}, {-1.0f, 0.5f}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mRateOfFire);
    SkirmishShip* ship = Pilot(false);
    SkirmishFighterGun* gun = GiveGun(ship, MakeFighterGun(MakeBulletTemplate(), 0.5f));
    ship->mAirSpeed = 10.0f;
    ship->mAirAccel = 4.0f;
    ship->mDamageModifier = 1.5f;
    ship->mSurvivalSpeedModifier = 3.0f;
    ship->mSurvivalHealthModifier = 2.0f;
    ship->mSurvivalDamageModifier = 2.0f;
    ship->mSurvivalRateOfFireModifier = c.mRateOfFire;
    SkirmishSurvivalGameLogic::ApplySurvivalModifiers(ship);
    EXPECT_FLOAT_EQ(ship->mAirSpeed, 30.0f);
    EXPECT_FLOAT_EQ(ship->mAirAccel, 12.0f);
    EXPECT_FLOAT_EQ(ship->mMaxHealth, 200.0f);
    EXPECT_FLOAT_EQ(ship->mHealth, 200.0f);
    EXPECT_FLOAT_EQ(ship->mDamageModifier, 3.0f);
    EXPECT_FLOAT_EQ(gun->mTimeBetweenShots, c.mInterval);
  }
}

// A tick turns the pending request into running invulnerability: it clears the request, stamps the
// time and marks the ship. Later ticks compare the clock with that stamp.
TEST_F(SurvivalTest, SpawnInvulnerabilityLastsItsDurationOnTheEngineClock)
{
  SkirmishShip* ship = Pilot(true);
  mSurvival->mSpawnInvulnerableDuration = 1.0f;
  mSurvival->mShouldPlayerSpawnInvul = 1;
  gGameTime = 200.0f;
  mSurvival->Tick();
  EXPECT_FALSE(ship->mIsDamageable);
  EXPECT_TRUE(ship->mShouldUseInvulnerableMaterial);
  EXPECT_EQ(mSurvival->mShouldPlayerSpawnInvul, 0);
  EXPECT_EQ(mSurvival->mDoesPlayerHaveTempInvul, 1);
  EXPECT_FLOAT_EQ(mSurvival->mPlayerSpawned, 200.0f);
  // Exactly the duration later it still holds.
  gGameTime = 201.0f;
  mSurvival->Tick();
  EXPECT_FALSE(ship->mIsDamageable);
  // The protection ends only once more than the duration has passed: 1.0 seconds still holds, 1.25
  // does not.
  gGameTime = 201.25f;
  mSurvival->Tick();
  EXPECT_TRUE(ship->mIsDamageable);
  EXPECT_FALSE(ship->mShouldUseInvulnerableMaterial);
  EXPECT_EQ(mSurvival->mDoesPlayerHaveTempInvul, 0);
}

// Entering the pause swaps the running and the saved time scale, and leaving it swaps them back.
// The two start out different, 0.25 and 1, so a missing swap would show. UpdatePauseMenu has to
// run after each change of the pause state.
TEST_F(SurvivalTest, ThePauseMenuRunsAtNormalSpeedAndGivesTheSlowMotionBack)
{
  gTimeScale = 0.25f;
  gSavedTimeScale = 1.0f;
  ZFSetGamePaused(1);
  mSurvival->UpdatePauseMenu();
  EXPECT_FLOAT_EQ(gTimeScale, 1.0f);
  EXPECT_FLOAT_EQ(gSavedTimeScale, 0.25f);
  ZFSetGamePaused(0);
  mSurvival->UpdatePauseMenu();
  EXPECT_FLOAT_EQ(gTimeScale, 0.25f);
  EXPECT_FLOAT_EQ(gSavedTimeScale, 1.0f);
}

TEST_F(SurvivalTest, OnlyAHumansScoreCandyCounts)
{
  SkirmishShip* human = Pilot(true);
  SkirmishShip* bot = Pilot(false);
  // The human's pickup is the one that counts; the bot's and the null ship's leave the total at 1.
  mSurvival->HandleScorePickup(human);
  mSurvival->HandleScorePickup(bot);
  mSurvival->HandleScorePickup(nullptr);
  EXPECT_EQ(mSurvival->mSurvivalStats.mScoreCandyPickups, 1);
  EXPECT_EQ(mSurvival->GetGameTypeIndex(), 3);
}

TEST_F(SurvivalTest, ScoresGoToTheBoardsOfTheShipPlayed)
{
  SkirmishShip* fighter = MakeShip();
  SkirmishShip* bomber = MakeShip();
  const struct
  {
    SkirmishShip* mTemplate;
    int32 mBoard;
  } boards[] = {{fighter, 5}, {bomber, 6}};
  // Each entry ties one ship template to one board, with different board numbers so that a post to
  // the wrong one can be told apart.
  for (const auto& b : boards)
  {
    ShipSpecificScoreboardInfo info;
    info.mShipTemplates.Append(b.mTemplate);
    ZCGameScoreboard board;
    board.mScoreboardID = b.mBoard;
    info.mScoreboards.Append(board);
    mSurvival->mShipSpecificScoreboards.Append(info);
  }
  SkirmishLocalHumanBrain* brain = LocalHuman();
  brain->mAvatar->mCompoundScore = 1000;
  // Kind 1 matches the ship index set below. The board is found by the ship's template but the
  // bonus by its index, so both have to be set before the scores are written.
  mSurvival->mShipBonusMultiplier[1] = 0.5f;
  MakeAvatar(false)->mCompoundScore = 50;  // a bot posts nothing

  mSurvival->WriteScoreboards();  // no ship chosen: nothing to post to
  EXPECT_EQ(mProfile->CountOf("PostLeaderboardScore"), 0);

  mSurvival->mPlayerShipTemplate = bomber;
  mSurvival->mPlayerShipIndex = 1;
  mSurvival->WriteScoreboards();
  // Exactly one post also shows that the bot's 50 points were left out.
  ASSERT_EQ(mProfile->CountOf("PostLeaderboardScore"), 1);
  for (const auto& call : mProfile->mCalls)
    if (call.mName == "PostLeaderboardScore")
    {
      EXPECT_EQ(call.mObject, brain->mAvatar);
      EXPECT_EQ(call.mArguments[0], 6);
      // 1000 points and the ship bonus of 500; no shots were fired, so there is no accuracy bonus.
      EXPECT_EQ(call.mArguments[2], 1500);
    }
}

TEST_F(SurvivalTest, TheEndingSequenceLeavesTheGamePaused)
{
  // The game starts out running, so the pause seen below is the handler's doing. TearDown lifts it
  // again for the next test.
  ZFSetGamePaused(0);
  EXPECT_TRUE(mSurvival->HandleEndingSequenceFinished());
  EXPECT_TRUE(ZFIsGamePaused());
}

TEST_F(SurvivalTest, TheSectorLoadShowsTheBestRankAndScores)
{
  SkirmishLocalHumanBrain* brain = LocalHuman();
  // The rank is the last level the best score reaches. 6000 reaches 5000 and gives index 2; the
  // 1200 in slot 5 alone would have given 1.
  for (uint32 level : {0u, 1000u, 5000u})
    mSurvival->mRankPointLevels.Append(level);
  brain->mPermaStats.mPerShipStats[5].mSurvivalScore = 1200;
  brain->mPermaStats.mPerShipStats[3].mSurvivalScore = 6000;  // not a survival kind, still a best
  mSurvival->PostSectorLoad();
  EXPECT_TRUE(mSurvival->mInSurvivalMode);
  EXPECT_EQ(mSurvival->mLastRankIndex, 2);
  // Slot 5 holds the missile's best, which is shown as its own score even though slot 3 set the
  // rank.
  EXPECT_EQ(mSurvival->mMissileScore, 1200u);
}

TEST_F(SurvivalTest, APlayingLogicParksTenOfEachRandomOrPlannedDepotTemplate)
{
  auto depotTemplate = [&](ZOClass* inClass) {
    ZEEntity* depot = static_cast<ZEEntity*>(
        ZFCreateObject(inClass, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    depot->SetFlags(EOF_IsTemplate);
    // The index of -1 means the template has no pool yet, so an index found later was given by the
    // pool.
    depot->mIndexInPool = -1;
    return depot;
  };
  const struct
  {
    ZEEntity* mTemplate;
    int32 mParked;
  } cases[] = {
      {depotTemplate(SkirmishRandomInventoryObjectDepot::sClass), 10},
      {depotTemplate(SkirmishPlannedInventoryObjectDepot::sClass), 10},
      {depotTemplate(ZEBaseInventoryObjectDepot::sClass), 0},  // only those exact classes
      {static_cast<ZEEntity*>(SkirmishRandomInventoryObjectDepot::sClass->mObjectTemplate), 0},  // the class's own
  };
  ZOParticleAndTemplatePool* pool = mUniverse->mParticleAndTemplatePool;
  ASSERT_NE(pool, nullptr);
  // The templates have to exist before this call, because making the logic is what parks the
  // copies.
  MakeGameLogic(SkirmishSurvivalGameLogic::sClass);
  for (const auto& c : cases)
  {
    const int32 index = c.mTemplate->mIndexInPool;
    // A template that was never pooled keeps an index outside the pool list, so it is counted as
    // zero without reading the array.
    const int32 parked = index >= 0 && index < pool->mPerTemplatePools.GetLength()
                             ? pool->mPerTemplatePools[index].mEntities.GetLength()
                             : 0;
    EXPECT_EQ(parked, c.mParked);
  }
}
