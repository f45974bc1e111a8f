// The octree's movement sweeps over rigid mesh donks: the first movement-blocking hit and its
// summed normal, one hit per donk, the line sweep, the convenience sweeps and the debug drawing.
#include <gtest/gtest.h>

#include "tests/engine/mesh/SweepFixture.h"

namespace
{
// Most tests place box-mesh donks in the world, fill a sweep record with a start, a move and a
// radius, and hand it to the root octree node. The call leaves every donk it met in the record's
// hit list and the nearest blocking one in mFirstMovementBlockingHit, which the tests check by
// donk and by fraction of the move. The first test goes round the tree and appends hits by hand,
// so that the choice among them is tested alone. Root() reads a static pointer, so the octree must
// exist before a test body calls it.
class OctreeSweepTest : public ZTSweepTest
{
protected:
  ZUDynOctreeNode* Root() { return ZUDynOctreeNode::sRootOctree; }
};

// The record is zeroed first, so fields not passed in hold null or zero rather than stack
// contents.
ZCHitRecord Hit(ZODonk* inDonk, float inT, const ZCVector3& inNormal)
{
  ZCHitRecord hit = {};
  hit.mHitDonk = inDonk;
  hit.mTParam = inT;
  hit.mNormal = inNormal;
  return hit;
}
}  // namespace

TEST_F(OctreeSweepTest, FirstBlockingHitSumsTheNormalsOfHitsWithinAHundredthOfTravel)
{
  struct Case
  {
    const char* mName;
    float mSecondT;  // of a move 10 long
    bool mSecondBlocks;
    ZCVector3 mNormal;
  };
  // The normals (-1,0,0) and (0,1,0) add up to (-1,1,0), and dividing by its length, the root of
  // 2, gives 0.7071 on each axis.
  const float half = 0.70710678f;
  // The gap is judged as distance, not as a fraction: (0.5005 - 0.5) * 10 = 0.005 is inside the
  // limit of 0.01, while (0.502 - 0.5) * 10 = 0.02 is outside it.
  const Case cases[] = {
      {"0.005 apart: summed", 0.5005f, true, ZCVector3(-half, half, 0)},
      {"0.02 apart: the first alone", 0.502f, true, ZCVector3(-1, 0, 0)},
      {"the non-blocking hit never counts", 0.5005f, false, ZCVector3(-1, 0, 0)},
  };
  ZOVisibleDonk* first = mEntities[0]->mVisibleDonks[0];
  ZOVisibleDonk* second = mEntities[1]->mVisibleDonks[0];
  ZOVisibleDonk* nearer = mEntities[2]->mVisibleDonks[0];
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    first->mIsMovementBlocking = 1;
    second->mIsMovementBlocking = c.mSecondBlocks ? 1 : 0;
    // This hit has the smallest parameter of the three, so choosing by distance without looking at
    // the blocking flag would pick it.
    nearer->mIsMovementBlocking = 0;
    mEntities[0]->mCanBlock = 1;
    mEntities[1]->mCanBlock = 1;
    ZCSweepInfo sweep(nullptr, ZCVector3(0, 0, 0), ZCVector3(10, 0, 0), 0.5f, 0);
    // The blocker expected to win is appended last, so the result must come from comparing
    // parameters and not from list order.
    sweep.mHits.Append(Hit(nearer, 0.1f, ZCVector3(0, 0, 1)));
    sweep.mHits.Append(Hit(second, c.mSecondT, ZCVector3(0, 1, 0)));
    sweep.mHits.Append(Hit(first, 0.5f, ZCVector3(-1, 0, 0)));
    sweep.UpdateFirstMovementBlockingHit();
    EXPECT_EQ(sweep.mFirstMovementBlockingHit.mHitDonk, first);
    EXPECT_EQ(sweep.mFirstMovementBlockingHit.mTParam, 0.5f);
    EXPECT_TRUE(ZTestVectorNear(sweep.mFirstMovementBlockingHit.mNormal, c.mNormal, 1e-5f));
  }
  // An owner that cannot block makes its blocking donk pass; nothing left gives the empty record.
  mEntities[0]->mCanBlock = 0;
  ZCSweepInfo sweep(nullptr, ZCVector3(0, 0, 0), ZCVector3(10, 0, 0), 0.5f, 0);
  sweep.mHits.Append(Hit(first, 0.5f, ZCVector3(-1, 0, 0)));
  sweep.UpdateFirstMovementBlockingHit();
  EXPECT_EQ(sweep.mFirstMovementBlockingHit.mHitDonk, nullptr);
  // With no blocker the parameter lies far beyond 1, the end of the move, so it cannot be mistaken
  // for a contact.
  EXPECT_EQ(sweep.mFirstMovementBlockingHit.mTParam, 262144.0f);
}

