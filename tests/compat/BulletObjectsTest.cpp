// The Bullet stand-in's joints, ray-cast wheels and particle fluids, in fixed 1/60 s steps.
// Results are checked within tolerances. Skipped when the build has no Bullet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "compat/CompatPhysics.h"

namespace
{
// These tests build joints, wheels and particle fluids in a real physics world, advance it frame
// by frame, and compare the state read back with hand-worked figures. The base fixture owns the
// world and supplies box bodies, ground and stepping; the wheel and fluid fixtures derive from it
// and add their own builders. Objects are set up first, forces or changed settings go in between
// steps, and only then are positions, velocities, wheel states or particle lists read. Most
// expected values follow from simple mechanics at 60 steps a second, so changing a mass, a spring
// or a step count means reworking the bounds that depend on it.
constexpr float kObjectStep = 1.0f / 60.0f;

class BulletObjectsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // GoogleTest still runs TearDown after a skip, so mWorld must start as null: that is what gets
    // passed to the destroy call then.
    if (!CompatPhysicsIsAvailable())
      GTEST_SKIP() << "no Bullet in this build";
    mWorld = CompatPhysicsCreateWorld();
    ASSERT_NE(mWorld, nullptr);
  }
  void TearDown() override { CompatPhysicsDestroyWorld(mWorld); }

  // Sizes are half extents, so mass is 8 x the three halves x density: halves of 0.5 at density
  // 100 give 100 kg. The descriptor points at a local shape, which exists only until this method
  // returns.
  CompatPhysicsBody* Box(float inHalfX, float inHalfY, float inHalfZ, bool inDynamic, float inX, float inY,
                         float inZ, float inDensity = 1.0f)
  {
    CompatPhysicsShape shape;
    shape.mKind = kCompatShapeBox;
    shape.mHalfExtents[0] = inHalfX;
    shape.mHalfExtents[1] = inHalfY;
    shape.mHalfExtents[2] = inHalfZ;
    CompatPhysicsBodyDesc desc;
    desc.mShapes = &shape;
    desc.mShapeCount = 1;
    desc.mIsDynamic = inDynamic;
    desc.mDensity = inDensity;
    desc.mPosition[0] = inX;
    desc.mPosition[1] = inY;
    desc.mPosition[2] = inZ;
    return CompatPhysicsCreateBody(mWorld, desc);
  }
  // A static 40 x 40 m slab whose top is at z = 0.
  CompatPhysicsBody* Ground() { return Box(20.0f, 20.0f, 0.5f, false, 0.0f, 0.0f, -0.5f); }
  // Each pass advances exactly one 1/60 s frame, so 60 frames are one simulated second. No list of
  // new touches is collected, hence the null.
  void Step(int inFrames)
  {
    for (int i = 0; i < inFrames; ++i)
      CompatPhysicsStep(mWorld, kObjectStep, kObjectStep, 1, nullptr);
  }
  static float Axis(const CompatPhysicsBody* inBody, int inAxis)
  {
    float position[3];
    CompatPhysicsGetPosition(inBody, position);
    return position[inAxis];
  }

  CompatPhysicsWorld* mWorld = nullptr;
};

