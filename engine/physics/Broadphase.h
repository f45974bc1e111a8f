// The broadphase queries are operations of ZUDynOctreeNode (engine/physics/Octree.h); this
// header names what they share with the donks' owners.
#pragma once

#include "engine/physics/Octree.h"
