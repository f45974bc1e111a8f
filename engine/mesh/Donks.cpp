#include "engine/mesh/Donks.h"

#include "engine/mesh/DonkOwner.h"
#include "engine/mesh/Lights.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/mesh/Substance.h"
#include "engine/physics/Octree.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "engine/render/Materials.h"
#include "engine/render/RenderEngineFace.h"

ZREFL_DEFINE_CLASS(ZODonk, ZODONK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOVisibleDonk, ZOVISIBLEDONK_MEMBERS)

int32 gDrawDecalBoxes = 0;
void (*gVisibleDonkLeftWorldHook)(ZOVisibleDonk* inDonk) = nullptr;

ZOVisibleDonk::ZOVisibleDonk()
    : mLocation(0.0f, 0.0f, 0.0f),
      mRotation(0, 0, 0),
      mScale(1.0f, 1.0f, 1.0f),
      mInvisible(0),
      mUseInPhysicsEngine(0),
      mIsMovementBlocking(0),
      mIsMovementColliding(0),
      mIsNavMeshBlocking(0),
      mShouldCreateToggleableNavMeshFace(0),
      mUsedMaterialFlags(0),
      mLocalBoundingBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),
      mWorldSpaceBoundingBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),
      mOctreeNode(nullptr),
      mSkipFlags(0),
      mInvisiblePerBrain(0),
      mDontAddToOctree(0),
      mShouldUseDonkToEntity(0),
      mShouldFlipCulling(0),
      mDrawPlane(1),
      mAmbulationMass(-1.0f),
      mAreLightersInvalid(0),
      mShouldBeLit(1),
      mIsShadowCaster(1),
      mInVisibilitySetTag(0),
      mDistanceToCameraSquared(0.0f),
      mUseWorldSpaceVerts(0),
      mDontNeedToResetPrevObjectToView(0),
      mPhysicsEnvironment(nullptr),
      mAttachmentParentDonk(nullptr),
      mAttachmentPoint(nullptr)
{
  mPrevObjectToView.SetIdentity();
  mObjectToWorld.SetIdentity();
  mWorldToObject.SetIdentity();
  mDonkToEntity.SetIdentity();
  mEntityToDonk.SetIdentity();
  mWorldToObjectJustRotation.SetIdentity();
}

ZOVisibleDonk::~ZOVisibleDonk()
{
  if (mOctreeNode)
    mOctreeNode->RemoveDonk(this);
  ClearLighters();
}

void ZOVisibleDonk::Delete()
{
  // A donk already removed (EOF_IsDestroyed) is not removed twice.
  if (!IsAnyFlags(EOF_IsDestroyed) && ZFDoesUniverseExist())
    RemoveFromWorld();
  ZOObject::Delete();
}

void ZOVisibleDonk::OnMemberVarChanged(const ZChar* inPath)
{
  if (!IsTemplate())
  {
    UpdateDonkToEntity();
    UpdateWorldTransform();
  }
  UpdateFlipCulling();
  ZFResetMainWindowRenderTime();
  ZOObject::OnMemberVarChanged(inPath);
}

void ZOVisibleDonk::Tick()
{
  if (mAttachmentParentDonk)
    UpdateLocationFromAttachment();
  UpdateSkipFlags();
}

void ZOVisibleDonk::AddToWorld()
{
  // An entity's donks are its local-container children; a donk no entity owns may live anywhere.
  {
    // The owner is compared as the object it is (the entity's type is not known down here).
    ZOObject* const mOwner = this->mOwner ? ZFGetDonkOwnerAsObject(this->mOwner) : nullptr;
    ZOObject* const mLocalContainer = this->mLocalContainer;
    ZFAssert(!mOwner || mOwner == mLocalContainer);
  }
  UpdateDonkToEntity();
  UpdateWorldTransform();
  UpdateLocalBounds();
  if (mLocalContainer)
  {
    ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree;
    if (!mDontAddToOctree && root)
    {
      UpdateWorldBoundingBox();
      // Added twice, a donk would sit in two node lists: a second add only re-places it.
      if (mOctreeNode)
        mOctreeNode->UpdateDonk(this);
      else
        root->AddDonk(this);
      UpdateMeshSkipBit();
      // Lights are never lit themselves.
      if (!dynamic_cast<ZOLightDonk*>(this))
        mAreLightersInvalid = 1;
    }
    mPhysicsEnvironment = ZFGetWorldPhysicsEnvironment();
  }
  if (mPhysicsEnvironment && mUseInPhysicsEngine)
    AddToPhysics();
}

void ZOVisibleDonk::RemoveFromWorld()
{
  if (mOctreeNode)
    mOctreeNode->RemoveDonk(this);
  if (mUseInPhysicsEngine)
    RemoveFromPhysics();
  ClearLighters();
  SetFlags(EOF_IsDestroyed);
  if (gIsEditor && gVisibleDonkLeftWorldHook)
    gVisibleDonkLeftWorldHook(this);
}

