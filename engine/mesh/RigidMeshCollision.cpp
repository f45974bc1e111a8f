// The collision queries a rigid mesh donk answers (segments, swept spheres and boxes, another
// donk's shapes swept against it, sphere contact), and the octree's movement sweeps that ask
// them. A donk answers from its mesh's collision shape description, or from the render
// triangles when it has none.
//
// Query flags read here: 0x1 nearer hits only (line checks), 0x8 render triangles (line checks)
// or no ambulation shape (sweeps), 0x10 debug drawing, 0x80 the move taken relative to the hit
// donk's owner, whose ambulation shape may stand in for the mesh.
//
// Each sweep keeps its own best t, starting beyond any real hit (2.0; 262144.0 for render
// triangles), so a donk reports only its nearest hit.
#include <cmath>

#include "engine/mesh/DonkOwner.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/physics/CollisionShapes.h"
#include "engine/physics/Octree.h"
#include "engine/render/DebugDraw.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"

namespace
{
// A sphere sweep never tests render triangles: there this bit only makes it pass over the owner's
// ambulation shape and go on to the mesh's own shapes. A box sweep and the line checks do switch
// to render triangles on it.
constexpr uint32 kRmcUseRenderTriangles = 0x8;
constexpr uint32 kRmcDebugDraw = 0x10;
constexpr uint32 kRmcRelativeToOwner = 0x80;
// A real hit has t as a fraction of the move, from 0 at its start to 1 at its end, so any real hit
// compares as nearer than this.
constexpr float kRmcNoHitT = 2.0f;
constexpr float kRmcNoTriangleHitT = 262144.0f;

// In the debug drawing of single shapes red marks one whose hit was taken and white one that was
// tested and not taken. Where a hit is drawn, yellow is the mover at its start and red the mover
// at the hit.
constexpr ZCByteColor kRmcRed = {255, 0, 0, 255};
constexpr ZCByteColor kRmcWhite = {255, 255, 255, 255};
constexpr ZCByteColor kRmcYellow = {255, 255, 0, 255};
// These two colour the coarse bounds test that comes before a box shape's exact sphere test, so a
// shape dropped early can be told from one that was tested and missed.
constexpr ZCByteColor kRmcBoundsMet = {192, 192, 192, 255};
constexpr ZCByteColor kRmcBoundsMissed = {128, 128, 128, 255};
constexpr ZCByteColor kRmcSweepArrow = {128, 128, 200, 255};
constexpr ZCByteColor kRmcSweepHit = {192, 192, 255, 255};
constexpr ZCByteColor kRmcSweepMiss = {92, 92, 192, 255};
constexpr ZCByteColor kRmcBlockingNormal = {255, 128, 255, 255};
constexpr int32 kRmcSphereSegments = 10;

const ZCVector3 kRmcZero(0.0f, 0.0f, 0.0f);

// The shape's own placement in its owner's space; identity when it has neither offset nor turn.
ZCMatrix RmcShapeMatrix(const ZCCollisionShapeBase& inShape)
{
  const ZCEulerRot& r = inShape.mRotation;
  // Only an exact zero in every component takes the shortcut; any offset or turn, however small,
  // goes through the full element transform.
  if (inShape.mOrigin.IsZero() && r.mPitch == 0 && r.mYaw == 0 && r.mRoll == 0)
  {
    ZCMatrix identity;
    identity.SetIdentity();
    return identity;
  }
  return inShape.GetElementTransform();
}

// The argument holds half sizes, and the box is centred on the origin: (2, 3, 4) gives a box from
// (-2, -3, -4) to (2, 3, 4), which is 4 by 6 by 8. Its placement has to come from a matrix.
ZCBox3 RmcHalfExtentBox(const ZCVector3& inHalf)
{
  return ZCBox3(-inHalf.mX, -inHalf.mY, -inHalf.mZ, inHalf.mX, inHalf.mY, inHalf.mZ);
}

// True when the move goes into the surface. The comparison is strict, so sliding along a surface
// does not count: with normal (0, 0, 1) a move of (5, 0, 0) gives 0 and false, while (5, 0, -1)
// gives -1 and true. A zero move is never against anything. Both vectors must be in the same
// space.
bool RmcPointsAgainst(const ZCVector3& inNormal, const ZCVector3& inMove)
{
  return inNormal.Dot(inMove) < 0.0f;
}

// The move a sweep tests against inOwner: with 0x80 the owner's own move over the sweep's time
// is taken off, so a hit is judged relative to a moving obstacle.
ZCVector3 RmcOwnersMove(const ZCSweepInfo& inSweep, const ZEEntity* inOwner)
{
  // A sweep time of zero stands for "not given" and falls back to the frame's time; the octree's
  // SweepSphere and SweepBox rely on this, as they pass 0. An owner moving at 100 with a time of
  // 0.05 has a move of 5.
  const float time = inSweep.mDeltaTime != 0.0f ? inSweep.mDeltaTime : gFrameDeltaTime;
  return ZFGetDonkOwnerVelocity(inOwner) * time;
}

// The t found with the relative move is a fraction of the time that both parties share, so it can
// be applied to the mover's full move as well. With a mover going 10, an owner going 4 the same
// way and a gap of 3, the relative move is 6 and t is 0.5: the mover has gone 5, the owner 2, and
// the gap is closed. Without an owner the flag has no effect.
ZCVector3 RmcRelativeMove(const ZCSweepInfo& inSweep, const ZEEntity* inOwner, uint32 inFlags)
{
  if ((inFlags & kRmcRelativeToOwner) && inOwner)
    return inSweep.mDeltaMove - RmcOwnersMove(inSweep, inOwner);
  return inSweep.mDeltaMove;
}

// Expects world-space values throughout. The yellow sphere is the start, the red one the position
// at inT, and the arrow shows the normal at that position, 5 units long.
void RmcDrawSweptSphereHit(const ZCVector3& inStart, float inRadius, const ZCVector3& inMove, float inT,
                        const ZCVector3& inNormal)
{
  const ZCVector3 at = inStart + inMove * inT;
  ZRDrawDebugSphere(inStart, inRadius, kRmcYellow, kRmcSphereSegments);
  ZRDrawDebugSphere(at, inRadius, kRmcRed, kRmcSphereSegments);
  ZRDrawDebugArrow(at, at + inNormal * 5.0f, 1.0f, kRmcYellow);
}

void RmcDrawSweptBoxHit(const ZCBox3& inBox, const ZCMatrix& inBoxToWorld, const ZCVector3& inMove, float inT,
                     const ZCVector3& inNormal)
{
  // The oriented box is drawn from half sizes around the matrix's origin, but inBox need not be
  // centred on its own origin. The copy keeps the turn and scale of inBoxToWorld and has its
  // translation, elements 3, 7 and 11, replaced by the world position of the box's centre. A box
  // from 0 to 4 on each axis is thus drawn as half size 2 around the point (2, 2, 2) carried into
  // the world.
  ZCMatrix placed = inBoxToWorld;
  const ZCVector3 centre = inBoxToWorld.TransformPoint(inBox.GetCenter());
  placed.mElements[3] = centre.mX;
  placed.mElements[7] = centre.mY;
  placed.mElements[11] = centre.mZ;
  const ZCVector3 half = inBox.GetSize() * 0.5f;
  ZRDrawDebugOrientedBox(half, placed, kRmcYellow);
  // The same matrix is moved on to the hit, so the start box has to be drawn before this.
  placed.AddTranslation(inMove * inT);
  ZRDrawDebugOrientedBox(half, placed, kRmcRed);
  const ZCVector3 at = centre + inMove * inT;
  ZRDrawDebugArrow(at, at + inNormal * 5.0f, 1.0f, kRmcYellow);
}

ZCMatrix RmcIdentity()
{
  ZCMatrix m;
  m.SetIdentity();
  return m;
}

// The box sweep's test of one triangle, shared by convex-mesh shapes and render triangles.
void RmcTestSweptTriangle(const ZCBox3& inBox, const ZCTriangle3& inTriangle, const ZCVector3& inMove,
                       const ZCSweepInfo& inSweep, bool inDraw, float& ioBest, ZCVector3& ioNormal, bool& ioFound)
{
  float t = 0.0f;
  ZCVector3 normal;
  // Box, triangle and inMove must share one space: the shape's when the sweep uses local
  // transforms, otherwise the world's.
  const bool hit = inBox.PerformSweptTriangleCheck(inTriangle, inMove, t, normal);
  bool taken = false;
  if (hit && t < ioBest)
  {
    // The direction test below uses mDeltaMove, which is in world space, so a local normal has to
    // be turned into the world first. It is normalised again because a scaled matrix changes its
    // length.
    if (inSweep.mUseLocalTransforms)
      normal = inSweep.mShapeToWorld.TransformDirection(normal).GetNormalized();
    // ioBest is lowered only after this test passes. A triangle the move is leaving at t 0.2
    // therefore cannot hide one it runs into at t 0.6.
    if (RmcPointsAgainst(normal, inSweep.mDeltaMove))
    {
      ioBest = t;
      ioNormal = normal;
      ioFound = true;
      taken = true;
    }
  }
  // Each tested triangle is drawn, hit or not. Red means it was the nearest at the moment it was
  // tested; a later triangle may still replace it, so several can be red.
  if (inDraw)
  {
    const ZCMatrix& toWorld = inSweep.mShapeToWorld;
    const bool local = inSweep.mUseLocalTransforms != 0;
    ZRDrawDebugTriangle(local ? toWorld.TransformPoint(inTriangle.A) : inTriangle.A,
                        local ? toWorld.TransformPoint(inTriangle.B) : inTriangle.B,
                        local ? toWorld.TransformPoint(inTriangle.C) : inTriangle.C, taken ? kRmcRed : kRmcWhite);
  }
}

// Moves the three corners into the space the sweep works in, so the box itself can stay
// axis-aligned there.
ZCTriangle3 RmcPlaceTriangle(const ZCMatrix& inMatrix, const ZCTriangle3& inTriangle)
{
  return ZCTriangle3(inMatrix.TransformPoint(inTriangle.A), inMatrix.TransformPoint(inTriangle.B),
                     inMatrix.TransformPoint(inTriangle.C), true);
}

// Keeps the sweep's hit list to one record per donk; it compares pointers over the whole list,
// which suits short lists.
bool RmcHasHitOnDonk(const ZUArray<ZCHitRecord>& inHits, const ZODonk* inDonk)
{
  for (const ZCHitRecord& hit : inHits)
    if (hit.mHitDonk == inDonk)
      return true;
  return false;
}

// The blocking rule of the first-blocking-hit settling.
bool RmcBlocksMovement(const ZODonk* inDonk)
{
  // A hit without a donk does not block. The cast relies on recorded donks being visible donks. A
  // donk without an owner is judged by its own flag alone; with one, the owner must be able to
  // block too.
  const auto* donk = static_cast<const ZOVisibleDonk*>(inDonk);
  return donk && donk->mIsMovementBlocking && (!donk->mOwner || ZFCanDonkOwnerBlock(donk->mOwner));
}
}  // namespace

