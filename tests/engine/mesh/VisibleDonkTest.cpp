/*
 * Checks how a visible donk places itself, enters and leaves the world, and follows an owner
 * entity or a bone. Tests write members directly, call the update or the setter that should react,
 * and read back matrices, skip flags, the octree node and the world box. A donk without a
 * container stays out of the octree and physics, one held by the sector enters both through
 * AddToWorld, and one owned by an entity takes the entity's transform. Values set beforehand, such
 * as sentinel matrices or odd flag bits, show whether a step wrote to a member or left it alone.
 */
#include <gtest/gtest.h>

#include <new>

#include "engine/mesh/Donks.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/physics/Octree.h"
#include "engine/net/ParamBlocks.h"
#include "engine/world/Entities.h"
#include "tests/engine/world/WorldFixture.h"

namespace
{
class VisibleDonkTest : public ZTWorldTest
{
protected:
  ZOVisibleDonk* LooseDonk() { return ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), nullptr); }
  // A donk no entity owns, held by the sector (as a thumbnail view would hold one).
  ZOVisibleDonk* HeldDonk() { return ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), mSpawnSector); }
};

// Counts what entering and leaving the world asks of the physics side.
class ZTPhysicsCountingDonk : public ZOVisibleDonk
{
public:
  // Made outside the object tables: the identity ZFCreateObject would give.
  ZTPhysicsCountingDonk()
  {
    // The object is built by its constructor alone, so class and flags are filled in by hand.
    mClass = ZOVisibleDonk::sClass;
    mFlags = 0;
  }
  void AddToPhysics() override { ++mAdds; }
  void RemoveFromPhysics() override
  {
    ++mRemoves;
    // The counter lives in the test, so it can still be read after Delete has freed the donk and
    // mRemoves with it.
    if (mRemoveLog)
      ++*mRemoveLog;
  }
  int32 mAdds = 0;
  int32 mRemoves = 0;
  // Outlives the donk when Delete frees it.
  int32* mRemoveLog = nullptr;
};

// A skinned mesh donk standing in as an attachment parent with a hand-filled pose.
class ZTBoneParentDonk : public ZOSkinnedMeshDonk
{
};

// A matrix that none of the tested transforms produces. If it is still there after an update, the
// update did not write.
ZCMatrix Sentinel()
{
  ZCMatrix m;
  m.SetFromTranslation(ZCVector3(7.0f, 8.0f, 9.0f));
  return m;
}
}  // namespace

TEST_F(VisibleDonkTest, OnlyAnExactlyNeutralTransformSkipsTheDonkToEntityMatrices)
{
  struct Case
  {
    ZCVector3 mLocation;
    ZCEulerRot mRotation;
    ZCVector3 mScale;
    bool mUses;
  };
  // The comparison with the neutral transform is exact, without a tolerance: an offset of 1e-6, a
  // single rotation unit or a scale of 1.00001 already counts as a transform of its own.
  const Case cases[] = {
      {ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), ZCVector3(1.0f, 1.0f, 1.0f), false},
      {ZCVector3(0.0f, 0.0f, 1e-6f), ZCEulerRot(0, 0, 0), ZCVector3(1.0f, 1.0f, 1.0f), true},
      {ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 1, 0), ZCVector3(1.0f, 1.0f, 1.0f), true},
      {ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), ZCVector3(1.0f, 1.0f, 1.00001f), true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mUses);
    ZOVisibleDonk* donk = DonkOf(mEntities[1]);
    donk->mLocation = c.mLocation;
    donk->mRotation = c.mRotation;
    donk->mScale = c.mScale;
    donk->mDonkToEntity = Sentinel();
    donk->mEntityToDonk = Sentinel();
    donk->UpdateDonkToEntity();
    donk->UpdateWorldTransform();
    EXPECT_EQ(donk->mShouldUseDonkToEntity != 0, c.mUses);
    EXPECT_EQ(donk->mDonkToEntity.IsAlmostEqual(Sentinel(), 0.0f), !c.mUses);
    EXPECT_EQ(donk->mEntityToDonk.IsAlmostEqual(Sentinel(), 0.0f), !c.mUses);
    if (!c.mUses)
    {
      // With the matrices skipped, the donk takes its owner's world matrix bit for bit, hence the
      // tolerance of 0.
      EXPECT_TRUE(donk->mObjectToWorld.IsAlmostEqual(mEntities[1]->mObjectToWorld, 0.0f));
    }
  }
}

