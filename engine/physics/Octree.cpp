// Placement in the octree: insertion, splitting (with its undo for clusters), re-placement after a
// move, the rebuild and the consistency check. The queries are in Broadphase.cpp.
//
// A split first collapses the node's subtree into its own list, so splitting a node that keeps
// receiving one cluster costs a walk of all its donks per insertion; that is the price of a
// split point that follows the donks.
#include "engine/physics/Octree.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/mesh/Donks.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/TextWriter.h"

ZREFL_DEFINE_RECORD(ZCSweepInfo, ZCSWEEPINFO_MEMBERS)

ZUDynOctreeNode* ZUDynOctreeNode::sRootOctree = nullptr;
ZISweepOverride* ZUDynOctreeNode::sSweepOverride = nullptr;
int sMaxDonksPerNode = 30;

namespace
{
constexpr float kSplitAllowanceFactor = 0.25f;

ZCBox3 RootBounds()
{
  return ZCBox3(-kOctreeRootExtent, -kOctreeRootExtent, -kOctreeRootExtent, kOctreeRootExtent,
                kOctreeRootExtent, kOctreeRootExtent);
}

// Shared by every split (main thread only).
ZUArray<int32> sSplitClasses;

int32 CountList(const ZCOctreeDonkListNode* inEntry)
{
  int32 count = 0;
  for (; inEntry; inEntry = inEntry->mNext)
    ++count;
  return count;
}

// Unlinks the donk's entry from inNode's list; null when it is not there.
ZCOctreeDonkListNode* Unlink(ZUDynOctreeNode* inNode, const ZOVisibleDonk* inDonk)
{
  inNode->DropOwnIndex();
  for (ZCOctreeDonkListNode** link = &inNode->mDonks; *link; link = &(*link)->mNext)
    if ((*link)->mDonk == inDonk)
    {
      ZCOctreeDonkListNode* entry = *link;
      *link = entry->mNext;
      entry->mNext = nullptr;
      return entry;
    }
  return nullptr;
}

void LinkAtHead(ZUDynOctreeNode* inNode, ZCOctreeDonkListNode* inEntry)
{
  inNode->DropOwnIndex();
  inEntry->mNext = inNode->mDonks;
  inNode->mDonks = inEntry;
  inEntry->mDonk->mOctreeNode = inNode;
}

// Takes every donk of the subtree into inNode's list, child 0 to 7, each child's list (already
// collapsed) in front of what the node held, and frees the children.
void CollapseChildren(ZUDynOctreeNode* inNode)
{
  if (!inNode->HasChildren())
    return;
  for (ZUDynOctreeNode*& child : inNode->mChildren)
  {
    CollapseChildren(child);
    if (ZCOctreeDonkListNode* head = child->mDonks)
    {
      ZCOctreeDonkListNode* tail = head;
      for (;; tail = tail->mNext)
      {
        tail->mDonk->mOctreeNode = inNode;
        if (!tail->mNext)
          break;
      }
      tail->mNext = inNode->mDonks;
      inNode->DropOwnIndex();
      inNode->mDonks = head;
      child->mDonks = nullptr;
    }
    delete child;
    child = nullptr;
  }
}

ZUDynOctreeNode* RootOf(ZUDynOctreeNode* inNode)
{
  while (inNode->mParent)
    inNode = inNode->mParent;
  return inNode;
}
}  // namespace

int32 ZFClassifyOctreeBox(const ZCBox3& inBox, const ZCVector3& inSplitPoint)
{
  int32 result = 0;
  if (!(inBox.mMin.mX > inSplitPoint.mX))
    result |= inBox.mMax.mX < inSplitPoint.mX ? 4 : 0x20;
  if (!(inBox.mMin.mY > inSplitPoint.mY))
    result |= inBox.mMax.mY < inSplitPoint.mY ? 2 : 0x10;
  if (!(inBox.mMin.mZ > inSplitPoint.mZ))
    result |= inBox.mMax.mZ < inSplitPoint.mZ ? 1 : 0x08;
  return result;
}

