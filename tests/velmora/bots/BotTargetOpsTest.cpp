// The bot operations that choose a target, run in the shared bot scene: the spotter's lists are
// filled by each test, result pins are preset to a marker so that "nothing written" shows.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/world/InventoryDepot.h"
#include "foundation/core/Random.h"
#include "tests/velmora/bots/BotOpFixture.h"
#include "velmora/bots/BotTargetOps.h"
#include "velmora/bots/ShipSpotters.h"
#include "velmora/objects/AssaultTarget.h"
#include "velmora/objects/CaptureVolume.h"
#include "velmora/objects/GameObjects.h"
#include "velmora/rules/GameDepots.h"
#include "velmora/weapons/SkirmishTurret.h"

namespace
{
// Fixture for the choosing operations. SetUp leaves a bot with a full ship and empty sight lists;
// a test spawns entities, appends the ones the bot may see to mSpottedEnemies or mSpottedEOI, and
// runs an operation through Choose for its result pin or Outputs for the outputs it fires.
// Distances in the tests are counted from the bot's ship at the origin, so a location's squared
// length is the number that the scores build on.
class BotTargetOpsTest : public ZTBotOpTest
{
public:
  void SetUp() override
  {
    ZTBotOpTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // lines below would go on to use members that may not have been set.
    if (HasFatalFailure())
      return;
    Full(mShip);
    // The marker stands far away and is not put in the spotter's lists, so an operation that reads
    // those lists cannot return it as a real choice.
    mMarker = MakeShip(SkirmishShip::sClass, ZCVector3(5000.0f, 0.0f, 0.0f));
    // Only what a test puts in sight.
    mSpotter->mSpottedEnemies.Reset();
    // The base SetUp may leave entries here; a leftover would compete with the test's own entities
    // and change which one is nearest.
    mSpotter->mSpottedEOI.Reset();
  }

  // Sets current and maximum values together, so the ship stands at exactly 100 percent health and
  // energy. A test that later lowers mHealth to 40 therefore gets a 40 percent wounded ship.
  static void Full(SkirmishShip* ioShip)
  {
    ioShip->mHealth = ioShip->mMaxHealth = 100.0f;
    ioShip->mEnergy = ioShip->mMaxEnergy = 100.0f;
  }

  // An operation with every output the readiness tests fire.
  template <class T>
  T* Op()
  {
    return MakeOp<T>({},
                     {u"Attackable", u"NotAttackable", u"NeedsHealthEnergy", u"Healable", u"NotHealable"});
  }

  // Links inPin of inNode to a variable named after it, holding inValue.
  void Pin(ZOEditNetworkNode* inNode, const char16_t* inPin, ZOObject* inValue)
  {
    // The variable is the pin name with Var added, so the pin Target is backed by TargetVar. Tests
    // that set or read the variable directly rely on this spelling.
    const std::u16string name = std::u16string(inPin) + u"Var";
    LinkPin(inNode, ZTPin{inPin, ZTPinKind::Object, name.c_str()});
    SetObject(name.c_str(), inValue);
  }

  // Runs inOp with its result pin inPin preset to the marker; answers what the pin holds.
  ZOObject* Choose(ZOStrudelOperation* inOp, const char16_t* inPin)
  {
    const std::u16string name = std::u16string(inPin) + u"Var";
    // The pin is linked on the first call only, so the same operation can be run many times. The
    // marker is written again before each run; otherwise the answer of an earlier run could pass
    // for a fresh one. A null result then means that null was written, the marker that the pin was
    // left alone.
    if (!inOp->FindVariableIO(ZUID(inPin, 1)))
      Pin(inOp, inPin, mMarker);
    SetObject(name.c_str(), mMarker);
    Body(inOp);
    return GetObject(name.c_str());
  }

  // Fires inOp as the engine does; the names of the outputs that fired.
  std::vector<std::u16string> Outputs(ZOStrudelOperation* inOp) { return Fire(inOp).mOutputs; }

