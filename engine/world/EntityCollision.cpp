// Entity collision response: the sweep shapes, the velocity exchange between two colliding
// entities, the reaction to a blocked move, and the per-tick desired motion.
#include "engine/world/EntityCollision.h"

#include <cfloat>
#include <cmath>

#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/physics/Octree.h"
#include "engine/world/Entities.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/IntersectionTests.h"

namespace
{
// Serves twice: as the distance kept short of a surface and, unscaled, as the smallest fraction of
// a move still worth taking.
constexpr float kBackOffEpsilon = 0.0001f;
constexpr float kPushOutDistance = 0.001f;

// Compares signed values, so (-5, 1, 2) gives 2, not 5.
float LargestComponent(const ZCVector3& inV)
{
  return ZFMax(ZFMax(inV.mX, inV.mY), inV.mZ);
}

ZEEntity* OwnerOf(ZODonk* inDonk)
{
  return inDonk ? inDonk->mOwner : nullptr;
}

// Movability belongs to the pair, not to one entity: the same inSelf can be movable against one
// other and immovable against another whose mCanBlock is off. A missing owner on either side makes
// it immovable.
bool IsMovableAgainst(const ZEEntity* inSelf, const ZEEntity* inOther)
{
  return inSelf && inSelf->mEverMoves && !inSelf->mCanNotBeMovementBlocked && inOther && inOther->mCanBlock;
}

// Zero stands for infinite mass: an immovable side, a donk that is no ZOVisibleDonk or one without
// positive mass takes no share of the impulse.
float InverseMass(bool inMovable, ZODonk* inDonk)
{
  const ZOVisibleDonk* donk = dynamic_cast<ZOVisibleDonk*>(inDonk);
  if (!inMovable || !donk || donk->mAmbulationMass <= 0.0f)
    return 0.0f;
  return 1.0f / donk->mAmbulationMass;
}

void ApplyNoSlide(const ZEEntity* inOwner, ZCVector3& ioVelocity)
{
  // The subtraction removes the whole component along the direction only if that has unit length:
  // (3, 4, 0) with direction (1, 0, 0) becomes (0, 4, 0).
  if (inOwner && inOwner->mNoSlidingInNoSlideDir)
    ioVelocity -= inOwner->mNoSlideDirection * ioVelocity.Dot(inOwner->mNoSlideDirection);
}

void Cap(ZCVector3& ioVelocity, float inMaxSpeed)
{
  if (inMaxSpeed <= 0.0f)
    return;
  // Scaling all axes by one factor keeps the direction; speed 300 under a cap of 200 is multiplied
  // by 2/3.
  const float length = ioVelocity.GetLength();
  if (length > inMaxSpeed)
    ioVelocity *= inMaxSpeed / length;
}
}  // namespace

void ZFResolveCollisionVelocities(ZODonk* inDonkA, ZODonk* inDonkB, const ZCVector3& inVelocityA,
                                  const ZCVector3& inVelocityB, const ZCVector3& inNormal,
                                  ZCVector3& outVelocityA, ZCVector3& outVelocityB, float inMaxSpeed)
{
  // Set before the early returns below, which therefore hand back the velocities unchanged,
  // without no-slide or cap.
  outVelocityA = inVelocityA;
  outVelocityB = inVelocityB;
  ZEEntity* a = OwnerOf(inDonkA);
  ZEEntity* b = OwnerOf(inDonkB);
  // A missing owner counts as 1, leaving the other's restitution to decide alone; two values of
  // 0.5 give 0.25.
  const float bounce = (a ? a->mRestitution : 1.0f) * (b ? b->mRestitution : 1.0f);
  const bool movableA = IsMovableAgainst(a, b);
  const bool movableB = IsMovableAgainst(b, a);
  if (!movableA && !movableB)
    return;
  const float inverseMassA = InverseMass(movableA, inDonkA);
  const float inverseMassB = InverseMass(movableB, inDonkB);
  // Movable sides can still both lack a usable mass, and the impulse below divides by the sum of
  // the two inverses.
  if (inverseMassA == 0.0f && inverseMassB == 0.0f)
    return;
  // Impulse along the normal, shared out by inverse mass. With A at (-10, 0, 0), B at rest, normal
  // (1, 0, 0), both masses 1 and bounce 0, j is 5 and both end at -5 on X; with bounce 1, j is 10,
  // A stops and B leaves at -10.
  const float j = -(inVelocityA - inVelocityB).Dot(inNormal) * (1.0f + bounce) / (inverseMassA + inverseMassB);
  outVelocityA = inVelocityA + inNormal * (inverseMassA * j);
  outVelocityB = inVelocityB - inNormal * (inverseMassB * j);
  ApplyNoSlide(a, outVelocityA);
  ApplyNoSlide(b, outVelocityB);
  Cap(outVelocityA, inMaxSpeed);
  Cap(outVelocityB, inMaxSpeed);
}

