// The survival pursuit operations and the bot brain's flee detour, fired in a bot's own AI state
// machine environment. The bot's spotters and interactor record what they are told; sweeps meet
// the box bodies given to the ships (a stand-in for the octree's own sweeps).
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ai/StateMachine.h"
#include "foundation/core/Random.h"
#include "foundation/math/TrigTables.h"
#include "tests/velmora/bots/BotOpFixture.h"
#include "tests/velmora/ships/BoxSweeps.h"
#include "velmora/bots/BotSurvivalOps.h"
#include "velmora/bots/ShipSpotters.h"
#include "velmora/weapons/Projectiles.h"
#include "velmora/weapons/SkirmishGun.h"

namespace survival_ops_test
{
// One recorded steering request, with the arguments exactly as the operation passed them. The
// direction is not normalised here, so a test can tell a raw offset such as (100, 0, 0) from a
// unit vector.
struct Move
{
  ZCVector3 mDirection;
  bool mAvoid;
  float mSpeed;
};
// The list lives in a function because the spotter classes outside this namespace and the tests
// inside it all need the same one. It outlives each test, so SetUp clears it, and tests clear it
// again before a run whose requests they count.
std::vector<Move>& Moves()
{
  static std::vector<Move> sMoves;
  return sMoves;
}
// Entities for which a path was requested, in call order. The pointers are borrowed for comparison
// and own nothing.
std::vector<ZEEntity*>& Paths()
{
  static std::vector<ZEEntity*> sPaths;
  return sPaths;
}
}  // namespace survival_ops_test

#define ZTPURSUITSPOTTER_MEMBERS(X)
// Records each steering request.
class ZTPursuitSpotter : public ZOAICSkirmishShipSpotter
{
public:
  // The base class is not called, so the request goes no further than the record and the ship
  // stays where the test put it.
  void MoveInDirection(const ZCVector3& inDirection, bool inAvoid, float inSpeed) override
  {
    survival_ops_test::Moves().push_back({inDirection, inAvoid, inSpeed});
  }
  ZREFL_REFLECTED_CLASS(ZTPursuitSpotter)
};
ZREFL_DEFINE_CLASS(ZTPursuitSpotter, ZTPURSUITSPOTTER_MEMBERS)

#define ZTPURSUITSUPPORTSPOTTER_MEMBERS(X)
class ZTPursuitSupportSpotter : public ZOAICSkirmishShipSupportSpotter
{
public:
  // The same recorder on the support spotter's base. A separate class is needed because the
  // support tests fill the mFriendlyShips list of that base, and MakeBot picks between the two by
  // the ship's class.
  void MoveInDirection(const ZCVector3& inDirection, bool inAvoid, float inSpeed) override
  {
    survival_ops_test::Moves().push_back({inDirection, inAvoid, inSpeed});
  }
  ZREFL_REFLECTED_CLASS(ZTPursuitSupportSpotter)
};
ZREFL_DEFINE_CLASS(ZTPursuitSupportSpotter, ZTPURSUITSUPPORTSPOTTER_MEMBERS)

#define ZTPURSUITINTERACTOR_MEMBERS(X)
// Records each planned path and follows its entity from then on.
class ZTPursuitInteractor : public ZOAICSkirmishShipNavMeshInteractor
{
public:
  // Always reports success. Setting the follow target matters as much as the record: a later run
  // then sees a bot already following this entity, and the support operation is expected not to
  // ask for a path again.
  bool PathToEntity(ZEEntity* inEntity) override
  {
    survival_ops_test::Paths().push_back(inEntity);
    mFollowTargetEntity = inEntity;
    mFollowTargetType = ENFT_Entity;
    return true;
  }
  ZREFL_REFLECTED_CLASS(ZTPursuitInteractor)
};
ZREFL_DEFINE_CLASS(ZTPursuitInteractor, ZTPURSUITINTERACTOR_MEMBERS)

namespace survival_ops_test
{
// A NaN makes ordered comparisons false, so a plain range check written the wrong way round would
// let it through. The hostile cases feed it in as a location, a speed and an orbit setting.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Works on a copy, so the argument stays usable as the raw offset.
ZCVector3 Unit(const ZCVector3& inVector)
{
  ZCVector3 result = inVector;
  result.NormalizeIfNonZero();
  return result;
}

// The tolerance is absolute and per component, which suits unit vectors. A NaN component fails the
// check, because its difference is not within any tolerance.
void ExpectNear(const ZCVector3& inActual, const ZCVector3& inExpected, const char* inWhy = "")
{
  EXPECT_NEAR(inActual.mX, inExpected.mX, 1e-5f) << inWhy;
  EXPECT_NEAR(inActual.mY, inExpected.mY, 1e-5f) << inWhy;
  EXPECT_NEAR(inActual.mZ, inExpected.mZ, 1e-5f) << inWhy;
}

// Common fixture for all the pursuit tests: a recording bot, a player ship at (100, 0, 0) in local
// player slot 0, and sweeps answered from mSweeps. Most expected directions are worked out from
// that player location.
class BotSurvivalOpsTest : public ZTBotOpTest
{
public:
  void SetUp() override
  {
    ZTBotOpTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so the failure has to
    // be checked here before its objects are used.
    if (HasFatalFailure())
      return;
    RegisterTestClass<ZTPursuitSpotter>(u"ZTPursuitSpotter", ZOAICSkirmishShipSpotter::sClass);
    RegisterTestClass<ZTPursuitSupportSpotter>(u"ZTPursuitSupportSpotter",
                                               ZOAICSkirmishShipSupportSpotter::sClass);
    RegisterTestClass<ZTPursuitInteractor>(u"ZTPursuitInteractor",
                                           ZOAICSkirmishShipNavMeshInteractor::sClass);
    Moves().clear();
    Paths().clear();
    // A static pointer to a member of this fixture, so TearDown has to reset it before the fixture
    // is destroyed.
    ZUDynOctreeNode::sSweepOverride = &mSweeps;
    while (mUniverse->mLocalPlayerAvatars.GetLength() < 1)
      mUniverse->mLocalPlayerAvatars.Append(nullptr);
    mPlayer = MakePilotedShip(2, ZCVector3(100.0f, 0.0f, 0.0f));
    mUniverse->mLocalPlayerAvatars[0] = mPlayer->mAvatar;
  }

