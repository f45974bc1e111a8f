// The dynamic octree of the world's donks. Until donks exist the root holds none, and the
// broad-phase hit buffer never has to grow.
#pragma once

#include "foundation/core/ZarnithTypes.h"

class ZUDynOctreeNode
{
public:
  static ZUDynOctreeNode* sRootOctree;
};

// Creates the root node (start-up).
void ZFCreateOctree();
// Deletes it again (engine shutdown); nothing when there is none.
void ZFDestroyOctree();
// Grows the broad-phase hit buffer to the largest hit count seen so far (engine tick).
void ZFUpdateBroadphaseHitBuffer();
