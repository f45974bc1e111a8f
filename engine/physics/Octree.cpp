#include "engine/physics/Octree.h"

#include <algorithm>

#include "engine/mesh/DonkOwner.h"
#include "engine/mesh/Donks.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/math/Geometry.h"

ZUDynOctreeNode* ZUDynOctreeNode::sRootOctree = nullptr;
ZISweepOverride* ZUDynOctreeNode::sSweepOverride = nullptr;

namespace
{
// A donk takes part in a query unless it shares a skip bit with the query or belongs to the
// querying entity.
bool IsSkipped(const ZOVisibleDonk* inDonk, uint32 inFlags, const ZEEntity* inQueryOwner)
{
  if (inDonk->mSkipFlags & inFlags & ~(EQF_Line | EQF_DebugDraw))
    return true;
  return inQueryOwner && inDonk->mOwner == inQueryOwner;
}

// A hit blocks movement when its donk or its owner blocks and the owner agrees for that donk.
bool IsMovementBlocking(ZOVisibleDonk* inDonk)
{
  ZEEntity* owner = inDonk->mOwner;
  if (!inDonk->mIsMovementBlocking && !(owner && ZFCanDonkOwnerBlock(owner)))
    return false;
  return !owner || ZFShouldDonkOwnerBlock(owner, inDonk);
}

ZCHitRecord MakeHit(ZOVisibleDonk* inDonk, const ZCVector3& inLocation, const ZCVector3& inNormal, float inT)
{
  ZCHitRecord hit;
  hit.mHitDonk = inDonk;
  hit.mLocation = inLocation;
  hit.mNormal = inNormal;
  hit.mTParam = inT;
  hit.mBoneIndex = -1;
  return hit;
}

// Sorts the hits by time and points at the first blocking one.
bool FinishSweep(ZCSweepInfo& ioSweep)
{
  ZCHitRecord* hits = ioSweep.mHits.GetBasePtr();
  std::stable_sort(hits, hits + ioSweep.mHits.GetLength(),
                   [](const ZCHitRecord& inA, const ZCHitRecord& inB) { return inA.mTParam < inB.mTParam; });
  ioSweep.mFirstMovementBlockingHit = nullptr;
  for (ZCHitRecord& hit : ioSweep.mHits)
    if (IsMovementBlocking(static_cast<ZOVisibleDonk*>(hit.mHitDonk)))
    {
      ioSweep.mFirstMovementBlockingHit = &hit;
      break;
    }
  return !ioSweep.mHits.IsEmpty();
}

void DrawSweep(const ZCSweepInfo& inSweep, const ZCBox3& inStartBox, uint32 inFlags)
{
  if (!(inFlags & EQF_DebugDraw))
    return;
  const ZCByteColor color(255, 255, 0, 255);
  ZRDrawDebugLine(inSweep.mCurLocation, inSweep.mCurLocation + inSweep.mDeltaMove, color);
  ZRDrawDebugBox(inStartBox.mMin, inStartBox.mMax, color);
}

}  // namespace

ZUDynOctreeNode::ZUDynOctreeNode() : mChildren{}
{
}

void ZUDynOctreeNode::CollectDonksInBox(const ZCBox3& inBox, uint32 inSkipFlags,
                                        const ZOVisibleDonk* inExcludedDonk,
                                        ZUArray<ZOVisibleDonk*>& outDonks) const
{
  const ZEEntity* owner = inExcludedDonk ? inExcludedDonk->mOwner : nullptr;
  for (ZOVisibleDonk* donk : mDonks)
    if (donk != inExcludedDonk && !IsSkipped(donk, inSkipFlags, owner) &&
        donk->mWorldSpaceBoundingBox.Intersects(inBox))
      outDonks.Append(donk);
  for (const ZUDynOctreeNode* child : mChildren)
    if (child)
      child->CollectDonksInBox(inBox, inSkipFlags, inExcludedDonk, outDonks);
}

void ZUDynOctreeNode::CollectDonksInSphere(const ZCVector3& inCenter, float inRadius, uint32 inSkipFlags,
                                           const ZOVisibleDonk* inExcludedDonk,
                                           ZUArray<ZOVisibleDonk*>& outDonks) const
{
  if (inSkipFlags & EQF_DebugDraw)
    ZRDrawDebugBox(ZCBox3(inCenter, inRadius).mMin, ZCBox3(inCenter, inRadius).mMax,
                   ZCByteColor(255, 255, 0, 255));
  const ZEEntity* owner = inExcludedDonk ? inExcludedDonk->mOwner : nullptr;
  for (ZOVisibleDonk* donk : mDonks)
    if (donk != inExcludedDonk && !IsSkipped(donk, inSkipFlags, owner) &&
        donk->mWorldSpaceBoundingBox.IntersectsSphere(inCenter, inRadius))
      outDonks.Append(donk);
  for (const ZUDynOctreeNode* child : mChildren)
    if (child)
      child->CollectDonksInSphere(inCenter, inRadius, inSkipFlags & ~EQF_DebugDraw, inExcludedDonk, outDonks);
}

