// Entity collision response: the velocity exchange, the reaction to a blocked move, the sweep
// shapes and the desired motion.
#include <gtest/gtest.h>

#include "engine/mesh/RigidMesh.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/world/EntityCollision.h"
#include "tests/engine/world/MovementFixture.h"

namespace
{
bool Near(const ZCVector3& inA, const ZCVector3& inB, float inTolerance = 1e-4f)
{
  return inA.IsAlmostEqual(inB, inTolerance);
}

class BlockedMoveTest : public ZTMovementTest
{
protected:
  // A movable body of ambulation mass inMass that can block.
  ZEEntity* NewParty(float inMass, float inRestitution = 1.0f)
  {
    ZEEntity* entity = NewBody(ZCVector3(0, 0, 0));
    entity->mEverMoves = 1;
    entity->mCanBlock = 1;
    entity->mAmbulationType = 1;
    entity->mRestitution = inRestitution;
    entity->mMainDonk->mAmbulationMass = inMass;
    return entity;
  }

  ZCHitRecord HitOn(ZODonk* inDonk, float inT, const ZCVector3& inNormal)
  {
    ZCHitRecord hit = {};
    hit.mHitDonk = inDonk;
    hit.mTParam = inT;
    hit.mNormal = inNormal;
    return hit;
  }
};
}  // namespace

