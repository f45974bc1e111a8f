// The bot operations that flee, defend, escort, chase and fire, run in a flying bot's state
// machine environment: its spotter records each steering request (then steers the ship as the
// game's does), its interactor records each plan, and the sweeps are scripted.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/mesh/Donks.h"
#include "engine/physics/Octree.h"
#include "engine/script/StrudelVariables.h"
#include "engine/world/StockEntities.h"
#include "foundation/core/Random.h"
#include "tests/common/LogCapture.h"
#include "tests/velmora/bots/BotOpFixture.h"
#include "velmora/bots/BotMoveOps.h"
#include "velmora/bots/ShipSpotters.h"
#include "velmora/objects/AssaultTarget.h"
#include "velmora/objects/CaptureVolume.h"
#include "velmora/weapons/SkirmishGun.h"

// The member list is empty because the class adds no fields of its own to the registered layout.
// What it records goes into a static instead.
#define ZTMOVESPOTTER_MEMBERS(X)
// Stands in for the bot's spotter: each steering request is noted first and then passed on
// unchanged, so a test can check both what an operation asked for and what that did to the ship's
// desired velocity and rotation.
class ZTMoveSpotter : public ZOAICSkirmishShipSpotter
{
public:
  // One steering request as the operation made it. The speed is kept raw, with no clamp, so values
  // above 1 show up in the tests as they were passed.
  struct Move
  {
    ZCVector3 mDirection;
    bool mAvoid;
    float mSpeed;
  };
  void MoveInDirection(const ZCVector3& inDirection, bool inAvoid, float inSpeed) override
  {
    sMoves.push_back({inDirection, inAvoid, inSpeed});
    ZOAICSkirmishShipSpotter::MoveInDirection(inDirection, inAvoid, inSpeed);
  }
  // Shared by every spotter of this class and kept across runs. SetUp empties it, and a test that
  // counts requests per case has to clear it before each run.
  static std::vector<Move> sMoves;
  ZREFL_REFLECTED_CLASS(ZTMoveSpotter)
};
std::vector<ZTMoveSpotter::Move> ZTMoveSpotter::sMoves;
ZREFL_DEFINE_CLASS(ZTMoveSpotter, ZTMOVESPOTTER_MEMBERS)

// Every plan succeeds with a one-point route to where it was asked to go.
#define ZTMOVEINTERACTOR_MEMBERS(X)
class ZTMoveInteractor : public ZOAICSkirmishShipNavMeshInteractor
{
public:
  // One path request. mNearLocation tells which of the two calls was made: false for a path to the
  // entity itself, true for a path to a point beside it, with that point in mLocation.
  struct Plan
  {
    ZEEntity* mEntity;
    bool mNearLocation;
    ZCVector3 mLocation;
  };
  bool PathToEntity(ZEEntity* inEntity) override { return Record(inEntity, false, inEntity->mLocation); }
  bool PathToLocationNearEntity(ZEEntity* inEntity, const ZCVector3& inPoint) override
  {
    return Record(inEntity, true, inPoint);
  }
  // Leaves the interactor as if the plan had worked: the follow target and type are set and the
  // path holds just the requested point. The next run of an operation therefore finds the bot
  // already on its way, so tests that expect a fresh plan must reset the follow target first.
  bool Record(ZEEntity* inEntity, bool inNear, const ZCVector3& inPoint)
  {
    sPlans.push_back({inEntity, inNear, inPoint});
    mFollowTargetEntity = inEntity;
    mFollowTargetType = inNear ? ENFT_LocationNearEntity : ENFT_Entity;
    mPath.Reset();
    mPath.Append(inPoint);
    return true;
  }
  // Static for the same reason as the spotter's moves. It grows across runs until a test clears
  // it, which is why some tests expect a size of 2 after a second plan.
  static std::vector<Plan> sPlans;
  ZREFL_REFLECTED_CLASS(ZTMoveInteractor)
};
std::vector<ZTMoveInteractor::Plan> ZTMoveInteractor::sPlans;
ZREFL_DEFINE_CLASS(ZTMoveInteractor, ZTMOVEINTERACTOR_MEMBERS)

namespace
{
// Every sweep is recorded; it meets mHitDonk when one is set.
class ZTScriptedSweeps : public ZISweepOverride
{
public:
  // The sweep's inputs, copied before any hit is written into the sweep info: start, full
  // displacement, radius and the flags passed by the caller.
  struct Call
  {
    ZCVector3 mFrom;
    ZCVector3 mMove;
    float mRadius;
    uint32 mFlags;
  };
  // With no donk set it reports a clear way and leaves the sweep's hits untouched. Otherwise it
  // writes one hit halfway along (0.5), both into the hit list and as the first blocking hit, so
  // code that reads either one sees the same obstacle.
  bool Sweep(int32, ZCSweepInfo& ioSweep, uint32 inFlags) override
  {
    mCalls.push_back({ioSweep.mCurLocation, ioSweep.mDeltaMove, ioSweep.mRadius, inFlags});
    if (!mHitDonk)
      return false;
    // Starts from the engine's own "nothing hit" record, so the fields not set here keep neutral
    // values.
    ZCHitRecord hit = ZCSweepInfo::NoBlockingHit();
    hit.mHitDonk = mHitDonk;
    hit.mTParam = 0.5f;
    ioSweep.mHits.Append(hit);
    ioSweep.mFirstMovementBlockingHit = hit;
    return true;
  }
  // Not cleared between cases, so the tests look at the last entry, which belongs to the latest
  // sweep.
  std::vector<Call> mCalls;
  // Only its owner matters to the tests: the operations are expected to react differently to a
  // rigid mesh, a subclass of it, a ship or a plain entity.
  ZOVisibleDonk* mHitDonk = nullptr;
};

// The same text is expected twice for each bad speed, once in the message box and once as the
// fatal error.
const std::u16string kWanderText =
    u"AI Strudel Error: Defend Target Entity has mWanderSpeed set outside the acceptable bounds of 0.0 to 1.0";

// Compares each component with a tolerance of 1e-4, since most expected directions come from
// normalising and are not exact in floats. The reason is printed with each failure to name the
// table row.
void ExpectNear(const ZCVector3& inActual, const ZCVector3& inExpected, const std::string& inWhy)
{
  EXPECT_NEAR(inActual.mX, inExpected.mX, 1e-4f) << inWhy;
  EXPECT_NEAR(inActual.mY, inExpected.mY, 1e-4f) << inWhy;
  EXPECT_NEAR(inActual.mZ, inExpected.mZ, 1e-4f) << inWhy;
}

std::string Narrow(ZOClass* inClass) { return ZTestNarrow(inClass->mID.ToString().GetCString()); }

// Gives each test a flying bot whose spotter and interactor record, plus helpers that build
// operations, entities with a known radius and scripted obstacles. The tests set pins and world
// state by hand, run an operation's body once, then read the recorded moves, plans and sweeps.
class BotMoveOpsTest : public ZTBotOpTest
{
protected:
  void SetUp() override
  {
    ZTBotOpTest::SetUp();
    // A fatal failure in the base set-up returns only from that function, so it has to be checked
    // here before its objects are used.
    if (HasFatalFailure())
      return;
    RegisterTestClass<ZTMoveSpotter>(u"ZTMoveSpotter", ZOAICSkirmishShipSpotter::sClass);
    RegisterTestClass<ZTMoveInteractor>(u"ZTMoveInteractor", ZOAICSkirmishShipNavMeshInteractor::sClass);
    ZTMoveSpotter::sMoves.clear();
    ZTMoveInteractor::sPlans.clear();
    // The hook is a static pointer to a member of this fixture, so from here on sweeps are
    // answered by the script. TearDown must clear it, or it would outlive the object it points to.
    ZUDynOctreeNode::sSweepOverride = &mSweeps;

    // A bot of its own whose spotter and interactor record what they are asked.
    mBot = MakeOpBot(0, kBotOpAllComponents, ZTMoveSpotter::sClass, ZTMoveInteractor::sClass);
    // The pointer is used on the next lines, so a bot that could not be made must end the set-up
    // here.
    ASSERT_NE(mBot, nullptr);
    mShip = mBot->GetShip();
    mMachine = MachineOf(mBot);
    // Looked up by the recording class, so a null here means the bot was built without the
    // recorder and every later count would be meaningless.
    mSpotter = ZFGetControllerComponent<ZTMoveSpotter>(&mBot->mAIController);
    mInteractor = ZFGetControllerComponent<ZTMoveInteractor>(&mBot->mAIController);
    ASSERT_NE(mShip, nullptr);
    ASSERT_NE(mSpotter, nullptr);
    ASSERT_NE(mInteractor, nullptr);
    mShip->mAirSpeed = 10.0f;
    // A value no operation is expected to produce, so that a later check for a zero velocity
    // proves the ship was really steered to a stop.
    mShip->mDesiredVelocity = ZCVector3(7.0f, 7.0f, 7.0f);
    // Fixes the orbit axis, so the direction round an assault target can be worked out by hand
    // instead of depending on the bot's own choice.
    mBot->mOrbitDirection = ZCVector3(0.0f, 0.0f, 1.0f);
    // Drops whatever making the bot may have recorded, so the tests count only boxes and fatal
    // errors from their own runs.
    Boxes().clear();
    Fatals().clear();
  }