bool ZUDynOctreeNode::SweepShape(int32 inShapeKind, ZCSweepInfo& ioSweep, uint32 inFlags) const
{
  if (sSweepOverride)
    return sSweepOverride->Sweep(inShapeKind, ioSweep, inFlags);
  ioSweep.mHits.Reset();
  ioSweep.mFirstMovementBlockingHit = nullptr;
  const ZCVector3 zero(0.0f, 0.0f, 0.0f);
  const bool isSphere = inShapeKind == ESSK_Sphere;
  const ZCBox3 startBox = isSphere ? ZCBox3(ioSweep.mCurLocation, ioSweep.mRadius) : ioSweep.mBox;
  ZCBox3 bounds;
  startBox.GetSweptBox(bounds, ioSweep.mDeltaMove);
  DrawSweep(ioSweep, startBox, inFlags);
  // The mover's own donks never stop it.
  ZUArray<ZOVisibleDonk*> donks;
  CollectDonksInBox(bounds, inFlags, ioSweep.mMainDonk, donks);
  for (ZOVisibleDonk* donk : donks)
  {
    float t = 0.0f;
    ZCVector3 normal = zero;
    bool hit;
    if (isSphere)
    {
      hit = donk->mWorldSpaceBoundingBox.PerformSweptSphereCheck(ioSweep.mCurLocation, ioSweep.mRadius,
                                                                 ioSweep.mDeltaMove, 0.0f, t, normal, 1.0f);
    }
    else
    {
      ZCVector3 unused;
      hit = startBox.PerformSweptBoxCheck(ioSweep.mDeltaMove, donk->mWorldSpaceBoundingBox, zero, t, unused,
                                          normal);
    }
    if (hit && t >= 0.0f && t <= 1.0f)
      ioSweep.mHits.Append(MakeHit(donk, ioSweep.mCurLocation + ioSweep.mDeltaMove * t, normal, t));
  }
  return FinishSweep(ioSweep);
}

bool ZUDynOctreeNode::SweepLineForHits(ZCSweepInfo& ioSweep, uint32 inFlags) const
{
  if (sSweepOverride)
    return sSweepOverride->Sweep(ESSK_Line, ioSweep, inFlags);
  ioSweep.mHits.Reset();
  ioSweep.mFirstMovementBlockingHit = nullptr;
  const ZCVector3 start = ioSweep.mCurLocation;
  const ZCVector3 end = start + ioSweep.mDeltaMove;
  ZCBox3 bounds(start, 0.0f);
  bounds.GetSweptBox(bounds, ioSweep.mDeltaMove);
  DrawSweep(ioSweep, ZCBox3(start, 0.0f), inFlags);
  // The mover's own donks never stop it.
  ZUArray<ZOVisibleDonk*> donks;
  CollectDonksInBox(bounds, inFlags, ioSweep.mMainDonk, donks);
  for (ZOVisibleDonk* donk : donks)
  {
    ZCVector3 point;
    ZCVector3 normal;
    float t = 0.0f;
    if (donk->mWorldSpaceBoundingBox.PerformAALineSegIntersectCheck(start, end, point, t, normal))
      ioSweep.mHits.Append(MakeHit(donk, point, normal, t));
  }
  return FinishSweep(ioSweep);
}

bool ZUDynOctreeNode::CheckSphereOverlap(ZEEntity* inEntity, const ZCVector3& inCenter, float inRadius,
                                         uint32 inFlags, ZUArray<ZCHitRecord>& ioHits) const
{
  if (inFlags & EQF_DebugDraw)
    ZRDrawDebugBox(ZCBox3(inCenter, inRadius).mMin, ZCBox3(inCenter, inRadius).mMax,
                   ZCByteColor(255, 255, 0, 255));
  bool found = false;
  for (ZOVisibleDonk* donk : mDonks)
  {
    if (IsSkipped(donk, inFlags, inEntity) ||
        !donk->mWorldSpaceBoundingBox.IntersectsSphere(inCenter, inRadius))
      continue;
    ioHits.Append(MakeHit(donk, inCenter, ZCVector3(0.0f, 0.0f, 0.0f), 0.0f));
    found = true;
  }
  for (const ZUDynOctreeNode* child : mChildren)
    if (child && child->CheckSphereOverlap(inEntity, inCenter, inRadius, inFlags, ioHits))
      found = true;
  return found;
}

void ZUDynOctreeNode::CollectDonksOverlappingShape(const ZOVisibleDonk* inDonk, const ZCBox3& inShape,
                                                   const ZCMatrix& inShapeToWorld, uint32 inFlags,
                                                   ZUArray<ZCHitRecord>& ioHits) const
{
  ZCBox3 worldBox = inShape;
  worldBox.Transform(inShapeToWorld);
  if (inFlags & EQF_DebugDraw)
    ZRDrawDebugBox(worldBox.mMin, worldBox.mMax, ZCByteColor(255, 255, 0, 255));
  ZUArray<ZOVisibleDonk*> donks;
  CollectDonksInBox(worldBox, inFlags, inDonk, donks);
  for (ZOVisibleDonk* donk : donks)
    ioHits.Append(MakeHit(donk, worldBox.GetCenter(), ZCVector3(0.0f, 0.0f, 0.0f), 0.0f));
}

void ZFCreateOctree()
{
  if (!ZUDynOctreeNode::sRootOctree)
    ZUDynOctreeNode::sRootOctree = new ZUDynOctreeNode;
}

void ZFDestroyOctree()
{
  // Donks still listed forget the node, so none points into freed memory.
  if (ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree)
    for (ZOVisibleDonk* donk : root->mDonks)
      donk->mOctreeNode = nullptr;
  delete ZUDynOctreeNode::sRootOctree;
  ZUDynOctreeNode::sRootOctree = nullptr;
}

// No query records hits yet, so the largest count seen stays 0.
void ZFUpdateBroadphaseHitBuffer()
{
}

bool ZFIsOctreeEmpty(ZUDynOctreeNode* inNode)
{
  if (!inNode)
    return true;
  if (!inNode->mDonks.IsEmpty())
    return false;
  for (ZUDynOctreeNode* child : inNode->mChildren)
    if (!ZFIsOctreeEmpty(child))
      return false;
  return true;
}