void ZOVisibleDonk::ClearLighters()
{
  for (ZOLightDonk* light : mLighters)
  {
    if (light)
      RemoveLitDonk(light, this);
  }
  mLighters.Clear();
}

void ZOVisibleDonk::RefreshLighters(const ZUArray<ZOLightDonk*>& inLights)
{
  for (ZOLightDonk* light : mLighters)
  {
    if (light)
      RemoveLitDonk(light, this);
  }
  mLighters.Reset();
  if (!IsLightable())
    return;
  for (ZOLightDonk* light : inLights)
  {
    if (light && light->IntersectsBox(mWorldSpaceBoundingBox))
      light->AddLitDonk(this);
  }
}

void ZOVisibleDonk::PostLoad()
{
  if (gIsEditor && !IsTemplate() && !mLighters.IsEmpty())
  {
    bool repaired = false;
    if (!mShouldBeLit)
    {
      for (ZOLightDonk* light : mLighters)
      {
        if (light)
          light->mAreLitDonksInvalid = 1;
      }
      mLighters.Clear();
      repaired = true;
    }
    else
    {
      for (int32 i = mLighters.GetLastIndex(); i >= 0; --i)
      {
        if (!mLighters[i] || !mLighters[i]->HasLitDonk(this))
        {
          mLighters.RemoveAt(i);
          repaired = true;
        }
      }
    }
    ZOContainer* container = repaired ? GetAbsoluteContainer() : nullptr;
    if (container && !container->mNeedsSave)
    {
      ZFShowMessage(u"Had to fix up some corrupted lighting issues on %ls so it's container will need a save.",
                    GetFullPath().GetCString());
      container->mNeedsSave = 1;
    }
  }
  ZOObject::PostLoad();
}

void ZOVisibleDonk::UpdateWorldTransform()
{
  if (mOwner && mShouldUseDonkToEntity)
    mObjectToWorld.SetToProduct(ZFGetDonkOwnerObjectToWorld(mOwner), mDonkToEntity);
  else if (mOwner)
    mObjectToWorld = ZFGetDonkOwnerObjectToWorld(mOwner);
  else if (mShouldUseDonkToEntity)
    mObjectToWorld = mDonkToEntity;
  else
    mObjectToWorld.SetIdentity();
  // Rows are the normalised columns of the rotation part: the inverse rotation without scale.
  mWorldToObjectJustRotation.SetIdentity();
  for (int32 row = 0; row < 3; ++row)
  {
    ZCVector3 axis = mObjectToWorld.GetAxis(row);
    if (axis.GetLengthSquared() > 0.0f)
      axis.Normalize();
    else
      axis = ZCVector3(mWorldToObjectJustRotation.mElements[row * 4], mWorldToObjectJustRotation.mElements[row * 4 + 1],
                       mWorldToObjectJustRotation.mElements[row * 4 + 2]);
    mWorldToObjectJustRotation.SetRow(row, axis.mX, axis.mY, axis.mZ, 0.0f);
  }
  mWorldToObject.SetInverse(mObjectToWorld);
  if (mOctreeNode)
  {
    UpdateWorldBoundingBox();
    mOctreeNode->UpdateDonk(this);
    mAreLightersInvalid = 1;
  }
}

ZCBox3 ZOVisibleDonk::GetPlacedLocalBox()
{
  ZCBox3 box = GetLocalBoundingBox();
  box.Transform(mObjectToWorld);
  return box;
}

void ZOVisibleDonk::UpdateWorldBoundingBox()
{
  // The pad keeps a donk that moves a little inside the node and the lights that hold it.
  mWorldSpaceBoundingBox = GetPlacedLocalBox();
  mWorldSpaceBoundingBox.mMin -= ZCVector3(1.0f, 1.0f, 1.0f);
  mWorldSpaceBoundingBox.mMax += ZCVector3(1.0f, 1.0f, 1.0f);
}

void ZOVisibleDonk::UpdateLocationFromAttachment()
{
  ZOSkinnedMeshDonk* skmDonk = dynamic_cast<ZOSkinnedMeshDonk*>(mAttachmentParentDonk);
  ZFAssert(skmDonk);
  if (!skmDonk || !mAttachmentPoint)
    return;
  const int32 bone = mAttachmentPoint->mBoneIndex;
  if (bone < 0 || bone >= skmDonk->mObjectSpaceBoneTransforms.GetLength())
    return;
  ZCMatrix parentBone;
  parentBone.SetToProduct(skmDonk->mObjectToWorld, skmDonk->mObjectSpaceBoneTransforms[bone]);
  ZCMatrix offset;
  offset.SetFromTranslationAndEulerRot(mAttachmentPoint->mOffsetTranslation, mAttachmentPoint->mOffsetRotation);
  ZCMatrix attached;
  attached.SetToProduct(offset, parentBone);
  ZCVector3 location = attached.GetTranslation();
  if (mOwner)
  {
    ZCMatrix worldToOwner;
    worldToOwner.SetInverse(ZFGetDonkOwnerObjectToWorld(mOwner));
    location = worldToOwner.TransformPoint(location);
  }
  mLocation = location;
  UpdateDonkToEntity();
  UpdateWorldTransform();
}