  void TearDown() override
  {
    // Reset before anything else is torn down, since mSweeps dies with this fixture and the static
    // would otherwise dangle into the next test.
    ZUDynOctreeNode::sSweepOverride = nullptr;
    // mUniverse is tested because TearDown also runs after a SetUp that failed early.
    if (mUniverse && mUniverse->mLocalPlayerAvatars.GetLength() > 0)
      mUniverse->mLocalPlayerAvatars[0] = nullptr;
    ZTBotOpTest::TearDown();
  }

  // The fixture's bot with recording components (the support spotter for a support ship),
  // flying a new ship of inClass (the fixture's fighter when null) at inLocation.
  SkirmishShip* MakeBot(ZOClass* inClass = nullptr, const ZCVector3& inLocation = ZCVector3(0.0f, 0.0f, 0.0f))
  {
    // Decides the spotter class before the bot is made, since the components are created together
    // with it.
    const bool support = inClass && inClass->IsChildOf(SkirmishSupportShip::sClass);
    mBot = MakeOpBot(0, kBotOpAllComponents,
                     support ? ZTPursuitSupportSpotter::sClass : ZTPursuitSpotter::sClass,
                     ZTPursuitInteractor::sClass);
    // Null lets the caller's own ASSERT_NE stop the test.
    if (!mBot)
      return nullptr;
    SkirmishShip* ship = mBot->GetShip();
    if (inClass)
    {
      // The replacement ship has to be linked both ways, avatar to ship and ship to avatar. The
      // faction is set by hand as well.
      ship = MakeShip(inClass, inLocation);
      mBot->mAvatar->mMainEntity = ship;
      ship->mAvatar = mBot->mAvatar;
      ship->mFaction = 1;
    }
    ship->mLocation = inLocation;
    mShip = ship;
    // A zero goal means that no detour is pending, so an operation goes straight to its own
    // steering unless a test sets a goal. The run and orbit flags start cleared for the same
    // reason.
    mBot->mGoalLocationForSurvivalFlee = ZCVector3(0.0f, 0.0f, 0.0f);
    mBot->mSurvivalFighterIsInAttackRun = 0;
    mBot->mHasOrbitBeenInited = 0;
    mBot->mOrbitDirection = ZCVector3(0.0f, 0.0f, 1.0f);
    return ship;
  }

  ZTPursuitInteractor* Interactor()
  {
    return ZFGetControllerComponent<ZTPursuitInteractor>(&mBot->mAIController);
  }
  ZOAICSkirmishShipSupportSpotter* SupportSpotter()
  {
    return ZFGetControllerComponent<ZOAICSkirmishShipSupportSpotter>(&mBot->mAIController);
  }

  template <class T>
  T* Op()
  {
    return MakeOp<T>();
  }

  // Fired as the engine fires it: no output and no log line of its own.
  void Run(ZOStrudelOperation* inOperation)
  {
    const ZTFiring firing = Fire(inOperation);
    EXPECT_TRUE(firing.None());
    EXPECT_TRUE(firing.mLog.empty());
  }

  // A movement-blocking box body that the sweeps meet.
  ZOVisibleDonk* Body(ZEEntity* inEntity, float inHalf = 1.0f)
  {
    // The box is a cube around the entity's origin with sides of twice inHalf, so its bounding
    // radius is sqrt(3) times inHalf. Bodies join mSweeps in call order, and the support approach
    // test depends on that order when it cuts the list back to two.
    ZOVisibleDonk* body = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), inEntity);
    body->mLocalBoundingBox = ZCBox3(-inHalf, -inHalf, -inHalf, inHalf, inHalf, inHalf);
    body->mIsMovementColliding = 1;
    body->mIsMovementBlocking = 1;
    inEntity->AddVisibleDonk(body);
    inEntity->mMainDonk = body;
    inEntity->UpdateTransforms();
    mSweeps.mBodies.push_back(body);
    return body;
  }

  // inGun as the ship's active item 0.
  template <class T>
  T* GiveGun(SkirmishShip* inShip)
  {
    // The gun is made active at once, so that the operation finds it as the ship's gun; the bomber
    // test asserts this through GetPrimaryGun.
    T* gun = ZFCreateObjectOfClass<T>(ZUID(), inShip);
    gun->mName = u"Gun";
    inShip->mInventory.SetOwner(inShip);
    inShip->mInventory.AddItem(gun, 1);
    inShip->mInventory.SetActiveItemIndex(0, 0);
    return gun;
  }

  // Makes the mine or missile that a gun's table points to. The tests keep the pointer and change
  // its fields between runs to alter damage radius, speed or reach.
  template <class T>
  T* Template()
  {
    T* entity = ZFCreateObjectOfClass<T>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    entity->SetFlags(EOF_IsTemplate);
    return entity;
  }

  SkirmishShip* mPlayer = nullptr;
  // Answers the sweeps while the override is set. Its mBodies list alone decides what can be hit,
  // so a ship without an entry there is invisible to them.
  ZTBoxSweeps mSweeps;
};

// ---- Shape ----