  template <class T>
  T* Spawn(const ZCVector3& inLocation)
  {
    // The unchecked downcast is right because the entity is spawned from T's own class object.
    return static_cast<T*>(
        mUniverse->SpawnEntity(T::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
  }

  // A ship of inClass flown by an avatar of inFaction.
  SkirmishShip* Enemy(const ZCVector3& inLocation, float inHealth = 100.0f, ZOClass* inClass = nullptr,
                      int32 inFaction = 2)
  {
    // Faction 2 is the opposing side and 1 the bot's own, so passing 1 makes a friend despite the
    // method's name. Only the current health is set here; the maximum stays as the ship was made.
    SkirmishShip* ship = MakePilotedShip(inFaction, inLocation, inClass);
    ship->mHealth = inHealth;
    return ship;
  }

  template <class T>
  T* Depot(const ZCVector3& inLocation, bool inActive = true)
  {
    T* depot = Spawn<T>(inLocation);
    depot->mIsActive = inActive ? 1 : 0;
    // Face -1 means the depot is on no navigation-mesh face. With a real face number and no
    // primary mesh it would count as out of reach, as PickupsCompeteWhileShortOfPowerups shows,
    // and could not be chosen.
    depot->mNavMeshTracker.mCurrentFace = -1;
    return depot;
  }

  // Gives the ship a special powerup (active slot 3).
  void GivePowerup(SkirmishShip* ioShip)
  {
    // The item is appended first, because the fourth active slot stores the index of the last
    // inventory item. Resetting mActiveItemIndices alone is enough to stop holding the powerup,
    // and tests use that between cases; the item itself stays in the inventory.
    ioShip->mInventory.mItems.Append(ZCInventorySlot(ItemTemplate<ZOInventoryObject>(u"Special"), 1));
    ioShip->mInventory.mActiveItemIndices.Reset();
    for (int32 slot : {-1, -1, -1, ioShip->mInventory.mItems.GetLength() - 1})
      ioShip->mInventory.mActiveItemIndices.Append(slot);
  }

  // mPowerupCount, which the pickup weights depend on, is reached through the skirmish avatar
  // type, hence the cast. It follows mBot, so in the support fixture it gives the second bot's
  // avatar.
  SkirmishAvatar* Pilot() { return static_cast<SkirmishAvatar*>(mBot->mAvatar); }

  ZEEntity* mMarker = nullptr;
};

using Names = std::vector<std::u16string>;

TEST_F(BotTargetOpsTest, NamesColoursAndRows)
{
  const struct
  {
    ZOClass* mClass;
    const char16_t* mName;
    bool mGreen;
  } cases[] = {
      {ZOSOSkirmishGetSpottedEnemy::sClass, u"Get Spotted Enemy", true},
      {ZOSOSkirmishShipGetCurrentDefenseTarget::sClass, u"Get Defense Target", false},
      {ZOSOSkirmishShipGetBestCapturePoint::sClass, u"Get Spotted Capture Point", false},
      {ZOSOSkirmishShipGetBestPriorityTarget::sClass, u"Get Best Priority Target", false},
      {ZOSOSkirmishShipGetBestStation::sClass, u"Get Best Station", false},
      {ZOSOSkirmishShipGetBestTurret::sClass, u"Get Best Turret", false},
      {ZOSOSkirmishShipGetBestPickup::sClass, u"Get Best pickup for hp / energy", false},
      {ZOSOSkirmishSupportShipGetBestTarget::sClass, u"Get Best Target For Support", false},
      {ZOSOSkirmishIsEntityAttackable::sClass, u"Is Entity Attackable", false},
      {ZOSOSkirmishIsEntityHealable::sClass, u"Is Entity Healable", false},
      {ZOSOGetNearestEntityOfClass::sClass, u"Get Nearest Entity Of Class", false},
  };
  for (const auto& c : cases)
  {
    // Copies the 16-bit name into a narrow string one unit at a time, which keeps the text intact
    // because the names in the table are plain ASCII.
    SCOPED_TRACE(std::string(c.mName, c.mName + std::u16string(c.mName).size()));
    ZOStrudelOperation* op =
        static_cast<ZOStrudelOperation*>(ZFCreateObject(c.mClass, ZUID(), mSkirmish, nullptr, nullptr, 0));
    ASSERT_NE(op, nullptr);
    EXPECT_TRUE(op->IsOfClass(ZOStrudelOperation::sClass));
    ZUString name;
    op->GetDisplayName(name);
    EXPECT_EQ(std::u16string(name.GetCString()), std::u16string(c.mName));
    ZCByteColor colour{0, 0, 0, 0};
    op->GetNodeColor(colour);
    const ZCByteColor expected = c.mGreen ? ZCByteColor{87, 178, 38, 255} : ZCByteColor{200, 200, 200, 255};
    EXPECT_EQ(colour.mR, expected.mR);
    EXPECT_EQ(colour.mG, expected.mG);
    EXPECT_EQ(colour.mB, expected.mB);
    EXPECT_EQ(colour.mA, expected.mA);
  }
}

// The destroyed, cloaked and hub entries are at 5, 6 and 7, nearer than any valid ship, so a
// missing filter would show at once. The far ship comes first in the list, which rules out simply
// taking the first valid entry.
TEST_F(BotTargetOpsTest, SpottedEnemyIsTheNearestVisibleLiveShip)
{
  SkirmishShip* gone = Enemy(ZCVector3(5.0f, 0.0f, 0.0f));
  gone->SetFlags(EOF_IsDestroyed);
  SkirmishShip* cloaked = Enemy(ZCVector3(6.0f, 0.0f, 0.0f));
  cloaked->mIsCloaked = 1;
  SkirmishSinglePlayerHub* hub = Spawn<SkirmishSinglePlayerHub>(ZCVector3(7.0f, 0.0f, 0.0f));
  SkirmishShip* first = Enemy(ZCVector3(0.0f, 30.0f, 0.0f));
  // Both this ship and the one before are 30 away, with a squared distance of 900. The one listed
  // first must win, so a later candidate replaces the best only when it is strictly nearer.
  SkirmishShip* equal = Enemy(ZCVector3(30.0f, 0.0f, 0.0f));
  SkirmishShip* far = Enemy(ZCVector3(60.0f, 0.0f, 0.0f));
  for (ZEEntity* entry : std::vector<ZEEntity*>{nullptr, gone, cloaked, hub, far, first, equal})
    mSpotter->mSpottedEnemies.Append(entry);
  auto* op = Op<ZOSOSkirmishGetSpottedEnemy>();
  EXPECT_EQ(Choose(op, u"SpottedEnemy"), first);

  mSpotter->mSpottedEnemies.Reset();
  mSpotter->mSpottedEnemies.Append(cloaked);
  EXPECT_EQ(Choose(op, u"SpottedEnemy"), nullptr) << "nothing to go for writes null";

  // An avatar without a main entity has no position to measure from. The operation must then leave
  // the pin untouched, unlike the empty search above, which writes null.
  mBot->mAvatar->mMainEntity = nullptr;
  EXPECT_EQ(Choose(op, u"SpottedEnemy"), mMarker) << "no ship: nothing written";
}

// A destroyed ward and no ward at all both give null, so the graph does not receive a reference to
// a destroyed ship.
TEST_F(BotTargetOpsTest, DefenseTargetIsTheBrainsUnlessDestroyed)
{
  SkirmishShip* ward = Enemy(ZCVector3(10.0f, 0.0f, 0.0f), 100.0f, nullptr, 1);
  auto* op = Op<ZOSOSkirmishShipGetCurrentDefenseTarget>();
  mBot->mDefendTarget = ward;
  EXPECT_EQ(Choose(op, u"AssignedDefenseTarget"), ward);
  ward->SetFlags(EOF_IsDestroyed);
  EXPECT_EQ(Choose(op, u"AssignedDefenseTarget"), nullptr);
  mBot->mDefendTarget = nullptr;
  EXPECT_EQ(Choose(op, u"AssignedDefenseTarget"), nullptr);
}

// Each row builds its own list of volumes and names the one that must come out. Faction 1 is the
// bot's side and 0 means no faction. The order within a row matters: equal distances go to the
// first listed, while the fallback takes the last unlocked volume.
TEST_F(BotTargetOpsTest, CapturePointsToTakeOrHold)
{
  // Each volume: x distance, only-faction, percent captured, owner faction, locked.
  struct Volume
  {
    float mX;
    int32 mOnly;
    float mPercent;
    int32 mOwner;
    bool mLocked;
  };
  // In the first row the nearest volume is index 0, so an answer of 2 shows that the fallback goes
  // by list order and not by distance. In the third row the volume at 20 is fully ours and drops
  // out, and of the two at 30 the earlier wins. In the sixth, the volume at 30 is owned by us and
  // beats the partly captured one at 40, while those at 10 and 20 are neither held nor open.
  const struct
  {
    const char* mName;
    bool mAttack;
    std::vector<Volume> mVolumes;
    int32 mExpected;  // index into mVolumes; -1 nothing written
  } cases[] = {
      {"attack: all ours falls back to the last unlocked",
       true,
       {{10, 0, 1.0f, 1, false}, {20, 0, 1.0f, 1, false}, {30, 0, 1.0f, 1, false}, {40, 0, 0.0f, 0, true}},
       2},
      {"attack: only-ours point first, however far",
       true,
       {{10, 0, 0.0f, 0, false}, {90, 1, 0.0f, 0, false}, {5, 0, 0.0f, 0, false}},
       1},
      {"attack: nearest neutral not fully ours",
       true,
       {{50, 0, 0.3f, 2, false}, {20, 0, 1.0f, 1, false}, {30, 0, 0.5f, 1, false}, {30, 0, 0.0f, 0, false}},
       2},
      {"attack: others' point is never a candidate",
       true,
       {{10, 2, 0.0f, 0, false}, {40, 0, 0.0f, 0, false}},
       1},
      {"hold: a point only the others can take first",
       false,
       {{10, 0, 0.5f, 1, false}, {90, 2, 0.0f, 0, false}},
       1},
      {"hold: nearest with some capture or ours",
       false,
       {{10, 0, 0.0f, 0, false}, {40, 0, 0.2f, 2, false}, {30, 1, 0.0f, 1, false}, {20, 0, 0.0f, 0, true}},
       2},
      {"hold: nothing fits, the last unlocked", false, {{10, 0, 0.0f, 0, false}, {20, 0, 0.0f, 0, false}}, 1},
      {"all locked, no assault targets: nothing", true, {{10, 1, 0.0f, 0, true}}, -1},
  };
  auto* op = Op<ZOSOSkirmishShipGetBestCapturePoint>();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    op->mShouldAttackPoints = c.mAttack ? 1 : 0;
    // Volumes spawned for earlier rows stay in the universe, but the operation works from the
    // level's lists, so emptying both lists is enough to separate the rows. The assault targets
    // must go too, since they are the fallback when no volume is open.
    mSkirmish->mCaptureVolumesInLevel.Reset();
    mSkirmish->mAssaultTargetsInLevel.Reset();
    std::vector<ZECaptureVolume*> volumes;
    for (const Volume& v : c.mVolumes)
    {
      ZECaptureVolume* volume = Spawn<ZECaptureVolume>(ZCVector3(v.mX, 0.0f, 0.0f));
      ASSERT_NE(volume, nullptr);
      volume->mOnlyFactionThatCanCapture = v.mOnly;
      volume->mPercentCaptured = v.mPercent;
      volume->mFaction = v.mOwner;
      volume->mIsLocked = v.mLocked ? 1 : 0;
      volumes.push_back(volume);
      mSkirmish->mCaptureVolumesInLevel.Append(volume);
    }
    // Index -1 stands for an untouched pin, so the marker is expected. The cast gives both
    // branches of the conditional a common pointer type.
    EXPECT_EQ(Choose(op, u"SpottedCapturePoint"),
              c.mExpected < 0 ? static_cast<ZOObject*>(mMarker) : volumes[size_t(c.mExpected)]);
  }
}

// With the only volume locked, the choice moves on to the assault targets. The destroyed goal at 2
// and the non-goal at 5 are nearer than the expected goal at 30, so distance alone would give the
// wrong answer.
TEST_F(BotTargetOpsTest, WithoutOpenPointsTheNearestAssaultGoal)
{
  auto* op = Op<ZOSOSkirmishShipGetBestCapturePoint>();
  op->mShouldAttackPoints = 1;
  ZECaptureVolume* locked = Spawn<ZECaptureVolume>(ZCVector3(1.0f, 0.0f, 0.0f));
  locked->mIsLocked = 1;
  mSkirmish->mCaptureVolumesInLevel.Append(locked);
  auto target = [&](float inX, bool inGoal)
  {
    auto* t = Spawn<SkirmishAssaultTargetEntity>(ZCVector3(inX, 0.0f, 0.0f));
    t->mIsGoal = inGoal ? 1 : 0;
    return t;
  };
  auto* nearGoal = target(30.0f, true);
  auto* farGoal = target(60.0f, true);
  auto* lateNonGoal = target(5.0f, false);
  auto* deadGoal = target(2.0f, true);
  deadGoal->SetFlags(EOF_IsDestroyed);
  // The far goal comes before the near one so that the search must replace its first find. The
  // non-goal is last on purpose: it arrives when a goal has already been found.
  for (ZEEntity* t : std::vector<ZEEntity*>{nullptr, deadGoal, farGoal, nearGoal, lateNonGoal})
    mSkirmish->mAssaultTargetsInLevel.Append(t);
  EXPECT_EQ(Choose(op, u"SpottedCapturePoint"), nearGoal) << "a non-goal after a goal is not considered";

  mSkirmish->mAssaultTargetsInLevel.Reset();
  mSkirmish->mAssaultTargetsInLevel.Append(lateNonGoal);
  EXPECT_EQ(Choose(op, u"SpottedCapturePoint"), lateNonGoal) << "no goal: a non-goal will do";
}

TEST_F(BotTargetOpsTest, CapturePointNeedsASpotterAndAConnectedPin)
{
  auto* op = Op<ZOSOSkirmishShipGetBestCapturePoint>();
  ZECaptureVolume* volume = Spawn<ZECaptureVolume>(ZCVector3(10.0f, 0.0f, 0.0f));
  mSkirmish->mCaptureVolumesInLevel.Append(volume);
  // This run shows that the operation works and also links its pin, so the later silence can only
  // come from the missing spotter.
  EXPECT_EQ(Choose(op, u"SpottedCapturePoint"), volume);
  // An unconnected pin: nothing to do, nothing logged.
  ZTFiring bare = Body(Op<ZOSOSkirmishShipGetBestCapturePoint>());
  EXPECT_TRUE(bare.mLog.empty());
  EXPECT_TRUE(bare.None());

  // The marker is set and Body called by hand here because Choose throws away the firing, and with
  // it the log that this part checks. The expected line names ZOAICSpotter, not the more specific
  // class that is dropped.
  DropComponent(ZOAICSkirmishShipSpotter::sClass);
  SetObject(u"SpottedCapturePointVar", mMarker);
  ZTFiring firing = Body(op);
  EXPECT_EQ(GetObject(u"SpottedCapturePointVar"), mMarker);
  EXPECT_EQ(firing.mLog, std::vector<std::u16string>{
                             MissingComponentLine(u"ZOSOSkirmishShipGetBestCapturePoint", u"ZOAICSpotter")});
  EXPECT_TRUE(firing.None());
}

// Health and squared distance multiply in the score, and the lowest score wins. The strong ship
// gives 200 x 400 and the weak one 100 x 800, both 80000. Running both list orders proves a real
// tie: if one score were lower, that ship would win both times.
TEST_F(BotTargetOpsTest, PriorityScoreWeighsHealthAgainstDistance)
{
  auto* op = Op<ZOSOSkirmishShipGetBestPriorityTarget>();
  op->mPriority = 0;
  GivePowerup(mShip);
  // Eight powerups together with one held keep pickups out of the choice for an unwounded bot, so
  // only the enemies are compared.
  Pilot()->mPowerupCount = 8;
  // Twice the own health at half the distance scores as equal health at the distance over root 2:
  // the first listed wins either way.
  SkirmishShip* strongNear = Enemy(ZCVector3(20.0f, 0.0f, 0.0f), 200.0f);
  SkirmishShip* weakFar = Enemy(ZCVector3(20.0f, 20.0f, 0.0f), 100.0f);
  mSpotter->mSpottedEnemies.Append(strongNear);
  mSpotter->mSpottedEnemies.Append(weakFar);
  EXPECT_EQ(Choose(op, u"BestTarget"), strongNear);
  mSpotter->mSpottedEnemies.Reset();
  mSpotter->mSpottedEnemies.Append(weakFar);
  mSpotter->mSpottedEnemies.Append(strongNear);
  EXPECT_EQ(Choose(op, u"BestTarget"), weakFar);
  // The own health weighs in: a stronger bot sees the same.
  mShip->mHealth = mShip->mMaxHealth = 400.0f;
  EXPECT_EQ(Choose(op, u"BestTarget"), weakFar);
}

// A preferred kind is searched first, and only when none is in sight do the other enemies compete.
// The hub at 20 has a squared distance of 400 against 1600 for the ship, so the ship can win only
// by preference. The cloaked ship at 5 would beat both if it were let in.
TEST_F(BotTargetOpsTest, PriorityClassFirstThenEveryEnemy)
{
  GivePowerup(mShip);
  Pilot()->mPowerupCount = 8;
  SkirmishShip* cloaked = Enemy(ZCVector3(5.0f, 0.0f, 0.0f));
  cloaked->mIsCloaked = 1;
  SkirmishSinglePlayerHub* hub = Spawn<SkirmishSinglePlayerHub>(ZCVector3(20.0f, 0.0f, 0.0f));
  // Gives the hub the same health as the ship, so that health does not decide between them and
  // distance does.
  hub->mHealth = 100.0f;
  SkirmishShip* ship = Enemy(ZCVector3(40.0f, 0.0f, 0.0f));
  for (ZEEntity* e : std::vector<ZEEntity*>{cloaked, hub, ship})
    mSpotter->mSpottedEnemies.Append(e);
  const struct
  {
    int32 mPriority;
    ZEEntity* mExpected;
  } cases[] = {
      {0, ship},            // ships preferred though the hub is nearer
      {1, hub},  {2, hub},  // no turret: every enemy competes, the cloaked one excepted
      {7, hub},  {-1, hub},
  };
  auto* op = Op<ZOSOSkirmishShipGetBestPriorityTarget>();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mPriority);
    op->mPriority = c.mPriority;
    EXPECT_EQ(Choose(op, u"BestTarget"), c.mExpected);
  }
}

