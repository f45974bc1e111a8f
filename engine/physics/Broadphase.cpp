// The queries on the octree: every spatial question of movement, visibility, lights and scripts.
// Each walks from the node it is called on, tests the donks a node holds before its children,
// descends only into non-empty children that pass the query's coarse test, and applies one skip
// rule and one collision filter:
//   skip:   (flags & 0x262 & mSkipFlags), or flags 0x20 and the donk not movement colliding, or
//           the query's excluded donk;
//   filter: only with flags 0x20 and a filter entity: the filter entity must want the donk, and
//           the donk's owner (if any) must want the excluded donk.
// The box walk keeps its parameters in one set of globals, and three queries keep their
// candidates in gBroadphaseHitDonks; neither is re-entrant, so a query started while they are in
// use (from ShouldCollideWith or a candidate's test) stops with an assertion naming both queries.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/mesh/DonkOwner.h"
#include "engine/mesh/Donks.h"
#include "engine/physics/CollisionShapes.h"
#include "engine/physics/ConvexIntersection.h"
#include "engine/physics/Octree.h"
#include "engine/render/DebugDraw.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/core/TextWriter.h"

// Answers spatial queries in two stages: a walk gathers candidate donks by their bounds, then the
// hit checks run a finer line, sphere or convex test on those candidates. Segment queries reuse
// the box walk with the segment's padded box, so their candidates can include donks the segment
// misses. Box-walk parameters travel in sQuery, while the sphere, cone and frustum walks pass
// theirs as arguments. List results are appended without clearing the caller's list, and the
// boolean says whether this call added anything. ZFUpdateBroadphaseCapacity sizes the shared
// candidate list from what the last query left in it.
ZUArray<ZOVisibleDonk*> gBroadphaseHitDonks;
int32 sMaxBroadphaseHitDonkCount = 0;
int32 gDrawSweeps = 0;

namespace
{
// Gives a segment's box some thickness, since a segment along an axis would otherwise have a box
// with no extent on the other two.
constexpr float kSegmentPad = 0.1f;

// The parameters of the running box walk (SetCollisionQueryGlobals); mSkipFlags is flags & 0x262.
struct ZCCollisionQueryGlobals
{
  // The pointers are borrowed from the caller of CollectDonksInBox and hold only while its walk
  // runs.
  ZOVisibleDonk* mExcludedDonk;
  ZEEntity* mFilterEntity;
  ZCBox3 mBox;
  uint32 mFlags;
  uint32 mSkipFlags;
  ZUArray<ZOVisibleDonk*>* mOutDonks;
  bool mSweptBoxes;
};
// Filled by CollectDonksInBox before BoxWalk and emptied after it, so outside a walk it holds no
// pointer to a caller's list.
ZCCollisionQueryGlobals sQuery;

// Who holds the box-walk globals, and who holds gBroadphaseHitDonks with the shape scratch list.
const char* sBoxWalkHolder = nullptr;
// Separate from the box-walk holder because a query that owns gBroadphaseHitDonks calls
// CollectDonksInBox, which takes the other one. A single holder would make LineCheckBoxes collide
// with itself.
const char* sHitDonksHolder = nullptr;

// Takes a shared resource for inQuery; a second taker stops with an assertion naming both.
bool Acquire(const char*& ioHolder, const char* inQuery, const char* inResource)
{
  // On a clash the first holder's name stays in place, so the outer query still owns the resource
  // when the assertion returns.
  if (ioHolder)
  {
    // Static, so the text stays valid after this function returns; snprintf cuts it to 255
    // characters and a terminator.
    static char sText[256];
    std::snprintf(sText, sizeof(sText), "Octree query %s started while %s is using %s", inQuery, ioHolder,
                  inResource);
    ZFAssertFailed(sText, __FILE__, __LINE__);
    return false;
  }
  // Only the pointer is kept, so the query name must outlive the hold; the callers pass string
  // literals.
  ioHolder = inQuery;
  return true;
}

// Holds a resource for one scope, so early returns release it too. The caller must test mHeld and
// leave when it is false, since construction does not stop the query.
struct ZCHolderScope
{
  const char*& mHolder;
  bool mHeld;
  ZCHolderScope(const char*& ioHolder, const char* inQuery, const char* inResource)
      : mHolder(ioHolder), mHeld(Acquire(ioHolder, inQuery, inResource))
  {
  }
  ~ZCHolderScope()
  {
    // A scope that failed to acquire must not clear the name, or it would release the outer
    // query's hold.
    if (mHeld)
      mHolder = nullptr;
  }
};

// A donk is skipped when it shares one masked bit with the flags: flags 0x22 keep both bits under
// 0x262, so a donk with skip flag 0x02 is passed over. A null excluded donk excludes nothing.
bool IsSkipped(const ZOVisibleDonk* inDonk, uint32 inFlags, const ZOVisibleDonk* inExcludedDonk)
{
  if (inFlags & EQF_SkipMask & inDonk->mSkipFlags)
    return true;
  if ((inFlags & EQF_MovementColliding) && !inDonk->mIsMovementColliding)
    return true;
  return inDonk == inExcludedDonk;
}

// Asks both sides, so either owner can veto the pair. The walks call it after their bounds test,
// so owners are asked only about donks that are near enough. It runs owner code in the middle of a
// walk, which is where a nested query can arise.
bool PassesFilter(ZOVisibleDonk* inDonk, uint32 inFlags, ZEEntity* inFilterEntity, ZOVisibleDonk* inExcludedDonk)
{
  if (!(inFlags & EQF_MovementColliding) || !inFilterEntity)
    return true;
  if (!ZFDonkOwnerShouldCollideWith(inFilterEntity, inDonk, inFlags))
    return false;
  return !inDonk->mOwner || ZFDonkOwnerShouldCollideWith(inDonk->mOwner, inExcludedDonk, inFlags);
}

// Null in gives null out, and a null filter entity makes PassesFilter accept the donk, so queries
// without an excluded donk are unfiltered.
ZEEntity* OwnerOf(const ZOVisibleDonk* inDonk)
{
  return inDonk ? inDonk->mOwner : nullptr;
}

// Compares signed values: (-3, 1, 2) gives 2. GetMaxAbsComponent, used by the cone and shape
// queries, is a different measure.
float MaxComponent(const ZCVector3& inV)
{
  const float xy = inV.mX > inV.mY ? inV.mX : inV.mY;
  return xy > inV.mZ ? xy : inV.mZ;
}

// Starts from a zeroed record, so fields not set here read as zero. Overlap queries pass t as 0
// because they have no path to measure along.
ZCHitRecord MakeHit(ZOVisibleDonk* inDonk, const ZCVector3& inLocation, const ZCVector3& inNormal, float inT)
{
  ZCHitRecord hit = {};
  hit.mHitDonk = inDonk;
  hit.mLocation = inLocation;
  hit.mNormal = inNormal;
  hit.mTParam = inT;
  return hit;
}

// Scans the whole list, including hits the caller brought along from earlier calls, so a donk
// already listed is not reported a second time.
bool HasHitOnDonk(const ZUArray<ZCHitRecord>& inHits, const ZODonk* inDonk)
{
  for (const ZCHitRecord& hit : inHits)
    if (hit.mHitDonk == inDonk)
      return true;
  return false;
}

ZCBox3 SegmentBox(const ZCVector3& inStart, const ZCVector3& inEnd)
{
  ZCBox3 box(inStart.mX, inStart.mY, inStart.mZ, inEnd.mX, inEnd.mY, inEnd.mZ);
  // The end may lie below the start, so the corners are sorted before padding. From x 5 to x 2 the
  // box runs from 1.9 to 5.1; padding unsorted corners would shrink it instead.
  box.SortMinMax();
  box.mMin -= ZCVector3(kSegmentPad, kSegmentPad, kSegmentPad);
  box.mMax += ZCVector3(kSegmentPad, kSegmentPad, kSegmentPad);
  return box;
}

}  // namespace