TEST_F(OctreeSweepTest, SphereSweepListsEveryDonkOnceAndStopsAtTheBlockingOne)
{
  // A non-blocking post in front of a blocking wall of two boxes.
  ZORigidMeshDonk* post = Donk(BoxMesh(ZCVector3(0.5f, 0.5f, 0.5f)), ZCVector3(110, 0, 0));
  post->mIsMovementBlocking = 0;
  ZORigidMesh* wallMesh = BoxMesh(ZCVector3(1, 5, 5));
  ZCCollisionShapeBox second = wallMesh->mCollisionShapeDescription.mBoxes[0];
  // The second box spans x 2 to 4 in the mesh, which is 117 to 119 in the world. The sweep runs
  // from 100 to 120, so it crosses both boxes of the same donk.
  second.mOrigin = ZCVector3(3, 0, 0);
  wallMesh->mCollisionShapeDescription.mBoxes.Append(second);
  // The bounds are set again to hold both shapes: the second box ends at 3 + 1 = 4 on x.
  wallMesh->mBoundingBox = ZCBox3(-1, -5, -5, 4, 5, 5);
  ZORigidMeshDonk* wall = Donk(wallMesh, ZCVector3(115, 0, 0));

  ZCSweepInfo sweep = SphereSweep(ZCVector3(100, 0, 0), 0.5f, ZCVector3(20, 0, 0));
  // Set on purpose before the call, so the check below shows that SweepShape clears it.
  sweep.mUseLocalTransforms = 1;
  ASSERT_TRUE(Root()->SweepShape(ESSK_Sphere, sweep, 0));
  EXPECT_EQ(sweep.mUseLocalTransforms, 0);
  // The box around the start is the radius plus a margin of 0.0001: 100 + 0.5 + 0.0001 on x.
  EXPECT_TRUE(ZTestVectorNear(sweep.mBox.mMax, ZCVector3(100.5001f, 0.5001f, 0.5001f), 1e-5f));
  ASSERT_EQ(sweep.mHits.GetLength(), 2);
  int32 wallHits = 0;
  for (const ZCHitRecord& hit : sweep.mHits)
    wallHits += hit.mHitDonk == wall ? 1 : 0;
  EXPECT_EQ(wallHits, 1);
  EXPECT_EQ(sweep.mFirstMovementBlockingHit.mHitDonk, wall);
  // The wall's front face is at 115 - 1 = 114, so the sphere's centre stops at 113.5, having gone
  // 13.5 of 20.
  EXPECT_NEAR(sweep.mFirstMovementBlockingHit.mTParam, 13.5f / 20.0f, 1e-3f);

  // The convenience forms give the first blocking hit.
  ZCHitRecord hit = {};
  EXPECT_TRUE(Root()->SweepSphere(nullptr, ZCVector3(100, 0, 0), 0.5f, ZCVector3(20, 0, 0), 0, hit));
  EXPECT_EQ(hit.mHitDonk, wall);
  // A box of half size 0.5 reaches as far ahead as the sphere did, so the contact fraction is the
  // same.
  EXPECT_TRUE(Root()->SweepBox(nullptr, ZCVector3(100, 0, 0), ZCBox3(ZCVector3(100, 0, 0), 0.5f),
                               ZCVector3(20, 0, 0), 0, hit));
  EXPECT_EQ(hit.mHitDonk, wall);
  EXPECT_NEAR(hit.mTParam, 13.5f / 20.0f, 1e-3f);
  // Nothing in the way: no hit and the empty record.
  EXPECT_FALSE(Root()->SweepSphere(nullptr, ZCVector3(100, 30, 0), 0.5f, ZCVector3(20, 0, 0), 0, hit));
  // The record still held the wall from the call before, so a miss has to overwrite it.
  EXPECT_EQ(hit.mHitDonk, nullptr);
  EXPECT_EQ(hit.mTParam, 262144.0f);
}

TEST_F(OctreeSweepTest, DonkShapesSweepTheMainDonksShapesButNotItself)
{
  ZORigidMeshDonk* wall = Donk(BoxMesh(ZCVector3(1, 5, 5)), ZCVector3(115, 0, 0));
  ZORigidMeshDonk* mover = Donk(BoxMesh(ZCVector3(0.5f, 0.5f, 0.5f)), ZCVector3(100, 0, 0));
  ZCSweepInfo sweep(mover, ZCVector3(100, 0, 0), ZCVector3(20, 0, 0), 0.5f, 0);
  // The donk's own world box is given as the swept box. Its front is at 100.5, which leaves 13.5
  // to the wall's face at 114.
  sweep.mBox = mover->mWorldSpaceBoundingBox;
  ASSERT_TRUE(Root()->SweepShape(ESSK_DonkShapes, sweep, 0));
  // The mover is in the world too and overlaps its own start, so a second hit here would mean it
  // had met itself.
  ASSERT_EQ(sweep.mHits.GetLength(), 1);
  EXPECT_EQ(sweep.mFirstMovementBlockingHit.mHitDonk, wall);
  EXPECT_NEAR(sweep.mFirstMovementBlockingHit.mTParam, 13.5f / 20.0f, 1e-3f);
}

