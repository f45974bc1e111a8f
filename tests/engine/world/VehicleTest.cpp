// The wheeled vehicle. On the Bullet runtime: a car built on a skinned donk's chassis actor drives
// off under throttle and shifts up, turns under steering, stops under the handbrake, publishes
// wheel 1's speed, poses its wheel bones from its wheels and gives its records back when deleted.
// On hand-built wheels: the torque split, the gearbox's limits, the steering's return and speed
// curve, the descriptions' checks with their texts, and the faults mended (no driven wheel, a
// torque curve that cannot be evaluated).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/mesh/BonePhysics.h"
#include "engine/mesh/SkinnedMesh.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/mesh/Substance.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/PhysicsActors.h"
#include "engine/physics/PhysicsRuntime.h"
#include "engine/world/VehicleEntity.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/physics/FakePhysicsRuntime.h"
#include "tests/engine/physics/PhysicsRuntimeSupport.h"
#include "tests/engine/world/VehicleTestSupport.h"
#include "tests/engine/world/WorldFixture.h"

namespace
{
constexpr float kStep = 1.0f / 60.0f;

class VehicleTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    gIniCache.mFiles.Clear();
    mSavedFrameTime = gFrameDeltaTime;
    gFrameDeltaTime = kStep;
    if (!ZTStartPhysicsRuntime())
      GTEST_SKIP() << "no physics runtime in this build";
    gPhysicsNoSubstanceLogged = true;
    mUniverse->mPhysicsEnvironment = ZPhCreateScene();
    ASSERT_NE(mUniverse->mPhysicsEnvironment, nullptr);
    mScene = static_cast<ZUPhysicsScene*>(mUniverse->mPhysicsEnvironment);
  }
  void TearDown() override
  {
    if (mDonk)
      mDonk->RemoveFromPhysics();
    ZTStopPhysicsRuntime(mUniverse ? &mUniverse->mPhysicsEnvironment : nullptr);
    gIniCache.mFiles.Clear();
    gFrameDeltaTime = mSavedFrameTime;
    ZTWorldTest::TearDown();
  }

  // A static slab whose top is at z 0, inHalfX long each way of inCentreX.
  void Ground(float inCentreX = 0.0f, float inHalfX = 500.0f)
  {
    ZCPhysicsShapeDescription shape;
    shape.mDimensions = ZCVector3(inHalfX, 500.0f, 0.5f);
    ZCPhysicsActorDescription actor;
    actor.mShapes = &shape;
    actor.mShapeCount = 1;
    actor.mPosition = ZCVector3(inCentreX, 0.0f, -0.5f);
    ASSERT_NE(mScene->CreateActor(actor), nullptr);
  }

  VehicleEntity* MakeCar(const ZCVector3& inLocation)
  {
    VehicleEntity* car = ZTMakeVehicleEntity(mUniverse, inLocation);
    mDonk = static_cast<ZOSkinnedMeshDonk*>(car->mMainDonk);
    return car;
  }

  // A rear-wheel-drive automatic on the ground, settled on its wheels.
  VehicleEntity* SettledCar()
  {
    Ground();
    VehicleEntity* car = MakeCar(ZCVector3(0.0f, 0.0f, 1.0f));
    car->ReleaseHandbrake();
    car->CreateVehicle(ZCVector3(0.0f, 0.0f, 1.0f), 0, 1, 1, 0);
    EXPECT_NE(car->mVehicle, nullptr);
    Run(car, 60);
    return car;
  }

  void Run(VehicleEntity* ioCar, int32 inFrames)
  {
    for (int32 i = 0; i < inFrames; ++i)
    {
      ioCar->Tick();
      ZPhStepSceneBlocking(mScene, kStep);
    }
  }

  static ZCVector3 Velocity(VehicleEntity* inCar)
  {
    ZCVector3 v;
    return ZPhGetActorLinearVelocity(inCar->mVehicle->mBodyActor, v);
  }
  static ZCVector3 Heading(VehicleEntity* inCar)
  {
    ZCMatrix orientation;
    ZPhGetActorGlobalOrientation(inCar->mVehicle->mBodyActor, orientation);
    return orientation.GetAxis(0);
  }

  ZUPhysicsScene* mScene = nullptr;
  ZOSkinnedMeshDonk* mDonk = nullptr;
  float mSavedFrameTime = 0.0f;
};