// --- Box walk ---

void ZUDynOctreeNode::BoxWalk()
{
  // The children's bounds are read after the own list: start fetching them now.
  if (HasChildren())
    for (const ZUDynOctreeNode* child : mChildren)
      __builtin_prefetch(&child->mNodeBounds);
  // The lambdas capture nothing; they read the walk's parameters from sQuery, as do the recursive
  // calls.
  const auto passesFilter = [](ZOVisibleDonk* inDonk)
  { return PassesFilter(inDonk, sQuery.mFlags, sQuery.mFilterEntity, sQuery.mExcludedDonk); };
  if (!sQuery.mSweptBoxes)
  {
    WalkOwnList(
        sQuery.mBox,
        [](ZOVisibleDonk* inDonk)
        {
          return !((sQuery.mSkipFlags & inDonk->mSkipFlags) ||
                   ((sQuery.mFlags & EQF_MovementColliding) && !inDonk->mIsMovementColliding) ||
                   inDonk == sQuery.mExcludedDonk) &&
                 inDonk->mWorldSpaceBoundingBox.Intersects(sQuery.mBox);
        },
        passesFilter, *sQuery.mOutDonks);
  }
  else
  {
    // A swept box reaches as far as its owner's velocity takes it this frame, and anything may
    // set a velocity at any time: no view bounds that, so the list is scanned whole and each
    // owner's velocity read. The swept box holds the world box, so a world box that meets the
    // query needs no velocity.
    for (const ZCOctreeDonkListNode* entry = mDonks; entry; entry = entry->mNext)
    {
      ZOVisibleDonk* donk = entry->mDonk;
      if ((sQuery.mSkipFlags & donk->mSkipFlags) ||
          ((sQuery.mFlags & EQF_MovementColliding) && !donk->mIsMovementColliding) || donk == sQuery.mExcludedDonk)
        continue;
      // The sweep is worked out only when the resting box misses. A box ending at x 10 whose owner
      // moves at 600 per second sweeps 10 units in a frame of 1/60 s, reaches x 20 and so meets a
      // query starting at x 15. A donk without an owner has no velocity and gets only the resting
      // test.
      bool meets = donk->mWorldSpaceBoundingBox.Intersects(sQuery.mBox);
      if (!meets && donk->mOwner)
      {
        ZCBox3 testBox;
        donk->mWorldSpaceBoundingBox.GetSweptBox(testBox, ZFGetDonkOwnerVelocity(donk->mOwner) * gFrameDeltaTime);
        meets = testBox.Intersects(sQuery.mBox);
      }
      if (meets && passesFilter(donk))
        sQuery.mOutDonks->Append(donk);
    }
  }
  if (HasChildren())
    for (ZUDynOctreeNode* child : mChildren)
      if (child->IsNonEmpty() && child->mNodeBounds.Intersects(sQuery.mBox))
        child->BoxWalk();
}

