// The AI script operations run inside a bot's state machine environment: the context lookups
// and their assertions, the missing-component lines, the spotted-entity query, the steering
// operations (through a spotter that records what it was asked), and the designer errors.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ai/AIStrudelOperations.h"
#include "foundation/core/Random.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/ai/AITestWorld.h"

// Drives AI script operations one at a time and checks what they ask for. A test makes an
// operation with Node, links its pins to named variables with Link or Hold, sets its fields and
// fires input 0. The outcome is then read from the variables in mMachine's environment, from the
// moves ZTSteeringSpotter noted, or from the error texts gathered by the hooks that SetUp
// installs. Those recordings outlive a single fixture object, so SetUp empties them, and tests
// empty them again where a case needs an exact count.
#define ZTSTEERINGSPOTTER_MEMBERS(X)

// Records each MoveInDirection.
class ZTSteeringSpotter : public ZOAICSpotter
{
public:
  struct Move
  {
    ZCVector3 mDirection;
    bool mAvoid;
    float mSpeed;
  };
  // Does not call the base, so a move is noted and nothing is steered; the ship stays where the
  // test put it for the next firing.
  void MoveInDirection(const ZCVector3& inDirection, bool inAvoid, float inSpeed) override
  {
    sMoves.push_back({inDirection, inAvoid, inSpeed});
  }
  // Static, so tests can read it without the object, but shared by all instances and kept between
  // tests until cleared.
  static std::vector<Move> sMoves;
  ZREFL_REFLECTED_CLASS(ZTSteeringSpotter)
};
std::vector<ZTSteeringSpotter::Move> ZTSteeringSpotter::sMoves;
ZREFL_DEFINE_CLASS(ZTSteeringSpotter, ZTSTEERINGSPOTTER_MEMBERS)

namespace
{
// The hook lambdas capture nothing, so the texts they receive go to these namespace-level lists.
std::vector<std::u16string> sFatals;
std::vector<std::u16string> sBoxes;
} // namespace

class AIStrudelOpsTest : public ZTAIWorldTest
{
protected:
  // The base goes first because it builds the world that the components are made in. A fatal
  // assertion there returns only from the base's SetUp, so HasFatalFailure is needed to stop this
  // one as well.
  void SetUp() override
  {
    ZTAIWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    // Remembers which base class object the test class was registered under. The static lasts for
    // the process, so the class is registered once per ZOAICSpotter::sClass and again if that
    // pointer changes.
    static ZOClass* sBoundFor = nullptr;
    if (sBoundFor != ZOAICSpotter::sClass)
    {
      sBoundFor = ZOAICSpotter::sClass;
      ZFRegisterCodeClass<ZTSteeringSpotter>(u"ZTSteeringSpotter", ZOAICSpotter::sClass);
    }
    ZTSteeringSpotter::sMoves.clear();
    sFatals.clear();
    sBoxes.clear();
    // The hook notes the text and returns, so code that raises a fatal error carries on
    // afterwards. The tests depend on this: they check what an operation or lookup does after its
    // error.
    ZFSetFatalErrorHook([](const ZChar* inText) { sFatals.push_back(inText); });
    ZFSetMessageBoxResponder([](const ZChar* inText, const ZChar*, uint32) {
      sBoxes.push_back(inText);
      return 1;
    });
    mMachine = MakeComponent<ZOAICStateMachine>();
    mSpotter = MakeComponent<ZTSteeringSpotter>();
    // The operations find their components through this list; MissingComponentsAreLogged empties
    // it to make them fail.
    mController.mComponents.Append(mMachine);
    mController.mComponents.Append(mSpotter);
  }
  // The hooks come off before the world is taken down, so errors raised during that are not
  // swallowed by the lists. GoogleTest also calls this after SetUp has returned early, so nothing
  // here may rely on mMachine or mSpotter being set.
  void TearDown() override
  {
    ZFSetFatalErrorHook(nullptr);
    ZFSetMessageBoxResponder(nullptr);
    ZTAIWorldTest::TearDown();
  }