TEST_F(OctreeSweepTest, TheMoversOtherDonksNeverStopIt)
{
  ZORigidMeshDonk* wall = Donk(BoxMesh(ZCVector3(1, 5, 5)), ZCVector3(115, 0, 0));
  ZORigidMeshDonk* mover = Donk(BoxMesh(ZCVector3(0.5f, 0.5f, 0.5f)), ZCVector3(100, 0, 0), true);
  ZEEntity* owner = mover->mOwner;
  // A second donk of the mover, 5 ahead of it, carried along.
  auto* nose = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), owner);
  nose->mOwner = owner;
  nose->mIsMovementBlocking = 1;
  nose->mIsMovementColliding = 1;
  nose->mLocation = ZCVector3(5, 0, 0);
  nose->SetRigidMesh(BoxMesh(ZCVector3(0.5f, 0.5f, 0.5f)));
  owner->AddVisibleDonk(nose);
  ZCSweepInfo sweep = SphereSweep(ZCVector3(100, 0, 0), 0.5f, ZCVector3(20, 0, 0));
  // Naming the mover as main donk excludes the rest of its owner's donks as well. Without that the
  // nose, whose near face is at 104.5, would stop the sphere at 104, a fraction of 0.2.
  sweep.mMainDonk = mover;
  ASSERT_TRUE(Root()->SweepShape(ESSK_Sphere, sweep, 0));
  ASSERT_EQ(sweep.mHits.GetLength(), 1);
  EXPECT_EQ(sweep.mFirstMovementBlockingHit.mHitDonk, wall);
}

TEST_F(OctreeSweepTest, LineSweepChecksTheSegmentAndAZeroMoveHitsNothing)
{
  ZORigidMeshDonk* wall = Donk(BoxMesh(ZCVector3(1, 5, 5)), ZCVector3(115, 0, 0));
  ZCSweepInfo sweep(nullptr, ZCVector3(100, 0, 0), ZCVector3(20, 0, 0), 0.5f, 0);
  ASSERT_TRUE(Root()->SweepLineForHits(sweep, 0));
  EXPECT_EQ(sweep.mFirstMovementBlockingHit.mHitDonk, wall);
  // The radius in the record plays no part for a line: it meets the face at 114 after 14 of 20.
  EXPECT_NEAR(sweep.mFirstMovementBlockingHit.mTParam, 0.7f, 1e-4f);
  // The start lies exactly on the wall's front face, so only the zero length of the move explains
  // the empty result.
  ZCSweepInfo still(nullptr, ZCVector3(114, 0, 0), ZCVector3(0, 0, 0), 0.5f, 0);
  EXPECT_FALSE(Root()->SweepLineForHits(still, 0));
  EXPECT_TRUE(still.mHits.IsEmpty());
}

TEST_F(OctreeSweepTest, TheCollisionSwitchDrawsTheSweepItsResultAndTheBlockingNormal)
{
  Donk(BoxMesh(ZCVector3(1, 5, 5)), ZCVector3(115, 0, 0));
  ZRResetDebugDraw();
  ZCSweepInfo sweep = SphereSweep(ZCVector3(100, 0, 0), 0.5f, ZCVector3(20, 0, 0));
  ASSERT_TRUE(Root()->SweepShape(ESSK_Sphere, sweep, 0));
  // The same sweep with the switch off must record no shape, which ties the drawing below to
  // gDrawSweeps.
  EXPECT_TRUE(gDebugDrawShapeCalls.IsEmpty());

  gDrawSweeps = 1;
  ASSERT_TRUE(Root()->SweepShape(ESSK_Sphere, sweep, 0));
  // The two arrows differ by colour alone, so each count goes by shape and colour together.
  EXPECT_EQ(CountDrawn(EDDS_Arrow, ZCByteColor{128, 128, 200, 255}), 1);
  EXPECT_EQ(CountDrawn(EDDS_Sphere, ZCByteColor{192, 192, 255, 255}), 1);
  EXPECT_EQ(CountDrawn(EDDS_Arrow, ZCByteColor{255, 128, 255, 255}), 1);
  EXPECT_EQ(CountDrawn(EDDS_OrientedBox, ZCByteColor{255, 0, 0, 255}), 1);
  ZRResetDebugDraw();
  ZCSweepInfo miss = SphereSweep(ZCVector3(100, 30, 0), 0.5f, ZCVector3(20, 0, 0));
  EXPECT_FALSE(Root()->SweepShape(ESSK_Sphere, miss, 0));
  // The arrow of the move is drawn for a miss too, so it does not depend on a hit.
  EXPECT_EQ(CountDrawn(EDDS_Arrow, ZCByteColor{128, 128, 200, 255}), 1);
}