// ---- Segments ----

bool ZORigidMeshDonk::LineCheck(const ZCVector3& inStart, const ZCVector3& inEnd, uint32 inFlags,
                                ZCHitRecord& outHit)
{
  if (!mRigidMesh)
    return false;
  const ZCCollisionShapeDescription& shapes = mRigidMesh->mCollisionShapeDescription;
  // The donk's transforms are handed over in both directions, so the description can test in its
  // own space and answer in the world. On a miss this branch leaves the hit record's donk as it
  // was, while the triangle branch below clears it.
  if (!(inFlags & kRmcUseRenderTriangles) && !shapes.IsEmpty())
  {
    if (!shapes.LineCheckNearest(mWorldToObject, mObjectToWorld, inStart, inEnd, inFlags, outHit))
      return false;
    outHit.mHitDonk = this;
    return true;
  }
  // Reaching this point with 0x8 clear means the mesh has no collision shapes. The message only
  // reports that; the check against the triangles still runs afterwards. The editor, and a caller
  // that asked for render triangles with 0x8, get no message.
  if (!gIsEditor && !mRigidMesh->mShouldAllowCollisionChecksWithNoCSD && !(inFlags & kRmcUseRenderTriangles))
    ZFShowMessage(u"HEY ARTIST OR DESIGNER:\n\n\nYou can't do a line check against mesh '%ls' of donk '%ls' because "
                  u"it either needs a collision shape description OR set mShouldAllowCollisionChecksWithNoCSD to "
                  u"true.\nYou might just want to set mIsMovementColliding to false though if you don't know why "
                  u"a collision check is being attempted in the first place.",
                  ZOObject::GetFullPath(mRigidMesh).GetCString(), GetFullPath().GetCString());
  const bool hit = mRigidMesh->LineCheck(mWorldToObject, mObjectToWorld, inStart, inEnd, inFlags, outHit);
  outHit.mHitDonk = hit ? this : nullptr;
  return hit;
}