  void TearDown() override
  {
    // Cleared before the base tears the world down, so nothing reaches the fixture's sweeps during
    // or after that.
    ZUDynOctreeNode::sSweepOverride = nullptr;
    ZTBotOpTest::TearDown();
  }

  template <class T>
  T* Make()
  {
    return static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
  }

  // An operation of class T with object pins and the named outputs.
  template <class T>
  T* Operation(std::initializer_list<const char16_t*> inPins, std::initializer_list<const char16_t*> inOutputs = {})
  {
    T* operation = MakeOp<T>({}, inOutputs);
    for (const char16_t* pin : inPins)
      LinkPin(operation, ZTPin{pin, ZTPinKind::Object});
    return operation;
  }

  // Sets the variable behind a pin made by Operation. The value stays until it is set again, so a
  // test can change the target between runs of the same operation; null empties the pin.
  void Hold(const char16_t* inPin, ZOObject* inObject) { SetObject(inPin, inObject); }

  // The body run once: the outputs it chose, by name.
  std::vector<std::u16string> Run(ZOStrudelOperation* inOperation) { return Body(inOperation).mOutputs; }

  // A radius of 0 leaves the entity's main donk as it was spawned. A null entity is reported with
  // EXPECT because a function that returns a value cannot use ASSERT.
  ZEEntity* Spawn(ZOClass* inClass, const ZCVector3& inLocation, float inRadius = 0.0f)
  {
    ZEEntity* entity = mUniverse->SpawnEntity(inClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr);
    EXPECT_NE(entity, nullptr);
    if (entity && inRadius > 0.0f)
      SetRadius(entity, inRadius);
    return entity;
  }

  // A main donk outside the world whose bounding sphere has inRadius.
  ZOVisibleDonk* SetRadius(ZEEntity* inEntity, float inRadius)
  {
    ZOVisibleDonk* donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), inEntity);
    donk->mOwner = inEntity;
    donk->mLocalBoundingBox = ZCBox3(-inRadius, 0.0f, 0.0f, inRadius, 0.0f, 0.0f);
    inEntity->mMainDonk = donk;
    return donk;
  }

  // The next sweeps meet a donk of inOwner (none: they meet nothing).
  void SweepsHit(ZEEntity* inOwner)
  {
    if (!inOwner)
    {
      mSweeps.mHitDonk = nullptr;
      return;
    }
    mSweeps.mHitDonk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), inOwner);
    mSweeps.mHitDonk->mOwner = inOwner;
  }

  // The ship's active primary: a mine layer whose mine lives inSeconds.
  void GiveMines(float inSeconds)
  {
    ZEEntity* mine = Make<ZEEntity>();
    mine->mTimeToLive = inSeconds;
    SkirmishMineGun* gun = Make<SkirmishMineGun>();
    gun->mName = u"Mines";
    gun->mMines.Append(mine);
    mShip->mInventory.SetOwner(mShip);
    mShip->mInventory.AddItem(gun, 1);
    mShip->mInventory.SetActiveItemIndex(mShip->mInventory.FindIndexByName(ZUString(u"Mines")), 0);
    // Guards the cast on the next line. ASSERT leaves only this helper, so the calling test goes
    // on, but is already marked as failed.
    ASSERT_TRUE(ZFIsOfClass(mShip->mInventory.GetActiveItem(0), SkirmishMineGun::sClass));
    static_cast<SkirmishMineGun*>(mShip->mInventory.GetActiveItem(0))->mStrength = 0;
  }

  // With nothing recorded it returns a speed of -1, which no table expects, so the check fails
  // instead of reading an empty vector. The reference points into the log and must be read before
  // the next run adds to it.
  const ZTMoveSpotter::Move& LastMove()
  {
    static const ZTMoveSpotter::Move sNone = {ZCVector3(0, 0, 0), false, -1.0f};
    return ZTMoveSpotter::sMoves.empty() ? sNone : ZTMoveSpotter::sMoves.back();
  }

  ZTScriptedSweeps mSweeps;
};