bool ZUDynOctreeNode::CollectDonksInBox(ZOVisibleDonk* inExcludedDonk, const ZCBox3& inBox, uint32 inFlags,
                                        ZUArray<ZOVisibleDonk*>& outDonks)
{
  // Held for the whole walk, including the owner calls made by the filter. It is released on
  // return, so callers that then test candidates may start new box walks from those tests.
  ZCHolderScope scope(sBoxWalkHolder, "CollectDonksInBox", "the box-walk globals");
  if (!scope.mHeld)
    return false;
  // The list may already hold donks, so success is judged by growth and not by the list being
  // non-empty.
  const int32 before = outDonks.GetLength();
  sQuery = {inExcludedDonk, OwnerOf(inExcludedDonk), inBox, inFlags, inFlags & EQF_SkipMask, &outDonks,
            (inFlags & EQF_SweptBoxes) != 0};
  BoxWalk();
  sQuery = {};
  return outDonks.GetLength() > before;
}

bool ZUDynOctreeNode::CollectDonksAlongSegment(ZOVisibleDonk* inExcludedDonk, const ZCVector3& inStart,
                                               const ZCVector3& inEnd, uint32 inFlags,
                                               ZUArray<ZOVisibleDonk*>& outDonks)
{
  // Collects by box and not by distance to the segment. From (0,0,0) to (10,10,0) a small donk at
  // (9,1,0) is collected although the segment passes well away from it, so callers must run their
  // own line test.
  return CollectDonksInBox(inExcludedDonk, SegmentBox(inStart, inEnd), inFlags, outDonks);
}

// --- Spheres ---

void ZUDynOctreeNode::SphereWalk(ZOVisibleDonk* inExcludedDonk, ZEEntity* inFilterEntity, const ZCVector3& inCenter,
                                 float inRadiusSquared, uint32 inFlags, ZUArray<ZOVisibleDonk*>& outDonks)
{
  // The sphere's box, a little wider: the sphere test rounds its squared distances.
  const float reach = std::sqrt(std::max(inRadiusSquared, 0.0f)) * 1.0001f + 1e-3f;
  const ZCBox3 reachBox(inCenter.mX - reach, inCenter.mY - reach, inCenter.mZ - reach, inCenter.mX + reach,
                        inCenter.mY + reach, inCenter.mZ + reach);
  WalkOwnList(
      reachBox,
      [&](ZOVisibleDonk* inDonk)
      {
        return !IsSkipped(inDonk, inFlags, inExcludedDonk) &&
               inDonk->mWorldSpaceBoundingBox.IntersectsSphereRadiusSquared(inCenter, inRadiusSquared);
      },
      [&](ZOVisibleDonk* inDonk) { return PassesFilter(inDonk, inFlags, inFilterEntity, inExcludedDonk); }, outDonks);
  if (HasChildren())
    for (ZUDynOctreeNode* child : mChildren)
      if (child->IsNonEmpty() && child->mNodeBounds.IntersectsSphereRadiusSquared(inCenter, inRadiusSquared))
        child->SphereWalk(inExcludedDonk, inFilterEntity, inCenter, inRadiusSquared, inFlags, outDonks);
}

void ZUDynOctreeNode::CollectDonksInSphere(ZOVisibleDonk* inExcludedDonk, ZEEntity* inFilterEntity,
                                           const ZCVector3& inCenter, float inRadius, uint32 inFlags,
                                           ZUArray<ZOVisibleDonk*>& outDonks)
{
  SphereWalk(inExcludedDonk, inFilterEntity, inCenter, inRadius * inRadius, inFlags, outDonks);
}

void ZUDynOctreeNode::NearSphereWalk(ZOVisibleDonk* inExcludedDonk, ZEEntity* inFilterEntity,
                                     const ZCVector3& inCenter, float inRadius, uint32 inFlags,
                                     ZUArray<ZOVisibleDonk*>& outDonks)
{
  for (const ZCOctreeDonkListNode* entry = mDonks; entry; entry = entry->mNext)
  {
    ZOVisibleDonk* donk = entry->mDonk;
    if (IsSkipped(donk, inFlags, inExcludedDonk))
      continue;
    const float ownerScale = donk->mOwner ? MaxComponent(ZFGetDonkOwnerScale(donk->mOwner)) : 1.0f;
    // Owner scale and donk scale multiply here, and the largest component of each is taken so the
    // sphere covers uneven scaling. Owner scale (1,2,1), donk scale (3,1,1) and bounding radius 5
    // give 2 * 3 * 5 = 30.
    const float radius = ownerScale * MaxComponent(donk->mScale) * donk->GetBoundingSphereRadius();
    const float reach = radius + inRadius;
    // Compares squared lengths to avoid a square root; spheres that just touch count as near. The
    // donk's sphere is centred on its origin, not on the middle of its box.
    if ((donk->mObjectToWorld.GetTranslation() - inCenter).GetLengthSquared() <= reach * reach &&
        PassesFilter(donk, inFlags, inFilterEntity, inExcludedDonk))
      outDonks.Append(donk);
  }
  if (HasChildren())
    for (ZUDynOctreeNode* child : mChildren)
      if (child->IsNonEmpty() && child->mNodeBounds.IntersectsSphere(inCenter, inRadius))
        child->NearSphereWalk(inExcludedDonk, inFilterEntity, inCenter, inRadius, inFlags, outDonks);
}

