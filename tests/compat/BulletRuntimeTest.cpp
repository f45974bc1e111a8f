// The Bullet stand-in for the rigid-body runtime, headless, in fixed 1/60 s steps. Results are
// checked within tolerances, not to the bit. Skipped when the build has no Bullet.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "compat/CompatPhysics.h"

namespace
{
constexpr float kStep = 1.0f / 60.0f;

class BulletRuntimeTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!CompatPhysicsIsAvailable())
      GTEST_SKIP() << "no Bullet in this build";
    mWorld = CompatPhysicsCreateWorld();
    ASSERT_NE(mWorld, nullptr);
  }
  void TearDown() override { CompatPhysicsDestroyWorld(mWorld); }

  static CompatPhysicsShape Box(float inHalf)
  {
    CompatPhysicsShape shape;
    shape.mKind = kCompatShapeBox;
    shape.mHalfExtents[0] = shape.mHalfExtents[1] = shape.mHalfExtents[2] = inHalf;
    return shape;
  }
  // A static 10 x 10 m slab whose top is at z = 0.
  CompatPhysicsBody* Ground()
  {
    CompatPhysicsShape slab = Box(5.0f);
    slab.mHalfExtents[2] = 0.5f;
    return Add(slab, false, 0.0f, 0.0f, -0.5f);
  }
  // A body of the one shape, of density 1, at the origin.
  static CompatPhysicsBodyDesc OneShapeBody(const CompatPhysicsShape& inShape, bool inDynamic)
  {
    CompatPhysicsBodyDesc desc;
    desc.mShapes = &inShape;
    desc.mShapeCount = 1;
    desc.mIsDynamic = inDynamic;
    desc.mDensity = 1.0f;
    return desc;
  }
  CompatPhysicsBody* Add(const CompatPhysicsShape& inShape, bool inDynamic, float inX, float inY, float inZ,
                         const float* inOrientation = nullptr)
  {
    CompatPhysicsBodyDesc desc = OneShapeBody(inShape, inDynamic);
    desc.mPosition[0] = inX;
    desc.mPosition[1] = inY;
    desc.mPosition[2] = inZ;
    if (inOrientation)
      for (int i = 0; i < 4; ++i)
        desc.mOrientation[i] = inOrientation[i];
    return CompatPhysicsCreateBody(mWorld, desc);
  }
  // Steps the world; returns the pairs that started touching.
  std::vector<CompatPhysicsNewTouch> Step(int inFrames)
  {
    std::vector<CompatPhysicsNewTouch> touches;
    for (int i = 0; i < inFrames; ++i)
      CompatPhysicsStep(mWorld, kStep, kStep, 8, &touches);
    return touches;
  }
  static float Z(const CompatPhysicsBody* inBody)
  {
    float position[3];
    CompatPhysicsGetPosition(inBody, position);
    return position[2];
  }

  CompatPhysicsWorld* mWorld = nullptr;
};