// Picks between triangles and collision shapes by the same rule as LineCheck, but falls back to
// the triangles without showing a message.
bool ZORigidMeshDonk::LineCheckAllHits(const ZCVector3& inStart, const ZCVector3& inEnd, uint32 inFlags,
                                       ZUArray<ZCHitRecord>& ioHits)
{
  if (!mRigidMesh)
    return false;
  const ZCCollisionShapeDescription& shapes = mRigidMesh->mCollisionShapeDescription;
  if ((inFlags & kRmcUseRenderTriangles) || shapes.IsEmpty())
    return mRigidMesh->LineCheckAllHits(mWorldToObject, mObjectToWorld, inStart, inEnd, inFlags, ioHits);
  return shapes.LineCheck(mWorldToObject, mObjectToWorld, inStart, inEnd, inFlags, ioHits);
}

// ---- Swept sphere ----

bool ZORigidMeshDonk::SweepSphere(ZCSweepInfo& ioSweep, uint32 inFlags, ZCHitRecord& outHit,
                                  const ZCBox3* inSweptBounds)
{
  if (!mRigidMesh)
    return false;
  ZEEntity* owner = mOwner;
  // Every test below moves the sphere by this relative move against a donk taken as standing
  // still, whereas tests of direction use the full mDeltaMove.
  const ZCVector3 move = RmcRelativeMove(ioSweep, owner, inFlags);
  const bool blocking = mIsMovementBlocking || (owner && !ZFCanDonkOwnerBlock(owner));
  const bool local = ioSweep.mUseLocalTransforms != 0;
  const bool draw = (inFlags & kRmcDebugDraw) != 0;
  // The sweep's location and radius are in shape space when local transforms are used. These world
  // copies serve the sphere-against-sphere tests, the bounds and the drawing; a local radius of 2
  // with a scale component of 3 becomes 6.
  const ZCVector3 worldStart = local ? ioSweep.mShapeToWorld.TransformPoint(ioSweep.mCurLocation) : ioSweep.mCurLocation;
  const float worldRadius = local ? ioSweep.mRadius * ioSweep.mMaxShapeToWorldScaleComponent : ioSweep.mRadius;
  float best = kRmcNoHitT;
  ZCVector3 bestNormal = kRmcZero;
  bool found = false;

  // The sphere against a world box (the owner's): in shape space when local.
  auto sweepAgainstWorldBox = [&](const ZCBox3& inBox, float inFaceSlack, float& outT, ZCVector3& outNormal) {
    // A local sweep keeps the sphere in its own space and brings the box there through
    // mWorldToShape, so location and radius are used unscaled and only the normal has to go back
    // to the world. The face slack applies to the world-space test alone.
    if (local)
    {
      const ZCVector3 localMove = ioSweep.mWorldToShape.TransformDirection(move);
      if (!inBox.PerformSweptSphereOrientedCheck(ioSweep.mWorldToShape, ioSweep.mCurLocation, ioSweep.mRadius,
                                                 localMove, outT, outNormal))
        return false;
      outNormal = ioSweep.mShapeToWorld.TransformDirection(outNormal).GetNormalized();
      return true;
    }
    return inBox.PerformSweptSphereCheck(worldStart, worldRadius, move, inFaceSlack, outT, outNormal, 1.0f);
  };

  // With 0x8 set this branch is passed over and the mesh's collision shapes are tested instead.
  // SweepBox differs: there the same flags on an ambulating owner end the test with no hit.
  if ((inFlags & kRmcRelativeToOwner) && !(inFlags & kRmcUseRenderTriangles) && OwnerAmbulates())
  {
    // The owner's ambulation shape stands in for the mesh; nothing else is tested.
    float t = 0.0f;
    ZCVector3 normal = kRmcZero;
    bool hit = false;
    const ZCVector3 donkPosition = mObjectToWorld.GetTranslation();
    switch (ZFGetDonkOwnerAmbulationType(owner))
    {
      case 1:
      {
        const float radius = ZFGetDonkOwnerCollisionRadius(owner);
        // The owner's sphere is given no move of its own, because its motion has already been
        // taken out of the relative move.
        hit = ZFSweptSpheresCheck(worldStart, worldRadius, move, donkPosition, radius, kRmcZero, t, normal);
        if (draw)
          ZRDrawDebugSphere(donkPosition, radius, hit ? kRmcRed : kRmcWhite, kRmcSphereSegments);
        break;
      }
      case 2:
      {
        const ZCBox3 box = ZFGetDonkOwnerWorldBoundingBox(owner);
        hit = sweepAgainstWorldBox(box, ioSweep.mRadius * 0.1f, t, normal);
        if (draw)
          box.DebugDraw(hit ? kRmcRed : kRmcWhite);
        break;
      }
      case 4:
      {
        // The owner is a point: its segment back along the move against the sphere at its start.
        const ZCVector3 point = local ? ioSweep.mWorldToShape.TransformPoint(donkPosition) : donkPosition;
        const ZCVector3 relative = local ? ioSweep.mWorldToShape.TransformDirection(move) : move;
        const ZCVector3 ownMove =
            local ? ioSweep.mWorldToShape.TransformDirection(RmcOwnersMove(ioSweep, owner)) : RmcOwnersMove(ioSweep, owner);
        const ZCVector3 start = local ? ioSweep.mCurLocation : worldStart;
        const float radius = local ? ioSweep.mRadius : worldRadius;
        float tNear = 0.0f;
        float tFar = 0.0f;
        // Example along X: sphere of radius 1 at 0, point at 6, relative move 10. The point runs
        // from 6 back towards -4 and meets the sphere at 1, so t is (6 - 1) / 10 = 0.5. If the
        // owner itself moves 2, the centre has then reached 12 * 0.5 = 6 and the point 7, and the
        // normal is -X, from the owner towards the mover.
        if (ZFSphereLineCheck(point, relative * -1.0f, start, radius, tNear, tFar) > 0)
        {
          // A sphere that already holds the point at the start has its entry behind it, at a
          // negative t; this is reported as a hit at the very start.
          t = ZFMax(tNear, 0.0f);
          const ZCVector3 centre = start + (relative + ownMove) * t;
          normal = (centre - (point + ownMove * t)).GetNormalized();
          if (local)
            normal = ioSweep.mShapeToWorld.TransformDirection(normal).GetNormalized();
          hit = true;
        }
        break;
      }
      default:
        break;
    }
    if (hit && (!blocking || RmcPointsAgainst(normal, ioSweep.mDeltaMove)))
    {
      best = t;
      bestNormal = normal;
      found = true;
    }
  }
  else if (!mRigidMesh->mCollisionShapeDescription.IsEmpty())
  {
    const ZCCollisionShapeDescription& shapes = mRigidMesh->mCollisionShapeDescription;
    ZCBox3 bounds;
    // The octree passes the bounds it has already swept. A direct caller may pass null, and then
    // they are built here in world space, with 1 unit of margin around the sphere.
    if (inSweptBounds)
      bounds = *inSweptBounds;
    else
      ZCBox3(worldStart, worldRadius + 1.0f).GetSweptBox(bounds, move);

    // Only the boxes are left out while an owner of ambulation type 3 is rotating; the sphere
    // shapes further down are still tested.
    if (!(owner && ZFGetDonkOwnerAmbulationType(owner) == 3 && ZFIsDonkOwnerRotating(owner)))
      for (const ZCCollisionShapeBox& shape : shapes.mBoxes)
      {
        ZCMatrix boxToWorld;
        boxToWorld.SetToProduct(mObjectToWorld, RmcShapeMatrix(shape));
        // This grown copy serves only the cheap rejection: a half size of 10 becomes 10.5, so a
        // box that barely touches the swept bounds still gets the exact test. The exact test uses
        // the true dimensions.
        ZCBox3 enlarged = RmcHalfExtentBox(shape.mDimensions * 1.05f);
        enlarged.Transform(boxToWorld);
        const bool meets = enlarged.Intersects(bounds);
        if (draw)
          enlarged.DebugDraw(meets ? kRmcBoundsMet : kRmcBoundsMissed);
        if (!meets)
          continue;
        const ZCBox3 box = RmcHalfExtentBox(shape.mDimensions);
        float t = 0.0f;
        ZCVector3 normal = kRmcZero;
        bool hit;
        if (local)
        {
          // Two steps in one matrix: from the box to the world, then from the world into the
          // sweeping shape's space, where the sphere's location and radius are given.
          ZCMatrix boxToShape;
          boxToShape.SetToProduct(ioSweep.mWorldToShape, boxToWorld);
          hit = box.PerformSweptSphereOrientedCheck(boxToShape, ioSweep.mCurLocation, ioSweep.mRadius,
                                                    ioSweep.mWorldToShape.TransformDirection(move), t, normal);
          if (hit)
            normal = ioSweep.mShapeToWorld.TransformDirection(normal).GetNormalized();
        }
        else
          hit = box.PerformSweptSphereOrientedCheck(boxToWorld, worldStart, worldRadius, move, t, normal);
        const bool taken = hit && t < best && (blocking || RmcPointsAgainst(normal, ioSweep.mDeltaMove));
        if (taken)
        {
          best = t;
          bestNormal = normal;
          found = true;
        }
        if (draw)
          ZRDrawDebugOrientedBox(shape.mDimensions, boxToWorld, taken ? kRmcRed : kRmcWhite);
      }

    // A sphere has to stay a sphere, so an uneven scale is replaced by its largest component: with
    // a scale of (1, 2, 3) a radius of 4 becomes 12.
    const float sphereScale = mObjectToWorld.GetScale().GetMaxAbsComponent();
    for (const ZCCollisionShapeSphere& shape : shapes.mSpheres)
    {
      const ZCVector3 centre = mObjectToWorld.TransformPoint(shape.mOrigin);
      const float radius = shape.mRadius * sphereScale;
      float t = 0.0f;
      ZCVector3 normal = kRmcZero;
      // Unlike the boxes, spheres have no bounds rejection and no test of the normal's direction;
      // being nearer than the best so far is enough. That best carries over from the boxes, so the
      // nearest hit wins over both kinds.
      const bool taken =
          ZFSweptSpheresCheck(worldStart, worldRadius, move, centre, radius, kRmcZero, t, normal) && t < best;
      if (taken)
      {
        best = t;
        bestNormal = normal;
        found = true;
      }
      if (draw)
        ZRDrawDebugSphere(centre, radius, taken ? kRmcRed : kRmcWhite, kRmcSphereSegments);
    }
  }
  else if (owner)
  {
    // No shapes: the owner's box, when it has a size on every axis. A donk without an owner has
    // nothing to be hit by.
    const ZCBox3 box = ZFGetDonkOwnerWorldBoundingBox(owner);
    const ZCVector3 size = box.GetSize();
    // A box that is flat on any axis is taken as no box at all, and the donk then reports no hit.
    if (size.mX != 0.0f && size.mY != 0.0f && size.mZ != 0.0f)
    {
      float t = 0.0f;
      ZCVector3 normal = kRmcZero;
      if (sweepAgainstWorldBox(box, ioSweep.mRadius, t, normal))
      {
        best = t;
        bestNormal = normal;
        found = true;
      }
      if (draw)
        box.DebugDraw(found ? kRmcRed : kRmcWhite);
    }
  }

  if (!found)
    return false;
  // The record is written only on a hit; after a miss the caller's record is untouched.
  outHit.mHitDonk = this;
  outHit.mTParam = best;
  outHit.mNormal = bestNormal;
  outHit.mLocation = ioSweep.mCurLocation + ioSweep.mDeltaMove * best;
  if (draw)
    RmcDrawSweptSphereHit(worldStart, worldRadius, ioSweep.mDeltaMove, best, bestNormal);
  return true;
}

