// The bots' aiming operations: the bomber's lead, steering and blocking checks, the miss rule's
// odds, where fighters, frigates and flagships aim and what they choose, the support ship's
// re-lock test, the designer stops and assertions, and hostile settings that must not steer.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/TrigTables.h"
#include "tests/common/LogCapture.h"
#include "tests/velmora/bots/BotAimScene.h"
#include "velmora/objects/AssaultTarget.h"

// Runs the aiming operations one at a time against a hand-built scene and checks the output each
// chooses and the fields it writes. The fixture of each ship kind puts the bot into its ship at
// the origin, arms it and creates the operation under test; Enemy then fills the spotter's list
// and Run answers the chosen output names. Inputs and results travel through variables linked by
// Pin and read from Env(), or straight through ship, gun and brain fields. Operations look at the
// fire window first in several tests, so gun and shot command times must be set before a run, and
// changes to shared lists are undone between steps.
ZREFL_DEFINE_CLASS(ZTAimSpotter, ZTAIMSPOTTER_MEMBERS)

namespace
{
// Stands in for broken numbers. It compares false with everything, itself included, so range
// checks written as plain comparisons can let it through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The yaw an aim at (inX, inY) from the origin must have. Y is negated, so a target at (0, -100)
// lies a positive quarter turn away. The mask drops the low byte, so directions that differ by
// less than 256 units can give the same value.
int32 YawToward(float inX, float inY)
{
  return ZFRadianToShort(std::atan2(-inY, inX)) & 0xFF00;
}
}  // namespace

// Adds nothing to the scene; it names the suite and is the base of the fixtures for each ship kind
// below.
class BotAimTest : public ZTBotAimTest
{
};

// ---- Pieces ----

TEST_F(BotAimTest, InterceptTimeMeetsTheTargetOrTakesTheFullFlight)
{
  // A slower target: the shot meets it (100, 75) away after 2.5 s at speed 50.
  EXPECT_NEAR(ZFBotInterceptTime(ZCVector3(100, 0, 0), ZCVector3(0, 30, 0), 50.0f, 9.0f), 2.5f, 1e-4f);
  // As fast as the shot or faster: the full time to live.
  EXPECT_EQ(ZFBotInterceptTime(ZCVector3(100, 0, 0), ZCVector3(50, 0, 0), 50.0f, 9.0f), 9.0f);
  // The target moves sideways at 80 against a shot of 50. Meeting would need 10000 + 6400 t² =
  // 2500 t², which has no solution, so the full 9 seconds are returned.
  EXPECT_EQ(ZFBotInterceptTime(ZCVector3(100, 0, 0), ZCVector3(0, 80, 0), 50.0f, 9.0f), 9.0f);
}

// The difficulty indexes the table and is held within it: 2 and 9 use the second of two entries,
// -3 the first.
TEST_F(BotAimTest, DifficultyTablesTakeTheLastEntryPastTheEndAndADefaultWhenEmpty)
{
  ZUArray<ZPFloat> table;
  // Two different defaults show that an empty table gives back the caller's value and not a fixed
  // one.
  EXPECT_EQ(ZFBotDifficultyEntry(table, 1.0f), 1.0f);
  EXPECT_EQ(ZFBotDifficultyEntry(table, 0.0f), 0.0f);
  table.Append(0.25f);
  table.Append(0.5f);
  const struct
  {
    int32 difficulty;
    float expected;
  } cases[] = {{0, 0.25f}, {1, 0.5f}, {2, 0.5f}, {9, 0.5f}, {-3, 0.25f}};
  for (const auto& c : cases)
  {
    mSkirmish->mBotDifficulty = c.difficulty;
    // The default of 7 equals no entry, so it would stand out if it were used for a filled table.
    EXPECT_EQ(ZFBotDifficultyEntry(table, 7.0f), c.expected) << c.difficulty;
  }
}

TEST_F(BotAimTest, BoundingRadiusIsTheMainDonksTimesTheLargestScale)
{
  SkirmishShip* ship = Enemy(ZCVector3(0, 0, 0));
  EXPECT_NEAR(ZFBotBoundingRadius(ship), std::sqrt(3.0f), 1e-5f);
  // The scales differ on each axis. The largest, 3, counts, giving about 5.2 where the unscaled
  // radius is about 1.73.
  ship->mScale = ZCVector3(1.0f, 3.0f, 2.0f);
  EXPECT_NEAR(ZFBotBoundingRadius(ship), 3.0f * std::sqrt(3.0f), 1e-4f);
  // Without a main donk, or without an entity, the radius is 0 and nothing is dereferenced.
  ship->mMainDonk = nullptr;
  EXPECT_EQ(ZFBotBoundingRadius(ship), 0.0f);
  EXPECT_EQ(ZFBotBoundingRadius(nullptr), 0.0f);
}

// ---- Bomber ----

class BomberTest : public BotAimTest
{
public:
  void SetUp() override
  {
    BotAimTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so it has to be asked about
    // here before its objects are used.
    if (HasFatalFailure())
      return;
    mBomber = BotShip();
    // The mine stands still and lives 2 seconds. Its life is the time used for leading a target,
    // and its blast radius of 10 sets the reach in the firing tests.
    mMine = Projectile<SkirmishMine>(0.0f, 2.0f);
    mMine->mDamageRadius = 10.0f;
    mGun = ArmBomber(mBomber, mMine);
  }
  SkirmishShip* mBomber = nullptr;
  SkirmishMine* mMine = nullptr;
  SkirmishMineGun* mGun = nullptr;
};

TEST_F(BomberTest, ProjectedPointLeadsByTheMinesLifeAndFollowSteersToIt)
{
  SkirmishShip* target = Enemy(ZCVector3(30, 10, 0), ZCVector3(5, -5, 0));
  auto* project = Op<ZOSOBomberReturnProjectedTarget>({});
  const ZUID targetVar = Pin<ZOSVObject>(project, u"Target");
  const ZUID pointVar = Pin<ZOSVVector3>(project, u"ProjectedLocation");
  Env()->SetObject(targetVar, target);
  Run(project);
  ZCVector3 point;
  ASSERT_TRUE(Env()->FindVector3(pointVar, point));
  // (30, 10) plus 2 seconds at (5, -5) gives (40, 0).
  EXPECT_NEAR(point.mX, 40.0f, 1e-5f);
  EXPECT_NEAR(point.mY, 0.0f, 1e-5f);

  auto* follow = Op<ZOSOBomberFollowTarget>({});
  Env()->SetObject(Pin<ZOSVObject>(follow, u"Target"), target);
  // Only the target is linked, so the operation must work out the lead by itself. The bomber is at
  // the origin and the led point at (40, 0), so the direction is (1, 0, 0); steering at the
  // target's present place would give an X of about 0.95.
  Run(follow);
  ASSERT_EQ(ZTAimSpotter::Moves().size(), 1u);
  EXPECT_NEAR(ZTAimSpotter::Moves()[0].mDirection.mX, 1.0f, 1e-5f);
  EXPECT_FALSE(ZTAimSpotter::Moves()[0].mAvoid);
  EXPECT_EQ(ZTAimSpotter::Moves()[0].mSpeed, 1.0f);

  // A strength outside the mine table leads by nothing.
  mGun->mStrength = 3;
  Run(project);
  ASSERT_TRUE(Env()->FindVector3(pointVar, point));
  EXPECT_NEAR(point.mX, 30.0f, 1e-5f);
  EXPECT_NEAR(point.mY, 10.0f, 1e-5f);
}