void ZOVisibleDonk::UpdateDonkToEntity()
{
  if (mLocation == ZCVector3(0.0f, 0.0f, 0.0f) && mRotation.mPitch == 0 && mRotation.mYaw == 0 &&
      mRotation.mRoll == 0 && mScale == ZCVector3(1.0f, 1.0f, 1.0f))
  {
    mShouldUseDonkToEntity = 0;
    return;
  }
  mDonkToEntity.SetFromTranslationEulerRotAndScale(mLocation, mRotation, mScale);
  mEntityToDonk.SetInverse(mDonkToEntity);
  mShouldUseDonkToEntity = 1;
}

void ZOVisibleDonk::SetLocation(const ZCVector3& inLocation)
{
  if (mAttachmentParentDonk)
  {
    UpdateLocationFromAttachment();
    return;
  }
  mLocation = inLocation;
  UpdateDonkToEntity();
  UpdateWorldTransform();
}

void ZOVisibleDonk::SetRotation(const ZCEulerRot& inRotation)
{
  mRotation = inRotation;
  UpdateDonkToEntity();
  UpdateWorldTransform();
}

void ZOVisibleDonk::SetScale(const ZCVector3& inScale)
{
  mScale = inScale;
  UpdateDonkToEntity();
  UpdateWorldTransform();
  UpdateFlipCulling();
}

void ZOVisibleDonk::SetInvisible(ZPBool inInvisible)
{
  mInvisible = inInvisible;
  if (!inInvisible)
    UpdateWorldTransform();
  UpdateSkipFlags();
}

bool ZOVisibleDonk::UpdateFlipCulling()
{
  float product = mScale.mX * mScale.mY * mScale.mZ;
  if (mOwner)
  {
    const ZCVector3& ownerScale = ZFGetDonkOwnerScale(mOwner);
    product *= ownerScale.mX * ownerScale.mY * ownerScale.mZ;
  }
  mShouldFlipCulling = product < 0.0f ? 1 : 0;
  return mShouldFlipCulling != 0;
}

void ZOVisibleDonk::UpdateMeshSkipBit()
{
  const bool isMesh = IsOfClass(ZORigidMeshDonk::sClass) || IsOfClass(ZOSkinnedMeshDonk::sClass);
  mSkipFlags = isMesh ? 0 : static_cast<uint32>(EDSF_KeptBit);
  UpdateSkipFlags();
}

ZOObject* ZOVisibleDonk::GetSubstance()
{
  return ZOSubstance::sClass ? ZOSubstance::sClass->mObjectTemplate : nullptr;
}

float ZOVisibleDonk::GetBoundingSphereRadius()
{
  return (mLocalBoundingBox.mMax - mLocalBoundingBox.mMin).GetLength() * 0.5f;
}

float ZOVisibleDonk::GetWorldRadiusAlong(const ZCVector3& inDirection)
{
  // The rotation-and-scale part of mWorldToObject turns the direction into donk space.
  const float objectLength = mWorldToObject.TransformDirection(inDirection).GetLength();
  if (objectLength == 0.0f)
    return 0.0f;
  return GetBoundingSphereRadius() * inDirection.GetLength() / objectLength;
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

int32 ZOVisibleDonk::GetMaterialForDraw(ZOObject*& outMaterial, int32 inPickID, ZOObject* inOwnMaterial)
{
  if (!gIsEditor)
  {
    outMaterial = inOwnMaterial;
    return 0;
  }
  if (inPickID > 0)
  {
    // The pick pass paints the identifier as a colour; every pass accepts the material.
    ZOMaterial* pick = ZFGetDonkIDMaterial();
    outMaterial = pick ? static_cast<ZOObject*>(pick) : inOwnMaterial;
    if (!pick)
      return 0;
    const ZCVector4 color(float((inPickID >> 16) & 0xFF) / 255.0f, float((inPickID >> 8) & 0xFF) / 255.0f,
                          float(inPickID & 0xFF) / 255.0f, 0.0f);
    pick->SetVectorParam(ZFGetDonkIDParamName(), color);
    pick->mMaterialFlags = -1;
    if (ZODerivedMaterial* own = static_cast<ZODerivedMaterial*>(inOwnMaterial))
    {
      if (ZOMaterial* root = own->GetRootMaterial())
        pick->mCullMode = root->mCullMode;
    }
    return 0;
  }
  const int32 selected = mOwner && (ZFGetDonkOwnerObjectFlags(mOwner) & 0x40) ? 1 : 0;
  if (mOwner && ZFIsDonkOwnerInvisible(mOwner))
  {
    ZOMaterial* invisible = ZFGetInvisibleDonkEditorMaterial();
    outMaterial = invisible ? static_cast<ZOObject*>(invisible) : inOwnMaterial;
    return selected;
  }
  outMaterial = inOwnMaterial;
  return selected;
}