// A body held to the world by a joint, pulled for a second along one axis.
TEST_F(BulletObjectsTest, JointAxesHoldOrGiveUnderAPull)
{
  struct Case
  {
    const char* mName;
    float mLower;  // of y; lower > upper: free
    float mUpper;
    float mExpectLow;
    float mExpectHigh;
  };
  // The pull would carry a free body about 10 m in the second (half of 20 m/s^2 x 1 s squared).
  // The limited case must therefore end pressed against its 0.5 stop, with 0.02 of give allowed,
  // and the free case needs only to pass 1 m.
  const Case cases[] = {
      {"locked", 0.0f, 0.0f, -0.01f, 0.01f},
      {"limited to 0.5", -0.5f, 0.5f, 0.4f, 0.52f},
      {"free", 1.0f, -1.0f, 1.0f, 1000.0f},
  };
  const float noGravity[3] = {0.0f, 0.0f, 0.0f};
  CompatPhysicsSetGravity(mWorld, noGravity);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    CompatPhysicsBody* body = Box(0.5f, 0.5f, 0.5f, true, 0.0f, 0.0f, 0.0f, 100.0f);
    CompatPhysicsJointDesc desc;
    // Only side 1 gets a body; side 0 keeps its default and so stands for the world.
    desc.mBodies[1] = body;
    desc.mLinearLower[1] = c.mLower;
    desc.mLinearUpper[1] = c.mUpper;
    // x and z stay locked, the turns too.
    desc.mLinearLower[0] = desc.mLinearUpper[0] = 0.0f;
    desc.mLinearLower[2] = desc.mLinearUpper[2] = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
      desc.mAngularLower[axis] = desc.mAngularUpper[axis] = 0.0f;
    CompatPhysicsJoint* joint = CompatPhysicsCreateJoint(mWorld, desc);
    ASSERT_NE(joint, nullptr);
    const float pull[3] = {0.0f, 2000.0f, 0.0f};  // 100 kg at 20 m/s^2
    // The force is applied again before every step, so that the pull lasts for the whole second.
    for (int i = 0; i < 60; ++i)
    {
      CompatPhysicsApplyForce(body, pull, nullptr, false, true);
      Step(1);
    }
    EXPECT_GE(Axis(body, 1), c.mExpectLow);
    EXPECT_LE(Axis(body, 1), c.mExpectHigh);
    EXPECT_NEAR(Axis(body, 0), 0.0f, 0.01f);
    // The joint goes before its body, and both go before the next case, which puts a new box in
    // the same place.
    CompatPhysicsDestroyJoint(mWorld, joint);
    CompatPhysicsDestroyBody(mWorld, body);
  }
}

TEST_F(BulletObjectsTest, TwoBodiesLockedOnYMoveTogetherOnY)
{
  // The joint's z axis is not locked here, so gravity is switched off to leave the pull as the
  // only load.
  const float noGravity[3] = {0.0f, 0.0f, 0.0f};
  CompatPhysicsSetGravity(mWorld, noGravity);
  CompatPhysicsBody* a = Box(0.5f, 0.5f, 0.5f, true, 0.0f, 0.0f, 0.0f);
  CompatPhysicsBody* b = Box(0.5f, 0.5f, 0.5f, true, 2.0f, 0.0f, 0.0f);
  CompatPhysicsJointDesc desc;
  desc.mBodies[0] = a;
  desc.mBodies[1] = b;
  // Frames at the centres, turns locked: y between the centres is held.
  desc.mLinearLower[1] = desc.mLinearUpper[1] = 0.0f;
  for (int axis = 0; axis < 3; ++axis)
    desc.mAngularLower[axis] = desc.mAngularUpper[axis] = 0.0f;
  ASSERT_NE(CompatPhysicsCreateJoint(mWorld, desc), nullptr);
  // Only b is pulled. Each box is 1 kg, so 5 N on the joined pair gives 2.5 m/s^2 and about 1.25 m
  // in a second; the 0.5 m check below proves that the pair moved at all, as two boxes at rest
  // would also agree on y.
  const float pull[3] = {0.0f, 5.0f, 0.0f};
  for (int i = 0; i < 60; ++i)
  {
    CompatPhysicsApplyForce(b, pull, nullptr, false, true);
    Step(1);
  }
  EXPECT_GT(Axis(b, 1), 0.5f);
  EXPECT_NEAR(Axis(a, 1), Axis(b, 1), 0.01f);
}

TEST_F(BulletObjectsTest, JointsAreRefusedWithoutTwoDistinctBodiesAndOutliveTheirBodies)
{
  CompatPhysicsBody* a = Box(0.5f, 0.5f, 0.5f, true, 0.0f, 0.0f, 0.0f);
  CompatPhysicsJointDesc none;
  EXPECT_EQ(CompatPhysicsCreateJoint(mWorld, none), nullptr);
  CompatPhysicsJointDesc same;
  same.mBodies[0] = same.mBodies[1] = a;
  EXPECT_EQ(CompatPhysicsCreateJoint(mWorld, same), nullptr);
  // One body is enough when the other side is the world; here the body is on side 0.
  CompatPhysicsJointDesc one;
  one.mBodies[0] = a;
  CompatPhysicsJoint* joint = CompatPhysicsCreateJoint(mWorld, one);
  ASSERT_NE(joint, nullptr);
  // The body goes first: the joint goes slack and can still be changed and destroyed.
  CompatPhysicsDestroyBody(mWorld, a);
  CompatPhysicsUpdateJoint(joint, one);
  Step(2);
  CompatPhysicsDestroyJoint(mWorld, joint);
}

