// Entity movement: UpdateMovement picks how the requested place is produced, and
// SetLocationAndRotation is the one road every change of place takes. It sweeps the movement
// shape through the octree (at most five passes, sliding or stopping at blocking hits), keeps
// mVelocity and the contacts current, lets a rotating obstacle push the sphere movers its faces
// reach, and carries the attached children without sweeping them.
//
// A frame time of 0 (a paused or single-stepped clock) leaves mVelocity as it is and gives a
// rotating obstacle no angular velocity: both would otherwise divide by zero.
#include "engine/mesh/Donks.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/CollisionOverride.h"
#include "engine/physics/CollisionShapes.h"
#include "engine/physics/Octree.h"
#include "engine/world/Entities.h"
#include "engine/world/EntityCollision.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/math/Geometry.h"
#include "foundation/math/IntersectionTests.h"

namespace
{
// The two sweep values differ only in bit 0 (161 is 160 + 1), and the overlap value 32 is a bit
// that both sweeps also carry (160 is 128 + 32).
constexpr uint32 kSweepFlags = 160;
constexpr uint32 kLineSweepFlags = 161;
constexpr uint32 kOverlapFlags = 32;
// Bounds the slide loop in SetLocationAndRotation, so a mover wedged between surfaces that keep
// giving small hit fractions still ends its move.
constexpr int32 kMaxSweepPasses = 5;
// Radians per angle unit (65536 units per turn).
constexpr double kRadiansPerRotationUnit = 9.58738019107841e-05;
// The speed limit for an entity pushed by a turning obstacle. It is applied by scaling the vector,
// so the direction of the push survives.
constexpr float kMaxPushedSpeed = 255.0f;

// Compares donk pointers, not their owners: two donks of one entity count as different hits. The
// sweep loop uses it to avoid repeating a moving donk, and the rotation push to leave out donks
// the move has already met.
bool HasHitOnDonk(const ZUArray<ZCHitRecord>& inHits, const ZODonk* inDonk)
{
  for (const ZCHitRecord& hit : inHits)
    if (hit.mHitDonk == inDonk)
      return true;
  return false;
}

// n loses its component along d and is made unit length again unless nothing is left.
void RemoveNoSlideComponent(ZCVector3& ioNormal, const ZCVector3& inDirection)
{
  // The projection takes away the whole component only if inDirection has unit length. With n =
  // (0.6, 0, 0.8) and d = (0, 0, 1) the dot is 0.8, which leaves (0.6, 0, 0), and the next line
  // makes it (1, 0, 0). A normal parallel to d ends as zero.
  ioNormal -= inDirection * ioNormal.Dot(inDirection);
  ioNormal.NormalizeIfNonZero();
}

ZCQuat QuatOf(const ZCEulerRot& inRotation)
{
  ZCQuat quat;
  quat.SetFromMatrix(ZCMatrix(inRotation));
  return quat;
}

// Runs the sweep of the ambulation type from ioSweep.mCurLocation; answers whether anything was
// hit. Types without a shape report nothing, so the move is taken whole.
bool SweepForAmbulation(ZEEntity* inEntity, ZCSweepInfo& ioSweep)
{
  ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree;
  if (!root && !ZUDynOctreeNode::sSweepOverride)
    return false;
  // A mover without a collision box has no extent to sweep, so types 1 and 2 fall back to a line.
  const bool isLine = inEntity->mMovementHalfCollisionBoxSize.IsZero();
  switch (inEntity->mAmbulationType)
  {
    case 1:
      if (isLine)
        return root->SweepLineForHits(ioSweep, kLineSweepFlags);
      // Radius and box are taken again on each pass, because a slide has changed mCurLocation
      // since the last one.
      ioSweep.mRadius = inEntity->GetCollisionRadius(ioSweep.mCurLocation);
      return root->SweepShape(ESSK_Sphere, ioSweep, kSweepFlags);
    case 2:
      if (isLine)
        return root->SweepLineForHits(ioSweep, kLineSweepFlags);
      ioSweep.mBox = inEntity->GetWorldBoundingBoxAt(ioSweep.mCurLocation);
      return root->SweepShape(ESSK_Box, ioSweep, kSweepFlags);
    case 3:
    {
      // The main donk's own box where it stands now (not its padded octree box), carried along
      // with the passes already made.
      const ZCVector3 offset = ioSweep.mCurLocation - inEntity->mLocation;
      ioSweep.mBox = inEntity->mMainDonk ? inEntity->mMainDonk->GetPlacedLocalBox()
                                         : inEntity->GetWorldBoundingBoxAt(inEntity->mLocation);
      // Both sources above give a box placed at mLocation, so one shift serves either. On the
      // first pass the offset is zero.
      ioSweep.mBox.mMin += offset;
      ioSweep.mBox.mMax += offset;
      return root->SweepShape(ESSK_RecordBox, ioSweep, kSweepFlags);
    }
    case 4:
      return root->SweepLineForHits(ioSweep, kLineSweepFlags);
    default:
      return false;
  }
}
}  // namespace