TEST_F(BotSurvivalOpsTest, EachOperationShowsItsNameInTheDefaultColour)
{
  const struct
  {
    ZOClass* mClass;
    const char16_t* mName;
  } cases[] = {
      {ZOSOSkirmishSurvivalFighterFindAndPursueTarget::sClass, u"Survival Fighter- Find And Pursue Target"},
      {ZOSOSkirmishSurvivalBomberFindAndPursueTarget::sClass, u"Survival Bomber- Find And Pursue Target"},
      {ZOSOSkirmishSurvivalFrigateFindAndPursueTarget::sClass, u"Survival Frigate- Find And Pursue Target"},
      {ZOSOSkirmishSurvivalFlagshipFindAndPursueTarget::sClass, u"Survival Flagship- Find And Pursue Target"},
      {ZOSOSkirmishSurvivalRammerFindAndPursueTarget::sClass, u"Survival Rammer- Find And Pursue Target"},
      {ZOSOSkirmishSurvivalSupportFindAndPursueTarget::sClass, u"Survival Support- Find And Pursue Target"},
  };
  for (const auto& c : cases)
  {
    ZOStrudelOperation* op = static_cast<ZOStrudelOperation*>(
        ZFCreateObject(c.mClass, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    ASSERT_NE(op, nullptr);
    ZUString name;
    op->GetDisplayName(name);
    EXPECT_EQ(std::u16string(name.GetCString()), std::u16string(c.mName));
    // Starts at zero in all four channels, so the expected 200 and 255 can come from GetNodeColor
    // alone.
    ZCByteColor colour{0, 0, 0, 0};
    op->GetNodeColor(colour);
    EXPECT_EQ(colour.mR, 200);
    EXPECT_EQ(colour.mG, 200);
    EXPECT_EQ(colour.mB, 200);
    EXPECT_EQ(colour.mA, 255);
  }
}

// ---- The detour ----

TEST_F(BotSurvivalOpsTest, TheDetourSteersToItsGoalUntilReachedOrThePlayerIsInClearSight)
{
  // mAnswer is what SteerViaSurvivalFleeGoal returns: true when the detour has steered and the
  // operation should stop. The bot is at the origin, so a goal 3 away already counts as reached.
  // With the player in sight it steers at the player but still answers false and drops the goal. A
  // sweep that hits nothing, as for a player without a body, does not count as clear sight.
  const struct
  {
    const char* mName;
    ZCVector3 mGoal;
    bool mPlayerBody;
    bool mBlocker;
    bool mAnswer;
    std::vector<ZCVector3> mMoves;
    bool mGoalKept;
  } cases[] = {
      {"no_goal", ZCVector3(0, 0, 0), true, false, false, {}, false},
      {"within_3", ZCVector3(3, 0, 0), true, false, false, {}, false},
      {"player_in_sight", ZCVector3(0, 50, 0), true, false, false, {ZCVector3(1, 0, 0)}, false},
      {"player_hidden", ZCVector3(0, 50, 0), true, true, true, {ZCVector3(0, 1, 0)}, true},
      {"nothing_hit", ZCVector3(0, 50, 0), false, false, true, {ZCVector3(0, 1, 0)}, true},
      {"goal_not_a_number", ZCVector3(kNaN, 50, 0), true, false, false, {}, false},
  };
  SkirmishShip* ship = MakeBot();
  ASSERT_NE(ship, nullptr);
  // The bodies are made once, and each case then lists the ones its sweeps may meet. The blocker
  // at x = 50 sits halfway between the bot and the player.
  ZOVisibleDonk* own = Body(ship);
  ZOVisibleDonk* playerBody = Body(mPlayer);
  ZOVisibleDonk* blocker = Body(MakeShip(nullptr, ZCVector3(50.0f, 0.0f, 0.0f)));
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    Moves().clear();
    // The bot's own body is present in each case, so the sweep must not mistake it for an obstacle
    // although it starts inside that box.
    mSweeps.mBodies = {own};
    if (c.mPlayerBody)
      mSweeps.mBodies.push_back(playerBody);
    if (c.mBlocker)
      mSweeps.mBodies.push_back(blocker);
    mBot->mGoalLocationForSurvivalFlee = c.mGoal;
    auto* spotter = ZFGetControllerComponent<ZOAICSkirmishShipSpotter>(&mBot->mAIController);
    EXPECT_EQ(mBot->SteerViaSurvivalFleeGoal(ship, mPlayer, spotter), c.mAnswer);
    // Fatal on a mismatch, because the loop below indexes both lists by the same count.
    ASSERT_EQ(Moves().size(), c.mMoves.size());
    for (size_t i = 0; i < c.mMoves.size(); ++i)
    {
      ExpectNear(Moves()[i].mDirection, c.mMoves[i]);
      EXPECT_FALSE(Moves()[i].mAvoid);
      EXPECT_EQ(Moves()[i].mSpeed, 1.0f);
    }
    // A dropped goal is written back as the zero vector, the same value that means no detour.
    const ZCVector3 expectedGoal = c.mGoalKept ? c.mGoal : ZCVector3(0, 0, 0);
    EXPECT_EQ(mBot->mGoalLocationForSurvivalFlee, expectedGoal);
  }
}

// Checks both answers of the detour through a whole operation, with the rammer as the example
// because it steers on every ordinary run.
TEST_F(BotSurvivalOpsTest, AnOperationStopsAfterATakenDetourAndSteersItselfAfterADroppedOne)
{
  SkirmishShip* ship = MakeBot();
  ASSERT_NE(ship, nullptr);
  Body(ship);
  auto* rammer = Op<ZOSOSkirmishSurvivalRammerFindAndPursueTarget>();
  // Nothing in the way of the player: the detour is taken.
  mBot->mGoalLocationForSurvivalFlee = ZCVector3(0.0f, -40.0f, 0.0f);
  Run(rammer);
  // One request pointing at the goal shows that the rammer returned after the detour; its own
  // steering would have added a second one along +X.
  ASSERT_EQ(Moves().size(), 1u);
  ExpectNear(Moves()[0].mDirection, ZCVector3(0, -1, 0));
  // The player in clear sight: the detour steers at it and drops the goal, then the rammer steers.
  Body(mPlayer);
  Moves().clear();
  Run(rammer);
  // Both requests point the same way, so the count is what proves that the rammer went on after
  // the detour answered false.
  ASSERT_EQ(Moves().size(), 2u);
  ExpectNear(Moves()[0].mDirection, ZCVector3(1, 0, 0));
  ExpectNear(Moves()[1].mDirection, ZCVector3(1, 0, 0));
  EXPECT_EQ(mBot->mGoalLocationForSurvivalFlee, ZCVector3(0, 0, 0));
}

// ---- Missing pieces and hostile settings ----

TEST_F(BotSurvivalOpsTest, WithoutALocalPlayerOrAPlayerSomewhereNoPursuitSteers)
{
  // The support operation is not in this list, because it steers by its ward and needs the player
  // only for fleeing; its own test covers the missing player.
  std::vector<ZOStrudelOperation*> ops = {
      Op<ZOSOSkirmishSurvivalFighterFindAndPursueTarget>(),
      Op<ZOSOSkirmishSurvivalBomberFindAndPursueTarget>(),
      Op<ZOSOSkirmishSurvivalFrigateFindAndPursueTarget>(),
      Op<ZOSOSkirmishSurvivalFlagshipFindAndPursueTarget>(),
      Op<ZOSOSkirmishSurvivalRammerFindAndPursueTarget>(),
  };
  const struct
  {
    const char* mName;
    bool mLocalPlayer;
    ZCVector3 mPlayerLocation;
  } cases[] = {
      {"no_local_player", false, ZCVector3(100, 0, 0)},
      {"player_not_a_number", true, ZCVector3(kNaN, 0, 0)},
      {"player_infinite", true, ZCVector3(0, std::numeric_limits<float>::infinity(), 0)},
  };
  SkirmishShip* ship = MakeBot();
  ASSERT_NE(ship, nullptr);
  // A valid gun, mine and level are supplied, so the bomber's silence in these cases comes from
  // the player and not from an empty mine table.
  SkirmishMineGun* mines = GiveGun<SkirmishMineGun>(ship);
  SkirmishMine* mine = Template<SkirmishMine>();
  mine->mDamageRadius = 30.0f;
  mines->mMines.Append(mine);
  mines->mStrength = 0;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // A detour goal well beyond reach is pending in each case, so the test also shows that the
    // detour does not steer without a usable player.
    mBot->mGoalLocationForSurvivalFlee = ZCVector3(0.0f, 40.0f, 0.0f);
    mUniverse->mLocalPlayerAvatars[0] = c.mLocalPlayer ? mPlayer->mAvatar : nullptr;
    mPlayer->mLocation = c.mPlayerLocation;
    Moves().clear();
    for (ZOStrudelOperation* op : ops)
      Run(op);
    EXPECT_TRUE(Moves().empty());
    EXPECT_FALSE(mBot->mHasOrbitBeenInited);
    EXPECT_FALSE(mBot->mSurvivalFighterIsInAttackRun);
  }
  mPlayer->mLocation = ZCVector3(100.0f, 0.0f, 0.0f);
  mUniverse->mLocalPlayerAvatars[0] = mPlayer->mAvatar;
}