TEST_F(BulletObjectsTest, ASpringDrivesAFreeAxisToItsTarget)
{
  const float noGravity[3] = {0.0f, 0.0f, 0.0f};
  CompatPhysicsSetGravity(mWorld, noGravity);
  CompatPhysicsBody* body = Box(0.5f, 0.5f, 0.5f, true, 0.0f, 0.0f, 0.0f);
  CompatPhysicsJointDesc desc;
  desc.mBodies[1] = body;
  desc.mLinearSpring[0] = true;
  desc.mLinearStiffness[0] = 50.0f;
  desc.mLinearDamping[0] = 5.0f;
  desc.mLinearTarget[0] = 2.0f;
  CompatPhysicsJoint* joint = CompatPhysicsCreateJoint(mWorld, desc);
  ASSERT_NE(joint, nullptr);
  // With 1 kg, stiffness 50 and damping 5 the motion overshoots, but its swing decays at about 2.5
  // per second, so ten seconds leave nothing measurable of it.
  Step(600);
  EXPECT_NEAR(Axis(body, 0), 2.0f, 0.1f);
}

// A 2 x 1 x 0.5 m box of density 100 (100 kg) on four wheels of spring k: each carries a quarter.
class WheelTest : public BulletObjectsTest
{
protected:
  // Bit 0 of the index picks the x end and bit 1 the y side: wheel 0 is at (-0.8, -0.4), wheel 3
  // at (0.8, 0.4). The mounts lie on the box's underside, and the wheels are appended to outWheels
  // without clearing it.
  CompatPhysicsBody* Car(float inSpring, std::vector<CompatPhysicsWheel*>& outWheels, float inZ = 1.0f)
  {
    CompatPhysicsBody* body = Box(1.0f, 0.5f, 0.25f, true, 0.0f, 0.0f, inZ, 100.0f);
    for (int i = 0; i < 4; ++i)
    {
      CompatPhysicsWheelDesc wheel;
      wheel.mPosition[0] = (i & 1) ? 0.8f : -0.8f;
      wheel.mPosition[1] = (i & 2) ? 0.4f : -0.4f;
      wheel.mPosition[2] = -0.25f;
      wheel.mRadius = 0.3f;
      wheel.mTravel = 0.5f;
      wheel.mSpring = inSpring;
      wheel.mDamper = 400.0f;
      outWheels.push_back(CompatPhysicsCreateWheel(body, wheel));
    }
    return body;
  }
};

TEST_F(WheelTest, AWheelAtRestCompressesByItsLoadOverItsSpring)
{
  Ground();
  const float spring = 5000.0f;
  std::vector<CompatPhysicsWheel*> wheels;
  CompatPhysicsBody* body = Car(spring, wheels);
  Step(300);
  // About 245 N a wheel, so 0.049 m of compression on a 5000 spring, well inside the 0.5 m travel.
  // The five seconds before this let the bounce die out.
  const float load = CompatPhysicsGetMass(body) * 9.81f / 4.0f;
  for (CompatPhysicsWheel* wheel : wheels)
  {
    CompatPhysicsWheelState state;
    CompatPhysicsGetWheelState(wheel, state);
    ASSERT_NE(state.mContactBody, nullptr);
    EXPECT_NEAR(state.mCompression, load / spring, 0.1f * load / spring);
    EXPECT_NEAR(state.mNormal[2], 1.0f, 1e-3f);
  }
}

TEST_F(WheelTest, AWheelOnAStaticBodyIsRefusedAndAHangingWheelTouchesNothing)
{
  CompatPhysicsBody* ground = Ground();
  CompatPhysicsWheelDesc desc;
  EXPECT_EQ(CompatPhysicsCreateWheel(ground, desc), nullptr);
  std::vector<CompatPhysicsWheel*> wheels;
  // At a height of 10 m the wheels' 0.5 m travel and 0.3 m radius come nowhere near the ground,
  // even after one step of falling.
  Car(5000.0f, wheels, 10.0f);
  Step(1);
  CompatPhysicsWheelState state;
  CompatPhysicsGetWheelState(wheels[0], state);
  EXPECT_EQ(state.mContactBody, nullptr);
  EXPECT_EQ(state.mLoad, 0.0f);
}

