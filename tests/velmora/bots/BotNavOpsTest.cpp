// The navigation operations of a bot: planning to an entity or a location through the ship
// interactor (a scripted one here, answering as told and noting what it was asked), testing,
// following and dropping the route, and the best enemy anywhere.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/velmora/bots/BotOpFixture.h"
#include "velmora/bots/BotNavOps.h"
#include "velmora/rules/Skirmhole.h"

// These tests run the bot navigation operations against a planner whose answers the test chooses.
// SetUp swaps the fixture's bot for one that carries ZTScriptedInteractor. The table-driven tests
// then link pins, write the script variables, plant a known route, fire the operation and compare
// the outputs, the log, the recorded calls and the route. The recorded calls and the chosen answer
// are statics shared by every instance and every test, so they must be reset before use. The last
// test removes the interactor from the controller and expects each operation to log one line and
// change nothing.
#define ZTSCRIPTEDINTERACTOR_MEMBERS(X)

// Answers the planning calls with sAnswer; a plan that succeeds leaves a one-point route.
class ZTScriptedInteractor : public ZOAICSkirmishShipNavMeshInteractor
{
public:
  struct Call
  {
    char mKind;  // 'e' PathToEntity, 'l' PathToLocationNearEntity
    ZEEntity* mEntity;
    // Stays at the origin for 'e' calls, which carry no point.
    ZCVector3 mPoint;
  };
  // Kept in a static rather than a data member because the class registers no members of its own.
  // Enemy bots get the ordinary interactor, so only the bot under test writes here.
  static std::vector<Call>& Calls()
  {
    static std::vector<Call> sCalls;
    return sCalls;
  }
  // Returned by reference so a test can assign it. The value outlives a test: the no_route case
  // leaves it false, and SetUp puts it back to true.
  static bool& Answer()
  {
    static bool sAnswer = true;
    return sAnswer;
  }

  bool PathToEntity(ZEEntity* inEntity) override
  {
    // Recorded before planning, so a call that is then refused still shows up.
    Calls().push_back({'e', inEntity, ZCVector3(0.0f, 0.0f, 0.0f)});
    return Plan(inEntity, ENFT_Entity);
  }
  bool PathToLocationNearEntity(ZEEntity* inEntity, const ZCVector3& inPoint) override
  {
    Calls().push_back({'l', inEntity, inPoint});
    return Plan(inEntity, ENFT_LocationNearEntity);
  }

  ZREFL_REFLECTED_CLASS(ZTScriptedInteractor)

private:
  // As the engine's: no entity is refused and the follow state cleared.
  bool Plan(ZEEntity* inEntity, int32 inKind)
  {
    // The old route goes even when the plan then fails. A surviving route therefore proves that
    // the operation never reached the interactor.
    mPath.Clear();
    if (!inEntity || !Answer())
    {
      mFollowTargetType = ENFT_None;
      return false;
    }
    mFollowTargetType = inKind;
    // Differs from the point GiveRoute plants, so a planned route cannot pass for the old one.
    mPath.Append(ZCVector3(1.0f, 2.0f, 3.0f));
    return true;
  }
};
ZREFL_DEFINE_CLASS(ZTScriptedInteractor, ZTSCRIPTEDINTERACTOR_MEMBERS)