TEST_F(BomberTest, BlockingChecksFollowTheTargetsMotion)
{
  // Each row fixes the motion of target and bomber and names both the output and the boost
  // afterwards. A target that blocks ends the boost; a free way starts it at an energy of 100 but
  // not at 90.
  struct Case
  {
    const char* why;
    bool ship;
    ZCVector3 targetVelocity;
    ZCVector3 bomberVelocity;
    bool boosting;
    float energy;
    const char16_t* output;
    bool boostingAfter;
  };
  const Case cases[] = {
      {"not a ship", false, {0, 0, 0}, {10, 0, 0}, false, 100.0f, u"NotBlocking", false},
      {"fast, same way", true, {60, 0, 0}, {10, 0, 0}, true, 100.0f, u"Blocking", false},
      {"fast, other way", true, {-60, 0, 0}, {10, 0, 0}, false, 100.0f, u"NotBlocking", true},
      {"fast, other way, low energy", true, {-60, 0, 0}, {10, 0, 0}, false, 90.0f, u"NotBlocking", false},
      {"slow", true, {10, 0, 0}, {10, 0, 0}, false, 100.0f, u"NotBlockingNewLoc", true},
  };
  for (const Case& c : cases)
  {
    // The ship is left out of the spotted list, since the operation is handed its target through
    // the pin.
    ZEEntity* target = c.ship ? static_cast<ZEEntity*>(Enemy(ZCVector3(30, 0, 0), c.targetVelocity, false))
                              : MakeDamageable(SkirmishAssaultTargetEntity::sClass, 2, ZCVector3(30, 0, 0));
    GiveBody(target);
    mBomber->mVelocity = c.bomberVelocity;
    mBomber->mCurrentlyEnergyBoosting = c.boosting;
    mBomber->mEnergy = c.energy;
    auto* op =
        Op<ZOSOBomberDoesTargetBlockProjectedTarget>({u"Blocking", u"NotBlocking", u"NotBlockingNewLoc"});
    Env()->SetObject(Pin<ZOSVObject>(op, u"Target"), target);
    Env()->SetVector3(Pin<ZOSVVector3>(op, u"ProjectedLocation"), ZCVector3(30, 0, 0));
    const ZUID newVar = Pin<ZOSVVector3>(op, u"NewProjectedLocation");
    EXPECT_EQ(Run(op), Out(c.output)) << c.why;
    EXPECT_EQ(bool(mBomber->mCurrentlyEnergyBoosting), c.boostingAfter) << c.why;
    ZCVector3 written;
    ASSERT_TRUE(Env()->FindVector3(newVar, written)) << c.why;
    // A slow target is passed on its left, 1.1 times both radii from its centre.
    const float side =
        std::u16string(c.output) == u"NotBlockingNewLoc" ? 2.0f * std::sqrt(3.0f) * 1.1f : 0.0f;
    // In the first four rows the projected place (30, 0) comes back unchanged. For the slow target
    // Y becomes the two radii of about 1.73 added and multiplied by 1.1, about 3.81.
    EXPECT_NEAR(written.mX, 30.0f, 1e-4f) << c.why;
    EXPECT_NEAR(written.mY, side, 1e-4f) << c.why;
    // The same place is also given to the nav mesh interactor, so the written variable and the
    // steering cannot drift apart.
    EXPECT_NEAR(mInteractor->mFollowTargetLocation.mY, side, 1e-4f) << c.why;
  }
}

TEST_F(BomberTest, TargetOperationsNeedASpotterAndALivingTarget)
{
  SkirmishShip* target = Enemy(ZCVector3(30, 0, 0));
  auto* op =
      Op<ZOSOBomberDoesTargetBlockProjectedTarget>({u"Blocking", u"NotBlocking", u"NotBlockingNewLoc"});
  const ZUID targetVar = Pin<ZOSVObject>(op, u"Target");
  Env()->SetObject(targetVar, target);
  target->SetFlags(EOF_IsDestroyed);
  // A destroyed target chooses no output at all, not even one of the not-blocking ones.
  EXPECT_TRUE(Run(op).empty());
  target->ClearFlags(EOF_IsDestroyed);
  // A target with a non-finite place steers nothing.
  target->mLocation = ZCVector3(kNaN, 0, 0);
  // A place no calculation here would give, so any write would show.
  mInteractor->mFollowTargetLocation = ZCVector3(1, 2, 3);
  EXPECT_TRUE(Run(op).empty());
  EXPECT_EQ(mInteractor->mFollowTargetLocation.mX, 1.0f);
  auto* follow = Op<ZOSOBomberFollowTarget>({});
  Env()->SetObject(Pin<ZOSVObject>(follow, u"Target"), target);
  Run(follow);
  EXPECT_TRUE(ZTAimSpotter::Moves().empty());

  // Both operations depend on the spotter component. Without it each must log one error under its
  // own class name and choose nothing.
  mController->mComponents.Remove(mSpotter);
  for (ZOStrudelOperation* each :
       {static_cast<ZOStrudelOperation*>(op), static_cast<ZOStrudelOperation*>(follow)})
  {
    // A new capture for each operation, so the count of one line belongs to that operation alone.
    ZTestLogCapture log;
    EXPECT_TRUE(Run(each).empty());
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::u16string name = each->mClass->mID.ToString().GetCString();
    EXPECT_EQ(log.Lines()[0],
              u"ERROR: " + name +
                  u"::DoTheStrudel() tried to get an AI component that didn't exist (ZOAICSpotter)");
  }
}

