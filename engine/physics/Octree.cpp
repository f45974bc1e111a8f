#include "engine/physics/Octree.h"

ZUDynOctreeNode* ZUDynOctreeNode::sRootOctree = nullptr;

void ZFCreateOctree()
{
  if (!ZUDynOctreeNode::sRootOctree)
    ZUDynOctreeNode::sRootOctree = new ZUDynOctreeNode;
}

void ZFDestroyOctree()
{
  delete ZUDynOctreeNode::sRootOctree;
  ZUDynOctreeNode::sRootOctree = nullptr;
}

// No query records hits yet, so the largest count seen stays 0.
void ZFUpdateBroadphaseHitBuffer()
{
}