// At difficulty 2 a chosen enemy that is being healed is replaced by its healer, although the
// healer is not in the spotter's list.
TEST_F(BotTargetOpsTest, HardestBotsGoForTheHealer)
{
  GivePowerup(mShip);
  Pilot()->mPowerupCount = 8;
  SkirmishShip* patient = Enemy(ZCVector3(10.0f, 0.0f, 0.0f));
  SkirmishShip* healer = Enemy(ZCVector3(80.0f, 0.0f, 0.0f), 100.0f, SkirmishSupportShip::sClass);
  // Listed after the patient, at 12 against the patient's 10. If the healer were scored by its own
  // distance of 80, 6400 against 144, this ship would take over; the expected healer shows that
  // the patient's score is kept.
  SkirmishShip* other = Enemy(ZCVector3(0.0f, 12.0f, 0.0f));
  patient->mSupportShipHealingUs = healer;
  for (ZEEntity* e : std::vector<ZEEntity*>{patient, other})
    mSpotter->mSpottedEnemies.Append(e);
  auto* op = Op<ZOSOSkirmishShipGetBestPriorityTarget>();
  op->mPriority = 3;
  const struct
  {
    int32 mDifficulty;
    ZEEntity* mExpected;
  } cases[] = {{0, patient}, {1, patient}, {2, healer}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mDifficulty);
    mSkirmish->mBotDifficulty = c.mDifficulty;
    EXPECT_EQ(Choose(op, u"BestTarget"), c.mExpected);
  }
  // The healer keeps its patient's score: a nearer enemy later in the list still wins over it.
  mSpotter->mSpottedEnemies.Append(Enemy(ZCVector3(5.0f, 0.0f, 0.0f)));
  // The difficulty is still 2 from the last row. The new enemy scores by 25 against the 100 that
  // the healer took over, so it must replace the healer.
  EXPECT_NE(Choose(op, u"BestTarget"), healer);
}

