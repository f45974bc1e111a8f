// The dynamic octree of the world's donks. Until the collision module brings the real tree, the
// root is one node that lists every donk in the world, with eight null children; queries walk
// that list.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZarnithTypes.h"

struct ZCBox3;
class ZOVisibleDonk;

class ZUDynOctreeNode
{
public:
  ZUDynOctreeNode();

  // Appends every donk of this node and its children whose world box meets inBox, skipping
  // donks with any of inSkipFlags in their mSkipFlags and inExcludedDonk.
  void CollectDonksInBox(const ZCBox3& inBox, uint32 inSkipFlags, const ZOVisibleDonk* inExcludedDonk,
                         ZUArray<ZOVisibleDonk*>& outDonks) const;

  ZUArray<ZOVisibleDonk*> mDonks;
  ZUDynOctreeNode* mChildren[8];

  static ZUDynOctreeNode* sRootOctree;
};

// Creates the root node (start-up).
void ZFCreateOctree();
// Deletes it again (engine shutdown); nothing when there is none. Donks still listed are no
// longer in the world.
void ZFDestroyOctree();
// Grows the broad-phase hit buffer to the largest hit count seen so far (engine tick).
void ZFUpdateBroadphaseHitBuffer();
// True when inNode and, recursively, all its children hold no donks; a null node is empty.
bool ZFIsOctreeEmpty(ZUDynOctreeNode* inNode);
