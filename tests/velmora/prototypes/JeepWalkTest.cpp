// The Jeep brain on foot: the route to the door by the quadrant the walker stands in, the run
// cancelled and planned again, the walk that reaches the door, turns to the vehicle and gets in,
// the stick walking relative to the camera, the walking keys and axes, getting in and out, and
// building the player's entities (with and without the walker's template).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/UIElements.h"
#include "tests/velmora/prototypes/JeepFixture.h"

namespace
{
class JeepWalkTest : public ZTJeepTest
{
};

bool Near(const ZCVector3& inA, const ZCVector3& inB, float inTolerance = 1e-3f)
{
  return inA.IsAlmostEqual(inB, inTolerance);
}
}  // namespace

TEST_F(JeepWalkTest, TheRouteToTheDoorGoesRoundTheVehicleByQuadrant)
{
  // Vehicle at the origin facing +x, its Y axis +y: N is the walker's direction's y, M < 0 when
  // the walker is on the +x side.
  const ZCVector3 door(0.0f, 1.5f, -0.25f);
  // "Out" points lie on the side away from the door (y = -1.2) and "In" points on the door's side
  // (y = 1.2), at the front (+x) or the back (-x). Passing an out point before its in point takes
  // the walker round the corner instead of through the vehicle.
  const ZCVector3 frontOut(2.1f, -1.2f, -0.25f), frontIn(1.8f, 1.2f, -0.25f);
  const ZCVector3 backOut(-2.1f, -1.2f, -0.25f), backIn(-1.8f, 1.2f, -0.25f);
  const struct
  {
    const char* mName;
    ZCVector3 mWalker;
    // In walking order, with the door as the last point of each row. In the last row the walker is
    // about 0.32 from the door: by quadrant alone it would be sent to the front first, so
    // closeness to the door has to win over the quadrant.
    std::vector<ZCVector3> mRoute;
  } cases[] = {
      {"N >= 0, M < 0, N < k", {10.0f, 1.0f, 0.0f}, {frontOut, frontIn, door}},
      {"N >= 0, M < 0, N >= k", {1.0f, 10.0f, 0.0f}, {frontIn, door}},
      {"N >= 0, M >= 0, N > k", {-1.0f, 10.0f, 0.0f}, {frontIn, door}},
      {"N >= 0, M >= 0, N <= k", {-10.0f, 1.0f, 0.0f}, {door}},
      {"N < 0, M < 0, N > -k", {10.0f, -1.0f, 0.0f}, {backOut, backIn, door}},
      {"N < 0, M < 0, N <= -k", {1.0f, -10.0f, 0.0f}, {backIn, door}},
      {"N < 0, M >= 0, N < -k", {-1.0f, -10.0f, 0.0f}, {backIn, door}},
      {"N < 0, M >= 0, N >= -k", {-10.0f, -1.0f, 0.0f}, {door}},
      {"at the door", {0.3f, 1.6f, 0.0f}, {door}},
  };
  MakeVehicle();
  PlayerPackageMan* walker = MakeWalker(ZCVector3(0.0f, 0.0f, 0.0f));
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    walker->mLocation = c.mWalker;
    walker->UpdateTransforms();
    // A press during a run cancels it, so the flag left by the previous row must be cleared for
    // this press to plan a route.
    mBrain->mIsRunningTo = 0;
    EXPECT_EQ(mBrain->HandleInput(0, 78, EIET_Press, 1.0f), 0);
    EXPECT_EQ(mBrain->mIsRunningTo, 1);
    // The lengths must agree before the loop below indexes the brain's route by the expected one.
    ASSERT_EQ(mBrain->mRoutePoint.GetLength(), static_cast<int32>(c.mRoute.size()));
    for (size_t i = 0; i < c.mRoute.size(); ++i)
      EXPECT_TRUE(Near(mBrain->mRoutePoint[static_cast<int32>(i)], c.mRoute[i])) << i;
  }
}