// ---- Swept box ----

bool ZORigidMeshDonk::SweepBox(ZCSweepInfo& ioSweep, uint32 inFlags, ZCHitRecord& outHit,
                               const ZCBox3* inSweptBounds)
{
  if (!mRigidMesh)
    return false;
  ZEEntity* owner = mOwner;
  const ZCVector3 move = RmcRelativeMove(ioSweep, owner, inFlags);
  const bool blocking = mIsMovementBlocking && (!owner || ZFCanDonkOwnerBlock(owner));
  const bool local = ioSweep.mUseLocalTransforms != 0;
  const bool draw = (inFlags & kRmcDebugDraw) != 0;
  // Both arms give a value, so this is a temporary matrix whose life the const reference extends
  // to the end of the method. It is used only for drawing the hit.
  const ZCMatrix& boxToWorld = local ? ioSweep.mShapeToWorld : RmcIdentity();
  float best = kRmcNoHitT;
  ZCVector3 bestNormal = kRmcZero;
  bool found = false;
  const ZCCollisionShapeDescription& shapes = mRigidMesh->mCollisionShapeDescription;

  if ((inFlags & kRmcRelativeToOwner) && OwnerAmbulates())
  {
    // The owner's ambulation shape moves back along the move against the swept box; with 0x8
    // there is nothing to test.
    if (inFlags & kRmcUseRenderTriangles)
      return false;
    // Moving the owner's shape by the reversed relative move meets the box at the same t as moving
    // the box forwards would, and lets the sphere test of the swept box be used as it is.
    const ZCVector3 back = move * -1.0f;
    float t = 0.0f;
    ZCVector3 normal = kRmcZero;
    bool hit = false;
    switch (ZFGetDonkOwnerAmbulationType(owner))
    {
      case 1:
      {
        const ZCVector3 centre = mObjectToWorld.GetTranslation();
        const float radius = ZFGetDonkOwnerCollisionRadius(owner);
        if (local)
          hit = ioSweep.mBox.PerformSweptSphereOrientedCheck(ioSweep.mShapeToWorld, centre, radius, back, t, normal);
        else
          hit = ioSweep.mBox.PerformSweptSphereCheck(centre, radius, back, 0.0f, t, normal, 1.0f);
        // The test gives the normal of the swept box's surface, which points at the owner's
        // sphere. Reversed, it points from the owner back to the mover, as callers expect of a hit
        // normal.
        normal = normal * -1.0f;
        if (draw)
          ZRDrawDebugSphere(centre, radius, hit ? kRmcRed : kRmcWhite, kRmcSphereSegments);
        break;
      }
      case 2:
      {
        const ZCBox3 ownerBox = ZFGetDonkOwnerWorldBoundingBox(owner);
        if (local)
        {
          // The normal comes out pointing at the owner's box: turn it towards the mover.
          hit = ownerBox.PerformSweptOrientedBoxCheck(ioSweep.mBox, ioSweep.mShapeToWorld, back, t, normal);
          normal = normal * -1.0f;
        }
        else
        {
          ZCVector3 unused;
          // This call gives two normals, and the second is used without being reversed, unlike in
          // the oriented case above.
          hit = ownerBox.PerformSweptBoxCheck(back, ioSweep.mBox, kRmcZero, t, unused, normal);
        }
        if (draw)
          ownerBox.DebugDraw(hit ? kRmcRed : kRmcWhite);
        break;
      }
      default:
        break;
    }
    if (hit && (!blocking || RmcPointsAgainst(normal, ioSweep.mDeltaMove)))
    {
      best = t;
      bestNormal = normal;
      found = true;
    }
  }
  else
  {
    ZCMatrix donkMatrix = mObjectToWorld;
    // From here on the swept box stays as it is and the donk's shapes are brought into its space.
    // That space is the sweeping shape's for a local sweep and the world otherwise; the move is
    // converted to match.
    if (local)
      donkMatrix.SetToProduct(ioSweep.mWorldToShape, mObjectToWorld);
    const ZCVector3 localMove = local ? ioSweep.mWorldToShape.TransformDirection(move) : move;
    if (!(inFlags & kRmcUseRenderTriangles) && !shapes.IsEmpty())
    {
      ZCBox3 bounds;
      if (inSweptBounds)
        bounds = *inSweptBounds;
      else
      {
        // The bounds are compared with world-space shapes, so a local box has to be placed in the
        // world before it is swept. GetSweptBox writes its result into the first argument.
        ZCBox3 worldBox = ioSweep.mBox;
        if (local)
          worldBox.Transform(ioSweep.mShapeToWorld);
        worldBox.GetSweptBox(bounds, move);
      }

      for (const ZCCollisionShapeBox& shape : shapes.mBoxes)
      {
        ZCMatrix placed;
        placed.SetToProduct(donkMatrix, RmcShapeMatrix(shape));
        float t = 0.0f;
        ZCVector3 normal = kRmcZero;
        const bool hit =
            ioSweep.mBox.PerformSweptOrientedBoxCheck(RmcHalfExtentBox(shape.mDimensions), placed, localMove, t, normal);
        // The first hit is taken whatever its t; after that only a nearer one replaces it. The
        // normal's direction is not tested for box shapes, unlike for the triangles below.
        const bool taken = hit && (t < best || !found);
        if (taken)
        {
          best = t;
          bestNormal = local ? ioSweep.mShapeToWorld.TransformDirection(normal).GetNormalized() : normal;
          found = true;
        }
        if (draw)
        {
          ZCMatrix shapeToWorld;
          shapeToWorld.SetToProduct(mObjectToWorld, RmcShapeMatrix(shape));
          ZRDrawDebugOrientedBox(shape.mDimensions, shapeToWorld, taken ? kRmcRed : kRmcWhite);
        }
      }

      // This scale sizes the sphere only for the bounds rejection and the drawing. The exact test
      // runs in object space with the shape's own, unscaled radius.
      const float scale = (owner ? ZFGetDonkOwnerScale(owner) : mScale).GetMaxAbsComponent();
      ZCMatrix toObject = mWorldToObject;
      // For a local sweep the box starts in the sweeping shape's space, so it has to pass through
      // the world to reach this donk's object space.
      if (local)
        toObject.SetToProduct(mWorldToObject, ioSweep.mShapeToWorld);
      for (const ZCCollisionShapeSphere& shape : shapes.mSpheres)
      {
        const ZCVector3 centre = mObjectToWorld.TransformPoint(shape.mOrigin);
        const float radius = shape.mRadius * scale;
        // The small margin keeps a sphere that just touches the bounds from being dropped by
        // rounding.
        if (!ZCBox3(centre, radius + 0.0001f).Intersects(bounds))
        {
          if (draw)
            ZRDrawDebugSphere(centre, radius, kRmcWhite, kRmcSphereSegments);
          continue;
        }
        // In the donk's object space the sphere moves back against the box.
        ZCBox3 objectBox = ioSweep.mBox;
        // The result is again a box aligned to the axes, now those of the donk. The copy is made
        // anew for each sphere because Transform changes it in place.
        objectBox.Transform(toObject);
        const ZCVector3 objectBack = mWorldToObject.TransformDirection(move) * -1.0f;
        float t = 0.0f;
        ZCVector3 normal = kRmcZero;
        const bool taken =
            objectBox.PerformSweptSphereCheck(shape.mOrigin, shape.mRadius, objectBack, 0.0f, t, normal, 1.0f) &&
            t < best;
        if (taken)
        {
          best = t;
          // The normal comes from the box's surface, in object space. It is reversed to point from
          // the sphere to the mover, then taken to the world and normalised, since the donk's
          // scale would change its length.
          bestNormal = mObjectToWorld.TransformDirection(normal * -1.0f).GetNormalized();
          found = true;
        }
        if (draw)
          ZRDrawDebugSphere(centre, radius, taken ? kRmcRed : kRmcWhite, kRmcSphereSegments);
      }

      for (const ZCCollisionShapeConvexMesh& shape : shapes.mConvexMeshes)
      {
        ZCMatrix placed;
        placed.SetToProduct(donkMatrix, RmcShapeMatrix(shape));
        // Indices left over after the last full triangle are ignored: with 10 indices, 9 are used
        // and three triangles tested.
        const int32 wholeIndices = shape.mIndices.GetLength() - shape.mIndices.GetLength() % 3;
        for (int32 first = 0; first < wholeIndices; first += 3)
        {
          const ZCTriangle3 triangle = RmcPlaceTriangle(placed, ZCTriangle3(shape.mIndices, shape.mVerts, first, false));
          // The best t and the found flag go on from the boxes and spheres, so a triangle counts
          // only when it is nearer than the hits already taken from them.
          RmcTestSweptTriangle(ioSweep.mBox, triangle, localMove, ioSweep, draw, best, bestNormal, found);
        }
      }
    }
    else
    {
      // The render triangles of every section, the nearest over all of them.
      best = kRmcNoTriangleHitT;
      for (const ZCMeshSection& section : mRigidMesh->mMeshSections)
      {
        const int32 wholeIndices = section.mIndices.GetLength() - section.mIndices.GetLength() % 3;
        for (int32 first = 0; first < wholeIndices; first += 3)
        {
          const ZCTriangle3 triangle =
              RmcPlaceTriangle(donkMatrix, ZCTriangle3(section.mIndices, section.mVertPositions, first, false));
          RmcTestSweptTriangle(ioSweep.mBox, triangle, localMove, ioSweep, draw, best, bestNormal, found);
        }
      }
    }
  }

  if (!found)
    return false;
  outHit.mHitDonk = this;
  // The normal is in world space on every path by now, whichever space the winning test ran in.
  outHit.mTParam = best;
  outHit.mNormal = bestNormal;
  outHit.mLocation = ioSweep.mCurLocation + ioSweep.mDeltaMove * best;
  if (draw)
    RmcDrawSweptBoxHit(ioSweep.mBox, boxToWorld, ioSweep.mDeltaMove, best, bestNormal);
  return true;
}