namespace
{
using Outputs = std::vector<std::u16string>;

class BotNavOpsTest : public ZTBotOpTest
{
protected:
  void SetUp() override
  {
    ZTBotOpTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so the failure has to be
    // checked here before its pointers are used.
    if (HasFatalFailure())
      return;
    RegisterTestClass<ZTScriptedInteractor>(u"ZTScriptedInteractor", ZOAICSkirmishShipNavMeshInteractor::sClass);
    ZTScriptedInteractor::Calls().clear();
    ZTScriptedInteractor::Answer() = true;
    // The bot of these tests plans through the scripted interactor.
    mBot = MakeOpBot(0, kBotOpAllComponents, nullptr, ZTScriptedInteractor::sClass);
    ASSERT_NE(mBot, nullptr);
    // The base SetUp pointed these at its own bot, so they are fetched again. Fire and the
    // variable helpers default to mBot and follow the replacement by themselves.
    mShip = mBot->GetShip();
    mMachine = MachineOf(mBot);
    mInteractor = ZFGetControllerComponent<ZOAICSkirmishShipNavMeshInteractor>(&mBot->mAIController);
    ASSERT_NE(mInteractor, nullptr);
    // The lookup asks for the base class, so this confirms that it found the scripted one;
    // otherwise the call log would stay empty.
    ASSERT_TRUE(mInteractor->IsOfClass(ZTScriptedInteractor::sClass));
    Boxes().clear();
  }

  // A route the bot already follows.
  void GiveRoute()
  {
    // Writes the interactor's fields directly, so no planning call is recorded. ENFT_Face is a
    // kind that Plan does not set, which makes this state recognisable afterwards.
    mInteractor->mPath.Clear();
    mInteractor->mPath.Append(ZCVector3(7.0f, 8.0f, 9.0f));
    mInteractor->mFollowTargetType = ENFT_Face;
  }
  bool RouteUntouched() const
  {
    return mInteractor->mPath.GetLength() == 1 && mInteractor->mPath[0] == ZCVector3(7.0f, 8.0f, 9.0f) &&
           mInteractor->mFollowTargetType == ENFT_Face;
  }

  // An enemy bot's ship at inLocation with inHealth.
  SkirmishShip* Enemy(const ZCVector3& inLocation, float inHealth)
  {
    // Team 1 is the other faction from the bot under test. The result is null when the bot or its
    // ship could not be made, so callers assert on it.
    SkirmishLocalAIBrain* enemy = MakeOpBot(1);
    SkirmishShip* ship = enemy ? enemy->GetShip() : nullptr;
    if (ship)
    {
      ship->mLocation = inLocation;
      ship->mHealth = inHealth;
    }
    return ship;
  }

