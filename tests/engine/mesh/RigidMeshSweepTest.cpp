// The rigid mesh donk's collision queries: the blocking rule of each sweep, sphere and box
// sweeps against shapes, owners' boxes, ambulation shapes and render triangles, another donk's
// shapes swept against it, sphere contact, and the line checks' fallback with its message.
#include <gtest/gtest.h>

#include <string>

#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/mesh/SweepFixture.h"

namespace
{
// Deriving from the sweep fixture gives these tests a suite name of their own, while the helpers
// that build donks, meshes and sweeps are inherited. Many cases share one layout: a target
// reaching 1 unit from the origin, and a shape of radius or half size 0.5 starting at x -5 and
// moving 10 along x. The shape's front starts at -4.5 and meets the target at -1, so the expected
// t is 3.5 / 10 = 0.35.
class RigidMeshSweepTest : public ZTSweepTest
{
};

// The normal expected from a sweep along +x: it points out of the struck face, back against the
// move.
const ZCVector3 kMinusX(-1, 0, 0);
}  // namespace

// A shape the swept shape already touches, moved away from: whether the contact counts depends
// on each operation's own blocking rule.
TEST_F(RigidMeshSweepTest, EachSweepHasItsOwnBlockingRule)
{
  // One combination of the flags that the two blocking rules read.
  struct Case
  {
    bool mDonkBlocks;
    bool mOwned;
    // Counts only together with mOwned, as both rules below combine the two.
    bool mOwnerCanBlock;
  };
  // An owner that can block is not paired with mOwned false, because without an owner the third
  // flag changes neither rule.
  const Case cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {false, true, true},
                        {true, true, false},   {true, true, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "blocking " << c.mDonkBlocks << " owned " << c.mOwned << " can block "
                                    << c.mOwnerCanBlock);
    ZORigidMeshDonk* target = Donk(BoxMesh(ZCVector3(1, 1, 1)), ZCVector3(0, 0, 0), c.mOwned, c.mOwnerCanBlock);
    target->mIsMovementBlocking = c.mDonkBlocks ? 1 : 0;
    const ZCVector3 away(1, 0, 0);

    // The sphere spans x 0.5 to 2.5 and the target's face is at 1, so they overlap at the start
    // while the move leads away. Only the blocking rule can then decide whether the contact is
    // reported.
    ZCSweepInfo sphere = SphereSweep(ZCVector3(1.5f, 0, 0), 1.0f, away);
    ZCHitRecord hit = {};
    // The contact counts if the donk itself blocks, or if it has an owner that cannot block. Row
    // three (owned, cannot block) gives true, and row four (owned, can block) gives false.
    const bool sphereRule = c.mDonkBlocks || (c.mOwned && !c.mOwnerCanBlock);
    EXPECT_EQ(target->SweepSphere(sphere, 0, hit, nullptr), sphereRule);

    // The box's own contact always counts.
    ZCSweepInfo box = BoxSweep(ZCVector3(1.2f, 0, 0), 0.5f, away);
    // The box spans x 0.7 to 1.7, again across the face at 1. The result is the same for all flag
    // combinations, and t is 0 because the contact exists before any movement.
    EXPECT_TRUE(target->SweepBox(box, 0, hit, nullptr));
    EXPECT_EQ(hit.mTParam, 0.0f);

    ZORigidMeshDonk* mover = Donk(BoxMesh(ZCVector3(0.5f, 0.5f, 0.5f)), ZCVector3(1.2f, 0, 0));
    ZCSweepInfo shapes(mover, ZCVector3(1.2f, 0, 0), away, 0.5f, 0);
    // Here the owner's flag counts the other way round from the sphere rule, and the outcome is
    // negated below: a blocking target gives no hit for a shape that is already touching and
    // leaving. An owned target that can block therefore returns false here and in the sphere sweep
    // as well, unless the donk itself blocks.
    const bool shapesRule = c.mDonkBlocks || (c.mOwned && c.mOwnerCanBlock);
    EXPECT_EQ(target->SweepDonkShapes(shapes, 0, hit, nullptr), !shapesRule);
    target->RemoveFromWorld();
    mover->RemoveFromWorld();
  }
}

