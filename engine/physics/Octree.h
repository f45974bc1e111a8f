// The loose octree of the world's donks. A node splits only when a leaf holds more than
// sMaxDonksPerNode donks; its split point is the mean position of what it holds, and an axis along
// which too many donks would straddle stays unsplit (the lower children are flat on it). A donk
// lives in the deepest node whose split planes it does not cross, so interior nodes hold the
// straddlers. Nodes never merge: removal and re-placement only edit one node's list.
//
// The queries that read the tree (Broadphase.cpp) are operations of the node too; so are the
// movement sweeps, which take their candidates from the box walk.
#pragma once

#include "engine/mesh/Donks.h"
#include "engine/physics/Broadphase.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/math/Geometry.h"
#include "foundation/math/IntersectionTests.h"

class ZEEntity;
class ZOVisibleDonk;
struct ZCCollisionShapeBase;
struct ZCMatrix;

// Shape kinds of ZUDynOctreeNode::SweepShape.
enum ESweepShapeKind : int32
{
  ESSK_Box = 0,         // mBox, in world space at mCurLocation
  ESSK_Sphere = 1,      // mRadius around mCurLocation
  ESSK_DonkShapes = 2,  // the main donk's own collision shapes; mBox bounds the start
  ESSK_RecordBox = ESSK_DonkShapes,
  ESSK_Line = 3,        // only the sweep override sees this: SweepLineForHits
};

// The first movement-blocking hit's t while there is none.
constexpr float kNoBlockingHitT = 262144.0f;

// One sweep through the world: the shape starts at mCurLocation and moves by mDeltaMove. The
// caller fills the shape; the query fills mHits (at most one hit per donk, in the order the
// candidates were found) and mFirstMovementBlockingHit (mHitDonk null and mTParam
// kNoBlockingHitT when nothing blocks).
//   mDeltaTime: 0 means the frame time.
//   mUseLocalTransforms: mCurLocation and mBox are in a shape space (mShapeToWorld, its inverse
//   mWorldToShape, its largest scale mMaxShapeToWorldScaleComponent); mDeltaMove stays in world
//   space.
#define ZCSWEEPINFO_MEMBERS(X)                                                        \
  X(Member, ZOVisibleDonk*, mMainDonk, ZREFL_CLASS(ZOVisibleDonk), 0x0)                  \
  X(Member, ZCVector3, mCurLocation, ZREFL_RECORD(ZCVector3), 0x0)                       \
  X(Member, ZCVector3, mDeltaMove, ZREFL_RECORD(ZCVector3), 0x0)                         \
  X(Member, float, mDeltaTime, ZREFL_PRIM(Float), 0x0)                                   \
  X(Member, ZCBox3, mBox, ZREFL_RECORD(ZCBox3), 0x0)                                     \
  X(Member, float, mRadius, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, ZPBool, mUseLocalTransforms, ZREFL_PRIM(Bool), 0x0)                          \
  X(Member, ZCMatrix, mShapeToWorld, ZREFL_RECORD(ZCMatrix), 0x0)                        \
  X(Member, ZCMatrix, mWorldToShape, ZREFL_RECORD(ZCMatrix), 0x0)                        \
  X(Member, float, mMaxShapeToWorldScaleComponent, ZREFL_PRIM(Float), 0x0)               \
  X(Member, ZCHitRecord, mFirstMovementBlockingHit, ZREFL_RECORD(ZCHitRecord), 0x0)      \
  X(Member, ZUArray<ZCHitRecord>, mHits, ZREFL_RECORD(ZCHitRecord), 0x0)

struct ZCSweepInfo
{
  ZCSweepInfo() : ZCSweepInfo(nullptr, ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f), 0.0f, 0) {}
  ZCSweepInfo(ZOVisibleDonk* inMainDonk, const ZCVector3& inCurLocation, const ZCVector3& inDeltaMove,
              float inDeltaTime, ZPBool inUseLocalTransforms)
      : mMainDonk(inMainDonk), mCurLocation(inCurLocation), mDeltaMove(inDeltaMove), mDeltaTime(inDeltaTime),
        mBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f), mRadius(0.0f), mUseLocalTransforms(inUseLocalTransforms),
        mShapeToWorld(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),
        mWorldToShape(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), mMaxShapeToWorldScaleComponent(1.0f),
        mFirstMovementBlockingHit(NoBlockingHit())
  {
  }

  // mFirstMovementBlockingHit: the nearest hit in mHits whose donk blocks movement (the donk's
  // mIsMovementBlocking, and no owner or the owner's mCanBlock). When further blocking hits lie
  // within 0.01 of travel behind it, its normal is the normalised sum of theirs.
  void UpdateFirstMovementBlockingHit();
  bool HasBlockingHit() const { return mFirstMovementBlockingHit.mHitDonk != nullptr; }
  static ZCHitRecord NoBlockingHit()
  {
    ZCHitRecord hit = {};
    hit.mTParam = kNoBlockingHitT;
    return hit;
  }

  ZREFL_DECLARE_MEMBERS(ZCSWEEPINFO_MEMBERS)

  ZREFL_REFLECTED_RECORD(ZCSweepInfo)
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

