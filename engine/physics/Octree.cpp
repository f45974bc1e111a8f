#include "engine/physics/Octree.h"

#include "engine/mesh/Donks.h"
#include "foundation/math/Geometry.h"

ZUDynOctreeNode* ZUDynOctreeNode::sRootOctree = nullptr;

ZUDynOctreeNode::ZUDynOctreeNode() : mChildren{}
{
}

void ZUDynOctreeNode::CollectDonksInBox(const ZCBox3& inBox, uint32 inSkipFlags,
                                        const ZOVisibleDonk* inExcludedDonk,
                                        ZUArray<ZOVisibleDonk*>& outDonks) const
{
  for (ZOVisibleDonk* donk : mDonks)
    if (donk != inExcludedDonk && !(donk->mSkipFlags & inSkipFlags) &&
        donk->mWorldSpaceBoundingBox.Intersects(inBox))
      outDonks.Append(donk);
  for (const ZUDynOctreeNode* child : mChildren)
    if (child)
      child->CollectDonksInBox(inBox, inSkipFlags, inExcludedDonk, outDonks);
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