TEST_F(JeepWalkTest, TheRoutePointsTurnWithTheChassis)
{
  // Chassis turned a quarter: the door's (0, 1.5) lies at (1.5, 0) from the vehicle.
  MakeVehicle(ZCVector3(5.0f, 5.0f, 0.0f), 16384);
  // About 0.22 from the turned door at (6.5, 5), near enough for a route of the door alone. Had
  // the door stayed unturned at (5, 6.5), the point checked below would differ.
  PlayerPackageMan* walker = MakeWalker(ZCVector3(6.6f, 5.2f, 0.0f));
  (void)walker;
  mBrain->HandleInput(0, 1000, EIET_Press, 1.0f);
  ASSERT_EQ(mBrain->mRoutePoint.GetLength(), 1);
  EXPECT_TRUE(Near(mBrain->mRoutePoint[0], ZCVector3(6.5f, 5.0f, -0.25f)));
}

TEST_F(JeepWalkTest, PressingAgainCancelsTheRunAndAThirdPressPlansFromWhereTheWalkerIs)
{
  MakeVehicle();
  PlayerPackageMan* walker = MakeWalker(ZCVector3(10.0f, 1.0f, 0.0f));
  mBrain->HandleInput(0, 78, EIET_Press, 1.0f);
  ASSERT_EQ(mBrain->mRoutePoint.GetLength(), 3);
  mBrain->HandleInput(0, 78, EIET_Press, 1.0f);
  EXPECT_EQ(mBrain->mIsRunningTo, 0);
  // Releases and repeats plan nothing.
  mBrain->HandleInput(0, 78, EIET_Release, 0.0f);
  EXPECT_EQ(mBrain->mIsRunningTo, 0);
  // From here the route is the door alone, so a length of 1 shows a fresh plan and not the three
  // points of the cancelled run.
  walker->mLocation = ZCVector3(-10.0f, 1.0f, 0.0f);
  walker->UpdateTransforms();
  mBrain->HandleInput(0, 1000, EIET_Press, 1.0f);
  EXPECT_EQ(mBrain->mIsRunningTo, 1);
  EXPECT_EQ(mBrain->mRoutePoint.GetLength(), 1);
}

TEST_F(JeepWalkTest, AWalkerAtTheDoorFacingAwayTurnsOnTheSpotThenGetsIn)
{
  MakeVehicle();
  // At the door (0, 1.5), facing +y: the vehicle lies behind it.
  PlayerPackageMan* walker = MakeWalker(ZCVector3(0.0f, 1.5f, 0.0f), -16384);
  // The walker already stands on the route's only point, so what remains is the turn toward the
  // vehicle.
  mBrain->HandleInput(0, 78, EIET_Press, 1.0f);
  ASSERT_EQ(mBrain->mRoutePoint.GetLength(), 1);
  int32 frames = 0;
  for (; frames < 400 && !mBrain->mIsDriving; ++frames)
  {
    Frame();
    // Checked only while still on foot, because getting in clears both inputs. Until then the
    // walker must turn on each frame without stepping forward, or it would drift off the door.
    if (!mBrain->mIsDriving)
    {
      EXPECT_EQ(mBrain->mInputDirection.mY, 0.0f);
      EXPECT_NE(mBrain->mInputRotation.mX, 0.0f);
    }
  }
  ASSERT_EQ(mBrain->mIsDriving, 1) << "never got in";
  // Getting in at once, without waiting for the turn, would also end the loop; the frame count
  // rules that out.
  EXPECT_GT(frames, 5);
  EXPECT_NEAR(walker->mLocation.mX, 0.0f, 1e-3f);
  EXPECT_NEAR(walker->mLocation.mY, 1.5f, 1e-3f);
  // It faces the vehicle within the facing test.
  EXPECT_GE(walker->mObjectToWorld.GetAxis(0).GetNormalized().Dot(ZCVector3(0.0f, -1.0f, 0.0f)), 0.95f);
  // Getting in hands the player over to the vehicle and ends the run, so the route is not taken up
  // again on the next time out.
  EXPECT_EQ(mPlayer->mMainEntity, mBrain->mJeepEntity);
  EXPECT_EQ(mBrain->mIsRunningTo, 0);
}