float ZEEntity::GetCollisionRadius(const ZCVector3& inLocation)
{
  (void)inLocation;
  const float scale = LargestComponent(mScale);
  // Just the first sphere of the mesh's collision shape is consulted; without one, the largest
  // half extent of the movement box stands in. Either is scaled by the largest axis of mScale.
  if (const ZORigidMeshDonk* donk = dynamic_cast<ZORigidMeshDonk*>(mMainDonk))
    if (donk->mRigidMesh && !donk->mRigidMesh->mCollisionShapeDescription.mSpheres.IsEmpty())
      return scale * donk->mRigidMesh->mCollisionShapeDescription.mSpheres[0].mRadius;
  return scale * LargestComponent(mMovementHalfCollisionBoxSize);
}

ZCBox3 ZEEntity::GetWorldBoundingBoxAt(const ZCVector3& inLocation)
{
  const ZCBox3 local = mMainDonk ? mMainDonk->GetLocalBoundingBox() : ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), 0.0f);
  // An explicit movement box wins over the donk's bounds and is used as it stands, not multiplied
  // by mScale. Neither variant takes the entity's rotation into account.
  if (!mMovementHalfCollisionBoxSize.IsZero())
  {
    const ZCVector3& half = mMovementHalfCollisionBoxSize;
    ZCBox3 box(inLocation.mX - half.mX, inLocation.mY - half.mY, inLocation.mZ - half.mZ, inLocation.mX + half.mX,
               inLocation.mY + half.mY, inLocation.mZ + half.mZ);
    // Lifted so that the box's bottom sits at the bottom of the scaled donk.
    const float donkScaleZ = mMainDonk ? mMainDonk->mScale.mZ : 1.0f;
    // With a local minimum of -10, a total scale of 2 and a half height of 30, the lift is 10,
    // which puts the bottom at -20 relative to the location, where the scaled donk ends.
    box.Translate(ZCVector3(0.0f, 0.0f, local.mMin.mZ * mScale.mZ * donkScaleZ + half.mZ));
    return box;
  }
  ZCBox3 box(local.mMin.mX * mScale.mX, local.mMin.mY * mScale.mY, local.mMin.mZ * mScale.mZ,
             local.mMax.mX * mScale.mX, local.mMax.mY * mScale.mY, local.mMax.mZ * mScale.mZ);
  box.Translate(inLocation);
  return box;
}