// ---- Another donk's shapes ----

bool ZORigidMeshDonk::SweepDonkShapes(ZCSweepInfo& ioSweep, uint32 inFlags, ZCHitRecord& outHit,
                                      const ZCBox3* inSweptBounds)
{
  // Each box and sphere of the main donk is swept against this donk by SweepBox or SweepSphere,
  // and the nearest result is kept. The main donk's convex meshes take no part.
  if (!mRigidMesh || !ioSweep.mMainDonk)
    return false;
  ZOVisibleDonk* mainDonk = ioSweep.mMainDonk;
  const ZCCollisionShapeDescription* shapes = mainDonk->GetCollisionShapeDescription();
  if (!shapes)
    return false;
  const bool blocking = mIsMovementBlocking || (mOwner && ZFCanDonkOwnerBlock(mOwner));
  // A separate record, because the loops below overwrite its matrices, box, location and radius;
  // the caller's record has to stay unchanged for the donks tested after this one.
  ZCSweepInfo sweep(mainDonk, ioSweep.mCurLocation, ioSweep.mDeltaMove, ioSweep.mDeltaTime, 1);
  float best = kRmcNoHitT;

  auto consider = [&](const ZCHitRecord& inHit) {
    // The comparison is strict, so of two hits with the same t the earlier shape's stays, and
    // boxes come before spheres.
    if (inHit.mTParam < best && (!blocking || RmcPointsAgainst(inHit.mNormal, ioSweep.mDeltaMove)))
    {
      best = inHit.mTParam;
      outHit = inHit;
    }
  };

  for (const ZCCollisionShapeBox& shape : shapes->mBoxes)
  {
    // The box's own placement goes into the matrix, so mBox can be centred on the origin. The
    // inverse has to be set along with it, because SweepBox uses both directions.
    sweep.mShapeToWorld.SetToProduct(mainDonk->mObjectToWorld, RmcShapeMatrix(shape));
    sweep.mWorldToShape.SetInverse(sweep.mShapeToWorld);
    sweep.mBox = RmcHalfExtentBox(shape.mDimensions);
    // A fresh record for each shape: the sweeps fill in only some fields, and only on a hit.
    ZCHitRecord hit = {};
    if (SweepBox(sweep, inFlags, hit, inSweptBounds))
      consider(hit);
  }
  for (const ZCCollisionShapeSphere& shape : shapes->mSpheres)
  {
    // A sphere needs no placement of its own: the donk's matrices are used directly and the
    // shape's origin becomes the start location. This overwrites the location the box loop used,
    // so the boxes have to be done first.
    sweep.mShapeToWorld = mainDonk->mObjectToWorld;
    sweep.mWorldToShape = mainDonk->mWorldToObject;
    sweep.mCurLocation = shape.mOrigin;
    sweep.mRadius = shape.mRadius;
    ZCHitRecord hit = {};
    if (SweepSphere(sweep, inFlags, hit, inSweptBounds))
      consider(hit);
  }
  // A hit beyond the end of the move does not count, nor does the starting value of 2.0. outHit
  // may have been written even when this returns false, so callers have to go by the return value.
  return best <= 1.0f;
}