// Pins down the text and colour each node shows. The names are compared letter for letter, and the
// three defending operations share the green while the rest are grey.
TEST_F(BotMoveOpsTest, EachOperationShowsItsNameAndColour)
{
  const ZCByteColor green{87, 178, 38, 255};
  const ZCByteColor grey{200, 200, 200, 255};
  struct Case
  {
    ZOClass* operation;
    const char16_t* name;
    ZCByteColor colour;
  };
  const Case cases[] = {
      {ZOSAIBomberFlee::sClass, u"Bomber Flee", grey},
      {ZOSAISkirmishShipDefendCapturePoint::sClass, u"Skirmish Ship Capture Point Defend", green},
      {ZOSAISkirmishShipDefendTargetEntity::sClass, u"Skirmish Ship Defend Target Entity", green},
      {ZOSAISkirmishSupportShipDefendTarget::sClass, u"Skirmish Support Ship Defend Target", green},
      {ZOSOAreShipsClosing::sClass, u"AreShipsClosing", grey},
      {ZOSOMoveToShipProjectedPostion::sClass, u"Move To Skirmish Ship Adjusting for Velocity", grey},
      {ZOSOToggleShooting::sClass, u"Toggle Shooting", grey},
  };
  for (const Case& c : cases)
  {
    ZOEditNetworkNode* node = static_cast<ZOEditNetworkNode*>(
        ZFCreateObject(c.operation, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    ZUString name;
    node->GetDisplayName(name);
    EXPECT_EQ(std::u16string(name.GetCString()), std::u16string(c.name)) << Narrow(c.operation);
    // Starts at zero in every channel, so a node that leaves the colour alone fails the
    // comparison, alpha included.
    ZCByteColor colour{0, 0, 0, 0};
    node->GetNodeColor(colour);
    EXPECT_EQ(colour.mR, c.colour.mR) << Narrow(c.operation);
    EXPECT_EQ(colour.mG, c.colour.mG) << Narrow(c.operation);
    EXPECT_EQ(colour.mB, c.colour.mB) << Narrow(c.operation);
    EXPECT_EQ(colour.mA, c.colour.mA) << Narrow(c.operation);
  }
}

// The speed is checked before anything else happens: a bad one gives one box, one fatal error and
// no steering or planning. Both bounds are valid values.
TEST_F(BotMoveOpsTest, AWanderSpeedOutsideZeroToOneShowsABoxAndStops)
{
  // Every comparison with a NaN is false, so a test for "below 0 or above 1" would let it through.
  // It must be refused like the other bad speeds.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Outside a volume: the capture-point defender plans a path, the escort steers.
  ZEEntity* ward = Spawn(ZECaptureVolume::sClass, ZCVector3(50, 0, 0));
  for (ZOClass* operationClass :
       {ZOSAISkirmishShipDefendCapturePoint::sClass, ZOSAISkirmishShipDefendTargetEntity::sClass})
  {
    for (float speed : {-0.01f, 1.01f, nan, inf, -inf, 0.0f, 1.0f})
    {
      ZOStrudelOperation* operation = nullptr;
      if (operationClass == ZOSAISkirmishShipDefendCapturePoint::sClass)
      {
        auto* defend = Operation<ZOSAISkirmishShipDefendCapturePoint>({u"DefendTarget"});
        defend->mWanderSpeed = speed;
        operation = defend;
      }
      else
      {
        auto* escort = Operation<ZOSAISkirmishShipDefendTargetEntity>({u"DefendTarget"});
        escort->mWanderSpeed = speed;
        operation = escort;
      }
      // The interactor remembers its target between runs. Without these two resets a capture-point
      // defender would find itself already on its way to the ward and plan nothing, and the count
      // of one request below would fail.
      mInteractor->ClearPath();
      mInteractor->mFollowTargetEntity = nullptr;
      Hold(u"DefendTarget", ward);
      Boxes().clear();
      Fatals().clear();
      ZTMoveSpotter::sMoves.clear();
      ZTMoveInteractor::sPlans.clear();
      Run(operation);
      const std::string why = Narrow(operationClass) + " " + std::to_string(speed);
      // Written as two positive comparisons, so a NaN counts as invalid here too.
      const bool valid = speed >= 0.0f && speed <= 1.0f;
      if (valid)
      {
        EXPECT_TRUE(Boxes().empty()) << why;
        EXPECT_TRUE(Fatals().empty()) << why;
        // The sum covers both operations: the capture-point defender makes one plan and the escort
        // one move, and neither may do both.
        EXPECT_EQ(ZTMoveSpotter::sMoves.size() + ZTMoveInteractor::sPlans.size(), 1u) << why;
        continue;
      }
      // The size is asserted before the first entry is read, and exactly one box means the body
      // does not report the same speed twice.
      ASSERT_EQ(Boxes().size(), 1u) << why;
      EXPECT_EQ(Boxes()[0], kWanderText) << why;
      ASSERT_EQ(Fatals().size(), 1u) << why;
      EXPECT_EQ(Fatals()[0], kWanderText) << why;
      EXPECT_TRUE(ZTMoveSpotter::sMoves.empty()) << why;
      EXPECT_TRUE(ZTMoveInteractor::sPlans.empty()) << why;
    }
  }
}

// Takes components away from the controller and checks which operations complain. Whatever is
// logged, a body without its components must choose no output and neither steer nor plan.
TEST_F(BotMoveOpsTest, MissingComponentsAreLoggedByTheBodiesThatCheck)
{
  ZEEntity* other = Spawn(ZEEntity::sClass, ZCVector3(20, 0, 0));
  struct Case
  {
    ZOClass* operation;
    bool keepMachine;  // the spotter and the interactor are always gone
    // The names in the order they are logged, one line each. An empty list means that the body
    // must stay silent.
    std::vector<std::u16string> missing;
  };
  const Case cases[] = {
      {ZOSAIBomberFlee::sClass, true, {u"ZOAICSpotter"}},
      {ZOSOMoveToShipProjectedPostion::sClass, true, {u"ZOAICSpotter"}},
      {ZOSAISkirmishShipDefendTargetEntity::sClass, true, {u"ZOAICSpotter", u"ZOAICStateMachine"}},
      // The state machine alone missing: still both names.
      {ZOSAISkirmishShipDefendTargetEntity::sClass, false, {u"ZOAICSpotter", u"ZOAICStateMachine"}},
      // These take their components as present: without them they do nothing, silently.
      {ZOSAISkirmishShipDefendCapturePoint::sClass, true, {}},
      {ZOSAISkirmishSupportShipDefendTarget::sClass, true, {}},
  };
  for (const Case& c : cases)
  {
    ZCAIComponentController& controller = mBot->mAIController;
    // The list is rebuilt for each case with a single entry: the machine, or else the spotter. In
    // the row with keepMachine false only the state machine is missing from the list, and the
    // operation still has to name both components.
    controller.mComponents.Reset();
    controller.mNavMeshInteractor = nullptr;
    // The environment stays the machine's own even when the controller no longer lists it.
    controller.mComponents.Append(c.keepMachine ? static_cast<ZOAIComponent*>(mMachine) : mSpotter);
    // All three pin names lead to the same variable, so one call serves operations that read their
    // target from different pins.
    ZOStrudelOperation* operation = MakeOpOfClass(c.operation, {{u"Target", ZTPinKind::Object, u"Other"},
                                                                {u"Entity", ZTPinKind::Object, u"Other"},
                                                                {u"DefendTarget", ZTPinKind::Object, u"Other"}});
    // The body is run directly on this environment, taken from the machine itself, because the
    // controller cannot be asked for the machine in the case where it is not listed.
    ZCStrudelEnvironment* environment = &mMachine->mStateMachineInstance.mStrudelEnvironment;
    environment->SetObject(ZUID(u"Other", 1), other);
    ZTMoveSpotter::sMoves.clear();
    ZTestLogCapture log;
    ZUArray<int32> outputs;
    operation->DoTheStrudel(environment, 0, &outputs);
    const std::u16string name = c.operation->mID.ToString().GetCString();
    // Asserted before the loop, which indexes the log by the expected names.
    ASSERT_EQ(log.Lines().size(), c.missing.size()) << ZTestNarrow(name.c_str());
    for (size_t i = 0; i < c.missing.size(); ++i)
      EXPECT_EQ(log.Lines()[i], MissingComponentLine(name.c_str(), c.missing[i].c_str()));
    EXPECT_TRUE(outputs.IsEmpty());
    EXPECT_TRUE(ZTMoveSpotter::sMoves.empty()) << ZTestNarrow(name.c_str());
    EXPECT_TRUE(ZTMoveInteractor::sPlans.empty()) << ZTestNarrow(name.c_str());
  }
  EXPECT_TRUE(Fatals().empty());
}

// Two kinds of nothing to do: a bot whose avatar has no main entity, and pins holding an object
// that fails the cast to an entity. Neither may steer, plan, choose an output or raise an error.
TEST_F(BotMoveOpsTest, ABotBetweenShipsOrWithEmptyPinsIsLeftAlone)
{
  ZEEntity* other = Spawn(ZEEntity::sClass, ZCVector3(20, 0, 0));
  ZOClass* const classes[] = {
      ZOSAIBomberFlee::sClass,          ZOSAISkirmishShipDefendCapturePoint::sClass,
      ZOSAISkirmishShipDefendTargetEntity::sClass, ZOSAISkirmishSupportShipDefendTarget::sClass,
      ZOSOAreShipsClosing::sClass,      ZOSOMoveToShipProjectedPostion::sClass,
      ZOSOToggleShooting::sClass,
  };
  for (int32 pass = 0; pass < 2; ++pass)
  {
    // Pass 0: pins hold an entity, the bot has no ship. Pass 1: ship, but the pins hold an
    // object that is not an entity.
    mBot->mAvatar->mMainEntity = pass == 0 ? nullptr : mShip;
    for (ZOClass* operationClass : classes)
    {
      ZOStrudelOperation* operation = MakeOpOfClass(operationClass,
                                                    {{u"Target", ZTPinKind::Object, u"Other"},
                                                     {u"Entity", ZTPinKind::Object, u"Other"},
                                                     {u"DefendTarget", ZTPinKind::Object, u"Other"},
                                                     {u"AttackTarget", ZTPinKind::Object, u"Other"}},
                                                    {u"Towards", u"Away", u"PursueAttacker"});
      // The sector is a real object but not an entity, so an operation that only checks for null
      // would go on and treat it as one.
      SetObject(u"Other", pass == 0 ? static_cast<ZOObject*>(other) : mSpawnSector);
      if (operationClass == ZOSOToggleShooting::sClass)
        static_cast<ZOSOToggleShooting*>(operation)->mShooting = 1;
      ZTMoveSpotter::sMoves.clear();
      ZTMoveInteractor::sPlans.clear();
      // Cleared before each run, because a toggle in pass 1 leaves it set and the next operation
      // would seem to have fired.
      mShip->mIsShooting = 0;
      const ZTFiring firing = Body(operation);
      const std::vector<std::u16string>& fired = firing.mOutputs;
      const std::string why = Narrow(operationClass) + " pass " + std::to_string(pass);
      EXPECT_TRUE(fired.empty()) << why;
      EXPECT_TRUE(ZTMoveSpotter::sMoves.empty()) << why;
      EXPECT_TRUE(ZTMoveInteractor::sPlans.empty()) << why;
      // Only the toggle with a ship may set the flag. In pass 0 the ship object still exists but
      // is not the avatar's, so its flag has to stay 0.
      const ZPBool shooting = operationClass == ZOSOToggleShooting::sClass && pass == 1 ? 1 : 0;
      EXPECT_EQ(mShip->mIsShooting, shooting) << why << " (toggling needs no pin)";
      // Fleeing without a ship is told as a missing spotter; nothing else writes a line.
      const size_t lines = operationClass == ZOSAIBomberFlee::sClass && pass == 0 ? 1u : 0u;
      EXPECT_EQ(firing.mLog.size(), lines) << why;
    }
  }
  EXPECT_TRUE(Fatals().empty());
  EXPECT_TRUE(Boxes().empty());
}

// The direction is the unit vector from the target to the ship, which is at the origin. A target
// at (0, -3, 4) is 5 away, so the ship flees along (0, 3, -4) / 5 = (0, 0.6, -0.8), always
// avoiding obstacles and at speed 1.
TEST_F(BotMoveOpsTest, BomberFleeRunsStraightAwayAtFullSpeed)
{
  ZOSAIBomberFlee* flee = Operation<ZOSAIBomberFlee>({u"Target"});
  ZEEntity* target = Spawn(ZEEntity::sClass, ZCVector3(0, 0, 0));
  struct Case
  {
    ZCVector3 target;
    ZCVector3 direction;
  };
  const Case cases[] = {
      {ZCVector3(10, 0, 0), ZCVector3(-1, 0, 0)},
      {ZCVector3(0, -3, 4), ZCVector3(0, 0.6f, -0.8f)},
      // On top of the ship: no direction at all (within the normalising tolerance).
      {ZCVector3(0.00005f, 0, 0), ZCVector3(0, 0, 0)},
  };
  Hold(u"Target", target);
  for (const Case& c : cases)
  {
    target->mLocation = c.target;
    Run(flee);
    ExpectNear(LastMove().mDirection, c.direction, "flee");
    EXPECT_TRUE(LastMove().mAvoid);
    EXPECT_FLOAT_EQ(LastMove().mSpeed, 1.0f);
  }
  // With no world bound and no obstacle, a zero direction stops the ship heading 0.
  EXPECT_TRUE(mShip->mDesiredVelocity.IsZero());
  EXPECT_EQ(mShip->mDesiredRotation.mYaw, 0);
  // No target: nothing.
  Hold(u"Target", nullptr);
  // The log has not been cleared in the loop, so the count before the run is what an empty pin
  // must leave unchanged.
  const size_t moves = ZTMoveSpotter::sMoves.size();
  Run(flee);
  EXPECT_EQ(ZTMoveSpotter::sMoves.size(), moves);
  EXPECT_TRUE(Fatals().empty());
}

// Whether the defender goes after an attacker depends on the distance to it, or to its predicted
// position for a bomber, being less than the tether; a distance equal to the tether is outside.
// When it does not engage it falls back to guarding the volume.
TEST_F(BotMoveOpsTest, CapturePointDefenderEngagesAttackersStrictlyInsideTheTether)
{
  ZOSAISkirmishShipDefendCapturePoint* defend =
      Operation<ZOSAISkirmishShipDefendCapturePoint>({u"DefendTarget", u"AttackTarget"});
  defend->mTetherFromTarget = 50.0f;
  defend->mWanderSpeed = 0.5f;
  // Together with the attacker's radius of 3 this gives the 5 in the bomber's sideways distance.
  SetRadius(mShip, 2.0f);
  ZECaptureVolume* volume = static_cast<ZECaptureVolume*>(Spawn(ZECaptureVolume::sClass, ZCVector3(10, 0, 0)));
  ZEEntity* attacker = Spawn(ZEEntity::sClass, ZCVector3(0, 0, 0), 3.0f);
  attacker->mVelocity = ZCVector3(0, 10, 0);
  GiveMines(2.0f);
  Hold(u"DefendTarget", volume);
  Hold(u"AttackTarget", attacker);
  // Being listed here is what puts the ship inside the volume, so guarding shows as one move
  // toward the orbit point and not as a plan.
  volume->mCollidingEntities.Append(mShip);
  // About 22 from the ship, well over the distance at which a new point is drawn, so the guard's
  // move stays the same in every row.
  mBot->mCapturePointLocationToOrbit = ZCVector3(10, 20, 0);
  struct Case
  {
    const char* why;
    bool bomber;
    ZCVector3 attacker;
    bool alreadyFollowing;
    bool engages;  // false: guards the volume (a move)
    bool nearLocation;
    ZCVector3 planned;
  };
  const Case cases[] = {
      {"fighter: attacker inside", false, ZCVector3(0, 40, 0), false, true, false, ZCVector3(0, 40, 0)},
      {"fighter: attacker exactly at the tether", false, ZCVector3(0, 50, 0), false, false, false, ZCVector3()},
      {"fighter: already after it", false, ZCVector3(0, 40, 0), true, true, false, ZCVector3()},
      // Led by 2 s at 10 a second: (0, 40) is predicted at (0, 60), beyond the tether.
      {"bomber: predicted beyond", true, ZCVector3(0, 40, 0), false, false, false, ZCVector3()},
      // (30, 0) stays at (30, 20): inside. Beside it, left of the approach, by (2 + 3) * 1.1.
      {"bomber: predicted inside", true, ZCVector3(30, 0, 0), false, true, true, ZCVector3()},
  };
  for (const Case& c : cases)
  {
    mShip->mIsBomber = c.bomber ? 1 : 0;
    attacker->mLocation = c.attacker;
    mInteractor->ClearPath();
    // The path has just been cleared, yet the row that already follows the attacker expects no new
    // plan: here the follow target decides, not whether a path is left.
    mInteractor->mFollowTargetEntity = c.alreadyFollowing ? attacker : nullptr;
    ZTMoveSpotter::sMoves.clear();
    ZTMoveInteractor::sPlans.clear();
    Run(defend);
    if (!c.engages)
    {
      EXPECT_EQ(ZTMoveSpotter::sMoves.size(), 1u) << c.why;
      continue;
    }
    EXPECT_TRUE(ZTMoveSpotter::sMoves.empty()) << c.why;
    if (c.alreadyFollowing)
    {
      EXPECT_TRUE(ZTMoveInteractor::sPlans.empty()) << c.why;
      continue;
    }
    ASSERT_EQ(ZTMoveInteractor::sPlans.size(), 1u) << c.why;
    EXPECT_EQ(ZTMoveInteractor::sPlans[0].mEntity, attacker) << c.why;
    EXPECT_EQ(ZTMoveInteractor::sPlans[0].mNearLocation, c.nearLocation) << c.why;
    if (c.nearLocation)
    {
      // The approach runs from the ship to the predicted position (30, 20), but the offset starts
      // from the attacker's present position. The approach is about (0.832, 0.555), its left is
      // (-0.555, 0.832), and 5.5 along that from (30, 0) gives about (26.95, 4.58).
      const ZCVector3 approach = ZCVector3(30, 20, 0).GetNormalized();
      const ZCVector3 side(-approach.mY, approach.mX, 0.0f);
      ExpectNear(ZTMoveInteractor::sPlans[0].mLocation, ZCVector3(30, 0, 0) + side * 5.0f * 1.1f, c.why);
    }
  }
  // A defender outside the tether of its point ignores any attacker.
  mShip->mIsBomber = 0;
  // Now 90 from the volume with a tether of 50, while the attacker is only 1 away. How near the
  // attacker is must not count once the defender itself has strayed.
  mShip->mLocation = ZCVector3(100, 0, 0);
  attacker->mLocation = ZCVector3(101, 0, 0);
  mInteractor->mFollowTargetEntity = nullptr;
  ZTMoveInteractor::sPlans.clear();
  Run(defend);
  for (const ZTMoveInteractor::Plan& plan : ZTMoveInteractor::sPlans)
    EXPECT_NE(plan.mEntity, attacker);
  EXPECT_TRUE(Fatals().empty());
}

// Follows one defender through its stages: a path while outside the volume, the path again while
// the centre is blocked, and then steering round a random point near the centre.
TEST_F(BotMoveOpsTest, CapturePointDefenderPathsInThenOrbitsItsPoint)
{
  ZOSAISkirmishShipDefendCapturePoint* defend = Operation<ZOSAISkirmishShipDefendCapturePoint>({u"DefendTarget"});
  defend->mTetherFromTarget = 50.0f;
  defend->mWanderSpeed = 0.25f;
  ZECaptureVolume* volume = static_cast<ZECaptureVolume*>(Spawn(ZECaptureVolume::sClass, ZCVector3(40, 30, 0)));
  ZEEntity* wall = Spawn(ZERigidMeshEntity::sClass, ZCVector3(20, 15, 0));
  Hold(u"DefendTarget", volume);

  // Outside: a path to the volume and a fresh orbit point, x drawn first, then y.
  ZFSRand(11);
  const float dx = ZFRandomFloat(-9.0f, 9.0f);
  const float dy = ZFRandomFloat(-9.0f, 9.0f);
  ZFSRand(11);
  Run(defend);
  ASSERT_EQ(ZTMoveInteractor::sPlans.size(), 1u);
  EXPECT_EQ(ZTMoveInteractor::sPlans[0].mEntity, volume);
  EXPECT_FALSE(ZTMoveInteractor::sPlans[0].mNearLocation);
  ExpectNear(mBot->mCapturePointLocationToOrbit, ZCVector3(40 + dx, 30 + dy, 0), "drawn around the volume");
  // Still outside, already on the way: nothing new.
  const ZCVector3 orbit = mBot->mCapturePointLocationToOrbit;
  Run(defend);
  EXPECT_EQ(ZTMoveInteractor::sPlans.size(), 1u);
  EXPECT_TRUE(mBot->mCapturePointLocationToOrbit == orbit);
  EXPECT_TRUE(ZTMoveSpotter::sMoves.empty());

  // Inside, the way to the centre blocked: the path again.
  volume->mCollidingEntities.Append(mShip);
  SweepsHit(wall);
  Run(defend);
  // The second plan is made although the interactor already follows the volume, unlike in the run
  // outside it.
  ASSERT_EQ(ZTMoveInteractor::sPlans.size(), 2u);
  ASSERT_FALSE(mSweeps.mCalls.empty());
  ExpectNear(mSweeps.mCalls.back().mMove, ZCVector3(40, 30, 0), "swept toward the centre");
  EXPECT_EQ(mSweeps.mCalls.back().mFlags, 0x21u);
  EXPECT_TRUE(ZTMoveSpotter::sMoves.empty());

  // Inside and clear: the path goes and the ship heads for its orbit point at the wander speed.
  SweepsHit(nullptr);
  // The orbit point is measured from the ship at the origin. Under 2 away it counts as reached and
  // a new one is drawn, while exactly 2 keeps it.
  struct Case
  {
    ZCVector3 orbit;
    bool redrawn;
  };
  const Case cases[] = {
      {ZCVector3(0, 3, 0), false},
      {ZCVector3(2, 0, 0), false},  // exactly 2 away: kept
      {ZCVector3(0, 1.9f, 0), true},
  };
  for (const Case& c : cases)
  {
    mBot->mCapturePointLocationToOrbit = c.orbit;
    // Gives the run a path to drop, so the check that none is left proves something.
    mInteractor->mPath.Append(ZCVector3(1, 1, 1));
    ZTMoveSpotter::sMoves.clear();
    ZFSRand(5);
    const float rx = ZFRandomFloat(-9.0f, 9.0f);
    const float ry = ZFRandomFloat(-9.0f, 9.0f);
    ZFSRand(5);
    Run(defend);
    EXPECT_FALSE(mInteractor->HasPath());
    ASSERT_EQ(ZTMoveSpotter::sMoves.size(), 1u);
    // This run still heads for the old point.
    ExpectNear(LastMove().mDirection, c.orbit.GetNormalized(), "toward the orbit point");
    EXPECT_FALSE(LastMove().mAvoid);
    EXPECT_FLOAT_EQ(LastMove().mSpeed, 0.25f);
    // In the third row the ship still steers along (0, 1, 0) toward the old point (0, 1.9, 0); the
    // new point, the drawn offsets added to the centre, counts only from the next run.
    const ZCVector3 expected = c.redrawn ? ZCVector3(40 + rx, 30 + ry, 0) : c.orbit;
    ExpectNear(mBot->mCapturePointLocationToOrbit, expected, c.redrawn ? "redrawn" : "kept");
  }
  EXPECT_TRUE(Fatals().empty());
}

// An assault target is circled at its own radius plus the ship's. The bot steers along the orbit
// unless a plain rigid mesh entity is touched or swept, and then it falls back to a path to the
// target.
TEST_F(BotMoveOpsTest, AssaultTargetDefenderOrbitsUnlessBlockedByAPlainRigidMesh)
{
  ZOSAISkirmishShipDefendCapturePoint* defend = Operation<ZOSAISkirmishShipDefendCapturePoint>({u"DefendTarget"});
  defend->mTetherFromTarget = 5.0f;
  defend->mWanderSpeed = 1.0f;
  SetRadius(mShip, 2.0f);
  // The sweep is expected to cover the tangent times the air speed, so 30 shows up below as a
  // displacement of (-30, 0, 0).
  mShip->mAirSpeed = 30.0f;
  SkirmishAssaultTargetEntity* target =
      static_cast<SkirmishAssaultTargetEntity*>(Spawn(SkirmishAssaultTargetEntity::sClass, ZCVector3(0, 10, 0)));
  target->mRadiusOfTargetForBots = 18.0f;  // orbit radius 20
  // The positions of these three do not matter, since contacts are listed by hand and sweeps are
  // scripted. They differ only in class, and that decides whether they block.
  ZEEntity* rock = Spawn(ZERigidMeshEntity::sClass, ZCVector3(5, 0, 0));
  ZEEntity* volume = Spawn(ZECaptureVolume::sClass, ZCVector3(5, 0, 0));
  ZEEntity* plain = Spawn(ZEEntity::sClass, ZCVector3(5, 0, 0));
  Hold(u"DefendTarget", target);

  // Each row sets the target's distance, one contact, one swept entity and the interactor's state.
  // Distances are from the ship at the origin: 10 is inside the orbit of 20, 22 is just outside
  // it, and 25.5 is beyond it by more than the tether of 5.
  struct Case
  {
    const char* why;
    ZCVector3 target;
    ZEEntity* touching;
    ZEEntity* swept;
    bool hasPath;
    ZEEntity* following;
    // Expected: a move along the orbit, or a plan (maybe none), and whether the path was dropped.
    bool moves;
    bool plans;
    bool pathDropped;
  };
  const Case cases[] = {
      {"inside the orbit, clear", ZCVector3(0, 10, 0), nullptr, nullptr, true, nullptr, true, false, true},
      {"touching a subclass does not block", ZCVector3(0, 10, 0), volume, nullptr, false, nullptr, true, false, false},
      {"the sweep meeting a subclass does not block", ZCVector3(0, 10, 0), nullptr, volume, false, nullptr, true,
       false, false},
      {"the sweep meeting a plain entity does not block", ZCVector3(0, 10, 0), nullptr, plain, false, nullptr, true,
       false, false},
      {"touching the target itself does not block", ZCVector3(0, 10, 0), target, nullptr, false, nullptr, true, false,
       false},
      {"touching a rock: path", ZCVector3(0, 10, 0), rock, nullptr, false, nullptr, false, true, false},
      {"the sweep meets a rock: path", ZCVector3(0, 10, 0), nullptr, rock, false, nullptr, false, true, false},
      {"blocked while following it: kept", ZCVector3(0, 10, 0), rock, nullptr, true, target, false, false, false},
      {"blocked, a path to elsewhere: replaced", ZCVector3(0, 10, 0), rock, nullptr, true, rock, false, true, true},
      {"on the orbit, following it: kept", ZCVector3(0, 22, 0), nullptr, nullptr, true, target, false, false, false},
      {"on the orbit, following another: path", ZCVector3(0, 22, 0), nullptr, nullptr, false, rock, false, true,
       false},
      {"far out without a path: path", ZCVector3(0, 25.5f, 0), nullptr, nullptr, false, target, false, true, false},
      {"far out with its path: kept", ZCVector3(0, 25.5f, 0), nullptr, nullptr, true, target, false, false, false},
  };
  for (const Case& c : cases)
  {
    target->mLocation = c.target;
    mShip->mCollidingEntities.Reset();
    if (c.touching)
      mShip->mCollidingEntities.Append(c.touching);
    SweepsHit(c.swept);
    // Reset in every row, because Record leaves a path behind and a row without one would
    // otherwise inherit it.
    mInteractor->mPath.Reset();
    if (c.hasPath)
      mInteractor->mPath.Append(ZCVector3(9, 9, 9));
    mInteractor->mFollowTargetEntity = c.following;
    ZTMoveSpotter::sMoves.clear();
    ZTMoveInteractor::sPlans.clear();
    Run(defend);
    EXPECT_EQ(ZTMoveSpotter::sMoves.size(), c.moves ? 1u : 0u) << c.why;
    EXPECT_EQ(ZTMoveInteractor::sPlans.size(), c.plans ? 1u : 0u) << c.why;
    if (c.plans && !ZTMoveInteractor::sPlans.empty())
    {
      EXPECT_EQ(ZTMoveInteractor::sPlans[0].mEntity, target) << c.why;
    }
    if (c.moves)
    {
      // The orbit's tangent: orbit axis (0, 0, 1) x toward-target (0, 1, 0) = (-1, 0, 0).
      ExpectNear(LastMove().mDirection, ZCVector3(-1, 0, 0), c.why);
      EXPECT_FALSE(LastMove().mAvoid) << c.why;
      EXPECT_FLOAT_EQ(LastMove().mSpeed, 1.0f) << c.why;
      EXPECT_FALSE(mInteractor->HasPath()) << c.why;
      if (!c.touching)
      {
        ASSERT_FALSE(mSweeps.mCalls.empty()) << c.why;
        // The sweep must use the ship's own radius, or the hull could catch on something beside
        // the line that its centre clears.
        ExpectNear(mSweeps.mCalls.back().mMove, ZCVector3(-30, 0, 0), c.why);
        EXPECT_FLOAT_EQ(mSweeps.mCalls.back().mRadius, 2.0f) << c.why;
      }
    }
    if (c.pathDropped && !c.moves)
    {
      EXPECT_TRUE(ZTMoveInteractor::sPlans.size() == 1u && mInteractor->mPath.GetLength() == 1) << c.why;
    }
    // When the run neither steers nor plans, the path it already had is all that moves the ship,
    // so it must still be there.
    if (!c.plans && !c.moves && c.hasPath)
    {
      EXPECT_TRUE(mInteractor->HasPath()) << c.why;
    }
  }
  // The other way round the orbit.
  mBot->mOrbitDirection = ZCVector3(0, 0, -1);
  target->mLocation = ZCVector3(0, 10, 0);
  mShip->mCollidingEntities.Reset();
  SweepsHit(nullptr);
  Run(defend);
  ExpectNear(LastMove().mDirection, ZCVector3(1, 0, 0), "reversed");
  EXPECT_TRUE(Fatals().empty());
}

// The orbit cannot be worked out without a positive radius, so zero, negative and NaN values each
// give one box and one fatal error, and the bot does not move.
TEST_F(BotMoveOpsTest, AnAssaultTargetWithoutARadiusForBotsShowsABoxAndStops)
{
  ZOSAISkirmishShipDefendCapturePoint* defend = Operation<ZOSAISkirmishShipDefendCapturePoint>({u"DefendTarget"});
  // Inside the allowed range, so the only complaint can be the one about the radius.
  defend->mWanderSpeed = 1.0f;
  SkirmishAssaultTargetEntity* target =
      static_cast<SkirmishAssaultTargetEntity*>(Spawn(SkirmishAssaultTargetEntity::sClass, ZCVector3(0, 10, 0)));
  Hold(u"DefendTarget", target);
  const std::u16string text =
      std::u16string(target->mID.ToString().GetCString()) + u" needs a radius set in the SkirmishAssaultTargetEntity...";
  for (float radius : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
  {
    target->mRadiusOfTargetForBots = radius;
    Boxes().clear();
    Fatals().clear();
    Run(defend);
    ASSERT_EQ(Boxes().size(), 1u) << radius;
    EXPECT_EQ(Boxes()[0], text);
    ASSERT_EQ(Fatals().size(), 1u) << radius;
    EXPECT_EQ(Fatals()[0], text);
  }
  EXPECT_TRUE(ZTMoveSpotter::sMoves.empty());
  EXPECT_TRUE(ZTMoveInteractor::sPlans.empty());
  // Any other entity to defend has no radius to orbit at: left alone.
  Fatals().clear();
  Hold(u"DefendTarget", Spawn(ZEEntity::sClass, ZCVector3(0, 10, 0)));
  Run(defend);
  EXPECT_TRUE(Fatals().empty());
  EXPECT_TRUE(ZTMoveSpotter::sMoves.empty());
  EXPECT_TRUE(ZTMoveInteractor::sPlans.empty());
}

// The escort first looks for an attacker near enough to report, and only without one steers to its
// ward. Its speed is 1 beyond the wander radius and shrinks with the gap between the hulls inside
// it.
TEST_F(BotMoveOpsTest, EscortSlowsNearItsWardMatchesItsBoostAndReportsAttackers)
{
  // PursueAttacker is linked twice with another output between, so the test shows that every link
  // with that name is chosen and the other is not.
  ZOSAISkirmishShipDefendTargetEntity* escort = Operation<ZOSAISkirmishShipDefendTargetEntity>(
      {u"DefendTarget", u"AttackTarget"}, {u"PursueAttacker", u"Other", u"PursueAttacker"});
  escort->mTetherFromTarget = 50.0f;
  escort->mWanderRadius = 20.0f;
  escort->mWanderSpeed = 0.5f;
  escort->mShouldAvoidObstacles = 1;
  SetRadius(mShip, 1.0f);
  SkirmishShip* ward = static_cast<SkirmishShip*>(Spawn(SkirmishShip::sClass, ZCVector3(0, 0, 0), 2.0f));
  // A ward that is not a ship. It gets the plain wander speed at a distance of 10, where a ship's
  // would be scaled down to 0.175.
  ZEEntity* post = Spawn(ZEEntity::sClass, ZCVector3(0, 0, 0));
  SkirmishShip* attacker = static_cast<SkirmishShip*>(Spawn(SkirmishShip::sClass, ZCVector3(0, 0, 0)));
  Hold(u"AttackTarget", attacker);
  struct Case
  {
    const char* why;
    ZEEntity* defend;
    float distance;  // along +x
    bool wardBoosts;
    bool hasAttacker;
    ZCVector3 attacker;
    bool bomber;
    // Expected.
    bool pursues;
    float speed;
    bool boosting;
  };
  // With the ward at 3.4 the gap is 3.4 - 3 = 0.4, which the scaling alone would turn into 0.01;
  // the escort is expected to stop dead instead. The rows run in order, and the one where the ward
  // stops boosting needs the row before it.
  const Case cases[] = {
      {"beyond the tether", ward, 60, false, false, ZCVector3(), false, false, 1.0f, false},
      {"inside the tether, beyond the wander radius", ward, 30, false, false, ZCVector3(), false, false, 1.0f, false},
      // 10 - (2 + 1) = 7: 7 / 20 * 0.5.
      {"inside the wander radius of a ship", ward, 10, false, false, ZCVector3(), false, false, 0.175f, false},
      {"touching the ward", ward, 3.4f, false, false, ZCVector3(), false, false, 0.0f, false},
      {"a post: the wander speed", post, 10, false, false, ZCVector3(), false, false, 0.5f, false},
      {"the ward boosts: full speed with it", ward, 10, true, false, ZCVector3(), false, false, 1.0f, true},
      {"the ward stops boosting: the ship follows at full speed", ward, 10, false, false, ZCVector3(), false, false, 1.0f, false},
      {"an attacker inside the tether", ward, 10, false, true, ZCVector3(0, 40, 0), false, true, 0.0f, false},
      {"an attacker exactly at it", ward, 10, false, true, ZCVector3(0, 50, 0), false, false, 0.175f, false},
      {"far from the ward: attackers ignored", ward, 60, false, true, ZCVector3(0, 1, 0), false, false, 1.0f, false},
      // Led by 2 s at 10 a second.
      {"bomber: an attacker predicted beyond", ward, 10, false, true, ZCVector3(0, 40, 0), true, false, 0.175f,
       false},
      {"bomber: an attacker predicted inside", ward, 10, false, true, ZCVector3(0, 20, 0), true, true, 0.0f, false},
  };
  GiveMines(2.0f);
  attacker->mVelocity = ZCVector3(0, 10, 0);
  // The ship's own boost is deliberately not reset here: it carries over from row to row, which is
  // how the escort can notice that its ward has stopped boosting.
  for (const Case& c : cases)
  {
    Hold(u"DefendTarget", c.defend);
    c.defend->mLocation = ZCVector3(c.distance, 0, 0);
    ward->mCurrentlyEnergyBoosting = c.wardBoosts ? 1 : 0;
    attacker->mLocation = c.attacker;
    Hold(u"AttackTarget", c.hasAttacker ? attacker : nullptr);
    mShip->mIsBomber = c.bomber ? 1 : 0;
    ZTMoveSpotter::sMoves.clear();
    const std::vector<std::u16string> fired = Run(escort);
    if (c.pursues)
    {
      // Pursuing only chooses the outputs. The chase itself is left to whatever is linked to them,
      // so no move may be recorded.
      EXPECT_EQ(fired, (std::vector<std::u16string>{u"PursueAttacker", u"PursueAttacker"})) << c.why;
      EXPECT_TRUE(ZTMoveSpotter::sMoves.empty()) << c.why;
      continue;
    }
    EXPECT_TRUE(fired.empty()) << c.why;
    ASSERT_EQ(ZTMoveSpotter::sMoves.size(), 1u) << c.why;
    ExpectNear(LastMove().mDirection, ZCVector3(1, 0, 0), c.why);
    EXPECT_TRUE(LastMove().mAvoid) << c.why;
    EXPECT_FLOAT_EQ(LastMove().mSpeed, c.speed) << c.why;
    EXPECT_EQ(mShip->mCurrentlyEnergyBoosting != 0, c.boosting) << c.why;
  }
  // Pursuing a boosting attacker boosts too; no interactor is needed for any of it.
  attacker->mCurrentlyEnergyBoosting = 1;
  // The last row left the ship a bomber, which would lead the attacker by 20 from (0, 5).
  mShip->mIsBomber = 0;
  Hold(u"DefendTarget", ward);
  ward->mLocation = ZCVector3(10, 0, 0);
  attacker->mLocation = ZCVector3(0, 5, 0);
  Hold(u"AttackTarget", attacker);
  EXPECT_EQ(Run(escort).size(), 2u);
  EXPECT_NE(mShip->mCurrentlyEnergyBoosting, 0);
  EXPECT_TRUE(ZTMoveInteractor::sPlans.empty());
  EXPECT_TRUE(Fatals().empty());
}

// The speed is the gap between the hulls divided by 15 and is not capped: 153 - 3 = 150 gives 10.
// The radii are 1 and 2, so 3 comes off each distance to a ship ward.
TEST_F(BotMoveOpsTest, SupportShipKeepsBesideItsWardWithoutASpeedCap)
{
  ZOSAISkirmishSupportShipDefendTarget* support = Operation<ZOSAISkirmishSupportShipDefendTarget>({u"DefendTarget"});
  SetRadius(mShip, 1.0f);
  SkirmishShip* ward = static_cast<SkirmishShip*>(Spawn(SkirmishShip::sClass, ZCVector3(0, 0, 0), 2.0f));
  ZEEntity* post = Spawn(ZEEntity::sClass, ZCVector3(0, 0, 0));
  ZEEntity* rock = Spawn(ZERigidMeshEntity::sClass, ZCVector3(5, 0, 0));
  SkirmishShip* passer = static_cast<SkirmishShip*>(Spawn(SkirmishShip::sClass, ZCVector3(5, 0, 0)));
  struct Case
  {
    const char* why;
    ZEEntity* defend;
    float distance;
    bool wardBoosts;
    bool shipBoosts;
    ZEEntity* swept;
    // Expected.
    bool moves;
    float speed;
    bool boosting;
  };
  // Near the ward the result is halved: at 14 the gap is 11, giving 11 / 15 * 0.5. A gap of
  // exactly 5 still moves, 4.9 stops. When the ward starts boosting at 100 the speed is 1, not 97
  // / 15.
  const Case cases[] = {
      {"150 beyond both hulls", ward, 153, false, false, nullptr, true, 10.0f, false},
      {"close, gap 5: half of 5 / 15", ward, 8, false, false, nullptr, true, 5.0f / 15.0f * 0.5f, false},
      {"close: half of gap / 15", ward, 14, false, false, nullptr, true, 11.0f / 15.0f * 0.5f, false},
      {"gap under 5: stop", ward, 7.9f, false, false, nullptr, true, 0.0f, false},
      {"the ward boosts: boost, full speed", ward, 100, true, false, nullptr, true, 1.0f, true},
      {"both boost: as computed", ward, 10, true, true, nullptr, true, 0.5f, true},
      {"the ward stops: so does the ship", ward, 33, false, true, nullptr, true, 2.0f, false},
      {"a post: full speed", post, 100, false, false, nullptr, true, 1.0f, false},
      {"a post, close: no ship, no half speed", post, 10, false, false, nullptr, true, 1.0f, false},
      {"a ship in the way: still steer", ward, 33, false, false, passer, true, 2.0f, false},
      {"a rock in the way: path", ward, 33, false, false, rock, false, 0.0f, false},
  };
  for (const Case& c : cases)
  {
    Hold(u"DefendTarget", c.defend);
    c.defend->mLocation = ZCVector3(0, c.distance, 0);
    ward->mCurrentlyEnergyBoosting = c.wardBoosts ? 1 : 0;
    // Set in every row, unlike in the escort test, so the rows do not depend on their order.
    mShip->mCurrentlyEnergyBoosting = c.shipBoosts ? 1 : 0;
    SweepsHit(c.swept);
    // Every run starts with an old point in its path; where a plan is made, just the newly planned
    // point may remain.
    mInteractor->mPath.Append(ZCVector3(9, 9, 9));
    ZTMoveSpotter::sMoves.clear();
    ZTMoveInteractor::sPlans.clear();
    Run(support);
    ASSERT_FALSE(mSweeps.mCalls.empty());
    // The sweep covers the whole way to the ward's centre, whatever the hulls take off the gap.
    ExpectNear(mSweeps.mCalls.back().mMove, ZCVector3(0, c.distance, 0), c.why);
    EXPECT_EQ(mShip->mCurrentlyEnergyBoosting != 0, c.boosting) << c.why;
    if (!c.moves)
    {
      EXPECT_TRUE(ZTMoveSpotter::sMoves.empty()) << c.why;
      ASSERT_EQ(ZTMoveInteractor::sPlans.size(), 1u) << c.why;
      EXPECT_EQ(ZTMoveInteractor::sPlans[0].mEntity, c.defend) << c.why;
      EXPECT_EQ(mInteractor->mPath.GetLength(), 1) << c.why;
      continue;
    }
    ASSERT_EQ(ZTMoveSpotter::sMoves.size(), 1u) << c.why;
    ExpectNear(LastMove().mDirection, ZCVector3(0, 1, 0), c.why);
    EXPECT_FALSE(LastMove().mAvoid) << c.why;
    EXPECT_NEAR(LastMove().mSpeed, c.speed, 1e-5f) << c.why;
    EXPECT_TRUE(ZTMoveInteractor::sPlans.empty()) << c.why;
  }
  EXPECT_TRUE(Fatals().empty());
}

// Only the bot's own velocity is judged, by its part along the line to the target at (10, 0, 0).
// That part must be above zero for Towards: (1, 0, 0) gives 10, while flying across or standing
// still gives 0 and counts as Away.
TEST_F(BotMoveOpsTest, AreShipsClosingComparesTheOwnVelocityWithTheLineToTheTarget)
{
  ZOSOAreShipsClosing* closing = Operation<ZOSOAreShipsClosing>({u"Target"}, {u"Towards", u"Away"});
  SkirmishShip* target = static_cast<SkirmishShip*>(Spawn(SkirmishShip::sClass, ZCVector3(10, 0, 0)));
  ZEEntity* notAShip = Spawn(ZEEntity::sClass, ZCVector3(10, 0, 0));
  struct Case
  {
    const char* why;
    ZEEntity* target;
    bool cloaked;
    ZCVector3 velocity;
    const char16_t* fired;  // null: nothing
  };
  const Case cases[] = {
      {"flying at it", target, false, ZCVector3(1, 0, 0), u"Towards"},
      {"flying off", target, false, ZCVector3(-1, 0, 0), u"Away"},
      {"across the line", target, false, ZCVector3(0, 5, 0), u"Away"},
      {"standing still", target, false, ZCVector3(0, 0, 0), u"Away"},
      {"cloaked", target, true, ZCVector3(1, 0, 0), nullptr},
      {"not a ship", notAShip, false, ZCVector3(1, 0, 0), nullptr},
      {"no target", nullptr, false, ZCVector3(1, 0, 0), nullptr},
  };
  for (const Case& c : cases)
  {
    Hold(u"Target", c.target);
    // A cloaked target chooses neither output, so what is linked to them learns nothing about it.
    target->mIsCloaked = c.cloaked ? 1 : 0;
    mShip->mVelocity = c.velocity;
    // Through the engine: the chosen output reaches what is linked to it.
    const std::vector<std::u16string> fired = Fire(closing).mOutputs;
    if (!c.fired)
    {
      EXPECT_TRUE(fired.empty()) << c.why;
      continue;
    }
    ASSERT_EQ(fired.size(), 1u) << c.why;
    EXPECT_EQ(fired[0], c.fired) << c.why;
  }
}

// The lead time is the distance divided by the ship's air speed, and the spotter's accuracy scales
// the lead: 1 aims at the full prediction, 0 at where the target is now.
TEST_F(BotMoveOpsTest, MoveToProjectedPositionLeadsByTheAirSpeed)
{
  ZOSOMoveToShipProjectedPostion* chase = Operation<ZOSOMoveToShipProjectedPostion>({u"Entity"});
  ZEEntity* target = Spawn(ZEEntity::sClass, ZCVector3(0, 10, 0));
  target->mVelocity = ZCVector3(5, 0, 0);
  Hold(u"Entity", target);
  mSpotter->mPredictionsAccuracy = 1.0f;
  const float s = 1.0f / std::sqrt(2.0f);
  struct Case
  {
    float airSpeed;
    float accuracy;
    bool avoid;
    ZCVector3 direction;
  };
  // With no air speed the division would have no usable result, so the ship must aim straight at
  // the target.
  const Case cases[] = {
      // 10 away at 5 a second: 2 s, the target is then at (10, 10).
      {5.0f, 1.0f, false, ZCVector3(s, s, 0)},
      {5.0f, 0.0f, true, ZCVector3(0, 1, 0)},
      // No air speed: no lead.
      {0.0f, 1.0f, false, ZCVector3(0, 1, 0)},
  };
  for (const Case& c : cases)
  {
    mShip->mAirSpeed = c.airSpeed;
    mSpotter->mPredictionsAccuracy = c.accuracy;
    chase->mShouldAvoidObstacles = c.avoid ? 1 : 0;
    Run(chase);
    ExpectNear(LastMove().mDirection, c.direction, "lead");
    EXPECT_EQ(LastMove().mAvoid, c.avoid);
    EXPECT_FLOAT_EQ(LastMove().mSpeed, 1.0f);
  }
}

// The operation writes its own mShooting into the ship's flag on each run.
TEST_F(BotMoveOpsTest, ToggleShootingSetsThePrimaryFire)
{
  ZOSOToggleShooting* toggle = Operation<ZOSOToggleShooting>({});
  for (ZPBool shooting : {1, 0, 1})
  {
    toggle->mShooting = shooting;
    Run(toggle);
    EXPECT_EQ(mShip->mIsShooting, shooting);
  }
  // The last run left the primary firing, so this shows that the secondary was not switched on
  // along with it.
  EXPECT_EQ(mShip->mIsShootingSecondary, 0);
}
} // namespace