// In the air the axle spins up by torque x inverse wheel mass; the brake stops it but never
// turns it back.
TEST_F(WheelTest, MotorAndBrakeTurnTheAxle)
{
  const float noGravity[3] = {0.0f, 0.0f, 0.0f};
  CompatPhysicsSetGravity(mWorld, noGravity);
  std::vector<CompatPhysicsWheel*> wheels;
  Car(5000.0f, wheels, 10.0f);
  CompatPhysicsWheelDesc desc;
  // Setting a wheel takes a whole descriptor, so the current one is read first and only the motor
  // fields are changed; otherwise the mount, spring and damper would be replaced too.
  CompatPhysicsGetWheel(wheels[0], desc);
  desc.mMotorTorque = 2.0f;
  desc.mInverseWheelMass = 0.5f;
  CompatPhysicsSetWheel(wheels[0], desc);
  Step(60);
  CompatPhysicsWheelState state;
  CompatPhysicsGetWheelState(wheels[0], state);
  // Torque 2 x inverse mass 0.5 is 1 rad/s^2, which over 60 steps gives 1 rad/s.
  EXPECT_NEAR(state.mAxleSpeed, 1.0f, 0.02f);
  desc.mMotorTorque = 0.0f;
  // Braking at 100 x 0.5 = 50 rad/s^2 takes off about 0.83 rad/s a step, so the axle stops in the
  // second step. The remaining steps would spin it backwards if the brake were not held at zero,
  // hence the exact comparison.
  desc.mBrakeTorque = 100.0f;
  CompatPhysicsSetWheel(wheels[0], desc);
  Step(30);
  CompatPhysicsGetWheelState(wheels[0], state);
  EXPECT_EQ(state.mAxleSpeed, 0.0f);
}

TEST_F(WheelTest, DrivenWheelsPushTheCarAlongTheirRollingAxis)
{
  Ground();
  std::vector<CompatPhysicsWheel*> wheels;
  CompatPhysicsBody* body = Car(5000.0f, wheels);
  // The car settles on its springs first, so that the wheels carry load when the motors start.
  Step(60);
  for (CompatPhysicsWheel* wheel : wheels)
  {
    CompatPhysicsWheelDesc desc;
    CompatPhysicsGetWheel(wheel, desc);
    desc.mMotorTorque = 20.0f;
    desc.mInverseWheelMass = 1.0f;
    desc.mLongitudinal.mExtremumValue = 1.0f;
    desc.mLongitudinal.mAsymptoteValue = 0.8f;
    CompatPhysicsSetWheel(wheel, desc);
  }
  Step(120);
  float velocity[3];
  CompatPhysicsGetLinearVelocity(body, velocity);
  EXPECT_GT(velocity[0], 0.1f);
  // All four wheels are driven alike, so nothing should push the car sideways.
  EXPECT_NEAR(velocity[1], 0.0f, 0.05f);
}

class FluidTest : public BulletObjectsTest
{
protected:
  // The flag is inverted on its way into the descriptor: fluids made here ignore gravity unless it
  // is asked for.
  CompatPhysicsFluid* Fluid(int32_t inMax, bool inGravity = false)
  {
    CompatPhysicsFluidDesc desc;
    desc.mMaxParticles = inMax;
    desc.mIgnoreGravity = !inGravity;
    return CompatPhysicsCreateFluid(mWorld, desc);
  }
  static CompatPhysicsEmitterDesc Emitter(float inRate, float inLifetime)
  {
    CompatPhysicsEmitterDesc desc;
    desc.mRate = inRate;
    desc.mLifetime = inLifetime;
    desc.mSpeed = 1.0f;
    desc.mDimensions[0] = 0.5f;
    desc.mDimensions[1] = 0.25f;
    desc.mPosition[2] = 5.0f;
    return desc;
  }
};

