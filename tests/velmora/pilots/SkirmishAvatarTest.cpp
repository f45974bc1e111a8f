// The game's player record: its statistics texts, what a client does when members arrive, the
// relevance test, a human leaving, when the ship-selection screen may be shown, and a bot's ship
// choice when it changes teams.
#include <gtest/gtest.h>

#include "engine/ui/UIElements.h"
#include "engine/world/GameConfiguration.h"
#include "tests/velmora/bots/BotFixture.h"
#include "tests/velmora/pilots/TestPilotBrain.h"
#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/pilots/SkirmishAvatar.h"

// Drives player records directly: the tests set an avatar's members by hand, call its operations
// and read the outcome from the avatar, its ships, the universe's avatar list or a call counter.
// SetUp builds one human avatar on top of the ship world, and stops early if that world failed to
// come up. Further players come from MakeSkirmishAvatar, which also enters them in the universe's
// list. The ship choice on a team change needs spawned bots, so it runs on a second fixture.
class SkirmishAvatarTest : public ZTShipWorldTest
{
public:
  void SetUp() override
  {
    ZTShipWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    mAvatar = MakeSkirmishAvatar(true);
    // The counter is static and outlives a test, so calls counted by an earlier one must be
    // cleared.
    SkirmishAIMasterBrain::sAddBotCalls = 0;
  }

  SkirmishAvatar* MakeSkirmishAvatar(bool inIsHuman)
  {
    SkirmishAvatar* avatar =
        ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(u"Player", 2), mSpawnSector->GetAbsoluteContainer());
    avatar->mIsHumanControlled = inIsHuman ? 1 : 0;
    mUniverse->mAvatars.Append(avatar);
    return avatar;
  }

  SkirmishAvatar* mAvatar = nullptr;
};

TEST_F(SkirmishAvatarTest, StatisticsTextsAnswerNothingWithoutAPilotsRecord)
{
  // The plain member answers 1, so the two zeros come from the absent statistics and not from the
  // lookup failing for every name.
  ZUString text(u"untouched");
  EXPECT_EQ(mAvatar->GetMemberVarAsString(u"Stats", text), 0);
  EXPECT_EQ(mAvatar->GetMemberVarAsString(u"Stats.Kills", text), 0);
  EXPECT_EQ(mAvatar->GetMemberVarAsString(u"mPowerupCount", text), 1);
}

TEST_F(SkirmishAvatarTest, AnEjectingPilotsWreckVanishesSoonOnAClient)
{
  // Each old ship starts with 7 seconds to live, so an expected 7 means untouched; only a pod
  // following a dying ship cuts it to 0.5.
  const struct
  {
    const char* mName;
    bool mNewIsPod;
    bool mOldDying;
    float mExpectedLife;
  } cases[] = {
      {"pod after a dying ship", true, true, 0.5f},
      {"a normal ship after a dying one", false, true, 7.0f},
      {"pod after a live ship", true, false, 7.0f},
  };
  for (const auto& c : cases)
  {
    SkirmishShip* old = MakeShip();
    old->mIsInDeathSequence = c.mOldDying ? 1 : 0;
    old->mTimeToLive = 7.0f;
    mAvatar->mMainEntity = old;
    // The first notice makes the old ship the last main entity; the second, after the swap,
    // compares the new ship with it. Without the first, the previous row's ship would still stand
    // there.
    mAvatar->OnMemberVarReplicated(ZUID(u"mMainEntity", 1));
    EXPECT_EQ(mAvatar->mLastMainEntity, old);
    SkirmishShip* next = MakeShip(c.mNewIsPod ? EscapePod::sClass : SkirmishShip::sClass);
    mAvatar->mMainEntity = next;
    mAvatar->OnMemberVarReplicated(ZUID(u"mMainEntity", 1));
    EXPECT_FLOAT_EQ(old->mTimeToLive, c.mExpectedLife) << c.mName;
    EXPECT_EQ(mAvatar->mLastMainEntity, next);
  }
}