// One entry of a node's donk list (engine memory manager).
struct ZCOctreeDonkListNode
{
  ZOVisibleDonk* mDonk;
  ZCOctreeDonkListNode* mNext;
};

// The most donks a leaf holds without splitting.
extern int sMaxDonksPerNode;

// The root's box.
constexpr float kOctreeRootExtent = 262144.0f;

// A node's own list filed in a grid (Octree.cpp), for the box and sphere walks: a node that
// keeps many straddlers (the root of a flat sector keeps a tenth of all its donks) is otherwise
// scanned whole by every query that visits it.
struct ZCOwnListIndex;

class ZUDynOctreeNode
{
public:
  ZUDynOctreeNode();
  // Frees the children and the list entries; the donks listed are no longer in the world.
  ~ZUDynOctreeNode();
  ZUDynOctreeNode(const ZUDynOctreeNode&) = delete;
  ZUDynOctreeNode& operator=(const ZUDynOctreeNode&) = delete;

  bool HasChildren() const { return mChildren[0] != nullptr; }
  // Holds donks or has children: the queries descend only into such nodes.
  bool IsNonEmpty() const { return mDonks != nullptr || HasChildren(); }

  // --- Placement (Octree.cpp) ---

  // Puts the donk into this tree (called on the root).
  void AddDonk(ZOVisibleDonk* inDonk);
  // Takes the donk out of this node's list (called on the donk's node).
  void RemoveDonk(ZOVisibleDonk* inDonk);
  // After the donk's world box changed: re-placed from the root unless this node still holds it.
  // The common case (still inside) is inline: every moving donk asks every frame.
  void UpdateDonk(ZOVisibleDonk* inDonk)
  {
    if (!mNodeBounds.ContainsBox(inDonk->mWorldSpaceBoundingBox))
      ReplaceDonk(inDonk);
    else if (mOwnIndex)
      NoteMovedInOwnIndex(inDonk);
  }
  // Takes the donk out of this node and inserts it again from the root.
  void ReplaceDonk(ZOVisibleDonk* inDonk);
  void Insert(ZCOctreeDonkListNode* inEntry);
  void Split();
  // Root bounds back to the full box; a populated tree is collapsed and split afresh.
  void Rebuild();
  void DebugDraw(const ZCMatrix& inMatrix, const ZCByteColor& inColor, bool inDrawDonkBoxes) const;

  // --- Queries (Broadphase.cpp); results are appended, never cleared ---