TEST_F(FluidTest, AnEmitterMakesItsRateAndEachParticleDiesAfterItsLifetime)
{
  CompatPhysicsFluid* fluid = Fluid(1000);
  CompatPhysicsEmitter* emitter = CompatPhysicsCreateEmitter(fluid, Emitter(20.0f, 1.5f));
  ASSERT_NE(emitter, nullptr);
  std::set<uint32_t> ids;
  size_t created = 0;
  for (int i = 0; i < 60; ++i)
  {
    Step(1);
    // The list of created identifiers covers the latest step only, so it is added up step by step.
    // The 1.5 s lifetime outlasts this one-second loop, which is why the sum must equal the number
    // still alive.
    created += CompatPhysicsGetCreatedIds(fluid).size();
    for (uint32_t id : CompatPhysicsGetCreatedIds(fluid))
      EXPECT_TRUE(ids.insert(id).second) << "identifier " << id << " given twice";
  }
  EXPECT_NEAR(static_cast<double>(CompatPhysicsGetParticles(fluid).size()), 20.0, 1.0);
  EXPECT_EQ(created, CompatPhysicsGetParticles(fluid).size());
  // Every particle leaves the ellipse along the emitter's z.
  for (const CompatPhysicsParticle& particle : CompatPhysicsGetParticles(fluid))
  {
    EXPECT_GE(particle.mPosition[2], 5.0f);
    EXPECT_LE(std::fabs(particle.mPosition[0]), 0.5f + 1e-4f);
  }
  // Without the emitter the last particle, born at 1 s, is there until 2.5 s and not after.
  CompatPhysicsDestroyEmitter(fluid, emitter);
  // These 88 steps bring the clock to 148, or about 2.47 s; the two further steps below reach 150,
  // which is 2.5 s.
  Step(88);
  EXPECT_FALSE(CompatPhysicsGetParticles(fluid).empty());
  for (const CompatPhysicsParticle& particle : CompatPhysicsGetParticles(fluid))
    EXPECT_GT(particle.mLifetime, 0.0f);
  Step(2);
  EXPECT_TRUE(CompatPhysicsGetParticles(fluid).empty());
}

TEST_F(FluidTest, ParticlesStopAtTheMaximumAndAllDieOnceEmissionStops)
{
  CompatPhysicsFluid* fluid = Fluid(10);
  // At 100 a second the ten places fill in about 0.1 s, and the 0.5 s lifetime keeps those
  // particles alive through the 30 steps, so the count ends at exactly 10.
  CompatPhysicsEmitter* emitter = CompatPhysicsCreateEmitter(fluid, Emitter(100.0f, 0.5f));
  for (int i = 0; i < 30; ++i)
  {
    Step(1);
    EXPECT_LE(CompatPhysicsGetParticles(fluid).size(), 10u);
  }
  EXPECT_EQ(CompatPhysicsGetParticles(fluid).size(), 10u);
  CompatPhysicsSetEmitterRate(emitter, 0.0f);
  // One step more than the 0.5 s lifetime, so even a particle born in the last emitting step has
  // expired.
  Step(31);
  EXPECT_TRUE(CompatPhysicsGetParticles(fluid).empty());
}

TEST_F(FluidTest, FallingParticlesStayAboveStaticGroundAndOnTheirPlane)
{
  Ground();
  CompatPhysicsFluidDesc desc;
  desc.mMaxParticles = 50;
  // Three floats a particle: one starts at (0, 0, 2), the other at (1, 0.5, 3). They exist as soon
  // as the fluid is created, without an emitter or a step.
  desc.mInitialPositions = {0.0f, 0.0f, 2.0f, 1.0f, 0.5f, 3.0f};
  CompatPhysicsFluid* falling = CompatPhysicsCreateFluid(mWorld, desc);
  // The descriptor is reused, so the second fluid has the same start positions. Its first particle
  // begins at y = 0, off the plane, and has to be brought onto it.
  desc.mIgnoreGravity = true;
  desc.mExternalAcceleration[0] = 3.0f;
  desc.mProjectToPlane = true;
  desc.mPlaneNormal[0] = 0.0f;
  desc.mPlaneNormal[1] = 1.0f;
  desc.mPlaneNormal[2] = 0.0f;
  desc.mPlaneDistance = -0.5f;  // the plane y = 0.5
  CompatPhysicsFluid* planar = CompatPhysicsCreateFluid(mWorld, desc);
  ASSERT_EQ(CompatPhysicsGetParticles(falling).size(), 2u);
  Step(180);
  for (const CompatPhysicsParticle& particle : CompatPhysicsGetParticles(falling))
  {
    EXPECT_GE(particle.mPosition[2], -0.01f);
    // A fall from 3 m takes about 0.8 s, so after three seconds the upper bound shows that the
    // particles did come down.
    EXPECT_LE(particle.mPosition[2], 0.5f);
  }
  for (const CompatPhysicsParticle& particle : CompatPhysicsGetParticles(planar))
  {
    EXPECT_NEAR(particle.mPosition[1], 0.5f, 1e-4f);
    // 3 m/s^2 for three seconds would give 13.5 m undamped; the bound of 5 shows that motion
    // within the plane stays free.
    EXPECT_GT(particle.mPosition[0], 5.0f);
  }
}

TEST_F(FluidTest, AFluidWithoutRoomIsRefused)
{
  EXPECT_EQ(Fluid(0), nullptr);
  EXPECT_EQ(Fluid(-5), nullptr);
}
}  // namespace