void ZUDynOctreeNode::CollectDonksNearSphere(ZOVisibleDonk* inExcludedDonk, ZEEntity* inFilterEntity,
                                             const ZCVector3& inCenter, float inRadius, uint32 inFlags,
                                             ZUArray<ZOVisibleDonk*>& outDonks)
{
  NearSphereWalk(inExcludedDonk, inFilterEntity, inCenter, inRadius, inFlags, outDonks);
}

bool ZUDynOctreeNode::CollectDonksNearSphere(ZOVisibleDonk* inExcludedDonk, const ZCVector3& inCenter, float inRadius,
                                             uint32 inFlags, ZUArray<ZOVisibleDonk*>& outDonks)
{
  const int32 before = outDonks.GetLength();
  // Differs from the overload above in taking the excluded donk's owner as the filter entity and
  // in reporting whether donks were added.
  NearSphereWalk(inExcludedDonk, OwnerOf(inExcludedDonk), inCenter, inRadius, inFlags, outDonks);
  return outDonks.GetLength() > before;
}

bool ZUDynOctreeNode::SphereCheckAll(ZOVisibleDonk* inExcludedDonk, const ZCVector3& inCenter, float inRadius,
                                     uint32 inFlags, ZUArray<ZCHitRecord>& outHits)
{
  // A local list instead of gBroadphaseHitDonks, so a donk's SphereCheck may start another query
  // without meeting a holder.
  ZUArray<ZOVisibleDonk*> candidates;
  CollectDonksInSphere(inExcludedDonk, OwnerOf(inExcludedDonk), inCenter, inRadius, inFlags, candidates);
  const int32 before = outHits.GetLength();
  for (ZOVisibleDonk* donk : candidates)
  {
    ZCVector3 location(0.0f, 0.0f, 0.0f);
    ZCVector3 normal(0.0f, 0.0f, 0.0f);
    if (donk->SphereCheck(inCenter, inRadius, inRadius * inRadius, inFlags, location, normal))
      outHits.Append(MakeHit(donk, location, normal, 0.0f));
  }
  return outHits.GetLength() > before;
}

// --- Segments ---

bool ZUDynOctreeNode::LineCheckAny(ZOVisibleDonk* inExcludedDonk, const ZCVector3& inStart, const ZCVector3& inEnd,
                                   uint32 inFlags, ZCHitRecord& outHit)
{
  ZUArray<ZOVisibleDonk*> candidates;
  CollectDonksAlongSegment(inExcludedDonk, inStart, inEnd, inFlags, candidates);
  // Stops at the first candidate that reports a hit, in walk order, so the hit need not be the
  // nearest one.
  for (ZOVisibleDonk* donk : candidates)
    if (donk->LineCheck(inStart, inEnd, inFlags, outHit))
      return true;
  return false;
}

bool ZUDynOctreeNode::LineCheckAll(ZOVisibleDonk* inExcludedDonk, const ZCVector3& inStart, const ZCVector3& inEnd,
                                   uint32 inFlags, ZUArray<ZCHitRecord>& outHits)
{
  ZUArray<ZOVisibleDonk*> candidates;
  CollectDonksAlongSegment(inExcludedDonk, inStart, inEnd, inFlags, candidates);
  const int32 before = outHits.GetLength();
  for (ZOVisibleDonk* donk : candidates)
  {
    // A fresh zeroed record per donk keeps one donk's results out of the next one's.
    ZCHitRecord hit = {};
    if (donk->LineCheck(inStart, inEnd, inFlags, hit))
      outHits.Append(hit);
  }
  return outHits.GetLength() > before;
}

bool ZUDynOctreeNode::LineCheckBoxes(ZOVisibleDonk* inExcludedDonk, const ZCVector3& inStart, const ZCVector3& inEnd,
                                     uint32 inFlags, ZUArray<ZCHitRecord>& outHits)
{
  // Taken before the Reset, which would otherwise empty the list under an outer query that is
  // still reading it.
  ZCHolderScope scope(sHitDonksHolder, "LineCheckBoxes", "gBroadphaseHitDonks");
  if (!scope.mHeld)
    return false;
  gBroadphaseHitDonks.Reset();
  CollectDonksAlongSegment(inExcludedDonk, inStart, inEnd, inFlags, gBroadphaseHitDonks);
  const int32 before = outHits.GetLength();
  for (ZOVisibleDonk* donk : gBroadphaseHitDonks)
  {
    ZCVector3 point;
    ZCVector3 normal;
    float t = 0.0f;
    // The hit is on the donk's own placed box; the octree's box is padded for filing only.
    if (donk->GetPlacedLocalBox().PerformAALineSegIntersectCheck(inStart, inEnd, point, t, normal))
      outHits.Append(MakeHit(donk, point, normal, t));
  }
  return outHits.GetLength() > before;
}

