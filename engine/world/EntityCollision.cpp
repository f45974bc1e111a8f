// The entity collision helpers that movement relies on, in their stand-in form: no donk carries
// rigid-mesh collision data or faces and no navigation mesh is loaded, so the radius and box come
// from the movement half size alone and the mesh walker does nothing. Tests script the velocity
// response through the collision override (engine/physics/CollisionOverride.h).
#include "engine/mesh/Donks.h"
#include "engine/physics/CollisionOverride.h"
#include "engine/physics/Octree.h"
#include "engine/world/Entities.h"

namespace
{
float LargestComponent(const ZCVector3& inV)
{
  return ZFMax(ZFMax(inV.mX, inV.mY), inV.mZ);
}
}  // namespace

float ZEEntity::GetCollisionRadius(const ZCVector3& inLocation)
{
  // The radius does not depend on the place while no rigid mesh gives collision data.
  (void)inLocation;
  return LargestComponent(mScale) * LargestComponent(mMovementHalfCollisionBoxSize);
}

ZCBox3 ZEEntity::GetWorldBoundingBoxAt(const ZCVector3& inLocation)
{
  if (!mMovementHalfCollisionBoxSize.IsZero())
    return ZCBox3(
        inLocation.mX - mMovementHalfCollisionBoxSize.mX, inLocation.mY - mMovementHalfCollisionBoxSize.mY,
        inLocation.mZ - mMovementHalfCollisionBoxSize.mZ, inLocation.mX + mMovementHalfCollisionBoxSize.mX,
        inLocation.mY + mMovementHalfCollisionBoxSize.mY, inLocation.mZ + mMovementHalfCollisionBoxSize.mZ);
  if (!mMainDonk)
    return ZCBox3(inLocation, 0.0f);
  // The main donk's own box, scaled by the entity and placed at the location.
  const ZCBox3& local = mMainDonk->mLocalBoundingBox;
  ZCBox3 box(local.mMin.mX * mScale.mX, local.mMin.mY * mScale.mY, local.mMin.mZ * mScale.mZ,
             local.mMax.mX * mScale.mX, local.mMax.mY * mScale.mY, local.mMax.mZ * mScale.mZ);
  box.SortMinMax();
  box.mMin += inLocation;
  box.mMax += inLocation;
  return box;
}

bool ZEEntity::SlideAlongHit(ZCSweepInfo& ioSweep, const ZCHitRecord& inHit)
{
  if (mCanNotBeMovementBlocked)
  {
    ioSweep.mCurLocation += ioSweep.mDeltaMove;
    ioSweep.mDeltaMove = ZCVector3(0.0f, 0.0f, 0.0f);
    return false;
  }
  // Stop a fixed distance short of the surface, whatever the move's length.
  const float length = ioSweep.mDeltaMove.GetLength();
  float t = inHit.mTParam;
  if (length > 0.0f)
    t -= 0.0001f / length;
  t = ZFMax(t, 0.0f);
  ioSweep.mCurLocation += ioSweep.mDeltaMove * t;
  const ZCVector3 remaining = ioSweep.mDeltaMove * (1.0f - t);
  ioSweep.mDeltaMove = remaining - inHit.mNormal * remaining.Dot(inHit.mNormal);
  return !ioSweep.mDeltaMove.IsZero();
}

void ZEEntity::ComputeCollisionVelocity(ZOVisibleDonk* inPushingDonk, ZOVisibleDonk* inPushedDonk,
                                        const ZCVector3& inContactVelocity, const ZCVector3& inVelocity,
                                        const ZCVector3& inNormal, ZCVector3& outVelocity)
{
  if (gCollisionOverride)
  {
    gCollisionOverride->ComputeCollisionVelocity(this, inPushingDonk, inPushedDonk, inContactVelocity,
                                                 inVelocity, inNormal, outVelocity);
    return;
  }
  // Relative to the contact point, the part moving into the pusher bounces back by the
  // restitution; the pusher itself does not give way.
  ZCVector3 relative = inVelocity - inContactVelocity;
  const float intoSurface = relative.Dot(inNormal);
  if (intoSurface < 0.0f)
    relative -= inNormal * (intoSurface * (1.0f + mRestitution));
  outVelocity = relative + inContactVelocity;
}

void ZEEntity::WalkNavMesh()
{
}