TEST_F(JeepWalkTest, AWalkerFromAfarFollowsTheRouteToTheDoorAndGetsIn)
{
  gFrameDeltaTime = 0.05f;
  const struct
  {
    // The starts lie on different sides of the vehicle. A positive yaw turns +x toward -y, so the
    // first walker faces -x, the second +x, and the third -y, with its back to the vehicle.
    ZCVector3 mStart;
    int32 mYaw;
  } cases[] = {{{10.0f, 3.0f, 0.0f}, 32768}, {{-8.0f, -6.0f, 0.0f}, 0}, {{2.0f, -9.0f, 0.0f}, 16384}};
  MakeVehicle();
  for (const auto& c : cases)
  {
    PlayerPackageMan* walker = MakeWalker(c.mStart, c.mYaw);
    // The previous row ended in the vehicle; without this reset the loop below would stop before
    // its first frame. MakeWalker has already made the new walker the main entity.
    mBrain->mIsDriving = 0;
    mBrain->mIsRunningTo = 0;
    mBrain->HandleInput(0, 78, EIET_Press, 1.0f);
    // The limit of 2000 frames at 0.05 is 100 seconds of walking, so a walker that gets stuck
    // fails the test instead of hanging it.
    for (int32 frame = 0; frame < 2000 && !mBrain->mIsDriving; ++frame)
      Frame();
    EXPECT_EQ(mBrain->mIsDriving, 1) << c.mStart.mX << "," << c.mStart.mY;
    // Arrival is measured on the ground plane only, since the route points lie 0.25 below the
    // vehicle's origin. The walker may get in from anywhere within 0.5 of the door.
    ZCVector3 fromDoor = walker->mLocation - ZCVector3(0.0f, 1.5f, 0.0f);
    fromDoor.mZ = 0.0f;
    EXPECT_LE(fromDoor.GetLength(), 0.5f + 1e-3f);
  }
}

TEST_F(JeepWalkTest, TheStickWalksRelativeToTheCamera)
{
  // The camera is behind along the look (+x): the stick's up walks away from it, its right turns
  // toward -y.
  const struct
  {
    ZCVector2 mHeading;
    // The turn depends on the stick's direction and the forward amount on how far it is pushed: a
    // push of 0.6 to the right gives the same turn as a full one, 1 - 0.9 x 0.25 = 0.775, but
    // walks at 0.6. The turn rate is that share of the fixture's mRotationSpeed, here 15500.
    float mTurn;
    float mForward;
  } cases[] = {
      {{0.0f, 1.0f}, 0.0f, 1.0f},
      {{1.0f, 0.0f}, 1.0f - 0.9f * 0.25f, 1.0f},
      {{-1.0f, 0.0f}, -(1.0f - 0.9f * 0.25f), 1.0f},
      {{0.0f, 0.0f}, 0.0f, 0.0f},
      {{0.6f, 0.0f}, 1.0f - 0.9f * 0.25f, 0.6f},
  };
  MakeVehicle(ZCVector3(50.0f, 50.0f, 0.0f));
  PlayerPackageMan* walker = MakeWalker(ZCVector3(0.0f, 0.0f, 0.0f));
  for (const auto& c : cases)
  {
    mBrain->mHeading = ZCVector3(c.mHeading.mX, c.mHeading.mY, 0.0f);
    // Only the control step runs and the walker itself is not ticked, so it still faces +x when
    // the next row is measured.
    mBrain->UpdateAvatarNetStats();
    EXPECT_NEAR(mBrain->mInputRotation.mX, c.mTurn, 1e-4f) << c.mHeading.mX << "," << c.mHeading.mY;
    EXPECT_NEAR(mBrain->mInputDirection.mY, c.mForward, 1e-4f);
    EXPECT_NEAR(walker->mXRotRate, c.mTurn * 20000.0f, 0.1f);
  }
  // A positive turn turns the walker toward the stick's right (-y).
  mBrain->mHeading = ZCVector3(1.0f, 0.0f, 0.0f);
  // Whole frames this time, so that the walker's own tick applies the turn rate and its facing
  // changes.
  for (int32 i = 0; i < 5; ++i)
    Frame();
  EXPECT_LT(walker->mObjectToWorld.GetAxis(0).mY, 0.0f);
}