ZUDynOctreeNode::ZUDynOctreeNode()
    : mChildren{}, mParent(nullptr), mSplitPoint(0.0f, 0.0f, 0.0f), mNodeBounds(RootBounds()), mDonks(nullptr),
      mOwnIndex(nullptr), mWholeListWalks(0)
{
}

ZUDynOctreeNode::~ZUDynOctreeNode()
{
  DropOwnIndex();
  FreeChildren();
  while (mDonks)
  {
    ZCOctreeDonkListNode* entry = mDonks;
    mDonks = entry->mNext;
    entry->mDonk->mOctreeNode = nullptr;
    ZFFree(entry);
  }
}

void ZUDynOctreeNode::FreeChildren()
{
  for (ZUDynOctreeNode*& child : mChildren)
  {
    delete child;
    child = nullptr;
  }
}

void ZUDynOctreeNode::AddDonk(ZOVisibleDonk* inDonk)
{
  auto* entry = static_cast<ZCOctreeDonkListNode*>(ZFAlloc(sizeof(ZCOctreeDonkListNode), 8));
  entry->mDonk = inDonk;
  entry->mNext = nullptr;
  Insert(entry);
}

void ZUDynOctreeNode::RemoveDonk(ZOVisibleDonk* inDonk)
{
  ZCOctreeDonkListNode* entry = Unlink(this, inDonk);
  ZFAssert(entry);
  inDonk->mOctreeNode = nullptr;
  ZFFree(entry);
}

void ZUDynOctreeNode::ReplaceDonk(ZOVisibleDonk* inDonk)
{
  ZCOctreeDonkListNode* entry = Unlink(this, inDonk);
  ZFAssert(entry);
  if (!entry)
    return;
  inDonk->mOctreeNode = nullptr;
  RootOf(this)->Insert(entry);
}

void ZUDynOctreeNode::Insert(ZCOctreeDonkListNode* inEntry)
{
  ZUDynOctreeNode* node = this;
  // Interior nodes pass a fitting box down and keep a straddler; they never split here.
  while (node->HasChildren())
  {
    const int32 boxClass = ZFClassifyOctreeBox(inEntry->mDonk->mWorldSpaceBoundingBox, node->mSplitPoint);
    if (boxClass & 0x38)
    {
      LinkAtHead(node, inEntry);
      return;
    }
    node = node->mChildren[boxClass];
  }
  const int32 countBefore = CountList(node->mDonks);
  LinkAtHead(node, inEntry);
  if (countBefore > sMaxDonksPerNode)
    node->Split();
}