// Own health goes into the enemy scores, so a value that is not above zero must end in a written
// null. NaN is listed because it compares false with everything and would slip past a plain check
// for health at or below zero.
TEST_F(BotTargetOpsTest, OwnShipWithoutHealthChoosesNothing)
{
  mSpotter->mSpottedEnemies.Append(Enemy(ZCVector3(10.0f, 0.0f, 0.0f)));
  auto* op = Op<ZOSOSkirmishShipGetBestPriorityTarget>();
  op->mPriority = 0;
  for (float health : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()})
  {
    SCOPED_TRACE(health);
    mShip->mHealth = health;
    EXPECT_EQ(Choose(op, u"BestTarget"), nullptr);
  }
}

// The depot at 100 scores 10000 times its weight, and an enemy with the bot's own health scores
// its squared distance times 0.75. Moving the enemy to a chosen distance therefore reveals the
// weight that the operation gave the depot.
TEST_F(BotTargetOpsTest, PriorityPickupsWeighedByPowerupsHeld)
{
  auto* op = Op<ZOSOSkirmishShipGetBestPriorityTarget>();
  op->mPriority = 3;
  auto* planned = Depot<SkirmishPlannedInventoryObjectDepot>(ZCVector3(100.0f, 0.0f, 0.0f));
  mSpotter->mSpottedEOI.Reset();
  mSpotter->mSpottedEOI.Append(planned);
  SkirmishShip* enemy = Enemy(ZCVector3(40.0f, 0.0f, 0.0f));  // 1600 x 0.75 = 1200
  mSpotter->mSpottedEnemies.Append(enemy);

  // No powerups yet: the draw is multiplied by 0, the weight held at 0.1 (score 1000).
  Pilot()->mPowerupCount = 0;
  EXPECT_EQ(Choose(op, u"BestTarget"), planned);
  // The enemy at 40 scored 1200 and lost to 1000; at 30 it scores 900 x 0.75 = 675 and wins. The
  // two results together place the depot's score between 675 and 1200.
  enemy->mLocation = ZCVector3(30.0f, 0.0f, 0.0f);  // 675
  EXPECT_EQ(Choose(op, u"BestTarget"), enemy);

  // Seven of eight: the draw times 7/8 (a real division), not a clamped 0.
  // A seed whose first draw is well above the floor.
  uint32 seed = 1;
  float draw = 0.0f;
  // Tries widely spaced seeds until the first draw times 7/8 exceeds 0.5, which means a draw above
  // about 0.571. The assertion after the loop covers the case that no seed qualifies.
  for (; seed < (1u << 24); seed += 104729)
  {
    ZFSeedRandom(seed);
    draw = ZFRandomUnitFloat();
    if (draw * 0.875f > 0.5f)
      break;
  }
  ASSERT_GT(draw * 0.875f, 0.5f);
  const float depotScore = draw * 0.875f * 10000.0f;
  // An enemy scoring just below the depot at weight 0.1 and just above: between them lies the answer.
  const float between = std::sqrt((depotScore + 1000.0f) * 0.5f / 0.75f);
  enemy->mLocation = ZCVector3(between, 0.0f, 0.0f);
  Pilot()->mPowerupCount = 7;
  // Seeding again makes the operation's first draw the one measured above; without it the computed
  // depot score would not apply.
  ZFSeedRandom(seed);
  EXPECT_EQ(Choose(op, u"BestTarget"), enemy) << "the depot weighs " << draw * 0.875f;

  // Eight powerups and one held: pickups are not considered at all, unless wounded.
  Pilot()->mPowerupCount = 8;
  GivePowerup(mShip);
  // At 200 the enemy scores at least 30000, while the depot cannot score more than 10000. If
  // pickups were considered the depot would win, so the enemy's victory shows that they are left
  // out.
  enemy->mLocation = ZCVector3(200.0f, 0.0f, 0.0f);
  EXPECT_EQ(Choose(op, u"BestTarget"), enemy);
  mShip->mHealth = 40.0f;  // weight: draw x 8/8
  ZFSeedRandom(seed);
  EXPECT_EQ(Choose(op, u"BestTarget"), planned);
  // An inactive or destroyed depot does not count.
  planned->mIsActive = 0;
  EXPECT_EQ(Choose(op, u"BestTarget"), enemy);
  planned->mIsActive = 1;
  planned->SetFlags(EOF_IsDestroyed);
  EXPECT_EQ(Choose(op, u"BestTarget"), enemy);
}