TEST_F(JeepWalkTest, WalkingKeysAndAxes)
{
  MakeVehicle();
  PlayerPackageMan* walker = MakeWalker(ZCVector3(0.0f, 5.0f, 0.0f));
  // The answer says whether the key was taken. On foot B and both triggers are taken, while 88 and
  // X are left to others.
  const struct
  {
    int32 mCode;
    int32 mAnswer;
  } keys[] = {{65, 1}, {68, 1}, {83, 1}, {87, 1}, {70, 1}, {82, 1}, {1001, 1}, {1020, 1}, {1021, 1}, {88, 0}, {1002, 0}};
  for (const auto& k : keys)
    EXPECT_EQ(mBrain->HandleInput(0, k.mCode, EIET_Press, 1.0f), k.mAnswer) << k.mCode;
  // The loop above has already pressed these keys, so the direction is cleared to show what each
  // one sets by itself. Key 65 sets x and 87 sets y.
  mBrain->mInputDirection = ZCVector3(0.0f, 0.0f, 0.0f);
  mBrain->HandleInput(0, 87, EIET_Press, 1.0f);
  EXPECT_EQ(mBrain->mInputDirection.mY, 1.0f);
  mBrain->HandleInput(0, 65, EIET_Press, 1.0f);
  EXPECT_EQ(mBrain->mInputDirection.mX, -1.0f);
  // Cleared for the same reason: the 4 from the earlier press of 82 would pass the check even if
  // this press did nothing.
  walker->mDesiredVelocity.mZ = 0.0f;
  mBrain->HandleInput(0, 82, EIET_Press, 1.0f);
  EXPECT_EQ(walker->mDesiredVelocity.mZ, 4.0f);

  // Values are divided by 32768, and 3003 counts backwards on the axis that 3002 drives forwards.
  // The last row depends on the one before it: event type 1 on 3002 is taken but changes nothing,
  // so -0.5 stays.
  const struct
  {
    int32 mCode;
    int32 mEventType;
    float mValue;
    int32 mAnswer;
    float ZCVector3::*mHeadingAxis;
    float mHeading;
  } axes[] = {
      {1016, 1, 16384.0f, 1, &ZCVector3::mX, 0.5f},  {3001, 0, -16384.0f, 1, &ZCVector3::mX, -0.5f},
      {1017, 1, 8192.0f, 1, &ZCVector3::mY, 0.25f},  {3002, 0, 32768.0f, 1, &ZCVector3::mY, 1.0f},
      {3003, 0, 16384.0f, 1, &ZCVector3::mY, -0.5f}, {3002, 1, 0.0f, 1, &ZCVector3::mY, -0.5f},
  };
  for (const auto& a : axes)
  {
    EXPECT_EQ(mBrain->HandleAnalogInput(0, a.mCode, a.mEventType, a.mValue), a.mAnswer) << a.mCode;
    EXPECT_FLOAT_EQ(mBrain->mHeading.*a.mHeadingAxis, a.mHeading) << a.mCode;
  }
  // The right stick is kept unscaled, unlike the heading; its division comes later, when the look
  // is turned.
  EXPECT_EQ(mBrain->HandleAnalogInput(0, 1018, 0, 1200.0f), 1);
  EXPECT_EQ(mBrain->mRightStick.mX, 1200.0f);
  EXPECT_EQ(mBrain->HandleAnalogInput(0, 1019, 0, -300.0f), 1);
  EXPECT_EQ(mBrain->mRightStick.mY, -300.0f);
  EXPECT_EQ(mBrain->HandleAnalogInput(0, 1015, 0, 1.0f), 0);
}