TEST_F(BotSurvivalOpsTest, ABotWithoutAShipIsLeftAlone)
{
  ASSERT_NE(MakeBot(), nullptr);
  // Cuts the link from avatar to ship after the bot is complete, so the operations find a bot and
  // its components but no ship to fly.
  mBot->mAvatar->mMainEntity = nullptr;
  Run(Op<ZOSOSkirmishSurvivalRammerFindAndPursueTarget>());
  Run(Op<ZOSOSkirmishSurvivalSupportFindAndPursueTarget>());
  EXPECT_TRUE(Moves().empty());
}

// ---- Fighter ----

TEST_F(BotSurvivalOpsTest, TheFighterClosesThenBreaksToOneSideOncePerRun)
{
  SkirmishShip* ship = MakeBot();
  ASSERT_NE(ship, nullptr);
  Body(ship, 2.0f);
  Body(mPlayer, 1.0f);
  mPlayer->mVelocity = ZCVector3(0.0f, 40.0f, 0.0f);
  auto* fighter = Op<ZOSOSkirmishSurvivalFighterFindAndPursueTarget>();
  fighter->mDistanceToStartAttackRun = 50.0f;

  // Far: the offset itself, not normalised, and no run.
  mBot->mSurvivalFighterIsInAttackRun = 1;
  // The ship is at the origin, 100 from the player and so beyond the 50 at which a run starts. The
  // flag was set beforehand to show that being far ends a run.
  Run(fighter);
  ASSERT_EQ(Moves().size(), 1u);
  ExpectNear(Moves()[0].mDirection, ZCVector3(100, 0, 0));
  EXPECT_FALSE(mBot->mSurvivalFighterIsInAttackRun);

  // Inside: a run starts with one draw of the side.
  for (uint32 seed : {1u, 2u, 3u, 4u})
  {
    // From (60, 0, 0) the player is 40 away, which is inside 50. The cleared flag makes each seed
    // begin a fresh run.
    SCOPED_TRACE(seed);
    mBot->mSurvivalFighterIsInAttackRun = 0;
    ship->mLocation = ZCVector3(60.0f, 0.0f, 0.0f);
    ZFSRand(seed);
    // Repeats the operation's own draw to learn which side it will take. This works only while
    // that draw is the first one the operation makes after seeding.
    const ZCVector3 axis = ZFRandomInt(2) == 0 ? ZCVector3(0, 0, 1) : ZCVector3(0, 0, -1);
    // The player is led by a quarter of a second: (100, 0, 0) plus (0, 40, 0) times 0.25 is (100,
    // 10, 0). Seen from the ship that is (40, 10, 0), and its cross product with +Z gives about
    // (-0.243, 0.970, 0), or the opposite for -Z.
    const ZCVector3 lead = mPlayer->mLocation + mPlayer->mVelocity * 0.25f;
    const ZCVector3 expected = Unit(axis ^ Unit(lead - ship->mLocation));
    // Seeded again, because the draw above has moved the generator on.
    ZFSRand(seed);
    Moves().clear();
    Run(fighter);
    ASSERT_EQ(Moves().size(), 1u);
    ExpectNear(Moves()[0].mDirection, expected);
    EXPECT_TRUE(mBot->mSurvivalFighterIsInAttackRun);
    // A run under way keeps its steering until the player is far again.
    Moves().clear();
    // Now 20 from the player and still inside the distance, so the run continues and no new
    // request is made.
    ship->mLocation = ZCVector3(80.0f, 0.0f, 0.0f);
    Run(fighter);
    EXPECT_TRUE(Moves().empty());
  }
  // Exactly at the distance is not farther.
  ship->mLocation = ZCVector3(50.0f, 0.0f, 0.0f);
  Run(fighter);
  EXPECT_TRUE(Moves().empty());
  EXPECT_TRUE(mBot->mSurvivalFighterIsInAttackRun);
}

// ---- Bomber ----