// Far entities are listed before near ones of the same kind, and the ship at 1 and the destroyed
// hub at 2 are nearer than any right answer. Each operation must therefore filter by kind and
// compare distances.
TEST_F(BotTargetOpsTest, StationTurretAndPickupAreTheNearestOfTheirKind)
{
  SkirmishSinglePlayerHub* hubFar = Spawn<SkirmishSinglePlayerHub>(ZCVector3(50.0f, 0.0f, 0.0f));
  SkirmishSinglePlayerHub* hubNear = Spawn<SkirmishSinglePlayerHub>(ZCVector3(20.0f, 0.0f, 0.0f));
  SkirmishSinglePlayerHub* hubGone = Spawn<SkirmishSinglePlayerHub>(ZCVector3(2.0f, 0.0f, 0.0f));
  hubGone->SetFlags(EOF_IsDestroyed);
  SkirmishTurret* turretFar = Spawn<SkirmishTurret>(ZCVector3(0.0f, 60.0f, 0.0f));
  SkirmishTurret* turretNear = Spawn<SkirmishTurret>(ZCVector3(0.0f, 30.0f, 0.0f));
  SkirmishShip* ship = Enemy(ZCVector3(1.0f, 0.0f, 0.0f));
  mSpotter->mSpottedEnemies.Reset();
  for (ZEEntity* e : std::vector<ZEEntity*>{ship, hubGone, hubFar, turretFar, hubNear, turretNear})
    mSpotter->mSpottedEnemies.Append(e);
  auto* station = Op<ZOSOSkirmishShipGetBestStation>();
  auto* turret = Op<ZOSOSkirmishShipGetBestTurret>();
  EXPECT_EQ(Choose(station, u"BestTarget"), hubNear);
  EXPECT_EQ(Choose(turret, u"BestTarget"), turretNear);

  auto* pickup = Op<ZOSOSkirmishShipGetBestPickup>();
  // This active random depot at 3 must be passed over by the pickup operation in favour of the
  // planned one at 40.
  auto* random = Depot<SkirmishRandomInventoryObjectDepot>(ZCVector3(3.0f, 0.0f, 0.0f));
  auto* asleep = Depot<SkirmishPlannedInventoryObjectDepot>(ZCVector3(4.0f, 0.0f, 0.0f), false);
  auto* planned = Depot<SkirmishPlannedInventoryObjectDepot>(ZCVector3(40.0f, 0.0f, 0.0f));
  mSpotter->mSpottedEOI.Reset();
  for (ZEEntity* e : std::vector<ZEEntity*>{random, asleep, planned})
    mSpotter->mSpottedEOI.Append(e);
  EXPECT_EQ(Choose(pickup, u"BestTarget"), planned);
  planned->mIsActive = 0;
  // The pickup operation differs from its neighbours here: the station search below writes null
  // when it finds nothing, so a graph cannot treat the two pins alike.
  EXPECT_EQ(Choose(pickup, u"BestTarget"), mMarker) << "none found: the pin is left alone";

  mSpotter->mSpottedEnemies.Reset();
  EXPECT_EQ(Choose(station, u"BestTarget"), nullptr);
  mBot->mAvatar->mMainEntity = nullptr;
  EXPECT_EQ(Choose(turret, u"BestTarget"), mMarker);
}

// Replaces the inherited mBot, mShip and mSpotter with a second bot's, so that the base class
// helpers work on the support bot. mShip remains that bot's original ship, while mHealer is the
// one its avatar flies.
class BotSupportTargetTest : public BotTargetOpsTest
{
public:
  void SetUp() override
  {
    BotTargetOpsTest::SetUp();
    if (HasFatalFailure())
      return;
    // A second bot with a support spotter, flying a support ship.
    mBot = MakeOpBot(0, kBotOpAllComponents, ZOAICSkirmishShipSupportSpotter::sClass);
    ASSERT_NE(mBot, nullptr);
    mShip = mBot->GetShip();
    mSpotter = ZFGetControllerComponent<ZOAICSkirmishShipSpotter>(&mBot->mAIController);
    ASSERT_TRUE(mSpotter && mSpotter->IsOfClass(ZOAICSkirmishShipSupportSpotter::sClass));
    mSpotter->mSpottedEnemies.Reset();
    mSpotter->mSpottedEOI.Reset();
    mHealer = MakeShip(SkirmishSupportShip::sClass);
    // The link between ship and avatar is held on both sides, so both must be set for the healer
    // to count as the flown ship.
    mHealer->mAvatar = mBot->mAvatar;
    mBot->mAvatar->mMainEntity = mHealer;
    // The class check above makes this cast valid. mFriends points into the spotter itself, so
    // what a test appends is what the operation sees, and the pointer lasts only as long as the
    // spotter.
    mFriends = &static_cast<ZOAICSkirmishShipSupportSpotter*>(mSpotter)->mFriendlyShips;
    mFriends->Reset();
    // Pickups stay out of it unless a test wants them.
    GivePowerup(mHealer);
    Pilot()->mPowerupCount = 8;
  }