TEST_F(BomberTest, DropsAMineOnEnemiesPickupsAndAssaultTargetsInReach)
{
  auto* op = Op<ZOSOShouldBomberFire>({u"Fire", u"NoFire"});
  // Out of reach: 10 + half of sqrt 3.
  SkirmishShip* enemy = Enemy(ZCVector3(11.0f, 0, 0));
  // The reach is the blast radius of 10 plus half the target's radius, about 10.87: a ship at 11
  // is outside it and one at 10.5 inside.
  EXPECT_EQ(Run(op), Out(u"NoFire"));
  enemy->mLocation = ZCVector3(10.5f, 0, 0);
  // Firing writes these times, so they are put back to zero to keep an earlier burst out of the
  // next answer.
  mBot->mTimeOfShotCommand = mBot->mTimeOfStopShotCommand = 0.0f;
  EXPECT_EQ(Run(op), Out(u"Fire"));
  // Choosing Fire also starts the burst by noting the time of the command.
  EXPECT_EQ(mBot->mTimeOfShotCommand, gGameTime);
  // Cloaked or destroyed enemies are not looked at.
  enemy->mIsCloaked = 1;
  EXPECT_EQ(Run(op), Out(u"NoFire"));
  enemy->mIsCloaked = 0;
  enemy->SetFlags(EOF_IsDestroyed);
  EXPECT_EQ(Run(op), Out(u"NoFire"));
  // Emptied so that the next answers can come only from pickup holders and assault targets.
  mSpotter->mSpottedEnemies.Reset();

  // A pickup holder inside the blast radius; the destroyed one is pruned.
  ZEEntity* holder = MakeDamageable(SkirmishAssaultTargetEntity::sClass, 2, ZCVector3(0, 9.9f, 0));
  // At the same place as the living holder, so only its destroyed flag sets it apart.
  ZEEntity* dead = MakeDamageable(SkirmishAssaultTargetEntity::sClass, 2, ZCVector3(0, 9.9f, 0));
  dead->SetFlags(EOF_IsDestroyed);
  // This list belongs to the global universe, so it is emptied before and after use to keep these
  // objects out of other checks.
  gUniverse->mObjectsWithSpawnablePickups.Reset();
  gUniverse->mObjectsWithSpawnablePickups.Append(holder);
  gUniverse->mObjectsWithSpawnablePickups.Append(dead);
  mBot->mTimeOfShotCommand = mBot->mTimeOfStopShotCommand = 0.0f;
  EXPECT_EQ(Run(op), Out(u"Fire"));
  // The operation itself takes the destroyed holder off the list while it looks through it.
  EXPECT_EQ(gUniverse->mObjectsWithSpawnablePickups.GetLength(), 1);
  gUniverse->mObjectsWithSpawnablePickups.Reset();

  // An enemy assault target within half the blast radius plus its own radius.
  auto* target = static_cast<SkirmishAssaultTargetEntity*>(
      MakeDamageable(SkirmishAssaultTargetEntity::sClass, Other(), ZCVector3(0, -14.9f, 0)));
  // Half the blast radius, 5, plus this 10 makes 15, which just takes in a target 14.9 away.
  target->mRadiusOfTargetForBots = 10.0f;
  mSkirmish->mAssaultTargetsInLevel.Reset();
  mSkirmish->mAssaultTargetsInLevel.Append(target);
  EXPECT_EQ(Run(op), Out(u"Fire"));
  // The same target in the same place but on the bomber's side no longer counts.
  target->mFaction = mBomber->mFaction;
  EXPECT_EQ(Run(op), Out(u"NoFire"));
  mSkirmish->mAssaultTargetsInLevel.Reset();
}

TEST_F(BomberTest, TheWindowStaysShutWithoutABrainOrAMine)
{
  Enemy(ZCVector3(5, 0, 0));
  auto* op = Op<ZOSOShouldBomberFire>({u"Fire", u"NoFire"});
  mGun->mTimeOfLastShot = gGameTime - 0.5f;  // exactly at the interval: still shut
  EXPECT_EQ(Run(op), Out(u"NoFire"));
  // The window opens only once more than the interval of 0.5 seconds has passed.
  mGun->mTimeOfLastShot = gGameTime - 0.51f;
  EXPECT_EQ(Run(op), Out(u"Fire"));
  // The difficulty's entry multiplies the interval: 0.5 times 2 is a full second, and 0.51 seconds
  // no longer suffice.
  mBot->mDelayBetweenShotsByDifficulty[0] = 2.0f;
  EXPECT_EQ(Run(op), Out(u"NoFire"));
  // An empty delay table scales by 1.
  mBot->mDelayBetweenShotsByDifficulty.Reset();
  EXPECT_EQ(Run(op), Out(u"Fire"));
  // One past the gun's single mine, so there is nothing to drop although the window is open.
  mGun->mStrength = 1;
  EXPECT_EQ(Run(op), Out(u"NoFire"));
  mGun->mStrength = 0;
  // Kept and put back after the check, because the avatar belongs to the fixture's bot.
  ZOLocalBrainInterface* brain = mAvatar->mBrain;
  mAvatar->mBrain = nullptr;
  EXPECT_EQ(Run(op), Out(u"NoFire"));
  mAvatar->mBrain = brain;
}

