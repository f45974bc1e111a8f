/*
 * Places visible donks in the world and draws the simple marker donks. A change of location,
 * rotation or scale runs through UpdateDonkToEntity and then UpdateWorldTransform, which combines
 * the result with the owner's transform and, for a donk in the octree, refreshes its world box,
 * its node and its request for relighting. AddToWorld and RemoveFromWorld tie that state to the
 * octree, physics and lights, while the skip flags are kept as a summary that is recomputed when
 * an input changes. The sphere, box, camera, arrow and curve donks build on this by drawing debug
 * shapes from mObjectToWorld, so that matrix must be current before they draw.
 */
#include "engine/mesh/Donks.h"

#include "engine/mesh/DonkOwner.h"
#include "engine/mesh/Lights.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/mesh/Substance.h"
#include "engine/physics/Octree.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/object/ObjectIterators.h"
#include "engine/render/Materials.h"
#include "engine/render/RenderEngineFace.h"
#include "d3d/D3DRenderFunctions.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/CameraView.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/RenderStateCache.h"

ZREFL_DEFINE_CLASS(ZODonk, ZODONK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOVisibleDonk, ZOVISIBLEDONK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSphereDonk, ZOSPHEREDONK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOBoxDonk, ZOBOXDONK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOCameraDonk, ZOCAMERADONK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOArrowDonk, ZOARROWDONK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOCurveDonk, ZOCURVEDONK_MEMBERS)

int32 gDrawDecalBoxes = 0;
void (*gVisibleDonkLeftWorldHook)(ZOVisibleDonk* inDonk) = nullptr;

void ZFUpdateAllDonkMaterials()
{
  // Without a registered class there is nothing to iterate over, so an early call does no work.
  if (!ZOVisibleDonk::sClass)
    return;
  // Templates are left out because they are not placed donks, and garbage or destroyed objects
  // because their materials no longer matter to a draw.
  const int32 skipped = EOF_IsGarbage | EOF_IsDestroyed | EOF_IsTemplate;
  for (ZUObjectIterator<ZOVisibleDonk> it(ZOVisibleDonk::sClass, skipped); it.IsValid(); it.Next())
    it.GetCurrent()->UpdateMaterials();
}

void ZFInstallDonkMaterialUpdate()
{
  gUpdateAllDonkMaterialsHook = &ZFUpdateAllDonkMaterials;
}

// The identity matrices agree with the zero location and rotation and the unit scale, which is why
// mShouldUseDonkToEntity can start at 0. The mass starts at -1 because UpdateAmbulationMass
// computes one only while the value is negative.
ZOVisibleDonk::ZOVisibleDonk()
    : mLocation(0.0f, 0.0f, 0.0f),
      mInvisible(0),
      mRotation(0, 0, 0),
      mScale(1.0f, 1.0f, 1.0f),
      mUseWorldSpaceVerts(0),
      mShouldUseDonkToEntity(0),
      mUseInPhysicsEngine(0),
      mIsMovementBlocking(0),
      mIsMovementColliding(0),
      mIsNavMeshBlocking(0),
      mShouldCreateToggleableNavMeshFace(0),
      mIsShadowCaster(1),
      mDrawPlane(1),
      mDontAddToOctree(0),
      mAmbulationMass(-1.0f),
      mAreLightersInvalid(0),
      mShouldFlipCulling(0),
      mDontNeedToResetPrevObjectToView(0),
      mOctreeNode(nullptr),
      mUsedMaterialFlags(0),
      mInVisibilitySetTag(0),
      mShouldBeLit(1),
      mPhysicsEnvironment(nullptr),
      mAttachmentParentDonk(nullptr),
      mAttachmentPoint(nullptr),
      mDistanceToCameraSquared(0.0f),
      mInvisiblePerBrain(0),
      mWorldSpaceBoundingBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),
      mSkipFlags(0),
      mLocalBoundingBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f)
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
  // A template has no place in the world, so an edit leaves its transforms alone; its culling and
  // skip flags are still brought up to date below.
  if (!IsTemplate())
  {
    UpdateDonkToEntity();
    UpdateWorldTransform();
  }
  UpdateFlipCulling();
  // An edit of mInvisible or mIsMovementColliding reaches the skip flags now.
  UpdateSkipFlags();
  ZFResetMainWindowRenderTime();
  ZOObject::OnMemberVarChanged(inPath);
}