// ---- Sphere contact ----

bool ZORigidMeshDonk::CheckSphereOverlap(const ZCVector3& inCenter, float inRadius, float inLimitSquared,
                                         ZCVector3& outPoint, ZCVector3& outNormal)
{
  if (!mRigidMesh)
    return false;
  const ZCCollisionShapeDescription& shapes = mRigidMesh->mCollisionShapeDescription;
  // Starts above the limit rather than at it, because a sphere's measure may be exactly the limit
  // and still has to pass the strict comparison.
  float best = inLimitSquared + 1.0f;
  ZCVector3 direction = kRmcZero;

  const float sphereScale = mObjectToWorld.GetScale().GetMaxAbsComponent();
  for (const ZCCollisionShapeSphere& shape : shapes.mSpheres)
  {
    const ZCVector3 centre = mObjectToWorld.TransformPoint(shape.mOrigin);
    const float radius = shape.mRadius * sphereScale;
    const ZCVector3 offset = inCenter - centre;
    const float reach = radius + inRadius;
    // Squared lengths avoid a square root: radii of 3 and 2 reach 5, so an offset with a squared
    // length above 25 is too far.
    if (reach * reach < offset.GetLengthSquared())
      continue;
    ZCVector3 point;
    float measure;
    // With coinciding centres there is no direction to the surface, so the centre itself is the
    // contact and nothing can measure nearer.
    if (offset.IsZero())
    {
      point = inCenter;
      measure = 0.0f;
    }
    else
    {
      direction = offset.GetNormalized();
      point = centre + direction * radius;
      measure = (point - inCenter).GetLengthSquared();
      // Deep inside a large sphere its surface is far from the query centre. With query radius 2,
      // limit 4, shape radius 10 and centres 3 apart, the surface is 7 away and measures 49; the
      // contact is put on the query sphere instead, 2 from its centre, and measures 4. The overlap
      // is thus still reported, but behind any closer contact.
      if (measure > inLimitSquared)
      {
        point = inCenter + direction * inRadius;
        measure = inLimitSquared;
      }
    }
    if (measure < best)
    {
      best = measure;
      outPoint = point;
      outNormal = direction;
    }
  }

  const ZCVector3 location = mObjectToWorld.GetTranslation();
  const ZCEulerRot rotation = mObjectToWorld.GetEulerRot();
  const ZCVector3 scale = mObjectToWorld.GetScale();
  for (const ZCCollisionShapeBox& shape : shapes.mBoxes)
  {
    ZCBox3 box;
    ZCVector3 localCentre;
    ZCMatrix boxToWorld;
    ZCMatrix worldToBox;
    RmcHalfExtentBox(shape.mDimensions)
        .GetLocalFrame(inCenter, location, rotation, scale, shape.mOrigin, shape.mRotation, box, localCentre,
                       boxToWorld, worldToBox);
    // Clamping each coordinate to the box gives its nearest point: in a box from -2 to 2 on each
    // axis, (5, 1, -3) gives (2, 1, -2). The separation is then (-3, 0, 1), with a squared length
    // of 10.
    const ZCVector3 nearest(ZFClamp(localCentre.mX, box.mMin.mX, box.mMax.mX),
                            ZFClamp(localCentre.mY, box.mMin.mY, box.mMax.mY),
                            ZFClamp(localCentre.mZ, box.mMin.mZ, box.mMax.mZ));
    const ZCVector3 separation = nearest - localCentre;
    const float measure = separation.GetLengthSquared();
    // Boxes beyond the limit are dropped outright, not pulled in as deep spheres are, and at equal
    // measure the earlier shape stays.
    if (measure > inLimitSquared || !(measure < best))
      continue;
    const ZCVector3 worldSeparation = boxToWorld.TransformDirection(separation);
    best = measure;
    outPoint = inCenter + worldSeparation;
    outNormal = (worldSeparation * -1.0f).GetNormalized();
  }
  return best <= inLimitSquared;
}

