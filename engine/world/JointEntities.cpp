// The joint, damage and push-field entities.
//
// A joint stores, per side, the anchor and axes of the joint in that side's body frame, from
// where the joint entity stands. They are recomputed whenever the joint or a joined entity
// moves, and saved with the sector, so the runtime joint made at load uses them as they are.
#include "engine/world/JointEntities.h"

#include <cmath>

#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/mesh/DonkOwner.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/world/Avatar.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/core/TextWriter.h"
#include "foundation/math/Geometry.h"

ZREFL_DEFINE_CLASS(ZEPhysicsEngineJoint, ZEPHYSICSENGINEJOINT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPhysicsEngineJointDonk, ZOPHYSICSENGINEJOINTDONK_MEMBERS)
ZREFL_DEFINE_CLASS(ZEDamageEntity, ZEDAMAGEENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZEPushField, ZEPUSHFIELD_MEMBERS)

// ---- Joint ----

void ZEPhysicsEngineJoint::ReleaseJoint()
{
  if (mPhJoint)
  {
    ZPhReleaseJoint(mPhJoint);
    mPhJoint = nullptr;
  }
}

void ZEPhysicsEngineJoint::Delete()
{
  ReleaseJoint();
  ZEEntity::Delete();
}

void ZEPhysicsEngineJoint::OnDestroyed()
{
  ReleaseJoint();
  ZEEntity::OnDestroyed();
}

void ZEPhysicsEngineJoint::OnMemberVarChanged(const ZChar* inPath)
{
  ZEEntity::OnMemberVarChanged(inPath);
  if (ZFStrCmp(inPath, u"mEntity") == 0 || ZFStrCmp(inPath, u"mBone") == 0)
    UpdateJointAnchors();
}

void ZEPhysicsEngineJoint::OnTransformChanged(bool inBroadcast)
{
  ZEEntity::OnTransformChanged(inBroadcast);
  UpdateJointAnchors();
}

void ZEPhysicsEngineJoint::AddDonksToWorld()
{
  ZEEntity::AddDonksToWorld();
  // The editor places joints but never simulates them; without the runtime there is nothing to
  // join.
  if (gIsEditor || !gUseExternalPhysicsEngine)
  {
    mPhJoint = nullptr;
    return;
  }
  ReleaseJoint();
  void* body1 = GetJointBody(1);
  void* body0 = GetJointBody(0);
  mPhJoint = ZPhCreateD6Joint(ZFGetWorldPhysicsEnvironment(), body0, body1, mJointInfo);
}

ZEEntity* ZEPhysicsEngineJoint::GetJoinedEntity(int32 inSide) const
{
  ZOObject* entry = mEntity[inSide];
  return entry ? entry->AsEntity() : nullptr;
}

bool ZEPhysicsEngineJoint::Joins(const ZEEntity* inEntity) const
{
  return inEntity && (GetJoinedEntity(0) == inEntity || GetJoinedEntity(1) == inEntity);
}

void* ZEPhysicsEngineJoint::GetJointBody(int32 inSide)
{
  ZEEntity* entity = GetJoinedEntity(inSide);
  if (!entity)
    return nullptr;
  if (!entity->IsAnyFlags(EOF_EntityDonksInWorld))
    entity->AddDonksToWorld();
  ZOVisibleDonk* donk = entity->mMainDonk;
  if (donk && ZORigidMeshDonk::sClass && donk->IsOfClass(ZORigidMeshDonk::sClass))
    return static_cast<ZORigidMeshDonk*>(donk)->mPhActor;
  return nullptr;
}

ZCMatrix ZEPhysicsEngineJoint::GetJointFrame(int32 inSide) const
{
  ZCMatrix frame;
  frame.SetIdentity();
  ZEEntity* entity = GetJoinedEntity(inSide);
  ZOVisibleDonk* donk = entity ? entity->mMainDonk : nullptr;
  if (!donk)
    return frame;
  if (ZORigidMeshDonk::sClass && donk->IsOfClass(ZORigidMeshDonk::sClass))
    return donk->mObjectToWorld;
  if (ZOSkinnedMeshDonk::sClass && donk->IsOfClass(ZOSkinnedMeshDonk::sClass))
  {
    ZOSkinnedMeshDonk* skinned = static_cast<ZOSkinnedMeshDonk*>(donk);
    const ZUArray<ZCMatrix>& pose = skinned->mObjectSpaceBoneTransforms;
    if (!skinned->mSkinnedMesh || pose.IsEmpty())
      return frame;
    // The bone name comes from sector data: one the skeleton lacks, or whose pose is missing,
    // takes bone 0.
    int32 bone = skinned->mSkinnedMesh->FindBoneIndex(mBone[inSide]);
    if (!pose.IsValidIndex(bone))
      bone = 0;
    frame.SetToProduct(donk->mObjectToWorld, pose[bone]);
  }
  return frame;
}