bool ZUDynOctreeNode::FirstHitWalk(ZOVisibleDonk* inExcludedDonk, const ZCVector3& inStart, const ZCVector3& inEnd,
                                   uint32 inFlags, ZCHitRecord& outHit)
{
  // Recomputed at each level from the excluded donk, so the recursion need not carry it.
  ZEEntity* filterEntity = OwnerOf(inExcludedDonk);
  for (const ZCOctreeDonkListNode* entry = mDonks; entry; entry = entry->mNext)
  {
    ZOVisibleDonk* donk = entry->mDonk;
    if (IsSkipped(donk, inFlags, inExcludedDonk))
      continue;
    ZCVector3 point;
    ZCVector3 normal;
    float t = 0.0f;
    // Tests the donk's local box with both matrices, so a rotated donk is hit on its turned box
    // and not on the larger world-aligned one.
    if (!donk->GetLocalBoundingBox().PerformTransformedLineSegCheckWithNormal(
            inStart, inEnd, donk->mWorldToObject, donk->mObjectToWorld, point, t, normal))
      continue;
    if (!PassesFilter(donk, inFlags, filterEntity, inExcludedDonk))
      continue;
    // Written only once both the box and the filter have passed, so outHit keeps the caller's
    // contents when the walk finds nothing.
    outHit.mHitDonk = donk;
    outHit.mLocation = point;
    outHit.mNormal = normal;
    outHit.mTParam = t;
    return true;
  }
  if (HasChildren())
    for (ZUDynOctreeNode* child : mChildren)
    {
      ZCVector3 point;
      ZCVector3 normal;
      float t = 0.0f;
      // The point, normal and t of the child's bounds are thrown away; the check only decides
      // whether to descend. The first child with a hit ends the walk, even if a later child holds
      // a nearer one.
      if (child->IsNonEmpty() && child->mNodeBounds.PerformAALineSegIntersectCheck(inStart, inEnd, point, t, normal) &&
          child->FirstHitWalk(inExcludedDonk, inStart, inEnd, inFlags, outHit))
        return true;
    }
  return false;
}

bool ZUDynOctreeNode::LineCheckFirst(ZOVisibleDonk* inExcludedDonk, const ZCVector3& inStart, const ZCVector3& inEnd,
                                     uint32 inFlags, ZCHitRecord& outHit)
{
  // The flag selects between two meanings: without it, the first hit in walk order; with it, the
  // smallest t among all the boxes the segment crosses.
  if (!(inFlags & EQF_Line))
    return FirstHitWalk(inExcludedDonk, inStart, inEnd, inFlags, outHit);
  ZUArray<ZCHitRecord> hits;
  if (!LineCheckBoxes(inExcludedDonk, inStart, inEnd, inFlags, hits))
    return false;
  // Valid because LineCheckBoxes returned true on a list that began empty, so there is at least
  // one hit. The strict comparison below keeps the earlier hit when two have equal t.
  const ZCHitRecord* nearest = &hits[0];
  for (const ZCHitRecord& hit : hits)
    if (hit.mTParam < nearest->mTParam)
      nearest = &hit;
  outHit = *nearest;
  return true;
}

// --- Cone and frustum ---

namespace
{
// The cone's first test on a world box: some corner lies ahead of the apex, and the box meets
// the sphere of the cone's length around the apex.
bool BoxPassesConeReach(const ZCBox3& inBox, const ZCCone& inCone)
{
  ZCVertexBox3 corners;
  inBox.GetVertexBox(corners);
  bool ahead = false;
  // Only the sign of the dot product matters, and a corner level with the apex counts as ahead.
  // The cone's angle plays no part, so this test lets through boxes beside the cone; ConeWalk
  // settles donks with a sphere test.
  for (const ZCVector3& corner : corners.mVerts)
    if ((corner - inCone.mApex).Dot(inCone.mAxis) >= 0.0f)
    {
      ahead = true;
      break;
    }
  return ahead && inBox.IntersectsSphere(inCone.mApex, inCone.mLength);
}

// Outside the plane when the corner least far along the normal is strictly in front of it.
bool IsOutsidePlane(const ZCBox3& inBox, const ZCFrustumPlane& inPlane)
{
  // Normals point out of the volume. With normal (1,0,0) through x 10, a box from 12 to 15 has its
  // nearest corner at 12, 2 in front, and is outside; one from 8 to 15 gives -2 and is kept. A box
  // that just touches the plane is kept too.
  const ZCVector3& n = inPlane.mNormal;
  const ZCVector3 nearest(n.mX > 0.0f ? inBox.mMin.mX : inBox.mMax.mX, n.mY > 0.0f ? inBox.mMin.mY : inBox.mMax.mY,
                          n.mZ > 0.0f ? inBox.mMin.mZ : inBox.mMax.mZ);
  return (nearest - inPlane.mPoint).Dot(n) > 0.0f;
}

bool IsOutsideAnyPlane(const ZCBox3& inBox, const ZUArray<ZCFrustumPlane>& inPlanes)
{
  // Rejects only a box wholly in front of a single plane, so a box near a corner of the volume may
  // pass although it lies outside. An empty plane list rejects nothing.
  for (const ZCFrustumPlane& plane : inPlanes)
    if (IsOutsidePlane(inBox, plane))
      return true;
  return false;
}
}  // namespace