TEST_F(JeepWalkTest, GettingInAndOutSwapsTheMainEntityAndPlacesTheWalkerByTheDoor)
{
  VehicleEntity* vehicle = MakeVehicle(ZCVector3(3.0f, 4.0f, 1.0f), 16384);
  PlayerPackageMan* walker = MakeWalker(ZCVector3(20.0f, 0.0f, 0.0f));
  // Leftovers of walking that getting in must clear. If they survived, the walker would set off by
  // itself on getting out. The walker is also far from the vehicle, as EnterVehicle does not ask
  // for it to be near.
  walker->mDesiredVelocity = ZCVector3(1.0f, 2.0f, 3.0f);
  walker->mXRotRate = 500.0f;
  mBrain->mInputDirection = ZCVector3(1.0f, 1.0f, 0.0f);
  mBrain->mInputRotation = ZCVector3(1.0f, 1.0f, 0.0f);
  mBrain->mIsRunningTo = 1;
  mBrain->mCameraMode = 2;
  // The HUD: the three vehicle meters and one element they do not touch, all hidden.
  auto* hud = static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  hud->SetIsRoot(true);
  std::vector<ZOUIElement*> meters;
  for (const ZChar* name : {u"ZOUIVehicleRPMMeterHUD_1", u"ZOUIVehicleMiniMapHUD_1", u"ZOUIVehicleSpeedMeterHUD_1"})
  {
    auto* element = static_cast<ZOUIElement*>(ZFCreateObject(ZOUIElement::sClass, ZUID(name), hud, nullptr, nullptr, 0));
    hud->AddUIElement(element, -1);
    meters.push_back(element);
  }
  auto* other = static_cast<ZOUIElement*>(ZFCreateObject(ZOUIElement::sClass, ZUID(u"Other"), hud, nullptr, nullptr, 0));
  hud->AddUIElement(other, -1);
  // Everything starts hidden, so a meter found visible was shown by EnterVehicle, and the other
  // element staying hidden shows that the meters are picked by name.
  for (ZOUIElement* element : hud->mUIElements)
    element->mIsVisible = 0;
  hud->mIsVisible = 0;
  mBrain->mHUDScreen = hud;
  mBrain->EnterVehicle();
  EXPECT_EQ(hud->mIsVisible, 1);
  for (ZOUIElement* meter : meters)
    EXPECT_EQ(meter->mIsVisible, 1);
  EXPECT_EQ(other->mIsVisible, 0);
  EXPECT_EQ(mBrain->mIsDriving, 1);
  EXPECT_EQ(mPlayer->mMainEntity, vehicle);
  EXPECT_EQ(mBrain->mBody, vehicle);
  EXPECT_EQ(vehicle->mIsHandbrakeOn, 0);
  EXPECT_EQ(walker->mInvisible, 1);
  EXPECT_EQ(mBrain->mIsRunningTo, 0);
  // Driving starts with a level look. Getting out sets -5000 instead, about 27 degrees downward.
  EXPECT_EQ(mBrain->mLookRotation.mPitch, 0);
  EXPECT_TRUE(Near(mBrain->mInputDirection, ZCVector3(0.0f, 0.0f, 0.0f)));
  EXPECT_TRUE(Near(mBrain->mInputRotation, ZCVector3(0.0f, 0.0f, 0.0f)));
  EXPECT_TRUE(Near(walker->mDesiredVelocity, ZCVector3(0.0f, 0.0f, 0.0f)));
  EXPECT_EQ(walker->mXRotRate, 0.0f);

  // In the vehicle one press gets out at once; on foot the same button starts the run to the door.
  EXPECT_EQ(mBrain->HandleInput(0, 1000, EIET_Press, 1.0f), 0);
  EXPECT_EQ(mBrain->mIsDriving, 0);
  EXPECT_EQ(mPlayer->mMainEntity, walker);
  EXPECT_EQ(mBrain->mBody, walker);
  EXPECT_EQ(vehicle->mIsHandbrakeOn, 1);
  EXPECT_EQ(walker->mInvisible, 0);
  EXPECT_EQ(mBrain->mLookRotation.mPitch, -5000);
  for (ZOUIElement* meter : meters)
    EXPECT_EQ(meter->mIsVisible, 0);
  // Hidden before, during and after the drive: getting out, too, touches only the meters.
  EXPECT_EQ(other->mIsVisible, 0);
  // (0, 2, 0) turned a quarter is (2, 0, 0); z on the ground.
  EXPECT_TRUE(Near(walker->mLocation, ZCVector3(5.0f, 4.0f, 0.025f)));
  EXPECT_EQ(mBrain->mCameraMode, 2);
}