void ZEPhysicsEngineJoint::UpdateJointAnchors()
{
  for (int32 side = 0; side < 2; ++side)
  {
    const ZCMatrix frame = GetJointFrame(side);
    ZCMatrix inverse;
    inverse.SetInverse(frame);
    ZCMatrix anchor;
    anchor.SetToProduct(inverse, mObjectToWorld);
    mJointInfo.mLocalAnchor[side] = anchor.GetTranslation();

    ZCMatrix unscaled;
    unscaled.SetWithoutScale(frame);
    inverse.SetInverse(unscaled);
    ZCMatrix axes;
    axes.SetToProduct(inverse, mObjectToWorld);
    mJointInfo.mLocalAxis[side] = axes.GetAxis(0);
    mJointInfo.mLocalNormal[side] = axes.GetAxis(1);
  }
}

void ZFUpdateJointsOf(ZEEntity* inEntity)
{
  if (!ZEPhysicsEngineJoint::sClass || !inEntity)
    return;
  for (ZUEntityIterator it(ZEPhysicsEngineJoint::sClass); it.IsValid(); it.Next())
  {
    ZEPhysicsEngineJoint* joint = static_cast<ZEPhysicsEngineJoint*>(it.GetCurrent());
    if (joint != inEntity && joint->Joins(inEntity))
      joint->UpdateJointAnchors();
  }
}

// ---- Joint donk ----

void ZOPhysicsEngineJointDonk::Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex,
                                    uint32 inPassKind)
{
  ZEPhysicsEngineJoint* joint = nullptr;
  if (mOwner && ZEPhysicsEngineJoint::sClass && mOwner->IsOfClass(ZEPhysicsEngineJoint::sClass))
    joint = static_cast<ZEPhysicsEngineJoint*>(mOwner);
  else if (mOwner)
  {
    // Placed on another entity by a data slip: it shows as a plain sprite (said once per donk).
    ZFPrintfOnce(gTextWriter, u"ZOPhysicsEngineJointDonk %ls is not on a ZEPhysicsEngineJoint; drawing its sprite only",
                 GetFullPath().GetCString());
  }
  if (joint && gIsEditor && (joint->mFlags & 0x40))
  {
    for (int32 side = 0; side < 2; ++side)
    {
      ZEEntity* entity = joint->GetJoinedEntity(side);
      ZOVisibleDonk* donk = entity ? entity->mMainDonk : nullptr;
      if (!donk)
        continue;
      ZCBox3 box = donk->GetLocalBoundingBox();
      box.Transform(donk->mObjectToWorld);
      ZRDrawDebugBox(box.mMin, box.mMax, ZCByteColor(0, 255, 0, 255));
      ZRDrawDebugLine(box.GetCenter(), mObjectToWorld.TransformPoint(mLocation), ZCByteColor(255, 105, 180, 255));
    }
  }
  ZO2DBillboardSpriteDonk::Draw(inView, inLight, inPickIndex, inPassKind);
}

// ---- Damage ----

void ZEDamageEntity::Hurt(ZEEntity* inOther)
{
  if (!inOther)
    return;
  if (inOther->mAvatar && inOther->mAvatar->mFaction == mFactionToNotHurt)
    return;
  inOther->TakeDamage(mDamage, nullptr);
}

void ZEDamageEntity::Tick()
{
  if (!(mPreviousDamageTime + mSecondsBetweenDamage < gGameTime))
    return;
  mPreviousDamageTime = gGameTime;
  // Last to first: a hurt entity may die and leave the list.
  for (int32 i = mCollidingEntities.GetLength() - 1; i >= 0; --i)
  {
    if (i >= mCollidingEntities.GetLength())
      continue;
    Hurt(mCollidingEntities[i]);
  }
}

void ZEDamageEntity::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  (void)inHit;
  if (mShouldDoDamageImmediately)
    Hurt(inOther);
}

// ---- Push field ----

void ZEPushField::Tick()
{
  const float step = mMaxAccel * gFrameDeltaTime;
  // A step that is not positive would divide by a zero distance or push away; it changes
  // nothing.
  if (!(step > 0.0f) || !std::isfinite(step))
    return;
  for (int32 i = mCollidingEntities.GetLength() - 1; i >= 0; --i)
  {
    ZEEntity* entity = mCollidingEntities[i];
    if (!entity || !entity->mEverMoves || entity->mCanNotBeMovementBlocked)
      continue;
    const ZCVector3 delta = mPushVelocity - entity->mVelocity;
    const float distance = delta.GetLength();
    if (step < distance)
      entity->mVelocity = entity->mVelocity + delta * (step / distance);
    else
      entity->mVelocity = entity->mVelocity + delta;
  }
}
