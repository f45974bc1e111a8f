// The spawn controller: groups in order and at random, the line a group stands on, the bots'
// states by their styles, the wave cleared only when its bots are gone, the pause and the end of
// the run, the survival cap, the disabled and stopped runs, and what it does with a missing wave,
// groups, spawn points or ships.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/velmora/rules/SpawnFixture.h"

class SpawnControllerTest : public ZTSpawnTest
{
public:
  void SetUp() override
  {
    ZTSpawnTest::SetUp();
    if (HasFatalFailure())
      return;
    mController = Op<ZOSOSpawnController>();
    mController->mIsEnabled = 1;
    mController->mTimeBetweenWaves = 5.0f;
    mWave = ZFCreateObjectOfClass<ZOSpawnWave>(ZUID(u"Wave", 2), mSpawnSector->GetAbsoluteContainer());
    mWave->mTotalNumberToSpawn = 1;
    mWave->mMinTimeToSpawn = 1.0f;
    mWave->mMaxTimeToSpawn = 1.0f;
    mKet = Generator(ZCVector3(80.0f, 0.0f, 0.0f));
  }

  ZOSpawnGroup* Group(std::vector<ZEEntity*> inShips, float inSeparation = 10.0f)
  {
    ZOSpawnGroup* group =
        ZFCreateObjectOfClass<ZOSpawnGroup>(ZUID(u"Group", 2), mSpawnSector->GetAbsoluteContainer());
    for (ZEEntity* ship : inShips)
    {
      group->mShipsInGroup.Append(ship);
      group->mAIStylePerShip.Append(2);
    }
    group->mSpawnSeperationDistance = inSeparation;
    return group;
  }

  // Links the pins and starts a run through the node's own instance data.
  void Start(int32 inWaveNumber = 3, ZOObject* inWave = nullptr, std::vector<ZOObject*> inPoints = {})
  {
    mWaveNumber = Int(mController, u"WaveNumber", inWaveNumber);
    Object(mController, u"WaveToSpawn", inWave ? inWave : mWave);
    ZOSVObjectArray* points = Var<ZOSVObjectArray>(mController, u"SpawnPoints");
    if (inPoints.empty())
      inPoints.push_back(mKet);
    for (ZOObject* point : inPoints)
      points->mDefaultObjects.Append(point);
    StartRun(mController, mController->CreateInstanceData(&mEnv));
  }

  // Every bot's ship destroyed.
  void KillBots()
  {
    for (ZOAvatar* bot : Bots())
      if (bot->mMainEntity)
        bot->mMainEntity->SetFlags(EOF_IsDestroyed);
  }

  ZOSOSpawnController* mController = nullptr;
  ZOSpawnWave* mWave = nullptr;
  ZEPlayerGenerator* mKet = nullptr;
  ZOSVInt* mWaveNumber = nullptr;
};

TEST_F(SpawnControllerTest, GroupsInOrderWrapAndRandomPicksAlsoAdvance)
{
  mWave->mSpawnGroups.Append(Group({mShipA}));
  mWave->mSpawnGroups.Append(Group({mShipB}));
  mWave->mTotalNumberToSpawn = 3;
  Start();
  // One group per due frame: at 0, then a second later each time.
  for (float clock : {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f})
  {
    const FrameResult frame = Frame(clock);
    EXPECT_FALSE(frame.mFinished);
    EXPECT_TRUE(frame.mOutputs.empty());
  }
  EXPECT_EQ(BotShipTemplates(), (std::vector<const ZEEntity*>{mShipA, mShipB, mShipA}));
  for (const ZOAvatar* bot : Bots())
    EXPECT_EQ(bot->mFaction, 2);
  // Each bot is kept by the controller and registered with the master brain.
  EXPECT_EQ(mController->mAIBrainsSpawned.GetLength(), 3);
  EXPECT_EQ(mMaster->mAIBrains.GetLength(), 3);
  EXPECT_EQ(mSurvival->mSurvivalStats.mEnemiesSpawned, 3);

  // The ordered index wrapped before the third pick; a random pick still advances it.
  auto* data = static_cast<ZUSpawnControllerOperationInstanceData*>(mData.get());
  EXPECT_EQ(data->mNextGroupIndex, 1);
  mWave->mUseRandomGroups = 1;
  mWave->mTotalNumberToSpawn = 4;
  Frame(4.0f);
  EXPECT_EQ(data->mNextGroupIndex, 2);
  EXPECT_EQ(Bots().size(), 4u);
}