TEST_F(BomberTest, AnAimModifierOutsideZeroToOneStopsTheProgram)
{
  Enemy(ZCVector3(5, 0, 0));
  auto* op = Op<ZOSOShouldBomberFire>({u"Fire", u"NoFire"});
  const std::u16string text = u"The mAimModifier for a bomber is not set between 0 to 1 correctly";
  // NaN is neither below 0 nor above 1, so a check for those two alone would miss it; it has to be
  // refused like the others.
  for (float aim : {-0.01f, 1.01f, kNaN})
  {
    // Cleared for each value, so that each is shown to raise exactly one box and one stop.
    Boxes().clear();
    Fatals().clear();
    mBomber->mAimModifier = aim;
    EXPECT_TRUE(Run(op).empty()) << aim;
    ASSERT_EQ(Boxes().size(), 1u) << aim;
    EXPECT_EQ(Boxes()[0], text);
    ASSERT_EQ(Fatals().size(), 1u) << aim;
    EXPECT_EQ(Fatals()[0], text);
  }
  // Both ends are allowed; a bot between ships is left alone.
  Fatals().clear();
  for (float aim : {0.0f, 1.0f})
  {
    mBomber->mAimModifier = aim;
    EXPECT_FALSE(Run(op).empty()) << aim;
  }
  // Without a ship there is no setting to judge, so the operation ends quietly with no output.
  mAvatar->mMainEntity = nullptr;
  EXPECT_TRUE(Run(op).empty());
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(BomberTest, BoostStopsWhenEnergyRunsLowUnlessADecoy)
{
  auto* op = Op<ZOSOShouldBomberFire>({u"Fire", u"NoFire"});
  // The energy limit lies between 54 and 56. In state 5 the boost goes on at 54 as well, which is
  // the decoy exception of the test's name.
  const struct
  {
    float energy;
    int32 state;
    bool boostingAfter;
  } cases[] = {{54.0f, 0, false}, {56.0f, 0, true}, {54.0f, 5, true}};
  for (const auto& c : cases)
  {
    mBomber->mCurrentlyEnergyBoosting = 1;
    mBomber->mEnergy = c.energy;
    mBot->mCurrentState = c.state;
    Run(op);
    EXPECT_EQ(bool(mBomber->mCurrentlyEnergyBoosting), c.boostingAfter) << c.energy << " " << c.state;
  }
}

// The miss rule, measured on the bomber: a hit lands on a target in reach, a miss is spread far
// beyond it (mMissArea 1000).
class MissOddsTest : public BomberTest
{
public:
  // Repeats the decision and answers the share of runs that chose Fire. The shot times are put
  // back before each run, so the runs do not influence each other through the burst timers.
  double FireShare(int32 inRuns)
  {
    auto* op = Op<ZOSOShouldBomberFire>({u"Fire", u"NoFire"});
    int32 fired = 0;
    for (int32 i = 0; i < inRuns; ++i)
    {
      mBot->mTimeOfShotCommand = mBot->mTimeOfStopShotCommand = 0.0f;
      fired += Run(op) == Out(u"Fire") ? 1 : 0;
    }
    return double(fired) / inRuns;
  }
};

TEST_F(MissOddsTest, AimAndTargetDamageSetTheOdds)
{
  SkirmishShip* target = Enemy(ZCVector3(3, 0, 0));
  // Misses are spread so widely that they hardly ever fall within reach of the target, which makes
  // Fire a measure of hits.
  mBomber->mMissArea = 1000.0f;
  mBomber->mAimModifier = 1.0f;
  EXPECT_EQ(FireShare(300), 1.0) << "perfect aim at an undamaged ship never misses";
  mBomber->mAimModifier = 0.0f;
  // A stray miss may still land close by, so up to two in 300 are accepted.
  EXPECT_LT(FireShare(300), 0.01) << "no aim always misses";

  // Half health, 0.4 at this difficulty, aim 0.7: a hit when 0.7 >= u + 0.2, half the time.
  target->mHealth = 50.0f;
  // The ship lacks half its health, and half of 0.4 is the 0.2 taken from the odds: 0.7 - 0.2
  // leaves 0.5.
  mBomber->mAimModifier = 0.7f;
  // Picks the second entry of the table below; the first, 0, would leave damage without effect.
  mSkirmish->mBotDifficulty = 1;
  auto* weighted = Op<ZOSOShouldBomberFire>({u"Fire", u"NoFire"});
  weighted->mDifficultyOnHealthModifier.Append(0.0f);
  weighted->mDifficultyOnHealthModifier.Append(0.4f);
  int32 fired = 0;
  // With this many runs the share strays by about 0.008, so the allowed 0.04 is about five times
  // that.
  const int32 runs = 4000;
  for (int32 i = 0; i < runs; ++i)
  {
    mBot->mTimeOfShotCommand = mBot->mTimeOfStopShotCommand = 0.0f;
    fired += Run(weighted) == Out(u"Fire") ? 1 : 0;
  }
  EXPECT_NEAR(double(fired) / runs, 0.5, 0.04);

  // A maximum health of 0 spoils nothing.
  target->mMaxHealth = 0.0f;
  fired = 0;
  for (int32 i = 0; i < 400; ++i)
  {
    mBot->mTimeOfShotCommand = mBot->mTimeOfStopShotCommand = 0.0f;
    fired += Run(weighted) == Out(u"Fire") ? 1 : 0;
  }
  EXPECT_NEAR(double(fired) / 400, 0.7, 0.08);
}

// ---- Fighter ----

class FighterTest : public BotAimTest
{
public:
  void SetUp() override
  {
    BotAimTest::SetUp();
    if (HasFatalFailure())
      return;
    mFighterShip = BotShip();
    // Speed 100 for 2 seconds gives the fighter a reach of 200, the figure behind the range
    // checks.
    mBullet = Projectile(100.0f, 2.0f);
    mGun = ArmFighter(mFighterShip, mBullet);
    mOp = Op<ZOSOSkirmishFighterUpdateDesiredAimedAtLocation>({u"TargetLocked", u"NoLock"});
    // Ships are the class preferred by this setting in the tests below; 3 is used where no class
    // is to be preferred.
    mOp->mAttackPriority = 0;
  }
  int32 Yaw() const { return mFighterShip->mDesiredAimRotation.mYaw; }
  SkirmishShip* mFighterShip = nullptr;
  SkirmishBullet* mBullet = nullptr;
  SkirmishFighterGun* mGun = nullptr;
  ZOSOSkirmishFighterUpdateDesiredAimedAtLocation* mOp = nullptr;
};

TEST_F(FighterTest, AimsAtTheInterceptOrTheFullFlightOfAFasterTarget)
{
  // Flying away faster than the bullets: the place after the bullet's whole life.
  Enemy(ZCVector3(50, 0, 0), ZCVector3(100, 100, 0));
  EXPECT_EQ(Run(mOp), Out(u"TargetLocked"));
  // The target moves at about 141 against 100, so the full 2 seconds count: (50, 0) plus 2 times
  // (100, 100) is (250, 200).
  EXPECT_EQ(Yaw(), YawToward(250.0f, 200.0f));
  // The operation stores the yaw with its low byte cleared, which is why YawToward masks its
  // result too.
  EXPECT_EQ(Yaw() & 0xFF, 0);
  EXPECT_EQ(mBot->mTimeOfShotCommand, gGameTime);

  // A slower one crossing: met after 1.25 s at (100, -75).
  mSpotter->mSpottedEnemies.Reset();
  Enemy(ZCVector3(100, 0, 0), ZCVector3(0, -60, 0));
  EXPECT_EQ(Run(mOp), Out(u"TargetLocked"));
  // Here 10000 + 3600 t² = 10000 t² gives 1.25 seconds. The time comes from the helper tested
  // above, so both sides round alike.
  const float t = ZFBotInterceptTime(ZCVector3(100, 0, 0), ZCVector3(0, -60, 0), 100.0f, 2.0f);
  EXPECT_EQ(Yaw(), YawToward(100.0f, -60.0f * t));
}

TEST_F(FighterTest, RangeCloakAndWindowDecide)
{
  SkirmishShip* enemy = Enemy(ZCVector3(199, 0, 0));
  // The reach is 200, so 199 locks and 201 does not.
  EXPECT_EQ(Run(mOp), Out(u"TargetLocked"));
  enemy->mLocation = ZCVector3(201, 0, 0);
  EXPECT_EQ(Run(mOp), Out(u"NoLock"));
  // Cloaked, the fighter's reach halves.
  enemy->mLocation = ZCVector3(101, 0, 0);
  // Half of 200 is 100, which puts the enemy at 101 just outside.
  mFighterShip->mIsCloaked = 1;
  EXPECT_EQ(Run(mOp), Out(u"NoLock"));
  mFighterShip->mIsCloaked = 0;
  // The window: shut by both pairs, opened by either.
  mGun->mTimeOfLastShot = gGameTime;
  mGun->mTimeOfLastMissileFire = gGameTime;
  EXPECT_EQ(Run(mOp), Out(u"NoLock"));
  mGun->mTimeBetweenMissileFires = 0.5f;
  mGun->mTimeOfLastMissileFire = gGameTime - 1.0f;
  EXPECT_EQ(Run(mOp), Out(u"TargetLocked"));
}

TEST_F(FighterTest, ChoosesTheWeakestOfThePriorityClassAndSparesHealedShipsAtDifficultyTwo)
{
  // The healed-ship rule belongs to the look at all candidates: no priority class here.
  mOp->mAttackPriority = 3;
  // The strong ship comes first in the spotted list, so picking the weak one shows that health
  // decides and not the order.
  SkirmishShip* strong = Enemy(ZCVector3(50, 0, 0));
  SkirmishShip* weak = Enemy(ZCVector3(0, 50, 0));
  strong->mHealth = 80.0f;
  weak->mHealth = 30.0f;
  EXPECT_EQ(Run(mOp), Out(u"TargetLocked"));
  EXPECT_EQ(Yaw(), YawToward(0.0f, 50.0f));

  // Healed, the weak ship can only be a first choice at difficulty 2.
  SkirmishShip* healer = MakeShip(SkirmishShip::sClass, ZCVector3(500, 0, 0));
  weak->mSupportShipHealingUs = healer;
  mSkirmish->mBotDifficulty = 2;
  EXPECT_EQ(Run(mOp), Out(u"TargetLocked"));
  // At difficulty 2 the healed ship cannot push out a choice already made, so the stronger one
  // stays.
  EXPECT_EQ(Yaw(), YawToward(50.0f, 0.0f));
  // One level lower the healing is ignored and the lower health wins again.
  mSkirmish->mBotDifficulty = 1;
  EXPECT_EQ(Run(mOp), Out(u"TargetLocked"));
  EXPECT_EQ(Yaw(), YawToward(0.0f, 50.0f));
  // First in the list, it is chosen.
  mSkirmish->mBotDifficulty = 2;
  // The order is turned round: with no choice made before it, the healed ship is accepted, and the
  // stronger one does not replace it.
  mSpotter->mSpottedEnemies.Reset();
  mSpotter->mSpottedEnemies.Append(weak);
  mSpotter->mSpottedEnemies.Append(strong);
  EXPECT_EQ(Run(mOp), Out(u"TargetLocked"));
  EXPECT_EQ(Yaw(), YawToward(0.0f, 50.0f));

  // A pickup holder within 16 units counts only when nothing better exists; as the first
  // candidate it leaves the healed ship no first choice to take.
  ZEEntity* holder = MakeDamageable(SkirmishAssaultTargetEntity::sClass, 2, ZCVector3(-15.9f, 0, 0));
  gUniverse->mObjectsWithSpawnablePickups.Reset();
  gUniverse->mObjectsWithSpawnablePickups.Append(holder);
  // The holder was looked at first, so the healed ship is no longer a first choice and is passed
  // over; the strong ship then replaces the holder.
  EXPECT_EQ(Run(mOp), Out(u"TargetLocked"));
  EXPECT_EQ(Yaw(), YawToward(50.0f, 0.0f));
  // No longer healed, the weak ship may replace an earlier choice again.
  weak->mSupportShipHealingUs = nullptr;
  EXPECT_EQ(Run(mOp), Out(u"TargetLocked"));
  EXPECT_EQ(Yaw(), YawToward(0.0f, 50.0f));
  // With no ships left the holder is the only candidate and is aimed at.
  mSpotter->mSpottedEnemies.Reset();
  EXPECT_EQ(Run(mOp), Out(u"TargetLocked"));
  EXPECT_EQ(Yaw(), YawToward(-1.0f, 0.0f));
  gUniverse->mObjectsWithSpawnablePickups.Reset();
}

TEST_F(FighterTest, HostileSettingsNeverSteer)
{
  SkirmishShip* enemy = Enemy(ZCVector3(50, 0, 0));
  // A mark whose low byte is not zero, so no aim written by the operation could happen to equal
  // it.
  mFighterShip->mDesiredAimRotation.mYaw = 1234;
  struct Case
  {
    const char* why;
    // A plain function pointer is enough because the lambdas capture nothing; they get the fixture
    // and the enemy as arguments.
    void (*apply)(FighterTest*, SkirmishShip*);
  };
  const Case cases[] = {
      {"strength past the styles", [](FighterTest* t, SkirmishShip*) { t->mFighterShip->mGunStrength = 1; }},
      {"negative strength", [](FighterTest* t, SkirmishShip*) { t->mFighterShip->mGunStrength = -1; }},
      {"style without bullets",
       [](FighterTest* t, SkirmishShip*) { t->mGun->mStyleLevels[0].mBulletsToUse.Reset(); }},
      {"target at NaN", [](FighterTest*, SkirmishShip* e) { e->mLocation = ZCVector3(kNaN, 0, 0); }},
      {"target velocity infinite", [](FighterTest*, SkirmishShip* e)
       { e->mVelocity = ZCVector3(std::numeric_limits<float>::infinity(), 0, 0); }},
      {"bullet speed NaN", [](FighterTest* t, SkirmishShip*) { t->mBullet->mSpeed = kNaN; }},
  };
  for (const Case& c : cases)
  {
    c.apply(this, enemy);
    EXPECT_EQ(Run(mOp), Out(u"NoLock")) << c.why;
    EXPECT_EQ(Yaw(), 1234) << c.why;
    // Undoes every change the cases can make, so each starts from a scene that would lock.
    mFighterShip->mGunStrength = 0;
    mGun->mStyleLevels[0].mBulletsToUse.Reset();
    mGun->mStyleLevels[0].mBulletsToUse.Append(mBullet);
    mBullet->mSpeed = 100.0f;
    enemy->mLocation = ZCVector3(50, 0, 0);
    enemy->mVelocity = ZCVector3(0, 0, 0);
  }
  // With everything put back the target locks, which shows that each NoLock came from its setting.
  EXPECT_EQ(Run(mOp), Out(u"TargetLocked"));
}

TEST_F(FighterTest, AssertsOnAMainEntityThatIsNoShip)
{
  ZEEntity* rock = MakeDamageable(SkirmishAssaultTargetEntity::sClass, 2);
  mAvatar->mMainEntity = rock;
  EXPECT_TRUE(Run(mOp).empty());
  ASSERT_EQ(Fatals().size(), 1u);
  // Only one word of the assertion text is looked for, so the rest may change.
  EXPECT_NE(Fatals()[0].find(u"fighter"), std::u16string::npos);
  // No ship at all: nothing, and no stop.
  Fatals().clear();
  mAvatar->mMainEntity = nullptr;
  EXPECT_TRUE(Run(mOp).empty());
  EXPECT_TRUE(Fatals().empty());
}

// ---- Assault targets ----

TEST_F(FighterTest, AnAssaultTargetWithoutARadiusStopsTheProgram)
{
  auto* target = static_cast<SkirmishAssaultTargetEntity*>(
      MakeDamageable(SkirmishAssaultTargetEntity::sClass, Other(), ZCVector3(10, 0, 0)));
  target->mRadiusOfTargetForBots = 0.0f;
  mSkirmish->mAssaultTargetsInLevel.Reset();
  mSkirmish->mAssaultTargetsInLevel.Append(target);
  // The chosen output is not checked here; only the box and the stop matter.
  Run(mOp);
  const std::u16string text = std::u16string(target->GetName().GetCString()) +
                              u" needs a radius set in the SkirmishAssaultTargetEntity...";
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], text);
  ASSERT_EQ(Fatals().size(), 1u);
  EXPECT_EQ(Fatals()[0], text);

  // With a radius, an enemy target within it plus 20 gets a random score below mMaxValue.
  Boxes().clear();
  Fatals().clear();
  // The radius of 5 plus 20 makes 25: the target at 10 is inside, and later at 25.1 it is outside.
  target->mRadiusOfTargetForBots = 5.0f;
  // Keeps the random score below the ship's health of 100, so the result is certain when the two
  // are compared.
  mOp->mMaxValue = 10.0f;
  EXPECT_EQ(Run(mOp), Out(u"TargetLocked"));
  EXPECT_EQ(Yaw(), YawToward(10.0f, 0.0f));
  // The priority class is looked at first: a ship of health 100 beats the target's score below
  // 10, until no class is preferred.
  Enemy(ZCVector3(0, 100, 0));
  EXPECT_EQ(Run(mOp), Out(u"TargetLocked"));
  EXPECT_EQ(Yaw(), YawToward(0.0f, 100.0f));
  // With no class preferred all candidates are compared together, and the lower score of the
  // assault target wins over the ship's 100.
  mOp->mAttackPriority = 3;
  EXPECT_EQ(Run(mOp), Out(u"TargetLocked"));
  EXPECT_EQ(Yaw(), YawToward(10.0f, 0.0f));
  target->mLocation = ZCVector3(25.1f, 0, 0);
  mSpotter->mSpottedEnemies.Reset();
  EXPECT_EQ(Run(mOp), Out(u"NoLock"));
  EXPECT_TRUE(Fatals().empty());
  mSkirmish->mAssaultTargetsInLevel.Reset();
}