TEST_F(BlockedMoveTest, VelocityExchange)
{
  struct Case
  {
    const char* name;
    float massA, massB, restitutionA, restitutionB;
    bool ownerB;
    ZCVector3 velocityA, velocityB, normal;
    float maxSpeed;
    ZCVector3 expectA, expectB;
  };
  const Case cases[] = {
      {"equal masses swap", 1, 1, 1, 1, true, {1, 0, 0}, {-1, 0, 0}, {1, 0, 0}, 0, {-1, 0, 0}, {1, 0, 0}},
      {"immovable A keeps its velocity", 0, 1, 1, 1, true, {1, 0, 0}, {-1, 0, 0}, {1, 0, 0}, 0, {1, 0, 0}, {3, 0, 0}},
      {"no bounce stops the approach", 1, 0, 0, 1, true, {5, 2, 0}, {0, 0, 0}, {-1, 0, 0}, 0, {0, 2, 0}, {0, 0, 0}},
      {"cap 200 halves a speed of 400", 1, 0, 1, 1, true, {-400, 0, 0}, {0, 0, 0}, {1, 0, 0}, 200, {200, 0, 0}, {0, 0, 0}},
      {"cap 0 leaves it", 1, 0, 1, 1, true, {-400, 0, 0}, {0, 0, 0}, {1, 0, 0}, 0, {400, 0, 0}, {0, 0, 0}},
      {"no other owner: nothing can block", 1, 1, 1, 1, false, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, 0, {1, 0, 0}, {0, 0, 0}},
      {"both immovable", 0, 0, 1, 1, true, {1, 0, 0}, {-1, 0, 0}, {1, 0, 0}, 0, {1, 0, 0}, {-1, 0, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZEEntity* a = NewParty(c.massA, c.restitutionA);
    ZEEntity* b = NewParty(c.massB, c.restitutionB);
    if (!c.ownerB)
      b->mMainDonk->mOwner = nullptr;
    ZCVector3 outA, outB;
    ZFResolveCollisionVelocities(a->mMainDonk, b->mMainDonk, c.velocityA, c.velocityB, c.normal, outA, outB,
                                 c.maxSpeed);
    EXPECT_TRUE(Near(outA, c.expectA)) << outA.mX << " " << outA.mY;
    EXPECT_TRUE(Near(outB, c.expectB)) << outB.mX << " " << outB.mY;
  }
}

TEST_F(BlockedMoveTest, MovabilityNeedsTheOtherToBlockAndTheNoSlideDirectionIsRemoved)
{
  ZEEntity* a = NewParty(1);
  ZEEntity* b = NewParty(1);
  ZCVector3 outA, outB;
  // b cannot block: a is not movable, b takes the whole exchange.
  b->mCanBlock = 0;
  ZFResolveCollisionVelocities(a->mMainDonk, b->mMainDonk, {2, 0, 0}, {0, 0, 0}, {1, 0, 0}, outA, outB, 0);
  EXPECT_TRUE(Near(outA, {2, 0, 0}));
  EXPECT_TRUE(Near(outB, {4, 0, 0}));
  b->mCanBlock = 1;
  // A sloped normal would give a vertical part; the no-slide direction takes it away.
  a->mNoSlidingInNoSlideDir = 1;
  a->mNoSlideDirection = ZCVector3(0, 0, 1);
  const ZCVector3 normal = ZCVector3(1, 0, 1).GetNormalized();
  ZFResolveCollisionVelocities(a->mMainDonk, b->mMainDonk, {-2, 0, 0}, {0, 0, 0}, normal, outA, outB, 0);
  EXPECT_FLOAT_EQ(outA.mZ, 0.0f);
  EXPECT_GT(outB.mZ * outB.mZ, 0.1f);
}

TEST_F(BlockedMoveTest, BlockedMoveBacksOffAndSlides)
{
  struct Case
  {
    const char* name;
    ZCVector3 from, move, normal;
    float t;
    bool cannotBeBlocked;
    bool result;
    ZCVector3 location;
    float tAfter;
    ZCVector3 velocity;
  };
  const ZCVector3 n(-1, 0, 0);
  const Case cases[] = {
      {"zero move", {0, 0, 0}, {0, 0, 0}, n, 0.5f, false, false, {0, 0, 0}, 0.5f, {10, 10, 0}},
      {"backs off to t 0 and does not move", {0, 0, 0}, {1, 0, 0}, n, 0.00005f, false, true, {-0.001f, 0, 0}, 0.0f,
       {0, 10, 0}},
      {"step lost to float precision", {1000, 0, 0}, {1e-9f, 5, 0}, n, 0.5f, false, true, {999.999f, 0, 0},
       0.5f - 0.0001f / 5.0f, {0, 10, 0}},
      {"half way, pushed out", {0, 0, 0}, {2, 0, 0}, n, 0.5f, false, true, {0.9989f, 0, 0}, 0.49995f, {0, 10, 0}},
      {"zero normal keeps the backed-off place", {0, 0, 0}, {2, 0, 0}, {0, 0, 0}, 0.5f, false, false,
       {0.9999f, 0, 0}, 0.49995f, {10, 10, 0}},
      {"cannot be blocked goes the whole way", {0, 0, 0}, {2, 0, 0}, n, 0.5f, true, true, {2, 0, 0}, 1.0f,
       {10, 10, 0}},
  };
  ZEEntity* wall = NewBody(ZCVector3(5, 0, 0), 1.0f);
  wall->mCanBlock = 1;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZEEntity* mover = NewParty(1, 0);
    mover->mVelocity = ZCVector3(10, 10, 0);
    mover->mCanNotBeMovementBlocked = c.cannotBeBlocked;
    ZCSweepInfo sweep;
    sweep.mCurLocation = c.from;
    sweep.mDeltaMove = c.move;
    sweep.mDeltaTime = 0.5f;
    ZCHitRecord hit = HitOn(wall->mMainDonk, c.t, c.normal);
    EXPECT_EQ(mover->HandleBlockedMove(sweep, hit), c.result);
    EXPECT_TRUE(Near(sweep.mCurLocation, c.location, 1e-3f))
        << sweep.mCurLocation.mX << " " << sweep.mCurLocation.mY;
    EXPECT_NEAR(hit.mTParam, c.tAfter, 1e-6f);
    EXPECT_TRUE(Near(mover->mVelocity, c.velocity)) << mover->mVelocity.mX << " " << mover->mVelocity.mY;
    // The slide for the next sweep: the new velocity over the rest of the frame.
    if (c.result && !c.cannotBeBlocked)
    {
      EXPECT_TRUE(Near(sweep.mDeltaMove, c.velocity * ((1.0f - hit.mTParam) * 0.5f)));
    }
  }
}

TEST_F(BlockedMoveTest, PushesAPushableOtherAndIsCarriedByAnImmovableOne)
{
  // Pushable: the other takes its share and steps back 0.001 against the normal.
  ZEEntity* mover = NewParty(1, 0);
  ZEEntity* other = NewParty(1, 0);
  const ZCVector3 otherStart = other->mLocation;
  mover->mVelocity = ZCVector3(4, 0, 0);
  ZCSweepInfo sweep;
  sweep.mDeltaMove = ZCVector3(2, 0, 0);
  sweep.mDeltaTime = 0.5f;
  ZCHitRecord hit = HitOn(other->mMainDonk, 0.5f, ZCVector3(-2, 0, 0));
  EXPECT_TRUE(mover->HandleBlockedMove(sweep, hit));
  EXPECT_TRUE(Near(mover->mVelocity, {2, 0, 0}));
  EXPECT_TRUE(Near(other->mVelocity, {2, 0, 0}));
  EXPECT_TRUE(Near(other->mLocation, otherStart + ZCVector3(0.001f, 0, 0), 1e-5f));

  // Not pushable (never moves) but moving away from the surface along the new velocity: carried.
  ZEEntity* lift = NewParty(1, 0);
  lift->mAmbulationType = 0;
  lift->mVelocity = ZCVector3(0, 0, 3);
  mover->mVelocity = ZCVector3(0, 0, -1);
  sweep.mCurLocation = ZCVector3(0, 0, 0);
  sweep.mDeltaMove = ZCVector3(0, 0, -1);
  hit = HitOn(lift->mMainDonk, 0.5f, ZCVector3(0, 0, 1));
  EXPECT_TRUE(mover->HandleBlockedMove(sweep, hit));
  // Backed off to 0.4999, carried by 3 x 0.5001 x 0.5, pushed out by 0.001.
  EXPECT_NEAR(sweep.mCurLocation.mZ, -0.4999f + 3.0f * 0.5001f * 0.5f + 0.001f, 1e-4f);
  EXPECT_TRUE(Near(lift->mVelocity, {0, 0, 3}));
}

TEST_F(BlockedMoveTest, SweepShapes)
{
  ZEEntity* entity = NewBody(ZCVector3(0, 0, 0), 1.0f);
  // A rigid mesh donk's local box is its mesh's.
  static_cast<ZORigidMeshDonk*>(entity->mMainDonk)->mRigidMesh->mBoundingBox = ZCBox3(-1, -1, -2, 1, 1, 3);
  entity->mScale = ZCVector3(2, 3, 4);
  entity->mMainDonk->mScale = ZCVector3(1, 1, 0.5f);
  const ZCVector3 at(10, 20, 30);
  // The half size box is lifted: -2 x 4 x 0.5 + 1 puts its bottom at the scaled donk's bottom.
  entity->mMovementHalfCollisionBoxSize = ZCVector3(1, 1, 1);
  ZCBox3 box = entity->GetWorldBoundingBoxAt(at);
  EXPECT_TRUE(Near(box.mMin, {9, 19, 26}));
  EXPECT_TRUE(Near(box.mMax, {11, 21, 28}));
  EXPECT_FLOAT_EQ(entity->GetCollisionRadius(at), 4.0f);
  // Without a half size: the donk's box scaled by the entity.
  entity->mMovementHalfCollisionBoxSize = ZCVector3(0, 0, 0);
  box = entity->GetWorldBoundingBoxAt(at);
  EXPECT_TRUE(Near(box.mMin, {8, 17, 22}));
  EXPECT_TRUE(Near(box.mMax, {12, 23, 42}));

  // A rigid mesh's first sphere gives the radius, times the largest scale component.
  ZORigidMesh* mesh = static_cast<ZORigidMesh*>(ZFCreateObject(ZORigidMesh::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  ZORigidMeshDonk* donk =
      static_cast<ZORigidMeshDonk*>(ZFCreateObject(ZORigidMeshDonk::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  donk->mRigidMesh = mesh;
  ZCCollisionShapeSphere sphere = {};
  sphere.mRadius = 0.75f;
  mesh->mCollisionShapeDescription.mSpheres.Append(sphere);
  sphere.mRadius = 5.0f;
  mesh->mCollisionShapeDescription.mSpheres.Append(sphere);
  ZOVisibleDonk* plain = entity->mMainDonk;
  entity->mMainDonk = donk;
  entity->mMovementHalfCollisionBoxSize = ZCVector3(1, 1, 1);
  EXPECT_FLOAT_EQ(entity->GetCollisionRadius(at), 3.0f);
  entity->mMainDonk = plain;
  donk->mRigidMesh = nullptr;
}

TEST_F(BlockedMoveTest, DesiredMotionMovesAndTurnsInTruncatedSteps)
{
  gFrameDeltaTime = 0.5f;
  ZEEntity* entity = NewEntity(ZCVector3(0, 0, 0));
  const ZCVector3 start = entity->mLocation;
  entity->mDesiredVelocity = ZCVector3(2, 0, -4);
  entity->mRotationVelocity = ZCEulerRot(3, 101, -5);
  entity->ApplyDesiredMotion();
  EXPECT_TRUE(Near(entity->mLocation, start + ZCVector3(1, 0, -2)));
  EXPECT_EQ(entity->mRotation.mPitch, 1);
  EXPECT_EQ(entity->mRotation.mYaw, 50);
  EXPECT_EQ(entity->mRotation.mRoll, -2);
  // Nothing to do: nothing changes.
  entity->mDesiredVelocity = ZCVector3(0, 0, 0);
  entity->mRotationVelocity = ZCEulerRot(0, 0, 0);
  entity->ApplyDesiredMotion();
  EXPECT_EQ(entity->mRotation.mYaw, 50);
}

TEST_F(BlockedMoveTest, RootMotionReplacesTheChosenAxesInTheDonksSpace)
{
  gFrameDeltaTime = 0.5f;
  struct Case
  {
    const char* name;
    int32 bits;
    bool useDelta;
    ZCVector3 expectMove;
  };
  // The donk is turned a quarter about z: its x is the world's y. Desired (2, 4, 6) moves
  // (1, 2, 3) a frame, which is (2, -1, 3) in the donk's space; the root delta is (10, 20, 30).
  const Case cases[] = {
      {"no bits: the plain move", 0, true, {1, 2, 3}},
      {"x from the root, in the donk's x", 1, true, {1, 10, 3}},
      {"y from the root", 2, true, {-20, 2, 3}},
      {"z from the root", 4, true, {1, 2, 30}},
      {"all three", 7, true, {-20, 10, 30}},
      {"entity does not use root motion", 7, false, {1, 2, 3}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZEEntity* entity = NewEntity(ZCVector3(0, 0, 0));
    ZOSkinnedMeshDonk* donk = ZFCreateObjectOfClass<ZOSkinnedMeshDonk>(ZUID(), entity);
    donk->mObjectToWorld.SetFromEulerRot(ZCEulerRot(0, -16384, 0));
    donk->mWorldToObject.SetInverse(donk->mObjectToWorld);
    donk->mRootDeltaTransferType = c.bits;
    donk->mRootDeltaTransferTranslation = ZCVector3(10, 20, 30);
    ZOVisibleDonk* plain = entity->mMainDonk;
    entity->mMainDonk = donk;
    entity->mShouldUseDeltaTranslation = c.useDelta ? 1 : 0;
    entity->mDesiredVelocity = ZCVector3(2, 4, 6);
    // The turn the test relies on: the donk's x axis is the world's y.
    ASSERT_TRUE(Near(donk->mObjectToWorld.TransformDirection(ZCVector3(1, 0, 0)), ZCVector3(0, 1, 0)));
    const ZCVector3 start = entity->mLocation;
    entity->ApplyDesiredMotion();
    const ZCVector3 moved = entity->mLocation - start;
    EXPECT_TRUE(Near(moved, c.expectMove, 1e-3f)) << moved.mX << " " << moved.mY << " " << moved.mZ;
    entity->mMainDonk = plain;
  }
}
