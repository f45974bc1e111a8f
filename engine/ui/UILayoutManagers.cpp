/*
 * Places the children of a container by one of three strategies: solving side rules, stacking in a
 * column, or filling rows. Each strategy first asks GetLayoutCount how many leading children take
 * part, then gives the visible ones their bounds through SetBounds. With inClamp set the
 * container's own size is taken as given; without it the side solver and the column may resize the
 * container to fit its children, while the rows leave it as it is. The side solver keeps its
 * progress in each element's mLayoutStage, which is reset at the start of every run.
 */
#include "engine/ui/UILayoutManagers.h"

#include <algorithm>

#include "foundation/core/LogWriters.h"

ZREFL_DEFINE_CLASS(ZOUILayoutManager, ZOUILAYOUTMANAGER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIUberLayoutManager, ZOUIUBERLAYOUTMANAGER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIMenuLayoutManager, ZOUIMENULAYOUTMANAGER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIGridMenuLayoutManager, ZOUIGRIDMENULAYOUTMANAGER_MEMBERS)

namespace
{
// Sides are numbered 0 left, 1 top, 2 right, 3 bottom, so adding 2 and masking with 3 gives the
// opposite side: 1 becomes 3, and 3 becomes 1.
float& SideRef(ZCRect& ioRect, int32 inSide)
{
  switch (inSide & 3)
  {
    case 0:
      return ioRect.GetLeft();
    case 1:
      return ioRect.GetTop();
    case 2:
      return ioRect.GetRight();
    default:
      return ioRect.GetBottom();
  }
}

// Works on a copy because SideRef hands out a writable reference and so needs a rectangle that is
// not const.
float LayoutSideOf(const ZCRect& inRect, int32 inSide)
{
  ZCRect copy = inRect;
  return SideRef(copy, inSide);
}

bool IsHorizontal(int32 inSide)
{
  return inSide == 0 || inSide == 2;
}
}  // namespace

// The collapsed prefix is limited to what exists: with 3 children a collapsed count of 5 gives 3,
// and a negative one gives 0.
int32 ZOUILayoutManager::GetLayoutCount(ZOUIContainer* inContainer)
{
  const int32 count = inContainer->mUIElements.GetLength();
  if (inContainer->mIsCollapsed)
    return std::max(0, std::min(count, inContainer->mCollapsedElementCount));
  return count;
}

// ---- Uber ----

void ZOUIUberLayoutManager::LayoutContainer(ZOUIContainer* ioContainer, bool inClamp)
{
  const int32 n = GetLayoutCount(ioContainer);
  // All stages are cleared before any element is resolved, since resolving one child can jump
  // ahead to a later sibling. A 2 left from an earlier layout would make that sibling's old bounds
  // pass for current ones.
  for (int32 i = 0; i < n; ++i)
  {
    if (ZOUIElement* element = ioContainer->mUIElements[i])
      element->mLayoutStage = 0;
  }
  for (int32 i = 0; i < n; ++i)
  {
    // Children that an earlier sibling's alignment already pulled in are at stage 2 by now and are
    // not placed twice.
    ZOUIElement* element = ioContainer->mUIElements[i];
    if (element && element != ioContainer && element->mLayoutStage == 0 && element->mIsVisible)
      ResolveElement(ioContainer, element, inClamp);
  }
  if (inClamp)
    return;
  // Self-sizing: a stretching side takes the children's extent from its opposite side. For
  // the left and top sides the extent is measured back from the right and bottom, so the
  // container keeps a usable size.
  for (int32 side = 0; side < 4; ++side)
  {
    if (!ioContainer->mSideLayouts[side].mShouldStretch)
      continue;
    // Starting at zero keeps the extent from going negative. Right edges at 80 and 120 give 120,
    // so the right side lands at left + 120; for the left side a child starting at -30 counts as
    // 30.
    float d = 0.0f;
    for (int32 i = 0; i < n; ++i)
    {
      ZOUIElement* child = ioContainer->mUIElements[i];
      if (!child || child == ioContainer || !child->mIsVisible)
        continue;
      const float value = side >= 2 ? LayoutSideOf(child->mBounds, side) : -LayoutSideOf(child->mBounds, side);
      d = std::max(d, value);
    }
    ZCRect& bounds = ioContainer->mBounds;
    switch (side)
    {
      case 0:
        bounds.GetLeft() = bounds.GetRight() - d;
        break;
      case 1:
        bounds.GetTop() = bounds.GetBottom() - d;
        break;
      case 2:
        bounds.GetRight() = bounds.GetLeft() + d;
        break;
      default:
        bounds.GetBottom() = bounds.GetTop() + d;
        break;
    }
  }
  // The sides were written straight into mBounds, so the size fields are brought in line here; the
  // side rules read mWidth and mHeight, not the rectangle.
  ioContainer->mWidth = ioContainer->mBounds.GetWidth();
  ioContainer->mHeight = ioContainer->mBounds.GetHeight();
}