TEST_F(VisibleDonkTest, ALooseNeutralDonkSitsAtTheOriginAndItsRotationRowsCarryNoScale)
{
  ZOVisibleDonk* donk = LooseDonk();
  // A loose donk has no owner's matrix to take either. If the unused sentinel were applied, the
  // donk would sit at (7, 8, 9).
  donk->mDonkToEntity = Sentinel();
  donk->UpdateDonkToEntity();
  donk->UpdateWorldTransform();
  ZCMatrix identity;
  identity.SetIdentity();
  EXPECT_TRUE(donk->mObjectToWorld.IsAlmostEqual(identity, 0.0f));

  donk->SetScale(ZCVector3(2.0f, 3.0f, 4.0f));
  donk->SetRotation(ZCEulerRot(0, 16384, 0));
  const ZCVector3 direction(1.0f, 2.0f, 3.0f);
  // The direction (1, 2, 3) is scaled to (2, 6, 12) and turned a quarter, then turned back. Had
  // the rotation matrix carried the scale as well, the result would be (1, 2, 3) again.
  const ZCVector3 back = donk->mWorldToObjectJustRotation.TransformDirection(
      donk->mObjectToWorld.TransformDirection(direction));
  // Undoing the rotation leaves only the scale.
  EXPECT_NEAR(back.mX, 2.0f, 1e-4f);
  EXPECT_NEAR(back.mY, 6.0f, 1e-4f);
  EXPECT_NEAR(back.mZ, 12.0f, 1e-4f);
}

TEST_F(VisibleDonkTest, FlipCullingFollowsTheSignOfTheTotalScale)
{
  struct Case
  {
    ZCVector3 mDonkScale;
    ZCVector3 mOwnerScale;
    bool mFlips;
  };
  // What counts is the sign of the product of all six factors. One negative factor mirrors the
  // mesh and reverses its winding; two, one on the donk and one on the owner, cancel out.
  const Case cases[] = {
      {ZCVector3(-1.0f, 1.0f, 1.0f), ZCVector3(1.0f, 1.0f, 1.0f), true},
      {ZCVector3(-1.0f, 1.0f, 1.0f), ZCVector3(1.0f, -1.0f, 1.0f), false},
      {ZCVector3(1.0f, 1.0f, 1.0f), ZCVector3(1.0f, 1.0f, -2.0f), true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mFlips);
    // Writing the owner's scale does not tell the donk, so it comes first and SetScale on the donk
    // then evaluates both.
    mEntities[0]->mScale = c.mOwnerScale;
    ZOVisibleDonk* donk = DonkOf(mEntities[0]);
    donk->SetScale(c.mDonkScale);
    EXPECT_EQ(donk->mShouldFlipCulling != 0, c.mFlips);
    EXPECT_EQ(donk->UpdateFlipCulling(), c.mFlips);
  }
  mEntities[0]->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
}

TEST_F(VisibleDonkTest, OnlyMeshDonksLoseTheMeshSkipBit)
{
  ZOVisibleDonk* plain = LooseDonk();
  plain->mIsMovementColliding = 1;
  plain->UpdateMeshSkipBit();
  EXPECT_EQ(plain->mSkipFlags, static_cast<uint32>(EDSF_KeptBit));
  ZORigidMeshDonk* mesh = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), nullptr);
  mesh->mIsMovementColliding = 1;
  // Set by hand first, so that the 0 below shows the bit being cleared and not merely absent.
  mesh->mSkipFlags = EDSF_KeptBit;
  mesh->UpdateMeshSkipBit();
  EXPECT_EQ(mesh->mSkipFlags, 0u);
  // An invisible donk keeps the bit of its class and adds its own.
  plain->SetInvisible(1);
  EXPECT_EQ(plain->mSkipFlags, static_cast<uint32>(EDSF_KeptBit | EDSF_Invisible));
}