// ---- The first movement-blocking hit ----

void ZCSweepInfo::UpdateFirstMovementBlockingHit()
{
  mFirstMovementBlockingHit = NoBlockingHit();
  int32 blockingCount = 0;
  for (const ZCHitRecord& hit : mHits)
    if (RmcBlocksMovement(hit.mHitDonk))
    {
      ++blockingCount;
      // At equal t the earlier record in mHits stays.
      if (hit.mTParam < mFirstMovementBlockingHit.mTParam)
        mFirstMovementBlockingHit = hit;
    }
  // With no blocking hit the record stays at the empty value set above, even though mHits may hold
  // hits that do not block.
  if (blockingCount == 0)
    return;
  if (blockingCount > 1)
  {
    // Surfaces met within 0.01 of travel of the first act together (an edge or a crease).
    const float moveLength = mDeltaMove.GetLength();
    // Closeness is judged in distance travelled, not in t, so it does not depend on the length of
    // the move. For a move of 100 with the first hit at t 0.5, one at 0.50005 is 0.005 further and
    // joins in; one at 0.5002 is 0.02 further and does not.
    const float firstTravel = moveLength * mFirstMovementBlockingHit.mTParam;
    ZCVector3 sum = kRmcZero;
    for (const ZCHitRecord& hit : mHits)
      if (RmcBlocksMovement(hit.mHitDonk) && moveLength * hit.mTParam - firstTravel <= 0.01f)
        sum += hit.mNormal;
    // Only the normal is combined; donk, t and location remain those of the first hit. Normals of
    // (1, 0, 0) and (0, 1, 0) give about (0.71, 0.71, 0), pointing out of the corner between them.
    mFirstMovementBlockingHit.mNormal = sum.GetNormalized();
  }
  if (gDrawSweeps)
    ZRDrawDebugArrow(mCurLocation, mCurLocation + mFirstMovementBlockingHit.mNormal * 5.0f, 1.0f, kRmcBlockingNormal);
}

// ---- Octree sweeps ----