  // Friends are piloted ships of faction 1. The human flag is set on the avatar and not on the
  // ship.
  SkirmishShip* Friend(const ZCVector3& inLocation, float inHealth, bool inHuman, ZOClass* inClass = nullptr)
  {
    SkirmishShip* ship = Enemy(inLocation, inHealth, inClass, 1);
    ship->mAvatar->mIsHumanControlled = inHuman ? 1 : 0;
    return ship;
  }

  SkirmishShip* mHealer = nullptr;
  ZUArray<ZEEntity*>* mFriends = nullptr;
};

TEST_F(BotSupportTargetTest, HumansWeighOneBotsFour)
{
  auto* op = Op<ZOSOSkirmishSupportShipGetBestTarget>();
  // Equally wounded: a human at twice the distance (four times the squared) ties with the bot.
  SkirmishShip* bot = Friend(ZCVector3(10.0f, 0.0f, 0.0f), 50.0f, false);
  SkirmishShip* human = Friend(ZCVector3(20.0f, 0.0f, 0.0f), 50.0f, true);
  mFriends->Append(bot);
  mFriends->Append(human);
  EXPECT_EQ(Choose(op, u"BestTarget"), bot) << "a tie: the first listed";
  EXPECT_EQ(bot->mAISupportShipFollowingUs, mHealer);
  // Choosing a ward leaves a mark on it. Clearing the mark lets the next choice start from the
  // same state as the first.
  bot->mAISupportShipFollowingUs = nullptr;
  // At 19.9 the squared distance is 396.01, and a quarter of that is about 99, just below the
  // bot's 100. The small step shows that the factor is four and not merely close to it.
  human->mLocation = ZCVector3(19.9f, 0.0f, 0.0f);
  EXPECT_EQ(Choose(op, u"BestTarget"), human);
  EXPECT_EQ(human->mAISupportShipFollowingUs, mHealer) << "the support bot claims its ward";
  EXPECT_EQ(Choose(op, u"BestTarget"), human) << "its own claim does not keep it away";
}

// Each rejected ship is a badly wounded human at 5, which would otherwise be an excellent patient,
// and has a single flaw. The null result therefore shows that each flaw is enough by itself.
TEST_F(BotSupportTargetTest, WhoIsNotAPatient)
{
  auto* op = Op<ZOSOSkirmishSupportShipGetBestTarget>();
  SkirmishShip* claimed = Friend(ZCVector3(5.0f, 0.0f, 0.0f), 10.0f, true);
  claimed->mAISupportShipFollowingUs = MakeShip(SkirmishSupportShip::sClass);
  SkirmishShip* cloaked = Friend(ZCVector3(5.0f, 0.0f, 0.0f), 10.0f, true);
  cloaked->mIsCloaked = 1;
  SkirmishShip* pod = Friend(ZCVector3(5.0f, 0.0f, 0.0f), 10.0f, true, EscapePod::sClass);
  SkirmishShip* support = Friend(ZCVector3(5.0f, 0.0f, 0.0f), 10.0f, true, SkirmishSupportShip::sClass);
  SkirmishShip* gone = Friend(ZCVector3(5.0f, 0.0f, 0.0f), 10.0f, true);
  gone->SetFlags(EOF_IsDestroyed);
  for (ZEEntity* e : std::vector<ZEEntity*>{nullptr, claimed, cloaked, pod, support, gone})
    mFriends->Append(e);
  EXPECT_EQ(Choose(op, u"BestTarget"), nullptr);
  // A ship whose maximum health is 0 counts as unhurt, not as never chosen.
  SkirmishShip* broken = Friend(ZCVector3(30.0f, 0.0f, 0.0f), 0.0f, false);
  // Health over maximum would be 0 / 0, which is NaN, and a NaN score loses every comparison. The
  // ship is the only valid candidate, so it must come out if the ratio is guarded.
  broken->mMaxHealth = 0.0f;
  mFriends->Append(broken);
  EXPECT_EQ(Choose(op, u"BestTarget"), broken);
}

TEST_F(BotSupportTargetTest, PickupsCompeteWhileShortOfPowerups)
{
  auto* op = Op<ZOSOSkirmishSupportShipGetBestTarget>();
  auto* depot = Depot<SkirmishRandomInventoryObjectDepot>(ZCVector3(10.0f, 0.0f, 0.0f));
  mSpotter->mSpottedEOI.Reset();
  mSpotter->mSpottedEOI.Append(depot);
  SkirmishShip* human = Friend(ZCVector3(40.0f, 0.0f, 0.0f), 100.0f, true);  // 1600 x 0.75 = 1200
  mFriends->Append(human);
  EXPECT_EQ(Choose(op, u"BestTarget"), human) << "eight powerups and one held: no pickups";
  // Removes the claim left by the previous choice so that each step begins with an unclaimed
  // human.
  human->mAISupportShipFollowingUs = nullptr;
  // Seven: a random depot with a powerup held weighs 999999; a planned one the draw x 7/8.
  Pilot()->mPowerupCount = 7;
  // The depot is only 10 away, but 100 x 999999 is far above the human's 1200, so a random depot
  // has no real chance while a powerup is held.
  EXPECT_EQ(Choose(op, u"BestTarget"), human);
  human->mAISupportShipFollowingUs = nullptr;
  mHealer->mInventory.mActiveItemIndices.Reset();
  ZFSeedRandom(99);
  // Repeats the weighting outside the operation, with its floor of 0.1. A weight of at most 1
  // keeps the depot at 100 or below, against 1200 for the human, so the depot is the expected
  // choice.
  const float draw = ZFMax(ZFRandomUnitFloat(), 0.1f);
  ZFSeedRandom(99);
  EXPECT_EQ(Choose(op, u"BestTarget"), draw * 100.0f < 1200.0f ? static_cast<ZEEntity*>(depot) : human);
  // A depot on a navigation-mesh face while there is no primary mesh is out of reach.
  depot->mNavMeshTracker.mCurrentFace = 3;
  human->mAISupportShipFollowingUs = nullptr;
  EXPECT_EQ(Choose(op, u"BestTarget"), human);
}