TEST_F(VisibleDonkTest, SetCollisionMembersWritesTheMembersThroughTheUserFunction)
{
  ZEEntity* entity = mEntities[2];
  ZOVisibleDonk* donk = DonkOf(entity);
  entity->mMainDonk = donk;
  donk->mSkipFlags = 0;
  ZCPBSetCollisionMembers block;
  block.inMovementBlocking = 1;
  block.inMovementColliding = 0;
  // 5 is a value the call would not leave behind, so reading 0 afterwards proves that the return
  // value was written.
  block.mReturnValue = 5;
  InvokeSetCollisionMembers(entity, &block);
  EXPECT_EQ(entity->mCanBlock, 1);
  EXPECT_EQ(donk->mIsMovementBlocking, 1);
  EXPECT_EQ(donk->mIsMovementColliding, 0);
  EXPECT_EQ(block.mReturnValue, 0);
  // The skip flags follow the member at once: no per-frame update refreshes them later.
  EXPECT_EQ(donk->mSkipFlags, static_cast<uint32>(EDSF_NotMovementColliding));

  // Without a main donk only the entity's switch changes.
  entity->mMainDonk = nullptr;
  // Both inputs are the reverse of the first call. The donk's members must keep the old values,
  // which shows that the call reaches a donk through mMainDonk and not through the entity's list
  // of donks.
  block.inMovementBlocking = 0;
  block.inMovementColliding = 1;
  block.mReturnValue = 5;
  InvokeSetCollisionMembers(entity, &block);
  EXPECT_EQ(entity->mCanBlock, 0);
  EXPECT_EQ(donk->mIsMovementBlocking, 1);
  EXPECT_EQ(donk->mIsMovementColliding, 0);
  EXPECT_EQ(block.mReturnValue, 0);
}

TEST_F(VisibleDonkTest, TheTemplateDefaultsNoDataFixes)
{
  // A freshly created donk shows the class defaults directly, before any data could replace them.
  const ZOVisibleDonk* donk = LooseDonk();
  EXPECT_EQ(donk->mDrawPlane, 1);
  EXPECT_FLOAT_EQ(donk->mAmbulationMass, -1.0f);
  EXPECT_EQ(donk->mShouldBeLit, 1);
  EXPECT_EQ(donk->mIsShadowCaster, 1);
  EXPECT_EQ(donk->mScale, ZCVector3(1.0f, 1.0f, 1.0f));
}

