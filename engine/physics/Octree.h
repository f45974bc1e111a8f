// The dynamic octree of the world's donks. Until the collision module brings the real tree, the
// root is one node that lists every donk in the world, with eight null children; queries walk
// that list by brute force with the foundation's box and sphere tests.
//
// Query flags: a donk is skipped when its mSkipFlags share a bit with the query flags, except
// the two bits that only steer the query: 0x10 draws it and 0x1 marks the line form. A query's
// own entity (the owner of the sweep's main donk, or the given entity) never hits itself.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/math/Geometry.h"
#include "foundation/math/IntersectionTests.h"

class ZEEntity;
class ZOVisibleDonk;

// Query-flag bits that never skip donks.
constexpr uint32 EQF_Line = 0x1;
constexpr uint32 EQF_DebugDraw = 0x10;

// Shape kinds of ZUDynOctreeNode::SweepShape.
enum ESweepShapeKind : int32
{
  ESSK_Box = 0,        // mBox, in world space at mCurLocation
  ESSK_Sphere = 1,     // mRadius around mCurLocation
  ESSK_RecordBox = 2,  // mBox as the caller took it from its main donk
  ESSK_Line = 3,       // only the sweep override sees this: SweepLineForHits
};

// One sweep through the world: the shape starts at mCurLocation and moves by mDeltaMove. The
// caller fills the shape; the query fills mHits (sorted by mTParam) and points
// mFirstMovementBlockingHit at the first of them that blocks movement, or null.
struct ZCSweepInfo
{
  ZOVisibleDonk* mMainDonk = nullptr;
  ZCVector3 mCurLocation = ZCVector3(0.0f, 0.0f, 0.0f);
  ZCVector3 mDeltaMove = ZCVector3(0.0f, 0.0f, 0.0f);
  float mDeltaTime = 0.0f;
  ZCBox3 mBox = ZCBox3(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  float mRadius = 0.0f;
  ZPBool mUseLocalTransforms = 0;
  ZCMatrix mShapeToWorld = ZCMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  float mMaxShapeToWorldScaleComponent = 1.0f;
  ZCHitRecord* mFirstMovementBlockingHit = nullptr;
  ZUArray<ZCHitRecord> mHits;
};

// A replacement for the sweeps, installed by tests to script exactly what a sweep finds. It gets
// the record as the mover built it and must leave it as a query would.
class ZISweepOverride
{
public:
  virtual ~ZISweepOverride() = default;
  // inShapeKind is an ESweepShapeKind (ESSK_Line for SweepLineForHits); answers whether
  // anything was hit.
  virtual bool Sweep(int32 inShapeKind, ZCSweepInfo& ioSweep, uint32 inFlags) = 0;
};

class ZUDynOctreeNode
{
public:
  ZUDynOctreeNode();

  // Appends every donk of this node and its children whose world box meets inBox, skipping
  // donks by the query flags, inExcludedDonk and the other donks of its owner.
  void CollectDonksInBox(const ZCBox3& inBox, uint32 inSkipFlags, const ZOVisibleDonk* inExcludedDonk,
                         ZUArray<ZOVisibleDonk*>& outDonks) const;

  // The same for the donks whose world box meets the sphere around inCenter.
  void CollectDonksInSphere(const ZCVector3& inCenter, float inRadius, uint32 inSkipFlags,
                            const ZOVisibleDonk* inExcludedDonk, ZUArray<ZOVisibleDonk*>& outDonks) const;

  // Sweeps the shape along ioSweep.mDeltaMove against every donk's world box; fills mHits and
  // mFirstMovementBlockingHit; answers whether anything was hit.
  bool SweepShape(int32 inShapeKind, ZCSweepInfo& ioSweep, uint32 inFlags) const;
  // The same for the segment from mCurLocation along mDeltaMove.
  bool SweepLineForHits(ZCSweepInfo& ioSweep, uint32 inFlags) const;
  // Appends a hit (t 0, at the centre) for every donk whose world box meets the sphere, not
  // counting inEntity's own; answers whether any did.
  bool CheckSphereOverlap(ZEEntity* inEntity, const ZCVector3& inCenter, float inRadius, uint32 inFlags,
                          ZUArray<ZCHitRecord>& ioHits) const;
  // Appends a hit (t 0, at the shape's centre) for every donk whose world box meets the box
  // inShape carried by inShapeToWorld, not counting inDonk and its owner's other donks.
  void CollectDonksOverlappingShape(const ZOVisibleDonk* inDonk, const ZCBox3& inShape,
                                    const ZCMatrix& inShapeToWorld, uint32 inFlags,
                                    ZUArray<ZCHitRecord>& ioHits) const;

  ZUArray<ZOVisibleDonk*> mDonks;
  ZUDynOctreeNode* mChildren[8];

  static ZUDynOctreeNode* sRootOctree;
  // When set, SweepShape and SweepLineForHits hand their work to it.
  static ZISweepOverride* sSweepOverride;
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