// Each ship's style sets its bot's state before the ship spawns and the bot registers: hub (0),
// platform (1) and player attack (2) bots carry no name; any other style keeps the state the brain
// was made with, which here takes a name from the faction's pool.
TEST_F(SpawnControllerTest, EachShipOfAGroupTakesTheStateOfItsStyle)
{
  static_cast<SkirmishLocalAIBrain*>(mSurvival->mAIBrainTemplate)->mCurrentState = ESBS_Wander;
  mMaster->mAvailableKetBotNames.Append(ZUString(u"Ket1"));
  ZOSpawnGroup* group = Group({mShipA, mShipA, mShipA, mShipA, mShipA});
  group->mAIStylePerShip.Reset();
  for (int32 style : {0, 1, 2, 9})
    group->mAIStylePerShip.Append(style);
  mMaster->mAvailableKetBotNames.Append(ZUString(u"Ket2"));
  mWave->mSpawnGroups.Append(group);
  Start();
  Frame(0.0f);
  const std::vector<ZOAvatar*> bots = Bots();
  ASSERT_EQ(bots.size(), 5u);
  const int32 states[] = {ESBS_HubAttack, ESBS_PlatformAttack, ESBS_PlayerAttack, ESBS_Wander, ESBS_Wander};
  for (size_t i = 0; i < bots.size(); ++i)
  {
    const SkirmishLocalAIBrain* brain = ZFGetSkirmishLocalAIBrain(bots[i]);
    ASSERT_NE(brain, nullptr) << i;
    EXPECT_EQ(brain->mCurrentState, states[i]) << i;
    EXPECT_EQ(bots[i]->mPlayerName.GetStringLength() == 0, i < 3) << i;
    EXPECT_NE(bots[i]->mMainEntity, nullptr) << i;
  }
  EXPECT_EQ(mMaster->mAIBrains.GetLength(), 5);
  EXPECT_TRUE(mMaster->mAvailableKetBotNames.IsEmpty()) << "the two wandering bots took both names";
}

TEST_F(SpawnControllerTest, AGroupStandsOnALineAcrossTheGeneratorCentredOnIt)
{
  const struct
  {
    int32 mShips;
    int32 mYaw;
    std::vector<ZCVector3> mOffsets;
  } cases[] = {
      // The side axis is the facing crossed with up: facing +x it is -y; a quarter turn of yaw
      // faces -y, whose side axis is -x.
      {3, 0, {{0.0f, 100.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, -100.0f, 0.0f}}},
      {3, 16384, {{100.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {-100.0f, 0.0f, 0.0f}}},
      {2, 0, {{0.0f, 50.0f, 0.0f}, {0.0f, -50.0f, 0.0f}}},
      {1, 0, {{0.0f, 0.0f, 0.0f}}},
  };
  const ZCVector3 at(10.0f, 20.0f, 5.0f);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mShips * 100000 + c.mYaw);
    ZEPlayerGenerator* generator = Generator(at, c.mYaw);
    const size_t before = Bots().size();
    ZOSpawnGroup* group = Group(std::vector<ZEEntity*>(c.mShips, mShipA), 100.0f);
    ZUArray<ZOObject*> points;
    points.Append(generator);
    EXPECT_TRUE(mController->SpawnGroup(points, group));
    const std::vector<ZOAvatar*> bots = Bots();
    ASSERT_EQ(bots.size(), before + c.mOffsets.size());
    for (size_t i = 0; i < c.mOffsets.size(); ++i)
    {
      const ZEEntity* ship = bots[before + i]->mMainEntity;
      ASSERT_NE(ship, nullptr);
      EXPECT_NEAR(ship->mLocation.mX, at.mX + c.mOffsets[i].mX, 0.01f) << i;
      EXPECT_NEAR(ship->mLocation.mY, at.mY + c.mOffsets[i].mY, 0.01f) << i;
      EXPECT_NEAR(ship->mLocation.mZ, at.mZ, 0.01f) << i;
      EXPECT_EQ(ship->mRotation.mYaw, c.mYaw);
    }
  }
}

