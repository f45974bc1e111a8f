#include "engine/mesh/Donks.h"

#include "engine/mesh/DonkOwner.h"
#include "engine/physics/Octree.h"
#include "engine/render/Materials.h"

ZREFL_DEFINE_CLASS(ZODonk, ZODONK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOVisibleDonk, ZOVISIBLEDONK_MEMBERS)
ZREFL_DEFINE_CLASS(ZODecalDonk, ZODECALDONK_MEMBERS)
ZREFL_DEFINE_CLASS(ZORigidMeshDonk, ZORIGIDMESHDONK_MEMBERS)

ZOVisibleDonk::ZOVisibleDonk()
    : mLocation(0.0f, 0.0f, 0.0f),
      mRotation(0, 0, 0),
      mScale(1.0f, 1.0f, 1.0f),
      mInvisible(0),
      mUseInPhysicsEngine(0),
      mIsMovementBlocking(0),
      mIsMovementColliding(0),
      mUsedMaterialFlags(0),
      mLocalBoundingBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),
      mWorldSpaceBoundingBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),
      mOctreeNode(nullptr),
      mSkipFlags(0),
      mInvisiblePerBrain(0),
      mDontAddToOctree(0)
{
  mObjectToWorld.SetIdentity();
  mWorldToObject.SetIdentity();
  mDonkToEntity.SetIdentity();
}

ZOVisibleDonk::~ZOVisibleDonk()
{
  RemoveFromWorld();
}

void ZOVisibleDonk::AddToWorld()
{
  ZFAssert(ZUDynOctreeNode::sRootOctree);
  if (mOctreeNode || !ZUDynOctreeNode::sRootOctree || mDontAddToOctree)
    return;
  // The node is chosen by the world box, so it has to be current.
  UpdateDonkToEntity();
  UpdateWorldTransform();
  ZUDynOctreeNode::sRootOctree->AddDonk(this);
}

void ZOVisibleDonk::RemoveFromWorld()
{
  if (!mOctreeNode)
    return;
  mOctreeNode->RemoveDonk(this);
}

void ZOVisibleDonk::UpdateWorldTransform()
{
  if (mOwner)
    mObjectToWorld.SetToProduct(ZFGetDonkOwnerObjectToWorld(mOwner), mDonkToEntity);
  else
    mObjectToWorld = mDonkToEntity;
  mWorldToObject.SetInverse(mObjectToWorld);
  // The world box holds the eight transformed corners of the local box.
  const ZCVector3& low = mLocalBoundingBox.mMin;
  const ZCVector3& high = mLocalBoundingBox.mMax;
  for (int corner = 0; corner < 8; ++corner)
  {
    const ZCVector3 local((corner & 1) ? high.mX : low.mX, (corner & 2) ? high.mY : low.mY,
                          (corner & 4) ? high.mZ : low.mZ);
    const ZCVector3 world = mObjectToWorld.TransformPoint(local);
    if (corner == 0)
    {
      mWorldSpaceBoundingBox.mMin = world;
      mWorldSpaceBoundingBox.mMax = world;
      continue;
    }
    mWorldSpaceBoundingBox.mMin.mX =
        world.mX < mWorldSpaceBoundingBox.mMin.mX ? world.mX : mWorldSpaceBoundingBox.mMin.mX;
    mWorldSpaceBoundingBox.mMin.mY =
        world.mY < mWorldSpaceBoundingBox.mMin.mY ? world.mY : mWorldSpaceBoundingBox.mMin.mY;
    mWorldSpaceBoundingBox.mMin.mZ =
        world.mZ < mWorldSpaceBoundingBox.mMin.mZ ? world.mZ : mWorldSpaceBoundingBox.mMin.mZ;
    mWorldSpaceBoundingBox.mMax.mX =
        world.mX > mWorldSpaceBoundingBox.mMax.mX ? world.mX : mWorldSpaceBoundingBox.mMax.mX;
    mWorldSpaceBoundingBox.mMax.mY =
        world.mY > mWorldSpaceBoundingBox.mMax.mY ? world.mY : mWorldSpaceBoundingBox.mMax.mY;
    mWorldSpaceBoundingBox.mMax.mZ =
        world.mZ > mWorldSpaceBoundingBox.mMax.mZ ? world.mZ : mWorldSpaceBoundingBox.mMax.mZ;
  }
  if (mOctreeNode)
    mOctreeNode->UpdateDonk(this);
}

void ZOVisibleDonk::UpdateDonkToEntity()
{
  mDonkToEntity.SetFromTranslationEulerRotAndScale(mLocation, mRotation, mScale);
}

float ZOVisibleDonk::GetBoundingRadius()
{
  return (mLocalBoundingBox.mMax - mLocalBoundingBox.mMin).GetLength() * 0.5f;
}

void ZOVisibleDonk::UpdateSkipFlags()
{
  uint32 flags = mSkipFlags & EDSF_KeptBit;
  if (mOwner)
    flags |= ZFGetDonkOwnerSkipFlags(mOwner);
  if (!mIsMovementColliding)
    flags |= EDSF_NotMovementColliding;
  if (mInvisible)
    flags |= EDSF_Invisible;
  mSkipFlags = flags;
}

// ---- Rigid-mesh donk ----

ZODerivedMaterial* ZORigidMeshDonk::GetOwnMaterial(int32 inIndex) const
{
  return inIndex >= 0 && inIndex < mMaterials.GetLength() ? mMaterials[inIndex] : nullptr;
}

ZODerivedMaterial* ZORigidMeshDonk::GetMaterial(int32 inIndex) const
{
  if (inIndex >= 0 && inIndex < mMaterialToUse.GetLength() && mMaterialToUse[inIndex])
    return mMaterialToUse[inIndex];
  return GetOwnMaterial(inIndex);
}

void ZORigidMeshDonk::SetMaterial(int32 inIndex, ZODerivedMaterial* inMaterial)
{
  if (inIndex < 0 || inIndex > ZFMax(mMaterials.GetLength(), 1) - 1)
    return;
  while (mMaterialToUse.GetLength() <= inIndex)
    mMaterialToUse.Append(nullptr);
  mMaterialToUse[inIndex] = inMaterial;
}

void ZORigidMeshDonk::SetRigidMesh(ZOObject* inMesh)
{
  mRigidMesh = inMesh;
  mMaterialToUse.Clear();
  UpdateDonkToEntity();
  UpdateWorldTransform();
}