TEST_F(VehicleTest, AVehicleDonkMakesOnlyTheChassisActorAndAFreeWorldJoint)
{
  MakeCar(ZCVector3(0.0f, 0.0f, 1.0f));
  ASSERT_EQ(mDonk->mPhActors.GetLength(), 1);
  ASSERT_NE(mDonk->mPhActors[0], nullptr);
  ASSERT_EQ(mDonk->mPhJoints.GetLength(), 1);
  // No motor joints although the donk asks for them.
  EXPECT_TRUE(mDonk->mPhBoneToWorldJoints.IsEmpty());
  // The joint is rewritten in the bone physics itself.
  const ZCPhysicsJointInfo& info = mDonk->mSkinnedMesh->mBonePhysics->mJoints[0].mJointInfo;
  for (float limit : {info.mXTranslationLimit, info.mYTranslationLimit, info.mZTranslationLimit,
                      info.mXTwistDegreeLimit, info.mSwing1DegreeLimit, info.mSwing2DegreeLimit})
    EXPECT_EQ(limit, -1.0f);
  EXPECT_TRUE(info.mLocalAnchor[1].IsAlmostEqual(ZCVector3(0.0f, 0.0f, 0.0f)));
  for (int32 side = 0; side < 2; ++side)
  {
    EXPECT_TRUE(info.mLocalAxis[side].IsAlmostEqual(ZCVector3(0.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(info.mLocalNormal[side].IsAlmostEqual(ZCVector3(1.0f, 0.0f, 0.0f)));
  }
  ZCPhysicsD6JointDescription made;
  static_cast<ZUPhysicsJoint*>(mDonk->mPhJoints[0])->SaveToDescription(made);
  EXPECT_EQ(made.mActors[0], mDonk->mPhActors[0]);
  EXPECT_EQ(made.mActors[1], nullptr);
  EXPECT_EQ(made.mXMotion, EPD6M_Free);
  EXPECT_EQ(made.mTwistMotion, EPD6M_Free);
  // Gravity is still the donk's to switch off.
  EXPECT_FALSE(static_cast<ZUPhysicsActor*>(mDonk->mPhActors[0])->ReadBodyFlag(kPhysicsBodyDisableGravity));
  mDonk->RemoveFromPhysics();
  mDonk->mShouldIgnoreGravity = 1;
  mDonk->AddToPhysics();
  ASSERT_EQ(mDonk->mPhActors.GetLength(), 1);
  EXPECT_TRUE(static_cast<ZUPhysicsActor*>(mDonk->mPhActors[0])->ReadBodyFlag(kPhysicsBodyDisableGravity));
  EXPECT_TRUE(mDonk->mPhBoneToWorldJoints.IsEmpty());
}

TEST_F(VehicleTest, ThrottleSpeedsTheCarUpAndTheAutomaticShiftsUp)
{
  VehicleEntity* car = SettledCar();
  ASSERT_NE(car->mVehicle, nullptr);
  ASSERT_EQ(car->mVehicle->mWheels.GetLength(), 4);
  // Front wheels steer, rear wheels brake and drive; all keep 0x100 and 0x200.
  const uint32 expected[4] = {WF_STEERABLE_INPUT | 0x300, WF_STEERABLE_INPUT | 0x300,
                              WF_HANDBRAKED | WF_DRIVEN | 0x300, WF_HANDBRAKED | WF_DRIVEN | 0x300};
  for (int32 i = 0; i < 4; ++i)
    EXPECT_EQ(car->mVehicle->mWheels[i]->mWheelFlags, expected[i]) << i;
  EXPECT_EQ(car->mVehicle->mVehicleGears->mCurGear, 1);
  EXPECT_NEAR(mScene->GetGravity().mZ, -29.8f, 1e-5f);
  EXPECT_LT(std::hypot(Velocity(car).mX, Velocity(car).mY), 0.1f);

  car->mDriveAmount = 1.0f;
  Run(car, 120);
  const ZCVector3 v = Velocity(car);
  EXPECT_GT(v.mX, 3.0f);
  EXPECT_LT(std::fabs(v.mY), 0.5f);
  EXPECT_GE(car->mVehicle->mVehicleGears->mCurGear, 2);
  EXPECT_GT(gVehicleRPM, 500.0f);

  // The published speed is wheel 1's, taken before the wheel turns on.
  car->Tick();
  void* wheel1 = car->mVehicle->mWheels[1]->mWheelShape;
  const float expectedMPH = std::fabs(ZPhGetWheelAxleSpeed(wheel1)) * 3600.0f * 0.4f * 0.0006213712f;
  EXPECT_NEAR(gVehicleSpeedMPH, expectedMPH, expectedMPH * 1e-4f);
  EXPECT_EQ(gVehicleSpeedMPH, car->mMPHFromWheels);
  // A free-rolling front wheel turns with the ground.
  EXPECT_NEAR(gVehicleSpeedMPH / 2.2369363f, Velocity(car).mX, 0.5f);
}

TEST_F(VehicleTest, TheEntityRidesWithItsChassisWhenPhysicsMovesTheBodyWholly)
{
  VehicleEntity* car = SettledCar();
  ASSERT_NE(car->mVehicle, nullptr);
  mDonk->SetPhysicsInfluence(1.0f);
  car->mDriveAmount = 1.0f;
  Run(car, 120);
  ZCVector3 chassis;
  ZPhGetActorGlobalPosition(car->mVehicle->mBodyActor, chassis);
  EXPECT_GT(chassis.mX, 1.0f);
  // The tick places the entity where the last step left the chassis.
  car->Tick();
  EXPECT_TRUE(car->mLocation.IsAlmostEqual(chassis, 1e-3f)) << car->mLocation.mX << " " << chassis.mX;
}

TEST_F(VehicleTest, SteeringTurnsTheCarAndTheHandbrakeStopsIt)
{
  VehicleEntity* car = SettledCar();
  ASSERT_NE(car->mVehicle, nullptr);
  car->mDriveAmount = 1.0f;
  Run(car, 60);
  ASSERT_GT(Velocity(car).mX, 2.0f);
  // Positive steering turns the front wheels toward -y: the car swings clockwise.
  car->mStrafeAmount = 1.0f;
  Run(car, 45);
  EXPECT_GT(car->mVehicle->mSteeringWheelState, 0.5f);
  EXPECT_LT(ZPhGetWheelSteerAngle(car->mVehicle->mWheels[0]->mWheelShape), -0.1f);
  EXPECT_LT(Heading(car).mY, -0.1f);

  car->mStrafeAmount = 0.0f;
  car->mDriveAmount = 0.0f;
  car->HandbrakeOn();
  // The rear wheels lock at once and the car slides to a stop.
  Run(car, 10);
  EXPECT_GT(std::hypot(Velocity(car).mX, Velocity(car).mY), 1.0f);
  for (int32 rear = 2; rear < 4; ++rear)
    EXPECT_EQ(ZPhGetWheelAxleSpeed(car->mVehicle->mWheels[rear]->mWheelShape), 0.0f) << rear;
  Run(car, 110);
  // Along the ground: the wheels' push shows as a step's worth of gravity in the vertical.
  const ZCVector3 v = Velocity(car);
  EXPECT_LT(std::hypot(v.mX, v.mY), 0.05f);
  EXPECT_EQ(car->mVehicle->mHandBrake, 1);
  car->HandbrakeOff();
  EXPECT_EQ(car->mIsHandbrakeOn, 0);
}

TEST_F(VehicleTest, WheelBonesFollowTheWheelsAndDeleteGivesTheVehicleBack)
{
  VehicleEntity* car = SettledCar();
  ASSERT_NE(car->mVehicle, nullptr);
  mDonk->mPhysicsInfluence = 1.0f;
  // With no frame time the axle angle stays, so the pose can be asked twice.
  gFrameDeltaTime = 0.0f;
  mDonk->UpdateBoneTransforms();
  for (int32 wheel = 0; wheel < 4; ++wheel)
  {
    ZCMatrix pose;
    car->GetWheelPose(pose, wheel);
    const ZCMatrix expected = mDonk->mWorldToObject * pose;
    EXPECT_TRUE(mDonk->mObjectSpaceBoneTransforms[wheel + 1].IsAlmostEqual(expected, 1e-4f)) << wheel;
    // The visible wheel sits near its hanging point, on the ground.
    ZCMatrix shape;
    ZPhGetShapeGlobalPose(car->mVehicle->mWheels[wheel]->mWheelShape, shape);
    EXPECT_NEAR(pose.GetTranslation().mX, shape.GetTranslation().mX, 0.05f) << wheel;
    EXPECT_NEAR(pose.GetTranslation().mZ, 0.4f, 0.1f) << wheel;
  }
  // The chassis bone follows its actor.
  ZCMatrix chassis;
  ZPhGetActorGlobalPose(mDonk->mPhActors[0], chassis);
  EXPECT_TRUE(mDonk->mObjectSpaceBoneTransforms[0].IsAlmostEqual(mDonk->mWorldToObject * chassis, 1e-4f));

  const uint16 carMaterial = ZPhGetMaterialIndex(car->mVehicle->mCarMaterial);
  ASSERT_NE(mScene->GetMaterialFromIndex(carMaterial), nullptr);
  // Destroyed and collected: the entity's Delete gives the car material back to the scene (and
  // the records to the memory manager, which the leak check sees).
  car->Destroy();
  mDonk = nullptr;
  mSpawnSector->Tick();
  ZFCollectGarbage();
  EXPECT_EQ(mScene->GetMaterialFromIndex(carMaterial), nullptr);
}

TEST_F(VehicleTest, AnEditedDescriptionReachesTheLiveVehicleOutsideTheEditor)
{
  Ground();
  VehicleEntity* car = MakeCar(ZCVector3(0.0f, 0.0f, 1.0f));
  car->CreateVehicle(ZCVector3(0.0f, 0.0f, 1.0f), 1, 1, 0, 1);
  ASSERT_NE(car->mVehicle, nullptr);
  // Kept flags: no 0x200; four-wheel drive, manual.
  EXPECT_EQ(car->mVehicle->mWheels[0]->mWheelFlags, WF_STEERABLE_INPUT | WF_DRIVEN | 0x100u);
  EXPECT_EQ(car->mVehicle->mVehicleGears->mIsAutoTrans, 0);
  void* wheel = car->mVehicle->mWheels[2]->mWheelShape;
  for (int32 editor = 1; editor >= 0; --editor)
  {
    SCOPED_TRACE(editor ? "in the editor" : "in play");
    gIsEditor = editor;
    car->mVehicleWheelDesc[2].mWheelRadius = 0.5f;
    car->mVehicleWheelDesc[2].mMaxBrakeForce = 3.0f;
    car->mVehicleMotorDesc.mMaxRpm = 7000.0f;
    car->mVehicleGearDesc.mIsAutoTransmission = 1;
    car->mVehicleDesc.mSteeringMaxAngle = 45.0f;
    car->OnMemberVarChanged(u"mVehicleWheelDesc");
    gIsEditor = 0;
    EXPECT_FLOAT_EQ(ZPhGetWheelRadius(wheel), editor ? 0.4f : 0.5f);
    EXPECT_EQ(car->mVehicle->mWheels[2]->mMaxBrakeForce, editor ? 10.0f : 3.0f);
    EXPECT_EQ(car->mVehicle->mVehicleMotor->mMaxRpm, editor ? 5000.0f : 7000.0f);
    EXPECT_EQ(car->mVehicle->mVehicleGears->mIsAutoTrans, editor ? 0 : 1);
    EXPECT_FLOAT_EQ(car->mVehicle->mSteeringMaxAngleRad, (editor ? 30.0f : 45.0f) * 0.017453292f);
  }
  // The suspension is scaled by k = (travel + radius) / travel as at creation.
  float spring, damper, target;
  static_cast<ZUPhysicsWheelShape*>(wheel)->GetSuspension(spring, damper, target);
  EXPECT_FLOAT_EQ(spring, 15000.0f * (0.3f + 0.5f) / 0.3f);
}

// Without the physics runtime (the shipped default) a level with a car still plays: the car is
// not built and nothing stops.
int32 sVehicleFatals = 0;

TEST_F(ZTWorldTest, WithoutThePhysicsRuntimeNoCarIsMadeAndNothingStops)
{
  ASSERT_EQ(gUseExternalPhysicsEngine, 0);
  sVehicleFatals = 0;
  ZFSetFatalErrorHook([](const ZChar*) { ++sVehicleFatals; });
  VehicleEntity* car = ZTMakeVehicleEntity(mUniverse, ZCVector3(0.0f, 0.0f, 1.0f));
  car->CreateVehicle(ZCVector3(0.0f, 0.0f, 1.0f), 0, 1, 1, 0);
  ZFSetFatalErrorHook(nullptr);
  EXPECT_EQ(car->mVehicle, nullptr);
  EXPECT_EQ(sVehicleFatals, 0);
}

// ---- On hand-built wheels ----

// A wheel whose contact the test sets and whose torques it reads.
class FakeWheel : public ZUPhysicsWheelShape
{
public:
  FakeWheel(ZUPhysicsActor* inActor, ZUPhysicsActor* inGround, const ZCVector3& inPosition)
      : mActor(inActor), mGround(inGround), mPosition(inPosition)
  {
  }
  EPhysicsShapeType GetType() const override { return EPST_Sphere; }
  ZUPhysicsActor* GetActor() const override { return mActor; }
  ZCVector3 GetLocalPosition() const override { return mPosition; }
  void SetRadius(float inRadius) override { mRadius = inRadius; }
  float GetRadius() const override { return mRadius; }
  void SetSuspensionTravel(float) override {}
  float GetSuspensionTravel() const override { return 0.3f; }
  void SetSuspension(float, float, float) override {}
  void GetSuspension(float& outSpring, float& outDamper, float& outTarget) const override
  {
    outSpring = outDamper = outTarget = 0.0f;
  }
  void SetLongitudinalTireForceFunction(const ZCPhysicsTireFunction&) override {}
  ZCPhysicsTireFunction GetLongitudinalTireForceFunction() const override { return ZCPhysicsTireFunction(); }
  void SetLateralTireForceFunction(const ZCPhysicsTireFunction&) override {}
  ZCPhysicsTireFunction GetLateralTireForceFunction() const override { return ZCPhysicsTireFunction(); }
  void SetMotorTorque(float inTorque) override { mMotorTorque = inTorque; }
  void SetBrakeTorque(float inTorque) override { mBrakeTorque = inTorque; }
  void SetSteerAngle(float inRadians) override { mSteer = inRadians; }
  float GetSteerAngle() const override { return mSteer; }
  float GetAxleSpeed() const override { return mAxleSpeed; }
  ZUPhysicsShape* GetContact(ZCPhysicsWheelContactData*) const override { return mTouching ? &mGroundShape : nullptr; }

  ZUPhysicsActor* mActor;
  ZUPhysicsActor* mGround;
  ZCVector3 mPosition;
  float mRadius = 0.4f;
  float mMotorTorque = 0.0f;
  float mBrakeTorque = 0.0f;
  float mSteer = 0.0f;
  float mAxleSpeed = 0.0f;
  bool mTouching = true;

private:
  class GroundShape : public ZUPhysicsShape
  {
  public:
    explicit GroundShape(ZUPhysicsActor* inActor) : mActor(inActor) {}
    EPhysicsShapeType GetType() const override { return EPST_Box; }
    ZUPhysicsActor* GetActor() const override { return mActor; }
    ZUPhysicsActor* mActor;
  };
  mutable GroundShape mGroundShape{mGround};
};

class VehicleRecordTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    mSavedFrameTime = gFrameDeltaTime;
    gFrameDeltaTime = kStep;
    mVehicle.mBodyActor = &mBody;
    for (int32 i = 0; i < 4; ++i)
    {
      mFakes.emplace_back(new FakeWheel(&mBody, &mGround, kZTVehicleWheelPositions[i]));
      mWheels[i].mWheelShape = mFakes.back().get();
      mWheels[i].mActor = &mBody;
      mWheels[i].mMaxBrakeForce = 2.0f;
      mVehicle.mWheels.Append(&mWheels[i]);
    }
    mMotor.mTorqueCurve = ZTFlatTorqueCurve(100.0f);
    mMotor.mMaxRpmToGearUp = 3000.0f;
    mMotor.mMinRpmToGearDown = 1000.0f;
    mMotor.mMinRpm = 800.0f;
    mMotor.mMaxRpm = 5000.0f;
    mGears.mNbForwardGears = 2;
    mGears.mForwardGearRatios.Append(3.0f);
    mGears.mForwardGearRatios.Append(1.5f);
    mGears.mBackwardGearRatio = -2.0f;
    mGears.mCurGear = 1;
    mVehicle.mVehicleMotor = &mMotor;
    mVehicle.mVehicleGears = &mGears;
    mVehicle.mDifferentialRatio = 2.0f;
    mVehicle.mTransmissionEfficiency = 0.5f;
    mVehicle.mAdjustedSteeringMaxAngleRad = 1.0f;
    mVehicle.mAdjustedSteeringDelta = 1.0f;
  }
  void TearDown() override
  {
    // The records are the test's own.
    mVehicle.mWheels.Clear();
    gFrameDeltaTime = mSavedFrameTime;
    ZTWorldTest::TearDown();
  }
  FakeWheel& Fake(int32 inWheel) { return *mFakes[inWheel]; }

  ZTFakePhysicsActor mBody{nullptr};
  ZTFakePhysicsActor mGround{nullptr};
  std::vector<std::unique_ptr<FakeWheel>> mFakes;
  VehicleWheel mWheels[4];
  VehicleMotor mMotor;
  VehicleGears mGears;
  Vehicle mVehicle;
  float mSavedFrameTime = 0.0f;
};

TEST_F(VehicleRecordTest, MotorTorqueIsSharedByTheGroundedDrivenWheels)
{
  struct Case
  {
    const char* mName;
    uint32 mDriven;    // wheels with WF_DRIVEN, a bit each
    uint32 mAirborne;  // wheels without contact
    int32 mHandBrake;
    float mShare;      // of the drive torque D for each grounded driven wheel
  };
  const Case cases[] = {
      {"four driven, all down", 0xF, 0x0, 0, 1.0f / 4.0f / 4.0f},
      {"four driven, two airborne", 0xF, 0x3, 0, 0.75f / 4.0f / 2.0f},
      {"four driven, one airborne", 0xF, 0x1, 0, 0.5f / 4.0f / 3.0f},
      {"rear driven", 0xC, 0x0, 0, 1.0f / 4.0f / 2.0f},
      // Handbraked driven wheels leave the count of all wheels and drive nothing.
      {"four driven, handbrake on the rear", 0xF, 0x0, 1, 1.0f / 2.0f / 2.0f},
      {"rear driven under the handbrake", 0xC, 0x0, 1, 0.0f},
      {"rear driven, both airborne", 0xC, 0xC, 0, 0.0f},
  };
  const float d = 100.0f * 3.0f * 2.0f * 0.5f;  // curve x gear 1 x differential x efficiency
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    for (int32 i = 0; i < 4; ++i)
    {
      mWheels[i].mWheelFlags = ((c.mDriven >> i) & 1 ? uint32(WF_DRIVEN) : 0u) | (i >= 2 ? uint32(WF_HANDBRAKED) : 0u);
      Fake(i).mTouching = !((c.mAirborne >> i) & 1);
      Fake(i).mMotorTorque = -1.0f;
    }
    mGears.mCurGear = 1;
    mMotor.mRpm = 0.0f;
    mVehicle.Control(0.0f, 1.0f, c.mHandBrake);
    mVehicle.Update(kStep);
    for (int32 i = 0; i < 4; ++i)
    {
      const bool driven = (c.mDriven >> i) & 1;
      // Every driven wheel is given the share, airborne or braked ones too.
      if (!driven)
        EXPECT_EQ(Fake(i).mMotorTorque, -1.0f) << i;  // never set
      else
        EXPECT_NEAR(Fake(i).mMotorTorque, c.mShare * d, 1e-3f) << i;
      // The handbrake holds the rear wheels at 700 x their brake force; the pedal is never pressed.
      EXPECT_EQ(Fake(i).mBrakeTorque, c.mHandBrake && i >= 2 ? 2.0f * 700.0f : 0.0f) << i;
    }
  }
}