TEST_F(SpawnControllerTest, TheWaveClearsWhenItsBotsAreGoneThenThePauseEndsTheRun)
{
  mWave->mSpawnGroups.Append(Group({mShipA, mShipB}));
  mWave->mTotalNumberToSpawn = 1;
  Start(3);
  mSurvival->mCurrentWave = 7;
  EXPECT_TRUE(Frame(10.0f).mOutputs.empty());
  ASSERT_EQ(Bots().size(), 2u);
  // Not cleared while one bot still flies.
  Bots()[0]->mMainEntity->SetFlags(EOF_IsDestroyed);
  EXPECT_TRUE(Frame(12.0f).mOutputs.empty());
  EXPECT_EQ(mController->mAIBrainsSpawned.GetLength(), 1);
  KillBots();
  const FrameResult cleared = Frame(13.0f);
  EXPECT_FALSE(cleared.mFinished);
  EXPECT_EQ(cleared.mOutputs, std::vector<int32>{0});
  EXPECT_EQ(IntOf(mWaveNumber), 4);
  EXPECT_EQ(mSurvival->mCurrentWave, 8);
  // The pause: nothing until 13 + 5, then output 1 and the end of the run.
  const FrameResult paused = Frame(17.9f);
  EXPECT_FALSE(paused.mFinished);
  EXPECT_TRUE(paused.mOutputs.empty());
  const FrameResult ended = Frame(18.0f);
  EXPECT_TRUE(ended.mFinished);
  EXPECT_EQ(ended.mOutputs, std::vector<int32>{1});
  // The run's wave number is what it started with; the pin says the next one.
  EXPECT_EQ(static_cast<ZUSpawnControllerOperationInstanceData*>(mData.get())->mWaveNumber, 3);
}

TEST_F(SpawnControllerTest, NumberToSpawnReplacesTheWavesCountAtEveryGroup)
{
  mWave->mSpawnGroups.Append(Group({mShipA}));
  mWave->mTotalNumberToSpawn = 1;
  ZOSVInt* number = Int(mController, u"NumberToSpawn", 3);
  Start();
  Frame(0.0f);
  Frame(1.0f);
  EXPECT_EQ(mWave->mTotalNumberToSpawn, 3);
  number->mDefaultInt = 2;
  Frame(2.0f);
  EXPECT_EQ(mWave->mTotalNumberToSpawn, 2);
  EXPECT_EQ(Bots().size(), 2u);
}

TEST_F(SpawnControllerTest, DisabledOrCappedNothingAdvancesNotEvenThePause)
{
  mWave->mSpawnGroups.Append(Group({mShipA}));
  Start();
  mController->mIsEnabled = 0;
  Frame(0.0f);
  EXPECT_TRUE(Bots().empty());
  mController->mIsEnabled = 1;
  Frame(0.0f);
  KillBots();
  EXPECT_EQ(Frame(1.0f).mOutputs, std::vector<int32>{0});

  // The bot team is full: even the pause's end waits.
  ZOTeam* bots = mSurvival->FindTeamByFaction(2);
  ASSERT_NE(bots, nullptr);
  mSurvival->mMaxNumberOfBots = bots->mMembers.GetLength();
  EXPECT_FALSE(Frame(100.0f).mFinished);
  mController->mIsEnabled = 0;
  mSurvival->mMaxNumberOfBots = 100;
  EXPECT_FALSE(Frame(100.0f).mFinished);
  mController->mIsEnabled = 1;
  EXPECT_TRUE(Frame(100.0f).mFinished);

  // Without a team of the bot faction there is no cap to hold it.
  mSurvival->mAIFaction = 3;
  mSurvival->mMaxNumberOfBots = 0;
  Start();
  EXPECT_EQ(Bots().size(), 1u);
  Frame(200.0f);
  EXPECT_EQ(Bots().size(), 2u);
}

TEST_F(SpawnControllerTest, InputZeroStartsOneRunAndInputOneStopsItWithoutOutput)
{
  mWave->mSpawnGroups.Append(Group({mShipA}));
  Object(mController, u"WaveToSpawn", mWave);
  ZOSVObjectArray* points = Var<ZOSVObjectArray>(mController, u"SpawnPoints");
  points->mDefaultObjects.Append(mKet);
  mController->FireInput(&mEnv, 1);
  EXPECT_TRUE(mEnv.mSustainedStrudelOperationInstances.IsEmpty());
  mController->FireInput(&mEnv, 0);
  mController->FireInput(&mEnv, 0);
  ASSERT_EQ(mEnv.mSustainedStrudelOperationInstances.GetLength(), 1);
  gGameTime = 1.0f;
  mEnv.TickSustainedOperations();
  EXPECT_EQ(Bots().size(), 1u);
  mController->FireInput(&mEnv, 1);
  EXPECT_TRUE(mEnv.mSustainedStrudelOperationInstances.IsEmpty());
}