TEST_F(RigidMeshSweepTest, SphereSweepsMeetShapesAndOwnersBoxes)
{
  // One sweep of a sphere of radius 0.5. mT is read only for rows that expect a hit.
  struct Case
  {
    const char* mName;
    int32 mTarget;  // 0 box shape, 1 sphere shape, 2 no shapes with an owner, 3 no shapes and no owner
    ZCVector3 mScale;
    ZCVector3 mStart;
    ZCVector3 mMove;
    uint32 mFlags;
    bool mHit;
    float mT;
  };
  // In the scaled row the shape's radius 1 becomes 3, from the component -3, so the centres are
  // 3.5 apart at contact and t is (10 - 3.5) / 10 = 0.65. In the last row the sphere's lower edge
  // runs at y 2.5, clear of the box's top at 1.
  const Case cases[] = {
      {"box face", 0, ZCVector3(1, 1, 1), ZCVector3(-5, 0, 0), ZCVector3(10, 0, 0), 0, true, 0.3499f},
      {"sphere scaled by its largest absolute component", 1, ZCVector3(1, -3, 1), ZCVector3(-10, 0, 0),
       ZCVector3(10, 0, 0), 0, true, 0.65f},
      {"starting inside a shape sphere", 1, ZCVector3(1, 1, 1), ZCVector3(0.2f, 0, 0), ZCVector3(10, 0, 0), 0,
       true, 0.0f},
      {"the owner's box without shapes", 2, ZCVector3(1, 1, 1), ZCVector3(-5, 0, 0), ZCVector3(10, 0, 0), 0, true,
       0.35f},
      {"neither shapes nor an owner", 3, ZCVector3(1, 1, 1), ZCVector3(-5, 0, 0), ZCVector3(10, 0, 0), 0, false,
       0.0f},
      {"passing by", 0, ZCVector3(1, 1, 1), ZCVector3(-5, 3, 0), ZCVector3(10, 0, 0), 0, false, 0.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // Targets 2 and 3 share a mesh without collision shapes; what separates them is whether the
    // donk is given an owner below.
    ZORigidMesh* mesh = c.mTarget == 0 ? BoxMesh(ZCVector3(1, 1, 1))
                        : c.mTarget == 1 ? SphereMesh(1.0f)
                                         : ZTMakeRigidMesh(mUniverse, {}, 1);
    ZORigidMeshDonk* target = Donk(mesh, ZCVector3(0, 0, 0), c.mTarget == 2, true, c.mScale);
    // The owner's half size matches the box shape of target 0, which is why both rows expect
    // practically the same t.
    if (c.mTarget == 2)
      target->mOwner->mMovementHalfCollisionBoxSize = ZCVector3(1, 1, 1);
    ZCSweepInfo sweep = SphereSweep(c.mStart, 0.5f, c.mMove);
    ZCHitRecord hit = {};
    ASSERT_EQ(target->SweepSphere(sweep, c.mFlags, hit, nullptr), c.mHit);
    if (c.mHit)
    {
      EXPECT_EQ(hit.mHitDonk, target);
      EXPECT_NEAR(hit.mTParam, c.mT, 1e-3f);
      // The location is that of the swept sphere's centre at time t, not the point on the surface
      // that was touched.
      EXPECT_TRUE(ZTestVectorNear(hit.mLocation, c.mStart + c.mMove * hit.mTParam));
      if (c.mT > 0.0f)
      {
        // The direction is checked only for t above 0; a sphere that starts inside the shape has
        // no struck face to compare with.
        EXPECT_TRUE(ZTestVectorNear(hit.mNormal, kMinusX, 1e-3f));
      }
    }
    target->RemoveFromWorld();
  }
}

TEST_F(RigidMeshSweepTest, SphereSweepBoundsUseTheBoxEnlargedByFivePercent)
{
  // The face at x 1 moves out to 1.05 with the margin. The first bounds, from 1.02 to 1.04, lie
  // between the two; the second start at 1.06 and miss even the enlarged box. The sweep itself is
  // the same both times and would hit at 0.35, so a difference in result comes from the bounds
  // alone.
  ZORigidMeshDonk* target = Donk(BoxMesh(ZCVector3(1, 1, 1)), ZCVector3(0, 0, 0));
  // Bounds from the caller that meet only the 5 % margin still let the box be tested.
  const ZCBox3 inMargin(1.02f, -1, -1, 1.04f, 1, 1);
  const ZCBox3 beyond(1.06f, -1, -1, 1.1f, 1, 1);
  ZCHitRecord hit = {};
  ZCSweepInfo sweep = SphereSweep(ZCVector3(-5, 0, 0), 0.5f, ZCVector3(10, 0, 0));
  EXPECT_TRUE(target->SweepSphere(sweep, 0, hit, &inMargin));
  EXPECT_NEAR(hit.mTParam, 0.35f, 1e-3f);
  EXPECT_FALSE(target->SweepSphere(sweep, 0, hit, &beyond));
}

TEST_F(RigidMeshSweepTest, TheOwnersMoveIsTakenOffButTheHitLocationUsesTheWholeMove)
{
  // The fourth argument gives the donk an owner, which the velocity below needs.
  ZORigidMeshDonk* target = Donk(BoxMesh(ZCVector3(1, 1, 1)), ZCVector3(0, 0, 0), true);
  target->mOwner->mVelocity = ZCVector3(10, 0, 0);
  // Relative to the owner (5 units over the half second) the sphere meets the face at 3.5 of 5.
  ZCSweepInfo sweep = SphereSweep(ZCVector3(-5, 0, 0), 0.5f, ZCVector3(10, 0, 0));
  ZCHitRecord hit = {};
  // With 0x80 the relative move is 10 - 5 = 5, so t is 3.5 / 5 = 0.7. The location still follows
  // the full move: -5 + 10 * 0.7 = 2. That agrees with the owner, whose face has by then gone from
  // -1 to 2.5, half a unit ahead of the centre.
  ASSERT_TRUE(target->SweepSphere(sweep, 0x80, hit, nullptr));
  EXPECT_NEAR(hit.mTParam, 0.7f, 1e-3f);
  EXPECT_TRUE(ZTestVectorNear(hit.mLocation, ZCVector3(-5, 0, 0) + ZCVector3(10, 0, 0) * hit.mTParam));
  // Without the flag the owner's move counts for nothing.
  ASSERT_TRUE(target->SweepSphere(sweep, 0, hit, nullptr));
  EXPECT_NEAR(hit.mTParam, 0.35f, 1e-3f);
}

TEST_F(RigidMeshSweepTest, SphereSweepInShapeSpaceMapsTheNormalBack)
{
  // A quarter turn carries the x axis onto the y axis, so a normal turned once too often or too
  // seldom would lie along y and fail against kMinusX. The location is expected in the sweep's own
  // coordinates, counted from its start at (0, 0, 0).
  ZORigidMeshDonk* target = Donk(BoxMesh(ZCVector3(1, 1, 1)), ZCVector3(0, 0, 0));
  // Shape space is turned a quarter about z and placed at (-5, 0, 0).
  ZCSweepInfo sweep = SphereSweep(ZCVector3(0, 0, 0), 0.5f, ZCVector3(10, 0, 0));
  sweep.mUseLocalTransforms = 1;
  sweep.mShapeToWorld.SetFromTranslationAndEulerRot(ZCVector3(-5, 0, 0), ZCEulerRot(0, 16384, 0));
  // The two matrices must stay a matching pair, so the inverse is taken after mShapeToWorld has
  // been filled in.
  sweep.mWorldToShape.SetInverse(sweep.mShapeToWorld);
  ZCHitRecord hit = {};
  ASSERT_TRUE(target->SweepSphere(sweep, 0, hit, nullptr));
  EXPECT_NEAR(hit.mTParam, 0.35f, 1e-3f);
  EXPECT_TRUE(ZTestVectorNear(hit.mNormal, kMinusX, 1e-3f));
  EXPECT_TRUE(ZTestVectorNear(hit.mLocation, ZCVector3(10, 0, 0) * hit.mTParam));
}

// An owner that ambulates answers with its ambulation shape only: the mesh's box lies far off.
TEST_F(RigidMeshSweepTest, AnAmbulatingOwnersShapeStandsInForTheMesh)
{
  // One kind of ambulation with one set of sweep flags. Where a row expects no hit, the sweep has
  // either been left to the mesh, whose box is out of reach at y 50, or has skipped the ambulation
  // shape.
  struct Case
  {
    const char* mName;
    int32 mAmbulation;
    uint32 mFlags;
    bool mHit;
    float mT;
  };
  // The sphere and the box both reach 1 unit from the owner, giving 0.35. A point has no extent,
  // so the centre travels on to -0.5 and t is 4.5 / 10 = 0.45. The flags 0x88 are 0x80 and 0x8
  // together.
  const Case cases[] = {
      {"kind 1: its collision sphere", 1, 0x80, true, 0.35f},
      {"kind 2: its world box", 2, 0x80, true, 0.35f},
      {"kind 4: a point", 4, 0x80, true, 0.45f},
      {"0x8 skips the ambulation shape", 1, 0x88, false, 0.0f},
      {"without 0x80 the mesh answers", 1, 0x0, false, 0.0f},
      {"kind 3 does not ambulate", 3, 0x80, false, 0.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZORigidMeshDonk* target = Donk(BoxMesh(ZCVector3(1, 1, 1), ZCVector3(0, 50, 0)), ZCVector3(0, 0, 0), true);
    ZEEntity* owner = target->mOwner;
    owner->mAmbulationType = c.mAmbulation;
    owner->mEverMoves = 1;
    // Sets the reach of the owner's shape; the 0.35 expected of kinds 1 and 2 depends on this half
    // size of 1.
    owner->mMovementHalfCollisionBoxSize = ZCVector3(1, 1, 1);
    ZCSweepInfo sweep = SphereSweep(ZCVector3(-5, 0, 0), 0.5f, ZCVector3(10, 0, 0));
    ZCHitRecord hit = {};
    ASSERT_EQ(target->SweepSphere(sweep, c.mFlags, hit, nullptr), c.mHit);
    if (c.mHit)
    {
      EXPECT_NEAR(hit.mTParam, c.mT, 1e-3f);
      EXPECT_TRUE(ZTestVectorNear(hit.mNormal, kMinusX, 1e-3f));
    }
    target->RemoveFromWorld();
  }
}

TEST_F(RigidMeshSweepTest, BoxSweepsMeetShapesAndTriangles)
{
  // Four kinds of geometry placed so that the box meets each at x -1, which lets one set of checks
  // after the sweep serve all rows.
  struct Case
  {
    const char* mName;
    int32 mTarget;  // 0 box shape, 1 sphere shape, 2 convex mesh, 3 render triangles under 0x8
    bool mHit;
  };
  const Case cases[] = {
      {"box shape", 0, true},
      {"sphere shape", 1, true},
      {"convex mesh triangle", 2, true},
      {"render triangles with 0x8", 3, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // The box shape starts out at y 50, out of the sweep's way, so that it cannot answer for the
    // convex mesh or the render triangles. Only target 0 brings it back to the origin.
    ZORigidMesh* mesh = c.mTarget == 1 ? SphereMesh(1.0f) : BoxMesh(ZCVector3(1, 1, 1), ZCVector3(0, 50, 0));
    if (c.mTarget == 0)
      mesh->mCollisionShapeDescription.mBoxes[0].mOrigin = ZCVector3(0, 0, 0);
    if (c.mTarget == 2)
    {
      // The hull is a single triangle in the plane x = -1, large enough for the swept box to meet
      // its interior rather than an edge.
      ZCCollisionShapeConvexMesh hull = {};
      hull.mOrigin = ZCVector3(0, 0, 0);
      hull.mRotation = ZCEulerRot(0, 0, 0);
      for (const ZCVector3& v : {ZCVector3(-1, -5, -5), ZCVector3(-1, 0, 5), ZCVector3(-1, 5, -5)})
        hull.mVerts.Append(v);
      for (int16 i : {int16(0), int16(1), int16(2)})
        hull.mIndices.Append(i);
      mesh->mCollisionShapeDescription.mConvexMeshes.Append(hull);
      // Called after the hull has been appended, since it takes no arguments and works from what
      // the description holds.
      mesh->mCollisionShapeDescription.SetShapeTypes();
    }
    if (c.mTarget == 3)
      mesh->mMeshSections.Append(WallSection(-1.0f));
    ZORigidMeshDonk* target = Donk(mesh, ZCVector3(0, 0, 0));
    ZCSweepInfo sweep = BoxSweep(ZCVector3(-5, 0, 0), 0.5f, ZCVector3(10, 0, 0));
    ZCHitRecord hit = {};
    // The mesh of target 3 also has a box shape, so 0x8 is passed to have its render triangles
    // tested.
    ASSERT_EQ(target->SweepBox(sweep, c.mTarget == 3 ? 0x8 : 0, hit, nullptr), c.mHit);
    EXPECT_EQ(hit.mHitDonk, target);
    EXPECT_NEAR(hit.mTParam, 0.35f, 1e-3f);
    EXPECT_TRUE(ZTestVectorNear(hit.mNormal, kMinusX, 1e-3f));
    EXPECT_TRUE(ZTestVectorNear(hit.mLocation, ZCVector3(-5, 0, 0) + ZCVector3(10, 0, 0) * hit.mTParam));
    target->RemoveFromWorld();
  }
}

TEST_F(RigidMeshSweepTest, BoxSweepTakesTheNearestTriangleOverAllSections)
{
  // A mesh given as one wall per section, in section order, with the t of the nearest wall.
  struct Case
  {
    const char* mName;
    std::vector<float> mWalls;  // x of each section's wall; NaN: a section that is not hit
    float mT;
  };
  // NaN marks the sections that are missed, as any ordinary number would be a valid x. It compares
  // unequal even to itself, so the loop below has to use isnan.
  const float none = std::nanf("");
  // The front starts at -4.5, so the wall at -2.5 gives 2 / 10 = 0.2 and the one at 0.5 gives 0.5.
  // Having the near wall first and then last shows that a later, farther hit does not replace a
  // nearer one, and that a section without a hit does not clear the result.
  const Case cases[] = {
      {"nearest in the first section", {-2.5f, none, 0.5f}, 0.2f},
      {"nearest in the last section", {0.5f, none, -2.5f}, 0.2f},
      {"only the first section", {-2.5f, none}, 0.2f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZORigidMesh* mesh = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), mUniverse);
    for (float x : c.mWalls)
      mesh->mMeshSections.Append(std::isnan(x) ? TriangleSection(ZCVector3(0, 40, 0), ZCVector3(0, 41, 0),
                                                                 ZCVector3(0, 40, 1))
                                               : WallSection(x));
    // The sections were appended directly, so the bounds are computed from them before a donk uses
    // the mesh.
    mesh->ComputeBounds(true);
    ZORigidMeshDonk* target = Donk(mesh, ZCVector3(0, 0, 0));
    ZCSweepInfo sweep = BoxSweep(ZCVector3(-5, 0, 0), 0.5f, ZCVector3(10, 0, 0));
    ZCHitRecord hit = {};
    ASSERT_TRUE(target->SweepBox(sweep, 0, hit, nullptr));
    EXPECT_NEAR(hit.mTParam, c.mT, 1e-4f);
    EXPECT_TRUE(ZTestVectorNear(hit.mNormal, kMinusX, 1e-4f));
    target->RemoveFromWorld();
  }
}

TEST_F(RigidMeshSweepTest, BoxSweepAgainstAnAmbulatingOwnerTestsItsShapeOrNothing)
{
  // The box shape and the owner's shape both reach x -1, so the hit at 0.35 does not tell them
  // apart; the sweep with 0x88 further down shows that the box shape is not a fallback.
  ZORigidMeshDonk* target = Donk(BoxMesh(ZCVector3(1, 1, 1)), ZCVector3(0, 0, 0), true);
  ZEEntity* owner = target->mOwner;
  owner->mAmbulationType = 1;
  owner->mEverMoves = 1;
  owner->mMovementHalfCollisionBoxSize = ZCVector3(1, 1, 1);
  ZCSweepInfo sweep = BoxSweep(ZCVector3(-5, 0, 0), 0.5f, ZCVector3(10, 0, 0));
  ZCHitRecord hit = {};
  ASSERT_TRUE(target->SweepBox(sweep, 0x80, hit, nullptr));
  EXPECT_NEAR(hit.mTParam, 0.35f, 1e-3f);
  EXPECT_TRUE(ZTestVectorNear(hit.mNormal, kMinusX, 1e-3f));
  // With 0x8 as well nothing is tested at all, not even the box shape.
  EXPECT_FALSE(target->SweepBox(sweep, 0x88, hit, nullptr));
}

TEST_F(RigidMeshSweepTest, DonkShapesSweepEachBoxAndSphereOfTheMainDonk)
{
  // One shape of the moving donk and its move. The target is shared by all rows, while a new mover
  // is made for each.
  struct Case
  {
    const char* mName;
    bool mSphere;
    ZCVector3 mMove;
    bool mHit;
  };
  // With a move of 2 the mover's front gets from -4.5 to -2.5 and stops 1.5 short of the face at
  // -1.
  const Case cases[] = {
      {"box shape", false, ZCVector3(10, 0, 0), true},
      {"sphere shape", true, ZCVector3(10, 0, 0), true},
      {"too short a move", false, ZCVector3(2, 0, 0), false},
  };
  ZORigidMeshDonk* target = Donk(BoxMesh(ZCVector3(1, 1, 1)), ZCVector3(0, 0, 0));
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZORigidMeshDonk* mover =
        Donk(c.mSphere ? SphereMesh(0.5f) : BoxMesh(ZCVector3(0.5f, 0.5f, 0.5f)), ZCVector3(-5, 0, 0));
    // The sweep is given a donk instead of a size: the shapes come from the mover's mesh. Its
    // start repeats the position at which the mover was placed.
    ZCSweepInfo sweep(mover, ZCVector3(-5, 0, 0), c.mMove, 0.5f, 0);
    ZCHitRecord hit = {};
    ASSERT_EQ(target->SweepDonkShapes(sweep, 0, hit, nullptr), c.mHit);
    if (c.mHit)
    {
      EXPECT_EQ(hit.mHitDonk, target);
      EXPECT_NEAR(hit.mTParam, 0.35f, 1e-3f);
      EXPECT_TRUE(ZTestVectorNear(hit.mNormal, kMinusX, 1e-3f));
    }
    mover->RemoveFromWorld();
  }
  // A main donk without shapes sweeps nothing.
  ZCSweepInfo plain(mEntities[0]->mVisibleDonks[0], ZCVector3(-5, 0, 0), ZCVector3(10, 0, 0), 0.5f, 0);
  ZCHitRecord hit = {};
  EXPECT_FALSE(target->SweepDonkShapes(plain, 0, hit, nullptr));
}

TEST_F(RigidMeshSweepTest, SphereContactMeasuresAgainstTheLimit)
{
  // One query with a sphere of radius 1. mPoint and mNormal are compared only when a hit is
  // expected.
  struct Case
  {
    const char* mName;
    bool mBox;
    ZCVector3 mCenter;
    float mLimit;
    bool mHit;
    ZCVector3 mPoint;
    ZCVector3 mNormal;
  };
  // For the box the limit is a squared distance: from x 3 to the face at 1 is 2, so 4.0 just
  // admits it and 3.9 does not, although a radius of 1 would not reach the face. For the sphere
  // shape the limit selects the point: the target's surface at 1, or the query's far surface at
  // 1.5 + 1 = 2.5. Coinciding centres, or a centre inside the box, give no direction, so the
  // normal is zero and the point is the query's centre.
  const Case cases[] = {
      {"sphere within the limit", false, ZCVector3(1.5f, 0, 0), 1.0f, true, ZCVector3(1, 0, 0), ZCVector3(1, 0, 0)},
      {"sphere beyond the limit takes the query's surface", false, ZCVector3(1.5f, 0, 0), 0.01f, true,
       ZCVector3(2.5f, 0, 0), ZCVector3(1, 0, 0)},
      {"coinciding centres", false, ZCVector3(0, 0, 0), 1.0f, true, ZCVector3(0, 0, 0), ZCVector3(0, 0, 0)},
      {"apart", false, ZCVector3(5, 0, 0), 1.0f, false, ZCVector3(), ZCVector3()},
      {"box within the limit", true, ZCVector3(3, 0, 0), 4.0f, true, ZCVector3(1, 0, 0), ZCVector3(1, 0, 0)},
      {"box beyond the limit", true, ZCVector3(3, 0, 0), 3.9f, false, ZCVector3(), ZCVector3()},
      {"inside the box", true, ZCVector3(0.5f, 0, 0), 1.0f, true, ZCVector3(0.5f, 0, 0), ZCVector3(0, 0, 0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZORigidMeshDonk* target = Donk(c.mBox ? BoxMesh(ZCVector3(1, 1, 1)) : SphereMesh(1.0f), ZCVector3(0, 0, 0));
    // No row expects (9, 9, 9), so a point that was never written shows up as a failure.
    ZCVector3 point(9, 9, 9);
    ZCVector3 normal(0, 0, 0);
    ASSERT_EQ(target->CheckSphereOverlap(c.mCenter, 1.0f, c.mLimit, point, normal), c.mHit);
    if (c.mHit)
    {
      EXPECT_TRUE(ZTestVectorNear(point, c.mPoint, 1e-4f));
      EXPECT_TRUE(ZTestVectorNear(normal, c.mNormal, 1e-4f));
    }
    target->RemoveFromWorld();
  }
}

namespace
{
// The responder is a plain function and cannot carry state, so what it records is kept here. The
// test resets the count before each check.
std::u16string gShownText;
int32 gShownCount = 0;
// Stands in for the message box: it copies the text, so that it can be examined after the call,
// and counts how often a box was asked for.
int RecordShown(const ZChar* inText, const ZChar*, uint32)
{
  gShownText = inText;
  ++gShownCount;
  return 1;
}
}  // namespace

TEST_F(RigidMeshSweepTest, LineChecksFallBackToRenderTrianglesWithTheDesignerMessage)
{
  // The conditions that decide between shapes and render triangles, and whether the message is
  // due.
  struct Case
  {
    const char* mName;
    bool mShapes;
    uint32 mFlags;
    bool mEditor;
    bool mAllow;
    bool mMessage;
  };
  // The message needs all of these at once: no shapes, not in the editor, and no permission on the
  // mesh. Each of the next two rows changes one condition of the first and loses the message,
  // while the line still hits the triangle.
  const Case cases[] = {
      {"no shapes", false, 0, false, false, true},
      {"no shapes in the editor", false, 0, true, false, false},
      {"no shapes but allowed", false, 0, false, true, false},
      {"0x8 uses the triangles despite shapes", true, 0x8, false, false, false},
      {"shapes answer", true, 0, false, false, false},
  };
  // Installed for the whole loop and removed after it, so that later tests do not report to
  // RecordShown.
  ZFSetMessageBoxResponder(RecordShown);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    gShownCount = 0;
    // The triangle at x -1, the shape's face at x -2: which one answers shows in t.
    ZORigidMesh* mesh = c.mShapes ? BoxMesh(ZCVector3(2, 2, 2)) : ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), mUniverse);
    mesh->mMeshSections.Append(WallSection(-1.0f));
    mesh->mShouldAllowCollisionChecksWithNoCSD = c.mAllow ? 1 : 0;
    // Comes after the section has been appended, so that the resources are made from a mesh that
    // already has its triangle.
    mesh->CreatePlatformResources();
    ZORigidMeshDonk* target = Donk(mesh, ZCVector3(0, 0, 0));
    gIsEditor = c.mEditor ? 1 : 0;
    ZCHitRecord hit = {};
    ASSERT_TRUE(target->LineCheck(ZCVector3(-5, 0, 0), ZCVector3(5, 0, 0), c.mFlags, hit));
    // Cleared before the all-hits check too, so the silence expected there does not come from the
    // editor flag.
    gIsEditor = 0;
    EXPECT_EQ(hit.mHitDonk, target);
    // The line is 10 long and starts at -5: the shape's face at -2 gives 3 / 10 = 0.3, the
    // triangle at -1 gives 4 / 10 = 0.4.
    EXPECT_NEAR(hit.mTParam, c.mShapes && !(c.mFlags & 0x8) ? 0.3f : 0.4f, 1e-4f);
    EXPECT_EQ(gShownCount, c.mMessage ? 1 : 0);
    if (c.mMessage)
    {
      // Searched for as part of the text, so other words may surround it; both full paths must
      // appear for the designer to find the mesh and the donk.
      EXPECT_NE(gShownText.find(u"You can't do a line check against mesh '" +
                                std::u16string(mesh->GetFullPath().GetCString()) + u"' of donk '" +
                                std::u16string(target->GetFullPath().GetCString()) + u"'"),
                std::u16string::npos);
    }
    // The all-hits check never shows it.
    gShownCount = 0;
    ZUArray<ZCHitRecord> hits;
    EXPECT_TRUE(target->LineCheckAllHits(ZCVector3(-5, 0, 0), ZCVector3(5, 0, 0), c.mFlags, hits));
    EXPECT_EQ(gShownCount, 0);
    target->RemoveFromWorld();
  }
  ZFSetMessageBoxResponder(nullptr);
}