// ---- Flagship ----

class FlagshipAimTest : public BotAimTest
{
public:
  void SetUp() override
  {
    BotAimTest::SetUp();
    if (HasFatalFailure())
      return;
    mFlagship = BotShip<SkirmishFlagShip>();
    mProjectile = Projectile<SkirmishMissleCommandProjectile>(100.0f, 2.0f);
    mProjectile->mSmallerExplosionRadius = 0.5f;
    mGun = Arm(mFlagship, NewGun<SkirmishFlagShipGun>());
    mGun->mBullets.Append(mProjectile);
    mOp = Op<ZOSOSkirmishFlagShipUpdateAimedAtLocation>({u"TargetLocked", u"NoLock"});
    mOp->mShootDistanceModifier = 1.0f;
    mOp->mShootDistanceModifierWhileCloaked = 0.5f;
    mOp->mSimulatedReticleRange = 50.0f;
    mOp->mAttackPriority = 0;
    // Waiting times are measured from the last aim, so it starts at the flagship's own place.
    mFlagship->mPreviousAimedAt = ZCVector3(0, 0, 0);
  }
  SkirmishFlagShip* mFlagship = nullptr;
  SkirmishMissleCommandProjectile* mProjectile = nullptr;
  SkirmishFlagShipGun* mGun = nullptr;
  ZOSOSkirmishFlagShipUpdateAimedAtLocation* mOp = nullptr;
};