// Returns true once a collision response has been worked out; ioSweep then holds the new location
// and, for a blockable entity, the move left for the rest of the tick. A move of zero length
// returns false with nothing touched.
bool ZEEntity::HandleBlockedMove(ZCSweepInfo& ioSweep, ZCHitRecord& ioHit)
{
  const ZCVector3 move = ioSweep.mDeltaMove;
  const float length = move.GetLength();
  if (length == 0.0f)
    return false;

  ZCVector3 newLocation = ioSweep.mCurLocation;
  float t = ioHit.mTParam;
  if (mCanNotBeMovementBlocked)
    newLocation = ioSweep.mCurLocation + move;
  else
  {
    // Turns the back-off distance into a fraction of this move: for a move 10 long hit at 0.5, t
    // becomes 0.49999. The clamp keeps a hit right at the start from moving the entity backwards.
    t = ZFMax(0.0f, t - kBackOffEpsilon / length);
    ioHit.mTParam = t;
    if (t > kBackOffEpsilon)
    {
      newLocation = ioSweep.mCurLocation + move * t;
      // A step lost to float precision on any moving axis cancels the whole step.
      const ZCVector3& cur = ioSweep.mCurLocation;
      if ((move.mX != 0.0f && newLocation.mX == cur.mX) || (move.mY != 0.0f && newLocation.mY == cur.mY) ||
          (move.mZ != 0.0f && newLocation.mZ == cur.mZ))
        newLocation = cur;
    }
  }

  ZCVector3 normal = ioHit.mNormal;
  // Without a normal there is no direction to respond along, so the reached location is kept and
  // the velocities stay as they were.
  if (normal.IsZero())
  {
    ioSweep.mCurLocation = newLocation;
    return false;
  }
  // The impulse and the push-out both take the normal as a unit vector; one already within
  // rounding error is left alone.
  if (std::fabs(normal.GetLengthSquared() - 1.0f) > 2.0f * FLT_EPSILON)
    normal.Normalize();

  // The climb step is given no direction here, so it never climbs.

  ZEEntity* other = OwnerOf(ioHit.mHitDonk);
  const ZCVector3 otherVelocity = other ? other->mVelocity : ZCVector3(0.0f, 0.0f, 0.0f);
  ZCVector3 newVelocity;
  ZCVector3 newOtherVelocity;
  // Both results go into locals first, because the tests below still need the other's velocity
  // from before the collision.
  ZFResolveCollisionVelocities(mMainDonk, ioHit.mHitDonk, mVelocity, otherVelocity, normal, newVelocity,
                               newOtherVelocity, kBlockedMoveMaxSpeed);
  // Stricter than the movability test of the velocity exchange: it also wants an ambulation type
  // and looks at the mass of the other's main donk, not of the donk that was hit.
  const bool otherPushable = other && !other->mCanNotBeMovementBlocked && other->mEverMoves &&
                             other->mAmbulationType != 0 && other->mMainDonk &&
                             other->mMainDonk->mAmbulationMass > 0.0f;
  // The share of the tick after the impact: t 0.25 with a mDeltaTime of 0.1 leaves 0.075 of
  // motion. Taken before mTParam is set to 1 below, since pushing the other still needs it.
  const float remaining = 1.0f - t;

  if (mCanNotBeMovementBlocked)
    ioHit.mTParam = 1.0f;
  else
  {
    mVelocity = newVelocity;
    // Carried along by an immovable other that moves away from the surface the same way.
    if (other && !otherPushable && newVelocity.Dot(other->mVelocity) > 0.0f && other->mVelocity.Dot(normal) > 0.0f)
      newLocation += other->mVelocity * (remaining * ioSweep.mDeltaTime);
    // The rest of the tick follows the new velocity, not the old direction.
    ioSweep.mDeltaMove = mVelocity * (remaining * ioSweep.mDeltaTime);
    newLocation += normal * kPushOutDistance;
  }
  ioSweep.mCurLocation = newLocation;

  // For a blocked entity mDeltaMove is by now the remaining move. An other at rest gives 0 and
  // passes; one whose velocity opposes the move is left unchanged.
  if (otherPushable && ioSweep.mDeltaMove.Dot(other->mVelocity * ioSweep.mDeltaTime) >= 0.0f)
  {
    other->mVelocity = newOtherVelocity;
    // Moves against the normal, opposite to this entity's own push-out, so the two separate.
    other->mLocation -= normal * kPushOutDistance;
    // An entity that cannot be blocked keeps going, so it takes the other along for the rest of
    // the tick while heading into it.
    if (mCanNotBeMovementBlocked && mVelocity.Dot(newOtherVelocity) > 0.0f && mVelocity.Dot(normal) < 0.0f)
      other->mLocation += mVelocity * (ioSweep.mDeltaTime * remaining);
  }
  return true;
}

void ZEEntity::ApplyDesiredMotion()
{
  const float dt = gFrameDeltaTime;
  ZCVector3 move = mDesiredVelocity * dt;
  // Root motion: the animation's own root translation replaces the chosen axes of the move, in
  // the donk's space.
  ZOSkinnedMeshDonk* skinned = mShouldUseDeltaTranslation ? dynamic_cast<ZOSkinnedMeshDonk*>(mMainDonk) : nullptr;
  if (skinned && skinned->mRootDeltaTransferType > 0)
  {
    // Bits 0, 1 and 2 of the transfer type select X, Y and Z, so 3 replaces X and Y and keeps the
    // desired Z. The root translation is used as a whole step and not multiplied by dt.
    ZCVector3 local = skinned->mWorldToObject.TransformDirection(move);
    for (int32 axis = 0; axis < 3; ++axis)
      if (skinned->mRootDeltaTransferType & (1 << axis))
        local[axis] = skinned->mRootDeltaTransferTranslation[axis];
    move = skinned->mObjectToWorld.TransformDirection(local);
  }
  if (move.IsZero() && mRotationVelocity.mPitch == 0 && mRotationVelocity.mYaw == 0 && mRotationVelocity.mRoll == 0)
    return;
  ZCEulerRot rotation = mRotation;
  // Angles are integers and the cast drops the fraction: a rate of 250 at a dt of 0.01 adds 2.
  rotation.mPitch += static_cast<int32>(dt * static_cast<float>(mRotationVelocity.mPitch));
  rotation.mYaw += static_cast<int32>(dt * static_cast<float>(mRotationVelocity.mYaw));
  rotation.mRoll += static_cast<int32>(dt * static_cast<float>(mRotationVelocity.mRoll));
  SetLocationAndRotation(mLocation + move, rotation, 1);
  if (mAttachmentParent)
    UpdateAttachmentTransform();
}

void ZEEntity::WalkNavMesh()
{
}