  void CollectDonksInSphere(ZOVisibleDonk* inExcludedDonk, ZEEntity* inFilterEntity, const ZCVector3& inCenter,
                            float inRadius, uint32 inFlags, ZUArray<ZOVisibleDonk*>& outDonks);
  bool CollectDonksInBox(ZOVisibleDonk* inExcludedDonk, const ZCBox3& inBox, uint32 inFlags,
                         ZUArray<ZOVisibleDonk*>& outDonks);
  bool CollectDonksAlongSegment(ZOVisibleDonk* inExcludedDonk, const ZCVector3& inStart, const ZCVector3& inEnd,
                                uint32 inFlags, ZUArray<ZOVisibleDonk*>& outDonks);
  bool LineCheckAny(ZOVisibleDonk* inExcludedDonk, const ZCVector3& inStart, const ZCVector3& inEnd,
                    uint32 inFlags, ZCHitRecord& outHit);
  bool LineCheckAll(ZOVisibleDonk* inExcludedDonk, const ZCVector3& inStart, const ZCVector3& inEnd,
                    uint32 inFlags, ZUArray<ZCHitRecord>& outHits);
  bool LineCheckBoxes(ZOVisibleDonk* inExcludedDonk, const ZCVector3& inStart, const ZCVector3& inEnd,
                      uint32 inFlags, ZUArray<ZCHitRecord>& outHits);
  bool LineCheckFirst(ZOVisibleDonk* inExcludedDonk, const ZCVector3& inStart, const ZCVector3& inEnd,
                      uint32 inFlags, ZCHitRecord& outHit);
  void CollectDonksNearSphere(ZOVisibleDonk* inExcludedDonk, ZEEntity* inFilterEntity, const ZCVector3& inCenter,
                              float inRadius, uint32 inFlags, ZUArray<ZOVisibleDonk*>& outDonks);
  bool CollectDonksNearSphere(ZOVisibleDonk* inExcludedDonk, const ZCVector3& inCenter, float inRadius,
                              uint32 inFlags, ZUArray<ZOVisibleDonk*>& outDonks);
  bool SphereCheckAll(ZOVisibleDonk* inExcludedDonk, const ZCVector3& inCenter, float inRadius, uint32 inFlags,
                      ZUArray<ZCHitRecord>& outHits);
  bool CollectDonksInCone(ZOVisibleDonk* inExcludedDonk, const ZCVector3& inApex, float inLength,
                          const ZCVector3& inDirection, float inHalfAngle, uint32 inFlags,
                          ZUArray<ZOVisibleDonk*>& outDonks);
  bool CollectDonksInFrustum(ZOVisibleDonk* inExcludedDonk, const ZUArray<ZCFrustumPlane>& inPlanes,
                             uint32 inFlags, ZUArray<ZOVisibleDonk*>& outDonks);
  bool CheckSphereOverlap(ZEEntity* inEntity, const ZCVector3& inCenter, float inRadius, uint32 inFlags,
                          ZUArray<ZCHitRecord>& outHits);
  bool CollectConvexOverlaps(ZOVisibleDonk* inDonk, uint32 inFlags, ZUArray<ZCHitRecord>& outHits);
  bool CollectDonksOverlappingShape(ZOVisibleDonk* inDonk, ZCCollisionShapeBase* inShape,
                                    const ZCMatrix& inShapeToWorld, uint32 inFlags, ZUArray<ZCHitRecord>& outHits);

  // Movement sweeps (engine/mesh/RigidMeshCollision.cpp): candidates from the box walk, each
  // asked for its own sweep of the shape (ESweepShapeKind); fills mHits and
  // mFirstMovementBlockingHit; answers whether anything was hit.
  bool SweepShape(int32 inShapeKind, ZCSweepInfo& ioSweep, uint32 inFlags);
  // The segment from mCurLocation along mDeltaMove through LineCheckAll; a zero move hits nothing.
  bool SweepLineForHits(ZCSweepInfo& ioSweep, uint32 inFlags);
  // One sphere or box sweep from inStart by inMove (frame time, world space); outHit gets the
  // first movement-blocking hit (mHitDonk null when none); answers whether anything was hit.
  bool SweepSphere(ZOVisibleDonk* inMainDonk, const ZCVector3& inStart, float inRadius, const ZCVector3& inMove,
                   uint32 inFlags, ZCHitRecord& outHit);
  bool SweepBox(ZOVisibleDonk* inMainDonk, const ZCVector3& inStart, const ZCBox3& inBox, const ZCVector3& inMove,
                uint32 inFlags, ZCHitRecord& outHit);

  ZUDynOctreeNode* mChildren[8];
  ZUDynOctreeNode* mParent;
  ZCVector3 mSplitPoint;
  ZCBox3 mNodeBounds;
  ZCOctreeDonkListNode* mDonks;
  // The length of mDonks, kept by every link and unlink: a leaf counts its list on each insertion.
  int32 mDonkCount;
  // The grid view of mDonks (null until walks ask for it; dropped when the list changes) and
  // how many walks scanned the list whole since it last changed.
  ZCOwnListIndex* mOwnIndex;
  int32 mWholeListWalks;

  static ZUDynOctreeNode* sRootOctree;
  // When set, SweepShape and SweepLineForHits hand their work to it.
  static ZISweepOverride* sSweepOverride;