void ZOVisibleDonk::Tick()
{
  // The skip flags are refreshed where their inputs change (UpdateSkipFlags): an idle donk costs
  // nothing here.
  if (mAttachmentParentDonk)
    UpdateLocationFromAttachment();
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
  // Order matters: the world transform reads mDonkToEntity, and the world box below reads both
  // mObjectToWorld and the local bounds.
  UpdateDonkToEntity();
  UpdateWorldTransform();
  UpdateLocalBounds();
  if (mLocalContainer)
  {
    ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree;
    if (!mDontAddToOctree && root)
    {
      // When a donk is added again, UpdateWorldTransform has already re-placed it with its old
      // local bounds. This second box uses the bounds just recomputed.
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
    // The scene is fetched only for a donk with a local container. One without keeps the pointer
    // it had, null from the constructor, and then gets no physics actor below.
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
  // This flag is what stops Delete from removing the donk a second time. It is set before the hook
  // runs, so the hook sees a donk that has already left the octree, physics and its lights.
  SetFlags(EOF_IsDestroyed);
  if (gIsEditor && gVisibleDonkLeftWorldHook)
    gVisibleDonkLeftWorldHook(this);
}

void ZOVisibleDonk::ClearLighters()
{
  // The link between light and donk is held on both sides, so the lights' lists are cleaned before
  // the donk's own list is dropped.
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
  // This test comes after the old lights were left, so a donk that has stopped being lightable
  // ends up with no lights instead of keeping stale ones.
  if (!IsLightable())
    return;
  for (ZOLightDonk* light : inLights)
  {
    // The padded world box is tested, so it must be current; a light that reaches just the 1.0 pad
    // still lists the donk.
    if (light && light->IntersectsBox(mWorldSpaceBoundingBox))
      light->AddLitDonk(this);
  }
}

void ZOVisibleDonk::PostLoad()
{
  if (gIsEditor && !IsTemplate() && !mLighters.IsEmpty())
  {
    bool repaired = false;
    // A donk that must not be lit should have no lights at all. Those that still name it are told
    // to rebuild their lit-donk lists, since clearing mLighters alone would leave their side of
    // the link in place.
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
      // Walking backwards keeps the remaining indices valid when an entry is removed. Null lights
      // are dropped together with lights that do not list this donk back.
      for (int32 i = mLighters.GetLastIndex(); i >= 0; --i)
      {
        if (!mLighters[i] || !mLighters[i]->HasLitDonk(this))
        {
          mLighters.RemoveAt(i);
          repaired = true;
        }
      }
    }
    // The container is looked up only after a repair, and one already marked for saving gets no
    // second message. Several repaired donks in one container therefore report once.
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
  // The four cases avoid multiplying by a donk-to-entity matrix that is not in use. With the flag
  // off, mDonkToEntity may still hold an earlier placement and must not be read.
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
    // An axis scaled to zero cannot be normalised, so its row keeps the identity values set above.
    // A donk flattened along Z, for example, keeps (0, 0, 1) as its third row.
    if (axis.GetLengthSquared() > 0.0f)
      axis.Normalize();
    else
      axis = ZCVector3(mWorldToObjectJustRotation.mElements[row * 4], mWorldToObjectJustRotation.mElements[row * 4 + 1],
                       mWorldToObjectJustRotation.mElements[row * 4 + 2]);
    mWorldToObjectJustRotation.SetRow(row, axis.mX, axis.mY, axis.mZ, 0.0f);
  }
  mWorldToObject.SetInverse(mObjectToWorld);
  // mOctreeNode is still null during the first AddToWorld, so this step is skipped there and
  // AddToWorld does the insertion itself.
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

// Reads the parent's bone transforms as they stand at the call, so the donk follows whichever pose
// the parent last stored.
void ZOVisibleDonk::UpdateLocationFromAttachment()
{
  ZOSkinnedMeshDonk* skmDonk = dynamic_cast<ZOSkinnedMeshDonk*>(mAttachmentParentDonk);
  ZFAssert(skmDonk);
  if (!skmDonk || !mAttachmentPoint)
    return;
  const int32 bone = mAttachmentPoint->mBoneIndex;
  // An unresolved bone index, or a parent whose pose arrays are not filled yet, leaves the donk at
  // its last location.
  if (bone < 0 || bone >= skmDonk->mObjectSpaceBoneTransforms.GetLength())
    return;
  ZCMatrix parentBone;
  parentBone.SetToProduct(skmDonk->mObjectToWorld, skmDonk->mObjectSpaceBoneTransforms[bone]);
  ZCMatrix offset;
  offset.SetFromTranslationAndEulerRot(mAttachmentPoint->mOffsetTranslation, mAttachmentPoint->mOffsetRotation);
  ZCMatrix attached;
  attached.SetToProduct(offset, parentBone);
  ZCVector3 location = attached.GetTranslation();
  // mLocation is relative to the owner, so the world position is taken back through the inverse of
  // the owner's transform. Without an owner, world space is already the right space.
  if (mOwner)
  {
    ZCMatrix worldToOwner;
    worldToOwner.SetInverse(ZFGetDonkOwnerObjectToWorld(mOwner));
    location = worldToOwner.TransformPoint(location);
  }
  // The field is written directly because SetLocation on an attached donk calls back into this
  // method and would recurse without end. Only the translation is taken over; rotation and scale
  // stay the donk's own.
  mLocation = location;
  UpdateDonkToEntity();
  UpdateWorldTransform();
}

void ZOVisibleDonk::UpdateDonkToEntity()
{
  // The comparison is exact, so even a tiny offset turns the matrix on. Code that reads
  // mDonkToEntity or mEntityToDonk must check mShouldUseDonkToEntity first, as both may be left
  // over from an earlier placement.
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

// Unlike SetLocation this also works on an attached donk, because the attachment writes only the
// location.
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

void ZOVisibleDonk::SetMovementColliding(ZPBool inColliding)
{
  mIsMovementColliding = inColliding;
  UpdateSkipFlags();
}

void ZOVisibleDonk::SetInvisible(ZPBool inInvisible)
{
  mInvisible = inInvisible;
  // Showing the donk recomputes its placement and, in the octree, asks for relighting; hiding it
  // changes only the flags.
  if (!inInvisible)
    UpdateWorldTransform();
  UpdateSkipFlags();
}

bool ZOVisibleDonk::UpdateFlipCulling()
{
  // Only the sign of the product matters. A donk scale of (-1, 1, 1) under an unscaled owner gives
  // -1 and flips the culling, while the same mirror on both donk and owner gives 1 and does not.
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
  // The bit has to be written before UpdateSkipFlags, which preserves EDSF_KeptBit and rebuilds
  // everything else.
  mSkipFlags = isMesh ? 0 : static_cast<uint32>(EDSF_KeptBit);
  UpdateSkipFlags();
}

ZOObject* ZOVisibleDonk::GetSubstance()
{
  return ZOSubstance::sClass ? ZOSubstance::sClass->mObjectTemplate : nullptr;
}

// Half the diagonal of the stored box: extents of 6, 8 and 0 give a radius of 5. It reads
// mLocalBoundingBox directly, so a subclass that keeps its box elsewhere needs its own override.
float ZOVisibleDonk::GetBoundingSphereRadius()
{
  return (mLocalBoundingBox.mMax - mLocalBoundingBox.mMin).GetLength() * 0.5f;
}

// The ratio of the direction's length in world space to its length in donk space is the scale
// along it, so inDirection need not be normalised. With a uniform scale of 2 and a radius of 5,
// the direction (3, 0, 0) becomes 1.5 long in donk space, and 5 * 3 / 1.5 gives 10.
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
  // Starting from the kept bit alone lets cleared conditions drop out. A plain donk that is
  // invisible and not colliding, with no owner, ends at 0x2 | 0x20 | 0x40 = 0x62.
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
    // Three bytes of the identifier become red, green and blue: 0x012345 gives 1/255, 35/255 and
    // 69/255. Bits above the low 24 are lost, so identifiers must fit in them.
    const ZCVector4 color(float((inPickID >> 16) & 0xFF) / 255.0f, float((inPickID >> 8) & 0xFF) / 255.0f,
                          float(inPickID & 0xFF) / 255.0f, 0.0f);
    pick->SetVectorParam(ZFGetDonkIDParamName(), color);
    pick->mMaterialFlags = -1;
    // The pick material is shared between draws, so the cull mode is copied for each one to make
    // picking hit the same faces the donk shows. The cast is unchecked: inOwnMaterial must be null
    // or a ZODerivedMaterial.
    if (ZODerivedMaterial* own = static_cast<ZODerivedMaterial*>(inOwnMaterial))
    {
      if (ZOMaterial* root = own->GetRootMaterial())
        pick->mCullMode = root->mCullMode;
    }
    return 0;
  }
  // Selection is reported even when the invisible-owner material replaces the donk's own.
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

// ---- Simple donks ----

namespace
{
bool IsDonkSelectedInEditor(const ZOVisibleDonk* inDonk)
{
  return gIsEditor && inDonk->mOwner && (ZFGetDonkOwnerObjectFlags(inDonk->mOwner) & kDonkOwnerSelectedFlag);
}

constexpr ZCByteColor kCurveLineColor(0, 255, 0, 255);
constexpr ZCByteColor kCurveTangentColor(255, 0, 0, 255);
}  // namespace

void ZOSphereDonk::Draw(ZUCameraView*, ZCRenderLight*, int32, uint32)
{
  ZRDrawDebugSphere(mObjectToWorld.GetTranslation(), mRadius, mColor, mSegments);
}

void ZOBoxDonk::Draw(ZUCameraView*, ZCRenderLight*, int32, uint32)
{
  const ZCVector3 a = mObjectToWorld.TransformPoint(mMin);
  const ZCVector3 b = mObjectToWorld.TransformPoint(mMax);
  // A turn or a negative scale can swap the corners, so each axis is sorted again. With X scaled
  // by -1, the range -2 to 3 arrives as 2 and -3 and is restored to -3 to 2.
  ZCBox3 box(ZFMin(a.mX, b.mX), ZFMin(a.mY, b.mY), ZFMin(a.mZ, b.mZ), ZFMax(a.mX, b.mX), ZFMax(a.mY, b.mY),
             ZFMax(a.mZ, b.mZ));
  box.DebugDraw(mColor);
}

void ZOCameraDonk::Draw(ZUCameraView*, ZCRenderLight*, int32, uint32)
{
  if (!IsDonkSelectedInEditor(this))
    return;
  ZCVector3 scale = mScale;
  if (mOwner)
  {
    const ZCVector3& ownerScale = ZFGetDonkOwnerScale(mOwner);
    scale = ZCVector3(scale.mX * ownerScale.mX, scale.mY * ownerScale.mY, scale.mZ * ownerScale.mZ);
  }
  ZCVector3 axis = mObjectToWorld.GetAxis(0);
  if (axis.GetLengthSquared() > 0.0f)
    axis.Normalize();
  // The size follows the length of the combined scale vector, so a unit scale gives 10 * 1.732,
  // about 17.3, and not 10.
  ZRDrawDebugCone(mObjectToWorld.GetTranslation(), 10.0f * scale.GetLength(), axis, 0.3926991f, 4, kDebugWhiteColor);
}

void ZOArrowDonk::Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32, uint32)
{
  if (!IsDonkSelectedInEditor(this) || !inLight || inLight->mLightType == 0 || !inView)
    return;
  const ZCVector3 location = mObjectToWorld.GetTranslation();
  float size;
  if (inView->mProjectionKind == ECPK_Orthographic)
  {
    // An orthographic view does not shrink things with distance, so the arrow follows the width of
    // the view instead.
    size = inView->mFieldOfView * 100.0f;
  }
  else
  {
    float distance = (location - inView->mLocation).GetLength();
    // A camera exactly on the donk would otherwise give an arrow of no length.
    if (distance == 0.0f)
      distance = 0.1f;
    size = distance / 10.0f;
  }
  // At a distance of 200, size is 20 and the arrow is 100 units long with a head value of 20. The
  // axis is not normalised, so the donk's X scale stretches the shaft but not the head.
  ZRDrawDebugArrow(location, location + mObjectToWorld.GetAxis(0) * (5.0f * size), 0.2f * 5.0f * size,
                   kDebugWhiteColor);
}

void ZOCurveDonk::PostCreate()
{
  ZOVisibleDonk::PostCreate();
  const ZCVector3 tangent(10.0f, 0.0f, 0.0f);
  mCurve.AddPoint(0.0f, ZCVector3(0.0f, 0.0f, 0.0f), tangent, EIT_HermiteCurve);
  mCurve.AddPoint(1.0f, ZCVector3(125.0f, 0.0f, 0.0f), tangent, EIT_HermiteCurve);
  mCurve.AddPoint(2.0f, ZCVector3(250.0f, 0.0f, 0.0f), tangent, EIT_HermiteCurve);
  UpdateLocalBounds();
}

void ZOCurveDonk::UpdateLocalBounds()
{
  const int32 count = mCurve.mCurveData.GetLength();
  if (count == 0)
  {
    mBoundingBox = ZCBox3(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    mBoundingSphereRadius = 0.0f;
    return;
  }
  const ZCVector3& first = mCurve.mCurveData[0].mPoint;
  // The box is seeded from the first point and not from zero, so a curve lying away from the
  // donk's origin does not get a box stretched back to it.
  mBoundingBox = ZCBox3(first.mX, first.mY, first.mZ, first.mX, first.mY, first.mZ);
  float radiusSquared = 0.0f;
  for (int32 i = 0; i < count; ++i)
  {
    const ZCVector3& p = mCurve.mCurveData[i].mPoint;
    mBoundingBox.mMin = ZCVector3(ZFMin(mBoundingBox.mMin.mX, p.mX), ZFMin(mBoundingBox.mMin.mY, p.mY),
                                  ZFMin(mBoundingBox.mMin.mZ, p.mZ));
    mBoundingBox.mMax = ZCVector3(ZFMax(mBoundingBox.mMax.mX, p.mX), ZFMax(mBoundingBox.mMax.mY, p.mY),
                                  ZFMax(mBoundingBox.mMax.mZ, p.mZ));
    // The radius is measured from the donk's origin, not from the middle of the box. The default
    // curve therefore gets 250, although its box is only 250 long.
    radiusSquared = ZFMax(radiusSquared, p.GetLengthSquared());
  }
  mBoundingSphereRadius = ZFSqrt(radiusSquared);
}

void ZOCurveDonk::Draw(ZUCameraView*, ZCRenderLight*, int32, uint32)
{
  const int32 count = mCurve.mCurveData.GetLength();
  if (!gIsEditor || count < 2)
    return;
  // A selected curve shows through everything in front of it.
  const bool throughGeometry = IsDonkSelectedInEditor(this);
  int32 depthTest = 0, depthWrite = 0, depthCompare = 0;
  if (throughGeometry)
  {
    // The old state is saved first and restored after both batches are flushed, since the depth
    // state is what the flushes draw with.
    ZRGetDepthState(depthTest, depthWrite, depthCompare);
    ZRSetDepthState(0, 0, depthCompare);
  }
  ZOTexture* white = gGetWhiteTextureHook ? gGetWhiteTextureHook() : nullptr;
  const ZCRect noMask(0.0f, 0.0f, 0.0f, 0.0f);

  ZUPrimitiveBatch line(0, 0);
  line.SetTextureState(white, EBM_Opaque, nullptr, noMask);
  // One start vertex plus 49 for each segment: three points need 1 + 2 * 49 = 99.
  line.ReserveVertices(1 + (count - 1) * kSamplesPerSegment);
  const ZCVector3 start = mObjectToWorld.TransformPoint(mCurve.mCurveData[0].mPoint);
  int32 previous = line.AddVertexNoUV(start.mX, start.mY, start.mZ, kCurveLineColor);
  for (int32 i = 0; i < count - 1; ++i)
  {
    // Sampling starts at 1 because the end of the previous segment is already in the batch as the
    // start of this one. If a sample fails, previous stays put and the next good sample is joined
    // straight to it.
    for (int32 j = 1; j <= kSamplesPerSegment; ++j)
    {
      ZCVector3 p;
      if (!mCurve.EvaluateSegment(i, float(j) / float(kSamplesPerSegment), p))
        continue;
      p = mObjectToWorld.TransformPoint(p);
      const int32 next = line.AddVertexNoUV(p.mX, p.mY, p.mZ, kCurveLineColor);
      line.AddLine(previous, next);
      previous = next;
    }
  }

  ZUPrimitiveBatch tangents(0, 0);
  tangents.SetTextureState(white, EBM_Opaque, nullptr, noMask);
  for (int32 i = 0; i < count; ++i)
  {
    const ZCZCVector3InterpolationPoint& point = mCurve.mCurveData[i];
    if (point.mInterpolationType != EIT_HermiteCurve)
      continue;
    tangents.ReserveVertices(2);
    const ZCVector3 a = mObjectToWorld.TransformPoint(point.mPoint);
    // The tangent is a direction, so it takes the donk's rotation and scale but not its
    // translation.
    const ZCVector3 b = a + mObjectToWorld.TransformDirection(point.mTangent);
    const int32 ia = tangents.AddVertexNoUV(a.mX, a.mY, a.mZ, kCurveTangentColor);
    const int32 ib = tangents.AddVertexNoUV(b.mX, b.mY, b.mZ, kCurveTangentColor);
    tangents.AddLine(ia, ib);
  }
  line.Flush(1);
  tangents.Flush(1);
  if (throughGeometry)
    ZRSetDepthState(depthTest, depthWrite, depthCompare);
}

// Each segment is measured as a chain of 49 straight chords, and the running sum goes to the point
// that ends it. Segments of length 3 and 1 give inputs of 0, 3 and 4, or 0, 0.75 and 1 with
// inUnit. The total is measured in the same space as the segments.
void ZOCurveDonk::SetInputsFromArcLength(bool inWorld, bool inUnit)
{
  const int32 count = mCurve.mCurveData.GetLength();
  if (count == 0)
    return;
  mCurve.mCurveData[0].mInputValue = 0.0f;
  if (count == 1)
    return;
  // Lengths of each segment first: the inputs change only after every segment was measured.
  ZUArray<float> lengths;
  float total = 0.0f;
  for (int32 i = 0; i < count - 1; ++i)
  {
    ZCVector3 previous;
    mCurve.EvaluateSegment(i, 0.0f, previous);
    if (inWorld)
      previous = mObjectToWorld.TransformPoint(previous);
    float length = 0.0f;
    for (int32 j = 1; j <= kSamplesPerSegment; ++j)
    {
      ZCVector3 p;
      mCurve.EvaluateSegment(i, float(j) / float(kSamplesPerSegment), p);
      if (inWorld)
        p = mObjectToWorld.TransformPoint(p);
      length += (p - previous).GetLength();
      previous = p;
    }
    lengths.Append(length);
    total += length;
  }
  float running = 0.0f;
  for (int32 i = 0; i < count - 1; ++i)
  {
    running += lengths[i];
    // A curve of no length has nothing to spread its inputs over: they all stay at 0.
    mCurve.mCurveData[i + 1].mInputValue = !inUnit ? running : (total > 0.0f ? running / total : 0.0f);
  }
}

// ECNT_None and unknown values leave the inputs as they are. The world arc length uses
// mObjectToWorld as it is now, so a later change of scale needs another call.
void ZOCurveDonk::NormalizeInputValues()
{
  const int32 count = mCurve.mCurveData.GetLength();
  switch (mNormalizationType)
  {
    case ECNT_Index:
      for (int32 i = 0; i < count; ++i)
        mCurve.mCurveData[i].mInputValue = float(i);
      break;
    case ECNT_ArcLength:
      SetInputsFromArcLength(false, false);
      break;
    case ECNT_WorldArcLength:
      SetInputsFromArcLength(true, false);
      break;
    case ECNT_EvenUnit:
      for (int32 i = 0; i < count; ++i)
        mCurve.mCurveData[i].mInputValue = float(i) / float(ZFMax(1, count - 1));
      break;
    case ECNT_UnitArcLength:
      SetInputsFromArcLength(false, true);
      break;
    default:
      break;
  }
}