TEST_F(FlagshipAimTest, ANewTargetTakesLongerTheFartherFromTheLastAim)
{
  // The waits fit 26.4 units a second with a limit of 1.5 seconds: 13.2 gives 0.5, 39.6 gives 1.5,
  // and 100 would give about 3.8 but is held at 1.5.
  const struct
  {
    float distance;
    float wait;
  } cases[] = {{39.6f, 1.5f}, {13.2f, 0.5f}, {100.0f, 1.5f}};
  const float start = gGameTime;
  for (const auto& c : cases)
  {
    gGameTime = start;
    mSpotter->mSpottedEnemies.Reset();
    // Forgetting the last target makes the next enemy a new one, which starts the wait.
    mFlagship->mPreviousTarget = nullptr;
    mFlagship->mPreviousAimedAt = ZCVector3(0, 0, 0);
    Enemy(ZCVector3(0, c.distance, 0));
    // The first run only sets the time to fire. The later runs see the same target and must not
    // start the wait afresh, or it would never lock.
    EXPECT_EQ(Run(mOp), Out(u"NoLock")) << c.distance;
    EXPECT_NEAR(mFlagship->mTimeToFire - start, c.wait, 0.01f) << c.distance;
    // Checked shortly before and shortly after the time to fire, since the wait itself is only
    // compared to 0.01.
    gGameTime = start + c.wait - 0.02f;
    EXPECT_EQ(Run(mOp), Out(u"NoLock")) << c.distance;
    gGameTime = start + c.wait + 0.01f;
    EXPECT_EQ(Run(mOp), Out(u"TargetLocked")) << c.distance;
    EXPECT_NEAR(mFlagship->mAimedAtLocation.mY, c.distance, 1e-4f);
  }
}