// A game left while its wave runs: the environment that goes takes the run's data (its spawn
// points) with it; the leak checker of the sanitizer build sees anything left behind.
TEST_F(SpawnControllerTest, ARunStillGoingWhenItsEnvironmentGoesIsFreed)
{
  mWave->mSpawnGroups.Append(Group({mShipA, mShipB}));
  Object(mController, u"WaveToSpawn", mWave);
  ZOSVObjectArray* points = Var<ZOSVObjectArray>(mController, u"SpawnPoints");
  points->mDefaultObjects.Append(mKet);
  {
    ZCStrudelEnvironment environment;
    mController->FireInput(&environment, 0);
    gGameTime = 1.0f;
    environment.TickSustainedOperations();
    ASSERT_EQ(environment.mSustainedStrudelOperationInstances.GetLength(), 1);
    const auto* data = static_cast<const ZUSpawnControllerOperationInstanceData*>(
        environment.mSustainedStrudelOperationInstances[0].mOperationInstanceData);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->mSpawnPoints.GetLength(), 1);
  }
  EXPECT_EQ(Bots().size(), 2u);
}

TEST_F(SpawnControllerTest, NothingToSpawnLetsTheWaveComplete)
{
  ZOSpawnWave* empty =
      ZFCreateObjectOfClass<ZOSpawnWave>(ZUID(u"Empty", 2), mSpawnSector->GetAbsoluteContainer());
  empty->mTotalNumberToSpawn = 2;
  mWave->mSpawnGroups.Append(Group({mShipA}));
  mWave->mSpawnGroups.Append(nullptr);
  mWave->mTotalNumberToSpawn = 2;
  const struct
  {
    const char* mName;
    ZOObject* mWave;
    bool mNoPoints;
    int32 mFramesToClear;
  } cases[] = {
      {"not a wave", mKet, false, 1},
      {"no groups", empty, false, 1},
      {"no spawn points", mWave, true, 3},  // both groups counted, nothing spawned
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    Start(3, c.mWave);
    if (c.mNoPoints)
      static_cast<ZUSpawnControllerOperationInstanceData*>(mData.get())->mSpawnPoints.Clear();
    std::vector<int32> outputs;
    for (int32 frame = 0; frame < c.mFramesToClear && outputs.empty(); ++frame)
      outputs = Frame(static_cast<float>(frame) * 10.0f).mOutputs;
    EXPECT_EQ(outputs, std::vector<int32>{0});
    EXPECT_TRUE(Bots().empty());
  }
  EXPECT_TRUE(sFatal.empty());
}

TEST_F(SpawnControllerTest, DesignerErrorsAndARefusedAvatar)
{
  ZOSpawnGroup* group = Group({mShipA, nullptr, mShipB});
  ZUArray<ZOObject*> notAGenerator;
  notAGenerator.Append(mShipA);
  EXPECT_FALSE(mController->SpawnGroup(notAGenerator, group));
  ASSERT_EQ(sFatal.size(), 1u);
  const ZUString name = mController->mID.ToString();
  const std::u16string expected = u"A spawn point plugged into strudel op " +
                                  std::u16string(name.GetCString(), name.GetStringLength()) +
                                  u" is not a ZEPlayerGenerator";
  EXPECT_EQ(sFatal[0], expected);
  EXPECT_EQ(sBoxes.size(), 1u);

  // A null ship stops the group there: the first bot is out, no bot is made for the hole.
  ZUArray<ZOObject*> points;
  points.Append(mKet);
  sFatal.clear();
  EXPECT_FALSE(mController->SpawnGroup(points, group));
  ASSERT_EQ(sFatal.size(), 1u);
  EXPECT_EQ(sFatal[0], u"SpawnGroup has a null ship to spawn reference");
  EXPECT_EQ(Bots().size(), 1u);

  // No avatar from the game logic: logged, and the group abandoned.
  mSurvival->mAvatarTemplate = nullptr;
  ZTestLogCapture log;
  EXPECT_FALSE(mController->SpawnGroup(points, Group({mShipA, mShipB})));
  const std::vector<std::u16string> lines = log.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), u"Failed to spawn AI avatar"), 1);
}

TEST_F(SpawnControllerTest, AClientSpawnsNothing)
{
  mWave->mSpawnGroups.Append(Group({mShipA}));
  Start();
  mEngine->mNetPlayType = ENPT_Client;
  EXPECT_TRUE(Frame(0.0f).mOutputs.empty());
  EXPECT_TRUE(Frame(10.0f).mOutputs.empty());
  EXPECT_TRUE(Bots().empty());
  EXPECT_EQ(mSurvival->mCurrentWave, 0);
}
