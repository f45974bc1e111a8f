// D6 joints from joint info and their drives, the trace method, and wheel shapes with their
// suspension and tire functions, on the Bullet runtime through the adapter.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/PhysicsActors.h"
#include "engine/physics/PhysicsRuntime.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/io/IniCache.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/EngineTypesFixture.h"

namespace
{
// The fixture starts the physics engine for each test and gives it a scene of its own, so that no
// joint, wheel or gravity setting passes from one test to the next.
class JointWheelTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    // The base set-up goes first, and TearDown runs the same stages in reverse.
    ZTEngineTypesTest::SetUp();
    gIniCache.mFiles.Clear();
    // A responder that answers OK keeps a prompt during start-up from waiting for a user. It is
    // taken away again once the scene has been tried.
    ZFSetMessageBoxResponder([](const ZChar*, const ZChar*, uint32) { return int(EMBA_OK); });
    ZFSetUseExternalPhysicsEngine(1);
    ZPhInitPhysicsEngine();
    // The flag was set to 1 just above but is read again, because it may be 0 once the engine has
    // been initialised. Then mScene stays null and the test is skipped.
    if (gUseExternalPhysicsEngine)
      mScene = static_cast<ZUPhysicsScene*>(ZPhCreateScene());
    ZFSetMessageBoxResponder(nullptr);
    if (!mScene)
      GTEST_SKIP() << "no physics runtime in this build";
  }
  void TearDown() override
  {
    // TearDown also runs after a skip, so the scene and the SDK are each tested for null. The
    // scene has to go before the engine that made it is shut down.
    if (mScene)
      ZPhReleaseScene(mScene);
    if (gPhysicsSDK)
      ZPhShutdownPhysicsEngine();
    gUseExternalPhysicsEngine = 0;
    gIniCache.mFiles.Clear();
    ZTEngineTypesTest::TearDown();
  }
  // Makes a cube with half sides of 0.5, so one metre across. At density 100 a dynamic one has a
  // mass of 1 x 100 = 100. The shape and body descriptions are locals, so their pointers in the
  // actor description are good only during CreateActor.
  ZUPhysicsActor* Box(float inZ, bool inDynamic = true)
  {
    ZCPhysicsShapeDescription shape;
    shape.mDimensions = ZCVector3(0.5f, 0.5f, 0.5f);
    ZCPhysicsBodyDescription body;
    ZCPhysicsActorDescription actor;
    actor.mShapes = &shape;
    actor.mShapeCount = 1;
    // A null body makes the actor static; the ground of the wheel contact test is made this way.
    actor.mBody = inDynamic ? &body : nullptr;
    actor.mDensity = 100.0f;
    actor.mPosition = ZCVector3(0.0f, 0.0f, inZ);
    return mScene->CreateActor(actor);
  }
  // Reads the joint's state back out of the runtime, so the tests check what the joint holds and
  // not what was passed in. The pointer must come from ZPhCreateD6Joint, as the cast from void is
  // unchecked.
  static ZCPhysicsD6JointDescription Read(void* inJoint)
  {
    ZCPhysicsD6JointDescription description;
    static_cast<ZUPhysicsJoint*>(inJoint)->SaveToDescription(description);
    return description;
  }

  ZUPhysicsScene* mScene = nullptr;
};

