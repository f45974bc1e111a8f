// The bot ship's navigation interactor: it flies its route straight at the next way point at
// full air speed, draws the route in white while AI debugging is on, estimates travel times from
// the air speed, and picks the best enemy ship anywhere by distance and relative health.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ai/AIComponents.h"
#include "engine/world/Universe.h"
#include "foundation/core/RenderHooks.h"
#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/bots/ShipSpotters.h"

namespace
{
// One call of the debug line hook, copied so that it can be checked after the drawing is over.
struct DrawnLine
{
  ZCVector3 mFrom;
  ZCVector3 mTo;
  ZCByteColor mColor;
};

// The hook's lambda captures nothing and so cannot reach the fixture; it finds its list here
// instead. The list lives as long as the program, so SetUp empties it.
std::vector<DrawnLine>& DrawnLines()
{
  static std::vector<DrawnLine> sLines;
  return sLines;
}

// Fixture with one piloted ship of faction 1 at the origin. The interactor reaches that ship
// through its controller and the controller's avatar, so both links are made before a test runs.
class ShipInteractorTest : public ZTShipWorldTest
{
protected:
  void SetUp() override
  {
    ZTShipWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    mOwn = MakePilotedShip(1, ZCVector3(0.0f, 0.0f, 0.0f));
    mOwn->mAirSpeed = 10.0f;
    // Well away from 1, so that a boost applied by mistake would show as a speed of 30 instead of
    // 10.
    mOwn->mBoostAmount = 3.0f;
    mController.SetAvatar(mOwn->mAvatar);
    mInteractor = static_cast<ZOAICSkirmishShipNavMeshInteractor*>(
        ZFCreateObject(ZOAICSkirmishShipNavMeshInteractor::sClass, ZUID(),
                       mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    ASSERT_NE(mInteractor, nullptr);
    mInteractor->SetOwnerController(&mController);
    mSavedDebug = gDrawAIDebug;
    DrawnLines().clear();
    ZRSetDebugDrawHandlers(
        [](const ZCVector3& inA, const ZCVector3& inB, const ZCByteColor& inColor) {
          DrawnLines().push_back({inA, inB, inColor});
        },
        nullptr);
  }

  void TearDown() override
  {
    // The hooks are global and are taken out here, so that later tests do not go on filling the
    // list.
    ZRSetDebugDrawHandlers(nullptr, nullptr);
    gDrawAIDebug = mSavedDebug;
    ZTShipWorldTest::TearDown();
  }

  // Replaces the route. Points go in goal first, because the interactor takes the last entry as
  // the next way point.
  void SetPath(std::initializer_list<ZCVector3> inPoints)
  {
    mInteractor->mPath.Reset();
    for (const ZCVector3& point : inPoints)
      mInteractor->mPath.Append(point);
  }

  static void ExpectNear(const ZCVector3& inActual, const ZCVector3& inExpected, const char* inWhy)
  {
    EXPECT_NEAR(inActual.mX, inExpected.mX, 1e-4f) << inWhy;
    EXPECT_NEAR(inActual.mY, inExpected.mY, 1e-4f) << inWhy;
    EXPECT_NEAR(inActual.mZ, inExpected.mZ, 1e-4f) << inWhy;
  }

  ZCAIComponentController mController;
  SkirmishShip* mOwn = nullptr;
  ZOAICSkirmishShipNavMeshInteractor* mInteractor = nullptr;
  int32 mSavedDebug = 0;
};

TEST_F(ShipInteractorTest, IsCreatedFromItsClassAsTheEnginesInteractor)
{
  EXPECT_TRUE(mInteractor->IsOfClass(ZOAICNavMeshInteractor::sClass));
  // IsOfClass would also accept a class in between; this pins the direct parent.
  EXPECT_EQ(ZOAICSkirmishShipNavMeshInteractor::sClass->mParent, ZOAICNavMeshInteractor::sClass);
}

TEST_F(ShipInteractorTest, FollowPathFliesFlatAtTheLastWaypointAtFullSpeed)
{
  struct Case
  {
    const char* why;
    ZCVector3 shipAt;
    ZCVector3 next;
    bool boosting;
    // In units of 65536 to a full turn, with Y counted negatively. A way point at 45 degrees on
    // the positive Y side gives -8192, which wraps to 57344; the mirrored one gives 8192.
    int32 yaw;
    // The flattened direction at length 10, the air speed: for (30, 30) each component is 10 *
    // 0.7071. A way point straight overhead leaves no direction, so the ship stops rather than
    // dividing by a zero length.
    ZCVector3 velocity;
  };
  const Case cases[] = {
      {"straight ahead", {0, 0, 0}, {50, 0, 0}, false, 0, {10, 0, 0}},
      {"to the left: negative angle, snapped",
       {0, 0, 0},
       {30, 30, 0},
       false,
       57344,
       {7.0710678f, 7.0710678f, 0}},
      {"to the right", {0, 0, 0}, {30, -30, 0}, false, 8192, {7.0710678f, -7.0710678f, 0}},
      {"above and behind: flattened", {10, 0, 0}, {0, 0, 400}, false, 32768, {-10, 0, 0}},
      {"boosting: no boost factor", {0, 0, 0}, {0, -5, 0}, true, 16384, {0, -10, 0}},
      {"right above: nowhere to go", {5, 5, 0}, {5, 5, 20}, false, 0, {0, 0, 0}},
  };
  for (const Case& c : cases)
  {
    mOwn->mLocation = c.shipAt;
    mOwn->mCurrentlyEnergyBoosting = c.boosting ? 1 : 0;
    // Three odd values, so it can be seen that the yaw is rewritten while pitch and roll stay as
    // they are.
    mOwn->mDesiredRotation = ZCEulerRot(11, 22, 33);
    // The goal first, the next way point last.
    SetPath({ZCVector3(999.0f, 999.0f, 0.0f), c.next});
    mInteractor->FollowPath();
    EXPECT_EQ(mOwn->mDesiredRotation.mYaw, c.yaw) << c.why;
    EXPECT_EQ(mOwn->mDesiredRotation.mPitch, 11) << c.why;
    EXPECT_EQ(mOwn->mDesiredRotation.mRoll, 33) << c.why;
    ExpectNear(mOwn->mDesiredVelocity, c.velocity, c.why);
  }
}

TEST_F(ShipInteractorTest, FollowPathWithoutAPathLeavesTheShipAsItWas)
{
  mOwn->mDesiredRotation = ZCEulerRot(1, 2048, 3);
  mOwn->mDesiredVelocity = ZCVector3(4.0f, 5.0f, 6.0f);
  // Drawing is switched on so that an empty route is shown to draw nothing either, not even a line
  // from the ship.
  gDrawAIDebug = 1;
  mInteractor->FollowPath();
  EXPECT_EQ(mOwn->mDesiredRotation.mYaw, 2048);
  ExpectNear(mOwn->mDesiredVelocity, ZCVector3(4.0f, 5.0f, 6.0f), "untouched");
  EXPECT_TRUE(DrawnLines().empty());
}

TEST_F(ShipInteractorTest, AIDebugDrawsTheRouteInWhite)
{
  const ZCVector3 goal(100.0f, 0.0f, 0.0f), middle(60.0f, 20.0f, 0.0f), next(20.0f, 5.0f, 0.0f);
  SetPath({goal, middle, next});
  // Away from the origin, so the first line must really start at the ship.
  mOwn->mLocation = ZCVector3(1.0f, 2.0f, 3.0f);

  gDrawAIDebug = 0;
  mInteractor->FollowPath();
  EXPECT_TRUE(DrawnLines().empty());

  gDrawAIDebug = 1;
  mInteractor->FollowPath();
  const std::vector<DrawnLine>& lines = DrawnLines();
  ASSERT_EQ(lines.size(), 3u);
  // Three points give three lines: first from the ship to the next way point, then the route's own
  // segments from the goal end onwards.
  const ZCVector3 expected[3][2] = {{mOwn->mLocation, next}, {goal, middle}, {middle, next}};
  for (size_t i = 0; i < lines.size(); ++i)
  {
    ExpectNear(lines[i].mFrom, expected[i][0], "from");
    ExpectNear(lines[i].mTo, expected[i][1], "to");
    EXPECT_EQ(lines[i].mColor.mR, 255);
    EXPECT_EQ(lines[i].mColor.mG, 255);
    EXPECT_EQ(lines[i].mColor.mB, 255);
    EXPECT_EQ(lines[i].mColor.mA, 255);
  }
}

TEST_F(ShipInteractorTest, ExpectedTimeIsTwiceTheStraightFlightAndZeroWithoutAirSpeed)
{
  struct Case
  {
    float airSpeed;
    ZCVector3 point;
    float seconds;
  };
  // Twice the distance over the air speed. (30, 40, 0) is 50 away, which takes 5 seconds at speed
  // 10 and is reported as 10.
  const Case cases[] = {
      {10.0f, {30, 40, 0}, 10.0f},
      {10.0f, {0, 0, 25}, 5.0f},  // three-dimensional
      {4.0f, {0, 0, 0}, 0.0f},
      {0.0f, {30, 40, 0}, 0.0f},  // no air speed: no time, not a division by zero
  };
  for (const Case& c : cases)
  {
    mOwn->mAirSpeed = c.airSpeed;
    EXPECT_FLOAT_EQ(mInteractor->GetExpectedTimeToReach(c.point), c.seconds) << c.airSpeed;
    // The base interactor's path setters reach it through the engine's slot.
    ZOAICNavMeshInteractor* base = mInteractor;
    EXPECT_FLOAT_EQ(base->EstimateTimeTo(c.point), c.seconds) << c.airSpeed;
  }
}

// The weight of a ship is its squared distance times its health over the own ship's health, and
// the smallest weight wins. No sight radius applies.
TEST_F(ShipInteractorTest, BestTargetAnywhereWeighsDistanceByRelativeHealth)
{
  SkirmishShip* near = MakePilotedShip(2, ZCVector3(10.0f, 0.0f, 0.0f));
  SkirmishShip* farButWeak = MakePilotedShip(2, ZCVector3(0.0f, 30.0f, 0.0f));
  // This ship and the friendly one are closer than both candidates and would win by weight, so
  // they show that the filter comes before the weighing.
  SkirmishShip* cloaked = MakePilotedShip(2, ZCVector3(1.0f, 0.0f, 0.0f));
  SkirmishShip* friendly = MakePilotedShip(1, ZCVector3(0.5f, 0.0f, 0.0f));
  cloaked->mIsCloaked = 1;
  friendly->mHealth = 1.0f;
  // 100 * (100 / 100) = 100 against 900 * (10 / 100) = 90: the weaker one, though farther.
  farButWeak->mHealth = 10.0f;
  EXPECT_EQ(mInteractor->GetBestTargetAnywhere(), farButWeak);

  // Equal weights: the earlier avatar wins.
  farButWeak->mLocation = ZCVector3(0.0f, 10.0f, 0.0f);
  // Both ships now stand 10 away with health 100, a weight of 100 each. The ship called near was
  // made first, so its avatar comes first.
  farButWeak->mHealth = 100.0f;
  EXPECT_EQ(mInteractor->GetBestTargetAnywhere(), near);

  // The own ship's health scales every weight alike; without health there is no choice at all.
  struct Case
  {
    float ownHealth;
    bool chooses;
  };
  // At own health 50 both weights double to 200 and the choice stays the same. At 0 or below the
  // ratio has no use, and null is returned.
  for (const Case& c : {Case{50.0f, true}, Case{0.0f, false}, Case{-5.0f, false}})
  {
    mOwn->mHealth = c.ownHealth;
    EXPECT_EQ(mInteractor->GetBestTargetAnywhere(), c.chooses ? near : nullptr) << c.ownHealth;
  }

  // Only cloaked and friendly ships left: nobody.
  mOwn->mHealth = 100.0f;
  // Cutting the link from the avatar is enough to take the ship out of the choice, since
  // candidates are found through the avatars.
  near->mAvatar->mMainEntity = nullptr;
  farButWeak->mIsCloaked = 1;
  EXPECT_EQ(mInteractor->GetBestTargetAnywhere(), nullptr);
}
}  // namespace