TEST_F(RigidMeshSweepTest, DebugDrawingColoursTestedShapes)
{
  ZORigidMeshDonk* target = Donk(BoxMesh(ZCVector3(1, 1, 1)), ZCVector3(0, 0, 0));
  // Cleared before the sweeps that are counted, as the counts cover everything drawn since the
  // last reset.
  ZRResetDebugDraw();
  ZCSweepInfo sweep = SphereSweep(ZCVector3(-5, 0, 0), 0.5f, ZCVector3(10, 0, 0));
  ZCHitRecord hit = {};
  // 0x10 turns the drawing on. A hit colours the tested box differently from the miss below, and
  // the sweep itself appears as a sphere and an arrow.
  ASSERT_TRUE(target->SweepSphere(sweep, 0x10, hit, nullptr));
  EXPECT_EQ(CountDrawn(EDDS_OrientedBox, ZCByteColor{255, 0, 0, 255}), 1);
  EXPECT_EQ(CountDrawn(EDDS_Sphere, ZCByteColor{255, 255, 0, 255}), 1);
  EXPECT_EQ(CountDrawn(EDDS_Arrow, ZCByteColor{255, 255, 0, 255}), 1);
  ZRResetDebugDraw();
  // At y 2 the sphere's lower edge is at 1.5, above the box's top at 1. The box is still drawn, in
  // white, because it was tested.
  ZCSweepInfo miss = SphereSweep(ZCVector3(-5, 2, 0), 0.5f, ZCVector3(10, 0, 0));
  EXPECT_FALSE(target->SweepSphere(miss, 0x10, hit, nullptr));
  EXPECT_EQ(CountDrawn(EDDS_OrientedBox, ZCByteColor{255, 255, 255, 255}), 1);
  ZRResetDebugDraw();
  // The same miss without 0x10 must leave the list of drawn shapes empty.
  EXPECT_FALSE(target->SweepSphere(miss, 0, hit, nullptr));
  EXPECT_TRUE(gDebugDrawShapeCalls.IsEmpty());
}