TEST_F(JointWheelTest, JointInfoSetsMotionsAndLimits)
{
  ZUPhysicsActor* a = Box(0.0f);
  ZCPhysicsJointInfo info;
  // The sign of a limit picks the motion: below zero is free, zero is locked and above zero is
  // limited to that value. The six values here cover each choice for translation, and free and
  // limited for rotation.
  info.mXTranslationLimit = -1.0f;
  info.mYTranslationLimit = 0.0f;
  info.mZTranslationLimit = 2.0f;
  info.mXTwistDegreeLimit = 30.0f;
  info.mSwing1DegreeLimit = -5.0f;
  info.mSwing2DegreeLimit = 45.0f;
  info.mLocalAnchor[1] = ZCVector3(0, 0, 3);
  void* joint = ZPhCreateD6Joint(mScene, nullptr, a, info);
  ASSERT_NE(joint, nullptr);
  const ZCPhysicsD6JointDescription d = Read(joint);
  EXPECT_EQ(d.mXMotion, EPD6M_Free);
  EXPECT_EQ(d.mYMotion, EPD6M_Locked);
  EXPECT_EQ(d.mZMotion, EPD6M_Limited);
  // Z is the one limited translation, so its 2.0 becomes the joint's linear limit.
  EXPECT_EQ(d.mLinearLimit.mValue, 2.0f);
  EXPECT_EQ(d.mTwistMotion, EPD6M_Limited);
  EXPECT_EQ(d.mSwing1Motion, EPD6M_Free);
  EXPECT_EQ(d.mSwing2Motion, EPD6M_Limited);
  // Limits are given in degrees and kept in radians: 30 x 0.017453292 is about 0.5236. The single
  // twist limit is spread evenly to both sides, from -0.5236 to 0.5236.
  EXPECT_FLOAT_EQ(d.mTwistLimitHigh.mValue, 30.0f * 0.017453292f);
  EXPECT_FLOAT_EQ(d.mTwistLimitLow.mValue, -30.0f * 0.017453292f);
  EXPECT_FLOAT_EQ(d.mSwing2Limit.mValue, 45.0f * 0.017453292f);
  // A null first actor ties the joint to the world; index 1 in the actors and in the anchors both
  // belong to the second actor.
  EXPECT_EQ(d.mActors[0], nullptr);
  EXPECT_EQ(d.mActors[1], a);
  EXPECT_TRUE(d.mLocalAnchor[1].IsAlmostEqual(ZCVector3(0, 0, 3)));
  EXPECT_EQ(static_cast<ZUPhysicsJoint*>(joint)->GetScene(), mScene);
  ZPhReleaseJoint(joint);
}

// With gravity, a body joined to the world with y locked is pulled along y and stays.
TEST_F(JointWheelTest, AJointLockedOnYHoldsUnderAPull)
{
  // Gravity is set to zero, which leaves the force added in the loop as the one outside pull on
  // the pair.
  mScene->SetGravity(ZCVector3(0, 0, 0));
  ZUPhysicsActor* a = Box(0.0f);
  ZUPhysicsActor* b = Box(0.0f);
  // The second box is moved before the joint is made, so the pair starts 2 m apart on x and level
  // on y.
  b->SetGlobalPosition(ZCVector3(2, 0, 0));
  ZCPhysicsJointInfo info;
  info.mXTranslationLimit = -1.0f;
  info.mYTranslationLimit = 0.0f;
  info.mZTranslationLimit = -1.0f;
  info.mXTwistDegreeLimit = -1.0f;
  info.mSwing1DegreeLimit = -1.0f;
  info.mSwing2DegreeLimit = -1.0f;
  // No scene is passed here; the two actors are enough to make the joint.
  void* joint = ZPhCreateD6Joint(nullptr, a, b, info);
  ASSERT_NE(joint, nullptr);
  for (int i = 0; i < 120; ++i)
  {
    // The pull along the locked y is fifty times the one along the free x, so a weak lock would
    // show. The force is added again before each step.
    ZPhAddActorForce(b, ZCVector3(10, 500, 0));
    ZPhStepSceneBlocking(mScene, 1.0f / 60.0f);
  }
  ZCVector3 pa, pb;
  ZPhGetActorGlobalPosition(a, pa);
  ZPhGetActorGlobalPosition(b, pb);
  // Both bodies are dynamic and may move along y together, so the test compares their difference
  // and not a fixed place.
  EXPECT_NEAR(pb.mY - pa.mY, 0.0f, 0.01f);
  // A force of 10 on a mass of 100 gives 0.1 m/s2, which over 2 s is about 0.2 m. That takes x
  // from 2 to near 2.2, well past the bound.
  EXPECT_GT(pb.mX, 2.05f);  // x is free
  ZPhReleaseJoint(joint);
}