TEST_F(VehicleRecordTest, GearboxLimitsAndTheTorqueInEachGear)
{
  for (int32 i = 0; i < 4; ++i)
    mWheels[i].mWheelFlags = i >= 2 ? uint32(WF_DRIVEN) : 0u;
  mVehicle.mAccelerationPedal = 1.0f;
  // Automatic in gear 1 with the engine idle: never down to neutral or reverse.
  mGears.mIsAutoTrans = 1;
  mMotor.mRpm = 0.0f;
  mVehicle.MotorStep(0.0f);
  EXPECT_EQ(mGears.mCurGear, 1);
  // Above the shift-up speed it goes up once a step, never past the top.
  mMotor.mRpm = 4000.0f;
  mVehicle.MotorStep(1000.0f);
  EXPECT_EQ(mGears.mCurGear, 2);
  mMotor.mRpm = 4000.0f;
  mVehicle.MotorStep(1000.0f);
  EXPECT_EQ(mGears.mCurGear, 2);

  // Manual: down from 1 to neutral, then reverse, and no further.
  VehicleEntity* car = ZFCreateObjectOfClass<VehicleEntity>(ZUID(), mSpawnSector);
  car->mVehicle = &mVehicle;
  mGears.mIsAutoTrans = 0;
  mGears.mCurGear = 1;
  struct Step
  {
    int32 mGear;
    float mTorque;  // at wheel speed 100 rpm, full pedal
  };
  const Step steps[] = {{0, 0.0f}, {-1, 100.0f * -2.0f * 2.0f * 0.5f}, {-1, 100.0f * -2.0f * 2.0f * 0.5f}};
  for (const Step& step : steps)
  {
    car->GearDown();
    EXPECT_EQ(mGears.mCurGear, step.mGear);
    EXPECT_NEAR(mVehicle.DriveTorque(100.0f), step.mTorque, 1e-3f) << step.mGear;
  }
  car->GearUp();
  car->GearUp();
  car->GearUp();
  car->GearUp();
  EXPECT_EQ(mGears.mCurGear, 2);
  // Toggling to automatic from neutral or reverse starts in gear 1.
  mGears.mCurGear = -1;
  EXPECT_EQ(car->ToggleTransmission(), 1);
  EXPECT_EQ(mGears.mCurGear, 1);
  car->GearDown();  // automatic: no manual shifting
  EXPECT_EQ(mGears.mCurGear, 1);
  car->mVehicle = nullptr;
}