void ZUDynOctreeNode::ConeWalk(ZOVisibleDonk* inExcludedDonk, const ZCCone& inCone, uint32 inFlags,
                               ZUArray<ZOVisibleDonk*>& outDonks)
{
  ZEEntity* filterEntity = OwnerOf(inExcludedDonk);
  for (const ZCOctreeDonkListNode* entry = mDonks; entry; entry = entry->mNext)
  {
    ZOVisibleDonk* donk = entry->mDonk;
    if (IsSkipped(donk, inFlags, inExcludedDonk))
      continue;
    // Builds the world box afresh from the local one instead of using mWorldSpaceBoundingBox,
    // which is padded.
    ZCBox3 worldBox = donk->GetLocalBoundingBox();
    worldBox.Transform(donk->mObjectToWorld);
    if (!BoxPassesConeReach(worldBox, inCone))
      continue;
    // One scale or the other: the owner's replaces the donk's, whereas NearSphereWalk multiplies
    // the two.
    const ZCVector3& scale = donk->mOwner ? ZFGetDonkOwnerScale(donk->mOwner) : donk->mScale;
    const float radius = scale.GetMaxAbsComponent() * donk->GetBoundingSphereRadius();
    if (inCone.IntersectsSphere(donk->mObjectToWorld.GetTranslation(), radius) &&
        PassesFilter(donk, inFlags, filterEntity, inExcludedDonk))
      outDonks.Append(donk);
  }
  if (HasChildren())
    for (ZUDynOctreeNode* child : mChildren)
      if (child->IsNonEmpty() && BoxPassesConeReach(child->mNodeBounds, inCone))
        child->ConeWalk(inExcludedDonk, inCone, inFlags, outDonks);
}

bool ZUDynOctreeNode::CollectDonksInCone(ZOVisibleDonk* inExcludedDonk, const ZCVector3& inApex, float inLength,
                                         const ZCVector3& inDirection, float inHalfAngle, uint32 inFlags,
                                         ZUArray<ZOVisibleDonk*>& outDonks)
{
  ZCCone cone;
  cone.mAxis = inDirection;
  cone.mApex = inApex;
  cone.mLength = inLength;
  cone.SetHalfAngle(inHalfAngle);
  const int32 before = outDonks.GetLength();
  ConeWalk(inExcludedDonk, cone, inFlags, outDonks);
  return outDonks.GetLength() > before;
}

void ZUDynOctreeNode::FrustumWalk(ZOVisibleDonk* inExcludedDonk, const ZUArray<ZCFrustumPlane>& inPlanes,
                                  uint32 inFlags, ZUArray<ZOVisibleDonk*>& outDonks)
{
  // Applies only the skip rule and the planes. Owners are not asked, so ShouldCollideWith has no
  // say in a frustum query.
  for (const ZCOctreeDonkListNode* entry = mDonks; entry; entry = entry->mNext)
    if (!IsSkipped(entry->mDonk, inFlags, inExcludedDonk) &&
        !IsOutsideAnyPlane(entry->mDonk->mWorldSpaceBoundingBox, inPlanes))
      outDonks.Append(entry->mDonk);
  if (HasChildren())
    for (ZUDynOctreeNode* child : mChildren)
      if (child->IsNonEmpty() && !IsOutsideAnyPlane(child->mNodeBounds, inPlanes))
        child->FrustumWalk(inExcludedDonk, inPlanes, inFlags, outDonks);
}

bool ZUDynOctreeNode::CollectDonksInFrustum(ZOVisibleDonk* inExcludedDonk, const ZUArray<ZCFrustumPlane>& inPlanes,
                                            uint32 inFlags, ZUArray<ZOVisibleDonk*>& outDonks)
{
  const int32 before = outDonks.GetLength();
  FrustumWalk(inExcludedDonk, inPlanes, inFlags, outDonks);
  return outDonks.GetLength() > before;
}

// --- Collision shapes ---