TEST_F(BulletRuntimeTest, DroppedShapesRestOnEachKindOfStaticGround)
{
  // A flat height field of 5 x 5 samples, 1 m apart, every height 10 x 0.1 = 1 m, turned so its
  // up axis (local Y) is world Z.
  const float yToZ[4] = {std::sqrt(0.5f), 0.0f, 0.0f, std::sqrt(0.5f)};
  struct Case
  {
    const char* mName;
    int32_t mGround;  // kCompatShapeBox, kCompatShapeTriangleMesh or kCompatShapeHeightField
    int32_t mFalling;
    float mRestZ;
  } const cases[] = {
      {"box on box", kCompatShapeBox, kCompatShapeBox, 0.5f},
      {"sphere on box", kCompatShapeBox, kCompatShapeSphere, 0.5f},
      // The capsule's axis is its local Y: it lies on its side.
      {"capsule on box", kCompatShapeBox, kCompatShapeCapsule, 0.5f},
      {"hull on box", kCompatShapeBox, kCompatShapeConvexHull, 0.5f},
      {"box on triangles", kCompatShapeTriangleMesh, kCompatShapeBox, 0.5f},
      {"sphere on height field", kCompatShapeHeightField, kCompatShapeSphere, 1.5f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    CompatPhysicsDestroyWorld(mWorld);
    mWorld = CompatPhysicsCreateWorld();
    float x = 0.0f, y = 0.0f;
    if (c.mGround == kCompatShapeBox)
    {
      ASSERT_NE(Ground(), nullptr);
    }
    else if (c.mGround == kCompatShapeTriangleMesh)
    {
      CompatPhysicsShape mesh;
      mesh.mKind = kCompatShapeTriangleMesh;
      mesh.mPoints = {-5, -5, 0, 5, -5, 0, 5, 5, 0, -5, 5, 0};
      mesh.mTriangles = {0, 1, 2, 0, 2, 3};
      ASSERT_NE(Add(mesh, false, 0, 0, 0), nullptr);
    }
    else
    {
      CompatPhysicsShape field;
      field.mKind = kCompatShapeHeightField;
      field.mRows = 5;
      field.mColumns = 5;
      field.mHeights.assign(25, 10);
      field.mHeightScale = 0.1f;
      ASSERT_NE(Add(field, false, 0, 0, 0, yToZ), nullptr);
      // The field's middle: rows along world X, columns along world -Y.
      x = 2.0f;
      y = -2.0f;
    }
    CompatPhysicsShape falling = Box(0.5f);
    falling.mKind = c.mFalling;
    falling.mRadius = 0.5f;
    falling.mHeight = 1.0f;
    if (c.mFalling == kCompatShapeConvexHull)
    {
      for (int corner = 0; corner < 8; ++corner)
        for (int axis = 0; axis < 3; ++axis)
          falling.mPoints.push_back((corner >> axis) & 1 ? 0.5f : -0.5f);
    }
    CompatPhysicsBody* body = Add(falling, true, x, y, c.mRestZ + 1.0f);
    ASSERT_NE(body, nullptr);
    Step(180);
    EXPECT_NEAR(Z(body), c.mRestZ, 0.05f);
  }
}

TEST_F(BulletRuntimeTest, PairReportsStartOfTouchOnceWithAnImpulse)
{
  // A dead drop: with any bounce the box would leave the ground and land (touch) again.
  CompatPhysicsMaterial dead;
  dead.mRestitution = 0.0f;
  CompatPhysicsSetMaterial(mWorld, 0, dead);
  CompatPhysicsBody* ground = Ground();
  CompatPhysicsBody* box = Add(Box(0.5f), true, 0, 0, 2.0f);
  const std::vector<CompatPhysicsNewTouch> touches = Step(120);
  ASSERT_EQ(touches.size(), 1u);
  const CompatPhysicsNewTouch& touch = touches[0];
  EXPECT_TRUE((touch.mBodyA == ground && touch.mBodyB == box) ||
              (touch.mBodyA == box && touch.mBodyB == ground));
  ASSERT_FALSE(touch.mPoints.empty());
  float impulse = 0.0f;
  for (const CompatPhysicsContactPoint& point : touch.mPoints)
  {
    impulse += point.mImpulse;
    // The normal points from the second body to the first.
    EXPECT_NEAR(point.mNormal[2], touch.mBodyA == box ? 1.0f : -1.0f, 1e-3f);
    EXPECT_NEAR(point.mPosition[2], 0.0f, 0.05f);
  }
  EXPECT_GT(impulse, 0.0f);
}

TEST_F(BulletRuntimeTest, KinematicAndWeightlessBodiesStayPut)
{
  struct Case
  {
    const char* mName;
    bool mKinematic;
    bool mNoGravity;
  } const cases[] = {{"kinematic", true, false}, {"no gravity", false, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    const CompatPhysicsShape shape = Box(0.5f);
    CompatPhysicsBodyDesc desc = OneShapeBody(shape, true);
    desc.mPosition[2] = 3.0f;
    desc.mIsKinematic = c.mKinematic;
    desc.mDisableGravity = c.mNoGravity;
    CompatPhysicsBody* body = CompatPhysicsCreateBody(mWorld, desc);
    ASSERT_NE(body, nullptr);
    Step(60);
    EXPECT_FLOAT_EQ(Z(body), 3.0f);
    // Gravity back on (or the body dynamic again): it falls.
    if (c.mKinematic)
      CompatPhysicsSetKinematic(body, false);
    else
      CompatPhysicsSetGravityDisabled(body, false);
    Step(30);
    EXPECT_LT(Z(body), 2.0f);
    CompatPhysicsDestroyBody(mWorld, body);
  }
}

TEST_F(BulletRuntimeTest, KinematicBodyMovesToItsTarget)
{
  const CompatPhysicsShape shape = Box(0.5f);
  CompatPhysicsBodyDesc desc;
  desc.mShapes = &shape;
  desc.mShapeCount = 1;
  desc.mIsDynamic = true;
  desc.mIsKinematic = true;
  CompatPhysicsBody* body = CompatPhysicsCreateBody(mWorld, desc);
  const float target[3] = {1.0f, 2.0f, 3.0f};
  CompatPhysicsMoveKinematic(body, target);
  Step(1);
  float position[3];
  CompatPhysicsGetPosition(body, position);
  EXPECT_NEAR(position[0], 1.0f, 1e-5f);
  EXPECT_NEAR(position[1], 2.0f, 1e-5f);
  EXPECT_NEAR(position[2], 3.0f, 1e-5f);
}

TEST_F(BulletRuntimeTest, IgnoredPairPassesThrough)
{
  CompatPhysicsBody* ground = Ground();
  CompatPhysicsBody* box = Add(Box(0.5f), true, 0, 0, 2.0f);
  CompatPhysicsSetPairIgnored(box, ground, true);
  EXPECT_TRUE(CompatPhysicsIsPairIgnored(ground, box));
  EXPECT_TRUE(Step(90).empty());
  EXPECT_LT(Z(box), -1.0f);
  CompatPhysicsSetPairIgnored(box, ground, false);
  EXPECT_FALSE(CompatPhysicsIsPairIgnored(box, ground));
}

TEST_F(BulletRuntimeTest, ImpulseChangesVelocityByItOverTheMass)
{
  struct Case
  {
    float mMass;     // 0: from the density
    float mDensity;  // of a 1 m cube
    float mExpectedMass;
  } const cases[] = {{2.0f, 0.0f, 2.0f}, {0.0f, 3.0f, 3.0f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mExpectedMass);
    const CompatPhysicsShape shape = Box(0.5f);
    CompatPhysicsBodyDesc desc;
    desc.mShapes = &shape;
    desc.mShapeCount = 1;
    desc.mIsDynamic = true;
    desc.mMass = c.mMass;
    desc.mDensity = c.mDensity;
    desc.mDisableGravity = true;
    CompatPhysicsBody* body = CompatPhysicsCreateBody(mWorld, desc);
    EXPECT_NEAR(CompatPhysicsGetMass(body), c.mExpectedMass, 1e-4f);
    const float impulse[3] = {6.0f, 0.0f, -1.5f};
    CompatPhysicsApplyForce(body, impulse, nullptr, true, true);
    float velocity[3];
    CompatPhysicsGetLinearVelocity(body, velocity);
    EXPECT_NEAR(velocity[0], 6.0f / c.mExpectedMass, 1e-4f);
    EXPECT_NEAR(velocity[2], -1.5f / c.mExpectedMass, 1e-4f);
    CompatPhysicsDestroyBody(mWorld, body);
  }
}

// A body's maximum spin holds whatever turns it, along the axis it spins about; without one a
// body spins as fast as it is made to.
TEST_F(BulletRuntimeTest, AMaximumAngularVelocityHoldsTheSpinAlongItsAxis)
{
  struct Case
  {
    float mLimit;
    float mExpectedSpeed;
  } const cases[] = {{5.0f, 5.0f}, {0.0f, 30.0f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mLimit);
    const CompatPhysicsShape shape = Box(0.5f);
    CompatPhysicsBodyDesc desc = OneShapeBody(shape, true);
    desc.mMass = 1.0f;
    desc.mDisableGravity = true;
    desc.mMaxAngularVelocity = c.mLimit;
    CompatPhysicsBody* body = CompatPhysicsCreateBody(mWorld, desc);
    ASSERT_NE(body, nullptr);
    const float spin[3] = {0.0f, 18.0f, 24.0f};
    CompatPhysicsSetAngularVelocity(body, spin);
    Step(1);
    float velocity[3];
    CompatPhysicsGetAngularVelocity(body, velocity);
    const float speed = std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2]);
    EXPECT_NEAR(speed, c.mExpectedSpeed, 0.01f);
    EXPECT_NEAR(velocity[1] * 24.0f, velocity[2] * 18.0f, 0.01f);
    CompatPhysicsDestroyBody(mWorld, body);
  }
}

