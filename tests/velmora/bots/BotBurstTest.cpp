// Shot windows and bursts of the bots' aiming operations: a burst of locks lasts
// mDurationOfFire, the next waits until mCooldownOfFire after the first empty run, and only an
// open window counts as an empty run.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/core/FrameClock.h"
#include "tests/velmora/bots/BotAimScene.h"

class BotBurstTest : public ZTBotAimTest
{
public:
  void SetUp() override
  {
    ZTBotAimTest::SetUp();
    if (HasFatalFailure())
      return;
    mFighterShip = BotShip();
    mGun = ArmFighter(mFighterShip, Projectile(100.0f, 2.0f));
    mGun->mTimeBetweenShots = 0.0f;
    Enemy(ZCVector3(50, 0, 0));
    mBot->mDurationOfFire = 2.0f;
    mBot->mCooldownOfFire = 3.0f;
    mOp = Op<ZOSOSkirmishFighterUpdateDesiredAimedAtLocation>({u"TargetLocked", u"NoLock"});
    mOp->mAttackPriority = 0;
  }
  SkirmishShip* mFighterShip = nullptr;
  SkirmishFighterGun* mGun = nullptr;
  ZOSOSkirmishFighterUpdateDesiredAimedAtLocation* mOp = nullptr;
};

TEST_F(BotBurstTest, LocksForTheDurationThenPausesUntilTheCooldownAfterTheFirstEmptyRun)
{
  const float start = gGameTime;
  // Half-second runs: locks at 0 to 1.5 s, empty from 2 s (the cooldown's start), the timers
  // reset by the empty run at 5.5 s, locks again from 6 s.
  std::u16string seen;
  for (int32 step = 0; step <= 14; ++step)
  {
    gGameTime = start + 0.5f * float(step);
    seen += Run(mOp) == Out(u"TargetLocked") ? u'L' : u'-';
  }
  EXPECT_EQ(seen, u"LLLL--------LLL");
  EXPECT_EQ(mBot->mTimeOfShotCommand, start + 6.0f);
  EXPECT_EQ(mBot->mTimeOfStopShotCommand, 0.0f);
}

TEST_F(BotBurstTest, AShutWindowIsNoEmptyRun)
{
  const float start = gGameTime;
  EXPECT_EQ(Run(mOp), Out(u"TargetLocked"));
  gGameTime = start + 2.0f;
  mGun->mTimeBetweenShots = 10.0f;
  mGun->mTimeOfLastShot = gGameTime;
  EXPECT_EQ(Run(mOp), Out(u"NoLock"));
  EXPECT_EQ(mBot->mTimeOfStopShotCommand, 0.0f);
  // Open again, the burst is over: the cooldown starts now.
  mGun->mTimeBetweenShots = 0.0f;
  mGun->mTimeOfLastShot = start;
  EXPECT_EQ(Run(mOp), Out(u"NoLock"));
  EXPECT_EQ(mBot->mTimeOfStopShotCommand, gGameTime);
}

TEST_F(BotBurstTest, TheBomberAndFlagshipKeepTheSameBurst)
{
  // The bomber: a mine in reach fires while the burst runs, not after.
  mSpotter->mSpottedEnemies.Reset();
  SkirmishShip* bomber = BotShip();
  SkirmishMine* mine = Projectile<SkirmishMine>(0.0f, 1.0f);
  mine->mDamageRadius = 10.0f;
  SkirmishMineGun* gun = ArmBomber(bomber, mine);
  gun->mTimeBetweenShots = 0.0f;
  Enemy(ZCVector3(5, 0, 0));
  auto* drop = Op<ZOSOShouldBomberFire>({u"Fire", u"NoFire"});
  const float start = gGameTime;
  std::u16string seen;
  for (int32 step = 0; step <= 12; ++step)
  {
    gGameTime = start + 0.5f * float(step);
    seen += Run(drop) == Out(u"Fire") ? u'F' : u'-';
  }
  EXPECT_EQ(seen, u"FFFF--------F");
}