  // Points into mMachine, so it can be used only after SetUp has made it. Values set here stay for
  // the whole test, which is why case loops write their variables again before firing.
  ZCStrudelEnvironment* Env() { return &mMachine->mStateMachineInstance.mStrudelEnvironment; }

  // Makes an object of T's bound class in the spawn sector's container. The cast is unchecked and
  // relies on T::sClass being the class of T.
  template <class T>
  T* Node()
  {
    return static_cast<T*>(
        ZFCreateObject(T::sClass, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
  }

  // A variable of class T named inName linked to inPin of inNode.
  template <class T>
  T* Link(ZOEditNetworkNode* inNode, const char16_t* inPin, const char16_t* inName)
  {
    // The variable node carries just the name. The value is held by the environment under the same
    // ZUID, so a test sets or reads it with ZUID(inName, 1) and does not need this node.
    T* variable = Node<T>();
    variable->mVarID = ZUID(inName, 1);
    ZCEditNetworkVariableIO pin;
    pin.mID = ZUID(inPin, 1);
    pin.mAllowMultipleConnections = 1;
    // Reading and writing are both allowed, so the same helper serves pins an operation takes from
    // and pins it delivers to.
    pin.mAllowRead = pin.mAllowWrite = pin.mWillRead = pin.mWillWrite = 1;
    ZCEditNetworkNodeIOConnection connection = {variable, 0};
    pin.mConnections.Append(connection);
    inNode->mVariables.Append(pin);
    return variable;
  }

  // inNode's "Entity"-like pin holding inObject.
  void Hold(ZOEditNetworkNode* inNode, const char16_t* inPin, ZOObject* inObject)
  {
    // The variable is named after the pin: "Entity" gives "EntityVar". Tests use that name later
    // to change the held object without linking the pin again.
    const std::u16string name = std::u16string(inPin) + u"Var";
    Link<ZOSVObject>(inNode, inPin, name.c_str());
    // A null object is allowed: the pin is then linked but holds nothing, as in the case without a
    // wander target.
    Env()->SetObject(ZUID(name.c_str(), 1), inObject);
  }

  // With no move recorded this gives a zero direction and a speed of -1, which match no expected
  // move, instead of calling back() on an empty vector. The reference may dangle once another move
  // is recorded, so read it before the next firing.
  const ZTSteeringSpotter::Move& LastMove()
  {
    static const ZTSteeringSpotter::Move sNone = {ZCVector3(0, 0, 0), false, -1.0f};
    return ZTSteeringSpotter::sMoves.empty() ? sNone : ZTSteeringSpotter::sMoves.back();
  }

  ZOAICStateMachine* mMachine = nullptr;
  ZTSteeringSpotter* mSpotter = nullptr;
};

// Compares axis by axis with a small tolerance, because the directions come from normalising
// floats. The checks are non-fatal, so one failure shows all the axes that are off, with inWhy
// naming the case.
static void ExpectNear(const ZCVector3& inActual, const ZCVector3& inExpected, const char* inWhy)
{
  EXPECT_NEAR(inActual.mX, inExpected.mX, 1e-5f) << inWhy;
  EXPECT_NEAR(inActual.mY, inExpected.mY, 1e-5f) << inWhy;
  EXPECT_NEAR(inActual.mZ, inExpected.mZ, 1e-5f) << inWhy;
}

TEST_F(AIStrudelOpsTest, EveryBrokenLinkOfTheContextIsAnAssertion)
{
  // Three environments, each broken one link further along: no owning state machine, an owner that
  // is a sector and not an AI state machine, and an AI state machine that no controller holds.
  ZCStrudelEnvironment plain;
  ZCStateMachineInstance notAnAI;
  notAnAI.Init(mSpawnSector);
  ZOAICStateMachine* orphan = Node<ZOAICStateMachine>();
  orphan->mStateMachineInstance.Init(orphan);
  struct Case
  {
    ZCStrudelEnvironment* environment;
    // A piece of the assertion's text; it tells which link failed, since the lookup returns null
    // for all of them.
    const char16_t* condition;
  };
  const Case cases[] = {
      {&plain, u"ownerStateMachine"},
      {&notAnAI.mStrudelEnvironment, u"DynamicCast< class ZOAICStateMachine >( stateMachineComp )"},
      {&orphan->mStateMachineInstance.mStrudelEnvironment, u"controller"},
  };
  for (const Case& c : cases)
  {
    sFatals.clear();
    EXPECT_EQ(ZFGetAIAvatar(c.environment), nullptr);
    ASSERT_EQ(sFatals.size(), 1u);
    EXPECT_NE(sFatals[0].find(c.condition), std::u16string::npos);
    EXPECT_NE(sFatals[0].find(u"EngineHeaders"), std::u16string::npos);
  }
  sFatals.clear();
  // The fixture's own environment has the earlier links in place, so the avatar is the one thing
  // missing. It is put back below, before the lookups that must succeed.
  mController.SetAvatar(nullptr);
  EXPECT_EQ(ZFGetAIAvatar(Env()), nullptr);
  ASSERT_EQ(sFatals.size(), 1u);
  EXPECT_NE(sFatals[0].find(u"outAvatar"), std::u16string::npos);

  // The lookups themselves.
  mController.SetAvatar(mBot);
  EXPECT_EQ(ZFGetAIAvatar(Env()), mBot);
  EXPECT_EQ(ZFGetAIStateMachine(Env()), mMachine);
  ZTSteeringSpotter* narrowed = nullptr;
  // The search is by the base class ZOAICSpotter while the result is typed as the derived one. The
  // return value and the out parameter must both be the fixture's spotter.
  EXPECT_EQ(ZFGetStateMachineComponent<ZTSteeringSpotter>(Env(), ZOAICSpotter::sClass, narrowed), mSpotter);
  EXPECT_EQ(narrowed, mSpotter);
}

TEST_F(AIStrudelOpsTest, MissingComponentsAreLogged)
{
  // Takes the components from the controller but leaves mMachine alive, so Env() still works and
  // the lookups get as far as the component search.
  mController.mComponents.Reset();
  struct Case
  {
    ZOClass* operation;
    // In the order the lines must appear.
    std::vector<std::u16string> missing;
  };
  const Case cases[] = {
      {ZOSAIMoveToEntity::sClass, {u"ZOAICSpotter"}},
      {ZOSAIGetSpottedEntity::sClass, {u"ZOAICSpotter"}},
      {ZOSAIBrainSetVisibilityRadius::sClass, {u"ZOAICSpotter"}},
      {ZOSAIDefendTargetEntity::sClass, {u"ZOAICSpotter", u"ZOAICStateMachine"}},
      {ZOSAIWanderTargetEntity::sClass, {u"ZOAICSpotter", u"ZOAICStateMachine"}},
      {ZOSAIWander::sClass, {u"ZOAICSpotter", u"ZOAICStateMachine"}},
  };
  for (const Case& c : cases)
  {
    ZOStrudelOperation* operation = static_cast<ZOStrudelOperation*>(
        ZFCreateObject(c.operation, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    // Made anew for each operation, so its lines are not mixed with those of the case before.
    ZTestLogCapture log;
    operation->FireInput(Env(), 0);
    const std::u16string name = std::u16string(c.operation->mID.ToString().GetCString());
    // The exact count shows that an operation needing two components reports both and does not
    // stop at the first: ZOSAIWander must give two lines. It is also fatal because the loop below
    // indexes the lines.
    ASSERT_EQ(log.Lines().size(), c.missing.size()) << ZTestNarrow(name);
    for (size_t i = 0; i < c.missing.size(); ++i)
      EXPECT_EQ(log.Lines()[i], u"ERROR: " + name + u"::DoTheStrudel() tried to get an AI component that didn't exist (" +
                                    c.missing[i] + u")");
  }
  // A missing component ends in a log line alone: no steering, and no fatal error either.
  EXPECT_TRUE(ZTSteeringSpotter::sMoves.empty());
  EXPECT_TRUE(sFatals.empty());
}

TEST_F(AIStrudelOpsTest, GetSpottedEntityWalksPickupsThenEnemiesThroughTheFilter)
{
  ZEEntity* pickup = SpawnWithDonk(ZCVector3(1, 0, 0));
  ZEEntity* destroyed = SpawnWithDonk(ZCVector3(2, 0, 0));
  destroyed->mFlags |= EOF_IsDestroyed;
  ZEEntity* enemy = MakeShip(ZCVector3(3, 0, 0), 2)->mMainEntity;
  ZEEntity* friendly = MakeShip(ZCVector3(4, 0, 0), 1)->mMainEntity;
  mSpotter->mSpottedEOI.Append(pickup);
  mSpotter->mSpottedEOI.Append(destroyed);
  // A null entry must be stepped over by the search, yet it still adds to the count.
  mSpotter->mSpottedEOI.Append(nullptr);
  mSpotter->mSpottedEnemies.Append(enemy);
  mSpotter->mSpottedEnemies.Append(friendly);
  struct Case
  {
    int32 index, queryMethod, alsoEnemies;
    // 0 filters nothing; otherwise bit n lets faction n through. With 1u << 1 the search passes
    // over the pickup and the ship made with 2, and index 0 is the ship made with 1.
    uint32 factionFlags;
    // 0 filters nothing; 1 finds the friendly ship, 2 the enemy, and 3 matches none of these
    // entities.
    int32 relation;
    int32 count;
    ZEEntity* found;  // null: the pin keeps its value
  };
  // The count is the length of the lists, not the number of matches: three in mSpottedEOI plus two
  // in mSpottedEnemies make 5, or 3 when enemies are left out. The index runs over entities that
  // pass, so the destroyed and null entries take no place: 0 is the pickup, 1 the enemy, 2 the
  // friendly ship, and 3 is past the end. With query method 1 nothing is found, though the count
  // is still written.
  const Case cases[] = {
      {0, 0, 1, 0, 0, 5, pickup},
      {1, 0, 1, 0, 0, 5, enemy},
      {2, 0, 1, 0, 0, 5, friendly},
      {3, 0, 1, 0, 0, 5, nullptr},
      {1, 0, 0, 0, 0, 3, nullptr},
      {0, 1, 1, 0, 0, 5, nullptr},
      {0, 0, 1, 1u << 1, 0, 5, friendly},
      {0, 0, 1, 1u << 2, 0, 5, enemy},
      {0, 0, 1, 0, 1, 5, friendly},
      {0, 0, 1, 0, 2, 5, enemy},
      {0, 0, 1, 0, 3, 5, nullptr},
  };
  // One operation serves all the cases, so the loop sets every filter field each time.
  ZOSAIGetSpottedEntity* operation = Node<ZOSAIGetSpottedEntity>();
  Link<ZOSVInt>(operation, u"SpottedEntityCount", u"Count");
  Link<ZOSVObject>(operation, u"SpottedEntity", u"Found");
  // A non-null object that is none of the candidates, so a pin left alone can be told from one
  // that was overwritten with null.
  ZOObject* marker = mSpawnSector;
  for (const Case& c : cases)
  {
    operation->mIndexWeWantToGet = c.index;
    operation->mQueryMethod = c.queryMethod;
    operation->mAlsoQueryEnemies = c.alsoEnemies;
    operation->mEntityFactionFlags = c.factionFlags;
    operation->mEntityFactionRelation = c.relation;
    Env()->SetObject(ZUID(u"Found", 1), marker);
    operation->FireInput(Env(), 0);
    // Starts at a value no case expects, so a count that was never written cannot pass.
    int32 count = -1;
    ZOObject* found = nullptr;
    EXPECT_TRUE(Env()->FindInt(ZUID(u"Count", 1), count));
    EXPECT_TRUE(Env()->FindObject(ZUID(u"Found", 1), found));
    EXPECT_EQ(count, c.count) << c.index << " " << c.relation;
    EXPECT_EQ(found, c.found ? static_cast<ZOObject*>(c.found) : marker) << c.index << " " << c.relation;
  }
  // The class filter: the world's entities are all plain entities.
  operation->mEntityFactionRelation = 0;
  // Index 0, enemies included and no faction flags remain from the last case. Its relation of 3
  // would find nothing by itself, so it is cleared first and the class is the one filter left.
  operation->mEntityClass = ZOAvatar::sClass;
  Env()->SetObject(ZUID(u"Found", 1), marker);
  operation->FireInput(Env(), 0);
  ZOObject* found = nullptr;
  Env()->FindObject(ZUID(u"Found", 1), found);
  EXPECT_EQ(found, marker);
}

TEST_F(AIStrudelOpsTest, DefendSteersByTetherAndWanderRadius)
{
  struct Case
  {
    ZCVector3 defend;
    bool hasAttack;
    ZCVector3 attack;
    ZCVector3 direction;
    float speed;
    const char* why;
  };
  // The bot's ship is taken to be at the origin, so a target's position is also its offset. With a
  // tether of 50 and a wander radius of 10, distances of 100, 30 and 5 fall in the three bands. An
  // attacker counts only while the defended entity is within the tether: in the first case it is 5
  // away and still ignored. In the last two, attackers at 20 and 60 lie on either side of the
  // tether.
  const Case cases[] = {
      {ZCVector3(100, 0, 0), true, ZCVector3(0, 5, 0), ZCVector3(1, 0, 0), 1.0f, "outside the tether: go back"},
      {ZCVector3(30, 0, 0), false, ZCVector3(), ZCVector3(1, 0, 0), 1.0f, "inside the tether, outside the wander radius"},
      {ZCVector3(5, 0, 0), false, ZCVector3(), ZCVector3(1, 0, 0), 0.25f, "inside the wander radius"},
      {ZCVector3(5, 0, 0), true, ZCVector3(0, 20, 0), ZCVector3(0, 1, 0), 1.0f, "an attacker inside the tether"},
      {ZCVector3(5, 0, 0), true, ZCVector3(0, 60, 0), ZCVector3(1, 0, 0), 0.25f, "an attacker beyond it"},
  };
  ZOSAIDefendTargetEntity* operation = Node<ZOSAIDefendTargetEntity>();
  operation->mTetherFromTarget = 50.0f;
  operation->mWanderRadius = 10.0f;
  operation->mWanderSpeed = 0.25f;
  operation->mShouldAvoidObstacles = 1;
  ZEEntity* defend = SpawnWithDonk(ZCVector3(0, 0, 0));
  ZEEntity* attack = SpawnWithDonk(ZCVector3(0, 0, 0));
  Hold(operation, u"DefendTarget", defend);
  Hold(operation, u"AttackTarget", attack);
  for (const Case& c : cases)
  {
    // The same two entities are moved for each case, so the pins linked above stay valid.
    defend->mLocation = c.defend;
    attack->mLocation = c.attack;
    Env()->SetObject(ZUID(u"AttackTargetVar", 1), c.hasAttack ? attack : nullptr);
    operation->FireInput(Env(), 0);
    ExpectNear(LastMove().mDirection, c.direction, c.why);
    EXPECT_FLOAT_EQ(LastMove().mSpeed, c.speed) << c.why;
    // The operation must hand its mShouldAvoidObstacles on to the spotter.
    EXPECT_TRUE(LastMove().mAvoid);
  }
  // No defend target: no steering.
  const size_t moves = ZTSteeringSpotter::sMoves.size();
  Env()->SetObject(ZUID(u"DefendTargetVar", 1), nullptr);
  operation->FireInput(Env(), 0);
  EXPECT_EQ(ZTSteeringSpotter::sMoves.size(), moves);
  EXPECT_TRUE(sFatals.empty());
}

TEST_F(AIStrudelOpsTest, DesignerErrorsShowABoxAndStop)
{
  // NaN compares false with everything, so a test for "below 0 or above 1" would let it through.
  // The cases require it to be refused like any value out of range.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::u16string defendText =
      u"AI Strudel Error: Defend Target Entity has mWanderSpeed set outside the acceptable bounds of 0.0 to 1.0";
  const std::u16string wanderText =
      u"AI Strudel Error: Wander Target Entity has mWanderSpeed set outside the acceptable bounds of 0.0 to 1.0";
  const std::u16string noTarget = u"AI Strudel Error: Wander To Target Entity does not have a target set";
  ZEEntity* target = SpawnWithDonk(ZCVector3(50, 0, 0));
  struct Case
  {
    ZOClass* operation;
    float wanderSpeed;
    bool hasTarget;
    std::u16string text;  // empty: runs without error
  };
  // The bounds belong to the range: 0.0 and 1.0 run, -0.01 and 1.01 do not. The case without a
  // target uses 0.5, so the speed cannot be the cause of its error. For the last three operations
  // the speed and target columns are not used; firing them is the error.
  const Case cases[] = {
      {ZOSAIDefendTargetEntity::sClass, -0.01f, true, defendText},
      {ZOSAIDefendTargetEntity::sClass, 1.01f, true, defendText},
      {ZOSAIDefendTargetEntity::sClass, nan, true, defendText},
      {ZOSAIDefendTargetEntity::sClass, 0.0f, true, u""},
      {ZOSAIDefendTargetEntity::sClass, 1.0f, true, u""},
      {ZOSAIWanderTargetEntity::sClass, nan, true, wanderText},
      {ZOSAIWanderTargetEntity::sClass, 1.0f, true, u""},
      {ZOSAIWanderTargetEntity::sClass, 0.5f, false, noTarget},
      {ZOSAIBrainSetFOVHalfAngle::sClass, 0.0f, false, u"AIBrain- Set FoV Half Angle strudel is not supported"},
      {ZOSAIBrainGetFOVHalfAngle::sClass, 0.0f, false, u"AIBrain- Get FoV Half Angle strudel is not supported"},
      {ZOSAIGetLastAttacker::sClass, 0.0f, false, u"AIBrain- Get Last Attacker strudel is not used"},
  };
  for (const Case& c : cases)
  {
    ZOStrudelOperation* operation = static_cast<ZOStrudelOperation*>(
        ZFCreateObject(c.operation, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    if (c.operation == ZOSAIDefendTargetEntity::sClass)
    {
      static_cast<ZOSAIDefendTargetEntity*>(operation)->mWanderSpeed = c.wanderSpeed;
      Hold(operation, u"DefendTarget", target);
    }
    if (c.operation == ZOSAIWanderTargetEntity::sClass)
    {
      static_cast<ZOSAIWanderTargetEntity*>(operation)->mWanderSpeed = c.wanderSpeed;
      // The pin is linked in both cases; without a target it holds null.
      Hold(operation, u"WanderTarget", c.hasTarget ? target : nullptr);
    }
    sFatals.clear();
    sBoxes.clear();
    ZTSteeringSpotter::sMoves.clear();
    operation->FireInput(Env(), 0);
    const std::string name = ZTestNarrow(c.operation->mID.ToString().GetCString());
    if (c.text.empty())
    {
      EXPECT_TRUE(sFatals.empty()) << name << " " << c.wanderSpeed;
      // Exactly one move, even at a wander speed of 0: the speed does not decide whether the
      // operation steers.
      EXPECT_EQ(ZTSteeringSpotter::sMoves.size(), 1u) << name << " " << c.wanderSpeed;
      continue;
    }
    // The text must reach both the message box and the fatal error hook, once each. Both hooks
    // return, so the empty move list below shows that the operation itself stopped after the
    // error.
    ASSERT_EQ(sBoxes.size(), 1u) << name;
    EXPECT_EQ(sBoxes[0], c.text);
    ASSERT_EQ(sFatals.size(), 1u) << name;
    EXPECT_EQ(sFatals[0], c.text);
    EXPECT_TRUE(ZTSteeringSpotter::sMoves.empty()) << name;
  }
}

TEST_F(AIStrudelOpsTest, MoveOperationsSteerTowardsAwayAndAhead)
{
  ZEEntity* target = SpawnWithDonk(ZCVector3(0, 10, 0));
  target->mVelocity = ZCVector3(3, 0, 0);
  struct Case
  {
    ZOClass* operation;
    float ownSpeed;
    ZCVector3 direction;
  };
  // The unit vector from the origin towards (10, 10) has both parts equal to 10 / sqrt(200), about
  // 0.707.
  const float s = 1.0f / std::sqrt(2.0f);
  const Case cases[] = {
      {ZOSAIMoveToEntity::sClass, 0.0f, ZCVector3(0, 1, 0)},
      {ZOSAIMoveAwayFromEntity::sClass, 0.0f, ZCVector3(0, -1, 0)},
      // Lead 10 / 3: the target will be at (10, 10).
      {ZOSAIMoveToEntityPredictive::sClass, 3.0f, ZCVector3(s, s, 0)},
      // A ship at rest cannot lead: it heads for the target itself.
      {ZOSAIMoveToEntityPredictive::sClass, 0.0f, ZCVector3(0, 1, 0)},
  };
  // The predictive case expects the exact lead point, so the accuracy is set here and not left at
  // the spotter's default.
  mSpotter->mPredictionsAccuracy = 1.0f;
  for (const Case& c : cases)
  {
    ZOStrudelOperation* operation = static_cast<ZOStrudelOperation*>(
        ZFCreateObject(c.operation, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    Hold(operation, u"Entity", target);
    // The ship moves along z, at right angles to both the target's direction and its motion. The
    // expected directions have no z part, so the ship's speed may affect the lead time but its
    // heading must not show in the result.
    Ship()->mVelocity = ZCVector3(0, 0, c.ownSpeed);
    ZTSteeringSpotter::sMoves.clear();
    operation->FireInput(Env(), 0);
    ASSERT_EQ(ZTSteeringSpotter::sMoves.size(), 1u);
    ExpectNear(LastMove().mDirection, c.direction, ZTestNarrow(c.operation->mID.ToString().GetCString()).c_str());
    EXPECT_FLOAT_EQ(LastMove().mSpeed, 1.0f);
    // A pin holding something that is not an entity steers nothing.
    Env()->SetObject(ZUID(u"EntityVar", 1), mSpawnSector);
    operation->FireInput(Env(), 0);
    // Still the single move of the first firing; the list was not cleared in between.
    EXPECT_EQ(ZTSteeringSpotter::sMoves.size(), 1u);
  }
}

TEST_F(AIStrudelOpsTest, WanderDrawsPerAxisAndKeepsItsPoint)
{
  ZOSAIWander* operation = Node<ZOSAIWander>();
  operation->mWanderSphereRadius = 2.0f;
  // With no offset the sphere is centred on the ship, so the direction steered is simply that of
  // the wander point.
  operation->mWanderSphereOffset = 0.0f;
  operation->mMaxChange = 1.0f;
  // No axis: the point keeps its direction, rescaled to the sphere.
  mMachine->mWanderTarget = ZCVector3(0, 0, 5);
  operation->FireInput(Env(), 0);
  // The point is kept on the state machine, not on the operation, so (0, 0, 2) is where the next
  // firing starts from.
  ExpectNear(mMachine->mWanderTarget, ZCVector3(0, 0, 2), "rescaled");
  ExpectNear(LastMove().mDirection, ZCVector3(0, 0, 1), "heads for the point");

  // y and z draw, in that order, from the generator.
  operation->mYAxis = 1;
  operation->mZAxis = 1;
  // Seeding with 7 twice replays one sequence: first the test draws the two values itself, then
  // the operation must draw the same two. An extra draw, for example for the x axis that is off,
  // or a swapped order would give another point.
  ZFSRand(7);
  const float dy = ZFRandomFloat(-1.0f, 1.0f);
  const float dz = ZFRandomFloat(-1.0f, 1.0f);
  // x stays 0 because its axis is off, and z adds its draw to the 2 left by the first firing. As
  // dz is at least -1, z is at least 1, so the vector normalised next cannot have zero length.
  ZCVector3 expected(0, dy, 2 + dz);
  expected = expected.GetNormalized() * 2.0f;
  ZFSRand(7);
  operation->FireInput(Env(), 0);
  ExpectNear(mMachine->mWanderTarget, expected, "drawn");
}

TEST_F(AIStrudelOpsTest, SpotterSettingsAndTheControlledEntity)
{
  struct Case
  {
    ZOClass* operation;
    const char16_t* member;
    // Different for each case, so a value that lands in another setting's field cannot pass
    // unnoticed.
    float value;
    // Points into mSpotter, which lives for the whole test, so the check reads the setting where
    // the operation must have stored it.
    float* field;
  };
  const Case cases[] = {
      {ZOSAIBrainSetVisibilityRadius::sClass, u"mRadius", 7.0f, &mSpotter->mVisibilityRadius},
      {ZOSAIBrainSetSpotAttackerRadius::sClass, u"mRadius", 8.0f, &mSpotter->mSpotAttackersWithinRadius},
      {ZOSAIBrainSetSpottedEnemiesInterval::sClass, u"mInterval", 9.0f, &mSpotter->mUpdateSpottedEntitiesInterval},
      {ZOSAIBrainSetSpottedObstaclesInterval::sClass, u"mInterval", 10.0f,
       &mSpotter->mUpdateSpottedObstaclesInterval},
  };
  for (const Case& c : cases)
  {
    ZOStrudelOperation* operation = static_cast<ZOStrudelOperation*>(
        ZFCreateObject(c.operation, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    // The member is looked up by name through reflection, so one loop can set operations of
    // unrelated types. A wrong name gives null here and stops the test before it is used.
    ZCMemberVar* member = c.operation->GetMemberVar(ZUID(c.member, 1));
    ASSERT_NE(member, nullptr);
    ZORecord::SetMemberVarFromString(operation, member, 0, ZUString::Format(u"%f", c.value).GetCString());
    operation->FireInput(Env(), 0);
    EXPECT_FLOAT_EQ(*c.field, c.value);
  }
  // Reads back the 7.0 that the first case above left in the spotter, so it must run after that
  // loop.
  ZOSAIBrainGetVisibilityRadius* getter = Node<ZOSAIBrainGetVisibilityRadius>();
  Link<ZOSVFloat>(getter, u"VisibilityRadius", u"Radius");
  getter->FireInput(Env(), 0);
  float radius = 0.0f;
  EXPECT_TRUE(Env()->FindFloat(ZUID(u"Radius", 1), radius));
  EXPECT_FLOAT_EQ(radius, 7.0f);

  ZOSAIDetermineBestTarget* best = Node<ZOSAIDetermineBestTarget>();
  Link<ZOSVObject>(best, u"BestTargetObject", u"Best");
  // Starts as the sector, so the null expected below must have been written by the operation and
  // not merely left there.
  Env()->SetObject(ZUID(u"Best", 1), mSpawnSector);
  // A current target is set to show that the operation does not just return it.
  mSpotter->mCurrentTarget = Ship();
  best->FireInput(Env(), 0);
  ZOObject* chosen = mSpawnSector;
  EXPECT_TRUE(Env()->FindObject(ZUID(u"Best", 1), chosen));
  EXPECT_EQ(chosen, nullptr) << "the engine's spotter chooses no target";

  // This one is asked for its object directly and is never fired: GetObject gives the controlled
  // ship, and AppendObjects adds that same ship once.
  ZOSAIGetMainEntity* entity = Node<ZOSAIGetMainEntity>();
  ZOObject* object = nullptr;
  entity->GetObject(Env(), object);
  EXPECT_EQ(object, Ship());
  ZUArray<ZOObject*> objects;
  entity->AppendObjects(Env(), objects);
  ASSERT_EQ(objects.GetLength(), 1);
  EXPECT_EQ(objects[0], Ship());
  EXPECT_TRUE(sFatals.empty());
}
