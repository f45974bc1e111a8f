// What the broadphase queries (the query operations of ZUDynOctreeNode, engine/physics/Octree.h,
// defined in Broadphase.cpp) share with their callers: the query flags, the frustum plane record
// and the shared candidate array that the engine trims once per frame.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/math/FrustumPlane.h"
#include "foundation/math/ZarnithMath.h"

class ZOVisibleDonk;

// The SHOW SWEEPS switch: the sweeps add debug drawing (EQF_DebugDraw) while it is set.
extern int32 gDrawSweeps;

// Query flags (one word passed to every query).
constexpr uint32 EQF_Line = 0x1;              // LineCheckFirst: world boxes only, nearest hit
constexpr uint32 EQF_RigidMeshOnly = 0x2;     // CollectDonksOverlappingShape: rigid-mesh donks
constexpr uint32 EQF_DebugDraw = 0x10;        // CheckSphereOverlap draws what it tests
constexpr uint32 EQF_MovementColliding = 0x20;  // movement-colliding donks only, filter applies
constexpr uint32 EQF_SweptBoxes = 0x80;       // box walk: boxes swept by the owner's velocity
// The flag bits matched against a donk's mSkipFlags.
constexpr uint32 EQF_SkipMask = 0x262;


// The shared candidate array of LineCheckBoxes, CollectConvexOverlaps and
// CollectDonksOverlappingShape, and the most it ever held.
extern ZUArray<ZOVisibleDonk*> gBroadphaseHitDonks;
extern int32 sMaxBroadphaseHitDonkCount;
// Once per frame: keeps gBroadphaseHitDonks' capacity at its high-water mark.
void ZFUpdateBroadphaseCapacity();