TEST_F(BulletRuntimeTest, RestingBodySleepsAndWakesOnRequest)
{
  Ground();
  CompatPhysicsBody* box = Add(Box(0.5f), true, 0, 0, 0.6f);
  Step(300);
  EXPECT_TRUE(CompatPhysicsIsSleeping(box));
  CompatPhysicsWakeUp(box);
  EXPECT_FALSE(CompatPhysicsIsSleeping(box));
  CompatPhysicsPutToSleep(box);
  EXPECT_TRUE(CompatPhysicsIsSleeping(box));
  // A sleeping body stays where it is.
  const float z = Z(box);
  Step(10);
  EXPECT_FLOAT_EQ(Z(box), z);
}

TEST_F(BulletRuntimeTest, ContactsNameTheTouchingShapeOfACompound)
{
  // A small pillar under the second of two boxes 4 m apart.
  CompatPhysicsShape pillar = Box(0.5f);
  Add(pillar, false, 2.0f, 0.0f, -0.5f);
  CompatPhysicsShape parts[2] = {Box(0.5f), Box(0.5f)};
  parts[0].mPosition[0] = -2.0f;
  parts[1].mPosition[0] = 2.0f;
  CompatPhysicsBodyDesc desc;
  desc.mShapes = parts;
  desc.mShapeCount = 2;
  desc.mIsDynamic = true;
  desc.mPosition[2] = 1.0f;
  CompatPhysicsBody* body = CompatPhysicsCreateBody(mWorld, desc);
  ASSERT_NE(body, nullptr);
  const std::vector<CompatPhysicsNewTouch> touches = Step(20);
  ASSERT_FALSE(touches.empty());
  const CompatPhysicsNewTouch& touch = touches[0];
  ASSERT_FALSE(touch.mPoints.empty());
  for (const CompatPhysicsContactPoint& point : touch.mPoints)
    EXPECT_EQ(touch.mBodyA == body ? point.mShapeA : point.mShapeB, 1);
}

