// The timed enemy spawner: the interval (count over time), the strict time test, the templates in
// turn and then the first, its bots' player-attack state, the end one interval after the last
// bot, counters that outlive a run, and the mends for no time and an offset outside the list; the
// two start assertions.
#include <gtest/gtest.h>

#include "tests/velmora/rules/SpawnFixture.h"

class TimedSpawnerTest : public ZTSpawnTest
{
public:
  void SetUp() override
  {
    ZTSpawnTest::SetUp();
    if (HasFatalFailure())
      return;
    mSpawner = Op<ZOSOTimedEnemySpawner>();
    mSpawner->mListOfEnemiesToSpawn.Append(mShipA);
    mSpawner->mListOfEnemiesToSpawn.Append(mShipB);
    mSpawner->mSpawnPoint = Generator(ZCVector3(0.0f, 50.0f, 0.0f), 32768);
    mSpawner->mNumberOfEnemiesToSpawn = 4;
    mSpawner->mTimeToSpawnEnemies = 2.0f;
  }

  // Any input at inClock starts the run.
  void Start(float inClock)
  {
    gGameTime = inClock;
    Fire(mSpawner, 1);
    StartRun(mSpawner, nullptr);
  }

  ZOSOTimedEnemySpawner* mSpawner = nullptr;
};

TEST_F(TimedSpawnerTest, TheIntervalIsTheCountOverTheTime)
{
  const struct
  {
    int32 mCount;
    float mTime;
    float mInterval;
  } cases[] = {{4, 2.0f, 2.0f}, {4, 8.0f, 0.5f}, {3, 4.0f, 0.75f}, {4, 0.0f, 0.0f}, {4, -1.0f, 0.0f}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mTime);
    mSpawner->mNumberOfEnemiesToSpawn = c.mCount;
    mSpawner->mTimeToSpawnEnemies = c.mTime;
    Start(10.0f);
    EXPECT_FLOAT_EQ(mSpawner->mSpawnInterval, c.mInterval);
    EXPECT_FLOAT_EQ(mSpawner->mTimeToSpawn, 10.0f + c.mInterval);
  }
}

TEST_F(TimedSpawnerTest, TemplatesInTurnThenTheFirstAndTheEndOneIntervalLater)
{
  Start(0.0f);
  // The time test is strict: at exactly 2.0 nothing spawns yet.
  EXPECT_FALSE(Frame(2.0f).mFinished);
  EXPECT_TRUE(Bots().empty());
  for (float clock : {2.1f, 4.2f, 6.3f, 8.4f})
  {
    const FrameResult frame = Frame(clock);
    EXPECT_FALSE(frame.mFinished);
    EXPECT_TRUE(frame.mOutputs.empty());
  }
  ASSERT_EQ(BotShipTemplates(), (std::vector<const ZEEntity*>{mShipA, mShipB, mShipA, mShipA}));
  for (const ZOAvatar* bot : Bots())
  {
    EXPECT_FLOAT_EQ(bot->mMainEntity->mLocation.mY, 50.0f);
    EXPECT_EQ(bot->mMainEntity->mRotation.mYaw, 32768);
  }
  EXPECT_EQ(mMaster->mAIBrains.GetLength(), 4);
  EXPECT_FALSE(Frame(10.39f).mFinished);
  const FrameResult last = Frame(10.5f);
  EXPECT_TRUE(last.mFinished);
  EXPECT_EQ(last.mOutputs, std::vector<int32>{0});

  // The counters belong to the node: a second run ends at its first due frame.
  Start(20.0f);
  const FrameResult again = Frame(22.5f);
  EXPECT_TRUE(again.mFinished);
  EXPECT_EQ(Bots().size(), 4u);
}

// Whatever state its brain was made with, a dripped bot attacks the players and carries no name.
TEST_F(TimedSpawnerTest, ItsBotsAttackThePlayersAndCarryNoName)
{
  static_cast<SkirmishLocalAIBrain*>(mSurvival->mAIBrainTemplate)->mCurrentState = ESBS_Wander;
  Start(0.0f);
  Frame(2.1f);
  const std::vector<ZOAvatar*> bots = Bots();
  ASSERT_EQ(bots.size(), 1u);
  const SkirmishLocalAIBrain* brain = ZFGetSkirmishLocalAIBrain(bots[0]);
  ASSERT_NE(brain, nullptr);
  EXPECT_EQ(brain->mCurrentState, ESBS_PlayerAttack);
  EXPECT_EQ(bots[0]->mPlayerName.GetStringLength(), 0);
  EXPECT_TRUE(mMaster->mAIBrains.Contains(const_cast<SkirmishLocalAIBrain*>(brain)));
}

TEST_F(TimedSpawnerTest, NoTimeSpawnsEveryFrameAndAStrayOffsetStartsTheListAgain)
{
  mSpawner->mTimeToSpawnEnemies = 0.0f;
  mSpawner->mSpawnOffset = 7;
  Start(1.0f);
  for (float clock : {1.01f, 1.02f, 1.03f, 1.04f})
    Frame(clock);
  EXPECT_EQ(BotShipTemplates(), (std::vector<const ZEEntity*>{mShipA, mShipB, mShipA, mShipA}));
  EXPECT_TRUE(Frame(1.05f).mFinished);
}

TEST_F(TimedSpawnerTest, ARefusedAvatarIsTriedAgainNextFrame)
{
  Start(0.0f);
  ZOObject* avatarTemplate = mSurvival->mAvatarTemplate;
  mSurvival->mAvatarTemplate = nullptr;
  {
    ZTestLogCapture log;
    Frame(3.0f);
    const std::vector<std::u16string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"Failed to spawn AI avatar"), lines.end());
  }
  EXPECT_EQ(mSpawner->mEnemiesSpawned, 0);
  mSurvival->mAvatarTemplate = avatarTemplate;
  Frame(3.1f);
  EXPECT_EQ(mSpawner->mEnemiesSpawned, 1);
  EXPECT_EQ(Bots().size(), 1u);
}

TEST_F(TimedSpawnerTest, NothingOrNowhereToSpawnStopsTheStartAndRunsNothing)
{
  const struct
  {
    bool mEmptyList;
    const char* mText;
  } cases[] = {
      {true, "A timed Enemy spawner has an empty list of enemies. It doesn't know what to spawn!!!!"},
      {false, "A timed Enemy spawner has no spawn point assigned. Where is it supposed to spawn enemies???"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mText);
    ZOSOTimedEnemySpawner* spawner = Op<ZOSOTimedEnemySpawner>();
    spawner->mNumberOfEnemiesToSpawn = 2;
    spawner->mTimeToSpawnEnemies = 1.0f;
    if (c.mEmptyList)
      spawner->mSpawnPoint = mSpawner->mSpawnPoint;
    else
      spawner->mListOfEnemiesToSpawn.Append(mShipA);
    sFatal.clear();
    spawner->FireInput(&mEnv, 0);
    ASSERT_EQ(sFatal.size(), 1u);
    const std::u16string text(c.mText, c.mText + std::char_traits<char>::length(c.mText));
    EXPECT_NE(sFatal[0].find(text), std::u16string::npos);
    EXPECT_TRUE(mEnv.mSustainedStrudelOperationInstances.IsEmpty());
  }
}

TEST_F(TimedSpawnerTest, AClientSpawnsNothing)
{
  mEngine->mNetPlayType = ENPT_Client;
  Start(0.0f);
  EXPECT_FALSE(Frame(100.0f).mFinished);
  EXPECT_TRUE(Bots().empty());
}