TEST_F(FlagshipAimTest, DesignerStopsAndAssertion)
{
  mFlagship->mAimModifier = 1.5f;
  Run(mOp);
  const std::u16string text = u"The mAimModifier for a flagship is not set between 0 to 1 correctly";
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], text);
  ASSERT_EQ(Fatals().size(), 1u);
  EXPECT_EQ(Fatals()[0], text);
  // Outside the window the setting is not looked at.
  Boxes().clear();
  Fatals().clear();
  // A shot fired just now shuts the window. The aim modifier is still 1.5, so an earlier check
  // would stop the program again.
  mGun->mTimeOfLastShot = gGameTime;
  EXPECT_EQ(Run(mOp), Out(u"NoLock"));
  EXPECT_TRUE(Fatals().empty());

  // A fighter flown where a flagship is needed.
  SkirmishShip* fighter = BotShip();
  (void)fighter;
  EXPECT_TRUE(Run(mOp).empty());
  ASSERT_EQ(Fatals().size(), 1u);
  // The assertion text quotes the failed condition, which covers both the ship and its gun.
  EXPECT_NE(Fatals()[0].find(u"flagShip && fg"), std::u16string::npos);
}

// ---- Frigate ----

class FrigateAimTest : public BotAimTest
{
public:
  void SetUp() override
  {
    BotAimTest::SetUp();
    if (HasFatalFailure())
      return;
    mFrigate = BotShip<SkirmishMissileFrigate>();
    mMissile = Projectile<SkirmishMissileFrigateBullet>(100.0f, 2.0f);
    mGun = Arm(mFrigate, NewGun<SkirmishMissileFrigateGun>());
    mGun->mMissiles.Append(mMissile);
    mOp = Op<ZOSOSkirmishFrigateUpdateAimedAtLocation>({});
    mOp->mShootDistanceModifier = 1.0f;
    mOp->mShootDistanceModifierWhileCloaked = 0.5f;
    mOp->mChargeThreshold = 0.5f;
  }
  SkirmishMissileFrigate* mFrigate = nullptr;
  SkirmishMissileFrigateBullet* mMissile = nullptr;
  SkirmishMissileFrigateGun* mGun = nullptr;
  ZOSOSkirmishFrigateUpdateAimedAtLocation* mOp = nullptr;
};

TEST_F(FrigateAimTest, AnIdleFrigateChargesAboveItsThreshold)
{
  // Charging needs a share of energy strictly above the threshold of 0.5: 80 is enough, 50 is
  // exactly half and is not.
  const struct
  {
    float energy;
    bool charging;
  } cases[] = {{80.0f, true}, {40.0f, false}, {50.0f, false}};
  for (const auto& c : cases)
  {
    mFrigate->mIsCharging = 0;
    // Set before each run, so the idle branch can be seen to end the shooting.
    mFrigate->mIsShooting = 1;
    mFrigate->mEnergy = c.energy;
    Run(mOp);
    EXPECT_EQ(bool(mFrigate->mIsCharging), c.charging) << c.energy;
    EXPECT_FALSE(mFrigate->mIsShooting);
  }
  // No energy to speak of: a maximum of 0 never charges.
  mFrigate->mIsCharging = 0;
  // The share would divide by this maximum, so 0 has to count as nothing to charge.
  mFrigate->mMaxEnergy = 0.0f;
  Run(mOp);
  EXPECT_FALSE(mFrigate->mIsCharging);
}

TEST_F(FrigateAimTest, ATargetInRangeIsShotAtAndTheChargeLetGo)
{
  SkirmishShip* near = Enemy(ZCVector3(0, -100, 0));
  SkirmishShip* far = Enemy(ZCVector3(150, 0, 0));
  // Equal health leaves only the distance to tell the two apart.
  near->mHealth = far->mHealth = 100.0f;
  // A charge under way must end as soon as there is something to shoot at.
  mFrigate->mIsCharging = 1;
  Run(mOp);
  EXPECT_TRUE(mFrigate->mIsShooting);
  EXPECT_FALSE(mFrigate->mIsCharging);
  // Health over the range left: the near one (100 / 100.1) beats the far one (100 / 50.1).
  EXPECT_EQ(mFrigate->mDesiredAimRotation.mYaw, YawToward(0.0f, -100.0f));
  // Dying ships are passed over; with the window shut nothing is shot.
  near->mIsInDeathSequence = 1;
  // With the near ship out, the aim moves on to the far one, which is still within the reach of
  // 200.
  Run(mOp);
  EXPECT_EQ(mFrigate->mDesiredAimRotation.mYaw, YawToward(150.0f, 0.0f));
  mGun->mTimeOfLastShot = gGameTime;
  Run(mOp);
  EXPECT_FALSE(mFrigate->mIsShooting);
  // A strength outside the missile table changes nothing.
  mGun->mTimeOfLastShot = 0.0f;
  mGun->mStrength = 2;
  // Both flags are set against what the idle branch would leave behind, so they show that the
  // operation ends before touching either.
  mFrigate->mIsShooting = 1;
  mFrigate->mIsCharging = 0;
  Run(mOp);
  EXPECT_TRUE(mFrigate->mIsShooting);
  EXPECT_FALSE(mFrigate->mIsCharging);
}

// ---- Support ship ----

class SupportFireTest : public BotAimTest
{
public:
  void SetUp() override
  {
    BotAimTest::SetUp();
    if (HasFatalFailure())
      return;
    mSupportShip = BotShip<SkirmishSupportShip>();
    mGun = Arm(mSupportShip, NewGun<SkirmishSupportBeamGun>());
    BeamGunLevel level;
    // Two targets fill the gun, and the lock reaches 30 units. The lock time set below is not
    // zero, so the tests start with a lock in progress.
    level.mMaxTargets = 2;
    level.mRadiusOfLock = 30.0f;
    mGun->mBeams.Append(level);
    mGun->mStartOfLock = gGameTime - 1.0f;
    mOp = Op<ZOSOSkirmishSupportShipShouldFire>({u"Fire", u"NoFire"});
    // Makes sure the ship really offers this gun as its primary one before any test depends on it.
    ASSERT_EQ(mSupportShip->GetPrimaryGun(), mGun);
  }
  // A ship of inFaction with an avatar of that faction, in the octree.
  SkirmishShip* Piloted(int32 inFaction, const ZCVector3& inLocation, ZOClass* inClass = nullptr)
  {
    SkirmishShip* ship = MakePilotedShip(inFaction, inLocation, inClass);
    GiveBody(ship);
    return ship;
  }
  SkirmishSupportShip* mSupportShip = nullptr;
  SkirmishSupportBeamGun* mGun = nullptr;
  ZOSOSkirmishSupportShipShouldFire* mOp = nullptr;
};

TEST_F(SupportFireTest, WithoutALockTheHeldTargetsDecide)
{
  // Zero means no lock is running. Then nothing is counted, and holding at least one target is
  // enough to fire.
  mGun->mStartOfLock = 0.0f;
  EXPECT_EQ(Run(mOp), Out(u"NoFire"));
  SkirmishShip* friendShip = Piloted(mAvatar->mFaction, ZCVector3(10, 0, 0));
  mGun->mTargetedEntities.Append(friendShip);
  EXPECT_EQ(Run(mOp), Out(u"Fire"));
}