TEST_F(VehicleRecordTest, SteeringReturnsToCentreAndNarrowsWithSpeed)
{
  // No input returns the state at 2.4 x state per second.
  mVehicle.mSteeringWheelState = 0.5f;
  gFrameDeltaTime = 0.01f;
  mVehicle.Control(0.0f, 0.0f, 0);
  EXPECT_NEAR(mVehicle.mSteeringWheelState, 0.5f - 2.4f * 0.5f * 0.01f, 1e-6f);
  mVehicle.mSteeringWheelState = -0.5f;
  mVehicle.Control(0.0f, 0.0f, 0);
  EXPECT_NEAR(mVehicle.mSteeringWheelState, -0.5f + 2.4f * 0.5f * 0.01f, 1e-6f);
  // Input moves it toward the input, never past 1.
  mVehicle.mSteeringWheelState = 0.0f;
  mVehicle.mAdjustedSteeringDelta = 100.0f;
  mVehicle.Control(1.0f, 0.0f, 0);
  EXPECT_EQ(mVehicle.mSteeringWheelState, 1.0f);

  // The speed curve: at 150 mph with the curve point at 50 mph and scalar 0.3, about 0.335 of the
  // largest angle; the steering speed grows toward delta + 1.
  struct Case
  {
    float mMPH;
    float mFactor;
    float mDelta;
  };
  const Case cases[] = {{0.0f, 1.0f, 0.5f}, {150.0f, 0.33485f, 0.5f + 1.0f - std::exp(-1.5f)}, {1000.0f, 0.3f, 1.5f}};
  for (const Case& c : cases)
  {
    EXPECT_NEAR(Vehicle::SteeringAngleFactor(c.mMPH, 50.0f, 0.3f), c.mFactor, 1e-4f) << c.mMPH;
    EXPECT_NEAR(Vehicle::SteeringDelta(c.mMPH, 0.5f), c.mDelta, 1e-4f) << c.mMPH;
  }
}

