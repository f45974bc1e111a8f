#include <gtest/gtest.h>

#include "engine/mesh/Donks.h"
#include "engine/net/ParamBlocks.h"
#include "engine/world/Entities.h"
#include "tests/engine/world/WorldFixture.h"

namespace
{
class VisibleDonkTest : public ZTWorldTest
{
protected:
  ZOVisibleDonk* LooseDonk() { return ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), nullptr); }
};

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
      EXPECT_TRUE(donk->mObjectToWorld.IsAlmostEqual(mEntities[1]->mObjectToWorld, 0.0f));
    }
  }
}

TEST_F(VisibleDonkTest, ALooseNeutralDonkSitsAtTheOriginAndItsRotationRowsCarryNoScale)
{
  ZOVisibleDonk* donk = LooseDonk();
  donk->mDonkToEntity = Sentinel();
  donk->UpdateDonkToEntity();
  donk->UpdateWorldTransform();
  ZCMatrix identity;
  identity.SetIdentity();
  EXPECT_TRUE(donk->mObjectToWorld.IsAlmostEqual(identity, 0.0f));

  donk->SetScale(ZCVector3(2.0f, 3.0f, 4.0f));
  donk->SetRotation(ZCEulerRot(0, 16384, 0));
  const ZCVector3 direction(1.0f, 2.0f, 3.0f);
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
  const Case cases[] = {
      {ZCVector3(-1.0f, 1.0f, 1.0f), ZCVector3(1.0f, 1.0f, 1.0f), true},
      {ZCVector3(-1.0f, 1.0f, 1.0f), ZCVector3(1.0f, -1.0f, 1.0f), false},
      {ZCVector3(1.0f, 1.0f, 1.0f), ZCVector3(1.0f, 1.0f, -2.0f), true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mFlips);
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
  block.mReturnValue = 5;
  InvokeSetCollisionMembers(entity, &block);
  EXPECT_EQ(entity->mCanBlock, 1);
  EXPECT_EQ(donk->mIsMovementBlocking, 1);
  EXPECT_EQ(donk->mIsMovementColliding, 0);
  EXPECT_EQ(block.mReturnValue, 0);
  EXPECT_EQ(donk->mSkipFlags, 0u);

  // Without a main donk only the entity's switch changes.
  entity->mMainDonk = nullptr;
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
  for (const Case c : {Case{0, true}, Case{1, false}})
  {
    SCOPED_TRACE(c.mDontAddToOctree);
    ZOVisibleDonk* donk = LooseDonk();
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