// A world joint free on every axis with a linear drive: the body is pulled to the drive
// position, then to a new one set between steps (the drives reach the constraint at each step).
TEST_F(JointWheelTest, ALinearDrivePullsTheBodyToItsPosition)
{
  mScene->SetGravity(ZCVector3(0, 0, 0));
  ZUPhysicsActor* a = Box(0.0f);
  ZCPhysicsJointInfo info;
  info.mXTranslationLimit = info.mYTranslationLimit = info.mZTranslationLimit = -1.0f;
  info.mXTwistDegreeLimit = info.mSwing1DegreeLimit = info.mSwing2DegreeLimit = -1.0f;
  void* joint = ZPhCreateD6Joint(mScene, nullptr, a, info);
  ASSERT_NE(joint, nullptr);
  // Spring and damping are scaled by the mass, so the motion does not depend on how heavy the box
  // is. With 400 and 40 per unit of mass the drive is critically damped, since 2 x sqrt(400) = 40,
  // and it settles without swinging past the target.
  const float mass = ZPhGetActorMass(a);
  // The second target changes y and z and keeps x, which shows that a new drive position is taken
  // up by a joint already in use.
  const ZCVector3 targets[] = {ZCVector3(2, 0, 0), ZCVector3(2, -1, 1)};
  for (const ZCVector3& target : targets)
  {
    // The 120 steps last 2 s, some forty times the drive's time constant of 1/20 s, so the body
    // has settled when it is read.
    for (int i = 0; i < 120; ++i)
    {
      ZPhSetJointLinearDrive(joint, mass * 400.0f, mass * 40.0f, mass * 400.0f, mass * 40.0f, mass * 400.0f,
                             mass * 40.0f);
      ZPhSetJointDrivePosition(joint, target);
      ZPhStepSceneBlocking(mScene, 1.0f / 60.0f);
    }
    ZCVector3 position;
    ZPhGetActorGlobalPosition(a, position);
    EXPECT_NEAR(position.mX, target.mX, 0.05f);
    EXPECT_NEAR(position.mY, target.mY, 0.05f);
    EXPECT_NEAR(position.mZ, target.mZ, 0.05f);
  }
  ZPhReleaseJoint(joint);
}

// Both springs above zero select the slerp drive; with one above zero, that one alone is driven.
// Zero and negative springs drive nothing. One joint serves all the cases, so a slerp flag left
// over from the second would fail the third.
TEST_F(JointWheelTest, AngularDriveChoosesSlerpSwingOrTwist)
{
  ZUPhysicsActor* a = Box(0.0f);
  void* joint = ZPhCreateD6Joint(mScene, a, nullptr, ZCPhysicsJointInfo());
  ASSERT_NE(joint, nullptr);
  struct Case
  {
    float mSwing;
    float mTwist;
    bool mSlerp;
    uint32 mSwingType;
    uint32 mTwistType;
  };
  const Case cases[] = {
      {0.0f, 5.0f, false, 0, kPhysicsD6DrivePosition},
      {5.0f, 5.0f, true, 0, 0},
      {5.0f, 0.0f, false, kPhysicsD6DrivePosition, 0},
      {0.0f, 0.0f, false, 0, 0},
      {-1.0f, -1.0f, false, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "swing " << c.mSwing << " twist " << c.mTwist);
    ZPhSetJointAngularDrive(joint, c.mSwing, 2.0f, c.mTwist, 1.0f);
    const ZCPhysicsD6JointDescription d = Read(joint);
    EXPECT_EQ((d.mFlags & kPhysicsD6SlerpDrive) != 0, c.mSlerp);
    EXPECT_EQ(d.mSlerpDrive.mDriveType, c.mSlerp ? kPhysicsD6DrivePosition : 0u);
    EXPECT_EQ(d.mSwingDrive.mDriveType, c.mSwingType);
    EXPECT_EQ(d.mTwistDrive.mDriveType, c.mTwistType);
    // The spring values are stored as given even when the drive type is 0, so only the type and
    // the flag tell whether a drive acts.
    EXPECT_EQ(d.mSwingDrive.mSpring, c.mSwing);
    EXPECT_EQ(d.mSlerpDrive.mSpring, c.mSwing);
    EXPECT_EQ(d.mTwistDrive.mSpring, c.mTwist);
    EXPECT_EQ(d.mTwistDrive.mDamping, 1.0f);
  }
  // The arguments are spring and damping pairs for x, y and z. Damping alone does not switch a
  // drive on: y has 9 with a zero spring and stays off, as does z with its negative spring.
  ZPhSetJointLinearDrive(joint, 3.0f, 0.5f, 0.0f, 9.0f, -2.0f, 1.0f);
  const ZCPhysicsD6JointDescription d = Read(joint);
  EXPECT_EQ(d.mXDrive.mDriveType, kPhysicsD6DrivePosition);
  EXPECT_EQ(d.mXDrive.mSpring, 3.0f);
  EXPECT_EQ(d.mXDrive.mDamping, 0.5f);
  EXPECT_EQ(d.mYDrive.mDriveType, 0u);
  EXPECT_EQ(d.mZDrive.mDriveType, 0u);
  ZPhSetJointDrivePosition(joint, ZCVector3(1, 2, 3));
  EXPECT_TRUE(Read(joint).mDrivePosition.IsAlmostEqual(ZCVector3(1, 2, 3)));
}