TEST_F(VehicleRecordTest, NoDrivenWheelAndAnUnevaluableCurveGiveNothing)
{
  for (int32 i = 0; i < 4; ++i)
  {
    mWheels[i].mWheelFlags = 0;
    Fake(i).mAxleSpeed = 50.0f;
  }
  EXPECT_EQ(mVehicle.GetDrivenWheelRPM(), 0.0f);
  EXPECT_EQ(mVehicle.MotorStep(mVehicle.GetDrivenWheelRPM()), 800.0f);  // the idle speed
  mWheels[3].mWheelFlags = WF_DRIVEN;
  EXPECT_NEAR(mVehicle.GetDrivenWheelRPM(), 50.0f / 6.2831853f * 60.0f, 1e-2f);

  ZTestLogCapture log;
  mVehicle.mAccelerationPedal = 1.0f;
  mMotor.mTorqueCurve.mCurveData.Clear();
  EXPECT_EQ(mVehicle.DriveTorque(100.0f), 0.0f);
  mMotor.mTorqueCurve = ZTFlatTorqueCurve(100.0f);
  mMotor.mTorqueCurve.mCurveData[0].mInterpolationType = 7;
  EXPECT_EQ(mVehicle.DriveTorque(100.0f), 0.0f);
  // Without a motor the motor force drives.
  mVehicle.mVehicleMotor = nullptr;
  mVehicle.mMotorForce = 40.0f;
  mVehicle.mAccelerationPedal = -0.5f;
  EXPECT_EQ(mVehicle.DriveTorque(100.0f), -20.0f);
  EXPECT_EQ(mVehicle.MotorStep(100.0f), 3.0f * 2.0f * 100.0f);
}