// Depth-first solver: stage 0 is untouched, 1 is being placed, 2 is done. Whatever an element
// aligns to is resolved before its side is read. If A aligns to B and B back to A, resolving A
// enters B, B finds A at stage 1 and gets false, B's alignment is cleared and B is placed by its
// number alone, and then A is placed against B.
bool ZOUIUberLayoutManager::ResolveElement(ZOUIContainer* ioContainer, ZOUIElement* ioElement, bool inClamp)
{
  if (ioElement->mLayoutStage == 1)
  {
    ZFPrintf(gTextWriter, u"Circular layout alignment, so bailing and breaking an alignment");
    return false;
  }
  ioElement->mLayoutStage = 1;
  // A stretching side has no rule of its own; it is rebuilt at the end from its opposite side and
  // this size.
  const float width = ioElement->mWidth;
  const float height = ioElement->mHeight;
  for (int32 side = 0; side < 4; ++side)
  {
    ZCSideLayout& layout = ioElement->mSideLayouts[side];
    if (layout.mShouldStretch)
      continue;
    const float containerExtent = IsHorizontal(side) ? ioContainer->mWidth : ioContainer->mHeight;
    float c = 0.0f;
    // The number is a share of the container's extent (0), a plain distance (1) or a share of the
    // alignment element's size (2). With method 0, 0.5 in a container 200 wide gives 100, to which
    // the aligned side's position is added below.
    switch (layout.mMethod)
    {
      case 0:
        c = layout.mNumber * containerExtent;
        break;
      case 1:
        c = layout.mNumber;
        break;
      case 2:
        if (layout.mAlignmentElement)
          c = layout.mNumber *
              (IsHorizontal(side) ? layout.mAlignmentElement->mWidth : layout.mAlignmentElement->mHeight);
        break;
      default:
        break;
    }
    // Walk to the first visible alignment element; an invisible one passes the walk on to what
    // it aligned to on the same side, or a container to its opposite side. The walk is bounded
    // so that a ring of invisible elements cannot hold it.
    ZOUIElement* a = layout.mAlignmentElement;
    int32 aSide = side;
    for (int32 steps = 0; a && steps <= kUIMaxTreeDepth * 4; ++steps)
    {
      if (a->mIsVisible)
      {
        ZOUIElement* alignmentElement = a;
        ZOUIContainer* inContainer = ioContainer;
        ZFAssert(alignmentElement->mUIContainer == inContainer || alignmentElement == inContainer);
        // Sides are solved in ascending order, so an element may align to a lower-numbered side of
        // itself that is already written: with left at 20, a right side of 100 aligned to it ends
        // at 120.
        const bool selfEarlier = a == ioElement && layout.mAlignmentSide < side;
        // The container is never resolved as one of its own children: its rules align it within
        // its own container (to elements that are not children here, a stop), and its size counts
        // as given while its children are placed.
        if (a->mLayoutStage != 2 && !selfEarlier && a != ioContainer && a->mUIContainer && a != ioElement)
        {
          if (!ResolveElement(ioContainer, a, inClamp))
          {
            // The rule itself is edited, so the alignment stays broken in later layouts too.
            layout.mAlignmentElement = nullptr;
            break;
          }
        }
        else if (a == ioElement && !selfEarlier)
        {
          // An element aligned to one of its own sides still to come: a cycle.
          ZFPrintf(gTextWriter, u"Circular layout alignment, so bailing and breaking an alignment");
          layout.mAlignmentElement = nullptr;
          break;
        }
        // The side read is the one named by the original rule, even if the walk moved on to
        // another element.
        c += LayoutSideOf(a->mBounds, layout.mAlignmentSide);
        break;
      }
      ZOUIElement* next = a->mSideLayouts[aSide].mAlignmentElement;
      if (!next && a->AsContainer())
      {
        // The flipped side stays in force for the remaining steps of the walk.
        aSide = (aSide + 2) & 3;
        next = a->mSideLayouts[aSide].mAlignmentElement;
      }
      a = next;
    }
    // Written at once, not collected for the end, so that a later side of the same element can
    // read it.
    SideRef(ioElement->mBounds, side) = c;
  }
  ZCRect& bounds = ioElement->mBounds;
  // If both sides of an axis stretch, left comes from the old right and right then from the new
  // left, which leaves the element where it was.
  if (ioElement->mSideLayouts[0].mShouldStretch)
    bounds.GetLeft() = bounds.GetRight() - width;
  if (ioElement->mSideLayouts[1].mShouldStretch)
    bounds.GetTop() = bounds.GetBottom() - height;
  if (ioElement->mSideLayouts[2].mShouldStretch)
    bounds.GetRight() = bounds.GetLeft() + width;
  if (ioElement->mSideLayouts[3].mShouldStretch)
    bounds.GetBottom() = bounds.GetTop() + height;
  // bounds refers to the element's own mBounds, so a copy is passed instead of the field itself.
  ioElement->SetBounds(ZCRect(bounds));
  ioElement->mLayoutStage = 2;
  return true;
}