  static std::u16string NullLine() { return u"ZOSOSkirmishShipNavMeshSetPathToEntity Error: target entity is NULL"; }
  static std::u16string NotEntityLine()
  {
    return u"ZOSOSkirmishShipNavMeshSetPathToEntity Error: target entity is not an entity";
  }
};

TEST_F(BotNavOpsTest, SetPathToEntityPlansOnlyToAFlyingEntity)
{
  SkirmishShip* target = Enemy(ZCVector3(50.0f, 0.0f, 0.0f), 100.0f);
  ASSERT_NE(target, nullptr);
  SkirmishShip* inTube = Enemy(ZCVector3(60.0f, 0.0f, 0.0f), 100.0f);
  ASSERT_NE(inTube, nullptr);
  // Health stays at 100, so the tube is what sets this ship apart from the plain target.
  inTube->mSkirmhole = MakeSkirmhole(ZCVector3(60.0f, 0.0f, 0.0f));
  SkirmishShip* wreck = Enemy(ZCVector3(70.0f, 0.0f, 0.0f), 0.0f);
  ASSERT_NE(wreck, nullptr);
  wreck->mFlags |= EOF_IsDestroyed;

  struct Case
  {
    const char* mName;
    bool mLinked;
    ZOObject* mValue;
    bool mAnswer;
    Outputs mFired;
    std::vector<std::u16string> mLog;
    // Whether the request should get as far as the interactor.
    bool mCalled;
  };
  // A missing entity logs and fires neither output, while an object of the wrong kind logs and
  // fires Failure. Ships in a tube or destroyed fail without a log line. The last two rows use the
  // same target and differ only in the interactor's answer.
  const Case cases[] = {
      {"unlinked", false, nullptr, true, {}, {NullLine()}, false},
      {"null", true, nullptr, true, {}, {NullLine()}, false},
      {"not_an_entity", true, mBot->mAvatar, true, {u"Failure"}, {NotEntityLine()}, false},
      {"ship_in_a_tube", true, inTube, true, {u"Failure"}, {}, false},
      {"destroyed", true, wreck, true, {u"Failure"}, {}, false},
      {"planned", true, target, true, {u"Success"}, {}, true},
      {"no_route", true, target, false, {u"Failure"}, {}, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    auto* operation = c.mLinked ? MakeOp<ZOSOSkirmishShipNavMeshSetPathToEntity>({{u"Entity", ZTPinKind::Object}},
                                                                                 {u"Success", u"Failure"})
                                : MakeOp<ZOSOSkirmishShipNavMeshSetPathToEntity>({}, {u"Success", u"Failure"});
    SetObject(u"Entity", c.mValue);
    ZTScriptedInteractor::Answer() = c.mAnswer;
    ZTScriptedInteractor::Calls().clear();
    // Needed for each case, since a case that reaches the interactor replaces or clears the route.
    GiveRoute();
    const ZTFiring firing = Fire(operation);
    EXPECT_EQ(firing.mOutputs, c.mFired);
    EXPECT_EQ(firing.mLog, c.mLog);
    // An ASSERT because the checks below index the first call.
    ASSERT_EQ(ZTScriptedInteractor::Calls().size(), c.mCalled ? 1u : 0u);
    if (c.mCalled)
    {
      EXPECT_EQ(ZTScriptedInteractor::Calls()[0].mKind, 'e');
      EXPECT_EQ(ZTScriptedInteractor::Calls()[0].mEntity, target);
    }
    else
    {
      // Refused before the interactor: the route the bot had is still there.
      EXPECT_TRUE(RouteUntouched());
    }
  }
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(BotNavOpsTest, SetPathToLocationNeedsATargetEntityAndAPoint)
{
  SkirmishShip* target = Enemy(ZCVector3(50.0f, 0.0f, 0.0f), 100.0f);
  ASSERT_NE(target, nullptr);
  SkirmishShip* wreck = Enemy(ZCVector3(70.0f, 0.0f, 0.0f), 0.0f);
  ASSERT_NE(wreck, nullptr);
  wreck->mFlags |= EOF_IsDestroyed;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Also fills the expected point in rows where no call is made, where it is not compared.
  const ZCVector3 point(10.0f, -20.0f, 5.0f);

  struct Case
  {
    const char* mName;
    bool mLocationLinked;
    ZCVector3 mLocation;
    bool mTargetLinked;
    ZOObject* mTarget;
    Outputs mFired;
    bool mCalled;
    ZEEntity* mCalledWith;
    ZCVector3 mCalledAt;
  };
  // Unlike planning to an entity, a bad target is not stopped early: the interactor is called with
  // null and its refusal gives Failure. Only a location that is not finite is refused before the
  // call.
  const Case cases[] = {
      {"both", true, point, true, target, {u"Success"}, true, target, point},
      {"target_unlinked", true, point, false, nullptr, {u"Failure"}, true, nullptr, point},
      {"target_null", true, point, true, nullptr, {u"Failure"}, true, nullptr, point},
      {"target_not_an_entity", true, point, true, mBot->mAvatar, {u"Failure"}, true, nullptr, point},
      {"target_destroyed", true, point, true, wreck, {u"Failure"}, true, nullptr, point},
      {"location_unlinked", false, point, true, target, {u"Success"}, true, target, ZCVector3(0.0f, 0.0f, 0.0f)},
      {"location_nan", true, ZCVector3(nan, 0.0f, 0.0f), true, target, {u"Failure"}, false, nullptr, point},
      {"location_infinite", true, ZCVector3(0.0f, 0.0f, -inf), true, target, {u"Failure"}, false, nullptr, point},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZOStrudelOperation* operation = MakeOp<ZOSOSkirmishShipNavMeshSetPathToLocation>({}, {u"Success", u"Failure"});
    // With the pin unlinked, the variable still holds (10, -20, 5), yet the call must receive (0,
    // 0, 0): a value reaches the operation only through its pin.
    if (c.mLocationLinked)
      LinkPin(operation, {u"Location", ZTPinKind::Vector});
    if (c.mTargetLinked)
      LinkPin(operation, {u"TargetEntity", ZTPinKind::Object});
    SetVector(u"Location", c.mLocation);
    SetObject(u"TargetEntity", c.mTarget);
    // The answer is not set in this test; it relies on the true left by SetUp.
    ZTScriptedInteractor::Calls().clear();
    GiveRoute();
    const ZTFiring firing = Fire(operation);
    EXPECT_EQ(firing.mOutputs, c.mFired);
    EXPECT_TRUE(firing.mLog.empty());
    ASSERT_EQ(ZTScriptedInteractor::Calls().size(), c.mCalled ? 1u : 0u);
    if (c.mCalled)
    {
      EXPECT_EQ(ZTScriptedInteractor::Calls()[0].mKind, 'l');
      EXPECT_EQ(ZTScriptedInteractor::Calls()[0].mEntity, c.mCalledWith);
      EXPECT_EQ(ZTScriptedInteractor::Calls()[0].mPoint, c.mCalledAt);
    }
    else
    {
      EXPECT_TRUE(RouteUntouched());
    }
  }
}

TEST_F(BotNavOpsTest, HasFollowAndClearReadAndDropTheRoute)
{
  auto* has = MakeOp<ZOSOSkirmishShipNavMeshHasPath>({}, {u"True", u"False"});
  auto* follow = MakeOp<ZOSOSkirmishShipNavMeshFollowSetPath>({}, {u"DestinationReached", u"StillFollowing"});
  auto* clear = MakeOp<ZOSOSkirmishShipNavMeshClearPath>();

  GiveRoute();
  EXPECT_EQ(Fire(has).mOutputs, Outputs{u"True"});
  EXPECT_EQ(Fire(follow).mOutputs, Outputs{u"StillFollowing"});
  // Following is the brain's tick: asking does not move along the route.
  EXPECT_TRUE(RouteUntouched());

  EXPECT_TRUE(Fire(clear).None());
  EXPECT_TRUE(mInteractor->mPath.IsEmpty());
  EXPECT_EQ(mInteractor->mFollowTargetType, ENFT_None);
  EXPECT_EQ(Fire(has).mOutputs, Outputs{u"False"});
  // An empty route counts as arrived, so a bot without a route does not report that it is still
  // following.
  EXPECT_EQ(Fire(follow).mOutputs, Outputs{u"DestinationReached"});
  // Clearing twice is harmless.
  EXPECT_TRUE(Fire(clear).None());
  EXPECT_EQ(Fire(follow).mOutputs, Outputs{u"DestinationReached"});
}

TEST_F(BotNavOpsTest, GetBestTargetAnywhereWritesTheInteractorsChoiceOrNone)
{
  auto* best = MakeOp<ZOSOSkirmishShipNavMeshGetBestTargetAnywhere>({{u"BestTarget", ZTPinKind::Object}});
  mShip->mLocation = ZCVector3(0.0f, 0.0f, 0.0f);
  mShip->mHealth = 100.0f;
  // Nobody to choose: the pin is written with none.
  SetObject(u"BestTarget", mSkirmish);
  EXPECT_TRUE(Fire(best).None());
  // GetObject gives null both for a variable never written and for one holding null. HasObject
  // together with the earlier mSkirmish value shows that null was really written.
  EXPECT_TRUE(HasObject(u"BestTarget"));
  EXPECT_EQ(GetObject(u"BestTarget"), nullptr);

  // Distance squared times relative health: the far, weak ship beats the near, healthy one.
  SkirmishShip* nearHealthy = Enemy(ZCVector3(10.0f, 0.0f, 0.0f), 100.0f);
  // The lowest score wins. Both ships are the same fighter, so the maximum health cancels out: 10²
  // × 100 = 10000 for the near one against 20² × 10 = 4000 for this one.
  SkirmishShip* farWeak = Enemy(ZCVector3(0.0f, 20.0f, 0.0f), 10.0f);
  ASSERT_NE(nearHealthy, nullptr);
  ASSERT_NE(farWeak, nullptr);
  Fire(best);
  EXPECT_EQ(GetObject(u"BestTarget"), farWeak);
  // The scripted class leaves this method alone, so the engine's own scoring is compared.
  EXPECT_EQ(GetObject(u"BestTarget"), mInteractor->GetBestTargetAnywhere());

  // A ship without health chooses nobody.
  mShip->mHealth = 0.0f;
  // Both enemies are still there and the variable held farWeak, so null here means the pin was
  // overwritten.
  Fire(best);
  EXPECT_EQ(GetObject(u"BestTarget"), nullptr);
}

TEST_F(BotNavOpsTest, WithoutAnInteractorEveryOperationLogsAndDoesNothingElse)
{
  GiveRoute();
  // Naming the base class removes the scripted subclass too. mInteractor still points at the
  // removed object, which lets the route be checked at the end.
  DropComponent(ZOAICNavMeshInteractor::sClass);
  SkirmishShip* target = Enemy(ZCVector3(50.0f, 0.0f, 0.0f), 100.0f);
  SetObject(u"Entity", target);
  SetObject(u"TargetEntity", target);
  SetObject(u"BestTarget", mSkirmish);
  struct Case
  {
    ZOClass* mClass;
    const char16_t* mName;
  };
  const Case cases[] = {
      {ZOSOSkirmishShipNavMeshSetPathToEntity::sClass, u"ZOSOSkirmishShipNavMeshSetPathToEntity"},
      {ZOSOSkirmishShipNavMeshSetPathToLocation::sClass, u"ZOSOSkirmishShipNavMeshSetPathToLocation"},
      {ZOSOSkirmishShipNavMeshFollowSetPath::sClass, u"ZOSOSkirmishShipNavMeshFollowSetPath"},
      {ZOSOSkirmishShipNavMeshHasPath::sClass, u"ZOSOSkirmishShipNavMeshHasPath"},
      {ZOSOSkirmishShipNavMeshClearPath::sClass, u"ZOSOSkirmishShipNavMeshClearPath"},
      {ZOSOSkirmishShipNavMeshGetBestTargetAnywhere::sClass, u"ZOSOSkirmishShipNavMeshGetBestTargetAnywhere"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(ZTestNarrow(c.mName));
    // Every operation gets the union of all pins and outputs, so one loop serves all six and any
    // output that fired would be noticed.
    ZOStrudelOperation* operation = MakeOpOfClass(
        c.mClass,
        {{u"Entity", ZTPinKind::Object}, {u"TargetEntity", ZTPinKind::Object}, {u"BestTarget", ZTPinKind::Object}},
        {u"Success", u"Failure", u"True", u"False", u"DestinationReached", u"StillFollowing"});
    const ZTFiring firing = Fire(operation);
    EXPECT_TRUE(firing.None());
    EXPECT_EQ(firing.mLog, std::vector<std::u16string>{MissingComponentLine(c.mName, u"ZOAICSkirmishShipNavMeshInteractor")});
  }
  EXPECT_TRUE(ZTScriptedInteractor::Calls().empty());
  EXPECT_TRUE(RouteUntouched());
  // Without the component the pin is not written at all, unlike the case with nobody to choose,
  // which writes null.
  EXPECT_EQ(GetObject(u"BestTarget"), mSkirmish);
  EXPECT_TRUE(Fatals().empty());
}
}  // namespace