// Runs one frame of movement by mMovementType: 0 integrates the two velocities and sweeps, 1
// copies the pose of the physics actor, 2 walks the navigation mesh. Other types, and a type 0
// entity at rest, return before the navigation face is refreshed.
void ZEEntity::UpdateMovement()
{
  const float frameTime = gFrameDeltaTime;
  switch (mMovementType)
  {
    case 0:
    {
      const ZCVector3 zero(0.0f, 0.0f, 0.0f);
      // The comparison is exact, so the least velocity or turn rate keeps the entity moving
      // through the full path. At rest it skips the sweep and the contact update as well.
      if (mVelocity == zero && mRotationVelocity.mPitch == 0 && mRotationVelocity.mYaw == 0 &&
          mRotationVelocity.mRoll == 0)
        return;
      // Each step truncates toward zero, so slow turns below one unit per frame never turn.
      ZCEulerRot rotation = mRotation;
      // At a frame time of 1/60 s a rate of 100 gives 1.67 and turns 1 unit, which makes 60 units
      // a second, while a rate of 30 gives 0.5 and turns nothing. The lost fraction is not carried
      // over.
      rotation.mPitch += static_cast<int32>(static_cast<float>(mRotationVelocity.mPitch) * frameTime);
      rotation.mYaw += static_cast<int32>(static_cast<float>(mRotationVelocity.mYaw) * frameTime);
      rotation.mRoll += static_cast<int32>(static_cast<float>(mRotationVelocity.mRoll) * frameTime);
      const ZCVector3 target(mLocation.mX + static_cast<float>(mVelocity.mX * frameTime),
                             mLocation.mY + static_cast<float>(mVelocity.mY * frameTime),
                             mLocation.mZ + static_cast<float>(mVelocity.mZ * frameTime));
      SetLocationAndRotation(target, rotation, 1);
      break;
    }
    case 1:
      // The main donk's physics actor drives the entity: its pose of the last step becomes the
      // entity's. Without an actor (no runtime, or a donk of another kind) nothing moves.
      if (auto* donk = dynamic_cast<ZORigidMeshDonk*>(mMainDonk))
      {
        if (gUseExternalPhysicsEngine && donk->mPhActor)
          donk->UpdateOwnerFromPhysics();
      }
      break;
    case 2:
      WalkNavMesh();
      break;
    default:
      return;
  }
  mNavMeshTracker.UpdateCurrentFace(this);
}