TEST_F(SkirmishAvatarTest, RelevanceIsStrictlyInsideTheAwarenessRadius)
{
  // From the ship at x = 10, 109.9 lies 99.9 away and counts, while 110 lies exactly 100 away and
  // does not.
  mAvatar->mReplicationAwarenessRadius = 100.0f;
  mAvatar->mMainEntity = MakeShip(nullptr, ZCVector3(10.0f, 0.0f, 0.0f));
  EXPECT_TRUE(mAvatar->IsLocationRelevant(ZCVector3(109.9f, 0.0f, 0.0f)));
  EXPECT_FALSE(mAvatar->IsLocationRelevant(ZCVector3(110.0f, 0.0f, 0.0f)));
  // Between lives: from the last known place.
  mAvatar->mMainEntity = nullptr;
  // The place 50 away from here is relevant; the former ship's own place, about 500 away, no
  // longer is.
  mAvatar->mLastKnownLocation = ZCVector3(0.0f, 500.0f, 0.0f);
  EXPECT_TRUE(mAvatar->IsLocationRelevant(ZCVector3(0.0f, 450.0f, 0.0f)));
  EXPECT_FALSE(mAvatar->IsLocationRelevant(ZCVector3(10.0f, 0.0f, 0.0f)));
}

TEST_F(SkirmishAvatarTest, AHumanLeavingARunningVersusGameMakesRoomForABot)
{
  mSkirmish->mMasterBrain =
      ZFCreateObjectOfClass<SkirmishAIMasterBrain>(ZUID(u"Master", 2), mSpawnSector->GetAbsoluteContainer());
  // The first row is the only one that calls for a bot; each later row changes one condition of
  // it: co-op mode, the game stage, or a leaver who is not human.
  const struct
  {
    bool mHuman;
    bool mCoop;
    int32 mStage;
    int32 mBots;
  } cases[] = {{true, false, 1, 1}, {true, true, 1, 0}, {true, false, 2, 0}, {false, false, 1, 0}};
  for (const auto& c : cases)
  {
    SkirmishAvatar* leaving = MakeSkirmishAvatar(c.mHuman);
    mSkirmish->mInCoopMode = c.mCoop ? 1 : 0;
    mSkirmish->mGameStage = c.mStage;
    // Reset for each row, or the first row's call would be counted again in the rows that expect
    // none.
    SkirmishAIMasterBrain::sAddBotCalls = 0;
    leaving->RemoveFromGame();
    EXPECT_EQ(SkirmishAIMasterBrain::sAddBotCalls, c.mBots) << c.mHuman << c.mCoop << c.mStage;
    EXPECT_FALSE(mUniverse->mAvatars.Contains(leaving));
  }
}

TEST_F(SkirmishAvatarTest, ShipSelectShowsOnlyForASafeLocalPilotWithoutHUDWhileTheGameRuns)
{
  // The test pilot only counts CreateHUDScreen and makes no screen, so mHUDScreen stays null after
  // a push and is set by hand below.
  ZTTestPilotBrain* pilot = ZTMakeTestPilot(mAvatar, mSpawnSector->GetAbsoluteContainer());
  mAvatar->mIsSafeToShowShipSelect = 1;
  mSkirmish->mGameStage = 0;
  mAvatar->ShowShipSelectIfSafe();
  EXPECT_EQ(pilot->Log().mHUDPushes, 0) << "before the game runs";
  mSkirmish->mGameStage = 1;
  mAvatar->ShowShipSelectIfSafe();
  EXPECT_EQ(pilot->Log().mHUDPushes, 1);
  pilot->mHUDScreen = ZFCreateObjectOfClass<ZOUIScreen>(ZUID(u"HUD", 2), mSpawnSector->GetAbsoluteContainer());
  mAvatar->ShowShipSelectIfSafe();
  EXPECT_EQ(pilot->Log().mHUDPushes, 1) << "the HUD exists";
  pilot->mHUDScreen = nullptr;
  // With the HUD gone again, the flag is the one condition that fails, so the count has to stay at
  // 1.
  mAvatar->mIsSafeToShowShipSelect = 0;
  mAvatar->ShowShipSelectIfSafe();
  EXPECT_EQ(pilot->Log().mHUDPushes, 1) << "not safe";

  // A human made safe by the switch-teams answer; a bot never.
  mAvatar->OnSwitchTeamsHandled();
  EXPECT_EQ(mAvatar->mIsSafeToShowShipSelect, 1);
  EXPECT_EQ(pilot->Log().mHUDPushes, 2);
  SkirmishAvatar* bot = MakeSkirmishAvatar(false);
  bot->OnSwitchTeamsHandled();
  EXPECT_EQ(bot->mIsSafeToShowShipSelect, 0);
}