// The operation requires a support ship and states this as an assertion. The fatal messages are
// collected, so the test can go on and check that the pin was left alone and that the message
// quotes the failed condition.
TEST_F(BotSupportTargetTest, AFighterAskingIsAnAssertion)
{
  auto* op = Op<ZOSOSkirmishSupportShipGetBestTarget>();
  mBot->mAvatar->mMainEntity = mShip;
  Fatals().clear();
  EXPECT_EQ(Choose(op, u"BestTarget"), mMarker);
  ASSERT_EQ(Fatals().size(), 1u);
  EXPECT_NE(Fatals()[0].find(u"avatar->mMainEntity->IsOfClass( SkirmishSupportShip::sClass )"),
            std::u16string::npos);
  Fatals().clear();
  // A missing ship is an ordinary state, not a misuse: it leaves the pin untouched without raising
  // the assertion.
  mBot->mAvatar->mMainEntity = nullptr;
  EXPECT_EQ(Choose(op, u"BestTarget"), mMarker);
  EXPECT_TRUE(Fatals().empty());
}

// Nothing is added to the spotter's lists, so the operation has to search the world itself. The
// unpiloted ship is the nearest of the three live support ships, which means that relations 1 and
// 2 must look at factions to get past it. Unknown relations match nothing and write null.
TEST_F(BotTargetOpsTest, NearestEntityOfClassByFactionRelation)
{
  SkirmishShip* friendShip = Enemy(ZCVector3(300.0f, 10.0f, 0.0f), 100.0f, SkirmishSupportShip::sClass, 1);
  SkirmishShip* enemyShip = Enemy(ZCVector3(300.0f, 20.0f, 0.0f), 100.0f, SkirmishSupportShip::sClass, 2);
  SkirmishShip* loose = MakeShip(SkirmishSupportShip::sClass, ZCVector3(300.0f, 5.0f, 0.0f));
  SkirmishShip* gone = Enemy(ZCVector3(1.0f, 0.0f, 0.0f), 100.0f, SkirmishSupportShip::sClass, 1);
  gone->SetFlags(EOF_IsDestroyed);
  Enemy(ZCVector3(2.0f, 0.0f, 0.0f), 100.0f, nullptr, 1);  // of another class
  const struct
  {
    int32 mRelation;
    ZEEntity* mExpected;
  } cases[] = {{0, loose}, {1, friendShip}, {2, enemyShip}, {3, nullptr}, {-1, nullptr}};
  auto* op = Op<ZOSOGetNearestEntityOfClass>();
  // A null entry in the class list must be skipped without hiding the valid class after it.
  op->mClassesToMatch.Append(nullptr);
  op->mClassesToMatch.Append(SkirmishSupportShip::sClass);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mRelation);
    op->mFactionRelation = c.mRelation;
    EXPECT_EQ(Choose(op, u"NearestObject"), c.mExpected);
  }
  // The own ship is never its own nearest.
  op->mClassesToMatch.Reset();
  // The bot's own ship has this class and its own faction, and at distance zero it would win if it
  // were not left out.
  op->mClassesToMatch.Append(SkirmishShip::sClass);
  op->mFactionRelation = 1;
  ZEEntity* nearest = static_cast<ZEEntity*>(Choose(op, u"NearestObject"));
  EXPECT_NE(nearest, mShip);
  EXPECT_NE(nearest, nullptr);
  // Without classes nothing matches; without a ship nothing is written.
  op->mClassesToMatch.Reset();
  EXPECT_EQ(Choose(op, u"NearestObject"), nullptr);
  mBot->mAvatar->mMainEntity = nullptr;
  EXPECT_EQ(Choose(op, u"NearestObject"), mMarker);
}

// Each row sets the bot's state and target, then checks which output fired and what became of the
// energy boost. The two are separate results: an inactive depot and a cloaked ship both fire
// NotAttackable, but only the cloaked ship ends the boost.
TEST_F(BotTargetOpsTest, AttackabilityAndBoost)
{
  SkirmishShip* cloaked = Enemy(ZCVector3(30.0f, 0.0f, 0.0f));
  cloaked->mIsCloaked = 1;
  SkirmishShip* far = Enemy(ZCVector3(30.0f, 0.0f, 0.0f));
  SkirmishShip* near = Enemy(ZCVector3(10.0f, 0.0f, 0.0f));
  SkirmishShip* gone = Enemy(ZCVector3(10.0f, 0.0f, 0.0f));
  gone->SetFlags(EOF_IsDestroyed);
  // At 10 this ship is near enough for the boost to be switched off, as the near row shows. The
  // bot boosts anyway because its target is boosting.
  SkirmishShip* booster = Enemy(ZCVector3(10.0f, 0.0f, 0.0f));
  booster->mCurrentlyEnergyBoosting = 1;
  SkirmishSinglePlayerHub* hub = Spawn<SkirmishSinglePlayerHub>(ZCVector3(90.0f, 0.0f, 0.0f));
  auto* planned = Depot<SkirmishPlannedInventoryObjectDepot>(ZCVector3(10.0f, 0.0f, 0.0f));
  auto* random = Depot<SkirmishRandomInventoryObjectDepot>(ZCVector3(10.0f, 0.0f, 0.0f));
  auto* asleep = Depot<SkirmishRandomInventoryObjectDepot>(ZCVector3(10.0f, 0.0f, 0.0f), false);
  enum
  {
    Off,
    On,
    Switched,  // on, and switched on again
  };
  const struct
  {
    const char* mName;
    ZEEntity* mTarget;
    float mHealth, mEnergy;
    bool mBoosting, mHolds;
    const char16_t* mFired;
    int32 mBoostAfter;
  } cases[] = {
      {"null", nullptr, 100, 100, true, false, u"NotAttackable", Off},
      {"destroyed", gone, 100, 100, false, false, u"NotAttackable", Off},
      {"cloaked", cloaked, 100, 100, true, false, u"NotAttackable", Off},
      {"inactive depot", asleep, 100, 100, true, false, u"NotAttackable", On},
      {"random depot, powerup held", random, 100, 100, false, true, u"NotAttackable", Off},
      {"random depot", random, 100, 100, false, false, u"Attackable", Off},
      {"planned depot, powerup held", planned, 100, 100, false, true, u"Attackable", Off},
      {"wounded", far, 49, 100, true, false, u"NeedsHealthEnergy", On},
      {"low energy", far, 100, 20, true, false, u"NeedsHealthEnergy", On},
      {"out of energy", far, 100, 4, true, false, u"NeedsHealthEnergy", Off},
      {"keeps up with a booster", booster, 100, 100, false, false, u"Attackable", Switched},
      {"far: on", far, 100, 100, false, false, u"Attackable", Switched},
      {"far while boosting: on again", far, 100, 100, true, false, u"Attackable", Switched},
      {"near: off", near, 100, 100, true, false, u"Attackable", Off},
      {"not a ship: off", hub, 100, 100, true, false, u"Attackable", Off},
  };
  auto* op = Op<ZOSOSkirmishIsEntityAttackable>();
  Pin(op, u"Target", nullptr);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mShip->mHealth = c.mHealth;
    mShip->mEnergy = c.mEnergy;
    mShip->mCurrentlyEnergyBoosting = c.mBoosting ? 1 : 0;
    // A time of -1 cannot be mistaken for the current game time, so finding gGameTime afterwards
    // proves that the boost was switched during this run, even where it was already on.
    mShip->mEnergyBoostingChangeTime = -1.0f;
    mShip->mInventory.mActiveItemIndices.Reset();
    if (c.mHolds)
      GivePowerup(mShip);
    // Changes only the variable behind the pin that was linked before the loop, so the same
    // operation serves all the rows.
    Env()->SetObject(ZUID(u"TargetVar", 1), c.mTarget);
    EXPECT_EQ(Outputs(op), Names{c.mFired});
    EXPECT_EQ(mShip->mCurrentlyEnergyBoosting != 0, c.mBoostAfter != Off);
    if (c.mBoostAfter == Switched)
    {
      EXPECT_EQ(mShip->mEnergyBoostingChangeTime, gGameTime);
    }
  }
}