  // The list changed: the grid view goes (Octree.cpp).
  void DropOwnIndex();

private:
  void FreeChildren();
  void NoteMovedInOwnIndex(ZOVisibleDonk* inDonk);
  // The walks' own-list step: appends to outDonks, in list order, the donks whose world box
  // meets inBox on every axis (touching counts) and that inAccept takes, then passes the filter.
  // Through the grid view when there is one (built after a few whole scans of an unchanged list).
  template <class TAccept, class TFilter>
  void WalkOwnList(const ZCBox3& inReach, TAccept inAccept, TFilter inFilter, ZUArray<ZOVisibleDonk*>& outDonks);
  bool UseOwnIndex();
  void BoxWalk();
  void SphereWalk(ZOVisibleDonk* inExcludedDonk, ZEEntity* inFilterEntity, const ZCVector3& inCenter,
                  float inRadiusSquared, uint32 inFlags, ZUArray<ZOVisibleDonk*>& outDonks);
  void NearSphereWalk(ZOVisibleDonk* inExcludedDonk, ZEEntity* inFilterEntity, const ZCVector3& inCenter,
                      float inRadius, uint32 inFlags, ZUArray<ZOVisibleDonk*>& outDonks);
  bool FirstHitWalk(ZOVisibleDonk* inExcludedDonk, const ZCVector3& inStart, const ZCVector3& inEnd,
                    uint32 inFlags, ZCHitRecord& outHit);
  void ConeWalk(ZOVisibleDonk* inExcludedDonk, const ZCCone& inCone, uint32 inFlags,
                ZUArray<ZOVisibleDonk*>& outDonks);
  void FrustumWalk(ZOVisibleDonk* inExcludedDonk, const ZUArray<ZCFrustumPlane>& inPlanes, uint32 inFlags,
                   ZUArray<ZOVisibleDonk*>& outDonks);
};

// Creates the root node (start-up).
void ZFInitOctree();
// Deletes it again (engine shutdown); nothing when there is none. Donks still listed are no
// longer in the world.
void ZFDestroyOctree();
// True when no donk is listed in inNode or below it; a null node is empty. Nodes never merge, so
// a tree that once split still has its children when every donk has left.
bool ZFIsOctreeEmpty(ZUDynOctreeNode* inNode);
// The "CHECKOCTREE" diagnostic: logs what it finds; answers whether it found errors.
bool ZFCheckOctree();

// The own-list index's part for the walks (Octree.cpp): the list positions of the donks whose
// box may meet inReach (every donk that does, and a few that do not), in list order.
void ZFOwnIndexCandidates(ZCOwnListIndex& ioIndex, const ZCBox3& inReach, ZUArray<ZOVisibleDonk*>& outDonks);
// A short list's view is its entries side by side, in list order, each with its donk's world box
// as it stands (a move inside the node rewrites it): a walk reads them in one run instead of
// chasing the list and every donk.
struct ZCOwnListRow
{
  ZCBox3 mBox;
  ZOVisibleDonk* mDonk;
};
// False for a long list's grid view.
bool ZFOwnListRows(const ZCOwnListIndex& inIndex, const ZCOwnListRow*& outRows, int32& outCount);
// The candidate lists of the walks through grid views, one per walk still running (a filter may,
// against the rules, start another walk), kept between queries so that a walk does not allocate.
ZUArray<ZOVisibleDonk*>& ZFTakeOwnIndexScratch();
void ZFGiveBackOwnIndexScratch();
// Lists at least this long get a grid view after a few whole scans: even a short list's boxes,
// side by side, cost fewer cache misses than a walk of its scattered entries and donks.
constexpr int32 kShortestIndexedList = 1;

template <class TAccept, class TFilter>
void ZUDynOctreeNode::WalkOwnList(const ZCBox3& inReach, TAccept inAccept, TFilter inFilter,
                                  ZUArray<ZOVisibleDonk*>& outDonks)
{
  if (mOwnIndex || UseOwnIndex())
  {
    const ZCOwnListRow* rows = nullptr;
    int32 rowCount = 0;
    if (ZFOwnListRows(*mOwnIndex, rows, rowCount))
    {
      for (const ZCOwnListRow* row = rows; row != rows + rowCount; ++row)
        if (row->mBox.Intersects(inReach) && inAccept(row->mDonk) && inFilter(row->mDonk))
          outDonks.Append(row->mDonk);
      return;
    }
    ZUArray<ZOVisibleDonk*>& candidates = ZFTakeOwnIndexScratch();
    ZFOwnIndexCandidates(*mOwnIndex, inReach, candidates);
    for (ZOVisibleDonk* donk : candidates)
      if (inAccept(donk) && inFilter(donk))
        outDonks.Append(donk);
    ZFGiveBackOwnIndexScratch();
    return;
  }
  int32 count = 0;
  for (const ZCOctreeDonkListNode* entry = mDonks; entry; entry = entry->mNext, ++count)
    if (inAccept(entry->mDonk) && inFilter(entry->mDonk))
      outDonks.Append(entry->mDonk);
  if (count >= kShortestIndexedList)
    ++mWholeListWalks;
}

// Box classification of a world box against a split point: straddle bits 0x20/0x10/0x08
// (x/y/z), lower-half bits 4/2/1; fits a child when no bit of 0x38 is set.
int32 ZFClassifyOctreeBox(const ZCBox3& inBox, const ZCVector3& inSplitPoint);