TEST_F(SkirmishAvatarTest, TheMineletTargetsTheNearestLiveEnemy)
{
  // The ships at 1, 2 and 3 are nearer but ruled out as own faction, cloaked and dying, which
  // leaves the two at distance 5.
  mAvatar->mFaction = 1;
  SkirmishShip* friendShip = MakePilotedShip(1, ZCVector3(1.0f, 0.0f, 0.0f));
  SkirmishShip* cloaked = MakePilotedShip(2, ZCVector3(2.0f, 0.0f, 0.0f));
  cloaked->mIsCloaked = 1;
  SkirmishShip* dying = MakePilotedShip(2, ZCVector3(3.0f, 0.0f, 0.0f));
  dying->mIsInDeathSequence = 1;
  SkirmishShip* near = MakePilotedShip(2, ZCVector3(5.0f, 0.0f, 0.0f));
  MakePilotedShip(2, ZCVector3(5.0f, 0.0f, 0.0f));
  (void)friendShip;
  EXPECT_EQ(mAvatar->FindNearestTarget(ZCVector3(0.0f, 0.0f, 0.0f), 10.0f), near) << "the first of equals";
  EXPECT_EQ(mAvatar->FindNearestTarget(ZCVector3(0.0f, 0.0f, 0.0f), 5.0f), nullptr) << "strictly inside";
}

// Only a human pilot's brain answers as one: a bot's plain brain (no human interface) gives none,
// so a bot's death never calls a human's operations on it.
TEST_F(SkirmishAvatarTest, OnlyAHumanPilotsBrainAnswersAsOne)
{
  const struct
  {
    ZOClass* mBrainClass;
    bool mHuman;
  } cases[] = {{ZOLocalBrain::sClass, false},
               {SkirmishLocalHumanBrain::sClass, true},
               {SkirmishLocalHumanBrainProxy::sClass, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mHuman);
    SkirmishAvatar* avatar = MakeSkirmishAvatar(c.mHuman);
    ZOObject* brain =
        ZFCreateObject(c.mBrainClass, ZUID(u"Brain", 2), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0);
    // The brain is held as a plain ZOObject, so its interface pointer is looked up through the
    // class; a cast from the object could not find the interface part.
    avatar->mBrain = static_cast<ZOLocalBrainInterface*>(ZFGetInterfacePointer(brain, ZOLocalBrainInterface::sClass));
    SkirmishLocalHumanBrainInterface* human = ZFGetHumanBrainInterface(avatar);
    EXPECT_EQ(human != nullptr, c.mHuman);
    if (human)
    {
      EXPECT_EQ(human->GetInterfaceOwner(), brain);
    }
  }
}

namespace
{
// Tests of one gtest suite must share a fixture class, so the bot test gets its own, on the bot
// world.
class SkirmishAvatarBotTest : public ZTBotTest
{
};

// A bot moved to the other team chooses its next ship among the other faction's; a human keeps
// the ship it chose.
TEST_F(SkirmishAvatarBotTest, ABotChangingTeamsChoosesAShipOfItsNewFaction)
{
  ZEEntity* ketFighter = ShipTemplate(SkirmishShip::sClass);
  // With a single ship left in the second team's list, the bot's next choice can only be that one.
  mBrainTemplate->mAvailableShips[1].mShipTemplates.Reset();
  mBrainTemplate->mAvailableShips[1].mShipTemplates.Append(ketFighter);
  SkirmishLocalAIBrain* bot = SpawnBot(0);
  ASSERT_NE(bot, nullptr);
  ASSERT_EQ(LogicOf(bot)->mShipToSpawn, mFighter);
  bot->mAvatar->SetTeam(mSkirmish->mTeams[1]);
  EXPECT_EQ(bot->mAvatar->mFaction, 2);
  EXPECT_EQ(LogicOf(bot)->mShipToSpawn, ketFighter);

  ZOAvatar* human = mSkirmish->SpawnAvatar(false, true, mSkirmish->mTeams[0]);
  ASSERT_NE(human, nullptr);
  SkirmishAvatarLogic* humanLogic = static_cast<SkirmishAvatarLogic*>(human->mAvatarLogic->GetInterfaceOwner());
  // Set by hand, so that the check after the team change shows the human's choice was left alone.
  humanLogic->mShipToSpawn = mFighter;
  human->SetTeam(mSkirmish->mTeams[1]);
  EXPECT_EQ(humanLogic->mShipToSpawn, mFighter);
}
}  // namespace