// A maximum of 0 leaves no usable fraction, since 0 / 0 is NaN. It must read as full, or such a
// ship would ask for repairs without end.
TEST_F(BotTargetOpsTest, AttackabilityWithoutShipOrMaxima)
{
  SkirmishShip* far = Enemy(ZCVector3(30.0f, 0.0f, 0.0f));
  auto* random = Depot<SkirmishRandomInventoryObjectDepot>(ZCVector3(10.0f, 0.0f, 0.0f));
  auto* op = Op<ZOSOSkirmishIsEntityAttackable>();
  Pin(op, u"Target", far);
  // Zero maxima read as full: no call for repairs.
  mShip->mMaxHealth = mShip->mHealth = 0.0f;
  mShip->mMaxEnergy = mShip->mEnergy = 0.0f;
  EXPECT_EQ(Outputs(op), Names{u"Attackable"});
  // Without a ship the steps that read it are skipped.
  mBot->mAvatar->mMainEntity = nullptr;
  for (ZEEntity* target : std::vector<ZEEntity*>{far, random, nullptr})
  {
    Env()->SetObject(ZUID(u"TargetVar", 1), target);
    EXPECT_EQ(Outputs(op), Names{target ? u"Attackable" : u"NotAttackable"});
  }
}

// The bot's own needs are weighed against the patient's. At 40 percent health it looks after
// itself when the patient has 60, but still heals one that has 30. For energy the change lies
// between 9, which sends it for supplies, and 10, which does not.
TEST_F(BotTargetOpsTest, Healability)
{
  SkirmishShip* patient = Enemy(ZCVector3(10.0f, 0.0f, 0.0f), 60.0f, nullptr, 1);
  SkirmishShip* weak = Enemy(ZCVector3(10.0f, 0.0f, 0.0f), 30.0f, nullptr, 1);
  SkirmishShip* cloaked = Enemy(ZCVector3(10.0f, 0.0f, 0.0f), 30.0f, nullptr, 1);
  cloaked->mIsCloaked = 1;
  SkirmishShip* tended = Enemy(ZCVector3(10.0f, 0.0f, 0.0f), 30.0f, nullptr, 1);
  tended->mSupportShipHealingUs = MakeShip(SkirmishSupportShip::sClass);
  SkirmishShip* ours = Enemy(ZCVector3(10.0f, 0.0f, 0.0f), 30.0f, nullptr, 1);
  // Healing by the bot's own ship must not disqualify the patient, or the bot would drop it as
  // soon as the healing began.
  ours->mSupportShipHealingUs = mShip;
  SkirmishShip* gone = Enemy(ZCVector3(10.0f, 0.0f, 0.0f), 30.0f, nullptr, 1);
  gone->SetFlags(EOF_IsDestroyed);
  SkirmishShip* unmeasured = Enemy(ZCVector3(10.0f, 0.0f, 0.0f), 0.0f, nullptr, 1);
  unmeasured->mMaxHealth = 0.0f;
  SkirmishSinglePlayerHub* hub = Spawn<SkirmishSinglePlayerHub>(ZCVector3(90.0f, 0.0f, 0.0f));
  auto* random = Depot<SkirmishRandomInventoryObjectDepot>(ZCVector3(10.0f, 0.0f, 0.0f));
  auto* asleep = Depot<SkirmishPlannedInventoryObjectDepot>(ZCVector3(10.0f, 0.0f, 0.0f), false);
  const struct
  {
    const char* mName;
    ZEEntity* mTarget;
    float mHealth, mEnergy;
    bool mHolds;
    const char16_t* mFired;
  } cases[] = {
      {"null", nullptr, 100, 100, false, u"NotHealable"},
      {"destroyed", gone, 100, 100, false, u"NotHealable"},
      {"depot", random, 100, 100, false, u"Healable"},
      {"random depot, powerup held", random, 100, 100, true, u"NotHealable"},
      {"inactive depot", asleep, 100, 100, false, u"NotHealable"},
      {"not a ship", hub, 100, 100, false, u"NotHealable"},
      {"cloaked", cloaked, 100, 100, false, u"NotHealable"},
      {"tended by another", tended, 100, 100, false, u"NotHealable"},
      {"tended by us", ours, 100, 100, false, u"Healable"},
      {"wounded, patient better off", patient, 40, 100, false, u"NeedsHealthEnergy"},
      {"wounded, patient worse off", weak, 40, 100, false, u"Healable"},
      {"wounded, patient without a maximum reads as unhurt", unmeasured, 40, 100, false,
       u"NeedsHealthEnergy"},
      {"low energy", patient, 100, 9, false, u"NeedsHealthEnergy"},
      {"fit", patient, 100, 10, false, u"Healable"},
  };
  auto* op = Op<ZOSOSkirmishIsEntityHealable>();
  Pin(op, u"Target", nullptr);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mShip->mHealth = c.mHealth;
    mShip->mEnergy = c.mEnergy;
    // A powerup given in one row would otherwise still be held in the next and turn the random
    // depot into a refusal.
    mShip->mInventory.mActiveItemIndices.Reset();
    if (c.mHolds)
      GivePowerup(mShip);
    Env()->SetObject(ZUID(u"TargetVar", 1), c.mTarget);
    EXPECT_EQ(Outputs(op), Names{c.mFired});
  }
  // No own ship: a ship cannot be healed, an active depot still can.
  mBot->mAvatar->mMainEntity = nullptr;
  Env()->SetObject(ZUID(u"TargetVar", 1), patient);
  EXPECT_EQ(Outputs(op), Names{u"NotHealable"});
  Env()->SetObject(ZUID(u"TargetVar", 1), random);
  EXPECT_EQ(Outputs(op), Names{u"Healable"});
}
}  // namespace