TEST_F(BotSurvivalOpsTest, TheBomberTakesTheNearerLaneAndBoostsOnlyWellInsideItsDistance)
{
  SkirmishShip* ship = MakeBot();
  ASSERT_NE(ship, nullptr);
  SkirmishMineGun* gun = GiveGun<SkirmishMineGun>(ship);
  ASSERT_EQ(ship->GetPrimaryGun(), gun);
  SkirmishMine* mine = Template<SkirmishMine>();
  mine->mDamageRadius = 30.0f;  // lanes 20 beside the player
  gun->mMines.Append(mine);
  gun->mStrength = 0;
  auto* bomber = Op<ZOSOSkirmishSurvivalBomberFindAndPursueTarget>();
  // The player at (100, 0) heading +X: left lane (100, 20), right lane (100, -20).
  mPlayer->mVelocity = ZCVector3(10.0f, 0.0f, 0.0f);
  // From (100, 50) the left lane is 30 away and the right lane 70, so the ship flies along -Y.
  // From (70, 0) both are sqrt(1300) away, and the tie goes right. Boost needs a lane distance
  // strictly below mBoostDistance: 30 against 30 does not boost, 30 against 30.001 does. The
  // negative case would boost if only squares were compared.
  const struct
  {
    const char* mName;
    ZCVector3 mShip;
    float mBoostDistance;
    ZCVector3 mDirection;
    bool mBoosting;
  } cases[] = {
      {"left_nearer", ZCVector3(100, 50, 0), 100.0f, ZCVector3(0, -1, 0), true},
      {"right_nearer", ZCVector3(100, -50, 0), 100.0f, ZCVector3(0, 1, 0), true},
      {"tie_goes_right", ZCVector3(70, 0, 0), 10.0f, Unit(ZCVector3(30, -20, 0)), false},
      {"exactly_at_boost_distance", ZCVector3(100, 50, 0), 30.0f, ZCVector3(0, -1, 0), false},
      {"just_inside", ZCVector3(100, 50, 0), 30.001f, ZCVector3(0, -1, 0), true},
      {"negative_distance", ZCVector3(100, 50, 0), -100.0f, ZCVector3(0, -1, 0), false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ship->mLocation = c.mShip;
    bomber->mBoostDistance = c.mBoostDistance;
    Moves().clear();
    Run(bomber);
    ASSERT_EQ(Moves().size(), 1u);
    ExpectNear(Moves()[0].mDirection, c.mDirection);
    // The ship is not reset between cases, so the table also takes the boost from on to off and
    // back, not just from its initial state.
    EXPECT_EQ(ship->mCurrentlyEnergyBoosting != 0, c.mBoosting);
  }

  // The boost switch is used only on a change: the time of the last change stays.
  ship->mLocation = ZCVector3(100, 50, 0);
  bomber->mBoostDistance = 100.0f;
  // The last table case left the boost off, so this run is a real change and stamps 200. The run
  // at 201 finds it already on and must leave the stamp alone.
  gGameTime = 200.0f;
  Run(bomber);
  EXPECT_TRUE(ship->mCurrentlyEnergyBoosting);
  EXPECT_EQ(ship->mEnergyBoostingChangeTime, 200.0f);
  gGameTime = 201.0f;
  Run(bomber);
  EXPECT_EQ(ship->mEnergyBoostingChangeTime, 200.0f);

  // A gun level past the mine table (or before it) steers nothing and keeps the boost.
  for (int32 level : {1, -1})
  {
    // The table holds one mine, so 0 is the one valid level, and 1 and -1 miss it on either side.
    gun->mStrength = level;
    Moves().clear();
    // A distance of 0 would switch the boost off if the operation got that far, so a boost still
    // on shows that it stopped at the missing mine.
    bomber->mBoostDistance = 0.0f;
    Run(bomber);
    EXPECT_TRUE(Moves().empty());
    EXPECT_TRUE(ship->mCurrentlyEnergyBoosting);
  }
}

// ---- Frigate ----

class BotSurvivalFrigateTest : public BotSurvivalOpsTest
{
public:
  // Sets up one frigate whose numbers the tests below rely on. Charging is counted from the last
  // shot plus the cooldown, 90 + 4 = 94, and takes the charge time less the pause between shots, 3
  // - 1 = 2, so it completes at 96.
  void MakeFrigate()
  {
    mShip = MakeBot(SkirmishMissileFrigate::sClass);
    ASSERT_NE(mShip, nullptr);
    mGun = GiveGun<SkirmishMissileFrigateGun>(mShip);
    mGun->mTimeBetweenShots = 1.0f;
    mGun->mLastShotTime = 90.0f;
    mMissile = Template<SkirmishMissileFrigateBullet>();
    mMissile->mSpeed = 50.0f;
    mMissile->mTimeToLive = 4.0f;  // reach 200
    mMissile->mChargeTime = 3.0f;
    mGun->mMissiles.Append(mMissile);
    mGun->mStrength = 0;
    static_cast<SkirmishMissileFrigate*>(mShip)->mChargeCooldown = 4.0f;
    mOp = Op<ZOSOSkirmishSurvivalFrigateFindAndPursueTarget>();
  }

  SkirmishMissileFrigateGun* mGun = nullptr;
  SkirmishMissileFrigateBullet* mMissile = nullptr;
  ZOSOSkirmishSurvivalFrigateFindAndPursueTarget* mOp = nullptr;
};

TEST_F(BotSurvivalFrigateTest, OutOfReachItClosesInAndWithinReachItWaitsForACharge)
{
  MakeFrigate();
  // In the first case the ship is 200 from the player, equal to the missile's reach, and that
  // already counts as out of reach. At time 100 the charge would be complete, so the approach
  // comes from the distance alone. In the second, (95.9 - 94) / 2 is 0.95, just short of a full
  // charge.
  const struct
  {
    const char* mName;
    ZCVector3 mShip;
    float mGameTime;
    bool mMoves;
  } cases[] = {
      {"exactly_at_reach", ZCVector3(-100, 0, 0), 100.0f, true},
      // (gGameTime - 90 - 4) / (3 - 1) below 1 until 96.
      {"charging", ZCVector3(0, 0, 0), 95.9f, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mShip->mLocation = c.mShip;
    gGameTime = c.mGameTime;
    // Set beforehand so that the check below proves the operation stops the shooting in both
    // cases.
    mShip->mIsShooting = 1;
    Moves().clear();
    Run(mOp);
    EXPECT_FALSE(mShip->mIsShooting);
    ASSERT_EQ(Moves().size(), c.mMoves ? 1u : 0u);
    if (c.mMoves)
      ExpectNear(Moves()[0].mDirection, ZCVector3(1, 0, 0));
  }
}

TEST_F(BotSurvivalFrigateTest, ACompleteChargeWandersAndAimsAtThePlayersMeetingPoint)
{
  MakeFrigate();
  // The player moves at 20. A missile at 50 can catch it and gets a computed meeting time; at 10
  // or 20 the time to live is used instead. At equal speed the quadratic's leading term is zero,
  // so solving it would divide by zero.
  const struct
  {
    const char* mName;
    float mMissileSpeed;
    float mChargeTime;
    ZCVector3 mPlayerVelocity;
  } cases[] = {
      {"fast_missile_leads", 50.0f, 3.0f, ZCVector3(0, 20, 0)},
      {"slow_missile_time_to_live", 10.0f, 3.0f, ZCVector3(0, 20, 0)},
      {"equal_speed_time_to_live", 20.0f, 3.0f, ZCVector3(0, 20, 0)},
      // A charge no longer than the gun's pause is always complete.
      {"charge_within_pause", 50.0f, 1.0f, ZCVector3(0, 20, 0)},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mMissile->mSpeed = c.mMissileSpeed;
    // Keeps the reach at 200 for each speed, so the ship, about 70.7 from the player, stays within
    // reach throughout.
    mMissile->mTimeToLive = 200.0f / c.mMissileSpeed;
    mMissile->mChargeTime = c.mChargeTime;
    mPlayer->mVelocity = c.mPlayerVelocity;
    mShip->mLocation = ZCVector3(30.0f, -10.0f, 0.0f);
    // At 96 the charge is complete to the point: (96 - 94) / 2 = 1. When the charge time equals
    // the pause that divisor is 0, and 50, which is even before the last shot, shows that time no
    // longer matters.
    gGameTime = c.mChargeTime > mGun->mTimeBetweenShots ? 96.0f : 50.0f;
    mShip->mIsShooting = 0;
    // A marker that the operation has to overwrite. Its low byte is not zero, so it cannot equal
    // an expected yaw, whose low byte is masked off.
    mShip->mDesiredAimRotation.mYaw = 12345;

    const float reach = mMissile->mTimeToLive * mMissile->mSpeed;
    // Replays the operation's three draws from the same seed. Their order is part of the
    // expectation: the angle, then the sine scale, then the cosine scale; swapping any of them
    // would give another point.
    ZFSRand(7);
    const double theta = static_cast<double>(ZFRandomUnitFloat()) * 2.0 * 3.1415927;
    const float sineScale = ZFRandomFloat(-reach, reach);
    const float cosineScale = ZFRandomFloat(-reach, reach);
    const ZCVector3 wander(static_cast<float>(cosineScale * std::cos(theta)),
                           static_cast<float>(sineScale * std::sin(theta)), 0.0f);
    const ZCVector3 v = mPlayer->mLocation - mShip->mLocation;
    const ZCVector3 u = mPlayer->mVelocity;
    float t = mMissile->mTimeToLive;
    if (c.mMissileSpeed * c.mMissileSpeed > u.GetLengthSquared())
    {
      // Solves |v + u t| = speed * t. For the fast missile a = 400 - 2500 = -2100, b = 400 and cc
      // = 5000, so t is about 1.641 and both sides come to about 82.06. As a is negative,
      // subtracting the root is what yields the positive time.
      const float a = u.Dot(u) - c.mMissileSpeed * c.mMissileSpeed;
      const float b = (v * 2.0f).Dot(u);
      const float cc = v.Dot(v);
      t = (-b - std::sqrt(b * b - 4.0f * a * cc)) / (2.0f * a);
      // The missile meets the player: equal distances after t.
      EXPECT_NEAR((v + u * t).GetLength(), c.mMissileSpeed * t, 1e-2f);
    }
    const ZCVector3 w = mPlayer->mLocation + u * t - mShip->mLocation;
    // The Y component is negated before the angle is taken, and the mask drops the low byte, so
    // the aim moves in steps of 256 units.
    const int32 yaw = ZFRadianToShort(static_cast<float>(
                          std::atan2(-static_cast<double>(w.mY), static_cast<double>(w.mX)))) &
                      0xFF00;

    ZFSRand(7);
    Moves().clear();
    Run(mOp);
    ASSERT_EQ(Moves().size(), 1u);
    ExpectNear(Moves()[0].mDirection, Unit(wander - mPlayer->mLocation));
    EXPECT_TRUE(mShip->mIsShooting);
    EXPECT_EQ(mShip->mDesiredAimRotation.mYaw, yaw);
    EXPECT_EQ(yaw & 0xFF, 0);
  }
}

TEST_F(BotSurvivalFrigateTest, AMissingMissileOrAHostileMissileChangesNothing)
{
  MakeFrigate();
  mShip->mLocation = ZCVector3(30.0f, 0.0f, 0.0f);
  // Long past the end of charging, so a run that does not steer was stopped by the missile's
  // values and not by a pending charge.
  gGameTime = 200.0f;
  // The negative reach of 50 * -4 = -200 is an ordinary finite number, so the ship at distance 70
  // is simply out of reach and closes in. A NaN or infinite reach steers nothing at all.
  const struct
  {
    const char* mName;
    int32 mLevel;
    float mSpeed;
    float mTimeToLive;
    bool mMoves;
  } cases[] = {
      {"level_past_the_table", 1, 50.0f, 4.0f, false},
      {"negative_level", -3, 50.0f, 4.0f, false},
      {"speed_not_a_number", 0, kNaN, 4.0f, false},
      {"infinite_reach", 0, std::numeric_limits<float>::infinity(), 4.0f, false},
      {"negative_reach_closes_in", 0, 50.0f, -4.0f, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mGun->mStrength = c.mLevel;
    mMissile->mSpeed = c.mSpeed;
    mMissile->mTimeToLive = c.mTimeToLive;
    mShip->mIsShooting = 1;
    mShip->mDesiredAimRotation.mYaw = 777;
    Moves().clear();
    Run(mOp);
    EXPECT_EQ(Moves().size(), c.mMoves ? 1u : 0u);
    EXPECT_EQ(mShip->mDesiredAimRotation.mYaw, 777);
    // With no missile at that level the operation must not even touch the shooting flag. For the
    // other cases the flag is left unchecked.
    if (c.mLevel != 0)
    {
      EXPECT_TRUE(mShip->mIsShooting);
    }
  }
}

// ---- Flagship ----

TEST_F(BotSurvivalOpsTest, TheFlagshipDrawsAWholeOrbitOncePerLifeAndCirclesInsideIt)
{
  SkirmishShip* ship = MakeBot();
  ASSERT_NE(ship, nullptr);
  auto* flagship = Op<ZOSOSkirmishSurvivalFlagshipFindAndPursueTarget>();
  flagship->mOrbitDistance = 40.0f;
  flagship->mOrbitVariance = 5.0f;
  ZFSRand(11);
  // Repeats the draw of 40 plus or minus 5. The radius is then rounded by adding a half and
  // truncating, so a draw of 38.6 becomes 39.1 and then 39.
  const float drawn = ZFRandomFloat(35.0f, 45.0f);
  const float radius = static_cast<float>(static_cast<int32>(drawn + 0.5f));
  ZFSRand(11);
  ship->mLocation = ZCVector3(100.0f - radius + 1.0f, 0.0f, 0.0f);  // inside the orbit
  Run(flagship);
  EXPECT_TRUE(mBot->mHasOrbitBeenInited);
  EXPECT_EQ(mBot->mSurvivalFlagshipOrbitDistance, radius);
  EXPECT_EQ(mBot->mSurvivalFlagshipOrbitDistance, std::floor(mBot->mSurvivalFlagshipOrbitDistance));
  ASSERT_EQ(Moves().size(), 1u);
  ExpectNear(Moves()[0].mDirection, ZCVector3(0, 1, 0));  // +Z x +X

  // Kept for the rest of the life, whatever the settings say now.
  flagship->mOrbitDistance = 1000.0f;
  // At exactly the radius the ship is no longer inside the orbit, so it flies straight at the
  // player instead of circling.
  ship->mLocation = ZCVector3(100.0f - radius, 0.0f, 0.0f);  // exactly on the orbit
  Moves().clear();
  Run(flagship);
  EXPECT_EQ(mBot->mSurvivalFlagshipOrbitDistance, radius);
  ASSERT_EQ(Moves().size(), 1u);
  ExpectNear(Moves()[0].mDirection, ZCVector3(1, 0, 0));

  // A new life draws again; hostile settings still give a whole number.
  for (float setting : {1000.0f, kNaN, 1e30f})
  {
    // Clearing the flag is what starts a new life here; otherwise the changed settings would be
    // ignored as above.
    mBot->mHasOrbitBeenInited = 0;
    flagship->mOrbitDistance = setting;
    flagship->mOrbitVariance = 0.0f;
    Run(flagship);
    EXPECT_TRUE(mBot->mHasOrbitBeenInited);
    // This also rules out a NaN radius, because a NaN never equals itself.
    EXPECT_EQ(mBot->mSurvivalFlagshipOrbitDistance, std::floor(mBot->mSurvivalFlagshipOrbitDistance))
        << setting;
  }
  // Left by the last setting, 1e30, which is limited to the largest int32. That number,
  // 2147483647, has no exact float and becomes 2147483648.
  EXPECT_EQ(mBot->mSurvivalFlagshipOrbitDistance, 2147483648.0f);
}

// ---- Rammer ----

TEST_F(BotSurvivalOpsTest, TheRammerFliesStraightAtThePlayer)
{
  // The offset to the player is (0, -30, -40) with length 50, giving (0, -0.6, -0.8). Unlike the
  // fighter's distant approach, this request is normalised.
  SkirmishShip* ship = MakeBot(nullptr, ZCVector3(100.0f, 30.0f, 40.0f));
  ASSERT_NE(ship, nullptr);
  Run(Op<ZOSOSkirmishSurvivalRammerFindAndPursueTarget>());
  ASSERT_EQ(Moves().size(), 1u);
  ExpectNear(Moves()[0].mDirection, ZCVector3(0.0f, -0.6f, -0.8f));
  EXPECT_FALSE(Moves()[0].mAvoid);
  EXPECT_EQ(Moves()[0].mSpeed, 1.0f);
}

// ---- Support ----

class BotSurvivalSupportTest : public BotSurvivalOpsTest
{
public:
  // Builds the support ship with its own body first, so that body is entry 0 of the sweeps. The
  // minimum and maximum ranges apply to the gap between bounding spheres, not to the distance
  // between centres.
  void MakeSupport()
  {
    mShip = MakeBot(SkirmishSupportShip::sClass);
    ASSERT_NE(mShip, nullptr);
    Body(mShip, 1.0f);  // bounding radius sqrt(3)
    mOp = Op<ZOSOSkirmishSurvivalSupportFindAndPursueTarget>();
    mOp->mMinRange = 10.0f;
    mOp->mMaxRange = 40.0f;
    mOp->mRangeToFlee = 50.0f;
  }
  // The body gives the ship a bounding radius and lets sweeps meet it. Ships enter the friendly
  // list in call order, which decides ties for the ward.
  SkirmishShip* Friend(const ZCVector3& inLocation, ZOClass* inClass = nullptr)
  {
    SkirmishShip* ship = MakeShip(inClass, inLocation);
    Body(ship, 1.0f);
    SupportSpotter()->mFriendlyShips.Append(ship);
    return ship;
  }
  static float Radius() { return std::sqrt(3.0f); }

  ZOSOSkirmishSurvivalSupportFindAndPursueTarget* mOp = nullptr;
};

TEST_F(BotSurvivalSupportTest, TheWardIsTheNearestFreeFriendlyBot)
{
  MakeSupport();
  // The destroyed ship at 5, the support ship at 6 and the one followed by another at 7 are all
  // nearer than 30, so choosing either of them would show in the checks below.
  SkirmishShip* destroyed = Friend(ZCVector3(0, 5, 0));
  destroyed->SetFlags(EOF_IsDestroyed);
  Friend(ZCVector3(0, 6, 0), SkirmishSupportShip::sClass);
  SkirmishShip* taken = Friend(ZCVector3(0, 7, 0));
  SkirmishShip* other = MakeShip(SkirmishSupportShip::sClass, ZCVector3(500, 0, 0));
  taken->mAISupportShipFollowingUs = other;
  SupportSpotter()->mFriendlyShips.Append(nullptr);
  SkirmishShip* first = Friend(ZCVector3(0, -30, 0));
  // Just as far away as the one before it. The earlier entry has to win, so a later ship replaces
  // a candidate only when strictly nearer.
  SkirmishShip* equal = Friend(ZCVector3(30, 0, 0));
  Run(mOp);
  EXPECT_EQ(first->mAISupportShipFollowingUs, mShip);
  EXPECT_EQ(equal->mAISupportShipFollowingUs, nullptr);
  EXPECT_EQ(taken->mAISupportShipFollowingUs, other);
  ASSERT_EQ(Moves().size(), 1u);
  ExpectNear(Moves()[0].mDirection, ZCVector3(0, -1, 0));
  // The ward followed by this ship stays its ward.
  Moves().clear();
  // The ward is now marked as followed, but by this very ship, so it must not be skipped as taken.
  Run(mOp);
  EXPECT_EQ(first->mAISupportShipFollowingUs, mShip);
  ASSERT_EQ(Moves().size(), 1u);
  ExpectNear(Moves()[0].mDirection, ZCVector3(0, -1, 0));
}

TEST_F(BotSurvivalSupportTest, ItStopsNearItsWardApproachesByTheGapAndPathsWhenFarOrBlocked)
{
  MakeSupport();
  SkirmishShip* ward = Friend(ZCVector3(0, 0, 0));
  // Both bounding radii, added to each distance so that the number before it in the table is the
  // gap itself.
  const float r2 = 2.0f * Radius();
  // Speed is the gap divided by the maximum range: 30 / 40 = 0.75 and 20 / 40 = 0.5. Below the
  // minimum of 10 a request is still made, at speed 0. A gap of 60 asks for a path, but once that
  // path is being followed the ship steers at 60 / 40 = 1.5. Without a maximum range the speed is
  // 1. A blocked ship that is already following does neither.
  const struct
  {
    const char* mName;
    float mDistance;
    float mMaxRange;
    bool mBlocker;
    bool mFollowing;
    int32 mMoves;
    float mSpeed;
    int32 mPaths;
  } cases[] = {
      {"closer_than_min", 5.0f + r2, 40.0f, false, false, 1, 0.0f, 0},
      {"between_clear", 30.0f + r2, 40.0f, false, false, 1, 0.75f, 0},
      {"half_way", 20.0f + r2, 40.0f, false, false, 1, 0.5f, 0},
      {"no_max_range", 30.0f + r2, 0.0f, false, true, 1, 1.0f, 0},
      {"beyond_max", 60.0f + r2, 40.0f, false, false, 0, 0.0f, 1},
      {"beyond_max_following", 60.0f + r2, 40.0f, false, true, 1, 1.5f, 0},
      {"blocked", 30.0f + r2, 40.0f, true, false, 0, 0.0f, 1},
      {"blocked_following", 30.0f + r2, 40.0f, true, true, 0, 0.0f, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // Keeps the support ship's and the ward's bodies, the first two added, and drops the rock of
    // an earlier case.
    mSweeps.mBodies.resize(2);
    mShip->mLocation = ZCVector3(-c.mDistance, 0.0f, 0.0f);
    // The location was written directly, so the transforms are brought up to date before the
    // operation sweeps.
    mShip->UpdateTransforms();
    if (c.mBlocker)
    {
      // Placed halfway between the ship and the ward at the origin, so it lies on the straight
      // line between them.
      ZEEntity* rock = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(-c.mDistance / 2.0f, 0.0f, 0.0f),
                                              ZCEulerRot(0, 0, 0), nullptr, nullptr);
      Body(rock, 1.0f);
    }
    mOp->mMaxRange = c.mMaxRange;
    // Set for each case, because the recording interactor starts following whatever it was last
    // asked to path to and that would leak into the next case.
    Interactor()->mFollowTargetEntity = c.mFollowing ? ward : nullptr;
    Moves().clear();
    Paths().clear();
    Run(mOp);
    ASSERT_EQ(static_cast<int32>(Moves().size()), c.mMoves);
    if (c.mMoves)
    {
      ExpectNear(Moves()[0].mDirection, ZCVector3(1, 0, 0));
      EXPECT_NEAR(Moves()[0].mSpeed, c.mSpeed, 1e-4f);
      EXPECT_FALSE(Moves()[0].mAvoid);
    }
    ASSERT_EQ(static_cast<int32>(Paths().size()), c.mPaths);
    if (c.mPaths)
    {
      EXPECT_EQ(Paths()[0], ward);
    }
  }
}

TEST_F(BotSurvivalSupportTest, WithoutAWardItFleesAPlayerInsideItsRange)
{
  MakeSupport();
  // No friendly ship is added, so there is no ward. The range of 50 is measured between centres
  // and is strict: 49 flees, 50 does not, although the ship has a bounding radius of its own. The
  // last case is well within range and differs only in having no local player.
  const struct
  {
    const char* mName;
    ZCVector3 mShip;
    bool mLocalPlayer;
    bool mFlees;
  } cases[] = {
      {"inside", ZCVector3(100, 49, 0), true, true},
      {"exactly_at_range", ZCVector3(100, 50, 0), true, false},
      {"no_local_player", ZCVector3(100, 10, 0), false, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mShip->mLocation = c.mShip;
    mUniverse->mLocalPlayerAvatars[0] = c.mLocalPlayer ? mPlayer->mAvatar : nullptr;
    Moves().clear();
    Run(mOp);
    ASSERT_EQ(Moves().size(), c.mFlees ? 1u : 0u);
    if (c.mFlees)
    {
      ExpectNear(Moves()[0].mDirection, ZCVector3(0, 1, 0));
      // Fleeing asks for avoidance, unlike the straight pursuit and ward approach, which pass
      // false.
      EXPECT_TRUE(Moves()[0].mAvoid);
      EXPECT_EQ(Moves()[0].mSpeed, 1.0f);
    }
  }
  mUniverse->mLocalPlayerAvatars[0] = mPlayer->mAvatar;
}
}  // namespace survival_ops_test