TEST_F(JeepWalkTest, WithoutAWalkerThePlayerStaysInTheVehicle)
{
  VehicleEntity* vehicle = MakeVehicle();
  mBrain->EnterVehicle();
  ASSERT_EQ(mPlayer->mMainEntity, vehicle);
  // With no walker to hand the player to, getting out is refused and the main entity stays valid.
  EXPECT_EQ(mBrain->HandleInput(0, 1000, EIET_Press, 1.0f), 0);
  EXPECT_EQ(mBrain->mIsDriving, 1);
  EXPECT_EQ(mPlayer->mMainEntity, vehicle);
  // Forced on foot to reach the planning branch, which must also cope with a missing walker and
  // start no run.
  mBrain->mIsDriving = 0;
  mBrain->HandleInput(0, 78, EIET_Press, 1.0f);
  EXPECT_EQ(mBrain->mIsRunningTo, 0);
}

TEST_F(JeepWalkTest, ARouteEmptiedWhileRunningEndsTheRun)
{
  MakeVehicle();
  MakeWalker(ZCVector3(10.0f, 0.0f, 0.0f));
  mBrain->HandleInput(0, 78, EIET_Press, 1.0f);
  // Puts the brain in a state planning does not produce: running with no point left. This must end
  // the run without counting as having reached the door, so the player is still on foot.
  mBrain->mRoutePoint.Clear();
  Frame();
  EXPECT_EQ(mBrain->mIsRunningTo, 0);
  EXPECT_EQ(mBrain->mIsDriving, 0);
}

TEST_F(JeepWalkTest, WithoutAMainEntityTheWalkingTickDoesNothing)
{
  MakeVehicle();
  MakeWalker(ZCVector3(10.0f, 0.0f, 0.0f));
  // The heading and the stick set below would otherwise turn the walker and the look, so unchanged
  // values show that the whole step was left out.
  mPlayer->mMainEntity = nullptr;
  mBrain->mHeading = ZCVector3(1.0f, 0.0f, 0.0f);
  mBrain->mRightStick = ZCVector2(30000.0f, 0.0f);
  const ZCEulerRot look = mBrain->mLookRotation;
  mBrain->UpdateAvatarNetStats();
  EXPECT_EQ(mBrain->mInputRotation.mX, 0.0f);
  EXPECT_EQ(mBrain->mLookRotation.mYaw, look.mYaw);
}