bool ZUDynOctreeNode::CheckSphereOverlap(ZEEntity* inEntity, const ZCVector3& inCenter, float inRadius,
                                         uint32 inFlags, ZUArray<ZCHitRecord>& outHits)
{
  // A point or a negative radius finds nothing. Past this line the squared comparisons can rely on
  // a positive radius.
  if (inRadius <= 0.0f)
    return false;
  // The entity stands in the query as its main donk, which is excluded and whose owner then serves
  // as the filter entity.
  ZOVisibleDonk* excluded = inEntity ? ZFGetDonkOwnerMainDonk(inEntity) : nullptr;
  ZUArray<ZOVisibleDonk*> candidates;
  CollectDonksNearSphere(excluded, OwnerOf(excluded), inCenter, inRadius, inFlags, candidates);
  const bool draw = (inFlags & EQF_DebugDraw) != 0;
  const int32 before = outHits.GetLength();
  for (ZOVisibleDonk* donk : candidates)
  {
    const ZCCollisionShapeDescription* description = donk->GetCollisionShapeDescription();
    if (!description)
      continue;
    const ZCVector3& scale = donk->mOwner ? ZFGetDonkOwnerScale(donk->mOwner) : donk->mScale;
    bool overlaps = false;
    for (const ZCCollisionShapeSphere& sphere : description->mSpheres)
    {
      const ZCVector3 center = donk->mObjectToWorld.TransformPoint(sphere.mOrigin);
      // Radius 2 under scale (1,3,1) becomes 6; with a query radius of 4 the reach is 10, and a
      // centre exactly 10 away still overlaps.
      const float radius = sphere.mRadius * MaxComponent(scale);
      const float reach = radius + inRadius;
      overlaps = (center - inCenter).GetLengthSquared() <= reach * reach;
      if (draw)
        ZRDrawDebugSphere(center, radius, overlaps ? kDebugHitColor : kDebugNoHitColor, 10);
      // One overlapping shape settles the donk, so the remaining shapes are neither tested nor
      // drawn.
      if (overlaps)
        break;
    }
    if (!overlaps)
    {
      // Boxes are placed by the donk's position, its owner's rotation (or its own) and scale.
      const ZCEulerRot& rotation = donk->mOwner ? ZFGetDonkOwnerRotation(donk->mOwner) : donk->mRotation;
      const ZCVector3 location = donk->mObjectToWorld.GetTranslation();
      for (const ZCCollisionShapeBox& box : description->mBoxes)
      {
        const ZCVector3& d = box.mDimensions;
        // mDimensions holds half sizes: (1,2,3) makes a box 2 by 4 by 6 around its own centre,
        // which mOrigin and mRotation then place.
        const ZCBox3 local(-d.mX, -d.mY, -d.mZ, d.mX, d.mY, d.mZ);
        overlaps = local.IntersectsSphereTransformed(inCenter, inRadius, location, rotation, scale, box.mOrigin,
                                                     box.mRotation);
        if (draw)
        {
          ZCBox3 scaled;
          ZCVector3 unusedPoint;
          ZCMatrix boxToWorld;
          ZCMatrix unusedInverse;
          // Needed for drawing only; the overlap is already decided, and the outputs not drawn are
          // ignored.
          local.GetLocalFrame(inCenter, location, rotation, scale, box.mOrigin, box.mRotation, scaled, unusedPoint,
                              boxToWorld, unusedInverse);
          ZRDrawDebugOrientedBox(scaled.mMax, boxToWorld, overlaps ? kDebugHitColor : kDebugNoHitColor);
        }
        if (overlaps)
          break;
      }
    }
    if (overlaps)
      outHits.Append(MakeHit(donk, donk->mObjectToWorld.GetTranslation(), ZCVector3(0.0f, 0.0f, 0.0f), 0.0f));
  }
  return outHits.GetLength() > before;
}

bool ZUDynOctreeNode::CollectConvexOverlaps(ZOVisibleDonk* inDonk, uint32 inFlags, ZUArray<ZCHitRecord>& outHits)
{
  if (!inDonk)
    return false;
  ZCCollisionShapeDescription* description = inDonk->GetCollisionShapeDescription();
  if (!description || description->IsEmpty())
    return false;
  // Taken only after the cheap rejections, so a donk without shapes never claims the shared list.
  ZCHolderScope scope(sHitDonksHolder, "CollectConvexOverlaps", "gBroadphaseHitDonks");
  if (!scope.mHeld)
    return false;
  ZCBox3 worldBox = inDonk->GetLocalBoundingBox();
  worldBox.Transform(inDonk->mObjectToWorld);
  gBroadphaseHitDonks.Reset();
  if (!CollectDonksInBox(inDonk, worldBox, inFlags, gBroadphaseHitDonks))
    return false;

  ZUArray<ZCCollisionShapeBase*> ownShapes;
  description->GetAllShapes(ownShapes);
  ZUArray<ZCCollisionShapeBase*> candidateShapes;
  const ZCVector3 initialDirection(1.0f, 0.0f, 0.0f);
  const int32 before = outHits.GetLength();
  ZEEntity* owner = inDonk->mOwner;
  for (ZOVisibleDonk* candidate : gBroadphaseHitDonks)
  {
    if (HasHitOnDonk(outHits, candidate))
      continue;
    // Stricter than PassesFilter: both donks need an owner and both owners must agree, whatever
    // the flags. An ownerless inDonk therefore yields no hits.
    if (!owner || !ZFDonkOwnerShouldCollideWith(owner, candidate, inFlags) || !candidate->mOwner ||
        !ZFDonkOwnerShouldCollideWith(candidate->mOwner, inDonk, inFlags))
      continue;
    candidateShapes.Reset();
    candidate->GetAllCollisionShapes(candidateShapes);
    bool found = false;
    // The found flag ends the outer loop once the inner one breaks, so a candidate is recorded
    // once however many shape pairs meet.
    for (int32 i = 0; i < ownShapes.GetLength() && !found; ++i)
      for (ZCCollisionShapeBase* other : candidateShapes)
        if (ZFConvexShapesIntersect(initialDirection, inDonk->mObjectToWorld, *ownShapes[i],
                                    candidate->mObjectToWorld, *other))
        {
          found = true;
          break;
        }
    if (found)
      outHits.Append(MakeHit(candidate, ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f), 0.0f));
  }
  return outHits.GetLength() > before;
}

