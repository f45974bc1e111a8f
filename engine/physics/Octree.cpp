// Placement in the octree: insertion, splitting (with its undo for clusters), re-placement after a
// move, the rebuild and the consistency check. The queries are in Broadphase.cpp.
//
// A split first collapses the node's subtree into its own list, so splitting a node that keeps
// receiving one cluster costs a walk of all its donks per insertion; that is the price of a
// split point that follows the donks.
#include "engine/physics/Octree.h"

#include <algorithm>
#include <cmath>
#include <deque>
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
      --inNode->mDonkCount;
      return entry;
    }
  return nullptr;
}

void LinkAtHead(ZUDynOctreeNode* inNode, ZCOctreeDonkListNode* inEntry)
{
  inNode->DropOwnIndex();
  inEntry->mNext = inNode->mDonks;
  inNode->mDonks = inEntry;
  ++inNode->mDonkCount;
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
      inNode->mDonkCount += child->mDonkCount;
      child->mDonks = nullptr;
      child->mDonkCount = 0;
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
      mDonkCount(0), mOwnIndex(nullptr), mWholeListWalks(0)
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
    --mDonkCount;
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
  const int32 countBefore = node->mDonkCount;
  LinkAtHead(node, inEntry);
  if (countBefore > sMaxDonksPerNode)
    node->Split();
}