// Works in a fixed order: sweep to find the reachable place, store it, test the new rotation
// there, store that, update the contacts, then refresh the transforms and place the children. With
// inSweep 0 the place is taken as given and a sphere overlap finds the contacts. The result is 1
// whether or not anything moved.
int32 ZEEntity::SetLocationAndRotation(const ZCVector3& inLocation, const ZCEulerRot& inRotation,
                                       int32 inSweep)
{
  const float frameTime = gFrameDeltaTime;
  ZCVector3 resolved = inLocation;
  // Decided before mLocation changes, since later steps ask whether a move was requested, not
  // whether one succeeded. A request within 0.0001 of the present place is not carried out.
  const bool locationChanged = !inLocation.IsAlmostEqual(mLocation, 0.0001f);
  ZUArray<ZCHitRecord> hits;
  bool touching = false;

  if (locationChanged && mShouldCheckForMovementCollisions && inSweep && mAmbulationType != 0)
  {
    ZCSweepInfo sweep;
    sweep.mMainDonk = mMainDonk;
    sweep.mCurLocation = mLocation;
    sweep.mDeltaMove = inLocation - mLocation;
    sweep.mDeltaTime = frameTime;
    sweep.mUseLocalTransforms = 0;

    if (frameTime != 0.0f)
    {
      // The velocity comes from the requested move, before any hit shortens it: 2 units in 0.02 s
      // give 100 units a second. Placements with inSweep 0 do not come through here and leave
      // mVelocity alone.
      const ZCVector3 velocity = sweep.mDeltaMove / frameTime;
      if (!velocity.IsAlmostEqual(mVelocity, 0.0001f))
        mVelocity = velocity;
    }

    // Sums the hit fractions of the passes, and the loop ends once they reach 1. Hits at 0.4 and
    // then 0.7 add up to 1.1, so there is no third pass.
    float done = 0.0f;
    for (int32 pass = 1; done < 1.0f && pass <= kMaxSweepPasses; ++pass)
    {
      const bool wasHit = SweepForAmbulation(this, sweep);
      // Points into the sweep itself, so a normal changed by RemoveNoSlideComponent is the one
      // HandleBlockedMove receives.
      ZCHitRecord* blocking = sweep.HasBlockingHit() ? &sweep.mFirstMovementBlockingHit : nullptr;
      if (wasHit && mNoSlidingInNoSlideDir && blocking)
        RemoveNoSlideComponent(blocking->mNormal, mNoSlideDirection);

      for (int32 i = sweep.mHits.GetLength() - 1; i >= 0; --i)
      {
        const ZCHitRecord& hit = sweep.mHits[i];
        // The mover stops at the blocking hit, so anything farther along the path is not reached.
        // A hit at the same fraction is kept.
        if (blocking && hit.mTParam > blocking->mTParam)
          continue;
        // A slide can meet the same donk again on a later pass. A donk whose owner ever moves is
        // recorded once per move; one without an owner, or with an owner that stays put, may be
        // recorded again.
        if (pass > 1 && HasHitOnDonk(hits, hit.mHitDonk))
        {
          const ZEEntity* owner = hit.mHitDonk->mOwner;
          if (owner && owner->mEverMoves)
            continue;
        }
        hits.Append(hit);
      }

      if (!wasHit || !blocking)
      {
        // Nothing blocks what is left of the move, so it is taken whole, including past hits that
        // do not block.
        sweep.mCurLocation += sweep.mDeltaMove;
        break;
      }
      // Set only when a pass is blocked. The contact step further down calls BeginCollision on the
      // gathered hits only if this flag is set.
      touching = true;
      if (mShouldSlideOnMovementCollision)
      {
        if (pass == kMaxSweepPasses)
        {
          // Still blocked on the last pass: the remaining move is dropped and the mover stays
          // where the earlier passes left it.
          sweep.mDeltaMove = ZCVector3(0.0f, 0.0f, 0.0f);
          break;
        }
        // The next pass sweeps from the state this call leaves in the sweep, so it has to run
        // before the fraction and the remaining time are brought up to date.
        HandleBlockedMove(sweep, *blocking);
        done += blocking->mTParam;
        // After a first hit at 0.25 in a frame of 0.02 s, 0.015 s are left for the slide.
        sweep.mDeltaTime = (1.0f - done) * frameTime;
        continue;
      }
      // Stops one percent short of the contact so that the next sweep does not start on the
      // surface. A move of 10 units hit at 0.5 advances 4.95.
      const float s = blocking->mTParam * 0.99f;
      const ZCVector3 advance = sweep.mDeltaMove * s;
      // The limit is a squared length, so it drops advances of about 0.0001 units or less and a
      // mover resting against a wall does not creep.
      if (advance.GetLengthSquared() > 9.999999e-9f)
        sweep.mCurLocation += advance;
      break;
    }
    resolved = sweep.mCurLocation;
  }

  mIsFirstMove = 0;
  bool moved = false;
  // Both tests are needed: a blocked move may end where it began, and a request below the
  // tolerance leaves resolved slightly off mLocation without counting as a move.
  if (!(resolved == mLocation) && locationChanged)
  {
    mLocation = resolved;
    moved = true;
  }

  ZCEulerRot rotation = inRotation;
  // The components are compared as stored, without wrapping, so 0 and 65536 are the same heading
  // but still count as a change.
  const bool rotationChanged = rotation.mPitch != mRotation.mPitch || rotation.mYaw != mRotation.mYaw ||
                               rotation.mRoll != mRotation.mRoll;
  if (rotationChanged)
  {
    ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree;
    // Tests the turn at the new mLocation, which is why the place is stored first. What it finds
    // joins the hits of the sweep in the same array.
    if (inSweep && root)
    {
      if (mAmbulationType == 1)
      {
        root->CheckSphereOverlap(this, mLocation, GetCollisionRadius(mLocation), kOverlapFlags, hits);
      }
      else if (mAmbulationType == 2)
      {
        // An unrotated box shape of the world box's half size at its centre, placed by identity.
        const ZCBox3 box = GetWorldBoundingBoxAt(mLocation);
        ZCCollisionShapeBox shape = {};
        shape.mType = ECSK_Box;
        shape.mOrigin = box.GetCenter();
        shape.mDimensions = (box.mMax - box.mMin) * 0.5f;
        ZCMatrix identity;
        identity.SetIdentity();
        root->CollectDonksOverlappingShape(mMainDonk, &shape, identity, kOverlapFlags, hits);
      }
      else if (mAmbulationType == 3)
      {
        ZCEulerRot pushedRotation;
        ZCEulerRot pushedRotationVelocity;
        if (ResolveRotationPushes(rotation, kOverlapFlags, pushedRotation, pushedRotationVelocity, hits))
        {
          rotation = pushedRotation;
          mRotationVelocity = pushedRotationVelocity;
        }
      }
    }
    // Stored only after ResolveRotationPushes, which reads mRotation as the start of the turn and
    // inRotation as its end. Assigned earlier, the turn would have no extent.
    mRotation = rotation;
    moved = true;
  }

  if (locationChanged || rotationChanged)
  {
    if (!inSweep && ZUDynOctreeNode::sRootOctree)
      touching = ZUDynOctreeNode::sRootOctree->CheckSphereOverlap(
          this, mLocation, GetCollisionRadius(mLocation), kOverlapFlags, hits);

    // Ends the contacts that have no hit this time. EndCollision may shorten the list by more than
    // one entry, hence the walk from the back and the index test at the top of each round.
    for (int32 i = mCollidingEntities.GetLength() - 1; i >= 0; --i)
    {
      if (i >= mCollidingEntities.GetLength())
        continue;
      ZEEntity* other = mCollidingEntities[i];
      bool isHit = false;
      // A contact belongs to an entity, so a hit on any of its donks keeps it alive.
      for (const ZCHitRecord& hit : hits)
        if (hit.mHitDonk && hit.mHitDonk->mOwner == other)
        {
          isHit = true;
          break;
        }
      if (!isHit)
        EndCollision(i, other);
    }
    // The flag is read here and again below because ending or beginning a contact can run code
    // that destroys this entity.
    if (touching && !IsAnyFlags(EOF_IsDestroyed))
      for (ZCHitRecord& hit : hits)
        BeginCollision(&hit);
  }

  if (moved && !IsAnyFlags(EOF_IsDestroyed))
  {
    // Has to come before the loop, which builds each child's place from mObjectToWorld.
    UpdateTransforms();
    for (int32 i = 0; i < mAttachmentChildren.GetLength(); ++i)
    {
      ZEEntity* child = mAttachmentChildren[i];
      if (!child)
        continue;
      ZCMatrix world;
      world.SetToProduct(mObjectToWorld, child->mAttachmentTransform);
      // A child that does not turn with its parent still follows the parent's place but keeps its
      // own rotation. Its own call then carries its children in turn, so a whole chain of
      // attachments follows.
      const ZCEulerRot childRotation = child->mRotatesWithParent ? world.GetEulerRot() : child->mRotation;
      child->SetLocationAndRotation(world.GetTranslation(), childRotation, 0);
    }
  }

  mNavMeshTracker.UpdateCurrentFace(this);
  return 1;
}