// While locked, the gun fires when the number of targets in reach equals the number it holds; a
// difference makes it let go so that it can lock again.
TEST_F(SupportFireTest, LetsGoToLockAgainWhenTheCountDiffers)
{
  const int32 own = mAvatar->mFaction;
  const int32 other = Other();
  SkirmishShip* friendShip = Piloted(own, ZCVector3(10, 0, 0));
  struct Case
  {
    const char* why;
    ZEEntity* entity;
    bool counts;
  };
  SkirmishShip* enemyShip = Piloted(other, ZCVector3(0, 10, 0));
  SkirmishShip* enemyPod = Piloted(other, ZCVector3(0, -10, 0), EscapePod::sClass);
  SkirmishShip* ownPod = Piloted(own, ZCVector3(-10, 0, 0), EscapePod::sClass);
  ZEEntity* turret = MakeDamageable(SkirmishTurret::sClass, other, ZCVector3(5, 5, 0));
  GiveBody(turret);
  // The centre is beyond the lock radius of 30, although a body of radius 1.73 reaches in to about
  // 28.8. Touching the sphere is therefore not enough to be counted.
  SkirmishShip* far = Piloted(own, ZCVector3(30.5f, 0, 0));
  const Case cases[] = {
      {"a friend", friendShip, true}, {"an enemy pilot", enemyShip, false}, {"an enemy pod", enemyPod, true},
      {"an own pod", ownPod, false},  {"an enemy turret", turret, true},    {"beyond the lock", far, false},
  };
  for (const Case& c : cases)
  {
    // Everyone else hidden: the count is that entity's alone.
    for (const Case& each : cases)
      each.entity->mInvisible = each.entity != c.entity;
    mGun->mTargetedEntities.Reset();
    // With nothing held, an entity that counts makes 1 against 0 and stops the fire, while one
    // that does not makes 0 against 0.
    EXPECT_EQ(Run(mOp), Out(c.counts ? u"NoFire" : u"Fire")) << c.why;
    mGun->mTargetedEntities.Append(c.entity);
    // Holding the entity turns both answers round: 1 against 1 fires, 0 against 1 does not.
    EXPECT_EQ(Run(mOp), Out(c.counts ? u"Fire" : u"NoFire")) << c.why;
  }
  // A full gun fires whatever the count.
  for (const Case& each : cases)
    each.entity->mInvisible = 0;
  mGun->mTargetedEntities.Reset();
  mGun->mTargetedEntities.Append(friendShip);
  mGun->mTargetedEntities.Append(enemyPod);
  // Three entities would count here, the friend, the enemy pod and the turret, but the gun already
  // holds its maximum of two.
  EXPECT_EQ(Run(mOp), Out(u"Fire"));
  // A ship healed by another support ship, a dying one or a cloaked one is not counted.
  mGun->mTargetedEntities.Reset();
  for (const Case& each : cases)
    each.entity->mInvisible = each.entity != friendShip;
  // Any ship other than the bot's own serves as the other healer. The friend is then not counted,
  // so 0 against 0 fires.
  friendShip->mSupportShipHealingUs = enemyShip;
  EXPECT_EQ(Run(mOp), Out(u"Fire"));
  // A ship healed by this very ship still counts, so 1 against 0 means letting go.
  friendShip->mSupportShipHealingUs = mSupportShip;
  EXPECT_EQ(Run(mOp), Out(u"NoFire"));
  friendShip->mSupportShipHealingUs = nullptr;
  friendShip->mIsCloaked = 1;
  EXPECT_EQ(Run(mOp), Out(u"Fire"));
}

TEST_F(SupportFireTest, DyingOrWithoutALevelItNeverFires)
{
  // One friend in reach and one held would fire, so each NoFire below comes from the change made
  // just before it.
  mGun->mTargetedEntities.Append(Piloted(mAvatar->mFaction, ZCVector3(10, 0, 0)));
  mSupportShip->mIsInDeathSequence = 1;
  EXPECT_EQ(Run(mOp), Out(u"NoFire"));
  mSupportShip->mIsInDeathSequence = 0;
  mGun->mStrength = 1;
  EXPECT_EQ(Run(mOp), Out(u"NoFire"));
  mGun->mStrength = 0;
  // The radius belongs to the level in use, and a NaN there must end in no fire, not in a count of
  // 0.
  mGun->mBeams[0].mRadiusOfLock = kNaN;
  EXPECT_EQ(Run(mOp), Out(u"NoFire"));
  mGun->mBeams.Reset();
  // Without a lock the held friend would be enough to fire, so this shows that the missing level
  // is looked at first.
  mGun->mStartOfLock = 0.0f;
  EXPECT_EQ(Run(mOp), Out(u"NoFire"));
}

// ---- Display names ----

TEST_F(BotAimTest, DisplayNamesAndColours)
{
  // The first four nodes show their class name without its prefix, the others have a title of
  // their own; flagship and frigate share one.
  const struct
  {
    ZOClass* cls;
    const char16_t* name;
  } cases[] = {
      {ZOSOBomberDoesTargetBlockProjectedTarget::sClass, u"BomberDoesTargetBlockProjectedTarget"},
      {ZOSOBomberFollowTarget::sClass, u"BomberFollowTarget"},
      {ZOSOBomberReturnProjectedTarget::sClass, u"BomberReturnProjectedTarget"},
      {ZOSOShouldBomberFire::sClass, u"ShouldBomberFire"},
      {ZOSOSkirmishFighterUpdateDesiredAimedAtLocation::sClass, u"Set Desired Aim"},
      {ZOSOSkirmishFlagShipUpdateAimedAtLocation::sClass, u"Set Aimed At Location"},
      {ZOSOSkirmishFrigateUpdateAimedAtLocation::sClass, u"Set Aimed At Location"},
      {ZOSOSkirmishSupportShipShouldFire::sClass, u"Should Support Fire"},
  };
  for (const auto& c : cases)
  {
    // Made from the class object, so one loop can cover all the operation types.
    auto* node = static_cast<ZOEditNetworkNode*>(
        ZFCreateObject(c.cls, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    ZUString name;
    node->GetDisplayName(name);
    EXPECT_EQ(std::u16string(name.GetCString()), std::u16string(c.name));
    ZCByteColor colour{};
    node->GetNodeColor(colour);
    EXPECT_EQ(colour.mR, 200);
    EXPECT_EQ(colour.mG, 200);
    EXPECT_EQ(colour.mB, 200);
    EXPECT_EQ(colour.mA, 255);
  }
}