void ZUDynOctreeNode::Split()
{
  CollapseChildren(this);
  DropOwnIndex();

  const int32 count = mDonkCount;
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
    --mDonkCount;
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
    mDonkCount = child->mDonkCount;
    child->mDonks = nullptr;
    child->mDonkCount = 0;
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
    if (child->mDonkCount > sMaxDonksPerNode)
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
// A short list (kMostRowsListed) gets rows: its donks and their boxes side by side in list order,
// a row rewritten when its donk moves inside the node. A longer one gets a grid:
// the listed donks in list order (a slot is a list position) with their boxes, filed in a uniform
// grid over the boxes' union: a query takes the slots filed in the cells its reach covers, tests
// their filed boxes, and hands the survivors back in slot order, which is list order. A box that
// would cover too many cells is tested by every query instead. A donk that moves inside its node
// is noted and tested from its current box; the view is dropped when the list changes or too many
// moved.

struct ZCOwnListIndex
{
  // A short list's whole view (nothing below is used then).
  std::vector<ZCOwnListRow> mRows;
  bool mLinear = false;

  std::vector<ZOVisibleDonk*> mDonks;
  std::vector<ZCBox3> mBoxes;
  std::vector<uint8> mMoved;
  std::vector<int32> mMovedSlots;
  std::unordered_map<const ZOVisibleDonk*, int32> mSlotOf;
  // A slot as filed: its box beside it, so that a query reads each cell in one run.
  struct ZCEntry
  {
    ZCBox3 mBox;
    int32 mSlot;
  };
  // The grid: cell (x, y, z) holds mCellEntries[mCellStart[c] .. mCellStart[c + 1]),
  // c = (x * ny + y) * nz + z.
  float mOrigin[3] = {0.0f, 0.0f, 0.0f};
  float mInvCell = 0.0f;
  int32 mCells[3] = {1, 1, 1};
  std::vector<int32> mCellStart;
  std::vector<ZCEntry> mCellEntries;
  // Slots too wide for the grid.
  std::vector<ZCEntry> mWide;

  int32 CellOf(float inCoordinate, int32 inAxis) const
  {
    const float at = (inCoordinate - mOrigin[inAxis]) * mInvCell;
    // Monotonic in the coordinate, so a box and a reach that meet share a cell; NaN lands in 0.
    if (!(at > 0.0f))
      return 0;
    if (at >= float(mCells[inAxis] - 1))
      return mCells[inAxis] - 1;
    return int32(at);
  }
};

namespace
{
// Whole scans of a long list before it gets its view: a list that changes between walks (a sector
// loading into the root) never pays for one.
constexpr int32 kWholeWalksBeforeIndex = 4;
// Lists up to this long get rows instead of a grid: read in one run, their boxes cost less than
// the grid's cells, its sort and its bookkeeping.
constexpr int32 kMostRowsListed = 64;
// A box covering more cells than this is tested by every query.
constexpr int64_t kMostCellsPerBox = 27;

float AxisOf(const ZCVector3& inV, int32 inAxis)
{
  return inAxis == 0 ? inV.mX : inAxis == 1 ? inV.mY : inV.mZ;
}

// Cell size and counts: about two listed boxes per cell, over the span of the boxes' centres, cells
// no smaller than the median box (a few huge boxes change neither; cells clamp what lies beyond).
void SizeGrid(ZCOwnListIndex& ioIndex)
{
  const size_t count = ioIndex.mBoxes.size();
  float lowest[3];
  float highest[3];
  float cell = 0.0f;
  bool finite = true;
  std::vector<float> widths(count);
  for (int32 axis = 0; axis < 3; ++axis)
  {
    lowest[axis] = highest[axis] = (AxisOf(ioIndex.mBoxes[0].mMin, axis) + AxisOf(ioIndex.mBoxes[0].mMax, axis)) * 0.5f;
    for (size_t i = 0; i < count; ++i)
    {
      const float low = AxisOf(ioIndex.mBoxes[i].mMin, axis);
      const float high = AxisOf(ioIndex.mBoxes[i].mMax, axis);
      const float centre = (low + high) * 0.5f;
      finite = finite && std::isfinite(low) && std::isfinite(high);
      lowest[axis] = std::min(lowest[axis], centre);
      highest[axis] = std::max(highest[axis], centre);
      widths[i] = high - low;
    }
    std::nth_element(widths.begin(), widths.begin() + std::ptrdiff_t(count / 2), widths.end());
    cell = std::max(cell, widths[count / 2]);
    ioIndex.mOrigin[axis] = lowest[axis];
  }
  ioIndex.mCells[0] = ioIndex.mCells[1] = ioIndex.mCells[2] = 1;
  ioIndex.mInvCell = 0.0f;
  if (!finite || !(cell > 0.0f))
    return;
  const double mostCells = 2.0 * double(count) + 8.0;
  for (int32 tries = 0; tries < 64; ++tries, cell *= 1.25f)
  {
    double total = 1.0;
    int32 cells[3];
    for (int32 axis = 0; axis < 3; ++axis)
    {
      const double across = double(highest[axis] - lowest[axis]) / double(cell);
      cells[axis] = int32(std::min(across + 1.0, 4096.0));
      total *= double(cells[axis]);
    }
    if (total <= mostCells)
    {
      ioIndex.mInvCell = 1.0f / cell;
      for (int32 axis = 0; axis < 3; ++axis)
        ioIndex.mCells[axis] = cells[axis];
      return;
    }
  }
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
  if (mWholeListWalks < kWholeWalksBeforeIndex || !mDonks)
    return false;
  auto* index = new ZCOwnListIndex;
  if (mDonkCount <= kMostRowsListed)
  {
    index->mLinear = true;
    index->mRows.reserve(size_t(mDonkCount));
    for (const ZCOctreeDonkListNode* entry = mDonks; entry; entry = entry->mNext)
      index->mRows.push_back({entry->mDonk->mWorldSpaceBoundingBox, entry->mDonk});
    mOwnIndex = index;
    return true;
  }
  for (const ZCOctreeDonkListNode* entry = mDonks; entry; entry = entry->mNext)
  {
    index->mSlotOf[entry->mDonk] = int32(index->mDonks.size());
    index->mDonks.push_back(entry->mDonk);
    index->mBoxes.push_back(entry->mDonk->mWorldSpaceBoundingBox);
  }
  const size_t count = index->mDonks.size();
  index->mMoved.assign(count, 0);
  SizeGrid(*index);

  // Counting sort of the slots into their cells, in slot order within a cell.
  const int32 cellCount = index->mCells[0] * index->mCells[1] * index->mCells[2];
  struct ZCCellRange
  {
    int32 mLow[3];
    int32 mHigh[3];
  };
  std::vector<ZCCellRange> ranges(count);
  std::vector<uint8> wide(count, 0);
  index->mCellStart.assign(size_t(cellCount) + 1, 0);
  for (size_t slot = 0; slot < count; ++slot)
  {
    ZCCellRange& range = ranges[slot];
    int64_t covered = 1;
    for (int32 axis = 0; axis < 3; ++axis)
    {
      range.mLow[axis] = index->CellOf(AxisOf(index->mBoxes[slot].mMin, axis), axis);
      range.mHigh[axis] = index->CellOf(AxisOf(index->mBoxes[slot].mMax, axis), axis);
      covered *= int64_t(range.mHigh[axis] - range.mLow[axis] + 1);
    }
    if (covered > kMostCellsPerBox || covered <= 0)
    {
      wide[slot] = 1;
      index->mWide.push_back({index->mBoxes[slot], int32(slot)});
      continue;
    }
    for (int32 x = range.mLow[0]; x <= range.mHigh[0]; ++x)
      for (int32 y = range.mLow[1]; y <= range.mHigh[1]; ++y)
        for (int32 z = range.mLow[2]; z <= range.mHigh[2]; ++z)
          ++index->mCellStart[size_t((x * index->mCells[1] + y) * index->mCells[2] + z) + 1];
  }
  for (int32 cell = 0; cell < cellCount; ++cell)
    index->mCellStart[size_t(cell) + 1] += index->mCellStart[size_t(cell)];
  index->mCellEntries.resize(size_t(index->mCellStart[size_t(cellCount)]));
  std::vector<int32> fill(index->mCellStart.begin(), index->mCellStart.end() - 1);
  for (size_t slot = 0; slot < count; ++slot)
  {
    if (wide[slot])
      continue;
    const ZCCellRange& range = ranges[slot];
    for (int32 x = range.mLow[0]; x <= range.mHigh[0]; ++x)
      for (int32 y = range.mLow[1]; y <= range.mHigh[1]; ++y)
        for (int32 z = range.mLow[2]; z <= range.mHigh[2]; ++z)
          index->mCellEntries[size_t(fill[size_t((x * index->mCells[1] + y) * index->mCells[2] + z)]++)] = {
              index->mBoxes[slot], int32(slot)};
  }
  mOwnIndex = index;
  return true;
}

void ZUDynOctreeNode::NoteMovedInOwnIndex(ZOVisibleDonk* inDonk)
{
  if (mOwnIndex->mLinear)
  {
    for (ZCOwnListRow& row : mOwnIndex->mRows)
      if (row.mDonk == inDonk)
      {
        row.mBox = inDonk->mWorldSpaceBoundingBox;
        return;
      }
    // Not listed here after all: the view cannot speak for it.
    DropOwnIndex();
    return;
  }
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

namespace
{
// Main thread only, like the walks; a deque keeps the lists in place as it grows.
std::deque<ZUArray<ZOVisibleDonk*>> sScratchPool;
size_t sScratchTaken = 0;
}  // namespace

ZUArray<ZOVisibleDonk*>& ZFTakeOwnIndexScratch()
{
  if (sScratchTaken == sScratchPool.size())
    sScratchPool.emplace_back();
  ZUArray<ZOVisibleDonk*>& scratch = sScratchPool[sScratchTaken++];
  scratch.Reset();
  return scratch;
}

void ZFGiveBackOwnIndexScratch()
{
  --sScratchTaken;
}

bool ZFOwnListRows(const ZCOwnListIndex& inIndex, const ZCOwnListRow*& outRows, int32& outCount)
{
  if (!inIndex.mLinear)
    return false;
  outRows = inIndex.mRows.data();
  outCount = int32(inIndex.mRows.size());
  return true;
}

void ZFOwnIndexCandidates(ZCOwnListIndex& ioIndex, const ZCBox3& inReach, ZUArray<ZOVisibleDonk*>& outDonks)
{
  static std::vector<int32> sFound;
  sFound.clear();
  int32 low[3];
  int32 high[3];
  for (int32 axis = 0; axis < 3; ++axis)
  {
    low[axis] = ioIndex.CellOf(AxisOf(inReach.mMin, axis), axis);
    high[axis] = ioIndex.CellOf(AxisOf(inReach.mMax, axis), axis);
  }
  // A box filed in several of the cells visited is taken in the first of them only: the one at
  // its lowest cell or the reach's, whichever is higher, on every axis.
  const auto firstVisit = [&](const ZCBox3& inBox, int32 inAxis, int32 inCell)
  { return std::max(ioIndex.CellOf(AxisOf(inBox.mMin, inAxis), inAxis), low[inAxis]) == inCell; };
  const ZCOwnListIndex::ZCEntry* entries = ioIndex.mCellEntries.data();
  for (int32 x = low[0]; x <= high[0]; ++x)
    for (int32 y = low[1]; y <= high[1]; ++y)
    {
      const size_t row = size_t((x * ioIndex.mCells[1] + y) * ioIndex.mCells[2]);
      for (int32 z = low[2]; z <= high[2]; ++z)
      {
        const int32 to = ioIndex.mCellStart[row + size_t(z) + 1];
        for (int32 at = ioIndex.mCellStart[row + size_t(z)]; at < to; ++at)
        {
          const ZCOwnListIndex::ZCEntry& entry = entries[at];
          if (entry.mBox.Intersects(inReach) && !ioIndex.mMoved[size_t(entry.mSlot)] &&
              firstVisit(entry.mBox, 0, x) && firstVisit(entry.mBox, 1, y) && firstVisit(entry.mBox, 2, z))
            sFound.push_back(entry.mSlot);
        }
      }
    }
  for (const ZCOwnListIndex::ZCEntry& entry : ioIndex.mWide)
    if (entry.mBox.Intersects(inReach) && !ioIndex.mMoved[size_t(entry.mSlot)])
      sFound.push_back(entry.mSlot);
  for (int32 slot : ioIndex.mMovedSlots)
    sFound.push_back(slot);
  std::sort(sFound.begin(), sFound.end());
  for (int32 slot : sFound)
    outDonks.Append(ioIndex.mDonks[size_t(slot)]);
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