void ZUDynOctreeNode::Split()
{
  CollapseChildren(this);
  DropOwnIndex();

  const int32 count = CountList(mDonks);
  if (count == 0)
    return;

  // The split point follows the donks.
  ZCVector3 sum(0.0f, 0.0f, 0.0f);
  for (const ZCOctreeDonkListNode* entry = mDonks; entry; entry = entry->mNext)
    sum += entry->mDonk->mObjectToWorld.GetTranslation();
  const float n = static_cast<float>(count);
  mSplitPoint = ZCVector3(sum.mX / n, sum.mY / n, sum.mZ / n);

  sSplitClasses.Reset();
  int32 straddlers[3] = {0, 0, 0};
  for (const ZCOctreeDonkListNode* entry = mDonks; entry; entry = entry->mNext)
  {
    const int32 boxClass = ZFClassifyOctreeBox(entry->mDonk->mWorldSpaceBoundingBox, mSplitPoint);
    sSplitClasses.Append(boxClass);
    straddlers[0] += (boxClass & 0x20) ? 1 : 0;
    straddlers[1] += (boxClass & 0x10) ? 1 : 0;
    straddlers[2] += (boxClass & 0x08) ? 1 : 0;
  }

  const int32 allowance = static_cast<int32>(std::ceil(static_cast<float>(count) * kSplitAllowanceFactor));
  bool splitAxis[3] = {straddlers[0] <= allowance, straddlers[1] <= allowance, straddlers[2] <= allowance};
  if (!splitAxis[0] && !splitAxis[1] && !splitAxis[2])
  {
    const int32 sx = straddlers[0];
    const int32 sy = straddlers[1];
    const int32 sz = straddlers[2];
    if (sy <= sx && sy <= sz)
      splitAxis[1] = true;
    else if (sz <= sx && sz <= sy)
      splitAxis[2] = true;
    else
      splitAxis[0] = true;
  }

  // An unsplit axis: everything counts as upper there, and the lower children are flat.
  constexpr int32 kAxisBits[3] = {0x20 | 4, 0x10 | 2, 0x08 | 1};
  float* split[3] = {&mSplitPoint.mX, &mSplitPoint.mY, &mSplitPoint.mZ};
  const float nodeMin[3] = {mNodeBounds.mMin.mX, mNodeBounds.mMin.mY, mNodeBounds.mMin.mZ};
  int32 keepMask = 0x3F;
  for (int axis = 0; axis < 3; ++axis)
    if (!splitAxis[axis])
    {
      *split[axis] = nodeMin[axis];
      keepMask &= ~kAxisBits[axis];
    }

  for (int32 index = 0; index < 8; ++index)
  {
    ZUDynOctreeNode* child = new ZUDynOctreeNode;
    child->mParent = this;
    const ZCBox3& b = mNodeBounds;
    const ZCVector3& c = mSplitPoint;
    child->mNodeBounds = ZCBox3((index & 4) ? b.mMin.mX : c.mX, (index & 2) ? b.mMin.mY : c.mY,
                                (index & 1) ? b.mMin.mZ : c.mZ, (index & 4) ? c.mX : b.mMax.mX,
                                (index & 2) ? c.mY : b.mMax.mY, (index & 1) ? c.mZ : b.mMax.mZ);
    mChildren[index] = child;
  }

  int32 stayed = 0;
  int32 moved = 0;
  int32 firstTarget = -1;
  bool oneTarget = true;
  ZCOctreeDonkListNode** link = &mDonks;
  for (int32 i = 0; *link; ++i)
  {
    const int32 boxClass = sSplitClasses[i] & keepMask;
    ZCOctreeDonkListNode* entry = *link;
    if (boxClass & 0x38)
    {
      ++stayed;
      link = &entry->mNext;
      continue;
    }
    *link = entry->mNext;
    LinkAtHead(mChildren[boxClass], entry);
    ++moved;
    if (firstTarget == -1)
      firstTarget = boxClass;
    else if (firstTarget != boxClass)
      oneTarget = false;
  }
  sSplitClasses.Reset();

  if (stayed == 0 && oneTarget)
  {
    // Everything went to one child: splitting gained nothing.
    ZUDynOctreeNode* child = mChildren[firstTarget];
    DropOwnIndex();
    mDonks = child->mDonks;
    child->mDonks = nullptr;
    for (ZCOctreeDonkListNode* entry = mDonks; entry; entry = entry->mNext)
      entry->mDonk->mOctreeNode = this;
    FreeChildren();
    return;
  }
  if (moved == 0)
  {
    FreeChildren();
    return;
  }
  for (ZUDynOctreeNode* child : mChildren)
    if (CountList(child->mDonks) > sMaxDonksPerNode)
      child->Split();
}

void ZUDynOctreeNode::Rebuild()
{
  mNodeBounds = RootBounds();
  if (!ZFIsOctreeEmpty(this))
    Split();
}

void ZUDynOctreeNode::DebugDraw(const ZCMatrix& inMatrix, const ZCByteColor& inColor, bool inDrawDonkBoxes) const
{
  mNodeBounds.DebugDrawTransformed(inMatrix, inColor);
  if (inDrawDonkBoxes)
    for (const ZCOctreeDonkListNode* entry = mDonks; entry; entry = entry->mNext)
      entry->mDonk->mWorldSpaceBoundingBox.DebugDrawTransformed(inMatrix, inColor);
  if (HasChildren())
    for (const ZUDynOctreeNode* child : mChildren)
      child->DebugDraw(inMatrix, inColor, inDrawDonkBoxes);
}

// --- The own-list index ---
//
// Sorted by the boxes' minimum along the axis on which the listed donks spread most; a query
// takes the slots whose minimum lies within the widest box of its reach, tests the rest of that
// axis, and hands the survivors back in list order. A donk that moves inside its node is noted
// and tested from its current box; the view is dropped when the list changes or too many moved.