TEST_F(JeepWalkTest, BuildBodyMakesTheVehicleAndTheWalkerAndStartsOnFoot)
{
  // Not a template: the assertion.
  mBrain->mBody = nullptr;
  // BuildBody takes mBody as the template to copy. With none it reports the assertion and returns
  // without making anything.
  mBrain->BuildBody(ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  EXPECT_TRUE(SawFatal(u"mBody && mBody->IsTemplate()"));
  EXPECT_EQ(mPlayer->mMainEntity, nullptr);

  auto* vehicleTemplate = static_cast<VehicleEntity*>(
      ZFCreateObject(VehicleEntity::sClass, ZUID(u"JeepTemplate"), mUniverse, nullptr, nullptr, EOF_IsTemplate));
  vehicleTemplate->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  // No walker template: the player keeps the vehicle.
  mBrain->mBody = vehicleTemplate;
  mBrain->BuildBody(ZCVector3(1.0f, 2.0f, 3.0f), ZCEulerRot(0, 100, 0));
  ASSERT_NE(mBrain->mJeepEntity, nullptr);
  // The brain must drive a copy placed in the world, with the template itself left untouched.
  EXPECT_NE(static_cast<ZEEntity*>(mBrain->mJeepEntity), vehicleTemplate);
  EXPECT_TRUE(Near(mBrain->mJeepEntity->mLocation, ZCVector3(1.0f, 2.0f, 3.0f)));
  EXPECT_EQ(mBrain->mJeepEntity->mAvatar, mPlayer);
  EXPECT_EQ(mBrain->mPackageMan, nullptr);
  // Without a walker the build ends with the player in the vehicle, the same state as after
  // getting in.
  EXPECT_EQ(mBrain->mIsDriving, 1);
  EXPECT_EQ(mPlayer->mMainEntity, mBrain->mJeepEntity);

  auto* walkerTemplate = static_cast<PlayerPackageMan*>(
      ZFCreateObjectAtPath(PlayerPackageMan::sClass, u"PackageMan.PackageManTemplate", nullptr, nullptr, EOF_IsTemplate));
  ASSERT_NE(walkerTemplate, nullptr);
  walkerTemplate->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  // Differs from the 4 that MakeWalker uses, so finding 6 on the walker shows that it was made
  // from this template.
  walkerTemplate->mLandSpeed = 6.0f;
  // Set again because getting in has pointed mBody at the vehicle being driven, which is no
  // template and would raise the assertion.
  mBrain->mBody = vehicleTemplate;
  mBrain->BuildBody(ZCVector3(1.0f, 2.0f, 3.0f), ZCEulerRot(0, 100, 0));
  ASSERT_NE(mBrain->mPackageMan, nullptr);
  EXPECT_EQ(mBrain->mPackageMan->mLandSpeed, 6.0f);
  EXPECT_EQ(mBrain->mPackageMan->mAvatar, mPlayer);
  // The walker takes the vehicle's yaw, but its offset of 5 runs along the world's y: turned by
  // 100 units it would move x by about 0.05, well beyond the tolerance. Its height of 0.55 does
  // not follow the vehicle's 3.
  EXPECT_EQ(mBrain->mPackageMan->mRotation.mYaw, 100);
  // No chassis to stand beside: the walker stays where it was made.
  EXPECT_TRUE(Near(mBrain->mPackageMan->mLocation, ZCVector3(1.0f, 7.0f, 0.55f)));
  // The build ends as if the player had just got out: on foot, handbrake on, look tilted down.
  EXPECT_EQ(mBrain->mIsDriving, 0);
  EXPECT_EQ(mPlayer->mMainEntity, mBrain->mPackageMan);
  EXPECT_EQ(mBrain->mJeepEntity->mIsHandbrakeOn, 1);
  EXPECT_EQ(mBrain->mLookRotation.mPitch, -5000);
}

TEST_F(JeepWalkTest, TheAvatarLogicAsksOnlyAJeepBrainForTheBody)
{
  auto* logic = static_cast<JeepAvatarLogic*>(
      ZFCreateObject(JeepAvatarLogic::sClass, ZUID(), mUniverse, nullptr, nullptr, 0));
  auto* vehicleTemplate = static_cast<VehicleEntity*>(
      ZFCreateObject(VehicleEntity::sClass, ZUID(u"JeepTemplate"), mUniverse, nullptr, nullptr, EOF_IsTemplate));
  vehicleTemplate->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  mBrain->mBody = vehicleTemplate;
  logic->mAvatar = mPlayer;
  // The logic builds nothing itself but passes the location on to the brain of its mAvatar. There
  // is no walker template here, so the main entity is the vehicle.
  logic->SpawnMainEntity(ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  ASSERT_NE(mBrain->mJeepEntity, nullptr);
  EXPECT_EQ(mPlayer->mMainEntity, mBrain->mJeepEntity);
  EXPECT_EQ(static_cast<JeepAvatarLogicInterface*>(logic)->GetInterfaceOwner(), logic);

  // Another brain class: nothing is built.
  ZOAvatar* other = AddLocalPlayer(1);
  // The same logic now serves a player whose brain is of the default class, which has no body to
  // build, so the call must leave that player without a main entity.
  logic->mAvatar = other;
  logic->SpawnMainEntity(ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  EXPECT_EQ(other->mMainEntity, nullptr);
}