bool ZUDynOctreeNode::CollectDonksOverlappingShape(ZOVisibleDonk* inDonk, ZCCollisionShapeBase* inShape,
                                                   const ZCMatrix& inShapeToWorld, uint32 inFlags,
                                                   ZUArray<ZCHitRecord>& outHits)
{
  if (!inShape)
    return false;
  ZCHolderScope scope(sHitDonksHolder, "CollectDonksOverlappingShape", "gBroadphaseHitDonks");
  if (!scope.mHeld)
    return false;
  ZCMatrix placed;
  // Joins the shape's offset within its body to the body's placement, for finding candidates. The
  // convex test further down is given inShapeToWorld, just as candidates are given their
  // mObjectToWorld.
  placed.SetToProduct(inShapeToWorld, inShape->GetElementTransform());
  gBroadphaseHitDonks.Reset();
  switch (inShape->mType)
  {
    case ECSK_Box:
    {
      ZCBox3 box;
      inShape->GetLocalBounds(box);
      box.Transform(placed);
      CollectDonksInBox(inDonk, box, inFlags, gBroadphaseHitDonks);
      break;
    }
    case ECSK_ConvexMesh:
    {
      // The bounds of the hull's points carried to the world.
      const ZUArray<ZCVector3>& verts = static_cast<ZCCollisionShapeConvexMesh*>(inShape)->mVerts;
      ZUArray<ZCVector3> worldVerts;
      for (const ZCVector3& vert : verts)
        worldVerts.Append(placed.TransformPoint(vert));
      ZCBox3 box(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
      box.SetToBoundPoints(worldVerts, true);
      CollectDonksInBox(inDonk, box, inFlags, gBroadphaseHitDonks);
      break;
    }
    case ECSK_Sphere:
    {
      // The largest absolute scale makes the search sphere cover uneven scaling: radius 3 under
      // scale (-2,1,1) searches with 6.
      const float radius =
          static_cast<ZCCollisionShapeSphere*>(inShape)->mRadius * inShapeToWorld.GetScale().GetMaxAbsComponent();
      CollectDonksNearSphere(inDonk, OwnerOf(inDonk), placed.GetTranslation(), radius, inFlags, gBroadphaseHitDonks);
      break;
    }
    default:
      // Other shape kinds find nothing; the scope still releases the list.
      return false;
  }
  if (gBroadphaseHitDonks.IsEmpty())
    return false;

  // Reused by every call; only this query fills it, under the same holder.
  static ZUArray<ZCCollisionShapeBase*> sShapes;
  const ZCVector3 initialDirection(1.0f, 0.0f, 0.0f);
  const int32 before = outHits.GetLength();
  for (ZOVisibleDonk* candidate : gBroadphaseHitDonks)
  {
    if (HasHitOnDonk(outHits, candidate))
      continue;
    // With this flag, candidates of other classes are dropped before their shapes are gathered.
    if ((inFlags & EQF_RigidMeshOnly) && !candidate->IsOfClass(ZORigidMeshDonk::sClass))
      continue;
    sShapes.Reset();
    candidate->GetAllCollisionShapes(sShapes);
    for (ZCCollisionShapeBase* other : sShapes)
      if (ZFConvexShapesIntersect(initialDirection, inShapeToWorld, *inShape, candidate->mObjectToWorld, *other))
      {
        outHits.Append(MakeHit(candidate, ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f), 0.0f));
        break;
      }
  }
  // Empties the static list so it does not keep pointers to candidates' shapes after the query.
  sShapes.Reset();
  return outHits.GetLength() > before;
}

// --- Per frame ---

void ZFUpdateBroadphaseCapacity()
{
  // Sees the length the last user left behind, not the largest of the frame.
  const int32 count = gBroadphaseHitDonks.GetLength();
  const bool rose = count > sMaxBroadphaseHitDonkCount;
  if (rose)
    sMaxBroadphaseHitDonkCount = count;
  // The maximum is at least the current length, so no entries are cut off. From a maximum of 120,
  // a count of 150 raises both to 150 and is logged; a later count of 40 keeps 150, and a capacity
  // that has grown past it is trimmed back.
  if (gBroadphaseHitDonks.GetCapacity() != sMaxBroadphaseHitDonkCount)
    gBroadphaseHitDonks.SetCapacity(sMaxBroadphaseHitDonkCount);
  if (rose)
    ZFPrintf(gTextWriter, u"sMaxBroadphaseHitDonkCount: %d", sMaxBroadphaseHitDonkCount);
}