struct ZCOwnListIndex
{
  int32 mAxis = 0;
  float mMaxWidth = 0.0f;
  std::vector<float> mMin;
  std::vector<float> mMax;
  std::vector<int32> mPosition;
  std::vector<ZOVisibleDonk*> mDonks;
  std::vector<uint8> mMoved;
  std::vector<int32> mMovedSlots;
  std::unordered_map<const ZOVisibleDonk*, int32> mSlotOf;
};

namespace
{
// Whole scans of a long list before it gets its sorted view: a list that changes between walks
// (a sector loading into the root) never pays for one.
constexpr int32 kWholeWalksBeforeIndex = 4;

float AxisOf(const ZCVector3& inV, int32 inAxis)
{
  return inAxis == 0 ? inV.mX : inAxis == 1 ? inV.mY : inV.mZ;
}
}  // namespace

void ZUDynOctreeNode::DropOwnIndex()
{
  delete mOwnIndex;
  mOwnIndex = nullptr;
  mWholeListWalks = 0;
}

bool ZUDynOctreeNode::UseOwnIndex()
{
  if (mWholeListWalks < kWholeWalksBeforeIndex)
    return false;
  auto* index = new ZCOwnListIndex;
  std::vector<ZOVisibleDonk*> listed;
  for (const ZCOctreeDonkListNode* entry = mDonks; entry; entry = entry->mNext)
    listed.push_back(entry->mDonk);
  // The axis along which the boxes' centres spread most.
  float lowest[3] = {0.0f, 0.0f, 0.0f};
  float highest[3] = {0.0f, 0.0f, 0.0f};
  for (size_t i = 0; i < listed.size(); ++i)
    for (int32 axis = 0; axis < 3; ++axis)
    {
      const ZCBox3& box = listed[i]->mWorldSpaceBoundingBox;
      const float centre = (AxisOf(box.mMin, axis) + AxisOf(box.mMax, axis)) * 0.5f;
      lowest[axis] = i == 0 ? centre : std::min(lowest[axis], centre);
      highest[axis] = i == 0 ? centre : std::max(highest[axis], centre);
    }
  for (int32 axis = 1; axis < 3; ++axis)
    if (highest[axis] - lowest[axis] > highest[index->mAxis] - lowest[index->mAxis])
      index->mAxis = axis;
  std::vector<int32> order(listed.size());
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = int32(i);
  const int32 axis = index->mAxis;
  std::stable_sort(order.begin(), order.end(),
                   [&](int32 inA, int32 inB)
                   {
                     return AxisOf(listed[size_t(inA)]->mWorldSpaceBoundingBox.mMin, axis) <
                            AxisOf(listed[size_t(inB)]->mWorldSpaceBoundingBox.mMin, axis);
                   });
  for (int32 position : order)
  {
    ZOVisibleDonk* donk = listed[size_t(position)];
    const float low = AxisOf(donk->mWorldSpaceBoundingBox.mMin, axis);
    const float high = AxisOf(donk->mWorldSpaceBoundingBox.mMax, axis);
    index->mSlotOf[donk] = int32(index->mDonks.size());
    index->mMin.push_back(low);
    index->mMax.push_back(high);
    index->mPosition.push_back(position);
    index->mDonks.push_back(donk);
    index->mMaxWidth = std::max(index->mMaxWidth, high - low);
  }
  index->mMoved.assign(index->mDonks.size(), 0);
  mOwnIndex = index;
  return true;
}

void ZUDynOctreeNode::NoteMovedInOwnIndex(ZOVisibleDonk* inDonk)
{
  const auto found = mOwnIndex->mSlotOf.find(inDonk);
  if (found == mOwnIndex->mSlotOf.end())
    return;
  const int32 slot = found->second;
  if (mOwnIndex->mMoved[size_t(slot)])
    return;
  mOwnIndex->mMoved[size_t(slot)] = 1;
  mOwnIndex->mMovedSlots.push_back(slot);
  // Moved donks are tested one by one: past an eighth of the list the view is not worth it.
  if (mOwnIndex->mMovedSlots.size() * 8 > mOwnIndex->mDonks.size() + 64)
    DropOwnIndex();
}

