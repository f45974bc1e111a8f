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
  CompatPhysicsBody* Add(const CompatPhysicsShape& inShape, bool inDynamic, float inX, float inY, float inZ,
                         const float* inOrientation = nullptr)
  {
    CompatPhysicsBodyDesc desc;
    desc.mShapes = &inShape;
    desc.mShapeCount = 1;
    desc.mIsDynamic = inDynamic;
    desc.mDensity = 1.0f;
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
    CompatPhysicsBodyDesc desc;
    desc.mShapes = &shape;
    desc.mShapeCount = 1;
    desc.mIsDynamic = true;
    desc.mDensity = 1.0f;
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
}  // namespace