bool ZUDynOctreeNode::SweepShape(int32 inShapeKind, ZCSweepInfo& ioSweep, uint32 inFlags)
{
  // An override takes over completely: it gets the record before the lists are emptied, and
  // nothing below runs.
  if (sSweepOverride)
    return sSweepOverride->Sweep(inShapeKind, ioSweep, inFlags);
  // Each sweep reports its own hits: a record reused for the next pass of a move starts empty.
  ioSweep.mHits.Reset();
  ioSweep.mFirstMovementBlockingHit = ZCSweepInfo::NoBlockingHit();
  // Only the sphere kind has its box built here. For the other kinds the candidates are gathered
  // around mBox as it arrives, so it has to hold the mover's world-space bounds.
  if (inShapeKind == ESSK_Sphere)
    ioSweep.mBox = ZCBox3(ioSweep.mCurLocation, ioSweep.mRadius + 0.0001f);
  ZCBox3 bounds;
  ioSweep.mBox.GetSweptBox(bounds, ioSweep.mDeltaMove);
  // The flag is added before the donks are gathered and asked, so the global switch turns on their
  // drawing as well.
  if (gDrawSweeps)
    inFlags |= kRmcDebugDraw;
  const bool draw = (inFlags & kRmcDebugDraw) != 0;
  if (draw)
    ZRDrawDebugArrow(ioSweep.mCurLocation, ioSweep.mCurLocation + ioSweep.mDeltaMove * 100.0f, 0.2f, kRmcSweepArrow);

  ZUArray<ZOVisibleDonk*> candidates;
  if (!CollectDonksInBox(ioSweep.mMainDonk, bounds, inFlags, candidates))
    return false;

  // Boxes and spheres are swept in world space here. SweepDonkShapes works through a record of its
  // own and sets shape matrices there.
  ioSweep.mUseLocalTransforms = 0;
  bool anyHit = false;
  ZEEntity* mover = ioSweep.mMainDonk ? ioSweep.mMainDonk->mOwner : nullptr;
  for (ZOVisibleDonk* donk : candidates)
  {
    // The mover's other donks move with it and never stop it.
    if (mover && donk->mOwner == mover)
      continue;
    // The record starts afresh for each donk, as a donk sets only part of it; a bone index of -1
    // says that no bone was hit.
    ZCHitRecord hit = {};
    hit.mBoneIndex = -1;
    bool wasHit = false;
    switch (inShapeKind)
    {
      case ESSK_Box:
        wasHit = donk->SweepBox(ioSweep, inFlags, hit, &bounds);
        break;
      case ESSK_Sphere:
        wasHit = donk->SweepSphere(ioSweep, inFlags, hit, &bounds);
        break;
      case ESSK_DonkShapes:
        wasHit = donk->SweepDonkShapes(ioSweep, inFlags, hit, &bounds);
        break;
      default:
        break;
    }
    if (!wasHit)
      continue;
    anyHit = true;
    // A donk listed more than once among the candidates is still recorded once, with its first
    // hit.
    if (!RmcHasHitOnDonk(ioSweep.mHits, hit.mHitDonk))
      ioSweep.mHits.Append(hit);
  }

  if (draw)
  {
    const ZCByteColor& color = anyHit ? kRmcSweepHit : kRmcSweepMiss;
    // For a box the whole swept bounds are drawn, not the box at its start. The donk-shapes kind
    // draws no summary of its own.
    if (inShapeKind == ESSK_Box)
      bounds.DebugDraw(color);
    else if (inShapeKind == ESSK_Sphere)
      ZRDrawDebugSphere(ioSweep.mCurLocation, ioSweep.mRadius, color, kRmcSphereSegments);
  }
  // Done after the last candidate, since the settling compares all hits to find the nearest and to
  // combine those close to it.
  if (anyHit)
    ioSweep.UpdateFirstMovementBlockingHit();
  return anyHit;
}

bool ZUDynOctreeNode::SweepLineForHits(ZCSweepInfo& ioSweep, uint32 inFlags)
{
  if (sSweepOverride)
    return sSweepOverride->Sweep(ESSK_Line, ioSweep, inFlags);
  ioSweep.mHits.Reset();
  ioSweep.mFirstMovementBlockingHit = ZCSweepInfo::NoBlockingHit();
  // The hits are emptied before this return, so a line of no length leaves a clean record rather
  // than the last pass's hits.
  if (ioSweep.mDeltaMove.IsZero())
    return false;
  if (gDrawSweeps)
    inFlags |= kRmcDebugDraw;
  if (!LineCheckAll(ioSweep.mMainDonk, ioSweep.mCurLocation, ioSweep.mCurLocation + ioSweep.mDeltaMove, inFlags,
                    ioSweep.mHits))
    return false;
  // All hits along the line are kept in mHits, so settling picks the nearest blocking one and
  // combines normals just as it does for the shape sweeps.
  ioSweep.UpdateFirstMovementBlockingHit();
  return true;
}

// The return value tells of any hit, while outHit carries only the first one that blocks movement.
// When all hits are with donks that do not block, this returns true and outHit is the empty
// blocking record, so the two have to be read separately.
bool ZUDynOctreeNode::SweepSphere(ZOVisibleDonk* inMainDonk, const ZCVector3& inStart, float inRadius,
                                  const ZCVector3& inMove, uint32 inFlags, ZCHitRecord& outHit)
{
  ZCSweepInfo sweep(inMainDonk, inStart, inMove, 0.0f, 0);
  sweep.mRadius = inRadius;
  const bool hit = SweepShape(ESSK_Sphere, sweep, inFlags);
  outHit = sweep.mFirstMovementBlockingHit;
  return hit;
}

bool ZUDynOctreeNode::SweepBox(ZOVisibleDonk* inMainDonk, const ZCVector3& inStart, const ZCBox3& inBox,
                               const ZCVector3& inMove, uint32 inFlags, ZCHitRecord& outHit)
{
  ZCSweepInfo sweep(inMainDonk, inStart, inMove, 0.0f, 0);
  // The box is used as given and is not moved to inStart, so it has to be in world space already.
  // The start point serves for the hit's location and the drawing.
  sweep.mBox = inBox;
  const bool hit = SweepShape(ESSK_Box, sweep, inFlags);
  outHit = sweep.mFirstMovementBlockingHit;
  return hit;
}