void ZFOwnIndexCandidates(ZCOwnListIndex& ioIndex, const ZCBox3& inReach, ZUArray<ZOVisibleDonk*>& outDonks)
{
  const int32 axis = ioIndex.mAxis;
  const float reachLow = AxisOf(inReach.mMin, axis);
  const float reachHigh = AxisOf(inReach.mMax, axis);
  // A slot meets the reach only when its minimum lies within its width below the reach; the
  // margin covers the rounding of the widths.
  const float margin = 1e-3f + 1e-5f * (std::fabs(reachLow) + ioIndex.mMaxWidth);
  const float from = reachLow - ioIndex.mMaxWidth - margin;
  const size_t first = size_t(std::lower_bound(ioIndex.mMin.begin(), ioIndex.mMin.end(), from) - ioIndex.mMin.begin());
  static std::vector<std::pair<int32, ZOVisibleDonk*>> sFound;
  sFound.clear();
  for (size_t slot = first; slot < ioIndex.mMin.size() && ioIndex.mMin[slot] <= reachHigh; ++slot)
    if (!ioIndex.mMoved[slot] && ioIndex.mMax[slot] >= reachLow)
      sFound.emplace_back(ioIndex.mPosition[slot], ioIndex.mDonks[slot]);
  for (int32 slot : ioIndex.mMovedSlots)
    sFound.emplace_back(ioIndex.mPosition[size_t(slot)], ioIndex.mDonks[size_t(slot)]);
  std::sort(sFound.begin(), sFound.end(),
            [](const std::pair<int32, ZOVisibleDonk*>& inA, const std::pair<int32, ZOVisibleDonk*>& inB)
            { return inA.first < inB.first; });
  for (const auto& found : sFound)
    outDonks.Append(found.second);
}

void ZFInitOctree()
{
  if (!ZUDynOctreeNode::sRootOctree)
    ZUDynOctreeNode::sRootOctree = new ZUDynOctreeNode;
}

void ZFDestroyOctree()
{
  delete ZUDynOctreeNode::sRootOctree;
  ZUDynOctreeNode::sRootOctree = nullptr;
}

bool ZFIsOctreeEmpty(ZUDynOctreeNode* inNode)
{
  if (!inNode)
    return true;
  if (inNode->mDonks)
    return false;
  if (inNode->HasChildren())
    for (ZUDynOctreeNode* child : inNode->mChildren)
      if (!ZFIsOctreeEmpty(child))
        return false;
  return true;
}

namespace
{
void CountOctreeErrors(const ZUDynOctreeNode* inNode, int32& ioUncontained, int32& ioFitsChild)
{
  for (const ZCOctreeDonkListNode* entry = inNode->mDonks; entry; entry = entry->mNext)
  {
    const ZCBox3& box = entry->mDonk->mWorldSpaceBoundingBox;
    if (!inNode->mNodeBounds.ContainsBox(box))
      ++ioUncontained;
    if (inNode->HasChildren())
      for (const ZUDynOctreeNode* child : inNode->mChildren)
        if (child->mNodeBounds.ContainsBox(box))
          ++ioFitsChild;
  }
  if (inNode->HasChildren())
    for (const ZUDynOctreeNode* child : inNode->mChildren)
      CountOctreeErrors(child, ioUncontained, ioFitsChild);
}
}  // namespace

bool ZFCheckOctree()
{
  int32 uncontained = 0;
  int32 fitsChild = 0;
  if (ZUDynOctreeNode::sRootOctree)
    CountOctreeErrors(ZUDynOctreeNode::sRootOctree, uncontained, fitsChild);
  if (uncontained > 0)
    ZFPrintf(gTextWriter, u"Octree warning: %d donks in the octree are not fully contained within their nodes!",
             uncontained);
  if (fitsChild > 0)
    ZFPrintf(gTextWriter, u"Octree warning: %d donks in the octree can fit in children of their current nodes!",
             fitsChild);
  const bool found = uncontained > 0 || fitsChild > 0;
  ZFPrintf(gTextWriter, found ? u"Found errors in octree" : u"Found no errors in octree");
  return found;
}