// ---- Menu ----

void ZOUIMenuLayoutManager::LayoutContainer(ZOUIContainer* ioContainer, bool inClamp)
{
  const int32 n = GetLayoutCount(ioContainer);
  if (n == 0)
    return;
  float total = 0.0f;
  float widest = 0.0f;
  bool any = false;
  for (int32 i = 0; i < n; ++i)
  {
    ZOUIElement* element = ioContainer->mUIElements[i];
    if (!element || element == ioContainer || !element->mIsVisible)
      continue;
    total += element->mHeight + mYPadding;
    widest = std::max(widest, element->mWidth);
    any = true;
  }
  // Padding was added after every child, so the last one is taken off: three children of height 20
  // with padding 4 add up to 72 and give 68. Without visible children nothing is subtracted and
  // the total stays 0.
  if (any)
    total -= mYPadding;
  // The column starts at the current position of child 0, even if that child is hidden; a null
  // child 0 means the origin.
  ZOUIElement* first = ioContainer->mUIElements[0];
  const float firstLeft = first ? first->mBounds.GetLeft() : 0.0f;
  const float firstTop = first ? first->mBounds.GetTop() : 0.0f;
  // Centring converts to a whole number, so entries start on whole units: a total of 68 in a
  // height of 200 starts at 66.
  float y = mShouldCenterY ? float(ZFFloatToInt((ioContainer->mHeight - total) / 2.0f)) : firstTop;
  const bool stretch = inClamp && mShouldStretchContentsX;
  for (int32 i = 0; i < n; ++i)
  {
    ZOUIElement* element = ioContainer->mUIElements[i];
    if (!element || element == ioContainer || !element->mIsVisible)
      continue;
    // Stretching the contents wins over centring, as a child of full width has to start at 0.
    float x = firstLeft;
    if (stretch)
      x = 0.0f;
    else if (mShouldCenterX)
      x = float(ZFFloatToInt((ioContainer->mWidth - element->mWidth) / 2.0f));
    const float w = stretch ? ioContainer->mWidth : element->mWidth;
    element->SetBounds(ZCRect(x, y, x + w, y + element->mHeight));
    y = element->mBounds.GetBottom() + mYPadding;
  }
  if (inClamp)
    return;
  ZCRect bounds = ioContainer->mBounds;
  bool changed = false;
  // The container grows from its top left corner, and an extent of zero leaves that axis alone.
  // Both axes are collected first so that SetBounds runs once.
  if (mShouldStretchContainerY && total > 0.0f)
  {
    bounds.GetBottom() = bounds.GetTop() + total;
    changed = true;
  }
  if (mShouldStretchContainerX && widest > 0.0f)
  {
    bounds.GetRight() = bounds.GetLeft() + widest;
    changed = true;
  }
  if (changed)
    ioContainer->SetBounds(bounds);
}

// ---- Grid ----

void ZOUIGridMenuLayoutManager::LayoutContainer(ZOUIContainer* ioContainer, bool inClamp)
{
  const int32 n = GetLayoutCount(ioContainer);
  if (n == 0)
    return;
  // A container that stretches to its contents gets a single column. A count of zero or less
  // switches to wrapping by width.
  const int32 perRow = mShouldStretchContainerX ? 1 : mNumItemsPerRow;
  float y = mYPadding;
  float x = 0.0f;
  int32 column = 0;
  float rowHeight = 0.0f;
  for (int32 i = 0; i < n; ++i)
  {
    ZOUIElement* element = ioContainer->mUIElements[i];
    if (!element || element == ioContainer || !element->mIsVisible)
      continue;
    // The cell size comes from the numbers in the right and bottom side rules, not from the
    // current size, so a width stretched in one layout does not feed into the next.
    const float cw = element->mSideLayouts[EUIS_Right].mNumber;
    const float ch = element->mSideLayouts[EUIS_Bottom].mNumber;
    // The column test lets an item wider than the container still have a row to itself. Wrapping
    // by width with cells of 90, padding 10 and a width of 200: the first takes 10 to 100, the
    // second passes with 190 and takes 110 to 200, the third wraps.
    if (column > 0 && (perRow > 0 ? column >= perRow : x + cw >= ioContainer->mWidth))
    {
      y += mYPadding + rowHeight;
      x = 0.0f;
      column = 0;
      rowHeight = 0.0f;
    }
    ++column;
    x += mXPadding;
    const float w = inClamp && mShouldStretchContentsX ? ioContainer->mWidth : cw;
    element->SetBounds(ZCRect(x, y, x + w, y + ch));
    // The tallest item of the row decides how far the next row moves down.
    rowHeight = std::max(rowHeight, element->mHeight);
    x += element->mWidth;
  }
}