TEST_F(VehicleRecordTest, DescriptionChecksLogTheirTexts)
{
  struct Case
  {
    const char* mName;
    void (*mBreak)(VehicleWheelDesc&, VehicleMotorDesc&, VehicleGearDesc&);
    int32 mWhich;  // 0 wheel, 1 motor, 2 gears
    const char16_t* mLine;
  };
  const Case cases[] = {
      {"approximation 2", [](VehicleWheelDesc& w, VehicleMotorDesc&, VehicleGearDesc&) { w.mWheelApproximation = 2; }, 0,
       u"Error!!! mWheelApproximation must be either 0 or bigger than 3\n"},
      {"both steering kinds",
       [](VehicleWheelDesc& w, VehicleMotorDesc&, VehicleGearDesc&) { w.mWheelFlags = WF_STEERABLE_AUTO | WF_STEERABLE_INPUT; },
       0, u"Error!!! WF_STEERABLE_AUTO and WF_STEERABLE_INPUT not permitted at the same time\n"},
      {"empty curve", [](VehicleWheelDesc&, VehicleMotorDesc& m, VehicleGearDesc&) { m.mTorqueCurve.mCurveData.Clear(); },
       1, u"Error!!! VehicleMotorDesc::isValid(): Empty TorqueCurve\n"},
      {"shift range",
       [](VehicleWheelDesc&, VehicleMotorDesc& m, VehicleGearDesc&)
       {
         m.mMaxRpmToGearUp = 900.0f;
         m.mMinRpmToGearDown = 1000.5f;
       },
       1, u"Error!!! VehicleMotorDesc::isValid(): mMaxRpmToGearUp (900.000) is smaller than mMinRpmToGearDown (1000.500)\n"},
      {"more gears than ratios", [](VehicleWheelDesc&, VehicleMotorDesc&, VehicleGearDesc& g) { g.mNbForwardGears = 3; },
       2, u"Error!!! VehicleGearDesc::isValid(): mNbForwardGears(3) is bigger than max (2)\n"},
      {"no gears", [](VehicleWheelDesc&, VehicleMotorDesc&, VehicleGearDesc& g) { g.mNbForwardGears = 0; }, 2,
       u"Error!!! VehicleGearDesc::isValid(): mNbForwardGears(0) smaller or equal 0\n"},
      {"forward reverse", [](VehicleWheelDesc&, VehicleMotorDesc&, VehicleGearDesc& g) { g.mBackwardGearRatio = 1.25f; },
       2, u"Error!!! NxVehilceGearDesc::isValid(): mBackwardGearRatio(1.250) is bigger than 0, make it negative\n"},
      {"negative forward ratio",
       [](VehicleWheelDesc&, VehicleMotorDesc&, VehicleGearDesc& g) { g.mForwardGearRatios[1] = -0.5f; }, 2,
       u"Error!!! NxVehilceGearDesc::isValid(): mForwardGearRatios[1] (-0.500) has value smaller 0\n"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    VehicleWheelDesc wheel;
    VehicleMotorDesc motor;
    motor.mTorqueCurve = ZTFlatTorqueCurve(1.0f);
    motor.mMaxRpmToGearUp = 2000.0f;
    motor.mMinRpmToGearDown = 1000.0f;
    VehicleGearDesc gears;
    gears.mNbForwardGears = 2;
    gears.mForwardGearRatios.Append(2.0f);
    gears.mForwardGearRatios.Append(1.0f);
    gears.mBackwardGearRatio = -1.0f;
    EXPECT_TRUE(wheel.IsValid() && motor.IsValid() && gears.IsValid());
    ZTestLogCapture log;
    c.mBreak(wheel, motor, gears);
    const bool valid = c.mWhich == 0 ? wheel.IsValid() : (c.mWhich == 1 ? motor.IsValid() : gears.IsValid());
    EXPECT_FALSE(valid);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], c.mLine) << ZTestNarrow(log.Lines()[0]);
  }
  // A vehicle description fails on a bad wheel or a negative mass, and creation says so.
  VehicleDesc desc;
  VehicleWheelDesc wheel;
  desc.mCarWheels.Append(&wheel);
  EXPECT_TRUE(desc.IsValid());
  desc.mMass = -1.0f;
  EXPECT_FALSE(desc.IsValid());
  ZTestLogCapture log;
  EXPECT_EQ(Vehicle::Create(nullptr, desc, nullptr), nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], u"Vehicle Desc not valid!!\n");
}
}  // namespace