TEST_F(VisibleDonkTest, EnteringTheOctreeMarksTheLightersAndTheMeshBitButALeftOutDonkKeepsItsFlags)
{
  struct Case
  {
    ZPBool mDontAddToOctree;
    bool mInOctree;
  };
  // The flags are cleared before AddToWorld, so whatever is set afterwards comes from entering the
  // octree. A donk left out keeps the zeros, even when it moves.
  for (const Case c : {Case{0, true}, Case{1, false}})
  {
    SCOPED_TRACE(c.mDontAddToOctree);
    ZOVisibleDonk* donk = HeldDonk();
    donk->mIsMovementColliding = 1;
    donk->mDontAddToOctree = c.mDontAddToOctree;
    donk->mSkipFlags = 0;
    donk->mAreLightersInvalid = 0;
    donk->AddToWorld();
    EXPECT_EQ(donk->mOctreeNode != nullptr, c.mInOctree);
    EXPECT_EQ(donk->mAreLightersInvalid != 0, c.mInOctree);
    EXPECT_EQ(donk->mSkipFlags, c.mInOctree ? static_cast<uint32>(EDSF_KeptBit) : 0u);
    // Moving inside the octree asks for relighting again.
    donk->mAreLightersInvalid = 0;
    donk->SetLocation(ZCVector3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(donk->mAreLightersInvalid != 0, c.mInOctree);
    donk->RemoveFromWorld();
  }
}

TEST_F(VisibleDonkTest, OnlyADonkWithALocalContainerTakesTheOctreeAndThePhysicsScene)
{
  // Its address serves as a physics scene pointer. The counting donk overrides both physics calls,
  // so the test just compares the pointer.
  int32 scene = 0;
  mUniverse->mPhysicsEnvironment = &scene;
  struct Case
  {
    bool mHeld;
    ZPBool mDontAddToOctree;
    ZPBool mUseInPhysicsEngine;
    bool mInOctree;
    int32 mPhysicsAdds;
  };
  const Case cases[] = {
      {true, 0, 1, true, 1},
      {true, 1, 1, false, 1},  // left out of the octree, still in physics
      {true, 0, 0, true, 0},
      {false, 0, 1, false, 0},  // no local container: neither octree nor physics scene
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.mHeld << c.mDontAddToOctree << c.mUseInPhysicsEngine);
    ZTPhysicsCountingDonk donk;
    donk.mLocalContainer = c.mHeld ? static_cast<ZOObject*>(mSpawnSector) : nullptr;
    donk.mDontAddToOctree = c.mDontAddToOctree;
    donk.mUseInPhysicsEngine = c.mUseInPhysicsEngine;
    // A bit with no part in the test. It must still stand alone when the donk stays out of the
    // octree.
    donk.mSkipFlags = 0x400;
    donk.AddToWorld();
    EXPECT_EQ(donk.mOctreeNode != nullptr, c.mInOctree);
    EXPECT_EQ(donk.mPhysicsEnvironment, c.mHeld ? static_cast<void*>(&scene) : nullptr);
    EXPECT_EQ(donk.mAdds, c.mPhysicsAdds);
    if (!c.mInOctree)
    {
      EXPECT_EQ(donk.mSkipFlags, 0x400u);
      EXPECT_EQ(donk.mAreLightersInvalid, 0);
    }
    donk.RemoveFromWorld();
    EXPECT_EQ(donk.mOctreeNode, nullptr);
    // Leaving physics depends on mUseInPhysicsEngine alone. The donk without a container was never
    // added, yet its removal is still requested once, so RemoveFromPhysics has to cope with a donk
    // that is not in the scene.
    EXPECT_EQ(donk.mRemoves, c.mUseInPhysicsEngine ? 1 : 0);
    EXPECT_TRUE(donk.IsAnyFlags(EOF_IsDestroyed));
  }
  // The pointer refers to a local variable and must not outlast this test.
  mUniverse->mPhysicsEnvironment = nullptr;
}