// Half turns make the trace negative: the quaternion comes from the largest diagonal element.
TEST_F(JointWheelTest, TheTraceMethodTurnsMatricesIntoQuaternions)
{
  struct Case
  {
    const char* mName;
    ZCMatrix mMatrix;
    ZCQuat mExpected;
  };
  // This is both the sine and the cosine of 45 degrees, half of the quarter turn. For that matrix
  // the trace is 1, so w = sqrt(1 + 1) / 2 = 0.7071.
  const float h = std::sqrt(0.5f);
  const Case cases[] = {
      {"identity", ZCMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), ZCQuat(0, 0, 0, 1)},
      {"quarter about z", ZCMatrix(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), ZCQuat(0, 0, h, h)},
      {"half about x", ZCMatrix(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1), ZCQuat(1, 0, 0, 0)},
      {"half about y", ZCMatrix(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1), ZCQuat(0, 1, 0, 0)},
      {"half about z", ZCMatrix(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), ZCQuat(0, 0, 1, 0)},
      // x and y tie: x is taken first.
      {"half about x = y", ZCMatrix(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1), ZCQuat(h, h, 0, 0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // A half turn has trace -1, which makes w zero and useless as a divisor; that is why another
    // element has to lead. The components are compared with their signs, so the negated quaternion
    // would fail although it is the same rotation.
    const ZCQuat q = ZFQuatFromMatrixTrace(c.mMatrix);
    EXPECT_NEAR(q.mX, c.mExpected.mX, 1e-5f);
    EXPECT_NEAR(q.mY, c.mExpected.mY, 1e-5f);
    EXPECT_NEAR(q.mZ, c.mExpected.mZ, 1e-5f);
    EXPECT_NEAR(q.mW, c.mExpected.mW, 1e-5f);
  }
}

TEST_F(JointWheelTest, SuspensionIsScaledByKAndTireFunctionsTakeTheirTenValues)
{
  ZUPhysicsActor* car = Box(5.0f);
  void* description = nullptr;
  ZCMatrix pose;
  pose.SetIdentity();
  // Element 11 is the z translation; the last check of the test reads it back as the shape's local
  // position.
  pose.mElements[11] = -0.5f;
  ZPhSetWheelShapeDescription(&description, pose, 0, 100.0f, 10.0f, 0.0f, 0.4f, 0.2f, 0.5f);
  ASSERT_NE(description, nullptr);
  // Each group of five is asymptote slip and value, extremum slip and value, then stiffness, with
  // the lateral group first. The stiffness factors here are 2 and 3.
  ZPhSetWheelDescriptionTireFunctions(description, 1, 2, 3, 4, 2, 6, 7, 8, 9, 3);
  const auto* made = static_cast<ZCPhysicsWheelShapeDescription*>(description);
  // Stiffness multiplies the description's current one (1,000,000 by default).
  EXPECT_EQ(made->mLateralTireForceFunction.mStiffnessFactor, 2000000.0f);
  EXPECT_EQ(made->mLongitudinalTireForceFunction.mStiffnessFactor, 3000000.0f);
  void* wheel = ZPhCreateActorShape(car, description);
  // The shape has been made and no longer needs the description, but the pointer in made is dead
  // from here on.
  ZPhFreeWheelShapeDescription(description);
  ASSERT_NE(wheel, nullptr);
  auto* runtimeWheel = static_cast<ZUPhysicsWheelShape*>(wheel);

  // The factor k scales spring, damper and target alike: 100, 10 and 0.1 become 300, 30 and 0.3.
  // The travel of 0.2 is kept as given.
  ZPhSetWheelSuspension(wheel, 0.4f, 0.2f, 100.0f, 10.0f, 0.1f);
  float spring, damper, target;
  runtimeWheel->GetSuspension(spring, damper, target);
  EXPECT_FLOAT_EQ(spring, 300.0f);  // k = (0.4 + 0.2) / 0.2 = 3
  EXPECT_FLOAT_EQ(damper, 30.0f);
  EXPECT_FLOAT_EQ(target, 0.3f);
  EXPECT_FLOAT_EQ(ZPhGetWheelSuspensionTravel(wheel), 0.2f);

  ZPhSetWheelTireFunctions(wheel, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
  const ZCPhysicsTireFunction lateral = runtimeWheel->GetLateralTireForceFunction();
  const ZCPhysicsTireFunction longitudinal = runtimeWheel->GetLongitudinalTireForceFunction();
  EXPECT_EQ(lateral.mExtremumSlip, 3.0f);
  EXPECT_EQ(lateral.mExtremumValue, 4.0f);
  EXPECT_EQ(lateral.mAsymptoteSlip, 1.0f);
  EXPECT_EQ(lateral.mAsymptoteValue, 2.0f);
  // On a finished wheel the factor 5 starts from 1,000,000 again. Had it multiplied the 2,000,000
  // set through the description, this would be 10,000,000.
  EXPECT_EQ(lateral.mStiffnessFactor, 5000000.0f);
  EXPECT_EQ(longitudinal.mExtremumSlip, 8.0f);
  EXPECT_EQ(longitudinal.mExtremumValue, 9.0f);
  EXPECT_EQ(longitudinal.mAsymptoteSlip, 6.0f);
  EXPECT_EQ(longitudinal.mAsymptoteValue, 7.0f);
  EXPECT_EQ(longitudinal.mStiffnessFactor, 10000000.0f);

  ZPhSetWheelRadius(wheel, 0.3f);
  EXPECT_EQ(ZPhGetWheelRadius(wheel), 0.3f);
  ZPhSetWheelSteerAngle(wheel, 0.25f);
  EXPECT_EQ(ZPhGetWheelSteerAngle(wheel), 0.25f);
  ZCVector3 local;
  EXPECT_TRUE(ZPhGetShapeLocalPosition(wheel, local).IsAlmostEqual(ZCVector3(0, 0, -0.5f)));
}

TEST_F(JointWheelTest, AWheelOnTheGroundReportsItsContact)
{
  // The ground's top lies at z = -0.5 + 0.5 = 0 and the car's underside at 0.3. The wheel's 0.3
  // and 0.5 add up to 0.8, the height of the car's centre.
  ZUPhysicsActor* ground = Box(-0.5f, false);
  ZUPhysicsActor* car = Box(0.8f);
  void* description = nullptr;
  ZCMatrix pose;
  pose.SetIdentity();
  ZPhSetWheelShapeDescription(&description, pose, 0, 20000.0f, 2000.0f, 0.0f, 0.3f, 0.5f, 1.0f);
  void* wheel = ZPhCreateActorShape(car, description);
  ZPhFreeWheelShapeDescription(description);
  ASSERT_NE(wheel, nullptr);
  void* contact = nullptr;
  EXPECT_EQ(ZPhGetWheelContact(wheel, &contact), nullptr);  // not stepped yet
  // The caller frees the contact data, here even though no touched shape was returned.
  ZFFree(contact);
  // Ten steps last 1/6 s. Even in free fall the car would drop only about 0.14 m, less than its
  // 0.3 m of clearance, so the contact must come from the wheel and not from the box.
  for (int i = 0; i < 10; ++i)
    ZPhStepSceneBlocking(mScene, 1.0f / 60.0f);
  // Cleared so that the check below proves that this second call filled it.
  contact = nullptr;
  void* touched = ZPhGetWheelContact(wheel, &contact);
  ASSERT_NE(touched, nullptr);
  ASSERT_NE(contact, nullptr);
  EXPECT_GT(static_cast<ZCPhysicsWheelContactData*>(contact)->mContactForce, 0.0f);
  EXPECT_NEAR(static_cast<ZCPhysicsWheelContactData*>(contact)->mContactNormal.mZ, 1.0f, 1e-3f);
  ZFFree(contact);
  EXPECT_EQ(ZPhGetWheelContactActor(wheel), ground);
  ZPhSetWheelMotorTorque(wheel, 0.0f);
  ZPhSetWheelBrakeTorque(wheel, 10.0f);
  // No step runs after the torques are set, so this is still the speed from the ten steps, in
  // which nothing turned the wheel.
  EXPECT_EQ(ZPhGetWheelAxleSpeed(wheel), 0.0f);
}
}  // namespace