TEST_F(BulletRuntimeTest, UnbuildableShapesAreRefused)
{
  CompatPhysicsShape mesh;
  mesh.mKind = kCompatShapeTriangleMesh;
  mesh.mPoints = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  mesh.mTriangles = {0, 1, 2};
  CompatPhysicsShape badIndex = mesh;
  badIndex.mTriangles = {0, 1, 3};
  CompatPhysicsShape field;
  field.mKind = kCompatShapeHeightField;
  field.mRows = 3;
  field.mColumns = 3;
  field.mHeights.assign(8, 0);  // one short
  CompatPhysicsShape hull;
  hull.mKind = kCompatShapeConvexHull;
  hull.mPoints = {0, 0, 0, 1, 0, 0};
  struct Case
  {
    const char* mName;
    const CompatPhysicsShape* mShape;
    bool mDynamic;
  } const cases[] = {{"dynamic triangle mesh", &mesh, true},
                     {"index past the points", &badIndex, false},
                     {"short height field", &field, false},
                     {"hull of two points", &hull, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    EXPECT_EQ(Add(*c.mShape, c.mDynamic, 0, 0, 0), nullptr);
  }
  EXPECT_NE(Add(mesh, false, 0, 0, 0), nullptr);
}

// ---- Centre of mass, shape poses, materials, wake time ----

TEST_F(BulletRuntimeTest, CentreOfMassStartsAtTheShapesCentroidByVolume)
{
  struct Case
  {
    const char* mName;
    float mSecondX;
    float mSecondHalf;
    bool mDynamic;
    float mExpectX;
  } const cases[] = {{"two equal boxes", 2.0f, 0.5f, true, 1.0f},
                     {"a box eight times the other", 3.0f, 1.0f, true, 3.0f * 8.0f / 9.0f},
                     {"static: no mass", 2.0f, 0.5f, false, 0.0f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    CompatPhysicsShape parts[2] = {Box(0.5f), Box(c.mSecondHalf)};
    parts[1].mPosition[0] = c.mSecondX;
    CompatPhysicsBodyDesc desc;
    desc.mShapes = parts;
    desc.mShapeCount = 2;
    desc.mIsDynamic = c.mDynamic;
    desc.mPosition[2] = 7.0f;
    CompatPhysicsBody* body = CompatPhysicsCreateBody(mWorld, desc);
    ASSERT_NE(body, nullptr);
    float centre[3];
    CompatPhysicsGetCentreOfMass(body, centre);
    EXPECT_NEAR(centre[0], c.mExpectX, 1e-4f);
    EXPECT_NEAR(centre[1], 0.0f, 1e-4f);
    // The body still stands where it was put.
    float position[3];
    CompatPhysicsGetPosition(body, position);
    EXPECT_NEAR(position[0], 0.0f, 1e-5f);
    EXPECT_NEAR(position[2], 7.0f, 1e-5f);
    CompatPhysicsDestroyBody(mWorld, body);
  }
}

// Without gravity a spinning body turns about its centre of mass: with the centre moved 1 m out
// on x, a quarter turn about z carries the body's origin from (0, 0) to (1, -1).
TEST_F(BulletRuntimeTest, ABodySpinsAboutTheCentreOfMassItWasGiven)
{
  const float noGravity[3] = {0.0f, 0.0f, 0.0f};
  CompatPhysicsSetGravity(mWorld, noGravity);
  struct Case
  {
    const char* mName;
    float mCentreX;
    float mExpectX;
    float mExpectY;
  } const cases[] = {{"centre at the origin", 0.0f, 0.0f, 0.0f}, {"centre 1 m out on x", 1.0f, 1.0f, -1.0f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    CompatPhysicsBody* body = Add(Box(0.5f), true, 0, 0, 0);
    ASSERT_NE(body, nullptr);
    const float mass = CompatPhysicsGetMass(body);
    const float centre[3] = {c.mCentreX, 0.0f, 0.0f};
    CompatPhysicsSetCentreOfMass(body, centre);
    float position[3];
    float orientation[4];
    CompatPhysicsGetPosition(body, position);
    CompatPhysicsGetOrientation(body, orientation);
    EXPECT_NEAR(position[0], 0.0f, 1e-6f);
    EXPECT_NEAR(orientation[3], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(CompatPhysicsGetMass(body), mass);
    const float spin[3] = {0.0f, 0.0f, 1.5707963f};
    CompatPhysicsSetAngularVelocity(body, spin);
    Step(60);
    CompatPhysicsGetPosition(body, position);
    EXPECT_NEAR(position[0], c.mExpectX, 0.02f);
    EXPECT_NEAR(position[1], c.mExpectY, 0.02f);
    CompatPhysicsDestroyBody(mWorld, body);
  }
}

// The shapes stay where they were on the body: a box at rest on the ground stays at rest, its
// origin 0.5 m up, with its centre moved anywhere over its footprint.
TEST_F(BulletRuntimeTest, MovingTheCentreOfMassLeavesTheShapesWhereTheyWere)
{
  Ground();
  CompatPhysicsBody* box = Add(Box(0.5f), true, 0, 0, 0.5f);
  ASSERT_NE(box, nullptr);
  const float centres[][3] = {{0.3f, 0.0f, 0.2f}, {0.0f, -0.4f, -0.4f}, {0.0f, 0.0f, 0.0f}};
  for (const float* centre : centres)
  {
    SCOPED_TRACE(centre[0] + 10.0f * centre[1] + 100.0f * centre[2]);
    CompatPhysicsSetCentreOfMass(box, centre);
    float read[3];
    CompatPhysicsGetCentreOfMass(box, read);
    EXPECT_FLOAT_EQ(read[2], centre[2]);
    Step(30);
    EXPECT_NEAR(Z(box), 0.5f, 0.01f);
  }
}

// A body pinned to the world at its origin (free to turn) swings under gravity once its centre
// of mass is off the pin, and the pin stays at the world frame given, whether the joint came
// before or after the centre moved and whichever side the body is on.
TEST_F(BulletRuntimeTest, AJointHoldsItsFrameWhenTheCentreOfMassMoves)
{
  for (const int side : {0, 1})
    for (const bool jointFirst : {true, false})
    {
      SCOPED_TRACE(jointFirst ? "joint first" : "centre first");
      SCOPED_TRACE(side == 0 ? "body first" : "body second");
      CompatPhysicsBody* body = Add(Box(0.5f), true, 0, 0, 5.0f);
      ASSERT_NE(body, nullptr);
      CompatPhysicsJointDesc desc;
      desc.mBodies[side] = body;
      // The world's frame is a world pose: the body's origin.
      desc.mFramePosition[1 - side][2] = 5.0f;
      for (int axis = 0; axis < 3; ++axis)
        desc.mLinearLower[axis] = desc.mLinearUpper[axis] = 0.0f;
      const float centre[3] = {1.0f, 0.0f, 0.0f};
      if (!jointFirst)
        CompatPhysicsSetCentreOfMass(body, centre);
      CompatPhysicsJoint* joint = CompatPhysicsCreateJoint(mWorld, desc);
      ASSERT_NE(joint, nullptr);
      if (jointFirst)
        CompatPhysicsSetCentreOfMass(body, centre);
      Step(30);
      float position[3];
      float orientation[4];
      CompatPhysicsGetPosition(body, position);
      CompatPhysicsGetOrientation(body, orientation);
      EXPECT_NEAR(position[0], 0.0f, 0.02f);
      EXPECT_NEAR(position[1], 0.0f, 0.02f);
      EXPECT_NEAR(position[2], 5.0f, 0.02f);
      // It swung about y (the heavy side down): turned by a good part of a radian.
      EXPECT_GT(std::fabs(orientation[1]), 0.15f);
      CompatPhysicsDestroyJoint(mWorld, joint);
      CompatPhysicsDestroyBody(mWorld, body);
    }
}

// A static slab's shape moved 5 m along x holds a dropped box there and no longer where it was.
TEST_F(BulletRuntimeTest, AMovedShapeCollidesWhereItWasMovedTo)
{
  CompatPhysicsShape slab = Box(1.0f);
  slab.mHalfExtents[2] = 0.5f;
  CompatPhysicsBody* ground = Add(slab, false, 0, 0, -0.5f);
  ASSERT_NE(ground, nullptr);
  const float there[3] = {5.0f, 0.0f, 0.0f};
  const float level[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  EXPECT_TRUE(CompatPhysicsSetShapePose(ground, 0, there, level));
  const float nan = std::nanf("");
  const float bad[3] = {nan, 0.0f, 0.0f};
  EXPECT_FALSE(CompatPhysicsSetShapePose(ground, 0, bad, level));
  EXPECT_FALSE(CompatPhysicsSetShapePose(ground, 1, there, level));
  EXPECT_FALSE(CompatPhysicsSetShapePose(ground, -1, there, level));
  CompatPhysicsBody* held = Add(Box(0.25f), true, 5.0f, 0, 1.0f);
  CompatPhysicsBody* falling = Add(Box(0.25f), true, 0, 0, 1.0f);
  Step(90);
  EXPECT_NEAR(Z(held), 0.25f, 0.03f);
  EXPECT_LT(Z(falling), -2.0f);
}

// A box slid at 4 m/s over a floor slows by the pair's friction times g: the two materials'
// values met by the higher of their combine modes; a shape of a removed material has material 0.
TEST_F(BulletRuntimeTest, SlidingFrictionComesFromBothShapesMaterials)
{
  struct Case
  {
    const char* mName;
    CompatPhysicsMaterial mFloor;
    CompatPhysicsMaterial mBox;
    bool mRemoveBoxMaterial;
    float mExpectFriction;
  };
  auto material = [](float inDynamic, int32_t inMode)
  {
    CompatPhysicsMaterial m;
    m.mDynamicFriction = inDynamic;
    m.mStaticFriction = inDynamic;
    m.mFrictionCombine = inMode;
    return m;
  };
  const Case cases[] = {
      {"average", material(0.2f, kCompatCombineAverage), material(0.6f, kCompatCombineAverage), false, 0.4f},
      {"multiply wins over average", material(0.5f, kCompatCombineAverage), material(0.6f, kCompatCombineMultiply),
       false, 0.3f},
      {"max", material(0.1f, kCompatCombineMax), material(0.3f, kCompatCombineAverage), false, 0.3f},
      {"frictionless", material(0.0f, kCompatCombineAverage), material(0.0f, kCompatCombineAverage), false, 0.0f},
      {"removed: material 0's", material(0.2f, kCompatCombineAverage), material(0.0f, kCompatCombineAverage), true,
       0.3f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    CompatPhysicsSetMaterial(mWorld, 0, material(0.4f, kCompatCombineAverage));
    CompatPhysicsSetMaterial(mWorld, 1, c.mFloor);
    CompatPhysicsSetMaterial(mWorld, 2, c.mBox);
    if (c.mRemoveBoxMaterial)
      CompatPhysicsRemoveMaterial(mWorld, 2);
    CompatPhysicsShape slab = Box(20.0f);
    slab.mHalfExtents[2] = 0.5f;
    slab.mMaterial = 1;
    CompatPhysicsBody* floor = Add(slab, false, 0, 0, -0.5f);
    CompatPhysicsShape block = Box(0.5f);
    block.mMaterial = 2;
    CompatPhysicsBody* box = Add(block, true, 0, 0, 0.5f);
    Step(10);
    const float push[3] = {4.0f, 0.0f, 0.0f};
    CompatPhysicsSetLinearVelocity(box, push);
    Step(30);
    float velocity[3];
    CompatPhysicsGetLinearVelocity(box, velocity);
    EXPECT_NEAR(velocity[0], 4.0f - c.mExpectFriction * 9.81f * 0.5f, 0.15f);
    CompatPhysicsDestroyBody(mWorld, box);
    CompatPhysicsDestroyBody(mWorld, floor);
  }
}

// Under gravity tilted 0.31 : 1, a box at rest stays put while static friction exceeds that, and
// slides against dynamic friction (0.1) once it does not.
TEST_F(BulletRuntimeTest, StaticFrictionHoldsAContactThatIsNotSliding)
{
  struct Case
  {
    const char* mName;
    float mStatic;
    float mExpectSpeedLow;
    float mExpectSpeedHigh;
  } const cases[] = {{"held", 0.5f, 0.0f, 0.05f}, {"slides", 0.2f, 1.8f, 2.2f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    const float upright[3] = {0.0f, 0.0f, -9.81f};
    CompatPhysicsSetGravity(mWorld, upright);
    CompatPhysicsMaterial m;
    m.mStaticFriction = c.mStatic;
    m.mDynamicFriction = 0.1f;
    CompatPhysicsSetMaterial(mWorld, 0, m);
    CompatPhysicsShape slab = Box(20.0f);
    slab.mHalfExtents[2] = 0.5f;
    CompatPhysicsBody* floor = Add(slab, false, 0, 0, -0.5f);
    CompatPhysicsBody* box = Add(Box(0.5f), true, 0, 0, 0.5f);
    Step(10);
    const float tilted[3] = {3.0f, 0.0f, -9.81f};
    CompatPhysicsSetGravity(mWorld, tilted);
    Step(60);
    float velocity[3];
    CompatPhysicsGetLinearVelocity(box, velocity);
    EXPECT_GE(velocity[0], c.mExpectSpeedLow);
    EXPECT_LE(velocity[0], c.mExpectSpeedHigh);
    CompatPhysicsDestroyBody(mWorld, box);
    CompatPhysicsDestroyBody(mWorld, floor);
  }
}

// A ball dropped 1.5 m onto a floor rises at the pair's restitution (their average) times the
// speed it hit with.
TEST_F(BulletRuntimeTest, ABounceTakesThePairsRestitution)
{
  struct Case
  {
    const char* mName;
    float mFloor;
    float mBall;
    float mExpect;
  } const cases[] = {{"dead", 0.0f, 0.0f, 0.0f}, {"average", 0.8f, 0.0f, 0.4f}, {"lively", 0.9f, 0.9f, 0.9f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    CompatPhysicsMaterial floorMaterial;
    floorMaterial.mRestitution = c.mFloor;
    CompatPhysicsMaterial ballMaterial;
    ballMaterial.mRestitution = c.mBall;
    CompatPhysicsSetMaterial(mWorld, 1, floorMaterial);
    CompatPhysicsSetMaterial(mWorld, 2, ballMaterial);
    CompatPhysicsShape slab = Box(5.0f);
    slab.mHalfExtents[2] = 0.5f;
    slab.mMaterial = 1;
    CompatPhysicsBody* floor = Add(slab, false, 0, 0, -0.5f);
    CompatPhysicsShape sphere;
    sphere.mKind = kCompatShapeSphere;
    sphere.mRadius = 0.5f;
    sphere.mMaterial = 2;
    CompatPhysicsBody* ball = Add(sphere, true, 0, 0, 2.0f);
    float fastestDown = 0.0f;
    float fastestUp = 0.0f;
    for (int i = 0; i < 60; ++i)
    {
      Step(1);
      float velocity[3];
      CompatPhysicsGetLinearVelocity(ball, velocity);
      if (fastestUp == 0.0f && velocity[2] < 0.0f)
        fastestDown = std::max(fastestDown, -velocity[2]);
      else
        fastestUp = std::max(fastestUp, velocity[2]);
    }
    EXPECT_NEAR(fastestDown, std::sqrt(2.0f * 9.81f * 1.5f), 0.3f);
    EXPECT_NEAR(fastestUp / fastestDown, c.mExpect, 0.08f);
    CompatPhysicsDestroyBody(mWorld, ball);
    CompatPhysicsDestroyBody(mWorld, floor);
  }
}

// A body at rest, woken for some seconds, stays awake that long and then goes back to sleep.
TEST_F(BulletRuntimeTest, AWokenBodyStaysAwakeForItsWakeTime)
{
  struct Case
  {
    const char* mName;
    float mSeconds;
    int mAwakeFrames;   // still awake after these
    int mAsleepFrames;  // asleep after these (counted from the wake)
    float mPush;        // m/s along x just after the wake (friction stops it at once)
  } const cases[] = {{"no time", 0.0f, 0, 6, 0.0f},
                     {"not a number", std::nanf(""), 0, 6, 0.0f},
                     {"one second", 1.0f, 50, 70, 0.0f},
                     {"longer than the runtime's own rest time", 3.0f, 170, 190, 0.0f},
                     {"moved at first", 3.0f, 170, 190, 3.0f}};
  Ground();
  CompatPhysicsBody* box = Add(Box(0.5f), true, 0, 0, 0.5f);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    CompatPhysicsPutToSleep(box);
    CompatPhysicsWakeUp(box, c.mSeconds);
    const float push[3] = {c.mPush, 0.0f, 0.0f};
    CompatPhysicsSetLinearVelocity(box, push);
    EXPECT_FALSE(CompatPhysicsIsSleeping(box));
    Step(c.mAwakeFrames);
    EXPECT_FALSE(CompatPhysicsIsSleeping(box));
    Step(c.mAsleepFrames - c.mAwakeFrames);
    EXPECT_TRUE(CompatPhysicsIsSleeping(box));
  }
}
}  // namespace

namespace
{
// An angular drive on free axes: it turns a lone body to its target, one frame's turn from the
// other whichever side the world is on, and, as a stiff implicit spring, holds
// a light body up under a heavier one joined on top (an explicit spring weakened to the light
// body's inertia let it fall).
class BulletDriveTest : public BulletRuntimeTest
{
protected:
  // Pinned where it is, free to turn, with a spring toward inTargetX about X.
  static CompatPhysicsJointDesc DrivenPin(CompatPhysicsBody* inBody, int inSide, float inZ, float inTargetX)
  {
    CompatPhysicsJointDesc desc;
    desc.mBodies[inSide] = inBody;
    desc.mFramePosition[1 - inSide][2] = inZ;
    for (int axis = 0; axis < 3; ++axis)
    {
      desc.mLinearLower[axis] = desc.mLinearUpper[axis] = 0.0f;
      desc.mAngularSpring[axis] = true;
      desc.mAngularStiffness[axis] = 0.5f;
      desc.mAngularDamping[axis] = 0.05f;
    }
    desc.mAngularTarget[0] = inTargetX;
    return desc;
  }

  // The quaternion (x, y, z, w) of Rx(a) Ry(b) Rz(c).
  static void TurnXYZ(const float inAngles[3], float outQ[4])
  {
    float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int axis = 0; axis < 3; ++axis)
    {
      float r[4] = {0.0f, 0.0f, 0.0f, std::cos(inAngles[axis] * 0.5f)};
      r[axis] = std::sin(inAngles[axis] * 0.5f);
      const float product[4] = {q[3] * r[0] + q[0] * r[3] + q[1] * r[2] - q[2] * r[1],
                                q[3] * r[1] - q[0] * r[2] + q[1] * r[3] + q[2] * r[0],
                                q[3] * r[2] + q[0] * r[1] - q[1] * r[0] + q[2] * r[3],
                                q[3] * r[3] - q[0] * r[0] - q[1] * r[1] - q[2] * r[2]};
      for (int i = 0; i < 4; ++i)
        q[i] = product[i];
    }
    for (int i = 0; i < 4; ++i)
      outQ[i] = q[i];
  }
};

// The target is frame 1's rotation in frame 0 as Rx Ry Rz: a lone body on side 1 turns by it,
// on side 0 by its inverse; a limited axis stops it at the limit on the same side.
TEST_F(BulletDriveTest, ADriveTurnsALoneBodyToItsTargetAsFrameOneInFrameZero)
{
  struct Case
  {
    const char* name;
    int side;
    float target[3];
    bool limitX;  // X limited to [0.2, 0.4] instead of free
    float turn[3];  // the body's expected rotation, Rx Ry Rz
  };
  const Case cases[] = {
      {"about X, body on side 1", 1, {0.5f, 0.0f, 0.0f}, false, {0.5f, 0.0f, 0.0f}},
      {"about X, body on side 0", 0, {0.5f, 0.0f, 0.0f}, false, {-0.5f, 0.0f, 0.0f}},
      {"about Z, body on side 1", 1, {0.0f, 0.0f, -0.7f}, false, {0.0f, 0.0f, -0.7f}},
      {"about three axes", 1, {0.3f, 0.2f, 0.4f}, false, {0.3f, 0.2f, 0.4f}},
      {"past a limit", 1, {1.0f, 0.0f, 0.0f}, true, {0.4f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    CompatPhysicsBody* body = Add(Box(0.1f), true, 0.0f, 0.0f, 2.0f);
    ASSERT_NE(body, nullptr);
    CompatPhysicsJointDesc desc = DrivenPin(body, c.side, 2.0f, 0.0f);
    for (int axis = 0; axis < 3; ++axis)
      desc.mAngularTarget[axis] = c.target[axis];
    if (c.limitX)
    {
      desc.mAngularLower[0] = 0.2f;
      desc.mAngularUpper[0] = 0.4f;
      desc.mAngularStiffness[0] = 5.0f;
    }
    CompatPhysicsJoint* joint = CompatPhysicsCreateJoint(mWorld, desc);
    ASSERT_NE(joint, nullptr);
    Step(240);
    float expected[4];
    TurnXYZ(c.turn, expected);
    float got[4];
    CompatPhysicsGetOrientation(body, got);
    // The same rotation whichever sign the quaternion came with.
    const float dot = got[0] * expected[0] + got[1] * expected[1] + got[2] * expected[2] + got[3] * expected[3];
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-3f) << got[0] << " " << got[1] << " " << got[2] << " " << got[3];
    CompatPhysicsDestroyJoint(mWorld, joint);
    CompatPhysicsDestroyBody(mWorld, body);
  }
}

TEST_F(BulletDriveTest, ADriveHoldsALightBodyUpUnderAHeavierOne)
{
  // 1 g pinned at z 1; 8 g locked 0.3 above it, 1 cm off to the side.
  CompatPhysicsBody* light = Add(Box(0.05f), true, 0.0f, 0.0f, 1.0f);
  CompatPhysicsBody* heavy = Add(Box(0.1f), true, 0.0f, 0.0f, 1.3f);
  ASSERT_NE(light, nullptr);
  ASSERT_NE(heavy, nullptr);
  const float aside[3] = {0.01f, 0.0f, 1.3f};
  CompatPhysicsSetPosition(heavy, aside);
  CompatPhysicsJoint* pin = CompatPhysicsCreateJoint(mWorld, DrivenPin(light, 0, 1.0f, 0.0f));
  CompatPhysicsJointDesc weld;
  weld.mBodies[0] = light;
  weld.mBodies[1] = heavy;
  weld.mFramePosition[0][0] = 0.01f;
  weld.mFramePosition[0][2] = 0.3f;
  for (int axis = 0; axis < 3; ++axis)
    weld.mLinearLower[axis] = weld.mLinearUpper[axis] = weld.mAngularLower[axis] = weld.mAngularUpper[axis] = 0.0f;
  CompatPhysicsJoint* welded = CompatPhysicsCreateJoint(mWorld, weld);
  ASSERT_NE(pin, nullptr);
  ASSERT_NE(welded, nullptr);
  Step(180);
  float position[3];
  CompatPhysicsGetPosition(heavy, position);
  // Spring 0.5 against the load's 0.008 x 9.81 x 0.3 per radian: a lean of a few thousandths.
  EXPECT_NEAR(position[0], 0.01f, 0.01f);
  EXPECT_NEAR(position[2], 1.3f, 0.01f);
}
}  // namespace