TEST_F(VisibleDonkTest, TheWorldBoxIsThePlacedLocalBoxPaddedByOneAndOnlyKeptInTheOctree)
{
  struct Case
  {
    ZCBox3 mLocal;
    ZCVector3 mLocation;
    ZCBox3 mWorld;
  };
  // The box is moved to the donk's place and grows by 1 on each side: x from -1..1 at 10 becomes
  // 9..11 and then 8..12. The padding gives even an empty box some volume.
  const Case cases[] = {
      // An empty local box gives a 2 x 2 x 2 box around the world origin of the donk.
      {ZCBox3(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f), ZCVector3(5.0f, 6.0f, 7.0f), ZCBox3(4.0f, 5.0f, 6.0f, 6.0f, 7.0f, 8.0f)},
      {ZCBox3(-1.0f, -2.0f, -3.0f, 1.0f, 2.0f, 3.0f), ZCVector3(10.0f, 0.0f, 0.0f),
       ZCBox3(8.0f, -3.0f, -4.0f, 12.0f, 3.0f, 4.0f)},
  };
  for (const Case& c : cases)
  {
    ZOVisibleDonk* donk = HeldDonk();
    donk->mLocalBoundingBox = c.mLocal;
    donk->mLocation = c.mLocation;
    // Remembered before the transform update, since outside the octree that update must leave the
    // box as it was.
    const ZCBox3 before = donk->mWorldSpaceBoundingBox;
    donk->UpdateDonkToEntity();
    donk->UpdateWorldTransform();
    // Outside the octree the world box is not kept.
    EXPECT_EQ(donk->mWorldSpaceBoundingBox.mMin, before.mMin);
    donk->AddToWorld();
    ASSERT_NE(donk->mOctreeNode, nullptr);
    EXPECT_EQ(donk->mWorldSpaceBoundingBox.mMin, c.mWorld.mMin);
    EXPECT_EQ(donk->mWorldSpaceBoundingBox.mMax, c.mWorld.mMax);
    // Moving re-places the box by the same rule.
    donk->SetLocation(c.mLocation + ZCVector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(donk->mWorldSpaceBoundingBox.mMin, c.mWorld.mMin + ZCVector3(1.0f, 0.0f, 0.0f));
    donk->RemoveFromWorld();
  }
}

TEST_F(VisibleDonkTest, DeleteRemovesFromTheWorldOnlyWhenTheDonkWasNotRemovedAlready)
{
  int32 scene = 0;
  mUniverse->mPhysicsEnvironment = &scene;
  struct Case
  {
    bool mRemovedFirst;
    int32 mRemoves;
  };
  // Both orders end with one removal: Delete does it itself, or sees that it has been done. A
  // second removal would raise the count to 2.
  for (const Case c : {Case{true, 1}, Case{false, 1}})
  {
    SCOPED_TRACE(c.mRemovedFirst);
    int32 removes = 0;
    // Delete frees through the memory manager, as for every object.
    auto* donk = new (ZFAlloc(sizeof(ZTPhysicsCountingDonk), 16)) ZTPhysicsCountingDonk;
    donk->mRemoveLog = &removes;
    donk->mLocalContainer = mSpawnSector;
    donk->mUseInPhysicsEngine = 1;
    donk->AddToWorld();
    ASSERT_NE(donk->mOctreeNode, nullptr);
    if (c.mRemovedFirst)
      donk->RemoveFromWorld();
    ZUArray<ZOVisibleDonk*> found;
    donk->Delete();
    EXPECT_EQ(removes, c.mRemoves);
    // Nothing in the octree remembers the freed donk.
    ZUDynOctreeNode::sRootOctree->CollectDonksInBox(nullptr, ZCBox3(-100.0f, -100.0f, -100.0f, 100.0f, 100.0f, 100.0f),
                                                    0, found);
    // The donk is freed by now, so its pointer is just compared as an address and never followed.
    for (ZOVisibleDonk* other : found)
      EXPECT_NE(static_cast<void*>(other), static_cast<void*>(donk));
  }
  mUniverse->mPhysicsEnvironment = nullptr;
}

TEST_F(VisibleDonkTest, AnOwnerThatIsNotTheLocalContainerStopsAddToWorld)
{
  ZOVisibleDonk* donk = HeldDonk();
  // The donk is held by the sector but claims an entity as its owner. AddToWorld asserts that the
  // two agree.
  donk->mOwner = mEntities[0];
  EXPECT_DEATH(donk->AddToWorld(), "!mOwner \\|\\| mOwner == mLocalContainer");
  // The death test runs the call in a process of its own, so here the donk still has the wrong
  // owner and is put right.
  donk->mOwner = nullptr;
}

TEST_F(VisibleDonkTest, AnEntityAdoptsADonkMadeWithoutAContainer)
{
  ZOVisibleDonk* donk = LooseDonk();
  mEntities[0]->AddVisibleDonk(donk);
  EXPECT_EQ(donk->mLocalContainer, static_cast<ZOObject*>(mEntities[0]));
  EXPECT_NE(donk->mOctreeNode, nullptr);
}

TEST_F(VisibleDonkTest, AnAttachedDonkFollowsItsBoneWithTheOffsetOnTheLeft)
{
  ZTBoneParentDonk parent;
  parent.mClass = ZOSkinnedMeshDonk::sClass;
  parent.mObjectToWorld.SetFromTranslation(ZCVector3(100.0f, 0.0f, 0.0f));
  ZCMatrix bone;
  // Bone 1 is turned a quarter about z and lifted by 10.
  bone.SetFromTranslationAndEulerRot(ZCVector3(0.0f, 0.0f, 10.0f), ZCEulerRot(0, 16384, 0));
  ZCMatrix identity;
  identity.SetIdentity();
  // Bone 0 is neutral, so using it in place of bone 1 would lose the lift of 10.
  parent.mObjectSpaceBoneTransforms.Append(identity);
  parent.mObjectSpaceBoneTransforms.Append(bone);
  ZCAttachmentPoint point = {};
  point.mBoneIndex = 1;
  point.mOffsetTranslation = ZCVector3(1.0f, 2.0f, 3.0f);
  point.mOffsetRotation = ZCEulerRot(0, 0, 0);

  // M = O x P: with P = parent x bone, M's translation is O's rotation applied to P's
  // translation plus O's translation; an unrotated offset adds to the bone's world point.
  ZOVisibleDonk* donk = LooseDonk();
  donk->mAttachmentParentDonk = &parent;
  donk->mAttachmentPoint = &point;
  // The location passed in is overridden by the attachment: parent 100, lift 10 and offset (1, 2,
  // 3) give (101, 2, 13).
  donk->SetLocation(ZCVector3(-50.0f, -50.0f, -50.0f));
  EXPECT_TRUE(ZCVector3(101.0f, 2.0f, 13.0f).IsAlmostEqual(donk->mLocation, 1e-4f));
  EXPECT_TRUE(donk->mObjectToWorld.GetTranslation().IsAlmostEqual(donk->mLocation, 1e-4f));

  // A turned offset turns the bone's point about the world origin (left multiplication).
  point.mOffsetTranslation = ZCVector3(0.0f, 0.0f, 0.0f);
  point.mOffsetRotation = ZCEulerRot(0, 16384, 0);
  ZCMatrix offset;
  offset.SetFromTranslationAndEulerRot(point.mOffsetTranslation, point.mOffsetRotation);
  const ZCVector3 expected = offset.TransformPoint(ZCVector3(100.0f, 0.0f, 10.0f));
  donk->Tick();
  EXPECT_TRUE(expected.IsAlmostEqual(donk->mLocation, 1e-3f));
  // Guards the check above: if the turn left the point where it was, a wrong order of
  // multiplication would pass unseen.
  EXPECT_FALSE(expected.IsAlmostEqual(ZCVector3(100.0f, 0.0f, 10.0f), 1.0f));

  // With an owner the point is taken into the owner's space.
  ZEEntity* owner = mEntities[1];
  donk->mOwner = owner;
  donk->Tick();
  EXPECT_TRUE(owner->mWorldToObject.TransformPoint(expected).IsAlmostEqual(donk->mLocation, 1e-3f));
  donk->mOwner = nullptr;
  // The parent is a local object, so the donk, which lives on, must let go of it first.
  donk->mAttachmentParentDonk = nullptr;
}

TEST_F(VisibleDonkTest, AnAttachmentParentThatIsNotASkinnedMeshDonkStops)
{
  ZOVisibleDonk* parent = LooseDonk();
  ZOVisibleDonk* donk = LooseDonk();
  donk->mAttachmentParentDonk = parent;
  // An attachment needs bone transforms, which a plain visible donk does not have, so the update
  // stops at an assertion instead of reading them.
  EXPECT_DEATH(donk->UpdateLocationFromAttachment(), "skmDonk");
  donk->mAttachmentParentDonk = nullptr;
}

TEST_F(VisibleDonkTest, AnEditedMemberReplacesTheDonkButNotATemplate)
{
  struct Case
  {
    bool mTemplate;
    bool mMoves;
  };
  for (const Case c : {Case{false, true}, Case{true, false}})
  {
    ZOVisibleDonk* donk = LooseDonk();
    if (c.mTemplate)
      donk->SetFlags(EOF_IsTemplate);
    // The members are written directly, as an editor would, so nothing is recomputed until
    // OnMemberVarChanged is called. A template then keeps its old world matrix.
    donk->mLocation = ZCVector3(4.0f, 0.0f, 0.0f);
    donk->mScale = ZCVector3(-1.0f, 1.0f, 1.0f);
    donk->OnMemberVarChanged(u"mLocation");
    EXPECT_EQ(donk->mObjectToWorld.GetTranslation().mX == 4.0f, c.mMoves);
    // Flip culling follows the scale either way.
    EXPECT_EQ(donk->mShouldFlipCulling, 1);
    donk->ClearFlags(EOF_IsTemplate);
  }
}