// Finds the sphere movers the turn from mRotation to inRotation runs into, pushes them out and
// gives them a velocity. It first collects nearby donks, then samples the turn for each to find
// its first contact, and last applies the pushes. True means at least one hit was added to ioHits.
bool ZEEntity::ResolveRotationPushes(const ZCEulerRot& inRotation, uint32 inFlags, ZCEulerRot& outRotation,
                                     ZCEulerRot& outRotationVelocity, ZUArray<ZCHitRecord>& ioHits)
{
  // The turn itself is never blocked.
  outRotation = inRotation;
  outRotationVelocity = mRotationVelocity;
  ZUArray<ZCTriangle3>* faces = ZFGetDonkCollisionFaces(mMainDonk);
  ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree;
  if (!faces || !mMainDonk || !root)
    return false;
  const float frameTime = gFrameDeltaTime;

  // Everything the obstacle's bounds can reach while it turns in place.
  const float largestScale = mMainDonk->mObjectToWorld.GetScale().GetMaxAbsComponent();
  // The bounding sphere holds the obstacle at any angle, so one box serves the whole turn. A
  // radius of 10 at scale 2 gives a reach of 20.2, the extra percent being margin.
  const float reach = 1.01f * mMainDonk->GetBoundingSphereRadius() * largestScale;
  ZUArray<ZOVisibleDonk*> donks;
  root->CollectDonksInBox(mMainDonk, ZCBox3(mLocation, reach), inFlags, donks);

  struct ZCPushCandidate
  {
    ZCHitRecord mHit;
    float mDepth;
  };
  ZUArray<ZCPushCandidate> candidates;
  for (ZOVisibleDonk* donk : donks)
  {
    // Donks the sweep or an earlier test has already recorded are left out, so they are not pushed
    // a second time.
    if (HasHitOnDonk(ioHits, donk))
      continue;
    ZCPushCandidate candidate;
    candidate.mHit.mHitDonk = donk;
    candidate.mHit.mLocation = ZCVector3(0.0f, 0.0f, 0.0f);
    candidate.mHit.mNormal = ZCVector3(0.0f, 0.0f, 0.0f);
    // The turn runs from 0 to 1, so 2 stands for no contact. Later tests take a value up to 1 as a
    // contact.
    candidate.mHit.mTParam = 2.0f;
    candidate.mHit.mBoneIndex = -1;
    candidate.mDepth = 0.0f;
    candidates.Append(candidate);
  }

  const ZCQuat from = QuatOf(mRotation);
  const ZCQuat to = QuatOf(inRotation);
  const bool draw = (inFlags & EQF_DebugDraw) != 0;
  bool touchedAny = false;
  for (ZCPushCandidate& candidate : candidates)
  {
    ZOVisibleDonk* donk = static_cast<ZOVisibleDonk*>(candidate.mHit.mHitDonk);
    ZEEntity* owner = donk->mOwner;
    // Only sphere movers that ever move and block are pushed.
    if (!(donk->mIsMovementBlocking || (owner && owner->mCanBlock)) || !owner || !owner->mEverMoves ||
        owner->mAmbulationType != 1)
      continue;
    // Free samples advance by 0.25. If the sample at 0.5 touches, the step halves to 0.125 and the
    // next sample is at 0.625; the stored 0.4999 stays, since later samples are larger. The step
    // limit and the count of 20 bound the work for each candidate.
    float step = 0.25f;
    float t = 0.0f;
    for (int32 sample = 0; sample < 20 && step > 0.0001f; ++sample)
    {
      ZCQuat blended;
      ZFLerpQuat(blended, t, from, to);
      ZCMatrix rotationAtT;
      rotationAtT.SetFromQuatAndTranslation(blended, mLocation);
      const ZCVector3 scale = mScale;
      ZCMatrix obstacleToWorld = rotationAtT;
      for (int32 row = 0; row < 3; ++row)
      {
        // Scales the first three elements of the first three rows and leaves the fourth element of
        // each row as it was.
        obstacleToWorld.mElements[row * 4 + 0] *= scale.mX;
        obstacleToWorld.mElements[row * 4 + 1] *= scale.mY;
        obstacleToWorld.mElements[row * 4 + 2] *= scale.mZ;
      }
      ZCMatrix faceToWorld;
      // A donk exactly on its entity keeps no donk-to-entity matrix of its own.
      if (mMainDonk->mShouldUseDonkToEntity)
        faceToWorld.SetToProduct(obstacleToWorld, mMainDonk->mDonkToEntity);
      else
        faceToWorld = obstacleToWorld;
      float next = t + step;

      // The sphere is moved along its own velocity for the same part of the frame as the turn: at
      // t = 0.5 in a frame of 0.02 s it has travelled 0.01 s.
      const ZCVector3 center = owner->mLocation + owner->mVelocity * (frameTime * t);
      const float radius = owner->GetCollisionRadius(center);
      bool touched = false;
      for (const ZCTriangle3& face : *faces)
      {
        ZCVector3 normal;
        float distance;
        if (!ZFSphereFaceTest(face, faceToWorld, center, radius, normal, distance))
          continue;
        touched = true;
        if (t < candidate.mHit.mTParam)
        {
          // Placed just before the touching sample. A touch at the very start gives -0.0001, which
          // still passes the later test for a contact.
          candidate.mHit.mTParam = t - 0.0001f;
          candidate.mHit.mLocation = center;
          candidate.mHit.mNormal = normal;
          // How far the sphere reaches through the face: a radius of 5 at distance 4.2 gives 0.8.
          candidate.mDepth = radius - distance;
        }
        step *= 0.5f;
        next -= step;
        // One touching face settles the sample, so the order of the faces decides which normal and
        // depth are kept.
        break;
      }
      if (draw)
      {
        const ZCByteColor color = touched ? ZCByteColor(192, 192, 255, 255) : ZCByteColor(96, 96, 128, 255);
        const ZCBox3 sphereBox(center, radius);
        ZRDrawDebugBox(sphereBox.mMin, sphereBox.mMax, color);
        for (const ZCTriangle3& face : *faces)
        {
          const ZCVector3 a = faceToWorld.TransformPoint(face.A);
          const ZCVector3 b = faceToWorld.TransformPoint(face.B);
          const ZCVector3 c = faceToWorld.TransformPoint(face.C);
          ZRDrawDebugLine(a, b, color);
          ZRDrawDebugLine(b, c, color);
          ZRDrawDebugLine(c, a, color);
        }
      }
      t = next;
      if (t >= 1.0f)
        break;
    }
    if (candidate.mHit.mTParam <= 1.0f)
      touchedAny = true;
  }

  if (!touchedAny)
    return false;

  // The obstacle's angular velocity in radians per second as (pitch, roll, yaw).
  ZCVector3 omega(0.0f, 0.0f, 0.0f);
  if (frameTime != 0.0f)
  {
    // Type 0 has its rate in mRotationVelocity; using that avoids the truncation of the frame's
    // turn. Other types derive it from the turn: 16384 units, a quarter turn or 1.5708 radians, in
    // 0.1 s give 15.708 radians a second.
    if (mMovementType != 0)
      omega = ZCVector3(
          static_cast<float>((inRotation.mPitch - mRotation.mPitch) * kRadiansPerRotationUnit / frameTime),
          static_cast<float>((inRotation.mRoll - mRotation.mRoll) * kRadiansPerRotationUnit / frameTime),
          static_cast<float>((inRotation.mYaw - mRotation.mYaw) * kRadiansPerRotationUnit / frameTime));
    else
      omega = ZCVector3(static_cast<float>(mRotationVelocity.mPitch * kRadiansPerRotationUnit),
                        static_cast<float>(mRotationVelocity.mRoll * kRadiansPerRotationUnit),
                        static_cast<float>(mRotationVelocity.mYaw * kRadiansPerRotationUnit));
  }
  const ZCVector3 pivot = mMainDonk->mObjectToWorld.GetTranslation();

  bool pushed = false;
  for (ZCPushCandidate& candidate : candidates)
  {
    if (candidate.mHit.mTParam > 1.0f)
      continue;
    ZOVisibleDonk* donk = static_cast<ZOVisibleDonk*>(candidate.mHit.mHitDonk);
    ZEEntity* other = donk->mOwner;
    if (other->mNoSlidingInNoSlideDir)
      RemoveNoSlideComponent(candidate.mHit.mNormal, other->mNoSlideDirection);
    // An entity that fails this test is not moved, but its hit is still appended below, so the
    // caller does not end an existing contact with it.
    if (other->mEverMoves && other->mAmbulationType != 0 && other->mCanBlock &&
        !other->mCanNotBeMovementBlocked && donk->mIsMovementBlocking)
    {
      const ZCVector3& normal = candidate.mHit.mNormal;
      const ZCVector3 contactVelocity = (candidate.mHit.mLocation - pivot) ^ omega;
      // The obstacle's contact point is party A; the pushed entity takes B's result.
      ZCVector3 obstacleVelocity;
      ZCVector3 velocity;
      ZFResolveCollisionVelocities(mMainDonk, donk, contactVelocity, other->GetVelocity(), normal, obstacleVelocity,
                                   velocity, 0.0f);
      // Written directly, without a sweep of the pushed entity. The extra 0.0005 leaves a gap, so
      // a depth of 0.8 moves it 0.8005 along the normal.
      other->mLocation += normal * (candidate.mDepth + 0.0005f);
      velocity += normal * 0.0005f;
      const float speed = velocity.GetLength();
      // At a speed of 510 the factor is 0.5. The division is reached only for speeds above the
      // limit, so the speed is not zero.
      if (speed > kMaxPushedSpeed)
        velocity *= kMaxPushedSpeed / speed;
      other->mVelocity = velocity;
    }
    ioHits.Append(candidate.mHit);
    pushed = true;
  }
  return pushed;
}
